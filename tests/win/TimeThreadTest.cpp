/*
 * Exercises the clock, thread, handle and interlocked calls that Win.h provides. Most thread tests
 * start WaitAtGate with a Gate: the worker counts itself in ran, then polls until the test sets
 * open, so the test decides when it may end. The atomicity test has its workers raise the shared
 * g_counter instead. A Gate has to stay alive as long as its worker may still read it, which is
 * why tests with one on the stack wait for the worker before they return.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <set>
#include <vector>

#include "Win.h"

namespace {

// Shared between a test and its worker without a lock, hence the atomics. ran is raised before the
// first look at open, so it tells that the thread has started, not that it has finished.
struct Gate {
    std::atomic<bool> open{false};
    std::atomic<int> ran{0};
};

DWORD WINAPI WaitAtGate(void* arg) {
    auto* gate = static_cast<Gate*>(arg);
    gate->ran.fetch_add(1);
    while (!gate->open.load())
        Sleep(1);
    // An exit code that differs from both 0 and STILL_ACTIVE, so the test can tell it from an
    // untouched variable and from a running thread.
    return 42;
}

// volatile alone does not make the increments atomic; InterlockedIncrement does. Reset by the test
// before its threads start.
volatile LONG g_counter = 0;

DWORD WINAPI CountUp(void*) {
    for (int i = 0; i < 20000; ++i)
        InterlockedIncrement(&g_counter);
    return 0;
}

} // namespace

TEST(TimeThreadTest, ClocksAdvanceMonotonically) {
    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    const DWORD t0 = timeGetTime();
    const DWORD k0 = GetTickCount();
    LARGE_INTEGER freq, c0, c1;
    ASSERT_TRUE(QueryPerformanceFrequency(&freq));
    ASSERT_TRUE(QueryPerformanceCounter(&c0));
    Sleep(25);
    ASSERT_TRUE(QueryPerformanceCounter(&c1));
    // Differences in unsigned 32-bit arithmetic, as game code computes them across a wrap.
    EXPECT_GE(static_cast<DWORD>(timeGetTime() - t0), 25u);
    // Unsigned subtraction survives the wrap: from 0xFFFFFFF0 to 0x10 gives 0x20, that is 32 ms.
    EXPECT_GE(static_cast<DWORD>(GetTickCount() - k0), 25u);
    // Multiplies before dividing, or the integer division would lose the fraction of a second:
    // 250000 counts at 10000000 per second give 250000000 / 10000000 = 25.
    EXPECT_GE((c1.QuadPart - c0.QuadPart) * 1000 / freq.QuadPart, 25);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
    Sleep(0);

    DWORD last = timeGetTime();
    for (int i = 0; i < 1000; ++i) {
        DWORD now = timeGetTime();
        // A step back of 1 ms would wrap to 0xFFFFFFFF and fail the limit.
        EXPECT_LT(static_cast<DWORD>(now - last), 1000u); // never steps backwards
        last = now;
    }
}

TEST(TimeThreadTest, LocalTimeMatchesTheCalendar) {
    SYSTEMTIME st;
    std::time_t before = std::time(nullptr);
    GetLocalTime(&st);
    std::tm tm{};
    localtime_r(&before, &tm);
    // Only the year is compared exactly, with tm_year counting from 1900. The finer fields may
    // move on between the two clock reads, so they are held to their ranges.
    EXPECT_EQ(st.wYear, tm.tm_year + 1900);
    EXPECT_GE(st.wMonth, 1);
    EXPECT_LE(st.wMonth, 12);
    EXPECT_GE(st.wDay, 1);
    EXPECT_LE(st.wDay, 31);
    EXPECT_LE(st.wDayOfWeek, 6);
    EXPECT_LE(st.wHour, 23);
    EXPECT_LE(st.wMinute, 59);
    EXPECT_LE(st.wSecond, 59);
    EXPECT_LE(st.wMilliseconds, 999);
    GetLocalTime(nullptr); // harmless
}

TEST(TimeThreadTest, ThreadRunsReportsItsExitAndIsWaitedFor) {
    Gate gate;
    DWORD id = 0;
    HANDLE h = CreateThread(nullptr, 0, WaitAtGate, &gate, 0, &id);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_TRUE(SetThreadPriority(h, THREAD_PRIORITY_NORMAL));

    DWORD code = 0;
    // The gate is still shut, so the worker cannot have ended and the wait has to run out.
    EXPECT_EQ(WaitForSingleObject(h, 10), WAIT_TIMEOUT);
    EXPECT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    gate.open = true;
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    // A finished thread stays signalled: the first wait does not use the signal up, and a second
    // one with no timeout succeeds at once.
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(gate.ran.load(), 1);

    EXPECT_TRUE(CloseHandle(h));
    // A closed handle is refused everywhere, not followed.
    EXPECT_FALSE(CloseHandle(h));
    // Read directly after the failed close, before another call can replace the error.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
    EXPECT_FALSE(GetExitCodeThread(h, &code));
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
}

TEST(TimeThreadTest, SuspendedThreadStartsOnResume) {
    Gate gate;
    // Opened beforehand, so the suspension alone holds the thread back and ran staying 0 proves
    // that it never started.
    gate.open = true;
    HANDLE h = CreateThread(nullptr, 0, WaitAtGate, &gate, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WaitForSingleObject(h, 30), WAIT_TIMEOUT);
    EXPECT_EQ(gate.ran.load(), 0);
    // ResumeThread returns the suspend count from before the call: 1 here, and 0 below once
    // nothing is suspended.
    EXPECT_EQ(ResumeThread(h), 1u);
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(gate.ran.load(), 1);
    EXPECT_EQ(ResumeThread(h), 0u);
    EXPECT_TRUE(CloseHandle(h));
}

TEST(TimeThreadTest, ClosingTheHandleEarlyLeavesTheThreadRunning) {
    Gate gate;
    HANDLE h = CreateThread(nullptr, 0, WaitAtGate, &gate, 0, nullptr);
    ASSERT_NE(h, nullptr);
    // With the handle gone the thread can no longer be waited for, so gate.ran is what shows that
    // it ran.
    EXPECT_TRUE(CloseHandle(h));
    gate.open = true;
    // Gate outlives the thread: wait until it has seen the open gate and left.
    while (gate.ran.load() == 0)
        Sleep(1);
    Sleep(20);
}

TEST(TimeThreadTest, InterlockedCallsAreAtomic) {
    g_counter = 0;
    std::vector<HANDLE> threads;
    std::set<DWORD> ids;
    for (int i = 0; i < 8; ++i) {
        DWORD id = 0;
        threads.push_back(CreateThread(nullptr, 0, CountUp, nullptr, 0, &id));
        ASSERT_NE(threads.back(), nullptr);
        ids.insert(id);
    }
    // The set drops duplicates, so a size of 8 means that no two threads shared an id.
    EXPECT_EQ(ids.size(), 8u);
    for (HANDLE h : threads) {
        EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
        EXPECT_TRUE(CloseHandle(h));
    }
    // A single lost update among the 160000 would leave the sum short.
    EXPECT_EQ(g_counter, 8 * 20000);

    // Exchange, ExchangeAdd and CompareExchange return the old value, Increment and Decrement the
    // new one. v goes 5, 9, 10, 9, 12, stays 12 when compared with 0, and becomes 1 when compared
    // with 12.
    volatile LONG v = 5;
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(v, 9);
    EXPECT_EQ(InterlockedIncrement(&v), 10);
    EXPECT_EQ(InterlockedDecrement(&v), 9);
    EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 0), 12); // no match: unchanged
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
    EXPECT_EQ(v, 1);
}

TEST(TimeThreadTest, ThreadsStillRunningAtExitDoNotCrash) {
    // A worker never waited for nor closed, busy with handles while the program ends.
    // Other tests leave threads behind; a fresh process keeps fork() out of it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static Gate gate;
            HANDLE h = CreateThread(nullptr, 0, WaitAtGate, &gate, 0, nullptr);
            CreateThread(
                nullptr, 0,
                [](void* handle) -> DWORD {
                    // The first worker's gate never opens, so its handle never signals and this
                    // loop is still making handle calls when std::exit runs.
                    for (;;) {
                        DWORD code;
                        GetExitCodeThread(handle, &code);
                        WaitForSingleObject(handle, 1);
                    }
                },
                h, 0, nullptr);
            Sleep(20);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
