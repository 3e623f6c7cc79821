// Town entry: the town map, spawn and node files, and the objects the world places.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <malloc.h>

#include "2DLib/DoubleClick.h"
#include "2DLib/GraphicsBinding.h"
#include "commands/Session.h"
#include "gamescreen/GameScreen.h"
#include "events/WorldEvents.h"
#include "seabattle/TownBattle.h"
#include "townview/IsoBuildings.h"
#include "app/SoundSystem.h"
#include "townview/CreatureAnimation.h"
#include "townview/LightningView.h"
#include "townview/HarbourView.h"
#include "townview/TownMap.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

// Reads a little-endian 32-bit value and moves p past it: the bytes 10 02 00 00 (hex) give 528.
// With fewer than four bytes left it returns false and leaves p and v alone.
bool Get32(const uint8_t*& p, const uint8_t* end, int32_t& v) {
    if (end - p < 4) return false;
    v = static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                             uint32_t(p[3]) << 24);
    p += 4;
    return true;
}

// Maps larger than this are not ours.
constexpr int32_t kMaxMapCells = 1 << 20;
// Upper limit for the counts read from spawn and node files, tested before the points are read.
constexpr int32_t kMaxListPoints = 1 << 16;

} // namespace

// Reads two skipped bytes, columns, rows, the ground layer, the build layer, the start tile and,
// if present, the origin. The output is reset first, so a refused file leaves an empty map.
bool ParseTownMap(const uint8_t* data, size_t size, TownMapFile& out) {
    out = TownMapFile{};
    // Ten bytes are the two skipped ones and two 32-bit sizes, so the next two reads cannot run
    // short.
    if (!data || size < 10) return false;
    const uint8_t* p = data + 2;
    const uint8_t* end = data + size;
    int32_t c = 0, r = 0;
    Get32(p, end, c);
    Get32(p, end, r);
    // The product is formed in 64 bits and tested before anything is allocated: 1024 by 1024 just
    // passes, 4096 by 4096 does not.
    if (c <= 0 || r <= 0 || c > 4096 || r > 4096 || static_cast<int64_t>(c) * r > kMaxMapCells) return false;
    const size_t cells = static_cast<size_t>(c) * static_cast<size_t>(r);
    // Two layers of four bytes a cell and eight bytes for the start: 100 by 200 cells need 160008
    // bytes. This one test covers the unchecked reads in the loop below.
    if (static_cast<size_t>(end - p) < cells * 8 + 8) return false;
    out.cols = c;
    out.rows = r;
    for (std::vector<IsoCell>* layer : {&out.ground, &out.build}) {
        layer->resize(cells);
        for (IsoCell& cell : *layer) {
            cell.let = static_cast<uint16_t>(p[0] | p[1] << 8);
            cell.part = p[2];
            cell.overhang = p[3];
            p += 4;
        }
    }
    Get32(p, end, out.startCol);
    Get32(p, end, out.startRow);
    int32_t oc = 0, orow = 0;
    // The origin may be absent; with fewer than eight bytes left it stays 0, 0.
    if (end - p >= 8) {
        Get32(p, end, oc);
        Get32(p, end, orow);
    }
    // An origin outside the map would put every building elsewhere.
    if (oc < 0 || orow < 0 || oc >= c || orow >= r) oc = orow = 0;
    out.originCol = oc;
    out.originRow = orow;
    return true;
}

// The file is a run of records: list number, point count, then that many coordinate pairs. A list
// number that comes again adds to its list. An empty file succeeds with empty lists, while a bad
// record empties them all and returns false.
bool ParseSpawnFile(const uint8_t* data, size_t size,
                    std::array<std::vector<std::array<int32_t, 2>>, 5>& lists) {
    for (auto& l : lists)
        l.clear();
    if (!data) return false;
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    while (p < end) {
        int32_t list, n;
        // Dividing the bytes left, rather than multiplying n, keeps the test free of overflow: 20
        // bytes left allow at most two points. Once it passes, the point reads below cannot run
        // short.
        if (!Get32(p, end, list) || !Get32(p, end, n) || list < 0 || list > 4 || n < 0 ||
            n > kMaxListPoints || (end - p) / 8 < n) {
            for (auto& l : lists)
                l.clear();
            return false;
        }
        for (int32_t i = 0; i < n; ++i) {
            std::array<int32_t, 2> pt{};
            Get32(p, end, pt[0]);
            Get32(p, end, pt[1]);
            lists[static_cast<size_t>(list)].push_back(pt);
        }
    }
    return true;
}

// Like the spawn file but one level deeper: each record names a kind and a number of paths, and
// each path carries its own point count.
bool ParseNodeFile(const uint8_t* data, size_t size,
                   std::array<std::vector<std::vector<std::array<int32_t, 2>>>, 6>& paths) {
    for (auto& k : paths)
        k.clear();
    if (!data) return false;
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    // Paths already stored are dropped too, so the caller gets the whole file or nothing.
    auto fail = [&] {
        for (auto& k : paths)
            k.clear();
        return false;
    };
    while (p < end) {
        int32_t kind, count;
        // Each path takes at least the four bytes of its own count, so more paths than a quarter
        // of the bytes left cannot be real.
        if (!Get32(p, end, kind) || !Get32(p, end, count) || kind < 0 || kind > 5 || count < 0 ||
            count > kMaxListPoints || (end - p) / 4 < count)
            return fail();
        for (int32_t i = 0; i < count; ++i) {
            int32_t n;
            // A path of zero points is accepted and stored empty, so users of the paths must
            // expect that.
            if (!Get32(p, end, n) || n < 0 || n > kMaxListPoints || (end - p) / 8 < n) return fail();
            std::vector<std::array<int32_t, 2>> path(static_cast<size_t>(n));
            for (auto& pt : path) {
                Get32(p, end, pt[0]);
                Get32(p, end, pt[1]);
            }
            paths[static_cast<size_t>(kind)].push_back(std::move(path));
        }
    }
    return true;
}

// Gives the number that names a location's plan files. A town yields its region with the battle
// flag 0x80 carried over: location 0x85 is town 5 in battle, and with region 12 it gives 140.
// Negative locations and 255 give 255.
uint32_t CLightningView::GetLocationMapNumber(int32_t location) const {
    if (location < 0) return 255;
    const uint32_t l = static_cast<uint32_t>(location) & 0xFFFF;
    if (l == 255) return 255;
    if ((l & 0x7F) < g_World.townCount && g_World.towns)
        return (g_World.towns[l & 0x7F].region & 0x7Fu) | (l & 0x80);
    // A nest's water: the plan its record names.
    return l < 256 ? townbattle::BattleMapNumber(static_cast<uint8_t>(l)) : 254;
}

namespace {
// The data set's town plans, 0 to 19; their battle maps carry the flag 0x80.
constexpr uint32_t kTownPlanCount = 20;
} // namespace

// Only the numbers 0 to 19 and 128 to 147 depend on the world's plan set. Every other number is
// looked up in m_townPath itself.
std::string CLightningView::GetMapFolder(uint32_t n) const {
    const bool townOrBattle = n < 192 && (n & 0x7F) < kTownPlanCount;
    if (!townOrBattle) return m_townPath;
    switch (g_World.townPlanSet) {
    case TOWN_PLANS_SHARED:
        return m_townPath + "shared/";
    case TOWN_PLANS_142:
        return m_townPath + "v142/";
    default:
        return m_townPath;
    }
}

// Fills the ground with the first tile of type 40 and leaves the build layer empty. The three
// grids must have the same size, since they share the index row * cols + column.
void CLightningView::MakeEmptyMap(int32_t cols, int32_t rows) {
    m_cols = cols;
    m_rows = rows;
    const size_t n = static_cast<size_t>(cols) * static_cast<size_t>(rows);
    // Object index 0 means no object. Without a type 40 tile the ground cells get part 255, which
    // marks a cell with no picture of its own.
    const uint16_t meadow = m_typeLists[40].empty() ? 0 : m_typeLists[40][0];
    m_layers[0].assign(n, IsoCell{meadow, static_cast<uint8_t>(meadow ? 0 : 255), 0});
    m_layers[1].assign(n, IsoCell{});
    m_creatures.assign(n, CreatureCell{});
}

// Stands in when no plan can be read. The size comes from the town map, where a width of 200 gives
// 99 columns, or is 64 by 128 without a usable one. It is then raised until it covers the view.
void CLightningView::CreateFallbackMap() {
    const int32_t w = g_pTownMap && g_pTownMap->GetWidth() > 4 ? g_pTownMap->GetWidth() / 2 - 1 : 64;
    const int32_t h = g_pTownMap && g_pTownMap->GetHeight() > 4 ? g_pTownMap->GetHeight() : 128;
    MakeEmptyMap(std::max(w, VisibleCols() + 1), std::max(h, VisibleRows() + 2));
    m_startCol = m_cols / 2;
    m_startRow = m_rows / 2;
    m_originCol = m_originRow = 0;
}

// Replaces the scene with a parsed plan. The clearing comes first and the location is stored after
// it, so the clearing cannot affect the new values.
void CLightningView::SetMap(const TownMapFile& map, int32_t location) {
    ClearScene();
    m_location = location;
    m_cols = map.cols;
    m_rows = map.rows;
    m_layers[0] = map.ground;
    m_layers[1] = map.build;
    // Cells naming no loaded object draw nothing.
    for (auto& layer : m_layers)
        for (IsoCell& c : layer)
            if (c.let != 0 && (c.let >= m_baseCount || c.let >= m_objects.size() || !m_objects[c.let]))
                c = IsoCell{};
    // One creature cell for each ground cell, because PlaceBuilding writes owners here by the same
    // index.
    m_creatures.assign(m_layers[0].size(), CreatureCell{});
    m_startCol = map.startCol;
    m_startRow = map.startRow;
    m_originCol = map.originCol;
    m_originRow = map.originRow;
    m_scrollCol = -1;
    CenterOnTile(m_startCol, m_startRow);
    UpdateSceneOrigin();
    m_layoutChanged = true;
}

// Joins folder, number and extension, as in "140." and the extension for plan 140. A path over 299
// characters is cut short, not written past the buffer.
std::string CLightningView::PlanFile(uint32_t n, const std::string& extension) const {
    char name[300];
    std::snprintf(name, sizeof name, "%s%u.%s", GetMapFolder(n).c_str(), n, extension.c_str());
    return name;
}

// Loads the plan of m_location, then its spawn points and nodes. It returns true even without a
// readable plan, since the fallback map then takes its place.
bool CLightningView::LoadTownMap() {
    const int32_t location = m_location;
    const uint32_t n = GetLocationMapNumber(location);
    ClearScene();
    // The location was saved in a local before ClearScene and is written back here, so it holds
    // whatever the clearing does to the member.
    m_location = location;
    std::vector<uint8_t> bytes;
    TownMapFile map;
    if (ReadIsoFile(PlanFile(n, m_townFormat).c_str(), bytes) &&
        ParseTownMap(bytes.data(), bytes.size(), map)) {
        // Battle maps lie at their own origin.
        if (n > 192) map.originCol = map.originRow = 0;
        SetMap(map, location);
    } else {
        CreateFallbackMap();
        m_scrollCol = -1;
        CenterOnTile(m_startCol, m_startRow);
    }
    // The parse results can be ignored: a bad file leaves its lists empty, and the town then
    // simply has no points from it.
    if (ReadIsoFile(PlanFile(n, m_spawnFormat).c_str(), bytes))
        ParseSpawnFile(bytes.data(), bytes.size(), m_spawns);
    if (ReadIsoFile(PlanFile(n, m_nodesFormat).c_str(), bytes))
        ParseNodeFile(bytes.data(), bytes.size(), m_nodes);
    BuildWalkPaths();
    m_layoutChanged = true;
    return true;
}

// Shows a location. If it is already shown and force is not set, only the view, hub, music and
// weather are refreshed; otherwise the scene is built anew. The flag stay keeps the sea map from
// being brought up, and centre matters only when the location is already shown.
void CLightningView::EnterTown(int32_t location, bool force, bool music, bool stay, bool centre) {
    // A click that brings the town may be the first of a double click.
    m_enteredOnPress = GetButtonPressCount();
    m_enteredAtTime = GetLastButtonPressTime();
    const uint16_t local = g_Session.localMerchantIndex;
    // The scene's objects are placed for one local merchant, who is passed to PlaceSceneObjects
    // below. When another takes over, the old scene must go even if the location is the same.
    if (local != m_localPlayer) {
        LeaveLocation();
        ClearScene();
        m_localPlayer = local;
        if (m_ownerHighlight) {
            m_ownerHighlight = false;
            Redraw(true);
        }
    }
    // The test of m_cols makes sure that a map is really there; an equal location number alone
    // would not show that.
    if (location == m_location && !force && m_cols > 0) {
        if (centre) CenterOnTile(m_startCol, m_startRow);
        // The hub is told the town again (its buttons and side menus), and plays its music.
        if (music && g_pGameScreen && IsTownShown()) {
            g_pGameScreen->ShowTown(static_cast<uint16_t>(m_location & 0xFFFF));
            g_pGameScreen->PlayRegionMusic(static_cast<uint32_t>(m_location));
        }
        if (music) {
            UpdateAtmosphere(true);
            SpawnWeatherInRect(GetVisibleScreenRect(), m_particleCount);
        }
        return;
    }
    Redraw(true);
    // The harbour's ship figures go with the old scene.
    ConnectHarbourView();
    g_HarbourScene.SetTown(HARBOUR_NO_TOWN, 0);
    LeaveLocation();
    // Set before IsTownShown and LoadTownMap, both of which must work on the new location.
    // LeaveLocation has run by now, while the old one still stood.
    m_location = location;
    const bool town = IsTownShown();
    if (g_pGameScreen && town) {
        g_pGameScreen->ShowTown(static_cast<uint16_t>(location & 0xFFFF));
        if (!stay) g_pGameScreen->ShowSeaMap();
    }
    // The map comes before the town's objects, since PlaceBuilding adds the map's origin and
    // refuses cells beyond its size.
    LoadTownMap();
    if (town) {
        const CTown& t = g_World.towns[location & 0x7F];
        // Region 13 gives style 3. It must be set before the objects are placed, because
        // CreateIsoObject and FindLetIndex choose looks by it.
        m_style = static_cast<uint8_t>(t.region % 5);
        t.PlaceSceneObjects(local);
    }
    // The town map lays the picture of the place under its buildings.
    LoadBackgroundTexture();
    // The old scene's figures and objects were many small blocks: the allocator would keep
    // their pages, and every town entered would add to what the program holds.
    malloc_trim(0);
    if (g_pTownMap) {
        g_pTownMap->Rebuild();
        g_pTownMap->SetVisible(IsVisible());
    }
    UpdateSceneOrigin();
    m_prevCol = m_scrollCol;
    m_prevRow = m_scrollRow;
    if (town) {
        // The townsfolk's pictures, let go during a battle, decode again before they walk.
        RestoreAnimSurfaces();
        PopulateTown();
        PlaceTownFixtures();
        SpawnInitialTownsfolk();
        // The coaches of the overland trips waiting at the gate or unloading here.
        SpawnWagonsInTown(static_cast<uint32_t>(location & 0x7F));
        m_siege.Enter(static_cast<uint8_t>(location & 0x7F));
    }
    // Birds and animals hang on this option alone, so they are also spawned where no town is
    // shown.
    if (m_options[5]) {
        SpawnAmbientBirds();
        SpawnTownAnimals();
    }
    UpdateAtmosphere(true);
    // The sky is full at once; the spawn step keeps it so.
    SpawnWeatherInRect(GetVisibleScreenRect(), m_particleCount);
    m_weatherSceneX = m_sceneX;
    m_weatherSceneY = m_sceneY;
    // The mask keeps bit 0x80, so the harbour can tell a battle from the plain town, unlike the
    // town index above, which drops it.
    g_HarbourScene.SetTown(static_cast<uint16_t>(location & 0xFF), 0);
    if (music && town && g_pGameScreen) g_pGameScreen->PlayRegionMusic(static_cast<uint32_t>(location));
    // Comes last, when cells and scroll position are settled and the pictures in view are known.
    PrefetchShownPictures();
}

void CLightningView::PrefetchShownPictures() const {
    PrefetchCellPictures(m_layers, m_cols, m_rows, m_scrollCol, m_scrollRow, VisibleCols(), VisibleRows());
}

// Collects the textures of the cells in and around a view and asks for each one once. Layers, size
// and scroll are parameters so that it can also serve a plan that is not the current scene.
void CLightningView::PrefetchCellPictures(const std::vector<IsoCell> (&layers)[2], int32_t cols, int32_t rows,
                                          int32_t scrollCol, int32_t scrollRow, int32_t vc,
                                          int32_t vr) const {
    // Tall objects standing below the view reach up into it, so more rows are looked at: with
    // m_tallest 400 and m_downY 16 that is 25 + 2 = 27. The maximum guards against dividing by
    // zero.
    const int32_t below = m_tallest / std::max(m_downY, 1) + 2;
    std::vector<uint32_t> textures;
    for (const std::vector<IsoCell>& layer : layers)
        for (int32_t j = -1; j < vr + below; ++j)
            for (int32_t i = -1; i <= vc + 1; ++i) {
                const int32_t c = scrollCol + i, r = scrollRow + j;
                if (c < 0 || r < 0 || c >= cols || r >= rows) continue;
                const size_t at = static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c);
                const IsoCell* cell = at < layer.size() ? &layer[at] : nullptr;
                // Cells of a footprint with part 255 draw nothing themselves; another cell of the
                // same object brings its picture in.
                if (!cell || cell->let == 0 || cell->part == 255) continue;
                if (const CIsoObject* o = GetObject(cell->let))
                    if (const uint32_t t = o->GetTexture()) textures.push_back(t);
            }
    // Equal entries must be neighbours for unique to remove them, hence the sort.
    std::sort(textures.begin(), textures.end());
    textures.erase(std::unique(textures.begin(), textures.end()), textures.end());
    for (uint32_t t : textures)
        ryn_PrefetchTexture(t);
}

namespace {

// The figures of a town's streets: citizens and their trades (0-7), the town's soldiers
// (8-11), animals and rats ashore (16, 17, 26).
constexpr uint64_t kStreetFigureKinds = 0xFFFull | 1ull << 16 | 1ull << 17 | 1ull << 26;

// The range test must come first, as a shift by a negative count or by 64 and more is undefined.
// Kind 17 gives true, kind 12 false.
bool IsStreetFigureKind(int32_t kind) {
    return kind >= 0 && kind < 64 && (kStreetFigureKinds >> kind & 1) != 0;
}

} // namespace

// Prepares a town's pictures without touching the current scene: the plan is parsed into locals,
// and only prefetch requests leave the method.
void CLightningView::PrefetchTownPictures(int32_t location, int32_t width, int32_t height) const {
    if (!HasScene()) return;
    // The plan read as LoadTownMap reads it, the view where CenterOnTile puts its start.
    const uint32_t n = GetLocationMapNumber(location);
    std::vector<uint8_t> bytes;
    TownMapFile map;
    if (ReadIsoFile(PlanFile(n, m_townFormat).c_str(), bytes) &&
        ParseTownMap(bytes.data(), bytes.size(), map)) {
        // Moving the layers out empties only those vectors; the map's size and start tile are
        // still valid below.
        const std::vector<IsoCell> layers[2] = {std::move(map.ground), std::move(map.build)};
        const int32_t vc = VisibleColsFor(width), vr = VisibleRowsFor(height);
        // The start tile goes to the middle: start column 60 with 20 visible columns gives 50.
        // ClampScroll then adjusts this to the map's size.
        int32_t c = map.startCol - vc / 2, r = map.startRow - vr / 2;
        ClampScroll(c, r, map.cols, map.rows, vc, vr);
        PrefetchCellPictures(layers, map.cols, map.rows, c, r, vc, vr);
    }
    PrefetchCreatureTextures(IsStreetFigureKind);
}

// ---- objects ----

uint16_t CLightningView::AddObject(CIsoObject* object) {
    // Emptied slots are used again before the list grows. Indices below m_baseCount belong to the
    // loaded set and are not given out here.
    for (size_t i = m_baseCount; i < m_objects.size(); ++i)
        if (!m_objects[i]) {
            m_objects[i] = object;
            return static_cast<uint16_t>(i);
        }
    // Cells hold 16-bit indices and 0 means none, so a full list is reported as 0. The object then
    // still belongs to the caller.
    if (m_objects.size() >= 0xFFFF) return 0;
    // Padding keeps a new object from landing below m_baseCount, where it would pass for one of
    // the loaded set and not be destroyed on removal.
    if (m_objects.size() < m_baseCount) m_objects.resize(m_baseCount, nullptr);
    m_objects.push_back(object);
    return static_cast<uint16_t>(m_objects.size() - 1);
}

// Finds a loaded object of type t that matches v, whose packing differs by type, and returns 0 if
// there is none. Types 14 and 23 are settled before the loop and take no notice of lowest.
uint16_t CLightningView::FindLetIndex(uint32_t t, int32_t v, uint16_t lowest) const {
    if (t >= kIsoTypeCount) return 0;
    const std::vector<uint16_t>& list = m_typeLists[t];
    if (list.empty()) return 0;
    if (t == 14) return list[static_cast<size_t>(ViewRandom().Next()) % list.size()];
    if (t == 23) {
        // Only tiles of the first group are chosen, those FitShoreTiles uses for an edge mask of
        // 0; with 8 of them, v 17 takes tile 1.
        const int32_t group0 = m_shoreGroups[1];
        if (group0 <= 0) return list[0];
        return list[static_cast<size_t>(static_cast<uint32_t>(v) % static_cast<uint32_t>(group0))];
    }
    const uint8_t s = m_style;
    for (uint16_t let : list) {
        if (let < lowest) continue;
        const CIsoObject* o = m_objects[let];
        const uint8_t look = GetLookIndex(o);
        switch (t) {
        case 4:
            // Four variants to a style: variant 1 in style 3 is look 13.
            if (look == static_cast<uint32_t>(v) + 4u * s) return let;
            break;
        case 6:
        case 10:
        case 55: {
            const auto* d = dynamic_cast<const CIsoScenery*>(o);
            if (d && d->kind == v) return let;
            break;
        }
        case 18:
        case 19:
            // The height sits in the upper half and the width in the lower: 0x00020003 is two
            // tiles high and three wide.
            if (v == ((o->GetTilesH() << 16) | o->GetTilesW())) return let;
            break;
        case 41: {
            // Style 2 stands in where the town's own style has no look of this type. The look is
            // variant * 5 + style, so look 13 is variant 2 in style 3.
            const uint8_t s2 = HasStyleLook(41, s) ? s : 2;
            if (look % 5 == s2 && look / 5 == v) return let;
            break;
        }
        case 42:
        case 80:
        case 81: {
            const uint8_t s2 = HasStyleLook(t, s) ? s : 2;
            if (v == ((GetHouseDirection(o) << 16) | GetHouseSubVariant(o)) && look / 18 == s2) return let;
            break;
        }
        case 44:
            if (look == v) return let;
            break;
        case 46: {
            const uint8_t s2 = HasStyleLook(46, s) ? s : 2;
            if (v == kWallShapes[look % 10] && look / 10 == s2) return let;
            break;
        }
        case 47: {
            const uint8_t s2 = HasStyleLook(47, s) ? s : 2;
            // The look is kind * 30 + style * 6 + 3 if turned + part. Look 47 is thus kind 1,
            // style 2, orientation 224, part 2.
            const int32_t part = look % 3, kind = look / 30, orient = look % 6 < 3 ? 32 : 224;
            if (v == (part | (kind << 8) | (orient << 16)) && (look % 30) / 6 == s2) return let;
            break;
        }
        case 95:
            if (v == GetMineDirection(o)) return let;
            break;
        case 102:
            if ((look != 0 && v == 224) || (look == 0 && v == 32)) return let;
            break;
        case 1:
        case 27:
            // The yards' looks: plain or turned by the orientation above the low byte.
            if ((look == 1) == (((static_cast<uint32_t>(v) >> 16) & 0xFF) == 224)) return let;
            break;
        case 105:
            if (look == s) return let;
            break;
        default:
            return let;
        }
    }
    return 0;
}

// Writes an object's footprint with c, r as its anchor, depth running in direction 32 and width in
// 224. Older buildings in the way are removed in a first pass, so that no removal can touch cells
// already written. Without a loaded graphic nothing is changed.
bool CLightningView::PlaceObjectCells(int32_t c, int32_t r, uint16_t let) {
    CIsoObject* o = GetObject(let);
    const CIsoGraphic* g = o ? o->GetGraphic() : nullptr;
    if (!g || !g->IsLoaded()) return false;
    const int32_t layer = IsGroundType(o->GetTypeCode()) ? 0 : 1;
    const int32_t w = g->tilesW, d = g->tilesH;
    // Whatever stands on the footprint goes first.
    for (int32_t m = 0; m < d; ++m) {
        // StepTile moves one tile at a time, so each row is reached by m steps from the anchor.
        int32_t rc = c, rr = r;
        for (int32_t s = 0; s < m; ++s)
            StepTile(rc, rr, 32);
        for (int32_t k = 0; k < w; ++k) {
            const IsoCell* cell = Cell(layer, rc, rr);
            // Loaded ground tiles are shared and can simply be overwritten; anything else must be
            // removed as a whole object.
            if (cell && cell->let && cell->let != let && !(layer == 0 && cell->let < m_baseCount)) {
                // RemoveBuildingCells walks the footprint from its anchor. Started from a cell in
                // the middle, it would leave parts of the old building behind.
                int32_t ac = rc, ar = rr;
                GetBuildingAnchor(ac, ar, layer);
                const IsoCell* anchor = Cell(layer, ac, ar);
                RemoveBuildingCells(ac, ar, anchor ? anchor->let : cell->let, layer);
            }
            StepTile(rc, rr, 224);
        }
    }
    // A shore tile where there is no land clears the water surface above it.
    const uint16_t filler = layer == 0 && !m_typeLists[40].empty() ? m_typeLists[40][0] : 0;
    for (int32_t m = 0; m < d; ++m) {
        int32_t rc = c, rr = r;
        for (int32_t s = 0; s < m; ++s)
            StepTile(rc, rr, 32);
        for (int32_t k = 0; k < w; ++k) {
            if (IsoCell* cell = MutableCell(layer, rc, rr)) {
                // Only the first row and the first column carry picture strips. For 3 by 2 tiles
                // the first row gets the parts 2, 1, 0 and the second row 3, 255, 255.
                uint8_t part = 255;
                if (m == 0)
                    part = static_cast<uint8_t>(w - 1 - k);
                else if (k == 0)
                    part = static_cast<uint8_t>(w + m - 1);
                *cell = IsoCell{let, part, cell->overhang};
                if (part != 255 && part < g->strips.size()) {
                    const int32_t height = g->strips[part].h;
                    if (height > m_tileH) {
                        // A strip 100 high on tiles 32 high gives (100 - 32) / 32 + 1 = 3 steps,
                        // each two map rows up. Where strips overlap, the larger distance is kept.
                        const int32_t steps = (height - m_tileH) / m_tileH + 1;
                        for (int32_t s = 1; s <= steps; ++s)
                            if (IsoCell* above = MutableCell(layer, rc, rr - 2 * s))
                                above->overhang = static_cast<uint8_t>(std::max<int32_t>(above->overhang, s));
                    }
                }
            }
            StepTile(rc, rr, 224);
        }
    }
    (void)filler;
    int32_t x, y;
    GetTileViewPos(c - m_scrollCol, r - m_scrollRow, x, y);
    o->Invalidate(x, y);
    m_layoutChanged = true;
    return true;
}

// Expects the anchor cell, as found by GetBuildingAnchor. Cells that no longer hold this object
// are left alone.
void CLightningView::RemoveBuildingCells(int32_t c, int32_t r, uint16_t let, int32_t layer) {
    CIsoObject* o = GetObject(let);
    if (!o) return;
    const int32_t w = std::max(o->GetTilesW(), 1), d = std::max(o->GetTilesH(), 1);
    // Cleared ground becomes the first type 40 tile again, while a cleared build cell becomes
    // empty with part 255.
    const uint16_t filler = layer == 0 && !m_typeLists[40].empty() ? m_typeLists[40][0] : 0;
    int32_t x, y;
    GetTileViewPos(c - m_scrollCol, r - m_scrollRow, x, y);
    // Done while the object still exists, since it marks its own area for redrawing.
    o->Invalidate(x, y);
    for (int32_t m = 0; m < d; ++m) {
        int32_t rc = c, rr = r;
        for (int32_t s = 0; s < m; ++s)
            StepTile(rc, rr, 32);
        for (int32_t k = 0; k < w; ++k) {
            // An overhang is cleared only when its distance leads back to this very cell, so those
            // of other buildings mostly survive.
            if (IsoCell* cell = MutableCell(layer, rc, rr); cell && cell->let == let) {
                // Overhangs that pointed at this part are cleared.
                for (int32_t s = 1; s < 16; ++s)
                    if (IsoCell* above = MutableCell(layer, rc, rr - 2 * s); above && above->overhang == s)
                        above->overhang = 0;
                *cell = IsoCell{filler, static_cast<uint8_t>(filler ? 0 : 255), cell->overhang};
            }
            StepTile(rc, rr, 224);
        }
    }
    // Objects of the loaded set are shared between cells and stay; only one made for this building
    // is destroyed, after its cells have let go of it.
    if (let >= m_baseCount && let < m_objects.size()) DestroyIsoObject(m_objects[let]);
    m_layoutChanged = true;
}

// Column and row are town coordinates; the map's origin is added for the cells. It makes an object
// of its own if it can, falls back to a loaded one, and returns false if nothing was placed.
bool CLightningView::PlaceBuilding(uint32_t column, uint32_t row, uint32_t t, int32_t v, uint32_t owner) {
    const int32_t c = static_cast<int32_t>(column) + m_originCol, r = static_cast<int32_t>(row) + m_originRow;
    if (c < 0 || r < 0 || c >= m_cols || r >= m_rows || t >= 256) return false;
    // A gate or pitch shoot is three parts two tiles apart along its wall.
    if (t == 47 && (v & 0xFF) == 255) {
        // The low byte 255 asks for the whole gate, with kind and orientation above it: 0xE001FF
        // is kind 1 in orientation 224.
        int32_t kind = (v >> 8) & 0xFF;
        const int32_t orient = (v >> 16) & 0xFF;
        const uint32_t dir = orient == 224 ? 224 : 32;
        // A kind names a gate that stands as a building of the town: its parts keep the town's
        // entry at that cell (and their players); the looks are the plain gate's.
        CTownGate::s_placingEntry = -1;
        if (kind != 0) {
            const uint8_t town = GetTownIndex() & 0x7F;
            if (town < g_World.townCount) {
                const CTown& shown = g_World.towns[town];
                for (uint32_t i = 0; i < shown.buildingCount; ++i)
                    if (shown.buildings[i].x == column && shown.buildings[i].y == row) {
                        CTownGate::s_placingEntry = static_cast<int32_t>(i);
                        break;
                    }
            }
            kind = 0;
        }
        // The calls below pass part 0, 1 or 2 in the low byte, so this branch is not entered again
        // from them.
        bool any = false;
        int32_t pc = static_cast<int32_t>(column), pr = static_cast<int32_t>(row);
        for (int32_t part = 0; part < 3; ++part) {
            // The call stands left of the || on purpose: with any first, the parts after the first
            // success would be skipped.
            any = PlaceBuilding(static_cast<uint32_t>(pc), static_cast<uint32_t>(pr), 47,
                                part | (kind << 8) | (orient << 16), owner) ||
                  any;
            // StepTile works on map cells, so the origin is added before the step and taken off
            // after it.
            for (int32_t s = 0; s < 2; ++s) {
                int32_t vc = pc + m_originCol, vr = pr + m_originRow;
                StepTile(vc, vr, dir);
                pc = vc - m_originCol;
                pr = vr - m_originRow;
            }
        }
        // The entry is static and would otherwise still be set when the next, unrelated gate is
        // placed.
        CTownGate::s_placingEntry = -1;
        return any;
    }
    const uint32_t cells = static_cast<uint32_t>(m_cols) * static_cast<uint32_t>(m_rows);
    CIsoObject* object = CreateIsoObject(t, static_cast<uint32_t>(v), false, m_style, cells);
    uint16_t let = 0;
    if (object && object->GetGraphic() && object->GetGraphic()->IsLoaded()) {
        // The plot is kept in town coordinates, without the origin, as the world's building
        // entries are.
        if (auto* b = dynamic_cast<CIsoBuilding*>(object)) {
            b->owner = static_cast<uint8_t>(owner);
            b->plotX = static_cast<uint8_t>(column);
            b->plotY = static_cast<uint8_t>(row);
        }
        // From here the object list holds the object; only when no index is left must it be
        // destroyed here.
        let = AddObject(object);
        if (!let) {
            DestroyIsoObject(object);
            return false;
        }
    } else {
        if (object) DestroyIsoObject(object);
        let = FindLetIndex(t, v, 1);
        if (!let) return false;
    }
    // Keeps the box around all shore tiles placed, in map cells with both ends included. A
    // negative first value means there are none yet.
    if (t == 23) {
        if (m_shoreBox[0] < 0) {
            m_shoreBox[0] = m_shoreBox[2] = c;
            m_shoreBox[1] = m_shoreBox[3] = r;
        }
        m_shoreBox[0] = std::min(m_shoreBox[0], c);
        m_shoreBox[1] = std::min(m_shoreBox[1], r);
        m_shoreBox[2] = std::max(m_shoreBox[2], c);
        m_shoreBox[3] = std::max(m_shoreBox[3], r);
    }
    // After a failure only an object made for this call is destroyed, not one of the loaded set.
    if (!PlaceObjectCells(c, r, let)) {
        if (let >= m_baseCount) DestroyIsoObject(m_objects[let]);
        return false;
    }
    // The owner byte of the footprint.
    CIsoObject* placed = GetObject(let);
    if (auto* gun = dynamic_cast<CDefenceGun*>(placed)) {
        int32_t gx, gy;
        GetTileViewPos(c - m_scrollCol, r - m_scrollRow, gx, gy);
        gun->Place(gx, gy);
    }
    const int32_t w = placed->GetTilesW(), d = placed->GetTilesH();
    // The owner is noted on each cell of the footprint. Parts of it may lie beyond the map's edge,
    // hence the test of every cell.
    for (int32_t m = 0; m < d; ++m) {
        int32_t rc = c, rr = r;
        for (int32_t s = 0; s < m; ++s)
            StepTile(rc, rr, 32);
        for (int32_t k = 0; k < w; ++k) {
            if (rc >= 0 && rr >= 0 && rc < m_cols && rr < m_rows)
                m_creatures[static_cast<size_t>(rr) * static_cast<size_t>(m_cols) + static_cast<size_t>(rc)]
                    .owner = static_cast<uint8_t>(owner);
            StepTile(rc, rr, 224);
        }
    }
    return true;
}

// Any cell of a building will do, since the anchor is looked up first. Empty cells are passed over
// silently.
void CLightningView::SetBuildingProgress(uint32_t column, uint32_t row, int32_t done, int32_t total,
                                         int32_t fire) {
    const int32_t c = static_cast<int32_t>(column) + m_originCol, r = static_cast<int32_t>(row) + m_originRow;
    const IsoCell* cell = Cell(1, c, r);
    if (!cell || !cell->let) return;
    int32_t ac = c, ar = r;
    GetBuildingAnchor(ac, ar, 1);
    const IsoCell* anchor = Cell(1, ac, ar);
    CIsoObject* o = anchor ? GetObject(anchor->let) : nullptr;
    if (!o) return;
    int32_t x, y;
    GetTileViewPos(ac - m_scrollCol, ar - m_scrollRow, x, y);
    o->SetProgress(done, total, x, y, fire);
    // The world reports a gate once: its first part hands the report to the two others.
    if (const auto* gate = dynamic_cast<const CTownGate*>(o); gate && gate->Part() == 0) {
        // Walks four tiles along the wall and stops at the second and fourth, matching the
        // two-tile spacing PlaceBuilding gives the parts. Each part gets its own view position.
        int32_t gc = ac, gr = ar;
        for (int32_t k = 1; k <= 4; ++k) {
            if (!StepTile(gc, gr, gate->Orientation())) break;
            if (k % 2) continue;
            const IsoCell* part = Cell(1, gc, gr);
            CIsoObject* other = part ? GetObject(part->let) : nullptr;
            if (!other || other == o || other->GetTypeCode() != 47) continue;
            int32_t px, py;
            GetTileViewPos(gc - m_scrollCol, gr - m_scrollRow, px, py);
            other->SetProgress(done, total, px, py, fire);
        }
    }
}

// Raises dust over the footprint, removes the building unless it is still a site, and plays a
// collapse sound heard from the anchor's position.
void CLightningView::ShowBuildingCollapse(uint32_t column, uint32_t row) {
    int32_t c = static_cast<int32_t>(column) + m_originCol, r = static_cast<int32_t>(row) + m_originRow;
    const IsoCell* cell = Cell(1, c, r);
    if (!cell || !cell->let) return;
    // Moves c and r to the anchor itself, so the sounds, dust and removal below all work from that
    // cell.
    GetBuildingAnchor(c, r, 1);
    StopBuildingSounds(c, r);
    m_layoutChanged = true;
    const IsoCell* anchor = Cell(1, c, r);
    CIsoObject* o = anchor ? GetObject(anchor->let) : nullptr;
    if (!o) return;
    const int32_t w = std::max(o->GetTilesW(), 1), d = std::max(o->GetTilesH(), 1);
    // Dust rises from every cell of the footprint, at points inside the tile's diamond.
    for (int32_t m = 0; m < d; ++m) {
        int32_t rc = c, rr = r;
        for (int32_t k = 0; k < m; ++k)
            StepTile(rc, rr, 32);
        for (int32_t k = 0; k < w; ++k) {
            int32_t sx, sy;
            TileToScreen(rc, rr, sx, sy);
            // Three puffs are wanted for each cell. The limit of 64 tries ends the loop even if
            // the random points keep missing the diamond.
            for (int32_t n = 0, tries = 0; n < 3 && tries < 64; ++tries) {
                const int32_t px = ViewRandom().Next() % std::max(m_tileW, 1);
                const int32_t py = ViewRandom().Next() % std::max(m_tileH + 1, 1);
                if (DetectCode(px + 1, py + 1) <= 224) continue;
                // Positions are passed with 16 fraction bits, so pixel 100 becomes 6553600.
                SpawnCreature((sx - m_downX + px) << 16, (sy - m_downY + py) << 16, 18, 36, 32);
                ++n;
            }
            StepTile(rc, rr, 224);
        }
    }
    int32_t x, y;
    TileToScreen(c, r, x, y);
    // A building still being built when it burns stays as a site.
    if (o->GetBuildPhase() <= 1) RemoveBuildingCells(c, r, anchor->let, 1);
    // One sample of the list is drawn at random: a list starting at 40 with 3 samples plays 40, 41
    // or 42. Nothing is played at zero volume.
    if (IsVisible() && g_pSoundSystem && m_sound.collapseList > 0) {
        const int32_t size = g_pSoundSystem->GetSoundListSize(m_sound.collapseList);
        int32_t pan, volume;
        GetPanVolume(x, y, pan, volume);
        if (size > 0 && volume > 0)
            g_pSoundSystem->PlaySample(m_sound.collapseList + ViewRandom().Next() % size, false, false,
                                       volume, static_cast<int16_t>(pan), false, false);
    }
}

// Gives each shore tile in the box the look that fits its water sides. Both ends of the box are
// included and it is clamped to the map.
void CLightningView::FitShoreTiles(int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
    const std::vector<uint16_t>& shore = m_typeLists[23];
    if (shore.empty()) return;
    // A cell off the map or without an object counts as land, so no water edge is drawn towards
    // it.
    auto land = [&](int32_t c, int32_t r) {
        const IsoCell* cell = Cell(0, c, r);
        const CIsoObject* o = cell ? GetObject(cell->let) : nullptr;
        if (!o) return true;
        const uint8_t t = o->GetTypeCode();
        // Meadow and the quay count as land too, so that no water edge shows towards them.
        return t == 16 || t == 23 || t == 24 || t == 26 || t == 28 || t == 40;
    };
    for (int32_t r = std::max(r0, 0); r <= std::min(r1, m_rows - 1); ++r)
        for (int32_t c = std::max(c0, 0); c <= std::min(c1, m_cols - 1); ++c) {
            IsoCell* cell = MutableCell(0, c, r);
            const CIsoObject* o = cell ? GetObject(cell->let) : nullptr;
            if (!o || (o->GetTypeCode() != 23 && o->GetTypeCode() != 16)) continue;
            // One bit for each side with water: 1 for direction 32, 2 for 96, 4 for 160, 8 for
            // 224. Water towards 32 and 160 gives 5, and the tiles from m_shoreGroups[5] up to
            // m_shoreGroups[6] fit.
            int32_t mask = 0;
            const uint32_t dirs[4] = {32, 96, 160, 224};
            for (int32_t k = 0; k < 4; ++k) {
                int32_t nc = c, nr = r;
                if (StepTile(nc, nr, dirs[k]) && !land(nc, nr)) mask |= 1 << k;
            }
            const auto* s = dynamic_cast<const CIsoScenery*>(o);
            // A type 16 tile counts as mask 0 and is swapped only if it touches water. Types 16
            // and 23 are both land to the test above, so a swap does not alter a neighbour's mask.
            const int32_t have = o->GetTypeCode() == 23 && s ? s->kind : 0;
            if ((o->GetTypeCode() == 23 && have != mask) || (o->GetTypeCode() == 16 && mask != 0)) {
                const int32_t first = m_shoreGroups[mask], size = m_shoreGroups[mask + 1] - first;
                if (size <= 0) continue;
                // The variant follows from the cell's position, so fitting the same shore again
                // gives the same tiles.
                cell->let = shore[static_cast<size_t>(first + (c + r * m_cols) % size)];
                cell->part = 0;
                m_layoutChanged = true;
            }
        }
    Redraw(true);
}
