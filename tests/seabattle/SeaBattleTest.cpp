/*
 * Drives whole sea battles through the global g_BattleTable and g_FleetManager: who takes part,
 * how the sides are laid out, when a ship flees, surrenders or leaves, and whether a saved battle
 * goes on alike. A test makes its ships first and may join them into convoys, then starts the
 * battle from one ship of each side. From there it ticks a single actor, calls OneStep, or
 * executes advance commands as the game does. A battle can vanish from its slot when it ends, and
 * loading rebuilds the table, so longer tests fetch the pointer again by slot instead of keeping
 * it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "BattleTestSupport.h"
#include "commands/GameCommand.h"
#include "seabattle/BattleMath.h"
#include "seabattle/Projectile.h"
#include "support/TempDir.h"

namespace {
// gtest builds a new fixture object for each test, so nextConvoy starts at 0 again, while the
// battle world is global and has to be set up and torn down around every test.
class SeaBattleTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpBattleWorld(); }
    void TearDown() override { TearDownBattleWorld(); }

    // A convoy of the given ships (in that order) with the first as leader.
    uint16_t MakeConvoy(const std::vector<uint16_t>& ships) { return MakeBattleConvoy(ships, nextConvoy++); }

    static std::vector<uint8_t> BattleBytes(const CSeaBattle& b) {
        ByteWriter out;
        b.Save(out);
        return out.Data();
    }

    TempDir dir;
    uint16_t nextConvoy = 0;
};

// Only builds the command; the steps are made when the caller runs Execute. Countdowns and the
// choice of fast mode are thus tested along the command path, which a direct OneStep call would
// bypass.
GameCommand Advance(uint32_t steps) {
    return command_detail::Make(CMD_BATTLE_ADVANCE, steps);
}
} // namespace

TEST_F(SeaBattleTest, TwoComputerShipsFormUpOppositeEachOther) {
    const uint16_t a = MakeBattleShip(1, 1, 500, 500);
    const uint16_t b = MakeBattleShip(2, 2, 520, 500);
    CSeaBattle* battle = StartLoneBattle(a, b);
    ASSERT_NE(battle, nullptr);
    // Neither merchant 1 nor merchant 2 is the local player, so the battle starts in fast mode and
    // no side gets time to decide.
    EXPECT_EQ(battle->fastMode, 1);
    EXPECT_EQ(battle->firstActor, 0);
    // Actors are numbered through both sides, side 0 first. With one ship on side 0, side 1 begins
    // at actor 1.
    EXPECT_EQ(battle->firstActorSide1, 1);
    EXPECT_EQ(battle->decisionCountdown[0], 0);
    EXPECT_EQ(battle->decisionCountdown[1], 0);
    EXPECT_GE(battle->windStrength, 2);
    EXPECT_LE(battle->windStrength, 10);
    // Ship 1 lies west of the centre: side 0 starts 250 west of the area centre, side 1 300
    // east, each give or take 64 across.
    const CShipActor* s0 = battle->GetActor(0);
    const CShipActor* s1 = battle->GetActor(1);
    // Only y carries the random spread. The x places are fixed at 4102 and 4652 to within one
    // unit, which puts the ships 550 apart.
    EXPECT_NEAR(s0->motion.IntX(), 4352 - 250, 1);
    EXPECT_NEAR(s0->motion.IntY(), 3842, 64);
    EXPECT_NEAR(s1->motion.IntX(), 4352 + 300, 1);
    EXPECT_NEAR(s1->motion.IntY(), 3842, 64);
}

TEST_F(SeaBattleTest, PiratesAgainstPiratesEndAtOnce) {
    const uint16_t a = MakeBattleShip(255, 1, 500, 500);
    const uint16_t b = MakeBattleShip(255, 2, 520, 500);
    const uint8_t slot = g_BattleTable.CreateBattle();
    // Start is called directly because a refused battle also gives up its slot: after false,
    // GetBattle(slot) is null and a pointer taken earlier must not be used.
    EXPECT_FALSE(g_BattleTable.GetBattle(slot)->Start(a, b, 0, 0));
    EXPECT_EQ(g_BattleTable.GetBattle(slot), nullptr);
    EXPECT_EQ(g_BattleTable.slotsInUse, 0);
}

// The fifth argument of MakeBattleShip grows from ship to ship, 2, 4, 6 on side 0 and 0, 2, 4, 6,
// 8 on side 1, so the strongest ship of each side is the one made last and sorting has to turn the
// order round.
TEST_F(SeaBattleTest, ConvoySidesAreSortedStrongestFirst) {
    std::vector<uint16_t> side0, side1;
    for (uint32_t i = 0; i < 3; ++i)
        side0.push_back(MakeBattleShip(1, 1, 500, 500, 2 + 2 * i));
    for (uint32_t i = 0; i < 5; ++i)
        side1.push_back(MakeBattleShip(2, 2, 520, 500, 2 * i));
    MakeConvoy(side0);
    MakeConvoy(side1);
    CSeaBattle* battle = StartLoneBattle(side0[0], side1[0]);
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->shipCount[0], 3);
    EXPECT_EQ(battle->shipCount[1], 5);
    EXPECT_EQ(battle->firstActorSide1, 3);
    for (uint16_t i = 0; i < 8; ++i) {
        EXPECT_EQ(battle->GetActor(i)->actorNo, i);
        // Actors 2 and 7 are the last of their sides. Actor 3 belongs to the other side and there
        // is no actor 8, so neither has a successor to compare with.
        if (i != 2 && i != 7) {
            EXPECT_GE(battle->GetActor(i)->FightingValue(), battle->GetActor(i + 1)->FightingValue());
        }
    }
    // The convoy leader does not keep the first place: side0[2] becomes actor 0, and side1[4]
    // becomes actor 3, the first of side 1.
    EXPECT_EQ(battle->GetActor(0)->motion.shipIndex, side0[2]);
    EXPECT_EQ(battle->GetActor(3)->motion.shipIndex, side1[4]);
}

TEST_F(SeaBattleTest, EscortedShipsRaiseTheCaptureChance) {
    const uint16_t own = MakeBattleShip(1, 1, 500, 500);
    const uint16_t c1 = MakeBattleShip(0, 1, 500, 500);
    const uint16_t c2 = MakeBattleShip(0, 1, 500, 500);
    const uint16_t pirate = MakeBattleShip(255, 2, 520, 500);
    MakeConvoy({own, c1, c2});
    CSeaBattle* battle = StartLoneBattle(own, pirate);
    ASSERT_NE(battle, nullptr);
    // pirateSides holds one bit per side. The pirate is on side 1, which gives 2; a value of 3
    // would mean pirates on both sides.
    EXPECT_EQ(battle->pirateSides, 2);
    // The two ships of merchant 0 sail in the convoy but get no actor. They count only towards the
    // capture chance.
    EXPECT_EQ(battle->shipCount[0], 1);
    // The figure agrees with 50 thousandths per escorted ship, joined as independent chances and
    // rounded down: 50 + 50 - 50 * 50 / 1000 = 97.
    EXPECT_EQ(battle->CaptureChance(), 97);
    EXPECT_EQ(battle->CaptureLevel(), 2);
}

TEST_F(SeaBattleTest, CaptureChanceArithmetic) {
    CSeaBattle b(0);
    b.UpdateCaptureChance(3);
    // A third ship on top of 97 gives 97 + 50 - 97 * 50 / 1000 = 142.
    EXPECT_EQ(b.CaptureChance(), 142);
    EXPECT_EQ(b.CaptureLevel(), 2);
    CSeaBattle c(0);
    c.RaiseCaptureChance(100);
    EXPECT_EQ(c.CaptureChance(), 100);
    c.RaiseCaptureChance(50);
    // Chances are not simply added, which keeps them below 1000: 100 + 50 - 100 * 50 / 1000 = 145.
    EXPECT_EQ(c.CaptureChance(), 145);
    // The level keeps the highest value given, so the later 9 does not lower 12, and the chance
    // stays as it was.
    c.RaiseCaptureLevel(12);
    c.RaiseCaptureLevel(9);
    EXPECT_EQ(c.CaptureLevel(), 12);
    EXPECT_EQ(c.CaptureChance(), 145);
    CSeaBattle d(0);
    // With both pirate bits set the chance stays at 0, however many ships are escorted.
    d.pirateSides = 3;
    d.UpdateCaptureChance(7);
    EXPECT_EQ(d.CaptureChance(), 0);
}

TEST_F(SeaBattleTest, OutgunnedShipsFleeOrSurrender) {
    const uint16_t a = MakeBattleShip(1, 1, 500, 500);
    const uint16_t b = MakeBattleShip(2, 2, 520, 500);
    CSeaBattle* battle = StartLoneBattle(a, b);
    ASSERT_NE(battle, nullptr);
    CShipActor& weak = *battle->GetActor(1);
    // A ship still waiting out its start delay makes no new decision, so the delay must be 0
    // before Tick can choose flight or surrender.
    weak.startDelay = 0;
    CShip& ws = g_FleetManager.ships[b];
    ws.condition -= 100; // hit once
    // The side totals are written by hand, so each decision depends on these numbers and not on
    // the ships made above. Here side 0 has ten times the fire power, while boarding strength
    // gives side 1 no reason to flee.
    battle->sideFirePower[0] = 1000;
    battle->sideFirePower[1] = 100;
    battle->sideMaxBoarding[1] = 100;
    battle->sideMaxCrew[0] = 10;
    battle->sideMaxSpeed[0] = 1000;
    battle->sideMaxStrength[0] = 1;
    battle->hitCount[0] = 0;
    battle->hitCount[1] = 0;
    weak.Tick(battle->windDirection);
    EXPECT_TRUE(weak.flags & ACTOR_SURRENDERED);
    // Once its side has hit something, it flees instead.
    weak.flags = 0;
    // Nothing but this count differs from the surrender case, so it alone turns surrender into
    // flight.
    battle->hitCount[1] = 1;
    weak.Tick(battle->windDirection);
    EXPECT_TRUE(weak.flags & ACTOR_FLEEING);
    // Outnumbered in boarding: flee at once.
    weak.flags = 0;
    // Fire power is made equal again, which leaves the boarding strength of 3 against a crew of 10
    // as the reason to flee.
    battle->sideFirePower[1] = 1000;
    battle->sideMaxBoarding[1] = 3;
    battle->sideMaxCrew[0] = 10;
    weak.Tick(battle->windDirection);
    EXPECT_TRUE(weak.flags & ACTOR_FLEEING);
    // An even fight: no flight.
    battle->sideMaxBoarding[1] = 100;
    battle->sideFirePower[1] = 1000;
    // The flags are not cleared before this tick. ACTOR_FLEEING is still set from the case above,
    // so the check also shows that Tick takes the flag back once the reasons are gone.
    weak.Tick(battle->windDirection);
    EXPECT_FALSE(weak.flags & ACTOR_FLEEING);
}

TEST_F(SeaBattleTest, AShipLeavingTheAreaIsGone) {
    const uint16_t a = MakeBattleShip(1, 1, 500, 500);
    const uint16_t b = MakeBattleShip(2, 2, 520, 500);
    CSeaBattle* battle = StartLoneBattle(a, b);
    ASSERT_NE(battle, nullptr);
    CShipActor& s = *battle->GetActor(1);
    // The hull's collision object is noted before the step, because the last check needs its index
    // after the ship has left and the object has been released.
    const uint16_t hull = battle->hullObject[1];
    // Positions are fixed point with 16 fraction bits, so this is 9 units from the left edge.
    s.motion.x = 9 << 16;
    s.Tick(battle->windDirection);
    EXPECT_TRUE(s.flags & ACTOR_GONE);
    EXPECT_EQ(battle->lastEventKind, 0);
    EXPECT_EQ(battle->lastEventActor, 1);
    EXPECT_FALSE(battle->IsObjectInUse(hull));
}

TEST_F(SeaBattleTest, FleeingShipNearTheEdgeSailsAwayFromTheCentre) {
    const uint16_t a = MakeBattleShip(1, 1, 500, 500);
    const uint16_t b = MakeBattleShip(2, 2, 520, 500);
    CSeaBattle* battle = StartLoneBattle(a, b);
    ASSERT_NE(battle, nullptr);
    CShipActor& s = *battle->GetActor(0);
    s.flags = ACTOR_FLEEING;
    s.startDelay = 5; // no new decision this step
    s.motion.x = 300 << 16;
    s.motion.y = 1000 << 16;
    battle->computerControlled[0] = 1;
    s.Tick(battle->windDirection);
    EXPECT_EQ(s.motion.goalX, 0);
    // The goal lies on the line from the centre (4352, 3842) through the ship, extended to the
    // edge. From (300, 1000) the 300 units to x = 0 change y by 300 * 2842 / 4052 = 210, hence
    // 790.
    EXPECT_EQ(s.motion.goalY, 790);
}

TEST_F(SeaBattleTest, SameInputsGiveTheSameBattleStepByStep) {
    const uint16_t a = MakeBattleShip(1, 1, 500, 500, 8, 2, 40);
    const uint16_t b = MakeBattleShip(2, 3, 520, 500, 6, 4, 25);
    // Fighting changes the ships themselves, so the fleet is saved before the first run and loaded
    // before each one. Otherwise the second run would start with damaged ships.
    const std::vector<uint8_t> fleet = SaveFleet();
    std::vector<std::vector<uint8_t>> runs[2];
    for (int run = 0; run < 2; ++run) {
        g_BattleTable.Reset();
        ByteReader in(fleet.data(), fleet.size());
        ASSERT_TRUE(g_FleetManager.Load(in));
        CSeaBattle* battle = StartLoneBattle(a, b);
        ASSERT_NE(battle, nullptr);
        for (int cmd = 0; cmd < 400 && g_BattleTable.GetBattle(0); ++cmd) {
            GameCommand c = Advance(160);
            c.Execute();
            runs[run].push_back(SaveBattleTable());
            std::vector<uint8_t> f = SaveFleet();
            // The ships' state lies outside the battle table, so the fleet's bytes are appended to
            // make a difference there show as well.
            runs[run].back().insert(runs[run].back().end(), f.begin(), f.end());
        }
        EXPECT_EQ(g_BattleTable.GetBattle(0), nullptr) << "the battle ends";
    }
    // Equal sizes mean that both battles ended after the same number of commands; the comparison
    // below relies on this when it indexes both runs.
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t i = 0; i < runs[0].size(); ++i)
        ASSERT_EQ(runs[0][i], runs[1][i]) << "after command " << i;
}

TEST_F(SeaBattleTest, NormalStepsFireProjectilesThatSurviveASaveRoundTrip) {
    const uint16_t a = MakeBattleShip(1, 1, 500, 500, 8, 2, 40);
    const uint16_t b = MakeBattleShip(2, 2, 520, 500, 8, 2, 40);
    CSeaBattle* battle = StartLoneBattle(a, b);
    ASSERT_NE(battle, nullptr);
    // Two computer sides start in fast mode. It is switched off so that the broadsides put
    // projectiles in flight.
    battle->fastMode = 0;
    // Side by side, 300 apart, broadside on.
    for (uint16_t i = 0; i < 2; ++i) {
        CShipActor* s = battle->GetActor(i);
        s->motion.Init(static_cast<int16_t>(4000 + 300 * i), 3800, 0);
        s->startDelay = 0;
    }
    bool ended = false;
    bool shots = false;
    // Stops at the first step that leaves a projectile in flight, so that the save below contains
    // at least one.
    for (int i = 0; i < 200 && !ended && !shots; ++i) {
        battle->OneStep(ended);
        for (const auto& p : battle->projectiles)
            shots = shots || p;
    }
    ASSERT_TRUE(shots);
    const std::vector<uint8_t> first = SaveBattleTable();
    ASSERT_EQ(first.size(), g_BattleTable.GetSaveSize());
    ByteReader in(first.data(), first.size());
    ASSERT_TRUE(g_BattleTable.Load(in, BATTLE_SAVE_VERSION));
    EXPECT_EQ(SaveBattleTable(), first);
    // Load has rebuilt the table, so the battle is fetched again and the old pointer is not used
    // from here on.
    CSeaBattle* loaded = g_BattleTable.GetBattle(0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->sideCourage[1], 1);
    // The loaded battle steps on.
    for (int i = 0; i < 20 && g_BattleTable.GetBattle(0); ++i) {
        GameCommand c = Advance(5);
        c.Execute();
    }
}

TEST_F(SeaBattleTest, HumanSideWaitsForItsDecision) {
    const uint16_t a = MakeBattleShip(0, 1, 500, 500); // merchant 0 is the local human player
    const uint16_t b = MakeBattleShip(2, 3, 520, 500);
    CSeaBattle* battle = StartLoneBattle(a, b);
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->fastMode, 0);
    EXPECT_EQ(battle->decisionCountdown[0], 250);
    EXPECT_EQ(battle->decisionCountdown[1], 0);
    EXPECT_NE(battle->InfoText().find("Your crayer \""), std::string::npos);
    EXPECT_NE(battle->InfoText().find("\" is attacking the hulk \""), std::string::npos);
    // While the countdown runs the battle takes no step; it runs down alike everywhere.
    const int32_t x = battle->GetActor(0)->motion.x;
    for (int i = 0; i < 10; ++i) {
        GameCommand c = Advance(14);
        c.Execute();
    }
    // Ten commands of 14 steps take off 50, which is 5 for each command.
    EXPECT_EQ(battle->decisionCountdown[0], 200);
    EXPECT_EQ(battle->GetActor(0)->motion.x, x);
    // The time runs out and then waits for the player's command: it does not run down again.
    for (int i = 0; i < 60; ++i) {
        GameCommand c = Advance(14);
        c.Execute();
        // The remaining 200 run out at 5 a command, so the fortieth command, i == 39, is the one
        // that brings up 0xFFFE. The value then stands through the last twenty.
        if (i == 39) {
            EXPECT_EQ(battle->decisionCountdown[0], 0xFFFE);
        }
    }
    EXPECT_EQ(battle->decisionCountdown[0], 0xFFFE);
    EXPECT_EQ(battle->GetActor(0)->motion.x, x);
    // Command 150: the player hands his side to the computer; the battle is laid out and runs.
    GameCommand hand = command_detail::Make(CMD_BATTLE_COMMAND, battle->slot, 0, 1);
    ExecuteBattlePlayerControl(hand);
    EXPECT_EQ(battle->decisionCountdown[0], 0);
    EXPECT_EQ(battle->computerControlled[0], 1);
    GameCommand c = Advance(160);
    c.Execute();
    // With both sides under the computer the battle changes to fast mode, which is seen only after
    // the next advance.
    EXPECT_EQ(battle->fastMode, 1);
    EXPECT_NE(battle->GetActor(0)->motion.x, x);
}

// A fleeing ship just inside an edge of the sea crosses it in one fast step and is counted in its
// side's centre once more before it is gone: that centre lies beyond the edge, below 0 at the top and the left.
// A save taken after every step, each loaded back and played on, gives the same bytes again.
TEST_F(SeaBattleTest, ASaveAfterEveryStepOfShipsCrossingTheEdgesLoadsBack) {
    struct Case {
        const char* edge;
        int16_t x, y;
    };
    const Case cases[] = {
        {"left", 12, 3800},
        {"top", 4300, 12},
        {"right", BATTLE_AREA_W - 12, 3800},
        {"bottom", 4300, BATTLE_AREA_H - 12},
        {"top left corner", 12, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        // All cases run inside one test, so the fixture's SetUp does not come between them and the
        // world has to be rebuilt here.
        g_BattleTable.Reset();
        g_FleetManager.Reset(0, 0);
        SetUpBattleWorld();
        const uint16_t a = MakeBattleShip(1, 1, 500, 500, 2, 2, 20);
        const uint16_t b = MakeBattleShip(2, 3, 520, 500, 8, 4, 40);
        CSeaBattle* battle = StartLoneBattle(a, b);
        ASSERT_NE(battle, nullptr);
        battle->fastMode = 1;
        CShipActor& runner = *battle->GetActor(0);
        // The heading points from the centre through the starting place, so the runner makes
        // straight for its edge or corner.
        runner.motion.Init(c.x, c.y, CShipMotion::AngleTo(c.x - BATTLE_CENTRE_X, c.y - BATTLE_CENTRE_Y));
        runner.flags = ACTOR_FLEEING;
        runner.startDelay = 0;
        runner.motion.speed = 8 << 16; // under full sail: a fast step covers 128 units
        battle->GetActor(1)->motion.Init(BATTLE_CENTRE_X, BATTLE_CENTRE_Y, 0);
        bool beyond = false;
        for (int step = 0; step < 400; ++step) {
            // The Load at the end of the previous round replaced the battle, so the pointer is
            // taken from the table anew.
            battle = g_BattleTable.GetBattle(0);
            if (!battle) break;
            bool ended = false;
            battle->OneStep(ended);
            // The step may have ended the battle and emptied its slot, so the pointer is fetched
            // once more before the centres are read.
            battle = g_BattleTable.GetBattle(0);
            for (uint8_t s = 0; s < 2 && battle; ++s)
                beyond = beyond || battle->sideCentreX[s] < 0 || battle->sideCentreY[s] < 0 ||
                         battle->sideCentreX[s] >= BATTLE_AREA_W || battle->sideCentreY[s] >= BATTLE_AREA_H;
            if (ended || !battle) break;
            const std::vector<uint8_t> saved = SaveBattleTable();
            ByteReader in(saved.data(), saved.size());
            // The loaded copy takes the place of the running battle and makes the next step, so a
            // state that cannot be loaded fails right after the step that produced it.
            ASSERT_TRUE(g_BattleTable.Load(in, BATTLE_SAVE_VERSION)) << "after step " << step;
            ASSERT_EQ(SaveBattleTable(), saved) << "after step " << step;
        }
        EXPECT_TRUE(beyond) << "the fleeing ship crossed the edge";
    }
}
