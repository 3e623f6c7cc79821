/*
 * Runs the smithy screen, its price and message rules and its side menu's page permissions against
 * a real game world. The fixture gives merchant 0 a finished office in town 1 and opens the
 * screen. The trading tests then follow one path: a click marks a button, Update turns it into a
 * posted command, RunPosted executes and returns the commands, and a further Update lets the
 * screen read the changed world. World, fleet, session, popup and sound are globals, so a test
 * that points one at its own object has to clear it again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "../gamescreen/ParchmentTestSupport.h"
#include "app/AnimationPopup.h"
#include "app/SoundSystem.h"
#include "buildings/SmithyParchment.h"
#include "commands/SessionTestSupport.h"
#include "fleet/FleetManager.h"
#include "sidemenus/SideMenu_Smithy.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"

namespace {

constexpr uint8_t kTown = 1;

class SmithyScreenTest : public ParchmentTest {
protected:
    void SetUp() override {
        ParchmentTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be asked for
        // here before the world is built.
        if (HasFatalFailure()) return;
        namespace fs = std::filesystem;
        const fs::path data = KORVADINE_DATA_DIR;
        // The screen loads its scripts by relative path, so they are linked into the working
        // directory. create_symlink throws if the name is already there, so the scripts folder
        // must not hold these files yet.
        for (const char* file : {"BuildingParchment.ini", "animation.ini", "texts.ini"})
            fs::create_symlink(data / "scripts" / file, fs::path("scripts") / file);
        g_Session.Reset();
        g_FleetManager.Reset();
        g_World.Reset(1320u * 93440u);
        ASSERT_TRUE(g_World.CreateTowns(3));
        g_World.AddMerchant(0, 0, 0, 0);
        g_World.AddMerchant(1, 0, 0, 0);
        g_Session.localMerchantIndex = 0;
        g_World.merchants[0].cash = 100000;
        kontor = g_World.GetOrCreateKontor(0, kTown, true);
        ASSERT_NE(kontor, nullptr);
        kontor->constructionDaysLeft = 0;
        view.SetMap(TownMapFile{}, kTown);
        // The tests count posted commands exactly, so anything queued during the setup is dropped.
        ClearOutgoing();
        ASSERT_TRUE(screen.Load("./scripts/BuildingParchment.ini", 0));
        screen.Open();
    }
    void TearDown() override {
        screen.Close();
        screen.ReleaseControls();
        ClearOutgoing();
        g_FleetManager.Reset();
        g_World.Reset(0);
        g_Session.Reset();
        ParchmentTest::TearDown();
    }
    static CTown& Town() { return g_World.towns[kTown]; }
    // The local merchant's office in the town comes and goes by handing it to merchant 1.
    void SetOffice(bool present) { kontor->owner = present ? 0 : 1; }

    // Owned by g_World and looked up afresh in SetUp; it must not be used after the world is
    // reset.
    CKontor* kontor = nullptr;
    CSmithyParchment screen;
};

// Sweeps 50 pairs of day and town for each weapon, with 256 ticks to a day. The lowest and highest
// price seen must equal the limits, so a range that became narrower fails just as one that became
// wider.
TEST_F(SmithyScreenTest, HandWeaponPricesAndStopMessages) {
    struct Range {
        uint32_t row;
        int32_t low, high;
    };
    for (const Range& r : {Range{0, 92, 96}, Range{1, 74, 78}, Range{2, 111, 115}, Range{3, 129, 133}}) {
        int32_t seenLow = 1 << 30, seenHigh = 0;
        for (uint32_t day = 0; day < 10; ++day)
            for (uint32_t town = 0; town < 5; ++town) {
                const int32_t p = CSmithyParchment::HandWeaponPrice(r.row, day * 256 + 17, town);
                seenLow = std::min(seenLow, p);
                seenHigh = std::max(seenHigh, p);
            }
        EXPECT_EQ(seenLow, r.low) << r.row;
        EXPECT_EQ(seenHigh, r.high) << r.row;
    }
    struct Stop {
        uint8_t flags;
        const char* start; // nullptr: no message
    };
    // The flags are bits and several may be set. With 0x18 the iron goods text wins over the
    // warehouse text that 0x10 gives alone; 0x20 by itself gives no message.
    for (const Stop& s : {Stop{0, nullptr}, Stop{1, "Production stopped. There is no more wood"},
                          Stop{0x06, "Production stopped. There is no more leather"},
                          Stop{0x18, "Production stopped. There are no more iron goods"},
                          Stop{0x10, "Production stopped. The warehouse"}, Stop{0x20, nullptr}}) {
        const char* m = CSmithyParchment::StopMessage(s.flags);
        if (!s.start) {
            EXPECT_EQ(m, nullptr) << int(s.flags);
            continue;
        }
        ASSERT_NE(m, nullptr) << int(s.flags);
        EXPECT_EQ(std::strncmp(m, s.start, std::strlen(s.start)), 0) << m;
    }
}

TEST_F(SmithyScreenTest, ShipWeaponsAreBoughtAndSoldAtHalfPriceThroughTheExecutor) {
    // The smith's stock is kept by weight, so three pieces are written as three times the weight
    // of one, and GetSmithyStock divides back to 3.
    Town().goods.shipWeapons[5] = 3 * kShipWeaponPieceWeight[5];
    screen.ShowPage(0);
    ASSERT_TRUE(screen.GetBuyButton(5).IsVisible());
    EXPECT_EQ(screen.GetSmithyStock(5), 3);
    const int32_t price = Town().GetSmithyPrice(5);
    const int32_t cash = g_World.merchants[0].cash;
    Click(screen.GetBuyButton(5));
    screen.Update();
    std::vector<GameCommand> posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(g_World.merchants[0].cash, cash - price);
    screen.Update();
    EXPECT_EQ(screen.GetSmithyStock(5), 2);
    EXPECT_EQ(screen.GetOfficeStock(5), 1);

    Click(screen.GetSellButton(5));
    screen.Update();
    RunPosted();
    screen.Update();
    // The sale pays half the price read before the purchase, rounded down: at a price of 101 it
    // would bring 50, and the round trip would cost 51.
    EXPECT_EQ(g_World.merchants[0].cash, cash - price + price / 2);
    EXPECT_EQ(screen.GetOfficeStock(5), 0);

    // Without an office nothing can be traded and the hand weapons give way to page 0.
    SetOffice(false);
    screen.ShowPage(1);
    screen.Update();
    EXPECT_EQ(screen.GetPage(), 0);
    EXPECT_FALSE(screen.GetBuyButton(0).IsVisible());
}

TEST_F(SmithyScreenTest, EachPageKeepsTheSmithsPictureClearAboveItsRows) {
    CAnimationPopup popup;
    ASSERT_TRUE(popup.Load("./scripts/animation.ini", 0));
    g_pAnimationPopup = &popup;
    struct Case {
        int32_t page;
        uint16_t clear;
    };
    for (const Case& c : {Case{0, 110}, Case{1, 266}}) {
        // Leaving the page first makes the next call a real page change, whatever page was
        // showing.
        screen.ShowPage(kNoPage);
        screen.ShowPage(c.page);
        EXPECT_EQ(popup.GetTextAreaTop(), c.clear) << c.page;
    }
    // The popup dies with this function while TearDown still closes the screen, so the pointer is
    // cleared first.
    g_pAnimationPopup = nullptr;
}

TEST_F(SmithyScreenTest, TheScreenItselfOpensAndClosesTheSmithsPictureAndSound) {
    // The fixture opened the screen without popup or sound; it is closed so that the next Open can
    // be seen starting both.
    screen.Close();
    CAnimationPopup popup;
    ASSERT_TRUE(popup.Load("./scripts/animation.ini", 0));
    g_pAnimationPopup = &popup;
    // Lets SDL start without an audio device; it has to be set before Startup.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    CSoundSystem sound;
    sound.Startup();
    g_pSoundSystem = &sound;
    screen.Open();
    EXPECT_TRUE(popup.IsVisible());
    EXPECT_EQ(popup.GetCurrentSet(), kSmithyInteriorSet);
    EXPECT_TRUE(sound.IsInteriorMode());
    screen.Close();
    EXPECT_FALSE(popup.IsVisible());
    EXPECT_FALSE(sound.IsInteriorMode());
    g_pSoundSystem = nullptr;
    sound.Shutdown();
    g_pAnimationPopup = nullptr;
    screen.Open();
}

TEST_F(SmithyScreenTest, TheLordMayorSetsAndTakesBackThePriority) {
    struct Case {
        uint8_t mayor;
        bool shown;
    };
    // The Lord Mayor's case comes last because the clicks below need merchant 0 in office.
    for (const Case& c : {Case{1, false}, Case{0, true}}) {
        Town().lordMayor = c.mayor;
        Town().weaponsmithProduct = GOOD_BOW;
        screen.ShowPage(kNoPage);
        screen.ShowPage(1);
        EXPECT_EQ(screen.GetPriorityButton(0).IsVisible(), c.shown) << int(c.mayor);
        EXPECT_EQ(screen.GetPriorityIndex(), 1);
        const int32_t bw = screen.GetBuyButton(0).GetWidth();
        // Without priority buttons the buy button sits further right. For a width of 60 it starts
        // 40 pixels right of the middle, and with them only 5.
        EXPECT_EQ(screen.GetBuyButton(0).GetX(),
                  screen.GetX() + kBuildingScreenWidth / 2 + (c.shown ? -bw + 65 : -bw / 2 + 70));
        // The marker stands beside the priority weapon's button, for the Lord Mayor only.
        EXPECT_EQ(screen.GetPriorityMarker().IsVisible(), c.shown) << int(c.mayor);
        EXPECT_EQ(screen.GetPriorityMarker().GetX(), screen.GetPriorityButton(1).GetX() - 4);
    }
    Click(screen.GetPriorityButton(3));
    screen.Update();
    EXPECT_FALSE(screen.GetPriorityButton(1).IsChecked());
    EXPECT_EQ(screen.GetPriorityMarker().GetY(), screen.GetPriorityButton(3).GetY());
    std::vector<GameCommand> posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].params[1], static_cast<uint32_t>(GOOD_CARBINE));
    EXPECT_EQ(Town().weaponsmithProduct, static_cast<uint32_t>(GOOD_CARBINE));
    Click(screen.GetPriorityButton(3)); // unchecks it
    screen.Update();
    posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    // "No priority" has three forms: kNoSmithyPriority in the command, 0 in the town and 255 as
    // the screen's index.
    EXPECT_EQ(posted[0].params[1], kNoSmithyPriority);
    EXPECT_EQ(Town().weaponsmithProduct, 0u);
    EXPECT_EQ(screen.GetPriorityIndex(), 255);
    EXPECT_FALSE(screen.GetPriorityMarker().IsVisible());

    // A hand weapon bought from the market lands in the office.
    Town().goods.stock[GOOD_SWORD] = 50;
    Click(screen.GetBuyButton(0));
    screen.Update();
    posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, static_cast<uint32_t>(CMD_WEAPONS_DEALER_BUY));
    EXPECT_EQ(kontor->goods.stock[GOOD_SWORD], 10);
}

TEST_F(SmithyScreenTest, TheMenuOffersThePagesByOfficeMayoraltyAndAldermanship) {
    struct Case {
        bool office;
        uint8_t mayor, alderman;
        bool ship, hand;
    };
    // Ship weapons follow the office alone. Hand weapons open to the Lord Mayor even without an
    // office, but to the alderman only with one: the last case is an alderman without an office,
    // who gets neither.
    for (const Case& c : {Case{true, 1, 255, true, false}, Case{false, 0, 255, false, true},
                          Case{true, 1, 0, true, true}, Case{false, 1, 0, false, false}}) {
        SetOffice(c.office);
        Town().lordMayor = c.mayor;
        g_World.alderman = c.alderman;
        EXPECT_EQ(CSideMenu_Smithy::MayBuyShipWeapons(kTown), c.ship);
        EXPECT_EQ(CSideMenu_Smithy::MayBuyHandWeapons(kTown), c.hand);
    }
}

} // namespace
