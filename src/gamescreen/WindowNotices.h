#pragma once
// The windows' side of the simulation's view notices: each notice goes to the windows that
// exist at the time and is dropped when none does.
#include "world/ViewNotify.h"

class CWindowNotices : public CViewNotify {
public:
    uint8_t ShownTown() const override;
    void ShownBuildingPlaced(uint32_t x, uint32_t y, uint32_t kind, int32_t value, uint32_t owner) override;
    void ShownBuildingProgress(uint32_t x, uint32_t y, int32_t done, int32_t total) override;
    void ShownBuildingRemoved(uint32_t x, uint32_t y) override;
    void ShownTownChanged() override;
    void SiegeEntersView(uint8_t town) override;
    void SiegeCampShown(uint8_t town, bool pitched) override;
    void SiegeCampStruck(uint8_t town) override;

    void HarbourTick() override;
    void ShipSailsOut(uint16_t ship, uint8_t mode) override;
    void ShipSailsIn(uint16_t ship) override;
    void ShipAnchored(uint16_t ship) override;

    void ShipRemoved(uint16_t ship) override;
    void ConvoyRemoved(uint16_t convoy) override;
    void ShipStateChanged(uint16_t ship, uint32_t state) override;
    void ShipRouteDropped(uint16_t ship) override;
    void SeaViewChanged() override;
    void ShipLostFromSight(uint16_t ship) override;
    void ShipSighted(uint16_t ship, int16_t x, int16_t y, bool withSound) override;
    void ShipCapacityChanged(uint32_t count) override;
    void TownAdded() override;
    bool BattleMarkerSet(uint32_t battle, int32_t x, int32_t y) override;
    void BattleMarkerRemoved(uint32_t battle) override;

    void EventVideo(uint32_t kind, uint32_t first, uint32_t second) override;
    void EventVideoTexts(uint32_t kind, uint32_t first, uint32_t second, const char* text1,
                         const char* text2) override;
    void GameEnded(bool won, uint32_t winner) override;
    void MissionText(const char* text) override;
    void ShownBuildingBurning(uint32_t x, uint32_t y, int32_t strength) override;
    void ShownBuildingBurntDown(uint32_t x, uint32_t y) override;
    void WagonShown(uint16_t trip) override;
    void WagonReleased(uint16_t trip) override;

    void LobbySlotChanged(uint32_t slot) override;
    void LobbyPlayerPanelChanged() override;
    void LobbyRosterChanged() override;
    void LobbyChatLineAdded(bool droppedOldest) override;
    void LobbyLeft(int32_t errorCode) override;
    void NetworkGameStarted() override;

    bool LetterNoticesShown() const override;
    bool SeaBattleShown() const override;
    void PlayLetterSound() override;
    void AddLetterNews(const char* text) override;
    void AddEventNews(const char* text) override;
    void FlashNews() override;

    void AuctionViewReset() override;
    void AuctionViewChanged() override;
    void AuctionResult(uint8_t buyer, uint16_t item, uint32_t price, uint8_t town, bool building) override;
    void AuctionClosed(uint8_t town) override;
    void TradingContractsChanged() override;
    void TradingCentreDiscovered() override;

    void LeagueTaskCompleted() override;
    void GameOutOfStep() override;
};
