// Battle orders and the answer to a siege from a client: they may move only the sender's own
// ships, and only a town's Lord Mayor orders its attack or surrender.
#include <gtest/gtest.h>

#include "commands/CommandSenders.h"
#include "seabattle/BattleTestSupport.h"
#include "support/TempDir.h"
#include "world/Town.h"

namespace {

class BattleSendersTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpBattleWorld();
        const uint16_t a = MakeBattleShip(1, 1, 500, 500);
        const uint16_t b = MakeBattleShip(2, 2, 520, 500);
        battle = StartLoneBattle(a, b);
        ASSERT_NE(battle, nullptr);
        for (uint32_t i = 0; i < BATTLE_SLOTS; ++i)
            if (g_BattleTable.GetBattle(i) == battle) slot = i;
    }
    void TearDown() override { TearDownBattleWorld(); }

    // An order of a mask type: battle byte, block byte, the low mask in C, the high in B.
    GameCommand MaskOrder(uint32_t type, uint8_t blockOffset, uint32_t low, uint32_t high = 0) const {
        GameCommand c = command_detail::Make(type, 0, high, low, 0);
        c.SetByte(4, static_cast<uint8_t>(slot));
        c.SetByte(blockOffset, 0);
        return c;
    }

    TempDir dir;
    CSeaBattle* battle = nullptr;
    uint32_t slot = 0;
};

TEST_F(BattleSendersTest, OrdersMoveOnlyTheSendersShips) {
    ASSERT_EQ(battle->sideOwner[0], 1);
    struct Case {
        GameCommand command;
        int32_t merchant;
        bool passes;
    };
    GameCommand course = command_detail::Make(CMD_BATTLE_COURSE, 0, 0, 0, 1); // low mask in D
    course.SetByte(4, static_cast<uint8_t>(slot));
    GameCommand control = command_detail::Make(CMD_BATTLE_COMMAND, slot, 0, 1);
    GameCommand flee = command_detail::Make(CMD_BATTLE_FLEE, slot, 1);
    GameCommand elsewhere = MaskOrder(CMD_BATTLE_FIRE, 6, 1);
    elsewhere.SetByte(4, static_cast<uint8_t>(slot + 1)); // no battle there: it does nothing
    const Case cases[] = {
        {MaskOrder(CMD_BATTLE_FIRE, 6, 1), 1, true},    // actor 0: merchant 1's ship
        {MaskOrder(CMD_BATTLE_FIRE, 6, 1), 2, false},   // not merchant 2's
        {MaskOrder(CMD_BATTLE_ATTACK, 5, 2), 1, false}, // actor 1: the enemy's ship
        {MaskOrder(CMD_BATTLE_ATTACK, 5, 2), 2, true},
        {MaskOrder(CMD_BATTLE_HOLD, 5, 3), 1, false}, // both ships
        {MaskOrder(CMD_BATTLE_ORDER_MODE, 7, 1), 1, true},
        {MaskOrder(CMD_BATTLE_ACTOR_SETTING, 6, 2), 1, false},
        {MaskOrder(CMD_BATTLE_PENDING_ORDER, 6, 1), 1, true},
        {course, 1, true},
        {course, 2, false},
        {control, 1, true}, // side 0 is merchant 1's
        {control, 2, false},
        {flee, 2, true}, // side 1 is merchant 2's
        {flee, 1, false},
        {elsewhere, 2, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(MaySendCommand(cases[i].command, 1, cases[i].merchant), cases[i].passes) << i;
    // The host orders the computer's ships and every battle.
    EXPECT_TRUE(MaySendCommand(MaskOrder(CMD_BATTLE_FIRE, 6, 3), 0, 0));
}

TEST_F(BattleSendersTest, OnlyTheLordMayorAnswersTheBesiegers) {
    CTown* town = g_World.GetTown(0);
    ASSERT_NE(town, nullptr);
    town->lordMayor = 1;
    auto answer = [](uint32_t sum, uint8_t holdOut, uint8_t giveIn, uint8_t fight) {
        GameCommand c = command_detail::Make(CMD_SIEGE_ANSWER, sum);
        c.SetByte(8, 0);
        c.SetByte(9, holdOut);
        c.SetByte(10, giveIn);
        c.SetByte(11, fight);
        return c;
    };
    EXPECT_TRUE(MaySendCommand(answer(0, 0, 0, 1), 1, 1));   // the Lord Mayor's attack
    EXPECT_FALSE(MaySendCommand(answer(0, 0, 0, 1), 2, 2));  // anyone else's
    EXPECT_FALSE(MaySendCommand(answer(0, 0, 0, 0), 2, 2));  // surrender
    EXPECT_FALSE(MaySendCommand(answer(0, 1, 0, 0), 2, 2));  // holding out
    EXPECT_FALSE(MaySendCommand(answer(500, 0, 0, 0), 2, 2)); // buying the town free
    EXPECT_TRUE(MaySendCommand(answer(500, 0, 0, 0), 1, 1));
    EXPECT_TRUE(MaySendCommand(answer(0, 0, 1, 0), 1, 1));
    town->lordMayor = 200; // no merchant holds the office
    EXPECT_FALSE(MaySendCommand(answer(500, 0, 0, 0), 1, 1));
}

} // namespace
