/*
 * Resets a nest, turns it into save bytes and back, and links ships into and out of its fleet
 * chain. Saving writes a fixed head, then the plan if there is one, then the building entries;
 * loading follows that order for newer saves and a different one for older saves. Loading fills a
 * separate nest and moves it over this one at the end, so a failed read changes nothing. The fleet
 * chain runs through the ships of the global fleet manager, so linking changes ship records as
 * well as the nest.
 */
#include "fleet/PirateNest.h"

#include "commands/ByteStream.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"

namespace {
constexpr uint8_t kPlanFollows = 127;
constexpr uint16_t kMaxUnits = 4096; // far above any nest; bounds a damaged count

void PutUnit(ByteWriter& out, const NestUnit& u) {
    out.Put(u.x);
    out.Put(u.y);
    out.Put(u.unused);
    out.Put(u.kind);
    out.Put(u.next);
    out.Put(u.damage);
    out.Put(u.orientation);
}
void GetUnit(ByteReader& in, NestUnit& u) {
    in.Get(u.x);
    in.Get(u.y);
    in.Get(u.unused);
    in.Get(u.kind);
    in.Get(u.next);
    in.Get(u.damage);
    in.Get(u.orientation);
}
} // namespace

void CPirateNest::Init() {
    plotMap.reset();
    units.clear();
    unitFreeHead = 0;
    firstShip = 0xFFFF;
    site = 255;
    kind = 255;
    convoy = 0xFFFF;
    firstMoored = 0xFFFF;
    strengthClass = 255;
    finished = 0;
    hoard = 0;
}

uint32_t CPirateNest::GetSaveSize() const {
    // 17 is the sum of the fixed fields in Save, the plan flag included, and 8 is what PutUnit
    // writes: 16 entries without a plan give 17 + 128 = 145. A field added to Save must be counted
    // here too.
    return 17 + (plotMap ? plotMap->GetSaveSize() : 0) + 8 * static_cast<uint32_t>(units.size());
}

void CPirateNest::Save(ByteWriter& out) const {
    out.Put(static_cast<uint16_t>(units.size()));
    out.Put(unitFreeHead);
    out.Put(firstShip);
    out.Put(site);
    out.Put(kind);
    out.Put(convoy);
    out.Put(firstMoored);
    out.Put(strengthClass);
    out.Put(finished);
    out.Put(hoard);
    out.Put(static_cast<uint8_t>(plotMap ? kPlanFollows : 0));
    if (plotMap) plotMap->Save(out);
    for (const NestUnit& u : units)
        PutUnit(out, u);
}

bool CPirateNest::Load(ByteReader& in, uint32_t version) {
    CPirateNest n;
    bool plan = false;
    if (version >= 127) {
        const uint16_t capacity = in.Read<uint16_t>();
        in.Get(n.unitFreeHead);
        in.Get(n.firstShip);
        in.Get(n.site);
        in.Get(n.kind);
        in.Get(n.convoy);
        in.Get(n.firstMoored);
        in.Get(n.strengthClass);
        n.finished = in.Read<uint8_t>() ? 1 : 0;
        in.Get(n.hoard);
        plan = in.Read<uint8_t>() == kPlanFollows;
        if (!in.Ok() || capacity > kMaxUnits) return false;
        if (plan) {
            n.plotMap = std::make_unique<CPlotMap>();
            if (!n.plotMap->Load(in, version)) return false;
        }
        // Checked before the resize, so a count larger than the bytes left is refused before any
        // entry is made.
        if (in.Remaining() < size_t{8} * capacity) return false;
        n.units.resize(capacity);
        for (NestUnit& u : n.units)
            GetUnit(in, u);
    } else {
        n.units.resize(16);
        // Equal to the entry count, which AddUnit takes as an empty free list.
        n.unitFreeHead = 16;
        for (NestUnit& u : n.units)
            GetUnit(in, u);
        plan = in.Read<uint32_t>() != 0;
        in.Get(n.firstShip);
        in.Get(n.hoard);
        in.Get(n.site);
        in.Get(n.kind);
        in.Get(n.convoy);
        in.Get(n.firstMoored);
        in.Get(n.strengthClass);
        n.finished = in.Read<uint8_t>() ? 1 : 0;
        if (!in.Ok()) return false;
        if (plan) {
            n.plotMap = std::make_unique<CPlotMap>();
            if (!n.plotMap->Load(in, version)) return false;
        }
    }
    if (!in.Ok()) return false;
    *this = std::move(n);
    return true;
}

void CPirateNest::AppendToFleet(uint16_t ship) {
    CFleetManager& fm = g_FleetManager;
    if (ship >= fm.shipCapacity) return;
    fm.ships[ship].nextOfOwner = 0xFFFF;
    uint16_t* link = &firstShip;
    uint32_t guard = 0;
    while (*link < fm.shipCapacity && guard++ <= fm.shipCapacity) {
        if (*link == ship) return; // already in the fleet
        link = &fm.ships[*link].nextOfOwner;
    }
    *link = ship;
}

void CPirateNest::RemoveFromFleet(uint16_t ship) {
    CFleetManager& fm = g_FleetManager;
    // Holds the address of the link, so the head and a middle ship are cut out alike: in 5, 9, 12,
    // removing 9 writes 12 into ship 5.
    uint16_t* link = &firstShip;
    uint32_t guard = 0;
    while (*link < fm.shipCapacity && guard++ <= fm.shipCapacity) {
        if (*link == ship) {
            *link = fm.ships[ship].nextOfOwner;
            fm.ships[ship].nextOfOwner = 0xFFFF;
            return;
        }
        link = &fm.ships[*link].nextOfOwner;
    }
}
