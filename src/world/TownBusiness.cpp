// The town's own businesses: their day, staffing and reserve, the weaponsmith's choice, the
// town guard's upkeep, the smithy's prices and the town's production orders.
#include "world/TownBusiness.h"

#include <algorithm>

#include "commands/ByteStream.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/World.h"

// Indexed by business type, so its length goes with the checks against 21 in the methods below.
// GetSize never reads the fishery's entry here, because it picks 72 or 65 itself.
const uint16_t TownBusinessSize[21] = {250, 40, 25, 5,  72, 65, 68, 78, 60, 68, 60,
                                       48,  60, 54, 70, 50, 93, 58, 27, 26, 62};

namespace {
const uint8_t kGuardUpkeep[4] = {33, 26, 40, 46};
const uint8_t kSmithyPriceFactor[6] = {2, 3, 5, 8, 11, 14};
// Any one of these town flags makes GuardUpkeep form units of all four kinds instead of steering
// towards its usual targets.
constexpr uint32_t kSiegeKinds = 0xF10;
} // namespace

void TownBusiness::Init(uint8_t townIndex, uint8_t type) {
    rate = 0;
    workers = 0;
    business = type;
    town = townIndex;
    baseValue = 0;
    reserve = 0;
    leaveFraction = 0.0f;
}

// Load reads the fields back in exactly this order and width. They add up to the 16 bytes of
// kSaveSize, so a change here needs the same change in both.
void TownBusiness::Save(ByteWriter& out) const {
    out.Put(rate);
    out.Put(workers);
    out.Put(business);
    out.Put(town);
    out.Put(baseValue);
    out.Put(reserve);
    out.Put(leaveFraction);
}

// Reads into a temporary, so a stream that ends early leaves this business as it was.
bool TownBusiness::Load(ByteReader& in, uint32_t) {
    TownBusiness tmp;
    in.Get(tmp.rate);
    in.Get(tmp.workers);
    in.Get(tmp.business);
    in.Get(tmp.town);
    in.Get(tmp.baseValue);
    in.Get(tmp.reserve);
    in.Get(tmp.leaveFraction);
    if (!in.Ok()) return false;
    *this = tmp;
    return true;
}

int32_t TownBusiness::GetSize(const CTown& t) const {
    if (business >= 21) return 0;
    if (business == BUSINESS_FISHERY) return t.whaling != 0 ? 72 : 65;
    return TownBusinessSize[business];
}

// The fishery's crew limit follows a higher whaling mark than its potential: with whaling from 1
// to 10, GetSize already gives 72 while the crew still stops at 65.
int32_t TownBusiness::GetMaxWorkers(const CTown& t) const {
    if (business == BUSINESS_FISHERY) return t.whaling > 10 ? 72 : 65;
    return GetSize(t);
}

// Runs production first, which also settles how many workers are wanted, then closes the gap to
// that number: surplus goes to ReleaseWorkers, a shortage is met from the own reserve, then from
// the town, and the rest is queued.
void TownBusiness::RunDaily(CTown& t) {
    if (business >= 21) return;
    // Most types go on with an empty crew, since the staffing step below is what gives them their
    // first workers. Types from the road upwards, and a repair dock that isn't finished, stop
    // here.
    if (workers == 0) {
        if (business >= BUSINESS_ROAD) return;
        if (business == BUSINESS_REPAIR_DOCK && !(t.buildingFlags & TB_REPAIR_DOCK_DONE)) return;
    }
    // The work record points at rate but holds a copy of workers, so a later change to workers has
    // to be copied in by hand.
    BusinessWork w{&rate, workers, business, GetSize(t), reserve, true, g_World.tick, 0};
    int32_t wanted = 0;
    switch (business) {
    case BUSINESS_ARMOURY:
        // GuardUpkeep sets workers from the number of guard units, so it must run before
        // production and w.workers must be refreshed after it. Since wanted then equals workers,
        // no staffing follows for the armoury.
        GuardUpkeep(t);
        w.workers = workers;
        ProductionSlot::RunArmoury(w, t.goods, t);
        wanted = workers;
        break;
    case BUSINESS_REPAIR_DOCK:
        ProductionSlot::RunRepairDock(w, t.goods, t);
        // The dock grows by at most three workers a run. With skill 4 and 12 workers the limits
        // are 22, 15 and 40, so 15 are wanted.
        wanted = std::min({static_cast<int32_t>(t.skill) * 3 + 10, workers + 3, 40});
        break;
    case BUSINESS_ROAD:
        wanted = std::max(ProductionSlot::RunBuildingCrew(w, t.goods, t), 5);
        break;
    case BUSINESS_WEAPONSMITH: {
        const uint8_t k = ChooseWeaponsmithProduct(t);
        t.weaponsmithProduct = k;
        w.weaponProduct = k;
        ProductionSlot::RunWeaponsmith(w, t.goods, t);
        wanted = 5;
        break;
    }
    default: {
        const uint32_t g = g_businessProduct[business];
        const int32_t s = t.goods.stock[g];
        // Taking the old stock off here and adding the new one after the run moves
        // stockBeforeTrade by the day's net change: a stock going from 500 to 620 adds 120.
        t.stockBeforeTrade[g] -= s;
        ProductionSlot::RunRule(w, t.goods, t);
        // A town full of the good discards the day's product; the inputs stay used.
        if (t.thresholds[g][3] < s) t.goods.stock[g] = s;
        t.stockBeforeTrade[g] += t.goods.stock[g];
        wanted = GetWorkerDemand(t);
        break;
    }
    }

    // Staffing.
    int32_t W = workers;
    if (wanted < W) {
        ReleaseWorkers(t, W - wanted);
        return;
    }
    if (wanted == W) return;
    int32_t e = wanted - W;
    // The own reserve is used before anyone is hired. With 40 workers, 48 wanted and 10 in
    // reserve, 2 stay in reserve and the method ends; with only 3 in reserve, 43 work and 5 are
    // still sought.
    if (reserve > 0) {
        if (e < reserve) {
            reserve = static_cast<uint16_t>(reserve - e);
            workers = static_cast<uint16_t>(wanted);
            return;
        }
        e -= reserve;
        workers = static_cast<uint16_t>(workers + reserve);
        reserve = 0;
        W = workers;
    }
    const int32_t minimum = business == BUSINESS_GRAIN_FARM ? 60 : 30;
    int32_t queued;
    // A crew below the minimum may hire on the spot, larger ones only queue their demand. A
    // sawmill-sized case outside the grain farm: 20 workers and 36 wanted gives e = 16 and g = 10,
    // so 10 are sought now and 6, plus those not found, are queued.
    if (W < minimum) {
        const int32_t g = minimum - W;
        if (business == BUSINESS_GRAIN_FARM ? g >= e : g < e) {
            int32_t n = g;
            TakeWorkers(t, n);
            queued = e - g + n;
        } else {
            int32_t n = e;
            TakeWorkers(t, n);
            queued = n;
        }
    } else {
        queued = e;
    }
    g_workerDemandQueue.Push(static_cast<int16_t>(business), queued);
}

// The fuller the town's stock of the product, the fewer workers are added. With thresholds 10, 20,
// 30 and 40, a stock of 25 adds 4. Above the last threshold one worker is still wanted, so the
// crew never shrinks to none by this rule.
int32_t TownBusiness::GetWorkerDemand(const CTown& t) const {
    if (business >= 21) return 0;
    const uint32_t g = g_businessProduct[business];
    if (g >= static_cast<uint32_t>(kGoodCount)) return workers;
    const int32_t* th = t.thresholds[g];
    const int32_t s = t.goods.stock[g];
    if (s > th[3]) return 1;
    const int32_t add = s > th[2] ? 1 : s > th[1] ? 4 : s > th[0] ? 8 : 16;
    return std::min(GetMaxWorkers(t), workers + add);
}

// On return n holds the number that could not be found, which RunDaily passes on to the queue.
void TownBusiness::TakeWorkers(CTown& t, int32_t& n) {
    if (n <= 0) return;
    if (t.satisfaction[CLASS_POOR] > 0) {
        // One worker stands for four townspeople, who rise from beggars to poor. For n = 10 and 30
        // beggars, 7 workers join, 28 people change class and n drops to 3.
        const int32_t k = std::min(n, std::max(t.classes[CLASS_BEGGARS], 0) / 4);
        workers = static_cast<uint16_t>(workers + k);
        t.classes[CLASS_BEGGARS] -= 4 * k;
        t.classes[CLASS_POOR] += 4 * k;
        n -= k;
    }
    // What is still lacking comes out of the reserves of the town's businesses, in slot order;
    // slot 0 is left out.
    for (uint32_t i = 1; i < 21 && n > 0; ++i) {
        TownBusiness& other = t.slots[i];
        const int32_t k = std::min<int32_t>(n, other.reserve);
        other.reserve = static_cast<uint16_t>(other.reserve - k);
        workers = static_cast<uint16_t>(workers + k);
        n -= k;
    }
}

void TownBusiness::ReleaseWorkers(CTown& t, int32_t n) {
    if (workers < n) n = workers - 1;
    if (n <= 0) return;
    // Types up to the weaponsmith keep no reserve, so their surplus is dismissed at once. The
    // others park it in reserve, where RunDaily and TakeWorkers can draw on it.
    if (business <= BUSINESS_WEAPONSMITH) {
        ProductionSlot::DismissWorkers(t, workers, static_cast<uint32_t>(n), false);
        return;
    }
    reserve = static_cast<uint16_t>(reserve + n);
    workers = static_cast<uint16_t>(workers - n);
    // Two percent of the reserve is due to leave, plus the carried fraction: a reserve of 40 and a
    // fraction of 0.3 give 1.1, so q is 1.
    const float x = static_cast<float>(reserve) * 0.02f + leaveFraction;
    leaveFraction = x;
    int32_t q = static_cast<int32_t>(x);
    leaveFraction = x - static_cast<float>(q);
    const int32_t total = workers + reserve;
    if (total + q > 30) {
        if (total >= 30) return;
        q = 30 - total;
    }
    // Those leaving go back from reserve into workers first, because DismissWorkers is handed the
    // workers count.
    workers = static_cast<uint16_t>(workers + q);
    reserve = static_cast<uint16_t>(reserve - q);
    leaveFraction -= static_cast<float>(q);
    if (q > 0) ProductionSlot::DismissWorkers(t, workers, static_cast<uint32_t>(q), false);
}

// Returns the product with the lowest stock relative to its target: goods 20 to 23, ship weapons
// from 24 on, or 30 for hand weapons. The result is 255 if no ratio falls below 1024.
uint8_t TownBusiness::ChooseWeaponsmithProduct(const CTown& t) const {
    const uint32_t level = t.GetShipyardLevel();
    const uint32_t count = level;
    const uint32_t last = level == 2 ? 21 : level <= 4 ? 22 : 23;
    const uint32_t first = t.goods.stock[GOOD_PIG_IRON] <= 0 ? 21 : 20;
    // A good still in the allowed range is kept without comparison, so the ratios below matter
    // only after another kind of product, or when the range has moved past the last one.
    if (t.weaponsmithProduct >= first && t.weaponsmithProduct <= last)
        return static_cast<uint8_t>(t.weaponsmithProduct);
    int64_t best = 1024;
    uint8_t product = 255;
    for (uint32_t i = first; i <= last; ++i) {
        const int64_t t2 = t.thresholds[i][2];
        if (t.goods.stock[i] > t2 || t2 <= 0) continue;
        // The scale is 1024 for a stock at its third threshold, so 300 of 600 gives 512.
        const int64_t ratio = static_cast<int64_t>(t.goods.stock[i]) * 1024 / t2;
        if (ratio < best) {
            best = ratio;
            product = static_cast<uint8_t>(i);
        }
    }
    // The first term spreads towns by 0 to 3 according to their index. Town 1 with 5120 people
    // gets 1 + 10 + 5 = 16.
    const int64_t c =
        ((static_cast<uint32_t>(-2 - static_cast<int32_t>(t.index))) & 3) + t.population / 512 + 5;
    for (uint32_t j = 0; j <= count && j < static_cast<uint32_t>(kShipWeaponCount); ++j) {
        const int64_t den = kShipWeaponPieceWeight[j] * c;
        if (den <= 0) continue;
        const int64_t ratio = static_cast<int64_t>(t.goods.shipWeapons[j]) * 512 / den;
        if (ratio < best) {
            best = ratio;
            product = static_cast<uint8_t>(24 + j);
        }
    }
    uint32_t y = 0;
    if (t.skill > 0.0f) y = std::min<uint32_t>(static_cast<uint32_t>(t.skill) / 4, 15);
    // At least 10, so the division is sound. Build level 3 and skill 20 give 15 + 10 + 5 = 30.
    const uint32_t den = static_cast<uint8_t>(t.buildLevel[0]) * 5u + 10u + y;
    const int64_t ratio = static_cast<int64_t>(static_cast<uint32_t>(t.goods.handWeapons) * 512u / den);
    if (ratio < best) product = 30;
    return product;
}

// Matches the armoury's crew to the guard, charges the upkeep and, unless a human is lord mayor,
// adjusts the number of units.
void TownBusiness::GuardUpkeep(CTown& t) {
    if ((g_World.tick / 256) % 7 == 0) {
        for (int i = 0; i < 4; ++i) {
            if (t.formedGuardUnits[i] > 0) {
                --t.formedGuardUnits[i];
                ++t.guardUnits[i];
            }
        }
    }
    int32_t units = 0;
    int32_t cost = 0;
    for (int i = 0; i < 4; ++i) {
        const int32_t n = t.guardUnits[i] + t.formedGuardUnits[i];
        units += n;
        cost += n * kGuardUpkeep[i];
    }
    // Each unit counts as five workers, each worker as four people. Going from 10 workers to 3
    // units gives d = 5, so 20 beggars become poor; if only 12 exist, the missing 8 are added to
    // the population.
    const int32_t d = 5 * units - workers;
    workers = static_cast<uint16_t>(5 * units);
    if (d != 0) {
        t.classes[CLASS_BEGGARS] -= 4 * d;
        if (t.classes[CLASS_BEGGARS] < 0) {
            t.population -= t.classes[CLASS_BEGGARS];
            t.classes[CLASS_BEGGARS] = 0;
        }
        t.classes[CLASS_POOR] += 4 * d;
        if (t.classes[CLASS_POOR] < 0) {
            // A negative poor class is refilled from the rich and wealthy, leaving one in each, so
            // the sum of the classes is unchanged.
            t.classes[CLASS_POOR] += t.classes[CLASS_RICH] - 1 + t.classes[CLASS_WEALTHY] - 1;
            t.classes[CLASS_RICH] = t.classes[CLASS_WEALTHY] = 1;
        }
    }
    // Starting from 0, the fifth run with too little money brings unrest to 10 and costs one unit,
    // from the largest formed kind if there is one. Under a land siege unrest is reset but no unit
    // goes.
    if (cost > t.treasury) {
        t.unrest = static_cast<uint8_t>(t.unrest + 2);
        if (t.unrest >= 10) {
            t.unrest = 0;
            if (!(t.flags & TOWN_BESIEGED_LAND)) {
                int most = 0;
                for (int i = 1; i < 4; ++i)
                    if (t.formedGuardUnits[i] > t.formedGuardUnits[most]) most = i;
                if (t.formedGuardUnits[most] > 0) {
                    t.DisbandGuardUnit(most);
                } else {
                    most = 0;
                    for (int i = 1; i < 4; ++i)
                        if (t.guardUnits[i] > t.guardUnits[most]) most = i;
                    if (t.guardUnits[most] > 0) t.DisbandGuardUnit(most);
                }
            }
        }
    }
    // The cost was summed before any disbanding, so a unit lost in this run is still charged.
    t.BookAmount(cost, 5);
    if (t.IsLordMayorHuman()) return;
    if (t.flags & kSiegeKinds) {
        for (uint32_t i = 0; i < 4; ++i)
            t.FormGuardUnit(i);
        return;
    }
    // Kind 0 aims at one unit per 80 people, the other three together at a fifth of
    // defenceStrength, with at most one step per run.
    const int32_t h = t.population / 80;
    const int32_t u0 = t.guardUnits[0] + t.formedGuardUnits[0];
    if (h > u0)
        t.FormGuardUnit(0);
    else if (h < u0 && h > 0)
        t.DisbandGuardUnit(0);
    const int32_t l = t.defenceStrength / 5;
    int32_t s = 0;
    for (int i = 1; i < 4; ++i)
        s += t.guardUnits[i] + t.formedGuardUnits[i];
    if (l > s) {
        t.FormGuardUnit(1 + g_World.dayOfYear % 2);
    } else if (l < s) {
        for (uint32_t i = 1; i < 4; ++i) {
            if (t.guardUnits[i] + t.formedGuardUnits[i] > 0) {
                t.DisbandGuardUnit(i);
                break;
            }
        }
    }
}

int32_t CTown::GetSmithyPrice(uint32_t item) const {
    if (item >= 6) return 100;
    // The town and day add 0 to 12 in steps of 3. Item 2 with a remainder of 3 costs 815 + 9 =
    // 824.
    return 163 * kSmithyPriceFactor[item] + static_cast<int32_t>((index + g_World.dayOfYear) % 5) * 3;
}

void CTown::AddProductionOrder(uint8_t business) {
    if (business < 4 || business > 20) return;
    const int32_t n = static_cast<int32_t>(g_World.townCount * 3 / 16);
    if (n <= 0) return; // fewer than six towns: no share to deliver
    // Shares are kept in 1/1024 until the final shift. With 24 towns n is 4 and k is 256, so an
    // ordinary business orders 25 and a vineyard 125.
    const int32_t k = 1024 / n;
    int32_t v;
    if (business == BUSINESS_VINEYARD)
        v = k * 500;
    else if (business == BUSINESS_SALTWORKS)
        v = k * 700;
    else if (business == BUSINESS_HUNTING_LODGE)
        v = k * 25 * 8;
    else
        v = k * 25 * 4;
    ProductionOrder o;
    o.Init();
    o.Set(static_cast<uint32_t>(v >> 10), index, business);
    PushProductionOrder(o);
}
