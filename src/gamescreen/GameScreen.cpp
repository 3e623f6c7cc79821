#include "gamescreen/GameScreen.h"

#include <algorithm>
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
#include "gamescreen/FastForwardScreen.h"
#include "gamescreen/GameScreenObjects.h"
#include "gamescreen/TradeParchment.h"
#include "maps/NavMap.h"
#include "maps/SeaMap.h"
#include "sidemenus/TownCrisisIcon.h"
#include "sidemenus/ShipList.h"
#include "sidemenus/SideMenuBase.h"
#include "sidemenus/SideMenu_Infos.h"
#include "sidemenus/SideMenu_Ship.h"
#include "sidemenus/SideMenu_Statistik.h"
#include "townview/LightningView.h"
#include "townview/TownMap.h"

namespace {

constexpr int32_t kChatLineHeight = 18;

} // namespace

CGameScreen::CGameScreen() {
    SetID(0);
    // The messages and statistics menus live as long as the hub, across games.
    if (!g_pSideMenuInfos && !g_pSideMenuStatistik) {
        g_pSideMenuInfos = new CSideMenu_Infos();
        g_pSideMenuStatistik = new CSideMenu_Statistik();
        m_ownsRunMenus = true;
    }
    ResetState();
    SetViewNotify(&m_notices);
    // The screen list also runs the hub's frame in the frame in which it comes back on top.
    g_ScreenList.SetHubScreen(this);
}

CGameScreen::~CGameScreen() {
    if (m_created) DestroyObjects();
    delete m_preparedView;
    if (g_Parchments.services.mainScreen == this) g_Parchments.services.mainScreen = nullptr;
    g_ScreenList.SetHubScreen(nullptr);
    SetViewNotify(nullptr);
    if (m_ownsRunMenus) {
        delete g_pSideMenuInfos;
        g_pSideMenuInfos = nullptr;
        delete g_pSideMenuStatistik;
        g_pSideMenuStatistik = nullptr;
    }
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

int32_t OverviewLayoutFor(int32_t width, int32_t height) {
    if (width <= 800 && height <= 600) return 0;
    return width <= 1024 && height <= 768 ? 1 : 2;
}

HubLayout ComputeHubLayout(int32_t width, int32_t height, const HubPieceSize (&sizes)[kHubFrameCount],
                           int32_t railY) {
    HubLayout l;
    // The pieces of the nearest layout at least as wide as the display.
    const int32_t family = width <= 800 ? 0 : width <= 1024 ? 1 : 2;
    static constexpr int32_t kTopLeft[] = {kObenLinks800, kObenLinks1024, kObenLinks1280};
    static constexpr int32_t kCitizensX[] = {0, 30, 14};
    l.topLeft = kTopLeft[family];
    l.citizensX = kCitizensX[family];
    l.overview = OverviewLayoutFor(width, height);

    const HubPieceSize corner = sizes[kObenRechts], vbar = sizes[kVertikalRechtsBalken];
    l.columnX = std::max(0, width - corner.width);
    const int32_t topHeight = sizes[kObenLinks800].height;
    l.townView = RECT{0, topHeight, l.columnX, std::max(topHeight, height)};

    // The top bar ends at the corner; a piece wider than its area is cut at the left, a
    // narrower one is repeated leftward.
    const int32_t tw = sizes[l.topLeft].width;
    l.places.push_back({l.topLeft, l.columnX - tw, 0});
    for (int32_t x = l.columnX - tw; tw > 0 && x > 0; x -= tw)
        l.places.push_back({l.topLeft, x - tw, 0});
    // Below the column's bar, down to the bottom of the display: plain planks, cut wherever the
    // display ends, and over them the compass panel, centred in the room left and only where it
    // shows whole. Earlier places are drawn over later ones.
    const int32_t columnBottom = corner.height + vbar.height;
    if (columnBottom < height) {
        const int32_t room = height - columnBottom;
        const int32_t ch = sizes[kRechtsUnten1024].height;
        if (ch > 0 && ch <= room) {
            l.bottomRight = kRechtsUnten1024;
            l.places.push_back({kRechtsUnten1024, l.columnX, columnBottom + (room - ch) / 2});
        }
        if (ch != room) {
            const int32_t bh = sizes[kRechtsUnten1280].height;
            l.places.push_back({kRechtsUnten1280, l.columnX, columnBottom});
            for (int32_t y = columnBottom + bh; bh > 0 && y < height; y += bh)
                l.places.push_back({kRechtsUnten1280, l.columnX, y});
        }
    }
    l.places.push_back({kHorizontalRechtsBalken, l.columnX + vbar.width, railY});
    l.places.push_back({kVertikalRechtsBalken, l.columnX, corner.height});
    l.places.push_back({kObenRechts, l.columnX, 0});
    return l;
}

HubLayout CGameScreen::LayoutForDisplay() const {
    HubPieceSize sizes[kHubFrameCount];
    for (int32_t i = 0; i < kHubFrameCount; ++i)
        sizes[i] = HubPieceSize{m_frame[i].GetWidth(), m_frame[i].GetHeight()};
    // The rail lies under the sea map's window, which the borders frame.
    const int32_t map =
        sizes[kObererRandKarte].height + sizes[kLinkerRandKarte].height + sizes[kUntererRandKarte].height;
    return ComputeHubLayout(GetDisplayWidth(), GetDisplayHeight(), sizes,
                            map > 0 ? sizes[kObenRechts].height + map
                                    : ShownAt(m_frame[kHorizontalRechtsBalken]).y);
}

void CGameScreen::DropFrameCopies() {
    for (std::unique_ptr<C2DAnimation>& copy : m_frameCopies)
        RemoveChild(copy.get());
    m_frameCopies.clear();
}

Point3 CGameScreen::ShownAt(const CDrawable& d) {
    Point3 p, o;
    d.GetPosition(p);
    d.GetOffset(o);
    return Point3{p.x + o.x, p.y + o.y, p.z + o.z};
}

int32_t CGameScreen::GetTopLeftWidth() const {
    return std::max(0, GetDisplayWidth() - m_frame[kObenRechts].GetWidth());
}

void CGameScreen::ArrangeForResolution() {
    for (int32_t piece : {kObenLinks800, kObenLinks1024, kObenLinks1280, kRechtsUnten1024, kRechtsUnten1280,
                          kHorizontalRechtsBalken, kVertikalRechtsBalken, kObenRechts})
        RemoveChild(&m_frame[piece]);
    DropFrameCopies();
    m_overviewLayout = -1;
    if (g_pShipOverviewScreen) g_pShipOverviewScreen->Release();

    const int32_t width = GetDisplayWidth(), height = GetDisplayHeight();
    // The hub covers the whole display, whatever size it was loaded at.
    CDrawable::SetPosition(0, 0, GetZ());
    SetSize(width, height, 0);
    // The full sea map pushes the side menus down by what it outgrew the map area; where the
    // display is shorter than the column that leaves them, the smaller map keeps their room.
    const bool room = height >= m_frame[kObenRechts].GetHeight() + m_frame[kVertikalRechtsBalken].GetHeight();
    if (m_created || m_creating) UseSeaMapVariant(room ? 0 : 1);
    m_layout = LayoutForDisplay();
    C2DAnimation& top = m_frame[kObenRechts];
    C2DAnimation& vbar = m_frame[kVertikalRechtsBalken];
    C2DAnimation& hbar = m_frame[kHorizontalRechtsBalken];
    bool placed[kHubFrameCount] = {};
    for (const HubPiecePlace& p : m_layout.places) {
        C2DAnimation* piece = &m_frame[p.piece];
        if (placed[p.piece]) {
            m_frameCopies.push_back(std::make_unique<C2DAnimation>());
            piece = m_frameCopies.back().get();
            piece->Load(static_cast<const char*>(m_file), m_frameIds[p.piece]);
        }
        placed[p.piece] = true;
        // Placed where it is drawn, the offset it was loaded with included.
        Point3 offset;
        piece->GetOffset(offset);
        piece->SetPosition(p.x - offset.x, p.y - offset.y, piece->GetZ());
        InsertChild(0, piece);
    }
    m_overviewLayout = m_layout.overview;
    if (g_pShipOverviewScreen) {
        g_pShipOverviewScreen->Load("./scripts/accelMap.ini", m_layout.overview);
        g_pShipOverviewScreen->SetVisible(false);
    }

    // The layout works with where the pieces are drawn, each piece's own offset included.
    const Point3 t = ShownAt(top), v = ShownAt(vbar), h = ShownAt(hbar);
    const RECT& view = m_layout.townView;
    if (g_pLightningView) {
        g_pLightningView->SetPosition(view.left, view.top, g_pLightningView->GetZ());
        g_pLightningView->SetSize(view.right - view.left, view.bottom - view.top, 0);
        g_pLightningView->ScrollToCurrent();
        g_pLightningView->RedrawAll();
    }
    if (g_pNavMap) {
        g_pNavMap->SetPosition(view.left, view.top, g_pNavMap->GetZ());
        g_pNavMap->SetSize(view.right - view.left, view.bottom - view.top, 0);
        g_pNavMap->Recenter();
    }

    const int32_t below = t.y + top.GetHeight();
    C2DAnimation& lb = m_frame[kLinkerRandKarte];
    C2DAnimation& ob = m_frame[kObererRandKarte];
    C2DAnimation& rb = m_frame[kRechterRandKarte];
    C2DAnimation& ub = m_frame[kUntererRandKarte];
    // The borders frame the sea map's window at the column's right end; the window is wider
    // than the column right of the bar, so it covers the bar's inner edge.
    lb.SetPosition(std::max(m_layout.columnX, t.x + top.GetWidth() - ob.GetWidth()), below + ob.GetHeight(),
                   lb.GetZ());
    ob.SetPosition(lb.GetX(), below, ob.GetZ());
    rb.SetPosition(ob.GetX() + ob.GetWidth() - rb.GetWidth(), ob.GetY() + ob.GetHeight(), rb.GetZ());
    ub.SetPosition(ob.GetX(), lb.GetY() + lb.GetHeight(), ub.GetZ());
    if (g_pTownMap) {
        // The town map fills what the borders frame, its picture centred there.
        const int32_t innerW = rb.GetX() - (lb.GetX() + lb.GetWidth()), innerH = lb.GetHeight();
        if (innerW > 0 && innerH > 0) g_pTownMap->SetSize(innerW, innerH, 0);
        g_pTownMap->SetPosition(lb.GetX() + lb.GetWidth(), lb.GetY(), g_pTownMap->GetZ());
    }
    if (g_pSeaMap) g_pSeaMap->SetPosition(lb.GetX(), ob.GetY(), g_pSeaMap->GetZ());

    CMenuBase::SetBasePosition(h.x, h.y + hbar.GetHeight(), hbar.GetWidth());
    // The strip that runs while a menu rolls stands between the rail and the menus.
    g_MenuBase.strip.SetPosition(h.x, h.y + hbar.GetHeight(), g_MenuBase.strip.GetZ());
    // Every side menu keeps the area's size, also after a change of the display mode.
    if (m_created || m_creating)
        for (CMenuBase* menu : HubSideMenus())
            PlaceSideMenu(*menu);
    if (m_created || m_creating) PlaceCrisisIcons(width);
    m_chatLine.Place(Point3{0, height - kChatLineHeight, m_chatLine.GetZ()}, v.x);
    LayoutButtons();
}

void CGameScreen::LayoutButtons() {
    const int32_t w = GetTopLeftWidth();
    const int32_t m = w / 6;
    const int32_t g = (w - 2 * m - m_buttons[0].GetWidth() - m_buttons[1].GetWidth() -
                       m_buttons[3].GetWidth() - m_buttons[2].GetWidth()) /
                      3;
    int32_t x = m;
    for (int32_t b = 0; b < 4; ++b) {
        m_buttons[b].SetPosition(x, 0, m_buttons[b].GetZ());
        x += m_buttons[b].GetWidth() + g;
    }
    // Purse and clock stand at the corner; the offsets they were loaded with place them in it.
    const Point3 top = ShownAt(m_frame[kObenRechts]);
    if (m_purse) m_purse->SetPosition(top.x, top.y, m_purse->GetZ());
    if (m_clock) m_clock->SetPosition(top.x, top.y, m_clock->GetZ());
    const Point3 vbar = ShownAt(m_frame[kVertikalRechtsBalken]);
    // Where the sea map covers the bar's top, the town/sea switch stands on the bar beside the rail.
    const Point3 rail = ShownAt(m_frame[kHorizontalRechtsBalken]);
    const bool covered =
        m_frame[kObererRandKarte].GetX() < vbar.x + m_frame[kVertikalRechtsBalken].GetWidth();
    m_buttons[kBtnTownSea].SetPosition(vbar.x, covered ? std::max(vbar.y, rail.y) : vbar.y,
                                       m_buttons[kBtnTownSea].GetZ());
    m_buttons[kBtnHouses].SetPosition(w, 0, m_buttons[kBtnHouses].GetZ());
    m_buttons[kBtnCitizens].SetPosition(m_layout.citizensX, 0, m_buttons[kBtnCitizens].GetZ());

    const Point3 p = ShownAt(m_frame[kHorizontalRechtsBalken]);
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
    // The end button takes the strike button's place: only one of them shows.
    m_buttons[kBtnEndBattle].SetPosition(m_buttons[kBtnGiveUp].GetX(), p.y, m_buttons[kBtnEndBattle].GetZ());
}

void CGameScreen::RequestGameEnd(bool won, uint8_t winner, bool leaveAfter, bool continueAfter) {
    m_endWon = won ? 1 : 0;
    m_endWinner = winner;
    m_leaveAfter = leaveAfter ? 1 : 0;
    m_continueAfter = continueAfter ? 1 : 0;
}
