/*
 * Paces frames and keeps their times; Now and Sleep branch on the same manual flag, so Tick paces
 * simulated time without really waiting.
 */
#include "FrameClock.h"

#include "Time.h"

uint32_t CFrameClock::Now() const {
    return m_manual ? m_manualNow : timeGetTime();
}

void CFrameClock::Sleep(uint32_t ms) {
    if (m_manual)
        m_manualNow += ms;
    else
        ::Sleep(ms);
}

void CFrameClock::SetManualTime(uint32_t ms) {
    m_manual = true;
    m_manualNow = ms;
}

void CFrameClock::AdvanceManualTime(uint32_t ms) {
    m_manualNow += ms;
}

void CFrameClock::UseSystemTime() {
    m_manual = false;
}

void CFrameClock::Reset() {
    frameTime = Now();
    frameDelta = 10;
    frameTotal = 0;
    pausedTime = 0;
}

void CFrameClock::Tick() {
    uint32_t now = Now() - static_cast<uint32_t>(pausedTime);
    // Unsigned subtraction stays right when the millisecond counter wraps: 5 - 0xFFFFFFFB gives
    // 10.
    const uint32_t elapsed = now - frameTime;
    if (elapsed < kMinFrameMs) {
        // With frameTime 1000 and now 1012 this sleeps 8 ms; the clock is then read again because
        // a real sleep can overrun.
        Sleep(frameTime + kMinFrameMs - now);
        now = Now() - static_cast<uint32_t>(pausedTime);
    } else {
        // Yield to the other threads; this millisecond counts toward the next frame.
        Sleep(1);
    }
    frameDelta = static_cast<int32_t>(now - frameTime);
    frameTime = now;
    frameTotal += frameDelta;
}

void CFrameClock::ResetAll() {
    m_manual = false;
    m_manualNow = 0;
    frameTime = 0;
    frameDelta = 10;
    frameTotal = 0;
    pausedTime = 0;
}
