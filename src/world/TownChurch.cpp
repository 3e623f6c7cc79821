/*
 * Keeps a town church's poor fund and its extension through levels 0 to 3, and turns merchants'
 * gifts into reputation. Money gifts are checked, paid from the merchant's cash, booked to a fund
 * and then credited as reputation. Once the extension fund reaches its target, the daily update
 * gathers materials from the town's stock over as many days as needed, then raises the level and
 * clears the fund. Food gifts touch neither fund: they come from the giver's kontor and then from
 * his ships in town.
 */
#include "world/TownChurch.h"

#include <algorithm>

#include "commands/ByteStream.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
// Materials per level in whole units: timber, iron goods, bricks.
const uint8_t kLevelMaterials[3][3] = {{20, 20, 50}, {20, 20, 50}, {30, 30, 60}};
// Same order as the columns of kLevelMaterials and the entries of materialsDelivered; all three
// share one index.
const uint8_t kMaterialGoods[3] = {GOOD_TIMBER, GOOD_IRON_GOODS, GOOD_BRICKS};
// The foods of a gift in the order they are taken.
const uint8_t kFoodGoods[5] = {GOOD_GRAIN, GOOD_BEER, GOOD_FISH, GOOD_MEAT, GOOD_WINE};
constexpr uint32_t kTownFlagFoodGiftHeld = 0x800000;
// Occasions below 10 take the food without any reputation; from 50 on the town is flagged as well.
constexpr uint8_t kOccasionWithReputation = 10;
constexpr uint8_t kOccasionMarked = 50;

// Null for a merchant or town out of range, which lets each gift method refuse before it changes
// anything.
CMerchant* GiverAt(uint32_t merchant, uint32_t town) {
    if (merchant >= g_World.merchantCount || town >= g_World.townCount || !g_World.merchants) return nullptr;
    return &g_World.merchants[merchant];
}

// The merchant pays what he can of the gift; the amount shrinks to the cash held.
int32_t Pay(CMerchant& m, int32_t amount) {
    // Callers have already made sure that amount and cash are positive, so paid is too. The
    // running total stops at INT32_MAX instead of overflowing.
    const int32_t paid = std::min(amount, m.cash);
    m.cash -= paid;
    const int64_t total = static_cast<int64_t>(m.totalMiscExpenses) + paid;
    m.totalMiscExpenses = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
    return paid;
}

// The same gift is worth less in a higher league: with a reputationFactor of 1, a value of 10000
// adds 3 at league level 0 and 1 at level 2.
void GainGiftReputation(CMerchant& m, uint32_t town, int32_t value) {
    if (town >= MERCHANT_TOWNS) return;
    const float league = static_cast<float>(g_World.leagueLevel + 1u);
    m.reputationParts[town].base += static_cast<float>(value) * 0.0003f / league * m.reputationFactor;
}

// Takes what it can of `need` from `stock`; true when the food is covered.
bool TakeFood(int32_t& stock, int32_t& need, int32_t unit, int32_t& taken) {
    if (stock <= 0) {
        stock = 0;
        return need == 0;
    }
    if (need < stock) {
        stock -= need;
        taken += need;
        need = 0;
        return true;
    }
    // Only whole units are taken when the stock can't exceed the need. With unit 200, stock 450
    // and need 600, 400 are taken, 50 stay and 200 are still needed.
    const int32_t whole = stock - stock % unit;
    stock -= whole;
    need -= whole;
    taken += whole;
    return false;
}

bool ShipLiesIn(const CShip& s, uint32_t merchant, uint32_t town) {
    // The comparison relies on the order of the ship states: those from SHIP_TO_SHIPYARD upwards
    // do not count as lying in town.
    return s.owner == merchant && s.currentTown == town && s.state < SHIP_TO_SHIPYARD &&
           s.state != SHIP_LEAVING;
}
} // namespace

void TownChurch::Init() {
    poorFund = 0;
    extensionFund = 0;
    // Lies past the 100-day wait, so that wait does not block a contribution right after Init.
    daysSinceLevel = 255;
    materialsDelivered[0] = materialsDelivered[1] = materialsDelivered[2] = 0;
    level = 0;
}

void TownChurch::Save(ByteWriter& out) const {
    out.Put(poorFund);
    out.Put(extensionFund);
    out.Put(daysSinceLevel);
    out.PutBytes(materialsDelivered, 3);
    out.Put(level);
}

// Fills a temporary first, so a failed read leaves the church unchanged.
bool TownChurch::Load(ByteReader& in, uint32_t version) {
    TownChurch tmp;
    in.Get(tmp.poorFund);
    in.Get(tmp.extensionFund);
    in.Get(tmp.daysSinceLevel);
    if (version >= 12 && version <= 48) in.Skip(4); // those versions kept a word that is gone
    in.GetBytes(tmp.materialsDelivered, 3);
    in.Get(tmp.level);
    if (!in.Ok()) return false;
    *this = tmp;
    return true;
}

// At league level 2, level 1 needs 2 * 15000 + 40000 = 70000. The last case serves level 2;
// callers turn away finished churches beforehand.
int32_t TownChurch::GetLevelTarget(uint32_t lvl, uint32_t leagueLevel) {
    const int32_t l = static_cast<int32_t>(leagueLevel);
    switch (lvl) {
    case 0:
        return l * 10000 + 20000;
    case 1:
        return l * 15000 + 40000;
    default:
        return l * 20000 + 60000;
    }
}

// Returns true only on the day the level rises.
bool TownChurch::DailyUpdate(CTown& town, uint32_t leagueLevel) {
    daysSinceLevel += 1;
    poorFund = std::max(poorFund - 100, 0);
    if (level >= 3 || extensionFund < GetLevelTarget(level, leagueLevel)) return false;
    bool complete = true;
    for (int i = 0; i < 3; ++i) {
        const uint32_t good = kMaterialGoods[i];
        const int32_t need = kLevelMaterials[level][i];
        if (materialsDelivered[i] >= need) continue;
        const int32_t unit = GetSaleUnit(good);
        // The town keeps half of its first threshold for itself. With stock 5000, threshold 4000
        // and unit 200, 3000 are available, which is 15 units; of 20 needed, 5 wait for a later
        // day, as materialsDelivered persists between calls.
        const int32_t available = town.goods.stock[good] - town.thresholds[good][0] / 2;
        if (available < 1) {
            complete = false;
            continue;
        }
        const int32_t rest = need - materialsDelivered[i];
        const int32_t k = std::min(available / unit, rest);
        materialsDelivered[i] = static_cast<uint8_t>(materialsDelivered[i] + k);
        town.goods.stock[good] -= k * unit;
        if (k < rest) complete = false;
    }
    if (!complete) return false;
    // Fund and deliveries start again from zero for the next level, and the reset day count begins
    // the wait before new contributions.
    extensionFund = 0;
    daysSinceLevel = 0;
    materialsDelivered[0] = materialsDelivered[1] = materialsDelivered[2] = 0;
    level = static_cast<uint8_t>(level + 1);
    return true;
}

int32_t TownChurch::GetPoorFundCap(uint32_t leagueLevel) {
    return static_cast<int32_t>(leagueLevel + 1) * 12000 - 1;
}

bool TownChurch::DonateToPoorFund(uint32_t merchant, uint32_t town, int32_t amount) {
    CMerchant* m = GiverAt(merchant, town);
    if (!m || amount <= 0 || m->cash <= 0) return false;
    int32_t a = Pay(*m, amount);
    const int32_t cap = GetPoorFundCap(g_World.leagueLevel);
    // Money above the cap is paid and lost; only what the fund takes earns reputation.
    if (static_cast<int64_t>(poorFund) + a > cap) {
        a = cap + 1 - poorFund;
        poorFund = cap;
    } else {
        poorFund += a;
    }
    GainGiftReputation(*m, town, a);
    return true;
}

bool TownChurch::ContributeToExtension(uint32_t merchant, uint32_t town, int32_t amount) {
    CMerchant* m = GiverAt(merchant, town);
    if (!m || amount <= 0 || m->cash <= 0) return false;
    // These refusals come before Pay, so a church that is finished, waiting or fully funded costs
    // the merchant nothing.
    if (level >= 3 || daysSinceLevel <= 100) return false;
    const int32_t target = GetLevelTarget(level, g_World.leagueLevel);
    if (extensionFund >= target) return false;
    int32_t a = Pay(*m, amount);
    if (static_cast<int64_t>(extensionFund) + a > target) {
        // The merchant pays the whole gift, but only the part up to the target counts. With target
        // 20000 and 19000 in the fund, a gift of 3000 earns reputation for 1000.
        a = target - extensionFund;
        extensionFund = target;
    } else {
        extensionFund += a;
    }
    GainGiftReputation(*m, town, a);
    return true;
}

// Returns whether the whole gift was covered. A shortfall undoes nothing: food already taken stays
// taken and still counts for reputation.
bool TownChurch::DonateFood(uint32_t merchant, uint32_t town, uint8_t occasion, const uint16_t amounts[5]) {
    CMerchant* m = GiverAt(merchant, town);
    if (!m) return false;
    int32_t need[5];
    int32_t taken[5] = {};
    bool any = false;
    for (int i = 0; i < 5; ++i) {
        need[i] = amounts[i] * GetSaleUnit(kFoodGoods[i]);
        any = any || amounts[i] != 0;
    }
    // A gift of nothing would still mark the town as having held a feast.
    if (!any) return false;

    bool covered = false;
    if (CKontor* k = g_World.GetOrCreateKontor(merchant, town, false)) {
        // TakeFood stands before `&& covered` here and in the ship loop, so the later foods are
        // still taken after one has fallen short.
        covered = true;
        for (int i = 0; i < 5; ++i)
            covered =
                TakeFood(k->goods.stock[kFoodGoods[i]], need[i], GetSaleUnit(kFoodGoods[i]), taken[i]) &&
                covered;
    }
    CFleetManager& fm = g_FleetManager;
    uint32_t guard = 0;
    // The counter ends the walk after shipCapacity steps, even if the owner's ship list runs in a
    // circle.
    for (uint16_t s = m->firstShip; !covered && s < fm.shipCapacity && guard++ < fm.shipCapacity;
         s = fm.ships[s].nextOfOwner) {
        CShip& ship = fm.ships[s];
        if (!ShipLiesIn(ship, merchant, town)) continue;
        // Starts afresh for each ship, because need holds only what the kontor and earlier ships
        // left open.
        covered = true;
        for (int i = 0; i < 5; ++i)
            covered =
                TakeFood(ship.cargo[kFoodGoods[i]], need[i], GetSaleUnit(kFoodGoods[i]), taken[i]) && covered;
    }

    if (occasion >= kOccasionWithReputation) {
        int64_t value = 0;
        for (int i = 0; i < 5; ++i)
            if (taken[i] > 0) value += g_priceTable.GetSaleRevenue(kFoodGoods[i], town, taken[i]);
        GainGiftReputation(*m, town, static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX)));
        if (occasion >= kOccasionMarked) g_World.towns[town].flags |= kTownFlagFoodGiftHeld;
    }
    return covered;
}

uint32_t TownChurch::GetPoorFundLevel(uint32_t leagueLevel) const {
    // Rounds to the nearest step and stops at 5. At league level 0 the step is 2000, so a fund of
    // 6900 gives 3.
    const int64_t step = (static_cast<int64_t>(leagueLevel) + 1) * 2000;
    const int64_t v = (std::max<int64_t>(poorFund, 0) + step / 2) / step;
    return static_cast<uint32_t>(std::min<int64_t>(v, 5));
}

// Gives 5 for a finished church, 4 while waiting or with a type 31 building in the construction
// queue, 3 when funded, and otherwise 0 to 2 for the thirds reached: 14000 of 20000 gives 2.
uint32_t TownChurch::GetExtensionState(const CTown& town, uint32_t leagueLevel) const {
    if (level > 2) return 5;
    if (daysSinceLevel <= 100) return 4;
    const int32_t target = GetLevelTarget(level, leagueLevel);
    if (extensionFund >= target) return 3;
    bool building = false;
    for (uint32_t e = town.constructionQueueHead, steps = 0;
         e < town.buildingCount && steps < town.buildingCount; e = town.buildings[e].next, ++steps)
        if (town.buildings[e].type == 31) building = true;
    if (building) return 4;
    if (target <= 0) return 0;
    return static_cast<uint32_t>(std::clamp<int64_t>(static_cast<int64_t>(extensionFund) * 3 / target, 0, 2));
}
