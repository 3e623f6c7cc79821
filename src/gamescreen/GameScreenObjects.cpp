// The hub's in-game objects: everything a game shows is created here once per game, each
// window behind its global pointer, and released again when the game ends.
#include "gamescreen/GameScreenObjects.h"

#include <cstdio>

#include "2DLib/IniCache.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/RenderWindow.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "app/AnimationPopup.h"
#include "app/InteriorAnimation.h"
#include "app/OptionsScreen.h"
#include "app/TutorialWindow.h"
#include "app/VideoParchment.h"
#include "buildings/ArsenalDialog.h"
#include "buildings/BankParchment.h"
#include "buildings/BathHouseParchment.h"
#include "buildings/CelebrationDialog.h"
#include "buildings/ChapelDialog.h"
#include "buildings/ChurchParchment.h"
#include "buildings/ExpeditionParchment.h"
#include "buildings/GuildParchment.h"
#include "buildings/HospitalDialog.h"
#include "buildings/KontorParchment.h"
#include "buildings/LandTradeParchment.h"
#include "buildings/MarketHallParchment.h"
#include "buildings/MintDialog.h"
#include "buildings/RivalKontorDialog.h"
#include "buildings/SchoolDialog.h"
#include "buildings/ShipyardParchment.h"
#include "buildings/SmithyParchment.h"
#include "buildings/TavernParchment.h"
#include "buildings/TownGateParchment.h"
#include "buildings/TownHallParchment.h"
#include "buildings/TownInfoDialog.h"
#include "buildings/WellDialog.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "fleet/Encounters.h"
#include "fleet/SeaNavigation.h"
#include "gamescreen/AutoTradeParchment.h"
#include "gamescreen/CitizenStatsParchment.h"
#include "gamescreen/CreateConvoyParchment.h"
#include "gamescreen/CrewTransferParchment.h"
#include "gamescreen/DialogBackground.h"
#include "gamescreen/DialogParchment.h"
#include "gamescreen/FastForwardScreen.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/ShipNamingDialog.h"
#include "gamescreen/TradeParchment.h"
#include "maps/NavMap.h"
#include "maps/SeaMap.h"
#include "sidemenus/ShipList.h"
#include "sidemenus/SideMenuBase.h"
#include "sidemenus/SideMenu_Bank.h"
#include "sidemenus/SideMenu_BathHouse.h"
#include "sidemenus/SideMenu_Build.h"
#include "sidemenus/TownCrisisIcon.h"
#include "sidemenus/SideMenu_Business.h"
#include "sidemenus/SideMenu_Church.h"
#include "sidemenus/SideMenu_Dwelling.h"
#include "sidemenus/SideMenu_Guild.h"
#include "sidemenus/SideMenu_Infos.h"
#include "sidemenus/SideMenu_Kontor.h"
#include "sidemenus/SideMenu_LandTrade.h"
#include "sidemenus/SideMenu_MarketHall.h"
#include "sidemenus/SideMenu_Ship.h"
#include "sidemenus/SideMenu_Shipyard.h"
#include "sidemenus/SideMenu_Smithy.h"
#include "sidemenus/SideMenu_Statistik.h"
#include "sidemenus/SideMenu_Tavern.h"
#include "sidemenus/SideMenu_TownGate.h"
#include "sidemenus/SideMenu_TownHall.h"
#include "sidemenus/SideMenu_Warehouse.h"
#include "seabattle/HarbourScene.h"
#include "townview/LightningView.h"
#include "townview/TownMap.h"
#include "world/MissionCatalogue.h"

namespace {

// Indexed by the frame piece constants: CreateObjects looks up kFrameKeys[piece], so a name that
// moves here loads its picture into another piece. The last four are the map borders, which are
// walked as one run from kLinkerRandKarte to kUntererRandKarte and must stay together.
constexpr const char* kFrameKeys[kHubFrameCount] = {
    "ObenRechtsAnim",       "ObenLinks800Anim",           "ObenLinks1024Anim",
    "ObenLinks1280Anim",    "HorizontalRechtsBalkenAnim", "VertikalRechtsBalkenAnim",
    "RechtsUnten1024Anim",  "RechtsUnten1280Anim",        "LinkerRandKarteAnim",
    "RechterRandKarteAnim", "ObererRandKarteAnim",        "UntererRandKarteAnim"};

// In the order of the map borders' pieces.
constexpr const char* kShortBorderKeys[4] = {"LinkerRandKarte800Anim", "RechterRandKarte800Anim",
                                             "ObererRandKarte800Anim", "UntererRandKarte800Anim"};

// The position is the button number that the bare numbers in CreateObjects and DestroyObjects
// refer to. The 10 in buttonOrder, for example, is SeeTownBtn, and 13 and 12 are HausAnimID and
// EinwohnerAnimID. A key inserted in the middle would shift those lists too.
constexpr const char* kButtonKeys[kHubButtonCount] = {
    "SchiffeAnkerBtn", "SchiffeSeeBtn",  "KonvoiAnkerBtn",  "KonvoiSeeBtn",  "VorlaufBtn",
    "OptionenBtn",     "NSpielerBtn",    "NachrichtenBtn",  "BauBtn",        "TownQuitBtn",
    "SeeTownBtn",      "ShipListBtn",    "EinwohnerAnimID", "HausAnimID",    "SelectAllBtnID",
    "KapernBtnID",     "PluendernBtnID", "FliehenBtnID",    "AufgebenBtnID", "BeendenBtnID"};

// Entry i names the layout value from which g_HubIcons[i] is looked up, so the order here is the
// order of the icons.
constexpr const char* kIconKeys[kHubIconCount] = {"OrlogTexID",     "KonvoiTexID",       "PirateTexID",
                                                  "AngebotenTexID", "GildeTexID",        "AusbauTexID",
                                                  "HealthTexID",    "Auslieg_BlockTexID"};

// Positions in the options bytes of the game settings, like the one for the tooltips below.
constexpr int32_t kDetailsOption = 5;
constexpr int32_t kTooltipsOption = 6;
constexpr const char* kSideMenuLayout = "./scripts/sidemenu.ini";
constexpr const char* kParchmentLayout = "./scripts/parchment.ini";
constexpr const char* kAnimationLayout = "./scripts/animation.ini";

// Reads one number from the layout, with 0 handed along as the value for a key that is not there.
int32_t IniInt(const char* section, const char* key, const char* file) {
    return g_IniCache.GetInt(section, key, 0, file);
}

// Takes the pointer by reference so that the global itself becomes null. The null tests in this
// file, such as those in HubSideMenus and the redraw callbacks, then see that the object is gone,
// and a second call does nothing. The global still points to the object while its destructor runs.
template <typename T> void DeleteGlobal(T*& p) {
    delete p;
    p = nullptr;
}

// Releases a side menu's controls, then deletes it.
template <typename T> void DeleteMenu(T*& menu) {
    if (menu) menu->ReleaseControls();
    DeleteGlobal(menu);
}

// The controls are released while the object is still whole and its global still set; a null
// screen passes through without effect.
template <typename T> void DeleteScreen(T*& screen) {
    if (screen) screen->ReleaseControls();
    DeleteGlobal(screen);
}

// Constructs a side menu, loads it and hangs it into the hub at the side-menu area.
template <typename T> T* MakeMenu(CGameScreen& hub) {
    T* menu = new T();
    menu->Load(kSideMenuLayout, 0);
    // Only the current menu draws: a waiting one would paint its empty area over it.
    menu->SetVisible(false);
    hub.AddChild(menu);
    // The area is measured from the horizontal and vertical bars, so both must be loaded and
    // arranged before a menu is made. That is why CreateObjects calls ArrangeForResolution ahead
    // of the first MakeMenu.
    hub.PlaceSideMenu(*menu);
    // The caller stores the result, so the menu's global is still null while Load and AddChild
    // run.
    return menu;
}

// A building screen: loaded from the buildings' layout, 425 x 510 where `sized`, hidden where
// `hidden`.
template <typename T> T* MakeScreen(bool sized, bool hidden) {
    // Unlike a side menu, the screen is not made a child of the hub here; the caller's global is
    // what DestroyObjects later uses to delete it.
    T* screen = new T();
    screen->Load(kBuildingLayoutFile, 0);
    // Set after Load, so that the fixed size is the one that stands.
    if (sized) screen->SetSize(kBuildingScreenWidth, kBuildingScreenHeight, 0);
    if (hidden) screen->SetVisible(false);
    return screen;
}

} // namespace

// Collects the side menus that exist at the moment of the call, leaving out null ones, so it can
// be used before, during and after a game. The pointers are not owned, and a list kept beyond
// DestroyObjects would point to deleted menus.
std::vector<CMenuBase*> HubSideMenus() {
    std::vector<CMenuBase*> menus;
    CMenuBase* const all[] = {g_pSideMenu_Build,    g_pSideMenu_Shipyard,  g_pSideMenu_Dwelling,
                              g_pSideMenu_Kontor,   g_pSideMenu_Business,  g_pSideMenu_MarketHall,
                              g_pSideMenu_Tavern,   g_pSideMenu_Guild,     g_pSideMenu_Bank,
                              g_pSideMenu_TownHall, g_pSideMenu_BathHouse, g_pSideMenu_Smithy,
                              g_pSideMenu_Church,   g_pSideMenu_TownGate,  g_pSideMenu_LandTrade,
                              g_pSideMenuShip,      g_pSideMenu_Warehouse};
    for (CMenuBase* m : all)
        if (m) menus.push_back(m);
    // The two menus that live for the whole run take part only while the hub holds a game.
    if (g_pSideMenuShip)
        for (CMenuBase* m :
             {static_cast<CMenuBase*>(g_pSideMenuInfos), static_cast<CMenuBase*>(g_pSideMenuStatistik)})
            if (m) menus.push_back(m);
    return menus;
}

// Switches the sea map and its four borders between the full pieces (0) and the short ones (any
// other value). The current variant is remembered, and asking for it again returns at once without
// loading.
void CGameScreen::UseSeaMapVariant(int32_t variant) {
    if (variant == m_seaMapVariant) return;
    const char* f = m_file;
    for (int32_t piece = kLinkerRandKarte; piece <= kUntererRandKarte; ++piece)
        m_frame[piece].Load(f, variant ? m_shortBorderIds[piece - kLinkerRandKarte] : m_frameIds[piece]);
    // The town markers are set up anew after each successful load of the map. The null test lets
    // the borders change while no sea map exists.
    if (g_pSeaMap && g_pSeaMap->Load(f, variant)) g_pSeaMap->InitTownMarkers();
    m_seaMapVariant = variant;
}

// Fits a menu into the column under the horizontal bar, as wide as that bar and below the strip.
// With the bar at y 100 and 20 high and a strip of 30, the top is 150. A vertical bar from 120
// with height 700 ends at 820; on a display 768 high the menu gets 768 - 150 = 618, on one 1024
// high 820 - 150 = 670.
void CGameScreen::PlaceSideMenu(CMenuBase& menu) {
    const C2DAnimation& hbar = m_frame[kHorizontalRechtsBalken];
    const C2DAnimation& vbar = m_frame[kVertikalRechtsBalken];
    const Point3 h = ShownAt(hbar), v = ShownAt(vbar);
    const int32_t top = h.y + hbar.GetHeight() + CMenuBase::GetStripHeight();
    // Down to the bar's end, or the display's where it is shorter.
    const int32_t height = std::min(v.y + vbar.GetHeight(), GetDisplayHeight()) - top;
    // The qualified call goes straight to the base class's version, past any override in the
    // menu's own class. The menu keeps its depth.
    menu.CDrawable::SetPosition(h.x, top, menu.GetZ());
    // On a display that ends above the menu's top the difference is negative, and the height
    // becomes 0.
    menu.SetSize(hbar.GetWidth(), height > 0 ? height : 0, 0);
}

// Builds the whole hub for one game. The order matters: windows are constructed first so their
// globals are set, then frames and textures are loaded, then the arrangement places the frames,
// and only then are the side menus fitted between them. Objects of an earlier game are torn down
// first. Everything made here needs its counterpart in DestroyObjects.
bool CGameScreen::CreateObjects(const char* file, uint32_t index) {
    if (m_created) DestroyObjects();
    m_creating = true;
    m_file = file ? file : "";
    // Starts at 1 for a local player with a number other than 0, and at 0 for player 0.
    m_lostServer = g_Session.localPlayerId != 0 ? 1 : 0;
    for (int32_t i = 0; i < 6; ++i)
        g_DialogButtons[i].Load("./scripts/buttons.ini", i);

    // A view made ahead has its scene already.
    g_pLightningView = m_preparedView ? m_preparedView : new CLightningView();
    // The global owns the view from here on. Were the member left set, DestroyObjects would delete
    // the same view twice.
    m_preparedView = nullptr;
    g_pSeaMap = new CSeaMap();
    g_pTownMap = new CTownMap();
    g_pDialogParchment = new CDialogParchment();
    g_pAutoTradeParchment = new CAutoTradeParchment();
    g_pTradeParchment = new CTradeParchment();
    g_pCreateConvoyParchment = new CCreateConvoyParchment();
    g_pCrewTransferParchment = new CCrewTransferParchment();
    g_pCitizenStatsParchment = new CCitizenStatsParchment();
    g_pShipList = new CShipList();
    g_pNavMap = new CNavMap();
    g_pShipOverviewScreen = new CShipOverviewScreen();

    char section[32];
    // Index 2 gives "Gamescreen2". Even the largest 32-bit index needs only 10 letters, 10 digits
    // and the terminator, 21 of the 32 bytes.
    std::snprintf(section, sizeof section, "Gamescreen%u", index);
    const char* f = m_file;
    // Allocated as an array, so DestroyObjects has to free it with delete[]. The zeros stay for
    // each number the layout text does not supply.
    g_pClose2DOffs = new int32_t[3]{0, 0, 0};
    {
        char buffer[64];
        g_IniCache.GetString(section, "Close2DOffs", "0 0 0", buffer, sizeof buffer, f);
        // The %i format also reads hexadecimal and octal: "10 0x10" gives 10 and 16 and leaves the
        // third value at 0, while "010" would be 8.
        std::sscanf(buffer, "%i %i %i", &g_pClose2DOffs[0], &g_pClose2DOffs[1], &g_pClose2DOffs[2]);
    }

    CScreen::Load(f, static_cast<int32_t>(index));
    // Loaded in the order the layout expects; the map borders come with the buttons.
    const int32_t frameOrder[] = {kHorizontalRechtsBalken, kObenLinks800,   kObenRechts,
                                  kVertikalRechtsBalken,   kObenLinks1024,  kObenLinks1280,
                                  kRechtsUnten1024,        kRechtsUnten1280};
    for (int32_t piece : frameOrder) {
        m_frameIds[piece] = IniInt(section, kFrameKeys[piece], f);
        m_frame[piece].Load(f, m_frameIds[piece]);
    }
    // Activated like any screen: input reset and drawn anew (the session loop puts it on the
    // stack when the game runs), and its pictures loaded for as long as the game lasts.
    g_ScreenList.PushScreen(this, GetID());
    g_ScreenList.RemoveScreen(this);
    // The sum is kept rather than worked out again, because DestroyObjects unloads the list by
    // this number.
    m_textureList = GetID() + kHubTextureOwner;
    // A value of -1 marks that no list was loaded, and DestroyObjects then skips the unloading.
    if (!g_TextureList.Load(f, m_textureList)) m_textureList = -1;
    CParchmentBase::LoadTextures();
    // The parchments hide this screen's tooltip when they open over it and let the views
    // under them redraw when they close.
    g_Parchments.services.mainScreen = this;
    // The callback captures nothing and reads the global each time it runs, so it finds the
    // present view, or does nothing when there is none.
    g_Parchments.services.redrawLightningView = [](bool whole) {
        if (g_pLightningView) g_pLightningView->Redraw(whole);
    };
    g_Parchments.services.invalidateNavMapBackground = [] {
        if (g_pNavMap) g_pNavMap->InvalidateBackground();
    };
    ResetState();

    // The texture list must be loaded by now. The icons are borrowed pointers into it, which is
    // why DestroyObjects sets them to null before it unloads the list.
    for (int32_t i = 0; i < kHubIconCount; ++i)
        g_HubIcons[i] = g_TextureList.FindTexture(IniInt(section, kIconKeys[i], f));

    m_topBarYSpacing = IniInt(section, "TopBarYSpacing", f);
    m_moneyUpdateMs = IniInt(section, "MoneyUpdateMS", f);
    m_topFont = IniInt(section, "TopFontID", f);
    m_newsDurationMs = IniInt(section, "NewsDurationMS", f);

    m_newsFlash.Load(f, IniInt(section, "NewsAnimID", f));
    // Numbers 14 to 19 are absent because the battle buttons are loaded further down, after the
    // map borders.
    const int32_t buttonOrder[] = {0, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 12};
    for (int32_t b : buttonOrder)
        m_buttons[b].Load(f, IniInt(section, kButtonKeys[b], f));
    m_buttons[kBtnHouses].Enable(true);
    m_buttons[kBtnCitizens].Enable(true);
    for (int32_t piece = kLinkerRandKarte; piece <= kUntererRandKarte; ++piece) {
        // The number is stored as well as used: UseSeaMapVariant needs it to bring the full border
        // back after the short one was shown.
        m_frameIds[piece] = IniInt(section, kFrameKeys[piece], f);
        m_frame[piece].Load(f, m_frameIds[piece]);
    }
    // Only the numbers are read here. The short pictures are loaded when UseSeaMapVariant changes
    // to them.
    for (int32_t i = 0; i < 4; ++i)
        m_shortBorderIds[i] = IniInt(section, kShortBorderKeys[i], f);
    // Must agree with the full borders just loaded, since UseSeaMapVariant compares with this
    // value and returns early on a match.
    m_seaMapVariant = 0;
    for (int32_t b = kBtnSelectAll; b <= kBtnEndBattle; ++b)
        m_buttons[b].Load(f, IniInt(section, kButtonKeys[b], f));
    // Each of the five buttons from kBtnBoard on carries a pointer to its own toggle inside this
    // object. DestroyObjects takes the pointers back before it initialises the buttons.
    for (int32_t i = 0; i < 5; ++i) {
        m_battleToggles[i].Clear();
        m_buttons[kBtnBoard + i].SetUserData(&m_battleToggles[i]);
    }

    // A hot-seat game gets the next-player button, every other kind the fast-forward button. For
    // that reason 4 and 6 are missing from childOrder below, while DestroyObjects removes both
    // without asking for the kind of game.
    AddChild(&m_buttons[g_GameSettings.gameKind != GAMEKIND_HOTSEAT ? kBtnFastForward : kBtnNextPlayer]);
    const int32_t childOrder[] = {14, 15, 16, 17, 18, 19, 5, 7, 8, 10, 0, 1, 2, 3, 13, 12, 9, 11};
    for (int32_t b : childOrder)
        AddChild(&m_buttons[b]);
    for (int32_t b : {2, 3, 1, 0, 13, 12})
        m_buttons[b].SetVisible(false);
    m_newsFlash.SetVisible(false);
    m_newsFlash.Enable(true);

    m_purse = new CAnimButton();
    m_purse->Load(f, 1);
    m_clock = new CAnimButton();
    m_clock->Load(f, 2);
    AddChild(m_purse);
    AddChild(m_clock);

    // The town view and the navigation map both begin directly under the top bar, whose height is
    // taken from this piece; it must therefore be loaded already.
    const int32_t topHeight = m_frame[kObenLinks800].GetHeight();
    g_pLightningView->SetPosition(0, topHeight, 0);
    AddChild(g_pTownMap);
    AddChild(g_pSeaMap);
    for (int32_t piece = kLinkerRandKarte; piece <= kUntererRandKarte; ++piece)
        AddChild(&m_frame[piece]);
    AddChild(g_pLightningView);
    g_pNavMap->SetPosition(0, topHeight, 0);
    g_pNavMap->Load("./scripts/scrollmaps.ini", 0);
    g_pNavMap->InitKontorTowns();
    AddChild(g_pNavMap);
    g_pNavMap->SetVisible(false);
    g_pNavMap->Enable(false);
    // The fleet keeps the ships' sightings for this machine's charts while they exist.
    SetSeaChartsOpen(true);

    // A view made by PrepareTownView has loaded its scene, and is not made to load it a second
    // time.
    if (!g_pLightningView->HasScene()) g_pLightningView->LoadScene();
    const uint8_t details = g_GameSettings.options[kDetailsOption];
    uint8_t detailFlags[kViewDetailFlags];
    // The detail level runs from 0 to 3, and a larger byte counts as 3: a stored 7 is treated like
    // 3.
    GetDetailFlags(details < 4 ? details : 3, detailFlags);
    g_pLightningView->ApplyOptions(detailFlags);
    CMenuBase::LoadStyle();
    // The strip stands above the side menus on the hub, whichever screen is on top just now.
    if (CScreen* top = g_ScreenList.GetActiveScreen(); top && top != this)
        top->RemoveChild(&g_MenuBase.strip);
    // The strip is shared and may hang here already; a negative result means it does not, so it is
    // added once at most.
    if (FindChild(&g_MenuBase.strip) < 0) AddChild(&g_MenuBase.strip);
    // The first of two arrangements. This one puts the frames in place for the side menus; the
    // second, near the end, runs when the remaining windows exist too.
    ArrangeForResolution();

    // The overview's layout for the screen width was loaded by the arrangement just above.
    if (m_overviewLayout < 0) {
        g_pShipOverviewScreen->Load("./scripts/accelMap.ini", 0);
        g_pShipOverviewScreen->SetVisible(false);
    }
    g_pDialogParchment->Load(kParchmentLayout, 0);

    g_pSideMenu_Build = MakeMenu<CSideMenu_Build>(*this);
    g_pSideMenu_Shipyard = MakeMenu<CSideMenu_Shipyard>(*this);
    g_pSideMenu_Dwelling = MakeMenu<CSideMenu_Dwelling>(*this);
    g_pSideMenu_Kontor = MakeMenu<CSideMenu_Kontor>(*this);
    g_pSideMenu_Business = MakeMenu<CSideMenu_Business>(*this);
    g_pSideMenu_MarketHall = MakeMenu<CSideMenu_MarketHall>(*this);
    g_pSideMenu_Tavern = MakeMenu<CSideMenu_Tavern>(*this);
    g_pSideMenu_Guild = MakeMenu<CSideMenu_Guild>(*this);
    g_pSideMenu_Bank = MakeMenu<CSideMenu_Bank>(*this);
    g_pSideMenu_TownHall = MakeMenu<CSideMenu_TownHall>(*this);
    g_pSideMenu_BathHouse = MakeMenu<CSideMenu_BathHouse>(*this);
    g_pSideMenu_Smithy = MakeMenu<CSideMenu_Smithy>(*this);
    g_pSideMenu_Church = MakeMenu<CSideMenu_Church>(*this);
    g_pSideMenu_TownGate = MakeMenu<CSideMenu_TownGate>(*this);
    g_pSideMenu_LandTrade = MakeMenu<CSideMenu_LandTrade>(*this);
    g_pSideMenuShip = MakeMenu<CSideMenu_Ship>(*this);
    g_pSideMenuShip->InitTexts();
    // This menu and the statistics menu below are not constructed here, so each may be null. They
    // get their layout and place in the hub for this game; DestroyObjects releases their controls
    // and takes them out of the hub, but does not delete them.
    if (g_pSideMenuInfos) {
        PlaceSideMenu(*g_pSideMenuInfos);
        g_pSideMenuInfos->LoadLayout(kSideMenuLayout, 0);
        g_pSideMenuInfos->SetVisible(false);
        AddChild(g_pSideMenuInfos);
    }
    if (g_pSideMenuStatistik) {
        PlaceSideMenu(*g_pSideMenuStatistik);
        g_pSideMenuStatistik->LoadLayout(kSideMenuLayout, 0);
        g_pSideMenuStatistik->SetVisible(false);
        AddChild(g_pSideMenuStatistik);
    }
    g_pSideMenu_Warehouse = MakeMenu<CSideMenu_Warehouse>(*this);
    CMenuBase::SetInitial(g_pSideMenuShip);
    // Only the current menu shows; the others would cover it with their empty background.
    for (CMenuBase* m : HubSideMenus())
        if (m != CMenuBase::GetCurrent()) m->SetVisible(false);
    AddCrisisIcons(*this);
    PlaceCrisisIcons(GetWidth());

    g_pAutoTradeParchment->Load(kParchmentLayout, 0);
    // The trade window's layout has its own file in our data set.
    g_pTradeParchment->Load("./scripts/tradeparchment.ini", 0);
    g_pCreateConvoyParchment->Load(kParchmentLayout, 0);
    g_pCrewTransferParchment->Load(kParchmentLayout, 0);
    g_pCitizenStatsParchment->Load(kParchmentLayout, 0);

    // Uses the remembered variant instead of a plain 0, so that a change made since the borders
    // were loaded also holds for the map.
    g_pSeaMap->Load(f, m_seaMapVariant);
    g_pSeaMap->InitTownMarkers();
    g_pSeaMap->SetVisible(false);
    g_pShipList->Load(kParchmentLayout, 0);
    g_pShipList->SetVisible(false);

    g_Session.GetAutosaveInterval();
    const int32_t clockFrames = m_clock->GetCollection().GetSetSize(0);
    // Shares 256 ticks among the clock's frames in whole numbers: 32 frames give 8 ticks each, 100
    // give 2. Without frames there would be a division by zero, and with more than 256 the result
    // would be 0, so both cases fall back to 256.
    m_ticksPerClockFrame =
        clockFrames > 0 && clockFrames <= 256 ? 256u / static_cast<uint32_t>(clockFrames) : 256u;
    m_lastTick = 0;
    m_dayChangePlayed = true;

    g_pTownMap->Load(f, 0);
    const C2DAnimation& bar = m_frame[kHorizontalRechtsBalken];
    // Puts the map's right edge at the display's and its lower edge level with the bar's. On a
    // display 1024 wide a map of 200 by 110 goes to x 824; with the bar at y 100 and 20 high, to y
    // 10. The map is loaded first because its own size enters the sum.
    g_pTownMap->SetPosition(GetDisplayWidth() - g_pTownMap->GetWidth(),
                            ShownAt(bar).y + bar.GetHeight() - g_pTownMap->GetHeight(), 0);

    g_pAnimationPopup = new CAnimationPopup();
    g_pAnimationPopup->Load(kAnimationLayout, 0);
    g_pAnimationPopup->SetSize(kPopupWidth, kPopupHeight, 0);
    AddChild(g_pAnimationPopup);
    g_pAnimationPopup->SetVisible(false);
    g_pVideoParchment = new CVideoParchment();
    g_pVideoParchment->Load(kAnimationLayout, 0);
    g_pVideoParchment->SetSize(kVideoWidth, kVideoHeight, 0);
    AddChild(g_pVideoParchment);
    g_pVideoParchment->SetVisible(false);
    g_pInteriorAnimation = new CInteriorAnimation();

    // The two flags are `sized` and `hidden`. Where the second is false, the screen keeps the
    // visibility it has after loading.
    g_pShipyardParchment = MakeScreen<CShipyardParchment>(true, true);
    g_pChurchParchment = MakeScreen<CChurchParchment>(true, true);
    g_pTavernParchment = MakeScreen<CTavernParchment>(true, true);
    g_pRivalKontorDialog = MakeScreen<CRivalKontorDialog>(false, true);
    g_pMarketHallParchment = MakeScreen<CMarketHallParchment>(true, true);
    g_pKontorParchment = MakeScreen<CKontorParchment>(true, true);
    g_pBankParchment = MakeScreen<CBankParchment>(true, true);
    // Does not go through MakeScreen because its layout is entry 4 of the parchment file, not
    // entry 0 of the buildings' file.
    g_pExpeditionParchment = new CExpeditionParchment();
    g_pExpeditionParchment->Load(kParchmentLayout, 4);
    g_pGuildParchment = MakeScreen<CGuildParchment>(true, false);
    g_pTownHallParchment = MakeScreen<CTownHallParchment>(true, false);
    g_pBathHouseParchment = MakeScreen<CBathHouseParchment>(true, false);
    g_pSmithyParchment = MakeScreen<CSmithyParchment>(true, false);
    g_pArsenalDialog = MakeScreen<CArsenalDialog>(false, false);
    g_pTownInfoDialog = MakeScreen<CTownInfoDialog>(false, false);
    g_pTownGateParchment = MakeScreen<CTownGateParchment>(true, false);
    g_pLandTradeParchment = MakeScreen<CLandTradeParchment>(true, false);
    g_pCelebrationDialog = new CCelebrationDialog();
    g_pHospitalDialog = new CHospitalDialog();
    g_pWellDialog = new CWellDialog();
    g_pShipNamingDialog = new CShipNamingDialog();
    g_pShipNamingDialog->Load(kBuildingLayoutFile, 0);
    g_pSchoolDialog = new CSchoolDialog();
    g_pChapelDialog = new CChapelDialog();
    g_pMintDialog = new CMintDialog();
    CDialogBG::LoadStyle(kParchmentLayout, 0);
    m_chatLine.Load(f, 0);
    m_chatLine.GetEditBox().maxLength = static_cast<int32_t>(kChatLineMax);
    ArrangeForResolution();

    m_eventNews.Clear();
    m_letterNews.Clear();
    // The news lines, then the letter notices: banners under the bar, hidden until used.
    for (auto& stack : m_newsBoxes)
        for (int32_t i = 0; i < kNewsLines; ++i) {
            CDynamicTextBox& box = stack[i];
            box.Load(f, 0);
            box.fontId = 0;
            // Line i stands i box heights below the bar: with a bar of 40 and boxes of 20 the
            // lines are at 40, 60 and 80. Each stack starts at the same height, so news and letter
            // notices share these places. The box has to be loaded before its height is asked for.
            box.SetPosition(0, m_frame[kObenLinks800].GetHeight() + i * box.GetHeight(), 100);
            box.SetVisible(false);
        }
    EnableTooltips(g_GameSettings.options[kTooltipsOption] != 0);
    ShowTooltip(false);
    m_leaveAfter = m_continueAfter = 0;
    m_lastMsPerTick = g_Session.normalMsPerTick;
    m_musicChoice.LoadTables(kMusicIniFile);
    m_creating = false;
    // From now on another CreateObjects tears this game down before it builds the next.
    m_created = true;
    return true;
}

// Lets the pictures of a town be fetched before the hub is built. A town number outside the world
// is ignored. The first call makes a view, later ones use it again, and once the hub has its own
// view that one serves instead.
void CGameScreen::PrepareTownView(uint32_t town) {
    if (town >= g_World.townCount) return;
    if (!g_pLightningView && !m_preparedView) {
        // Owned by the hub until CreateObjects hands it to the global, or until DestroyObjects
        // deletes it unused.
        m_preparedView = new CLightningView();
        m_preparedView->LoadScene();
    }
    // The view is not laid out yet: the display's size holds it.
    const CLightningView* view = g_pLightningView ? g_pLightningView : m_preparedView;
    view->PrefetchTownPictures(static_cast<int32_t>(town), GetDisplayWidth(), GetDisplayHeight());
}

// Takes the hub apart in stages: callbacks are unhooked, children detached, resources released,
// objects deleted, and the texture lists unloaded last. Detaching comes before deleting because
// the hub's list of children would otherwise hold pointers to objects that are gone.
bool CGameScreen::DestroyObjects() {
    // Cleared only when it names this hub; the two callbacks below are cleared in any case.
    if (g_Parchments.services.mainScreen == this) g_Parchments.services.mainScreen = nullptr;
    g_Parchments.services.redrawLightningView = nullptr;
    g_Parchments.services.invalidateNavMapBackground = nullptr;
    RemoveCrisisIcons(*this);
    delete[] g_pClose2DOffs;
    g_pClose2DOffs = nullptr;
    CMenuBase::UnloadStyle();
    if (g_pSideMenuStatistik) g_pSideMenuStatistik->ReleaseControls();
    if (g_pSideMenuInfos) g_pSideMenuInfos->ReleaseControls();
    RemoveChild(g_pLightningView);
    RemoveChild(g_pSeaMap);
    RemoveChild(g_pNavMap);
    for (int32_t b : {4, 5, 6, 7, 8, 10, 0, 1, 2, 3, 13, 12, 9, 11})
        RemoveChild(&m_buttons[b]);
    for (int32_t piece = kLinkerRandKarte; piece <= kUntererRandKarte; ++piece)
        RemoveChild(&m_frame[piece]);
    DropFrameCopies();
    for (int32_t b = kBtnSelectAll; b <= kBtnEndBattle; ++b)
        RemoveChild(&m_buttons[b]);

    if (g_pLightningView) g_pLightningView->Reset();
    g_HarbourScene.Reset();
    if (g_pSeaMap) g_pSeaMap->Release();
    if (g_pNavMap) g_pNavMap->ReleaseResources();
    if (g_pShipOverviewScreen) g_pShipOverviewScreen->Release();
    if (g_pLightningView) g_pLightningView->Reset();
    // The parchments close themselves (and leave the open list) when they go.
    if (g_pShipList) g_pShipList->Release();
    if (g_pTownMap) g_pTownMap->Release();
    if (g_pTradeParchment) g_pTradeParchment->Reset();
    if (g_pDialogParchment) g_pDialogParchment->Reset();
    if (g_pCreateConvoyParchment) g_pCreateConvoyParchment->Reset();
    DeleteGlobal(g_pLightningView);
    // One made for a start that never came to the hub.
    delete m_preparedView;
    m_preparedView = nullptr;
    DeleteGlobal(g_pSeaMap);
    DeleteGlobal(g_pTownMap);
    DeleteGlobal(g_pDialogParchment);
    DeleteGlobal(g_pCrewTransferParchment);
    DeleteGlobal(g_pAutoTradeParchment);
    DeleteGlobal(g_pTradeParchment);
    DeleteGlobal(g_pShipList);
    DeleteGlobal(g_pNavMap);
    // Counterpart of the call in CreateObjects, made once the navigation map has been deleted.
    SetSeaChartsOpen(false);
    ResetSeaNavigation();
    DeleteGlobal(g_pShipOverviewScreen);
    DeleteGlobal(g_pCreateConvoyParchment);
    DeleteGlobal(g_pCitizenStatsParchment);

    // The side menus: every one leaves the hub's children and the side-menu switch.
    for (CMenuBase* menu : HubSideMenus())
        RemoveChild(menu);
    DeleteMenu(g_pSideMenu_Build);
    // HubSideMenus takes this pointer as the sign that a game is held. Once it is null the two
    // menus that outlive the game are no longer listed, so the loop that detaches the menus has to
    // run before this.
    DeleteGlobal(g_pSideMenuShip);
    DeleteMenu(g_pSideMenu_Shipyard);
    DeleteMenu(g_pSideMenu_Dwelling);
    DeleteMenu(g_pSideMenu_Kontor);
    DeleteMenu(g_pSideMenu_Business);
    DeleteMenu(g_pSideMenu_MarketHall);
    DeleteMenu(g_pSideMenu_Guild);
    DeleteMenu(g_pSideMenu_Bank);
    DeleteMenu(g_pSideMenu_TownHall);
    DeleteMenu(g_pSideMenu_Church);
    DeleteMenu(g_pSideMenu_Tavern);
    DeleteMenu(g_pSideMenu_BathHouse);
    DeleteMenu(g_pSideMenu_Smithy);
    DeleteMenu(g_pSideMenu_TownGate);
    DeleteMenu(g_pSideMenu_LandTrade);
    DeleteMenu(g_pSideMenu_Warehouse);

    DeleteScreen(g_pShipyardParchment);
    DeleteScreen(g_pChurchParchment);
    DeleteScreen(g_pTavernParchment);
    DeleteScreen(g_pRivalKontorDialog);
    DeleteScreen(g_pMarketHallParchment);
    DeleteScreen(g_pKontorParchment);
    DeleteScreen(g_pBankParchment);
    DeleteScreen(g_pExpeditionParchment);
    DeleteScreen(g_pGuildParchment);
    DeleteScreen(g_pTownHallParchment);
    DeleteScreen(g_pBathHouseParchment);
    DeleteScreen(g_pSmithyParchment);
    DeleteScreen(g_pArsenalDialog);
    DeleteScreen(g_pTownInfoDialog);
    DeleteScreen(g_pCelebrationDialog);
    DeleteScreen(g_pHospitalDialog);
    DeleteScreen(g_pWellDialog);
    DeleteScreen(g_pTownGateParchment);
    DeleteScreen(g_pLandTradeParchment);
    // This dialog is cleared through Reset, where the screens around it release their controls.
    if (g_pShipNamingDialog) g_pShipNamingDialog->Reset();
    DeleteGlobal(g_pShipNamingDialog);
    DeleteScreen(g_pSchoolDialog);
    DeleteScreen(g_pChapelDialog);
    DeleteScreen(g_pMintDialog);

    // The tutorial goes with the game it explains.
    delete g_pTutorialWindow;
    g_pTutorialWindow = nullptr;
    RemoveChild(g_pAnimationPopup);
    RemoveChild(g_pVideoParchment);
    DeleteGlobal(g_pAnimationPopup);
    DeleteGlobal(g_pVideoParchment);
    DeleteGlobal(g_pInteriorAnimation);
    RemoveChild(m_purse);
    RemoveChild(m_clock);
    RemoveChild(&m_newsFlash);
    DeleteGlobal(m_purse);
    DeleteGlobal(m_clock);
    for (CQuorlenButton& b : m_buttons) {
        // Cuts the battle buttons' links to their toggles. The buttons are members of the hub and
        // outlive the game, so they are emptied here, not deleted.
        b.SetUserData(nullptr);
        b.Init();
    }
    for (int32_t piece : {kObenRechts, kObenLinks800, kHorizontalRechtsBalken, kVertikalRechtsBalken})
        m_frame[piece].Reset();
    m_newsFlash.Reset();
    for (std::string& t : m_countTexts)
        t.clear();
    m_populationText.clear();
    m_buildingText.clear();
    m_newsFlashEnd = 0;
    for (CPackedTexture*& icon : g_HubIcons)
        icon = nullptr;
    g_MissionCatalogue.Clear();
    m_musicChoice.FreeTables();
    for (CQuorlenButton& b : g_DialogButtons)
        b.Init();
    // Uses the file and number of the loading; a list that failed to load has -1 and is passed
    // over.
    if (m_textureList >= 0) g_TextureList.Unload(m_file, m_textureList);
    m_textureList = -1;
    CParchmentBase::UnloadTextures();
    m_eventNews.Clear();
    m_letterNews.Clear();
    for (auto& stack : m_newsBoxes)
        for (CDynamicTextBox& box : stack)
            box.Release();
    if (m_chatLine.IsOpen()) m_chatLine.Close();
    m_mode = kHubModeNone;
    Init();
    SetID(0);
    // The shared looks point into the texture lists unloaded above.
    ResetMenuBase();
    ResetDialogStyle();
    // Cleared at the end, so the next CreateObjects starts building without a second teardown.
    m_created = false;
    return true;
}
