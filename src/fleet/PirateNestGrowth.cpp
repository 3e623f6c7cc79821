// A nest's growth at home, the players' attack on it (its plan laid out, its fleet sent out,
// its towers hit) and what follows the harbour battle there.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "Rand.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "commands/handlers/MilitaryCommands.h"
#include "events/EventQueue.h"
#include "fleet/FleetManager.h"
#include "fleet/PirateNest.h"
#include "world/BuildingTypes.h"
#include "world/LeagueAffairs.h"
#include "world/Merchant.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/ViewNotify.h"
#include "world/World.h"

namespace {
constexpr uint16_t kUnitNone = 0xFFFF;
// Fleet sizes by strength class or pirate level.
constexpr uint32_t kFleetSize[4] = {4, 8, 16, 18};
constexpr uint32_t kMaxHuts = 32;
// Damage below this counts as standing for the value, the view and the end of the nest. From
// kFirstHit up to kCollapsed a tower is being shot down.
constexpr uint8_t kIntactBelow = 200;
constexpr uint8_t kFirstHit = 201;
constexpr uint8_t kCollapsed = 250;
constexpr uint8_t kRebuiltDamage = 100;
constexpr uint32_t kTowerValue = 196000;
constexpr uint32_t kStrongTowerValue = 490000;
// Building types under which the plan places the nest's buildings.
constexpr uint32_t kHutPlot = 27;
constexpr uint32_t kTreasurePlot = 36;
constexpr uint32_t kTowerPlot = 48;
// A strengthened tower looks as a town's harbour cannon: the building type's second look.
constexpr uint32_t kStrongTowerPlot = 49;
constexpr uint8_t kTaskDone = 2;
constexpr uint8_t kNoName = '-';

// An index above 3 gets the largest size, so an unset strength class of 255 gives 18 and stays
// inside the table.
uint32_t FleetSize(uint32_t index) {
    return kFleetSize[std::min<uint32_t>(index, 3)];
}

bool IsTower(uint8_t kind) {
    return kind == NEST_UNIT_TOWER || kind == NEST_UNIT_STRONG_TOWER;
}

// Walks the owner chain. The successor is read before f runs, so f may relink the ship it is
// given; the guard ends the walk if the chain loops.
template <class F> void ForFleet(uint16_t first, F f) {
    CFleetManager& fm = g_FleetManager;
    uint32_t guard = 0;
    for (uint16_t i = first; i < fm.shipCapacity && guard++ <= fm.shipCapacity;) {
        const uint16_t next = fm.ships[i].nextOfOwner;
        f(i, fm.ships[i]);
        i = next;
    }
}

// Copies a chain that runs through the ships' `next` link, which moored ships and convoy members
// share. Callers work on the copy because they rewrite `next` while they go through the ships.
std::vector<uint16_t> ChainOf(uint16_t first) {
    CFleetManager& fm = g_FleetManager;
    std::vector<uint16_t> out;
    uint32_t guard = 0;
    for (uint16_t i = first; i < fm.shipCapacity && guard++ <= fm.shipCapacity; i = fm.ships[i].next)
        out.push_back(i);
    return out;
}

// The used chain of building entries from the treasure house, in order.
std::vector<uint16_t> UsedChain(const std::vector<NestUnit>& units) {
    std::vector<uint16_t> out;
    for (uint16_t i = 0; i < units.size() && out.size() <= units.size(); i = units[i].next)
        out.push_back(i);
    return out;
}

// Gives 2 to 4: shipyard level 0 gives 2, level 1 gives 3, level 2 or more gives 4. Without a
// valid seat town it is 2.
uint8_t ShipyardLevelOfSeat() {
    const CTown* t = g_World.aldermanSeatTown < g_World.GetTownCount()
                         ? g_World.GetTown(g_World.aldermanSeatTown)
                         : nullptr;
    return static_cast<uint8_t>(t ? 2 + std::min<uint32_t>(t->GetShipyardLevel(), 2) : 2);
}
} // namespace

// Falls in a straight line with damage: a plain tower at damage 100 is worth 100 * 196000 / 200 =
// 98000. Huts, the treasure house, unknown entries and towers at 200 or more are worth 0.
uint32_t CPirateNest::UnitValue(uint16_t entry) const {
    if (entry >= units.size() || units[entry].damage >= kIntactBelow) return 0;
    const NestUnit& u = units[entry];
    const uint32_t full = u.kind == NEST_UNIT_TOWER          ? kTowerValue
                          : u.kind == NEST_UNIT_STRONG_TOWER ? kStrongTowerValue
                                                             : 0;
    return (kIntactBelow - u.damage) * full / kIntactBelow;
}

bool CPirateNest::HasFleetOut() const {
    return finished == 1 || g_FleetManager.GetConvoy(convoy) != nullptr;
}

bool CPirateNest::GetPirateCaptainNames(uint8_t& first, uint8_t& family) const {
    bool found = false;
    ForFleet(firstShip, [&](uint16_t, CShip& s) {
        const PersonRecord* p = g_FleetManager.GetPerson(s.captain);
        // ForFleet has no early exit, so `found` makes the later ships pass without overwriting
        // the names.
        if (found || !p || !p->IsActive()) return;
        first = p->firstName;
        family = p->familyName;
        found = true;
    });
    if (!found) first = family = kNoName;
    return found;
}

void CPirateNest::PlaceInView(uint8_t& region) const {
    // Answered before the view is checked, so the caller gets the region even when no town is
    // shown.
    region = site < TOWN_SLOTS ? townMapInfoTable[site].region : 0;
    if (ViewNotify().ShownTown() == kNoShownTown) return;
    for (uint16_t i : UsedChain(units)) {
        const NestUnit& u = units[i];
        // An x of 255 marks an entry with no place on the plan: AddUnit starts entries that way
        // and Start leaves it on those it can't place.
        if (u.damage >= kIntactBelow || u.x == 255) continue;
        // Each stands as the view object of the building type the plan placed it as, turned by
        // its orientation (above the value's low byte, which picks the look as in a town).
        const uint32_t plot = u.kind == NEST_UNIT_HUT            ? kHutPlot
                              : u.kind == NEST_UNIT_TREASURE     ? kTreasurePlot
                              : u.kind == NEST_UNIT_STRONG_TOWER ? kStrongTowerPlot
                                                                 : kTowerPlot;
        // A hut turned by 32 gives 0x200000; a strengthened tower with orientation 0 gives 1.
        const int32_t value =
            static_cast<int32_t>(uint32_t{u.orientation} << 16 | (plot == kStrongTowerPlot ? 1u : 0u));
        ViewNotify().ShownBuildingPlaced(u.x, u.y, kBuildingTypes[plot].sceneKind, value, MERCHANT_NONE);
    }
}

void CPirateNest::AddHut() {
    if (g_FleetManager.GetConvoy(convoy) || units.empty()) return;
    // One hut for each 200 in the hoard, less two, up to 32: 1000 allows 3, 1200 allows 4. Below
    // 400 the result is 0 or negative, so the comparison has to stay signed.
    const int32_t allowed = std::min<int32_t>(hoard / 200 - 2, kMaxHuts);
    int32_t huts = 0;
    for (uint16_t i : UsedChain(units))
        huts += units[i].kind == NEST_UNIT_HUT ? 1 : 0;
    if (huts >= allowed) return;
    const uint32_t tick = g_World.tick;
    const uint8_t orientation = (tick & 1) ? 32 : 224;
    const uint16_t entry = AddUnit(NEST_UNIT_HUT, orientation);
    // Without a plan the hut stays in the chain unplaced, and Start places it when it lays the
    // plan out. The treasure house is looked up after AddUnit because that call may resize the
    // vector and move the entries.
    if (entry == kUnitNone || !plotMap) return;
    // Near the treasure house, under the footprint the plan gives huts when it is laid out.
    const NestUnit& treasure = units[0];
    // The offset is 12 to 15 from the treasure house: with its x at 40 and tick & 3 equal to 3,
    // the value handed to FindPlot is 52. The tick and the day vary it without a random draw.
    uint32_t x = static_cast<uint32_t>(treasure.x - static_cast<int32_t>(tick & 3) + 15);
    uint32_t y = static_cast<uint32_t>(treasure.y - static_cast<int32_t>(g_World.dayOfYear & 3) + 15);
    if (plotMap->FindPlot(x, y, kHutPlot, orientation, 0)) {
        plotMap->OccupyPlot(x, y, false, kHutPlot, orientation);
        units[entry].x = static_cast<uint8_t>(x);
        units[entry].y = static_cast<uint8_t>(y);
    }
}

void CPirateNest::Grow() {
    if (g_FleetManager.GetConvoy(convoy) || units.empty()) return;
    // Added in 32 bits and capped, since the 16-bit hoard would otherwise wrap: 65400 becomes
    // 65535. It comes before AddHut, so the new money already counts for the hut.
    hoard = static_cast<uint16_t>(std::min<uint32_t>(uint32_t{hoard} + 200, 0xFFFF));
    AddHut();
    CRandom random;
    random.SetSeed(g_World.tick);
    // True for strengthClass + 1 of the 16 possible values: one for class 0, four for class 3.
    if (strengthClass >= (random.Next() & 15)) {
        const uint32_t size = FleetSize(strengthClass);
        // Growth stops at one and a half times the class's fleet size, for class 1 at 8 + 4 = 12.
        // Ships built by the nest count here, as BuildShip gives them MERCHANT_NONE as former
        // owner.
        int32_t n = static_cast<int32_t>(size + size / 2);
        ForFleet(firstShip, [&](uint16_t, CShip& s) {
            if (s.formerOwner != 0) --n;
        });
        if (n > 0) {
            const uint16_t i =
                BuildShip(static_cast<uint8_t>(random.Next() & 3), false, 40u * (strengthClass & 3) + 50u);
            // The ship starts almost wrecked. LaunchRaid takes ships at full condition, so this
            // one must be mended before it can go raiding.
            if (i != SHIP_NONE) g_FleetManager.ships[i].condition = 1;
        }
    }
    // Half as likely as the ship above: strengthClass + 1 of 32 values. One call strengthens a
    // single tower, and a rebuild is tried when no plain tower is left in the chain.
    if (strengthClass >= (random.Next() & 31)) {
        for (uint16_t i : UsedChain(units))
            if (units[i].kind == NEST_UNIT_TOWER) {
                units[i].kind = NEST_UNIT_STRONG_TOWER;
                return;
            }
        // A destroyed tower among the first entries is built anew behind the treasure house.
        std::vector<bool> linked(units.size(), false);
        // Entries in use and entries on the free list are both marked. What stays unmarked is in
        // neither chain, which is how HitTower leaves a fallen tower.
        for (uint16_t i : UsedChain(units))
            linked[i] = true;
        for (uint16_t i = unitFreeHead, guard = 0; i < units.size() && guard++ <= units.size();
             i = units[i].next)
            linked[i] = true;
        // Setup puts the towers right behind the treasure house and there are at most three, so
        // they can't lie beyond entry 3.
        for (uint16_t i = 1; i <= 3 && i < units.size(); ++i) {
            if (linked[i] || !IsTower(units[i].kind)) continue;
            units[i].kind = NEST_UNIT_TOWER;
            // Counts as intact at half value. The entry keeps its old x and y, and goes in right
            // after entry 0: with 2 fallen, the chain 0, 4, 5 becomes 0, 2, 4, 5.
            units[i].damage = kRebuiltDamage;
            units[i].next = units[0].next;
            units[0].next = i;
            return;
        }
    }
}

void CPirateNest::Start() {
    CFleetManager& fm = g_FleetManager;
    if (units.empty() || finished) return;
    const uint32_t tick = g_World.tick;
    // The plan is laid out once; a later call with a plan present goes straight to the fleet.
    // Having a plan also makes ReinforceForTask decline.
    if (!plotMap) {
        plotMap = std::make_unique<CPlotMap>();
        plotMap->LoadTownSquare(GetPlanNumber());
        const PlotSite centre = plotMap->marketSquare;
        uint16_t prev = kUnitNone;
        // Walked by hand instead of through UsedChain because entries may be unlinked on the way;
        // `next` is saved first and `prev` is the last entry kept.
        for (uint16_t i = 0, guard = 0; i < units.size() && guard++ <= units.size();) {
            NestUnit& u = units[i];
            const uint16_t next = u.next;
            u.damage = 0;
            bool placed = false;
            uint32_t x = centre.x, y = centre.y;
            if (u.kind == NEST_UNIT_TREASURE) {
                placed = plotMap->FindPlot(x, y, kTreasurePlot, 0, 0);
                if (placed) plotMap->OccupyPlot(x, y, false, kTreasurePlot, 0);
            } else if (IsTower(u.kind)) {
                placed = plotMap->FindPlot(x, y, kTowerPlot, 0, 0);
                if (placed) {
                    plotMap->OccupyPlot(x, y, false, kTowerPlot, 0);
                    plotMap->MarkBuiltCells(x, y);
                } else {
                    // A tower without room becomes a hut. The hut test below is a separate `if` so
                    // that this entry is still handled there in the same pass.
                    u.kind = NEST_UNIT_HUT;
                }
            }
            if (u.kind == NEST_UNIT_HUT) {
                u.orientation = (i & 1) ? 224 : 32;
                // Spreads the huts from 3 below to 4 above the centre: with tick + i = 10 the
                // masked value is 2, so a centre of 40 gives 42. Using i gives neighbouring
                // entries different starting points.
                x = static_cast<uint32_t>(centre.x - static_cast<int32_t>((tick + i) & 7) + 4);
                y = static_cast<uint32_t>(centre.y - static_cast<int32_t>((i + tick / 16) & 7) + 4);
                placed = plotMap->FindPlot(x, y, kHutPlot, u.orientation, 0);
                if (placed) {
                    plotMap->OccupyPlot(x, y, false, kHutPlot, u.orientation);
                } else if (i != 0) {
                    // No room for the hut: the entry goes back to the free list.
                    units[prev].next = next;
                    // `prev` isn't moved on, so if the following hut fails too it is cut from the
                    // right entry. Entry 0 is exempt from this because the used chain has to start
                    // there.
                    u = NestUnit{0xFF, 0xFF, 0xFF, 0xFF, unitFreeHead, 0xFF, 0xFF};
                    unitFreeHead = i;
                    i = next;
                    continue;
                }
            }
            u.x = placed ? static_cast<uint8_t>(x) : 255;
            u.y = placed ? static_cast<uint8_t>(y) : 255;
            prev = i;
            i = next;
        }
    }
    // No ships sail out while a raid is still at sea, and without a valid site there is no
    // approach point to place them at.
    if (fm.GetConvoy(convoy) || site >= TOWN_SLOTS) return;
    if (firstMoored >= fm.shipCapacity) {
        // Nobody at home: a ship is built and left lying damaged at the nest.
        const uint16_t i = BuildShip(0, true, 40u * (strengthClass & 3) + 100u);
        // The ship is lowered to a quarter of its full condition, 400 giving 100, and the call
        // ends without a convoy.
        if (i != SHIP_NONE) fm.ships[i].condition = fm.ships[i].maxCondition / 4;
        return;
    }
    const std::vector<uint16_t> moored = ChainOf(firstMoored);
    firstMoored = SHIP_NONE;
    for (uint16_t i : moored)
        fm.ships[i].next = SHIP_NONE;
    const uint16_t leader = moored.front();
    // The list head is handed over as a local copy and stored back after success, so a failed
    // creation leaves the manager's head as it was.
    uint16_t head = fm.activeConvoysHead;
    CConvoy* c = fm.CreateConvoy(head, leader);
    if (!c) {
        // No convoy to be had: the ships stay at home.
        for (auto it = moored.rbegin(); it != moored.rend(); ++it) {
            fm.ships[*it].next = firstMoored;
            firstMoored = *it;
        }
        return;
    }
    fm.activeConvoysHead = head;
    const uint16_t ci = fm.ships[leader].convoy;
    for (size_t k = 0; k < moored.size(); ++k)
        fm.ships[moored[k]].next = k + 1 < moored.size() ? moored[k + 1] : SHIP_NONE;
    const uint8_t level = ShipyardLevelOfSeat();
    // Positions hold the map coordinate in the upper 16 bits: an approachX of 100 becomes 6553600.
    const int32_t ax = static_cast<int32_t>(static_cast<uint32_t>(townMapInfoTable[site].approachX) << 16);
    const int32_t ay = static_cast<int32_t>(static_cast<uint32_t>(townMapInfoTable[site].approachY) << 16);
    for (uint16_t i : moored) {
        CShip& s = fm.ships[i];
        s.convoy = ci;
        s.posX = ax;
        s.posY = ay;
        s.state = SHIP_PIRATE;
        s.currentTown = s.destinationTown = TOWN_NONE;
        // Type and class both raise the strength: type 2 in class 3 gets 2 * 4 * 20 + 50 = 210,
        // while type 0 stays at 50 in any class.
        s.ArmToStrength((s.type & 3u) * ((strengthClass & 3u) + 1u) * 20u + 50u, level);
        s.RecalcLoad();
    }
    c = fm.GetConvoy(ci);
    c->owner = MERCHANT_NONE;
    c->state = SHIP_PIRATE;
    c->town = TOWN_NONE;
    c->toTown = TOWN_NONE;
    c->RecalcSpeed();
    convoy = ci;
}

void CPirateNest::ReinforceForTask(uint16_t taskSite) {
    CFleetManager& fm = g_FleetManager;
    if (taskSite != site || plotMap || finished) return;
    // Moored ships alone are counted. With a target of 8 and 5 moored, three are built; on day 100
    // their types are 3, 2 and 1, as n counts down. The first failure ends the loop.
    int32_t n = static_cast<int32_t>(FleetSize(g_GameSettings.pirateLevel)) -
                static_cast<int32_t>(ChainOf(firstMoored).size());
    for (; n > 0; --n) {
        const uint8_t type = static_cast<uint8_t>((g_World.dayOfYear + n) & 3);
        if (BuildShip(type, true, 40u * (strengthClass & 3) + 100u) == SHIP_NONE) break;
    }
    (void)fm;
}

void CPirateNest::AfterHarbourBattle() {
    CFleetManager& fm = g_FleetManager;
    bool shipSurvived = false;
    if (CConvoy* c = fm.GetConvoy(convoy)) {
        // Listed before the convoy's heads are cleared, because the loop clears or replaces each
        // `next` and deletes the sunk ships.
        const std::vector<uint16_t> members = ChainOf(c->firstShip);
        c->firstShip = c->leader = SHIP_NONE;
        for (uint16_t i : members) {
            CShip& s = fm.ships[i];
            s.convoy = SHIP_NONE;
            s.next = SHIP_NONE;
            if (s.condition <= 0) {
                ViewNotify().ShipRemoved(i);
                fm.DeleteShip(i);
                continue;
            }
            ViewNotify().ShipStateChanged(i, s.state);
            shipSurvived = true;
            fm.ClearShipLinks(i);
            // Off the map. The survivor then goes to the head of the moored chain, in front of
            // ships that stayed at home.
            s.posX = s.posY = 0x7FFFFFFF;
            StopMoored(s, i);
            s.next = firstMoored;
            firstMoored = i;
        }
        fm.FreeConvoy(convoy);
    }
    convoy = SHIP_NONE;
    // Ships that took no part in the battle count as well, so one moored ship with any condition
    // left keeps the nest alive.
    for (uint16_t i : ChainOf(firstMoored))
        shipSurvived |= fm.ships[i].condition > 0;
    bool towerStands = false;
    for (uint16_t i : UsedChain(units))
        towerStands |= IsTower(units[i].kind) && units[i].damage < kIntactBelow;
    if (shipSurvived || towerStands) return;

    finished = 1;
    // PIRATE_NEST_SLOTS stands for not found in both variables; `empty` keeps the first free slot
    // met.
    uint32_t slot = PIRATE_NEST_SLOTS, empty = PIRATE_NEST_SLOTS;
    for (uint32_t k = 0; k < PIRATE_NEST_SLOTS; ++k) {
        if (fm.townAttacks[k].get() == this) slot = k;
        if (!fm.townAttacks[k] && empty == PIRATE_NEST_SLOTS) empty = k;
    }
    // Just the session of player 0 draws the numbers and sends the order. Seed and bits travel in
    // the command, so whoever carries it out has no need to draw them again.
    if (g_Session.localPlayerId == 0) {
        const uint32_t seed = static_cast<uint32_t>(crt::rand());
        const uint32_t bits = static_cast<uint32_t>(crt::rand());
        g_Session.SendCommand(MakeTownAttackCommand(empty, strengthClass, seed, bits));
    }
    for (uint32_t m = 0; m < g_World.merchantCount; ++m)
        if (CMerchant* merchant = g_World.GetMerchant(m); merchant && merchant->knownNestSite == site)
            merchant->knownNestSite = 255;
    plotMap.reset();
    for (uint32_t e = 0; e < g_EventQueue.GetCapacity(); ++e) {
        ScheduledEvent* ev = g_EventQueue.GetEvent(e);
        // Slot and site must both match, so a task against another nest that held the same slot
        // stays as it is.
        if (ev && ev->type == EREIGNIS_ELDERMANNAUFGABE && ev->U8(TASK_KIND) == TASK_DESTROY_NEST &&
            ev->U8(TASK_DATA) == slot && ev->U8(TASK_DATA + 1) == site)
            ev->SetU8(TASK_NEST_STATE, kTaskDone);
    }
}

bool CPirateNest::HitTower(uint32_t location, uint8_t x, uint8_t y) {
    uint16_t prev = 0;
    // Starts behind the treasure house, so `prev` is a real entry even for the first tower looked
    // at.
    for (uint16_t i = units.empty() ? kUnitNone : units[0].next, guard = 0;
         i < units.size() && guard++ <= units.size(); prev = i, i = units[i].next) {
        NestUnit& u = units[i];
        if (!IsTower(u.kind) || u.x != x || u.y != y) continue;
        // The first hit lifts any lower damage to 201 and later ones add 1, so the 49th leaves 249
        // and the 50th reaches 250 and fells the tower. Earlier damage makes no difference to that
        // count.
        u.damage = u.damage <= kIntactBelow ? kFirstHit : static_cast<uint8_t>(u.damage + 1);
        const bool shown = ViewNotify().ShownTown() == location;
        if (u.damage < kCollapsed) {
            if (shown) ViewNotify().ShownBuildingProgress(x, y, kCollapsed - u.damage, kCollapsed);
            return true;
        }
        // Fallen: out of the used chain, and not to be built on again.
        units[prev].next = u.next;
        // The entry isn't put on the free list, so AddUnit can't hand it out. Its kind and place
        // stay recorded, which is what Grow looks at.
        u.next = kUnitNone;
        if (shown) ViewNotify().ShownBuildingProgress(x, y, 0, kCollapsed);
        return false;
    }
    // No tower at that place gives the same answer as a fallen one.
    return false;
}
