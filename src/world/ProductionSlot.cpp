/*
 * Turns a business's buildings into worker places, steers its staff towards the number wanted,
 * runs its day's production and prices the result. Init, GetBaseRate and SetCapacities set the
 * rate and the three place counts; QueueWorkerDemand then asks for hands through the shared queue
 * or dismisses the surplus into the town's beggars. RunDaily hands the slot to RunRule and passes
 * what was made to UpdateUnitCosts, which spreads wages, tax and inputs over the stock. BookWages
 * and GetInfo only read the slot. The tables are indexed by business type, so their entries must
 * keep the order of BusinessType.
 */
#include "world/ProductionSlot.h"

#include <algorithm>
#include <cmath>

#include "commands/ByteStream.h"
#include "world/GoodsBlock.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

const char* const g_businessNames[kBusinessTypeCount] = {
    "Armoury",      "Repair Dock", "Road",         "Weaponsmith", "Hunting Lodge", "Fisherman's house",
    "Brewery",      "Workshop",    "Apiary",       "Grain farm",  "Cattle farm",   "Sawmill",
    "Weaving mill", "Saltworks",   "Iron smelter", "Sheep farm",  "Vineyard",      "Pottery",
    "Brickworks",   "Pitchmaker",  "Hemp farm",
};

const char* const g_workerTypeNames[kBusinessTypeCount] = {
    "soldiers",    "shipyard worker", "bricklayer",    "smithy",        "skin hunter",    "fisherman",
    "brewer",      "workshop",        "beekeeper",     "grain growers", "cattle breeder", "forest warden",
    "weaver",      "salt maker",      "coalminer",     "shepherd",      "wine maker",     "potter",
    "brick maker", "pitch maker",     "hemp planters",
};

const uint16_t WorkersPerBuilding[kBusinessTypeCount] = {50, 40, 30, 15, 30, 30, 30, 30, 30, 30, 30,
                                                         30, 30, 30, 30, 30, 30, 30, 15, 15, 30};
const uint8_t g_wageComputer[kBusinessTypeCount] = {30, 0,  36, 26, 56, 30, 16, 36, 16, 6, 39,
                                                    6,  33, 9,  36, 36, 36, 26, 3,  0,  6};
const uint8_t g_wageHuman[kBusinessTypeCount] = {30, 0,  36, 26, 68, 32, 22, 48, 17, 7, 45,
                                                 8,  40, 9,  44, 44, 38, 32, 3,  3,  7};
const uint8_t g_businessProduct[kBusinessTypeCount] = {
    255,        255,          255,         255,         GOOD_SKINS, GOOD_FISH, GOOD_BEER,     GOOD_IRON_GOODS,
    GOOD_HONEY, GOOD_GRAIN,   GOOD_MEAT,   GOOD_TIMBER, GOOD_CLOTH, GOOD_SALT, GOOD_PIG_IRON, GOOD_WOOL,
    GOOD_WINE,  GOOD_POTTERY, GOOD_BRICKS, GOOD_PITCH,  GOOD_HEMP,
};

// ---- Worker demand queue ----

uint32_t WorkerDemandQueue::Push(int16_t id, int32_t n) {
    // The returned count is 63 both for the push that fills the queue and for one that is dropped.
    if (count >= kCapacity) return count;
    ids[count] = id;
    // One request asks for 12 workers at most, so a shortage of 40 is queued as 12. With n at 0 or
    // below, count stays put and the next push overwrites the id.
    if (n > 0) {
        counts[count] = static_cast<uint16_t>(std::min(n, 12));
        ++count;
    }
    return count;
}

uint32_t WorkerDemandQueue::GetTotal() const {
    uint32_t total = 0;
    for (uint32_t i = 0; i < count && i < kCapacity; ++i)
        total += counts[i];
    return total;
}

// ---- Save and load ----

void ProductionSlot::Save(ByteWriter& out) const {
    out.Put(rate);
    out.Put(workers);
    out.Put(business);
    out.Put(town);
    out.Put(next);
    out.Put(placesNow);
    out.Put(places);
    out.Put(placesAll);
    out.Put(staffing);
}

bool ProductionSlot::Load(ByteReader& in, uint32_t) {
    // Fields are read in the order Save writes them, into a copy that is dropped on failure. The
    // rate limit below works out at 65535 + 6553 = 72088, and the negated range test also turns
    // away a NaN staffing.
    ProductionSlot tmp;
    in.Get(tmp.rate);
    in.Get(tmp.workers);
    in.Get(tmp.business);
    in.Get(tmp.town);
    in.Get(tmp.next);
    in.Get(tmp.placesNow);
    in.Get(tmp.places);
    in.Get(tmp.placesAll);
    in.Get(tmp.staffing);
    if (!in.Ok()) return false;
    // A slot in use holds only what the game makes: a rate from a town's 16-bit base value and
    // a staffing share the kontor's setting gives (none to all); larger rates overflow the daily
    // production. A free slot is all ones.
    if (tmp.business < kBusinessTypeCount &&
        (tmp.rate > ComputeRate(0xFFFF, 9) || !(tmp.staffing >= 0.0f && tmp.staffing <= 1.0f)))
        return false;
    *this = tmp;
    return true;
}

// ---- Set-up and capacity ----

uint32_t ProductionSlot::ComputeRate(uint32_t e, uint32_t b) {
    // More buildings earn a bonus, truncated to whole numbers: a base of 1000 stays 1000 for two,
    // and gives 1030 for three to five, 1060 for six to eight and 1100 from nine on.
    if (b <= 2) return e;
    if (b <= 5) return e * 103 / 100;
    if (b <= 8) return e * 106 / 100;
    return e + e / 10;
}

namespace {
uint32_t TownBaseValue(uint32_t town, uint32_t business) {
    const CTown* t = g_World.GetTown(town);
    return (t && business < kBusinessTypeCount) ? t->slots[business].baseValue : 0;
}

// The result is never 0, so callers can divide by it.
uint32_t PerBuilding(uint32_t business) {
    return business < kBusinessTypeCount ? WorkersPerBuilding[business] : 30;
}
} // namespace

void ProductionSlot::Init(uint8_t townIndex, uint8_t businessType, uint32_t buildings) {
    workers = 0;
    placesNow = 0;
    placesAll = 0;
    business = businessType;
    town = townIndex;
    next = 0xFFFF;
    staffing = 1.0f;
    // This reads town and business, so both must be set first. It fills places, while placesNow
    // and placesAll stay 0 until SetCapacities.
    GetBaseRate(buildings);
}

void ProductionSlot::GetBaseRate(uint32_t buildings) {
    rate = ComputeRate(TownBaseValue(town, business), buildings);
    places = static_cast<uint16_t>(buildings * PerBuilding(business));
}

// The rate is left alone, so a new building count also needs GetBaseRate for the bonus to follow.
// A brewery with 4 buildings, 3 in operation and 2 working today gets placesAll 120, places 90 and
// placesNow 60.
void ProductionSlot::SetCapacities(uint32_t all, uint32_t inOperation, uint32_t workingToday) {
    const uint32_t per = PerBuilding(business);
    placesNow = static_cast<uint16_t>(workingToday * per);
    places = static_cast<uint16_t>(inOperation * per);
    placesAll = static_cast<uint16_t>(all * per);
}

uint32_t ProductionSlot::GetBuildingCount() const {
    return places / PerBuilding(business);
}

// ---- Workers ----

void ProductionSlot::QueueWorkerDemand(uint16_t poolIndex) {
    // Adding 0.4 rounds up only from a fraction of about 0.6: 15 places at half staffing want 7
    // workers. 90 places want 45, or 30 if placesNow is 30.
    const int32_t wanted = std::min(static_cast<int32_t>(static_cast<float>(places) * staffing + 0.4f),
                                    static_cast<int32_t>(placesNow));
    const int32_t d = wanted - workers;
    // Hiring waits in the queue, but dismissal takes effect at once. The complement makes slot 0
    // into -1 and slot 5 into -6, apart from the town businesses' ids 0 to 20, as long as
    // poolIndex is below 32768.
    if (d > 0)
        g_workerDemandQueue.Push(static_cast<int16_t>(~poolIndex), d);
    else if (d < 0)
        ReleaseWorkers(static_cast<uint32_t>(-d), true);
}

void ProductionSlot::ReleaseWorkers(uint32_t n, bool whole) {
    CTown* t = g_World.GetTown(town);
    if (!t) return;
    DismissWorkers(*t, workers, n, whole);
}

// Each dismissed worker stands for four people, who move from classes 0 to 2 to the beggars, so
// the town's total stays the same. The caller's count is reduced in place; with whole false, one
// worker stays.
void ProductionSlot::DismissWorkers(CTown& t, uint16_t& workers, uint32_t n, bool whole) {
    const uint32_t limit = whole ? workers : (workers > 0 ? workers - 1u : 0u);
    n = std::min(n, limit);
    if (n == 0) return;
    workers = static_cast<uint16_t>(workers - n);
    int64_t people = 4 * static_cast<int64_t>(n);
    int64_t weight[3];
    int64_t sum = 0;
    for (int c = 0; c < 3; ++c) {
        const int64_t s = t.satisfaction[c];
        // The last person of a class is not counted. Discontent adds weight: at satisfaction -10
        // each person counts 20 instead of 10, so unhappy classes lose more.
        weight[c] = std::max<int64_t>(t.classes[c] - 1, 0) * (s < 0 ? 10 - s : 10);
        sum += weight[c];
    }
    // The sum ends between 256 and 4096 when scaled, so it cannot become 0 here. The truncated
    // weights add up to no more than sum, which keeps the shares within the people to be moved.
    while (sum > 4096) {
        for (int64_t& w : weight)
            w /= 16;
        sum /= 16;
    }
    for (int c = 0; c < 3 && sum > 0; ++c) {
        // Dismissing 10 workers moves 40 people: contented classes of 101, 51 and 51 weigh 1000,
        // 500 and 500 and give up 20, 10 and 10.
        int64_t h = weight[c] * (4 * static_cast<int64_t>(n)) / sum;
        h = std::min({h, std::max<int64_t>(t.classes[c] - 1, 0), people});
        t.classes[c] -= static_cast<int32_t>(h);
        t.classes[CLASS_BEGGARS] += static_cast<int32_t>(h);
        people -= h;
    }
    // People the classes did not supply go back to work in fours: 9 left over restore 2 workers
    // and leave 1 for the loop below. Fewer than n workers may thus be lost.
    if (people > 3) {
        workers = static_cast<uint16_t>(workers + people / 4);
        people %= 4;
    }
    // The last few come one at a time from the classes that can spare them; when none can,
    // they stay where they are.
    static const int kCycle[3] = {CLASS_POOR, CLASS_WEALTHY, CLASS_RICH};
    // Counts refusals in a row; without it the loop would not end once all three classes are down
    // to one person.
    int idle = 0;
    for (int i = 0; people > 0 && idle < 3; i = (i + 1) % 3) {
        const int c = kCycle[i];
        if (t.classes[c] > 1) {
            --t.classes[c];
            ++t.classes[CLASS_BEGGARS];
            --people;
            idle = 0;
        } else {
            ++idle;
        }
    }
}

// ---- Daily work ----

void ProductionSlot::RunDaily(GoodsBlock& g, float* averagePrice, int32_t& mask) {
    CTown* t = g_World.GetTown(town);
    if (!t || business >= kBusinessTypeCount) return;
    // For the first two groups of cases, having workers is enough to set the mask bit; the default
    // group replaces this with whether its stock grew.
    bool ok = workers != 0;
    BusinessWork w{&rate, workers, business, placesAll, 0, false, g_World.tick, GOOD_SWORD};
    switch (business) {
    case BUSINESS_ARMOURY:
    case BUSINESS_REPAIR_DOCK:
    case BUSINESS_ROAD:
    case BUSINESS_WEAPONSMITH:
        RunRule(w, g, *t);
        break;
    case BUSINESS_APIARY:
    case BUSINESS_GRAIN_FARM:
    case BUSINESS_SAWMILL:
    case BUSINESS_IRON_SMELTER:
    case BUSINESS_SHEEP_FARM:
    case BUSINESS_VINEYARD:
    case BUSINESS_HEMP_FARM: {
        const uint32_t good = g_businessProduct[business];
        RunRule(w, g, *t);
        if (averagePrice) UpdateUnitCosts(g, averagePrice, g.produced[good], 0);
        break;
    }
    default: {
        const uint32_t main = g_businessProduct[business];
        const uint32_t second = business == BUSINESS_FISHERY       ? GOOD_WHALE_OIL
                                : business == BUSINESS_CATTLE_FARM ? GOOD_LEATHER
                                                                   : 255;
        // The stock is noted before the rule runs because a and b are its growth: 500 before and
        // 560 after make a 60. The costs come after the rule, since they expect a stock that
        // already holds the day's output.
        const int32_t before = g.stock[main];
        const int32_t beforeSecond = second != 255 ? g.stock[second] : 0;
        RunRule(w, g, *t);
        const int32_t a = g.stock[main] - before;
        const int32_t b = second != 255 ? g.stock[second] - beforeSecond : 0;
        if (business == BUSINESS_FISHERY)
            ok = a > 0 || b > 0;
        else
            ok = a > 0;
        if (averagePrice) UpdateUnitCosts(g, averagePrice, a, b);
        break;
    }
    }
    if (ok) mask |= 1 << business;
}

void ProductionSlot::BookWages(CMerchant& m, CKontor& k) const {
    if (business >= kBusinessTypeCount) return;
    const bool computer = m.aiKind != 0;
    // The division by 3 comes last, on the whole crew: 30 brewers cost 30 * 22 / 3 = 220 under a
    // human merchant and 160 under a computer one.
    int32_t w = workers * (computer ? g_wageComputer[business] : g_wageHuman[business]) / 3;
    const CTown* t = g_World.GetTown(town);
    if (business == BUSINESS_FISHERY && t && t->whaling != 0) w += computer ? workers * 7 : workers * 24 / 3;
    m.weeklyWages += w;
    m.totalWages += w;
    k.weekGuardCosts += w;
    k.staffCount = static_cast<uint16_t>(k.staffCount + workers);
    k.deliveryCapacity = static_cast<uint16_t>(k.deliveryCapacity + places);
}

void ProductionSlot::UpdateUnitCosts(const GoodsBlock& g, float* avg, int32_t a, int32_t b) const {
    if ((a == 0 && b == 0) || business < 4 || business >= kBusinessTypeCount) return;
    const CTown* t = g_World.GetTown(town);
    const float tax = t ? static_cast<float>(t->tradeTax) : 0.0f;
    // The human wage applies here whoever owns the slot, and the tax counts once per building in
    // operation.
    const float cost = static_cast<float>(workers) * static_cast<float>(g_wageHuman[business]) / 3.0f +
                       static_cast<float>(places / PerBuilding(business)) * tax;
    const float fa = static_cast<float>(a), fb = static_cast<float>(b);
    // Blends the day's cost into the old average. With 20 new units costing 100 in a stock of 100
    // and an old average of 2, the result is (100 + 80 * 2) / 100 = 2.6. An empty stock resets it
    // to 0.
    auto average = [&](uint32_t good, float dayCost, float amount) {
        const float stock = static_cast<float>(g.stock[good]);
        avg[good] = g.stock[good] > 0 ? (dayCost + (stock - amount) * avg[good]) / stock : 0.0f;
    };
    float total;
    // The inputs per unit made match the needs in GetInfo, so a changed recipe has to be changed
    // in both.
    switch (business) {
    case BUSINESS_HUNTING_LODGE:
        total = cost + fa * avg[GOOD_HEMP] / 20 + fa * avg[GOOD_IRON_GOODS] / 20;
        break;
    case BUSINESS_FISHERY:
        if (t && t->whaling != 0) {
            const float withWhalers = cost + 8.0f * static_cast<float>(workers);
            average(GOOD_WHALE_OIL, 0.4f * withWhalers, fb);
            const float rest = withWhalers - 0.4f * cost;
            average(GOOD_FISH, fa * avg[GOOD_HEMP] / 10 + fa * avg[GOOD_SALT] / 5 + rest, fa);
            return;
        }
        total = cost + fa * avg[GOOD_HEMP] / 10 + fa * avg[GOOD_SALT] / 5;
        break;
    case BUSINESS_BREWERY:
        total = cost + fa * avg[GOOD_TIMBER] / 10 + fa * avg[GOOD_GRAIN] / 4;
        break;
    case BUSINESS_WORKSHOP:
        total = cost + fa * avg[GOOD_TIMBER] + fa * avg[GOOD_PIG_IRON];
        break;
    case BUSINESS_CATTLE_FARM:
        // Leather carries 49 % of the shared cost and meat the rest; each pays for its own salt,
        // and leather alone for the timber.
        average(GOOD_LEATHER, 0.49f * cost + fb * avg[GOOD_SALT] / 10 + fb * avg[GOOD_TIMBER] / 5, fb);
        average(GOOD_MEAT, (cost - 0.49f * cost) + fa * avg[GOOD_SALT] / 4, fa);
        return;
    case BUSINESS_WEAVING_MILL:
        total = cost + fa * avg[GOOD_WOOL];
        break;
    case BUSINESS_SALTWORKS:
    case BUSINESS_POTTERY:
    case BUSINESS_PITCHMAKER:
        total = cost + fa * avg[GOOD_TIMBER];
        break;
    case BUSINESS_BRICKWORKS:
        total = cost + fa * avg[GOOD_TIMBER] * 0.5f;
        break;
    default:
        total = cost;
        break;
    }
    if (a > 0) average(g_businessProduct[business], total, fa);
}

void ProductionSlot::GetInfo(BusinessInfo& info, const GoodsBlock& g) const {
    info = BusinessInfo{};
    info.workers = workers;
    info.places = places;
    info.staffingPercent = staffing >= 1.0f   ? 100
                           : staffing <= 0.0f ? 0
                                              : static_cast<uint8_t>(std::floor(staffing * 100.0f + 0.5f));
    info.product = info.secondProduct = 255;
    info.inputs[0] = info.inputs[1] = 255;
    if (business >= kBusinessTypeCount) return;
    const CTown* t = g_World.GetTown(town);
    const int32_t whaling = t ? t->whaling : 0;
    const uint32_t buildingsCount = GetBuildingCount();
    info.weeklyCost = static_cast<int32_t>(buildingsCount) * (t ? t->tradeTax : 0) * 7 +
                      workers * g_wageHuman[business] * 7 / 3;
    // Seven days of the 8 per worker that BookWages adds under a human merchant.
    if (business == BUSINESS_FISHERY && whaling != 0) info.weeklyCost += workers * 56;
    // Types 0 to 3 have product 255, which must not be used as an index into g.produced below.
    if (business < 4) return;
    const uint32_t main = g_businessProduct[business];
    info.product = static_cast<uint8_t>(main);
    if (business == BUSINESS_FISHERY && whaling != 0) info.secondProduct = GOOD_WHALE_OIL;
    if (business == BUSINESS_CATTLE_FARM) info.secondProduct = GOOD_LEATHER;

    // Weekly needs of the inputs, from today's produced figures, in whole-unit sevenths.
    int64_t need[2] = {0, 0};
    const int64_t p = g.produced[main];
    switch (business) {
    case BUSINESS_HUNTING_LODGE:
        info.inputs[0] = GOOD_IRON_GOODS;
        info.inputs[1] = GOOD_HEMP;
        need[0] = need[1] = 7 * p / 20;
        break;
    case BUSINESS_FISHERY:
        info.inputs[0] = GOOD_SALT;
        info.inputs[1] = GOOD_HEMP;
        need[0] = 7 * p / 5;
        need[1] = 7 * p / 10;
        break;
    case BUSINESS_BREWERY:
        info.inputs[0] = GOOD_GRAIN;
        info.inputs[1] = GOOD_TIMBER;
        need[0] = 7 * p / 4;
        need[1] = 7 * p / 10;
        break;
    case BUSINESS_WORKSHOP:
        info.inputs[0] = GOOD_TIMBER;
        info.inputs[1] = GOOD_PIG_IRON;
        need[0] = need[1] = 7 * p;
        break;
    case BUSINESS_CATTLE_FARM:
        info.inputs[0] = GOOD_SALT;
        info.inputs[1] = GOOD_TIMBER;
        need[0] = 7 * p / 4 + 7 * static_cast<int64_t>(g.produced[GOOD_LEATHER]) / 10;
        need[1] = 7 * static_cast<int64_t>(g.produced[GOOD_LEATHER]) / 5;
        break;
    case BUSINESS_WEAVING_MILL:
        info.inputs[0] = GOOD_WOOL;
        need[0] = 7 * p;
        break;
    case BUSINESS_SALTWORKS:
    case BUSINESS_POTTERY:
    case BUSINESS_PITCHMAKER:
        info.inputs[0] = GOOD_TIMBER;
        need[0] = 7 * p;
        break;
    case BUSINESS_BRICKWORKS:
        info.inputs[0] = GOOD_TIMBER;
        need[0] = 7 * p / 2;
        break;
    default:
        break;
    }
    bool starved = false;
    // One input with less than a whole internal unit in stock brings utilisation to 0, even if
    // something was made today. inputShort is only a warning against today's demand.
    for (int i = 0; i < 2; ++i) {
        const uint32_t in = info.inputs[i];
        if (in == 255) continue;
        info.weeklyNeed[i] = static_cast<int32_t>(need[i] * 10 / GetSaleUnit(in));
        info.inputShort[i] = g.stock[in] < g.demand[in] ? 1 : 0;
        if (g.stock[in] < 1) starved = true;
    }
    // The divisors leave one decimal in the result: 400 units a day of a barrel good give 140,
    // meaning 14.0 a week.
    info.weeklyOutput[0] = static_cast<int32_t>(p * 7 / (IsBarrelGood(main) ? 20 : 200));
    if (info.secondProduct != 255)
        info.weeklyOutput[1] = static_cast<int32_t>(static_cast<int64_t>(g.produced[info.secondProduct]) * 7 /
                                                    (IsBarrelGood(info.secondProduct) ? 20 : 200));

    // Full output with every place filled, under today's flags.
    const int64_t R = rate, P = places;
    // m is a day's output in internal units, with 1024 as the neutral rate: a brewery with 30
    // places at rate 1024 gives 30 * 47 = 1410.
    int64_t m = 0;
    const uint32_t flags = t ? t->flags : 0;
    const int64_t f = GetClimateFactor(business, flags);
    switch (business) {
    case BUSINESS_HUNTING_LODGE:
        m = (P * R * 20 / 3) >> 10;
        break;
    case BUSINESS_FISHERY:
        m = (P * R * 200 / 3) >> 10;
        if (whaling != 0) m += (P * whaling * 27) >> 10;
        break;
    case BUSINESS_BREWERY:
        m = (P * 47 * R) >> 10;
        break;
    case BUSINESS_WORKSHOP:
        m = (R * P * 20) >> 10;
        break;
    case BUSINESS_APIARY:
        m = (P * R * f * 40 / 3) >> 12;
        break;
    case BUSINESS_GRAIN_FARM: {
        const int64_t x = P * R * f;
        // Both forms multiply by 200/3 and divide by 6144; only the rounding differs. For x =
        // 9000000 the second gives 97600, where the first would give 97656.
        m = x < 8388609 ? (((x * 200) / 3) / 6) >> 10 : ((x / 6144) * 200) / 3;
        break;
    }
    case BUSINESS_CATTLE_FARM:
        m = (P * R * 50 / 3) >> 10;
        // Leather comes on top as 40 % of the meat, because made below counts both goods: 1000
        // becomes 1400.
        m += 40 * m / 100;
        break;
    case BUSINESS_SAWMILL:
        m = (R * P * 400 / 3) >> 10;
        break;
    case BUSINESS_WEAVING_MILL:
        m = (P * R * 20) >> 10;
        break;
    case BUSINESS_SALTWORKS:
        m = ((R * 167 / 5) * P) >> 10;
        break;
    case BUSINESS_IRON_SMELTER:
        m = ((R * 100 / 3) * P) >> 10;
        break;
    case BUSINESS_SHEEP_FARM:
        m = (P * R * 167 / 5) >> 10;
        break;
    case BUSINESS_VINEYARD:
        m = (P * R * f * 67 / 5) >> 12;
        break;
    case BUSINESS_POTTERY:
    case BUSINESS_PITCHMAKER:
        m = ((R * 67 / 5) * P) >> 10;
        break;
    case BUSINESS_BRICKWORKS:
        m = (P * 134 * R) >> 10;
        break;
    case BUSINESS_HEMP_FARM:
        m = f * R * P * 50 / 18432;
        break;
    default:
        break;
    }
    int64_t made = p;
    if (info.secondProduct != 255) made += g.produced[info.secondProduct];
    // Testing m first avoids a division by zero. Adding half of m rounds to the nearest percent,
    // so 1000 made of a possible 1410 gives 71, and the cap holds the figure at 100.
    if (m < 1 || starved)
        info.utilisation = 0;
    else
        info.utilisation = static_cast<uint8_t>(std::min<int64_t>((100 * made + m / 2) / m, 100));
}
