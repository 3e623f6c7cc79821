/*
 * Button-down messages are counted in globals shared by the whole program, and each CDoubleClick
 * compares that count with the last one it saw.
 */
#include "2DLib/DoubleClick.h"

namespace {
uint32_t g_buttonPresses = 0;
uint32_t g_lastPressTime = 0;
} // namespace

void NoteButtonPress(uint32_t now) {
    ++g_buttonPresses;
    g_lastPressTime = now;
}

uint32_t GetLastButtonPressTime() {
    return g_lastPressTime;
}

uint32_t GetButtonPressCount() {
    return g_buttonPresses;
}

bool CDoubleClick::Press(int32_t item, uint32_t now) {
    const uint32_t press = GetButtonPressCount();
    if (press == m_seenPress) return false;
    m_seenPress = press;
    // The unsigned difference survives a wrap of the clock. Presses at 1000 and 1500 pair up; one
    // at 1501 starts anew.
    if (m_armed && item == m_item && now - m_time <= kDoubleClickMs) {
        // A third click starts a new pair rather than counting as a second double-click.
        m_armed = false;
        return true;
    }
    m_armed = true;
    m_item = item;
    m_time = now;
    return false;
}

void CDoubleClick::Reset() {
    m_armed = false;
    m_item = -1;
}
