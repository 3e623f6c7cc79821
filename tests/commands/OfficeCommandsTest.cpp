/*
 * Runs the commands around public office (mayor, treasury, council, Alderman, diet, guild) against
 * a small world of four merchants and four towns. A test arranges the global world, fleet and
 * event state, hands a command built by a Make...Command function to Run, and then reads the
 * changed fields, events, ships or letters. Refusals are checked by comparing a byte snapshot
 * taken before the command with one taken after it, so setup has to come before the snapshot.
 * Event payloads are read by byte offset, which ties these tests to the layout the handlers use.
 * Steps within a test often build on the state left by earlier ones, so their order matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "commands/ByteStream.h"
#include "commands/handlers/OfficeCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "fleet/FleetTestSupport.h"
#include "fleet/PrinceRelations.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/LeagueAffairs.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/WorldTestSupport.h"
#include "support/SimulationBytes.h"
#include "support/CommandFixture.h"

namespace {
// Flags of a League town whose matters go to a council meeting; the tests with flags 0 show the
// other path, where the matter is decided at once.
constexpr uint32_t kCouncil = TOWN_HANSEATIC | 0x20;

// Shared ground for the tests. The state lives in globals, so SetUp gives the fields the tests
// rely on known values instead of trusting what an earlier test left there.
class OfficeCommandsTest : public CommandFixture {
public:
    void SetUp() override {
        SetUpFleetWorld(4, 4);
        // A day has 256 ticks, so this is day 200, 40 ticks in. Starting inside a day lets the
        // tests tell a due time rounded to the start of a day from one that is not.
        g_World.tick = 200 * 256 + 40;
        g_MessageQueue.Reset();
        // 100000 is the base of the cash checks: a cost of 100001 is just beyond a merchant's
        // means, and 97000 is what remains after paying 3000.
        for (uint32_t m = 0; m < 4; ++m)
            M(m).cash = 100000;
        for (uint32_t t = 0; t < 4; ++t) {
            // 255 means that no one holds the office. In boughtVotes it means that the seat still
            // belongs to the councillor himself. Merchant numbers here run from 0 to 3, so 255
            // cannot be mistaken for one.
            T(t).lordMayor = 255;
            for (uint8_t& seat : T(t).boughtVotes)
                seat = 255;
        }
    }
    CTown& T(uint32_t t) { return g_World.towns[t]; }
    static std::vector<uint8_t> StateBytes() { return SimulationBytes(false); }
    // Scans the slots from 0 and returns the first one of this type, or EVENT_NONE. With several
    // events of one type it yields the lowest slot, not the newest, so callers use it where they
    // expect just one.
    static uint16_t FindType(uint16_t type) {
        for (uint16_t s = 0; s < g_EventQueue.GetCapacity(); ++s)
            if (Ev(s).type == type) return s;
        return EVENT_NONE;
    }
    // Creates a ship lying in port and links it at the head of its owner's ship list. The last
    // ship made is therefore the first in the list.
    uint16_t PortShip(uint8_t owner, uint8_t town) {
        uint16_t i;
        g_FleetManager.CreateShip(i, town, SHIPKIND_IN_PORT);
        CShip& s = *g_FleetManager.GetShip(i);
        s.type = 1;
        s.capacity = 200000;
        s.maxCondition = s.condition = 1000;
        s.morale = 1792;
        s.lastTown = s.destinationTown = s.currentTown = town;
        s.owner = owner;
        // The old head has to be saved in the new ship before firstShip is overwritten. In the
        // other order the ship would point to itself and the owner's earlier ships would be lost
        // from the list.
        s.nextOfOwner = M(owner).firstShip;
        M(owner).firstShip = i;
        return i;
    }
    TempDir dir;
};

TEST_F(OfficeCommandsTest, LordMayorNeedsStageFiveOrTheOverride) {
    struct Case {
        const char* name;
        uint8_t stage;
        uint8_t mayor;
        uint32_t overrideValue;
        bool installed;
    };
    // The row with mayor 3 has stage 7, so only the sitting merchant can be the reason for its
    // refusal. Mayor 253 is not a merchant number and gives way like an empty office.
    const Case cases[] = {
        {"stage 5", 5, 255, 0, true},
        {"stage 4", 4, 255, 0, false},
        {"stage 4 with the override", 4, 255, MAYOR_OVERRIDE_VALUE, true},
        {"stage 4 with another word", 4, 255, MAYOR_OVERRIDE_VALUE + 1, false},
        {"a merchant is mayor already", 7, 3, 0, false},
        {"a council member is mayor", 5, 253, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stage that counts is the one in the merchant's home town, not the one in town 2,
        // where he becomes mayor.
        M(1).careerStage[M(1).homeTown] = c.stage;
        T(2).lordMayor = c.mayor;
        // Taken after the row's own setup, so that a difference can come only from the command.
        const std::vector<uint8_t> before = StateBytes();
        Run(MakeInstallMayorCommand(1, 2, c.overrideValue));
        if (c.installed) {
            EXPECT_EQ(T(2).lordMayor, 1);
        } else {
            EXPECT_EQ(StateBytes(), before);
        }
    }
    const std::vector<uint8_t> before = StateBytes();
    // With four merchants and four towns, number 4 is the first one out of range for both. The
    // override word does not lift the range checks.
    Run(MakeInstallMayorCommand(4, 2, MAYOR_OVERRIDE_VALUE));
    Run(MakeInstallMayorCommand(1, 4, MAYOR_OVERRIDE_VALUE));
    EXPECT_EQ(StateBytes(), before);
}

TEST_F(OfficeCommandsTest, TreasuryPaymentsAndDrawings) {
    struct Case {
        const char* name;
        uint32_t merchant;
        bool payIn;
        int32_t amount, treasury;
        int32_t moved; // -1: refused
    };
    // Town 3 has merchant 2 as mayor. Merchant 1 may pay in without holding the office, but he may
    // not draw. Drawing too much is not refused but cut to what is there: 5000 asked of 1000 moves
    // 1000. A treasury of -300 gives 0 and stays at -300.
    const Case cases[] = {
        {"pay in", 1, true, 5000, 1000, 5000},
        {"pay in more than the cash", 1, true, 100001, 1000, -1},
        {"draw", 2, false, 700, 1000, 700},
        {"draw more than the treasury", 2, false, 5000, 1000, 1000},
        {"draw from a negative treasury", 2, false, 5000, -300, 0},
        {"draw by a merchant who is not mayor", 1, false, 500, 1000, -1},
        {"negative amount", 2, false, -500, 1000, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        T(3).lordMayor = 2;
        T(3).treasury = c.treasury;
        // Both merchants are reset because rows change cash, and the expected sums start from
        // 100000.
        M(1).cash = M(2).cash = 100000;
        const std::vector<uint8_t> before = StateBytes();
        Run(MakeTownTreasuryCommand(c.merchant, 3, c.payIn, c.amount));
        if (c.moved < 0) {
            EXPECT_EQ(StateBytes(), before);
            continue;
        }
        // The sign is seen from the merchant's side. Paying in 5000 gives cash 100000 - 5000 =
        // 95000 and treasury 1000 + 5000 = 6000; drawing 700 gives 100700 and 300.
        const int32_t sign = c.payIn ? -1 : 1;
        EXPECT_EQ(M(c.merchant).cash, 100000 + sign * c.moved);
        EXPECT_EQ(T(3).treasury, c.treasury - sign * c.moved);
    }
}

TEST_F(OfficeCommandsTest, CouncilBusinessByTownKind) {
    // Without a council: the extra tax and the tax rate are decided at once.
    T(0).flags = 0;
    // The arguments begin with the wanted time, a 32-bit value, the town and the kind of matter.
    // Kind 0 is the extra tax and kind 3 the tax rate, whose new value comes in the fifth
    // argument.
    Run(MakeCouncilMatterCommand(0, 4321, 0, 0, 0, 0, 0));
    const uint16_t tax = FindType(EREIGNIS_BESONDERESTEUER);
    ASSERT_NE(tax, EVENT_NONE);
    // The tax is not levied inside the command: it becomes an event due on the next tick, with the
    // amount in bytes 8 to 11.
    EXPECT_EQ(Ev(tax).due, g_World.tick + 1);
    EXPECT_EQ(Ev(tax).U32(8), 4321u);
    Run(MakeCouncilMatterCommand(0, 0, 0, 3, 17, 0, 0));
    EXPECT_EQ(T(0).GetTaxRate(), 17);
    std::vector<uint8_t> before = StateBytes();
    // Kind 5 has no effect in a town without a council, and town 4 does not exist.
    Run(MakeCouncilMatterCommand(0, 0, 0, 5, 1, 0, 0));
    Run(MakeCouncilMatterCommand(0, 0, 4, 0, 1, 0, 0));
    EXPECT_EQ(StateBytes(), before);

    // With a council the meeting goes to a free day: day 210 holds a meeting of the town, day
    // 212 an Alderman election, so a meeting asked for day 210 lands on day 214.
    T(1).flags = kCouncil;
    const uint16_t meeting = AddEvent(EREIGNIS_STADTRATSSITZUNG, 210 * 256 + 100);
    Ev(meeting).SetU8(12, 1);
    AddEvent(EREIGNIS_AELDERMANNWAHL, 212 * 256 + 3);
    // A meeting on day 214 itself, but of town 2. It must not push town 1's meeting further, since
    // only the town's own meetings take up a day.
    const uint16_t otherTown = AddEvent(EREIGNIS_STADTRATSSITZUNG, 214 * 256 + 5);
    Ev(otherTown).SetU8(12, 2);
    Run(MakeCouncilMatterCommand(210 * 256 + 77, 99, 1, 4, 7, 8, 9));
    // Three council meetings are queued now, so FindType could return one of those added by hand.
    // Matter kind 4 in byte 13 picks out the new one.
    uint16_t made = EVENT_NONE;
    for (uint16_t s = 0; s < g_EventQueue.GetCapacity(); ++s)
        if (Ev(s).type == EREIGNIS_STADTRATSSITZUNG && Ev(s).U8(13) == 4) made = s;
    ASSERT_NE(made, EVENT_NONE);
    // The 77 ticks asked for within the day are dropped and the meeting falls on the start of day
    // 214. Days 211 and 213 are passed over as well.
    EXPECT_EQ(Ev(made).due, 214u * 256);
    EXPECT_EQ(Ev(made).U32(8), 99u);
    EXPECT_EQ(Ev(made).U8(12), 1);
    EXPECT_EQ(Ev(made).U8(20), 7);
    EXPECT_EQ(Ev(made).U8(22), 9);
}

TEST_F(OfficeCommandsTest, CouncilVotesWeighStageAndSeats) {
    T(1).flags = kCouncil;
    const uint16_t meeting = AddEvent(EREIGNIS_STADTRATSSITZUNG, g_World.tick);
    Ev(meeting).SetU8(12, 1);
    // Byte 19 holds one bit for each merchant who may still vote; 0x0F stands for merchants 0 to
    // 3.
    Ev(meeting).SetU8(19, 0x0F);
    T(1).boughtVotes[0] = 2;
    T(1).boughtVotes[3] = 2;
    // The stage counted here is the one in the town that holds the meeting, so index 1 is the town
    // and not the merchant.
    M(2).careerStage[1] = 5;
    Run(MakeCouncilVoteCommand(2, 1, 0));
    EXPECT_EQ(Ev(meeting).U8(16), 2); // weight of stage 5
    EXPECT_EQ(Ev(meeting).U8(14), 2); // two seats
    // Merchant 2 has voted, so bit 2 is cleared: 0x0F becomes 0x0B.
    EXPECT_EQ(Ev(meeting).U8(19), 0x0B);
    M(3).careerStage[1] = 7;
    Run(MakeCouncilVoteCommand(3, 1, 9)); // abstains
    // Choice 9 is neither 0 nor 1 and counts as an abstention. The weight for choice 0 went to
    // byte 16, the one for abstaining goes to byte 18, and stage 7 weighs 3.
    EXPECT_EQ(Ev(meeting).U8(18), 3);

    M(3).aiKind = 1; // the last one: the others keep their bits
    const std::vector<uint8_t> before = StateBytes();
    Run(MakeCouncilVoteCommand(2, 1, 1)); // voted already
    Run(MakeCouncilVoteCommand(0, 2, 1)); // no meeting there
    Run(MakeCouncilVoteCommand(3, 1, 1)); // computer merchants vote elsewhere
    EXPECT_EQ(StateBytes(), before);
}

TEST_F(OfficeCommandsTest, BribesBuyAtMostTwoSeats) {
    // Searches upwards from 1000 in steps of 500 for a price that merchant 1 could be asked for
    // this seat in town 1, and returns 0 if there is none. The answer depends on the current state
    // of the town, so it is worked out again after the seats change.
    auto validPrice = [&](uint32_t seat) {
        for (int32_t p = 1000; p < 1000000; p += 500)
            if (T(1).IsValidCouncillorVotePrice(1, seat, p)) return p;
        return 0;
    };
    T(1).boughtVotes[0] = 1;
    T(1).boughtVotes[1] = 1;
    const int32_t price = validPrice(2);
    ASSERT_GT(price, 0);
    // The arguments are seat, town, price and merchant. Merchant 1 already holds seats 0 and 1, so
    // he pays the price and still gets no third seat.
    Run(MakeAcceptBribeCommand(2, 1, price, 1));
    EXPECT_EQ(M(1).cash, 100000 - price);
    EXPECT_EQ(T(1).boughtVotes[2], 255); // still the councillor's own

    // Giving up seat 1 leaves him with one seat, so the next bribe can buy seat 3.
    T(1).boughtVotes[1] = 255;
    const int32_t price3 = validPrice(3);
    Run(MakeAcceptBribeCommand(3, 1, price3, 1));
    EXPECT_EQ(T(1).boughtVotes[3], 1);

    M(2).cash = 10;
    // Holding two seats does not protect a merchant from paying, as seat 2 showed above. The
    // comparison therefore also proves that a refused bribe takes no cash.
    const std::vector<uint8_t> before = StateBytes();
    Run(MakeAcceptBribeCommand(2, 1, T(1).GetLowestCouncillorVotePrice(1, 2) - 1,
                               1)); // below any asking price
    Run(MakeAcceptBribeCommand(4, 1, price, 1));
    Run(MakeAcceptBribeCommand(2, 1, price, 4));
    Run(MakeAcceptBribeCommand(2, 2, validPrice(2), 1)); // short of cash
    EXPECT_EQ(StateBytes(), before);
}

TEST_F(OfficeCommandsTest, MovingHomeLeavesTheMayoralty) {
    T(0).flags = kCouncil;
    T(2).flags = TOWN_HANSEATIC;
    T(3).flags = 0;
    M(0).homeTown = 0;
    // Merchant 2 is placed in town 1 so that merchant 0 can be the first human in town 2, which
    // the last check of this test relies on.
    M(2).homeTown = 1;
    T(0).lordMayor = 0;
    // Merchant 0 is both lord mayor of his home town and Alderman. The move has to give up the
    // first office and take the Alderman's seat along to the new town.
    g_World.alderman = 0;
    g_World.aldermanSeatTown = 0;
    struct Refused {
        const char* name;
        uint32_t merchant, town;
        int32_t cost;
    };
    const Refused refused[] = {
        {"not a League town", 0, 3, 100},     {"the same town", 0, 0, 100},
        {"more than the cash", 0, 2, 100001}, {"town out of range", 0, 4, 100},
        {"merchant out of range", 4, 2, 100},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        const std::vector<uint8_t> before = StateBytes();
        Run(MakeMoveHomeTownCommand(r.merchant, r.town, r.cost));
        EXPECT_EQ(StateBytes(), before);
    }
    Run(MakeMoveHomeTownCommand(0, 2, 3000));
    EXPECT_EQ(M(0).homeTown, 2);
    EXPECT_EQ(M(0).cash, 97000);
    EXPECT_EQ(T(0).lordMayor, 255);
    EXPECT_EQ(T(0).councilByte, 6);
    EXPECT_EQ(g_World.aldermanSeatTown, 2);
    // This has to be an ASSERT, because back() on an empty list is undefined.
    ASSERT_EQ(CountLetters(BRIEFSINN_WOHNORTWECHSEL), 1u);
    const PlayerMessage& l = g_MessageQueue.posted.back().letter;
    EXPECT_EQ(l.subject, 2);
    EXPECT_EQ(l.U8(8), 0);
    EXPECT_EQ(l.U8(9), 0);
    // The first human at the new town wins the prince's attention.
    EXPECT_EQ(g_World.princeRelations[2].purchaseWait, 0);
}

TEST_F(OfficeCommandsTest, AldermanElectionAndDietVotes) {
    // Votes in the election and the diet go by the stage in the voter's home town, so with a
    // common home only careerStage[0] needs setting.
    for (uint32_t m = 0; m < 4; ++m)
        M(m).homeTown = 0;
    const uint16_t election = AddEvent(EREIGNIS_AELDERMANNWAHL, g_World.tick);
    // For the election, byte 20 holds the bits of those still to vote and byte 22 counts the votes
    // cast. Bytes 13 and 17 are the two totals that rise when candidate 1 is chosen.
    Ev(election).SetU8(20, 0x0F);
    Ev(election).SetU8(21, 10);
    Ev(election).SetU8(22, 0);
    Ev(election).SetU8(13, 100);
    Ev(election).SetU8(17, 150);
    // The two seats lie in different towns, and neither is the voter's home. Seats are counted
    // across towns here, unlike in a council vote.
    T(2).boughtVotes[0] = 1;
    T(3).boughtVotes[1] = 1;
    M(1).careerStage[0] = 6;
    Run(MakeCastVoteCommand(1, 1));
    EXPECT_EQ(Ev(election).U8(22), 1);
    EXPECT_EQ(Ev(election).U8(13), 102);
    // 2 seats × 10 / 1 = 20, cut to 255 − 250 = 5.
    EXPECT_EQ(Ev(election).U8(17), 155);
    // Bit 1 is cleared for merchant 1, so 0x0F becomes 0x0D.
    EXPECT_EQ(Ev(election).U8(20), 0x0D);

    M(2).careerStage[0] = 3;
    std::vector<uint8_t> before = StateBytes();
    Run(MakeCastVoteCommand(1, 1)); // voted already
    Run(MakeCastVoteCommand(2, 0)); // below stage 4
    EXPECT_EQ(StateBytes(), before);

    // The diet, tomorrow's election gone.
    g_EventQueue.Clear();
    // Tick 40 + 10 is still day 200. A vote is accepted on the day it is due, even before the
    // exact tick.
    const uint16_t diet = AddEvent(EREIGNIS_HANSETAG, g_World.tick + 10);
    // The diet keeps its open-voter bits in byte 22, while the election has them in byte 20; the
    // two layouts must not be mixed up.
    Ev(diet).SetU8(22, 0x0F);
    Ev(diet).SetU8(21, 249);
    M(3).careerStage[0] = 7;
    Run(MakeCastVoteCommand(3, 0));
    // The weight of stage 7 goes to byte 18 for choice 0. Byte 16 stays 0 because merchant 3 owns
    // no seats.
    EXPECT_EQ(Ev(diet).U8(18), 3);
    EXPECT_EQ(Ev(diet).U8(16), 0);
    Run(MakeCastVoteCommand(1, 2)); // abstains with his two seats
    EXPECT_EQ(Ev(diet).U8(20), 2);
    // Byte 21 started at 249 and stops at 250, although two seats abstain.
    EXPECT_EQ(Ev(diet).U8(21), 250);
    // Merchants 3 and 1 have voted, so bits 3 and 1 are gone: 0x0F becomes 0x05.
    EXPECT_EQ(Ev(diet).U8(22), 0x05);

    // No vote due today.
    g_EventQueue.Clear();
    // Exactly one day later, so the diet falls on day 201. Merchant 0 has the required stage 4,
    // which leaves the date as the reason for the refusal.
    AddEvent(EREIGNIS_HANSETAG, g_World.tick + 256);
    M(0).careerStage[0] = 4;
    before = StateBytes();
    Run(MakeCastVoteCommand(0, 0));
    EXPECT_EQ(StateBytes(), before);
}

TEST_F(OfficeCommandsTest, CallingAndCancellingADiet) {
    g_World.alderman = 1;
    g_World.aldermanSeatTown = 3;
    M(1).firstName = 7;
    const uint16_t reason = AddEvent(EREIGNIS_HANSETAGGRUND, g_World.tick + 300);
    // A reason is open as long as this value is not zero. Calling or cancelling a diet sets it to
    // 0, while the event itself stays in the queue.
    Ev(reason).SetU32(8, 1234);
    Ev(reason).SetU8(12, 11);
    Ev(reason).SetU8(18, 2);
    Ev(reason).SetU8(19, 0);
    Ev(reason).SetU8(20, 5);
    Ev(reason).SetU8(21, 6);
    Run(MakeCallDietCommand(0, reason, 2));
    EXPECT_EQ(Ev(reason).U32(8), 0u);
    const uint16_t diet = FindType(EREIGNIS_HANSETAG);
    ASSERT_NE(diet, EVENT_NONE);
    // 1792 ticks are seven days. Masking the low byte gives the start of that day: day 200, tick
    // 40 becomes day 207, tick 0.
    EXPECT_EQ(Ev(diet).due, (g_World.tick + 1792) & ~0xFFu);
    // The diet meets in the town of the Alderman's seat. The 11 and the 6 checked below are copied
    // from bytes 12 and 21 of the reason.
    EXPECT_EQ(Ev(diet).U8(8), 3);
    EXPECT_EQ(Ev(diet).U8(9), 2);
    EXPECT_EQ(Ev(diet).U8(11), 11);
    EXPECT_EQ(Ev(diet).U8(13), 6);
    EXPECT_EQ(Ev(diet).U8(14), 2);
    ASSERT_EQ(CountLetters(BRIEFSINN_HANSETAG_ANKUENDIGUNG), 1u);
    const PostedMessage& p = g_MessageQueue.posted.back();
    EXPECT_EQ(p.recipient, MESSAGE_TO_ALL);
    EXPECT_EQ(p.letter.U8(11), 32);
    EXPECT_EQ(p.letter.U8(12), 11);
    // The letter carries the first name of the Alderman, merchant 1, which was set to 7 above.
    EXPECT_EQ(p.letter.U8(14), 7);

    // The reason is used up now.
    std::vector<uint8_t> before = StateBytes();
    Run(MakeCallDietCommand(0, reason, 2));
    // The slot of the diet holds an event of another type, so it cannot serve as a reason.
    Run(MakeCallDietCommand(0, diet, 2));
    EXPECT_EQ(StateBytes(), before);

    // Cancelling costs a human Alderman his standing in the League towns.
    T(0).flags = TOWN_HANSEATIC;
    // Makes the used reason open again; without this the cancellation would be refused like the
    // calls above.
    Ev(reason).SetU32(8, 1);
    Run(MakeCallDietCommand(0, reason, 6));
    EXPECT_EQ(Ev(reason).U32(8), 0u);
    EXPECT_LT(M(1).reputationParts[0].decaying, 0.0f);
}

TEST_F(OfficeCommandsTest, AldermanDeliveryTakesWholeUnitsFromKontorThenShips) {
    const uint16_t task = AddEvent(EREIGNIS_ELDERMANNAUFGABE, g_World.tick + 500);
    Ev(task).SetU8(TASK_KIND, TASK_OVERLAND_ROUTE);
    Ev(task).SetU8(TASK_HOLDER, 1);
    // Bytes 16 to 18 list the towns of the route. Deliveries count in these towns only.
    Ev(task).SetU8(16, 2);
    Ev(task).SetU8(17, 3);
    Ev(task).SetU8(18, 4);
    Ev(task).SetU8(20 + 1, 250); // bricks delivered so far: 250
    CKontor* k = g_World.GetOrCreateKontor(1, 2, true);
    ASSERT_NE(k, nullptr);
    const int32_t unit = GetSaleUnit(GOOD_BRICKS);
    // Half a unit too much in the Kontor shows that only whole units are taken: three go and the
    // half stays.
    k->goods.stock[GOOD_BRICKS] = 3 * unit + unit / 2;
    // New ships go to the head of the list, so merchant 1's list runs elsewhere, onRoute, a. Both
    // ships that must be passed over come before the one that may give goods.
    const uint16_t a = PortShip(1, 2);
    const uint16_t onRoute = PortShip(1, 2);
    const uint16_t elsewhere = PortShip(1, 3);
    g_FleetManager.GetShip(a)->cargo[GOOD_BRICKS] = 4 * unit;
    g_FleetManager.GetShip(onRoute)->cargo[GOOD_BRICKS] = 9 * unit;
    g_FleetManager.GetShip(onRoute)->routeFlags = 1;
    g_FleetManager.GetShip(elsewhere)->cargo[GOOD_BRICKS] = 9 * unit;

    // Ten units are asked for, but only 3 from the Kontor and 4 from ship a can be had. The
    // command delivers these 7 rather than refusing.
    Run(MakeAldermanDeliveryCommand(task, 10, 2, 1, GOOD_BRICKS)); // a good number: bricks
    EXPECT_EQ(k->goods.stock[GOOD_BRICKS], unit / 2);
    EXPECT_EQ(g_FleetManager.GetShip(a)->cargo[GOOD_BRICKS], 0);
    EXPECT_EQ(g_FleetManager.GetShip(onRoute)->cargo[GOOD_BRICKS], 9 * unit);
    EXPECT_EQ(g_FleetManager.GetShip(elsewhere)->cargo[GOOD_BRICKS], 9 * unit);
    // 250 + 7 = 257: 1 in the two high bits of material 1, 1 in the low byte.
    EXPECT_EQ(Ev(task).U8(21), 1);
    // The count has ten bits: the low byte is in byte 20 + material, the top two bits are in byte
    // 19 at position 2 × material. For material 1 that is a shift by 2, and 1 × 256 + 1 gives 257.
    EXPECT_EQ((Ev(task).U8(19) >> 2) & 3, 1);

    struct Refused {
        const char* name;
        uint8_t town, merchant;
    };
    const Refused refused[] = {
        {"not the task's town", 1, 1}, {"not the holder", 2, 2}, {"town out of range", 9, 1}};
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        // Refilled so that there is something to take and an empty Kontor cannot be the reason why
        // nothing changes.
        k->goods.stock[GOOD_BRICKS] = 5 * unit;
        const std::vector<uint8_t> before = StateBytes();
        Run(MakeAldermanDeliveryCommand(task, 2, r.town, r.merchant, 1));
        EXPECT_EQ(StateBytes(), before);
    }
}

TEST_F(OfficeCommandsTest, TakingAnAldermanTask) {
    const uint16_t task = AddEvent(EREIGNIS_ELDERMANNAUFGABE, g_World.tick + 500);
    // 255 marks a task without a holder. Only such a task can be taken.
    Ev(task).SetU8(TASK_HOLDER, 255);
    // Offered for some days already: its offer counter has risen past the finished kind.
    Ev(task).SetU8(TASK_OFFERS, 9);
    const uint16_t second = AddEvent(EREIGNIS_ELDERMANNAUFGABE, g_World.tick + 600);
    Ev(second).SetU8(TASK_HOLDER, 255);
    M(2).aldermanEligible = 1;
    std::vector<uint8_t> before = StateBytes();
    Run(MakeTakeAldermanTaskCommand(1, task)); // not a candidate
    EXPECT_EQ(StateBytes(), before);
    Run(MakeTakeAldermanTaskCommand(2, task));
    EXPECT_EQ(Ev(task).U8(TASK_HOLDER), 2);
    // The holder byte in the event is what ties merchant and task together; this lookup finds the
    // task through it.
    EXPECT_EQ(FindAldermanTaskOfMerchant(g_EventQueue, 2), task);
    before = StateBytes();
    Run(MakeTakeAldermanTaskCommand(2, second)); // one task at a time
    M(3).aldermanEligible = 1;
    Run(MakeTakeAldermanTaskCommand(3, task)); // taken already
    // Merchant 3 is eligible and the task has no holder, so only the closed state stands in his
    // way.
    Ev(second).SetU8(TASK_KIND, TASK_STATE_CLOSED);
    before = StateBytes();
    Run(MakeTakeAldermanTaskCommand(3, second)); // closed
    EXPECT_EQ(StateBytes(), before);
}

TEST_F(OfficeCommandsTest, AccusationsAndDietReasonsAreScheduled) {
    const uint32_t now = g_World.tick;
    M(2).homeTown = 3;
    Run(MakeAccuseCommand(2, 12, 1000, 1));
    const uint16_t a = FindType(EREIGNIS_ANKLAGE);
    ASSERT_NE(a, EVENT_NONE);
    // The time is cut to the start of its day, then 384 = 256 + 128 ticks are added. From day 200,
    // tick 40, a delay of 1000 leads to day 204, tick 16, and so to day 205, tick 128, the middle
    // of the next day.
    EXPECT_EQ(Ev(a).due, ((now + 1000) & ~0xFFu) + 384);
    EXPECT_EQ(Ev(a).U8(8), 2);
    EXPECT_EQ(Ev(a).U8(9), 1);
    // Merchant 2's home town at the time of the accusation.
    EXPECT_EQ(Ev(a).U8(11), 3);
    EXPECT_EQ(Ev(a).U32(12), now);
    EXPECT_EQ(Ev(a).U8(16), 7);
    // Fills in two 16-bit values of an accusation already in the queue, which is found by its slot
    // number.
    Run(MakeAccusationValuesCommand(a, 0xBEEF, 0x1234));
    EXPECT_EQ(Ev(a).U16(18), 0xBEEF);
    EXPECT_EQ(Ev(a).U16(20), 0x1234);

    // The ten values are all different, so a swapped or shifted byte shows up. The six go to bytes
    // 12 to 17 and the four to bytes 18 to 21.
    const uint8_t four[4] = {1, 2, 3, 4};
    const uint8_t six[6] = {5, 6, 7, 8, 9, 10};
    Run(MakeDietReasonCommand(now + 3, four, six));
    const uint16_t r = FindType(EREIGNIS_HANSETAGGRUND);
    ASSERT_NE(r, EVENT_NONE);
    // The sent time of now + 3 appears in neither field: the event counts from the world's own
    // tick, and is due one day after it.
    EXPECT_EQ(Ev(r).due, now + 256);
    EXPECT_EQ(Ev(r).U32(8), now);
    EXPECT_EQ(Ev(r).U8(12), 5);
    EXPECT_EQ(Ev(r).U8(17), 10);
    EXPECT_EQ(Ev(r).U8(18), 1);
    EXPECT_EQ(Ev(r).U8(21), 4);

    const std::vector<uint8_t> before = StateBytes();
    Run(MakeAccuseCommand(4, 1, 0, 1));
    Run(MakeAccusationValuesCommand(r, 1, 2)); // not an accusation
    EXPECT_EQ(StateBytes(), before);
}

TEST_F(OfficeCommandsTest, BuyingNewsAndServingTheTown) {
    T(1).traveller = 3;
    // The buyer pays the 300 agreed and the traveller leaves the town, which 255 stands for.
    Run(MakeBuyRegionKnowledgeCommand(0, 1, 300, 0xFFFF));
    EXPECT_EQ(M(0).cash, 99700);
    EXPECT_EQ(T(1).traveller, 255);
    std::vector<uint8_t> before = StateBytes();
    Run(MakeBuyRegionKnowledgeCommand(0, 1, 801, 0xFFFF)); // more than an informer asks
    Run(MakeBuyRegionKnowledgeCommand(0, 1, -5, 0xFFFF));
    Run(MakeBuyRegionKnowledgeCommand(9, 1, 100, 0xFFFF));
    EXPECT_EQ(StateBytes(), before);

    // The town pays what it offers at most: a sender cannot write himself a higher wage.
    const uint16_t offer = ComputeOutriggerTerms(AverageArmedStrength(), T(2).population).weeklyPay;
    // Needed because offer - 1 is sent as a wage below and has to stay positive.
    ASSERT_GT(offer, 1);
    const uint16_t first = PortShip(1, 2);
    Run(MakeShipToTownServiceCommand(2, first, offer + 50000u));
    EXPECT_EQ(T(2).hiredShip, first);
    // The wage is the lower of what is sent and what the town offers: offer + 50000 is cut to
    // offer, while offer - 1 further down is kept as sent.
    EXPECT_EQ(T(2).hiredShipWage, offer);
    EXPECT_EQ(g_FleetManager.GetShip(first)->state, SHIP_HARBOUR_OUT);
    // A new ship relieves the first, which comes back in.
    const uint16_t second = PortShip(1, 2);
    Run(MakeShipToTownServiceCommand(2, second, offer - 1u));
    EXPECT_EQ(T(2).hiredShip, second);
    EXPECT_EQ(T(2).hiredShipWage, offer - 1);
    EXPECT_EQ(g_FleetManager.GetShip(first)->state, SHIP_ENTERING);
    EXPECT_EQ(g_FleetManager.GetShip(first)->stateCounter, 32);
    // A ship lying elsewhere only ends the service.
    const uint16_t away = PortShip(1, 3);
    Run(MakeShipToTownServiceCommand(2, away, 800));
    EXPECT_EQ(T(2).hiredShip, SHIP_NONE);
    EXPECT_EQ(g_FleetManager.GetShip(away)->state, SHIP_IDLE);
    // A town that cannot pay the week's wage lets its ship go back in to its owner.
    const uint16_t unpaid = PortShip(1, 2);
    Run(MakeShipToTownServiceCommand(2, unpaid, 800));
    ASSERT_EQ(T(2).hiredShip, unpaid);
    ASSERT_EQ(g_FleetManager.GetShip(unpaid)->state, SHIP_HARBOUR_OUT);
    T(2).treasury = 0;
    // Moves on to the next multiple of seven days, when the weekly wage falls due: from day 200 to
    // day 203, which is 29 × 7.
    g_World.tick = (g_World.tick / (7 * TICKS_PER_DAY) + 1) * 7 * TICKS_PER_DAY;
    // Read just before the update, so the comparison covers the wage alone.
    const int32_t cash = M(1).cash;
    T(2).DailyUpdate(g_World.dayOfYear);
    EXPECT_EQ(T(2).hiredShip, SHIP_NONE);
    EXPECT_EQ(g_FleetManager.GetShip(unpaid)->state, SHIP_ENTERING);
    EXPECT_EQ(M(1).cash, cash) << "no wage";
}
} // namespace

TEST_F(OfficeCommandsTest, APlayerJoinsTheGuildOnlyForItsFee) {
    g_World.startedWithDate = 0;
    M(0).aiKind = 0;
    M(1).aiKind = 1;
    const int32_t fee = T(2).GetGuildFee(0);
    // A fee above zero makes the payments of 0 and fee - 1 true underpayments, and keeps fee - 1
    // from turning negative.
    ASSERT_GT(fee, 0);
    struct Case {
        uint32_t merchant;
        int32_t sent;
        bool joined;
    };
    // A computer merchant keeps his own bargain; a player pays at least what the guild asks.
    for (const Case& c : {Case{0, 0, false}, Case{0, fee - 1, false}, Case{0, fee, true}, Case{1, 5, true}}) {
        // Cleared for each row so that membership gained in an earlier row cannot pass for a
        // successful join.
        M(c.merchant).residenceMask = 0;
        M(c.merchant).cash = 100000;
        Run(MakeJoinGuildCommand(c.merchant, 2, static_cast<uint32_t>(c.sent)));
        EXPECT_EQ(M(c.merchant).IsResidentIn(2), c.joined) << c.sent;
        // A join costs exactly the sum sent, so the computer merchant ends with 99995. A refused
        // player keeps his full 100000.
        EXPECT_EQ(M(c.merchant).cash, c.joined ? 100000 - c.sent : 100000) << c.sent;
    }
}
