// Forming, joining, disbanding and leaving convoys from the ship side menu.
#include "sidemenus/SideMenu_Ship.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "2DLib/DisplaySetup.h"
#include "2DLib/FrameClock.h"
#include "Rand.h"
#include "2DLib/FormatPositional.h"
#include "2DLib/IniCache.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "app/Application.h"
#include "buildings/TownInfoDialog.h"
#include "commands/Session.h"
#include "commands/handlers/ConvoyCommands.h"
#include "commands/handlers/MilitaryCommands.h"
#include "commands/handlers/RouteCommands.h"
#include "commands/handlers/ShipCommands.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetManager.h"
#include "fleet/RouteFile.h"
#include "gamescreen/AutoTradeParchment.h"
#include "gamescreen/ChoiceListParchment.h"
#include "gamescreen/DialogParchment.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/GameScreenObjects.h"
#include "gamescreen/CreateConvoyParchment.h"
#include "gamescreen/ParchmentDrawing.h"
#include "gamescreen/TradeParchment.h"
#include "maps/NavMap.h"
#include "seabattle/BattleTable.h"
#include "seabattle/SeaBattle.h"
#include "seabattle/ShipActor.h"
#include "sidemenus/ShipDisplay.h"
#include "sidemenus/ShipIdList.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"
#include "sidemenus/ShipMenuSupport.h"

using namespace ship_menu;

// ---- Convoys ----

void CSideMenu_Ship::FormConvoy(bool isPublic, uint8_t town) {
    const int32_t view = GetView();
    // The view is worked out afresh from the ship records here, not read from m_view, so a convoy
    // or a foreign ship in the selection stops the call before any command is sent.
    if (view != SHIPVIEW_GROUP && view != SHIPVIEW_OWN_SHIP) return;
    uint16_t leader = SHIP_NONE;
    if (view == SHIPVIEW_OWN_SHIP) {
        leader = m_ships[0];
    } else {
        // The strongest ship fit to lead; on equal strength the one listed first.
        int32_t best = 0;
        // The SHIP_NONE test lets the first fit ship in even at strength 0, which the comparison
        // with best = 0 alone would refuse. With strengths 0, 9, 9 the leader moves from the first
        // ship to the second and stays there, because a tie does not replace it.
        for (uint16_t index : m_ships) {
            const CShip* s = ShipAt(index);
            if (!s || !s->CanLeadConvoy()) continue;
            if (leader == SHIP_NONE || s->weaponStrength > best) {
                leader = index;
                best = s->weaponStrength;
            }
        }
    }
    // In a group where no ship can lead, leader is still SHIP_NONE at this point.
    const CShip* lead = ShipAt(leader);
    if (!lead) return;
    // The command takes the opposite sense of isPublic, hence the negation.
    g_Session.SendCommand(MakeFormConvoyCommand(leader, !isPublic, kPublicConvoyDays, town));
    if (isPublic && g_pDialogParchment) {
        // The town number is checked before it indexes the name table; a number out of range or a
        // missing name prints as an empty destination.
        const char* townName = town < NAME_TOWN_SLOTS ? g_NameLists.townNameOf[town] : nullptr;
        char text[256];
        std::snprintf(text, sizeof text,
                      "\\f1_\n\nThe public convoy %s will be leaving in %u days with the destination %s.",
                      EscapeMarkup(ShipName(*lead)).c_str(), kPublicConvoyDays, townName ? townName : "");
        ParchmentTextRequest request;
        request.text = text;
        request.ratio = 0.4f;
        g_pDialogParchment->ShowText(request);
    }
    // A single ship has no followers, so forming the convoy was all there was to do.
    if (view != SHIPVIEW_GROUP) return;
    // The rest of the group joins the new convoy once it has been formed.
    const std::vector<uint16_t> ships = m_ships;
    // The joins go out after the form command and name the leader's ship, since the new convoy's
    // number is not known here. The loop runs over a copy, so it holds even if the selection
    // changes while commands are sent.
    for (uint16_t index : ships)
        if (index != leader) g_Session.SendCommand(MakeJoinConvoyCommand(index, leader));
}

void CSideMenu_Ship::JoinConvoy(uint16_t convoy) {
    const CConvoy* c = ConvoyAt(convoy);
    // The convoy number serves only to find the leader, as the join command is addressed to a ship
    // and not to a convoy.
    if (!c || !ShipAt(c->leader) || m_ships.empty()) return;
    const uint16_t leader = c->leader;
    // With a convoy selected only its chosen ship moves over; the other members stay where they
    // are. Otherwise each selected ship that still exists gets its own join command.
    if (m_flags & kSelectConvoy) {
        const uint16_t chosen = GetChosenShip();
        if (ShipAt(chosen)) g_Session.SendCommand(MakeJoinConvoyCommand(chosen, leader));
        return;
    }
    for (uint16_t index : m_ships)
        if (ShipAt(index)) g_Session.SendCommand(MakeJoinConvoyCommand(index, leader));
}

void CSideMenu_Ship::AskDisbandOrLeave() {
    // Both conditions are needed: the dialog parchment also shows other texts, and a flag left set
    // after the question has gone must not block a new one.
    if (m_questionOpen && g_pDialogParchment && g_pDialogParchment->IsVisible()) return;
    const CShip* s = m_ships.empty() ? nullptr : ShipAt(GetChosenShip());
    const CConvoy* c = s ? ConvoyAt(s->convoy) : nullptr;
    if (!s || !c || !g_pDialogParchment) return;
    CParchmentBase::CloseAll(false);
    const uint16_t ship = GetChosenShip();
    // Taking out the leader counts as disbanding, so leaving is offered only for a member that
    // does not lead, outside the own convoy view.
    const bool disband = m_view == SHIPVIEW_OWN_CONVOY || c->leader == ship;
    const CShip* named = disband ? ShipAt(c->leader) : s;
    const std::string name = EscapeMarkup(named ? ShipName(*named) : std::string());
    char text[320];
    uint32_t context = 0;
    if (disband) {
        std::snprintf(text, sizeof text,
                      "\\c\\f0_\nDisband convoy\n\n\\l\\f1_Should the convoy %s be disbanded?", name.c_str());
        // The context packs the answer's target into the high word and the kind of question into
        // the low word: convoy 5 gives 0x00050000 to disband, while ship 7 gives 0x00070001 to
        // leave.
        context = static_cast<uint32_t>(s->convoy) << 16;
    } else {
        std::snprintf(text, sizeof text,
                      "\\c\\f0_\nLeave convoy\n\n\\l\\f1_Should the ship %s leave the convoy?", name.c_str());
        context = (static_cast<uint32_t>(ship) << 16) | 1u;
    }
    static const char* const kCaptions[2] = {"Yes", "No"};
    ParchmentTextRequest request;
    request.text = text;
    request.buttonCount = 2;
    request.captions = kCaptions;
    request.ratio = 0.4f;
    // The lambda captures nothing and reaches the menu and the parchment through their globals,
    // testing each for null. Without a parchment the result counts as closed, which sends no
    // command.
    request.callback = [](uint32_t data) {
        OnDisbandAnswer(data, g_pDialogParchment ? g_pDialogParchment->GetResult() : kParchmentClosed);
        if (g_pSideMenuShip) g_pSideMenuShip->m_questionOpen = false;
    };
    request.userData = context;
    m_questionOpen = g_pDialogParchment->ShowText(request);
}

void CSideMenu_Ship::OnDisbandAnswer(uint32_t context, int32_t button) {
    // Only "Yes", the first button, acts; "No" and closing the parchment both end here.
    if (button != kParchmentFirstButton) return;
    const uint32_t index = context >> 16;
    // The low word tells how to read index: 0 makes it a convoy to dissolve, anything else a ship
    // that leaves its convoy.
    if ((context & 0xFFFF) == 0)
        g_Session.SendCommand(MakeDissolveConvoyCommand(index));
    else
        g_Session.SendCommand(MakeLeaveConvoyCommand(index));
}
