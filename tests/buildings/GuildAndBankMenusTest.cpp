/*
 * Takes the guild and bank screens of one town, with their side menus, from a click to the
 * executed command. The fixture builds a small world with merchant 0 as the local player and loads
 * both screens from the game's scripts. A click takes effect in the next update, which may turn a
 * page and post a command; RunPosted then executes what was posted. Tests without a menu update a
 * screen directly, while the menu tests step menu, screens and pictures together by the frame
 * clock.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "ScreenWorldSupport.h"
#include "../gamescreen/ParchmentTestSupport.h"
#include "app/AnimationPopup.h"
#include "buildings/BankParchment.h"
#include "buildings/GuildParchment.h"
#include "commands/GameSettings.h"
#include "commands/SessionTestSupport.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "sidemenus/BuildingSideMenu.h"
#include "sidemenus/SideMenu_Bank.h"
#include "sidemenus/SideMenu_Guild.h"
#include "world/Town.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"

namespace {

constexpr uint8_t kTown = 1;

class GuildAndBankMenusTest : public ParchmentTest {
protected:
    void SetUp() override {
        ParchmentTest::SetUp();
        // A fatal assertion inside the base SetUp only returns from that function, so its failure
        // has to be asked for here before anything builds on it.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SetUpScreenWorld(true));
        g_World.AddMerchant(0, 0, 0, 0);
        g_Session.localMerchantIndex = 0;
        // Home is town 0 while the tests look at town 1, so the guild there asks the full 30000
        // and not the 20000 of a local.
        g_World.merchants[0].homeTown = 0;
        g_World.merchants[0].companyValue = 0;
        // The game has begun: merchants may join guilds.
        g_World.startedWithDate = 0;
        view.SetMap(TownMapFile{}, kTown);
        popup = SetUpMenusAndPicture();
        ASSERT_TRUE(popup);
        guild.Load("./scripts/BuildingParchment.ini", 0);
        guild.SetSize(kBuildingScreenWidth, kBuildingScreenHeight, 0);
        g_pGuildParchment = &guild;
        bank.Load("./scripts/BuildingParchment.ini", 0);
        bank.SetSize(kBuildingScreenWidth, kBuildingScreenHeight, 0);
        g_pBankParchment = &bank;
        ClearOutgoing();
    }
    void TearDown() override {
        ResetMenuBase();
        // A menu is local to its test body and already destroyed here, so its global must not keep
        // the old address for the next test. The two screens are members of the fixture and still
        // exist.
        g_pSideMenu_Guild = nullptr;
        g_pSideMenu_Bank = nullptr;
        g_pGuildParchment = nullptr;
        g_pBankParchment = nullptr;
        g_pAnimationPopup = nullptr;
        popup.reset();
        TearDownScreenWorld();
        ParchmentTest::TearDown();
    }
    static void At(uint32_t ms) { g_FrameClock.frameTime = 700000 + ms; }
    template <typename T> std::unique_ptr<T> MakeMenu() {
        auto m = std::make_unique<T>();
        m->Load("./scripts/sidemenu.ini", 0);
        m->CDrawable::SetPosition(CMenuBase::GetOrigin());
        m->SetSize(200, 520, 0);
        return m;
    }
    // Steps the clock by 100 ms a round and leaves the reached time in now, so successive calls
    // continue where the last one stopped. The menu is updated before the screens: a page it asks
    // for is there within the same round, and one frame is enough after a click on a menu button.
    void Frames(int n, uint32_t& now) {
        for (int i = 0; i < n; ++i) {
            now += 100;
            At(now);
            if (CMenuBase* m = CMenuBase::GetCurrent()) m->Update();
            for (CBuildingScreen* s : std::initializer_list<CBuildingScreen*>{&guild, &bank})
                if (s->IsOpen()) s->Update();
            popup->Update();
        }
    }

    std::unique_ptr<CAnimationPopup> popup;
    CGuildParchment guild;
    CBankParchment bank;
};

// The rows vary one influence at a time. Being at home lowers 30000 to 20000. Away from home a
// reputation of 2 takes 6000 off, giving 24000, but 40 stops at 15000, half the price. For a
// local, a company value of 100000 adds 10000, while 10000000 adds only 60000; a negative value
// changes nothing.
TEST_F(GuildAndBankMenusTest, TheGuildFeeFollowsHomeReputationAndCompanyValue) {
    struct Case {
        uint8_t home;
        float reputation;
        int32_t companyValue;
        int32_t fee;
    };
    // A bad name earns no discount.
    for (const Case& c : {Case{kTown, 0, 0, 20000}, Case{0, 0, 0, 30000}, Case{0, 2, 0, 24000},
                          Case{0, -3, 0, 30000}, Case{0, 40, 0, 15000}, Case{kTown, 0, 100000, 30000},
                          Case{kTown, 0, 10000000, 80000}, Case{kTown, 0, -5000, 20000}}) {
        CMerchant& m = g_World.merchants[0];
        m.homeTown = c.home;
        m.reputation[kTown] = c.reputation;
        m.companyValue = c.companyValue;
        EXPECT_EQ(g_World.towns[kTown].GetGuildFee(0), c.fee)
            << int(c.home) << " " << c.reputation << " " << c.companyValue;
    }
}

TEST_F(GuildAndBankMenusTest, TheGuildIsNamedFromTheTownNameListOrAfterItsTown) {
    // The name lists are global and outlive the test, so the old pointers are kept and put back at
    // the end. The checks in between are non-fatal, so the restoring lines are reached even when
    // one fails.
    const char* const town = g_NameLists.townNameOf[kTown];
    const char* const guildName = g_NameLists.townSecondTextOf[kTown];
    g_NameLists.townNameOf[kTown] = "Hamburg";
    struct Case {
        const char* listed;
        const char* shown;
    };
    for (const Case& c : {Case{"Company of the England Travellers", "Company of the England Travellers"},
                          Case{"", "Hamburg Guild"}, Case{nullptr, "Hamburg Guild"}}) {
        g_NameLists.townSecondTextOf[kTown] = c.listed;
        EXPECT_STREQ(CGuildParchment::GuildName(kTown), c.shown);
    }
    g_NameLists.townNameOf[kTown] = town;
    g_NameLists.townSecondTextOf[kTown] = guildName;
}

TEST_F(GuildAndBankMenusTest, JoiningTheGuildNeedsTheFeeAndGoesThroughTheExecutor) {
    guild.Open();
    // The welcome follows only the offer.
    guild.ShowPage(7);
    EXPECT_EQ(guild.GetPage(), 255);
    guild.ShowPage(0);
    EXPECT_EQ(guild.GetFee(), 30000);
    ASSERT_TRUE(guild.GetJoinButton().IsVisible());
    // The offer's four lines, from 160 pixels above the screen's foot, stand clear of the button.
    EXPECT_GE(guild.GetJoinButton().GetY(), guild.GetY() + guild.GetHeight() - 160 + 4 * FontHeight(1));
    // One short of the fee disables the button and exactly 30000 enables it: the comparison
    // includes the fee itself.
    g_World.merchants[0].cash = 29999;
    guild.Update();
    EXPECT_FALSE(guild.GetJoinButton().IsEnabled());
    guild.ShowPage(0);
    g_World.merchants[0].cash = 30000;
    guild.Update();
    EXPECT_TRUE(guild.GetJoinButton().IsEnabled());
    Click(guild.GetJoinButton());
    guild.Update();
    // The welcome appears as soon as the join is posted, before the executor has taken the fee or
    // granted membership.
    EXPECT_EQ(guild.GetPage(), 7);
    RunPosted();
    EXPECT_TRUE(IsGuildMember(kTown, 0));
    EXPECT_EQ(g_World.merchants[0].cash, 0);
    guild.Update();
    EXPECT_EQ(guild.GetPage(), 7);

    // A view that moves on to another town closes the guild.
    view.SetMap(TownMapFile{}, 2);
    guild.Update();
    EXPECT_FALSE(guild.IsOpen());
}

TEST_F(GuildAndBankMenusTest, ARefusedJoinReturnsToTheOffer) {
    guild.Open();
    guild.ShowPage(0);
    g_World.merchants[0].cash = 40000;
    guild.Update();
    Click(guild.GetJoinButton());
    guild.Update();
    ASSERT_EQ(guild.GetPage(), 7);
    // The cash went elsewhere before the command ran: the executor refuses it.
    g_World.merchants[0].cash = 100;
    RunPosted();
    EXPECT_FALSE(IsGuildMember(kTown, 0));
    // With the clock two ticks on and still no membership, the next update gives up the welcome.
    g_World.tick += 2;
    guild.Update();
    EXPECT_EQ(guild.GetPage(), 0);
}

TEST_F(GuildAndBankMenusTest, TheGuildMenuFollowsMembershipAndShowsContractsOnPageEight) {
    auto menu = MakeMenu<CSideMenu_Guild>();
    g_pSideMenu_Guild = menu.get();
    menu->InvalidateLayout();
    menu->Show(0);
    uint32_t now = 0;
    Frames(5, now);
    ASSERT_EQ(menu->GetMenuState(), kMenuOpen);
    EXPECT_TRUE(guild.IsOpen());
    struct Row {
        int32_t button;
        bool strangerEnabled, memberEnabled;
    };
    // Button 0 is open only to strangers, 3 and 4 only to members; 2 stays disabled for both, and
    // the rest are open to both.
    const Row rows[] = {{0, true, false}, {1, true, true}, {2, false, false}, {3, false, true},
                        {4, false, true}, {5, true, true}, {6, true, true}};
    for (const Row& r : rows)
        EXPECT_EQ(menu->GetButton(r.button).IsEnabled(), r.strangerEnabled) << r.button;
    // Setting the town's bit by hand (bit 1, value 2, for town 1) makes the merchant a member
    // without fee or command.
    g_World.merchants[0].residenceMask |= 1u << kTown;
    Frames(1, now);
    for (const Row& r : rows)
        EXPECT_EQ(menu->GetButton(r.button).IsEnabled(), r.memberEnabled) << r.button;
    Click(menu->GetButton(6));
    Frames(1, now);
    EXPECT_EQ(guild.GetPage(), 8);
    Click(menu->GetButton(1));
    Frames(1, now);
    EXPECT_EQ(guild.GetPage(), 1);
    EXPECT_TRUE(guild.GetAuctions().empty());
    Click(guild.GetCloseButton());
    Frames(6, now);
    EXPECT_FALSE(guild.IsOpen());
}

// The guild's idle pictures take turns in pairs: one that comes up while its partner plays
// follows the partner and plays once.
TEST_F(GuildAndBankMenusTest, TheGuildsIdlePicturesFollowTheirPartner) {
    // The using declaration makes IdleAnims public in this local type, so the test can call it
    // directly.
    struct Menu : CSideMenu_Guild {
        using CSideMenu_Guild::IdleAnims;
    };
    auto menu = MakeMenu<Menu>();
    g_pSideMenu_Guild = menu.get();
    // Five pictures of four frames each in the guild's set.
    ASSERT_GT(popup->GetSetCount(), 6);
    popup->GetSet(6).anims.assign(5, CAnimationPopup::Anim{});
    for (CAnimationPopup::Anim& a : popup->GetSet(6).anims) {
        a.frames = 4;
        a.time = 400;
    }
    popup->SelectSet(6);
    for (const auto& [anim, partner] : {std::pair{1, 2}, std::pair{2, 1}, std::pair{3, 4}, std::pair{4, 3}}) {
        SCOPED_TRACE(anim);
        for (int32_t k = 1; k <= 4; ++k)
            popup->StopAnim(k);
        // IdleAnims acts by chance, so it is repeated until the partner's chained field names the
        // picture. The bound of 2000 keeps a link that never comes from looping forever; the check
        // after the loop then fails.
        popup->StartAnim(partner);
        // The chance passes within a few hundred frames.
        for (int32_t i = 0; i < 2000 && popup->GetSet(6).anims[static_cast<size_t>(partner)].chained != anim;
             ++i)
            menu->IdleAnims();
        const CAnimationPopup::Anim& a = popup->GetSet(6).anims[static_cast<size_t>(anim)];
        EXPECT_EQ(popup->GetSet(6).anims[static_cast<size_t>(partner)].chained, anim);
        EXPECT_FALSE(a.running) << "it waits for its partner";
        EXPECT_EQ(a.hold, 1) << "and then plays once";
    }
}

TEST_F(GuildAndBankMenusTest, TheBankMenuListsGrantedLoansFourthAndIsReleasedAfterALoan) {
    g_World.merchants[0].cash = 1000;
    g_World.merchants[0].companyValue = 100000;
    g_World.towns[kTown].bankOffers[0] = LoanEntry{0, 0, 0, 10, 5000};
    auto menu = MakeMenu<CSideMenu_Bank>();
    g_pSideMenu_Bank = menu.get();
    menu->InvalidateLayout();
    menu->Show(0);
    uint32_t now = 0;
    Frames(5, now);
    ASSERT_EQ(menu->GetMenuState(), kMenuOpen);
    EXPECT_TRUE(bank.IsOpen());
    EXPECT_EQ(popup->GetCurrentSet(), 4);
    // Rows: take out, repay, grant, granted loans, buy, sell.
    const int32_t order[6] = {0, 1, 2, 5, 3, 4};
    for (int32_t row = 1; row < 6; ++row)
        EXPECT_GT(menu->GetButton(order[row]).GetY(), menu->GetButton(order[row - 1]).GetY()) << row;
    Click(menu->GetButton(5));
    Frames(1, now);
    EXPECT_EQ(bank.GetPage(), 5);

    Click(menu->GetButton(0));
    Frames(1, now);
    ASSERT_EQ(bank.GetPage(), 0);
    ASSERT_EQ(bank.GetOfferCount(), 1);
    bank.SelectRow(0);
    Frames(1, now);
    Click(bank.GetConfirmButton());
    Frames(1, now);
    EXPECT_EQ(bank.GetPage(), 6);
    // This is checked before the command runs: the release comes with the confirmation, not with
    // the payment.
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_FALSE(menu->GetButton(i).IsChecked()) << i;
    RunPosted();
    EXPECT_EQ(g_World.merchants[0].cash, 1000 + bank.GetOffer(0).amount);
    // The same button again shows its page again.
    Click(menu->GetButton(0));
    Frames(1, now);
    EXPECT_EQ(bank.GetPage(), 0);
}

} // namespace
