#pragma once
// A table of text-box cells (rows x columns) with an optional vertical scroll bar for rows
// that do not fit, a background fill and a selected row drawn in the highlight colour.
// Owners fill it in code and poll TakeSelectionChanged / TakeScrollChanged /
// TakeDoubleClickedRow each frame.
// The combo list box is the drop-down list of the combo box.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "2DLib/DoubleClick.h"
#include "2DLib/Drawable.h"
#include "2DLib/FilledRect.h"
#include "2DLib/QuorlenTextBox.h"
#include "2DLib/Ryn2DScrollbar.h"
#include "2DLib/TextEntry.h"

// Orders two rows by their cells of the sort column (null for a missing cell).
using ListRowCompare = bool (*)(const CQuorlenTextBox* a, const CQuorlenTextBox* b);
bool ListCompareTextAscending(const CQuorlenTextBox* a, const CQuorlenTextBox* b);
bool ListCompareTextDescending(const CQuorlenTextBox* a, const CQuorlenTextBox* b);
// By the value field of the cells' entries; a missing cell counts as 0.
bool ListCompareValueAscending(const CQuorlenTextBox* a, const CQuorlenTextBox* b);
bool ListCompareValueDescending(const CQuorlenTextBox* a, const CQuorlenTextBox* b);

class CQuorlenListBox : public CDrawable {
public:
    CQuorlenListBox();
    ~CQuorlenListBox() override;

    CString GetClassName() const override;
    bool Load(const char* file, int32_t number) override;
    bool Save(const char*) override { return true; }
    void OnMouseEvent(POINT pt, int32_t code) override;
    void OnKey(UINT character, UINT repeat, UINT flags) override;
    using CDrawable::SetSize;
    bool SetSize(const Point3& size) override;
    bool SetSizeFromRect(const RECT& rect);
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void AddToRedrawRegion(const Point3& origin) override;
    void Update() override;
    virtual void Init();

    // Columns and rows. Entries are not owned: they stay the caller's and must outlive the
    // cells that show them.
    int32_t AddColumn(const CTextEntry* header, int32_t type, int32_t width);
    void RemoveColumn(int32_t column, bool spread);
    int32_t SetColumnWidth(int32_t column, const CTextEntry* header, int32_t type, int32_t width);
    int32_t SetCell(int32_t row, int32_t column, CTextEntry* entry, int32_t type, int32_t alignment);
    int32_t AddRow(int32_t column, CTextEntry* entry, int32_t type, int32_t alignment) {
        return SetCell(GetRowCount(), column, entry, type, alignment);
    }
    int32_t SetCellEntry(int32_t row, int32_t column, CTextEntry* entry, int32_t type, int32_t alignment);
    void RemoveCell(int32_t row, int32_t column);
    void Clear();

    CTextEntry* GetCellData(int32_t row, int32_t column) const;
    CQuorlenTextBox* GetCell(int32_t row, int32_t column) const;
    CQuorlenTextBox* GetHeader(int32_t column) const;
    bool SetCellContent(int32_t row, int32_t column, CDrawable* content);
    CDrawable* GetCellContent(int32_t row, int32_t column) const;
    uint32_t GetCellTextColor(int32_t row, int32_t column) const;
    uint32_t GetCellBackground(int32_t row, int32_t column) const;
    uint32_t GetForegroundColor() const { return m_foreground; }
    uint32_t GetHighlightColor() const { return m_highlight; }
    int32_t GetRowCount() const { return static_cast<int32_t>(m_cells.size()); }
    int32_t GetColumnCount() const { return static_cast<int32_t>(m_widths.size()); }
    int32_t GetColumnWidth(int32_t column) const;
    int32_t GetRowHeight() const { return m_rowHeight; }
    void SetRowHeight(int32_t height) { m_rowHeight = height; }
    bool IsHeaderShown() const { return m_headerShown; }
    // The header row is never shown; the switch does nothing.
    void ShowHeader(bool) {}
    bool IsScrollBarShown() const { return m_scrollShown; }
    void ShowScrollBar(bool show) { m_scrollShown = show; }
    int32_t GetHeaderType() const { return m_headerType; }
    int32_t GetListType() const { return m_listType; }
    int32_t GetCellFont() const { return m_cellFont; }
    void SetCellFont(int32_t font) { m_cellFont = font; }
    void SetColors(uint32_t foreground, uint32_t highlight) {
        m_foreground = m_savedColour = foreground;
        m_highlight = highlight;
    }
    bool SetListType(int32_t type, int32_t alignment);
    void SetHeaderType(int32_t type);

    // Selection and scrolling.
    int32_t SelectRow(int32_t row);
    int32_t GetSelectedRow() const { return m_selected; }
    bool TakeSelectionChanged() { return std::exchange(m_selectionChanged, false); }
    bool TakeScrollChanged() { return std::exchange(m_scrollChanged, false); }
    // The row a real double-click chose since the last call, -1 for none.
    int32_t TakeDoubleClickedRow() { return std::exchange(m_doubleClickedRow, -1); }
    bool SetRowTextColor(int32_t row, uint32_t colour);
    bool SetCellTextColor(int32_t row, int32_t column, uint32_t colour);
    uint32_t GetRowTextColor(int32_t row) const;
    bool SetHighlightMode(bool on) { return std::exchange(m_highlightMode, on); }
    bool GetHighlightMode() const { return m_highlightMode; }
    void SetFirstVisibleRow(int32_t row);
    int32_t GetFirstVisibleRow() const { return m_firstVisible; }
    int32_t GetLastVisibleRow() const;
    int32_t GetScrollPos() const { return m_scroll.GetScrollPos(); }
    int32_t ScrollHitTest(POINT pt) { return m_scroll.HitTestPart(pt); }
    CRyn2DScrollbar& GetScrollBar() { return m_scroll; }
    void SetScrollHeight(int32_t height);
    void SetScrollYOffset(int32_t offset);
    int32_t GetScrollHeight() const { return m_scroll.GetHeight(); }
    int32_t GetScrollY() const { return m_scroll.GetY(); }
    int32_t GetScrollWidth() const { return m_scrollWidth; }
    void SetScrollWidth(int32_t width) { m_scrollWidth = width; }
    void SetBackground(uint32_t fill);
    uint32_t GetBackground() const { return m_backgroundFill; }
    void SetBackgroundRings(int32_t count);
    // The sum of the column widths and the first cell's height; the second form leaves out
    // the scroll bar.
    void GetContentSize(Point3& size) const;
    void GetContentSizeWithoutBar(Point3& size) const;
    int32_t SortByColumn(int32_t column, ListRowCompare compare, int32_t firstRow, int32_t count);

protected:
    class ScrollListener : public IScrollListener {
    public:
        explicit ScrollListener(CQuorlenListBox& owner) : m_owner(owner) {}
        void OnScrollChanged() override { m_owner.Reposition(false); }

    private:
        CQuorlenListBox& m_owner;
    };

    // Places the visible rows under the scroll position; `force` also when the first
    // visible row did not change (rows were inserted or removed).
    void Reposition(bool force);
    void RelayoutColumns();
    bool ApplyCellType(int32_t row, int32_t column, int32_t type, int32_t alignment);
    int32_t ColumnStart(int32_t column) const;
    int32_t BarWidth() const { return m_scrollShown ? m_scroll.GetWidth() : 0; }
    void UpdateRange();

    ScrollListener m_scrollListener{*this};
    std::vector<std::vector<std::unique_ptr<CQuorlenTextBox>>> m_cells;
    std::vector<std::unique_ptr<CQuorlenTextBox>> m_headers;
    std::vector<uint32_t> m_columnWords;
    std::vector<int32_t> m_widths;
    int32_t m_rowHeight = 0;
    CRyn2DScrollbar m_scroll;
    uint32_t m_foreground = 0xff808000;
    uint32_t m_highlight = 0xff008080;
    int32_t m_selected = -1;
    uint32_t m_savedColour = 0xff808000;
    int32_t m_cellFont = 0;
    bool m_dirty = true;
    bool m_headerShown = false;
    int32_t m_colourLines = 1;
    uint8_t m_headerType = 0;
    int32_t m_listType = 0;
    bool m_scrollShown = false;
    int32_t m_firstVisible = 0;
    int32_t m_scrollWidth = 0;
    int32_t m_scrollHeight = 0;
    Point3 m_scrollPos{};
    uint32_t m_rowColours[2] = {0x80000000, 0x40000000};
    // The list's content: a solid colour or one of the two background textures.
    CFilledRect m_background;
    uint32_t m_backgroundFill = 0;
    bool m_draggingBar = false;
    int32_t m_lastCode = 0;
    bool m_highlightMode = true;
    bool m_selectionChanged = false;
    bool m_scrollChanged = false;
    CDoubleClick m_doubleClick;
    int32_t m_doubleClickedRow = -1;
};
