#pragma once
// The scrolling part of the game's list windows: a scroll bar shown only while there are
// more rows than fit, the first and last visible row and the pixel remainder derived from
// its position, and the snap to a whole row when the player lets go between two rows.
// Owners lay the bar out with CQ9Scrollbar::Setup and then tell the list their row count.
#include <cstdint>

#include "2DLib/Q9Scrollbar.h"

class CScrollList {
public:
    CScrollList();
    // Takes the bar off the screen, which would otherwise keep pointing at it.
    virtual ~CScrollList();
    CScrollList(const CScrollList&) = delete;
    CScrollList& operator=(const CScrollList&) = delete;

    // Clears the scroll state; the snap flag stays.
    void Reset();
    // Called after every change of the owner's row count.
    void SetRowCount(int32_t rows);
    // Per frame: true when the visible part moved.
    bool Update();

    int32_t GetFirstRow() const { return m_firstRow; }
    int32_t GetEndRow() const { return m_endRow; }
    int32_t GetScrollPos() const { return m_position; }
    int32_t GetRemainder() const { return m_remainder; }
    int32_t GetLastMove() const { return m_lastMove; }
    int32_t GetTotalRows() const { return m_totalRows; }
    bool IsShown() const { return m_shown != 0; }
    CQ9Scrollbar& GetScrollbar() { return m_scrollbar; }
    void SetSnap(bool snap) { m_snap = snap ? 1 : 0; }
    bool GetSnap() const { return m_snap != 0; }

protected:
    void Recompute();

    uint8_t m_snap = 1;
    CQ9Scrollbar m_scrollbar;
    uint8_t m_shown = 0;
    int32_t m_totalRows = 0;
    int32_t m_position = 0;
    int32_t m_firstRow = 0;
    int32_t m_endRow = 0;
    int32_t m_remainder = 0;
    int32_t m_lastMove = 0;
};
