/*
 * Runs single businesses of ProductionSlot for one step and checks the goods they take, make and
 * report. A test fills a GoodsBlock, builds a BusinessWork with Work(), calls one Run method and
 * compares stock, demand, produced and shortage with the formula worked out by hand. The expected
 * values repeat the integer arithmetic in the same order, since every division and shift rounds
 * and a reordered formula could differ by a unit.
 */
#include <gtest/gtest.h>

#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/WorldTestSupport.h"

namespace {

class BusinessRulesTest : public ::testing::Test {
protected:
    // Clears the world's shared objects so that nothing carries over from an earlier test; town
    // needs no reset, as gtest builds a new fixture for each test.
    void SetUp() override {
        ResetWorldSingletons();
        goods.Clear();
    }

    BusinessWork Work(uint32_t business, uint32_t workers, int32_t potential = 0) {
        // Passes the address of rate, not its value: a Run method can write to it, and a test that
        // changes rate later also changes existing work orders.
        return BusinessWork{&rate, workers, business, potential, 0, false, 0, 0};
    }

    CTown town;
    // The owner's store, separate from town.goods; only the town's own fishery is run on the
    // latter.
    GoodsBlock goods;
    // Equals 1 in the formulas that end in >> 10: 1024 * 30 * 20 >> 10 is 600.
    uint32_t rate = 1024;
};

TEST_F(BusinessRulesTest, ClimateFactors) {
    const struct {
        uint32_t business;
        uint32_t flags;
        int32_t f;
    } cases[] = {
        {BUSINESS_GRAIN_FARM, TOWN_WINTER | TOWN_BAD_HARVEST, 1},
        {BUSINESS_GRAIN_FARM, TOWN_GOOD_HARVEST, 12},
        {BUSINESS_GRAIN_FARM, 0, 6},
        {BUSINESS_HEMP_FARM, TOWN_WINTER | TOWN_GOOD_HARVEST, 3},
        {BUSINESS_HEMP_FARM, TOWN_BAD_HARVEST, 4},
        {BUSINESS_HEMP_FARM, TOWN_GOOD_HARVEST, 9},
        {BUSINESS_APIARY, TOWN_WINTER | TOWN_GOOD_HARVEST, 6},
        {BUSINESS_APIARY, TOWN_BAD_HARVEST, 2},
        {BUSINESS_VINEYARD, TOWN_WINTER | TOWN_BAD_HARVEST, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProductionSlot::GetClimateFactor(c.business, c.flags), c.f) << c.business << " " << c.flags;
}

TEST_F(BusinessRulesTest, WorkshopWithoutPigIron) {
    goods.stock[GOOD_TIMBER] = 100000;
    BusinessWork w = Work(BUSINESS_WORKSHOP, 30);
    ProductionSlot::RunWorkshop(w, goods, town);
    const int32_t planned = (1024 * 30 * 20) >> 10;
    EXPECT_EQ(goods.stock[GOOD_IRON_GOODS], 0);
    EXPECT_EQ(goods.shortage, 1u);
    // Nothing is made, yet produced and both demands show the full plan of 600, and the timber
    // stays because no goods came of it.
    EXPECT_EQ(goods.produced[GOOD_IRON_GOODS], planned);
    EXPECT_EQ(goods.demand[GOOD_TIMBER], planned);
    EXPECT_EQ(goods.demand[GOOD_PIG_IRON], planned);
    EXPECT_EQ(goods.stock[GOOD_TIMBER], 100000);
}

TEST_F(BusinessRulesTest, PotteryCutToItsTimber) {
    goods.stock[GOOD_TIMBER] = 7;
    // A plan of 20 pottery: ((R × 67 / 5) × W) >> 10 = 20 with R = 1024, W = 1 gives 13; pick R.
    rate = 1529; // (1529 × 67 / 5) = 20488 → >> 10 = 20
    BusinessWork w = Work(BUSINESS_POTTERY, 1);
    ProductionSlot::RunPottery(w, goods, town);
    // One timber makes two pottery, so 7 timber cut the plan of 20 to 14. Here produced follows
    // the cut, unlike in the workshop, while the demand stays at the planned 20 / 2 = 10.
    EXPECT_EQ(goods.stock[GOOD_POTTERY], 14);
    EXPECT_EQ(goods.stock[GOOD_TIMBER], 0);
    EXPECT_EQ(goods.produced[GOOD_POTTERY], 14);
    EXPECT_EQ(goods.demand[GOOD_TIMBER], 10);
}

TEST_F(BusinessRulesTest, FisheryWithoutSalt) {
    town.whaling = 50;
    goods.stock[GOOD_HEMP] = 100000;
    BusinessWork w = Work(BUSINESS_FISHERY, 30);
    ProductionSlot::RunFishery(w, goods, town);
    EXPECT_EQ(goods.stock[GOOD_FISH], 0);
    EXPECT_EQ(goods.stock[GOOD_WHALE_OIL], 0);
    // Without salt no hemp may be used up either, although the planned catch is still reported.
    EXPECT_EQ(goods.stock[GOOD_HEMP], 100000);
    EXPECT_GT(goods.produced[GOOD_FISH], 0);
}

TEST_F(BusinessRulesTest, TownFisheryKeepsWhaleOilBelowT2) {
    town.whaling = 50;
    // The oil stock of 500 is far above this limit of 100, so the oil made is counted in produced
    // but not stored. The fish is stored as usual.
    town.thresholds[GOOD_WHALE_OIL][2] = 100;
    town.goods.stock[GOOD_WHALE_OIL] = 500;
    town.goods.stock[GOOD_SALT] = 100000;
    town.goods.stock[GOOD_HEMP] = 100000;
    BusinessWork w = Work(BUSINESS_FISHERY, 30);
    w.townOwned = true;
    ProductionSlot::RunFishery(w, town.goods, town);
    EXPECT_GT(town.goods.stock[GOOD_FISH], 0);
    EXPECT_EQ(town.goods.stock[GOOD_WHALE_OIL], 500);
    EXPECT_GT(town.goods.produced[GOOD_WHALE_OIL], 0);
}

TEST_F(BusinessRulesTest, FisheryCutsProportionally) {
    goods.stock[GOOD_HEMP] = 100000;
    BusinessWork w = Work(BUSINESS_FISHERY, 30);
    const int32_t fish = (30 * 1024 * 200 / 3) >> 10; // 2000
    // 2000 fish need 400 salt and 200 hemp. With 200 salt everything is halved: 1000 fish, no salt
    // left, and 100 hemp used.
    goods.stock[GOOD_SALT] = fish / 5 / 2;            // half the salt
    ProductionSlot::RunFishery(w, goods, town);
    EXPECT_EQ(goods.stock[GOOD_FISH], fish / 2);
    EXPECT_EQ(goods.stock[GOOD_SALT], 0);
    EXPECT_EQ(goods.stock[GOOD_HEMP], 100000 - fish / 10 / 2);
    EXPECT_EQ(goods.shortage, 1u);
}

TEST_F(BusinessRulesTest, GrainFarmBothForms) {
    BusinessWork w = Work(BUSINESS_GRAIN_FARM, 60, 68);
    ProductionSlot::RunGrainFarm(w, goods, town);
    const int64_t wrf = 60 * 1024 * 6;
    // 368640 * 200 / 3 / 6 >> 10 = 4000 grain. The potential uses 68 in place of the 60 workers: 6
    // * 1024 * 68 * 200 / 18432 = 4533.
    EXPECT_EQ(goods.stock[GOOD_GRAIN], static_cast<int32_t>((((wrf * 200) / 3) / 6) >> 10));
    EXPECT_EQ(town.potential[GOOD_GRAIN], 6 * 1024 * 68 * 200 / 18432);
    goods.Clear();
    // The high rate selects the second form, which divides by 6144 first: 36000000 / 6144 = 5859,
    // then * 200 / 3 = 390600. Multiplying first would give 7200000000, more than 32 bits hold.
    rate = 100000;
    ProductionSlot::RunGrainFarm(w, goods, town);
    EXPECT_EQ(goods.stock[GOOD_GRAIN], static_cast<int32_t>(((60LL * 100000 * 6 / 6144) * 200) / 3));
}

TEST_F(BusinessRulesTest, WeaponsmithStopsWithFullShipWeapons) {
    town.goods.shipWeapons[0] = 21000;
    // Starts nonzero, so the 0 expected below shows that the flags are cleared even when the smith
    // stops early.
    town.weaponsmithFlags = 5;
    BusinessWork w = Work(BUSINESS_WEAPONSMITH, 10);
    w.weaponProduct = 24;
    goods.stock[GOOD_TIMBER] = 100000;
    ProductionSlot::RunWeaponsmith(w, goods, town);
    EXPECT_EQ(town.weaponsmithFlags, 0);
    EXPECT_EQ(town.goods.shipWeapons[0], 21000);
    EXPECT_EQ(goods.stock[GOOD_TIMBER], 100000);
}

TEST_F(BusinessRulesTest, WeaponsmithScalesToItsScarcestInput) {
    rate = 0; // becomes 1024
    BusinessWork w = Work(BUSINESS_WEAPONSMITH, 64);
    w.weaponProduct = GOOD_SWORD;
    const int32_t p = (32 * 64 * 1024) >> 14; // 128
    // A plan of 128 swords needs 1280 timber and 128 each of the others. Leather covers half, so
    // 64 swords are made and 640 timber remain, while the demand still shows the full 1280.
    goods.stock[GOOD_TIMBER] = 10 * p;
    goods.stock[GOOD_LEATHER] = p / 2;
    goods.stock[GOOD_HEMP] = p;
    goods.stock[GOOD_IRON_GOODS] = p;
    ProductionSlot::RunWeaponsmith(w, goods, town);
    EXPECT_EQ(rate, 1024u);
    EXPECT_EQ(goods.stock[GOOD_SWORD], p / 2);
    EXPECT_EQ(goods.stock[GOOD_LEATHER], 0);
    EXPECT_EQ(goods.stock[GOOD_TIMBER], 5 * p);
    EXPECT_EQ(goods.demand[GOOD_TIMBER], 10 * p);

    goods.Clear();
    ProductionSlot::RunWeaponsmith(w, goods, town);
    EXPECT_EQ(goods.stock[GOOD_SWORD], 0);
    // With all four inputs missing, all four bits are set.
    EXPECT_EQ(town.weaponsmithFlags, 1 | 2 | 4 | 8);
}

TEST_F(BusinessRulesTest, ArmouryRestsUnderSiege) {
    goods.stock[GOOD_BEER] = 10000;
    BusinessWork w = Work(BUSINESS_ARMOURY, 100);
    town.flags = TOWN_BESIEGED_LAND;
    ProductionSlot::RunArmoury(w, goods, town);
    EXPECT_EQ(goods.stock[GOOD_BEER], 10000);
    town.flags = 0;
    ProductionSlot::RunArmoury(w, goods, town);
    // 100 workers use 100 * 1024 * 60 / 100 >> 10 = 60 beer, which leaves 9940.
    EXPECT_EQ(goods.stock[GOOD_BEER], 10000 - (((100 * 1024 * 60) / 100) >> 10));
}

TEST_F(BusinessRulesTest, BrewerySwapsTheReserveDivisors) {
    goods.stock[GOOD_GRAIN] = 100000;
    goods.stock[GOOD_TIMBER] = 100000;
    BusinessWork w = Work(BUSINESS_BREWERY, 20);
    w.reserve = 40;
    ProductionSlot::RunBrewery(w, goods, town);
    // p = 940 for the workers and h = 1880 for the reserve. Timber is p / 10 + h / 4 = 94 + 470 =
    // 564, grain p / 4 + h / 10 = 235 + 188 = 423. Only p becomes beer.
    const int32_t p = (20 * 47 * 1024) >> 10, h = (40 * 47 * 1024) >> 10;
    EXPECT_EQ(goods.demand[GOOD_TIMBER], p / 10 + h / 4);
    EXPECT_EQ(goods.demand[GOOD_GRAIN], p / 4 + h / 10);
    EXPECT_EQ(goods.stock[GOOD_BEER], p);
}

TEST_F(BusinessRulesTest, RoadCrewSize) {
    town.population = 12000;
    BusinessWork w = Work(BUSINESS_ROAD, 10);
    EXPECT_EQ(ProductionSlot::RunBuildingCrew(w, goods, town), 35);
    town.satisfaction[CLASS_POOR] = -40;
    // Five times the satisfaction plus 7, divided by 8 and cut towards zero: -193 / 8 = -24, so
    // the crew falls from 35 to 11. Without the 7 it would be -25.
    EXPECT_EQ(ProductionSlot::RunBuildingCrew(w, goods, town), 35 + (-200 + 7) / 8);
    town.population = 0;
    // The satisfaction is still -40 here, yet the crew does not sink below 5.
    EXPECT_EQ(ProductionSlot::RunBuildingCrew(w, goods, town), 5);
}

} // namespace
