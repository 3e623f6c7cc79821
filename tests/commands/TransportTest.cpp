// The network transport with real peers on 127.0.0.1: a host session, client sessions and
// raw peers that log in by hand or send what a sound peer never would.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include <enet/enet.h>

#include "2DLib/IniCache.h"
#include "commands/ByteStream.h"
#include "commands/CommandBlock.h"
#include "commands/Compressor.h"
#include "commands/SaveGame.h"
#include "commands/SessionTestSupport.h"
#include "commands/StatHistory.h"
#include "commands/LobbyRoster.h"
#include "commands/TransportTestSupport.h"
#include "commands/handlers/SetupCommands.h"

namespace {

class TransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_LobbyRoster.Reset();
        host.gamePort = FreeUdpPort();
        host.searchPort = FreeUdpPort();
    }
    void TearDown() override {
        for (auto& c : clients)
            c->Shutdown();
        host.Shutdown();
        g_LobbyRoster.Reset();
    }
    void StartHost(uint32_t places = 8, const char* password = "") {
        host.password = password;
        const CMapDefinition map = SmallMap();
        host.SetMapDefinition(&map);
        ASSERT_EQ(host.Host(places, true, "Test game", false), 1u);
    }
    CSession& NewClient() {
        clients.push_back(std::make_unique<CSession>());
        CSession& c = *clients.back();
        c.searchPort = host.searchPort;
        c.searchTargets = "127.255.255.255";
        return c;
    }
    CSession host;
    std::vector<std::unique_ptr<CSession>> clients;
};

// The shipped settings keep the game search on this machine.
TEST(TransportSettingsTest, TheShippedGameSearchStaysOnThisMachine) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(KORVADINE_DATA_DIR);
    g_IniCache.Clear();
    CSession s;
    s.ReadNetworkSettings();
    g_IniCache.Clear();
    std::filesystem::current_path(previous);
    ASSERT_FALSE(s.searchTargets.empty()) << "empty would broadcast on every interface";
    std::string rest = s.searchTargets;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        std::string address = rest.substr(0, comma);
        address.erase(0, address.find_first_not_of(' '));
        EXPECT_EQ(address.rfind("127.", 0), 0u) << address;
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
    }
}

std::vector<uint32_t> Types(const std::vector<GameCommand>& v) {
    std::vector<uint32_t> out;
    for (const GameCommand& c : v)
        out.push_back(c.type);
    return out;
}

// A packet the host sends, read back: header fields and, for command packets, the commands.
struct Packet {
    uint32_t stamp = 0;
    uint16_t receiver = 0;
    uint16_t count = 0;
    uint32_t length = 0;
    std::vector<uint8_t> bytes;
};
Packet ReadHeader(const std::vector<uint8_t>& m) {
    Packet p;
    p.length = static_cast<uint32_t>(m.size());
    p.bytes = m;
    if (m.size() < 16) return p;
    std::memcpy(&p.stamp, m.data() + 8, 4);
    p.receiver = static_cast<uint16_t>(m[12] | (m[13] << 8));
    p.count = static_cast<uint16_t>(m[14] | (m[15] << 8));
    return p;
}

TEST_F(TransportTest, ClientJoinsAndBothMachinesGetOneStreamInOneOrder) {
    StartHost();
    CSession& client = NewClient();
    ASSERT_EQ(client.StartClient(), 1u);
    ASSERT_EQ(client.Join(Loopback(), host.gamePort), 0u);
    EXPECT_EQ(client.localPlayerId, 1);
    EXPECT_TRUE(client.IsNetworked());

    // The joining client got the map definition, its end mark and then the settings.
    std::vector<GameCommand> atClient;
    ASSERT_TRUE(CollectUntil(client, atClient, [](const auto& v) {
        for (const GameCommand& c : v)
            if (c.type == MSG_TOWN_NAME_PIECE && c.GetByte(4) == MAP_SLOTS) return true;
        return false;
    }));
    EXPECT_EQ(atClient[0].type, static_cast<uint32_t>(MSG_MAP_ENTRY));
    EXPECT_EQ(atClient[0].params[0], 3u);
    ASSERT_TRUE(WaitFor([&] { return host.GetPlaceState(1) == PLACE_IN_GAME; }));
    EXPECT_EQ(host.CountConnected(), 1u);

    // The client's announce reached the stream; the password pieces went in cleared.
    std::vector<GameCommand> atHost;
    ASSERT_TRUE(CollectUntil(host, atHost, [](const auto& v) { return HasType(v, MSG_ANNOUNCE); }));
    for (const GameCommand& c : atHost) {
        EXPECT_NE(c.type, static_cast<uint32_t>(MSG_PASSWORD_PIECE));
        if (c.type == MSG_PASSWORD_CONSUMED) {
            for (uint32_t i = 6; i < 20; ++i)
                EXPECT_EQ(c.GetByte(i), 0);
        }
    }
    atClient.clear();
    atHost.clear();

    // Commands of both machines come out in the same order on both.
    host.SendCommand(MakeSyncCheckMessage(1, 100, 0, 0));
    client.SendCommand(MakeSyncCheckMessage(2, 100, 0, 0));
    host.SendCommand(MakeSyncCheckMessage(3, 100, 0, 0));
    auto threeChecks = [](const std::vector<GameCommand>& v) {
        int n = 0;
        for (const GameCommand& c : v)
            n += c.type == MSG_SYNC_CHECK;
        return n == 3;
    };
    ASSERT_TRUE(CollectUntil(host, atHost, threeChecks));
    ASSERT_TRUE(CollectUntil(client, atClient, threeChecks));
    auto order = [](const std::vector<GameCommand>& v) {
        std::vector<uint32_t> out;
        for (const GameCommand& c : v)
            if (c.type == MSG_SYNC_CHECK) out.push_back(c.params[0]);
        return out;
    };
    EXPECT_EQ(order(atHost), order(atClient));
}

struct LoginCase {
    const char* hostPassword;
    const char* sent; // null: no password piece at all
    uint32_t version;
    bool admitted;
    uint32_t reason; // the join answer's reason when refused
};

TEST_F(TransportTest, LoginIsAdmittedOrRefusedByPasswordAndVersion) {
    const LoginCase cases[] = {
        {"", "anything", 133, true, 0},
        {"abc", "abc", 133, true, 0},
        {"abc", "abcd", 133, false, 2},
        {"abc", nullptr, 133, false, 2},
        {"abc", "abd", 133, false, 2},
        {"abc", "abc", 132, false, 0},
        {"fifteen chars!!", "fifteen chars!!", 133, true, 0},
    };
    for (const LoginCase& lc : cases) {
        SCOPED_TRACE(std::string(lc.hostPassword) + " / " + (lc.sent ? lc.sent : "(none)"));
        StartHost(8, lc.hostPassword);
        RawPeer peer;
        ASSERT_TRUE(peer.Connect(host.gamePort));
        ASSERT_EQ(peer.SendCommands(Login(lc.sent, lc.version)), NET_OK);
        if (lc.admitted) {
            const std::vector<GameCommand> got = peer.ReceiveUntil(MSG_MAP_ENTRY);
            EXPECT_TRUE(HasType(got, MSG_MAP_ENTRY));
            EXPECT_FALSE(HasType(got, MSG_JOIN_ANSWER));
        } else {
            const std::vector<GameCommand> got = peer.ReceiveUntil(MSG_JOIN_ANSWER);
            ASSERT_TRUE(HasType(got, MSG_JOIN_ANSWER));
            for (const GameCommand& c : got) {
                if (c.type == MSG_JOIN_ANSWER) {
                    EXPECT_EQ(c.params[0], 1u);
                    EXPECT_EQ(c.params[1], lc.reason);
                }
            }
            EXPECT_TRUE(HasType(got, MSG_PLAYER_LEAVES));
        }
        host.Shutdown();
    }
}

TEST_F(TransportTest, AClientWithoutAFreePlaceIsRefusedOnTheOverflowPlace) {
    StartHost(2); // the overflow place and one player's place
    RawPeer first;
    ASSERT_TRUE(first.Connect(host.gamePort));
    ASSERT_EQ(first.SendCommands(Login("")), NET_OK);
    ASSERT_TRUE(HasType(first.ReceiveUntil(MSG_MAP_ENTRY), MSG_MAP_ENTRY));

    RawPeer second;
    ASSERT_TRUE(second.Connect(host.gamePort));
    ASSERT_EQ(second.SendCommands(Login("")), NET_OK);
    const std::vector<GameCommand> got = second.ReceiveUntil(MSG_PLAYER_LEAVES);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].type, static_cast<uint32_t>(MSG_JOIN_ANSWER));
    EXPECT_EQ(got[0].params[0], 1u);
    EXPECT_EQ(got[0].params[1], 1u);
    EXPECT_EQ(got[1].type, static_cast<uint32_t>(MSG_PLAYER_LEAVES));
    EXPECT_EQ(got[1].params[1], 0xFFFFu);
    // The overflow place is free again for the next one.
    EXPECT_TRUE(WaitFor([&] { return host.GetPlaceState(0) == PLACE_OPEN; }));
    EXPECT_EQ(host.GetPlaceState(1), static_cast<uint32_t>(PLACE_IN_GAME));
}

TEST_F(TransportTest, ASavedGameGoesOutInChunksOfFourPerAcknowledgement) {
    host.gameStateImage.resize(10000);
    for (size_t i = 0; i < host.gameStateImage.size(); ++i)
        host.gameStateImage[i] = static_cast<uint8_t>(i * 7);
    host.statisticsImage.assign(3000, 0x5A);
    StartHost();
    // The host's step runs the acknowledgements as they arrive.
    std::atomic<bool> stop{false};
    std::thread step([&] {
        while (!stop) {
            host.RunLockstep(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    struct Join {
        std::atomic<bool>& stop;
        std::thread& t;
        ~Join() {
            stop = true;
            t.join();
        }
    } joinStep{stop, step};
    RawPeer peer;
    ASSERT_TRUE(peer.Connect(host.gamePort));
    ASSERT_EQ(peer.SendCommands(Login("")), NET_OK);

    std::vector<uint8_t> image;
    uint32_t chunks = 0, idleBlocks = 0, statChunks = 0;
    auto takeChunks = [&](uint32_t want, uint16_t kind, uint32_t& counter, uint32_t ms = 5000) {
        return WaitFor(
            [&] {
                const Packet p = ReadHeader(peer.Receive(20));
                if (p.length == 16 && p.count == 0) ++idleBlocks;
                if (p.length == BLOCK_WIRE_SIZE && p.count == kind) {
                    EXPECT_EQ(p.receiver, 1);
                    uint32_t size = 0;
                    std::memcpy(&size, p.bytes.data() + 16, 4);
                    const uint32_t n = std::min<uint32_t>(1024, size - counter * 1024);
                    if (kind == TRANSFER_GAME_STATE)
                        image.insert(image.end(), p.bytes.begin() + 20, p.bytes.begin() + 20 + n);
                    ++counter;
                }
                return counter >= want;
            },
            ms);
    };
    ASSERT_TRUE(takeChunks(4, TRANSFER_GAME_STATE, chunks));
    // Without an acknowledgement no fifth chunk comes.
    takeChunks(5, TRANSFER_GAME_STATE, chunks, 400);
    EXPECT_EQ(chunks, 4u);
    peer.SendCommands({MakeTransferCreditMessage(1)});
    ASSERT_TRUE(takeChunks(8, TRANSFER_GAME_STATE, chunks));
    peer.SendCommands({MakeTransferCreditMessage(1)});
    ASSERT_TRUE(takeChunks(10, TRANSFER_GAME_STATE, chunks));
    EXPECT_EQ(image, host.gameStateImage);
    peer.SendCommands({MakeTransferCreditMessage(1)});
    ASSERT_TRUE(takeChunks(3, TRANSFER_STATISTICS, statChunks));
    // Nothing else to send: an empty 16-byte block about once a second.
    idleBlocks = 0;
    WaitFor(
        [&] {
            ReadHeader(peer.Receive(20)).length == 16 ? ++idleBlocks : 0;
            return idleBlocks >= 2;
        },
        3500);
    EXPECT_GE(idleBlocks, 2u);
    EXPECT_EQ(host.GetPlaceState(1), static_cast<uint32_t>(PLACE_IN_GAME));
}

TEST_F(TransportTest, AClientThatVanishesLeavesThePlaceOpenAndTheOthersPlaying) {
    StartHost();
    CSession& stays = NewClient();
    ASSERT_EQ(stays.StartClient(), 1u);
    ASSERT_EQ(stays.Join(Loopback(), host.gamePort), 0u);
    ASSERT_EQ(stays.localPlayerId, 1);
    {
        RawPeer goes;
        ASSERT_TRUE(goes.Connect(host.gamePort));
        ASSERT_EQ(goes.SendCommands(Login("")), NET_OK);
        ASSERT_TRUE(HasType(goes.ReceiveUntil(MSG_MAP_ENTRY), MSG_MAP_ENTRY));
        ASSERT_TRUE(WaitFor([&] { return host.GetPlaceState(2) == PLACE_IN_GAME; }));
        goes.Vanish();
    }
    // Within the peer timeout the place is open again and every machine hears of it.
    ASSERT_TRUE(WaitFor([&] { return host.GetPlaceState(2) == PLACE_OPEN; }, 10000));
    std::vector<GameCommand> atHost;
    ASSERT_TRUE(CollectUntil(host, atHost, [](const auto& v) { return HasType(v, MSG_CONNECTION_BROKEN); }));
    int slots = 0;
    for (const GameCommand& c : atHost) {
        slots += c.type == CMD_LOBBY_SLOTS;
        if (c.type == MSG_CONNECTION_BROKEN) {
            EXPECT_EQ(c.params[0], 2u);
        }
    }
    EXPECT_EQ(slots, 2);
    std::vector<GameCommand> atClient;
    ASSERT_TRUE(
        CollectUntil(stays, atClient, [](const auto& v) { return HasType(v, MSG_CONNECTION_BROKEN); }));

    // The remaining client plays on in step with the host.
    stays.SendCommand(MakeSyncCheckMessage(7, 1, 0, 0));
    atHost.clear();
    ASSERT_TRUE(CollectUntil(host, atHost, [](const auto& v) { return HasType(v, MSG_SYNC_CHECK); }));
    EXPECT_TRUE(stays.IsNetworked());
}

TEST_F(TransportTest, TheClientOnlySendsWhatItMayAndTheHostDropsTheRest) {
    StartHost();
    RawPeer peer;
    ASSERT_TRUE(peer.Connect(host.gamePort));
    ASSERT_EQ(peer.SendCommands(Login("")), NET_OK);
    ASSERT_TRUE(HasType(peer.ReceiveUntil(MSG_MAP_ENTRY), MSG_MAP_ENTRY));
    ASSERT_TRUE(WaitFor([&] { return host.GetPlaceState(1) == PLACE_IN_GAME; }));
    std::vector<GameCommand> drained;
    CollectUntil(
        host, drained, [](const auto&) { return false; }, 200);

    struct Case {
        GameCommand command;
        bool passes;
    };
    const Case cases[] = {
        {MakeChatPieceMessage(1, 0, "hello"), true},
        {MakeChatPieceMessage(2, 0, "not me"), false},
        {MakeClockMessage(0, 256, 0), false},
        {MakeStartRunningMessage(), false},
        {MakeTimeFlowMessage(25, 25, 1, 0), false},
        {MakeJoinAnswerMessage(2, 1), false},
        {MakeConnectionBrokenMessage(2), false},
        {MakePlayerLeavesMessage(2, 0xFFFF, 0), false},
        {MakePlayerLeavesMessage(1, 0xFFFF, 0), true},
        {MakePasswordPieceMessage(0, "late"), false},
        {MakeSyncCheckMessage(9, 9, 9, 9), true},
        {MakeLobbyLeaveCommand(1), true},
        {MakeSyncFailureCommand(), false},
    };
    std::vector<GameCommand> sent;
    std::vector<uint32_t> expected;
    for (const Case& c : cases) {
        sent.push_back(c.command);
        if (c.passes) expected.push_back(c.command.type);
    }
    sent.push_back(MakeInfoRequestMessage(1)); // the end mark of what was sent
    expected.push_back(MSG_INFO_REQUEST);
    ASSERT_EQ(peer.SendCommands(sent), NET_OK);
    std::vector<GameCommand> got;
    ASSERT_TRUE(CollectUntil(host, got, [](const auto& v) { return HasType(v, MSG_INFO_REQUEST); }));
    EXPECT_EQ(Types(got), expected);
}

TEST_F(TransportTest, AHostilePacketFromAClientEndsOnlyThatConnection) {
    auto header = [](uint16_t count, uint32_t length) {
        std::vector<uint8_t> b(length, 0);
        b[12] = 0xFF;
        b[13] = 0xFF;
        b[14] = static_cast<uint8_t>(count);
        b[15] = static_cast<uint8_t>(count >> 8);
        return b;
    };
    const std::vector<std::vector<uint8_t>> hostile = {
        header(53, 16),                               // more commands than a block holds
        header(2, 16 + 20),                           // shorter than its count says
        header(TRANSFER_GAME_STATE, BLOCK_WIRE_SIZE), // a client sends no images
        header(0x1234, 16),
        std::vector<uint8_t>(7, 0), // not even a header
    };
    for (size_t k = 0; k < hostile.size(); ++k) {
        SCOPED_TRACE(k);
        StartHost();
        RawPeer peer;
        ASSERT_TRUE(peer.Connect(host.gamePort));
        ASSERT_EQ(peer.SendCommands(Login("")), NET_OK);
        ASSERT_TRUE(HasType(peer.ReceiveUntil(MSG_MAP_ENTRY), MSG_MAP_ENTRY));
        ASSERT_TRUE(WaitFor([&] { return host.GetPlaceState(1) == PLACE_IN_GAME; }));
        ASSERT_EQ(peer.SendBytes(hostile[k]), NET_OK);
        EXPECT_TRUE(WaitFor([&] { return host.GetPlaceState(1) == PLACE_OPEN; }));
        EXPECT_TRUE(host.IsNetworked());
        host.Shutdown();
    }
}

// A host made by hand that sends one packet of its choice to a joining client session.
TEST_F(TransportTest, AHostilePacketFromTheHostEndsTheClientsSessionCleanly) {
    auto packet = [](uint16_t receiver, uint16_t count, uint32_t length, uint32_t imageSize = 0) {
        std::vector<uint8_t> b(length, 0);
        b[12] = static_cast<uint8_t>(receiver);
        b[13] = static_cast<uint8_t>(receiver >> 8);
        b[14] = static_cast<uint8_t>(count);
        b[15] = static_cast<uint8_t>(count >> 8);
        if (length >= 20) std::memcpy(b.data() + 16, &imageSize, 4);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> packets;
    };
    const Case cases[] = {
        {"count 53", {packet(1, 53, 16)}},
        {"short length", {packet(1, 3, 16 + 20)}},
        {"kind 0x8234", {packet(1, 0x8234, BLOCK_WIRE_SIZE)}},
        {"a 4 GiB image", {packet(1, TRANSFER_GAME_STATE, BLOCK_WIRE_SIZE, 0xFFFFFFFFu)}},
        {"an image of 0 bytes", {packet(1, TRANSFER_GAME_STATE, BLOCK_WIRE_SIZE, 0)}},
        {"a chunk of another image size",
         {packet(1, TRANSFER_GAME_STATE, BLOCK_WIRE_SIZE, 5000),
          packet(1, TRANSFER_GAME_STATE, BLOCK_WIRE_SIZE, 900000)}},
        {"a short transfer packet", {packet(1, TRANSFER_STATISTICS, 100, 50)}},
        {"receiver 9", {packet(9, 0, 16)}},
        {"receiver 0", {packet(0, 0, 16)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t port = FreeUdpPort();
        NetworkHandle* net = nullptr;
        ASSERT_EQ(Network_Initialize(), NET_OK);
        ASSERT_EQ(Network_InitializeCom(1, 1, 1, &net), NET_OK);
        uint8_t info[NET_INFO_SIZE] = {};
        ASSERT_EQ(Network_StartGame(net, info, NET_INFO_SIZE, port, 0), NET_OK);
        Network_StartRequestListening(net);
        CSession& client = NewClient();
        ASSERT_EQ(client.StartClient(), 1u);
        std::thread joiner([&] { client.Join(Loopback(), port); });
        Network_Connect place;
        Network_InitConnect(net, &place);
        ASSERT_TRUE(WaitFor([&] { return Network_CheckForNewClients(net, &place, nullptr) == NET_OK; }));
        for (const std::vector<uint8_t>& p : c.packets) {
            uint32_t sent = 0;
            Network_SendMessage(net, p.data(), static_cast<uint32_t>(p.size()), &place, &sent);
        }
        joiner.join();
        EXPECT_TRUE(WaitFor([&] { return !client.IsNetworked() && !client.HasWorker(); }));
        EXPECT_EQ(client.GetEndReason(), SESSION_END_BAD_PACKET);
        EXPECT_EQ(client.localPlayerId, PLAYER_NONE);
        EXPECT_TRUE(TakeCurrent(client).empty());
        Network_CloseConnect(net, &place);
        Network_ShutdownCom(net);
        Network_Shutdown();
        client.Shutdown();
    }
}

TEST_F(TransportTest, OnceTheGameRunsNobodyElseGetsIn) {
    StartHost();
    host.EndJoiningPhase();
    ASSERT_TRUE(WaitFor([&] { return host.requestListening == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the worker's next pass
    RawPeer late;
    if (late.Connect(host.gamePort)) {
        late.SendCommands(Login(""));
        EXPECT_TRUE(WaitFor([&] {
            late.Receive(20);
            return late.lost;
        }));
    }
    EXPECT_EQ(host.CountConnected(), 0u);
}

// Peers that connect from an address of this machine's loopback net and never send a byte;
// each connects again as soon as the host lets it go.
class SilentPeers {
public:
    SilentPeers(uint32_t count, bool oneAddress, uint32_t port) {
        enet_initialize();
        for (uint32_t i = 0; i < count; ++i) {
            ENetAddress local{};
            local.host = htonl(0x7F000002u + (oneAddress ? 0 : i)); // 127.0.0.2 and on
            local.port = 0;
            m_hosts.push_back(enet_host_create(&local, 1, 1, 0, 0));
        }
        m_to.host = htonl(INADDR_LOOPBACK);
        m_to.port = static_cast<uint16_t>(port);
        m_worker = std::thread([this] { Run(); });
    }
    ~SilentPeers() {
        m_stop = true;
        m_worker.join();
        for (ENetHost* h : m_hosts)
            if (h) enet_host_destroy(h);
        enet_deinitialize();
    }
    bool AllMade() const {
        return std::all_of(m_hosts.begin(), m_hosts.end(), [](const ENetHost* h) { return h != nullptr; });
    }

private:
    void Run() {
        for (ENetHost* h : m_hosts)
            if (h) enet_host_connect(h, &m_to, 1, 0);
        while (!m_stop) {
            for (ENetHost* h : m_hosts) {
                if (!h) continue;
                ENetEvent ev;
                while (enet_host_service(h, &ev, 0) > 0) {
                    if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
                    // Let go (or refused): straight back.
                    if (ev.type == ENET_EVENT_TYPE_DISCONNECT) enet_host_connect(h, &m_to, 1, 0);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::vector<ENetHost*> m_hosts;
    ENetAddress m_to{};
    std::atomic<bool> m_stop{false};
    std::thread m_worker;
};

// The host's deadlines run on its own clock, moved here by hand: nothing waits for the wall clock.
TEST_F(TransportTest, APeerThatNeverLogsInGivesItsPlaceBack) {
    // A player's place, and the overflow place of a game with no player's place left.
    for (uint32_t places : {2u, 1u}) {
        SCOPED_TRACE(places);
        const uint32_t place = places - 1;
        host.UseManualClock(5000);
        StartHost(places);
        {
            RawPeer silent;
            ASSERT_TRUE(silent.Connect(host.gamePort));
            ASSERT_TRUE(WaitFor([&] {
                silent.Receive(1); // its library acknowledges the connection
                return host.GetPlaceState(place) == PLACE_LOGIN;
            }));
            // Past the deadline the host lets it go: nothing else would end a silent connection.
            host.AdvanceManualClock(DEFAULT_PEER_DEADLINE_MS);
            EXPECT_TRUE(WaitFor(
                [&] {
                    silent.Receive(20);
                    return silent.lost;
                },
                10000));
            EXPECT_TRUE(WaitFor([&] { return host.GetPlaceState(place) == PLACE_OPEN; }));
        }
        EXPECT_EQ(host.CountConnected(), 0u);
        // It was never in the lobby: nobody hears of it.
        std::vector<GameCommand> atHost;
        CollectUntil(
            host, atHost, [](const auto&) { return false; }, 200);
        EXPECT_FALSE(HasType(atHost, MSG_CONNECTION_BROKEN));
        EXPECT_FALSE(HasType(atHost, CMD_LOBBY_SLOTS));
        host.Shutdown();
    }
    // A player who logs in gets the place.
    StartHost(2);
    CSession& player = NewClient();
    ASSERT_EQ(player.StartClient(), 1u);
    ASSERT_EQ(player.Join(Loopback(), host.gamePort), 0u);
    EXPECT_EQ(player.localPlayerId, 1);
}

// Eight peers that never log in and reconnect as soon as they are let go, from one address or
// from eight, while the host's clock runs on through several deadlines: a player still gets in,
// and keeps his place.
TEST_F(TransportTest, EightPeersThatNeverLogInAndReconnectKeepNoPlayerOut) {
    for (const bool oneAddress : {true, false}) {
        SCOPED_TRACE(oneAddress ? "one address" : "eight addresses");
        host.UseManualClock(5000);
        StartHost();
        SilentPeers silent(SESSION_PLACES, oneAddress, host.gamePort);
        ASSERT_TRUE(silent.AllMade());
        // Their places are taken (from one address only as many as it may try).
        const uint32_t held = oneAddress ? CONNECT_ATTEMPTS_PER_ADDRESS : SESSION_PLACES - 1;
        ASSERT_TRUE(WaitFor([&] { return host.CountConnected() >= held; }));
        // The host's clock runs on through login deadlines and attempt windows while the player
        // joins, a second of it every few milliseconds.
        std::atomic<bool> joined{false};
        std::thread clock([&] {
            for (uint32_t s = 0; s < 600 && !joined; ++s) {
                host.AdvanceManualClock(1000);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        CSession& player = NewClient();
        ASSERT_EQ(player.StartClient(), 1u);
        const uint32_t joinResult = player.Join(Loopback(), host.gamePort);
        joined = true;
        clock.join();
        ASSERT_EQ(joinResult, 0u);
        const int32_t id = player.localPlayerId;
        ASSERT_GE(id, 1);
        ASSERT_LT(id, static_cast<int32_t>(SESSION_PLACES));
        // Two more minutes of the host's clock: the silent ones come and go, the player stays.
        for (uint32_t s = 0; s < 120; ++s) {
            host.AdvanceManualClock(1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_GE(host.GetPlaceState(static_cast<uint32_t>(id)), static_cast<uint32_t>(PLACE_IN_GAME));
        player.Shutdown();
        host.Shutdown();
    }
}

TEST_F(TransportTest, APlayerWhoNeverSendsHisMerchantLeavesTheGame) {
    StartHost();
    RawPeer answers, silent;
    for (RawPeer* p : {&answers, &silent}) {
        ASSERT_TRUE(p->Connect(host.gamePort));
        ASSERT_EQ(p->SendCommands(Login("")), NET_OK);
        ASSERT_TRUE(HasType(p->ReceiveUntil(MSG_MAP_ENTRY), MSG_MAP_ENTRY));
    }
    ASSERT_TRUE(WaitFor(
        [&] { return host.GetPlaceState(1) == PLACE_IN_GAME && host.GetPlaceState(2) == PLACE_IN_GAME; }));
    std::vector<GameCommand> drained;
    CollectUntil(
        host, drained, [](const auto&) { return false; }, 200);
    const GameCommand merchant = MakeCreatePlayerMerchantCommand(1, 1, 0, 0, 1, 1, 3, 3, 0);
    std::vector<GameCommand> atHost;
    auto merchantsReaching = [&](const std::vector<GameCommand>& sent) {
        std::vector<GameCommand> commands = sent;
        commands.push_back(MakeInfoRequestMessage(1)); // the end mark of what was sent
        EXPECT_EQ(answers.SendCommands(commands), NET_OK);
        std::vector<GameCommand> got;
        EXPECT_TRUE(CollectUntil(host, got, [](const auto& v) { return HasType(v, MSG_INFO_REQUEST); }));
        atHost.insert(atHost.end(), got.begin(), got.end());
        return std::count_if(got.begin(), got.end(),
                             [](const GameCommand& c) { return c.type == CMD_CREATE_PLAYER_MERCHANT; });
    };
    // Before the set-up asks for them no client makes a merchant; then each makes one.
    EXPECT_EQ(merchantsReaching({merchant}), 0);
    host.merchantDeadlineMs = 400;
    host.AwaitPlayerMerchants(); // as the set-up does when it asks every machine for its merchant
    EXPECT_EQ(merchantsReaching({merchant, merchant}), 1);
    EXPECT_EQ(merchantsReaching({merchant}), 0);

    // The silent one's place is free past the deadline, and every machine hears of it.
    ASSERT_TRUE(WaitFor([&] { return host.GetPlaceState(2) == PLACE_OPEN; }));
    ASSERT_TRUE(CollectUntil(host, atHost, [](const auto& v) { return HasType(v, MSG_CONNECTION_BROKEN); }));
    for (const GameCommand& c : atHost)
        if (c.type == MSG_CONNECTION_BROKEN) {
            EXPECT_EQ(c.params[0], 2u);
        }
    EXPECT_EQ(host.GetPlaceState(1), static_cast<uint32_t>(PLACE_IN_GAME));
    EXPECT_TRUE(WaitFor([&] {
        silent.Receive(20);
        return silent.lost;
    }));
}

TEST_F(TransportTest, TheLanSearchFindsAHostOnThisMachine) {
    StartHost();
    CSession& client = NewClient();
    ASSERT_EQ(client.StartClient(), 1u);
    ASSERT_TRUE(WaitFor([&] { return client.GetSearchCount() >= 1; }, 3000));
    NetGameInfo info;
    ASSERT_TRUE(client.GetSearchResult(0, info));
    EXPECT_STREQ(info.name, "Test game");
    EXPECT_EQ(info.port, host.gamePort);
    EXPECT_EQ(info.places, 8);
    EXPECT_EQ(info.joined, 1);
    EXPECT_EQ(info.version, TRANSPORT_VERSION);
    EXPECT_EQ(info.address, Loopback());
    EXPECT_FALSE(client.GetSearchResult(1, info));
    // The found game is joined by its own address and port.
    ASSERT_EQ(client.Join(info.address, info.port), 0u);
    EXPECT_EQ(client.localPlayerId, 1);
}

TEST(GameInfoTest, ANameEndsWithinItsBytesAndCountsAreBounded) {
    uint8_t block[NET_INFO_BLOCK] = {};
    block[10] = 0x90;
    block[11] = 0x48;
    block[96] = 8;
    block[98] = 3;
    std::memset(block + 104, 'A', 16);
    NetGameInfo info;
    ASSERT_TRUE(ReadGameInfo(block, info));
    EXPECT_EQ(std::strlen(info.name), 15u);
    EXPECT_TRUE(info.HasFreePlace());
    block[96] = 9;
    EXPECT_FALSE(ReadGameInfo(block, info));
    block[96] = 3;
    EXPECT_FALSE(info.joined < 3 && ReadGameInfo(block, info) && info.HasFreePlace());
}

} // namespace

namespace {

std::vector<uint8_t> Packed(const std::vector<uint8_t>& image) {
    std::vector<uint8_t> packed(image.size() + 4);
    CCompressor compressor;
    packed.resize(compressor.Pack(image.data(), packed.data(), static_cast<uint32_t>(image.size())));
    return packed;
}

TEST_F(TransportTest, AJoiningClientLoadsTheSavedGameBeforeTheCommandsBehindIt) {
    BuildSessionWorld(4);
    g_World.merchants[2].aiKind = 0; // a player's merchant in the save
    ByteWriter state;
    WriteGameState(state, ClockSpeeds{});
    ByteWriter stats;
    g_StatHistory.Save(stats);
    const std::vector<uint8_t> world = WorldBytes();
    host.gameStateImage = Packed(state.Data());
    host.statisticsImage = Packed(stats.Data());
    ASSERT_GT(host.gameStateImage.size(), 2u * TRANSFER_CHUNK); // several chunks
    StartHost();
    // The host's step runs the acknowledgements; the client's world is this process's, so it
    // starts from another one.
    std::atomic<bool> stop{false};
    std::thread step([&] {
        while (!stop) {
            {
                std::lock_guard<std::mutex> lock(host.currentLock);
                for (uint32_t i = 0; i < host.current.count; ++i)
                    if (host.current.commands[i].type == MSG_TRANSFER_CREDIT)
                        host.AddTransferCredit(host.current.commands[i].params[0], 4);
                host.current.count = 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    g_World.Reset(1300u * 93440u);
    CSession& client = NewClient();
    ASSERT_EQ(client.StartClient(), 1u);
    ASSERT_EQ(client.Join(Loopback(), host.gamePort), 0u);
    host.SendCommand(MakeSyncCheckMessage(0xABCD, 1, 2, 3)); // queued behind the images
    bool loaded = false, commandBeforeLoad = false, commandAfterLoad = false;
    WaitFor([&] {
        if (client.TakeReceivedData()) loaded = true;
        std::vector<GameCommand> got;
        {
            std::lock_guard<std::mutex> lock(client.currentLock);
            got.assign(client.current.commands, client.current.commands + client.current.count);
            client.current.count = 0;
        }
        for (const GameCommand& c : got) {
            if (c.type != MSG_SYNC_CHECK || c.params[0] != 0xABCD) continue;
            (loaded ? commandAfterLoad : commandBeforeLoad) = true;
        }
        return commandAfterLoad;
    });
    stop = true;
    step.join();
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(commandBeforeLoad);
    EXPECT_TRUE(commandAfterLoad);
    EXPECT_TRUE(g_LobbyRoster.IsLoadedGame());
    EXPECT_TRUE(g_LobbyRoster.IsGameDataComplete());
    // The world arrived whole; the players' merchants wait for their players.
    EXPECT_EQ(g_World.merchantCount, 4u);
    g_World.merchants[2].aiKind = 0;
    EXPECT_EQ(WorldBytes(), world);
}

} // namespace

namespace {

// A join that nothing takes is one error for the player, with two causes told apart: a game at
// the address that still answers a search has no room for the machine; else nothing is hosted
// there yet (a client started before its host).
TEST_F(TransportTest, AJoinNothingTookTellsWhetherAGameAnswersThere) {
    struct Case {
        bool hosted;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        if (c.hosted) {
            ASSERT_NO_FATAL_FAILURE(StartHost());
        }
        CSession& client = NewClient();
        ASSERT_EQ(client.StartClient(), 1u);
        // The game port the join goes to takes no connection either way.
        EXPECT_EQ(client.Join(Loopback(), FreeUdpPort()), JOIN_NOT_ACCEPTED);
        EXPECT_EQ(client.joinHostAnswered.load(), c.hosted) << c.hosted;
        EXPECT_NE(client.localPlayerId, 1);
        client.Shutdown();
    }
}

} // namespace
