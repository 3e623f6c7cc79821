/*
 * Exercises the ship commands end to end: a scene is built directly in the global world, fleet,
 * event queue and message queue, a command made by one of the Make... functions is executed, and
 * the same globals are then inspected. The fixture's helpers put ships in port, at sea or in
 * convoys by editing the index-linked chains by hand, so the order of unlinking and linking
 * matters. Table-driven tests call SetUp and TearDown again around each row, because the globals
 * would otherwise carry ships and letters from one row into the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/ByteStream.h"
#include "commands/handlers/ShipCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "fleet/FleetTestSupport.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/ViewNotify.h"
#include "world/WorldTestSupport.h"

namespace {
// Holds hardly any state of its own; the helpers write to the same globals that the commands read.
// SetUp and TearDown are public overrides that loops also call by hand, so both have to bear being
// run repeatedly.
class ShipCommandsTest : public ::testing::Test {
public:
    void SetUp() override {
        SetUpFleetWorld(6, 3);
        const uint32_t n = g_World.GetTownCount();
        // The trailing parentheses zero the table, so distances between towns start as 0 and not
        // as random bytes. reset also frees the table of the previous SetUp.
        g_World.distances.reset(new uint8_t[n * n]());
        // Expected times further down are worked out from this tick, for example 5001 for an event
        // due on the next tick and 5768 for one due 768 ticks later. Changing it means changing
        // those literals.
        g_World.tick = 5000;
        g_MessageQueue.Reset();
        // Hiring takes its men from a town's beggars, so a town without any would make hire orders
        // fail for the wrong reason.
        for (uint32_t t = 0; t < n; ++t)
            g_World.towns[t].classes[CLASS_BEGGARS] = 100;
    }
    // Clears the fleet and both queues but not g_World, whose leftovers stay until the next SetUp.
    void TearDown() override {
        g_FleetManager.Reset(0, 0);
        g_EventQueue.Clear();
        g_MessageQueue.Reset();
    }

    // A reference and not a copy, so a change made through fm is what a command sees when it runs.
    CFleetManager& fm = g_FleetManager;
    TempDir dir;

    CMerchant& M(uint32_t m) { return *g_World.GetMerchant(m); }
    CShip& S(uint16_t i) { return fm.ships[i]; }

    // A sound ship of the merchant lying idle in the town, in its owner's chain.
    uint16_t PortShip(uint8_t owner, uint8_t town, uint8_t type = 1, uint16_t crew = 20) {
        // Left unset on purpose: CreateShip hands the new index back through this argument.
        uint16_t i;
        fm.CreateShip(i, town, SHIPKIND_IN_PORT);
        CShip& s = fm.ships[i];
        s.type = type;
        s.capacity = 200000;
        s.maxCondition = s.condition = 1000;
        s.crew = crew;
        // 1792 is 7 * 256, so the high byte of the morale is 7 and the low byte 0. The hiring
        // checks look at the two bytes separately, and the dismissal checks subtract from this
        // start value.
        s.morale = 1792;
        // All three towns agree, so an order to sail to this town finds the ship already there.
        s.lastTown = s.destinationTown = s.currentTown = town;
        Own(i, owner);
        s.RecalcLoad();
        return i;
    }
    // Pushes the ship to the front of the merchant's chain and raises both of his ship counters.
    // It does not take the ship out of an earlier owner's chain, so call it once per ship. An
    // owner at or above merchantCount sets the owner field and nothing else.
    void Own(uint16_t i, uint8_t owner) {
        CShip& s = fm.ships[i];
        s.owner = owner;
        if (owner < g_World.merchantCount) {
            s.nextOfOwner = M(owner).firstShip;
            M(owner).firstShip = i;
            ++M(owner).activeShips;
            ++M(owner).shipCount;
        }
    }
    // The ship moved out of port to a point at sea.
    void PutAtSea(uint16_t i, int16_t x, int16_t y, uint16_t state = SHIP_AT_SEA) {
        // Changes the ship's list, state and place but leaves destinationTown at the port it came
        // from. The ship must still be in the port list when this is called.
        CShip& s = fm.ships[i];
        // Has to come before s.next is overwritten, since the port list and the sea list run
        // through the same link; the other way round the rest of the port list would be lost.
        fm.UnlinkFromPortList(i);
        s.next = fm.seaShipsHead;
        fm.seaShipsHead = i;
        s.state = state;
        s.currentTown = TOWN_NONE;
        // Positions are fixed point with 16 fraction bits: map x 500 is stored as 500 * 65536 =
        // 32768000, and MapX() gives 500 again.
        s.posX = int32_t(x) << 16;
        s.posY = int32_t(y) << 16;
    }
    // Puts a new record at the front of the ship's captain chain. A second call makes the newer
    // record the captain and keeps the older one behind it through next, which is how tests get
    // ships with several captains.
    uint16_t Captain(uint16_t ship) {
        const uint16_t p = fm.CreatePirate(0);
        fm.pirates[p].next = fm.ships[ship].captain;
        fm.ships[ship].captain = p;
        return p;
    }
    // A convoy of the given ships, the first leading, pushed onto `head`.
    uint16_t Convoy(uint16_t& head, const std::vector<uint16_t>& members) {
        // Members must leave their old list before they are linked into the convoy, because a ship
        // has one next link for port, sea, repair and convoy chains alike. The leader is also
        // detached, so it may come from the sea list; further members are taken out of the port
        // list only.
        fm.DetachShip(members[0]);
        fm.UnlinkFromPortList(members[0]);
        CConvoy* c = fm.CreateConvoy(head, members[0]);
        // CreateConvoy returns a pointer into the convoy array, and subtracting the array's start
        // turns it into the index that ships and chains store.
        const uint16_t ci = static_cast<uint16_t>(c - fm.convoys.get());
        c->owner = fm.ships[members[0]].owner;
        c->leader = members[0];
        c->town = fm.ships[members[0]].currentTown;
        fm.ships[members[0]].convoy = ci;
        // Later members go in at the front, so with {lead, other} the chain begins with other
        // although lead is the leader. Code that needs the leader must read c->leader and not
        // firstShip.
        for (size_t k = 1; k < members.size(); ++k) {
            CShip& s = fm.ships[members[k]];
            fm.UnlinkFromPortList(members[k]);
            s.next = c->firstShip;
            c->firstShip = members[k];
            s.convoy = ci;
        }
        return ci;
    }

    // Serialises the five global stores in a fixed order, so two snapshots can be compared byte
    // for byte. A change shows up here only if a Save function writes the field concerned.
    static std::vector<uint8_t> StateBytes() {
        ByteWriter out;
        g_World.Save(out);
        g_FleetManager.Save(out);
        g_EventQueue.Save(out);
        g_MessageQueue.Save(out);
        g_NameLists.Save(out);
        return out.Data();
    }
    // Takes the command by value, so a const command can be run and the caller's object stays as
    // it was.
    static void Run(GameCommand c) { c.Execute(); }
};

// Walks either the owner chain or the list chain from head. An index at or past shipCapacity ends
// the walk, which covers an empty chain, and the guard ends it after 1000 steps if a broken link
// has made a ring.
bool InChain(uint16_t head, uint16_t ship, bool ownerLink) {
    uint32_t guard = 0;
    for (uint16_t i = head; i < g_FleetManager.shipCapacity && guard++ < 1000;
         i = ownerLink ? g_FleetManager.ships[i].nextOfOwner : g_FleetManager.ships[i].next)
        if (i == ship) return true;
    return false;
}

// ---- Refused commands leave the game as it was ----

TEST_F(ShipCommandsTest, RefusedCommandsChangeNothing) {
    struct Case {
        const char* what;
        // Builds the scene as well as the command, so it changes the world when called. It
        // receives the fixture because the lambdas capture nothing.
        std::function<GameCommand(ShipCommandsTest&)> make;
    };
    const std::vector<Case> cases = {
        {"sail: index equal to the count",
         [](ShipCommandsTest& t) { return MakeSailShipCommand(t.fm.GetShipCount(), 2); }},
        {"sail: free record",
         [](ShipCommandsTest& t) {
             // The index comes from a ship that did exist and was deleted, which tests the check
             // for a free record and not the range check of the row before.
             uint16_t i = t.PortShip(0, 1);
             t.fm.DeleteShip(i);
             return MakeSailShipCommand(i, 2);
         }},
        {"sail: to the town it lies in",
         [](ShipCommandsTest& t) { return MakeSailShipCommand(t.PortShip(0, 1), 1); }},
        {"sail: crew below the minimum",
         [](ShipCommandsTest& t) { return MakeSailShipCommand(t.PortShip(0, 1, 3, 4), 2); }},
        {"sail: under repair",
         [](ShipCommandsTest& t) {
             uint16_t i = t.PortShip(0, 1);
             t.S(i).state = SHIP_REPAIR;
             return MakeSailShipCommand(i, 2);
         }},
        {"sail: sea point off the map",
         [](ShipCommandsTest& t) {
             uint16_t i = t.PortShip(0, 1);
             t.PutAtSea(i, 500, 500);
             return MakeSailShipCommand(i, 255, -5, 300);
         }},
        {"sail: entering ship to its own destination",
         [](ShipCommandsTest& t) {
             // PortShip has already made town 1 the destination, so an order to town 1 asks an
             // entering ship to do what it is doing. An order elsewhere would be accepted and turn
             // it round.
             uint16_t i = t.PortShip(0, 1);
             t.S(i).state = SHIP_ENTERING;
             t.S(i).stateCounter = 20;
             return MakeSailShipCommand(i, 1);
         }},
        {"sail: parked ship not in the yard queue",
         [](ShipCommandsTest& t) {
             uint16_t i = t.PortShip(0, 1);
             // Out of the port list and marked as parked, but never added to the town's repair
             // chain. With that one step added the order is accepted, as the yard queue test
             // shows.
             t.fm.UnlinkFromPortList(i);
             t.S(i).state = SHIP_PARKED;
             return MakeSailShipCommand(i, 2);
         }},
        {"repair: at sea",
         [](ShipCommandsTest& t) {
             uint16_t i = t.PortShip(0, 1);
             t.PutAtSea(i, 500, 500);
             return MakeShipRepairCommand(i);
         }},
        {"hire: at sea",
         [](ShipCommandsTest& t) {
             uint16_t i = t.PortShip(0, 1);
             t.PutAtSea(i, 500, 500);
             // Sailors are on offer in the town, so the refusal can come only from the ship being
             // at sea.
             t.M(0).sailorsAvailable[1] = 50;
             return MakeHireSailorsCommand(i, 5);
         }},
        {"hire: nobody to hire",
         [](ShipCommandsTest& t) {
             t.M(0).sailorsAvailable[1] = 0;
             return MakeHireSailorsCommand(t.PortShip(0, 1), 5);
         }},
        {"dismiss: count 0",
         [](ShipCommandsTest& t) { return MakeDismissSailorsCommand(t.PortShip(0, 1), 0); }},
        {"dismiss: no crew",
         [](ShipCommandsTest& t) { return MakeDismissSailorsCommand(t.PortShip(0, 1, 1, 0), 3); }},
        {"hire captain: record past the count",
         [](ShipCommandsTest& t) {
             uint16_t i = t.PortShip(0, 1);
             return MakeHireCaptainCommand(t.fm.pirateCapacity, i, 1);
         }},
        {"hire captain: ship in another town",
         [](ShipCommandsTest& t) {
             uint16_t i = t.PortShip(0, 1);
             // The captain waits in town 2 and the command names town 2, so record and town fit
             // together; the ship in town 1 is the one mismatch.
             const uint16_t p = t.fm.CreatePirate(0);
             uint16_t link = p;
             g_World.towns[2].AddCaptain(link);
             return MakeHireCaptainCommand(p, i, 2);
         }},
        {"dismiss captain: none aboard",
         [](ShipCommandsTest& t) { return MakeDismissCaptainCommand(t.PortShip(0, 1)); }},
        {"remove: not the owner",
         [](ShipCommandsTest& t) { return MakeRemoveShipCommand(t.PortShip(0, 1), 1); }},
        {"upgrade: option wider than a byte",
         [](ShipCommandsTest& t) {
             // Ample cash keeps lack of money from being the reason. 257 is 0x101 and would turn
             // into option 1 if it were cut to a byte before being checked.
             t.M(0).cash = 1000000;
             return MakeUpgradeShipCommand(t.PortShip(0, 1), 257);
         }},
        {"pirate flag: in port",
         [](ShipCommandsTest& t) { return MakePirateModeCommand(t.PortShip(0, 1), true); }},
        {"attack: out of reach",
         [](ShipCommandsTest& t) {
             uint16_t a = t.PortShip(0, 1), b = t.PortShip(1, 1);
             t.PutAtSea(a, 500, 500);
             // The target is a pirate and so a fair one; distance alone decides. The gap is 100 in
             // x and 1 in y, while 100 in x with no gap in y is still within reach in the attack
             // test.
             t.PutAtSea(b, 600, 501, SHIP_PIRATE);
             return MakeAttackShipCommand(a, b);
         }},
        {"attack: civil ship on a civil ship",
         [](ShipCommandsTest& t) {
             uint16_t a = t.PortShip(0, 1), b = t.PortShip(1, 1);
             t.PutAtSea(a, 500, 500);
             // Ten units apart is well within reach, so the refusal comes from neither ship being
             // a pirate.
             t.PutAtSea(b, 510, 500);
             return MakeAttackShipCommand(a, b);
         }},
        {"swap captains: two owners",
         [](ShipCommandsTest& t) {
             uint16_t a = t.PortShip(0, 1), b = t.PortShip(1, 1);
             t.Captain(a);
             return MakeSwapCaptainsCommand(a, b);
         }},
        {"move sailors: count 0",
         [](ShipCommandsTest& t) { return MakeMoveSailorsCommand(t.PortShip(0, 1), t.PortShip(0, 1), 0); }},
        {"move sailors: to another owner",
         [](ShipCommandsTest& t) { return MakeMoveSailorsCommand(t.PortShip(0, 1), t.PortShip(1, 1), 5); }},
        {"move weapons: none aboard",
         [](ShipCommandsTest& t) { return MakeMoveSmallArmsCommand(t.PortShip(0, 1), t.PortShip(0, 1), 5); }},
        {"experience: no captain",
         [](ShipCommandsTest& t) { return MakeCaptainExperienceCommand(t.PortShip(0, 1), 10, 10); }},
        {"notice: record not the ship's captain",
         [](ShipCommandsTest& t) {
             uint16_t i = t.PortShip(0, 1);
             t.Captain(i);
             // The record exists but was not put into the ship's captain chain, unlike the one
             // made just before.
             return MakeCaptainNoticeCommand(i, t.fm.CreatePirate(0));
         }},
        {"name: ship past the count",
         [](ShipCommandsTest& t) { return MakeShipNameCommands(t.fm.GetShipCount(), "Adler")[0]; }},
        {"capture: a ship of itself",
         [](ShipCommandsTest& t) {
             uint16_t a = t.PortShip(0, 1);
             return MakeCaptureShipCommand(a, a);
         }},
        {"capture: prize past the count",
         [](ShipCommandsTest& t) { return MakeCaptureShipCommand(t.PortShip(0, 1), t.fm.GetShipCount()); }},
        {"course: run without a course",
         [](ShipCommandsTest& t) { return MakeShipWaypointCommand(t.PortShip(0, 1), -1); }},
        {"course: point off the map",
         [](ShipCommandsTest& t) { return MakeShipWaypointCommand(t.PortShip(0, 1), 0, 3000, 100); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already run SetUp once before the loop; running it again gives each
        // row an empty fleet, and ship indices handed out in one row mean nothing in the next.
        SetUp();
        const GameCommand cmd = c.make(*this);
        // The snapshot must follow make, because the lambda itself creates ships and captains.
        // Taken earlier, it would report the scene as a change made by the command.
        const std::vector<uint8_t> before = StateBytes();
        const size_t letters = g_MessageQueue.posted.size();
        // Remembered apart from the snapshot so that a refusal which takes or returns a captain
        // record shows up as its own failure.
        const uint16_t freePirates = fm.freePirateHead;
        Run(cmd);
        EXPECT_EQ(StateBytes(), before);
        EXPECT_EQ(g_MessageQueue.posted.size(), letters);
        EXPECT_EQ(fm.freePirateHead, freePirates);
        TearDown();
    }
}

// ---- Sail order ----

TEST_F(ShipCommandsTest, SailOrderByState) {
    struct Case {
        const char* what;
        uint16_t state;
        uint16_t step;
        uint32_t target;
        uint16_t wantState;
        uint16_t wantStep;
        uint8_t wantDestination;
    };
    // A ship that turns round in the harbour has 64 steps in total to cover, so its counter
    // becomes 64 minus the steps already made: leaving at 10 becomes entering at 54, and entering
    // at 20 becomes leaving at 44. A ship that keeps its direction keeps its counter, and one
    // starting from its berth begins at 0, even if waiting had counted to 7.
    const Case cases[] = {
        {"idle in port leaves", SHIP_IDLE, 0, 3, SHIP_LEAVING, 0, 3},
        {"waiting in port leaves", SHIP_WAITING, 7, 3, SHIP_LEAVING, 0, 3},
        {"leaving, sent back, turns round", SHIP_LEAVING, 10, 1, SHIP_ENTERING, 54, 1},
        {"leaving for elsewhere goes on", SHIP_LEAVING, 10, 4, SHIP_LEAVING, 10, 4},
        {"entering, sent elsewhere, turns out", SHIP_ENTERING, 20, 4, SHIP_LEAVING, 44, 4},
        {"at sea takes the new target", SHIP_AT_SEA, 0, 4, SHIP_AT_SEA, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const uint16_t i = PortShip(0, 1);
        CShip& s = S(i);
        // Must run before the row's state and counter are written, as PutAtSea sets a state of its
        // own and moves the ship between lists.
        if (c.state == SHIP_AT_SEA) PutAtSea(i, 700, 700);
        s.state = c.state;
        s.stateCounter = c.step;
        // Both low route bits and a pursuit target are set beforehand, so the checks below prove
        // that an accepted order drops an automatic route and a chase in every state listed.
        s.routeFlags = 3;
        s.pursuitTarget = 7;
        Run(MakeSailShipCommand(i, c.target));
        EXPECT_EQ(s.state, c.wantState);
        EXPECT_EQ(s.stateCounter, c.wantStep);
        EXPECT_EQ(s.destinationTown, c.wantDestination);
        EXPECT_EQ(s.pursuitTarget, SHIP_NONE);
        EXPECT_EQ(s.routeFlags & 3, 0);
        if (c.wantState == SHIP_ENTERING) {
            // The counter of 54 is treated as steps already made on the way in: 5000 - 54 + 64 =
            // 5010, so ten ticks remain, as many as the ship had spent leaving.
            EXPECT_EQ(s.arrivalTick, 5000u - 54 + 64);
        } else {
            EXPECT_EQ(s.tradeTown, c.target);
            EXPECT_EQ(s.currentSpeed, 1);
        }
        TearDown();
    }
}

TEST_F(ShipCommandsTest, SailOrderTakesShipOrConvoyOutOfTheYardQueue) {
    // A single ship waiting for repair.
    const uint16_t single = PortShip(0, 1);
    // The repair chain uses the same next link as the port list, so the ship has to leave one
    // before it joins the other.
    fm.UnlinkFromPortList(single);
    S(single).state = SHIP_PARKED;
    g_World.towns[1].AddToRepairChain(single);
    Run(MakeSailShipCommand(single, 2));
    EXPECT_FALSE(InChain(g_World.towns[1].repairChain, single, false));
    // Leaving the yard queue is half of the work; the ship must also be back in the port list, or
    // it would be in no list at all.
    EXPECT_TRUE(InChain(fm.portShipsHead, single, false));
    EXPECT_EQ(S(single).state, SHIP_LEAVING);

    // A parked convoy: its leader sails with the convoy, another member leaves and sails alone.
    for (bool byLeader : {true, false}) {
        SCOPED_TRACE(byLeader ? "leader" : "member");
        const uint16_t lead = PortShip(0, 1), other = PortShip(0, 1);
        fm.UnlinkFromPortList(lead);
        // The head passed in decides where the convoy is queued: here it is the town's list of
        // parked convoys, and the order has to move it to the active list.
        const uint16_t ci = Convoy(g_World.towns[1].parkedConvoys, {lead, other});
        fm.convoys[ci].state = SHIP_PARKED;
        S(lead).state = S(other).state = SHIP_PARKED;
        Run(MakeSailShipCommand(byLeader ? lead : other, 3));
        EXPECT_EQ(g_World.towns[1].parkedConvoys, CONVOY_NONE);
        // The convoy must be active again whichever ship was addressed, since a member sailing off
        // alone also ends the stay of those left behind.
        EXPECT_TRUE([&] {
            for (uint16_t c = fm.activeConvoysHead; c < fm.convoyCapacity; c = fm.convoys[c].next)
                if (c == ci) return true;
            return false;
        }());
        if (byLeader) {
            EXPECT_EQ(S(lead).convoy, ci);
            EXPECT_EQ(S(lead).state, SHIP_LEAVING);
            EXPECT_EQ(fm.convoys[ci].toTown, 3);
        } else {
            // The member is cut loose and leaves by itself, while the leader stays in port and
            // goes from parked to idle.
            EXPECT_EQ(S(other).convoy, SHIP_NONE);
            EXPECT_EQ(S(other).state, SHIP_LEAVING);
            EXPECT_EQ(S(lead).state, SHIP_IDLE);
        }
        // TearDown comes first here because the first pass uses the world the framework has set
        // up. The closing SetUp leaves a valid world for the second pass and for the framework's
        // own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(ShipCommandsTest, SailOrderCancelsAnExpeditionNotYetUnderWay) {
    struct Case {
        uint16_t stage;
        int32_t wantCash;
    };
    // At stage 1 the stake comes back, 1000 + 4000 = 5000; at stage 3 the cash stays at 1000. The
    // expedition index is cleared to 0xFFFF in both cases.
    for (const Case c : {Case{1, 1000 + 4000}, Case{3, 1000}}) {
        SCOPED_TRACE(c.stage);
        SetUp();
        const uint16_t lead = PortShip(0, 1);
        const uint16_t ci = Convoy(fm.activeConvoysHead, {lead});
        fm.convoys[ci].expeditionIndex = c.stage;
        fm.convoys[ci].expeditionStake = 4000;
        M(0).cash = 1000;
        // With 255 as the town the two following numbers name a sea point, so the ship ends up
        // with no destination town.
        Run(MakeSailShipCommand(lead, 255, 118, 1600));
        EXPECT_EQ(M(0).cash, c.wantCash);
        EXPECT_EQ(fm.convoys[ci].expeditionIndex, 0xFFFF);
        EXPECT_EQ(S(lead).destinationTown, TOWN_NONE);
        TearDown();
    }
}

// ---- Crew ----

TEST_F(ShipCommandsTest, HiringSailorsClipsToWhatTheTownAndMerchantOffer) {
    struct Case {
        const char* what;
        uint16_t crew;
        bool captain;
        uint32_t count;
        uint8_t available;
        int32_t beggars;
        uint16_t wantCrew;
        int wantCrewState; // high byte of the morale; -1 unchanged
    };
    // The number hired is the smallest of what was asked for and what is on offer: 5 aboard, 30
    // wanted and 12 available give 17. The fourth row expects 7 men out of 8 beggars, which leaves
    // one in the town. An empty ship also gets a new high morale byte, 4 with a captain and 3
    // without.
    const Case cases[] = {
        {"empty ship with captain", 0, true, 10, 50, 100, 10, 4},
        {"empty ship without captain", 0, false, 10, 50, 100, 10, 3},
        {"clipped to the merchant's sailors", 5, false, 30, 12, 100, 17, -1},
        {"clipped to the town's beggars", 5, false, 30, 50, 8, 12, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const uint16_t i = PortShip(0, 1, 1, c.crew);
        if (c.captain) Captain(i);
        // High byte 1 and low byte 0x50 differ from every value the command may write, so the
        // checks can tell a replaced high byte from an untouched one and see that the low byte
        // survives.
        S(i).morale = 0x0150;
        M(0).sailorsAvailable[1] = c.available;
        CTown& town = g_World.towns[1];
        town.classes[CLASS_BEGGARS] = c.beggars;
        const int32_t population = town.population;
        Run(MakeHireSailorsCommand(i, c.count));
        // The actual number hired is taken from the ship, and the same number must be missing from
        // the beggars, the population and the merchant's sailors; nobody is created or lost on the
        // way.
        const int32_t hired = S(i).crew - c.crew;
        EXPECT_EQ(S(i).crew, c.wantCrew);
        EXPECT_EQ(town.classes[CLASS_BEGGARS], c.beggars - hired);
        EXPECT_EQ(town.population, population - hired);
        EXPECT_EQ(M(0).sailorsAvailable[1], c.available - hired);
        EXPECT_EQ((S(i).morale >> 8) & 0xFF, c.wantCrewState < 0 ? 1 : c.wantCrewState);
        EXPECT_EQ(S(i).morale & 0xFF, 0x50);
        TearDown();
    }
}

TEST_F(ShipCommandsTest, DismissingSailorsReturnsThemToTheTown) {
    struct Case {
        uint16_t crew;
        uint32_t count;
        uint16_t wantCrew;
        int16_t wantMorale;
    };
    // The loss of morale is count * 2560 / (crew + 1), with the crew before the dismissal. Five of
    // 20 cost 12800 / 21 = 609 and leave 1183; two of 3 cost 5120 / 4 = 1280 and leave 512. Asking
    // for 25 of 20 dismisses 20.
    const Case cases[] = {
        {20, 5, 15, static_cast<int16_t>(1792 - 5 * 2560 / 21)},
        {20, 20, 0, static_cast<int16_t>(1792 - 20 * 2560 / 21)},
        {20, 25, 0, 0},
        {3, 2, 1, 512},
    };
    for (const Case& c : cases) {
        SetUp();
        const uint16_t i = PortShip(0, 1, 1, c.crew);
        S(i).morale = 1792;
        CTown& town = g_World.towns[1];
        const int32_t beggars = town.classes[CLASS_BEGGARS];
        Run(MakeDismissSailorsCommand(i, c.count));
        EXPECT_EQ(S(i).crew, c.wantCrew);
        // Dismissing all 20 would cost 2438, more than the 1792 there is, so the table holds -646
        // for that row and the expected value is raised to 0, where morale stops.
        EXPECT_EQ(S(i).morale, std::max<int16_t>(c.wantMorale, 0));
        EXPECT_EQ(town.classes[CLASS_BEGGARS], beggars + (c.crew - c.wantCrew));
        TearDown();
    }
}

TEST_F(ShipCommandsTest, CaptainsAreHiredFromAndDismissedToTheTavern) {
    const uint16_t i = PortShip(0, 1);
    const uint16_t old = Captain(i);
    uint16_t hired = fm.CreatePirate(0);
    // The index is kept in a constant of its own, because the variable handed to AddCaptain may no
    // longer hold it afterwards.
    const uint16_t record = hired;
    g_World.towns[1].AddCaptain(hired);
    ASSERT_EQ(g_World.towns[1].captainHead, record);

    Run(MakeHireCaptainCommand(record, i, 1));
    EXPECT_EQ(S(i).captain, record);
    EXPECT_EQ(fm.pirates[record].next, old) << "the previous captain stays in the ship's chain";
    EXPECT_NE(g_World.towns[1].captainHead, record);
    ASSERT_EQ(CountLetters(BRIEFSINN_KAPITAEN), 1u);
    const PlayerMessage& letter = g_MessageQueue.posted.back().letter;
    EXPECT_EQ(letter.U16(8), record);
    EXPECT_EQ(letter.U16(10), i);
    EXPECT_EQ(letter.U16(12), 0xFFFF);

    // Hiring the same record again finds nobody in the tavern: no second letter.
    Run(MakeHireCaptainCommand(record, i, 1));
    EXPECT_EQ(CountLetters(BRIEFSINN_KAPITAEN), 1u);

    // A captain's departure costs 2560 / (crew + 1), as much as one dismissed sailor: with 9 men
    // that is 256, leaving 744. The captain hired before him then moves up from the chain.
    S(i).morale = 1000;
    S(i).crew = 9;
    Run(MakeDismissCaptainCommand(i));
    EXPECT_EQ(g_World.towns[1].captainHead, record);
    EXPECT_EQ(S(i).captain, old);
    EXPECT_EQ(S(i).morale, 1000 - 2560 / 10);
}

// ---- Attacks and transfers ----

TEST_F(ShipCommandsTest, AttackNeedsAFairTargetInReach) {
    struct Case {
        const char* what;
        bool pirate;
        uint16_t targetState;
        bool targetPirate;
        int16_t dx;
        bool wantTarget;
    };
    // A target is fair if the attacker is a pirate, or if the target is one by its state or by its
    // flag; either of the two is enough. Reach is inclusive, so 100 is accepted and 101 is not.
    const Case cases[] = {
        {"civil ship on a pirate", false, SHIP_PIRATE, false, 50, true},
        {"civil ship on a flagged ship", false, SHIP_AT_SEA, true, 50, true},
        {"civil ship on a merchant", false, SHIP_AT_SEA, false, 50, false},
        {"pirate on a merchant", true, SHIP_AT_SEA, false, 50, true},
        {"at the edge of reach", true, SHIP_AT_SEA_B, false, 100, true},
        {"just beyond reach", true, SHIP_AT_SEA, false, 101, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const uint16_t a = PortShip(0, 1), b = PortShip(1, 1);
        PutAtSea(a, 500, 500);
        PutAtSea(b, static_cast<int16_t>(500 + c.dx), 500, c.targetState);
        S(a).privateer = c.pirate;
        S(b).privateer = c.targetPirate;
        Run(MakeAttackShipCommand(a, b));
        EXPECT_EQ(S(a).pursuitTarget, c.wantTarget ? b : SHIP_NONE);
        TearDown();
    }
}

TEST_F(ShipCommandsTest, TransfersClipToSourceAndRoom) {
    struct Case {
        const char* what;
        bool weapons;
        uint32_t count;
        uint16_t fromHas;
        int32_t room; // free capacity of the receiver
        uint16_t wantMoved;
    };
    // The amount moved is the smallest of the request, the stock and the room. A weapon takes ten
    // units, so 95 free units hold 9 and the remaining 5 stay unused. Negative room has to count
    // as none, or the transfer would run backwards.
    const Case cases[] = {
        {"sailors: what the source has", false, 50, 12, 100000, 12},
        {"sailors: what the receiver can take", false, 50, 40, 0, 0},
        {"weapons: what the source has", true, 50, 7, 100000, 7},
        {"weapons: ten units each", true, 50, 40, 95, 9},
        {"weapons: an overloaded receiver takes none", true, 5, 40, -50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const uint16_t a = PortShip(0, 1, 1, 30), b = PortShip(0, 1, 0, 30);
        if (c.weapons)
            S(a).armedSailors = c.fromHas;
        else
            S(a).crew = c.fromHas;
        // Size the receiver so that it has exactly the room asked for.
        S(b).capacity = 0;
        // Works because RecalcLoad gives the free room, which with a capacity of 0 is minus the
        // load. A load of 700 and a wanted room of 95 would give 95 + 700 = 795. The capacity must
        // therefore be zeroed first.
        S(b).capacity = c.room - S(b).RecalcLoad();
        // For sailors the limit is the berths, so the receiver is filled to its maximum crew. This
        // has to precede reading bBefore, or the filling would count as men moved.
        if (!c.weapons && c.room == 0) S(b).crew = static_cast<uint16_t>(S(b).MaxCrew());
        const uint16_t bBefore = c.weapons ? S(b).armedSailors : S(b).crew;
        Run(c.weapons ? MakeMoveSmallArmsCommand(a, b, c.count) : MakeMoveSailorsCommand(a, b, c.count));
        const uint16_t aAfter = c.weapons ? S(a).armedSailors : S(a).crew;
        const uint16_t bAfter = c.weapons ? S(b).armedSailors : S(b).crew;
        // Both sides are checked against the same number, so men or weapons that vanish or double
        // in transit are caught.
        EXPECT_EQ(c.fromHas - aAfter, c.wantMoved);
        EXPECT_EQ(bAfter - bBefore, c.wantMoved);
        TearDown();
    }
}

// ---- Captains' careers ----

TEST_F(ShipCommandsTest, CaptainExperienceNeverPassesTheCaps) {
    const uint16_t i = PortShip(0, 1);
    // Record 0x36 = 0b110110: skill 1 capped by bits 0..1 (2: 250), skill 2 by bits 2..3
    // (1: 200), skill 3 by bits 4..5 (3: 150).
    uint16_t p = 0;
    // The caps depend on the record's index, so captains are created until index 0x36 comes up.
    // The newest one heads the ship's chain and is the one who gains the experience. The limit of
    // 200 ends the loop if that index is passed over, and the assertion then stops the test.
    do
        p = Captain(i);
    while (p != 0x36 && p < 200);
    ASSERT_EQ(p, 0x36);
    PersonRecord& r = fm.pirates[p];
    // The skills start below their caps of 250, 200 and 150, near enough for the large gains to
    // overshoot, so the results show the caps and not the sums.
    r.skillA = 240;
    r.skillB = 190;
    r.skillC = 100;
    // Computed from the starting skills, so that the comparison shows the stored wage was worked
    // out anew after the rise.
    const uint16_t wage = r.ComputeWage();
    Run(MakeCaptainExperienceCommand(i, 200, 255));
    EXPECT_EQ(r.skillA, 250);
    EXPECT_EQ(r.skillB, 200);
    EXPECT_EQ(r.skillC, 150);
    EXPECT_GT(r.wage, wage);
    ASSERT_EQ(CountLetters(BRIEFSINN_KAPITAENAUFSTIEG), 1u);
    const PlayerMessage& letter = g_MessageQueue.posted.back().letter;
    EXPECT_EQ(letter.subject, 1);
    EXPECT_EQ(letter.U16(8), r.firstName);
    EXPECT_EQ(letter.U16(10), r.familyName);
    EXPECT_EQ(letter.U16(14), r.wage);

    // At the caps nothing rises any more and no letter follows.
    Run(MakeCaptainExperienceCommand(i, 1, 1));
    EXPECT_EQ(CountLetters(BRIEFSINN_KAPITAENAUFSTIEG), 1u);
}

TEST_F(ShipCommandsTest, CaptainNoticeSchedulesTheFarewell) {
    const uint16_t i = PortShip(0, 1);
    const uint16_t p = Captain(i);
    Run(MakeCaptainNoticeCommand(i, p));
    const ScheduledEvent* e = g_EventQueue.GetEvent(g_EventQueue.GetHead());
    bool found = false;
    // Other events may be queued as well, so the whole chain is searched for the type instead of
    // trusting the head. The flag found keeps the test from passing when the event is missing and
    // the checks inside are skipped.
    for (uint16_t k = g_EventQueue.GetHead(); k != EVENT_NONE; k = g_EventQueue.GetEvent(k)->next) {
        e = g_EventQueue.GetEvent(k);
        if (e->type != EREIGNIS_KAPITAEN_ABSCHIED) continue;
        found = true;
        EXPECT_EQ(e->due, 5001u);
        EXPECT_EQ(e->U32(8), i);
        EXPECT_EQ(e->U32(12), p);
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(fm.pirates[p].activity, 1);
    ASSERT_EQ(CountLetters(BRIEFSINN_KAPITAEN_ALTER), 1u);
    const PlayerMessage& letter = g_MessageQueue.posted.back().letter;
    EXPECT_EQ(letter.U8(14), M(0).familyName);
    EXPECT_EQ(letter.U8(15), M(0).firstName);
}

// ---- Names ----

TEST_F(ShipCommandsTest, LongNamesTravelInPieces) {
    struct Case {
        std::string name;
        std::string want;
    };
    // The third name is cut after 30 characters, which falls just behind the space following
    // League; the wanted text therefore ends in a space that must not be trimmed.
    const Case cases[] = {
        {"Adler", "Adler"},
        {"Pride of the Baltic", "Pride of the Baltic"},
        {"Glory of the Hanseatic League at sea", "Glory of the Hanseatic League "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const uint16_t i = PortShip(0, 1);
        // Pieces beyond 30 characters are sent too; the handler keeps the name within bounds.
        std::vector<GameCommand> pieces = MakeShipNameCommands(i, c.name.substr(0, 30));
        if (c.name.size() > 30) {
            // Copying the last piece keeps its ship index. Its type and characters are then
            // replaced to form one more extension that arrives when the 30 characters are already
            // used up, and the handler has to drop its text.
            GameCommand extra = pieces.back();
            extra.type = CMD_EXTEND_SHIP_NAME;
            extra.SetChars(4, 12, "and beyond");
            pieces.push_back(extra);
        }
        // Order matters: the first piece sets the name and later ones add to it.
        for (GameCommand p : pieces)
            p.Execute();
        EXPECT_EQ(std::string(S(i).name), c.want);
        EXPECT_LE(std::string(S(i).name).size(), 30u);
        const char* listed = g_NameLists.GetShipName(S(i).nameIndex);
        ASSERT_NE(listed, nullptr);
        // Compares just the leading characters, as many as the name should have, so the list entry
        // must begin with the name.
        EXPECT_EQ(std::string(listed).substr(0, c.name.size() > 30 ? 30 : c.name.size()), c.want);
        TearDown();
    }
}

// ---- Waypoint course ----

TEST_F(ShipCommandsTest, WaypointCourseIsBuiltAndSailed) {
    const uint16_t i = PortShip(0, 1);
    PutAtSea(i, 800, 800);
    Run(MakeShipWaypointCommand(i, 0, 900, 900));
    Run(MakeShipWaypointCommand(i, 1, 950, 950));
    Run(MakeShipWaypointCommand(i, 2, 1000, 1000));
    Run(MakeShipWaypointCommand(i, 1, 960, 960)); // overwrites point 1
    const std::vector<uint16_t>& course = M(0).course;
    // The checked values fit a layout where point k has its x at entry 4 + 2 * k and entry 1 holds
    // the end of the used part. Three points end at 4 + 2 * 3 = 10, and point 1 has its x at entry
    // 6. The vector is larger than its used part, so its size does not tell how many points there
    // are.
    ASSERT_EQ(course.size(), 64u);
    EXPECT_EQ(course[1], 10);
    EXPECT_EQ(course[6], 960);

    // A gap in the numbering drops the whole course.
    Run(MakeShipWaypointCommand(i, 5, 1, 1));
    EXPECT_TRUE(M(0).course.empty());

    // Without a town point the ship sails the points and back to where it is.
    Run(MakeShipWaypointCommand(i, 0, 900, 900));
    Run(MakeShipWaypointCommand(i, 1, 900, 900));
    Run(MakeShipWaypointCommand(i, -1));
    EXPECT_EQ(S(i).destinationTown, TOWN_NONE);
    // Entries 2 and 3 hold the final target. Without a harbour among the points that is the ship's
    // own position when the course is started, here 800, 800.
    EXPECT_EQ(M(0).course[2], 800);
    EXPECT_EQ(M(0).course[3], 800);

    // A point in a harbour makes that town the target and ends the course there.
    Run(MakeShipWaypointCommand(i, 0, 900, 900));
    Run(MakeShipWaypointCommand(i, 1, 400, 300)); // town 2's anchor
    Run(MakeShipWaypointCommand(i, 2, 1000, 1000));
    Run(MakeShipWaypointCommand(i, -1));
    EXPECT_EQ(S(i).destinationTown, 2);
    // Two points remain, 4 + 2 * 2 = 8: the harbour is the second, and the third point behind it
    // is cut off.
    EXPECT_EQ(M(0).course[1], 8);
}

TEST_F(ShipCommandsTest, WaypointCourseGrowsAndIsBounded) {
    const uint16_t i = PortShip(0, 1);
    Run(MakeShipWaypointCommand(i, 0, 10, 10));
    int32_t n = 1;
    // Points are added with no gap in the numbering, so an emptied course means that the size
    // limit was hit and the course dropped. The bound on n keeps the loop from running forever if
    // no limit takes effect.
    while (!M(0).course.empty() && n < 20000) {
        // The remainder keeps x below 2000, so the growing number is never refused for lying off
        // the map.
        Run(MakeShipWaypointCommand(i, n, static_cast<uint16_t>(n % 2000), 5));
        ++n;
    }
    // A point takes two entries, so at most half as many points as entries can fit. The lower
    // bound of 1000 shows that the course really grew past its first 64 entries.
    EXPECT_LE(n, static_cast<int32_t>(SHIP_COURSE_MAX_ENTRIES / 2));
    EXPECT_GT(n, 1000);
}

// ---- Capture ----

TEST_F(ShipCommandsTest, CaptureBetweenOwnShipsOnlySharesTheCrew) {
    const uint16_t a = PortShip(0, 1, 0, 2), b = PortShip(0, 1, 3, 5);
    PutAtSea(a, 500, 500);
    PutAtSea(b, 505, 500);
    S(b).pursuitTarget = 9;
    Run(MakeCaptureShipCommand(a, b));
    // The 7 men of both ships are pooled and divided: 84 / 17 is 4 in whole numbers for the prize,
    // and the other 3 go to the captor.
    EXPECT_EQ(S(b).crew, 4); // min(7 * 12 / 17, 12)
    EXPECT_EQ(S(a).crew, 3);
    EXPECT_EQ(S(b).owner, 0);
    // Between ships of one owner nothing but the crews changes, so the prize even keeps its
    // pursuit target.
    EXPECT_EQ(S(b).pursuitTarget, 9);
}

TEST_F(ShipCommandsTest, MerchantCapturesAPirateShip) {
    const uint16_t a = PortShip(0, 1, 2, 30);
    PutAtSea(a, 500, 500);
    uint16_t b;
    fm.CreateShip(b, 1, SHIPKIND_OWNERLESS);
    S(b).type = 1;
    S(b).crew = 10;
    S(b).maxCondition = S(b).condition = 500;
    // PortShip would give the ship an owner, so an ownerless one is linked into the sea list by
    // hand.
    S(b).next = fm.seaShipsHead;
    fm.seaShipsHead = b;
    S(b).formerOwner = 2; // commissioned by merchant 2
    // Two captains are aboard, so that freeing the first alone would show: the whole chain must go
    // back to the free list, with one letter per captain.
    const uint16_t p1 = Captain(b), p2 = Captain(b);
    const int16_t standing = M(0).standingAdjust;
    M(0).politicalPoints = 250;

    Run(MakeCaptureShipCommand(a, b));
    EXPECT_EQ(S(b).owner, 0);
    EXPECT_TRUE(InChain(M(0).firstShip, b, true));
    EXPECT_EQ(S(b).state, SHIP_ATTACKING);
    EXPECT_EQ(S(b).captain, SHIP_NONE);
    for (uint16_t p : {p1, p2}) {
        bool freed = false;
        uint32_t guard = 0;
        for (uint16_t f = fm.freePirateHead; f < fm.pirateCapacity && guard++ < 1000; f = fm.pirates[f].next)
            freed = freed || f == p;
        EXPECT_TRUE(freed) << p;
    }
    EXPECT_EQ(CountLetters(BRIEFSINN_PIRATENKILL), 2u);
    EXPECT_EQ(M(0).standingAdjust, standing - 512);
    EXPECT_EQ(M(0).politicalPoints, 250);
    EXPECT_EQ(S(b).formerOwner, MERCHANT_NONE);
    // The scene gives the prize no position, so this value has to come from the captor.
    EXPECT_EQ(S(b).MapX(), 500);
    EXPECT_EQ(S(b).destinationTown, M(0).homeTown);
    EXPECT_TRUE(InChain(fm.seaShipsHead, b, false));
    // The merchant who commissioned the pirates is accused.
    bool accused = false;
    // The accusation is found by its type. It is due 768 ticks on, and carries merchant 2, who
    // commissioned the pirates, at byte 8 and captor 0 at byte 10.
    for (uint16_t k = g_EventQueue.GetHead(); k != EVENT_NONE; k = g_EventQueue.GetEvent(k)->next) {
        const ScheduledEvent* e = g_EventQueue.GetEvent(k);
        if (e->type != EREIGNIS_ANKLAGE) continue;
        accused = true;
        EXPECT_EQ(e->due, 5000u + 768);
        EXPECT_EQ(e->U8(8), 2);
        EXPECT_EQ(e->U8(10), 0);
        EXPECT_EQ(e->U8(16), 4);
    }
    EXPECT_TRUE(accused);
}

// The Alderman's pirate hunt is decided where the pirate is taken: by the merchant sent after
// him, by another merchant, or before anybody took the task; the windows let go of the prize.
TEST_F(ShipCommandsTest, TakingTheHuntedPirateDecidesTheAldermanTask) {
    // Records the ships reported as removed, so that a test can check both that the notice came
    // and that it came once.
    struct ShipNotices : CViewNotify {
        void ShipRemoved(uint16_t ship) override { removed.push_back(ship); }
        std::vector<uint16_t> removed;
    };
    struct Case {
        const char* what;
        uint8_t assigned;
        uint8_t captor;
        uint8_t wantKind;
        uint8_t wantOutcome;
    };
    // Kind 2 with outcome 1 means that the captor was the assigned merchant, outcome 2 that
    // someone else was assigned. With 255 nobody is assigned, and the task changes to kind 5
    // without an outcome.
    const Case cases[] = {
        {"the merchant sent after him", 0, 0, 2, 1},
        {"another merchant", 1, 0, 2, 2},
        {"nobody took the task yet", 255, 0, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ShipNotices notices;
        SetViewNotify(&notices);
        const uint16_t a = PortShip(c.captor, 1, 2, 30);
        PutAtSea(a, 500, 500);
        uint16_t b;
        fm.CreateShip(b, 1, SHIPKIND_OWNERLESS);
        S(b).crew = 10;
        S(b).maxCondition = S(b).condition = 500;
        S(b).next = fm.seaShipsHead;
        fm.seaShipsHead = b;
        S(b).state = SHIP_PIRATE;
        const uint16_t p = Captain(b);
        fm.pirates[p].firstName = 7;
        fm.pirates[p].familyName = 9;
        uint16_t slot = EVENT_NONE;
        // The slot is kept because the task is looked up again by it after the capture, when its
        // bytes have been rewritten in place.
        ScheduledEvent* task = g_EventQueue.Schedule(g_World.tick + 100, EREIGNIS_ELDERMANNAUFGABE, &slot);
        task->SetU8(12, 2);
        task->SetU8(13, c.assigned);
        // The task names its pirate by ship and by the captain's two names, 7 and 9, which match
        // the record set up above.
        task->SetU16(16, b);
        task->SetU16(18, 7);
        task->SetU16(20, 9);

        Run(MakeCaptureShipCommand(a, b));
        const ScheduledEvent* e = g_EventQueue.GetEvent(slot);
        EXPECT_EQ(e->U8(12), c.wantKind);
        EXPECT_EQ(e->U8(22), c.wantOutcome);
        EXPECT_EQ(notices.removed, std::vector<uint16_t>{b});
        // notices lives on the stack of this pass, so it must be deregistered before the pass ends
        // or the global would point to a dead object.
        SetViewNotify(nullptr);
        TearDown();
    }
}

TEST_F(ShipCommandsTest, MerchantCapturesAnotherMerchantsShip) {
    const uint16_t a = PortShip(0, 1, 2, 30), b = PortShip(1, 1, 1, 10);
    PutAtSea(a, 500, 500);
    PutAtSea(b, 505, 500);
    const uint16_t ci = Convoy(fm.activeConvoysHead, {a});
    // The convoy's target differs from the prize's own port, so a destination of 4 shows that a
    // prize joining a convoy takes over the convoy's course.
    fm.convoys[ci].toTown = 4;
    M(1).politicalPoints = 3;
    const uint16_t ships1 = M(1).activeShips;
    const int16_t standing = M(0).standingAdjust;
    Run(MakeCaptureShipCommand(a, b));
    EXPECT_FALSE(InChain(M(1).firstShip, b, true));
    EXPECT_EQ(M(1).activeShips, ships1 - 1);
    EXPECT_EQ(M(1).politicalPoints, 2);
    EXPECT_EQ(M(0).standingAdjust, standing + 65);
    EXPECT_EQ(S(b).convoy, ci);
    EXPECT_EQ(fm.convoys[ci].firstShip, b);
    // As a convoy member the prize hangs in the convoy's chain; staying in the sea list too would
    // put one next link to two uses.
    EXPECT_FALSE(InChain(fm.seaShipsHead, b, false));
    EXPECT_EQ(S(b).destinationTown, 4);
    // The crews are shared out anew, but the total of 30 + 10 men has to stay the same.
    EXPECT_EQ(S(b).crew + S(a).crew, 40);
}

TEST_F(ShipCommandsTest, PiratesPayTheirCommissioningMerchant) {
    // A pirate convoy led by a ship commissioned by merchant 2 takes merchant 0's ship.
    uint16_t lead, a;
    fm.CreateShip(lead, 1, SHIPKIND_OWNERLESS);
    fm.CreateShip(a, 1, SHIPKIND_OWNERLESS);
    for (uint16_t k : {lead, a}) {
        S(k).crew = 20;
        S(k).maxCondition = S(k).condition = 500;
    }
    // The commission is on the leader while the other ship makes the capture, so the payment must
    // be found through the convoy's leader.
    S(lead).formerOwner = 2;
    Captain(lead);
    S(lead).next = fm.seaShipsHead;
    fm.seaShipsHead = lead;
    const uint16_t ci = Convoy(fm.activeConvoysHead, {lead, a});
    const uint16_t b = PortShip(0, 1, 1, 10);
    PutAtSea(b, 500, 500);
    S(b).cargo[0] = 2000;
    // Starting from nothing makes the cash afterwards equal to the share paid, which the income
    // total and the letter are then compared with.
    M(2).cash = 0;
    Run(MakeCaptureShipCommand(a, b));
    EXPECT_EQ(S(b).owner, MERCHANT_NONE);
    EXPECT_EQ(S(b).state, SHIP_PIRATE);
    // Ownerless ships have no merchant's chain, so the prize is linked directly behind its captor.
    EXPECT_EQ(S(a).nextOfOwner, b);
    EXPECT_EQ(S(b).convoy, ci);
    EXPECT_GT(M(2).cash, 0);
    // The upper limit also keeps the sum within the 16 bits the letter has for it.
    EXPECT_LE(M(2).cash, 60000);
    EXPECT_EQ(M(2).totalMiscIncome, M(2).cash);
    ASSERT_EQ(CountLetters(BRIEFSINN_PIRAT_ZAHLT_ANTEIL), 1u);
    const PlayerMessage& letter = g_MessageQueue.posted.back().letter;
    EXPECT_EQ(letter.U16(12), static_cast<uint16_t>(M(2).cash));
    EXPECT_EQ(letter.U8(10), M(0).firstName);
    EXPECT_EQ(letter.U16(14), static_cast<uint16_t>(S(b).nameIndex * 4 + 1));
}
TEST_F(ShipCommandsTest, APirateCaptureFeedsTheCaptorsNest) {
    uint16_t a;
    fm.CreateShip(a, 1, SHIPKIND_OWNERLESS);
    S(a).crew = 20;
    S(a).maxCondition = S(a).condition = 500;
    fm.townAttacks[2] = std::make_unique<CPirateNest>();
    CPirateNest& nest = *fm.townAttacks[2];
    nest.AddUnit(NEST_UNIT_TREASURE, 0);
    nest.hoard = 1000;
    // The link has two sides: the nest lists the ship in its fleet, and the ship stores the nest's
    // slot. Both are set here before the capture.
    nest.AppendToFleet(a);
    S(a).SetAttackSlot(2);
    const uint16_t b = PortShip(0, 1, 1, 10);
    PutAtSea(b, 500, 500);
    Run(MakeCaptureShipCommand(a, b));
    EXPECT_EQ(S(b).state, SHIP_PIRATE);
    EXPECT_EQ(nest.hoard, 1200);
    // A merchant's capture feeds no nest, whatever his ship's slot byte says.
    const uint16_t c = PortShip(1, 1, 1, 10);
    const uint16_t d = PortShip(0, 1, 1, 10);
    PutAtSea(c, 600, 600);
    PutAtSea(d, 600, 600);
    // Writes the slot byte directly and leaves the nest's fleet alone, so a capture that looked at
    // the byte without regard to the owner would raise the hoard above 1200.
    S(c).attackSlot = 2;
    Run(MakeCaptureShipCommand(c, d));
    EXPECT_EQ(nest.hoard, 1200);
    // The slot owns the nest, and fm is global, so the nest is released here to keep it out of
    // later tests. The reference nest must not be used after this.
    fm.townAttacks[2].reset();
}
} // namespace
