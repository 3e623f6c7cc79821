/*
 * Plays the guild's auctions through its screen: offering a ship, noting oneself as a bidder,
 * bidding live or sealed, and reading the results. The fixture sets up three towns and two
 * merchants, 0 as the local player and 1 as seller or rival. Most tests write a running auction
 * straight into the event queue and link it to the town; one lets the queue run a whole auction
 * from offer to sale. In a single game a click posts a command that RunPosted must execute, while
 * in a hotseat game it takes effect within the update.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../gamescreen/ParchmentTestSupport.h"
#include "app/AnimationPopup.h"
#include "buildings/GuildParchment.h"
#include "commands/GameSettings.h"
#include "commands/SessionTestSupport.h"
#include "commands/handlers/AuctionCommands.h"
#include "commands/handlers/LoanCommands.h"
#include "events/AuctionEvents.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "support/FleetBuilders.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"

namespace {

constexpr uint8_t kTown = 1;

class GuildAuctionsTest : public ParchmentTest {
protected:
    void SetUp() override {
        ParchmentTest::SetUp();
        if (HasFatalFailure()) return;
        namespace fs = std::filesystem;
        // The screen and the pictures load from "./scripts" below the working directory, so links
        // to the real files are placed there. create_symlink throws if a link already exists, so
        // that directory must start without these three.
        const fs::path data = KORVADINE_DATA_DIR;
        for (const char* file : {"BuildingParchment.ini", "animation.ini", "texts.ini"})
            fs::create_symlink(data / "scripts" / file, fs::path("scripts") / file);
        g_Session.Reset();
        g_MessageQueue.Reset();
        g_FleetManager.Reset();
        g_World.Reset(1320u * 93440u);
        // The world has to be reset before this line, because the queue starts from its tick.
        g_EventQueue.Reset(g_World.tick, 1);
        g_GameSettings.gameKind = GAMEKIND_SINGLE;
        ASSERT_TRUE(g_World.CreateTowns(3));
        g_World.towns[kTown].flags |= 0xC0; // the town holds auctions
        g_World.AddMerchant(0, 0, 0, 0);
        g_World.AddMerchant(0, 0, 0, 0);
        g_Session.localMerchantIndex = 0;
        g_World.merchants[0].cash = 100000;
        g_World.merchants[1].cash = 100000;
        view.SetMap(TownMapFile{}, kTown);
        popup = std::make_unique<CAnimationPopup>();
        ASSERT_TRUE(popup->Load("./scripts/animation.ini", 0));
        g_pAnimationPopup = popup.get();
        guild.Load("./scripts/BuildingParchment.ini", 0);
        guild.SetSize(kBuildingScreenWidth, kBuildingScreenHeight, 0);
        g_pGuildParchment = &guild;
        ClearOutgoing();
    }
    void TearDown() override {
        // Closing comes first, while the world, the queue and the pictures are still there for the
        // screen to use.
        guild.Close();
        g_pGuildParchment = nullptr;
        g_pAnimationPopup = nullptr;
        popup.reset();
        ClearOutgoing();
        g_GameSettings = GameSettings{};
        g_FleetManager.Reset();
        g_EventQueue.Reset(0, 1);
        g_World.Reset(0);
        g_MessageQueue.Reset();
        g_Session.Reset();
        ParchmentTest::TearDown();
    }
    // The running auction of the town: items, state, price, step and leader.
    uint16_t RunAuction(uint16_t type, std::vector<uint16_t> items, uint8_t state, uint16_t price,
                        uint8_t leader) {
        uint16_t slot = EVENT_NONE;
        // The event is due five ticks ahead, but the tests that use this helper never dispatch the
        // queue. It stays as written here, and they may edit its fields directly.
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick + 5, type, &slot);
        EXPECT_NE(e, nullptr);
        // The event has three item fields of two bytes each, and the unused ones are filled with
        // AUCTION_ITEM_NONE: a single ship gives ship, none, none.
        for (uint32_t k = 0; k < 3; ++k)
            e->SetU16(AUCTION_ITEMS + 2 * k, k < items.size() ? items[k] : AUCTION_ITEM_NONE);
        e->SetU8(AUCTION_STATE, state);
        e->SetU8(AUCTION_TOWN, kTown);
        e->SetU16(AUCTION_PRICE, price);
        e->SetU16(AUCTION_EVENT_STEP, 200);
        e->SetU8(AUCTION_LEADER, leader);
        // This link ties the town to the event; a test ends the auction by setting it back to
        // EVENT_NONE.
        g_World.towns[kTown].auctionEvent = slot;
        return slot;
    }
    // An own ship in the town's port, in its owner's chain.
    static uint16_t OwnShip(uint8_t owner) {
        // A new ship goes to the head of its owner's chain, so the last one made comes first:
        // making c, b, a gives the chain a, b, c.
        const uint16_t i = MakePortShip(owner, kTown);
        g_FleetManager.ships[i].nextOfOwner = g_World.merchants[owner].firstShip;
        g_World.merchants[owner].firstShip = i;
        return i;
    }
    void Member() {
        // Membership and trading office are separate states: the bit makes him a member, the
        // office is what a building auction asks for.
        g_World.merchants[0].residenceMask |= 1u << kTown;
        ASSERT_NE(g_World.GetOrCreateKontor(0, kTown, true), nullptr);
    }

    std::unique_ptr<CAnimationPopup> popup;
    CGuildParchment guild;
};

TEST(GuildOfferSentenceTest, ShipGroupsRunFromHulksDown) {
    struct Case {
        uint8_t ships[4];
        const char* text;
    };
    // The counts stand in the order snaikka, crayer, cog, hulk and are read out backwards. A count
    // of one becomes a word and larger ones stay digits, groups of zero are skipped, and "and"
    // joins the last two: {0, 1, 2, 1} gives one hulk, 2 cogs and one crayer.
    const Case cases[] = {
        {{0, 1, 2, 1}, "\\f1_Offered will be one hulk, 2 cogs and one crayer."},
        {{0, 0, 2, 1}, "\\f1_Offered will be one hulk and 2 cogs."},
        {{3, 0, 0, 0}, "\\f1_Offered will be 3 snaikkas."},
        {{1, 1, 1, 0}, "\\f1_Offered will be one cog, one crayer and one snaikka."},
    };
    for (const Case& c : cases) {
        AuctionListing a;
        std::copy(std::begin(c.ships), std::end(c.ships), a.shipsOfType);
        EXPECT_EQ(CGuildParchment::OfferSentence(a), c.text);
    }
}

TEST_F(GuildAuctionsTest, ShipControlsBrowseAndRegisterOnlyForMembers) {
    const uint16_t c = OwnShip(0), b = OwnShip(0), a = OwnShip(0);
    guild.Open();
    guild.ShowPage(1);
    guild.Update();
    // A stranger to the guild is offered nothing of his own ships.
    EXPECT_TRUE(guild.GetShips().empty());
    EXPECT_FALSE(guild.GetRegisterButton().IsVisible());
    Member();
    guild.ShowPage(1);
    guild.Update();
    ASSERT_EQ(guild.GetShips().size(), 3u);
    EXPECT_TRUE(guild.GetRegisterButton().IsVisible());
    EXPECT_EQ(guild.GetSelectedShip(), a);
    struct Step {
        int32_t button; // 0 "-", 1 "+"
        uint16_t selected;
    };
    // Browsing wraps at both ends of the chain a, b, c: "-" from a goes round to c, then to b; "+"
    // returns to c and then goes round to a; the last "-" leaves c selected for the registration
    // below.
    for (const Step& s : {Step{0, c}, Step{0, b}, Step{1, c}, Step{1, a}, Step{0, c}}) {
        Click(guild.GetShipButton(s.button));
        guild.Update();
        EXPECT_EQ(guild.GetSelectedShip(), s.selected) << s.button;
    }
    Click(guild.GetRegisterButton());
    guild.Update();
    // The screen counts the ship as registered and hides the button before the posted command has
    // run.
    EXPECT_TRUE(guild.IsShipRegistered());
    EXPECT_FALSE(guild.GetRegisterButton().IsVisible());
    const std::vector<GameCommand> posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, CMD_SHIP_AUCTION_OFFER);
    EXPECT_EQ(posted[0].params[0], c);
    EXPECT_EQ(g_FleetManager.ships[c].state, SHIP_BOUGHT);
    EXPECT_GT(g_EventQueue.FindShipAuction(c), 0);
    // With the ship at auction one is left... and one alone cannot be browsed.
    guild.ShowPage(1);
    g_FleetManager.ships[b].state = SHIP_REPAIR;
    guild.Update();
    ASSERT_EQ(guild.GetShips().size(), 1u);
    EXPECT_FALSE(guild.GetShipButton(0).IsEnabled());
    EXPECT_FALSE(guild.GetShipButton(1).IsEnabled());
}

TEST_F(GuildAuctionsTest, AHotseatRegistrationRunsAtOnce) {
    g_GameSettings.gameKind = GAMEKIND_HOTSEAT;
    Member();
    const uint16_t ship = OwnShip(0);
    guild.Open();
    guild.ShowPage(1);
    guild.Update();
    Click(guild.GetRegisterButton());
    // The update executes the offer itself here, so the ship's state changes without RunPosted.
    guild.Update();
    EXPECT_TRUE(Outgoing().empty());
    EXPECT_EQ(g_FleetManager.ships[ship].state, SHIP_BOUGHT);
}

TEST_F(GuildAuctionsTest, NotesEnterAndLeaveTheListOfBidders) {
    Member();
    const uint16_t slot =
        RunAuction(EREIGNIS_VERSTEIGERUNG, {MakePortShip(1, kTown)}, AUCTION_WAITING, 0, 255);
    guild.Open();
    guild.ShowPage(1);
    guild.Update();
    ASSERT_EQ(guild.GetAuctions().size(), 1u);
    ASSERT_TRUE(guild.GetNoteButton(0).IsVisible());
    EXPECT_FALSE(guild.GetNoteButton(1).IsVisible());
    Click(guild.GetNoteButton(0));
    guild.Update();
    RunPosted();
    EXPECT_TRUE(IsBidding(g_EventQueue, slot, 0));
    guild.Update();
    EXPECT_TRUE(guild.IsRegistered(0));
    // The tick that shows it stands in the screen's texture list.
    std::ifstream layout(std::string(KORVADINE_DATA_DIR) + "/scripts/BuildingParchment.ini");
    const std::string text((std::istreambuf_iterator<char>(layout)), std::istreambuf_iterator<char>());
    // The leading newline ties the match to the start of a line. The search for the line's end
    // begins one character later, or it would find this same newline and leave nothing to look
    // through.
    const size_t ids = text.find("\nIDs=32011");
    ASSERT_NE(ids, std::string::npos);
    EXPECT_NE(text.substr(ids, text.find('\n', ids + 1) - ids).find(" 20008"), std::string::npos);
    EXPECT_NE(text.find("[TEX20008]\nTextureFile=gfx\\building\\tick.png"), std::string::npos);
    Click(guild.GetNoteButton(0));
    guild.Update();
    RunPosted();
    EXPECT_FALSE(IsBidding(g_EventQueue, slot, 0));
}

TEST_F(GuildAuctionsTest, TheLiveOfferFollowsCashLeaderAndKontor) {
    const uint16_t ship = MakePortShip(1, kTown);
    const uint16_t slot = RunAuction(EREIGNIS_VERSTEIGERUNG, {ship}, 5, 5000, 1);
    guild.Open();
    guild.ShowPage(2);
    struct Case {
        int32_t cash;
        uint8_t leader;
        bool enabled;
    };
    // A bid is the price plus the step, 5000 + 200 = 5200. Exactly that much cash is enough, 5199
    // is not, and the leader cannot outbid himself however rich he is. In these cases the button
    // is disabled but stays visible.
    for (const Case& c : {Case{5200, 1, true}, Case{5199, 1, false}, Case{90000, 0, false}}) {
        g_World.merchants[0].cash = c.cash;
        g_EventQueue.GetEvent(slot)->SetU8(AUCTION_LEADER, c.leader);
        guild.Update();
        EXPECT_TRUE(guild.GetOfferButton().IsVisible());
        EXPECT_EQ(guild.GetOfferButton().IsEnabled(), c.enabled) << c.cash;
    }
    // The last case left merchant 0 in the lead, so the rival must lead again before an offer is
    // possible.
    g_EventQueue.GetEvent(slot)->SetU8(AUCTION_LEADER, 1);
    g_World.merchants[0].cash = 90000;
    guild.Update();
    Click(guild.GetOfferButton());
    guild.Update();
    const std::vector<GameCommand> posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, CMD_AUCTION_BID);
    EXPECT_EQ(posted[0].params[2], 5200u);
    EXPECT_EQ(g_EventQueue.GetEvent(slot)->U8(AUCTION_LEADER), 0);

    // A building auction is closed to a merchant without a trading office in the town.
    g_EventQueue.GetEvent(slot)->type = EREIGNIS_HAUS_VERSTEIGERUNG;
    g_EventQueue.GetEvent(slot)->SetU8(AUCTION_LEADER, 1);
    guild.Update();
    EXPECT_FALSE(guild.GetOfferButton().IsVisible());
    ASSERT_NE(g_World.GetOrCreateKontor(0, kTown, true), nullptr);
    guild.Update();
    EXPECT_TRUE(guild.GetOfferButton().IsVisible());
}

// A member puts his ship up; another bids for it in the hall and, the only bidder, wins it when
// the hammer falls.
TEST_F(GuildAuctionsTest, AMemberBidsInTheHallAndWinsTheShip) {
    Member();
    CMerchant& seller = g_World.merchants[1];
    seller.residenceMask |= 1u << kTown;
    ASSERT_NE(g_World.GetOrCreateKontor(1, kTown, true), nullptr);
    seller.cash = 100000;
    g_World.merchants[0].cash = 100000;
    const uint16_t ship = OwnShip(1);
    g_FleetManager.ships[ship].maxCondition = g_FleetManager.ships[ship].condition = 56000;
    GameCommand put = MakeShipToAuctionCommand(ship);
    put.Execute();
    auto auctionRuns = [] {
        // The events form a list linked by slot numbers; a number at or beyond the capacity marks
        // its end.
        for (uint16_t e = g_EventQueue.GetHead(); e < g_EventQueue.GetCapacity();
             e = g_EventQueue.GetEvent(e)->next)
            if (g_EventQueue.GetEvent(e)->type == EREIGNIS_VERSTEIGERUNG) return true;
        return false;
    };
    ASSERT_TRUE(auctionRuns()) << "the guild took no ship";
    guild.Open();
    bool bid = false, over = false;
    for (uint32_t n = 0; n < 5000 && !over; ++n) {
        const uint16_t head = g_EventQueue.GetHead();
        if (head >= g_EventQueue.GetCapacity()) break;
        // Time jumps straight to the next event rather than passing tick by tick, and max keeps it
        // from running backwards when that event is already overdue.
        g_World.tick = std::max(g_World.tick, g_EventQueue.GetEvent(head)->due);
        g_EventQueue.Dispatch(g_World.tick);
        // The hall opens once the auction has begun in the town.
        if (!bid && guild.GetPage() != 2 && g_World.towns[kTown].auctionEvent != EVENT_NONE)
            guild.ShowPage(2);
        guild.Update();
        // What the world posted meanwhile runs as it would in a game.
        RunPosted();
        // The queue has just been emptied by RunPosted, so the one command found after the click
        // must be the bid.
        if (!bid && guild.GetOfferButton().IsVisible() && guild.GetOfferButton().IsEnabled()) {
            Click(guild.GetOfferButton());
            guild.Update();
            const std::vector<GameCommand> posted = RunPosted();
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0].type, CMD_AUCTION_BID);
            bid = true;
        }
        // The auction counts as over only once the bid is in. One that ends without a bid leaves
        // the flag unset, and the checks after the loop fail.
        over = bid && !auctionRuns();
    }
    ASSERT_TRUE(bid) << "the hall never let him bid";
    ASSERT_TRUE(over) << "the auction never ended";
    EXPECT_EQ(g_FleetManager.ships[ship].owner, 0);
    EXPECT_EQ(g_World.merchants[0].firstShip, ship);
    // Both merchants started with 100000; the checks fix the direction of the payment, not the
    // price.
    EXPECT_LT(g_World.merchants[0].cash, 100000);
    EXPECT_GT(seller.cash, 100000);
    guild.Close();
}

TEST_F(GuildAuctionsTest, SealedBidsClampAndRunAtOnce) {
    g_GameSettings.gameKind = GAMEKIND_HOTSEAT;
    const uint16_t first = MakePortShip(1, kTown), second = MakePortShip(1, kTown);
    RunAuction(EREIGNIS_VERSTEIGERUNG, {first, second}, AUCTION_BIDDING, 4000, 255);
    guild.Open();
    guild.ShowPage(2);
    guild.Update();
    CNumericEditBox& box = guild.GetBidBox();
    EXPECT_TRUE(box.IsVisible());
    EXPECT_TRUE(guild.GetItemButton(1).IsVisible());
    // "-" at 300 with no bid placed goes to 0, and nothing is offered at 0.
    box.SetValue(300);
    guild.Update();
    Click(guild.GetBidButton(0));
    guild.Update();
    EXPECT_EQ(box.GetValue(), 0);
    EXPECT_FALSE(guild.GetOfferButton().IsEnabled());
    // "+" never passes the cash.
    g_World.merchants[0].cash = 700;
    box.SetValue(0);
    guild.Update();
    // Two presses carry the box from 0 to exactly 700: it stops at the cash on hand, and "+" is
    // then disabled.
    Click(guild.GetBidButton(1));
    guild.Update();
    Click(guild.GetBidButton(1));
    guild.Update();
    EXPECT_EQ(box.GetValue(), 700);
    EXPECT_FALSE(guild.GetBidButton(1).IsEnabled());
    EXPECT_TRUE(guild.GetOfferButton().IsEnabled());
    Click(guild.GetOfferButton());
    guild.Update();
    EXPECT_TRUE(Outgoing().empty());
    EXPECT_NE(FindHotseatBid(g_EventQueue, 0, kTown, first), EVENT_NONE);
    // One more update lets the screen take up the placed bid, which it then reports as 700.
    guild.Update();
    EXPECT_EQ(guild.GetOwnHotseatBid(), 700);
    // The bid placed is the floor, and offering it again is pointless.
    EXPECT_EQ(box.GetMin(), 700);
    EXPECT_FALSE(guild.GetOfferButton().IsEnabled());
    // The next item starts afresh.
    Click(guild.GetItemButton(1));
    guild.Update();
    EXPECT_EQ(guild.GetItemCursor(), 1);
    guild.Update();
    EXPECT_EQ(guild.GetOwnHotseatBid(), 0);
    // With two items the button goes round, from 0 to 1 and back to 0. The own bid of 0 on the
    // second item shows that bids are kept per item.
    Click(guild.GetItemButton(1));
    guild.Update();
    EXPECT_EQ(guild.GetItemCursor(), 0);
}

TEST_F(GuildAuctionsTest, TheHallEndsInTheResultsAndStartsAfresh) {
    const uint16_t ship = MakePortShip(1, kTown);
    RunAuction(EREIGNIS_VERSTEIGERUNG, {ship}, 6, 5000, 1);
    guild.Open();
    guild.ShowPage(2);
    guild.Update();
    EXPECT_EQ(guild.GetPage(), 2);
    // A result can be recorded while the hall is still running. The page turns to the results only
    // when the town's auction link is cleared and the next update notices it.
    guild.AddAuctionResult(1, ship, 5000, kTown, false);
    EXPECT_EQ(guild.GetResultCount(), 1);
    g_World.towns[kTown].auctionEvent = EVENT_NONE;
    guild.Update();
    EXPECT_EQ(guild.GetPage(), 6);
    EXPECT_FALSE(guild.GetOfferButton().IsVisible());
    guild.ResetAuctionView();
    EXPECT_EQ(guild.GetResultCount(), 0);
    // The auction hall shows nothing of a town without an auction, and its notice moves on.
    guild.ShowPage(2);
    guild.OnAuctionClosed();
    EXPECT_EQ(guild.GetPage(), 6);
    // Nothing is expected of the picture here; drawing only has to run through with neither an
    // auction nor results left.
    guild.Draw(0);
}

} // namespace
