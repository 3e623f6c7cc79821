// The standard map left running with the world's events: it stays alive, the events post the
// commands they decide on the host, and two runs of the same commands end in the same bytes.
// The length of the run in days comes from KORVADINE_RUN_DAYS (default 400).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

#include "2DLib/IniCache.h"
#include "Rand.h"
#include "commands/ByteStream.h"
#include "commands/GameSettings.h"
#include "commands/MapDefinition.h"
#include "commands/NewGameSetup.h"
#include "commands/SaveGame.h"
#include "commands/Session.h"
#include "commands/StandardGame.h"
#include "commands/StatHistory.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/WorldEventNotices.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

namespace {

uint32_t RunDays() {
    const char* v = std::getenv("KORVADINE_RUN_DAYS");
    const long days = v ? std::strtol(v, nullptr, 10) : 400;
    return days > 0 && days < 10000 ? static_cast<uint32_t>(days) : 400;
}

class WorldEventsRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dataLoaded = LoadStandardGameDataIn(KORVADINE_DATA_DIR, map); }
    static void TearDownTestSuite() { ReleaseStandardGame(); }
    void SetUp() override {
        g_Session.Reset();
        g_MessageQueue.Reset();
        g_StatHistory.Clear();
        g_GameSettings.Reset();
        g_Session.Host(1, false, "", false);
        SetViewNotify(&notices);
    }
    void TearDown() override {
        SetViewNotify(nullptr);
        g_Session.outgoing.FreeChain();
        g_Session.outgoing.Init();
    }
    static std::vector<uint8_t> GameStateBytes() {
        ByteWriter out;
        WriteGameState(out, ClockSpeeds{});
        return out.Data();
    }
    // Builds the world, then runs it day by day; the host's posted commands run after each day.
    std::vector<uint8_t> RunWorld(std::map<uint32_t, uint32_t>& commandsSeen) {
        SetUp();
        crt::srand(2024);
        srand(2024);
        GameSettings s;
        s.startYear = 1300;
        s.priceLevel = 1;
        s.goalKind = 4;
        s.goalValue = 0; // one year
        g_GameSettings = s;
        std::vector<GameCommand> list;
        BuildSetUpCommands(map, s, true, list);
        for (GameCommand c : list)
            c.Execute();
        g_Session.outgoing.FreeChain();
        g_Session.outgoing.Init();
        const uint32_t days = RunDays();
        for (uint32_t d = 0; d < days; ++d) {
            g_World.AdvanceToTick(g_World.tick + TICKS_PER_DAY, 0);
            std::vector<GameCommand> posted;
            for (const CommandBlock* b = &g_Session.outgoing; b; b = b->next)
                for (uint32_t i = 0; i < b->count; ++i)
                    posted.push_back(b->commands[i]);
            g_Session.outgoing.FreeChain();
            g_Session.outgoing.Init();
            for (GameCommand c : posted) {
                ++commandsSeen[c.type];
                if (c.type < 193) c.Execute();
            }
        }
        return GameStateBytes();
    }

    static inline bool dataLoaded = false;
    static inline CMapDefinition map;
    RecordingWorldNotices notices;
};

TEST_F(WorldEventsRunTest, TheWorldLivesAndTwoRunsAgree) {
    ASSERT_TRUE(dataLoaded);
    std::map<uint32_t, uint32_t> first, second;
    const std::vector<uint8_t> a = RunWorld(first);
    std::vector<std::string> ended;
    for (const std::string& n : notices.seen)
        if (n.rfind("won", 0) == 0 || n.rfind("ended", 0) == 0) ended.push_back(n);
    notices.seen = ended;
    // The periodic events keep themselves alive.
    std::map<uint16_t, uint32_t> live;
    for (uint16_t s = g_EventQueue.GetHead(); s < g_EventQueue.GetCapacity();
         s = g_EventQueue.GetEvent(s)->next)
        ++live[g_EventQueue.GetEvent(s)->type];
    for (uint16_t type : {EREIGNIS_WETTERKONTROLLE, EREIGNIS_WERBER, EREIGNIS_KREDITUPDATER,
                          EREIGNIS_STADTANGEBOTE, EREIGNIS_WERFTQUALITAET})
        EXPECT_EQ(live[type], 1u) << type;
    // The game's goal, the score after one year, was decided.
    if (RunDays() > 370) {
        EXPECT_EQ(live[EREIGNIS_ENDBEDINGUNG], 0u);
        EXPECT_EQ(notices.seen.size(), 1u);
    }
    // The host decided storms and loan requests.
    EXPECT_GT(first[CMD_PLACE_WEATHER], 0u);
    EXPECT_GT(first[123], 0u);
    const std::vector<uint8_t> b = RunWorld(second);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(a == b) << "identical commands give identical save bytes";
}

} // namespace
