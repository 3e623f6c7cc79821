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
#include <vector>

#include "2DLib/Drawable.h"

class CIsoObject;
class CSceneBackground;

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
    void OnKey(UINT, UINT, UINT) override {}
    bool SetSize(const Point3& size) override;
    using CDrawable::SetSize;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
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
    void LeaveLocation();
    int32_t ClearScene();

    // ---- Places ----
    // The shown place: a town index, 128 and above battle places, 255 none.
    uint8_t GetTownIndex() const;
    int32_t GetLocation() const { return m_location; }
    bool IsTownShown() const;
    void EnterTown(int32_t location, bool force, bool music, bool stay, bool centre);
    bool LoadTownMap();
    void CreateFallbackMap();
    uint32_t GetLocationMapNumber(int32_t location) const;
    void ToggleOwnerHighlight();
    bool IsOwnerHighlight() const { return m_ownerHighlight; }
    void RedrawAll() { Redraw(true); }
    // Scrolls to the shown town's start (after the view was resized).
    void ScrollToCurrent();

    // ---- Objects (cells in plot coordinates, as the world speaks) ----
    bool PlaceBuilding(uint32_t column, uint32_t row, uint32_t type, int32_t variant, uint32_t owner);
    void SetBuildingProgress(uint32_t column, uint32_t row, int32_t done, int32_t total, int32_t fire);
    // A building of the shown town is gone: its cells become ground again.
    void ShowBuildingCollapse(uint32_t column, uint32_t row);
    uint16_t FindLetIndex(uint32_t type, int32_t variant, uint16_t lowest) const;
    void RemoveBuildingCells(int32_t column, int32_t row, uint16_t let, int32_t layer);
    void FitShoreTiles(int32_t c0, int32_t r0, int32_t c1, int32_t r1);
    CIsoObject* GetObject(uint16_t let) const;
    uint16_t GetBaseCount() const { return m_baseCount; }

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
    void Redraw(bool full);
    void SetWinterStage(int32_t stage);
    int32_t GetWinterStage() const { return m_winterStage; }
    // Weather the hub's ambience follows: the view draws no rain and no tinted sky yet.
    bool IsRainShown() const { return false; }
    bool IsAtmosphereTinted() const { return false; }
    bool IsLayoutChanged() const { return m_layoutChanged; }

    // ---- Input ----
    void OnBuildingClick(int32_t column, int32_t row, int32_t layer, int32_t code);
    void OpenTrade();
    void SetPlacementObject(uint16_t let);
    void CommitPlacement();
    // The type code a left click on a building would open, for the click table.
    static const char* ClickTarget(uint32_t type);

    // Test seams: the map loaded directly, and the tables the draw pass would read.
    void SetMap(const TownMapFile& map, int32_t location);
    const std::vector<uint16_t>& TypeList(uint32_t type) const { return m_typeLists[type % kIsoTypeCount]; }

private:
    void MakeEmptyMap(int32_t cols, int32_t rows);
    void UpdateSceneOrigin();
    void BuildTypeLists();
    bool PlaceObjectCells(int32_t column, int32_t row, uint16_t let);
    uint16_t AddObject(CIsoObject* object);
    void DrawLayer(int32_t layer, int32_t vx, int32_t vy);
    void DrawPart(const IsoCell& cell, int32_t column, int32_t row, int32_t sx, int32_t sy, int32_t layer);
    void EdgeScroll(uint32_t now);
    void AnimateVisibleObjects();
    bool HitPart(const IsoCell& cell, int32_t column, int32_t row, int32_t x, int32_t y) const;
    void ShowMessage(const char* text);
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

    // Placement and mouse.
    uint16_t m_placeLet = 0;
    uint32_t m_placeTint = kPlaceAllowed;
    int32_t m_placeCol = -1, m_placeRow = -1;
    int32_t m_dragState = 0;
    bool m_pointerSeen = false;
    RECT m_drag{0, 0, 0, 0};
};

extern CLightningView* g_pLightningView;
