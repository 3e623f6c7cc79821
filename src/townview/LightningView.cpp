// The town view's lifecycle: settings, the scene loaded once per game, options, reset,
// visibility, tooltips and the frame step.
#include "townview/LightningView.h"
#include "townview/Mauer.h"
#include "townview/WaterSurface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/QuorlenEditBox.h"
#include "2DLib/ScreenList.h"
#include "2DLib/StringTable.h"
#include "app/OptionsScreen.h"
#include "app/SoundSystem.h"
#include "2DLib/RenderWindow.h"
#include "commands/Session.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/MusicChoice.h"
#include "sidemenus/SideMenuBase.h"
#include "sidemenus/SideMenu_Build.h"
#include "sidemenus/TownCrisisIcon.h"
#include "seabattle/BattleTable.h"
#include "seabattle/HarbourScene.h"
#include "seabattle/SeaBattle.h"
#include "townview/Fahne.h"
#include "townview/IsoBuildings.h"
#include "townview/IsoShip.h"
#include "townview/SceneBackground.h"
#include "townview/TownMap.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr const char* kIsoIni = "./scripts/iso.ini";

// The configuration's WEATHER value (0 none .. 3 all); 2 without an options screen.
int32_t WeatherOption() {
    return g_pOptionsScreen ? g_pOptionsScreen->GetOption(OPT_WEATHER) : 2;
}

// The winter stage the view shows for a date: 1 late autumn, 2..5 growing and fading snow,
// 6 thaw, 0 the rest of the year.
int32_t WinterStageOfTick(uint32_t tick) {
    switch (GetDateFromTick(tick).month) {
    case 11:
        return 1;
    case 12:
        return 3;
    case 1:
        return 5;
    case 2:
        return 4;
    case 3:
        return 6;
    default:
        return 0;
    }
}

} // namespace

CLightningView::CLightningView() {
    Reset();
}

CLightningView::~CLightningView() {
    Reset();
    for (CIsoObject*& o : m_objects)
        DestroyIsoObject(o);
    m_objects.clear();
    delete m_background;
    // The looks and their textures last for one game: the next loads them afresh.
    if (g_pLightningView == this || !g_pLightningView) {
        ClearClassLooks();
        ReleaseIsoTextures();
    }
}

bool CLightningView::LoadSettings(const char* file, int32_t number) {
    char section[32];
    std::snprintf(section, sizeof section, "LIGHTNINGVIEW%u", static_cast<unsigned>(number));
    std::string* strings[] = {&m_tilePath,     &m_tileFormat,     &m_shaderFormat,
                              &m_creaturePath, &m_creatureFormat, &m_spawnFormat,
                              &m_nodesFormat,  &m_townFormat,     &m_townPath};
    const char* keys[] = {"TilePath",    "TileFormat",  "ShaderFormat", "CreaturePath", "CreatureFormat",
                          "SpawnFormat", "NodesFormat", "TownFormat",   "TownPath"};
    char buffer[260];
    for (size_t i = 0; i < 9; ++i) {
        g_IniCache.GetString(section, keys[i], "./scripts/default.ini", buffer, sizeof buffer, file);
        if (!*buffer) return false;
        *strings[i] = buffer;
    }
    g_IniCache.GetString(section, "SampleTile", "./scripts/default.ini", buffer, sizeof buffer, file);
    if (!*buffer) return false;
    m_sampleTile = buffer;
    auto integer = [&](const char* key) {
        return static_cast<int32_t>(g_IniCache.GetInt(section, key, 0, file));
    };
    m_seaBattleShaderCnt = integer("SeaBattleShaderCnt");
    m_shadowClipCorrect = integer("ShadowClipCorrect");
    m_fogTexBase = integer("FogTexBase");
    m_fogTexCnt = integer("FogTexCnt");
    m_maxCreatureStrip = integer("MaxCreatureStripHeight");
    int32_t a = 0, b = 0, c = 0;
    g_IniCache.GetString(section, "DownVector", "0 0 0", buffer, sizeof buffer, file);
    if (std::sscanf(buffer, "%d %d %d", &a, &b, &c) >= 2) {
        m_downX = a;
        m_downY = b;
    }
    g_IniCache.GetString(section, "TileSize", "0 0 0", buffer, sizeof buffer, file);
    if (std::sscanf(buffer, "%d %d %d", &a, &b, &c) >= 2) {
        m_tileW = a;
        m_tileH = b;
    }
    m_waterSparkleTex = integer("WaterSparkleTexID");
    // A delay of 0 would scroll without end in one frame; it counts as 1.
    m_scrollDelay = std::max(integer("ScrollDelay"), 1);
    m_siteColor = integer("SiteColor");
    m_detectBitmap = integer("DetectBitmap");
    m_sound.listBase = integer("GebaeudeSoundListBase");
    m_sound.perType = std::max(integer("SoundsProGebaeude"), 0);
    m_sound.minDist = std::max(integer("GebaeudeMinDist"), 0);
    m_sound.panDist = std::max(integer("PanDist"), 0);
    m_sound.volDist = std::max(integer("VolDist"), 0);
    m_sound.typeLockTime = std::max(integer("GebaeudeTypLockTime"), 0);
    m_sound.channelLockTime = std::max(integer("GebaeudeKanalLockTime"), 0);
    m_sound.collapseList = integer("BuildingCollapseList");
    m_sound.shipSelSound = integer("ShipSelSoundID");
    m_sound.shipInOutList = integer("ShipInOutSoundList");
    m_sound.churchList = integer("ChurchSoundList");
    if (g_pSoundSystem) {
        const char* ini = "./scripts/sound.ini";
        if (m_sound.perType > 0)
            for (int32_t t = 0; t < kIsoTypeCount; ++t)
                if (g_pSoundSystem->GetSoundListSize(m_sound.listBase + t * m_sound.perType) == 0)
                    g_pSoundSystem->LoadSoundList(ini, m_sound.listBase + t * m_sound.perType);
        for (int32_t list :
             {m_sound.shipInOutList, m_sound.churchList, m_sound.collapseList, m_sound.shipSelSound})
            if (list > 0 && g_pSoundSystem->GetSoundListSize(list) == 0)
                g_pSoundSystem->LoadSoundList(ini, list);
        // The battle and siege sounds: eleven lists from 60000 and eleven from 61000, ten apart.
        for (int32_t base : {60000, 61000})
            for (int32_t list = base; list <= base + 100; list += 10)
                if (g_pSoundSystem->GetSoundListSize(list) == 0) g_pSoundSystem->LoadSoundList(ini, list);
    }
    // The tile divides every coordinate: a size that is not a tile makes no scene.
    if (m_tileW < 2 || m_tileH < 1 || m_downX < 0 || m_downY < 0) return false;
    return true;
}

bool CLightningView::LoadScene() {
    CMauer::ResetPulse();
    m_settingsOk = LoadSettings(kIsoIni, 0);
    if (!m_settingsOk) {
        m_tileW = 34;
        m_tileH = 21;
        m_downX = 17;
        m_downY = 11;
        return false;
    }
    // The building looks through "files.lst" of the tile folder: names ended by zero bytes.
    std::vector<uint8_t> list;
    const std::string folder = m_tilePath;
    if (ReadIsoFile((folder + "files.lst").c_str(), list)) {
        size_t start = 0;
        for (size_t i = 0; i <= list.size(); ++i) {
            if (i < list.size() && list[i] != 0) continue;
            if (i > start) {
                const std::string name =
                    folder + std::string(reinterpret_cast<const char*>(&list[start]), i - start);
                std::vector<uint8_t> bytes;
                uint16_t index = 0;
                uint32_t type = 0;
                // Index 0 means "nothing" in every cell; a file claiming it is not taken.
                if (ReadIsoFile(name.c_str(), bytes) && ReadLetIndex(bytes.data(), bytes.size(), index) &&
                    ReadLetType(bytes.data(), bytes.size(), type) && index != 0) {
                    CIsoObject* object = CreateIsoObject(type & 0xFF, 0, true);
                    if (object) {
                        if (m_objects.size() <= index) m_objects.resize(index + 100u, nullptr);
                        DestroyIsoObject(m_objects[index]);
                        m_objects[index] = object;
                        if (!object->Load(name.c_str()) || object->GetLetIndex() != index)
                            DestroyIsoObject(m_objects[index]);
                    }
                }
            }
            start = i + 1;
        }
    }
    LoadCreatureTemplates();
    m_baseCount = 1;
    for (size_t i = 0; i < m_objects.size(); ++i)
        if (m_objects[i]) m_baseCount = static_cast<uint16_t>(i + 1);
    BuildTypeLists();
    if (!m_background) m_background = m_options[2] ? new CScrollingSceneBackground() : new CSceneBackground();
    m_background->SetSize(GetWidth(), GetHeight(), GetX(), GetY());
    return true;
}

void CLightningView::BuildTypeLists() {
    for (auto& l : m_typeLists)
        l.clear();
    m_tallest = 0;
    for (size_t i = 1; i < m_baseCount && i < m_objects.size(); ++i) {
        const CIsoObject* o = m_objects[i];
        if (!o) continue;
        const uint8_t t = o->GetTypeCode();
        if (t < kIsoTypeCount) m_typeLists[t].push_back(static_cast<uint16_t>(i));
        m_tallest = std::max(m_tallest, o->GetHeight());
    }
    // Shore tiles sorted by their neighbour mask, with the start of each mask's group.
    std::vector<uint16_t>& shore = m_typeLists[23];
    auto mask = [&](uint16_t let) {
        const CIsoScenery* s = dynamic_cast<const CIsoScenery*>(m_objects[let]);
        return s ? std::clamp(s->kind, 0, 15) : 0;
    };
    std::stable_sort(shore.begin(), shore.end(), [&](uint16_t a, uint16_t b) { return mask(a) < mask(b); });
    for (int32_t k = 0; k <= 16; ++k)
        m_shoreGroups[k] = static_cast<int32_t>(
            std::count_if(shore.begin(), shore.end(), [&](uint16_t let) { return mask(let) < k; }));
}

void CLightningView::ApplyOptions(const uint8_t flags[kViewDetailFlags]) {
    const bool layered = m_options[2] != 0, ambient = m_options[5] != 0;
    std::copy(flags, flags + kViewDetailFlags, m_options);
    CWaterSurface::SetAnimationSwitch(m_options[3] != 0);
    CMauer::SetPulseEnabled(m_options[6] != 0);
    for (CIsoObject* o : m_objects)
        if (auto* w =
                o && o->GetTypeCode() == CWaterSurface::kType ? dynamic_cast<CWaterSurface*>(o) : nullptr)
            w->CheckAnimation();
    // Without the animated layer there is no tint and no fog.
    if (!m_options[2]) ResetAtmosphere();
    if (m_options[5] && !ambient && m_cols > 0) {
        SpawnAmbientBirds();
        SpawnTownAnimals();
    }
    if (!m_options[5] && ambient) RemoveAmbientFigures();
    if ((m_options[2] != 0) != layered || !m_background) {
        delete m_background;
        m_background = m_options[2] ? new CScrollingSceneBackground() : new CSceneBackground();
    }
    m_background->SetSize(GetWidth(), GetHeight(), GetX(), GetY());
    m_ripples.Resize(IsWaterEffectOn() ? GetWidth() : 0, IsWaterEffectOn() ? GetHeight() : 0);
    // The layer's picture of the place comes and goes with the layer.
    if ((m_options[2] != 0) != layered) LoadBackgroundTexture();
    m_weatherShown = WeatherOption() >= 2;
    UpdateAtmosphere(true);
    Redraw(true);
}

void CLightningView::Reset() {
    ClearScene();
    m_location = -1;
    m_placeLet = 0;
    m_placeTint = kPlaceAllowed;
    m_siteMask.clear();
    m_placeCol = m_placeRow = -1;
    m_dragState = 0;
    m_drag = RECT{0, 0, 0, 0};
    m_shoreBox[0] = m_shoreBox[1] = m_shoreBox[2] = m_shoreBox[3] = -1;
    m_weatherShown = true;
    m_winterStage = 0;
    m_localPlayer = 0xFFFF;
    m_ownerHighlight = false;
}

void CLightningView::LeaveLocation() {
    // Leaving a shown battle hides the view, which leaves the place again from inside.
    if (m_location < 0 || m_leaving) return;
    m_leaving = true;
    // What sounded here stays here.
    if (g_pSoundSystem) g_pSoundSystem->StopAllSamples();
    m_dragState = 0;
    m_rightHeld = false;
    ShowCrisisIcons(false, 0);
    // The building menus belong to the town; the ship and information menus stay.
    if (CMenuBase* current = CMenuBase::GetCurrent())
        if (current->GetClassName() != CString("CSideMenu_Ship") &&
            current->GetClassName() != CString("CSideMenu_Infos"))
            CMenuBase::Request(nullptr, 0);
    // Only the battle this view shows is handed back: a battle being entered into an unseen
    // view (the chart in front) is not.
    if ((m_location & 0xFFFF) > 40 && IsVisible()) g_BattleTable.LeaveShownBattle();
    CloseBubbles();
    m_leaving = false;
}

void CLightningView::CloseBubbles() {
    for (TownRemarks::Bubble& b : m_bubbles.All())
        if (b.figure) InvalidateSceneRect(BubbleScreenRect(b));
    m_bubbles.Clear();
}

int32_t CLightningView::ClearScene() {
    const int32_t was = m_location;
    // The army's figures give back their cells while its grid exists.
    m_siege.Leave(true);
    // The figures leave their cells before the cells go.
    m_figures.RemoveAll(true);
    ClearSiteMarkers();
    CMauer::ResetPulse();
    m_animatedObjects.clear();
    m_birds.clear();
    m_townAnimals.clear();
    m_forestAnimals.clear();
    SetWeatherParticles(0, 1);
    for (PathWalkerList& list : m_pathWalkers)
        list = PathWalkerList{};
    m_forwardPaths.clear();
    m_backwardPaths.clear();
    for (size_t i = m_baseCount; i < m_objects.size(); ++i)
        DestroyIsoObject(m_objects[i]);
    if (m_objects.size() > m_baseCount) m_objects.resize(m_baseCount);
    m_layers[0].clear();
    m_layers[1].clear();
    m_creatures.clear();
    m_ripples.Clear();
    DropPopulation();
    ResetAtmosphere();
    m_bubbles.Clear();
    m_sparkles = {};
    m_floesPlaced = false;
    ReleaseBackgroundTexture();
    m_weather = 0;
    m_stateWord = 0;
    for (auto& l : m_spawns)
        l.clear();
    for (auto& p : m_nodes)
        p.clear();
    m_cols = m_rows = 0;
    m_originCol = m_originRow = 0;
    m_location = -1;
    return was;
}

void CLightningView::UpdateOwnerTint() {
    uint32_t tint = 0xFF282828;
    if (IsTownShown()) {
        const CTown& t = g_World.towns[m_location & 0x7F];
        tint = 0xFFFFFFFF;
        if (t.lordMayor == g_Session.localMerchantIndex) tint = 0xFF0000FF;
        // Players' merchants have no trader kind.
        else if (t.lordMayor < g_World.merchantCount && g_World.merchants &&
                 g_World.merchants[t.lordMayor].aiKind == 0)
            tint = 0xFFFF0000;
    }
    CDefenceGun::SetOwnerTint(tint);
}

uint8_t CLightningView::GetTownIndex() const {
    if (m_location < 0) return kViewNoTown;
    return static_cast<uint8_t>(m_location & 0xFF);
}

bool CLightningView::IsTownShown() const {
    return m_location >= 0 && static_cast<uint32_t>(m_location & 0xFFFF) < g_World.townCount;
}

bool CLightningView::SetSize(const Point3& size) {
    // The cell in the middle stays there: a town entered before the hub took the game's size (a
    // load, a campaign's start) opens centred as at any size, not pinned at its left edge.
    const int32_t midCol = m_scrollCol + VisibleCols() / 2, midRow = m_scrollRow + VisibleRows() / 2;
    const bool resized = size.x != GetWidth() || size.y != GetHeight();
    const bool result = CDrawable::SetSize(size);
    m_ripples.Resize(IsWaterEffectOn() ? GetWidth() : 0, IsWaterEffectOn() ? GetHeight() : 0);
    if (m_background) m_background->SetSize(GetWidth(), GetHeight(), GetX(), GetY());
    // The scroll stays inside the map for the new size.
    if (m_cols > 0 && resized)
        ScrollTo(midCol - VisibleCols() / 2, midRow - VisibleRows() / 2);
    else if (m_cols > 0)
        ScrollTo(m_scrollCol, m_scrollRow);
    UpdateSceneOrigin();
    return result;
}

void CLightningView::ScrollToCurrent() {
    if (m_cols <= 0) return;
    const int32_t c = m_scrollCol, r = m_scrollRow;
    m_scrollCol = -1;
    ScrollTo(c, r);
    Redraw(true);
}

bool CLightningView::SetVisible(bool visible) {
    if (visible && !IsVisible()) {
        if (g_pGameScreen) g_pGameScreen->SwitchMusic(kMusicSituationTown, true, false);
        Redraw(true);
        if (g_pTownMap) g_pTownMap->SetVisible(true);
        if (g_pGameScreen && IsTownShown())
            g_pGameScreen->ShowTown(static_cast<uint16_t>(m_location & 0xFFFF));
        CParchmentBase::CloseAll(false);
    } else if (!visible && IsVisible()) {
        if (g_pTownMap) g_pTownMap->SetVisible(false);
        // What was asked over this place is not asked over the next. A view whose place is
        // already gone (a battle that ended and left it) keeps the battle's report open.
        const bool placeShown = m_location >= 0;
        LeaveLocation();
        if (placeShown) CParchmentBase::CloseAll(false);
    }
    return CDrawable::SetVisible(visible);
}

void CLightningView::ToggleOwnerHighlight() {
    m_prevCol = m_scrollCol;
    m_prevRow = m_scrollRow;
    m_ownerHighlight = !m_ownerHighlight;
    Redraw(true);
}

int32_t CLightningView::GetCurrentTooltipId() const {
    int32_t c, r;
    if (PickBuilding(g_MousePos.x, g_MousePos.y, c, r) != 1) return -1;
    GetBuildingAnchor(c, r, 1);
    const IsoCell* cell = Cell(1, c, r);
    const CIsoObject* o = cell ? GetObject(cell->let) : nullptr;
    if (!o) return -1;
    return o->GetBuildPhase() <= 1 ? 30000 + o->GetTypeCode() : 40000;
}

void CLightningView::GetTooltipText(CString& out, int32_t) const {
    out = "";
    const int32_t id = GetCurrentTooltipId();
    if (id >= 0) LoadTableString(static_cast<uint32_t>(id), out);
}

// ---- frame step ----

void CLightningView::Update() {
    const uint32_t now = g_FrameClock.frameTotal;
    // A hotseat change of the local player shows the new player's view of the town.
    const uint16_t local = g_Session.localMerchantIndex;
    if (m_localPlayer != 0xFFFF && local != m_localPlayer && IsTownShown()) {
        m_localPlayer = local;
        EnterTown(m_location, true, false, true, false);
    }
    m_localPlayer = local;
    // Winter looks follow the season.
    SetWinterStage(WinterStageOfTick(g_World.tick));
    // Shore placed since the last frame is fitted to its neighbours.
    if (m_shoreBox[0] >= 0) {
        FitShoreTiles(m_shoreBox[0] - 1, m_shoreBox[1] - 2, m_shoreBox[2] + 1, m_shoreBox[3] + 2);
        m_shoreBox[0] = m_shoreBox[1] = m_shoreBox[2] = m_shoreBox[3] = -1;
    }
    {
        const std::time_t wall = std::time(nullptr);
        std::tm local{};
        if (localtime_r(&wall, &local)) RingChurchBells(local.tm_hour, local.tm_min);
    }
    // A building placed or gone changes where the chosen one may stand; the build menu clears
    // the town's mark when it has refreshed its plan.
    if (!m_siteMask.empty() && IsTownShown() && g_pSideMenu_Build) {
        CTown& town = g_World.towns[m_location & 0x7F];
        if (town.plotMap.changed)
            SetSiteMask(g_pSideMenu_Build->BuildSiteMask(static_cast<uint32_t>(m_location & 0x7F)),
                        town.plotMap.width);
    }
    if (m_layoutChanged) {
        if (g_pTownMap) g_pTownMap->Rebuild();
        m_layoutChanged = false;
    }
    // A drag on the town map scrolls the view itself.
    // While the player types into an edit box the keys are his text's.
    if (!CParchmentBase::IsAnyOpen() && !g_TextInputActive && !(g_pTownMap && g_pTownMap->IsPressed()))
        EdgeScroll(now);
    m_scrolled = m_scrollCol != m_prevCol || m_scrollRow != m_prevRow;
    int32_t moveX = 0, moveY = 0;
    if (m_scrolled) {
        // How far the scene moved on the screen: where a fixed cell stood and stands now.
        int32_t oldX, oldY, newX, newY;
        GetTileViewPos(-m_prevCol, -m_prevRow, oldX, oldY);
        GetTileViewPos(-m_scrollCol, -m_scrollRow, newX, newY);
        moveX = oldX - newX;
        moveY = oldY - newY;
    }
    CMauer::StepPulse(moveX, moveY, now);
    if (m_scrollCol != m_prevCol || m_scrollRow != m_prevRow) {
        ScrollGroundLayer();
        m_ripples.Scroll((m_scrollCol - m_prevCol) * m_tileW,
                         ((m_scrollRow / 2) - (m_prevRow / 2)) * (m_tileH + 1));
        m_prevCol = m_scrollCol;
        m_prevRow = m_scrollRow;
        // The preview now stands over another cell.
        if (m_placeLet) TestPlacementCell();
    }
    // The ships follow the held right button; a parchment coming up lets go of them.
    if (m_rightHeld) {
        if (!IsSeaBattleShown() || CParchmentBase::IsAnyOpen())
            m_rightHeld = false;
        else
            SteerBattleShips(g_MousePos, true);
    }
    UpdateOwnerTint();
    // A surface that steps its phase has its shown strips marked by the pass over the objects.
    AdvanceWaterSurfaces(now);
    AnimateVisibleObjects();
    for (CDefenceGun* gun : CDefenceGun::All())
        gun->StepTargetMarker();
    StepWater(now);
    // The world decides the shown town's weather: fog, storm (shown as rain), harbour ice (snow).
    if (IsTownShown())
        ShowWeather(g_World.towns[m_location & 0xFFFF].eventMarks &
                        (kWeatherFog | kWeatherRain | kWeatherSnow),
                    (m_stateWord & ~kStateDark) | (TownAtmosphere::IsNight(g_World.tick) ? kStateDark : 0u),
                    WeatherOption() < 3);
    StepAtmosphere(now);
    UpdateRemarks();
    if (IsVisible()) UpdateWaterSparkles(now);
    PopulationStep();
    SpawnOfficial();
    UpdateSoundSlots();
    if (IsVisible()) PlayBuildingSounds();
    if (m_cols > 0 && IsVisible()) {
        uint8_t windDirection = 0, windStrength = 0;
        if (g_BattleTable.shownBattle == BATTLE_NONE)
            g_HarbourScene.GetWind(windDirection, windStrength);
        else
            g_BattleTable.GetWind(windDirection, windStrength);
        g_HarbourScene.UpdateFrame();
        SetFigureWind(windDirection, windStrength);
        SpawnWaves(now);
        SpawnFish();
        PlaceIceFloes();
        // The shown battle moves its figures before they step.
        if (IsSeaBattleShown()) g_BattleTable.GetBattle(g_BattleTable.shownBattle)->UpdateShownFrame();
        m_siege.Step();
        m_figures.Update();
        SpawnWeatherStep(now);
        CIsoShip::AnimateSelectionMarkers();
        CIsoShip::SyncSelection();
        UpdateWarningSigns();
        CWarnZeichen::RemoveExpired();
        if (static_cast<int32_t>(g_FrameClock.frameTime - m_nextTownsfolk) >= 0) {
            m_nextTownsfolk = g_FrameClock.frameTime + 5000;
            SpawnInitialTownsfolk();
        }
    }
    if (IsTownShown() && !CParchmentBase::IsAnyOpen() && !g_TextInputActive && ConsumeKeyPress(VK_SPACE))
        OpenTrade();
}

void CLightningView::DisturbWater(int32_t x, int32_t y, uint8_t value) {
    // Full strength would ring for ever at the clamp; such a drop is left out.
    if (!IsWaterEffectOn() || value == 255) return;
    m_ripples.Disturb(x - m_sceneX, y - m_sceneY, value);
}

uint32_t CLightningView::WaterStepMs() const {
    if (IsSeaBattleShown()) return 40;
    return std::max<uint32_t>(g_Session.normalMsPerTick / 6, 20);
}

void CLightningView::StepWater(uint32_t now) {
    if (!IsWaterEffectOn() || m_ripples.Width() <= 0) return;
    const uint32_t step = WaterStepMs();
    const int32_t view[4] = {GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight()};
    const auto invalidate = [this](int32_t l, int32_t t, int32_t r, int32_t b) {
        InvalidateSceneRect(RECT{l, t, r, b});
    };
    bool stepped = false;
    const uint32_t elapsed = now - m_nextWaterStep;
    if (static_cast<int32_t>(elapsed) > static_cast<int32_t>(step)) {
        // The steps due, in 16.16: whole ones run (at most five), the fraction waits.
        int64_t r = (int64_t{elapsed} << 16) / step;
        const uint32_t whole = static_cast<uint32_t>(r >> 16);
        m_nextWaterStep += step * whole;
        for (uint32_t k = 0; k < std::min<uint32_t>(whole, 5); ++k, r -= 65536) {
            DropWakes(static_cast<int32_t>(std::min<int64_t>(r, INT32_MAX)));
            m_ripples.Step();
            m_ripples.AddDirtyRects(-GetX(), -GetY(), view, invalidate);
            stepped = true;
        }
    }
    // The rings bend the picture as it is drawn: where they stand it must be drawn again in a
    // frame without a step too, or what was bent already would be bent twice.
    if (!stepped && !m_ripples.ActiveBlocks().empty())
        m_ripples.AddDirtyRects(-GetX(), -GetY(), view, invalidate);
}

void CLightningView::EdgeScroll(uint32_t now) {
    if (m_cols <= 0 || static_cast<int32_t>(now - m_nextScroll) < 0) return;
    const uint32_t k = (now - m_nextScroll) / static_cast<uint32_t>(m_scrollDelay) + 1;
    m_nextScroll += k * static_cast<uint32_t>(m_scrollDelay);
    if (static_cast<int32_t>(now - m_nextScroll) > 1000) m_nextScroll = now;
    auto held = [](int32_t vk) {
        const bool down = (g_KeyTable[vk & 0xFF] & 3) != 0;
        ConsumeKeyPress(vk);
        return down;
    };
    int32_t dx = (held(VK_RIGHT) ? 1 : 0) - (held(VK_LEFT) ? 1 : 0);
    int32_t dy = (held(VK_DOWN) ? 1 : 0) - (held(VK_UP) ? 1 : 0);
    const bool keys =
        (g_KeyTable[VK_LEFT] | g_KeyTable[VK_RIGHT] | g_KeyTable[VK_UP] | g_KeyTable[VK_DOWN]) & 2;
    // The edges count once the pointer has been over the view: before that its position is
    // not known.
    if (!keys && dx == 0 && dy == 0 && m_pointerSeen && IsMouseInWindow()) {
        // The pointer at a screen edge scrolls that way.
        const int32_t w = GetDisplayWidth(), h = GetDisplayHeight();
        if (g_MousePos.x <= 0) dx = -1;
        if (g_MousePos.x >= w - 1) dx = 1;
        if (g_MousePos.y <= 0) dy = -1;
        if (g_MousePos.y >= h - 1) dy = 1;
    }
    if (dx == 0 && dy == 0) return;
    const uint32_t steps = std::min<uint32_t>(k, 5) + 1;
    for (uint32_t s = 0; s < steps; ++s) {
        if (dy < 0) ScrollStep(0);
        if (dy > 0) ScrollStep(128);
        if (dx > 0) ScrollStep(64);
        if (dx < 0) ScrollStep(192);
    }
}

void CLightningView::AnimateVisibleObjects() {
    if (m_cols <= 0 || !IsVisible()) return;
    const int32_t vc = VisibleCols(), vr = VisibleRows();
    const int32_t extra = m_tallest / (m_downY > 0 ? m_downY : 11) + 2;
    for (int32_t j = -1; j < vr + extra; ++j)
        for (int32_t i = -1; i <= vc; ++i) {
            const int32_t c = m_scrollCol + i, r = m_scrollRow + j;
            const IsoCell* cell = Cell(1, c, r);
            if (!cell || cell->let == 0 || cell->part == 255) continue;
            CIsoObject* o = GetObject(cell->let);
            if (!o) continue;
            int32_t x, y;
            GetTileViewPos(i, j, x, y);
            o->Update(x, y, cell->part);
        }
}

void CLightningView::SetWinterStage(int32_t stage) {
    if (WeatherOption() < 1) stage = 0;
    stage = std::clamp(stage, 0, 6);
    if (stage == m_winterStage) return;
    m_winterStage = stage;
    const int32_t variant = (stage == 0 || stage == 1 || stage == 6) ? 0 : stage - 1;
    static const int32_t kSnow[5] = {0, 40, 70, 90, 110};
    ApplySnowPalette(kSnow[variant]);
    const int32_t month = g_World.tick ? GetDateFromTick(g_World.tick).month : 1;
    for (CIsoObject* o : m_objects) {
        if (!o) continue;
        if (o->GetTypeCode() != CWaterSurface::kType) {
            o->SelectWinterVariant(variant);
            // The lit windows follow the look shown, where the season's look has its own.
            ReloadFogMask(*o->GetGraphicMutable());
        } else if (auto* w = dynamic_cast<CWaterSurface*>(o))
            w->SelectWinterStage(stage, month);
    }
    // The layer's picture of the place follows the season.
    if (m_options[2]) LoadBackgroundTexture();
    Redraw(true);
}
