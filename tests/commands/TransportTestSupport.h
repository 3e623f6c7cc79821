#pragma once
// Real peers on 127.0.0.1 for the transport's tests: free ports, waiting with a deadline, a
// session's current block read as the lockstep would, and a raw peer that speaks the wire
// format directly (to log in by hand or send what a sound peer never would).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "Network.h"
#include "commands/MapDefinition.h"
#include "commands/Session.h"

inline uint32_t Loopback() {
    return htonl(INADDR_LOOPBACK);
}

// A UDP port nobody on this machine uses right now.
inline uint32_t FreeUdpPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    close(fd);
    return ntohs(a.sin_port);
}

inline bool WaitFor(const std::function<bool()>& done, uint32_t ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// Takes the session's current block as the lockstep step would (without executing it).
inline std::vector<GameCommand> TakeCurrent(CSession& s) {
    if (s.IsNetworked() && s.localPlayerId != 0) s.TakeReceivedData();
    std::lock_guard<std::mutex> lock(s.currentLock);
    std::vector<GameCommand> out(s.current.commands, s.current.commands + s.current.count);
    s.current.count = 0;
    return out;
}

// Collects what reaches the session's current block until `done` holds for the collection.
inline bool CollectUntil(CSession& s, std::vector<GameCommand>& got,
                         const std::function<bool(const std::vector<GameCommand>&)>& done,
                         uint32_t ms = 5000) {
    return WaitFor(
        [&] {
            for (const GameCommand& c : TakeCurrent(s))
                got.push_back(c);
            return done(got);
        },
        ms);
}

inline bool HasType(const std::vector<GameCommand>& v, uint32_t type) {
    for (const GameCommand& c : v)
        if (c.type == type) return true;
    return false;
}

inline CMapDefinition SmallMap() {
    CMapDefinition map;
    map.InitStandard(3);
    return map;
}

// A peer driving the network library by hand.
class RawPeer {
public:
    RawPeer() {
        Network_Initialize();
        Network_InitializeCom(1, 1, 1, &m_net);
        Network_InitConnect(m_net, &m_connect);
    }
    ~RawPeer() {
        if (m_net) {
            if (m_open) Network_CloseConnect(m_net, &m_connect);
            Network_ShutdownCom(m_net);
        }
        Network_Shutdown();
    }
    bool Connect(uint32_t port) {
        m_open = Network_JoinServer(m_net, &m_connect, Loopback(), port) == NET_OK;
        return m_open;
    }
    uint32_t SendBytes(const std::vector<uint8_t>& bytes) {
        uint32_t sent = 0;
        return Network_SendMessage(m_net, bytes.data(), static_cast<uint32_t>(bytes.size()), &m_connect,
                                   &sent);
    }
    uint32_t SendCommands(const std::vector<GameCommand>& commands) {
        CommandBlock block;
        for (const GameCommand& c : commands)
            block.Append(c);
        std::vector<uint8_t> bytes(BLOCK_WIRE_SIZE);
        bytes.resize(block.WritePacket(bytes.data()));
        return SendBytes(bytes);
    }
    // The next message within `ms`; empty when none came (lost is set when the peer went).
    std::vector<uint8_t> Receive(uint32_t ms = 3000) {
        std::vector<uint8_t> out(NET_MAX_MESSAGE);
        uint32_t length = 0;
        uint32_t r = 0;
        WaitFor(
            [&] {
                r = Network_ReceiveMessage(m_net, out.data(), NET_MAX_MESSAGE, &m_connect, &length);
                return r != NET_NOTHING;
            },
            ms);
        lost = r == NET_LOST;
        out.resize(r == NET_OK ? length : 0);
        return out;
    }
    // Receives command packets until one holds a command of the type; its commands.
    std::vector<GameCommand> ReceiveUntil(uint32_t type, uint32_t ms = 3000) {
        std::vector<GameCommand> all;
        WaitFor(
            [&] {
                std::vector<uint8_t> m = Receive(50);
                CommandBlock b;
                if (!m.empty() && b.ReadPacket(m.data(), m.size()))
                    for (uint32_t i = 0; i < b.count; ++i)
                        all.push_back(b.commands[i]);
                return HasType(all, type) || lost;
            },
            ms);
        return all;
    }
    // Drops the connection without a word, like a program that was killed.
    void Vanish() {
        Network_ShutdownCom(m_net);
        m_net = nullptr;
    }
    bool lost = false;

private:
    NetworkHandle* m_net = nullptr;
    Network_Connect m_connect;
    bool m_open = false;
};

inline std::vector<GameCommand> Login(const char* password, uint32_t version = 133) {
    std::vector<GameCommand> out;
    const std::string p = password ? password : "";
    for (uint32_t at = 0; at <= p.size(); at += 14) {
        char chars[15] = {};
        p.copy(chars, 14, at);
        out.push_back(MakePasswordPieceMessage(static_cast<uint16_t>(at), chars));
    }
    if (!password) out.clear();
    out.push_back(MakeAnnounceMessage(version));
    return out;
}
