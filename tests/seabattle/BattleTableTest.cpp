#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2DLib/FrameClock.h"
#include "BattleTestSupport.h"
#include "commands/GameCommand.h"
#include "commands/Session.h"
#include "events/MessageQueue.h"
#include "seabattle/ShipActor.h"
#include "world/Merchant.h"
#include "support/FleetBuilders.h"
#include "support/TempDir.h"
#include "world/ViewNotify.h"

namespace {
class BattleTableTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpBattleWorld(); }
    void TearDown() override {
        TearDownBattleWorld();
        g_FrameClock.ResetAll();
        g_Session.timeMode = TIME_FLOW_NORMAL;
    }
    TempDir dir;
};
} // namespace

TEST_F(BattleTableTest, SlotsAreHandedOutUntilFull) {
    CBattleTable& t = g_BattleTable;
    for (uint32_t i = 0; i < BATTLE_SLOTS; ++i)
        ASSERT_EQ(t.CreateBattle(), i);
    EXPECT_EQ(t.CreateBattle(), BATTLE_NONE);
    EXPECT_EQ(t.slotsInUse, 255);
    t.DestroyBattle(3);
    EXPECT_EQ(t.slotsInUse, 255);
    EXPECT_EQ(t.CreateBattle(), 3);
    for (uint8_t i = 254; i >= 10; --i)
        t.DestroyBattle(i);
    EXPECT_EQ(t.slotsInUse, 10);
    t.DestroyBattle(5);
    EXPECT_EQ(t.slotsInUse, 10);
    t.Reset();
    EXPECT_EQ(t.slotsInUse, 0);
}

TEST_F(BattleTableTest, SightingsGrowAgeAndVanish) {
    CBattleTable& t = g_BattleTable;
    t.AddRecentSight(250, 7, 255);
    EXPECT_EQ(t.SightRowCount(), 300u);
    t.Reset();
    t.AddRecentSight(99, 7, 255);
    EXPECT_EQ(t.SightRowCount(), 100u);
    t.AddRecentSight(99, 7, 10);
    ASSERT_EQ(t.GetSightRow(99)->entries.size(), 1u);
    EXPECT_EQ(t.GetSightRow(99)->entries[0].countdown, 10);
    EXPECT_FALSE(t.HasNoRecentSight(99, 7));
    EXPECT_TRUE(t.HasNoRecentSight(99, 8));
    EXPECT_TRUE(t.HasNoRecentSight(5000, 7));
    t.AddRecentSight(99, 7, 255);
    for (int i = 0; i < 254; ++i)
        t.CountDownRecentSights(true);
    EXPECT_FALSE(t.HasNoRecentSight(99, 7));
    t.CountDownRecentSights(true);
    EXPECT_TRUE(t.HasNoRecentSight(99, 7));
    EXPECT_EQ(t.SightRowCount(), 0u);
}

TEST_F(BattleTableTest, SavedBattlesComeBackInTheLowestSlots) {
    const uint16_t a = MakeBattleShip(1, 1, 500, 500);
    const uint16_t b = MakeBattleShip(2, 2, 520, 500);
    const uint16_t c = MakeBattleShip(1, 0, 800, 500);
    const uint16_t d = MakeBattleShip(2, 3, 820, 500);
    for (int i = 0; i < 10; ++i)
        g_BattleTable.CreateBattle();
    for (uint8_t i = 0; i < 10; ++i)
        if (i != 4 && i != 9) g_BattleTable.DestroyBattle(i);
    ASSERT_TRUE(g_BattleTable.GetBattle(4)->Start(a, b, 0, 0));
    ASSERT_TRUE(g_BattleTable.GetBattle(9)->Start(c, d, 0, 0));
    g_BattleTable.AddRecentSight(3, 4, 77);
    const std::vector<uint8_t> bytes = SaveBattleTable();
    EXPECT_EQ(bytes.size(), g_BattleTable.GetSaveSize());
    ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(g_BattleTable.Load(in, BATTLE_SAVE_VERSION));
    EXPECT_EQ(g_BattleTable.slotsInUse, 2);
    ASSERT_NE(g_BattleTable.GetBattle(0), nullptr);
    ASSERT_NE(g_BattleTable.GetBattle(1), nullptr);
    EXPECT_EQ(g_BattleTable.GetBattle(0)->slot, 0);
    EXPECT_EQ(g_BattleTable.GetBattle(1)->FindActorOfShip(c)->motion.shipIndex, c);
    EXPECT_FALSE(g_BattleTable.HasNoRecentSight(3, 4));
    EXPECT_EQ(SaveBattleTable(), bytes);
}

TEST_F(BattleTableTest, BrokenImagesFailCleanly) {
    const uint16_t a = MakeBattleShip(1, 1, 500, 500);
    const uint16_t b = MakeBattleShip(2, 2, 520, 500);
    ASSERT_NE(StartLoneBattle(a, b), nullptr);
    g_BattleTable.AddRecentSight(3, 4, 77);
    const std::vector<uint8_t> bytes = SaveBattleTable();
    // Every shortened image is refused and leaves an empty table.
    for (size_t len = 0; len < bytes.size(); len += 7) {
        ByteReader in(bytes.data(), len);
        EXPECT_FALSE(g_BattleTable.Load(in, BATTLE_SAVE_VERSION)) << len;
        EXPECT_EQ(g_BattleTable.slotsInUse, 0);
        EXPECT_EQ(g_BattleTable.GetBattle(0), nullptr);
    }
    // A battle at a town cannot be run yet.
    std::vector<uint8_t> town = bytes;
    town[1] = 1;
    ByteReader t(town.data(), town.size());
    EXPECT_FALSE(g_BattleTable.Load(t, BATTLE_SAVE_VERSION));
    // Hostile counts: actors beyond 255, a projectile word count past the image, sighting rows.
    std::vector<uint8_t> actors = bytes;
    actors[2 + 1] = 0xFF;
    actors[2 + 2] = 0xFF;
    ByteReader u(actors.data(), actors.size());
    EXPECT_FALSE(g_BattleTable.Load(u, BATTLE_SAVE_VERSION));
    std::vector<uint8_t> rows = bytes;
    const size_t rowCount = bytes.size() - (4 + 8 + 8);
    rows[rowCount + 3] = 0x7F;
    ByteReader v(rows.data(), rows.size());
    EXPECT_FALSE(g_BattleTable.Load(v, BATTLE_SAVE_VERSION));
    EXPECT_EQ(g_BattleTable.SightRowCount(), 0u);
    // The good image still loads.
    ByteReader w(bytes.data(), bytes.size());
    EXPECT_TRUE(g_BattleTable.Load(w, BATTLE_SAVE_VERSION));
}

TEST_F(BattleTableTest, ClockTurnsRealTimeIntoSteps) {
    CBattleTable& t = g_BattleTable;
    g_FrameClock.SetManualTime(100000);
    // Battle mode: at most 100 ms count, so 2 steps and 20 ms carried.
    g_Session.timeMode = TIME_FLOW_BATTLE;
    t.lastStepTime = 100000;
    t.readyForSteps = 1;
    g_FrameClock.SetManualTime(101000);
    t.RunBattleClock();
    EXPECT_EQ(t.readyForSteps, 0);
    EXPECT_EQ(t.lastStepTime, 101000u - 100 + 80);
    // Nothing more until the steps have been executed.
    g_FrameClock.SetManualTime(102000);
    t.RunBattleClock();
    EXPECT_EQ(t.lastStepTime, 101000u - 100 + 80);
    // Normal single-player mode at 468 ms a tick: 2 * 3375 / 468 = 14 steps, ahead of now.
    g_Session.timeMode = TIME_FLOW_NORMAL;
    g_Session.normalMsPerTick = 468;
    t.readyForSteps = 1;
    t.lastStepTime = 101000;
    g_FrameClock.SetManualTime(102000);
    t.RunBattleClock();
    EXPECT_EQ(t.lastStepTime, 102000u - 100 + 40 * 14);
    // A clock behind: nothing posted, the time taken as it is.
    t.readyForSteps = 1;
    g_FrameClock.SetManualTime(102010);
    t.RunBattleClock();
    EXPECT_EQ(t.readyForSteps, 1);
    EXPECT_EQ(t.lastStepTime, 102010u);
}

TEST_F(BattleTableTest, DecidedBattlesPauseAndAreDeleted) {
    const uint16_t a = MakeBattleShip(1, 1, 500, 500);
    const uint16_t b = MakeBattleShip(2, 2, 520, 500);
    CSeaBattle* battle = StartLoneBattle(a, b);
    ASSERT_NE(battle, nullptr);
    battle->fastMode = 0;
    battle->Finish(0);
    EXPECT_EQ(battle->over, 1);
    EXPECT_EQ(battle->decisionCountdown[0], 250);
    // A second finish in the ending pause changes nothing.
    battle->winnerSide = 7;
    battle->Finish(1);
    EXPECT_EQ(battle->winnerSide, 7);
    // A battle waiting for a decision is not stepped.
    CSeaBattle* other = g_BattleTable.GetBattle(g_BattleTable.CreateBattle());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->decisionCountdown[0], 0xFFFF);
    GameCommand c = command_detail::Make(CMD_BATTLE_ADVANCE, 300);
    c.Execute();
    EXPECT_EQ(g_BattleTable.GetBattle(0), nullptr) << "a pause of 250 is used up by 300 steps";
    EXPECT_NE(g_BattleTable.GetBattle(1), nullptr);
    EXPECT_EQ(g_BattleTable.readyForSteps, 1);
}

TEST_F(BattleTableTest, ReportsOfAFinishedBattle) {
    const uint16_t a = MakeBattleShip(1, 1, 500, 500);
    const uint16_t b = MakeBattleShip(2, 2, 520, 500);
    CSeaBattle* battle = StartLoneBattle(a, b);
    ASSERT_NE(battle, nullptr);
    // Side 1 are the pirates; their victim's ship sank: 10 % of the remaining chance. The
    // pirates' own ship adds nothing.
    g_FleetManager.ships[a].condition = 0;
    battle->GetActor(0)->flags = ACTOR_SINKING;
    battle->pirateSides = 2;
    battle->Finish(1);
    EXPECT_EQ(battle->CaptureChance(), 100);
    EXPECT_EQ(battle->winnerSide, 1);
    EXPECT_EQ(battle->decisionCountdown[0], 1);
}

// Emptying the table for another game or a loaded one throws its battles away: a decided battle
// must not pay out into the fleet that is in place by then.
TEST_F(BattleTableTest, EmptiedTablesSettleNothing) {
    auto fleetBytes = [] {
        ByteWriter out;
        g_FleetManager.Save(out);
        return out.Data();
    };
    const std::vector<uint8_t> emptyTable = SaveBattleTable();
    struct Case {
        const char* how;
        void (*empty)(const std::vector<uint8_t>& image);
    } cases[] = {
        {"reset", [](const std::vector<uint8_t>&) { g_BattleTable.Reset(); }},
        {"load",
         [](const std::vector<uint8_t>& image) {
             ByteReader in(image.data(), image.size());
             EXPECT_TRUE(g_BattleTable.Load(in, BATTLE_SAVE_VERSION));
         }},
    };
    for (const Case& c : cases) {
        SetUp();
        const uint16_t a = MakeBattleShip(1, 1, 500, 500);
        const uint16_t b = MakeBattleShip(2, 2, 520, 500);
        // Each side in a convoy of its own, which the settlement would put back at sea.
        ASSERT_TRUE(g_FleetManager.EngageConvoys(a, b)) << c.how;
        CSeaBattle* battle = g_BattleTable.GetBattle(0);
        ASSERT_NE(battle, nullptr) << c.how;
        g_FleetManager.ships[b].condition = 0;
        battle->Finish(0);
        battle->decisionCountdown[0] = 0;
        const std::vector<uint8_t> fleet = fleetBytes();
        c.empty(emptyTable);
        EXPECT_EQ(g_BattleTable.GetBattle(0), nullptr) << c.how;
        EXPECT_EQ(g_BattleTable.slotsInUse, 0) << c.how;
        EXPECT_EQ(fleetBytes(), fleet) << c.how << ": the battle was settled";
        TearDown();
    }
}

namespace {

// What the battle tells the screens: the announcement box and the chart's marker.
class NoticeView : public CViewNotify {
public:
    bool ShowBattleBox(const char*, const char* button, uint8_t, float, uint16_t) override {
        ++boxes;
        visible = true;
        steer = button ? button : "";
        return true;
    }
    bool BattleBoxVisible() const override { return visible; }
    uint8_t BattleBoxResult() const override { return result; }
    bool BattleMarkerSet(uint32_t, int32_t, int32_t) override {
        ++markers;
        return true;
    }
    int32_t boxes = 0, markers = 0;
    bool visible = false;
    uint8_t result = 0;
    std::string steer;
};

// The command 150 answers the battle in `slot` has posted for the local merchant: 0 steer, 1
// leave it to the computer.
std::vector<uint32_t> Answers(uint8_t slot) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < g_Session.outgoing.count; ++i) {
        const GameCommand& c = g_Session.outgoing.commands[i];
        if (c.type == CMD_BATTLE_COMMAND && c.params[0] == slot && c.params[1] == 0)
            out.push_back(c.params[2]);
    }
    return out;
}

} // namespace

// A pirate falls on a ship of the player's convoy at sea. The chart marks the battle always; the
// player is asked whether to steer it himself only while no other battle is shown and no battle
// box is open, else the battle goes to the computer at once and the chart's marker is all he
// sees of it. An announcement another text takes the place of before he answers counts as
// answered "not myself" once that text is closed.
TEST_F(BattleTableTest, AnAttackedPlayerIsAskedUnlessAnotherBattleHoldsTheScreen) {
    struct Case {
        const char* what;
        uint8_t shown;
        uint8_t boxOpen;
        bool asked;
    } cases[] = {
        {"nothing else on the screen", BATTLE_NONE, 0, true},
        {"another battle shown", 7, 0, false},
        {"a battle box open", BATTLE_NONE, 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        g_BattleTable.Reset();
        g_Session.outgoing.count = 0;
        NoticeView view;
        SetViewNotify(&view);
        const uint16_t pirate = MakeBattleShip(255, 2, 500, 500);
        const uint16_t own = MakeBattleShip(0, 1, 520, 500);
        MakePortConvoy({own}, 0);
        g_BattleTable.shownBattle = k.shown;
        g_BattleTable.battleBoxOpen = k.boxOpen;
        CSeaBattle* battle = StartLoneBattle(pirate, own);
        ASSERT_NE(battle, nullptr);
        const uint8_t slot = static_cast<uint8_t>(battle->slot);
        EXPECT_EQ(view.markers, 1);
        EXPECT_EQ(battle->fastMode, 0);
        EXPECT_EQ(view.boxes, k.asked ? 1 : 0);
        EXPECT_EQ(battle->decisionCountdown[1], k.asked ? 250 : 0xFFFF);
        EXPECT_EQ(Answers(slot), k.asked ? std::vector<uint32_t>{} : std::vector<uint32_t>{1});
        if (k.asked) {
            EXPECT_EQ(view.steer, "Steer manually");
            EXPECT_EQ(g_BattleTable.battleBoxOpen, 1);
            // Another text takes the box's place; closed without "Steer manually", it hands the
            // battle to the computer.
            battle->RunSteps(1);
            EXPECT_TRUE(Answers(slot).empty()) << "the box still stands";
            view.visible = false;
            view.result = 0;
            battle->RunSteps(1);
            EXPECT_EQ(Answers(slot), std::vector<uint32_t>{1});
            EXPECT_EQ(g_BattleTable.battleBoxOpen, 0);
        }
        SetViewNotify(nullptr);
        g_BattleTable.shownBattle = BATTLE_NONE;
        g_BattleTable.battleBoxOpen = 0;
        g_BattleTable.Reset();
        g_FleetManager.Reset(0, 0);
        SetUpBattleWorld();
    }
}

// A game started (or loaded) with a battle its player steers shows that battle at once; one
// the computer fights for him stays off the screen.
TEST_F(BattleTableTest, TheStartOfTheGameShowsTheBattleThePlayerSteers) {
    for (const bool steered : {true, false}) {
        SCOPED_TRACE(steered ? "steered" : "left to the computer");
        g_BattleTable.Reset();
        g_Session.outgoing.count = 0;
        const uint16_t pirate = MakeBattleShip(255, 2, 500, 500);
        const uint16_t own = MakeBattleShip(0, 1, 520, 500);
        MakePortConvoy({own}, 0);
        CSeaBattle* battle = StartLoneBattle(pirate, own);
        ASSERT_NE(battle, nullptr);
        for (uint8_t side = 0; side < 2; ++side)
            if (!steered) battle->computerControlled[side] = 1;
        g_BattleTable.shownBattle = BATTLE_NONE;
        g_Session.localMerchantIndex = 0;
        g_Session.SendCommand(MakeStartRunningMessage());
        g_Session.RunLockstep(1000);
        EXPECT_EQ(g_BattleTable.shownBattle, steered ? battle->slot : BATTLE_NONE);
        g_BattleTable.LeaveShownBattle();
        g_BattleTable.shownBattle = BATTLE_NONE;
        g_BattleTable.Reset();
        g_FleetManager.Reset(0, 0);
        SetUpBattleWorld();
    }
}

namespace {

class VideoLog : public CViewNotify {
public:
    void EventVideo(uint32_t kind, uint32_t first, uint32_t) override { videos.emplace_back(kind, first); }
    std::vector<std::pair<uint32_t, uint32_t>> videos;
};

// Pirates who sink a merchant's ship boast: a news letter names the beaten merchant's home town
// and the ships lost, and every machine but the beaten player's shows "%s has struck again"
// with the pirate's family name. Nothing in the rule limits how often this comes.
TEST_F(BattleTableTest, PiratesBoastOfASunkShipToEveryoneButTheBeaten) {
    struct Case {
        const char* what;
        uint8_t victimOwner;
        bool video;
    };
    const Case cases[] = {{"a computer merchant beaten", 1, true}, {"the local player beaten", 0, false}};
    for (const Case& c : cases) {
        SetUp();
        g_MessageQueue.Reset();
        VideoLog log;
        SetViewNotify(&log);
        const uint16_t victim = MakeBattleShip(c.victimOwner, 1, 500, 500);
        const uint16_t pirate = MakeBattleShip(255, 2, 520, 500);
        g_FleetManager.ships[pirate].state = SHIP_PIRATE;
        const uint16_t captain = g_FleetManager.CreatePirate(1);
        g_FleetManager.ships[pirate].captain = captain;
        ASSERT_TRUE(g_FleetManager.EngageConvoys(pirate, victim)) << c.what;
        CSeaBattle* battle = g_BattleTable.GetBattle(0);
        ASSERT_NE(battle, nullptr) << c.what;
        g_FleetManager.ships[victim].condition = 0;
        for (uint32_t i = 0; CShipActor* a = battle->GetActor(i); ++i)
            if (a->Ship() == &g_FleetManager.ships[victim]) a->flags = ACTOR_SINKING;
        const uint8_t pirateSide = battle->sideOwner[0] == 255 ? 0 : 1;
        battle->Finish(pirateSide);

        const CMerchant& beaten = g_World.merchants[c.victimOwner];
        std::vector<PostedMessage> boasts;
        for (const PostedMessage& p : g_MessageQueue.posted)
            if (p.letter.type == BRIEFSINN_SEESCHLACHTINFO) boasts.push_back(p);
        ASSERT_EQ(boasts.size(), 1u) << c.what;
        EXPECT_EQ(boasts[0].recipient, MESSAGE_TO_NEWS) << c.what;
        EXPECT_EQ(boasts[0].letter.subject, beaten.homeTown) << c.what;
        EXPECT_EQ(boasts[0].letter.U8(15), 1) << c.what << ": one ship lost";
        const std::vector<std::pair<uint32_t, uint32_t>> expected =
            c.video ? std::vector<std::pair<uint32_t, uint32_t>>{{20u,
                                                                  g_FleetManager.pirates[captain].familyName}}
                    : std::vector<std::pair<uint32_t, uint32_t>>{};
        EXPECT_EQ(log.videos, expected) << c.what;
        SetViewNotify(nullptr);
        TearDown();
    }
}

} // namespace
