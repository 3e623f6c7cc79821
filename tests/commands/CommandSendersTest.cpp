// The sender table: every game command has its row, and a client may send only what acts for
// its own merchant.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "commands/CommandSenders.h"
#include "commands/Session.h"
#include "commands/handlers/LoanCommands.h"
#include "commands/handlers/OfficeCommands.h"
#include "commands/handlers/RouteCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetManager.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
// The parameters fill the four 32-bit words behind the type, and those left out are 0. Since 0 is
// a valid index everywhere here, an omitted parameter still names something: merchant 0, ship 0,
// town 0.
GameCommand Cmd(uint32_t type, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0) {
    return command_detail::Make(type, a, b, c, d);
}

// Each test starts with two merchants, each owning one ship and one kontor. The host plays
// merchant 0 and client 1 plays merchant 1, so a merchant's number is also the index into `ships`.
class CommandSendersTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Session.Reset();
        g_MessageQueue.Reset();
        g_FleetManager.Reset();
        g_World.Reset(GetTickFromDate(1, 3, 1300));
        // A fatal failure here or at the ship check below ends SetUp, and gtest then skips the
        // test body, so no test runs on a half-built world.
        ASSERT_TRUE(g_World.CreateTowns(2));
        g_World.AddMerchant(0, 0, 0, 0); // merchant 0: the host's
        g_World.AddMerchant(1, 0, 0, 0); // merchant 1: client 1's
        for (uint8_t owner : {0, 1}) {
            uint16_t index;
            CShip* s = g_FleetManager.CreateShip(index, owner, SHIPKIND_IN_PORT);
            ASSERT_NE(s, nullptr);
            // Ownership checks read this field, so it is written outright and holds whatever
            // CreateShip does with its own argument.
            s->owner = owner;
            ships[owner] = index;
        }
        // Commands carry kontors as indices rather than pointers, so only the indices are kept.
        kontor0 = g_World.GetKontorIndex(g_World.GetOrCreateKontor(0, 0, true));
        kontor1 = g_World.GetKontorIndex(g_World.GetOrCreateKontor(1, 1, true));
    }
    // The world lives in globals that outlast the fixture. The route store and the event queue are
    // emptied here too, because GiveEachMerchantHisThings fills them and SetUp does not clear
    // them.
    void TearDown() override {
        g_RouteStore.Free();
        g_EventQueue.Clear();
        g_FleetManager.Reset();
        g_World.Reset(0);
        g_MessageQueue.Reset();
        g_Session.Reset();
    }
    uint16_t ships[2] = {};
    uint16_t kontor0 = 0;
    uint16_t kontor1 = 0;
};

// What each merchant owns beyond ships and kontors: a route, a letter, a loan he gave, and for
// the host's merchant a convoy, the Lord Mayor's office of town 0 and the Alderman's. The host's
// things come first, so that index 0 of every array is his.
struct OwnedThings {
    // Each pair is indexed by merchant number: element 0 is the host's, element 1 the client's.
    uint16_t stop[2] = {};
    uint16_t letter[2] = {};
    uint16_t loan[2] = {};
};

// Needs the ships SetUp made. The stores are emptied first and merchant 0 is served first, so his
// stop, letter and loan are expected at index 0; a test that builds on this asserts it.
OwnedThings GiveEachMerchantHisThings(const uint16_t ships[2]) {
    OwnedThings t;
    g_RouteStore.Free();
    g_EventQueue.Clear();
    g_MessageQueue.Reset();
    for (uint32_t m = 0; m < 2; ++m) {
        t.stop[m] = g_RouteStore.AllocStop();
        g_RouteStore.stops[t.stop[m]].next = t.stop[m]; // a ring of one stop
        // A stop carries no owner of its own here: it becomes a merchant's because his ship's
        // route points at it, which is what RouteStopOwner goes by.
        g_FleetManager.ships[ships[m]].routeStop = t.stop[m];
        PlayerMessage letter;
        letter.type = BRIEFSINN_KREDIT_PFAENDEN;
        g_MessageQueue.Post(static_cast<int32_t>(m), letter);
        // Just one letter has been posted to this merchant since the queue was reset, so the head
        // of his list is that letter.
        t.letter[m] = g_World.merchants[m].letterListHead;
        ScheduledEvent* loan = g_EventQueue.Schedule(g_World.tick + 1000, EREIGNIS_KREDITE, &t.loan[m]);
        // The lender byte inside the event is what makes the loan this merchant's. Schedule hands
        // back the event's index through its last argument.
        if (loan) loan->SetU8(LOAN_LENDER, static_cast<uint8_t>(m));
    }
    // The convoy array may have no slots yet, so it must grow before slot 0 is written.
    if (g_FleetManager.convoyCapacity == 0) g_FleetManager.GrowConvoys();
    g_FleetManager.convoys[0].leader = ships[0];
    // The office fields hold merchant numbers, so 0 means the host's merchant and not a vacant
    // office.
    g_World.towns[0].lordMayor = 0;
    g_World.alderman = 0;
    return t;
}

TEST_F(CommandSendersTest, EveryGameCommandHasItsRow) {
    for (uint32_t type = 0; type <= CMD_LAST_GAME_COMMAND; ++type) {
        const CommandSender* row = GetCommandSender(type);
        ASSERT_NE(row, nullptr) << type;
        // Comparing the row's own type with the one asked for catches a row that is missing or out
        // of order, which would otherwise judge a command by its neighbour's rule.
        EXPECT_EQ(row->type, type);
        for (const SenderField* f : {&row->actor, &row->other}) {
            // A field of this kind reads nothing from the command, so its offset and width need
            // not make sense.
            if (f->kind == SENDER_NONE) continue;
            // A command is 4 bytes of type and four 4-byte parameters, 20 bytes in all. A field
            // must lie wholly in the parameters: a 2-byte field at offset 18 ends at 20 and
            // passes, one at 19 would read past the end.
            EXPECT_GE(f->offset, 4u) << type;
            EXPECT_LE(f->offset + f->width, 20u) << type;
        }
    }
    EXPECT_EQ(GetCommandSender(CMD_FIRST_SESSION_MESSAGE), nullptr);
    EXPECT_EQ(GetCommandSender(CMD_EMPTY), nullptr);
}

TEST_F(CommandSendersTest, FieldsResolveToTheActingMerchant) {
    struct Case {
        GameCommand command;
        int32_t merchant;
        const char* what;
    };
    // The packed values show where each row reads. 0x0301 holds merchant 1 in its low byte and 3
    // in the next; 0x81 is merchant 1 with bit 7 set on top; the ship of the sale sits in bits 16
    // to 31 of the second parameter. Merchant 2 is out of range because only 0 and 1 exist, and
    // convoy 0 has no owner because this test forms none.
    const Case cases[] = {
        {Cmd(CMD_SAIL_SHIP, ships[1], 0), 1, "ship owner"},
        {Cmd(CMD_SAIL_SHIP, 500, 0), -1, "no such ship"},
        {Cmd(CMD_SHIP_SELL, 100, ships[0] << 16), 0, "ship in the high half"},
        {Cmd(CMD_KONTOR_LIMITS, 0, 0, kontor1), 1, "kontor owner"},
        {Cmd(CMD_KONTOR_LIMITS, 0, 0, 60000), -1, "no such kontor"},
        {Cmd(CMD_BUILD_KONTOR, 1, 0), 1, "merchant word"},
        {Cmd(CMD_BUILD_KONTOR, 2, 0), -1, "merchant out of range"},
        {Cmd(CMD_CONSTRUCT_BY_TYPE, 0x0301), 1, "merchant byte"},
        {Cmd(CMD_SHIP_GROUP_LIST, 0x81), 1, "merchant under the share bit"},
        {Cmd(CMD_DISSOLVE_CONVOY, 0), -1, "no convoy"},
        {Cmd(CMD_BATTLE_FIRE, 0), -1, "battle orders name no merchant"},
    };
    for (const Case& c : cases) {
        const CommandSender* row = GetCommandSender(c.command.type);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(ResolveSenderField(c.command, row->actor), c.merchant) << c.what;
    }
}

TEST_F(CommandSendersTest, ClientsSendOnlyForTheirOwnMerchant) {
    struct Case {
        GameCommand command;
        bool client;
        const char* what;
    };
    // Swapping captains needs both ships to be the client's, while a share trade needs him on one
    // side only: 0x01000000 has 1 in the top byte, the buyer, and 0x00010000 has 1 in the byte
    // below, the seller. For ordering a ship and installing a mayor, a last parameter other than 0
    // asks to skip the usual conditions, which a client may not do.
    const Case cases[] = {
        {Cmd(CMD_SAIL_SHIP, ships[1]), true, "own ship"},
        {Cmd(CMD_SAIL_SHIP, ships[0]), false, "the host's ship"},
        {Cmd(CMD_SWAP_CAPTAINS, ships[1], ships[1]), true, "two own ships"},
        {Cmd(CMD_SWAP_CAPTAINS, ships[1], ships[0]), false, "one ship of another"},
        {Cmd(CMD_TRADE_SHARES, 0x01000000), true, "shares as buyer"},
        {Cmd(CMD_TRADE_SHARES, 0x00010000), true, "shares as seller"},
        {Cmd(CMD_TRADE_SHARES, 0x00000000), false, "shares between others"},
        {Cmd(CMD_ORDER_SHIP, 0, 1, 0, 0), true, "order a ship"},
        {Cmd(CMD_ORDER_SHIP, 0, 1, 0, 1), false, "order a ship paying anyway"},
        {Cmd(CMD_INSTALL_MAYOR, 1, 0, 0, 0), true, "Lord Mayor by standing"},
        {Cmd(CMD_INSTALL_MAYOR, 1, 0, 0, 7), false, "Lord Mayor by override"},
        {Cmd(CMD_RESET_GAME), false, "reset"},
        {Cmd(CMD_ADD_TOWN), false, "add a town"},
        {Cmd(CMD_CREATE_PLAYER_MERCHANT, 1), false, "own player's merchant outside the set-up"},
        {Cmd(CMD_CREATE_PLAYER_MERCHANT, 2), false, "another player's merchant"},
        {Cmd(CMD_BATTLE_FIRE), true, "battle order"},
        {Cmd(CMD_NOP_20), true, "no operation"},
    };
    for (const Case& c : cases) {
        // The same command is judged twice, for client 1 with merchant 1 and for the host with
        // merchant 0. The host may send every row, including those that name the client's things.
        EXPECT_EQ(MaySendCommand(c.command, 1, 1), c.client) << c.what;
        EXPECT_TRUE(MaySendCommand(c.command, 0, 0)) << c.what << " (host)";
    }
    // Session messages are not the table's business.
    EXPECT_TRUE(MaySendCommand(MakeStartRunningMessage(), 1, 1));
}

// A client makes his merchant once, while the set-up awaits it, and takes one over only before
// the game runs: the table alone says so, whichever path the command came by.
TEST_F(CommandSendersTest, MerchantsAreMadeAndTakenOverOnlyInTheirPhase) {
    struct Case {
        GameCommand command;
        SenderPlace place;
        bool client;
        const char* what;
    };
    // The first flag says the set-up is waiting for this client's merchant, the second that the
    // game runs. `served` is the time between, when neither holds.
    const SenderPlace setUp{true, false}, served{false, false}, running{false, true};
    // Several rows repeat one command and change just the place, so the difference in the answer
    // can come from nothing else. The first parameter names the player: 1 is the sender himself, 2
    // somebody else.
    const Case cases[] = {
        {Cmd(CMD_CREATE_PLAYER_MERCHANT, 1), setUp, true, "own merchant the set-up awaits"},
        {Cmd(CMD_CREATE_PLAYER_MERCHANT, 2), setUp, false, "another player's, in the set-up"},
        {Cmd(CMD_CREATE_PLAYER_MERCHANT, 1), served, false, "a second merchant"},
        {Cmd(CMD_CREATE_PLAYER_MERCHANT, 1), running, false, "a merchant in the running game"},
        {Cmd(CMD_TAKE_OVER_MERCHANT, 1, 3), served, true, "taking over before the game runs"},
        {Cmd(CMD_TAKE_OVER_MERCHANT, 1, 3), running, false, "taking over in the running game"},
        {Cmd(CMD_TAKE_OVER_MERCHANT, 2, 3), served, false, "for another player"},
        {Cmd(CMD_SAIL_SHIP, ships[1]), running, true, "an order of the running game"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MaySendCommand(c.command, 1, 1, c.place), c.client) << c.what;
        EXPECT_TRUE(MaySendCommand(c.command, 0, 0, c.place)) << c.what << " (host)";
    }
    // Without word of its place a client has the rights of one in a running game.
    EXPECT_FALSE(MaySendCommand(Cmd(CMD_CREATE_PLAYER_MERCHANT, 1), 1, 1));
    EXPECT_FALSE(MaySendCommand(Cmd(CMD_TAKE_OVER_MERCHANT, 1, 3), 1, 1));
}

TEST_F(CommandSendersTest, NoCommandActsForAnotherPlayersThings) {
    // The sweep below proves something only if index 0 of each kind really is the host's, so that
    // is asserted before any command is judged.
    ASSERT_EQ(ships[0], 0);
    ASSERT_EQ(kontor0, 0);
    const OwnedThings t = GiveEachMerchantHisThings(ships);
    ASSERT_EQ(t.stop[0], 0);
    ASSERT_EQ(t.letter[0], 0);
    ASSERT_EQ(t.loan[0], 0);
    // The client's own stop and letter must resolve to him. Otherwise the refusals below could
    // come from an owner lookup that finds nobody at all.
    ASSERT_EQ(RouteStopOwner(t.stop[1]), 1);
    ASSERT_EQ(g_MessageQueue.FindLetterOwner(t.letter[1]), 1);
    // A command whose parameters are all 0 names merchant 0 and his ship, convoy, kontor, route
    // stop, letter, loan, town office and player slot, in whatever width it reads them. From
    // client 1 only these pass, which act for no player:
    const uint32_t nobodys[] = {
        20,  115, 156, 157, 158, 161,                // no operation
        185, 186, 187, 188, 190,                     // the state check's values
        159,                                         // a battle's capture chance from a witness count
        146, 147, 149, 150, 151, 152, 154, 155, 160, // orders of a battle slot that holds none
    };
    for (uint32_t type = 0; type <= CMD_LAST_GAME_COMMAND; ++type) {
        // The comparison works both ways: a command outside the list that gets through fails the
        // test, and so does a listed one that is refused. A new command therefore has to be
        // refused here or be entered in the list.
        const bool passes = std::find(std::begin(nobodys), std::end(nobodys), type) != std::end(nobodys);
        EXPECT_EQ(MaySendCommand(Cmd(type), 1, 1), passes) << "command " << type;
        EXPECT_TRUE(MaySendCommand(Cmd(type), 0, 0)) << "command " << type << " (host)";
    }
}

TEST_F(CommandSendersTest, RoutesLettersAndLoansAreTheirOwnersBusiness) {
    const OwnedThings t = GiveEachMerchantHisThings(ships);
    struct Case {
        GameCommand command;
        bool client;
        const char* what;
    };
    // The shift binds tighter than the bitwise or, so the good order carries the stop in its low
    // half and merchant 1 in its high half. Naming himself there does not help the client with the
    // host's stop: the stop's owner counts as well. Stop 500 belongs to no one and is refused, and
    // his own letter fails as a mission entry because it was posted with the type of a loan
    // letter.
    const Case cases[] = {
        {MakeRouteStopFlagsCommand(t.stop[1], 1), true, "flags of his own stop"},
        {MakeRouteStopFlagsCommand(t.stop[0], 1), false, "flags of the host's stop"},
        {MakeRouteStopFlagsCommand(500, 1), false, "no such stop"},
        {Cmd(CMD_ROUTE_GOOD_ORDER, t.stop[1] | 1u << 16), true, "a good at his own stop"},
        {Cmd(CMD_ROUTE_GOOD_ORDER, t.stop[0] | 1u << 16), false, "a good at the host's stop, in his name"},
        {Cmd(CMD_ROUTE_STOP_EDIT, t.stop[1], 0, 0, ships[1]), true, "his stop of his ship"},
        {Cmd(CMD_ROUTE_STOP_EDIT, t.stop[0], 0, 0, ships[1]), false, "the host's stop named with his ship"},
        {Cmd(CMD_ROUTE_EDIT, ships[1], t.stop[1], t.stop[1]), true, "a stop of his ring"},
        {Cmd(CMD_ROUTE_EDIT, ships[1], t.stop[1], t.stop[0]), false, "behind the host's stop"},
        {Cmd(CMD_ROUTE_EDIT, ships[1], t.stop[0], t.stop[1]), false, "the host's stop into his ring"},
        {MakeImpoundCommand(t.loan[1], t.letter[1], false), true, "impound his own debtor"},
        {MakeImpoundCommand(t.loan[0], t.letter[1], false), false, "impound the host's debtor"},
        {Cmd(CMD_MISSION_ENTRY, 0, 0, 5, t.letter[0]), false, "the host's letter"},
        {Cmd(CMD_MISSION_ENTRY, 0, 0, 5, t.letter[1]), false, "his letter, but no mission's"},
        {Cmd(CMD_SCHEDULE_BURGLARY), false, "a burglary is the host's draw"},
        {MakeAccuseCommand(0, 5, 256, 0), false, "an accusation is the host's draw"},
        {MakeAccuseCommand(1, 5, 256, 0), false, "even of himself"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MaySendCommand(c.command, 1, 1), c.client) << c.what;
        EXPECT_TRUE(MaySendCommand(c.command, 0, 0)) << c.what << " (host)";
    }
    // A stop two merchants' ships share is nobody's to change alone.
    g_FleetManager.ships[ships[0]].routeStop = t.stop[1];
    // The lookup answers -1 both for a stop nobody uses and for one used by two merchants, so a
    // single comparison with the sender refuses either.
    EXPECT_EQ(RouteStopOwner(t.stop[1]), -1);
    EXPECT_FALSE(MaySendCommand(MakeRouteStopFlagsCommand(t.stop[1], 1), 1, 1));
}

TEST_F(CommandSendersTest, TheTownsOfficeActsOnlyThroughItsLordMayor) {
    // The guard, the smithy's weapon and the prince's present are the Lord Mayor's business.
    const GameCommand commands[] = {Cmd(CMD_FORM_GUARD, 0, 1), Cmd(CMD_DISBAND_GUARD, 2, 1),
                                    Cmd(CMD_SMITHY_GOOD, 1, 21), Cmd(CMD_PRINCE_PRESENT, 1, 500)};
    struct Case {
        uint8_t mayor;
        bool client;
        const char* what;
    };
    // 250 lies beyond the merchants of this world, so it stands for an office holder who is no
    // player. The client must not pass in that case either.
    for (const Case& c : {Case{1, true, "the client is Lord Mayor"}, Case{0, false, "the host's merchant is"},
                          Case{250, false, "a councillor is"}}) {
        g_World.towns[1].lordMayor = c.mayor;
        // All four commands name town 1, the guard commands in their second parameter and the
        // other two in their first, so changing that town's Lord Mayor changes the answer for each
        // of them.
        for (const GameCommand& command : commands) {
            EXPECT_EQ(MaySendCommand(command, 1, 1), c.client) << c.what << ", command " << command.type;
            EXPECT_TRUE(MaySendCommand(command, 0, 0)) << c.what << " (host)";
        }
    }
    // Another town's office is not his.
    g_World.towns[1].lordMayor = 1;
    g_World.towns[0].lordMayor = 0;
    EXPECT_FALSE(MaySendCommand(Cmd(CMD_PRINCE_PRESENT, 0, 500), 1, 1));
    EXPECT_FALSE(MaySendCommand(Cmd(CMD_PRINCE_PRESENT, 7, 500), 1, 1)) << "no such town";
}

TEST_F(CommandSendersTest, OfficesTheScreensOfferAreCheckedForClientsToo) {
    CTown& council = g_World.towns[1];
    // Town 1 gets bit 0x40 and town 0 loses it, since 0xE0 covers 0x40. The two towns thus differ
    // in it whatever CreateTowns left in their flags.
    council.flags |= 0x40u;
    CTown& managed = g_World.towns[0];
    managed.flags &= ~0xE0u;
    CMerchant& client = g_World.merchants[1];
    struct Case {
        GameCommand command;
        uint8_t mayor, stage, alderman;
        bool allowed;
        const char* what;
    };
    const GameCommand take = Cmd(CMD_TOWN_TREASURY, 1, 1, 0, 5000);
    // The motion and the tax differ only in the third argument, the town: 1 is the town with a
    // council, 0 the one without.
    const GameCommand motion = MakeCouncilMatterCommand(0, 0, 1, 3, 8, 0, 1);
    const GameCommand tax = MakeCouncilMatterCommand(0, 0, 0, 3, 8, 0, 1);
    const GameCommand diet = Cmd(CMD_CALL_DIET, 0, 3, 2);
    const Case cases[] = {
        {take, 1, 0, 255, true, "the Lord Mayor takes gold"},
        {take, 0, 0, 255, false, "a take by one who is not Lord Mayor"},
        {motion, 0, 4, 255, true, "a councillor proposes"},
        {motion, 0, 3, 255, false, "a proposal from below the council"},
        {tax, 1, 4, 255, false, "a tax in a town headed by another"},
        {diet, 0, 0, 1, true, "the Alderman calls a Hanse day"},
        {diet, 0, 0, 0, false, "a Hanse day called by one who is not Alderman"},
        {diet, 0, 0, 255, false, "a Hanse day while a councillor is Alderman"},
    };
    for (const Case& c : cases) {
        // Each case sets every office afresh, so no row depends on the one before it. In the
        // proposals the client sits at stage 4 or 3 of town 1, and 4 is the lowest of the two that
        // may propose.
        council.lordMayor = c.mayor;
        managed.lordMayor = 0;
        client.careerStage[1] = c.stage;
        g_World.alderman = c.alderman;
        EXPECT_EQ(MaySendCommand(c.command, 1, 1), c.allowed) << c.what;
        EXPECT_TRUE(MaySendCommand(c.command, 0, 0)) << c.what << " (host)";
    }
    // The head of a town without a council sets its tax himself.
    managed.lordMayor = 1;
    // This is the very command the loop refused. The last case left the client at stage 0 and
    // without the Alderman's office, so heading town 0 is what lets it pass.
    EXPECT_TRUE(MaySendCommand(tax, 1, 1));
    EXPECT_TRUE(MayProposeCouncilMatter(0, 1));
    EXPECT_FALSE(MayProposeCouncilMatter(7, 1)) << "no such town";
}

TEST_F(CommandSendersTest, HostOnlyRowsCoverTheSetUp) {
    // The parameters are all 0 here, so the answer rests on the type alone. Creating a player's
    // merchant is not listed, as a client may send that while the set-up awaits it.
    for (uint32_t type : {CMD_RESET_GAME, CMD_ADD_TOWN, CMD_TOWN_NAME, CMD_POPULATE_MERCHANTS,
                          CMD_MERCHANT_IN_TOWN, CMD_CREATE_MERCHANTS, CMD_END_CONDITION, CMD_EXPEDITION_GOAL,
                          CMD_PRODUCTION_ORDER, CMD_CREATE_OWN_MERCHANTS, CMD_PREPARE_MERCHANTS,
                          CMD_STATE_CHECK, CMD_LOBBY_SLOTS, CMD_ASSIGN_MERCHANTS})
        EXPECT_TRUE(IsHostOnlyCommand(Cmd(type))) << type;
    for (uint32_t type : {CMD_SAIL_SHIP, CMD_KONTOR_BUY, CMD_LOBBY_CHAT, CMD_FIRST_NAME_PIECE})
        EXPECT_FALSE(IsHostOnlyCommand(Cmd(type))) << type;
}
} // namespace
