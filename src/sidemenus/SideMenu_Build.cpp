#include "sidemenus/SideMenu_Build.h"

#include <string>

#include "2DLib/IniCache.h"

namespace {
constexpr const char* kSection = "SIDEMENU_BUILD";
} // namespace

bool CSideMenu_Build::Load(const char* file, int32_t /*number*/) {
    if (!file) return true;
    char buttons[260] = {};
    g_IniCache.GetString(kSection, "BtnFile", "./scripts/default.ini", buttons, sizeof buttons, file);
    m_headlineY = g_IniCache.GetInt(kSection, "HeadlineY", 0, file);
    m_margin = g_IniCache.GetInt(kSection, "Seitenrand", 0, file);
    m_columnWidth = g_IniCache.GetInt(kSection, "Spaltenbreite", 0, file);
    m_moneyTexture = g_IniCache.GetInt(kSection, "MoneyTexID", 0, file);
    const int32_t first = g_IniCache.GetInt(kSection, "firstButtonID", 0, file);
    const std::string tabFile = ini2d::Unquote(buttons);
    const Point3 origin = GetOrigin();
    for (int32_t i = 0; i < kTabs; ++i) {
        m_tabs[i].Load(tabFile.c_str(), first + i);
        m_tabs[i].SetPosition(origin.x, origin.y, m_tabs[i].GetZ());
    }
    // The back button is the model of the other action buttons and of the list rows.
    m_actions[0].Load("./scripts/buttons.ini", 4);
    for (int32_t i = 1; i < kBuildActionButtons; ++i)
        m_actions[0].CopyTo(m_actions[i]);
    for (CQuorlenButton& b : m_list)
        m_actions[0].CopyTo(b);
    return true;
}

void CSideMenu_Build::ReleaseControls() {
    for (CQuorlenButton& b : m_actions)
        b.Init();
    for (CQuorlenButton& b : m_list)
        b.Init();
    for (CQuorlenButton& b : m_tabs)
        b.Init();
}
