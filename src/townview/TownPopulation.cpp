#include "townview/TownPopulation.h"

#include <algorithm>

namespace TownPopulation {

int32_t WalkersAtEntry(int32_t population) {
    return population > 0 ? (population + 49) / 50 : 0;
}

int32_t ChildrenTarget(const int32_t classes[4], const int32_t rates[4], uint32_t crisis, bool besieged) {
    if (besieged || (crisis & (kCrisisPlague | kCrisisSiege))) return 0;
    int64_t sum = 0;
    for (int32_t i = 0; i < 4; ++i)
        sum += static_cast<int64_t>(std::max(rates[i], 0)) * std::max(classes[i], 0);
    return static_cast<int32_t>(std::min<int64_t>((sum + 9999) / 10000, 100000));
}

int32_t RatTarget(int32_t population, uint32_t crisis) {
    return (crisis & kCrisisPlague) && population > 0 ? population / 50 : 0;
}

int32_t StreetDivisor(uint32_t crisis, bool besieged, bool assault) {
    if (assault) return 1000;
    if (besieged || (crisis & kCrisisSiege)) return 200;
    if (crisis & kCrisisPlague) return 100;
    return 50;
}

int32_t StreetChange(int32_t shown, int32_t population, int32_t divisor) {
    divisor = std::max(divisor, 1);
    if (static_cast<int64_t>(shown) * divisor < population) return 1;
    if (shown > population / divisor + 1) return -1;
    return 0;
}

uint32_t ArrivalInterval(int32_t previous, int32_t current) {
    const int64_t growth = current > previous ? static_cast<int64_t>(current) - previous : 0;
    return static_cast<uint32_t>(2000000 / (growth + 10));
}

namespace {
// A shrinking town's rate; a growing one counts as not shrinking.
int64_t ShrinkRate(int32_t previous, int32_t current) {
    return std::max<int64_t>(static_cast<int64_t>(previous) - current + 10, 10);
}
} // namespace

uint32_t DepartureInterval(int32_t previous, int32_t current) {
    return static_cast<uint32_t>(2000000 / ShrinkRate(previous, current));
}

uint32_t OtherWayFirstInterval(int32_t previous, int32_t current) {
    return static_cast<uint32_t>(8000000 / (3 * ShrinkRate(previous, current)));
}

uint32_t OtherWayNextInterval(int32_t previous, int32_t current) {
    return static_cast<uint32_t>(2000000 / (4 * ShrinkRate(previous, current)));
}

bool HasWalkingData(size_t roadsKind1, size_t roadsKind2, size_t spawnList1) {
    return roadsKind1 >= 3 && roadsKind2 >= 3 && spawnList1 > 0;
}

uint8_t OfficialDirection(uint32_t mapNumber) {
    static const uint8_t kTable[28] = {32,  224, 96,  96,  96,  96, 96,  160, 96,  96,  160, 160, 32, 96,
                                       224, 160, 160, 160, 160, 96, 160, 96,  224, 160, 160, 160, 32, 160};
    return mapNumber < 28 ? kTable[mapNumber] : 96;
}

} // namespace TownPopulation
