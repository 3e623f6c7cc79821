/*
 * Builds a table layout from an ini section and answers questions about where its cells lie. Load
 * resets everything, reads the counts and sizes, and then derives the total width and height;
 * changing the row count or row height later works out the height again. Cell origins and mouse
 * hits are both found by adding up widths and gaps from the chart's position, so moving the chart
 * needs no other update. Until Load has run there are no columns, and no cell can be found.
 */
#include "gamescreen/Chart.h"

#include <cstdio>
#include <cstdlib>

#include "2DLib/FormatPositional.h"
#include "2DLib/IniCache.h"

namespace {

// Ini values are bounded: a layout needs no more than this many columns or rows.
constexpr int32_t kMaxColumns = 64;
constexpr int32_t kMaxRows = 1024;

// Keeps a count usable as an array size: with a limit of 64, -3 becomes 0 and 100 becomes 64.
int32_t Bounded(int32_t v, int32_t limit) {
    return v < 0 ? 0 : (v > limit ? limit : v);
}

// Reads up to `count` decimal numbers separated by blanks or tabs into `out`.
void ReadList(const char* text, int32_t* out, int32_t count) {
    const char* p = text;
    for (int32_t i = 0; i < count; ++i) {
        while (*p == ' ' || *p == '\t')
            ++p;
        // A short list leaves the remaining entries as they were, which for Load's fresh arrays is
        // 0.
        if (*p == '\0') return;
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        // Nothing was parsed, so p would never move on. "40 x 30" therefore fills only the first
        // entry.
        if (end == p) return;
        out[i] = static_cast<int32_t>(v);
        p = end;
    }
}

} // namespace

bool CChart::Load(const char* file, uint32_t number) {
    Clear();
    char section[32];
    FormatPositional(section, sizeof section, "Chart%u", number);
    m_columns = Bounded(g_IniCache.GetInt(section, "Columns", 0, file), kMaxColumns);
    m_rows = Bounded(g_IniCache.GetInt(section, "Rows", 0, file), kMaxRows);
    m_font = g_IniCache.GetInt(section, "FontID", 0, file);
    m_rowHeight = g_IniCache.GetInt(section, "RowHeight", 0, file);
    m_rowSpacing = g_IniCache.GetInt(section, "RowSpacing", 0, file);
    m_headFont = g_IniCache.GetInt(section, "HeadFontID", 0, file);
    m_headHeight = g_IniCache.GetInt(section, "HeadHeight", 0, file);
    char text[512];
    g_IniCache.GetString(section, "Pos", "0 0", text, sizeof text, file);
    unsigned x = 0;
    unsigned y = 0;
    // Both numbers must parse; otherwise the position stays at the 0, 0 set by Clear.
    if (std::sscanf(text, "%u %u", &x, &y) == 2) {
        m_x = static_cast<int32_t>(x);
        m_y = static_cast<int32_t>(y);
    }
    m_z = 0;
    // The extra element keeps the array valid with zero columns, and make_unique fills it with
    // zeros. The other methods take a null array to mean that nothing is loaded.
    m_widths = std::make_unique<int32_t[]>(static_cast<size_t>(m_columns) + 1);
    m_spacings = std::make_unique<int32_t[]>(static_cast<size_t>(m_columns) + 1);
    g_IniCache.GetString(section, "ColumnSize", "", text, sizeof text, file);
    ReadList(text, m_widths.get(), m_columns);
    g_IniCache.GetString(section, "ColumnSpacing", "", text, sizeof text, file);
    // There is one gap fewer than columns. The last column's gap stays 0, so loops may add a gap
    // after each column without a special case.
    ReadList(text, m_spacings.get(), m_columns > 0 ? m_columns - 1 : 0);

    m_width = 0;
    // Widths 40, 60, 50 with gaps 5, 5 give 40 + 5 + 60 + 5 + 50 = 160.
    for (int32_t i = 0; i < m_columns; ++i)
        m_width += m_widths[i] + (i + 1 < m_columns ? m_spacings[i] : 0);
    m_height = m_rows * m_rowHeight + (m_rows - 1) * m_rowSpacing + m_headHeight;
    return true;
}

void CChart::Clear() {
    m_widths.reset();
    m_spacings.reset();
    m_x = m_y = m_z = 0;
    m_rowHeight = m_rows = m_columns = 0;
    m_rowSpacing = 0;
    m_headFont = -1;
    m_font = 0;
    m_headHeight = 0;
    m_width = m_height = 0;
}

void CChart::SetPosition(int32_t x, int32_t y) {
    m_x = x;
    m_y = y;
    m_z = 0;
}

// The heading counts only when there is a heading font. Ten rows of 20 with spacing 2 and a
// heading of 30 give 200 + 18 + 30 = 248.
void CChart::SetRowCount(int32_t rows) {
    m_rows = rows;
    m_height = rows * m_rowHeight + (rows - 1) * m_rowSpacing + (m_headFont != -1 ? m_headHeight : 0);
}

void CChart::SetRowHeight(int32_t height) {
    m_rowHeight = height;
    // Setting the same row count again is what recomputes the height.
    SetRowCount(m_rows);
}

int32_t CChart::GetColumnWidth(int32_t column) const {
    return column >= 0 && column < m_columns && m_widths ? m_widths[column] : 0;
}

int32_t CChart::GetColumnSpacing(int32_t column) const {
    return column >= 0 && column < m_columns && m_spacings ? m_spacings[column] : 0;
}

// Checks neither the column nor the array; callers do both first.
int32_t CChart::ColumnLeft(uint32_t column) const {
    int32_t left = m_x;
    for (uint32_t i = 0; i < column; ++i)
        left += m_widths[i] + m_spacings[i];
    return left;
}

bool CChart::GetCellRect(uint32_t column, uint32_t row, RECT& rect) const {
    Point3 o;
    if (!GetCellOrigin(column, row, o)) return false;
    rect = RECT{o.x, o.y, o.x + m_widths[column], o.y + m_rowHeight};
    return true;
}

bool CChart::GetCellOrigin(uint32_t column, uint32_t row, Point3& origin) const {
    // The unsigned casts rely on the counts not being negative, as a negative one would turn into
    // a huge limit.
    if (column >= static_cast<uint32_t>(m_columns) || row >= static_cast<uint32_t>(m_rows) || !m_widths)
        return false;
    origin =
        Point3{ColumnLeft(column), RowsTop() + static_cast<int32_t>(row) * (m_rowHeight + m_rowSpacing), 0};
    return true;
}

bool CChart::GetColumnOrigin(uint32_t column, Point3& origin) const {
    if (column >= static_cast<uint32_t>(m_columns) || !m_widths) return false;
    origin = Point3{ColumnLeft(column), m_y, m_z};
    return true;
}

// Column and row are searched separately, so one may be found while the other stays -1. With
// widths 40 and 60 and a gap of 5, an x offset of 42 lies in the gap and gives -1, while 45 gives
// column 1. The outer edges count as inside, so a point exactly on the right edge returns true
// with column -1.
bool CChart::HitTest(const POINT& pt, int32_t& column, int32_t& row) const {
    column = -1;
    row = -1;
    const int32_t px = pt.x;
    const int32_t py = pt.y;
    // The heading band is never a row, whether or not a heading is drawn.
    if (px < m_x || px > m_x + m_width || py < m_y + m_headHeight || py > m_y + m_height) return false;
    int32_t a = m_x;
    for (int32_t i = 0; i < m_columns && a <= px; ++i) {
        if (px < a + m_widths[i]) {
            column = i;
            break;
        }
        a += m_widths[i] + m_spacings[i];
    }
    int32_t e = RowsTop();
    if (py >= e) {
        for (int32_t i = 0; i < m_rows && e <= py; ++i) {
            if (py < e + m_rowHeight) {
                row = i;
                break;
            }
            e += m_rowHeight + m_rowSpacing;
        }
    }
    return true;
}
