/*
 * Tests the overland trade screen, from its plain calculations to the commands it posts, and the
 * texts of its side menu. The fixture builds three towns, gives towns 0 and 2 what a route needs,
 * and sets up a finished trading office for the local merchant in both. The page tests follow one
 * path: change the stock or click, call Update, then read the screen's state. Goods are measured
 * against a convoy of 100 barrels, in which a load takes the room of ten.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../gamescreen/ParchmentTestSupport.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/FrameClock.h"
#include "app/AnimationPopup.h"
#include "commands/GameSettings.h"
#include "buildings/LandTradeParchment.h"
#include "commands/SessionTestSupport.h"
#include "fleet/FleetManager.h"
#include "sidemenus/SideMenu_LandTrade.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/LeagueAffairs.h"
#include "world/Merchant.h"
#include "world/Town.h"

namespace {

// The first trade good counted in barrels, and the first counted in loads.
uint32_t FirstGood(int32_t unit) {
    for (uint32_t g = 0; g < kCartGoods; ++g)
        if (GetSaleUnit(g) == unit) return g;
    // A unit that no good has also gives 0, which is a valid good. The tests ask only for 200 and
    // 2000.
    return 0;
}

class LandTradeScreenTest : public ParchmentTest {
protected:
    void SetUp() override {
        ParchmentTest::SetUp();
        if (HasFatalFailure()) return;
        namespace fs = std::filesystem;
        const fs::path data = KORVADINE_DATA_DIR;
        // The scripts are linked into the test's own directory because the screen and the popup
        // load them by relative paths.
        for (const char* file : {"BuildingParchment.ini", "animation.ini", "texts.ini"})
            fs::create_symlink(data / "scripts" / file, fs::path("scripts") / file);
        g_Session.Reset();
        g_FleetManager.Reset();
        g_World.Reset(1320u * 93440u);
        // Towns 0 and 2 are partners of an overland route.
        const uint8_t letters[3] = {12, 20, 14};
        ASSERT_TRUE(g_World.CreateTowns(3));
        for (uint32_t i = 0; i < 3; ++i) {
            g_World.towns[i].letter = letters[i];
            // The letter is kept both in the town and in the world's table, and the two have to
            // agree.
            g_World.townLetters[i] = letters[i];
        }
        for (uint32_t t : {0u, 2u}) {
            AddTownBuilding(t, 3);
            AddTownBuilding(t, BUILDING_OVERLAND_OFFICE);
        }
        g_World.AddMerchant(0, 0, 0, 0);
        g_Session.localMerchantIndex = 0;
        g_World.merchants[0].cash = 100000;
        for (uint32_t t : {0u, 2u}) {
            CKontor* k = g_World.GetOrCreateKontor(0, t, true);
            ASSERT_NE(k, nullptr);
            // An office still under construction would not count for the trade; the loading test
            // relies on AreOfficesOk.
            k->constructionDaysLeft = 0;
        }
        // With false nothing is created: this finds the office made in the loop above. The pointer
        // belongs to the world and is valid until the world is reset.
        home = g_World.GetOrCreateKontor(0, 0, false);
        view.SetMap(TownMapFile{}, 0);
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
    static void AddTownBuilding(uint32_t town, uint8_t type) {
        CTown& t = g_World.towns[town];
        const uint16_t e = t.AllocBuildingEntry();
        ASSERT_NE(e, 0xFFFF);
        t.buildings[e].type = type;
        // The buildings of a town form a list linked by index. The new entry takes over the old
        // head before it becomes the head itself, or the rest of the list would be lost.
        t.buildings[e].next = t.townBuildingsHead;
        t.townBuildingsHead = e;
    }

    CKontor* home = nullptr;
    CLandTradeParchment screen;
};

TEST_F(LandTradeScreenTest, CartsCostsAdviceRoomAndRobbersFollowTheRules) {
    struct Carts {
        int32_t equivalents, carts;
    };
    // A cart takes ten barrels and a started cart counts in full, so 11 need two. The price per
    // cart is 50, 200 or 800 by level: 100 barrels at level 2 cost 10 * 800 = 8000.
    for (const Carts& c : {Carts{1, 1}, Carts{10, 1}, Carts{11, 2}, Carts{100, 10}}) {
        EXPECT_EQ(CLandTradeParchment::Carts(c.equivalents), c.carts) << c.equivalents;
        for (int32_t level = 0; level < 3; ++level)
            EXPECT_EQ(CLandTradeParchment::CartCost(c.equivalents, level), c.carts * (50 << (2 * level)));
    }
    struct Advice {
        uint32_t value;
        int32_t level;
    };
    // Values of exactly 1000 and 4000 still belong to the lower level.
    for (const Advice& a : {Advice{1000, 0}, Advice{1001, 1}, Advice{4000, 1}, Advice{4001, 2}})
        EXPECT_EQ(CLandTradeParchment::Recommended(a.value, 10), a.level) << a.value;

    const uint32_t barrel = FirstGood(200), load = FirstGood(2000);
    struct Room {
        uint32_t good;
        int32_t step, available, total, moved;
    };
    // The smallest of step, stock and free room decides. At a total of 95 there is room for 5
    // barrels but for no load, which needs 10; at 90 exactly one load fits.
    for (const Room& r : {Room{barrel, 0x7FFFFFFF, 150, 0, 100}, Room{load, 50, 9, 95, 0},
                          Room{barrel, 50, 9, 95, 5}, Room{load, 50, 9, 90, 1}, Room{barrel, 5, 2, 0, 2}})
        EXPECT_EQ(CLandTradeParchment::LoadableAmount(r.good, r.step, r.available, r.total), r.moved)
            << r.good << " " << r.total;

    // The robbers take whole barrels until their booty is reached, the dearest good first.
    std::array<int32_t, kCartGoods> loaded{};
    loaded[barrel] = 10;
    const int32_t price = static_cast<int32_t>(200.0f * GetBasePrice(barrel) + 0.5f);
    // The count is rounded up and capped at the ten loaded. At a price of 250, for example, a
    // booty of 600 would take (600 + 249) / 250 = 3 barrels.
    EXPECT_EQ(CLandTradeParchment::Losses(600, loaded)[barrel], std::min((600 + price - 1) / price, 10));
    EXPECT_EQ(CLandTradeParchment::Losses(1u << 30, loaded)[barrel], 10);
    EXPECT_EQ(CLandTradeParchment::Losses(0, loaded)[barrel], 0);
}

TEST_F(LandTradeScreenTest, LoadingProtectionAndDespatchPostOneTripPerGood) {
    const uint32_t barrel = FirstGood(200), load = FirstGood(2000);
    // Stock is kept in the good's base units: 200 to a barrel and 2000 to a load.
    home->goods.stock[barrel] = 150 * 200;
    home->goods.stock[load] = 3 * 2000;
    screen.ShowPage(0);
    ASSERT_EQ(screen.GetPartner(), 2);
    ASSERT_TRUE(screen.AreOfficesOk());
    screen.Update();
    Click(screen.GetStepButton(3)); // Max
    screen.Update();
    Click(screen.GetLoadButton(static_cast<int32_t>(barrel)));
    screen.Update();
    // Max is still bound by the convoy's room: 100 of the 150 barrels go aboard and 50 stay
    // available.
    EXPECT_EQ(screen.GetLoaded(static_cast<int32_t>(barrel)), 100);
    EXPECT_EQ(screen.GetAvailable(static_cast<int32_t>(barrel)), 50);
    // The convoy is full: a load moves nothing.
    Click(screen.GetLoadButton(static_cast<int32_t>(load)));
    screen.Update();
    EXPECT_EQ(screen.GetLoaded(static_cast<int32_t>(load)), 0);
    // A shrunken stock lowers the load and frees its room.
    home->goods.stock[barrel] = 80 * 200;
    screen.Update();
    EXPECT_EQ(screen.GetLoaded(static_cast<int32_t>(barrel)), 80);
    EXPECT_EQ(screen.GetTotal(), 80);
    // The smallest step moves one. The 20 places now free would take two loads, so the single load
    // below comes from the step and not from the room.
    Click(screen.GetStepButton(0));
    screen.Update();
    Click(screen.GetLoadButton(static_cast<int32_t>(load)));
    screen.Update();
    EXPECT_EQ(screen.GetLoaded(static_cast<int32_t>(load)), 1);

    Click(screen.GetActionButton());
    screen.Update();
    ASSERT_EQ(screen.GetPage(), 1);
    // 80 barrels and one load make 90, which is nine carts.
    EXPECT_EQ(screen.GetCost(), 9 * 50);
    Click(screen.GetLevelButton(1));
    screen.Update();
    EXPECT_EQ(screen.GetLevel(), 1);
    EXPECT_EQ(screen.GetCost(), 9 * 200);
    // Back keeps the goods and lowers the protection.
    Click(screen.GetBackButton());
    screen.Update();
    EXPECT_EQ(screen.GetPage(), 0);
    EXPECT_EQ(screen.GetLevel(), 0);
    EXPECT_EQ(screen.GetLoaded(static_cast<int32_t>(load)), 1);
    Click(screen.GetActionButton());
    screen.Update();
    screen.Update();
    Click(screen.GetActionButton());
    screen.Update();
    ASSERT_TRUE(screen.IsDespatched());
    const std::vector<GameCommand> posted = Outgoing();
    // Two goods are loaded, so two commands go out. If both carried the cost of 450, the trip
    // would be charged twice.
    ASSERT_EQ(posted.size(), 2u);
    int32_t leads = 0;
    for (size_t i = 0; i < posted.size(); ++i) {
        EXPECT_EQ(posted[i].type, static_cast<uint32_t>(CMD_OVERLAND_TRIP));
        EXPECT_EQ(posted[i].GetByte(4), 0);
        EXPECT_EQ(posted[i].GetByte(5), 2);
        leads += posted[i].GetByte(7);
        // Only the first command carries the cost.
        EXPECT_EQ(posted[i].GetU16(10), i == 0 ? 9 * 50 : 0) << i;
    }
    // Exactly one command of the trip has the lead mark in byte 7.
    EXPECT_EQ(leads, 1);
    EXPECT_EQ(screen.GetLoaded(static_cast<int32_t>(barrel)), 0);
    EXPECT_EQ(screen.GetTotal(), 0);
}

// With the details shown the depot's picture moves now and then: first 5 to 10 seconds after
// the screen opened, then every 8 to 13 seconds; without them it stays still.
TEST_F(LandTradeScreenTest, TheDepotsPictureMovesAtIdleTimes) {
    CAnimationPopup popup;
    ASSERT_TRUE(popup.Load("./scripts/animation.ini", 0));
    g_pAnimationPopup = &popup;
    g_FrameClock.frameTime = 100000;
    // SetUp opened the screen before the clock was set. Opening it again counts the first delay
    // from 100000: 5 to 10 seconds later is 105000 up to 110000.
    screen.Close();
    screen.Open();
    const uint32_t first = screen.GetIdleDue();
    EXPECT_GE(first, 105000u);
    EXPECT_LT(first, 110000u);
    g_GameSettings.options[kGameDetailsOption] = 0;
    g_FrameClock.frameTime = first;
    screen.Update();
    // The time has come, but without the details nothing moves and the due time stays as it was.
    // Once they are on, the next Update sets a new one, counted from the current frame time.
    EXPECT_EQ(screen.GetIdleDue(), first);
    g_GameSettings.options[kGameDetailsOption] = 1;
    screen.Update();
    EXPECT_GE(screen.GetIdleDue(), first + 8000);
    EXPECT_LT(screen.GetIdleDue(), first + 13000);
    g_GameSettings.options[kGameDetailsOption] = 0;
    // The popup is local to this test, so the global must let go of it before it is destroyed.
    g_pAnimationPopup = nullptr;
}

TEST_F(LandTradeScreenTest, TheMenuNamesWhyNoTradeIsPossible) {
    char text[256];
    struct Case {
        uint32_t state;
        const char* start;
    };
    for (const Case& c :
         {Case{0, ""}, Case{1, "\\c\\f1_The barn is still"}, Case{2, "\\c\\f1_The partner town's barn"},
          Case{3, "\\c\\f1_At present no overland trade is possible as"},
          Case{4, "\\c\\f1_At present no overland trade is possible with"}}) {
        CSideMenu_LandTrade::StateText(text, sizeof text, c.state, 2);
        // Searching backwards from position 0 can match only at the very start, so this compares
        // the beginning and leaves the rest of the text open.
        EXPECT_EQ(std::string(text).rfind(c.start, 0), 0u) << c.state << text;
    }
}

TEST_F(LandTradeScreenTest, TheLoadingPageHeadsBothColumns) {
    screen.ShowPage(0);
    screen.Update();
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    ryn_SetClipRect(0, 0, 4000, 4000);
    ryn_Set2dClippingMode(RYN_CLIP_RECT);
    const uint32_t previous = ryn_SetConstantColor(0xFFFFFFFFu);
    // A white ground makes sure that dark pixels found later come from the screen's own drawing.
    // The constant colour is put back before the screen draws.
    ryn_FillSolidRect(0, 0, 4000, 4000);
    ryn_SetConstantColor(previous);
    screen.Draw(RYN_BACK_BUFFER);
    // The carts' heading stands right-aligned in the right half of its row.
    const int32_t x = screen.GetX(), y = screen.GetY(), w = screen.GetWidth();
    RynLockInfo info{};
    ASSERT_EQ(ryn_LockTexture(RYN_BACK_BUFFER, &info), 1);
    int32_t ink = 0;
    for (int32_t py = y + 50; py < y + 66 && py < info.height; ++py)
        for (int32_t px = x + w / 2 + 40; px < x + w - 20 && px < info.width; ++px)
            ink += (info.pixels[py * (info.pitch / 4) + px] & 0xFFu) < 0x60u;
    ryn_UnlockTexture(RYN_BACK_BUFFER);
    EXPECT_GT(ink, 20);
}

} // namespace
