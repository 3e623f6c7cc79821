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
    // True while a snapshot is being written or waits to be.
    bool Busy() const { return m_running != nullptr || m_waiting != nullptr; }

private:
    struct Job {
        std::string name;
        SaveSnapshot snapshot;
    };
    void Start();
    // Ends the running write, after waiting up to `ms`; false while it still runs.
    bool Collect(DWORD ms);

    HANDLE m_thread = nullptr;
    std::unique_ptr<Job> m_running;
    std::unique_ptr<Job> m_waiting;
    std::vector<std::string> m_failed;
};
