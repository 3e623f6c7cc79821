/*
 * Drives the debug window and its helper functions without a screen and compares the outcome with
 * a small world of known contents. Keys and commands change the window's selection, the
 * selection's mode picks a listing, and the Paint functions fill a DebugPage with text items that
 * the tests find by text or by position. RunDebugCommand either appends game commands to the
 * caller's posted list or changes the world at once. World, fleet, queues and session are globals
 * shared by all tests, so the fixture sets them up before each test and clears them afterwards.
 * Ships, buildings and kontors are joined by index links in which 0xFFFF ends a chain, and several
 * tests set those links by hand.
 */
#include <gtest/gtest.h>

#include <bit>

#include <filesystem>
#include <set>
#include <vector>

#include "2DLib/IniCache.h"
#include "Rand.h"
#include "commands/Session.h"
#include "commands/handlers/OfficeCommands.h"
#include "commands/handlers/TradeCommands.h"
#include "debug/DebugCommands.h"
#include "debug/DebugDialogs.h"
#include "debug/DebugListings.h"
#include "debug/DebugNames.h"
#include "debug/DebugWnd.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetTestSupport.h"
#include "fleet/PirateNest.h"
#include "support/FleetBuilders.h"
#include "support/TempDir.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/LeagueAffairs.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

namespace {

// A world of six towns and three merchants; merchant 0 plays on this machine.
class DebugWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFleetWorld(6, 3);
        g_MessageQueue.Reset();
        g_World.SetDate(100, 60);
        // Date and tick have to agree: day 100 of year 60 is day 22000 at 365 days a year, and at
        // 256 ticks a day plus 40 the tick is 5632040. Later checks add to this value, for example
        // 256 for tomorrow.
        g_World.tick = (60 * 365 + 100) * 256 + 40;
        g_Session.localMerchantIndex = 0;
        g_Session.flags = SESSION_SINGLE;
        g_Session.clockRunning = 1;
    }
    void TearDown() override {
        g_Session.localMerchantIndex = SESSION_MERCHANT_NONE;
        g_Session.flags = 0;
        g_Session.clockRunning = 0;
        // The fleet and both queues are emptied while the world still exists; the world goes last.
        g_FleetManager.Reset(0, 0);
        g_EventQueue.Clear();
        g_MessageQueue.Reset();
        TearDownMerchantWorld();
    }
    // A finished building of the type in the town, first in its chain.
    static void AddBuilding(uint32_t town, uint8_t type, uint8_t x, uint8_t y) {
        CTown& t = g_World.towns[town];
        const uint16_t e = t.AllocBuildingEntry();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(e, 0xFFFF);
        BuildingEntry& b = t.buildings[e];
        b.x = x;
        b.y = y;
        b.type = type;
        b.owner = 255;
        // The new entry goes in front of the old head, so buildings end up in the chain in the
        // reverse order of the calls.
        b.next = t.townBuildingsHead;
        t.townBuildingsHead = e;
    }
    // The context only points to the caller's vector, which must live as long as the context is
    // used. Town 2 and merchant 0 are the targets unless a test changes them.
    static DebugCommandContext Context(std::vector<GameCommand>* posted, bool networked = false) {
        DebugCommandContext c;
        c.town = 2;
        c.merchant = 0;
        c.networked = networked;
        c.posted = posted;
        return c;
    }
    TempDir dir;
};

TEST_F(DebugWindowTest, EnableRulesFollowTheGameState) {
    struct Case {
        uint32_t id;
        DebugEnableState state;
        bool enabled;
    };
    DebugEnableState plain;
    plain.merchantCount = 3;
    plain.merchantValid = true;
    plain.townValid = true;
    // Each state is a copy of an earlier one with only the named fields changed. netShips
    // therefore differs from ships in the network flag alone, and an entry greyed there is not
    // greyed for want of a ship.
    DebugEnableState net = plain;
    net.networked = true;
    DebugEnableState noTown = plain;
    noTown.townValid = false;
    DebugEnableState ships = plain;
    ships.shipCount = 4;
    ships.merchantHasShip = true;
    ships.convoysActive = true;
    ships.kontorOwned = true;
    DebugEnableState netShips = ships;
    netShips.networked = true;
    const Case cases[] = {
        // Listings, selections and trader info stay in a networked game.
        {ID_DEBUG_TOWNGOODS, net, true},
        {ID_DEBUG_EVENTS, net, true},
        {ID_DEBUG_NEXT, net, true},
        {ID_DEBUG_TOWN, net, true},
        {ID_DEBUG_TRADERINFO, net, true},
        {ID_DEBUG_SHIP, netShips, true},
        {ID_DEBUG_CONVOY, netShips, true},
        // Everything that changes the game is greyed there, posted or direct.
        {ID_DEBUG_FIRE, net, false},
        {ID_DEBUG_PLAGUE, net, false},
        {ID_DEBUG_MAYOR, net, false},
        {ID_DEBUG_GOODLIFE, net, false},
        {ID_DEBUG_NEWTOWN, net, false},
        {ID_DEBUG_WEDDING, net, false},
        {ID_DEBUG_KONTORTRADE, netShips, false},
        {ID_DEBUG_TIMEFLOW, net, false},
        {ID_DEBUG_FIRE, plain, true},
        {ID_DEBUG_GOODLIFE, plain, true},
        {ID_DEBUG_TIMEFLOW, plain, true},
        // The record counts and selections.
        {ID_DEBUG_SHIPWATCH, plain, false},
        {ID_DEBUG_SHIPWATCH, ships, true},
        {ID_DEBUG_SHIP, plain, false},
        {ID_DEBUG_SHIP, ships, true},
        {ID_DEBUG_CONVOY, plain, false},
        {ID_DEBUG_CONVOY, ships, true},
        {ID_DEBUG_KONTORTRADE, plain, false},
        {ID_DEBUG_KONTORTRADE, ships, true},
        {ID_DEBUG_WEAPONS, noTown, false},
        {ID_DEBUG_GIFT, noTown, false},
        {ID_DEBUG_FREEZE, noTown, false},
        {ID_DEBUG_WEAPONS, plain, true},
        // Entries without a handler.
        {ID_DEBUG_NETRESTART, plain, false},
        {ID_DEBUG_TRADERLIST, plain, false},
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports every wrong row with its id.
    for (const Case& c : cases)
        EXPECT_EQ(IsDebugEntryEnabled(c.id, c.state), c.enabled)
            << c.id << " networked " << c.state.networked;
}

TEST_F(DebugWindowTest, WeiterStepsThroughTheListingsAndRepairsPastTheLast) {
    CDebugWnd w;
    // Modes 0 to 9 do not step one by one: each of them jumps to 10, where the walk through the
    // listings begins. From 10 on a press adds one.
    for (uint16_t mode = 0; mode <= 9; ++mode) {
        w.Selection().mode = mode;
        w.OnCommand(ID_DEBUG_NEXT);
        EXPECT_EQ(w.Selection().mode, 10) << mode;
    }
    w.Selection().mode = 28;
    w.OnCommand(ID_DEBUG_NEXT);
    EXPECT_EQ(w.Selection().mode, 29);
    // The command itself goes on to 29; it is painting that finds no such listing, leaves the page
    // empty and sets the mode back to 10. The press after it therefore gives 11.
    w.Paint();
    EXPECT_TRUE(w.GetPage().items.empty()) << "listing 29 shows nothing";
    EXPECT_EQ(w.Selection().mode, 10);
    w.OnCommand(ID_DEBUG_NEXT);
    EXPECT_EQ(w.Selection().mode, 11);
}

TEST_F(DebugWindowTest, KeysTypeShipsWrapTownsAndIgnoreRepeats) {
    // More than 123 ships are needed for the typed number 123 to stay valid, and fewer than 1235
    // for 1234 to be rejected.
    while (g_FleetManager.GetShipCount() < 300)
        MakePortShip(1, 1);
    ASSERT_LT(g_FleetManager.GetShipCount(), 1234);
    CDebugWnd w;
    // Each digit is appended in decimal: 1, then 1 * 10 + 2 = 12, then 123. The fourth would make
    // 1234, which names no ship, so the number falls back to 0.
    const std::pair<UINT, uint16_t> typed[] = {{'1', 1}, {'2', 12}, {'3', 123}, {'4', 0}};
    for (const auto& [key, result] : typed) {
        w.OnKeyDown(key, 1);
        EXPECT_EQ(w.Selection().typedShip, result);
    }
    // The second argument is the repeat count. From 0 an accepted 7 would give 7, so the unchanged
    // 0 shows that the key was dropped.
    w.OnKeyDown('7', 2);
    EXPECT_EQ(w.Selection().typedShip, 0) << "an auto-repeated key does nothing";

    // The six towns are numbered 0 to 5, so one step up from 5 wraps to 0 and one step down from 0
    // wraps to 5.
    w.Selection().town = 5;
    w.OnKeyDown(VK_ADD, 1);
    EXPECT_EQ(w.Selection().town, 0);
    w.OnKeyDown(VK_SUBTRACT, 1);
    EXPECT_EQ(w.Selection().town, 5);

    w.OnKeyDown(VK_LEFT, 1);
    w.OnKeyDown(VK_NUMPAD0 + 4, 1);
    w.OnKeyDown(VK_DOWN, 1);
    // The three keys are checked by their total only.
    EXPECT_EQ(w.Selection().scrollX, 7);
    EXPECT_EQ(w.Selection().scrollY, -6);
}

TEST_F(DebugWindowTest, NumpadWalksTheShipsOfOwnersAndStopsAfterOnePass) {
    CDebugWnd w;
    // No valid typed ship: the first ship of merchant 0, here none.
    w.Selection().typedShip = 5;
    w.OnKeyDown(VK_MULTIPLY, 1);
    EXPECT_EQ(w.Selection().typedShip, 0xFFFF);

    const uint16_t a = MakePortShip(0, 1), b = MakePortShip(0, 1), c = MakePortShip(2, 3);
    // Makes the given ships the merchant's chain in the order listed: the first becomes firstShip,
    // each one points to the next and the last gets 0xFFFF. The list must not be empty, since
    // front() needs an element.
    auto link = [](uint32_t m, std::vector<uint16_t> ships) {
        g_World.merchants[m].firstShip = ships.front();
        for (size_t k = 0; k < ships.size(); ++k)
            g_FleetManager.ships[ships[k]].nextOfOwner = k + 1 < ships.size() ? ships[k + 1] : 0xFFFF;
    };
    link(0, {a, b});
    link(2, {c});
    w.Selection().typedShip = 0xFFF0; // no ship: the first ship of merchant 0
    w.OnKeyDown(VK_MULTIPLY, 1);
    EXPECT_EQ(w.Selection().typedShip, a);
    w.OnKeyDown(VK_MULTIPLY, 1);
    EXPECT_EQ(w.Selection().typedShip, b);
    w.OnKeyDown(VK_MULTIPLY, 1);
    EXPECT_EQ(w.Selection().typedShip, a) << "the end of the chain starts it again";
    // Multiply stays within one owner's chain, while divide moves on to the next merchant who has
    // a ship and takes his first one.
    w.OnKeyDown(VK_DIVIDE, 1);
    EXPECT_EQ(w.Selection().typedShip, c) << "merchant 1 has no ship and is skipped";
    w.OnKeyDown(VK_DIVIDE, 1);
    EXPECT_EQ(w.Selection().typedShip, a) << "after the last merchant comes merchant 0";
    // Only one owner of ships left: one pass over the merchants comes back to him.
    g_World.merchants[2].firstShip = 0xFFFF;
    // Merchants 1 and 2 now have no ships. The search has to end once it is back at merchant 0, or
    // it would never return.
    w.OnKeyDown(VK_DIVIDE, 1);
    EXPECT_EQ(w.Selection().typedShip, a);
}

TEST_F(DebugWindowTest, ThePlotMapIsNotRefreshedByTheTimer) {
    CDebugWnd w;
    w.m_nTimerId = kDebugTimerId;
    for (const auto& [mode, refreshed] : {std::pair<uint16_t, bool>{16, false}, {0, true}, {18, true}}) {
        w.Selection().mode = mode;
        // Painting first leaves the window valid, so whatever IsInvalid reports afterwards was
        // caused by the timer call. Mode 16 stays valid while 0 and 18 are marked for redrawing.
        w.Paint();
        w.OnTimer(kDebugTimerId);
        EXPECT_EQ(w.IsInvalid(), refreshed) << mode;
    }
    // Mode 0 was refreshed in the loop above, so the stopped clock is the only thing that can hold
    // the refresh back here.
    g_Session.clockRunning = 0;
    w.Selection().mode = 0;
    w.Paint();
    w.OnTimer(kDebugTimerId);
    EXPECT_FALSE(w.IsInvalid()) << "a stopped clock changes nothing to show";
}

TEST_F(DebugWindowTest, TownGoodsShowNoPurchasePriceBelowOneUnit) {
    CTown& t = g_World.towns[2];
    // One kilogram short of a full load of 2000: the stock is shown as 0 L and there is no whole
    // unit to put a price on. The 4000 of salt make 20 barrels of 200.
    t.goods.stock[GOOD_GRAIN] = 1999;
    t.goods.stock[GOOD_SALT] = 4000;
    DebugPage page;
    PaintTownGoods(2, page);
    // Each good has its own line, 18 below the one before, starting at 88 for good 0.
    const int32_t grainY = 88 + 18 * GOOD_GRAIN, saltY = 88 + 18 * GOOD_SALT;
    // Returns the text drawn at exactly this position, or an empty string when nothing is there.
    auto at = [&](int32_t x, int32_t y) -> std::string {
        for (const DebugTextItem& i : page.items)
            if (i.x == x && i.y == y) return i.text;
        return "";
    };
    EXPECT_EQ(at(340, grainY), "-/-");
    EXPECT_EQ(at(100, grainY), "0 L");
    EXPECT_NE(at(340, saltY), "-/-");
    EXPECT_EQ(at(100, saltY), "20 F") << "salt comes in barrels";
    DebugPage none;
    // The world has towns 0 to 5, so 6 is the first number that names none.
    PaintTownGoods(6, none);
    EXPECT_TRUE(none.items.empty()) << "an invalid town shows nothing";
}

TEST_F(DebugWindowTest, EventListingWalksTheQueueAndTheFreeList) {
    g_EventQueue.Clear();
    uint16_t first = 0, second = 0;
    // The fire is scheduled first but falls due in year 2, the plague in year 1. A listing in
    // order of insertion would therefore fail the comparison of the two lines below.
    g_EventQueue.Schedule(2 * TICKS_PER_YEAR + 5 * 256 + 7, EREIGNIS_FEUERINDERSTADT, &first);
    g_EventQueue.Schedule(TICKS_PER_YEAR + 3, EREIGNIS_SEUCHEINDERSTADT, &second);
    DebugPage page;
    PaintEvents(page);
    ASSERT_NE(page.Find("2 Ereignisse"), nullptr);
    const DebugTextItem* plague = page.Find("EREIGNIS_SEUCHEINDERSTADT");
    const DebugTextItem* fire = page.Find("EREIGNIS_FEUERINDERSTADT");
    // Both pointers are checked before their y values are read, as Find gives null for a missing
    // text.
    ASSERT_TRUE(plague && fire);
    EXPECT_LT(plague->y, fire->y) << "time order";
    EXPECT_NE(page.Find("CardEreignis: " + std::to_string(g_EventQueue.GetCapacity())), nullptr);
    // The free list follows the head until the capacity.
    size_t frees = 0;
    for (const DebugTextItem& i : page.items)
        if (i.text.rfind("-->: ", 0) == 0) ++frees;
    // Two slots hold the scheduled events and one more has no arrow line of its own. A capacity of
    // 10 would give 7 such lines.
    EXPECT_EQ(frees, g_EventQueue.GetCapacity() - 2u - 1u);
}

TEST_F(DebugWindowTest, PlotCellsReadAsTheirCharacters) {
    // Some cells differ only in the top bit, such as 0x20 and 0xA0 or 0x00 and 0x80, and still
    // need different characters. That bit must not be masked off before the character is chosen.
    const std::pair<uint8_t, char> cases[] = {
        {0x40, '*'}, {0x20, '.'}, {0xA0, ','}, {0x24, 't'},    {0x30, '8'}, {0x2B, '7'},
        {0x21, '1'}, {0x00, 'k'}, {0x80, 'K'}, {0x06, '#'},    {0x0C, '~'}, {0x1C, 'c'},
        {0x1E, 'b'}, {0x9F, 'G'}, {0x14, 'd'}, {0x93, '\x1F'},
    };
    for (const auto& [cell, ch] : cases)
        EXPECT_EQ(PlotCellChar(cell), ch) << int(cell);
}

TEST_F(DebugWindowTest, ShipWatchOfAnInvalidNumberShowsOnlyItsTwoLines) {
    DebugPage page;
    // No ship has been made in this test, so there is no record to read for 4000. The page has to
    // stop after the line that repeats the number.
    PaintShipWatch(4000, page);
    ASSERT_EQ(page.items.size(), 2u);
    EXPECT_EQ(page.items[1].text, "Schiff Nr. 4000");
}

TEST_F(DebugWindowTest, ShortagesNameAWrongGoodNumber) {
    CTown& t = g_World.towns[1];
    DebugPage page;
    // The good's number sits in the flags from bit 18 up, and bit 0x20000 says that it is to be
    // shown. Here 25 gives 0x640000, and with the bit set 0x660000.
    t.flags = 0x20000 | (25u << 18);
    PaintShortages(1, 0, page);
    EXPECT_NE(page.Find("falsche Nummer"), nullptr);
    DebugPage quiet;
    // Without bit 0x20000 the number counts for nothing: 30 is no valid good either, yet the
    // listing shows the plain dash and no complaint.
    t.flags = 30u << 18;
    PaintShortages(1, 0, quiet);
    ASSERT_NE(quiet.Find("-/-"), nullptr);
    EXPECT_EQ(quiet.Find("-/- ("), nullptr);
}

TEST_F(DebugWindowTest, LettersCountEveryTypeUpToTheLast) {
    // The letter type is the index into this table. Types run from 0 to 132, and the empty string
    // at 133 closes it.
    EXPECT_STREQ(g_DebugLetterNames[0], "BRIEFSINN_NEUESSCHIFF");
    EXPECT_STREQ(g_DebugLetterNames[132], "BRIEFSINN_PIRATENNESTINFO");
    EXPECT_STREQ(g_DebugLetterNames[133], "");
    // Two letters of type 33 and one of type 132 make three in all. The single letter of the
    // highest type shows that the count reaches the end of the table.
    for (const uint8_t type : {uint8_t(33), uint8_t(33), uint8_t(132)}) {
        PlayerMessage letter;
        letter.type = type;
        letter.subject = 0;
        g_MessageQueue.Post(0, letter);
    }
    DebugPage page;
    PaintLetters(0, page);
    EXPECT_NE(page.Find("3 Briefe des Spielers"), nullptr);
    const DebugTextItem* last = page.Find("BRIEFSINN_PIRATENNESTINFO");
    ASSERT_NE(last, nullptr);
    const DebugTextItem* recruiter = page.Find("BRIEFSINN_WERBER_1STBRIEF");
    ASSERT_NE(recruiter, nullptr);
    bool countTwo = false;
    // The count stands in column 400 on the same line as the name, so the name's y picks the right
    // number.
    for (const DebugTextItem& i : page.items)
        if (i.x == 400 && i.y == recruiter->y) countTwo = i.text == "2";
    EXPECT_TRUE(countTwo);
}

TEST_F(DebugWindowTest, ForcingEntriesPostTheirCommands) {
    // Each call puts its building in front, so the town's chain reads 40, 24, 5. The fire has to
    // pass over the first entry to find the gabled house.
    AddBuilding(2, 5, 9, 9);    // no house
    AddBuilding(2, 24, 11, 12); // a gabled house
    AddBuilding(2, 40, 3, 3);
    g_World.towns[2].population = 4123;
    const uint16_t ship = MakePortShip(0, 2);
    std::vector<GameCommand> posted;
    DebugCommandContext ctx = Context(&posted);
    ctx.ship = ship;

    crt::srand(77);
    ASSERT_TRUE(RunDebugCommand(ID_DEBUG_PLAGUE, ctx));
    // The same seed makes the four draws below repeat those of the plague command. This works only
    // while that command draws its severities first and in this order, and while nothing else
    // draws in between.
    crt::srand(77);
    uint8_t severity[4];
    for (uint8_t& s : severity)
        s = static_cast<uint8_t>((crt::rand() & 31) + 49);
    // The plague is dated 7680 ticks ahead, which is 30 days of 256. The division is in integers:
    // 4123 / 40 gives 103.
    const GameCommand plague = MakeStartPlagueCommand(severity, g_World.tick + 7680, 4123 / 40, 101, 2);
    ASSERT_TRUE(RunDebugCommand(ID_DEBUG_FIRE, ctx));
    ASSERT_TRUE(RunDebugCommand(ID_DEBUG_PIRATE, ctx));
    ASSERT_TRUE(RunDebugCommand(ID_DEBUG_SIEGE, ctx));
    ASSERT_TRUE(RunDebugCommand(ID_DEBUG_MAYOR, ctx));
    // The commands are appended in the order of the calls, which is what the indexes below rely
    // on. ASSERT stops the test before a missing entry could be read.
    ASSERT_EQ(posted.size(), 5u);
    EXPECT_EQ(posted[0], plague);
    for (const uint8_t s : severity) {
        EXPECT_GE(s, 49);
        EXPECT_LE(s, 80);
    }
    EXPECT_EQ(posted[1], MakeStartFireCommand(g_World.tick + 10, 0, 20, 11, 12, 2)) << "the first house";
    EXPECT_EQ(posted[2].type, CMD_MISSION_PIRATE);
    EXPECT_EQ(posted[2].GetU16(4), ship);
    EXPECT_EQ(posted[2].GetU16(8), 0xFFFF);
    EXPECT_EQ(posted[3].params[0], 2u);
    EXPECT_EQ(posted[3].params[2], 127u);
    EXPECT_EQ(posted[4].params[3], MAYOR_OVERRIDE_VALUE);
}

TEST_F(DebugWindowTest, MayoraltiesSetTheReliabilityTheListingShowsAndTheAldermanHoldsAnOffice) {
    CMerchant& m = g_World.merchants[0];
    m.homeTown = 1;
    m.standingAdjust = -40;
    // Gives the y of the item with exactly this text in column x, or -1 if there is none. Label
    // and value can so be shown to share one line.
    auto row = [](const DebugPage& page, int32_t x, const char* text) {
        for (const DebugTextItem& i : page.items)
            if (i.x == x && i.text == text) return i.y;
        return -1;
    };
    DebugPage before;
    PaintReputation(0, before);
    // The hex escape is the single byte 0xE4. It ends at the s, which is no hex digit; a letter
    // from a to f in that place would be read as part of the escape.
    const int32_t label = row(before, 10, "Zuverl\xE4ssigkeit:");
    ASSERT_GT(label, row(before, 10, "Eldermann-Ansehen")) << "below the total reputation";
    EXPECT_EQ(row(before, 250, "-40"), label);

    std::vector<GameCommand> posted;
    ASSERT_FALSE(RunDebugCommand(ID_DEBUG_MAYOR, Context(&posted, true)));
    EXPECT_EQ(m.GetReliability(), -40) << "not in a networked game";
    // The value set by the command has to come out of GetReliability and also show as 1000 on the
    // line where -40 stood before.
    ASSERT_TRUE(RunDebugCommand(ID_DEBUG_MAYOR, Context(&posted)));
    EXPECT_EQ(m.GetReliability(), DEBUG_RELIABILITY);
    DebugPage after;
    PaintReputation(0, after);
    EXPECT_EQ(row(after, 250, "1000"), label);

    ASSERT_TRUE(RunDebugCommand(ID_DEBUG_ALDERMAN, Context(&posted)));
    EXPECT_EQ(g_World.alderman, 0);
    EXPECT_EQ(g_World.aldermanSeatTown, 1);
    EXPECT_EQ(m.officeFlags & 1, 1);
    // The reliability is moved off its debug value, so the check below shows that the candidate
    // command sets it again by itself. The office flag left by the alderman command must go as
    // well.
    m.standingAdjust = 7;
    ASSERT_TRUE(RunDebugCommand(ID_DEBUG_ALDERMANCANDIDATE, Context(&posted)));
    EXPECT_EQ(m.officeFlags, 0) << "a candidate holds no office yet";
    EXPECT_EQ(m.GetReliability(), DEBUG_RELIABILITY);
    EXPECT_EQ(m.residenceMask, 0xFFFFFFFFu);
}

TEST_F(DebugWindowTest, FireWithoutHousesDoesNothing) {
    // The chain is not empty, but type 5 is no house, so the search runs to its end without a
    // target.
    AddBuilding(2, 5, 9, 9);
    std::vector<GameCommand> posted;
    EXPECT_FALSE(RunDebugCommand(ID_DEBUG_FIRE, Context(&posted)));
    EXPECT_TRUE(posted.empty());
}

TEST_F(DebugWindowTest, NewTownTakesTheSmallestFreeLetter) {
    // Letter 2 is the gap. Six letters are in use up to 6, so taking the town count would give 6
    // again and taking the next after the highest would give 7.
    const uint8_t letters[6] = {0, 1, 3, 4, 5, 6};
    for (uint32_t t = 0; t < 6; ++t)
        g_World.towns[t].letter = letters[t];
    std::vector<GameCommand> posted;
    ASSERT_TRUE(RunDebugCommand(ID_DEBUG_NEWTOWN, Context(&posted)));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], MakeAddTownCommand(0, 2471, 1024, 2, 0, 6, 0));
}

TEST_F(DebugWindowTest, DirectChangesStayOutOfNetworkedGames) {
    CTown& t = g_World.towns[2];
    // The good life only lifts values to 60 and never lowers them: -50, 10 and 59 become 60, and
    // 70 stays. The poor life afterwards sets all four to -20, the 70 included.
    const int16_t before[4] = {-50, 10, 70, 59};
    std::copy(std::begin(before), std::end(before), t.satisfaction);
    std::vector<GameCommand> posted;
    EXPECT_FALSE(RunDebugCommand(ID_DEBUG_GOODLIFE, Context(&posted, true)));
    EXPECT_FALSE(RunDebugCommand(ID_DEBUG_FREEZE, Context(&posted, true)));
    EXPECT_FALSE(RunDebugCommand(ID_DEBUG_FIRE, Context(&posted, true)));
    EXPECT_FALSE(RunDebugCommand(ID_DEBUG_MAYOR, Context(&posted, true)));
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), t.satisfaction));

    ASSERT_TRUE(RunDebugCommand(ID_DEBUG_GOODLIFE, Context(&posted)));
    const int16_t good[4] = {60, 60, 70, 60};
    EXPECT_TRUE(std::equal(std::begin(good), std::end(good), t.satisfaction));
    ASSERT_TRUE(RunDebugCommand(ID_DEBUG_POORLIFE, Context(&posted)));
    for (const int16_t q : t.satisfaction)
        EXPECT_EQ(q, -20);
    const uint32_t flags = t.flags;
    ASSERT_TRUE(RunDebugCommand(ID_DEBUG_FREEZE, Context(&posted)));
    // The command flips this one bit, so the expected value is built from the flags saved just
    // before and the other bits must stay as they were.
    EXPECT_EQ(t.flags, flags ^ 0x4000000u);
    // The weapons entry fills stocks up to 80000 and takes nothing away, so 90000 has to survive
    // while the stock at index 0 is raised.
    t.goods.shipWeapons[3] = 90000;
    t.goods.handWeapons = -5; // compared unsigned: left alone
    ASSERT_TRUE(RunDebugCommand(ID_DEBUG_WEAPONS, Context(&posted)));
    EXPECT_EQ(t.goods.shipWeapons[0], 80000);
    EXPECT_EQ(t.goods.shipWeapons[3], 90000);
    EXPECT_EQ(t.goods.handWeapons, -5);
}

TEST_F(DebugWindowTest, OnlyTheEarliestMissionOfItsNumberMovesToTomorrow) {
    g_EventQueue.Clear();
    // Adds a mission event that carries the same marker twice, in byte 20 of its record and in the
    // mission words kept for its slot. The marker tells later which event was moved and whether
    // both parts went with it.
    auto addMission = [](uint32_t due, uint16_t number, uint32_t word) {
        uint16_t slot = 0;
        ScheduledEvent* e = g_EventQueue.Schedule(due, EREIGNIS_MISSION, &slot);
        e->SetU16(MISSION_NUMBER, number);
        e->SetU8(20, static_cast<uint8_t>(word));
        const uint32_t words[2] = {word, word + 1};
        g_EventQueue.SetMissionWords(slot, words, 2);
        return slot;
    };
    // The two missions of number 10 are added with the later one first, so taking the first one
    // added would pick the wrong event. Number 7 is due before both and must be left alone because
    // of its number.
    addMission(g_World.tick + 9000, 10, 1);
    addMission(g_World.tick + 5000, 10, 2);
    addMission(g_World.tick + 100, 7, 3);
    std::vector<GameCommand> posted;
    EXPECT_FALSE(RunDebugCommand(ID_DEBUG_WEDDING, Context(&posted))) << "no mission 4 pending";
    ASSERT_TRUE(RunDebugCommand(ID_DEBUG_RIVALRY, Context(&posted)));
    std::vector<std::pair<uint32_t, uint32_t>> tens; // due, first word
    // Follows the queue in order of due time; an index at or past the capacity is the end.
    for (uint16_t s = g_EventQueue.GetHead(); s < g_EventQueue.GetCapacity();
         s = g_EventQueue.GetEvent(s)->next) {
        const ScheduledEvent& e = *g_EventQueue.GetEvent(s);
        if (e.type == EREIGNIS_MISSION && e.U16(MISSION_NUMBER) == 10) {
            const uint32_t* w = g_EventQueue.GetMissionWords(s);
            ASSERT_NE(w, nullptr);
            tens.push_back({e.due, w[0]});
            EXPECT_EQ(e.U8(20), w[0]) << "the record's bytes came along";
        }
    }
    ASSERT_EQ(tens.size(), 2u);
    // The mission with marker 2 was due after 5000 ticks and now comes after 256, one day. The one
    // with marker 1 keeps its 9000.
    EXPECT_EQ(tens[0], std::make_pair(g_World.tick + 256, 2u));
    EXPECT_EQ(tens[1], std::make_pair(g_World.tick + 9000, 1u));
}

TEST_F(DebugWindowTest, TownChoiceListsTheMerchantsTownsOrAll) {
    // The mask has one bit for each town: bits 3 and 5 give two rows in that order. The field
    // selected is a row index, so town 5 is row 1, while data holds the town number itself.
    const DebugChoice mine = BuildTownChoice((1u << 3) | (1u << 5), 5, false);
    ASSERT_EQ(mine.rows.size(), 2u);
    EXPECT_EQ(mine.rows[0].data, 3u);
    EXPECT_EQ(mine.selected, 1) << "the current town";
    const DebugChoice all = BuildTownChoice(0, 4, true);
    EXPECT_EQ(all.rows.size(), 6u);
    EXPECT_EQ(TownOfChoice(all), 4);

    CDebugWnd w;
    w.OnCommand(ID_DEBUG_TOWN);
    ASSERT_EQ(w.GetDialog(), CDebugWnd::DIALOG_TOWN);
    EXPECT_EQ(w.GetChoice().rows.size(), 1u) << "merchant 0 lives in town 0 and has no kontor";
    // The button swaps the merchant's own towns for all six. The rows then run from town 0 up, so
    // row 3 is town 3, and only OK writes it into the selection.
    w.PressDialogButton("alle");
    ASSERT_EQ(w.GetChoice().rows.size(), 6u);
    w.SelectChoiceRow(3);
    w.PressDialogButton("OK");
    EXPECT_EQ(w.GetDialog(), CDebugWnd::DIALOG_NONE);
    EXPECT_EQ(w.Selection().town, 3);
}

TEST_F(DebugWindowTest, ShipChoiceSelectsAShipOrEndsWithoutOne) {
    // Merchant 0 has no ship yet, so there is nothing to choose and the choice comes back
    // cancelled.
    EXPECT_TRUE(BuildShipChoice(0, 0, 0xFFFF, 0xFFFF).cancelled);
    const uint16_t a = MakePortShip(0, 1), b = MakePortShip(0, 2);
    g_World.merchants[0].firstShip = a;
    g_FleetManager.ships[a].nextOfOwner = b;
    g_FleetManager.ships[b].nextOfOwner = 0xFFFF;
    EXPECT_EQ(BuildShipChoice(0, 0, 0xFFFF, a).selected, 0)
        << "a later entry moves the selection to the first";
    EXPECT_EQ(BuildShipChoice(0, 0, 0xFFFF, b).selected, 1);
    const DebugChoice none = BuildShipChoice(2, 0, 0xFFFF, 0xFFFF);
    // With no convoy to offer, the list still has one row carrying the message. Choosing it yields
    // 0xFFFF, the index that names nothing.
    ASSERT_EQ(none.rows.size(), 1u);
    EXPECT_EQ(none.rows[0].text, "kein Konvoi gefunden");
    EXPECT_EQ(IndexOfChoice(none), 0xFFFF);

    CDebugWnd w;
    // A convoy is selected beforehand to show that choosing a ship clears it, since the two
    // selections exclude each other here.
    w.Selection().convoy = 3;
    w.OnCommand(ID_DEBUG_SHIP);
    ASSERT_EQ(w.GetDialog(), CDebugWnd::DIALOG_SHIP);
    w.SelectChoiceRow(1);
    w.PressDialogButton("ausw\xE4hlen");
    EXPECT_EQ(w.Selection().ship, b);
    EXPECT_EQ(w.Selection().convoy, kDebugNone);
}

TEST_F(DebugWindowTest, EveryListingDrawsOnASmallWorldWithZeroedRecords) {
    // Zero thresholds, conditions and capacities: every division has its guard.
    const uint16_t ship = MakePortShip(0, 2);
    // The reference points into the fleet's own record, so the listings below read these zeros
    // when they work out percentages.
    CShip& s = g_FleetManager.ships[ship];
    s.maxCondition = 0;
    s.capacity = 0;
    g_World.merchants[0].firstShip = ship;
    for (CTown* t = &g_World.towns[0]; t != &g_World.towns[0] + 6; ++t)
        for (auto& row : t->thresholds)
            std::fill(std::begin(row), std::end(row), 0);
    const DebugSessionView session = GetDebugSessionView();
    // Town 40 is not in the world. Each of the 29 listings is built for it as well as for town 2
    // and has to cope with the bad index.
    for (const uint16_t town : {uint16_t(2), uint16_t(40)})
        for (uint16_t mode = 0; mode <= 28; ++mode) {
            DebugSelection sel;
            sel.town = town;
            sel.ship = ship;
            sel.typedShip = ship;
            sel.mode = mode;
            DebugPage page;
            BuildDebugPage(sel, session, page);
            // A mode without a listing would have been set back to 10, so the unchanged mode shows
            // that a listing exists for this number.
            EXPECT_EQ(sel.mode, mode);
            // BuildDebugPage may write to the selection it is given. In this listing town 40
            // becomes 0, while town 2 stays.
            if (mode == 6) {
                EXPECT_EQ(sel.town, town < 6 ? town : 0) << "the balancing listing falls back to town 0";
            }
        }
    DebugPage header;
    DebugSelection sel;
    sel.town = 2;
    sel.ship = ship;
    PaintHeader(sel, session, header, true);
    EXPECT_NE(header.Find("0%"), nullptr) << "a ship without a maximum condition shows 0 %";
    EXPECT_NE(header.Find("***"), nullptr);
}

TEST_F(DebugWindowTest, KontorTradeSendsAChangeOnlyWhenSteppingOn) {
    DebugKontorTrade dialog;
    EXPECT_FALSE(dialog.Open(2, 0)) << "no kontor: the dialog ends at once";
    CKontor* k = g_World.GetOrCreateKontor(0, 2, true);
    ASSERT_NE(k, nullptr);
    const uint16_t index = g_World.GetKontorIndex(k);
    k->tradeSetting[GOOD_BEER] = 120; // buying at 120
    // The kontor keeps its limit in units. At 200 units a barrel, 1400 has to appear in the dialog
    // as 7.
    k->stockLimit[GOOD_BEER] = 7 * 200;
    ASSERT_TRUE(dialog.Open(2, 0));
    std::vector<GameCommand> sent;
    dialog.AdjustPrice(10);
    // Closing now drops the change; stepping back and forth without one sends nothing.
    dialog.changed = false;
    // Stepping down from good 0 wraps to 23, the last one. The next two steps go to 0 and 1, and
    // nothing may be sent on the way because changed was cleared.
    dialog.Step(-1, &sent);
    EXPECT_EQ(dialog.good, 23u);
    dialog.Step(1, &sent);
    dialog.Step(1, &sent);
    EXPECT_TRUE(sent.empty());
    // Beer comes in barrels: the limit is shown in barrels and sent in units.
    dialog.Step(1, &sent);
    dialog.Step(1, &sent);
    ASSERT_EQ(dialog.good, uint32_t(GOOD_BEER));
    EXPECT_TRUE(dialog.buying);
    EXPECT_EQ(dialog.price, 120);
    EXPECT_EQ(dialog.limit, 7u);
    dialog.SetBuying(false);
    dialog.AdjustLimit(1);
    // The change goes out when the dialog leaves the good, not when a button alters it. The limit
    // goes from 7 to 8 barrels and is sent as 1600 units, and the price of 120 becomes -120 for
    // selling.
    dialog.Step(1, &sent);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], MakeKontorLimitsCommand(8 * 200, -120, index, GOOD_BEER)) << "selling is negative";
    const std::vector<std::string> texts = dialog.Texts();
    ASSERT_FALSE(texts.empty());
    // The step has already moved on, so the texts belong to the good after beer.
    EXPECT_EQ(texts[0], g_goods[GOOD_BEER + 1].name);
}

TEST_F(DebugWindowTest, BandValueGuardsEqualThresholds) {
    // The second and third thresholds are equal, which makes a band of width zero that must not be
    // used as a divisor. 1500 and 3000 each lie halfway through their own band, and both give 501.
    // Above the last threshold the stock is set against it: 5000 to 4000 gives 1250.
    const int32_t t[4] = {1000, 2000, 2000, 4000};
    const int32_t zero[4] = {0, 0, 0, 0};
    const std::pair<int64_t, int64_t> cases[] = {
        {500, 500}, {1000, 1000}, {1500, 501}, {3000, 501}, {5000, 1250}};
    for (const auto& [stock, value] : cases)
        EXPECT_EQ(DebugBandValue(stock, t), value) << stock;
    // With all thresholds zero neither the widths nor the last threshold can divide, and the
    // result is 0 for either sign.
    EXPECT_EQ(DebugBandValue(10, zero), 0);
    EXPECT_EQ(DebugBandValue(-10, zero), 0);
}

TEST_F(DebugWindowTest, TraderInfoStepsBetweenTradersWithAHomeTown) {
    // Three merchants with home towns 0, 1, 2; merchant 2 loses his.
    EXPECT_EQ(StepTrader(0, 1), 1);
    EXPECT_EQ(StepTrader(1, -1), 0);
    EXPECT_EQ(StepTrader(0, -1), 2) << "from 0 to the highest trader with a home town";
    EXPECT_EQ(StepTrader(2, 1), 0) << "past the last trader";
    // The world has six towns, so 200 names none and merchant 2 no longer counts. Going up from 1
    // now returns to 0, and going down from 0 ends at 1 instead of 2.
    g_World.merchants[2].homeTown = 200;
    EXPECT_EQ(StepTrader(1, 1), 0) << "a trader without a home town ends the walk";
    EXPECT_EQ(StepTrader(0, -1), 1);
    EXPECT_TRUE(BuildTraderInfo(77, 0xFFFF).rows.empty()) << "an index that names no trader";

    const uint16_t a = MakePortShip(0, 1);
    g_World.merchants[0].firstShip = a;
    g_FleetManager.ships[a].nextOfOwner = 0xFFFF;
    g_FleetManager.ships[a].maxCondition = 0;
    const DebugChoice info = BuildTraderInfo(0, a);
    // The selection is signed and is used as an index below. A negative one converted to size_t
    // would lie far outside the rows, so the test stops here first.
    ASSERT_GE(info.selected, 0);
    EXPECT_EQ(info.rows[static_cast<size_t>(info.selected)].data, a);
    bool zeroPercent = false, noTrips = false;
    for (const DebugChoiceRow& row : info.rows) {
        // The maximum condition was set to 0 above, and the share has to read 0 per cent instead
        // of dividing by it.
        zeroPercent |= row.text == "0 Prozent ( 1000 / 0 )";
        noTrips |= row.text == "noch keine Fahrten";
    }
    EXPECT_TRUE(zeroPercent);
    EXPECT_TRUE(noTrips);
}

TEST_F(DebugWindowTest, TheMerchantsBuildingsListHisBusinessesWithTheirWorkersBeforeTheHouses) {
    CKontor* k = g_World.GetOrCreateKontor(0, 2, true);
    ASSERT_NE(k, nullptr);
    struct Slot {
        uint8_t business;
        uint16_t workers, places;
    };
    const Slot slots[] = {{BUSINESS_BREWERY, 12, 40}, {BUSINESS_SAWMILL, 3, 20}};
    uint16_t next = 0xFFFF;
    // The chain is built from its end: each new slot points to the one made before it. Going
    // through the array backwards therefore puts the brewery at the head and keeps the order of
    // the array.
    for (auto it = std::rbegin(slots); it != std::rend(slots); ++it) {
        const uint16_t p = g_World.AllocProductionSlot();
        ProductionSlot& slot = *g_World.GetProductionSlot(p);
        slot.business = it->business;
        slot.workers = it->workers;
        slot.places = it->places;
        slot.next = next;
        next = p;
    }
    k->productionHead = next;
    DebugPage page;
    PaintMerchantBuildings(2, 0, page);
    int32_t y = 88;
    for (const Slot& c : slots) {
        // The expected number of buildings comes from a slot with the same business and places
        // through GetBuildingCount, so the test holds no figure of its own that would have to
        // follow changes in that rule.
        ProductionSlot probe{};
        probe.business = c.business;
        probe.places = c.places;
        char count[16], workers[32];
        std::snprintf(count, sizeof count, "%i", static_cast<int32_t>(probe.GetBuildingCount()));
        std::snprintf(workers, sizeof workers, "%i M / %i M", c.workers, c.places);
        const auto at = [&](int32_t x, const std::string& text) {
            for (const DebugTextItem& i : page.items)
                if (i.x == x && i.y == y && i.text == text) return true;
            return false;
        };
        EXPECT_TRUE(at(10, count)) << y;
        EXPECT_TRUE(at(30, g_businessNames[c.business])) << y;
        EXPECT_TRUE(at(150, workers)) << y;
        // The businesses must stand on consecutive lines from 88 in the order of the chain, 18
        // apart, so the order is checked together with the texts.
        y += 18;
    }
}

TEST_F(DebugWindowTest, TraderInfoShowsCharacterKontorGoodsAndTheChosenShipsLines) {
    CMerchant& m = g_World.merchants[0];
    m.aiBoldness = 17;
    m.aiCaution = 200;
    // The wanted capacity is shown in loads of 2000: 90000 gives the 45 Last in the fleet line.
    m.aiTargetCapacity = 90000;
    // The field is an integer that holds the bits of a float, so the value goes in through
    // bit_cast and not by conversion. 3.0 divided by the 4 below gives the 0.75000 of the fleet
    // line.
    m.aiValueA = std::bit_cast<int32_t>(3.0f);
    m.aiValueB = 4;
    CKontor* k = g_World.GetOrCreateKontor(0, 2, true);
    ASSERT_NE(k, nullptr);
    const uint16_t kontor = g_World.GetKontorIndex(k);
    k->goods.stock[GOOD_BEER] = 4000;
    k->stockLimit[GOOD_BEER] = 6000;
    k->goods.produced[GOOD_BEER] = 300;
    k->tradeSetting[GOOD_BEER] = -55;
    const uint16_t p = g_World.AllocProductionSlot();
    // The slot is checked for null before the reference is taken from it.
    ASSERT_NE(g_World.GetProductionSlot(p), nullptr);
    ProductionSlot& slot = *g_World.GetProductionSlot(p);
    slot.business = BUSINESS_BREWERY;
    slot.workers = 12;
    slot.next = 0xFFFF;
    k->productionHead = p;
    const uint16_t a = MakePortShip(0, 1);
    m.firstShip = a;
    CShip& ship = g_FleetManager.ships[a];
    ship.nextOfOwner = 0xFFFF;
    ship.routeFlags = 0x10;
    ship.weaponStrength = 9;
    ship.cargo[GOOD_BEER] = 5000; // a quarter of 20000
    const DebugChoice info = BuildTraderInfo(0, a);
    // Looks for a row with exactly this text, so spaces and number formats count as well.
    auto has = [&](const std::string& text) {
        for (const DebugChoiceRow& row : info.rows)
            if (row.text == text) return true;
        return false;
    };
    char fleet[200];
    std::snprintf(
        fleet, sizeof fleet,
        "1 Schiffe mit 10 Last Ladekapazit\xE4t, 30 Mann Besatzung und einer relativen Auslastung 0.75000. "
        "gew\xFCnschte Kapazit\xE4t 45 Last");
    const std::string beer = g_goods[GOOD_BEER].name;
    // The character values are right-aligned to three places, which is why 17 has a space in front
    // and 200 has none. The route flags 0x10 appear in decimal as 16, followed by the weapon
    // strength.
    const std::string expected[] = {fleet,
                                    " 17:  Gewinnsucht",
                                    "200:  Abstand der Logikberechnungen",
                                    beer + ": 4000 kg von 6000 kg",
                                    beer + ": Prd: 300 kg",
                                    beer + ":  -55 G",
                                    std::string("12 ") + g_workerTypeNames[BUSINESS_BREWERY],
                                    "16: Kriegsschiff (9)",
                                    "Auslastung: 25.00 Prozent"};
    for (const std::string& e : expected)
        EXPECT_TRUE(has(e)) << e;
    // The kontor's row picks it; a ship's name line heads its cargo.
    bool kontorRow = false;
    // A kontor's row carries its index combined with kDebugKontorRow, which lets a reader of the
    // data tell it from a ship's row, where data is the bare ship index.
    for (const DebugChoiceRow& row : info.rows)
        kontorRow |= row.data == (kDebugKontorRow | kontor);
    EXPECT_TRUE(kontorRow);
    char nameLine[80];
    // GetShipName may give null, and passing null to %s is undefined, so an empty string takes its
    // place.
    std::snprintf(nameLine, sizeof nameLine, "%i: %s", static_cast<int32_t>(ship.nameIndex),
                  g_NameLists.GetShipName(ship.nameIndex) ? g_NameLists.GetShipName(ship.nameIndex) : "");
    EXPECT_TRUE(has(nameLine)) << nameLine;
    // The trade mode by its flags.
    for (const auto& [flags, text] : {std::pair<uint8_t, const char*>{0, "0: freier Handel"},
                                      {1, "1: automatische Handel"},
                                      {0x11, "17: automatische Handel"}}) {
        // The reference changes the ship in the fleet, so the rows must be built again to show it.
        // The last case, 0x11, also has the 0x10 that named a warship above, but bit 0 decides and
        // automatic trade is shown.
        ship.routeFlags = flags;
        const DebugChoice again = BuildTraderInfo(0, a);
        bool found = false;
        for (const DebugChoiceRow& row : again.rows)
            found |= row.text == text;
        EXPECT_TRUE(found) << text;
    }
}

TEST_F(DebugWindowTest, TreasureMapsPointAtOpenSeaWithinTheBounds) {
    for (uint32_t i = 0; i < kTreasureMapPositionCount; ++i) {
        EXPECT_GE(g_TreasureMapPositions[i][0], 84);
        EXPECT_LE(g_TreasureMapPositions[i][0], 2292);
        EXPECT_GE(g_TreasureMapPositions[i][1], 105);
        EXPECT_LE(g_TreasureMapPositions[i][1], 1695);
    }
    const std::filesystem::path previous = std::filesystem::current_path();
    // The navigation data is loaded relative to the data directory. The cache is cleared before
    // and after, so nothing read under one directory is reused under the other.
    std::filesystem::current_path(KORVADINE_DATA_DIR);
    g_IniCache.Clear();
    ResetSeaNavigation();
    const bool loaded = CreateSeaNavigation()->Load();
    g_IniCache.Clear();
    std::filesystem::current_path(previous);
    // The result is checked only after the old directory is back. ASSERT leaves the test at once,
    // and a failure would otherwise leave the whole process in the data directory for the tests
    // that follow.
    ASSERT_TRUE(loaded) << "the navigation data of the data set";
    // The first kTreasureMapFixedCount positions are left out of the water check. The others are
    // looked up 68 lower on both axes than the table gives them, so 84 becomes 16.
    for (uint32_t i = kTreasureMapFixedCount; i < kTreasureMapPositionCount; ++i)
        EXPECT_TRUE(
            g_SeaNavigation->IsWater(g_TreasureMapPositions[i][0] - 68, g_TreasureMapPositions[i][1] - 68))
            << i;
    ResetSeaNavigation();

    std::vector<GameCommand> posted;
    EXPECT_FALSE(RunDebugCommand(ID_DEBUG_TREASURE, Context(&posted, true)));
    ASSERT_TRUE(RunDebugCommand(ID_DEBUG_TREASURE, Context(&posted)));
    const PlayerMessage* letter = g_MessageQueue.GetMessage(g_World.merchants[0].letterListHead);
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->type, BRIEFSINN_MISSIONSKARTENEU);
    EXPECT_EQ(letter->subject, 2);
    bool known = false;
    // Any entry of the table is accepted, as the test does not fix which one is taken. Both
    // coordinates have to match the same entry.
    for (const auto& p : g_TreasureMapPositions)
        known |= letter->U16(12) == p[0] && letter->U16(14) == p[1];
    EXPECT_TRUE(known);
}

TEST_F(DebugWindowTest, OverlandRouteNeedsAPartnerTown) {
    // Letters 0..5 on the six towns; a town whose letter has no pair, or whose partner is not
    // in the game, gets nothing.
    std::vector<GameCommand> posted;
    // The letters 30 to 35 belong to no pair, so the command must fail and leave the building
    // flags as they are.
    for (uint32_t t = 0; t < 6; ++t)
        g_World.towns[t].letter = static_cast<uint8_t>(30 + t);
    const uint32_t flags = g_World.towns[2].buildingFlags;
    EXPECT_FALSE(RunDebugCommand(ID_DEBUG_OVERLAND, Context(&posted)));
    EXPECT_EQ(g_World.towns[2].buildingFlags, flags);
    // Town 2 now has one letter of a pair, but the other five keep theirs from 30 up, so the
    // partner is still not found.
    g_World.towns[2].letter = g_OverlandPairs[0].letterA;
    EXPECT_FALSE(RunDebugCommand(ID_DEBUG_OVERLAND, Context(&posted))) << "the partner town is missing";
    EXPECT_FALSE(RunDebugCommand(ID_DEBUG_OVERLAND, Context(&posted, true)));
    EXPECT_TRUE(posted.empty());
}

} // namespace

namespace {
// Returns the first text drawn at exactly this position, or an empty string if there is none. The
// tests below share it instead of each writing the search as a lambda.
std::string TextAt(const DebugPage& page, int32_t x, int32_t y) {
    for (const DebugTextItem& i : page.items)
        if (i.x == x && i.y == y) return i.text;
    return "";
}
} // namespace

TEST_F(DebugWindowTest, OverviewShowsTradesDeliveryRatiosAndTheShipyard) {
    CTown& t = g_World.towns[2];
    // Every trade is emptied first, so only those given workers below get a block, and the
    // positions of the blocks can be worked out.
    for (TownBusiness& b : t.slots)
        b.rate = 0, b.workers = 0;
    t.slots[1].workers = 12; // shipyard workers
    // The experience of 28000 appears as 10.00 and the period's work of 5600 as 2.00, each divided
    // by 2800. The skill is shown as it is, with one decimal.
    t.experience = 28000;
    t.skill = 42.5f;
    t.periodWork = 5600;
    t.slots[9].workers = 30; // grain growers
    t.goods.produced[GOOD_GRAIN] = 3000;
    // What trade brings is taken off the use before the ratio is formed: 3000 / (2500 - 500) gives
    // the 1.500 expected below.
    t.consumedToday[GOOD_GRAIN] = 2500;
    t.averageTrade[GOOD_GRAIN] = 500;
    t.slots[11].workers = 30; // forest wardens: trade takes more than the town uses
    // Here 100 - 400 is negative, so there is no use left to divide by, and the block shows the
    // word for delivery in place of a ratio.
    t.consumedToday[GOOD_TIMBER] = 100;
    t.averageTrade[GOOD_TIMBER] = 400;
    DebugPage page;
    PaintTownOverview(2, page);
    EXPECT_EQ(TextAt(page, 2, 23), "shipyard worker");
    EXPECT_EQ(TextAt(page, 200, 53), "Werftqualit\xE4t 10.00   mittlere Qualit\xE4t 42.5 [ 2.00 ]");
    // The shipyard's block is 53 high, the others 38.
    EXPECT_EQ(TextAt(page, 2, 76), "grain growers");
    EXPECT_EQ(TextAt(page, 550, 76), "APV 1.500");
    EXPECT_EQ(TextAt(page, 2, 114), "forest warden");
    EXPECT_EQ(TextAt(page, 550, 114), "Lieferung");
}

TEST_F(DebugWindowTest, PiratesListTheFiveNestsWithTheirUnitsAndShips) {
    DebugPage empty;
    PaintPirates(0xFFFF, empty);
    // Each of the five slots has a line even when it is empty, 22 apart from 5 on: 5, 27, 49 and
    // so forth.
    for (int32_t slot = 0; slot < 5; ++slot)
        EXPECT_EQ(TextAt(empty, 20, 5 + 22 * slot), "Nest " + std::to_string(slot) + ":  NULL");

    auto nest = std::make_unique<CPirateNest>();
    nest->site = 3;
    nest->hoard = 1234;
    nest->plotMap = std::make_unique<CPlotMap>();
    nest->AddUnit(NEST_UNIT_TREASURE, 0);
    nest->AddUnit(NEST_UNIT_TOWER, 0);
    nest->AddUnit(NEST_UNIT_HUT, 0);
    // The fleet owns the nest from here on and the local pointer is null, so the expected values
    // below come from the site number and not from the nest.
    g_FleetManager.townAttacks[1] = std::move(nest);
    DebugPage page;
    PaintPirates(0xFFFF, page);
    EXPECT_EQ(TextAt(page, 20, 5), "Nest 0:  NULL");
    // The nest stores only its site, 3; the position in the text comes from that row of the town
    // map table. The hoard of 1234 is the number shown after Einwohner.
    const TownMapInfo& at = townMapInfoTable[3];
    EXPECT_EQ(TextAt(page, 20, 27), "Nest 1:  Position X=" + std::to_string(at.approachX) +
                                        "  Y=" + std::to_string(at.approachY) + " Einwohner=1234");
    EXPECT_EQ(TextAt(page, 400, 27), "Karte Kn Tu x");
    EXPECT_EQ(TextAt(page, 20, 49), "Nest 2:  NULL");
    // Destroys the nest and leaves the slot empty before TearDown resets the fleet.
    g_FleetManager.townAttacks[1].reset();
}
