/*
 * Tests the lookups over the shared event queue for elections, diets, council meetings, loans,
 * shares and auctions. Each test schedules events, writes their parameters at fixed byte offsets
 * and compares the slots, copies or listings that a query returns. The queue is walked in due
 * order, so the chosen due ticks decide what is found and in which order. Merchant 1 is run by the
 * computer, so masks with one bit per human give merchant 0 bit 0 and merchant 2 bit 1. Collecting
 * share offers also changes events, so its side effect is checked too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "events/AuctionEvents.h"
#include "events/EventQueries.h"
#include "events/EventQueue.h"
#include "fleet/FleetTestSupport.h"
#include "support/CommandFixture.h"
#include "support/TempDir.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/WorldTestSupport.h"

namespace {

class EventQueriesTest : public CommandFixture {
public:
    void SetUp() override {
        SetUpFleetWorld(6, 4);
        g_World.tick = 1300 * TICKS_PER_YEAR + 100 * TICKS_PER_DAY + 30;
        // The calendar date is derived from the tick and has to be refreshed after the clock is
        // set by hand.
        g_World.UpdateDate();
        M(1).aiKind = 3;
    }
    void TearDown() override {
        CommandFixture::TearDown();
        TearDownMerchantWorld();
    }
    // Adds a share event with the company at offset 16, the holder at 17, the percentage at 18 and
    // the part offered for sale at 19. Holder 255 means an open offer that nobody has bought yet.
    // The events share one due tick, so they stay in the order of the calls.
    uint16_t Shares(uint8_t company, uint8_t holder, uint8_t percent, uint8_t offered = 0,
                    uint32_t stamp = 0) {
        const uint16_t s = AddEvent(EREIGNIS_ANTEILE, g_World.tick + 5000);
        Ev(s).SetU32(8, stamp);
        Ev(s).SetU8(16, company);
        Ev(s).SetU8(17, holder);
        Ev(s).SetU8(18, percent);
        Ev(s).SetU8(19, offered);
        return s;
    }
    TempDir dir;
};

TEST_F(EventQueriesTest, ElectionsDietsAndVotesOfTheDay) {
    EXPECT_EQ(FindAldermanElection(g_EventQueue), nullptr);
    // The clock is 30 ticks into the day, and setting bit 0x80 makes that 158, so the diet falls
    // later on the same day.
    const uint16_t diet = AddEvent(EREIGNIS_HANSETAG, g_World.tick | 0x80);
    const uint16_t election = AddEvent(EREIGNIS_AELDERMANNWAHL, g_World.tick + 100000);
    EXPECT_EQ(FindAldermanElection(g_EventQueue), &Ev(election));
    EXPECT_EQ(FindHanseDiet(g_EventQueue), &Ev(diet));
    // Merchant 2 is the second human: bit 1. He may vote at rank 4.
    M(2).careerStage[M(2).homeTown] = 4;
    // A set bit means that the vote is still outstanding, so clearing the mask counts as having
    // voted. At rank 3 the answer is false even with the bit clear.
    Ev(diet).SetU16(22, 0x0002);
    EXPECT_FALSE(HasVotedToday(g_EventQueue, 2));
    Ev(diet).SetU16(22, 0);
    EXPECT_TRUE(HasVotedToday(g_EventQueue, 2));
    M(2).careerStage[M(2).homeTown] = 3;
    EXPECT_FALSE(HasVotedToday(g_EventQueue, 2));
    EXPECT_FALSE(HasVotedToday(g_EventQueue, 1)); // a computer merchant
}

TEST_F(EventQueriesTest, DietTopicsAndCouncilMeetings) {
    std::vector<uint16_t> topics;
    for (uint32_t i = 0; i < 10; ++i) {
        const uint16_t s = AddEvent(EREIGNIS_HANSETAGGRUND, g_World.tick + 100 + i);
        Ev(s).SetU32(8, i == 3 ? 0 : 77); // one already called
        topics.push_back(s);
    }
    // Nine of the ten topics have a nonzero value at offset 8, but the list stops at eight.
    EXPECT_EQ(ListDietTopics(g_EventQueue).size(), 8u);
    g_EventQueue.Clear();
    const uint16_t near = AddEvent(EREIGNIS_HANSETAGGRUND, g_World.tick + 100);
    Ev(near).SetU32(8, 1);
    // The window is 29 days of 256 ticks, 7424 in all, so 8000 lies outside it and 7000 further
    // down lies inside.
    AddEvent(EREIGNIS_KREDITE, g_World.tick + 8000); // beyond 29 days: the walk stops here
    const uint16_t far = AddEvent(EREIGNIS_HANSETAGGRUND, g_World.tick + 9000);
    Ev(far).SetU32(8, 1);
    EXPECT_EQ(ListDietTopics(g_EventQueue), std::vector<uint16_t>{near});

    const uint16_t m1 = AddEvent(EREIGNIS_STADTRATSSITZUNG, g_World.tick + 300);
    Ev(m1).SetU8(12, 2);
    Ev(m1).SetU8(13, 3);
    const uint16_t m2 = AddEvent(EREIGNIS_STADTRATSSITZUNG, g_World.tick + 7000);
    Ev(m2).SetU8(12, 2);
    Ev(m2).SetU8(13, 5);
    const uint16_t late = AddEvent(EREIGNIS_STADTRATSSITZUNG, g_World.tick + 8000);
    Ev(late).SetU8(12, 2);
    Ev(late).SetU8(13, 7);
    // The meetings at 300 and 7000 ticks give bits 3 and 5, a mask of 40. The one at 8000 would
    // have added bit 7.
    EXPECT_EQ(GetCouncilMeetingMask(g_EventQueue, 2), (1u << 3) | (1u << 5));
    EXPECT_EQ(FindCouncilMeeting(g_EventQueue, 2), m1);
    EXPECT_EQ(FindCouncilMeeting(g_EventQueue, 3), EVENT_NONE);
}

TEST_F(EventQueriesTest, LoanCopiesCarryTheirSlots) {
    const uint16_t a = AddEvent(EREIGNIS_KREDITE, g_World.tick + 10);
    Ev(a).SetU8(16, 0);
    Ev(a).SetU8(17, 2);
    const uint16_t b = AddEvent(EREIGNIS_KREDITE, g_World.tick + 20);
    Ev(b).SetU8(16, 2);
    Ev(b).SetU8(17, 3);
    const std::vector<ScheduledEvent> taken = CopyLoansTaken(g_EventQueue, 2);
    ASSERT_EQ(taken.size(), 1u);
    // In a copy, next holds the slot the event came from instead of a list link, so the caller can
    // find the original again.
    EXPECT_EQ(taken[0].next, a);
    const std::vector<ScheduledEvent> granted = CopyLoansGranted(g_EventQueue, 2);
    ASSERT_EQ(granted.size(), 1u);
    EXPECT_EQ(granted[0].next, b);
}

TEST_F(EventQueriesTest, ShareOffersAndHoldings) {
    M(0).companyValue = 100000;
    M(2).companyValue = 300;
    const uint16_t first = Shares(0, 255, 10);
    const uint16_t second = Shares(0, 255, 5);
    Shares(2, 255, 20);
    Shares(0, 3, 15); // others hold 15 % of merchant 0's company
    Shares(2, 0, 12, 4);
    const std::vector<ShareEntry> offers = CollectShareOffers(g_EventQueue, 0);
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_EQ(offers[0].company, 0);
    // The price is 10 percent times 6 times (100000 / 500 + 1), or 60 * 201 = 12060. For the
    // company worth 300 the division gives 0, so 20 percent cost 120.
    EXPECT_EQ(offers[0].price, 10u * 6 * (100000 / 500 + 1));
    EXPECT_EQ(offers[0].percentHeld, 85u);
    EXPECT_EQ(offers[1].company, 2);
    EXPECT_EQ(offers[1].price, 20u * 6);
    EXPECT_EQ(offers[1].percentHeld, 12u);
    // The second open offer of his own company was a leftover.
    EXPECT_EQ(Ev(second).U8(16), 255);
    EXPECT_EQ(Ev(first).U8(16), 0);

    const std::vector<ShareEntry> holders = CollectShareHolders(g_EventQueue, 0);
    ASSERT_EQ(holders.size(), 2u);
    EXPECT_EQ(holders[0].company, 0);
    EXPECT_EQ(holders[0].percentHeld, 85u);
    EXPECT_LE(holders[0].percentOffered, 30u);
    EXPECT_EQ(holders[1].company, 2);
    EXPECT_EQ(holders[1].percentOffered, 4);
    // Shares offered by a holder are priced by another rule: 300 / 100 + 1 is 4, times the 4
    // percent offered makes 16.
    EXPECT_EQ(holders[1].price, (300u / 100 + 1) * 4);
}

TEST_F(EventQueriesTest, AuctionListingsOfGuildTowns) {
    g_World.towns[2].flags |= 0xC0;
    // The first three of these five events are listed. The closed one is not, and neither is the
    // waiting one behind it.
    for (uint8_t state :
         {AUCTION_ANNOUNCED, AUCTION_WAITING, AUCTION_BIDDING, AUCTION_CLOSED, AUCTION_WAITING}) {
        const uint16_t s = AddEvent(EREIGNIS_HAUS_VERSTEIGERUNG, g_World.tick + 50);
        Ev(s).SetU8(AUCTION_EVENT_STATE, state);
        Ev(s).SetU8(AUCTION_EVENT_TOWN, 2);
        Ev(s).SetU16(AUCTION_EVENT_PRICE, 512);
        for (uint32_t i = 0; i < 3; ++i)
            Ev(s).SetU16(AUCTION_EVENT_ITEMS + 2 * i, 0xFFFF);
        Ev(s).SetU8(AUCTION_EVENT_BIDDERS, 0x02);
    }
    // This event is due first, so it would head the list if its town were not left out.
    const uint16_t other = AddEvent(EREIGNIS_HAUS_VERSTEIGERUNG, g_World.tick + 40);
    Ev(other).SetU8(AUCTION_EVENT_STATE, AUCTION_WAITING);
    Ev(other).SetU8(AUCTION_EVENT_TOWN, 3); // no guild
    const std::vector<AuctionListing> list = ListAuctions(g_EventQueue);
    ASSERT_EQ(list.size(), 3u);
    // An announced auction starts 512 + 256 ticks after its due tick, with the 512 taken from the
    // price field. A waiting one starts 256 ticks after it, and one with bidding open at the due
    // tick itself.
    EXPECT_EQ(list[0].startTick, g_World.tick + 50 + 512 + 256);
    EXPECT_EQ(list[1].startTick, g_World.tick + 50 + 256);
    EXPECT_EQ(list[2].startTick, g_World.tick + 50);
    EXPECT_TRUE(IsBidding(g_EventQueue, list[0].slot, 2));  // second human
    EXPECT_FALSE(IsBidding(g_EventQueue, list[0].slot, 0)); // first human
    EXPECT_FALSE(IsBidding(g_EventQueue, other, 1));        // a computer merchant
}

} // namespace
