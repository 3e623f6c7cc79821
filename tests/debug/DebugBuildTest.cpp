/*
 * Runs the debug commands for building and for town offices against one construction town and
 * checks the queues, building counts and merchant fields they leave behind. The tests prepare the
 * town through T(), call RunDebugCommand with a Context and read the outcome from the same global
 * world. Chain and CountOf turn the building table into values that can be compared. A networked
 * context must be refused with the state unchanged.
 */
#include <gtest/gtest.h>

#include <vector>

#include "commands/Session.h"
#include "debug/DebugCommands.h"
#include "world/ConstructionSupport.h"

namespace {

// The construction town with the debug window's selection on it.
class DebugBuildTest : public ConstructionWorld {
protected:
    void SetUp() override {
        // The base set-up goes first so that the values below override what it puts into the town.
        ConstructionWorld::SetUp();
        g_Session.localMerchantIndex = 0;
        g_Session.flags = SESSION_SINGLE;
        T().treasury = 10000000;
        T().lordMayor = 1;
    }
    void TearDown() override {
        // The session is a global, so its flags would otherwise carry over into the next test.
        g_Session.Reset();
        ConstructionWorld::TearDown();
    }
    static DebugCommandContext Context(bool networked = false) {
        DebugCommandContext c;
        c.town = kTown;
        c.merchant = 0;
        c.networked = networked;
        return c;
    }
    static std::vector<uint16_t> Chain(uint16_t head) {
        std::vector<uint16_t> out;
        // An index at or past buildingCount, such as the end mark 0xFFFF, ends the walk. The
        // counter n stops it after buildingCount steps even if the links form a ring.
        for (uint32_t i = head, n = 0; i < T().buildingCount && n < T().buildingCount; i = T().buildings[i].next, ++n)
            out.push_back(static_cast<uint16_t>(i));
        return out;
    }
    // Scans the whole table instead of one chain, so a building counts whichever list it hangs on.
    static uint32_t CountOf(uint8_t type, uint8_t owner) {
        uint32_t n = 0;
        for (uint32_t i = 0; i < T().buildingCount; ++i)
            if (T().buildings[i].type == type && T().buildings[i].owner == owner) ++n;
        return n;
    }
};

TEST_F(DebugBuildTest, FinishingTheWallPlansTheNextStageAndBuildsItToItsLastDay) {
    CTown& t = T();
    // Stage 0 stands; stage 1 runs up-right through a gate.
    t.plotMap.wallStageStart[0] = {255, 255};
    // Only the pair 255, 255 makes a stage count as standing; with 5, 5 in all four entries the
    // next test gets stage 255, meaning none.
    t.plotMap.wallStageStart[2] = {5, 5};
    t.plotMap.wallStageStart[3] = {5, 5};
    t.plotMap.wallStageStart[1] = {10, 40};
    for (const auto& [x, y, v] : std::vector<std::tuple<int, int, uint8_t>>{{10, 40, 10}, {11, 38, 7}, {14, 32, 10}, {15, 30, 10}})
        Cell(x, y) = v;
    // The builder the entry names is the merchant of the town's number.
    g_World.GetOrCreateKontor(kTown, kTown, true);
    // The entry tops up only the low bits of the stocks: a gate needs a town with timber.
    GiveMaterials(t.goods, 55, 2);
    ASSERT_EQ(t.GetExpansionStage(), 0);

    EXPECT_FALSE(RunDebugCommand(ID_DEBUG_FINISHWALL, Context(true)));
    EXPECT_EQ(t.wallPlanHead, 0xFFFF);

    ASSERT_TRUE(RunDebugCommand(ID_DEBUG_FINISHWALL, Context()));
    EXPECT_EQ(t.wallPlanHead, 0xFFFF) << "every piece and the gate were ordered";
    // The plan was empty before the run too, so the four queue entries, one for each cell set
    // above, are what show that the orders were placed.
    const std::vector<uint16_t> building = Chain(t.constructionQueueHead);
    EXPECT_EQ(building.size(), 4u);
    for (uint16_t e : building)
        EXPECT_EQ(t.buildings[e].work, 1) << "one day left";
}

TEST_F(DebugBuildTest, FinishingTheWallDoesNothingBeforeTheFirstStage) {
    CTown& t = T();
    for (uint32_t s = 0; s < 4; ++s)
        t.plotMap.wallStageStart[s] = {5, 5};
    ASSERT_EQ(t.GetExpansionStage(), 255);
    EXPECT_FALSE(RunDebugCommand(ID_DEBUG_FINISHWALL, Context()));
    EXPECT_EQ(t.wallPlanHead, 0xFFFF);
    EXPECT_EQ(t.constructionQueueHead, 0xFFFF);
}

TEST_F(DebugBuildTest, AutomaticBuildingBuildsWhatTheTownMakesWellAndHomesForItsWorkers) {
    CTown& t = T();
    // Only the brewery produces well enough; the kontor is merchant 1's.
    t.slots[6].baseValue = 251;
    // The limit lies between the two values: 251 gets a building, 250 does not.
    t.slots[8].baseValue = 250;
    GiveMaterials(t.goods, 6);
    EXPECT_FALSE(RunDebugCommand(ID_DEBUG_AUTOBUILD, Context(true)));
    EXPECT_EQ(CountOf(6, 1), 0u);

    ASSERT_TRUE(RunDebugCommand(ID_DEBUG_AUTOBUILD, Context()));
    EXPECT_EQ(CountOf(6, 1), 1u);
    EXPECT_EQ(CountOf(8, 1), 0u);
    // One attempt: one house of each class for the town.
    for (uint8_t type : {21, 24, 27})
        EXPECT_EQ(CountOf(type, 255), 1u) << int(type);
}

TEST_F(DebugBuildTest, AutomaticBuildingWithoutAKontorOrAGoodTradeDoesNothing) {
    CTown& t = T();
    EXPECT_FALSE(RunDebugCommand(ID_DEBUG_AUTOBUILD, Context())) << "nothing produces well";
    // With 1000 the trade is good enough, which leaves the missing kontor as the reason for the
    // refusal.
    t.slots[6].baseValue = 1000;
    t.kontorChainHead = 0xFFFF;
    EXPECT_FALSE(RunDebugCommand(ID_DEBUG_AUTOBUILD, Context()));
    EXPECT_EQ(CountOf(6, 1), 0u);
}

TEST_F(DebugBuildTest, FogTogglesAndTheAldermanCandidateTakesHisHomeTown) {
    CTown& t = T();
    // Kept so that the checks show bit 0 alone flipping and a second run restoring it.
    const uint8_t marks = t.eventMarks;
    ASSERT_TRUE(RunDebugCommand(ID_DEBUG_FOG, Context()));
    EXPECT_EQ(t.eventMarks, marks ^ 1);
    ASSERT_TRUE(RunDebugCommand(ID_DEBUG_FOG, Context()));
    EXPECT_EQ(t.eventMarks, marks);
    EXPECT_FALSE(RunDebugCommand(ID_DEBUG_FOG, Context(true)));

    CMerchant& m = g_World.merchants[0];
    m.homeTown = kTown;
    // SetUp made merchant 1 lord mayor; 255 leaves the office without a merchant, so the change to
    // 0 is visible.
    t.lordMayor = 255;
    const float decaying = m.reputationParts[kTown].decaying;
    EXPECT_FALSE(RunDebugCommand(ID_DEBUG_ALDERMANCANDIDATE, Context(true)));
    EXPECT_EQ(t.lordMayor, 255);
    ASSERT_TRUE(RunDebugCommand(ID_DEBUG_ALDERMANCANDIDATE, Context()));
    EXPECT_EQ(t.lordMayor, 0);
    EXPECT_FLOAT_EQ(m.reputationParts[kTown].decaying, decaying + 50.0f);
    EXPECT_EQ(m.residenceMask, 0xFFFFFFFFu);
}

} // namespace
