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
#include "gamescreen/FastForwardScreen.h"
#include "gamescreen/GameScreenObjects.h"
#include "gamescreen/TradeParchment.h"
#include "maps/NavMap.h"
#include "maps/SeaMap.h"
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
    // The screen list also runs the hub's frame in the frame in which it comes back on top.
    g_ScreenList.SetHubScreen(this);
}

CGameScreen::~CGameScreen() {
    if (m_created) DestroyObjects();
    g_ScreenList.SetHubScreen(nullptr);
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

Point3 CGameScreen::ShownAt(const CDrawable& d) {
    Point3 p, o;
    d.GetPosition(p);
    d.GetOffset(o);
    return Point3{p.x + o.x, p.y + o.y, p.z + o.z};
}

int32_t CGameScreen::GetTopLeftWidth() const {
    int32_t right = -1, layout = -1;
    const int32_t width = GetDisplayWidth();
    int32_t left = TopLeftForWidth(width, right, layout);
    // Any other width spreads the ship buttons over the narrowest piece.
    if (left < 0) return m_frame[kObenLinks800].GetWidth();
    const int32_t lw = m_frame[left].GetWidth();
    // The wide piece serves every wide mode: where the screen is narrower than the piece and
    // the top-right corner together, the side column still ends at the screen's right edge.
    const int32_t rw = m_frame[kObenRechts].GetWidth();
    if (rw > 0 && width - rw < lw) return width - rw > 0 ? width - rw : 0;
    return lw;
}

void CGameScreen::ArrangeForResolution() {
    for (int32_t piece : {kObenLinks800, kObenLinks1024, kObenLinks1280, kRechtsUnten1024, kRechtsUnten1280,
                          kHorizontalRechtsBalken, kVertikalRechtsBalken, kObenRechts})
        RemoveChild(&m_frame[piece]);
    m_overviewLayout = -1;
    if (g_pShipOverviewScreen) g_pShipOverviewScreen->Release();

    const int32_t width = GetDisplayWidth(), height = GetDisplayHeight();
    int32_t right = -1, layout = -1;
    const int32_t left = TopLeftForWidth(width, right, layout);
    C2DAnimation& top = m_frame[kObenRechts];
    C2DAnimation& vbar = m_frame[kVertikalRechtsBalken];
    C2DAnimation& hbar = m_frame[kHorizontalRechtsBalken];
    if (left >= 0) {
        const int32_t lw = GetTopLeftWidth();
        // A piece wider than its area is cut at the left, so that its right end meets the corner.
        C2DAnimation& piece = m_frame[left];
        piece.SetPosition(lw - piece.GetWidth() < 0 ? lw - piece.GetWidth() : 0, 0, piece.GetZ());
        top.SetPosition(lw, 0, top.GetZ());
        vbar.SetPosition(lw, top.GetHeight(), vbar.GetZ());
        hbar.SetPosition(lw + vbar.GetWidth(), hbar.GetY(), hbar.GetZ());
        if (right >= 0) {
            // Below the side column, where the screen is taller than the column.
            const Point3 v = ShownAt(vbar);
            m_frame[right].SetPosition(lw, v.y + vbar.GetHeight(), m_frame[right].GetZ());
            InsertChild(0, &m_frame[right]);
        }
        InsertChild(0, &m_frame[left]);
        m_overviewLayout = layout;
        if (g_pShipOverviewScreen) {
            g_pShipOverviewScreen->Load("./scripts/accelMap.ini", layout);
            g_pShipOverviewScreen->SetVisible(false);
        }
    }
    InsertChild(0, &hbar);
    InsertChild(0, &vbar);
    InsertChild(0, &top);

    // The layout works with where the pieces are drawn, each piece's own offset included.
    const Point3 t = ShownAt(top), v = ShownAt(vbar), h = ShownAt(hbar);
    const int32_t topHeight = m_frame[kObenLinks800].GetHeight();
    if (g_pLightningView) {
        g_pLightningView->SetSize(v.x, height - topHeight, 0);
        g_pLightningView->ScrollToCurrent();
        g_pLightningView->RedrawAll();
    }
    if (g_pNavMap) {
        g_pNavMap->SetSize(v.x, height - topHeight, 0);
        g_pNavMap->Recenter();
    }

    const int32_t vRight = v.x + vbar.GetWidth();
    const int32_t below = t.y + top.GetHeight();
    if (g_pTownMap) g_pTownMap->SetPosition(vRight, below, g_pTownMap->GetZ());
    C2DAnimation& lb = m_frame[kLinkerRandKarte];
    C2DAnimation& ob = m_frame[kObererRandKarte];
    C2DAnimation& rb = m_frame[kRechterRandKarte];
    C2DAnimation& ub = m_frame[kUntererRandKarte];
    lb.SetPosition(vRight, below + ob.GetHeight(), lb.GetZ());
    ob.SetPosition(lb.GetX(), below, ob.GetZ());
    rb.SetPosition(ob.GetX() + ob.GetWidth() - rb.GetWidth(), ob.GetY() + ob.GetHeight(), rb.GetZ());
    ub.SetPosition(ob.GetX(), lb.GetY() + lb.GetHeight(), ub.GetZ());
    if (g_pSeaMap) g_pSeaMap->SetPosition(lb.GetX(), ob.GetY(), g_pSeaMap->GetZ());

    CMenuBase::SetBasePosition(h.x, h.y + hbar.GetHeight(), hbar.GetWidth());
    // The strip that runs while a menu rolls stands between the rail and the menus.
    g_MenuBase.strip.SetPosition(h.x, h.y + hbar.GetHeight(), g_MenuBase.strip.GetZ());
    // Every side menu keeps the area's size, also after a change of the display mode.
    if (m_created || m_creating)
        for (CMenuBase* menu : HubSideMenus())
            PlaceSideMenu(*menu);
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
    m_buttons[kBtnTownSea].SetPosition(vbar.x, vbar.y, m_buttons[kBtnTownSea].GetZ());
    m_buttons[kBtnHouses].SetPosition(w, 0, m_buttons[kBtnHouses].GetZ());
    const int32_t width = GetDisplayWidth();
    m_buttons[kBtnCitizens].SetPosition(width == 800    ? 0
                                        : width == 1024 ? 30
                                                        : 14,
                                        0, m_buttons[kBtnCitizens].GetZ());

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
}

void CGameScreen::RequestGameEnd(bool won, uint8_t winner, bool leaveAfter, bool continueAfter) {
    m_endWon = won ? 1 : 0;
    m_endWinner = winner;
    m_leaveAfter = leaveAfter ? 1 : 0;
    m_continueAfter = continueAfter ? 1 : 0;
}
