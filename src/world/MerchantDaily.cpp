// The merchant's daily update and the reputation of trade.
#include <algorithm>

#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "world/ViewNotify.h"
#include "events/EventQueue.h"
#include "events/LetterLayouts.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/MerchantLetters.h"
#include "world/MerchantShips.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
// Weights (rich, wealthy, poor) of a good's shortage for the reputation of trade.
constexpr float kTradeWeights[kTradeGoodCount][3] = {
    {1.333f, 2.667f, 5.333f}, {4.0f, 2.667f, 2.667f},   {1.333f, 4.0f, 4.0f},   {1.333f, 4.0f, 4.0f},
    {1.333f, 1.333f, 1.333f}, {2.0f, 1.333f, 0.667f},   {2.0f, 1.333f, 0.667f}, {4.0f, 1.333f, 0.0f},
    {4.0f, 2.667f, 1.333f},   {2.0f, 1.333f, 0.0f},     {2.0f, 2.667f, 2.667f}, {2.667f, 2.667f, 4.0f},
    {1.333f, 1.333f, 1.333f}, {1.333f, 1.333f, 2.667f}, {1.333f, 4.0f, 2.667f}, {0.667f, 0.333f, 0.333f},
    {1.333f, 1.333f, 1.333f}, {1.333f, 1.333f, 1.333f}, {2.0f, 1.333f, 2.667f}, {1.333f, 1.333f, 1.333f},
};
// The weapons have no row of their own; a purchase that empties a town's armoury weighs on
// every class alike.
constexpr float kWeaponWeights[3] = {1.333f, 1.333f, 1.333f};
// One bit of the mask is enough, and several together raise the effect of a deal no further.
constexpr uint32_t kCrisisFlags = 0x8A18;
constexpr uint8_t kPromotionInterruption = 16;
// Reputation weight of a tenant by rent level; UpdateDaily treats levels above 4 as 4, which earns
// nothing.
constexpr float kRentReputation[5] = {1.0f, 0.62f, 0.42f, 0.23f, 0.0f};

// Ledger counters saturate; one at 0 or below is replaced by the amount.
void AddSaturating(int32_t& counter, int32_t amount) {
    if (counter <= 0) {
        counter = amount;
        return;
    }
    int64_t sum = static_cast<int64_t>(counter) + amount;
    counter = sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
}

int32_t ClampToInt32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

// The shortage share of a deal, weighted by the citizens who want the good; 0 when the town
// gives no basis for it.
float ShortageReputation(const CMerchant& m, const CTown& town, uint32_t good, int32_t units, int32_t level) {
    // Besides rejecting unknown goods, this keeps the two divisions below from dividing by zero.
    if (level <= 0 || town.population <= 0 || good >= static_cast<uint32_t>(kGoodCount)) return 0.0f;
    int32_t shortage = level - town.goods.stock[good];
    if (shortage <= 0) return 0.0f;
    // Units beyond the shortage earn nothing. With a level of 100, a stock of 70 and 50 units
    // dealt, the share is 30 / 100 = 0.3.
    float share = static_cast<float>(std::min(units, shortage)) / static_cast<float>(level);
    // Dividing by the population turns the class sum into an average weight. If the classes add up
    // to the population and all weigh 1.333, a share of 0.3 at factor 1 gives about 0.4.
    float x = m.reputationFactor * share / static_cast<float>(town.population);
    const float* w = good < static_cast<uint32_t>(kTradeGoodCount) ? kTradeWeights[good] : kWeaponWeights;
    return x * (static_cast<float>(town.classes[CLASS_RICH]) * w[0] +
                static_cast<float>(town.classes[CLASS_WEALTHY]) * w[1] +
                static_cast<float>(town.classes[CLASS_POOR]) * w[2]);
}
} // namespace

// The ledger is booked even when the town or good earns no reputation. The shortage is read from
// the stock as it stands at the call, so moving the goods before or after calling changes the
// gain.
void CMerchant::RecordSale(uint32_t town, uint32_t good, int32_t amount, int32_t units, bool byKontor) {
    AddSaturating(byKontor ? totalKontorSales : totalSales, amount);
    if (town >= g_World.townCount || good >= static_cast<uint32_t>(kTradeGoodCount)) return;
    const CTown& t = g_World.towns[town];
    float gain = ShortageReputation(*this, t, good, units, t.thresholds[good][1]);
    if (gain == 0.0f) return;
    if (good == GOOD_GRAIN && (t.flags & TOWN_FAMINE)) gain *= 2.0f;
    // Multiplies with the famine bonus: grain sold under both conditions earns three times the
    // plain gain.
    if (t.flags & kCrisisFlags) gain *= 1.5f;
    reputationParts[town].trade += gain;
}

// Mirrors RecordSale, but accepts every good including the weapons, and takes reputation away.
void CMerchant::RecordPurchase(uint32_t town, uint32_t good, int32_t amount, int32_t units, bool byKontor) {
    AddSaturating(byKontor ? totalKontorPurchases : totalPurchases, amount);
    if (town >= g_World.townCount || good >= static_cast<uint32_t>(kGoodCount)) return;
    const CTown& t = g_World.towns[town];
    // Buying only hurts once the stock is below half the threshold. With a threshold of 200 and a
    // stock of 80, the shortage is 20 of a level of 100.
    float loss = ShortageReputation(*this, t, good, units, t.thresholds[good][1] / 2);
    if (loss == 0.0f) return;
    // Covers every good up to the index of fish, while a sale is doubled for grain alone.
    if (good <= GOOD_FISH && (t.flags & TOWN_FAMINE)) loss *= 2.0f;
    if (t.flags & kCrisisFlags) loss *= 1.5f;
    reputationParts[town].trade -= loss;
}

// The order matters: the week is settled first, then fleet and kontors yield the company value,
// which feeds the reputation, and both feed the career verdict near the end.
void CMerchant::UpdateDaily(uint16_t merchantIndex) {
    CWorld& w = g_World;
    uint32_t towns = std::min<uint32_t>(w.townCount, MERCHANT_TOWNS);
    std::copy(reputation, reputation + towns, reputationYesterday);
    // Reputation is rebuilt from zero each day; only reputationParts carries over from one day to
    // the next.
    std::fill(reputation, reputation + towns, 0.0f);

    bool newWeek = (w.tick / TICKS_PER_DAY) % 7 == 0;
    if (newWeek) {
        weeklyFlag = 0;
        // Caps the value at 51200, that is 200 in the bits above the lowest eight.
        if ((tradePoints >> 8) > 200) tradePoints = 200 << 8;
        cash = ClampToInt32(static_cast<int64_t>(cash) + weeklyRentIncome - weeklyWages - weeklyShipCosts -
                            weeklyKontorCosts - weeklyStorageCosts);
        if (aiKind == 0) {
            auto post = [&](uint8_t type, int32_t a, int32_t b) {
                PlayerMessage letter;
                letter.type = type;
                letter.subject = homeTown;
                WeeklyLedgerLetter{a, b}.WriteTo(letter);
                g_MessageQueue.Post(merchantIndex, letter);
            };
            if (weeklyWages >= 1 || weeklyShipCosts >= 1) post(15, weeklyWages, weeklyShipCosts);
            if (weeklyRentIncome >= 1 || weeklyStorageCosts >= 1)
                post(16, weeklyRentIncome, weeklyStorageCosts);
            // House costs are contained in the kontor costs, which is why the cash sum above does
            // not subtract them again. The letter splits them: 500 with 120 for houses shows 380
            // and 120.
            if (weeklyKontorCosts >= 1) post(17, weeklyKontorCosts - weeklyHouseCosts, weeklyHouseCosts);
        }
        // Cleared before the ship loop below adds today's wages, which therefore belong to the new
        // week.
        weeklyWages = weeklyShipCosts = weeklyRentIncome = weeklyKontorCosts = 0;
        weeklyStorageCosts = weeklyHouseCosts = 0;
    }

    int32_t loanBalance = 0, debt = 0;
    g_EventQueue.SumLoansOfMerchant(merchantIndex, loanBalance, debt);
    int64_t value = loanBalance;
    loanDebt = debt;
    const CTown* home = w.GetTown(homeTown);

    fleetCapacity = fleetCrew = 0;
    activeShips = 0;
    shipCount = 0;
    int64_t maxConditionSum = 0, conditionSum = 0;
    ForEachShipOfMerchant(firstShip, [&](uint16_t, CShip& ship) {
        ++shipCount;
        // Ships in these two states count in shipCount, but add no capacity, crew, value or wages.
        if (ship.state == 14 || ship.state == 17) return true;
        ++activeShips;
        fleetCapacity = ClampToInt32(static_cast<int64_t>(fleetCapacity) + ship.capacity);
        fleetCrew = ClampToInt32(static_cast<int64_t>(fleetCrew) + ship.crew);
        maxConditionSum += ship.maxCondition;
        conditionSum += ship.condition;
        for (uint32_t g = 0; g < SHIP_GOODS; ++g)
            if (ship.cargo[g] > 0)
                value += static_cast<int64_t>(static_cast<float>(ship.cargo[g]) * GetBasePrice(g));
        if (home) value += home->GetShipValue(ship);
        const int32_t wages = ship.DailyWageBill();
        weeklyShipCosts = ClampToInt32(static_cast<int64_t>(weeklyShipCosts) + wages);
        totalShipCosts = ClampToInt32(static_cast<int64_t>(totalShipCosts) + wages);
        return true;
    });
    // Keeps a thousandfold of the sum within 32 bits. Both sums shrink together, so their ratio
    // hardly changes.
    while (maxConditionSum > 2147483) {
        maxConditionSum /= 10;
        conditionSum /= 10;
    }
    // Condition in thousandths: 450 of 600 gives 750. Without an active ship it is 1000.
    fleetCondition =
        maxConditionSum < 1
            ? 1000
            : static_cast<uint16_t>(std::clamp<int64_t>(1000 * conditionSum / maxConditionSum, 0, 0xFFFF));

    uint32_t steps = 0;
    // The step count ends the walk even if the chain runs in a circle.
    for (uint16_t k = kontorHead; k < w.kontorCapacity && steps < w.kontorCapacity; ++steps) {
        const CKontor& kontor = w.kontors[k];
        k = kontor.nextOfMerchant;
        // Added before the town check, so a kontor outside the towns still counts towards the
        // company value.
        value += kontor.GetCompanyValueShare(homeTown);
        if (kontor.town >= towns) continue;
        float gain = 0.0f;
        // 100 tenants at rent level 1 bring 0.62 * 100 * 0.003 = 0.186.
        for (int c = 0; c < 3; ++c)
            gain += kRentReputation[std::min<uint8_t>(kontor.rentLevel[c], 4)] *
                    static_cast<float>(kontor.tenants[c]) * 0.003f;
        reputation[kontor.town] += gain;
        uint32_t slotSteps = 0;
        for (uint16_t s = kontor.productionHead;
             s < w.productionSlotCapacity && slotSteps < w.productionSlotCapacity; ++slotSteps) {
            const ProductionSlot& slot = w.productionSlots[s];
            reputation[kontor.town] += static_cast<float>(slot.workers) * 0.01f;
            s = slot.next;
        }
    }
    value += cash;
    companyValue = ClampToInt32(value);

    // A town's hired ship speaks for its owner.
    for (uint32_t t = 0; t < towns; ++t) {
        uint16_t ship = w.towns[t].hiredShip;
        if (ship != 0xFFFF && g_FleetManager.GetShipOwner(ship) == merchantIndex) reputation[t] += 1.0f;
    }

    if (weeklyCounter > 0 && newWeek) --weeklyCounter;

    // Fleet and wealth bring at most 5 each. A capacity of 200000 and a value of 300000 give 2 + 3
    // = 5 in every town, times the factor.
    float a = std::min(static_cast<float>(fleetCapacity) / 100000.0f, 5.0f);
    float b = static_cast<float>(companyValue) * 0.00001f;
    float gain = (b > 5.0f ? a + 5.0f : a + b) * reputationFactor;
    for (uint32_t t = 0; t < towns; ++t)
        reputation[t] += gain;
    if (spouseTown < w.townCount && homeTown < MERCHANT_TOWNS) reputation[homeTown] += spouseBonus;

    for (uint32_t t = 0; t < towns; ++t) {
        ReputationParts& p = reputationParts[t];
        // Base does not fade; a trade part of 10 stands at 9.9 a day later.
        p.decaying *= 0.99f;
        p.trade *= 0.99f;
        float r = reputation[t] + p.base + p.decaying + p.trade;
        // A poor trade record can pull the sum below zero, but the stored reputation stops there.
        reputation[t] = r < 0.0f ? 0.0f : r;
    }

    // The home town's verdict once a month, two other towns every day.
    if (w.day == 1 && homeTown < towns) {
        uint8_t before = careerStage[homeTown];
        UpdateTownStanding(homeTown);
        uint8_t after = careerStage[homeTown];
        // The player's kontor in the town on screen takes the look of his new stage.
        if (after != before && merchantIndex == g_Session.localMerchantIndex) {
            const uint8_t shown = ViewNotify().ShownTown();
            if (shown < towns) w.towns[shown].ShowKontorOf(merchantIndex);
        }
        // Rises to stage 5 at most are announced here, so gaining an office posts no such news.
        if (aiKind == 0 && after > before && after < 6)
            g_MessageQueue.Post(
                MESSAGE_TO_NEWS,
                MakeWordLetter(6, homeTown,
                               {before, after, static_cast<uint16_t>(merchantIndex), GetRank()}));
        // The career step stops the time and shows its film to the player at this machine.
        if (aiKind == 0 && after > before && after < 6 && after != 0 && ViewNotify().EventVideosShown()) {
            g_Session.RequestInterruption(static_cast<uint16_t>(merchantIndex), 0, 0, homeTown,
                                          kPromotionInterruption, homeTown);
            if (merchantIndex == g_Session.localMerchantIndex || g_GameSettings.gameKind == 0)
                ViewNotify().EventVideo(after - 1u, merchantIndex, homeTown);
        }
    }
    if (towns > 0) {
        // Merchant and day together shift the start, so the towns take turns. With 24 towns,
        // merchant 3 on day 30 gets town 9 and then, half the list further on, town 21.
        uint32_t d = (merchantIndex + w.dayOfYear) % towns;
        if (d != homeTown) UpdateTownStanding(d);
        d = (d + towns / 2) % towns;
        if (d != homeTown) UpdateTownStanding(d);
    }

    if (sailorDraw < 20) ++sailorDraw;
    // Moves by 11 towards zero but does not stop there: 5 becomes -6, and -6 becomes 5 again.
    standingAdjust = static_cast<int16_t>(standingAdjust > 0 ? standingAdjust - 11 : standingAdjust + 11);

    int32_t s = homeTown < MERCHANT_TOWNS ? careerStage[homeTown] : 0;
    // Stage 6 stays 6, while stage 7 counts as 8.
    if (s > 6) s = s * 2 - 6;
    // Only a positive high byte lowers the result: a standingAdjust of 768 takes off 3.
    int8_t high = static_cast<int8_t>(static_cast<uint16_t>(standingAdjust) >> 8);
    if (high > 0) s -= high;
    int32_t target = std::clamp(20 * s, -30000, 30000);
    // Creeps by one a day towards 20 times the result, and swings by one around it once there.
    esteem = static_cast<int16_t>(esteem > target ? esteem - 1 : esteem + 1);
}
