/*
 * Runs the shipyard menu: six buttons with their pages and, above them, whether the town's yard is
 * free or which ship it holds, for whom and until when. Show takes the town from the town view,
 * and RefreshYard turns the yard's queue into ticks and finished date texts. Update repeats that
 * and the enabling of the buttons each frame while the menu is open, so Draw only prints the texts
 * kept. The town must be set before anything asks about the yard, since the other methods work
 * from m_town.
 */
#include "sidemenus/SideMenu_Shipyard.h"

#include <string>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "app/AnimationPopup.h"
#include "buildings/ScreenDrawing.h"
#include "buildings/ShipyardParchment.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "townview/LightningView.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

CSideMenu_Shipyard::CSideMenu_Shipyard()
    : CBuildingSideMenu({"Repair ship", "Building contract", "List of contracts", "List of repairs",
                         "Improve ship", "Ship's name"},
                        4, true, "Shipyard") {}

CBuildingScreen* CSideMenu_Shipyard::Screen() const {
    return g_pShipyardParchment;
}

bool CSideMenu_Shipyard::BuildsShips(uint8_t town) {
    // The range test comes first, so a number beyond the last town never reaches the array.
    return town < g_World.townCount && (g_World.towns[town].buildingFlags & TB_SHIPYARD_DONE) != 0;
}

bool CSideMenu_Shipyard::TakesPart(int32_t button) const {
    // Buttons 1 and 2 take part only where the yard builds ships; the others do so in every town.
    return (button != 1 && button != 2) || BuildsShips(m_town);
}

void CSideMenu_Shipyard::StartOpeningAnims() {
    if (CAnimationPopup* p = g_pAnimationPopup)
        for (int32_t a = 0; a < 5; ++a)
            p->StartAnim(a);
}

void CSideMenu_Shipyard::YieldPopupTo(int32_t /*button*/) {
    if (g_pAnimationPopup) g_pAnimationPopup->MarkClosed(210);
    m_popupOwned = false;
}

void CSideMenu_Shipyard::ShowPageOf(int32_t button) {
    // The page's text stands on parchment below the picture's upper part.
    if (CAnimationPopup* p = g_pAnimationPopup) {
        p->SetTextAreaTop(260);
        p->SetPictureOnly(false);
        p->Invalidate();
    }
    CBuildingSideMenu::ShowPageOf(button);
}

void CSideMenu_Shipyard::Show(uint32_t parameter) {
    // Set before the base class is called, because TakesPart reads m_town. Without a town view,
    // town 0 is used.
    m_town = g_pLightningView ? g_pLightningView->GetTownIndex() : 0;
    CBuildingSideMenu::Show(parameter);
    RefreshYard();
    for (int32_t b : {1, 2, 3})
        m_buttons[static_cast<size_t>(b)].Enable(true);
    EnableButtons();
}

void CSideMenu_Shipyard::OnOpened() {
    CBuildingSideMenu::OnOpened();
    // Enabled again after the base class has done its opening work, so that the states set here
    // are the ones that hold.
    for (int32_t b : {1, 2, 3})
        m_buttons[static_cast<size_t>(b)].Enable(true);
    EnableButtons();
}

void CSideMenu_Shipyard::RefreshYard() {
    if (m_town >= g_World.townCount) return;
    CTown& town = g_World.towns[m_town];
    const uint32_t t = CShipyardParchment::QueueFinishTick(town);
    // A chain value outside the range of ship numbers means that no ship is in the yard, kept as
    // -1.
    const int32_t head = town.constructionChain < g_FleetManager.shipCapacity ? town.constructionChain : -1;
    // This runs each frame; the date texts and the redraw are needed only when the finish tick or
    // the first ship has changed.
    if (t == m_freeTick && head == m_shipInYard) return;
    g_ScreenList.InvalidateRect(RECT{m_pos.x, m_pos.y, m_pos.x + m_size.x, m_pos.y + m_size.y});
    m_freeTick = t;
    m_shipInYard = head;
    m_completionTick = head >= 0 ? town.GetRepairFinishTick(static_cast<uint16_t>(head)) : 0;
    m_completionText = CShipyardParchment::DateText(m_completionTick);
    m_freeText = CShipyardParchment::DateText(m_freeTick);
}

void CSideMenu_Shipyard::EnableButtons() {
    if (m_town >= g_World.townCount) return;
    const uint8_t local = static_cast<uint8_t>(g_Session.localMerchantIndex);
    // Entry 0 of the list is the number of ships found, so a list that exists may still be empty.
    auto any = [&](uint32_t mode) {
        auto list = g_FleetManager.ListShipsOfMerchantInTown(local, m_town, mode, 0);
        return list && list[0] > 0;
    };
    m_buttons[0].Enable(any(1));
    m_buttons[4].Enable(any(2));
    m_buttons[5].Enable(any(0));
}

void CSideMenu_Shipyard::Update() {
    CBuildingSideMenu::Update();
    if (m_menuState != kMenuOpen) return;
    RefreshYard();
    EnableButtons();
}

void CSideMenu_Shipyard::Draw(int32_t dest, int32_t ox, int32_t oy, int32_t z) {
    CBuildingSideMenu::Draw(dest, ox, oy, z);
    if (!IsVisible() || m_menuState != kMenuOpen) return;
    const int32_t left = m_pos.x + ox + 15, top = m_pos.y + oy;
    // The former target is put back at the end; the early return above comes before the change, so
    // it has nothing to restore.
    const int32_t previousDest = ryn_SetRenderDest(dest);
    // The sign is tested before the cast, which would turn -1 into ship number 65535.
    const CShip* s =
        m_shipInYard >= 0 ? g_FleetManager.GetShip(static_cast<uint16_t>(m_shipInYard)) : nullptr;
    if (s) {
        ScreenText(dest, 1, left, top + 46, ("The shipyard will be free on " + m_freeText + ".").c_str());
        ScreenText(dest, 0, left, top + 66, "Currently under construction");
        // The mask keeps the index between 0 and 3.
        std::string line = std::string(g_ShipTypeNames[s->type & 3]) + " for ";
        if (s->owner < g_World.merchantCount)
            line += CShipyardParchment::TraderName(g_World.merchants[s->owner]);
        ScreenText(dest, 1, left, top + 82, line.c_str());
        ScreenText(dest, 1, left, top + 98, ("Completion on " + m_completionText).c_str());
    } else if (BuildsShips(m_town)) {
        // Reached only with no ship in the yard; where the yard builds no ships, no line is
        // printed at all.
        ScreenText(dest, 1, m_pos.x + ox + m_size.x / 2, top + 60, "The shipyard is free.", kScreenInk,
                   RYN_TEXT_CENTRE);
    }
    ryn_SetRenderDest(previousDest);
}
