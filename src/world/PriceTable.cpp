/*
 * Prices a town's trade from its stock: a piecewise linear factor over the four thresholds of a
 * good falls as stock rises, and a trade costs the base price times the integral of that factor
 * over the stock it moves. Selling to a town follows a curve whose top point is set by level,
 * buying from it a fixed curve that is nowhere lower. Inverse functions turn a price back into a
 * stock level, and the transfer functions weigh two towns' curves or thresholds against each
 * other. Overloads taking a town index look the town up in g_World and hand over to the one taking
 * the town. The band searches expect thresholds in ascending order, and only TakeUnitPrice changes
 * a town.
 */
#include "world/PriceTable.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "world/Goods.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
constexpr int32_t kNoLimit = std::numeric_limits<int32_t>::max();

// Curve points at stock 0, t0, t1, t2, t3; constant beyond t3.
constexpr float kPurchasePoints[5] = {4.0f, 1.5f, 1.0f, 0.8f, 0.6f};

bool MarketTrades(const CTown& town) {
    return (town.buildingFlags & TB_MARKET_OPEN) != 0;
}

// Float to integer, truncating toward zero and saturating instead of overflowing.
int32_t Trunc(float v) {
    // NaN is the one value unequal to itself; it becomes 0 because casting it to an integer is
    // undefined.
    if (!(v == v)) return 0;
    // The constant rounds to 2^31 as a float, so the test catches every value the cast below could
    // not hold.
    if (v >= 2147483647.0f) return kNoLimit;
    if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Callers compute in 64 bits and narrow here, so an extreme stock or threshold sticks at the
// 32-bit limit instead of wrapping to the other sign.
int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), kNoLimit));
}

// The integral of a piecewise linear factor through points[0..4] at stock 0, t0..t3 over [lo, hi],
// band by band; a band of no width (thresholds that coincide) adds nothing.
float Integrate(const float* points, const int32_t* t, int32_t lo, int32_t hi) {
    float sum = 0.0f;
    int32_t x = lo;
    int band = 0;
    // Finds the first band whose upper threshold lies above lo; a stock exactly on a threshold
    // belongs to the band above it.
    while (band < 4 && x >= t[band])
        ++band;
    while (x < hi) {
        // Past t3 the factor is flat, so the rest of the range is one rectangle.
        if (band >= 4) {
            sum += static_cast<float>(hi - x) * points[4];
            break;
        }
        const int32_t bandLo = band == 0 ? 0 : t[band - 1];
        const int32_t bandHi = t[band];
        if (bandHi <= bandLo || bandHi <= x) {
            ++band;
            continue;
        }
        const int32_t end = std::min(hi, bandHi);
        const float slope = (points[band + 1] - points[band]) / static_cast<float>(bandHi - bandLo);
        const float a = points[band] - slope * static_cast<float>(bandLo);
        // Width times the factor at the middle of the piece, which is exact for a straight line.
        // With purchase points, thresholds 10, 20, 30, 40 and the range 5 to 15: band 0 gives 5 *
        // 2.125 = 10.625, band 1 gives 5 * 1.375 = 6.875, together 17.5.
        sum += static_cast<float>(end - x) *
               ((static_cast<float>(x) + static_cast<float>(end)) * slope / 2.0f + a);
        x = end;
        ++band;
    }
    return sum;
}

float Evaluate(const float* points, const int32_t* t, float x) {
    if (x < 0.0f) x = 0.0f;
    for (int band = 0; band < 4; ++band) {
        if (x >= static_cast<float>(t[band])) continue;
        const int32_t bandLo = band == 0 ? 0 : t[band - 1];
        const int32_t bandHi = t[band];
        if (bandHi <= bandLo) return points[band + 1];
        const float slope = (points[band + 1] - points[band]) / static_cast<float>(bandHi - bandLo);
        return points[band] + slope * (x - static_cast<float>(bandLo));
    }
    return points[4];
}

// Gives null for an index out of range or when no towns exist; the index overloads turn that into
// 0, or into kNoLimit in GetStockAtSalePrice.
const CTown* TownAt(uint32_t index) {
    if (index >= g_World.townCount || !g_World.towns) return nullptr;
    return &g_World.towns[index];
}

// A band without width yields 0 instead of a division by zero, so interpolation falls back to the
// value at the start of its formula.
float Ratio(float num, float den) {
    return den > 0.0f ? num / den : 0.0f;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// CPriceTable

void CPriceTable::SetLevel(uint8_t level) {
    // This is the sale factor at stock 0. Revenue, the inverse lookup and the profitable transfer
    // all read it, so a new level shifts them together.
    topSaleFactor = level == 0 ? 2.2f : level == 1 ? 2.0f : 1.8f;
}

float CPriceTable::GetSaleFactor(const int32_t* t, float x) const {
    // GetSaleRevenue repeats these points and GetStockAtSalePrice has them as literals; a change
    // to one must be made in all three, or price and inverse no longer match.
    const float points[5] = {topSaleFactor, 1.4f, 1.0f, 0.7f, 0.5f};
    return Evaluate(points, t, x);
}

float CPriceTable::GetPurchaseFactor(const int32_t* t, float x) {
    return Evaluate(kPurchasePoints, t, x);
}

int32_t CPriceTable::GetSaleRevenue(uint32_t good, uint32_t town, int32_t n) const {
    const CTown* t = TownAt(town);
    return t ? GetSaleRevenue(good, *t, n) : 0;
}

int32_t CPriceTable::GetSaleRevenue(uint32_t good, const CTown& town, int32_t n) const {
    if (good >= static_cast<uint32_t>(kGoodCount) || !MarketTrades(town) || n < 1) return 0;
    const int32_t* t = town.thresholds[good];
    const int32_t s = town.goods.stock[good];
    // With stock -5, a sale of 20 is paid only for the range 0 to 15, and a sale of 5 earns
    // nothing.
    const int32_t lo = std::max(s, 0);
    // A negative stock absorbs part of the sale unpaid; a sale it swallows whole earns nothing.
    const int32_t hi = Clamp32(static_cast<int64_t>(s) + n);
    if (hi <= lo) return 0;
    const float base = GetBasePrice(good);
    if (lo >= t[3]) return Trunc(static_cast<float>(hi - lo) * base * 0.5f);
    const float points[5] = {topSaleFactor, 1.4f, 1.0f, 0.7f, 0.5f};
    return Trunc(base * Integrate(points, t, lo, hi));
}

int32_t CPriceTable::GetStockAtSalePrice(uint32_t good, uint32_t town, float price) const {
    const CTown* t = TownAt(town);
    return t ? GetStockAtSalePrice(good, *t, price) : kNoLimit;
}

int32_t CPriceTable::GetStockAtSalePrice(uint32_t good, const CTown& town, float price) const {
    if (good >= static_cast<uint32_t>(kGoodCount)) return kNoLimit;
    // A closed market pays nothing: no stock level reaches a positive price, while a price of zero
    // or less is met at any stock.
    if (!MarketTrades(town)) return price > 0.0f ? 0 : kNoLimit;
    const int32_t* t = town.thresholds[good];
    // The price is for a whole sale unit, so it is divided by base price and unit size to get a
    // bare factor. Taking 0.9 off first lowers the factor and so slightly raises the stock
    // returned.
    const float f = (price - 0.9f) / (GetBasePrice(good) * static_cast<float>(GetSaleUnit(good)));
    const float top = topSaleFactor;
    // The curve never falls below 0.5, so a factor this low holds at any stock.
    if (f <= 0.5f) return kNoLimit;
    if (f < 0.7f)
        return Clamp32(
            t[2] + static_cast<int64_t>(Trunc((0.7f - f) * static_cast<float>(t[3] - t[2]) / (0.7f - 0.5f))));
    if (f < 1.0f)
        return Clamp32(
            t[1] + static_cast<int64_t>(Trunc((1.0f - f) * static_cast<float>(t[2] - t[1]) / (1.0f - 0.7f))));
    // Each branch inverts one band by walking up from its lower threshold. With t0 = 10 and t1 =
    // 20, a factor of 1.2 lies halfway between 1.4 and 1.0 and gives a stock of about 15.
    if (f < 1.4f)
        return Clamp32(
            t[0] + static_cast<int64_t>(Trunc((1.4f - f) * static_cast<float>(t[1] - t[0]) / (1.4f - 1.0f))));
    if (f < top) return Trunc((top - f) * static_cast<float>(t[0]) / (top - 1.4f));
    return 0;
}

int32_t CPriceTable::GetProfitableTransferAmount(uint32_t source, uint32_t destination, uint32_t good,
                                                 int32_t days, float& gap) const {
    gap = 0.0f;
    const CTown* a = TownAt(source);
    const CTown* d = TownAt(destination);
    if (!a || !d) return 0;
    return GetProfitableTransferAmount(*a, *d, good, days, gap);
}

// A town may give goods away only above the midpoint of its first two thresholds: with 10 and 20
// it needs at least 16 in stock. The sum is taken in 64 bits so that large thresholds cannot
// overflow it.
bool CPriceTable::HasTransferSurplus(const CTown& source, uint32_t good) {
    if (good >= static_cast<uint32_t>(kGoodCount)) return false;
    const int32_t* ta = source.thresholds[good];
    return ((int64_t{ta[0]} + ta[1]) >> 1) < source.goods.stock[good];
}

// Works in stages: the source first gives what it holds above A1, then fills the destination up to
// K, then both share what is left. The source is not drawn below mid nor the destination filled
// above B1. gap receives the destination's sale factor minus the source's purchase factor at the
// starting stocks, before anything moves.
int32_t CPriceTable::GetProfitableTransferAmount(const CTown& source, const CTown& destination, uint32_t good,
                                                 int32_t days, float& gap) const {
    gap = 0.0f;
    if (!HasTransferSurplus(source, good)) return 0;
    const int32_t* ta = source.thresholds[good];
    const int64_t A0 = ta[0], A1 = ta[1], A2 = ta[2], A3 = ta[3];
    int64_t s = source.goods.stock[good];
    const int64_t mid = (A0 + A1) >> 1;
    int64_t h = GetProjectedStock(destination, good, days);
    const int32_t* tb = destination.thresholds[good];
    const int64_t B0 = tb[0], B1 = tb[1];
    if (B1 < h) return 0;
    // K lies about three eighths of the way from B0 to B1; the division comes first, so a band
    // narrower than 8 puts K on B0.
    const int64_t K = B0 + 3 * ((B1 - B0) >> 3);
    const float top = topSaleFactor;
    const float F = h < B0 ? top - (top - 1.4f) * Ratio(static_cast<float>(h), static_cast<float>(B0))
                           : 1.4f - 0.4f * Ratio(static_cast<float>(h - B0), static_cast<float>(B1 - B0));
    const int64_t sur = s - A1;
    int64_t u;
    // Above A1 the purchase factor is below 1.0, while F is at least 1.0 because h does not exceed
    // B1. The gap is therefore positive here and needs no test, unlike in the other branch.
    if (sur > 0) {
        float G;
        if (s < A2)
            G = 0.8f + 0.2f * Ratio(static_cast<float>(A2 - s), static_cast<float>(A2 - A1));
        else if (s < A3)
            G = 0.6f + 0.2f * Ratio(static_cast<float>(A3 - s), static_cast<float>(A3 - A2));
        else
            G = 0.6f;
        gap = F - G;
        // The destination has less room than the source has surplus, so it is filled exactly to
        // B1.
        if (B1 - h < sur) return Clamp32(B1 - h);
        h += sur;
        u = sur;
        s = A1;
    } else {
        const float G = 1.0f + 0.5f * Ratio(static_cast<float>(A1 - s), static_cast<float>(A1 - A0));
        gap = F - G;
        if (gap <= 0.0f) return 0;
        u = 0;
    }
    const int64_t x = K - h;
    if (x >= 0) {
        // The source would reach mid before the destination reaches K, so it gives all it may.
        if (x >= s - mid) return Clamp32(u + (s - mid));
        s -= x;
        u += x;
        h = K;
    }
    // Products in 64 bits: thresholds of bricks and timber reach the hundred thousands.
    const int64_t den = B1 - K - mid + A1;
    if (den == 0) return Clamp32(u);
    // Shares the goods above K and mid in proportion to the band widths. With A0 = 100, A1 = 200,
    // B0 = 100, B1 = 180, source stock 250 and h = 90: mid is 150, K is 130, u is 50 and h becomes
    // 140. Then o = 130 + 60 * 50 / 100 = 160 and the result is 70, leaving each town 30 into a
    // band of 50.
    const int64_t o = K + ((h - K - mid + s) * (B1 - K)) / den;
    // A destination already past the shared level gets only what was assigned before.
    return Clamp32(o < h ? u : o - h + u);
}

// ---------------------------------------------------------------------------------------------
// Free functions on the global table

int32_t GetPurchasePrice(uint32_t good, uint32_t town, int32_t n) {
    const CTown* t = TownAt(town);
    return t ? GetPurchasePrice(good, *t, n) : 0;
}

// Integrates from the stock left after the purchase up to the present stock, so each further unit
// costs at least as much as the one before. A result of 0 also stands for a closed market or less
// than one sale unit in stock.
int32_t GetPurchasePrice(uint32_t good, const CTown& town, int32_t n) {
    if (good >= static_cast<uint32_t>(kGoodCount) || !MarketTrades(town) || n < 0) return 0;
    const int32_t s = town.goods.stock[good];
    if (s < GetSaleUnit(good)) return 0;
    const int32_t* t = town.thresholds[good];
    const float base = GetBasePrice(good);
    int32_t r = s - n; // s is at least one sale unit and n not negative: no overflow
    float penalty = 0.0f;
    if (r < 0) {
        // Units beyond the stock count at the curve's top factor of 4.0 each: buying 12 from a
        // stock of 10 adds 8.0 before the base price is applied.
        penalty = static_cast<float>(-static_cast<int64_t>(r)) * 4.0f;
        r = 0;
    }
    if (r >= t[3]) return Trunc(static_cast<float>(s - r) * base * 0.6f);
    float price = (penalty + Integrate(kPurchasePoints, t, r, s)) * base;
    if (good == town.markedGood) price = price * 1.15f;
    return Trunc(price);
}

float GetUnitPrice(uint32_t town, uint32_t good) {
    const CTown* t = TownAt(town);
    return t ? GetUnitPrice(*t, good) : 0.0f;
}

// Price of a single unit, not of a sale unit, at the present stock; unlike GetPurchasePrice it
// does not ask whether the market is open.
float GetUnitPrice(const CTown& town, uint32_t good) {
    if (good >= static_cast<uint32_t>(kGoodCount)) return 0.0f;
    const int32_t s = town.goods.stock[good];
    const float base = GetBasePrice(good);
    if (s <= 0) return base * 4.0f;
    return base * CPriceTable::GetPurchaseFactor(town.thresholds[good], static_cast<float>(s));
}

float TakeUnitPrice(CTown& town, uint32_t good) {
    // The reset leaves the price itself unchanged, since stock at or below 0 costs 4.0 times base
    // anyway, but it lasts: the next sale to the town is paid from its first unit.
    if (good < static_cast<uint32_t>(kGoodCount) && town.goods.stock[good] < 0) town.goods.stock[good] = 0;
    return GetUnitPrice(town, good);
}

float GetStockBandPosition(uint32_t good, uint32_t town) {
    const CTown* t = TownAt(town);
    return t ? GetStockBandPosition(good, *t) : 0.0f;
}

// The whole part is the band and the fraction the place within it: with thresholds 10, 20, 30, 40
// a stock of 25 gives 2.5. Past t3 the value keeps growing with s / t3, so 40 gives 4.0 and 60
// gives 4.5.
float GetStockBandPosition(uint32_t good, const CTown& town) {
    if (good >= static_cast<uint32_t>(kGoodCount)) return 0.0f;
    const int32_t* t = town.thresholds[good];
    const float s = static_cast<float>(town.goods.stock[good]);
    if (s < static_cast<float>(t[0])) return Ratio(s, static_cast<float>(t[0]));
    if (s < static_cast<float>(t[1]))
        return 1.0f + Ratio(s - static_cast<float>(t[0]), static_cast<float>(t[1] - t[0]));
    if (s < static_cast<float>(t[2]))
        return 2.0f + Ratio(s - static_cast<float>(t[1]), static_cast<float>(t[2] - t[1]));
    if (s < static_cast<float>(t[3]))
        return 3.0f + Ratio(s - static_cast<float>(t[2]), static_cast<float>(t[3] - t[2]));
    return 3.0f + Ratio(s, static_cast<float>(t[3]));
}

int32_t GetStockAtPurchasePrice(uint32_t good, uint32_t town, float price, uint8_t reduction) {
    const CTown* t = TownAt(town);
    return t ? GetStockAtPurchasePrice(good, *t, price, reduction) : 0;
}

int32_t GetStockAtPurchasePrice(uint32_t good, const CTown& town, float price, uint8_t reduction) {
    if (good >= static_cast<uint32_t>(kGoodCount)) return 0;
    // Nothing can be bought in a closed market, so the answer is the stock as it stands.
    if (!MarketTrades(town)) return town.goods.stock[good];
    const int32_t* t = town.thresholds[good];
    float f = (price + 0.9f) / (GetBasePrice(good) * static_cast<float>(GetSaleUnit(good)));
    // The reduction counts in 2560ths, so 128 means 5 percent off; undoing it here yields the
    // unreduced factor. Being a byte, it cannot bring the divisor to zero.
    if (reduction > 0) f = f * 2560.0f / static_cast<float>(2560 - (reduction % 256));
    if (good == town.markedGood) f = f * 1.15f;
    if (f <= 0.6f) return kNoLimit;
    if (f < 0.8f)
        return Clamp32(
            t[2] + static_cast<int64_t>(Trunc((0.8f - f) * static_cast<float>(t[3] - t[2]) / (0.8f - 0.6f))));
    if (f < 1.0f)
        return Clamp32(
            t[1] + static_cast<int64_t>(Trunc((1.0f - f) * static_cast<float>(t[2] - t[1]) / (1.0f - 0.8f))));
    if (f < 1.5f)
        return Clamp32(
            t[0] + static_cast<int64_t>(Trunc((1.5f - f) * static_cast<float>(t[1] - t[0]) / (1.5f - 1.0f))));
    if (f < 4.0f) return Trunc((4.0f - f) * static_cast<float>(t[0]) / (4.0f - 1.5f));
    return 0;
}

int32_t GetProjectedStock(const CTown& destination, uint32_t good, int32_t days) {
    if (good >= static_cast<uint32_t>(kGoodCount)) return 0;
    // Net daily loss: consumed 5, produced 3 and demand 2 make 4 a day. Ten days then turn a stock
    // of 30 with 20 incoming into 10.
    const int64_t daily = static_cast<int64_t>(destination.consumedToday[good]) -
                          destination.goods.produced[good] + destination.goods.demand[good];
    const int64_t h = static_cast<int64_t>(destination.incoming[good]) - static_cast<int64_t>(days) * daily +
                      destination.goods.stock[good];
    // The floor of 0 keeps a predicted shortage from counting as extra room in the transfer
    // functions.
    return Clamp32(std::max<int64_t>(h, 0));
}

int32_t GetTransferAmount(uint32_t source, uint32_t destination, uint32_t good, int32_t days) {
    const CTown* a = TownAt(source);
    const CTown* d = TownAt(destination);
    return (a && d) ? GetTransferAmount(*a, *d, good, days) : 0;
}

int32_t GetTransferAmount(const CTown& source, const CTown& destination, uint32_t good, int32_t days) {
    if (good >= static_cast<uint32_t>(kGoodCount)) return 0;
    const int64_t s = source.goods.stock[good];
    const int64_t A0 = source.thresholds[good][0], A1 = source.thresholds[good][1];
    const int64_t mid = (A0 + A1) >> 1;
    if (mid >= s) return 0;
    const int64_t h = GetProjectedStock(destination, good, days);
    const int64_t B0 = destination.thresholds[good][0], B1 = destination.thresholds[good][1];
    if (B1 < h) return 0;
    const int64_t K = B0 + 3 * ((B1 - B0) >> 3);
    const int64_t need = B1 - h;
    const int64_t sur = s - A1;
    if (need < sur) return Clamp32(need);
    if (K - h >= 0 && K - h > s - mid) return Clamp32(s - mid);
    // The destination's level once the source has been brought to A1; sur is negative when the
    // source starts below A1.
    const int64_t h2 = h + sur;
    int64_t r = sur, P, Q;
    if (h2 >= K) {
        // Coinciding thresholds leave a band of no width: nothing to share there.
        const int64_t q = (B1 - K) != 0 ? (A1 - mid) * (B1 - h2) / (B1 - K) : 0;
        P = B1 - h2;
        Q = A1 - q - mid;
    } else {
        r = sur + (K - h2);
        Q = A1 - (K - h2) - mid;
        P = (A1 - mid) != 0 ? (B1 - K) * Q / (A1 - mid) : 0;
    }
    // A positive product means P and Q have the same sign, so their sum cannot be zero. With the
    // numbers from GetProfitableTransferAmount's example, P = 40 and Q = 10 add 8 to a surplus of
    // 50, giving 58.
    if (P * Q > 0) r += P * Q / (P + Q);
    return Clamp32(r);
}

void GetAffordableAmount(uint32_t good, uint32_t town, int32_t budget, int32_t& price, int32_t& amount) {
    const CTown* t = TownAt(town);
    if (!t) {
        price = amount = 0;
        return;
    }
    GetAffordableAmount(good, *t, budget, price, amount);
}

// On entry price is the cost of the requested amount; on return both describe what the budget
// buys. The first loop shrinks the amount until it is affordable, the second adds sale units back,
// since scaling by the entry price tends to undershoot on a rising price.
void GetAffordableAmount(uint32_t good, const CTown& town, int32_t budget, int32_t& price, int32_t& amount) {
    const int32_t requested = amount;
    const int32_t entryPrice = price;
    if (budget <= 0 || entryPrice <= 0 || requested <= 0) {
        price = amount = 0;
        return;
    }
    const int64_t unit = GetSaleUnit(good);
    int64_t a = requested;
    int32_t p = 0;
    bool first = true;
    for (;;) {
        // Scales by budget over entry price: a budget of 100 against 250 for 50 units tries 20
        // first. The entry price stays fixed, so further rounds shrink by the same ratio.
        int64_t next = a * budget / entryPrice;
        next -= next % unit;
        next = std::min<int64_t>(next, requested);
        // The loop must shrink: a price above the budget at a given amount is above it at any larger one.
        if (!first && next >= a) next = a - unit;
        first = false;
        if (next <= 0) {
            price = amount = 0;
            return;
        }
        a = next;
        p = GetPurchasePrice(good, town, static_cast<int32_t>(a));
        if (p <= budget) break;
    }
    int64_t best = a;
    price = p;
    while (a + unit <= requested) {
        const int32_t more = GetPurchasePrice(good, town, static_cast<int32_t>(a + unit));
        // A step that costs exactly the budget is not taken.
        if (more >= budget) break;
        a += unit;
        best = a;
        price = more;
    }
    amount = static_cast<int32_t>(best);
}
