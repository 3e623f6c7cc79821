// A whole world left to run on its own: a new single-player game on the standard map, the
// computer merchants' and the host's commands executed step by step as the lockstep would, for
// a number of years (LIVING_WORLD_YEARS; ten by default, two under the address sanitizer).
// Prints what the world did.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

#include "2DLib/IniCache.h"
#include "Rand.h"
#include "commands/ByteStream.h"
#include "commands/CommandBlock.h"
#include "commands/GameSettings.h"
#include "commands/MapDefinition.h"
#include "commands/NewGameSetup.h"
#include "commands/SaveGame.h"
#include "commands/Session.h"
#include "commands/StatHistory.h"
#include "commands/handlers/SetupCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "world/NameLists.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultYears = 2;
#else
constexpr int kDefaultYears = 10;
#endif

uint32_t Years() {
    const char* v = std::getenv("LIVING_WORLD_YEARS");
    const int n = v ? std::atoi(v) : kDefaultYears;
    return static_cast<uint32_t>(n > 0 && n < 100 ? n : kDefaultYears);
}

struct RunResult {
    std::vector<std::vector<uint8_t>> yearImages;
    // Events seen to run (moved on or ended) between two looks, by type.
    std::map<uint32_t, uint32_t> events;
    std::map<uint32_t, uint32_t> commands;
    std::map<uint32_t, uint32_t> letters;
    bool roundTrips = true;
};

std::vector<uint8_t> EventBytes() {
    ByteWriter out;
    g_EventQueue.Save(out);
    return out.Data();
}
std::vector<uint8_t> LetterBytes() {
    ByteWriter out;
    g_MessageQueue.Save(out);
    return out.Data();
}

// Every active event by slot: its due tick and type.
std::map<uint16_t, std::pair<uint32_t, uint16_t>> ActiveEvents() {
    std::map<uint16_t, std::pair<uint32_t, uint16_t>> out;
    const CEventQueue& q = g_EventQueue;
    for (uint16_t s = q.GetHead(); s < q.GetCapacity() && out.size() < q.GetCapacity();
         s = q.GetEvent(s)->next)
        out[s] = {q.GetEvent(s)->due, q.GetEvent(s)->type};
    return out;
}

class LivingWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(KORVADINE_DATA_DIR);
        Clear();
        g_NameLists.LoadAll();
        dataLoaded = CreateSeaNavigation()->Load() && LoadTownMapInfoTable() && map.Load("Standard24");
    }
    void TearDown() override {
        Clear();
        ResetSeaNavigation();
        ResetTownMapInfoTable();
        g_NameLists.Reset();
        g_IniCache.Clear();
        std::filesystem::current_path(previous);
    }
    static void Clear() {
        g_Session.outgoing.FreeChain();
        g_Session.outgoing.Init();
        g_RouteStore.Free();
        g_EventQueue.Clear();
        g_FleetManager.Reset();
        g_Session.Reset();
        g_MessageQueue.Reset();
        g_World.Reset(0);
        g_StatHistory.Clear();
        g_GameSettings.Reset();
        g_IniCache.Clear();
    }

    // Executes what was posted, as the lockstep does on the next step.
    static void RunPosted(RunResult& r) {
        for (uint32_t round = 0; round < 16; ++round) {
            std::vector<GameCommand> posted;
            for (const CommandBlock* b = &g_Session.outgoing; b; b = b->next)
                for (uint32_t i = 0; i < b->count; ++i)
                    posted.push_back(b->commands[i]);
            g_Session.outgoing.FreeChain();
            g_Session.outgoing.Init();
            if (posted.empty()) return;
            for (GameCommand& c : posted) {
                if (c.type > CMD_LAST_GAME_COMMAND) continue;
                ++r.commands[c.type];
                c.Execute();
            }
        }
    }

    RunResult RunWorld(uint32_t years) {
        Clear();
        g_Session.Host(1, false, "", false);
        RunResult r;
        GameSettings settings;
        settings.startYear = 1300;
        settings.priceLevel = 1;
        srand(4321);
        crt::srand(4321);
        std::vector<GameCommand> setUp;
        BuildSetUpCommands(map, settings, false, setUp);
        for (GameCommand& c : setUp)
            if (c.type <= CMD_LAST_GAME_COMMAND) c.Execute();
        GameCommand player = MakeCreatePlayerMerchantCommand(0, 1, 0, 0, 1, 1, 100, 777, 0);
        player.Execute();
        RunPosted(r);
        const uint32_t startYear = g_World.year;
        for (uint32_t y = 1; y <= years; ++y) {
            const uint32_t yearEnd = (startYear + y) * TICKS_PER_YEAR;
            while (g_World.tick < yearEnd) {
                const std::map<uint16_t, std::pair<uint32_t, uint16_t>> before = ActiveEvents();
                g_World.AdvanceToTick(std::min(g_World.tick + TICKS_PER_DAY / 4, yearEnd), 0);
                const std::map<uint16_t, std::pair<uint32_t, uint16_t>> after = ActiveEvents();
                for (const auto& [slot, event] : before) {
                    const auto it = after.find(slot);
                    if (event.first <= g_World.tick && (it == after.end() || it->second != event))
                        ++r.events[event.second];
                }
                RunPosted(r);
            }
            ByteWriter out;
            WriteGameState(out, ClockSpeeds{});
            r.yearImages.push_back(out.Data());
            // The events and letters load back to the same bytes.
            const std::vector<uint8_t> events = EventBytes(), letters = LetterBytes();
            ClockSpeeds speeds{};
            const std::vector<uint8_t> image = out.Data();
            if (!ReadGameState(image.data(), image.size(), false, speeds) || EventBytes() != events ||
                LetterBytes() != letters)
                r.roundTrips = false;
        }
        for (const PostedMessage& p : g_MessageQueue.posted)
            ++r.letters[p.letter.type];
        return r;
    }

    std::filesystem::path previous;
    bool dataLoaded = false;
    CMapDefinition map;
};

TEST_F(LivingWorldTest, TheWorldLivesOnItsOwnAndAlikeOnEveryRun) {
    ASSERT_TRUE(dataLoaded);
    const uint32_t years = Years();
    const RunResult first = RunWorld(years);
    std::printf("after %u years\n  event    runs\n", years);
    for (const auto& [type, n] : first.events)
        std::printf("  %7u  %u\n", type, n);
    std::printf("  command  count\n");
    for (const auto& [type, n] : first.commands)
        std::printf("  %7u  %u\n", type, n);
    std::printf("  letter   count\n");
    for (const auto& [type, n] : first.letters)
        std::printf("  %7u  %u\n", type, n);
    EXPECT_TRUE(first.roundTrips);
    // The computer merchants and the control step act: commands flow without any player.
    EXPECT_GT(first.commands.size(), 3u);
    EXPECT_GT(first.letters.size(), 1u);
    // The towns elect their Lord Mayors; the computer merchants and the control step run.
    EXPECT_GT(first.letters.count(BRIEFSINN_MEISTERWAHL_CHRONIK), 0u);
    for (uint32_t type : {EREIGNIS_BM_WAHL, EREIGNIS_CONTROL, EREIGNIS_HANDLER, EREIGNIS_KAPITAENUPDATE,
                          EREIGNIS_AELDERMANNWAHL, EREIGNIS_STADTLOGIK, EREIGNIS_NEUES_KONTOR,
                          EREIGNIS_NEUES_SCHIFF, EREIGNIS_NEUES_GEWERBE, EREIGNIS_PFEFFER})
        EXPECT_GT(first.events.count(type), 0u) << "event type " << type;

    const RunResult second = RunWorld(years);
    ASSERT_EQ(second.yearImages.size(), first.yearImages.size());
    for (size_t y = 0; y < first.yearImages.size(); ++y)
        EXPECT_EQ(second.yearImages[y], first.yearImages[y]) << "year " << y + 1;
}

} // namespace
