// The production rules of the 21 business types, shared by the kontors' production slots and
// the towns' own businesses. Integer arithmetic with the fixed scale factors of each rule.
#include <algorithm>

#include "fleet/FleetManager.h"
#include "world/GoodsBlock.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"

namespace {
// Keeps only the low 32 bits without clamping, so each rule must bring its 64-bit product down by
// shift or division before calling it.
int32_t I32(int64_t v) {
    return static_cast<int32_t>(v);
}

// One slot lasts 256 ticks and eight slots form a ring: tick 2304 gives 9 % 8 = 1, overwriting
// what tick 256 wrote.
uint32_t DaySlot(uint32_t tick) {
    return (tick / 256) % 8;
}

// Stock accumulates, but the history slot is assigned, so a second call for the same good within
// one slot replaces the first amount. An amount of 0 still has to be passed, because it clears the
// value left from the previous turn of the ring. The history keeps 16 bits, so 70000 would be
// recorded as 4464 while the stock gets it in full.
void AddProduct(BusinessWork& b, GoodsBlock& g, uint32_t good, int32_t amount) {
    g.stock[good] += amount;
    g.history[good][DaySlot(b.tick)] = static_cast<uint16_t>(amount);
}

// An input short of its need: the amount that can be used, never below 0.
int32_t Available(const GoodsBlock& g, uint32_t good) {
    return std::max(g.stock[good], 0);
}

// Two inputs in fixed shares of the output (P / perA and P / perB): the first one short cuts the
// output to what it covers and the other input follows, then the same for the second.
void CutTwoInputs(GoodsBlock& g, int32_t& P, uint32_t goodA, int32_t& a, int32_t perA, uint32_t goodB,
                  int32_t& b, int32_t perB) {
    // With P = 200, perA = 4 and perB = 10 the needs are 50 and 20. A stock of 30 of the first
    // good gives a = 30, P = 120, b = 12.
    if (g.stock[goodA] < a) {
        g.shortage = 1;
        a = Available(g, goodA);
        P = perA * a;
        b = P / perB;
    }
    // This tests b as already lowered by the first cut. Continuing the example, 10 in stock
    // against 12 gives b = 10, P = 100, a = 25; P can only fall here, so a stays within the stock
    // checked above.
    if (g.stock[goodB] < b) {
        g.shortage = 1;
        b = Available(g, goodB);
        P = perB * b;
        a = P / perA;
    }
}

// Scales every amount to the share an input's stock covers, rounding up.
void CutProportionally(GoodsBlock& g, uint32_t input, int32_t& need, int32_t* others[], int n) {
    // The need is both input and result, and must not also appear in others, or it would be scaled
    // twice.
    const int32_t s = g.stock[input];
    if (need <= s) return;
    g.shortage = 1;
    // A stock of 0 or less stops everything. This branch also catches a need of 0 against a
    // negative stock, so the division below always has a positive divisor.
    if (s <= 0) {
        need = 0;
        for (int i = 0; i < n; ++i)
            *others[i] = 0;
        return;
    }
    // With need 40 and 30 in stock, an amount of 101 becomes (3030 + 39) / 40 = 76. The loop needs
    // the old value of need, which is why need is overwritten only afterwards.
    for (int i = 0; i < n; ++i)
        *others[i] = I32((static_cast<int64_t>(*others[i]) * s + need - 1) / need);
    need = s;
}

// Indexed by product code minus 20, in the order of the goods from GOOD_SWORD on.
const uint8_t kHandWeaponWeight[4] = {32, 40, 26, 20};
// Percentages of the output's amount, with one row per input and one column per product code minus
// 24.
const uint8_t kShipWeaponInputs[4][6] = {
    {50, 50, 50, 50, 25, 50}, // timber
    {10, 10, 10, 10, 5, 10},  // leather
    {10, 10, 10, 10, 30, 60}, // iron goods
    {10, 10, 10, 10, 5, 10},  // hemp
};
} // namespace

// Bad harvest wins if both harvest flags are set, and divisions truncate: a grain farm in a winter
// with a bad harvest gets 4 / 3 = 1. Hemp ignores the harvest flags in winter. The callers'
// divisors include the ordinary factor, 4 for honey and wine and 6 for grain and hemp, so changing
// a factor here means checking them too.
int32_t ProductionSlot::GetClimateFactor(uint32_t business, uint32_t flags) {
    const bool winter = flags & TOWN_WINTER;
    const bool bad = flags & TOWN_BAD_HARVEST;
    const bool good = flags & TOWN_GOOD_HARVEST;
    switch (business) {
    case BUSINESS_APIARY: {
        const int32_t f = winter ? 2 : 4;
        return bad ? f / 2 : good ? f * 3 : f;
    }
    case BUSINESS_GRAIN_FARM: {
        const int32_t f = winter ? 4 : 6;
        return bad ? f / 3 : good ? f * 2 : f;
    }
    case BUSINESS_VINEYARD: {
        const int32_t f = winter ? 2 : 4;
        return bad ? f / 2 : good ? f * 2 : f;
    }
    case BUSINESS_HEMP_FARM:
        return winter ? 3 : bad ? 4 : good ? 9 : 6;
    default:
        return 0;
    }
}

// Only the road case returns a figure, the crew strength; the other businesses work through b, g
// and t and yield 0. An unknown business changes nothing.
int32_t ProductionSlot::RunRule(BusinessWork& b, GoodsBlock& g, CTown& t) {
    switch (b.business) {
    case BUSINESS_ARMOURY:
        RunArmoury(b, g, t);
        break;
    case BUSINESS_REPAIR_DOCK:
        RunRepairDock(b, g, t);
        break;
    case BUSINESS_ROAD:
        return RunBuildingCrew(b, g, t);
    case BUSINESS_WEAPONSMITH:
        RunWeaponsmith(b, g, t);
        break;
    case BUSINESS_HUNTING_LODGE:
        RunHuntingLodge(b, g, t);
        break;
    case BUSINESS_FISHERY:
        RunFishery(b, g, t);
        break;
    case BUSINESS_BREWERY:
        RunBrewery(b, g, t);
        break;
    case BUSINESS_WORKSHOP:
        RunWorkshop(b, g, t);
        break;
    case BUSINESS_APIARY:
        RunHoneyFarm(b, g, t);
        break;
    case BUSINESS_GRAIN_FARM:
        RunGrainFarm(b, g, t);
        break;
    case BUSINESS_CATTLE_FARM:
        RunCattleFarm(b, g, t);
        break;
    case BUSINESS_SAWMILL:
        RunSawmill(b, g, t);
        break;
    case BUSINESS_WEAVING_MILL:
        RunWeavingMill(b, g, t);
        break;
    case BUSINESS_SALTWORKS:
        RunSaltworks(b, g, t);
        break;
    case BUSINESS_IRON_SMELTER:
        RunIronSmelter(b, g, t);
        break;
    case BUSINESS_SHEEP_FARM:
        RunSheepFarm(b, g, t);
        break;
    case BUSINESS_VINEYARD:
        RunVineyard(b, g, t);
        break;
    case BUSINESS_POTTERY:
        RunPottery(b, g, t);
        break;
    case BUSINESS_BRICKWORKS:
        RunBrickworks(b, g, t);
        break;
    case BUSINESS_PITCHMAKER:
        RunPitchmaker(b, g, t);
        break;
    case BUSINESS_HEMP_FARM:
        RunHempFarm(b, g, t);
        break;
    default:
        break;
    }
    return 0;
}

// ---- Special businesses ----

void ProductionSlot::RunArmoury(BusinessWork& b, GoodsBlock& g, CTown& t) {
    if (t.flags & TOWN_BESIEGED_LAND) return;
    // A rate of 1024 stands for 1.0, which makes this 0.6 beer per worker: 30 workers give 1843200
    // / 100 = 18432, and >> 10 leaves 18.
    const int32_t beer = I32(((static_cast<int64_t>(b.workers) * *b.rate * 60) / 100) >> 10);
    // Demand counts the full need even when the stock cannot cover it; the stock then stops at 0.
    g.demand[GOOD_BEER] += beer;
    g.stock[GOOD_BEER] = std::max(g.stock[GOOD_BEER] - beer, 0);
}

void ProductionSlot::RunRepairDock(BusinessWork& b, GoodsBlock& g, CTown& t) {
    // The 67 is used up even without workers. Ten workers need (710 >> 5) + 67 = 89 pitch, or 178
    // under siege.
    int32_t c = I32((static_cast<int64_t>(b.workers) * 71 >> 5) + 67);
    if (t.flags & TOWN_BESIEGED_LAND) c *= 2;
    g.demand[GOOD_PITCH] += c;
    g.stock[GOOD_PITCH] = g.stock[GOOD_PITCH] <= c ? 0 : g.stock[GOOD_PITCH] - c;
    // Progress follows the number of workers alone; running out of pitch does not reduce it.
    g_FleetManager.BuildProgress(t.index, static_cast<int32_t>(b.workers) * 100);
    g_FleetManager.RepairProgress(t.index, static_cast<int32_t>(b.workers) * 100);
}

int32_t ProductionSlot::RunBuildingCrew(BusinessWork&, GoodsBlock&, CTown& t) {
    // The crews' work on the construction queue belongs to the town's construction step.
    int32_t n = (t.population / 5000) * 5 + 25;
    // The poor weigh most, and only a negative sum has an effect, so contentment adds no crew. A
    // population of 12000 starts from 2 * 5 + 25 = 35, and the result is at least 5.
    const int32_t m =
        5 * t.satisfaction[CLASS_POOR] + 2 * t.satisfaction[CLASS_WEALTHY] + t.satisfaction[CLASS_RICH];
    if (m < 0) n += (m + 7) / 8;
    return std::max(n, 5);
}

void ProductionSlot::RunWeaponsmith(BusinessWork& b, GoodsBlock& g, CTown& t) {
    // The default is written back through the pointer, so whoever else reads this rate sees 1024
    // from now on. It must precede wr, which would otherwise be 0.
    if (*b.rate == 0) *b.rate = 1024;
    const int64_t wr = static_cast<int64_t>(b.workers) * *b.rate;
    // All four hand weapons are credited on each run, whatever is being made and whatever is in
    // stock. The shift by 16 gives each a quarter of the full output below: with wr = 10240 a
    // sword gets 5 here and 20 there.
    for (int i = 0; i < 4; ++i)
        g.produced[GOOD_SWORD + i] += I32((kHandWeaponWeight[i] * wr) >> 16);
    // Cleared on each run. Bits 1, 2, 4 and 8 then name inputs that are entirely out of stock, and
    // 16 marks a product code outside 20 to 30.
    t.weaponsmithFlags = 0;

    const uint32_t k = b.weaponProduct;
    int32_t product = 0, timber = 0, leather = 0, hemp = 0, iron = 0;
    if (k >= 20 && k <= 23) {
        product = I32((kHandWeaponWeight[k - 20] * wr) >> 14);
        timber = 10 * product;
        leather = hemp = iron = product;
    } else if (k >= 24 && k <= 29) {
        const uint32_t j = k - 24;
        // Above the weight of 20 pieces in the town's store the smith pauses: no demand is
        // registered and no input is used.
        if (t.goods.shipWeapons[j] > 20 * kShipWeaponPieceWeight[j]) return;
        // Product 29 is made at half the speed: wr = 10240 gives 710 instead of 1420. For product
        // 24 those 1420 take 710 timber and 142 each of leather, iron goods and hemp.
        product = I32((wr * (j == 5 ? 71 : 142)) >> 10);
        timber = product * kShipWeaponInputs[0][j] / 100;
        leather = product * kShipWeaponInputs[1][j] / 100;
        iron = product * kShipWeaponInputs[2][j] / 100;
        hemp = product * kShipWeaponInputs[3][j] / 100;
    } else if (k == 30) {
        product = I32((wr * 32) >> 14);
        timber = 10 * product;
        leather = hemp = iron = product;
    } else {
        t.weaponsmithFlags = 16;
        return;
    }
    // Demand is registered before any cut, so it shows what full output would have needed.
    g.demand[GOOD_TIMBER] += timber;
    g.demand[GOOD_LEATHER] += leather;
    g.demand[GOOD_HEMP] += hemp;
    g.demand[GOOD_IRON_GOODS] += iron;

    // The scarcest input sets one common ratio for the output and all inputs.
    float ratio = 1.0f;
    const struct {
        uint32_t good;
        int32_t need;
        uint8_t flag;
    } inputs[4] = {{GOOD_TIMBER, timber, 1},
                   {GOOD_LEATHER, leather, 2},
                   {GOOD_HEMP, hemp, 4},
                   {GOOD_IRON_GOODS, iron, 8}};
    for (const auto& in : inputs) {
        const int32_t s = g.stock[in.good];
        if (s >= in.need) continue;
        // Only an input with nothing left raises its flag; a partly covered one just lowers the
        // ratio. Once the ratio is 0, the min below cannot raise it again.
        if (s <= 0) {
            ratio = 0.0f;
            t.weaponsmithFlags |= in.flag;
        } else {
            ratio = std::min(ratio, static_cast<float>(s) / static_cast<float>(in.need));
        }
    }
    if (ratio < 1.0f) {
        // With 150 timber for a need of 200 the ratio is 0.75, so a product of 20 becomes 15,
        // timber 150 and the other inputs 15 each. Fractions are dropped.
        for (int32_t* v : {&product, &timber, &leather, &hemp, &iron})
            *v = static_cast<int32_t>(static_cast<float>(*v) * ratio);
    }
    // Codes 20 to 23 are also goods indices and go into g with a history entry. Ship weapons go to
    // the town's own store, even when g is another block, and code 30 is counted in pieces of 10
    // units.
    if (k <= 23)
        AddProduct(b, g, k, product);
    else if (k <= 29)
        t.goods.shipWeapons[k - 24] += product;
    else
        g.handWeapons += product / 10;
    g.stock[GOOD_TIMBER] -= timber;
    g.stock[GOOD_LEATHER] -= leather;
    g.stock[GOOD_HEMP] -= hemp;
    g.stock[GOOD_IRON_GOODS] -= iron;
}

// ---- Businesses with inputs ----

void ProductionSlot::RunHuntingLodge(BusinessWork& b, GoodsBlock& g, CTown& t) {
    const int64_t R = *b.rate, W = b.workers;
    // The term (2 * W) / 3 restores the fraction lost in 20 * R / 3. At rate 1024 and 30 workers,
    // 30 * 6826 + 20 = 204800 gives exactly 200; without it the result would be 199.
    const int32_t planned = I32((W * (20 * R / 3) + (2 * W) / 3) >> 10);
    int32_t P = planned, iron = P / 20, hemp = P / 20;
    g.demand[GOOD_IRON_GOODS] += iron;
    g.demand[GOOD_HEMP] += hemp;
    t.potential[GOOD_SKINS] += I32(static_cast<uint64_t>((20 * R / 3) * b.potential) >> 10);
    CutTwoInputs(g, P, GOOD_IRON_GOODS, iron, 20, GOOD_HEMP, hemp, 20);
    // This counts the planned output, while the stock below receives what the inputs allowed.
    g.produced[GOOD_SKINS] += planned;
    g.stock[GOOD_IRON_GOODS] -= iron;
    g.stock[GOOD_HEMP] -= hemp;
    AddProduct(b, g, GOOD_SKINS, P);
}

void ProductionSlot::RunFishery(BusinessWork& b, GoodsBlock& g, CTown& t) {
    const int64_t R = *b.rate, W = b.workers, A = b.potential;
    const uint32_t whaling = static_cast<uint32_t>(t.whaling);
    const int32_t fishPlanned = I32((W * R * 200 / 3) >> 10);
    // Oil depends on the town's whaling value instead of the business rate. It adds nothing to the
    // need for salt and hemp, which follow the fish alone, yet a shortage of either cuts it too.
    const int32_t oilPlanned = I32((static_cast<uint64_t>(W) * whaling * 27) >> 10);
    int32_t fish = fishPlanned, oil = oilPlanned, salt = fish / 5, hemp = fish / 10;
    g.demand[GOOD_SALT] += salt;
    g.demand[GOOD_HEMP] += hemp;
    t.potential[GOOD_FISH] += I32((R * A * 200 / 3) >> 10);
    t.potential[GOOD_WHALE_OIL] += I32((static_cast<uint64_t>(whaling) * A * 27) >> 10);
    {
        // Hemp is scaled here before its own stock is tested. For 2000 fish needing 400 salt and
        // 200 hemp, 200 salt in stock leaves 1000 fish and 100 hemp; 50 hemp then leaves 500 fish
        // and 100 salt.
        int32_t* others[] = {&fish, &oil, &hemp};
        CutProportionally(g, GOOD_SALT, salt, others, 3);
    }
    {
        int32_t* others[] = {&fish, &oil, &salt};
        CutProportionally(g, GOOD_HEMP, hemp, others, 3);
    }
    g.produced[GOOD_FISH] += fishPlanned;
    g.produced[GOOD_WHALE_OIL] += oilPlanned;
    g.stock[GOOD_SALT] -= salt;
    g.stock[GOOD_HEMP] -= hemp;
    AddProduct(b, g, GOOD_FISH, fish);
    // The town's own whalers stop landing oil once its stock passes the third threshold.
    if (!b.townOwned || t.goods.stock[GOOD_WHALE_OIL] < t.thresholds[GOOD_WHALE_OIL][2])
        AddProduct(b, g, GOOD_WHALE_OIL, oil);
}

void ProductionSlot::RunBrewery(BusinessWork& b, GoodsBlock& g, CTown& t) {
    const int64_t R = *b.rate, W = b.workers;
    const int32_t planned = I32((W * 47 * R) >> 10);
    int32_t P = planned, grain = P / 4, timber = P / 10;
    // What b.reserve would brew at the same rate. It enters the demand only, not the output.
    const int32_t h = I32((static_cast<int64_t>(b.reserve) * 47 * R) >> 10);
    // The reserve's demand swaps the two divisors; kept as the town has always counted it.
    g.demand[GOOD_GRAIN] += grain + h / 10;
    g.demand[GOOD_TIMBER] += timber + h / 4;
    t.potential[GOOD_BEER] += I32((b.potential * 47 * R) >> 10);
    // Ten workers at rate 1024 plan 470 beer from 117 grain and 47 timber. With only 100 grain, P
    // becomes 400 and timber 40.
    CutTwoInputs(g, P, GOOD_GRAIN, grain, 4, GOOD_TIMBER, timber, 10);
    g.produced[GOOD_BEER] += planned;
    g.stock[GOOD_GRAIN] -= grain;
    g.stock[GOOD_TIMBER] -= timber;
    AddProduct(b, g, GOOD_BEER, P);
}

void ProductionSlot::RunWorkshop(BusinessWork& b, GoodsBlock& g, CTown& t) {
    const int64_t R = *b.rate, W = b.workers;
    const int32_t planned = I32((R * W * 20) >> 10);
    int32_t P = planned;
    g.demand[GOOD_TIMBER] += P;
    g.demand[GOOD_PIG_IRON] += P;
    t.potential[GOOD_IRON_GOODS] += I32(static_cast<uint64_t>(b.potential * R * 20) >> 10);
    // One unit of output takes one unit of each input, so P falls to the smaller stock and serves
    // as the amount used of both.
    if (g.stock[GOOD_TIMBER] < P) {
        g.shortage = 1;
        P = Available(g, GOOD_TIMBER);
    }
    if (g.stock[GOOD_PIG_IRON] < P) {
        g.shortage = 1;
        P = Available(g, GOOD_PIG_IRON);
    }
    g.produced[GOOD_IRON_GOODS] += planned;
    g.stock[GOOD_TIMBER] -= P;
    // A negative timber stock gives P = 0 and would stay negative after the subtraction; this
    // lifts it to 0.
    if (g.stock[GOOD_TIMBER] < 0) g.stock[GOOD_TIMBER] = 0;
    g.stock[GOOD_PIG_IRON] -= P;
    AddProduct(b, g, GOOD_IRON_GOODS, P);
}

void ProductionSlot::RunCattleFarm(BusinessWork& b, GoodsBlock& g, CTown& t) {
    const int64_t R = *b.rate, W = b.workers, A = b.potential;
    const int32_t meatPlanned = I32((W * R * 50 / 3) >> 10);
    const int32_t leatherPlanned = 40 * meatPlanned / 100;
    int32_t meat = meatPlanned, leather = leatherPlanned;
    // Salt serves both products: 500 meat and 200 leather need 20 + 125 = 145 salt and 40 timber.
    int32_t salt = leather / 10 + meat / 4, timber = leather / 5;
    g.demand[GOOD_SALT] += salt;
    g.demand[GOOD_TIMBER] += timber;
    // The divisor 3072 is 3 * 1024, the same rate as the planned meat in a single division.
    t.potential[GOOD_MEAT] += I32((A * R * 25 * 2) / 3072);
    t.potential[GOOD_LEATHER] += I32(((A * R * 25 * 2 / 3) * 40 / 100) >> 10);
    {
        int32_t* others[] = {&meat, &leather, &timber};
        CutProportionally(g, GOOD_SALT, salt, others, 3);
    }
    {
        int32_t* others[] = {&meat, &leather, &salt};
        CutProportionally(g, GOOD_TIMBER, timber, others, 3);
    }
    g.produced[GOOD_MEAT] += meatPlanned;
    g.produced[GOOD_LEATHER] += leatherPlanned;
    g.stock[GOOD_SALT] -= salt;
    g.stock[GOOD_TIMBER] -= timber;
    AddProduct(b, g, GOOD_MEAT, meat);
    AddProduct(b, g, GOOD_LEATHER, leather);
}

void ProductionSlot::RunWeavingMill(BusinessWork& b, GoodsBlock& g, CTown& t) {
    const int64_t R = *b.rate, W = b.workers;
    const int32_t planned = I32((W * R * 20) >> 10);
    int32_t P = planned;
    g.demand[GOOD_WOOL] += P;
    t.potential[GOOD_CLOTH] += I32((R * 20 * b.potential) >> 10);
    // Wool turns into cloth one for one, so the covered amount is also the output.
    if (g.stock[GOOD_WOOL] < P) {
        g.shortage = 1;
        P = Available(g, GOOD_WOOL);
    }
    g.produced[GOOD_CLOTH] += planned;
    g.stock[GOOD_WOOL] -= P;
    AddProduct(b, g, GOOD_CLOTH, P);
}

void ProductionSlot::RunSaltworks(BusinessWork& b, GoodsBlock& g, CTown& t) {
    const int64_t R = *b.rate, W = b.workers;
    const int64_t unit = R * 167 / 5;
    const int32_t planned = I32((unit * W) >> 10);
    int32_t P = planned, timber = I32(8 * int64_t{P} / 10);
    // A town's saltworks asks timber for its reserve as well.
    g.demand[GOOD_TIMBER] += b.reserve ? I32((8 * ((unit * (b.reserve + W)) >> 10)) / 10) : timber;
    t.potential[GOOD_SALT] += I32((unit * b.potential) >> 10);
    if (g.stock[GOOD_TIMBER] < timber) {
        g.shortage = 1;
        timber = Available(g, GOOD_TIMBER);
        // Reverses the 8 / 10 share: 400 timber allow 4000 >> 3 = 500 salt. The two ratios must
        // change together.
        P = (timber * 10) >> 3;
    }
    g.produced[GOOD_SALT] += planned;
    g.stock[GOOD_TIMBER] -= timber;
    AddProduct(b, g, GOOD_SALT, P);
}

void ProductionSlot::RunPottery(BusinessWork& b, GoodsBlock& g, CTown& t) {
    const int64_t R = *b.rate, W = b.workers;
    const int64_t unit = R * 67 / 5;
    int32_t P = I32((unit * W) >> 10), timber = P / 2;
    g.demand[GOOD_TIMBER] += timber;
    t.potential[GOOD_POTTERY] += I32((unit * b.potential) >> 10);
    if (g.stock[GOOD_TIMBER] < timber) {
        g.shortage = 1;
        timber = Available(g, GOOD_TIMBER);
        P = 2 * timber;
    }
    // P has already been cut by the timber stock, so this counts actual output, unlike the
    // brickworks, which counts the planned amount.
    g.produced[GOOD_POTTERY] += P;
    g.stock[GOOD_TIMBER] -= timber;
    AddProduct(b, g, GOOD_POTTERY, P);
}

void ProductionSlot::RunBrickworks(BusinessWork& b, GoodsBlock& g, CTown& t) {
    const int64_t R = *b.rate, W = b.workers;
    const int32_t planned = I32((W * 134 * R) >> 10);
    int32_t P = planned, timber = P / 2;
    g.demand[GOOD_TIMBER] += timber;
    t.potential[GOOD_BRICKS] += I32((134 * R * b.potential) >> 10);
    if (g.stock[GOOD_TIMBER] < timber) {
        g.shortage = 1;
        timber = Available(g, GOOD_TIMBER);
        // Each timber gives two bricks: 30 workers at rate 1024 plan 4020, but 1000 timber yield
        // 2000, while produced still grows by 4020.
        P = 2 * timber;
    }
    g.produced[GOOD_BRICKS] += planned;
    g.stock[GOOD_TIMBER] -= timber;
    AddProduct(b, g, GOOD_BRICKS, P);
}

void ProductionSlot::RunPitchmaker(BusinessWork& b, GoodsBlock& g, CTown& t) {
    const int64_t R = *b.rate, W = b.workers;
    const int64_t unit = R * 67 / 5;
    int32_t P = I32((unit * W) >> 10), timber = P;
    // With a reserve, demand covers reserve and workers together; the timber actually used follows
    // the workers alone.
    g.demand[GOOD_TIMBER] += b.reserve ? I32((unit * (b.reserve + W)) >> 10) : timber;
    t.potential[GOOD_PITCH] += I32((unit * b.potential) >> 10);
    if (g.stock[GOOD_TIMBER] < timber) {
        g.shortage = 1;
        P = timber = Available(g, GOOD_TIMBER);
    }
    g.produced[GOOD_PITCH] += P;
    g.stock[GOOD_TIMBER] -= timber;
    AddProduct(b, g, GOOD_PITCH, P);
}

// ---- Businesses without inputs ----

namespace {
// With no inputs there is nothing to cut, so produced and stock grow by the same amount. The
// caller passes both figures already scaled down to 32-bit range.
void Yield(BusinessWork& b, GoodsBlock& g, CTown& t, uint32_t good, int64_t amount, int64_t potential) {
    const int32_t P = static_cast<int32_t>(amount);
    g.produced[good] += P;
    AddProduct(b, g, good, P);
    t.potential[good] += static_cast<int32_t>(potential);
}
} // namespace

void ProductionSlot::RunHoneyFarm(BusinessWork& b, GoodsBlock& g, CTown& t) {
    const int64_t R = *b.rate, W = b.workers, A = b.potential, f = GetClimateFactor(b.business, t.flags);
    // The shift by 12 instead of 10 absorbs the ordinary climate factor of 4: 30 workers at rate
    // 1024 yield 400 honey, or 200 in an ordinary winter.
    Yield(b, g, t, GOOD_HONEY, (W * R * f * 40 / 3) >> 12, static_cast<uint64_t>(R * f * A * 40 / 3) >> 12);
}

void ProductionSlot::RunGrainFarm(BusinessWork& b, GoodsBlock& g, CTown& t) {
    const int64_t R = *b.rate, W = b.workers, A = b.potential, f = GetClimateFactor(b.business, t.flags);
    // Above the limit the division comes first and rounds more coarsely: wrf = 8388608 yields
    // 91022 grain, 8388609 yields 91000. Merging the two forms would change results.
    const int64_t wrf = W * R * f;
    // The two forms keep the 32-bit products of the rule within range.
    const int64_t P = wrf < 8388609 ? (((wrf * 200) / 3) / 6) >> 10 : ((wrf / 6144) * 200) / 3;
    // The divisor 18432 is 3 * 6 * 1024, with 6 the ordinary climate factor.
    Yield(b, g, t, GOOD_GRAIN, P, static_cast<uint64_t>(f * R * A * 200) / 18432);
}

void ProductionSlot::RunSawmill(BusinessWork& b, GoodsBlock& g, CTown& t) {
    const int64_t R = *b.rate, W = b.workers, A = b.potential;
    Yield(b, g, t, GOOD_TIMBER, (R * W * 400 / 3) >> 10, static_cast<uint64_t>(A * R * 400) / 3072);
}

void ProductionSlot::RunIronSmelter(BusinessWork& b, GoodsBlock& g, CTown& t) {
    const int64_t R = *b.rate, W = b.workers, A = b.potential;
    // The rate is truncated before it is multiplied by the workers, so 30 workers at rate 1024
    // give 34133 * 30 >> 10 = 999, not 1000. Reordering the factors would alter the output.
    Yield(b, g, t, GOOD_PIG_IRON, ((R * 100 / 3) * W) >> 10, (A * (R * 100 / 3)) >> 10);
}

void ProductionSlot::RunSheepFarm(BusinessWork& b, GoodsBlock& g, CTown& t) {
    const int64_t R = *b.rate, W = b.workers, A = b.potential;
    // Here the workers are multiplied in before the division by 5, so 30 of them at rate 1024 give
    // 1002 wool; the saltworks, with the same 167 / 5, truncates earlier and gets 1001.
    Yield(b, g, t, GOOD_WOOL, (W * R * 167 / 5) >> 10, static_cast<uint64_t>(A * R * 167) / 5120);
}

void ProductionSlot::RunVineyard(BusinessWork& b, GoodsBlock& g, CTown& t) {
    const int64_t R = *b.rate, W = b.workers, A = b.potential, f = GetClimateFactor(b.business, t.flags);
    Yield(b, g, t, GOOD_WINE, (W * R * f * 67 / 5) >> 12, (A * R * f * 67 / 5) >> 12);
}

void ProductionSlot::RunHempFarm(BusinessWork& b, GoodsBlock& g, CTown& t) {
    const int64_t R = *b.rate, W = b.workers, A = b.potential, f = GetClimateFactor(b.business, t.flags);
    // With the ordinary factor of 6, 30 workers at rate 1024 give 9216000 / 18432 = 500 hemp;
    // winter's factor of 3 halves that, and a good harvest's 9 gives 750.
    Yield(b, g, t, GOOD_HEMP, f * R * W * 50 / 18432, f * R * A * 50 / 18432);
}
