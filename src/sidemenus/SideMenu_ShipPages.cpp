// The ship side menu's deck, crew and transfer pages, and the trade opened from it.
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

// Drives the deck, crew and transfer pages from the chosen ship's current data and turns clicks
// into session commands; the ship itself is only read here. Each update method compares what is
// shown with the game's state and repaints where the two differ. Battle orders name their ship
// through an actor mask. The transfer page lives alongside the trade parchment: opening a trade
// switches to it and fills m_pageBeforeTransfer, and UpdateTransfer leaves it and sets that field
// back to -1 once the parchment, the page or the ship's state no longer fits.
ActorMask MaskOfActor(uint16_t actor) {
    ActorMask m;
    // A mask covers 64 actors, split into two 32-bit words, and block says which 64 are meant.
    // Actor 100 gives block 1 and bit 36, so bit 4 of the high word is set.
    m.block = static_cast<uint8_t>(actor / 64);
    const uint32_t bit = actor % 64;
    if (bit < 32)
        m.low = 1u << bit;
    else
        m.high = 1u << (bit - 32);
    return m;
}

void CSideMenu_Ship::UpdateDeckPage() {
    const bool deck = m_view == SHIPVIEW_OWN_SHIP && m_page == SHIPPAGE_DECK && m_menuState == kMenuOpen;
    const uint16_t ship = GetChosenShip();
    const CShip* s = ShipAt(ship);
    // Off the deck page, or outside a battle, this stays null, and everything below then falls
    // back to the peaceful display: no fire button, no reload, no pending sail order.
    const CShipActor* a = deck && s ? ShownBattleActorOf(ship) : nullptr;
    ShowButton(m_fire, deck && a);
    // In a battle the page shows the sail icons where it shows the armed sailors otherwise.
    const CSeaBattle* battle = a ? ShownBattle() : nullptr;
    // Battle slot and actor number packed into one key, so that a change of either repaints the
    // page; slot 2 with actor 5 gives 0x20005. -1 stands for no battle.
    const int32_t actor = battle ? static_cast<int32_t>(battle->slot) << 16 | a->actorNo : -1;
    if (actor != m_deckActor) {
        m_deckActor = actor;
        Invalidate();
    }
    // One side with its reload at zero is enough to fire; the button goes dead only while both
    // sides are still reloading or the ship has no weapon strength. A non-null actor implies a
    // non-null ship, so s can be read here.
    EnableButton(m_fire, a && !(a->reload[0] && a->reload[1]) && s->weaponStrength != 0);
    // The sails shown: the actor's order in a battle, else still or under way.
    const uint8_t sails = a ? a->wantedSails : s && s->currentSpeed < 16 ? 0 : 4;
    if (sails != m_shownSails) {
        m_shownSails = sails;
        // The icon pressed is remembered until the actor's own order shows the same sails; 255
        // means that no press is waiting.
        if (m_chosenSail == sails) m_chosenSail = 255;
        InvalidateIconArea();
    }
    int32_t reload[2] = {};
    if (a)
        for (int32_t side = 0; side < 2; ++side)
            reload[side] = static_cast<int32_t>(a->reload[side] * 0.08f);
    if (reload[0] != m_reload[0] || reload[1] != m_reload[1]) {
        m_reload[0] = reload[0];
        m_reload[1] = reload[1];
        InvalidateDeckArea();
    }
    if (!a) {
        // A press still waiting would otherwise mark an icon in the next battle.
        m_chosenSail = 255;
        return;
    }
    if (m_fire.WasClicked()) {
        const CSeaBattle* b = ShownBattle();
        const ActorMask m = MaskOfActor(a->actorNo);
        g_Session.SendCommand(
            MakeBattleFireCommand(static_cast<uint8_t>(b->slot), 1, m.block, m.high, m.low));
    }
}

int32_t CSideMenu_Ship::SailIconAt(POINT pt) const {
    if (m_view != SHIPVIEW_OWN_SHIP || m_page != SHIPPAGE_DECK || !ShownBattleActorOf(GetChosenShip()))
        return -1;
    const int32_t cell = SailCell();
    // The right and lower edges are outside, which keeps the division below within 0 to kSailIcons
    // - 1. With 30-pixel cells, a point 65 pixels in gives icon 2.
    if (pt.y < m_sailIconsY || pt.y >= m_sailIconsY + cell || pt.x < m_sailIconsX ||
        pt.x >= m_sailIconsX + kSailIcons * cell)
        return -1;
    return (pt.x - m_sailIconsX) / cell;
}

void CSideMenu_Ship::PressSailIcon(int32_t icon) {
    const CShipActor* a = ShownBattleActorOf(GetChosenShip());
    const CSeaBattle* b = ShownBattle();
    // Pressing the icon that is already waiting sends no second command.
    if (!a || !b || icon < 0 || icon >= kSailIcons || icon == m_chosenSail) return;
    const ActorMask m = MaskOfActor(a->actorNo);
    g_Session.SendCommand(MakeBattleSailsCommand(static_cast<uint8_t>(b->slot), static_cast<uint8_t>(icon),
                                                 m.block, m.high, m.low));
    m_chosenSail = static_cast<uint8_t>(icon);
    m_hoverSail = 255;
    InvalidateIconArea();
}

void CSideMenu_Ship::UpdateCrewPage() {
    // Needs at least one entry in m_ships.
    const uint16_t id = m_ships[0];
    const CShip* s = ShipAt(id);
    if (!s) return;
    const bool captain = HasCaptain(*s);
    ShowButton(m_dismissCaptain, captain);
    ShowButton(m_pirate, captain);
    EnableButton(m_pirate, captain && s->CanChangePirateFlag());
    // The button names the mode it switches to, not the present one.
    m_pirate.SetText(s->privateer ? "Civil" : "Pirate");
    const int32_t crew = s->crew;
    // When the crew changes, the number chosen is pulled down with it: 12 chosen and a crew now of
    // 8 leaves 8. This comes before chosen is read, so the buttons and the command below work with
    // a number the crew can meet.
    if (m_dismissBox.GetMax() != crew) {
        m_dismissBox.SetLimits(0, crew);
        if (m_dismissBox.GetValue() > crew) m_dismissBox.SetValue(crew);
    }
    const int32_t chosen = m_dismissBox.GetValue();
    const bool idle = s->state == SHIP_IDLE;
    EnableButton(m_plus, idle && chosen != crew);
    EnableButton(m_minus, idle && chosen != 0);
    if (m_dismissBox.IsEnabled() != (idle && crew != 0)) {
        // Focus is taken away before the box is disabled, so that typing does not stay directed at
        // it.
        if (!(idle && crew != 0)) m_dismissBox.KillFocus();
        m_dismissBox.Enable(idle && crew != 0);
    }
    EnableButton(m_dismissSailors, idle && chosen != 0);
    EnableButton(m_dismissCaptain, idle && captain && s->state != SHIP_PIRATE && !s->privateer);
    // One chain, so a single update carries out at most one of these clicks, and each works from
    // the value read above.
    if (m_plus.WasClicked() && chosen < crew) {
        m_dismissBox.SetValue(chosen + 1);
        Invalidate();
    } else if (m_minus.WasClicked() && chosen > 0) {
        m_dismissBox.SetValue(chosen - 1);
        Invalidate();
    } else if (m_dismissSailors.WasClicked() && chosen > 0) {
        m_dismissBox.KillFocus();
        g_Session.SendCommand(MakeDismissSailorsCommand(id, static_cast<uint32_t>(chosen)));
        m_dismissBox.SetValue(0);
        Invalidate();
    } else if (m_dismissCaptain.WasClicked()) {
        g_Session.SendCommand(MakeDismissCaptainCommand(id));
    }
    if (m_pirate.WasClicked()) {
        const bool pirate = s->privateer != 0;
        g_Session.SendCommand(MakePirateModeCommand(id, !pirate));
        // Shows the new offer at once; the next update sets the text again from the ship's
        // privateer field.
        m_pirate.SetText(pirate ? "Pirate" : "Civil");
    }
}

int32_t CSideMenu_Ship::TransferMode(int32_t check) const {
    const bool convoy = m_view == SHIPVIEW_OWN_CONVOY;
    switch (check) {
    case TRANSFER_TOWN_OFFICE:
        return kTradeMarketKontor;
    case TRANSFER_TOWN_SHIP:
        // The same check box means a different trade for a convoy, so a check box and a parchment
        // kind can be compared only through this method.
        return convoy ? kTradeMarketConvoy : kTradeMarketShip;
    case TRANSFER_SHIP_OFFICE:
        return convoy ? kTradeConvoyKontor : kTradeShipKontor;
    default:
        return kTradeShipArmament;
    }
}

void CSideMenu_Ship::OpenTransfer(int32_t check) {
    if (!g_pTradeParchment || m_ships.empty()) return;
    const CShip* s = ShipAt(m_ships[0]);
    if (!s) return;
    const int32_t mode = TransferMode(check);
    // The meaning of the id follows the mode: the owner for the market and office trade, the
    // convoy for the convoy's trades, otherwise the ship.
    int32_t a = m_ships[0];
    if (mode == kTradeMarketKontor) a = s->owner;
    if (mode == kTradeMarketConvoy || mode == kTradeConvoyKontor) a = s->convoy;
    g_pTradeParchment->Open(mode, a, s->currentTown);
    for (int32_t c = 0; c < TRANSFER_COUNT; ++c)
        if (c != check) m_checks[c].SetChecked(false);
    // Only the first trade notes the page. Changing from one transfer to another finds the field
    // filled and leaves it, so it never comes to hold the transfer page itself.
    if (m_pageBeforeTransfer < 0) {
        m_pageBeforeTransfer = m_page;
        m_page = SHIPPAGE_TRANSFER;
        ShowPageControls();
    }
    Invalidate();
}

void CSideMenu_Ship::UpdateTransfer() {
    const CShip* s = m_ships.empty() ? nullptr : ShipAt(m_ships[0]);
    const bool open = g_pTradeParchment && g_pTradeParchment->IsShowing();
    if (open && m_page == SHIPPAGE_TRANSFER && s && s->state < SHIP_TO_SHIPYARD) {
        bool any = false;
        for (const CQuorlenButton& c : m_checks)
            any = any || c.IsChecked();
        // With no box checked, the parchment's kind picks the one to check; boxes already checked
        // are left alone.
        if (!any)
            for (int32_t c = 0; c < TRANSFER_COUNT; ++c)
                if (TransferMode(c) == g_pTradeParchment->GetKind()) m_checks[c].SetChecked(true);
        return;
    }
    // The parchment went, the page changed or the ship left port: back to the page before.
    if (m_page == SHIPPAGE_TRANSFER) m_page = SHIPPAGE_GOODS;
    // The market and office trade does not involve the ship, so it may stay open when the ship
    // leaves.
    if (open && g_pTradeParchment->GetKind() != kTradeMarketKontor) g_pTradeParchment->Close();
    m_pageBeforeTransfer = -1;
    for (CQuorlenButton& c : m_checks)
        c.SetChecked(false);
    ShowPageControls();
    Invalidate();
}

bool CSideMenu_Ship::OpenTradeInTown(uint8_t town) {
    const int32_t view = GetView();
    // Only these two views trade; the test also stands before m_ships[0] is read.
    if ((view != SHIPVIEW_OWN_SHIP && view != SHIPVIEW_OWN_CONVOY) || !g_pTradeParchment) return false;
    const CShip* s = ShipAt(m_ships[0]);
    if (!s || s->currentTown != town || s->state >= SHIP_TO_SHIPYARD) return false;
    // Has to come before the new parchment is opened, or it would be closed along with the rest.
    CParchmentBase::CloseAll(false);
    // A convoy's armament is its ships' own: it has no weapons trade.
    EnableButton(m_checks[TRANSFER_WEAPONS], view == SHIPVIEW_OWN_SHIP);
    const CTown* t = g_World.GetTown(town);
    if (t && (t->buildingFlags & TB_MARKET_OPEN)) {
        if (view == SHIPVIEW_OWN_CONVOY)
            g_pTradeParchment->Open(kTradeMarketConvoy, s->convoy, town);
        else
            g_pTradeParchment->Open(kTradeMarketShip, m_ships[0], town);
    } else if (g_pTownInfoDialog) {
        // A town without a market to trade with: what there is to know of it.
        g_pTownInfoDialog->OpenTown(town, false);
    }
    // The transfer page offers the office's trades; without an office in the town it has none.
    const bool office = g_World.GetOrCreateKontor(g_Session.localMerchantIndex, town, false) != nullptr;
    // GetView gives the view as of now and m_view the one the menu is showing; the page is
    // switched only when they agree. Without an office the trade above still opens and the result
    // is still true.
    if (office && m_menuState == kMenuOpen && m_view == view) {
        for (CQuorlenButton& c : m_checks)
            c.SetChecked(false);
        m_checks[TRANSFER_TOWN_SHIP].SetChecked(true);
        if (m_pageBeforeTransfer < 0) m_pageBeforeTransfer = m_page;
        m_page = SHIPPAGE_TRANSFER;
        ShowPageControls();
        Invalidate();
    }
    return true;
}

void CSideMenu_Ship::SwitchToAlternatePage() {
    // Works in one direction only: with the deck page already showing, or in another view, nothing
    // happens.
    if (m_view == SHIPVIEW_OWN_SHIP && m_page != SHIPPAGE_DECK) SetPage(SHIPPAGE_DECK);
}
