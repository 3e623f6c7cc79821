#pragma once
// How busy the shown town looks: the numbers of townsfolk, children and rats the view keeps
// in its streets, and when travellers come and go on the roads. Pure decisions on the world's
// numbers; the view makes and removes the figures.
#include <cstddef>
#include <cstdint>

// Crisis bits of the town read by the view.
inline constexpr uint32_t kCrisisPlague = 0x8;
inline constexpr uint32_t kCrisisSiege = 0x10;
inline constexpr uint32_t kCrisisFrozen = 0x4000000;

// Citizen kinds 0 beggars, 1 poor, 2 wealthy, 3 rich and their creature types.
inline constexpr int32_t kCitizenKinds = 4;
inline constexpr int kCitizenCreature[kCitizenKinds] = {4, 0, 1, 2};
inline constexpr uint32_t kPopulationStepMs = 1558;

namespace TownPopulation {

// The town's class index (rich, wealthy, poor, beggars) of citizen kind k.
inline int32_t ClassOfKind(int32_t kind) {
    return 3 - kind;
}
// Walkers of a kind shown when the town is entered.
int32_t WalkersAtEntry(int32_t population);
// Children shown: none in a crisis of plague or siege.
int32_t ChildrenTarget(const int32_t classes[4], const int32_t rates[4], uint32_t crisis, bool besieged);
int32_t RatTarget(int32_t population, uint32_t crisis);
// Citizens per walker in the streets: 50, 100 in the plague, 200 in a siege, 1000 in an assault.
int32_t StreetDivisor(uint32_t crisis, bool besieged, bool assault);
// +1 a walker more, -1 one fewer, 0 as it is.
int32_t StreetChange(int32_t shown, int32_t population, int32_t divisor);
// Milliseconds to the next traveller arriving, leaving, and going the other way (first and
// following); each divisor is at least 10.
uint32_t ArrivalInterval(int32_t previous, int32_t current);
uint32_t DepartureInterval(int32_t previous, int32_t current);
uint32_t OtherWayFirstInterval(int32_t previous, int32_t current);
uint32_t OtherWayNextInterval(int32_t previous, int32_t current);
// Whether a town's node and spawn data let citizens walk at all.
bool HasWalkingData(size_t roadsKind1, size_t roadsKind2, size_t spawnList1);
// Direction code of the officials of a town map, 96 for maps past the table.
uint8_t OfficialDirection(uint32_t mapNumber);

} // namespace TownPopulation
