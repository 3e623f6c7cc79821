// How many townsfolk, children and rats the town view shows, and when travellers come and go.
#include <gtest/gtest.h>

#include "townview/TownPopulation.h"

namespace {

using namespace TownPopulation;

// The population is divided by 50 and rounded up, so the cases sit on both sides of the steps: 50
// gives 1, 51 gives 2. A negative population counts as an empty town.
TEST(TownPopulationTest, OneWalkerForEveryFiftyStartedCitizens) {
    const struct {
        int32_t population, walkers;
    } cases[] = {{0, 0}, {1, 1}, {49, 1}, {50, 1}, {51, 2}, {100, 2}, {101, 3}, {-5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(WalkersAtEntry(c.population), c.walkers) << c.population;
}

TEST(TownPopulationTest, ChildrenAndRatsFollowTheCrisis) {
    // The four products add up to 1060000. The extra 9999 makes the division by 10000 round up,
    // but this sum divides evenly and stays at 106.
    const int32_t classes[4] = {100, 300, 1000, 200};
    const int32_t rates[4] = {300, 500, 800, 400};
    // (30000 + 150000 + 800000 + 80000 + 9999) / 10000
    EXPECT_EQ(ChildrenTarget(classes, rates, 0, false), 106);
    EXPECT_EQ(ChildrenTarget(classes, rates, kCrisisPlague, false), 0);
    EXPECT_EQ(ChildrenTarget(classes, rates, kCrisisSiege, false), 0);
    EXPECT_EQ(ChildrenTarget(classes, rates, 0, true), 0);
    const int32_t none[4] = {};
    EXPECT_EQ(ChildrenTarget(none, rates, 0, false), 0);
    // Rats are rounded down where walkers are rounded up: 1600 / 50 is 32, but 49 citizens bring
    // no rat although they bring one walker.
    const struct {
        int32_t population;
        uint32_t crisis;
        int32_t rats;
    } cases[] = {{1600, kCrisisPlague, 32}, {1600, 0, 0}, {49, kCrisisPlague, 0}, {-10, kCrisisPlague, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RatTarget(c.population, c.crisis), c.rats) << c.population;
}

TEST(TownPopulationTest, StreetsFillToOneWalkerPerDivisor) {
    EXPECT_EQ(StreetDivisor(0, false, false), 50);
    EXPECT_EQ(StreetDivisor(kCrisisPlague, false, false), 100);
    EXPECT_EQ(StreetDivisor(kCrisisPlague, true, false), 200);
    EXPECT_EQ(StreetDivisor(0, true, true), 1000);
    // The wanted number is the population over the divisor, rounded up, and each call moves at
    // most one figure towards it. One figure too many is tolerated, so a small change of
    // population doesn't send walkers in and out: 100 / 50 wants 2, 3 shown stay, and only at 4
    // does one leave.
    const struct {
        int32_t shown, population, divisor, change;
    } cases[] = {{0, 1, 50, 1},    {1, 50, 50, 0}, {1, 51, 50, 1}, {3, 100, 50, 0},
                 {4, 100, 50, -1}, {2, 0, 50, -1}, {1, 0, 50, 0},  {0, 0, 50, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(StreetChange(c.shown, c.population, c.divisor), c.change)
            << c.shown << " of " << c.population;
}

TEST(TownPopulationTest, TravellerIntervalsNeverDivideByZero) {
    // The expected departures are 2000000 / (loss + 10), with growth counted as no loss: a loss of
    // 100 gives 2000000 / 110 = 18181. Arrivals mirror this with the gain, 2000000 / 100 = 20000
    // for a gain of 90. Both other-way intervals follow the loss, so the growing row keeps its
    // steady values there.
    const struct {
        int32_t previous, current;
        uint32_t arrive, leave, otherFirst, otherNext;
    } cases[] = {
        {1000, 1000, 200000, 200000, 266666, 50000}, // steady
        {1000, 1090, 20000, 200000, 266666, 50000},  // growing
        {1010, 1000, 200000, 100000, 133333, 25000}, // shrank by exactly 10
        {1100, 1000, 200000, 18181, 24242, 4545},    // shrinking fast
        {1000, 990, 200000, 100000, 133333, 25000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ArrivalInterval(c.previous, c.current), c.arrive) << c.previous << "->" << c.current;
        EXPECT_EQ(DepartureInterval(c.previous, c.current), c.leave) << c.previous << "->" << c.current;
        EXPECT_EQ(OtherWayFirstInterval(c.previous, c.current), c.otherFirst)
            << c.previous << "->" << c.current;
        EXPECT_EQ(OtherWayNextInterval(c.previous, c.current), c.otherNext)
            << c.previous << "->" << c.current;
    }
    // A town that grew by 10 or more once made the departure divisor 0 or negative.
    EXPECT_EQ(DepartureInterval(1000, 1010), 200000u);
    EXPECT_EQ(DepartureInterval(1000, 5000), 200000u);
}

TEST(TownPopulationTest, WalkingNeedsThreeRoadsOfEachKindAndSpawnPoints) {
    // These are the smallest counts that pass; each refusal below takes just one of the three
    // under its minimum.
    EXPECT_TRUE(HasWalkingData(3, 3, 1));
    EXPECT_TRUE(HasWalkingData(5, 4, 1));
    EXPECT_FALSE(HasWalkingData(2, 3, 1));
    EXPECT_FALSE(HasWalkingData(3, 0, 1));
    EXPECT_FALSE(HasWalkingData(3, 3, 0));
    EXPECT_EQ(OfficialDirection(0), 32);
    EXPECT_EQ(OfficialDirection(7), 160);
    EXPECT_EQ(OfficialDirection(27), 160);
    EXPECT_EQ(OfficialDirection(200), 96);
}

} // namespace
