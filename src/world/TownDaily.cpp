// The town's daily update and the dynamics of its citizens: satisfaction, moves between the
// classes, the beggars, hiring into jobs and the shortage report.
#include <algorithm>
#include <cmath>

#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
// Weight of each good in the satisfaction of the rich, wealthy and poor.
const uint8_t kSatisfactionWeight[3][kTradeGoodCount] = {
    {2, 5, 2, 2, 2, 3, 3, 5, 5, 3, 3, 3, 2, 2, 2, 0, 0, 0, 3, 0},
    {4, 4, 6, 6, 2, 2, 0, 2, 4, 2, 4, 4, 2, 2, 6, 0, 0, 0, 2, 0},
    {8, 4, 6, 6, 4, 0, 0, 0, 0, 0, 4, 6, 0, 4, 4, 0, 0, 0, 4, 0},
};

// One row per difficulty of the citizens' needs: `base` is the starting point of the target for
// rich, wealthy and poor, and `rise` and `fall` are the daily steps by which satisfaction follows
// that target.
struct CitizenLevel {
    int16_t base[3];
    int16_t rise;
    int16_t fall;
};
const CitizenLevel kCitizenLevels[3] = {
    {{-7, -12, -20}, 3, 1},
    {{-13, -18, -27}, 2, 1},
    {{-20, -25, -32}, 1, 2},
};
// The game's "needs of the citizens"; the settings never give level 3, which has no row.
const CitizenLevel& CurrentCitizenLevel() {
    const uint32_t level = g_GameSettings.detail3 % 4u;
    return kCitizenLevels[level < 3 ? level : 1];
}

// Bits 18 to 22 all set, which reads as good 31. No trade good has that number, so it cannot be
// mistaken for a real report.
constexpr uint32_t kShortageNone = 0x7C0000;

// Walks a town's kontor chain, at most once around the kontor array.
template <class F> void ForEachKontor(const CTown& t, F&& f) {
    uint32_t steps = 0;
    for (uint32_t k = t.kontorChainHead; k < g_World.kontorCapacity && steps < g_World.kontorCapacity;
         ++steps) {
        CKontor& kontor = g_World.kontors[k];
        // Taken before the call, so the callback may relink the kontor it is given without
        // breaking the walk.
        const uint32_t next = kontor.nextInTown;
        f(kontor);
        k = next;
    }
}

template <class F> void ForEachSlot(const CKontor& kontor, F&& f) {
    uint32_t steps = 0;
    for (uint32_t s = kontor.productionHead;
         s < g_World.productionSlotCapacity && steps < g_World.productionSlotCapacity; ++steps) {
        ProductionSlot& slot = g_World.productionSlots[s];
        f(slot, static_cast<uint16_t>(s));
        // Read after the call, unlike in ForEachKontor: a callback may change the workers but must
        // leave the slot's link intact.
        s = slot.next;
    }
}

// Moves the last kontor of the town's chain to its front.
void RotateKontorChain(CTown& t) {
    const uint32_t cap = g_World.kontorCapacity;
    uint32_t head = t.kontorChainHead;
    if (head >= cap) return;
    // A chain A, B, C becomes C, A, B. `prev` keeps its starting value when there is only one
    // kontor, and then nothing is moved.
    uint32_t prev = 0xFFFF, last = head, steps = 0;
    while (g_World.kontors[last].nextInTown < cap && steps < cap) {
        prev = last;
        last = g_World.kontors[last].nextInTown;
        ++steps;
    }
    // Reaching the step limit means the chain loops and has no last kontor, so it is left as it
    // is.
    if (prev >= cap || steps >= cap) return;
    g_World.kontors[prev].nextInTown = 0xFFFF;
    g_World.kontors[last].nextInTown = static_cast<uint16_t>(head);
    t.kontorChainHead = static_cast<uint16_t>(last);
}

// Also serves as the test for no ship at all, because the marker 0xFFFF is not below the count.
bool IsValidShip(uint16_t ship) {
    return ship < g_FleetManager.GetShipCount();
}
} // namespace

void CTown::DailyUpdate(uint32_t dayOfYearValue) {
    (void)dayOfYearValue;
    // 1. Season.
    if (g_World.month < 2 || g_World.month > 10)
        flags |= TOWN_WINTER;
    else
        flags &= ~static_cast<uint32_t>(TOWN_WINTER);

    // 2. The wage of the ship in the town's service, weekly.
    if ((g_World.tick / 256) % 7 == 0 && IsValidShip(hiredShip)) {
        // A wage equal to the whole treasury is still paid; only a larger one ends the contract.
        if (hiredShipWage > treasury) {
            // The contract ends: the ship comes back into the harbour to its owner's use.
            if (CShip* ship = g_FleetManager.GetShip(hiredShip)) ship->ReturnFromTownService();
            hiredShip = 0xFFFF;
        } else {
            const uint16_t owner = g_FleetManager.GetShipOwner(hiredShip);
            if (owner < g_World.merchantCount) {
                CMerchant* m = g_World.GetMerchant(owner);
                m->cash += hiredShipWage;
                m->totalPaymentsReceived += hiredShipWage;
                BookAmount(hiredShipWage, 7);
            }
        }
    }

    // 3. The day's counters.
    for (int g = 0; g < kGoodCount; ++g) {
        // Cleared before anything runs because ConsumeDaily adds to consumedToday, and the
        // thresholds and the stock decay later read these counters as the figures of this one day.
        if (goods.stock[g] < 0) goods.stock[g] = 0;
        goods.demand[g] = 0;
        goods.produced[g] = 0;
        consumedToday[g] = 0;
    }
    // Stands before the copy into classesYesterday, so citizens added here already count as there
    // yesterday.
    EnsurePoorForJobs();
    for (int c = 0; c < 4; ++c)
        classesYesterday[c] = classes[c];
    UpdateAverageTrade();
    ConsumeDaily();

    // 7.-9. The town's own businesses.
    g_workerDemandQueue.Clear();
    for (int32_t& p : potential)
        p = 0;
    // The road business's crews are the town's builders: their day goes into the queue.
    if (slots[BUSINESS_ROAD].workers > 0) AdvanceConstruction(slots[BUSINESS_ROAD].workers);
    for (TownBusiness& b : slots)
        b.RunDaily(*this);
    // Placed after consumption and production, so neither is taken for trade when the average is
    // next updated.
    SnapshotStock();

    // 10. The kontors' production recount (their iron smelters' mines are placed by the town).
    uint32_t smelterWorkers = 0;
    ForEachKontor(*this, [&](CKontor& k) { smelterWorkers += k.RecountProduction(); });
    if (smelterWorkers > 0) PlaceMine(smelterWorkers);

    // 11. Roads, every sixteenth day.
    if ((index & 15) == (g_World.dayOfYear & 15)) plotMap.CountRoads(roadCells, pavedRoads);

    // 12.-13.
    UpdateSatisfaction();
    // Works from the demand queue, which is shared by all towns and was cleared earlier in this
    // update, so it must run before another town's update clears it again.
    HireWorkers();
    ForEachKontor(*this, [](CKontor& k) { k.RunDaily(); });
    // The kontor chain is walked from its head, so moving the last one to the front each day
    // changes who comes first.
    RotateKontorChain(*this);

    // 14. Production orders, unless besieged from land.
    if (!(flags & TOWN_BESIEGED_LAND))
        for (ProductionOrder& o : orders)
            o.DailyUpdate();

    // 15.-18.
    MigrateClasses();
    UpdateHousing();
    if (!(flags & TOWN_BESIEGED_LAND)) UpdateBeggars();
    // Uses the consumption, demand and production gathered above. The shortage report and the
    // stock decay below need the new values, whereas consumption and satisfaction earlier in the
    // day still used the old ones.
    ComputeThresholds((buildingFlags & TB_MARKET_OPEN) != 0);
    flags =
        (flags & ~static_cast<uint32_t>(TOWN_SHORTAGE_MASK)) | (ComputeShortageReport() & TOWN_SHORTAGE_MASK);

    // 19. Church, stock decay.
    if (church.DailyUpdate(*this, g_World.leagueLevel)) QueueChurchExtension();
    TavernDailyUpdate();
    if (!(flags & TOWN_BESIEGED_LAND) && buildingFlags > 512) DecayStocks();

    // 20. A town without a merchant Lord Mayor holds its treasury within bounds.
    if (IsLordMayorHuman()) return;
    if (!IsLordMayorMerchant()) ClampTreasury();

    // 21. Only the machine that decides for all peers, and only in a game that began at its start.
    if (g_World.startedWithDate == 0 && g_Session.localPlayerId == 0) {
        RaisePetitions();
        RunBuildingProgramme();
    }
}

void CTown::EnsurePoorForJobs() {
    int64_t need = 0;
    for (const TownBusiness& b : slots)
        need += 4 * (static_cast<int64_t>(b.workers) + b.reserve);
    ForEachKontor(*this, [&](CKontor& k) {
        ForEachSlot(k, [&](ProductionSlot& s, uint16_t) { need -= 4 * s.workers; });
    });
    need -= classes[CLASS_RICH];
    need -= classes[CLASS_WEALTHY];
    // Only raises the class; more poor citizens than needed are left alone, and the figure is
    // capped at what the field can hold.
    if (classes[CLASS_POOR] < need)
        classes[CLASS_POOR] = static_cast<int32_t>(std::min<int64_t>(need, 0x7FFFFFFF));
}

// First gathers in `d` what all classes share, such as safety, wells, roads, feasts, defences,
// church and tax, then adds each class's own base and its view of the stock. The result is a
// target, and satisfaction moves toward twice that value by a small step a day. The loop covers
// rich, wealthy and poor only; with the market closed all four classes are simply set to 40.
void CTown::UpdateSatisfaction() {
    if (!(buildingFlags & TB_MARKET_OPEN)) {
        for (int c = 0; c < 4; ++c)
            satisfaction[c] = satisfactionTarget[c] = 40;
        return;
    }
    // Every term is formed on its own and never below zero, so no sum wraps.
    int32_t d;
    if (population < 1) {
        d = 40;
    } else {
        const uint32_t pop = static_cast<uint32_t>(population);
        d = 0;
        if (flags & 0x10) d -= 10;
        if (flags & 0x800) d -= 8;
        if (flags & 0x8) d -= 10;
        if (flags & 0x200) d -= 6;
        if (flags & 0x400) d -= 4;
        if (flags & 0x1000) d -= 10;
        // One well for 500 citizens earns the full 4 points. With 5 wells and 3000 citizens it is
        // 10000 / 3000 = 3.
        d += static_cast<int32_t>(std::min<uint64_t>(4, static_cast<uint64_t>(wellCount) * 2000 / pop));
        d += static_cast<int32_t>(
            std::min<uint64_t>(4, static_cast<uint64_t>(chapelsBuilt + hospitalsBuilt) * 20000 / pop));
        if (roadCells > 0) d += static_cast<int32_t>(std::min<uint32_t>(4, pavedRoads * 4u / roadCells));
        // Counts weeks, as 1792 is 7 days of 256 ticks. A feast gives 4 points in its first week,
        // then 3, 2, 1 and nothing. The comparison of the ticks below discards the wrapped result
        // of a feast dated in the future.
        const uint32_t w = (g_World.tick - lastFeastTick) / 1792;
        if (w < 4 && g_World.tick >= lastFeastTick) d += static_cast<int32_t>(4 - w);
        d += static_cast<int32_t>(std::min<uint64_t>(4, static_cast<uint64_t>(guardUnits[0]) * 2000 / pop));
        if (productionTotal > 0)
            d += std::clamp(productionInside * 4 / static_cast<int32_t>(productionTotal), 0, 4);
        // Three cannons make one point, so the hired ship is worth exactly one.
        const int32_t v = cannonCount + (IsValidShip(hiredShip) ? 3 : 0);
        d += std::min(4, v / 3);
        // A strength of zero may just mean that it has not been counted, so it is counted once
        // here. The second test is still needed, because the result divides the guards below.
        if (defenceStrength == 0) RecountAllDefences();
        if (defenceStrength > 0) {
            const int32_t walls = (guardUnits[1] + guardUnits[2] + guardUnits[3]) * 50 / defenceStrength;
            d += walls <= 3 ? walls : 4;
        }
    }
    // The tax weighs by its square: a rate of 10 costs 5 points and a rate of 20 costs 20, against
    // the fixed 9 added here.
    const int32_t tax = GetTaxRate();
    d += church.level - (tax * tax) / 20 + 9;

    const CitizenLevel& level = CurrentCitizenLevel();
    for (int c = 0; c < 3; ++c) {
        int32_t t = level.base[c] + d;
        for (int g = 0; g < kTradeGoodCount; ++g) {
            if (consumedToday[g] <= 0) continue;
            const int64_t s = goods.stock[g];
            const int64_t t0 = thresholds[g][0];
            const int32_t w = kSatisfactionWeight[c][g];
            if (t0 <= 0) continue;
            // Stock counts from minus the full weight when empty, through zero at the first
            // threshold, to the full weight at twice that threshold. For a weight of 6 and a
            // threshold of 1000, a stock of 500 gives -3 and one of 1500 gives +3.
            if (s < t0)
                t -= static_cast<int32_t>(w * (t0 - s) / t0);
            else if (s < 2 * t0)
                t += static_cast<int32_t>(w * (s - t0) / t0);
            else
                t += w;
        }
        t = std::clamp<int32_t>(t, -32768, 32767);
        satisfactionTarget[c] = static_cast<int16_t>(t);
        // Follows twice the target and may overshoot. With a target of 15, a rise of 3 and a fall
        // of 1, a value of 28 goes to 31, then to 30, and rests. The floor of -40 matters to
        // MigrateClasses, which adds 40 and expects no negative result.
        const int32_t sat = satisfaction[c];
        if (sat < 2 * t)
            satisfaction[c] = static_cast<int16_t>(std::min(sat + level.rise, 80));
        else if (sat > 2 * t)
            satisfaction[c] = static_cast<int16_t>(std::max(sat - level.fall, -40));
    }
}

// Moves a few citizens a day between the poor and the two upper classes, then lets poor citizens
// leave when they are unhappy or lack housing. Those moves keep the total, but the departures do
// not, hence the recount at the end.
void CTown::MigrateClasses() {
    const int64_t P = classes[CLASS_POOR];
    int64_t target[2];
    // Sizes are shares of the poor. With 1600 poor and a satisfaction of 40, the rich aim at 1600
    // * 80 / 320 = 400, or 600 with a mint, and the wealthy at 800. The minimum of 1 keeps the
    // divisions by the target valid.
    target[0] =
        std::max<int64_t>(P * (satisfaction[CLASS_RICH] + 40) / ((buildingFlags & TB_MINT) ? 213 : 320), 1);
    target[1] = std::max<int64_t>(P * (satisfaction[CLASS_WEALTHY] + 40) / 160, 1);
    for (int c = 0; c < 2; ++c) {
        int64_t tg = target[c];
        if (housing[c] < tg) tg = std::max<int64_t>(housing[c], 10);
        const int64_t n = classes[c];
        if (tg < n) {
            // The further the class is above its target, the more leave: 500 against 400 gives
            // 1000 / 400 + 1 = 3. At least one citizen stays.
            const int64_t e = std::min(2 * n / tg + 1, n - 1);
            classes[c] -= static_cast<int32_t>(e);
            classes[CLASS_POOR] += static_cast<int32_t>(e);
        } else {
            const int64_t e = n == 0 ? 1 : 2 * tg / n + 1;
            if (classes[CLASS_POOR] > e) {
                classes[CLASS_POOR] -= static_cast<int32_t>(e);
                classes[c] += static_cast<int32_t>(e);
            }
        }
    }
    const int32_t poor = classes[CLASS_POOR];
    int32_t c = satisfaction[CLASS_POOR] < 0 ? poor / 100 : 0;
    // Each day about a quarter of those without housing go. With 2000 poor and room for 1900 this
    // is 100 / 4 + 1 = 26.
    if (poor > housing[CLASS_POOR]) c = std::max(c, (poor - housing[CLASS_POOR]) / 4 + 1);
    c = std::min(c, poor - 1);
    // Citizens leave only with their jobs, four for each worker. The class shrinks by what
    // ReduceWorkers really released, not by what was asked, so 26 asks for 6 workers and takes at
    // most 24 citizens.
    if (c > 3) classes[CLASS_POOR] -= 4 * static_cast<int32_t>(ReduceWorkers(static_cast<uint32_t>(c / 4)));
    RecountPopulation();
}

// Releases up to n workers and returns how many it found. Reserves of the businesses go first,
// then workers of the businesses above a minimum, and last those of the kontors' production. Slot
// 0 is left out.
uint32_t CTown::ReduceWorkers(uint32_t n) {
    uint32_t rest = n;
    int64_t b = 0;
    for (uint32_t i = 1; i < 21; ++i) {
        TownBusiness& tb = slots[i];
        if (tb.reserve >= rest) {
            tb.reserve = static_cast<uint16_t>(tb.reserve - rest);
            return n;
        }
        rest -= tb.reserve;
        tb.reserve = 0;
        const int32_t keep = i == BUSINESS_GRAIN_FARM ? 60 : 30;
        if (tb.workers > keep) b += tb.workers - keep;
    }
    ForEachKontor(*this,
                  [&](CKontor& k) { ForEachSlot(k, [&](ProductionSlot& s, uint16_t) { b += s.workers; }); });
    // One worker in every `b` is released, which spreads the loss in proportion to size. `rest` is
    // at least 1 here, since a reserve that covered it has already returned. The minimum of 2
    // means that no more than about half go at once, so the result can be less than n.
    b = std::max<int64_t>(b / rest, 2);

    int64_t total = 0;
    for (uint32_t i = 1; i < 21 && rest > 0; ++i) {
        TownBusiness& tb = slots[i];
        const int32_t keep = i == BUSINESS_GRAIN_FARM ? 60 : 30;
        if (tb.workers <= keep) continue;
        // The remainder is carried to the next business, so small ones contribute together. With b
        // = 20, a business 60 above its minimum loses 3. The carry is below b, so it cannot push a
        // business under its minimum.
        total += tb.workers - keep;
        if (total < b) continue;
        int64_t g = std::min<int64_t>(total / b, rest);
        g = std::min<int64_t>(g, tb.workers - 1);
        tb.workers = static_cast<uint16_t>(tb.workers - g);
        total -= b * g;
        rest -= static_cast<uint32_t>(g);
    }
    if (rest > 0) {
        // The kontors start with a fresh remainder and have no minimum, so a production slot can
        // lose all its workers.
        total = 0;
        ForEachKontor(*this, [&](CKontor& k) {
            ForEachSlot(k, [&](ProductionSlot& s, uint16_t) {
                if (rest == 0) return;
                total += s.workers;
                if (total < b) return;
                const int64_t g = std::min<int64_t>({total / b, rest, s.workers});
                s.workers = static_cast<uint16_t>(s.workers - g);
                total -= b * g;
                rest -= static_cast<uint32_t>(g);
            });
        });
    }
    return n - rest;
}

void CTown::UpdateBeggars() {
    const int32_t a = classes[CLASS_BEGGARS];
    int32_t c = 8;
    // The number of beggars the town attracts. For 2000 citizens and a satisfaction of 40 it is
    // 200 / 3 + 8 = 74; without satisfaction it stays at 8.
    const int32_t beggarSat = satisfaction[CLASS_BEGGARS];
    if (beggarSat >= 1 && population > 0)
        c = static_cast<int32_t>(std::sqrt(static_cast<double>(population) * beggarSat / 2)) / 3 + 8;
    const int32_t r = population > 0 ? static_cast<int32_t>(std::sqrt(static_cast<double>(population))) : 0;
    int32_t step;
    if (c > a) {
        step = (flags & TOWN_BESIEGED) ? r : (r + 4) / 5;
        if (!(flags & TOWN_BESIEGED)) {
            int32_t grow = std::min(c - a, (r + 4) / 5);
            // Adds 30 per cent, rounded up: a growth of 9 becomes 126 / 10 = 12.
            if (buildingFlags & TB_SCHOOL) grow = (grow * 13 + 9) / 10;
            if (slots[BUSINESS_ARMOURY].workers == 0) grow = std::max(grow, 24 - a);
            classes[CLASS_BEGGARS] += grow;
        }
    } else {
        classes[CLASS_BEGGARS] -= std::min(a - c, (r + 9) / 10);
        step = (r + 9) / 10;
    }
    // The flag is used up by one arrival. During a siege it is left set, so the newcomers come
    // once the siege is over.
    if ((flags & TOWN_NEWCOMERS) && !(flags & TOWN_BESIEGED)) {
        flags &= ~static_cast<uint32_t>(TOWN_NEWCOMERS);
        int32_t l = step / 6 + c / 2;
        const int32_t beggars = classes[CLASS_BEGGARS];
        // Beyond 50 beggars, an arrival may not lift them above a quarter of the population.
        if (beggars > 50 && 4 * (static_cast<int64_t>(beggars) + l) > population)
            l = std::max(population / 4 - beggars, 0);
        classes[CLASS_BEGGARS] += l;
    }
    RecountPopulation();
    int32_t limit;
    if (buildingFlags & TB_CHURCH) {
        limit = 10000000;
    } else if (!(buildingFlags & TB_TOWN_HALL)) {
        limit = 400;
    } else {
        limit = (buildingFlags & TB_WALL_STAGE_DONE) ? 1000 : 500;
        if (buildingFlags & TB_TAVERN) limit += 250;
        if (buildingFlags & TB_REPAIR_DOCK_DONE) limit += 250;
    }
    // Growth is capped by the town's buildings, from 400 without a town hall to 1500 with hall,
    // wall stage, tavern and dock; a church lifts the cap in practice. Only beggars are sent away
    // and one remains, so a town can stay above its limit.
    if (population > limit) {
        const int32_t excess = population - limit;
        classes[CLASS_BEGGARS] = std::max(classes[CLASS_BEGGARS] - excess, 1);
        RecountPopulation();
    }
    // A ring of eight days holding the net change since the start of this call. DailyUpdate skips
    // the call while the town is besieged from land, and the day's place then keeps its older
    // value.
    beggarDeltas[(g_World.tick / 256) % 8] = static_cast<int16_t>(classes[CLASS_BEGGARS] - a);
}

// Turns beggars into poor citizens by giving them jobs from the demand queue, four citizens for
// each worker. It is bounded by free housing, and one beggar is always held back.
void CTown::HireWorkers() {
    const int32_t beggars = classes[CLASS_BEGGARS];
    const int32_t poor = classes[CLASS_POOR];
    if (beggars <= 4 || housing[CLASS_POOR] <= poor + 3) return;
    int32_t n = std::min(beggars - 1, housing[CLASS_POOR] - poor);
    // Until there is a church, 40 places of housing are kept free.
    if (!(buildingFlags & TB_CHURCH)) {
        const int32_t free = housing[CLASS_POOR] - poor - 40;
        if (free < 4) return;
        n = std::min(n, free);
    }
    n /= 4;
    if (n <= 0) return; // too few for one household
    const uint32_t total = g_workerDemandQueue.GetTotal();
    // When demand exceeds the hands, one is given for every `step` asked. With 20 workers and a
    // demand of 60 the step is 3, and a request for 9 gets 3. The remainder in `acc` passes to the
    // next entry, and its start changes with the day so that rounding does not favour the same
    // entries.
    const int32_t step = total > static_cast<uint32_t>(n) ? static_cast<int32_t>(total / n) : 1;
    int32_t acc = static_cast<int32_t>(g_World.dayOfYear) & step;
    int32_t hired = 0;
    const uint32_t count = std::min(g_workerDemandQueue.count, WorkerDemandQueue::kCapacity);
    for (uint32_t i = count; i-- > 0;) {
        const int16_t id = g_workerDemandQueue.ids[i];
        uint16_t* workers = nullptr;
        if (id >= 0) {
            if (id < 21) workers = &slots[id].workers;
        } else {
            // A negative id is the complement of a production slot's index, so -6 means slot 5.
            // The town check keeps a stale entry from giving workers to another town.
            const uint32_t slot = static_cast<uint16_t>(~id);
            if (slot < g_World.productionSlotCapacity && g_World.productionSlots[slot].town == index)
                workers = &g_World.productionSlots[slot].workers;
        }
        if (!workers) continue;
        const int32_t entry = g_workerDemandQueue.counts[i];
        acc += entry;
        if (acc < step) continue;
        const int32_t g = std::min({acc / step, n, entry});
        *workers = static_cast<uint16_t>(*workers + g);
        n -= g;
        acc -= g * step;
        hired += g;
    }
    // Citizens only change class here, so the population needs no recount.
    classes[CLASS_BEGGARS] -= 4 * hired;
    classes[CLASS_POOR] += 4 * hired;
}

// Finds the good the town lacks most among those below one sale unit. An empty good scores below
// zero by its weight for the three classes, so it ranks before any that still has stock; for good
// 0 that is -1 - (2 + 4 + 8) = -15. On a tie the lower index wins.
uint32_t CTown::ComputeShortageReport() const {
    int64_t best = 400;
    int32_t good = -1;
    for (int g = 0; g < kTradeGoodCount; ++g) {
        const int32_t s = goods.stock[g];
        if (s >= GetSaleUnit(g)) continue;
        int64_t score;
        if (s > 0) {
            score = thresholds[g][0] > 0 ? s / thresholds[g][0] : 0;
        } else {
            score = -1 - (kSatisfactionWeight[0][g] + kSatisfactionWeight[1][g] + kSatisfactionWeight[2][g]);
        }
        if (score < best) {
            best = score;
            good = g;
        }
    }
    if (good < 0) return kShortageNone;
    // The good sits from bit 18 up, and the bit below marks a real report: good 3 gives 0xC0000 |
    // 0x20000 = 0xE0000.
    return (static_cast<uint32_t>(good) << 18) | 0x20000;
}
