// The town's daily housing: dwelling places, tenants moving by rent, and the houses' stages.
#include <gtest/gtest.h>

#include "ConstructionSupport.h"

namespace {

// The fixture builds its houses straight into the town's building table, so a test decides which
// chain they hang on and whether they are finished. Three house classes are used: a finished house
// holds 80 places in class 0, 140 in class 1 and 280 in class 2.
class TownHousingTest : public ConstructionWorld {
protected:
    // A finished house of the first type of the class on its own cell, at the head of the chain.
    static uint16_t House(uint16_t& head, uint32_t houseClass, uint8_t owner, uint8_t work = 0) {
        // The counter is static and carries on from test to test. It gives x from 2 to 51 and then
        // starts again, always with y at 5.
        static uint8_t nextX = 0;
        CTown& t = T();
        const uint16_t e = t.AllocBuildingEntry();
        // The class picks the type: 21, 24 or 27, each followed by the two fuller stages of the
        // same class. The old head goes in as the next link, so it must be read here before the
        // line below replaces it.
        t.buildings[e] = BuildingEntry{static_cast<uint8_t>(2 + (nextX++ % 50)),
                                       5,
                                       owner,
                                       static_cast<uint8_t>(21 + 3 * houseClass),
                                       head,
                                       work,
                                       0};
        head = e;
        return e;
    }
    static CKontor& KontorOf(uint32_t merchant) { return *g_World.GetOrCreateKontor(merchant, kTown, true); }
    // The population is recounted after the three counts are written, so the housing update never
    // starts from an outdated total.
    static void SetClasses(int32_t rich, int32_t wealthy, int32_t poor) {
        CTown& t = T();
        t.classes[CLASS_RICH] = rich;
        t.classes[CLASS_WEALTHY] = wealthy;
        t.classes[CLASS_POOR] = poor;
        t.RecountPopulation();
    }
};

// Four go each day and the count stops at zero, so 3 occupants leave 0. The 200 exceed the 140
// places of the one house, and 136 is four below those places, not four below 200.
TEST_F(TownHousingTest, TownHousesLoseFourOccupantsBeforeTheDistribution) {
    struct Case {
        uint16_t occupants;
        uint16_t kept;
    };
    for (const Case c : {Case{4, 0}, Case{10, 6}, Case{3, 0}, Case{200, 136}}) {
        SCOPED_TRACE(c.occupants);
        CTown& t = T();
        // 0xFFFF marks the empty chain. Without the reset the house of the previous case would
        // still count and the capacity would grow by 140 each pass.
        t.townBuildingsHead = 0xFFFF;
        House(t.townBuildingsHead, 1, 255);
        t.houseOccupants[1] = c.occupants;
        // Exactly as many wealthy as the cut leaves housed: nobody moves in or out.
        SetClasses(0, c.kept, 0);
        t.UpdateHousing();
        EXPECT_EQ(t.houseCapacity[1], 140);
        EXPECT_EQ(t.housing[1], 140);
        EXPECT_EQ(t.houseOccupants[1], c.kept);
    }
}

// The rent level is the number of tenants lost in a day: level 4 turns 30 into 26, level 0 keeps
// all 30, and level 2 takes a single tenant to 0 rather than below it.
TEST_F(TownHousingTest, RentLevelDrivesTenantsOutEveryDay) {
    struct Case {
        uint8_t rent;
        uint16_t tenants;
        uint16_t left;
    };
    for (const Case c : {Case{4, 30, 26}, Case{0, 30, 30}, Case{2, 1, 0}, Case{3, 90, 77}}) {
        SCOPED_TRACE(c.rent);
        CKontor& k = KontorOf(1);
        k.firstHouse = 0xFFFF;
        House(k.firstHouse, 0, 1);
        k.rentLevel[0] = c.rent;
        k.tenants[0] = c.tenants;
        // Last case: 90 tenants in an 80-place house are cut to the places after losing 3.
        SetClasses(c.left, 0, 0);
        T().UpdateHousing();
        EXPECT_EQ(k.housePlaces[0], 80);
        EXPECT_EQ(k.houseCount, 1);
        EXPECT_EQ(k.tenants[0], c.left);
    }
}

// Both kontors offer 280 places, so the 120 poor fit in either one and the split shows preference
// alone. Five to one gives 100 for rent level 0 and 20 for level 4.
TEST_F(TownHousingTest, CheapRentIsPreferredFiveToOne) {
    CKontor& cheap = KontorOf(1);
    CKontor& dear = KontorOf(2);
    House(cheap.firstHouse, 2, 1);
    House(dear.firstHouse, 2, 2);
    cheap.rentLevel[2] = 0;
    dear.rentLevel[2] = 4;
    SetClasses(0, 0, 120);
    T().UpdateHousing();
    EXPECT_EQ(cheap.tenants[2], 100);
    EXPECT_EQ(dear.tenants[2], 20);
    EXPECT_EQ(T().housing[2], 560);
}

// The stage is the type's offset within its class, so a class 2 house at stage 2 has type 29. What
// counts is the share of the whole class: 600 of 840 places and 300 of 420 are both five sevenths,
// and both give 1, 1, 2. A class need not be full to show stage 2 everywhere, as 500 of 560 does.
TEST_F(TownHousingTest, HousesShowHowFullTheirClassIs) {
    struct Case {
        uint32_t houseClass;
        uint32_t houses;
        uint16_t occupants;
        uint8_t stages[3]; // of the houses in chain order
    };
    const Case cases[] = {
        {0, 1, 79, {2}},     {0, 1, 50, {1}},        {0, 1, 20, {0}},        {0, 1, 80, {2}},
        {0, 1, 0, {0}},      {1, 2, 280, {2, 2}},    {2, 3, 100, {0, 0, 0}}, {2, 3, 600, {1, 1, 2}},
        {2, 2, 500, {2, 2}}, {1, 3, 300, {1, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.houseClass << " " << c.houses << " " << c.occupants);
        CTown& t = T();
        uint16_t head = 0xFFFF;
        for (uint32_t i = 0; i < c.houses; ++i)
            House(head, c.houseClass, 255);
        // Houses are pushed on the head: the chain holds them in reverse order of making.
        uint16_t occupants[3] = {};
        occupants[c.houseClass] = c.occupants;
        t.UpdateHouseStages(occupants, head);
        uint32_t i = 0;
        // The chain's end mark 0xFFFF is not below the building count, which is what stops the
        // walk.
        for (uint32_t e = head; e < t.buildingCount; e = t.buildings[e].next, ++i)
            EXPECT_EQ(t.buildings[e].type, 21 + 3 * c.houseClass + c.stages[i]) << "house " << i;
        EXPECT_EQ(occupants[c.houseClass], c.occupants);
    }
}

// Work left over, here 40, makes the house unfinished. It is set to type 23, the fullest stage of
// class 0, and has to fall back to 21. The occupant array is also an output: classes without a
// finished house come back as zero.
TEST_F(TownHousingTest, UnfinishedHouseStaysAtStageZeroAndEmptyClassHousesNobody) {
    CTown& t = T();
    uint16_t head = 0xFFFF;
    const uint16_t building = House(head, 0, 255, 40);
    t.buildings[building].type = 23;
    uint16_t occupants[3] = {70, 30, 0};
    t.UpdateHouseStages(occupants, head);
    EXPECT_EQ(t.buildings[building].type, 21);
    // No finished merchant's house and no gabled house: nobody lives in them.
    EXPECT_EQ(occupants[0], 0);
    EXPECT_EQ(occupants[1], 0);
}

TEST_F(TownHousingTest, TwoKontorsNeverHouseMoreThanTheirPlacesOrTheCitizens) {
    struct Case {
        uint8_t rentA, rentB;
        uint16_t tenantsA, tenantsB;
        uint16_t townOccupants;
        int32_t citizens;
    };
    const Case cases[] = {
        {0, 4, 0, 0, 0, 1000}, {2, 2, 280, 280, 280, 100}, {1, 3, 150, 20, 0, 900},   {4, 0, 280, 0, 140, 50},
        {0, 0, 0, 0, 0, 0},    {3, 1, 279, 279, 279, 840}, {2, 4, 10, 270, 200, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.rentA) << int(c.rentB) << " " << c.citizens);
        CTown& t = T();
        CKontor& a = KontorOf(1);
        CKontor& b = KontorOf(2);
        // All three chains start empty in each case, so the total stays at three houses of 280
        // places, 840 in all.
        t.townBuildingsHead = a.firstHouse = b.firstHouse = 0xFFFF;
        House(t.townBuildingsHead, 2, 255);
        House(a.firstHouse, 2, 1);
        House(b.firstHouse, 2, 2);
        a.rentLevel[2] = c.rentA;
        b.rentLevel[2] = c.rentB;
        a.tenants[2] = c.tenantsA;
        b.tenants[2] = c.tenantsB;
        t.houseOccupants[2] = c.townOccupants;
        SetClasses(0, 0, c.citizens);
        t.UpdateHousing();
        EXPECT_EQ(t.housing[2], 840);
        EXPECT_LE(a.tenants[2], 280);
        EXPECT_LE(b.tenants[2], 280);
        EXPECT_LE(t.houseOccupants[2], 280);
        const int32_t housed = a.tenants[2] + b.tenants[2] + t.houseOccupants[2];
        EXPECT_LE(housed, c.citizens);
        // Whoever had a dwelling and is still a citizen keeps one: only the rent's leavers and
        // the town houses' four go.
        if (c.citizens <= 840 && c.tenantsA + c.tenantsB + c.townOccupants >= c.citizens + 12) {
            // The 12 is the most that can leave in one day: four from each kontor at the highest
            // rent used, and four from the town houses. With 480 housed and 400 citizens, at least
            // 468 remain, so every citizen must still have a place.
            EXPECT_EQ(housed, c.citizens);
        }
    }
}

// The starting well count of 9 is stale on purpose and must be replaced by 3, two standing and one
// queued. The built counts leave out the queue, so chapels show 2 built but 3 in all.
TEST_F(TownHousingTest, CountsWellsChapelsAndHospitalsStandingAndQueued) {
    CTown& t = T();
    uint16_t head = 0xFFFF;
    for (uint8_t type : {40, 40, 41, 44, 44}) {
        const uint16_t e = House(head, 0, 255);
        t.buildings[e].type = type;
    }
    t.townBuildingsHead = head;
    Queue(40, 255, 10);
    Queue(44, 255, 10);
    t.wellCount = 9;
    t.cannonCount = 4;
    t.UpdateHousing();
    EXPECT_EQ(t.wellCount, 3);
    // The cannons are the defence recount's to count; the housing recount leaves them be.
    EXPECT_EQ(t.cannonCount, 4);
    EXPECT_EQ(t.chapelsBuilt, 2);
    EXPECT_EQ(t.chapelCount, 3);
    EXPECT_EQ(t.hospitalsBuilt, 1);
    EXPECT_EQ(t.hospitalCount, 1);
}

// UpdateHousing is not called here, so the 140 places must come from AdvanceConstruction itself
// when it finishes the house.
TEST_F(TownHousingTest, FinishedTownHouseGivesItsPlacesAtOnce) {
    CTown& t = T();
    Queue(24, 255, 3);
    t.AdvanceConstruction(10);
    EXPECT_EQ(t.houseCapacity[1], 140);
    EXPECT_EQ(t.housing[1], 140);
}

} // namespace
