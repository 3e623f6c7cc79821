/*
 * Declares the one receiver through which the simulation reaches the screens without knowing any
 * window class. Notices are plain calls with numbers, flags and texts, and most return nothing;
 * those that do return a value let the simulation ask what the player can see at the moment. The
 * groups follow the receiving side: town view, harbour, maps, sea battle, lobby, saving, news and
 * auctions. What a call achieves depends on the windows present, so the simulation must not let
 * its own state rest on a notice having been shown.
 */
#pragma once
// The windows' side of the simulation's view notices: each notice goes to the windows that
// exist at the time and is dropped when none does.
#include "world/ViewNotify.h"

// Holds no data of its own; the windows are looked up anew at each call, so they may come and go
// during the object's life. Every method overrides one of CViewNotify, and a signature changed on
// one side only will not compile.
class CWindowNotices : public CViewNotify {
public:
    // Callers compare the result with their own town before sending notices that carry only
    // coordinates. kNoShownTown stands for a missing town view and is not a town number.
    uint8_t ShownTown() const override;
    void ShownBuildingPlaced(uint32_t x, uint32_t y, uint32_t kind, int32_t value, uint32_t owner) override;
    // Both figures reach the view unchanged, whereas ShownBuildingBurning has a strength alone and
    // takes its total as fixed.
    void ShownBuildingProgress(uint32_t x, uint32_t y, int32_t done, int32_t total) override;
    void ShownBuildingRemoved(uint32_t x, uint32_t y) override;
    void ShownTownChanged() override;
    void ShownSiteMarkers(const std::vector<SiteMarker>& markers) override;
    void SiegeEntersView(uint8_t town) override;
    void SiegeCampShown(uint8_t town, bool pitched) override;
    void SiegeCampStruck(uint8_t town) override;

    // These harbour notices go to a scene that exists for the whole program, so they take effect
    // even when no window is open.
    void HarbourTick() override;
    void ShipSailsOut(uint16_t ship, uint8_t mode) override;
    void ShipSailsIn(uint16_t ship) override;
    void ShipAnchored(uint16_t ship) override;
    // Takes effect only for the town the harbour scene has at that moment.
    void HarbourConvoysChanged(uint16_t town) override;

    void ShipRemoved(uint16_t ship) override;
    void ConvoyRemoved(uint16_t convoy) override;
    // Reaches the ship list alone; the ship menu hears of a ship only when it is removed.
    void ShipStateChanged(uint16_t ship, uint32_t state) override;
    void ShipRouteDropped(uint16_t ship) override;
    void SeaViewChanged() override;
    void ShipLostFromSight(uint16_t ship) override;
    // The flag governs the sound and not the marker.
    void ShipSighted(uint16_t ship, int16_t x, int16_t y, bool withSound) override;
    void ShipCapacityChanged(uint32_t count) override;
    void TownAdded() override;
    // The result says whether a marker was set, and is false when there is no navigation map.
    bool BattleMarkerSet(uint32_t battle, int32_t x, int32_t y) override;
    void BattleMarkerRemoved(uint32_t battle) override;

    // ---- The shown sea battle (BattleViewNotices.cpp) ----
    void EnterOpenSeaBattle(int32_t width, int32_t height) override;
    void EnterTownSeaBattle(uint8_t location) override;
    void LeaveSeaBattleView() override;
    void PlaceBattleObject(uint16_t column, uint16_t row, uint16_t a, uint16_t b, bool slowing) override;
    uint32_t SpawnBattleFigure(int32_t x, int32_t y, uint8_t type, uint32_t parameter,
                               uint8_t direction) override;
    void ReleaseBattleFigure(uint32_t figure) override;
    void MoveShipFigure(uint32_t figure, int32_t x, int32_t y, uint8_t direction, uint8_t sails) override;
    int32_t FigureDirection(uint32_t figure) const override;
    void SetShipTrail(uint32_t figure, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY,
                      bool fades) override;
    int32_t EffectFrame(uint32_t figure) const override;
    void MoveEffect(uint32_t figure, int32_t x, int32_t y) override;
    void SetEffectDrift(uint32_t figure, int32_t vx, int32_t vy) override;
    void SetCannonBall(uint32_t figure, int32_t x, int32_t y, uint8_t direction, int32_t height) override;
    void SetCloud(uint32_t figure, int32_t vx, int32_t vy, uint16_t wrapW, uint16_t wrapH) override;
    void DrawCloud(uint32_t figure, bool shadow, uint32_t colour) override;
    void DisturbWater(int32_t x, int32_t y) override;
    uint32_t SoundVariants(int32_t id) const override;
    uint8_t PlayBattleSound(int32_t x, int32_t y, int32_t id) override;
    void BattleSound(uint32_t sound, int32_t x, int32_t y) override;
    bool AmbientFiguresShown() const override;
    int32_t ViewTileKind(int32_t x, int32_t y) const override;
    bool ShowBattleBox(const char* text, const char* button, uint8_t style, float proportion,
                       uint16_t width) override;
    bool BattleBoxVisible() const override;
    uint8_t BattleBoxResult() const override;
    void CloseBattleBox() override;
    bool TakeBattleKey(uint32_t key) override;
    // The list is passed by non-const reference, so the caller supplies one of its own and reads
    // the return value apart from it.
    uint32_t ShipMenuSelection(std::vector<uint16_t>& ships) override;
    void ShowMenuSails(uint8_t sails) override;
    void ShipRouteEdited() override;
    void ShipMenuSelectionChanged() override;
    void ExplorationChanged(uint32_t merchant) override;

    // True says that the video window exists, not that a film is running. GameEnded relies on the
    // same condition and leaves the ending to the video window then.
    bool EventVideosShown() const override;
    void EventVideo(uint32_t kind, uint32_t first, uint32_t second) override;
    void EventVideoTexts(uint32_t kind, uint32_t first, uint32_t second, const char* text1,
                         const char* text2) override;
    void GameEnded(bool won, uint32_t winner) override;
    // A null text is ignored, as it is in ShowPlayerText.
    void MissionText(const char* text) override;
    void OpenLettersAtUnread() override;
    void ShownBuildingBurning(uint32_t x, uint32_t y, int32_t strength) override;
    void ShownBuildingBurntDown(uint32_t x, uint32_t y) override;
    void WagonShown(uint16_t trip) override;
    void WagonReleased(uint16_t trip) override;

    void LobbySlotChanged(uint32_t slot) override;
    void LobbyPlayerPanelChanged() override;
    void LobbyMerchantTaken(uint32_t slot) override;
    void LobbyRosterChanged() override;
    void LobbyChatLineAdded(bool droppedOldest) override;
    // Zero and above are shown as a network error; a negative value leaves the lobby quietly.
    void LobbyLeft(int32_t errorCode) override;
    void NetworkGameStarted() override;

    // A null name is accepted here and in GameSaved and appears as an empty one.
    void SaveFailed(const char* name) override;
    void GameSaved(const char* name) override;
    bool PlayerViewsExist() const override;
    bool NavMapShown() const override;
    void RemoveNewestNews(uint32_t count) override;
    void KontorTownsChanged() override;
    void KontorTownsCleared() override;
    void ShowSeaPosition(int32_t x, int32_t y) override;
    // With newPlayer set the town scene is rebuilt and the statistics menu is closed as well.
    void ShowTownPlace(uint8_t town, bool newPlayer) override;
    void ShowPlayerText(const char* text) override;
    void OpenShipMenu(uint16_t ship) override;

    // Depends on the town view existing, not on its being visible.
    bool LetterNoticesShown() const override;
    bool SeaBattleShown() const override;
    void PlayLetterSound() override;
    void AddLetterNews(const char* text) override;
    void AddEventNews(const char* text) override;
    void FlashNews() override;

    void AuctionViewReset() override;
    void AuctionViewChanged() override;
    void AuctionResult(uint8_t buyer, uint16_t item, uint32_t price, uint8_t town, bool building) override;
    // The town is part of the interface but has no influence on the result.
    void AuctionClosed(uint8_t town) override;
    void TradingContractsChanged() override;
    void TradingCentreDiscovered() override;

    void LeagueTasksChanged() override;
    void GameOutOfStep() override;
};
