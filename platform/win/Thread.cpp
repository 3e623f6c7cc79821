/*
 * Provides Windows-style thread handles on top of std::thread. A handle is a number looked up in a
 * locked table that holds a shared reference to the object; the running thread holds another, so
 * either side may let go first. Each thread object has its own mutex and condition variable, which
 * carry both the release from suspension and the end of the thread. Calls copy the reference out
 * of the table before they use the object, so a wait does not hold the table's lock.
 */
#include "Thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "Library.h"

namespace {

// The open handles. Never destroyed, so that a worker still running at exit can close
// its handle safely.
struct HandleTable {
    std::mutex mutex;
    std::map<HANDLE, std::shared_ptr<plat::KernelObject>> objects;
    uintptr_t nextValue = 0x1000; // handles are never reused while the program runs
};
HandleTable& Handles() {
    static HandleTable* table = new HandleTable;
    return *table;
}

// Shared by created threads and by threads that merely ask for their id, so the two kinds do not
// collide.
std::atomic<DWORD> g_nextThreadId{1};
// 0 means that this thread has no id yet.
thread_local DWORD t_threadId = 0;

class ThreadObject : public plat::KernelObject {
public:
    DWORD Wait(DWORD ms) override {
        std::unique_lock<std::mutex> lock(mutex);
        auto ended = [this] { return done; };
        // Handled apart because as a plain number INFINITE would time out after about 49.7 days.
        if (ms == INFINITE) {
            cv.wait(lock, ended);
            return WAIT_OBJECT_0;
        }
        return cv.wait_for(lock, std::chrono::milliseconds(ms), ended) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    }

    void Run(LPTHREAD_START_ROUTINE fn, void* arg) {
        // Set before fn runs, so GetCurrentThreadId in the worker gives the id that CreateThread
        // reported.
        t_threadId = id;
        {
            std::unique_lock<std::mutex> lock(mutex);
            cv.wait(lock, [this] { return !suspended; });
        }
        // Called without the mutex, so other threads can query or time out on this one while it
        // works.
        DWORD result = fn(arg);
        std::lock_guard<std::mutex> lock(mutex);
        // The code is stored under the same lock as `done`, so whoever sees the thread ended also
        // sees its result.
        exitCode = result;
        done = true;
        cv.notify_all();
    }

    std::mutex mutex;
    std::condition_variable cv;
    // A flag rather than a count: a single ResumeThread releases the thread. Guarded by `mutex`,
    // like `done` and `exitCode`.
    bool suspended = false;
    bool done = false;
    DWORD exitCode = STILL_ACTIVE;
    DWORD id = 0;
};

// Null both for a handle that is not open and for one that stands for another kind of object.
std::shared_ptr<ThreadObject> ThreadOf(HANDLE handle) {
    return std::dynamic_pointer_cast<ThreadObject>(plat::HandleObject(handle));
}

} // namespace

namespace plat {

HANDLE OpenHandle(std::shared_ptr<KernelObject> object) {
    if (!object) return nullptr;
    HandleTable& t = Handles();
    std::lock_guard<std::mutex> lock(t.mutex);
    HANDLE handle = reinterpret_cast<HANDLE>(t.nextValue);
    // Handles run 0x1000, 0x1004, 0x1008 and so on, so a closed handle's value does not come to
    // mean a newer object.
    t.nextValue += 4;
    t.objects.emplace(handle, std::move(object));
    return handle;
}

// The returned reference keeps the object alive even if the handle is closed right afterwards.
std::shared_ptr<KernelObject> HandleObject(HANDLE handle) {
    HandleTable& t = Handles();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.objects.find(handle);
    return it == t.objects.end() ? nullptr : it->second;
}

} // namespace plat

HANDLE CreateThread(void*, size_t, LPTHREAD_START_ROUTINE fn, void* arg, DWORD flags, DWORD* threadId) {
    if (!fn) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto object = std::make_shared<ThreadObject>();
    object->id = g_nextThreadId.fetch_add(1);
    // Written before the thread starts, so no lock is needed here.
    object->suspended = (flags & CREATE_SUSPENDED) != 0;
    try {
        // The thread holds its own reference, so closing the handle early is harmless.
        std::thread([object, fn, arg] { object->Run(fn, arg); }).detach();
    } catch (const std::system_error&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (threadId) *threadId = object->id;
    SetLastError(ERROR_SUCCESS);
    return plat::OpenHandle(object);
}

DWORD ResumeThread(HANDLE thread) {
    std::shared_ptr<ThreadObject> object = ThreadOf(thread);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0xFFFFFFFFu;
    }
    std::lock_guard<std::mutex> lock(object->mutex);
    DWORD previous = object->suspended ? 1 : 0;
    object->suspended = false;
    object->cv.notify_all();
    // 1 if the thread was still held back, 0 if it was already released; 0xFFFFFFFF is kept for a
    // bad handle.
    return previous;
}

BOOL SetThreadPriority(HANDLE thread, int) {
    if (ThreadOf(thread)) return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
    std::shared_ptr<ThreadObject> object = ThreadOf(thread);
    if (!object || !exitCode) {
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(object->mutex);
    *exitCode = object->exitCode;
    return TRUE;
}

DWORD GetCurrentThreadId() {
    if (t_threadId == 0) t_threadId = g_nextThreadId.fetch_add(1);
    return t_threadId;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD ms) {
    std::shared_ptr<plat::KernelObject> object = plat::HandleObject(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    // The local reference outlasts the wait, so another thread may close the handle meanwhile.
    return object->Wait(ms);
}

BOOL CloseHandle(HANDLE handle) {
    std::shared_ptr<plat::KernelObject> object;
    {
        HandleTable& t = Handles();
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.objects.find(handle);
        if (it == t.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        object = std::move(it->second);
        t.objects.erase(it);
    }
    // The object may be freed here, outside the table's lock.
    return TRUE;
}
