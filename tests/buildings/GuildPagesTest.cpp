/*
 * Tests the guild screen page by page: the order of convoys, browsing the members, the map of
 * trading centres, the contract list and the notice to a stranger. The fixture builds a world in
 * which merchant 0 is the local player, and lends its popup and screen to global pointers while a
 * test runs. A test writes straight into the world and then calls ShowPage, Update or a change
 * handler, since the screen's lists follow the world only at those calls. TearDown puts the shared
 * globals back, because the tests of this program use the same ones.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ScreenWorldSupport.h"
#include "support/LayoutCheck.h"
#include "../gamescreen/ParchmentTestSupport.h"
#include "app/AnimationPopup.h"
#include "buildings/GuildParchment.h"
#include "commands/SessionTestSupport.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "world/ExpeditionTrade.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"

namespace {

constexpr uint8_t kTown = 1;

class GuildPagesTest : public ParchmentTest {
protected:
    void SetUp() override {
        ParchmentTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so the failure is checked
        // here before more is built on it.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SetUpScreenWorld(true));
        for (int i = 0; i < 3; ++i)
            g_World.AddMerchant(0, 0, 0, 0);
        g_Session.localMerchantIndex = 0;
        view.SetMap(TownMapFile{}, kTown);
        popup = std::make_unique<CAnimationPopup>();
        ASSERT_TRUE(popup->Load("./scripts/animation.ini", 0));
        // The global only borrows the popup. TearDown clears it before popup.reset(), so it never
        // points at a destroyed object.
        g_pAnimationPopup = popup.get();
        guild.Load("./scripts/BuildingParchment.ini", 0);
        guild.SetSize(kBuildingScreenWidth, kBuildingScreenHeight, 0);
        g_pGuildParchment = &guild;
    }
    void TearDown() override {
        guild.Close();
        g_pGuildParchment = nullptr;
        g_pAnimationPopup = nullptr;
        popup.reset();
        ClearOutgoing();
        g_FleetManager.Reset();
        for (TradingCentre& c : g_World.tradingCentres)
            c = TradingCentre{};
        g_EventQueue.Reset(0, 1);
        g_World.Reset(0);
        g_MessageQueue.Reset();
        g_Session.Reset();
        ParchmentTest::TearDown();
    }

    std::unique_ptr<CAnimationPopup> popup;
    CGuildParchment guild;
};

TEST_F(GuildPagesTest, ConvoysInPortComeFirstByTheirSailingTime) {
    ASSERT_TRUE(g_FleetManager.GrowConvoys());
    struct Convoy {
        uint16_t state, time;
    };
    // 0 at sea, 1 in port at 50, 2 in port at 20, 3 at sea, 4 in port at 80.
    const Convoy convoys[] = {{15, 0}, {0, 50}, {1, 20}, {3, 10}, {0, 80}};
    // States 0 and 1 count as in port. Placed in turn: 0 stands alone; 1 finds no later time than
    // its 50 and goes behind it; 2 goes before 1, the first in port; 3 is at sea and goes last; 4
    // goes before 2. That gives 0, 4, 2, 1, 3.
    for (uint16_t i = 0; i < 5; ++i) {
        g_FleetManager.convoys[i].state = convoys[i].state;
        g_FleetManager.convoys[i].stateCounter = convoys[i].time;
    }
    // A convoy in port goes before the first one placed that is in port or has a later time.
    EXPECT_EQ(CGuildParchment::SortConvoys({0, 1, 2, 3, 4}), (std::vector<uint16_t>{0, 4, 2, 1, 3}));
    // At sea until 100, convoy 0 now has a later time than convoy 1 with 50, so 1 is placed before
    // it and the others in port follow suit.
    g_FleetManager.convoys[0].stateCounter = 100;
    EXPECT_EQ(CGuildParchment::SortConvoys({0, 1, 2, 3, 4}), (std::vector<uint16_t>{4, 2, 1, 0, 3}));
    EXPECT_EQ(CGuildParchment::SortConvoys({0, 3}), (std::vector<uint16_t>{0, 3}));
    EXPECT_EQ(CGuildParchment::SortConvoys({}), std::vector<uint16_t>{});
}

TEST_F(GuildPagesTest, MembersAreBrowsedInACircleWithTheirProfile) {
    CMerchant& a = g_World.merchants[1];
    CMerchant& b = g_World.merchants[2];
    // The mask holds one bit per town, so both merchants reside in town 1 and are listed as its
    // members.
    a.residenceMask = b.residenceMask = 1u << kTown;
    a.male = 1;
    b.male = 0;
    a.shipCount = 1;
    b.shipCount = 0;
    CKontor* k = g_World.GetOrCreateKontor(1, 2, true);
    ASSERT_NE(k, nullptr);
    // Months count from 0: month 3 is the April that the profile text shows.
    k->createdTick = static_cast<int32_t>(GetTickFromDate(3, 3, 1300));
    guild.Open();
    guild.ShowPage(4);
    guild.Update();
    ASSERT_EQ(guild.GetMembers().size(), 2u);
    EXPECT_EQ(guild.GetMemberCountCache(), 2);
    EXPECT_TRUE(guild.GetMemberButton(1).IsEnabled());
    std::vector<std::string> texts = guild.MemberTexts();
    ASSERT_GE(texts.size(), 6u);
    EXPECT_NE(texts[1].find("opened his first trading office on 3. Apr 1300"), std::string::npos) << texts[1] << "|" << texts[0];
    EXPECT_NE(texts[4].find("in one town and his trading fleet counts one Ship."), std::string::npos) << texts[4];
    // With two members either button leads to the other one. Each button's step that passes an end
    // of the list has to come round: button 1 goes from 0 to 1 and back to 0, button 0 from 0 to
    // 1.
    Click(guild.GetMemberButton(1));
    guild.Update();
    EXPECT_EQ(guild.GetMemberCursor(), 1);
    texts = guild.MemberTexts();
    // Without a trading office there is no first one to tell of.
    EXPECT_EQ(texts[1].find("first trading office"), std::string::npos) << texts[1];
    EXPECT_NE(texts[4].find("She is represented"), std::string::npos);
    EXPECT_NE(texts[4].find("counts 0 Ships."), std::string::npos) << texts[4];
    Click(guild.GetMemberButton(1));
    guild.Update();
    EXPECT_EQ(guild.GetMemberCursor(), 0);
    Click(guild.GetMemberButton(0));
    guild.Update();
    EXPECT_EQ(guild.GetMemberCursor(), 1);
    // One member alone is not browsed.
    b.residenceMask = 0;
    guild.ShowPage(4);
    guild.Update();
    EXPECT_EQ(guild.GetMemberCountCache(), 1);
    EXPECT_FALSE(guild.GetMemberButton(0).IsEnabled());
    EXPECT_FALSE(guild.GetMemberButton(1).IsEnabled());
    a.residenceMask = 0;
    guild.ShowPage(4);
    guild.Update();
    EXPECT_EQ(guild.GetMemberCountCache(), 0);
    // Drawing with no members at all only has to run through; nothing is compared afterwards.
    guild.Draw(0);
}

TEST_F(GuildPagesTest, ACentreIsHoveredWithinFourteenPixels) {
    TradingCentre& c = g_World.tradingCentres[0];
    c.position = 0;
    c.discoverer = 1;
    // Ten ticks in the past, so the centre counts as already discovered. The last part of the test
    // moves it ten ticks ahead to hide it again.
    c.discoveryTick = static_cast<int32_t>(g_World.tick - 10);
    c.buyGoodA = 0;
    c.buyGoodB = 1;
    c.sellGoodA = 30; // offers nothing
    g_World.merchants[0].exploration.MarkCentre(0);
    guild.Open();
    guild.ShowPage(5);
    const GuildCentreEntry& e = guild.GetCentre(0);
    ASSERT_TRUE(e.shown);
    EXPECT_EQ(e.offer, "-/-");
    EXPECT_NE(e.discovery.find("Discovered on"), std::string::npos);
    const POINT o = guild.MapOrigin();
    struct Case {
        int32_t dx, dy;
        uint16_t hovered;
    };
    // A hit needs a distance below 15, not just up to 14: (10, 11) lies about 14.9 away and still
    // hits, (11, 11) about 15.6 and misses. 0xFFFF means that no centre is hovered.
    for (const Case& h : {Case{14, 0, 0}, Case{15, 0, 0xFFFF}, Case{0, -14, 0}, Case{10, 11, 0}, Case{11, 11, 0xFFFF}}) {
        guild.OnMouseEvent(POINT{o.x + e.x + h.dx, o.y + e.y + h.dy}, kMouseMove);
        EXPECT_EQ(guild.GetHoveredCentre(), h.hovered) << h.dx << "," << h.dy << " at " << e.x << "," << e.y << " page " << guild.GetPage();
    }
    guild.OnMouseEvent(POINT{o.x + e.x, o.y + e.y}, kMouseMove);
    guild.Draw(0);
    // A centre discovered in the future, or by nobody, is not on the map.
    c.discoveryTick = static_cast<int32_t>(g_World.tick + 10);
    // The test changed the tick behind the screen's back, so it raises the flag itself to make
    // Update work out the entries again.
    guild.centresChanged = true;
    guild.Update();
    EXPECT_FALSE(guild.GetCentre(0).shown);
}

TEST_F(GuildPagesTest, ContractsReadAsTheirTextsAndScrollFromSix) {
    TradingCentre& c = g_World.tradingCentres[2];
    c.position = 0;
    c.sellGoodA = 3;
    c.buyGoodA = 4;
    const uint32_t newYear = GetTickFromDate(1, 0, 1330);
    for (int i = 0; i < 5; ++i)
        c.contracts.push_back(TradingContract{0, 0, static_cast<uint8_t>(i & 1), 7, 150, newYear});
    // The first field is 1 instead of the local merchant's 0, so this contract must not be listed:
    // the centre holds six, the page shows five.
    c.contracts.push_back(TradingContract{1, 0, 0, 9, 99, newYear});
    guild.Open();
    guild.ShowPage(8);
    ASSERT_EQ(guild.GetContracts().size(), 5u);
    EXPECT_FALSE(guild.GetScrollList().GetScrollbar().IsVisible());
    const std::string& first = guild.GetContracts()[0];
    EXPECT_NE(first.find("promised to sell 7\\B"), std::string::npos) << first;
    EXPECT_NE(first.find("by 1.1.1330 at a price of 150\\C."), std::string::npos) << first;
    EXPECT_NE(guild.GetContracts()[1].find("promised to buy 7\\B"), std::string::npos);
    // The sixth contract of the local merchant is the first that no longer fits without the
    // scrollbar.
    c.contracts.push_back(TradingContract{0, 0, 0, 1, 1, newYear});
    guild.ShowPage(8);
    EXPECT_EQ(guild.GetContracts().size(), 6u);
    EXPECT_TRUE(guild.GetScrollList().GetScrollbar().IsVisible());
    guild.Draw(0);
    // An ended contract leaves the list as soon as the centre drops it.
    c.contracts.erase(c.contracts.begin());
    // The handler alone refreshes the list; no ShowPage is needed.
    guild.OnContractsChanged();
    EXPECT_EQ(guild.GetContracts().size(), 5u);
}

} // namespace

namespace {

// The auction page tells a stranger he is no member within the page's margins, the guild's
// name and all, instead of running from edge to edge.
TEST_F(GuildPagesTest, AStrangerIsToldSoInsideThePage) {
    guild.Open();
    guild.ShowPage(1);
    guild.Update();
    TextRecorder recorder;
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    guild.Draw(RYN_BACK_BUFFER);
    std::string said;
    const int32_t left = guild.GetX() + 20, right = guild.GetX() + kBuildingScreenWidth - 20;
    bool found = false;
    // The message may be broken into several drawn pieces. Collecting starts at the piece with
    // "member" and ends at the first full stop, and each piece on the way must keep the 20 pixel
    // margins. The pieces are joined with blanks so that the wording can be checked as one
    // sentence.
    for (const DrawnText& t : recorder.Texts()) {
        if (t.text.find("member") != std::string::npos) found = true;
        if (!found) continue;
        said += (said.empty() ? "" : " ") + t.text;
        EXPECT_GE(t.box.left, left) << t.text;
        EXPECT_LE(t.box.right, right) << t.text;
        if (t.text.find('.') != std::string::npos) break;
    }
    EXPECT_NE(said.find("You are not a member of the"), std::string::npos) << said;
}

} // namespace
