// Letters composed from the bytes their real writers post: the event or command runs, the letter
// it leaves in the queue is composed, and the names, towns, dates, amounts and captions must be
// the ones the writer meant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "commands/GameCommand.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "commands/handlers/LoanCommands.h"
#include "commands/handlers/MilitaryCommands.h"
#include "commands/handlers/ShipCommands.h"
#include "events/AuctionEvents.h"
#include "events/EventQueue.h"
#include "events/LeagueFleetEvents.h"
#include "events/LetterLayouts.h"
#include "events/MessageQueue.h"
#include "events/TownLogicEvents.h"
#include "fleet/AutoRoute.h"
#include "fleet/Convoy.h"
#include "fleet/PersonRecord.h"
#include "fleet/PirateNest.h"
#include "fleet/PrinceRelations.h"
#include "seabattle/BattleTestSupport.h"
#include "seabattle/TownBattle.h"
#include "seabattle/TownShipActor.h"
#include "sidemenus/LetterComposer.h"
#include "support/FleetBuilders.h"
#include "support/TempDir.h"
#include "world/BuildingTypes.h"
#include "world/ExpeditionTrade.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/MissionCatalogue.h"
#include "world/PlotMapTestSupport.h"
#include "world/Town.h"
#include "world/TradeOffer.h"

#include "MissionAssembler.h"

namespace {

constexpr uint8_t kMe = 0;
constexpr uint8_t kOther = 1;
constexpr uint8_t kHome = 2;
constexpr uint8_t kNews = 255; // the public news rather than a merchant's letters

// The name helpers read the same global lists as the game code, so expectations are written as
// indices. A letter that swaps two fields then shows a different name and fails.
std::string FirstName(uint32_t i) {
    return g_NameLists.GetFirstName(i);
}
std::string FamilyName(uint32_t i) {
    return g_NameLists.GetFamilyName(i);
}
std::string TownName(uint32_t i) {
    return g_NameLists.townNameOf[i];
}

// Builds a battle world with three merchants and offers helpers that run the real event or command
// code, find the letter it left and compose or answer it.
class LetterWritersTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpBattleWorld();
        g_EventQueue.Clear();
        g_MessageQueue.Reset();
        // Day index 40 of 1301, which is 10 February, sixteen ticks into the day. The date fields
        // are derived from the tick, so UpdateDate has to follow whenever the tick is set by hand
        // and the date matters.
        g_World.tick = 1301 * TICKS_PER_YEAR + 40 * TICKS_PER_DAY + 16;
        g_World.UpdateDate();
        // Merchant 0 is named 3 4, merchant 1 is 5 6 and merchant 2 is 7 8. No index is used
        // twice, so a first name taken for a family name, or one merchant for another, cannot pass
        // unnoticed.
        const uint8_t names[3][2] = {{3, 4}, {5, 6}, {7, 8}};
        for (uint32_t m = 0; m < 3; ++m) {
            CMerchant& merchant = g_World.merchants[m];
            merchant.firstName = names[m][0];
            merchant.familyName = names[m][1];
            merchant.cash = 1000000;
        }
        g_World.merchants[kMe].homeTown = kHome;
        // The first two merchants are made human, which leaves merchant 2 as the one computer
        // player that some news needs.
        g_World.merchants[kMe].aiKind = 0;
        g_World.merchants[kOther].aiKind = 0;
        g_Session.localMerchantIndex = kMe;
    }
    // Missions, events and letters live in globals, so they are emptied before the worlds that
    // they refer to are taken down.
    void TearDown() override {
        g_EventQueue.Clear();
        g_MessageQueue.Reset();
        g_MissionCatalogue.Clear();
        TearDownBattleWorld();
        TearDownMerchantWorld();
    }

    // The newest letter of the type in the merchant's list.
    static uint16_t Newest(uint8_t merchant, uint8_t type) {
        // Walks the list from its head along the next links. New letters go in at the head, so the
        // first match is the newest one. LETTER_NONE means that no such letter exists, which the
        // callers assert against.
        const uint16_t head =
            merchant == kNews ? g_MessageQueue.GetGeneralHead() : g_World.merchants[merchant].letterListHead;
        for (uint16_t l = head; l != LETTER_NONE;) {
            const PlayerMessage* m = g_MessageQueue.GetMessage(l);
            // A link that leads to no message ends the walk, and the result is then "not found"
            // rather than a null access.
            if (!m) break;
            if (m->type == type) return l;
            l = m->next;
        }
        return LETTER_NONE;
    }
    // Composes the letter as it stands in the queue, with its real slot and the current world
    // tick. Deadlines are judged against that tick, so a test that moves the clock changes which
    // captions appear. A slot without a message yields an empty result.
    static ComposedLetter Compose(uint16_t letter) {
        ComposedLetter out;
        const PlayerMessage* l = g_MessageQueue.GetMessage(letter);
        if (!l) return out;
        LetterContext context;
        context.slot = letter;
        context.rowDate = "";
        context.worldTick = g_World.tick;
        EXPECT_TRUE(ComposeLetter(*l, context, out)) << int(l->type);
        return out;
    }
    static void Answer(uint16_t letter, int32_t choice) {
        GameCommand c;
        // The queue translates the letter and the index of the chosen button, counted from 0, into
        // the command the game would send. A letter that cannot be answered this way fails here,
        // before an unfilled command is run.
        ASSERT_TRUE(g_MessageQueue.BuildAnswerCommand(letter, choice, c));
        c.Execute();
    }
    static std::string Ship(uint16_t ship) {
        return g_NameLists.GetShipName(g_FleetManager.ships[ship].nameIndex);
    }
    // The player as Alderman calls a Hanse Day on the topic over the pirates sighted in town 4.
    static void CallDiet(uint32_t topic) {
        // The command is given by the player, so he has to hold the office while it runs. The last
        // line of the function sets the office back to 255, no merchant, so that later rows do not
        // inherit it.
        g_World.alderman = kMe;
        g_World.aldermanSeatTown = 1;
        uint16_t reason = EVENT_NONE;
        // Due a hundred days ahead so that the reason is still pending when the command refers to
        // it by slot.
        ScheduledEvent* e =
            g_EventQueue.Schedule(g_World.tick + 100 * TICKS_PER_DAY, EREIGNIS_HANSETAGGRUND, &reason);
        ASSERT_NE(e, nullptr);
        e->SetU32(8, g_World.tick);
        e->SetU8(18, 4);
        e->SetU8(19, 2);
        // The command receives the slot of the reason event, not the event itself, together with
        // the topic: 0 is the pirate fleet and 2 the boycott in the tests that call this.
        command_detail::Make(CMD_CALL_DIET, 0, reason, topic).Execute();
        g_World.alderman = 255;
    }

    // The merchant's ship attacks the pirate hideout of slot 1, whose pirates are captained by
    // 13 14, and side `winner` wins.
    static void NestBattle(uint8_t winner, uint8_t attacker) {
        // The table is emptied before and after the battle, so the one created here neither meets
        // an older battle nor outlives the hideout it refers to.
        g_BattleTable.Reset();
        CFleetManager& fm = g_FleetManager;
        fm.townAttacks[1] = std::make_unique<CPirateNest>();
        CPirateNest& nest = *fm.townAttacks[1];
        nest.Setup(7, 1, 0);
        // Follows the chain of ships that starts at the hideout's first ship; an index at or above
        // the ship count ends it. Every captain gets the same name, so it does not matter which of
        // them the news picks.
        for (uint16_t s = nest.firstShip; s < fm.GetShipCount(); s = fm.ships[s].next)
            if (PersonRecord* captain = fm.GetPerson(fm.ships[s].captain)) {
                captain->firstName = 13;
                captain->familyName = 14;
            }
        const uint16_t ship = MakeBattleShip(attacker, 2, 600, 400, 12, 4, 60);
        auto* b = static_cast<CShownSeaBattle*>(g_BattleTable.GetBattle(g_BattleTable.CreateShownBattle()));
        ASSERT_NE(b, nullptr);
        // The target value 253 stands for the hideout in slot 1, where a town battle passes a town
        // index. The assertion after it confirms that the battle was set up as one against a
        // hideout.
        b->SetUp(ship, 253);
        ASSERT_TRUE(b->IsNest());
        b->decisionCountdown[0] = 0;
        // The outcome is forced instead of fought: side 0 is the attacker and side 1 the defender,
        // so a winner of 1 means the attack was beaten off. Finish posts the news that the tests
        // then read.
        b->Finish(winner);
        g_BattleTable.Reset();
        fm.townAttacks[1].reset();
    }
    // A mission running the given script, before its closing "stop": the player is merchant r1,
    // town 3 is r7, r6 a day ahead and r9 now. Returns the mission's event slot.
    static uint16_t RunMission(const std::string& body) {
        // The prologue gives the script bodies fixed registers to use: r1 the player, r7 town 3,
        // r6 one day ahead and r9 the present. A body may overwrite them, as the test that asks
        // about other merchants does with r1.
        const MissionAssembly a = AssembleMission("registers 16\n"
                                                  "        set r1, 0\n"
                                                  "        set r7, 3\n"
                                                  "        set r5, 1\n"
                                                  "        later r5, r6\n"
                                                  "        now r9\n" +
                                                  body + "        stop\n");
        // A script error is reported with its line number, counted in the assembled text and so
        // including the six prologue lines.
        EXPECT_TRUE(a.ok) << a.line << ": " << a.error;
        g_MissionCatalogue.Clear();
        MissionEntry entry;
        entry.text = a.bytes;
        entry.loaded = true;
        entry.number = 7;
        entry.uses = 1;
        g_MissionCatalogue.entries.push_back(entry);
        uint16_t slot = EVENT_NONE;
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_MISSION, &slot);
        // The reference counts from one: with a single entry in the catalogue the value stored is
        // 1, the size of the list after the entry was added.
        e->SetU32(MISSION_TEXT_REF, static_cast<uint32_t>(g_MissionCatalogue.entries.size()));
        e->SetU16(MISSION_NUMBER, 7);
        // Sixteen words, to match the "registers 16" of the prologue; word n of the event is
        // register rn, which is how the tests read results back.
        std::vector<uint32_t> words(16, 0);
        g_EventQueue.SetMissionWords(slot, words.data(), 16);
        // Runs the script at once, until it stops or waits. The slot returned below is useful to a
        // caller whose script is still waiting, which is why those scripts end in a loop that
        // holds them.
        g_EventQueue.Dispatch(g_World.tick);
        return slot;
    }

    TempDir dir;
};

TEST_F(LetterWritersTest, EachLetterNamesWhatItsWriterMeant) {
    // One row of the table: how to bring a letter about, whose list it lands in, and what its text
    // and buttons must show. The text is searched for fragments, while the captions must match
    // exactly.
    struct Case {
        const char* what;
        uint8_t merchant;
        uint8_t type;
        std::function<void()> write;
        std::vector<std::string> shows;
        std::vector<std::string> captions;
    };
    // Months count from zero in this call, so 2 is March. The 40 extra ticks put the time inside
    // the day, and the letter still has to print 17 March.
    const uint32_t due = GetTickFromDate(17, 2, 1301) + 40; // 17 March
    // The due tick is captured by value. The queue is reset first, so the request found afterwards
    // is the one written here.
    auto loanRequest = [due] {
        g_MessageQueue.Reset();
        // Five different amounts reveal any mix-up of the goods. Read against the expected text,
        // the order of the arguments is timber 20, grain 30, iron goods 40, pitch 50 and beer 60,
        // while the letter lists beer first and grain last.
        MakePrinceLoanOfferCommand(20, 30, 40, 50, 60, 1, kMe, 3, due).Execute();
    };
    const std::string loanGoods = "60\\B beer, 40\\B iron goods, 20\\L timber, 50\\B pitch and 30\\L grain";
    uint16_t travellerShip = 0;
    // Declared outside the lambdas that capture it by reference, because the rows call those
    // lambdas later, while this function is still running.
    uint16_t captainShip = 0;
    // Another merchant's captain, named 11 12, on a ship in port that `prepare` may change; the
    // player tries to hire him away for `offer`.
    auto poach = [&captainShip](uint32_t offer, const std::function<void(CShip&)>& prepare) {
        captainShip = MakePortShip(kOther, 2);
        // Runs before the captain's record is looked up, so that a row can change the ship first.
        // The rows use it to set the level that decides whether the captain will talk, or the name
        // shown in his letter.
        prepare(g_FleetManager.ships[captainShip]);
        const uint16_t record = g_FleetManager.ships[captainShip].captain;
        g_FleetManager.pirates[record].firstName = 11;
        g_FleetManager.pirates[record].familyName = 12;
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_KAPITAEN_ABWERBEN);
        // The event carries the ship, the captain's record, the sum offered and the merchant who
        // tries to hire him away. Dispatching it at the current tick makes the captain answer
        // immediately.
        e->SetU32(8, captainShip);
        e->SetU32(12, record);
        e->SetU32(16, offer);
        e->SetU32(20, kMe);
        g_EventQueue.Dispatch(g_World.tick);
    };
    // The player's ship named 30, captained by 11 12, comes back to the first stop of its route in town 3
    // with the given balance of the round; the stop neither buys nor sells.
    auto routeReport = [](int32_t balance) {
        // The route store is global. It is freed before and after, so the stop allocated below
        // belongs to this report alone.
        g_RouteStore.Free();
        CShip& ship = g_FleetManager.ships[MakePortShip(kMe, 3)];
        ship.nameIndex = 30;
        PersonRecord* captain = g_FleetManager.GetPerson(ship.captain);
        captain->firstName = 11;
        captain->familyName = 12;
        const uint16_t stop = g_RouteStore.AllocStop();
        AutoRouteStop& s = g_RouteStore.stops[stop];
        s.town = 3;
        // The report belongs to the end of a round, and the flag marks this stop as the place
        // where a round begins and ends.
        s.flags = ROUTESTOP_FIRST;
        // With all prices at zero nothing is traded at the stop, so the balance set below reaches
        // the letter unchanged.
        for (int32_t& price : s.price)
            price = 0;
        ship.routeStop = stop;
        ship.routeFlags = SHIPROUTE_ACTIVE;
        // The sign picks the sentence: 777 is reported as a profit, -350 as a loss of 350.
        ship.tradeBalance = balance;
        g_RouteStore.TradeAtStop(ship, nullptr);
        g_RouteStore.Free();
    };
    // The other merchant's hulk attacks town 0, defended by a tower and the player's ship hired
    // as its outrigger, and the battle ends with side `winner` the victor. The town's bank holds
    // 50000, all of which a plunder takes.
    // A networked battle between two players is fought by the machines, each side then reading
    // its report as a letter.
    auto townBattle = [](uint8_t winner, bool outriggerFled, bool networked = false) {
        g_BattleTable.Reset();
        CTown& t = g_World.towns[0];
        // The whole treasury goes to the victor, so the news of a plundered town must name exactly
        // 50000.
        t.treasury = 50000;
        t.classes[CLASS_RICH] = 1000;
        // Remembered so that the list can be put back at the end. The tower is pushed onto its
        // front below, with the old head as its successor.
        const uint16_t defences = t.defencesHead;
        const uint16_t attacker = MakeBattleShip(kOther, 3, 200, 300, 12, 4, 60);
        // The player's ship becomes the town's outrigger, and this is what makes him a party to
        // the battle whose name the news and letters carry.
        t.hiredShip = MakeBattleShip(kMe, 1, 200, 300);
        const uint16_t tower = t.AllocBuildingEntry();
        t.buildings[tower] = BuildingEntry{60, 110, 255, '0', t.defencesHead, 0, 3};
        t.defencesHead = tower;
        auto* b = static_cast<CShownSeaBattle*>(g_BattleTable.GetBattle(g_BattleTable.CreateShownBattle()));
        ASSERT_NE(b, nullptr);
        // Set just while the battle is being set up and removed directly afterwards. The battle
        // has taken note of it by then, and the flag must not leak into the rows that follow.
        if (networked) g_Session.flags |= SESSION_NETWORKED;
        b->SetUp(attacker, 0);
        g_Session.flags &= ~uint32_t{SESSION_NETWORKED};
        ASSERT_FALSE(b->over);
        // Marks the first actor of the defending side as gone, which is the outrigger that fled.
        // The town then blames the player instead of thanking him.
        if (outriggerFled) b->GetActor(b->firstActorSide1)->flags |= ACTOR_GONE;
        b->decisionCountdown[0] = 0;
        // With side 0 the town is plundered, with side 1 the attack is beaten back. An assertion
        // that fails earlier in this lambda returns from the lambda alone; the row then fails when
        // it finds no letter.
        b->Finish(winner);
        g_BattleTable.Reset();
        // The town is used again by other rows, so the outrigger and the tower are unlinked from
        // it here.
        t.hiredShip = 0xFFFF;
        t.defencesHead = defences;
    };
    // The player is the Alderman, seated in town 1, and town 3's export tax on beer calls for a
    // Hanse Day; `since` ticks have passed since it was imposed.
    auto dietReason = [](uint32_t since) {
        // Saved and put back at the end, because rows after this one count on whoever held the
        // office before.
        const uint8_t alderman = g_World.alderman, seat = g_World.aldermanSeatTown;
        g_World.alderman = kMe;
        g_World.aldermanSeatTown = 1;
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_HANSETAGGRUND);
        // The age of the reason decides the letter. With 256 ticks to a day, the rows use 0 for
        // the first announcement, 2560 or ten days for the reminder, and 5120 or twenty days for
        // the reproach.
        e->SetU32(8, g_World.tick - since);
        e->SetU8(12, 0);
        e->SetU8(18, 3);
        e->SetU8(19, 0);
        e->SetU8(20, GOOD_BEER);
        g_EventQueue.Dispatch(g_World.tick);
        g_World.alderman = alderman;
        g_World.aldermanSeatTown = seat;
    };
    // A pirate convoy at sea led by a ship the player commissioned, its captain 11 12, boards the
    // other merchant's crayer named 31.
    auto pirateCapture = [] {
        CFleetManager& fm = g_FleetManager;
        // The lead ship and its mate have different parts: the mate does the boarding, while the
        // letter has to name the captain of the leader.
        uint16_t lead = 0, mate = 0;
        fm.CreateShip(lead, 1, SHIPKIND_OWNERLESS);
        fm.CreateShip(mate, 1, SHIPKIND_OWNERLESS);
        for (uint16_t k : {lead, mate}) {
            fm.ships[k].crew = 20;
            fm.ships[k].maxCondition = fm.ships[k].condition = 500;
        }
        CShip& leader = fm.ships[lead];
        // An ownerless ship remembers here who commissioned it. That merchant receives the letter
        // about his share, although the ship is no longer his.
        leader.formerOwner = kMe;
        leader.captain = fm.CreatePirate(0);
        fm.pirates[leader.captain].firstName = 11;
        fm.pirates[leader.captain].familyName = 12;
        leader.next = fm.seaShipsHead;
        fm.seaShipsHead = lead;
        fm.DetachShip(lead);
        fm.UnlinkFromPortList(lead);
        CConvoy* c = fm.CreateConvoy(fm.activeConvoysHead, lead);
        // Ships refer to their convoy by index, so the pointer returned is turned into its
        // position in the convoy array.
        const uint16_t ci = static_cast<uint16_t>(c - fm.convoys.get());
        c->owner = leader.owner;
        c->leader = lead;
        c->town = leader.currentTown;
        leader.convoy = ci;
        // A ship has a single next link for whichever list it is in. It has to leave the port list
        // before the link is used for the convoy, or the port list would run on into the convoy's
        // ships.
        fm.UnlinkFromPortList(mate);
        fm.ships[mate].next = c->firstShip;
        c->firstShip = mate;
        fm.ships[mate].convoy = ci;

        const uint16_t prize = MakePortShip(kOther, 1);
        CShip& b = fm.ships[prize];
        b.nameIndex = 31;
        // Links the prize into its owner's fleet and raises his two ship counters, so that they
        // agree when the capture takes the ship away from him.
        b.nextOfOwner = g_World.merchants[kOther].firstShip;
        g_World.merchants[kOther].firstShip = prize;
        ++g_World.merchants[kOther].activeShips;
        ++g_World.merchants[kOther].shipCount;
        // The same change of lists by hand: out of the port list, onto the front of the list of
        // ships at sea, then the state and town fields to match.
        fm.UnlinkFromPortList(prize);
        b.next = fm.seaShipsHead;
        fm.seaShipsHead = prize;
        b.state = SHIP_AT_SEA;
        b.currentTown = TOWN_NONE;
        // Positions are fixed point with sixteen fraction bits, so this is 500 in whole map units.
        // The cast fixes the width of the value before it is shifted.
        b.posX = b.posY = int32_t{500} << 16;
        b.cargo[0] = 2000;
        // The captor passed is the mate, not the leader, so the letter is right only if the
        // captain is looked up through the convoy.
        MakeCaptureShipCommand(mate, prize).Execute();
    };
    // The player's ship attacks the pirate hideout of nest slot 1, whose captains are all named
    // 13 14, and the battle ends with side `winner` the victor.
    auto nestBattle = [](uint8_t winner) { NestBattle(winner, kMe); };
    // Assigned inside a row and captured by reference, so it has to live as long as the table
    // does.
    uint16_t plunderShip = 0;
    // A cart convoy of the player's from town 1 to town 3, at the given stage of its trip, with
    // the share of its load the robbers take.
    auto wagon = [](uint8_t stage, uint8_t robbed, bool besieged, uint8_t siegedTown = 3) {
        // The player needs a trading office at the destination for the convoy to deliver to;
        // asking again for one that exists is what repeated calls of this lambda do.
        g_World.GetOrCreateKontor(kMe, 3, true);
        // Which town is besieged changes the letter: the destination makes the convoy turn back or
        // break up, depending on the stage, and the town of departure keeps it from setting out.
        if (besieged) g_World.towns[siegedTown].flags |= TOWN_BESIEGED_LAND;
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, 12);
        e->SetU8(8, 1);
        e->SetU8(9, 3);
        e->SetU8(10, kMe);
        // Two values share the byte: the lowest bit is set and the robbers' percentage sits above
        // it. For 50 that is 50 * 2 + 1 = 101. The shift binds tighter than the bitwise or, so no
        // parentheses are needed.
        e->SetU8(11, static_cast<uint8_t>(1 | robbed << 1));
        e->SetU16(18, 10);
        e->SetU8(20, 24); // no goods
        e->SetU8(21, stage);
        g_EventQueue.Dispatch(g_World.tick);
        // Cleared whether or not it was set above, so no later row meets a besieged town by
        // accident.
        g_World.towns[siegedTown].flags &= ~uint32_t{TOWN_BESIEGED_LAND};
    };
    // A loan of 5000 in town 3 repaid on 17 March, its notice pending.
    // A repayment tick past the day's start is a citizen who cannot pay.
    auto loan = [](uint8_t lender, uint8_t borrower, uint32_t defaults = 0) {
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_KREDITE);
        e->SetU32(8, 5000);
        // The notice prints the day alone, so the one extra tick used for a citizen who cannot pay
        // does not change the date, 17 March, that the letter shows.
        e->SetU32(12, GetTickFromDate(17, 2, 1301) + defaults);
        // 255 in place of a merchant is somebody who is not one: as the borrower a citizen of the
        // town, as the lender whoever lends there. The player is on one side or the other
        // depending on the row.
        e->SetU8(16, lender);
        e->SetU8(17, borrower);
        e->SetU8(18, 1);
        e->SetU8(20, 3);
        g_EventQueue.Dispatch(g_World.tick);
    };
    // A burglar hired by the player breaks into the other merchant's kontor in town 3 (ten
    // warehouses, no guards), his luck deciding how it ends.
    auto burglary = [](uint16_t luck) {
        CKontor* k = g_World.GetOrCreateKontor(kOther, 3, true);
        ASSERT_NE(k, nullptr);
        // Capacity and guards are inputs to the burglar's chances, so they are fixed here and the
        // luck value alone separates the outcomes: 1000 succeeds, 300 fails and 50 gets him
        // caught.
        k->storageCapacity = 2050;
        k->guards = 0;
        // With nothing in stock the loot can be nothing but gold, and the amounts in the two
        // letters follow from the victim's cash alone.
        for (int32_t& s : k->goods.stock)
            s = 0;
        // Eight in a hundred of this is 8000, the figure in the victim's letter, and half of that,
        // 4000, is the client's share.
        g_World.merchants[kOther].cash = 100000;
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_EINBRECHER);
        e->SetU16(8, luck);
        e->SetU8(10, kMe);
        e->SetU8(11, 3);
        e->SetU8(12, kOther);
        g_EventQueue.Dispatch(g_World.tick);
    };
    // The player's trial in town 2 for a deed in town 3 against the other merchant, the player
    // holding the given council seats of both towns.
    auto trial = [](uint8_t kind, uint8_t seats) {
        // Both towns get the same seats: the first ones belong to the player and the rest to
        // nobody, written as 255. One seat is enough for the acquittal row; with none he is found
        // guilty.
        for (uint8_t town : {uint8_t{2}, uint8_t{3}})
            for (uint8_t i = 0; i < 4; ++i)
                g_World.towns[town].boughtVotes[i] = i < seats ? kMe : 255;
        g_World.towns[kHome].flags &= ~0x20000u;
        // The fine depends on what the company is worth. At zero it falls to the smallest fine,
        // which is the 500 the verdict is expected to name.
        g_World.merchants[kMe].companyValue = 0;
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_ANKLAGE);
        e->SetU8(8, kMe);
        e->SetU8(9, 3);
        e->SetU8(10, kOther);
        e->SetU8(11, 2);
        // The kind of deed selects the wording: 0 is dealing with lawless men and 3 a paid
        // burglary, which also names the victim.
        e->SetU8(16, kind);
        e->SetU8(17, 1);
        e->SetU16(18, 100);
        e->SetU16(20, 5);
        g_EventQueue.Dispatch(g_World.tick);
    };
    // The player's delivery order of five deliveries of beer to town 3 at 100 each, falling due.
    auto delivery = [](uint16_t shortfall) {
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_LIEFERUNG);
        e->SetU8(8, 3);
        e->SetU8(9, GOOD_BEER);
        // Zero means that everything was delivered and earns the bonus, 5 deliveries at 100 each,
        // so 500. A shortfall of 2 brings the letter of complaint instead.
        e->SetU16(16, shortfall);
        e->SetU16(18, 5);
        e->SetU16(20, 100);
        e->SetU8(22, kMe);
        e->SetU8(23, 1);
        g_EventQueue.Dispatch(g_World.tick);
    };
    // A traveller from town 1 who paid 1500 reaches town 4 on the player's ship, `late` ticks
    // after he had to be there.
    auto traveller = [](int32_t late) {
        const uint16_t ship = MakePortShip(kMe, 4);
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_REISENDER);
        e->SetU16(8, ship);
        e->SetU8(10, 1);
        e->SetU8(11, 4);
        e->SetU16(12, 1500);
        // Computed as signed so that a negative lateness puts the deadline into the future: -1000
        // is a thousand ticks still to go, 300 is a little over one day of 256 ticks too late.
        e->SetU32(16, static_cast<uint32_t>(static_cast<int32_t>(g_World.tick) - late));
        g_EventQueue.Dispatch(g_World.tick);
    };
    // A bad or good harvest around town 3, where the player has a kontor, at its phase.
    auto harvest = [](uint8_t phase, uint8_t bad) {
        // The farmers' letter goes to a merchant with an office near the harvest, so the player
        // must have one in town 3 before the event runs. The news for the chronicle comes from the
        // same event.
        g_World.GetOrCreateKontor(kMe, 3, true);
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_MISSERNTE);
        e->SetU8(8, phase);
        e->SetU8(9, bad);
        e->SetU8(16, 3);
        g_EventQueue.Dispatch(g_World.tick);
    };
    // The League's boycott (or blockade) of town 4 at the given stage, the player called on.
    auto measure = [](uint16_t type, uint8_t state) {
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, static_cast<uint8_t>(type));
        // Marks every merchant place as free. Without this the bytes would read as merchant 0, who
        // is the player, and he would seem to have been called already.
        for (uint32_t i = 8; i < 16; ++i)
            e->SetU8(i, 255);
        // At stage 0 the places stay free, because the event itself calls on the merchants then.
        // At later stages the player has to be on the list to be reproached or told of the end.
        if (state) e->SetU8(kMeasureMerchants, kMe);
        e->SetU8(kMeasureTown, 4);
        e->SetU8(kMeasureState, state);
        // No convoy has been gathered, which at stage 2 is the reason for the reproach that he
        // sent no ship.
        e->SetU16(kMeasureConvoy, 0xFFFF);
        g_EventQueue.Dispatch(g_World.tick);
    };
    // Town 4's action of the given kind with the player named, his ship `ship` (a name) saved.
    auto townAction = [](uint8_t kind, uint16_t ship, uint8_t points) {
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, 30);
        // The action is still within its time when it is dispatched, so what it does here follows
        // from its kind and the saved ship, not from having run out.
        e->SetU32(kActionLatestEnd, g_World.tick + TICKS_PER_WEEK);
        e->SetU8(kActionKind, kind);
        e->SetU8(kActionTown, 4);
        // A real name index gives the letter of thanks for saving that ship, or rather asks for
        // more such help; 0xFFFF means that no ship is recorded, and the hunt ends with its
        // reward.
        e->SetU16(kActionSaved, ship);
        e->SetU8(kActionPatience, 5);
        e->SetU8(kActionMerchant, kMe);
        e->SetU8(kActionPoints, points);
        g_World.merchants[kMe].politicalPoints = 10;
        g_EventQueue.Dispatch(g_World.tick);
    };
    // The player's wedding to a bride of 20 from town 4, named 0x85 13.
    auto wedding = [] {
        CMerchant& m = g_World.merchants[kMe];
        m.male = 1;
        // The time before which the family may not grow lies a week ahead, so the event deals with
        // the wedding alone.
        m.familyNotBefore = static_cast<int32_t>(g_World.tick + TICKS_PER_WEEK);
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_SPIELERHEIRAT);
        e->SetU32(8, g_World.tick);
        // The age is kept in days, so twenty years are 20 * 365 and the news prints 20.
        e->SetU16(12, 20 * 365);
        e->SetU8(14, 0);
        e->SetU8(16, 0x85);
        e->SetU8(17, 13);
        e->SetU8(18, 4);
        e->SetU8(21, kMe);
        g_EventQueue.Dispatch(g_World.tick);
    };
    // The other merchant offers the player 2000 in coin for 500, in town 3.
    auto moneyOffer = [] {
        // The sum offered and the price asked are different numbers, so a letter that confused
        // 2000 with 500 would fail. One command writes both letters, the offer to the receiver and
        // the copy to the sender, and two rows read one each.
        TradeOffer o;
        o.key = 77;
        o.price = 500;
        o.sender = kOther;
        o.receiver = kMe;
        o.town = 3;
        o.kind = OFFER_MONEY;
        o.SetMoneyAmount(2000);
        MakeTradeOfferCommand(o).Execute();
    };
    // The other merchant's crayer, named 6, goes under the hammer in town 1 at 5000, to the
    // given bidder.
    auto shipAuction = [](uint8_t leader) {
        const uint16_t ship = MakePortShip(kOther, 1);
        g_FleetManager.ships[ship].nameIndex = 6;
        // The ship is put into the state of one withdrawn from its owner's service before the
        // hammer falls; the sale event expects its item in that condition.
        g_FleetManager.ships[ship].state = SHIP_BOUGHT;
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_VERSTEIGERUNG);
        e->SetU16(AUCTION_EVENT_ITEMS, ship);
        // An auction has three places for items. The unused ones need the explicit end value,
        // since a zero would be read as item 0.
        e->SetU16(AUCTION_EVENT_ITEMS + 2, AUCTION_ITEM_NONE);
        e->SetU16(AUCTION_EVENT_ITEMS + 4, AUCTION_ITEM_NONE);
        e->SetU16(AUCTION_EVENT_PRICE, 5000);
        e->SetU8(AUCTION_EVENT_STATE, AUCTION_SALE);
        e->SetU8(AUCTION_EVENT_TOWN, 1);
        // The highest bidder decides which letter is written: another merchant buys, the owner
        // himself buys back, and 255 means that nobody bid.
        e->SetU8(AUCTION_EVENT_LEADER, leader);
        g_EventQueue.Dispatch(g_World.tick);
    };
    // The player's public convoy from town 1, led by his ship named 6, has come to town 4 with
    // a laden ship of the other merchant's.
    auto convoyArrives = [] {
        const uint16_t leader = MakePortShip(kMe, 4);
        g_FleetManager.ships[leader].nameIndex = 6;
        const uint16_t escorted = MakePortShip(kOther, 4);
        // The escort is paid for protecting goods, so the second ship needs a cargo of some value
        // for the fee and the bonus to arise.
        g_FleetManager.ships[escorted].cargoValue = 20000;
        const uint16_t ci = MakePortConvoy({leader, escorted}, 4);
        CConvoy& c = g_FleetManager.convoys[ci];
        c.fromTown = 1;
        c.toTown = 4;
        // Ending the convoy in its port of destination settles the escort: the leader's owner gets
        // the bonus letter and the owner of the escorted ship the bill.
        g_FleetManager.DissolveConvoy(ci);
    };
    // The other merchant's gabled house in town 3 goes under the hammer at 5000 to the bidder.
    auto houseAuction = [](uint8_t leader) {
        CTown& t = g_World.towns[3];
        // The seller needs an office in the town to own a house there, so it is created before the
        // building entry is filled in.
        ASSERT_NE(g_World.GetOrCreateKontor(kOther, 3, true), nullptr);
        const uint16_t entry = t.AllocBuildingEntry();
        BuildingEntry* b = t.GetBuildingEntry(entry);
        ASSERT_NE(b, nullptr);
        // Type 24 is the one the letters call "Gabled House"; the name in the text comes from this
        // number.
        b->type = 24;
        b->owner = kOther;
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_HAUS_VERSTEIGERUNG);
        e->SetU16(AUCTION_EVENT_ITEMS, entry);
        e->SetU16(AUCTION_EVENT_ITEMS + 2, AUCTION_ITEM_NONE);
        e->SetU16(AUCTION_EVENT_ITEMS + 4, AUCTION_ITEM_NONE);
        e->SetU16(AUCTION_EVENT_PRICE, 5000);
        e->SetU8(AUCTION_EVENT_STATE, AUCTION_SALE);
        e->SetU8(AUCTION_EVENT_TOWN, 3);
        e->SetU8(AUCTION_EVENT_LEADER, leader);
        g_EventQueue.Dispatch(g_World.tick);
    };
    // An Alderman's task of the given kind for the player, begun or not; the Alderman is the
    // seat town's council member named 20 21.
    auto aldermanTask = [](uint8_t kind, bool begun, bool late = true) {
        // 255 means that the Alderman is no merchant. His name is then taken from the council of
        // the seat town, which is why the first council place there is given the name 20 21.
        g_World.alderman = 255;
        g_World.aldermanSeatTown = 1;
        g_World.towns[1].lordMayor = 255;
        g_World.towns[1].councilFirstNames[0] = 20;
        g_World.towns[1].councilFamilyNames[0] = 21;
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_ELDERMANNAUFGABE);
        // For a task under way this is the last tick to finish it. The present tick makes it
        // overdue at once; a year ahead leaves time, so a completed task is recognised as done.
        e->SetU32(8, late ? g_World.tick : g_World.tick + TICKS_PER_YEAR); // a begun task's deadline
        e->SetU8(12, kind);
        e->SetU8(13, kMe);
        // A task not yet begun makes the event send the order; one that has begun makes it check
        // for success or failure.
        e->SetU8(15, begun ? 1 : 0);
        e->SetU8(16, 1);
        e->SetU8(17, 4);
        // The pirate to be stopped is named 22 23, kept distinct from the Alderman's 20 21,
        // because the letter of failure shows both names.
        e->SetU8(18, 22);
        e->SetU8(20, 23);
        e->SetU8(22, 4);
        g_EventQueue.Dispatch(g_World.tick);
    };
    // Drops the slot that RunMission returns; the rows look the letter up by its type and have no
    // use for it.
    auto mission = [](const std::string& body) { RunMission(body); };
    // The rows share one world and run in order. Queues and the player's cash are reset between
    // them, but towns, ships, offices and the clock keep what earlier rows did to them, so a row
    // has to set whatever its letter depends on.
    const Case cases[] = {
        {"the prince asks for a goods loan",
         kMe,
         BRIEFSINN_FUERST_KREDIT_FRAGE,
         loanRequest,
         {"lend us " + loanGoods + " for a few weeks", "deliver this order by 17 Mar."},
         {"Accept"}},
        {"the prince confirms the loan",
         kMe,
         BRIEFSINN_FUERST_KREDIT_ANGENOMMEN,
         [&] {
             // The confirmation exists only once the request is accepted, so the row writes the
             // request and then presses its first and only button.
             loanRequest();
             Answer(Newest(kMe, BRIEFSINN_FUERST_KREDIT_FRAGE), 0);
         },
         {"Meet my emissary by 17. Mar.", "hand the " + loanGoods + " over"},
         {}},
        {"a privateer's share of a plundered town",
         kMe,
         BRIEFSINN_PIRAT_ZAHLT_ANTEIL_STADT,
         [&] {
             CTown& t = g_World.towns[4];
             // With the goods emptied below, the treasury is what the town has to lose, and the
             // share in the letter, 6500, can be traced to these 10000.
             t.treasury = 10000;
             for (int32_t& s : t.goods.stock)
                 s = 0;
             plunderShip = MakeBattleShip(kOther, 0, 300, 300);
             CShip& s = g_FleetManager.ships[plunderShip];
             // The ship sails for somebody else now, but the former owner is the one who
             // commissioned the privateer and receives his share.
             s.formerOwner = kMe;
             s.nameIndex = 3;
             s.captain = g_FleetManager.CreatePirate(0);
             g_FleetManager.pirates[s.captain].firstName = 9;
             g_FleetManager.pirates[s.captain].familyName = 10;
             // Plundering is done by a convoy, so even a single ship is put into one, and its
             // convoy index is what PlunderTown is given.
             MakeBattleConvoy({plunderShip}, 0);
             CPrinceRelations& r = g_World.princeRelations[4];
             r.town = 4;
             uint32_t money = 0;
             uint16_t kontors = 0;
             ASSERT_TRUE(r.PlunderTown(money, kontors, s.convoy));
         },
         {"the town " + TownName(4) + " plundered", "amounts to 6500\\C",
          "Pirate captain " + FirstName(9) + " " + FamilyName(10) + " on the ship " +
              std::string(g_NameLists.GetShipName(3))},
         {}},
        {"a captain who is not for sale",
         kMe,
         BRIEFSINN_KAPITAEN_KEININERESSE,
         [&] { poach(100, [](CShip& ship) { ship.nameIndex = 4; }); },
         {"Able business man " + FirstName(3) + " " + FamilyName(4),
          FirstName(11) + " " + FamilyName(12) + ",\nCaptain of the " +
              std::string(g_NameLists.GetShipName(4))},
         {}},
        {"a captain who finds the offer too small",
         kMe,
         BRIEFSINN_KAPITAEN_ZUBILLIG,
         [&] {
             // The offer and the captain are the same as in the row where he accepts, 50000 and
             // level 0. What makes it too small here is that the player has just 1000 in cash.
             g_World.merchants[kMe].cash = 1000;
             poach(50000, [](CShip& ship) { ship.level = 0; });
         },
         {"Miser " + FirstName(3) + " " + FamilyName(4), FirstName(11) + " " + FamilyName(12)},
         {}},
        {"a captain who takes the offer",
         kMe,
         BRIEFSINN_KAPITAEN_BEWERBUNG,
         [&] { poach(50000, [](CShip& ship) { ship.level = 0; }); },
         {"Auspicious " + FirstName(3) + " " + FamilyName(4), "in " + TownName(2),
          FirstName(11) + " " + FamilyName(12)},
         {}},
        {"his old master hears he is leaving",
         kOther,
         BRIEFSINN_KAPITAEN_KUENDIGUNG,
         [&] {
             // The same successful offer as in the row before, read from the other side: the
             // captain's old master gets a letter of his own, which names the ship as well.
             poach(50000, [](CShip& ship) {
                 ship.level = 0;
                 ship.nameIndex = 5;
             });
         },
         {FirstName(5) + " " + FamilyName(6),
          "leaving your service on the " + std::string(g_NameLists.GetShipName(5)),
          FirstName(11) + " " + FamilyName(12)},
         {}},
        {"a human company pays its dividend",
         kMe,
         BRIEFSINN_ZAHLEDIVIDENDE,
         [&] {
             // The event remembers a value of 100000, so the rise is 10000. A quarter of it falls
             // to the shares in proportion: 10000 * 25 / 400 = 625.
             g_World.merchants[kMe].companyValue = 110000;
             // Start of the fourth month, counted from zero as index 3, which is the first day of
             // the second quarter. Dividends are settled at such a date, so the event is placed
             // exactly on it.
             const uint32_t q = (1301 * DAYS_PER_YEAR + g_MonthStart[3]) * TICKS_PER_DAY;
             ScheduledEvent* e = g_EventQueue.Schedule(q, EREIGNIS_ANTEILE);
             e->SetU32(12, 100000);
             e->SetU8(16, kMe);
             e->SetU8(17, kOther);
             e->SetU8(18, 25);
             // The clock is left here afterwards, so the rows that follow start from 1 April
             // unless they set their own time. The date fields change with the next UpdateDate.
             g_World.tick = q;
             g_EventQueue.Dispatch(q);
         },
         {"risen by 10000\\C", FirstName(5) + " " + FamilyName(6) + ", the 25 shares",
          "re_ceives 625\\C as a dividend"},
         {}},
        {"a charge of dealings with lawless men",
         kMe,
         BRIEFSINN_ANKLAGE_INFO,
         [&] {
             ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_ANKLAGE);
             e->SetU8(8, kMe);
             e->SetU8(9, 3);
             e->SetU8(10, kOther);
             e->SetU8(11, 1);
             // Kind 0 brings the wording about lawless men. The town of the deed, 3, must appear
             // in it, not the town in which he is charged.
             e->SetU8(16, 0);
             g_EventQueue.Dispatch(g_World.tick);
         },
         {FirstName(3) + " " + FamilyName(4) + "\n", "in the town of " + TownName(3) + " with lawless"},
         {}},
        {"a charge of a paid burglary",
         kMe,
         BRIEFSINN_ANKLAGE_INFO,
         [&] {
             ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_ANKLAGE);
             e->SetU8(8, kMe);
             e->SetU8(9, 3);
             e->SetU8(10, kOther);
             e->SetU8(11, 1);
             // The same charge with kind 3: this wording also names the victim, so the merchant
             // stored at offset 10 now shows up in the text.
             e->SetU8(16, 3);
             g_EventQueue.Dispatch(g_World.tick);
         },
         {FirstName(3) + " " + FamilyName(4) + "\n",
          "custody in " + TownName(3) + " today, as he was breaking into the trading office of " +
              FirstName(5) + " " + FamilyName(6)},
         {}},
        {"a traveller boards",
         kMe,
         BRIEFSINN_REISENDER_START,
         [&] {
             travellerShip = MakePortShip(kMe, 1);
             // The traveller's deadline is the command's own argument, 9 April. Ship, pay and the
             // two towns follow as separate fields, from town 1 to town 4.
             GameCommand c =
                 command_detail::Make(CMD_SEND_TRAVELLER, 0, GetTickFromDate(9, 3, 1301)); // 9 April
             c.SetU16(4, travellerShip);
             c.SetU16(6, 1500);
             c.SetByte(12, 1);
             c.SetByte(13, 4);
             c.Execute();
         },
         {"Traveller from " + TownName(1), "at the latest by 9. Apr to " + TownName(4) + ".",
          "pay you 1500\\C"},
         {}},
        {"the matchmaker's first letter to an unmarried merchant",
         kMe,
         BRIEFSINN_WERBER_1STBRIEF,
         [] {
             // Only the player is unmarried, worth 300000 and free to marry; the event's
             // counter and keys pick town 1 and the matchmaker 13 14, and a tick a multiple of
             // eight the smallest price.
             const uint32_t tick = g_World.tick;
             // Clears the three lowest bits to reach a multiple of eight, then refreshes the date.
             // The old tick is put back at the end of the row.
             g_World.tick &= ~7u;
             g_World.UpdateDate();
             // Merchants with a spouse are passed over. Giving the other two one leaves the player
             // as the sole candidate; below, all three are made unmarried again with 255.
             for (uint32_t m = 0; m < 3; ++m)
                 g_World.merchants[m].spouseTown = m == kMe ? 255 : 1;
             CMerchant& me = g_World.merchants[kMe];
             me.male = 1;
             me.companyValue = 300000;
             me.standingAdjust = 0;
             // Both times lie a year ahead, so nothing else in the family's affairs falls due
             // while the matchmaker's event runs.
             me.familyNotBefore = me.lastChildTick = static_cast<int32_t>(g_World.tick + TICKS_PER_YEAR);
             for (uint32_t town : {0u, 3u, 7u, 9u})
                 if (town < g_World.townCount) g_World.towns[town].population &= ~15;
             ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_WERBER);
             e->SetU16(8, 1);
             e->SetU16(10, 13);
             e->SetU16(12, 14);
             e->SetU8(14, 0);
             g_EventQueue.Dispatch(g_World.tick);
             for (uint32_t m = 0; m < 3; ++m)
                 g_World.merchants[m].spouseTown = 255;
             g_World.tick = tick;
             g_World.UpdateDate();
         },
         {"Dear Mr. " + FamilyName(4) + ",\n\nare you interested in getting married? For the small sum of 3000\\C,",
          "Please let me know in the next 14 days.\n\n\\cYours\n\\r" + FirstName(13) + " " + FamilyName(14)},
         {"Accept offer"}},
        {"the matchmaker heard too late",
         kMe,
         BRIEFSINN_WERBER_ZUSPAET,
         [&] {
             // The offer as the family event writes it, answered after its deadline.
             PlayerMessage offer;
             // Filled by hand with the same fields the event uses: the matchmaker's first and
             // family name, the price, and the day of the year by which an answer is due.
             offer.type = BRIEFSINN_WERBER_1STBRIEF;
             offer.subject = 1;
             offer.SetU16(8, 13);
             offer.SetU16(10, 14);
             offer.SetU16(12, 4000);
             // Yesterday, so the answer given two lines further down comes too late and the reply
             // is a refusal.
             offer.SetU16(14, static_cast<uint16_t>(g_World.dayOfYear - 1));
             g_MessageQueue.Post(kMe, offer);
             Answer(Newest(kMe, BRIEFSINN_WERBER_1STBRIEF), 0);
         },
         {"the 4000\\C.", "Yours\n\\r" + FirstName(13) + " " + FamilyName(14)},
         {}},
        {"a holder's dividend",
         kOther,
         BRIEFSINN_DIVIDENDE,
         [&] {
             // The same settlement as in the company's row, read in the shareholder's list. The
             // amounts agree, 10000 and 625, but the letter names the company's owner and not the
             // holder.
             g_World.merchants[kMe].companyValue = 110000;
             const uint32_t q = (1301 * DAYS_PER_YEAR + g_MonthStart[3]) * TICKS_PER_DAY;
             ScheduledEvent* e = g_EventQueue.Schedule(q, EREIGNIS_ANTEILE);
             e->SetU32(12, 100000);
             e->SetU8(16, kMe);
             e->SetU8(17, kOther);
             e->SetU8(18, 25);
             g_World.tick = q;
             g_EventQueue.Dispatch(q);
         },
         {"company of " + FirstName(3) + " " + FamilyName(4) + " has increased by 10000\\C.",
          "a dividend of 625\\C for your 25 shares"},
         {}},
        {"a company that cannot pay its dividend",
         kMe,
         BRIEFSINN_DIVIDENDENIX,
         [&] {
             g_World.merchants[kMe].companyValue = 110000;
             // Less than the 625 that are due. The 100 are paid and the remaining debt is 625 -
             // 100 = 525, the second figure in the letter.
             g_World.merchants[kMe].cash = 100;
             const uint32_t q = (1301 * DAYS_PER_YEAR + g_MonthStart[3]) * TICKS_PER_DAY;
             ScheduledEvent* e = g_EventQueue.Schedule(q, EREIGNIS_ANTEILE);
             e->SetU32(12, 100000);
             e->SetU8(16, kMe);
             e->SetU8(17, kOther);
             e->SetU8(18, 25);
             g_World.tick = q;
             g_EventQueue.Dispatch(q);
         },
         {"could not pay out a dividend of 625\\C today. Repay the remaining debt of 525\\C"},
         {}},
        {"a charge of indecency",
         kMe,
         BRIEFSINN_ANKLAGE_TEXT,
         [&] {
             ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_ANKLAGE);
             e->SetU8(8, kMe);
             e->SetU8(9, 3);
             e->SetU8(10, kOther);
             e->SetU8(11, 1);
             // Kind 5 is announced with a different letter type from the two charges above, so
             // this row also checks that the event picks the right one.
             e->SetU8(16, 5);
             g_EventQueue.Dispatch(g_World.tick);
         },
         {FirstName(3) + " " + FamilyName(4) + "\n\nToday, you have been charged",
          "You have been seen behaving indecently."},
         {}},
        {"a delivery order taken",
         kMe,
         BRIEFSINN_LIEFERUNG,
         [&] {
             // 20 May, with the month counted from zero. This letter prints the month before the
             // day, 5-20-1301, unlike the other letters in the table.
             GameCommand c = command_detail::Make(CMD_ACCEPT_DELIVERY_ORDER, 0, GetTickFromDate(20, 4, 1301));
             c.SetByte(4, 2);
             c.SetByte(5, GOOD_BEER);
             // The family name comes before the first name in the command, the reverse of most
             // records here; different indices make a swap visible.
             c.SetByte(6, 15); // the client's family name
             c.SetByte(7, 16); // and first name
             c.SetU16(14, 12);
             c.SetByte(18, kMe);
             c.Execute();
         },
         {"Meet at the latest by 5-20-1301 with " + FirstName(16) + " " + FamilyName(15) + " in the",
          " in " + TownName(2) + ". Deliver 12\\B "},
         {}},
        {"a son is born",
         kMe,
         BRIEFSINN_KIND,
         [&] {
             CMerchant& m = g_World.merchants[kMe];
             // A child needs a marriage, so a spouse from town 1 is entered, and the two family
             // times are set so that they do not stand in the way of a birth.
             m.spouseTown = 1;
             m.familyNotBefore = 0;
             m.lastChildTick = -1;
             GameCommand c = command_detail::Make(CMD_CHILD_BIRTH);
             c.SetByte(4, kMe);
             c.SetByte(5, 7);
             c.Execute();
         },
         {"a baby boy was born", "worthy name of " + FirstName(7) + "!"},
         {}},
        {"a kontor built",
         kMe,
         BRIEFSINN_KONTORBAU,
         [&] {
             g_World.GetOrCreateKontor(kMe, 5, true);
             CKontor* k = g_World.GetOrCreateKontor(kMe, 3, true);
             ASSERT_NE(k, nullptr);
             // One day of work remains, so the single daily run below finishes the office and
             // writes the letter.
             k->constructionDaysLeft = 1;
             k->RunDaily();
         },
         {"your trading office in " + TownName(3) + " is now ready for use."},
         {}},
        {"a cart convoy arrives",
         kMe,
         BRIEFSINN_WAGEN_ANGEKOMMEN,
         [&] { wagon(7, 0, false); },
         {"Your cart convoy from " + TownName(1) + " has arrived in " + TownName(3) + "."},
         {}},
        {"a cart convoy turns back before a besieged town",
         kMe,
         BRIEFSINN_WAGEN_UMKEHR,
         [&] { wagon(3, 0, true); },
         {"Your cart convoy from " + TownName(1) + " was unable",
          "destination of " + TownName(3) + " is under siege."},
         {}},
        {"a cart convoy cannot leave a besieged town",
         kMe,
         BRIEFSINN_WAGEN_UMKEHR,
         [&] { wagon(1, 0, true, 1); },
         {"Your cart convoy to " + TownName(3) + " was unable to set out, as the town of " + TownName(1) +
          " is under siege."},
         {}},
        {"robbers fall on a cart convoy",
         kMe,
         BRIEFSINN_WAGEN_UEBERFALLEN,
         [&] { wagon(3, 50, false); },
         {"cart convoy from " + TownName(1) + " with enough guards", "just outside of " + TownName(3) + "."},
         {}},
        {"a cart convoy flees a town besieged on its way back",
         kMe,
         BRIEFSINN_WAGEN_AUFGELOEST,
         [&] { wagon(5, 0, true); },
         {"crawling with the Prince's troops"},
         {}},
        {"a feast without food or drink",
         kMe,
         BRIEFSINN_FEIER,
         [&] {
             CKontor* k = g_World.GetOrCreateKontor(kMe, 3, true);
             ASSERT_NE(k, nullptr);
             // Guests come for food and drink. With every stock at zero just the small share who
             // come regardless turn up, and the number in the letter depends on the population
             // alone.
             for (int32_t& s : k->goods.stock)
                 s = 0;
             // A round figure makes the share easy to read: 2 in 100 of 1000 are the 20 guests
             // expected.
             g_World.towns[3].population = 1000;
             ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_STADTFEST);
             e->SetU32(8, kMe);
             e->SetU32(12, 3);
             e->SetU32(16, 1);
             g_EventQueue.Dispatch(g_World.tick);
         },
         // Two in a hundred come when nothing is laid on: 20 of 1000.
         {"No more than 20 guests came", "citizens of the town of " + TownName(3) + " are"},
         {}},
        {"a citizen repays a loan",
         kMe,
         BRIEFSINN_RUECKZAHLUNG,
         [&] { loan(kMe, 255); },
         {"A loan of 5000\\C that was due for repayment on 17. Mar 1301 in " + TownName(3) + " was repaid today."},
         {}},
        {"a loan falls due",
         kMe,
         BRIEFSINN_SCHULDENREPAY,
         [&] { loan(255, kMe); },
         {"A loan of 5000\\C that you took out on 17-3-1301 is due in " + TownName(3) + " today."},
         {}},
        {"a cog launched",
         kMe,
         BRIEFSINN_NEUESSCHIFF,
         [&] {
             uint16_t i = 0;
             g_FleetManager.CreateShip(i, 2, SHIPKIND_NEW_BUILD);
             CShip& s = g_FleetManager.ships[i];
             s.owner = kMe;
             s.type = 2;
             // The ship is ten points short of its full condition. Fifty points of progress are
             // more than enough to complete it, so the launch happens in this one call.
             s.maxCondition = 1000;
             s.condition = 990;
             // The yard works on the first ship in its chain. If another were in front, the
             // progress below would go to that one and no letter would come.
             ASSERT_EQ(g_World.towns[2].constructionChain, i);
             g_FleetManager.BuildProgress(2, 50);
         },
         {"The shipyard in " + TownName(2) + " has finished a cog for you today."},
         {}},
        {"a shipyard learns to build the hulk",
         kMe,
         BRIEFSINN_HOLKERLAUBT,
         [&] {
             // Every town is first put back to no experience and no level, so town 4, prepared
             // below, is the one that can make the announcement.
             for (uint32_t i = 0; i < g_World.townCount; ++i) {
                 g_World.towns[i].experience = 0;
                 g_World.towns[i].buildLevel[3] = 0;
             }
             CTown& t = g_World.towns[4];
             t.flags = 0;
             t.buildingFlags |= TB_SHIPYARD_DONE;
             t.buildLevel[3] = -1;
             // The experience is put above what the next level needs, so the yard advances when
             // the quality event is dispatched.
             t.experience = 2800u * 301;
             g_EventQueue.Schedule(g_World.tick, EREIGNIS_WERFTQUALITAET);
             g_EventQueue.Dispatch(g_World.tick);
         },
         {"the shipyard in " + TownName(4) + " can announce", "\\lThe Town of " + TownName(4)},
         {}},
        {"a paid burglary succeeds",
         kMe,
         BRIEFSINN_EINBRUCH_OK,
         [&] { burglary(1000); },
         // Eight in a hundred of the victim's 100000 are stolen; the client has half.
         {"The burglary at " + FirstName(5) + " " + FamilyName(6) +
          " was successful. Your share of the stolen gold amounts to 4000\\C."},
         {}},
        {"the victim of a burglary",
         kOther,
         BRIEFSINN_EINBRUCH_XX,
         [&] { burglary(1000); },
         {"The trading office of " + TownName(3) + " has been broken into.", "The burglar stole 8000\\C."},
         {}},
        {"a paid burglary fails",
         kMe,
         BRIEFSINN_EINBRUCH_KO,
         [&] { burglary(300); },
         {"The burglary at " + FirstName(5) + " " + FamilyName(6) + " did not, unfortunately, go"},
         {}},
        {"the burglar is caught",
         kOther,
         BRIEFSINN_DIEBGEFASST,
         [&] { burglary(50); },
         {" " + FirstName(5) + " " + FamilyName(6) + ",\n\n\\lOur warehouses in " + TownName(3),
          " The vigilant town guard managed",
          "in the employ of your opponent, the ", " " + FirstName(3) + " " + FamilyName(4) + "."},
         {}},
        {"thieves empty a kontor",
         kMe,
         BRIEFSINN_KONTORBEKLAUT,
         [&] {
             CKontor* k = g_World.GetOrCreateKontor(kMe, 3, true);
             ASSERT_NE(k, nullptr);
             for (int32_t& s : k->goods.stock)
                 s = 0;
             // Stocks are held in base units, so a number of barrels or loads is multiplied by the
             // sale unit of the good. The office holds five barrels of beer and two loads of
             // timber.
             k->goods.stock[GOOD_BEER] = 5 * GetSaleUnit(GOOD_BEER);
             k->goods.stock[GOOD_TIMBER] = 2 * GetSaleUnit(GOOD_TIMBER);
             ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_NORMALEINBRUCH);
             // The thieves' list has six places, and 24 marks those without a good. The counts
             // further down are paired with the first two places: 3 of the beer and 4 of the
             // timber.
             const uint8_t goods[6] = {GOOD_BEER, GOOD_TIMBER, 24, 24, 24, 24};
             for (uint8_t i = 0; i < 6; ++i)
                 e->SetU8(8 + i, goods[i]);
             e->SetU8(14, kMe);
             e->SetU8(15, 3);
             e->SetU8(16, 3);
             e->SetU8(17, 4); // more than there is: the two loads held are taken
             // Of the beer 3 out of 5 barrels go. Of the timber 4 are wanted but 2 are held, so
             // the theft is capped at 2, and the letter must report what was taken, not what was
             // wanted.
             g_EventQueue.Dispatch(g_World.tick);
         },
         {FirstName(3) + " " + FamilyName(4) + ",\n\n\\lLast night our warehouses in " + TownName(3),
          "stolen:\n\\c3 barrel beer\n2 load timber\n"},
         {}},
        {"a councillor acquitted of a paid burglary",
         kMe,
         BRIEFSINN_FREISPRUCH,
         [&] { trial(3, 1); },
         {"Honoured " + FirstName(3) + " " + FamilyName(4),
          "because of the burglary at " + FirstName(5) + " " + FamilyName(6)},
         {}},
        {"guilty of dealings with lawless men",
         kMe,
         BRIEFSINN_URTEIL,
         [&] { trial(0, 0); },
         {FirstName(3) + " " + FamilyName(4) + "\n", " in the town of " + TownName(3) + " and that you had",
          // A merchant worth nothing pays the smallest fine.
          "fine of 500\\C, which is to be paid within 20 days"},
         {}},
        {"guilty of a paid burglary",
         kMe,
         BRIEFSINN_URTEIL,
         [&] { trial(3, 0); },
         {FirstName(3) + " " + FamilyName(4) + "\n", "the devious burglary at " + FirstName(5) + " " + FamilyName(6)},
         {}},
        {"a delivery order fulfilled",
         kMe,
         BRIEFSINN_LIEFERUNG_OK,
         [&] { delivery(0); },
         {"Dear Sir " + FirstName(3) + " " + FamilyName(4), "the supplies of 5\\B beer at the agreed time",
          "The agreed bonus of 500\\C", "The Town Council of " + TownName(3)},
         {}},
        {"a delivery order fallen short",
         kMe,
         BRIEFSINN_LIEFERUNG_KO,
         [&] { delivery(2); },
         {"Dear " + FirstName(3) + " " + FamilyName(4), "the supplies of 5\\B beer. Unfortunately",
          "The Town Council of " + TownName(3)},
         {}},
        {"a traveller brought in time",
         kMe,
         BRIEFSINN_REISENDER_STOP,
         [&] { traveller(-1000); },
         {"Traveller from " + TownName(1), "the payment of 1500\\C, as promised."},
         {}},
        {"a traveller brought late",
         kMe,
         BRIEFSINN_REISENDER_STOP,
         [&] { traveller(300); },
         // One day late: four fifths less one.
         {"Traveller from " + TownName(1), "I can only pay you 900\\C."},
         {}},
        {"a bad harvest begins",
         kMe,
         BRIEFSINN_MISSERNTE_PL,
         [&] { harvest(1, 1); },
         {"The farmers around " + TownName(3) + " expect a bad harvest this year."},
         {}},
        {"a good harvest begins",
         kMe,
         BRIEFSINN_MISSERNTE_PL,
         [&] { harvest(1, 0); },
         {"The weather around " + TownName(3) + " points to a very good harvest this year."},
         {}},
        {"a harvest season ends",
         kMe,
         BRIEFSINN_MISSERNTE_PL,
         [&] { harvest(4, 1); },
         {"The harvest season around " + TownName(3) + " is over."},
         {}},
        {"the news of a bad harvest",
         kNews,
         BRIEFSINN_MISSERNTE_CH,
         [&] { harvest(1, 1); },
         {"The harvest has failed around " + TownName(3) + " this year."},
         {}},
        {"the news of a good harvest",
         kNews,
         BRIEFSINN_MISSERNTE_CH,
         [&] { harvest(2, 0); },
         {"A rich harvest is being brought in around " + TownName(3) + " this year."},
         {}},
        {"the League calls a boycott",
         kMe,
         BRIEFSINN_BOYKOTTBEFEHL,
         [&] { measure(EREIGNIS_BOYKOTT, 0); },
         {"\\cBoycott of " + TownName(4) + "\n\n\\l", " " + FirstName(3) + " " + FamilyName(4) + "\n\n",
          "starts its boycott of the town of " + TownName(4) + "."},
         {}},
        {"the League reproaches a merchant who sent no ship",
         kMe,
         BRIEFSINN_BOYKOTTVERGESSEN,
         [&] { measure(EREIGNIS_BOYKOTT, 2); },
         {" " + FirstName(3) + " " + FamilyName(4) + "\n\n",
          "one of your ships for the boycott of " + TownName(4) + ". As you"},
         {}},
        {"a boycott ends",
         kMe,
         BRIEFSINN_BOYKOTTENDE,
         [&] { measure(EREIGNIS_BOYKOTT, 5); },
         {"Honourable " + FirstName(3) + " " + FamilyName(4),
          "The boycott against " + TownName(4) + " was successfully concluded today."},
         {}},
        {"a blockade ends",
         kMe,
         BRIEFSINN_BOYKOTTENDE,
         [&] { measure(EREIGNIS_BLOCKADE, 5); },
         {"Honourable " + FirstName(3) + " " + FamilyName(4), "The Blockade of " + TownName(4) + " has ended today"},
         {}},
        {"the League asks the player to keep pirates away",
         kMe,
         BRIEFSINN_PIRATENJAGD,
         [&] { townAction(3, 7, 0); },
         {"\\cKeep pirates away from " + TownName(4), "Honourable " + FirstName(3) + " " + FamilyName(4),
          "pirate attack on your ship " + std::string(g_NameLists.GetShipName(7)) + " near " + TownName(4)},
         {}},
        {"the pirate hunt is over",
         kMe,
         BRIEFSINN_PIRATENJAGDEX,
         [&] { townAction(3, 0xFFFF, 0); },
         {"\\cKeep pirates away from " + TownName(4), "Honourable " + FirstName(3) + " " + FamilyName(4),
          "The generous reward of 4000\\C"},
         {}},
        {"a mob plunders a kontor",
         kMe,
         BRIEFSINN_PLUENDERUNG,
         [&] {
             // There has to be an office with something in it, or the mob would have nothing to
             // plunder and the player no reason to hear of it.
             CKontor* k = g_World.GetOrCreateKontor(kMe, 4, true);
             ASSERT_NE(k, nullptr);
             k->goods.stock[GOOD_BEER] = 2000;
             townAction(4, 0xFFFF, 0);
         },
         {"\\cPlundering in " + TownName(4) + ".", "Your trading office in " + TownName(4) + " was completely"},
         {}},
        {"the plague breaks out",
         kNews,
         BRIEFSINN_PEST,
         [&] {
             g_World.towns[4].flags &= ~0x8u;
             ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, 28);
             // The outbreak is given an end far in the future, so dispatching the event now starts
             // it rather than closing it.
             e->SetU32(12, g_World.tick + 100 * TICKS_PER_DAY);
             e->SetU8(22, 4);
             g_EventQueue.Dispatch(g_World.tick);
         },
         {"The black death is sweping through the narrow streets and alleys of " + TownName(4) + "."},
         {}},
        {"a warehouse of a kontor burns",
         kMe,
         BRIEFSINN_LAGERFEUER,
         [&] {
             // The same amounts as in the separate test further down: 90000 of timber are reported
             // as 45 load and 4000 of beer as 20 barrel, so nothing of either is left over.
             CKontor* k = g_World.GetOrCreateKontor(kMe, 3, true);
             ASSERT_NE(k, nullptr);
             for (int32_t& s : k->goods.stock)
                 s = 0;
             k->storageCapacity = 50;
             k->goods.stock[GOOD_TIMBER] = 90000;
             k->goods.stock[GOOD_BEER] = 4000;
             k->LoseStoredGoods();
         },
         {FirstName(3) + " " + FamilyName(4) + "\n\\lOne of our warehouses", "\n\\c45 load timber\n20 barrel beer\n"},
         {}},
        {"a citizen cannot repay a loan",
         kMe,
         BRIEFSINN_KREDIT_PFAENDEN,
         [&] { loan(kMe, 255, 1); },
         {"Honoured  " + FirstName(3) + " " + FamilyName(4) + ",\n\n", TownName(3), " 5000\\C "},
         {"impound", "release"}},
        {"a captain hired in the tavern",
         kMe,
         BRIEFSINN_KAPITAEN,
         [&] {
             // The last argument asks for a ship without a captain, because the point of the row
             // is to hire one for it.
             captainShip = MakePortShip(kMe, 1, false);
             const uint16_t record = g_World.towns[1].AddNewCaptain(0);
             // Checked before it is used as an index: a record that could not be created would lie
             // outside the array.
             ASSERT_LT(record, g_FleetManager.pirateCapacity);
             g_FleetManager.pirates[record].firstName = 11;
             g_FleetManager.pirates[record].familyName = 12;
             // The ship gets a name of its own, which takes precedence over the one from the name
             // list; the bounded print keeps it inside the fixed buffer.
             std::snprintf(g_FleetManager.ships[captainShip].name, SHIP_NAME_SIZE, "Swan");
             command_detail::Make(CMD_HIRE_CAPTAIN, record, captainShip, 1).Execute();
         },
         // The ship by its own name.
         {"Captain " + FirstName(11) + " " + FamilyName(12) +
              " has just completed formalities with the Harbour Master in " + TownName(1) +
              " and taken up his duties on Swan."},
         {}},
        {"a captain asks for a higher wage",
         kMe,
         BRIEFSINN_KAPITAENAUFSTIEG,
         [&] {
             captainShip = MakePortShip(kMe, 1);
             CShip& ship = g_FleetManager.ships[captainShip];
             ship.nameIndex = 6;
             PersonRecord& p = g_FleetManager.pirates[ship.captain];
             p.firstName = 11;
             p.familyName = 12;
             // Skills, activity and wage start at zero, so the wage he demands follows from the
             // experience gained in this one command.
             p.skillA = p.skillB = p.skillC = 0;
             p.activity = 0;
             p.wage = 0;
             command_detail::Make(CMD_CAPTAIN_EXPERIENCE, captainShip, 100, 50).Execute();
         },
         // Skills of 200 together: 200 / 50 + 10.
         {"The captain " + FirstName(11) + " " + FamilyName(12) + ", who currently commands the " +
          std::string(g_NameLists.GetShipName(6)) + ", demands a daily wage of 14\\C."},
         {}},
        {"an old captain gives notice",
         kMe,
         BRIEFSINN_KAPITAEN_ALTER,
         [&] {
             captainShip = MakePortShip(kMe, 1);
             CShip& ship = g_FleetManager.ships[captainShip];
             ship.nameIndex = 6;
             PersonRecord& p = g_FleetManager.pirates[ship.captain];
             p.firstName = 11;
             p.familyName = 12;
             // The notice names both the ship and its captain's record, and the letter has to draw
             // the signature from the one and the ship's name from the other.
             command_detail::Make(CMD_CAPTAIN_NOTICE, captainShip, ship.captain).Execute();
         },
         {" " + FirstName(3) + " " + FamilyName(4) + "\n\n",
          FirstName(11) + " " + FamilyName(12) + ",\nCaptain of the " + std::string(g_NameLists.GetShipName(6))},
         {}},
        {"the shipyard refuses a repair the player cannot pay",
         kMe,
         BRIEFSINN_SCHIFFREP_KO,
         [&] {
             const uint16_t ship = MakePortShip(kMe, 1);
             CShip& s = g_FleetManager.ships[ship];
             s.nameIndex = 6;
             // Half its condition is missing, so a repair would cost something, and the 10 in cash
             // set below cannot cover it.
             s.condition = s.maxCondition / 2;
             s.state = SHIP_WAITING;
             s.stateCounter = 9;
             g_World.merchants[kMe].cash = 10;
             // The refusal is a return value as well as a letter; both are part of what the caller
             // relies on.
             EXPECT_FALSE(g_World.towns[1].StartShipRepair(ship));
         },
         {"The crayer " + std::string(g_NameLists.GetShipName(6)) + " cannot be repaired. The shipyard management in " +
          TownName(1) + " has found out"},
         {}},
        {"a new build cancelled before work began",
         kMe,
         BRIEFSINN_NEUBAUSTREICHEN,
         [&] {
             uint16_t i = 0;
             g_FleetManager.CreateShip(i, 2, SHIPKIND_NEW_BUILD);
             CShip& s = g_FleetManager.ships[i];
             s.owner = kMe;
             s.type = 2;
             // A condition of zero shows that no work has been done. The cancellation then pays
             // back nine tenths of the price.
             s.condition = 0;
             // While a ship is on order this field holds the price paid, 10000, and the departure
             // tick below holds the day of the order, which the letter quotes as 5 Feb.
             s.ownerStat = 10000;
             s.departureTick = GetTickFromDate(5, 1, 1301); // 5 February
             g_World.towns[2].CancelYardJob(kMe, i);
         },
         {"Your order of 5. Feb 1301 for a cog in " + TownName(2) + " was cancelled.",
          // Nine tenths of the price paid.
          "9000\\C was repaid to you."},
         {}},
        {"the council's extra tax is collected",
         kMe,
         BRIEFSINN_SONDERSTEUER,
         [&] {
             CKontor* k = g_World.GetOrCreateKontor(kMe, 5, true);
             ASSERT_NE(k, nullptr);
             k->buildingCount = k->houseCount = 0;
             // Cash is far below the 10000 demanded, which adds the second sentence about not
             // having enough money.
             g_World.merchants[kMe].cash = 100;
             ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_BESONDERESTEUER);
             e->SetU32(8, 10000);
             e->SetU8(12, 5);
             g_EventQueue.Dispatch(g_World.tick);
         },
         // The only kontor in the town bears the whole sum, more than the player has.
         {"The extra tax levied by " + TownName(5) +
              " the town was collected today by 10000\\C. Your contribution amounts to 10000\\C.",
          "As you did not have enough money"},
         {}},
        {"the news of a new kontor",
         kNews,
         BRIEFSINN_NEUESKONTOR,
         [&] {
             g_World.startedWithDate = 0;
             ASSERT_NE(g_World.GetOrCreateKontor(kMe, 1, true), nullptr);
         },
         {FirstName(3) + " " + FamilyName(4) + " opened a new trading office in " + TownName(1) + " today"},
         {}},
        {"the news of a merchant moving house",
         kNews,
         BRIEFSINN_WOHNORTWECHSEL,
         [&] {
             // The move has to lead to a town of the League, so the flag is set first. The
             // assertion after the command shows that the move took place.
             g_World.towns[4].flags |= TOWN_HANSEATIC;
             command_detail::Make(CMD_MOVE_HOME_TOWN, kMe, 4, 0).Execute();
             ASSERT_EQ(g_World.merchants[kMe].homeTown, 4);
             // Put back by hand, because many later rows expect the player to live in the home
             // town.
             g_World.merchants[kMe].homeTown = kHome;
         },
         {" " + FirstName(3) + " " + FamilyName(4) + " is leaving ",
          " hometown " + TownName(kHome) + " and moving to " + TownName(4) + "."},
         {}},
        {"a first standing in a foreign town",
         kMe,
         BRIEFSINN_KONTORERLAUBT,
         [&] {
             CMerchant& m = g_World.merchants[kMe];
             // Starts without any standing, so the one step upwards is a first one. Reputation and
             // company value are both high enough for it, and the assertion below confirms the new
             // stage.
             m.careerStage[4] = 0;
             m.reputation[4] = 8.0f;
             m.companyValue = 150000;
             m.UpdateTownStanding(4);
             ASSERT_EQ(m.careerStage[4], 1);
         },
         {" " + FirstName(3) + " " + FamilyName(4) + ",\n\nYou have succeeded",
          "trader in the town of " + TownName(4) + "."},
         {}},
        {"respected at home but not rich enough",
         kMe,
         BRIEFSINN_KEINAUFSTIEG_A,
         [&] {
             CMerchant& m = g_World.merchants[kMe];
             m.careerStage[kHome] = 0;
             m.reputation[kHome] = 8.0f;
             // The reputation is the same 8 that was enough in the row above, but the company is
             // worth nothing. The promotion is withheld and the letter explains that respect alone
             // would have been enough.
             m.companyValue = 0;
             m.UpdateTownStanding(kHome);
         },
         {"Your respect in " + TownName(kHome) + " is sufficient to arise in the next rank."},
         {}},
        {"a debt collected from cash",
         kMe,
         BRIEFSINN_PFAENDUNG,
         [&] {
             CMerchant& m = g_World.merchants[kMe];
             m.cash = 8000;
             // Passed by reference and reduced by what is collected. The 8000 in cash cover all of
             // the 5000, so nothing remains and no goods have to be seized.
             int32_t debt = 5000;
             m.CollectDebt(debt, kMe, 3);
             EXPECT_EQ(debt, 0);
         },
         {"Because you have not repaid your debt in " + TownName(3) + ", Your wealth 5000\\C will be seized."},
         {}},
        {"the prince repays a goods loan while the town is still besieged",
         kMe,
         133,
         [&] {
             g_World.princeRelations[1].goodsLoans.clear(); // the earlier rows' loans
             // Three weeks from now; the delivery and the settlement below are both timed from
             // this tick.
             const uint32_t until = g_World.tick + 21 * TICKS_PER_DAY;
             MakePrinceLoanOfferCommand(20, 20, 40, 40, 40, 1, kMe, 3, until).Execute();
             // Accepting the offer is what creates the loan; before the answer there is nothing
             // that could be delivered.
             Answer(Newest(kMe, BRIEFSINN_FUERST_KREDIT_FRAGE), 0);
             CKontor* k = g_World.GetOrCreateKontor(kMe, 1, true);
             ASSERT_NE(k, nullptr);
             // Forty units of each good meet the largest amount asked for, so the delivery cannot
             // fail for want of stock.
             for (uint32_t good : {GOOD_TIMBER, GOOD_GRAIN, GOOD_BEER, GOOD_IRON_GOODS, GOOD_PITCH})
                 k->goods.stock[good] = 40 * GetSaleUnit(good);
             // The loan is addressed by a tick one day, or 256 ticks, later than the one in the
             // offer. The settlement then runs another 256 ticks after that, when repayment is
             // due.
             MakePrinceLoanDeliverCommand(1, kMe, 3, until + 256).Execute();
             const uint32_t now = g_World.tick;
             g_World.tick = until + 512;
             g_World.princeRelations[1].SettleGoodsLoans();
             g_World.tick = now;
         },
         {"Honourable " + FirstName(3) + " " + FamilyName(4) + "\n\n",
          "I'm afraid I am only able to pay you ", "\\C for your goods"},
         {}},
        {"the news of the player's wedding",
         kNews,
         BRIEFSINN_HEIRAT,
         wedding,
         {"There was a high society wedding in " + TownName(kHome) + " today. Mr " + FirstName(3) + " " +
          FamilyName(4) + " from " + TownName(kHome) + " got married to the 20 year old " + FirstName(0x85) + " " +
          FamilyName(13) + " from " + TownName(4) + "."},
         {}},
        {"the dowry of a small fleet's merchant",
         kMe,
         BRIEFSINN_MITGIFT,
         wedding,
         // Too few ships for more: one snaikka, laden with the bride's goods.
         {"as dowry you are getting a snaikka, which is loaded with "},
         {}},
        {"a siege tax after a plundering",
         kMe,
         BRIEFSINN_BELAGERUNGSSTEUER,
         [&] {
             ASSERT_NE(g_World.GetOrCreateKontor(kMe, 5, true), nullptr);
             // The player's share depends on the value of his company, and zero gives the base
             // rate, ten in a hundred, which turns the tax of 10000 into 1000.
             g_World.merchants[kMe].companyValue = 0;
             command_detail::Make(CMD_SIEGE_TAX, 10000, 0, 0, 5).Execute();
         },
         // A company worth nothing pays the base rate: ten in a hundred of the tax.
         {"\\cRaise special taxes", "Honoured " + FirstName(3) + " " + FamilyName(4) + ",",
          " " + TownName(5) + " has to raise a special tax", "Your share amounts to 1000\\C."},
         {}},
        {"the news of a siege beaten back",
         kNews,
         BRIEFSINN_BELAGERUNGSENDE,
         [&] { command_detail::Make(CMD_SIEGE_TAX, 0, 0xFFFFFFFFu, 12, 5).Execute(); },
         {"Enemy armies were beaten back after 12 days siege of the town of " + TownName(5) + "."},
         {}},
        {"an offer received",
         kMe,
         BRIEFSINN_SPIELERANGEBOTAN,
         moneyOffer,
         {"Dear Mr " + FirstName(3) + " " + FamilyName(4) + ",", "2000\\C.\n", "For which I demand 500\\C.",
          "Yours faithfully\n\\r" + FirstName(5) + " " + FamilyName(6)},
         {"Accept offer", "Reject offer"}},
        {"an offer sent",
         kOther,
         BRIEFSINN_SPIELERANGEBOTVON,
         moneyOffer,
         {"Dear Mr " + FirstName(3) + " " + FamilyName(4) + ",", "For which I demand 500\\C.",
          "\\r" + FirstName(5) + " " + FamilyName(6)},
         {"Take back"}},
        {"the week's tax bill",
         kMe,
         BRIEFSINN_MONATSTEUERN,
         [&] {
             // Rounds up to the first tick of the next week, since the weekly account is drawn up
             // in the daily update that falls on it.
             g_World.tick = (g_World.tick / TICKS_PER_WEEK + 1) * TICKS_PER_WEEK;
             g_World.UpdateDate();
             CMerchant& m = g_World.merchants[kMe];
             m.weeklyWages = 300;
             m.weeklyShipCosts = 700;
             m.weeklyRentIncome = 40;
             m.weeklyStorageCosts = 20;
             // This sum includes the property tax set on the next line, so the letter splits it:
             // 150 - 50 = 100 for offices and workshops, and 50 for the houses.
             m.weeklyKontorCosts = 150;
             m.weeklyHouseCosts = 50;
             m.UpdateDaily(kMe);
         },
         {"Taxes for your trading offices and workshops last week amounted to 100\\C.\n"
          "Wages cost of 300\\C have arisen in your trading offices.\n"
          "Rent of 20\\C for additionally rented warehouses has to be paid.\n"
          "The wage for your sailors amounted to 700\\C.\n"
          "You received rent of 40 for your houses. Property tax of 50\\C was paid."},
         {}},
        {"a ship lost with her captain",
         kMe,
         BRIEFSINN_SCHIFFSINKT,
         [&] {
             const uint16_t ship = MakePortShip(kMe, 1);
             CShip& s = g_FleetManager.ships[ship];
             s.nameIndex = 6;
             // A first name past the five bits the position word has room for.
             g_FleetManager.pirates[s.captain].firstName = 40;
             // Both names are printed in the letter next to the ship's position data, so a first
             // name of 40 has to survive without being cut to five bits.
             g_FleetManager.pirates[s.captain].familyName = 12;
             s.PostLossLetter();
         },
         {"What a tragic lost: The crayer " + std::string(g_NameLists.GetShipName(6)) +
          " sank in the floods today, taking 30 sailors and the captain " + FirstName(40) + " " + FamilyName(12) +
          " with it."},
         {}},
        {"the news of a new guild member",
         kNews,
         BRIEFSINN_JOINGILDE,
         [&] {
             g_World.startedWithDate = 0;
             CMerchant& m = g_World.merchants[kMe];
             // Joining makes news for somebody who was not a member before, so the row first makes
             // sure that he is not.
             ASSERT_FALSE(m.IsResidentIn(4));
             m.BecomeResident(kMe, 4, 0);
         },
         {" " + FirstName(3) + " " + FamilyName(4) +
          " was registered in the guild as a new member in the exalted society in the town " + TownName(4) + "."},
         {}},
        {"the news of a famine",
         kNews,
         BRIEFSINN_HUNGERSNOT,
         [&] {
             CTown& t = g_World.towns[4];
             // No grain at all and a long run of hungry days: one more day of consumption declares
             // the famine. The flag is cleared first so that it is a new one.
             t.goods.stock[GOOD_GRAIN] = 0;
             t.famineDays = 80;
             t.flags &= ~uint32_t{TOWN_FAMINE};
             t.ConsumeDaily();
             EXPECT_TRUE(t.flags & TOWN_FAMINE);
         },
         {"Severe famine in the town " + TownName(4) + " and in the surrounding villages."},
         {}},
        {"a kontor manager asks for more",
         kMe,
         BRIEFSINN_VERWALTERAUFSTIEG,
         [&] {
             CKontor* k = g_World.GetOrCreateKontor(kMe, 3, true);
             ASSERT_NE(k, nullptr);
             // The manager is a person record like a captain. The office refers to him by index,
             // and the promotion uses that same index, not the office.
             k->administrator = g_FleetManager.CreatePirate(1);
             command_detail::Make(CMD_PROMOTE_ADMINISTRATOR, k->administrator, kMe, 3, 60).Execute();
         },
         {"Your trade office manager in " + TownName(3) + " has gained much trading experience and is now "
          "paying himself "},
         {}},
        {"the council grants the town another unit",
         kMe,
         BRIEFSINN_RATSSITZUNG,
         [&] {
             // The last tick of the meeting's day, twelve votes for and three against.
             g_World.tick |= 0xFF;
             // The decision falls on the last tick of the day, and the date has to match the tick
             // before the event looks at it.
             g_World.UpdateDate();
             g_World.towns[4].lordMayor = kMe;
             ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, 46);
             e->SetU8(12, 4);
             e->SetU8(13, 2);
             e->SetU8(16, 12);
             e->SetU8(17, 3);
             e->SetU8(22, 255);
             g_EventQueue.Dispatch(g_World.tick);
             // The office is given up again, since later rows appoint their own Lord Mayor or
             // expect none.
             g_World.towns[4].lordMayor = 255;
         },
         {"Today the council reached a decision that the military is to be granted an additional unit."},
         {}},
        {"the news of a promotion at home",
         kNews,
         BRIEFSINN_KARRIERESTUFE,
         [&] {
             CMerchant& m = g_World.merchants[kMe];
             ASSERT_NE(g_World.GetOrCreateKontor(kMe, kHome, true), nullptr);
             m.male = 1;
             m.cash = 600000;
             m.careerStage[kHome] = 0;
             // The reputation is rebuilt from its parts in the update, so the part is set and not
             // the total.
             m.reputationParts[kHome].base = 10.f;
             // The first of a month that does not begin a week.
             g_World.tick = (g_World.tick / TICKS_PER_WEEK) * TICKS_PER_WEEK + TICKS_PER_DAY;
             g_World.UpdateDate();
             const uint8_t day = g_World.day;
             // Promotions are decided on the first of a month. The day is changed for this one
             // update and restored afterwards, while the tick stays where it is, one day into a
             // week, so that the weekly account is not drawn up as well.
             g_World.day = 1;
             m.UpdateDaily(kMe);
             g_World.day = day;
             ASSERT_EQ(m.careerStage[kHome], 1);
         },
         {" " + FirstName(3) + " " + FamilyName(4) + " has received the new title of  ",
          " in his hometown " + TownName(kHome)},
         {}},
        {"the Alderman calls a Hanse Day on a boycott",
         kMe,
         BRIEFSINN_HANSETAG_ANKUENDIGUNG,
         [&] { CallDiet(2); },
         {"An extraordinary Hanse Day has been declared in " + TownName(1) + " on ",
          "The subject for discussion is a boycott of " + TownName(4) + " as ",
          " Alderman\n" + FirstName(3) + " " + FamilyName(4)},
         {}},
        {"a Hanse Day decides a boycott",
         kMe,
         BRIEFSINN_HANSETAG,
         [&] {
             // The diet's last phase of the day: twelve for, five against.
             g_World.tick = (g_World.tick & ~0xFFu) + 233;
             // Within its day the diet goes through phases, and at tick 233 of the day it
             // announces the result.
             g_World.UpdateDate();
             ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_HANSETAG);
             e->SetU8(8, 1);
             e->SetU8(9, 4);
             e->SetU8(10, 4);
             e->SetU8(14, 2);
             // Twelve votes for and five against. The letter quotes both numbers in this order, so
             // they must not be equal.
             e->SetU8(18, 12);
             e->SetU8(19, 5);
             g_EventQueue.Dispatch(g_World.tick);
         },
         {"The town of " + TownName(4) + ", which has plundered Hanseatic League trading offices., was the "
          "subject of discussion in " + TownName(1) + " today.",
          "The motion for boycotting the town of " + TownName(4) +
              " was carried with 12 votes. 5 votes against this motion were recorded."},
         {}},
        {"a Lord Mayor may hope to become Alderman",
         kMe,
         BRIEFSINN_ELDERMANNANWAERTER,
         [&] {
             // The Alderman is a council member of the seat town: his names come from its council.
             g_World.alderman = 255;
             g_World.aldermanSeatTown = 1;
             g_World.towns[1].councilFirstNames[0] = 20;
             g_World.towns[1].councilFamilyNames[0] = 21;
             CMerchant& m = g_World.merchants[kMe];
             // Cleared so that the step to eligibility happens now; the letter belongs to the
             // change, not to the state.
             m.aldermanEligible = 0;
             g_World.towns[4].lordMayor = kMe;
             g_World.towns[4].flags |= TOWN_HANSEATIC;
             // The part and the current total are both set, so the standing is judged by 130
             // whichever of the two is read.
             m.reputationParts[4].base = 130.0f;
             m.reputation[4] = 130.0f;
             m.UpdateTownStanding(4);
             g_World.towns[4].lordMayor = 255;
             ASSERT_EQ(m.aldermanEligible, 1);
         },
         {" Lord Mayor " + FirstName(3) + " " + FamilyName(4) + ",\n\n",
          "Come to my office in the town hall, " + TownName(1) + " so that",
          " Alderman\n" + FirstName(20) + " " + FamilyName(21)},
         {}},
        {"the Lord Mayor's election in the player's home town",
         kMe,
         BRIEFSINN_MEISTERWAHL,
         [&] {
             g_World.startedWithDate = 0;
             // The player lives here and receives the detailed result as a letter. The row after
             // this one reads the chronicle's shorter news of the same kind of election.
             g_World.towns[kHome].HoldMayorElection();
         },
         {"\\cLord Mayor's election in " + TownName(kHome) + "\n", " votes\n", " has been elected as Lord Mayor."},
         {}},
        {"the news of a Lord Mayor's election",
         kNews,
         BRIEFSINN_MEISTERWAHL_CHRONIK,
         [&] {
             g_World.startedWithDate = 0;
             g_World.towns[kHome].HoldMayorElection();
         },
         {"The Lord Mayor's election took place in " + TownName(kHome) + " today. ", " was elected by "},
         {}},
        {"the news of a town fire",
         kNews,
         BRIEFSINN_FEUER,
         [&] {
             // A tick on which the fire does not spread: only the news of it.
             g_World.tick = (g_World.tick & ~0x3Fu) | 8;
             // The fire acts on the tick, so the date is brought into line with it; the flag is
             // then cleared to make the fire a new one.
             g_World.UpdateDate();
             g_World.towns[4].flags &= ~uint32_t{TOWN_FIRE};
             ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, 29);
             e->SetU16(14, 1);
             e->SetU8(18, 4);
             g_EventQueue.Dispatch(g_World.tick);
             // The fire would otherwise keep burning in the rows that follow, because the town's
             // flags are not reset between them.
             g_World.towns[4].flags &= ~uint32_t{TOWN_FIRE};
         },
         {"A great conflagration of fire is spreading through " + TownName(4) +
          ". The firemen have not succeeded in taming the red devil today."},
         {}},
        {"the player buys a ship at auction",
         kMe,
         BRIEFSINN_ERSTEIGERT,
         [&] { shipAuction(kMe); },
         {"Today in " + TownName(1) + " you have auctioned for 5000\\C the crayer " +
          std::string(g_NameLists.GetShipName(6)) + " from " + FirstName(5) + " " + FamilyName(6) + "."},
         {}},
        {"a ship sold at auction",
         kOther,
         BRIEFSINN_VERSTEIGERT,
         [&] { shipAuction(kMe); },
         // A tenth of the price is the guild's fee.
         {"in " + TownName(1) + ", we were able to sell your ship " + std::string(g_NameLists.GetShipName(6)) +
              " for 4500\\C to " + FirstName(3) + " " + FamilyName(4) + " .",
          "a small fee of 500\\C"},
         {}},
        {"a seller who buys back his own ship",
         kOther,
         BRIEFSINN_VERSTEIGERT_ID,
         [&] { shipAuction(kOther); },
         {"You have bought your own ship. We find it somewhat difficult to understand why you offered the " +
              std::string(g_NameLists.GetShipName(6)) + " for sale, and then bought it yourself for a price of 5000\\C.",
          "the usual fee of 500\\C."},
         {}},
        {"a ship nobody bid for",
         kOther,
         BRIEFSINN_VERSTEIGERT_NO,
         [&] { shipAuction(255); },
         {"unfortunately, we were unable to sell your ship " + std::string(g_NameLists.GetShipName(6)) +
          " at the auction, which took place at the guildhall in " + TownName(1) + " today."},
         {}},
        {"an escort's bonus",
         kMe,
         BRIEFSINN_KONVOI_PRAEMIE,
         convoyArrives,
         {"\\dThe convoy, escorted by your orlogship " + std::string(g_NameLists.GetShipName(6)) +
          ", has arrived at it's port of destination " + TownName(4) + " in god shape."},
         {}},
        {"the fee for an escort",
         kOther,
         BRIEFSINN_KONVOI_BEZAHLT,
         convoyArrives,
         {" " + FirstName(3) + " " + FamilyName(4) + " anchored at it's port of destination at " + TownName(4) +
          " today."},
         {}},
        {"a house sold at auction",
         kOther,
         BRIEFSINN_HANSETAG_GRUND,
         [&] { houseAuction(kMe); },
         {"Honourable " + FirstName(5) + " " + FamilyName(6) + ",\n\n",
          "We have managed to sell your building (Gabled House) at the " + TownName(3) +
              " Guild's auction. It was sold at a price of 5000\\C to " + FirstName(3) + " " + FamilyName(4) + "."},
         {}},
        {"the player buys a house at auction",
         kMe,
         BRIEFSINN_HAUSERSTEIGERT,
         [&] { houseAuction(kMe); },
         {"Honourable " + FirstName(3) + " " + FamilyName(4) + ",\n\n",
          "You have aquired a building (Gabled House) at the " + TownName(3) +
              " Guild's auction today for the sum of 5000\\C bought from " + FirstName(5) + " " + FamilyName(6) +
              "."},
         {}},
        {"a seller who buys back his own house",
         kOther,
         BRIEFSINN_HAUSERSTEIGERT_ID,
         [&] { houseAuction(kOther); },
         {"Honourable " + FirstName(5) + " " + FamilyName(6) + ",\n\n",
          "You have aquired your own building (Gabled House) at todays auction in " + TownName(3) +
              " at a cost of 5000\\C.",
          "our fee of 500\\C."},
         {}},
        {"a house nobody bid for",
         kOther,
         BRIEFSINN_HAUSVERSTEIGERT_NO,
         [&] { houseAuction(255); },
         {"We were unfortunately unable to sell your building (Gabled House) at todays auction at the " +
          TownName(3) + " Guild."},
         {}},
        {"a monument to the Lord Mayor",
         kMe,
         BRIEFSINN_DENKMAL,
         [&] {
             // The town's own monument, waiting for the Lord Mayor it will honour.
             CTown& t = g_World.towns[4];
             // The monument honours whoever holds the office, so the player is made Lord Mayor
             // before the event runs and relieved of the office after it.
             t.lordMayor = kMe;
             const uint16_t entry = t.AllocBuildingEntry();
             BuildingEntry* b = t.GetBuildingEntry(entry);
             ASSERT_NE(b, nullptr);
             b->type = 45;
             // Owner 255 makes it the town's own building. It is linked into the front of the
             // town's list by hand, as allocating an entry alone does not make it findable.
             b->owner = 255;
             b->next = t.townBuildingsHead;
             t.townBuildingsHead = entry;
             ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, 56);
             e->SetU8(8, 4);
             e->SetU8(9, kMe);
             g_EventQueue.Dispatch(g_World.tick);
             t.lordMayor = 255;
         },
         {" Lord Mayor " + FirstName(3) + " " + FamilyName(4) + " was officially dedicated today.",
          " the best Mayors the town of " + TownName(4) + " has ever had."},
         {}},
        {"the Alderman's task of an overland route",
         kMe,
         BRIEFSINN_LANDHANDEL,
         [&] { aldermanTask(1, false); },
         {"\\l" + FirstName(3) + " " + FamilyName(4) + ",\n\n\n",
          "building an overland route between " + TownName(1) + " and " + TownName(4) + ".",
          "\\lAlderman " + FirstName(20) + " " + FamilyName(21)},
         {}},
        {"the Alderman's task of a pirate hideout",
         kMe,
         BRIEFSINN_PIRATENNESTINFO,
         [&] { aldermanTask(3, false); },
         {" " + FirstName(3) + " " + FamilyName(4) + ",\n\nI hope you are aware"},
         {}},
        {"an Alderman's task done: a town founded and grown",
         kMe,
         BRIEFSINN_AUFGABEFERTIG,
         [&] {
             // The task counts as done when the new town has grown. With the deadline still a year
             // ahead, the event reports success and not lateness.
             g_World.towns[4].buildingFlags |= 0x100; // grown
             aldermanTask(0, true, false);
         },
         {"Honourable  " + FirstName(3) + " " + FamilyName(4) + "\n\n",
          "You have successfully established the town of " + TownName(4) + "."},
         {}},
        {"an Alderman's task not done in time",
         kMe,
         BRIEFSINN_AUFGABEIST_KO,
         [&] { aldermanTask(2, true); },
         {"Honourable  " + FirstName(3) + " " + FamilyName(4) + "\n\n",
          "You received a contract to stop the pirate " + FirstName(22) + " " + FamilyName(23) + ".",
          " Alderman\n" + FirstName(20) + " " + FamilyName(21)},
         {}},
        {"the news of the player elected Alderman",
         kNews,
         BRIEFSINN_ELDERWAHL_CHRONIK,
         [&] {
             // The conference in town 1 has counted: the player, the only candidate, has ten votes.
             g_World.alderman = 255;
             // At tick 252 of the day the votes are counted and the winner takes office, which the
             // assertion further down checks.
             g_World.tick = (g_World.tick & ~0xFFu) + 252;
             g_World.UpdateDate();
             ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_AELDERMANNWAHL);
             // The high bit marks the place in addition to the merchant's index in the lower bits;
             // the other three places hold 255, no candidate. Ten votes for the first place decide
             // it.
             e->SetU8(8, 0x80 | kMe);
             for (uint8_t k = 1; k < 4; ++k)
                 e->SetU8(8 + k, 255);
             e->SetU8(12, 10);
             e->SetU8(23, 1);
             g_EventQueue.Dispatch(g_World.tick);
             ASSERT_EQ(g_World.alderman, kMe);
             // The office is vacated again, as the rows after this one treat the Alderman as a
             // council member or appoint the player themselves.
             g_World.alderman = 255;
         },
         {" " + FirstName(3) + " " + FamilyName(4) + " from " + TownName(kHome) +
          " was elected as the new Alderman of the Hanseatic League at todays Hanseatic conference at " +
          TownName(1) + "."},
         {}},
        {"a grain farm of the player's finished in town 3",
         kMe,
         BRIEFSINN_NEUESHAUS,
         [] {
             g_World.GetOrCreateKontor(kMe, 3, true);
             CTown& t = g_World.towns[3];
             const uint16_t e = t.AllocBuildingEntry();
             // The entry is one building lot of the player's with type 9, which the letter calls
             // "Grain farm". It is not yet linked to anything and has to pass through the
             // construction queue.
             t.buildings[e] = BuildingEntry{1, 1, kMe, 9, 0xFFFF, 5, 255};
             t.EnqueueConstruction(e);
             // A hundred units of work are enough to finish the one building in the queue, and
             // finishing it writes the letter.
             t.AdvanceConstruction(100);
         },
         {"The construction work on a building in " + TownName(3) + " was completed on ",
          "A new Grain farm is ready for use by your trading office."},
         {}},
        {"a ship on a trade route back at its first stop with a profit",
         kMe,
         BRIEFSINN_MELDUNG_AUTOHANDEL,
         [&] { routeReport(777); },
         {std::string("The ") + g_NameLists.GetShipName(30) + " has anchored in the harbour of " + TownName(3) + " today.",
          "The profit from the recent journeys amounted to 777\\C.",
          "\n\\r\n" + FirstName(11) + " " + FamilyName(12)},
         {}},
        {"a ship on a trade route back at its first stop with a loss",
         kMe,
         BRIEFSINN_MELDUNG_AUTOHANDEL,
         [&] { routeReport(-350); },
         {"The loss from the recent journeys amounted to 350\\C.",
          "\n\\r\n" + FirstName(11) + " " + FamilyName(12)},
         {}},
        {"the news of a prince's siege of a walled town",
         kNews,
         BRIEFSINN_BELAGERUNGSANFANG,
         [] {
             // Town 4 of 1000 with three gates on its wall; at the lowest level the prince raises
             // seven fighting units of soldiers, five men each.
             CTown& t = g_World.towns[4];
             t.population = 1000;
             t.buildingFlags |= TB_MARKET_OPEN;
             // The siege needs a wall to stand before, so the town gets a map of its own with a
             // walled area from row 100 downwards, and the gates below stand on that row.
             t.plotMap = MakePlotMap(128, 226, 0);
             for (int x = 0; x < 128; ++x)
                 for (int y = 100; y < 226; ++y)
                     PlotCellAt(t.plotMap, x, y) |= 0x80;
             t.buildings = {BuildingEntry{20, 100, 255, 55, 1, 0, 0}, BuildingEntry{60, 100, 255, 56, 2, 0, 0},
                            BuildingEntry{100, 100, 255, 52, 0xFFFF, 0, 0}};
             // The building list has been replaced as a whole. The count, the head of the
             // defences, entries 0, 1 and 2 in a chain, and the heads of the other lists are set
             // to match, since the old indices would point at entries that are gone.
             t.buildingCount = 3;
             t.defencesHead = 0;
             t.freeBuildingHead = t.townBuildingsHead = t.constructionQueueHead = 0xFFFF;
             // Sets the lowest level, on which the size of the army depends: seven units of five
             // men make the 35 mercenaries in the news. The settings are put back right after the
             // command.
             g_GameSettings.detail6 = 1;
             MakePrinceSiegeCommand(4, 0, 0, false).Execute();
             g_GameSettings = GameSettings{};
             ASSERT_TRUE(g_World.princeRelations[4].IsUnderSiege());
             // The siege and the town's flag are removed by hand; otherwise town 4 would remain
             // besieged for the rest of the table.
             g_World.princeRelations[4].siege.reset();
             t.flags &= ~uint32_t{TOWN_BESIEGED_LAND};
         },
         {"The town " + TownName(4) + " has been under siege by 35 mercenaries since daybreak."},
         {}},
        {"the news of a town plundered whose outrigger fled",
         kNews,
         BRIEFSINN_SEEBELAG_VERL,
         [&] { townBattle(0, true); },
         {"Pirates have plundered " + TownName(0) + " and captured 50000\\C.",
          " " + FirstName(3) + " " + FamilyName(4) + " could not protect the town."},
         {}},
        {"the town's letter to the merchant whose outrigger fled",
         kMe,
         BRIEFSINN_AUSLIEGERSHIP,
         [&] { townBattle(0, true); },
         {"\\cCoward " + FirstName(3) + " " + FamilyName(4) + "\n"},
         {}},
        {"the news of a pirate attack beaten back with the player's outrigger",
         kNews,
         BRIEFSINN_SEEBELAG_SIEG,
         [&] { townBattle(1, false); },
         {"The pirate attack on " + TownName(0) + " was thwarted with the help from the ",
          " " + FirstName(3) + " " + FamilyName(4) + "."},
         {}},
        {"the report of a networked battle, to the outrigger whose town was plundered",
         kMe,
         BRIEFSINN_SEESCHLACHTTEXT,
         [&] { townBattle(0, false, true); },
         {"The pirates have beaten you and plundered the town of " + TownName(0) + ".\n",
          "Own ships:\n"},
         {}},
        {"the report of a networked battle, to the attacker whose ships fled intact",
         kOther,
         BRIEFSINN_SEESCHLACHTTEXT,
         [&] { townBattle(1, false, true); },
         {"Your attack on " + TownName(0) + " was a failure! Your ships were defeated and had to flee.\n"},
         {}},
        {"pirates commissioned by the player take the other merchant's crayer",
         kMe,
         BRIEFSINN_PIRAT_ZAHLT_ANTEIL,
         [&] { pirateCapture(); },
         {"How the devil are you,\n" + FirstName(3) + " " + FamilyName(4) + "?",
          "of the merchant " + FirstName(5) + " " + FamilyName(6) + ". Your share of the load, gold and ship is ",
          "\\C.\n\\c\nPirate captain " + FirstName(11) + " " + FamilyName(12) + " on the ship " +
              g_NameLists.GetShipName(31)},
         {}},
        {"the news of the player's attack on a pirate hideout beaten off",
         kNews,
         BRIEFSINN_SEEBELAG_SIEG,
         [&] { nestBattle(1); },
         {" " + FirstName(3) + " " + FamilyName(4) + " has unsuccessfully tried to destroy the hideout of the "
                                                    "notorious pirate " +
          FirstName(13) + " " + FamilyName(14) + "."},
         {}},
        {"the news of a pirate hideout destroyed by the player",
         kNews,
         BRIEFSINN_SEEBELAG_VERL,
         [&] { nestBattle(0); },
         {" " + FirstName(3) + " " + FamilyName(4) + " has destroyed the hideout of the notorious pirate " +
          FirstName(13) + " " + FamilyName(14) + " and liberated "},
         {}},
        {"the news of a computer merchant said to have beaten the pirate who sells a taken ship",
         kNews,
         BRIEFSINN_SEESCHLACHTINFO,
         [&] {
             // The hideout's pirates, captain 13 14, took the other merchant's ship; the raid
             // they launch sells it off, and the news credits merchant 2, the only computer.
             CFleetManager& fm = g_FleetManager;
             // The hideout is owned by the fleet manager's slot, so it exists until the reset at
             // the end of the row.
             fm.townAttacks[1] = std::make_unique<CPirateNest>();
             CPirateNest& nest = *fm.townAttacks[1];
             nest.Setup(7, 1, 0);
             const uint16_t taken = MakePortShip(kOther, 1);
             // Taken off the port list first, because the link to the next ship is reused for the
             // hideout's moorings a few lines below.
             fm.UnlinkFromPortList(taken);
             CShip& s = fm.ships[taken];
             s.formerOwner = kOther;
             s.builtTick = 0;
             fm.pirates[s.captain].firstName = 13;
             fm.pirates[s.captain].familyName = 14;
             fm.pirates[s.captain].activity = PERSON_PIRATE_ACTIVITY + 1; // still in service
             // Puts the ship at the front of the hideout's moored ships, from which the raid takes
             // those to be sold.
             s.next = nest.firstMoored;
             nest.firstMoored = taken;
             nest.LaunchRaid(1, 1000);
             fm.townAttacks[1].reset();
         },
         {" " + FirstName(7) + " " + FamilyName(8) + " has today beaten the feared pirate " + FirstName(13) + " " +
          FamilyName(14) + "."},
         {}},
        {"the Hanse Day's reason told to all: an export tax on beer",
         kMe,
         BRIEFSINN_HAUSVERSTEIGERT,
         [&] { dietReason(0); },
         {"\\cExport tax in " + TownName(3) + "\n",
          "The town of " + TownName(3) + " announced a few days ago that it will be imposing an export tax on "
                                         "beer."},
         {}},
        {"the council's reminder to an Alderman who has not called the Hanse Day",
         kMe,
         BRIEFSINN_HAUSVERSTEIGERT,
         [&] { dietReason(2560); },
         {"\\cDemand for a Hanse Day \n",
          "Please proceed apace to your office in the Town Hall of " + TownName(1) + ".\n\\r\nThe Hanseatic "
                                                                                     "League Council"},
         {}},
        {"the council's reproach to an Alderman who never called the Hanse Day",
         kMe,
         BRIEFSINN_HAUSVERSTEIGERT,
         [&] { dietReason(5120); },
         {"\\cHanse Day was not called\n", "despite a reminder from the council."},
         {}},
        {"the town asks the player to pay for its new wall",
         kMe,
         BRIEFSINN_STADTMAUER_ZAHLEN,
         [] {
             // Town 3, ruled by council member 1 (named 17 23), finishes the one piece of its
             // next wall stage; the player's kontor there holds a grain farm.
             CTown& t = g_World.towns[3];
             // A map that is blank except for one cell. The first cell of wall stage 1 is that
             // cell, so the stage consists of a single piece.
             t.plotMap = MakePlotMap(60, 60, 0xBF);
             PlotCellAt(t.plotMap, 10, 40) = 10;
             t.plotMap.wallStageStart[1] = {10, 40};
             t.plotMap.wallStageStart[2] = t.plotMap.wallStageStart[3] = {5, 5};
             t.plotMap.marketSquare = {30, 30};
             t.buildingFlags |= TB_WALL_STAGE_DONE | TB_MARKET_OPEN;
             t.treasury = 10000000;
             // Twenty times the materials of one piece, converted to stock units, so neither goods
             // nor the treasury set above can hold up the building.
             for (uint32_t m = 0; m < kConstructionMaterials; ++m)
                 t.goods.stock[kMaterialGoods[m]] += 20 * kBuildingTypes[55].material[m] * kMaterialUnits[m];
             // Values at the top of the range stand for council members, counted downwards: 255 is
             // the first and 254 the second. That is why the name 17 23 is stored at index 1.
             t.lordMayor = 254;
             t.councilFirstNames[1] = 17;
             t.councilFamilyNames[1] = 23;
             CKontor* k = g_World.GetOrCreateKontor(kMe, 3, true);
             ASSERT_NE(k, nullptr);
             const uint16_t farm = t.AllocBuildingEntry();
             t.buildings[farm] = BuildingEntry{1, 1, kMe, 9, 0xFFFF, 0, 255};
             // The player's property in the town is what he is asked to pay for. He owns the one
             // grain farm and no houses, so the sum is the price of building type 9, rounded down
             // to full hundreds.
             k->firstBusiness = farm;
             k->firstHouse = 0xFFFF;
             for (uint8_t i = 0; i < 4; ++i) {
                 const uint16_t e = t.AllocBuildingEntry();
                 // Four more defence entries are pushed onto the front of the town's list, each
                 // pointing to the previous head, so the list stays whole however many were there
                 // before.
                 t.buildings[e] = BuildingEntry{static_cast<uint8_t>(40 + i), 10, 254, 54, t.defencesHead, 0, 32};
                 t.defencesHead = e;
             }
             // The plan has to exist before a piece can be ordered. Ordering when nothing is left
             // to build completes the stage and sends the request to pay.
             ASSERT_TRUE(t.PlanWallStage(1));
             t.OrderNextWallPiece(kMe, false);
         },
         {"\\cExtend the town wall\n", "Honourable " + FirstName(3) + " " + FamilyName(4) + "\n\n",
          "no less a person than the Lord Mayor " + FirstName(17) + " " + FamilyName(23) + ", made an effort",
          "the appropriate sum of " + std::to_string(kBuildingTypes[9].money / 100 * 100) + "\\C.",
          "\n\\r\nTown of " + TownName(3)},
         {}},
        {"a ship of the player's lost on the expedition",
         kMe,
         BRIEFSINN_EXPEDITIONSVERLUST,
         [] {
             // The crayer named 33 leads; it sinks, its mate comes home. The first loss with no
             // survivor before it is dated the day before the return.
             const uint32_t tick = g_World.tick;
             // The expected date follows from this one: the loss is dated a day before the return
             // on 10 February, hence 9 February.
             g_World.tick = GetTickFromDate(10, 1, 1301) + 16; // 10 February
             const uint16_t lost = MakePortShip(kMe, 1);
             const uint16_t mate = MakePortShip(kMe, 1);
             g_FleetManager.ships[lost].nameIndex = 33;
             CConvoy& c = g_FleetManager.convoys[MakePortConvoy({lost, mate}, 1)];
             c.StartExpedition();
             // Damaged only after the expedition has begun. On its return the ship without
             // condition is counted as sunk, while its mate still holds the convoy together.
             g_FleetManager.ships[lost].condition = 0;
             // The expedition began forty days before, so the day of the loss falls well inside
             // the voyage.
             c.ReturnExpedition(g_World.tick - 40 * TICKS_PER_DAY);
             g_World.tick = tick;
         },
         {"The crayer " + std::string(g_NameLists.GetShipName(33)) + " sunk on the expedition to the South Seas on 9. February 1301."},
         {}},
        {"the report of the player's trading expedition",
         kMe,
         BRIEFSINN_EXPEDITIONSHANDEL,
         [] {
             // Two ships led by the "Seeadler", captained by 11 12, sail one waypoint far out
             // west with 2000 to trade with, bound for town 3 on their return.
             const uint16_t a = MakePortShip(kMe, 1);
             const uint16_t b = MakePortShip(kMe, 1);
             // Far more condition than any voyage uses up, so both ships come home and the report
             // is not mixed with letters of loss.
             for (uint16_t s : {a, b})
                 g_FleetManager.ships[s].maxCondition = g_FleetManager.ships[s].condition = 100000;
             std::snprintf(g_FleetManager.ships[a].name, SHIP_NAME_SIZE, "Seeadler");
             g_FleetManager.pirates[g_FleetManager.ships[a].captain].firstName = 11;
             g_FleetManager.pirates[g_FleetManager.ships[a].captain].familyName = 12;
             const uint16_t ci = MakePortConvoy({a, b}, 1);
             CConvoy& c = g_FleetManager.convoys[ci];
             c.slowestSpeed = 1000;
             c.expeditionIndex = EXPEDITION_TRADE;
             // Little-endian words: 40 and 100 are the one waypoint, and 0x7FFF after them ends
             // the list.
             const uint8_t waypoints[6] = {40, 0, 100, 0, 0xFF, 0x7F};
             std::copy(std::begin(waypoints), std::end(waypoints), c.expeditionData);
             c.expeditionStake = 2000;
             c.toTown = 3;
             uint16_t slot = EVENT_NONE;
             ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_EXPEDITION, &slot);
             e->SetU16(8, ci);
             e->SetU16(10, 0xFFFF);
             e->SetU32(12, g_World.tick);
             const uint32_t start = g_World.tick;
             // The first dispatch sends the convoy off and gives the same event a new due time.
             // The clock is then moved to that time, and the second dispatch brings the convoy
             // home and writes the report.
             g_EventQueue.Dispatch(g_World.tick);
             g_World.tick = g_EventQueue.GetEvent(slot)->due;
             g_EventQueue.Dispatch(g_World.tick);
             g_World.tick = start;
         },
         {"\n\\lThe convoy led by the Seeadler has success_fully returned from an expe_dition and is now "
          "heading for " +
              TownName(3) + ".",
          "No new contracts have been signed.\n",
          "\nYou have given your captain " + FirstName(11) + " " + FamilyName(12) +
              " 2000\\C to take with him on his voyage. He returns with 2000\\C ."},
         {}},
        {"a mission's official letter with two answers",
         kMe,
         BRIEFSINN_MISSION_AMTLICH,
         [&] {
             // The script passes the town, the register for the answer, the time until which it
             // may be given, the receiver and the number of answers. In the text %n is the first
             // name, %v the family name and %t the town, each taken from the register in braces.
             mission("        letter 1, r7, r8, r6, r1, 2, 0, \"The League asks\", \"Honourable %n{r1} %v{r1}, "
                     "will %t{r7} stand with us?\", \"We stand\", \"We stay out\"\n");
         },
         {"Honourable " + FirstName(3) + " " + FamilyName(4) + ", will " + TownName(3) + " stand with us?"},
         {"We stand", "We stay out"}},
        {"a mission's personal letter without answers",
         kMe,
         BRIEFSINN_MISSION_PERSOENLICH,
         [&] {
             // With no answers announced, none follow the text, and the letter must come out
             // without buttons.
             mission("        letter 2, r7, r8, r6, r1, 0, 0, \"From a friend\", \"Dear %n{r1}, the harbour "
                     "of %t{r7} is watched.\"\n");
         },
         {"Dear " + FirstName(3) + ", the harbour of " + TownName(3) + " is watched."},
         {}},
        {"a mission's notice whose time to answer is already over",
         kMe,
         BRIEFSINN_MISSION_AUTOMATISCH,
         [&] {
             // Valid only until now: the answer it offers can no longer be given.
             mission("        letter 3, r7, r8, r9, r1, 1, 0, \"Notice\", \"%v{r1}: the offer in %t{r7} has "
                     "lapsed.\", \"Accept\"\n");
         },
         {FamilyName(4) + ": the offer in " + TownName(3) + " has lapsed."},
         {}},
        {"a mission's chart of a treasure, its pieces bought",
         kMe,
         BRIEFSINN_MISSIONSKARTE,
         [&] { mission("        set r2, 5\n        set r3, 511\n        set r4, 1\n        mapletter r2, r1, r3, r7, r4\n"); },
         {"\n\n\\c\\h0_"},
         {}},
        {"the Alderman's order to destroy a pirate hideout: its position",
         kMe,
         BRIEFSINN_PIRATENNESTPOS,
         [&] { aldermanTask(3, false); },
         {"\n\n\\c\\h0_"},
         {}},
        {"the lender's impounding of a citizen's unpaid loan",
         kMe,
         BRIEFSINN_KIPFAENDUNG,
         [] {
             // The player lent 15000 to a wealthy citizen of town 1 named 14 15, who cannot
             // pay: his goods go to the player's kontor there.
             g_World.GetOrCreateKontor(kMe, 1, true);
             uint16_t loan = EVENT_NONE;
             // The loan lies in the future and stays in the queue; the command finds it by the
             // slot noted here.
             ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick + 5000, EREIGNIS_KREDITE, &loan);
             e->SetU32(LOAN_SUM, 15000);
             e->SetU8(LOAN_STAMP, 0);
             e->SetU8(LOAN_LENDER, kMe);
             e->SetU8(LOAN_BORROWER, 255);
             e->SetU8(LOAN_KIND, 0);
             e->SetU8(LOAN_TOWN, 1);
             // Class and name make the borrower a particular citizen. The letter calls this class
             // wealthy and names him 14 15, so all three fields have to arrive in the right
             // places.
             e->SetU8(LOAN_CITIZEN_CLASS, 2);
             e->SetU8(LOAN_CITIZEN_FIRST, 14);
             e->SetU8(LOAN_CITIZEN_FAMILY, 15);
             MakeImpoundCommand(loan, 0xFFFF, false).Execute();
         },
         {"Honourable ", " " + FirstName(3) + " " + FamilyName(4) + ",\n\nImpounding by the wealthy citizen " +
                              FirstName(14) + " " + FamilyName(15) + " in " + TownName(1) + " was carried out. ",
          "\nThe following goods were impounded and delivered to your trading office in " + TownName(1) + ":\n\\c",
          "\n\\lThe Lender of " + TownName(1)},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this a letter of the same type from an earlier row could be found and accepted
        // in place of one that was not written.
        g_MessageQueue.Reset();
        g_EventQueue.Clear();
        // Several rows spend or set the player's cash; every row starts again with a million
        // unless it says otherwise.
        g_World.merchants[kMe].cash = 1000000;
        c.write();
        const uint16_t letter = Newest(c.merchant, c.type);
        ASSERT_NE(letter, LETTER_NONE);
        // The news are read in the chronicle.
        ComposedLetter out;
        // News is not composed as a single letter, so the whole chronicle is searched. After the
        // reset it holds just what this row posted.
        if (c.merchant == kNews)
            out.text = ComposeChronicle();
        else
            out = Compose(letter);
        for (const std::string& s : c.shows)
            EXPECT_NE(out.text.find(s), std::string::npos) << "missing \"" << s << "\" in\n" << out.text;
        // Compared as a whole, so a surplus button fails as well as a missing one. For news the
        // result has no captions and the rows list none.
        EXPECT_EQ(out.captions, c.captions);
    }
    (void)travellerShip;
}

// A mission asks whether a merchant beat off an attack: the news of an attack on a pirate hideout
// beaten off counts for the merchant who made it and for no other.
TEST_F(LetterWritersTest, AMissionFindsTheMerchantTheBeatenOffAttackNames) {
    // Both possible attackers live in the same town, so the town passed to the mission cannot tell
    // them apart; just the merchant named in the news can.
    g_World.merchants[kOther].homeTown = kHome;
    for (uint8_t attacker : {kMe, kOther}) {
        g_MessageQueue.Reset();
        g_EventQueue.Clear();
        NestBattle(1, attacker);
        ASSERT_NE(Newest(kNews, BRIEFSINN_SEEBELAG_SIEG), LETTER_NONE);
        // Every merchant is asked after each attack, including the one who takes no part in
        // either.
        for (uint8_t asked : {kMe, kOther, uint8_t{2}}) {
            SCOPED_TRACE(testing::Message() << "attacker " << int(attacker) << ", asked " << int(asked));
            // The result of the question goes into r4. The loop at the end keeps the mission
            // waiting, so its registers can still be read after the dispatch; after a "stop" they
            // would be gone.
            const uint16_t slot = RunMission("        set r1, " + std::to_string(asked) +
                                             "\n        set r2, " + std::to_string(kHome) +
                                             "\n        townbattle r1, r2, r9, r4\n"
                                             "        set r15, 9999\n"
                                             "hold:   waitfor r15, hold\n");
            ASSERT_EQ(g_EventQueue.GetEvent(slot)->type, EREIGNIS_MISSION);
            // Six questions in all, of which two are answered with 1: the attacker asked about his
            // own attack.
            EXPECT_EQ(g_EventQueue.GetMissionWords(slot)[4], asked == attacker ? 1u : 0u);
            // Removes the waiting mission, so that the next one runs alone.
            g_EventQueue.Clear();
        }
    }
}

// Answering a mission's letter hands the choice to the mission, and the letter offers its answers
// no more.
TEST_F(LetterWritersTest, AnsweringAMissionLetterTellsTheMissionAndEndsTheOffer) {
    // The letter is given r8 for its answer and offers two buttons. The loop keeps the mission
    // alive until the answer arrives.
    const uint16_t slot =
        RunMission("        letter 1, r7, r8, r6, r1, 2, 0, \"Ask\", \"Will you?\", \"Yes\", \"No\"\n"
                   "        set r15, 9999\n"
                   "hold:   waitfor r15, hold\n");
    ASSERT_EQ(g_EventQueue.GetEvent(slot)->type, EREIGNIS_MISSION);
    const uint16_t letter = Newest(kMe, BRIEFSINN_MISSION_AMTLICH);
    ASSERT_NE(letter, LETTER_NONE);
    EXPECT_EQ(Compose(letter).captions, (std::vector<std::string>{"Yes", "No"}));
    // Until an answer comes the register holds the number of answers, 2, a value that no button
    // index can take, as those are 0 and 1.
    EXPECT_EQ(g_EventQueue.GetMissionWords(slot)[8], 2u) << "waits for one of two answers";
    // Chooses the second button, so the expected value 1 cannot be confused with a register that
    // was merely cleared.
    Answer(letter, 1);
    EXPECT_EQ(g_EventQueue.GetMissionWords(slot)[8], 1u);
    const ComposedLetter answered = Compose(letter);
    EXPECT_NE(answered.text.find("Will you?"), std::string::npos);
    // The same letter composed again keeps its text but loses its buttons, so it cannot be
    // answered twice.
    EXPECT_TRUE(answered.captions.empty());
}

// A burnt warehouse names the goods it lost and no others, and its owner by his own names.
TEST_F(LetterWritersTest, ABurntWarehouseListsOnlyTheGoodsItLost) {
    CKontor* k = g_World.GetOrCreateKontor(kMe, 3, true);
    ASSERT_NE(k, nullptr);
    for (int32_t& s : k->goods.stock)
        s = 0;
    // Just below the capacity of 50 loads: the fire takes what it can of the largest stocks.
    k->storageCapacity = 50;
    // Together just under the capacity of 50, so the fire takes all of both: 90000 of timber as 45
    // load and 4000 of beer as 20 barrel.
    k->goods.stock[GOOD_TIMBER] = 90000;
    k->goods.stock[GOOD_BEER] = 4000;
    k->LoseStoredGoods();
    const uint16_t letter = Newest(kMe, BRIEFSINN_LAGERFEUER);
    ASSERT_NE(letter, LETTER_NONE);
    const std::string text = Compose(letter).text;
    const std::string expected =
        FirstName(3) + " " + FamilyName(4) +
        "\n\\lOne of our warehouses has been lost in the town fire. The following goods "
        "were engulfed by flames:\n\\c45 load timber\n20 barrel beer\n";
    // Guards the subtraction in the next line, which would wrap around for a text shorter than the
    // expectation.
    ASSERT_GE(text.size(), expected.size());
    // Compares the end of the text and not a fragment within it, so a third good listed after the
    // beer would be noticed.
    EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
}

// The wedding date names the bride the matchmaker's second letter named, on the day the
// wedding was fixed for, as the player's answers bring the letters about.
TEST_F(LetterWritersTest, TheWeddingDateNamesTheBrideOfTheMatchmakersLetter) {
    PlayerMessage offer;
    offer.type = BRIEFSINN_WERBER_1STBRIEF;
    offer.subject = 1;
    offer.SetU16(8, 13);
    offer.SetU16(10, 14);
    offer.SetU16(12, 4000);
    // Two weeks are left to answer, in contrast to the row with the deadline already past, so
    // accepting starts the search for a bride.
    offer.SetU16(14, static_cast<uint16_t>(g_World.dayOfYear + 14));
    g_MessageQueue.Post(kMe, offer);
    Answer(Newest(kMe, BRIEFSINN_WERBER_1STBRIEF), 0);
    uint16_t bride = EVENT_NONE;
    // Walks the pending events in order; an index outside the capacity ends the list. If there
    // were several of the type, the last one would be kept.
    for (uint16_t e = g_EventQueue.GetHead(); e < g_EventQueue.GetCapacity();
         e = g_EventQueue.GetEvent(e)->next)
        if (g_EventQueue.GetEvent(e)->type == EREIGNIS_NEUEBRAUT) bride = e;
    ASSERT_NE(bride, EVENT_NONE);
    // Jumps straight to the time at which the bride is found instead of running the days in
    // between.
    g_World.tick = g_EventQueue.GetEvent(bride)->due;
    g_EventQueue.Dispatch(g_World.tick);
    const uint16_t second = Newest(kMe, BRIEFSINN_WERBER_2NDBRIEF);
    ASSERT_NE(second, LETTER_NONE);
    const std::string proposal = Compose(second).text;
    const size_t from = proposal.find("the lovely ");
    const size_t to = proposal.find(" from ", from);
    ASSERT_NE(from, std::string::npos) << proposal;
    ASSERT_NE(to, std::string::npos) << proposal;
    // The bride is chosen by the game, so her name is cut out of the letter: it begins after the
    // eleven characters of "the lovely " and ends before " from ".
    const std::string name = proposal.substr(from + 11, to - from - 11);

    Answer(second, 0);
    uint16_t wedding = EVENT_NONE;
    for (uint16_t e = g_EventQueue.GetHead(); e < g_EventQueue.GetCapacity();
         e = g_EventQueue.GetEvent(e)->next)
        if (g_EventQueue.GetEvent(e)->type == EREIGNIS_SPIELERHEIRAT) wedding = e;
    ASSERT_NE(wedding, EVENT_NONE);
    // The date comes from the event's own field, the day for which the wedding is fixed, and not
    // from the time at which the event falls due.
    const GameDate date = GetDateFromTick(g_EventQueue.GetEvent(wedding)->U32(8));
    static const char* const kMonths[12] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};
    const uint16_t letter = Newest(kMe, BRIEFSINN_HEIRATDATUM);
    ASSERT_NE(letter, LETTER_NONE);
    const std::string text = Compose(letter).text;
    // The month counts from one in this structure, hence the subtraction, while GetTickFromDate
    // takes it counted from zero.
    const std::string when =
        std::to_string(date.day) + ". " + kMonths[date.month - 1] + " " + std::to_string(date.year);
    EXPECT_NE(text.find("Your wedding with " + name + " will take place on " + when), std::string::npos)
        << text;
    EXPECT_NE(text.find("trading office in " + TownName(kHome)), std::string::npos) << text;
}

// The offer accepted by the player's answer is the loan agreed, delivered and repaid; the
// answered request offers nothing more.
TEST_F(LetterWritersTest, AnAcceptedGoodsLoanIsAgreedDeliveredAndRepaid) {
    const uint32_t due = g_World.tick + 21 * TICKS_PER_DAY;
    MakePrinceLoanOfferCommand(20, 20, 40, 40, 40, 1, kMe, 3, due).Execute();
    const uint16_t request = Newest(kMe, BRIEFSINN_FUERST_KREDIT_FRAGE);
    ASSERT_NE(request, LETTER_NONE);
    EXPECT_EQ(Compose(request).captions, std::vector<std::string>{"Accept"});
    Answer(request, 0);
    CPrinceRelations& r = g_World.princeRelations[1];
    // Fatal, because the following lines read loan 0 and there must be one to read.
    ASSERT_EQ(r.GoodsLoanCount(), 1u);
    EXPECT_EQ(r.GoodsLoan(0)[LOAN_AGREED], 1);
    // The request is composed a second time: the offer is used up by the answer, so its button
    // must be gone.
    EXPECT_TRUE(Compose(request).captions.empty());
    EXPECT_NE(Newest(kMe, BRIEFSINN_FUERST_KREDIT_ANGENOMMEN), LETTER_NONE);

    CKontor* k = g_World.GetOrCreateKontor(kMe, 1, true);
    ASSERT_NE(k, nullptr);
    for (uint32_t good : {GOOD_TIMBER, GOOD_GRAIN, GOOD_BEER, GOOD_IRON_GOODS, GOOD_PITCH})
        k->goods.stock[good] = 40 * GetSaleUnit(good);
    // The tick names the loan to deliver to, one day after the one offered, as in the table's row
    // for the besieged prince.
    MakePrinceLoanDeliverCommand(1, kMe, 3, due + 256).Execute();
    EXPECT_EQ(r.GoodsLoan(0)[LOAN_DELIVERED], 1);
    // Taken after the delivery, so the comparison at the end measures the repayment alone.
    const int32_t before = g_World.merchants[kMe].cash;
    // Past the day of repayment. The settlement pays, and then removes the loan, so the count
    // falls to zero.
    g_World.tick = due + 512;
    r.SettleGoodsLoans();
    EXPECT_EQ(r.GoodsLoanCount(), 0u);
    EXPECT_GT(g_World.merchants[kMe].cash, before);
}

// A merchant woman's wedding names her husband first in the news, and her own age as the
// writer counts it from her birth.
TEST_F(LetterWritersTest, TheNewsOfAMerchantWomansWeddingNameTheGroomFirst) {
    CMerchant& m = g_World.merchants[kMe];
    m.male = 0;
    // Born 24 years ago. The partner's age in the event is 30, so the 24 in the news shows that it
    // is the bride's own age that is printed, which here is the merchant's.
    m.birthTick = static_cast<int32_t>(g_World.tick - 24 * TICKS_PER_YEAR);
    m.familyNotBefore = static_cast<int32_t>(g_World.tick + TICKS_PER_WEEK);
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_SPIELERHEIRAT);
    ASSERT_NE(e, nullptr);
    e->SetU32(8, g_World.tick);
    e->SetU16(12, 30 * 365);
    e->SetU8(14, 0);
    // In this wedding the partner is the man. His names, 5 13, and his town, 4, must come first in
    // the sentence, the merchant's own after "got married to".
    e->SetU8(16, 5);
    e->SetU8(17, 13);
    e->SetU8(18, 4);
    e->SetU8(21, kMe);
    g_EventQueue.Dispatch(g_World.tick);
    const uint16_t news = Newest(kNews, BRIEFSINN_HEIRAT);
    ASSERT_NE(news, LETTER_NONE);
    const std::string text = ComposeChronicle();
    const std::string expected = "There was a high society wedding in " + TownName(kHome) + " today. Mr " +
                                 FirstName(5) + " " + FamilyName(13) + " from " + TownName(4) +
                                 " got married to the 24 year old " + FirstName(3) + " " + FamilyName(4) +
                                 " from " + TownName(kHome) + ".";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

// A Hanse Day called on a pirate fleet names no town in its subject.
TEST_F(LetterWritersTest, AHanseDayOnAPirateFleetNamesItsSubjectWithoutATown) {
    // Topic 0, the pirate fleet. The reason still carries town 4, so the text could name a town,
    // and the search below shows that it does not.
    CallDiet(0);
    const uint16_t letter = Newest(kMe, BRIEFSINN_HANSETAG_ANKUENDIGUNG);
    ASSERT_NE(letter, LETTER_NONE);
    const std::string text = Compose(letter).text;
    // The fragment runs from the start of the sentence to the line of the signature, so an
    // inserted town name or a surplus blank anywhere in it would fail.
    EXPECT_NE(
        text.find("\nThe subject for discussion is to create a pirate fleet as the Hanseatic League has "
                  "recently been the focus of pirate attacks.\n\n\\lThe "),
        std::string::npos)
        << text;
}

} // namespace
