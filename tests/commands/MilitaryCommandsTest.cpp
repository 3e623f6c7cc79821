#include <gtest/gtest.h>

#include <vector>

#include "commands/CommandExecutor.h"
#include "commands/handlers/MilitaryCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/PrinceRelations.h"
#include "seabattle/BattleTestSupport.h"
#include "world/Kontor.h"
#include "world/WorldTestSupport.h"

namespace {
constexpr uint8_t kTown = 1;
constexpr uint32_t kNow = 300000 + 0x37;
constexpr int32_t kCash = 1000000;

class MilitaryCommandsTest : public ::testing::Test {
protected:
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
    static std::vector<uint8_t> StateBytes() {
        ByteWriter out;
        g_World.Save(out);
        g_FleetManager.Save(out);
        g_EventQueue.Save(out);
        g_MessageQueue.Save(out);
        g_BattleTable.Save(out);
        return out.Data();
    }
    static std::vector<uint16_t> EventsOfType(uint16_t type) {
        std::vector<uint16_t> found;
        for (uint16_t s = 0; s < g_EventQueue.GetCapacity(); ++s)
            if (g_EventQueue.GetEvent(s)->type == type) found.push_back(s);
        return found;
    }
    static void Run(GameCommand c) { c.Execute(); }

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
    const Row rows[] = {
        {"small company", 10000, 0, 0, 1000},
        {"rich company", 60000, 2000000, 0, 46800},
        {"tax above the limit uses the town's figure", 70000, 0, 35, 5300},
        {"middling company", 20000, 100000, 0, 12800},
        {"largest company at the highest tax", 65000, INT32_MAX, 0, 52000},
        {"a debt-laden company pays the base rate", 20000, -100000, 0, 2000},
    };
    for (const Row& r : rows) {
        SetUp();
        g_World.towns[kTown].classes[CLASS_POOR] = r.poor;
        g_World.GetOrCreateKontor(0, kTown, true);
        g_World.GetOrCreateKontor(1, kTown, true); // a computer merchant (SetUpBattleWorld)
        g_World.merchants[0].companyValue = r.value;
        g_World.merchants[1].companyValue = r.value;
        const int32_t share = r.share;
        Run(MakeSiegeTaxCommand(r.tax, 0, 0, 0, 0, kTown));
        EXPECT_EQ(g_World.merchants[1].cash, kCash - share) << r.name;
        EXPECT_EQ(g_World.merchants[1].totalMiscExpenses, share) << r.name;
        EXPECT_EQ(g_World.merchants[0].cash, kCash) << r.name;
        const std::vector<uint16_t> debts = EventsOfType(EREIGNIS_KREDITE);
        ASSERT_EQ(debts.size(), 1u) << r.name;
        const ScheduledEvent* e = g_EventQueue.GetEvent(debts[0]);
        EXPECT_EQ(e->due, kNow + 5120) << r.name;
        EXPECT_EQ(e->U32(8), static_cast<uint32_t>(share)) << r.name;
        EXPECT_EQ(e->U32(12), kNow & ~0xFFu) << r.name;
        EXPECT_EQ(e->U8(16), 255) << r.name;
        EXPECT_EQ(e->U8(17), 0) << r.name;
        EXPECT_EQ(e->U8(20), kTown) << r.name;
        EXPECT_EQ(CountLetters(BRIEFSINN_BELAGERUNGSSTEUER), 1u) << r.name;
        EXPECT_EQ(CountLetters(BRIEFSINN_BELAGERUNGSENDE), 0u) << r.name;
        TearDown();
    }
}

TEST_F(MilitaryCommandsTest, SiegeEndGoesToTheNews) {
    Run(MakeSiegeTaxCommand(0, 11, 12, 1, 13, kTown));
    ASSERT_EQ(CountLetters(BRIEFSINN_BELAGERUNGSENDE), 1u);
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
    const Case cases[] = {
        {"hold out and give in: hold out", 0, true, true, false, 1},
        {"give in", 0, false, true, false, 0},
        {"a ransom leaves the stance", 5000, true, false, false, 2},
        {"a sortie leaves the stance", 0, false, false, true, 2},
    };
    for (const Case& c : cases) {
        g_World.princeRelations[kTown].siegeDecision = 2;
        Run(MakeSiegeAnswerCommand(c.sum, kTown, c.hold, c.give, c.fight));
        EXPECT_EQ(g_World.princeRelations[kTown].siegeDecision, c.want) << c.name;
    }
}

TEST_F(MilitaryCommandsTest, RefusedCommandsChangeNothing) {
    const uint16_t a = MakeBattleShip(0, 1, 600, 600);
    const uint16_t b = MakeBattleShip(1, 1, 620, 600);
    ASSERT_NE(StartLoneBattle(a, b), nullptr);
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
    std::vector<CShipActor*> side0;
    for (uint16_t n = battle->SideHead(0); n != SCENE_NONE && n < battle->nextSlot.size();
         n = battle->nextSlot[n])
        side0.push_back(battle->GetActor(n));
    ASSERT_FALSE(side0.empty());
    CShipActor* enemy = battle->GetActor(battle->SideHead(1));
    ASSERT_NE(enemy, nullptr);
    const uint16_t enemyNo = enemy->actorNo;

    side0[0]->target = 0xFFFF;
    Run(MakeBattleAttackCommand(slot, 0, static_cast<uint8_t>(enemyNo), 0, 0)); // nobody selected
    EXPECT_EQ(side0[0]->target, 0xFFFF);
    Run(MakeBattleAttackCommand(slot, 0, static_cast<uint8_t>(enemyNo), 0, 1));
    EXPECT_EQ(side0[0]->target, enemyNo);

    // A grappled ship keeps its target when given a course.
    side0[0]->flags |= ACTOR_GRAPPLED;
    Run(MakeBattleCourseCommand(slot, 0, 1000, 2000, 0, 1));
    EXPECT_EQ(side0[0]->target, enemyNo);
    EXPECT_EQ(side0[0]->motion.goalX, 1000);
    EXPECT_EQ(side0[0]->motion.goalY, 2000);
    side0[0]->flags &= static_cast<uint8_t>(~ACTOR_GRAPPLED);
    Run(MakeBattleCourseCommand(slot, 0, 1500, 2500, 0, 1));
    EXPECT_EQ(side0[0]->target, 0xFFFF);
    EXPECT_EQ(side0[0]->motion.goalX, 1500);
    // The other side was not addressed.
    EXPECT_NE(enemy->motion.goalX, 1500);
}

} // namespace
