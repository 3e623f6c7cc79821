/*
 * Turns the pixel position of a scroll bar into a range of rows. The bar owns the position; this
 * class keeps a copy, and Recompute derives first row, end row and remainder from it. SetRowCount
 * and Update are the two entries: one reacts to new content, the other polls the bar for movement
 * and snaps it to a whole row. The bar's step is the row height, so it must be set up before
 * either is called.
 */
#include "gamescreen/ScrolledList.h"

#include <algorithm>

CScrollList::CScrollList() {
    Reset();
    // Reset leaves the snap flag alone, so it is set here.
    m_snap = 1;
}

CScrollList::~CScrollList() {
    m_scrollbar.RemoveFromScreen();
}

void CScrollList::Reset() {
    m_shown = 0;
    m_totalRows = 0;
    m_position = 0;
    m_firstRow = 0;
    m_endRow = 0;
    m_remainder = 0;
    m_lastMove = 0;
}

void CScrollList::SetRowCount(int32_t rows) {
    if (rows < 0) rows = 0;
    // Someone else may have hidden the bar (its owner closing); the flag follows it.
    if (m_shown && !m_scrollbar.IsVisible()) m_shown = 0;
    // Rows that fit one page. With room for 10, going from 12 rows to 8 hides the bar, and going
    // back to 12 shows it again.
    const int32_t visible = m_scrollbar.GetPageInSteps();
    if (m_shown && rows <= visible) {
        m_scrollbar.SetVisible(false);
        m_shown = 0;
    } else if (!m_shown && rows > visible) {
        m_scrollbar.SetVisible(true);
        m_shown = 1;
    } else if (rows == m_totalRows) {
        // Reached only when the visibility stays as it is and the count is unchanged.
        return;
    }
    m_totalRows = rows;
    const int32_t step = m_scrollbar.GetStep();
    // The bar clamps its own position to the new content.
    m_scrollbar.SetContentHeight(rows * step);
    int32_t position = 0;
    // The answer is ignored because the position is needed whether or not it moved.
    m_scrollbar.PollPosition(position);
    m_position = position;
    Recompute();
}

// With a step of 20, a page of 5 and position 50, the first row is 2, the remainder 10 and the end
// row 8: a partly scrolled page touches one row more. The end row is exclusive and capped at the
// total, so 3 rows on that page end at 3.
void CScrollList::Recompute() {
    const int32_t extent = m_scrollbar.GetContent();
    const int32_t step = m_scrollbar.GetStep();
    if (extent == 0 || step <= 0) {
        Reset();
        return;
    }
    m_firstRow = m_position / step;
    m_remainder = m_position - m_firstRow * step;
    m_totalRows = extent / step;
    m_endRow = m_firstRow + m_scrollbar.GetPageInSteps() + (m_remainder != 0 ? 1 : 0);
    m_endRow = std::min(m_endRow, m_totalRows);
}

// A real move is reported first; snapping waits for a call without one, while the bar is not busy,
// so it does not pull against a drag.
bool CScrollList::Update() {
    if (!m_shown) return false;
    int32_t position = 0;
    if (m_scrollbar.PollPosition(position) && position != m_position) {
        m_lastMove = position - m_position;
        m_position = position;
        Recompute();
        return true;
    }
    const int32_t step = m_scrollbar.GetStep();
    if (m_snap && m_remainder != 0 && step > 0 && !m_scrollbar.IsBusy()) {
        // Past half a row it goes on to the next one, otherwise back. With a step of 20, position
        // 51 has remainder 11 and snaps to 60, a last move of 9; position 50 falls back to 40.
        if (m_remainder > step / 2) ++m_firstRow;
        const int32_t old = m_position;
        m_position = m_firstRow * step;
        m_endRow = m_firstRow + m_scrollbar.GetPageInSteps();
        m_remainder = 0;
        m_scrollbar.SetPosition(m_position);
        // The move is ours: the next poll must not report it again.
        int32_t polled = 0;
        m_scrollbar.PollPosition(polled);
        m_lastMove = m_position - old;
        return true;
    }
    return false;
}
