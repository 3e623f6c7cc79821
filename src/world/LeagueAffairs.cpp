/*
 * Plans and carries out the League's affairs: the Alderman's tasks, overland routes, computer
 * merchants' feasts, the declared winner and the start-of-play reset. Planning reads g_World and
 * the fleets, then sends game commands; the Execute functions later apply them to the event queue,
 * where open tasks and feasts live as raw bytes. A task therefore passes from AldermanTask through
 * command bytes into an event, and the same byte layout must hold at each stage. Towns are named
 * two ways, by array index and by map letter, and FindTownByLetter turns a letter into an index.
 */
#include "world/LeagueAffairs.h"

#include <algorithm>
#include <cstdlib>

#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "fleet/FleetManager.h"
#include "fleet/PrinceRelations.h"
#include "Rand.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/ViewNotify.h"
#include "world/World.h"

// No letter occurs twice in this table, so a town has at most one overland partner.
// FindOverlandRouteState relies on that when it stops at the first pair that names a town's
// letter.
const OverlandPair g_OverlandPairs[OVERLAND_PAIR_COUNT] = {
    {3, 4, 80, 32},    {9, 10, 130, 52}, {11, 13, 30, 12}, {12, 14, 40, 16},
    {28, 31, 120, 48}, {36, 37, 60, 24}, {38, 39, 90, 36},
};

// Indexed by site number, not by town index, so it needs an entry for each site below TOWN_SLOTS.
// A settlement task carries the chosen site's entry in data[5].
const uint8_t g_SettlementSiteValue[40] = {19, 27, 20, 25, 15, 14, 26, 24, 21, 16, 7,  22, 3, 27,
                                           0,  6,  12, 23, 10, 13, 10, 12, 11, 11, 25, 8,  2, 19,
                                           1,  23, 5,  17, 26, 22, 13, 4,  19, 18, 24, 9};

namespace {

constexpr uint8_t kInterruptionWinner = 15;
constexpr uint32_t kVideoNewWorld = 7;
constexpr uint8_t kWinnerLetter = 86;
constexpr uint16_t kAiKindPending = 0x8000;
constexpr uint16_t kAiKindStrongRival = 0x8;
// The test against this is inclusive: a settlement is still planned with 25 towns, but not with
// 26.
constexpr uint32_t kMaxTownsForSettlement = 25;

// The index is unsigned, so markers such as 0xFFFF fail the count test as long as the count stays
// below them. The array pointer is tested too, so the answer is false until the merchants exist.
bool IsMerchant(const CWorld& w, uint32_t m) {
    return m < w.merchantCount && w.merchants;
}

bool IsTown(const CWorld& w, uint32_t t) {
    return t < w.townCount && w.towns;
}

// Calls f(slot, event) for every event in the active list, at most once round the queue.
template <class F> void ForEachEvent(F f) {
    CEventQueue& q = g_EventQueue;
    uint32_t steps = 0;
    for (uint16_t s = q.GetHead(); s != EVENT_NONE && steps < q.GetCapacity(); ++steps) {
        ScheduledEvent* e = q.GetEvent(s);
        if (!e) return;
        // The successor is read before f runs, so f may change this event's link without derailing
        // the walk. The step limit ends the walk even if the links form a ring.
        const uint16_t next = e->next;
        if (!f(s, *e)) return;
        s = next;
    }
}

// Calls f(index, ship) along a nest's fleet chain, at most once round the ship array.
template <class F> void ForEachNestShip(const CPirateNest& nest, F f) {
    const uint32_t limit = g_FleetManager.GetShipCount();
    uint32_t steps = 0;
    // No end marker is compared here: the walk ends when GetShip gives null for the index, or
    // after as many steps as there are ships.
    for (uint16_t s = nest.firstShip; steps < limit; ++steps) {
        CShip* ship = g_FleetManager.GetShip(s);
        if (!ship) return;
        const uint16_t next = ship->nextOfOwner;
        f(s, *ship);
        s = next;
    }
}

const OverlandPair* FindPairOfLetters(uint8_t a, uint8_t b) {
    for (const OverlandPair& p : g_OverlandPairs)
        if ((p.letterA == a && p.letterB == b) || (p.letterA == b && p.letterB == a)) return &p;
    return nullptr;
}

bool HasTownBuilding(const CTown& town, uint8_t type) {
    uint32_t steps = 0;
    // Entries are linked by index, and buildingCount bounds the walk, so a damaged chain ends in
    // false instead of looping.
    for (uint16_t i = town.townBuildingsHead; steps < town.buildingCount; ++steps) {
        const BuildingEntry* b = town.GetBuildingEntry(i);
        if (!b) return false;
        if (b->type == type) return true;
        i = b->next;
    }
    return false;
}

bool SiteHoldsNest(uint8_t site) {
    // Nest slots can be empty, so the pointer is tested before its site is read.
    for (const auto& nest : g_FleetManager.townAttacks)
        if (nest && nest->site == site) return true;
    return false;
}

bool SiteHoldsTown(const CWorld& w, uint8_t site) {
    for (uint32_t t = 0; t < w.townCount; ++t)
        if (w.towns[t].letter == site) return true;
    return false;
}

// The result is compared with townMapInfoTable's region when a settlement site is chosen. Goods
// not listed, such as timber and beer, give 5.
uint8_t RegionOfScarceGood(uint32_t good) {
    switch (good) {
    case GOOD_GRAIN:
    case GOOD_SALT:
    case GOOD_WINE:
    case GOOD_POTTERY:
    case GOOD_BRICKS:
        return 2;
    case GOOD_MEAT:
    case GOOD_LEATHER:
    case GOOD_WOOL:
        return 0;
    case GOOD_FISH:
    case GOOD_WHALE_OIL:
    case GOOD_PIG_IRON:
        return 1;
    case GOOD_HONEY:
    case GOOD_HEMP:
        return 3;
    case GOOD_SKINS:
    case GOOD_PITCH:
        return 4;
    default:
        return 5;
    }
}

// The mask bit of the business that produces the good; 0 for a good no business makes.
uint32_t BusinessBitOfGood(uint32_t good) {
    // Types below 3 are skipped and bit 0 stands for type 3, so type 8 gives 1 << 5 = 0x20. If
    // several types make the same good, the lowest one counts.
    for (uint32_t type = 3; type < kBusinessTypeCount; ++type)
        if (g_businessProduct[type] == good) return 1u << (type - 3);
    return 0;
}

// Sum of squared distances from the site to its five nearest towns.
int64_t SiteRemoteness(const CWorld& w, uint32_t site) {
    std::vector<int64_t> d;
    const TownMapInfo& s = townMapInfoTable[site];
    for (uint32_t t = 0; t < w.townCount; ++t) {
        const uint8_t letter = w.towns[t].letter;
        // Letters outside the map table would index past its end, so such towns don't count
        // towards the distance.
        if (letter >= TOWN_SLOTS) continue;
        const int64_t dx = static_cast<int64_t>(townMapInfoTable[letter].approachX) - s.approachX;
        const int64_t dy = static_cast<int64_t>(townMapInfoTable[letter].approachY) - s.approachY;
        d.push_back(dx * dx + dy * dy);
    }
    std::sort(d.begin(), d.end());
    int64_t sum = 0;
    // With fewer than five towns the sum covers those there are, and with none it is 0. Scores are
    // compared only between sites measured against the same towns, so this doesn't distort the
    // choice.
    for (size_t i = 0; i < d.size() && i < 5; ++i)
        sum += d[i];
    return sum;
}

void PostCommand(const GameCommand& c) {
    g_Session.SendCommand(c);
}

} // namespace

// ---- Task record and commands ----

void AldermanTask::ToBytes(uint8_t out[16]) const {
    // The deadline is stored low byte first whatever the machine's own order: 0x01020304 becomes
    // 04 03 02 01. FromBytes must mirror every position used here.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(deadline >> (8 * i));
    out[4] = kind;
    out[5] = holder;
    out[6] = state;
    out[7] = spare;
    for (int i = 0; i < 8; ++i)
        out[8 + i] = data[i];
}

AldermanTask AldermanTask::FromBytes(const uint8_t in[16]) {
    AldermanTask t;
    // The top byte is widened to unsigned before its shift, because a value of 128 or more shifted
    // by 24 as an int would run into the sign bit.
    t.deadline =
        static_cast<uint32_t>(in[0] | (in[1] << 8) | (in[2] << 16)) | (static_cast<uint32_t>(in[3]) << 24);
    t.kind = in[4];
    t.holder = in[5];
    t.state = in[6];
    t.spare = in[7];
    for (int i = 0; i < 8; ++i)
        t.data[i] = in[8 + i];
    return t;
}

void AldermanTask::SetDataU16(size_t offset, uint16_t v) {
    // A value that would not fit whole in the 8 data bytes is dropped without a sign to the
    // caller; the last offset that works is 6, and for SetDataU32 it is 4.
    if (offset + 1 >= sizeof data) return;
    data[offset] = static_cast<uint8_t>(v);
    data[offset + 1] = static_cast<uint8_t>(v >> 8);
}

void AldermanTask::SetDataU32(size_t offset, uint32_t v) {
    if (offset + 3 >= sizeof data) return;
    SetDataU16(offset, static_cast<uint16_t>(v));
    SetDataU16(offset + 2, static_cast<uint16_t>(v >> 16));
}

GameCommand MakeCreateAldermanTaskCommand(const AldermanTask& task) {
    GameCommand c;
    c.type = CMD_CREATE_ALDERMAN_TASK;
    uint8_t bytes[16];
    task.ToBytes(bytes);
    // The record starts at command byte 4, and ExecuteCreateAldermanTask reads it back from the
    // same place.
    for (uint32_t i = 0; i < 16; ++i)
        c.SetByte(4 + i, bytes[i]);
    return c;
}

GameCommand MakeCloseAldermanTasksCommand() {
    GameCommand c;
    c.type = CMD_CLOSE_ALDERMAN_TASKS;
    return c;
}

// The parameter order is shared with ExecuteTownFeast. The cost travels as unsigned and is cast
// back there, so a negative amount survives the trip and can be refused.
GameCommand MakeTownFeastCommand(uint32_t merchant, uint32_t dueTick, uint32_t town, int32_t cost) {
    GameCommand c;
    c.type = CMD_TOWN_FEAST;
    c.params[0] = merchant;
    c.params[1] = dueTick;
    c.params[2] = town;
    c.params[3] = static_cast<uint32_t>(cost);
    return c;
}

// Gives the array index of the first town with this letter, or 0xFFFF when the League has none.
// Callers must test for that before indexing towns.
uint16_t FindTownByLetter(uint8_t letter) {
    const CWorld& w = g_World;
    for (uint32_t t = 0; t < w.townCount; ++t)
        if (w.towns[t].letter == letter) return static_cast<uint16_t>(t);
    return 0xFFFF;
}

// Only month and year enter the sum, so the current day of the month makes no difference to the
// deadline. Month 11 plus 3 gives 14, which becomes month 2 of the following year.
uint32_t GetTaskDeadline(uint32_t months, uint32_t years) {
    uint32_t m = g_World.month + months;
    uint32_t y = g_World.year + years;
    if (m >= 13) {
        m -= 12;
        ++y;
    }
    // The year is carried once only, so months should not exceed 12. This cap keeps a larger sum
    // from reading past g_MonthStart.
    if (m > 12) m = 12;
    return (y * DAYS_PER_YEAR + g_MonthStart[m]) * TICKS_PER_DAY;
}

// ---- Tasks ----

void PlanAldermanTasks(std::vector<AldermanTask>& out) {
    // Adds at most one task of each kind to out and changes nothing in the world; a kind without a
    // fitting target is left out. What is already on offer is not looked at here, because
    // ExecuteCreateAldermanTask turns duplicates away.
    CWorld& w = g_World;
    // 0: a new settlement, while the League has room for one.
    if (w.townCount <= kMaxTownsForSettlement) {
        uint32_t mask = 0;
        uint8_t site = 255;
        w.ChooseSettlementSite(mask, site);
        // ChooseSettlementSite leaves 255 when every site is taken, and then no settlement task is
        // offered.
        if (site < TOWN_SLOTS) {
            AldermanTask t;
            t.kind = TASK_FOUND_SETTLEMENT;
            t.deadline = GetTaskDeadline(1, 2);
            t.SetDataU32(0, mask);
            t.data[4] = site;
            t.data[5] = g_SettlementSiteValue[site];
            t.data[6] = 255;
            out.push_back(t);
        }
    }
    // 1: an overland route between the pair whose populations differ most.
    {
        // Starting below zero lets a pair with equal populations qualify. The comparison below
        // accepts equality, so of two pairs with the same difference the later one in the table
        // wins.
        int64_t bestDiff = -1;
        uint16_t bestA = 0xFFFF, bestB = 0xFFFF;
        uint8_t bestDuration = 0;
        for (const OverlandPair& p : g_OverlandPairs) {
            const uint16_t a = FindTownByLetter(p.letterA);
            const uint16_t b = FindTownByLetter(p.letterB);
            // Both ends must exist as towns already; a pair with one missing is passed over.
            if (a == 0xFFFF || b == 0xFFFF) continue;
            const CTown& ta = w.towns[a];
            const CTown& tb = w.towns[b];
            const auto usable = [](const CTown& t) {
                return (t.buildingFlags & TB_MARKET_OPEN) && !(t.buildingFlags & TB_OVERLAND_OFFICE);
            };
            if (!usable(ta) || !usable(tb)) continue;
            const int64_t diff = std::llabs(static_cast<int64_t>(ta.population) - tb.population);
            if (diff >= bestDiff) {
                bestDiff = diff;
                bestA = a;
                bestB = b;
                bestDuration = p.duration;
            }
        }
        if (bestA != 0xFFFF) {
            AldermanTask t;
            t.kind = TASK_OVERLAND_ROUTE;
            // Three days for every unit of the pair's duration: 90 days for the shortest
            // route, a little over a year for the longest.
            t.deadline = w.tick + static_cast<uint32_t>(bestDuration) * 3 * TICKS_PER_DAY;
            t.data[0] = static_cast<uint8_t>(bestA);
            t.data[1] = static_cast<uint8_t>(bestB);
            t.data[2] = bestDuration;
            out.push_back(t);
        }
    }
    // 2: the captain of the strongest nest's fleet.
    {
        // A nest must score above 1000 from its hoard plus the weapon strength of its ships. A
        // hoard of 600 with ships of 250 and 200 makes 1050 and qualifies.
        int64_t bestSum = 1000;
        uint16_t bestShip = SHIP_NONE;
        for (uint32_t slot = 0; slot < PIRATE_NEST_SLOTS; ++slot) {
            const CPirateNest* nest = g_FleetManager.townAttacks[slot].get();
            if (!nest) continue;
            int64_t sum = nest->hoard;
            uint16_t candidate = SHIP_NONE;
            ForEachNestShip(*nest, [&](uint16_t index, const CShip& ship) {
                sum += ship.weaponStrength;
                // Every ship adds to the nest's strength, but only one with a captain and no
                // merchant as owner can be the target. The last such ship in the chain is kept.
                if (g_FleetManager.GetPerson(ship.captain) && !IsMerchant(w, ship.owner)) candidate = index;
            });
            if (candidate != SHIP_NONE && sum > bestSum) {
                bestSum = sum;
                bestShip = candidate;
            }
        }
        if (bestShip != SHIP_NONE) {
            const CShip& ship = g_FleetManager.ships[bestShip];
            const PersonRecord* p = g_FleetManager.GetPerson(ship.captain);
            AldermanTask t;
            t.kind = TASK_HUNT_PIRATE;
            t.deadline = GetTaskDeadline(3, 0);
            t.SetDataU16(0, bestShip);
            // The captain's names go along with the ship index, so that IsTaskStillOpen can tell
            // when the same ship sails under someone else.
            t.SetDataU16(2, p->firstName);
            t.SetDataU16(4, p->familyName);
            out.push_back(t);
        }
    }
    // 3: the nest with the largest fleet.
    {
        // Starting at 2 means a nest needs at least three ships to be worth a task. On a tie the
        // lower slot stays chosen.
        uint32_t bestCount = 2;
        uint32_t bestSlot = PIRATE_NEST_SLOTS;
        for (uint32_t slot = 0; slot < PIRATE_NEST_SLOTS; ++slot) {
            const CPirateNest* nest = g_FleetManager.townAttacks[slot].get();
            if (!nest) continue;
            uint32_t count = 0;
            ForEachNestShip(*nest, [&](uint16_t, const CShip&) { ++count; });
            if (count > bestCount) {
                bestCount = count;
                bestSlot = slot;
            }
        }
        if (bestSlot < PIRATE_NEST_SLOTS) {
            AldermanTask t;
            t.kind = TASK_DESTROY_NEST;
            t.deadline = GetTaskDeadline(7, 0);
            t.data[0] = static_cast<uint8_t>(bestSlot);
            // The site is stored beside the slot, because a slot can later hold a nest at another
            // site; IsTaskStillOpen compares both.
            t.data[1] = g_FleetManager.townAttacks[bestSlot]->site;
            out.push_back(t);
        }
    }
    // 4: the smallest town in need of citizens.
    {
        uint32_t best = 0xFFFF;
        for (uint32_t i = 0; i < w.townCount; ++i) {
            const CTown& t = w.towns[i];
            if (!(t.buildingFlags & TB_MARKET_OPEN) || t.population >= 2001) continue;
            if (best == 0xFFFF || t.population < w.towns[best].population) best = i;
        }
        if (best != 0xFFFF) {
            AldermanTask t;
            t.kind = TASK_TOWN_IN_NEED;
            t.deadline = GetTaskDeadline(0, 1);
            const int32_t pop = std::max(w.towns[best].population, 0);
            // The target is the population plus 2000, rounded down to a multiple of 250. A town of
            // 1130 gives 3130 / 250 = 12, so 3000. Only towns up to 2000 get here, so the result
            // is at most 4000 and fits 16 bits.
            t.SetDataU16(0, static_cast<uint16_t>(((pop + 2000) / 250) * 250));
            t.data[2] = static_cast<uint8_t>(best);
            out.push_back(t);
        }
    }
}

void CWorld::AssignAldermanTask() {
    // The close command goes out before the new tasks. Closing overwrites an outdated offer's
    // kind, so that offer no longer counts as a duplicate when the create commands are carried
    // out.
    PostCommand(MakeCloseAldermanTasksCommand());
    std::vector<AldermanTask> tasks;
    PlanAldermanTasks(tasks);
    for (const AldermanTask& t : tasks)
        PostCommand(MakeCreateAldermanTaskCommand(t));
}

// Returns 1 while an offer still makes sense and 0 once the world has overtaken it. A slot without
// an Alderman's task also gives 1, so nothing is closed on its account.
uint32_t CWorld::IsTaskStillOpen(uint16_t eventSlot) const {
    const ScheduledEvent* e = g_EventQueue.GetEvent(eventSlot);
    if (!e || e->type != EREIGNIS_ELDERMANNAUFGABE) return 1;
    // A task somebody took is theirs to fulfil or fail, whatever the world does.
    if (e->U8(TASK_HOLDER) < merchantCount) return 1;
    switch (e->U8(TASK_KIND)) {
    case TASK_FOUND_SETTLEMENT: {
        const uint8_t site = e->U8(TASK_DATA + 4);
        return SiteHoldsTown(*this, site) || SiteHoldsNest(site) ? 0 : 1;
    }
    case TASK_OVERLAND_ROUTE: {
        const uint8_t a = e->U8(TASK_DATA);
        const uint8_t b = e->U8(TASK_DATA + 1);
        if (!IsTown(*this, a)) return 0;
        if (towns[a].buildingFlags & TB_OVERLAND_OFFICE) return 0;
        if (IsTown(*this, b) && (towns[b].buildingFlags & TB_OVERLAND_OFFICE)) return 0;
        return 1;
    }
    case TASK_HUNT_PIRATE: {
        CShip* ship = g_FleetManager.GetShip(e->U16(TASK_DATA));
        // The task lapses if the ship no longer sails as a pirate, even with the same captain on
        // board.
        if (!ship || ship->state != SHIP_PIRATE) return 0;
        const PersonRecord* p = g_FleetManager.GetPerson(ship->captain);
        return p && p->firstName == e->U16(TASK_DATA + 2) && p->familyName == e->U16(TASK_DATA + 4) ? 1 : 0;
    }
    case TASK_DESTROY_NEST: {
        const uint8_t slot = e->U8(TASK_DATA);
        if (slot >= PIRATE_NEST_SLOTS) return 0;
        const CPirateNest* nest = g_FleetManager.townAttacks[slot].get();
        return nest && nest->site == e->U8(TASK_DATA + 1) ? 1 : 0;
    }
    case TASK_TOWN_IN_NEED: {
        const uint8_t t = e->U8(TASK_DATA + 2);
        if (!IsTown(*this, t)) return 0;
        // The offer lapses once the town has reached half the target by itself: with a target of
        // 3000 it stays open below 1500 citizens.
        return towns[t].population < e->U16(TASK_DATA) / 2 ? 1 : 0;
    }
    default:
        return 0;
    }
}

// Fills mask with the businesses for the scarcest goods and site with a free map site, or 255 if
// there is none. The scarcest good also decides which region is preferred.
void CWorld::ChooseSettlementSite(uint32_t& mask, uint8_t& site) const {
    // What the League lacks most, world-wide.
    int64_t need[kTradeGoodCount] = {};
    int64_t supply[kTradeGoodCount] = {};
    for (uint32_t t = 0; t < townCount; ++t) {
        const CTown& town = towns[t];
        for (int32_t g = 0; g < kTradeGoodCount; ++g) {
            need[g] += static_cast<int64_t>(town.consumedToday[g]) + town.goods.demand[g];
            supply[g] += static_cast<int64_t>(town.goods.stock[g]) + town.incoming[g];
        }
    }
    for (uint32_t k = 0; k < kontorCapacity; ++k) {
        const CKontor& kontor = kontors[k];
        // Unowned kontor slots, and those whose town index is out of range, would distort the
        // totals, so they are skipped.
        if (kontor.owner == 0xFFFF || kontor.town >= townCount) continue;
        for (int32_t g = 0; g < kTradeGoodCount; ++g) {
            need[g] += kontor.goods.demand[g];
            supply[g] += kontor.goods.stock[g];
        }
    }
    // These are fallbacks: the scarce goods found below replace the first three from the front,
    // and beer keeps the fourth place. With one scarce good the list reads that good, grain, meat,
    // beer.
    uint32_t list[4] = {GOOD_TIMBER, GOOD_GRAIN, GOOD_MEAT, GOOD_BEER};
    struct Scarce {
        int64_t ratio;
        uint32_t good;
    };
    std::vector<Scarce> scarce;
    for (uint32_t g = 0; g < static_cast<uint32_t>(kTradeGoodCount); ++g)
        if (need[g] > 1023) scarce.push_back({supply[g] / (need[g] / 1024), g});
    // The sort is stable, so goods with equal ratios stay in order of their numbers and the same
    // world gives the same list.
    std::stable_sort(scarce.begin(), scarce.end(),
                     [](const Scarce& a, const Scarce& b) { return a.ratio < b.ratio; });
    for (size_t i = 0; i < scarce.size() && i < 3; ++i)
        list[i] = scarce[i].good;

    mask = 0;
    bool takeFourth = false;
    for (int i = 0; i < 3; ++i) {
        const uint32_t bit = BusinessBitOfGood(list[i]);
        // Two of the three goods can lead to one business, for instance when grain is scarcest and
        // also remains as the fallback in second place. The fourth good then fills the gap.
        if (bit && (mask & bit)) takeFourth = true;
        mask |= bit;
        if (list[i] == GOOD_WHALE_OIL) mask |= 0x40020;
    }
    if (takeFourth) {
        mask |= BusinessBitOfGood(list[3]);
        if (list[3] == GOOD_WHALE_OIL) mask |= 0x40020;
    }

    // The remotest free site, preferring the region of the scarcest good.
    const uint8_t region = RegionOfScarceGood(list[0]);
    site = 255;
    int64_t best = -1;
    bool inRegion = false;
    for (uint32_t s = 0; s < TOWN_SLOTS; ++s) {
        if (SiteHoldsTown(*this, static_cast<uint8_t>(s)) || SiteHoldsNest(static_cast<uint8_t>(s))) continue;
        const bool ofRegion = townMapInfoTable[s].region == region;
        // The first free site in the wanted region throws away the best found so far, and from
        // then on sites elsewhere are ignored. If that region has no free site, the remotest site
        // anywhere stands.
        if (ofRegion && !inRegion) {
            inRegion = true;
            best = -1;
            site = 255;
        }
        if (inRegion && !ofRegion) continue;
        const int64_t score = SiteRemoteness(*this, s);
        // A score of 0 still beats the starting -1, so a free site is found even before there are
        // towns. On equal scores the lower site number stays.
        if (score > best) {
            best = score;
            site = static_cast<uint8_t>(s);
        }
    }
}

// ---- Overland routes ----

uint32_t CWorld::GetOverlandTravelFactor(uint32_t a, uint32_t b) const {
    uint32_t m = 16;
    if (IsTown(*this, a) && IsTown(*this, b))
        if (const OverlandPair* p = FindPairOfLetters(towns[a].letter, towns[b].letter))
            m = 16u * p->multiplier;
    // Whole-number division drops the remainder. Towns that are no pair give (16 + 647) / 256 = 2;
    // a multiplier of 32 gives (512 + 647) / 256 = 4.
    return (m + 647) / 256;
}

// Returns 0 for a usable route, 1 or 2 when the office is missing in town or partner, 3 or 4 when
// that town is besieged by land, and 5 when there is no route. Missing offices are reported ahead
// of sieges. A partner that is no valid town index is looked up and written back; a valid one is
// taken as given, without checking the pair table.
uint32_t CWorld::FindOverlandRouteState(uint32_t town, uint32_t& partner) const {
    if (!IsTown(*this, town)) return 5;
    if (!IsTown(*this, partner)) {
        const uint8_t letter = towns[town].letter;
        uint16_t found = 0xFFFF;
        for (const OverlandPair& p : g_OverlandPairs) {
            if (p.letterA == letter)
                found = FindTownByLetter(p.letterB);
            else if (p.letterB == letter)
                found = FindTownByLetter(p.letterA);
            else
                continue;
            break;
        }
        if (found == 0xFFFF) return 5;
        partner = found;
    }
    if (!HasTownBuilding(towns[town], BUILDING_OVERLAND_OFFICE)) return 1;
    if (!HasTownBuilding(towns[partner], BUILDING_OVERLAND_OFFICE)) return 2;
    if (towns[town].flags & TOWN_BESIEGED_LAND) return 3;
    if (towns[partner].flags & TOWN_BESIEGED_LAND) return 4;
    return 0;
}

// Returns how many offices were placed, 0 to 2. With both set, nothing is built unless each town
// has a plot, but a failed PlaceBuilding after that only lowers the count.
uint32_t CWorld::PlaceOverlandOffices(uint32_t a, uint32_t b, bool both) {
    if (!IsTown(*this, a) || !IsTown(*this, b) || a == b) return 0;
    const uint32_t pair[2] = {a, b};
    uint32_t px[2] = {255, 255}, py[2] = {255, 255};
    bool found[2] = {};
    // Both plots are searched before anything is built, so the check below can still refuse
    // without leaving a single office behind.
    for (int k = 0; k < 2; ++k)
        found[k] =
            towns[pair[k]].plotMap.FindPlot(px[k], py[k], BUILDING_OVERLAND_OFFICE, 0, 1) && px[k] != 255;
    if (both && !(found[0] && found[1])) return 0;
    uint32_t placed = 0;
    for (int k = 0; k < 2; ++k) {
        if (!found[k]) continue;
        CTown& t = towns[pair[k]];
        if (!t.PlaceBuilding(255, px[k], py[k], BUILDING_OVERLAND_OFFICE, 0)) continue;
        t.buildingFlags |= TB_OVERLAND_OFFICE;
        if (BuildingEntry* head = t.GetBuildingEntry(t.constructionQueueHead)) head->work = 1;
        ++placed;
    }
    return placed;
}

bool CWorld::FindOverlandRouteTowns() {
    const uint16_t a = FindTownByLetter(12), b = FindTownByLetter(14);
    if (a == 0xFFFF || b == 0xFFFF) return false;
    // Letters 12 and 14 are one of the pairs in g_OverlandPairs. Anything short of two placed
    // offices counts as failure.
    return PlaceOverlandOffices(a, b, true) == 2;
}

// ---- Feasts of the computer merchants ----

void CWorld::ScheduleAIOfferInTown(uint32_t town) {
    // The field starts as "none" and only a feast round draws the next town: without a first
    // draw no computer merchant would ever hold a feast.
    if (feastTown == 255) {
        DrawNextFeastTown();
        return;
    }
    // Only the drawn town gets past this line, and only after its waiting time is over, so calls
    // for other towns do nothing.
    if (town != feastTown || tick <= feastStamp || !IsTown(*this, town)) return;
    bool pending = false;
    ForEachEvent([&](uint16_t, const ScheduledEvent& e) {
        // ExecuteTownFeast stores the town at byte 12 of a feast event. One match is enough, and
        // the false returned then ends the walk.
        if (e.type == EREIGNIS_STADTFEST && e.U32(12) == town) pending = true;
        return !pending;
    });
    if (pending) {
        // A feast is already due here, so the same town is put off by its usual wait and no new
        // town is drawn.
        feastStamp = tick + (static_cast<uint32_t>(feastTown) + 13) * TICKS_PER_DAY;
        return;
    }
    uint16_t host = 0xFFFF;
    if (uint16_t* list = ListKontorOwnersInTown(town)) {
        // The first element holds the count and the owners follow from index 1. The array belongs
        // to this function, which must delete it.
        const uint32_t count = list[0];
        // Draw only when a computer merchant is there to be drawn: a list of humans alone
        // would never end the draw.
        bool anyComputer = false;
        for (uint32_t i = 0; i < count; ++i)
            anyComputer |= IsMerchant(*this, list[1 + i]) && merchants[list[1 + i]].aiKind != 0;
        while (anyComputer) {
            // The random number is divided by 32768, so the fraction stays below 1: a draw of
            // 16384 with four owners gives index 2. Draws that hit a human are repeated.
            const uint32_t i = static_cast<uint32_t>(static_cast<double>(crt::rand()) / 32768.0 * count);
            const uint16_t m = list[1 + std::min(i, count - 1)];
            if (IsMerchant(*this, m) && merchants[m].aiKind != 0) {
                host = m;
                break;
            }
        }
        delete[] list;
    }
    if (host != 0xFFFF) {
        // The population spreads the feasts over 5 to 15 steps of 512 ticks. For 3000 citizens,
        // 3000 % 11 = 8, so the feast is due in 13 * 512 = 6656 ticks.
        const uint32_t due = tick + static_cast<uint32_t>((towns[town].population % 11) + 5) * 512;
        PostCommand(MakeTownFeastCommand(host, due, town, 0));
    }
    // The round moves on even when no host was found, so a town without computer merchants doesn't
    // hold up the others.
    DrawNextFeastTown();
}

void CWorld::DrawNextFeastTown() {
    feastTown = static_cast<uint8_t>(static_cast<double>(crt::rand()) / 32768.0 * kFeastTownDraws);
    // The wait depends on the town drawn: 13 days for town 0, 18 days for town 5.
    feastStamp = tick + (static_cast<uint32_t>(feastTown) + 13) * TICKS_PER_DAY;
}

// ---- The winner, the Alderman's names, the start of play ----

uint8_t CWorld::DeclareWinner(uint32_t merchant) {
    const uint8_t previous = gameWon;
    // The first winner stands: later calls change nothing and return the flag already set. An
    // unknown merchant is ignored as well, leaving the game open.
    if (gameWon || !IsMerchant(*this, merchant)) return previous;
    CMerchant& m = merchants[merchant];
    g_Session.RequestInterruption(static_cast<uint16_t>(merchant), 0, 0, m.homeTown, kInterruptionWinner,
                                  static_cast<uint16_t>(merchant));
    ViewNotify().EventVideo(kVideoNewWorld, merchant, 0);
    m.GainVictoryReputation();
    if (m.homeTown < MERCHANT_TOWNS) m.UpdateTownStanding(m.homeTown);
    gameWon = 1;
    PlayerMessage letter;
    letter.type = kWinnerLetter;
    letter.subject = m.homeTown;
    letter.SetU16(8, static_cast<uint16_t>(merchant));
    // Rank and career stage are read after the victory reputation and the town standing were
    // updated, so moving those calls below the letter could change what it reports.
    letter.SetU16(10, m.GetRank());
    letter.SetU16(12, m.homeTown < MERCHANT_TOWNS ? m.careerStage[m.homeTown] : 0);
    g_MessageQueue.Post(MESSAGE_TO_NEWS, letter);
    return previous;
}

void CWorld::GetAldermanNameIndices(uint8_t& first, uint8_t& family) const {
    if (IsMerchant(*this, alderman)) {
        first = merchants[alderman].firstName;
        family = merchants[alderman].familyName;
        return;
    }
    if (!IsTown(*this, aldermanSeatTown)) {
        first = family = 255;
        return;
    }
    const CTown& seat = towns[aldermanSeatTown];
    // When the Alderman is no merchant, his number picks one of four council members, counting
    // down from 255: 255 gives member 0 and 253 gives member 2. If a merchant is lord mayor of the
    // seat, member 0 is used instead.
    const uint32_t member = seat.IsLordMayorMerchant() ? 0 : (255u - alderman) % 4;
    first = seat.councilFirstNames[member];
    family = seat.councilFamilyNames[member];
}

// Run at the start of play. It clears old reputation factors first, because a factor of exactly
// 1.0 marks a rival as not yet chosen in both passes below. If there are fewer rivals than asked
// for, the rest of the number is dropped.
void CWorld::ResetMerchantsForMission(uint32_t strongRivals) {
    uint32_t n = strongRivals;
    for (uint32_t i = 0; i < merchantCount; ++i) {
        CMerchant& m = merchants[i];
        // The pending bit is swapped for bit 0: 0x8000 becomes 1 and counts as a rival below,
        // while 0x8002 becomes 3 and does not.
        if (m.aiKind & kAiKindPending) m.aiKind = static_cast<uint16_t>((m.aiKind & ~kAiKindPending) | 1);
        m.reputationFactor = 1.0f;
    }
    const auto isRivalKind = [](const CMerchant& m) { return m.aiKind != 0 && (m.aiKind % 8) == 1; };
    const auto makeStrong = [](CMerchant& m) {
        m.reputationFactor = 2.0f;
        // Adding 8 leaves the kind modulo 8 unchanged, so 1 becomes 9 and still passes
        // isRivalKind. Only the raised factor keeps this merchant from being picked twice.
        m.aiKind = static_cast<uint16_t>(m.aiKind | kAiKindStrongRival);
    };
    // First a rival in every human's home town, from the last human down.
    for (uint32_t h = merchantCount; h-- > 0 && n > 0;) {
        if (merchants[h].aiKind != 0) continue;
        for (uint32_t c = 0; c < merchantCount; ++c) {
            CMerchant& m = merchants[c];
            if (isRivalKind(m) && m.reputationFactor == 1.0f && m.homeTown == merchants[h].homeTown) {
                makeStrong(m);
                --n;
                break;
            }
        }
    }
    // Rivals still owed after the home towns are taken in array order, wherever they live.
    for (uint32_t c = 0; c < merchantCount && n > 0; ++c) {
        CMerchant& m = merchants[c];
        if (isRivalKind(m) && m.reputationFactor == 1.0f) {
            makeStrong(m);
            --n;
        }
    }
    // The Alderman's seat: the free Hanseatic town whose letter lies nearest to 14.
    aldermanSeatTown = 0;
    int32_t bestDistance = 1 << 30;
    for (uint32_t t = 0; t < townCount; ++t) {
        if (!(towns[t].flags & TOWN_HANSEATIC)) continue;
        bool home = false;
        // Towns where a human merchant lives are ruled out as the seat. If no town qualifies, the
        // seat stays at town 0.
        for (uint32_t i = 0; i < merchantCount; ++i)
            home |= merchants[i].aiKind == 0 && merchants[i].homeTown == t;
        if (home) continue;
        const int32_t d = std::abs(static_cast<int32_t>(towns[t].letter) - 14);
        // Letters 12 and 16 both lie 2 away from 14; the strict comparison leaves the seat with
        // the town that comes first in the array.
        if (d < bestDistance) {
            bestDistance = d;
            aldermanSeatTown = static_cast<uint8_t>(t);
        }
    }
    if (princeRelations)
        for (uint32_t t = 0; t < townCount; ++t)
            princeRelations[t].ResetForNewGame();
    startTick = tick;
    startedWithDate = 0;
}

// ---- Command handlers ----

void ExecuteCreateAldermanTask(GameCommand& command) {
    uint8_t bytes[16];
    for (uint32_t i = 0; i < 16; ++i)
        bytes[i] = command.GetByte(4 + i);
    const AldermanTask task = AldermanTask::FromBytes(bytes);
    // An unknown kind is dropped before it can reach the queue, where the kind byte decides how
    // the data bytes are read.
    if (task.kind >= TASK_KIND_COUNT) return;
    bool exists = false;
    ForEachEvent([&](uint16_t, const ScheduledEvent& e) {
        // The holder isn't looked at, so a task somebody has already taken also blocks a new one
        // of the same kind and target.
        if (e.type != EREIGNIS_ELDERMANNAUFGABE || e.U8(TASK_KIND) != task.kind) return true;
        switch (task.kind) {
        case TASK_FOUND_SETTLEMENT:
            // A settlement counts as a duplicate if it shares either the site or the whole
            // business mask. The next two kinds likewise need only one matching byte.
            exists = e.U8(TASK_DATA + 4) == task.data[4] || e.U32(TASK_DATA) == task.DataU32(0);
            break;
        case TASK_OVERLAND_ROUTE:
        case TASK_DESTROY_NEST:
            exists = e.U8(TASK_DATA) == task.data[0] || e.U8(TASK_DATA + 1) == task.data[1];
            break;
        case TASK_HUNT_PIRATE:
            exists = e.U16(TASK_DATA) == task.DataU16(0);
            break;
        case TASK_TOWN_IN_NEED:
            exists = e.U8(TASK_DATA + 2) == task.data[2];
            break;
        default:
            break;
        }
        return !exists;
    });
    if (exists) return;
    CWorld& w = g_World;
    // The event comes due a day from now, apart from the task's own deadline, which travels inside
    // the record.
    ScheduledEvent* e = g_EventQueue.Schedule(w.tick + TICKS_PER_DAY, EREIGNIS_ELDERMANNAUFGABE);
    if (!e) return;
    for (uint32_t i = 0; i < 16; ++i)
        e->SetU8(8 + i, bytes[i]);
    // A hunted pirate's nest grows stronger in easy games; done here so that every machine
    // changes it alike.
    if (task.kind == TASK_HUNT_PIRATE && g_GameSettings.pirateLevel < 2) {
        if (CShip* ship = g_FleetManager.GetShip(task.DataU16(0))) {
            const uint8_t slot = ship->attackSlot;
            // The pirate may have no nest by the time the command runs, so slot and pointer are
            // both tested. Level 0 sets class 2 and level 1 sets class 3.
            if (slot < PIRATE_NEST_SLOTS && g_FleetManager.townAttacks[slot])
                g_FleetManager.townAttacks[slot]->strengthClass =
                    static_cast<uint8_t>(g_GameSettings.pirateLevel + 2);
        }
    }
}

void ExecuteCloseAldermanTasks(GameCommand&) {
    CWorld& w = g_World;
    ForEachEvent([&](uint16_t slot, ScheduledEvent& e) {
        // Only offers without a valid holder are closed. Writing the closed mark over the kind
        // byte keeps the event in the queue but stops this handler from treating it again.
        if (e.type == EREIGNIS_ELDERMANNAUFGABE && e.U8(TASK_HOLDER) >= w.merchantCount &&
            e.U8(TASK_KIND) < TASK_STATE_CLOSED && !w.IsTaskStillOpen(slot))
            e.SetU8(TASK_KIND, TASK_STATE_CLOSED);
        return true;
    });
}

// Half the population plus 100, so 3000 citizens cost 1600. A negative population counts as zero,
// which makes 100 the lowest price.
int32_t FeastCost(int32_t population) {
    return (population < 0 ? 0 : population) / 2 + 100;
}

void ExecuteTownFeast(GameCommand& command) {
    CWorld& w = g_World;
    const uint32_t merchant = command.params[0];
    const uint32_t due = command.params[1];
    const uint32_t town = command.params[2];
    int32_t cost = static_cast<int32_t>(command.params[3]);
    // A negative cost would add to the cash when it is subtracted below, so it is refused along
    // with unknown merchants and towns.
    if (!IsMerchant(w, merchant) || !IsTown(w, town) || cost < 0) return;
    CMerchant& m = w.merchants[merchant];
    // A player pays at least what the town's players ask, whatever the sender wrote.
    if (m.aiKind == 0) cost = std::max(cost, FeastCost(w.towns[town].population));
    if (m.cash < cost) return;
    // The event is secured before any money moves, so a merchant pays nothing if the queue can't
    // take the feast.
    ScheduledEvent* e = g_EventQueue.Schedule(due, EREIGNIS_STADTFEST);
    if (!e) return;
    e->SetU32(8, merchant);
    e->SetU32(12, town);
    e->SetU32(16, 2);
    m.cash -= cost;
    m.totalMiscExpenses += cost;
}
