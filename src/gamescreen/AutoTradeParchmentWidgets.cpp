// The auto-trade parchment's controls: the row widgets laid out in the chart, the bottom line,
// the per-frame polling that turns clicks, typed values and drags into the parchment's own
// change operations (each of which posts its command), and the hover highlight.
#include <algorithm>
#include <cstdio>
#include <string>

#include "2DLib/FormatPositional.h"
#include "2DLib/IniCache.h"
#include "2DLib/Screen.h"
#include "gamescreen/AutoTradeParchment.h"
#include "world/Goods.h"

namespace {

constexpr const char* kButtonFile = "./scripts/buttons.ini";
constexpr int32_t kDepth = 100;
constexpr int32_t kNothingTemplate = 2;
constexpr int32_t kSmallTemplate = 1;
constexpr int32_t kUndoTemplate = 2;
constexpr int32_t kCloseTemplate = 5;
constexpr int32_t kNoSection = -1;

// Chart columns of a row.
enum Column : uint32_t {
    kColDrag = 0,
    kColAction = 1,
    kColAmountMinus = 2,
    kColAmountBox = 3,
    kColAmountPlus = 5,
    kColPriceMinus = 7,
    kColPriceBox = 8,
    kColPricePlus = 9,
};

// The bottom line's x offsets from the parchment's left edge.
constexpr int32_t kPrevX = 28;
constexpr int32_t kNextX = 71;
constexpr int32_t kColumnX = 118;
constexpr int32_t kMaxX = 188;
constexpr int32_t kZeroX = 231;
constexpr int32_t kUndoX = 306;
constexpr int32_t kCloseX = 366;
constexpr int32_t kButtonGap = 3;

// Picks the button template by the width of the column it has to fill. Each bound belongs to the
// narrower template: 16 gives 0, 17 gives 1, 48 gives 2, 96 gives 3 and 97 gives 4.
int32_t TemplateForWidth(int32_t width) {
    if (width <= 16) return 0;
    if (width <= 32) return 1;
    if (width <= 48) return 2;
    if (width < 97) return 3;
    return 4;
}

// Gives an empty string for a good out of range or without a name. Only a first letter from a to z
// is raised, so "beer" becomes "Beer" and any other first character stays as it is.
std::string GoodName(uint8_t good) {
    std::string s = good < kGoodCount && g_goods[good].name ? g_goods[good].name : "";
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

// Hiding also disables, but showing does not enable again: the caller has to do that itself, as
// SyncRow and ShowColumnButton do for the one action button they show.
void Show(CDrawable& d, bool shown) {
    d.SetVisible(shown);
    if (!shown) d.Enable(false);
    d.Invalidate();
}

// The qualified call runs the base class's SetPosition even where the widget's own class overrides
// it.
void Place(CDrawable& d, int32_t x, int32_t y) {
    d.CDrawable::SetPosition(Point3{x, y, kDepth});
}

// The search first keeps a widget from being listed twice, since PlaceWidgets may run again while
// its widgets are already children of the screen.
void AddTo(CScreen* screen, CDrawable& d) {
    if (screen && screen->FindChild(&d) < 0) screen->AddChild(&d);
}

void RemoveFrom(CScreen* screen, CDrawable& d) {
    if (screen && screen->FindChild(&d) >= 0) screen->RemoveChild(&d);
}

// Changes the normal text colour only; the highlight and disabled colours are read from the button
// and handed back unchanged.
void SetButtonColour(CQuorlenButton& b, uint32_t colour) {
    b.SetTextColors(colour, b.GetHighlightColor(), b.GetDisabledColor());
    b.Invalidate();
}

} // namespace

AutoTradeRowWidgets* CAutoTradeParchment::GetRowWidgets(int32_t row) const {
    // Null before a load as well as for a row outside the chart, so callers that pass on a row
    // from elsewhere must check the result.
    if (!m_widgets || row < 0 || row >= static_cast<int32_t>(AUTOTRADE_ROWS)) return nullptr;
    return &m_widgets[row];
}

void CAutoTradeParchment::LoadWidgets(const char* file, int32_t number) {
    // Has to come before the new array is made: replacing m_widgets destroys the old row widgets,
    // and the screen would be left with pointers to them.
    RemoveWidgets();
    char section[40];
    FormatPositional(section, sizeof section, "Autotradeparchment%u", static_cast<uint32_t>(number));
    const char* chart = m_chartFile.c_str();
    m_chart.Clear();
    m_chart.Load(chart, static_cast<uint32_t>(number));

    // The first row's buttons come from the layout; every other row copies them.
    static const char* const kActionKeys[AUTOTRADE_ACTIONS - 1] = {"AnKontorButtonID", "AnStadtButtonID",
                                                                   "VonKontorButtonID", "VonStadtButtonID"};
    m_widgets = std::make_unique<AutoTradeRowWidgets[]>(AUTOTRADE_ROWS);
    AutoTradeRowWidgets& first = m_widgets[0];
    first.drag.Load(chart, g_IniCache.GetInt(section, "DragButtonID", 0, file));
    first.drag.SetDraggable(true);
    first.drag.SetDragThreshold(2);
    // The way from the first row to the last: the chart without its head and without one row. For
    // a head of 30 and 20 rows of 24, a height of 510 gives 510 - 30 - 24 = 456, which is 19 rows.
    m_dragTrack = std::max(0, m_chart.GetHeight() - m_chart.GetHeadHeight() - m_chart.GetRowHeight());
    for (uint32_t a = 0; a + 1 < AUTOTRADE_ACTIONS; ++a)
        first.action[a].Load(chart, g_IniCache.GetInt(section, kActionKeys[a], 0, file));
    first.action[AUTOTRADE_NOTHING].Load(kButtonFile, kNothingTemplate);
    first.action[AUTOTRADE_NOTHING].SetText("---");
    // Ties each step button to its column and caption through a member pointer, so that one table
    // serves both for loading the first row and for copying it into the others.
    struct Step {
        CQuorlenButton AutoTradeRowWidgets::*button;
        uint32_t column;
        const char* caption;
    };
    const Step steps[4] = {{&AutoTradeRowWidgets::amountMinus, kColAmountMinus, "-"},
                           {&AutoTradeRowWidgets::amountPlus, kColAmountPlus, "+"},
                           {&AutoTradeRowWidgets::priceMinus, kColPriceMinus, "-"},
                           {&AutoTradeRowWidgets::pricePlus, kColPricePlus, "+"}};
    for (const Step& s : steps) {
        CQuorlenButton& b = first.*(s.button);
        b.Load(kButtonFile, TemplateForWidth(m_chart.GetColumnWidth(static_cast<int32_t>(s.column))));
        b.SetText(s.caption);
    }
    // Read before the row loop, which hands this colour to the edit boxes; HighlightRow and Draw
    // use it later too.
    m_highlightColour = first.drag.GetHighlightColor();

    for (uint32_t r = 0; r < AUTOTRADE_ROWS; ++r) {
        AutoTradeRowWidgets& w = m_widgets[r];
        if (r > 0) {
            first.drag.CopyTo(w.drag);
            for (uint32_t a = 0; a < AUTOTRADE_ACTIONS; ++a)
                first.action[a].CopyTo(w.action[a]);
            for (const Step& s : steps)
                (first.*(s.button)).CopyTo(w.*(s.button));
        }
        for (CNumericEditBox* box : {&w.amountBox, &w.priceBox}) {
            box->Load(file, 0);
            box->SetTextHLColor(m_highlightColour);
            box->SetFont(m_chart.GetFont());
            box->widthFont = m_chart.GetFont();
            // Digits only, so no minus sign can be typed and the box value for "Max", -1, is set
            // by the parchment alone.
            box->SetAllowedChars("0123456789");
        }
        w.amountBox.maxLength = 6;
        // Five characters are just enough for the highest price, 10000. The amount box gets its
        // limits later, since they depend on the good standing in the row.
        w.priceBox.maxLength = 5;
        w.priceBox.SetLimits(0, AUTOTRADE_PRICE_LIMIT);
    }

    for (uint32_t a = 0; a < AUTOTRADE_ACTIONS; ++a)
        first.action[a].CopyTo(m_columnButtons[a]);
    m_maxButton.Load(kButtonFile, kSmallTemplate);
    m_maxButton.SetText("Max");
    m_zeroButton.Load(kButtonFile, kSmallTemplate);
    m_zeroButton.SetText("0");
    m_nextButton.Load(kButtonFile, kSmallTemplate);
    m_nextButton.SetText(">");
    m_prevButton.Load(kButtonFile, kSmallTemplate);
    m_prevButton.SetText("<");
    m_undoButton.Load(kButtonFile, kUndoTemplate);
    m_undoButton.SetText("Undo");
    m_closeButton.Load(kButtonFile, kCloseTemplate);
    const int32_t legends[2] = {g_IniCache.GetInt(section, "Legende1ID", kNoSection, file),
                                g_IniCache.GetInt(section, "Legende2ID", kNoSection, file)};
    // A missing key yields kNoSection, which is negative, so the legend is reset without trying to
    // load it. The reset also clears a picture left from an earlier load.
    for (int32_t i = 0; i < 2; ++i)
        if (legends[i] < 0 || !m_legend[i].Load(file, legends[i])) m_legend[i].Reset();
}

void CAutoTradeParchment::PlaceWidgets() {
    if (!m_widgets || m_stop < 0) return;
    Point3 origin;
    GetPosition(origin);
    // The chart must be moved first, because the cell origins that place all the row widgets are
    // taken from it.
    m_chart.SetPosition(origin.x + m_offsetX, origin.y + m_offsetY);
    const int32_t rowHeight = m_chart.GetRowHeight();
    const auto cell = [this](uint32_t column, uint32_t row, Point3& at) {
        return m_chart.GetCellOrigin(column, row, at);
    };
    // Centres a widget vertically in its cell: height 18 in a row of 24 puts it 3 below the cell's
    // top. A widget taller than the row starts at the top instead of reaching into the row above,
    // and one without a cell stays where it was.
    const auto inCell = [&](CDrawable& d, uint32_t column, uint32_t row) {
        Point3 at;
        if (!cell(column, row, at)) return;
        Place(d, at.x, at.y + std::max(0, (rowHeight - d.GetHeight()) / 2));
    };
    for (uint32_t r = 0; r < AUTOTRADE_ROWS; ++r) {
        AutoTradeRowWidgets& w = m_widgets[r];
        // The drag button's track starts at the first row and ends at the last.
        inCell(w.drag, kColDrag, 0);
        w.drag.SetTarget(m_dragTrack);
        inCell(w.drag, kColDrag, r);
        for (CQuorlenButton& b : w.action)
            inCell(b, kColAction, r);
        inCell(w.amountMinus, kColAmountMinus, r);
        inCell(w.amountPlus, kColAmountPlus, r);
        inCell(w.priceMinus, kColPriceMinus, r);
        inCell(w.pricePlus, kColPricePlus, r);
        for (CNumericEditBox* box : {&w.amountBox, &w.priceBox}) {
            const uint32_t column = box == &w.amountBox ? kColAmountBox : kColPriceBox;
            // The box fills its column's width. Its height is kept between 1 and the row height,
            // so a box 30 high in a row of 24 is cut to 24 before it is centred.
            box->SetSize(Point3{m_chart.GetColumnWidth(static_cast<int32_t>(column)),
                                std::min(std::max(box->GetHeight(), 1), std::max(rowHeight, 1)), 0});
            inCell(*box, column, r);
        }
        w.amountBox.SetLimits(AUTOTRADE_MAX_BOX, GetAmountLimit(m_rows[r].good));
    }
    SyncRows();

    // The bottom line, left to right; a button never covers the one before it.
    const int32_t line = origin.y + m_closeY;
    int32_t right = origin.x;
    // Takes the wanted x unless the button before it reaches too far. With the parchment at 0 and
    // a first button at 28 that is 50 wide, right is 78, so the next one goes to 81 instead of 71.
    const auto bottom = [&](CQuorlenButton& b, int32_t x) {
        const int32_t at = std::max(origin.x + x, right + kButtonGap);
        Place(b, at, line);
        right = at + b.GetWidth();
    };
    bottom(m_prevButton, kPrevX);
    bottom(m_nextButton, kNextX);
    const int32_t columnRight = right;
    // The five column buttons share one place, as at most one is visible, so right is set back for
    // each. After the loop it holds the edge of the last one, and the "Max" button keeps clear of
    // that.
    for (CQuorlenButton& b : m_columnButtons) {
        right = columnRight;
        bottom(b, kColumnX);
    }
    bottom(m_maxButton, kMaxX);
    bottom(m_zeroButton, kZeroX);
    bottom(m_undoButton, kUndoX);
    bottom(m_closeButton, kCloseX);
    m_legend[0].CDrawable::SetPosition(
        Point3{origin.x + m_prevCityX, origin.y + m_prevCityY - m_legendRise, kDepth});
    m_legend[1].CDrawable::SetPosition(Point3{origin.x + kZeroX, line - m_legendRise, kDepth});
    m_prevButton.Enable(m_stepEnabled);
    m_nextButton.Enable(m_stepEnabled);
    for (CQuorlenButton* b :
         {&m_prevButton, &m_nextButton, &m_maxButton, &m_zeroButton, &m_undoButton, &m_closeButton})
        b->SetVisible(true);
    for (CQuorlenButton* b : {&m_maxButton, &m_zeroButton, &m_undoButton, &m_closeButton})
        b->Enable(true);
    ShowColumnButton();

    // Children of the screen above the parchment, so they take the clicks over it.
    CScreen* screen = m_screen;
    for (uint32_t r = 0; r < AUTOTRADE_ROWS; ++r) {
        AutoTradeRowWidgets& w = m_widgets[r];
        AddTo(screen, w.drag);
        for (CQuorlenButton& b : w.action)
            AddTo(screen, b);
        for (CDrawable* d : {static_cast<CDrawable*>(&w.amountMinus), static_cast<CDrawable*>(&w.amountBox),
                             static_cast<CDrawable*>(&w.amountPlus), static_cast<CDrawable*>(&w.priceMinus),
                             static_cast<CDrawable*>(&w.priceBox), static_cast<CDrawable*>(&w.pricePlus)})
            AddTo(screen, *d);
    }
    // The hidden column buttons are added as well, so a change of the column's action only has to
    // switch visibility and never touches the screen's list.
    for (CQuorlenButton& b : m_columnButtons)
        AddTo(screen, b);
    for (CQuorlenButton* b :
         {&m_prevButton, &m_nextButton, &m_maxButton, &m_zeroButton, &m_undoButton, &m_closeButton})
        AddTo(screen, *b);
}

// Undoes what PlaceWidgets added, so it has to run while m_screen still names that screen. Without
// a screen nothing was added, and there is nothing to undo. The widgets themselves stay alive and
// can be placed again.
void CAutoTradeParchment::RemoveWidgets() {
    CScreen* screen = m_screen;
    if (!screen) return;
    if (m_widgets) {
        for (uint32_t r = 0; r < AUTOTRADE_ROWS; ++r) {
            AutoTradeRowWidgets& w = m_widgets[r];
            // Capture and keyboard focus are given up before the widgets leave the screen, so that
            // no removed widget goes on holding the mouse or the keyboard.
            w.drag.SetCaptured(false);
            w.amountBox.KillFocus();
            w.priceBox.KillFocus();
            for (CDrawable* d :
                 {static_cast<CDrawable*>(&w.drag), static_cast<CDrawable*>(&w.amountMinus),
                  static_cast<CDrawable*>(&w.amountBox), static_cast<CDrawable*>(&w.amountPlus),
                  static_cast<CDrawable*>(&w.priceMinus), static_cast<CDrawable*>(&w.priceBox),
                  static_cast<CDrawable*>(&w.pricePlus)})
                RemoveFrom(screen, *d);
            for (CQuorlenButton& b : w.action)
                RemoveFrom(screen, b);
        }
    }
    for (CQuorlenButton& b : m_columnButtons)
        RemoveFrom(screen, b);
    for (CQuorlenButton* b :
         {&m_prevButton, &m_nextButton, &m_maxButton, &m_zeroButton, &m_undoButton, &m_closeButton})
        RemoveFrom(screen, *b);
}

// Copies the state in m_rows into the row's widgets, never the other way round. Whoever changes a
// row's state has to call it, or the player goes on seeing the old values.
void CAutoTradeParchment::SyncRow(int32_t row) {
    AutoTradeRowWidgets* w = GetRowWidgets(row);
    if (!w || m_stop < 0) return;
    const AutoTradeRowState& s = m_rows[row];
    w->drag.SetText(GoodName(s.good).c_str());
    w->drag.SetVisible(true);
    w->drag.Enable(true);
    for (uint32_t a = 0; a < AUTOTRADE_ACTIONS; ++a) {
        // All five action buttons lie on the same cell, so exactly the one for the row's action
        // may be visible and enabled.
        Show(w->action[a], a == s.action);
        if (a == s.action) w->action[a].Enable(true);
    }
    const bool amount = AreAmountWidgetsShown(row);
    const bool price = ArePriceWidgetsShown(row);
    Show(w->amountMinus, amount);
    Show(w->amountPlus, amount);
    Show(w->amountBox, amount);
    Show(w->priceMinus, price);
    Show(w->pricePlus, price);
    Show(w->priceBox, price);

    // The limits belong to the good, which changes when rows are reordered, so they are renewed
    // before the value is set.
    w->amountBox.SetLimits(AUTOTRADE_MAX_BOX, GetAmountLimit(s.good));
    w->amountBox.SetValue(s.amountBox);
    // Comes after SetValue so that the word stands in the box instead of the number -1. Such a box
    // is then disabled for typing; in the same way a price of 0 is shown as "-".
    if (s.amountBox == AUTOTRADE_MAX_BOX) w->amountBox.SetText("Max");
    w->amountBox.Enable(amount && s.amountBox != AUTOTRADE_MAX_BOX);
    w->priceBox.SetValue(s.priceBox);
    if (s.priceBox == 0) w->priceBox.SetText("-");
    w->priceBox.Enable(price);
    // What the parchment itself put into the boxes is not a typed change.
    w->amountBox.changed = false;
    w->priceBox.changed = false;
    if (row == m_highlightRow)
        SetRowColors(row, m_highlightColour, m_highlightColour);
    else
        SetRowColors(row, AUTOTRADE_NAME_COLOUR, AUTOTRADE_TEXT_COLOUR);
    // Show only ever disables, so step buttons that have just reappeared get their proper enable
    // state back here.
    EnableRowButtons();
}

void CAutoTradeParchment::SyncRows() {
    for (int32_t r = 0; r < static_cast<int32_t>(AUTOTRADE_ROWS); ++r)
        SyncRow(r);
    // The dragged button returns to its row once the drag is over.
    if (!m_widgets || m_stop < 0 || m_dragRow != AUTOTRADE_NO_ROW) return;
    for (uint32_t r = 0; r < AUTOTRADE_ROWS; ++r) {
        Point3 at;
        if (!m_chart.GetCellOrigin(kColDrag, r, at)) continue;
        CScrollButton& d = m_widgets[r].drag;
        Place(d, at.x, at.y + std::max(0, (m_chart.GetRowHeight() - d.GetHeight()) / 2));
        d.Invalidate();
    }
}

void CAutoTradeParchment::ShowColumnButton() {
    for (uint32_t a = 0; a < AUTOTRADE_ACTIONS; ++a) {
        // With no stop open the comparison fails for every action, and all five buttons are
        // hidden.
        Show(m_columnButtons[a], a == m_columnAction && m_stop >= 0);
        if (a == m_columnAction && m_stop >= 0) m_columnButtons[a].Enable(true);
    }
}

void CAutoTradeParchment::SetRowColors(int32_t row, uint32_t nameColour, uint32_t colour) {
    AutoTradeRowWidgets* w = GetRowWidgets(row);
    if (!w) return;
    SetButtonColour(w->drag, nameColour);
    for (CQuorlenButton& b : w->action)
        SetButtonColour(b, colour);
    for (CQuorlenButton* b : {&w->amountMinus, &w->amountPlus, &w->priceMinus, &w->pricePlus})
        SetButtonColour(*b, colour);
    w->amountBox.SetTextColor(colour);
    w->priceBox.SetTextColor(colour);
    InvalidateRow(row);
}

void CAutoTradeParchment::InvalidateRow(int32_t row) {
    RECT r;
    // A negative row is taken as row 0, since the cast to unsigned would turn it into a huge
    // index.
    if (!m_chart.GetCellRect(0, static_cast<uint32_t>(std::max(row, 0)), r)) return;
    const RECT bounds = m_chart.GetBounds();
    // The cell of the first column is widened to the whole chart, because the unit icon and the
    // limit word are painted by the parchment and must be redrawn with the row.
    r.left = bounds.left;
    r.right = bounds.right;
    SetDirtyRect(r);
    Invalidate();
}

void CAutoTradeParchment::EnableRowButtons() {
    if (!m_widgets || m_stop < 0) return;
    for (int32_t r = 0; r < static_cast<int32_t>(AUTOTRADE_ROWS); ++r) {
        AutoTradeRowWidgets& w = m_widgets[r];
        // Hidden step buttons are passed over, so they stay disabled as Show left them.
        if (AreAmountWidgetsShown(r)) {
            w.amountMinus.Enable(IsAmountMinusEnabled(r));
            w.amountPlus.Enable(IsAmountPlusEnabled(r));
        }
        if (ArePriceWidgetsShown(r)) {
            w.priceMinus.Enable(IsPriceMinusEnabled(r));
            w.pricePlus.Enable(IsPricePlusEnabled(r));
        }
    }
}

POINT CAutoTradeParchment::MousePos() const {
    if (!m_screen) return POINT{-1, -1};
    const POINT pt = m_screen->GetMousePos();
    return m_screen->ScreenToLocal(pt);
}

int32_t CAutoTradeParchment::DropTargetAt(POINT pt) const {
    if (!m_widgets || m_stop < 0 || !m_screen) return AUTOTRADE_NO_ROW;
    int32_t column = -1, row = -1;
    if (m_chart.HitTest(pt, column, row)) return row >= 0 ? row : AUTOTRADE_NO_ROW;
    const RECT bounds = m_chart.GetBounds();
    const int32_t rowsTop = bounds.top + m_chart.GetHeadHeight();
    // Outside the chart only the height decides. With the chart's top at 100 and a head of 30, y
    // 120 is above the rows, even for a point left or right of the chart; between rowsTop and the
    // bottom edge there is no target.
    if (pt.y < rowsTop) return AUTOTRADE_ABOVE_CHART;
    if (pt.y >= bounds.bottom) return AUTOTRADE_BELOW_CHART;
    return AUTOTRADE_NO_ROW;
}

// Handles at most one step button per call: the topmost row wins, and within a row price comes
// before amount. The click method changes the row's state and SyncRow then shows it.
bool CAutoTradeParchment::HandleRowButtons() {
    for (int32_t r = 0; r < static_cast<int32_t>(AUTOTRADE_ROWS); ++r) {
        AutoTradeRowWidgets& w = m_widgets[r];
        if (w.pricePlus.WasClicked()) {
            ClickPricePlus(r);
        } else if (w.priceMinus.WasClicked()) {
            ClickPriceMinus(r);
        } else if (w.amountPlus.WasClicked()) {
            ClickAmountPlus(r);
        } else if (w.amountMinus.WasClicked()) {
            ClickAmountMinus(r);
        } else {
            continue;
        }
        SyncRow(r);
        return true;
    }
    return false;
}

bool CAutoTradeParchment::HandleTypedValues() {
    for (int32_t r = 0; r < static_cast<int32_t>(AUTOTRADE_ROWS); ++r) {
        AutoTradeRowWidgets& w = m_widgets[r];
        if (w.amountBox.changed) {
            // Cleared before the check for visibility, so that a change noted in a hidden box does
            // not come up again when the box is shown later.
            w.amountBox.changed = false;
            if (!AreAmountWidgetsShown(r)) continue;
            // Raised to at least 0, so that -1 from the box is not passed on as "Max".
            TypeAmount(r, false, std::max(w.amountBox.GetValue(), 0));
            // Only a value the parchment had to change is written back into the box.
            if (w.amountBox.GetValue() != m_rows[r].amountBox) SyncRow(r);
            return true;
        }
        if (w.priceBox.changed) {
            w.priceBox.changed = false;
            if (!ArePriceWidgetsShown(r)) continue;
            TypePrice(r, false, w.priceBox.GetValue());
            // A cleared box keeps its 0 while the player types, so that his next digit takes its
            // place; the lowest price it stands for is shown once he leaves the box.
            if (w.priceBox.GetValue() != m_rows[r].priceBox && !w.priceBox.HasFocus()) SyncRow(r);
            return true;
        }
        // Works without the changed flag: it catches the box whose correction was put off while it
        // had the focus, and brings back the row's price in the first pass after the focus is
        // gone.
        if (ArePriceWidgetsShown(r) && !w.priceBox.HasFocus() && w.priceBox.GetValue() != m_rows[r].priceBox)
            SyncRow(r);
    }
    return false;
}

// A drag runs over many frames, with m_dragRow as the memory between them: one call begins it,
// later calls return while the button is held, and the first call after its release drops the row.
void CAutoTradeParchment::HandleDrag() {
    const auto held = [](const CScrollButton& b) { return b.IsCaptured() || (b.GetButtons() & 1) != 0; };
    if (m_dragRow == AUTOTRADE_NO_ROW) {
        for (int32_t r = 0; r < static_cast<int32_t>(AUTOTRADE_ROWS); ++r)
            if (held(m_widgets[r].drag)) {
                BeginDrag(r);
                return;
            }
        return;
    }
    if (held(m_widgets[m_dragRow].drag)) return;
    Drop(DropTargetAt(MousePos()));
    // Puts the drag buttons back into their rows, which works only once the drag has ended and
    // m_dragRow is AUTOTRADE_NO_ROW again.
    SyncRows();
}

void CAutoTradeParchment::HandleHover() {
    if (!m_screen) return;
    int32_t column = -1, row = -1;
    const POINT pt = MousePos();
    if (!m_chart.HitTest(pt, column, row)) row = AUTOTRADE_NO_ROW;
    HighlightRow(row);
}

void CAutoTradeParchment::HighlightRow(int32_t row) {
    const int32_t next = IsValidRow(row) ? row : AUTOTRADE_NO_ROW;
    // Called every frame by the hover step, so an unchanged row must end here, or its widgets
    // would be recoloured and repainted each time.
    if (next == m_highlightRow) return;
    if (m_highlightRow != AUTOTRADE_NO_ROW)
        SetRowColors(m_highlightRow, AUTOTRADE_NAME_COLOUR, AUTOTRADE_TEXT_COLOUR);
    m_highlightRow = next;
    if (next != AUTOTRADE_NO_ROW) SetRowColors(next, m_highlightColour, m_highlightColour);
}

void CAutoTradeParchment::Update() {
    if (m_stop < 0) {
        // Forgets the row under the pointer, so that a stop opened later does not start with an
        // old highlight.
        m_highlightRow = AUTOTRADE_NO_ROW;
        return;
    }
    if (!m_widgets) return;
    EnableRowButtons();
    HandleRowButtons();
    HandleTypedValues();
    // Stepping to another stop ends this frame's handling, so the checks below do not run on rows
    // that may just have been exchanged.
    if (m_nextButton.WasClicked()) {
        ClickNext();
        return;
    }
    if (m_prevButton.WasClicked()) {
        ClickPrev();
        return;
    }
    if (m_maxButton.WasClicked()) {
        ClickMax();
        // The column buttons can touch every row, so all rows are shown anew and not just one.
        SyncRows();
    } else if (m_zeroButton.WasClicked()) {
        ClickZero();
        SyncRows();
    }
    if (m_undoButton.WasClicked()) {
        ClickUndo();
        SyncRows();
        ShowColumnButton();
    }
    HandleDrag();
    if (m_closeButton.WasClicked()) {
        // Returning at once keeps the row and hover handling below from running on a parchment
        // that has just been closed.
        Close();
        return;
    }
    for (int32_t r = 0; r < static_cast<int32_t>(AUTOTRADE_ROWS); ++r) {
        // Only the button of the row's current action is visible, so it is the only one asked.
        // ClickAction changes that action, and SyncRow then swaps the visible button.
        CQuorlenButton& b = m_widgets[r].action[m_rows[r].action % AUTOTRADE_ACTIONS];
        if (!b.WasClicked()) continue;
        ClickAction(r);
        SyncRow(r);
        break;
    }
    if (m_columnButtons[m_columnAction % AUTOTRADE_ACTIONS].WasClicked()) {
        ClickColumnAction();
        SyncRows();
        ShowColumnButton();
    }
    HandleHover();
}
