// Sending ships from the chart: which orders a click posts for the selected ships, the
// waypoints set with Ctrl, the expedition exit, and the ships held back by a sailing note.
#include <gtest/gtest.h>

#include "2DLib/ScreenList.h"
#include "gamescreen/DialogParchment.h"
#include "maps/NavMapTestSupport.h"
#include "world/NameLists.h"
#include "world/Town.h"

namespace {

// These indexes serve both as the chart's towns, through AtTown and Anchor, and as the town number
// inside a posted sail order.
constexpr uint8_t kLubeck = 0, kHamburg = 1, kRostock = 3, kStettin = 7;

// Deriving from ChartWorld gives each test a freshly built world whose map, me, rival and helpers
// can be used unqualified. No graphics module is started here, unlike in NavMapScreenTest.
class NavMapSendTest : public ::testing::Test, public ChartWorld {};

// All cases run in one world, so they stay apart only because Select replaces the selection,
// SetDragging is set each time and Posted hands over the orders and empties the queue.
TEST_F(NavMapSendTest, AClickSendsTheSelectedOwnShipsOnly) {
    const uint16_t a = OwnShip(kLubeck), b = OwnShip(kLubeck), foreign = OwnShip(kLubeck, 1, rival);
    const RoutePoint rostock = Anchor(kRostock);
    struct Case {
        const char* what;
        std::vector<uint16_t> selected;
        POINT click;
        bool dragging;
        bool result;
        std::vector<GameCommand> posted;
    };
    // A sea point north of Rostock.
    const RoutePoint sea = WaterEastOf(1000, 1150);
    // An x of -1 means that no water was found, and the sea case would then click a meaningless
    // point.
    ASSERT_NE(sea.x, -1);
    // The result tells whether the click was taken, not whether a ship sails: a foreign ship or a
    // click on land gives true with no order. In the orders the second number is the town, and 255
    // stands there for a point at sea, as in a, 255, sea.x, sea.y.
    const Case cases[] = {
        {"nothing selected", {}, AtTown(kRostock), false, false, {}},
        {"a route drag is under way", {a}, AtTown(kRostock), true, true, {}},
        {"one own ship to a town",
         {a},
         AtTown(kRostock),
         false,
         true,
         {Cmd(CMD_SAIL_SHIP, a, kRostock, rostock.x, rostock.y)}},
        {"two own ships to a town",
         {a, b},
         AtTown(kRostock),
         false,
         true,
         {Cmd(CMD_SAIL_SHIP, a, kRostock, rostock.x, rostock.y),
          Cmd(CMD_SAIL_SHIP, b, kRostock, rostock.x, rostock.y)}},
        {"a foreign ship", {foreign}, AtTown(kRostock), false, true, {}},
        {"own and foreign",
         {foreign, a},
         AtTown(kRostock),
         false,
         true,
         {Cmd(CMD_SAIL_SHIP, a, kRostock, rostock.x, rostock.y)}},
        {"a sea point", {a}, At(sea.x, sea.y), false, true, {Cmd(CMD_SAIL_SHIP, a, 255, sea.x, sea.y)}},
        {"land without a town", {a}, At(1400, 1500), false, true, {}},
    };
    for (const Case& c : cases) {
        Select(c.selected);
        // Set for each case, because the drag switched on in the second one would otherwise
        // swallow the clicks of those after it.
        NavMapTestAccess::SetDragging(*map, c.dragging);
        EXPECT_EQ(map->HandleMapClick(c.click), c.result) << c.what;
        EXPECT_EQ(Posted(), c.posted) << c.what;
        EXPECT_TRUE(map->GetNotes().empty()) << c.what;
    }
}

// The click returns true either way, so the posted orders are what separates trading from sailing.
TEST_F(NavMapSendTest, TheShipsOwnTownOpensItsTradeUnlessItIsLeaving) {
    const uint16_t s = OwnShip(kLubeck);
    const RoutePoint lubeck = Anchor(kLubeck);
    Select({s});
    for (uint16_t state : {0, 1, 3}) {
        g_FleetManager.ships[s].state = state;
        EXPECT_TRUE(map->HandleMapClick(AtTown(kLubeck))) << state;
        EXPECT_TRUE(Posted().empty()) << "state " << state << " trades instead";
    }
    g_FleetManager.ships[s].state = SHIP_LEAVING;
    // A leaving ship is ordered back to the anchor of the town it is just leaving, with the same
    // command as for any other town.
    EXPECT_TRUE(map->HandleMapClick(AtTown(kLubeck)));
    EXPECT_EQ(Posted(), (std::vector<GameCommand>{Cmd(CMD_SAIL_SHIP, s, kLubeck, lubeck.x, lubeck.y)}));
}

// The mode is switched on through the test access, while the key table decides how it ends:
// UpdateWaypointMode compares the two and sends the closing order.
TEST_F(NavMapSendTest, CtrlClicksSetEightWaypointsAndTheReleaseSailsThem) {
    const uint16_t own = OwnShip(kLubeck), foreign = OwnShip(kLubeck, 1, rival);
    Select({own, foreign});
    NavMapTestAccess::SetWaypointMode(*map, true);
    std::vector<GameCommand> expected;
    const RoutePoint sea = WaterEastOf(1000, 1150);
    ASSERT_NE(sea.x, -1);
    // Nine clicks, four map units apart, run from sea.x to sea.x + 32. The ninth, k = 8, is one
    // more than the list holds.
    for (int32_t k = 0; k < 9; ++k) {
        const int16_t x = static_cast<int16_t>(sea.x + 4 * k), y = sea.y;
        // WaterEastOf answers for the first point alone, so the others are checked here. The water
        // grid is asked with coordinates 68 lower than the map's: map x 1068 is asked as 1000.
        ASSERT_TRUE(g_SeaNavigation->IsWater(x - 68, y - 68));
        EXPECT_TRUE(map->HandleMapClick(At(x, y)));
        // The waypoint's slot, 0 to 7, travels in the second number. The order goes out at the
        // click itself, not when Ctrl is released.
        if (k < 8) expected.push_back(Cmd(CMD_SHIP_WAYPOINTS, own, static_cast<uint32_t>(k), x, y));
    }
    EXPECT_EQ(Posted(), expected) << "the ninth click adds nothing; the foreign ship gets nothing";
    ASSERT_EQ(map->GetWaypointCount(), 8);
    // Labels count from one while slots count from zero, so slot 0 reads "1" and slot 7 reads "8".
    for (int32_t k = 0; k < 8; ++k)
        EXPECT_EQ(map->GetWaypointLabel(k), std::to_string(k + 1));

    // Ctrl released: the ships sail along the list.
    g_KeyTable[VK_CONTROL] = 0;
    map->UpdateWaypointMode();
    EXPECT_FALSE(map->IsWaypointMode());
    EXPECT_EQ(map->GetWaypointCount(), 0);
    // Slot -1 closes the list and sets the ship sailing. One such order per own ship is enough, as
    // the points were posted before.
    EXPECT_EQ(Posted(), (std::vector<GameCommand>{Cmd(CMD_SHIP_WAYPOINTS, own, static_cast<uint32_t>(-1))}));

    // Ctrl pressed and released between two updates still turns the mode on once.
    g_KeyTable[VK_CONTROL] = 1;
    // The key entry is not touched between the two updates below, so the value 1 has to count for
    // a single update: the first turns the mode on, the second finds the key up.
    map->UpdateWaypointMode();
    EXPECT_TRUE(map->IsWaypointMode());
    map->UpdateWaypointMode();
    EXPECT_FALSE(map->IsWaypointMode());
    EXPECT_TRUE(Posted().empty()) << "no waypoint, nothing sails";
}

// Two single ships are refused with false, a convoy is accepted with true; neither case posts a
// sail order.
TEST_F(NavMapSendTest, TheExpeditionExitTakesOneConvoyOnly) {
    const uint16_t a = OwnShip(kLubeck), b = OwnShip(kLubeck);
    const POINT exit = At(93, 1600);
    Select({a, b});
    NavMapTestAccess::SetWaypointMode(*map, true);
    const RoutePoint sea = WaterEastOf(1000, 1150);
    // One waypoint is set first so that there is a list to discard, and its two orders are then
    // taken out of the queue.
    EXPECT_TRUE(map->HandleMapClick(At(sea.x, sea.y)));
    Posted();
    // The mode is cleared directly rather than through UpdateWaypointMode, which would sail the
    // list and empty it before the exit is clicked.
    NavMapTestAccess::SetWaypointMode(*map, false);
    EXPECT_FALSE(map->HandleMapClick(exit));
    EXPECT_EQ(Posted(), (std::vector<GameCommand>{Cmd(CMD_SHIP_WAYPOINTS, a, 100000),
                                                  Cmd(CMD_SHIP_WAYPOINTS, b, 100000)}))
        << "both ships' waypoint lists are discarded";
    EXPECT_EQ(map->GetWaypointCount(), 0);

    // A private convoy's leader may go; the expedition parchment takes it over.
    const uint16_t c = MakePortConvoy({a, b}, kLubeck, CONVOY_KIND_PRIVATE);
    (void)c;
    // The leader stands for the whole convoy when the selection is of the convoy kind. The same
    // ship chosen singly would be a different case.
    Select({a}, kSelectConvoy);
    EXPECT_TRUE(map->HandleMapClick(exit));
    EXPECT_TRUE(Posted().empty());
}

// The first ship given to MakePortConvoy leads, so selecting the second one alone would split the
// convoy. The order waits in a note until the player answers.
TEST_F(NavMapSendTest, AMemberWhoseLeaderStaysIsAskedToLeaveTheConvoy) {
    const uint16_t leader = OwnShip(kLubeck), member = OwnShip(kLubeck);
    MakePortConvoy({leader, member}, kLubeck, CONVOY_KIND_PRIVATE);
    Select({member});
    EXPECT_TRUE(map->HandleMapClick(AtTown(kRostock)));
    EXPECT_TRUE(Posted().empty());
    ASSERT_EQ(map->GetNotes().size(), 1u);
    const SailNote& note = map->GetNotes().front();
    EXPECT_EQ(note.type, 0);
    // The note is filed under the leader, while its ship list names the member that would leave.
    EXPECT_EQ(note.key, leader);
    EXPECT_EQ(note.ships, std::vector<uint16_t>{member});

    // "Yes" sends it and checks it again: short of crew, it is told so.
    g_FleetManager.ships[member].crew = 0;
    // The crew is removed after the question was raised, so the shortage can come only from the
    // check made on answering. The answered note goes and a crew note takes its place, which keeps
    // the count at one. The sail order is posted all the same.
    map->AnswerNote(kParchmentFirstButton);
    const RoutePoint rostock = Anchor(kRostock);
    EXPECT_EQ(Posted(),
              (std::vector<GameCommand>{Cmd(CMD_SAIL_SHIP, member, kRostock, rostock.x, rostock.y)}));
    ASSERT_EQ(map->GetNotes().size(), 1u);
    EXPECT_EQ(map->GetNotes().front().type, 1);
    EXPECT_EQ(map->GetNotes().front().codes, std::vector<uint16_t>{0});
}

TEST_F(NavMapSendTest, ACogMayNotEnterARiverRegionACrayerMay) {
    // The first river region; no town of the chart lies in it.
    const POINT river = At(500, 1600);
    // Types 0 and 1 may enter the region, 2 and 3 may not. OwnShip takes the same type numbers
    // below: 1 for the crayer, 2 for the cog.
    for (uint8_t type = 0; type < 4; ++type)
        EXPECT_EQ(map->IsReachableForType(river.x, river.y, type), type < 2) << int(type);
    // The largest type number does reach Rostock, so the refusals above come from the region and
    // not from the type alone.
    EXPECT_TRUE(map->IsReachableForType(AtTown(kRostock).x, AtTown(kRostock).y, 3));

    // A river town turns cogs and hulks away before they sail.
    const uint16_t crayer = OwnShip(kLubeck, 1), cog = OwnShip(kLubeck, 2);
    // Bit 0 of the flags marks a river town. The bit is added so that the town's other flags stay
    // as they are.
    g_World.GetTown(kHamburg)->flags |= 1;
    Select({crayer, cog});
    EXPECT_TRUE(map->HandleMapClick(AtTown(kHamburg)));
    const RoutePoint hamburg = Anchor(kHamburg);
    // One refused ship does not hold back the rest of the selection: the crayer sails and the cog
    // gets the note with code 8.
    EXPECT_EQ(Posted(),
              (std::vector<GameCommand>{Cmd(CMD_SAIL_SHIP, crayer, kHamburg, hamburg.x, hamburg.y)}));
    ASSERT_EQ(map->GetNotes().size(), 1u);
    EXPECT_EQ(map->GetNotes().front().codes, std::vector<uint16_t>{8});
}

TEST_F(NavMapSendTest, ABlockadedConvoyGetsOneNoteForItsFirstShip) {
    const uint16_t a = OwnShip(kLubeck), b = OwnShip(kLubeck);
    g_FleetManager.ships[b].crew = 0; // would be a reason of its own: never tested
    MakePortConvoy({a, b}, kLubeck, CONVOY_KIND_PRIVATE);
    // This is the same flag as in the "blockaded port" case of EverySingleShipReasonHasItsCode,
    // here met by a convoy.
    g_World.GetTown(kLubeck)->flags |= 0x200;
    Select({a}, kSelectConvoy);
    EXPECT_TRUE(map->HandleMapClick(AtTown(kRostock)));
    EXPECT_TRUE(Posted().empty());
    ASSERT_EQ(map->GetNotes().size(), 1u);
    EXPECT_EQ(map->GetNotes().front().type, 10);
    // A second code, such as 0 for the missing crew of b, would show that the check went on past
    // the first ship.
    EXPECT_EQ(map->GetNotes().front().codes, std::vector<uint16_t>{10});
}

// Each round builds a sound ship in Stettin, spoils one thing and expects exactly one note with
// one code.
TEST_F(NavMapSendTest, EverySingleShipReasonHasItsCode) {
    struct Case {
        const char* what;
        // The lambdas capture nothing and so convert to a plain function pointer. Both ship and
        // town are passed because some reasons lie in the port.
        void (*spoil)(CShip&, CTown&);
        uint16_t code;
        uint16_t type;
    };
    // Codes 0, 1, 2, 3 and 5 share note type 1, whereas 4, 7, 9, 10 and 12 have a type equal to
    // their code.
    const Case cases[] = {
        {"crew", [](CShip& s, CTown&) { s.crew = 0; }, 0, 1},
        {"overloaded", [](CShip& s, CTown&) { s.capacity = 0, s.cargo[0] = 100; }, 1, 1},
        {"condition with a captain", [](CShip& s, CTown&) { s.condition = 100; }, 2, 1},
        {"mutiny", [](CShip& s, CTown&) { s.morale = 255; }, 3, 1},
        {"repair", [](CShip& s, CTown&) { s.state = SHIP_PARKED; }, 4, 4},
        {"extension", [](CShip& s, CTown&) { s.state = SHIP_REPAIR; }, 5, 1},
        {"outrigger", [](CShip& s, CTown&) { s.state = SHIP_HARBOUR_OUT; }, 7, 7},
        {"blockade", [](CShip& s, CTown&) { s.state = SHIP_HARBOUR_OUT_MISSION; }, 9, 9},
        {"blockaded port", [](CShip&, CTown& t) { t.flags |= 0x200; }, 10, 10},
        {"frozen", [](CShip&, CTown& t) { t.flags |= 0x4000000; }, 12, 12},
    };
    for (const Case& c : cases) {
        // The fleet, the merchant's first ship and the town's flags are reset together. Without
        // this the merchant would still point at a ship of the last round, and the blockade flag
        // would carry over into the "frozen" case.
        g_FleetManager.Reset(0, 0);
        g_World.GetMerchant(me)->firstShip = SHIP_NONE;
        g_World.GetTown(kStettin)->flags = 0;
        const uint16_t s = OwnShip(kStettin);
        c.spoil(g_FleetManager.ships[s], *g_World.GetTown(kStettin));
        Select({s});
        EXPECT_FALSE(map->CheckDestinationTown(kRostock, false)) << c.what;
        ASSERT_EQ(map->GetNotes().size(), 1u) << c.what;
        EXPECT_EQ(map->GetNotes().front().codes, std::vector<uint16_t>{c.code}) << c.what;
        EXPECT_EQ(map->GetNotes().front().type, c.type) << c.what;
        // Closing the note must remove it, or the next round would count two.
        map->AnswerNote(kParchmentClosed);
        EXPECT_TRUE(map->GetNotes().empty()) << c.what;
        Posted();
    }
}

TEST_F(NavMapSendTest, NotesTellTheirShipsInThePlayersWords) {
    const uint16_t a = OwnShip(kLubeck), b = OwnShip(kLubeck);
    // The C++ literal holds one backslash, which the note has to show as a slash.
    std::snprintf(g_FleetManager.ships[a].name, SHIP_NAME_SIZE, "%s", "Sea\\Wolf");
    g_FleetManager.ships[a].crew = g_FleetManager.ships[b].crew = 0;
    Select({a});
    map->CheckDestinationTown(kRostock, false);
    std::vector<std::string> buttons;
    float ratio = 0;
    uint16_t width = 0;
    ASSERT_EQ(map->GetNotes().size(), 1u);
    // A note for one ship gives type and name in a heading without quotes; the list further down
    // puts the names in quotes.
    EXPECT_EQ(map->BuildNoteText(map->GetNotes().front(), buttons, ratio, width),
              "\\f0\ncrayer Sea/Wolf\n\n\\f1The ship cannot sail because there are not enough crew members.")
        << "a typed backslash would start the text block's markup";
    EXPECT_TRUE(buttons.empty());
    map->AnswerNote(kParchmentClosed);

    Select({a, b});
    map->CheckDestinationTown(kRostock, false);
    ASSERT_EQ(map->GetNotes().size(), 1u) << "crew-short single ships share one note";
    const std::string list = map->BuildNoteText(map->GetNotes().front(), buttons, ratio, width);
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with the heading.
    EXPECT_EQ(list.rfind("\\f0\n\nFollowing ships cannot sail:\n\n\\f1", 0), 0u) << list;
    EXPECT_NE(list.find("crayer \"Sea/Wolf\" does not have enough crew.\n"), std::string::npos) << list;
    // The second ship keeps the name it got from OwnShip, "Ship" followed by its index.
    EXPECT_NE(list.find("crayer \"Ship" + std::to_string(b) + "\" does not have enough crew.\n"),
              std::string::npos);
    EXPECT_GT(width, 50);
}

TEST_F(NavMapSendTest, AStartedRouteAnswersWithItsOwnCommand) {
    const uint16_t leader = OwnShip(kLubeck), member = OwnShip(kLubeck);
    g_FleetManager.ships[member].crew = 0;
    MakePortConvoy({leader, member}, kLubeck, CONVOY_KIND_PRIVATE);
    Select({leader}, kSelectConvoy);
    // The ships already lie in Lubeck, yet the check still runs; the second argument marks it as
    // the start of a route, which IsRouteStart reports afterwards.
    EXPECT_FALSE(map->CheckDestinationTown(kLubeck, true));
    ASSERT_EQ(map->GetNotes().size(), 1u);
    EXPECT_EQ(map->GetNotes().front().type, 2);
    EXPECT_TRUE(map->IsRouteStart());
    map->AnswerNote(kParchmentFirstButton);
    // Agreeing posts the route command for the leader instead of CMD_SAIL_SHIP, and no further
    // note follows, although the member still has no crew.
    EXPECT_EQ(Posted(), (std::vector<GameCommand>{Cmd(CMD_ROUTE_START_STOP, leader, 1)}));
    EXPECT_TRUE(map->GetNotes().empty());
}

TEST_F(NavMapSendTest, EachKindOfNoteHasItsOwnText) {
    std::vector<std::string> buttons;
    float ratio = 0;
    uint16_t width = 0;
    // Each call overwrites buttons, ratio and width, so a check of the buttons belongs to the
    // latest text call.
    auto text = [&](size_t i) { return map->BuildNoteText(map->GetNotes()[i], buttons, ratio, width); };

    // Two ships under repair: a note each, asking whether to sail.
    const uint16_t a = OwnShip(kLubeck), b = OwnShip(kLubeck);
    g_FleetManager.ships[a].state = g_FleetManager.ships[b].state = SHIP_PARKED;
    Select({a, b});
    map->CheckDestinationTown(kRostock, false);
    // Ships under repair are not gathered into one note as crew-short ships are, because each
    // needs its own answer.
    ASSERT_EQ(map->GetNotes().size(), 2u);
    EXPECT_EQ(text(1),
              "\\f0\ncrayer Ship" + std::to_string(b) +
                  "\n\n\\f1Repairs on the ship will be discontinued on sailing.\n(costs will be retained)");
    EXPECT_EQ(buttons, (std::vector<std::string>{"Sail", "Repair"}));
    // An answer settles one note, so two are needed to empty the list.
    map->AnswerNote(kParchmentClosed);
    map->AnswerNote(kParchmentClosed);
    ASSERT_TRUE(map->GetNotes().empty());

    // A convoy whose leader has no captain any more.
    g_FleetManager.Reset(0, 0);
    g_World.GetMerchant(me)->firstShip = SHIP_NONE;
    const uint16_t leader = OwnShip(kLubeck), member = OwnShip(kLubeck);
    // The captain is taken away before the convoy is formed, so the convoy has an unfit leader
    // from the start.
    g_FleetManager.ships[leader].captain = SHIP_NONE;
    MakePortConvoy({leader, member}, kLubeck, CONVOY_KIND_PRIVATE);
    Select({leader}, kSelectConvoy);
    map->CheckDestinationTown(kRostock, false);
    ASSERT_EQ(map->GetNotes().size(), 1u);
    EXPECT_EQ(map->GetNotes()[0].type, 3);
    EXPECT_EQ(text(0), "\\f0\nConvoy leader crayer Ship" + std::to_string(leader) +
                           "\n\n\\f1The ship no longer fulfils the requirements of a convoy leader.");
    // The list still held "Sail" and "Repair" from the repair note, so this also shows that
    // building a text clears old buttons.
    EXPECT_TRUE(buttons.empty());
    map->AnswerNote(kParchmentClosed);

    // A public convoy tells when it sails, with a three-letter month.
    g_FleetManager.Reset(0, 0);
    g_World.GetMerchant(me)->firstShip = SHIP_NONE;
    const uint16_t pub = OwnShip(kLubeck), pub2 = OwnShip(kLubeck);
    // Kind 0 makes the convoy public, in contrast to CONVOY_KIND_PRIVATE above.
    const uint16_t c = MakePortConvoy({pub, pub2}, kLubeck, 0);
    g_FleetManager.convoys[c].toTown = kRostock;
    // The counter holds the ticks left until sailing; the expected date below is the current tick
    // plus the same 512.
    g_FleetManager.convoys[c].stateCounter = 2 * 256;
    Select({pub}, kSelectConvoy);
    map->CheckDestinationTown(kRostock, false);
    ASSERT_EQ(map->GetNotes().size(), 1u);
    EXPECT_EQ(map->GetNotes()[0].type, 6);
    const GameDate d = GetDateFromTick(g_World.tick + 2 * 256);
    const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char expected[200];
    // Months count from one, so January is months[0]. The convoy is named after its leading ship.
    std::snprintf(expected, sizeof expected,
                  "\\f1_\n\nThe convoy Ship%u will set sail on %i. %s %i for destination %s.", pub, d.day,
                  months[d.month - 1], d.year, g_NameLists.townNameOf[kRostock]);
    EXPECT_EQ(text(0), expected);
    map->AnswerNote(kParchmentClosed);

    // A single cog turned away from a river is named by its type.
    const uint16_t cog = OwnShip(kLubeck, 2);
    // The note is added directly, without a selection or a click. Its text gives the ship's type,
    // "cog", and leaves out its name.
    map->AddRiverNote(cog);
    ASSERT_EQ(map->GetNotes().size(), 1u);
    EXPECT_EQ(text(0), "\\f0_\n\ncog\n\n\\f1_Only snaikkas and crayers can sail on rivers.");
}

} // namespace
