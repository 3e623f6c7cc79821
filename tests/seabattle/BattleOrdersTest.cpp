// The player's side of a shown battle: command 150, the orders and their masks, the battle
// keys, the button word and the surrender test, with a view that records what it is told.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "2DLib/FrameClock.h"
#include "BattleTestSupport.h"
#include "commands/CommandExecutor.h"
#include "commands/GameCommand.h"
#include "commands/handlers/MilitaryCommands.h"
#include "world/ViewNotify.h"

namespace {

class RecordingView : public CViewNotify {
public:
    uint32_t SpawnBattleFigure(int32_t x, int32_t y, uint8_t type, uint32_t parameter,
                               uint8_t direction) override {
        const uint32_t h = ++next;
        spawned.push_back({h, x, y, type, parameter, direction});
        directions[h] = direction;
        return h;
    }
    void ReleaseBattleFigure(uint32_t figure) override { released.push_back(figure); }
    int32_t FigureDirection(uint32_t figure) const override {
        const auto it = directions.find(figure);
        return it == directions.end() ? -1 : it->second;
    }
    void MoveShipFigure(uint32_t figure, int32_t, int32_t, uint8_t direction, uint8_t) override {
        directions[figure] = direction;
    }
    int32_t EffectFrame(uint32_t figure) const override {
        const auto it = frames.find(figure);
        return it == frames.end() ? 0 : it->second;
    }
    void DisturbWater(int32_t, int32_t) override { ++ripples; }
    bool AmbientFiguresShown() const override { return true; }
    bool TakeBattleKey(uint32_t key) override { return keys.erase(key) != 0; }
    uint32_t ShipMenuSelection(std::vector<uint16_t>& ships) override {
        ships = menu;
        return stamp;
    }
    void EnterOpenSeaBattle(int32_t, int32_t) override { ++entered; }

    struct Spawn {
        uint32_t handle;
        int32_t x, y;
        uint8_t type;
        uint32_t parameter;
        uint8_t direction;
    };
    size_t Count(uint8_t type, uint32_t kind) const {
        size_t n = 0;
        for (const Spawn& s : spawned)
            n += s.type == type && (s.parameter & 0xFF) == kind;
        return n;
    }

    uint32_t next = 0;
    std::vector<Spawn> spawned;
    std::vector<uint32_t> released;
    std::map<uint32_t, int32_t> directions;
    std::map<uint32_t, int32_t> frames;
    std::set<uint32_t> keys;
    std::vector<uint16_t> menu;
    uint32_t stamp = 1;
    int32_t ripples = 0;
    int32_t entered = 0;
};

class BattleOrdersTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpBattleWorld();
        SetViewNotify(&view);
        g_Session.outgoing.count = 0;
    }
    void TearDown() override {
        TearDownBattleWorld();
        SetViewNotify(nullptr);
        g_Session.outgoing.count = 0;
        g_FrameClock.ResetAll();
    }

    uint16_t MakeConvoy(const std::vector<uint16_t>& ships) { return MakeBattleConvoy(ships, nextConvoy++); }

    // The local player's `own` ships against one ship of merchant 1 (pirates with 255), the
    // player in command.
    CSeaBattle* PlayerBattle(uint32_t own, uint8_t enemyOwner = 1) {
        std::vector<uint16_t> ships;
        for (uint32_t i = 0; i < own; ++i)
            ships.push_back(MakeBattleShip(0, 1, 500, 500));
        if (own > 1) MakeConvoy(ships);
        const uint16_t enemy = MakeBattleShip(enemyOwner, 2, 520, 500);
        CSeaBattle* b = StartLoneBattle(ships[0], enemy);
        if (!b) return nullptr;
        b->SetPlayerControl(0, 0);
        g_Session.outgoing.count = 0;
        return b;
    }

    void SelectSide(CSeaBattle* b, uint8_t side) {
        b->selection.clear();
        for (uint16_t n = b->SideHead(side); n != SCENE_NONE; n = b->nextSlot[n])
            b->selection.push_back(b->GetActor(n));
        b->selectionCount = static_cast<uint16_t>(b->selection.size());
    }

    std::vector<GameCommand> Sent() const {
        return {g_Session.outgoing.commands, g_Session.outgoing.commands + g_Session.outgoing.count};
    }

    RecordingView view;
    uint16_t nextConvoy = 0;
};

} // namespace

TEST_F(BattleOrdersTest, TakingCommandHandsTheSideToThePlayerAndShowsTheBattle) {
    const uint16_t a = MakeBattleShip(0, 1, 500, 500);
    const uint16_t e = MakeBattleShip(1, 2, 520, 500);
    CSeaBattle* b = StartLoneBattle(a, e);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->decisionCountdown[0], 250);
    // Handed to the computer first (the box ran out), then taken back.
    b->SetPlayerControl(0, 1);
    EXPECT_EQ(b->computerControlled[0], 1);
    EXPECT_EQ(b->fastMode, 1);
    EXPECT_EQ(b->decisionCountdown[0], 0);
    EXPECT_EQ(g_BattleTable.shownBattle, BATTLE_NONE);
    b->resendSailOrder = 1;
    b->GetActor(0)->target = 1;
    b->SetPlayerControl(0, 0);
    EXPECT_EQ(b->computerControlled[0], 0);
    EXPECT_EQ(b->fastMode, 0);
    EXPECT_EQ(b->resendSailOrder, 0);
    EXPECT_EQ(g_BattleTable.shownBattle, b->slot);
    // Each own ship holds its heading and drops its target until ordered otherwise.
    EXPECT_EQ(b->GetActor(0)->target, 0xFFFF);
    EXPECT_EQ(b->GetActor(0)->motion.orderedHeading, b->GetActor(0)->motion.HeadingByte());
    EXPECT_EQ(b->GetActor(1)->target, 0xFFFF); // the enemy was never given one
}

TEST_F(BattleOrdersTest, TheLastClearedCountdownLaysOutAndShowsTheBattle) {
    const uint16_t a = MakeBattleShip(0, 1, 500, 500);
    const uint16_t e = MakeBattleShip(1, 2, 520, 500);
    CSeaBattle* b = StartLoneBattle(a, e);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(view.entered, 0);
    b->SetPlayerControl(0, 0);
    EXPECT_EQ(view.entered, 1);
    // Laid out: the ships stand on their sides of the area and the obstacles exist.
    EXPECT_LT(b->GetActor(0)->motion.IntX(), BATTLE_CENTRE_X);
    EXPECT_GT(b->GetActor(1)->motion.IntX(), BATTLE_CENTRE_X);
    // A second command 150 finds no countdown running and shows nothing again.
    b->SetPlayerControl(0, 0);
    EXPECT_EQ(view.entered, 1);
}

TEST_F(BattleOrdersTest, AnotherHumanSteeringKeepsTheFastModeAndClock) {
    g_World.GetMerchant(1)->aiKind = 0;
    const uint16_t a = MakeBattleShip(0, 1, 500, 500);
    const uint16_t e = MakeBattleShip(1, 2, 520, 500);
    CSeaBattle* b = StartLoneBattle(a, e);
    ASSERT_NE(b, nullptr);
    b->SetPlayerControl(1, 0);
    b->fastMode = 1;
    b->SetPlayerControl(0, 0);
    EXPECT_EQ(b->fastMode, 1);
    b->SetPlayerControl(0, 1);
    EXPECT_EQ(b->fastMode, 1);
    EXPECT_EQ(b->computerControlled[0], 1);
    EXPECT_EQ(b->computerControlled[1], 0);
}

TEST_F(BattleOrdersTest, OrdersAddressSeventyShipsInTwoBlocks) {
    CSeaBattle* b = PlayerBattle(70);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->shipCount[0], 70);
    SelectSide(b, 0);
    b->SendShipsTo(1000, 2000, true);
    const std::vector<GameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    for (uint32_t block = 0; block < 2; ++block) {
        const GameCommand& c = sent[block];
        EXPECT_EQ(c.type, CMD_BATTLE_COURSE);
        EXPECT_EQ(c.GetByte(4), b->slot);
        EXPECT_EQ(c.GetByte(5), block);
        EXPECT_EQ(c.GetU16(6), 1000);
        EXPECT_EQ(c.GetU16(8), 2000);
    }
    // Actor 40: block 0, high word bit 8; actor 64: block 1, low word bit 0; 65..69 follow.
    EXPECT_EQ(sent[0].params[2], 0xFFFFFFFFu);
    EXPECT_EQ(sent[0].params[3], 0xFFFFFFFFu);
    EXPECT_TRUE(sent[0].params[2] & (1u << 8));
    EXPECT_EQ(sent[1].params[3], 0x3Fu);
    EXPECT_EQ(sent[1].params[2], 0u);
    EXPECT_EQ(b->resendSailOrder, 1);
    EXPECT_EQ(b->targetPoint[255].y, 2000 * 22 / 34);

    // Executed, every ship sails for the point.
    for (GameCommand c : sent)
        ExecuteBattleCourse(c);
    for (uint16_t n = 0; n < 70; ++n)
        EXPECT_EQ(b->GetActor(n)->motion.goalX, 1000) << n;
}

TEST_F(BattleOrdersTest, OrdersOnlyMoveTheLocalPlayersShips) {
    CSeaBattle* b = PlayerBattle(2);
    ASSERT_NE(b, nullptr);
    // Only the enemy selected: nothing is posted and the buttons are dead.
    SelectSide(b, 1);
    b->SendShipsTo(1000, 2000, true);
    b->OrderOwnShipsFire();
    b->OrderOwnShipsStop();
    EXPECT_EQ(g_Session.outgoing.count, 0u);
    EXPECT_EQ(b->GetButtonStates(), 0);
    // A sail order without posting only draws the lines.
    SelectSide(b, 0);
    b->SendShipsTo(1000, 2000, false);
    EXPECT_EQ(g_Session.outgoing.count, 0u);
    EXPECT_EQ(b->resendSailOrder, 0);
    EXPECT_EQ(b->targetPoint[0].x, b->GetActor(0)->motion.IntX());
    // An attack on a figure that is no ship posts nothing; on the enemy's it names him.
    b->AttackShipOfCreature(999);
    EXPECT_EQ(g_Session.outgoing.count, 0u);
    b->GetActor(2)->figure = 77;
    b->GetActor(1)->flags |= ACTOR_GRAPPLED;
    b->AttackShipOfCreature(77);
    ASSERT_EQ(g_Session.outgoing.count, 1u);
    const GameCommand& c = g_Session.outgoing.commands[0];
    EXPECT_EQ(c.type, CMD_BATTLE_ATTACK);
    EXPECT_EQ(c.GetU16(6), 2);
    EXPECT_EQ(c.params[2], 1u); // the grappled ship keeps its fight
}

TEST_F(BattleOrdersTest, AFullSendQueueDropsTheOrder) {
    CSeaBattle* b = PlayerBattle(1);
    ASSERT_NE(b, nullptr);
    SelectSide(b, 0);
    g_Session.outgoing.count = 26;
    b->OrderOwnShipsFlag(1);
    EXPECT_EQ(g_Session.outgoing.count, 26u);
    g_Session.outgoing.count = 25;
    b->OrderOwnShipsFlag(1);
    EXPECT_EQ(g_Session.outgoing.count, 26u);
}

TEST_F(BattleOrdersTest, BattleKeys) {
    CSeaBattle* b = PlayerBattle(2);
    ASSERT_NE(b, nullptr);
    view.menu = {static_cast<uint16_t>(b->GetActor(0)->motion.shipIndex),
                 static_cast<uint16_t>(b->GetActor(1)->motion.shipIndex)};
    struct Case {
        uint32_t key;
        uint8_t sails[2];
        uint32_t type;
        uint8_t byte5;
    } cases[] = {
        {0x21, {4, 4}, CMD_BATTLE_ACTOR_SETTING, 4}, // Page Up at full sails stays at 4
        {0x21, {1, 2}, CMD_BATTLE_ACTOR_SETTING, 3}, // one above the highest
        {0x22, {0, 0}, CMD_BATTLE_ACTOR_SETTING, 0}, // Page Down at struck stays at 0
        {0x22, {3, 2}, CMD_BATTLE_ACTOR_SETTING, 1}, // one below the lowest
        {0x24, {4, 4}, CMD_BATTLE_PENDING_ORDER, 1}, // Home: flee, as some do not
        {0x2E, {4, 4}, CMD_BATTLE_ORDER_MODE, 1},    // Delete: plunder mode on
        {0x2D, {4, 4}, CMD_BATTLE_ORDER_MODE, 1},    // Insert: capture on
        {0x20, {4, 4}, CMD_BATTLE_FIRE, 1},          // Space
        {0x60, {4, 4}, CMD_BATTLE_FIRE, 1},          // Numpad 0
    };
    for (const Case& k : cases) {
        g_Session.outgoing.count = 0;
        b->GetActor(0)->wantedSails = k.sails[0];
        b->GetActor(1)->wantedSails = k.sails[1];
        view.keys = {k.key};
        b->UpdateShownFrame();
        ASSERT_EQ(g_Session.outgoing.count, 1u) << k.key;
        EXPECT_EQ(g_Session.outgoing.commands[0].type, k.type) << k.key;
        EXPECT_EQ(g_Session.outgoing.commands[0].GetByte(5), k.byte5) << k.key;
        EXPECT_TRUE(view.keys.empty()) << "each press acts once";
    }
    // Insert with every ship set to capture turns boarding off.
    g_Session.outgoing.count = 0;
    for (uint16_t n : {0, 1})
        b->GetActor(n)->flags |= ACTOR_CAPTURE;
    view.keys = {0x2D};
    b->UpdateShownFrame();
    ASSERT_EQ(g_Session.outgoing.count, 1u);
    EXPECT_EQ(g_Session.outgoing.commands[0].GetByte(5), 0);
    EXPECT_EQ(g_Session.outgoing.commands[0].GetByte(6), 0);
}

TEST_F(BattleOrdersTest, EndLetsABeatenEnemyGoOrStrikes) {
    CSeaBattle* b = PlayerBattle(1);
    ASSERT_NE(b, nullptr);
    CShipActor* enemy = b->GetActor(1);
    // The enemy still fights: End strikes the player's sails only where he may surrender;
    // as the attacker (side 0) he may not.
    view.menu = {};
    view.keys = {0x23};
    b->UpdateShownFrame();
    EXPECT_EQ(g_Session.outgoing.count, 0u);
    // Every enemy has fled: End lets them go, even without a selection.
    enemy->flags |= ACTOR_FLEEING;
    view.keys = {0x23};
    b->UpdateShownFrame();
    ASSERT_EQ(g_Session.outgoing.count, 1u);
    EXPECT_EQ(g_Session.outgoing.commands[0].type, CMD_BATTLE_FLEE);
    EXPECT_EQ(g_Session.outgoing.commands[0].params[1], 0u);
    // A grappled enemy keeps the battle going.
    g_Session.outgoing.count = 0;
    enemy->flags |= ACTOR_GRAPPLED;
    view.keys = {0x23};
    b->UpdateShownFrame();
    EXPECT_EQ(g_Session.outgoing.count, 0u);
}

TEST_F(BattleOrdersTest, LetEnemyGoFreesTheOtherSide) {
    struct Case {
        uint16_t merchant;
        uint16_t gone; // the actor that must leave
        uint16_t stays;
    } cases[] = {{0, 1, 0}, {1, 0, 1}, {7, 0, 1}};
    for (const Case& c : cases) {
        TearDownBattleWorld();
        SetUpBattleWorld();
        CSeaBattle* b = PlayerBattle(1);
        ASSERT_NE(b, nullptr);
        LetEnemyGo(*b, c.merchant);
        EXPECT_TRUE(b->GetActor(c.gone)->flags & ACTOR_GONE) << c.merchant;
        EXPECT_FALSE(b->GetActor(c.stays)->flags & ACTOR_GONE) << c.merchant;
        EXPECT_EQ(b->lastEventKind, 0);
        EXPECT_EQ(b->lastEventActor, c.gone);
    }
    // Nothing once the battle is decided.
    TearDownBattleWorld();
    SetUpBattleWorld();
    CSeaBattle* b = PlayerBattle(1);
    ASSERT_NE(b, nullptr);
    b->over = 1;
    LetEnemyGo(*b, 0);
    EXPECT_FALSE(b->GetActor(1)->flags & ACTOR_GONE);
}

TEST_F(BattleOrdersTest, SurrenderTest) {
    struct Case {
        uint8_t participant;
        uint8_t hits;
        uint8_t attackerFlags;
        bool expected;
    } cases[] = {
        {1, 0, 0, true},
        {1, 3, 0, true},
        {1, 4, 0, false},                 // too many hits taken
        {0, 0, 0, false},                 // the attacker never strikes
        {1, 0, ACTOR_SURRENDERED, false}, // no attacker left in the fight
        {1, 0, ACTOR_PLUNDERED, false},
        {1, 0, ACTOR_GONE, false},
        {1, 0, ACTOR_FLEEING, true}, // fleeing is still in the fight
    };
    CSeaBattle* b = PlayerBattle(1);
    ASSERT_NE(b, nullptr);
    for (const Case& c : cases) {
        b->hitCount[1] = c.hits;
        b->GetActor(0)->flags = c.attackerFlags;
        EXPECT_EQ(b->CanSurrender(c.participant), c.expected)
            << int(c.participant) << " " << int(c.hits) << " " << int(c.attackerFlags);
    }
}

TEST_F(BattleOrdersTest, ButtonWord) {
    struct Case {
        const char* name;
        uint8_t enemyOwner;
        uint8_t ownFlags;
        uint8_t engage;
        uint8_t enemyFlags;
        bool select;
        uint16_t expected;
    } cases[] = {
        {"no selection, enemy fighting", 1, 0, 0, 0, false, 0x0000},
        {"no selection, enemy fled", 1, 0, 0, ACTOR_FLEEING, false, 0x8000},
        {"selected, no boarding", 1, 0, 0, 0, true, 0x1000 | 0x0010},
        {"all fleeing", 1, ACTOR_FLEEING, 0, 0, true, 0x1000 | 0x2000 | 0x0010},
        {"boarding to capture", 1, ACTOR_CAPTURE, 1, 0, true, 0x1000 | 0x0010 | 0x0020},
        {"boarding to plunder, no pirates", 1, 0, 1, 0, true, 0x1000 | 0x0010},
        {"all struck", 1, ACTOR_SURRENDERED, 0, ACTOR_SURRENDERED, true, 0x0002},
    };
    for (const Case& c : cases) {
        TearDownBattleWorld();
        SetUpBattleWorld();
        CSeaBattle* b = PlayerBattle(1, c.enemyOwner);
        ASSERT_NE(b, nullptr);
        b->GetActor(0)->flags = c.ownFlags;
        b->GetActor(0)->engageOrder = c.engage;
        b->GetActor(1)->flags = c.enemyFlags;
        if (c.select)
            SelectSide(b, 0);
        else
            b->selection.clear();
        EXPECT_EQ(b->GetButtonStates(), c.expected) << c.name;
    }
    // The player as the pirate: plunder is offered, and latched while all plunder.
    TearDownBattleWorld();
    SetUpBattleWorld();
    CSeaBattle* b = PlayerBattle(1);
    ASSERT_NE(b, nullptr);
    b->pirateSides = 1;
    SelectSide(b, 0);
    b->GetActor(0)->engageOrder = 1;
    EXPECT_EQ(b->GetButtonStates(), 0x1000 | 0x0010 | 0x0100 | 0x0200);
    // The attacked side may strike.
    b->pirateSides = 0;
    b->GetActor(0)->engageOrder = 0;
    std::swap(b->sideOwner[0], b->sideOwner[1]);
    b->selection = {b->GetActor(1)};
    b->GetActor(1)->flags = 0;
    EXPECT_EQ(b->GetButtonStates(), 0x1000 | 0x0010 | 0x0001);
}

TEST_F(BattleOrdersTest, SelectionFollowsTheShipMenu) {
    CSeaBattle* b = PlayerBattle(3);
    ASSERT_NE(b, nullptr);
    // The menu lists an enemy ship first: own ships (side 0's list) still come first.
    view.menu = {static_cast<uint16_t>(b->GetActor(3)->motion.shipIndex),
                 static_cast<uint16_t>(b->GetActor(1)->motion.shipIndex)};
    view.stamp = 5;
    b->UpdateShownFrame();
    ASSERT_EQ(b->selectionCount, 2);
    EXPECT_EQ(b->selection[0], b->GetActor(1));
    EXPECT_EQ(b->selection[1], b->GetActor(3));
    // Unchanged list: the selection is kept as it is.
    view.menu.clear();
    b->UpdateShownFrame();
    EXPECT_EQ(b->selectionCount, 2);
    view.stamp = 6;
    b->UpdateShownFrame();
    EXPECT_EQ(b->selectionCount, 0);
}

TEST_F(BattleOrdersTest, ASinkingIsStagedOnceWithRingsDebrisAndSmoke) {
    CSeaBattle* b = PlayerBattle(2);
    ASSERT_NE(b, nullptr);
    CShipActor* first = b->GetActor(0);
    CShipActor* second = b->GetActor(1);
    for (CShipActor* a : {first, second}) {
        a->UpdateFigure(); // both afloat: a ship figure each
        ASSERT_NE(a->figure, 0u);
        a->flags |= ACTOR_SINKING;
        a->motion.heading = 16 << 8; // at the sinking heading
    }
    g_BattleTable.battleBoxOpen = 0;
    first->UpdateFigure();
    EXPECT_EQ(first->figure, 0u);
    EXPECT_EQ(first->holdsSinkView, 1);
    ASSERT_NE(first->sinkFigures[1], 0u);
    EXPECT_EQ(view.ripples, 1); // frame 0: one ripple
    // The second is turned into its sinking figures but, without the mark, staged no further.
    second->UpdateFigure();
    EXPECT_EQ(second->holdsSinkView, 0);
    EXPECT_EQ(second->figure, 0u);
    const size_t spawnedBefore = view.spawned.size();
    second->UpdateFigure();
    EXPECT_EQ(view.spawned.size(), spawnedBefore);

    const int32_t ringRipples[] = {16, 32, 64, 64};
    for (int32_t frame = 1; frame <= 4; ++frame) {
        const int32_t before = view.ripples;
        view.frames[first->sinkFigures[1]] = frame;
        first->UpdateFigure();
        EXPECT_EQ(view.ripples - before, ringRipples[frame - 1]) << frame;
    }
    const size_t smokeBefore = view.Count(18, 36);
    view.frames[first->sinkFigures[1]] = 12;
    first->UpdateFigure();
    const uint32_t type = g_FleetManager.GetShip(static_cast<uint16_t>(first->motion.shipIndex))->type & 3;
    EXPECT_EQ(view.Count(18, 192), 2 * type + 4);
    EXPECT_EQ(view.Count(18, 36), smokeBefore); // no smoke from frame 10 on
    // At frame 33 the staging ends and the mark is free for the next sinking.
    view.frames[first->sinkFigures[1]] = 33;
    first->UpdateFigure();
    first->UpdateFigure();
    EXPECT_EQ(first->holdsSinkView, 0);
    EXPECT_EQ(g_BattleTable.battleBoxOpen, 0);
}

TEST_F(BattleOrdersTest, DamagedShipsSmokeAndFiguresTurnInSteps) {
    CSeaBattle* b = PlayerBattle(1);
    ASSERT_NE(b, nullptr);
    CShipActor* a = b->GetActor(0);
    CShip* ship = g_FleetManager.GetShip(static_cast<uint16_t>(a->motion.shipIndex));
    a->motion.heading = 100 << 8;
    a->UpdateFigure();
    ASSERT_NE(a->figure, 0u);
    // Within 2 units the figure keeps its picture; 3 units turn it.
    a->motion.heading = 102 << 8;
    a->UpdateFigure();
    EXPECT_EQ(view.directions[a->figure], 100);
    a->motion.heading = 103 << 8;
    a->UpdateFigure();
    EXPECT_EQ(view.directions[a->figure], 103);
    // Smoke at exactly two thirds of the hull, none one point above.
    struct Case {
        int32_t condition;
        bool smokes;
    } cases[] = {{20000, true}, {20001, false}};
    ship->maxCondition = 30000;
    for (const Case& c : cases) {
        ship->condition = c.condition;
        a->nextSmokeTick = 0xFFFFFFFFu;
        g_FrameClock.SetManualTime(1000);
        a->UpdateFigure(); // sets the next puff's time
        g_FrameClock.SetManualTime(5000);
        const size_t before = view.Count(18, 36);
        a->UpdateFigure();
        EXPECT_EQ(view.Count(18, 36) - before, c.smokes ? 1u : 0u) << c.condition;
    }
}

// A following sail order is posted again at the end of every battle step until the next order,
// so a ship pushed off its goal turns back to it; lines without an order post nothing.
TEST_F(BattleOrdersTest, AFollowingSailOrderIsResentEveryStep) {
    CSeaBattle* b = PlayerBattle(2);
    ASSERT_NE(b, nullptr);
    b->random = 7;
    g_BattleTable.shownBattle = static_cast<uint8_t>(b->slot); // steered on this screen
    SelectSide(b, 0);
    b->SendShipsTo(1000, 2000, true);
    for (GameCommand c : Sent())
        ExecuteBattleCourse(c);
    g_Session.outgoing.count = 0;
    // Something else moves the first ship's goal; the next steps send it back.
    b->GetActor(0)->motion.goalX = 4000;
    for (int step = 1; step <= 3; ++step) {
        b->RunSteps(1);
        const std::vector<GameCommand> sent = Sent();
        ASSERT_EQ(sent.size(), static_cast<size_t>(step));
        const GameCommand& c = sent.back();
        EXPECT_EQ(c.type, CMD_BATTLE_COURSE);
        EXPECT_EQ(c.GetU16(6), 1000);
        EXPECT_EQ(c.GetU16(8), 2000); // (1294 * 34 + 11) / 22 gives the point back
        EXPECT_EQ(c.params[3], 0x3u);
    }
    GameCommand again = Sent().back();
    ExecuteBattleCourse(again);
    EXPECT_EQ(b->GetActor(0)->motion.goalX, 1000);
    // Lines only, or an attack: the order stops following, and the attack is not undone.
    b->SendShipsTo(1500, 2000, false);
    g_Session.outgoing.count = 0;
    b->RunSteps(2);
    EXPECT_EQ(g_Session.outgoing.count, 0u);
    b->SendShipsTo(1500, 2000, true);
    b->GetActor(2)->figure = 77;
    b->AttackShipOfCreature(77);
    g_Session.outgoing.count = 0;
    b->RunSteps(2);
    EXPECT_EQ(g_Session.outgoing.count, 0u);
}
