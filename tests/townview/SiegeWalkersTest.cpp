// The townsfolk's way through the shown town, on the game's own drawn figures and town map, and
// while an army lies before it: they keep clear of the army's soldiers, pace faster, hurry back
// into town on their roads, and the beggars and feast-goers choose their goals from the plan.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "2DLib/FrameClock.h"
#include "fleet/PrinceRelations.h"
#include "fleet/Siege.h"
#include "gamescreen/WindowNotices.h"
#include "support/SiegeTestSupport.h"
#include "townview/CreatureArray.h"
#include "townview/LightningView.h"
#include "townview/PathCreature.h"
#include "townview/SiegeScene.h"
#include "townview/SiegeSoldier.h"
#include "townview/SingleAnim.h"
#include "world/MerchantWorldSupport.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

class SiegeWalkersTest : public SiegedTownTest {
protected:
    void SetUp() override { SetUpSiegedTown(23); }

    CFuerst& Besiege(uint32_t swordsmen, bool prince = false) {
        CFuerst& s = PlaceArmy();
        s.attackers[SIEGE_SWORDSMEN] = UnitValue(swordsmen);
        s.campCount = 1;
        s.princePresent = prince ? 1 : 0;
        notices.SiegeEntersView(0);
        return s;
    }

    // A townsman walking freely in town.
    CPathCreature* FreeWalker(size_t skip = 0) {
        for (int32_t k = 0; k < 4; ++k) {
            const CLightningView::PathWalkerList& l = view->PathWalkers(k);
            for (size_t i = 0; i < l.start; ++i)
                if (auto* w = dynamic_cast<CPathCreature*>(l.walkers[i]);
                    w && w->pathState == 0 && skip-- == 0)
                    return w;
        }
        return nullptr;
    }

    // A street cell inside the wall with its scene pixel.
    bool TownStreet(int32_t& c, int32_t& r, int32_t& x, int32_t& y, int32_t skip = 0) {
        for (r = view->GetRows() / 3; r < view->GetRows(); ++r)
            for (c = view->GetCols() / 3; c < view->GetCols(); ++c)
                if (view->GroundKind(c, r) == 16 && view->UpperKind(c, r) == 0 &&
                    view->IsWalkableMark(c, r) && skip-- == 0) {
                    view->TileToScreen(c, r, x, y);
                    return true;
                }
        return false;
    }
};

TEST_F(SiegeWalkersTest, TheArmysSoldiersBlockTheWayInTheirSectorWithin500Pixels) {
    Besiege(1);
    CSiegeScene& scene = view->Siege();
    ASSERT_TRUE(scene.IsShown());
    ASSERT_EQ(scene.ArmyList(0).size(), 1u);
    for (uint8_t k = 1; k < 4; ++k)
        ASSERT_TRUE(scene.ArmyList(k).empty());
    POINT p;
    scene.ArmyList(0).front()->GetPosition(p);
    struct Case {
        int32_t dx, dy; // soldier minus figure
        uint8_t direction;
        bool blocks;
    };
    const Case cases[] = {
        {0, -300, 0, true},      {0, -499, 0, true},    {0, -500, 0, false},    {150, -300, 0, true},
        {200, -250, 0, false},   {200, -250, 32, true}, {0, 300, 0, false},     {0, 300, 128, true},
        {300, 0, 64, true},      {300, 0, 192, false},  {-300, 0, 192, true},   {-200, -200, 224, true},
        {-200, -200, 32, false}, {200, 200, 96, true},  {-200, 200, 160, true}, {100, -300, 32, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArmyBlocksWay(p.x - c.dx, p.y - c.dy, c.direction), c.blocks)
            << c.dx << "," << c.dy << " heading " << int(c.direction);

    // A citizen whose way north is open may not walk toward the soldier 300 pixels ahead;
    // 500 pixels away, or once the army has gone from before the town, he may.
    CSoldierCreature* soldier = scene.ArmyList(0).front();
    const int32_t sx = soldier->x, sy = soldier->y;
    soldier->x = soldier->y = -20000 << 16;
    int32_t col, row, x, y;
    CPathCreature* w = FreeWalker();
    ASSERT_NE(w, nullptr);
    const int32_t wx = w->x, wy = w->y;
    bool open = false;
    for (int32_t skip = 0; !open && TownStreet(col, row, x, y, skip); ++skip) {
        w->x = x << 16, w->y = y << 16;
        open = IsWayFree(*w, *w, 0, true, true);
    }
    ASSERT_TRUE(open);
    soldier->x = x << 16, soldier->y = (y - 300) << 16;
    EXPECT_FALSE(IsWayFree(*w, *w, 0, true, true));
    EXPECT_TRUE(IsWayFree(*w, *w, 0, false, true)) << "only the army's check sees him";
    soldier->y = (y - 500) << 16;
    EXPECT_TRUE(IsWayFree(*w, *w, 0, true, true));
    soldier->y = (y - 300) << 16;
    g_World.princeRelations[0].siege->attackers[SIEGE_SWORDSMEN] = 0;
    ASSERT_FALSE(g_World.princeRelations[0].IsUnderSiege());
    EXPECT_TRUE(IsWayFree(*w, *w, 0, true, true)) << "no siege, no army in the way";
    soldier->x = sx, soldier->y = sy;
    w->x = wx, w->y = wy;
}

// Straight on along a row or a column lies two diagonal steps away: the way is the tile of the
// first step on the probe's side and the tile beyond, not the tile of the other first step.
TEST_F(SiegeWalkersTest, TheWayStraightOnIsTheTwoTilesOfTheStepsOnTheProbesSide) {
    CMoveChecker checker;
    checker.Init(0, false, false, true);
    struct Case {
        uint8_t direction;
        uint8_t first, second; // the steps on the probe's side, in order
        int32_t ox, oy;        // the probe off the tile's centre toward that side
    };
    const Case cases[] = {
        {0, 224, 32, -2, 0}, {0, 32, 224, 2, 0}, {128, 96, 160, 2, 0},  {128, 160, 96, -2, 0},
        {64, 32, 96, 0, -2}, {64, 96, 32, 0, 2}, {192, 160, 224, 0, 2}, {192, 224, 160, 0, -2},
    };
    auto enters = [&](int32_t c, int32_t r) { return checker.CanEnterCell(c, r, -1, true, false); };
    for (const Case& k : cases) {
        // A tile whose way on the probe's side is open while the other first step is shut.
        bool found = false;
        for (int32_t r = 2; r < view->GetRows() - 2 && !found; ++r)
            for (int32_t c = 2; c < view->GetCols() - 2 && !found; ++c) {
                int32_t ac = c, ar = r, bc, br, oc = c, orow = r;
                view->StepTile(ac, ar, k.first);
                bc = ac, br = ar;
                view->StepTile(bc, br, k.second);
                view->StepTile(oc, orow, k.second);
                if (!enters(ac, ar) || !enters(bc, br) || enters(oc, orow)) continue;
                found = true;
                int32_t x, y;
                view->TileToScreen(c, r, x, y);
                CCreaturePlacement at;
                at.index = -1;
                at.x = (x + k.ox) << 16;
                at.y = (y + k.oy) << 16;
                EXPECT_TRUE(IsWayFree(checker, at, k.direction, false, true))
                    << "heading " << int(k.direction) << " from " << c << "," << r;
                // From the other side of the centre the shut tile is the first step.
                at.x = (x - k.ox) << 16;
                at.y = (y - k.oy) << 16;
                EXPECT_FALSE(IsWayFree(checker, at, k.direction, false, true))
                    << "heading " << int(k.direction) << " from " << c << "," << r;
            }
        EXPECT_TRUE(found) << "heading " << int(k.direction);
    }
}

TEST_F(SiegeWalkersTest, BetweenTheBeatsOfATurnAWalkerWalksOnAndTurnsOnTheBeat) {
    CPathCreature* w = FreeWalker();
    ASSERT_NE(w, nullptr);
    CCreatureVars* set = w->GetAnimSet();
    ASSERT_NE(set, nullptr);
    w->phase = w->StartSequence(set, 2);
    const uint8_t facing = w->direction;
    w->wanted = static_cast<uint8_t>(facing + 64);
    w->SetHeading(w->wanted, set);
    w->progress = 0;
    w->segmentLength = 60000;
    view->Creatures().elapsed = 40;
    // No beat due: the phase stays, the figure walks its segment facing as it did.
    w->nextStep = g_FrameClock.frameTime + 100000;
    const int32_t x = w->x, y = w->y;
    ASSERT_TRUE(w->WanderStep(set));
    EXPECT_EQ(w->progress, 40u);
    EXPECT_EQ(w->direction, facing);
    EXPECT_TRUE(w->x != x || w->y != y);
    // On the beat it turns an eighth toward the way it wants and does not walk.
    w->nextStep = g_FrameClock.frameTime;
    ASSERT_TRUE(w->WanderStep(set));
    EXPECT_EQ(w->direction, static_cast<uint8_t>(facing + 32));
    EXPECT_EQ(w->progress, 40u);
}

TEST_F(SiegeWalkersTest, UnderSiegeWalkersPaceTwiceAsFastAndTheTownsSwordsmenAreNotWaitedFor) {
    Besiege(2);
    ASSERT_TRUE(g_World.princeRelations[0].IsUnderSiege());
    CPathCreature* w = FreeWalker();
    ASSERT_NE(w, nullptr);
    CCreatureVars* set = w->GetAnimSet();
    ASSERT_NE(set, nullptr);
    ASSERT_GT(set->period, 1u);
    auto stepOnce = [&](uint32_t& walked, uint32_t& beat) {
        // Standing on his own tile centre, mid-way through a long segment going nowhere.
        w->StartSequence(set, 2);
        w->wanted = w->direction;
        w->vx = w->vy = 0;
        w->progress = 0;
        w->segmentLength = 60000;
        w->nextStep = g_FrameClock.frameTime;
        view->Creatures().elapsed = 40;
        ASSERT_TRUE(w->WanderStep(set));
        walked = w->progress;
        beat = w->nextStep - g_FrameClock.frameTime;
    };
    uint32_t walked = 0, beat = 0;
    stepOnce(walked, beat);
    EXPECT_EQ(walked, 80u);
    EXPECT_EQ(beat, set->period / 2);
    EXPECT_GT(set->period, 1u) << "the set's own period is back";
    const uint32_t period = set->period;

    // The tile test: a town swordsman on the tile ahead is waited for only in peace; a crier
    // never (his own way test decides).
    // A street tile no townsman stands on.
    int32_t c = 0, r = 0, x = 0, y = 0;
    bool street = false;
    for (int32_t skip = 0; !street && TownStreet(c, r, x, y, skip); ++skip)
        street = w->FigureOnTile(c, r) == nullptr;
    ASSERT_TRUE(street);
    auto* guard = dynamic_cast<CSoldierCreature*>(view->SpawnCreature(x << 16, y << 16, 8, 0x10000, 96));
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(w->FigureOnTile(c, r), nullptr) << "under siege";

    g_World.princeRelations[0].siege->attackers[SIEGE_SWORDSMEN] = 0;
    ASSERT_FALSE(g_World.princeRelations[0].IsUnderSiege());
    stepOnce(walked, beat);
    EXPECT_EQ(walked, 40u);
    EXPECT_EQ(beat, period);
    EXPECT_EQ(w->FigureOnTile(c, r), guard);
    view->Creatures().Remove(static_cast<uint16_t>(guard->index));
    int32_t c2, r2, x2, y2;
    ASSERT_TRUE(TownStreet(c2, r2, x2, y2, 1));
    CCreature* crier = view->SpawnCreature(x2 << 16, y2 << 16, 5, 0, 96);
    if (crier) {
        int32_t cc, cr;
        view->ScreenToTile(crier->IntX(), crier->IntY(), cc, cr);
        EXPECT_EQ(w->FigureOnTile(cc, cr), nullptr) << "a crier is not waited for";
    }
}

TEST_F(SiegeWalkersTest, TheSiegeTurnsEveryoneOnTheRoadsBackIntoTownHurryingWhileItLasts) {
    // Every interval over: walkers arrive and leave on the roads.
    g_FrameClock.frameTotal += 50000000;
    view->PopulationStep();
    std::vector<CPathCreature*> leaving, arriving;
    for (int32_t k = 0; k < 4; ++k) {
        const CLightningView::PathWalkerList& l = view->PathWalkers(k);
        for (size_t i = l.start; i < l.walkers.size(); ++i) {
            auto* w = dynamic_cast<CPathCreature*>(l.walkers[i]);
            ASSERT_NE(w, nullptr);
            (i < size_t(l.start) + l.onPath ? arriving : leaving).push_back(w);
        }
    }
    leaving.erase(
        std::remove_if(leaving.begin(), leaving.end(), [](CPathCreature* w) { return w->pathState != 2; }),
        leaving.end());
    ASSERT_FALSE(leaving.empty()) << "someone walks a road out of town";
    Besiege(4);
    ASSERT_TRUE(view->Siege().IsShown());
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(view->PathWalkers(k).queued, 0) << "the leaving joined those on the roads";
    for (CPathCreature* w : leaving) {
        EXPECT_EQ(w->hurry, 1);
        EXPECT_TRUE(w->pathState == 1 || w->finishedOnPath) << "turned round toward the town";
    }
    for (CPathCreature* w : arriving)
        EXPECT_EQ(w->hurry, 1);

    // A hurrying walker keeps hurrying while the siege lasts, three steps to one, on a third of
    // the beat; when the siege is over he walks.
    CPathCreature* w = nullptr;
    for (CPathCreature* f : leaving)
        if (f->pathState == 1 && !f->finishedOnPath && f->pathNumber != view->Siege().PathIndex() &&
            f->direction == f->wanted)
            w = f;
    if (!w)
        for (CPathCreature* f : arriving)
            if (f->pathState == 1 && f->pathNumber != view->Siege().PathIndex() && f->direction == f->wanted)
                w = f;
    ASSERT_NE(w, nullptr);
    CCreatureVars* set = w->GetAnimSet();
    auto stepOnce = [&](int32_t& moved, uint32_t& beat) {
        w->StartSequence(set, 2);
        w->nextStep = g_FrameClock.frameTime;
        view->Creatures().elapsed = 20;
        const int32_t before = w->x;
        w->SetHeading(w->direction, set);
        const int32_t vx = w->vx;
        w->Walk(set);
        moved = vx ? (w->x - before) / vx : 0;
        beat = w->nextStep - g_FrameClock.frameTime;
    };
    int32_t moved = 0;
    uint32_t beat = 0;
    stepOnce(moved, beat);
    EXPECT_EQ(w->hurry, 1);
    EXPECT_EQ(beat, set->period / 3);
    if (w->vx) {
        EXPECT_NEAR(moved, 60, 2);
    }
    g_World.princeRelations[0].siege->attackers[SIEGE_SWORDSMEN] = 0;
    stepOnce(moved, beat);
    EXPECT_EQ(w->hurry, 0);
    EXPECT_EQ(beat, set->period);
}

TEST_F(SiegeWalkersTest, BeggarsGoToTheAlmsHouseWhileNewcomersComeAndFeastGoersToTheSquares) {
    CTown& town = g_World.towns[0];
    int32_t bc, br, bx, by;
    ASSERT_TRUE(TownStreet(bc, br, bx, by));
    auto* beggar = dynamic_cast<CPathCreature*>(view->SpawnCreature(bx << 16, by << 16, 4, 0, 96));
    ASSERT_NE(beggar, nullptr);
    ASSERT_EQ(beggar->pathState, 0);
    // The first alms house of the plan (one is added when the plan has none).
    const BuildingEntry* alms = nullptr;
    for (const BuildingEntry& b : town.buildings)
        if (b.type == 31) {
            alms = &b;
            break;
        }
    bool added = false;
    if (!alms) {
        BuildingEntry b{};
        b.type = 31;
        b.x = 10;
        b.y = 12;
        town.buildings.push_back(b);
        alms = &town.buildings.back();
        added = true;
    }
    int32_t ax, ay;
    view->TileToScreen(alms->x + view->GetOriginCol(), alms->y - 4 + view->GetOriginRow(), ax, ay);
    town.flags |= TOWN_NEWCOMERS;
    beggar->leftTurns = 2;
    beggar->ChooseGoal();
    EXPECT_EQ(beggar->goalX, ax);
    EXPECT_EQ(beggar->goalY, ay);
    EXPECT_EQ(beggar->goalTick, g_World.tick);
    EXPECT_EQ(beggar->leftTurns, 0);
    // The newcomers gone, the beggar still goes there for 768 ticks.
    town.flags &= ~uint32_t(TOWN_NEWCOMERS);
    g_World.tick += 767;
    beggar->goalX = beggar->goalY = 0;
    beggar->ChooseGoal();
    EXPECT_EQ(beggar->goalX, ax);
    g_World.tick += 1;
    beggar->goalX = static_cast<int16_t>(beggar->IntX());
    beggar->goalY = static_cast<int16_t>(beggar->IntY());
    beggar->ChooseGoal();
    EXPECT_FALSE(beggar->goalX == ax && beggar->goalY == ay);
    if (added) town.buildings.pop_back();

    // Around a feast the walkers make for the town's special points only; otherwise the
    // buildings draw them too.
    std::set<std::pair<int32_t, int32_t>> squares;
    for (const PlotSite& s : town.plotMap.stallSites)
        if (s.x != 255 && s.y != 255) {
            int32_t x, y;
            view->TileToScreen(s.x + view->GetOriginCol(), s.y + view->GetOriginRow(), x, y);
            squares.insert({x, y});
        }
    ASSERT_FALSE(squares.empty());
    auto goals = [&](bool& allSquares) {
        allSquares = true;
        for (size_t i = 0; CPathCreature* w = FreeWalker(i); ++i) {
            if (w->GetType() == 4) continue;
            w->goalX = static_cast<int16_t>(w->IntX());
            w->goalY = static_cast<int16_t>(w->IntY());
            w->ChooseGoal();
            if (!squares.count({w->goalX, w->goalY})) allSquares = false;
        }
    };
    bool allSquares = false;
    town.lastFeastTick = g_World.tick - 100;
    goals(allSquares);
    EXPECT_TRUE(allSquares);
    town.lastFeastTick = g_World.tick - 800;
    goals(allSquares);
    EXPECT_FALSE(allSquares) << "buildings are goals outside a feast";
}

TEST_F(SiegeWalkersTest, ThePrincesBootsPrintTheSnowBesideHisFeetAtTheStepsOfHisSequence) {
    Besiege(2, true);
    CSiegeScene& scene = view->Siege();
    CSoldierCreature* prince = SoldierOf(scene.prince);
    ASSERT_NE(prince, nullptr);
    view->SetWinterStage(4);
    int32_t c, r;
    view->ScreenToTile(prince->IntX(), prince->IntY(), c, r);
    view->CenterOnTile(c, r);
    const CCreatureVars* set = prince->GetAnimSet();
    const uint8_t e = CAnimSequencer::FindSequence(set, prince->currentCode);
    ASSERT_NE(e, 255);
    const uint32_t first = set->sequences[e].first;
    auto prints = [&] {
        std::vector<CSingleAnim*> out;
        for (uint16_t i = 1; i < 4096; ++i)
            if (auto* a = dynamic_cast<CSingleAnim*>(view->Creatures().Get(i));
                a && (a->Kind() == 195 || a->Kind() == 196))
                out.push_back(a);
        return out;
    };
    const size_t before = prints().size();
    int32_t count = 0;
    for (uint32_t p = first; p <= set->sequences[e].last; ++p) {
        prince->phase = static_cast<uint8_t>(p);
        prince->LeaveFootprints(set, false, 0, 0);
        const size_t now = prints().size();
        const uint32_t step = p - first;
        const bool listed =
            step == 0 || step == 10 || step == 22 || step == 26 || step == 27 || step == 33 || step == 53;
        EXPECT_EQ(now - before, size_t(count + (listed ? 1 : 0))) << "phase " << step;
        count = static_cast<int32_t>(now - before);
    }
    EXPECT_GE(count, 1);
    // Beside the feet: (11 sin, -7 cos) of his heading, to either side.
    for (CSingleAnim* a : prints()) {
        const int32_t dx = a->IntX() - prince->IntX(), dy = a->IntY() - prince->IntY();
        EXPECT_LE(std::abs(dx), 11);
        EXPECT_LE(std::abs(dy), 7);
    }
}

} // namespace
