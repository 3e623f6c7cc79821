#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/SessionTestSupport.h"
#include "events/EventQueue.h"
#include "seabattle/BattleTable.h"
#include "support/FleetBuilders.h"
#include "world/TownMapInfo.h"
#include "world/ViewNotify.h"
#include "world/NameLists.h"

namespace {

class SessionPlayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildSessionWorld(10);
        g_FleetManager.Reset(0, 0);
        g_World.merchants[7].aiKind = 1; // a computer merchant
    }
    void TearDown() override {
        SetViewNotify(nullptr);
        for (const char*& name : g_NameLists.townNameOf)
            name = nullptr;
        g_Session.Reset();
    }
    static void StartHotseat() {
        g_Session.SendCommand(MakeStartHotseatMessage());
        g_Session.RunLockstep(0);
    }
};

TEST_F(SessionPlayersTest, HotseatQueuesEachMerchantOnceAndDropsTheNinth) {
    StartHotseat();
    g_Session.RequestInterruption(4, 0, 0, 1, 9, 0);
    EXPECT_EQ(g_Session.clockRunning, 0u);
    EXPECT_EQ(g_Session.timeMode, TIME_FLOW_NORMAL);
    EXPECT_EQ(g_Session.localMerchantIndex, 4); // the clock was running
    g_Session.RequestInterruption(4, 0, 0, 2, 12, 0);
    for (uint16_t m = 0; m < 9; ++m)
        g_Session.RequestInterruption(m, 0, 0, 0, 9, 0);
    std::vector<uint16_t> queued;
    for (const InterruptionSlot& slot : g_Session.interruptions)
        queued.push_back(slot.merchant);
    EXPECT_EQ(queued, (std::vector<uint16_t>{4, 0, 1, 2, 3, 5, 6, 7}));
    EXPECT_EQ(g_Session.interruptions[0].placeY, 1); // the first request's place stays
}

TEST_F(SessionPlayersTest, HotseatFlagOneDoesNothing) {
    StartHotseat();
    g_Session.RequestInterruption(3, 1, 0, 1, 9, 0);
    EXPECT_EQ(g_Session.clockRunning, 1u);
    EXPECT_EQ(g_Session.timeMode, TIME_FLOW_FAST);
    EXPECT_EQ(g_Session.interruptions[0].merchant, SESSION_MERCHANT_NONE);
}

TEST_F(SessionPlayersTest, TurnsAreServedInSlotOrderAfterTheClockCommand) {
    StartHotseat();
    g_Session.RequestInterruption(7, 0, 0, 0, 9, 0); // computer merchant: freed when reached
    g_Session.RequestInterruption(5, 0, 0, 0, 12, 0);
    g_Session.RequestInterruption(2, 0, 0, 0, 16, 0);
    g_Session.TakeNews();
    // The clock command of the day ends and the first human in the queue takes his turn.
    const uint32_t tick = g_World.tick;
    g_Session.SendCommand(MakeClockMessage(tick, tick + 256, 1));
    g_Session.RunLockstep(0);
    EXPECT_EQ(g_World.tick, tick); // the interruption stopped the clock before the first tick
    EXPECT_EQ(g_Session.localMerchantIndex, 5);
    EXPECT_EQ(g_Session.interruptions[0].merchant, SESSION_MERCHANT_NONE);
    EXPECT_EQ(g_Session.TakeNews(), std::vector<std::string>{"The predetermined playing time has elapsed."});
    EXPECT_EQ(g_Session.clockRunning, 0u);

    EXPECT_TRUE(g_Session.ServeNextInterruption()); // next-player button
    EXPECT_EQ(g_Session.localMerchantIndex, 2);
    EXPECT_EQ(g_Session.interruptions[1].merchant, SESSION_MERCHANT_NONE);
    EXPECT_EQ(g_Session.TakeNews(), std::vector<std::string>{"Increase in social standing"});

    // The interruption runs while turns are played: the host's speed keys wait for its end.
    EXPECT_NE(g_Session.interruption, 0u);
    EXPECT_FALSE(g_Session.ServeNextInterruption());
    EXPECT_EQ(g_Session.clockRunning, 1u);
    EXPECT_EQ(g_Session.timeMode, TIME_FLOW_FAST);
    EXPECT_EQ(g_Session.interruption, 0u);
    for (const InterruptionSlot& slot : g_Session.interruptions)
        EXPECT_EQ(slot.merchant, SESSION_MERCHANT_NONE);
}

// Two players at one machine, days on end with no other matter for them: each gets one turn a
// day, always in the same order, so nobody plays twice in a row.
TEST_F(SessionPlayersTest, HotseatPlayersTakeTurnsInTurn) {
    for (uint32_t m = 0; m < g_World.merchantCount; ++m)
        g_World.merchants[m].aiKind = m == 2 || m == 3 ? 0 : 1;
    StartHotseat();
    std::vector<uint16_t> turns;
    for (uint32_t day = 0; day < 40; ++day) {
        const uint32_t tick = g_World.tick;
        g_Session.SendCommand(MakeClockMessage(tick, tick + 256, 1));
        g_Session.RunLockstep(0);
        if (g_Session.clockRunning) continue; // no turn came up in this step
        turns.push_back(g_Session.localMerchantIndex);
        while (g_Session.ServeNextInterruption()) // the next-player button
            turns.push_back(g_Session.localMerchantIndex);
    }
    ASSERT_GE(turns.size(), 20u);
    for (size_t i = 1; i < turns.size(); ++i)
        ASSERT_NE(turns[i], turns[i - 1]) << "turn " << i << " of " << turns.size();
}

TEST_F(SessionPlayersTest, ClockCommandWithoutTurnsKeepsTheMerchant) {
    StartHotseat();
    // Every player was active just now, so nobody's turn comes up within the day.
    for (uint32_t m = 0; m < g_World.merchantCount; ++m)
        g_EventQueue.TouchHotseatPlayer(m);
    const uint16_t before = g_Session.localMerchantIndex;
    const uint32_t tick = g_World.tick;
    g_Session.SendCommand(MakeClockMessage(tick, tick + 256, 1));
    g_Session.RunLockstep(0);
    EXPECT_EQ(g_World.tick, tick + 256);
    EXPECT_EQ(g_Session.localMerchantIndex, before);
}

// The player whose turn ends counts as served now: his own turn event does not come up again
// within the day.
TEST_F(SessionPlayersTest, EndingATurnStampsThePlayersTurnEvent) {
    StartHotseat();
    g_World.tick += 3000;
    g_Session.localMerchantIndex = 2;
    g_Session.ServeNextInterruption();
    bool stamped = false;
    for (uint16_t s = g_EventQueue.GetHead(); s < g_EventQueue.GetCapacity();
         s = g_EventQueue.GetEvent(s)->next) {
        const ScheduledEvent* e = g_EventQueue.GetEvent(s);
        if (e->type != EREIGNIS_HOTSEATSPIELER) continue;
        if (e->U32(12) == 2) {
            EXPECT_EQ(e->U32(8), g_World.tick);
            stamped = true;
        } else {
            EXPECT_NE(e->U32(8), g_World.tick) << e->U32(12);
        }
    }
    EXPECT_TRUE(stamped);
}

TEST_F(SessionPlayersTest, OtherGamesSlowFastTimeAndTellTheMachine) {
    g_Session.localMerchantIndex = 1;
    g_Session.timeMode = TIME_FLOW_FAST;
    g_Session.RequestInterruption(1, 0xFF, 0, 0, 9, 0);
    EXPECT_EQ(g_Session.timeMode, TIME_FLOW_FAST); // news only
    EXPECT_EQ(g_Session.interruption, 0u);
    EXPECT_EQ(g_Session.TakeNews(),
              std::vector<std::string>{"It's your Birthday today! Many Happy Returns!"});

    g_Session.RequestInterruption(1, 1, 0, 0, 9, 0);
    EXPECT_EQ(g_Session.timeMode, TIME_FLOW_NORMAL); // ends fast time like flag 0
    EXPECT_EQ(g_Session.TakeNews().size(), 1u);
    // It runs until the next clock step.
    EXPECT_NE(g_Session.interruption, 0u);
    const uint32_t tick = g_World.tick;
    g_Session.SendCommand(MakeClockMessage(tick, tick + 1, 0));
    g_Session.RunLockstep(0);
    EXPECT_EQ(g_Session.interruption, 0u);

    g_Session.timeMode = TIME_FLOW_FAST;
    g_Session.RequestInterruption(3, 0, 0, 0, 9, 0);
    EXPECT_EQ(g_Session.timeMode, TIME_FLOW_NORMAL);
    EXPECT_EQ(g_Session.TakeNews(), std::vector<std::string>{"Interruption for another player."});

    // At normal speed nothing changes for another merchant.
    g_Session.RequestInterruption(3, 0, 0, 0, 9, 0);
    EXPECT_TRUE(g_Session.TakeNews().empty());

    // A computer merchant's wedding or debt leaves the player's fast time running, untold.
    g_Session.timeMode = TIME_FLOW_FAST;
    g_Session.RequestInterruption(7, 0, 0, 0, 23, 0);
    EXPECT_EQ(g_Session.timeMode, TIME_FLOW_FAST);
    EXPECT_TRUE(g_Session.TakeNews().empty());
    for (const InterruptionSlot& slot : g_Session.interruptions)
        EXPECT_EQ(slot.merchant, SESSION_MERCHANT_NONE);
}

// A player who leaves is told by a news line that opens with his career title, which stands
// small inside other sentences: the line starts with a capital all the same.
TEST_F(SessionPlayersTest, ALeavingPlayersNewsLineStartsWithACapital) {
    g_NameLists.townNameOf[0] = "Lubeck";
    struct Case {
        bool male;
        uint8_t stage;
        const char* opening;
    };
    const Case cases[] = {{true, 0, "Shopkeeper "}, {false, 1, "Trader "}, {true, 4, "Councillor "}};
    for (const Case& c : cases) {
        CMerchant& m = g_World.merchants[3];
        m.homeTown = 0;
        m.male = c.male;
        m.careerStage[0] = c.stage;
        g_Session.TakeNews();
        g_Session.AnnouncePlayerLeft(1, 3);
        const std::vector<std::string> news = g_Session.TakeNews();
        ASSERT_EQ(news.size(), 1u) << int{c.stage};
        EXPECT_EQ(news[0].rfind(c.opening, 0), 0u) << news[0];
        EXPECT_NE(news[0].find("has left the game."), std::string::npos) << news[0];
    }
}

TEST_F(SessionPlayersTest, InterruptionNewsTexts) {
    g_NameLists.townNameOf[0] = "Lubeck";
    g_NameLists.townNameOf[1] = "Visby";
    g_NameLists.townNameOf[2] = "Riga";
    g_Session.flags = SESSION_SINGLE;
    EXPECT_EQ(g_Session.FormatInterruptionNews(1, 2), "Tomorrow there will be an auction in Riga.");
    EXPECT_EQ(g_Session.FormatInterruptionNews(33, 0),
              "Lubeck has disobeyed the orders of the Hanseatic League.");
    EXPECT_EQ(g_Session.FormatInterruptionNews(13, 3), ""); // no such town
    EXPECT_EQ(g_Session.FormatInterruptionNews(29, 1), "On an expedition one of your ships has sunk.");
    EXPECT_EQ(g_Session.FormatInterruptionNews(29, 4),
              "4 of your ships have been sunk whilst on expedition.");
    // Towns of a land transport: start in the high byte, destination in the low, each modulo the count.
    EXPECT_EQ(g_Session.FormatInterruptionNews(41, 0x0305),
              "Your land transport from Lubeck has reached Riga.");
    EXPECT_EQ(g_Session.FormatInterruptionNews(41, 0x0102),
              "Your land transport from Visby has reached Riga.");
    EXPECT_EQ(g_Session.FormatInterruptionNews(42, 1), ""); // hotseat only
    g_Session.flags = SESSION_HOTSEAT;
    EXPECT_EQ(g_Session.FormatInterruptionNews(42, 4), "The Hanseatic League is blockading Visby");
    EXPECT_EQ(g_Session.FormatInterruptionNews(0, 0), ""); // no such ship
    for (uint8_t silent : {2, 15, 17, 19, 20, 23, 24, 26, 30, 31, 38, 39})
        EXPECT_EQ(g_Session.FormatInterruptionNews(silent, 0), "") << int{silent};
}

// Three ships in the session world: a cog "Anna" lying in Visby, a hulk "Berta" under way to
// Riga, and nothing at an index beyond them.
struct ShipNewsCase {
    uint8_t kind;
    uint16_t ship;
    const char* line;
};

TEST_F(SessionPlayersTest, ShipInterruptionNewsNamesTheShipAndItsTown) {
    g_NameLists.townNameOf[0] = "Lubeck";
    g_NameLists.townNameOf[1] = "Visby";
    g_NameLists.townNameOf[2] = "Riga";
    g_FleetManager.Reset(0, 0);
    const uint16_t anna = MakePortShip(0, 1);
    std::snprintf(g_FleetManager.ships[anna].name, SHIP_NAME_SIZE, "Anna");
    g_FleetManager.ships[anna].type = 2;
    const uint16_t berta = MakePortShip(0, 0);
    CShip& b = g_FleetManager.ships[berta];
    std::snprintf(b.name, SHIP_NAME_SIZE, "Berta");
    b.type = 3;
    b.currentTown = TOWN_NONE;
    b.destinationTown = 2;
    const uint16_t none = g_FleetManager.GetShipCount();
    const ShipNewsCase cases[] = {
        {0, anna, "The Anna's captain interrupts his trade journey."},
        {3, anna, "the convoy Anna has docked in Visby."},
        {3, berta, "Convoy Berta reaches its destination."},
        {4, anna, "Convoy Anna returns from an expedition."},
        {4, none, "Convoy  returns from an expedition."},
        {5, anna, "The cog Anna has docked in Visby."},
        {5, berta, "The hulk Berta has docked in Riga."},
        {6, anna, "Launch in Visby"},
        {7, anna, "Repairs completed in Visby"},
        {10, anna, "Ship improvements completed in Visby."},
        {8, berta, "The Berta has reached its destination."},
        {11, anna, "The Anna is being attacked."},
        {14, anna, "The Anna is attacking."},
        {34, anna, "Anna's trade route is interrupted"},
        {35, anna, "Anna's trade route: ship condition too poor"},
        {36, anna, "Anna's trade route: no destination specified"},
        {37, berta, "Berta's trade route: no destination specified"},
        {40, anna, "Anna's trade route: crew number too low"},
    };
    for (const ShipNewsCase& c : cases)
        EXPECT_EQ(g_Session.FormatInterruptionNews(c.kind, c.ship), c.line) << int{c.kind} << " " << c.ship;
    for (uint8_t kind : {0, 3, 5, 6, 7, 8, 10, 11, 14, 34, 35, 36, 37, 40})
        EXPECT_EQ(g_Session.FormatInterruptionNews(kind, none), "") << int{kind};
}

// What the session asked the windows to do.
class RecordingView : public CViewNotify {
public:
    bool views = true;
    bool chart = false;
    std::vector<std::string> calls;
    bool PlayerViewsExist() const override { return views; }
    bool NavMapShown() const override { return chart; }
    void RemoveNewestNews(uint32_t count) override { calls.push_back("news-" + std::to_string(count)); }
    void KontorTownsChanged() override { calls.push_back("kontors"); }
    void ShowSeaPosition(int32_t x, int32_t y) override {
        calls.push_back("sea " + std::to_string(x) + "," + std::to_string(y));
    }
    void ShowTownPlace(uint8_t town, bool newPlayer) override {
        calls.push_back("town " + std::to_string(town) + (newPlayer ? " new" : ""));
    }
    void ShowPlayerText(const char* text) override { calls.push_back(std::string("text ") + text); }
    void OpenShipMenu(uint16_t ship) override { calls.push_back("ship " + std::to_string(ship)); }
};

TEST_F(SessionPlayersTest, HotseatTurnShowsThePlayersPlaceAndNamesHim) {
    g_NameLists.townNameOf[0] = "Lubeck";
    g_NameLists.townNameOf[1] = "Visby";
    g_NameLists.townNameOf[2] = "Riga";
    RecordingView view;
    SetViewNotify(&view);
    StartHotseat();
    g_Session.RequestInterruption(2, 0, 0, 2, 9, 0);      // in his town
    g_Session.RequestInterruption(4, 0, 500, 700, 9, 0);  // at sea
    g_Session.localMerchantIndex = SESSION_MERCHANT_NONE; // as after the day's clock command
    g_Session.ServeNextInterruption();
    EXPECT_EQ(g_Session.localMerchantIndex, 2);
    ASSERT_EQ(view.calls.size(), 4u);
    EXPECT_EQ(view.calls[0], "news-5");
    EXPECT_EQ(view.calls[1], "kontors");
    EXPECT_EQ(view.calls[2], "town 2 new");
    const std::string text = "text \\c\\f0_\nnext player\n\n\\f1_" + g_Session.FormatNextPlayerLine(2);
    EXPECT_EQ(view.calls[3], text);
    EXPECT_NE(view.calls[3].find(" from Riga is next."), std::string::npos) << view.calls[3];

    view.calls.clear();
    g_Session.ServeNextInterruption(); // next-player button
    EXPECT_EQ(g_Session.localMerchantIndex, 4);
    ASSERT_EQ(view.calls.size(), 4u);
    EXPECT_EQ(view.calls[2], "sea 500,700");

    // Without the maps and the town view only the merchant changes.
    view.views = false;
    view.calls.clear();
    g_Session.RequestInterruption(1, 0, 0, 1, 9, 0);
    g_Session.ServeNextInterruption();
    EXPECT_EQ(g_Session.localMerchantIndex, 1);
    EXPECT_TRUE(view.calls.empty());
}

TEST_F(SessionPlayersTest, InterruptionBringsThePlaceIntoViewAndOpensTheShip) {
    g_FleetManager.Reset(0, 0);
    for (uint32_t t = 0; t < 3; ++t)
        townMapInfoTable[10 + t].approachX = static_cast<int32_t>(100 * (t + 1)),
                              townMapInfoTable[10 + t].approachY = 40;
    const uint16_t ship = MakePortShip(0, 2);
    g_World.merchants[0].firstShip = ship;
    g_FleetManager.ships[ship].nextOfOwner = SHIP_NONE;
    RecordingView view;
    SetViewNotify(&view);
    g_Session.localMerchantIndex = 0;
    struct Case {
        uint16_t x, y;
        uint8_t kind;
        bool chart;
        const char* shown;
    } cases[] = {
        {0, 1, 9, false, "town 1"},     // his kontor
        {0, 2, 9, false, "town 2"},     // his ship lies there
        {0, 0, 9, false, "sea 100,40"}, // nothing of his: the town on the chart
        {0, 1, 9, true, "sea 200,40"},  // the chart is up
        {321, 654, 9, false, "sea 321,654"},
    };
    for (const Case& c : cases) {
        view.calls.clear();
        view.chart = c.chart;
        g_Session.timeMode = TIME_FLOW_FAST;
        g_Session.RequestInterruption(0, 0, c.x, c.y, c.kind, 0);
        ASSERT_EQ(view.calls.size(), 1u) << c.shown;
        EXPECT_EQ(view.calls[0], c.shown);
    }
    // Ship kinds open the ship side menu; kind 40 and town kinds do not.
    for (uint8_t kind : {0, 3, 4, 5, 6, 7, 8, 10, 11, 14, 34, 35, 36, 37, 40, 1}) {
        view.calls.clear();
        g_Session.timeMode = TIME_FLOW_FAST;
        g_Session.RequestInterruption(0, 0, 0, 2, kind, ship);
        const bool opens = kind != 40 && kind != 1;
        ASSERT_EQ(view.calls.size(), opens ? 2u : 1u) << int{kind};
        if (opens) {
            EXPECT_EQ(view.calls[1], "ship " + std::to_string(ship));
        }
    }
    // At normal speed, or for another merchant, nothing is shown.
    view.calls.clear();
    g_Session.RequestInterruption(0, 0, 0, 1, 9, 0);
    g_Session.timeMode = TIME_FLOW_FAST;
    g_Session.RequestInterruption(1, 0, 0, 1, 9, 0);
    EXPECT_TRUE(view.calls.empty());
}

// A player leaving a network game lets go of the battle he was watching, so that his machine
// no longer waits on it.
TEST_F(SessionPlayersTest, LeavingANetworkGameHandsTheShownBattleBack) {
    g_BattleTable.shownBattle = 3; // no such battle is running
    g_Session.LeaveGame();
    EXPECT_EQ(g_BattleTable.shownBattle, 3) << "a game alone leaves nothing";
    g_Session.flags |= SESSION_NET_HOST;
    g_Session.LeaveGame();
    EXPECT_EQ(g_BattleTable.shownBattle, BATTLE_NONE);
    const std::vector<GameCommand> sent = Outgoing();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().type, static_cast<uint32_t>(MSG_PLAYER_LEAVES));
    g_BattleTable.Reset();
}

TEST_F(SessionPlayersTest, ChatLineArrivesInPiecesAndIsShownOnce) {
    const std::string text = "Meet me in Visby at the harbo"; // 29 characters and the NUL
    ASSERT_EQ(text.size(), 29u);
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.resize(42, 0);
    // Two full pieces of 14 characters without an end, then the rest with its NUL.
    for (uint32_t piece = 0; piece < 3; ++piece)
        g_Session.SendCommand(
            MakeChatPieceMessage(2, 1, reinterpret_cast<const char*>(bytes.data()) + piece * 14));
    g_Session.RunLockstep(0);
    std::vector<std::string> news = g_Session.TakeNews();
    ASSERT_EQ(news.size(), 1u);
    EXPECT_EQ(news[0].front(), '<');
    EXPECT_NE(news[0].find(">: " + text), std::string::npos);
    EXPECT_EQ(news[0].substr(news[0].size() - text.size()), text);
    EXPECT_TRUE(g_Session.chatLines[2].empty());
    // A player id of 8 or more is ignored.
    g_Session.SendCommand(MakeChatPieceMessage(8, 1, "hello"));
    g_Session.RunLockstep(0);
    EXPECT_TRUE(g_Session.TakeNews().empty());
}

TEST_F(SessionPlayersTest, LobbyTextIsSentInPiecesOf14) {
    const char* text = "abcdefghijklmnopqrstuvwxyz01"; // 28 characters
    g_Session.SendLobbyText(text, 9);
    std::vector<GameCommand> pieces = Outgoing();
    ASSERT_EQ(pieces.size(), 3u);
    for (uint32_t p = 0; p < 3; ++p) {
        EXPECT_EQ(pieces[p].type, CMD_LOBBY_CHAT);
        EXPECT_EQ(pieces[p].GetByte(4), 0); // the machine's own id
        EXPECT_EQ(pieces[p].GetByte(5), p);
    }
    EXPECT_EQ(pieces[1].GetByte(6), 'o');
    EXPECT_EQ(pieces[1].GetByte(19), '1');
    for (uint32_t i = 6; i < 20; ++i)
        EXPECT_EQ(pieces[2].GetByte(i), 0);
    ClearOutgoing();
    g_Session.SendLobbyText("", 3);
    ASSERT_EQ(Outgoing().size(), 1u);
    EXPECT_EQ(Outgoing()[0].GetByte(4), 3);
}

TEST_F(SessionPlayersTest, PlayerLeavingHandsHisMerchantToTheComputer) {
    g_Session.SendCommand(MakePlayerLeavesMessage(0, 4, 0));
    g_Session.SendCommand(MakePlayerLeavesMessage(3, 60000, 0)); // no such merchant
    g_Session.RunLockstep(0);
    EXPECT_EQ(g_World.merchants[4].aiKind, 0x8001);
    std::vector<std::string> news = g_Session.TakeNews();
    ASSERT_EQ(news.size(), 2u);
    EXPECT_NE(news[0].find("has left the game."), std::string::npos);
    EXPECT_EQ(news[1].rfind("The server (", 0), 0u);
}

TEST_F(SessionPlayersTest, InfoRequestIsAnsweredByEveryMachineAndShownToTheRequester) {
    g_Session.localMerchantIndex = 2;
    g_Session.SendCommand(MakeInfoRequestMessage(0));
    g_Session.RunLockstep(0);
    std::vector<GameCommand> posted = Outgoing();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], MakeInfoLineMessage(0, 0, 2, 0));
    g_Session.RunLockstep(0);
    std::vector<std::string> news = g_Session.TakeNews();
    ASSERT_EQ(news.size(), 1u);
    EXPECT_EQ(news[0].rfind("Active players: ", 0), 0u);
    EXPECT_NE(news[0].find("ID: 0, IP: 0.0.0.0"), std::string::npos);
}

} // namespace
