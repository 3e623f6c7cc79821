#pragma once
// The table layout of the goods parchments: fixed-height rows, per-column widths and gaps,
// and an optional heading band above the rows. It draws nothing; its owners ask it for cell
// rectangles and origins, its size and the cell under the mouse.
#include <cstdint>
#include <memory>

#include "2DLib/Drawable.h"

class CChart {
public:
    CChart() = default;
    virtual ~CChart() = default;
    CChart(const CChart&) = delete;
    CChart& operator=(const CChart&) = delete;

    // Section "Chart%u"; always true (missing keys are 0).
    bool Load(const char* file, uint32_t number);
    void Clear();

    void SetPosition(int32_t x, int32_t y);
    Point3 GetPosition() const { return Point3{m_x, m_y, m_z}; }
    void SetRowCount(int32_t rows);
    // Keeps the row count; the height follows.
    void SetRowHeight(int32_t height);

    int32_t GetRowCount() const { return m_rows; }
    int32_t GetColumnCount() const { return m_columns; }
    // 0 for a column out of range.
    int32_t GetColumnWidth(int32_t column) const;
    int32_t GetColumnSpacing(int32_t column) const;
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetRowHeight() const { return m_rowHeight; }
    int32_t GetRowSpacing() const { return m_rowSpacing; }
    int32_t GetHeadHeight() const { return m_headHeight; }
    int32_t GetHeadFont() const { return m_headFont; }
    int32_t GetFont() const { return m_font; }
    RECT GetBounds() const { return RECT{m_x, m_y, m_x + m_width, m_y + m_height}; }

    // False outside the table.
    bool GetCellRect(uint32_t column, uint32_t row, RECT& rect) const;
    bool GetCellOrigin(uint32_t column, uint32_t row, Point3& origin) const;
    bool GetColumnOrigin(uint32_t column, Point3& origin) const;
    // Column and row under the point, each -1 in a gap; false outside the table's rows.
    bool HitTest(const POINT& pt, int32_t& column, int32_t& row) const;

private:
    int32_t ColumnLeft(uint32_t column) const;
    int32_t RowsTop() const { return m_y + (m_headFont != -1 ? m_headHeight : 0); }

    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_z = 0;
    int32_t m_rowHeight = 0;
    int32_t m_rows = 0;
    int32_t m_columns = 0;
    std::unique_ptr<int32_t[]> m_widths;
    std::unique_ptr<int32_t[]> m_spacings;
    int32_t m_rowSpacing = 0;
    int32_t m_headFont = -1;
    int32_t m_font = 0;
    int32_t m_headHeight = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
};
