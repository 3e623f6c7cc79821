/*
 * Checks how ship records move between the lists that hold them: shipyard chains, the port list,
 * owner chains, pirate fleets, the held and free lists and the list sorted by x. The lists run by
 * record index through fields of the ships themselves and end with 0xFFFF, so a record that stays
 * linked where it no longer belongs spoils later walks. Creating, selling and deleting must
 * therefore unlink and link in step, and the tests follow the chains by hand to see that they do.
 */
#include <gtest/gtest.h>

#include "fleet/FleetTestSupport.h"

namespace {
class ShipCreationTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpFleetWorld(); }
    void TearDown() override { g_FleetManager.Reset(0, 0); }
    TempDir dir;
    CFleetManager& fm = g_FleetManager;

    // Ships of the merchant's chain, head first.
    static std::vector<uint16_t> Chain(uint8_t merchant) {
        std::vector<uint16_t> out;
        // The cap of 100 ends the walk if a wrong link makes the chain circular, so the test fails
        // instead of hanging.
        for (uint16_t s = g_World.GetMerchant(merchant)->firstShip;
             s < g_FleetManager.shipCapacity && out.size() < 100; s = g_FleetManager.ships[s].nextOfOwner)
            out.push_back(s);
        return out;
    }
};

TEST_F(ShipCreationTest, KindsGoIntoTheirLists) {
    g_World.tick = 256 * 10 + 5;
    uint16_t a, b, c, d, e;
    fm.CreateShip(a, 2, SHIPKIND_NEW_BUILD);
    fm.CreateShip(b, 2, SHIPKIND_NEW_BUILD);
    fm.CreateShip(c, 1, SHIPKIND_IN_PORT);
    fm.CreateShip(d, 1, SHIPKIND_SECOND_HAND);
    fm.CreateShip(e, 0, SHIPKIND_OWNERLESS);
    EXPECT_EQ(fm.shipCapacity, 64);
    EXPECT_EQ(fm.ships[a].state, SHIP_BUILDING);
    // New builds are appended to the shipyard chain in order.
    EXPECT_EQ(g_World.GetTown(2)->constructionChain, a);
    EXPECT_EQ(fm.ships[a].next, b);
    EXPECT_EQ(fm.ships[b].next, 0xFFFF);
    // Port ships enter at the head, so the later d stands before c, unlike the new builds, which
    // go to the tail.
    EXPECT_EQ(fm.portShipsHead, d);
    EXPECT_EQ(fm.ships[d].next, c);
    EXPECT_EQ(fm.ships[d].state, SHIP_BOUGHT);
    // The age of a second-hand ship depends on its index: d is record 3, so it is 8 * 256 = 2048
    // ticks old and was built at tick 517.
    EXPECT_EQ(fm.ships[d].builtTick, g_World.tick - 256u * (5 + d));
    EXPECT_EQ(fm.ships[e].state, SHIP_PIRATE);
    EXPECT_EQ(fm.ships[e].next, 0xFFFF);
    // 5120 is more than the current tick of 2565, so the expected value wraps around as unsigned.
    EXPECT_EQ(fm.ships[e].builtTick, g_World.tick - 1024u * 5);
    EXPECT_EQ(fm.ships[c].tradeTown, 1);
}

TEST_F(ShipCreationTest, DeletedRecordsAreReusedLastFreedFirst) {
    uint16_t a, b, c;
    fm.CreateShip(a, 0, SHIPKIND_IN_PORT);
    fm.CreateShip(b, 0, SHIPKIND_IN_PORT);
    fm.CreateShip(c, 0, SHIPKIND_IN_PORT);
    fm.DeleteShip(a);
    fm.DeleteShip(c);
    EXPECT_EQ(ListPosition(fm.portShipsHead, a), -1);
    EXPECT_EQ(ListPosition(fm.portShipsHead, b), 0);
    EXPECT_EQ(fm.ships[a].state, SHIP_FREE);
    uint16_t n;
    // The free list works as a stack: c was deleted last and comes back first, then a, then record
    // 3, which was never used.
    fm.CreateShip(n, 0, SHIPKIND_IN_PORT);
    EXPECT_EQ(n, c);
    fm.CreateShip(n, 0, SHIPKIND_IN_PORT);
    EXPECT_EQ(n, a);
    fm.CreateShip(n, 0, SHIPKIND_IN_PORT);
    EXPECT_EQ(n, 3);
}

TEST_F(ShipCreationTest, DeletingTwiceLeavesTheFreeListIntact) {
    uint16_t a, b;
    fm.CreateShip(a, 0, SHIPKIND_IN_PORT);
    fm.CreateShip(b, 0, SHIPKIND_IN_PORT);
    fm.DeleteShip(a);
    const uint16_t head = fm.freeShipHead;
    fm.ships[a].captain = fm.CreatePirate(0);
    // The second deletion must not link the record again: a is already the head, so its next would
    // point to itself and the count below would never end. The captain assigned in between is
    // released all the same.
    fm.DeleteShip(a);
    EXPECT_EQ(fm.freeShipHead, head);
    EXPECT_EQ(fm.ships[a].captain, 0xFFFF);
    EXPECT_EQ(fm.freePirateHead, 0); // the captain went back to the pool
    int free = 0;
    for (uint16_t i = fm.freeShipHead; i < fm.shipCapacity; i = fm.ships[i].next)
        ++free;
    EXPECT_EQ(free, 63);
}

TEST_F(ShipCreationTest, HeldShipsWaitForTheirLastHolder) {
    uint16_t a;
    fm.CreateShip(a, 0, SHIPKIND_IN_PORT);
    for (int i = 0; i < 3; ++i)
        fm.HoldShip(a);
    // Deleting a held record parks it in the held list, so no new ship can take over its index
    // before the last holder lets go. Three holds need three releases.
    fm.DeleteShip(a);
    EXPECT_EQ(fm.heldShipHead, a);
    EXPECT_EQ(ListPosition(fm.freeShipHead, a), -1);
    fm.ReleaseHeldShip(a);
    fm.ReleaseHeldShip(a);
    EXPECT_EQ(fm.heldShipHead, a);
    fm.ReleaseHeldShip(a);
    EXPECT_EQ(fm.heldShipHead, 0xFFFF);
    EXPECT_EQ(fm.freeShipHead, a);

    uint16_t b;
    fm.CreateShip(b, 0, SHIPKIND_IN_PORT);
    for (int i = 0; i < 300; ++i)
        fm.HoldShip(b);
    // The counter stops at 250. It is saved as a single byte, in which 300 would have turned into
    // 44.
    EXPECT_EQ(fm.ships[b].holdBack, 250);
}

TEST_F(ShipCreationTest, OwnerChangeKeepsTheMerchantsChains) {
    uint16_t a, b;
    fm.CreateShip(a, 0, SHIPKIND_IN_PORT);
    fm.CreateShip(b, 0, SHIPKIND_IN_PORT);
    fm.ChangeShipOwner(a, 0, 0, 100, 0);
    fm.ChangeShipOwner(b, 0, 0, 100, 0);
    EXPECT_EQ(Chain(0), (std::vector<uint16_t>{b, a}));
    const int32_t cash0 = g_World.GetMerchant(0)->cash;
    const int32_t cash1 = g_World.GetMerchant(1)->cash;
    fm.ships[a].tradeBalance = 77;
    // The former owner receives 500 and the new one pays 400; the two amounts are independent.
    // Both balances were read after the first two owner changes, which had a price of their own.
    fm.ChangeShipOwner(a, 1, 500, 400, 0);
    EXPECT_EQ(Chain(0), std::vector<uint16_t>{b});
    EXPECT_EQ(Chain(1), std::vector<uint16_t>{a});
    EXPECT_EQ(g_World.GetMerchant(0)->cash, cash0 + 500);
    EXPECT_EQ(g_World.GetMerchant(1)->cash, cash1 - 400);
    EXPECT_EQ(fm.ships[a].owner, 1);
    EXPECT_EQ(fm.ships[a].tradeBalance, 0);
    EXPECT_EQ(fm.ships[a].formerOwner, 255);
    EXPECT_NE(fm.ships[a].changeMarks & 0x420, 0);
    fm.DeleteShip(b);
    EXPECT_TRUE(Chain(0).empty());
    EXPECT_EQ(fm.GetShipOwner(b), 0xFFFF);
    EXPECT_EQ(fm.GetShipOwner(a), 1);
}

TEST_F(ShipCreationTest, LargeShipsAreBasedWhereTheHarbourTakesThem) {
    g_World.GetMerchant(1)->homeTown = 4;
    g_World.GetTown(4)->flags |= 0x1;
    g_World.GetTown(5)->flags |= 0x1;
    uint16_t a;
    fm.CreateShip(a, 1, SHIPKIND_IN_PORT);
    fm.ships[a].type = 2;
    // The base town is chosen during the owner change, so the type has to be set before it. The
    // type 1 ship below stays at town 4 in spite of the flag.
    fm.ChangeShipOwner(a, 1, 0, 0, 1);
    EXPECT_EQ(fm.ships[a].baseTown, 0); // past 4 and 5, wrapping
    uint16_t b;
    fm.CreateShip(b, 1, SHIPKIND_IN_PORT);
    fm.ships[b].type = 1;
    fm.ChangeShipOwner(b, 1, 0, 0, 1);
    EXPECT_EQ(fm.ships[b].baseTown, 4);
}

TEST_F(ShipCreationTest, CapturedShipRemembersItsOwner) {
    uint16_t a;
    fm.CreateShip(a, 2, SHIPKIND_IN_PORT);
    fm.ChangeShipOwner(a, 2, 0, 0, 2);
    // Owner 255 makes this a capture. Merchant chains and pirate fleets are both linked through
    // nextOfOwner, so the ship must be out of the first before it can join the second.
    fm.ChangeShipOwner(a, 255, 0, 0, 2);
    EXPECT_EQ(fm.ships[a].owner, 255);
    EXPECT_EQ(fm.ships[a].formerOwner, 2);
    EXPECT_EQ(fm.ships[a].state, SHIP_LEAVING);
    EXPECT_TRUE(Chain(2).empty());
    // No nest existed: the pirates found one in the first slot and the prize joins its fleet.
    ASSERT_NE(fm.townAttacks[0], nullptr);
    bool inFleet = false;
    for (uint16_t i = fm.townAttacks[0]->firstShip, guard = 0; i < fm.shipCapacity && guard++ < 100;
         i = fm.ships[i].nextOfOwner)
        inFleet = inFleet || i == a;
    EXPECT_TRUE(inFleet);
    // With a nest there, a second prize joins it and no other is founded.
    uint16_t b;
    fm.CreateShip(b, 3, SHIPKIND_IN_PORT);
    fm.ChangeShipOwner(b, 2, 0, 0, 3);
    fm.ChangeShipOwner(b, 255, 0, 0, 3);
    for (uint32_t slot = 1; slot < PIRATE_NEST_SLOTS; ++slot)
        EXPECT_EQ(fm.townAttacks[slot], nullptr);
    fm.ships[a].state = SHIP_LOST;
    fm.ChangeShipOwner(a, 1, 0, 0, 2); // a lost ship changes hands no more
    EXPECT_EQ(fm.ships[a].owner, 255);
}

TEST_F(ShipCreationTest, SpawnedShipIsReadyAndNamed) {
    g_World.tick = 1000000;
    uint16_t type = 3;
    const uint16_t s = fm.SpawnShip(type, 0, 1, 2);
    ASSERT_LT(s, fm.shipCapacity);
    const CShip& ship = fm.ships[s];
    EXPECT_EQ(ship.state, SHIP_ENTERING);
    EXPECT_EQ(ship.crew, 12);
    EXPECT_EQ(ship.morale, 1792);
    EXPECT_EQ(ship.owner, 2);
    EXPECT_EQ(Chain(2), std::vector<uint16_t>{s});
    EXPECT_NE(ship.nameIndex, 0xFFFF);
    EXPECT_STRNE(ship.name, "");
    EXPECT_EQ(g_World.GetMerchant(2)->activeShips, 1);
    // A river town gets the small type.
    g_World.GetTown(3)->flags |= 0x1;
    uint16_t large = 2;
    // The type is passed by reference and comes back as the one really used, here 1 in place of 2.
    fm.SpawnShip(large, 0, 3, 2);
    EXPECT_EQ(large, 1);
}

TEST_F(ShipCreationTest, XOrderListStaysSorted) {
    std::vector<uint16_t> ids;
    const int16_t xs[] = {500, 200, 800, 200, 650};
    for (int16_t x : xs) {
        uint16_t i;
        fm.CreateShip(i, 0, SHIPKIND_OWNERLESS);
        fm.ships[i].posX = x << 16;
        ids.push_back(i);
    }
    // The first ship forms the list by itself; the others are inserted with it as the starting
    // point and end up on either side of it.
    fm.seaShipsHead = ids[0];
    for (size_t k = 1; k < ids.size(); ++k)
        fm.InsertShipByX(ids[k], ids[0]);
    // Walk from the leftmost ship.
    uint16_t first = ids[0];
    while (fm.ships[first].xPrev < fm.shipCapacity)
        first = fm.ships[first].xPrev;
    std::vector<int16_t> order;
    for (uint16_t i = first; i < fm.shipCapacity; i = fm.ships[i].xNext)
        order.push_back(fm.ships[i].MapX());
    EXPECT_EQ(order, (std::vector<int16_t>{200, 200, 500, 650, 800}));
    EXPECT_EQ(first, ids[3]); // among equal x the ship sorted last stands first
    // The ship taken out has x 800 and stood last, so the one at 650 becomes the end.
    fm.ClearShipLinks(ids[2]);
    EXPECT_FALSE(fm.IsXLinked(ids[2]));
    EXPECT_EQ(fm.ships[ids[4]].xNext, 0xFFFF);
}
} // namespace
