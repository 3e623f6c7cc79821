#pragma once
// The build side menu: the buildings the player may put up in the shown town, and the
// placement of the chosen one. Five tabs list what may be built now; choosing an entry shows
// its plan (costs, time, materials, or why it cannot be built) while the town view carries the
// building under the mouse. Roads, wells and wall pieces are ordered from the plan page.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/QuorlenButton.h"
#include "sidemenus/SideMenuBase.h"
#include "world/Town.h"

inline constexpr int32_t kBuildListButtons = 8;
inline constexpr int32_t kBuildActionButtons = 4;
inline constexpr int32_t kBuildTabs = 5;

// The texts of the plan page, made when the plan changes.
struct BuildPlanTexts {
    uint32_t tick = 0;
    char need[4][8] = {};
    char stock[4][8] = {};
    char buy[4][8] = {};
    char goodsCost[16] = {};
    char totalCost[16] = {};
    char duration[16] = {};
    uint8_t shortage[4] = {};
    uint8_t affordable = 0;
    uint8_t allowed = 0;
    uint16_t refusal = 0;
};

// The action buttons.
enum BuildAction : int32_t { kBuildBack = 0, kBuildStreet = 1, kBuildWell = 2, kBuildWall = 3 };

class CSideMenu_Build : public CMenuBase {
public:
    CSideMenu_Build();
    ~CSideMenu_Build() override { ReleaseControls(); }

    // Section "SIDEMENU_BUILD"; always true.
    bool Load(const char* file, int32_t number) override;
    // The hub's build button opens the menu with parameter 0.
    void OpenMenu(uint32_t parameter) { Show(parameter); }
    void Open() override;
    void OnOpened() override;
    void Close() override;
    void OnClosed() override;
    void Update() override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void RenderToScrollTexture() override;
    void Relayout() override { LayoutButtons(); }
    void LayoutButtons();
    void ReleaseControls();

    // The placement rules of the chosen type, asked by the town view. The mask is one byte a
    // plot cell (x + y * width), non-zero where the building may stand.
    std::vector<uint8_t> BuildSiteMask(uint32_t town);
    bool CanPlaceAt(uint32_t town, int32_t x, int32_t y);
    // Why the chosen building may not stand on the plot cell; null where it may.
    const char* RefusalAt(uint32_t town, int32_t x, int32_t y);
    // Whether the view's preview object is this menu's.
    bool IsPreviewShown() const { return m_previewShown != 0; }

    // Chooses list entry i as a click on its button would.
    void ChooseEntry(int32_t i);
    // Switches to tab i as a click on it would.
    void SelectTab(int32_t i);

    int32_t GetHeadlineY() const { return m_headlineY; }
    int32_t GetMoneyTexture() const { return m_moneyTexture; }
    int32_t GetCurrentTab() const { return m_currentTab; }
    int32_t GetListCode(int32_t i) const { return i >= 0 && i < kBuildListButtons ? m_codes[i] : -1; }
    int32_t GetChosenType() const { return m_chosenType; }
    bool IsPlacementMode() const { return m_placement != 0; }
    bool IsReputationNotice() const { return m_notice != 0; }
    const std::string& GetCaption() const { return m_caption; }
    const BuildPlanTexts& GetPlanTexts() const { return m_texts; }
    const ConstructionQuote& GetPlan() const { return m_plan; }
    // The status line of the plan page (empty when it shows the road or well figure).
    std::string GetStatusText() const;
    CQuorlenButton& GetTab(int32_t i) { return m_tabs[i]; }
    CQuorlenButton& GetListButton(int32_t i) { return m_list[i]; }
    CQuorlenButton& GetAction(int32_t i) { return m_actions[i]; }

    // "%i days" up to ten days, else whole weeks.
    static std::string FormatDuration(int32_t days);

private:
    // The shown town, -1 when the view shows none.
    int32_t ShownTown() const;
    void FillList();
    void ShowListButtons(bool besiegedRule);
    void LeavePlacement();
    bool RefreshPlan();
    void FormatPlan();
    void SetPreview(bool again);
    void RemovePreview();
    void PushSiteMask();
    void DrawPlan(int32_t dest, int32_t left, int32_t top);
    void UpdateTabStates();
    bool IsRoadOpen(const CTown& town) const;

    CQuorlenButton m_tabs[kBuildTabs];
    CQuorlenButton m_list[kBuildListButtons];
    int32_t m_codes[kBuildListButtons] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // Back, street, well and wall.
    CQuorlenButton m_actions[kBuildActionButtons];
    int32_t m_headlineY = 0;
    int32_t m_headlineBase = 0;
    int32_t m_lineLimit = 0;
    int32_t m_lineHeight = 16;
    int32_t m_margin = 0;
    int32_t m_columnWidth = 0;
    int32_t m_currentTab = 0;
    uint32_t m_buttonsAdded = 0;
    uint32_t m_placement = 0;
    uint32_t m_previewShown = 0;
    uint32_t m_markersShown = 0;
    uint32_t m_notice = 0;
    int32_t m_moneyTexture = 0;
    int32_t m_chosenType = -1;
    int32_t m_queuedPiece = -1;
    int32_t m_town = -1;
    std::string m_caption;
    BuildPlanTexts m_texts;
    ConstructionQuote m_plan;
};

extern CSideMenu_Build* g_pSideMenu_Build;
