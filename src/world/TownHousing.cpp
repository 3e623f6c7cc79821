// The town's houses: the daily recount of dwelling places, the tenants moving in and out by
// rent, and the look of every house by how full its class is.
#include <algorithm>
#include <cstdint>

#include "world/Kontor.h"
#include "world/Town.h"
#include "world/TownConstructionSupport.h"
#include "world/World.h"

using namespace construction;

namespace {
constexpr uint32_t kRentLevels = 5;
constexpr uint32_t kTownRentLevel = 2;
constexpr uint8_t kWellType = 40;
constexpr uint8_t kHospitalType = 41;
constexpr uint8_t kChapelType = 44;
// Occupants of one house above which it shows stage 1 and stage 2, by class.
constexpr float kStageThreshold[3][2] = {{20.0f, 50.0f}, {35.0f, 100.0f}, {70.0f, 200.0f}};

bool IsHouse(uint8_t type) {
    return type >= kFirstHouseType && type <= kLastHouseType;
}
// Valid only for types that pass IsHouse, since a smaller type would wrap. Three consecutive types
// make one class, so kFirstHouseType + 4 is class 1 at stage 1.
uint32_t HouseClass(uint8_t type) {
    return static_cast<uint32_t>(type - kFirstHouseType) / 3u;
}

template <class F> void ForEachKontorHere(const CTown& t, F&& f) {
    CWorld& w = g_World;
    uint32_t steps = 0;
    for (uint32_t k = t.kontorChainHead; k < w.kontorCapacity && steps < w.kontorCapacity; ++steps) {
        CKontor& kontor = w.kontors[k];
        // The link is read before the callback runs, so the walk doesn't depend on what f does to
        // it.
        const uint32_t next = kontor.nextInTown;
        f(kontor);
        k = next;
    }
}

// Capped at 4 because the result indexes the arrays of kRentLevels entries.
uint8_t RentLevel(const CKontor& k, uint32_t c) {
    return std::min<uint8_t>(k.rentLevel[c], kRentLevels - 1);
}
} // namespace

// Counts places first, lets some tenants leave, then spreads the difference between each class and
// its housed members over kontor houses, and last over the town's own. The order matters: the
// shares need the free places and occupants of every kontor, hence two passes over the kontors.
void CTown::UpdateHousing() {
    // 1.-3. Dwelling places and the counts of wells, chapels and hospitals.
    for (uint16_t& c : houseCapacity)
        c = 0;
    // The Built counts come from the town's chain alone, while the plain counts also include the
    // construction queue.
    chapelCount = chapelsBuilt = hospitalCount = hospitalsBuilt = 0;
    // The cannons are kept: only the defence recount counts them again, and the next day's
    // satisfaction reads them.
    wellCount = spareCount = 0;
    housing[3] = 0;
    auto bump = [](uint8_t& v) { v = static_cast<uint8_t>(std::min(v + 1, 255)); };
    ForEachInChain(*this, constructionQueueHead, [&](uint16_t, const BuildingEntry& b) {
        if (b.type == kWellType) bump(wellCount);
        if (b.type == kHospitalType) bump(hospitalCount);
        if (b.type == kChapelType) bump(chapelCount);
        return true;
    });
    uint32_t capacity[3] = {};
    ForEachInChain(*this, townBuildingsHead, [&](uint16_t, const BuildingEntry& b) {
        if (IsHouse(b.type)) {
            const uint32_t c = HouseClass(b.type);
            capacity[c] += static_cast<uint32_t>(kHouseDwellingPlaces[c]);
        } else if (b.type == kWellType) {
            bump(wellCount);
        } else if (b.type == kHospitalType) {
            bump(hospitalsBuilt);
            bump(hospitalCount);
        } else if (b.type == kChapelType) {
            bump(chapelsBuilt);
            bump(chapelCount);
        }
        return true;
    });

    // 4. The town's own houses count as rent level 2; a few tenants leave them every day.
    int64_t freePlaces[3][kRentLevels] = {};
    int64_t occupied[3] = {};
    uint32_t places[3] = {};
    for (uint32_t c = 0; c < 3; ++c) {
        houseCapacity[c] = static_cast<uint16_t>(std::min<uint32_t>(capacity[c], 0xFFFF));
        places[c] = houseCapacity[c];
        int32_t o = houseOccupants[c];
        if (houseCapacity[c] == 0) o = 0;
        // Occupants are first cut to the capacity, then four leave. With 100 places and 50
        // occupants, 46 stay and 54 places are free; with four or fewer the houses empty.
        o = std::min<int32_t>(o, houseCapacity[c]);
        if (o > 4) {
            o -= 4;
            freePlaces[c][kTownRentLevel] = houseCapacity[c] - o;
        } else {
            o = 0;
            freePlaces[c][kTownRentLevel] = houseCapacity[c];
        }
        houseOccupants[c] = static_cast<uint16_t>(o);
        occupied[c] = o;
    }

    // 5. The kontors' houses: recounted, and each rent level drives its own share of tenants out.
    ForEachKontorHere(*this, [&](CKontor& k) {
        uint32_t kontorPlaces[3] = {};
        uint32_t houses = 0;
        ForEachInChain(*this, k.firstHouse, [&](uint16_t, const BuildingEntry& b) {
            if (IsHouse(b.type)) kontorPlaces[HouseClass(b.type)] += kHouseDwellingPlaces[HouseClass(b.type)];
            ++houses;
            return true;
        });
        k.houseCount = static_cast<uint16_t>(std::min<uint32_t>(houses, 0xFFFF));
        for (uint32_t c = 0; c < 3; ++c) {
            k.housePlaces[c] = static_cast<uint16_t>(std::min<uint32_t>(kontorPlaces[c], 0xFFFF));
            const uint8_t r = RentLevel(k, c);
            // The rent level is itself the number leaving per day: none at level 0, four at level
            // 4.
            k.tenants[c] = static_cast<uint16_t>(std::max<int32_t>(k.tenants[c] - r, 0));
            if (k.tenants[c] < k.housePlaces[c])
                freePlaces[c][r] += k.housePlaces[c] - k.tenants[c];
            else
                k.tenants[c] = k.housePlaces[c];
            // Added after the departures and the cut to capacity, so those who just left count as
            // unhoused below and may move in again.
            occupied[c] += k.tenants[c];
            places[c] += k.housePlaces[c];
        }
    });
    for (uint32_t c = 0; c < 3; ++c)
        housing[c] = static_cast<uint16_t>(std::min<uint32_t>(places[c], 0xFFFF));

    // 6. Who still needs a dwelling (or has one too many), shared out by cheapness of rent.
    int64_t unhoused[3];
    int64_t share[3][kRentLevels];
    for (uint32_t c = 0; c < 3; ++c) {
        unhoused[c] = static_cast<int64_t>(classes[c]) - occupied[c];
        // More tenants than people in the class: every rent level gets the whole negative surplus,
        // and step 7 divides it by tenant numbers instead of by rent.
        if (unhoused[c] < 0) {
            for (int64_t& a : share[c])
                a = unhoused[c];
            continue;
        }
        // A free place weighs 5 at level 0 and 1 at level 4. With 100 free places at each of these
        // two levels and 60 unhoused, the weight is 600 and the shares are 50 and 10. Without free
        // places the share of 1 has no effect, because moving in also requires a free place at
        // that level.
        int64_t weight = 0;
        for (uint32_t r = 0; r < kRentLevels; ++r)
            weight += (5 - r) * freePlaces[c][r];
        for (uint32_t r = 0; r < kRentLevels; ++r)
            share[c][r] = weight > 0 ? (5 - r) * freePlaces[c][r] * unhoused[c] / weight : 1;
    }

    // 7. Tenants move out of or into the kontors' houses.
    ForEachKontorHere(*this, [&](CKontor& k) {
        for (uint32_t c = 0; c < 3; ++c) {
            const uint8_t r = RentLevel(k, c);
            const int64_t u = share[c][r];
            const int64_t t = k.tenants[c];
            const int64_t p = k.housePlaces[c];
            if (u < 0) {
                if (t <= 0 || occupied[c] <= 0) continue;
                // The kontor's part of the surplus, rounded up: with 300 occupied, a surplus of 10
                // and 45 tenants here, 749 / 300 gives 2. The running surplus and the tenants
                // present cap it, so rounding up can't drive out too many in total.
                const int64_t m = (occupied[c] - u * t - 1) / occupied[c];
                const int64_t leave = std::min({m < -unhoused[c] ? m : -unhoused[c], t});
                k.tenants[c] = static_cast<uint16_t>(t - leave);
                unhoused[c] += leave;
            } else if (u > 0 && t < p && freePlaces[c][r] > 0) {
                // The level's share is split by free places: a share of 50 over 100 free places
                // gives a kontor with 20 of them 10 tenants. The divisor stays as counted in steps
                // 4 and 5, while unhoused shrinks as people move in.
                const int64_t g = std::min(u * (p - t) / freePlaces[c][r], p - t);
                const int64_t come = std::max<int64_t>(std::min(unhoused[c], g), 0);
                k.tenants[c] = static_cast<uint16_t>(t + come);
                unhoused[c] -= come;
            }
        }
        // Runs after the moves because the stages depend on the final tenants; it also writes back
        // 0 for a class without a finished house.
        UpdateHouseStages(k.tenants, k.firstHouse);
    });

    // 8.-9. The town's own houses take what remains.
    for (uint32_t c = 0; c < 3; ++c) {
        // Includes the town's part of rent level 2 and all rounding remainders. A negative rest
        // empties houses down to 0, and people beyond the capacity stay unhoused.
        const int64_t o = std::clamp<int64_t>(houseOccupants[c] + unhoused[c], 0, houseCapacity[c]);
        houseOccupants[c] = static_cast<uint16_t>(o);
    }
    UpdateHouseStages(houseOccupants, townBuildingsHead);
}

// Works out an arithmetic series of occupants for each class, then walks the chain again and gives
// each finished house the next term. The chain order therefore decides which houses look fuller.
void CTown::UpdateHouseStages(uint16_t occupants[3], uint32_t head) {
    uint32_t houses[3] = {};
    ForEachInChain(*this, head, [&](uint16_t, const BuildingEntry& b) {
        // Houses with work left count for no occupants here, although UpdateHousing included their
        // places in the capacity.
        if (IsHouse(b.type) && b.work == 0) ++houses[HouseClass(b.type)];
        return true;
    });
    float s[3], d[3];
    for (uint32_t c = 0; c < 3; ++c) {
        const float a = static_cast<float>(houses[c]);
        const float b = static_cast<float>(kHouseDwellingPlaces[c]);
        const float n = static_cast<float>(occupants[c]);
        if (houses[c] == 0) {
            occupants[c] = 0;
            s[c] = d[c] = 0.0f;
        } else if (n >= a * b) {
            s[c] = b;
            d[c] = 0.0f;
        } else {
            // The houses fill unevenly: the first one least, rising by d from house to house.
            const float t = static_cast<float>(houses[c] * (houses[c] + 1) / 2);
            // Up to half full the series starts from zero. With 4 houses and 30 occupants, t is 10
            // and d is 3, giving 3, 6, 9 and 12, which sum to 30.
            if (n < b * a / 2.0f) {
                s[c] = 0.0f;
                d[c] = n / t;
            } else {
                // From half full on, the base rises from 0 towards b. With 4 houses of 50 places
                // and 160 occupants, s is 37.5 and d is 1, giving 38.5 to 41.5, again summing to
                // 160.
                s[c] = (2.0f * n - a * b) * b / n;
                d[c] = (n - s[c] * a) / t;
            }
            // The exact value can't be negative here, so this only catches float rounding.
            d[c] = std::max(d[c], 0.0f);
        }
    }
    const bool shown = IsShown(*this);
    ForEachInChain(*this, head, [&](uint16_t, BuildingEntry& b) {
        if (!IsHouse(b.type)) return true;
        const uint32_t c = HouseClass(b.type);
        const uint8_t old = b.type;
        uint32_t stage = 0;
        if (b.work == 0) {
            s[c] += d[c];
            stage = (s[c] > kStageThreshold[c][0] ? 1u : 0u) + (s[c] > kStageThreshold[c][1] ? 1u : 0u);
        }
        // The stage is stored in the type itself. Staying within the class's three types keeps
        // HouseClass the same for the next recount.
        b.type = static_cast<uint8_t>(kFirstHouseType + 3 * c + stage);
        if (shown && b.type != old) ShowPlaced(*this, b, SceneKind(*this, b), SceneValue(*this, b));
        return true;
    });
}
