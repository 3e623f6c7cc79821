#pragma once
// Automatic saves packed and written on a worker thread, so that no frame waits for them. The
// game thread takes the save's images between ticks and hands them over; it learns of failed
// saves when it polls, so their notice is given on its own thread.
#include <memory>
#include <string>
#include <vector>

#include "commands/SaveGame.h"
#include "WinTypes.h"

class CSaveWriter {
public:
    CSaveWriter() = default;
    ~CSaveWriter();
    CSaveWriter(const CSaveWriter&) = delete;
    CSaveWriter& operator=(const CSaveWriter&) = delete;

    // Starts writing the snapshot. While another is still being written it waits for that one;
    // a snapshot already waiting is dropped for the newer one, which holds the later game.
    void Write(const std::string& name, SaveSnapshot&& snapshot);
    // Collects an ended write and starts the waiting one; the names of saves that could not be
    // written since the last call are appended to `failed`. Never waits.
    void Poll(std::vector<std::string>& failed);
    // Waits until every snapshot handed over is written, then as Poll.
    void Finish(std::vector<std::string>& failed);
    // True while the worker has something to do or a snapshot waits for it.
    bool Busy() const { return m_running != nullptr || m_waiting != nullptr; }
    // True while a snapshot is being written or waits to be.
    bool Writing() const { return m_waiting != nullptr || (m_running && m_running->prepare == 0); }

    // The image buffer and the history's copy of the last save written, for the next snapshot:
    // their memory is in use already, so taking it neither asks for memory nor waits for fresh
    // pages. Nothing before the first.
    void TakeBuffers(SaveSnapshot& snapshot);
    // When no buffer is kept and nothing is written, the worker makes one of `bytes` ready, so
    // that the first save of a game finds it too.
    void Prepare(size_t bytes);

private:
    struct Job {
        std::string name;
        SaveSnapshot snapshot;
        size_t prepare = 0; // a buffer of this size made ready, nothing written
    };
    static DWORD Run(void* job);
    void Start();
    // Keeps the running job's buffer when it is the larger one, and lets the job go.
    void KeepBuffer();
    // Ends the running write, after waiting up to `ms`; false while it still runs.
    bool Collect(DWORD ms);

    HANDLE m_thread = nullptr;
    std::unique_ptr<Job> m_running;
    std::unique_ptr<Job> m_waiting;
    std::vector<std::string> m_failed;
    std::vector<uint8_t> m_buffer;
    std::shared_ptr<CStatHistory> m_history;
};
