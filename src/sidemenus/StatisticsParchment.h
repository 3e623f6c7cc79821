#pragma once
// The statistics chart parchment: one of the 28 charts of the game's statistics at a time,
// line charts over the history of towns, the player's company and his competitors, and the
// tables of the residents and of the player's balance. Embedded in the statistics side menu,
// which opens it, closes it and tells it which chart to show. It only reads the game.
#include <cstdint>
#include <string>
#include <vector>

#include "gamescreen/ChoiceListParchment.h"

#include "2DLib/QuorlenButton.h"
#include "2DLib/TextEntry.h"
#include "gamescreen/DialogBackground.h"

class CScreen;

inline constexpr uint32_t kStatCharts = 28;
inline constexpr uint32_t kStatMaxPoints = 128;
inline constexpr uint16_t kStatBalanceChart = 11;
inline constexpr uint16_t kStatResidentsChart = 6;
inline constexpr uint16_t kStatSupplyChart = 15;

struct StatChartEntry {
    const char* row;
    const char* title;
};
extern const StatChartEntry g_StatChartCatalogue[kStatCharts];
extern const uint8_t g_StatAxisKind[kStatCharts];

struct StatSeries {
    uint32_t colour = 0;
    uint32_t id = 0;
    float values[kStatMaxPoints] = {};
};

// A label of the time axis; empty where the point gets none.
struct StatAxisLabel {
    std::string text;
    bool drawn = false;
};
// The labels of the points of a line chart, oldest first, for the period (0 days, 1 weeks,
// 2 months, 3 years) seen from today; week and year labels thinned to `labelWidth`.
std::vector<StatAxisLabel> BuildTimeLabels(uint32_t period, uint32_t points, uint32_t day, uint32_t month,
                                           uint32_t year, uint32_t dayOfYear, uint32_t daysPlayed,
                                           float xStep, int32_t labelWidth);
// The step of the value axis: base × 1, 2, 5, 10, 20, 50 … until it is more than 1.5 font
// heights high on the plot.
int32_t StatLabelStep(int32_t base, float scale, int32_t fontHeight);
// First and last day of the balance range: the 30 days before today, or the 3, 6, 12 whole
// months before the current one.
struct StatDate {
    uint32_t day = 1, month = 0, year = 0; // month 0..11
};
void StatBalanceRange(uint32_t balancePeriod, uint32_t day, uint32_t month, uint32_t year, StatDate& from,
                      StatDate& to);

class CStatisticsParchment : public CDialogBG {
public:
    CStatisticsParchment();
    ~CStatisticsParchment() override;

    // Section "Parchment%i".
    bool Load(const char* file, int32_t number) override;
    bool Save(const char*) override { return false; }
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void SetDirtyRect(const RECT&) override {}
    void Update() override;
    void Close() override;
    void Open() override;
    void Clip() override { CutOpaqueRect(); }

    // Closes whatever the pointer is on (Close leaves the parchment open for clicks on the
    // statistics menu's own controls).
    void Shut();
    void SelectChart(uint16_t chart);
    void ReleaseControls();
    void RebuildChart();

    uint16_t GetChart() const { return m_chart; }
    uint16_t GetPeriod() const { return m_period; }
    int32_t GetBalancePeriod() const { return m_balancePeriod; }
    const std::string& GetTitle() const { return m_title; }
    const std::vector<StatSeries>& GetSeries() const { return m_series; }
    uint32_t GetPointCount() const { return m_pointCount; }
    uint32_t GetFirstPoint() const { return m_firstPoint; }
    float GetScale() const { return m_scale; }
    uint32_t GetLegendCount() const { return m_legendCount; }
    const char* GetLegendLabel(uint32_t i) const { return i < m_legendCount ? m_legendLabels[i] : ""; }
    const char* GetLegendValue(uint32_t i) const { return i < m_legendCount ? m_legendValues[i] : ""; }
    const std::vector<std::string>& GetBalanceTexts() const { return m_balance; }
    const std::vector<std::pair<uint8_t, std::string>>& GetResidentRows() const { return m_residents; }
    CQuorlenButton& GetPeriodButton(int32_t i) { return m_periodButtons[i]; }
    CQuorlenButton& GetBalancePeriodButton(int32_t i) { return m_balancePeriodButtons[i]; }
    CQuorlenButton& GetCloseButton() { return m_close; }
    CQuorlenButton& GetLegendButton(int32_t k) { return m_legendButtons[k & 3]; }
    CQuorlenButton& GetNameButton() { return m_nameButton; }
    // Chart 15: the town whose trading office it shows and its buttons.
    uint32_t GetOfficeTown() const { return m_officeTown; }
    uint32_t GetOfficeTownCount() const { return m_officeTownCount; }
    CQuorlenButton& GetPrevTownButton() { return m_prevTown; }
    CQuorlenButton& GetNextTownButton() { return m_nextTown; }
    CQuorlenButton& GetChooseTownButton() { return m_chooseTown; }
    CQuorlenButton& GetGoToTownButton() { return m_goToTown; }
    CChoiceListParchment& GetChoiceList() { return m_choice; }
    // The office, market and price figures a goods row of chart 15 shows now.
    static void SupplyCells(uint32_t town, uint32_t good, int32_t out[3]);
    void SetPeriod(uint16_t period) { m_period = period; }
    void SetBalancePeriod(int32_t period) { m_balancePeriod = period; }
    uint8_t merchantSlots[4] = {255, 255, 255, 255};
    uint8_t townSlots[4] = {0, 1, 2, 3};
    uint8_t goodsSlots[4] = {0, 2, 3, 11};
    uint8_t chosenTown = 0;
    uint8_t chosenGood = 0;

private:
    void BuildTownChart();
    // The legend of the charts that compare towns: the largest and the smallest value and their towns.
    void BuildRangeLegend();
    // Chart 20's legend: the good's figures in the town, in its own unit.
    void BuildGoodsInTownLegend();
    void BuildCompetitionChart();
    void BuildCompanyChart();
    void BuildBalanceTable();
    void BuildResidentsTable();
    void SetLegend(uint32_t i, const char* label, const std::string& value, uint8_t type = 0);
    void ShowPeriodButtons(bool withDays);
    void DrawLineChart(int32_t dest, int32_t left, int32_t top);
    void DrawBalanceTable(int32_t dest, int32_t left, int32_t top);
    void DrawResidentsTable(int32_t dest, int32_t left, int32_t top);
    void DrawGoodsSupplyTable(int32_t dest, int32_t left, int32_t top);
    void UpdateSupplyChart();
    // Sets the legend and name buttons for the chart just built.
    void ShowChoiceButtons();
    // Opens the choice list for what series slot `slot` shows; false when the chart has none.
    bool ChooseSeries(int32_t slot);
    void OpenChoice(uint16_t kind, std::vector<uint8_t> entries, bool none, uint8_t* output);
    void StepOfficeTown(int32_t direction);
    uint32_t CountOfficeTowns() const;
    void DrawLegend(int32_t dest, int32_t left, int32_t top);
    void RemoveControls();
    void RepairSlots();

    int32_t m_balancePeriod = 0;
    uint16_t m_chart = 0;
    uint16_t m_period = 0;
    int32_t m_width = 0, m_height = 0;
    int32_t m_drawXmin = 20, m_drawYmin = 32, m_innerWidth = 0, m_innerHeight = 0;
    int32_t m_linePosX = 60;
    int32_t m_plotTop = 0, m_plotWidth = 0, m_plotHeight = 0, m_labelRight = 0;
    int32_t m_legendLeft = 0, m_legendTop = 0, m_legendRowHeight = 16;
    uint32_t m_legendCount = 0;
    const char* m_legendLabels[7] = {};
    char m_legendValues[7][32] = {};
    uint8_t m_legendTypes[8] = {};
    uint32_t m_colours[4] = {0xFFB00000u, 0xFF0040C0u, 0xFF008000u, 0xFF806000u};
    int32_t m_fontLarge = 0, m_fontSmall = 1;
    std::string m_title;
    std::vector<std::string> m_balance;
    std::vector<std::pair<uint8_t, std::string>> m_residents;
    uint32_t m_residentsTotal = 0;
    std::string m_captions[4];
    CQuorlenButton m_close;
    CQuorlenButton m_prevTown, m_nextTown, m_chooseTown, m_goToTown;
    CQuorlenButton m_legendButtons[4], m_nameButton;
    CChoiceListParchment m_choice;
    int32_t m_choiceResult = 0;
    uint32_t m_officeTown = 0, m_officeTownCount = 0;
    // Per goods row: the office, market and price last refreshed on the screen.
    int32_t m_supplyCells[20][3] = {};
    CQuorlenButton m_periodButtons[4];
    CQuorlenButton m_balancePeriodButtons[4];
    CTextEntry m_periodStates[4], m_balanceStates[4];
    bool m_periodSelected[4] = {true, false, false, false};
    std::vector<StatSeries> m_series;
    uint32_t m_pointCount = 0, m_firstPoint = 0;
    float m_xStep = 0, m_scale = 1;
    int32_t m_yearLabelWidth = 0, m_weekLabelWidth = 0;
    uint32_t m_builtDay = 0;
    CScreen* m_hub = nullptr;
};
