/*
 * Keeps statistics on towns and merchants day by day and condenses them into weekly, monthly and
 * yearly figures. DailyUpdate drives it: it captures the towns, averages finished periods, then
 * lets the node of each recorded merchant gather and condense his own figures. Town snapshots
 * stand in deques with the newest in front, while a node keeps days, weeks and months in rings
 * with a position for the newest entry. Capturing and gathering also clear counters in the game
 * world, so the update must run once per game day. Save and Load store the whole history, and
 * WriteLastWon and ReadLastWon handle a separate file for one merchant.
 */
#include "commands/StatHistory.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "commands/ByteStream.h"
#include "commands/SaveGame.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/World.h"

// Weights by which Gather multiplies a kontor's stock of a good to get kontorGoodsValue. The index
// is the same as in goods.stock, so the order must not change. An amount of 100 of good 0 adds 100
// * 0.055 = 5.5.
const float g_StatGoodValueFactor[STAT_GOODS] = {0.055f, 0.479f, 0.22f,  0.174f, 0.142f, 0.55f, 1.4f,  1.1f,
                                                 1.034f, 3.382f, 0.412f, 0.028f, 1.278f, 1.12f, 0.44f, 0.278f,
                                                 0.44f,  0.22f,  0.855f, 0.04f,  10.0f,  8.0f,  12.0f, 14.0f};

namespace {
// The flag bits that describe a passing state of the day, not of a whole period.
constexpr uint32_t kTransientFlags = 0x2 | 0x4 | 0x04000000;
// A history image never needs more; a larger size word is a damaged or hostile file.
constexpr uint32_t kMaxSnapshotTowns = MAX_TOWNS;

// Adds through unsigned arithmetic because signed overflow is undefined behaviour. Sums past the
// range wrap: 2147483647 + 1 gives -2147483648.
int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Walks a kontor chain with a step bound, so a damaged link cannot loop.
template <class Next, class Fn> void ForChain(uint16_t head, Next next, Fn fn) {
    CWorld& w = g_World;
    uint32_t steps = 0;
    // A link at or beyond kontorCapacity ends the chain, so an empty chain needs no test of its
    // own.
    for (uint16_t k = head; k < w.kontorCapacity && steps < w.kontorCapacity; ++steps) {
        CKontor& kontor = w.kontors[k];
        fn(kontor);
        // The link is read after the callback has run, so a callback must not change the chain it
        // is walking.
        k = next(kontor);
    }
}

// Limits the value before the cast, since converting a float that does not fit into int16_t is
// undefined. The cast drops the fraction, so 120.9 becomes 120. A town index outside the
// reputation array gives 0.
int16_t TownReputationClamped(const CMerchant& m, uint32_t town) {
    if (town >= MERCHANT_TOWNS) return 0;
    float r = m.reputation[town];
    if (r > 32758.0f) return 32767;
    if (r < -32768.0f) return -32768;
    return static_cast<int16_t>(r);
}

// Starts with twice the part of the reputation in town 0 that its base, decaying and trade parts
// do not explain, then adds the parts town by town. Trade counts in every town, base and decaying
// only where a bit of 0xC0 is set in the town's flags. With reputation 10 and parts 2, 1 and 3 in
// town 0 the start is 2 * 4 = 8; town 0 then adds 3, and 3 more if it has such a flag, which makes
// 14.
int32_t TotalReputation(const CMerchant& m) {
    const ReputationParts& p0 = m.reputationParts[0];
    float r = 2.0f * (m.reputation[0] - p0.base - p0.decaying - p0.trade);
    uint32_t towns = std::min<uint32_t>(g_World.townCount, MERCHANT_TOWNS);
    for (uint32_t t = 0; t < towns; ++t) {
        const ReputationParts& p = m.reputationParts[t];
        r += p.trade;
        if (g_World.towns[t].flags & 0xC0) r += p.base + p.decaying;
    }
    // The upper limit is the largest float below 2^31; INT32_MAX itself has no float form. The
    // test is negated so that a NaN, for which every comparison is false, also lands here and
    // becomes INT32_MIN instead of reaching the cast.
    if (!(r > -2147483648.0f && r < 2147483520.0f)) return r > 0 ? INT32_MAX : INT32_MIN;
    return static_cast<int32_t>(r);
}

// Rounded unsigned and signed divisions of the averaged record fields.
uint32_t DivRound(uint32_t v, uint32_t n) {
    // Adding half the divisor first rounds to the nearest whole number: 10 / 4 gives (10 + 2) / 4
    // = 3, and 9 / 4 gives 11 / 4 = 2. The 64-bit sum keeps large values from overflowing. The
    // divisor must not be 0, which Divide checks before calling.
    return static_cast<uint32_t>((static_cast<uint64_t>(v) + n / 2) / n);
}
int32_t DivRound(int32_t v, uint32_t n) {
    return static_cast<int32_t>((static_cast<int64_t>(v) + n / 2) / static_cast<int64_t>(n));
}
uint16_t DivRound(uint16_t v, uint32_t n) {
    return static_cast<uint16_t>((static_cast<uint32_t>(v) + n / 2) / n);
}
} // namespace

uint32_t GetPreviousMonthLength(uint32_t month) {
    // Months count from 0. Adding 11 instead of subtracting 1 keeps the index from going below
    // zero: month 0 gives 11 % 12 = 11, the last month, and month 3 gives 14 % 12 = 2.
    return g_MonthLength[(month + 11) % 12];
}

// ------------------------------------------------------------------ town snapshots

void TownStatEntry::Write(ByteWriter& out) const {
    // The order of the fields is the file format. Read takes them in the same order, and
    // TownStatSnapshot::Read relies on kSaveSize matching the bytes written here, so a new field
    // has to be added in all three places.
    for (const int32_t* a : {consumption, production, stock, valuesD, valuesE})
        out.PutArray(a, STAT_GOODS);
    out.PutArray(population, std::size(population));
    out.PutArray(values, std::size(values));
    out.Put(eventCounter);
    out.Put(flags);
}

// Does not check the reader itself; the snapshot's Read tests the size beforehand and the reader's
// state at the end.
void TownStatEntry::Read(ByteReader& in) {
    for (int32_t* a : {consumption, production, stock, valuesD, valuesE})
        for (uint32_t g = 0; g < STAT_GOODS; ++g)
            in.Get(a[g]);
    for (uint32_t& v : population)
        in.Get(v);
    for (uint16_t& v : values)
        in.Get(v);
    in.Get(eventCounter);
    in.Get(flags);
}

// Fills one entry per town from the live world, replacing whatever the snapshot held. The world is
// changed too, as the arrival counters start again from zero.
void TownStatSnapshot::Capture() {
    CWorld& w = g_World;
    towns.assign(w.townCount, TownStatEntry{});
    for (uint32_t t = 0; t < w.townCount; ++t) {
        CTown& town = w.towns[t];
        TownStatEntry& e = towns[t];
        for (uint32_t g = 0; g < STAT_GOODS; ++g) {
            // Consumption is the standing demand plus what was used up today; the kontors' demand
            // is added further down. Stock, by contrast, is the town's own and leaves the kontors
            // out.
            e.consumption[g] = WrapAdd(town.goods.demand[g], town.consumedToday[g]);
            e.production[g] = town.goods.produced[g];
            e.stock[g] = town.goods.stock[g];
            e.valuesD[g] = town.averageTrade[g];
            e.valuesE[g] = town.potential[g];
        }
        ForChain(
            town.kontorChainHead, [](const CKontor& k) { return k.nextInTown; },
            [&](const CKontor& k) {
                for (uint32_t g = 0; g < STAT_GOODS; ++g) {
                    e.consumption[g] = WrapAdd(e.consumption[g], k.goods.demand[g]);
                    e.production[g] = WrapAdd(e.production[g], k.goods.produced[g]);
                }
            });
        for (int c = 0; c < 4; ++c)
            e.population[c] = static_cast<uint32_t>(town.classes[c]);
        for (int i = 0; i < 3; ++i) {
            // Entries 0 to 2 hold the occupants and 3 to 5 the capacity of the same three house
            // kinds, so entry i belongs with entry i + 3.
            e.values[i] = town.houseOccupants[i];
            e.values[3 + i] = town.houseCapacity[i];
        }
        e.eventCounter = town.arrivals;
        e.flags = town.flags;
        // Cleared so that the next snapshot counts only arrivals after this one. A second capture
        // on the same day would record 0 for them.
        town.arrivals = 0;
    }
}

// Condenses the first k snapshots of the chain, the newest ones, into this one. A shorter chain is
// averaged over what it has: 3 snapshots with k = 7 are divided by 3. An empty chain or k = 0
// leaves this snapshot as it was.
void TownStatSnapshot::Average(const std::deque<TownStatSnapshot>& chain, size_t k) {
    size_t used = std::min(k, chain.size());
    if (used == 0) return;
    size_t n = chain[0].towns.size();
    // The smallest town count among the snapshots used is taken, so that the index t below is
    // valid in each of them.
    for (size_t i = 1; i < used; ++i)
        n = std::min(n, chain[i].towns.size());
    towns.assign(n, TownStatEntry{});
    const int64_t divisor = static_cast<int64_t>(used);
    for (size_t t = 0; t < n; ++t) {
        TownStatEntry& out = towns[t];
        // The sums are 64 bits wide, so that a month of large 32-bit amounts does not overflow
        // before the division.
        int64_t sums[5][STAT_GOODS] = {};
        uint64_t population[4] = {};
        int64_t values[6] = {};
        uint32_t events = 0;
        uint32_t flags = 0;
        for (size_t i = 0; i < used; ++i) {
            const TownStatEntry& e = chain[i].towns[t];
            const int32_t* arrays[5] = {e.consumption, e.production, e.stock, e.valuesD, e.valuesE};
            for (int a = 0; a < 5; ++a)
                for (uint32_t g = 0; g < STAT_GOODS; ++g)
                    sums[a][g] += arrays[a][g];
            for (int c = 0; c < 4; ++c)
                population[c] += e.population[c];
            // The stored 16-bit values are read as signed here and written back the same way:
            // 0xFFFF counts as -1, not as 65535.
            for (int v = 0; v < 6; ++v)
                values[v] += static_cast<int16_t>(e.values[v]);
            events += e.eventCounter;
            flags |= e.flags;
        }
        int32_t* arrays[5] = {out.consumption, out.production, out.stock, out.valuesD, out.valuesE};
        for (int a = 0; a < 5; ++a)
            for (uint32_t g = 0; g < STAT_GOODS; ++g)
                arrays[a][g] = static_cast<int32_t>(sums[a][g] / divisor);
        for (int c = 0; c < 4; ++c)
            out.population[c] = static_cast<uint32_t>(population[c] / static_cast<uint64_t>(used));
        for (int v = 0; v < 6; ++v)
            out.values[v] = static_cast<uint16_t>(static_cast<int16_t>(values[v] / divisor));
        // Events stay a total and are not divided. As months are themselves totals, a year
        // averaged from months holds the events of the whole year.
        out.eventCounter = events;
        // A flag set on a single day of the period remains set in the result, except for the
        // passing ones, which would say nothing about a whole period.
        out.flags = flags & ~kTransientFlags;
    }
}

void TownStatSnapshot::Write(ByteWriter& out) const {
    out.Put(static_cast<uint32_t>(towns.size()));
    for (const TownStatEntry& e : towns)
        e.Write(out);
}

bool TownStatSnapshot::Read(ByteReader& in) {
    uint32_t n = in.Read<uint32_t>();
    // The size is tested before the allocation, so a wrong town count can neither claim much
    // memory nor start a read past the end.
    if (!in.Ok() || n > kMaxSnapshotTowns ||
        static_cast<size_t>(n) * TownStatEntry::kSaveSize > in.Remaining()) {
        in.Fail();
        return false;
    }
    towns.assign(n, TownStatEntry{});
    for (TownStatEntry& e : towns)
        e.Read(in);
    return in.Ok();
}

// ------------------------------------------------------------------ merchant records

void MerchantStatRecord::Gather(CMerchant& m) {
    companyValue = static_cast<float>(m.companyValue);
    // A negative balance is recorded as 0, so averages of cash do not show debts.
    cash = m.cash > 0 ? static_cast<float>(m.cash) : 0.0f;
    // The merchant's daily ledger: every counter is copied and cleared, but for the loan
    // debt, which the merchant refreshes himself, and the weekly sums he settles at the
    // week's end.
    counter1 = m.totalWages;
    counter2 = m.weeklyShipCosts;
    counter3 = static_cast<float>(m.loanDebt);
    counter4 = static_cast<float>(m.totalSales);
    counter5 = static_cast<float>(m.totalPurchases);
    counter6 = m.totalKontorCosts;
    // The order decides which slot a sum gets: the weekly rent income is entry 0, counter 7, and
    // the miscellaneous expenses are entry 6, counter 13.
    const int32_t further[7] = {m.weeklyRentIncome,   m.totalRepairs,          m.totalConstructionCosts,
                                m.totalShipyardCosts, m.totalPaymentsReceived, m.totalMiscIncome,
                                m.totalMiscExpenses};
    std::memcpy(counters7to13, further, sizeof further);
    counter14 = m.totalKontorSales;
    counter15 = m.totalKontorPurchases;
    counter16 = m.totalStorageCosts;
    for (int32_t* f :
         {&m.totalWages, &m.totalSales, &m.totalPurchases, &m.totalKontorCosts, &m.totalRepairs,
          &m.totalConstructionCosts, &m.totalShipyardCosts, &m.totalPaymentsReceived, &m.totalMiscIncome,
          &m.totalMiscExpenses, &m.totalKontorSales, &m.totalKontorPurchases, &m.totalStorageCosts})
        *f = 0;

    kontorGoods = kontorGoodsValue = 0.0f;
    kontorStaff = kontorCount = excessWarehouses = 0;
    kontorWorkers = 0;
    CWorld& w = g_World;
    ForChain(
        m.kontorHead, [](const CKontor& k) { return k.nextOfMerchant; },
        [&](const CKontor& k) {
            for (uint32_t g = 0; g < STAT_GOODS; ++g) {
                // A stock of zero or less is passed over, so that it cannot lower the totals of
                // the other goods.
                if (k.goods.stock[g] <= 0) continue;
                float amount = static_cast<float>(k.goods.stock[g]);
                kontorGoods += amount;
                kontorGoodsValue += amount * g_StatGoodValueFactor[g];
            }
            kontorStaff = static_cast<uint16_t>(kontorStaff + k.staffCount);
            ++kontorCount;
            // Workers are counted from three sources: the administrator, the guards and the
            // workers in the production slots. A kontor with an administrator, 3 guards and slots
            // of 10 and 5 workers adds 1 + 3 + 15 = 19. The staff count is kept apart in
            // kontorStaff.
            if (k.administrator != INDEX_NONE) ++kontorWorkers;
            kontorWorkers += k.guards;
            uint32_t steps = 0;
            // Production slots are linked by index like the kontors, with the same end condition
            // and the same bound on the steps.
            for (uint16_t s = k.productionHead;
                 s < w.productionSlotCapacity && steps < w.productionSlotCapacity; ++steps) {
                kontorWorkers += w.productionSlots[s].workers;
                s = w.productionSlots[s].next;
            }
        });
    valueG = m.fleetCapacity;
    valueH = m.activeShips;
    valueI = m.fleetCrew;
    homeReputation = static_cast<float>(TownReputationClamped(m, m.homeTown));
    totalReputation = static_cast<float>(TotalReputation(m));
}

// Adds another record field by field, to build the sum of a period that Divide then finishes. A
// new field must be added here as well, or it stays at its initial value in weeks, months and
// years.
void MerchantStatRecord::Add(const MerchantStatRecord& o) {
    for (auto [a, b] : {std::pair{&companyValue, o.companyValue},
                        {&cash, o.cash},
                        {&counter3, o.counter3},
                        {&counter4, o.counter4},
                        {&counter5, o.counter5},
                        {&kontorGoods, o.kontorGoods},
                        {&kontorGoodsValue, o.kontorGoodsValue},
                        {&homeReputation, o.homeReputation},
                        {&totalReputation, o.totalReputation}})
        *a += b;
    for (auto [a, b] : {std::pair{&counter1, o.counter1},
                        {&counter2, o.counter2},
                        {&counter6, o.counter6},
                        {&counter14, o.counter14},
                        {&counter15, o.counter15},
                        {&counter16, o.counter16},
                        {&valueG, o.valueG},
                        {&valueI, o.valueI}})
        *a = WrapAdd(*a, b);
    for (int i = 0; i < 7; ++i)
        counters7to13[i] = WrapAdd(counters7to13[i], o.counters7to13[i]);
    for (auto [a, b] : {std::pair{&valueH, o.valueH},
                        {&excessWarehouses, o.excessWarehouses},
                        {&kontorStaff, o.kontorStaff},
                        {&kontorCount, o.kontorCount}})
        *a = static_cast<uint16_t>(*a + b);
    kontorWorkers += o.kontorWorkers;
}

// Turns a sum of n records into the record of a period. Levels such as cash, reputation, ships or
// stock become averages, while the ledger sums, for instance sales, purchases and wages, stay
// totals. The loan debt in counter3 is a level and so is divided. With 7 days of 100 in sales and
// 500 in cash, the week shows sales of 700 and cash of 500.
void MerchantStatRecord::Divide(uint32_t n) {
    if (n == 0) return;
    const float f = 1.0f / static_cast<float>(n);
    for (float* a : {&companyValue, &cash, &counter3, &kontorGoods, &kontorGoodsValue, &homeReputation,
                     &totalReputation})
        *a *= f;
    valueG = DivRound(valueG, n);
    for (uint16_t* a : {&valueH, &excessWarehouses, &kontorStaff, &kontorCount})
        *a = DivRound(*a, n);
    kontorWorkers = DivRound(kontorWorkers, n);
    valueI = static_cast<int32_t>(DivRound(static_cast<uint32_t>(valueI), n));
}

// Read must take the fields in exactly this order, as the file holds no names or lengths for them.
void MerchantStatRecord::Write(ByteWriter& out) const {
    out.Put(companyValue);
    out.Put(cash);
    out.Put(counter1);
    out.Put(counter2);
    out.Put(counter3);
    out.Put(counter4);
    out.Put(counter5);
    out.Put(counter6);
    out.PutArray(counters7to13, std::size(counters7to13));
    out.Put(counter14);
    out.Put(counter15);
    out.Put(counter16);
    out.Put(kontorGoods);
    out.Put(kontorGoodsValue);
    out.Put(valueG);
    out.Put(valueH);
    out.Put(excessWarehouses);
    out.Put(kontorStaff);
    out.Put(kontorCount);
    out.Put(kontorWorkers);
    out.Put(valueI);
    out.Put(homeReputation);
    out.Put(totalReputation);
}

void MerchantStatRecord::Read(ByteReader& in) {
    in.Get(companyValue);
    in.Get(cash);
    in.Get(counter1);
    in.Get(counter2);
    in.Get(counter3);
    in.Get(counter4);
    in.Get(counter5);
    in.Get(counter6);
    for (int32_t& v : counters7to13)
        in.Get(v);
    in.Get(counter14);
    in.Get(counter15);
    in.Get(counter16);
    in.Get(kontorGoods);
    in.Get(kontorGoodsValue);
    in.Get(valueG);
    in.Get(valueH);
    in.Get(excessWarehouses);
    in.Get(kontorStaff);
    in.Get(kontorCount);
    in.Get(kontorWorkers);
    in.Get(valueI);
    in.Get(homeReputation);
    in.Get(totalReputation);
}

// ------------------------------------------------------------------ merchant nodes

void CStatHistoryNode::Update(bool week, bool month, bool year, uint32_t monthLength) {
    // Moves on to the oldest slot of the ring, which is cleared and overwritten with today's
    // figures. The position thus points to the newest day before any period is summed.
    dayPosition = static_cast<uint16_t>((dayPosition + 1) % STAT_NODE_DAYS);
    CMerchant* m = g_World.GetMerchant(merchant);
    daily[dayPosition].Clear();
    // For a merchant index outside the world the day stays cleared, but the ring still moves on,
    // so the nodes keep in step.
    if (merchant < g_World.merchantCount && m) daily[dayPosition].Gather(*m);

    auto sumDays = [&](uint32_t days) {
        MerchantStatRecord sum;
        days = std::min(days, STAT_NODE_DAYS);
        // Walks backwards from the newest day. Adding STAT_NODE_DAYS before subtracting keeps the
        // index from falling below zero: from position 1 with i = 3 it reaches STAT_NODE_DAYS - 2.
        for (uint32_t i = 0; i < days; ++i)
            sum.Add(daily[(dayPosition + STAT_NODE_DAYS - i) % STAT_NODE_DAYS]);
        sum.Divide(days);
        return sum;
    };
    if (week) {
        weekPosition = static_cast<uint8_t>((weekPosition + 1) % STAT_NODE_WEEKS);
        weekly[weekPosition] = sumDays(7);
    }
    if (month) {
        monthPosition = static_cast<uint8_t>((monthPosition + 1) % STAT_NODE_MONTHS);
        monthly[monthPosition] = sumDays(monthLength);
    }
    if (year) {
        MerchantStatRecord sum;
        // The month has to be stored before this, so that the twelve months include the one just
        // ended. Since months hold totals for the ledger sums, adding twelve gives the year's
        // total, and Divide(12) averages only the levels.
        for (uint32_t i = 0; i < 12; ++i)
            sum.Add(monthly[(monthPosition + STAT_NODE_MONTHS - i) % STAT_NODE_MONTHS]);
        sum.Divide(12);
        yearly.push_front(sum);
    }
}

void CStatHistoryNode::Write(ByteWriter& out) const {
    out.Put(merchant);
    out.Put(dayPosition);
    out.Put(weekPosition);
    out.Put(monthPosition);
    out.Put(static_cast<uint16_t>(yearly.size()));
    // The rings are written in storage order, not by age; the positions written above are what
    // tells which entry is the newest.
    for (const MerchantStatRecord& r : daily)
        r.Write(out);
    for (const MerchantStatRecord& r : weekly)
        r.Write(out);
    for (const MerchantStatRecord& r : monthly)
        r.Write(out);
    for (const MerchantStatRecord& r : yearly)
        r.Write(out);
}

bool CStatHistoryNode::Read(ByteReader& in) {
    in.Get(merchant);
    in.Get(dayPosition);
    in.Get(weekPosition);
    in.Get(monthPosition);
    uint16_t years = in.Read<uint16_t>();
    // Positions index the rings: a position out of range is a damaged file.
    if (!in.Ok() || dayPosition >= STAT_NODE_DAYS || weekPosition >= STAT_NODE_WEEKS ||
        monthPosition >= STAT_NODE_MONTHS || GetSaveSize(years) - 8 > in.Remaining()) {
        // The 8 taken off in the test are the header bytes already read: merchant, day position
        // and year count at 2 bytes each, week and month position at 1 each.
        in.Fail();
        return false;
    }
    for (MerchantStatRecord& r : daily)
        r.Read(in);
    for (MerchantStatRecord& r : weekly)
        r.Read(in);
    for (MerchantStatRecord& r : monthly)
        r.Read(in);
    yearly.assign(years, MerchantStatRecord{});
    for (MerchantStatRecord& r : yearly)
        r.Read(in);
    return in.Ok();
}

// ------------------------------------------------------------------ the history

void CStatHistory::Clear() {
    *this = CStatHistory{};
}

// Returns null when the merchant has no node; WriteLastWon relies on this to leave the node out.
CStatHistoryNode* CStatHistory::FindNode(uint16_t merchant) {
    for (CStatHistoryNode& n : nodes)
        if (n.merchant == merchant) return &n;
    return nullptr;
}

CStatHistoryNode* CStatHistory::GetOrAddNode(uint16_t merchant) {
    if (CStatHistoryNode* n = FindNode(merchant)) return n;
    nodes.emplace_front();
    nodes.front().merchant = merchant;
    return &nodes.front();
}

void CStatHistory::RemoveNode(uint16_t merchant) {
    if (merchant >= g_World.merchantCount) return;
    for (auto it = nodes.begin(); it != nodes.end(); ++it)
        if (it->merchant == merchant) {
            // Erasing invalidates the iterator, so the loop has to be left at once.
            nodes.erase(it);
            return;
        }
}

uint16_t CStatHistory::CountYearSnapshots() {
    // Sets the counter from the chain itself and stops at 65535, the most that the 16-bit field in
    // the save can hold.
    yearsRecorded = static_cast<uint16_t>(std::min<size_t>(yearly.size(), UINT16_MAX));
    return yearsRecorded;
}

// Advances the history by one day. Today's snapshot goes in first, because the averages below take
// their days from the front of the chain, today included.
void CStatHistory::DailyUpdate() {
    CWorld& w = g_World;
    const uint32_t dow = (w.tick / TICKS_PER_DAY) % 7;
    const uint32_t monthLength = GetPreviousMonthLength(w.month);

    daily.emplace_front();
    daily.front().Capture();
    if (daily.size() > STAT_DAILY_KEPT) daily.resize(STAT_DAILY_KEPT);

    bool month = false;
    bool year = false;
    // On the first day of a month the month before is closed, which is why the previous month's
    // length decides how many days are averaged.
    if (w.day == 1) {
        TownStatSnapshot snapshot;
        snapshot.Average(daily, monthLength);
        monthly.push_front(std::move(snapshot));
        if (monthly.size() > STAT_MONTHLY_KEPT) monthly.resize(STAT_MONTHLY_KEPT);
        if (w.dayOfYear == 0) {
            TownStatSnapshot yearSnapshot;
            // The month just closed is already at the front of the chain, so the year includes it.
            yearSnapshot.Average(monthly, 12);
            yearly.push_front(std::move(yearSnapshot));
            ++yearsRecorded;
        }
        if (monthsRecorded < STAT_RECORDED_MAX) ++monthsRecorded;
        month = true;
        year = w.month == 0;
    }
    // The towns' week is closed on day 6 of the week, whereas the merchant nodes below close
    // theirs on day 0.
    if (dow == 6) {
        TownStatSnapshot snapshot;
        snapshot.Average(daily, 7);
        weekly.push_front(std::move(snapshot));
        if (weekly.size() > STAT_WEEKLY_KEPT) weekly.resize(STAT_WEEKLY_KEPT);
        if (weeksRecorded < STAT_RECORDED_MAX) ++weeksRecorded;
    }

    if (nodes.empty())
        for (uint32_t m = w.merchantCount; m-- > 0;)
            if (!(w.merchants[m].aiKind & 4)) {
                // Only a history without nodes is filled here; a merchant who appears later gets
                // his through GetOrAddNode. Counting down while inserting at the front leaves the
                // nodes in ascending order: 2, 1, 0 are inserted and 0 stands first. Merchants
                // with bit 4 in aiKind are left out, but 0x8001, which AnnouncePlayerLeft sets,
                // does not have that bit.
                nodes.emplace_front();
                nodes.front().merchant = static_cast<uint16_t>(m);
            }
    for (CStatHistoryNode& n : nodes)
        n.Update(dow == 0, month, year, monthLength);

    dayPassed = 1;
    // The flags are combined with |= so that a week, month or year that has ended stays marked on
    // the following days; this update never takes a mark back.
    weekPassed |= dow == 0 ? 1 : 0;
    monthPassed |= month ? 1 : 0;
    yearPassed |= year ? 1 : 0;
    // Runs from 0 to 4095 and then starts again at 0.
    dayCounter = static_cast<uint16_t>((dayCounter + 1) % 4096);
}

namespace {
// Counts the snapshots with the one byte that follows each. The chain's leading byte is not
// included; GetSaveSize has it in its fixed part.
size_t ChainSize(const std::deque<TownStatSnapshot>& chain) {
    size_t size = 0;
    for (const TownStatSnapshot& s : chain)
        size += s.GetSaveSize() + 1;
    return size;
}

// Instead of a count, a byte before each snapshot says that one follows. Two snapshots are written
// as 1, snapshot, 1, snapshot, 0, and an empty chain is a single 0.
void WriteChain(ByteWriter& out, const std::deque<TownStatSnapshot>& chain) {
    out.Put(static_cast<uint8_t>(chain.empty() ? 0 : 1));
    for (size_t i = 0; i < chain.size(); ++i) {
        chain[i].Write(out);
        out.Put(static_cast<uint8_t>(i + 1 < chain.size() ? 1 : 0));
    }
}

bool ReadChain(ByteReader& in, std::deque<TownStatSnapshot>& chain) {
    chain.clear();
    uint8_t more = in.Read<uint8_t>();
    // The length is not known beforehand, but every snapshot uses up input, so the loop ends with
    // the data at the latest.
    while (more && in.Ok()) {
        chain.emplace_back();
        if (!chain.back().Read(in)) return false;
        more = in.Read<uint8_t>();
    }
    return in.Ok();
}
} // namespace

size_t CStatHistory::GetSaveSize() const {
    // The fixed 40 bytes are 16 for the tag and header fields, 4 for the leading bytes of the four
    // chains and 20 for the five separators.
    size_t size = 40 + ChainSize(daily) + ChainSize(weekly) + ChainSize(monthly) + ChainSize(yearly);
    for (const CStatHistoryNode& n : nodes)
        size += n.GetSaveSize();
    return size;
}

void CStatHistory::Save(ByteWriter& out) const {
    out.Put(STAT_FILE_TAG);
    out.Put(dayCounter);
    out.Put(weeksRecorded);
    out.Put(monthsRecorded);
    out.Put(reserved);
    out.Put(static_cast<uint16_t>(std::min<size_t>(yearly.size(), UINT16_MAX)));
    out.Put(static_cast<uint16_t>(std::min<size_t>(nodes.size(), UINT16_MAX)));
    WriteChain(out, daily);
    for (const auto* chain : {&weekly, &monthly, &yearly}) {
        out.Put(STAT_SEPARATOR);
        WriteChain(out, *chain);
    }
    out.Put(STAT_SEPARATOR);
    size_t written = 0;
    // Stops at the number that the 16-bit node count above can state, so that count and content
    // agree.
    for (const CStatHistoryNode& n : nodes)
        if (written++ < UINT16_MAX) n.Write(out);
    out.Put(STAT_SEPARATOR);
}

bool CStatHistory::Load(ByteReader& in) {
    uint32_t tag = in.Read<uint32_t>();
    if (!in.Ok()) return false;
    if (tag != STAT_FILE_TAG) {
        // Data without the tag counts as a save without history: the history is emptied and
        // loading succeeds. The four bytes of the tag have been read by then.
        Clear();
        return true;
    }
    // Everything is read into a separate history and moved over at the end, so a failed load
    // leaves the present one untouched. The day, week, month and year marks are not in the file
    // and start with their defaults.
    CStatHistory fresh;
    in.Get(fresh.dayCounter);
    in.Get(fresh.weeksRecorded);
    in.Get(fresh.monthsRecorded);
    in.Get(fresh.reserved);
    in.Get(fresh.yearsRecorded);
    uint16_t nodeCount = in.Read<uint16_t>();
    if (!ReadChain(in, fresh.daily)) return false;
    for (auto* chain : {&fresh.weekly, &fresh.monthly, &fresh.yearly}) {
        // The failure is noticed by ReadChain, which returns false for a reader that has already
        // failed.
        if (in.Read<uint32_t>() != STAT_SEPARATOR) in.Fail();
        if (!ReadChain(in, *chain)) return false;
    }
    if (in.Read<uint32_t>() != STAT_SEPARATOR) in.Fail();
    // GetSaveSize(0) is the size of a node without years, the smallest possible, so a count that
    // cannot fit is refused before any node is created.
    if (!in.Ok() || static_cast<size_t>(nodeCount) * CStatHistoryNode::GetSaveSize(0) > in.Remaining())
        return false;
    for (uint32_t i = 0; i < nodeCount; ++i) {
        fresh.nodes.emplace_back();
        if (!fresh.nodes.back().Read(in)) return false;
    }
    if (in.Read<uint32_t>() != STAT_SEPARATOR || !in.Ok()) return false;
    // Only as many snapshots as the history keeps; a longer chain is cut, not refused.
    if (fresh.daily.size() > STAT_DAILY_KEPT) fresh.daily.resize(STAT_DAILY_KEPT);
    // Cutting at the back drops the oldest snapshots, as the newest stand in front.
    if (fresh.weekly.size() > STAT_WEEKLY_KEPT) fresh.weekly.resize(STAT_WEEKLY_KEPT);
    if (fresh.monthly.size() > STAT_MONTHLY_KEPT) fresh.monthly.resize(STAT_MONTHLY_KEPT);
    fresh.weeksRecorded = std::min(fresh.weeksRecorded, STAT_RECORDED_MAX);
    fresh.monthsRecorded = std::min(fresh.monthsRecorded, STAT_RECORDED_MAX);
    // Replaces the year count from the file by the number of yearly snapshots actually read.
    fresh.CountYearSnapshots();
    *this = std::move(fresh);
    return true;
}

// ------------------------------------------------------------------ last won game

bool WriteLastWon(uint16_t merchantIndex) {
    // Writes the ticks played, the merchant's image and, if he has one, his node. Nothing in the
    // file marks whether the node is there; ReadLastWon tells it by the bytes left over.
    CMerchant* m = g_World.GetMerchant(merchantIndex);
    if (!m) return false;
    ByteWriter out;
    out.Put(static_cast<uint32_t>(g_World.tick - g_World.startTick));
    m->Save(out);
    if (const CStatHistoryNode* node = g_StatHistory.FindNode(merchantIndex)) node->Write(out);
    return WritePackedFile(LAST_WON_FILE, out.Data());
}

bool ReadLastWon(LastWonRecord& result) {
    std::vector<uint8_t> image;
    if (!ReadPackedFile(LAST_WON_FILE, kMaxStatImageSize, image, nullptr)) return false;
    ByteReader in(image.data(), image.size());
    LastWonRecord record;
    in.Get(record.ticksPlayed);
    size_t start = in.Position();
    // Loaded only to find where the merchant's image ends, since the file does not state its
    // length. The record keeps the raw bytes between the two positions.
    CMerchant scratch;
    if (!in.Ok() || !scratch.Load(in, SAVE_VERSION)) return false;
    record.merchantRecord.assign(image.begin() + static_cast<std::ptrdiff_t>(start),
                                 image.begin() + static_cast<std::ptrdiff_t>(in.Position()));
    if (in.Remaining() > 0) {
        if (!record.node.Read(in)) return false;
        record.hasNode = true;
    }
    // The caller's record is changed only after everything has been read, so on failure it keeps
    // its old content.
    result = std::move(record);
    return true;
}
