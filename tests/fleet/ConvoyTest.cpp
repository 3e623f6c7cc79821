/*
 * Checks the saved form of a convoy and the rules by which a convoy derives its leader, state and
 * totals from its ships. The first tests need no world: they save a sample, load it as a current
 * or an older version and compare bytes. The fixture tests link ships by hand into a convoy in the
 * global fleet manager, spoil one detail, call RecalcSpeed or UpdateMembers and read the result
 * from convoy and ships. The event tests go through the convoy's eventId into the global event
 * queue. Both globals outlive a test, so the fixture sets them up and clears them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "events/EventQueue.h"
#include "fleet/FleetTestSupport.h"

namespace {
// The multi-byte values have differing bytes wherever order matters, so a swapped or shifted field
// shows up in the saved record: next is 0x0102 and must appear as 02 01.
CConvoy SampleConvoy() {
    CConvoy c;
    // Clearing comes first, so whatever is not assigned below is zero and two samples save the
    // same bytes.
    std::memset(&c, 0, sizeof c);
    c.owner = 3;
    c.shipTypes = 0x5;
    c.eventId = 0x1234;
    c.capacity = -123456;
    c.next = 0x0102;
    c.firstShip = 0x0304;
    c.slowestSpeed = 0xA1B2C3D4;
    c.leader = 0x0506;
    c.state = 15;
    c.kind = 0x0092;
    c.stateCounter = 0x0708;
    c.changeMarks = 0x11223344;
    c.town = 0x0009;
    c.fromTown = 7;
    c.toTown = 8;
    c.expeditionStake = 987654;
    // The data bytes run from 0x40 to 0x4F and the state bytes below from 0x60 to 0x63. The ranges
    // do not overlap, so a byte read from the wrong array is recognisable.
    for (int i = 0; i < 16; ++i)
        c.expeditionData[i] = static_cast<uint8_t>(0x40 + i);
    for (int i = 0; i < 4; ++i)
        c.expeditionState[i] = static_cast<uint8_t>(0x60 + i);
    c.expeditionIndex = 0x0A0B;
    return c;
}

// Compares what Save writes rather than the memory of the two objects, so padding cannot make
// equal records differ.
bool SameRecord(const CConvoy& a, const CConvoy& b) {
    ByteWriter wa, wb;
    a.Save(wa);
    b.Save(wb);
    return wa.Data() == wb.Data();
}

// The 44-byte record of the fleet block before version 115.
std::vector<uint8_t> OldRecord(uint16_t state, uint16_t eventId, int32_t stake) {
    ByteWriter w;
    CConvoy c = SampleConvoy();
    c.state = state;
    c.Save(w);
    std::vector<uint8_t> bytes = w.Data();
    // The old layout shares its first 32 bytes with the current one. The tail adds 2 bytes of
    // event, 6 zeros and 4 bytes of stake, which gives 32 + 12 = 44. The sample's event 0x1234
    // still stands at offset 2, so a test can tell which of the two words Load used.
    bytes.resize(32);
    ByteWriter tail;
    tail.Put(eventId);
    tail.PutZeros(6);
    tail.Put(stake);
    bytes.insert(bytes.end(), tail.Data().begin(), tail.Data().end());
    return bytes;
}

TEST(ConvoyRecordTest, SavesFiftyEightPackedLittleEndianBytesAndReadsThemBack) {
    const CConvoy c = SampleConvoy();
    ByteWriter w;
    c.Save(w);
    const std::vector<uint8_t>& b = w.Data();
    ASSERT_EQ(b.size(), CConvoy::GetSaveSize());
    ASSERT_EQ(b.size(), 58u);
    struct Field {
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    // Bytes are listed in file order, low byte first: slowestSpeed 0xA1B2C3D4 is D4 C3 B2 A1 at
    // offset 12. Offsets 4 to 7, 32 to 35 and 38 to 51 have no row here and are covered by the
    // round trip below.
    const Field fields[] = {
        {0, {3}},
        {1, {5}},
        {2, {0x34, 0x12}},
        {8, {0x02, 0x01}},
        {10, {0x04, 0x03}},
        {12, {0xD4, 0xC3, 0xB2, 0xA1}},
        {16, {0x06, 0x05}},
        {18, {15, 0}},
        {20, {0x92, 0}},
        {22, {0x08, 0x07}},
        {24, {0x44, 0x33, 0x22, 0x11}},
        {28, {9, 0}},
        {30, {7}},
        {31, {8}},
        {36, {0x40, 0x41}},
        {52, {0x60, 0x61, 0x62, 0x63}},
        {56, {0x0B, 0x0A}},
    };
    for (const Field& f : fields)
        for (size_t i = 0; i < f.bytes.size(); ++i)
            EXPECT_EQ(b[f.offset + i], f.bytes[i]) << "offset " << f.offset + i;

    ByteReader in(b.data(), b.size());
    CConvoy back;
    // The target is filled with 0xCD so that a saved field which Load forgets to set differs from
    // the sample instead of matching by luck.
    std::memset(&back, 0xCD, sizeof back);
    ASSERT_TRUE(back.Load(in, FLEET_SAVE_VERSION));
    // Load has to consume exactly one record, or whatever is read next from the same reader would
    // start at the wrong byte.
    EXPECT_EQ(in.Position(), 58u);
    EXPECT_TRUE(SameRecord(back, c));
}

// Under version 111 a state from 10 upwards moves by two, so 10 becomes 12, but 254 becomes 255
// and not 256, and 255 stays. Under 112 the shift is one and starts at 11, so 10 stays and 11
// becomes 12. From 113 on the stored number is taken as it is.
TEST(ConvoyRecordTest, OldSavesRenumberTheInsertedStates) {
    struct Case {
        uint32_t version;
        uint16_t stored;
        uint16_t loaded;
    } cases[] = {
        {111, 9, 9},   {111, 10, 12},   {111, 11, 13}, {111, 254, 255}, {111, 255, 255}, {112, 10, 10},
        {112, 11, 12}, {112, 255, 255}, {113, 10, 10}, {113, 11, 11},   {115, 11, 11},   {133, 22, 22},
    };
    for (const Case& k : cases) {
        std::vector<uint8_t> bytes;
        // The version passed to Load also selects the record length, so the bytes must be built in
        // the layout that belongs to the version.
        if (k.version < 115) {
            bytes = OldRecord(k.stored, 7, 0);
        } else {
            CConvoy c = SampleConvoy();
            c.state = k.stored;
            ByteWriter w;
            c.Save(w);
            bytes = w.Data();
        }
        ByteReader in(bytes.data(), bytes.size());
        CConvoy back;
        ASSERT_TRUE(back.Load(in, k.version));
        EXPECT_EQ(back.state, k.loaded) << "version " << k.version << " state " << k.stored;
        // The renumbering function is asked directly as well, so that it and Load cannot drift
        // apart.
        EXPECT_EQ(RenumberOldState(k.stored, k.version), k.loaded);
    }
}

TEST(ConvoyRecordTest, BeforeVersion115TheRecordIsShortWithTheEventBehindTheTowns) {
    const std::vector<uint8_t> bytes = OldRecord(3, 0x2222, -77);
    ASSERT_EQ(bytes.size(), CONVOY_SAVE_SIZE_OLD);
    ByteReader in(bytes.data(), bytes.size());
    CConvoy back;
    // Starting from zero proves that the 0xFF values expected below are written by Load. The short
    // record has no expedition data, state or index, and these get all bits set instead.
    std::memset(&back, 0, sizeof back);
    ASSERT_TRUE(back.Load(in, 114));
    EXPECT_EQ(in.Position(), 44u);
    EXPECT_EQ(back.eventId, 0x2222); // the word at 32 replaces the one at 2
    EXPECT_EQ(back.expeditionStake, -77);
    EXPECT_EQ(back.toTown, 8);
    EXPECT_EQ(back.changeMarks, 0x11223344u);
    EXPECT_EQ(back.expeditionIndex, 0xFFFF);
    for (uint8_t v : back.expeditionData)
        EXPECT_EQ(v, 0xFF);
    for (uint8_t v : back.expeditionState)
        EXPECT_EQ(v, 0xFF);
}

// Load must not store a field before it knows that the whole record is there. The bytes offered
// differ from the original early on, for example owner 9 against 3 in the current layout, so a
// partial load would be seen.
TEST(ConvoyRecordTest, ATruncatedRecordFailsAndChangesNothing) {
    const CConvoy original = SampleConvoy();
    for (uint32_t version : {114u, 133u}) {
        const size_t full = version < 115 ? 44 : 58;
        std::vector<uint8_t> bytes;
        if (version < 115) {
            bytes = OldRecord(1, 2, 3);
        } else {
            ByteWriter w;
            CConvoy other = SampleConvoy();
            other.owner = 9;
            other.Save(w);
            bytes = w.Data();
        }
        // The cuts are an empty input, a single byte, one byte less than the 32 that both layouts
        // share, and one byte less than the full record, which is 43 or 57.
        for (size_t cut : {size_t{0}, size_t{1}, size_t{31}, full - 1}) {
            ByteReader in(bytes.data(), cut);
            CConvoy c = original;
            EXPECT_FALSE(c.Load(in, version)) << cut;
            EXPECT_TRUE(SameRecord(c, original)) << "version " << version << " cut " << cut;
        }
    }
}

// Works on the global fleet manager and event queue. Ship and Convoy below bypass the normal game
// paths and write the links themselves, so a test controls exactly which ships are in the chain
// and in what order.
class ConvoyTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFleetWorld(6, 3);
        // Provides the free convoy slots that Convoy takes from. Tests that reset the manager
        // inside a loop have to call it again for the same reason.
        ASSERT_TRUE(fm.GrowConvoys());
    }
    void TearDown() override {
        g_FleetManager.Reset(0, 0);
        g_EventQueue.Clear();
    }

    // A ship in a convoy chain only (no list of the fleet holds it).
    uint16_t Ship(uint8_t owner, uint16_t state, uint8_t town = 2, bool fit = true) {
        uint16_t i;
        fm.CreateShip(i, town, SHIPKIND_OWNERLESS);
        CShip& s = fm.ships[i];
        s.owner = owner;
        s.type = 1;
        s.state = state;
        s.capacity = 20000;
        s.maxCondition = s.condition = 1000;
        // A fit ship has 30 crew, strength 80 and a captain; an unfit one has 5 crew, no strength
        // and no captain. The choice of a new leader turns on this difference.
        s.crew = fit ? 30 : 5;
        s.weaponStrength = fit ? 80 : 0;
        s.captain = fit ? fm.CreatePirate(0) : SHIP_NONE;
        s.lastTown = s.destinationTown = s.currentTown = town;
        return i;
    }

    // A convoy whose chain is `members` in order, led by the first.
    CConvoy& Convoy(const std::vector<uint16_t>& members, uint8_t owner) {
        // Takes the head of the free list and pushes it onto the active list. The free head must
        // be moved on before next is overwritten, since the same field links both lists.
        const uint16_t ci = fm.freeConvoyHead;
        CConvoy& c = fm.convoys[ci];
        fm.freeConvoyHead = c.next;
        c.next = fm.activeConvoysHead;
        fm.activeConvoysHead = ci;
        for (size_t k = 0; k < members.size(); ++k) {
            fm.ships[members[k]].next = k + 1 < members.size() ? members[k + 1] : SHIP_NONE;
            fm.ships[members[k]].convoy = ci;
        }
        c.owner = owner;
        // An empty member list passes SHIP_NONE, which gives a convoy without a chain.
        c.Init(members.empty() ? SHIP_NONE : members[0], 0);
        return c;
    }

    std::vector<uint16_t> Members(const CConvoy& c) const {
        std::vector<uint16_t> out;
        // An index outside the ship array, such as SHIP_NONE, ends the walk. The limit of 100
        // turns a chain that loops into a failed comparison instead of an endless test.
        for (uint16_t s = c.firstShip; s < fm.shipCapacity && out.size() < 100; s = fm.ships[s].next)
            out.push_back(s);
        return out;
    }

    // A reference to the global, so a Reset in a test acts on the same manager that the convoy
    // code uses.
    CFleetManager& fm = g_FleetManager;
    TempDir dir;
};

TEST_F(ConvoyTest, TheLeaderStateDecidesTheConvoyState) {
    struct Case {
        uint16_t leaderState;
        // 99 is the value put in before the call, so it stands for "state not touched". With
        // leader state 16 both leader and convoy end at 15; with 17 the convoy gets 15 while the
        // leader loses its post and keeps 17.
        uint16_t convoyState;
        bool keepsLeader;
        uint16_t leaderAfter;
        size_t membersLeft; // of three, the leader in the middle
    } cases[] = {
        {0, 0, true, 0, 3},     {6, 6, true, 6, 3},     {9, 9, true, 9, 3},     {22, 22, true, 22, 3},
        {16, 15, true, 15, 3},  {17, 15, false, 17, 3}, {7, 0, false, 7, 3},    {14, 0, false, 14, 3},
        {11, 99, false, 11, 1}, {23, 99, false, 23, 1}, {21, 99, false, 21, 2},
    };
    for (const Case& k : cases) {
        // Some rows drop ships from the chain, so every row starts with a fresh manager.
        fm.Reset(0, 0);
        ASSERT_TRUE(fm.GrowConvoys());
        // The leader lies in town 3 and the others in town 2. Finding town 3 on the others
        // afterwards proves that it was copied from the leader.
        const uint16_t a = Ship(0, 0), l = Ship(0, 0, 3), b = Ship(0, 0);
        CConvoy& c = Convoy({a, l, b}, 0);
        c.leader = l;
        c.state = 99;
        fm.ships[l].state = k.leaderState;
        fm.ships[l].stateCounter = 40;
        fm.ships[l].currentTown = 3;
        c.RecalcSpeed();
        EXPECT_EQ(c.state, k.convoyState) << "leader state " << k.leaderState;
        EXPECT_EQ(c.leader, k.keepsLeader ? l : SHIP_NONE) << k.leaderState;
        EXPECT_EQ(Members(c).size(), k.membersLeft) << k.leaderState;
        if (k.keepsLeader) {
            EXPECT_EQ(fm.ships[l].state, k.leaderAfter);
            // The members follow the leader's town, state and counter.
            EXPECT_EQ(c.town, 3);
            for (uint16_t s : {a, b}) {
                EXPECT_EQ(fm.ships[s].state, k.leaderAfter) << k.leaderState;
                EXPECT_EQ(fm.ships[s].currentTown, 3);
                EXPECT_EQ(fm.ships[s].stateCounter, 40);
            }
        }
    }
}

// Capacity counts the owner's ships, 20000 + 5000 = 25000, while the speed is the minimum over the
// whole chain, foreign ship included. One slow guest therefore holds back the convoy.
TEST_F(ConvoyTest, DerivedValuesComeFromTheMembers) {
    const uint16_t l = Ship(1, 15), own = Ship(1, 15), other = Ship(2, 15);
    fm.ships[own].type = 2;
    fm.ships[other].type = 3;
    fm.ships[own].capacity = 5000;
    fm.ships[own].condition = 1; // slower
    CConvoy& c = Convoy({l, own, other}, 1);
    c.kind = CONVOY_KIND_PRIVATE | CONVOY_KIND_SMALL_ONLY;
    c.RecalcSpeed();
    EXPECT_EQ(c.shipTypes, 3);
    EXPECT_EQ(c.capacity, 25000); // the other owner's ship carries nothing for the owner
    // The recalculation drops the PRIVATE bit for this mixed chain and leaves the other bit of
    // kind alone.
    EXPECT_EQ(c.kind, CONVOY_KIND_SMALL_ONLY);
    EXPECT_EQ(c.slowestSpeed,
              std::min({fm.ships[l].Speed(), fm.ships[own].Speed(), fm.ships[other].Speed()}));
    c.SetHarbourSpeed();
    // Harbour speed is half the slowest speed, rounded down by the shift, and is the same for all
    // three ships.
    for (uint16_t s : {l, own, other})
        EXPECT_EQ(fm.ships[s].currentSpeed, static_cast<int32_t>(c.slowestSpeed >> 1));
    // While waiting, the longest wait of any member holds the convoy.
    fm.ships[l].state = SHIP_WAITING;
    fm.ships[l].stateCounter = 10;
    fm.ships[other].stateCounter = 300;
    c.RecalcSpeed();
    EXPECT_EQ(c.stateCounter, 300);
    // The convoy takes over the 300, but the leader's own counter is not raised to it.
    EXPECT_EQ(fm.ships[l].stateCounter, 10);
}

TEST_F(ConvoyTest, AnEmptyConvoyHasNoLeader) {
    CConvoy& c = Convoy({}, 0);
    c.leader = 5;
    c.RecalcSpeed();
    EXPECT_EQ(c.leader, SHIP_NONE);
    // With no ship to compare, the minimum stays at the largest 32-bit value, so code that uses
    // the speed has to handle an empty convoy first.
    EXPECT_EQ(c.slowestSpeed, 0xFFFFFFFFu);
    // The stale leader is put back because RecalcSpeed has just cleared it; UpdateMembers has to
    // clear it by itself.
    c.leader = 5;
    EXPECT_FALSE(c.UpdateMembers());
    EXPECT_EQ(c.leader, SHIP_NONE);
    EXPECT_EQ(c.CountShips(), 0u);
}

// The search follows the chain: the foreign ship fails on its owner, the next on fitness, and the
// fourth is taken. The new leader inherits the route stop and the place in the x-ordered list,
// which the old one gives up.
TEST_F(ConvoyTest, ASunkLeaderIsReplacedByTheFirstFitShipOfTheOwner) {
    const uint16_t old = Ship(1, 15), foreign = Ship(2, 15), unfit = Ship(1, 15, 2, false), fit = Ship(1, 15);
    CConvoy& c = Convoy({old, foreign, unfit, fit}, 1);
    c.kind = CONVOY_KIND_UNESCORTED;
    fm.ships[old].routeStop = 77;
    fm.ships[old].state = SHIP_AT_SEA;
    // The old leader stood in the x-ordered list between two other ships.
    const uint16_t left = Ship(0, 18), right = Ship(0, 18);
    // Both neighbours are linked in both directions by hand, since taking the old leader out has
    // to mend the two sides.
    fm.ships[left].xNext = old, fm.ships[old].xPrev = left;
    fm.ships[old].xNext = right, fm.ships[right].xPrev = old;
    fm.ships[old].condition = 0;
    fm.ships[fit].state = SHIP_IDLE;

    EXPECT_TRUE(c.UpdateMembers());
    EXPECT_EQ(c.leader, fit);
    EXPECT_EQ(c.kind, CONVOY_KIND_UNESCORTED); // stays as it was
    EXPECT_EQ(fm.ships[fit].routeStop, 77);
    EXPECT_EQ(fm.ships[old].routeStop, SHIP_NONE);
    EXPECT_EQ(fm.ships[fit].state, SHIP_IDLE | (SHIP_AT_SEA & 1)); // bit 0 of the old leader's state
    EXPECT_FALSE(fm.IsXLinked(old));
    EXPECT_TRUE(fm.IsXLinked(fit));
    // A healthy leader still in the chain is kept.
    EXPECT_TRUE(c.UpdateMembers());
    EXPECT_EQ(c.leader, fit);
}

TEST_F(ConvoyTest, WithoutAFitShipTheConvoySailsUnescorted) {
    struct Case {
        bool captain;    // the owner's remaining ship has a captain
        bool ownerShips; // the owner still has ships in the convoy
        bool result;
    } cases[] = {{true, true, true}, {false, true, false}, {false, false, false}};
    for (const Case& k : cases) {
        fm.Reset(0, 0);
        ASSERT_TRUE(fm.GrowConvoys());
        // Without ships of the owner, the two later ships belong to merchant 3 while the convoy
        // still belongs to 1.
        const uint8_t o = k.ownerShips ? 1 : 3;
        const uint16_t foreign = Ship(2, 0, 2, false), mine = Ship(o, 0, 2, false),
                       old = Ship(o, 0, 2, false);
        if (k.captain) fm.ships[mine].captain = fm.CreatePirate(0);
        CConvoy& c = Convoy({foreign, mine, old}, 1);
        c.owner = 1;
        c.leader = old;
        // A leader without crew cannot stay, although its hull is sound, so the search for a
        // successor starts.
        fm.ships[old].crew = 0;
        // Cleared so that bit 0x400 seen afterwards must come from this call; it is set when the
        // owner changes and not otherwise.
        c.changeMarks = 0;
        EXPECT_EQ(c.UpdateMembers(), k.result);
        EXPECT_TRUE(c.kind & CONVOY_KIND_UNESCORTED);
        if (k.ownerShips) {
            // The foreign ship comes first in the chain, yet the owner's ship is preferred even
            // when unfit. The result tells whether that ship has a captain.
            EXPECT_EQ(c.leader, mine);
            EXPECT_EQ(c.owner, 1);
            EXPECT_EQ(c.changeMarks & 0x400, 0u);
        } else {
            // Nothing of the owner's is left: the first member's owner takes over.
            EXPECT_EQ(c.leader, foreign);
            EXPECT_EQ(c.owner, 2);
            EXPECT_EQ(c.changeMarks & 0x400, 0x400u);
        }
    }
}

// The unfit ship stands before the captained one in the chain but is passed over while the other
// floats. It leads as a last resort and is then given a captain. With nothing afloat the call
// reports false.
TEST_F(ConvoyTest, PiratesFollowTheFirstShipAfloat) {
    const uint8_t pirates = MERCHANT_NONE;
    const uint16_t sunk = Ship(pirates, 18), bare = Ship(pirates, 18, 2, false),
                   captained = Ship(pirates, 18);
    CConvoy& c = Convoy({sunk, bare, captained}, pirates);
    c.kind = CONVOY_KIND_UNESCORTED;
    fm.ships[sunk].condition = 0;
    EXPECT_TRUE(c.UpdateMembers());
    EXPECT_EQ(c.leader, captained);
    // Finding a fit leader clears the UNESCORTED bit here, whereas the merchant's convoy in the
    // earlier test keeps it.
    EXPECT_EQ(c.kind, 0);

    fm.ships[captained].condition = 0;
    EXPECT_TRUE(c.UpdateMembers());
    EXPECT_EQ(c.leader, bare);
    EXPECT_NE(fm.GetPerson(fm.ships[bare].captain), nullptr); // given a captain

    fm.ships[bare].condition = 0;
    EXPECT_FALSE(c.UpdateMembers());
    EXPECT_EQ(c.leader, SHIP_NONE);
}

TEST_F(ConvoyTest, EventQuestionsReadTheLiveEvent) {
    uint16_t slot;
    ScheduledEvent* e = g_EventQueue.Schedule(1000, EREIGNIS_KRIEGSFLOTTE, &slot);
    ASSERT_NE(e, nullptr);
    e->SetU16(22, 5);
    // Byte 21 of the event is its phase and the word at 22 names its target. In phase 6 the convoy
    // is a target but not yet an active war fleet; in phase 7 it is both.
    e->SetU8(21, 6);
    const uint16_t l = Ship(1, 0);
    CConvoy& c = Convoy({l}, 1);
    c.eventId = slot;
    EXPECT_TRUE(c.IsEventTarget(5));
    EXPECT_FALSE(c.IsEventTarget(6));
    EXPECT_FALSE(c.IsActiveWarFleet(5));
    g_EventQueue.GetEvent(slot)->SetU8(21, 7);
    EXPECT_TRUE(c.IsActiveWarFleet(5));
    // The answer follows the event's type at the time of the call, so nothing about it may be
    // cached in the convoy.
    g_EventQueue.GetEvent(slot)->type = EREIGNIS_BLOCKADE;
    EXPECT_FALSE(c.IsEventTarget(5));
    c.eventId = 0xFFFF;
    EXPECT_FALSE(c.IsEventTarget(5));
}

TEST_F(ConvoyTest, OnlySuitableShipsMayJoinAGatheringMission) {
    uint16_t slot;
    ScheduledEvent* e = g_EventQueue.Schedule(1000, EREIGNIS_KRIEGSFLOTTE, &slot);
    ASSERT_NE(e, nullptr);
    const uint16_t l = Ship(1, SHIP_HARBOUR_OUT_MISSION), j = Ship(2, 0);
    CConvoy& c = Convoy({l}, 1);
    // The accepted rows have phase 2, an event in the ship's town 2, a joiner in state 0 or 1 and
    // a convoy in state 9 or 10. A war fleet also asks for strength: 72 is enough, 71 is not,
    // while blockade and boycott take a ship with none. The joiner belongs to merchant 2 and the
    // convoy to 1, so a different owner is no obstacle.
    struct Case {
        uint16_t type;
        uint8_t phase;
        uint8_t eventTown;
        uint16_t joinerState;
        int32_t strength;
        uint16_t convoyState;
        bool may;
    } cases[] = {
        {EREIGNIS_KRIEGSFLOTTE, 2, 2, 0, 72, 9, true}, {EREIGNIS_KRIEGSFLOTTE, 2, 2, 0, 71, 9, false},
        {EREIGNIS_BLOCKADE, 2, 2, 1, 0, 10, true},     {EREIGNIS_BOYKOTT, 2, 2, 0, 0, 9, true},
        {EREIGNIS_BOYKOTT, 3, 2, 0, 0, 9, false},      {EREIGNIS_BOYKOTT, 2, 3, 0, 0, 9, false},
        {EREIGNIS_BOYKOTT, 2, 2, 3, 0, 9, false},      {EREIGNIS_BOYKOTT, 2, 2, 0, 0, 15, false},
        {EREIGNIS_MISSION, 2, 2, 0, 0, 9, false},
    };
    for (const Case& k : cases) {
        // One event is rewritten for all rows, so a row must set its type, phase and town anew.
        ScheduledEvent* ev = g_EventQueue.GetEvent(slot);
        ev->type = k.type;
        ev->SetU8(21, k.phase);
        ev->SetU8(20, k.eventTown);
        c.eventId = slot;
        c.state = k.convoyState;
        fm.ships[j].state = k.joinerState;
        fm.ships[j].weaponStrength = k.strength;
        EXPECT_EQ(c.MayJoinMission(j), k.may) << "type " << k.type << " phase " << int(k.phase);
    }
}
} // namespace
