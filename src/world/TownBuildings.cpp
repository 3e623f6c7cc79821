// The buildings block of the town record: the building entries, their chain heads and the
// building counters, with the church record and the plot map.
#include <iterator>
#include <new>

#include "commands/ByteStream.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
constexpr uint32_t kFixedSize = 68;
constexpr uint8_t kMonumentType = 45;
// The entry table grows by this many entries at a time, see AllocBuildingEntry.
constexpr uint32_t kEntryGrowth = 128;
constexpr uint32_t kBuildingTypes = 57;
constexpr uint8_t kFisheryType = 5;
constexpr uint8_t kInsideWall = 0x80;

// Materials (timber, bricks and hemp in loads, iron goods in barrels) and money of each type.
struct BuildingCost {
    uint8_t timber, iron, bricks, hemp;
    uint16_t money;
};
// The row number is the building type, so rows must keep their order. Type 5, for example, takes 5
// timber, 5 iron goods, 40 bricks, 20 hemp and 5000 in money.
constexpr BuildingCost kBuildingCosts[kBuildingTypes] = {
    {20, 20, 50, 0, 13000}, {30, 20, 75, 50, 3000}, {1, 1, 10, 0, 200},     {20, 20, 50, 0, 4000},
    {10, 10, 40, 10, 8000}, {5, 5, 40, 20, 5000},   {5, 5, 40, 0, 5000},    {20, 20, 50, 0, 8000},
    {10, 5, 40, 0, 3000},   {2, 2, 25, 0, 3000},    {20, 20, 50, 0, 5000},  {2, 2, 25, 0, 3000},
    {20, 20, 50, 0, 8000},  {2, 2, 25, 0, 3000},    {10, 10, 0, 0, 10000},  {20, 20, 50, 0, 8000},
    {20, 20, 50, 0, 8000},  {10, 10, 40, 0, 5000},  {1, 1, 10, 0, 1000},    {1, 1, 10, 0, 1000},
    {2, 2, 25, 0, 3000},    {20, 20, 50, 0, 8000},  {20, 20, 50, 0, 8000},  {20, 20, 50, 0, 8000},
    {10, 10, 40, 0, 8000},  {10, 10, 40, 0, 8000},  {10, 10, 40, 0, 8000},  {2, 2, 25, 0, 5000},
    {2, 2, 25, 0, 5000},    {2, 2, 25, 0, 5000},    {20, 20, 40, 0, 10000}, {50, 50, 80, 0, 8000},
    {50, 50, 80, 0, 8000},  {20, 20, 50, 0, 4000},  {20, 20, 50, 0, 8000},  {20, 20, 50, 0, 4000},
    {20, 20, 50, 0, 4000},  {20, 20, 50, 0, 8000},  {20, 20, 50, 0, 8000},  {2, 2, 25, 0, 5000},
    {1, 1, 10, 0, 2000},    {30, 30, 80, 0, 7000},  {50, 50, 80, 0, 25000}, {40, 40, 80, 0, 15000},
    {30, 30, 80, 0, 2000},  {0, 0, 1, 0, 5000},     {20, 20, 50, 0, 4000},  {10, 10, 0, 0, 10000},
    {20, 20, 20, 0, 2500},  {20, 20, 50, 0, 4000},  {20, 20, 20, 0, 2500},  {20, 20, 50, 0, 4000},
    {5, 5, 25, 0, 2000},    {5, 5, 25, 0, 2000},    {1, 1, 10, 0, 200},     {2, 2, 25, 0, 400},
    {2, 2, 25, 0, 400},
};

// The fraction is cut off for each material separately, before the caller adds them up: 3 loads of
// 10 units at a price of 1.25 give 37, not 37.5.
int32_t MaterialValue(uint32_t amount, int32_t unit, uint32_t good) {
    return static_cast<int32_t>(static_cast<float>(amount) * static_cast<float>(unit) * GetBasePrice(good));
}

bool IsEntryInsideWall(const CPlotMap& map, const BuildingEntry& e) {
    if (e.x >= map.width || e.y >= map.height) return false;
    // Cells are stored column by column, so x is multiplied by the height: on a map 100 cells
    // high, x 3 and y 7 is cell 307. GetBuildingInfo uses the same formula.
    const size_t cell = static_cast<size_t>(e.x) * static_cast<size_t>(map.height) + e.y;
    return cell < map.cells.size() && (map.cells[cell] & kInsideWall) != 0;
}
} // namespace

void BuildingInfo::Clear() {
    *this = BuildingInfo{};
    // Zero is a real type number and a possible merchant index, so kind and owner need other
    // values to mean that nothing was found yet.
    products[0] = products[1] = inputs[0] = inputs[1] = 255;
    kind = 27;
    owner = 255;
}

void CTown::InitBuildingPart() {
    ResetCouncil();
    plotMap = CPlotMap();
    buildings.clear();
    buildingCount = 0;
    // With no entries, a free head of 0 already means an empty free list, and the first
    // AllocBuildingEntry call grows the table.
    freeBuildingHead = 0;
    // 0xFFFF ends a chain because it is never below buildingCount. Every walk stops at the first
    // index that is not a valid entry.
    constructionQueueHead = townBuildingsHead = wallPlanHead = defencesHead = damagedDefencesHead = 0xFFFF;
    kontorChainHead = 0xFFFF;
    buildingFlags = 0;
    chapelCount = chapelsBuilt = hospitalCount = hospitalsBuilt = 0;
    houseOrientationBalance = 0;
    weaponsmithFlags = 0;
    cannonCount = wellCount = spareCount = spareByte = 0;
    // These start at 1, not 0, which is also the base RecountAllDefences counts production from
    // and the least defence strength it leaves.
    productionInside = productionTotal = defenceStrength = 1;
    pavedRoads = roadCells = 0;
    for (int i = 0; i < 3; ++i)
        houseOccupants[i] = houseCapacity[i] = 0;
    plotMap.Reset();
    church.Init();
}

uint32_t CTown::GetBuildingsSaveSize() const {
    // Each entry takes 8 bytes: six single-byte fields and the two-byte next. This sum has to
    // change together with SaveBuildings.
    return kFixedSize + 8u * buildingCount + plotMap.GetSaveSize();
}

// Writes the newest layout only. LoadBuildings reads the fields in exactly this order, so a field
// added or moved here needs the same change there, with a version check for older saves.
void CTown::SaveBuildings(ByteWriter& out) const {
    out.Put(buildingCount);
    out.Put(freeBuildingHead);
    out.Put(constructionQueueHead);
    out.Put(townBuildingsHead);
    out.Put(damagedDefencesHead);
    out.Put(defencesHead);
    out.Put(wallPlanHead);
    out.Put(houseOrientationBalance);
    out.Put(chapelsBuilt);
    out.Put(chapelCount);
    out.Put(buildingFlags);
    out.Put(kontorChainHead);
    out.Put(hospitalsBuilt);
    out.Put(hospitalCount);
    out.Put(wellCount);
    out.Put(cannonCount);
    out.Put(spareCount);
    out.Put(productionInside);
    out.Put(productionTotal);
    out.Put(defenceStrength);
    out.Put(pavedRoads);
    out.Put(roadCells);
    out.Put(weaponsmithFlags);
    out.Put(spareByte);
    out.PutArray(houseOccupants, std::size(houseOccupants));
    out.PutArray(houseCapacity, std::size(houseCapacity));
    church.Save(out);
    // Free entries are written too, because chains and the free list refer to entries by index and
    // dropping one would shift all that follow.
    for (uint32_t i = 0; i < buildingCount; ++i) {
        const BuildingEntry& e = buildings[i];
        out.Put(e.x);
        out.Put(e.y);
        out.Put(e.owner);
        out.Put(e.type);
        out.Put(e.next);
        out.Put(e.work);
        out.Put(e.variant);
    }
    plotMap.Save(out);
}

// Reads every supported layout and brings it to the current one. The version checks decide which
// fields exist in the stream, and a wrong one shifts everything read after it. When false is
// returned, the town may already be partly overwritten.
bool CTown::LoadBuildings(ByteReader& in, uint32_t version) {
    in.Get(buildingCount);
    in.Get(freeBuildingHead);
    in.Get(constructionQueueHead);
    in.Get(townBuildingsHead);
    in.Get(damagedDefencesHead);
    in.Get(defencesHead);
    in.Get(wallPlanHead);
    in.Get(houseOrientationBalance);
    in.Get(chapelsBuilt);
    // Saves up to version 122 have no separate count, so the number built stands in for it. The
    // hospitals below are treated alike.
    if (version > 122)
        in.Get(chapelCount);
    else
        chapelCount = chapelsBuilt;
    if (version > 103) {
        in.Get(buildingFlags);
    } else {
        // Saves up to version 103 hold the flags in 16 bits.
        buildingFlags = in.Read<uint16_t>();
    }
    in.Get(kontorChainHead);
    in.Get(hospitalsBuilt);
    if (version > 122)
        in.Get(hospitalCount);
    else
        hospitalCount = hospitalsBuilt;
    in.Get(wellCount);
    in.Get(cannonCount);
    in.Get(spareCount);
    in.Get(productionInside);
    in.Get(productionTotal);
    in.Get(defenceStrength);
    in.Get(pavedRoads);
    in.Get(roadCells);
    weaponsmithFlags = spareByte = 0;
    if (version > 122) {
        in.Get(weaponsmithFlags);
        in.Get(spareByte);
    }
    for (uint16_t& v : houseOccupants)
        in.Get(v);
    if (version > 103) {
        for (uint16_t& v : houseCapacity)
            in.Get(v);
    } else {
        for (int i = 0; i < 3; ++i)
            houseCapacity[i] = houseOccupants[i];
    }
    if (!in.Ok() || !church.Load(in, version)) return false;
    // A damaged count is caught here, before memory is taken for entries that the stream cannot
    // contain.
    if (static_cast<size_t>(buildingCount) * 8 > in.Remaining()) return false;
    buildings.assign(buildingCount, BuildingEntry{});
    for (BuildingEntry& e : buildings) {
        in.Get(e.x);
        in.Get(e.y);
        in.Get(e.owner);
        in.Get(e.type);
        in.Get(e.next);
        in.Get(e.work);
        in.Get(e.variant);
    }
    if (!in.Ok()) return false;
    // Older saves numbered some building types differently.
    auto renumber = [this](uint32_t above, uint8_t add) {
        for (BuildingEntry& e : buildings)
            if (e.type > above && e.type < 250) e.type = static_cast<uint8_t>(e.type + add);
    };
    // The steps must run in this order, since each works on the numbers left by the one before. In
    // a version 80 save, type 47 becomes 49, then 51, then 52, while type 44 becomes 46 and then
    // 47. Values from 250 up are left alone, so the 255 of a blank entry survives.
    if (version < 89) renumber(41, 2);
    if (version < 103) renumber(48, 2);
    if (version < 105) renumber(45, 1);
    // The free list is walked at most once around, so a looping chain in a corrupt save ends.
    uint32_t steps = 0;
    for (uint32_t i = freeBuildingHead; i < buildingCount && steps < buildingCount;
         i = buildings[i].next, ++steps) {
        // A free entry occupies no plot, and 255 is the position that blank entries carry.
        buildings[i].x = 255;
        buildings[i].y = 255;
    }
    if (version <= 87) in.Skip(12);
    if (!plotMap.Load(in, version)) return false;
    // A town with the market hall flag must have a monument in its chain, so one is added if the
    // save has none. This comes after the renumbering, because the test uses the current type
    // number, and after the plot map is loaded, because the position comes from its market square.
    // If no entry can be had, loading goes on without the monument.
    if (buildingFlags & TB_MARKET_HALL) {
        bool hasMonument = false;
        steps = 0;
        for (uint32_t i = townBuildingsHead; i < buildingCount && steps < buildingCount;
             i = buildings[i].next, ++steps)
            if (buildings[i].type == kMonumentType) hasMonument = true;
        if (!hasMonument) {
            const uint16_t e = AllocBuildingEntry();
            if (e != 0xFFFF) {
                BuildingEntry& m = buildings[e];
                m.x = plotMap.marketSquare.x;
                m.y = plotMap.marketSquare.y;
                m.owner = 255;
                m.type = kMonumentType;
                m.work = 0;
                m.variant = 0;
                m.next = townBuildingsHead;
                townBuildingsHead = e;
            }
        }
    }
    return in.Ok();
}

// The pointer is good only until the table grows: AllocBuildingEntry may move all entries, so keep
// the index across such a call.
BuildingEntry* CTown::GetBuildingEntry(uint32_t i) {
    return i < buildingCount ? &buildings[i] : nullptr;
}

const BuildingEntry* CTown::GetBuildingEntry(uint32_t i) const {
    return i < buildingCount ? &buildings[i] : nullptr;
}

// Takes the first entry off the free list and returns its index, or 0xFFFF when the table cannot
// grow further. Only next is reset. The other fields hold whatever a blank or freed entry had, so
// the caller must fill them in and link the entry into a chain.
uint16_t CTown::AllocBuildingEntry() {
    if (freeBuildingHead >= buildingCount) {
        const uint32_t oldCount = buildingCount;
        const uint32_t newCount = oldCount + kEntryGrowth;
        // Indices are 16 bits wide and 0xFFFF is kept as the end mark, so the count must not go
        // beyond it.
        if (newCount > 0xFFFF) return 0xFFFF;
        BuildingEntry blank{255, 255, 255, 255, 0, 255, 255};
        buildings.resize(newCount, blank);
        for (uint32_t i = oldCount; i < newCount; ++i)
            buildings[i].next = static_cast<uint16_t>(i + 1);
        buildingCount = static_cast<uint16_t>(newCount);
        freeBuildingHead = static_cast<uint16_t>(oldCount);
    }
    const uint16_t e = freeBuildingHead;
    freeBuildingHead = buildings[e].next;
    buildings[e].next = 0xFFFF;
    return e;
}

int32_t CTown::GetBuildingValue(uint32_t index) const {
    const BuildingEntry* e = GetBuildingEntry(index);
    // Free entries carry type 255 and are worth nothing, as is an index out of range.
    if (!e || e->type >= kBuildingTypes) return 0;
    const BuildingCost& c = kBuildingCosts[e->type];
    int32_t value = MaterialValue(c.timber, kLoadUnits, GOOD_TIMBER) +
                    MaterialValue(c.iron, kBarrelUnits, GOOD_IRON_GOODS) +
                    MaterialValue(c.bricks, kLoadUnits, GOOD_BRICKS);
    // A fisherman's house where no whales are hunted needs less money and hemp.
    if (e->type == kFisheryType && whaling == 0) return value + 7400;
    // Hemp and money are added only here, so the fishery case above replaces both with its fixed
    // sum.
    return value + c.money + MaterialValue(c.hemp, kLoadUnits, GOOD_HEMP);
}

// Returns 0 for a finished building, a positive update day for one being worked on, and a negative
// number for one that waits. 0x10000000 means that the entry is invalid or not in the queue, so
// callers must test for it before taking the result as a day.
int32_t CTown::IsBuildingWorking(uint32_t index) const {
    constexpr int32_t kNotQueued = 0x10000000;
    const BuildingEntry* target = GetBuildingEntry(index);
    if (!target) return kNotQueued;
    if (target->work == 0) return 0;
    uint32_t builders = slots[BUSINESS_ROAD].workers;
    const bool besieged = (flags & TOWN_BESIEGED_LAND) != 0;
    int32_t waiting = -1;
    uint32_t steps = 0;
    // Builders are handed out in queue order, at most five to a building. With 12 builders the
    // first two get five each and the third gets the remaining two; later ones get none.
    for (uint32_t e = constructionQueueHead; e < buildingCount && steps < buildingCount; ++steps) {
        const BuildingEntry& b = buildings[e];
        if (e == index) {
            // The building that comes first after the builders run out gets -1, the next -2, and
            // so on.
            if (builders == 0) return waiting;
            if (besieged && (b.type > 48 || !IsEntryInsideWall(plotMap, b))) return -1;
            // Rounded up, so a started day counts in full: work of 9 takes 2 days with five
            // builders and 5 days with two.
            const uint32_t days = builders >= 5 ? (b.work + 4u) / 5u : (b.work + builders - 1u) / builders;
            return static_cast<int32_t>(g_World.GetTownUpdateDay(this->index, days));
        }
        if (builders == 0) {
            // During a siege, a building that cannot be worked on takes no builders, which leaves
            // them for those behind it.
            --waiting;
        } else if (!(besieged && (b.type > 49 || !IsEntryInsideWall(plotMap, b)))) {
            builders = builders <= 5 ? 0 : builders - 5;
        }
        e = b.next;
    }
    return kNotQueued;
}

// Looks for a building at exactly this position, first through the kontors of the town and then
// among the town's own buildings. Returns false if neither has one.
bool CTown::GetBuildingInfo(BuildingInfo& info, uint32_t x, uint32_t y) const {
    info.Clear();
    const CWorld& w = g_World;
    uint32_t steps = 0;
    for (uint32_t k = kontorChainHead; k < w.kontorCapacity && steps < w.kontorCapacity; ++steps) {
        const CKontor& kontor = w.kontors[k];
        if (kontor.GetBuildingInfo(info, x, y)) {
            if (flags & TOWN_BESIEGED_LAND) {
                bool inside = false;
                if (x < static_cast<uint32_t>(plotMap.width) && y < static_cast<uint32_t>(plotMap.height)) {
                    const size_t cell = static_cast<size_t>(x) * static_cast<size_t>(plotMap.height) + y;
                    inside = cell < plotMap.cells.size() && (plotMap.cells[cell] & kInsideWall) != 0;
                }
                // Under siege, production outside the wall stops, except for the fishery type.
                if (info.kind != kFisheryType && !inside) info.production = 0;
            }
            return true;
        }
        k = kontor.nextInTown;
    }
    bool found = false;
    steps = 0;
    for (uint32_t e = townBuildingsHead; e < buildingCount && steps < buildingCount; ++steps) {
        const BuildingEntry& b = buildings[e];
        if (b.x == x && b.y == y) {
            info.kind = b.type;
            found = true;
            break;
        }
        e = b.next;
    }
    if (!found || info.kind > 20) return found;
    steps = 0;
    for (uint32_t e = townBuildingsHead; e < buildingCount && steps < buildingCount; ++steps) {
        const BuildingEntry& b = buildings[e];
        // For types up to 20, the town's own buildings of the same kind are counted, including the
        // one found. An owner index below merchantCount belongs to a merchant and is left out.
        if (b.type == info.kind && b.owner >= w.merchantCount) ++info.kindCount;
        e = b.next;
    }
    return true;
}
