// The town's core block: citizens' consumption, the famine counter, the stock snapshot and the
// average of trade, the four stock thresholds of every good and the decay of surplus stock.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "commands/Session.h"
#include "world/ViewNotify.h"
#include "commands/ByteStream.h"
#include "events/MessageQueue.h"
#include "fleet/PrinceRelations.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
// Hundredths of a unit per citizen and day, by good and class (rich, wealthy, poor).
const uint8_t kConsumption[kGoodCount][3] = {
    {90, 120, 150}, {110, 87, 12}, {40, 80, 100}, {65, 130, 65}, {1, 1, 1},    {50, 25, 5},
    {4, 2, 2},      {150, 38, 0},  {50, 35, 15},  {60, 30, 0},   {50, 35, 10}, {80, 80, 40},
    {100, 75, 25},  {44, 35, 5},   {10, 40, 20},  {0, 0, 0},     {0, 0, 0},    {5, 3, 2},
    {30, 18, 12},   {1, 1, 0},     {0, 0, 0},     {0, 0, 0},     {0, 0, 0},    {0, 0, 0},
};

constexpr uint32_t kLetterFamine = 53;
constexpr uint8_t kFamineInterruption = 25;
constexpr uint32_t kSiegeKinds = 0x10 | 0x200 | 0x800 | 0x4000000;
} // namespace

void CTown::ResetCore() {
    goods.Clear();
    flags = 0;
    lastFeastTick = 0;
    std::memset(incomingAll, 0, sizeof incomingAll);
    std::memset(stockBeforeTrade, 0, sizeof stockBeforeTrade);
    std::memset(averageTrade, 0, sizeof averageTrade);
    std::memset(potential, 0, sizeof potential);
    std::memset(thresholds, 0, sizeof thresholds);
    std::memset(incoming, 0, sizeof incoming);
    weaponsmithProduct = 0;
}

// The order of these calls is the format: LoadCore reads the same fields in the same sequence, so
// a field added or moved here needs the same change there, behind a version check if older records
// are still to load.
void CTown::SaveCore(ByteWriter& out) const {
    out.Put(index);
    out.Put(letter);
    out.Put(region);
    out.Put(famineDays);
    out.Put(coreWord);
    out.Put(tradeTax);
    out.Put(flags);
    out.Put(whaling);
    out.Put(lastFeastTick);
    out.Put(population);
    out.PutArray(classes, std::size(classes));
    out.PutArray(classesYesterday, std::size(classesYesterday));
    out.PutArray(housing, std::size(housing));
    out.PutArray(satisfaction, std::size(satisfaction));
    out.PutArray(satisfactionTarget, std::size(satisfactionTarget));
    for (const int32_t* a : {consumedToday, incomingAll, stockBeforeTrade, averageTrade, potential})
        out.PutArray(a, kGoodCount);
    for (const auto& t : thresholds)
        out.PutArray(t, std::size(t));
    out.PutArray(incoming, std::size(incoming));
    out.Put(weaponsmithProduct);
}

bool CTown::LoadCore(ByteReader& in, uint32_t version) {
    in.Get(index);
    in.Get(letter);
    in.Get(region);
    in.Get(famineDays);
    in.Get(coreWord);
    in.Get(tradeTax);
    in.Get(flags);
    in.Get(whaling);
    in.Get(lastFeastTick);
    in.Get(population);
    for (int32_t& v : classes)
        in.Get(v);
    for (int32_t& v : classesYesterday)
        in.Get(v);
    for (uint16_t& v : housing)
        in.Get(v);
    for (int16_t& v : satisfaction)
        in.Get(v);
    for (int16_t& v : satisfactionTarget)
        in.Get(v);
    for (int32_t* a : {consumedToday, incomingAll, stockBeforeTrade, averageTrade, potential})
        for (int g = 0; g < kGoodCount; ++g)
            in.Get(a[g]);
    for (auto& t : thresholds)
        for (int32_t& v : t)
            in.Get(v);
    for (int32_t& v : incoming)
        in.Get(v);
    weaponsmithProduct = 0;
    // Records before version 101 hold other data in this place. It is passed over by its length,
    // 16 from version 91 on and 24 before, so that whatever is read after this block stays
    // aligned.
    if (version >= 101)
        in.Get(weaponsmithProduct);
    else
        in.Skip(version >= 91 ? 16 : 24);
    // One test covers all the reads above. On a false return the town is already partly
    // overwritten, so the caller cannot go on with it as if nothing had been loaded.
    if (!in.Ok()) return false;
    // The day's consumption, trade and prices add to these in plain sums.
    for (const int32_t* a : {consumedToday, incomingAll, stockBeforeTrade, averageTrade, potential, incoming})
        if (!WithinLoadedUnits(a, kGoodCount)) return false;
    if (!WithinLoadedUnits(classes, 4) || !WithinLoadedUnits(classesYesterday, 4) ||
        !WithinLoadedUnits(&population, 1))
        return false;
    // Comes after the range checks, because a fresh computation multiplies and adds the
    // consumption, potential and population just read.
    KeepOrRecomputeThresholds();
    return true;
}

// Sound means above zero, strictly rising from the first threshold to the fourth, and within the
// bound for loaded amounts. DecayStocks divides by the fourth threshold and UpdateSatisfaction by
// the first, so zeros matter.
bool CTown::ThresholdsSound() const {
    for (const auto& t : thresholds)
        if (t[0] <= 0 || t[1] <= t[0] || t[2] <= t[1] || t[3] <= t[2] || t[3] > kMostLoadedUnits)
            return false;
    return true;
}

// The first grain threshold tells which mode the record was in: ComputeThresholds(false) stores 1
// there, while the full computation never stores less than 1000.
void CTown::KeepOrRecomputeThresholds() {
    // The running game computed them under the month and flags of its own day; the same values
    // must go on after a load. Only thresholds no game can have made are computed afresh.
    if (!ThresholdsSound()) ComputeThresholds(thresholds[GOOD_GRAIN][0] > 1);
}

// Running mean over about 14 days of what left the stock since SnapshotStock; a positive figure is
// a net outflow. With an average of 140, a snapshot of 1000 and 720 now in stock, the result is
// (140 * 13 + 1000 - 720) / 14 = 150. It must run before the next snapshot overwrites the old one.
void CTown::UpdateAverageTrade() {
    for (int g = 0; g < kGoodCount; ++g) {
        const int64_t v =
            (static_cast<int64_t>(averageTrade[g]) * 13 + stockBeforeTrade[g] - goods.stock[g]) / 14;
        averageTrade[g] = static_cast<int32_t>(v);
    }
}

// The classes eat one after the other from the same stock, the poor first, so a shortage falls
// hardest on the rich. Afterwards the grain that is left decides whether the famine counter rises
// or falls. The thresholds read here are those of the day before, since DailyUpdate computes new
// ones later.
void CTown::ConsumeDaily() {
    static const int kClassOrder[3] = {CLASS_POOR, CLASS_WEALTHY, CLASS_RICH};
    for (int c : kClassOrder) {
        const int64_t n = classes[c];
        if (n <= 0) continue;
        int64_t need[kGoodCount];
        // Needs stay in hundredths until they are taken from the stock. For the first good, 1000
        // poor citizens at 150 need 150000, which is 1500 units.
        for (int g = 0; g < kGoodCount; ++g)
            need[g] = static_cast<int64_t>(kConsumption[g][c]) * n;
        if (flags & TOWN_WINTER) {
            need[GOOD_TIMBER] += need[GOOD_TIMBER] / 5;
            need[GOOD_SKINS] += need[GOOD_SKINS] / 5;
        }
        // Tested anew for each class against the grain the classes before it have left, so one
        // class can switch to the substitutes while an earlier one did not.
        if (goods.stock[GOOD_GRAIN] < need[GOOD_GRAIN] / 100) {
            for (int g : {GOOD_MEAT, GOOD_FISH, GOOD_CLOTH})
                need[g] = need[g] * 13 / 10;
        }
        for (int g = 0; g < kGoodCount; ++g) {
            if (need[g] <= 0) continue;
            int32_t a = static_cast<int32_t>(std::min<int64_t>(need[g] / 100, 0x7FFFFFFF));
            // Counts the full wish, even where the stock cannot meet it. Thresholds and
            // satisfaction build on this figure, so a good that has run out still counts as
            // wanted.
            consumedToday[g] += a;
            if (goods.stock[g] < a) {
                a = std::max(goods.stock[g], 0);
                goods.stock[g] = 0;
            } else {
                goods.stock[g] -= a;
            }
            // Lowered by the amount really taken, the same as the stock, so that eating does not
            // show up as trade in the difference between the two.
            stockBeforeTrade[g] -= a;
        }
    }

    // Famine counter.
    if (goods.stock[GOOD_GRAIN] > 0) {
        // Recovery is quicker than decline: from 80 the counter loses 8 a day and reaches 8 after
        // nine days with grain, which is the first value below 10 and ends the famine. The gap
        // between 80 and 10 keeps the flag from flickering.
        famineDays = famineDays <= 7 ? 0 : static_cast<uint8_t>(famineDays - 8);
        if (famineDays < 10) flags &= ~static_cast<uint32_t>(TOWN_FAMINE);
        return;
    }
    // A day without grain adds 1, and scarce meat and scarce fish add 1 each. Starting at 0 with
    // all three short, the counter passes 80 on the 27th day.
    int32_t days = famineDays + 1;
    if (goods.stock[GOOD_MEAT] < thresholds[GOOD_MEAT][1]) ++days;
    if (goods.stock[GOOD_FISH] < thresholds[GOOD_FISH][0]) ++days;
    if (days <= 80) {
        famineDays = static_cast<uint8_t>(days);
        return;
    }
    famineDays = 80;
    // The flag makes the news a single event: while it stays set, further hungry days only hold
    // the counter at 80.
    if (flags & TOWN_FAMINE) return;
    flags |= TOWN_FAMINE;
    PlayerMessage letterOut;
    letterOut.type = kLetterFamine;
    letterOut.subject = index;
    g_MessageQueue.Post(MESSAGE_TO_NEWS, letterOut);
    // Every human merchant whose home town starves hears of it; the local one sees the video.
    for (uint32_t m = g_World.merchantCount; m-- > 0;)
        if (g_World.merchants[m].aiKind == 0 && g_World.merchants[m].homeTown == index)
            g_Session.RequestInterruption(static_cast<uint16_t>(m), 0, 0, index, kFamineInterruption, index);
    const uint16_t local = g_Session.localMerchantIndex;
    if (const CMerchant* m = local < g_World.merchantCount ? &g_World.merchants[local] : nullptr)
        if (m->homeTown == index) ViewNotify().EventVideo(17, index, 0);
}

// DailyUpdate calls this after consumption and the town's own production, so that what changes the
// stock from here until the next UpdateAverageTrade counts as trade.
void CTown::SnapshotStock() {
    std::memcpy(stockBeforeTrade, goods.stock, sizeof stockBeforeTrade);
}

// Builds four rising stock levels per good. The first two start as days of use and gain fixed
// reserves; the third adds ten days of potential output to the second, and the fourth adds the
// first once more. With `flag` false, goods 0 to 18 just get 1, 2, 3 and 4. The steps depend on
// order: seasonal and fixed additions must precede the third and fourth levels, and the minimums
// come last.
void CTown::ComputeThresholds(bool flag) {
    if (!flag) {
        for (int g = 0; g <= 18; ++g)
            for (int k = 0; k < 4; ++k)
                thresholds[g][k] = k + 1;
        return;
    }
    uint32_t mask;
    int32_t b, a;
    if (flags & kSiegeKinds) {
        mask = 0x8FF;
        b = 28;
        a = 2;
    } else {
        b = 14;
        a = 1;
        // The first state that applies wins. Bit g of the mask gives good g a first level of 14
        // days instead of 7.
        mask = (flags & TOWN_FIRE)       ? 0x8FF
               : (flags & TOWN_FAMINE)   ? 0xFF
               : (flags & TOWN_BESIEGED) ? 0x7F
                                         : 0;
    }
    // Work in 64 bits: a corrupt save could carry consumption figures that overflow the products.
    int64_t t[kGoodCount][4] = {};
    // These are days until the loop below multiplies them by the daily use. With no siege or other
    // trouble, a consumption of 100 and a demand of 49 give k = 150, so the levels are 7 * 150 =
    // 1050 and 21 * 150 = 3150; grain has 14 days more in the second, 35 * 150 = 5250. The 1 in k
    // keeps an unused good above zero.
    for (int g = 0; g < kGoodCount; ++g) {
        if (g <= 18) {
            t[g][0] = (mask >> g) & 1 ? 14 : 7;
            t[g][1] = t[g][0] + b;
        }
    }
    t[GOOD_GRAIN][1] += b;
    for (int g = 0; g < kTradeGoodCount; ++g) {
        const int64_t k = static_cast<int64_t>(consumedToday[g]) + goods.demand[g] + 1;
        t[g][0] *= k;
        t[g][1] *= k;
    }
    // The pitch the town pours on a besieging army.
    if ((flags & TOWN_BESIEGED_LAND) && g_World.princeRelations && index < g_World.townCount) {
        const int64_t h = g_World.princeRelations[index].SiegePitchUse();
        t[GOOD_PITCH][0] += 7 * h;
        t[GOOD_PITCH][1] += 14 * h;
    }
    // Raises only the second level directly, but the third and fourth are built on it later and
    // rise too.
    switch (g_World.month) {
    case 8:
        t[GOOD_GRAIN][1] += t[GOOD_GRAIN][1] * 3 / 20;
        t[GOOD_WINE][1] += t[GOOD_WINE][1] * 3 / 20;
        break;
    case 9:
        t[GOOD_GRAIN][1] += t[GOOD_GRAIN][1] * 3 / 10;
        t[GOOD_WINE][1] += t[GOOD_WINE][1] * 3 / 10;
        break;
    case 10:
        t[GOOD_GRAIN][1] += t[GOOD_GRAIN][1] / 5;
        t[GOOD_WINE][1] += t[GOOD_WINE][1] / 5;
        break;
    case 11:
        t[GOOD_GRAIN][1] += t[GOOD_GRAIN][1] / 10;
        t[GOOD_WINE][1] += t[GOOD_WINE][1] / 10;
        break;
    default:
        break;
    }
    t[GOOD_PITCH][0] += 1800;
    t[GOOD_PITCH][1] += 3600;
    t[GOOD_BRICKS][0] += a * 80000;
    t[GOOD_BRICKS][1] += a * 160000;
    t[GOOD_TIMBER][0] += 42000;
    t[GOOD_TIMBER][1] += 84000;
    t[GOOD_HEMP][0] += a * 5000;
    t[GOOD_HEMP][1] += a * 10000;
    t[GOOD_IRON_GOODS][0] += a * 2000;
    t[GOOD_IRON_GOODS][1] += a * 4000;

    // Weapons follow the population rather than days of use. With 4000 citizens, no siege, no
    // consumption and 4 produced, p is 200 and c is 10, which gives 210, 430, 480 and 690.
    int64_t p = population / 20;
    if (flags & (TOWN_BESIEGED_LAND | 0x800)) p *= 2;
    for (int g = GOOD_SWORD; g <= GOOD_CARBINE; ++g) {
        const int64_t c = std::max<int64_t>(7 * static_cast<int64_t>(consumedToday[g]), 10);
        t[g][0] = p + c;
        t[g][1] = std::max<int64_t>(2 * p + 3 * c, 50);
        t[g][2] = t[g][1] + 10 * (static_cast<int64_t>(goods.produced[g]) + 1);
        t[g][3] = t[g][2] + c + p;
    }
    for (int g = 0; g < kTradeGoodCount; ++g) {
        t[g][2] = t[g][1] + 10 * static_cast<int64_t>(potential[g]);
        t[g][3] = t[g][2] + t[g][0];
    }
    if (goods.produced[GOOD_PITCH] > 0) t[GOOD_PITCH][3] += 3600;
    if (goods.produced[GOOD_BRICKS] > 0) t[GOOD_BRICKS][3] += 160000;
    t[GOOD_CLOTH][0] += 400;
    t[GOOD_CLOTH][1] += 800;
    t[GOOD_CLOTH][2] += 800;
    t[GOOD_CLOTH][3] += 1600;
    // Holds the surplus range of bricks down. In the second branch, a second level of 200000 and a
    // potential of 50000 would give a third of 700000; it is cut to 400000 and the fourth becomes
    // 600000.
    if (slots[18].baseValue > 300) {
        t[GOOD_BRICKS][2] = t[GOOD_BRICKS][1] + potential[GOOD_BRICKS];
        t[GOOD_BRICKS][3] = t[GOOD_BRICKS][2] + potential[GOOD_BRICKS];
    } else if (t[GOOD_BRICKS][2] > 2 * t[GOOD_BRICKS][1]) {
        t[GOOD_BRICKS][2] = 2 * t[GOOD_BRICKS][1];
        t[GOOD_BRICKS][3] = 3 * t[GOOD_BRICKS][1];
    }
    // Gives each trade good a minimum and a strict order. A barrel good gets at least 1000, 2000,
    // 3000 and 4000, others ten times that, and a level that does not exceed the one below is
    // lifted one unit above it.
    for (int g = 0; g < kTradeGoodCount; ++g) {
        const int64_t u = IsBarrelGood(g) ? 1000 : 10000;
        t[g][0] = std::max(t[g][0], u);
        for (int k = 1; k <= 3; ++k) {
            t[g][k] = std::max(t[g][k], (k + 1) * u);
            if (t[g][k] <= t[g][k - 1]) t[g][k] = t[g][k - 1] + u;
        }
    }
    for (int g = 0; g < kGoodCount; ++g)
        for (int k = 0; k < 4; ++k)
            thresholds[g][k] = static_cast<int32_t>(std::clamp<int64_t>(t[g][k], -0x7FFFFFFF, 0x7FFFFFFF));
}

void CTown::DecayStocks() {
    if (!(flags & (0x20 | 0x40 | 0x80))) return;
    for (int g = 0; g < kTradeGoodCount; ++g) {
        if (goods.produced[g] != 0) continue;
        const int32_t s = goods.stock[g];
        const int32_t t1 = thresholds[g][1];
        if (s <= t1) continue;
        const int64_t t3 = thresholds[g][3];
        if (t3 <= 0) continue; // thresholds of a corrupt record; they are never 0 otherwise
        // The loss grows with daily use and with the surplus over the second threshold. A stock of
        // 3000, thresholds of 1000 and 4000 and a use of 100 lose 100 * 16 * 2000 / 10 / 4000 =
        // 80. The result is never taken below the second threshold.
        const int64_t d =
            ((static_cast<int64_t>(goods.demand[g]) + consumedToday[g]) * 16 * (s - t1) / 10) / t3;
        int64_t v = d >= s ? 0 : s - d;
        if (v < t1) v = t1;
        goods.stock[g] = static_cast<int32_t>(v);
    }
}

// The division rounds to the nearest ten thousand: the first chapel is due at 5000 citizens and
// the second at 15000. A wall plan chain is empty when its head is not below buildingCount.
bool CTown::NeedsMoreChapels() const {
    if (plotMap.IsWallStageStartInside(1)) return false;
    if (plotMap.IsWallStageStartInside(2) && wallPlanHead < buildingCount) return false;
    return chapelCount < (population + 5000) / 10000;
}

// Unlike the chapels, the first hospital is wanted at any population, since 0 >= 0 holds, and the
// second from 10000 citizens.
bool CTown::NeedsMoreHospitals() const {
    if (plotMap.IsWallStageStartInside(1)) return false;
    if (plotMap.IsWallStageStartInside(2) && wallPlanHead < buildingCount) return false;
    return population / 10000 >= hospitalCount;
}
