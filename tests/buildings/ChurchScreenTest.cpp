/*
 * Tests the church in two layers: the arithmetic behind gifts and funds, then the church
 * parchment, on its own and under its side menu. The rule tests compare tables of inputs with
 * expected results. The screen tests click buttons, call Update so the parchment reacts, and look
 * at the page, the buttons and the queued commands; stock, cash and church funds change once
 * RunPosted executes those commands. The fixtures build on one another, and the menu fixture adds
 * the picture, the sound system and the menu through global pointers. Time is the global frame
 * clock, which the tests move by hand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "ScreenWorldSupport.h"
#include "../gamescreen/ParchmentTestSupport.h"
#include "2DLib/FrameClock.h"
#include "app/AnimationPopup.h"
#include "app/InteriorAnimation.h"
#include "app/SoundSystem.h"
#include "buildings/ChurchParchment.h"
#include "commands/GameSettings.h"
#include "commands/SessionTestSupport.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "sidemenus/SideMenu_Church.h"
#include "sound/SoundTestSupport.h"
#include "support/CaptionContrast.h"
#include "support/TempDir.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"

namespace {

constexpr uint8_t kTown = 1;

class ChurchScreenTest : public ParchmentTest {
protected:
    void SetUp() override {
        ParchmentTest::SetUp();
        // An ASSERT in the base SetUp leaves just that function, so a failure there has to be
        // checked for here before the world is touched.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SetUpScreenWorld(true));
        g_World.AddMerchant(0, 0, 0, 0);
        g_Session.localMerchantIndex = 0;
        g_World.merchants[0].cash = 100000;
        // Merchant 0 is also the local merchant, so this kontor's stock is what the parchment
        // offers for donation.
        kontor = g_World.GetOrCreateKontor(0, kTown, true);
        ASSERT_NE(kontor, nullptr);
        // Zero days left makes the new kontor a finished one.
        kontor->constructionDaysLeft = 0;
        view.SetMap(TownMapFile{}, kTown);
        // Comes last so that nothing queued during the setup is counted; the food test expects
        // exactly one command in the queue.
        ClearOutgoing();
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the world first, then the parchment support
        // beneath it.
        TearDownScreenWorld();
        ParchmentTest::TearDown();
    }
    // The fixture does not free it; tests read it again after RunPosted to see what the gift took
    // from the stock.
    CKontor* kontor = nullptr;
};

// Generosity divides the gift by a number that grows with a contented, populous town. For 1800 at
// satisfaction 18 and population 100, p is 100, its root 10, the divisor 18 and the result 100.
// With satisfaction 0 the divisor is 8, so 1000 gives 125.
TEST(ChurchRulesTest, GenerosityAndThanksFollowTheGiftAndTheTown) {
    struct Generous {
        int32_t gift, satisfaction, population, generosity;
    };
    // p = satisfaction * population / 18; generosity = gift / (trunc(sqrt(p)) + 8).
    for (const Generous& c : {Generous{1000, 0, 1000, 125}, Generous{1800, 18, 100, 100},
                              Generous{1000, -5, 1000, 0}, Generous{300 * 18, 18, 100, 300}}) {
        EXPECT_EQ(CChurchParchment::Generosity(c.gift, c.satisfaction, c.population), c.generosity) << c.gift;
    }
    struct Thanks {
        uint32_t amount, level, league;
        uint8_t thanks;
    };
    // The steps are sharp: 999 earns nothing and 1000 the first level, while 5000 still earns the
    // first and 5001 the second. The third starts at 20000, but at 30000 with league 1 and at
    // 60000 with church level 2, so both raise the top step.
    for (const Thanks& c :
         {Thanks{999, 0, 0, 0}, Thanks{1000, 0, 0, 1}, Thanks{5000, 0, 0, 1}, Thanks{5001, 0, 0, 2},
          Thanks{19999, 0, 0, 2}, Thanks{20000, 0, 0, 3}, Thanks{30000, 0, 1, 3}, Thanks{29999, 0, 1, 2},
          Thanks{60000, 2, 0, 3}, Thanks{59999, 5, 0, 2}}) {
        EXPECT_EQ(CChurchParchment::ThanksLevel(c.amount, c.level, c.league), c.thanks) << c.amount;
    }
}

// Both values are derived from the church's fields on request, so the tests set the fields and ask
// again without running any days.
TEST(ChurchRulesTest, FundLevelAndExtensionStateFollowTheChurch) {
    // The towns are created after the reset, and two are needed for index 1 to exist.
    g_World.Reset(1320u * 93440u);
    ASSERT_TRUE(g_World.CreateTowns(2));
    CTown& t = g_World.towns[1];
    struct Fund {
        int32_t fund;
        uint32_t league;
        int32_t level;
    };
    // The level stays between 0 and 5: a negative fund counts as 0, and 100000 gives no more than
    // 9000 does. A higher league makes a level dearer, as 3999 reaches just level 1 in league 1.
    for (const Fund& c : {Fund{0, 0, 0}, Fund{999, 0, 0}, Fund{1000, 0, 1}, Fund{9000, 0, 5},
                          Fund{100000, 0, 5}, Fund{3999, 1, 1}, Fund{-500, 0, 0}}) {
        t.church.poorFund = c.fund;
        EXPECT_EQ(t.church.GetPoorFundLevel(c.league), c.level) << c.fund;
    }
    struct Ext {
        uint8_t level;
        int32_t days, fund, state;
    };
    // The state is 5 for a church of level 3 and 4 when just 50 days have passed since the last
    // level, both with an empty fund. Otherwise it tells how far the fund has come: 0, 7000, 14000
    // and 20000 give 0, 1, 2 and 3 at level 0. At level 1 the goal is higher, for 39999 still
    // gives 2.
    for (const Ext& c : {Ext{3, 255, 0, 5}, Ext{0, 50, 0, 4}, Ext{0, 255, 20000, 3}, Ext{0, 255, 0, 0},
                         Ext{0, 255, 7000, 1}, Ext{0, 255, 14000, 2}, Ext{1, 255, 39999, 2}}) {
        t.church.level = c.level;
        t.church.daysSinceLevel = c.days;
        t.church.extensionFund = c.fund;
        EXPECT_EQ(t.church.GetExtensionState(t, 0), c.state) << int(c.level) << " " << c.fund;
    }
    // The world is global, so it is emptied again for the tests that follow.
    g_World.Reset(0);
}

// Follows one gift of food from the kontor's stock through the rows and the posted command to the
// stock that is left, and the pastor's film beside it.
TEST_F(ChurchScreenTest, FoodRowsOfferWhatIsThereAndTheGiftGoesInTheCommandsOrder) {
    // An open market prices the gift.
    CTown& t = g_World.towns[kTown];
    t.buildingFlags |= 0x100;
    for (uint32_t g : {GOOD_GRAIN, GOOD_BEER}) {
        // The stock of 30000 lies between the second and third thresholds, so both goods have a
        // price and the gift's value can be checked to be above zero.
        t.thresholds[g][0] = 10000;
        t.thresholds[g][1] = 20000;
        t.thresholds[g][2] = 40000;
        t.thresholds[g][3] = 80000;
        t.goods.stock[g] = 30000;
    }
    // Rows count whole units, 2000 of stock for grain and 200 for beer. The odd 150 of beer makes
    // no unit, so beer offers 2 and the 150 must still be there at the end.
    kontor->goods.stock[GOOD_GRAIN] = 5 * 2000;
    kontor->goods.stock[GOOD_BEER] = 2 * 200 + 150;
    // With the films shown the pastor stands idle until the gift, then speaks once.
    CInteriorAnimation film;
    // The global points at a local object, so it has to be cleared before this test returns.
    g_pInteriorAnimation = &film;
    g_GameSettings.options[kGameDetailsOption] = 1;
    g_FrameClock.frameTime = 1000;
    CChurchParchment church;
    ASSERT_TRUE(church.Load("./scripts/BuildingParchment.ini", 0));
    church.Open();
    church.ShowPage(1);
    church.Update();
    EXPECT_EQ(film.GetCurrentKind(), 6);
    EXPECT_EQ(church.GetAvailable(0), 5);
    EXPECT_EQ(church.GetAvailable(3), 2);
    EXPECT_FALSE(church.GetConfirmButton().IsEnabled());
    // Seven clicks against five available: the last two must change nothing, and the button goes
    // dead at the limit.
    for (int i = 0; i < 7; ++i) {
        Click(church.GetMoreButton(0));
        church.Update();
    }
    EXPECT_EQ(church.GetDonation(0), 5);
    EXPECT_FALSE(church.GetMoreButton(0).IsEnabled());
    // Row 3 is beer. Two clicks up and one down leave 1.
    Click(church.GetMoreButton(3));
    church.Update();
    Click(church.GetMoreButton(3));
    church.Update();
    Click(church.GetLessButton(3));
    church.Update();
    EXPECT_EQ(church.GetDonation(3), 1);
    EXPECT_TRUE(church.GetConfirmButton().IsEnabled());
    EXPECT_GT(church.GetGiftValue(), 0);
    Click(church.GetConfirmButton());
    church.Update();
    EXPECT_EQ(church.GetPage(), 4);
    // Outgoing leaves the queue as it is, so RunPosted further down still finds the command to
    // execute.
    std::vector<GameCommand> posted = Outgoing();
    ASSERT_EQ(posted.size(), 1u);
    // Grain, beer, fish, meat, wine.
    EXPECT_EQ(posted[0].GetU16(8), 5);
    EXPECT_EQ(posted[0].GetU16(10), 1);
    EXPECT_EQ(posted[0].GetU16(12), 0);
    EXPECT_LE(posted[0].GetByte(6), 255);
    EXPECT_TRUE(church.IsPastorSpeaking());
    bool spoke = false;
    // The bound of 60 steps, 9 seconds of frame time, ends the loop even if the pastor never
    // stops. Kind 7 is the speaking film and kind 6 the idle one, which has to return afterwards.
    for (int32_t i = 0; i < 60 && church.IsPastorSpeaking(); ++i) {
        g_FrameClock.frameTime += 150;
        church.Update();
        spoke = spoke || film.GetCurrentKind() == 7;
    }
    EXPECT_TRUE(spoke);
    EXPECT_FALSE(church.IsPastorSpeaking());
    g_FrameClock.frameTime += 150;
    church.Update();
    EXPECT_EQ(film.GetCurrentKind(), 6);
    g_pInteriorAnimation = nullptr;
    g_GameSettings.options[kGameDetailsOption] = 0;
    RunPosted();
    EXPECT_EQ(kontor->goods.stock[GOOD_GRAIN], 0);
    // One unit of 200 is gone from 550, which leaves 350 with the odd part untouched.
    EXPECT_EQ(kontor->goods.stock[GOOD_BEER], 200 + 150);
    church.Close();
}

TEST_F(ChurchScreenTest, MoneyGiftsStepByFiveHundredUpToTheCash) {
    CChurchParchment church;
    ASSERT_TRUE(church.Load("./scripts/BuildingParchment.ini", 0));
    g_World.merchants[0].cash = 1200;
    church.Open();
    church.ShowPage(2);
    church.Update();
    EXPECT_FALSE(church.GetConfirmButton().IsEnabled());
    // The steps go 500, 1000, 1200: the third is cut to the cash, and the fourth finds the button
    // disabled.
    for (int i = 0; i < 4; ++i) {
        Click(church.GetStepButton(1));
        church.Update();
    }
    EXPECT_EQ(church.GetMoneyBox().GetValue(), 1200);
    EXPECT_FALSE(church.GetStepButton(1).IsEnabled());
    Click(church.GetStepButton(0));
    church.Update();
    // Stepping down takes a full 500 from the capped amount and does not go back to a multiple of
    // 500, so 1200 becomes 700.
    EXPECT_EQ(church.GetMoneyBox().GetValue(), 700);
    church.Update();
    Click(church.GetConfirmButton());
    church.Update();
    EXPECT_EQ(church.GetPage(), 0);
    // Confirming just queues the gift. The cash falls from 1200 to 500 and the poor fund rises by
    // 700 when the command runs.
    RunPosted();
    EXPECT_EQ(g_World.merchants[0].cash, 500);
    EXPECT_EQ(g_World.towns[kTown].church.poorFund, 700);

    // The extension: a funded church takes no more.
    g_World.merchants[0].cash = 50000;
    CTown& t = g_World.towns[kTown];
    // With 255 days since the last level and an empty fund the church accepts money for its
    // extension, so the box is shown.
    t.church.daysSinceLevel = 255;
    t.church.extensionFund = 0;
    church.ShowPage(3);
    church.Update();
    EXPECT_TRUE(church.GetMoneyBox().IsVisible());
    church.GetMoneyBox().SetValue(1000);
    church.Update();
    Click(church.GetConfirmButton());
    church.Update();
    EXPECT_EQ(church.GetPage(), 5);
    RunPosted();
    EXPECT_EQ(t.church.extensionFund, 1000);
    // Written straight into the church to reach state 3 without a gift; the page must be shown
    // again to take notice.
    t.church.extensionFund = 1000000;
    church.ShowPage(3);
    church.Update();
    EXPECT_EQ(church.GetExtensionState(), 3);
    EXPECT_FALSE(church.GetMoneyBox().IsVisible());
    EXPECT_FALSE(church.GetConfirmButton().IsVisible());
    church.Close();
}

// The church's side menu over its screen, with the interior picture and a prayer that lasts
// a minute on the silent audio driver.
class ChurchMenuTest : public ChurchScreenTest {
protected:
    void SetUp() override {
        ChurchScreenTest::SetUp();
        if (HasFatalFailure()) return;
        // Several tests need the picture, and it has to exist before the menu is shown.
        popup = SetUpMenusAndPicture();
        ASSERT_TRUE(popup);
        ASSERT_TRUE(church.Load("./scripts/BuildingParchment.ini", 0));
        church.SetSize(kBuildingScreenWidth, kBuildingScreenHeight, 0);
        g_pChurchParchment = &church;
        // SDL picks its audio driver when audio starts, so this must be set before Startup.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The sample has to outlast the tests that find it still playing; where they need its end
        // they bring it about themselves.
        TempDir::Write("sfx/prayer.wav", MakeWav(1000, 1, 60000));
        // Two steps lead to the sound: list 7100 names a second file and the ID, and that file's
        // section names the sample.
        TempDir::Write("scripts/prayer.ini",
                       "[SoundList7100]\nCount=1\nFiles=scripts/prayers.ini\nIDs=7100\n");
        TempDir::Write("scripts/prayers.ini", "[SAMPLE7100]\nSampleFile=sfx/prayer.wav\n");
        sound = std::make_unique<CSoundSystem>();
        sound->Startup();
        ASSERT_NE(sound->GetDriver(), nullptr);
        sound->LoadSoundList("scripts/prayer.ini", 7100);
        g_pSoundSystem = sound.get();
        menu = std::make_unique<CSideMenu_Church>();
        menu->Load("./scripts/sidemenu.ini", 0);
        // The qualified call runs the base class's version and passes by any override in the menu
        // classes.
        menu->CDrawable::SetPosition(CMenuBase::GetOrigin());
        menu->SetSize(200, 520, 0);
        g_pSideMenu_Church = menu.get();
        // With this flag the menu has its food button; the relayout test clears it to see the rows
        // close up.
        g_World.towns[kTown].buildingFlags |= 0x100;
    }
    void TearDown() override {
        // The menu base lets go of its state before the menu object dies, and the global pointers
        // are cleared before the objects they point to are destroyed.
        ResetMenuBase();
        g_pSideMenu_Church = nullptr;
        menu.reset();
        g_pChurchParchment = nullptr;
        g_pAnimationPopup = nullptr;
        popup.reset();
        g_pSoundSystem = nullptr;
        // SetUp may have stopped before the sound system was made, so it can be null here.
        if (sound) sound->Shutdown();
        sound.reset();
        ChurchScreenTest::TearDown();
    }
    static void At(uint32_t ms) { g_FrameClock.frameTime = 700000 + ms; }
    // One frame is 100 ms. The menu updates before the parchment and the picture, and Choose
    // relies on a single frame being enough for a click to show in both.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            now += 100;
            At(now);
            // There is no current menu once it has rolled out, as when the church is left.
            if (CMenuBase* m = CMenuBase::GetCurrent()) m->Update();
            if (church.IsOpen()) church.Update();
            popup->Update();
        }
    }
    // Button 0 is the prayer; buttons 1 to 3 open the parchment page of the same number.
    void Choose(int32_t button) {
        Click(menu->GetButton(button));
        Frames(1);
    }
    // The picture shows whole: the set of the church, nothing veiled.
    void ExpectWholePicture(const char* when) const {
        EXPECT_TRUE(popup->IsVisible()) << when;
        EXPECT_EQ(popup->GetCurrentSet(), 3) << when;
        EXPECT_EQ(popup->GetPictureOnly(), 1) << when;
        EXPECT_EQ(popup->GetTextAreaTop(), 0) << when;
    }

    uint32_t now = 0;
    std::unique_ptr<CAnimationPopup> popup;
    std::unique_ptr<CSoundSystem> sound;
    std::unique_ptr<CSideMenu_Church> menu;
    CChurchParchment church;
};

// Walks through page, prayer and page again, and checks that the picture is veiled, whole and
// veiled in turn.
TEST_F(ChurchMenuTest, PagesStandOnParchmentAndThePrayerShowsThePictureWhole) {
    menu->InvalidateLayout();
    menu->Show(0);
    Frames(5);
    ASSERT_EQ(menu->GetMenuState(), kMenuOpen);
    ExpectWholePicture("opened");

    // A page veils the picture below its upper part.
    Choose(2);
    EXPECT_EQ(church.GetPage(), 2);
    EXPECT_EQ(popup->GetPictureOnly(), 0);
    EXPECT_EQ(popup->GetTextAreaTop(), 225);

    // The prayer: heard, the first page shown, the picture whole again, and the button free.
    Choose(0);
    EXPECT_EQ(church.GetPage(), 0);
    ExpectWholePicture("after praying");
    EXPECT_TRUE(sound->IsSample7100Playing());
    EXPECT_NE(menu->GetPrayerSample(), nullptr);
    EXPECT_EQ(menu->GetActiveButton(), kNoActiveButton);
    EXPECT_FALSE(menu->GetButton(0).IsChecked());
    // While it is heard no page can be chosen.
    Frames(1);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_FALSE(menu->GetButton(i).IsEnabled()) << i;
    // Ends the sample at once instead of waiting a minute; the next frame must notice and free the
    // buttons.
    AIL_end_sample(menu->GetPrayerSample());
    Frames(1);
    EXPECT_TRUE(menu->GetButton(2).IsEnabled());
    // The page after the prayer veils the picture anew.
    Choose(3);
    EXPECT_EQ(popup->GetTextAreaTop(), 225);
    EXPECT_EQ(popup->GetPictureOnly(), 0);
}

// The prayer is seen: the congregation kneels and the pastor prays at the altar as long as
// the prayer is heard, and once through on a machine where nothing is heard; another page
// ends the picture of the prayer.
TEST_F(ChurchMenuTest, ThePrayerShowsTheCongregationAndThePastorAtTheAltar) {
    const uint8_t details = g_GameSettings.options[kGameDetailsOption];
    g_GameSettings.options[kGameDetailsOption] = 3;
    menu->InvalidateLayout();
    menu->Show(0);
    Frames(5);
    ASSERT_EQ(menu->GetMenuState(), kMenuOpen);
    // Both animations must run together for the prayer to count as seen.
    auto praying = [&] {
        return popup->IsRunning(kCongregationAnim) && popup->IsRunning(kPastorAtAltarAnim);
    };
    EXPECT_FALSE(popup->IsRunning(kCongregationAnim));
    EXPECT_FALSE(popup->IsRunning(kPastorAtAltarAnim));
    Choose(0);
    EXPECT_TRUE(praying());
    // Twenty seconds on, the prayer of a minute is still heard and seen.
    Frames(200);
    ASSERT_TRUE(sound->IsSample7100Playing());
    EXPECT_TRUE(praying());
    // Once it is over the picture finishes its pass and the nave is empty again.
    AIL_end_sample(menu->GetPrayerSample());
    Frames(1);
    EXPECT_TRUE(praying());
    // Ten seconds are enough for the pass under way to finish.
    Frames(100);
    EXPECT_FALSE(popup->IsRunning(kCongregationAnim));
    EXPECT_FALSE(popup->IsRunning(kPastorAtAltarAnim));
    // Where no sound is heard the prayer is seen once through.
    g_pSoundSystem = nullptr;
    Choose(0);
    EXPECT_TRUE(praying());
    Frames(40);
    EXPECT_TRUE(praying());
    Frames(60);
    EXPECT_FALSE(popup->IsRunning(kCongregationAnim));
    // A page chosen during the prayer veils the picture and ends it.
    Choose(0);
    ASSERT_TRUE(praying());
    Choose(2);
    EXPECT_EQ(church.GetPage(), 2);
    EXPECT_FALSE(popup->IsRunning(kCongregationAnim));
    EXPECT_FALSE(popup->IsRunning(kPastorAtAltarAnim));
    g_pSoundSystem = sound.get();
    g_GameSettings.options[kGameDetailsOption] = details;
}

// "Pray" and the other pages' captions read on their buttons in every state: a chosen page
// keeps the pressed face.
TEST_F(ChurchMenuTest, TheChurchShownAgainKeepsItsPictureStillAndARelayoutGivesEveryButtonARow) {
    g_World.towns[kTown].church.poorFund = 9000;
    g_World.leagueLevel = 0;
    menu->InvalidateLayout();
    menu->Show(0);
    // Goes frame by frame and stops as soon as the first animation runs, because five frames would
    // finish the roll-in that this case needs. A fund of 9000 in league 0 is level 5, hence five
    // animations.
    for (int i = 0; i < 5 && !popup->IsRunning(0); ++i)
        Frames(1);
    ASSERT_TRUE(popup->IsRunning(0)) << "opening starts the fund's animations";
    ASSERT_EQ(menu->GetMenuState(), kMenuScrollingIn);
    // Stopped by hand, so that one found running later can only have been started anew.
    for (int32_t k = 0; k < 5; ++k)
        popup->StopAnim(k);
    // The screen closed while the menu still rolls in is shown again, the picture still.
    church.Close();
    menu->Update();
    EXPECT_EQ(popup->GetCurrentSet(), 3);
    for (int32_t k = 0; k < 5; ++k)
        EXPECT_FALSE(popup->IsRunning(k)) << k;
    Frames(5);

    // Without food for the poor "Donation" takes the second row; after a display change the
    // four buttons stand in four rows.
    CMenuBase::CloseCurrentNow();
    Frames(2);
    g_World.towns[kTown].buildingFlags &= ~0x100u;
    menu->InvalidateLayout();
    menu->Show(0);
    Frames(5);
    const int32_t first = menu->GetButton(0).GetY(), step = menu->GetRowStep();
    EXPECT_EQ(menu->GetButton(2).GetY(), first + step);
    menu->Relayout();
    // The food flag is still cleared here, yet Relayout counts a row for the food button too.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(menu->GetButton(i).GetY(), menu->GetButton(0).GetY() + i * step) << i;
    g_World.towns[kTown].buildingFlags |= 0x100;
    g_World.towns[kTown].church.poorFund = 0;
}

TEST_F(ChurchMenuTest, TheCaptionsReadOnTheirButtonsInEveryState) {
    menu->InvalidateLayout();
    menu->Show(0);
    Frames(5);
    ASSERT_EQ(menu->GetMenuState(), kMenuOpen);
    for (int32_t i = 0; i < menu->GetButtonCount(); ++i)
        ExpectCaptionReadsInEveryState(menu->GetButton(i));
}

// The gift posts its command and leaves the screen open on page 0; the cash is halved from 5000 to
// 2500 when the command runs.
TEST_F(ChurchMenuTest, AMoneyGiftReturnsToTheWholePicture) {
    g_World.merchants[0].cash = 5000;
    menu->InvalidateLayout();
    menu->Show(0);
    Frames(5);
    Choose(2);
    church.GetMoneyBox().SetValue(2500);
    Frames(1);
    Click(church.GetConfirmButton());
    Frames(1);
    EXPECT_EQ(church.GetPage(), 0);
    ExpectWholePicture("after the gift");
    EXPECT_TRUE(church.IsOpen());
    RunPosted();
    EXPECT_EQ(g_World.merchants[0].cash, 2500);
    // Another page is chosen on parchment again.
    Choose(1);
    EXPECT_EQ(church.GetPage(), 1);
    EXPECT_EQ(popup->GetTextAreaTop(), 225);
}

TEST_F(ChurchMenuTest, LeavingTheChurchEndsThePrayer) {
    menu->InvalidateLayout();
    menu->Show(0);
    Frames(5);
    Choose(0);
    ASSERT_TRUE(sound->IsSample7100Playing());
    // Asking for no menu rolls the present one out over some frames, and the prayer must end with
    // it and leave no sample behind in the menu.
    CMenuBase::Request(nullptr, 0);
    Frames(6);
    EXPECT_EQ(menu->GetMenuState(), kMenuClosed);
    EXPECT_FALSE(sound->IsSample7100Playing());
    EXPECT_EQ(menu->GetPrayerSample(), nullptr);
    EXPECT_FALSE(sound->IsInteriorMode());
}

} // namespace
