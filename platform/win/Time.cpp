/*
 * Answers the Windows clock calls from POSIX clocks. Tick and performance counters read the
 * monotonic clock, so setting the system time does not make them jump, while the date calls read
 * the realtime clock.
 */
#include "Time.h"

#include <sched.h>
#include <sys/time.h>
#include <time.h>

#include <cerrno>

namespace {

uint64_t MonotonicNs() {
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // Widened to 64 bits before multiplying; the nanoseconds then fit for over 500 years.
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

void FillTime(SYSTEMTIME* out, bool local) {
    if (!out) return;
    timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    // Seconds and milliseconds come from one reading, so they belong to the same instant.
    time_t seconds = ts.tv_sec;
    tm parts{};
    if (local)
        ::localtime_r(&seconds, &parts);
    else
        ::gmtime_r(&seconds, &parts);
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    out->wYear = static_cast<WORD>(parts.tm_year + 1900);
    out->wMonth = static_cast<WORD>(parts.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    out->wDay = static_cast<WORD>(parts.tm_mday);
    out->wHour = static_cast<WORD>(parts.tm_hour);
    out->wMinute = static_cast<WORD>(parts.tm_min);
    // A leap second shows as :60 on Linux; Windows never gives more than 59.
    out->wSecond = static_cast<WORD>(parts.tm_sec > 59 ? 59 : parts.tm_sec);
    out->wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
}

} // namespace

DWORD timeGetTime() {
    // The cast drops the high bits, so the count wraps after about 49.7 days; unsigned differences
    // stay right across it.
    return static_cast<DWORD>(MonotonicNs() / 1000000u);
}

DWORD GetTickCount() {
    return timeGetTime();
}

MMRESULT timeBeginPeriod(UINT) {
    return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT) {
    return TIMERR_NOERROR;
}

void Sleep(DWORD ms) {
    if (ms == 0) {
        ::sched_yield();
        return;
    }
    // 1500 ms becomes 1 s and 500000000 ns, as nanosleep refuses a nanosecond part of 10^9 or
    // more. An interrupted call writes the time left back into `rest`.
    timespec rest{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // Signals must not cut the sleep short.
    while (::nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}

void GetLocalTime(SYSTEMTIME* time) {
    FillTime(time, true);
}

void GetSystemTime(SYSTEMTIME* time) {
    FillTime(time, false);
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
    if (!counter) return FALSE;
    counter->QuadPart = static_cast<int64_t>(MonotonicNs());
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    frequency->QuadPart = 1000000000;
    return TRUE;
}
