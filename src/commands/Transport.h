#pragma once
// The transport part of the session: the game kind flags, the local player id, the command
// blocks that the lockstep loop executes and that a network game would send, and the
// operations that start and end a game. Without a network connection (single player and
// hotseat) nothing travels: the session moves the outgoing block straight into the current one.
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "commands/CommandBlock.h"

// Session flags.
constexpr uint32_t SESSION_SINGLE = 0x01;
constexpr uint32_t SESSION_HOTSEAT = 0x02;
constexpr uint32_t SESSION_NET_HOST = 0x04;
constexpr uint32_t SESSION_NET_OTHER = 0x08;
constexpr uint32_t SESSION_NETWORKED = SESSION_NET_HOST | SESSION_NET_OTHER;
constexpr uint32_t SESSION_RUNNING = 0x10;

// Local player ids besides 0 (host and every local game) and 1..7 (clients).
constexpr int32_t PLAYER_NONE = -1;
constexpr int32_t PLAYER_CONNECTING = -2;
constexpr int32_t PLAYER_AWAITING_ID = -3;

constexpr uint32_t SESSION_PLACES = 8;
constexpr uint32_t TRANSPORT_NO_MEMORY = 500;

class CTransport {
public:
    CTransport();
    ~CTransport();
    CTransport(const CTransport&) = delete;
    CTransport& operator=(const CTransport&) = delete;

    bool IsNetworked() const { return (flags & SESSION_NETWORKED) != 0; }
    // True while a transport worker thread runs (it drains the outgoing block).
    bool HasWorker() const { return m_workerRunning; }
    bool IsWorkerThread() const;

    // Starts a game with this machine as host. A local game (not networked) makes this machine
    // player 0 with the single-player flag (one place, no hotseat) or the hotseat flag; returns
    // 1. A networked game needs the network layer, which this build has not got: it returns
    // TRANSPORT_NO_MEMORY, the failure code of a transport that could not start, and changes nothing.
    uint32_t Host(uint32_t places, bool networked, const char* gameName, bool hotseat);
    // Ends the game kind: flags 0; with no worker the local id becomes PLAYER_NONE.
    void Disconnect();
    // Frees the images and queues and forgets every connection; local id PLAYER_NONE, flags 0.
    void Shutdown();
    // Number of places (0..7 and the overflow place) with a connected peer.
    uint32_t CountConnected() const { return 0; }
    // This machine's network address; 0 when not networked.
    uint32_t GetIPAddress() const { return 0; }

    // Host: the connection of a player may receive `chunks` more transfer chunks.
    void AddTransferCredit(uint32_t playerId, uint32_t chunks);
    // Host: closes a player's place and, when asked, offers it again.
    void ClosePlace(uint32_t playerId, bool reopen);
    // Ends the joining phase: the kept images are freed and no more requests are listened to.
    void EndJoiningPhase();

    // Fields of the transport part.
    uint32_t flags = 0;
    int32_t lanSearchCount = 0;
    uint32_t requestListening = 0;
    std::vector<uint8_t> gameStateImage;
    std::vector<uint8_t> statisticsImage;
    uint32_t joinAddress = 0;
    uint32_t joinPort = 0;
    int32_t localPlayerId = PLAYER_NONE;
    uint32_t lastSearchTime = 0;
    uint32_t joinError = 0;
    std::string password;

    // The block that SendCommand appends to, and its guard against the worker.
    CommandBlock outgoing;
    std::mutex outgoingLock;
    // The block that the lockstep step executes, and its guard.
    CommandBlock current;
    std::mutex currentLock;
    CommandQueue receiveQueue;
    CommandQueue dispatchQueue;

protected:
    bool m_workerRunning = false;
    std::thread::id m_workerId{};
};
