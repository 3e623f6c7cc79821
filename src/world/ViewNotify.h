#pragma once
// What the simulation tells the windows. The simulation never calls a window: where a change
// must reach the screen (a building placed, a ship gone, the lobby roster changed) it calls
// this one interface. The hub installs its implementation at start-up; headless programs and
// tests keep the default, which does nothing. No notice may change shared state: every
// machine computes the same world whether or not it shows it.
#include <cstdint>
#include <vector>

inline constexpr uint8_t kNoShownTown = 0xFF;

// A planned site drawn over the shown town: plot cell and the scene kind and value the building
// would show there.
struct SiteMarker {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t kind = 0;
    int32_t value = 0;
};

class CViewNotify {
public:
    virtual ~CViewNotify() = default;

    // ---- The town view ----
    // The town the town view shows (128 and above: a battle place), kNoShownTown for none. The
    // simulation tells the view of building changes only for this town.
    virtual uint8_t ShownTown() const { return kNoShownTown; }
    // A building (or road piece, wall piece, gate) of the shown town took its look.
    virtual void ShownBuildingPlaced(uint32_t x, uint32_t y, uint32_t kind, int32_t value, uint32_t owner) {
        (void)x, (void)y, (void)kind, (void)value, (void)owner;
    }
    // A construction of the shown town advanced to `done` of `total` work.
    virtual void ShownBuildingProgress(uint32_t x, uint32_t y, int32_t done, int32_t total) {
        (void)x, (void)y, (void)done, (void)total;
    }
    // A building of the shown town is gone (pulled down, burnt, handed back to the ground).
    virtual void ShownBuildingRemoved(uint32_t x, uint32_t y) { (void)x, (void)y; }
    // The ground of the shown town changed (roads laid): the view draws it again.
    virtual void ShownTownChanged() {}
    // The planned sites to draw over the shown town (a wall stage, the wall pieces not yet
    // ordered); empty: none.
    virtual void ShownSiteMarkers(const std::vector<SiteMarker>& markers) { (void)markers; }

    // ---- The prince's siege of a town ----
    // A siege began while the view shows its town: the view builds its siege scene.
    virtual void SiegeEntersView(uint8_t town) { (void)town; }
    // The army's camp before the town is pitched or struck, and its map drawn anew.
    virtual void SiegeCampShown(uint8_t town, bool pitched) { (void)town, (void)pitched; }
    // The camp's sprites leave the view.
    virtual void SiegeCampStruck(uint8_t town) { (void)town; }

    // ---- The harbour of the shown town ----
    // Once per game tick.
    virtual void HarbourTick() {}
    // The ship (or its convoy) sails out of, into, or is moored in its town's harbour.
    virtual void ShipSailsOut(uint16_t ship, uint8_t mode) { (void)ship, (void)mode; }
    virtual void ShipSailsIn(uint16_t ship) { (void)ship; }
    virtual void ShipAnchored(uint16_t ship) { (void)ship; }
    // The town's convoys changed (one broke up or lost a ship): a shown harbour is laid out anew.
    virtual void HarbourConvoysChanged(uint16_t town) { (void)town; }

    // ---- Ships, the sea chart and the ship windows ----
    // The ship left its owner or the world: the ship list and the ship side menu let go of it.
    virtual void ShipRemoved(uint16_t ship) { (void)ship; }
    // The convoy is dissolved or destroyed; its record may be reused afterwards.
    virtual void ConvoyRemoved(uint16_t convoy) { (void)convoy; }
    // The ship's state changed: the ship list refreshes its row.
    virtual void ShipStateChanged(uint16_t ship, uint32_t state) { (void)ship, (void)state; }
    // A route the navigation map drew for a ship is no longer valid.
    virtual void ShipRouteDropped(uint16_t ship) { (void)ship; }
    // Something the navigation map shows changed.
    virtual void SeaViewChanged() {}
    // The merchant's explored part of the sea grew.
    virtual void ExplorationChanged(uint32_t merchant) { (void)merchant; }
    // A ship that one of the local player's ships had in sight was lost from sight.
    virtual void ShipLostFromSight(uint16_t ship) { (void)ship; }
    // A ship (or weather) was sighted at the map point (x, y); `withSound` when the player wants
    // to hear of it.
    virtual void ShipSighted(uint16_t ship, int16_t x, int16_t y, bool withSound) {
        (void)ship, (void)x, (void)y, (void)withSound;
    }
    // The ship array grew to `count` records.
    virtual void ShipCapacityChanged(uint32_t count) { (void)count; }
    // A town was added to the world (the last town index).
    virtual void TownAdded() {}
    // A sea battle's marker is set at the map point, or taken away when the battle is settled.
    // True when a chart took the marker; without one the battle keeps asking.
    virtual bool BattleMarkerSet(uint32_t battle, int32_t x, int32_t y) {
        (void)battle, (void)x, (void)y;
        return false;
    }
    virtual void BattleMarkerRemoved(uint32_t battle) { (void)battle; }
    // A sound of the shown battle (a random variant of the sound number) at a view position.
    virtual void BattleSound(uint32_t sound, int32_t x, int32_t y) { (void)sound, (void)x, (void)y; }

    // ---- The shown sea battle ----
    // Figures are the view's handles, 0 for none. Positions are view pixels of the battle's sea
    // (16.16 where a spawn asks for it). Nothing here may decide the battle.
    // The town view shows the open sea of a battle area; the sea chart goes away.
    virtual void EnterOpenSeaBattle(int32_t width, int32_t height) { (void)width, (void)height; }
    // The town view shows the water before a town or pirates' nest (a battle location) with its
    // shore and towers; the sea chart goes away.
    virtual void EnterTownSeaBattle(uint8_t location) { (void)location; }
    // The shown battle was left: the sea chart comes back.
    virtual void LeaveSeaBattleView() {}
    // An obstacle of a x b cells at cell (column, row): a rock (damaging) or a shoal (slowing).
    virtual void PlaceBattleObject(uint16_t column, uint16_t row, uint16_t a, uint16_t b, bool slowing) {
        (void)column, (void)row, (void)a, (void)b, (void)slowing;
    }
    virtual uint32_t SpawnBattleFigure(int32_t x, int32_t y, uint8_t type, uint32_t parameter,
                                       uint8_t direction) {
        (void)x, (void)y, (void)type, (void)parameter, (void)direction;
        return 0;
    }
    virtual void ReleaseBattleFigure(uint32_t figure) { (void)figure; }
    // A ship figure sails to (x, y) with the sail setting; its picture turns to `direction`.
    virtual void MoveShipFigure(uint32_t figure, int32_t x, int32_t y, uint8_t direction, uint8_t sails) {
        (void)figure, (void)x, (void)y, (void)direction, (void)sails;
    }
    // The direction a figure shows; -1 when it is gone.
    virtual int32_t FigureDirection(uint32_t figure) const {
        (void)figure;
        return -1;
    }
    // The order line of a ship figure from where it stood to its goal.
    virtual void SetShipTrail(uint32_t figure, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY,
                              bool fades) {
        (void)figure, (void)fromX, (void)fromY, (void)toX, (void)toY, (void)fades;
    }
    // The animation frame of an effect figure; -1 when it is gone.
    virtual int32_t EffectFrame(uint32_t figure) const {
        (void)figure;
        return -1;
    }
    virtual void MoveEffect(uint32_t figure, int32_t x, int32_t y) { (void)figure, (void)x, (void)y; }
    // The drift of a smoke puff, in the view's velocity units.
    virtual void SetEffectDrift(uint32_t figure, int32_t vx, int32_t vy) { (void)figure, (void)vx, (void)vy; }
    virtual void SetCannonBall(uint32_t figure, int32_t x, int32_t y, uint8_t direction, int32_t height) {
        (void)figure, (void)x, (void)y, (void)direction, (void)height;
    }
    // A cloud's drift and the field it wraps round.
    virtual void SetCloud(uint32_t figure, int32_t vx, int32_t vy, uint16_t wrapW, uint16_t wrapH) {
        (void)figure, (void)vx, (void)vy, (void)wrapW, (void)wrapH;
    }
    // Draws a cloud (or its shadow) in the colour given (ARGB).
    virtual void DrawCloud(uint32_t figure, bool shadow, uint32_t colour) {
        (void)figure, (void)shadow, (void)colour;
    }
    virtual void DisturbWater(int32_t x, int32_t y) { (void)x, (void)y; }
    // The number of variants the sound system knows of a sound; 0 unknown.
    virtual uint32_t SoundVariants(int32_t id) const {
        (void)id;
        return 0;
    }
    // Plays sound `id` at the view position; what the sound system answered.
    virtual uint8_t PlayBattleSound(int32_t x, int32_t y, int32_t id) {
        (void)x, (void)y, (void)id;
        return 0;
    }
    // The view's ambient-figures option.
    virtual bool AmbientFiguresShown() const { return false; }
    // The type code of the map object under a view position; -1 off the map.
    virtual int32_t ViewTileKind(int32_t x, int32_t y) const {
        (void)x, (void)y;
        return -1;
    }
    // The one battle text box: opened (false when it cannot be), seen, its close result (10 + the
    // button), closed.
    virtual bool ShowBattleBox(const char* text, const char* button, uint8_t style, float proportion,
                               uint16_t width) {
        (void)text, (void)button, (void)style, (void)proportion, (void)width;
        return false;
    }
    virtual bool BattleBoxVisible() const { return false; }
    virtual uint8_t BattleBoxResult() const { return 0; }
    virtual void CloseBattleBox() {}
    // True once for each press of the virtual key since it was last taken.
    virtual bool TakeBattleKey(uint32_t key) {
        (void)key;
        return false;
    }
    // The ships the ship side menu has selected, and a stamp that changes whenever its list
    // does (0: no list).
    virtual uint32_t ShipMenuSelection(std::vector<uint16_t>& ships) {
        ships.clear();
        return 0;
    }
    // The ships the side menu has selected may have changed (a convoy left the map): it
    // refreshes its selection when it is the open page.
    virtual void ShipMenuSelectionChanged() {}
    // The ship side menu shows this sail setting.
    virtual void ShowMenuSails(uint8_t sails) { (void)sails; }
    // A route command changed a ring of stops: the ship side menu draws its rows again.
    virtual void ShipRouteEdited() {}

    // ---- Events of the world ----
    // An event video for this machine's player: its kind and two values (a town, a merchant, a
    // goal), shown as soon as no parchment is open.
    virtual void EventVideo(uint32_t kind, uint32_t first, uint32_t second) {
        (void)kind, (void)first, (void)second;
    }
    // Whether this machine has the window that shows event videos.
    virtual bool EventVideosShown() const { return false; }
    // The same with the two texts a mission gives its video.
    virtual void EventVideoTexts(uint32_t kind, uint32_t first, uint32_t second, const char* text1,
                                 const char* text2) {
        (void)text1, (void)text2;
        EventVideo(kind, first, second);
    }
    // The game reached its end condition: `won` when this machine's merchant is the winner;
    // winner at or above the merchant count when nobody won.
    virtual void GameEnded(bool won, uint32_t winner) { (void)won, (void)winner; }
    // A mission shows this machine's player a text of its own.
    virtual void MissionText(const char* text) { (void)text; }
    // A mission letter asks to be read: the messages menu opens at the first unread letter.
    virtual void OpenLettersAtUnread() {}
    // A building of the shown town burns with the strength given (0..100), or burnt down.
    virtual void ShownBuildingBurning(uint32_t x, uint32_t y, int32_t strength) {
        (void)x, (void)y, (void)strength;
    }
    virtual void ShownBuildingBurntDown(uint32_t x, uint32_t y) { (void)x, (void)y; }
    // A wagon of the overland trip in the event slot appears in the shown town, or its figure
    // is let go.
    virtual void WagonShown(uint16_t trip) { (void)trip; }
    virtual void WagonReleased(uint16_t trip) { (void)trip; }

    // ---- The lobby ----
    virtual void LobbySlotChanged(uint32_t slot) { (void)slot; }
    // The local player's own slot took its first data.
    virtual void LobbyPlayerPanelChanged() {}
    // A slot plays a merchant of the loaded game now: the slot edited on this machine shows his
    // names, gender and home town in the player panel.
    virtual void LobbyMerchantTaken(uint32_t slot) { (void)slot; }
    // Readiness or open places changed: the host's start may change.
    virtual void LobbyRosterChanged() {}
    // A chat line was added; `droppedOldest` when the oldest line went to make room.
    virtual void LobbyChatLineAdded(bool droppedOldest) { (void)droppedOldest; }
    // This machine's place is gone: the lobby is left, after the message of the network result
    // code when the code is not negative.
    virtual void LobbyLeft(int32_t errorCode) { (void)errorCode; }
    // The network game starts on this machine (the host's start message arrived).
    virtual void NetworkGameStarted() {}

    // ---- Saving ----
    // The game could not be written under the save name (a full disk, no access): the player
    // must not go on believing it is kept.
    virtual void SaveFailed(const char* name) { (void)name; }
    // The player's own save was written under the name (not an automatic one): he is told so.
    virtual void GameSaved(const char* name) { (void)name; }
    // ---- The player's turn and interruptions ----
    // The navigation map and the town view exist, so a turn can show the player's place.
    virtual bool PlayerViewsExist() const { return false; }
    // The navigation map is the view shown.
    virtual bool NavMapShown() const { return false; }
    // The newest letter news lines go (a turn takes back what was told the player before).
    virtual void RemoveNewestNews(uint32_t count) { (void)count; }
    // The machine's merchant changed: the navigation map marks his kontor towns anew.
    virtual void KontorTownsChanged() {}
    // A game was loaded: the navigation map's kontor marks belong to the game before.
    virtual void KontorTownsCleared() {}
    // The navigation map is shown centred on the sea position, the town view hidden.
    virtual void ShowSeaPosition(int32_t x, int32_t y) { (void)x, (void)y; }
    // The town view shows the town, the navigation map hidden. A turn change (`newPlayer`)
    // builds the scene afresh for the new player and lets the statistics menu close.
    virtual void ShowTownPlace(uint8_t town, bool newPlayer) { (void)town, (void)newPlayer; }
    // A text parchment for the player, unless one is open already.
    virtual void ShowPlayerText(const char* text) { (void)text; }
    // The ship side menu opens on the ship, on its convoy when it sails in one.
    virtual void OpenShipMenu(uint16_t ship) { (void)ship; }

    // ---- Letters and news ----
    // Letter notices are given only while the town view exists.
    virtual bool LetterNoticesShown() const { return false; }
    // A sea battle is shown or about to be shown: letters give no notice meanwhile.
    virtual bool SeaBattleShown() const { return false; }
    // The new-letter sound.
    virtual void PlayLetterSound() {}
    // A line for the in-game screen's letter news.
    virtual void AddLetterNews(const char* text) { (void)text; }
    // A line for the in-game screen's news of events (ice, thaw, auctions), wrapped to the
    // view's width.
    virtual void AddEventNews(const char* text) { (void)text; }
    // The news button flashes.
    virtual void FlashNews() {}

    // ---- The guild's auctions ----
    // The running auction of a town changed from the ground up (a new one began, a game loaded).
    virtual void AuctionViewReset() {}
    // A bid was made or the hammer moved: the auction view draws again.
    virtual void AuctionViewChanged() {}
    // An item was sold (buyer a merchant) or kept (buyer 255) at the price.
    virtual void AuctionResult(uint8_t buyer, uint16_t item, uint32_t price, uint8_t town, bool building) {
        (void)buyer, (void)item, (void)price, (void)town, (void)building;
    }
    virtual void AuctionClosed(uint8_t town) { (void)town; }

    // ---- The trading centres overseas ----
    // An ended contract was taken off a centre's list.
    virtual void TradingContractsChanged() {}
    // A trading centre was added to the discovered ones.
    virtual void TradingCentreDiscovered() {}

    // ---- The League ----
    // The League's tasks changed (the local player completed one and has been told, or a
    // finished one left the list): the Alderman's office shows it.
    virtual void LeagueTasksChanged() {}

    // ---- The game ----
    // The machines' game states differ: the open parchments close.
    virtual void GameOutOfStep() {}
};

// The installed interface, or the default that does nothing.
CViewNotify& ViewNotify();
// Installs the windows' implementation; nullptr goes back to the default.
void SetViewNotify(CViewNotify* notify);
