#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "BattleTestSupport.h"
#include "commands/GameCommand.h"
#include "commands/handlers/MilitaryCommands.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "fleet/PrinceRelations.h"
#include "seabattle/Projectile.h"
#include "seabattle/TownBattle.h"
#include "seabattle/TownShipActor.h"
#include "support/TempDir.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/ViewNotify.h"

namespace {

// The figures a shown battle asks for: (type, parameter, direction, x, y).
struct FigureRecorder : CViewNotify {
    struct Figure {
        uint8_t type;
        uint32_t parameter;
        uint8_t direction;
        int32_t x, y;
    };
    std::vector<Figure> figures;
    std::vector<uint32_t> sounds;
    uint32_t SpawnBattleFigure(int32_t x, int32_t y, uint8_t type, uint32_t parameter,
                               uint8_t direction) override {
        figures.push_back({type, parameter, direction, x >> 16, y >> 16});
        return static_cast<uint32_t>(figures.size());
    }
    void BattleSound(uint32_t sound, int32_t, int32_t) override { sounds.push_back(sound); }
    size_t Count(uint8_t type) const {
        size_t n = 0;
        for (const Figure& f : figures)
            n += f.type == type;
        return n;
    }
};

class TownBattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpBattleWorld();
        g_MessageQueue.Reset();
        g_World.tick = 256 * 100;
        for (uint32_t t = 0; t < g_World.townCount; ++t) {
            g_World.towns[t].hiredShip = 0xFFFF;
            g_World.towns[t].treasury = 50000;
        }
    }
    void TearDown() override { TearDownBattleWorld(); }

    uint16_t MakeConvoy(const std::vector<uint16_t>& ships) { return MakeBattleConvoy(ships, nextConvoy++); }
    // A finished tower of kind '0' or '1' at the head of the town's defences.
    static uint16_t Tower(uint8_t town, uint8_t kind, uint8_t x, uint8_t y, uint8_t work = 0) {
        CTown& t = g_World.towns[town];
        const uint16_t e = t.AllocBuildingEntry();
        t.buildings[e] = BuildingEntry{x, y, 255, kind, t.defencesHead, work, 3};
        t.defencesHead = e;
        return e;
    }
    // Merchant 1's hulk against merchant 2's ship hired by town 0 and one tower.
    static CShownSeaBattle* DefendedBattle(uint16_t& attacker, uint16_t& defender, uint8_t defenderType) {
        attacker = MakeBattleShip(1, 3, 200, 300, 12, 4, 60);
        defender = MakeBattleShip(2, defenderType, 200, 300);
        g_World.towns[0].hiredShip = defender;
        Tower(0, '0', 60, 110);
        return StartTownBattle(attacker, 0);
    }
    static CShownSeaBattle* StartTownBattle(uint16_t leader, uint8_t town) {
        const uint8_t slot = g_BattleTable.CreateShownBattle();
        auto* b = static_cast<CShownSeaBattle*>(g_BattleTable.GetBattle(slot));
        if (b) b->SetUp(leader, town);
        return static_cast<CShownSeaBattle*>(g_BattleTable.GetBattle(slot));
    }
    static int CountLetters(uint8_t type) {
        int n = 0;
        for (const PostedMessage& p : g_MessageQueue.posted)
            if (p.letter.type == type) ++n;
        return n;
    }
    static const PlayerMessage* FindLetter(uint8_t type) {
        for (const PostedMessage& p : g_MessageQueue.posted)
            if (p.letter.type == type) return &p.letter;
        return nullptr;
    }
    // Steps the table until the slot is empty or the budget runs out; the steps made.
    static uint32_t RunOut(uint8_t slot, uint32_t budget) {
        uint32_t n = 0;
        while (g_BattleTable.GetBattle(slot) && n < budget) {
            g_BattleTable.RunSteps(160);
            ++n;
        }
        return n;
    }

    TempDir dir;
    uint16_t nextConvoy = 0;
};

} // namespace

TEST_F(TownBattleTest, AnUndefendedTownIsPlunderedAtOnce) {
    const uint16_t a = MakeBattleShip(1, 2, 200, 300);
    MakeConvoy({a});
    g_World.towns[0].classes[CLASS_RICH] = 1000; // a limit well above the treasury
    const int32_t cashBefore = g_World.GetMerchant(1)->cash;
    CShownSeaBattle* b = StartTownBattle(a, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->over, 1);
    EXPECT_EQ(b->lastEventKind, 3);
    EXPECT_EQ(b->winnerSide, 0);
    EXPECT_EQ(b->plunderAmount, 50000u);
    EXPECT_EQ(g_World.GetMerchant(1)->cash, cashBefore + 50000);
    EXPECT_EQ(g_World.GetMerchant(1)->GetPlunderTotal(), 50000);
    EXPECT_EQ(g_World.towns[0].treasury, 0);
    EXPECT_EQ(g_World.towns[0].flags & TOWN_SEA_BATTLE, 0u);
    const PlayerMessage* verl = FindLetter(BRIEFSINN_SEEBELAG_VERL);
    ASSERT_NE(verl, nullptr);
    EXPECT_EQ(verl->U32(8), 50000u);
    EXPECT_EQ(verl->U8(13), 255);
    EXPECT_EQ(verl->U8(15), 1);
    EXPECT_EQ(CountLetters(BRIEFSINN_SEEBELAG_SIEG), 0);
    // The computer's result text goes to it as a letter.
    EXPECT_EQ(CountLetters(BRIEFSINN_SEESCHLACHTTEXT), 1);
}

TEST_F(TownBattleTest, AnUnarmedAttackerIsTurnedAwayWithoutAVictoryLetter) {
    const uint16_t a = MakeBattleShip(1, 2, 200, 300, 0);
    Tower(0, '0', 10, 10);
    CShownSeaBattle* b = StartTownBattle(a, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->over, 1);
    EXPECT_EQ(b->winnerSide, 1);
    EXPECT_EQ(b->lastEventKind, 3);
    EXPECT_EQ(CountLetters(BRIEFSINN_SEEBELAG_SIEG), 0);
    EXPECT_EQ(CountLetters(BRIEFSINN_SEEBELAG_VERL), 0);
    EXPECT_EQ(g_World.towns[0].treasury, 50000);
}

TEST_F(TownBattleTest, ThePlayerAttackingUndefendedReadsThatTheBankWasRobbed) {
    const uint16_t a = MakeBattleShip(0, 2, 200, 300);
    g_World.GetMerchant(0)->aiKind = 0;
    CShownSeaBattle* b = StartTownBattle(a, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->InfoText().find("The town is not being defended"), std::string::npos) << b->InfoText();
    // A second attack within 14 days finds nothing left.
    g_BattleTable.Reset();
    b = StartTownBattle(a, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->InfoText().find("nothing left to plunder"), std::string::npos) << b->InfoText();
    EXPECT_EQ(b->captureWord, 0);
}

TEST_F(TownBattleTest, TowersComeFromTheFirstFourIntactEntries) {
    const uint16_t a = MakeBattleShip(1, 2, 200, 300);
    // Pushed at the head: the last made is walked first.
    Tower(0, '0', 20, 20);
    Tower(0, '1', 21, 20);
    Tower(0, '0', 22, 20, 5); // not finished: skipped
    Tower(0, 'x', 23, 20);    // no tower
    Tower(0, '1', 24, 20);
    Tower(0, '0', 25, 20);
    Tower(0, '0', 26, 20);
    CShownSeaBattle* b = StartTownBattle(a, 0);
    ASSERT_NE(b, nullptr);
    const uint8_t cols[4] = {26, 25, 24, 21};
    const int32_t hp[4] = {196000, 196000, 490000, 490000};
    for (uint8_t t = 0; t < 4; ++t) {
        EXPECT_EQ(b->towerCol[t], cols[t]) << int(t);
        EXPECT_EQ(b->towerHitPoints[t], hp[t]) << int(t);
        EXPECT_EQ(b->towerState[t], 10);
    }
    // Cell (26, 20): x = (2 * 26 + 0 + 1) * 17, y = 20 * 17 - 34.
    EXPECT_EQ(b->towerX[0], 53 * 17);
    EXPECT_EQ(b->towerY[0], 20 * 17 - 34);
    EXPECT_EQ(b->over, 0);
    EXPECT_NE(g_World.towns[0].flags & TOWN_SEA_BATTLE, 0u);
}

TEST_F(TownBattleTest, AComputerAttackOnATowerRunsToItsEndAndIsSettled) {
    auto run = [this]() {
        SetUp();
        const uint16_t a = MakeBattleShip(1, 3, 200, 300, 12, 4, 60);
        const uint16_t c = MakeBattleShip(1, 3, 200, 300, 12, 4, 60);
        MakeConvoy({a, c});
        Tower(0, '0', 60, 110);
        CShownSeaBattle* b = StartTownBattle(a, 0);
        EXPECT_NE(b, nullptr);
        if (!b) return std::vector<uint8_t>{};
        EXPECT_EQ(b->fastMode, 1);
        EXPECT_EQ(b->shipCount[0], 2);
        const uint8_t slot = static_cast<uint8_t>(b->slot);
        std::vector<uint8_t> mid;
        for (int i = 0; i < 30 && g_BattleTable.GetBattle(slot); ++i)
            g_BattleTable.RunSteps(160);
        mid = SaveBattleTable();
        RunOut(slot, 20000);
        EXPECT_EQ(g_BattleTable.GetBattle(slot), nullptr);
        return mid;
    };
    const std::vector<uint8_t> first = run();
    const int verl = CountLetters(BRIEFSINN_SEEBELAG_VERL), sieg = CountLetters(BRIEFSINN_SEEBELAG_SIEG);
    EXPECT_EQ(verl + sieg, 1);
    const int32_t treasury = g_World.towns[0].treasury;
    TearDown();
    const std::vector<uint8_t> second = run();
    EXPECT_EQ(first, second);
    EXPECT_EQ(g_World.towns[0].treasury, treasury);
}

TEST_F(TownBattleTest, TheTowerFiresOnlyWithinRangeAndNotThroughItsOwnShips) {
    uint16_t a = 0, d = 0;
    CShownSeaBattle* b = DefendedBattle(a, d, 2);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->shipCount[1], 1);
    CShipActor* att = b->GetActor(b->firstActor);
    CShipActor* def = b->GetActor(b->firstActorSide1);
    const int32_t tx = b->towerX[0], ty = b->towerY[0];
    auto place = [](CShipActor* s, int32_t x, int32_t y) {
        s->motion.Init(static_cast<int16_t>(x), static_cast<int16_t>(y), 0);
        s->motion.stepX = s->motion.stepY = 0;
    };
    struct Case {
        int32_t ax, ay, dx, dy;
        bool fires;
    } cases[] = {
        {tx + 700, ty, tx - 300, ty + 400, true},  // in range, own ship elsewhere
        {tx + 730, ty, tx - 300, ty + 400, false}, // beyond 720
        {tx + 600, ty, tx + 300, ty, true},        // own ship short of the impact point
        {tx + 600, ty, tx + 650, ty + 2, false},   // own ship just beyond the target
        {tx + 300, ty, tx + 600, ty + 300, true},  // own ship off the line
    };
    for (const Case& c : cases) {
        place(att, c.ax, c.ay);
        place(def, c.dx, c.dy);
        b->towerReload[0] = 0;
        b->fastMode = 1;
        const int32_t before = att->Ship()->condition;
        b->TowerStep(0);
        EXPECT_EQ(b->towerReload[0] == 150, c.fires) << c.ax - tx << "," << c.dx - tx;
        EXPECT_EQ(att->Ship()->condition < before, c.fires);
    }
    // In fast mode a loading tower counts down sixteen steps at a time.
    b->towerReload[0] = 150;
    b->TowerStep(0);
    EXPECT_EQ(b->towerReload[0], 134);
    b->towerReload[0] = 10;
    b->TowerStep(0);
    EXPECT_EQ(b->towerReload[0], 0);
}

TEST_F(TownBattleTest, AFallenTowerSchedulesItsFireAndLeavesTheFight) {
    const uint16_t a = MakeBattleShip(1, 3, 200, 300, 12, 4, 60);
    Tower(0, '0', 60, 110);
    CShownSeaBattle* b = StartTownBattle(a, 0);
    ASSERT_NE(b, nullptr);
    b->DamageTower(0, 1000);
    EXPECT_EQ(b->towerHitPoints[0], 195000);
    EXPECT_EQ(g_EventQueue.CountActive(), 0u);
    b->DamageTower(0, 195000);
    EXPECT_EQ(b->towerHitPoints[0], 0);
    EXPECT_EQ(b->towerX[0], -1);
    EXPECT_EQ(b->lastEventKind, 1);
    ASSERT_EQ(g_EventQueue.CountActive(), 1u);
    // With no ship and no tower, side 1 is out and the attacker wins at the next steps.
    const uint8_t slot = static_cast<uint8_t>(b->slot);
    RunOut(slot, 100);
    EXPECT_EQ(g_BattleTable.GetBattle(slot), nullptr);
    EXPECT_EQ(CountLetters(BRIEFSINN_SEEBELAG_VERL), 1);
}

TEST_F(TownBattleTest, ASavedTownBattleLoadsAndGoesOnAlike) {
    const uint16_t a = MakeBattleShip(1, 3, 200, 300, 12, 4, 60);
    const uint16_t d = MakeBattleShip(2, 1, 200, 300);
    g_World.towns[0].hiredShip = d;
    Tower(0, '1', 60, 110);
    CShownSeaBattle* b = StartTownBattle(a, 0);
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < 2; ++i)
        g_BattleTable.RunSteps(160);
    ASSERT_NE(g_BattleTable.GetBattle(b->slot), nullptr);
    b->DamageTower(0, 100);
    const std::vector<uint8_t> saved = SaveBattleTable();
    {
        ByteReader in(saved.data(), saved.size());
        ASSERT_TRUE(g_BattleTable.Load(in, BATTLE_SAVE_VERSION));
    }
    auto* loaded = static_cast<CShownSeaBattle*>(g_BattleTable.GetBattle(0));
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->IsTownBattle());
    EXPECT_EQ(loaded->relayoutPending, 1);
    EXPECT_EQ(loaded->towerHitPoints[0], 489900);
    EXPECT_EQ(SaveBattleTable(), saved);
    g_BattleTable.RunSteps(16);
    EXPECT_EQ(loaded->relayoutPending, 0);
    EXPECT_EQ(loaded->towerX[0], (2 * 60 + 0 + 1) * 17);
    EXPECT_NE(loaded->towerObject[0], SCENE_NONE);
    EXPECT_NE(loaded->areaObject, SCENE_NONE);
    // A truncated record is refused and leaves an empty table.
    std::vector<uint8_t> cut(saved.begin(), saved.begin() + static_cast<long>(saved.size() / 2));
    ByteReader in(cut.data(), cut.size());
    EXPECT_FALSE(g_BattleTable.Load(in, BATTLE_SAVE_VERSION));
    EXPECT_EQ(g_BattleTable.GetBattle(0), nullptr);
}

TEST_F(TownBattleTest, ASaveDuringTheOutriggerCountdownHandsSideOneToTheComputer) {
    const uint16_t a = MakeBattleShip(1, 3, 200, 300, 12, 4, 60);
    Tower(0, '1', 60, 110);
    CShownSeaBattle* b = StartTownBattle(a, 0);
    ASSERT_NE(b, nullptr);
    b->computerControlled[1] = 0;
    b->outriggerLostCountdown = 200;
    const std::vector<uint8_t> saved = SaveBattleTable();
    EXPECT_EQ(b->computerControlled[1], 0); // the running battle is unchanged
    ByteReader in(saved.data(), saved.size());
    ASSERT_TRUE(g_BattleTable.Load(in, BATTLE_SAVE_VERSION));
    auto* loaded = static_cast<CShownSeaBattle*>(g_BattleTable.GetBattle(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->computerControlled[1], 1);
    EXPECT_EQ(loaded->outriggerLostCountdown, 0);
}

TEST_F(TownBattleTest, AttackersTargetTowersInOrderOnceNoShipIsLeft) {
    const uint16_t a = MakeBattleShip(1, 3, 200, 300, 12, 4, 60);
    Tower(0, '0', 62, 110);
    Tower(0, '0', 61, 110);
    Tower(0, '0', 60, 110);
    CShownSeaBattle* b = StartTownBattle(a, 0);
    ASSERT_NE(b, nullptr);
    auto* s = static_cast<CShownShipActor*>(b->GetActor(b->firstActor));
    s->startDelay = 0;
    for (uint8_t t = 0; t < 3; ++t) {
        s->ChooseTarget();
        EXPECT_EQ(s->target, TowerTarget(t)) << int(t);
        b->DamageTower(t, 1000000);
    }
    s->ChooseTarget();
    EXPECT_EQ(s->target, 0xFFFF);
}

TEST_F(TownBattleTest, ThePathGridFloodsFromTheNearestWaterAndSaturates) {
    const uint16_t a = MakeBattleShip(1, 3, 200, 300, 12, 4, 60);
    Tower(0, '0', 60, 110);
    CShownSeaBattle* b = StartTownBattle(a, 0);
    ASSERT_NE(b, nullptr);
    auto* s = static_cast<CShownShipActor*>(b->GetActor(b->firstActor));
    // Land everywhere but a frame: the goal cell (land) moves to the nearest water.
    std::fill(std::begin(b->landGrid), std::end(b->landGrid), uint8_t{1});
    for (int c = 10; c < 20; ++c)
        for (int r = 10; r < 20; ++r)
            b->landGrid[c * 64 + r] = 0;
    int32_t gx, gy;
    CShownSeaBattle::ToGridCell(15 * 68, 15 * 3842 / 64 + 10, gx, gy);
    ASSERT_EQ(b->landGrid[gx * 64 + gy], 0);
    b->landGrid[16 * 64 + 15] = 1; // a pond inside, east of the goal
    s->BuildPathGrid(static_cast<int16_t>(15 * 68), static_cast<int16_t>(15 * 3842 / 64 + 10));
    EXPECT_EQ(s->pathGrid[16 * 64 + 15], 1);
    EXPECT_EQ(s->pathGrid[15 * 64 + 15], 0);
    // The pond is closed in: the outer water is never reached.
    EXPECT_EQ(s->pathGrid[0], 255);
    // Open water: two per straight step, three per diagonal one, never past 254.
    std::fill(std::begin(b->landGrid), std::end(b->landGrid), uint8_t{1});
    s->BuildPathGrid(0, 0);
    EXPECT_EQ(s->pathGrid[0], 1);
    EXPECT_EQ(s->pathGrid[1 * 64 + 0], 3);
    EXPECT_EQ(s->pathGrid[1 * 64 + 1], 4);
    EXPECT_EQ(s->pathGrid[2 * 64 + 1], 6);
    EXPECT_EQ(s->pathGrid[63 * 64 + 63], 190);
    // A winding channel longer than the values reach: its far end stays at 254.
    std::fill(std::begin(b->landGrid), std::end(b->landGrid), uint8_t{0});
    auto water = [&](int c, int r) { b->landGrid[c * 64 + r] = 1; };
    for (int c = 0; c < 64; ++c)
        water(c, 0), water(c, 10), water(c, 20);
    for (int r = 0; r <= 10; ++r)
        water(63, r), water(0, r + 10);
    s->BuildPathGrid(0, 0);
    EXPECT_EQ(s->pathGrid[63 * 64 + 20], 254);
    EXPECT_EQ(s->pathGrid[62 * 64 + 20], 254);
    EXPECT_EQ(s->pathGrid[30 * 64 + 0], 61);
    EXPECT_EQ(s->pathGrid[30 * 64 + 5], 0);
}

TEST_F(TownBattleTest, LandNearAShipMarksItsHeadingsAndPushesItOff) {
    const uint16_t a = MakeBattleShip(1, 3, 200, 300, 12, 4, 60);
    Tower(0, '0', 60, 110);
    CPlotMap& map = g_World.towns[0].plotMap;
    map.width = 80;
    map.height = 200;
    map.cells.assign(80 * 200, 6); // water
    for (int32_t col = 40; col < 80; ++col)
        for (int32_t row = 0; row < 200; ++row)
            map.cells[static_cast<size_t>(map.CellIndex(col, row))] = 1;
    CShownSeaBattle* b = StartTownBattle(a, 0);
    ASSERT_NE(b, nullptr);
    int32_t px, py;
    townbattle::TileToScreen(40, 100, px, py);
    int32_t gx, gy;
    CShownSeaBattle::ToGridCell(px, py * 17 / 11, gx, gy);
    EXPECT_FALSE(b->IsWaterGridCell(gx, gy));
    townbattle::TileToScreen(20, 100, px, py);
    CShownSeaBattle::ToGridCell(px, py * 17 / 11, gx, gy);
    EXPECT_TRUE(b->IsWaterGridCell(gx, gy));
    // A ship far from the shore is left alone.
    CShipActor* s = b->GetActor(b->firstActor);
    s->motion.Init(600, 1500, 64);
    s->motion.speed = 100000;
    const int32_t x0 = s->motion.x;
    b->PushOffLand(s->actorNo);
    EXPECT_EQ(s->motion.x, x0);
    // A ship whose centre is on the land is pushed west, back to the water.
    townbattle::TileToScreen(41, 100, px, py);
    s->motion.Init(static_cast<int16_t>(px), static_cast<int16_t>(py * 17 / 11), 64);
    s->motion.speed = 100000;
    const int32_t x1 = s->motion.x;
    b->PushOffLand(s->actorNo);
    EXPECT_LT(s->motion.x, x1);
    EXPECT_LT(s->motion.speed, 100000);
    // The formation keeps every ship on the water.
    b->PlaceFormation();
    for (uint16_t n = 0; n < b->actorCount; ++n) {
        const CShipActor* m = b->GetActor(n);
        int32_t col, row;
        townbattle::ScreenToTile(m->motion.IntX(), m->motion.IntY() * 11 / 17, col, row);
        EXPECT_TRUE(b->IsWaterCell(col, row)) << col << "," << row;
    }
}

TEST_F(TownBattleTest, CommandOrderToATowerIsAcceptedOnlyAtATown) {
    const uint16_t a = MakeBattleShip(1, 3, 200, 300, 12, 4, 60);
    Tower(0, '0', 60, 110);
    CShownSeaBattle* b = StartTownBattle(a, 0);
    ASSERT_NE(b, nullptr);
    GameCommand order =
        command_detail::Make(CMD_BATTLE_ATTACK, b->slot | (uint32_t{TowerTarget(0)} << 16), 0, 1);
    ExecuteBattleAttackTarget(order);
    EXPECT_EQ(b->GetActor(0)->target, TowerTarget(0));
    // A tower that has fallen, or one that is not there, is no target.
    b->GetActor(0)->target = 0xFFFF;
    order = command_detail::Make(CMD_BATTLE_ATTACK, b->slot | (uint32_t{TowerTarget(1)} << 16), 0, 1);
    ExecuteBattleAttackTarget(order);
    EXPECT_EQ(b->GetActor(0)->target, 0xFFFF);
}

TEST_F(TownBattleTest, PlunderTakesBankAndGoodsAndThenPausesForFourteenDays) {
    CTown& t = g_World.towns[1];
    t.treasury = 1000;
    t.classes[CLASS_RICH] = 0;
    t.classes[CLASS_WEALTHY] = 0;
    t.classes[CLASS_POOR] = 1000; // limit 16000
    for (int32_t& s : t.goods.stock)
        s = 0;
    t.goods.stock[GOOD_WINE] = 10000;
    CPrinceRelations& r = g_World.princeRelations[1];
    r.town = 1;
    uint32_t money = 0;
    uint16_t kontors = 0;
    // The prince's army: 20000 units of room, the limit holds.
    ASSERT_TRUE(r.PlunderTown(money, kontors, 0xFFFF));
    EXPECT_EQ(money, 1000u);
    EXPECT_EQ(t.treasury, 0);
    EXPECT_EQ(t.goods.stock[GOOD_WINE] % 200, 0);
    EXPECT_LT(t.goods.stock[GOOD_WINE], 10000);
    const double taken = (10000 - t.goods.stock[GOOD_WINE]) * static_cast<double>(GetBasePrice(GOOD_WINE));
    EXPECT_LE(taken + money, 16000.0);
    EXPECT_EQ(r.lastPlunderTick, g_World.tick / 256 * 256);
    // Within 14 days nothing more.
    g_World.tick += 256 * 14;
    EXPECT_FALSE(r.PlunderTown(money, kontors, 0xFFFF));
    EXPECT_EQ(money, 0u);
    g_World.tick += 256;
    t.treasury = 0;
    t.goods.stock[GOOD_WINE] = 0;
    EXPECT_FALSE(r.PlunderTown(money, kontors, 0xFFFF)); // nothing to take
}

// The prince's army takes goods counted by the barrel only, from its human merchants' kontors
// and then from the town, never from a computer merchant's kontor, and carries 20000 units.
TEST_F(TownBattleTest, TheArmyTakesBarrelsFromHumansAndTheTownAndCarriesItsLoadOnly) {
    ASSERT_TRUE(IsBarrelGood(GOOD_WINE));
    ASSERT_FALSE(IsBarrelGood(GOOD_GRAIN));
    CTown& t = g_World.towns[1];
    t.treasury = 0;
    t.classes[CLASS_RICH] = 100000; // a limit far above what the army carries
    for (int32_t& s : t.goods.stock)
        s = 0;
    t.goods.stock[GOOD_GRAIN] = 400000;
    t.goods.stock[GOOD_WINE] = 100000;
    g_World.merchants[1].aiKind = 0;
    g_World.merchants[2].aiKind = 1;
    ASSERT_NE(g_World.GetOrCreateKontor(1, 1, true), nullptr);
    ASSERT_NE(g_World.GetOrCreateKontor(2, 1, true), nullptr);
    for (uint32_t k = t.kontorChainHead; k < g_World.kontorCapacity; k = g_World.kontors[k].nextInTown)
        for (int32_t& s : g_World.kontors[k].goods.stock)
            s = 0;
    CKontor& human = *g_World.GetOrCreateKontor(1, 1, false);
    CKontor& computer = *g_World.GetOrCreateKontor(2, 1, false);
    for (CKontor* k : {&human, &computer}) {
        k->goods.stock[GOOD_WINE] = 6000;
        k->goods.stock[GOOD_GRAIN] = 20000;
    }
    CPrinceRelations& r = g_World.princeRelations[1];
    r.town = 1;
    uint32_t money = 0;
    uint16_t kontors = 0;
    ASSERT_TRUE(r.PlunderTown(money, kontors, 0xFFFF));
    EXPECT_EQ(human.goods.stock[GOOD_WINE], 0);
    EXPECT_EQ(human.goods.stock[GOOD_GRAIN], 20000);
    EXPECT_EQ(computer.goods.stock[GOOD_WINE], 6000);
    EXPECT_EQ(computer.goods.stock[GOOD_GRAIN], 20000);
    EXPECT_EQ(t.goods.stock[GOOD_GRAIN], 400000);
    EXPECT_EQ(t.goods.stock[GOOD_WINE], 100000 - (20000 - 6000));
}

TEST_F(TownBattleTest, PlunderFillsTheConvoysShipsOneAfterTheOther) {
    CTown& t = g_World.towns[1];
    t.treasury = 0;
    for (int32_t& s : t.goods.stock)
        s = 0;
    t.goods.stock[GOOD_BEER] = 100000;
    const uint16_t a = MakeBattleShip(1, 0, 300, 300);
    const uint16_t c = MakeBattleShip(1, 0, 300, 300);
    MakeConvoy({a, c});
    CShip& sa = g_FleetManager.ships[a];
    CShip& sc = g_FleetManager.ships[c];
    const int32_t roomA = sa.capacity - sa.fixedLoad - sa.load;
    CPrinceRelations& r = g_World.princeRelations[1];
    r.town = 1;
    uint32_t money = 0;
    uint16_t kontors = 0;
    ASSERT_TRUE(r.PlunderTown(money, kontors, sa.convoy));
    EXPECT_EQ(sa.cargo[GOOD_BEER], roomA - roomA % 200);
    EXPECT_GT(sc.cargo[GOOD_BEER], 0);
    EXPECT_EQ(100000 - t.goods.stock[GOOD_BEER], sa.cargo[GOOD_BEER] + sc.cargo[GOOD_BEER]);
}

TEST_F(TownBattleTest, ShowingTheBattleChangesNothingItDecides) {
    auto run = [this](bool shown) {
        SetUp();
        const uint16_t a = MakeBattleShip(1, 3, 200, 300, 12, 4, 60);
        const uint16_t d = MakeBattleShip(2, 1, 200, 300);
        g_World.towns[0].hiredShip = d;
        Tower(0, '0', 60, 110);
        CShownSeaBattle* b = StartTownBattle(a, 0);
        std::vector<std::vector<uint8_t>> states;
        if (!b) return states;
        const uint8_t slot = static_cast<uint8_t>(b->slot);
        for (int i = 0; i < 40 && g_BattleTable.GetBattle(slot); ++i) {
            g_BattleTable.shownBattle = shown ? slot : BATTLE_NONE;
            g_BattleTable.RunSteps(32);
            states.push_back(SaveBattleTable());
        }
        g_BattleTable.shownBattle = BATTLE_NONE;
        return states;
    };
    const auto unseen = run(false);
    TearDown();
    const auto seen = run(true);
    ASSERT_FALSE(unseen.empty());
    EXPECT_EQ(unseen, seen);
}

TEST_F(TownBattleTest, AReinforcementEntersAtTheEdgeAheadOfItsSide) {
    const uint16_t a = MakeBattleShip(1, 3, 200, 300, 12, 4, 60);
    Tower(0, '1', 60, 110);
    CShownSeaBattle* b = StartTownBattle(a, 0);
    ASSERT_NE(b, nullptr);
    const uint16_t r1 = MakeBattleShip(1, 2, 200, 300), r2 = MakeBattleShip(1, 2, 200, 300);
    const uint16_t rc = MakeConvoy({r1, r2});
    b->AddReinforcement(r1);
    EXPECT_EQ(b->shipCount[0], 3);
    EXPECT_EQ(b->firstActor, 1);
    EXPECT_EQ(b->nextSlot[2], 0);
    const CShipActor* first = b->GetActor(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->motion.IntX(), 2176);
    EXPECT_EQ(first->motion.IntY(), 20);
    EXPECT_EQ(first->motion.HeadingByte(), 128);
    // The second ship finds the first one's place taken and moves along the edge.
    EXPECT_NE(b->GetActor(2)->motion.IntX(), 2176);
    b->reinforcementConvoys.push_back(rc); // the same convoy twice stays listed twice
    const std::vector<uint8_t> saved = SaveBattleTable();
    EXPECT_FALSE(saved.empty());
    RunOut(static_cast<uint8_t>(b->slot), 20000);
    EXPECT_EQ(g_BattleTable.GetBattle(0), nullptr);
}

// A shot into a tower of the shown battle throws the impact and its splinters; the fall plays the
// collapse once. Unshown, nothing is drawn.
TEST_F(TownBattleTest, TowerHitsAndTheCollapseAreDrawnWhenShown) {
    FigureRecorder view;
    SetViewNotify(&view);
    struct Unset {
        ~Unset() {
            g_BattleTable.Reset();
            SetViewNotify(nullptr);
        }
    } unset;
    const uint16_t a = MakeBattleShip(1, 3, 200, 300, 12, 4, 60);
    Tower(0, '0', 60, 110);
    CShownSeaBattle* b = StartTownBattle(a, 0);
    ASSERT_NE(b, nullptr);
    const int32_t tx = b->towerX[0], ty = b->towerY[0];
    int32_t taken = 0;
    // The shot's power as it flies; the splinters go by it.
    auto shoot = [&](int32_t power) {
        const uint16_t slot = b->AllocShotSlot();
        b->projectiles[slot] = std::make_unique<CProjectile>(
            slot, static_cast<int16_t>(tx + 200), static_cast<int16_t>(ty), static_cast<int16_t>(tx - 10),
            static_cast<int16_t>(ty), power, 1, b, 0, 0xFFFF, 8);
        const int32_t flying = b->projectiles[slot]->power;
        taken += flying;
        view.figures.clear(); // the shot's own figures
        b->onCollision(b->towerObject[0], b->projectiles[slot]->collisionObject);
        EXPECT_EQ(b->projectiles[slot], nullptr);
        return flying;
    };
    shoot(9000); // unseen
    EXPECT_TRUE(view.figures.empty());
    g_BattleTable.shownBattle = static_cast<uint8_t>(b->slot);
    for (const int32_t power : {9000, 1000}) {
        const int32_t flying = shoot(power);
        const size_t splinters = static_cast<size_t>(std::max(flying / 2800, 1));
        ASSERT_EQ(view.Count(18), 1u) << power;
        EXPECT_EQ(view.figures[0].parameter, 0x100020u);
        EXPECT_EQ(view.figures[0].direction, 32);
        EXPECT_EQ(view.figures[0].x, tx);
        EXPECT_EQ(view.figures[0].y, ty * 11 / 17);
        EXPECT_EQ(view.Count(19), splinters) << power;
    }
    EXPECT_EQ(b->towerHitPoints[0], 196000 - taken);
    view.figures.clear();
    b->DamageTower(0, 196000);
    ASSERT_EQ(view.figures.size(), 1u);
    EXPECT_EQ(view.figures[0].type, 18);
    EXPECT_EQ(view.figures[0].parameter, 0x400030u);
    EXPECT_EQ(view.figures[0].direction, 32);
    EXPECT_EQ(view.figures[0].x, tx);
    EXPECT_EQ(view.sounds.back(), 61100u);
}

// The broadside turn: the beam nearer the heading, the other beam when that one is blocked, and
// the least blocked heading out to the nearest free one when the chosen one is blocked at all.
TEST_F(TownBattleTest, TheBroadsideTurnSteersClearOfBlockedHeadings) {
    const uint16_t a = MakeBattleShip(1, 3, 200, 300, 12, 4, 60);
    Tower(0, '0', 60, 110);
    CShownSeaBattle* b = StartTownBattle(a, 0);
    ASSERT_NE(b, nullptr);
    CShipActor* s = b->GetActor(b->firstActor);
    s->motion.Init(1500, 1500, 64);
    struct Case {
        std::vector<std::pair<uint8_t, uint8_t>> blocked;
        uint8_t heading;
    };
    const Case cases[] = {
        {{}, 64},           // a target to the north lies on the port beam
        {{{64, 200}}, 192}, // that beam is blocked, the other is open
        // Both blocked: the least blocked heading out to the first free one beside it.
        {{{64, 200}, {192, 250}, {63, 150}, {65, 140}, {62, 150}, {66, 130}, {61, 150}, {67, 120}}, 68},
        {{{64, 100}, {63, 100}, {65, 100}}, 66},
    };
    for (const Case& c : cases) {
        std::memset(s->motion.blocked, 0, sizeof s->motion.blocked);
        for (const auto& [h, v] : c.blocked)
            s->motion.blocked[h] = v;
        EXPECT_EQ(s->BroadsideHeading(0, -100), c.heading) << c.blocked.size();
    }
}

// Before a town a computer's ship fires at any enemy ship in its window, surrendered or not, and
// a tower nearer on the same beam is fired at instead.
TEST_F(TownBattleTest, TownGunneryFiresAtSurrenderedShipsAndTheNearerTower) {
    uint16_t a = 0, d = 0;
    CShownSeaBattle* b = DefendedBattle(a, d, 1);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->computerControlled[0], 1);
    b->fastMode = 1;
    CShipActor* s = b->GetActor(b->firstActor);
    CShipActor* e = b->GetActor(b->firstActorSide1);
    ASSERT_NE(e, nullptr);
    const int32_t tx = b->towerX[0], ty = b->towerY[0];
    // The defender 300 units to starboard of a ship heading north, surrendered.
    s->motion.Init(static_cast<int16_t>(tx - 1000), static_cast<int16_t>(ty + 1000), 0);
    e->motion.Init(static_cast<int16_t>(tx - 700), static_cast<int16_t>(ty + 1000), 0);
    e->flags |= ACTOR_SURRENDERED;
    // Neither able to board it nor with room to plunder it: only the guns are left.
    g_FleetManager.ships[d].crew = 200;
    g_FleetManager.ships[a].capacity = 0;
    s->reload[0] = s->reload[1] = 0;
    const int32_t before = g_FleetManager.ships[d].condition;
    s->AimAndFire(0);
    EXPECT_EQ(s->reload[1], 150);
    EXPECT_LT(g_FleetManager.ships[d].condition, before);
    EXPECT_EQ(b->hitCount[0], 255);
    // Now the tower lies nearer on that beam than the ship: the tower takes the broadside.
    s->motion.Init(static_cast<int16_t>(tx - 200), static_cast<int16_t>(ty), 0);
    e->motion.Init(static_cast<int16_t>(tx + 100), static_cast<int16_t>(ty), 0);
    s->reload[1] = 0;
    const int32_t shipHull = g_FleetManager.ships[d].condition, towerHp = b->towerHitPoints[0];
    s->AimAndFire(0);
    EXPECT_EQ(s->reload[1], 150);
    EXPECT_LT(b->towerHitPoints[0], towerHp);
    EXPECT_EQ(g_FleetManager.ships[d].condition, shipHull);
}

// An outrigger that fled and let the town fall costs its merchant a letter that names him as the
// record does: his sex byte (not 0 for a man) and his names.
TEST_F(TownBattleTest, AFledOutriggersMerchantIsWrittenToAsHeIs) {
    for (const uint8_t male : {uint8_t{1}, uint8_t{0}}) {
        SetUp();
        g_World.GetMerchant(2)->male = male;
        uint16_t a = 0, d = 0;
        CShownSeaBattle* b = DefendedBattle(a, d, 1);
        ASSERT_NE(b, nullptr);
        b->GetActor(b->firstActorSide1)->flags |= ACTOR_GONE;
        b->decisionCountdown[0] = 0;
        b->Finish(0);
        const PlayerMessage* letter = FindLetter(BRIEFSINN_AUSLIEGERSHIP);
        ASSERT_NE(letter, nullptr) << int(male);
        EXPECT_EQ(letter->U16(8), male);
        EXPECT_EQ(letter->U16(10), g_World.GetMerchant(2)->firstName);
        TearDown();
    }
}
