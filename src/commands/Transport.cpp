/*
 * Runs a multiplayer session over the network library for host and client alike, and just records
 * the mode for single-player and hotseat games. Host and StartClient each start one worker thread,
 * whose loop takes its role from localPlayerId: 0 serves as host, the special values search or
 * connect, a place number receives and sends as client. Commands travel from a client's outgoing
 * block to the host's dispatchQueue, and from there in one order to the admitted machines and the
 * host's own game. A joining client also gets settings or packed images in credited chunks, which
 * TakeReceivedData loads. While the worker runs, the connections are its own; other threads leave
 * requests, flags and locked buffers for it.
 */
#include "commands/Transport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "2DLib/IniCache.h"
#include "commands/ByteStream.h"
#include "commands/CommandSenders.h"
#include "commands/Compressor.h"
#include "commands/GameSettings.h"
#include "commands/LobbyRoster.h"
#include "commands/MapDefinition.h"
#include "commands/NewGameSetup.h"
#include "commands/SaveGame.h"
#include "commands/StatHistory.h"
#include "fleet/SeaNavigation.h"
#include "world/Merchant.h"
#include "world/ViewNotify.h"
#include "world/World.h"

namespace {
// Attempts HostSend makes for one block and one player before it gives the player up as lost.
constexpr uint32_t kSendAttempts = 5;
constexpr uint32_t kWorkerSleepMs = 10;
constexpr uint32_t kPollMs = 50;
constexpr uint32_t kFirstAiMerchant = 20;
constexpr uint16_t kAiKindTakenOver = 0x8001;
// Characters one password piece carries. Join cuts by it and CheckLogin counts by it, so both
// sides must agree. SendMapDefinition cuts town names to the same length.
constexpr uint32_t kPasswordPieceChars = 14;
// The settings start right behind the 16 header bytes of a transfer packet. TransferSend writes
// them there and TransferReceive reads them there. Image chunks differ: they hold the image size
// at 16 and their data from 20.
constexpr uint32_t kSettingsOffset = 16;

void SleepMs(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Packet and info block fields are little-endian and are put together byte by byte, so neither the
// machine's byte order nor the alignment of p matters. The bytes 0x34 0x12 give 0x1234.
uint16_t GetU16At(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t GetU32At(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void PutU16At(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void PutU32At(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Separates a dead connection from a passing failure. Callers give up the peer on a true result;
// other errors leave it connected, and the send is tried again.
bool IsLost(uint32_t result) {
    return result == NET_LOST || result == NET_SEND_FAILED;
}

// Session messages a client may send, and what they must name: the host alone drives the
// clock, starts the game, sends the map and refuses or drops players.
bool MayClientSendSessionMessage(const GameCommand& c, uint32_t place) {
    // Messages that name a player must name the sender's own place, so one client cannot speak,
    // save or leave for another. The chat piece keeps that number in byte 4 instead of the first
    // parameter.
    switch (c.type) {
    case MSG_SAVE:
    case MSG_TRANSFER_CREDIT:
    case MSG_PLAYER_LEAVES:
    case MSG_INFO_REQUEST:
    case MSG_INFO_LINE:
        return c.params[0] == place;
    case MSG_CHAT_PIECE:
        return c.GetByte(4) == place;
    case MSG_ANNOUNCE:
    case MSG_SYNC_CHECK:
        return true;
    default:
        return false;
    }
}
} // namespace

// Reads one info block, the layout Host writes: settings at 20, places at 96, joined at 98, loaded
// game at 100, version at 102, name at 104. The fields are gathered in a local first, so out is
// untouched when the block is refused. The version is passed on without a check here.
bool ReadGameInfo(const uint8_t block[NET_INFO_BLOCK], NetGameInfo& out) {
    NetGameInfo info;
    info.port = GetU16At(block + 10);
    info.address = GetU32At(block + 12);
    std::memcpy(info.settings, block + 20, sizeof info.settings);
    info.places = GetU16At(block + 96);
    info.joined = GetU16At(block + 98);
    info.loadedGame = GetU16At(block + 100);
    info.version = GetU16At(block + 102);
    // The name ends within its 16 bytes whatever the host sent.
    std::memcpy(info.name, block + 104, 15);
    info.name[15] = '\0';
    if (info.places < 1 || info.places > SESSION_PLACES || info.joined < 1 || info.joined > SESSION_PLACES ||
        info.loadedGame > 1 || info.port == 0)
        return false;
    out = info;
    return true;
}

CTransport::CTransport() {
    for (uint32_t i = 0; i < SESSION_PLACES; ++i) {
        m_placeStates[i] = PLACE_CLOSED;
        m_playerMerchant[i] = -1;
        m_merchantSent[i] = false;
    }
}

CTransport::~CTransport() {
    Shutdown();
}

// WorkerMain stores its own thread id at its start. EndJoiningPhase uses this to choose between
// freeing the images directly and queueing a request.
bool CTransport::IsWorkerThread() const {
    return m_workerRunning && std::this_thread::get_id() == m_workerId;
}

// The count wraps after about 49.7 days. Users therefore compare unsigned differences, not the
// times themselves: from 0xFFFFFFF0 to 0x10 the difference is still 32 ms.
uint32_t CTransport::NowMs() const {
    if (m_manualClock) return m_manualNowMs;
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void CTransport::UseManualClock(uint32_t startMs) {
    m_manualNowMs = startMs;
    m_manualClock = true;
}

// Moves the time NowMs returns only after UseManualClock; before that NowMs reads the steady
// clock, and UseManualClock overwrites whatever was added here.
void CTransport::AdvanceManualClock(uint32_t ms) {
    m_manualNowMs += ms;
}

// Clearing the flags ends the loop in WorkerMain, which closes the network itself on its way out.
// A thread cannot join itself, so the join is left out when the worker is the caller. Anyone about
// to change the connections calls this first.
void CTransport::StopWorker() {
    flags = 0;
    if (m_worker.joinable() && std::this_thread::get_id() != m_worker.get_id()) m_worker.join();
}

void CTransport::SetPlayerMerchant(uint32_t playerId, int32_t merchant) {
    if (playerId < SESSION_PLACES) m_playerMerchant[playerId] = merchant;
}

// Opens the period in which each player owes one merchant. It forgets the merchants sent earlier
// and starts the deadline that DropLatePeers enforces until the session is running.
void CTransport::AwaitPlayerMerchants() {
    for (uint32_t i = 0; i < SESSION_PLACES; ++i)
        m_merchantSent[i] = false;
    m_merchantsAskedAt = NowMs();
    m_merchantsAsked = true;
}

// True while the place still owes its merchant: they were asked for, the game is not running, no
// create command has passed the filter, and no merchant is assigned. FilterClientCommands and
// DropLatePeers both decide by it.
bool CTransport::AwaitsPlayerMerchant(uint32_t place) const {
    return place < SESSION_PLACES && m_merchantsAsked && !(flags & SESSION_RUNNING) &&
           !m_merchantSent[place] && m_playerMerchant[place] < 0;
}

int32_t CTransport::GetPlayerMerchant(uint32_t playerId) const {
    return playerId < SESSION_PLACES ? m_playerMerchant[playerId].load() : -1;
}

uint32_t CTransport::GetPlaceState(uint32_t place) const {
    return place < SESSION_PLACES ? m_placeStates[place].load() : PLACE_CLOSED;
}

// Keeps a copy, so the caller's object may go away afterwards. The copy is made before the old
// definition is deleted, which lets a caller pass the pointer it got from
// GetOrCreateMapDefinition. Null removes the definition.
void CTransport::SetMapDefinition(const CMapDefinition* map) {
    m_mapDefinition.reset(map ? new (std::nothrow) CMapDefinition(*map) : nullptr);
}

// The transport keeps ownership: the pointer ends with the next SetMapDefinition or with Shutdown.
// It is null when memory runs out.
CMapDefinition* CTransport::GetOrCreateMapDefinition() {
    if (!m_mapDefinition) m_mapDefinition.reset(new (std::nothrow) CMapDefinition());
    return m_mapDefinition.get();
}

uint32_t CTransport::GetIPAddress() const {
    return IsNetworked() ? Network_GetIPAddress(m_net) : 0;
}

// A port outside 1 to 65535 falls back to the built-in one, so 0 or 70000 in the file counts as
// not set. The search addresses are handed to the library when StartClient runs.
void CTransport::ReadNetworkSettings() {
    const char* file = "./scripts.ini";
    const int32_t game = g_IniCache.GetInt("NETWORK", "GamePort", NET_GAME_PORT, file);
    const int32_t search = g_IniCache.GetInt("NETWORK", "SearchPort", NET_SEARCH_PORT, file);
    gamePort = game > 0 && game <= 0xFFFF ? static_cast<uint32_t>(game) : NET_GAME_PORT;
    searchPort = search > 0 && search <= 0xFFFF ? static_cast<uint32_t>(search) : NET_SEARCH_PORT;
    char targets[256] = {};
    g_IniCache.GetString("NETWORK", "SearchAddresses", "", targets, sizeof targets, file);
    searchTargets = targets;
}

// ---- Starting and ending ----

uint32_t CTransport::Host(uint32_t places, bool networked, const char* gameName, bool hotseat) {
    StopWorker();
    ShutdownNetwork();
    m_info.assign(NET_INFO_BLOCK, 0);
    g_GameSettings.Encode(m_info.data() + 20);
    PutU16At(m_info.data() + 96, SESSION_PLACES);
    PutU16At(m_info.data() + 98, 1);
    PutU16At(m_info.data() + 100, gameStateImage.empty() ? 0 : 1);
    PutU16At(m_info.data() + 102, TRANSPORT_VERSION);
    // At most 15 characters are copied into a block filled with zeros, so the 16-byte name field
    // keeps its ending zero.
    if (gameName) {
        for (uint32_t i = 0; i < 15 && gameName[i]; ++i)
            m_info[104 + i] = static_cast<uint8_t>(gameName[i]);
    }
    for (uint32_t i = 0; i < SESSION_PLACES; ++i)
        m_playerMerchant[i] = -1;
    m_merchantsAsked = false;
    m_attempts.clear();
    // Local games need neither connections nor a worker and end here. One place without hotseat is
    // a single-player game; everything else local counts as hotseat.
    if (!networked) {
        localPlayerId = 0;
        flags = places <= 1 && !hotseat ? SESSION_SINGLE : SESSION_HOTSEAT;
        return 1;
    }
    for (uint32_t i = 0; i < SESSION_PLACES; ++i) {
        m_places[i] = Network_Connect{};
        m_places[i].state = i < places ? PLACE_OPEN : PLACE_CLOSED;
        m_places[i].transferCredit = TRANSFER_CREDIT_CHUNKS;
        m_placeStates[i] = m_places[i].state;
    }
    uint32_t r = Network_Initialize();
    if (r != NET_OK) return r;
    // Remembers that Network_Shutdown is owed. ShutdownNetwork relies on it when a later step
    // fails.
    m_libraryUp = true;
    r = Network_InitializeCom(1, 1, 1, &m_net);
    if (r == NET_OK) r = Network_StartGame(m_net, m_info.data() + 20, NET_INFO_SIZE, gamePort, searchPort);
    if (r != NET_OK) {
        ShutdownNetwork();
        return r;
    }
    if (!receiveQueue.Init() || !dispatchQueue.Init()) {
        ShutdownNetwork();
        return TRANSPORT_NO_MEMORY;
    }
    localPlayerId = 0;
    m_endReason = 0;
    // The worker checks logins against its own copy; the setting may change meanwhile.
    m_hostPassword = password;
    requestListening = 1;
    Network_StartRequestListening(m_net);
    m_lastSend = NowMs();
    // Corrects the place count written above to the places really open. With places = 4 the slots
    // 1 to 3 are open, and the host itself counts as one: 4 places, 1 joined.
    PublishCounts();
    // Must come before the thread starts, because WorkerMain leaves its loop at once when the
    // flags show no network session.
    flags = flags | SESSION_NET_HOST;
    m_workerRunning = true;
    m_worker = std::thread([this] { WorkerMain(); });
    return 1;
}

uint32_t CTransport::StartClient() {
    StopWorker();
    ShutdownNetwork();
    // With PLAYER_NONE the worker searches for games until Join changes the value. This has to be
    // set before the thread starts, since 0 would make it act as host.
    localPlayerId = PLAYER_NONE;
    uint32_t r = Network_Initialize();
    if (r != NET_OK) return r;
    m_libraryUp = true;
    r = Network_InitializeCom(1, 1, 1, &m_net);
    if (r != NET_OK) {
        ShutdownNetwork();
        return r;
    }
    Network_SetSearchTargets(m_net, searchTargets.c_str());
    if (!receiveQueue.Init()) {
        ShutdownNetwork();
        return TRANSPORT_NO_MEMORY;
    }
    {
        std::lock_guard<std::mutex> lock(m_searchLock);
        m_searchResults.clear();
    }
    lanSearchCount = 0;
    m_searchedOnce = false;
    m_endReason = 0;
    m_client = Network_Connect{};
    // The flags get the same bit as in Host. The worker tells host and client apart by
    // localPlayerId.
    flags = SESSION_NET_HOST;
    m_workerRunning = true;
    m_worker = std::thread([this] { WorkerMain(); });
    return 1;
}

// Asks the worker for a search at its next pass, without waiting for SEARCH_INTERVAL_MS. While
// joining or joined nothing is asked for, yet the result is still 0; 1 means there is no network
// session.
uint32_t CTransport::SearchNow() {
    if (!HasWorker() || localPlayerId != PLAYER_NONE) return IsNetworked() ? 0 : 1;
    m_searchRequested = true;
    return 0;
}

// The lock keeps RunSearch from replacing the list while an entry is read. An index outside the
// list gives false, which can happen when a newer search found fewer games than the caller last
// counted.
bool CTransport::GetSearchResult(int32_t index, NetGameInfo& out) const {
    std::lock_guard<std::mutex> lock(m_searchLock);
    if (index < 0 || static_cast<size_t>(index + 1) * NET_INFO_BLOCK > m_searchResults.size()) return false;
    return ReadGameInfo(m_searchResults.data() + static_cast<size_t>(index) * NET_INFO_BLOCK, out);
}

// Blocks the caller while the worker connects, so it must not be called on the worker. Returns 3
// when no search session is running, a join error when the host was not reached, otherwise 0. A 0
// says nothing about the login: a refusal also arrives addressed to a place and ends the wait, and
// its reason comes as a command in the stream.
uint32_t CTransport::Join(uint32_t address, uint32_t port) {
    if (localPlayerId != PLAYER_NONE || !HasWorker()) return 3;
    joinAddress = address;
    joinPort = port;
    joinError = 0;
    joinHostAnswered = false;
    // Set last: this value makes the worker call ClientConnect, which reads the address and port
    // stored above.
    localPlayerId = PLAYER_CONNECTING;
    while (localPlayerId == PLAYER_CONNECTING && HasWorker())
        SleepMs(kPollMs);
    joinAddress = joinPort = 0;
    // The worker may have ended before it took up the request; the state then goes back to not
    // joined.
    if (localPlayerId == PLAYER_CONNECTING) localPlayerId = PLAYER_NONE;
    if (localPlayerId == PLAYER_NONE) return joinError != 0 ? joinError.load() : JOIN_NOT_ACCEPTED;
    {
        // The password pieces and the announce reach the host in one block.
        std::lock_guard<std::mutex> lock(outgoingLock);
        const uint32_t length = static_cast<uint32_t>(password.size());
        // The bound is inclusive, so one piece more follows when the length is a multiple of 14,
        // and an empty password still sends one. 20 characters give pieces at 0 and 14; 14
        // characters also give pieces at 0 and 14, the second all zeros. CheckLogin expects
        // exactly this number.
        for (uint32_t at = 0; at <= length; at += kPasswordPieceChars) {
            char chars[kPasswordPieceChars] = {};
            for (uint32_t k = 0; k < kPasswordPieceChars && at + k < length; ++k)
                chars[k] = password[at + k];
            outgoing.Append(MakePasswordPieceMessage(static_cast<uint16_t>(at), chars));
            std::memset(chars, 0, sizeof chars);
        }
        outgoing.Append(MakeAnnounceMessage(TRANSPORT_VERSION));
    }
    while (localPlayerId == PLAYER_AWAITING_ID && HasWorker())
        SleepMs(kPollMs);
    return 0;
}

// Only asks for the end and does not wait. A running worker closes the network and sets
// PLAYER_NONE itself when it leaves its loop.
void CTransport::Disconnect() {
    flags = 0;
    if (!m_workerRunning) localPlayerId = PLAYER_NONE;
}

// Runs on the worker as it ends, or on another thread once the worker has stopped. It may be
// repeated: a null m_net and m_libraryUp skip what is already down. Connections close before the
// communication object, and that before the library. The images for joining clients stay, because
// Host calls this and then looks at them.
void CTransport::ShutdownNetwork() {
    requestListening = 0;
    if (m_net) {
        Network_StopRequestListening(m_net);
        for (Network_Connect& c : m_places)
            if (c.peerAddress) Network_CloseConnect(m_net, &c);
        if (m_client.peerAddress) Network_CloseConnect(m_net, &m_client);
        Network_ShutdownCom(m_net);
        m_net = nullptr;
    }
    if (m_libraryUp) Network_Shutdown();
    m_libraryUp = false;
    for (uint32_t i = 0; i < SESSION_PLACES; ++i) {
        m_places[i] = Network_Connect{};
        m_placeStates[i] = PLACE_CLOSED;
    }
    m_client = Network_Connect{};
    m_connected = 0;
    // Overwritten first, since clear alone would leave the characters in the string's buffer.
    std::fill(m_hostPassword.begin(), m_hostPassword.end(), '\0');
    m_hostPassword.clear();
    receiveQueue.Clear();
    dispatchQueue.Clear();
    m_transferImage.clear();
    m_transferImage.shrink_to_fit();
    {
        std::lock_guard<std::mutex> lock(m_requestLock);
        m_requests.clear();
    }
}

// Goes further than ShutdownNetwork: it also drops the images to be sent, the map definition and
// received data the game has not yet taken. The worker is stopped first, as it reads and fills
// these buffers.
void CTransport::Shutdown() {
    StopWorker();
    ShutdownNetwork();
    localPlayerId = PLAYER_NONE;
    flags = 0;
    gameStateImage.clear();
    gameStateImage.shrink_to_fit();
    statisticsImage.clear();
    statisticsImage.shrink_to_fit();
    m_mapDefinition.reset();
    std::lock_guard<std::mutex> lock(m_receivedLock);
    m_receivedState.clear();
    m_receivedStats.clear();
    m_hasReceivedSettings = m_hasReceivedState = m_hasReceivedStats = false;
    m_handOverPending = false;
    m_loadedGameArriving = false;
}

// The number of chunks is ignored: ApplyRequests sets the credit back to the full
// TRANSFER_CREDIT_CHUNKS instead of adding to it, so repeated messages cannot pile up credit. The
// request goes through the list because the connections belong to the worker.
void CTransport::AddTransferCredit(uint32_t playerId, uint32_t /*chunks*/) {
    if (playerId >= SESSION_PLACES || !HasWorker()) return;
    std::lock_guard<std::mutex> lock(m_requestLock);
    m_requests.push_back({playerId, 0});
}

// Queues kind 1 to close the place or kind 2 to close it and open it again. Place 0 is the host's
// own number and is refused.
void CTransport::ClosePlace(uint32_t playerId, bool reopen) {
    if (playerId == 0 || playerId >= SESSION_PLACES || !HasWorker()) return;
    std::lock_guard<std::mutex> lock(m_requestLock);
    m_requests.push_back({playerId, static_cast<uint8_t>(reopen ? 2 : 1)});
}

void CTransport::EndJoiningPhase() {
    // The worker stops answering searches and taking clients at its next pass.
    requestListening = 0;
    if (HasWorker() && !IsWorkerThread()) {
        // The images may be on their way to a joining client: the worker frees them.
        std::lock_guard<std::mutex> lock(m_requestLock);
        m_requests.push_back({0, 3});
        return;
    }
    FreeImages();
}

// clear alone would keep the memory reserved; shrink_to_fit asks for its release. On a networked
// host this runs on the worker, which may be sending from these images.
void CTransport::FreeImages() {
    gameStateImage.clear();
    gameStateImage.shrink_to_fit();
    statisticsImage.clear();
    statisticsImage.shrink_to_fit();
}

// ---- The worker ----

void CTransport::WorkerMain() {
    m_workerId = std::this_thread::get_id();
    bool listening = requestListening != 0;
    while (flags & SESSION_NETWORKED) {
        ApplyRequests();
        bool more = false;
        const int32_t id = localPlayerId;
        if (id == 0) {
            if (requestListening) {
                HostAccept();
            } else if (listening) {
                // listening holds the state of the pass before, so the library is told to stop
                // once, at the change, and not at every later pass.
                Network_StopRequestListening(m_net);
            }
            listening = requestListening != 0;
            // A host pass drops the overdue, then collects the clients' blocks, then sends one
            // block out, so a command that arrives can leave in the same pass when the queue was
            // empty.
            DropLatePeers();
            HostReceive();
            more = HostSend();
        } else if (id == PLAYER_NONE) {
            const uint32_t now = NowMs();
            if (m_searchRequested || !m_searchedOnce || now - m_lastSearch >= SEARCH_INTERVAL_MS) RunSearch();
        } else if (id == PLAYER_CONNECTING) {
            ClientConnect();
        } else {
            more = ClientReceive();
            ClientSend();
        }
        if (!more) SleepMs(kWorkerSleepMs);
    }
    ShutdownNetwork();
    localPlayerId = PLAYER_NONE;
    // Falls last: whoever sees it false finds the network closed and localPlayerId back at
    // PLAYER_NONE.
    m_workerRunning = false;
}

// The request is cleared before the search, so one made while it runs leads to another search. A
// failing search ends the whole session by clearing the flags.
void CTransport::RunSearch() {
    m_searchRequested = false;
    m_searchedOnce = true;
    m_lastSearch = NowMs();
    std::vector<uint8_t> buffer(SEARCH_BUFFER_SIZE, 0);
    int32_t count = 0;
    const uint32_t r =
        Network_SearchForLanGames(m_net, buffer.data(), SEARCH_BUFFER_SIZE, &count, searchPort);
    if (r != NET_OK) {
        flags = 0;
        return;
    }
    count = std::clamp<int32_t>(count, 0, SEARCH_BUFFER_SIZE / NET_INFO_BLOCK);
    std::lock_guard<std::mutex> lock(m_searchLock);
    // Only answers that read as one of our games are kept, so the lobby lists only those.
    m_searchResults.clear();
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* block = buffer.data() + static_cast<size_t>(i) * NET_INFO_BLOCK;
        NetGameInfo info;
        if (!ReadGameInfo(block, info)) continue;
        m_searchResults.insert(m_searchResults.end(), block, block + NET_INFO_BLOCK);
        ++kept;
    }
    // Counts the kept blocks, not the answers, because the callers use it as the range for
    // GetSearchResult.
    lanSearchCount = kept;
}

// The list is swapped out under the lock and worked off without it, so other threads do not wait
// while connections are closed. Requests found while this machine is not the host are dropped.
void CTransport::ApplyRequests() {
    std::vector<Request> requests;
    {
        std::lock_guard<std::mutex> lock(m_requestLock);
        requests.swap(m_requests);
    }
    if (localPlayerId != 0) return;
    for (const Request& r : requests) {
        if (r.kind == 3) {
            FreeImages();
            // Places still receiving an image move on to the plain stream; TransferSend would
            // otherwise read the images just freed.
            for (Network_Connect& c : m_places)
                if (c.state >= PLACE_GAME_STATE && c.state <= PLACE_STATISTICS) c.state = PLACE_IN_GAME;
        } else if (r.kind == 0)
            m_places[r.place].transferCredit = TRANSFER_CREDIT_CHUNKS;
        else
            ClosePlaceNow(r.place, r.kind == 2);
    }
}

// Frees the place without a message to the other machines; PlaceLost is the variant that announces
// it. A place with a peer is hung up, one without is only marked closed, and reopen then makes
// either of them open for newcomers.
void CTransport::ClosePlaceNow(uint32_t place, bool reopen) {
    Network_Connect& c = m_places[place];
    if (c.peerAddress) {
        Network_CloseConnect(m_net, &c);
        c = Network_Connect{};
        c.state = PLACE_CLOSED;
        c.transferCredit = TRANSFER_CREDIT_CHUNKS;
    } else if (c.state > PLACE_CLOSED) {
        c.state = PLACE_CLOSED;
    }
    if (reopen && c.state == PLACE_CLOSED) {
        c.state = PLACE_OPEN;
        c.transferCredit = TRANSFER_CREDIT_CHUNKS;
    }
    PublishCounts();
}

// Copies the states to where other threads may read them and keeps the answer to searches up to
// date. The host counts as one in both numbers and place 0 is skipped, because a peer there is
// only waiting to hear that the game is full. The library is told only when a number changed.
void CTransport::PublishCounts() {
    uint16_t places = 1, joined = 1;
    uint32_t connected = 0;
    for (uint32_t i = 0; i < SESSION_PLACES; ++i) {
        m_placeStates[i] = m_places[i].state;
        if (m_places[i].state > PLACE_OPEN) ++connected;
        if (i == 0) continue;
        if (m_places[i].state != PLACE_CLOSED) ++places;
        if (m_places[i].state > PLACE_OPEN) ++joined;
    }
    m_connected = connected;
    if (m_info.size() != NET_INFO_BLOCK) return;
    if (GetU16At(m_info.data() + 96) == places && GetU16At(m_info.data() + 98) == joined) return;
    PutU16At(m_info.data() + 96, places);
    PutU16At(m_info.data() + 98, joined);
    if (m_net) Network_UpdateInfoBlock(m_net, m_info.data() + 20, NET_INFO_SIZE);
}

uint32_t CTransport::SendPacket(Network_Connect& c, const uint8_t* data, uint32_t length) {
    uint32_t sent = 0;
    return Network_SendMessage(m_net, data, length, &c, &sent);
}

// ---- Host ----

bool CTransport::AdmitConnection(uint32_t address) {
    const uint32_t now = NowMs();
    AddressAttempts* entry = nullptr;
    for (AddressAttempts& a : m_attempts)
        if (a.address == address) entry = &a;
    if (!entry) {
        if (m_attempts.size() < CONNECT_ADDRESSES_KEPT) {
            entry = &m_attempts.emplace_back();
        } else {
            // The address heard of longest ago makes room.
            entry = &m_attempts[0];
            for (AddressAttempts& a : m_attempts)
                if (now - a.windowStart > now - entry->windowStart) entry = &a;
        }
        *entry = AddressAttempts{address, now, 0};
    }
    // The window starts afresh with this attempt, so the count below begins again at 1.
    if (now - entry->windowStart >= CONNECT_ATTEMPT_WINDOW_MS) {
        entry->windowStart = now;
        entry->count = 0;
    }
    if (entry->count >= CONNECT_ATTEMPTS_PER_ADDRESS) return false;
    ++entry->count;
    return true;
}

// Gives one attempt back, so connections that do send a login do not use up the limit. Several
// players behind one address can join this way.
void CTransport::NoteLoginAnswered(uint32_t address) {
    for (AddressAttempts& a : m_attempts)
        if (a.address == address && a.count > 0) --a.count;
}

// Returns -1 when no place waits for a login. Place 0 is left out, as it is no player's place.
// Ages are compared as differences to now, which stays right when the clock wraps.
int32_t CTransport::OldestSilentPlace() const {
    const uint32_t now = NowMs();
    int32_t oldest = -1;
    for (uint32_t p = 1; p < SESSION_PLACES; ++p)
        if (m_places[p].state == PLACE_LOGIN &&
            (oldest < 0 || now - m_connectedAt[p] > now - m_connectedAt[static_cast<uint32_t>(oldest)]))
            oldest = static_cast<int32_t>(p);
    return oldest;
}

// Newcomers get the first open place, else the place of the longest silent peer, else slot 0,
// where they are told that the game is full.
void CTransport::HostAccept() {
    if (m_places[0].state > PLACE_OPEN) ServeOverflowPlace();
    // Newcomers the limit refuses are closed at once and the next one is looked at; one
    // newcomer a pass gets a place.
    for (uint32_t looked = 0; looked < NET_MAX_PEERS * 2; ++looked) {
        int32_t candidate = -1;
        for (uint32_t p = 1; p < SESSION_PLACES && candidate < 0; ++p)
            if (m_places[p].state == PLACE_OPEN) candidate = static_cast<int32_t>(p);
        // With every player's place taken, the peer that has waited longest without answering
        // its login gives way to a newcomer, so there is always a place for one who answers.
        const int32_t silent = candidate < 0 ? OldestSilentPlace() : -1;
        // Slot 0 is taken only when it is free itself; a peer already waiting there is served
        // first and further newcomers stay with the library.
        if (candidate < 0 && silent < 0 && m_places[0].state <= PLACE_OPEN) candidate = 0;
        if (candidate < 0 && silent < 0) break;
        Network_Connect fresh;
        uint32_t address = 0;
        if (Network_InitConnect(m_net, &fresh) != NET_OK ||
            Network_CheckForNewClients(m_net, &fresh, &address) != NET_OK)
            break;
        if (!AdmitConnection(address)) {
            Network_CloseConnect(m_net, &fresh);
            continue;
        }
        if (candidate < 0) {
            // The silent peer is closed only now, when a newcomer has really arrived and passed
            // the limit. Closing it earlier would cost it the place for nothing.
            ClosePlaceNow(static_cast<uint32_t>(silent), true);
            candidate = silent;
        }
        fresh.packetNumber = 0;
        Network_ConnectSettings(m_net, &fresh, 0x10000, 0x10000, 0x1000);
        fresh.transferOffset = 0;
        fresh.transferCredit = TRANSFER_CREDIT_CHUNKS;
        fresh.state = PLACE_LOGIN;
        m_places[candidate] = fresh;
        m_connectedAt[candidate] = NowMs();
        break;
    }
    PublishCounts();
}

// Refuses a newcomer for whom no place is left, in two passes: the first waits for the peer's
// login message, the next sends the answer and hangs up. A peer that stays silent is removed by
// DropLatePeers. HostReceive and HostSend start at place 1, so this peer gets nothing of the
// command stream.
void CTransport::ServeOverflowPlace() {
    Network_Connect& c = m_places[0];
    if (c.state == PLACE_LOGIN) {
        uint8_t buffer[NET_MAX_MESSAGE];
        uint32_t length = 0;
        const uint32_t r = Network_ReceiveMessage(m_net, buffer, sizeof buffer, &c, &length);
        if (r == NET_OK) c.state = PLACE_IN_GAME;
        if (r == NET_LOST) {
            Network_CloseConnect(m_net, &c);
            c = Network_Connect{};
        }
        return;
    }
    CommandBlock refusal;
    refusal.stamp = 1;
    // The refusal is addressed to place 1 although the peer has none: ClientReceive takes a
    // receiver below 1 as a bad packet and would end without reading the answer.
    refusal.receiver = 1;
    refusal.Append(MakeJoinAnswerMessage(1, 1));
    refusal.Append(MakePlayerLeavesMessage(1, 0xFFFF, 0));
    uint8_t packet[BLOCK_WIRE_SIZE];
    const uint32_t length = refusal.WritePacket(packet);
    SendPacket(c, packet, length);
    Network_CloseConnect(m_net, &c);
    c = Network_Connect{};
    c.transferCredit = TRANSFER_CREDIT_CHUNKS;
}

// Judges a whole login block, so the pieces must all be in it and in order: each must start where
// the matched count stands. For 20 characters the pieces at 0 and 14 bring matched to 28, which
// equals (20 / 14 + 1) * 14. The padding behind the password must be zero. A host without a
// password accepts any pieces.
bool CTransport::CheckLogin(CommandBlock& block, bool& otherVersion) {
    // Every byte is compared whatever the earlier ones gave, so the time taken tells nothing.
    const std::string& password = m_hostPassword;
    const uint32_t length = static_cast<uint32_t>(password.size());
    uint32_t matched = 0;
    bool fault = false;
    bool versionOk = false;
    bool announced = false;
    for (uint32_t i = 0; i < block.count; ++i) {
        GameCommand& c = block.commands[i];
        if (c.type == MSG_PASSWORD_PIECE) {
            const uint32_t at = c.GetU16(4);
            fault |= at != matched;
            for (uint32_t k = 0; k < kPasswordPieceChars; ++k) {
                const uint32_t pos = at + k;
                const uint8_t want = pos < length ? static_cast<uint8_t>(password[pos]) : 0;
                const uint8_t got = c.GetByte(6 + k);
                fault |= got != want;
                matched += got == want ? 1 : 0;
                // The characters are wiped and the type changed because the block goes on to the
                // other players through dispatchQueue.
                c.SetByte(6 + k, 0);
            }
            c.type = MSG_PASSWORD_CONSUMED;
        } else if (c.type == MSG_ANNOUNCE) {
            announced = true;
            versionOk = c.params[0] == TRANSPORT_VERSION;
        }
    }
    const bool passwordOk =
        length == 0 || (!fault && matched == (length / kPasswordPieceChars + 1) * kPasswordPieceChars);
    // Anything else in a login block is dropped: a player not yet admitted orders nothing.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < block.count; ++i) {
        const GameCommand& c = block.commands[i];
        if (c.type == MSG_PASSWORD_CONSUMED || c.type == MSG_ANNOUNCE) block.commands[kept++] = c;
    }
    block.count = static_cast<uint16_t>(kept);
    otherVersion = announced && !versionOk;
    return passwordOk && !otherVersion;
}

// Removes what the client at this place may not send and closes the gaps, so the rest keeps its
// order. A block that ends up empty is not passed on by HostReceive.
void CTransport::FilterClientCommands(CommandBlock& block, uint32_t place) {
    const int32_t merchant = GetPlayerMerchant(place);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < block.count; ++i) {
        const GameCommand& c = block.commands[i];
        bool ok;
        if (c.type <= CMD_LAST_GAME_COMMAND) {
            // Built anew for each command, since a create command earlier in the same block
            // changes what AwaitsPlayerMerchant answers.
            const SenderPlace state{AwaitsPlayerMerchant(place), (flags & SESSION_RUNNING) != 0};
            ok = MaySendCommand(c, static_cast<int32_t>(place), merchant, state);
            // The place's one merchant is on its way: a second one finds the set-up served.
            if (ok && c.type == CMD_CREATE_PLAYER_MERCHANT) m_merchantSent[place] = true;
        } else
            ok = c.type <= CMD_LAST_SESSION_MESSAGE && MayClientSendSessionMessage(c, place);
        if (ok) block.commands[kept++] = c;
    }
    block.count = static_cast<uint16_t>(kept);
}

// Enforces two deadlines: one for the login after connecting, one for the merchant after
// AwaitPlayerMerchants. The first also covers slot 0, where a peer refused for lack of room waits
// in the same state.
void CTransport::DropLatePeers() {
    const uint32_t now = NowMs();
    for (uint32_t p = 0; p < SESSION_PLACES; ++p) {
        Network_Connect& c = m_places[p];
        // A peer that connected and never logged in gives its place back, silently: it was
        // never in the lobby.
        if (c.state == PLACE_LOGIN && now - m_connectedAt[p] >= loginDeadlineMs) ClosePlaceNow(p, true);
    }
    if (!m_merchantsAsked || (flags & SESSION_RUNNING) || now - m_merchantsAskedAt < merchantDeadlineMs)
        return;
    for (uint32_t p = 1; p < SESSION_PLACES; ++p) {
        // A player in the game whose merchant never came leaves it, so the others can start.
        if (m_places[p].state >= PLACE_IN_GAME && AwaitsPlayerMerchant(p)) PlaceLost(p);
    }
}

// Takes at most one message from each place per pass, so a busy client cannot hold up the others.
// What passes the checks goes to dispatchQueue, whose order is the order the machines run the
// commands in.
void CTransport::HostReceive() {
    for (uint32_t p = 1; p < SESSION_PLACES; ++p) {
        Network_Connect& c = m_places[p];
        if (c.state <= PLACE_OPEN) continue;
        uint8_t buffer[NET_MAX_MESSAGE];
        uint32_t length = 0;
        const uint32_t r = Network_ReceiveMessage(m_net, buffer, sizeof buffer, &c, &length);
        if (r == NET_LOST) {
            PlaceLost(p);
            continue;
        }
        if (r != NET_OK) continue;
        CommandBlock block;
        // A client sends only command packets of the size their count gives.
        if (length < BLOCK_HEADER_SIZE || (GetU16At(buffer + 14) & 0x8000) ||
            !block.ReadPacket(buffer, length)) {
            PlaceLost(p);
            continue;
        }
        if (c.state == PLACE_LOGIN) {
            bool otherVersion = false;
            // Answered, rightly or not: the peer is no silent one holding a place.
            NoteLoginAnswered(c.peerAddress);
            if (!CheckLogin(block, otherVersion)) {
                block.Init();
                block.Append(MakeJoinAnswerMessage(p, otherVersion ? 0 : 2));
                block.Append(MakePlayerLeavesMessage(p, 0xFFFF, 1));
                // HostSend serves places from this state upwards, so without it the refusal just
                // written would not reach the peer.
                c.state = PLACE_IN_GAME;
            } else if (!gameStateImage.empty()) {
                // A loaded game goes before a map definition: this client gets the game image,
                // then the statistics, through TransferSend. Stream blocks go to it meanwhile, and
                // it keeps them queued until the images are taken.
                c.state = PLACE_GAME_STATE;
                c.transferOffset = 0;
            } else if (m_mapDefinition) {
                const uint32_t s = SendMapDefinition(p);
                if (s == NET_OK)
                    c.state = PLACE_SETTINGS;
                else if (IsLost(s)) {
                    PlaceLost(p);
                    continue;
                }
            } else {
                c.state = PLACE_OPEN;
            }
        } else {
            FilterClientCommands(block, p);
        }
        if (block.count > 0) dispatchQueue.Push(block);
    }
    PublishCounts();
    // This machine's own commands join the stream behind the clients'.
    std::lock_guard<std::mutex> lock(outgoingLock);
    while (outgoing.count > 0) {
        dispatchQueue.Push(outgoing);
        outgoing.Advance();
    }
}

// Sends the packets straight to this one place instead of through dispatchQueue, as the other
// players do not need them. It stops at the first failure and returns that result; packets already
// out are not taken back.
uint32_t CTransport::SendMapDefinition(uint32_t place) {
    const CMapDefinition& map = *m_mapDefinition;
    Network_Connect& c = m_places[place];
    const uint32_t count = std::min<uint32_t>(map.count, MAP_SLOTS);
    // The first packet holds the town entries, the next ones the names in pieces.
    std::vector<std::vector<GameCommand>> packets(1);
    for (uint32_t i = 0; i < count; ++i)
        packets[0].push_back(MakeMapEntryMessage(count, static_cast<uint8_t>(i), map.townRecord[i],
                                                 map.group[i], map.flags[i], map.productionA[i],
                                                 map.productionB[i]));
    std::vector<GameCommand> names;
    for (uint32_t t = 0; t < MAP_SLOTS; ++t) {
        const std::string& name = map.names[t];
        // A name of 20 characters becomes a piece of 14 and one of 6, the second flagged as a
        // continuation by at != 0. An empty name sends no piece.
        for (size_t at = 0; at < name.size(); at += kPasswordPieceChars) {
            char chars[kPasswordPieceChars + 1] = {};
            name.copy(chars, kPasswordPieceChars, at);
            names.push_back(MakeTownNamePieceMessage(static_cast<int8_t>(t), at != 0, chars));
        }
    }
    // One last piece with the index MAP_SLOTS, which no town has, follows the names even when all
    // of them are empty.
    names.push_back(MakeTownNamePieceMessage(static_cast<int8_t>(MAP_SLOTS), false, ""));
    for (size_t i = 0; i < names.size(); i += BLOCK_COMMANDS)
        packets.emplace_back(names.begin() + static_cast<std::ptrdiff_t>(i),
                             names.begin() +
                                 static_cast<std::ptrdiff_t>(std::min(names.size(), i + BLOCK_COMMANDS)));
    for (const std::vector<GameCommand>& commands : packets) {
        if (commands.empty()) continue;
        CommandBlock block;
        for (const GameCommand& command : commands)
            block.Append(command);
        // Every packet to a place, map, transfer or stream, takes the next number of that
        // connection.
        block.stamp = ++c.packetNumber;
        block.receiver = static_cast<uint16_t>(place);
        uint8_t packet[BLOCK_WIRE_SIZE];
        const uint32_t r = SendPacket(c, packet, block.WritePacket(packet));
        if (r != NET_OK) return r;
    }
    return NET_OK;
}

// Hangs up, opens the place for a newcomer and tells the other machines. Unlike ClosePlaceNow it
// is meant for a peer that broke off, sent an unreadable packet or missed its merchant deadline.
void CTransport::PlaceLost(uint32_t place) {
    Network_Connect& c = m_places[place];
    const bool wasInGame = c.state >= PLACE_IN_GAME;
    Network_CloseConnect(m_net, &c);
    c = Network_Connect{};
    c.state = PLACE_OPEN;
    c.transferCredit = TRANSFER_CREDIT_CHUNKS;
    PublishCounts();
    // Every machine learns of it in the stream: the lobby's open slots, the news line.
    const uint8_t mask = g_LobbyRoster.GetSlotMask();
    // The slot's bit is sent cleared and then set, so it closes and opens again on each machine.
    // With mask 00001111 and place 2 the two commands carry 00001011 and 00001111.
    SendCommand(MakeLobbySlotsCommand(mask & ~(1u << place), 0));
    SendCommand(MakeLobbySlotsCommand(mask | (1u << place), 0));
    if (wasInGame || place != 0) SendCommand(MakeConnectionBrokenMessage(place));
}

// Sends one chunk and moves the place on: game state, then statistics, then the plain stream;
// settings take a single packet. Each chunk costs one credit, and without credit nothing goes out
// until the client's message has it refilled. Returns true when the worker should come back
// without sleeping.
bool CTransport::TransferSend(uint32_t place) {
    Network_Connect& c = m_places[place];
    if (c.transferCredit == 0) return false;
    uint8_t packet[BLOCK_WIRE_SIZE] = {};
    bool finished = false;
    if (c.state == PLACE_SETTINGS) {
        PutU16At(packet + 12, static_cast<uint16_t>(place));
        PutU16At(packet + 14, TRANSFER_SETTINGS);
        std::memcpy(packet + kSettingsOffset, m_info.data() + 20, GAME_SETTINGS_SIZE);
        c.transferCredit = 1;
        finished = true;
    } else {
        const std::vector<uint8_t>& image = c.state == PLACE_GAME_STATE ? gameStateImage : statisticsImage;
        const uint16_t kind = c.state == PLACE_GAME_STATE ? TRANSFER_GAME_STATE : TRANSFER_STATISTICS;
        const uint32_t size = static_cast<uint32_t>(image.size());
        const uint32_t n = WriteTransferChunk(kind, image.data(), size, c.transferOffset, packet);
        // With an image of two and a half chunks the offsets are 0, 1 and 2 chunks, and the third
        // send finishes. TransferReceive finds the same end from the size it is told.
        finished = c.transferOffset + n >= size;
        if (finished && c.state == PLACE_STATISTICS) c.transferCredit = 1;
    }
    c.packetNumber++;
    PutU32At(packet + 8, c.packetNumber);
    PutU16At(packet + 12, static_cast<uint16_t>(place));
    const uint32_t r = SendPacket(c, packet, BLOCK_WIRE_SIZE);
    if (IsLost(r)) {
        c.packetNumber--;
        // The place only leaves the transfer here. The next receive or stream send meets the lost
        // connection too and calls PlaceLost.
        c.state = PLACE_IN_GAME;
        return false;
    }
    if (r != NET_OK) {
        // The number is taken back and offset and credit stay as they are, so the next pass sends
        // the same chunk under the same number.
        c.packetNumber--;
        return true;
    }
    c.transferCredit--;
    if (finished) {
        c.transferOffset = 0;
        c.state = c.state == PLACE_GAME_STATE ? PLACE_STATISTICS : PLACE_IN_GAME;
    } else {
        c.transferOffset += TRANSFER_CHUNK;
    }
    return true;
}

// Sends at most one block a pass to the admitted places and then gives it to the host's own game.
// When nothing is queued for longer than IDLE_BLOCK_MS, an empty block goes out so the connections
// do not fall silent.
bool CTransport::HostSend() {
    CommandBlock block;
    bool send = false;
    const uint32_t now = NowMs();
    if (!dispatchQueue.IsEmpty()) {
        dispatchQueue.Pop(block);
        send = true;
    } else if (now - m_lastSend > IDLE_BLOCK_MS) {
        send = true;
    }
    if (send) m_lastSend = now;
    bool work = false;
    for (uint32_t p = 1; p < SESSION_PLACES; ++p) {
        Network_Connect& c = m_places[p];
        if (c.state < PLACE_IN_GAME) continue;
        if (c.state >= PLACE_GAME_STATE) work |= TransferSend(p);
        if (!send || c.state < PLACE_IN_GAME) continue;
        // Number and receiver differ for each client, so the packet is written anew for each place
        // while the commands stay the same.
        block.stamp = ++c.packetNumber;
        block.receiver = static_cast<uint16_t>(p);
        uint8_t packet[BLOCK_WIRE_SIZE];
        const uint32_t length = block.WritePacket(packet);
        bool sent = false;
        for (uint32_t attempt = 0; attempt < kSendAttempts; ++attempt) {
            const uint32_t r = SendPacket(c, packet, length);
            if (r == NET_OK) {
                sent = true;
                break;
            }
            if (IsLost(r)) break;
        }
        // A client that missed a block would lack commands the others run and fall out of step, so
        // it loses its place instead.
        if (!sent) PlaceLost(p);
    }
    if (send && block.count > 0) FeedBlock(block, true);
    // A step longer than one block waits in the queue: it goes on when the game has run the last.
    DrainReceived();
    return work;
}

// Hands a block to the game, through current when possible and through receiveQueue otherwise.
// try_lock keeps the worker from waiting while the game holds current. allowCurrent is false while
// a game image is on its way, and then everything is queued.
void CTransport::FeedBlock(CommandBlock& block, bool allowCurrent) {
    if (allowCurrent && currentLock.try_lock()) {
        // Only a block the game has run may be replaced.
        if (!receiveQueue.IsEmpty() && current.count == 0) receiveQueue.Pop(current);
        // Merging is allowed only with an empty queue, or new commands would overtake older ones.
        // If the queue holds A, current is done and B arrives, A moves to current and B is added
        // behind it; what does not fit is queued below.
        if (receiveQueue.IsEmpty() && current.count < BLOCK_COMMANDS) current.MergeFrom(block);
        currentLock.unlock();
    }
    if (block.count > 0) receiveQueue.Push(block);
}

// Brings the next queued block forward once the game has emptied current. The worker calls it at
// its passes, so the queue moves on even when no new block arrives.
void CTransport::DrainReceived() {
    if (receiveQueue.IsEmpty() || !currentLock.try_lock()) return;
    if (current.count == 0) receiveQueue.Pop(current);
    currentLock.unlock();
}

// ---- Client ----

void CTransport::ClientConnect() {
    if (Network_InitConnect(m_net, &m_client) != NET_OK) {
        joinError = JOIN_SETUP_FAILED;
        flags = 0;
        localPlayerId = PLAYER_NONE;
        return;
    }
    if (Network_JoinServer(m_net, &m_client, joinAddress, joinPort) == NET_OK) {
        Network_ConnectSettings(m_net, &m_client, 0x20000, 0x10000, 0x1000);
        m_client.transferCredit = 0;
        m_client.packetNumber = 0;
        m_client.state = TRANSFER_NORMAL;
        m_client.transferOffset = 0;
        localPlayerId = PLAYER_AWAITING_ID;
    } else {
        joinHostAnswered = GameAnswersAt(joinAddress);
        joinError = JOIN_NOT_ACCEPTED;
        localPlayerId = PLAYER_NONE;
    }
}

// Tells whether a game can be found at the address although the join failed, so the player can be
// given the right reason. The lowest byte is the first number of the dotted form, and 16
// characters hold the longest such text with its ending zero.
bool CTransport::GameAnswersAt(uint32_t address) {
    char target[16];
    std::snprintf(target, sizeof target, "%u.%u.%u.%u", address & 0xFF, (address >> 8) & 0xFF,
                  (address >> 16) & 0xFF, address >> 24);
    // The search goes only where the join went, then to the configured addresses again.
    Network_SetSearchTargets(m_net, target);
    std::vector<uint8_t> buffer(SEARCH_BUFFER_SIZE, 0);
    int32_t count = 0;
    const uint32_t r = Network_SearchForLanGames(m_net, buffer.data(), SEARCH_BUFFER_SIZE, &count, searchPort);
    Network_SetSearchTargets(m_net, searchTargets.c_str());
    if (r != NET_OK) return false;
    count = std::clamp<int32_t>(count, 0, SEARCH_BUFFER_SIZE / NET_INFO_BLOCK);
    for (int32_t i = 0; i < count; ++i) {
        NetGameInfo info;
        if (ReadGameInfo(buffer.data() + static_cast<size_t>(i) * NET_INFO_BLOCK, info)) return true;
    }
    return false;
}

// Reason 0 stands for a lost connection. Clearing the flags makes the worker leave its loop and
// close the network, so this may also be called from the game thread, as TakeReceivedData does.
void CTransport::EndClient(uint32_t reason) {
    m_endReason = reason;
    lanSearchCount = 0;
    flags = 0;
}

void CTransport::ClientSend() {
    // ClientReceive runs before this in the same pass and may just have ended the session.
    if (!(flags & SESSION_NETWORKED)) return;
    std::lock_guard<std::mutex> lock(outgoingLock);
    if (outgoing.count == 0) return;
    outgoing.stamp = tickStamp;
    uint8_t packet[BLOCK_WIRE_SIZE];
    const uint32_t length = outgoing.WritePacket(packet);
    uint32_t r = SendPacket(m_client, packet, length);
    if (r != NET_OK && !IsLost(r)) r = SendPacket(m_client, packet, length);
    if (IsLost(r)) {
        EndClient(0);
        localPlayerId = PLAYER_NONE;
    } else if (r == NET_OK) {
        // The block is released only once it is sent. After a passing failure, tried twice here,
        // it stays in place and goes out at a later pass.
        outgoing.Advance();
    }
}

// Reads one packet and either stores a transfer chunk or passes commands on. Any packet that does
// not fit ends the session, since going on without its content would put this machine out of step.
bool CTransport::ClientReceive() {
    bool more = false;
    uint8_t buffer[NET_MAX_MESSAGE];
    uint32_t length = 0;
    const uint32_t r = Network_ReceiveMessage(m_net, buffer, sizeof buffer, &m_client, &length);
    // Taken before the packet is handled, because TransferReceive changes both values.
    const bool transferring = m_client.state >= TRANSFER_RECEIVING_STATE || m_handOverPending;
    if (r == NET_OK) {
        const uint16_t receiver = length >= BLOCK_HEADER_SIZE ? GetU16At(buffer + 12) : 0;
        const uint16_t count = length >= BLOCK_HEADER_SIZE ? GetU16At(buffer + 14) : 0;
        // The host addresses every packet to this machine's place.
        if (length < BLOCK_HEADER_SIZE || receiver < 1 || receiver >= SESSION_PLACES ||
            (localPlayerId > 0 && receiver != static_cast<uint32_t>(localPlayerId.load()))) {
            EndClient(SESSION_END_BAD_PACKET);
            return false;
        }
        m_client.packetNumber = GetU32At(buffer + 8);
        // The first packet tells the client its place, which ends the wait in Join. From then on
        // the check above refuses packets for another place.
        localPlayerId = receiver;
        if (count & 0x8000) {
            if (!TransferReceive(buffer, length)) {
                EndClient(SESSION_END_BAD_PACKET);
                return false;
            }
            more = m_client.state == TRANSFER_DONE;
        } else {
            CommandBlock block;
            if (!block.ReadPacket(buffer, length)) {
                EndClient(SESSION_END_BAD_PACKET);
                return false;
            }
            // Commands that arrive while a game image is on its way run after it is loaded.
            if (block.count > 0)
                FeedBlock(block, !transferring && m_client.state != TRANSFER_RECEIVING_STATE);
        }
    } else if (r == NET_LOST) {
        EndClient(0);
        return false;
    }
    if (m_client.state < TRANSFER_RECEIVING_STATE && !m_handOverPending) DrainReceived();
    return more;
}

// Puts an image together from chunks that carry no offset of their own, so they must arrive in
// order; m_client.transferOffset holds the position. Returns false on a packet that does not fit,
// and the caller then ends the session.
bool CTransport::TransferReceive(const uint8_t* packet, uint32_t length) {
    const uint16_t kind = GetU16At(packet + 14);
    if (length != BLOCK_WIRE_SIZE) return false;
    if (kind != TRANSFER_SETTINGS && kind != TRANSFER_GAME_STATE && kind != TRANSFER_STATISTICS) return false;
    if (kind == TRANSFER_SETTINGS) {
        std::lock_guard<std::mutex> lock(m_receivedLock);
        std::memcpy(m_receivedSettings, packet + kSettingsOffset, GAME_SETTINGS_SIZE);
        m_hasReceivedSettings = true;
        m_handOverPending = true;
        m_client.state = TRANSFER_DONE;
        return true;
    }
    const uint32_t size = GetU32At(packet + 16);
    if (m_client.transferOffset == 0) {
        // Checked before the buffer is allocated, so the size a host claims cannot demand more
        // than TRANSFER_MAX_IMAGE.
        if (size == 0 || size > TRANSFER_MAX_IMAGE) return false;
        // A statistics image follows the game state; nothing else starts in between.
        if (kind == TRANSFER_STATISTICS && m_client.state != TRANSFER_RECEIVING_STATS) {
            if (m_client.state != TRANSFER_NORMAL && m_client.state != TRANSFER_DONE) return false;
        }
        m_transferKind = kind;
        m_transferImage.assign(size, 0);
        if (kind == TRANSFER_GAME_STATE) {
            m_client.state = TRANSFER_RECEIVING_STATE;
            m_client.transferCredit = 0;
            // Tells the game thread at the first chunk that a loaded game is coming, so the lobby
            // can show it before the image is complete.
            m_loadedGameArriving = true;
        } else {
            m_client.state = TRANSFER_RECEIVING_STATS;
        }
    } else if (kind != m_transferKind || size != m_transferImage.size()) {
        return false;
    }
    const uint32_t offset = m_client.transferOffset;
    if (offset >= m_transferImage.size()) return false;
    const uint32_t n = std::min<uint32_t>(TRANSFER_CHUNK, size - offset);
    std::memcpy(m_transferImage.data() + offset, packet + 20, n);
    const uint32_t id = static_cast<uint32_t>(localPlayerId.load());
    // A rest of exactly one chunk is the last one: with two full chunks, the packet at offset
    // TRANSFER_CHUNK leaves nothing over and goes on below.
    if (size - offset > TRANSFER_CHUNK) {
        m_client.transferOffset += TRANSFER_CHUNK;
        // Counts like the host's credit, so the refill is asked for just when the host has used up
        // what it was given.
        if (++m_client.transferCredit >= TRANSFER_CREDIT_CHUNKS) {
            m_client.transferCredit = 0;
            SendCommand(MakeTransferCreditMessage(id));
        }
        return true;
    }
    // The last chunk: the image goes to the game thread, which loads it before anything
    // queued meanwhile is run.
    m_client.transferOffset = 0;
    m_client.transferCredit = 0;
    std::lock_guard<std::mutex> lock(m_receivedLock);
    if (kind == TRANSFER_GAME_STATE) {
        m_receivedState.swap(m_transferImage);
        // Only marked as present: the hand-over waits for the statistics, so the game thread takes
        // both images in one go. The credit message below lets the host start on them with full
        // credit.
        m_hasReceivedState = true;
        m_client.state = TRANSFER_RECEIVING_STATS;
        SendCommand(MakeTransferCreditMessage(id));
    } else {
        m_receivedStats.swap(m_transferImage);
        m_hasReceivedStats = true;
        m_client.state = TRANSFER_DONE;
        m_handOverPending = true;
    }
    m_transferImage.clear();
    return true;
}

namespace {
// Unpacks a packed image as save files hold it; false when damaged or too large.
bool UnpackImage(const std::vector<uint8_t>& packed, std::vector<uint8_t>& out) {
    if (packed.empty() || packed.size() > 0xFFFFFFFFu) return false;
    // The size comes from the packed data itself, so it is checked against the limit before the
    // memory is taken. Afterwards the unpacked length must match it exactly.
    const int32_t size = CCompressor::UnpackedSize(packed.data(), static_cast<uint32_t>(packed.size()));
    if (size < 0 || static_cast<uint32_t>(size) > TRANSFER_MAX_IMAGE) return false;
    out.assign(static_cast<size_t>(size), 0);
    CCompressor compressor;
    return compressor.Unpack(packed.data(), static_cast<uint32_t>(packed.size()), out.data(),
                             static_cast<uint32_t>(out.size())) == size;
}
} // namespace

// Runs on the game thread and takes what the worker has completed. Returns true only when a game
// state was loaded; settings or statistics alone give false, as does an unreadable state, which
// also ends the session.
bool CTransport::TakeReceivedData() {
    if (m_loadedGameArriving.exchange(false)) {
        g_LobbyRoster.SetLoadedGame(true);
        ViewNotify().LobbyRosterChanged();
    }
    if (!m_handOverPending) return false;
    std::vector<uint8_t> state, stats;
    uint8_t settings[GAME_SETTINGS_SIZE];
    bool hasSettings, hasState, hasStats;
    {
        // The buffers are swapped out under the lock and unpacked after it, so the worker can go
        // on receiving during the load.
        std::lock_guard<std::mutex> lock(m_receivedLock);
        hasSettings = m_hasReceivedSettings;
        hasState = m_hasReceivedState;
        hasStats = m_hasReceivedStats;
        std::memcpy(settings, m_receivedSettings, sizeof settings);
        state.swap(m_receivedState);
        stats.swap(m_receivedStats);
        m_hasReceivedSettings = m_hasReceivedState = m_hasReceivedStats = false;
        m_handOverPending = false;
    }
    bool loaded = false;
    if (hasSettings) {
        // The host's settings pass the same checks as a loaded save's.
        g_GameSettings.ReadStored(settings, SAVE_VERSION);
    }
    if (hasState) {
        std::vector<uint8_t> image;
        ClockSpeeds speeds;
        // The chart's routes come from the game's files, not from the save: a machine that
        // joins before it ever set up or loaded a game reads them as the loading host did, or
        // its ships would sail other ways than the host's.
        LoadSeaNavigation();
        if (UnpackImage(state, image) && ReadGameState(image.data(), image.size(), false, speeds)) {
            for (uint32_t m = kFirstAiMerchant; m < g_World.merchantCount; ++m)
                if (g_World.merchants[m].aiKind == 0) g_World.merchants[m].aiKind = kAiKindTakenOver;
            // What the host's load makes of the save (the shared exploration, the missions'
            // scripts) this machine makes alike.
            AfterGameLoaded();
            loaded = true;
        } else {
            // A game this machine cannot read would run out of step at once.
            EndClient(SESSION_END_BAD_PACKET);
            return false;
        }
    }
    if (hasStats) {
        std::vector<uint8_t> image;
        CStatHistory history;
        bool ok = UnpackImage(stats, image);
        if (ok) {
            ByteReader in(image.data(), image.size());
            ok = history.Load(in);
        }
        // Unreadable statistics do not end the session as an unreadable game does. The history is
        // then emptied, so nothing of an earlier game remains in it.
        g_StatHistory = ok ? std::move(history) : CStatHistory();
    }
    // Settings or statistics come last in a transfer, so either one means the lobby has all its
    // data.
    if (hasSettings || hasStats) {
        g_LobbyRoster.SetGameDataComplete(true);
        ViewNotify().LobbyRosterChanged();
    }
    return loaded;
}
