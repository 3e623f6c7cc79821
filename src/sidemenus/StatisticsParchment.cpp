/*
 * Draws the statistics parchment: line charts with axes and a legend, plus a balance table, a
 * residents table and a goods supply table. Load reads settings and prepares the buttons, Open
 * lays everything out and attaches the controls to the hub screen, and Update turns clicks, list
 * picks and day changes into RebuildChart calls. Draw then paints what was built, with m_chart
 * deciding which routine runs. HasTileMap serves as the test for being open throughout. Close may
 * decline while the pointer is on the statistics menu, whereas Shut really takes the parchment
 * down.
 */
#include "sidemenus/StatisticsParchment.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "2DLib/FormatPositional.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/RynFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextBlock.h"
#include "buildings/ScreenDrawing.h"
#include "commands/Session.h"
#include "commands/StatHistory.h"
#include "gamescreen/DialogParchment.h"
#include "gamescreen/ParchmentDrawing.h"
#include "sidemenus/SideMenuBase.h"
#include "sidemenus/SideMenu_Statistik.h"
#include "townview/LightningView.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "maps/NavMap.h"
#include "world/NameLists.h"
#include "world/World.h"

namespace {

// The top byte is the alpha, so this is a translucent tint laid under table rows, legend rows and
// the plot area.
constexpr uint32_t kRowFill = 0x64FFE6CAu;
constexpr uint32_t kGrid = 0x1F000000u;
const char* const kPeriodTexts[4] = {"4 weeks", "6 months", "2 years", "playing time"};
const char* const kBalancePeriodTexts[4] = {"4 weeks", "3 months", "6 months", "12 months"};
// Indexed by the axis kind, 0 to 4, and drawn at the top of the value axis; kind 4 has no word.
const char* const kUnitWords[5] = {"load", "people", "gold", "ships", ""};
constexpr int32_t kCoinIcon = 16014;
constexpr int32_t kBarrelIcon = 16030;
constexpr int32_t kLoadIcon = 16031;
// The supply table covers goods 0 to 19, while the goods list opened from the name button offers
// 24.
constexpr uint32_t kSupplyRows = 20;

// Never returns less than 1, so row heights and label steps derived from it cannot collapse to
// zero.
int32_t FontH(int32_t font) {
    return std::max(ParchmentFontHeight(font), 1);
}

// Empty or negative sizes draw nothing. The constant colour is shared renderer state, so the
// previous one is put back for whoever draws next.
void Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    if (w <= 0 || h <= 0) return;
    const uint32_t previous = ryn_SetConstantColor(colour);
    ryn_FillSolidRect(x, y, w, h);
    ryn_SetConstantColor(previous);
}

// Both end points are included: a horizontal line from 10 to 14 is 5 pixels wide, which is why 1
// is added to each difference.
void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    // Axis-parallel lines as thin rectangles; sloped ones in small steps.
    if (x0 == x1 || y0 == y1) {
        Fill(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0) + 1, std::abs(y1 - y0) + 1, colour);
        return;
    }
    // The longer of the two distances sets the number of steps, so neighbouring squares never
    // leave a gap. From (0,0) to (10,4) there are 10 steps and 11 squares, and step 5 lands on
    // (5,2). It cannot be zero here, because equal coordinates returned above.
    const int32_t steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    const uint32_t previous = ryn_SetConstantColor(colour);
    for (int32_t i = 0; i <= steps; ++i) {
        const int32_t x = x0 + (x1 - x0) * i / steps, y = y0 + (y1 - y0) * i / steps;
        ryn_FillSolidRect(x, y, 2, 2);
    }
    ryn_SetConstantColor(previous);
}

} // namespace

CStatisticsParchment::CStatisticsParchment() = default;

CStatisticsParchment::~CStatisticsParchment() {
    if (HasTileMap()) Close();
}

bool CStatisticsParchment::Load(const char* file, int32_t number) {
    // 255 marks an empty slot; RepairSlots sees it as out of range and fills it on the next Open.
    for (uint8_t& m : merchantSlots)
        m = 255;
    m_chart = 0;
    char section[32];
    FormatPositional(section, sizeof section, "Parchment%i", number);
    m_drawXmin = g_IniCache.GetInt(section, "DrawXmin", 20, file);
    m_drawYmin = g_IniCache.GetInt(section, "DrawYmin", 32, file);
    m_fontLarge = std::clamp(g_IniCache.GetInt(section, "FontGr", 0, file), 0, 5);
    m_fontSmall = std::clamp(g_IniCache.GetInt(section, "FontKl", 1, file), 0, 5);
    // Reads Farbe0 to Farbe3. A missing or zero entry leaves the colour already in m_colours; any
    // other value is made opaque, so 0x0000FF becomes 0xFF0000FF.
    for (int32_t k = 0; k < 4; ++k) {
        char key[16];
        std::snprintf(key, sizeof key, "Farbe%d", k);
        const int32_t c = g_IniCache.GetInt(section, key, 0, file);
        if (c != 0) m_colours[k] = static_cast<uint32_t>(c) | 0xFF000000u;
    }
    m_linePosX = g_IniCache.GetInt(section, "LinePosX", 60, file);
    m_close.Load("./scripts/buttons.ini", 5);
    // One button is read from the file and serves as the pattern for both rows of four, so the
    // copies have to follow this load.
    m_periodButtons[0].Load("./scripts/buttons.ini", 3);
    for (int32_t i = 1; i < 4; ++i)
        m_periodButtons[0].CopyTo(m_periodButtons[i]);
    for (int32_t i = 0; i < 4; ++i)
        m_periodButtons[0].CopyTo(m_balancePeriodButtons[i]);
    for (int32_t i = 0; i < 4; ++i) {
        // Pairs the two rows so that one body sets up all eight buttons. Every button gets a state
        // record of its own as user data, and starts hidden until a chart needs it.
        for (auto [b, state, text] :
             {std::tuple{&m_periodButtons[i], &m_periodStates[i], kPeriodTexts[i]},
              std::tuple{&m_balancePeriodButtons[i], &m_balanceStates[i], kBalancePeriodTexts[i]}}) {
            state->Clear();
            b->SetUserData(state);
            b->SetType(kButtonCheck);
            b->SetTextColors(0xFF000000, 0xFF0020CC, b->GetDisabledColor());
            b->SetText(text);
            b->SetCheckText(text);
            b->SetVisible(false);
        }
    }
    m_nameButton.Load("./scripts/buttons.ini", 4);
    m_nameButton.SetTextColors(0xFF000000, 0xFF0020CC, m_nameButton.GetDisabledColor());
    // The name button is the pattern here and must be loaded and coloured first. The normal text
    // colour is then replaced by m_colours[k], which ties legend button k to the same colour as
    // its caption.
    for (int32_t k = 0; k < 4; ++k) {
        m_nameButton.CopyTo(m_legendButtons[k]);
        m_legendButtons[k].SetTextColors(m_colours[k], 0xFF0020CC, m_legendButtons[k].GetDisabledColor());
        m_legendButtons[k].SetVisible(false);
    }
    m_nameButton.SetVisible(false);
    for (CQuorlenButton* b : {&m_prevTown, &m_nextTown, &m_chooseTown, &m_goToTown}) {
        b->Load("./scripts/buttons.ini", 4);
        b->SetVisible(false);
    }
    m_prevTown.SetText("<");
    m_nextTown.SetText(">");
    m_chooseTown.SetText("Choose town");
    m_goToTown.SetText("Go to town");
    m_choice.Load("./scripts/parchment.ini",
                  g_IniCache.GetInt("SIDEMENU_STATISTIK", "ParchmentID", 0, "./scripts/sidemenu.ini"));
    // Widths of sample labels with a blank on both sides, handed to BuildTimeLabels as the room a
    // time label takes. They depend on m_fontSmall, so the font has to be read before this.
    m_yearLabelWidth = ParchmentTextWidth(m_fontSmall, " 1888 ");
    m_weekLabelWidth = ParchmentTextWidth(m_fontSmall, " 48 ");
    SetVisible(false);
    return true;
}

// Shows the line chart periods and marks m_period. Without daily figures the first button, 4
// weeks, is disabled. m_periodSelected records the same marks, because Update recognises a click
// by a button that differs from its record.
void CStatisticsParchment::ShowPeriodButtons(bool withDays) {
    for (int32_t i = 0; i < 4; ++i) {
        CQuorlenButton& b = m_periodButtons[i];
        b.SetVisible(true);
        b.Enable(i != 0 || withDays);
        m_periodSelected[i] = i == m_period;
        b.SetChecked(i == m_period);
    }
}

// Replaces slot values that no longer fit the world. Slot 0 falls back to the local merchant, his
// home town and good 0. Merchant slots 1 to 3 keep valid entries, and the others take the richest
// merchants not yet in a slot. With values 500, 900 and 700 for merchants 2, 3 and 4, and all
// three slots free, the order becomes 3, 4, 2.
void CStatisticsParchment::RepairSlots() {
    const uint32_t me = g_Session.localMerchantIndex;
    if (townSlots[0] >= g_World.townCount)
        townSlots[0] = me < g_World.merchantCount ? g_World.merchants[me].homeTown : 0;
    if (goodsSlots[0] >= 24) goodsSlots[0] = 0;
    if (merchantSlots[0] >= g_World.merchantCount) merchantSlots[0] = static_cast<uint8_t>(me);
    if (chosenTown >= g_World.townCount) chosenTown = 0;
    for (int32_t k = 1; k < 4; ++k) {
        if (merchantSlots[k] < g_World.merchantCount) continue;
        // A merchant has to be worth more than this to be picked. The slot is emptied before the
        // search, so it stays at 255 when no candidate is left.
        float best = -1000000.0f;
        merchantSlots[k] = 255;
        for (const CStatHistoryNode& n : g_StatHistory.nodes) {
            if (n.merchant >= g_World.merchantCount) continue;
            // The search covers all four slots, so a merchant held in a later slot is not picked a
            // second time for an earlier one.
            if (std::find(std::begin(merchantSlots), std::end(merchantSlots), n.merchant) !=
                std::end(merchantSlots))
                continue;
            // The modulo keeps the position inside the array of daily records.
            const float value = n.daily[n.dayPosition % STAT_NODE_DAYS].companyValue;
            if (value > best) {
                best = value;
                merchantSlots[k] = static_cast<uint8_t>(n.merchant);
            }
        }
    }
}

void CStatisticsParchment::Open() {
    if (HasTileMap()) return;
    m_balancePeriod = 0;
    m_hub = ParchmentHubScreen();
    // Sizes are whole tiles of at least 16 pixels. A tile of 32 gives 512 by 544; in a view 500
    // high the height drops by two tiles to 480, and it never goes below ten tiles.
    const int32_t T = std::max(g_DialogStyle.tileSize, 16);
    m_width = 16 * T;
    m_height = 17 * T;
    // Centred in the area left of the side menu and in the town view's height, on the display.
    const Point3 origin = CMenuBase::GetOrigin();
    int32_t viewTop = 0, viewHeight = 600;
    if (g_pLightningView) {
        viewTop = g_pLightningView->GetY();
        viewHeight = g_pLightningView->GetHeight();
    }
    const int32_t areaWidth = origin.x > m_width ? origin.x : m_width;
    // A small display cannot hold the whole parchment: it shrinks by whole tiles.
    while (m_height > viewHeight && m_height > 10 * T)
        m_height -= T;
    while (m_width > areaWidth && m_width > 10 * T)
        m_width -= T;
    const int32_t x = std::max((areaWidth - m_width) / 2, 0);
    const int32_t y = viewTop + std::max((viewHeight - m_height) / 2, 0);
    CDrawable::SetPosition(Point3{x, y, kFixedParchmentDepth});
    CDrawable::SetSize(m_width, m_height, 0);
    m_innerWidth = m_width - m_drawXmin;
    m_innerHeight = m_height - m_drawYmin;
    const int32_t bh = std::max(m_close.GetHeight(), 16);
    m_close.SetPosition(x + m_innerWidth - m_close.GetWidth(), y + m_innerHeight - bh,
                        kFixedParchmentDepth + 1);
    // The period rows stand one row above the close button.
    const int32_t periodY = y + m_innerHeight - bh - (bh + bh / 4);
    const int32_t buttonW = m_periodButtons[0].GetWidth();
    // Distance between the left edges of neighbouring buttons, chosen so that the fourth ends at
    // the inner right edge. With an inner width of 492, a left margin of 20 and buttons 82 wide it
    // is 130: the buttons start at 20, 150, 280 and 410, and the last ends at 492.
    const int32_t spread = std::max((m_innerWidth - m_drawXmin - buttonW) / 3, 0);
    for (int32_t i = 0; i < 4; ++i) {
        m_periodButtons[i].SetPosition(x + m_drawXmin + i * spread, periodY, kFixedParchmentDepth + 1);
        m_balancePeriodButtons[i].SetPosition(x + m_drawXmin + i * spread, periodY, kFixedParchmentDepth + 1);
    }
    // From the bottom up: the name button, the four legend buttons with the legend box right of
    // them, the line-period row, and the plot above it all.
    const int32_t nh = std::max(m_nameButton.GetHeight(), 16), q = nh / 4;
    const int32_t nameY = y + m_innerHeight - 2 * (nh + q);
    m_nameButton.SetPosition(x + m_drawXmin, nameY, kFixedParchmentDepth + 1);
    const int32_t legend3 = nameY - 3 - 2 * q - (nh + q);
    for (int32_t k = 0; k < 4; ++k)
        m_legendButtons[k].SetPosition(x + m_drawXmin, legend3 - (3 - k) * (nh + q),
                                       kFixedParchmentDepth + 1);
    // m_legendLeft and m_legendTop are display coordinates, like the button positions, so the
    // drawing code subtracts m_pos from them before adding its own origin.
    m_legendLeft = x + m_drawXmin - q + ParchmentTextWidth(m_fontSmall, "M") + m_nameButton.GetWidth();
    m_legendTop = m_legendButtons[0].GetY();
    // This row height also spaces the balance, residents and supply tables, so a change here moves
    // all of them.
    m_legendRowHeight = FontH(m_fontSmall) + nh / 8;
    const int32_t lineRowY = m_legendTop - (2 * q + nh + q);
    // The line chart periods go above the legend, while the balance periods keep the place just
    // above the close button.
    for (int32_t i = 0; i < 4; ++i)
        m_periodButtons[i].SetPosition(x + m_drawXmin + i * spread, lineRowY, kFixedParchmentDepth + 1);
    // The plot values from here on are relative to the parchment's corner, unlike the legend
    // position above.
    m_plotTop = 3 * FontH(kParchmentTitleFont) / 2 + m_drawYmin;
    m_plotWidth = std::max(m_innerWidth - m_linePosX, 10);
    // The plot ends one and a half text lines above the period row, which leaves room for the time
    // labels. The lower limit of 10 keeps the plot from vanishing on a small parchment.
    m_plotHeight = std::max(lineRowY - y - m_plotTop - 3 * FontH(m_fontSmall) / 2, 10);
    m_labelRight = m_linePosX - ParchmentTextWidth(m_fontSmall, "a");
    // The bottom row of chart 15: "Choose town" centred between "<" and ">", the go-to button
    // at the left.
    const int32_t chooseX = x + (m_width - m_chooseTown.GetWidth()) / 2;
    const int32_t rowY = y + m_innerHeight - bh;
    m_chooseTown.SetPosition(chooseX, rowY, kFixedParchmentDepth + 1);
    m_prevTown.SetPosition(chooseX - 5 - m_prevTown.GetWidth(), rowY, kFixedParchmentDepth + 1);
    m_nextTown.SetPosition(chooseX + m_chooseTown.GetWidth() + 5, rowY, kFixedParchmentDepth + 1);
    m_goToTown.SetPosition(x + m_drawXmin, rowY, kFixedParchmentDepth + 1);
    RepairSlots();
    // Every opening starts with chart 11, whatever was shown before, until SelectChart names
    // another.
    m_chart = 11;
    BuildTileMap(m_width, m_height, 1);
    CParchmentBase::Open();
    SetVisible(true);
    if (m_hub) {
        // A control added to the hub here also belongs in RemoveControls, Shut and
        // ReleaseControls; otherwise it would stay attached or visible after the parchment has
        // gone.
        m_hub->AddChild(this);
        for (CQuorlenButton& b : m_periodButtons)
            m_hub->AddChild(&b);
        for (CQuorlenButton& b : m_balancePeriodButtons)
            m_hub->AddChild(&b);
        m_hub->AddChild(&m_close);
        for (CQuorlenButton* b :
             {&m_prevTown, &m_nextTown, &m_chooseTown, &m_goToTown, &m_legendButtons[0], &m_legendButtons[1],
              &m_legendButtons[2], &m_legendButtons[3], &m_nameButton})
            m_hub->AddChild(b);
    }
    const uint32_t me = g_Session.localMerchantIndex;
    // The supply chart starts at the local merchant's home town, or at town 0 when his index is
    // not valid.
    m_officeTown = me < g_World.merchantCount ? g_World.merchants[me].homeTown : 0;
    m_officeTownCount = CountOfficeTowns();
    // With zeros remembered, the first comparison in UpdateSupplyChart treats any figure other
    // than zero as changed, unless a draw has filled the cells by then.
    std::memset(m_supplyCells, 0, sizeof m_supplyCells);
    for (int32_t i = 0; i < 4; ++i) {
        m_balancePeriodButtons[i].Enable(true);
        m_balancePeriodButtons[i].SetChecked(i == 0);
    }
    m_close.SetVisible(true);
    m_close.Enable(true);
    RebuildChart();
}

// Unknown chart numbers are ignored and the present chart stays. An open choice list belongs to
// the old chart, so it is closed before the change.
void CStatisticsParchment::SelectChart(uint16_t chart) {
    if (chart >= kStatCharts) return;
    if (m_choice.IsListOpen()) m_choice.Close();
    m_chart = chart;
    RebuildChart();
}

// Works on the screen remembered by Open and on the one active now, since they may differ or be
// null. When both are the same screen, the second pass asks for children that are already gone, so
// RemoveChild has to put up with that.
void CStatisticsParchment::RemoveControls() {
    for (CScreen* screen : {m_hub, g_ScreenList.GetActiveScreen()}) {
        if (!screen) continue;
        for (CQuorlenButton& b : m_periodButtons)
            screen->RemoveChild(&b);
        for (CQuorlenButton& b : m_balancePeriodButtons)
            screen->RemoveChild(&b);
        screen->RemoveChild(&m_close);
        for (CQuorlenButton* b :
             {&m_prevTown, &m_nextTown, &m_chooseTown, &m_goToTown, &m_legendButtons[0], &m_legendButtons[1],
              &m_legendButtons[2], &m_legendButtons[3], &m_nameButton})
            screen->RemoveChild(b);
        screen->RemoveChild(this);
    }
}

// A request that can be refused: while the open statistics menu has the pointer on its controls,
// the parchment stays. The close button calls Shut directly and so passes by this test.
void CStatisticsParchment::Close() {
    if (!HasTileMap()) return;
    // The hub closes the topmost parchment after every click; a click on the statistics menu's
    // own buttons and rows chooses what the parchment shows instead.
    if (g_pSideMenuStatistik && CMenuBase::GetCurrent() == g_pSideMenuStatistik &&
        g_pSideMenuStatistik->GetMenuState() == kMenuOpen && g_pSideMenuStatistik->IsPointerOnControls())
        return;
    Shut();
}

// Closes without conditions and does nothing when already closed. Chart data is dropped, but
// m_period, the slots and the chosen town remain for the next Open.
void CStatisticsParchment::Shut() {
    if (!HasTileMap()) return;
    CDialogBG::Close();
    if (g_pSideMenuStatistik) g_pSideMenuStatistik->Deactivate();
    for (CQuorlenButton& b : m_periodButtons)
        b.SetVisible(false);
    for (CQuorlenButton& b : m_balancePeriodButtons)
        b.SetVisible(false);
    m_close.SetVisible(false);
    for (CQuorlenButton* b : {&m_prevTown, &m_nextTown, &m_chooseTown, &m_goToTown, &m_legendButtons[0],
                              &m_legendButtons[1], &m_legendButtons[2], &m_legendButtons[3], &m_nameButton})
        b->SetVisible(false);
    if (m_choice.IsListOpen()) m_choice.Close();
    RemoveControls();
    SetVisible(false);
    m_series.clear();
    m_balance.clear();
    m_residents.clear();
    m_pointCount = 0;
    // Cleared last, because RemoveControls above still needs it to find the screen.
    m_hub = nullptr;
}

// Final release, usable whether the parchment is open or not. Unlike Shut it puts the buttons
// through Init and frees the tile map, and it does not deactivate the statistics menu.
void CStatisticsParchment::ReleaseControls() {
    if (HasTileMap()) {
        CDialogBG::Close();
        RemoveControls();
    }
    m_series.clear();
    m_balance.clear();
    m_residents.clear();
    m_close.Init();
    for (CQuorlenButton* b : {&m_prevTown, &m_nextTown, &m_chooseTown, &m_goToTown, &m_legendButtons[0],
                              &m_legendButtons[1], &m_legendButtons[2], &m_legendButtons[3], &m_nameButton})
        b->Init();
    for (CQuorlenButton& b : m_periodButtons)
        b.Init();
    for (CQuorlenButton& b : m_balancePeriodButtons)
        b.Init();
    FreeTileMap();
    SetVisible(false);
    m_hub = nullptr;
}

// Handles at most one click or pick per call: a branch that acts returns, and the remaining
// buttons wait for the next call. The close button comes first so that it works on every chart and
// with a list open.
void CStatisticsParchment::Update() {
    if (!HasTileMap()) return;
    const bool supply = m_chart == kStatSupplyChart;
    if (supply) {
        // Counted anew on each call, as offices can come and go during play. With fewer than two
        // there is nothing to step to or choose from, so those three buttons are disabled.
        m_officeTownCount = CountOfficeTowns();
        for (CQuorlenButton* b : {&m_prevTown, &m_nextTown, &m_chooseTown})
            b->Enable(m_officeTownCount > 1);
        m_goToTown.Enable(true);
    }
    // The town buttons belong to the supply chart alone; elsewhere they are hidden and disabled as
    // well.
    for (CQuorlenButton* b : {&m_prevTown, &m_nextTown, &m_chooseTown, &m_goToTown}) {
        b->SetVisible(supply);
        if (!supply) b->Enable(false);
    }
    if (m_close.WasClicked()) {
        Shut();
        return;
    }
    if (supply) {
        UpdateSupplyChart();
        return;
    }
    // An open list holds back the clicks below it and also the daily rebuild, so the chart stays
    // still during the choice.
    if (m_choice.IsListOpen()) return;
    if (m_choiceResult != 0) {
        // A pick, or the list closed without one: either way the chart shows the slots as they are.
        m_choiceResult = 0;
        RebuildChart();
        return;
    }
    // A click shows itself as a check mark that disagrees with m_balancePeriod. With period 0 in
    // force, a click on the third button leaves it checked while i is 2, which makes 2 the new
    // period.
    if (m_chart == kStatBalanceChart) {
        bool changed = false;
        for (int32_t i = 0; i < 4; ++i) {
            CQuorlenButton& b = m_balancePeriodButtons[i];
            if (b.IsChecked() != (i == m_balancePeriod)) {
                // The old mark must be cleared before the new one is set. A click on the button
                // already selected unchecks it, and then both lines address the same button, which
                // has to end up checked again.
                m_balancePeriodButtons[std::clamp(m_balancePeriod, 0, 3)].SetChecked(false);
                b.SetChecked(true);
                m_balancePeriod = i;
                changed = true;
                break;
            }
        }
        // The whole number of days stays the same for all ticks of one day, so a new day is
        // noticed when it differs from the day the chart was built for.
        if (changed || m_builtDay != g_World.tick / TICKS_PER_DAY) {
            RebuildChart();
            return;
        }
    }
    for (int32_t i = 0; i < 4; ++i) {
        CQuorlenButton& b = m_periodButtons[i];
        // As with the balance periods, a button that differs from its recorded mark has been
        // clicked. Hidden buttons are passed over, so a chart without this row cannot change the
        // period.
        if (!b.IsVisible() || b.IsChecked() == m_periodSelected[i]) continue;
        for (int32_t k = 0; k < 4; ++k) {
            m_periodSelected[k] = false;
            m_periodButtons[k].SetChecked(false);
        }
        b.SetChecked(true);
        m_periodSelected[i] = true;
        m_period = static_cast<uint16_t>(i);
        RebuildChart();
        return;
    }
    for (int32_t k = 0; k < 4; ++k)
        if (m_legendButtons[k].IsVisible() && m_legendButtons[k].WasClicked()) {
            if (ChooseSeries(k)) ShowChoiceButtons();
            return;
        }
    if (m_nameButton.IsVisible() && m_nameButton.WasClicked()) {
        // The chart number decides what the list offers: towns for 0 to 5, 19, 20 and 27, the 24
        // goods for 9, 10 and 21. For other numbers no list opens. A new chart with a name button
        // needs its number added here.
        const uint16_t c = m_chart;
        std::vector<uint8_t> entries;
        if (c <= 5 || c == 19 || c == 20 || c == 27) {
            for (uint32_t t = 0; t < g_World.townCount; ++t)
                entries.push_back(static_cast<uint8_t>(t));
            OpenChoice(CHOICE_TOWN, std::move(entries), false, &chosenTown);
        } else if (c == 9 || c == 10 || c == 21) {
            for (uint8_t g = 0; g < 24; ++g)
                entries.push_back(g);
            OpenChoice(CHOICE_GOODS, std::move(entries), false, &chosenGood);
        }
        ShowChoiceButtons();
        return;
    }
    if (m_builtDay != g_World.tick / TICKS_PER_DAY) RebuildChart();
}

// The offset ox, oy moves display coordinates into those of the render target. Nothing is drawn
// while closed, hidden or wholly outside the clipping region, and the previous render target is
// restored at the end.
void CStatisticsParchment::Draw(int32_t dest, int32_t ox, int32_t oy, int32_t /*z*/) {
    if (!IsVisible() || !HasTileMap()) return;
    const int32_t left = ox + m_pos.x, top = oy + m_pos.y;
    const RynRect area{left, top, left + m_size.x, top + m_size.y};
    if (!ryn_IsRectInClippingRegion(&area)) return;
    DrawBackground(Point3{left, top, 0});
    const int32_t previousDest = ryn_SetRenderDest(dest);
    if (m_chart == kStatBalanceChart)
        DrawBalanceTable(dest, left, top);
    else if (m_chart == kStatResidentsChart)
        DrawResidentsTable(dest, left, top);
    else if (m_chart == kStatSupplyChart)
        DrawGoodsSupplyTable(dest, left, top);
    else
        DrawLineChart(dest, left, top);
    ryn_SetRenderDest(previousDest);
}

// Y1 is the bottom of the plot and screen y grows downwards, so heights are subtracted from it.
// Series values are already pixel heights and are drawn unscaled, whereas the axis labels go
// through m_scale.
void CStatisticsParchment::DrawLineChart(int32_t dest, int32_t left, int32_t top) {
    const int32_t X0 = left + m_linePosX, Y0 = top + m_plotTop;
    const int32_t X1 = X0 + m_plotWidth, Y1 = Y0 + m_plotHeight;
    Fill(X0, Y0, m_plotWidth, m_plotHeight, kRowFill);
    // Each axis is three lines side by side with alpha 0xFF, 0x7F and 0x3F, which gives an edge
    // fading into the plot.
    Line(X0 - 2, Y1, X1, Y1, 0xFF000000u);
    Line(X0, Y1 - 1, X1, Y1 - 1, 0x7F000000u);
    Line(X0 + 2, Y1 - 2, X1, Y1 - 2, 0x3F000000u);
    Line(X0, Y0, X0, Y1, 0xFF000000u);
    Line(X0 + 1, Y0 + 1, X0 + 1, Y1, 0x7F000000u);
    Line(X0 + 2, Y0 + 2, X0 + 2, Y1, 0x3F000000u);
    const int32_t fh = FontH(m_fontSmall);
    // Time axis.
    const std::vector<StatAxisLabel> labels =
        BuildTimeLabels(m_period, m_pointCount, g_World.day, g_World.month, g_World.year, g_World.dayOfYear,
                        (g_World.tick - g_World.startTick) / TICKS_PER_DAY, m_xStep,
                        m_period == 1 ? m_weekLabelWidth : m_yearLabelWidth);
    // A grid line marks every point, but text appears just where the label is flagged as drawn.
    // The list is indexed without a check, so it must hold at least m_pointCount entries. The
    // position is multiplied out from k, so a fractional step does not add up rounding errors.
    for (uint32_t k = 0; k < m_pointCount; ++k) {
        const int32_t x = X0 + static_cast<int32_t>(static_cast<float>(k) * m_xStep);
        Line(x, Y0, x, Y1 + 2, kGrid);
        if (labels[k].drawn)
            DrawParchmentText(dest, m_fontSmall, x, Y1 + 4, labels[k].text.c_str(), kParchmentInk,
                              RYN_TEXT_CENTRE);
    }
    // Value axis.
    const uint8_t kind = g_StatAxisKind[m_chart];
    const int32_t labelX = left + m_labelRight;
    if (kind <= 4) {
        DrawParchmentText(dest, m_fontSmall, labelX, Y1 - fh / 2, "0", kParchmentInk, RYN_TEXT_RIGHT);
        DrawParchmentText(dest, m_fontSmall, labelX, Y0 - fh / 2, kUnitWords[kind], kParchmentInk,
                          RYN_TEXT_RIGHT);
        // The smallest step per kind in stored units. Kind 0 is divided by 2000 for display and
        // kind 2 by 1000: a step of 4000 at m = 3 reads 6, and a step of 5000 at m = 2 reads 10t.
        static const int32_t bases[5] = {2000, 1, 1000, 1, 1};
        const int32_t step = StatLabelStep(bases[kind], m_scale, fh);
        for (int64_t m = 1; m < 1000; ++m) {
            const int32_t y = Y1 - static_cast<int32_t>(static_cast<float>(m * step) * m_scale);
            // Stops before a number would run into the unit word at the top. The text height is
            // rounded down to an even number, 13 to 12. The bound of 1000 on m ends the loop even
            // if the scale is too small to move y.
            if (y <= Y0 + (fh & ~1)) break;
            char text[32];
            if (kind == 0)
                std::snprintf(text, sizeof text, "%lld", static_cast<long long>(m * step / 2000));
            else if (kind == 2)
                std::snprintf(text, sizeof text, "%lldt", static_cast<long long>(m * step / 1000));
            else
                std::snprintf(text, sizeof text, "%lld", static_cast<long long>(m * step));
            Line(X0 - 2, y, X1, y, kGrid);
            DrawParchmentText(dest, m_fontSmall, labelX, y - fh / 2, text, kParchmentInk, RYN_TEXT_RIGHT);
        }
    } else if (kind == 5) {
        // A last series coloured 0xFFFFFFFF is the zero line, and its final value tells how high
        // zero lies above the bottom. Without one, zero is the bottom edge. Chart 3 labels both
        // directions from there, the other charts of this kind minimum and maximum.
        const bool zero = !m_series.empty() && m_series.back().colour == 0xFFFFFFFFu && m_pointCount > 0;
        const int32_t zeroY = zero ? Y1 - static_cast<int32_t>(m_series.back().values[m_pointCount - 1]) : Y1;
        if (m_chart == 3) {
            DrawParchmentText(dest, m_fontSmall, labelX, Y0 - fh / 2, "exp.", kParchmentInk, RYN_TEXT_RIGHT);
            DrawParchmentText(dest, m_fontSmall, labelX, zeroY - fh / 2, "0", kParchmentInk, RYN_TEXT_RIGHT);
            DrawParchmentText(dest, m_fontSmall, labelX, Y1 - fh / 2, "imp.", kParchmentInk, RYN_TEXT_RIGHT);
        } else {
            DrawParchmentText(dest, m_fontSmall, labelX, zeroY - fh / 2, "min.", kParchmentInk,
                              RYN_TEXT_RIGHT);
            DrawParchmentText(dest, m_fontSmall, labelX, Y0 - fh / 2, "max.", kParchmentInk, RYN_TEXT_RIGHT);
        }
    }
    // Series, the last first.
    for (size_t s = m_series.size(); s-- > 0;) {
        const StatSeries& series = m_series[s];
        // The mask lowers an alpha of 0xFF to 0xCC, about 80 percent, and leaves the colour itself
        // unchanged.
        const uint32_t colour = series.colour & 0xCCFFFFFFu;
        // Each segment joins point k - 1 to k, so drawing starts one after m_firstPoint, and a
        // single point gives no line.
        for (uint32_t k = m_firstPoint + 1; k < m_pointCount; ++k) {
            const int32_t xa = X0 + static_cast<int32_t>(static_cast<float>(k - 1) * m_xStep);
            const int32_t xb = X0 + static_cast<int32_t>(static_cast<float>(k) * m_xStep);
            Line(xa, Y1 - static_cast<int32_t>(series.values[k - 1]), xb,
                 Y1 - static_cast<int32_t>(series.values[k]), colour);
        }
    }
    DrawParchmentTitle(dest, m_title.c_str(), left + m_width / 2, top + m_drawYmin);
    // The texts of hidden legend buttons stand where the buttons would, in the series' colours.
    for (int32_t k = 0; k < 4; ++k) {
        const CQuorlenButton& b = m_legendButtons[k];
        if (b.IsVisible() || m_captions[k].empty()) continue;
        // Buttons hold display coordinates; taking m_pos away from left and top leaves just the
        // draw offset to add.
        DrawParchmentText(dest, m_fontSmall, left - m_pos.x + b.GetX() + b.GetWidth() / 2,
                          top - m_pos.y + b.GetY() + 5, m_captions[k].c_str(), m_colours[k], RYN_TEXT_CENTRE);
    }
    DrawLegend(dest, left, top);
}

// Draws up to m_legendCount rows with the label at the left and the value right-aligned. Type 0
// uses the full width; types 1 to 4 put the value left of an icon or percent sign.
void CStatisticsParchment::DrawLegend(int32_t dest, int32_t left, int32_t top) {
    const int32_t x0 = left + (m_legendLeft - m_pos.x), x1 = left + m_innerWidth;
    const int32_t fh = FontH(m_fontSmall);
    // The values of every kind but the plain one stand left of a column as wide as the load icon,
    // where money, barrels and loads show their icon and percentages their sign.
    const int32_t w = PictureWidth(kLoadSymbolTexture, 0);
    for (uint32_t i = 0; i < m_legendCount; ++i) {
        const int32_t y = top + (m_legendTop - m_pos.y) + static_cast<int32_t>(i) * m_legendRowHeight;
        Fill(x0, y, x1 - x0, fh, kRowFill);
        // A label may be null and is then drawn as empty text.
        const char* label = m_legendLabels[i] ? m_legendLabels[i] : "";
        const uint8_t type = m_legendTypes[i];
        const int32_t valueRight = type == 0 ? x1 : x1 - w;
        // The large font where label and value both fit the row; a narrow display keeps them
        // apart in the small one.
        const int32_t needed = ParchmentTextWidth(m_fontLarge, label) + ParchmentTextWidth(m_fontLarge, " ") +
                               ParchmentTextWidth(m_fontLarge, m_legendValues[i]);
        // If label, blank and value need 210 pixels and the row has 200, the whole row uses the
        // small font. One pixel of excess height is accepted.
        const int32_t font = needed <= valueRight - x0 && FontH(m_fontLarge) <= m_legendRowHeight + 1
                                 ? m_fontLarge
                                 : m_fontSmall;
        DrawParchmentText(dest, font, x0, y, label, kParchmentInk);
        switch (type) {
        case 1:
            ScreenPicture(kCurrencySymbolTexture, 0, x1 - w + 4, y);
            break;
        case 2:
            ScreenPicture(kBarrelSymbolTexture, 0, x1 - w, y);
            break;
        case 3:
            ScreenPicture(kLoadSymbolTexture, 0, x1 - w, y);
            break;
        case 4:
            DrawParchmentText(dest, font, x1 - w, y, " %", kParchmentInk);
            break;
        default:
            break;
        }
        DrawParchmentText(dest, font, valueRight, y, m_legendValues[i], kParchmentInk, RYN_TEXT_RIGHT);
    }
}

void CStatisticsParchment::DrawBalanceTable(int32_t dest, int32_t left, int32_t top) {
    // The rows below read entries 0 to 19, so a list that is empty or half built is not drawn at
    // all.
    if (m_balance.size() < 20) return;
    const int32_t x0 = left + m_drawXmin, x1 = left + m_innerWidth;
    const int32_t half = m_legendRowHeight / 2;
    const int32_t fl = FontH(m_fontLarge), fs = FontH(m_fontSmall);
    int32_t y = top + m_drawYmin;
    // A value of 0 or more is an index into m_balance; negative values mark headlines, which take
    // more height than ordinary rows.
    struct Row {
        const char* label;
        int value; // -1 headline with the title, -2 headline with the total
    };
    static const Row rows[21] = {{"balance ", -1},
                                 {"company value ", 0},
                                 {"", 1},
                                 {"building construction", 2},
                                 {"ship building", 3},
                                 {"income ", -1},
                                 {"rental income", 4},
                                 {"goods sold", 5},
                                 {"automatic trading", 6},
                                 {"bonuses", 7},
                                 {"miscellaneous", 8},
                                 {"total", 9},
                                 {"expenditure ", -1},
                                 {"wages payments", 10},
                                 {"ship repairs", 11},
                                 {"goods purchased", 12},
                                 {"trading tax", 13},
                                 {"automatic trading", 14},
                                 {"miscellaneous", 15},
                                 {"total", 16},
                                 {"Total (income - expenditure)", -2}};
    // The extra texts of the first two value rows start at the same x, even though the second row
    // has no label.
    const int32_t labelWidth = ParchmentTextWidth(m_fontSmall, "company value ");
    for (int32_t r = 0; r < 21; ++r) {
        const Row& row = rows[r];
        if (row.value < 0) {
            y += half;
            DrawParchmentText(dest, m_fontLarge, x0, y, row.label, kParchmentInk);
            if (row.value == -1)
                DrawParchmentText(dest, m_fontLarge, x0 + ParchmentTextWidth(m_fontLarge, row.label), y,
                                  m_title.c_str(), kParchmentInk);
            else
                DrawParchmentText(dest, m_fontLarge, x1, y, m_balance[17].c_str(), kParchmentInk,
                                  RYN_TEXT_RIGHT);
            y += half + fl;
            continue;
        }
        Fill(x0, y, x1 - x0, fs, kRowFill);
        DrawParchmentText(dest, m_fontSmall, x0, y, row.label, kParchmentInk);
        // Entries 19 and 18 go by position in the table, not by row.value. A row inserted above
        // them means these two numbers must move too.
        if (r == 1)
            DrawParchmentText(dest, m_fontSmall, x0 + labelWidth, y, m_balance[19].c_str(), kParchmentInk);
        if (r == 2)
            DrawParchmentText(dest, m_fontSmall, x0 + labelWidth, y, m_balance[18].c_str(), kParchmentInk);
        DrawParchmentText(dest, m_fontSmall, x1, y, m_balance[row.value].c_str(), kParchmentInk,
                          RYN_TEXT_RIGHT);
        y += m_legendRowHeight;
    }
}

void CStatisticsParchment::DrawResidentsTable(int32_t dest, int32_t left, int32_t top) {
    DrawParchmentTitle(dest, m_title.c_str(), left + m_width / 2, top + m_drawYmin);
    const int32_t x0 = left + m_drawXmin + m_width / 6, x1 = left + m_innerWidth - m_width / 6;
    const int32_t fs = FontH(m_fontSmall);
    int32_t y = top + m_drawYmin + 2 * FontH(kParchmentTitleFont);
    // m_legendTop is a display coordinate, hence the subtraction. Towns that do not fit above this
    // line are left out, but the total below comes from m_residentsTotal and does not depend on
    // the rows shown.
    const int32_t bottom = top + m_legendTop - m_pos.y;
    for (const auto& [town, text] : m_residents) {
        if (y + m_legendRowHeight > bottom) break;
        Fill(x0, y, x1 - x0, fs, kRowFill);
        // A town without a name, or with a number outside the name table, still gets its row with
        // an empty name.
        const char* name =
            town < NAME_TOWN_SLOTS && g_NameLists.townNameOf[town] ? g_NameLists.townNameOf[town] : "";
        DrawParchmentText(dest, m_fontSmall, x0, y, name, kParchmentInk);
        DrawParchmentText(dest, m_fontSmall, x1, y, text.c_str(), kParchmentInk, RYN_TEXT_RIGHT);
        y += m_legendRowHeight;
    }
    y += m_legendRowHeight / 2;
    DrawParchmentText(dest, m_fontLarge, x0, y, "Total population in the Hanseatic League:", kParchmentInk);
    char total[48];
    std::snprintf(total, sizeof total, "%u %s", m_residentsTotal, "population");
    // Where the sum would run into its label it takes the next line.
    const bool apart =
        x0 + ParchmentTextWidth(m_fontLarge, "Total population in the Hanseatic League:") + 8 <=
        x1 - ParchmentTextWidth(m_fontLarge, total);
    DrawParchmentText(dest, m_fontLarge, x1, apart ? y : y + FontH(m_fontLarge), total, kParchmentInk,
                      RYN_TEXT_RIGHT);
}

// Counts the towns where the local merchant has an office. The false argument matters: the call is
// used as a mere test here, and creating offices would make every town count.
uint32_t CStatisticsParchment::CountOfficeTowns() const {
    const uint32_t me = g_Session.localMerchantIndex;
    uint32_t n = 0;
    for (uint32_t t = 0; t < g_World.townCount; ++t)
        if (g_World.GetOrCreateKontor(me, t, false)) ++n;
    return n;
}

// Moves to the next town with an office, forwards for a positive direction and backwards
// otherwise, wrapping at the ends. After count steps it is back where it began, so a sole office
// is found again, and with no office at all the town stays as it was.
void CStatisticsParchment::StepOfficeTown(int32_t direction) {
    const uint32_t me = g_Session.localMerchantIndex;
    const uint32_t count = g_World.townCount;
    if (count == 0) return;
    uint32_t t = m_officeTown < count ? m_officeTown : 0;
    for (uint32_t k = 0; k < count; ++k) {
        // Adding count before subtracting keeps the unsigned value from dropping below zero: with
        // 5 towns, a step back from 0 gives 4.
        t = direction > 0 ? (t + 1) % count : (t + count - 1) % count;
        if (g_World.GetOrCreateKontor(me, t, false)) break;
    }
    m_officeTown = t;
}

// Yields the three figures of a supply row: office stock, town stock and the price for one sale
// unit. Stocks are in raw units. A town or good out of range gives zeros, as does a missing office
// for its own figure.
void CStatisticsParchment::SupplyCells(uint32_t town, uint32_t good, int32_t out[3]) {
    out[0] = out[1] = out[2] = 0;
    if (town >= g_World.townCount || good >= static_cast<uint32_t>(kGoodCount)) return;
    const CTown& t = g_World.towns[town];
    if (const CKontor* k = g_World.GetOrCreateKontor(g_Session.localMerchantIndex, town, false))
        out[0] = k->goods.stock[good];
    out[1] = t.goods.stock[good];
    out[2] = GetPurchasePrice(good, t, GetSaleUnit(good));
}

void CStatisticsParchment::UpdateSupplyChart() {
    // Cells whose figures changed since they were last drawn are drawn again.
    const int32_t left = m_pos.x, top = m_pos.y;
    const int32_t x0 = left + m_drawXmin;
    // These edges must match the columns in DrawGoodsSupplyTable, or the wrong area is redrawn.
    // There the first icon stands at x0 + 180, the next at 280 and the coin at 380; every cell
    // ends 26 pixels further on, at 206, 306 and 406.
    const int32_t cellX[4] = {x0 + 90, x0 + 206, x0 + 306, x0 + 406};
    for (uint32_t g = 0; g < kSupplyRows; ++g) {
        int32_t now[3];
        SupplyCells(m_officeTown, g, now);
        const int32_t y =
            top + m_drawYmin + m_legendRowHeight + 40 + static_cast<int32_t>(g) * m_legendRowHeight;
        for (int32_t c = 0; c < 3; ++c) {
            if (now[c] == m_supplyCells[g][c]) continue;
            // Remembering the figure at once means the same change is reported just once, even if
            // the draw comes later.
            m_supplyCells[g][c] = now[c];
            const RECT cell{cellX[c], y, cellX[c + 1], y + m_legendRowHeight};
            g_ScreenList.InvalidateRect(cell);
        }
    }
    // The figures above keep refreshing behind an open list; only the buttons wait.
    if (m_choice.IsListOpen()) return;
    if (m_choiceResult != 0) {
        // Any other result leaves the town alone, and the bounds test covers a pick that no longer
        // fits the world.
        if (m_choiceResult == CHOICE_RESULT_CHOSEN && chosenTown < g_World.townCount)
            m_officeTown = chosenTown;
        m_choiceResult = 0;
        RebuildChart();
        return;
    }
    if (m_nextTown.WasClicked()) {
        StepOfficeTown(1);
        RebuildChart();
    } else if (m_prevTown.WasClicked()) {
        StepOfficeTown(-1);
        RebuildChart();
    } else if (m_chooseTown.WasClicked()) {
        m_choice.kind = CHOICE_TOWN;
        m_choice.entries.clear();
        // Lists just the towns with an office. Update counted them right before, so the search can
        // stop as soon as that many are found.
        for (uint32_t t = 0; t < g_World.townCount && m_choice.entries.size() < m_officeTownCount; ++t)
            if (g_World.GetOrCreateKontor(g_Session.localMerchantIndex, t, false))
                m_choice.entries.push_back(static_cast<uint8_t>(t));
        m_choice.noneRow = false;
        // The list writes its pick through this pointer, so chosenTown starts as the town on show.
        // Clearing m_choiceResult before opening keeps an old result from being taken for a new
        // one.
        chosenTown = static_cast<uint8_t>(m_officeTown);
        m_choice.output = &chosenTown;
        m_choiceResult = 0;
        m_choice.result = &m_choiceResult;
        m_choice.Open();
    } else if (m_goToTown.WasClicked() && g_pLightningView && g_pNavMap && m_officeTown < g_World.townCount) {
        // With the map on show, the map stays and is centred on the town; otherwise the town view
        // enters it. The view not wanted is switched off first. The parchment itself is not closed
        // here.
        if (g_pNavMap->IsVisible()) {
            g_pLightningView->Enable(false);
            g_pLightningView->SetVisible(false);
            g_pNavMap->SetVisible(true);
            g_pNavMap->Enable(true);
            if (m_officeTown < TOWN_SLOTS)
                g_pNavMap->CenterOn(townMapInfoTable[m_officeTown].symbolX,
                                    townMapInfoTable[m_officeTown].symbolY);
        } else {
            g_pNavMap->SetVisible(false);
            g_pNavMap->Enable(false);
            g_pLightningView->EnterTown(static_cast<int32_t>(m_officeTown), false, false, true, true);
            g_pLightningView->SetVisible(true);
            g_pLightningView->Enable(true);
        }
    }
}

// Draws one row per good and leaves cells blank where there is nothing to show. Column positions
// and row spacing are repeated in UpdateSupplyChart and have to be changed in both places.
void CStatisticsParchment::DrawGoodsSupplyTable(int32_t dest, int32_t left, int32_t top) {
    DrawParchmentTitle(dest, m_title.c_str(), left + m_width / 2, top + m_drawYmin);
    const int32_t x0 = left + m_drawXmin, colA = x0 + 180, colB = colA + 200;
    const int32_t y0 = top + m_drawYmin + 40;
    DrawParchmentText(dest, m_fontLarge, x0, y0, "Good", kParchmentInk);
    DrawParchmentText(dest, m_fontLarge, colA + 26, y0, "Office/Warehouse", kParchmentInk, RYN_TEXT_RIGHT);
    DrawParchmentText(dest, m_fontLarge, colA + 126, y0, "Market hall", kParchmentInk, RYN_TEXT_RIGHT);
    DrawParchmentText(dest, m_fontLarge, colB + 16, y0, "buy from", kParchmentInk, RYN_TEXT_RIGHT);
    const int32_t fs = FontH(m_fontSmall);
    // Null for an invalid town or one without an office; the first column then stays empty.
    const CKontor* office = m_officeTown < g_World.townCount
                                ? g_World.GetOrCreateKontor(g_Session.localMerchantIndex, m_officeTown, false)
                                : nullptr;
    for (uint32_t g = 0; g < kSupplyRows; ++g) {
        const int32_t y = y0 + m_legendRowHeight * (static_cast<int32_t>(g) + 1);
        Fill(x0, y, m_innerWidth - m_drawXmin, fs, kRowFill);
        DrawParchmentText(dest, m_fontSmall, x0, y, g_goods[g].name, kParchmentInk);
        const int32_t unit = GetSaleUnit(g);
        const int32_t icon = IsBarrelGood(g) ? kBarrelIcon : kLoadIcon;
        int32_t cells[3];
        SupplyCells(m_officeTown, g, cells);
        if (office) {
            const int32_t need = office->goods.demand[g];
            // Whole sale units, rounded down: with a unit of 2000, a stock of 4500 shows as 2. The
            // row is still printed with 0 if there is a demand.
            const int32_t amount = cells[0] / unit;
            if (amount > 0 || need > 0) {
                // Red when demand exceeds stock, compared in raw units: a demand of 5000 against
                // 4500 is red, though both come to 2 whole units. The P marks goods with any
                // demand.
                const uint32_t ink = need > cells[0] ? 0xFFFF0000u : kParchmentInk;
                if (need > 0) DrawParchmentText(dest, m_fontSmall, x0 + 90, y, "P", ink);
                char text[24];
                std::snprintf(text, sizeof text, "%i", amount);
                DrawParchmentText(dest, m_fontSmall, colA - 5, y, text, ink, RYN_TEXT_RIGHT);
                DrawTexturePiece(icon, 0, colA, y);
            }
        }
        // Less than one whole unit in the town leaves the cell blank instead of showing 0.
        if (cells[1] / unit > 0) {
            char text[24];
            std::snprintf(text, sizeof text, "%i", cells[1] / unit);
            DrawParchmentText(dest, m_fontSmall, colA + 95, y, text, kParchmentInk, RYN_TEXT_RIGHT);
            DrawTexturePiece(icon, 0, colA + 100, y);
        }
        if (cells[2] > 0) {
            char text[24];
            std::snprintf(text, sizeof text, "%i", cells[2]);
            DrawParchmentText(dest, m_fontSmall, colB - 5, y, text, kParchmentInk, RYN_TEXT_RIGHT);
            DrawTexturePiece(kCoinIcon, 0, colB, y);
        }
        // Stores what was just drawn, so that UpdateSupplyChart invalidates a cell again only when
        // its figure moves on from this.
        for (int32_t c = 0; c < 3; ++c)
            m_supplyCells[g][c] = cells[c];
    }
}
