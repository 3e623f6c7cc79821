// The town's account book: eleven categories month by month, and the treasury.
#include <algorithm>

#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
constexpr uint32_t kExtraTaxCategory = 2;
constexpr uint32_t kFirstExpenseCategory = 5;
constexpr uint32_t kExtraTaxWindow = 21504; // 84 days
} // namespace

// Categories below 5 are income and the rest expenses, so an expense is passed as a positive
// amount and lowers the treasury.
void CTown::BookAmount(int32_t amount, uint32_t category) {
    if (category >= kAccountCategories) return;
    thisMonth[category] += amount;
    if (category < kFirstExpenseCategory)
        treasury += amount;
    else
        treasury -= amount;
    if (category == kExtraTaxCategory) {
        // taxRate packs two values: the rate in the low byte and, above it, the tick of the last
        // booking rounded down to 256.
        const uint32_t stamp = taxRate & 0xFFFFFF00u;
        // Every booking moves the stamp, so bookings that keep coming within the window go on
        // adding to one sum.
        if (g_World.tick - stamp > kExtraTaxWindow)
            incomeSum84 = amount;
        else
            incomeSum84 += amount;
        taxRate = (g_World.tick & 0xFFFFFF00u) | (taxRate & 0xFF);
    }
}

void CTown::CloseMonth() {
    if (IsLordMayorMerchant()) {
        // Both months are read here, so this must run before the shift below. A d of 30001 gives
        // half 15000 and a loss of 1.5.
        const int32_t d = (thisMonth[9] + lastMonth[9]) - (thisMonth[3] + lastMonth[3]);
        if (d > 0) {
            const uint32_t half = static_cast<uint32_t>(d / 2);
            const float loss = std::min(static_cast<float>(half) * 0.0001f, 10.0f);
            CMerchant* m = g_World.GetMerchant(lordMayor);
            if (m && index < MERCHANT_TOWNS) m->reputationParts[index].base -= loss;
        }
    }
    for (uint32_t c = 0; c < kAccountCategories; ++c) {
        lastMonth[c] = thisMonth[c];
        thisMonth[c] = 0;
    }
}

void CTown::SetTaxRate(uint32_t rate) {
    // A rate above 20 becomes 10, not 20.
    const uint32_t r = rate <= 20 ? rate : 10;
    taxRate = (taxRate & 0xFFFFFF00u) | r;
}

void CTown::ClampTreasury() {
    const int32_t y = g_World.dayOfYear;
    const int32_t i = index;
    const int32_t beer = consumedToday[GOOD_BEER];
    // Only the low ten bits of beer count: 1500 takes off 476.
    const int32_t cap = 1000000 - 10 * y - 50 * i - (beer & 1023);
    const int32_t floor = y + 16 * i + population / 16;
    if (treasury > cap) treasury = cap;
    if (treasury < floor) treasury = floor;
}
