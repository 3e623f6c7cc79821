#pragma once
// The statistics side menu: chart groups and the charts of the chosen group. One object for
// the whole run; its layout is loaded per game and released at the end of each game.
#include <cstdint>

#include "2DLib/QuorlenButton.h"
#include "2DLib/TextEntry.h"
#include "sidemenus/SideMenuBase.h"

inline constexpr int32_t kStatGroupButtons = 4;
inline constexpr int32_t kStatRows = 7;
inline constexpr uint16_t kStatInitialGroup = 2;

class CSideMenu_Statistik : public CMenuBase {
public:
    CSideMenu_Statistik() = default;
    ~CSideMenu_Statistik() override = default;

    bool Load(const char* file, int32_t number) override { return LoadLayout(file, number); }
    // Section "SIDEMENU_STATISTIK": the group buttons and the chart rows.
    bool LoadLayout(const char* file, int32_t number);
    // Shows the menu unless it is showing already; a menu rolling out rolls back in.
    void Activate();
    // Closes the side menu when this one is current and not closed.
    void Deactivate();
    void ReleaseControls();

    uint16_t GetGroup() const { return m_group; }
    uint16_t GetTitleFontHeight() const { return m_titleFontHeight; }
    int32_t GetParchmentId() const { return m_parchmentId; }

private:
    CQuorlenButton m_groupButtons[kStatGroupButtons];
    CQuorlenButton m_rows[kStatRows];
    CTextEntry m_rowStates[kStatRows];
    uint16_t m_group = kStatInitialGroup;
    uint16_t m_titleFontHeight = 0;
    int32_t m_parchmentId = 0;
    bool m_controlsAdded = false;
};

// Built with the hub at start-up and kept until the hub goes.
extern CSideMenu_Statistik* g_pSideMenuStatistik;
