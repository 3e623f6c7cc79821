#include "sidemenus/SideMenu_Infos.h"

#include "2DLib/IniCache.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "gamescreen/LetterSettingsParchment.h"

namespace {
constexpr const char* kSection = "SIDEMENU_INFOS";
} // namespace

CSideMenu_Infos::CSideMenu_Infos() = default;

CSideMenu_Infos::~CSideMenu_Infos() = default;

bool CSideMenu_Infos::LoadLayout(const char* file, int32_t /*number*/) {
    if (!file) return true;
    char buttons[260] = {}, parchment[260] = {};
    g_IniCache.GetString(kSection, "BtnFile", "./scripts/default.ini", buttons, sizeof buttons, file);
    g_IniCache.GetString(kSection, "PrmFile", "./scripts/default.ini", parchment, sizeof parchment, file);
    const int32_t first = g_IniCache.GetInt(kSection, "firstButtonID", 0, file);
    m_scrollbarId = g_IniCache.GetInt(kSection, "ScrollbarID", 0, file);
    m_dateFont = static_cast<uint16_t>(g_IniCache.GetInt(kSection, "InfoGFont", 1, file));
    m_titleFont = static_cast<uint16_t>(g_IniCache.GetInt(kSection, "InfoUFont", 0, file));
    const int32_t parchmentId = g_IniCache.GetInt(kSection, "ParchmentID", 0, file);

    const std::string buttonFile = ini2d::Unquote(buttons);
    const Point3 origin = GetOrigin();
    for (int32_t i = 0; i < kInfosButtons; ++i) {
        m_buttons[i].Load(buttonFile.c_str(), first + 1 + i);
        Point3 p;
        m_buttons[i].CDrawable::GetPosition(p);
        m_buttons[i].SetPosition(origin.x + p.x, origin.y + p.y, p.z);
    }
    if (!m_letterSettings) m_letterSettings = std::make_unique<CLetterSettingsParchment>();
    m_letterSettings->Load(ini2d::Unquote(parchment).c_str(), parchmentId);
    m_chronicle = false;
    return true;
}

void CSideMenu_Infos::OpenAtUnread() {
    m_chronicle = false;
    Show(0);
}

void CSideMenu_Infos::ShowChronicle() {
    m_chronicle = true;
    Show(0);
}

void CSideMenu_Infos::ReleaseControls() {
    for (CQuorlenButton& b : m_buttons) {
        for (CScreen* screen : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen})
            if (screen) screen->RemoveChild(&b);
        b.Init();
    }
    if (m_letterSettings) m_letterSettings->CloseControls();
    m_menuState = kMenuClosed;
    m_offset = m_previousOffset = 0;
    m_chronicle = false;
}
