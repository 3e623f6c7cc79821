/*
 * Finds, hosts and joins games over ENet, with a separate UDP socket for LAN searches. A
 * NetworkHandle owns the ENet host, the search socket and a table of peers keyed by id; callers
 * hold a Network_Connect record that carries such an id. Nothing runs in the background: Pump
 * moves waiting events into the peers' inboxes and answers searches, and it runs only when the
 * caller asks for new clients or for a message. No lock guards a handle, so calls on the same one
 * must not overlap.
 */
#include "Network.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {
// A search datagram and its answer start with these eight bytes; anything else is ignored.
constexpr char kSearchMagic[8] = {'K', 'R', 'V', 'S', 'E', 'E', 'K', '1'};
constexpr char kAnswerMagic[8] = {'K', 'R', 'V', 'G', 'A', 'M', 'E', '1'};
// Eight magic bytes, the game port in two bytes, low byte first, then the host's info block.
constexpr uint32_t kAnswerSize = 8 + 2 + NET_INFO_SIZE;
constexpr uint32_t kConnectRecordMark = 0x4E455443; // "NETC": the record was initialised
constexpr int kSearchWaitMs = 250;
constexpr uint32_t kJoinWaitMs = 5000;
// A peer that answers nothing is given up between these bounds (ms).
constexpr uint32_t kTimeoutMinimum = 3000;
constexpr uint32_t kTimeoutMaximum = 8000;

// Counts successful Network_Initialize calls: the first starts ENet and the matching last shutdown
// stops it.
std::atomic<int> g_initCount{0};

// One remote side. `peer` becomes null once ENet reports the disconnection, but the entry and its
// inbox stay while a caller's record refers to it, so messages that arrived earlier can still be
// read. `bound` says that such a record was handed out.
struct Peer {
    ENetPeer* peer = nullptr;
    std::deque<std::vector<uint8_t>> inbox;
    uint32_t address = 0;
    bool lost = false;
    bool bound = false;
};

// Taken from the steady clock, so setting the system time neither cuts a wait short nor stretches
// it.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Returns a non-blocking IPv4 socket on all interfaces, or -1. Port 0 lets the system choose a
// free port, which is enough for a searcher because answers go back to the sending port.
int OpenUdp(uint16_t port, bool broadcast) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return -1;
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    // Without this option the system refuses to send to a broadcast address.
    if (broadcast) setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons(port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    // AnswerSearches reads until recvfrom fails; on a blocking socket it would hang there once the
    // queue is empty.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
    return fd;
}

// One address per running IPv4 interface that can broadcast, in network byte order; empty when the
// interfaces cannot be listed.
std::vector<uint32_t> InterfaceBroadcasts() {
    std::vector<uint32_t> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface without an address has a null ifa_addr, so this test comes before the
        // family is read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        if (!(i->ifa_flags & IFF_BROADCAST) || !(i->ifa_flags & IFF_UP) || !i->ifa_broadaddr) continue;
        out.push_back(reinterpret_cast<sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr);
    }
    freeifaddrs(list);
    return out;
}
} // namespace

struct NetworkHandle {
    ENetHost* host = nullptr;
    bool server = false;
    uint8_t info[NET_INFO_SIZE] = {};
    uint16_t gamePort = NET_GAME_PORT;
    uint16_t searchPort = NET_SEARCH_PORT;
    int searchSocket = -1;
    bool listening = false;
    std::string searchTargets;
    std::map<uint32_t, Peer> peers;
    // Ids of newcomers not yet handed to the caller, oldest first. An id may outlive its entry in
    // `peers`, so look it up before use.
    std::deque<uint32_t> pending;
    uint32_t nextId = 1;
    // The caller's buffer from the last search, borrowed and not owned: it must outlive the calls
    // to Network_GetInfoBlock.
    uint8_t* searchBuffer = nullptr;
    int32_t searchCount = 0;

    ~NetworkHandle() {
        if (searchSocket >= 0) close(searchSocket);
        // ENet peers live in the host's memory, so they are reset before the host is destroyed. A
        // reset tells the other side nothing; Network_CloseConnect is the way to leave with
        // notice.
        for (auto& [id, p] : peers)
            if (p.peer && !p.lost) enet_peer_reset(p.peer);
        if (host) enet_host_destroy(host);
    }

    // A record counts only with the mark in library[1]; library[0] is the peer id. Ids start at 1,
    // so a closed record, whose id is 0, matches nothing. The pointer is good until that entry is
    // erased, which Pump may do for an unbound peer.
    Peer* Find(const Network_Connect* c) {
        if (!c || c->library[1] != kConnectRecordMark) return nullptr;
        auto it = peers.find(c->library[0]);
        return it == peers.end() ? nullptr : &it->second;
    }

    uint32_t AddPeer(ENetPeer* peer) {
        const uint32_t id = nextId++;
        Peer& p = peers[id];
        p.peer = peer;
        p.address = peer->address.host;
        // The id travels in the ENet peer, so Pump can find the entry from an event alone. Null
        // reads back as id 0, which stands for no entry.
        peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
        enet_peer_timeout(peer, 0, kTimeoutMinimum, kTimeoutMaximum);
        return id;
    }

    void AnswerSearches() {
        if (searchSocket < 0 || !listening) return;
        // At most 16 datagrams are handled in one call, so a flood of searches cannot hold up the
        // game traffic.
        for (int k = 0; k < 16; ++k) {
            // Larger than a valid query on purpose: a longer datagram would be cut to the buffer's
            // size, and with eight bytes it could pass for a real one.
            uint8_t query[64];
            sockaddr_in from{};
            socklen_t fromLen = sizeof from;
            const ssize_t n =
                recvfrom(searchSocket, query, sizeof query, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
            if (n < 0) break;
            if (n != static_cast<ssize_t>(sizeof kSearchMagic) || std::memcmp(query, kSearchMagic, 8) != 0)
                continue;
            uint8_t answer[kAnswerSize];
            std::memcpy(answer, kAnswerMagic, 8);
            // Low byte first: port 5000 is 0x1388 and goes out as 0x88, 0x13.
            answer[8] = static_cast<uint8_t>(gamePort);
            answer[9] = static_cast<uint8_t>(gamePort >> 8);
            std::memcpy(answer + 10, info, NET_INFO_SIZE);
            sendto(searchSocket, answer, sizeof answer, 0, reinterpret_cast<sockaddr*>(&from), fromLen);
        }
    }

    // Takes every event the library has waiting and files it under its peer.
    void Pump(uint32_t waitMs = 0) {
        AnswerSearches();
        if (!host) return;
        ENetEvent ev;
        // Only this first call touches the network and may wait; the loop then takes events
        // already queued through enet_host_check_events, so `waitMs` is not spent again for each
        // event.
        int r = enet_host_service(host, &ev, waitMs);
        while (r > 0) {
            const uint32_t id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ev.peer->data));
            switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT:
                // Once the host stops taking players, a newcomer is sent away at once.
                if (server && !listening) {
                    // With no id attached, the later disconnect event of this peer finds no entry
                    // to change.
                    ev.peer->data = nullptr;
                    enet_peer_disconnect(ev.peer, 0);
                } else if (server) {
                    pending.push_back(AddPeer(ev.peer));
                }
                break;
            case ENET_EVENT_TYPE_RECEIVE: {
                // A peer closed by Network_CloseConnect can still deliver packets while it
                // disconnects; its id is 0 by then, so they are dropped.
                auto it = peers.find(id);
                if (it != peers.end() && !it->second.lost)
                    it->second.inbox.emplace_back(ev.packet->data, ev.packet->data + ev.packet->dataLength);
                // The inbox holds a copy, and the packet belongs to the receiver of the event, so
                // it is freed whether or not it was kept.
                enet_packet_destroy(ev.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                auto it = peers.find(id);
                if (it != peers.end()) {
                    it->second.lost = true;
                    it->second.peer = nullptr;
                    // No record refers to an unbound peer, so nobody would ever close it. Its id
                    // may remain in `pending`, where Network_CheckForNewClients skips it.
                    if (!it->second.bound) peers.erase(it);
                }
                // ENet reuses peer slots, and a stale id must not be carried over to the next
                // connection.
                ev.peer->data = nullptr;
                break;
            }
            default:
                break;
            }
            r = enet_host_check_events(host, &ev);
        }
    }
};

uint32_t Network_Initialize() {
    // fetch_add returns the old value, so only the call that finds 0 starts ENet. A failed start
    // takes its count back, and the next call tries again.
    if (g_initCount.fetch_add(1) == 0 && enet_initialize() != 0) {
        g_initCount.fetch_sub(1);
        return NET_INIT_FAILED;
    }
    return NET_OK;
}

uint32_t Network_Shutdown() {
    // An old value of 1 means this was the last user. With the count already at 0 the call does
    // nothing.
    if (g_initCount.load() > 0 && g_initCount.fetch_sub(1) == 1) enet_deinitialize();
    return NET_OK;
}

uint32_t Network_InitializeCom(uint32_t, uint32_t, uint32_t, NetworkHandle** handle) {
    if (!handle) return NET_INIT_FAILED;
    *handle = new (std::nothrow) NetworkHandle();
    return *handle ? NET_OK : 500;
}

uint32_t Network_ShutdownCom(NetworkHandle* handle) {
    // Sends what is still queued, because the destructor resets the peers and drops it.
    if (handle && handle->host) enet_host_flush(handle->host);
    delete handle;
    return NET_OK;
}

// Starts hosting on a handle that has no ENet host yet, so one that has already joined a game is
// refused. Newcomers are still turned away until Network_StartRequestListening is called. A search
// port of 0 is allowed and means that searches are not answered.
uint32_t Network_StartGame(NetworkHandle* handle, const uint8_t* info, uint32_t size, uint32_t gamePort,
                           uint32_t searchPort) {
    if (!handle || handle->host || gamePort == 0 || gamePort > 0xFFFF || searchPort > 0xFFFF)
        return NET_INIT_FAILED;
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = static_cast<uint16_t>(gamePort);
    // More connections than places: a newcomer always reaches the host, which decides whether
    // it gets a place, instead of finding every connection held by peers that never log in.
    ENetHost* host = enet_host_create(&address, NET_MAX_PEERS * 2, 1, 0, 0);
    if (!host) return NET_INIT_FAILED;
    host->maximumPacketSize = NET_MAX_MESSAGE;
    handle->host = host;
    handle->server = true;
    handle->gamePort = static_cast<uint16_t>(gamePort);
    handle->searchPort = static_cast<uint16_t>(searchPort);
    Network_UpdateInfoBlock(handle, info, size);
    return NET_OK;
}

uint32_t Network_UpdateInfoBlock(NetworkHandle* handle, const uint8_t* info, uint32_t size) {
    if (!handle || !info) return NET_INIT_FAILED;
    // Cleared first, so a shorter block leaves no tail of the previous one; a longer one is cut at
    // NET_INFO_SIZE. The next search answer already carries the new contents.
    std::memset(handle->info, 0, sizeof handle->info);
    std::memcpy(handle->info, info, size < NET_INFO_SIZE ? size : NET_INFO_SIZE);
    return NET_OK;
}

// Opens the game to players and to searches. A search port that cannot be opened does not fail the
// call: players can still join by address, and calling again retries the socket.
uint32_t Network_StartRequestListening(NetworkHandle* handle) {
    if (!handle || !handle->server) return NET_INIT_FAILED;
    handle->listening = true;
    if (handle->searchSocket < 0 && handle->searchPort != 0)
        handle->searchSocket = OpenUdp(handle->searchPort, false);
    return NET_OK;
}

// Closes the game to newcomers and searches; peers already in the table stay connected.
uint32_t Network_StopRequestListening(NetworkHandle* handle) {
    if (!handle) return NET_INIT_FAILED;
    handle->listening = false;
    if (handle->searchSocket >= 0) close(handle->searchSocket);
    handle->searchSocket = -1;
    return NET_OK;
}

// Takes IPv4 addresses separated by commas, to be asked instead of the broadcast addresses. Null
// or an empty string goes back to broadcasting.
void Network_SetSearchTargets(NetworkHandle* handle, const char* targets) {
    if (handle) handle->searchTargets = targets ? targets : "";
}

// Sends the query to each target, then collects answers for kSearchWaitMs, blocking the caller
// meanwhile. In each block, bytes 10 and 11 hold the port, low byte first, bytes 12 to 15 the
// address in network order, and the info starts at byte 20.
uint32_t Network_SearchForLanGames(NetworkHandle* handle, uint8_t* buffer, uint32_t size, int32_t* count,
                                   uint32_t searchPort) {
    if (!handle || !buffer || !count || searchPort == 0 || searchPort > 0xFFFF) return NET_INIT_FAILED;
    *count = 0;
    handle->searchBuffer = buffer;
    // Reset before anything can fail, so a failed search leaves no old results for
    // Network_GetInfoBlock.
    handle->searchCount = 0;
    std::vector<uint32_t> targets;
    if (handle->searchTargets.empty()) {
        targets = InterfaceBroadcasts();
    } else {
        size_t start = 0;
        // Pieces that are no IPv4 address are skipped, empty ones included. For "a,,b" the pieces
        // start at 0, 2 and 3; then start becomes 5, past the size of 4, and the loop ends. Spaces
        // are not trimmed, so a piece with one is skipped too.
        while (start <= handle->searchTargets.size()) {
            size_t end = handle->searchTargets.find(',', start);
            if (end == std::string::npos) end = handle->searchTargets.size();
            const std::string one = handle->searchTargets.substr(start, end - start);
            in_addr a{};
            if (inet_pton(AF_INET, one.c_str(), &a) == 1) targets.push_back(a.s_addr);
            start = end + 1;
        }
    }
    const int fd = OpenUdp(0, true);
    if (fd < 0) return NET_INIT_FAILED;
    for (uint32_t target : targets) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = target;
        to.sin_port = htons(static_cast<uint16_t>(searchPort));
        sendto(fd, kSearchMagic, sizeof kSearchMagic, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    const int64_t end = NowMs() + kSearchWaitMs;
    // Whole blocks only; answers beyond the capacity are read and dropped.
    const uint32_t capacity = size / NET_INFO_BLOCK;
    for (;;) {
        // Worked out anew each round, so answers do not extend the search: one that arrives after
        // 100 ms leaves 150 ms for the rest.
        const int64_t left = end - NowMs();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        // The 16 spare bytes let an overlong datagram show its wrong size instead of being cut to
        // a valid one.
        uint8_t answer[kAnswerSize + 16];
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        const ssize_t n =
            recvfrom(fd, answer, sizeof answer, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
        // Answers of another size or kind are someone else's datagrams.
        if (n != static_cast<ssize_t>(kAnswerSize) || std::memcmp(answer, kAnswerMagic, 8) != 0) continue;
        const uint16_t port = static_cast<uint16_t>(answer[8] | (answer[9] << 8));
        // A host may answer more than once, for instance when two targets reach it. Address and
        // port together identify a game, so two games on one machine are both listed.
        bool seen = false;
        for (int32_t i = 0; i < *count; ++i) {
            const uint8_t* b = buffer + i * NET_INFO_BLOCK;
            uint32_t a;
            std::memcpy(&a, b + 12, 4);
            if (a == from.sin_addr.s_addr && (b[10] | (b[11] << 8)) == port) seen = true;
        }
        if (seen || static_cast<uint32_t>(*count) >= capacity) continue;
        uint8_t* block = buffer + *count * NET_INFO_BLOCK;
        std::memset(block, 0, 20);
        block[10] = static_cast<uint8_t>(port);
        block[11] = static_cast<uint8_t>(port >> 8);
        std::memcpy(block + 12, &from.sin_addr.s_addr, 4);
        std::memcpy(block + 20, answer + 10, NET_INFO_SIZE);
        ++*count;
    }
    close(fd);
    handle->searchCount = *count;
    return NET_OK;
}

// Hands out a pointer into the buffer given to the last search, not a copy; the next search into
// that buffer overwrites it.
uint32_t Network_GetInfoBlock(NetworkHandle* handle, int32_t index, uint8_t** block) {
    if (!handle || !block || !handle->searchBuffer || index < 0 || index >= handle->searchCount)
        return NET_NOTHING;
    *block = handle->searchBuffer + index * NET_INFO_BLOCK;
    return NET_OK;
}

uint32_t Network_InitConnect(NetworkHandle* handle, Network_Connect* connect) {
    if (!handle || !connect) return NET_INIT_FAILED;
    *connect = Network_Connect{};
    // Network_JoinServer fills in the id but not this mark, so a record must pass through here
    // before joining, or Find will reject it afterwards.
    connect->library[1] = kConnectRecordMark;
    return NET_OK;
}

// Connects as a client and blocks until the host accepts, refuses or kJoinWaitMs runs out.
// `address` is in network byte order, `port` in host order.
uint32_t Network_JoinServer(NetworkHandle* handle, Network_Connect* connect, uint32_t address,
                            uint32_t port) {
    if (!handle || !connect || handle->server || port == 0 || port > 0xFFFF) return NET_INIT_FAILED;
    if (!handle->host) {
        // A client host has a single peer slot, so another join fails at enet_host_connect while
        // an earlier connection still occupies it.
        handle->host = enet_host_create(nullptr, 1, 1, 0, 0);
        if (!handle->host) return NET_INIT_FAILED;
        handle->host->maximumPacketSize = NET_MAX_MESSAGE;
    }
    ENetAddress to;
    to.host = address;
    to.port = static_cast<uint16_t>(port);
    ENetPeer* peer = enet_host_connect(handle->host, &to, 1, 0);
    if (!peer) return NET_INIT_FAILED;
    const uint32_t id = handle->AddPeer(peer);
    const int64_t end = NowMs() + kJoinWaitMs;
    while (NowMs() < end) {
        ENetEvent ev;
        // Events are taken here directly and not through Pump, which ignores connect events on a
        // client.
        const int r = enet_host_service(handle->host, &ev, 20);
        if (r < 0) break;
        if (r == 0) continue;
        if (ev.type == ENET_EVENT_TYPE_CONNECT && ev.peer == peer) {
            Peer& p = handle->peers[id];
            p.bound = true;
            connect->library[0] = id;
            connect->peerAddress = address;
            return NET_OK;
        }
        if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
        if (ev.type == ENET_EVENT_TYPE_DISCONNECT && ev.peer == peer) break;
    }
    // Frees the slot for another attempt and keeps a late answer from completing this one.
    enet_peer_reset(peer);
    handle->peers.erase(id);
    return NET_NOTHING;
}

// Hands over one newcomer per call, oldest first; call it until it returns NET_NOTHING to take
// them all.
uint32_t Network_CheckForNewClients(NetworkHandle* handle, Network_Connect* connect, uint32_t* address) {
    if (!handle || !connect || !handle->server) return NET_INIT_FAILED;
    handle->Pump();
    while (!handle->pending.empty()) {
        const uint32_t id = handle->pending.front();
        handle->pending.pop_front();
        auto it = handle->peers.find(id);
        // The newcomer left before anyone asked for it.
        if (it == handle->peers.end() || it->second.lost) continue;
        it->second.bound = true;
        connect->library[0] = id;
        connect->library[1] = kConnectRecordMark;
        // Kept non-zero here because 0 is what Network_CloseConnect leaves in a closed record;
        // `*address` receives the unchanged value.
        connect->peerAddress = it->second.address ? it->second.address : 1;
        if (address) *address = it->second.address;
        return NET_OK;
    }
    return NET_NOTHING;
}

uint32_t Network_ConnectSettings(NetworkHandle*, Network_Connect*, uint32_t, uint32_t, uint32_t) {
    // ENet sizes its own buffers; the sizes the caller asks for are always within them.
    return NET_OK;
}

// Queues one reliable message on channel 0 and sends it at once. NET_OK and `sent` mean that ENet
// accepted it, not that the other side has received it.
uint32_t Network_SendMessage(NetworkHandle* handle, const void* data, uint32_t length,
                             Network_Connect* connect, uint32_t* sent) {
    if (sent) *sent = 0;
    Peer* p = handle ? handle->Find(connect) : nullptr;
    if (!p || p->lost || !p->peer) return NET_LOST;
    if (!data || length == 0 || length > NET_MAX_MESSAGE) return NET_NOTHING;
    ENetPacket* packet = enet_packet_create(data, length, ENET_PACKET_FLAG_RELIABLE);
    if (!packet) return NET_NOTHING;
    if (enet_peer_send(p->peer, 0, packet) != 0) {
        // ENet takes over the packet only when the send succeeds; after a failure it must be freed
        // here.
        enet_packet_destroy(packet);
        return NET_SEND_FAILED;
    }
    enet_host_flush(handle->host);
    if (sent) *sent = length;
    return NET_OK;
}

uint32_t Network_ReceiveMessage(NetworkHandle* handle, void* buffer, uint32_t size, Network_Connect* connect,
                                uint32_t* length) {
    if (length) *length = 0;
    if (!handle) return NET_LOST;
    handle->Pump();
    Peer* p = handle->Find(connect);
    if (!p) return NET_LOST;
    // Loss is reported only once the inbox is empty: with two messages left from a lost peer, two
    // calls return NET_OK and the third NET_LOST.
    if (p->inbox.empty()) return p->lost ? NET_LOST : NET_NOTHING;
    std::vector<uint8_t> message = std::move(p->inbox.front());
    // Removed before the size check, so a message that does not fit is gone and not offered again.
    p->inbox.pop_front();
    // The library refuses larger packets; a message that still does not fit is a broken peer.
    if (message.size() > size || !buffer) return NET_LOST;
    std::memcpy(buffer, message.data(), message.size());
    if (length) *length = static_cast<uint32_t>(message.size());
    return NET_OK;
}

uint32_t Network_CloseConnect(NetworkHandle* handle, Network_Connect* connect) {
    if (!handle) return NET_INIT_FAILED;
    if (Peer* p = handle->Find(connect)) {
        // What was queued for the peer still goes out before the disconnection.
        if (p->peer && !p->lost) {
            // The entry is erased below while ENet still finishes the disconnection, so later
            // events of this peer must no longer lead to the id.
            p->peer->data = nullptr;
            enet_peer_disconnect_later(p->peer, 0);
            enet_host_flush(handle->host);
        }
        handle->peers.erase(connect->library[0]);
    }
    connect->library[0] = 0;
    connect->peerAddress = 0;
    return NET_OK;
}

// The first IPv4 address, in network byte order, of a running interface other than loopback; the
// loopback address when there is none. With several interfaces the system's listing order decides.
uint32_t Network_GetIPAddress(NetworkHandle*) {
    uint32_t found = 0;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_LOOPBACK)) continue;
            if (!(i->ifa_flags & IFF_UP)) continue;
            found = reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
        }
        freeifaddrs(list);
    }
    if (!found) found = htonl(INADDR_LOOPBACK);
    return found;
}
