// Building entries of a town beyond the record itself: freeing chains, the special-building and
// outside-wall queries, the defence recount, and the square's set-up at the founding of a town.
#include <algorithm>
#include <iterator>

#include "world/Kontor.h"
#include "world/Town.h"
#include "world/TownConstructionSupport.h"
#include "world/World.h"

using namespace construction;

namespace {
// The public buildings a town starts with, in the order they go up. Towns of the League and the
// selectable towns get all twelve, the others the first nine.
constexpr uint8_t kInitialPublicBuildings[12] = {35, 32, 3, 33, 36, 1, 31, 37, 48, 38, 34, 46};
constexpr uint32_t kSmallTownBuildings = 9;
constexpr uint32_t kTownFlagSelectable = 0x80;
// A town never starts with more houses of a class than this; the plan runs out long before.
constexpr uint32_t kMaxInitialHouses = 1000;
// The starting houses leave this many house anchors free inside the wall, so that a player
// coming to a big town finds room for his first houses there.
constexpr uint32_t kHouseAnchorsKept = 40;

// Cells inside the wall where a house fits in either orientation.
uint32_t CountHouseAnchors(const CPlotMap& map) {
    uint32_t n = 0;
    for (const uint8_t c : map.cells)
        if ((c & 0xA1) == 0xA1 || (c & 0xA2) == 0xA2) ++n;
    return n;
}

template <class F> void ForEachKontorIn(const CTown& t, F&& f) {
    const CWorld& w = g_World;
    uint32_t steps = 0;
    for (uint32_t k = t.kontorChainHead; k < w.kontorCapacity && steps < w.kontorCapacity; ++steps) {
        const CKontor& kontor = w.kontors[k];
        f(kontor);
        k = kontor.nextInTown;
    }
}

bool AnchorInside(const CTown& t, const BuildingEntry& e) {
    return t.plotMap.IsInsideWall(e.x, e.y);
}

uint16_t NextEntryIndex(const CTown& t) {
    return t.freeBuildingHead < t.buildingCount ? t.freeBuildingHead : t.buildingCount;
}

// The town is given the materials of a building and plans it at once. A building that finds no
// plot leaves no gift behind: its materials are taken back. True when it was placed.
bool BuildWithGivenMaterials(CTown& t, uint32_t type) {
    int32_t before[kConstructionMaterials];
    for (uint32_t m = 0; m < kConstructionMaterials; ++m) {
        int32_t& stock = t.goods.stock[kMaterialGoods[m]];
        before[m] = stock;
        stock += kBuildingTypes[type].material[m] * kMaterialUnits[m];
    }
    const uint16_t next = NextEntryIndex(t);
    const uint16_t count = t.buildingCount;
    const bool planned = t.PlanConstruction(type, 1) == 1;
    if (planned && (NextEntryIndex(t) != next || t.buildingCount != count)) return true;
    for (uint32_t m = 0; m < kConstructionMaterials; ++m)
        t.goods.stock[kMaterialGoods[m]] = before[m];
    return false;
}
} // namespace

void CTown::FreeBuildingEntry(uint32_t a) {
    uint32_t steps = 0;
    for (uint32_t e = a; e < buildingCount && steps < buildingCount; ++steps) {
        BuildingEntry& b = buildings[e];
        const uint32_t next = b.next;
        plotMap.ReleasePlot(b.x, b.y, b.type, b.variant);
        b = BuildingEntry{255, 255, 255, 255, freeBuildingHead, 0, 0};
        freeBuildingHead = static_cast<uint16_t>(e);
        e = next;
    }
}

uint32_t CTown::ValidateBuildingEntry(uint32_t a) {
    if (a >= buildingCount || a == freeBuildingHead) return a;
    for (uint32_t i = 0; i < buildingCount; ++i)
        if (buildings[i].next == a) return a;
    buildings[a] = BuildingEntry{255, 255, 255, 255, freeBuildingHead, 0, 0};
    freeBuildingHead = static_cast<uint16_t>(a);
    return a;
}

void CTown::GetNthSpecialBuildingPos(uint32_t& x, uint32_t& y, int32_t n) const {
    x = y = 255;
    if (buildingCount == 0) return;
    uint32_t count;
    if (n == -1) {
        const uint32_t v = static_cast<uint32_t>(consumedToday[3]);
        count = buildingCount >= 128 ? (v & 127) : (v & 63);
    } else {
        count = static_cast<uint32_t>(n) % buildingCount;
    }
    if (count == 0) return;
    bool done = false;
    auto visit = [&](uint16_t, const BuildingEntry& b) {
        if (b.type >= kBuildingTypeCount || !kBuildingTypes[b.type].special) return true;
        if (--count == 0) {
            x = b.x;
            y = b.y;
            done = true;
        }
        return !done;
    };
    ForEachInChain(*this, townBuildingsHead, visit);
    ForEachKontorIn(*this, [&](const CKontor& k) {
        if (!done) ForEachInChain(*this, k.firstBusiness, visit);
    });
    ForEachKontorIn(*this, [&](const CKontor& k) {
        if (!done) ForEachInChain(*this, k.firstHouse, visit);
    });
}

std::vector<uint16_t> CTown::ListBuildingsOutsideWall() const {
    std::vector<uint16_t> list(1, 0);
    ForEachKontorIn(*this, [&](const CKontor& k) {
        ForEachInChain(*this, k.firstBusiness, [&](uint16_t i, const BuildingEntry& b) {
            if (b.type <= 20 && !AnchorInside(*this, b)) list.push_back(i);
            return true;
        });
    });
    list[0] = static_cast<uint16_t>(list.size() - 1);
    return list;
}

void CTown::RecountDefences(uint32_t head) {
    ForEachInChain(*this, head, [&](uint16_t, const BuildingEntry& b) {
        const uint32_t t = b.type;
        if (t <= 20 && t != kFisheryType) {
            ++productionTotal;
            if (AnchorInside(*this, b)) ++productionInside;
        } else if (t == 48 || t == 49) {
            ++cannonCount;
        } else if (t == 50 || t == 51) {
            ++cannonCount;
            ++defenceStrength;
        } else if (t == kWallPieceType) {
            ++defenceStrength;
        } else if (t == 52 || t == 53 || t == 55 || t == 56) {
            defenceStrength = static_cast<uint16_t>(defenceStrength + 3);
        }
        return true;
    });
}

void CTown::RecountAllDefences() {
    cannonCount = 0;
    productionInside = productionTotal = 1;
    defenceStrength = 0;
    RecountDefences(defencesHead);
    ForEachKontorIn(*this, [&](const CKontor& k) { RecountDefences(k.firstBusiness); });
    if (defenceStrength == 0) defenceStrength = 1;
}

void CTown::SetUpBuildings(uint32_t mapNumber) {
    buildings.clear();
    buildingCount = 0;
    freeBuildingHead = 0;
    constructionQueueHead = townBuildingsHead = defencesHead = kNoEntry;
    kontorChainHead = kNoEntry;
    buildingFlags = 0;
    chapelCount = chapelsBuilt = hospitalCount = hospitalsBuilt = 0;
    houseOrientationBalance = 0;
    cannonCount = wellCount = spareCount = 0;
    productionInside = productionTotal = defenceStrength = 1;
    pavedRoads = roadCells = 0;
    plotMap.LoadTownSquare(mapNumber);
}

void CTown::SetUpInitialBuildings() {
    // The first wall stage counts as complete: the plan's inner wall stands from the start.
    buildingFlags |= TB_WALL_STAGE_DONE;
    BuildInitialWall();

    const uint32_t publicCount = (flags & (TOWN_HANSEATIC | kTownFlagSelectable))
                                     ? std::size(kInitialPublicBuildings)
                                     : kSmallTownBuildings;
    for (uint32_t i = 0; i < publicCount; ++i) {
        const uint8_t type = kInitialPublicBuildings[i];
        BuildWithGivenMaterials(*this, type);
        if (type == 1) FinishAllConstructions();
    }

    // Houses for the rich, the wealthy and the poor until each class has its dwelling places;
    // a house starts half full. A town too big for its plan stops short of filling it.
    for (uint32_t c = 0; c < 3; ++c) {
        const uint32_t type = kFirstHouseType + 3 * c;
        int32_t places = 0;
        for (uint32_t n = 0; n < kMaxInitialHouses && places < classes[c]; ++n) {
            if (CountHouseAnchors(plotMap) <= kHouseAnchorsKept) break;
            if (!BuildWithGivenMaterials(*this, type)) break;
            places += kHouseDwellingPlaces[c] / 2;
        }
    }

    FinishAllConstructions();
    buildingFlags |= TB_MARKET_OPEN;
    plotMap.CountRoads(roadCells, pavedRoads);
}
