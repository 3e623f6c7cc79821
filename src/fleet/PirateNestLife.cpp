// The life of a pirates' nest: its set-up with buildings and first ships, its clearing, the
// launch of a raid, and the outfitting of a pirate ship for sea.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "commands/GameSettings.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "events/ScheduledEvent.h"
#include "fleet/Encounters.h"
#include "fleet/FleetManager.h"
#include "fleet/PirateNest.h"
#include "world/Merchant.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

namespace {
// Entries added at a time when the free list is empty.
constexpr uint16_t kUnitGrowth = 32;
constexpr uint16_t kUnitNone = 0xFFFF;
constexpr uint16_t kStartHoard = 1000;
constexpr uint8_t kHutOrientation[3] = {224, 32, 224};
constexpr uint16_t kRaidMorale = 1792;
constexpr uint16_t kRaidConvoyKind = 2;
constexpr uint8_t kOffencePiracy = 4;
constexpr uint32_t kAccusationDelay = 768;
// Crew in percent of the full crew by the game's level (0, 1, other), with and without captain.
constexpr uint32_t kCrewWithCaptain[3] = {70, 85, 100};
constexpr uint32_t kCrewWithoutCaptain[3] = {50, 70, 90};

bool IsMerchantIndex(uint8_t m) {
    return m < g_World.merchantCount;
}

// The largest weapon kind the alderman's seat can fit, as the shipyards arm ships.
uint8_t LargestWeaponKind() {
    const CTown* t = g_World.aldermanSeatTown < g_World.GetTownCount()
                         ? g_World.GetTown(g_World.aldermanSeatTown)
                         : nullptr;
    // Shipyard levels above 2 count as 2, so the result lies between 2 and 4.
    return static_cast<uint8_t>(t ? 2 + std::min<uint32_t>(t->GetShipyardLevel(), 2) : 2);
}

void PlaceAt(CShip& s, uint8_t site) {
    // A nest without a valid site leaves the ship's position as it was. The shift puts the map
    // coordinate in the upper 16 bits.
    if (site >= TOWN_SLOTS) return;
    s.posX = static_cast<int32_t>(static_cast<uint32_t>(townMapInfoTable[site].approachX) << 16);
    s.posY = static_cast<int32_t>(static_cast<uint32_t>(townMapInfoTable[site].approachY) << 16);
}

// The n-th computer merchant in index order, or MERCHANT_NONE.
uint8_t NthComputerMerchant(uint32_t n) {
    for (uint32_t i = 0; i < g_World.merchantCount; ++i) {
        const CMerchant* m = g_World.GetMerchant(i);
        if (!m || m->aiKind == 0) continue;
        // n counts down over computer merchants alone: with such merchants at 3 and 5, n = 0 gives
        // 3, n = 1 gives 5 and n = 2 gives MERCHANT_NONE.
        if (n-- == 0) return static_cast<uint8_t>(i);
    }
    return MERCHANT_NONE;
}
} // namespace

// Takes the head of the free list, growing the vector first if need be. Growing can move the
// entries, so a reference to a unit must not be kept across this call.
uint16_t CPirateNest::AddUnit(uint8_t unitKind, uint8_t orientation) {
    // Any head at or beyond the size means an empty list. This covers 0 in a new nest, 16 from an
    // older save and kUnitNone at the end of the list.
    if (unitFreeHead >= units.size()) {
        const size_t old = units.size();
        // Indices must stay below 0xFFFF, the end mark of the chains.
        if (old + kUnitGrowth >= kUnitNone) return kUnitNone;
        units.resize(old + kUnitGrowth, NestUnit{0xFF, 0xFF, 0xFF, 0xFF, kUnitNone, 0xFF, 0xFF});
        // Links the new entries in order: growing from 16 to 48 gives 16, 17 and so on to 47,
        // which ends the list.
        for (size_t i = old; i < units.size(); ++i)
            units[i].next = static_cast<uint16_t>(i + 1 < units.size() ? i + 1 : kUnitNone);
        unitFreeHead = static_cast<uint16_t>(old);
    }
    const uint16_t index = unitFreeHead;
    NestUnit& u = units[index];
    // The next free entry has to be saved before the line below overwrites `next`.
    unitFreeHead = u.next;
    u = NestUnit{255, 255, 255, unitKind, kUnitNone, 0, orientation};
    // Entry 0 starts the chain itself and has nothing to be linked behind.
    if (index != 0) {
        // Appended at the end of the used chain, which starts at the treasure house.
        uint16_t last = 0;
        size_t guard = 0;
        while (units[last].next < units.size() && guard++ <= units.size())
            last = units[last].next;
        units[last].next = index;
    }
    return index;
}

// Returns a fully mended ship; Setup, Grow and Start lower its condition afterwards through the
// index. Nothing is linked until the ship exists, so a failure leaves both chains as they were.
uint16_t CPirateNest::BuildShip(uint8_t type, bool withCaptain, uint32_t armingValue) {
    CFleetManager& fm = g_FleetManager;
    uint16_t index = SHIP_NONE;
    CShip* s = fm.CreateShip(index, 0, SHIPKIND_OWNERLESS);
    if (!s) return SHIP_NONE;
    s->nextOfOwner = firstShip;
    firstShip = index;
    s->next = firstMoored;
    firstMoored = index;
    if (const CTown* yard = g_World.GetTownCount() > 0 ? g_World.GetTown(0) : nullptr)
        yard->InitShipSize(*s, type);
    else
        s->type = static_cast<uint8_t>(type & 3);
    s->ApplyWeaponSlotLayout();
    fm.AssignShipName(*s);
    s->RecalcLoad();
    s->ArmToStrength(armingValue, LargestWeaponKind());
    // A negative number of sailors is raised to 0 first, since the 16-bit cast would turn -1 into
    // 65535.
    s->crew = static_cast<uint16_t>(std::max<int32_t>(s->HireableSailors(), 0));
    s->RecalcLoad();
    s->condition = s->maxCondition;
    s->owner = MERCHANT_NONE;
    // Built by the pirates, not taken from a merchant.
    s->formerOwner = MERCHANT_NONE;
    // It lies at the nest, in no town's harbour.
    s->currentTown = s->destinationTown = TOWN_NONE;
    PlaceAt(*s, site);
    // The captain decides the ship's part in a raid: LaunchRaid picks its leader among ships with
    // an active captain and the followers among ships without one.
    if (withCaptain) s->captain = fm.CreatePirate(1);
    return index;
}

void CPirateNest::Setup(uint32_t seed, uint8_t strength, uint32_t bits) {
    // Kept within 0 to 3, which bounds the towers to three and the first ships to four.
    strengthClass = strength & 3;
    site = PickSite(seed);
    const uint8_t seaSide = site < TOWN_SLOTS ? townMapInfoTable[site].seaSide : 0;
    // These sea sides fix the kind at 1, and the other branch leaves 1 out: bits % 3 of 0, 1, 2
    // becomes 0, 2, 3. For example bits = 7 gives kind 2 and so plan 254 - 2 = 252.
    if (seaSide >= 3 && seaSide <= 5) {
        kind = 1;
    } else {
        kind = static_cast<uint8_t>(bits % 3);
        if (kind != 0) ++kind;
    }
    // The list must be empty here so that the treasure house gets entry 0, where the used chain
    // begins. The towers follow from entry 1 and the huts come last.
    units.clear();
    unitFreeHead = 0;
    AddUnit(NEST_UNIT_TREASURE, 0);
    for (uint8_t t = 0; t < strengthClass; ++t)
        AddUnit(NEST_UNIT_TOWER, 0);
    for (uint8_t o : kHutOrientation)
        AddUnit(NEST_UNIT_HUT, o);
    hoard = kStartHoard;
    // The first ships lie damaged at the nest and are mended there.
    const uint32_t value = 40u * strengthClass + 50u;
    for (uint32_t n = 0; n <= strengthClass; ++n) {
        uint8_t type = 1;
        if (n > 0) {
            // Two bits choose a type from 1 to 3: bits ending in 11 give 1 + 1 + 1 = 3. They are
            // then shifted out so the next ship uses fresh ones. The first ship is type 1 and has
            // the captain.
            type = static_cast<uint8_t>(1 + ((bits >> 1) & 1) + (bits & 1));
            bits >>= 2;
        }
        const uint16_t i = BuildShip(type, n == 0, value);
        if (i != SHIP_NONE) g_FleetManager.ships[i].condition = 1;
    }
    convoy = SHIP_NONE;
    finished = 0;
}

void CPirateNest::Clear() {
    CFleetManager& fm = g_FleetManager;
    plotMap.reset();
    units.clear();
    unitFreeHead = 0;
    hoard = 0;
    uint32_t guard = 0;
    // Goes over the whole fleet by the owner link before any moored ship is deleted, as that link
    // lives in the ships themselves.
    for (uint16_t i = firstShip; i < fm.shipCapacity && guard++ <= fm.shipCapacity;
         i = fm.ships[i].nextOfOwner) {
        fm.ships[i].changeMarks |= SHIPCHG_CONDITION;
        fm.ships[i].condition = 0;
    }
    if (fm.GetConvoy(convoy)) fm.FreeConvoy(convoy);
    convoy = SHIP_NONE;
    // Collected first, because the loop below clears `next` and deletes the ships while it runs.
    std::vector<uint16_t> moored;
    guard = 0;
    for (uint16_t i = firstMoored; i < fm.shipCapacity && guard++ <= fm.shipCapacity; i = fm.ships[i].next)
        moored.push_back(i);
    firstMoored = SHIP_NONE;
    for (uint16_t i : moored) {
        fm.ships[i].next = SHIP_NONE;
        fm.DeleteShip(i);
    }
    // Has to run before the site is reset below, or there would be nothing to compare the
    // merchants' knowledge with.
    for (uint32_t m = 0; m < g_World.merchantCount; ++m) {
        CMerchant* merchant = g_World.GetMerchant(m);
        if (merchant && site < TOWN_SLOTS && merchant->knownNestSite == site)
            merchant->knownNestByte = merchant->knownNestSite = 255;
    }
    site = kind = strengthClass = 255;
}

void CPirateNest::LaunchRaid(uint16_t shipCount, uint16_t budget) {
    CFleetManager& fm = g_FleetManager;
    if (fm.GetConvoy(convoy) || site >= TOWN_SLOTS) return; // a raid is out already
    const uint32_t now = g_World.tick;

    // The leader: the first full ship with a captain still in service.
    uint16_t leader = SHIP_NONE;
    // Points at the link that leads to the current ship, so the leader can be cut out whether it
    // is the first or a later one.
    uint16_t* link = &firstMoored;
    uint32_t guard = 0;
    while (*link < fm.shipCapacity && guard++ <= fm.shipCapacity) {
        CShip& s = fm.ships[*link];
        const PersonRecord* p = fm.GetPerson(s.captain);
        const bool active = p && p->IsActive();
        // Done for all moored ships, so the walk goes on after a leader is found.
        if (!active) fm.ReleasePirate(s.captain);
        if (leader == SHIP_NONE && active && s.condition >= s.maxCondition) {
            leader = *link;
            *link = s.next;
            s.next = SHIP_NONE;
            // The link already leads to the following ship, so moving on here would skip one.
            continue;
        }
        link = &s.next;
    }
    if (leader == SHIP_NONE) return;
    CShip& L = fm.ships[leader];

    if (IsMerchantIndex(L.formerOwner) && L.builtTick < now) {
        // A captured merchant ship is sold off instead: the news names a computer merchant as
        // the one who beat the pirate, and sometimes the former owner is accused of piracy.
        CRandom random;
        // Seeded with the game tick, so the same tick gives the same draws.
        random.SetSeed(now);
        uint32_t computers = 0;
        for (uint32_t i = 0; i < g_World.merchantCount; ++i)
            if (const CMerchant* m = g_World.GetMerchant(i); m && m->aiKind != 0) ++computers;
        // The count is tested first because a remainder by 0 isn't allowed; without computer
        // merchants no news is posted.
        const uint8_t chosen = computers ? NthComputerMerchant(random.Next() % computers) : MERCHANT_NONE;
        const PersonRecord* captain = fm.GetPerson(L.captain);
        if (const CMerchant* m = IsMerchantIndex(chosen) ? g_World.GetMerchant(chosen) : nullptr)
            PostPirateFoughtNews(*m, captain ? captain->firstName : 0, captain ? captain->familyName : 0);
        if (random.Next() % 10 == 0) {
            const CMerchant* former = g_World.GetMerchant(L.formerOwner);
            if (ScheduledEvent* e =
                    former ? g_EventQueue.Schedule(now + kAccusationDelay, EREIGNIS_ANKLAGE) : nullptr) {
                e->SetU8(8, L.formerOwner);
                e->SetU8(9, former->homeTown);
                e->SetU8(10, chosen);
                e->SetU8(11, former->homeTown);
                e->SetU32(12, now);
                e->SetU8(16, kOffencePiracy);
                e->SetU8(17, 0);
                e->SetU16(22, L.nameIndex);
            }
        }
        // The route and the links to other ships are cleared while the record is still there, then
        // the ship is deleted. The call ends here, so no raid sails this time.
        L.ClearRoute(leader);
        fm.ClearShipLinks(leader);
        L.changeMarks |= SHIPCHG_STATE;
        L.state = SHIP_LOST;
        L.condition = 0;
        L.sighted[0] = L.sighted[1] = L.pursuitTarget = SHIP_NONE;
        fm.DeleteShip(leader);
        return;
    }

    uint16_t head = fm.activeConvoysHead;
    CConvoy* c = fm.CreateConvoy(head, leader);
    if (!c) {
        // The leader was already taken out of the moored chain, so without a convoy it goes back
        // in at the head.
        L.next = firstMoored;
        firstMoored = leader;
        return;
    }
    fm.activeConvoysHead = head;
    const uint16_t ci = L.convoy;
    std::vector<uint16_t> members{leader};
    // A ship taken from a merchant that wasn't sold off above sails alone.
    if (!IsMerchantIndex(L.formerOwner)) {
        link = &firstMoored;
        guard = 0;
        // The leader counts towards shipCount, so 0 or 1 sends it by itself.
        while (*link < fm.shipCapacity && guard++ <= fm.shipCapacity && members.size() < shipCount) {
            CShip& s = fm.ships[*link];
            // Ships that have a captain stay moored and can lead a later raid.
            if (s.condition >= s.maxCondition && !fm.GetPerson(s.captain)) {
                members.push_back(*link);
                *link = s.next;
                continue;
            }
            link = &s.next;
        }
    }
    // Rebuilds the `next` chain with the leader first, because the members still carry links from
    // the moored chain.
    for (size_t k = 0; k < members.size(); ++k)
        fm.ships[members[k]].next = k + 1 < members.size() ? members[k + 1] : SHIP_NONE;

    for (uint16_t i : members) {
        CShip& s = fm.ships[i];
        PlaceAt(s, site);
        s.morale = static_cast<int16_t>(kRaidMorale);
        s.state = SHIP_PIRATE;
        s.privateer = 0;
        // Every ship is armed for the same budget.
        uint32_t shipBudget = budget;
        // The call writes the raised budget back, hence the copy: at level 4 it doubles 100 to
        // 200, and a shared variable would give the next ship 400.
        OutfitPirateShip(i, shipBudget);
        s.owner = MERCHANT_NONE;
        s.heading = 0;
        s.convoy = ci;
        s.tradeBalance = 0;
        s.ownerStat = 0;
        s.loadRatioSum = 0;
        s.voyageCount = 0;
        s.routeFlags = 0;
        s.tradeTown = s.baseTown = 0;
        fm.ClearShipLinks(i);
        s.velocity[0] = s.velocity[1] = 0;
        s.currentSpeed = 0;
        s.lastTown = 0;
        s.destinationTown = s.currentTown = TOWN_NONE;
        s.pursuitTarget = SHIP_NONE;
        s.ClearRoute(i);
        s.stateCounter = 0;
        s.departureTick = now;
        s.arrivalTick = 0x7FFFFFFF;
        s.sighted[0] = s.sighted[1] = SHIP_NONE;
        s.RecalcLoad();
    }
    c = fm.GetConvoy(ci);
    c->owner = MERCHANT_NONE;
    c->state = SHIP_PIRATE;
    c->kind = kRaidConvoyKind;
    c->stateCounter = 0;
    c->changeMarks = 0xFFFF;
    c->town = TOWN_NONE;
    c->fromTown = 0;
    c->toTown = TOWN_NONE;
    c->RecalcSpeed();
    // From here on GetConvoy finds the raid, which holds back further raids and the nest's growth.
    convoy = ci;
}

void StopMoored(CShip& ship, uint16_t index) {
    ship.velocity[0] = ship.velocity[1] = 0;
    ship.ClearRoute(index);
}

void OutfitPirateShip(uint16_t ship, uint32_t& budget) {
    CFleetManager& fm = g_FleetManager;
    CShip* s = fm.GetShip(ship);
    if (!s) return;
    if (budget == 0xFFFFFFFFu) {
        int64_t sum = 0, count = 0;
        for (uint16_t i = 0; i < fm.shipCapacity; ++i) {
            const CShip& o = fm.ships[i];
            // Unarmed ships are left out so they don't pull the average down: strengths 100, 0 and
            // 300 give 200. With no armed merchant ship the budget is 0.
            if (o.state == SHIP_FREE || !IsMerchantIndex(o.owner) || o.weaponStrength <= 0) continue;
            sum += o.weaponStrength;
            ++count;
        }
        budget = count ? static_cast<uint32_t>(sum / count) : 0;
    }
    s->armedSailors = 0;
    s->SetFlags(SHIPCHG_CREW);
    for (uint32_t g = 0; g < SHIP_GOODS; ++g) {
        s->cargo[g] = 0;
        s->avgPrice[g] = 0;
    }
    s->SetFlags(SHIPCHG_CARGO);
    s->extraLoadUnits = 0;
    s->SetFlags(SHIPCHG_CARGO);
    if (s->ticker > 0) --s->ticker;
    s->SetFlags(SHIPCHG_STATE);
    for (uint8_t& w : s->weaponSlots)
        w = SLOT_EMPTY;
    s->ApplyWeaponSlotLayout();
    // Read while cargo, weapon slots and armed sailors are emptied, so the weapons fitted below
    // don't lower it. It is used at the end for the armed sailors.
    const int32_t free = s->RecalcLoad();

    const uint32_t level = g_GameSettings.detail4;
    // Adds a quarter for each level: 100 stays 100 at level 0 and becomes 150 at level 2. The
    // product is formed in 64 bits so a large budget can't overflow before the division.
    budget = static_cast<uint32_t>((uint64_t{level} + 4) * budget / 4);
    s->ArmToStrength(budget, LargestWeaponKind());

    const uint32_t row = std::min<uint32_t>(level, 2);
    const uint32_t percent = fm.GetPerson(s->captain) ? kCrewWithCaptain[row] : kCrewWithoutCaptain[row];
    // Rounded up: a full crew of 25 at 70 percent gives (1750 + 99) / 100 = 18.
    const uint32_t crew = (s->MaxCrew() * percent + 99) / 100;
    s->crew = static_cast<uint16_t>(std::min<uint32_t>(crew, 0xFFFF));
    // Needs the new crew, which is its upper bound: free = 250 would give 25, but a crew of 18
    // limits it to 18. A negative value becomes 0.
    s->armedSailors = static_cast<uint16_t>(std::clamp<int32_t>(free / 10, 0, s->crew));
    s->RecalcLoad();
}
