// Plague, town fire, the thaw of a frozen harbour, and the fires that gunfire lights.
#include <cstdio>

#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/WorldEventSupport.h"
#include "events/WorldEvents.h"
#include "fleet/FleetManager.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"

using namespace world_events;

namespace {

// Advances plague, town fire, harbour thaw and gunfire damage, one step per dispatched event. The
// plague and fire handlers keep their progress in the event's own bytes, raise the due tick and
// return 1 to run again, or return 0 to end. The three fire handlers share the town's damaged
// list: a building leaves its normal chain, joins that list and counts down until it is gone, so
// an entry must not be on two chains at once. Town flags keep news from repeating and let a siege
// fire leave its building to a running town fire.
constexpr uint32_t kPlagueFlag = 0x8;
constexpr uint32_t kFrozenFlag = 0x4000000;
constexpr uint8_t kPlagueInterruption = 19;
constexpr uint8_t kFireInterruption = 20;
constexpr uint32_t kPlagueVideo = 18;
constexpr uint32_t kFireVideo = 19;
constexpr uint8_t kFreshFire = 50;
constexpr uint16_t kNoEntry = 0xFFFF;
constexpr uint8_t kTowerType = 50;
constexpr uint8_t kGateTowerType = 51;
constexpr uint8_t kRuinType = 54;
constexpr uint8_t kWellType = 40;
constexpr uint8_t kHospitalType = 41;
constexpr uint8_t kWarehouseType = 30;
constexpr uint32_t kRuinGraphic = 46;

// The divisor of a building's earlier damage when it catches fire, by type.
constexpr uint8_t kDurability[57] = {
    200, 250, 25,  200, 100, 100, 100, 200, 100, 50, 200, 50,  200, 50,  50,  200, 200, 100, 25,
    25,  50,  200, 200, 200, 100, 100, 100, 50,  50, 50,  100, 250, 250, 200, 200, 200, 200, 150,
    200, 100, 25,  200, 250, 200, 200, 5,   0,   50, 200, 0,   200, 0,   0,   0,   25,  50,  50};

bool IsFlammable(uint8_t type) {
    return (type >= 4 && type <= 30) || type == 41 || type == 44;
}

bool IsShownTown(uint32_t town) {
    return ViewNotify().ShownTown() == town;
}

void PostTownNews(uint8_t type, uint32_t town) {
    PlayerMessage letter = Letter(type, static_cast<uint8_t>(town));
    letter.SetU32(8, town);
    g_MessageQueue.Post(MESSAGE_TO_NEWS, letter);
}

} // namespace

// ---- Plague (type 28) ----

uint32_t HandlePlagueEvent(CEventQueue& queue, uint16_t slot) {
    // Bytes 8 to 11 hold four step lengths, 12 the end tick, 16 the dead of the current 256-tick
    // round, 18 its quota and 22 the town.
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t phase = g_World.tick % 4;
    CTown* t = TownAt(e->U8(22));
    if (!t) return 0;
    const uint32_t townIndex = e->U8(22);

    const uint32_t stepLength = e->U8(8 + e->due % 4);
    const uint32_t step = stepLength + 1;
    e->due += step;
    int32_t killed = e->U16(16);
    int32_t quota = e->U16(18);
    // The low byte of due is below the step just when the addition crossed a multiple of 256. With
    // due 250 and step 10, due becomes 260, its low byte is 4, and a new round begins with a quota
    // of one person in 200.
    if ((e->due & 0xFF) < step) {
        killed = 0;
        quota = t->population / 200;
    }

    // A step takes about a quarter of the quota, rounded to fours because one worker stands for
    // four people. A quota of 50 gives 16, but with 40 already dead only 10.
    int32_t n = (quota / 4 + 4) & ~3;
    if (killed + n >= quota) n = quota - killed;
    int32_t& poor = t->classes[CLASS_POOR];
    int32_t& beggars = t->classes[CLASS_BEGGARS];
    // The four added beggars also raise this step's deaths, and shifting killed or quota by four
    // keeps them from using up the round's allowance.
    if (beggars < 4) {
        beggars += 4;
        n += 4;
        if (killed >= 4)
            killed -= 4;
        else
            quota += 4;
    }

    // Workers of the kontors' businesses die first, then those of the town's own.
    uint32_t kontorSteps = 0;
    for (uint16_t k = t->kontorChainHead;
         k < g_World.kontorCapacity && n > 3 && kontorSteps++ < g_World.kontorCapacity;) {
        CKontor& kontor = g_World.kontors[k];
        uint32_t slotSteps = 0;
        for (uint16_t s = kontor.productionHead;
             s < g_World.productionSlotCapacity && n > 3 && slotSteps++ < g_World.productionSlotCapacity;) {
            ProductionSlot& ps = g_World.productionSlots[s];
            // The low bits of next decide in which of four phases a slot is hit. The last worker
            // is spared, and poor > 4 keeps that class above zero.
            if ((ps.next & 3) == phase && ps.workers > 1 && poor > 4) {
                --ps.workers;
                n -= 4;
                killed += 4;
                poor -= 4;
            }
            s = ps.next;
        }
        const uint16_t next = kontor.nextInTown;
        // An administrator goes when the low seven bits of tick and next kontor index match. He is
        // released before the field is cleared, because the call needs his number.
        if ((g_World.tick & 127) == (next & 127u) && kontor.administrator != 0xFFFF) {
            g_FleetManager.ReleasePirate(kontor.administrator);
            kontor.administrator = 0xFFFF;
            kontor.tradeFlags = static_cast<uint16_t>(kontor.tradeFlags & ~3u);
        }
        k = next;
    }
    for (uint32_t i = phase + 1; i < kTownBusinessCount && n > 3; i += 1 + (e->U8(8 + phase) & 1)) {
        if (t->slots[i].workers <= 1) continue;
        if (poor <= 4) break;
        --t->slots[i].workers;
        n -= 4;
        killed += 4;
        poor -= 4;
    }
    // What could not be taken in fours falls on the beggars, but one is left: with n at 6 and 5
    // beggars, four die.
    if (n > 0) {
        if (n < beggars) {
            beggars -= n;
            killed += n;
        } else {
            killed += beggars - 1;
            beggars = 1;
        }
    }
    t->population = t->classes[CLASS_RICH] + t->classes[CLASS_WEALTHY] + poor + beggars;
    e->SetU16(16, static_cast<uint16_t>(killed));
    e->SetU16(18, static_cast<uint16_t>(quota));

    // Tested after the deaths, so the step that passes the end tick still kills.
    if (e->due > e->U32(12)) {
        t->flags &= ~kPlagueFlag;
        return 0;
    }
    if (!(t->flags & kPlagueFlag)) {
        PostTownNews(BRIEFSINN_PEST, townIndex);
        AnnounceTownDisaster(townIndex, kPlagueInterruption, kPlagueVideo);
        t->flags |= kPlagueFlag;
    }
    return 1;
}

// ---- Town fire (type 29) ----

namespace {

// The nearest target so far. The distance is squared, so the starting 100 means a reach below 10:
// offsets 6 and 7 give 85 and qualify, 6 and 8 give 100 and do not.
struct FireCandidate {
    uint16_t entry = kNoEntry;
    uint8_t chainKind = 0; // 0 the town's own, 1 a kontor's first chain, 2 its second
    int32_t distance = 100;
};

// Called once per chain with the same best, which carries the nearest find along. At equal
// distance the earlier find stays, and the step count ends the walk even if a chain loops.
void ConsiderChain(const CTown& t, uint16_t head, uint8_t kind, int32_t fx, int32_t fy, FireCandidate& best) {
    uint32_t steps = 0;
    for (uint32_t i = head; i < t.buildingCount && steps++ < t.buildingCount; i = t.buildings[i].next) {
        const BuildingEntry& b = t.buildings[i];
        if (!IsFlammable(b.type)) continue;
        const int32_t dx = b.x - fx;
        const int32_t dy = b.y - fy;
        const int32_t d = dx * dx + dy * dy;
        if (d < best.distance) {
            best.distance = d;
            best.entry = static_cast<uint16_t>(i);
            best.chainKind = kind;
        }
    }
}

// The fire takes the nearest flammable building within reach; false when there is none it may
// take.
bool SpreadFire(CTown& t, uint32_t townIndex, ScheduledEvent* e) {
    FireCandidate best;
    const int32_t fx = e->U8(16);
    const int32_t fy = e->U8(17);
    ConsiderChain(t, t.townBuildingsHead, 0, fx, fy, best);
    uint32_t kontorSteps = 0;
    for (uint16_t k = t.kontorChainHead; k < g_World.kontorCapacity && kontorSteps++ < g_World.kontorCapacity;
         k = g_World.kontors[k].nextInTown) {
        ConsiderChain(t, g_World.kontors[k].firstBusiness, 1, fx, fy, best);
        ConsiderChain(t, g_World.kontors[k].firstHouse, 2, fx, fy, best);
    }
    if (best.entry == kNoEntry) return false;
    BuildingEntry& b = t.buildings[best.entry];
    CKontor* kontor = nullptr;
    uint16_t* head = &t.townBuildingsHead;
    if (b.owner < g_World.merchantCount) {
        kontor = g_World.GetOrCreateKontor(b.owner, townIndex, false);
        if (!kontor) return false;
        head = best.chainKind == 2 ? &kontor->firstHouse : &kontor->firstBusiness;
    }
    // The entry must leave its old chain before b.next is overwritten, or that chain would run on
    // into the damaged list.
    if (!UnlinkFromChain(t, *head, best.entry)) return false;
    // The centre moves to the building just lit, so the next reach is measured from there.
    e->SetU8(16, b.x);
    e->SetU8(17, b.y);
    e->SetU16(12, static_cast<uint16_t>(e->U16(12) + 1));
    b.next = t.damagedDefencesHead;
    t.damagedDefencesHead = best.entry;
    b.work = kFreshFire;
    g_EventQueue.RemoveHouseFromAuction(townIndex, best.entry);
    if (kontor) {
        if (b.type == kWarehouseType) kontor->LoseStoredGoods();
        kontor->RecountBuildings();
    }
    return true;
}

} // namespace

uint32_t HandleTownFireEvent(CEventQueue& queue, uint16_t slot) {
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t townIndex = e->U8(18);
    CTown* t = TownAt(townIndex);
    if (!t) return 0;
    const bool shown = IsShownTown(townIndex);

    // As due grows by 8, bits 3 to 5 are zero in one step of eight, so the fire spreads once per
    // 64 ticks. A failed spread lowers the limit at 14 to the number already lit, which ends
    // further attempts.
    if (((e->due >> 3) & 7) == 0 && e->U16(12) < e->U16(14)) {
        if (!SpreadFire(*t, townIndex, e)) e->SetU16(14, e->U16(12));
        e = queue.GetEvent(slot); // the auction's removal may have freed an event, never this one
    }

    // link points at the field that holds the current index, the list head or the previous entry's
    // next, so writing through it cuts an entry out.
    uint16_t* link = &t->damagedDefencesHead;
    for (uint32_t steps = 0; *link < t->buildingCount && steps < t->buildingCount; ++steps) {
        const uint16_t i = *link;
        BuildingEntry& b = t->buildings[i];
        // Towers share this list but are burnt down by HandleTowerFireEvent. While one is listed,
        // the end test below finds the list occupied and the fire event stays.
        if (b.type == kTowerType || b.type == kGateTowerType) {
            link = &b.next;
            continue;
        }
        if (shown) ViewNotify().ShownBuildingBurning(b.x, b.y, b.work);
        // A value above 50 loses 51 at once, so 100 becomes 49; lower ones lose 1. A fresh fire of
        // 50 reaches 0 after 50 steps and is removed in the next.
        if (b.work > 50) {
            b.work = static_cast<uint8_t>(b.work - 51);
        } else if (b.work > 0) {
            --b.work;
        } else {
            *link = b.next;
            b.next = kNoEntry;
            if (shown) ViewNotify().ShownBuildingBurntDown(b.x, b.y);
            t->FreeBuildingEntry(i);
            continue;
        }
        link = &b.next;
    }

    e->due += 8;
    // A fire that meets both conditions in its first step ends without news, since the
    // announcement comes later.
    if (e->U16(12) >= e->U16(14) && t->damagedDefencesHead >= t->buildingCount) {
        t->flags &= ~static_cast<uint32_t>(TOWN_FIRE);
        return 0;
    }
    if (!(t->flags & TOWN_FIRE)) {
        PostTownNews(BRIEFSINN_FEUER, townIndex);
        AnnounceTownDisaster(townIndex, kFireInterruption, kFireVideo);
        t->flags |= TOWN_FIRE;
    }
    return 1;
}

// ---- Harbour thaw (type 53) ----

uint32_t HandleHarbourThawEvent(CEventQueue& queue, uint16_t slot) {
    const uint32_t town = queue.GetEvent(slot)->U32(8);
    CTown* t = TownAt(town);
    if (!t) return 0;
    t->flags &= ~kFrozenFlag;
    char line[160];
    std::snprintf(line, sizeof line, "The port of %s is open again.", TownName(town));
    ViewNotify().AddEventNews(line);
    return 0;
}

// ---- Fires from gunfire (types 37, 38) ----

namespace {

// Remaining strength out of 100: work 80 at durability 200 gives 100 - 20 = 80. A type beyond the
// table or with a zero divisor gives 100. The result can be negative; it is stored in 16 bits and
// read back as int16_t, so such a building falls without a burning step.
int32_t StrengthAfterDamage(const BuildingEntry& b) {
    const uint8_t durability = b.type < 57 ? kDurability[b.type] : 0;
    return durability ? 100 - b.work * 50 / durability : 100;
}

// One burning step of a building: flames shown, strength down, the damage byte following.
void BurnStep(ScheduledEvent* e, BuildingEntry& b, uint32_t town) {
    int16_t strength = static_cast<int16_t>(e->U16(10));
    if (IsShownTown(town)) ViewNotify().ShownBuildingBurning(b.x, b.y, strength);
    // This is the town fire's countdown too, so HandleTownFireEvent can carry on from the b.work
    // written below: 80 becomes 29, then 28.
    strength = static_cast<int16_t>(strength <= 50 ? strength - 1 : strength - 51);
    if (strength < 0) strength = 0;
    e->SetU16(10, static_cast<uint16_t>(strength));
    b.work = static_cast<uint8_t>(strength);
    e->due += 5;
}

} // namespace

uint32_t HandleTowerFireEvent(CEventQueue& queue, uint16_t slot) {
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t town = e->U8(16);
    // A tower of a pirates' nest hit in its harbour battle: the nest burns it down itself.
    if (town >= 250) {
        // Nest slots count down from 254, so town 252 is slot 2. Town 255 wraps to a huge unsigned
        // number, fails the bound and leaves nest null.
        const uint32_t slot = 254 - town;
        CPirateNest* nest = slot < PIRATE_NEST_SLOTS ? g_FleetManager.townAttacks[slot].get() : nullptr;
        if (!nest ||
            !nest->HitTower(town, static_cast<uint8_t>(e->U16(12)), static_cast<uint8_t>(e->U16(14))))
            return 0;
        e->due += 1;
        return 1;
    }
    CTown* t = TownAt(town);
    if (!t) return 0;
    // Byte 17 marks the first run. The tower is then found by its position in the defences chain,
    // and its index is kept at 8 for later runs.
    if (e->U8(17)) {
        e->SetU8(17, 0);
        e->SetU16(10, 100);
        uint16_t found = kNoEntry;
        uint32_t steps = 0;
        for (uint32_t i = t->defencesHead; i < t->buildingCount && steps++ < t->buildingCount;
             i = t->buildings[i].next)
            if (t->buildings[i].x == e->U16(12) && t->buildings[i].y == e->U16(14)) {
                found = static_cast<uint16_t>(i);
                break;
            }
        if (found == kNoEntry || !UnlinkFromChain(*t, t->defencesHead, found)) return 0;
        BuildingEntry& b = t->buildings[found];
        b.next = t->damagedDefencesHead;
        t->damagedDefencesHead = found;
        e->SetU16(8, found);
        e->SetU16(10, static_cast<uint16_t>(StrengthAfterDamage(b)));
    }
    const uint16_t entry = e->U16(8);
    if (entry >= t->buildingCount) return 0;
    BuildingEntry& b = t->buildings[entry];
    if (static_cast<int16_t>(e->U16(10)) > 0) {
        BurnStep(e, b, town);
        return 1;
    }
    UnlinkFromChain(*t, t->damagedDefencesHead, entry);
    const bool shown = IsShownTown(town);
    // A tower keeps its entry and returns to the defences chain as a ruin; another type gives its
    // entry up.
    if (b.type == kTowerType || b.type == kGateTowerType) {
        b.type = kRuinType;
        b.work = 0;
        b.next = t->defencesHead;
        t->defencesHead = entry;
        if (shown) {
            ViewNotify().ShownBuildingBurntDown(b.x, b.y);
            ViewNotify().ShownBuildingPlaced(b.x, b.y, kRuinGraphic, b.variant, b.owner);
        }
        return 0;
    }
    if (shown) ViewNotify().ShownBuildingBurntDown(b.x, b.y);
    b.next = kNoEntry;
    t->FreeBuildingEntry(entry);
    return 0;
}

uint32_t HandleSiegeFireEvent(CEventQueue& queue, uint16_t slot) {
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t town = e->U8(16);
    CTown* t = TownAt(town);
    if (!t) return 0;
    const uint16_t entry = e->U16(8);
    if (entry >= t->buildingCount) return 0;
    if (e->U8(17)) {
        e->SetU8(17, 0);
        e->SetU16(10, 100);
        BuildingEntry& b = t->buildings[entry];
        if (b.type == kWellType || b.type == kTowerType || b.type == kGateTowerType) return 0;
        e->SetU16(12, b.x);
        e->SetU16(14, b.y);
        g_EventQueue.RemoveHouseFromAuction(town, entry);
        e = queue.GetEvent(slot);
        uint16_t* head = &t->townBuildingsHead;
        // A merchant's building may be on either chain of his kontor. A null head means the first
        // chain held it and it is already unlinked. Hospitals are sought on the town's chain
        // whoever owns them.
        if (b.owner < g_World.merchantCount && b.type != kHospitalType) {
            CKontor* k = g_World.GetOrCreateKontor(b.owner, town, false);
            if (!k) return 0;
            head = UnlinkFromChain(*t, k->firstBusiness, entry) ? nullptr : &k->firstHouse;
        }
        if (head && !UnlinkFromChain(*t, *head, entry)) return 0;
        b.next = t->damagedDefencesHead;
        t->damagedDefencesHead = entry;
        e->SetU16(10, static_cast<uint16_t>(StrengthAfterDamage(b)));
    }
    // A running town fire burns the damaged list itself, so this event ends and leaves the
    // building there; otherwise two countdowns would work on one entry. The test follows the
    // first-run block so that the building is already listed.
    if (t->flags & TOWN_FIRE) return 0;
    BuildingEntry& b = t->buildings[entry];
    if (static_cast<int16_t>(e->U16(10)) > 0) {
        BurnStep(e, b, town);
        return 1;
    }
    if (IsShownTown(town)) ViewNotify().ShownBuildingBurntDown(b.x, b.y);
    UnlinkFromChain(*t, t->damagedDefencesHead, entry);
    b.next = kNoEntry;
    t->FreeBuildingEntry(entry);
    return 0;
}
