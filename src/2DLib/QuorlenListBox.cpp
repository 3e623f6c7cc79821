/*
 * Shows a scrolling table of text box cells with optional headers, a scroll bar and one selected
 * row. The headers, widths, column words and every row of cells are parallel and must keep one
 * element per column; a slot in a row may be null. SetSize and UpdateRange derive the page and the
 * scroll range, and Reposition turns the scroll position into m_firstVisible and into the place
 * and visibility of each cell. Drawing and mouse handling then work on the rows from
 * m_firstVisible to GetLastVisibleRow(). Cells refer to their entries by pointer.
 */
#include "2DLib/QuorlenListBox.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/QuorlenButton.h"
#include "2DLib/QuorlenEditBox.h"
#include "2DLib/TextureList.h"

namespace {
// Frame words of the cell types: middle, first visible and last visible row.
struct CellFrames {
    uint16_t middle;
    uint16_t first;
    uint16_t last;
};

// An unknown type returns false and leaves frames unchanged; ApplyCellType then refuses it.
bool CellFramesOf(int32_t type, CellFrames& frames) {
    switch (type) {
    case 0:
        frames = CellFrames{0, 0, 0};
        return true;
    case 1:
        frames = CellFrames{0x0020, 0x0120, 0x2020};
        return true;
    case 2:
        frames = CellFrames{0x0010, 0x0110, 0x1010};
        return true;
    case 127:
        frames = CellFrames{0x2120, 0x2120, 0x2120};
        return true;
    default:
        return false;
    }
}

// The cast holds only as long as everyone who sets a cell's user data stores a CTextEntry there,
// as SetCellEntry does.
const CTextEntry* EntryOf(const CQuorlenTextBox* cell) {
    return cell ? static_cast<const CTextEntry*>(cell->GetUserData()) : nullptr;
}

// A null cell or a cell without an entry counts as "", and as 0 in ValueOf, so rows with gaps can
// still be sorted.
const char* TextOf(const CQuorlenTextBox* cell) {
    const CTextEntry* e = EntryOf(cell);
    return e ? e->text.GetString() : "";
}

uint32_t ValueOf(const CQuorlenTextBox* cell) {
    const CTextEntry* e = EntryOf(cell);
    return e ? e->value : 0;
}
} // namespace

// The comparisons are strict, as std::stable_sort requires: equal cells must answer false both
// ways. strcmp goes by bytes, so "Zebra" sorts before "apple".
bool ListCompareTextAscending(const CQuorlenTextBox* a, const CQuorlenTextBox* b) {
    return std::strcmp(TextOf(a), TextOf(b)) < 0;
}

bool ListCompareTextDescending(const CQuorlenTextBox* a, const CQuorlenTextBox* b) {
    return std::strcmp(TextOf(a), TextOf(b)) > 0;
}

// Values compare as unsigned, so a stored -1 counts as 4294967295 and sorts last.
bool ListCompareValueAscending(const CQuorlenTextBox* a, const CQuorlenTextBox* b) {
    return ValueOf(a) < ValueOf(b);
}

bool ListCompareValueDescending(const CQuorlenTextBox* a, const CQuorlenTextBox* b) {
    return ValueOf(a) > ValueOf(b);
}

CQuorlenListBox::CQuorlenListBox() {
    CQuorlenListBox::Init();
}

CQuorlenListBox::~CQuorlenListBox() = default;

CString CQuorlenListBox::GetClassName() const {
    return CString("CQuorlenListBox");
}

void CQuorlenListBox::Init() {
    CDrawable::Init();
    m_cells.clear();
    m_headers.clear();
    m_widths.clear();
    m_columnWords.clear();
    m_rowHeight = 0;
    // m_savedColour is the colour a row gets back when it loses the selection; before any
    // selection that is the plain foreground.
    m_foreground = m_savedColour = 0xff808000;
    m_highlight = 0xff008080;
    m_selected = -1;
    m_cellFont = 0;
    m_dirty = true;
    m_scrollShown = false;
    m_draggingBar = false;
    m_scrollWidth = m_scrollHeight = 0;
    m_scrollPos = Point3{};
    m_headerShown = false;
    m_colourLines = 1;
    m_firstVisible = 0;
    m_highlightMode = true;
    m_selectionChanged = m_scrollChanged = false;
    m_rowColours[0] = 0x80000000;
    m_rowColours[1] = 0x40000000;
    m_backgroundFill = 0;
    m_background.SetFill(0);
    m_background.SetRingCount(0);
    m_scroll.Reset();
    m_scroll.SetListener(&m_scrollListener);
    m_headerType = 0;
    m_listType = 0;
    // The background member is handed to the base class as its content, which draws it under the
    // cells.
    SetContent(&m_background);
    m_lastCode = 0;
}

bool CQuorlenListBox::Load(const char* file, int32_t number) {
    Init();
    file = ini2d::FileOrDefault(file);
    if (number == -1) number = 0;
    char section[32];
    std::snprintf(section, sizeof section, "ListBox%d", number);

    m_foreground = m_savedColour = static_cast<uint32_t>(g_IniCache.GetInt(section, "FGColor", 2, file));
    m_highlight = static_cast<uint32_t>(g_IniCache.GetInt(section, "HLColor", 1, file));
    m_backgroundFill = static_cast<uint32_t>(g_IniCache.GetInt(section, "BGColor", 0, file));
    m_background.SetFill(m_backgroundFill);
    // Despite the key names these two serve the data cells as well: AddColumn and SetCell both
    // take the font and the row height from here.
    m_cellFont = g_IniCache.GetInt(section, "HeaderFont", 0, file);
    m_rowHeight = g_IniCache.GetInt(section, "HeaderHeight", 10, file);
    std::string scroll = ini2d::Unquote(ini2d::GetString(section, "Scroll", "false", file));
    // Blanks around the word are cut off; a value of nothing but blanks becomes empty.
    const size_t first = scroll.find_first_not_of(" \t");
    scroll = first == std::string::npos ? std::string()
                                        : scroll.substr(first, scroll.find_last_not_of(" \t") - first + 1);
    m_scrollShown = ini2d::IsTrueWord(scroll.c_str());
    int32_t w = 0, h = 0;
    if (!ParseIntPair(ini2d::GetString(section, "Size", "0 0", file).c_str(), true, w, h)) w = h = 0;
    int32_t px = 0, py = 0;
    if (!ParseIntPair(ini2d::GetString(section, "Pos", "0 0", file).c_str(), false, px, py)) px = py = 1;
    SetOffset(Point3{px, py, 0});
    m_scrollWidth = g_IniCache.GetInt(section, "ScrollWidth", 0, file);
    // Held to one byte: -1 in the file becomes 255, and its bit 128 makes SetColumnWidth leave the
    // header frames alone.
    m_headerType = static_cast<uint8_t>(g_IniCache.GetInt(section, "HeaderType", 0, file));
    m_listType = g_IniCache.GetInt(section, "ListType", 0, file);
    g_IniCache.GetInt(section, "ColorCount", 1, file);
    m_rowColours[0] = static_cast<uint32_t>(g_IniCache.GetInt(section, "Color0", int32_t(0xb2000000u), file));
    m_rowColours[1] = static_cast<uint32_t>(g_IniCache.GetInt(section, "Color1", int32_t(0xb2000000u), file));
    m_colourLines = std::max(0, g_IniCache.GetInt(section, "ColorLines", 0, file));
    m_scroll.SetThumbColor(static_cast<uint32_t>(g_IniCache.GetInt(section, "BarFGColor", 2, file)));
    m_scroll.SetFocusColor(static_cast<uint32_t>(g_IniCache.GetInt(section, "BarHLColor", 1, file)));
    m_scrollHeight = g_IniCache.GetInt(section, "ScrollHeight", -1, file);
    const int32_t yOffset = g_IniCache.GetInt(section, "ScrollYOffset", 0, file);

    // The row height and the scroll bar's width and height must be read by now, since SetSize
    // derives the bar, the page and the range from them.
    SetSize(Point3{w, h, 0});
    Point3 size;
    GetSize(size);
    SetSize(size);
    // Comes after SetSize, which places the bar at the top again.
    SetScrollYOffset(yOffset);
    LoadSounds(file, section);
    LoadTooltips(file, section);
    SetID(number);
    SetVisible(true);
    return true;
}

// ---- Geometry ------------------------------------------------------------------------------

bool CQuorlenListBox::SetSize(const Point3& size) {
    // The order below matters: the bar's size and page come first, then the range that depends on
    // the page, then the columns beside the bar, and last the cells.
    if (!CDrawable::SetSize(size)) return false;
    m_background.SetSize(size);
    CentreContent();
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    // A scroll height below 1 means the full height of the list.
    m_scroll.SetSize(Point3{m_scrollWidth, m_scrollHeight < 1 ? height : m_scrollHeight, size.z});
    // No thumb texture: the thumb spans the bar's width.
    m_scroll.SetThumbTexture(-1, -1);
    // A row height of 0 (nothing loaded yet) would divide by zero: one row per page then.
    m_scroll.SetPage(m_rowHeight > 0 ? height / m_rowHeight : 1);
    m_scroll.SetPosition(width - m_scroll.GetWidth(), 0, 0);
    UpdateRange();
    // Each resize asks for equal columns and so replaces widths set earlier: a width of 300 with a
    // 20-pixel bar and 4 columns gives 70. Type 255 keeps the header frames. Without columns the
    // loop, and with it the division, does not run.
    const int32_t columns = GetColumnCount();
    for (int32_t c = 0; c < columns; ++c)
        SetColumnWidth(c, nullptr, 255, (width - BarWidth()) / columns);
    Reposition(true);
    return true;
}

// Takes right and bottom as width and height and ignores left and top. It bypasses this class's
// SetSize, so the page, the range and the columns stay as they were; only the bar's height
// follows.
bool CQuorlenListBox::SetSizeFromRect(const RECT& rect) {
    if (!CDrawable::SetSize(Point3{rect.right, rect.bottom, 0})) return false;
    m_scroll.CDrawable::SetSize(Point3{m_scroll.GetWidth(), rect.bottom, 0});
    return true;
}

// Needed after each change in the number of rows or the page. With 25 rows and a page of 10 the
// range is 15, the highest first row that still fills the page.
void CQuorlenListBox::UpdateRange() {
    // Fewer rows than a page leave nothing to scroll.
    m_scroll.SetRange(std::max(0, GetRowCount() - m_scroll.GetPage()));
}

// Each column advances by its width minus 1, as in RelayoutColumns: widths 50 and 60 place the
// second column at 49 and the third at 108.
int32_t CQuorlenListBox::ColumnStart(int32_t column) const {
    int32_t x = 0;
    for (int32_t c = 0; c < column && c < GetColumnCount(); ++c)
        x += m_widths[size_t(c)] - 1;
    return x;
}

int32_t CQuorlenListBox::GetColumnWidth(int32_t column) const {
    return column >= 0 && column < GetColumnCount() ? m_widths[size_t(column)] : -1;
}

// Applies m_widths to headers and cells. Only x and the sizes change here: y is passed through, as
// Reposition sets it for the cells, and column 0 keeps its place.
void CQuorlenListBox::RelayoutColumns() {
    const int32_t columns = GetColumnCount();
    const int32_t width = GetWidth();
    int32_t x = 0;
    for (int32_t c = 0; c < columns; ++c) {
        const int32_t cw = m_widths[size_t(c)];
        if (CQuorlenTextBox* header = m_headers[size_t(c)].get()) {
            header->SetSize(Point3{cw - 1, m_rowHeight, 0});
            if (c > 0) header->SetPosition(x, header->GetY(), 0);
        }
        int32_t cellWidth = cw - 1;
        // The last column stops at the scroll bar rather than running under it.
        if (c == columns - 1 && m_scrollShown && x + cellWidth > width - m_scroll.GetWidth())
            cellWidth = std::max(0, width - m_scroll.GetWidth() - x);
        for (auto& row : m_cells) {
            CQuorlenTextBox* cell = row[size_t(c)].get();
            if (!cell) continue;
            cell->SetSize(Point3{cellWidth, m_rowHeight, 0});
            if (c > 0) cell->SetPosition(x, cell->GetY(), 0);
            cell->Invalidate();
        }
        x += cw - 1;
    }
}

// Sets one column and takes any shortage from the others. A null header keeps the caption, type -1
// stands for the loaded header type, and width -1 asks for the remaining room.
int32_t CQuorlenListBox::SetColumnWidth(int32_t column, const CTextEntry* header, int32_t type,
                                        int32_t width) {
    const int32_t columns = GetColumnCount();
    if (column < 0 || column >= columns) return -1;
    const int32_t listWidth = GetWidth();
    if (width == -1 || width > listWidth) {
        // The room left by all columns but the last, which suits a column just appended: 300 wide
        // with a 20-pixel bar and columns of 100 and 80 leaves 100. If nothing is left, the column
        // gets an equal share of the list's width.
        int32_t others = 0;
        for (int32_t c = 0; c < columns - 1; ++c)
            others += m_widths[size_t(c)];
        width = listWidth - others - BarWidth();
        if (width < 0) width = listWidth / columns;
    }
    // d is the room the other columns leave and e the shortage, spread evenly over them. With
    // three columns of 100 in a list of 300, setting one to 160 gives d 100 and e -60, so the
    // other two shrink by 30 to 70. Room to spare changes no other column.
    int32_t rest = 0;
    for (int32_t c = 0; c < columns; ++c)
        if (c != column) rest += m_widths[size_t(c)];
    const int32_t d = listWidth - rest;
    int32_t e = d - width;
    if (e > 0)
        e = 0;
    else if (width != d && columns > 1)
        e /= columns - 1;
    for (int32_t c = 0; c < columns; ++c)
        if (c != column) m_widths[size_t(c)] += e;
    m_widths[size_t(column)] = width;
    RelayoutColumns();

    CQuorlenTextBox* box = m_headers[size_t(column)].get();
    if (header && box) box->SetText(header->text);
    if (type == -1) type = m_headerType;
    // Bit 128 means that the frame is to stay as it is; SetSize uses this with type 255.
    if (box && (type & 128) == 0) {
        if (type == 0)
            box->SetDecoration(0);
        else if (type == 1)
            box->SetDecoration(0x0121);
        else if (type == 127)
            box->SetDecoration(0x2121);
        else
            Invalidate();
    }
    Invalidate();
    return column;
}

int32_t CQuorlenListBox::AddColumn(const CTextEntry* header, int32_t type, int32_t width) {
    auto box = std::make_unique<CQuorlenTextBox>();
    box->SetBackground(m_highlight);
    box->SetTextColor(m_foreground);
    box->SetTextHLColor(m_highlight);
    box->SetFont(m_cellFont);
    box->SetSize(Point3{0, m_rowHeight, 0});
    box->Enable(false);
    m_headers.push_back(std::move(box));
    // The new column must exist in all the parallel containers before SetColumnWidth sums the
    // widths; its own counts as 0 until then.
    m_widths.push_back(0);
    m_columnWords.push_back(0);
    // Rows already present get an empty slot, which SetCell can fill later.
    for (auto& row : m_cells)
        row.emplace_back();
    return SetColumnWidth(GetColumnCount() - 1, header, type, width);
}

void CQuorlenListBox::RemoveColumn(int32_t column, bool spread) {
    const int32_t columns = GetColumnCount();
    if (column < 0 || column >= columns) return;
    const int32_t removed = m_widths[size_t(column)];
    m_headers.erase(m_headers.begin() + column);
    m_widths.erase(m_widths.begin() + column);
    m_columnWords.erase(m_columnWords.begin() + column);
    for (auto& row : m_cells)
        row.erase(row.begin() + column);
    // A removed column as wide as the list leaves no rest to divide by, so nothing is spread then.
    const int32_t rest = GetWidth() - removed;
    if (spread && rest > 0) {
        // Each column grows in proportion to its width: removing 100 from a list of 300 leaves a
        // rest of 200, and two columns of 100 gain 50 each. The computation in double keeps the
        // product from overflowing.
        for (int32_t& w : m_widths)
            w += static_cast<int32_t>(static_cast<double>(removed) * w / rest);
        // The shares fill the whole width: the last column ends at the scroll bar.
        if (!m_widths.empty()) m_widths.back() = std::max(0, m_widths.back() - BarWidth());
        RelayoutColumns();
    }
    Reposition(true);
    Invalidate();
}

// An alignment holds the horizontal value in its low 16 bits and the vertical one in its high 16
// bits; -1 keeps both. It is applied even when the type is then refused.
bool CQuorlenListBox::ApplyCellType(int32_t row, int32_t column, int32_t type, int32_t alignment) {
    CQuorlenTextBox* cell = GetCell(row, column);
    if (!cell) return false;
    if (alignment != -1) {
        cell->SetHAlign(alignment & 0xffff);
        cell->SetVAlign((alignment >> 16) & 0xffff);
    }
    CellFrames frames{};
    if (!CellFramesOf(type, frames)) return false;
    // The last slot of the page, not the last row of the data: 3 rows on a page of 10 get no last
    // frame. It is tested before the first slot, so it wins on a page of one row.
    const int32_t last = m_firstVisible + m_scroll.GetPage() - 1;
    if (row == last)
        cell->SetDecoration(frames.last);
    else if (row == m_firstVisible)
        cell->SetDecoration(frames.first);
    else
        cell->SetDecoration(frames.middle);
    return true;
}

// The list keeps only the pointer, so the entry must live as long as the cell uses it. A null
// entry leaves the present one in place.
int32_t CQuorlenListBox::SetCellEntry(int32_t row, int32_t column, CTextEntry* entry, int32_t type,
                                      int32_t alignment) {
    CQuorlenTextBox* cell = GetCell(row, column);
    if (!cell) return -1;
    if (entry) cell->SetUserData(entry);
    // Here -1 selects a default, horizontal 3 and vertical 6, whereas in ApplyCellType it means no
    // change.
    if (alignment == -1) alignment = 0x60003;
    cell->SetHAlign(alignment & 0xffff);
    cell->SetVAlign((alignment >> 16) & 0xffff);
    ApplyCellType(row, column, type == -1 ? m_listType : type, -1);
    return row;
}

// Column 0 creates a row, the later columns fill it. A call for column 0 inserts even if the row
// exists and moves the rows behind it down; a row beyond the end is appended. With 3 rows,
// SetCell(10, 0, ...) returns 3, and that index is the one to use for the other columns. An
// existing first cell is changed through SetCellEntry.
int32_t CQuorlenListBox::SetCell(int32_t row, int32_t column, CTextEntry* entry, int32_t type,
                                 int32_t alignment) {
    const int32_t columns = GetColumnCount();
    if (column < 0 || column >= columns || row < 0) return -1;
    const int32_t rows = GetRowCount();
    bool inserted = false;
    if (column == 0) {
        if (row > rows) row = rows;
        m_cells.insert(m_cells.begin() + row, std::vector<std::unique_ptr<CQuorlenTextBox>>(size_t(columns)));
        inserted = true;
    } else if (row >= rows) {
        // A cell of a later column needs its row first.
        return -1;
    }
    auto& slot = m_cells[size_t(row)][size_t(column)];
    if (!slot) {
        auto cell = std::make_unique<CQuorlenTextBox>();
        int32_t width = m_widths[size_t(column)];
        int32_t x = 0;
        for (int32_t c = 0; c < column; ++c)
            x += m_widths[size_t(c)];
        if (column == columns - 1 && m_scrollShown && x + width > GetWidth() - m_scroll.GetWidth())
            width -= m_scroll.GetWidth() + 1;
        // The line on the page, counted from the first visible row; rows scrolled off above are
        // placed at 0.
        const int32_t line = (m_headerShown ? 1 : 0) + row - m_firstVisible;
        cell->SetSize(Point3{width, m_rowHeight, 0});
        cell->SetPosition(x, line > 0 ? line * m_rowHeight : 0, 0);
        cell->SetTextColor(m_foreground);
        cell->SetTextHLColor(m_highlight);
        cell->SetBackground(0);
        cell->SetFont(m_cellFont);
        cell->Enable(false);
        slot = std::move(cell);
    }
    // Read before UpdateRange, because a new range may move the scroll position. Filling a later
    // column moves no row, so it needs a new placement only if the position did change.
    const int32_t before = m_scroll.GetScrollPos();
    UpdateRange();
    const int32_t result = SetCellEntry(row, column, entry, type, alignment);
    if (inserted || m_scroll.GetScrollPos() != before) Reposition(true);
    if (result >= 0) Invalidate();
    return result;
}

// The counterpart of SetCell: column 0 removes the whole row, a later column only empties its slot
// and keeps the row. Pointers from GetCell to the removed cells are invalid afterwards.
void CQuorlenListBox::RemoveCell(int32_t row, int32_t column) {
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount()) return;
    if (column > 0) {
        m_cells[size_t(row)][size_t(column)].reset();
    } else {
        m_cells.erase(m_cells.begin() + row);
        UpdateRange();
        Reposition(true);
    }
    Invalidate();
}

// Removes the columns along with the rows, so AddColumn must be called again before SetCell can
// succeed.
void CQuorlenListBox::Clear() {
    m_cells.clear();
    // Forgets the last press, so that a click before the clearing and one after it do not form a
    // double-click.
    m_doubleClick.Reset();
    m_doubleClickedRow = -1;
    while (GetColumnCount() > 0)
        RemoveColumn(GetColumnCount() - 1, false);
    m_scroll.SetRange(0);
    m_scroll.SetScrollPos(0);
    Reposition(true);
    // With no rows left this stores 0 as the selection, not the -1 that Init sets.
    SelectRow(0);
    m_firstVisible = 0;
    Invalidate();
}

// ---- Cells ---------------------------------------------------------------------------------

CQuorlenTextBox* CQuorlenListBox::GetCell(int32_t row, int32_t column) const {
    // Null stands for an index out of range and also for a slot that was not filled, so callers
    // must test the result even for valid indexes.
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount()) return nullptr;
    return m_cells[size_t(row)][size_t(column)].get();
}

CQuorlenTextBox* CQuorlenListBox::GetHeader(int32_t column) const {
    return column >= 0 && column < GetColumnCount() ? m_headers[size_t(column)].get() : nullptr;
}

CTextEntry* CQuorlenListBox::GetCellData(int32_t row, int32_t column) const {
    const CQuorlenTextBox* cell = GetCell(row, column);
    return cell ? static_cast<CTextEntry*>(cell->GetUserData()) : nullptr;
}

bool CQuorlenListBox::SetCellContent(int32_t row, int32_t column, CDrawable* content) {
    CQuorlenTextBox* cell = GetCell(row, column);
    return cell && cell->SetContent(content);
}

CDrawable* CQuorlenListBox::GetCellContent(int32_t row, int32_t column) const {
    const CQuorlenTextBox* cell = GetCell(row, column);
    return cell ? cell->GetContent() : nullptr;
}

uint32_t CQuorlenListBox::GetCellTextColor(int32_t row, int32_t column) const {
    const CQuorlenTextBox* cell = GetCell(row, column);
    // A cell may have this colour itself, so the value alone does not prove that the cell is
    // absent.
    return cell ? cell->GetTextColor() : 0x80000000;
}

uint32_t CQuorlenListBox::GetCellBackground(int32_t row, int32_t column) const {
    const CQuorlenTextBox* cell = GetCell(row, column);
    return cell ? cell->GetBackground() : 0x80000000;
}

// Stops at the first cell that refuses the type; empty slots are passed over. m_listType is not
// changed, and SelectRow and SortByColumn apply that type again.
bool CQuorlenListBox::SetListType(int32_t type, int32_t alignment) {
    bool ok = true;
    for (int32_t c = 0; ok && c < GetColumnCount(); ++c)
        for (int32_t r = 0; ok && r < GetRowCount(); ++r)
            if (GetCell(r, c)) ok = ApplyCellType(r, c, type, alignment);
    Invalidate();
    return ok;
}

// Each column is given its present width, so the widths stay as they are as long as the columns
// fit into the list.
void CQuorlenListBox::SetHeaderType(int32_t type) {
    for (int32_t c = 0; c < GetColumnCount(); ++c)
        SetColumnWidth(c, nullptr, type, m_widths[size_t(c)]);
}

// ---- Selection and scrolling ---------------------------------------------------------------

bool CQuorlenListBox::SetRowTextColor(int32_t row, uint32_t colour) {
    if (row > GetRowCount()) return false;
    for (int32_t r = 0; r < GetRowCount(); ++r) {
        // Row -1 stands for all rows.
        if (row != -1 && r != row) continue;
        for (auto& cell : m_cells[size_t(r)]) {
            if (!cell) continue;
            cell->SetTextColor(colour);
            cell->Invalidate();
        }
    }
    return true;
}

bool CQuorlenListBox::SetCellTextColor(int32_t row, int32_t column, uint32_t colour) {
    // In highlight mode the selection governs the text colours: SelectRow repaints whole rows,
    // which would wipe out the colour of a single cell.
    if (m_highlightMode) return false;
    CQuorlenTextBox* cell = GetCell(row, column);
    if (!cell) return false;
    cell->SetTextColor(colour);
    return true;
}

uint32_t CQuorlenListBox::GetRowTextColor(int32_t row) const {
    // The first cell stands for the whole row. An index without a row gives the saved colour,
    // which lets SelectRow keep m_savedColour unchanged in an empty list.
    if (row == -1 || row >= GetRowCount() || row < 0) return m_savedColour;
    const CQuorlenTextBox* cell = GetCell(row, 0);
    return cell ? cell->GetTextColor() : m_foreground;
}

// Moves the selection without scrolling to it and without setting m_selectionChanged, which the
// input handlers do themselves. A row out of range goes to the nearest end, but an empty list
// keeps any row from 0 up, so m_selected can lie beyond the rows.
int32_t CQuorlenListBox::SelectRow(int32_t row) {
    if (row < 0) row = 0;
    if (row >= GetRowCount() && GetRowCount() > 0) row = GetRowCount() - 1;
    // The old row gets its colour back before the new row's colour is saved. In the other order,
    // selecting the same row twice would save the highlight as its normal colour.
    if (m_highlightMode && m_selected >= 0 && m_selected < GetRowCount())
        SetRowTextColor(m_selected, m_savedColour);
    m_selected = row;
    SetListType(m_listType, -1);
    Invalidate();
    if (m_highlightMode) {
        m_savedColour = GetRowTextColor(row);
        if (row < GetRowCount()) SetRowTextColor(row, m_highlight);
    }
    Invalidate();
    return row;
}

// Places the rows of the page and hides the others. Without force it returns early when the scroll
// position is unchanged; callers that changed rows or columns must force it.
void CQuorlenListBox::Reposition(bool force) {
    int32_t p = m_scroll.GetScrollPos();
    if (p == m_firstVisible && !force) return;
    const int32_t rows = GetRowCount();
    const int32_t page = m_scroll.GetPage();
    // Keeps the page full at the end: with 25 rows, a page of 10 and position 20, p becomes 15 and
    // rows 15 to 24 are shown, as end is exclusive.
    if (page < rows && p > rows - page) p = rows - page;
    if (p < 0) p = 0;
    const int32_t end = std::min(rows, p + page);
    for (int32_t c = 0; c < GetColumnCount(); ++c) {
        const int32_t x = ColumnStart(c);
        const int32_t top = m_headerShown ? m_rowHeight : 0;
        for (int32_t r = 0; r < rows; ++r) {
            CQuorlenTextBox* cell = m_cells[size_t(r)][size_t(c)].get();
            if (!cell) continue;
            if (r < p || r >= end) {
                cell->SetVisible(false);
                continue;
            }
            cell->SetPosition(x, top + (r - p) * m_rowHeight, 0);
            cell->SetVisible(true);
            cell->Invalidate();
        }
    }
    if (p != m_firstVisible) m_scrollChanged = true;
    m_firstVisible = p;
    Invalidate();
}

void CQuorlenListBox::SetFirstVisibleRow(int32_t row) {
    // Goes through the scroll bar, so that its thumb and the rows agree.
    m_scroll.SetScrollPos(row);
    Reposition(false);
}

// Inclusive. An empty list gives -1, so the loops from m_firstVisible up to this row do not run.
int32_t CQuorlenListBox::GetLastVisibleRow() const {
    return std::min(GetRowCount(), m_firstVisible + m_scroll.GetPage()) - 1;
}

void CQuorlenListBox::SetScrollHeight(int32_t height) {
    m_scrollHeight = height;
    Point3 size;
    // Setting the same size again recomputes the bar and the page; it also divides the columns
    // evenly and takes back the bar's y offset.
    GetSize(size);
    SetSize(size);
}

void CQuorlenListBox::SetScrollYOffset(int32_t offset) {
    // An offset outside the list counts as 0. Others place the bar 2 pixels higher, 20 becoming
    // 18, and x is one pixel further left than SetSize puts it.
    if (offset > GetHeight() || offset < 0) offset = 0;
    m_scroll.SetPosition(GetWidth() - m_scroll.GetWidth() - 1, offset < 1 ? 0 : offset - 2, 0);
}

void CQuorlenListBox::SetBackground(uint32_t fill) {
    m_backgroundFill = fill;
    m_background.SetFill(fill);
    Invalidate();
}

void CQuorlenListBox::SetBackgroundRings(int32_t count) {
    m_background.SetRingCount(count);
    Invalidate();
}

void CQuorlenListBox::GetContentSize(Point3& size) const {
    size = Point3{};
    for (int32_t w : m_widths)
        size.x += w;
    const CQuorlenTextBox* cell = GetCell(0, 0);
    // The height of the first row only, not of all rows; 0 when there is no first cell.
    size.y = cell ? cell->GetHeight() : 0;
}

void CQuorlenListBox::GetContentSizeWithoutBar(Point3& size) const {
    GetContentSize(size);
    if (m_scrollShown) size.x -= m_scroll.GetWidth();
}

int32_t CQuorlenListBox::SortByColumn(int32_t column, ListRowCompare compare, int32_t firstRow,
                                      int32_t count) {
    const int32_t rows = GetRowCount();
    if (firstRow < 0 || firstRow > rows || column < 0 || column >= GetColumnCount() || !compare) return 0;
    // A count of -1 or one that is too large runs to the last row: 10 rows from row 4 sort 6. A
    // firstRow equal to the row count sorts nothing and returns 0.
    if (count == -1 || count > rows - firstRow) count = rows - firstRow;
    if (count < 0) count = 0;
    auto begin = m_cells.begin() + firstRow;
    // Whole rows change places, so a row's cells stay together. Equal rows keep their order, which
    // allows sorting by a lesser column first and by the main one after it.
    std::stable_sort(begin, begin + count, [&](const auto& a, const auto& b) {
        return compare(a[size_t(column)].get(), b[size_t(column)].get());
    });
    SelectRow(0);
    m_scroll.SetScrollPos(0);
    // Forced, because the cells took their old positions along with their rows even if the scroll
    // position was 0 already.
    Reposition(true);
    // The first and last frames go by m_firstVisible, which Reposition may just have changed, so
    // they are set again.
    SetListType(m_listType, -1);
    Invalidate();
    return count;
}

// ---- Input ---------------------------------------------------------------------------------

void CQuorlenListBox::OnMouseEvent(POINT pt, int32_t code) {
    CDrawable::OnMouseEvent(pt, code);
    const POINT local{pt.x - m_pos.x, pt.y - m_pos.y};
    if (m_scrollShown) {
        // The bar gets the event first. Once a press has hit it, m_draggingBar keeps the rows out
        // of play while the button stays down, even if the pointer leaves the bar.
        m_scroll.OnMouseEvent(local, code);
        if (m_scroll.HitTestPart(local) != kScrollHitNone || (m_draggingBar && code == kMouseLeftDown)) {
            m_draggingBar = true;
            Invalidate();
            if (m_scroll.GetScrollPos() != m_firstVisible) Reposition(false);
        }
    }
    if (!m_draggingBar) {
        POINT cellPoint = local;
        if (m_headerShown) cellPoint.y -= m_rowHeight;
        if (m_headerShown)
            for (auto& header : m_headers)
                if (header) header->OnMouseEvent(cellPoint, code);
        // A button held down can report the same code again; only the first of these selects.
        // Down, down, up thus selects on the first and the third event, and a pointer dragged over
        // the rows selects the one where it is released.
        const bool selects = code == kMouseLeftUp || (code == kMouseLeftDown && m_lastCode != kMouseLeftDown);
        const int32_t last = GetLastVisibleRow();
        int32_t hitRow = -1;
        for (int32_t c = 0; c < GetColumnCount(); ++c) {
            for (int32_t r = m_firstVisible; r <= last; ++r) {
                CQuorlenTextBox* cell = GetCell(r, c);
                if (!cell || !cell->HitTest(cellPoint)) continue;
                if (selects) {
                    m_selectionChanged = true;
                    SelectRow(r);
                }
                hitRow = r;
                // The cell is told of a plain move whatever the event was, so the press selects
                // the row without reaching the text box.
                cell->OnMouseEvent(cellPoint, kMouseMove);
            }
        }
        // Only the press itself counts toward a double-click, not the button held down.
        if (code == kMouseLeftDown && m_doubleClick.Press(hitRow, g_FrameClock.frameTime) && hitRow >= 0)
            m_doubleClickedRow = hitRow;
    } else if (code == kMouseLeftDown) {
        // A press on the bar sits between two row clicks: they make no double-click.
        m_doubleClick.Press(-1, g_FrameClock.frameTime);
    }
    // Any event other than a left press ends the hold of the bar, so merely hovering over it lasts
    // for that one event.
    if (code != kMouseLeftDown) m_draggingBar = false;
    m_lastCode = code;
    Invalidate();
}

void CQuorlenListBox::OnKey(UINT, UINT, UINT) {
    // Without highlighting, the keys do not move the selection.
    if (!m_highlightMode) return;
    if (ReadKeyState(VK_DOWN)) {
        // Set even if SelectRow stops at the first or last row and the selection stays where it
        // was.
        m_selectionChanged = true;
        SelectRow(m_selected + 1);
    } else if (ReadKeyState(VK_UP)) {
        m_selectionChanged = true;
        SelectRow(m_selected - 1);
    }
}

void CQuorlenListBox::Update() {
    m_scroll.Update();
}

// ---- Drawing -------------------------------------------------------------------------------

void CQuorlenListBox::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    // An ID of -1 keeps the list undrawn; Load sets the ID to the section number.
    if (GetID() == -1 || !IsVisible()) return;
    const RynRect area{x + m_pos.x, y + m_pos.y, x + m_pos.x + GetWidth(), y + m_pos.y + GetHeight()};
    if (!ryn_IsRectInClippingRegion(&area)) return;
    // The background rectangle is the content the base draws.
    CDrawable::Draw(dest, x, y, z);
    const int32_t previousDest = ryn_SetRenderDest(dest);
    const uint32_t previousBlend = ryn_SetBlendMode(RYN_BLEND_NORMAL);
    const uint32_t previousColour = ryn_SetConstantColor(HasFocus() ? m_highlight : m_foreground);
    const int32_t ox = x + m_pos.x;
    const int32_t oy = y + m_pos.y;
    if (m_headerShown) {
        for (auto& header : m_headers) {
            if (!header) continue;
            header->Draw(dest, ox, oy, z);
            header->ClearDirty();
        }
    }
    const int32_t rowsY = oy + (m_headerShown ? m_rowHeight : 0);
    const int32_t last = GetLastVisibleRow();
    // Only the rows on the page are drawn and marked clean. The bar follows after them, so it lies
    // on top of the last column.
    for (int32_t r = m_firstVisible; r <= last; ++r) {
        for (auto& cell : m_cells[size_t(r)]) {
            if (!cell) continue;
            cell->Draw(dest, ox, rowsY, z);
            cell->ClearDirty();
        }
    }
    if (m_scrollShown) m_scroll.Draw(dest, ox, oy, z);
    ryn_SetConstantColor(previousColour);
    ryn_SetBlendMode(previousBlend);
    if (previousDest) ryn_SetRenderDest(previousDest);
}

void CQuorlenListBox::AddToRedrawRegion(const Point3& origin) {
    // When the list itself has changed, its whole area is added and the children need not be
    // asked. Otherwise each visible part adds only its own area, so a changed cell does not force
    // the whole list.
    if (IsDirty() || IsChanged()) {
        Invalidate();
        CDrawable::AddToRedrawRegion(origin);
        return;
    }
    CDrawable::AddToRedrawRegion(origin);
    const Point3 inner{origin.x + m_pos.x, origin.y + m_pos.y, origin.z + m_pos.z};
    // These origins must match those in Draw, where rows are shifted by the header and the headers
    // and bar are not; otherwise the wrong area would be redrawn.
    const Point3 rows{inner.x, inner.y + (m_headerShown ? m_rowHeight : 0), inner.z};
    const int32_t last = GetLastVisibleRow();
    for (int32_t r = m_firstVisible; r <= last; ++r)
        for (auto& cell : m_cells[size_t(r)])
            if (cell) cell->AddToRedrawRegion(rows);
    if (m_headerShown)
        for (auto& header : m_headers)
            if (header) header->AddToRedrawRegion(inner);
    if (m_scrollShown) m_scroll.AddToRedrawRegion(inner);
}
