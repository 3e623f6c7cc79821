#pragma once
// The windows' side of the simulation's view notices: each notice goes to the windows that
// exist at the time and is dropped when none does.
#include "world/ViewNotify.h"

class CWindowNotices : public CViewNotify {
public:
    uint8_t ShownTown() const override;
    void ShownBuildingPlaced(uint32_t x, uint32_t y, uint32_t kind, int32_t value, uint32_t owner) override;
    void ShownBuildingProgress(uint32_t x, uint32_t y, int32_t done, int32_t total) override;
    void ShownTownChanged() override;

    void HarbourTick() override;
    void ShipSailsOut(uint16_t ship, uint8_t mode) override;
    void ShipSailsIn(uint16_t ship) override;
    void ShipAnchored(uint16_t ship) override;

    void ShipRemoved(uint16_t ship) override;
    void ShipStateChanged(uint16_t ship, uint32_t state) override;
    void ShipRouteDropped(uint16_t ship) override;
    void SeaViewChanged() override;

    void LobbySlotChanged(uint32_t slot) override;
    void LobbyPlayerPanelChanged() override;
    void LobbyRosterChanged() override;
    void LobbyChatLineAdded(bool droppedOldest) override;
    void LobbyLeft(int32_t errorCode) override;
    void NetworkGameStarted() override;

    void GameOutOfStep() override;
};
