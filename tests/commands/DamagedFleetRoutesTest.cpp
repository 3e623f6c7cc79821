// Saves whose fleet records are damaged: whether refused or accepted and played on for a day,
// every route in the fleet's table belongs to a ship, so no route is lost when ships are reused,
// freed or the game ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "commands/SaveCompare.h"
#include "commands/StandardGameFixture.h"

namespace {

// Routes in the table that no ship record holds: lost for good.
size_t RoutesHeldByNoShip() {
    std::set<uint32_t> held;
    for (uint16_t i = 0; i < g_FleetManager.shipCapacity; ++i)
        if (g_FleetManager.ships[i].route) held.insert(g_FleetManager.ships[i].route);
    const size_t live = g_FleetManager.routes.LiveCount();
    return live > held.size() ? live - held.size() : 0;
}

class DamagedFleetRoutesTest : public StandardGameTest {};

TEST_F(DamagedFleetRoutesTest, EveryRouteOfAnAcceptedDamagedSaveStaysWithAShip) {
    ASSERT_TRUE(dataLoaded);
    ASSERT_TRUE(StartStandardGame(map, 31));
    RunDays(40);
    const std::vector<uint8_t> image = Image();
    const std::vector<uint8_t> fleet = Sections()[1];
    const auto at = std::search(image.begin(), image.end(), fleet.begin(), fleet.end());
    ASSERT_NE(at, image.end());
    const size_t fleetStart = static_cast<size_t>(at - image.begin());
    ASSERT_EQ(RoutesHeldByNoShip(), 0u);

    uint32_t state = 2024;
    auto next = [&state] { return state = state * 1103515245u + 12345u; };
    int accepted = 0;
    for (int round = 0; round < 120; ++round) {
        ASSERT_TRUE(Reload(image));
        std::vector<uint8_t> damaged = image;
        const int flips = 1 + static_cast<int>(next() >> 16) % 4;
        for (int f = 0; f < flips; ++f)
            damaged[fleetStart + (next() >> 8) % fleet.size()] ^=
                static_cast<uint8_t>(1u << ((next() >> 20) % 8));
        if (Reload(damaged)) {
            ++accepted;
            EXPECT_EQ(RoutesHeldByNoShip(), 0u) << "round " << round << " after the load";
            RunDays(1);
        }
        ASSERT_EQ(RoutesHeldByNoShip(), 0u) << "round " << round;
    }
    EXPECT_GT(accepted, 10);
}

} // namespace
