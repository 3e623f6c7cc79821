/*
 * Drives the town hall parchment through its notice, outrigger, tax, voting and League task pages,
 * and checks both the texts it composes and the commands it posts. The rule tests call static
 * functions of CTownHallParchment on plain values and need no world. The fixture tests build a
 * small world, open the hall and alternate clicks with Frame(), because the page answers a click
 * during its update. A confirmed action arrives in the outgoing queue as a GameCommand whose
 * parameters are checked; some tests then execute it and watch the page react. World, session,
 * fleet and event queue are globals, so TearDown resets them between tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ScreenWorldSupport.h"
#include "../gamescreen/ParchmentTestSupport.h"
#include "../support/FleetBuilders.h"
#include "2DLib/GraphicsBinding.h"
#include "buildings/TownHallParchment.h"
#include "commands/SessionTestSupport.h"
#include "commands/handlers/OfficeCommands.h"
#include "events/EventQueue.h"
#include "fleet/FleetManager.h"
#include "fleet/PrinceRelations.h"
#include "world/LeagueAffairs.h"
#include "world/Merchant.h"
#include "world/Town.h"

namespace {

// Index of the town the view is set to in SetUp; tests that need a foreign town use 2.
constexpr uint8_t kTown = 1;

TEST(TownHallPageRulesTest, OutriggerTermsFollowTheArmedShips) {
    struct Case {
        int32_t average, population;
        int32_t required, threshold;
        uint16_t pay;
        const char* glyphs;
    };
    // In these rows the pay equals 300 + 10 * (required - 20) + population / 100. An average of
    // 421 requires 50, so 300 + 300 + 0 = 600; an average of 0 with 5000 inhabitants gives 300 + 0
    // + 50 = 350. The averages 0 and 9 share the lower bound of 20 and 67.
    const Case cases[] = {
        {0, 5000, 20, 67, 350, " \\t31111_\\t31111_ "},
        {9, 0, 20, 67, 300, " \\t31111_\\t31111_ "},
        {74, 0, 21, 74, 310, " \\t31112_\\t31111_ "},
        {421, 0, 50, 421, 600, " \\t31111_\\t31111_\\t31111_\\t31111_\\t31111_ "},
        {5000, 0, 169, 4990, 1790, " \\t31111_\\t31111_\\t31111_\\t31111_\\t31111_ "},
    };
    for (const Case& c : cases) {
        const OutriggerTerms t = CTownHallParchment::ComputeOutriggerTerms(c.average, c.population);
        EXPECT_EQ(t.required, c.required) << c.average;
        EXPECT_EQ(t.threshold, c.threshold) << c.average;
        EXPECT_EQ(t.weeklyPay, c.pay) << c.average;
        // The glyphs are built from the threshold, not from the average, so the averages 0 and 9
        // give one string through their common 67. The row stops at five groups: thresholds 421
        // and 4990 look alike.
        EXPECT_EQ(CTownHallParchment::StrengthGlyphs(t.threshold), c.glyphs) << c.average;
    }
}

TEST(TownHallPageRulesTest, TheOutriggersOwnerIsTitledFromTheNoticesOwnList) {
    struct Case {
        bool male;
        uint8_t stage;
        const char* title;
    };
    // The stage has no upper bound here: 200 yields the same title as 7. The message prints the
    // stage through int because a uint8_t would be streamed as a character.
    for (const Case& c :
         {Case{false, 6, "Lord Mayoress"}, Case{false, 7, "Lady Mistress"}, Case{false, 200, "Lady Mistress"},
          Case{false, 1, "trader"}, Case{true, 6, "Lord Mayor"}, Case{true, 7, "Alderman"}})
        EXPECT_STREQ(CTownHallParchment::OutriggerOwnerTitle(c.male, c.stage), c.title)
            << c.male << int(c.stage);
}

TEST(TownHallPageRulesTest, TallyStrokesAndTheirCaps) {
    struct Case {
        uint32_t tally, cap;
        const char* text;
    };
    // A full five is one glyph, 32010, and a remainder r of 1 to 4 is glyph 32005 + r: 7 becomes
    // 32010 followed by 32007. The tally is cut to the cap first, so 21 with cap 20 gives four
    // full glyphs and 200 with cap 15 gives three. Zero gives an empty string. The doubled
    // backslash puts a real backslash into the text, not a tab.
    const Case cases[] = {
        {0, 20, ""},
        {1, 20, "\\t32006_"},
        {4, 15, "\\t32009_"},
        {7, 20, "\\t32010_\\t32007_"},
        {20, 20, "\\t32010_\\t32010_\\t32010_\\t32010_"},
        {21, 20, "\\t32010_\\t32010_\\t32010_\\t32010_"},
        {15, 15, "\\t32010_\\t32010_\\t32010_"},
        {16, 15, "\\t32010_\\t32010_\\t32010_"},
        {200, 15, "\\t32010_\\t32010_\\t32010_"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTownHallParchment::TallyGlyphs(c.tally, c.cap), c.text) << c.tally << "/" << c.cap;
}

// Acceptance needs more votes for than against; abstentions count for neither side, so 5 to 5 with
// 1 abstention fails while 6 to 5 passes.
TEST(TownHallPageRulesTest, ATieRejectsTheMotion) {
    struct Case {
        uint8_t kind;
        uint8_t tallies[3];
        const char* start;
    };
    // The tallies are ordered for, against, abstentions. A rejection names the votes against
    // first, so {2, 7, 0} reads "7 votes to 2". For kind 3 an accepted motion quotes the proposed
    // value, 9000, and a rejected one the rate in force, 4.
    const Case council[] = {
        {0,
         {5, 5, 1},
         "\\f1_The proposal was rejected by 5 votes to 5 with 1 abstentions. There will be no extra"},
        {0,
         {6, 5, 1},
         "\\f1_The proposal was accepted by 6 votes to 5, with 1 abstentions. An extra tax of 9000"},
        {3,
         {2, 7, 0},
         "\\f1_The proposal was rejected by 7 votes to 2 with 0 abstentions. The tax rate of 4%"},
        {3,
         {7, 2, 0},
         "\\f1_The proposal was accepted by 7 votes to 2, with 0 abstentions. A new tax rate has been set at "
         "9000%"},
    };
    // rfind with position 0 can match at the very start only, which makes this a prefix test: the
    // rest of the sentence may change without failing it.
    for (const Case& c : council)
        EXPECT_EQ(CTownHallParchment::CouncilResultText(c.kind, c.tallies, 9000, 4).rfind(c.start, 0), 0u)
            << CTownHallParchment::CouncilResultText(c.kind, c.tallies, 9000, 4);
    // Wording differs by kind even for the same outcome: "9 to 3 votes" for kind 2, "votes to" in
    // the other rows. The kinds are numbered separately from those of the council, where 0 is the
    // extra tax and here the fleet.
    const Case diet[] = {
        {0,
         {3, 3, 0},
         "\\f1_The proposal was rejected by 3 votes to 3, with 0 abstentions. There will be no fleet"},
        {2, {9, 3, 1}, "\\f1_The motion was accepted by 9 to 3 votes, with 1 abstentions. The trade embargo"},
        {5, {1, 9, 1}, "\\f1_The proposal was rejected by 9 votes to 1, with 1 abstentions. No fine was"},
    };
    for (const Case& c : diet)
        EXPECT_EQ(CTownHallParchment::DietResultText(c.kind, c.tallies, 255).rfind(c.start, 0), 0u)
            << CTownHallParchment::DietResultText(c.kind, c.tallies, 255);
}

TEST(TownHallPageRulesTest, RegionsByTownPosition) {
    struct Case {
        uint8_t position;
        const char* region;
    };
    // The positions sit on both sides of the borders 5/6, 12/13 and 27/28. The regions are not one
    // range each: "Baltic Sea area" is returned at 13 and again at 28, with "North" in between.
    for (const Case& c : {Case{0, "West"}, Case{5, "West"}, Case{6, "North Sea area"},
                          Case{12, "North Sea area"}, Case{13, "Baltic Sea area"}, Case{16, "North"},
                          Case{27, "North"}, Case{28, "Baltic Sea area"}, Case{33, "East"}, Case{39, "East"}})
        EXPECT_STREQ(CTownHallParchment::RegionName(c.position), c.region) << int{c.position};
}

class TownHallPagesTest : public ParchmentTest {
protected:
    // Order matters: the world must exist before towns and merchants are touched, and the view
    // must show kTown before the hall opens.
    void SetUp() override {
        ParchmentTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so the failure has
        // to be checked here before going on.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SetUpScreenWorld(false));
        g_World.towns[kTown].flags |= TOWN_HANSEATIC;
        g_World.AddMerchant(0, 0, 0, 0);
        // A second merchant gives the outrigger test a rival owner; merchant 0 is the local
        // player.
        g_World.AddMerchant(1, 0, 0, 0);
        g_Session.localMerchantIndex = 0;
        g_World.merchants[0].cash = 100000;
        view.SetMap(TownMapFile{}, kTown);
        g_EventQueue.Clear();
        // Default slots hold no notice, so a test sees just the notices it posts itself.
        for (LeagueSlot& s : g_World.leagueSlots)
            s = LeagueSlot{};
        ASSERT_TRUE(hall.Load("./scripts/BuildingParchment.ini", 0));
        hall.Open();
        // Drops whatever opening the hall may have queued, so that tests can count posted commands
        // from zero.
        ClearOutgoing();
    }
    // The hall is closed and its controls released while the globals it works on are still filled;
    // the resets follow, and the base class goes last.
    void TearDown() override {
        hall.Close();
        hall.ReleaseControls();
        ClearOutgoing();
        g_EventQueue.Clear();
        g_FleetManager.Reset();
        g_World.Reset(0);
        g_MessageQueue.Reset();
        g_Session.Reset();
        ParchmentTest::TearDown();
    }
    // One frame: the page's input, then its painter.
    void Frame() {
        hall.Update();
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        ryn_SetClipRect(0, 0, 4000, 4000);
        ryn_Set2dClippingMode(RYN_CLIP_RECT);
        hall.Draw(RYN_BACK_BUFFER);
    }
    // Clicks 4 pixels below the top edge of a row, 60 pixels in from the left of the parchment.
    // Row 1 at the default height is hit at list top + 20.
    void PickRow(int32_t row, int32_t rowHeight = 16) {
        hall.OnMouseEvent(POINT{hall.GetX() + 60, hall.GetListTop() + row * rowHeight + 4}, kMouseLeftDown);
    }
    // Fills one notice slot directly, without going through the event that would post it.
    static void Notice(uint8_t slot, uint8_t town, uint8_t good, uint8_t kind, uint8_t amount) {
        LeagueSlot& n = g_World.leagueSlots[slot];
        n.a = town;
        n.b = good;
        n.c = kind;
        n.d = amount;
        // The deadline lies ten times 256 ticks ahead plus 77; the order test relies on the low
        // byte being dropped when the command is built.
        n.e = g_World.tick + 10 * 256 + 77;
        n.f = 123;
    }
    CTownHallParchment hall;
};

TEST_F(TownHallPagesTest, NoticesStepThroughThePostedOrdersAndTheDecree) {
    // Nothing posted and no decree: the page closes itself.
    hall.ShowPage(0);
    // The page notices during its update that it has nothing to show, so the closing is visible
    // after a frame and not right after ShowPage.
    Frame();
    EXPECT_EQ(hall.GetPage(), kNoPage);
    EXPECT_FALSE(hall.GetConfirm().IsVisible());

    // One notice: the arrows are there but lead nowhere.
    Notice(5, 2, 3, 0, 12);
    hall.ShowPage(0);
    Frame();
    EXPECT_EQ(hall.GetNoticeCursor(), 5);
    EXPECT_TRUE(hall.GetNext().IsVisible());
    EXPECT_FALSE(hall.GetNext().IsEnabled());
    EXPECT_TRUE(hall.GetConfirm().IsEnabled());

    // A second notice and the decree: next and previous wrap around the eight places.
    Notice(1, 0, 4, 1, 20);
    // A wanted good in the prince's relations is what makes the decree appear; it takes place 7,
    // behind the notices.
    g_World.princeRelations[kTown].wantedGoods[0] = 6;
    struct Step {
        bool next;
        uint8_t cursor;
        bool acceptable;
    };
    // Starting at 5 with 1, 5 and 7 occupied, next goes 5, 7, 1, 5 and previous goes 5, 1, 7.
    // Empty places are skipped in both directions. The decree can be read but not accepted, hence
    // the disabled confirm at 7.
    for (const Step& s : {Step{true, 7, false}, Step{true, 1, true}, Step{true, 5, true},
                          Step{false, 1, true}, Step{false, 7, false}}) {
        Frame();
        Click(s.next ? hall.GetNext() : hall.GetPrevious());
        Frame();
        EXPECT_EQ(hall.GetNoticeCursor(), s.cursor);
        EXPECT_EQ(hall.GetConfirm().IsEnabled(), s.acceptable) << int{s.cursor};
    }
    // Stepping is local to the page and must not send commands.
    EXPECT_TRUE(Outgoing().empty());
}

TEST_F(TownHallPagesTest, AnOrderIsGrantedFromAReliabilityOfTwenty) {
    g_World.towns[2].deliveryOrders[0] = g_World.towns[2].deliveryOrders[1] = 0xFFFF;
    // The index works out as (3 + 1 + 12) % 4 = 0, built from the good, the town and the amount.
    // The values 17 and 29 are arbitrary markers that must reappear in the command.
    g_World.towns[2].spareFamilyNamesA[(3 + kTown + 12) % 4] = 17;
    g_World.towns[2].spareFamilyNamesB[(3 + kTown + 12) % 4] = 29;
    struct Case {
        int16_t reliability;
        uint16_t takenSlots;
        bool granted;
    };
    // A town whose two delivery slots are taken cannot record the order either.
    for (const Case& c : {Case{19, 0xFFFF, false}, Case{20, 7, false}, Case{20, 0xFFFF, true}}) {
        Notice(5, 2, 3, 1, 12);
        g_World.merchants[0].standingAdjust = c.reliability;
        // 0xFFFF marks a free delivery slot; any other value, here 7, counts as taken.
        g_World.towns[2].deliveryOrders[0] = g_World.towns[2].deliveryOrders[1] = c.takenSlots;
        hall.ShowPage(0);
        Frame();
        Click(hall.GetConfirm());
        Frame();
        // The result is 1 for granted and 0 for refused; the confirm button goes in both cases, so
        // a refused order cannot be pressed again on the same showing.
        EXPECT_EQ(hall.GetResult(), c.granted ? 1 : 0);
        EXPECT_FALSE(hall.GetConfirm().IsVisible());
        const std::vector<GameCommand> posted = Outgoing();
        // Fatal on purpose: posted[0] is read below when the order is granted.
        ASSERT_EQ(posted.size(), c.granted ? 1u : 0u) << c.reliability;
        if (!c.granted) continue;
        const GameCommand& order = posted[0];
        EXPECT_EQ(order.type, static_cast<uint32_t>(CMD_ACCEPT_DELIVERY_ORDER));
        // Packed by bytes from the low end: town 2, good 3, then the two name markers from the
        // tables above.
        EXPECT_EQ(order.params[0], 2u | (3u << 8) | (17u << 16) | (29u << 24));
        // The low byte of the deadline is replaced by 2, so the ticks within the last 256 are
        // lost.
        EXPECT_EQ(order.params[1], ((g_World.tick + 10 * 256 + 77) & ~0xFFu) | 2u);
        EXPECT_EQ(order.params[2], 12u | (12u << 16));
        EXPECT_EQ(order.params[3], 123u | (0u << 16) | (1u << 24));
        GameCommand run = order;
        run.Execute();
        ClearOutgoing();
        // The town's notices are withdrawn once the order is taken.
        EXPECT_GE(g_World.leagueSlots[5].a, g_World.townCount);
        // Executing the order must have filled the first of the two slots set free above.
        EXPECT_NE(g_World.towns[2].deliveryOrders[0], 0xFFFF);
    }
}

TEST_F(TownHallPagesTest, TheOutriggerIsPostedFromASuitableShipOnly) {
    CTown& t = g_World.towns[kTown];
    // The post has to be vacant, otherwise the page would deal with the ship already hired.
    t.hiredShip = SHIP_NONE;
    t.population = 4000;
    const uint16_t weak = MakePortShip(0, kTown);
    const uint16_t strong = MakePortShip(0, kTown);
    g_FleetManager.ships[weak].weaponStrength = 20;
    g_FleetManager.ships[strong].weaponStrength = 90;
    // The merchant's ships form a linked list: firstShip leads to weak, weak to strong, and
    // SHIP_NONE ends it. Both must be linked, since both enter the average: (20 + 90) / 2 = 55.
    g_World.merchants[0].firstShip = weak;
    g_FleetManager.ships[weak].nextOfOwner = strong;
    g_FleetManager.ships[strong].nextOfOwner = SHIP_NONE;
    hall.ShowPage(1);
    Frame();
    Frame();
    // Only the ship of strength 67 or more is offered; alone, it cannot be stepped through.
    ASSERT_EQ(hall.GetOutriggerShips(), std::vector<uint16_t>{strong});
    EXPECT_EQ(hall.GetSelectedShip(), strong);
    EXPECT_TRUE(hall.GetMinus().IsVisible());
    EXPECT_FALSE(hall.GetMinus().IsEnabled());
    ASSERT_TRUE(hall.GetConfirm().IsEnabled());
    Click(hall.GetConfirm());
    Frame();
    std::vector<GameCommand> posted = Outgoing();
    ASSERT_EQ(posted.size(), 1u);
    // The average of the armed ships (55) asks for S = 20: pay 4000 / 100 + 300.
    EXPECT_EQ(posted[0].params[0], kTown);
    EXPECT_EQ(posted[0].params[1], strong);
    EXPECT_EQ(posted[0].params[2], 340u);
    posted[0].Execute();
    ClearOutgoing();
    // Execution records the ship as the town's outrigger, which the next part builds on.
    EXPECT_EQ(t.hiredShip, strong);

    // Another merchant's strong outrigger: nothing to post, no list.
    g_FleetManager.ships[strong].owner = 1;
    Frame();
    Frame();
    EXPECT_FALSE(hall.GetConfirm().IsVisible());
    EXPECT_FALSE(hall.GetMinus().IsVisible());
    EXPECT_TRUE(hall.GetOutriggerShips().empty());
}

TEST_F(TownHallPagesTest, CouncillorsProposeMotionsTheCouncilCanStillTakeUp) {
    CTown& t = g_World.towns[kTown];
    t.SetTaxRate(4);
    // Below Councillor the offer button stays disabled.
    g_World.merchants[0].careerStage[kTown] = 3;
    hall.ShowPage(2);
    Frame();
    EXPECT_TRUE(hall.GetConfirm().IsVisible());
    EXPECT_FALSE(hall.GetConfirm().IsEnabled());

    // Stage 4 is the lowest that may propose; together with stage 3 above this pins the limit.
    g_World.merchants[0].careerStage[kTown] = 4;
    // A tax meeting already lies within 30 days.
    ScheduledEvent* meeting = g_EventQueue.Schedule(g_World.tick + 5 * 256, EREIGNIS_STADTRATSSITZUNG);
    ASSERT_NE(meeting, nullptr);
    // For a council meeting, byte 12 holds the town and byte 13 the kind of motion; 3 is the tax
    // rate, as in CouncilResultText.
    meeting->SetU8(12, kTown);
    meeting->SetU8(13, 3);
    // MotionsOpen returns one bit per motion. The pending meeting clears the bit of its own kind
    // and leaves the extra tax open.
    EXPECT_EQ(CTownHallParchment::MotionsOpen(kTown) & (1u << kMotionTaxRate), 0u);
    EXPECT_NE(CTownHallParchment::MotionsOpen(kTown) & (1u << kMotionExtraTax), 0u);
    // Shown again so that the page starts afresh with the new rank and calendar.
    hall.ShowPage(2);
    Frame();
    ASSERT_TRUE(hall.GetConfirm().IsEnabled());
    Click(hall.GetConfirm());
    Frame();
    // Sub-mode 1 is the councillor's choice of motions; the town manager's page reports 2.
    EXPECT_EQ(hall.GetSubMode(), 1);
    EXPECT_TRUE(hall.GetMotion(kMotionExtraTax).IsVisible());
    EXPECT_FALSE(hall.GetMotion(kMotionTaxRate).IsEnabled());
    EXPECT_TRUE(hall.GetMotion(kMotionExtraTax).IsEnabled());

    // The extra tax: OK waits for an amount, which steps by 5000.
    hall.GetMotion(kMotionExtraTax).SetChecked(true);
    Frame();
    ASSERT_TRUE(hall.GetOk().IsVisible());
    EXPECT_FALSE(hall.GetOk().IsEnabled());
    Click(hall.GetAmountStep(1));
    Frame();
    EXPECT_EQ(hall.GetAmountBox().GetValue(), kExtraTaxStep);
    ASSERT_TRUE(hall.GetOk().IsEnabled());
    Click(hall.GetOk());
    Frame();
    std::vector<GameCommand> posted = Outgoing();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, static_cast<uint32_t>(CMD_COUNCIL_MATTER));
    EXPECT_EQ(posted[0].params[1], static_cast<uint32_t>(kExtraTaxStep));
    EXPECT_EQ(posted[0].params[2], uint32_t{kTown});
    EXPECT_EQ(posted[0].params[3] & 0xFF, 0u);
    // 3584 is 14 * 256, so the proposed meeting must lie at least that many ticks ahead.
    EXPECT_GE(posted[0].params[0], g_World.tick + 3584);
    // OK disappears once the motion is sent, so a second click cannot post it twice.
    EXPECT_FALSE(hall.GetOk().IsVisible());
    ClearOutgoing();
}

TEST_F(TownHallPagesTest, ATownManagerSetsTheTaxAtOnce) {
    CTown& t = g_World.towns[2];
    // Clears the top three bits of the low flag byte; with the local merchant as lordMayor, the
    // page then opens in the manager's mode.
    t.flags &= ~0xE0u;
    t.lordMayor = 0;
    t.SetTaxRate(4);
    view.SetMap(TownMapFile{}, 2);
    // The hall was opened for kTown in SetUp, so it is reopened after the view has moved to town
    // 2.
    hall.Close();
    hall.Open();
    ClearOutgoing();
    hall.ShowPage(2);
    Frame();
    EXPECT_EQ(hall.GetSubMode(), 2);
    EXPECT_FALSE(hall.GetMotion(kMotionWalls).IsVisible());
    hall.GetMotion(kMotionTaxRate).SetChecked(true);
    Frame();
    // The current rate cannot be proposed again.
    EXPECT_EQ(hall.GetAmountBox().GetValue(), 4);
    EXPECT_FALSE(hall.GetOk().IsEnabled());
    Click(hall.GetAmountStep(1));
    Frame();
    ASSERT_TRUE(hall.GetOk().IsEnabled());
    Click(hall.GetOk());
    Frame();
    std::vector<GameCommand> posted = Outgoing();
    ASSERT_EQ(posted.size(), 1u);
    // Town 2, motion kind 3 and the new rate 5, one byte each from the low end.
    EXPECT_EQ(posted[0].params[2], 2u | (3u << 8) | (5u << 16));
    posted[0].Execute();
    ClearOutgoing();
    // The rate changes on execution, with no meeting or vote in between.
    EXPECT_EQ(t.GetTaxRate(), 5);
}

TEST_F(TownHallPagesTest, CouncillorsPickTheirVoteByRow) {
    g_World.merchants[0].careerStage[kTown] = 4;
    ScheduledEvent* meeting = g_EventQueue.Schedule(g_World.tick | 0x80u, EREIGNIS_STADTRATSSITZUNG);
    ASSERT_NE(meeting, nullptr);
    meeting->SetU8(12, kTown);
    meeting->SetU8(13, 1);
    // Byte 19 receives the voter bit of merchant 0, which entitles the local player to vote in
    // this meeting.
    meeting->SetU8(19, GetHumanVoterBit(0));
    hall.ShowPage(4);
    Frame();
    EXPECT_EQ(hall.GetPageMode(), kVoteCouncil);
    ASSERT_TRUE(hall.GetConfirm().IsVisible());
    EXPECT_FALSE(hall.GetConfirm().IsEnabled());
    // A click beside the rows picks nothing; on the second row it picks "against".
    hall.OnMouseEvent(POINT{hall.GetX() + 5, hall.GetListTop() + 20}, kMouseLeftDown);
    EXPECT_EQ(hall.GetSelectedRow(), kNoPick);
    PickRow(1);
    EXPECT_EQ(hall.GetSelectedRow(), 1);
    Frame();
    ASSERT_TRUE(hall.GetConfirm().IsEnabled());
    Click(hall.GetConfirm());
    Frame();
    std::vector<GameCommand> posted = Outgoing();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, static_cast<uint32_t>(CMD_COUNCIL_VOTE));
    // The vote sent is the index of the picked row: 0 for, 1 against.
    EXPECT_EQ(posted[0].params[2], 1u);
    posted[0].Execute();
    ClearOutgoing();
    // Byte 17 of the meeting is the tally of votes against.
    EXPECT_EQ(meeting->U8(17), 1);
    // Voted: the button goes; the meeting ends and its result is read from the last tallies.
    Frame();
    EXPECT_FALSE(hall.GetConfirm().IsVisible());
    // Emptying the queue stands in for the end of the meeting. The page mode then falls back to
    // none, while the vote state still remembers that it was a council vote.
    g_EventQueue.Clear();
    Frame();
    EXPECT_EQ(hall.GetVoteState(), kVoteCouncil);
    EXPECT_EQ(hall.GetPageMode(), kVoteNone);
}

TEST_F(TownHallPagesTest, TheHanseDayIsVotedInTheAldermansTown) {
    g_World.aldermanSeatTown = kTown;
    CMerchant& m = g_World.merchants[0];
    m.homeTown = kTown;
    m.careerStage[kTown] = 4;
    ScheduledEvent* diet = g_EventQueue.Schedule(g_World.tick | 0x80u, EREIGNIS_HANSETAG);
    ASSERT_NE(diet, nullptr);
    // The Hanse day keeps its fields at other offsets than the council meeting: the town is at
    // byte 8 and the voter bits are at byte 22.
    diet->SetU8(8, kTown);
    diet->SetU8(9, 2);
    diet->SetU8(14, 1);
    diet->SetU8(22, GetHumanVoterBit(0));
    hall.ShowPage(4);
    Frame();
    ASSERT_EQ(hall.GetPageMode(), kVoteDiet);
    PickRow(0);
    Frame();
    Click(hall.GetConfirm());
    Frame();
    const std::vector<GameCommand> posted = Outgoing();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, static_cast<uint32_t>(CMD_CAST_VOTE));
    EXPECT_EQ(posted[0].params[1], 0u);
    // The vote was posted but not executed, so the Hanse day stays on the calendar with merchant 0
    // still entitled. Moving the Alderman's seat is the one change that closes the page below.
    ClearOutgoing();
    // Somewhere else the chamber has no Hanse day.
    g_World.aldermanSeatTown = 2;
    hall.ShowPage(4);
    Frame();
    EXPECT_EQ(hall.GetPageMode(), kVoteNone);
    EXPECT_FALSE(hall.GetConfirm().IsVisible());
}

TEST_F(TownHallPagesTest, TheLeagueTasksAreTakenAndTheAldermanCallsHanseDays) {
    g_World.aldermanSeatTown = kTown;
    // 255 means nobody here: first no Alderman, and further down a task without a holder.
    g_World.alderman = 255;
    g_World.merchants[0].aldermanEligible = 1;
    g_EventQueue.Clear();
    uint16_t task = 0xFFFF;
    // Schedule writes the slot of the new event into its last argument; the command refers to the
    // task by that number.
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick + 256, EREIGNIS_ELDERMANNAUFGABE, &task);
    ASSERT_NE(e, nullptr);
    e->SetU32(TASK_DEADLINE, g_World.tick + 100 * 256);
    e->SetU8(TASK_KIND, TASK_HUNT_PIRATE);
    e->SetU8(TASK_HOLDER, 255);
    // On offer for some days: its offer counter has risen past the finished kind.
    e->SetU8(TASK_OFFERS, 9);
    hall.ShowPage(7);
    Frame();
    // Not the Alderman: the tasks view only, one task with arrows that lead nowhere.
    EXPECT_EQ(hall.GetPageMode(), 1);
    EXPECT_FALSE(hall.GetSecondConfirm().IsVisible());
    EXPECT_TRUE(hall.GetNext().IsVisible());
    EXPECT_FALSE(hall.GetNext().IsEnabled());
    ASSERT_TRUE(hall.GetConfirm().IsEnabled());
    Click(hall.GetConfirm());
    Frame();
    std::vector<GameCommand> posted = Outgoing();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].params[1], task);
    posted[0].Execute();
    ClearOutgoing();
    // Holding a task: its terms, and nothing more to take.
    Frame();
    // Fetched again by slot: the holder is now merchant 0, who accepted the task.
    EXPECT_EQ(g_EventQueue.GetEvent(task)->U8(TASK_HOLDER), 0);
    EXPECT_FALSE(hall.GetConfirm().IsVisible());
    EXPECT_NE(CTownHallParchment::HeldTaskText(*g_EventQueue.GetEvent(task)).find("notorious pirate"),
              std::string::npos);

    // The Alderman sees the incidents: a town's offers the fines, the League's only the fleet.
    g_World.alderman = 0;
    struct Case {
        uint8_t target;
        int32_t button; // sanction index, -1 the confirm
        uint32_t measure;
    };
    // The measures line up with the kinds DietResultText words: 0 the fleet, 2 the embargo, 5 a
    // fine. Target 255 is the League itself, for which the sanction buttons are hidden and confirm
    // calls for the fleet.
    for (const Case& c : {Case{2, 1, 5}, Case{2, 4, 1}, Case{2, -1, 2}, Case{255, -1, 0}}) {
        g_EventQueue.Clear();
        uint16_t slot = 0xFFFF;
        ScheduledEvent* topic = g_EventQueue.Schedule(g_World.tick + 256, EREIGNIS_HANSETAGGRUND, &slot);
        ASSERT_NE(topic, nullptr);
        topic->SetU32(8, g_World.tick);
        topic->SetU8(18, c.target);
        topic->SetU8(19, 1);
        hall.ShowPage(7);
        Frame();
        ASSERT_EQ(hall.GetPageMode(), 0);
        EXPECT_TRUE(hall.GetSecondConfirm().IsVisible());
        // Confirm shows up after an incident has been picked; until then there is nothing to
        // decide on.
        EXPECT_FALSE(hall.GetConfirm().IsVisible());
        PickRow(0, 32);
        Frame();
        EXPECT_EQ(hall.GetSanction(0).IsVisible(), c.target != 255) << int{c.target};
        Click(c.button < 0 ? hall.GetConfirm() : hall.GetSanction(c.button));
        Frame();
        posted = Outgoing();
        ASSERT_EQ(posted.size(), 1u) << int{c.target} << " " << c.button;
        EXPECT_EQ(posted[0].type, static_cast<uint32_t>(CMD_CALL_DIET));
        // The Hanse day is tied to its incident by event slot, not by row number.
        EXPECT_EQ(posted[0].params[1], slot);
        EXPECT_EQ(posted[0].params[2], c.measure);
        ClearOutgoing();
    }
}

TEST_F(TownHallPagesTest, EveryWidgetLiesOnTheScreenFromTheSmallestToTheLargestDisplay) {
    struct Size {
        int32_t w, h;
    };
    for (const Size s : {Size{800, 600}, Size{1920, 1200}}) {
        // The size is changed while the hall is closed, so that opening it lays the widgets out
        // for the new display.
        hall.Close();
        view.SetSize(s.w, s.h, 0);
        hall.Open();
        ClearOutgoing();
        const int32_t x = hall.GetX(), y = hall.GetY();
        EXPECT_GE(x, 0);
        // The panel may stick out by up to 10 pixels on the right and 20 at the bottom.
        EXPECT_LE(x + kBuildingScreenWidth, s.w + 10);
        EXPECT_LE(y + kBuildingScreenHeight, s.h + 20);
        std::vector<CQuorlenButton*> buttons = {
            &hall.GetConfirm(), &hall.GetSecondConfirm(), &hall.GetOk(),       &hall.GetYes(), &hall.GetNo(),
            &hall.GetMinus(),   &hall.GetPlus(),          &hall.GetPrevious(), &hall.GetNext()};
        for (int32_t i = 0; i < 5; ++i)
            buttons.push_back(&hall.GetSanction(i));
        for (int32_t i = 0; i < 4; ++i)
            buttons.push_back(&hall.GetMotion(i));
        for (int32_t i = 0; i < 3; ++i)
            buttons.push_back(&hall.GetCoffersButton(i));
        // The index printed on failure follows the order of filling: 0 to 8 the named buttons, 9
        // to 13 the sanctions, 14 to 17 the motions, 18 to 20 the coffers buttons.
        for (size_t i = 0; i < buttons.size(); ++i) {
            const CQuorlenButton* b = buttons[i];
            EXPECT_GE(b->GetX(), x) << s.w << " " << i;
            EXPECT_LE(b->GetX() + b->GetWidth(), x + kBuildingScreenWidth) << s.w << " " << i;
            EXPECT_GE(b->GetY(), y) << s.w << " " << i;
            EXPECT_LE(b->GetY() + b->GetHeight(), y + kBuildingScreenHeight) << s.w << " " << i;
        }
        // The two rows of fines do not overlap.
        EXPECT_LE(hall.GetSanction(0).GetX() + hall.GetSanction(0).GetWidth(), hall.GetSanction(1).GetX());
        // Sanction 3 starts the lower row; the two rows may share one pixel line.
        EXPECT_LE(hall.GetSanction(0).GetY() + hall.GetSanction(0).GetHeight(),
                  hall.GetSanction(3).GetY() + 1);
        // Nothing is asserted per page: each one, and -1 as well, merely has to get through an
        // update and a paint at this size.
        for (int32_t page = -1; page < kTownHallPages; ++page) {
            hall.ShowPage(page);
            Frame();
        }
    }
}

} // namespace

namespace {

// The town info page names the next election's date, and the year's last day while no election
// is on the calendar.
TEST_F(TownHallPagesTest, TheNextElectionIsNamedEvenWithoutOneOnTheCalendar) {
    g_EventQueue.Clear();
    g_World.year = 1412;
    g_World.dayOfYear = 50;
    const CTown& t = g_World.towns[kTown];
    const std::string none = CTownHallParchment::NextElectionText(t);
    EXPECT_NE(none.find("takes place on 31. December 1412."), std::string::npos) << none;
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick + 100, EREIGNIS_BM_WAHL);
    ASSERT_NE(e, nullptr);
    e->SetU16(8, 99);
    e->SetU8(14, kTown);
    // Bytes 15 and 16 hold the day and the month, counted from 1, so 10 and 4 read "10. April".
    // Byte 14 ties the election to the town.
    e->SetU8(15, 10);
    e->SetU8(16, 4);
    const std::string next = CTownHallParchment::NextElectionText(t);
    EXPECT_NE(next.find("takes place on 10. April 1412."), std::string::npos) << next;
}

} // namespace
