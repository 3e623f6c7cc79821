#pragma once
// The statistics side menu: chart groups and the charts of the chosen group, whose chart the
// embedded statistics parchment shows. In a single-player game the game runs at its slowest
// speed while the menu is open. One object for the whole run; its layout is loaded per game and
// released at the end of each game.
#include <cstdint>

#include "2DLib/QuorlenButton.h"
#include "2DLib/TextEntry.h"
#include "sidemenus/SideMenuBase.h"
#include "sidemenus/StatisticsParchment.h"

inline constexpr int32_t kStatGroupButtons = 4;
inline constexpr int32_t kStatRows = 7;
inline constexpr uint16_t kStatInitialGroup = 2;
inline constexpr int32_t kStatSlowestSpeed = 5;

extern const uint8_t g_StatGroupStart[7];
extern const char* const g_StatGroupTitles[6];

class CSideMenu_Statistik : public CMenuBase {
public:
    CSideMenu_Statistik() = default;
    ~CSideMenu_Statistik() override = default;

    bool Load(const char* file, int32_t number) override { return LoadLayout(file, number); }
    // Section "SIDEMENU_STATISTIK": the group buttons, the chart rows and the parchment.
    bool LoadLayout(const char* file, int32_t number);
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void Update() override;
    void Close() override;
    void Open() override;
    void OnClosed() override;
    void OnOpened() override;
    void Relayout() override { LayoutButtons(); }
    void LayoutButtons();
    // Shows the menu unless it is showing already; a menu rolling out rolls back in.
    void Activate();
    // Closes the side menu when this one is current and not closed.
    void Deactivate();
    void ReleaseControls();
    // Whether the pointer is on one of the menu's buttons or rows.
    bool IsPointerOnControls() const;

    uint16_t GetGroup() const { return m_group; }
    uint16_t GetTitleFontHeight() const { return m_titleFontHeight; }
    int32_t GetParchmentId() const { return m_parchmentId; }
    int32_t GetSavedSpeed() const { return m_savedSpeed; }
    CStatisticsParchment& GetParchment() { return m_parchment; }
    CQuorlenButton& GetGroupButton(int32_t i) { return m_groupButtons[i]; }
    CQuorlenButton& GetRow(int32_t i) { return m_rows[i]; }

private:
    void ShowGroupRows(uint16_t group);

    int32_t m_savedSpeed = -1;
    CQuorlenButton m_groupButtons[kStatGroupButtons];
    CQuorlenButton m_rows[kStatRows];
    CTextEntry m_rowStates[kStatRows];
    bool m_rowSelected[kStatRows] = {};
    CStatisticsParchment m_parchment;
    uint16_t m_group = kStatInitialGroup;
    uint16_t m_titleFontHeight = 0;
    int32_t m_parchmentId = 0;
    bool m_controlsAdded = false;
};

// Built with the hub at start-up and kept until the hub goes.
extern CSideMenu_Statistik* g_pSideMenuStatistik;
