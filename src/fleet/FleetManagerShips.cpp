// Ship creation, deletion and change of owner: every chain that names a ship stays consistent.
#include <algorithm>
#include <cstring>

#include "commands/GameCommand.h"
#include "commands/GameSettings.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/ViewNotify.h"
#include "world/World.h"

namespace {
constexpr uint32_t kTownSmallShipsOnly = 0x1;
// HoldShip stops counting here, so holdBack stays between 0 and 250.
constexpr uint8_t kMaxHoldBack = 250;

bool IsTown(uint32_t town) {
    return town < g_World.GetTownCount();
}

CMerchant* Merchant(uint8_t index) {
    return g_World.GetMerchant(index);
}

// An index that names no town gives false, so callers treat such a place as open to large ships.
bool TakesOnlySmallShips(uint32_t town) {
    const CTown* t = IsTown(town) ? g_World.GetTown(town) : nullptr;
    return t && (t->flags & kTownSmallShipsOnly);
}

// The next town, from h on, whose harbour takes large ships; h itself when none does.
uint8_t NextLargeHarbour(uint8_t h) {
    const uint32_t count = g_World.GetTownCount();
    if (count == 0) return h;
    // A start outside the town table begins at town 0. The loop takes at most one full circle:
    // with 24 towns and h = 23 closed to large ships, the next one tried is town 0.
    uint32_t t = h < count ? h : 0;
    for (uint32_t n = 0; n < count && TakesOnlySmallShips(t); ++n)
        t = (t + 1) % count;
    return static_cast<uint8_t>(t);
}

// The ship's ring of route stops goes back to the store. Every other ship naming a stop of the
// ring loses it too, so that no ship keeps an index into stops that are free again.
void ReleaseRouteStop(CShip& s) {
    if (g_RouteStore.GetStop(s.routeStop)) g_RouteStore.FreeRoute(s.routeStop, true);
    s.routeStop = SHIP_NONE;
}
} // namespace

namespace {
// Unlinks `index` from a chain of records linked through `next`, at most `count` steps; the
// removed record's link becomes `none`.
template <typename Record>
bool UnlinkFromChain(uint16_t& head, uint16_t index, Record* records, uint16_t count, uint16_t Record::*next,
                     uint16_t none) {
    // `link` points at the word that names the current record, be it the head or a record's own
    // link, so removing the first record needs no special case. The head must therefore be passed
    // as the real variable, not a copy.
    uint16_t* link = &head;
    uint32_t guard = 0;
    // Any index outside the array ends the chain, whatever end value the list uses; the guard
    // stops the walk if a damaged chain loops.
    while (*link < count && guard++ <= count) {
        if (*link == index) {
            *link = records[index].*next;
            records[index].*next = none;
            return true;
        }
        link = &(records[*link].*next);
    }
    return false;
}
} // namespace

// `next` is one link shared by the port, sea, free and held lists, the towns' construction and
// repair chains and the members of a convoy. A ship can be in just one of them at a time and must
// leave it before entering another.
bool CFleetManager::RemoveFromList(uint16_t& head, uint16_t index) {
    return UnlinkFromChain(head, index, ships.get(), shipCapacity, &CShip::next, SHIP_NONE);
}

// `nextOfOwner` is separate from `next`, so a ship stays in its merchant's chain while it moves
// between port, sea and yard.
bool CFleetManager::RemoveFromOwnerList(uint16_t& head, uint16_t ship) {
    return UnlinkFromChain(head, ship, ships.get(), shipCapacity, &CShip::nextOfOwner, SHIP_NONE);
}

bool CFleetManager::RemoveConvoyFromChain(uint16_t& head, uint16_t convoy) {
    return UnlinkFromChain(head, convoy, convoys.get(), convoyCapacity, &CConvoy::next, CONVOY_NONE);
}

// Takes the head of the free list, growing the array when the list is empty. On failure the result
// is null and `index` is SHIP_NONE. The returned pointer holds only until a later call grows the
// array again.
CShip* CFleetManager::CreateShip(uint16_t& index, uint8_t town, uint16_t kind) {
    index = SHIP_NONE;
    if (freeShipHead >= shipCapacity) {
        // Growth is refused above 65470 records, which keeps every index below 0xFFFF, the value
        // of an empty list head. Growing from 0 in steps of 64, the array ends at 65472.
        if (shipCapacity > 0xFFFF - FLEET_GROWTH - 1) return nullptr; // the index space is full
        const uint16_t newCapacity = static_cast<uint16_t>(shipCapacity + FLEET_GROWTH);
        std::unique_ptr<CShip[]> grown(new CShip[newCapacity]());
        if (shipCapacity)
            std::memcpy(static_cast<void*>(grown.get()), ships.get(), sizeof(CShip) * shipCapacity);
        // The new records form the free list in index order. The last one links to the new
        // capacity, which ends the list: growing from 64 to 128, record 127 names 128.
        for (uint16_t i = shipCapacity; i < newCapacity; ++i) {
            CShip& s = grown[i];
            s.next = static_cast<uint16_t>(i + 1);
            s.convoy = s.nextOfOwner = SHIP_NONE;
            s.xPrev = s.xNext = SHIP_NONE;
            s.state = SHIP_FREE;
        }
        // Must come before the capacity is raised, since the old capacity is the index of the
        // first new record.
        freeShipHead = shipCapacity;
        shipCapacity = newCapacity;
        // The old array goes away here. References to ships taken before a call that may create
        // one are stale afterwards and have to be fetched again by index.
        ships = std::move(grown);
        ViewNotify().ShipCapacityChanged(shipCapacity);
    }
    index = freeShipHead;
    CShip& s = ships[index];
    // The free list moves on before the switch below reuses `next` for the ship's new list.
    freeShipHead = s.next;
    // A damaged save can list a sailing ship as free: its route goes with the old record.
    s.FreeRouteQuietly();
    s.Init();
    s.holdBack = 0;
    switch (kind) {
    case SHIPKIND_NEW_BUILD: {
        s.state = SHIP_BUILDING;
        if (CTown* t = IsTown(town) ? g_World.GetTown(town) : nullptr) {
            uint16_t* link = &t->constructionChain;
            uint32_t guard = 0;
            while (*link < shipCapacity && guard++ <= shipCapacity)
                link = &ships[*link].next;
            *link = index;
        }
        // The record still has to be closed off as the new tail, as the ship joins behind all
        // others under construction. Without a valid town it is in no list at all.
        s.next = SHIP_NONE;
        break;
    }
    case SHIPKIND_IN_PORT:
        s.state = SHIP_IDLE;
        s.next = portShipsHead;
        portShipsHead = index;
        break;
    case SHIPKIND_SECOND_HAND: {
        const uint32_t tick = g_World.tick;
        s.state = SHIP_BOUGHT;
        // The age in days is the tick within the day plus the ship index, so it varies without a
        // random draw. At tick 100000 with index 10 it is 160 + 10 = 170 days, giving 100000 -
        // 43520 = 56480.
        s.builtTick = tick - 256 * ((tick % 256) + index);
        s.next = portShipsHead;
        portShipsHead = index;
        break;
    }
    // Ownerless ships enter no list; the caller has to link them. Their age runs from 0 to 1020
    // days in steps of four.
    case SHIPKIND_OWNERLESS:
        s.state = SHIP_PIRATE;
        s.builtTick = g_World.tick - 1024 * (g_World.tick % 256);
        s.nextOfOwner = s.next = SHIP_NONE;
        break;
    default:
        s.state = SHIP_WEATHER;
        s.convoy = s.nextOfOwner = s.next = SHIP_NONE;
        break;
    }
    s.PlaceInTown(town);
    s.tradeTown = town;
    return &s;
}

// Strips the ship of everything that names it, then frees the record or, while holds remain, parks
// it on the held list so that its index is not reused.
void CFleetManager::DeleteShip(uint16_t index) {
    if (index >= shipCapacity) return;
    ViewNotify().ShipRemoved(index);
    CShip& s = ships[index];
    s.ClearRoute(index);
    ReleasePirate(s.captain);
    s.captain = SHIP_NONE;
    if (IsXLinked(index))
        ClearShipLinks(index);
    else
        s.xPrev = s.xNext = SHIP_NONE;
    ReleaseRouteStop(s);

    uint32_t guard = 0;
    // The record is free already. Pushing it again would make the list loop: a head record 5 would
    // get 5 as its own next.
    for (uint16_t f = freeShipHead; f < shipCapacity && guard++ <= shipCapacity; f = ships[f].next)
        if (f == index) return;
    // A held record is deleted already; linking it a second time would corrupt both lists.
    guard = 0;
    for (uint16_t f = heldShipHead; f < shipCapacity && guard++ <= shipCapacity; f = ships[f].next)
        if (f == index) return;

    s.state = SHIP_FREE;
    if (CMerchant* m = Merchant(s.owner)) {
        RemoveFromOwnerList(m->firstShip, index);
        s.owner = MERCHANT_NONE;
        m->PruneShipGroupLists();
    } else {
        for (auto& nest : townAttacks)
            if (nest) nest->RemoveFromFleet(index);
        s.owner = MERCHANT_NONE;
    }
    s.nextOfOwner = SHIP_NONE;

    // A ship is in one `next` list at most, so the search ends at the first hit. Convoy members
    // are found in none of these and are unlinked through their convoy below.
    bool found = RemoveFromList(portShipsHead, index) || RemoveFromList(seaShipsHead, index);
    for (uint32_t t = 0; !found && t < g_World.GetTownCount(); ++t) {
        CTown* town = g_World.GetTown(t);
        found = RemoveFromList(town->constructionChain, index) || RemoveFromList(town->repairChain, index);
    }
    // A convoy left without ships is not freed here; ConvoyStep does that when it next reaches it
    // in the active list.
    if (CConvoy* c = GetConvoy(s.convoy)) {
        RemoveFromList(c->firstShip, index);
        s.convoy = SHIP_NONE;
        c->RecalcSpeed();
    }
    if (s.holdBack > 0) {
        s.next = heldShipHead;
        heldShipHead = index;
    } else {
        s.next = freeShipHead;
        freeShipHead = index;
    }
}

void CFleetManager::SendSailOrder(uint16_t ship, uint8_t town) {
    GameCommand c;
    c.type = CMD_SAIL_SHIP;
    c.params[0] = ship;
    c.params[1] = town;
    c.Execute();
}

void CFleetManager::ChangeShipOwner(uint16_t ship, uint8_t newOwner, int32_t gain, int32_t cost,
                                    uint8_t town) {
    // The test relies on the order of the state values: SHIP_LOST and all states above it refuse a
    // change of owner.
    if (ship >= shipCapacity || ships[ship].state >= SHIP_LOST) return;
    const uint8_t oldOwner = ships[ship].owner;
    CMerchant* old = Merchant(oldOwner);
    CMerchant* buyer = Merchant(newOwner);
    // The gain is paid only if the ship really hung in the old owner's chain. The former owner is
    // remembered only when no merchant takes the ship over.
    if (old && RemoveFromOwnerList(old->firstShip, ship)) {
        old->cash += gain;
        old->totalMiscIncome += gain;
        ships[ship].formerOwner = buyer ? MERCHANT_NONE : oldOwner;
    }
    if (old) {
        // The windows that show the ship as the old owner's let go of it.
        ViewNotify().ShipRemoved(ship);
        ships[ship].owner = MERCHANT_NONE;
        old->PruneShipGroupLists();
    }

    if (buyer) {
        CShip& s = ships[ship];
        s.owner = newOwner;
        s.nextOfOwner = buyer->firstShip;
        buyer->firstShip = ship;
        uint8_t h = buyer->homeTown;
        if ((s.type & 3) >= 2) h = NextLargeHarbour(h);
        buyer->cash -= cost;
        buyer->totalMiscExpenses += cost;
        if (CConvoy* c = GetConvoy(s.convoy)) {
            // The convoy follows its leader's owner. It gets a new order only if it has no valid
            // destination, and the convoy is looked up again because executing the order may have
            // changed it.
            if (c->leader == ship) {
                c->owner = newOwner;
                if (!IsTown(c->toTown)) {
                    const uint8_t h2 = (c->kind & 4) ? NextLargeHarbour(h) : h;
                    SendSailOrder(ship, h2);
                    c = GetConvoy(ships[ship].convoy);
                    if (c) c->kind &= static_cast<uint16_t>(~2u);
                }
            } else if (c->owner != newOwner) {
                SendSailOrder(ship, h);
            }
        } else if (!IsTown(s.currentTown) && !IsTown(s.destinationTown)) {
            SendSailOrder(ship, h);
        }
        // Fetched anew, since a sail order may have run in between.
        CShip& t = ships[ship];
        t.routeFlags &= static_cast<uint8_t>(~3u);
        ReleaseRouteStop(t);
        // PortStep does nothing for a ship in SHIP_BOUGHT, so it must turn idle to take part in
        // port life.
        if (t.state == SHIP_BOUGHT) t.state = SHIP_IDLE;
        t.SetFlags(0x420);
        t.tradeBalance = 0;
        t.ownerStat = 0;
        t.routeFlags = 0;
        t.baseTown = h;
        t.stateCounter = 0;
        return;
    }
    if (!IsTown(town)) return;

    // Taken by pirates: the ship joins the nest nearest to the town.
    int16_t tx, ty;
    GetTownAnchor(town, tx, ty);
    int32_t best = -1;
    int64_t bestDistance = 0;
    for (uint32_t i = 0; i < PIRATE_NEST_SLOTS; ++i) {
        const CPirateNest* nest = townAttacks[i].get();
        if (!nest || nest->site >= TOWN_SLOTS) continue;
        const int64_t dx = townMapInfoTable[nest->site].approachX - tx;
        const int64_t dy = townMapInfoTable[nest->site].approachY - ty;
        // Squared distances are enough for comparing and need no root; on a tie the lower slot
        // wins.
        const int64_t d = dx * dx + dy * dy;
        if (best < 0 || d < bestDistance) best = static_cast<int32_t>(i), bestDistance = d;
    }
    // Checked apart from `best`, which also stays -1 when nests exist but none has a valid site.
    // Slot 0 is filled only if every slot is empty.
    bool anyNest = false;
    for (const auto& nest : townAttacks)
        anyNest = anyNest || nest != nullptr;
    if (!anyNest) {
        // With no nest anywhere, the pirates who took the ship found one.
        townAttacks[0] = std::make_unique<CPirateNest>();
        townAttacks[0]->Setup(ship % 40u, g_GameSettings.pirateLevel, g_World.tick + ship + town);
        best = 0;
    }
    if (best >= 0) townAttacks[best]->AppendToFleet(ship);

    RoutePoint target{tx, ty};
    if (g_SeaNavigation && town < g_SeaNavigation->cruisePoints.size() &&
        !g_SeaNavigation->cruisePoints[town].empty()) {
        const NavCell c = g_SeaNavigation->cruisePoints[town][0];
        target = {static_cast<int16_t>(CellToMap(c.x)), static_cast<int16_t>(CellToMap(c.y))};
    }
    CShip& s = ships[ship];
    s.PlanRoute(TOWN_NONE, target.x, target.y, ship);
    s.SetFlags(SHIPCHG_OWNER);
    s.stateCounter = 0;
    s.owner = MERCHANT_NONE;
    // PortStep counts out the harbour time for a leaving ship in the port list. ShipPutToSea then
    // finds no merchant and makes it SHIP_PIRATE, and SeaStep gives it a convoy of its own.
    s.state = SHIP_LEAVING;
}

uint16_t CFleetManager::SpawnShip(uint16_t& typeWord, int32_t strength, uint8_t town, uint8_t merchant) {
    // `typeWord` is a reference, so the caller sees the reduction of types 2 and 3 to 1.
    if (TakesOnlySmallShips(town) && (typeWord & 2)) typeWord = 1;
    uint16_t index;
    if (!CreateShip(index, town, SHIPKIND_IN_PORT)) return SHIP_NONE;
    CShip& s = ships[index];
    if (const CTown* yard = IsTown(town) ? g_World.GetTown(town) : nullptr)
        yard->InitShipSize(s, typeWord);
    else
        s.type = static_cast<uint8_t>(typeWord & 3);
    s.ApplyWeaponSlotLayout();
    if (strength > 0) {
        s.RecalcLoad();
        const CTown* t = IsTown(town) ? g_World.GetTown(town) : nullptr;
        // Shipyard level 0 gives 2, level 1 gives 3, level 2 or more gives 4; without a town it is
        // 2.
        const uint8_t largest =
            static_cast<uint8_t>(t ? 2 + std::min<uint32_t>(t->GetShipyardLevel(), 2) : 2);
        s.ArmToStrength(static_cast<uint32_t>(strength), largest);
        // Each extension is followed by arming afresh. The loop ends at level 2 even if the wanted
        // strength is not reached.
        while (s.weaponStrength < strength && s.level < 2) {
            s.Extend(1);
            s.ArmToStrength(static_cast<uint32_t>(strength), largest);
        }
    }
    s.condition = s.maxCondition;
    s.owner = merchant;
    s.SetFlags(SHIPCHG_CARGO);
    CMerchant* m = Merchant(merchant);
    if (m) {
        s.nextOfOwner = m->firstShip;
        m->firstShip = index;
        // A human merchant's ship is based in the home town, a computer merchant's where it was
        // spawned.
        s.baseTown = m->aiKind == 0 ? m->homeTown : town;
    }
    s.state = SHIP_ENTERING;
    s.crew = g_ShipMinCrew[s.type & 3];
    s.RecalcLoad();
    s.ApplyWeaponSlotLayout();
    s.morale = 1792;
    AssignShipName(s);
    const CTown* t = IsTown(town) ? g_World.GetTown(town) : nullptr;
    // The age is two to five years plus a small spread. With type 1, a consumption byte of 40,
    // town 3 and index 6 it is 44 + 365 * 4 = 1504 days.
    const uint32_t days = typeWord + (t ? (static_cast<uint32_t>(t->consumedToday[3]) & 0xFF) : 0) + town +
                          365 * ((index % 4) + 2);
    s.builtTick = g_World.tick - 256 * days;
    if (m) m->activeShips = static_cast<uint16_t>(m->activeShips + 1);
    return index;
}

// Leaves `next` alone: the caller moves the ship from the port list to the sea list, as PortStep
// does.
void CFleetManager::ShipPutToSea(CShip& ship, uint16_t index) {
    ship.departureTick = g_World.tick;
    ship.RecalcLoad();
    ship.SetOut();
    ship.SetFlags(0x28);
    ship.state = SHIP_AT_SEA;
    ship.stateCounter = 0;
    ship.currentTown = TOWN_NONE;
    int64_t sum = 0;
    if (IsTown(ship.destinationTown)) {
        CTown* t = g_World.GetTown(ship.destinationTown);
        for (uint32_t g = 0; g < SHIP_GOODS; ++g)
            if (ship.cargo[g] > 0) {
                t->incoming[g] += ship.cargo[g];
                t->incomingAll[g] += ship.cargo[g];
                sum += ship.cargo[g];
            }
    }
    InsertShipByX(index, seaShipsHead);
    // The mean load is loadRatioSum divided by voyageCount: 300 units in a capacity of 400 add
    // 0.75. Without a destination town the sum is 0, yet the voyage still counts.
    if (Merchant(ship.owner)) {
        const float r =
            ship.capacity != 0 ? static_cast<float>(sum) / static_cast<float>(ship.capacity) : 0.0f;
        // The merchant's own load-ratio statistics come with the merchant's fleet figures.
        ship.loadRatioSum += r;
        ship.voyageCount = static_cast<uint16_t>(ship.voyageCount + 1);
        ViewNotify().ShipRouteDropped(index);
    } else {
        ship.state = SHIP_PIRATE;
    }
}

void CFleetManager::ReleaseShipAtSea(uint16_t index) {
    if (index >= shipCapacity) return;
    // Done before the ship becomes the list head, so that the neighbour passed in is another ship
    // and not itself. `next` is overwritten below, so the ship must be out of any other list.
    InsertShipByX(index, seaShipsHead);
    CShip& s = ships[index];
    s.RecalcLoad();
    s.next = seaShipsHead;
    seaShipsHead = index;
    s.currentTown = TOWN_NONE;
}

bool CFleetManager::DetachShip(uint16_t index) {
    if (index >= shipCapacity) return true;
    ClearShipLinks(index);
    RemoveFromList(seaShipsHead, index);
    ships[index].next = SHIP_NONE;
    uint32_t guard = 0;
    // Only the single ships at sea are searched for sightings, not the members of convoys.
    for (uint16_t i = seaShipsHead; i < shipCapacity && guard++ <= shipCapacity; i = ships[i].next)
        for (uint16_t& o : ships[i].sighted)
            if (o == index) o = SHIP_NONE;
    ViewNotify().ShipRouteDropped(index);
    return true;
}

void CFleetManager::UnlinkFromPortList(uint16_t index) {
    if (index < shipCapacity) RemoveFromList(portShipsHead, index);
}

// Each ship on the renamed stop moves along, so ships sharing a route keep valid indices.
void CFleetManager::RelinkRouteStop(uint16_t oldStop, uint16_t newStop) {
    for (uint16_t i = 0; i < shipCapacity; ++i)
        if (ships[i].routeStop == oldStop) ships[i].routeStop = newStop;
}

void CFleetManager::HoldShip(uint16_t index) {
    if (index < shipCapacity && ships[index].holdBack < kMaxHoldBack) ++ships[index].holdBack;
}

// Drops one hold, then sweeps the whole held list and frees each record whose count is zero. A
// live ship is not in that list, so for it only the count changes.
void CFleetManager::ReleaseHeldShip(uint16_t index) {
    if (index < shipCapacity && ships[index].holdBack > 0) --ships[index].holdBack;
    uint16_t* link = &heldShipHead;
    uint32_t guard = 0;
    while (*link < shipCapacity && guard++ <= shipCapacity) {
        const uint16_t i = *link;
        if (ships[i].holdBack == 0) {
            *link = ships[i].next;
            ships[i].next = freeShipHead;
            freeShipHead = i;
        } else {
            link = &ships[i].next;
        }
    }
}
