/*
 * Tests the event queue from scheduling and dispatch to saving and loading, then its helpers for
 * loans, mayor elections and building auctions. Events sit in numbered pool slots; active ones are
 * linked through next in due order, and free slots form a second list. Many dispatch tests pass
 * their own handler table, whose handlers log to g_runs so that the order can be compared
 * afterwards, while others run the game's handlers. The save tests turn the queue into bytes,
 * shorten or spoil them, and require a failed load to leave the queue as it was. The tests share
 * one global queue, which the fixture clears before and after each.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "../world/WorldTestSupport.h"
#include "commands/ByteStream.h"
#include "events/EventHandlers.h"
#include "events/EventQueue.h"
#include "world/Merchant.h"
#include "world/Town.h"

namespace {

// What the recording handlers saw, in order: (type, slot, due tick when run).
struct Run {
    uint16_t type;
    uint16_t slot;
    uint32_t due;
};
std::vector<Run> g_runs;
// What the spawning handler schedules: an event of type 1 at this tick.
uint32_t g_spawnDue = 0;

// Copies the event's data into the log while the slot is still in use. The result 0 has the event
// freed under AfterHandler::Result; under AfterHandler::Kept it makes no difference, which type 5
// relies on.
uint32_t Record(CEventQueue& q, uint16_t slot) {
    const ScheduledEvent* e = q.GetEvent(slot);
    g_runs.push_back({e->type, slot, e->due});
    return 0;
}

// Schedules one event of type 1, then keeps itself 100 ticks later.
uint32_t SpawnAndKeep(CEventQueue& q, uint16_t slot) {
    Record(q, slot);
    q.Schedule(g_spawnDue, 1);
    // The event is looked up again by its slot after Schedule, because a slot number stays valid
    // when the pool grows. Returning 1 then keeps the event at its new tick.
    q.GetEvent(slot)->due += 100;
    return 1;
}

// Types 0..3 record and free; 4 spawns; 5 records and keeps without moving on.
struct TestTable {
    EventHandlerEntry entries[EVENT_TYPE_COUNT];
    TestTable() {
        // Each type first gets the recording handler, so a test may use other numbers too; 4 and 5
        // are then replaced.
        for (auto& e : entries)
            e = {Record, AfterHandler::Result, 0, false};
        entries[4] = {SpawnAndKeep, AfterHandler::Result, 0, false};
        entries[5] = {Record, AfterHandler::Kept, 0, false};
    }
};

std::vector<uint16_t> ActiveSlots(const CEventQueue& q) {
    std::vector<uint16_t> slots;
    // A link at or above the capacity ends the list. The bound on the size stops the walk if the
    // links form a loop, so a broken list fails a comparison instead of hanging the test.
    for (uint16_t s = q.GetHead(); s < q.GetCapacity() && slots.size() <= q.GetCapacity();
         s = q.GetEvent(s)->next)
        slots.push_back(s);
    return slots;
}

// Also checks the announced size against the bytes written, so each test that saves covers
// GetSaveSize as well.
std::vector<uint8_t> SaveBytes(const CEventQueue& q) {
    ByteWriter out;
    q.Save(out);
    EXPECT_EQ(out.Size(), q.GetSaveSize());
    return out.Data();
}

class EventQueueTest : public ::testing::Test {
protected:
    // The queue and the run log are globals, so what an earlier test left behind would change slot
    // numbers and run counts.
    void SetUp() override {
        ResetWorldSingletons(0);
        g_EventQueue.Clear();
        g_runs.clear();
    }
    void TearDown() override {
        g_EventQueue.Clear();
        g_Session.Reset();
    }
    // This is an alias for the global queue, not a second one, so handlers and helpers that use
    // g_EventQueue see the same events.
    CEventQueue& q = g_EventQueue;
    TestTable table;
};

TEST_F(EventQueueTest, EventsOfOneTickRunInSchedulingOrder) {
    uint16_t a, b, c, d;
    q.Schedule(10, 0, &a);
    q.Schedule(10, 1, &b);
    q.Schedule(5, 2, &c);
    q.Schedule(10, 3, &d);
    EXPECT_EQ(ActiveSlots(q), (std::vector<uint16_t>{c, a, b, d}));
    // At tick 9 just the event due at 5 runs. The three due at 10 follow in the next dispatch, in
    // the order they were scheduled.
    q.Dispatch(9, table.entries);
    ASSERT_EQ(g_runs.size(), 1u);
    q.Dispatch(10, table.entries);
    ASSERT_EQ(g_runs.size(), 4u);
    EXPECT_EQ(g_runs[1].slot, a);
    EXPECT_EQ(g_runs[2].slot, b);
    EXPECT_EQ(g_runs[3].slot, d);
    EXPECT_EQ(q.CountActive(), 0u);
}

TEST_F(EventQueueTest, ResortedEventGoesBehindEventsOfTheSameTick) {
    uint16_t first, second, third;
    q.Schedule(5, 0, &first);
    q.Schedule(20, 1, &second);
    q.Schedule(20, 2, &third);
    // Changing due in place leaves the list unsorted until SortHead moves the head to its new
    // position. Each change in this test is therefore made to the event that is the head at that
    // moment.
    q.GetEvent(first)->due = 20;
    q.SortHead();
    EXPECT_EQ(ActiveSlots(q), (std::vector<uint16_t>{second, third, first}));
    // A due tick of 21 puts this event behind both events due at 20.
    q.GetEvent(second)->due = 21;
    q.SortHead();
    EXPECT_EQ(ActiveSlots(q), (std::vector<uint16_t>{third, first, second}));
}

TEST_F(EventQueueTest, HandlerSchedulingForItsOwnTickRunsInTheSameDispatchAfterIt) {
    uint16_t other;
    q.Schedule(50, 4);
    q.Schedule(50, 0, &other);
    g_spawnDue = 50;
    q.Dispatch(50, table.entries);
    ASSERT_EQ(g_runs.size(), 3u);
    EXPECT_EQ(g_runs[0].type, 4);
    EXPECT_EQ(g_runs[1].slot, other); // scheduled earlier for the same tick
    EXPECT_EQ(g_runs[2].type, 1);     // the new one, behind both
    ASSERT_EQ(q.CountActive(), 1u);
    // The spawner moved itself from 50 to 150, beyond the dispatched tick, so it is the one event
    // left.
    EXPECT_EQ(q.GetEvent(q.GetHead())->due, 150u);
}

TEST_F(EventQueueTest, EventScheduledBeforeTheRunningOneIsNotLost) {
    uint16_t spawner, later;
    q.Schedule(100, 4, &spawner);
    q.Schedule(500, 0, &later);
    g_spawnDue = 40; // before the running event's own tick
    q.Dispatch(100, table.entries);
    // The new event ran too (it was due), and the spawner was kept, not the new event freed
    // in its place.
    ASSERT_EQ(g_runs.size(), 2u);
    EXPECT_EQ(g_runs[1].type, 1);
    EXPECT_EQ(ActiveSlots(q), (std::vector<uint16_t>{spawner, later}));
    EXPECT_EQ(q.GetEvent(spawner)->due, 200u);

    g_runs.clear();
    // The spawner runs at 200 and moves on to 300, the later event stays at 500 and the new one is
    // due at 1000, so the new one comes third.
    g_spawnDue = 1000; // after the spawner's next tick: it waits
    q.Dispatch(200, table.entries);
    ASSERT_EQ(q.CountActive(), 3u);
    EXPECT_EQ(q.GetEvent(ActiveSlots(q)[2])->due, 1000u);
}

TEST_F(EventQueueTest, KeptEventStillDueRunsAgainInTheSameDispatch) {
    // A phase handler: the first two runs change phase only, the third moves the event on.
    table.entries[6] = {[](CEventQueue& queue, uint16_t slot) -> uint32_t {
                            ScheduledEvent* e = queue.GetEvent(slot);
                            e->SetU8(8, static_cast<uint8_t>(e->U8(8) + 1));
                            // The phase byte goes from 0 to 3 in three runs at tick 7. The third
                            // moves the event to 107, past the dispatched tick 9, and that ends
                            // the dispatch.
                            if (e->U8(8) == 3) e->due += 100;
                            return 1;
                        },
                        AfterHandler::Kept, 0, false};
    uint16_t s;
    q.Schedule(7, 6, &s);
    q.Dispatch(9, table.entries);
    EXPECT_EQ(q.GetEvent(s)->U8(8), 3u);
    EXPECT_EQ(q.GetEvent(s)->due, 107u);
}

TEST_F(EventQueueTest, KeptEventThatNeverMovesOnEndsAtTheRunLimit) {
    uint16_t s;
    q.Schedule(7, 5, &s);
    q.Dispatch(9, table.entries);
    // The queue gives up after 2 to the power of 20 runs, 1048576, and leaves the event scheduled
    // at its old tick instead of freeing it.
    EXPECT_EQ(g_runs.size(), 1u << 20);
    EXPECT_EQ(q.GetEvent(s)->due, 7u);
    EXPECT_EQ(q.CountActive(), 1u);
}

TEST_F(EventQueueTest, HotseatPlayerEventsStayOnlyInAHotseatGame) {
    // The game's table with a type-20 handler that always asks to stay.
    std::array<EventHandlerEntry, EVENT_TYPE_COUNT> table;
    std::copy(GetEventHandlerTable(), GetEventHandlerTable() + EVENT_TYPE_COUNT, table.begin());
    table[EREIGNIS_HOTSEATSPIELER].handler = [](CEventQueue& queue, uint16_t slot) -> uint32_t {
        queue.GetEvent(slot)->due += 1;
        return 1;
    };
    uint16_t s;
    q.Schedule(5, EREIGNIS_HOTSEATSPIELER, &s);
    g_Session.hotseatClock = 1;
    q.Dispatch(5, table.data());
    EXPECT_EQ(q.GetEvent(s)->type, EREIGNIS_HOTSEATSPIELER);
    // The handler still returns 1 here, yet the event is freed, so for this type the session's
    // hotseat clock overrules the handler's result.
    g_Session.hotseatClock = 0;
    q.Dispatch(6, table.data());
    EXPECT_EQ(q.GetEvent(s)->type, EVENT_FREE);
    EXPECT_EQ(q.CountActive(), 0u);
}

TEST_F(EventQueueTest, PoolGrowsBy128AndKeepsSlots) {
    std::vector<uint16_t> slots;
    for (uint32_t i = 0; i < 128; ++i) {
        uint16_t s;
        // Each event is due earlier than the one before and so becomes the new head. Slots are
        // handed out in order while the list runs the other way, which shows that slot numbers do
        // not depend on due ticks.
        ASSERT_NE(q.Schedule(1000 - i, 0, &s), nullptr);
        q.GetEvent(s)->SetU32(8, i);
        slots.push_back(s);
    }
    EXPECT_EQ(q.GetCapacity(), 128);
    uint16_t extra;
    // The 129th event finds the pool full, so it grows from 128 to 256 slots and the event takes
    // slot 128, the first new one.
    q.Schedule(5000, 1, &extra);
    EXPECT_EQ(q.GetCapacity(), 256);
    EXPECT_EQ(extra, 128);
    for (uint32_t i = 0; i < 128; ++i) {
        EXPECT_EQ(q.GetEvent(slots[i])->U32(8), i);
        EXPECT_EQ(q.GetEvent(slots[i])->due, 1000 - i);
    }
    EXPECT_EQ(q.CountActive(), 129u);
    // Slot 256 is the first one past the end, and asking for it gives null.
    EXPECT_EQ(q.GetEvent(256), nullptr);
}

TEST_F(EventQueueTest, FreedSlotsAreReusedLastFreedFirst) {
    uint16_t a, b, c;
    q.Schedule(1, 0, &a);
    q.Schedule(2, 0, &b);
    q.Schedule(30, 0, &c);
    q.Dispatch(2, table.entries); // frees a, then b
    uint16_t next;
    q.Schedule(40, 1, &next);
    // The free list works as a stack: b was freed last and comes back first, then a. After that
    // slot 3 follows, the first that was never used.
    EXPECT_EQ(next, b);
    q.Schedule(41, 1, &next);
    EXPECT_EQ(next, a);
    q.Schedule(42, 1, &next);
    EXPECT_EQ(next, 3);
    EXPECT_EQ(q.GetCapacity(), 128);
}

TEST_F(EventQueueTest, UnknownTypesAreFreedWhenDue) {
    uint16_t s;
    q.Schedule(3, 58, &s);
    // The second type is the highest 16-bit number. It must be freed in the same way and not be
    // used as an index into the handler table.
    q.Schedule(3, 0xFFFF);
    q.Dispatch(3);
    EXPECT_EQ(q.CountActive(), 0u);
    EXPECT_EQ(q.GetEvent(s)->type, EVENT_FREE);
}

// One case per row: an event of the type is scheduled at due with param12 at offset 12, and must
// be due at expected after a single run.
struct PeriodCase {
    uint16_t type;
    uint32_t due;
    uint32_t param12;
    uint32_t expected;
};

class EventPeriodTest : public EventQueueTest, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(EventPeriodTest, PeriodicEventsMoveOn) {
    const PeriodCase& c = GetParam();
    uint16_t s;
    q.Schedule(c.due, c.type, &s)->SetU32(12, c.param12);
    q.Dispatch(c.due);
    EXPECT_EQ(q.GetEvent(s)->type, c.type);
    EXPECT_EQ(q.GetEvent(s)->due, c.expected);
}

// The control event moves on by 2560 ticks, ten days, and the shipyard quality event by 1792,
// seven days. The sailor event goes to the next tick that leaves 48 when divided by 64, strictly
// after its own: 255 gives 304, 304 gives 368 and 497 gives 560. The new business event takes its
// period from offset 12, so 700 + 23808 is 24508.
INSTANTIATE_TEST_SUITE_P(Types, EventPeriodTest,
                         ::testing::Values(PeriodCase{EREIGNIS_CONTROL, 1000, 0, 3560},
                                           PeriodCase{EREIGNIS_WERFTQUALITAET, 1000, 0, 2792},
                                           PeriodCase{EREIGNIS_NEUESEELEUTE, 255, 0, 304},
                                           PeriodCase{EREIGNIS_NEUESEELEUTE, 304, 0, 368},
                                           PeriodCase{EREIGNIS_NEUESEELEUTE, 497, 0, 560},
                                           PeriodCase{EREIGNIS_NEUES_GEWERBE, 700, 23808, 24508}));

TEST_F(EventQueueTest, SailorEventRunsFourTimesADay) {
    q.Schedule(255, EREIGNIS_NEUESEELEUTE);
    // The run at 255 puts the event onto its regular grid before the day from 256 to 511 is
    // observed.
    q.Dispatch(255);
    std::vector<uint32_t> runs;
    for (uint32_t t = 256; t < 512; ++t) {
        uint32_t before = q.GetEvent(q.GetHead())->due;
        q.Dispatch(t);
        // The queue holds one event, so a changed due tick at the head means that it ran at this
        // tick.
        if (q.GetEvent(q.GetHead())->due != before) runs.push_back(t % 256);
    }
    EXPECT_EQ(runs, (std::vector<uint32_t>{48, 112, 176, 240}));
}

TEST_F(EventQueueTest, PunishmentEndClearsTheTownBitAndFrees) {
    g_World.AddMerchant(0, 1, 0, 0);
    g_World.AddMerchant(0, 1, 0, 0);
    // Bits 31 and 2 are set. Town 34 maps to bit 2, as 34 - 32 is 2, and bit 31 must survive. The
    // cast is needed because the field is signed.
    g_World.merchants[1].tradeBanMask = static_cast<int32_t>(0x80000004u);
    ScheduledEvent* e = q.Schedule(10, EREIGNIS_STADTSTRAFE_ENDE);
    e->SetU32(8, 34); // town 34: bit 2
    e->SetU32(12, 1);
    e = q.Schedule(10, EREIGNIS_STADTSTRAFE_ENDE);
    e->SetU32(8, 1);
    e->SetU32(12, 7); // no such merchant: nothing
    q.Dispatch(10);
    EXPECT_EQ(static_cast<uint32_t>(g_World.merchants[1].tradeBanMask), 0x80000000u);
    EXPECT_EQ(q.CountActive(), 0u);
}

TEST_F(EventQueueTest, ResetSchedulesThePeriodicEvents) {
    // The start lies 77 ticks into a day, so due ticks that are rounded to a day boundary can be
    // told from those that are plain offsets.
    const uint32_t start = 4672000 + 77;
    const uint32_t seed = 0x1234;
    q.Reset(start, seed);
    struct Expect {
        uint32_t due;
        uint16_t type;
    };
    // The list must come out sorted by due tick, with the two events due at once in scheduling
    // order. The sailor event falls at start + 434, as start | 255 adds 178. The alderman election
    // falls at 4699777 rounded down to a full day, 4699648, which is start + 27571.
    const Expect order[] = {
        {start, EREIGNIS_NEUES_SCHIFF},          {start, EREIGNIS_NEUES_GEWERBE},
        {start + 3, EREIGNIS_PFEFFER},           {start + 5, EREIGNIS_CONTROL},
        {start + 10, EREIGNIS_KREDITUPDATER},    {start + 12, EREIGNIS_KAPITAENUPDATE},
        {start + 20, EREIGNIS_WETTERKONTROLLE},  {start + 128, EREIGNIS_WERBER},
        {start + 289, EREIGNIS_WERFTQUALITAET},  {(start | 255) + 256, EREIGNIS_NEUESEELEUTE},
        {start + 23040, EREIGNIS_STADTANGEBOTE}, {(start + seed + 23040) & ~0xFFu, EREIGNIS_AELDERMANNWAHL},
        {start + 69120, EREIGNIS_NEUES_KONTOR},
    };
    std::vector<uint16_t> slots = ActiveSlots(q);
    ASSERT_EQ(slots.size(), 13u);
    for (size_t i = 0; i < 13; ++i) {
        EXPECT_EQ(q.GetEvent(slots[i])->due, order[i].due) << i;
        EXPECT_EQ(q.GetEvent(slots[i])->type, order[i].type) << i;
    }
    EXPECT_EQ(q.GetEvent(slots[1])->U32(12), 23808u);
    EXPECT_EQ(q.GetEvent(slots[2])->U8(16), 255);
    EXPECT_EQ(q.GetEvent(slots[5])->U32(8), seed & 15);
    EXPECT_EQ(q.GetEvent(slots[5])->U32(12), seed >> 1);
    EXPECT_FLOAT_EQ(q.GetEvent(slots[7])->F32(8), static_cast<float>((seed >> 2) / 1987.0));
    // The product exceeds 32 bits and wraps around, which does not alter the low 16 bits that are
    // kept.
    EXPECT_EQ(q.GetEvent(slots[7])->U32(12), ((start + seed) * 1987u) & 0xFFFF);
    // The low ten bits of the start tick are 589, which leaves 29 after division by 40. The next
    // value is 4660 % 52 + 1, or 33.
    EXPECT_EQ(q.GetEvent(slots[10])->U32(8), (start & 1023) % 40);
    EXPECT_EQ(q.GetEvent(slots[10])->U32(12), seed % 52 + 1);
}

TEST_F(EventQueueTest, RemovalsReleaseOwnedBlocks) {
    uint16_t m1, m2, other;
    q.Schedule(10, EREIGNIS_MISSION, &m1)->SetU16(MISSION_NUMBER, 7);
    q.Schedule(20, EREIGNIS_MISSION, &m2)->SetU16(MISSION_NUMBER, 8);
    q.Schedule(15, EREIGNIS_HOTSEATSPIELER, &other)->SetU32(12, 2);
    const uint32_t words[3] = {1, 2, 3};
    // The words are copied into a block that belongs to the event's slot, so removing the event
    // has to release the block as well. Counting the blocks after each removal shows whether it
    // did.
    ASSERT_TRUE(q.SetMissionWords(m1, words, 3));
    ASSERT_TRUE(q.SetMissionWords(m2, words, 2));
    EXPECT_EQ(q.CountOwnedBlocks(), 2u);
    EXPECT_EQ(q.GetMissionWords(m1)[2], 3u);

    // RemoveMission goes by the mission number, not by the slot, and returns how many events it
    // removed, so a second call finds none.
    EXPECT_EQ(q.RemoveMission(8), 1u);
    EXPECT_EQ(q.RemoveMission(8), 0u);
    EXPECT_EQ(q.CountOwnedBlocks(), 1u);
    g_World.tick = 1234;
    // The hotseat event is found through the player number at offset 12, and the current tick is
    // written to offset 8.
    q.TouchHotseatPlayer(2);
    EXPECT_EQ(q.GetEvent(other)->U32(8), 1234u);
    q.RemoveEventsOfType(EREIGNIS_MISSION);
    EXPECT_EQ(q.CountOwnedBlocks(), 0u);
    EXPECT_EQ(ActiveSlots(q), (std::vector<uint16_t>{other}));
}

// A queue with every kind of owned block, holes in the free list and ties in the active list.
void BuildRichQueue(CEventQueue& q) {
    q.Reset(4672000, 99);
    uint16_t s;
    q.Schedule(4672100, EREIGNIS_MISSION, &s)->SetU16(MISSION_NUMBER, 3);
    // Zero and values with the top bit set show whether whole 32-bit words survive the round trip.
    const uint32_t words[4] = {0xDEADBEEF, 0, 7, 0xFFFFFFFF};
    q.SetMissionWords(s, words, 4);
    q.Schedule(4672100, EREIGNIS_KRIEGSFLOTTE, &s)->SetU8(WAR_FLEET_STATE, 9);
    // The negative name index in the last entry must keep its sign through saving and loading.
    q.SetWarFleet(s, {{255, 255, 0}, {2, 3, 300}, {1, 0, -2}});
    // A war fleet event without a list has to be saved and loaded too, and no block may appear for
    // it.
    q.Schedule(4672101, EREIGNIS_KRIEGSFLOTTE, &s)->SetU8(WAR_FLEET_STATE, 3); // no list yet
    q.Schedule(4672050, 60, &s);
    q.RemoveEventsOfType(60);
    q.Schedule(4672050, EREIGNIS_ANKLAGE, &s)->SetU32(20, 0x01020304);
}

TEST_F(EventQueueTest, SaveLoadSaveIsByteIdentical) {
    BuildRichQueue(q);
    const std::vector<uint8_t> first = SaveBytes(q);
    const std::vector<uint16_t> order = ActiveSlots(q);
    const uint16_t freeHead = q.GetFreeHead();

    // Loading goes into the queue that still holds the events, so it must replace them and not add
    // to them.
    CEventQueue& loaded = q;
    ByteReader in(first.data(), first.size());
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(ActiveSlots(loaded), order);
    // The free list has to come back in the same state, or later events would get other slots than
    // they would have without saving.
    EXPECT_EQ(loaded.GetFreeHead(), freeHead);
    EXPECT_EQ(SaveBytes(loaded), first);

    // The blocks came back by value.
    uint16_t mission = 0xFFFF, fleet = 0xFFFF;
    for (uint16_t s : order) {
        if (loaded.GetEvent(s)->type == EREIGNIS_MISSION) mission = s;
        if (loaded.GetEvent(s)->type == EREIGNIS_KRIEGSFLOTTE && loaded.GetWarFleet(s)) fleet = s;
    }
    ASSERT_NE(mission, 0xFFFF);
    ASSERT_NE(fleet, 0xFFFF);
    EXPECT_EQ(loaded.GetMissionWords(mission)[0], 0xDEADBEEFu);
    const auto& list = *loaded.GetWarFleet(fleet);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].nameIndex, 300);
    EXPECT_EQ(list[1].merchant, 3);
    EXPECT_EQ(list[2].nameIndex, -2);
}

TEST_F(EventQueueTest, EveryTruncationFailsAndChangesNothing) {
    BuildRichQueue(q);
    const std::vector<uint8_t> good = SaveBytes(q);
    CEventQueue& target = q;
    // The target gets contents of its own, different from the saved ones, so a partly applied load
    // would show in the comparison.
    target.Reset(1000, 5);
    const std::vector<uint8_t> before = SaveBytes(target);
    // Tries each length from 0 up to one byte short of the full data. The full length is left out
    // because it would load.
    for (size_t n = 0; n < good.size(); ++n) {
        ByteReader in(good.data(), n);
        ASSERT_FALSE(target.Load(in)) << n;
        ASSERT_FALSE(in.Ok());
    }
    EXPECT_EQ(SaveBytes(target), before);
}

TEST_F(EventQueueTest, CorruptBlocksFailAndChangeNothing) {
    BuildRichQueue(q);
    const std::vector<uint8_t> good = SaveBytes(q);
    // Head, free head and fleet slot are noted before Reset replaces the queue, as they describe
    // the saved bytes in good.
    const uint16_t head = q.GetHead();
    const uint16_t freeHead = q.GetFreeHead();
    const uint16_t capacity = q.GetCapacity();
    uint16_t fleetSlot = 0xFFFF;
    for (uint16_t s : ActiveSlots(q))
        if (q.GetWarFleet(s)) fleetSlot = s;
    ASSERT_NE(fleetSlot, 0xFFFF);
    q.Reset(1000, 5);
    const std::vector<uint8_t> before = SaveBytes(q);

    // The data starts with a 6-byte header followed by 24 bytes per slot, so slot 2 starts at byte
    // 54. Within a slot the next link is at 4 and the type at 6.
    auto slotAt = [](uint16_t slot) { return 6 + 24 * static_cast<size_t>(slot); };
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // Each entry spoils one thing in valid data. In the header, bytes 2 and 3 hold the free head
    // and bytes 4 and 5 the capacity, low byte first. Setting byte 5 to 0x7F claims at least 32512
    // slots, far more than the data contains.
    const Case cases[] = {
        {"active list loops",
         [&](std::vector<uint8_t>& b) {
             // The head's next link is pointed at the head itself, so a walk without a check would
             // never end.
             b[slotAt(head) + 4] = static_cast<uint8_t>(head);
             b[slotAt(head) + 5] = static_cast<uint8_t>(head >> 8);
         }},
        {"free list meets the active list",
         [&](std::vector<uint8_t>& b) {
             // The free list now starts at the active head, so one slot would belong to both
             // lists.
             b[2] = static_cast<uint8_t>(head);
             b[3] = static_cast<uint8_t>(head >> 8);
         }},
        {"free slot with a type", [&](std::vector<uint8_t>& b) { b[slotAt(freeHead) + 6] = 1; }},
        {"capacity beyond the data", [&](std::vector<uint8_t>& b) { b[5] = 0x7F; }},
        {"capacity above the limit", [&](std::vector<uint8_t>& b) { b[4] = b[5] = 0xFF; }},
        {"fleet entry with a bad continuation", [&](std::vector<uint8_t>& b) { b[b.size() - 1] = 5; }},
        {"fleet list without its end", [&](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
    };
    (void)capacity;
    for (const Case& c : cases) {
        // Each case starts from a fresh copy of the valid bytes, so the damage of one does not
        // hide that of the next.
        std::vector<uint8_t> bad = good;
        c.spoil(bad);
        ByteReader in(bad.data(), bad.size());
        EXPECT_FALSE(q.Load(in)) << c.what;
        EXPECT_EQ(SaveBytes(q), before) << c.what;
    }
}

TEST_F(EventQueueTest, LoadPlacesABrokenLordMayorElectionOnItsDay) {
    // The first event lies in year 10 on day 100, and the expected election dates are reckoned
    // from there.
    const uint32_t headDue = 10 * TICKS_PER_YEAR + 100 * TICKS_PER_DAY + 3;
    q.Schedule(headDue, EREIGNIS_CONTROL);
    uint16_t election;
    // This due tick is six short of 2 to the power of 32 and so far off that the election would
    // practically never come.
    ScheduledEvent* e = q.Schedule(4294967290u, EREIGNIS_BM_WAHL, &election);
    e->SetU16(8, 365 + 40); // day 40 of the year
    e->SetU8(14, 3);
    uint16_t early;
    q.Schedule(4294967000u, EREIGNIS_BM_WAHL, &early)->SetU16(8, 200);
    std::vector<uint8_t> bytes = SaveBytes(q);
    ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(q.Load(in));

    const ScheduledEvent* fixed = q.GetEvent(election);
    EXPECT_EQ(fixed->U16(8), 40);
    // Day 405 becomes day 40, which has already passed by day 100, so the election moves to year
    // 11. That is day 4055, or tick 4055 * 256 + 250 = 1038330.
    EXPECT_EQ(fixed->due, (11 * 365 + 40) * TICKS_PER_DAY + 250);
    const GameDate date = GetDateFromTick(fixed->due);
    // The day and month stored at offsets 15 and 16 are rewritten too, so they agree with the new
    // tick.
    EXPECT_EQ(fixed->U8(15), date.day);
    EXPECT_EQ(fixed->U8(16), date.month);
    // Day 200 is still ahead of day 100, so this election stays in year 10.
    EXPECT_EQ(q.GetEvent(early)->due, (10 * 365 + 200) * TICKS_PER_DAY + 250);
    std::vector<uint16_t> order = ActiveSlots(q);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(q.GetEvent(order[0])->type, EREIGNIS_CONTROL);
    EXPECT_EQ(order[1], early);
    EXPECT_EQ(order[2], election);
}

} // namespace

// ---- Loans, elections and building auctions ----

namespace {
// Adds a loan with the amount at offset 8, the lender at 16 and the borrower at 17. The loans
// share one due tick, so the list keeps the order of the calls.
ScheduledEvent* AddLoan(uint32_t amount, uint8_t lender, uint8_t borrower) {
    ScheduledEvent* e = g_EventQueue.Schedule(1000, EREIGNIS_KREDITE);
    e->SetU32(8, amount);
    e->SetU8(16, lender);
    e->SetU8(17, borrower);
    return e;
}
} // namespace

TEST_F(EventQueueTest, LoanSumsOfAMerchant) {
    AddLoan(1000, 255, 2); // from the bank
    AddLoan(500, 3, 2);
    AddLoan(700, 2, 4);         // he lends himself
    AddLoan(0xFFFFFFF0u, 5, 6); // absurd loans of others count nowhere
    // A share event carries the same merchant at the same offsets, and must be kept out of the
    // sums by its type.
    ScheduledEvent* other = q.Schedule(1000, EREIGNIS_ANTEILE);
    other->SetU32(8, 9999);
    other->SetU8(16, 2);
    other->SetU8(17, 2);
    struct Case {
        uint32_t merchant;
        int32_t balance, debt;
    };
    // Merchant 2 lent 700 and owes 1000 + 500, which gives a balance of -800 and a debt of 1500.
    // Merchant 9 has no loans and gets 0 for both.
    for (const Case& c : {Case{2, 700 - 1500, 1500}, Case{3, 500, 0}, Case{4, -700, 700}, Case{9, 0, 0}}) {
        // The results start at 1, so a merchant without loans shows whether they are really
        // written and not just added to.
        int32_t balance = 1, debt = 1;
        q.SumLoansOfMerchant(c.merchant, balance, debt);
        EXPECT_EQ(balance, c.balance) << c.merchant;
        EXPECT_EQ(debt, c.debt) << c.merchant;
    }
    // Sums beyond 32 bits are held at the bound, not wrapped.
    AddLoan(0xFFFFFFF0u, 5, 6);
    int32_t balance = 0, debt = 0;
    q.SumLoansOfMerchant(6, balance, debt);
    EXPECT_EQ(debt, INT32_MAX);
    EXPECT_EQ(balance, INT32_MIN);
}

TEST_F(EventQueueTest, AReplacedTraderLeavesHisLoans) {
    AddLoan(100, 2, 3);
    AddLoan(100, 4, 2);
    AddLoan(100, 2, 2);
    AddLoan(100, 4, 5);
    q.ClearTraderFromLoans(2);
    std::vector<std::array<uint8_t, 3>> seen;
    for (uint16_t s = q.GetHead(); s < q.GetCapacity(); s = q.GetEvent(s)->next) {
        const ScheduledEvent* e = q.GetEvent(s);
        seen.push_back({e->U8(16), e->U8(17), e->U8(18)});
    }
    // A lender who leaves is replaced by 255. A borrower who leaves also becomes 255, and byte 18
    // is set to 255 with it. Where he was both, just the lender is replaced, and the loan between
    // 4 and 5 stays as it was.
    const std::vector<std::array<uint8_t, 3>> expected = {{255, 3, 0}, {4, 255, 255}, {255, 2, 0}, {4, 5, 0}};
    EXPECT_EQ(seen, expected);
}

TEST_F(EventQueueTest, FindsTheTownsMayorElection) {
    for (uint8_t town : {3, 1}) {
        ScheduledEvent* e = q.Schedule(5000 + town, EREIGNIS_BM_WAHL);
        e->SetU8(14, town);
    }
    // The diet has the same town at the same offset and is due earlier, so the search meets it
    // first and has to skip it by type.
    ScheduledEvent* other = q.Schedule(100, EREIGNIS_HANSETAG);
    other->SetU8(14, 1);
    const ScheduledEvent* e = q.FindMayorElection(1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, EREIGNIS_BM_WAHL);
    EXPECT_EQ(e->due, 5001u);
    EXPECT_EQ(q.FindMayorElection(2), nullptr);
}

TEST_F(EventQueueTest, BuildingAuctionsAndTheirPrices) {
    ASSERT_TRUE(g_World.CreateTowns(2));
    g_World.AddMerchant(0, 0, 0, 0);
    g_World.AddMerchant(0, 0, 0, 0);
    CTown& t = g_World.towns[1];
    const uint16_t house = t.AllocBuildingEntry();
    t.buildings[house] = BuildingEntry{5, 5, 1, 21, 0xFFFF, 0, 32};
    const uint16_t other = t.AllocBuildingEntry();
    t.buildings[other] = BuildingEntry{9, 5, 0, 24, 0xFFFF, 0, 32};
    const int64_t v = t.GetBuildingValue(house);
    // The value must be high enough that even the lowest price is not rounded down to 0.
    ASSERT_GT(v, 1000);

    struct Case {
        bool flagged, besieged;
        int64_t price;
    };
    // The price is 40 percent of the value, or 60 if flagged, cut down to full hundreds. A siege
    // halves the lower price and leaves the flagged one alone. A value of 12345 gives 4938 and so
    // 4900, under siege 2469 and so 2400, and flagged 7407 and so 7400.
    for (const Case& c :
         {Case{false, false, (4 * v + 5) / 10 / 100 * 100}, Case{true, false, (6 * v + 5) / 10 / 100 * 100},
          Case{false, true, (4 * v + 5) / 10 / 2 / 100 * 100},
          Case{true, true, (6 * v + 5) / 10 / 100 * 100}}) {
        t.flags = c.besieged ? static_cast<uint32_t>(TOWN_BESIEGED_LAND) : 0u;
        EXPECT_EQ(GetHouseAuctionPrice(1, house, c.flagged), c.price) << c.flagged << c.besieged;
    }
    t.flags = 0;
    // An entry number equal to the building count is the first one past the end. Like a town that
    // does not exist, it gives -1 instead of a price.
    EXPECT_EQ(GetHouseAuctionPrice(1, t.buildingCount, false), -1);
    EXPECT_EQ(GetHouseAuctionPrice(7, house, false), -1);

    EXPECT_FALSE(q.HasHouseAtAuction(1));
    EXPECT_EQ(q.FindHouseAuction(1, house), -1);
    ScheduledEvent* a = q.Schedule(2000, EREIGNIS_HAUS_VERSTEIGERUNG);
    a->SetU16(8, 0xFFFF);
    // The house sits in the second of three item fields, between two empty ones marked 0xFFFF. The
    // top bit marks it as flagged, so the search must strip that bit to match the entry and then
    // use the 60 percent price.
    a->SetU16(10, static_cast<uint16_t>(house | 0x8000));
    a->SetU16(12, 0xFFFF);
    a->SetU16(14, 3 * 256);
    a->SetU8(20, 1);
    a->SetU8(21, 1);
    EXPECT_TRUE(q.HasHouseAtAuction(1));
    EXPECT_FALSE(q.HasHouseAtAuction(0));
    uint32_t tick = 0;
    EXPECT_EQ(q.FindHouseAuction(1, house, &tick), GetHouseAuctionPrice(1, house, true));
    // The start is the due tick 2000 plus the 768 stored at offset 14 plus another 256, which
    // makes 3024.
    EXPECT_EQ(tick, 2000u + 3 * 256 + 256);
    EXPECT_EQ(q.FindHouseAuction(0, house), -1); // the same entry of another town
    EXPECT_EQ(q.FindHouseAuction(1, other), -1);
}
