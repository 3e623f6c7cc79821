// Whole machines on 127.0.0.1: the test process hosts a new network game and forked copies of
// it join as clients; all run the lockstep with a fast frame clock for months of game time and
// must end with the same game state. A client killed on the way leaves the others in step.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "2DLib/IniCache.h"
#include "Rand.h"
#include "commands/ByteStream.h"
#include "commands/GameSettings.h"
#include "commands/LobbyRoster.h"
#include "commands/MapDefinition.h"
#include "commands/NewGameSetup.h"
#include "commands/SaveGame.h"
#include "commands/Session.h"
#include "commands/StandardGame.h"
#include "commands/StatHistory.h"
#include "commands/SaveCompare.h"
#include "commands/TransportTestSupport.h"
#include "commands/handlers/SetupCommands.h"
#include "events/ControlStep.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "world/ExplorationMask.h"
#include "world/Merchant.h"
#include "world/MissionCatalogue.h"
#include "world/NameLists.h"
#include "world/TownMapInfo.h"
#include "world/ViewNotify.h"
#include "world/World.h"
#include "support/PreparedWorld.h"
#include "support/TempDir.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr uint32_t kDays = 90; // a quarter year under the sanitizers
// The sync check's stamp, the tick's low 16 bits, wraps every 256 days: past one wrap under
// the sanitizers, past two in the plain build.
constexpr uint32_t kStampWrapDays = 280;
#else
constexpr uint32_t kDays = 365;
constexpr uint32_t kStampWrapDays = 2 * 256 + 20;
#endif
constexpr uint32_t kStepMs = 6400; // a day of 256 ticks at 25 ms a tick
constexpr uint32_t kDrainSteps = 150;
constexpr uint32_t kLoanUpdaterTownCursor = 8;

// Counts the synchronisation failures this machine is told of.
class OutOfStepCounter : public CViewNotify {
public:
    void GameOutOfStep() override { ++count; }
    int count = 0;
};

uint64_t Hash(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return h;
}

// The host's own bookkeeping, moved by steps that only the host runs, is left out of the
// comparison: the control event's accusation cursor, the loan updater's town cursor, the
// computer merchants' next feast and the random generator, from which only the host draws in a
// network game.
void ClearHostBookkeeping() {
    crt::srand(0);
    g_World.feastTown = 255;
    g_World.feastStamp = 0;
    for (uint32_t slot = 0; slot < g_EventQueue.GetCapacity(); ++slot) {
        ScheduledEvent* e = g_EventQueue.GetEvent(slot);
        if (e->type == EREIGNIS_CONTROL) e->SetU32(kControlAccusationCursor, 0);
        if (e->type == EREIGNIS_KREDITUPDATER) e->SetU8(kLoanUpdaterTownCursor, 0);
    }
}

uint64_t GameStateHash() {
    ClearHostBookkeeping();
    ByteWriter out;
    WriteGameState(out, ClockSpeeds{});
    return Hash(out.Data());
}

class LockstepProcessesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dataLoaded = LoadStandardGameDataIn(KORVADINE_DATA_DIR, map); }
    static void TearDownTestSuite() { ReleaseStandardGame(); }
    void SetUp() override {
        g_Session.Reset();
        g_MessageQueue.Reset();
        g_EventQueue.Clear();
        g_FleetManager.Reset();
        g_World.Reset(0);
        g_StatHistory.Clear();
        g_GameSettings.Reset();
        g_GameSettings.startYear = 1300;
        g_LobbyRoster.Reset();
        SetViewNotify(&counter);
    }
    void TearDown() override {
        SetViewNotify(nullptr);
        for (pid_t pid : children)
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        g_Session.Reset();
        g_LobbyRoster.Reset();
    }

    // Joins the host at `port`, trying again while it is not listening yet.
    static bool Join(uint32_t port) {
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (g_Session.StartClient() == 1 && g_Session.Join(Loopback(), port) == 0 &&
                g_Session.IsNetworked())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // A client: joins, runs the lockstep until the world has passed the target and the stream
    // has been quiet a while, then reports its game state and its failures through the pipe.
    [[noreturn]] void RunClient(uint32_t port, uint32_t target, int out) {
        uint64_t report[2] = {0, 0};
        const bool joined = Join(port);
        if (joined) {
            uint32_t now = 0, quiet = 0;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(m_limitSeconds);
            while (g_Session.IsNetworked() && std::chrono::steady_clock::now() < end && quiet < kDrainSteps) {
                now += kStepMs;
                g_Session.RunLockstep(now);
                if (g_World.tick >= target) ++quiet;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            report[0] = GameStateHash();
            report[1] = static_cast<uint64_t>(counter.count) | (uint64_t{g_World.tick} << 32);
        }
        (void)!write(out, report, sizeof report);
        _exit(0);
    }

    // The host: waits for `clients` players, starts the game, runs it to the target with a
    // state check every month (or as often as m_checkDays says); `killAt` (day, 0 none) kills the first
    // client on the way.
    void RunHost(uint32_t port, uint32_t clients, uint32_t target, uint32_t killAtDay) {
        g_Session.gamePort = port;
        g_Session.searchPort = 0;
        g_Session.SetMapDefinition(m_map);
        ASSERT_EQ(g_Session.Host(8, true, "peers", false), 1u);
        ASSERT_TRUE(WaitFor([&] { return g_Session.CountConnected() == clients; }, 20000));
        for (uint32_t p = 1; p <= clients; ++p)
            ASSERT_TRUE(WaitFor([&] { return g_Session.GetPlaceState(p) == PLACE_IN_GAME; }, 20000)) << p;
        ASSERT_TRUE(StartNetworkGame(m_map, g_GameSettings, 777));
        uint32_t now = 0;
        // Until the start, then at the fast speed: a day a step.
        bool fast = false;
        uint32_t lastDay = 0, quiet = 0, day = 0, askedAt = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(m_limitSeconds);
        while (quiet < kDrainSteps && std::chrono::steady_clock::now() < end) {
            now += kStepMs;
            g_Session.RunLockstep(now);
            if (!fast && (g_Session.flags & SESSION_RUNNING)) {
                g_Session.SendCommand(MakeTimeFlowMessage(25, 25, 1, 0));
                fast = true;
                askedAt = g_World.tick;
            }
            // An event for a player's merchant brings every machine back to the normal speed;
            // the host's player asks for fast time again, as one at the screen would.
            if (fast && g_Session.GetTimeMode() == TIME_FLOW_NORMAL && g_World.tick != askedAt &&
                g_World.tick < target) {
                g_Session.SendCommand(MakeTimeFlowMessage(TIME_FLOW_KEEP, TIME_FLOW_KEEP, TIME_FLOW_FAST, 0));
                askedAt = g_World.tick;
            }
            day = g_World.tick / TICKS_PER_DAY;
            if (fast && day != lastDay && day % m_checkDays == 0)
                g_Session.SendCommand(command_detail::Make(CMD_STATE_CHECK));
            if (killAtDay && fast && g_World.tick >= target - (kDays - killAtDay) * TICKS_PER_DAY &&
                children[0] > 0) {
                kill(children[0], SIGKILL);
                waitpid(children[0], nullptr, 0);
                children[0] = -1;
            }
            lastDay = day;
            if (g_World.tick >= target) {
                g_Session.clockRunning = 0; // no more days: every machine ends on this tick
                ++quiet;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_GE(g_World.tick, target);
    }

    // Starts a client process that runs `run` with the write end of its own report pipe.
    template <typename Run> void StartClient(Run run) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            run(fds[1]);
        }
        close(fds[1]);
        children.push_back(pid);
        pipes.push_back(fds[0]);
    }

    // Starts `n` client processes, each reporting through its own pipe.
    void StartClients(uint32_t n, uint32_t port, uint32_t target) {
        for (uint32_t i = 0; i < n; ++i)
            StartClient([&](int fd) { RunClient(port, target, fd); });
    }

    static bool ReadReport(int fd, uint64_t report[2]) {
        size_t got = 0;
        while (got < 2 * sizeof(uint64_t)) {
            const ssize_t n = read(fd, reinterpret_cast<uint8_t*>(report) + got, 2 * sizeof(uint64_t) - got);
            if (n <= 0) return false;
            got += static_cast<size_t>(n);
        }
        close(fd);
        return true;
    }

    void PlayAndCompare(uint32_t clients, uint32_t killAtDay, uint32_t days = kDays) {
        ASSERT_TRUE(dataLoaded);
        // Four minutes for the year, longer games in proportion.
        m_limitSeconds = 240 * std::max(days, kDays) / kDays;
        const uint32_t port = FreeUdpPort();
        const uint32_t target = GetSetUpHandOverTick(1300) + days * TICKS_PER_DAY;
        ASSERT_NO_FATAL_FAILURE(StartClients(clients, port, target));
        ASSERT_NO_FATAL_FAILURE(RunHost(port, clients, target, killAtDay));
        const uint64_t own = GameStateHash();
        EXPECT_EQ(counter.count, 0) << "the host saw a synchronisation failure";
        // Every machine's player got his merchant, and the world ran its days.
        uint32_t humans = 0;
        for (uint32_t m = 0; m < g_World.merchantCount; ++m)
            humans += g_World.merchants[m].aiKind == 0;
        EXPECT_EQ(humans, clients + 1);
        EXPECT_GT(g_World.merchantCount, m_map->count);
        if (killAtDay) {
            EXPECT_EQ(children[0], -1) << "the client was not killed";
        }
        for (uint32_t i = 0; i < clients; ++i) {
            if (children[i] < 0) continue; // the one that was killed
            uint64_t report[2];
            ASSERT_TRUE(ReadReport(pipes[i], report)) << "client " << i << " reported nothing";
            waitpid(children[i], nullptr, 0);
            children[i] = -1;
            EXPECT_EQ(report[1] >> 32, g_World.tick) << "client " << i;
            std::printf("client %u: tick %llu (host %u, target %u)\n", i,
                        static_cast<unsigned long long>(report[1] >> 32), g_World.tick, target);
            EXPECT_EQ(report[1] & 0xFFFFFFFFu, 0u) << "client " << i << " saw a synchronisation failure";
            EXPECT_EQ(report[0], own) << "client " << i << " ended with another game state";
        }
    }

    // A client of a loaded game: joins, and once the saved world has arrived takes the save's
    // second player's merchant for his slot, then the computer's `trader` instead, as the
    // lobby's trader list lets him; then runs the lockstep as RunClient does.
    // Its game state also goes to the file `image`, for the host to name where they part.
    [[noreturn]] void RunLoadedClient(uint32_t port, uint32_t first, uint32_t trader, uint32_t target,
                                      int out, const std::string& image) {
        std::filesystem::current_path(KORVADINE_DATA_DIR);
        // A program that has only just started: it has built no game of its own.
        g_MissionCatalogue.Clear();
        g_SharedExploration.Clear();
        ResetSeaNavigation();
        uint64_t report[2] = {0, 0};
        const bool joined = Join(port);
        if (joined) {
            uint32_t now = 0, quiet = 0;
            bool chosen = false;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(m_limitSeconds);
            while (g_Session.IsNetworked() && std::chrono::steady_clock::now() < end && quiet < kDrainSteps) {
                now += kStepMs;
                g_Session.RunLockstep(now);
                if (!chosen && g_LobbyRoster.IsGameDataComplete() && g_World.merchantCount > trader) {
                    const uint32_t own = static_cast<uint32_t>(g_Session.localPlayerId);
                    // As his lobby does: the others announce what they chose before he came.
                    g_Session.SendCommand(MakeAnnounceMessage(TRANSPORT_VERSION));
                    g_Session.SendCommand(MakeTakeOverMerchantCommand(own, first));
                    g_Session.SendCommand(MakeTakeOverMerchantCommand(own, trader));
                    chosen = true;
                }
                if (g_World.tick >= target) ++quiet;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            report[0] = GameStateHash();
            report[1] = static_cast<uint64_t>(counter.count) | (uint64_t{g_World.tick} << 32);
            const std::vector<uint8_t> bytes = Image();
            if (FILE* f = std::fopen(image.c_str(), "wb")) {
                (void)!std::fwrite(bytes.data(), 1, bytes.size(), f);
                std::fclose(f);
            }
        }
        (void)!write(out, report, sizeof report);
        _exit(0);
    }

    OutOfStepCounter counter;
    uint32_t m_limitSeconds = 240;
    uint32_t m_checkDays = 30;
    std::vector<pid_t> children;
    std::vector<int> pipes;
    static inline bool dataLoaded = false;
    static inline CMapDefinition map;
    const CMapDefinition* m_map = &map;
};

TEST_F(LockstepProcessesTest, TwoMachinesPlayTheSameYear) {
    PlayAndCompare(1, 0);
}

// Every machine checks its state daily, as in a game not started at a date; the host compares
// the reports of each check, also after the check's stamp has wrapped.
TEST_F(LockstepProcessesTest, TwoMachinesStayInStepPastTheStampWraps) {
    m_checkDays = 1;
    PlayAndCompare(1, 0, kStampWrapDays);
}

TEST_F(LockstepProcessesTest, FourMachinesPlayOnWhenOneIsKilled) {
    PlayAndCompare(3, kDays / 2);
}

TEST_F(LockstepProcessesTest, ASetUpLongerThanABlockRunsOnEveryMachine) {
    ASSERT_TRUE(dataLoaded);
    // Every town renamed: the names travel in pieces, and the set-up fills several blocks.
    CMapDefinition renamed = map;
    for (uint32_t t = 0; t < renamed.count; ++t)
        renamed.names[t] = "Harbour of the far coast " + std::to_string(t);
    std::vector<GameCommand> setUp;
    BuildSetUpCommands(renamed, g_GameSettings, true, setUp);
    ASSERT_GT(setUp.size(), 2 * BLOCK_COMMANDS);
    m_map = &renamed;
    PlayAndCompare(2, 0, 30);
    // The names reached the host's world as they reach the clients' (their states agree).
    for (uint32_t t = 0; t < renamed.count; ++t)
        EXPECT_EQ(std::string(g_NameLists.townNames[t] ? g_NameLists.townNames[t] : ""), renamed.names[t])
            << t;
}

// A network game of two seats goes on from its save: the host loads it and takes his own
// merchant; the guest, who receives the saved world on joining, takes the other player's
// merchant and then a computer trader instead. Both machines play on in step.
TEST_F(LockstepProcessesTest, ALoadedGameWhoseGuestTookAComputerTraderStaysInStep) {
    ASSERT_TRUE(dataLoaded);
    TempDir folder;
    std::vector<uint32_t> players;
    // The save's first computer trader (the merchants from the twentieth on trade).
    uint32_t trader = 20, savedTick = 0;
    {
        program_test::PreparedWorld world;
        ASSERT_NO_FATAL_FAILURE(world.Start(1, 2));
        players = world.players;
        while (trader < g_World.merchantCount && (g_World.merchants[trader].aiKind == 0 ||
                                                  IsSavedPlayersMerchant(g_World.merchants[trader].aiKind)))
            ++trader;
        ASSERT_LT(trader, g_World.merchantCount);
        savedTick = g_World.tick;
        ASSERT_NO_FATAL_FAILURE(world.Save("Zweier", GAMEKIND_NETWORK_A));
    }
    g_LobbyRoster.Reset();
    const uint32_t days = 60;
    const uint32_t port = FreeUdpPort();
    const uint32_t target = savedTick + days * TICKS_PER_DAY;
    const std::string guestImage = folder.Path() + "/guest.image";
    // The guest starts from an empty world, as a program that has only just joined.
    StartClient([&](int fd) { RunLoadedClient(port, players[1], trader, target, fd, guestImage); });

    // The host loads the save as its load screen does, keeping the images for the guest.
    ClockSpeeds speeds{};
    SaveImages images;
    ASSERT_TRUE(LoadSaveGame("Zweier", 0, GAMEKIND_NETWORK_A, speeds, &images));
    std::filesystem::current_path(KORVADINE_DATA_DIR);
    AfterGameLoaded();
    g_GameSettings.gameKind = GAMEKIND_NETWORK_A;
    g_Session.gameStateImage = std::move(images.gameState);
    g_Session.statisticsImage = std::move(images.statistics);
    // The host's lobby: his own slot is the first.
    g_LobbyRoster.SetLoadedGame(true);
    g_LobbyRoster.SetLocalId(0);
    g_Session.gamePort = port;
    g_Session.searchPort = 0;
    ASSERT_EQ(g_Session.Host(2, true, "Zweier", false), 1u);
    ASSERT_EQ(g_World.tick, savedTick);
    // The host takes his merchant before anybody has joined.
    g_Session.SendCommand(MakeTakeOverMerchantCommand(0, players[0]));
    uint32_t now = 0;
    const auto step = [&] {
        now += kStepMs;
        g_Session.RunLockstep(now);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    const auto stepUntil = [&](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < end)
            step();
        return done();
    };
    ASSERT_TRUE(stepUntil([] { return g_Session.GetPlaceState(1) == PLACE_IN_GAME; }));
    ASSERT_TRUE(stepUntil([&] { return g_LobbyRoster.GetSlot(1).merchant == static_cast<int32_t>(trader); }))
        << "the guest's choice did not arrive";
    g_Session.SendCommand(MakeStartRunningMessage());
    g_Session.SendCommand(MakeTimeFlowMessage(25, 25, 1, 0));
    uint32_t quiet = 0, lastDay = g_World.tick / TICKS_PER_DAY, askedAt = g_World.tick;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(m_limitSeconds);
    while (quiet < kDrainSteps && std::chrono::steady_clock::now() < end) {
        step();
        if (g_Session.GetTimeMode() == TIME_FLOW_NORMAL && g_World.tick != askedAt && g_World.tick < target) {
            g_Session.SendCommand(MakeTimeFlowMessage(TIME_FLOW_KEEP, TIME_FLOW_KEEP, TIME_FLOW_FAST, 0));
            askedAt = g_World.tick;
        }
        const uint32_t day = g_World.tick / TICKS_PER_DAY;
        if (day != lastDay) g_Session.SendCommand(command_detail::Make(CMD_STATE_CHECK));
        lastDay = day;
        if (g_World.tick >= target) {
            g_Session.clockRunning = 0;
            ++quiet;
        }
    }
    ASSERT_GE(g_World.tick, target);
    ClearHostBookkeeping();
    EXPECT_EQ(counter.count, 0) << "the host saw a synchronisation failure";
    EXPECT_EQ(g_World.merchants[trader].aiKind, 0) << "the guest does not play the trader";
    uint64_t report[2];
    ASSERT_TRUE(ReadReport(pipes[0], report)) << "the guest reported nothing";
    kill(children[0], SIGKILL);
    waitpid(children[0], nullptr, 0);
    children[0] = -1;
    EXPECT_EQ(report[1] >> 32, g_World.tick);
    EXPECT_EQ(report[1] & 0xFFFFFFFFu, 0u) << "the guest saw a synchronisation failure";
    // The games' sections (the header keeps each machine's own merchant's town for the load
    // screen), and where they part when they do.
    const GameParts hostParts = Parts();
    std::vector<uint8_t> bytes(std::filesystem::file_size(guestImage));
    if (FILE* f = std::fopen(guestImage.c_str(), "rb")) {
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
    }
    ASSERT_TRUE(Reload(bytes)) << "the guest's image does not load";
    ClearHostBookkeeping();
    const GameParts guestParts = Parts();
    EXPECT_TRUE(hostParts.sections == guestParts.sections)
        << "the guest ended with another game state: " << DescribeDifference(hostParts, guestParts);
}

} // namespace
