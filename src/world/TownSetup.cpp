// Towns entering the world: the founding record, the growth of the town arrays, and the
// economic, shipyard and building set-up of a new town or settlement.
#include "world/TownSetup.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "commands/MapDefinition.h"
#include "events/EventQueue.h"
#include "fleet/PrinceRelations.h"
#include "fleet/SeaNavigation.h"
#include "world/NameLists.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/ViewNotify.h"
#include "world/World.h"

// Turns a founding record into a working town. MakeFoundingRecord packs one map slot into a
// record, and CWorld::AddTown grows the town arrays when needed, copies the identity fields and
// then sets up council, captains, shipyard, buildings and economy in that order. SetUpTown gives
// the businesses their base values and then splits: at game set-up the staff decides the number of
// citizens and a trial day yields the stock thresholds, while a settlement gets small fixed
// numbers. The event queue is shared by the towns, so a mayor election is placed around those
// already queued.
const uint16_t g_BusinessRateFactor[21] = {1024, 1024, 1024, 1024, 2048, 942,  1638, 2048, 1229, 1331, 1638,
                                           1229, 1536, 1024, 1024, 1229, 4096, 1024, 1024, 1024, 1024};

namespace {
// Bits 0 to 16 of the two business masks stand for businesses 4 to 20, which together with the
// first four fill the 21 entries of the factor table.
constexpr uint32_t kBusinessBits = 17;
constexpr uint32_t kFirstFoundedBusiness = 4;
constexpr uint32_t kElectionSpacing = 4;   // days kept free around another town's election
constexpr uint32_t kElectionStep = 9;      // days moved on when the day is taken
constexpr uint32_t kElectionLead = 2560;   // an election less than ten days ahead waits a year
constexpr uint32_t kSettlementAge = 46080; // 180 days until the settlement's market opens
constexpr int32_t kSetUpStock = 1000000;
constexpr int32_t kInitialSwords = 300;
constexpr int32_t kInitialBows = 200;

// Ship-type rows of the yard's experience thresholds, in units of 2800.
constexpr uint32_t kYardThresholds[4][4] = {
    {0, 100, 300, 1050},
    {0, 100, 600, 900},
    {0, 200, 400, 800},
    {300, 500, 600, 1200},
};

// The product is formed in 32 bits before the division, so fractions are cut off once: a base of
// 768 with factor 1229 gives 943872 / 1024 = 921. The modulo keeps a business number outside the
// table from reading past it.
uint32_t RateOf(const TownBusiness& b) {
    return static_cast<uint32_t>(b.baseValue) * g_BusinessRateFactor[b.business % 21] / 1024;
}

// Compares days of the year, as ScheduleMayorElection stores them at payload offset 8. With a
// spacing of 4, an election on day 100 blocks days 97 to 103.
bool ElectionDayTaken(uint32_t day) {
    // A broken chain must not hang the set-up: the walk ends after as many steps as slots.
    uint32_t steps = 0;
    for (uint16_t s = g_EventQueue.GetHead(); steps < 0x10000; ++steps) {
        const ScheduledEvent* e = g_EventQueue.GetEvent(s);
        if (!e) break;
        if (e->type == EREIGNIS_BM_WAHL) {
            const uint32_t other = e->U16(8);
            const uint32_t gap = other > day ? other - day : day - other;
            if (gap < kElectionSpacing) return true;
        }
        s = e->next;
    }
    return false;
}

// The first candidate day comes from the town index and the drawn value: index 5 and a drawn value
// of 100 give 15 + 100 + 3 = day 118, and if that is taken, day 127 is tried next. If no day is
// free, 365 steps of 9 lead back to the first candidate, which is then used in spite of the clash.
void ScheduleMayorElection(const CTown& town, uint32_t secondary) {
    const CWorld& w = g_World;
    uint32_t h = (town.index * 3u + (secondary >> 22) + 3u) % DAYS_PER_YEAR;
    // Every day is tried at most once, since 9 and 365 have no common divisor.
    for (uint32_t tries = 0; tries < DAYS_PER_YEAR && ElectionDayTaken(h); ++tries)
        h = (h + kElectionStep) % DAYS_PER_YEAR;
    // The sum is kept in 64 bits so that a late year cannot wrap into an early tick. A due time
    // beyond 32 bits leaves the town without a queued election.
    uint64_t due = (static_cast<uint64_t>(w.year) * DAYS_PER_YEAR + h) * TICKS_PER_DAY;
    if (due < static_cast<uint64_t>(w.tick) + kElectionLead) due += TICKS_PER_YEAR;
    if (due > 0xFFFFFFFFu) return;
    ScheduledEvent* e = g_EventQueue.Schedule(static_cast<uint32_t>(due), EREIGNIS_BM_WAHL);
    if (!e) return;
    const GameDate date = GetDateFromTick(static_cast<uint32_t>(due));
    // Offset 8 must hold the day of the year, because ElectionDayTaken reads it there when the
    // next town looks for a day.
    e->SetU16(8, static_cast<uint16_t>(h));
    e->SetU8(14, town.index);
    e->SetU8(15, date.day);
    e->SetU8(16, date.month);
}
} // namespace

// A slot outside the map gives the default record, all zero. Otherwise the map's own flag bits are
// kept and 0x20 is added, with 0x80 on top for a selectable slot.
TownFoundingRecord MakeFoundingRecord(const CMapDefinition& map, uint32_t slot, uint32_t drawn) {
    TownFoundingRecord r;
    if (slot >= MAP_SLOTS) return r;
    const uint8_t f = map.flags[slot];
    r.flags = f | 0x20u | ((f & MAP_FLAG_SELECTABLE) ? 0x80u : 0u);
    r.businesses = map.productionA[slot];
    // The shift keeps the low ten bits of the drawn value, above the business and whaling bits:
    // 5000 becomes 904. ScheduleMayorElection takes them out again with the opposite shift.
    r.secondary = map.productionB[slot] | (drawn << 22);
    r.letter = map.townRecord[slot];
    r.region = map.group[slot];
    r.index = static_cast<uint8_t>(slot);
    r.initial = 1;
    return r;
}

// Sets up the town at the record's index. An index below townCount sets up that existing entry
// again without growing anything. False means that nothing in the world has changed, since both
// range checks and both allocations come before the first write.
bool CWorld::AddTown(const TownFoundingRecord& r) {
    // The index and letter come from a command: both address fixed tables.
    if (r.index >= MAX_TOWNS || r.letter >= TOWN_SLOTS) return false;
    const uint32_t oldCount = townCount;
    const bool isNew = r.index >= townCount;
    if (isNew) {
        // The arrays grow to the index itself, not by one: with 3 towns and index 5 there are 6
        // entries afterwards, and entries 3 and 4 are blank towns that carry just their index.
        const uint32_t n = r.index + 1u;
        std::unique_ptr<CTown[]> newTowns(new (std::nothrow) CTown[n]);
        std::unique_ptr<CPrinceRelations[]> newPrince(new (std::nothrow) CPrinceRelations[n]);
        if (!newTowns || !newPrince) return false;
        for (uint32_t t = 0; t < oldCount; ++t) {
            towns[t].MoveTo(newTowns[t]);
            // The relations array may not exist yet; the new entries then keep their defaults and
            // get just the town number.
            if (princeRelations) {
                newPrince[t] = std::move(princeRelations[t]);
                princeRelations[t] = CPrinceRelations{};
            }
            newPrince[t].town = static_cast<uint8_t>(t);
        }
        for (uint32_t t = oldCount; t < n; ++t) {
            newTowns[t].index = static_cast<uint8_t>(t);
            newPrince[t].town = static_cast<uint8_t>(t);
        }
        towns = std::move(newTowns);
        princeRelations = std::move(newPrince);
        townCount = n;
    }

    // This reference must be taken after the growth, because the old array is gone by then. The
    // identity fields come before the set-up calls, which read the region for the buildings and
    // the index for the business slots.
    CTown& t = towns[r.index];
    t.flags = r.flags;
    t.index = r.index;
    t.letter = r.letter;
    townLetters[r.index] = r.letter;
    g_NameLists.BindTownSlot(r.index, r.letter);
    t.region = r.region;
    townRegions[r.index] = r.region;
    // The river flag comes from the town data table and must follow the assignment of the record's
    // flags, which would wipe it.
    if (townMapInfoTable[r.letter].onRiver) t.flags |= TOWN_RIVER;

    // The masks are scaled by the letter plus one, so letter 0 passes them unchanged. The products
    // are unsigned and may wrap at 32 bits.
    t.SetUpCouncil(r.initial != 0, r.businesses * (r.letter + 1u), r.secondary * (r.letter + 1u));
    // The first call adds an inactive record, a captain with a wage, and the second an active one,
    // a pirate. Both go to the front of the same chain, so the pirate ends up first.
    t.AddNewCaptain(0);
    t.AddNewCaptain(1);

    t.SetUpShipyardAndBuildings(r.initial != 0);
    t.SetUpTown(r.initial != 0, r.businesses, r.secondary);

    if (t.flags & TOWN_HANSEATIC) ScheduleMayorElection(t, r.secondary);
    if (r.initial == 0) {
        // The event carries the town index at offset 12 and the founding tick at offset 20. If the
        // queue has no room, the town is still added, without this event.
        if (ScheduledEvent* e = g_EventQueue.Schedule(tick + kSettlementAge, EREIGNIS_DARLEHENGEBERCONTROL)) {
            e->SetU32(8, 0);
            e->SetU32(12, r.index);
            e->SetU32(16, 0);
            e->SetU32(20, tick);
        }
    }

    // Runs last, when the town is fully set up. The old count is passed on because the growth may
    // have added several entries, not just this one.
    if (isNew) {
        // The navigation and sea maps' town tables follow the world.
        ViewNotify().TownAdded();
        if (r.initial == 0 && g_SeaNavigation) g_SeaNavigation->AddTownRoutes(r.letter);
        ExtendDistances(oldCount);
    }
    return true;
}

// Moves the whole town and then puts a default one in its place, so the old entry holds nothing of
// the moved town when its array is freed.
void CTown::MoveTo(CTown& target) {
    target = std::move(*this);
    *this = CTown();
}

// Gives the counters small non-zero starting values and the thresholds the rising row 1, 2, 3, 4.
// A settlement keeps these thresholds through its set-up, whereas the initial set-up computes its
// own. The town's index must be set before, as it is copied into each business slot.
void CTown::ResetForFounding() {
    for (int g = 0; g < kGoodCount; ++g) {
        goods.demand[g] = 1;
        goods.produced[g] = 1;
        consumedToday[g] = 1;
        for (int k = 0; k < 4; ++k)
            thresholds[g][k] = k + 1;
    }
    arrivals = 0;
    hiredShip = 0xFFFF;
    tradeTax = 40;
    std::memset(beggarDeltas, 0, sizeof beggarDeltas);
    for (uint32_t i = 0; i < kTownBusinessCount; ++i) {
        TownBusiness& b = slots[i];
        b.business = static_cast<uint8_t>(i);
        b.town = index;
        b.reserve = 0;
        b.leaveFraction = 0.0f;
    }
    auctionEvent = 0xFFFF;
    for (int16_t& s : satisfaction)
        s = 50;
}

// Experience rises by 28000 a year from 1350 and reaches its cap of 1400000 in 1400, so the two
// branches meet without a jump. A settlement passes 0 and starts with none.
void CTown::SetUpShipyard(uint32_t yearValue) {
    ResetShipyard();
    if (yearValue > 1400)
        experience = 1400000;
    else if (yearValue >= 1350)
        experience = (yearValue - 1350) * 28000;
    else
        experience = 0;
    // The level is the number of thresholds reached, less one. In 1370 experience is 560000, or
    // 200 units: the first three rows have two thresholds reached and get level 1. The last row
    // starts at 300 units, so it gets -1.
    for (int k = 0; k < 4; ++k) {
        int32_t passed = 0;
        for (uint32_t threshold : kYardThresholds[k])
            if (experience >= threshold * 2800) ++passed;
        buildLevel[k] = static_cast<int8_t>(std::min(passed - 1, 3));
        sizeBonus[k] = 0;
    }
}

void CTown::SetUpShipyardAndBuildings(bool initial) {
    SetUpShipyard(initial ? g_World.year : 0);
    SetUpBuildings(region);
}

// Expects a town whose index, region and flags are set. The steps build on each other: base values
// first, then whaling, which changes the fishery, then rates and staff, which are derived from the
// base values.
void CTown::SetUpTown(bool initial, uint32_t businesses, uint32_t secondary) {
    ResetForFounding();
    for (uint32_t i = 0; i < kFirstFoundedBusiness; ++i)
        slots[i].baseValue = BUSINESS_BASE_FULL;
    // The full mask wins when a business is set in both masks. A business in neither gets base 0,
    // and with it rate 0 and no staff.
    for (uint32_t i = 0; i < kBusinessBits; ++i) {
        uint16_t base = 0;
        if (businesses & (1u << i))
            base = BUSINESS_BASE_FULL;
        else if (secondary & (1u << i))
            base = BUSINESS_BASE_REDUCED;
        slots[kFirstFoundedBusiness + i].baseValue = base;
    }
    // Must follow the loop above, because whaling lowers the fishery to 768 even when its own bit
    // asked for 1024.
    if (businesses & FOUNDING_WHALING) {
        whaling = BUSINESS_BASE_FULL;
        slots[BUSINESS_FISHERY].baseValue = BUSINESS_BASE_REDUCED;
    } else if (secondary & FOUNDING_WHALING) {
        whaling = BUSINESS_BASE_REDUCED;
        slots[BUSINESS_FISHERY].baseValue = BUSINESS_BASE_REDUCED;
    } else {
        whaling = 0;
    }
    if (businesses & FOUNDING_ORDER_HUNTING) AddProductionOrder(BUSINESS_HUNTING_LODGE);
    if (businesses & FOUNDING_ORDER_VINEYARD) AddProductionOrder(BUSINESS_VINEYARD);
    if (businesses & FOUNDING_ORDER_SALTWORKS) AddProductionOrder(BUSINESS_SALTWORKS);
    if (businesses & FOUNDING_EXTRA_FLAG) flags |= TOWN_FOUNDING_EXTRA;

    guardLimit = 10;

    if (initial) {
        SetUpInitialPopulation();
        SetUpInitialBuildings();
        return;
    }

    // A settlement: a handful of people, no guard, no stock, small businesses.
    for (uint8_t& u : guardUnits)
        u = 0;
    for (uint8_t& u : formedGuardUnits)
        u = 0;
    for (uint32_t i = 1; i <= 3; ++i)
        slots[i].rate = slots[i].baseValue;
    slots[BUSINESS_ARMOURY].workers = 0;
    slots[BUSINESS_REPAIR_DOCK].workers = 0;
    slots[BUSINESS_ROAD].workers = 5;
    slots[BUSINESS_WEAPONSMITH].workers = 2;
    for (uint32_t i = kFirstFoundedBusiness; i < kTownBusinessCount; ++i) {
        slots[i].workers = 0;
        slots[i].rate = RateOf(slots[i]);
    }
    // With whaling the fishery's rate is its plain base value, so this replaces the factored rate
    // the loop has just set.
    if (whaling != 0) slots[BUSINESS_FISHERY].rate = slots[BUSINESS_FISHERY].baseValue;
    classes[CLASS_RICH] = 4;
    classes[CLASS_WEALTHY] = 8;
    classes[CLASS_POOR] = 16;
    classes[CLASS_BEGGARS] = 10;
    // The sum of the four classes: 4 + 8 + 16 + 10. Change them together.
    population = 38;
    for (int32_t& s : goods.stock)
        s = 0;
    plotMap.CountRoads(roadCells, pavedRoads);
}

// Works from staff to citizens to stock, so the order is fixed. Base values must already be set,
// since they decide which businesses run.
void CTown::SetUpInitialPopulation() {
    slots[BUSINESS_ARMOURY].workers = 10;
    guardUnits[0] = 1;
    guardUnits[1] = 1;
    guardUnits[2] = 0;
    guardUnits[3] = 0;
    for (uint8_t& u : formedGuardUnits)
        u = 0;
    slots[BUSINESS_REPAIR_DOCK].workers = 10;
    slots[BUSINESS_ROAD].workers = 5;

    // The running businesses share a staff that grows with the year.
    uint32_t s = 0;
    for (uint32_t i = BUSINESS_WEAPONSMITH; i < kTownBusinessCount; ++i) {
        // Both base values in use, 768 and 1024, pass this test, and 0 fails it.
        if (slots[i].baseValue > 400)
            s += WorkersPerBuilding[i];
        else
            slots[i].workers = 0;
    }
    const uint32_t y = g_World.year;
    // Adds 0 to 250 to a common staff of 250. The test for years before 1300 also keeps the
    // unsigned subtraction from wrapping.
    const float yearFactor = y < 1300 ? 0.0f : (y <= 1400 ? static_cast<float>(y - 1300) * 2.5f : 250.0f);
    if (s > 0) {
        // In 1350 the staff to share is 125 + 250 = 375. If the weights add up to 150, c is 2.5
        // and a weight of 15 gives 37.5, rounded up to 38. Rounding up makes the total slightly
        // larger than the target.
        const float c = (yearFactor + 250.0f) / static_cast<float>(s);
        for (uint32_t i = BUSINESS_WEAPONSMITH; i < kTownBusinessCount; ++i)
            if (slots[i].baseValue > 400)
                slots[i].workers =
                    static_cast<uint16_t>(static_cast<float>(WorkersPerBuilding[i]) * c + 0.9999f);
    }

    int32_t workers = 0;
    for (TownBusiness& b : slots) {
        b.rate = RateOf(b);
        workers += b.workers;
    }
    // Four citizens come with each worker: 275 workers give 1100, split into 110 rich, 330 wealthy
    // and 660 poor. The poor take the remainder, so the three classes add up exactly; 64 beggars
    // come on top, for a population of 1164.
    const int32_t w = 4 * workers;
    classes[CLASS_RICH] = w / 10;
    classes[CLASS_WEALTHY] = 3 * classes[CLASS_RICH];
    classes[CLASS_POOR] = w - 4 * classes[CLASS_RICH];
    classes[CLASS_BEGGARS] = w / 17;
    population = w + classes[CLASS_BEGGARS];
    for (int c = 0; c < 4; ++c)
        classesYesterday[c] = classes[c];

    // One day of a town with plenty gives the consumption and production the thresholds
    // are taken from; the town then starts at its lowest threshold.
    // The day's staffing would undo the staff just set (a town full of every good asks for
    // few hands), so the staff, the citizens and the guard are kept across that day.
    TownBusiness staff[kTownBusinessCount];
    // Whole slots are copied, so rates and reserves return to their values from before the trial
    // day along with the workers.
    std::copy(std::begin(slots), std::end(slots), staff);
    int32_t keptClasses[4];
    std::copy(std::begin(classes), std::end(classes), keptClasses);
    const int32_t keptPopulation = population;
    uint8_t keptGuard[4];
    uint8_t keptFormed[4];
    std::copy(std::begin(guardUnits), std::end(guardUnits), keptGuard);
    std::copy(std::begin(formedGuardUnits), std::end(formedGuardUnits), keptFormed);

    for (int32_t& v : goods.stock)
        v = kSetUpStock;
    ConsumeDaily();
    // The queue is global. It is emptied before the businesses run and again afterwards, so that
    // nothing from the trial day carries over into real play.
    g_workerDemandQueue.Clear();
    for (int32_t& p : potential)
        p = 0;
    for (TownBusiness& b : slots)
        b.RunDaily(*this);
    g_workerDemandQueue.Clear();
    // Must run before the stock is refilled below, which takes its amounts from the first
    // threshold.
    ComputeThresholds(true);

    std::copy(std::begin(staff), std::end(staff), slots);
    std::copy(std::begin(keptClasses), std::end(keptClasses), classes);
    std::copy(std::begin(keptClasses), std::end(keptClasses), classesYesterday);
    population = keptPopulation;
    std::copy(std::begin(keptGuard), std::end(keptGuard), guardUnits);
    std::copy(std::begin(keptFormed), std::end(keptFormed), formedGuardUnits);
    for (int g = 0; g < kGoodCount; ++g) {
        goods.stock[g] = thresholds[g][0];
        stockBeforeTrade[g] = thresholds[g][0];
        averageTrade[g] = 0;
    }
    // Weapons are set after the loop because it has just given them their threshold amounts too.
    goods.stock[GOOD_SWORD] = kInitialSwords;
    goods.stock[GOOD_BOW] = kInitialBows;
    goods.stock[GOOD_CROSSBOW] = 0;
    goods.stock[GOOD_CARBINE] = 0;
}
