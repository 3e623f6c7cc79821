#include "commands/SaveWriter.h"

#include "Thread.h"

DWORD CSaveWriter::Run(void* param) {
    Job& job = *static_cast<Job*>(param);
    std::vector<uint8_t>& buffer = job.snapshot.gameState;
    if (job.prepare) {
        // Every page written once, then emptied: the capacity stays.
        buffer.resize(job.prepare);
        buffer.clear();
        return 1;
    }
    const bool ok = WriteSaveSnapshot(job.snapshot);
    // The image's buffer and the history's copy are kept for the next save.
    buffer.clear();
    return ok ? 1 : 0;
}

CSaveWriter::~CSaveWriter() {
    // The worker reads the running job: it must end before the job goes.
    std::vector<std::string> failed;
    Finish(failed);
}

void CSaveWriter::Write(const std::string& name, SaveSnapshot&& snapshot) {
    m_waiting = std::make_unique<Job>(Job{name, std::move(snapshot)});
    if (!m_running) Start();
}

void CSaveWriter::Start() {
    if (!m_waiting) return;
    m_running = std::move(m_waiting);
    m_thread = CreateThread(nullptr, 0, Run, m_running.get(), 0, nullptr);
    if (m_thread) return;
    // Without a worker the save is written here and now, as it was before there was one.
    if (Run(m_running.get()) != 1 && m_running->prepare == 0) m_failed.push_back(m_running->name);
    KeepBuffer();
}

void CSaveWriter::KeepBuffer() {
    SaveSnapshot& snapshot = m_running->snapshot;
    if (snapshot.gameState.capacity() > m_buffer.capacity()) {
        snapshot.gameState.clear();
        m_buffer.swap(snapshot.gameState);
    }
    if (snapshot.history) m_history = std::move(snapshot.history);
    m_running.reset();
}

void CSaveWriter::TakeBuffers(SaveSnapshot& snapshot) {
    snapshot.gameState.swap(m_buffer);
    snapshot.history = std::move(m_history);
    m_buffer.clear();
}

void CSaveWriter::Prepare(size_t bytes) {
    if (Busy() || m_buffer.capacity() >= bytes || bytes == 0) return;
    m_waiting = std::make_unique<Job>();
    m_waiting->prepare = bytes;
    Start();
}

bool CSaveWriter::Collect(DWORD ms) {
    if (!m_running) return true;
    if (WaitForSingleObject(m_thread, ms) != WAIT_OBJECT_0) return false;
    DWORD result = 0;
    GetExitCodeThread(m_thread, &result);
    CloseHandle(m_thread);
    m_thread = nullptr;
    if (result != 1 && m_running->prepare == 0) m_failed.push_back(m_running->name);
    KeepBuffer();
    return true;
}

void CSaveWriter::Poll(std::vector<std::string>& failed) {
    if (Collect(0)) Start();
    failed.insert(failed.end(), m_failed.begin(), m_failed.end());
    m_failed.clear();
}

void CSaveWriter::Finish(std::vector<std::string>& failed) {
    while (Busy()) {
        Collect(INFINITE);
        Start();
    }
    failed.insert(failed.end(), m_failed.begin(), m_failed.end());
    m_failed.clear();
}
