/*
 * Exercises the yearly town logic, the town actions it starts and the choice of such an action. A
 * logic event holds a list of towns; a dispatch strikes entries from it, may add an action event
 * to the queue and may put commands into the session's outgoing blocks, where the tests count them
 * without running them. The action tests build their event directly and check its effect on the
 * town, the kontors and the letters. The fixture fixes date and random seed, and town 0 is the one
 * League town.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Rand.h"
#include "commands/CommandBlock.h"
#include "commands/Session.h"
#include "events/EventQueue.h"
#include "events/PlayerMessage.h"
#include "events/TownLogicEvents.h"
#include "fleet/PirateNest.h"
#include "fleet/FleetTestSupport.h"
#include "support/CommandFixture.h"
#include "support/TempDir.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/WorldTestSupport.h"

namespace {

// The outgoing commands form a chain of blocks, the first of which lies in the session itself, so
// the count has to follow next until null.
size_t SentOfType(uint32_t type) {
    size_t n = 0;
    for (const CommandBlock* b = &g_Session.outgoing; b; b = b->next)
        for (uint32_t i = 0; i < b->count; ++i)
            n += b->commands[i].type == type;
    return n;
}

class TownLogicEventsTest : public CommandFixture {
public:
    void SetUp() override {
        SetUpFleetWorld(6, 3);
        crt::srand(11);
        SetDay(120);
        g_World.towns[0].flags |= TOWN_HANSEATIC;
        g_World.towns[0].lordMayor = 255; // a council member
    }
    void TearDown() override {
        CommandFixture::TearDown();
        TearDownMerchantWorld();
    }
    static void SetDay(uint32_t day) {
        // Seven ticks into the day: day 120 gives (474500 + 120) * 256 + 7 = 121502727. The odd
        // offset shows whether a new due tick is relative or set to the start of a day.
        g_World.tick = (1300 * 365 + day) * TICKS_PER_DAY + 7;
        g_World.UpdateDate();
    }
    // Value and target are set alike, so the town is unhappy by either measure.
    static void Unhappy(CTown& t) {
        for (uint32_t i = 0; i < 3; ++i) {
            t.satisfaction[i] = -30;
            t.satisfactionTarget[i] = -30;
        }
    }
    // Entry i is the pair of byte 8 + i (the town) and byte 16 + i (its state, here 3). Logic({2,
    // 3}) fills bytes 8 and 9 and pads bytes 10 to 15 with 255, the mark of an empty entry. Towns
    // beyond the eighth are ignored.
    uint16_t Logic(std::vector<uint8_t> towns) {
        const uint16_t s = AddEvent(EREIGNIS_STADTLOGIK, g_World.tick);
        for (uint32_t i = 0; i < 8; ++i) {
            Ev(s).SetU8(8 + i, i < towns.size() ? towns[i] : 255);
            Ev(s).SetU8(16 + i, 3);
        }
        return s;
    }
    size_t CountEvents(uint16_t type) const {
        size_t n = 0;
        // The list ends at a slot number outside the capacity, not at a fixed value.
        for (uint16_t s = g_EventQueue.GetHead(); s < g_EventQueue.GetCapacity(); s = Ev(s).next)
            n += Ev(s).type == type;
        return n;
    }
    TempDir dir;
};

TEST_F(TownLogicEventsTest, BeforeMarchTheLogicWaitsForDay59) {
    SetDay(20);
    const uint16_t s = Logic({2, 3});
    g_EventQueue.Dispatch(g_World.tick);
    // The wait ends at tick 0 of the first day, without the 7 ticks of SetDay, and the town list
    // is left as it was.
    EXPECT_EQ(Ev(s).due, (1300u * 365 + kTownLogicFirstDay) * TICKS_PER_DAY);
    EXPECT_EQ(Ev(s).U8(8), 2);
}

TEST_F(TownLogicEventsTest, LateInTheYearTheNextYearsLogicIsOrdered) {
    SetDay(310);
    const uint16_t s = Logic({2, 3});
    g_EventQueue.Dispatch(g_World.tick);
    // The event is not moved to the next year but freed; its successor is asked for by a command.
    EXPECT_EQ(Ev(s).type, EVENT_FREE);
    EXPECT_EQ(SentOfType(CMD_SCHEDULE_TOWN_LOGIC), 1u);
}

TEST_F(TownLogicEventsTest, AnUnhappyTownTurnsAgainstTheKontorsAndAsksForADiet) {
    Unhappy(g_World.towns[2]);
    const uint16_t s = Logic({0, 2, 3, 4});
    // Read before the dispatch, which overwrites due.
    const uint32_t before = Ev(s).due;
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(Ev(s).U8(8), 255);  // the League town is struck
    EXPECT_EQ(Ev(s).U8(9), 255);  // the town acted on
    EXPECT_EQ(Ev(s).U8(10), 255); // the next two as well
    EXPECT_EQ(Ev(s).U8(11), 255);
    EXPECT_EQ(Ev(s).U8(12), 255);
    EXPECT_EQ(Ev(s).U8(17), 0); // its state byte
    // 2 * 7680 + 23 * 256 + 3 = 21251 ticks, or 83 days and 3 ticks. That is 60 days more than
    // after a content town.
    EXPECT_EQ(Ev(s).due, before + 2 * 7680 + (3 + 20) * 256 + 3);
    ASSERT_EQ(CountEvents(EREIGNIS_AKTIONDERSTADT), 1u);
    EXPECT_EQ(SentOfType(CMD_DIET_REASON), 1u);
}

TEST_F(TownLogicEventsTest, AContentTownOnlyLosesItsPlace) {
    const uint16_t s = Logic({2, 3});
    const uint32_t before = Ev(s).due;
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(Ev(s).U8(8), 255);
    // Town 3 keeps its entry, so it is still there for the next dispatch.
    EXPECT_EQ(Ev(s).U8(9), 3);
    EXPECT_EQ(Ev(s).due, before + 23 * 256 + 3);
    EXPECT_EQ(CountEvents(EREIGNIS_AKTIONDERSTADT), 0u);
}

TEST_F(TownLogicEventsTest, AWantedGoodIsMarkedUntilTheActionEnds) {
    CTown& t = g_World.towns[2];
    t.flags |= 0x200; // unrest
    const uint16_t a = AddEvent(EREIGNIS_AKTIONDERSTADT, g_World.tick);
    Ev(a).SetU8(kActionKind, 0);
    Ev(a).SetU8(kActionTown, 2);
    // The earliest end lies beyond the first recheck: 768 ticks, three days, come before 1000. The
    // first dispatch therefore cannot end the action.
    Ev(a).SetU32(kActionEarliestEnd, g_World.tick + 1000);
    Ev(a).SetU32(kActionLatestEnd, g_World.tick + 5000);
    Ev(a).SetU8(kActionPatience, 1);
    t.markedGood = 5;
    const uint32_t now = g_World.tick;
    g_EventQueue.Dispatch(now);
    EXPECT_EQ(Ev(a).due, now + 768);
    EXPECT_EQ(t.markedGood, 5);
    // Patience is gone in unrest: the action ends after the earliest end and turns on the kontors.
    g_World.tick = now + 1100;
    // Set by hand to 1100 ticks after the start, past the earliest end at 1000 but well before the
    // latest at 5000, so the lost patience decides and not the time limit.
    Ev(a).due = g_World.tick;
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(t.markedGood, 255);
    EXPECT_EQ(Ev(a).U8(kActionKind), 4);
    EXPECT_EQ(Ev(a).due, g_World.tick + 5);
}

TEST_F(TownLogicEventsTest, PlunderTakesHumanKontorsAndWritesWhenAnythingMoved) {
    CKontor* full = g_World.GetOrCreateKontor(0, 2, true);
    CKontor* empty = g_World.GetOrCreateKontor(1, 2, true);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(empty, nullptr);
    // Goods and ship weapons both count as loot, so both must be zero for this kontor to yield
    // nothing and its owner to get no letter.
    for (int32_t& v : empty->goods.stock)
        v = 0;
    for (int32_t& v : empty->goods.shipWeapons)
        v = 0;
    full->goods.stock[3] = 600; // beer: no barrel of the last good, yet something moved
    // Taken before the plunder, as the town may already hold beer; only the gain of 600 is
    // checked.
    const int32_t townBeer = g_World.towns[2].goods.stock[3];
    g_MessageQueue.posted.clear();
    const uint16_t a = AddEvent(EREIGNIS_AKTIONDERSTADT, g_World.tick);
    Ev(a).SetU8(kActionKind, 4);
    Ev(a).SetU8(kActionTown, 2);
    Ev(a).SetU8(kActionRequests, 1);
    // The limit is far off, so it is not what frees the event below.
    Ev(a).SetU32(kActionLatestEnd, g_World.tick + 100000);
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(full->goods.stock[3], 0);
    EXPECT_EQ(g_World.towns[2].goods.stock[3], townBeer + 600);
    ASSERT_EQ(CountLetters(BRIEFSINN_PLUENDERUNG), 1u);
    EXPECT_EQ(g_MessageQueue.posted.back().recipient, 0);
    EXPECT_EQ(Ev(a).type, EVENT_FREE);
}

} // namespace

namespace {

TEST_F(TownLogicEventsTest, AContentTownThreatenedFromTheSeaAsksForHelpAgainstTheStrongestAttack) {
    CTown& t = g_World.towns[2];
    for (uint32_t i = 0; i < 3; ++i)
        t.satisfaction[i] = 30;
    // Slot 1 carries 400 of fighting strength, slot 3 carries 600: slot 3 is the subject.
    for (uint32_t slot : {1u, 3u}) {
        // The fleet manager owns the nests, and it outlives the test; the loop at the end releases
        // them.
        g_FleetManager.townAttacks[slot] = std::make_unique<CPirateNest>();
        for (int32_t k = 0; k < 2; ++k) {
            uint16_t index = SHIP_NONE;
            g_FleetManager.CreateShip(index, 0, SHIPKIND_OWNERLESS);
            g_FleetManager.ships[index].weaponStrength = slot == 1 ? 200 : 300;
            g_FleetManager.townAttacks[slot]->AppendToFleet(index);
        }
    }
    uint8_t subject = 0;
    // The return value is the kind of action, -1 for none, and subject receives the attack slot.
    // Two ships of 300 in slot 3 beat two of 200 in slot 1, so the lower slot number does not win.
    EXPECT_EQ(ChooseTownAction(2, subject), 2);
    EXPECT_EQ(subject, 3);
    // Less content, it does not ask.
    t.satisfaction[1] = 20;
    // One of the three values at 20 is enough to stop the request, though the other two are still
    // 30.
    EXPECT_EQ(ChooseTownAction(2, subject), -1);
    for (auto& nest : g_FleetManager.townAttacks)
        nest.reset();
}

} // namespace
