// The prince's army and the town guard in the town view, on the game's own drawn figures and
// town map: a siege entering the shown town pitches the camp and places both sides, whose
// soldiers walk the army's distance map, choose targets, climb ladders, fall and fade; the scene
// goes with the siege and with the town and never touches what the game saves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "2DLib/DisplaySetup.h"
#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/ScreenTestSupport.h"
#include "commands/ByteStream.h"
#include "fleet/PrinceRelations.h"
#include "fleet/Siege.h"
#include "gamescreen/WindowNotices.h"
#include "townview/CreatureAnimation.h"
#include "townview/IsoBuildings.h"
#include "townview/LightningView.h"
#include "townview/CreatureArray.h"
#include "townview/SiegeEngine.h"
#include "townview/SiegeShot.h"
#include "townview/SiegeSoldier.h"
#include "support/CellChains.h"
#include "support/SiegeTestSupport.h"
#include "townview/SingleAnim.h"
#include "world/MerchantWorldSupport.h"

namespace {

class SiegeSceneTest : public SiegedTownTest {
protected:
    void SetUp() override { SetUpSiegedTown(11); }

    // An army lying before the town in three camps; the siege then enters the shown town.
    CFuerst& PrepareSiege(uint32_t swordsmen, uint32_t archers = 0, uint32_t crossbowmen = 0,
                          uint32_t musketeers = 0) {
        CFuerst& s = PlaceArmy();
        s.attackers[SIEGE_SWORDSMEN] = UnitValue(swordsmen);
        s.attackers[SIEGE_ARCHERS] = UnitValue(archers);
        s.attackers[SIEGE_CROSSBOWMEN] = UnitValue(crossbowmen);
        s.attackers[SIEGE_MUSKETEERS] = UnitValue(musketeers);
        s.campCount = 3;
        EXPECT_NE(s.assaultCol, SIEGE_NO_CELL);
        notices.SiegeEntersView(0);
        return s;
    }

    // An army of the given swordsmen and archers before the town's first real gate, the march
    // over and the gate open; the siege enters the view once the test has set the rest.
    CFuerst& ArmyAtTheOpenGate(uint32_t swordsmen, uint32_t archers = 0) {
        CFuerst& s = PlaceArmy();
        s.attackers[SIEGE_SWORDSMEN] = UnitValue(swordsmen);
        s.attackers[SIEGE_ARCHERS] = UnitValue(archers);
        EXPECT_TRUE(AttackMainGate(s, g_World.towns[0]));
        s.campCount = 3;
        s.marchTimer = 0;
        s.gateOpen = 1;
        return s;
    }

    // A bombard on a wall piece beside one of the town's gates, the army's gate and its only gate
    // defence; its building entry, or UINT32_MAX when the town has no wall piece beside a gate.
    uint32_t GunBesideGate(CFuerst& s) {
        CTown& t = g_World.towns[0];
        uint32_t gate = UINT32_MAX, gun = UINT32_MAX;
        for (uint32_t i = t.defencesHead, n = 0;
             i < t.buildingCount && n < t.buildingCount && gun == UINT32_MAX; i = t.buildings[i].next, ++n) {
            const BuildingEntry& g = t.buildings[i];
            if (g.type != 55 && g.type != 56) continue;
            for (uint32_t j = t.defencesHead, m = 0; j < t.buildingCount && m < t.buildingCount;
                 j = t.buildings[j].next, ++m) {
                const BuildingEntry& w = t.buildings[j];
                const int32_t dx = 2 * (g.x - w.x), dy = g.y - w.y - 2;
                if (w.type == 54 && dx * dx + dy * dy < 73) {
                    gate = i, gun = j;
                    break;
                }
            }
        }
        if (gun == UINT32_MAX) return gun;
        t.buildings[gun].type = 50;
        t.buildings[gun].work = 0;
        s.gates[0] = gate;
        s.chosenGate = 0;
        s.defenders[SIEGE_ENGINES] = UnitValue(1);
        s.CollectGateDefences();
        s.targetDefence = 0;
        return gun;
    }

    // The shots (type 23) in the scene.
    std::vector<CSchuss*> Shots() {
        std::vector<CSchuss*> out;
        CCreatureArray& a = view->Creatures();
        for (uint32_t i = 1; i <= a.used; ++i)
            if (auto* shot = dynamic_cast<CSchuss*>(a.Get(static_cast<uint16_t>(i)))) out.push_back(shot);
        return out;
    }

    // A shooter aiming at a target lets fly at once: held once at its release frame, then off.
    void Fire(CShooter& shooter, uint32_t target, uint8_t kind, int32_t tx, int32_t ty) {
        shooter.target = target;
        shooter.targetKind = kind;
        shooter.targetX = static_cast<int16_t>(tx), shooter.targetY = static_cast<int16_t>(ty);
        CCreatureVars* set = shooter.GetAnimSet();
        const uint32_t release = set->classBlock[1], held = set->classBlock[3];
        set->classBlock[3] = 1;
        shooter.countdown = 0;
        shooter.OnFrameEvent(static_cast<uint8_t>(release + 1));
        shooter.OnFrameEvent(static_cast<uint8_t>(release + 1));
        set->classBlock[3] = held;
    }

    // A soldier spawned at a scene pixel.
    CSoldierCreature* Spawn(int type, uint32_t parameter, int32_t x, int32_t y, uint8_t dir = 96) {
        return dynamic_cast<CSoldierCreature*>(view->SpawnCreature(x << 16, y << 16, type, parameter, dir));
    }

    // A ladder soldier (spawned with `parameter`) on a street, the head of the wall line it
    // faces standing at place 0 beside it, and the army's first swordsman.
    struct LadderAtTheWall {
        CSoldierCreature* head = nullptr;
        CSchwertkaempfer* sword = nullptr;
        CLeiterSoldat* ladder = nullptr;
        int32_t x = 0, y = 0;
    };
    LadderAtTheWall LadderFacingAWallHead(uint32_t parameter) {
        CSiegeScene& scene = view->Siege();
        LadderAtTheWall l;
        StreetPixel(l.x, l.y);
        // The head of the wall line the ladder of side 0 faces.
        l.head = Spawn(9, 0x10000, l.x + 60, l.y);
        if (l.head) scene.lineHead[1] = HandleOf(l.head), l.head->placeInLine = 0;
        if (!scene.ArmyList(0).empty()) l.sword = dynamic_cast<CSchwertkaempfer*>(scene.ArmyList(0).front());
        l.ladder = dynamic_cast<CLeiterSoldat*>(Spawn(32, parameter, l.x, l.y));
        return l;
    }

    // The siege shown again with an army of `units` engines, a whole gate and a whole ram, and
    // run until `come` of the engines have come down the army's road.
    const std::vector<CCreature*>& EnginesComeUp(CFuerst& s, uint32_t units, size_t come, int frames) {
        s.attackers[SIEGE_ENGINES] = UnitValue(units);
        s.ramHealth = s.gateHealth = 65536;
        CSiegeScene& scene = view->Siege();
        scene.Leave(true);
        notices.SiegeEntersView(0);
        EXPECT_TRUE(scene.IsShown());
        const auto& engines = scene.Engines().Trebuchets();
        for (int i = 0; i < frames && engines.size() < come; ++i)
            Frames(1, 50);
        return engines;
    }

    // A scene pixel on a plain street cell near the map's middle.
    void StreetPixel(int32_t& x, int32_t& y) {
        for (int32_t r = view->GetRows() / 2; r < view->GetRows(); ++r)
            for (int32_t c = view->GetCols() / 2; c < view->GetCols(); ++c)
                if (view->GroundKind(c, r) == 16 && view->UpperKind(c, r) == 0) {
                    view->TileToScreen(c, r, x, y);
                    return;
                }
        view->TileToScreen(view->GetCols() / 2, view->GetRows() / 2, x, y);
    }

    // The view drawn round a figure; with SIEGE_SHOTS set, kept there as a PNG.
    void Shot(const char* name, const CCreature& around) {
        int32_t c, r;
        view->ScreenToTile(around.IntX(), around.IntY(), c, r);
        view->CenterOnTile(c, r);
        view->RedrawAll();
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        ryn_SetClipRect(0, 0, 800, 600);
        ryn_ClearBuffer(RYN_CLEAR_COLOUR, 0xFF000000, 1.0f);
        view->Draw(RYN_BACK_BUFFER);
        const char* dir = std::getenv("SIEGE_SHOTS");
        if (!dir) return;
        ryn_SetRenderSource(RYN_BACK_BUFFER);
        ryn_SetRenderDest(RYN_FRONT_BUFFER);
        ryn_Blt_RC(0);
        ASSERT_EQ(ryn_GrabScreen(2, 0), 1);
        for (const auto& f : std::filesystem::directory_iterator("grabs"))
            std::filesystem::copy_file(f.path(), std::string(dir) + "/" + name + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove_all("grabs");
    }
};

std::vector<uint8_t> SavedSiege(uint8_t town) {
    ByteWriter out;
    g_World.princeRelations[town].Save(out);
    g_World.towns[town].Save(out);
    return out.Data();
}

TEST_F(SiegeSceneTest, SoldiersOfBothSidesAreDrawnWithEveryKeyAndTheSequencesTheyPlay) {
    struct Family {
        const CCreatureVarsList* sets;
        std::set<uint32_t> keys;
        std::vector<uint8_t> sequences;
    };
    const Family families[] = {
        {&CSchwertkaempfer::s_sets, {0, 1, 2}, {2, 5, 11, 12, 13, 15, 17}},
        {&CBogenschuetze::s_sets, {0, 1}, {2, 5, 12, 13, 15, 17}},
        {&CArmbrustschuetze::s_sets, {0, 1}, {2, 5, 12, 13, 15, 17}},
        {&CMusketier::s_sets, {0, 1}, {2, 5, 12, 13, 15, 17}},
        {&CLeiterSoldat::s_sets, {0}, {2, 5, 15, 17, 21, 22, 23, 24, 25}},
        {&CFuerstCreature::s_sets, {0}, {2, 5, 17}},
        {&CKnappe::s_sets, {0}, {2, 5, 17}},
    };
    for (const Family& f : families) {
        ASSERT_GE(f.sets->Count(), 1u);
        std::set<uint32_t> keys;
        for (const CCreatureVars* set : f.sets->sets) {
            EXPECT_TRUE(set->IsLoaded());
            EXPECT_EQ(set->directions, 8u);
            EXPECT_NE(set->overlayTexture, 0u) << "the shadows";
            keys.insert(set->classBlock.empty() ? 0 : set->classBlock[0]);
            for (uint8_t seq : f.sequences)
                EXPECT_NE(CAnimSequencer::FindSequence(set, seq), 255) << "sequence " << int(seq);
        }
        EXPECT_EQ(keys, f.keys);
    }
    // The shooters release at a frame of their shooting sequence.
    for (const CCreatureVars* set : CBogenschuetze::s_sets.sets) {
        ASSERT_EQ(set->classBlock.size(), 4u);
        const CreatureSequence& shoot = set->sequences[CAnimSequencer::FindSequence(set, 12)];
        EXPECT_GE(set->classBlock[1], shoot.first);
        EXPECT_LT(set->classBlock[1], shoot.last);
    }
}

TEST_F(SiegeSceneTest, EnteringShowsBothSidesAndTheArmyMarchesOnWithoutTouchingTheSavedSiege) {
    g_World.towns[0].guardUnits[0] = 3;
    CFuerst& s = PrepareSiege(10, 3, 2, 1);
    // Half way on its march from the camp at the road's end to the gate.
    s.marchDuration = 2000;
    s.marchTimer = 1000;
    s.marchMark = 1500;
    notices.SiegeEntersView(0);
    CSiegeScene& scene = view->Siege();
    ASSERT_TRUE(scene.IsShown());
    EXPECT_TRUE(s.mapValid);
    EXPECT_GE(scene.Tents().size(), 1u);
    for (CCreature* t : scene.Tents()) {
        int32_t c, r;
        view->ScreenToTile(t->IntX(), t->IntY(), c, r);
        EXPECT_FALSE(view->IsWalkableMark(c, r)) << "the camp lies outside the town";
    }
    EXPECT_EQ(scene.ArmyList(0).size(), 10u);
    EXPECT_EQ(scene.ArmyList(1).size(), 3u);
    EXPECT_EQ(scene.ArmyList(2).size(), 2u);
    EXPECT_EQ(scene.ArmyList(3).size(), 1u);
    EXPECT_EQ(scene.GuardList(0).size(), 3u);
    EXPECT_EQ(s.figuresShown[SIEGE_SWORDSMEN], 10u);
    for (CSoldierCreature* g : scene.GuardList(0))
        EXPECT_TRUE(g->IsGuard());
    for (CSoldierCreature* a : scene.ArmyList(0))
        EXPECT_FALSE(a->IsGuard());

    const std::vector<uint8_t> before = SavedSiege(0);
    std::map<CSoldierCreature*, uint16_t> start;
    uint32_t startSum = 0;
    for (CSoldierCreature* f : scene.ArmyList(0)) {
        int32_t c, r;
        f->Cell(c, r);
        start[f] = f->Dist(c, r);
        ASSERT_LT(start[f], 0x7FFFu) << "placed on a blocked cell";
        startSum += start[f];
    }
    // The march goes on while the frames run.
    for (int i = 0; i < 1000; ++i) {
        if (s.marchTimer > 0) --s.marchTimer;
        Frames(2);
    }
    ASSERT_EQ(scene.ArmyList(0).size(), 10u) << "nobody fell without a lost unit";
    uint32_t endSum = 0;
    std::set<std::pair<int32_t, int32_t>> cells;
    for (CSoldierCreature* f : scene.ArmyList(0)) {
        int32_t c, r;
        f->Cell(c, r);
        endSum += f->Dist(c, r);
        EXPECT_TRUE(cells.insert({c, r}).second) << "two swordsmen share a cell";
    }
    EXPECT_LT(endSum, startSum) << "the army advanced on the gate";
    Shot("siege_march", *scene.ArmyList(0).front());
    s.marchTimer = 1000;
    EXPECT_EQ(SavedSiege(0), before) << "the figures changed what the game saves";
}

TEST_F(SiegeSceneTest, ARangedGuardTakesTargetsByTheirDistance) {
    CFuerst& s = PrepareSiege(1);
    int32_t x, y;
    StreetPixel(x, y);
    CSoldierCreature* guard = Spawn(9, 0x10000, x, y);
    ASSERT_NE(guard, nullptr);
    ASSERT_TRUE(guard->IsGuard());
    // The offsets nearest a distance from below (at most it) and from above.
    auto offsetNear = [](int32_t limit, bool above, int32_t& ox, int32_t& oy) {
        int32_t best = above ? INT32_MAX : -1;
        for (int32_t dy = 0; dy < 400; ++dy)
            for (int32_t dx = 0; dx < 400; ++dx) {
                const int32_t d = SoldierDist(dx, dy);
                if (above ? (d > limit && d < best) : (d <= limit && d > best)) best = d, ox = dx, oy = dy;
            }
    };
    struct Case {
        int32_t limit;
        bool above, forced;
        uint16_t march;
        uint8_t result;
    };
    const Case cases[] = {{77214, false, false, 0, 4}, {77214, true, false, 0, 0},
                          {91153, false, true, 0, 4},  {91153, true, true, 0, 1},
                          {122500, true, true, 9, 3},  {122500, false, true, 9, 1}};
    for (const Case& c : cases) {
        int32_t dx = 0, dy = 0;
        offsetNear(c.limit, c.above, dx, dy);
        CSoldierCreature* enemy = Spawn(10, 0, x + dx, y + dy);
        ASSERT_NE(enemy, nullptr);
        s.marchTimer = c.march;
        guard->target = 0;
        EXPECT_EQ(guard->ChooseTarget(c.forced), c.result)
            << "near " << c.limit << (c.above ? " above" : " below");
        if (c.result == 1 || c.result == 4) {
            EXPECT_EQ(guard->target, HandleOf(enemy));
            EXPECT_EQ(guard->targetKind, UNIT_CROSSBOWMAN);
        }
        view->Creatures().Remove(static_cast<uint16_t>(enemy->index));
    }
    s.marchTimer = 0;
    // A dying besieger is no target.
    CSoldierCreature* enemy = Spawn(10, 0, x + 30, y);
    enemy->dying = 1;
    guard->target = 0;
    guard->ChooseTarget(true);
    EXPECT_NE(guard->target, HandleOf(enemy));

    // Of the other side's shooters the nearest is taken, whatever it carries; a swordsman only
    // when no shooter is left. So for the guard and for a besieger.
    CSiegeScene& scene = view->Siege();
    for (uint8_t k = 0; k < 4; ++k) {
        for (CSoldierCreature* f : scene.ArmyList(k))
            f->dying = 1;
        for (CSoldierCreature* f : scene.GuardList(k))
            if (f != guard) f->dying = 1;
    }
    CSoldierCreature* besieger = Spawn(9, 0, x, y + 200);
    ASSERT_NE(besieger, nullptr);
    ASSERT_TRUE(besieger->IsBesieger());
    struct Side {
        CSoldierCreature* chooser;
        uint32_t key;
    };
    for (const Side& side : {Side{guard, 0u}, Side{besieger, 0x10000u}}) {
        const int32_t cx = side.chooser->IntX(), cy = side.chooser->IntY();
        CSoldierCreature* far = Spawn(9, side.key, cx + 120, cy);
        CSoldierCreature* near = Spawn(11, side.key, cx - 60, cy);
        CSoldierCreature* swordsman = Spawn(8, side.key | 0x20000u, cx + 20, cy);
        ASSERT_TRUE(far && near && swordsman);
        side.chooser->target = 0;
        EXPECT_NE(side.chooser->ChooseTarget(false), 0);
        EXPECT_EQ(side.chooser->target, HandleOf(near)) << (side.key ? "besieger" : "guard");
        EXPECT_EQ(side.chooser->targetKind & 127, UNIT_MUSKETEER);
        for (CSoldierCreature* f : {far, near, swordsman})
            view->Creatures().Remove(static_cast<uint16_t>(f->index));
    }
}

TEST_F(SiegeSceneTest, MovesLastByTheirLengthAndTheDeadFadeAway) {
    PrepareSiege(1);
    int32_t x, y;
    StreetPixel(x, y);
    CSoldierCreature* s = Spawn(8, 0x20000, x, y);
    ASSERT_NE(s, nullptr);
    const CCreatureVars* set = s->GetAnimSet();
    int32_t c, r;
    s->Cell(c, r);
    s->MoveToCell(c, r, set);
    EXPECT_EQ(s->moveDuration, int32_t(340000 / set->speed));
    int32_t nc = c, nr = r;
    view->StepTile(nc, nr, 64);
    s->MoveToCell(nc, nr, set);
    EXPECT_EQ(s->moveDuration, int32_t(240416 / set->speed));
    EXPECT_EQ(s->moveDirection, 64);

    // Standing, a soldier of speed factor 140 shows each phase for 140/128 of the set's period,
    // four times over: about 4.4 periods.
    // (in the middle of a move, so that it does not decide)
    s->moveElapsed = 0, s->moveDuration = 100000;
    s->StartSequence(set, SoldierSeq::Stand);
    s->speedFactor = 140;
    s->nextStep = g_FrameClock.frameTime;
    s->Update();
    EXPECT_EQ(s->currentCode, SoldierSeq::Stand);
    EXPECT_EQ(s->nextStep - g_FrameClock.frameTime, (set->period * 140 + 64) / 128 * 4);

    // Dead: the body fades by 16 per millisecond of its own time and is gone when spent.
    s->dying = 1;
    s->StartSequence(set, SoldierSeq::Dead);
    s->fade = 0;
    s->speedFactor = 128;
    const uint16_t index = static_cast<uint16_t>(s->index);
    int frames = 0;
    while (view->Creatures().Get(index) == s && frames < 1000) {
        g_FrameClock.frameTime += 20;
        view->Creatures().Update();
        if (view->Creatures().Get(index) == s && frames == 110) {
            EXPECT_LT(s->fade, 32768);
        }
        ++frames;
    }
    EXPECT_NEAR(frames, 65535 / 320, 2);
}

TEST_F(SiegeSceneTest, WallLinesRenumberBehindAGuard) {
    PrepareSiege(1);
    int32_t x, y;
    StreetPixel(x, y);
    CSoldierCreature* a = Spawn(9, 0x10000, x, y);
    CSoldierCreature* b = Spawn(9, 0x10000, x + 34, y);
    CSoldierCreature* c = Spawn(9, 0x10000, x + 68, y);
    ASSERT_TRUE(a && b && c);
    a->nextInLine = HandleOf(b), b->nextInLine = HandleOf(c), c->nextInLine = 0;
    a->row = 2, b->row = 2, c->row = 3;
    RenumberWaitingLine(b, 3);
    EXPECT_EQ(a->row, 2);
    EXPECT_EQ(b->row, 3);
    EXPECT_EQ(c->row, 4);
    RenumberWaitingLine(b, 3);
    EXPECT_EQ(c->row, 4);
    // A guard that leaves is taken out of its line.
    CSiegeScene& scene = view->Siege();
    scene.lineHead[0] = HandleOf(a);
    a->onWall = b->onWall = 1;
    view->Creatures().Remove(static_cast<uint16_t>(b->index));
    EXPECT_EQ(a->nextInLine, HandleOf(c));
    view->Creatures().Remove(static_cast<uint16_t>(a->index));
    EXPECT_EQ(scene.lineHead[0], HandleOf(c));
}

// The cell each link of a figure is chained in must lie under the bottom of its strip with the
// anchor moved down by `anchorDy`; its drawing-order key likewise.
void ExpectLinkedBelowAnchor(CLightningView& view, CSoldierCreature& s, int32_t anchorDy, const char* who) {
    CCreatureVars* set = s.GetAnimSet();
    ASSERT_NE(set, nullptr) << who;
    std::vector<CreatureFrame> strips;
    if (const CreaturePartList* parts = CurrentParts(set, s))
        strips = parts->parts;
    else if (const CreatureFrame* f = CurrentFrame(set, s))
        strips.push_back(*f);
    ASSERT_FALSE(strips.empty()) << who;
    ASSERT_GE(s.chainedIn.size(), strips.size()) << who;
    for (size_t k = 0; k < strips.size(); ++k) {
        const CreatureFrame& p = strips[k];
        int32_t c, r;
        view.ScreenToTile(s.IntX() + p.dx + p.w / 2, s.IntY() + anchorDy + p.dy + p.h, c, r);
        EXPECT_EQ(s.chainedIn[k], r * view.GetCols() + c) << who << " link " << k;
    }
    EXPECT_EQ(s.GetDepthKey(), GetDepthKeyOf(set, s) + static_cast<uint32_t>(anchorDy)) << who;
}

TEST_F(SiegeSceneTest, AWallGuardIsSortedBelowItsAnchorWhileDrawnHighOnTheWallAndTheLadderBelowItsLadder) {
    PrepareSiege(1);
    int32_t x, y;
    StreetPixel(x, y);
    // A guard of the wall line, another in the street and a ladder soldier.
    CSoldierCreature* wall = Spawn(kSiegeArcherType, 0x10080u, x, y, 32);
    CSoldierCreature* street = Spawn(kSiegeArcherType, 0x10000u, x + 68, y);
    CSoldierCreature* ladder = Spawn(kSiegeLadderType, 0u, x - 68, y);
    ASSERT_TRUE(wall && street && ladder);
    ASSERT_TRUE(wall->onWall);
    ASSERT_EQ(ladder->GetUnitKind(), UNIT_LADDER);
    ExpectLinkedBelowAnchor(*view, *wall, 13, "wall guard");
    ExpectLinkedBelowAnchor(*view, *ladder, 11, "ladder soldier");
    // The street guard is drawn with its jitter but chained where it stands.
    ExpectLinkedBelowAnchor(*view, *street, 0, "street guard");
    // The wall guard's frame is invalidated where it is drawn, 57 pixels up.
    CCreatureVars* set = wall->GetAnimSet();
    const CreatureFrame* f = CurrentFrame(set, *wall);
    ASSERT_NE(f, nullptr);
    RECT frame, overlay;
    GetCreatureRects(&frame, &overlay, set, *wall, wall->LinkOffsets());
    RECT plain;
    GetCreatureRects(&plain, nullptr, set, *wall);
    EXPECT_EQ(frame.top, plain.top - 57);
    EXPECT_EQ(frame.left, plain.left);
    // After moves and a removal every chain is still whole.
    const uint32_t handle = HandleOf(wall);
    Frames(200);
    EXPECT_EQ(BrokenCellChain(*view), "");
    if (CSoldierCreature* w = SoldierOf(handle)) view->Creatures().Remove(static_cast<uint16_t>(w->index));
    EXPECT_EQ(BrokenCellChain(*view), "");
}

// A guard on the wall is shown raised while its overlay stays at its foot: a change of its
// picture marks the overlay where it is drawn, before and after, for the frame to draw again.
TEST_F(SiegeSceneTest, AGuardOnTheWallMarksItsOverlayWhereItIsDrawn) {
    int32_t x, y;
    StreetPixel(x, y);
    int32_t c, r;
    ASSERT_TRUE(view->ScreenToTile(x, y, c, r));
    view->CenterOnTile(c, r);
    CSoldierCreature* guard = Spawn(kSiegeArcherType, 0x10000, x, y);
    ASSERT_NE(guard, nullptr);
    guard->onWall = 1;
    CCreatureVars* set = guard->GetAnimSet();
    auto overlay = [&] {
        RECT o{0, 0, 0, 0};
        GetCreatureRects(nullptr, &o, set, *guard);
        return o;
    };
    const RECT before = overlay();
    ASSERT_FALSE(IsRectEmpty(before)) << "the archer has an overlay";
    view->ClearDirty();
    guard->SetSequenceFromOutside(guard->currentCode, static_cast<uint8_t>(guard->direction + 64));
    const RECT after = overlay();
    ASSERT_TRUE(view->IsDirty());
    RECT d;
    view->GetDirtyRect(d);
    for (const RECT& o : {before, after}) {
        EXPECT_LE(d.left + view->GetX(), o.left);
        EXPECT_LE(d.top + view->GetY(), o.top);
        EXPECT_GE(d.right + view->GetX(), o.right);
        EXPECT_GE(d.bottom + view->GetY(), o.bottom);
    }
}

TEST_F(SiegeSceneTest, TheLadderTakesAClimberAndLosesHimWhenPushedOver) {
    CFuerst& s = PrepareSiege(1);
    s.gateDirection = 224;
    const LadderAtTheWall l = LadderFacingAWallHead(256);
    ASSERT_TRUE(l.head && l.sword && l.ladder);
    CSchwertkaempfer* sword = l.sword;
    CLeiterSoldat* ladder = l.ladder;
    const int32_t x = l.x, y = l.y;
    EXPECT_EQ(ladder->currentCode, SoldierSeq::Hold) << "raised at once";
    EXPECT_EQ(ladder->direction, 224);
    EXPECT_EQ(ladder->assigned, HandleOf(sword));
    EXPECT_EQ(sword->ladder, HandleOf(ladder));

    // The climber is on the ladder when it is pushed over: he falls dead, the ladder stands.
    ladder->assigned = 0;
    ladder->climber = HandleOf(sword);
    ladder->currentCode = SoldierSeq::Die;
    EXPECT_EQ(ladder->ChooseNextSequence(ladder->GetAnimSet()), SoldierSeq::Hold);
    EXPECT_EQ(ladder->climber, 0u);
    EXPECT_TRUE(sword->dying);
    EXPECT_EQ(sword->currentCode, SoldierSeq::Dead);

    // Without a free swordsman the ladder holds and looks again at each cycle's end.
    ladder->currentCode = SoldierSeq::Hold;
    EXPECT_EQ(ladder->ChooseNextSequence(ladder->GetAnimSet()), SoldierSeq::Hold);
    EXPECT_EQ(ladder->assigned, 0u);
    CSoldierCreature* fresh = Spawn(8, 0x20000, x + 20, y + 22);
    ASSERT_NE(fresh, nullptr);
    ladder->currentCode = SoldierSeq::Hold;
    ladder->ChooseNextSequence(ladder->GetAnimSet());
    EXPECT_EQ(ladder->assigned, HandleOf(fresh));
}

// A raised ladder is held at once, looking for a climber then; a fight at the top goes on or
// ends at once, by how the wall's head stands.
TEST_F(SiegeSceneTest, TheLadderHoldsAsSoonAsItIsRaisedAndTheFightAtTheTopGoesOnOrEndsAtOnce) {
    CFuerst& s = PrepareSiege(1);
    CSiegeScene& scene = view->Siege();
    const LadderAtTheWall l = LadderFacingAWallHead(0);
    ASSERT_TRUE(l.head && l.sword && l.ladder);
    CSoldierCreature* head = l.head;
    CSchwertkaempfer* sword = l.sword;
    CLeiterSoldat* ladder = l.ladder;
    CTown& t = g_World.towns[0];
    using namespace SoldierSeq;
    struct Case {
        const char* what;
        uint8_t ended;
        bool gateOpen, inside;
        uint32_t guardArchers; // the town's archer units: none left lets the climber kill the head
        uint8_t next;
        bool headDies, climberFound;
    };
    const Case cases[] = {
        {"raised: held, a climber found at once", Raise, false, false, 5, Hold, false, true},
        {"raised as the gate fell, the army inside: given up", Raise, true, true, 5, GiveUp, false, false},
        {"the head stands the blow: the fight goes on", Strike, false, false, 5, Strike, false, false},
        {"the head falls: the climber waits", Strike, false, false, 0, WaitFight, true, false},
        {"the gate fell meanwhile: the climber goes over the top", Strike, true, false, 5, LeaveTop, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.gateOpen = c.gateOpen;
        s.decided = c.inside;
        t.guardUnits[1] = static_cast<uint8_t>(c.guardArchers);
        head->dying = 0;
        scene.GuardDead(1) = 0;
        ladder->assigned = 0;
        sword->ladder = 0;
        ladder->climber = c.ended == Strike ? HandleOf(sword) : 0;
        ladder->currentCode = c.ended;
        EXPECT_EQ(ladder->ChooseNextSequence(ladder->GetAnimSet()), c.next);
        EXPECT_EQ(head->dying != 0, c.headDies);
        EXPECT_EQ(ladder->assigned == HandleOf(sword), c.climberFound);
    }
}

TEST_F(SiegeSceneTest, PitchPouredOnALadderKnocksItOverOnlyWhenTheArmyLostASwordsman) {
    CFuerst& s = PrepareSiege(3);
    CSiegeScene& scene = view->Siege();
    ASSERT_EQ(scene.ArmyList(0).size(), 3u);
    int32_t x, y;
    StreetPixel(x, y);
    CSoldierCreature* guard = Spawn(11, 0x10000, x + 60, y);
    auto* ladder = dynamic_cast<CLeiterSoldat*>(Spawn(32, 0, x, y));
    ASSERT_TRUE(guard && ladder);
    CSoldierCreature* climber = scene.ArmyList(0).front();
    ladder->climber = HandleOf(climber);
    guard->target = HandleOf(ladder);
    guard->PitchHits();
    EXPECT_FALSE(ladder->dying) << "no swordsman of the army is lost";
    s.attackers[SIEGE_SWORDSMEN] = UnitValue(2);
    guard->PitchHits();
    EXPECT_TRUE(ladder->dying);
    EXPECT_EQ(scene.ArmyDead(0), 1u);
    // The ladder falls; the climber with it, and the ladder soldier takes it up again.
    for (int i = 0; i < 200 && ladder->climber; ++i)
        Frames(1);
    EXPECT_EQ(ladder->climber, 0u);
    EXPECT_TRUE(climber->dying);
    EXPECT_FALSE(ladder->dying);
}

TEST_F(SiegeSceneTest, AGuardInsideATakenTownBacksAwayFromTheArmyAndStaysInside) {
    CFuerst& s = PrepareSiege(1);
    s.gateOpen = 1;
    s.decided = 1;
    // The army's map from a street cell inside the town.
    int32_t gc = -1, gr = -1;
    for (int32_t r = view->GetRows() / 2; r < view->GetRows() && gc < 0; ++r)
        for (int32_t c = view->GetCols() / 2; c < view->GetCols(); ++c)
            if (view->GroundKind(c, r) == 16 && view->UpperKind(c, r) == 0 && view->IsWalkableMark(c, r)) {
                gc = c, gr = r;
                break;
            }
    ASSERT_GE(gc, 0);
    s.BuildDistanceMap(uint16_t(gc), uint16_t(gr), false);
    // A street cell inside, a few steps from the army, with a way on away from it that no
    // townsman blocks.
    int32_t c = -1, r = -1;
    CSoldierCreature* guard = nullptr;
    for (int32_t rr = gr - 8; rr <= gr + 8 && c < 0; ++rr)
        for (int32_t cc = gc - 4; cc <= gc + 4 && c < 0; ++cc) {
            if (cc < 0 || rr < 0 || !view->IsWalkableMark(cc, rr) || view->UpperKind(cc, rr) != 0) continue;
            const uint16_t v = s.GetDistance(uint16_t(cc), uint16_t(rr));
            if (v < 3 || v >= 0x7FFF) continue;
            int32_t x, y;
            view->TileToScreen(cc, rr, x, y);
            CSoldierCreature* g = Spawn(8, 0x10000, x, y, 64);
            ASSERT_NE(g, nullptr);
            for (uint32_t d = 0; d < 256; d += 32) {
                int32_t nc = cc, nr = rr;
                view->StepTile(nc, nr, d);
                const uint16_t w = s.GetDistance(uint16_t(nc), uint16_t(nr));
                if (w > v && w < 0x7FFF && view->IsWalkableMark(nc, nr) && g->IsCellFreeForSoldier(nc, nr, 1))
                    c = cc, r = rr;
            }
            if (c >= 0)
                guard = g;
            else
                view->Creatures().Remove(static_cast<uint16_t>(g->index));
        }
    ASSERT_GE(c, 0);
    ASSERT_NE(guard, nullptr);
    const uint16_t here = guard->Dist(c, r);
    ASSERT_LT(here, 0x7FFFu);
    ASSERT_TRUE(guard->ChooseStepByDistance(guard->GetAnimSet(), 1, 2, 1, 0));
    EXPECT_GT(guard->Dist(guard->targetCol, guard->targetRow), here) << "away from the army";
    EXPECT_TRUE(view->IsWalkableMark(guard->targetCol, guard->targetRow)) << "never outside the town";
    // Walking on, he keeps inside the town, for as long as he is shown: a guard with no free way
    // left is finished once nobody sees him.
    const uint32_t slot = static_cast<uint32_t>(guard->index);
    for (int i = 0; i < 400; ++i) {
        Frames(1);
        if (view->Creatures().Get(slot) != guard) break;
        int32_t gc2, gr2;
        guard->Cell(gc2, gr2);
        ASSERT_TRUE(view->IsWalkableMark(gc2, gr2));
    }
}

TEST_F(SiegeSceneTest, AGuardsSwordsmanBackingAwayInsideATakenTownNeverStepsOntoTheGate) {
    CFuerst& s = PrepareSiege(1);
    s.gateOpen = 1;
    s.decided = 1;
    // A street cell inside the town right beside a gate cell that is inside too.
    int32_t nc = -1, nr = -1, gc = -1, gr = -1;
    uint8_t towards = 0;
    for (int32_t r = 2; r < view->GetRows() - 2 && nc < 0; ++r)
        for (int32_t c = 2; c < view->GetCols() - 2 && nc < 0; ++c) {
            int32_t px, py;
            view->TileToScreen(c, r, px, py);
            if (view->UpperKind(c, r) != 47 || !view->IsWalkableMark(c, r) || IsWalkableForSoldier(px, py))
                continue;
            for (uint32_t d = 0; d < 256 && nc < 0; d += 64) {
                int32_t sc = c, sr = r;
                view->StepTile(sc, sr, static_cast<uint8_t>(d + 128));
                if (view->GroundKind(sc, sr) == 16 && view->UpperKind(sc, sr) == 0 &&
                    view->IsWalkableMark(sc, sr))
                    nc = sc, nr = sr, gc = c, gr = r, towards = static_cast<uint8_t>(d);
            }
        }
    if (nc < 0) GTEST_SKIP() << "no gate cell inside the town beside a street";
    s.BuildDistanceMap(uint16_t(nc), uint16_t(nr), false);
    ASSERT_LT(s.GetDistance(uint16_t(gc), uint16_t(gr)), 32767) << "the gate cell is on the army's map";
    // The army stands beyond him on the side away from the gate: he backs away towards it.
    int32_t x, y;
    view->TileToScreen(nc, nr, x, y);
    for (CSoldierCreature* f : view->Siege().ArmyList(0))
        f->dying = 1;
    const int32_t ex = x - SiegeSin(towards) * 60 / 65536, ey = y + SiegeCos(towards) * 40 / 65536;
    CSoldierCreature* enemy = Spawn(8, 0x20000, ex, ey);
    auto* guard = dynamic_cast<CSchwertkaempfer*>(Spawn(8, 0x10000, x, y, towards));
    ASSERT_TRUE(enemy && guard);
    ASSERT_EQ(static_cast<uint8_t>(FacingTowards(ex - x, ey - y, 414, 414, true) - 128), towards);
    guard->ChooseTarget(false);
    EXPECT_FALSE(guard->targetCol == gc && guard->targetRow == gr) << "onto the gate";
}

TEST_F(SiegeSceneTest, VariantsByKeyWallPostsAndTheShootersHeldAim) {
    PrepareSiege(1);
    CSiegeScene& scene = view->Siege();
    int32_t x, y;
    StreetPixel(x, y);
    // The army's swordsmen choose evenly among the variants of their key.
    std::map<uint8_t, int> chosen;
    for (int i = 0; i < 300; ++i) {
        auto* w = dynamic_cast<CSchwertkaempfer*>(Spawn(8, 0x20000, x, y));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->ClassValue(0), 2u);
        ++chosen[w->variant];
        view->Creatures().Remove(static_cast<uint16_t>(w->index));
    }
    ASSERT_EQ(chosen.size(), 2u);
    for (const auto& [variant, n] : chosen)
        EXPECT_NEAR(n, 150, 40) << int(variant);
    // Key 5: a post on wall slot 2, among the variants of key 0, in no unit list.
    auto* post = dynamic_cast<CSchwertkaempfer*>(Spawn(8, 0x50000, x, y));
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->wallPost, 1);
    EXPECT_EQ(post->wallSlot, 2);
    EXPECT_EQ(post->ClassValue(0), 0u);
    EXPECT_FALSE(post->IsGuard());
    EXPECT_EQ(std::count(scene.ArmyList(0).begin(), scene.ArmyList(0).end(), post), 0);
    // Walking its post it turns round an eighth at each step of its animation, not each frame.
    view->Creatures().elapsed = 20;
    ASSERT_TRUE(post->Update());
    ASSERT_EQ(post->currentCode, SoldierSeq::Walk);
    const uint8_t along = post->moveDirection;
    post->direction = static_cast<uint8_t>(along + 64);
    post->nextStep = g_FrameClock.frameTime + 1000;
    for (int i = 0; i < 3; ++i) {
        g_FrameClock.frameTime += 20;
        ASSERT_TRUE(post->Update());
    }
    EXPECT_EQ(post->direction, static_cast<uint8_t>(along + 64)) << "no step, no turn";
    g_FrameClock.frameTime = post->nextStep;
    ASSERT_TRUE(post->Update());
    EXPECT_EQ(post->direction, static_cast<uint8_t>(along + 32));

    // A shooter holds his aim n times at a release frame and lets fly at the next arrival.
    auto* archer = dynamic_cast<CShooter*>(Spawn(9, 0, x, y));
    ASSERT_NE(archer, nullptr);
    CCreatureVars* set = archer->GetAnimSet();
    const uint32_t release = set->classBlock[1], keep = set->classBlock[3];
    for (uint32_t hold : {0u, 1u, 2u}) {
        set->classBlock[3] = hold;
        archer->countdown = 0;
        int arrivals = 0, shotAt = 0;
        while (arrivals < 6 && !shotAt) {
            ++arrivals;
            if (archer->OnFrameEvent(static_cast<uint8_t>(release + 1)) == release + 1) shotAt = arrivals;
        }
        EXPECT_EQ(shotAt, hold == 0 ? 0 : int(hold) + 1) << "hold " << hold;
        EXPECT_EQ(archer->OnFrameEvent(static_cast<uint8_t>(release + 3)), release + 3)
            << "other frames pass";
    }
    set->classBlock[3] = keep;

    // A musketeer's shot leaves its smoke 34 pixels ahead across and 22 along its facing, by the
    // sine and cosine of the facing.
    for (uint8_t facing : {0, 32, 96, 160, 224}) {
        auto* musket = dynamic_cast<CShooter*>(Spawn(11, 0, x, y, facing));
        ASSERT_NE(musket, nullptr);
        musket->direction = facing;
        // It fires at a place: the gate.
        Fire(*musket, HandleOf(musket), 4 + 128, x + 60, y);
        CSingleAnim* smoke = nullptr;
        CCreatureArray& all = view->Creatures();
        for (uint32_t i = 1; i <= all.used; ++i)
            if (auto* e = dynamic_cast<CSingleAnim*>(all.Get(static_cast<uint16_t>(i))); e && e->Kind() == 34)
                smoke = e;
        ASSERT_NE(smoke, nullptr) << "facing " << int(facing);
        EXPECT_EQ(smoke->x, musket->x + SiegeSin(facing) * 34) << "facing " << int(facing);
        EXPECT_EQ(smoke->y, musket->y - SiegeCos(facing) * 22) << "facing " << int(facing);
        view->Creatures().Remove(static_cast<uint16_t>(smoke->index));
        view->Creatures().Remove(static_cast<uint16_t>(musket->index));
    }
}

TEST_F(SiegeSceneTest, AShootersShotFellsTheSoldierItLandsOnOnceHisSideLostAUnit) {
    CFuerst& s = PrepareSiege(1);
    CSiegeScene& scene = view->Siege();
    int32_t x, y;
    StreetPixel(x, y);
    // A besieger standing on the middle of his cell, one unit more shown than the army has.
    CSoldierCreature* victim = Spawn(8, 0x20000, x, y);
    ASSERT_NE(victim, nullptr);
    ASSERT_EQ(scene.ArmyList(0).size(), 2u);
    s.attackers[SIEGE_SWORDSMEN] = UnitValue(1);
    for (CSoldierCreature* f : scene.ArmyList(0))
        if (f != victim) f->dying = 1;
    // A guard's archer lets fly at him.
    auto* archer = dynamic_cast<CShooter*>(Spawn(9, 0x10000, x - 90, y));
    ASSERT_NE(archer, nullptr);
    Fire(*archer, HandleOf(victim), UNIT_SWORDSMAN, x, y);
    const std::vector<CSchuss*> shots = Shots();
    ASSERT_EQ(shots.size(), 1u);
    CSchuss* shot = shots[0];
    EXPECT_EQ(shot->town, 0) << "the shot belongs to the town's siege";
    bool flying = true;
    for (int i = 0; i < 500 && flying; ++i) {
        g_FrameClock.frameTime += 20;
        view->Creatures().elapsed = 20;
        flying = shot->Update();
    }
    ASSERT_FALSE(flying) << "the shot never landed";
    EXPECT_TRUE(victim->dying);
    EXPECT_EQ(s.figuresDying[0], 1u);
    view->Creatures().Remove(static_cast<uint16_t>(shot->index));
}

TEST_F(SiegeSceneTest, OnlyAsManyFiguresAreClaimedAsUnitsWereLost) {
    CFuerst& s = PrepareSiege(3);
    CSiegeScene& scene = view->Siege();
    ASSERT_EQ(scene.ArmyList(0).size(), 3u);
    CSoldierCreature* first = scene.ArmyList(0)[0];
    EXPECT_EQ(scene.ClaimNearbyFigure(first->IntX(), first->IntY()), nullptr) << "no unit lost yet";
    s.attackers[SIEGE_SWORDSMEN] = UnitValue(2);
    bool othersAway = true;
    for (CSoldierCreature* f : scene.ArmyList(0))
        othersAway = othersAway && (f == first || std::abs(f->IntX() - first->IntX() - 40) +
                                                          std::abs(f->IntY() - first->IntY()) * 34 / 22 >=
                                                      18);
    if (othersAway) {
        EXPECT_EQ(scene.ClaimNearbyFigure(first->IntX() + 40, first->IntY()), nullptr) << "too far";
    }
    EXPECT_EQ(scene.ClaimNearbyFigure(first->IntX() + 5, first->IntY() + 3), first);
    EXPECT_TRUE(first->dying);
    EXPECT_EQ(s.figuresDying[0], 1u);
    for (CSoldierCreature* f : scene.ArmyList(0))
        EXPECT_EQ(scene.ClaimNearbyFigure(f->IntX(), f->IntY()), nullptr) << "figures and units agree";
    // The claimed one cries, falls and fades; its group then matches the units.
    Frames(400);
    EXPECT_EQ(scene.ArmyList(0).size(), 2u);
    EXPECT_EQ(s.figuresDying[0], 0u);
}

TEST_F(SiegeSceneTest, AViewThatKeepsUpFollowsAndOneLeftADayBehindIsBuiltAnew) {
    PrepareSiege(4);
    CSiegeScene& scene = view->Siege();
    // A mark the figures never set themselves while only the scene steps.
    auto marked = [&] {
        size_t n = 0;
        for (CSoldierCreature* f : scene.ArmyList(0))
            n += f->lastChoice == 99;
        return n;
    };
    for (CSoldierCreature* f : scene.ArmyList(0))
        f->lastChoice = 99;
    for (int i = 0; i < 10; ++i) {
        g_World.tick += 100;
        scene.Step();
    }
    EXPECT_EQ(marked(), 4u) << "kept up: the same figures";
    g_World.tick += 300;
    scene.Step();
    ASSERT_TRUE(scene.IsShown());
    EXPECT_EQ(scene.ArmyList(0).size(), 4u);
    EXPECT_EQ(marked(), 0u) << "a day behind: placed anew";
}

TEST_F(SiegeSceneTest, TheSiegeTurnsTheWalkersOnTheRoadsBackAndLeavingKeepsThemInTown) {
    // Every interval over: a beggar arrives on a road, walkers leave town on theirs.
    g_FrameClock.frameTotal += 50000000;
    view->PopulationStep();
    const CLightningView::PathWalkerList& beggars = view->PathWalkers(0);
    ASSERT_EQ(beggars.onPath, 1);
    CCreature* arriving = beggars.walkers[beggars.start];
    size_t leaving = 0, onRoads = 0;
    for (int32_t k = 0; k < 4; ++k) {
        leaving += view->PathWalkers(k).queued;
        onRoads += view->PathWalkers(k).onPath;
    }
    ASSERT_GT(leaving, 0u);
    PrepareSiege(4);
    CSiegeScene& scene = view->Siege();
    ASSERT_TRUE(scene.IsShown());
    // Those leaving turned round: everybody on a road walks back into town.
    size_t after = 0;
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(view->PathWalkers(k).queued, 0) << k;
        after += view->PathWalkers(k).onPath;
    }
    EXPECT_EQ(after, onRoads + leaving);
    EXPECT_EQ(beggars.walkers[beggars.start], arriving);
    scene.Leave(true);
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(view->PathWalkers(k).queued, 0) << k;
    EXPECT_EQ(view->Creatures().Get(static_cast<uint16_t>(arriving->index)), arriving);
}

TEST_F(SiegeSceneTest, LostUnitsTakeFiguresAndTheSceneEndsWithSiegeOrTown) {
    CFuerst& s = PrepareSiege(8);
    CSiegeScene& scene = view->Siege();
    ASSERT_EQ(scene.ArmyList(0).size(), 8u);
    s.attackers[SIEGE_SWORDSMEN] = UnitValue(5);
    Frames(600);
    EXPECT_EQ(scene.ArmyList(0).size(), 5u) << "three fell without any shot";
    // The camp is struck and pitched again on the simulation's word.
    notices.SiegeCampStruck(0);
    EXPECT_TRUE(scene.Tents().empty());
    notices.SiegeCampShown(0, true);
    EXPECT_FALSE(scene.Tents().empty());
    // The army gone: the figures leave and the army lets go of the view's map.
    s.attackers[SIEGE_SWORDSMEN] = 0;
    scene.Step();
    EXPECT_FALSE(scene.IsShown());
    EXPECT_FALSE(s.mapValid);
    for (uint32_t i = 1; i <= view->Creatures().used; ++i)
        if (CCreature* f = view->Creatures().Get(i)) {
            EXPECT_EQ(dynamic_cast<CSoldierCreature*>(f), nullptr);
        }
    // A new army, then the view leaves the town: the map goes back with the scene.
    CFuerst& again = PrepareSiege(4);
    ASSERT_TRUE(scene.IsShown());
    view->ClearScene();
    EXPECT_FALSE(scene.IsShown());
    EXPECT_FALSE(again.mapValid);
    EXPECT_EQ(again.CellValue(0, 0), 0xFFFFu);
}

} // namespace

namespace {

TEST_F(SiegeSceneTest, BetweenSiegesTheGuardsWalkTheStreetsAndStandAtTheWallsPosts) {
    CTown& t = g_World.towns[0];
    t.guardUnits[0] = 3, t.guardUnits[1] = 2, t.guardUnits[2] = 1, t.guardUnits[3] = 1;
    CSiegeScene& scene = view->Siege();
    scene.Enter(0);
    ASSERT_FALSE(scene.IsShown()) << "no army before the town";
    EXPECT_EQ(scene.TownGuards(0).size(), 3u);
    for (CSoldierCreature* g : scene.TownGuards(0)) {
        EXPECT_TRUE(g->IsGuard());
        EXPECT_FALSE(g->onWall);
    }
    // The posts: finished wall pieces of the outermost stage.
    std::set<std::pair<int32_t, int32_t>> posts;
    const uint8_t marker = static_cast<uint8_t>(255 - t.GetExpansionStage());
    for (uint32_t i = t.defencesHead, n = 0; i < t.buildingCount && n < t.buildingCount;
         i = t.buildings[i].next, ++n)
        if (t.buildings[i].work == 0 && t.buildings[i].type >= 50 && t.buildings[i].owner == marker)
            posts.insert({t.buildings[i].x + view->GetOriginCol(), t.buildings[i].y + view->GetOriginRow()});
    ASSERT_FALSE(posts.empty()) << "the fixture town has a wall";
    for (uint8_t k = 1; k <= 3; ++k) {
        ASSERT_EQ(scene.TownGuards(k).size(), t.guardUnits[k]) << "kind " << int(k);
        for (CSoldierCreature* g : scene.TownGuards(k)) {
            EXPECT_TRUE(g->onWall);
            int32_t c, r;
            g->Cell(c, r);
            EXPECT_TRUE(posts.count({c, r})) << "a guard stands at a post";
        }
    }
    // They stay and pace the wall.
    CSoldierCreature* archer = scene.TownGuards(1).front();
    const int32_t x0 = archer->IntX(), y0 = archer->IntY();
    Frames(600);
    // One who paces out of every piece's reach (the middle of a gate) leaves; the town sends
    // another to a post out of sight.
    EXPECT_LE(scene.TownGuards(1).size(), 2u);
    for (int n = 0; n < 100 && scene.TownGuards(1).size() < 2u; ++n)
        Frames(50);
    EXPECT_EQ(scene.TownGuards(1).size(), 2u);
    // A street swordsman may walk off where nobody sees him; another comes in out of sight.
    EXPECT_LE(scene.TownGuards(0).size(), 3u);
    for (int n = 0; n < 100 && scene.TownGuards(0).size() < 3u; ++n)
        Frames(50);
    EXPECT_EQ(scene.TownGuards(0).size(), 3u);
    bool moved = false;
    for (CSoldierCreature* g : scene.TownGuards(1))
        moved = moved || g != archer || g->IntX() != x0 || g->IntY() != y0;
    EXPECT_TRUE(moved) << "the wall guards walk";

    // The town disbands its archers: they go once nobody sees them.
    t.guardUnits[1] = 0;
    view->CenterOnTile(0, 0);
    Frames(200);
    bool seen = false;
    for (CSoldierCreature* g : scene.TownGuards(1))
        seen = seen || !(g->IntX() < view->GetSceneOriginX() - 50 ||
                         g->IntX() > view->GetSceneOriginX() + view->GetWidth() + 50 ||
                         g->IntY() < view->GetSceneOriginY() - 50 ||
                         g->IntY() > view->GetSceneOriginY() + view->GetHeight() + 50);
    if (!seen) {
        EXPECT_TRUE(scene.TownGuards(1).empty());
    }

    // An army arrives: the siege fields the town's guards itself.
    PrepareSiege(2);
    EXPECT_TRUE(scene.IsShown());
    for (uint8_t k = 0; k < 4; ++k)
        EXPECT_TRUE(scene.TownGuards(k).empty());
    // It leaves: the guards come back to their posts, out of sight first.
    g_World.princeRelations[0].siege.reset();
    // The view steps its siege before its figures, so the scene lets go of the deleted army first.
    view->Siege().Step();
    Frames(2);
    EXPECT_FALSE(scene.IsShown());
    Frames(200);
    size_t back = 0;
    for (uint8_t k = 0; k < 4; ++k)
        back += scene.TownGuards(k).size();
    EXPECT_GT(back, 0u);
}

} // namespace

namespace {

TEST_F(SiegeSceneTest, TheAttackedGunSmokesWhenWornAndBurnsFiercerTheLessIsLeft) {
    CFuerst& s = PrepareSiege(2);
    CTown& t = g_World.towns[0];
    const uint32_t gun = GunBesideGate(s);
    if (gun == UINT32_MAX) GTEST_SKIP() << "no wall piece beside a gate";
    ASSERT_EQ(s.GateDefences().size(), 1u);
    int32_t px, py;
    view->TileToScreen(t.buildings[gun].x + view->GetOriginCol(), t.buildings[gun].y + view->GetOriginRow(),
                       px, py);
    const auto effectsNear = [&](uint8_t kind) {
        size_t n = 0;
        CCreatureArray& a = view->Creatures();
        for (uint32_t i = 1; i <= a.used; ++i)
            if (auto* e = dynamic_cast<CSingleAnim*>(a.Get(static_cast<uint16_t>(i))))
                n += e->Kind() == kind && std::abs(e->IntX() - px) <= 16 && e->IntY() - py >= -20 &&
                     e->IntY() - py <= 60;
        return n;
    };
    const uint8_t kSmoke = 36, kFireKind = 176;
    struct Case {
        uint32_t strength;
        bool smoke;
        bool fire;
    };
    // Whole: nothing; at half: smoke only; at 30 % and at 10 %: smoke and fire.
    for (const Case c : {Case{65535, false, false}, Case{32768, true, false}, Case{19661, true, true},
                         Case{6554, true, true}}) {
        view->Siege().Leave(true);
        notices.SiegeEntersView(0);
        s.defenders[SIEGE_ENGINES] = UnitValue(1, c.strength);
        Frames(60);
        EXPECT_EQ(effectsNear(kSmoke) > 0, c.smoke) << c.strength;
        EXPECT_EQ(effectsNear(kFireKind), c.fire ? 1u : 0u) << c.strength;
    }
    // Repaired: the fire goes out.
    s.defenders[SIEGE_ENGINES] = UnitValue(1, 40000);
    Frames(2);
    EXPECT_EQ(effectsNear(kFireKind), 0u);
    // A gun fell: the army's smoke clock starts afresh, so the next gun's smoke waits its time
    // ((strength x 1200 >> 16) + 200 ms) before it rises.
    s.defenders[SIEGE_ENGINES] = UnitValue(1, 32768);
    s.nextSmokeMs = 0xFFFFFFFFu;
    s.lastSmokeMs = 0;
    Frames(1);
    const uint32_t due = g_FrameClock.frameTime + 800;
    EXPECT_EQ(s.nextSmokeMs, due);
    EXPECT_EQ(s.lastSmokeMs, 0u) << "no smoke yet";
    Frames(20);
    EXPECT_EQ(s.lastSmokeMs, due);
}

TEST_F(SiegeSceneTest, TheCampStandsOnTheMapsCampSitesAndTheStormGathersPastTheWall) {
    const CLightningView::NodePath sites = view->CampSites();
    ASSERT_FALSE(sites.empty()) << "the town map lists camp sites";
    std::array<int32_t, 2> from{}, to{};
    ASSERT_TRUE(view->MarkerLine(from, to));
    std::set<std::pair<int32_t, int32_t>> siteCells;
    for (const auto& p : sites) {
        int32_t c, r;
        view->ScreenToTile(p[0], p[1], c, r);
        siteCells.insert({c, r});
    }
    CFuerst& s = PrepareSiege(6);
    s.marchDuration = 2000;
    s.marchTimer = 1000;
    s.marchMark = 1500;
    notices.SiegeEntersView(0);
    CSiegeScene& scene = view->Siege();
    ASSERT_TRUE(scene.IsShown());
    // Three tents for the army, one for each pair of road guards, each on a camp site.
    const auto camp = scene.CampPositions();
    ASSERT_EQ(camp.size(), 3u);
    // The road guards' tents stand on sites of their own roads where the map has them.
    EXPECT_GE(scene.Tents().size(), 3u);
    EXPECT_LE(scene.Tents().size(), 5u);
    for (CCreature* t : scene.Tents()) {
        int32_t c, r;
        view->ScreenToTile(t->IntX(), t->IntY(), c, r);
        EXPECT_TRUE(siteCells.count({c, r})) << c << "," << r;
        EXPECT_FALSE(view->IsWalkableMark(c, r)) << "the camp lies outside the town";
        EXPECT_GE(s.GetDistance(uint16_t(c), uint16_t(r)), 0x7FFFu) << "the soldiers leave the tent alone";
    }
    for (const auto& p : camp)
        EXPECT_LT((p[1] - camp[0][1]) * (p[1] - camp[0][1]) + 4 * (p[0] - camp[0][0]) * (p[0] - camp[0][0]),
                  1225);
    const int32_t ox = view->GetOriginCol(), oy = view->GetOriginRow();
    EXPECT_EQ(s.campCentreCol + ox, (camp[0][0] + camp[1][0] + camp[2][0]) / 3);
    EXPECT_EQ(s.campCentreRow + oy, (camp[0][1] + camp[1][1] + camp[2][1]) / 3);
    EXPECT_EQ(s.campCount, 3u) << "the saved camp size stays the game's";
    // The storm gathers on open ground inside the wall, on the marker line's way.
    ASSERT_NE(s.rallyCol, SIEGE_NO_CELL);
    const int32_t rc = s.rallyCol + ox, rr = s.rallyRow + oy;
    EXPECT_TRUE(view->CanEnterTile(rc, rr, 0));
    int32_t mc, mr;
    view->ScreenToTile(from[0], from[1], mc, mr);
    EXPECT_FALSE(rc == mc && rr == mr) << "the walk crossed something on its way in";
}

TEST_F(SiegeSceneTest, TheGuardsOnTheWallStandInTheOrderOfTheirWayToTheGate) {
    g_World.towns[0].guardUnits[1] = 5;
    g_World.towns[0].guardUnits[2] = 3;
    CFuerst& s = PrepareSiege(4);
    if (!AttackMainGate(s, g_World.towns[0])) GTEST_SKIP() << "the fixture town has no gate";
    notices.SiegeEntersView(0);
    CSiegeScene& scene = view->Siege();
    ASSERT_TRUE(scene.IsShown());
    ASSERT_NE(s.outsideGateACol, SIEGE_NO_CELL);
    auto files = [&] {
        std::vector<std::vector<CSoldierCreature*>> out(2);
        for (int l = 0; l < 2; ++l)
            for (CSoldierCreature* g = SoldierOf(scene.lineHead[l]); g && out[l].size() < 100;
                 g = SoldierOf(g->nextInLine))
                out[l].push_back(g);
        return out;
    };
    auto checkOrder = [&](const char* when) {
        const auto f = files();
        for (int l = 0; l < 2; ++l) {
            EXPECT_EQ(f[l].size(), scene.lineCount[l]) << when;
            for (size_t i = 1; i < f[l].size(); ++i)
                EXPECT_LE(f[l][i - 1]->placeInLine, f[l][i]->placeInLine) << when << " file " << l;
            for (CSoldierCreature* g : f[l])
                EXPECT_EQ(g->line, l) << when;
        }
        return f[0].size() + f[1].size();
    };
    const size_t filed = checkOrder("entered");
    EXPECT_GT(filed, 0u) << "guards filed out of the gate";
    // Each file walks three steps out of the gate, then leaves a guard on every step: half of
    // the eight the town has each.
    const auto entered = files();
    for (int l = 0; l < 2; ++l) {
        EXPECT_EQ(entered[l].size(), 4u) << "file " << l;
        for (size_t i = 1; i < entered[l].size(); ++i)
            EXPECT_EQ(entered[l][i]->placeInLine, entered[l][i - 1]->placeInLine + 1) << "file " << l;
    }
    // More come out as the first walk on, never two into the gate cell at once.
    Frames(400);
    const size_t later = checkOrder("after a while");
    EXPECT_GE(later, filed);
    EXPECT_LE(scene.GuardList(1).size() + scene.GuardList(2).size(), 8u);
    scene.RebuildTownFiles();
    EXPECT_EQ(checkOrder("rebuilt"), later) << "every guard with a way to a gate keeps his file";
    // A guard standing far from any wall has no way to a gate and leaves.
    int32_t x, y;
    StreetPixel(x, y);
    CSoldierCreature* lost = Spawn(kSiegeArcherType, 0x10080u, x, y, 32);
    ASSERT_NE(lost, nullptr);
    const uint32_t h = HandleOf(lost);
    int32_t c, r;
    lost->Cell(c, r);
    if (!view->IsWalkableMark(c, r)) {
        EXPECT_FALSE(scene.QueueTownUnit(lost, c, r, true));
        EXPECT_EQ(SoldierOf(h), nullptr);
    }
}

} // namespace

namespace {

TEST_F(SiegeSceneTest, TheGateGunFiresAtTheArmysNearestEngineAndTheGuardsAimAtItToo) {
    CFuerst& s = PrepareSiege(1);
    const uint32_t gun = GunBesideGate(s);
    if (gun == UINT32_MAX) GTEST_SKIP() << "no wall piece beside a gate";
    CSiegeScene& scene = view->Siege();
    const auto& engines = EnginesComeUp(s, 2, 1, 2000);
    ASSERT_FALSE(engines.empty()) << "the town map has roads for the engines";
    Frames(1);
    // The engine aimed at is the one nearest the assault point (squared, rows by 17/11).
    ASSERT_LT(s.nearestEngine, engines.size());
    int32_t ac, ar, ax, ay;
    ASSERT_TRUE(scene.ViewCell(s.assaultCol, s.assaultRow, ac, ar));
    view->TileToScreen(ac, ar, ax, ay);
    auto far = [&](const CCreature* e) {
        const int64_t dx = e->IntX() - ax, dy = int64_t(e->IntY() - ay) * 17 / 11;
        return dx * dx + dy * dy;
    };
    for (const CCreature* e : engines)
        EXPECT_LE(far(engines[s.nearestEngine]), far(e));
    CSiegeEngine* aimed = scene.CurrentEngine();
    ASSERT_NE(aimed, nullptr);
    // It stays aimed at while it stands.
    const uint8_t kept = s.nearestEngine;
    Frames(3);
    EXPECT_EQ(s.nearestEngine, kept);

    // In range of the gun (its cell 11 pixels up, 705600 squared) and with no soldier of the
    // army to shoot at, the gun fires at the engine, and the shot carries the town.
    for (uint8_t k = 0; k < 4; ++k)
        for (CSoldierCreature* a : scene.ArmyList(k))
            a->dying = 1;
    const CTown& t = g_World.towns[0];
    int32_t gx, gy;
    view->TileToScreen(t.buildings[gun].x + view->GetOriginCol(), t.buildings[gun].y + view->GetOriginRow(),
                       gx, gy);
    const int32_t ex = aimed->x, ey = aimed->y;
    aimed->x = (gx + 120) << 16, aimed->y = (gy + 80) << 16;
    auto gunShots = [&] {
        size_t n = 0;
        for (CSchuss* shot : Shots())
            n += shot->town == 0 && std::abs(shot->startX - gx) <= 60 && std::abs(shot->startY - gy) <= 60;
        return n;
    };
    for (CSchuss* shot : Shots())
        view->Creatures().Remove(static_cast<uint16_t>(shot->index));
    size_t fired = 0;
    // The gun may still be loading from a shot at the army's soldiers; the engine is held there.
    for (int i = 0; i < 200 && fired == 0; ++i) {
        aimed->x = (gx + 120) << 16, aimed->y = (gy + 80) << 16;
        Frames(1);
        fired = gunShots();
    }
    EXPECT_GT(fired, 0u) << "the gun did not fire at the engine";
    aimed->x = (gx + 120) << 16, aimed->y = (gy + 80) << 16;

    // A town guard with no soldier of the army near takes the engine as its target, at its middle.
    CSoldierCreature* guard = Spawn(9, 0x10000, gx + 60, gy + 40);
    ASSERT_NE(guard, nullptr);
    ASSERT_TRUE(guard->IsGuard());
    EXPECT_NE(guard->ChooseTarget(true), 0);
    EXPECT_EQ(guard->targetKind, 4);
    EXPECT_LE(std::abs(guard->targetX - (gx + 120)), 17);
    EXPECT_LE(std::abs(guard->targetY - (gy + 80)), 22);

    // A broken engine the army no longer counts breaks where a shot lands on it.
    s.attackers[SIEGE_ENGINES] = UnitValue(static_cast<uint32_t>(engines.size()) - 1);
    EXPECT_TRUE(scene.Engines().ClaimNearbyFigure(0, aimed->IntX() + 20, aimed->IntY() + 5));
    EXPECT_TRUE(aimed->destroyed);
    Frames(1);
    EXPECT_NE(scene.CurrentEngine(), aimed) << "the guns turn to another";
    aimed->x = ex, aimed->y = ey;
}

// An engine leaving the scene gives its place in the army's line to the last one, and the
// guns' aim follows that engine there: the engine aimed at stays aimed at.
TEST_F(SiegeSceneTest, TheGunsKeepTheirEngineWhenAnotherLeavesTheScene) {
    CFuerst& s = PrepareSiege(1);
    CSiegeScene& scene = view->Siege();
    const auto& engines = EnginesComeUp(s, 3, 3, 6000);
    ASSERT_EQ(engines.size(), 3u) << "the army's road brings its three engines";
    s.nearestEngine = 2;
    CSiegeEngine* aimed = scene.CurrentEngine();
    ASSERT_EQ(aimed, engines[2]);
    CCreature* other = engines[0];
    view->Creatures().Remove(static_cast<uint16_t>(other->index));
    EXPECT_EQ(engines[0], aimed) << "the last engine takes the free place";
    EXPECT_EQ(scene.CurrentEngine(), aimed);
    Frames(1);
    EXPECT_EQ(scene.CurrentEngine(), aimed) << "kept while it stands";
}

// The army counts its engines in view and the broken ones among them, as it does its soldiers:
// in the retreat its camp stands while an engine it still shows has not broken.
TEST_F(SiegeSceneTest, TheArmyCountsItsEnginesInViewAndTheBrokenOnes) {
    CFuerst& s = PrepareSiege(1);
    const auto& engines = EnginesComeUp(s, 2, 2, 6000);
    ASSERT_EQ(engines.size(), 2u);
    Frames(1);
    EXPECT_EQ(s.figuresShown[SIEGE_ENGINES], 2u);
    EXPECT_EQ(s.figuresDying[SIEGE_ENGINES], 0u);
    // The army loses one: it breaks before the player's eyes and counts as falling.
    s.attackers[SIEGE_ENGINES] = UnitValue(1);
    Frames(1);
    EXPECT_EQ(s.figuresShown[SIEGE_ENGINES], 2u);
    EXPECT_EQ(s.figuresDying[SIEGE_ENGINES], 1u);
    // Gone from the view, it is counted no more.
    for (CCreature* e : std::vector<CCreature*>(engines))
        if (static_cast<CSiegeEngine*>(e)->destroyed)
            view->Creatures().Remove(static_cast<uint16_t>(e->index));
    EXPECT_EQ(s.figuresShown[SIEGE_ENGINES], 1u);
    EXPECT_EQ(s.figuresDying[SIEGE_ENGINES], 0u);
}

TEST_F(SiegeSceneTest, AGuardsSwordsmanWithNoSoldierLeftStrikesTheEnginesWhichBreakOnlyAsTheArmyLosesThem) {
    CFuerst& s = PrepareSiege(1);
    s.attackers[SIEGE_ENGINES] = UnitValue(2);
    s.ramHealth = s.gateHealth = 65536;
    if (!AttackMainGate(s, g_World.towns[0])) GTEST_SKIP() << "the fixture town has no gate";
    CSiegeScene& scene = view->Siege();
    scene.Leave(true);
    notices.SiegeEntersView(0);
    const auto& engines = scene.Engines().Trebuchets();
    for (int i = 0; i < 2000 && engines.empty(); ++i)
        Frames(1, 50);
    ASSERT_FALSE(engines.empty()) << "the town map has roads for the engines";
    Frames(1);
    CSiegeEngine* aimed = scene.CurrentEngine();
    ASSERT_NE(aimed, nullptr);
    CRammbock* ram = scene.Engines().Ram();
    // The gate is taken and the army's soldiers all fall: a guard's swordsman beside the
    // engine strikes it.
    for (uint8_t k = 0; k < 4; ++k)
        for (CSoldierCreature* a : scene.ArmyList(k))
            a->dying = 1;
    s.gateOpen = 1;
    auto* guard = dynamic_cast<CSchwertkaempfer*>(
        Spawn(kSiegeSwordsmanType, 0x10000, aimed->IntX(), aimed->IntY() + 15));
    ASSERT_NE(guard, nullptr);
    ASSERT_TRUE(guard->IsGuard());
    EXPECT_EQ(guard->ChooseTarget(true), 1);
    EXPECT_EQ(guard->targetKind, 4);
    EXPECT_EQ(guard->target, HandleOf(aimed));
    // While the army still has every engine shown the blow breaks nothing; once it lost one, it
    // breaks the engine struck.
    const uint32_t shown = static_cast<uint32_t>(engines.size());
    s.attackers[SIEGE_ENGINES] = UnitValue(shown);
    guard->LandBlow();
    EXPECT_FALSE(aimed->destroyed);
    s.attackers[SIEGE_ENGINES] = UnitValue(shown - 1);
    guard->LandBlow();
    EXPECT_TRUE(aimed->destroyed);

    // No trebuchet left standing: the ram, which breaks only once worn to its last.
    ASSERT_NE(ram, nullptr);
    ASSERT_EQ(scene.Engines().Ram(), ram) << "the ram is still on its way home";
    for (CCreature* f : engines)
        static_cast<CSiegeEngine*>(f)->destroyed = 1;
    auto* second =
        dynamic_cast<CSchwertkaempfer*>(Spawn(kSiegeSwordsmanType, 0x10000, ram->IntX(), ram->IntY() + 15));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->ChooseTarget(true), 1);
    EXPECT_EQ(second->targetKind, 5);
    s.ramHealth = 2;
    second->LandBlow();
    EXPECT_FALSE(ram->destroyed);
    s.ramHealth = 1;
    second->LandBlow();
    EXPECT_TRUE(ram->destroyed);
    EXPECT_EQ(s.ramHealth, 1u) << "the ram's wear is the game's, not the view's";
}

TEST_F(SiegeSceneTest, InTheFinalBattleTheArmyStreamsInAtTheRallyPointAFigureASecond) {
    CFuerst& s = PrepareSiege(6, 2);
    CSiegeScene& scene = view->Siege();
    ASSERT_TRUE(scene.IsShown());
    int32_t rc, rr;
    ASSERT_TRUE(scene.ViewCell(s.rallyCol, s.rallyRow, rc, rr)) << "a rally point in view";
    // The town's animals wander the streets by chance and can hold a file up for a while: this
    // counts the army's pace alone.
    view->RemoveAmbientFigures();
    // The first half of the final battle brings nobody; the army's figures are fewer than it has.
    s.gateOpen = 1;
    s.attackDuration = 1000;
    s.attackTimer = 800;
    for (uint8_t k = 0; k < 2; ++k)
        while (!scene.ArmyList(k).empty())
            view->Creatures().Remove(static_cast<uint16_t>(scene.ArmyList(k).back()->index));
    Frames(30);
    EXPECT_TRUE(scene.ArmyList(0).empty());
    // The second half: one a second, swordsmen first, then the archers. At its start the army's
    // map grows from its camp again, where the plunderers go back to.
    s.attackTimer = 400;
    s.BuildDistanceMap(uint16_t(s.campCol + view->GetOriginCol()), uint16_t(s.campRow + view->GetOriginRow()),
                       false);
    s.ShowCampObjects(true);
    std::vector<size_t> shown;
    for (int second = 0; second < 9; ++second) {
        Frames(25);
        shown.push_back(scene.ArmyList(0).size() + scene.ArmyList(1).size());
    }
    EXPECT_GE(shown[0], 1u);
    EXPECT_EQ(shown.back(), 8u) << "every unit shown";
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_LE(shown[i], shown[i - 1] + 2) << "about one a second";
    EXPECT_EQ(scene.ArmyList(0).size(), 6u);
    EXPECT_EQ(scene.ArmyList(1).size(), 2u);
}

// A view coming to the final battle places the ladder soldiers among the army as in the siege:
// they came with it, and the storm is theirs too.
TEST_F(SiegeSceneTest, AViewComingToTheFinalBattleShowsTheLadderSoldiersAmongTheArmy) {
    CFuerst& s = PrepareSiege(4);
    CSiegeScene& scene = view->Siege();
    s.gateOpen = 1;
    s.attackDuration = 1000;
    for (uint16_t timer : {900, 600}) {
        SCOPED_TRACE(timer);
        s.attackTimer = timer;
        scene.Leave(true);
        notices.SiegeEntersView(0);
        ASSERT_TRUE(scene.IsShown());
        for (uint32_t h : scene.ladders) {
            CSoldierCreature* l = SoldierOf(h);
            ASSERT_NE(l, nullptr);
            EXPECT_EQ(l->GetUnitKind(), UNIT_LADDER);
        }
        EXPECT_NE(scene.ladders[0], scene.ladders[1]);
    }
}

// The army shows a figure for each unit as far as its lists reach (40 swordsmen, 22 archers,
// 18 crossbowmen, 15 musketeers), the town one for each of its units.
TEST_F(SiegeSceneTest, EachSideShowsAFigureForEveryUnitAsFarAsItsListsHold) {
    g_World.towns[0].guardUnits[0] = 30;
    CFuerst& s = PrepareSiege(45, 30, 10, 3);
    (void)s;
    CSiegeScene& scene = view->Siege();
    ASSERT_TRUE(scene.IsShown());
    EXPECT_EQ(scene.ArmyList(0).size(), 40u);
    EXPECT_EQ(scene.ArmyList(1).size(), 22u);
    EXPECT_EQ(scene.ArmyList(2).size(), 10u);
    EXPECT_EQ(scene.ArmyList(3).size(), 3u);
    EXPECT_EQ(scene.GuardList(0).size(), 30u);
}

TEST_F(SiegeSceneTest, TheTownsSwordsmenSallyAtTheAssaultPointWhileTheGateStandsOpen) {
    g_World.towns[0].guardUnits[0] = 4;
    CFuerst& s = PrepareSiege(1);
    CSiegeScene& scene = view->Siege();
    ASSERT_TRUE(scene.IsShown());
    while (!scene.GuardList(0).empty())
        view->Creatures().Remove(static_cast<uint16_t>(scene.GuardList(0).back()->index));
    // Shut gate: nobody comes out.
    s.gateOpen = 0;
    Frames(50);
    EXPECT_TRUE(scene.GuardList(0).empty());
    // Open: one after another as the assault point clears (while the army's swordsmen stand on
    // it, nobody), never more than the town has.
    s.gateOpen = 1;
    size_t most = 0;
    for (int i = 0; i < 800 && most < 4; ++i) {
        Frames(1);
        most = std::max(most, scene.GuardList(0).size());
    }
    EXPECT_GE(most, 2u);
    for (CSoldierCreature* g : scene.GuardList(0))
        EXPECT_TRUE(g->IsGuard());
    Frames(100);
    EXPECT_LE(scene.GuardList(0).size(), 4u) << "never more";
}

// The first wall piece (type 54) of the town, or UINT32_MAX.
uint32_t FirstWallPiece(const CTown& t) {
    for (uint32_t i = 0; i < t.buildingCount; ++i)
        if (t.buildings[i].type == 54) return i;
    return UINT32_MAX;
}

TEST_F(SiegeSceneTest, AGuardOnTheWallStaysOnlyBesideAFinishedPieceOfIt) {
    PrepareSiege(1);
    CTown& t = g_World.towns[0];
    const uint32_t piece = FirstWallPiece(t);
    if (piece == UINT32_MAX) GTEST_SKIP() << "the fixture town has no wall piece";
    const BuildingEntry b = t.buildings[piece];
    int32_t x, y;
    view->TileToScreen(b.x + view->GetOriginCol(), b.y + view->GetOriginRow(), x, y);
    // Every piece near it is finished, then still being built.
    std::vector<uint32_t> near;
    for (uint32_t i = 0; i < t.buildingCount; ++i)
        if (std::abs(t.buildings[i].x - b.x) <= 3 && std::abs(t.buildings[i].y - b.y) <= 3) near.push_back(i);
    for (uint8_t work : {0, 5}) {
        for (uint32_t i : near)
            t.buildings[i].work = work;
        CSoldierCreature* g = Spawn(kSiegeArcherType, 0x10080u, x, y, 32);
        ASSERT_NE(g, nullptr);
        ASSERT_TRUE(g->onWall);
        const uint32_t h = HandleOf(g);
        Frames(5);
        EXPECT_EQ(SoldierOf(h) != nullptr, work == 0) << "work " << int(work);
        if (CSoldierCreature* left = SoldierOf(h))
            view->Creatures().Remove(static_cast<uint16_t>(left->index));
    }
    for (uint32_t i : near)
        t.buildings[i].work = 0;
}

// A wall guard sent further back along its line waits for the guard behind: one whose row would
// let them meet is moved back first, and one right behind blocks the way whatever its row.
TEST_F(SiegeSceneTest, AWallGuardSentBackWaitsForTheGuardBehindIt) {
    PrepareSiege(1);
    // A cell of the wall with wall ahead of it.
    int32_t wc = -1, wr = -1;
    uint8_t along = 0;
    for (int32_t r = 0; r < view->GetRows() && wc < 0; ++r)
        for (int32_t c = 0; c < view->GetCols() && wc < 0; ++c)
            for (uint32_t d = 0; d < 256 && wc < 0; d += 32)
                if (IsBuildingKindAhead(c, r, static_cast<uint8_t>(d))) wc = c, wr = r, along = uint8_t(d);
    if (wc < 0) GTEST_SKIP() << "the fixture town has no wall";
    int32_t x, y;
    StreetPixel(x, y);
    CSoldierCreature* guard = Spawn(9, 0x10000, x, y);
    CSoldierCreature* behind = Spawn(9, 0x10000, x + 34, y);
    ASSERT_TRUE(guard && behind);
    struct Case {
        const char* what;
        uint8_t behindPlace, behindRow;
        bool steps;
        uint8_t behindRowAfter;
    };
    const Case cases[] = {
        {"right behind, bound further back still", 2, 4, false, 4},
        {"right behind, its row too near", 2, 2, false, 3},
        {"further back, its row too near", 3, 1, false, 3},
        {"further back and bound further still", 3, 4, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        guard->onWall = behind->onWall = 1;
        guard->targetCol = wc, guard->targetRow = wr;
        guard->moveDirection = guard->lineDirection = along;
        guard->placeInLine = 1, guard->row = 3;
        guard->nextInLine = HandleOf(behind);
        behind->nextInLine = 0;
        behind->placeInLine = c.behindPlace, behind->row = c.behindRow;
        EXPECT_EQ(guard->StepInLine(guard->GetAnimSet(), kCellWalker, 0), c.steps);
        EXPECT_EQ(behind->row, c.behindRowAfter);
    }
}

TEST_F(SiegeSceneTest, ThePitchReachingTheLadderKnocksItOverAndItsEndFreesTheGuard) {
    CFuerst& s = PrepareSiege(3);
    CSiegeScene& scene = view->Siege();
    g_World.towns[0].goods.stock[15] = 4000;
    int32_t x, y;
    StreetPixel(x, y);
    // The head of wall line 0 faces the ladder of side 1, a swordsman of the army on it.
    CSoldierCreature* guard = Spawn(11, 0x10000, x + 60, y);
    auto* ladder = dynamic_cast<CLeiterSoldat*>(Spawn(32, 128, x, y));
    ASSERT_TRUE(guard && ladder);
    guard->onWall = 1, guard->line = 0, guard->placeInLine = 0;
    scene.lineHead[0] = HandleOf(guard);
    scene.ladders[1] = HandleOf(ladder);
    ladder->climber = HandleOf(scene.ArmyList(0).front());
    s.attackers[SIEGE_SWORDSMEN] = UnitValue(2);
    guard->StartAttack(guard->GetAnimSet(), false);
    auto* pitch = dynamic_cast<CSingleAnim*>(FigureOfHandle(view->Creatures(), guard->effect));
    ASSERT_NE(pitch, nullptr) << "the guard pours";
    EXPECT_EQ(pitch->currentCode, 140);
    // The pitch alone decides when it lands: at its phase 20, whether the guard steps or not.
    for (int i = 0; i < 200 && !ladder->dying; ++i) {
        g_FrameClock.frameTime += 20;
        const uint8_t before = pitch->phase;
        pitch->Update();
        if (ladder->dying) {
            EXPECT_EQ(pitch->phase, 20);
            EXPECT_NE(before, 20);
        }
    }
    EXPECT_TRUE(ladder->dying) << "the ladder is knocked over";
    EXPECT_EQ(scene.ArmyDead(0), 1u);
    // The pitch leaving the scene lets go of its guard at once.
    view->Creatures().Remove(static_cast<uint16_t>(pitch->index));
    EXPECT_EQ(guard->effect, 0u);
}

TEST_F(SiegeSceneTest, AtABreachTheForcedBesiegerMakesForTheBrokenWallOverAnyGuard) {
    CFuerst& s = PrepareSiege(1, 1);
    CSiegeScene& scene = view->Siege();
    const CTown& t = g_World.towns[0];
    const uint32_t wall = FirstWallPiece(t);
    ASSERT_NE(wall, UINT32_MAX);
    int32_t x, y;
    StreetPixel(x, y);
    CSoldierCreature* archer = Spawn(9, 0, x, y);
    CSoldierCreature* guard = Spawn(9, 0x10000, x + 40, y + 22);
    ASSERT_TRUE(archer && guard && archer->IsBesieger());
    ASSERT_FALSE(scene.GuardList(1).empty());
    // Without a breach the nearest guard is the target.
    ASSERT_NE(archer->ChooseTarget(true), 0);
    EXPECT_EQ(archer->target, HandleOf(guard));
    SiegeTestAccess::SetWaypoint(s, 0, 100, wall);
    s.nextWaypoint = 0;
    int32_t bx, by;
    view->TileToScreen(t.buildings[wall].x + view->GetOriginCol(), t.buildings[wall].y + view->GetOriginRow(),
                       bx, by);
    // Forced, it storms the breach: the wall's cell, 22 pixels up, as a position of its own.
    ASSERT_NE(archer->ChooseTarget(true), 0);
    EXPECT_EQ(archer->targetKind, 4 + 128);
    EXPECT_EQ(archer->target, HandleOf(archer));
    EXPECT_EQ(archer->targetX, bx);
    EXPECT_EQ(archer->targetY, by - 22);
    // Unforced it still fights the guard beside it.
    archer->target = 0;
    EXPECT_NE(archer->ChooseTarget(false), 0);
    EXPECT_EQ(archer->target, HandleOf(guard));
}

TEST_F(SiegeSceneTest, TheLaddersLeadTheArmysMapToTheirCellsAndTheRaisedOneToTheOther) {
    CFuerst& s = PrepareSiege(2);
    ASSERT_TRUE(AttackMainGate(s, g_World.towns[0]));
    s.gateHealth = s.ramHealth = 65536;
    CSiegeScene& scene = view->Siege();
    scene.Leave(true);
    notices.SiegeEntersView(0);
    auto* l0 = dynamic_cast<CLeiterSoldat*>(SoldierOf(scene.ladders[0]));
    auto* l1 = dynamic_cast<CLeiterSoldat*>(SoldierOf(scene.ladders[1]));
    ASSERT_TRUE(l0 && l1) << "both ladders stand at the wall";
    int32_t ac, ar, bc, br, gc, gr;
    ASSERT_TRUE(scene.ViewCell(s.gateCellACol, s.gateCellARow, ac, ar));
    ASSERT_TRUE(scene.ViewCell(s.gateCellBCol, s.gateCellBRow, bc, br));
    const bool beside = scene.ViewCell(s.besideGateCol, s.besideGateRow, gc, gr);
    using Cell = std::pair<int32_t, int32_t>;
    auto source = [&] { return Cell(s.sourceCol, s.sourceRow); };
    // The ladder of side 0 goes up on its cell: the army's way now leads to the other ladder,
    // the cell beside the gate its second source, the tents blocked again.
    l0->direction = s.gateDirection;
    l0->currentCode = SoldierSeq::Stand;
    l0->ChooseNextSequence(l0->GetAnimSet());
    EXPECT_EQ(source(), Cell(bc, br));
    if (beside && s.IsCellPassable(static_cast<uint16_t>(gc), static_cast<uint16_t>(gr), false)) {
        EXPECT_EQ(s.GetDistance(static_cast<uint16_t>(gc), static_cast<uint16_t>(gr)), 1u);
    }
    for (const auto& p : scene.CampPositions())
        EXPECT_GE(s.GetDistance(static_cast<uint16_t>(p[0]), static_cast<uint16_t>(p[1])), 0x7FFFu);
    // A ladder soldier walking to its own ladder cell floods the map from there.
    int32_t px, py;
    view->TileToScreen(ac, ar, px, py);
    l0->x = (px - 80) << 16, l0->y = (py + 44) << 16;
    l0->ChooseTarget(false);
    EXPECT_EQ(source(), Cell(ac, ar));
    // A swordsman making for a ladder does the same.
    s.BuildDistanceMap(static_cast<uint16_t>(bc), static_cast<uint16_t>(br), false);
    auto* sword = dynamic_cast<CSchwertkaempfer*>(scene.ArmyList(0).front());
    ASSERT_NE(sword, nullptr);
    CSoldierCreature* head = Spawn(9, 0x10000, px + 60, py);
    ASSERT_NE(head, nullptr);
    head->placeInLine = 0;
    scene.lineHead[1] = HandleOf(head);
    sword->ladder = HandleOf(l0);
    sword->x = (px - 100) << 16, sword->y = (py + 66) << 16;
    sword->LadderApproach();
    EXPECT_EQ(source(), Cell(ac, ar));
}

TEST_F(SiegeSceneTest, TheMarchPlacesTheArmyByItsPhaseAndTheRetreatBringsTheTownsSwordsmenOut) {
    g_World.towns[0].guardUnits[0] = 3;
    CFuerst& s = PrepareSiege(4);
    ASSERT_TRUE(AttackMainGate(s, g_World.towns[0]));
    CSiegeScene& scene = view->Siege();
    auto enter = [&] {
        scene.Leave(true);
        notices.SiegeEntersView(0);
        ASSERT_TRUE(scene.IsShown());
    };
    // Before the march mark the map grows from the camp's centre and the columns beside it.
    s.marchDuration = 2000, s.marchMark = 1500, s.marchTimer = 1800;
    enter();
    const int32_t cc = s.campCentreCol + view->GetOriginCol(), cr = s.campCentreRow + view->GetOriginRow();
    using Cell = std::pair<int32_t, int32_t>;
    EXPECT_EQ(Cell(s.sourceCol, s.sourceRow), Cell(cc, cr));
    for (int32_t side : {1, -1})
        if (s.IsCellPassable(static_cast<uint16_t>(cc + side), static_cast<uint16_t>(cr), false)) {
            EXPECT_EQ(s.GetDistance(static_cast<uint16_t>(cc + side), static_cast<uint16_t>(cr)), 1u) << side;
        }
    EXPECT_TRUE(scene.Tents().empty()) << "not yet pitched";

    // Past the mark with a building left on its burning way, the army heads for that building.
    const CTown& t = g_World.towns[0];
    const uint32_t wall = FirstWallPiece(t);
    ASSERT_NE(wall, UINT32_MAX);
    SiegeTestAccess::SetWaypoint(s, 0, 900, wall);
    s.nextWaypoint = 0;
    s.marchTimer = 1000;
    enter();
    EXPECT_EQ(Cell(s.sourceCol, s.sourceRow),
              Cell(t.buildings[wall].x + view->GetOriginCol(), t.buildings[wall].y + view->GetOriginRow()));
    EXPECT_FALSE(scene.Tents().empty());
    s.nextWaypoint = SIEGE_NO_WAYPOINT;
    s.waypointCount = 0;

    // The first half of the retreat: the town's swordsmen come out after the army.
    s.marchTimer = 0;
    s.gateOpen = 1;
    s.retreatDuration = 1000, s.retreatTimer = 1500;
    g_World.tick = 20000;
    g_World.princeRelations[0].lastPlunderTick = 0;
    enter();
    EXPECT_EQ(scene.GuardList(0).size(), 3u);
    for (CSoldierCreature* g : scene.GuardList(0))
        EXPECT_TRUE(g->IsGuard());
}

TEST_F(SiegeSceneTest, TheTrebuchetsComeDownTheArmysRoadOneAfterAnotherAsTheRoadClears) {
    CFuerst& s = PrepareSiege(1);
    ASSERT_TRUE(AttackMainGate(s, g_World.towns[0]));
    s.attackers[SIEGE_ENGINES] = UnitValue(4);
    s.ramHealth = s.gateHealth = 65536;
    CSiegeScene& scene = view->Siege();
    scene.Leave(true);
    notices.SiegeEntersView(0);
    ASSERT_NE(scene.Engines().Ram(), nullptr) << "the ram leads the way";
    const auto& engines = scene.Engines().Trebuchets();
    // The first follows once the ram has rolled off the camp's end of the road.
    for (int i = 0; i < 2000 && engines.empty(); ++i)
        Frames(1, 50);
    ASSERT_EQ(engines.size(), 1u) << "one at a time";
    size_t most = 1;
    for (int i = 0; i < 6000 && most < 4; ++i) {
        Frames(1, 50);
        most = std::max(most, engines.size());
    }
    EXPECT_EQ(most, 4u) << "as many as the army has";
    for (CCreature* e : engines)
        EXPECT_EQ(static_cast<CSiegeEngine*>(e)->track, scene.PathIndex()) << "all on the army's road";
    Frames(200, 50);
    EXPECT_LE(engines.size(), 4u);
}

TEST_F(SiegeSceneTest, TheCampsTentsRiseWithTheArrivingArmyAndComeDownSlowlyWhenStruck) {
    CFuerst& s = PrepareSiege(2);
    CSiegeScene& scene = view->Siege();
    // A camp found standing in the siege is there at once, each tent a lasting effect of the
    // camp's look (kind 128, looks 1..4 in turn from the camp count).
    std::vector<CCreature*> tents = scene.Tents();
    ASSERT_FALSE(tents.empty());
    std::set<uint32_t> looks;
    for (CCreature* t : tents) {
        auto* tent = dynamic_cast<CSingleAnim*>(t);
        ASSERT_NE(tent, nullptr);
        EXPECT_EQ(tent->Kind(), 128);
        EXPECT_EQ(tent->alpha, 255);
        looks.insert(tent->GetAnimSet()->parameter);
    }
    EXPECT_EQ(looks.size(), std::min<size_t>(tents.size(), 4));
    const std::vector<std::array<int32_t, 2>> sites = scene.CampPositions();
    // Struck: the camp forgets them, they fade out within about a second and leave the view,
    // and their cells stay off the army's way.
    std::vector<uint32_t> handles;
    for (CCreature* t : tents)
        handles.push_back(HandleOf(t));
    notices.SiegeCampStruck(0);
    EXPECT_TRUE(scene.Tents().empty());
    for (uint32_t h : handles)
        EXPECT_NE(FigureOfHandle(view->Creatures(), h), nullptr) << "not gone at once";
    for (const auto& p : sites)
        EXPECT_GE(s.GetDistance(static_cast<uint16_t>(p[0]), static_cast<uint16_t>(p[1])), 0x7FFFu);
    Frames(40);
    for (uint32_t h : handles)
        EXPECT_EQ(FigureOfHandle(view->Creatures(), h), nullptr) << "faded out";
    // Pitched while the army is still on its way in (the march not yet 64 ticks past its mark),
    // they rise from nothing.
    s.marchDuration = 2000, s.marchMark = 1500, s.marchTimer = 1460;
    notices.SiegeCampShown(0, true);
    tents = scene.Tents();
    ASSERT_FALSE(tents.empty());
    auto* rising = dynamic_cast<CSingleAnim*>(tents.front());
    EXPECT_LT(rising->alpha, 16);
    Frames(40);
    EXPECT_EQ(rising->alpha, 255);
}

// Every generated town map: the storm gathers on land just inside the wall on the side the
// army comes from, on a cell soldiers can step onto and off again.
TEST_F(SiegeSceneTest, InEveryTownTheStormGathersOnLandInsideTheWallOnTheArmysSide) {
    for (uint32_t n = 0; n < 20; ++n) {
        SCOPED_TRACE("town map " + std::to_string(n));
        ASSERT_NO_FATAL_FAILURE(ShowTownOfMap(n));
        CTown& t = g_World.towns[0];
        CFuerst& s = PrepareSiege(6);
        ASSERT_TRUE(view->Siege().IsShown());
        ASSERT_NE(s.rallyCol, SIEGE_NO_CELL);
        const int32_t ox = view->GetOriginCol(), oy = view->GetOriginRow();
        const int32_t rc = s.rallyCol + ox, rr = s.rallyRow + oy;
        EXPECT_TRUE(t.plotMap.IsInsideWall(s.rallyCol, s.rallyRow)) << rc << "," << rr;
        // The soldiers spread round it: no water within two steps.
        for (int32_t dr = -2; dr <= 2; ++dr)
            for (int32_t dc = -1; dc <= 1; ++dc)
                EXPECT_NE(view->GroundKind(rc + dc, rr + dr), 14) << "water beside " << rc << "," << rr;
        // Both the army's way and the figures' steps take the cell.
        EXPECT_TRUE(s.IsCellPassable(uint16_t(rc), uint16_t(rr), false));
        EXPECT_TRUE(view->CanEnterTile(rc, rr, 0)) << rc << "," << rr;
        int32_t ways = 0;
        for (uint8_t d : {32, 96, 160, 224}) {
            int32_t c = rc, r = rr;
            view->StepTile(c, r, d);
            ways += s.IsCellPassable(uint16_t(c), uint16_t(r), false) && view->CanEnterTile(c, r, 0);
        }
        EXPECT_GE(ways, 2) << "a way on and a way off";
        // On the army's side: nearer the camp than the middle of the town is.
        const int32_t cc = s.campCol + ox, cr = s.campRow + oy;
        const int32_t mc = ox + t.plotMap.width / 2, mr = oy + t.plotMap.height / 2;
        const auto iso = [](int32_t c1, int32_t r1, int32_t c2, int32_t r2) {
            return (r1 - r2) * (r1 - r2) + 4 * (c1 - c2) * (c1 - c2);
        };
        EXPECT_LT(iso(rc, rr, cc, cr), iso(mc, mr, cc, cr)) << rc << "," << rr;
    }
}

// Every generated town map: from its camp the army finds its way into the town through the
// gate it attacks while that gate stands open, and finds none while it is shut.
TEST_F(SiegeSceneTest, InEveryTownTheArmyComesInThroughItsGateOnlyWhileTheGateStandsOpen) {
    for (uint32_t n = 0; n < 20; ++n) {
        SCOPED_TRACE("town map " + std::to_string(n));
        ASSERT_NO_FATAL_FAILURE(ShowTownOfMap(n));
        CFuerst& s = ArmyAtTheOpenGate(1);
        notices.SiegeEntersView(0);
        ASSERT_TRUE(view->Siege().IsShown());
        const int32_t ox = view->GetOriginCol(), oy = view->GetOriginRow();
        const int32_t rc = s.rallyCol + ox, rr = s.rallyRow + oy;
        for (uint8_t open : {1, 0}) {
            s.gateOpen = open;
            s.BuildDistanceMap(uint16_t(s.campCol + ox), uint16_t(s.campRow + oy), false);
            if (!open) {
                EXPECT_GE(s.GetDistance(rc, rr), 0x7FFF) << "a way in past the shut gate";
                continue;
            }
            ASSERT_LT(s.GetDistance(rc, rr), 0x7FFF) << "no way in through the open gate";
            // Down the map from the rally point to the camp, the way crosses the gate.
            bool throughGate = false;
            int32_t c = rc, r = rr;
            for (int step = 0; step < 400; ++step) {
                int32_t bc = c, br = r;
                for (uint8_t d : {0, 32, 64, 96, 128, 160, 192, 224}) {
                    int32_t nc = c, nr = r;
                    view->StepTile(nc, nr, d);
                    if (s.GetDistance(nc, nr) < s.GetDistance(bc, br)) bc = nc, br = nr;
                }
                if (bc == c && br == r) break;
                c = bc, r = br;
                throughGate = throughGate || view->UpperKind(c, r) == 47;
            }
            EXPECT_TRUE(throughGate);
            EXPECT_EQ(s.GetDistance(c, r), 1) << "the way ends at the camp, not at " << c << "," << r;
        }
    }
}

// In the second half of the final battle the soldiers who plundered the town come out at the
// rally point one a second, every unit the army has, and go back through the open gate to the
// camp: the point clears for the next, and the way leads out of the town.
TEST_F(SiegeSceneTest, InTheFinalBattleEveryUnitLeavesTheRallyPointThroughTheGateForTheCamp) {
    for (uint32_t n : {0u, 1u}) {
        SCOPED_TRACE("town map " + std::to_string(n));
        ASSERT_NO_FATAL_FAILURE(ShowTownOfMap(n));
        CTown& t = g_World.towns[0];
        CFuerst& s = ArmyAtTheOpenGate(6, 2);
        s.gateHealth = 0;
        s.decided = 1;
        s.attackDuration = 800;
        s.attackTimer = 399;
        notices.SiegeEntersView(0);
        CSiegeScene& scene = view->Siege();
        ASSERT_TRUE(scene.IsShown());
        const int32_t ox = view->GetOriginCol(), oy = view->GetOriginRow();
        // Halfway through the battle the army's goal is its camp again.
        s.BuildDistanceMap(uint16_t(s.campCol + ox), uint16_t(s.campRow + oy), false);
        const int32_t rc = s.rallyCol + ox, rr = s.rallyRow + oy;
        const uint16_t rally = s.GetDistance(rc, rr);
        ASSERT_LT(rally, 0x7FFF) << "the camp is reached from the rally point";
        std::set<CSoldierCreature*> seen, outside;
        for (int frame = 0; frame < 40 * 25; ++frame) {
            Frames(1);
            for (uint8_t k = 0; k < 2; ++k)
                for (CSoldierCreature* f : scene.ArmyList(k)) {
                    seen.insert(f);
                    int32_t c, r;
                    view->ScreenToTile(f->IntX(), f->IntY(), c, r);
                    if (!t.plotMap.IsInsideWall(c - ox, r - oy)) outside.insert(f);
                }
        }
        EXPECT_EQ(scene.ArmyList(0).size(), 6u);
        EXPECT_EQ(scene.ArmyList(1).size(), 2u);
        EXPECT_EQ(seen.size(), 8u) << "every unit came out, and none was put back";
        EXPECT_GE(outside.size(), 6u) << "out of the town through the gate";
        for (uint8_t k = 0; k < 2; ++k)
            for (CSoldierCreature* f : scene.ArmyList(k)) {
                int32_t c, r;
                view->ScreenToTile(f->IntX(), f->IntY(), c, r);
                EXPECT_LT(s.GetDistance(c, r), rally)
                    << "nearer the camp than the rally point: " << c << "," << r;
            }
    }
}

// The army before the real gate it has broken open: the town's swordsmen sally through it one
// after another as the gate's cell clears, never more than the town has, and go on towards the
// army.
TEST_F(SiegeSceneTest, TheTownsSwordsmenSallyThroughTheBrokenGateAsManyAsTheTownHas) {
    for (uint32_t n : {0u, 1u}) {
        SCOPED_TRACE("town map " + std::to_string(n));
        ASSERT_NO_FATAL_FAILURE(ShowTownOfMap(n));
        CTown& t = g_World.towns[0];
        t.guardUnits[0] = 4;
        t.guardUnits[1] = t.guardUnits[2] = t.guardUnits[3] = 0;
        CFuerst& s = ArmyAtTheOpenGate(6);
        s.gateHealth = 1000;
        notices.SiegeEntersView(0);
        CSiegeScene& scene = view->Siege();
        EXPECT_EQ(scene.ArmyList(0).size(), 6u) << "the army stands before the gate";
        while (!scene.GuardList(0).empty())
            view->Creatures().Remove(static_cast<uint16_t>(scene.GuardList(0).back()->index));
        const int32_t ac = s.assaultCol + view->GetOriginCol(), ar = s.assaultRow + view->GetOriginRow();
        std::set<CSoldierCreature*> seen;
        for (int frame = 0; frame < 400; ++frame) {
            Frames(1);
            for (CSoldierCreature* g : scene.GuardList(0)) {
                EXPECT_TRUE(g->IsGuard());
                seen.insert(g);
            }
        }
        ASSERT_GE(seen.size(), 2u) << "nobody sallied";
        size_t onTheGate = 0;
        for (CSoldierCreature* g : scene.GuardList(0)) {
            int32_t c, r;
            g->Cell(c, r);
            onTheGate += c == ac && r == ar;
        }
        EXPECT_LE(onTheGate, 1u) << "they go on towards the army";
        // The army's swordsmen meet them in the gate: the file waits while one of the fight stands
        // on the gate's cell, and never brings more than the town has.
        EXPECT_LE(seen.size(), 4u) << "more swordsmen than the town has";
        if (seen.size() < 4u) {
            EXPECT_TRUE(s.CellAtLeast(static_cast<int16_t>(ac), static_cast<int16_t>(ar), 1))
                << "the file waits with the gate's cell free";
        }
    }
}

} // namespace
