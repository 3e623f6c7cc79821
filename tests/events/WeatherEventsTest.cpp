// The daily weather event: storms decided on the host, ice and fog computed alike everywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Rand.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "events/EventQueue.h"
#include "events/WorldEventNotices.h"
#include "fleet/FleetTestSupport.h"
#include "fleet/NavTestSupport.h"
#include "support/TempDir.h"

namespace {

// One storm as read from a placing command, with the day on which it was sent.
struct PlacedStorm {
    uint32_t day;
    uint32_t kind;
    int32_t x, y;
};

// Keeps a single weather event in m_slot and runs it for whichever day a test asks. The notices go
// to the recording view, the storms to the session's outgoing block.
class WeatherEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFleetWorld(6, 2);
        // Each town's letter equals its index, so a test can change townMapInfoTable[5] and look
        // at towns[5] for the effect.
        for (uint32_t t = 0; t < 6; ++t)
            g_World.towns[t].letter = static_cast<uint8_t>(t);
        g_GameSettings.Reset();
        // Player 0 is the host, the side that decides storms.
        g_Session.localPlayerId = 0;
        g_World.startTick = 0;
        SetViewNotify(&notices);
        // A wide open sea under the whole map.
        NavChart chart = NavChart::Open(600, 600);
        chart.points.push_back({1, 1});
        g_SeaNavigation = new CSeaNavigation();
        // A failure here skips the test body, so no test runs without a chart.
        ASSERT_TRUE(chart.LoadInto(*g_SeaNavigation));
        g_EventQueue.Schedule(20, EREIGNIS_WETTERKONTROLLE, &m_slot);
        crt::srand(7);
    }
    void TearDown() override {
        // Comes first, because the view is a member that dies with the fixture.
        SetViewNotify(nullptr);
        g_Session.outgoing.Init();
        g_FleetManager.Reset(0, 0);
        ResetSeaNavigation();
        g_GameSettings.Reset();
        TearDownMerchantWorld();
    }
    // Runs the weather on the day of the year given (year 1), then places the storms it sent.
    std::vector<PlacedStorm> RunDay(uint32_t day) {
        // Date, tick and due are all set by hand, so days can be run in any order or repeated. Day
        // 90 runs at (365 + 90) * 256 + 20 = 116500.
        g_World.dayOfYear = static_cast<uint16_t>(day);
        g_World.tick = (DAYS_PER_YEAR + day) * TICKS_PER_DAY + 20;
        g_EventQueue.GetEvent(m_slot)->due = g_World.tick;
        g_EventQueue.Dispatch(g_World.tick);
        std::vector<PlacedStorm> out;
        for (uint32_t i = 0; i < g_Session.outgoing.count; ++i) {
            GameCommand& c = g_Session.outgoing.commands[i];
            if (c.type != CMD_PLACE_WEATHER) continue;
            // The fields are read before the command is executed. Executing it puts the storm into
            // the weather cells, where later days have to keep their distance from it.
            out.push_back({day, c.GetByte(4), c.GetU16(12), c.GetU16(16)});
            c.Execute();
        }
        // Empties the block, so the next day returns only its own storms.
        g_Session.outgoing.Init();
        // Storms last a few days; let them pass.
        for (WeatherCell& cell : g_FleetManager.weatherCells)
            if (!cell.IsFree(g_FleetManager.GetShipCount()) && cell.lifetime < 256 * 4)
                cell.Reset();
            else if (!cell.IsFree(g_FleetManager.GetShipCount()))
                cell.lifetime -= 256;
        // The loop has aged the cells by a day: one with 1100 ticks left now has 844, and as that
        // is under 1024 the next run clears it.
        return out;
    }

    TempDir dir;
    RecordingWorldNotices notices;
    uint16_t m_slot = EVENT_NONE;
};

TEST_F(WeatherEventsTest, StormsComeOnTheirDaysWithTheirKindsAndKeepTheirDistance) {
    std::vector<PlacedStorm> all;
    for (uint32_t day = 0; day < DAYS_PER_YEAR; ++day) {
        const std::vector<PlacedStorm> today = RunDay(day);
        all.insert(all.end(), today.begin(), today.end());
        // Storms of the same day stand apart, as do storms still in use.
        for (size_t a = 0; a < today.size(); ++a)
            for (size_t b = a + 1; b < today.size(); ++b) {
                const int64_t dx = today[a].x - today[b].x, dy = today[a].y - today[b].y;
                // The distance is compared squared, about 70.7 units: storms 50 apart on both axes
                // give exactly 5000 and pass.
                EXPECT_GE(dx * dx + dy * dy, 5000);
            }
    }
    // Without storms the checks below would pass without testing anything.
    ASSERT_FALSE(all.empty());
    bool summer = false, winter = false;
    for (const PlacedStorm& s : all) {
        if (s.kind == 2) {
            winter = true;
            // Days 1, 4, 7 and so on. They leave remainder 1 by 3, so they never meet the days of
            // the other kinds.
            EXPECT_EQ((s.day + 2) % 3, 0u) << s.day;
        } else {
            summer = true;
            EXPECT_TRUE(s.day >= 90 && s.day < 334 && s.day % 3 == 0) << s.day;
            // Day 90 is a multiple of 9 and brings kind 1; day 93 is not and brings kind 0.
            EXPECT_EQ(s.kind, s.day % 9 == 0 ? 1u : 0u) << s.day;
        }
    }
    EXPECT_TRUE(summer);
    EXPECT_TRUE(winter);
}

TEST_F(WeatherEventsTest, NoStormWhenTheBlockIsNearlyFullOrOnAClient) {
    // Leaves four free places in the block, too few for the event to add a storm.
    for (uint32_t i = 0; i < BLOCK_COMMANDS - 4; ++i)
        g_Session.outgoing.Append(GameCommand{});
    // Written out because RunDay would run and empty the block that has to stay full here.
    for (uint32_t day = 90; day < 334; day += 3) {
        g_World.dayOfYear = static_cast<uint16_t>(day);
        g_World.tick = (DAYS_PER_YEAR + day) * TICKS_PER_DAY + 20;
        g_EventQueue.GetEvent(m_slot)->due = g_World.tick;
        g_EventQueue.Dispatch(g_World.tick);
    }
    EXPECT_EQ(g_Session.outgoing.count, BLOCK_COMMANDS - 4);
    // The block is emptied first, so that on the client only the player number can be what
    // prevents storms.
    g_Session.outgoing.Init();
    g_Session.localPlayerId = 1;
    for (uint32_t day = 0; day < DAYS_PER_YEAR; ++day)
        EXPECT_TRUE(RunDay(day).empty());
}

TEST_F(WeatherEventsTest, HarboursFreezeInWinterAndOpenInSpring) {
    // Town 5 lies furthest east: the coldest.
    townMapInfoTable[5].approachX = 1700;
    townMapInfoTable[5].approachY = 100;
    bool frozen = false;
    // Frost depends on chance, so the day is not fixed. The loop stops on the first frozen day and
    // the mark is checked in that state; the second loop carries on into January only if needed.
    for (uint32_t day = 333; day < DAYS_PER_YEAR && !frozen; ++day) {
        RunDay(day);
        frozen = g_World.towns[5].iceState & 0x80;
    }
    for (uint32_t day = 0; day < 32 && !frozen; ++day) {
        RunDay(day);
        frozen = g_World.towns[5].iceState & 0x80;
    }
    EXPECT_TRUE(frozen);
    EXPECT_TRUE(g_World.towns[5].eventMarks & 0x4) << "the harbour is impeded";
    // The weather event itself is kept and moves on a day each run.
    EXPECT_EQ(g_EventQueue.GetEvent(m_slot)->type, EREIGNIS_WETTERKONTROLLE);
    RunDay(59);
    EXPECT_EQ(g_World.towns[5].iceState, 1) << "March opens the harbours";
    EXPECT_EQ(g_World.towns[5].iceStateNext, 6);
    // Running day 58 after day 59 works because RunDay sets the date itself. Every town must then
    // be without frost and without the mark 0x4.
    RunDay(58);
    for (uint32_t t = 0; t < 6; ++t) {
        EXPECT_EQ(g_World.towns[t].frostLevel, 0);
        EXPECT_FALSE(g_World.towns[t].eventMarks & 0x4);
    }
}

TEST_F(WeatherEventsTest, AFrozenPortGetsItsThawAndTheNews) {
    townMapInfoTable[5].approachX = 1700;
    townMapInfoTable[5].approachY = 100;
    // The news is looked at only between winters, so a winter always runs to its end: days 333 to
    // 364, then 0 to 39.
    for (uint32_t year = 0; year < 6 && notices.news.empty(); ++year)
        for (uint32_t day = 333; day < DAYS_PER_YEAR + 40; ++day)
            RunDay(day % DAYS_PER_YEAR);
    ASSERT_FALSE(notices.news.empty());
    EXPECT_NE(notices.news[0].find("is frozen."), std::string::npos);
    bool thaw = false;
    for (uint16_t s = g_EventQueue.GetHead(); s < g_EventQueue.GetCapacity();
         s = g_EventQueue.GetEvent(s)->next)
        thaw |= g_EventQueue.GetEvent(s)->type == EREIGNIS_EISFELDENDE;
    const bool pending = std::any_of(g_World.towns.get(), g_World.towns.get() + 6,
                                     [](const CTown& t) { return (t.flags & 0x4000000) != 0; });
    // Reads as an implication: if a town still carries the flag, an event that ends the ice must
    // be in the queue. With no flag set, nothing is required.
    EXPECT_TRUE(thaw || !pending);
}

TEST_F(WeatherEventsTest, FogMovesBetweenTownsInTheMildSeasonOnly) {
    std::vector<uint8_t> fogTowns;
    for (uint32_t day = 60; day < 120; day += 4) {
        RunDay(day);
        // fairTown holds the town that has the fog; 255 means none. The check also guards the
        // index on the next line.
        ASSERT_LT(g_World.fairTown, 6);
        EXPECT_TRUE(g_World.towns[g_World.fairTown].eventMarks & 0x1);
        if (!fogTowns.empty()) {
            // The samples are four days apart, and by then the fog must have moved to another
            // town.
            EXPECT_NE(fogTowns.back(), g_World.fairTown);
        }
        fogTowns.push_back(g_World.fairTown);
    }
    RunDay(340);
    EXPECT_EQ(g_World.fairTown, 255);
    for (uint32_t t = 0; t < 6; ++t)
        EXPECT_FALSE(g_World.towns[t].eventMarks & 0x1);
}

} // namespace
