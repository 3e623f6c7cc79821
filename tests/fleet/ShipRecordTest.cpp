/*
 * Checks what a fresh ship record contains and how it is saved, loaded from several format
 * versions and put back on course after loading. Save chooses between a five-byte form for free
 * records and a full form whose length depends on the route, and Load has to consume exactly what
 * the given version holds. Loaded copies are mostly local CShip objects, but their routes live in
 * the global fleet manager's pool, so tests that load a route also give it back.
 */
#include <gtest/gtest.h>

#include "fleet/FleetTestSupport.h"

namespace {
class ShipRecordTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpFleetWorld(); }
    void TearDown() override { g_FleetManager.Reset(0, 0); }
    TempDir dir;

    CShip& NewShip(uint8_t town = 1) {
        uint16_t index;
        return *g_FleetManager.CreateShip(index, town, SHIPKIND_IN_PORT);
    }
    static std::vector<uint8_t> SaveShip(CShip& s) {
        ByteWriter out;
        s.Save(out);
        return out.Data();
    }
};

TEST_F(ShipRecordTest, FreshRecordAndPlacing) {
    g_World.tick = 5000;
    CShip& s = NewShip(2);
    EXPECT_EQ(s.owner, 255);
    EXPECT_EQ(s.currentTown, 2);
    EXPECT_EQ(s.lastTown, 2);
    EXPECT_EQ(s.destinationTown, 2);
    EXPECT_EQ(s.tradeTown, 2);
    EXPECT_EQ(s.MapX(), 400);
    EXPECT_EQ(s.MapY(), 300);
    EXPECT_EQ(s.posX & 0xFFFF, 0);
    EXPECT_EQ(s.changeMarks, 0xFFFF);
    EXPECT_EQ(s.morale, 0);
    EXPECT_EQ(s.builtTick, 5000u);
    EXPECT_EQ(s.targetTown, 255);
    for (uint8_t w : s.weaponSlots)
        EXPECT_EQ(w, SLOT_ABSENT);
}

TEST_F(ShipRecordTest, WageBillAndTargetTown) {
    CShip& s = NewShip();
    s.crew = 0;
    EXPECT_EQ(s.DailyWageBill(), 0);
    s.crew = 1;
    EXPECT_EQ(s.DailyWageBill(), 4);
    const uint16_t captain = g_FleetManager.CreatePirate(1);
    s.captain = captain;
    s.crew = 10;
    EXPECT_EQ(s.DailyWageBill(), g_FleetManager.pirates[captain].wage + 20);

    s.owner = 0; // a merchant's ship never cruises near a town
    s.SetTargetTown(3);
    EXPECT_EQ(s.targetTown, 255);
    s.owner = 255;
    s.SetTargetTown(3);
    EXPECT_EQ(s.targetTown, 3);
    // Town 60 does not exist in this world, so the target is cleared to 255 instead of keeping the
    // 3.
    s.SetTargetTown(60);
    EXPECT_EQ(s.targetTown, 255);
}

TEST_F(ShipRecordTest, FreeRecordSavesInFiveBytesAndLoadsWithoutLinks) {
    CShip s{};
    s.Init();
    s.state = SHIP_FREE;
    s.next = 17;
    s.holdBack = 3;
    s.owner = 4;
    // The short form holds the state, the next index and the hold-back byte. Owner 4 is not
    // stored, so Load has to supply 255.
    const auto bytes = SaveShip(s);
    ASSERT_EQ(bytes.size(), 5u);
    EXPECT_EQ(s.GetSaveSize(), 5u);
    CShip t{};
    // With every byte preset to 0x5A, a field that Load forgets to set shows up as garbage instead
    // of passing as zero.
    std::memset(static_cast<void*>(&t), 0x5A, sizeof t);
    ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(t.Load(in, 133));
    EXPECT_EQ(t.next, 17);
    EXPECT_EQ(t.holdBack, 3);
    EXPECT_EQ(t.owner, 255);
    EXPECT_EQ(t.nextOfOwner, 0xFFFF);
    EXPECT_EQ(t.xPrev, 0xFFFF);
    EXPECT_EQ(t.xNext, 0xFFFF);
    EXPECT_EQ(t.route, 0u);
    // Before version 131 the short form had no hold-back byte.
    ByteReader old(bytes.data(), 4);
    ASSERT_TRUE(t.Load(old, 130));
    EXPECT_EQ(t.holdBack, 0);
}

TEST_F(ShipRecordTest, FullRecordRoundTripsWithItsSeaRoute) {
    CShip& s = NewShip();
    s.owner = 1;
    s.type = 2;
    s.capacity = 60000;
    s.maxCondition = s.condition = 30000;
    s.crew = 25;
    s.cargo[3] = 4000;
    s.avgPrice[3] = 1.25f;
    s.weaponSlots[8] = 2;
    s.weaponSlots[9] = SLOT_LARGE_HALF;
    s.detourIndex = 0x1234;
    s.pursuitTarget = 0x0102;
    s.nameIndex = 0x0A0B;
    s.privateer = 1;
    std::strcpy(s.name, "Seewolf");
    s.destinationTown = 255; // a sea target: the points are stored
    GiveRoute(s, {{300, 300}, {320, 310}, {350, 340}});
    s.routeIndex = 1;
    s.RecalcLoad();
    const auto bytes = SaveShip(s);
    EXPECT_EQ(bytes.size(), s.GetSaveSize());
    // 2 bytes of state, 84 fixed bytes, 2 for the point count, 4 for each of three points and 286
    // for the cargo part make 386. A ship without a route drops the count as well and takes 372.
    EXPECT_EQ(bytes.size(), 2u + 86 + 4 * 3 + 286);
    // Big-endian words where the layout says so.
    EXPECT_EQ(bytes[2 + 6], 0x12);
    EXPECT_EQ(bytes[2 + 7], 0x34);
    EXPECT_EQ(bytes[2 + 54], 1);

    CShip t{};
    ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(t.Load(in, 133));
    EXPECT_EQ(in.Remaining(), 0u);
    ASSERT_NE(t.GetRoute(), nullptr);
    EXPECT_EQ(t.GetRoute()->points, s.GetRoute()->points);
    EXPECT_NE(t.route, s.route); // its own copy
    EXPECT_EQ(t.ownsRoute, 1);
    EXPECT_EQ(t.detourIndex, 0x1234);
    EXPECT_EQ(t.pursuitTarget, 0x0102);
    EXPECT_EQ(t.nameIndex, 0x0A0B);
    EXPECT_STREQ(t.name, "Seewolf");
    EXPECT_EQ(t.load, s.load);
    EXPECT_EQ(t.weaponStrength, 22);
    // Saving the copy again also covers the stored fields that are not compared one by one above.
    EXPECT_EQ(SaveShip(t), bytes);
    t.FreeRouteQuietly();
}

TEST_F(ShipRecordTest, ShipWithoutRouteClearsOwnsRouteAndStoresNoPoints) {
    CShip& s = NewShip();
    s.ownsRoute = 1;
    // Save changes the ship as well: ownsRoute is cleared when there is no route, so the flag
    // cannot be stored without points to go with it.
    const auto bytes = SaveShip(s);
    EXPECT_EQ(bytes.size(), 2u + 84 + 286);
    EXPECT_EQ(s.ownsRoute, 0);
}

TEST_F(ShipRecordTest, OldStatesAreRenumbered) {
    struct Case {
        uint32_t version;
        uint16_t stored;
        uint16_t expected;
    };
    // An old number moves up past the states inserted below it: 10 becomes 12 at version 111, 11
    // becomes 12 at version 112, and from 113 on numbers stay as stored. 255 lies outside the
    // sequence and is kept.
    const Case cases[] = {
        {111, 9, 9},   {111, 10, 12}, {111, 11, 13}, {111, 255, 255}, {112, 9, 9},
        {112, 10, 10}, {112, 11, 12}, {113, 10, 10}, {113, 11, 11},   {133, 22, 22},
    };
    CShip& s = NewShip();
    for (const Case& c : cases) {
        s.state = c.stored;
        // The bytes have the present layout whatever version Load is told, so for versions below
        // 121 the later fields are read at shifted places. That is why the state alone is
        // compared.
        auto bytes = SaveShip(s);
        CShip t{};
        ByteReader in(bytes.data(), bytes.size());
        ASSERT_TRUE(t.Load(in, c.version)) << c.version;
        EXPECT_EQ(t.state, c.expected) << "version " << c.version << " state " << c.stored;
    }
}

TEST_F(ShipRecordTest, BeforeVersion121TheCargoPartIsFourBytesShorter) {
    CShip& s = NewShip();
    s.attackSlot = 3;
    s.targetTown = 2;
    s.privateer = 1;
    s.formerOwner = 7;
    std::strcpy(s.name, "Anna");
    auto bytes = SaveShip(s);
    // Cut the attack slot, target town and reserved word out of the record.
    const size_t cut = 2 + 84 + 246;
    bytes.erase(bytes.begin() + cut, bytes.begin() + cut + 4);
    CShip t{};
    ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(t.Load(in, 120));
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(t.attackSlot, 0);
    EXPECT_EQ(t.targetTown, 255);
    EXPECT_EQ(t.privateer, 1);
    EXPECT_EQ(t.formerOwner, 7);
    EXPECT_STREQ(t.name, "Anna");
}

TEST_F(ShipRecordTest, ShortRecordFailsAndLeavesNoRouteBehind) {
    CShip& s = NewShip();
    s.destinationTown = 255;
    GiveRoute(s, {{10, 10}, {20, 20}});
    const auto bytes = SaveShip(s);
    // The count includes the route of s itself, so a failed load has to bring it back to this
    // value, not to zero.
    const size_t before = g_FleetManager.routes.LiveCount();
    // Steps of 7 cut the record at many different places, before, inside and after the route
    // points.
    for (size_t n = 0; n < bytes.size(); n += 7) {
        CShip t{};
        ByteReader in(bytes.data(), n);
        EXPECT_FALSE(t.Load(in, 133)) << n;
        t.FreeRouteQuietly();
        EXPECT_EQ(g_FleetManager.routes.LiveCount(), before) << n;
    }
    // A point count beyond the data is refused without reading on.
    auto bad = bytes;
    // Whichever byte comes first, these two give a count of at least 16383. At four bytes a point
    // that is far more than the record holds, so Load must check the count against the remaining
    // data.
    bad[2 + 84] = 0xFF;
    bad[2 + 85] = 0x3F;
    CShip t{};
    ByteReader in(bad.data(), bad.size());
    EXPECT_FALSE(t.Load(in, 133));
    EXPECT_EQ(t.route, 0u);
}

TEST_F(ShipRecordTest, ReplanKeepsShipsOnTheirWayAndStopsOthers) {
    CShip& s = NewShip();
    s.destinationTown = 255;
    // NewShip places the ship in town 1; it has to be out of town to count as being on its way.
    s.currentTown = 255;
    GiveRoute(s, {{100, 100}, {110, 100}});
    s.routeIndex = 1;
    s.posX = (100 << 16) | 0x7FFF;
    s.posY = (100 << 16) | 0x7FFF;
    s.velocity[0] = 76458;
    const uint32_t handle = s.route;
    // The ship is at x 100, its next point at x 110 and the velocity positive, so position and
    // course agree and the route is kept.
    s.ReplanAfterLoad(s.GetIndex());
    EXPECT_EQ(s.route, handle); // on its way: left alone

    s.velocity[0] = -76458; // heading away from its point: planned again
    s.ReplanAfterLoad(s.GetIndex());
    EXPECT_EQ(s.route, 0u); // no navigation data: the ship stops without a route
    EXPECT_EQ(s.destinationTown, 255);
}
} // namespace
