#include "gamescreen/WindowNotices.h"

#include "2DLib/ParchmentBase.h"
#include "app/MultiplayerScreen.h"
#include "gamescreen/DialogParchment.h"
#include "maps/NavMap.h"
#include "seabattle/HarbourScene.h"
#include "sidemenus/ShipList.h"
#include "sidemenus/SideMenu_Ship.h"
#include "townview/LightningView.h"

namespace {
// Code of a ship that left its owner or the world.
constexpr uint32_t kShipGone = 23;
} // namespace

uint8_t CWindowNotices::ShownTown() const {
    return g_pLightningView ? g_pLightningView->GetTownIndex() : kNoShownTown;
}

void CWindowNotices::ShownBuildingPlaced(uint32_t x, uint32_t y, uint32_t kind, int32_t value,
                                         uint32_t owner) {
    if (g_pLightningView) g_pLightningView->PlaceBuilding(x, y, kind, value, owner);
}

void CWindowNotices::ShownBuildingProgress(uint32_t x, uint32_t y, int32_t done, int32_t total) {
    if (g_pLightningView) g_pLightningView->SetBuildingProgress(x, y, done, total, 0);
}

void CWindowNotices::ShownTownChanged() {
    if (g_pLightningView) g_pLightningView->RedrawAll();
}

void CWindowNotices::HarbourTick() {
    g_HarbourScene.Tick();
}

void CWindowNotices::ShipSailsOut(uint16_t ship, uint8_t mode) {
    g_HarbourScene.SailShipOut(ship, mode);
}

void CWindowNotices::ShipSailsIn(uint16_t ship) {
    g_HarbourScene.SailShipIn(ship);
}

void CWindowNotices::ShipAnchored(uint16_t ship) {
    g_HarbourScene.AnchorShip(ship);
}

void CWindowNotices::ShipRemoved(uint16_t ship) {
    if (g_pSideMenuShip) g_pSideMenuShip->OnShipRemoved(ship, kShipGone);
    if (g_pShipList) g_pShipList->OnShipEvent(ship, kShipGone);
}

void CWindowNotices::ShipStateChanged(uint16_t ship, uint32_t state) {
    if (g_pShipList) g_pShipList->OnShipEvent(ship, state);
}

void CWindowNotices::ShipRouteDropped(uint16_t ship) {
    if (g_pNavMap) g_pNavMap->DropShipRoute(ship);
}

void CWindowNotices::SeaViewChanged() {
    if (g_pNavMap) g_pNavMap->InvalidateView();
}

void CWindowNotices::LobbySlotChanged(uint32_t slot) {
    if (g_pMultiplayerScreen) g_pMultiplayerScreen->InvalidateSlotRow(slot);
}

void CWindowNotices::LobbyPlayerPanelChanged() {
    if (g_pMultiplayerScreen) g_pMultiplayerScreen->InvalidatePlayerPanel();
}

void CWindowNotices::LobbyRosterChanged() {
    if (g_pMultiplayerScreen) g_pMultiplayerScreen->UpdateStartButton();
}

void CWindowNotices::LobbyChatLineAdded(bool droppedOldest) {
    if (g_pMultiplayerScreen) g_pMultiplayerScreen->OnChatLineAdded(droppedOldest);
}

void CWindowNotices::NetworkGameStarted() {
    if (g_pMultiplayerScreen) g_pMultiplayerScreen->StartGame();
}

void CWindowNotices::LobbyLeft(int32_t errorCode) {
    if (!g_pMultiplayerScreen) return;
    if (errorCode >= 0) g_pMultiplayerScreen->ShowNetworkError(errorCode);
    g_pMultiplayerScreen->Leave();
}

void CWindowNotices::GameOutOfStep() {
    CParchmentBase::CloseAll(true);
    if (!g_pDialogParchment) return;
    ParchmentTextRequest request;
    request.text =
        "\n\\c\\f0_Network failure\n\n\\l\\f1_A synchronizing error has occured.\nIt is recommended to "
        "stop the current game and to start a new network game by loading the savegame \"network\". This "
        "savegame has been created automatically when the error occured.";
    request.ratio = 0.75f;
    g_pDialogParchment->ShowText(request);
}
