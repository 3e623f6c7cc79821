#pragma once
// The frame clock: the 2D library's time base in milliseconds. Animations, timers, tooltips
// and the session's clock driver read it. The system time comes from the multimedia timer,
// or, once a test sets it, from a manual time that sleeping advances instead of waiting.
#include <cstdint>

class CFrameClock {
public:
    // System time of the last frame minus `pausedTime`.
    uint32_t frameTime = 0;
    // Length of the last frame; 10 after a reset.
    int32_t frameDelta = 10;
    // Sum of all frame lengths since the last reset.
    int32_t frameTotal = 0;
    // Time spent taking screenshots, kept out of the clock.
    int32_t pausedTime = 0;

    // The system time in milliseconds (wrapping at 2^32).
    uint32_t Now() const;
    // Waits, or advances the manual time.
    void Sleep(uint32_t ms);

    // Switches to the manual time at `ms`; SetManualTime again moves it.
    void SetManualTime(uint32_t ms);
    void AdvanceManualTime(uint32_t ms);
    // Back to the multimedia timer.
    void UseSystemTime();
    bool IsManual() const { return m_manual; }

    // frameTime = now, frameDelta = 10, frameTotal = 0, pausedTime = 0.
    void Reset();
    // The pacing step: frames at least 20 ms apart, at least 1 ms yielded every frame.
    void Tick();

    // Reset and back to the system time (tests).
    void ResetAll();

private:
    bool m_manual = false;
    uint32_t m_manualNow = 0;
};

extern CFrameClock g_FrameClock;

// The minimum length of a frame.
inline constexpr uint32_t kMinFrameMs = 20;

inline void ResetFrameClock() {
    g_FrameClock.Reset();
}
inline void FrameTick() {
    g_FrameClock.Tick();
}
