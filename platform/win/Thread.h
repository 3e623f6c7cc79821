#pragma once
// Worker threads and the few synchronisation calls the game's network worker and music
// fade need. A handle is an object of this layer, freed by CloseHandle; a thread keeps
// running (and its state alive) when its handle is closed early or never.
#include <memory>

#include "WinTypes.h"

#ifndef WINAPI
#define WINAPI
#endif

using LPTHREAD_START_ROUTINE = DWORD (*)(void*);

inline constexpr DWORD INFINITE = 0xFFFFFFFFu;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 0x102;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
inline constexpr DWORD STILL_ACTIVE = 259;
inline constexpr DWORD CREATE_SUSPENDED = 0x4;
inline constexpr int THREAD_PRIORITY_LOWEST = -2;
inline constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;
inline constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
inline constexpr int THREAD_PRIORITY_HIGHEST = 2;

// Starts fn(arg) on a new thread. The stack size is left to the system. With
// CREATE_SUSPENDED the thread waits for ResumeThread. Null when no thread could start.
HANDLE CreateThread(void* securityAttributes, size_t stackSize, LPTHREAD_START_ROUTINE fn, void* arg,
                    DWORD flags, DWORD* threadId);
DWORD ResumeThread(HANDLE thread);
// Priorities are accepted and ignored: the game relies on none.
BOOL SetThreadPriority(HANDLE thread, int priority);
// STILL_ACTIVE while the thread runs, then its function's result.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
DWORD GetCurrentThreadId();

// WAIT_OBJECT_0 once the object is signalled (a thread: it has ended), WAIT_TIMEOUT
// after `ms` milliseconds, WAIT_FAILED for a handle that is not open.
DWORD WaitForSingleObject(HANDLE handle, DWORD ms);
// FALSE (ERROR_INVALID_HANDLE) for a handle that is not open, e.g. closed twice.
BOOL CloseHandle(HANDLE handle);

inline LONG InterlockedExchange(volatile LONG* target, LONG value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedIncrement(volatile LONG* target) {
    return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedDecrement(volatile LONG* target) {
    return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchangeAdd(volatile LONG* target, LONG value) {
    return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand) {
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}

namespace plat {

// What a HANDLE stands for. Other kinds of handles (processes, events) derive from it to
// share WaitForSingleObject and CloseHandle.
class KernelObject {
public:
    virtual ~KernelObject() = default;
    // WAIT_OBJECT_0 or WAIT_TIMEOUT.
    virtual DWORD Wait(DWORD ms) = 0;
};

// Registers an object and hands out its handle; the handle owns one reference until
// CloseHandle.
HANDLE OpenHandle(std::shared_ptr<KernelObject> object);
// The object of an open handle, or null.
std::shared_ptr<KernelObject> HandleObject(HANDLE handle);

} // namespace plat
