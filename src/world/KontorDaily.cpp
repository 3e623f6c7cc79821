// The kontor's day: production, rent, staff, automatic trade, storage and construction;
// its daily running costs and the weekly closing of its accounts.
#include <algorithm>

#include "commands/Session.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/PriceTable.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"

namespace {
// Length of the progress scale passed to the town view; days left are capped to it, so the
// progress reported never drops below 0.
constexpr int32_t kKontorWorkDays = 40;
} // namespace

namespace {
// Fixed-point rent factors, scaled by 32768: the weight comes from the rent level, the base from
// the housing class. RunDaily multiplies them by the tenants and shifts right by 15.
constexpr int32_t kRentWeight[5] = {0, 64, 128, 142, 166};
constexpr int32_t kRentBase[3] = {274, 141, 54};
constexpr uint8_t kBuildingInsideWall = 0x80;

int32_t Clamp32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

// Saturating add for money and stock counters. The sum is formed in 64 bits, so a counter near the
// 32-bit limit stays at the limit instead of wrapping to the other sign.
void Add(int32_t& counter, int64_t amount) {
    counter = Clamp32(counter + amount);
}

bool IsInsideWall(const CTown& town, const BuildingEntry& e) {
    const CPlotMap& map = town.plotMap;
    if (e.x >= map.width || e.y >= map.height) return false;
    // Cells are stored column by column: with height 100, x = 3 and y = 7 give cell 307. The
    // bounds test above keeps a large y from running into the next column.
    size_t cell = static_cast<size_t>(e.x) * static_cast<size_t>(map.height) + e.y;
    return cell < map.cells.size() && (map.cells[cell] & kBuildingInsideWall);
}
} // namespace

// Walks the owner's chain of businesses in the town, counts them by type, then hands the counts to
// the production slots. Returns the workers of the iron smelter slots, capped at 65535, and 0 for
// an invalid town. Chains end at an index outside the array; the step counters also end the walk
// should a chain loop.
uint16_t CKontor::RecountProduction() {
    CWorld& w = g_World;
    if (town >= w.townCount) return 0;
    CTown& t = w.towns[town];
    uint32_t all[kBusinessTypeCount] = {};
    uint32_t finished[kBusinessTypeCount] = {};
    uint32_t working[kBusinessTypeCount] = {};
    bool besieged = (t.flags & TOWN_BESIEGED_LAND) != 0;
    uint32_t finishedCount = 0;
    size_t entries = t.buildings.size();
    size_t steps = 0;
    for (uint16_t e = firstBusiness; e < entries && steps < entries; ++steps) {
        const BuildingEntry& entry = t.buildings[e];
        e = entry.next;
        bool done = entry.work == 0;
        // Counted before the type check, so buildingCount includes finished buildings of a type
        // that has no production slot.
        if (done) ++finishedCount;
        if (entry.type >= kBusinessTypeCount) continue;
        ++all[entry.type];
        if (!done) continue;
        ++finished[entry.type];
        // Under a land siege only businesses inside the wall work, plus fisheries wherever they
        // stand. At other times types 0 to 3 are left out of the working count.
        bool works = besieged ? (IsInsideWall(t, entry) || entry.type == BUSINESS_FISHERY) : entry.type >= 4;
        if (works) ++working[entry.type];
    }
    buildingCount = static_cast<uint16_t>(std::min<uint32_t>(finishedCount, 0xFFFF));
    uint32_t smelterWorkers = 0;
    steps = 0;
    for (uint16_t s = productionHead; s < w.productionSlotCapacity && steps < w.productionSlotCapacity;
         ++steps) {
        ProductionSlot& slot = w.productionSlots[s];
        uint16_t index = s;
        s = slot.next;
        if (slot.business >= kBusinessTypeCount) continue;
        uint32_t type = slot.business;
        slot.SetCapacities(all[type], finished[type], working[type]);
        // The counts are used up by the first slot of a type. A second slot for the same business
        // in the chain gets zeros, so no building is counted twice.
        all[type] = finished[type] = working[type] = 0;
        slot.QueueWorkerDemand(index);
        if (type == BUSINESS_IRON_SMELTER) smelterWorkers += slot.workers;
    }
    return static_cast<uint16_t>(std::min<uint32_t>(smelterWorkers, 0xFFFF));
}

// The order of steps matters: production runs before trade, because purchases for production read
// goods.demand, and storage is charged after trade, on what is left at the end of the day.
void CKontor::RunDaily() {
    CWorld& w = g_World;
    if (town >= w.townCount || owner >= w.merchantCount) return;
    CTown& t = w.towns[town];
    CMerchant& m = w.merchants[owner];

    std::fill(std::begin(goods.demand), std::end(goods.demand), 0);
    std::fill(std::begin(goods.produced), std::end(goods.produced), 0);
    m.townProduction[town] = 0;

    for (int c = 0; c < 3; ++c) {
        // Adding 15000 before the shift rounds to a near whole amount. Level 2, class 0 and 100
        // tenants: 128 * 274 * 100 = 3507200, plus 15000, shifted by 15 gives 107. Levels above 4
        // use the last weight.
        int64_t rent = (static_cast<int64_t>(kRentWeight[std::min<uint8_t>(rentLevel[c], 4)]) * kRentBase[c] *
                            tenants[c] +
                        15000) >>
                       15;
        Add(m.weeklyRentIncome, rent);
        Add(m.totalRentIncome, rent);
        Add(weekRentIncome, rent);
    }

    // The history is a ring by day, so today's place still holds the figures of kHistoryDays ago
    // and must be emptied before production runs.
    uint32_t today = (w.tick / TICKS_PER_DAY) % kHistoryDays;
    for (auto& ring : goods.history)
        ring[today] = 0;

    staffCount = 0;
    // Two, plus one for each full 200 of storage: a capacity of 450 gives 4.
    deliveryCapacity = static_cast<uint16_t>(storageCapacity / 200 + 2);
    size_t steps = 0;
    for (uint16_t s = productionHead; s < w.productionSlotCapacity && steps < w.productionSlotCapacity;
         ++steps) {
        ProductionSlot& slot = w.productionSlots[s];
        s = slot.next;
        // Set before the slot runs, so that the slot's town always agrees with the kontor whose
        // chain it hangs in.
        slot.town = town;
        slot.RunDaily(goods, averagePrice, m.townProduction[town]);
        slot.BookWages(m, *this);
    }

    if (administrator != 0xFFFF) {
        int32_t wage = GetAssignedPersonValue();
        if (wage != 0) {
            Add(m.weeklyWages, wage);
            Add(m.totalWages, wage);
            Add(weekAdministratorCosts, wage);
            ++staffCount;
        }
    }
    if (guards > 0) {
        int32_t wage = 10 * guards;
        Add(m.weeklyWages, wage);
        Add(m.totalWages, wage);
        Add(weekGuardCosts, wage);
        staffCount = static_cast<uint16_t>(staffCount + guards);
    }

    // Computer trade excludes the two other modes. If the merchant has no aiKind, the flag is only
    // dropped today; the remaining flags take effect from the next daily run.
    if (tradeFlags & KONTOR_TRADE_COMPUTER) {
        if (m.aiKind != 0)
            ComputerTrade(t, m);
        else
            tradeFlags &= static_cast<uint16_t>(~KONTOR_TRADE_COMPUTER);
    } else {
        if (tradeFlags & KONTOR_TRADE_FOR_PRODUCTION) PurchaseForProduction(t, m);
        if (tradeFlags & KONTOR_TRADE_BY_SETTINGS) TradeBySettings(t, m);
    }

    int64_t stored = extraStoredUnits;
    for (int32_t s : goods.stock)
        stored += s;
    // Capacity counts in lots of 2000 stock units. Surplus goods stay in the kontor and cost 1 per
    // lot begun: an excess of 1 costs 1, an excess of 2001 costs 2.
    int64_t excess = stored - static_cast<int64_t>(storageCapacity) * 2000;
    if (excess > 0) {
        int64_t cost = (excess + 1999) / 2000;
        Add(m.weeklyStorageCosts, cost);
        Add(m.totalStorageCosts, cost);
    }

    if (constructionDaysLeft > 0) {
        --constructionDaysLeft;
        // The player watching the town sees his kontor's building go on day by day.
        if (tradeFlags == 0 && owner == g_Session.localMerchantIndex && ViewNotify().ShownTown() == town)
            ViewNotify().ShownBuildingProgress(
                t.plotMap.kontorSite.x, t.plotMap.kontorSite.y,
                kKontorWorkDays - std::min<int32_t>(constructionDaysLeft, kKontorWorkDays), kKontorWorkDays);
        if (constructionDaysLeft == 0) {
            PlayerMessage letter;
            letter.type = 96;
            letter.subject = town;
            g_MessageQueue.Post(owner, letter);
            // The new space is added after the storage charge above, so it first counts on the
            // following day. The pending capacity is unsigned and therefore stops at 0.
            storageCapacity = static_cast<uint16_t>(storageCapacity + KONTOR_STORAGE_BASE);
            capacityUnderConstruction =
                static_cast<uint16_t>(capacityUnderConstruction >= KONTOR_STORAGE_BASE
                                          ? capacityUnderConstruction - KONTOR_STORAGE_BASE
                                          : 0);
        }
    }
}

// The sign of tradeSetting picks the direction: positive sells at no less than that price,
// negative buys at up to its absolute value, 0 leaves the good alone. stockLimit is the stock to
// keep when selling and the stock to reach when buying.
void CKontor::TradeBySettings(CTown& t, CMerchant& m) {
    for (int32_t g = kGoodCount - 1; g >= 0; --g) {
        uint32_t good = static_cast<uint32_t>(g);
        int32_t s = tradeSetting[g];
        if (s > 0) {
            int32_t spare = goods.stock[g] - stockLimit[g];
            if (spare <= 0) continue;
            // The town stock at which the price meets the setting, less its present stock, is what
            // it can still take. Level 500 and stock 300 allow 200; with 150 spare, 150 are sold.
            int64_t n =
                static_cast<int64_t>(g_priceTable.GetStockAtSalePrice(good, t, static_cast<float>(s))) -
                t.goods.stock[g];
            if (n <= 0) continue;
            int32_t units = static_cast<int32_t>(std::min<int64_t>(n, spare));
            // Priced before the stocks change, since the price depends on the town's stock.
            int32_t revenue = g_priceTable.GetSaleRevenue(good, t, units);
            goods.stock[g] -= units;
            Add(t.goods.stock[g], units);
            Add(m.cash, revenue);
            Add(weekTradeBalance, -static_cast<int64_t>(revenue));
            m.RecordSale(town, good, revenue, units, true);
        } else if (s < 0) {
            int32_t room = stockLimit[g] - goods.stock[g];
            if (room <= 0) continue;
            int64_t n = static_cast<int64_t>(t.goods.stock[g]) -
                        GetStockAtPurchasePrice(good, t, -static_cast<float>(s), 0);
            if (n <= 0) continue;
            n = std::min<int64_t>({n, room, t.goods.stock[g]});
            if (n <= 0) continue;
            int32_t units = static_cast<int32_t>(n);
            int32_t price = GetPurchasePrice(good, t, units);
            if (administrator != 0xFFFF) {
                const PersonRecord* person = g_FleetManager.GetPerson(administrator);
                if (person) {
                    // The administrator lowers the price by 2 per cent for each full 43 points of
                    // skillB: 215 points give 90 per cent. Large prices are divided first, because
                    // multiplying by up to 100 would overflow 32 bits.
                    int32_t e = 100 - 2 * (person->skillB / 43);
                    price = price >= 16777216 ? price / 100 * e : price * e / 100;
                }
            }
            if (m.cash < price) continue;
            int32_t old = goods.stock[g];
            t.goods.stock[g] -= units;
            goods.stock[g] = old + units;
            // Weighted mean of old stock and new purchase: 10 units at 30 plus 5 units for 180
            // give 480 / 15 = 32. It needs the stock from before the purchase, hence `old`.
            averagePrice[g] = (static_cast<float>(price) + averagePrice[g] * static_cast<float>(old)) /
                              static_cast<float>(units + old);
            // weekTradeBalance counts spending as positive and sales as negative.
            Add(weekTradeBalance, price);
            Add(m.cash, -static_cast<int64_t>(price));
            m.RecordPurchase(town, good, price, units, true);
        }
    }
}

// Buys what today's production demand exceeds the stock by, as far as the town has it.
void CKontor::PurchaseForProduction(CTown& t, CMerchant& m) {
    for (int32_t g = kGoodCount - 1; g >= 0; --g) {
        uint32_t good = static_cast<uint32_t>(g);
        int32_t need = goods.demand[g] - goods.stock[g];
        if (need <= 0) continue;
        int32_t n = std::min(need, t.goods.stock[g]);
        if (n <= 0) continue;
        int32_t price = GetPurchasePrice(good, t, n);
        // All or nothing: 100 units of base price 2 are bought for at most 260, and only if the
        // cash covers them; no smaller amount is tried.
        if (static_cast<float>(price) > 1.3f * static_cast<float>(n) * GetBasePrice(good) || m.cash < price)
            continue;
        Add(weekTradeBalance, price);
        Add(m.cash, -static_cast<int64_t>(price));
        m.RecordPurchase(town, good, price, n, true);
        t.goods.stock[g] -= n;
        goods.stock[g] += n;
    }
}

// Brings each trade good to its stockLimit, buying below it and selling above it. Purchases never
// take the town below its first threshold.
void CKontor::ComputerTrade(CTown& t, CMerchant& m) {
    for (uint32_t g = 0; g < static_cast<uint32_t>(kTradeGoodCount); ++g) {
        const int32_t* th = t.thresholds[g];
        int32_t limit = stockLimit[g];
        if (goods.stock[g] < limit) {
            int32_t n = std::min(limit - goods.stock[g], t.goods.stock[g] - th[0]);
            if (n <= 0) continue;
            int32_t price = GetPurchasePrice(g, t, n);
            Add(weekTradeBalance, price);
            Add(m.cash, -static_cast<int64_t>(price));
            m.RecordPurchase(town, g, price, n, true);
            t.goods.stock[g] -= n;
            goods.stock[g] += n;
        } else {
            int32_t surplus = goods.stock[g] - limit;
            if (surplus <= 0) continue;
            // Up to threshold 1 the town pays its sale price, beyond that the base price. With a
            // surplus of 300, town stock 50 and threshold 150, 100 go at the sale price and 200 at
            // the base price.
            int32_t toT1 = t.goods.stock[g] < th[1] ? std::min(surplus, th[1] - t.goods.stock[g]) : 0;
            int64_t revenue = toT1 > 0 ? g_priceTable.GetSaleRevenue(g, t, toT1) : 0;
            revenue += static_cast<int64_t>(static_cast<float>(surplus - toT1) * GetBasePrice(g));
            goods.stock[g] -= surplus;
            // The whole surplus leaves the kontor and is paid for, but the town's stock rises no
            // further than threshold 3.
            int32_t room = th[3] - t.goods.stock[g];
            if (room > 0) t.goods.stock[g] += std::min(surplus, room);
            int32_t money = Clamp32(revenue);
            Add(m.cash, money);
            m.RecordSale(town, g, money, surplus, true);
        }
    }
}

void CKontor::PayDailyCosts() {
    CWorld& w = g_World;
    if (town >= w.townCount || owner >= w.merchantCount) return;
    const CTown& t = w.towns[town];
    CMerchant& m = w.merchants[owner];
    // The tax is due per finished business, per house and once for the kontor itself: tax 5 with 3
    // businesses and 4 houses makes 40. The houses' 20 of it is also recorded separately in
    // weeklyHouseCosts.
    int64_t c = static_cast<int64_t>(t.tradeTax) * (buildingCount + houseCount + 1);
    Add(m.totalKontorCosts, c);
    Add(m.weeklyKontorCosts, c);
    Add(weekRunningCosts, c);
    Add(m.weeklyHouseCosts, static_cast<int64_t>(t.tradeTax) * houseCount);
}

void CKontor::CloseWeek() {
    lastWeekRentIncome = weekRentIncome;
    lastWeekTradeBalance = weekTradeBalance;
    lastWeekGuardCosts = weekGuardCosts;
    lastWeekAdministratorCosts = weekAdministratorCosts;
    lastWeekRunningCosts = weekRunningCosts;
    lastWeekOther = weekOther;
    // Half of the week's running costs is booked to the town, rounded down. This must be read
    // before the counters are cleared below.
    int32_t half = weekRunningCosts / 2;
    if (half > 0 && town < g_World.townCount) g_World.towns[town].BookAmount(half, 0);
    weekRentIncome = weekTradeBalance = weekGuardCosts = weekAdministratorCosts = weekRunningCosts =
        weekOther = 0;
    // The low 16 bits hold the current week's shortage, the high 16 bits the week before:
    // 0x00030005 becomes 0x00050000.
    uint32_t low = goods.shortage & 0xFFFF;
    goods.shortage = low << 16;
}
