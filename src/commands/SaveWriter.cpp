#include "commands/SaveWriter.h"

#include "Thread.h"

namespace {
DWORD WINAPI WriteJob(void* snapshot) {
    return WriteSaveSnapshot(*static_cast<const SaveSnapshot*>(snapshot)) ? 1 : 0;
}
} // namespace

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
    m_thread = CreateThread(nullptr, 0, WriteJob, &m_running->snapshot, 0, nullptr);
    if (m_thread) return;
    // Without a worker the save is written here and now, as it was before there was one.
    if (!WriteSaveSnapshot(m_running->snapshot)) m_failed.push_back(m_running->name);
    m_running.reset();
}

bool CSaveWriter::Collect(DWORD ms) {
    if (!m_running) return true;
    if (WaitForSingleObject(m_thread, ms) != WAIT_OBJECT_0) return false;
    DWORD result = 0;
    GetExitCodeThread(m_thread, &result);
    CloseHandle(m_thread);
    m_thread = nullptr;
    if (result != 1) m_failed.push_back(m_running->name);
    m_running.reset();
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
