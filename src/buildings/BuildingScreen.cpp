/*
 * Carries the window that the building screens derive from: it places itself over the town view,
 * holds the close button and passes painting and per-frame work to the derived class. Open
 * positions the window, calls OpenWidgets and leaves no page selected, so ShowPage has to follow
 * before DrawPage or HandlePage is called. Close undoes this through CloseWidgets, and
 * ReleaseControls also gives back the textures taken by Load.
 */
#include "buildings/BuildingScreen.h"

#include <algorithm>

#include "2DLib/DisplaySetup.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "sidemenus/SideMenuBase.h"
#include "townview/LightningView.h"

// The section pointer is kept without copying the text, so the string must outlive the screen.
CBuildingScreen::CBuildingScreen(const char* section, int32_t textureOwner, bool needsChart, bool sideMenu)
    : m_section(section ? section : ""), m_textureOwner(textureOwner), m_needsChart(needsChart),
      m_hasSideMenu(sideMenu) {
    SetSize(kBuildingScreenWidth, kBuildingScreenHeight, 0);
}

CBuildingScreen::~CBuildingScreen() {
    ReleaseControls();
}

bool CBuildingScreen::Load(const char* file, int32_t /*number*/) {
    if (!file) return false;
    // The flag keeps repeated loads from taking a second reference, and the file name is kept so
    // that ReleaseControls unloads the same list.
    if (m_textureOwner != 0 && !m_texturesHeld) {
        m_textureFile = file;
        m_texturesHeld = g_TextureList.Load(file, m_textureOwner);
    }
    m_closeButton.Load("./scripts/buttons.ini", 5);
    m_chartFile.clear();
    if (*m_section) {
        int32_t x = 0, y = 0, z = 0;
        if (ReadIniTriple(x, y, z, m_section, "Bestaet2DPos", file)) m_confirmPos = Point3{x, y, 0};
        char chart[260] = {};
        g_IniCache.GetString(m_section, "ChartFile", "", chart, sizeof chart, file);
        m_chartFile = chart;
    }
    return !(m_needsChart && m_chartFile.empty());
}

void CBuildingScreen::Draw(int32_t dest, int32_t x, int32_t y, int32_t /*z*/) {
    const int32_t left = m_pos.x + x, top = m_pos.y + y;
    if (!IsVisible() || !ryn_IsRectInClippingRegion_4i(left, top, left + m_size.x, top + m_size.y)) return;
    if (m_page == kNoPage) return;
    // Target and colour are put back after painting, so a page may change the colour without
    // affecting what is drawn next.
    const int32_t previousDest = ryn_SetRenderDest(dest);
    const uint32_t previousColour = ryn_SetConstantColor(0xFFFFFFFFu);
    DrawPage(dest, left, top);
    ryn_SetConstantColor(previousColour);
    ryn_SetRenderDest(previousDest);
}

void CBuildingScreen::Update() {
    CParchmentBase::Update();
    // With m_closeFirst a click on the close button ends the frame before the page handler can act
    // on it.
    if (m_closeFirst && m_closeButton.WasClicked()) {
        Close();
        return;
    }
    if (m_page != kNoPage) HandlePage();
    // The page handler may have closed the screen itself, hence the second look at IsOpen.
    if (!m_closeFirst && IsOpen() && m_closeButton.WasClicked()) Close();
}

Point3 CBuildingScreen::CentreOnView(int32_t width, int32_t height) {
    const CLightningView* view = g_pLightningView;
    if (!view) return Point3{0, 0, 100};
    const int32_t x = view->GetX() + (view->GetWidth() - width) / 2;
    const int32_t y = view->GetY() + (view->GetHeight() - height) / 2;
    // A view 400 pixels high would put a 510 pixel screen 55 pixels above the view's top; the
    // maximum holds it at the top edge instead.
    return Point3{x, std::max(y, view->GetY()), 100};
}

void CBuildingScreen::Open() {
    CScreen* screen = g_ScreenList.GetActiveScreen();
    if (screen && screen->FindChild(this) < 0) screen->AddChild(this);
    if (const CLightningView* view = g_pLightningView) {
        // The position must be set before OpenWidgets, which places the derived screen's controls
        // relative to m_pos. Without a view both position and town keep their earlier values.
        SetPosition(CentreOnView(kBuildingScreenWidth, kBuildingScreenHeight));
        m_town = view->GetTownIndex();
    }
    CParchmentBase::Open();
    if (screen && screen->FindChild(&m_closeButton) < 0) screen->AddChild(&m_closeButton);
    m_closeButton.SetPosition(m_pos.x + kBuildingScreenWidth - m_closeButton.GetWidth() - 3,
                              m_pos.y + kBuildingScreenHeight - m_closeButton.GetHeight() - 3, 100);
    m_closeButton.SetVisible(true);
    OpenWidgets();
    SetVisible(true);
    m_page = kNoPage;
}

void CBuildingScreen::Close() {
    CParchmentBase::Close();
    for (CScreen* screen : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen}) {
        if (!screen) continue;
        screen->RemoveChild(this);
        screen->RemoveChild(&m_closeButton);
    }
    CloseWidgets();
    m_closeButton.SetState(kStateNormal);
    SetVisible(false);
    m_page = kNoPage;
    if (m_hasSideMenu) {
        const CMenuBase* menu = CMenuBase::GetCurrent();
        // Only a menu that is open or on its way in is sent off.
        if (menu && (menu->GetMenuState() == kMenuOpen || menu->GetMenuState() == kMenuScrollingIn))
            CMenuBase::Request(nullptr, 0);
    }
}

void CBuildingScreen::Clip() {
    ryn_SubClipRect_4i(m_pos.x, m_pos.y, m_pos.x + m_size.x, m_pos.y + m_size.y);
}

void CBuildingScreen::ShowPage(int32_t page) {
    m_page = page;
    g_ScreenList.InvalidateRect(RECT{m_pos.x, m_pos.y, m_pos.x + m_size.x, m_pos.y + m_size.y});
}

void CBuildingScreen::ReleaseControls() {
    // Closing comes first, while the controls are still loaded. A repeated call is harmless for
    // the textures, since the flag is cleared once they are unloaded.
    if (IsOpen()) Close();
    m_closeButton.Init();
    m_page = kNoPage;
    if (m_texturesHeld) g_TextureList.Unload(m_textureFile.c_str(), m_textureOwner);
    m_texturesHeld = false;
}
