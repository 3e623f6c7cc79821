/*
 * Builds military and prince commands with their Make functions, executes them on a small battle
 * world, and checks what changed in the global world, fleet, event queue, message queue and battle
 * table. Accepted commands are judged by the fields, events and letters they leave behind. Refused
 * ones are judged by saving all five globals before and after and comparing the bytes. The fixture
 * gives the tests one fixed tick and equal cash for the merchants, and several tests run its
 * set-up again for each row so that no row inherits the last one's money or letters. The later
 * tests use two small helpers that reach a town's prince and place a ship in a town.
 */
#include <gtest/gtest.h>

#include <vector>

#include "commands/CommandExecutor.h"
#include "commands/handlers/MilitaryCommands.h"
#include "commands/Session.h"
#include "events/EventQueue.h"
#include "events/LetterLayouts.h"
#include "events/MessageQueue.h"
#include "fleet/PirateNest.h"
#include "fleet/PrinceRelations.h"
#include "seabattle/BattleTestSupport.h"
#include "world/Kontor.h"
#include "world/WorldTestSupport.h"

namespace {
constexpr uint8_t kTown = 1;
// The tick is 300055, whose low byte is 23 and not 0. A start of day computed by clearing that
// byte gives 300032, so a test can tell it from the tick itself.
constexpr uint32_t kNow = 300000 + 0x37;
constexpr int32_t kCash = 1000000;

class MilitaryCommandsTest : public ::testing::Test {
protected:
    // The battle world comes first because the loop below needs its merchants. Some tests call
    // this again without a TearDown in between, so it has to give the same start on top of a world
    // already set up.
    void SetUp() override {
        SetUpBattleWorld();
        g_EventQueue.Clear();
        g_MessageQueue.Reset();
        g_World.tick = kNow;
        for (uint32_t m = 0; m < g_World.merchantCount; ++m)
            g_World.merchants[m].cash = kCash;
    }
    void TearDown() override {
        TearDownBattleWorld();
        g_EventQueue.Clear();
        g_MessageQueue.Reset();
    }
    // Serialises the five globals into one buffer, so equal buffers mean that no saved field
    // changed. A field that the Save methods leave out would go unnoticed here.
    static std::vector<uint8_t> StateBytes() {
        ByteWriter out;
        g_World.Save(out);
        g_FleetManager.Save(out);
        g_EventQueue.Save(out);
        g_MessageQueue.Save(out);
        g_BattleTable.Save(out);
        return out.Data();
    }
    // Scans by slot number up to the capacity instead of following the chain of due events, so the
    // result is in slot order and says nothing about which event comes first.
    static std::vector<uint16_t> EventsOfType(uint16_t type) {
        std::vector<uint16_t> found;
        for (uint16_t s = 0; s < g_EventQueue.GetCapacity(); ++s)
            if (g_EventQueue.GetEvent(s)->type == type) found.push_back(s);
        return found;
    }
    // Takes the command by value, so entries of const tables and temporaries can be run and the
    // caller's command keeps its contents.
    static void Run(GameCommand c) { c.Execute(); }

    // As a member it is built before SetUp runs and destroyed only after TearDown.
    TempDir dir;
};

// The share of a kontor owner: k = v * 70 / (v + 100000) + v mod 21 + 10 per ten thousand of the
// tax, rounded to hundreds, capped at 65,500; computer merchants pay at once, humans owe it.
TEST_F(MilitaryCommandsTest, SiegeTaxSharesByCompanyValue) {
    struct Row {
        const char* name;
        uint32_t tax;
        int32_t value;
        int32_t poor;
        int32_t share;
    };
    // The sum k works as a percentage. A value of 2000000 gives 66 + 2 + 10 = 78, and 78% of 60000
    // is 46800. A value of 100000 gives 35 + 19 + 10 = 64, so 12800 of 20000. INT32_MAX gives 69 +
    // 1 + 10 = 80, and its product with 70 needs more than 32 bits. At -100000 the divisor v +
    // 100000 would be zero, so a debt has to take the base rate of 10. In the third row a tenth of
    // 70000 would be 7000; 5300 shows that another base is used.
    const Row rows[] = {
        {"small company", 10000, 0, 0, 1000},
        {"rich company", 60000, 2000000, 0, 46800},
        {"tax above the limit uses the town's figure", 70000, 0, 35, 5300},
        {"middling company", 20000, 100000, 0, 12800},
        {"largest company at the highest tax", 65000, INT32_MAX, 0, 52000},
        {"a debt-laden company pays the base rate", 20000, -100000, 0, 2000},
    };
    for (const Row& r : rows) {
        // Each row needs fresh cash, an empty event queue and no letters, since the checks below
        // compare absolute amounts and expect exactly one debt and one letter.
        SetUp();
        g_World.towns[kTown].classes[CLASS_POOR] = r.poor;
        // Two owners in the same town show both ways of paying in one run: merchant 0 is the human
        // and merchant 1 the computer player.
        g_World.GetOrCreateKontor(0, kTown, true);
        g_World.GetOrCreateKontor(1, kTown, true); // a computer merchant (SetUpBattleWorld)
        g_World.merchants[0].companyValue = r.value;
        g_World.merchants[1].companyValue = r.value;
        const int32_t share = r.share;
        Run(MakeSiegeTaxCommand(r.tax, 0, 0, 0, 0, kTown));
        EXPECT_EQ(g_World.merchants[1].cash, kCash - share) << r.name;
        EXPECT_EQ(g_World.merchants[1].totalMiscExpenses, share) << r.name;
        // The human's cash stays whole; the share appears only as the debt event checked next.
        EXPECT_EQ(g_World.merchants[0].cash, kCash) << r.name;
        const std::vector<uint16_t> debts = EventsOfType(EREIGNIS_KREDITE);
        ASSERT_EQ(debts.size(), 1u) << r.name;
        const ScheduledEvent* e = g_EventQueue.GetEvent(debts[0]);
        // 5120 ticks are 20 days of 256 ticks.
        EXPECT_EQ(e->due, kNow + 5120) << r.name;
        EXPECT_EQ(e->U32(8), static_cast<uint32_t>(share)) << r.name;
        // The day the debt was made is stored with the time of day cleared: 300055 becomes 300032.
        EXPECT_EQ(e->U32(12), kNow & ~0xFFu) << r.name;
        EXPECT_EQ(e->U8(16), 255) << r.name;
        EXPECT_EQ(e->U8(17), 0) << r.name;
        EXPECT_EQ(e->U8(20), kTown) << r.name;
        EXPECT_EQ(CountLetters(BRIEFSINN_BELAGERUNGSSTEUER), 1u) << r.name;
        // A tax above zero sends the tax letter alone. The letter about the end of the siege
        // belongs to a tax of zero, as the next test shows.
        EXPECT_EQ(CountLetters(BRIEFSINN_BELAGERUNGSENDE), 0u) << r.name;
        TearDown();
    }
}

TEST_F(MilitaryCommandsTest, SiegeEndGoesToTheNews) {
    // A tax of 0 selects the report on the siege's end. The other arguments are all different, so
    // a swapped pair would show in the letter.
    Run(MakeSiegeTaxCommand(0, 11, 12, 1, 13, kTown));
    ASSERT_EQ(CountLetters(BRIEFSINN_BELAGERUNGSENDE), 1u);
    // The letter orders the numbers differently from the command: the fourth argument stands at
    // offset 8, followed by the second, third and fifth at 10, 12 and 14.
    const PostedMessage& p = g_MessageQueue.posted.back();
    EXPECT_EQ(p.recipient, MESSAGE_TO_NEWS);
    EXPECT_EQ(p.letter.U16(8), 1);
    EXPECT_EQ(p.letter.U16(10), 11);
    EXPECT_EQ(p.letter.U16(12), 12);
    EXPECT_EQ(p.letter.U16(14), 13);
}

TEST_F(MilitaryCommandsTest, SiegeAnswerRecordsTheStance) {
    struct Case {
        const char* name;
        int32_t sum;
        bool hold, give, fight;
        uint8_t want;
    };
    // Holding out is stored as 1 and giving in as 0, and holding out wins when both are set. A sum
    // other than zero takes the command out of the stance question altogether, so even with the
    // hold flag set the old value stays.
    const Case cases[] = {
        {"hold out and give in: hold out", 0, true, true, false, 1},
        {"give in", 0, false, true, false, 0},
        {"a ransom leaves the stance", 5000, true, false, false, 2},
        {"a negative ransom is no answer", -5000, true, false, false, 2},
        {"a sortie leaves the stance", 0, false, false, true, 2},
        {"opening the gate leaves the stance", 0, false, false, false, 2},
    };
    for (const Case& c : cases) {
        // 2 is neither of the two stances a command can store, so finding it afterwards proves
        // that nothing was written. It is set again for each case because the earlier cases
        // overwrite it.
        g_World.princeRelations[kTown].siegeDecision = 2;
        Run(MakeSiegeAnswerCommand(c.sum, kTown, c.hold, c.give, c.fight));
        EXPECT_EQ(g_World.princeRelations[kTown].siegeDecision, c.want) << c.name;
    }
}

TEST_F(MilitaryCommandsTest, RefusedCommandsChangeNothing) {
    const uint16_t a = MakeBattleShip(0, 1, 600, 600);
    const uint16_t b = MakeBattleShip(1, 1, 620, 600);
    // The battle has to run so that the attack and course orders are turned down for their bad
    // target, side or coordinate and not merely for want of a battle.
    ASSERT_NE(StartLoneBattle(a, b), nullptr);
    // Each command carries one argument that cannot be met, such as town 99, ship 9999 or a ship
    // engaging itself, while the rest of it stays plausible.
    const std::vector<GameCommand> cases = {
        MakeSiegeTaxCommand(1000, 0, 0, 0, 0, 99),
        MakeSiegeAnswerCommand(0, 99, true, false, false),
        MakeBattleFireCommand(7, 1, 0, 0, 1),
        MakeBattleAttackCommand(0, 0, 200, 0, 1), // no such target
        MakeBattleAttackCommand(0, 2, 1, 0, 1),   // no such side
        MakeBattleCourseCommand(0, 0, 60000, 100, 0, 1),
        MakeBattleCourseCommand(255, 0, 100, 100, 0, 1),
        MakeEngageConvoysCommand(a, a),
        MakeEngageConvoysCommand(a, 9999),
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // The image is taken anew for each command, so a command that does change something fails
        // alone and its index points at it.
        const std::vector<uint8_t> before = StateBytes();
        Run(cases[i]);
        EXPECT_EQ(StateBytes(), before) << i;
    }
}

// Orders reach exactly the actors the masks select, counted along the side's list.
TEST_F(MilitaryCommandsTest, BattleOrdersFollowTheMasks) {
    const uint16_t a1 = MakeBattleShip(0, 1, 600, 600);
    const uint16_t b = MakeBattleShip(1, 1, 700, 600);
    CSeaBattle* battle = StartLoneBattle(a1, b);
    ASSERT_NE(battle, nullptr);
    const uint8_t slot = static_cast<uint8_t>(battle->slot);
    // The masks count positions in the side's linked list, so the actors are gathered by walking
    // that list from its head. Bit 0 then means side0[0], whatever actor number that ship has. The
    // size test ends the walk if a link points beyond the table.
    std::vector<CShipActor*> side0;
    for (uint16_t n = battle->SideHead(0); n != SCENE_NONE && n < battle->nextSlot.size();
         n = battle->nextSlot[n])
        side0.push_back(battle->GetActor(n));
    ASSERT_FALSE(side0.empty());
    CShipActor* enemy = battle->GetActor(battle->SideHead(1));
    ASSERT_NE(enemy, nullptr);
    const uint16_t enemyNo = enemy->actorNo;

    // 0xFFFF stands for no target, which makes it visible whether an attack order reached the
    // ship.
    side0[0]->target = 0xFFFF;
    Run(MakeBattleAttackCommand(slot, 0, static_cast<uint8_t>(enemyNo), 0, 0)); // nobody selected
    EXPECT_EQ(side0[0]->target, 0xFFFF);
    // The last argument is the mask for the first positions of the list. With 0 nobody obeys, with
    // 1 the first ship does.
    Run(MakeBattleAttackCommand(slot, 0, static_cast<uint8_t>(enemyNo), 0, 1));
    EXPECT_EQ(side0[0]->target, enemyNo);

    // A grappled ship keeps its target when given a course.
    side0[0]->flags |= ACTOR_GRAPPLED;
    // The new goal is taken over even while the ship is grappled; only the target is spared.
    Run(MakeBattleCourseCommand(slot, 0, 1000, 2000, 0, 1));
    EXPECT_EQ(side0[0]->target, enemyNo);
    EXPECT_EQ(side0[0]->motion.goalX, 1000);
    EXPECT_EQ(side0[0]->motion.goalY, 2000);
    side0[0]->flags &= static_cast<uint8_t>(~ACTOR_GRAPPLED);
    // Once the grappling flag is gone, the same kind of order also drops the target, so the ship
    // no longer follows the enemy but sails to the point.
    Run(MakeBattleCourseCommand(slot, 0, 1500, 2500, 0, 1));
    EXPECT_EQ(side0[0]->target, 0xFFFF);
    EXPECT_EQ(side0[0]->motion.goalX, 1500);
    // The other side was not addressed.
    EXPECT_NE(enemy->motion.goalX, 1500);
}

// The boarding, sail, strike and flee orders act on the actors the block and masks number,
// and on no other.
TEST_F(MilitaryCommandsTest, ShipOrdersSetModeSailsAndFlags) {
    CSeaBattle* battle = StartLoneBattle(MakeBattleShip(0, 1, 600, 600), MakeBattleShip(1, 1, 700, 600));
    ASSERT_NE(battle, nullptr);
    const uint8_t slot = static_cast<uint8_t>(battle->slot);
    // Here the mask names actors by their number in the battle and not by their place in a side's
    // list. Actor 1 is the addressed ship and actor 0 serves as the control.
    CShipActor* a = battle->GetActor(1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(battle->GetActor(0), nullptr);
    const uint32_t bit = 1u << 1; // actor 1 in block 0

    // Gives the state before the command and the state expected after it. The sails need no
    // starting value because the loop always sets them to 4.
    struct Case {
        const char* name;
        GameCommand command;
        uint8_t flagsBefore, engageBefore;
        uint8_t flagsAfter, engageAfter, sailsAfter;
    };
    // A flag that none of these orders is about. Where it is set before, it must still be set
    // afterwards, which shows that the orders change single bits and do not overwrite the whole
    // byte.
    const uint8_t keep = ACTOR_KEEP_DISTANCE;
    // The orders clear different bits. Boarding on ends flight, while boarding off drops only the
    // capture bit and the engage order. Striking sails removes flight, capture and engagement and
    // sets the surrendered bit. Fleeing gives up capture and engagement, but calling the flight
    // off restores neither and clears only the flight bit. A sail value of 5 is refused, and 4
    // remains. The last rows address another block, another mask or an empty slot and must leave
    // actor 1 as it was.
    const Case cases[] = {
        {"plunder clears flight", MakeBattleBoardingModeCommand(slot, 1, false, 0, 0, bit),
         ACTOR_FLEEING | ACTOR_CAPTURE | keep, 0, keep, 1, 4},
        {"capture sets the capture bit", MakeBattleBoardingModeCommand(slot, 1, true, 0, 0, bit),
         ACTOR_FLEEING, 0, ACTOR_CAPTURE, 1, 4},
        {"boarding off keeps flight", MakeBattleBoardingModeCommand(slot, 0, false, 0, 0, bit),
         ACTOR_FLEEING | ACTOR_CAPTURE, 1, ACTOR_FLEEING, 0, 4},
        {"a boarding order leaves a struck ship struck",
         MakeBattleBoardingModeCommand(slot, 1, false, 0, 0, bit), ACTOR_SURRENDERED, 0, ACTOR_SURRENDERED, 1,
         4},
        {"sails", MakeBattleSailsCommand(slot, 2, 0, 0, bit), keep, 1, keep, 1, 2},
        {"strike sails", MakeBattleStrikeSailsCommand(slot, 0, 0, bit), ACTOR_FLEEING | ACTOR_CAPTURE | keep,
         1, ACTOR_SURRENDERED | keep, 0, 4},
        {"flee", MakeBattleFleeOrderCommand(slot, true, 0, 0, bit), ACTOR_CAPTURE | keep, 1,
         ACTOR_FLEEING | keep, 0, 4},
        {"stop fleeing", MakeBattleFleeOrderCommand(slot, false, 0, 0, bit), ACTOR_FLEEING | ACTOR_CAPTURE, 1,
         ACTOR_CAPTURE, 1, 4},
        {"another block numbers other actors", MakeBattleFleeOrderCommand(slot, true, 1, 0, bit), 0, 1, 0, 1,
         4},
        {"the high mask numbers actors 32 and up", MakeBattleFleeOrderCommand(slot, true, 0, bit, 0), 0, 1, 0,
         1, 4},
        {"sails above full are refused", MakeBattleSailsCommand(slot, 5, 0, 0, bit), 0, 1, 0, 1, 4},
        {"an empty battle slot", MakeBattleFleeOrderCommand(static_cast<uint8_t>(slot + 1), true, 0, 0, bit),
         0, 1, 0, 1, 4},
    };
    for (const Case& c : cases) {
        // Both actors start out alike, so an order that ignores its mask would change actor 0 too
        // and be caught by the comparison with the starting values.
        for (CShipActor* x : {battle->GetActor(0), a}) {
            x->flags = c.flagsBefore;
            x->engageOrder = c.engageBefore;
            x->wantedSails = 4;
        }
        Run(c.command);
        EXPECT_EQ(a->flags, c.flagsAfter) << c.name;
        EXPECT_EQ(a->engageOrder, c.engageAfter) << c.name;
        EXPECT_EQ(a->wantedSails, c.sailsAfter) << c.name;
        // Actor 0 was not addressed.
        EXPECT_EQ(battle->GetActor(0)->flags, c.flagsBefore) << c.name;
        EXPECT_EQ(battle->GetActor(0)->engageOrder, c.engageBefore) << c.name;
    }
}

// Attack and course orders call a fleeing ship back.
TEST_F(MilitaryCommandsTest, AttackAndCourseEndFlight) {
    const uint16_t a = MakeBattleShip(0, 1, 600, 600);
    const uint16_t b = MakeBattleShip(1, 1, 700, 600);
    CSeaBattle* battle = StartLoneBattle(a, b);
    ASSERT_NE(battle, nullptr);
    const uint8_t slot = static_cast<uint8_t>(battle->slot);
    CShipActor* own = battle->GetActor(0);
    own->flags = ACTOR_FLEEING | ACTOR_GRAPPLED;
    own->target = 0xFFFF;
    // An attack order passes over a grappled ship entirely: the flight flag stays as well as the
    // missing target.
    Run(MakeBattleAttackCommand(slot, 0, 1, 0, 1));
    EXPECT_EQ(own->flags, ACTOR_FLEEING | ACTOR_GRAPPLED); // grappled: no new target
    EXPECT_EQ(own->target, 0xFFFF);
    own->flags = ACTOR_FLEEING;
    Run(MakeBattleAttackCommand(slot, 0, 1, 0, 1));
    EXPECT_EQ(own->flags, 0);
    EXPECT_EQ(own->target, 1);
    // A course order treats the grappled ship differently. It ends the flight but leaves target 1
    // from the attack before, so the grappling flag blocks only the change of target.
    own->flags = ACTOR_FLEEING | ACTOR_GRAPPLED;
    Run(MakeBattleCourseCommand(slot, 0, 1000, 1000, 0, 1));
    EXPECT_EQ(own->flags, ACTOR_GRAPPLED);
    EXPECT_EQ(own->target, 1);
}

TEST_F(MilitaryCommandsTest, MissionPirateSpawnsBesideTheShipAndAnswersTheMission) {
    const uint16_t near = MakeBattleShip(0, 1, 640, 610);
    uint16_t slot = 0;
    ScheduledEvent* e = g_EventQueue.Schedule(kNow + 1000, EREIGNIS_MISSION, &slot);
    ASSERT_NE(e, nullptr);
    // Three different words show that the command writes only the one at the index it is given,
    // here 1, and leaves 5 and 7 on either side.
    const uint32_t words[3] = {5, 6, 7};
    ASSERT_TRUE(g_EventQueue.SetMissionWords(slot, words, 3));

    Run(MakeMissionPirateCommand(near, 7, 9, slot, 1, 2, kTown));
    // The answer packs two things into one word: the captain's number in the low 16 bits and the
    // two name numbers above it. Names 7 and 9 give 7 * 256 + 9 = 1801 in the upper half.
    const uint32_t entry = g_EventQueue.GetMissionWords(slot)[1];
    const uint16_t captain = static_cast<uint16_t>(entry & 0xFFFF);
    EXPECT_EQ(entry >> 16, 7u * 256u + 9u);
    uint16_t pirate = SHIP_NONE;
    // The command returns nothing, so the new ship is found through the captain number that the
    // mission received.
    for (uint16_t i = 0; i < g_FleetManager.GetShipCount(); ++i)
        if (g_FleetManager.ships[i].state == SHIP_PIRATE && g_FleetManager.ships[i].captain == captain)
            pirate = i;
    ASSERT_NE(pirate, SHIP_NONE);
    const CShip& p = g_FleetManager.ships[pirate];
    EXPECT_EQ(p.MapX(), 640);
    EXPECT_EQ(p.MapY(), 610);
    EXPECT_EQ(p.sighted[0], near);
    EXPECT_EQ(p.targetTown, kTown);
    EXPECT_EQ(p.routeFlags, MISSION_PIRATE_ROUTE_FLAGS);
    EXPECT_EQ(p.type & 3, 3); // variant 2 at open sea
    const PersonRecord* person = g_FleetManager.GetPerson(captain);
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->firstName, 7);
    EXPECT_EQ(person->familyName, 9);
    EXPECT_EQ(g_EventQueue.GetMissionWords(slot)[0], 5u);
    EXPECT_EQ(g_EventQueue.GetMissionWords(slot)[2], 7u);

    // Beside a ship in port nothing appears and the mission learns nothing.
    g_FleetManager.ships[near].state = SHIP_IDLE;
    const std::vector<uint8_t> before = StateBytes();
    Run(MakeMissionPirateCommand(near, 7, 9, slot, 2, 2, kTown));
    EXPECT_EQ(StateBytes(), before);
}

TEST_F(MilitaryCommandsTest, TownAttackCommandsSetUpAndLaunchTheNest) {
    CFleetManager& fm = g_FleetManager;
    // The site has to be asked for before the command runs, because the nest then occupies it and
    // the same number 11 could lead to another site.
    const uint8_t site = CPirateNest::PickSite(11);
    Run(MakeTownAttackCommand(2, 1, 11, 0));
    ASSERT_TRUE(fm.townAttacks[2]);
    CPirateNest& nest = *fm.townAttacks[2];
    EXPECT_EQ(nest.strengthClass, 1);
    EXPECT_EQ(nest.site, site);
    uint32_t ships = 0;
    // Walks the chain of moored ships and makes each ready to sail: full condition and a captain.
    // Without the repair the launch order would be refused, as the test of refused nest commands
    // shows. The limit of 100 keeps a chain closed on itself from running forever.
    for (uint16_t i = nest.firstMoored; i < fm.shipCapacity && ships < 100; i = fm.ships[i].next, ++ships) {
        fm.ships[i].condition = fm.ships[i].maxCondition;
        if (PersonRecord* captain = fm.GetPerson(fm.ships[i].captain)) captain->activity = 100; // a pirate
    }
    EXPECT_EQ(ships, 2u);

    Run(MakeTownAttackOrderCommand(2, 150, 2));
    // The launched raid is a convoy whose number the nest remembers, and both moored ships belong
    // to it.
    const CConvoy* raid = fm.GetConvoy(nest.convoy);
    ASSERT_NE(raid, nullptr);
    EXPECT_EQ(fm.CountConvoyShips(nest.convoy), 2u);

    // A second set-up in the same slot clears the old nest first.
    Run(MakeTownAttackCommand(2, 3, 11, 0));
    // The nest object is reused, which is why the reference taken above is still valid here. The
    // pointer to the raid is not, since that convoy is dissolved by the second set-up.
    EXPECT_EQ(fm.townAttacks[2].get(), &nest);
    EXPECT_EQ(nest.strengthClass, 3);
    EXPECT_EQ(nest.site, site); // the old site is free again
    EXPECT_EQ(fm.GetConvoy(nest.convoy), nullptr);
}

TEST_F(MilitaryCommandsTest, RefusedNestAndSiegeCommandsChangeNothing) {
    // Slot 0 receives a nest with unrepaired ships and slot 1 stays empty, so the two launch
    // orders below are refused for two different reasons.
    Run(MakeTownAttackCommand(0, 1, 3, 0));
    const GameCommand refused[] = {
        MakeTownAttackCommand(5, 1, 3, 0),
        MakeTownAttackCommand(0xFFFFFFFFu, 1, 3, 0),
        MakeTownAttackOrderCommand(5, 100, 2),
        MakeTownAttackOrderCommand(1, 100, 2),                    // an empty slot
        MakeTownAttackOrderCommand(0, 100, 2),                    // no ship of the nest is mended yet
        MakeSiegeAnswerCommand(5000, kTown, false, false, false), // no siege to buy off
        MakeSiegeAnswerCommand(-5000, kTown, false, false, false),
        MakeSiegeAnswerCommand(0, kTown, false, false, true),  // no army to attack
        MakeSiegeAnswerCommand(0, kTown, false, false, false), // no gate to open
        MakeSiegeAnswerCommand(5000, 99, false, false, false),
    };
    // A value outside 0 and 1, so that a siege answer which stored a stance by mistake would
    // change the image.
    g_World.princeRelations[kTown].siegeDecision = 2;
    // One image serves for the whole table, since no command may change anything. The first one
    // that does makes the later comparisons fail too, so the lowest index reported is the one to
    // look at.
    const std::vector<uint8_t> before = StateBytes();
    for (size_t i = 0; i < std::size(refused); ++i) {
        Run(refused[i]);
        EXPECT_EQ(StateBytes(), before) << "command " << i;
    }
}

// ---- The prince ----

CPrinceRelations& Prince(uint32_t town) {
    // The index is not checked, so callers must pass an existing town.
    return g_World.princeRelations[town];
}

// Makes a ship of the owner, lays it in the town with the given state and route flags, and puts it
// at the head of the owner's ship list. The old head must be stored in the ship before it is
// replaced, or the rest of the list would be lost. Ships made later therefore come first in the
// list.
uint16_t ShipInTown(uint8_t owner, uint8_t town, uint8_t routeFlags, uint16_t state) {
    const uint16_t s = MakeBattleShip(owner, 1, 600, 600, 0);
    CShip& ship = g_FleetManager.ships[s];
    ship.currentTown = town;
    ship.state = state;
    ship.routeFlags = routeFlags;
    ship.nextOfOwner = g_World.merchants[owner].firstShip;
    g_World.merchants[owner].firstShip = s;
    return s;
}

TEST_F(MilitaryCommandsTest, PrinceCommandsRefusedChangeNothing) {
    ASSERT_NE(g_World.princeRelations, nullptr);
    CKontor* k = g_World.GetOrCreateKontor(0, kTown, true);
    ASSERT_NE(k, nullptr);
    // Stock, treasury and goodwill are ample, so each refusal below comes from the command's own
    // arguments and not from a lack of goods or money.
    k->goods.stock[GOOD_GRAIN] = 20 * kLoadUnits;
    g_World.towns[kTown].treasury = 5000;
    Prince(kTown).goodwill = 1000;
    const uint32_t base = PrinceBasePrice(GOOD_GRAIN); // 110
    const uint8_t town = kTown;
    // The counts themselves are the first indices past the end, which tests the boundary exactly.
    const uint8_t noTown = static_cast<uint8_t>(g_World.townCount);
    const uint8_t noMerchant = static_cast<uint8_t>(g_World.merchantCount);
    // With a base price of 110 a sale is accepted from 110 up to 110 + 33 = 143, so 109 and 144
    // are the nearest refused prices. An agreement at the bare base price is refused, and so are
    // the amounts 0 and 101. For the loans 19 is too little, while 41 for the second good and 81
    // for the fourth are too much. A lender cannot be the besieged town as well.
    const GameCommand refused[] = {
        MakePrincePresentCommand(noTown, 100),
        MakePrincePresentCommand(town, 0),
        MakePrincePresentCommand(town, -50),
        MakePrincePresentCommand(town, PRINCE_PRESENT_MAX + 1),
        MakePrinceSellCommand(5, base, GOOD_GRAIN, 0, noTown),
        MakePrinceSellCommand(5, base, GOOD_GRAIN, noMerchant, town),
        MakePrinceSellCommand(5, base, GOOD_SWORD, 0, town),
        MakePrinceSellCommand(5, base, 200, 0, town),
        MakePrinceSellCommand(0, base, GOOD_GRAIN, 0, town),
        MakePrinceSellCommand(5, base - 1, GOOD_GRAIN, 0, town),
        MakePrinceSellCommand(5, base + 3 * base / 10 + 1, GOOD_GRAIN, 0, town),
        MakePrinceSellCommand(5, 0xFFFFFFFFu, GOOD_GRAIN, 0, town),
        MakePrinceAgreementCommand(10, static_cast<uint16_t>(base + 11), GOOD_GRAIN, 0, noTown, false),
        MakePrinceAgreementCommand(0, static_cast<uint16_t>(base + 11), GOOD_GRAIN, 0, town, false),
        MakePrinceAgreementCommand(101, static_cast<uint16_t>(base + 11), GOOD_GRAIN, 0, town, false),
        MakePrinceAgreementCommand(10, static_cast<uint16_t>(base), GOOD_GRAIN, 0, town, false),
        MakePrinceAgreementCommand(10, static_cast<uint16_t>(base + 11), GOOD_GRAIN, noMerchant, town, false),
        MakePrinceLoanOfferCommand(20, 20, 40, 40, 40, noTown, 0, 2, kNow + 5376),
        MakePrinceLoanOfferCommand(20, 20, 40, 40, 40, town, noMerchant, 2, kNow + 5376),
        MakePrinceLoanOfferCommand(20, 20, 40, 40, 40, town, 0, noTown, kNow + 5376),
        MakePrinceLoanOfferCommand(20, 20, 40, 40, 40, town, 0, town, kNow + 5376),
        MakePrinceLoanOfferCommand(19, 20, 40, 40, 40, town, 0, 2, kNow + 5376),
        MakePrinceLoanOfferCommand(20, 41, 40, 40, 40, town, 0, 2, kNow + 5376),
        MakePrinceLoanOfferCommand(20, 20, 40, 81, 40, town, 0, 2, kNow + 5376),
        MakePrinceLoanOfferCommand(20, 20, 40, 40, 255, town, 0, 2, kNow + 5376),
        MakePrinceLoanGrantCommand(town, 0, 2, 0),      // no such loan
        MakePrinceLoanDeliverCommand(town, 0, 2, kNow), // no such loan
        MakePrinceLoanDeliverCommand(noTown, 0, 2, kNow),
        MakePrinceSiegeCommand(town, 1, 7, true), // no army to lay a siege
        MakeBattleFleeCommand(0, 0),              // empty battle slot
        MakeBattleFleeCommand(255, 0),
    };
    const std::vector<uint8_t> before = StateBytes();
    for (size_t i = 0; i < std::size(refused); ++i) {
        Run(refused[i]);
        EXPECT_EQ(StateBytes(), before) << "command " << i;
    }
}

TEST_F(MilitaryCommandsTest, PresentIsLimitedToTheTreasury) {
    struct Row {
        int32_t treasury;
        int32_t money;
        uint16_t goodwillBefore;
        int32_t treasuryAfter;
        uint16_t goodwillAfter;
    };
    // In the second row only 10000 can be paid, and 10000 * 256 / 3125 is 819 after dropping the
    // fraction. The single coin takes 0x1000 from the goodwill, but at 0x0FFF there is less than
    // that and nothing is taken. In the last two rows the sum would pass the maximum: 0x4F00 +
    // 2560 is 22784, and the goodwill stops at its limit.
    const Row rows[] = {
        {100000, 31250, 1000, 68750, 1000 + 2560}, // 31250 * 256 / 3125
        {10000, 31250, 1000, 0, 1000 + 819},       // clipped to the treasury
        {100000, 1, 0x3FFF, 99999, 0x2FFF},        // a single coin insults the prince
        {100000, 1, 0x0FFF, 99999, 0x0FFF},           {999999, 300000, 5, 699999, GOODWILL_MAX},
        {100000, 31250, 0x4F00, 68750, GOODWILL_MAX},
    };
    for (const Row& r : rows) {
        SetUp();
        // The reference is fetched after SetUp, which may have rebuilt the towns.
        CTown& t = g_World.towns[kTown];
        t.treasury = r.treasury;
        Prince(kTown).goodwill = r.goodwillBefore;
        Run(MakePrincePresentCommand(kTown, r.money));
        EXPECT_EQ(t.treasury, r.treasuryAfter) << r.money;
        EXPECT_EQ(Prince(kTown).goodwill, r.goodwillAfter) << r.money;
    }
}

// Goods come from the kontor first, then from ships lying in the town outside automatic routes.
TEST_F(MilitaryCommandsTest, SaleTakesKontorThenShipsInWholeUnits) {
    CKontor* k = g_World.GetOrCreateKontor(0, kTown, true);
    ASSERT_NE(k, nullptr);
    // The odd 1500 units are less than a load and must never be sold.
    k->goods.stock[GOOD_GRAIN] = 3 * kLoadUnits + 1500; // three whole loads
    // Each of the first three ships misses one condition: one is on a route, one lies in another
    // town and one is at sea. Only the last may give cargo.
    const uint16_t routed = ShipInTown(0, kTown, 1, 0);
    const uint16_t away = ShipInTown(0, 2, 0, 0);
    const uint16_t atSea = ShipInTown(0, kTown, 0, SHIP_AT_SEA);
    const uint16_t lying = ShipInTown(0, kTown, 0, 0);
    for (uint16_t s : {routed, away, atSea, lying})
        g_FleetManager.ships[s].cargo[GOOD_GRAIN] = 20 * kLoadUnits;
    Prince(kTown).goodwill = 1000;
    CMerchant& m = g_World.merchants[0];
    const int32_t sales = m.totalSales;

    Run(MakePrinceSellCommand(10, 120, GOOD_GRAIN, 0, kTown));
    // Ten loads are asked for. The kontor gives its three whole ones and the ship lying in town
    // the other seven, which leaves it 20 - 7 = 13.
    EXPECT_EQ(k->goods.stock[GOOD_GRAIN], 1500);
    EXPECT_EQ(g_FleetManager.ships[lying].cargo[GOOD_GRAIN], 13 * kLoadUnits);
    for (uint16_t s : {routed, away, atSea})
        EXPECT_EQ(g_FleetManager.ships[s].cargo[GOOD_GRAIN], 20 * kLoadUnits);
    EXPECT_EQ(m.cash, kCash + 1200);
    EXPECT_EQ(m.totalSales, sales + 1200);
    EXPECT_EQ(Prince(kTown).goodwill, 1000 + 1024); // 10 loads * 5 * 512 / 25

    // Asking more than there is sells what there is.
    Run(MakePrinceSellCommand(100, 120, GOOD_GRAIN, 0, kTown));
    EXPECT_EQ(g_FleetManager.ships[lying].cargo[GOOD_GRAIN], 0);
    // The remaining 13 loads bring 13 * 120 = 1560, although 100 were asked for. The price is paid
    // for what was delivered.
    EXPECT_EQ(m.cash, kCash + 1200 + 13 * 120);
}

TEST_F(MilitaryCommandsTest, DeliveryAgreementIsSignedOnce) {
    // Ten percent above the base price; the base price alone would be refused.
    const uint16_t price =
        static_cast<uint16_t>(PrinceBasePrice(GOOD_BEER) + PrinceBasePrice(GOOD_BEER) / 10);
    Run(MakePrinceAgreementCommand(50, price, GOOD_BEER, 0, kTown, true));
    ASSERT_EQ(Prince(kTown).DeliveryAgreementCount(), 1u);
    const uint8_t* a = Prince(kTown).DeliveryAgreement(0);
    EXPECT_EQ(a[AGREEMENT_GOOD], GOOD_BEER);
    EXPECT_EQ(a[AGREEMENT_REMAINING], 6);
    EXPECT_EQ(a[AGREEMENT_DELIVERED], 255);
    EXPECT_EQ(a[AGREEMENT_MERCHANT], 0);
    EXPECT_EQ(a[AGREEMENT_AMOUNT], 50);
    // The price takes two bytes, the low one first, so it is put together by hand.
    EXPECT_EQ(a[AGREEMENT_PRICE] | (a[AGREEMENT_PRICE + 1] << 8), price);
    const std::vector<uint8_t> before = StateBytes();
    // Amount and price would be acceptable by themselves. The command is refused because this
    // merchant already has an agreement for beer here.
    Run(MakePrinceAgreementCommand(60, price, GOOD_BEER, 0, kTown, false));
    EXPECT_EQ(StateBytes(), before);
}

TEST_F(MilitaryCommandsTest, GoodsLoanOfferGrantAndDelivery) {
    const uint8_t lender = kTown;
    const uint8_t besieged = 2;
    // The loan with the later due tick is offered first, so the order checked below can only come
    // from sorting and not from the order of the offers.
    Run(MakePrinceLoanOfferCommand(20, 20, 40, 40, 40, lender, 0, besieged, kNow + 9000));
    Run(MakePrinceLoanOfferCommand(30, 30, 50, 50, 50, lender, 0, 3, kNow + 5000));
    CPrinceRelations& r = Prince(lender);
    ASSERT_EQ(r.GoodsLoanCount(), 2u);
    EXPECT_EQ(r.GoodsLoan(0)[LOAN_BESIEGED_TOWN], 3); // the earlier due tick first
    EXPECT_EQ(r.GoodsLoan(1)[LOAN_BESIEGED_TOWN], besieged);
    uint16_t question = LETTER_NONE;
    int questions = 0;
    // The step to the next letter runs after the body, and so also after a continue, when the null
    // check has already passed. The count limits the walk through the question letters.
    for (uint16_t l = g_World.merchants[0].letterListHead; l != LETTER_NONE && questions < 10;
         l = g_MessageQueue.GetMessage(l)->next) {
        const PlayerMessage* q = g_MessageQueue.GetMessage(l);
        ASSERT_NE(q, nullptr);
        if (q->type != BRIEFSINN_FUERST_KREDIT_FRAGE) continue;
        ++questions;
        EXPECT_EQ(q->subject, lender);
        // The letter is recognised by its besieged town, so the test does not depend on the order
        // of the letter list.
        if (GoodsLoanLetter::Of(*q).besiegedTown == besieged) question = l;
    }
    EXPECT_EQ(questions, 2);
    ASSERT_NE(question, LETTER_NONE);
    const GoodsLoanLetter asked = GoodsLoanLetter::Of(*g_MessageQueue.GetMessage(question));
    EXPECT_EQ(asked.timber, 20);
    EXPECT_EQ(asked.grain, 20);
    const GameDate due = GetDateFromTick(kNow + 9000);
    EXPECT_EQ(asked.dueDay, due.day);
    EXPECT_EQ(asked.dueMonth, due.month);

    // The player's answer is built from the letter, as the letter window sends it.
    g_Session.localMerchantIndex = 0;
    GameCommand grant;
    // Answer 0 is the one that agrees: running the command it builds sets the agreed mark on this
    // loan and leaves the other alone.
    ASSERT_TRUE(g_MessageQueue.BuildAnswerCommand(question, 0, grant));
    Run(grant);
    EXPECT_EQ(r.GoodsLoan(1)[LOAN_AGREED], 1);
    EXPECT_EQ(r.GoodsLoan(0)[LOAN_AGREED], 0);
    EXPECT_TRUE(GoodsLoanLetter::IsAnswered(*g_MessageQueue.GetMessage(question)));

    // Short of one barrel of pitch nothing is handed over.
    CKontor* k = g_World.GetOrCreateKontor(0, lender, true);
    ASSERT_NE(k, nullptr);
    // Timber and grain are counted in loads, the other three goods in barrels. Grain is the only
    // good with a surplus, 25 loads against 20, so the remainder of 5 shows that only the agreed
    // amount is taken.
    k->goods.stock[GOOD_TIMBER] = 20 * kLoadUnits;
    k->goods.stock[GOOD_GRAIN] = 25 * kLoadUnits;
    k->goods.stock[GOOD_BEER] = 40 * kBarrelUnits;
    k->goods.stock[GOOD_IRON_GOODS] = 40 * kBarrelUnits;
    k->goods.stock[GOOD_PITCH] = 39 * kBarrelUnits;
    r.goodwill = 1000;
    const std::vector<uint8_t> before = StateBytes();
    // Delivery is all or nothing: one missing barrel must leave even the goods that are complete
    // in the kontor.
    Run(MakePrinceLoanDeliverCommand(lender, 0, besieged, kNow + 20000));
    EXPECT_EQ(StateBytes(), before);

    k->goods.stock[GOOD_PITCH] = 40 * kBarrelUnits;
    Run(MakePrinceLoanDeliverCommand(lender, 0, besieged, kNow + 20000));
    EXPECT_EQ(k->goods.stock[GOOD_GRAIN], 5 * kLoadUnits);
    EXPECT_EQ(k->goods.stock[GOOD_PITCH], 0);
    EXPECT_EQ(r.goodwill, 1000 + 702); // worth 17140
    EXPECT_EQ(r.GoodsLoan(1)[LOAN_DELIVERED], 1);

    // After the siege the delivered loan is repaid and the undelivered one costs goodwill.
    const int32_t cashBefore = g_World.merchants[0].cash;
    // One tick after the tick given with the delivery, so both loans are past their time and
    // settling removes the two together.
    g_World.tick = kNow + 20001;
    r.SettleGoodsLoans();
    EXPECT_EQ(r.GoodsLoanCount(), 0u);
    EXPECT_GT(g_World.merchants[0].cash, cashBefore);
}

TEST_F(MilitaryCommandsTest, LettingTheEnemyGoMarksTheOtherSideGone) {
    const uint16_t a = MakeBattleShip(0, 1, 600, 600);
    const uint16_t b = MakeBattleShip(1, 1, 620, 600);
    CSeaBattle* battle = StartLoneBattle(a, b);
    ASSERT_NE(battle, nullptr);
    CShipActor* own = battle->GetActor(battle->SideHead(0));
    CShipActor* enemy = battle->GetActor(battle->SideHead(1));
    ASSERT_NE(own, nullptr);
    ASSERT_NE(enemy, nullptr);
    // The command names the merchant who lets the enemy go. The ships marked as gone are those of
    // the opposite side.
    const uint8_t owner0 = static_cast<uint8_t>(battle->sideOwner[0]);

    enemy->flags |= ACTOR_GRAPPLED; // a grappled ship cannot leave
    // The grappled enemy stays in the battle, and the order is not remembered: it has to be given
    // again once the ship is free.
    Run(MakeBattleFleeCommand(battle->slot, owner0));
    EXPECT_FALSE(enemy->flags & ACTOR_GONE);
    enemy->flags &= static_cast<uint8_t>(~ACTOR_GRAPPLED);
    Run(MakeBattleFleeCommand(battle->slot, owner0));
    EXPECT_TRUE(enemy->flags & ACTOR_GONE);
    EXPECT_FALSE(own->flags & ACTOR_GONE);
    EXPECT_EQ(battle->lastEventKind, 0);
}

} // namespace
