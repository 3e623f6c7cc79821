/*
 * Pins down what becomes of convoys, their ships, wrecks, merchants and scheduled events once a
 * sea battle is decided. The earlier tests build a convoy by hand, mark ships as sunk by setting
 * their condition to 0 and call the fleet's settlement directly; the later ones start a real
 * battle and let its end trigger the same settlement. Results are read back from the global fleet
 * manager, world, event queue, message queue and battle table, so each test depends on those being
 * reset first. Tests with a case table rebuild that global state for each case.
 */
#include <gtest/gtest.h>

#include <vector>

#include "BattleTestSupport.h"
#include "commands/GameCommand.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "fleet/Encounters.h"
#include "support/TempDir.h"
#include "world/Town.h"

namespace {
// Fixture around the global game state. Tests that loop over cases call SetUp and TearDown
// themselves, in addition to the calls gtest makes around the body, so both must stand being run
// twice in a row. A failed ASSERT leaves the body before the loop's own TearDown, and gtest's call
// then does the cleanup.
class BattleSettlementTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpBattleWorld();
        g_FleetManager.SetRanges(2); // the fleet's reset keeps the ranges a former game set
        g_EventQueue.Clear();
        g_MessageQueue.Reset();
    }
    void TearDown() override {
        TearDownBattleWorld();
        g_EventQueue.Clear();
        g_MessageQueue.Reset();
    }

    // A convoy of the ships in that order, the first leading, outside every list; its state as given.
    static uint16_t Convoy(const std::vector<uint16_t>& members, uint16_t state) {
        CFleetManager& fm = g_FleetManager;
        // The ships' next links are rewritten below to form the convoy chain, so each ship has to
        // leave the port list first; otherwise that list would run on into the convoy.
        for (uint16_t m : members)
            fm.UnlinkFromPortList(m);
        // A local list head takes the place of fm.activeConvoysHead, so the new record does not
        // appear on the active list. A later OnActiveList(cv) that holds true therefore shows that
        // the settlement put the convoy there.
        uint16_t outside = CONVOY_NONE;
        CConvoy* c = fm.CreateConvoy(outside, members[0]);
        if (!c) return CONVOY_NONE;
        const uint16_t index = fm.ships[members[0]].convoy;
        // Rebuilds the chain in the given order: for {a, b, c} a points to b, b to c, and c gets
        // SHIP_NONE. The leader is written again too, so its link matches the others.
        for (size_t i = 0; i < members.size(); ++i) {
            fm.ships[members[i]].convoy = index;
            fm.ships[members[i]].next = i + 1 < members.size() ? members[i + 1] : SHIP_NONE;
        }
        c->state = state;
        c->next = CONVOY_NONE;
        // An unlikely value that serves as a marker: a ship found later with speed 777 has taken
        // it from the convoy record.
        c->slowestSpeed = 777;
        return index;
    }

    // Follows the chain from firstShip and returns the ship indices in order. An unknown convoy
    // gives an empty list. The walk ends at the first index outside the ship table, and the limit
    // of 100 keeps a chain that loops back on itself from hanging the test.
    static std::vector<uint16_t> Members(uint16_t convoy) {
        std::vector<uint16_t> out;
        const CConvoy* c = g_FleetManager.GetConvoy(convoy);
        for (uint16_t s = c ? c->firstShip : SHIP_NONE; s < g_FleetManager.shipCapacity && out.size() < 100;
             s = g_FleetManager.ships[s].next)
            out.push_back(s);
        return out;
    }

    static bool OnActiveList(uint16_t convoy) {
        CFleetManager& fm = g_FleetManager;
        int n = 0;
        // The walk gives up after 1000 records, so a damaged list with a cycle makes the check
        // fail instead of running forever.
        for (uint16_t c = fm.activeConvoysHead; c < fm.convoyCapacity && n++ < 1000; c = fm.convoys[c].next)
            if (c == convoy) return true;
        return false;
    }

    static size_t CountPosted(int32_t to, uint8_t type) {
        size_t n = 0;
        // Each comparison adds 0 or 1. The recipient is either a merchant's index or
        // MESSAGE_TO_NEWS, so letters and news are counted the same way.
        for (const PostedMessage& p : g_MessageQueue.posted)
            n += p.recipient == to && p.letter.type == type;
        return n;
    }

    TempDir dir;
};
} // namespace

TEST_F(BattleSettlementTest, SurvivingMerchantConvoyKeepsItsShipsAndLeavesWrecks) {
    struct Case {
        uint8_t owner;
        bool wreckKept; // a human merchant keeps the wreck, a computer trader's is deleted
    } cases[] = {{0, true}, {1, false}};
    for (const Case& c : cases) {
        // The first case has changed points, ships and lists, so the second needs a new world
        // before it builds its convoy.
        SetUp();
        CFleetManager& fm = g_FleetManager;
        const uint16_t lead = MakeBattleShip(c.owner, 2, 500, 500);
        const uint16_t sunk = MakeBattleShip(c.owner, 1, 500, 500);
        const uint16_t kept = MakeBattleShip(c.owner, 1, 500, 500);
        const uint16_t cv = Convoy({lead, sunk, kept}, SHIP_ATTACKING);
        fm.convoys[cv].kind = 0x22; // in battle, with a privateer leader
        // Condition 0 is what marks a ship as sunk for the settlement; its state and its place in
        // the chain are left for ApplyBattleResult to change.
        fm.ships[sunk].condition = 0;
        // The two starting values test both directions: the beaten owner goes from 10 to 9, while
        // merchant 2, passed below as the winner, already stands at the upper limit and must not
        // reach 251.
        g_World.GetMerchant(c.owner)->politicalPoints = 10;
        g_World.GetMerchant(2)->politicalPoints = 250;
        fm.ApplyBattleResult(cv, false, 2);
        EXPECT_EQ(Members(cv), (std::vector<uint16_t>{lead, kept})) << int(c.owner);
        EXPECT_TRUE(OnActiveList(cv));
        EXPECT_EQ(fm.convoys[cv].state, 15);
        // Of the 0x22 set above, the 0x20 bit must be gone after the battle.
        EXPECT_EQ(fm.convoys[cv].kind & 0x20, 0);
        EXPECT_EQ(fm.convoys[cv].town, TOWN_NONE);
        for (uint16_t s : {lead, kept}) {
            EXPECT_EQ(fm.ships[s].state, 15);
            // This is the marker that Convoy() wrote to slowestSpeed: the survivors sail on at the
            // convoy's speed.
            EXPECT_EQ(fm.ships[s].currentSpeed, 777);
            EXPECT_EQ(fm.ships[s].currentTown, TOWN_NONE);
        }
        EXPECT_EQ(fm.ships[sunk].state, c.wreckKept ? SHIP_LOST : SHIP_FREE) << int(c.owner);
        EXPECT_EQ(fm.ships[sunk].convoy, CONVOY_NONE);
        EXPECT_EQ(g_World.GetMerchant(c.owner)->politicalPoints, 9);
        EXPECT_EQ(g_World.GetMerchant(2)->politicalPoints, 250) << "the winner's points stop at 250";
        TearDown();
    }
}

TEST_F(BattleSettlementTest, ConvoyOfSeveralOwnersReformsWhenItsLeaderSinks) {
    CFleetManager& fm = g_FleetManager;
    const uint16_t lead = MakeBattleShip(1, 2, 500, 500);
    const uint16_t escorted = MakeBattleShip(2, 1, 500, 500);
    const uint16_t own = MakeBattleShip(1, 1, 500, 500);
    fm.ships[own].captain = fm.CreatePirate(0);
    // Merchant 1 owns the first and last ship, merchant 2 the one between. When the first sinks,
    // the next in the chain belongs to someone else, so simply promoting it would hand the convoy
    // to another owner.
    const uint16_t cv = Convoy({lead, escorted, own}, SHIP_ATTACKING);
    fm.ships[lead].condition = 0;
    fm.ApplyBattleResult(cv, false, MERCHANT_NONE);
    // Chain order and leadership are separate: escorted moves up to the front of the chain, yet
    // the leader field names own, which comes second.
    EXPECT_EQ(Members(cv), (std::vector<uint16_t>{escorted, own}));
    EXPECT_EQ(fm.convoys[cv].leader, own) << "the owner's remaining ship leads";
    EXPECT_EQ(fm.ships[lead].state, SHIP_FREE);
    EXPECT_TRUE(OnActiveList(cv));
}

TEST_F(BattleSettlementTest, PiratesThatHoldOutRestTenDaysAndTheirLossesCount) {
    CFleetManager& fm = g_FleetManager;
    const uint16_t a = MakeBattleShip(MERCHANT_NONE, 1, 500, 500);
    const uint16_t b = MakeBattleShip(MERCHANT_NONE, 1, 500, 500);
    fm.ships[b].captain = fm.CreatePirate(1);
    fm.ships[a].captain = fm.CreatePirate(1);
    const uint16_t cv = Convoy({a, b}, SHIP_ATTACKING);
    fm.ships[b].condition = 0;
    CMerchant* winner = g_World.GetMerchant(0);
    // Starting from zero makes the value checked below the plain sum of the settlement's own
    // changes.
    winner->standingAdjust = 0;
    fm.ApplyBattleResult(cv, false, 0);
    EXPECT_EQ(fm.convoys[cv].state, SHIP_PIRATE);
    // Ten days of rest at 256 ticks a day: 10 * 256 = 2560.
    EXPECT_EQ(fm.convoys[cv].stateCounter, 2560);
    EXPECT_EQ(fm.convoys[cv].kind & 2, 2);
    EXPECT_EQ(Members(cv), (std::vector<uint16_t>{a}));
    EXPECT_EQ(fm.ships[a].state, SHIP_PIRATE);
    EXPECT_EQ(fm.ships[b].state, SHIP_FREE);
    // Once for the sunk pirate, once more for beating pirates.
    EXPECT_EQ(winner->standingAdjust, -1024);
    EXPECT_EQ(winner->politicalPoints, 1);
    // The standing changes twice, but the victory is reported just once to the winner and once as
    // news.
    EXPECT_EQ(CountPosted(0, BRIEFSINN_PIRATENKILL), 1u);
    EXPECT_EQ(CountPosted(MESSAGE_TO_NEWS, BRIEFSINN_SEESCHLACHTINFO), 1u);
}

TEST_F(BattleSettlementTest, DefeatedConvoyBreaksUpAtSea) {
    CFleetManager& fm = g_FleetManager;
    const uint16_t lead = MakeBattleShip(0, 2, 500, 500);
    const uint16_t wreck = MakeBattleShip(0, 1, 510, 500);
    const uint16_t pirate = MakeBattleShip(MERCHANT_NONE, 1, 520, 500);
    fm.ships[pirate].condition = 0;
    const uint16_t cv = Convoy({lead, wreck, pirate}, SHIP_ATTACKING);
    fm.convoys[cv].kind |= 0x10; // a hired harbour ship's convoy never holds together
    // The stake must come back to the leader's owner when the convoy dissolves; the cash check at
    // the end expects exactly these 5000 on top of the amount noted before the settlement.
    fm.convoys[cv].expeditionStake = 5000;
    fm.ships[wreck].condition = 0;
    fm.ships[lead].privateer = 1;
    // With no destination the freed ship must end at speed 0, not at the 777 it would carry over
    // from the convoy.
    fm.ships[lead].destinationTown = TOWN_NONE;
    const int32_t cash = g_World.GetMerchant(0)->cash;
    fm.ApplyBattleResult(cv, false, 2);
    EXPECT_EQ(fm.convoys[cv].state, 255) << "the record is freed";
    EXPECT_EQ(fm.ships[lead].convoy, CONVOY_NONE);
    EXPECT_EQ(fm.ships[lead].state, 15);
    EXPECT_EQ(fm.ships[lead].privateer, 0) << "no captain, no letter of marque";
    EXPECT_EQ(fm.ships[lead].currentSpeed, 0) << "without destination it stops";
    // Position 0 is the head of the list and -1 means not found. The surviving ship now sails
    // alone in the sea list, whereas the wreck keeps its record as SHIP_LOST but is not listed
    // there.
    EXPECT_EQ(ListPosition(fm.seaShipsHead, lead), 0);
    EXPECT_EQ(fm.ships[wreck].state, SHIP_LOST);
    EXPECT_EQ(ListPosition(fm.seaShipsHead, wreck), -1);
    EXPECT_EQ(fm.ships[pirate].state, SHIP_FREE);
    EXPECT_EQ(g_World.GetMerchant(0)->cash, cash + 5000);
}

TEST_F(BattleSettlementTest, WarFleetReportsItsResultAndKeepsItsLostShips) {
    struct Case {
        bool forcedDefeat;
        uint8_t result;
    } cases[] = {{false, 2}, {true, 3}};
    for (const Case& c : cases) {
        SetUp();
        CFleetManager& fm = g_FleetManager;
        const uint16_t lead = MakeBattleShip(0, 2, 500, 500);
        const uint16_t lost = MakeBattleShip(1, 1, 500, 500);
        fm.ships[lost].nameIndex = 42;
        const uint16_t cv = Convoy({lead, lost}, SHIP_ATTACKING);
        // The same bit that breaks up a convoy in the test above; here it turns the reported
        // result from 2 into 3 although the lead ship is still afloat.
        if (c.forcedDefeat) fm.convoys[cv].kind |= 0x10;
        fm.ships[lost].condition = 0;
        uint16_t slot = 0;
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick + 100, EREIGNIS_KRIEGSFLOTTE, &slot);
        ASSERT_NE(e, nullptr);
        e->SetU8(21, 7);
        e->SetU16(22, cv);
        ASSERT_TRUE(g_EventQueue.SetWarFleet(slot, {WarFleetEntry{}}));
        // Event and convoy refer to each other: the event holds the convoy's index at offset 22,
        // and the convoy holds the event's slot. The settlement starts from the convoy, so without
        // this link it could not reach the event.
        fm.convoys[cv].eventId = slot;
        fm.ApplyBattleResult(cv, false, MERCHANT_NONE);
        const ScheduledEvent* ev = g_EventQueue.GetEvent(slot);
        EXPECT_EQ(ev->U8(21), 10);
        EXPECT_EQ(ev->U8(14), c.result);
        const std::vector<WarFleetEntry>* list = g_EventQueue.GetWarFleet(slot);
        ASSERT_NE(list, nullptr);
        if (!c.forcedDefeat) {
            // The list began with one default entry. The lost ship adds its own in front, carrying
            // its owner and name index so that it can still be identified after the battle.
            ASSERT_EQ(list->size(), 2u);
            EXPECT_EQ((*list)[0].merchant, 1);
            EXPECT_EQ((*list)[0].nameIndex, 42);
            EXPECT_EQ(fm.convoys[cv].state, SHIP_MISSION_AT_SEA);
        }
        TearDown();
    }
}

TEST_F(BattleSettlementTest, BlockadeFleetAfterTheBattle) {
    struct Case {
        bool beaten;
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        SetUp();
        CFleetManager& fm = g_FleetManager;
        const uint16_t a = MakeBattleShip(1, 2, 500, 500);
        const uint16_t sunk = MakeBattleShip(2, 1, 500, 500);
        const uint16_t b = MakeBattleShip(2, 1, 500, 500);
        // Ships of two merchants sail in this fleet, and the sunk one sits in the middle, so the
        // chain has to be closed around it: {a, sunk, b} becomes {a, b}.
        const uint16_t cv = Convoy({a, sunk, b}, 9);
        fm.ships[sunk].condition = 0;
        uint16_t slot = 0;
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick + 100, EREIGNIS_BLOCKADE, &slot);
        ASSERT_NE(e, nullptr);
        e->SetU8(20, 3);
        e->SetU8(21, 4);
        e->SetU16(22, cv);
        fm.convoys[cv].eventId = slot;
        // Bits 0x600 stand for the blockade of town 3, whose index is in the event's byte 20. Bit
        // 0x1 is unrelated and is set to prove that lifting the blockade clears 0x600 alone,
        // leaving 0x601 & flags at 0x1.
        g_World.GetTown(3)->flags |= 0x600 | 0x1;
        fm.UpdateConvoyEventAfterBattle(cv, c.beaten);
        const ScheduledEvent* ev = g_EventQueue.GetEvent(slot);
        EXPECT_EQ(fm.ships[sunk].state, SHIP_LOST);
        EXPECT_EQ(fm.ships[sunk].convoy, CONVOY_NONE);
        // Unlike the wreck of an ordinary convoy that breaks up, one lost from a blockade fleet is
        // put into the sea list.
        EXPECT_EQ(ListPosition(fm.seaShipsHead, sunk), 0);
        if (c.beaten) {
            EXPECT_EQ(ev->U8(21), 5);
            // 0xFFFF cuts the event's tie to the convoy. The record goes back to the free list, as
            // checked below, and may be handed out again, so a kept index could point to a
            // stranger's convoy.
            EXPECT_EQ(ev->U16(22), 0xFFFF);
            EXPECT_EQ(g_World.GetTown(3)->flags & 0x601, 0x1u);
            for (uint16_t s : {a, b}) {
                EXPECT_EQ(fm.ships[s].state, SHIP_ENTERING);
                EXPECT_EQ(fm.ships[s].convoy, CONVOY_NONE);
                EXPECT_NE(ListPosition(fm.portShipsHead, s), -1);
            }
            EXPECT_EQ(fm.freeConvoyHead, cv);
            EXPECT_FALSE(OnActiveList(cv));
        } else {
            EXPECT_EQ(ev->U8(21), 4);
            EXPECT_EQ(g_World.GetTown(3)->flags & 0x600, 0x600u);
            EXPECT_EQ(Members(cv), (std::vector<uint16_t>{a, b}));
            for (uint16_t s : {a, b}) {
                EXPECT_EQ(fm.ships[s].state, 9);
                EXPECT_EQ(fm.ships[s].stateCounter, 32);
            }
            EXPECT_TRUE(OnActiveList(cv));
            EXPECT_EQ(fm.convoys[cv].state, 9);
        }
        TearDown();
    }
}

TEST_F(BattleSettlementTest, ChargeAgainstTheMerchantBehindTheConvoy) {
    struct Case {
        uint8_t k;
        // The second argument of ScheduleConvoyEvent, 7 here, ends up in byte 10 for kinds 5 and
        // 12. For kind 13 it goes to byte 9 instead, and byte 10 is filled with 255.
        uint8_t b9, b10;
    } cases[] = {{5, 0, 7}, {12, 0, 7}, {13, 7, 255}};
    for (const Case& c : cases) {
        SetUp();
        CFleetManager& fm = g_FleetManager;
        g_World.tick = 1000;
        g_World.GetMerchant(1)->homeTown = 0;
        const uint16_t lead = MakeBattleShip(1, 1, 500, 500);
        fm.ships[lead].nameIndex = 99;
        const uint16_t cv = Convoy({lead}, 15);
        fm.ScheduleConvoyEvent(cv, 7, 0xBEEF, c.k);
        const uint16_t head = g_EventQueue.GetHead();
        const ScheduledEvent* e = g_EventQueue.GetEvent(head);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->type, EREIGNIS_ANKLAGE);
        // Due 1280 ticks after the current tick, which is five days at 256 ticks each, plus the
        // convoy's index, so charges raised in the same tick against different convoys fall due at
        // different times.
        EXPECT_EQ(e->due, 1000u + cv + 1280);
        EXPECT_EQ(e->U8(8), 1);
        EXPECT_EQ(e->U8(9), c.b9);
        EXPECT_EQ(e->U8(10), c.b10);
        EXPECT_EQ(e->U8(11), 0);
        EXPECT_EQ(e->U32(12), 1000u);
        EXPECT_EQ(e->U8(16), c.k);
        // The pattern uses both bytes, so a value cut down to 8 bits on its way into the event
        // would show.
        EXPECT_EQ(e->U16(18), 0xBEEF);
        EXPECT_EQ(e->U16(22), 99);
        TearDown();
    }
    // Pirates have nobody to charge.
    SetUp();
    const uint16_t p = MakeBattleShip(MERCHANT_NONE, 1, 500, 500);
    g_FleetManager.ScheduleConvoyEvent(Convoy({p}, 18), 7, 1, 5);
    EXPECT_EQ(g_EventQueue.CountActive(), 0u);
}

TEST_F(BattleSettlementTest, WitnessCommandIsBoundedAndRaisesTheChance) {
    const uint16_t a = MakeBattleShip(1, 1, 500, 500);
    const uint16_t b = MakeBattleShip(2, 1, 510, 500);
    CSeaBattle* battle = StartLoneBattle(a, b);
    ASSERT_NE(battle, nullptr);
    const uint16_t before = battle->CaptureChance();
    // 255 is the first index past the battle table, 300 lies further out, and 7 is a valid index
    // with no battle in it. The command must ignore them and leave the running battle's chance
    // alone.
    for (uint32_t slot : {255u, 300u, 7u}) {
        GameCommand cmd = command_detail::Make(CMD_BATTLE_CAPTURE_CHANCE, slot, 3);
        cmd.Execute();
    }
    EXPECT_EQ(battle->CaptureChance(), before);
    GameCommand cmd = command_detail::Make(CMD_BATTLE_CAPTURE_CHANCE, battle->slot, 3);
    cmd.Execute();
    EXPECT_EQ(battle->CaptureChance(), 142);
}

// Two convoys meet at sea, fight in the background and are settled; the same start gives the
// same bytes.
TEST_F(BattleSettlementTest, TwoConvoysMeetFightAndAreSettledAlikeOnEveryRun) {
    CFleetManager& fm = g_FleetManager;
    g_World.tick = 1;
    std::vector<uint16_t> sideA, sideB;
    for (int i = 0; i < 3; ++i)
        sideA.push_back(MakeBattleShip(1, static_cast<uint8_t>(i % 4), 1000, 1000, 2, 1, 12));
    for (int i = 0; i < 2; ++i)
        sideB.push_back(MakeBattleShip(MERCHANT_NONE, 3, 1012, 1004, 12, 4, 60));
    const uint16_t ca = Convoy(sideA, 15);
    const uint16_t cb = Convoy(sideB, SHIP_PIRATE);
    // Convoy() sets the state of the convoy record only, so the ships are brought into line with
    // it here.
    for (uint16_t s : sideA) {
        fm.ships[s].state = 15;
        fm.ships[s].condition = 1500; // battered already: the fight has a loser
    }
    for (uint16_t s : sideB) {
        fm.ships[s].state = SHIP_PIRATE;
    }
    fm.ships[sideB[0]].captain = fm.CreatePirate(1);
    // Convoy() leaves its records outside the lists, so both are pushed onto the front of the
    // active list by hand. Starting the battle must take them off again, which is checked in each
    // run.
    fm.convoys[ca].next = fm.activeConvoysHead;
    fm.activeConvoysHead = ca;
    fm.convoys[cb].next = fm.activeConvoysHead;
    fm.activeConvoysHead = cb;
    // A weather pseudo-ship keeps the x-order list open for the leaders after the battle.
    const uint16_t anchor = MakeBattleShip(MERCHANT_NONE, 0, 900, 900, 0);
    fm.UnlinkFromPortList(anchor);
    fm.ships[anchor].state = SHIP_WEATHER;
    fm.seaShipsHead = anchor;
    // The list is ordered by x: the anchor at 900, then the leaders at 1000 and 1012. The other
    // ships are reached through their convoy's chain and are not inserted.
    fm.InsertShipByX(sideA[0], anchor);
    fm.InsertShipByX(sideB[0], anchor);
    fm.ships[sideA[0]].pursuitTarget = sideB[0];

    // Taken once, before the first run. Both runs load this image, and the battle table is emptied
    // separately because it is saved apart from the fleet.
    const std::vector<uint8_t> fleet = SaveFleet();
    std::vector<uint8_t> result[2];
    for (int run = 0; run < 2; ++run) {
        g_BattleTable.Reset();
        ByteReader in(fleet.data(), fleet.size());
        ASSERT_TRUE(fm.Load(in));
        ASSERT_TRUE(fm.ApproachTarget(sideA[0]));
        ASSERT_NE(g_BattleTable.GetBattle(0), nullptr);
        EXPECT_EQ(fm.convoys[ca].state, SHIP_ATTACKING);
        EXPECT_FALSE(OnActiveList(ca));
        EXPECT_FALSE(OnActiveList(cb));
        // Each command advances the battle by up to 160 steps. The limit of 2000 commands stops a
        // battle that never ends, and the assertion after the loop reports it.
        for (int cmd = 0; cmd < 2000 && g_BattleTable.GetBattle(0); ++cmd) {
            GameCommand c = command_detail::Make(CMD_BATTLE_ADVANCE, 160);
            c.Execute();
        }
        ASSERT_EQ(g_BattleTable.GetBattle(0), nullptr) << "the battle ends";
        // Nobody is left fighting: every ship is settled into a convoy on the active list, at
        // sea on its own, a wreck, or gone.
        for (uint16_t s : sideA) {
            const CShip& sh = fm.ships[s];
            EXPECT_NE(sh.state, SHIP_ATTACKING) << s;
            if (sh.state == SHIP_FREE || sh.state == SHIP_LOST) continue;
            if (fm.GetConvoy(sh.convoy))
                EXPECT_TRUE(OnActiveList(sh.convoy)) << s;
            else
                EXPECT_NE(ListPosition(fm.seaShipsHead, s), -1) << s;
        }
        for (uint16_t s : sideB)
            EXPECT_NE(fm.ships[s].state, SHIP_ATTACKING) << s;
        // The battered traders lost: their convoy broke up and its record was freed; the
        // pirates held together and rest before they hunt again.
        EXPECT_EQ(fm.convoys[ca].state, 255);
        EXPECT_TRUE(OnActiveList(cb));
        EXPECT_EQ(fm.convoys[cb].stateCounter, 2560);
        result[run] = SaveFleet();
        std::vector<uint8_t> table = SaveBattleTable();
        // The battle table's bytes are appended, so the comparison of the two runs covers what the
        // battle left behind there as well as the fleet.
        result[run].insert(result[run].end(), table.begin(), table.end());
    }
    EXPECT_EQ(result[0], result[1]);
}

// The end of a battle hands a blockade fleet to its event and the other side to the fleet.
TEST_F(BattleSettlementTest, BattleEndSettlesABlockadeFleetThroughItsEvent) {
    CFleetManager& fm = g_FleetManager;
    const uint16_t a = MakeBattleShip(1, 2, 500, 500);
    const uint16_t b1 = MakeBattleShip(2, 1, 510, 500);
    const uint16_t b2 = MakeBattleShip(2, 1, 510, 500);
    const uint16_t ca = Convoy({a}, SHIP_ATTACKING);
    const uint16_t cb = Convoy({b1, b2}, 9);
    uint16_t slot = 0;
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick + 100, EREIGNIS_BLOCKADE, &slot);
    ASSERT_NE(e, nullptr);
    e->SetU8(20, 3);
    e->SetU8(21, 4);
    e->SetU16(22, cb);
    fm.convoys[cb].eventId = slot;
    const uint8_t battleSlot = g_BattleTable.CreateBattle();
    CSeaBattle* battle = g_BattleTable.GetBattle(battleSlot);
    ASSERT_NE(battle, nullptr);
    // Only b1 is named, yet the checks below expect b2 in port too: the settlement works on the
    // whole convoy of a participating ship.
    ASSERT_TRUE(battle->Start(a, b1, 0, 0));
    battle->Finish(0);
    // Finish leaves a closing pause in this counter. Setting it to 0 acts as if the pause had run
    // out, so that DestroyBattle settles the battle straight away.
    battle->decisionCountdown[0] = 0;
    g_BattleTable.DestroyBattle(battleSlot);
    EXPECT_EQ(g_EventQueue.GetEvent(slot)->U8(21), 5) << "the blockade is broken";
    EXPECT_NE(ListPosition(fm.portShipsHead, b1), -1);
    EXPECT_NE(ListPosition(fm.portShipsHead, b2), -1);
    EXPECT_TRUE(OnActiveList(ca));
    EXPECT_EQ(fm.convoys[ca].state, 15);
    EXPECT_EQ(fm.ships[a].state, 15);
}

// A privateer's victim's side may bring a charge against the merchant behind him.
TEST_F(BattleSettlementTest, BattleEndChargesThePrivateersMerchant) {
    struct Case {
        // The two ends of the scale, 0 for never and 1000 for certain, keep the outcome
        // independent of any random draw.
        uint16_t chance;
        size_t charges;
    } cases[] = {{0, 0}, {1000, 1}};
    for (const Case& c : cases) {
        SetUp();
        CFleetManager& fm = g_FleetManager;
        const uint16_t a = MakeBattleShip(1, 2, 500, 500);
        const uint16_t b = MakeBattleShip(2, 1, 510, 500);
        // Must be set before Start, which works out pirateSides from the ships; the value 1
        // asserted below is the bit of side 0.
        fm.ships[a].privateer = 1;
        Convoy({a}, SHIP_ATTACKING);
        Convoy({b}, SHIP_ATTACKING);
        const uint8_t battleSlot = g_BattleTable.CreateBattle();
        CSeaBattle* battle = g_BattleTable.GetBattle(battleSlot);
        ASSERT_NE(battle, nullptr);
        ASSERT_TRUE(battle->Start(a, b, 0, 0));
        ASSERT_EQ(battle->pirateSides, 1);
        battle->Finish(0);
        // The low ten bits hold the chance and the bits above them the kind of charge: 20 * 1024 +
        // 1000 = 21480. It is written after Finish, which may itself raise the chance. The 20 must
        // come back in byte 16 of the event.
        battle->captureWord = static_cast<uint16_t>((20 << 10) | c.chance);
        battle->decisionCountdown[0] = 0;
        g_BattleTable.DestroyBattle(battleSlot);
        size_t charges = 0;
        // Walks through the whole queue and filters by type, so other events scheduled by the
        // battle's end do not disturb the count.
        for (uint16_t i = 0; i < g_EventQueue.GetCapacity(); ++i) {
            const ScheduledEvent* ev = g_EventQueue.GetEvent(i);
            if (ev->type != EREIGNIS_ANKLAGE) continue;
            ++charges;
            EXPECT_EQ(ev->U8(8), 1);
            EXPECT_EQ(ev->U8(16), 20);
        }
        EXPECT_EQ(charges, c.charges) << c.chance;
        TearDown();
    }
}
