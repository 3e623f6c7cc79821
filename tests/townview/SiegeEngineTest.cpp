// The siege's engines, missiles and gate wings in the town view: the arcs missiles fly, when a
// damaged engine smokes and burns, how a gate closes, gives way and opens again, what a
// landing stone claims, and the sea battle's balls moved in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "2DLib/DisplaySetup.h"
#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/ScreenTestSupport.h"
#include "fleet/PrinceRelations.h"
#include "fleet/Siege.h"
#include "gamescreen/WindowNotices.h"
#include "townview/CreatureArray.h"
#include "townview/CreatureAnimation.h"
#include "townview/GateFigure.h"
#include "townview/IsoBuildings.h"
#include "townview/LightningView.h"
#include "townview/SiegeEngine.h"
#include "townview/SiegeScene.h"
#include "townview/SiegeShot.h"
#include "townview/SiegeSoldier.h"
#include "seabattle/HarbourScene.h"
#include "support/CellChains.h"
#include "support/SiegeTestSupport.h"
#include "townview/SingleAnim.h"
#include "world/MerchantWorldSupport.h"

namespace {

TEST(SiegeMissileRules, ArcTopIsTheRootOfTheLengthTimesTheArcValueOverTheStraightLine) {
    // A flight of 100 pixels with arc value 32 rises 10 pixels above the line between its ends.
    EXPECT_EQ(ShotArc(100, 32), 10);
    EXPECT_EQ(ShotArc(1, 32), 1);
    EXPECT_EQ(ShotArc(400, 40), 25);
    const struct {
        int32_t l, start, end, flown, length, want;
    } cases[] = {
        {-128, 0, 0, 0, 100, 0},    // at the start the arc adds nothing
        {0, 0, 0, 50, 100, 10},     // its top in the middle
        {128, 0, 0, 100, 100, 0},   // and nothing at the end
        {0, 96, 62, 50, 100, 89},   // a trebuchet's stone over a gate: 10 over the midpoint 79
        {128, 96, 4, 100, 100, 4},  // lands at the end height
        {-64, 20, 20, 25, 100, 28}, // a quarter of the way: three quarters of the top
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArcHeight(10, c.l, c.start, c.end, c.flown, c.length), c.want) << "l " << c.l;
}

TEST(SiegeMissileRules, ShotFacesTheSectorOfItsGroundVector) {
    const struct {
        int32_t g, h;
        uint8_t want;
    } cases[] = {{0, 10, 128},  {0, -10, 0},     {10, 0, 64}, {-10, 0, 192}, {10, 10, 96}, {-10, 10, 160},
                 {10, -10, 32}, {-10, -10, 224}, {5, 12, 96}, {5, 13, 128},  {12, 5, 96},  {13, 5, 64}};
    for (const auto& c : cases)
        EXPECT_EQ(ShotFacing(c.g, c.h), c.want) << c.g << "," << c.h;
    // A shot onto its own cell still flies one pixel.
    EXPECT_EQ(ShotLength(0, 0), 1);
    // e × speed / 10000 pixels in 16.16.
    EXPECT_EQ(FlightStep(40, 1800), 40u * 1800u * 4096u / 625u);
}

TEST(SiegeMissileRules, SineTableIsSymmetricInSixteenSixteen) {
    EXPECT_EQ(SiegeSin(0), 0);
    EXPECT_EQ(SiegeSin(64), 65536);
    EXPECT_EQ(SiegeSin(128), 0);
    EXPECT_EQ(SiegeSin(192), -65536);
    EXPECT_EQ(SiegeCos(0), 65536);
    EXPECT_EQ(SiegeSin(32), 46341);
    EXPECT_EQ(SiegeSin(160), -46341);
    EXPECT_EQ(SiegeCos(96), -46341);
}

TEST(SiegeEngineRules, DamageShowsSmokeThenFireOfRisingLevel) {
    EXPECT_TRUE(EngineSmokes(43690));
    EXPECT_FALSE(EngineSmokes(43691));
    EXPECT_FALSE(EngineSmokes(65535));
    EXPECT_EQ(EngineFireLevel(21846), 0);
    EXPECT_EQ(EngineFireLevel(21845), 1);
    EXPECT_EQ(EngineFireLevel(14563), 2);
    EXPECT_EQ(EngineFireLevel(14564), 1);
    EXPECT_EQ(EngineFireLevel(0), 3);
    EXPECT_EQ(HeadingTowards(10, 10, 0, 0), 224);
    EXPECT_EQ(HeadingTowards(10, 10, 0, 20), 160);
    EXPECT_EQ(HeadingTowards(10, 10, 20, 0), 32);
    EXPECT_EQ(HeadingTowards(10, 10, 20, 20), 96);
}

class SiegeEngineTest : public SiegedTownTest {
protected:
    void SetUp() override { SetUpSiegedTown(5); }

    // An army of swordsmen and engines before the town, its ram and the gate whole; it enters
    // the view when asked.
    CFuerst& MakeArmy(uint32_t swordsmen, uint32_t engines, bool enter) {
        CFuerst& s = PlaceArmy();
        s.attackers[SIEGE_SWORDSMEN] = UnitValue(swordsmen);
        s.attackers[SIEGE_ENGINES] = UnitValue(engines);
        s.ramHealth = s.gateHealth = 65536;
        if (enter) notices.SiegeEntersView(0);
        return s;
    }

    std::vector<uint32_t> Grab() {
        ryn_SetClipRect(0, 0, 800, 600);
        view->Draw(RYN_BACK_BUFFER);
        RynLockInfo info{};
        std::vector<uint32_t> out;
        if (!ryn_LockTexture(RYN_BACK_BUFFER, &info)) return out;
        for (int32_t y = view->GetY(); y < view->GetY() + view->GetHeight(); ++y)
            for (int32_t x = view->GetX(); x < view->GetX() + view->GetWidth(); ++x)
                out.push_back(info.pixels[static_cast<size_t>(y) * (info.pitch / 4) + x] | 0xFF000000u);
        ryn_UnlockTexture(RYN_BACK_BUFFER);
        return out;
    }
};

TEST_F(SiegeEngineTest, EveryMissileEngineAndGateHasDrawnPictures) {
    for (const CCreatureVarsList* list :
         {&CBlide::s_sets, &CRammbock::s_sets, &CSchuss::s_sets, &CSplinter::s_sets, &CStadttorCr::s_sets}) {
        ASSERT_GE(list->Count(), 1u);
        for (const CCreatureVars* set : list->sets)
            EXPECT_TRUE(set->IsLoaded());
    }
    EXPECT_TRUE(CCannonBall::s_set.IsLoaded());
    // Every kind of shot has a variant, and the trebuchet throws at phase 17 of its throw.
    for (uint32_t kind = 0; kind < 6; ++kind) {
        bool found = false;
        for (const CCreatureVars* set : CSchuss::s_sets.sets)
            found = found || set->classBlock.at(0) == kind;
        EXPECT_TRUE(found) << "shot kind " << kind;
    }
    const CCreatureVars* t = CBlide::s_sets.Get(0);
    const uint8_t e = CAnimSequencer::FindSequence(t, 15);
    ASSERT_NE(e, 255);
    EXPECT_LE(t->sequences[e].first, 17u);
    EXPECT_GE(t->sequences[e].last, 17u);
    for (uint8_t kind : {8, 34, 35, 37, 40, 41, 42, 129, 130, 193, 194})
        EXPECT_NE(std::find(CSingleAnim::s_kinds.begin(), CSingleAnim::s_kinds.end(), kind),
                  CSingleAnim::s_kinds.end())
            << "effect kind " << int(kind);
}

TEST_F(SiegeEngineTest, ShotOntoItsOwnCellLandsOnTheNextFrameAndLongShotsRiseAndFall) {
    MakeArmy(4, 0, false);
    int32_t c = std::min(view->GetCols() / 2, 200), r = std::min(view->GetRows() / 2, 200), x, y;
    view->TileToScreen(c, r, x, y);
    auto* own = dynamic_cast<CSchuss*>(
        view->SpawnCreature(x << 16, y << 16, kShotType, uint32_t(c) << 24 | uint32_t(r) << 16 | 0x0A04, 3));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->length, 1);
    g_FrameClock.frameTime += 40;
    view->Creatures().elapsed = 40;
    EXPECT_FALSE(own->Update()) << "landed at once";
    view->Creatures().Remove(static_cast<uint16_t>(own->index));

    // A stone 12 cells to the right: its height climbs to the middle and comes down to the end.
    auto* far = dynamic_cast<CSchuss*>(view->SpawnCreature(
        x << 16, y << 16, kShotType, uint32_t(c + 12) << 24 | uint32_t(r) << 16 | 0x0A04, 3));
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->Kind(), 3);
    EXPECT_EQ(far->direction, 64);
    EXPECT_GT(far->length, 100);
    int top = 0, frames = 0;
    bool landed = false;
    for (; frames < 500 && !landed; ++frames) {
        g_FrameClock.frameTime += 20;
        view->Creatures().elapsed = 20;
        landed = !far->Update();
        if (!landed) top = std::max<int>(top, far->height);
    }
    ASSERT_TRUE(landed);
    EXPECT_GE(top, far->arc + 4) << "the arc rose above the straight line from 10 to 4";
    EXPECT_LE(top, far->arc + 10);
    view->Creatures().Remove(static_cast<uint16_t>(far->index));
}

TEST_F(SiegeEngineTest, SeaBattleBallMovesWithItsHeightAndStaysWhenNothingChanged) {
    const uint32_t handle = notices.SpawnBattleFigure(300 << 16, 200 << 16, 14, 12, 64);
    ASSERT_NE(handle, 0u);
    auto* ball = dynamic_cast<CCannonBall*>(FigureOfHandle(view->Creatures(), handle, 14));
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->height, 12);
    // Only the height changes: the ball rises in place.
    notices.SetCannonBall(handle, 300, 200, 64, 30);
    EXPECT_EQ(ball->height, 30);
    EXPECT_EQ(ball->raise, 30);
    EXPECT_EQ(ball->IntX(), 300);
    notices.SetCannonBall(handle, 310, 205, 64, 30);
    EXPECT_EQ(ball->IntX(), 310);
    EXPECT_EQ(ball->IntY(), 205);
    // The same four values again leave the ball's sub-pixel position untouched.
    ball->x += 0x4000;
    notices.SetCannonBall(handle, 310, 205, 64, 30);
    EXPECT_EQ(ball->x, (310 << 16) + 0x4000);
    EXPECT_TRUE(ball->Update());
    notices.ReleaseBattleFigure(handle);
    EXPECT_EQ(FigureOfHandle(view->Creatures(), handle, 14), nullptr);
}

TEST_F(SiegeEngineTest, GateShutsAtOnceBreaksWithTheArmysBlowsAndOpensWhenTheSiegeEnds) {
    CFuerst& s = MakeArmy(4, 0, false);
    const CCreatureVars* set = CStadttorCr::s_sets.Get(0);
    ASSERT_NE(set, nullptr);
    const uint8_t first17 = static_cast<uint8_t>(set->sequences[CAnimSequencer::FindSequence(set, 17)].first);
    int32_t x, y;
    view->TileToScreen(view->GetCols() / 2, view->GetRows() / 2, x, y);
    for (int32_t k = 0; k < 4; ++k)
        view->PathWalkers(k).onPath = 0;
    // No cart on its road: the gate is shut without the closing.
    auto* plain = dynamic_cast<CStadttorCr*>(view->SpawnCreature(x << 16, y << 16, kGateFigureType, 0, 32));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->currentCode, 206);
    auto* shut = dynamic_cast<CStadttorCr*>(
        view->SpawnCreature(x << 16, (y + 40) << 16, kGateFigureType, 0x10000, 96));
    ASSERT_NE(shut, nullptr);
    EXPECT_EQ(shut->currentCode, 206);
    EXPECT_EQ(shut->DepthShift(), -11);
    EXPECT_EQ(plain->DepthShift(), 11);

    auto* gate = dynamic_cast<CStadttorCr*>(
        view->SpawnCreature((x + 80) << 16, y << 16, kGateFigureType, 0x10100, 224));
    ASSERT_NE(gate, nullptr);
    ASSERT_EQ(gate->broken, 1);
    const struct {
        uint32_t strength;
        uint8_t phase;
    } table[] = {{65536, first17},
                 {40000, first17},
                 {32769, first17},
                 {32768, uint8_t(first17 + 1)},
                 {1, uint8_t(first17 + 1)}};
    for (const auto& t : table) {
        s.gateHealth = t.strength;
        g_FrameClock.frameTime += 50;
        ASSERT_TRUE(gate->Update());
        EXPECT_EQ(gate->phase, t.phase) << "strength " << t.strength;
    }
    // The siege is over before the gate fell: the breaking runs back and the gate opens and goes.
    s.retreatTimer = 1;
    s.retreatDuration = 5;
    bool opened = false, gone = false;
    for (int i = 0; i < 400 && !gone; ++i) {
        g_FrameClock.frameTime += 50;
        opened = opened || gate->Playing() == 14;
        gone = !gate->Update();
    }
    EXPECT_TRUE(opened);
    EXPECT_TRUE(gone);
}

TEST_F(SiegeEngineTest, GateGivesWayWhenTheStrengthIsGone) {
    CFuerst& s = MakeArmy(4, 0, false);
    int32_t x, y;
    view->TileToScreen(view->GetCols() / 2, view->GetRows() / 2, x, y);
    auto* gate =
        dynamic_cast<CStadttorCr*>(view->SpawnCreature(x << 16, y << 16, kGateFigureType, 0x10100, 32));
    ASSERT_NE(gate, nullptr);
    s.gateHealth = 0;
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
        g_FrameClock.frameTime += 50;
        gone = !gate->Update();
        if (i == 0) {
            EXPECT_EQ(gate->crashPlayed, 1);
        }
    }
    EXPECT_TRUE(gone) << "broken down and gone";
    view->Creatures().Remove(static_cast<uint16_t>(gate->index));
}

TEST_F(SiegeEngineTest, SiegeBringsRamAndTrebuchetsThatSmokeBreakAndLeave) {
    ASSERT_FALSE(view->NodeList(1).empty()) << "the town map has roads for the engines";
    CFuerst& s = MakeArmy(1, 2, false);
    ASSERT_TRUE(AttackMainGate(s, g_World.towns[0]));
    notices.SiegeEntersView(0);
    CSiegeEngineScene& engines = view->Siege().Engines();
    ASSERT_EQ(engines.Army(), &s);
    // The trebuchets follow the ram down the army's road, the first once the ram has cleared
    // the road's end.
    ASSERT_NE(engines.Ram(), nullptr);
    for (int i = 0; i < 2000 && engines.Trebuchets().empty(); ++i)
        Frames(1, 50);
    ASSERT_EQ(engines.Trebuchets().size(), 1u);
    auto* treb = static_cast<CBlide*>(engines.Trebuchets().front());
    ASSERT_GE(treb->points.size(), 2u);
    EXPECT_EQ(treb->IntX(), treb->points[0].x);
    EXPECT_EQ(treb->IntY(), treb->points[0].y);
    const int32_t startX = treb->IntX(), startY = treb->IntY();
    // Its block holds four cells of the grid with the trebuchet's bit.
    EXPECT_TRUE(s.CellAtLeast(static_cast<int16_t>(treb->blockCol), static_cast<int16_t>(treb->blockRow), 8));

    // Whole: no smoke. Worn to two thirds: smoke.
    s.attackers[SIEGE_ENGINES] = UnitValue(2, 43691);
    Frames(5);
    EXPECT_EQ(treb->nextSmoke, 0xFFFFFFFFu);
    s.attackers[SIEGE_ENGINES] = UnitValue(2, 43690);
    Frames(5);
    EXPECT_NE(treb->nextSmoke, 0xFFFFFFFFu);
    Frames(400);
    EXPECT_TRUE(treb->IntX() != startX || treb->IntY() != startY) << "it rolled along its track";

    // The army loses an engine: one trebuchet breaks into splinters and leaves a wreck.
    const size_t before = engines.Trebuchets().size();
    s.attackers[SIEGE_ENGINES] = UnitValue(uint32_t(before) - 1, 0xFFFF);
    Frames(2);
    EXPECT_EQ(CountOfType(kSplinterType), 5u);
    Frames(200);
    EXPECT_EQ(engines.Trebuchets().size(), before - 1);

    // The army gives up: the engines turn home.
    s.retreatTimer = 100;
    s.retreatDuration = 10;
    Frames(2);
    for (CCreature* f : engines.Trebuchets())
        EXPECT_GE(static_cast<CBlide*>(f)->state, 3);
    if (engines.Ram()) {
        EXPECT_EQ(engines.Ram()->returning, 1);
    }
}

TEST_F(SiegeEngineTest, TheTrebuchetThrowsHighAtTheNearestShooterAndHoldsItsThrowAsTheShootersDo) {
    g_World.towns[0].guardUnits[1] = 5;
    g_World.towns[0].guardUnits[3] = 2;
    CFuerst& s = MakeArmy(1, 2, false);
    if (!AttackMainGate(s, g_World.towns[0])) GTEST_SKIP() << "the fixture town has no gate";
    notices.SiegeEntersView(0);
    CSiegeScene& scene = view->Siege();
    CSiegeEngineScene& engines = scene.Engines();
    for (int i = 0; i < 2000 && engines.Trebuchets().empty(); ++i)
        Frames(1, 50);
    ASSERT_FALSE(engines.Trebuchets().empty());
    auto* treb = static_cast<CBlide*>(engines.Trebuchets().front());
    for (int i = 0; i < 400 && scene.GuardList(1).empty(); ++i)
        Frames(1);
    ASSERT_FALSE(scene.GuardList(1).empty()) << "archers stand on the wall";
    // Without a gate to batter, the stone goes to the nearest of the wall's shooters.
    SiegeTestAccess::FreeGateDefences(s);
    CSoldierCreature* nearest = nullptr;
    int32_t best = INT32_MAX;
    for (uint8_t k = 1; k <= 3; ++k)
        for (CSoldierCreature* g : scene.GuardList(k))
            if (!g->dying && SoldierDist(g->IntX() - treb->IntX(), g->IntY() - treb->IntY()) < best)
                best = SoldierDist(g->IntX() - treb->IntX(), g->IntY() - treb->IntY()), nearest = g;
    ASSERT_NE(nearest, nullptr);
    ASSERT_TRUE(treb->ChooseTarget());
    EXPECT_EQ(treb->target, nearest);
    EXPECT_EQ(treb->targetKind, nearest->GetUnitKind() + 128);
    EXPECT_EQ(treb->targetX, nearest->IntX());
    EXPECT_EQ(treb->targetY, nearest->IntY());
    int32_t c, r;
    view->ScreenToTile(nearest->IntX(), nearest->IntY(), c, r);
    const double reach = std::sqrt(double(best));
    EXPECT_NEAR(treb->DistanceToTargets(treb->IntX(), treb->IntY()), reach, 1.0)
        << "the setting-up distance is measured to that shooter";

    // The stone leaves at phase 17 high for a man on the wall.
    treb->currentCode = 15;
    CCreatureVars* set = treb->GetAnimSet();
    ASSERT_GE(set->classBlock.size(), 2u);
    const std::vector<uint32_t> block = set->classBlock;
    set->classBlock[1] = 1;
    treb->throwCountdown = 0;
    std::vector<CSchuss*> shots;
    const auto newShots = [&] {
        std::vector<CSchuss*> out;
        for (uint32_t i = 1; i <= view->Creatures().used; ++i)
            if (auto* sh = dynamic_cast<CSchuss*>(view->Creatures().Get(static_cast<uint16_t>(i))))
                if (std::find(shots.begin(), shots.end(), sh) == shots.end()) out.push_back(sh);
        return out;
    };
    shots = newShots();
    // A hold of one: the phase before once more, then the throw.
    EXPECT_EQ(treb->OnFrameEvent(17), 16);
    EXPECT_EQ(treb->OnFrameEvent(17), 17);
    const std::vector<CSchuss*> thrown = newShots();
    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_EQ(thrown[0]->startHeight, 96);
    EXPECT_EQ(thrown[0]->endHeight, 62);

    // The hold: a count of h shows the phase before the release h times; 0 never lets fly.
    const uint8_t release = static_cast<uint8_t>(block[0] & 0xFF);
    struct Case {
        uint32_t hold;
        std::vector<int> shown;
    };
    const Case cases[] = {{2, {release, release, release + 1}},
                          {1, {release, release + 1, release}},
                          {0, {release, release, release}}};
    for (const Case& k : cases) {
        set->classBlock[1] = k.hold;
        treb->throwCountdown = 0;
        std::vector<int> shown;
        for (size_t i = 0; i < k.shown.size(); ++i)
            shown.push_back(treb->OnFrameEvent(static_cast<uint8_t>(release + 1)));
        EXPECT_EQ(shown, k.shown) << "hold " << k.hold;
    }
    set->classBlock = block;
}

TEST(SiegeEngineRules, ASmokePuffLivesLongerTheLessTheEngineIsHurt) {
    struct Case {
        uint16_t health;
        uint32_t life;
    };
    for (const Case& c : {Case{0, 25}, Case{20000, 25 + 20000 * 345 / 65536}, Case{43690, 254}}) {
        EXPECT_EQ(SmokePuffOf(c.health) >> 16 & 0xFF, c.life) << c.health;
        EXPECT_EQ(SmokePuffOf(c.health) & 0xFFFF, 0x24u) << c.health;
    }
}

TEST_F(SiegeEngineTest, LandingMissileClaimsASwordsmanOnlyWhileMoreAreShownThanTheArmyHas) {
    CFuerst& s = MakeArmy(6, 0, true);
    CSiegeScene& scene = view->Siege();
    ASSERT_EQ(scene.Soldiers().size(), 6u);
    CCreature* target = scene.Soldiers().front();
    // As many shown as the army has: the hit claims nobody.
    EXPECT_FALSE(scene.Engines().ClaimNearbyFigure(0, target->IntX() + 5, target->IntY() + 5));
    EXPECT_EQ(scene.Soldiers().size(), 6u);
    // The army lost a unit the figures still show: the one within reach falls.
    s.attackers[SIEGE_SWORDSMEN] = UnitValue(5);
    bool othersAway = true;
    for (CCreature* f : scene.Soldiers())
        if (f != target)
            othersAway = othersAway && std::abs(f->IntX() - target->IntX() - 12) +
                                               std::abs(f->IntY() - target->IntY() - 4) * 34 / 22 >=
                                           18;
    if (othersAway) {
        EXPECT_FALSE(scene.Engines().ClaimNearbyFigure(0, target->IntX() + 12, target->IntY() + 4))
            << "12 + 4 × 34/22 is 18: out of reach";
    }
    EXPECT_FALSE(scene.Engines().ClaimNearbyFigure(1, target->IntX(), target->IntY()))
        << "another town's army";
    EXPECT_TRUE(scene.Engines().ClaimNearbyFigure(0, target->IntX() + 11, target->IntY() + 4));
    // It falls and fades before it leaves; the one lost unit claims nobody else.
    EXPECT_TRUE(static_cast<CSoldierCreature*>(target)->dying);
    EXPECT_EQ(s.figuresDying[SIEGE_SWORDSMEN], 1u);
    for (CCreature* f : scene.Soldiers())
        EXPECT_FALSE(scene.Engines().ClaimNearbyFigure(0, f->IntX(), f->IntY()));
}

} // namespace

namespace {

TEST_F(SiegeEngineTest, RamRollsUpTheRoadToTheAttackedGateWhoseWingsAreShut) {
    CFuerst& s = MakeArmy(1, 0, false);
    const CTown& t = g_World.towns[0];
    if (!AttackMainGate(s, t)) GTEST_SKIP() << "the fixture town has no gate";
    // On the march's last tick, before the army's figures stand in its way before the gate.
    s.marchDuration = 3000;
    s.marchTimer = 1;
    const uint32_t gate = s.gates[0];
    notices.SiegeEntersView(0);
    CSiegeEngineScene& engines = view->Siege().Engines();
    // Each of the ring's three gates is shown; whole still, the attacked one alone is placed to
    // show the army's blows as they come.
    ASSERT_EQ(engines.Gates().size(), 3u);
    EXPECT_EQ(s.gateHealth, 65536u);
    uint32_t attacked = 0;
    for (CCreature* g : engines.Gates()) {
        EXPECT_EQ(g->GetType(), kGateFigureType);
        attacked += static_cast<CStadttorCr*>(g)->broken;
    }
    EXPECT_EQ(attacked, 1u);
    CRammbock* ram = engines.Ram();
    ASSERT_NE(ram, nullptr) << "the ram has a way to the gate";
    int32_t gx, gy;
    view->TileToScreen(t.buildings[gate].x + view->GetOriginCol(), t.buildings[gate].y + view->GetOriginRow(),
                       gx, gy);
    const auto far = [&] { return std::abs(ram->IntX() - gx) + std::abs(ram->IntY() - gy); };
    const int32_t start = far();
    bool rammed = false;
    for (int i = 0; i < 3000 && !rammed && engines.Ram(); ++i) {
        Frames(1, 50);
        rammed = ram->Playing() == 15;
    }
    ASSERT_NE(engines.Ram(), nullptr);
    EXPECT_LT(far(), start) << "the ram came nearer the gate";
    EXPECT_TRUE(rammed) << "and rams it";
    // The ram and the shut wings are drawn over the gate.
    view->CenterOnTile(t.buildings[gate].x + view->GetOriginCol(),
                       t.buildings[gate].y + view->GetOriginRow());
    const std::vector<uint32_t> shown = Grab();
    ASSERT_FALSE(shown.empty());
    view->Siege().Engines().Leave(true);
    const std::vector<uint32_t> bare = Grab();
    size_t differing = 0;
    for (size_t i = 0; i < shown.size() && i < bare.size(); ++i)
        differing += shown[i] != bare[i];
    EXPECT_GT(differing, 300u);
    notices.SiegeEntersView(0);
    // Once the gate is taken it turns home.
    s.gateOpen = 1;
    Frames(200, 50);
    if (engines.Ram()) {
        EXPECT_EQ(engines.Ram()->returning, 1);
    }
}

} // namespace

namespace {

TEST_F(SiegeEngineTest, EnginesComingIntoASiegeUnderWayMakeUpTheirMarchUnseenWithinAFewFrames) {
    ASSERT_FALSE(view->NodeList(1).empty()) << "the town map has roads for the engines";
    CFuerst& s = MakeArmy(1, 1, false);
    if (!AttackMainGate(s, g_World.towns[0])) GTEST_SKIP() << "the fixture town has no gate";
    // The march is over: the engines would long have been before the gate.
    s.marchDuration = 3000;
    s.marchTimer = 0;
    notices.SiegeEntersView(0);
    CSiegeEngineScene& engines = view->Siege().Engines();
    CRammbock* ram = engines.Ram();
    ASSERT_NE(ram, nullptr);
    EXPECT_EQ(view->Siege().FigureMarchTime(), int32_t(3000 * 2 * g_HarbourScene.MillisPerTick()));
    EXPECT_EQ(ram->catchUp, view->Siege().FigureMarchTime());
    // Unseen while it makes up its way.
    EXPECT_FALSE(ram->IsOnScreen() && ram->catchUp <= 0);
    const int32_t startX = ram->IntX(), startY = ram->IntY();
    ASSERT_GE(ram->points.size(), 2u);
    for (int i = 0; i < 5 && ram->catchUp > 0; ++i)
        Frames(1);
    EXPECT_LE(ram->catchUp, 0) << "made up within a few frames";
    // It stands where its way in has brought it: before the gate, ramming, or held up by the
    // army's own figures there (it waits for its way to clear).
    EXPECT_NE(ram->IntX() * 65536 + ram->IntY(), startX * 65536 + startY);
    EXPECT_LT(s.DistanceTo(int16_t(ram->Col()), int16_t(ram->Row())), 12)
        << "the ram at " << ram->Col() << "," << ram->Row();
    EXPECT_EQ(BrokenCellChain(*view), "");

    // The trebuchet that follows once the road's end is clear makes up its march as well: it
    // stands at its firing place (or throws from where its road reached the wall) at once.
    for (int i = 0; i < 50 && engines.Trebuchets().empty(); ++i)
        Frames(1);
    ASSERT_EQ(engines.Trebuchets().size(), 1u);
    auto* treb = static_cast<CBlide*>(engines.Trebuchets().front());
    for (int i = 0; i < 5 && treb->catchUp > 0; ++i)
        Frames(1);
    EXPECT_LE(treb->catchUp, 0);
    ASSERT_GE(treb->points.size(), 2u);
    EXPECT_TRUE(treb->state == 2 || treb->state == 1 || treb->Playing() == 15 || treb->trackPoint > 1)
        << "state " << int(treb->state) << " at track point " << int(treb->trackPoint);
    EXPECT_EQ(BrokenCellChain(*view), "");

    // A view that comes to the siege on the first tick of its march brings the ram with nothing
    // to make up.
    view->Siege().Leave(true);
    s.marchTimer = s.marchDuration;
    s.marchMark = 1000;
    notices.SiegeEntersView(0);
    EXPECT_EQ(view->Siege().FigureMarchTime(), 0);
    if (engines.Ram()) {
        EXPECT_EQ(engines.Ram()->catchUp, 0);
    }
}

} // namespace
