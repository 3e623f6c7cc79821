#include "commands/Transport.h"

CTransport::CTransport() = default;

CTransport::~CTransport() {
    Shutdown();
}

bool CTransport::IsWorkerThread() const {
    return m_workerRunning && std::this_thread::get_id() == m_workerId;
}

uint32_t CTransport::Host(uint32_t places, bool networked, const char* /*gameName*/, bool hotseat) {
    if (networked) return TRANSPORT_NO_MEMORY;
    localPlayerId = 0;
    flags = places <= 1 && !hotseat ? SESSION_SINGLE : SESSION_HOTSEAT;
    return 1;
}

void CTransport::Disconnect() {
    flags = 0;
    if (!m_workerRunning) localPlayerId = PLAYER_NONE;
}

void CTransport::Shutdown() {
    requestListening = 0;
    receiveQueue.Clear();
    dispatchQueue.Clear();
    localPlayerId = PLAYER_NONE;
    flags = 0;
    gameStateImage.clear();
    gameStateImage.shrink_to_fit();
    statisticsImage.clear();
    statisticsImage.shrink_to_fit();
}

void CTransport::AddTransferCredit(uint32_t /*playerId*/, uint32_t /*chunks*/) {
    // No connections without the network layer, so there is no transfer to credit.
}

void CTransport::ClosePlace(uint32_t /*playerId*/, bool /*reopen*/) {
    // No connections without the network layer, so there is no place to close.
}

void CTransport::EndJoiningPhase() {
    gameStateImage.clear();
    gameStateImage.shrink_to_fit();
    statisticsImage.clear();
    statisticsImage.shrink_to_fit();
    requestListening = 0;
}
