#pragma once
// The town view: the isometric scene of the shown town (or a battle place) and the window
// that shows it. It reads the world's buildings and plot map to build its scene and never
// changes game state: clicks open menus and dialogs or post game commands.
//
// Cells are (column, row) of staggered rows: odd rows lie half a tile to the right of even
// ones. The world speaks plot cells; a view cell is a plot cell plus the town map's origin.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "2DLib/Drawable.h"
#include "townview/SiegeScene.h"
#include "townview/DirtyTiles.h"
#include "townview/TownAtmosphere.h"
#include "townview/TownRemarks.h"
#include "townview/WaterRipples.h"
#include "townview/CreatureArray.h"
#include "world/ViewNotify.h"

struct AilSample;
class CCreature;
class CIsoShip;
class CIsoObject;
class CSceneBackground;
struct LayerRect;

inline constexpr int32_t kViewDetailFlags = 7;
inline constexpr uint8_t kViewNoTown = 0xFF;
inline constexpr int32_t kIsoTypeCount = 106;
inline constexpr uint32_t kPlaceAllowed = 0xb4ffffff;
inline constexpr uint32_t kPlaceRefused = 0xff808080;

// One cell of a layer: the object's LET index (0 none), the part (strip) it draws here (255
// covered, nothing of its own) and the overhang (row pairs down to a tall part whose upper
// end covers this cell).
struct IsoCell {
    uint16_t let = 0;
    uint8_t part = 255;
    uint8_t overhang = 0;
};
static_assert(sizeof(IsoCell) == 4);

// Creature grid cell: first figure, its link slot, and the owner of the building on the cell.
struct CreatureCell {
    uint16_t first = 0;
    uint8_t link = 0;
    uint8_t owner = 255;
};

// A sound the view placed in the scene: where it sounds, its sample and when it ends. The
// building channels also keep their pending request (type and distance squared).
struct ViewSoundRecord {
    int32_t x = 0, y = 0;
    AilSample* sample = nullptr;
    uint32_t end = 0;
    int32_t id = 0;
    uint8_t inUse = 0;
    int64_t dist2 = 0;
};
inline constexpr int32_t kBuildingChannels = 4;
inline constexpr int32_t kTileSoundSlots = 10;
inline constexpr int32_t kShipSoundSlots = 3;
inline constexpr int32_t kViewSoundRecords = kBuildingChannels + kTileSoundSlots + kShipSoundSlots;
inline constexpr int32_t kEventSoundRecords = 4;

// The sound settings of the view.
struct ViewSoundSettings {
    int32_t listBase = 0, perType = 0, minDist = 0, panDist = 0, volDist = 0;
    int32_t typeLockTime = 0, channelLockTime = 0;
    int32_t collapseList = 0, shipSelSound = 0, shipInOutList = 0, churchList = 0;
};

// The parsed town map file.
struct TownMapFile {
    int32_t cols = 0;
    int32_t rows = 0;
    std::vector<IsoCell> ground;
    std::vector<IsoCell> build;
    int32_t startCol = 0, startRow = 0;
    int32_t originCol = 0, originRow = 0;
};
// Checks every count against the size; false for a file that is short, too large or whose
// cells name objects past `maxLet`.
bool ParseTownMap(const uint8_t* data, size_t size, TownMapFile& out);
// Spawn and node files: false (lists empty) when a record does not fit.
bool ParseSpawnFile(const uint8_t* data, size_t size,
                    std::array<std::vector<std::array<int32_t, 2>>, 5>& lists);
bool ParseNodeFile(const uint8_t* data, size_t size,
                   std::array<std::vector<std::vector<std::array<int32_t, 2>>>, 6>& paths);

class CLightningView : public CDrawable {
public:
    CLightningView();
    ~CLightningView() override;
    CString GetClassName() const override { return "CLightningView"; }
    bool Load(const char* file, int32_t section) override { return LoadSettings(file, section); }
    bool Save(const char*) override { return false; }
    void OnMouseEvent(POINT pt, int32_t code) override;
    // The press bookkeeping of OnMouseEvent: false for an event that is no click of the view's.
    bool TakesMouseEvent(int32_t code);
    void OnKey(UINT, UINT, UINT) override {}
    bool SetSize(const Point3& size) override;
    using CDrawable::SetSize;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    // What changed is kept in tiles: the redraw region gets the changed tiles, not the
    // rectangle bounding them all.
    void SetDirtyRect(const RECT& rect) override;
    void ClearDirty() override;
    void AddToRedrawRegion(const Point3& origin) override;
    const CDirtyTiles& GetDirtyTiles() const { return m_dirtyTiles; }
    bool SetVisible(bool visible) override;
    void Update() override;
    void GetTooltipText(CString& out, int32_t stateIndex) const override;
    int32_t GetCurrentTooltipId() const override;

    // ---- Settings and lifecycle ----
    bool LoadSettings(const char* file, int32_t number);
    bool LoadScene();
    void ApplyOptions(const uint8_t flags[kViewDetailFlags]);
    const uint8_t* GetOptions() const { return m_options; }
    bool BuildingEffects() const { return m_options[0] != 0; }
    int32_t GetScrollDelay() const { return m_scrollDelay; }
    const std::string& GetTilePath() const { return m_tilePath; }
    void Reset();
    // Before the place changes and when the view is hidden: the place's sounds, menus, bubbles
    // and shown battle end.
    void LeaveLocation();
    int32_t ClearScene();

    // ---- Places ----
    // The shown place: a town index, 128 and above battle places, 255 none.
    uint8_t GetTownIndex() const;
    int32_t GetLocation() const { return m_location; }
    bool IsTownShown() const;
    void EnterTown(int32_t location, bool force, bool music, bool stay, bool centre);
    // Enters the town of the local merchant's next (previous) kontor in his kontor order and
    // shows the kontor side menu there on the page that was checked. Nothing without a kontor.
    void GoToNextKontor(bool backwards);
    bool LoadTownMap();
    // Starts decoding the pictures a town will first show in a view of width x height (its
    // plan's ground and buildings around the start tile, the street figures), before the town
    // is entered: a new game names them before its lead days, a load before the hub is built.
    void PrefetchTownPictures(int32_t location, int32_t width, int32_t height) const;
    bool HasScene() const { return m_settingsOk && m_baseCount > 1; }
    void CreateFallbackMap();
    uint32_t GetLocationMapNumber(int32_t location) const;
    // The folder of map n's files: a game laid out on an earlier set of plans draws its towns
    // and their battles on that set's ground.
    std::string GetMapFolder(uint32_t n) const;
    void ToggleOwnerHighlight();
    bool IsOwnerHighlight() const { return m_ownerHighlight; }
    void RedrawAll() { Redraw(true); }
    // Scrolls to the shown town's start (after the view was resized).
    void ScrollToCurrent();

    // ---- A shown sea battle ----
    // The open sea of a battle area (view pixels): water everywhere, no town.
    void EnterOpenSeaBattle(int32_t width, int32_t height);
    // The water before a town (index) or a pirates' nest (its battle location), with the
    // location's shore, buildings and towers.
    void EnterTownSeaBattle(uint8_t location);
    // An obstacle of a x b cells whose lowest cell is (column, row) of the battle's grid.
    void PlaceBattleObject(uint16_t column, uint16_t row, uint16_t a, uint16_t b, bool slowing);
    bool IsSeaBattleShown() const;
    // The open sea of a battle is shown (no town's water).
    bool IsOpenSeaShown() const;
    // The next (previous) of the local player's ship figures in the scene, lying (state below
    // 4) or fighting (20), after the selected ship becomes the selection and the view scrolls
    // to it. Nothing while a parchment is open or without such a figure.
    void CycleShipSelection(bool backwards);
    // A click (or a finished drag) on the shown battle's sea; scene position (sx, sy).
    void OnBattleClick(int32_t sx, int32_t sy, POINT p, int32_t code, bool dragged);
    // The right button steers the selected ships of the shown battle: pressed and held they
    // make for the pointer (screen point `p`), released their course lines end there.
    void SteerBattleShips(POINT p, bool held);
    bool IsSteeringBattle() const { return m_rightHeld; }
    // A shown battle in which the local player has one ship: it is chosen at once.
    void OfferBattleShips();

    // ---- Objects (cells in plot coordinates, as the world speaks) ----
    bool PlaceBuilding(uint32_t column, uint32_t row, uint32_t type, int32_t variant, uint32_t owner);
    void SetBuildingProgress(uint32_t column, uint32_t row, int32_t done, int32_t total, int32_t fire);
    // A building of the shown town is gone: its cells become ground again.
    void ShowBuildingCollapse(uint32_t column, uint32_t row);
    uint16_t FindLetIndex(uint32_t type, int32_t variant, uint16_t lowest) const;
    void RemoveBuildingCells(int32_t column, int32_t row, uint16_t let, int32_t layer);
    void FitShoreTiles(int32_t c0, int32_t r0, int32_t c1, int32_t r1);
    CIsoObject* GetObject(uint16_t let) const;
    // The view cell of the first building of a type code in the shown scene; false when none.
    bool FindBuildingCell(uint32_t type, int32_t& column, int32_t& row) const;
    uint16_t GetBaseCount() const { return m_baseCount; }

    // ---- Townsfolk (decisions on the world's numbers; the figures are made by SpawnCreature) ----
    void PopulateTown();
    void PlaceTownFixtures();
    void PopulationStep();
    void SpawnOfficial();
    // A cell of spawn list `list` (0 outside, 1 inside the wall) where a figure may stand;
    // `away`: more than 50 pixels outside the view.
    bool FindSpawnPoint(int32_t& column, int32_t& row, int32_t list, bool away, bool walker);
    // Whether a figure may step onto view cell (column, row); walker flag 255 keeps citizens
    // off type-40 ground.
    bool CanEnterTile(int32_t column, int32_t row, uint8_t walker) const;
    // Figures of each citizen kind in town, arriving and leaving, and the children shown.
    size_t CountWalkers(int32_t kind, int32_t range) const;
    // The siege starts: the walkers leaving join those on the roads, and everybody on a road
    // turns round and hurries back into town.
    void StartQueuedPathWalkers();
    // Takes the walkers leaving on the roads off the scene (the siege scene leaving the town).
    void RemoveQueuedPathWalkers();
    size_t CountChildren() const { return m_children.size(); }
    int32_t CountRats() const { return m_rats; }
    // A plague rat placed in the scene counts itself; its removal counts it off.
    void CountRatIn() { ++m_rats; }

    // ---- Remarks of clicked townsfolk ----
    // A citizen of remark class 0 poor, 1 wealthy, 2 rich; the crier; the juggler.
    std::string CitizenRemarkText(int32_t cls) const;
    std::string CrierRemarkText() const;
    std::string SoldierRemarkText() const;
    std::string JugglerRemarkText() const;
    void ShowRemark(const std::string& text, uint32_t figure);
    // A citizen of remark class `cls` (0 poor, 1 wealthy, 2 rich) speaks of the town.
    void CitizenRemark(int32_t cls, uint32_t figure);
    void SoldierRemark(uint32_t figure);
    // A clicked townsman, crier or juggler answers; false for figures that do not speak.
    bool OnTownsfolkClick(CCreature* figure);
    // A ship of the harbour clicked: the selection or the crew transfer; false for other figures.
    bool OnShipFigureClick(CCreature* figure, int32_t code);
    // The ship whose name label lies under the screen point, or none.
    CIsoShip* ShipLabelledAt(int32_t x, int32_t y) const;
    // The ship whose picture's rectangle holds the scene point, the front one first, or none.
    CIsoShip* ShipDrawnAt(int32_t sx, int32_t sy) const;
    // Whether the cell holds water or nothing at all.
    bool IsWaterAt(int32_t c, int32_t r, int32_t layer) const;
    // The local player's ships whose pictures meet the rectangle (scene pixels) become the
    // selection, even none.
    void SelectShipsInRect(const RECT& rect);
    // The ships become the ship menu's selection (one ship as the menu would choose it).
    static void SelectShips(const std::vector<uint16_t>& ships);
    void UpdateRemarks();
    // The colour of the defence guns' flags: whose the shown town's Lord Mayor is.
    void UpdateOwnerTint();
    // The bubble's box, centred above its figure; false when the figure is gone.
    bool PlaceBubble(TownRemarks::Bubble& bubble);
    RECT BubbleScreenRect(const TownRemarks::Bubble& bubble) const;
    void DrawBubbles(int32_t dest, int32_t ox, int32_t oy);
    const TownRemarks::CBubbles& GetBubbles() const { return m_bubbles; }

    // ---- Weather and light ----
    // The shown town's weather byte (bit 0 fog, 1 rain, 2 snow) and state word (bit 3 dark).
    void ShowWeather(uint8_t weather, uint32_t state, bool immediate = false);
    void UpdateAtmosphere(bool immediate);
    void ResetAtmosphere();
    int32_t GetAtmosphereMode() const { return m_atmoMode; }
    // The fog texture over the view (its left and top on the screen) in the scene tint; false
    // without one.
    bool DrawFogTexture(int32_t left, int32_t top);
    // Glints on the water: a few at a time start at random points of open water and run
    // through the frames of their texture, one every 100 ms.
    struct Sparkle {
        int32_t x = 0, y = 0; // scene pixels
        uint32_t next = 0;
        uint8_t frame = 255; // 255 idle
    };
    void UpdateWaterSparkles(uint32_t now);
    // Waves rise and break on open water, one or (at open sea) four a step, the faster the
    // stronger the wind; with the ambient animals only.
    void SpawnWaves(uint32_t now);
    // A frozen harbour: ice floes on open water, placed once a freeze and fading in; they
    // melt away by themselves at the thaw.
    void PlaceIceFloes();
    // Fish in the water, one cell tried a frame while fewer swim than the place feeds: at sea
    // 40, in a town 5, 10 or 15 by its size. With the ambient life only.
    void SpawnFish();
    int32_t FishLimit() const;
    bool IceFloesPlaced() const { return m_floesPlaced; }
    void DrawWaterSparkles(int32_t ox, int32_t oy) const;
    const std::array<Sparkle, 20>& GetSparkles() const { return m_sparkles; }
    const AtmosphereColours& GetAtmosphereColours() const { return m_colours; }
    int32_t GetWeatherParticleCount() const { return m_particleCount; }

    // ---- The animated layer's background texture ----
    // Laid over the ground in the kept layer: the shown map's shading for the season (the
    // winter stages fall back stage by stage to the plain one), at open sea one of the sea's.
    // Nothing without the animated layer.
    void LoadBackgroundTexture();
    void ReleaseBackgroundTexture();
    uint32_t GetBackgroundTexture() const { return m_backgroundTexture; }
    const std::string& GetBackgroundTextureName() const { return m_backgroundName; }

    // ---- Water ----
    bool IsWaterEffectOn() const { return m_options[4] != 0; }
    // Drops a disturbance at scene (x, y) into the moving water.
    void DisturbWater(int32_t x, int32_t y, uint8_t value);
    const CWaterRipples& GetRipples() const { return m_ripples; }
    // Steps the water at the rate of the game (at most five steps a frame) and marks what moved.
    void StepWater(uint32_t now);
    // The water's step: a sixth of the game's milliseconds per tick in a town (at least 20), 40
    // in a battle.
    uint32_t WaterStepMs() const;
    // Advances the wave phases of the water surfaces in turn, within a budget a frame.
    void AdvanceWaterSurfaces(uint32_t now);
    // Boats under way leave rings where they pass: each one's wake point walks a 1/r part of
    // the way to its bow (r, 16.16, the steps still due this frame).
    void DropWakes(int32_t r);

    // ---- Sounds (positions in scene pixels) ----
    // Pan 0..127 by the horizontal distance from the view's centre, volume 127 at the centre
    // down to 0 at VolDist.
    void GetPanVolume(int32_t x, int32_t y, int32_t& pan, int32_t& volume) const;
    bool PlayTileSound(int32_t x, int32_t y, int32_t id);
    bool PlayEventSound(int32_t id);
    // A building of type `type` at scene (x, y) asks to be heard.
    void RequestBuildingSound(int32_t x, int32_t y, uint32_t type);
    void PlayBuildingSounds();
    void UpdateSoundSlots();
    void PlayShipSound(int32_t x, int32_t y, int32_t offset);
    void ClearSoundSlots();
    // The church bells of the wall clock in a town: one stroke of the second sample at half
    // past, and at the full hour the hour of a 12-hour dial, one stroke after the other.
    void RingChurchBells(int32_t hour, int32_t minute);
    int32_t GetBellStrokesLeft() const { return m_bellStrokes; }
    AilSample* GetBellSample() const { return m_bellSample; }
    // Stops the fire sounds of the building whose anchor is the view cell (column, row).
    void StopBuildingSounds(int32_t column, int32_t row);
    // Scene position of a view (screen) position.
    void ViewToScene(int32_t& x, int32_t& y) const;
    const ViewSoundRecord& GetSoundRecord(int32_t i) const { return m_sounds[static_cast<size_t>(i)]; }
    const ViewSoundRecord& GetEventRecord(int32_t i) const { return m_eventSounds[static_cast<size_t>(i)]; }
    uint32_t GetTypeLockTime(uint32_t type) const { return m_typeLock[type % kIsoTypeCount]; }
    ViewSoundSettings& SoundSettings() { return m_sound; }
    // Whether the view scrolled since the last frame (the sounds follow it).
    void SetScrolledThisFrame(bool scrolled) { m_scrolled = scrolled; }

    // ---- Coordinates (view cells) ----
    int32_t GetTileW() const { return m_tileW; }
    int32_t GetTileH() const { return m_tileH; }
    int32_t GetCols() const { return m_cols; }
    int32_t GetRows() const { return m_rows; }
    int32_t GetScrollCol() const { return m_scrollCol; }
    int32_t GetScrollRow() const { return m_scrollRow; }
    int32_t GetOriginCol() const { return m_originCol; }
    int32_t GetOriginRow() const { return m_originRow; }
    int32_t GetSceneOriginX() const { return m_sceneX; }
    int32_t GetSceneOriginY() const { return m_sceneY; }
    int32_t VisibleCols() const;
    int32_t VisibleRows() const;
    bool StepTile(int32_t& column, int32_t& row, uint32_t direction) const;
    void TileToScreen(int32_t column, int32_t row, int32_t& x, int32_t& y) const;
    void GetTileViewPos(int32_t column, int32_t row, int32_t& x, int32_t& y) const;
    bool ScreenToTile(int32_t x, int32_t y, int32_t& column, int32_t& row) const;
    // Direction code of a pixel of the tile box (36 x 24 with its border): above 224 the tile.
    uint8_t DetectCode(int32_t x, int32_t y) const;
    bool ScrollTo(int32_t column, int32_t row);
    void CenterOnTile(int32_t column, int32_t row);
    bool ScrollStep(uint32_t direction);
    void GetBuildingAnchor(int32_t& column, int32_t& row, int32_t layer) const;
    // Layer 1 and the cell when a building pixel is hit, else layer 0 and the cell under it.
    int32_t PickBuilding(int32_t x, int32_t y, int32_t& column, int32_t& row) const;
    const IsoCell* Cell(int32_t layer, int32_t column, int32_t row) const;
    uint8_t OwnerAt(int32_t column, int32_t row) const;

    // ---- Drawing ----
    bool InvalidateSceneRect(const RECT& screenRect);
    // As InvalidateSceneRect, and the ground layer draws that part again: for ground parts
    // whose look changes.
    bool InvalidateBackgroundRect(const RECT& screenRect);
    const CSceneBackground* GetBackground() const { return m_background; }
    void Redraw(bool full);
    void SetWinterStage(int32_t stage);
    int32_t GetWinterStage() const { return m_winterStage; }
    // Weather the hub's ambience follows.
    bool IsRainShown() const;
    bool IsAtmosphereTinted() const { return (m_colours.current[0] >> 24) != 0; }
    // The light layer's strength over a darkened scene (0 by day).
    int32_t LightLayerAlpha() const;
    // The light-layer colour's own alpha and the scene tint's colour.
    int32_t LightColourAlpha() const { return static_cast<int32_t>(m_colours.current[1] >> 24); }
    uint32_t SceneTint() const { return m_colours.current[0]; }
    // The buildings whose lanterns and fires light up at night over their lit windows.
    static bool IsLitAtNight(uint32_t type) { return type == 1 || type == 2 || type == 21; }
    bool IsLayoutChanged() const { return m_layoutChanged; }

    // ---- Input ----
    void OnBuildingClick(int32_t column, int32_t row, int32_t layer, int32_t code);
    void OpenTrade();
    // The building carried under the mouse; handing it the one it holds changes nothing.
    void SetPlacementObject(uint16_t let);
    uint16_t GetPlacementObject() const { return m_placeLet; }
    uint32_t GetPlacementTint() const { return m_placeTint; }
    // The plot cells a building being placed may take (x + y * width, non-zero marks); empty
    // shows none.
    void SetSiteMask(std::vector<uint8_t> mask, int32_t width);
    const std::vector<uint8_t>& GetSiteMask() const { return m_siteMask; }
    // Planned sites drawn in the site colour over the town (plot cells; a gate's first part
    // stands for all three); an empty list removes them.
    void SetSiteMarkers(const std::vector<SiteMarker>& markers);
    size_t SiteMarkerCount() const { return m_siteMarkers.size(); }
    // Asks the build menu about the cell under the preview and tints it.
    void TestPlacementCell();
    void CommitPlacement();
    // The type code a left click on a building would open, for the click table.
    static const char* ClickTarget(uint32_t type);

    // ---- Figures ----
    // Puts a figure of creature type `type` into the scene at (x, y) (16.16 scene pixels): a new
    // one unless `figure` is given, in `slot` or the first free slot. None when the type makes
    // no figure or its class has no loaded animation set.
    CCreature* SpawnCreature(int32_t x, int32_t y, int type, uint32_t parameter, int direction, int slot = 0,
                             CCreature* figure = nullptr);
    // A figure whose step answered false: removed, or placed anew.
    void OnCreatureFinished(CCreature* figure);
    // A figure leaving the creature array: out of its cell chains and every list of the view.
    void ForgetFigure(CCreature* figure);
    void AddCreatureToCell(int32_t column, int32_t row, uint16_t index, uint8_t linkSlot);
    void RemoveCreatureFromCell(int32_t column, int32_t row, uint16_t index, uint8_t linkSlot);
    // Whether a walking figure may step onto a cell.
    bool CanEnterTile(int32_t column, int32_t row, int32_t walkerType, uint16_t ownIndex) const;
    CreatureCell* CreatureCellAt(int32_t column, int32_t row);
    const CreatureCell* CreatureCellAt(int32_t column, int32_t row) const;
    CCreatureArray& Creatures() { return m_figures; }
    // The prince's army before the shown town, while it lies there.
    CSiegeScene& Siege() { return m_siege; }
    // The shown town's siege is active (citizens hurry, walkers pace faster).
    bool TownUnderSiege() const;
    // Type codes of the ground object and of the building part on a cell (0 none).
    uint8_t GroundKind(int32_t column, int32_t row) const;
    uint8_t UpperKind(int32_t column, int32_t row) const;
    // The town's walkable mark (inside the walls) of a view cell; everywhere without a town.
    bool IsWalkableMark(int32_t column, int32_t row) const;
    // Screen x, y of scene (0, 0), as invalidation and drawing use it.
    int32_t FigureOffsetX() const { return GetX() + m_figureDrawX - m_sceneX; }
    int32_t FigureOffsetY() const { return GetY() + m_figureDrawY - m_sceneY; }
    RECT GetVisibleScreenRect() const;
    // Whether a figure at scene point (x, y) stands within 50 pixels of the visible area.
    bool IsNearView(int32_t x, int32_t y) const;
    uint32_t GetFigureElapsed() const { return m_figures.elapsed; }
    bool GetDetailFlag() const { return m_options[5] != 0; }
    bool GetDetailedDamage() const { return m_options[4] != 0; }
    // The figure under a screen point (frontmost), or none.
    // The cells PickCreature searches for a point in cell (c0, r0), in its order.
    void PickStripCells(int32_t c0, int32_t r0, std::vector<std::pair<int32_t, int32_t>>& out) const;
    CCreature* PickCreature(int32_t x, int32_t y);
    void AddAnimatedObject(CCreature* figure);
    void RemoveAnimatedObject(CCreature* figure);
    // The particle count (at most 50) and the pause between spawns; `trim` also makes the count
    // the target and deletes the particles beyond it.
    void SetWeatherParticles(int32_t count, int32_t trim);
    // Each frame: particles into the strips a scroll uncovered, and now and then a new one.
    void SpawnWeatherStep(uint32_t now);
    // Up to `count` more particles at random points of a screen rectangle (while fewer than the
    // particle count are placed).
    void SpawnWeatherInRect(const RECT& rect, int32_t count);
    int32_t WeatherPlaced() const { return m_weatherPlaced; }
    int32_t WeatherTarget() const { return m_weatherTarget; }
    uint32_t WeatherInterval() const { return m_weatherInterval; }
    uint32_t NextWeatherSpawn() const { return m_nextWeatherSpawn; }
    void SpawnAmbientBirds();
    const std::vector<CCreature*>& AmbientBirds() const { return m_birds; }
    // Ten town animals inside the walls and twenty forest animals outside, when the town's spawn
    // lists have their points.
    void SpawnTownAnimals();
    const std::vector<CCreature*>& TownAnimals() const { return m_townAnimals; }
    const std::vector<CCreature*>& ForestAnimals() const { return m_forestAnimals; }
    // Birds and animals leave the array.
    void RemoveAmbientFigures();
    using SpawnLists = std::array<std::vector<std::array<int32_t, 2>>, 5>;
    const SpawnLists& GetSpawnLists() const { return m_spawns; }
    void SetSpawnLists(const SpawnLists& lists) { m_spawns = lists; }
    // Fog: a hundred clouds in twenty rows drift over the scene (with every weather shown);
    // false takes them away.
    void ShowFogClouds(bool shown);
    const std::vector<CCreature*>& FogClouds() const { return m_fogClouds; }
    const std::vector<CCreature*>& WeatherParticles() const { return m_weatherPool; }
    void SpawnInitialTownsfolk();
    // Walking paths: the centre lines of the roads of node kinds 1 and 2, forwards and reversed.
    using NodePath = std::vector<std::array<int32_t, 2>>;
    const std::vector<NodePath>& ForwardPaths() const { return m_forwardPaths; }
    const std::vector<NodePath>& BackwardPaths() const { return m_backwardPaths; }
    void SetNodePaths(const std::array<std::vector<NodePath>, 6>& nodes);
    // The node-path file's list of a kind (3 the officials' path, 4 the fishing paths).
    const std::vector<NodePath>& NodeList(int32_t kind) const {
        return m_nodes[static_cast<size_t>(kind % 6)];
    }
    // The siege's places from kind 5: where an army may pitch its tents (at most
    // kMaxCampSites, scene pixels), and the marker line a storming army gathers along (its two
    // points; false without a usable one).
    static constexpr size_t kMaxCampSites = 64;
    NodePath CampSites() const;
    bool MarkerLine(std::array<int32_t, 2>& from, std::array<int32_t, 2>& to) const;
    // One flag per fishing path, set while no fisherman has taken it in this scene.
    std::vector<uint8_t>& FishingPathFree() { return m_fishingFree; }
    // A fisherman for a fisherman's house at (x, y) (integer scene pixels) when a free fishing
    // path starts within reach; none otherwise.
    CCreature* SpawnFisherman(int32_t x, int32_t y);
    // Signs over the local player's businesses here that lack their raw materials, red when
    // nothing is left, turning yellow as the stock nears the need.
    void UpdateWarningSigns();
    // Frame-clock time when the next official may come out (0 while one is out).
    uint32_t GetNextOfficialTime() const { return m_nextOfficial; }
    void SetNextOfficialTime(uint32_t t) { m_nextOfficial = t; }
    // The walker lists of beggars, poor, wealthy and rich citizens: `start` figures in town,
    // then `onPath` arriving on a road, then `queued` leaving on a road.
    struct PathWalkerList {
        std::vector<CCreature*> walkers;
        uint16_t start = 0;
        uint16_t onPath = 0;
        uint16_t queued = 0;
    };
    PathWalkerList& PathWalkers(int32_t kind) { return m_pathWalkers[static_cast<size_t>(kind & 3)]; }
    void ForgetPathWalker(CCreature* figure);
    // Scene width and height in pixels.
    int32_t SceneWidth() const { return m_cols * m_tileW; }
    int32_t SceneHeight() const { return (m_rows / 2) * (m_tileH + 1); }

    // Test seams: the map loaded directly, and the tables the draw pass would read.
    void SetMap(const TownMapFile& map, int32_t location);
    const std::vector<uint16_t>& TypeList(uint32_t type) const { return m_typeLists[type % kIsoTypeCount]; }

private:
    void MakeEmptyMap(int32_t cols, int32_t rows);
    void UpdateSceneOrigin();
    // Starts decoding the pictures of what the view shows now, on the graphics library's
    // workers, so that the first frame finds them ready.
    void PrefetchShownPictures() const;
    // The same for the cells of these layers (cols x rows) in a view's vc x vr tiles from
    // (scrollCol, scrollRow).
    void PrefetchCellPictures(const std::vector<IsoCell> (&layers)[2], int32_t cols, int32_t rows,
                              int32_t scrollCol, int32_t scrollRow, int32_t vc, int32_t vr) const;
    // The file of plan n with the extension (the plan, its spawn points, its paths).
    std::string PlanFile(uint32_t n, const std::string& extension) const;
    int32_t VisibleColsFor(int32_t width) const;
    int32_t VisibleRowsFor(int32_t height) const;
    // The scroll position ScrollTo takes for (a, b) over a map of cols x rows.
    static void ClampScroll(int32_t& a, int32_t& b, int32_t cols, int32_t rows, int32_t vc, int32_t vr);
    void BuildTypeLists();
    bool PlaceObjectCells(int32_t column, int32_t row, uint16_t let);
    uint16_t AddObject(CIsoObject* object);
    // `within`: the ground layer's rectangles a ground part must meet to be drawn (null: all).
    void DrawLayer(int32_t layer, int32_t vx, int32_t vy, const std::vector<LayerRect>* within = nullptr);
    // Draws the ground into the view's layer where the layer needs it; false when the ground
    // is to be drawn straight (no layer, a building being placed dims it, or it holds parts
    // that change by themselves).
    bool RenderGroundLayer();
    // A digest of everything the ground seen from scroll (column, row) looks like beyond the
    // layer's own dirty marks; 0 when it holds parts that change by themselves. With `mark` the
    // walls' strips are registered for their pulse on the way, as drawing them does.
    uint64_t GroundLook(int32_t column, int32_t row, bool mark);
    // Moves the kept ground with the scroll: what stays in view is kept and only the strips
    // that came into view are drawn again, unless the ground changed meanwhile.
    void ScrollGroundLayer();
    // Before a frame is drawn after a scroll: moves the picture the screen still shows by the
    // scroll, so that only what came into view and what changed is drawn again.
    void MoveShownPicture(const Point3& origin);
    void DrawPart(const IsoCell& cell, int32_t column, int32_t row, int32_t sx, int32_t sy, int32_t layer,
                  const std::vector<LayerRect>* within = nullptr);
    // DrawLayer(0) for the rectangles `within` alone, visiting only the cells whose strips can
    // meet them; false (nothing drawn) when the ground's reach from this scroll is not known.
    bool DrawGroundWithin(int32_t ox, int32_t oy, const std::vector<LayerRect>& within);
    void EdgeScroll(uint32_t now);
    void AnimateVisibleObjects();
    bool HitPart(const IsoCell& cell, int32_t column, int32_t row, int32_t x, int32_t y) const;
    void ShowMessage(const char* text);
    void BuildWalkPaths();
    void LoadCreatureTemplates();
    void DrawFigureRow(int32_t row, int32_t c0, int32_t c1, bool overlay);
    void DrawFigureOverlays();
    IsoCell* MutableCell(int32_t layer, int32_t column, int32_t row);

    // Settings.
    std::string m_tilePath, m_tileFormat, m_shaderFormat, m_creaturePath, m_creatureFormat;
    std::string m_spawnFormat, m_nodesFormat, m_townFormat, m_townPath, m_sampleTile;
    int32_t m_seaBattleShaderCnt = 0, m_shadowClipCorrect = 0, m_fogTexBase = 0, m_fogTexCnt = 0;
    int32_t m_maxCreatureStrip = 0, m_scrollDelay = 1, m_siteColor = 0, m_detectBitmap = 0;
    int32_t m_waterSparkleTex = 0;
    int32_t m_tileW = 34, m_tileH = 21, m_downX = 17, m_downY = 11;
    bool m_settingsOk = false;

    // Place and map.
    int32_t m_location = -1;
    int32_t m_cols = 0, m_rows = 0;
    std::vector<IsoCell> m_layers[2];
    std::vector<CreatureCell> m_creatures;
    int32_t m_startCol = 0, m_startRow = 0, m_originCol = 0, m_originRow = 0;
    uint8_t m_style = 2;
    std::array<std::vector<std::array<int32_t, 2>>, 5> m_spawns;
    std::array<std::vector<std::vector<std::array<int32_t, 2>>>, 6> m_nodes;
    uint16_t m_localPlayer = 0xFFFF;

    // Scroll.
    int32_t m_scrollCol = 0, m_scrollRow = 0, m_prevCol = 0, m_prevRow = 0;
    // The cell the last centring asked for and the scroll it gave. While the view has not
    // scrolled since, a new size centres on that cell again: the rounded scroll of the old size
    // would shift the town by a tile, so that a town entered at the menus' size showed otherwise
    // than one entered at the game's.
    int32_t m_centreCol = -1, m_centreRow = -1, m_centredCol = -1, m_centredRow = -1;
    int32_t m_sceneX = 0, m_sceneY = 0;
    uint32_t m_nextScroll = 0;

    // Objects by LET index.
    std::vector<CIsoObject*> m_objects;
    uint16_t m_baseCount = 1;
    std::array<std::vector<uint16_t>, kIsoTypeCount> m_typeLists;
    int32_t m_shoreGroups[17] = {};
    int32_t m_shoreBox[4] = {-1, -1, -1, -1};
    int32_t m_tallest = 0;

    // Options and state.
    uint8_t m_options[kViewDetailFlags] = {};
    bool m_ownerHighlight = false;
    bool m_layoutChanged = false;
    bool m_weatherShown = true;
    int32_t m_winterStage = 0;
    CSceneBackground* m_background = nullptr;
    uint32_t m_backgroundTexture = 0;
    std::string m_backgroundName;
    // Stretches the background texture over the scene, the view's top left at (left, top).
    void DrawBackgroundTexture(int32_t left, int32_t top) const;

    // Townsfolk.
    struct WalkerKind {
        uint32_t nextArrival = 0, nextDeparture = 0, nextOther = 0;
    };
    std::array<WalkerKind, 4> m_walkers{};
    std::vector<CCreature*> m_children;
    int32_t m_rats = 0;
    uint32_t m_nextPopulationStep = 0;
    uint32_t m_nextOfficial = 0;
    void DropPopulation();
    // Travellers arriving, leaving and going the other way on the roads at `now`; the figures
    // set on a road are added to `onRoad` when given.
    void StepTravellers(uint32_t now, std::vector<CCreature*>* onRoad);
    // Population steps until a walk along each road, a point a step, has reached the town gate
    // or the road's end.
    uint32_t RoadFillSteps() const;
    // Scene position (16.16) of a view cell's centre.
    void CellFigurePos(int32_t column, int32_t row, int32_t& x, int32_t& y) const;

    // Speech bubbles.
    TownRemarks::CBubbles m_bubbles;
    void CloseBubbles();
    bool m_leaving = false;

    // Weather and light.
    uint8_t m_weather = 0;
    uint32_t m_stateWord = 0;
    int32_t m_atmoMode = 0;
    uint32_t m_fogVariant = 0;
    std::array<Sparkle, 20> m_sparkles{};
    // The next wave's time and where the waves are tried: a column cursor and a band cursor
    // that walk the map in steps, 0..12 each.
    uint32_t m_nextWave = 0;
    int32_t m_waveColumn = 0, m_waveBand = 0;
    bool m_floesPlaced = false;
    // Whether every ground cell within `size` columns and twice `size` rows of (column, row)
    // is on the map and open water, with no figure on it when `empty` is asked.
    bool IsOpenWaterAround(int32_t column, int32_t row, int32_t size, bool empty) const;
    bool m_atmoRain = false;
    int32_t m_particleCount = 0;
    // The particles [0, placed) of the pool are in the array.
    int32_t m_weatherPlaced = 0, m_weatherTarget = 0;
    uint32_t m_weatherInterval = 0, m_nextWeatherSpawn = 0;
    // The scene origin at the last spawn step: a scroll uncovers what it moved.
    int32_t m_weatherSceneX = 0, m_weatherSceneY = 0;
    AtmosphereColours m_colours;
    uint32_t m_nextTintStep = 0;
    int32_t m_sweepDone = -1; // rows of the running sweep invalidated; -1 none
    uint32_t m_sweepStart = 0;
    void StepAtmosphere(uint32_t now);
    // Over the darkened scene: the lit windows and lanterns of the shipyard, the tavern and
    // the harbour on the quay.
    void DrawLightLayer(int32_t ox, int32_t oy);

    // Water.
    CWaterRipples m_ripples;
    uint32_t m_nextWaterStep = 0;
    size_t m_surfaceTurn = 0;
    // Where each moving boat last disturbed the water (scene pixels).
    std::vector<std::pair<const void*, POINT>> m_wakes;

    // Sounds.
    ViewSoundSettings m_sound;
    std::array<ViewSoundRecord, kViewSoundRecords> m_sounds{};
    std::array<ViewSoundRecord, kEventSoundRecords> m_eventSounds{};
    std::array<uint32_t, kIsoTypeCount> m_typeLock{};
    std::array<uint32_t, kIsoTypeCount> m_channelType{};
    bool m_scrolled = false;
    bool m_fewBuildings = false;
    // The hour and the half hour last rung, the strokes still to ring and the one ringing.
    int32_t m_bellHour = -1, m_bellHalfHour = -1, m_bellStrokes = 0;
    AilSample* m_bellSample = nullptr;

    // Placement and mouse.
    uint16_t m_placeLet = 0;
    CDirtyTiles m_dirtyTiles;
    std::vector<RECT> m_redrawRects; // the marked tiles as rectangles, kept between frames
    void MarkDirtyTiles(const RECT& viewRect);
    uint64_t m_groundLook = 0;                // what the ground layer was drawn for
    // How far right of and above its cell's drawing point a ground part GroundLook last found
    // in view reaches, and the scroll it looked from (column -1: none known), so a redraw of
    // marked rectangles visits only the rows and columns whose parts can meet them.
    struct GroundReach {
        int32_t col = -1, row = -1, w = 0, h = 0;
    } m_groundReach;
    int32_t m_layerCol = 0, m_layerRow = 0;   // the scroll the ground layer shows
    int32_t m_shownCol = -1, m_shownRow = -1; // the scroll of the picture on the screen
    uint32_t m_placeTint = kPlaceAllowed;
    int32_t m_placeCol = -1, m_placeRow = -1;
    std::vector<uint8_t> m_siteMask;
    int32_t m_siteMaskWidth = 0;
    void DrawSiteMask(int32_t x, int32_t y);
    // A shown site: view cell and the look drawn there, owned by the marker list.
    struct ShownSite {
        int32_t column, row;
        CIsoObject* look;
    };
    std::vector<ShownSite> m_siteMarkers;
    void ExpandSiteMarker(const SiteMarker& marker, std::vector<SiteMarker>& out) const;
    void ClearSiteMarkers();
    void DrawSiteMarkers(int32_t x, int32_t y);
    int32_t m_dragState = 0;
    bool m_rightHeld = false;
    bool m_pointerSeen = false;
    // Which presses are the view's own (bit 0 left, bit 1 right): a release whose press went to
    // another screen, and the second press of a double click whose first brought the view its
    // town, click nothing here.
    uint8_t m_pressSeen = 0;
    uint32_t m_pressNumber = 0;
    uint32_t m_enteredOnPress = 0;
    uint32_t m_enteredAtTime = 0;
    RECT m_drag{0, 0, 0, 0};

    // Figures.
    class CViewCreatures : public CCreatureArray {
    public:
        explicit CViewCreatures(CLightningView* view) : m_view(view) {}
        void OnCreatureFinished(CCreature* creature) override;
        void OnCreatureRemoved(CCreature* creature) override;

    private:
        CLightningView* m_view;
    };
    CViewCreatures m_figures{this};
    CSiegeScene m_siege{*this};
    int32_t m_figureDrawX = 0, m_figureDrawY = 0;
    uint32_t m_nextTownsfolk = 0;
    std::vector<NodePath> m_forwardPaths, m_backwardPaths;
    std::vector<uint8_t> m_fishingFree;
    std::array<PathWalkerList, 4> m_pathWalkers;
    std::vector<CCreature*> m_animatedObjects;
    std::vector<CCreature*> m_birds;                        // in the array; sorted by height
    std::vector<CCreature*> m_fogClouds;                    // in the array
    std::vector<CCreature*> m_townAnimals, m_forestAnimals; // in the array
    std::vector<CCreature*> m_weatherPool;                  // snow flakes or rain drops, owned here
    // The ambient animal of `type` (16 forest, 17 town) at a point of its spawn list; away from
    // the view when asked and one is found there.
    // A town (17) or forest (16) animal at a spawn point; parameter 0 a random variant.
    CCreature* SpawnAmbientAnimal(int type, bool away, uint32_t parameter = 0);
    // Takes a figure's link (all its links) out of the chain its record names.
    void UnchainLink(CCreature& figure, uint8_t slot);
    void UnchainCreature(CCreature& figure);
    void DrawSkyFigures();
};

extern CLightningView* g_pLightningView;

// The ship after `current` in `ships` (before it when `backwards`), wrapping round; the first
// (last) when `current` is not among them, 0xFFFF for an empty list.
uint16_t NextShipInCycle(const std::vector<uint16_t>& ships, uint16_t current, bool backwards);
