// The guild's auction hall shows the building on offer as the town view draws it: with the
// game's own looks loaded for the shown town, the hall of a building auction paints the
// building's look at the middle of the screen, and a ship auction does not. Dummy video
// driver, the real graphics module and data archive.
#include <gtest/gtest.h>

#include <vector>

#include "buildings/GuildParchment.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "commands/handlers/LoanCommands.h"
#include "events/AuctionEvents.h"
#include "events/EventQueue.h"
#include "support/ShownTown.h"
#include "world/BuildingTypes.h"
#include "world/Town.h"

namespace {

class GuildHallPictureTest : public ShownTownTest {
protected:
    void SetUp() override {
        SetUpShownWorld();
        g_EventQueue.Reset(g_World.tick, 1);
        g_GameSettings.gameKind = GAMEKIND_SINGLE;
        ASSERT_NO_FATAL_FAILURE(OpenView(800, false));
        view->EnterTown(0, true, false, true, false);
        guild.SetSize(kBuildingScreenWidth, kBuildingScreenHeight, 0);
    }
    void TearDown() override {
        guild.Close();
        CloseView();
        g_GameSettings = GameSettings{};
        g_EventQueue.Reset(0, 1);
        TearDownShownWorld();
    }
    // The town's running auction of one item, being bid for.
    void RunAuction(uint16_t type, uint16_t item) {
        uint16_t slot = EVENT_NONE;
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick + 5, type, &slot);
        ASSERT_NE(e, nullptr);
        e->SetU16(AUCTION_ITEMS, item);
        e->SetU16(AUCTION_ITEMS + 2, AUCTION_ITEM_NONE);
        e->SetU16(AUCTION_ITEMS + 4, AUCTION_ITEM_NONE);
        e->SetU8(AUCTION_STATE, AUCTION_BIDDING);
        e->SetU8(AUCTION_TOWN, 0);
        e->SetU16(AUCTION_PRICE, 1000);
        e->SetU8(AUCTION_LEADER, 255);
        g_World.towns[0].auctionEvent = slot;
    }
    // Pixels of the screen's middle band (where the picture stands) that differ from black.
    int32_t PaintedInTheMiddle() {
        ryn_SetClipRect(0, 0, 800, 600);
        const uint32_t previous = ryn_SetConstantColor(0xFF000000u);
        ryn_FillSolidRect(0, 0, 800, 600);
        ryn_SetConstantColor(previous);
        guild.Draw(RYN_BACK_BUFFER);
        RynLockInfo info{};
        if (!ryn_LockTexture(RYN_BACK_BUFFER, &info)) return -1;
        const int32_t x0 = guild.GetX() + 60, x1 = guild.GetX() + kBuildingScreenWidth - 60;
        const int32_t y0 = guild.GetY() + 110, y1 = guild.GetY() + 262;
        int32_t n = 0;
        for (int32_t y = std::max(y0, 0); y < std::min(y1, 600); ++y)
            for (int32_t x = std::max(x0, 0); x < std::min(x1, 800); ++x)
                n += (info.pixels[static_cast<size_t>(y) * (info.pitch / 4) + x] & 0xFFFFFFu) != 0;
        ryn_UnlockTexture(RYN_BACK_BUFFER);
        return n;
    }

    CGuildParchment guild;
};

TEST_F(GuildHallPictureTest, ABuildingOnOfferIsDrawnInTheHall) {
    const CTown& town = g_World.towns[0];
    // A finished building of the town (no road works), and an entry the town does not have.
    uint16_t business = AUCTION_ITEM_NONE;
    for (uint16_t i = 0; i < town.buildingCount && business == AUCTION_ITEM_NONE; ++i) {
        const BuildingEntry& e = town.buildings[i];
        if (e.work == 0 && e.type < kBuildingTypeCount && e.type != 2) business = i;
    }
    ASSERT_NE(business, AUCTION_ITEM_NONE);
    SCOPED_TRACE(testing::Message() << "type " << int{town.buildings[business].type});
    RunAuction(EREIGNIS_HAUS_VERSTEIGERUNG, static_cast<uint16_t>(town.buildingCount + 10));
    guild.Open();
    guild.ShowPage(2);
    ASSERT_EQ(guild.GetPage(), 2);
    EXPECT_LT(PaintedInTheMiddle(), 50);
    g_EventQueue.GetEvent(town.auctionEvent)->SetU16(AUCTION_ITEMS, business);
    const int32_t painted = PaintedInTheMiddle();
    EXPECT_GT(painted, 1500);
    // Drawn again from the look it keeps.
    EXPECT_EQ(PaintedInTheMiddle(), painted);
}

} // namespace
