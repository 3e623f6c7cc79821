// The prince's trade with a town: goods sold to him, delivery agreements and goods loans.
#include <algorithm>
#include <cstring>

#include "events/LetterLayouts.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "fleet/PrinceRelations.h"
#include "fleet/Ship.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/MerchantShips.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

// ServeDeliveryAgreements runs twice a month, so an agreement lasts three months. With the first
// delivery skipped five remain, because the skipped round is counted too.
constexpr uint8_t kAgreementDeliveries = 6;
// Stands in the delivered count as a mark; a real count goes no higher than 6, so the two cannot
// be confused.
constexpr uint8_t kSkipFirstDelivery = 255;
// From 500000 on, value * 128 / 3125 is at least 20480, past the top of goodwill, so the formula
// is not needed there.
constexpr uint32_t kLoanValueForTopGoodwill = 499999;

// The five loan goods in the order their amounts are checked and taken.
struct LoanGood {
    uint8_t byte;
    uint8_t good;
};
constexpr LoanGood kLoanGoods[5] = {
    {LOAN_BEER, GOOD_BEER},   {LOAN_IRON_GOODS, GOOD_IRON_GOODS}, {LOAN_TIMBER, GOOD_TIMBER},
    {LOAN_PITCH, GOOD_PITCH}, {LOAN_GRAIN, GOOD_GRAIN},
};

// Low byte first whatever the machine, because the nodes go into the save as raw bytes; the bytes
// 00 15 00 00 read as 0x1500 = 5376.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void WriteU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void WriteU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Sums in 64 bits and stops at the ends of int32, so a large payment cannot wrap a rich merchant's
// cash into debt.
void AddSaturated(int32_t& field, int64_t v) {
    field = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(field) + v, INT32_MIN, INT32_MAX));
}

// Moves the loan at `from` to its place in due-tick order (after every smaller due tick).
void PlaceLoanInOrder(std::vector<uint8_t>& loans, size_t from) {
    const size_t n = loans.size() / CPrinceRelations::LOAN_SIZE;
    uint8_t node[CPrinceRelations::LOAN_SIZE];
    std::memcpy(node, loans.data() + from * CPrinceRelations::LOAN_SIZE, sizeof node);
    loans.erase(loans.begin() + static_cast<ptrdiff_t>(from * CPrinceRelations::LOAN_SIZE),
                loans.begin() + static_cast<ptrdiff_t>((from + 1) * CPrinceRelations::LOAN_SIZE));
    const uint32_t due = ReadU32(node + LOAN_DUE_TICK);
    // A loan stops in front of those with the same due tick: one due at 200, placed among 100, 200
    // and 300, lands at index 1. The erase and insert shift nodes, so a pointer from GoodsLoan may
    // then show another loan.
    size_t at = 0;
    while (at < n - 1 && ReadU32(loans.data() + at * CPrinceRelations::LOAN_SIZE + LOAN_DUE_TICK) < due)
        ++at;
    loans.insert(loans.begin() + static_cast<ptrdiff_t>(at * CPrinceRelations::LOAN_SIZE), node,
                 node + sizeof node);
}

void PostLoanLetter(uint8_t type, uint8_t town, uint8_t merchant, const uint8_t* loan) {
    PlayerMessage l;
    l.type = type;
    l.subject = town;
    const GameDate due = GetDateFromTick(ReadU32(loan + LOAN_DUE_TICK));
    GoodsLoanLetter payload;
    payload.beer = loan[LOAN_BEER];
    payload.ironGoods = loan[LOAN_IRON_GOODS];
    payload.timber = loan[LOAN_TIMBER];
    payload.pitch = loan[LOAN_PITCH];
    payload.grain = loan[LOAN_GRAIN];
    payload.dueDay = due.day;
    payload.dueMonth = due.month;
    payload.besiegedTown = loan[LOAN_BESIEGED_TOWN];
    payload.WriteTo(l);
    g_MessageQueue.Post(merchant, l);
}

} // namespace

uint32_t CPrinceRelations::GoodsLoanValue(const uint8_t* loan) {
    double sum = 0.0;
    // Amounts are in trade units, base prices per stock unit: 10 units of a good with sale unit
    // 200 and base price 0.5 are worth 1000.
    for (const LoanGood& g : kLoanGoods)
        sum += static_cast<double>(loan[g.byte]) * GetSaleUnit(g.good) *
               static_cast<double>(GetBasePrice(g.good));
    // The base prices are floats a hair below their decimal values; without the allowance a
    // loan worth exactly 17140 would count as 17139.
    return static_cast<uint32_t>(sum + 1e-3);
}

uint32_t CPrinceRelations::SellGoods(uint8_t merchant, uint8_t good, uint32_t units, uint32_t price) {
    CWorld& w = g_World;
    if (merchant >= w.merchantCount || good >= kGoodCount || town >= w.townCount || units == 0) return 0;
    const int32_t unit = GetSaleUnit(good);
    uint32_t taken = 0;
    // The kontor is drawn on first and ships fill the rest. A negative stock counts as none, and a
    // part of a trade unit stays behind.
    if (CKontor* k = w.GetOrCreateKontor(merchant, town, false)) {
        const uint32_t have = static_cast<uint32_t>(std::max(k->goods.stock[good], 0) / unit);
        const uint32_t n = std::min(have, units);
        k->goods.stock[good] -= static_cast<int32_t>(n) * unit;
        taken += n;
    }
    ForEachShipOfMerchant(w.merchants[merchant].firstShip, [&](uint16_t, CShip& ship) {
        if (taken >= units) return false;
        if (ship.currentTown != town || ship.state >= 4 || (ship.routeFlags & 1)) return true;
        const uint32_t have = static_cast<uint32_t>(std::max(ship.cargo[good], 0) / unit);
        const uint32_t n = std::min(have, units - taken);
        if (n == 0) return true;
        ship.cargo[good] -= static_cast<int32_t>(n) * unit;
        ship.RecalcLoad();
        taken += n;
        return true;
    });
    if (taken == 0) return 0;
    CMerchant& m = w.merchants[merchant];
    const int64_t pay = static_cast<int64_t>(price) * taken;
    AddSaturated(m.cash, pay);
    AddSaturated(m.totalSales, pay);
    AddGoodwillForGoods(good, taken);
    return taken;
}

int32_t CPrinceRelations::FindDeliveryAgreement(uint8_t merchant) const {
    for (size_t i = 0; i < DeliveryAgreementCount(); ++i)
        if (deliveryAgreements[i * AGREEMENT_SIZE + AGREEMENT_MERCHANT] == merchant)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t CPrinceRelations::AddDeliveryAgreement(uint8_t good, uint8_t merchant, uint16_t amount,
                                               uint16_t price, bool skipFirst) {
    const int32_t existing = FindDeliveryAgreement(merchant);
    if (existing >= 0) return existing;
    if (DeliveryAgreementCount() >= MAX_NODES) return -1;
    uint8_t node[AGREEMENT_SIZE] = {};
    node[AGREEMENT_GOOD] = good;
    node[AGREEMENT_REMAINING] = kAgreementDeliveries;
    node[AGREEMENT_DELIVERED] = skipFirst ? kSkipFirstDelivery : 0;
    node[AGREEMENT_MERCHANT] = merchant;
    WriteU16(node + AGREEMENT_AMOUNT, amount);
    WriteU16(node + AGREEMENT_PRICE, price);
    deliveryAgreements.insert(deliveryAgreements.end(), node, node + AGREEMENT_SIZE);
    return static_cast<int32_t>(DeliveryAgreementCount() - 1);
}

int32_t CPrinceRelations::FindOpenGoodsLoan(uint8_t merchant) const {
    for (size_t i = 0; i < GoodsLoanCount(); ++i) {
        const uint8_t* l = GoodsLoan(i);
        if (l[LOAN_MERCHANT] == merchant && l[LOAN_AGREED] == 1 && l[LOAN_DELIVERED] == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t CPrinceRelations::NextGoodsLoan(uint8_t merchant, int32_t after) const {
    // Start with -1 and pass each answer back: after 2 the search goes on at 3. The indexes hold
    // as long as no loan is added, moved or removed in between.
    for (size_t i = after < 0 ? 0 : static_cast<size_t>(after) + 1; i < GoodsLoanCount(); ++i) {
        const uint8_t* l = GoodsLoan(i);
        if (l[LOAN_MERCHANT] == merchant && l[LOAN_AGREED] == 1) return static_cast<int32_t>(i);
    }
    return -1;
}

uint8_t CPrinceRelations::PickOfferSlot() const {
    // The slots of the top level take turns by town and month; the last that passes wins.
    uint8_t good = 255;
    // With town 3 and month 5 the sum is 8. Of three top slots the first passes (8 % 1 = 0), the
    // second too (8 % 2 = 0), the third not (8 % 3 = 2), so the second one's good is offered. The
    // first top slot passes whatever the sum, so with one at level 3 there is an offer.
    uint32_t k = 0;
    for (size_t s = 0; s < 4; ++s) {
        if (wantedLevels[s] != 3) continue;
        ++k;
        if ((uint32_t{town} + g_World.month) % k == 0) good = wantedGoods[s];
    }
    return good;
}

int32_t CPrinceRelations::FindGoodsLoan(uint8_t merchant, uint8_t besiegedTown) const {
    for (size_t i = 0; i < GoodsLoanCount(); ++i) {
        const uint8_t* l = GoodsLoan(i);
        if (l[LOAN_MERCHANT] == merchant && l[LOAN_BESIEGED_TOWN] == besiegedTown)
            return static_cast<int32_t>(i);
    }
    return -1;
}

bool CPrinceRelations::AddGoodsLoan(uint8_t merchant, uint8_t beer, uint8_t ironGoods, uint8_t timber,
                                    uint8_t pitch, uint8_t grain, uint8_t besiegedTown, uint32_t dueTick) {
    if (GoodsLoanCount() >= MAX_NODES) return false;
    uint8_t node[LOAN_SIZE] = {};
    node[LOAN_TIMBER] = timber;
    node[LOAN_GRAIN] = grain;
    node[LOAN_IRON_GOODS] = ironGoods;
    node[LOAN_PITCH] = pitch;
    node[LOAN_BEER] = beer;
    node[LOAN_MERCHANT] = merchant;
    node[LOAN_BESIEGED_TOWN] = besiegedTown;
    WriteU32(node + LOAN_DUE_TICK, dueTick);
    goodsLoans.insert(goodsLoans.end(), node, node + LOAN_SIZE);
    // The loan is appended and then moved to its place; the letter is written from the local copy,
    // which the move does not touch.
    PlaceLoanInOrder(goodsLoans, GoodsLoanCount() - 1);
    PostLoanLetter(BRIEFSINN_FUERST_KREDIT_FRAGE, town, merchant, node);
    return true;
}

bool CPrinceRelations::GrantGoodsLoan(uint8_t merchant, uint8_t besiegedTown) {
    const int32_t i = FindGoodsLoan(merchant, besiegedTown);
    if (i < 0) return false;
    uint8_t* l = GoodsLoan(static_cast<size_t>(i));
    l[LOAN_AGREED] = 1;
    PostLoanLetter(BRIEFSINN_FUERST_KREDIT_ANGENOMMEN, town, merchant, l);
    return true;
}

bool CPrinceRelations::DeliverLoanGoods(uint8_t merchant, uint8_t besiegedTown, uint32_t repaymentTick) {
    CWorld& w = g_World;
    if (merchant >= w.merchantCount || town >= w.townCount) return false;
    CKontor* k = w.GetOrCreateKontor(merchant, town, false);
    if (!k) return false;
    const int32_t i = FindGoodsLoan(merchant, besiegedTown);
    if (i < 0) return false;
    uint8_t* l = GoodsLoan(static_cast<size_t>(i));
    // All five are checked before any is taken, so a refusal leaves the kontor's stock as it was.
    for (const LoanGood& g : kLoanGoods)
        if (k->goods.stock[g.good] < static_cast<int32_t>(l[g.byte]) * GetSaleUnit(g.good)) return false;
    for (const LoanGood& g : kLoanGoods)
        k->goods.stock[g.good] -= static_cast<int32_t>(l[g.byte]) * GetSaleUnit(g.good);
    // The field changes its meaning here: until now the tick by which the goods were due, from now
    // on the tick of repayment. SettleGoodsLoans waits for either.
    WriteU32(l + LOAN_DUE_TICK, repaymentTick);
    l[LOAN_DELIVERED] = 1;
    // Must be worked out before the move, after which l may show another loan.
    const uint32_t value = GoodsLoanValue(l);
    PlaceLoanInOrder(goodsLoans, static_cast<size_t>(i));
    if (goodwill > GOODWILL_MAX) return true;
    // By the formula a loan worth 100000 raises goodwill by 4096, one mood step.
    if (value > kLoanValueForTopGoodwill)
        goodwill = GOODWILL_MAX;
    else
        RaiseGoodwill(value * 128 / 3125);
    return true;
}

// ---- The daily dealings ----

namespace {
constexpr uint16_t kBrokenPromise = 410;
constexpr uint16_t kSurplusGoodwillLimit = 0x2000;
// Counted in rounds of BuyTownSurplus, which DailyUpdate calls on days divisible by 7 outside
// sieges; twelve rounds pass idle and the thirteenth may buy.
constexpr uint8_t kSurplusWait = 12;
constexpr uint8_t kWaitForever = 255;
constexpr uint8_t kLevelMax = 3;
constexpr uint32_t kWantedSlots = 4;
constexpr int32_t kLargeStock = 0x800000;
constexpr uint8_t kLetterPrinceRepayment = 133;
constexpr uint8_t kNoTown = 255;

// Rates how far the stock exceeds the need, with a factor of 204 to 305 that shifts with
// population and stock. Stock 3000, need 1000 and population 2000 give 5000 % 102 + 204 = 206,
// then 618, then 618 / 14 = 44. To pass the 255 that RenewWantedGoods asks, stock must be some 12
// to 18 times the need.
int64_t WantedValue(uint32_t good, int32_t stock, int32_t need, uint32_t population) {
    if (good >= 20) return 0; // the prince does not buy weapons
    uint64_t s = static_cast<uint64_t>(std::max(stock, 0));
    uint64_t d = static_cast<uint64_t>(std::max(need, 0));
    // A large stock is counted in 512ths throughout, the town's share of it too.
    if (stock > kLargeStock) {
        s /= 512;
        d /= 512;
    }
    // d is tested after the scaling, because a small need divided by 512 becomes 0; the stock
    // alone then decides.
    const uint64_t v = d == 0 ? s : ((population + s) % 102 + 204) * s / d;
    return static_cast<int64_t>(v / 14);
}
} // namespace

// Stops at 1 because 0 tells DailyUpdate the siege has been called: 500 falls to 90, 300 to 1, and
// 0 stays 0.
void CPrinceRelations::LowerGoodwill(uint16_t amount) {
    goodwill = goodwill > amount ? static_cast<uint16_t>(goodwill - amount) : std::min<uint16_t>(goodwill, 1);
}

void CPrinceRelations::RenewWantedGoods() {
    CWorld& w = g_World;
    if (town >= w.townCount) return;
    bool allEmpty = true;
    for (uint8_t g : wantedGoods)
        allEmpty = allEmpty && g == 255;
    int32_t stock[kGoodCount], need[kGoodCount];
    w.SumStocks(stock, need);
    const uint32_t population = static_cast<uint32_t>(w.towns[town].population);

    uint8_t best[kWantedSlots] = {255, 255, 255, 255};
    int64_t bestValue[kWantedSlots] = {-1, -1, -1, -1};
    for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g) {
        const int64_t v = WantedValue(g, stock[g], need[g], population);
        // An existing list admits only goods rated above 255, so it may shrink or run empty; an
        // empty list takes the best there are.
        if (!allEmpty && v <= 255) continue;
        for (uint32_t k = 0; k < kWantedSlots; ++k) {
            if (v <= bestValue[k]) continue;
            for (uint32_t j = kWantedSlots - 1; j > k; --j) {
                best[j] = best[j - 1];
                bestValue[j] = bestValue[j - 1];
            }
            best[k] = static_cast<uint8_t>(g);
            bestValue[k] = v;
            break;
        }
    }
    if (allEmpty) {
        // From an empty list the prince keeps at most one good he hardly wants.
        for (uint32_t k = 0; k < kWantedSlots; ++k) {
            // Values of 900, 300, 120 and 80 keep the first three slots and clear the fourth.
            if (best[k] == 255 || bestValue[k] >= 256) continue;
            for (uint32_t j = k + 1; j < kWantedSlots; ++j)
                best[j] = 255;
            break;
        }
    }
    // Levels are worked out against the old list, so both lists are overwritten only afterwards. A
    // good wanted at three renewals running climbs 1, 2, 3, and level 3 is what PickOfferSlot asks
    // for.
    uint8_t levels[kWantedSlots] = {};
    for (uint32_t k = 0; k < kWantedSlots; ++k) {
        if (best[k] == 255) continue;
        levels[k] = 1;
        for (uint32_t j = 0; j < kWantedSlots; ++j)
            if (wantedGoods[j] == best[k])
                levels[k] = static_cast<uint8_t>(std::min<uint32_t>(wantedLevels[j] + 1u, kLevelMax));
    }
    for (uint32_t k = 0; k < kWantedSlots; ++k) {
        wantedGoods[k] = best[k];
        wantedLevels[k] = levels[k];
    }
}

void CPrinceRelations::BuyTownSurplus() {
    CWorld& w = g_World;
    if (town >= w.townCount) return;
    if (purchaseWait > 0) {
        if (purchaseWait != kWaitForever) --purchaseWait;
        return;
    }
    if (goodwill >= kSurplusGoodwillLimit) return;
    CTown& t = w.towns[town];
    for (uint8_t g : wantedGoods) {
        // Threshold 1 starts the purchase and threshold 0 says what stays: stock 1000 with
        // thresholds 400 and 800 and unit 10 gives up 60 units and keeps 400. The town earns
        // goodwill for them, and no money is booked.
        if (g >= kGoodCount || t.goods.stock[g] <= t.thresholds[g][1]) continue;
        const int32_t unit = GetSaleUnit(g);
        const int64_t units = (static_cast<int64_t>(t.goods.stock[g]) - t.thresholds[g][0]) / unit;
        if (units <= 0) continue;
        t.goods.stock[g] -= static_cast<int32_t>(units * unit);
        AddGoodwillForGoods(g, static_cast<uint32_t>(units));
        // The wait does not end the loop, so the other wanted goods can still be bought in the
        // same round.
        purchaseWait = kSurplusWait;
    }
}

void CPrinceRelations::ServeDeliveryAgreements() {
    CWorld& w = g_World;
    if (town >= w.townCount) return;
    for (size_t i = 0; i < DeliveryAgreementCount();) {
        uint8_t* a = DeliveryAgreement(i);
        if (a[AGREEMENT_DELIVERED] == kSkipFirstDelivery) {
            a[AGREEMENT_DELIVERED] = 0;
        } else if (a[AGREEMENT_MERCHANT] < w.merchantCount) {
            const uint8_t merchant = a[AGREEMENT_MERCHANT];
            const uint8_t good = a[AGREEMENT_GOOD];
            const uint32_t amount = a[AGREEMENT_AMOUNT] | (a[AGREEMENT_AMOUNT + 1] << 8);
            const uint32_t price = a[AGREEMENT_PRICE] | (a[AGREEMENT_PRICE + 1] << 8);
            if (CKontor* k = good < kGoodCount ? w.GetOrCreateKontor(merchant, town, false) : nullptr) {
                const int64_t need = static_cast<int64_t>(amount) * GetSaleUnit(good);
                // All or nothing: with too little in stock nothing is taken or paid and goodwill
                // falls by up to 410. Without a kontor the round passes with neither.
                if (k->goods.stock[good] >= need) {
                    k->goods.stock[good] -= static_cast<int32_t>(need);
                    CMerchant& m = w.merchants[merchant];
                    AddSaturated(m.cash, static_cast<int64_t>(price) * amount);
                    AddSaturated(m.totalPaymentsReceived, static_cast<int64_t>(price) * amount);
                    AddGoodwillForGoods(good, amount);
                    ++a[AGREEMENT_DELIVERED];
                } else {
                    LowerGoodwill(kBrokenPromise);
                }
            }
        }
        // Each round uses up a delivery, kept or not. After an erase the next agreement slides
        // into index i, so i must not advance.
        if (--a[AGREEMENT_REMAINING] == 0) {
            deliveryAgreements.erase(deliveryAgreements.begin() + static_cast<ptrdiff_t>(i * AGREEMENT_SIZE),
                                     deliveryAgreements.begin() +
                                         static_cast<ptrdiff_t>((i + 1) * AGREEMENT_SIZE));
            continue;
        }
        ++i;
    }
}

void CPrinceRelations::SettleGoodsLoans() {
    CWorld& w = g_World;
    if (town >= w.townCount) return;
    const uint32_t now = w.tick;
    const uint32_t population = static_cast<uint32_t>(w.towns[town].population);
    // The due-tick order lets the loop stop at the first loan not yet due; a due tick equal to now
    // waits for the next run.
    while (GoodsLoanCount() > 0 && ReadU32(GoodsLoan(0) + LOAN_DUE_TICK) < now) {
        const uint8_t* l = GoodsLoan(0);
        const uint8_t merchant = l[LOAN_MERCHANT];
        // Agreed and delivered is repaid, agreed but undelivered costs goodwill, and a request
        // never agreed is dropped without penalty.
        if (l[LOAN_AGREED] && l[LOAN_DELIVERED]) {
            const uint32_t x = GoodsLoanValue(l);
            uint32_t r = x;
            bool shortPaid = false;
            if (l[LOAN_BESIEGED_TOWN] != kNoTown) {
                // A loan too small to divide repays its bare value.
                if (l[LOAN_TOWN_FREED]) {
                    // Pays 1.5 times the worth and up to a fifth of it more: worth 10000 and
                    // population 2345 give 15000 + 2345 % 2000 = 15345. AfterSiege sets the mark
                    // that leads here.
                    r = x + x / 2 + (x / 5 ? population % (x / 5) : 0);
                } else {
                    // Takes off less than three tenths: worth 10000 gives d = 3000, so population
                    // 2345 takes off 2345 and leaves 7655.
                    const uint32_t d = static_cast<uint32_t>(static_cast<uint64_t>(x) * 3 / 10);
                    r = x - (d ? population % d : 0);
                    shortPaid = true;
                }
            }
            if (merchant < w.merchantCount) {
                CMerchant& m = w.merchants[merchant];
                AddSaturated(m.cash, r);
                AddSaturated(m.totalMiscIncome, r);
                PlayerMessage letter;
                letter.type = kLetterPrinceRepayment;
                letter.subject = m.homeTown;
                letter.SetU16(8, shortPaid ? 1 : 0);
                // The letter's field has 16 bits, so a repayment above 65535 shows as 65535 there
                // while the full sum is credited.
                letter.SetU16(10, static_cast<uint16_t>(std::min<uint32_t>(r, 0xFFFF)));
                g_MessageQueue.Post(merchant, letter);
            }
        } else if (l[LOAN_AGREED]) {
            LowerGoodwill(kBrokenPromise);
        }
        goodsLoans.erase(goodsLoans.begin(), goodsLoans.begin() + static_cast<ptrdiff_t>(LOAN_SIZE));
    }
}
