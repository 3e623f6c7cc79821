/*
 * Puts buildings and ships up for auction by command and checks which requests are accepted, how
 * the auction event is filled and which first day it gets. The tests shape the global world, fleet
 * and event queue, send commands through Run, then read the queued events or compare
 * SimulationBytes before and after. A refused command must leave those bytes identical, so setup
 * has to be finished before the snapshot is taken. An auction event holds up to three items, in
 * 16-bit slots at offsets 8, 10 and 12.
 */
#include <gtest/gtest.h>

#include <vector>

#include "commands/handlers/AuctionCommands.h"
#include "events/AuctionEvents.h"
#include "events/EventQueue.h"
#include "fleet/FleetTestSupport.h"
#include "support/CommandFixture.h"
#include "support/FleetBuilders.h"
#include "support/SimulationBytes.h"
#include "support/TempDir.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr uint8_t kTown = 2;
constexpr uint8_t kSeller = 1;

class AuctionCommandsTest : public CommandFixture {
public:
    void SetUp() override {
        SetUpFleetWorld(4, 4);
        g_RouteStore.Free();
        // Day 300, tick 9 of 256. The first day of an auction depends on the low two bits of the
        // tick, here 9 & 3 = 1 because 300 * 256 is a multiple of 4; changing the 9 shifts the
        // days worked out below.
        g_World.tick = 300 * 256 + 9;
        for (uint32_t m = 0; m < 4; ++m)
            M(m).cash = 100000;
        kontor = g_World.GetOrCreateKontor(kSeller, kTown, true);
        ASSERT_NE(kontor, nullptr);
        // The guild takes ships of its members only.
        M(kSeller).residenceMask |= 1u << kTown;
    }
    void TearDown() override {
        CommandFixture::TearDown();
        TearDownMerchantWorld();
    }
    CTown& Town() { return g_World.towns[kTown]; }
    // Pushes a building onto the front of the list that starts at `head`: the new entry takes the
    // old head as its successor before `head` is overwritten. `head` must therefore be the list's
    // own field, not a copy. The kontor's building counts are not updated here, which is why some
    // tests call RecountBuildings themselves.
    uint16_t Build(uint16_t& head, uint8_t owner, uint8_t type, uint8_t x, uint8_t y) {
        const uint16_t e = Town().AllocBuildingEntry();
        Town().buildings[e] = BuildingEntry{x, y, owner, type, head, 0, 0};
        head = e;
        return e;
    }
    // A grid whose cells at x below `insideBelow` lie inside the wall.
    void GiveGrid(uint8_t insideBelow) {
        // Cells are stored column by column, at x * 64 + y, and 0x80 marks one inside the wall.
        // `insideBelow` must not exceed 64, or the writes run past the 64 * 64 cells. With 20,
        // columns 0 to 19 are inside: a building at x 10 is within the wall, those at x 30 and 40
        // are not.
        CPlotMap& p = Town().plotMap;
        p.width = p.height = 64;
        p.cells.assign(64 * 64, 0);
        for (uint32_t x = 0; x < insideBelow; ++x)
            for (uint32_t y = 0; y < 64; ++y)
                p.cells[x * 64 + y] = 0x80;
    }
    // The auction events of the type in queue order.
    static std::vector<uint16_t> Auctions(uint16_t type) {
        std::vector<uint16_t> out;
        // Follows the links from slot to slot; an index at or beyond the capacity ends the list,
        // so an empty queue yields an empty vector. The result holds slot numbers, to be read
        // through Ev.
        for (uint16_t s = g_EventQueue.GetHead(); s < g_EventQueue.GetCapacity(); s = Ev(s).next)
            if (Ev(s).type == type) out.push_back(s);
        return out;
    }
    CKontor* kontor = nullptr;
    TempDir dir;
};

TEST_F(AuctionCommandsTest, HouseToAuctionPlacesTheMerchantsBuilding) {
    const uint16_t farm = Build(kontor->firstBusiness, kSeller, 9, 10, 12);
    const uint16_t house = Build(kontor->firstHouse, kSeller, 22, 40, 12);
    GiveGrid(20);
    Run(MakeHouseAuctionOfferCommand(kTown, kSeller, 10, 12));
    Run(MakeHouseAuctionOfferCommand(kTown, kSeller, 40, 12));

    const std::vector<uint16_t> auctions = Auctions(EREIGNIS_HAUS_VERSTEIGERUNG);
    ASSERT_EQ(auctions.size(), 1u); // the second building joins the auction just announced
    const ScheduledEvent& e = Ev(auctions[0]);
    EXPECT_EQ(e.due, g_World.tick + 1);
    EXPECT_EQ(e.U8(AUCTION_EVENT_STATE), AUCTION_ANNOUNCED);
    EXPECT_EQ(e.U8(AUCTION_EVENT_TOWN), kTown);
    EXPECT_EQ(e.U8(AUCTION_EVENT_LEADER), 255);
    EXPECT_EQ(e.U16(8), farm | AUCTION_ITEM_INSIDE); // inside the wall
    EXPECT_EQ(e.U16(10), house);
    EXPECT_EQ(e.U16(12), AUCTION_ITEM_NONE);
    // Nothing is free to be placed on the earliest day: the delay is the planned first day.
    EXPECT_EQ(e.U16(AUCTION_EVENT_PRICE), ((g_World.tick & 3) + (farm & 3) + 14) * 256);
    EXPECT_GE(g_EventQueue.FindHouseAuction(kTown, farm), 0);
    EXPECT_TRUE(g_EventQueue.HasHouseAtAuction(kSeller));
}

TEST_F(AuctionCommandsTest, RefusedHouseAuctionsChangeNothing) {
    Build(kontor->firstBusiness, kSeller, 9, 10, 12);
    Build(Town().townBuildingsHead, 255, 31, 30, 12);     // the town's church
    Build(Town().townBuildingsHead, kSeller, 31, 32, 12); // a public building he paid for
    const uint16_t other = Build(g_World.GetOrCreateKontor(3, kTown, true)->firstHouse, 3, 22, 50, 12);
    (void)other;
    kontor->RecountBuildings(); // a search that finds nothing still recounts
    g_World.GetOrCreateKontor(3, kTown, false)->RecountBuildings();
    struct Case {
        const char* name;
        GameCommand command;
    };
    // Towns and merchants run from 0 to 3, so 4 is the first index out of range. 266 is 256 + 10:
    // cut down to a byte it would hit the farm at 10, 12. The last row's entry 1 relies on entries
    // being numbered from 0 in the order they are built, which makes the farm 0 and the church 1.
    const Case cases[] = {
        {"no such town", MakeHouseAuctionOfferCommand(4, kSeller, 10, 12)},
        {"no such merchant", MakeHouseAuctionOfferCommand(kTown, 4, 10, 12)},
        {"no kontor in the town", MakeHouseAuctionOfferCommand(kTown, 0, 10, 12)},
        {"no building on the cell", MakeHouseAuctionOfferCommand(kTown, kSeller, 11, 12)},
        {"the town's own building", MakeHouseAuctionOfferCommand(kTown, kSeller, 30, 12)},
        {"a public building stays the town's", MakeHouseAuctionOfferCommand(kTown, kSeller, 32, 12)},
        {"another merchant's house", MakeHouseAuctionOfferCommand(kTown, kSeller, 50, 12)},
        {"a coordinate beyond a byte", MakeHouseAuctionOfferCommand(kTown, kSeller, 266, 12)},
        {"entry of no building", MakeScheduleHouseAuctionCommand(kTown, 999)},
        {"entry with the flag bit", MakeScheduleHouseAuctionCommand(kTown, 0x8000)},
        {"town of the entry out of range", MakeScheduleHouseAuctionCommand(4, 0)},
        {"entry owned by the town", MakeScheduleHouseAuctionCommand(kTown, 1)},
    };
    // One snapshot serves the whole table, since no case may change anything. The check in the
    // loop is an ASSERT because after one change the later cases would be compared with a state
    // already altered.
    const std::vector<uint8_t> before = SimulationBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run(c.command);
        ASSERT_EQ(SimulationBytes(), before);
    }
}

TEST_F(AuctionCommandsTest, TheWallRestrictsAuctionsInABesiegedTown) {
    Build(kontor->firstBusiness, kSeller, 9, 10, 12);
    Build(kontor->firstBusiness, kSeller, 10, 30, 12);
    GiveGrid(20);
    Town().flags |= TOWN_BESIEGED_LAND;
    kontor->RecountBuildings();
    const std::vector<uint8_t> before = SimulationBytes();
    Run(MakeHouseAuctionOfferCommand(kTown, kSeller, 30, 12)); // outside the wall
    EXPECT_EQ(SimulationBytes(), before);
    // The same siege and the same owner, but x 10 lies inside the wall: this shows that the
    // refusal above came from the wall and not from the siege alone.
    Run(MakeHouseAuctionOfferCommand(kTown, kSeller, 10, 12));
    EXPECT_EQ(Auctions(EREIGNIS_HAUS_VERSTEIGERUNG).size(), 1u);
}

TEST_F(AuctionCommandsTest, ABuildingGoesToAuctionOnlyOnce) {
    const uint16_t farm = Build(kontor->firstBusiness, kSeller, 9, 10, 12);
    Run(MakeScheduleHouseAuctionCommand(kTown, farm));
    // Taken after the first auction is placed, so both repeats, one by entry number and one by map
    // cell, must leave that auction as it is.
    const std::vector<uint8_t> before = SimulationBytes();
    Run(MakeScheduleHouseAuctionCommand(kTown, farm));
    Run(MakeHouseAuctionOfferCommand(kTown, kSeller, 10, 12));
    EXPECT_EQ(SimulationBytes(), before);
}

TEST_F(AuctionCommandsTest, ShipToAuctionTable) {
    struct Case {
        const char* name;
        uint8_t owner;
        uint8_t town;
        uint16_t state;
        bool convoy;
        bool placed;
        bool member = true;
        uint8_t routeFlags = 0;
    };
    const Case cases[] = {
        {"idle in a kontor town", kSeller, kTown, SHIP_IDLE, false, true},
        {"waiting in a kontor town", kSeller, kTown, SHIP_WAITING, false, true},
        {"idle, but not a member of the guild", kSeller, kTown, SHIP_IDLE, false, false, false},
        {"entering its home town", 3, 3, SHIP_ENTERING, false, false},
        {"on an automatic route", kSeller, kTown, SHIP_IDLE, false, false, true, 1},
        {"in a town without his kontor", kSeller, 0, SHIP_IDLE, false, false},
        {"going to the shipyard", kSeller, kTown, SHIP_TO_SHIPYARD, false, false},
        {"already at auction", kSeller, kTown, SHIP_BOUGHT, false, false},
        {"in a convoy", kSeller, kTown, SHIP_IDLE, true, false},
        {"at sea", kSeller, TOWN_NONE, SHIP_IDLE, false, false},
        {"no owner", MERCHANT_NONE, kTown, SHIP_IDLE, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fleet and queue start empty for each row; an auction left from an earlier row would take
        // in the next ship or spoil the count of one.
        g_FleetManager.Reset(0, 0);
        g_EventQueue.Clear();
        // A ship at sea is first built in a real port, and its town is overwritten below.
        // Membership is set only for an owner who is a real merchant, and the town is checked
        // against 32 because it is used as a shift on a 32-bit mask.
        const uint16_t ship = MakePortShip(c.owner, c.town == TOWN_NONE ? kTown : c.town, false);
        if (c.owner < g_World.merchantCount)
            M(c.owner).residenceMask = c.member && c.town < 32 ? 1u << c.town : 0;
        CShip& s = g_FleetManager.ships[ship];
        s.state = c.state;
        s.routeFlags = c.routeFlags;
        s.currentTown = c.town;
        if (c.convoy) MakePortConvoy({ship}, kTown);
        const std::vector<uint8_t> before = SimulationBytes();
        Run(MakeShipToAuctionCommand(ship));
        if (!c.placed) {
            EXPECT_EQ(SimulationBytes(), before);
            continue;
        }
        EXPECT_EQ(g_FleetManager.ships[ship].state, SHIP_BOUGHT);
        const std::vector<uint16_t> auctions = Auctions(EREIGNIS_VERSTEIGERUNG);
        ASSERT_EQ(auctions.size(), 1u);
        EXPECT_EQ(Ev(auctions[0]).U16(8), ship);
        EXPECT_EQ(Ev(auctions[0]).U8(AUCTION_EVENT_TOWN), c.town);
        EXPECT_GT(g_EventQueue.FindShipAuction(ship), 0);
    }
    const std::vector<uint8_t> before = SimulationBytes();
    // The capacity itself is the first ship index out of range.
    Run(MakeShipToAuctionCommand(g_FleetManager.shipCapacity));
    EXPECT_EQ(SimulationBytes(), before);
}

TEST_F(AuctionCommandsTest, ANewAuctionKeepsClearOfTheDaysOthersHold) {
    const uint32_t now = g_World.tick;
    // A waiting auction of another town whose six days begin where the new one would.
    const uint32_t planned = (now & 3) + 14; // for ship 0
    // The due time of a waiting auction lies two days, 512 ticks, before its first day. Here
    // planned is 1 + 14 = 15, so the other auction holds days 15 to 20 and the new one must move
    // to day 21, stored as 21 * 256 = 5376.
    const uint16_t other = AddEvent(EREIGNIS_VERSTEIGERUNG, now + planned * 256 - 512 + 40);
    Ev(other).SetU8(AUCTION_EVENT_STATE, AUCTION_WAITING);
    Ev(other).SetU8(AUCTION_EVENT_TOWN, 0);
    for (uint32_t k = 0; k < 3; ++k)
        Ev(other).SetU16(8 + 2 * k, AUCTION_ITEM_NONE);
    const uint16_t ship = MakePortShip(kSeller, kTown, false);
    // `planned` leaves out the ship's own share, its index & 3, so the expected day holds only for
    // an index divisible by 4.
    ASSERT_EQ(ship & 3, 0);
    Run(MakeShipToAuctionCommand(ship));
    const std::vector<uint16_t> auctions = Auctions(EREIGNIS_VERSTEIGERUNG);
    ASSERT_EQ(auctions.size(), 2u);
    // Queue position says nothing about which auction is new, so it is picked by slot number.
    const uint16_t placed = auctions[0] == other ? auctions[1] : auctions[0];
    // The other holds days planned .. planned + 5 (its start lies 40 ticks into that day).
    EXPECT_EQ(Ev(placed).U16(AUCTION_EVENT_PRICE), (planned + 6) * 256);
}

TEST_F(AuctionCommandsTest, AFourthItemOpensANewAuction) {
    std::vector<uint16_t> ships;
    for (int i = 0; i < 4; ++i) {
        ships.push_back(MakePortShip(kSeller, kTown, false));
        Run(MakeShipToAuctionCommand(ships.back()));
    }
    const std::vector<uint16_t> auctions = Auctions(EREIGNIS_VERSTEIGERUNG);
    // Three ships fill the slots of the first event, and the fourth finds none left.
    ASSERT_EQ(auctions.size(), 2u);
    EXPECT_EQ(Ev(auctions[0]).U16(8), ships[0]);
    EXPECT_EQ(Ev(auctions[0]).U16(10), ships[1]);
    EXPECT_EQ(Ev(auctions[0]).U16(12), ships[2]);
    EXPECT_EQ(Ev(auctions[1]).U16(8), ships[3]);
    // The second auction starts after the six days of the first.
    EXPECT_GE(Ev(auctions[1]).U16(AUCTION_EVENT_PRICE),
              Ev(auctions[0]).U16(AUCTION_EVENT_PRICE) + 6 * 256 - 512);
}

} // namespace
