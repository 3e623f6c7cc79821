#include "sidemenus/SideMenu_Statistik.h"

#include <string>

#include "2DLib/IniCache.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/RynFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"

namespace {
constexpr const char* kSection = "SIDEMENU_STATISTIK";
constexpr int32_t kTitleFont = 3;
} // namespace

bool CSideMenu_Statistik::LoadLayout(const char* file, int32_t /*number*/) {
    if (!file) return true;
    char buttons[260] = {};
    g_IniCache.GetString(kSection, "BtnFile", "./scripts/default.ini", buttons, sizeof buttons, file);
    const int32_t first = g_IniCache.GetInt(kSection, "firstButtonID", 0, file);
    m_parchmentId = g_IniCache.GetInt(kSection, "ParchmentID", 0, file);
    const std::string buttonFile = ini2d::Unquote(buttons);
    const Point3 origin = GetOrigin();
    for (int32_t i = 0; i < kStatGroupButtons; ++i) {
        m_groupButtons[i].Load(buttonFile.c_str(), first + i);
        m_groupButtons[i].SetPosition(origin.x, origin.y, m_groupButtons[i].GetZ());
    }
    m_rows[0].Load("./scripts/buttons.ini", 4);
    for (int32_t i = 1; i < kStatRows; ++i)
        m_rows[0].CopyTo(m_rows[i]);
    for (int32_t i = 0; i < kStatRows; ++i) {
        m_rows[i].SetTextColors(0xFF000000, 0xFF0020CC, m_rows[i].GetDisabledColor());
        m_rowStates[i].Clear();
        m_rows[i].SetUserData(&m_rowStates[i]);
        m_rows[i].SetType(kButtonCheck);
    }
    const CRynFont* font = GetFont(kTitleFont);
    m_titleFontHeight = static_cast<uint16_t>(font ? font->GetHeight() : 0);
    m_group = kStatInitialGroup;
    m_controlsAdded = false;
    return true;
}

void CSideMenu_Statistik::Activate() {
    if (CMenuBase::GetCurrent() != this || m_menuState == kMenuScrollingOut) Request(this, 0);
}

void CSideMenu_Statistik::Deactivate() {
    if (CMenuBase::GetCurrent() == this && m_menuState != kMenuClosed) Request(nullptr, 0);
}

void CSideMenu_Statistik::ReleaseControls() {
    for (CScreen* screen : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen}) {
        if (!screen) continue;
        for (CQuorlenButton& b : m_groupButtons)
            screen->RemoveChild(&b);
        for (CQuorlenButton& b : m_rows)
            screen->RemoveChild(&b);
    }
    for (CQuorlenButton& b : m_groupButtons)
        b.Init();
    for (int32_t i = 0; i < kStatRows; ++i) {
        m_rows[i].Init();
        m_rowStates[i].Clear();
    }
    m_controlsAdded = false;
    m_menuState = kMenuClosed;
    m_offset = m_previousOffset = 0;
}
