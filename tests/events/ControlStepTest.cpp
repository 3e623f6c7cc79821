/*
 * Checks the recurring control step and the computer merchants' events by dispatching the queue
 * and reading what they leave behind. Results show up in three places: the slot itself with its
 * next due tick and payload, changes made straight in the world, and commands in
 * g_Session.outgoing, which Sent() collects. Tests that need many runs dispatch, add 2560 ticks,
 * which is the control step's own interval, and refresh the date. localPlayerId 0 stands for the
 * host; with another player the deciding parts send nothing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Rand.h"
#include "commands/CommandBlock.h"
#include "commands/Session.h"
#include "commands/handlers/BuildingCommands.h"
#include "events/ControlStep.h"
#include "events/EventQueue.h"
#include "events/MerchantEvents.h"
#include "fleet/FleetTestSupport.h"
#include "fleet/PersonRecord.h"
#include "support/CommandFixture.h"
#include "support/FleetBuilders.h"
#include "support/TempDir.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Town.h"

namespace {

// The commands waiting in the session's outgoing block.
std::vector<GameCommand> Sent() {
    // Copies the commands out and leaves the block chain as it was, so a later call sees the
    // earlier commands again.
    std::vector<GameCommand> out;
    for (const CommandBlock* b = &g_Session.outgoing; b; b = b->next)
        for (uint32_t i = 0; i < b->count; ++i)
            out.push_back(b->commands[i]);
    return out;
}
size_t SentOfType(uint32_t type) {
    size_t n = 0;
    for (const GameCommand& c : Sent())
        n += c.type == type;
    return n;
}

class ControlStepTest : public CommandFixture {
public:
    void SetUp() override {
        SetUpFleetWorld(4, 6);
        crt::srand(7);
        g_World.tick = 1300 * TICKS_PER_YEAR + 100 * TICKS_PER_DAY;
        g_World.UpdateDate();
        // Cleared because a set startedWithDate holds back tavern sellers, accusations and
        // burglaries, as a test below shows.
        g_World.startedWithDate = 0;
        for (uint32_t m = 0; m < g_World.merchantCount; ++m)
            M(m).aiKind = m == 0 ? 0 : 3; // computer merchants free to expand
    }
    void TearDown() override {
        CommandFixture::TearDown();
        TearDownMerchantWorld();
    }
    uint16_t Control() {
        uint16_t s = AddEvent(EREIGNIS_CONTROL, g_World.tick);
        return s;
    }
    // A ship of the merchant with a captain born `age` ticks ago.
    uint16_t CaptainedShip(uint8_t owner, uint32_t age) {
        const uint16_t ship = MakePortShip(owner, 1, true);
        CShip& s = g_FleetManager.ships[ship];
        s.nextOfOwner = M(owner).firstShip;
        M(owner).firstShip = ship;
        g_FleetManager.pirates[s.captain].birthTick = g_World.tick - age;
        // leaving is the mark that a farewell was already asked for; it must start at 0 or the
        // control step passes this captain over.
        g_FleetManager.pirates[s.captain].leaving = 0;
        return ship;
    }
    size_t CountEvents(uint16_t type) const {
        size_t n = 0;
        // The queue is a list linked by slot index; an index at or above the capacity ends it.
        for (uint16_t s = g_EventQueue.GetHead(); s < g_EventQueue.GetCapacity(); s = Ev(s).next)
            n += Ev(s).type == type;
        return n;
    }
    TempDir dir;
};

TEST_F(ControlStepTest, RunsEveryTenDaysThroughThreePhases) {
    const uint16_t s = Control();
    const uint32_t start = g_World.tick;
    for (uint32_t run = 1; run <= 4; ++run) {
        g_EventQueue.Dispatch(g_World.tick);
        // The due tick grows from the start by exactly 2560, ten days of 256 ticks, and the phase
        // goes 1, 2, 0, 1.
        EXPECT_EQ(Ev(s).due, start + run * 2560);
        EXPECT_EQ(Ev(s).U32(kControlPhase), run % 3);
        g_World.tick = Ev(s).due;
        g_World.UpdateDate();
    }
}

TEST_F(ControlStepTest, AsManyMerchantsAsTownsRunOnlyTheMachineWideParts) {
    // Replaces the fixture's world of six merchants with one of four towns and four merchants, all
    // of them human. The six runs pass through the three phases twice.
    SetUpFleetWorld(4, 4);
    for (uint32_t m = 0; m < 4; ++m)
        M(m).aiKind = 0;
    M(0).companyValue = 10000000;
    Control();
    for (uint32_t run = 0; run < 6; ++run) {
        g_EventQueue.Dispatch(g_World.tick);
        g_World.tick += 2560;
        g_World.UpdateDate();
    }
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ControlStepTest, AnOldComputerCaptainTakesLeaveExactlyOnce) {
    const uint16_t ship = CaptainedShip(3, kCaptainRetirementAge + 5);
    const uint16_t young = CaptainedShip(4, kCaptainRetirementAge - 5000);
    const uint16_t control = Control();
    g_EventQueue.Dispatch(g_World.tick);
    // A second run before the farewell is due: the mark keeps it from being asked again.
    HandleControlStep(g_EventQueue, control);
    ASSERT_EQ(CountEvents(EREIGNIS_KAPITAEN_ABSCHIED), 1u);
    for (uint16_t s = g_EventQueue.GetHead(); s < g_EventQueue.GetCapacity(); s = Ev(s).next)
        if (Ev(s).type == EREIGNIS_KAPITAEN_ABSCHIED) {
            EXPECT_EQ(Ev(s).U32(8), ship);
            EXPECT_EQ(Ev(s).U32(12), g_FleetManager.ships[ship].captain);
        }
    EXPECT_EQ(g_FleetManager.pirates[g_FleetManager.ships[young].captain].leaving, 0);
    // When it comes due the captain leaves his ship lying in town.
    g_World.tick += 32;
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(CountEvents(EREIGNIS_KAPITAEN_ABSCHIED), 0u);
    EXPECT_EQ(g_FleetManager.ships[ship].captain, SHIP_NONE);
}

TEST_F(ControlStepTest, ComputerCaptainsOfTheGroupGainExperienceOnEveryMachine) {
    const uint16_t ship = CaptainedShip(3, 1000);
    PersonRecord& p = g_FleetManager.pirates[g_FleetManager.ships[ship].captain];
    p.skillA = p.skillB = p.skillC = 10;
    // The counter is raised before the group is taken: start one below the captain's group.
    const uint16_t s = Control();
    // Adding 7 and masking is one step back modulo 8. For record 10 it gives 1, which the step
    // raises to 2, and 10 & 7 is 2. For record 8 it gives 7, and the raise wraps round to 0.
    Ev(s).SetU32(kControlCaptainCounter, (g_FleetManager.ships[ship].captain + 7) & 7);
    // Player 1 is not the host, yet the skills must still rise from 10 to 18: each machine changes
    // its own world and no command carries the gain.
    g_Session.localPlayerId = 1;
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(p.skillA, 18);
    EXPECT_EQ(p.skillB, 18);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ControlStepTest, TheAuctionPlannerKeepsToTheYear) {
    struct Case {
        uint32_t lastAuctionDay; // day of the year of the latest ship auction
        bool expectAny;
    };
    // With the latest auction on day 243 or 300 no further one is planned, while day 10 leaves
    // room for more within the year.
    for (const Case& c : {Case{243, false}, Case{300, false}, Case{10, true}}) {
        // Each case needs a fresh world, so the fixture's functions are called by hand. gtest also
        // calls them round the whole test, which means that both must stand being run again.
        SetUp();
        g_World.tick = 1300 * TICKS_PER_YEAR + 2 * TICKS_PER_DAY;
        g_World.UpdateDate();
        for (uint32_t t = 0; t < 4; ++t)
            g_World.towns[t].flags |= TOWN_HANSEATIC;
        const uint16_t a =
            AddEvent(EREIGNIS_VERSTEIGERUNG, 1300 * TICKS_PER_YEAR + c.lastAuctionDay * TICKS_PER_DAY);
        Ev(a).SetU8(20, 1);
        Control();
        g_EventQueue.Dispatch(g_World.tick);
        EXPECT_EQ(SentOfType(CMD_SCHEDULE_SHIP_AUCTION) > 0, c.expectAny) << c.lastAuctionDay;
        for (const GameCommand& cmd : Sent()) {
            if (cmd.type == CMD_SCHEDULE_SHIP_AUCTION) {
                EXPECT_LT(cmd.params[0], 1301 * TICKS_PER_YEAR);
            }
        }
        TearDown();
    }
}

TEST_F(ControlStepTest, OnlyTheHostDecides) {
    for (uint32_t m = 0; m < g_World.merchantCount; ++m)
        M(m).companyValue = 10000000;
    Control();
    // Thirty runs are ten rounds of the three phases. As player 1 the machine must send nothing in
    // them, though the merchants are rich.
    g_Session.localPlayerId = 1;
    for (uint32_t run = 0; run < 30; ++run) {
        g_EventQueue.Dispatch(g_World.tick);
        g_World.tick += 2560;
        g_World.UpdateDate();
    }
    EXPECT_TRUE(Sent().empty());
    g_Session.localPlayerId = 0;
    for (uint32_t run = 0; run < 300; ++run) {
        g_EventQueue.Dispatch(g_World.tick);
        g_World.tick += 2560;
        g_World.UpdateDate();
    }
    EXPECT_GT(SentOfType(CMD_TAVERN_SELLERS), 0u);
    EXPECT_GT(SentOfType(CMD_ACCUSE), 0u);
}

TEST_F(ControlStepTest, TheWorldsInitiativesWaitWhileTheGameHasNotBegun) {
    g_World.startedWithDate = 1;
    M(2).companyValue = 10000000;
    Control();
    for (uint32_t run = 0; run < 30; ++run) {
        g_EventQueue.Dispatch(g_World.tick);
        g_World.tick += 2560;
        g_World.UpdateDate();
    }
    EXPECT_EQ(SentOfType(CMD_TAVERN_SELLERS), 0u);
    EXPECT_EQ(SentOfType(CMD_ACCUSE), 0u);
    EXPECT_EQ(SentOfType(CMD_SCHEDULE_BURGLARY), 0u);
}

TEST_F(ControlStepTest, AnUnguardedFullKontorIsBurgledWithinItsStock) {
    CKontor* k = g_World.GetOrCreateKontor(0, 2, true);
    ASSERT_NE(k, nullptr);
    k->storageCapacity = 2000;
    k->guards = 0;
    // Good 3 is scarce on purpose: at 200 per barrel its 300 allow one unit at most, while the
    // other goods offer plenty.
    for (uint32_t g = 0; g < 20; ++g)
        k->goods.stock[g] = g == 3 ? 300 : 200000;
    Control();
    for (uint32_t run = 0; run < 20 && SentOfType(CMD_SCHEDULE_BURGLARY) == 0; ++run) {
        g_EventQueue.Dispatch(g_World.tick);
        g_World.tick += 2560;
        g_World.UpdateDate();
    }
    ASSERT_GT(SentOfType(CMD_SCHEDULE_BURGLARY), 0u);
    for (const GameCommand& c : Sent()) {
        if (c.type != CMD_SCHEDULE_BURGLARY) continue;
        EXPECT_EQ(c.GetByte(10), 0);
        EXPECT_EQ(c.GetByte(11), 2);
        // Six goods sit in bytes 4 to 9 and their units in bytes 12 to 17; 255 marks an unused
        // place. A load counts as 2000 of stock, any other unit as 200.
        for (uint32_t i = 0; i < 6; ++i) {
            const uint8_t good = c.GetByte(4 + i);
            if (good == 255) continue;
            const int32_t unit = g_goods[good].unitKind == UNIT_LOAD ? 2000 : 200;
            EXPECT_LE(c.GetByte(12 + i) * unit, k->goods.stock[good]);
        }
    }
}

TEST_F(ControlStepTest, PlagueAndFireCommandsFillTheirEvents) {
    const uint8_t steps[4] = {49, 60, 70, 80};
    const uint32_t end = g_World.tick + 20 * TICKS_PER_DAY;
    GameCommand plague =
        MakeStartPlagueCommand(steps, end, 75, static_cast<uint16_t>(g_World.dayOfYear + 2), 3);
    plague.Execute();
    GameCommand fire = MakeStartFireCommand(g_World.tick + 600, 0, 9, 12, 34, 2);
    fire.Execute();
    bool sawPlague = false, sawFire = false;
    for (uint16_t s = g_EventQueue.GetHead(); s < g_EventQueue.GetCapacity(); s = Ev(s).next) {
        const ScheduledEvent& e = Ev(s);
        if (e.type == EREIGNIS_SEUCHEINDERSTADT) {
            sawPlague = true;
            EXPECT_EQ(e.U8(8), 49);
            EXPECT_EQ(e.U8(11), 80);
            EXPECT_EQ(e.U32(12), end);
            EXPECT_EQ(e.U16(16), 0);
            EXPECT_EQ(e.U16(18), 75);
            EXPECT_EQ(e.U8(22), 3);
            // The command gives a day of the year but the event needs an absolute tick: whole
            // years of 365 days plus that day, times the ticks per day.
            EXPECT_EQ(e.due, (1300u * 365 + g_World.dayOfYear + 2) * TICKS_PER_DAY);
        }
        if (e.type == EREIGNIS_FEUERINDERSTADT) {
            sawFire = true;
            EXPECT_EQ(e.U32(8), g_World.tick + 600);
            EXPECT_EQ(e.U16(12), 0);
            EXPECT_EQ(e.U16(14), 9);
            EXPECT_EQ(e.U8(16), 12);
            EXPECT_EQ(e.U8(17), 34);
            EXPECT_EQ(e.U8(18), 2);
        }
    }
    // Without these flags the test would pass when no event had been made, since the checks in the
    // loop would not run.
    EXPECT_TRUE(sawPlague);
    EXPECT_TRUE(sawFire);
}

TEST(BurglaryUnitsTest, StaysWithinAByteAndTheStock) {
    struct Case {
        uint32_t k;
        int64_t total;
        int32_t stock;
        bool load;
        uint8_t most;
    };
    // By stock alone the first row allows 2000000000 / 200 = 10000000 units, so it meets the byte
    // limit of 255. The second gives 1000 / 200 = 5 at most, the last 400000 / 2000 = 200. Empty
    // and negative stock must both give 0, not a wrapped byte.
    for (const Case& c : {Case{26, 4000000000LL, 2000000000, false, 255},
                          Case{26, 4000000000LL, 1000, false, 5}, Case{4, 200000, 0, true, 0},
                          Case{4, 200000, -5000, false, 0}, Case{26, 400000, 400000, true, 200}}) {
        const uint8_t u = BurglaryUnits(c.k, c.total, c.stock, c.load);
        EXPECT_LE(u, c.most);
        EXPECT_LE(static_cast<int64_t>(u) * (c.load ? 2000 : 200), std::max(c.stock, 0));
    }
}

// ---- The computer merchants' events ----

TEST_F(ControlStepTest, MerchantStepsMoveOnByTheirDelay) {
    M(3).aiCaution = 40;
    M(3).cash = 100000;
    const uint16_t computer = AddEvent(EREIGNIS_HANDLER, g_World.tick);
    Ev(computer).SetU16(kStepMerchant, 3);
    const uint16_t human = AddEvent(EREIGNIS_HANDLER, g_World.tick);
    Ev(human).SetU16(kStepMerchant, 0);
    const uint16_t nobody = AddEvent(EREIGNIS_HANDLER, g_World.tick);
    Ev(nobody).SetU16(kStepMerchant, 99);
    const uint32_t now = g_World.tick;
    g_EventQueue.Dispatch(now);
    // 256 + 40 = 296: one day plus the merchant's caution in ticks. The human's event is only put
    // off by 7936 ticks, 31 days, and merchant 99 does not exist among six, so that event is
    // freed.
    EXPECT_EQ(Ev(computer).due, now + 256 + 40);
    EXPECT_EQ(Ev(computer).U8(kStepStockCounter), 1);
    EXPECT_EQ(Ev(human).due, now + 7936);
    EXPECT_EQ(Ev(nobody).type, EVENT_FREE);
}

TEST_F(ControlStepTest, ALateMerchantStepComesDueNextTick) {
    M(3).aiCaution = 0;
    const uint16_t s = AddEvent(EREIGNIS_HANDLER, 10);
    Ev(s).SetU16(kStepMerchant, 3);
    g_EventQueue.Dispatch(g_World.tick);
    // Due 10 plus the delay of 256 is 266, long past. The next due is set just after the present,
    // so the event does not run again within the same dispatch.
    EXPECT_EQ(Ev(s).due, g_World.tick + 1);
}

TEST_F(ControlStepTest, NoBuildingWithoutARichMerchantButTheIntervalRuns) {
    for (uint32_t m = 0; m < g_World.merchantCount; ++m)
        M(m).cash = 100000; // all below index 20
    const uint16_t s = AddEvent(EREIGNIS_NEUES_GEWERBE, g_World.tick);
    Ev(s).SetU32(12, 23808);
    const uint32_t now = g_World.tick;
    g_EventQueue.Dispatch(now);
    EXPECT_TRUE(Sent().empty());
    // The budget step ran: its stamp is now and the interval follows the population.
    EXPECT_EQ(Ev(s).U32(16), now);
    const uint32_t interval = Ev(s).U32(12);
    EXPECT_EQ(Ev(s).due, now + interval);
    // Four towns of 3000 give 110592000 / 12001 = 9215 ticks, about 36 days; more people mean a
    // shorter interval. The added 1 keeps the divisor from being zero.
    EXPECT_EQ(interval, 110592000u / (1 + 4 * 3000));
}

TEST_F(ControlStepTest, ABusinessEventWithoutIntervalStillMovesOn) {
    const uint16_t s = AddEvent(EREIGNIS_NEUES_GEWERBE, g_World.tick);
    // With a fresh stamp the interval is not worked out again, so the unset one stays in use. The
    // minimum still gives the event a due tick ahead of now.
    Ev(s).SetU32(16, g_World.tick); // the budget step just ran
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(Ev(s).due, g_World.tick + kMinBusinessInterval);
}

TEST_F(ControlStepTest, NewKontorAndNewShipWaitWithoutACandidate) {
    for (uint32_t m = 0; m < g_World.merchantCount; ++m)
        M(m).cash = 1000;
    const uint16_t kontor = AddEvent(EREIGNIS_NEUES_KONTOR, g_World.tick);
    const uint32_t now = g_World.tick;
    g_EventQueue.Dispatch(now);
    EXPECT_EQ(Ev(kontor).due, now + 5376);
    // The richest computer merchant founds a kontor in the grown town with the most trades.
    M(4).cash = 500000;
    g_World.towns[2].buildingFlags |= 0x100;
    for (uint32_t b = 3; b < 8; ++b)
        g_World.towns[2].slots[b].baseValue = 1200;
    g_World.tick = Ev(kontor).due;
    g_EventQueue.Dispatch(g_World.tick);
    // The false only looks the kontor up; with true the check would create what it is looking for.
    EXPECT_NE(g_World.GetOrCreateKontor(4, 2, false), nullptr);
    EXPECT_EQ(Ev(kontor).due, g_World.tick + (2 + 4 + 120) * 72);
}

TEST_F(ControlStepTest, TheComputerMerchantWithFewestShipsOrdersOne) {
    for (uint32_t t = 0; t < 4; ++t)
        g_World.towns[t].population = 1000000;
    for (uint32_t m = 1; m < g_World.merchantCount; ++m) {
        M(m).cash = 100000;
        // Merchants 1 and 3 to 5 get one ship each and merchant 2 none. With equal cash, only the
        // ship count sets the computer merchants apart.
        if (m != 2) CaptainedShip(static_cast<uint8_t>(m), 1000);
    }
    const uint16_t s = AddEvent(EREIGNIS_NEUES_SCHIFF, g_World.tick);
    const uint32_t now = g_World.tick;
    g_EventQueue.Dispatch(now);
    EXPECT_EQ(Ev(s).due, now + 9216);
    std::vector<GameCommand> orders;
    for (const GameCommand& c : Sent())
        if (c.type == CMD_ORDER_SHIP) orders.push_back(c);
    for (const GameCommand& c : orders)
        EXPECT_EQ(c.GetByte(8), 2);
}

} // namespace
