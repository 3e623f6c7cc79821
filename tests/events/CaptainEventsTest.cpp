/*
 * Checks how captain events change the world when the event queue is dispatched: topping up the
 * captains for hire, a captain's farewell, and hiring one away from another owner's ship. Each
 * test queues an event, writes its payload by byte offset, dispatches, and reads the same slot
 * again. That slot then holds a new due tick, has become a follow-up event, or is EVENT_FREE once
 * the work is over. Time moves only when a test sets g_World.tick, so a later step needs the tick
 * put at the slot's due first.
 */
#include <gtest/gtest.h>

#include "events/CaptainEvents.h"
#include "events/EventQueue.h"
#include "events/PlayerMessage.h"
#include "fleet/FleetTestSupport.h"
#include "fleet/PersonRecord.h"
#include "support/CommandFixture.h"
#include "support/FleetBuilders.h"
#include "support/TempDir.h"
#include "world/Town.h"
#include "world/WorldTestSupport.h"

namespace {

class CaptainEventsTest : public CommandFixture {
public:
    void SetUp() override {
        SetUpFleetWorld(10, 3);
        g_World.tick = 1300 * TICKS_PER_YEAR + 100 * TICKS_PER_DAY;
        g_World.UpdateDate();
    }
    void TearDown() override {
        CommandFixture::TearDown();
        TearDownMerchantWorld();
    }
    // Puts the new ship at the head of its owner's list. The old head must go into nextOfOwner
    // before firstShip is overwritten, or the owner's other ships drop out of the list.
    uint16_t OwnShip(uint8_t owner, uint8_t town) {
        const uint16_t ship = MakePortShip(owner, town, true);
        CShip& s = g_FleetManager.ships[ship];
        s.nextOfOwner = M(owner).firstShip;
        M(owner).firstShip = ship;
        return ship;
    }
    // FindCaptainFor gives a record index, and one at or above pirateCapacity means nobody was
    // found. merchantCount is one past the last merchant index, so the question is put for no real
    // merchant.
    static uint32_t TownsWithCaptains() {
        uint32_t n = 0;
        for (uint32_t t = 0; t < g_World.townCount; ++t)
            n += g_World.towns[t].FindCaptainFor(g_World.merchantCount) < g_FleetManager.pirateCapacity;
        return n;
    }
    TempDir dir;
};

TEST_F(CaptainEventsTest, EnoughTownsWithCaptainsMakeTheUpdateWaitAWeek) {
    for (uint32_t t = 0; t < 8; ++t)
        g_World.towns[t].AddNewCaptain(0);
    const uint16_t s = AddEvent(EREIGNIS_KAPITAENUPDATE, g_World.tick);
    const uint32_t now = g_World.tick;
    g_EventQueue.Dispatch(now);
    EXPECT_EQ(Ev(s).due, now + TICKS_PER_WEEK);
    EXPECT_EQ(TownsWithCaptains(), 8u);
}

TEST_F(CaptainEventsTest, TooFewCaptainsBringANewOneAndPirates) {
    const uint16_t s = AddEvent(EREIGNIS_KAPITAENUPDATE, g_World.tick);
    Ev(s).SetU32(8, 3);
    Ev(s).SetU32(12, 17);
    const uint32_t now = g_World.tick;
    g_EventQueue.Dispatch(now);
    // 512 ticks are two days of 256 ticks, so a shortage is looked at again sooner than the week
    // above.
    EXPECT_EQ(Ev(s).due, now + 512);
    // One new captain for hire; the new pirate's record may serve for hire as well.
    EXPECT_GE(TownsWithCaptains(), 1u);
    EXPECT_LE(TownsWithCaptains(), 2u);
    uint32_t pirates = 0;
    for (uint32_t t = 0; t < g_World.townCount; ++t)
        pirates += g_World.towns[t].FindPirateForPlayer() < g_FleetManager.pirateCapacity;
    EXPECT_LE(pirates, 1u);
}

TEST_F(CaptainEventsTest, ACaptainAtSeaLeavesWhenHisShipIsInTown) {
    const uint16_t ship = OwnShip(1, 2);
    CShip& sh = g_FleetManager.ships[ship];
    const uint16_t record = sh.captain;
    // In state 2 the farewell cannot finish: the event comes back 64 ticks later and the captain
    // keeps his post. Once the state is 0, the next dispatch empties the ship and frees the slot.
    sh.state = 2;
    const uint16_t s = AddEvent(EREIGNIS_KAPITAEN_ABSCHIED, g_World.tick);
    Ev(s).SetU32(8, ship);
    Ev(s).SetU32(12, record);
    const uint32_t now = g_World.tick;
    g_EventQueue.Dispatch(now);
    EXPECT_EQ(Ev(s).due, now + 64);
    EXPECT_EQ(sh.captain, record);
    sh.state = 0;
    g_World.tick = Ev(s).due;
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(Ev(s).type, EVENT_FREE);
    EXPECT_EQ(g_FleetManager.ships[ship].captain, SHIP_NONE);
}

TEST_F(CaptainEventsTest, TheEventFollowsTheCaptainToAnotherShip) {
    const uint16_t first = OwnShip(1, 2);
    const uint16_t second = OwnShip(2, 3);
    const uint16_t record = g_FleetManager.ships[second].captain;
    // The event names the first ship but the record of the captain on the second, so the record
    // decides and the ship number is rewritten. State 9 keeps the farewell from finishing in this
    // dispatch, which leaves the slot readable.
    g_FleetManager.ships[second].state = 9;
    const uint16_t s = AddEvent(EREIGNIS_KAPITAEN_ABSCHIED, g_World.tick);
    Ev(s).SetU32(8, first);
    Ev(s).SetU32(12, record);
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(Ev(s).U32(8), second);
    EXPECT_EQ(Ev(s).type, EREIGNIS_KAPITAEN_ABSCHIED);
}

TEST_F(CaptainEventsTest, Poaching) {
    struct Case {
        uint32_t offer;
        int32_t cash;
        uint8_t letter;
        bool succeeds;
    };
    // An offer of 100 fails despite ample cash, 50000 fails with only 1000 to pay it, and 50000
    // out of 100000 succeeds and leaves 50000.
    for (const Case& c : {Case{100, 100000, BRIEFSINN_KAPITAEN_KEININERESSE, false},
                          Case{50000, 1000, BRIEFSINN_KAPITAEN_ZUBILLIG, false},
                          Case{50000, 100000, BRIEFSINN_KAPITAEN_BEWERBUNG, true}}) {
        g_EventQueue.Clear();
        g_MessageQueue.posted.clear();
        const uint16_t ship = OwnShip(1, 2);
        CShip& sh = g_FleetManager.ships[ship];
        sh.level = 0;
        // Kept now because sh.captain is SHIP_NONE after a success.
        const uint16_t record = sh.captain;
        M(0).cash = c.cash;
        const uint16_t s = AddEvent(EREIGNIS_KAPITAEN_ABWERBEN, g_World.tick);
        Ev(s).SetU32(8, ship);
        Ev(s).SetU32(12, record);
        Ev(s).SetU32(16, c.offer);
        Ev(s).SetU32(20, 0);
        const uint32_t now = g_World.tick;
        g_EventQueue.Dispatch(now);
        EXPECT_EQ(CountLetters(c.letter), 1u) << c.offer;
        if (!c.succeeds) {
            EXPECT_EQ(Ev(s).type, EVENT_FREE);
            continue;
        }
        EXPECT_EQ(CountLetters(BRIEFSINN_KAPITAEN_KUENDIGUNG), 1u);
        EXPECT_EQ(M(0).cash, c.cash - static_cast<int32_t>(c.offer));
        EXPECT_EQ(Ev(s).type, EREIGNIS_KAPITAEN_FREIGEBEN);
        EXPECT_EQ(Ev(s).due, now + 3584);
        EXPECT_EQ(g_FleetManager.ships[ship].captain, SHIP_NONE);
        EXPECT_EQ(g_World.towns[2].FindCaptainFor(0), record);
        // In the tavern he waits for his new master, and is free for all after a while.
        g_World.tick = Ev(s).due;
        g_EventQueue.Dispatch(g_World.tick);
        EXPECT_EQ(g_FleetManager.pirates[record].merchant, 255);
        EXPECT_EQ(Ev(s).type, EREIGNIS_KAPITAEN_FREIGEBEN);
        // Hired away: the event ends.
        ASSERT_TRUE(g_World.towns[2].RemoveCaptain(record));
        g_World.tick = Ev(s).due;
        g_EventQueue.Dispatch(g_World.tick);
        EXPECT_EQ(Ev(s).type, EVENT_FREE);
    }
}

TEST(CaptainDemandTest, BySkillAndShip) {
    EXPECT_EQ(CaptainDemand(0, 0), 3000);
    // Skill counts in whole steps of 50: 149 / 50 gives 2, so the sum is 1000 + 2000 + 3000 =
    // 6000. With 750 and 3 it is 7500 + 3000 + 3000 = 13500.
    EXPECT_EQ(CaptainDemand(149, 2), 2 * 500 + 2000 + 3000);
    EXPECT_EQ(CaptainDemand(750, 3), 15 * 500 + 3000 + 3000);
}

} // namespace
