/*
 * Drives the League's boycott, blockade and war fleet events through the global event queue, and
 * calls directly the functions that pick merchants and word the fleet's report. The fixture builds
 * a small world and starts an event by hand; a test then moves g_World.tick to the event's due
 * tick and dispatches, over and over, until the wanted state or EVENT_FREE shows. Results are read
 * from letters, town flags, convoys and the event's own fields. Those fields belong to the event
 * only while its slot keeps the type, so loops that read them after a dispatch look at the type
 * first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/handlers/ShipCommands.h"
#include "events/EventQueue.h"
#include "events/LeagueFleetEvents.h"
#include "events/PlayerMessage.h"
#include "fleet/Convoy.h"
#include "fleet/FleetTestSupport.h"
#include "fleet/PirateNest.h"
#include "fleet/SeaRoute.h"
#include "support/CommandFixture.h"
#include "support/TempDir.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/WorldTestSupport.h"

namespace {

class LeagueFleetEventsTest : public CommandFixture {
public:
    void SetUp() override {
        SetUpFleetWorld(6, 4);
        g_World.tick = 1300 * TICKS_PER_YEAR + 100 * TICKS_PER_DAY;
        g_World.UpdateDate();
        // An aiKind other than 0 is not a human player, so this one drops out of the letters to
        // human merchants; hence the counts of 3 below.
        M(3).aiKind = 3;
        g_World.aldermanSeatTown = 1;
        g_World.alderman = 255;
    }
    void TearDown() override {
        CommandFixture::TearDown();
        TearDownMerchantWorld();
    }
    // Starts a measure without a council or command behind it. Bytes 8 to 15 are filled first, so
    // that the town and the empty convoy (0xFFFF) written afterwards stand whatever the fill
    // covered.
    uint16_t Measure(uint16_t type, uint8_t town) {
        const uint16_t s = AddEvent(type, g_World.tick);
        for (uint32_t i = 8; i < 16; ++i)
            Ev(s).SetU8(i, 255);
        Ev(s).SetU8(kMeasureTown, town);
        Ev(s).SetU16(kMeasureConvoy, 0xFFFF);
        return s;
    }
    // Runs the queue until the event is freed; the number of runs, or 0 when it never ended.
    uint32_t RunUntilFreed(uint16_t s, uint32_t limit = 2000) {
        for (uint32_t n = 1; n <= limit; ++n) {
            // Jumping to the due tick skips the idle time between two steps. The maximum keeps the
            // clock from running backwards when the due tick has already passed.
            g_World.tick = std::max(g_World.tick, Ev(s).due);
            g_World.UpdateDate();
            g_EventQueue.Dispatch(g_World.tick);
            if (Ev(s).type == EVENT_FREE) return n;
        }
        return 0;
    }
    // A war fleet of the Alderman's town run until it has sailed on its hunt (state 9).
    uint16_t WarFleetOnTheHunt() {
        // The loop also stops when the event ends early or after 3000 dispatches, so a caller has
        // to assert state 9 before it relies on the fleet.
        const uint16_t s = Measure(EREIGNIS_KRIEGSFLOTTE, 1);
        for (uint32_t n = 0; n < 3000 && Ev(s).type == EREIGNIS_KRIEGSFLOTTE && Ev(s).U8(kMeasureState) != 9;
             ++n) {
            g_World.tick = std::max(g_World.tick, Ev(s).due);
            g_World.UpdateDate();
            g_EventQueue.Dispatch(g_World.tick);
        }
        return s;
    }
    TempDir dir;
};

TEST(CallOnMerchantsTest, PlacesByShipsHighestFirst) {
    struct Case {
        std::vector<uint32_t> counts, ships;
        uint32_t places;
        bool once;
        std::vector<uint8_t> expected;
    };
    // In the first case merchant 2 leads with 5, merchants 0 and 3 tie at 3 and keep their index
    // order, and merchant 1 with 0 is left out. In the third, 30 ships lift merchant 0 above
    // merchant 1's 4, and his second place comes behind it.
    const Case cases[] = {
        // Stable on equal counts; merchants without ships stay out.
        {{3, 0, 5, 3}, {0, 0, 0, 0}, 8, false, {2, 0, 3}},
        // A boycott calls on two at most.
        {{3, 1, 5, 3}, {0, 0, 0, 0}, 2, true, {2, 0}},
        // A large fleet gives a second place with half its ships.
        {{2, 4}, {30, 0}, 8, false, {0, 1, 0}},
        // ... which a boycott does not count twice.
        {{2, 4}, {30, 0}, 2, true, {0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallOnMerchants(c.counts, c.ships, c.places, c.once), c.expected);
}

TEST_F(LeagueFleetEventsTest, ABoycottCallsOnMerchantsEnforcesAndEnds) {
    const uint16_t s = Measure(EREIGNIS_BOYKOTT, 4);
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(CountLetters(BRIEFSINN_BOYKOTTBEFEHL), 3u); // every human merchant
    // The first dispatch only sends the orders; the town's flag 0x400 is looked for after the
    // second one, at the new due tick.
    g_World.tick = Ev(s).due;
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_TRUE(g_World.towns[4].flags & 0x400);
    ASSERT_GT(RunUntilFreed(s), 0u);
    EXPECT_EQ(CountLetters(BRIEFSINN_BOYKOTTENDE), 3u);
    // 0x600 covers 0x400 and 0x200 together, so neither mark may outlive the event.
    EXPECT_FALSE(g_World.towns[4].flags & 0x600);
}

TEST_F(LeagueFleetEventsTest, ABlockadeEndsAtTheLatestAfterItsTime) {
    const uint16_t s = Measure(EREIGNIS_BLOCKADE, 2);
    for (uint32_t i = 0; i < 3; ++i)
        g_World.towns[2].satisfaction[0] = 40; // content: it would never give in
    const uint32_t start = g_World.tick;
    ASSERT_GT(RunUntilFreed(s), 0u);
    // The clock stands at the tick of the dispatch that freed the event. The limit is checked when
    // the event runs, not continuously, so the bound leaves 3 * 2560 = 7680 ticks of slack.
    EXPECT_LE(g_World.tick, start + kBlockadeLongest + 3 * 2560);
    EXPECT_FALSE(g_World.towns[2].flags & 0x600);
}

TEST_F(LeagueFleetEventsTest, AWarFleetReportsToEveryHuman) {
    const uint16_t s = Measure(EREIGNIS_KRIEGSFLOTTE, 1);
    ASSERT_GT(RunUntilFreed(s), 0u);
    ASSERT_EQ(CountLetters(BRIEFSINN_MISSION_AMTLICH), 3u);
    EXPECT_EQ(g_EventQueue.CountOwnedBlocks(), 0u);
}

TEST_F(LeagueFleetEventsTest, AWarFleetGathersHuntsUntilItsTimeAndComesHome) {
    const uint16_t s = Measure(EREIGNIS_KRIEGSFLOTTE, 1);
    uint16_t convoy = 0xFFFF;
    uint32_t huntEnd = 0;
    for (uint32_t n = 0; n < 3000 && Ev(s).type == EREIGNIS_KRIEGSFLOTTE; ++n) {
        g_World.tick = std::max(g_World.tick, Ev(s).due);
        g_World.UpdateDate();
        g_EventQueue.Dispatch(g_World.tick);
        // The dispatch may have ended the event; without this check the state, convoy and end tick
        // would be read from a freed slot.
        if (Ev(s).type != EREIGNIS_KRIEGSFLOTTE) break;
        if (Ev(s).U8(kMeasureState) == 2) convoy = Ev(s).U16(kMeasureConvoy);
        if (Ev(s).U8(kMeasureState) == 9) huntEnd = Ev(s).U32(kMeasureEnd);
    }
    ASSERT_EQ(Ev(s).type, EVENT_FREE);
    // The League's fleet gathered for the event and sailed; with no pirate out it hunted in vain.
    const CConvoy* c = g_FleetManager.GetConvoy(convoy);
    ASSERT_NE(c, nullptr);
    // The convoy outlives the event but must no longer point to its slot, which another event may
    // take over.
    EXPECT_NE(c->eventId, s);
    EXPECT_GT(huntEnd, 0u);
    EXPECT_GE(g_World.tick, huntEnd);
    ASSERT_EQ(CountLetters(BRIEFSINN_MISSION_AMTLICH), 3u);
    EXPECT_EQ(g_EventQueue.CountOwnedBlocks(), 0u);
}

// The fleet's list of lent ships starts with its first loss, so the report can name it.
TEST_F(LeagueFleetEventsTest, AWarFleetRecordsTheShipsItLosesWhileOut) {
    const uint16_t s = WarFleetOnTheHunt();
    ASSERT_EQ(Ev(s).U8(kMeasureState), 9);
    EXPECT_EQ(g_EventQueue.GetWarFleet(s), nullptr) << "no list before a loss";
    const uint16_t convoy = Ev(s).U16(kMeasureConvoy);
    CConvoy* c = g_FleetManager.GetConvoy(convoy);
    ASSERT_NE(c, nullptr);
    // Pirates seize the fleet's ship.
    const uint16_t member = c->firstShip;
    ASSERT_LT(member, g_FleetManager.shipCapacity);
    // Owner and name are copied before the capture, which can change the ship, so the list is
    // compared with the ship as it was lent.
    const uint8_t owner = g_FleetManager.ships[member].owner;
    const int16_t name = static_cast<int16_t>(g_FleetManager.ships[member].nameIndex);
    uint16_t pirate;
    CShip* p = g_FleetManager.CreateShip(pirate, 1, SHIPKIND_OWNERLESS);
    ASSERT_NE(p, nullptr);
    p->crew = 20;
    p->maxCondition = p->condition = 500;
    p->state = SHIP_PIRATE;
    GameCommand capture = MakeCaptureShipCommand(pirate, member);
    capture.Execute();

    // No dispatch lies between the capture and this look: the entry has to come from the capture
    // command itself, not from the event's next step.
    const std::vector<WarFleetEntry>* list = g_EventQueue.GetWarFleet(s);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front().outcome, 1) << "seized";
    EXPECT_EQ(list->front().merchant, owner);
    EXPECT_EQ(list->front().nameIndex, name);
    const std::vector<uint8_t> report = WarFleetReport(0, "Klaus", "Stoert", *list, owner, "Lubeck");
    EXPECT_NE(std::string(report.begin(), report.end()).find("unfortunately it was seized"),
              std::string::npos);
    ASSERT_GT(RunUntilFreed(s), 0u);
    // The list of losses is memory held by the queue for this event, so freeing the event must
    // release it too.
    EXPECT_EQ(g_EventQueue.CountOwnedBlocks(), 0u);
}

// The hunting fleet makes for the point the pirate is sailing to, and on every eighth tick (or
// when the pirate has no route ahead) for the pirate itself.
TEST_F(LeagueFleetEventsTest, TheHuntSailsForThePiratesRoutePoint) {
    // An open sea: routes run straight.
    CSeaNavigation* sea = CreateSeaNavigation();
    // The grid has to be in place before the fleet sails below, since its routes are laid across
    // it.
    sea->gridWidth = 300;
    sea->gridHeight = 200;
    sea->grid.assign(300 * 200, 0);
    const uint16_t s = WarFleetOnTheHunt();
    ASSERT_EQ(Ev(s).U8(kMeasureState), 9);
    CConvoy* fleet = g_FleetManager.GetConvoy(Ev(s).U16(kMeasureConvoy));
    ASSERT_NE(fleet, nullptr);
    CShip& leader = g_FleetManager.ships[fleet->leader];

    // A raiding pirate of a town attack, leading its convoy.
    uint16_t pirate = SHIP_NONE;
    ASSERT_NE(g_FleetManager.CreateShip(pirate, 2, SHIPKIND_OWNERLESS), nullptr);
    CShip& p = g_FleetManager.ships[pirate];
    p.state = SHIP_PIRATE;
    // Ship positions carry 16 fraction bits, route points are whole numbers: 500 << 16 here is the
    // same x as 500 in the expected aims.
    p.posX = 500 << 16;
    p.posY = 320 << 16;
    uint16_t raids = 0xFFFF;
    CConvoy* raid = g_FleetManager.CreateConvoy(raids, pirate);
    ASSERT_NE(raid, nullptr);
    g_FleetManager.townAttacks[0] = std::make_unique<CPirateNest>();
    // The convoy number is taken from the ship, so the convoy must have been created first. This
    // entry ties the raider to a town attack.
    g_FleetManager.townAttacks[0]->convoy = p.convoy;

    struct Case {
        uint32_t tickBits;
        bool route;
        uint16_t routeIndex;
        RoutePoint aim;
    };
    // The route has points 0 to 2, so index 1 aims at {560, 340}, index 2 at {620, 360}, and index
    // 3 lies past the end, which falls back to the pirate's own position.
    const Case cases[] = {
        {3, true, 1, {560, 340}},  // the point it is making for
        {5, true, 2, {620, 360}},  // ... which follows its route
        {0, true, 1, {500, 320}},  // every eighth tick: the pirate itself
        {3, false, 0, {500, 320}}, // no route
        {3, true, 3, {500, 320}},  // its route sailed to the end
    };
    for (const Case& c : cases) {
        if (c.route)
            GiveRoute(p, {{500, 320}, {560, 340}, {620, 360}});
        else
            p.FreeRouteQuietly();
        // Set after the route is given, so that the case's index holds whatever index a new route
        // starts with.
        p.routeIndex = c.routeIndex;
        // Finds the first tick that is later than now, not before the due tick, and has the wanted
        // low three bits. From 1000 (low bits 0) with tickBits 3 it steps to 1003; at most 7 steps
        // are needed.
        uint32_t t = std::max(g_World.tick + 1, Ev(s).due);
        while ((t & 7) != c.tickBits)
            ++t;
        g_World.tick = t;
        g_World.UpdateDate();
        g_EventQueue.Dispatch(g_World.tick);
        ASSERT_EQ(Ev(s).U8(kMeasureState), 9) << c.tickBits;
        const SeaRoute* r = leader.GetRoute();
        ASSERT_NE(r, nullptr);
        ASSERT_FALSE(r->Empty());
        // The last point of the leader's route is its destination, so this compares where the
        // fleet is heading, not how it gets there.
        EXPECT_EQ(r->points.back(), c.aim) << "tick bits " << c.tickBits << ", index " << c.routeIndex;
    }
    g_FleetManager.townAttacks[0].reset();
    ResetSeaNavigation();
}

TEST_F(LeagueFleetEventsTest, ABoycottFleetIsDissolvedAtTheEnd) {
    const uint16_t s = Measure(EREIGNIS_BOYKOTT, 4);
    uint16_t convoy = 0xFFFF;
    for (uint32_t n = 0; n < 3000 && Ev(s).type == EREIGNIS_BOYKOTT; ++n) {
        g_World.tick = std::max(g_World.tick, Ev(s).due);
        g_World.UpdateDate();
        g_EventQueue.Dispatch(g_World.tick);
        if (Ev(s).type == EREIGNIS_BOYKOTT && Ev(s).U8(kMeasureState) == 2)
            convoy = Ev(s).U16(kMeasureConvoy);
    }
    ASSERT_EQ(Ev(s).type, EVENT_FREE);
    // Proves that a fleet was seen in state 2; otherwise the check for its end would say nothing.
    ASSERT_NE(convoy, 0xFFFF);
    const CConvoy* c = g_FleetManager.GetConvoy(convoy);
    // Dissolved can mean a convoy that is gone or one left without ships, whose firstShip is then
    // no valid ship index.
    EXPECT_TRUE(c == nullptr || c->firstShip >= g_FleetManager.shipCapacity);
}

TEST(WarFleetReportTest, TitleBodyShipsAndClosing) {
    // The middle value is the merchant: merchant 1 has three entries, merchant 2 has one and
    // merchant 0 none, which gives the three wordings tested below.
    std::vector<WarFleetEntry> fleet(4);
    fleet[0] = {3, 1, 0};
    fleet[1] = {0, 1, 1};
    fleet[2] = {1, 1, 2};
    fleet[3] = {2, 2, 3};
    auto text = [&](uint32_t merchant) {
        const std::vector<uint8_t> t = WarFleetReport(1, "Klaus", "Stoert", fleet, merchant, "Lubeck");
        EXPECT_GE(t.size(), 5u);
        // The text ends in four zero bytes. They are checked here and cut off, so the searches see
        // only title and body.
        EXPECT_EQ(std::vector<uint8_t>(t.end() - 4, t.end()), std::vector<uint8_t>(4, 0));
        std::string s(t.begin(), t.end() - 4);
        return s;
    };
    const std::string none = text(0);
    // The explicit length 8 keeps the zero after the seven letters in the comparison: title and
    // body share one buffer, parted by that zero.
    EXPECT_EQ(none.substr(0, 8), std::string("Victory\0", 8));
    EXPECT_NE(none.find("The hunt for the pirate Klaus Stoert was successful."), std::string::npos);
    EXPECT_EQ(none.find("Your ship"), std::string::npos);
    EXPECT_NE(none.find("port of Lubeck and will be handed back"), std::string::npos);

    const std::string several = text(1);
    EXPECT_NE(several.find("was seized by crew in your service."), std::string::npos);
    EXPECT_NE(several.find("The following ships of yours did not see the end of the hunt:\n"),
              std::string::npos);
    EXPECT_NE(several.find(" (Sunk)\n"), std::string::npos);
    EXPECT_NE(several.find(" (Seized)\n"), std::string::npos);

    // A merchant with a single loss is told of it in a sentence instead of a list.
    const std::string one = text(2);
    EXPECT_NE(one.find("sank in heavy weather.\n"), std::string::npos);
}

} // namespace
