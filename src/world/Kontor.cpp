#include "world/Kontor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "commands/ByteStream.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "world/Goods.h"
#include "world/Merchant.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/World.h"

void CKontor::Reset(bool underConstruction) {
    goods.Clear();
    createdTick = 0;
    owner = nextOfMerchant = nextInTown = productionHead = firstBusiness = firstHouse = administrator =
        0xFFFF;
    town = 255;
    guards = 0;
    buildingCount = houseCount = tradeFlags = 0;
    extraStoredUnits = 0;
    std::memset(housePlaces, 0, sizeof housePlaces);
    std::memset(tenants, 0, sizeof tenants);
    std::fill(std::begin(rentLevel), std::end(rentLevel), uint8_t{2});
    if (underConstruction) {
        storageCapacity = 0;
        capacityUnderConstruction = KONTOR_STORAGE_BASE;
        constructionDaysLeft = KONTOR_BUILD_DAYS;
    } else {
        storageCapacity = KONTOR_STORAGE_BASE;
        capacityUnderConstruction = 0;
        constructionDaysLeft = 0;
    }
    std::memset(tradeSetting, 0, sizeof tradeSetting);
    std::memset(stockLimit, 0, sizeof stockLimit);
    sellMask = 0;
    std::fill(std::begin(averagePrice), std::end(averagePrice), 0.0f);
    weekRentIncome = lastWeekRentIncome = weekTradeBalance = lastWeekTradeBalance = 0;
    weekGuardCosts = lastWeekGuardCosts = weekAdministratorCosts = lastWeekAdministratorCosts = 0;
    weekRunningCosts = lastWeekRunningCosts = weekOther = lastWeekOther = 0;
    staffCount = 0;
    deliveryCapacity = 0;
}

void CKontor::Save(ByteWriter& out) const {
    if (owner == 0xFFFF) {
        out.Put(owner);
        out.Put(nextOfMerchant);
        out.Put(nextInTown);
        return;
    }
    out.Put(owner);
    goods.Save(out);
    out.Put(createdTick);
    out.Put(nextOfMerchant);
    out.Put(town);
    out.Put(guards);
    out.Put(nextInTown);
    out.Put(productionHead);
    out.Put(buildingCount);
    out.Put(houseCount);
    out.Put(firstBusiness);
    for (uint16_t v : tenants)
        out.Put(v);
    for (uint16_t v : housePlaces)
        out.Put(v);
    out.PutBytes(rentLevel, sizeof rentLevel);
    out.Put(firstHouse);
    out.Put(tradeFlags);
    out.Put(storageCapacity);
    out.Put(capacityUnderConstruction);
    out.Put(constructionDaysLeft);
    out.Put(administrator);
    for (int32_t v : tradeSetting)
        out.Put(v);
    for (int32_t v : stockLimit)
        out.Put(v);
    for (float v : averagePrice)
        out.Put(v);
    out.Put(sellMask);
    for (int32_t v : {weekRentIncome, lastWeekRentIncome, weekTradeBalance, lastWeekTradeBalance,
                      weekGuardCosts, lastWeekGuardCosts, weekAdministratorCosts, lastWeekAdministratorCosts,
                      weekRunningCosts, lastWeekRunningCosts, weekOther, lastWeekOther})
        out.Put(v);
    out.Put(staffCount);
    out.Put(deliveryCapacity);
    out.Put(extraStoredUnits);
}

bool CKontor::Load(ByteReader& in, uint32_t version) {
    CKontor k;
    in.Get(k.owner);
    if (k.owner == 0xFFFF) {
        in.Get(k.nextOfMerchant);
        in.Get(k.nextInTown);
        if (!in.Ok()) return false;
        *this = k;
        return true;
    }
    if (!k.goods.Load(in, version)) in.Fail();
    in.Get(k.createdTick);
    in.Get(k.nextOfMerchant);
    in.Get(k.town);
    in.Get(k.guards);
    in.Get(k.nextInTown);
    in.Get(k.productionHead);
    in.Get(k.buildingCount);
    in.Get(k.houseCount);
    in.Get(k.firstBusiness);
    for (uint16_t& v : k.tenants)
        in.Get(v);
    for (uint16_t& v : k.housePlaces)
        in.Get(v);
    if (version > 103)
        in.GetBytes(k.rentLevel, sizeof k.rentLevel);
    else
        std::fill(std::begin(k.rentLevel), std::end(k.rentLevel), uint8_t{2});
    in.Get(k.firstHouse);
    in.Get(k.tradeFlags);
    in.Get(k.storageCapacity);
    in.Get(k.capacityUnderConstruction);
    in.Get(k.constructionDaysLeft);
    in.Get(k.administrator);
    for (int32_t& v : k.tradeSetting)
        in.Get(v);
    for (int32_t& v : k.stockLimit)
        in.Get(v);
    for (float& v : k.averagePrice)
        in.Get(v);
    if (version >= 130) in.Get(k.sellMask);
    in.Get(k.weekRentIncome);
    in.Get(k.lastWeekRentIncome);
    in.Get(k.weekTradeBalance);
    in.Get(k.lastWeekTradeBalance);
    in.Get(k.weekGuardCosts);
    in.Get(k.lastWeekGuardCosts);
    if (version >= 120) {
        in.Get(k.weekAdministratorCosts);
        in.Get(k.lastWeekAdministratorCosts);
    }
    in.Get(k.weekRunningCosts);
    in.Get(k.lastWeekRunningCosts);
    in.Get(k.weekOther);
    in.Get(k.lastWeekOther);
    in.Get(k.staffCount);
    in.Get(k.deliveryCapacity);
    if (version >= 102) in.Get(k.extraStoredUnits);
    if (!in.Ok()) return false;
    // Rent levels index tables of five entries.
    for (uint8_t& level : k.rentLevel)
        if (level > 4) level = 4;
    *this = k;
    return true;
}

void CKontor::AddStock(uint32_t good, int32_t n, float pricePerUnit) {
    if (n < 1 || good >= static_cast<uint32_t>(kGoodCount)) return;
    int32_t old = goods.stock[good];
    if (old < 1) {
        goods.stock[good] = n;
        averagePrice[good] = pricePerUnit;
        return;
    }
    goods.stock[good] = old + n;
    averagePrice[good] =
        (static_cast<float>(old) * averagePrice[good] + static_cast<float>(n) * pricePerUnit) /
        static_cast<float>(old + n);
}

void CKontor::AddStockAveraging(uint32_t good, int32_t n, int32_t totalCost) {
    if (good >= static_cast<uint32_t>(kGoodCount)) return;
    int32_t old = goods.stock[good];
    int32_t now = old + n;
    goods.stock[good] = now;
    if (now > 0)
        averagePrice[good] = (static_cast<float>(totalCost) + static_cast<float>(old) * averagePrice[good]) /
                             static_cast<float>(now);
}

void CKontor::GetAveragePrices(int32_t out[kGoodCount]) const {
    for (int32_t g = 0; g < kGoodCount; ++g) {
        float unit = g >= kTradeGoodCount ? 10.0f : static_cast<float>(GetSaleUnit(static_cast<uint32_t>(g)));
        out[g] = static_cast<int32_t>(std::lround(averagePrice[g] * unit));
    }
}

int32_t CKontor::GetSellableStock(uint32_t good) const {
    if (good >= static_cast<uint32_t>(kGoodCount)) return 0;
    int32_t stock = goods.stock[good];
    if (administrator != 0xFFFF && (sellMask & (1u << good)) && stockLimit[good] > 0)
        return std::max(stock - stockLimit[good], 0);
    return stock;
}

int32_t CKontor::GetAssignedPersonValue() const {
    if (administrator == 0xFFFF) return 0;
    const PersonRecord* person = g_FleetManager.GetPerson(administrator);
    if (!person) return 0;
    return static_cast<int32_t>(person->wage) + buildingCount;
}

void CKontor::GetWeeklyProductionUnits(float out[kTradeGoodCount]) const {
    for (uint32_t g = 0; g < static_cast<uint32_t>(kTradeGoodCount); ++g)
        out[g] = static_cast<float>(goods.produced[g]) * 7.0f * (IsBarrelGood(g) ? 0.005f : 0.0005f);
}

int32_t CKontor::GetCompanyValueShare(uint8_t homeTown) const {
    int64_t value = town == homeTown ? 0 : 23201;
    for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g)
        if (goods.stock[g] > 0)
            value += static_cast<int64_t>(static_cast<float>(goods.stock[g]) * GetBasePrice(g));
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

int32_t CKontor::ConsumeWorkersFood(uint16_t workers) {
    static const int32_t kNeed[8] = {3, 2, 2, 2, 0, 1, 0, 2};
    if (town >= g_World.townCount) return 0;
    CTown& t = g_World.towns[town];
    int32_t factor = (t.flags & TOWN_FAMINE) ? 4 : 2;
    int64_t value = 0;
    for (uint32_t g = 0; g < 8; ++g) {
        int32_t unit = GetSaleUnit(g);
        int64_t need = static_cast<int64_t>(kNeed[g]) * workers * factor;
        need = (need + unit - 1) / unit * unit;
        int32_t taken = static_cast<int32_t>(std::min<int64_t>(need, std::max(goods.stock[g], 0)));
        if (taken <= 0) continue;
        goods.stock[g] -= taken;
        value += GetPurchasePrice(g, t, taken);
    }
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

void CKontor::LoseStoredGoods() {
    int64_t total = 0;
    for (int32_t s : goods.stock)
        total += s;
    int64_t capacityUnits = static_cast<int64_t>(storageCapacity) * 2000;
    int64_t loss;
    if (total >= capacityUnits || storageCapacity == 0) {
        loss = 200;
    } else {
        uint32_t poorTenants = tenants[2];
        int64_t r = (g_World.tick + poorTenants) % 64;
        loss = total * 200 / storageCapacity * r / 64;
        if (total - loss > capacityUnits - 400000) loss = 400000;
    }
    // The three goods with the largest stock, the lower good first on equal stock.
    uint32_t order[kGoodCount];
    for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g)
        order[g] = g;
    std::stable_sort(order, order + kGoodCount,
                     [&](uint32_t a, uint32_t b) { return goods.stock[a] > goods.stock[b]; });
    uint16_t pairs[3] = {0xFF00, 0xFF00, 0xFF00};
    bool anything = false;
    int64_t remaining = loss;
    for (int i = 2; i >= 0; --i) {
        uint32_t g = order[i];
        int64_t part = remaining / (i + 1);
        part = std::min<int64_t>(part, std::max(goods.stock[g], 0));
        int32_t unit = g >= static_cast<uint32_t>(kTradeGoodCount) ? 10 : GetSaleUnit(g);
        int64_t units = std::min<int64_t>(part / unit, 200);
        int64_t taken = units * unit;
        remaining -= taken;
        if (taken <= 0) continue;
        goods.stock[g] -= static_cast<int32_t>(taken);
        pairs[i] = static_cast<uint16_t>((g << 8) | static_cast<uint32_t>(units));
        anything = true;
    }
    if (!anything || owner >= g_World.merchantCount) return;
    const CMerchant& m = g_World.merchants[owner];
    PlayerMessage letter;
    letter.type = 117;
    letter.subject = town;
    for (int i = 0; i < 3; ++i) {
        letter.payload[2 * i] = static_cast<uint8_t>(pairs[i] >> 8);
        letter.payload[2 * i + 1] = static_cast<uint8_t>(pairs[i] & 0xFF);
    }
    letter.payload[6] = m.firstName;
    letter.payload[7] = m.familyName;
    g_MessageQueue.Post(owner, letter);
}

void CKontor::WithdrawMaterial(uint32_t good, int32_t& need) {
    if (need <= 0 || good >= static_cast<uint32_t>(kGoodCount)) return;
    // The owner's ships in the town would give their cargo first; the fleet holds none yet.
    int32_t given = std::min(need, std::max(goods.stock[good], 0));
    goods.stock[good] -= given;
    need -= given;
}
