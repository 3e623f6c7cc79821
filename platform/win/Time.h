#pragma once
// The system clocks and timers the game uses.
#include "WinTypes.h"

using MMRESULT = UINT;
inline constexpr MMRESULT TIMERR_NOERROR = 0;

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;     // 1..12
    WORD wDayOfWeek; // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    int64_t QuadPart;
};

// Milliseconds of a monotonic clock, wrapping at 2^32 like the Windows counters.
DWORD timeGetTime();
DWORD GetTickCount();

// Linux timers are already fine-grained; these only report success.
MMRESULT timeBeginPeriod(UINT periodMs);
MMRESULT timeEndPeriod(UINT periodMs);

// Sleep(0) gives up the rest of the time slice.
void Sleep(DWORD ms);

void GetLocalTime(SYSTEMTIME* time);
void GetSystemTime(SYSTEMTIME* time);

// Nanoseconds of the monotonic clock; the frequency is therefore 10^9.
BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
