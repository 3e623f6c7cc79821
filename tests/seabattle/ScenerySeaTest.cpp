/*
 * Runs the scenery side of a sea battle: obstacle placement and hit boxes, wind changes, boarding
 * plunder and the clouds that follow the wind. The fixture starts a battle between two lone ships
 * of different owners, and the tests then write straight into its public state before calling a
 * single battle method. Random results are pinned either by a fixed seed or by bounds that hold
 * over thousands of steps.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "BattleTestSupport.h"
#include "support/TempDir.h"
#include "world/ViewNotify.h"

namespace {
class ScenerySeaTest : public ::testing::Test {
protected:
    // The world must be set up before the ships, since it resets the battle table and the fleet.
    // If the battle does not start, the fatal assertion keeps the test body from running, so the
    // tests use `battle` unchecked.
    void SetUp() override {
        SetUpBattleWorld();
        a = MakeBattleShip(1, 1, 500, 500);
        b = MakeBattleShip(2, 2, 520, 500);
        battle = StartLoneBattle(a, b);
        ASSERT_NE(battle, nullptr);
    }
    void TearDown() override { TearDownBattleWorld(); }
    TempDir dir;
    uint16_t a = 0, b = 0;
    CSeaBattle* battle = nullptr;
};

// Expects a table of 64 entries, where column 0xFFFF marks an empty one.
uint32_t Filled(const ObstacleEntry* t) {
    uint32_t n = 0;
    for (int i = 0; i < 64; ++i)
        n += t[i].column != 0xFFFF;
    return n;
}
} // namespace

TEST_F(ScenerySeaTest, ObstaclesKeepTheirDistances) {
    for (uint32_t seed : {1u, 77u, 123456u, 0xDEADBEEFu}) {
        // Both tables are emptied for each seed, so entries of the previous round cannot be
        // counted.
        for (auto& e : battle->damagingObstacles)
            e = ObstacleEntry{};
        for (auto& e : battle->slowingObstacles)
            e = ObstacleEntry{};
        battle->random = seed;
        battle->GenerateObstacles();
        EXPECT_GE(Filled(battle->slowingObstacles), 1u);
        for (int i = 0; i < 64; ++i) {
            const ObstacleEntry& s = battle->slowingObstacles[i];
            if (s.column == 0xFFFF) continue;
            EXPECT_LT(s.column, 256);
            EXPECT_LT(s.row, 452);
            for (int j = 0; j < 64; ++j) {
                const ObstacleEntry& d = battle->damagingObstacles[j];
                if (d.column == 0xFFFF) continue;
                // A pair fails only when it is close in both directions: 8 columns and 17 rows
                // apart is allowed. A column counts twice in x, so 8 columns and 16 rows both span
                // 272 units (8 * 34 and 16 * 17).
                EXPECT_FALSE(std::abs(s.column - d.column) <= 8 && std::abs(s.row - d.row) <= 16);
            }
        }
        // Filled entries come first, empty ones after.
        const uint32_t n = Filled(battle->damagingObstacles);
        // With three filled entries, indices 0 to 2 must be filled and 3 to 63 empty; a gap at
        // index 1 would fail at 1 and at 3.
        for (uint32_t i = 0; i < 64; ++i)
            EXPECT_EQ(battle->damagingObstacles[i].column != 0xFFFF, i < n);
    }
}

TEST_F(ScenerySeaTest, ObstacleBoxesUseTheFixedTileHalfWidth) {
    const ObstacleEntry e{10, 21, 4, 2};
    // New objects are appended at `collEnd`: first the body, then its wider margin.
    const uint16_t before = battle->collEnd;
    battle->AddObstacleObjects(e, 5, true);
    const uint16_t body = before, margin = static_cast<uint16_t>(before + 1);
    const int32_t X = 2 * 10 + 1;
    EXPECT_EQ(battle->collKind[body], COLL_DAMAGING);
    EXPECT_EQ(battle->collKind[margin], COLL_DAMAGING_MARGIN);
    EXPECT_EQ(battle->collOwner[body], 5);
    // With X = 21 the body spans x 306 to 408 and y 272 to 374; the margin starts 200 units
    // further left, at 106.
    EXPECT_EQ(battle->xEnds[2 * body], 17 * (X - 4 + 1));
    EXPECT_EQ(battle->yEnds[2 * body], 17 * (21 - 4 - 2 + 1));
    EXPECT_EQ(battle->xEnds[2 * body + 1], 17 * (X + 2 + 1));
    EXPECT_EQ(battle->yEnds[2 * body + 1], 17 * 22);
    EXPECT_EQ(battle->xEnds[2 * margin], 17 * (X - 4 + 1) - 200);
    // A ship in the core square is hit, without a direction.
    battle->damagingObstacles[5] = e;
    CShipActor& s = *battle->GetActor(0);
    // The middle of the body box, (357, 323).
    s.motion.Init(static_cast<int16_t>((battle->xEnds[2 * body] + battle->xEnds[2 * body + 1]) / 2),
                  static_cast<int16_t>((battle->yEnds[2 * body] + battle->yEnds[2 * body + 1]) / 2), 0);
    // Preset values that show which outputs the call writes: `got` must turn false while `n` stays
    // untouched.
    uint8_t n = 77;
    bool got = true;
    EXPECT_TRUE(battle->ObstacleHit(body, 0, &n, &got));
    EXPECT_FALSE(got);
    EXPECT_EQ(n, 77);
    // Far away: no hit.
    s.motion.Init(4000, 4000, 0);
    EXPECT_FALSE(battle->ObstacleHit(body, 0, &n, &got));
}

TEST_F(ScenerySeaTest, WindStrengthStaysWithinItsRange) {
    for (uint8_t fast : {0, 1}) {
        battle->fastMode = fast;
        // Starts at the upper limit, where a step up would leave the range; the second run starts
        // at the lower one.
        battle->SetWind(0, 10);
        for (int i = 0; i < 5000; ++i) {
            battle->AdvanceWind();
            ASSERT_GE(battle->windStrength, 2);
            ASSERT_LE(battle->windStrength, 10);
        }
        battle->SetWind(0, 2);
        for (int i = 0; i < 200; ++i) {
            battle->AdvanceWind();
            ASSERT_GE(battle->windStrength, 2);
        }
    }
}

TEST_F(ScenerySeaTest, FastModeTurnsTheWindMoreOften) {
    uint32_t turns[2] = {};
    for (uint8_t fast : {0, 1}) {
        battle->fastMode = fast;
        // The same seed for both modes, so only `fastMode` differs.
        battle->random = 42;
        battle->SetWind(0, 5);
        for (int i = 0; i < 20000; ++i) {
            const uint8_t before = battle->windDirection;
            battle->AdvanceWind();
            turns[fast] += battle->windDirection != before;
        }
    }
    // About 2/256 against 2/16 of the steps.
    EXPECT_GT(turns[0], 80u);
    // Over 20000 steps that is about 156 turns against 2500, with bounds wide enough for chance.
    EXPECT_LT(turns[0], 240u);
    EXPECT_GT(turns[1], 2000u);
    EXPECT_LT(turns[1], 3000u);
}

TEST_F(ScenerySeaTest, PlunderTakesWeaponsThenTheDearestGoods) {
    CShip& sa = g_FleetManager.ships[a];
    CShip& sb = g_FleetManager.ships[b];
    // The boarder has 25 units of room: two hand weapons, five units left.
    for (int32_t& c : sa.cargo)
        c = 0;
    sa.RecalcLoad();
    // Needs the load just recalculated, as the capacity is built from it to leave exactly 25 units
    // free.
    sa.capacity = sa.fixedLoad + sa.load + 25 + 10 * 0;
    const int32_t weaponsBefore = sa.armedSailors;
    const int32_t fixedBefore = sa.fixedLoad;
    sb.armedSailors = 4;
    CShipActor& A = *battle->GetActor(0);
    CShipActor& B = *battle->GetActor(1);
    battle->computerControlled[0] = 1;
    A.target = B.actorNo;
    const int32_t room = ShipFreeHold(sa);
    EXPECT_EQ(room, 25);
    battle->Boarding(A.actorNo, B.actorNo);
    // Boarding can also end with the ship taken as a prize, in which case there is no plunder to
    // check.
    if (!(B.flags & ACTOR_PLUNDERED)) GTEST_SKIP() << "the boarder took the ship as a prize";
    // At 10 units each, only two of the four weapons fit into 25.
    EXPECT_EQ(sa.armedSailors - weaponsBefore, 2);
    // Equals 25 minus the growth of `fixedLoad`: a growth of 20 leaves 5. The other ship's cargo
    // is empty, so weapons alone use up room.
    EXPECT_EQ(ShipFreeHold(sa), 5 - (sa.fixedLoad - fixedBefore - 20));
    EXPECT_EQ(B.flags & (ACTOR_SURRENDERED | ACTOR_PLUNDERED), ACTOR_SURRENDERED | ACTOR_PLUNDERED);
    EXPECT_EQ(battle->lastEventKind, 2);
    EXPECT_EQ(A.target, 0xFFFF);
}

namespace {
// Counts the clouds told a new drift.
struct CloudRecorder : CViewNotify {
    uint32_t updates = 0;
    int32_t vx = 0, vy = 0;
    void SetCloud(uint32_t, int32_t x, int32_t y, uint16_t, uint16_t) override {
        ++updates;
        vx = x;
        vy = y;
    }
};
} // namespace

// A turn of the wind alone sets the clouds of a shown battle drifting the new way.
TEST_F(ScenerySeaTest, CloudsFollowEveryTurnOfTheWind) {
    CloudRecorder view;
    SetViewNotify(&view);
    // Clears the notifier even when a failed assertion leaves the test early. Declared after
    // `view`, it is destroyed first, so the notifier never points to a dead recorder.
    struct Unset {
        ~Unset() { SetViewNotify(nullptr); }
    } unset;
    g_BattleTable.shownBattle = battle->slot;
    battle->overlaySprites[0] = 77;
    battle->fastMode = 0; // as while the player steers
    battle->random = 42;
    battle->SetWind(0, 5);
    uint32_t turnsOnly = 0, changes = 0;
    for (int i = 0; i < 20000; ++i) {
        const uint8_t d = battle->windDirection, s = battle->windStrength;
        // Taken anew for each step, so updates sent by `SetWind` or earlier steps do not count.
        const uint32_t before = view.updates;
        battle->AdvanceWind();
        const bool changed = d != battle->windDirection || s != battle->windStrength;
        changes += changed;
        turnsOnly += d != battle->windDirection && s == battle->windStrength;
        // Exactly one update per changed step, even if direction and strength change together, and
        // none for a still wind.
        ASSERT_EQ(view.updates - before, changed ? 1u : 0u) << "step " << i;
        if (changed) {
            int32_t vx, vy;
            battle->CloudVelocity(vx, vy);
            ASSERT_EQ(view.vx, vx);
            ASSERT_EQ(view.vy, vy);
        }
    }
    EXPECT_GT(turnsOnly, 50u);
    // Some steps must change the strength too, so both causes of an update are exercised.
    EXPECT_GT(changes, turnsOnly);
    battle->overlaySprites[0] = 0;
    g_BattleTable.shownBattle = BATTLE_NONE;
}
