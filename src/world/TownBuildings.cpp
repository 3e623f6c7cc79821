// The buildings block of the town record: the building entries, their chain heads and the
// building counters, with the church record and the plot map.
#include <new>

#include "commands/ByteStream.h"
#include "world/Town.h"

namespace {
constexpr uint32_t kFixedSize = 68;
constexpr uint8_t kMonumentType = 45;
constexpr uint32_t kEntryGrowth = 128;
} // namespace

void CTown::InitBuildingPart() {
    ResetCouncil();
    plotMap = CPlotMap();
    buildings.clear();
    buildingCount = 0;
    freeBuildingHead = 0;
    constructionQueueHead = townBuildingsHead = wallPlanHead = defencesHead = damagedDefencesHead = 0xFFFF;
    kontorChainHead = 0xFFFF;
    buildingFlags = 0;
    chapelCount = chapelsBuilt = hospitalCount = hospitalsBuilt = 0;
    houseOrientationBalance = 0;
    weaponsmithFlags = 0;
    cannonCount = wellCount = spareCount = spareByte = 0;
    productionInside = productionTotal = defenceStrength = 1;
    pavedRoads = roadCells = 0;
    for (int i = 0; i < 3; ++i)
        houseOccupants[i] = houseCapacity[i] = 0;
    plotMap.Reset();
    church.Init();
}

uint32_t CTown::GetBuildingsSaveSize() const {
    return kFixedSize + 8u * buildingCount + plotMap.GetSaveSize();
}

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
    for (uint16_t v : houseOccupants)
        out.Put(v);
    for (uint16_t v : houseCapacity)
        out.Put(v);
    church.Save(out);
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
    if (version > 122)
        in.Get(chapelCount);
    else
        chapelCount = chapelsBuilt;
    if (version > 103) {
        in.Get(buildingFlags);
    } else {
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
    if (version < 89) renumber(41, 2);
    if (version < 103) renumber(48, 2);
    if (version < 105) renumber(45, 1);
    // The free list is walked at most once around, so a looping chain in a corrupt save ends.
    uint32_t steps = 0;
    for (uint32_t i = freeBuildingHead; i < buildingCount && steps < buildingCount;
         i = buildings[i].next, ++steps) {
        buildings[i].x = 255;
        buildings[i].y = 255;
    }
    if (version <= 87) in.Skip(12);
    if (!plotMap.Load(in, version)) return false;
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

BuildingEntry* CTown::GetBuildingEntry(uint32_t i) {
    return i < buildingCount ? &buildings[i] : nullptr;
}

const BuildingEntry* CTown::GetBuildingEntry(uint32_t i) const {
    return i < buildingCount ? &buildings[i] : nullptr;
}

uint16_t CTown::AllocBuildingEntry() {
    if (freeBuildingHead >= buildingCount) {
        const uint32_t oldCount = buildingCount;
        const uint32_t newCount = oldCount + kEntryGrowth;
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
