#include "gamescreen/GameScreen.h"

#include <cstdio>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/RenderWindow.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "app/Variant.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "gamescreen/DialogBackground.h"
#include "gamescreen/DialogParchment.h"
#include "gamescreen/TradeParchment.h"
#include "maps/NavMap.h"
#include "maps/SeaMap.h"
#include "sidemenus/ShipList.h"
#include "sidemenus/SideMenuBase.h"
#include "sidemenus/SideMenu_Ship.h"
#include "townview/LightningView.h"
#include "townview/TownMap.h"

namespace {

constexpr const char* kFrameKeys[kHubFrameCount] = {
    "ObenRechtsAnim",       "ObenLinks800Anim",           "ObenLinks1024Anim",
    "ObenLinks1280Anim",    "HorizontalRechtsBalkenAnim", "VertikalRechtsBalkenAnim",
    "RechtsUnten1024Anim",  "RechtsUnten1280Anim",        "LinkerRandKarteAnim",
    "RechterRandKarteAnim", "ObererRandKarteAnim",        "UntererRandKarteAnim"};

constexpr const char* kButtonKeys[kHubButtonCount] = {
    "SchiffeAnkerBtn", "SchiffeSeeBtn",  "KonvoiAnkerBtn",  "KonvoiSeeBtn",  "VorlaufBtn",
    "OptionenBtn",     "NSpielerBtn",    "NachrichtenBtn",  "BauBtn",        "TownQuitBtn",
    "SeeTownBtn",      "ShipListBtn",    "EinwohnerAnimID", "HausAnimID",    "SelectAllBtnID",
    "KapernBtnID",     "PluendernBtnID", "FliehenBtnID",    "AufgebenBtnID", "BeendenBtnID"};

constexpr const char* kIconKeys[kHubIconCount] = {"OrlogTexID",     "KonvoiTexID",       "PirateTexID",
                                                  "AngebotenTexID", "GildeTexID",        "AusbauTexID",
                                                  "HealthTexID",    "Auslieg_BlockTexID"};

// Seven view flags per "DETAILS" level.
constexpr uint8_t kDetailRows[4][kViewDetailFlags] = {
    {0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 1, 0}, {1, 1, 1, 0, 1, 1, 0}, {1, 1, 1, 1, 1, 1, 1}};

constexpr int32_t kDetailsOption = 5;
constexpr int32_t kTooltipsOption = 6;
constexpr int32_t kChatLineHeight = 18;

int32_t IniInt(const char* section, const char* key, const char* file) {
    return g_IniCache.GetInt(section, key, 0, file);
}

template <typename T> void DeleteGlobal(T*& p) {
    delete p;
    p = nullptr;
}

Point3 Pos(const CDrawable& d) {
    Point3 p;
    d.GetPosition(p);
    return p;
}

} // namespace

CGameScreen::CGameScreen() {
    SetID(0);
    ResetState();
    // The screen list also runs the hub's frame in the frame in which it comes back on top.
    g_ScreenList.SetHubScreen(this);
}

CGameScreen::~CGameScreen() {
    if (m_created) DestroyObjects();
    g_ScreenList.SetHubScreen(nullptr);
}

bool CreateGameObjects(const char* file, uint32_t index) {
    return g_pGameScreen && g_pGameScreen->CreateObjects(file, index);
}

void CGameScreen::ResetState() {
    m_moneyDisplayed = 0;
    m_moneySeen = 0;
    m_moneyText = "0";
    m_lastTick = 0;
    for (int32_t& c : m_counts)
        c = -1;
    m_population = m_buildings = 0;
    m_populationText = m_buildingText = "0";
    m_place = kHubNoPlace;
}

bool CGameScreen::CreateObjects(const char* file, uint32_t index) {
    if (m_created) DestroyObjects();
    m_file = file ? file : "";
    m_lostServer = g_Session.localPlayerId != 0 ? 1 : 0;
    for (int32_t i = 0; i < 6; ++i)
        g_DialogButtons[i].Load("./scripts/buttons.ini", i);

    g_pLightningView = new CLightningView();
    g_pSeaMap = new CSeaMap();
    g_pTownMap = new CTownMap();
    g_pDialogParchment = new CDialogParchment();
    g_pTradeParchment = new CTradeParchment();
    g_pShipList = new CShipList();
    g_pNavMap = new CNavMap();

    char section[32];
    std::snprintf(section, sizeof section, "Gamescreen%u", index);
    const char* f = m_file;
    g_pClose2DOffs = new int32_t[3]{0, 0, 0};
    {
        char buffer[64];
        g_IniCache.GetString(section, "Close2DOffs", "0 0 0", buffer, sizeof buffer, f);
        std::sscanf(buffer, "%i %i %i", &g_pClose2DOffs[0], &g_pClose2DOffs[1], &g_pClose2DOffs[2]);
    }

    CScreen::Load(f, static_cast<int32_t>(index));
    // Loaded in the order the layout expects; the map borders come with the buttons.
    const int32_t frameOrder[] = {kHorizontalRechtsBalken, kObenLinks800,   kObenRechts,
                                  kVertikalRechtsBalken,   kObenLinks1024,  kObenLinks1280,
                                  kRechtsUnten1024,        kRechtsUnten1280};
    for (int32_t piece : frameOrder)
        m_frame[piece].Load(f, IniInt(section, kFrameKeys[piece], f));
    g_ScreenList.PushScreen(this, GetID());
    g_ScreenList.RemoveScreen(this);
    CParchmentBase::LoadTextures();
    ResetState();

    for (int32_t i = 0; i < kHubIconCount; ++i)
        g_HubIcons[i] = g_TextureList.FindTexture(IniInt(section, kIconKeys[i], f));

    m_topBarYSpacing = IniInt(section, "TopBarYSpacing", f);
    m_moneyUpdateMs = IniInt(section, "MoneyUpdateMS", f);
    m_topFont = IniInt(section, "TopFontID", f);
    m_newsDurationMs = IniInt(section, "NewsDurationMS", f);

    m_newsFlash.Load(f, IniInt(section, "NewsAnimID", f));
    const int32_t buttonOrder[] = {0, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 12};
    for (int32_t b : buttonOrder)
        m_buttons[b].Load(f, IniInt(section, kButtonKeys[b], f));
    m_buttons[kBtnHouses].Enable(true);
    m_buttons[kBtnCitizens].Enable(true);
    for (int32_t piece = kLinkerRandKarte; piece <= kUntererRandKarte; ++piece)
        m_frame[piece].Load(f, IniInt(section, kFrameKeys[piece], f));
    for (int32_t b = kBtnSelectAll; b <= kBtnEndBattle; ++b)
        m_buttons[b].Load(f, IniInt(section, kButtonKeys[b], f));
    for (int32_t i = 0; i < 5; ++i) {
        m_battleToggles[i].Clear();
        m_buttons[kBtnBoard + i].SetUserData(&m_battleToggles[i]);
    }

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

    g_pLightningView->LoadScene();
    const uint8_t details = g_GameSettings.options[kDetailsOption];
    g_pLightningView->ApplyOptions(kDetailRows[details < 4 ? details : 3]);
    CMenuBase::LoadStyle();
    // The strip stands above the side menus on the hub, whichever screen is on top just now.
    if (CScreen* top = g_ScreenList.GetActiveScreen(); top && top != this)
        top->RemoveChild(&g_MenuBase.strip);
    if (FindChild(&g_MenuBase.strip) < 0) AddChild(&g_MenuBase.strip);

    // Side menus: only the ship menu exists so far; it takes the side-menu area.
    g_pSideMenuShip = new CSideMenu_Ship();
    g_pSideMenuShip->Load("./scripts/sidemenu.ini", 0);
    AddChild(g_pSideMenuShip);
    ArrangeForResolution();
    g_pDialogParchment->Load("./scripts/parchment.ini", 0);
    // The trade window's layout has its own file in our data set.
    g_pTradeParchment->Load("./scripts/tradeparchment.ini", 0);

    g_pSeaMap->Load(f, 0);
    g_pSeaMap->InitTownMarkers();
    g_pSeaMap->SetVisible(false);
    g_pShipList->Load("./scripts/parchment.ini", 0);
    g_pShipList->SetVisible(false);

    g_Session.GetAutosaveInterval();
    const int32_t clockFrames = m_clock->GetCollection().GetSetSize(0);
    m_ticksPerClockFrame =
        clockFrames > 0 && clockFrames <= 256 ? 256u / static_cast<uint32_t>(clockFrames) : 256u;
    m_lastTick = 0;
    m_dayChangePlayed = true;

    g_pTownMap->Load(f, 0);
    const Point3 bar = Pos(m_frame[kHorizontalRechtsBalken]);
    g_pTownMap->SetPosition(GetDisplayWidth() - g_pTownMap->GetWidth(),
                            bar.y + m_frame[kHorizontalRechtsBalken].GetHeight() - g_pTownMap->GetHeight(),
                            0);
    CDialogBG::LoadStyle("./scripts/parchment.ini", 0);
    ArrangeForResolution();

    m_eventNews.Clear();
    m_letterNews.Clear();
    m_chatOpen = false;
    m_chatText.clear();
    EnableTooltips(g_GameSettings.options[kTooltipsOption] != 0);
    ShowTooltip(false);
    m_leaveAfter = m_continueAfter = 0;
    m_lastMsPerTick = g_Session.normalMsPerTick;
    m_created = true;
    return true;
}

bool CGameScreen::DestroyObjects() {
    delete[] g_pClose2DOffs;
    g_pClose2DOffs = nullptr;
    CMenuBase::UnloadStyle();
    RemoveChild(g_pLightningView);
    RemoveChild(g_pSeaMap);
    RemoveChild(g_pNavMap);
    RemoveChild(g_pTownMap);
    RemoveChild(g_pSideMenuShip);
    for (CQuorlenButton& b : m_buttons)
        RemoveChild(&b);
    for (int32_t piece = kLinkerRandKarte; piece <= kUntererRandKarte; ++piece)
        RemoveChild(&m_frame[piece]);
    if (g_pLightningView) g_pLightningView->Reset();
    if (g_pSeaMap) g_pSeaMap->Release();
    if (g_pNavMap) g_pNavMap->ReleaseResources();
    if (g_pShipList) g_pShipList->Release();
    if (g_pTradeParchment) g_pTradeParchment->Reset();
    if (g_pTownMap) g_pTownMap->Release();
    if (g_pDialogParchment) g_pDialogParchment->Reset();
    DeleteGlobal(g_pLightningView);
    DeleteGlobal(g_pSeaMap);
    DeleteGlobal(g_pTownMap);
    DeleteGlobal(g_pDialogParchment);
    DeleteGlobal(g_pTradeParchment);
    DeleteGlobal(g_pShipList);
    DeleteGlobal(g_pNavMap);
    DeleteGlobal(g_pSideMenuShip);
    RemoveChild(m_purse);
    RemoveChild(m_clock);
    RemoveChild(&m_newsFlash);
    DeleteGlobal(m_purse);
    DeleteGlobal(m_clock);
    for (CQuorlenButton& b : m_buttons) {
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
    for (CQuorlenButton& b : g_DialogButtons)
        b.Init();
    if (!m_file.IsEmpty()) g_TextureList.Unload(m_file, GetID() + 1000);
    CParchmentBase::UnloadTextures();
    m_eventNews.Clear();
    m_letterNews.Clear();
    m_chatOpen = false;
    m_mode = kHubModeNone;
    Init();
    SetID(0);
    // The shared looks point into the texture lists unloaded above.
    ResetMenuBase();
    ResetDialogStyle();
    m_created = false;
    return true;
}

int32_t CGameScreen::TopLeftForWidth(int32_t width, int32_t& bottomRight, int32_t& layout) const {
    if (width == 800) {
        bottomRight = -1;
        layout = 0;
        return kObenLinks800;
    }
    if (width == 1024) {
        bottomRight = kRechtsUnten1024;
        layout = 1;
        return kObenLinks1024;
    }
    // Display mode 2 (1280 x 1024) takes the wide pieces too, whatever mode 1 is in this build.
    if (width == g_VariantMode1.width || width == 1280) {
        bottomRight = kRechtsUnten1280;
        layout = 2;
        return kObenLinks1280;
    }
    bottomRight = -1;
    layout = -1;
    return -1;
}

void CGameScreen::ArrangeForResolution() {
    for (int32_t piece : {kObenLinks800, kObenLinks1024, kObenLinks1280, kRechtsUnten1024, kRechtsUnten1280,
                          kHorizontalRechtsBalken, kVertikalRechtsBalken, kObenRechts})
        RemoveChild(&m_frame[piece]);
    m_overviewLayout = -1;

    const int32_t width = GetDisplayWidth(), height = GetDisplayHeight();
    int32_t right = -1, layout = -1;
    const int32_t left = TopLeftForWidth(width, right, layout);
    C2DAnimation& top = m_frame[kObenRechts];
    C2DAnimation& vbar = m_frame[kVertikalRechtsBalken];
    C2DAnimation& hbar = m_frame[kHorizontalRechtsBalken];
    if (left >= 0) {
        const int32_t lw = m_frame[left].GetWidth();
        top.SetPosition(lw, 0, top.GetZ());
        vbar.SetPosition(lw, top.GetHeight(), vbar.GetZ());
        hbar.SetPosition(lw + vbar.GetWidth(), hbar.GetY(), hbar.GetZ());
        if (right >= 0) InsertChild(0, &m_frame[right]);
        InsertChild(0, &m_frame[left]);
        m_overviewLayout = layout;
    }
    InsertChild(0, &hbar);
    InsertChild(0, &vbar);
    InsertChild(0, &top);

    const int32_t topHeight = m_frame[kObenLinks800].GetHeight();
    if (g_pLightningView) {
        g_pLightningView->SetSize(vbar.GetX(), height - topHeight, 0);
        g_pLightningView->ScrollToCurrent();
        g_pLightningView->RedrawAll();
    }
    if (g_pNavMap) {
        g_pNavMap->SetSize(vbar.GetX(), height - topHeight, 0);
        g_pNavMap->Recenter();
    }

    const int32_t vRight = vbar.GetX() + vbar.GetWidth();
    if (g_pTownMap) g_pTownMap->SetPosition(vRight, top.GetHeight(), g_pTownMap->GetZ());
    C2DAnimation& lb = m_frame[kLinkerRandKarte];
    C2DAnimation& ob = m_frame[kObererRandKarte];
    C2DAnimation& rb = m_frame[kRechterRandKarte];
    C2DAnimation& ub = m_frame[kUntererRandKarte];
    lb.SetPosition(vRight, top.GetHeight() + ob.GetHeight(), lb.GetZ());
    ob.SetPosition(lb.GetX(), top.GetHeight(), ob.GetZ());
    rb.SetPosition(ob.GetX() + ob.GetWidth() - rb.GetWidth(), ob.GetY() + ob.GetHeight(), rb.GetZ());
    ub.SetPosition(ob.GetX(), lb.GetY() + lb.GetHeight(), ub.GetZ());
    if (g_pSeaMap) g_pSeaMap->SetPosition(lb.GetX(), ob.GetY(), g_pSeaMap->GetZ());

    CMenuBase::SetBasePosition(hbar.GetX(), hbar.GetY() + hbar.GetHeight(), hbar.GetWidth());
    // The side-menu area: below the horizontal bar down to the vertical bar's bottom.
    if (g_pSideMenuShip) {
        const int32_t areaTop = hbar.GetY() + hbar.GetHeight();
        g_pSideMenuShip->SetPosition(hbar.GetX(), areaTop, g_pSideMenuShip->GetZ());
        const int32_t areaHeight = vbar.GetY() + vbar.GetHeight() - areaTop;
        g_pSideMenuShip->SetSize(hbar.GetWidth(), areaHeight > 0 ? areaHeight : 0, 0);
    }
    (void)kChatLineHeight;
    LayoutButtons();
    for (int32_t i = 0; i < GetChildCount(); ++i) {
        CDrawable* c = GetChild(i);
        Point3 p;
        c->GetPosition(p);
        SetChildOffset(i, p.x, p.y, p.z);
    }
}

void CGameScreen::LayoutButtons() {
    int32_t right = -1, layout = -1;
    int32_t left = TopLeftForWidth(GetDisplayWidth(), right, layout);
    // Any other width spreads the ship buttons over the narrowest piece.
    if (left < 0) left = kObenLinks800;
    const int32_t w = m_frame[left].GetWidth();
    const int32_t m = w / 6;
    const int32_t g = (w - 2 * m - m_buttons[0].GetWidth() - m_buttons[1].GetWidth() -
                       m_buttons[3].GetWidth() - m_buttons[2].GetWidth()) /
                      3;
    int32_t x = m;
    for (int32_t b = 0; b < 4; ++b) {
        m_buttons[b].SetPosition(x, 0, m_buttons[b].GetZ());
        x += m_buttons[b].GetWidth() + g;
    }
    const Point3 top = Pos(m_frame[kObenRechts]);
    if (m_purse) m_purse->SetPosition(top.x, top.y, m_purse->GetZ());
    if (m_clock) m_clock->SetPosition(top.x, top.y, m_clock->GetZ());
    const Point3 vbar = Pos(m_frame[kVertikalRechtsBalken]);
    m_buttons[kBtnTownSea].SetPosition(vbar.x, vbar.y, m_buttons[kBtnTownSea].GetZ());
    m_buttons[kBtnHouses].SetPosition(w, 0, m_buttons[kBtnHouses].GetZ());
    const int32_t width = GetDisplayWidth();
    m_buttons[kBtnCitizens].SetPosition(width == 800    ? 0
                                        : width == 1024 ? 30
                                                        : 14,
                                        0, m_buttons[kBtnCitizens].GetZ());

    const Point3 p = Pos(m_frame[kHorizontalRechtsBalken]);
    const int32_t bw = m_frame[kHorizontalRechtsBalken].GetWidth();
    int32_t gap = (bw - m_buttons[8].GetWidth() - m_buttons[4].GetWidth() - m_buttons[7].GetWidth() -
                   m_buttons[5].GetWidth() - m_buttons[9].GetWidth() - m_buttons[11].GetWidth()) /
                  7;
    x = p.x + gap;
    for (int32_t b : {11, 4, 7, 8, 9, 5}) {
        m_buttons[b].SetPosition(x, p.y, m_buttons[b].GetZ());
        if (b == kBtnFastForward)
            m_buttons[kBtnNextPlayer].SetPosition(x, p.y, m_buttons[kBtnNextPlayer].GetZ());
        if (b == kBtnMessages) m_newsFlash.SetPosition(x, p.y, m_newsFlash.GetZ());
        x += m_buttons[b].GetWidth() + gap;
    }
    int32_t used = 0;
    for (int32_t b = kBtnSelectAll; b <= kBtnEndBattle; ++b)
        used += m_buttons[b].GetWidth();
    gap = (bw - used) / 7;
    x = p.x + gap;
    for (int32_t b = kBtnSelectAll; b <= kBtnEndBattle; ++b) {
        m_buttons[b].SetPosition(x, p.y, m_buttons[b].GetZ());
        x += m_buttons[b].GetWidth() + gap;
    }
}

void CGameScreen::RequestGameEnd(bool won, uint8_t winner, bool leaveAfter, bool continueAfter) {
    m_endWon = won ? 1 : 0;
    m_endWinner = winner;
    m_leaveAfter = leaveAfter ? 1 : 0;
    m_continueAfter = continueAfter ? 1 : 0;
}
