// Plague, town fire, the harbour thaw and the fires of gunfire, run through the event queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/WorldEventNotices.h"
#include "world/ConstructionSupport.h"

namespace {

// Both masks are kept here as plain bits of the town's flags, and the tests set or read them
// directly.
constexpr uint32_t kPlagueFlag = 0x8;
constexpr uint32_t kFrozen = 0x4000000;

class DisasterEventsTest : public ConstructionWorld {
protected:
    void SetUp() override {
        ConstructionWorld::SetUp();
        // The clock starts at 25600, a multiple of 64 as well as of 256, so the due tick that
        // StartFire rounds down still equals the current tick.
        g_World.tick = 100 * 256;
        SetViewNotify(&notices);
    }
    void TearDown() override {
        // The observer is detached first because notices dies with the fixture, and the global
        // pointer would otherwise dangle.
        SetViewNotify(nullptr);
        g_EventQueue.Clear();
        ConstructionWorld::TearDown();
    }
    // Runs the queue with the clock following it until no event of the type is left.
    static uint32_t RunUntilGone(uint16_t type, uint32_t limit = 100000) {
        // Counts dispatches, not handled events, since one dispatch may run several. A type absent
        // at the start gives 0 and one that never goes away gives the limit, so a comparison with
        // 1 or 51 also proves that the events ended.
        uint32_t runs = 0;
        for (; runs < limit; ++runs) {
            bool any = false;
            for (uint16_t s = g_EventQueue.GetHead(); s < g_EventQueue.GetCapacity();
                 s = g_EventQueue.GetEvent(s)->next)
                any |= g_EventQueue.GetEvent(s)->type == type;
            if (!any) break;
            const uint16_t head = g_EventQueue.GetHead();
            // An overdue head must not pull the clock back, so its due tick counts only when it
            // lies ahead.
            g_World.tick = std::max(g_World.tick, g_EventQueue.GetEvent(head)->due);
            g_EventQueue.Dispatch(g_World.tick);
        }
        return runs;
    }
    static size_t Letters(uint8_t type) {
        return std::count_if(g_MessageQueue.posted.begin(), g_MessageQueue.posted.end(),
                             [type](const PostedMessage& p) { return p.letter.type == type; });
    }
    // Pushes the new building onto the front of the list whose head the caller passes by
    // reference, so the one placed last becomes the head and links to the previous one. The result
    // is an index into buildings, not a pointer.
    static uint16_t Place(uint8_t type, uint8_t x, uint8_t y, uint8_t owner, uint16_t& head) {
        CTown& t = T();
        const uint16_t e = t.AllocBuildingEntry();
        t.buildings[e] = BuildingEntry{x, y, owner, type, head, 0, 0};
        head = e;
        return e;
    }
    // Writes the fire's parameters by byte offset: the starting tick at 8, the limit at 14, the
    // tile at 16 and 17 and the town at 18.
    static ScheduledEvent* StartFire(uint8_t x, uint8_t y, uint16_t most) {
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick & ~63u, EREIGNIS_FEUERINDERSTADT);
        e->SetU32(8, g_World.tick);
        e->SetU16(14, most);
        e->SetU8(16, x);
        e->SetU8(17, y);
        e->SetU8(18, kTown);
        return e;
    }

    RecordingWorldNotices notices;
};

TEST_F(DisasterEventsTest, PlagueWithoutBusinessesTakesTheBeggarsButNeverTheLastOne) {
    CTown& t = T();
    t.classes[CLASS_BEGGARS] = 30;
    // The population must equal the sum of the four classes, here 3030, before the plague starts,
    // or the closing comparison of the two would prove nothing.
    t.population = 200 + 800 + 2000 + 30;
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_SEUCHEINDERSTADT);
    for (int i = 0; i < 4; ++i)
        e->SetU8(8 + i, 63);
    e->SetU32(12, g_World.tick + 20 * 256);
    e->SetU8(22, kTown);
    // The first run is dispatched by hand so that the flag and the letter can be checked while the
    // plague is still active.
    g_World.tick = g_EventQueue.GetEvent(g_EventQueue.GetHead())->due;
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_TRUE(t.flags & kPlagueFlag);
    EXPECT_EQ(Letters(BRIEFSINN_PEST), 1u);
    RunUntilGone(EREIGNIS_SEUCHEINDERSTADT);
    EXPECT_FALSE(t.flags & kPlagueFlag);
    EXPECT_EQ(Letters(BRIEFSINN_PEST), 1u) << "announced once";
    EXPECT_GE(t.classes[CLASS_BEGGARS], 1);
    EXPECT_EQ(t.classes[CLASS_POOR], 2000) << "no business lost a worker";
    EXPECT_EQ(t.population, t.classes[0] + t.classes[1] + t.classes[2] + t.classes[3]);
}

TEST_F(DisasterEventsTest, PlagueKillsWorkersOfTheTownsBusinesses) {
    CTown& t = T();
    t.classes[CLASS_BEGGARS] = 100;
    for (TownBusiness& b : t.slots)
        b.workers = 50;
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_SEUCHEINDERSTADT);
    e->SetU32(12, g_World.tick + 3 * 256);
    e->SetU8(22, kTown);
    RunUntilGone(EREIGNIS_SEUCHEINDERSTADT);
    int32_t workers = 0;
    for (const TownBusiness& b : t.slots)
        workers += b.workers;
    // The town has 21 business slots of 50 workers, 1050 in all. If 10 of them died, 1040 would
    // remain and the poor would have to fall by 40, from 2000 to 1960.
    EXPECT_LT(workers, 21 * 50);
    EXPECT_EQ(2000 - t.classes[CLASS_POOR], 4 * (21 * 50 - workers)) << "four citizens per worker";
}

TEST_F(DisasterEventsTest, PlagueOfAnInvalidTownIsFreedAtOnce) {
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_SEUCHEINDERSTADT);
    e->SetU32(12, g_World.tick + 3 * 256);
    e->SetU8(22, 200);
    // One dispatch is enough, although the tick at offset 12 lies three days ahead.
    EXPECT_EQ(RunUntilGone(EREIGNIS_SEUCHEINDERSTADT), 1u);
    EXPECT_TRUE(g_MessageQueue.posted.empty());
}

TEST_F(DisasterEventsTest, FireSpreadsToFlammableBuildingsOnlyAndBurnsThemDown) {
    CTown& t = T();
    notices.shownTown = kTown;
    // The house stands two tiles from the start of the fire and the merchant's house two tiles
    // further on both axes, while the far house is 30 tiles away on both.
    const uint16_t house = Place(24, 12, 10, 255, t.townBuildingsHead);
    const uint16_t well = Place(40, 10, 10, 255, t.townBuildingsHead); // never burns
    const uint16_t far = Place(24, 40, 40, 255, t.townBuildingsHead);  // out of reach
    const uint16_t kontorHouse = Place(25, 14, 12, 1, K().firstHouse); // the merchant's
    StartFire(10, 10, 5);
    RunUntilGone(EREIGNIS_FEUERINDERSTADT);
    EXPECT_EQ(t.buildings[house].type, 255) << "burnt down";
    EXPECT_EQ(t.buildings[kontorHouse].type, 255);
    EXPECT_EQ(t.buildings[well].type, 40);
    EXPECT_EQ(t.buildings[far].type, 24);
    EXPECT_FALSE(t.flags & TOWN_FIRE);
    EXPECT_EQ(Letters(BRIEFSINN_FEUER), 1u);
    // The merchant's list held just the burnt house, so unlinking it leaves the end mark 0xFFFF as
    // the head.
    EXPECT_EQ(K().firstHouse, 0xFFFF);
    // 50 steps of flames each (the counter going 50 .. 1, then 0) before the collapse.
    EXPECT_EQ(std::count(notices.seen.begin(), notices.seen.end(), "down12,10"), 1);
    // Two buildings burn with 51 reports each, 102 in all; flames on the well or the far house
    // would raise the count.
    EXPECT_EQ(notices.flames.size(), 2u * 51);
}

TEST_F(DisasterEventsTest, FireWithNothingInReachEndsAtOnce) {
    CTown& t = T();
    Place(24, 40, 40, 255, t.townBuildingsHead);
    StartFire(10, 10, 5);
    EXPECT_EQ(RunUntilGone(EREIGNIS_FEUERINDERSTADT), 1u);
    EXPECT_FALSE(t.flags & TOWN_FIRE);
    EXPECT_EQ(Letters(BRIEFSINN_FEUER), 0u);
}

TEST_F(DisasterEventsTest, ThawOpensTheHarbourAndTellsTheNews) {
    T().flags |= kFrozen;
    // One valid town is followed by two invalid ones. Their events must be freed as well, which
    // the empty queue at the end shows.
    for (uint32_t town : {uint32_t{kTown}, 4u, 200u}) {
        g_EventQueue.Schedule(g_World.tick, EREIGNIS_EISFELDENDE)->SetU32(8, town);
        g_EventQueue.Dispatch(g_World.tick);
    }
    EXPECT_FALSE(T().flags & kFrozen);
    ASSERT_EQ(notices.news.size(), 1u) << "towns beyond the count change nothing";
    EXPECT_EQ(notices.news[0], "The port of TownCa is open again.");
    EXPECT_EQ(g_EventQueue.CountActive(), 0u);
}

TEST_F(DisasterEventsTest, TowerFireLeavesAFortificationAsARuin) {
    CTown& t = T();
    notices.shownTown = kTown;
    const uint16_t tower = Place(50, 5, 6, 255, t.defencesHead);
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_TURMFEUER);
    e->SetU16(8, 0xFFFF);
    // The event names the tower by its tile, 5 and 6, while the entry number at offset 8 is left
    // at 0xFFFF.
    e->SetU16(12, 5);
    e->SetU16(14, 6);
    e->SetU8(16, kTown);
    e->SetU8(17, 1);
    const uint32_t start = g_World.tick;
    EXPECT_EQ(RunUntilGone(EREIGNIS_TURMFEUER), 51u);
    // 51 runs have 50 gaps of 5 ticks between them, so the clock moves on by 250.
    EXPECT_EQ(g_World.tick, start + 50 * 5);
    ASSERT_GE(notices.flames.size(), 3u);
    EXPECT_EQ(notices.flames[0], 100);
    EXPECT_EQ(notices.flames[1], 49);
    EXPECT_EQ(notices.flames.back(), 1);
    // Unlike a burnt house, whose entry becomes type 255, the tower keeps its entry and its place
    // in the defences list and changes from type 50 to 54.
    EXPECT_EQ(t.buildings[tower].type, 54);
    EXPECT_EQ(t.defencesHead, tower);
    EXPECT_EQ(t.damagedDefencesHead, 0xFFFF);
    EXPECT_EQ(notices.seen.back(), "placed46");
}

TEST_F(DisasterEventsTest, SiegeFireDestroysAHouseAndSparesWells) {
    CTown& t = T();
    const uint16_t house = Place(27, 3, 3, 255, t.townBuildingsHead);
    const uint16_t well = Place(40, 4, 4, 255, t.townBuildingsHead);
    for (uint16_t entry : {house, well}) {
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_BELAGERUNGSFEUER);
        e->SetU16(8, entry);
        e->SetU8(16, kTown);
        e->SetU8(17, 1);
    }
    RunUntilGone(EREIGNIS_BELAGERUNGSFEUER);
    EXPECT_EQ(t.buildings[house].type, 255);
    EXPECT_EQ(t.buildings[well].type, 40);
    // The well was placed last and so heads the list. Removing the house behind it must leave that
    // head alone.
    EXPECT_EQ(t.townBuildingsHead, well);
}

} // namespace
