#pragma once
// The build side menu: the buildings the player may put up in the shown town, and the
// placement of the chosen one.
#include <cstdint>

#include "2DLib/QuorlenButton.h"
#include "sidemenus/SideMenuBase.h"

inline constexpr int32_t kBuildListButtons = 8;
inline constexpr int32_t kBuildActionButtons = 4;

class CSideMenu_Build : public CMenuBase {
public:
    CSideMenu_Build() = default;
    ~CSideMenu_Build() override { ReleaseControls(); }

    // Section "SIDEMENU_BUILD"; always true.
    bool Load(const char* file, int32_t number) override;
    // The hub's build button opens the menu with parameter 0.
    void OpenMenu(uint32_t parameter) { Show(parameter); }
    void ReleaseControls();

    int32_t GetHeadlineY() const { return m_headlineY; }
    int32_t GetMoneyTexture() const { return m_moneyTexture; }

private:
    static constexpr int32_t kTabs = 5;
    CQuorlenButton m_tabs[kTabs];
    // Back, street, well and wall.
    CQuorlenButton m_actions[kBuildActionButtons];
    CQuorlenButton m_list[kBuildListButtons];
    int32_t m_headlineY = 0;
    int32_t m_margin = 0;
    int32_t m_columnWidth = 0;
    int32_t m_moneyTexture = 0;
};

extern CSideMenu_Build* g_pSideMenu_Build;
