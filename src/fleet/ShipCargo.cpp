// A ship's cargo, crew and weapons: the load they make, the slots a hull offers, arming.
#include <algorithm>

#include "fleet/Convoy.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "world/GoodsBlock.h"
#include "world/Goods.h"
#include "world/Town.h"
#include "world/World.h"

// Indexed by the weapon kind stored in the slots; weights are in the same units as capacity.
// ArmToStrength relies on kinds 2 to 4 being the large ones.
const ShipWeaponInfo g_ShipWeapons[6] = {
    {1000, 9, 0},  // small catapult
    {1000, 10, 0}, // small ballista
    {2000, 22, 1}, // large catapult
    {2000, 24, 1}, // large ballista
    {2000, 30, 1}, // bombard
    {1000, 18, 0}, // cannon
};

namespace {
constexpr uint32_t kTownBlockaded = 0x200;
constexpr uint32_t kTownFrozen = 0x4000000;
constexpr uint8_t kRouteArmFlag = 0x10;
constexpr int32_t kSailorLoad = 400;
// Equals the ten units of hand weapons that EquipFromTown takes from the stock for each man.
constexpr int32_t kArmedSailorLoad = 10;
constexpr int32_t kExtraLoad = 2000;
constexpr uint8_t kWeaponKinds = 6;

bool IsWeapon(uint8_t v) {
    // The markers 6, 7 and 255 all fail this test, which also keeps them from being used as an
    // index into the weapon table.
    return v < kWeaponKinds;
}
bool IsSmall(uint8_t v) {
    return IsWeapon(v) && !g_ShipWeapons[v].large;
}
bool IsLarge(uint8_t v) {
    return IsWeapon(v) && g_ShipWeapons[v].large;
}
int32_t Truncate(int32_t amount, uint32_t good) {
    // Cuts towards zero: with a unit of 200, 450 becomes 400 and -450 becomes -400.
    return amount - amount % ShipGoodUnit(good);
}
// Crew beyond what the type carries without load.
int32_t CrewOverAllowance(const CShip& s) {
    const int32_t allowance = g_ShipCrewAllowance[s.type & 3];
    // A cog carries 30 men free, so a crew of 34 counts 4 here and weighs 1600 in the load sums.
    return s.crew > allowance ? s.crew - allowance : 0;
}
} // namespace

int32_t ShipGoodUnit(uint32_t good) {
    if (good >= static_cast<uint32_t>(kTradeGoodCount)) return 10;
    return GetSaleUnit(good);
}

int32_t CShip::RecalcLoad() {
    // Changes the cargo as well as the sums: part units are lost and the value is built up again
    // from the average prices. The result is the room left, negative when the ship is overloaded.
    cargoValue = 0;
    for (int32_t g = SHIP_GOODS - 1; g >= 0; --g) {
        cargo[g] = Truncate(cargo[g], static_cast<uint32_t>(g));
        cargoValue += static_cast<int32_t>(static_cast<float>(cargo[g]) * avgPrice[g]);
    }
    return RecountLoad();
}

int32_t CShip::RecountLoad() {
    // Wide sums: a loaded record's cargo words may be anything.
    int64_t sum = 0;
    for (int32_t c : cargo)
        sum += c;
    // Extra units count into load, not fixedLoad; AddExtraLoadUnits and RemoveExtraLoadUnits keep
    // to the same split.
    sum += int64_t{extraLoadUnits} * kExtraLoad;
    weaponStrength = 0;
    fixedLoad = kSailorLoad * CrewOverAllowance(*this);
    for (uint8_t v : weaponSlots)
        if (IsWeapon(v)) {
            fixedLoad += g_ShipWeapons[v].weight;
            weaponStrength += g_ShipWeapons[v].strength;
        }
    fixedLoad += kArmedSailorLoad * armedSailors;
    // Half the 32-bit range leaves space for the rounding below and for the cast.
    sum = std::clamp<int64_t>(sum, INT32_MIN / 2, INT32_MAX / 2);
    const int64_t room = int64_t{capacity} - fixedLoad - sum;
    // load is rounded up to the next 200 (1250 becomes 1400), while the returned room uses the
    // exact sum.
    load = static_cast<int32_t>((sum + 199) / 200 * 200);
    return static_cast<int32_t>(std::clamp<int64_t>(room, INT32_MIN, INT32_MAX));
}

uint32_t CShip::FreeCargoSpace(uint32_t divisor) const {
    if (divisor == 0) return 0;
    // Cargo and extra load units aboard are not taken off: this is the hold that remains beside
    // crew, arms and weapons.
    int32_t space = capacity - kArmedSailorLoad * armedSailors - kSailorLoad * CrewOverAllowance(*this);
    for (uint8_t v : weaponSlots)
        if (IsWeapon(v)) space -= g_ShipWeapons[v].weight;
    // A full or overloaded ship has no room left.
    return space > 0 ? static_cast<uint32_t>(space) / divisor : 0;
}

void CShip::AddCargoForCost(uint8_t good, int32_t amount, int32_t cost) {
    if (amount <= 0 || good >= SHIP_GOODS) return;
    SetFlags(SHIPCHG_CARGO);
    const int32_t c = cargo[good];
    // cost is for the whole amount. 2000 units at 0.5 plus 2000 more for 2000 make a value of 3000
    // over 4000 units, so 0.75. load and cargoValue stay as they were until the next RecalcLoad.
    const double x = cost + static_cast<double>(avgPrice[good]) * c;
    cargo[good] = Truncate(c + amount, good);
    // Callers add whole units; an amount that truncates to nothing leaves the price as it was.
    if (cargo[good] != 0) avgPrice[good] = static_cast<float>(x / cargo[good]);
}

void CShip::AddCargoAtUnitPrice(uint8_t good, int32_t amount, float price) {
    if (amount < 1 || good >= SHIP_GOODS) return;
    SetFlags(SHIPCHG_CARGO);
    const int32_t c = cargo[good];
    // An empty hold takes the new price as it is, so the price left from goods long gone does not
    // mix in.
    if (c < 1) {
        cargo[good] = amount;
        avgPrice[good] = price;
    } else {
        avgPrice[good] = (static_cast<float>(c) * avgPrice[good] + static_cast<float>(amount) * price) /
                         static_cast<float>(amount + c);
        cargo[good] = amount + c;
    }
    cargo[good] = Truncate(cargo[good], good);
}

void CShip::GetAveragePrices(int32_t out[SHIP_GOODS]) const {
    for (uint32_t g = 0; g < SHIP_GOODS; ++g) {
        const float unit = g >= static_cast<uint32_t>(kTradeGoodCount) ? 10.0f
                           : IsBarrelGood(g)                           ? 200.0f
                                                                       : 2000.0f;
        // Turns the price of one internal unit into that of a load, a barrel or ten hand weapons,
        // rounded to the nearest whole: 1.26 for a hand weapon gives 12.6 and then 13.
        out[g] = static_cast<int32_t>(avgPrice[g] * unit + 0.5f);
    }
}

uint32_t CShip::MaxCrew() const {
    // Extend takes from capacity exactly what the higher level adds here. A hulk of level 1 with
    // 60000 has 10 + 30 = 40; at level 2 with 40000 it has 20 + 20.
    const uint32_t n =
        static_cast<uint32_t>(level) * g_ShipCrewPerLevel[type & 3] + static_cast<uint32_t>(capacity) / 2000;
    return std::max<uint32_t>(n, 20);
}

int32_t CShip::HireableSailors() {
    // Cuts the cargo to whole units on the way, so asking is not free of effect.
    const int32_t r = RecalcLoad();
    if (r < 0) return 0;
    int32_t a = r / kSailorLoad;
    const int32_t allowance = g_ShipCrewAllowance[type & 3];
    if (crew < allowance) a += allowance - crew;
    // Room for 2000 and a crew of 6 on a snaikka give 5 + 4 = 9 men. The result is negative when
    // the crew is already above MaxCrew.
    return std::min(a, static_cast<int32_t>(MaxCrew()) - static_cast<int32_t>(crew));
}

bool CShip::AddExtraLoadUnits(uint8_t n) {
    if (capacity - extraLoadUnits * kExtraLoad - fixedLoad - load < n * kExtraLoad) return false;
    extraLoadUnits = static_cast<uint8_t>(extraLoadUnits + n);
    // 2000 is a multiple of the 200 that load is rounded to, so adding it directly matches a full
    // recount.
    load += n * kExtraLoad;
    SetFlags(SHIPCHG_CARGO);
    return true;
}

void CShip::RemoveExtraLoadUnits(uint8_t n) {
    if (extraLoadUnits < n) {
        // Fewer units aboard than asked for: the amount to take off load is unclear, so everything
        // is counted again.
        extraLoadUnits = 0;
        RecalcLoad();
    } else {
        extraLoadUnits = static_cast<uint8_t>(extraLoadUnits - n);
        if (load > n * kExtraLoad)
            load -= n * kExtraLoad;
        else
            RecalcLoad();
    }
    SetFlags(SHIPCHG_CARGO);
}

void CShip::ApplyWeaponSlotLayout() {
    // The type is masked and the level capped, so no record can read outside the table.
    const uint16_t codes = g_ShipSlotLayout[type & 3][std::min<uint8_t>(level, 2)];
    for (uint32_t g = 0; g < 6; ++g) {
        uint8_t* s = weaponSlots + 4 * g;
        const uint32_t k = (codes >> (2 * g)) & 3;
        if (k == 0) {
            s[0] = s[1] = s[2] = s[3] = SLOT_ABSENT;
        } else if (k == 1) {
            // Large weapons cannot stand here and are dropped. An open slot followed by an absent
            // one is the pattern by which EquipFromTown knows a small-only group.
            if (!IsSmall(s[0])) s[0] = SLOT_EMPTY;
            if (!IsSmall(s[2])) s[2] = SLOT_EMPTY;
            s[1] = s[3] = SLOT_ABSENT;
        } else {
            // The odd slots go first: this wipes old large halves, and the loop then writes them
            // again behind each large weapon. In the other order the halves would be lost.
            if (!IsSmall(s[1])) s[1] = SLOT_EMPTY;
            if (!IsSmall(s[3])) s[3] = SLOT_EMPTY;
            for (uint32_t i = 0; i < 4; i += 2) {
                if (IsLarge(s[i]))
                    s[i + 1] = SLOT_LARGE_HALF;
                else if (!IsSmall(s[i]))
                    s[i] = SLOT_EMPTY;
            }
        }
    }
}

void CShip::ArmToStrength(uint32_t target, uint8_t kind) {
    // Reads load, fixedLoad and weaponStrength as they stand, so they must be up to date. The
    // helpers below keep the last two and the free room in step with each change.
    int32_t free = capacity - load - fixedLoad;
    if (target <= static_cast<uint32_t>(weaponStrength) || free < 1000 || kind < 2) return;
    if (kind > 4) kind = 4;
    const ShipWeaponInfo& w = g_ShipWeapons[kind];
    auto reached = [&] { return static_cast<uint32_t>(weaponStrength) >= target; };
    auto mount = [&](uint32_t slot, uint8_t k) {
        weaponSlots[slot] = k;
        fixedLoad += g_ShipWeapons[k].weight;
        free -= g_ShipWeapons[k].weight;
        weaponStrength += g_ShipWeapons[k].strength;
    };
    auto unmount = [&](uint32_t slot) {
        // The slot must hold a weapon, since its value indexes the weapon table.
        const uint8_t k = weaponSlots[slot];
        weaponSlots[slot] = SLOT_EMPTY;
        fixedLoad -= g_ShipWeapons[k].weight;
        free += g_ShipWeapons[k].weight;
        weaponStrength -= g_ShipWeapons[k].strength;
    };

    bool toStep2 = false;
    for (uint32_t i = 0; i < SHIP_WEAPON_SLOTS && !toStep2; i += 2) {
        if (weaponSlots[i] != SLOT_EMPTY || weaponSlots[i + 1] != SLOT_EMPTY) continue;
        // No room for another large weapon ends this pass only; swapping still gives weight back.
        if (w.weight > free) {
            toStep2 = true;
            break;
        }
        mount(i, kind);
        weaponSlots[i + 1] = SLOT_LARGE_HALF;
        if (reached()) return;
    }
    // Larger weapons in place of smaller ones.
    for (uint32_t i = 0; i < SHIP_WEAPON_SLOTS; i += 2) {
        const uint8_t a = weaponSlots[i], b = weaponSlots[i + 1];
        if (!IsWeapon(a) || a >= kind || b == SLOT_ABSENT) continue;
        // A lone small weapon frees 1000 and the large one needs 2000, so with an empty partner
        // slot another 1000 of room is needed.
        if (free < 1000 && b == SLOT_EMPTY) continue;
        unmount(i);
        if (IsWeapon(b) && b < kind) unmount(i + 1);
        mount(i, kind);
        weaponSlots[i + 1] = SLOT_LARGE_HALF;
        if (reached()) return;
    }
    // Small ballistas where room is left.
    for (uint32_t i = 0; i < SHIP_WEAPON_SLOTS; ++i) {
        if (weaponSlots[i] != SLOT_EMPTY) continue;
        if (g_ShipWeapons[1].weight > free) break;
        mount(i, 1);
        if (reached()) return;
    }
}

void CShip::Extend(uint8_t levels) {
    // Stops at level 2: three levels asked of a ship at level 1 give one, and at level 2 nothing
    // happens.
    const uint8_t d = static_cast<uint8_t>(std::min<int32_t>(levels, 2 - std::min<int32_t>(level, 2)));
    if (d == 0) return;
    level = static_cast<uint8_t>(level + d);
    SetFlags(SHIPCHG_CONDITION | SHIPCHG_CARGO);
    const int32_t per = g_ShipCrewPerLevel[type & 3];
    // A crayer gains 14000 maximum condition and loses 10000 capacity per level; condition itself
    // is not raised.
    maxCondition += d * per * 2800;
    capacity -= d * per * 2000;
    ApplyWeaponSlotLayout();
    RecalcLoad();
}

bool CShip::CanSail() const {
    if (crew < g_ShipMinCrew[type & 3]) return false;
    if (morale < 256) return false;
    if (load > capacity) return false;
    // Only a ship with a captain is held back below a fifth of its condition: 199 of 1000 stays,
    // 200 may sail.
    if (captain != SHIP_NONE && g_FleetManager.GetPerson(captain) && 5 * condition < maxCondition)
        return false;
    if (state == 7 || state == 9 || state == 12 || state == 13 || state == 14 || state >= 17) return false;
    if (currentTown < g_World.GetTownCount()) {
        const CTown* t = g_World.GetTown(currentTown);
        if (t && (t->flags & (kTownBlockaded | kTownFrozen))) return false;
    }
    return true;
}

bool CShip::CanLeadConvoy() const {
    if (crew < 20) return false;
    // A convoy index past the capacity means the ship is in none; only then is half its condition
    // required.
    if (convoy >= g_FleetManager.convoyCapacity && condition < (maxCondition >> 1)) return false;
    // Three large catapults make 66 and fall one short.
    return weaponStrength >= 67 && g_FleetManager.GetPerson(captain) != nullptr && privateer == 0;
}

bool CShip::CanChangePirateFlag() const {
    // In a convoy the leader decides, and only in the owner's own private convoy under way.
    const CShip* s = this;
    if (const CConvoy* c = g_FleetManager.GetConvoy(convoy)) {
        if (c->owner != owner || c->state != SHIP_AT_SEA || !(c->kind & CONVOY_KIND_PRIVATE)) return false;
        s = g_FleetManager.GetShip(c->leader);
        if (!s) return false;
    }
    return s->state == SHIP_AT_SEA && s->sighted[0] == SHIP_NONE && s->sighted[1] == SHIP_NONE &&
           TownAtPoint(s->MapX(), s->MapY()) < 0;
}

void CShip::EquipFromTown(GoodsBlock& goods) {
    // A snaikka is not armed here: its flag is cleared and neither the stock nor its sailors are
    // touched.
    if ((type & 3) == 0) {
        routeFlags &= static_cast<uint8_t>(~kRouteArmFlag);
        return;
    }
    uint32_t pairSlot = 0;  // next pair for large weapons
    uint32_t smallSlot = 0; // next slot for small weapons
    // Cannons, kind 5, come before the large weapons and may take slots of a pair when the
    // small-only groups are full.
    for (int32_t k = kWeaponKinds - 1; k >= 0; --k) {
        const ShipWeaponInfo& w = g_ShipWeapons[k];
        int32_t& stock = goods.shipWeapons[k];
        if (w.large) {
            // Stock is counted by weight: 4500 of bombards mounts two if the pairs allow and
            // leaves 500.
            while (stock >= w.weight) {
                while (pairSlot + 1 < SHIP_WEAPON_SLOTS &&
                       !(weaponSlots[pairSlot] == SLOT_EMPTY && weaponSlots[pairSlot + 1] == SLOT_EMPTY))
                    pairSlot += 2;
                if (pairSlot + 1 >= SHIP_WEAPON_SLOTS) break;
                weaponSlots[pairSlot] = static_cast<uint8_t>(k);
                weaponSlots[pairSlot + 1] = SLOT_LARGE_HALF;
                stock -= w.weight;
            }
        } else {
            // Slots of small-only groups first, then any empty slot.
            while (stock >= w.weight) {
                uint32_t i = smallSlot;
                while (i + 1 < SHIP_WEAPON_SLOTS &&
                       !(weaponSlots[i] == SLOT_EMPTY && weaponSlots[i + 1] == SLOT_ABSENT))
                    i += 2;
                if (i + 1 >= SHIP_WEAPON_SLOTS) break;
                weaponSlots[i] = static_cast<uint8_t>(k);
                stock -= w.weight;
                smallSlot = i;
            }
            uint32_t i = 0;
            while (stock >= w.weight) {
                while (i < SHIP_WEAPON_SLOTS && weaponSlots[i] != SLOT_EMPTY)
                    ++i;
                if (i >= SHIP_WEAPON_SLOTS) break;
                weaponSlots[i] = static_cast<uint8_t>(k);
                stock -= w.weight;
            }
        }
    }
    // The town's captains and the tavern come with the tavern's own work; a ship arms without one.
    if (armedSailors < crew) {
        int32_t& hand = goods.stock[GOOD_SWORD];
        // With 20 men, 5 of them armed, 150 units are needed. A stock of 87 arms 8 more and leaves
        // 7.
        const int32_t need = 10 * (crew - armedSailors);
        if (hand < need) {
            armedSailors = static_cast<uint16_t>(armedSailors + (hand > 0 ? hand / 10 : 0));
            if (hand > 0) hand %= 10;
        } else {
            hand -= need;
            armedSailors = crew;
        }
    }
    // So far only slots, stock and armedSailors have changed; load, fixedLoad and weaponStrength
    // catch up here.
    RecalcLoad();
}

void CShip::MarkConvoyCargo() {
    const CConvoy* c = g_FleetManager.GetConvoy(convoy);
    if (!c) return;
    const uint16_t self = GetIndex();
    uint32_t guard = 0;
    // The chain ends at an index past the capacity; the counter stops the walk if the links form a
    // ring.
    for (uint16_t i = c->firstShip; i < g_FleetManager.shipCapacity && guard++ <= g_FleetManager.shipCapacity;
         i = g_FleetManager.ships[i].next) {
        if (i == self) continue;
        const CShip& o = g_FleetManager.ships[i];
        // One unit marks a good that only other ships of the convoy carry. ClearCargoMarks has to
        // follow, and a RecalcLoad in between would cut the marks away.
        for (uint32_t g = 0; g < SHIP_GOODS; ++g)
            if (o.cargo[g] > 0 && cargo[g] == 0) cargo[g] = 1;
    }
}

void CShip::ClearCargoMarks() {
    for (int32_t& c : cargo)
        if (c == 1) c = 0;
}
