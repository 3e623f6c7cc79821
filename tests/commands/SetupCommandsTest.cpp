// The set-up, lobby and state-check commands on a small world: what each builds, and the
// commands that are refused and change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/ByteStream.h"
#include "commands/GameSettings.h"
#include "commands/SaveGame.h"
#include "commands/Session.h"
#include "commands/StatHistory.h"
#include "commands/handlers/SetupCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
// Takes the whole game state as bytes, so that two moments can be compared without naming fields.
// The clock speeds are written as defaults, which keeps them from causing a difference.
std::vector<uint8_t> GameStateBytes() {
    ByteWriter out;
    WriteGameState(out, ClockSpeeds{});
    return out.Data();
}

// Reads the session's first block and the blocks chained to it, in posting order, without removing
// anything. A test that wants to count afresh has to empty the chain itself.
std::vector<GameCommand> Outgoing() {
    std::vector<GameCommand> out;
    for (const CommandBlock* b = &g_Session.outgoing; b; b = b->next)
        for (uint32_t i = 0; i < b->count; ++i)
            out.push_back(b->commands[i]);
    return out;
}

// Builds a command from four raw parameter words, for commands whose fields the tests pack by
// hand.
GameCommand Cmd(uint32_t type, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0) {
    return command_detail::Make(type, a, b, c, d);
}

// Runs the commands directly with Execute and not through the lockstep. Whatever a command posts
// therefore stays in the outgoing chain, where the test can inspect it.
class SetupCommandsTest : public ::testing::Test {
protected:
    // Clears each global that the commands touch before the session hosts a game, so no test
    // depends on what ran before it.
    void SetUp() override {
        g_Session.Reset();
        g_MessageQueue.Reset();
        g_EventQueue.Clear();
        g_FleetManager.Reset();
        g_StatHistory.Clear();
        g_GameSettings.Reset();
        g_NameLists.Reset();
        g_World.Reset(GetTickFromDate(1, 3, 1300));
        g_Session.Host(1, false, "", false);
    }
    void TearDown() override {
        // The chained blocks hang on the first one, so they are freed before that block is set up
        // anew.
        g_Session.outgoing.FreeChain();
        g_Session.outgoing.Init();
        g_EventQueue.Clear();
        g_FleetManager.Reset();
        g_World.Reset(0);
        g_Session.Reset();
        g_MessageQueue.Reset();
    }
    // Three towns, the middle one Hanseatic, with shipyards the ships can be sized by.
    static void BuildTowns() {
        // An ASSERT may be used here because the helper returns void. The towns get indices 0 to
        // 2, and their 2000 inhabitants each add up to the 6000 that the state check reports.
        ASSERT_TRUE(g_World.CreateTowns(3));
        for (uint32_t t = 0; t < 3; ++t) {
            g_World.townLetters[t] = g_World.towns[t].letter = static_cast<uint8_t>(t + 2);
            g_World.towns[t].population = 2000;
        }
        g_World.towns[1].flags |= TOWN_HANSEATIC;
    }
    // Executes a command and requires the same state bytes, no new letter and no posted command.
    // The outgoing chain must be empty before the call, since it is checked for being empty and
    // not for being unchanged. The command is taken by value, so the caller's copy is not altered.
    static void ExpectRefused(GameCommand c, const char* what) {
        const std::vector<uint8_t> before = GameStateBytes();
        const size_t letters = g_MessageQueue.posted.size();
        c.Execute();
        EXPECT_EQ(GameStateBytes(), before) << what;
        EXPECT_EQ(g_MessageQueue.posted.size(), letters) << what;
        EXPECT_TRUE(Outgoing().empty()) << what;
    }
};

// The lowest start tick is 4672000, which is 50 years of 93440 ticks. A smaller value keeps its
// low byte, the time of day, and is moved to that first day: 5 becomes 4672005, and 4671999 with
// low byte 0xFF becomes 4672255. Values from the minimum on are taken as given.
TEST_F(SetupCommandsTest, ResetClampsTheStartTickAndClearsTheGame) {
    struct Case {
        uint32_t given;
        uint32_t start;
    };
    for (const Case& c : {Case{0, 4672000}, Case{5, 4672005}, Case{4671999, 4672000 + 0xFF},
                          Case{4672000, 4672000}, Case{121000000, 121000000}}) {
        // Each round starts from a world with towns, a merchant and a scheduled event, so the
        // reset has something to remove every time.
        BuildTowns();
        g_World.AddMerchant(0, 1, 0, 0);
        g_EventQueue.Schedule(g_World.tick + 9, EREIGNIS_MISSERNTE);
        GameCommand reset = MakeResetGameCommand(c.given, 3, 4, 0x1234, 0, 2);
        reset.Execute();
        EXPECT_EQ(g_World.tick, c.start) << c.given;
        EXPECT_EQ(g_World.startTick, c.start) << c.given;
        EXPECT_EQ(g_World.townCount, 0u);
        EXPECT_EQ(g_World.merchantCount, 0u);
        // The queue holds the periodic events again, none of the old game's.
        bool old = false;
        // Events are linked by slot number from the head, and EVENT_NONE ends the list. The
        // scheduled type serves as a marker for events left from before the reset.
        for (uint16_t s = g_EventQueue.GetHead(); s != EVENT_NONE; s = g_EventQueue.GetEvent(s)->next)
            old |= g_EventQueue.GetEvent(s)->type == EREIGNIS_MISSERNTE;
        EXPECT_FALSE(old);
        EXPECT_GT(g_EventQueue.CountActive(), 0u);
    }
}

// A name arrives in pieces of up to 13 characters, each with the length of the whole name and the
// offset where the piece belongs. The length cuts what is written: with length 47 and offset 39
// just 47 - 39 = 8 of the 13 characters are used.
TEST_F(SetupCommandsTest, TownNamePiecesStayWithinTheNameBuffer) {
    struct Case {
        const char* piece;
        uint8_t length;
        uint8_t offset;
        const char* expected;
    };
    const std::string longPrefix(39, 'a');
    const Case cases[] = {
        {"Wisbyhafen", 10, 0, "Wisbyhafen"},
        // A name of exactly one piece: nothing of the old, longer name may stay behind it.
        {"ABCDEFGHIJKLM", 13, 0, "ABCDEFGHIJKLM"},
        // The 40th character on: only 8 more fit before the 47th.
        {"0123456789012", 47, 39, "01234567"},
    };
    for (const Case& c : cases) {
        // A piece with an offset needs the text before it, here 39 letters, to be in place. For
        // offset 0 the old name has 21 characters, longer than either new one, so a missing end
        // mark would show.
        g_NameLists.SetTownName(5, (c.offset ? longPrefix : std::string("Old name that is long")).c_str());
        // The piece fills bytes 4 to 16, followed by the name's slot in byte 17, the full length
        // in byte 18 and the offset in byte 19.
        GameCommand g = Cmd(CMD_TOWN_NAME);
        g.SetChars(4, 13, c.piece);
        g.SetByte(17, 5);
        g.SetByte(18, c.length);
        g.SetByte(19, c.offset);
        g.Execute();
        const char* name = g_NameLists.townNames[5];
        ASSERT_NE(name, nullptr);
        EXPECT_LE(std::strlen(name), 47u) << c.piece;
        EXPECT_EQ(std::string(name).substr(c.offset), c.expected) << c.piece;
    }
    // Slot 40, a length above 47 and an offset above 39 are refused.
    g_NameLists.SetTownName(5, "Kept");
    // Each set breaks a single limit and keeps the other two values valid, so a refusal can be
    // traced to that limit.
    for (auto [slot, length, offset] : {std::tuple{40, 5, 0}, std::tuple{5, 48, 0}, std::tuple{5, 10, 40}}) {
        GameCommand g = Cmd(CMD_TOWN_NAME);
        g.SetChars(4, 13, "Changed");
        g.SetByte(17, static_cast<uint8_t>(slot));
        g.SetByte(18, static_cast<uint8_t>(length));
        g.SetByte(19, static_cast<uint8_t>(offset));
        g.Execute();
        EXPECT_STREQ(g_NameLists.townNames[5], "Kept");
    }
}

// The ranges are held as squares, so distances can be compared without a root. Level 1 has a box
// of 60, with 60 * 60 = 3600 for hunting and 70 * 70 = 4900 for sight; level 3 has 140, 19600 and
// 22500. Level 0 gives the values of level 2.
TEST_F(SetupCommandsTest, EndConditionSetsTheRadiiByLevel) {
    BuildTowns();
    struct Case {
        uint8_t level;
        uint16_t hunt, sight, box;
    };
    for (const Case& c : {Case{1, 3600, 4900, 60}, Case{3, 19600, 22500, 140}, Case{2, 10000, 12100, 100},
                          Case{0, 10000, 12100, 100}}) {
        // Two 16-bit values share the first word: 4 in the low half and 9 in the high half. They
        // come back from the event's bytes 8 and 10.
        GameCommand g = Cmd(CMD_END_CONDITION, 4 | (9u << 16), c.level);
        g.Execute();
        EXPECT_EQ(g_FleetManager.huntRangeSq, c.hunt);
        EXPECT_EQ(g_FleetManager.sightRangeSq, c.sight);
        EXPECT_EQ(g_FleetManager.sightBox, c.box);
    }
    uint32_t found = 0;
    for (uint16_t s = g_EventQueue.GetHead(); s != EVENT_NONE; s = g_EventQueue.GetEvent(s)->next) {
        const ScheduledEvent* e = g_EventQueue.GetEvent(s);
        if (e->type != EREIGNIS_ENDBEDINGUNG) continue;
        ++found;
        EXPECT_EQ(e->due, g_World.tick + 256);
        EXPECT_EQ(e->U16(8), 4);
        EXPECT_EQ(e->U16(10), 9);
    }
    // Four commands leave four events, each due a day of 256 ticks later. A further command adds
    // its event and does not replace the earlier one.
    EXPECT_EQ(found, 4u);
}

// The capital is an index and not a sum: 0 stands for 30000, 1 for 10000 and 3 for nothing. In the
// cases with difficulty 0 one of the ships is a crayer, counted within the requested number; with
// difficulty 1 there is none.
TEST_F(SetupCommandsTest, PlayerMerchantGetsCapitalShipsAndName) {
    BuildTowns();
    struct Case {
        uint8_t capital;
        uint8_t ships;
        uint8_t difficulty;
        int32_t cash;
        uint32_t crayers;
    };
    const Case cases[] = {{0, 2, 0, 30000, 1}, {1, 3, 1, 10000, 0}, {3, 1, 0, 0, 1}};
    for (const Case& c : cases) {
        // The count before the command is the index the new merchant will get. Merchants pile up
        // over the cases, so it is read anew each time.
        const uint16_t k = g_World.merchantCount;
        MakeCreatePlayerMerchantCommand(0, c.difficulty, 7 /* taken modulo 3 */, c.capital, c.ships, 1, 40,
                                        555, 0)
            .Execute();
        ASSERT_EQ(g_World.merchantCount, k + 1u);
        const CMerchant& m = g_World.merchants[k];
        EXPECT_EQ(m.aiKind, 0);
        EXPECT_EQ(m.cash, c.cash);
        // The town number 7 was taken modulo the three towns, which gives 1.
        EXPECT_EQ(m.homeTown, 1);
        EXPECT_EQ(g_Session.localMerchantIndex, k);
        EXPECT_NE(g_World.GetOrCreateKontor(k, 1, false), nullptr);
        uint32_t ships = 0, crayers = 0;
        // A merchant's ships form a list through nextOfOwner that ends with SHIP_NONE, so the walk
        // counts exactly the ships linked to this owner.
        for (uint16_t s = m.firstShip; s != SHIP_NONE; s = g_FleetManager.ships[s].nextOfOwner) {
            const CShip& ship = g_FleetManager.ships[s];
            EXPECT_EQ(ship.owner, k);
            EXPECT_EQ(ship.currentTown, 1);
            EXPECT_EQ(ship.condition, ship.maxCondition);
            // A fresh crew is rested: its crew state (the morale's high byte) is 5, so the
            // ship may sail on the game's first day.
            EXPECT_EQ(ship.morale >> 8, 5);
            EXPECT_TRUE(ship.CanSail()) << "ship " << s;
            ++ships;
            crayers += ship.type == 1;
        }
        EXPECT_EQ(ships, c.ships);
        EXPECT_EQ(crayers, c.crayers);
    }
}

// Towns exist here but no merchant, so even merchant 0 is out of range. Town 3 is the first index
// past the three towns. Each command must be turned down before it changes anything, as a
// half-built merchant would show in the state bytes.
TEST_F(SetupCommandsTest, BadPlayerMerchantCommandsAreRefused) {
    BuildTowns();
    ExpectRefused(MakeCreatePlayerMerchantCommand(0, 0, 1, 4, 1, 1, 3, 3, 0), "capital index 4");
    ExpectRefused(MakeCreatePlayerMerchantCommand(0, 0, 1, 0, 200, 1, 3, 3, 0), "200 ships");
    ExpectRefused(MakeCreatePlayerMerchantCommand(8, 0, 1, 0, 1, 1, 3, 3, 0), "player 8");
    ExpectRefused(Cmd(CMD_PERSON_NAME, 0), "no merchant");
    ExpectRefused(Cmd(CMD_PRODUCTION_ORDER, 3, 1, 500), "town 3");
    ExpectRefused(MakeNamePieceCommand(CMD_FIRST_NAME_PIECE, 0, 0, "Hinrich"), "name of no merchant");
    ExpectRefused(Cmd(CMD_TAKE_OVER_MERCHANT, 0, 0), "take over no merchant");
}

// A day of the year needs more than 8 bits. The cases sit on both sides of the byte boundary, at
// 255 and 256, and end with the year's last day, 364.
TEST_F(SetupCommandsTest, ThePlayersBirthdayKeepsDaysAbove255) {
    BuildTowns();
    // Day 300 and day 44 share their low byte; each merchant keeps his own birthday.
    for (uint16_t day :
         {uint16_t{0}, uint16_t{44}, uint16_t{255}, uint16_t{256}, uint16_t{300}, uint16_t{364}}) {
        const uint16_t k = g_World.merchantCount;
        MakeCreatePlayerMerchantCommand(0, 1, 1, 0, 1, 1, day, 3, 0).Execute();
        ASSERT_EQ(g_World.merchantCount, k + 1u);
        const uint32_t birth = static_cast<uint32_t>(g_World.merchants[k].birthTick);
        // Undoes the conversion to ticks: dividing by the ticks of a day gives a day count, and
        // the remainder by the year's length gives the day within the year.
        EXPECT_EQ(birth / TICKS_PER_DAY % DAYS_PER_YEAR, day);
    }
}

// Two merchants are created and each creation posts the same three commands, which makes six.
// Preparing the merchants comes before the start, and the message that sets the clock going comes
// last.
TEST_F(SetupCommandsTest, HostStartsTheHotseatGameOnce) {
    BuildTowns();
    g_Session.Reset();
    g_Session.Host(2, false, "", true);
    for (uint32_t player = 0; player < 2; ++player)
        MakeCreatePlayerMerchantCommand(player, 1, player, 0, 1, 1, 3, 3, 0).Execute();
    // In hotseat every player's merchant posts the start; the start commands come in order.
    const std::vector<GameCommand> posted = Outgoing();
    ASSERT_EQ(posted.size(), 6u);
    EXPECT_EQ(posted[0].type, CMD_PREPARE_MERCHANTS);
    EXPECT_EQ(posted[1].type, MSG_START_RUNNING);
    EXPECT_EQ(posted[2].type, MSG_TIME_FLOW);
    EXPECT_EQ(posted[2].params[0], g_SpeedMsPerTick[0]);
    // All bits set in the words for the fast speed and the autosave flag, so the message does not
    // carry values of its own for them.
    EXPECT_EQ(posted[2].params[1], 0xFFFFFFFFu);
    EXPECT_EQ(posted[2].params[3], 0xFFFFFFFFu);
}

// In contrast to hotseat, preparing the merchants is the sole command posted here. Executing it
// clears startedWithDate, which the test sets beforehand so that the change can be seen.
TEST_F(SetupCommandsTest, ASinglePlayerGamePreparesItsMerchantsAndSoBegins) {
    BuildTowns();
    g_Session.Reset();
    g_Session.Host(1, false, "", false);
    g_World.startedWithDate = 1;
    MakeCreatePlayerMerchantCommand(0, 1, 0, 0, 1, 1, 3, 3, 0).Execute();
    const std::vector<GameCommand> posted = Outgoing();
    ASSERT_EQ(posted.size(), 1u);
    ASSERT_EQ(posted[0].type, CMD_PREPARE_MERCHANTS);
    // Copied because the list is const, while Execute needs a command it may modify.
    GameCommand prepare = posted[0];
    prepare.Execute();
    EXPECT_EQ(g_World.startedWithDate, 0);
}

// Creates one merchant for each of the three towns, with 750000 from the second word as cash and
// four ships each. Merchant 1, whose town carries the Hanseatic flag, gets aiKind 5 and the others
// get 7.
TEST_F(SetupCommandsTest, PopulateOnlyAnEmptyWorld) {
    BuildTowns();
    GameCommand populate = Cmd(CMD_POPULATE_MERCHANTS, 1u << 16, 750000, 0x00030002, 0x00050004);
    // Copied before the first run, so the second attempt uses the same words even if executing
    // changes the command.
    GameCommand again = populate;
    populate.Execute();
    ASSERT_EQ(g_World.merchantCount, 3u);
    for (uint32_t k = 0; k < 3; ++k) {
        const CMerchant& m = g_World.merchants[k];
        EXPECT_EQ(m.aiKind, k == 1 ? 5 : 7);
        EXPECT_EQ(m.cash, 750000);
        EXPECT_EQ(m.homeTown, k);
        uint32_t ships = 0;
        for (uint16_t s = m.firstShip; s != SHIP_NONE; s = g_FleetManager.ships[s].nextOfOwner)
            ++ships;
        EXPECT_EQ(ships, 4u);
    }
    // The merchants of the first run are now in the world, so the same command must leave it
    // untouched.
    ExpectRefused(again, "a second populate");
}

// The mode selects what is posted, and player 0 is the host. Mode 2 posts nothing there but three
// commands of type 186 on a client. Mode 4 posts one command per merchant, and modes 0 and 9 end
// with a sync report.
TEST_F(SetupCommandsTest, StateCheckPostsByMode) {
    BuildTowns();
    for (uint32_t m = 0; m < 3; ++m)
        g_World.AddMerchant(static_cast<uint8_t>(m), 1, 0, 0);
    // A value of its own for merchant 2, by which his command is recognised as the third one in
    // mode 4.
    g_World.merchants[2].cash = 1234;
    struct Case {
        uint32_t mode;
        uint32_t details;
        int32_t player;
        std::vector<uint32_t> types;
    };
    const Case cases[] = {
        {1, 0, 0, {}}, // ships: clients only
        {2, 0, 0, {}}, // towns: clients only
        {2, 0, 1, {186, 186, 186}},
        {3, 0, 0, {188}},
        {4, 0, 0, {190, 190, 190}},
        {5, 1, 0, {}},
        {0, 1, 0, {187, MSG_SYNC_CHECK}},
        {9, 0, 0, {MSG_SYNC_CHECK}},
    };
    for (const Case& c : cases) {
        g_Session.localPlayerId = c.player;
        ++g_World.tick; // a check of its own, a tick of its own
        MakeStateCheckCommand(c.mode, c.details).Execute();
        std::vector<uint32_t> types;
        for (const GameCommand& g : Outgoing())
            types.push_back(g.type);
        EXPECT_EQ(types, c.types) << c.mode;
        if (c.mode == 4) {
            EXPECT_EQ(Outgoing()[2].params[0], 1234u);
        }
        if (c.mode == 0) {
            const GameCommand check = Outgoing()[0];
            EXPECT_EQ(check.params[0], g_World.tick);
            EXPECT_EQ(check.params[1], ComputeMerchantChecksum());
            // The summed population of the three towns, 3 * 2000.
            EXPECT_EQ(check.params[2], 6000u);
        }
        // The next row compares the complete list of types, so the posts of this one must be gone.
        g_Session.outgoing.FreeChain();
        g_Session.outgoing.Init();
    }

    // A second check on the same tick may follow commands that changed the world since the
    // first: its report would meet the first one's under the same stamp, so none is sent.
    auto syncReports = [] {
        // Counts the sync reports among the waiting commands and empties the chain, so the next
        // call counts just what came after.
        uint32_t n = 0;
        for (const GameCommand& g : Outgoing())
            n += g.type == MSG_SYNC_CHECK;
        g_Session.outgoing.FreeChain();
        g_Session.outgoing.Init();
        return n;
    };
    ++g_World.tick;
    MakeStateCheckCommand(0, 0).Execute();
    // Changes the merchants between two checks on the same tick, which is the case where a second
    // report would contradict the first.
    g_World.merchants[2].cash = 99;
    MakeStateCheckCommand(0, 0).Execute();
    EXPECT_EQ(syncReports(), 1u);
    // On a new tick the report has a stamp of its own and may be sent again.
    ++g_World.tick;
    MakeStateCheckCommand(0, 0).Execute();
    EXPECT_EQ(syncReports(), 1u);
}

// The checksum adds cash, company value, trade points and 100 for each merchant and is reduced
// modulo 2^30 = 1073741824. The merchant with twice 999999999 passes that limit alone: 1999999998
// + 100, without trade points, leaves 926258274.
TEST_F(SetupCommandsTest, MerchantChecksumStaysBelowTwoToThirty) {
    BuildTowns();
    for (int32_t cash : {0, 999999999, 5}) {
        const uint16_t k = g_World.AddMerchant(0, 1, 0, 0);
        g_World.merchants[k].cash = cash;
        g_World.merchants[k].companyValue = 999999999;
    }
    const uint32_t sum = ComputeMerchantChecksum();
    EXPECT_LT(sum, 1u << 30);
    uint64_t expected = 0;
    // Counts down with an unsigned index: the test comes before the decrement, so the loop ends
    // after merchant 0 and an empty world is skipped. The 64-bit sum cannot overflow before the
    // remainder is taken.
    for (uint32_t i = g_World.merchantCount; i-- > 0;) {
        const CMerchant& m = g_World.merchants[i];
        expected = (expected + static_cast<uint32_t>(m.cash) + static_cast<uint32_t>(m.companyValue) +
                    m.tradePoints + 100u) %
                   (1u << 30);
    }
    EXPECT_EQ(sum, expected);
}

// Merchants 0 and 1 exist and 0 is the local one. The list must change nothing for him, nor for
// index 5, which belongs to nobody. Both calls set the 0x80 bit beside the index.
TEST_F(SetupCommandsTest, ShipGroupListIgnoresTheLocalMerchant) {
    BuildTowns();
    g_World.AddMerchant(0, 0, 0, 0);
    g_World.AddMerchant(1, 0, 0, 0);
    g_Session.localMerchantIndex = 0;
    const uint16_t ships[7] = {0xFFFF, 0, 0, 0, 0, 0, 0};
    ExpectRefused(MakeShipGroupListCommand(0x80 | 0, 1, ships), "local merchant");
    ExpectRefused(MakeShipGroupListCommand(0x80 | 5, 1, ships), "merchant 5");
}
} // namespace

namespace {
// A network game's host waits for the merchants it asked for; a player who owed his and left
// (his connection broke, or the host let him go at the deadline) no longer holds the start.
TEST_F(SetupCommandsTest, ANetworkGameStartsOnceThePlayerWhoOwedHisMerchantLeft) {
    BuildTowns();
    g_Session.Reset();
    g_Session.Host(1, false, "", false);
    g_Session.flags = SESSION_NET_HOST;
    // Puts the notice that player 2 is gone straight into the block being executed, runs one
    // lockstep and returns what was posted in answer. The chain is emptied so that the next call
    // sees just its own result.
    auto brokenConnection = [] {
        g_Session.current.Append(MakeConnectionBrokenMessage(2));
        g_Session.RunLockstep(0);
        std::vector<GameCommand> posted = Outgoing();
        g_Session.outgoing.FreeChain();
        g_Session.outgoing.Init();
        return posted;
    };
    // The host's merchant exists; no set-up waits for merchants: a broken connection starts nothing.
    MakeCreatePlayerMerchantCommand(0, 1, 0, 0, 1, 1, 3, 3, 0).Execute();
    // Drops whatever creating the merchant posted, as the next line expects a completely empty
    // chain.
    g_Session.outgoing.FreeChain();
    g_Session.outgoing.Init();
    EXPECT_TRUE(brokenConnection().empty());

    // From here on the host waits. His own merchant exists already, so player 2 is the one still
    // owing, and the loss of his connection removes the last reason to wait. The start then posts
    // the usual three commands.
    g_Session.AwaitPlayerMerchants();
    EXPECT_TRUE(g_Session.AwaitsPlayerMerchant(2));
    const std::vector<GameCommand> posted = brokenConnection();
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[0].type, CMD_PREPARE_MERCHANTS);
    EXPECT_EQ(posted[1].type, MSG_START_RUNNING);
    EXPECT_EQ(posted[2].type, MSG_TIME_FLOW);
    // Once started, nobody's merchant is awaited and nothing starts twice.
    EXPECT_FALSE(g_Session.AwaitsPlayerMerchant(2));
    EXPECT_TRUE(brokenConnection().empty());
    g_Session.flags = 0;
    g_Session.Reset();
}
} // namespace
