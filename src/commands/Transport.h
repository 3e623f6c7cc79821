#pragma once
// The transport part of the session: the game kind flags, the local player id, the command
// blocks that the lockstep loop executes, and the network worker that carries them between
// the machines of a network game. The host merges every machine's commands into one stream
// and sends each block of it to every client; a client executes only what the host sent.
// Without a network connection (single player and hotseat) nothing travels: the session
// moves the outgoing block straight into the current one.
//
// Threads: one worker thread per network session makes every network library call. It
// shares with the game thread only the outgoing block, the current block (both behind their
// mutexes), the handful of atomics below and two small hand-over records (requests from
// commands, loaded data for the game thread); everything else of the worker is its own.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "commands/CommandBlock.h"
#include "Network.h"

class CMapDefinition;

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
constexpr uint32_t TRANSPORT_VERSION = 133;
constexpr uint32_t SEARCH_BUFFER_SIZE = 6000;
constexpr uint32_t SEARCH_INTERVAL_MS = 5000;
constexpr uint32_t IDLE_BLOCK_MS = 1000;
constexpr uint32_t DEFAULT_PEER_DEADLINE_MS = 30000;
// Connections one address may open within the window without answering their login; further
// ones are closed at once, so a few machines cannot keep the places busy by reconnecting.
constexpr uint32_t CONNECT_ATTEMPTS_PER_ADDRESS = 4;
constexpr uint32_t CONNECT_ATTEMPT_WINDOW_MS = 60000;
constexpr uint32_t CONNECT_ADDRESSES_KEPT = 32;
constexpr uint32_t TRANSFER_CREDIT_CHUNKS = 4;
// A received game image above this size is refused before anything is allocated.
constexpr uint32_t TRANSFER_MAX_IMAGE = 64u << 20;

// Join error codes (the lobby shows 20 plus the code).
constexpr uint32_t JOIN_NO_MEMORY = 2;
constexpr uint32_t JOIN_SETUP_FAILED = 3;
constexpr uint32_t JOIN_NOT_ACCEPTED = 4;
// Why a client's session ended: a packet the host should never send (the lobby shows 23).
constexpr uint32_t SESSION_END_BAD_PACKET = 23;

// Message codes of the lobby for a refused join (the host's answer 208).
constexpr int32_t kCodeWrongPassword = 32;
constexpr int32_t kCodeNoFreePlace = 33;
constexpr int32_t kCodeOtherVersion = 36;

// Host place states.
enum PlaceState : uint32_t {
    PLACE_CLOSED = 0,
    PLACE_OPEN = 1,
    PLACE_LOGIN = 2,
    PLACE_IN_GAME = 3,
    PLACE_GAME_STATE = 4,
    PLACE_STATISTICS = 5,
    PLACE_SETTINGS = 6,
};
// Client transfer states.
constexpr uint32_t TRANSFER_NORMAL = 1;
constexpr uint32_t TRANSFER_DONE = 3;
constexpr uint32_t TRANSFER_RECEIVING_STATE = 4;
constexpr uint32_t TRANSFER_RECEIVING_STATS = 5;

// The readable fields of a hosted game's info block (120 bytes; a search returns one per game).
struct NetGameInfo {
    uint32_t address = 0; // first number in the lowest byte
    uint16_t port = 0;
    uint8_t settings[76] = {};
    uint16_t places = 8;
    uint16_t joined = 1;
    uint16_t loadedGame = 0;
    uint16_t version = TRANSPORT_VERSION;
    char name[16] = {}; // always terminated
    bool HasFreePlace() const { return joined < places; }
};
// Reads an info block; false when it is not a game of ours (counts out of range).
bool ReadGameInfo(const uint8_t block[NET_INFO_BLOCK], NetGameInfo& out);

class CTransport {
public:
    CTransport();
    virtual ~CTransport();
    CTransport(const CTransport&) = delete;
    CTransport& operator=(const CTransport&) = delete;

    // Posting a command for the lockstep (the session's).
    virtual bool SendCommand(const GameCommand& command) = 0;

    bool IsNetworked() const { return (flags & SESSION_NETWORKED) != 0; }
    // True while a transport worker thread runs (it drains the outgoing block).
    bool HasWorker() const { return m_workerRunning; }
    bool IsWorkerThread() const;

    // Starts a game with this machine as host. A local game (not networked) makes this machine
    // player 0 with the single-player flag (one place, no hotseat) or the hotseat flag. A
    // networked game hosts `places` places (1..7 for players, 0 the overflow place) on the game
    // port. Returns 1, TRANSPORT_NO_MEMORY, or the network library's failure.
    uint32_t Host(uint32_t places, bool networked, const char* gameName, bool hotseat);
    // Ends any session and starts a client worker that searches the local network.
    uint32_t StartClient();
    // Joins the host at the address (first number in the lowest byte). 0 once the host gave an
    // id or the connection was lost; 3 when this machine is not free; else the join error.
    uint32_t Join(uint32_t address, uint32_t port);
    // Asks the worker for a search at its next pass.
    uint32_t SearchNow();
    // The index-th game of the last search; false past the results.
    bool GetSearchResult(int32_t index, NetGameInfo& out) const;
    int32_t GetSearchCount() const { return lanSearchCount; }
    // Ends the game kind: flags 0; with no worker the local id becomes PLAYER_NONE.
    void Disconnect();
    // Stops the worker and frees the images, queues and every connection; local id
    // PLAYER_NONE, flags 0.
    void Shutdown();
    // Number of places (0..7 and the overflow place) with a connected peer.
    uint32_t CountConnected() const { return m_connected; }
    // This machine's network address; 0 when not networked.
    uint32_t GetIPAddress() const;

    // Host: the connection of a player may receive `chunks` more transfer chunks.
    void AddTransferCredit(uint32_t playerId, uint32_t chunks);
    // Host: closes a player's place and, when asked, offers it again.
    void ClosePlace(uint32_t playerId, bool reopen);
    // Ends the joining phase: the kept images are freed and no more requests are listened to.
    void EndJoiningPhase();
    // The merchant a player id plays (set by the commands that give players their merchants,
    // on every machine alike); -1 none.
    void SetPlayerMerchant(uint32_t playerId, int32_t merchant);
    int32_t GetPlayerMerchant(uint32_t playerId) const;
    // Host: every machine was asked for its player's merchant (a new game's set-up); from now
    // on each player in the game owes one, and only one, within the merchant deadline.
    void AwaitPlayerMerchants();
    bool IsAwaitingPlayerMerchants() const { return m_merchantsAsked; }
    // Host: play begins; no further player's merchant is taken.
    void EndPlayerMerchantWait() { m_merchantsAsked = false; }
    // Host: whether a client of the place may still create its player's merchant.
    bool AwaitsPlayerMerchant(uint32_t place) const;
    // Host: the place's state (tests and the lobby).
    uint32_t GetPlaceState(uint32_t place) const;
    // Why the last client session ended: 0 normally, SESSION_END_BAD_PACKET for a host that
    // sent what it never should.
    uint32_t GetEndReason() const { return m_endReason; }
    // Host: the map definition sent to joining players (a copy of the new game's).
    void SetMapDefinition(const CMapDefinition* map);
    CMapDefinition* GetMapDefinition() { return m_mapDefinition.get(); }
    CMapDefinition* GetOrCreateMapDefinition();

    // Reads the ports and the search addresses from the game-wide settings ("./scripts.ini").
    void ReadNetworkSettings();

    // The transport's clock, which its deadlines and limits follow: the machine's steady clock,
    // or, once asked for, one that moves only when told (tests drive the deadlines with it).
    void UseManualClock(uint32_t startMs);
    void AdvanceManualClock(uint32_t ms);

    // Hands the data that arrived for a joining client to the game thread (the step does it).
    // True when a game state was loaded.
    bool TakeReceivedData();

    // Fields of the transport part.
    std::atomic<uint32_t> flags{0};
    std::atomic<int32_t> lanSearchCount{0};
    std::atomic<uint32_t> requestListening{0};
    std::vector<uint8_t> gameStateImage;
    std::vector<uint8_t> statisticsImage;
    uint32_t joinAddress = 0;
    uint32_t joinPort = 0;
    std::atomic<int32_t> localPlayerId{PLAYER_NONE};
    uint32_t lastSearchTime = 0;
    std::atomic<uint32_t> joinError{0};
    // After a join nothing took: whether a game at the address still answered a search, so it
    // runs but has no room for another machine (else nothing there is hosting yet).
    std::atomic<bool> joinHostAnswered{false};
    // The join password: a setting, never printed, logged or saved.
    std::string password;
    // Ports of this session (the defaults; tests use their own) and where searches go
    // (comma-separated IPv4 broadcast addresses; empty: every interface).
    uint32_t gamePort = NET_GAME_PORT;
    uint32_t searchPort = NET_SEARCH_PORT;
    std::string searchTargets;
    // How long the host waits for a connected player's login, and, once it has asked every
    // machine for its player's merchant, for that merchant (ms): a silent peer must not hold a
    // place or the start of the game for ever. The defaults; tests wait less.
    std::atomic<uint32_t> loginDeadlineMs{DEFAULT_PEER_DEADLINE_MS};
    std::atomic<uint32_t> merchantDeadlineMs{DEFAULT_PEER_DEADLINE_MS};

    // The block that SendCommand appends to, and its guard against the worker.
    CommandBlock outgoing;
    std::mutex outgoingLock;
    // The block that the lockstep step executes, and its guard.
    CommandBlock current;
    std::mutex currentLock;
    // The worker's: commands that could not go into the current block yet (client and host),
    // and the host's merged stream waiting to be sent.
    CommandQueue receiveQueue;
    CommandQueue dispatchQueue;
    // World tick the client stamps its blocks with (kept by the step).
    std::atomic<uint32_t> tickStamp{0};

protected:
    void StopWorker();
    void WorkerMain();
    void ShutdownNetwork();
    void FreeImages();
    // The worker's parts.
    void ApplyRequests();
    void HostAccept();
    void ServeOverflowPlace();
    void HostReceive();
    bool HostSend();
    bool TransferSend(uint32_t place);
    uint32_t SendMapDefinition(uint32_t place);
    void PlaceLost(uint32_t place);
    void ClosePlaceNow(uint32_t place, bool reopen);
    void PublishCounts();
    bool CheckLogin(CommandBlock& block, bool& otherVersion);
    void FilterClientCommands(CommandBlock& block, uint32_t place);
    // Frees the places whose peer let its login or its merchant wait past the deadline.
    void DropLatePeers();
    void ClientConnect();
    // Asks the address alone, on the search port, whether a game answers there.
    bool GameAnswersAt(uint32_t address);
    void ClientSend();
    bool ClientReceive();
    bool TransferReceive(const uint8_t* packet, uint32_t length);
    void EndClient(uint32_t reason);
    void FeedBlock(CommandBlock& block, bool allowCurrent);
    // Moves the oldest waiting block into the current one once the game has run that.
    void DrainReceived();
    void RunSearch();
    uint32_t SendPacket(Network_Connect& c, const uint8_t* data, uint32_t length);
    uint32_t NowMs() const;
    // Host: whether a new connection of the address is taken (it counts as an attempt); a login
    // answered from the address gives one attempt back.
    bool AdmitConnection(uint32_t address);
    void NoteLoginAnswered(uint32_t address);
    // Host: the player's place held longest by a peer that has not answered its login; -1 none.
    int32_t OldestSilentPlace() const;

    std::atomic<bool> m_workerRunning{false};
    std::thread m_worker;
    std::thread::id m_workerId{};
    NetworkHandle* m_net = nullptr;
    bool m_libraryUp = false;
    Network_Connect m_places[SESSION_PLACES];
    Network_Connect m_client;
    std::vector<uint8_t> m_info;
    std::atomic<uint32_t> m_connected{0};
    std::atomic<uint32_t> m_placeStates[SESSION_PLACES];
    std::atomic<int32_t> m_playerMerchant[SESSION_PLACES];
    // Host: when each place's peer connected (its login is awaited from then on).
    uint32_t m_connectedAt[SESSION_PLACES] = {};
    // Host: the recent connection attempts of each address (the worker's).
    struct AddressAttempts {
        uint32_t address = 0;
        uint32_t windowStart = 0;
        uint32_t count = 0;
    };
    std::vector<AddressAttempts> m_attempts;
    std::atomic<bool> m_manualClock{false};
    std::atomic<uint32_t> m_manualNowMs{0};
    // Host: the set-up asked for the players' merchants, when, and which places sent theirs.
    std::atomic<bool> m_merchantsAsked{false};
    std::atomic<uint32_t> m_merchantsAskedAt{0};
    std::atomic<bool> m_merchantSent[SESSION_PLACES];
    std::atomic<uint32_t> m_endReason{0};
    std::atomic<bool> m_searchRequested{false};
    uint32_t m_lastSend = 0;
    uint32_t m_lastSearch = 0;
    bool m_searchedOnce = false;
    std::unique_ptr<CMapDefinition> m_mapDefinition;
    std::string m_hostPassword;

    // Requests from commands on the game thread, applied by the worker at its next pass.
    struct Request {
        uint32_t place;
        uint8_t kind; // 0 credit, 1 close, 2 close and reopen, 3 end of the joining phase
    };
    std::mutex m_requestLock;
    std::vector<Request> m_requests;

    // Search results, written by the worker.
    mutable std::mutex m_searchLock;
    std::vector<uint8_t> m_searchResults;

    // Client transfer: the image being received, and what is handed to the game thread.
    uint16_t m_transferKind = 0;
    std::vector<uint8_t> m_transferImage;
    std::mutex m_receivedLock;
    std::vector<uint8_t> m_receivedState;
    std::vector<uint8_t> m_receivedStats;
    uint8_t m_receivedSettings[76] = {};
    bool m_hasReceivedSettings = false;
    bool m_hasReceivedState = false;
    bool m_hasReceivedStats = false;
    std::atomic<bool> m_loadedGameArriving{false};
    std::atomic<bool> m_handOverPending{false};
};
