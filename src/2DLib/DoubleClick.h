#pragma once
// A real double-click: two presses of the left button within the double-click time on the same
// item. While the button is held the screens pass every mouse move on as "left down" too, so
// only a press that the window reported as one counts; holding the button never completes one.
#include <cstdint>

inline constexpr uint32_t kDoubleClickMs = 500;

// The screen calls this once per button-down message of the window, with the frame clock.
void NoteButtonPress(uint32_t now = 0);
// How many button-down messages the window has reported so far, and when the last came.
uint32_t GetButtonPressCount();
uint32_t GetLastButtonPressTime();

class CDoubleClick {
public:
    // A left-button-down event on `item` at `now` (ms); true when it completes a double-click.
    // Events of a press already seen (the button held down) change nothing.
    bool Press(int32_t item, uint32_t now);
    // True until Press has seen the window's latest button-down message.
    bool IsNewPress() const { return GetButtonPressCount() != m_seenPress; }
    // Forgets the first click, so the next press starts afresh.
    void Reset();

private:
    uint32_t m_seenPress = 0;
    int32_t m_item = -1;
    uint32_t m_time = 0;
    bool m_armed = false;
};
