/*
 * Keeps a merchant's trading post in one town: its goods with their average cost, its storage,
 * houses and businesses, and its save record. The buildings are entries of the town, linked into
 * chains whose heads the kontor holds. RecountBuildings derives capacity, counts, tenant places
 * and production slots from these chains, so the figures are current only if it runs after a chain
 * has changed. Production slots form a chain of their own in the world's pool. Stock counts
 * internal units and may be negative, so the methods that take goods out clamp it to 0 first.
 */
#include "world/Kontor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "commands/ByteStream.h"
#include "events/LetterLayouts.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "world/BuildingTypes.h"
#include "world/Goods.h"
#include "world/Merchant.h"
#include "world/MerchantShips.h"
#include "world/PriceTable.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/World.h"

void CKontor::Reset(bool underConstruction) {
    goods.Clear();
    createdTick = 0;
    // 0xFFFF ends a chain or means nobody, and an owner of 0xFFFF marks the whole record as free,
    // which Save and Load rely on.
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
        // While it is being built the kontor stores nothing: its base capacity waits in the second
        // field, the same split that RecountBuildings makes from constructionDaysLeft.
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
    // A free record is cut down to its owner and two links. The owner comes first in both forms so
    // that Load can tell them apart.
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
    out.PutArray(tenants, std::size(tenants));
    out.PutArray(housePlaces, std::size(housePlaces));
    out.PutBytes(rentLevel, sizeof rentLevel);
    out.Put(firstHouse);
    out.Put(tradeFlags);
    out.Put(storageCapacity);
    out.Put(capacityUnderConstruction);
    out.Put(constructionDaysLeft);
    out.Put(administrator);
    out.PutArray(tradeSetting, std::size(tradeSetting));
    out.PutArray(stockLimit, std::size(stockLimit));
    out.PutArray(averagePrice, std::size(averagePrice));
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
    // Filled aside and copied over at the end, so a failed load leaves this kontor as it was.
    CKontor k;
    in.Get(k.owner);
    if (k.owner == 0xFFFF) {
        in.Get(k.nextOfMerchant);
        in.Get(k.nextInTown);
        if (!in.Ok()) return false;
        *this = k;
        return true;
    }
    // GoodsBlock::Load also refuses amounts out of bounds while the reader itself is still fine;
    // failing the reader makes the check at the end reject the whole kontor.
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
    // A field that the save version lacks must not be read, or every later field would be taken
    // from the wrong bytes.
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
    // A stock of 0 or less has no part in the average: amount and price become those of the
    // delivery.
    if (old < 1) {
        goods.stock[good] = n;
        averagePrice[good] = pricePerUnit;
        return;
    }
    goods.stock[good] = old + n;
    // 300 units at 0.10 and 100 at 0.20 give (30 + 20) / 400 = 0.125.
    averagePrice[good] =
        (static_cast<float>(old) * averagePrice[good] + static_cast<float>(n) * pricePerUnit) /
        static_cast<float>(old + n);
}

// Takes the cost of the whole delivery, not of one unit, and adds to a negative stock instead of
// replacing it. 200 units at 1.0 and 200 more for 300 in total give 500 / 400 = 1.25. When the
// stock ends at 0 or below, the old average is kept, which also avoids a division by 0.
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
        // Prices are given per sale unit, weapons per 10 units: an average of 0.174 for beer
        // becomes 34.8 and is rounded to 35.
        float unit = g >= kTradeGoodCount ? 10.0f : static_cast<float>(GetSaleUnit(static_cast<uint32_t>(g)));
        out[g] = static_cast<int32_t>(std::lround(averagePrice[g] * unit));
    }
}

int32_t CKontor::GetSellableStock(uint32_t good) const {
    if (good >= static_cast<uint32_t>(kGoodCount)) return 0;
    int32_t stock = goods.stock[good];
    // The limit holds stock back only while an administrator is set and the good's bit is on: 5000
    // units with a limit of 2000 leave 3000. Otherwise the plain stock comes back, even when it is
    // negative.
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

// Today's output is taken as the rate for seven days and divided by 200 or 2000: 400 units of beer
// give 14 barrels.
void CKontor::GetWeeklyProductionUnits(float out[kTradeGoodCount]) const {
    for (uint32_t g = 0; g < static_cast<uint32_t>(kTradeGoodCount); ++g)
        out[g] = static_cast<float>(goods.produced[g]) * 7.0f * (IsBarrelGood(g) ? 0.005f : 0.0005f);
}

int32_t CKontor::GetCompanyValueShare(uint8_t homeTown) const {
    int64_t value = town == homeTown ? 0 : 23201;
    if (const CTown* t = g_World.GetTown(town)) {
        for (uint32_t head : {firstBusiness, firstHouse}) {
            // Bounds the walk by the number of buildings, so that a chain linked into a loop still
            // ends.
            uint32_t steps = 0;
            for (uint32_t e = head; e < t->buildingCount && steps < t->buildingCount; ++steps) {
                value += t->GetBuildingValue(e);
                e = t->buildings[e].next;
            }
        }
    }
    // Goods count at their fixed base price, not at town prices or average cost, and a negative
    // stock lowers nothing.
    for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g)
        if (goods.stock[g] > 0)
            value += static_cast<int64_t>(static_cast<float>(goods.stock[g]) * GetBasePrice(g));
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

int32_t CKontor::ConsumeWorkersFood(uint16_t workers) {
    // Indexed by good, from grain to wine; salt and spices are not consumed.
    static const int32_t kNeed[8] = {3, 2, 2, 2, 0, 1, 0, 2};
    if (town >= g_World.townCount) return 0;
    CTown& t = g_World.towns[town];
    int32_t factor = (t.flags & TOWN_FAMINE) ? 4 : 2;
    int64_t value = 0;
    for (uint32_t g = 0; g < 8; ++g) {
        int32_t unit = GetSaleUnit(g);
        int64_t need = static_cast<int64_t>(kNeed[g]) * workers * factor;
        // Rounded up to whole loads or barrels: 50 workers need 3 * 50 * 2 = 300 units of grain
        // and so take a full load of 2000, or whatever smaller amount is in stock. The famine
        // factor doubles the need before the rounding.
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
        // Total * 200 / storageCapacity is the filled share of the store times 400000 units, then
        // scaled by r sixty-fourths, which vary with the tick. Capacity 400 with 400000 units in
        // it is half full and gives 200000; r = 32 makes that 100000.
        loss = total * 200 / storageCapacity * r / 64;
        if (total - loss > capacityUnits - 400000) loss = 400000;
    }
    // The three goods with the largest stock, the lower good first on equal stock.
    uint32_t order[kGoodCount];
    for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g)
        order[g] = g;
    std::stable_sort(order, order + kGoodCount,
                     [&](uint32_t a, uint32_t b) { return goods.stock[a] > goods.stock[b]; });
    GoodsLostLetter lost;
    bool anything = false;
    int64_t remaining = loss;
    // Goes from the smallest of the three to the largest, so that what one good cannot give, or
    // loses to rounding, falls to the larger ones. A loss of 90000 with 10000 meat, 100000 beer
    // and 200000 grain takes 5 loads, then 200 barrels, then 20 loads.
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
        lost.lots[i] = GoodsLostLetter::Lot(g, static_cast<uint32_t>(units));
        anything = true;
    }
    // The goods are gone in any case; only the letter needs an existing merchant to go to.
    if (!anything || owner >= g_World.merchantCount) return;
    const CMerchant& m = g_World.merchants[owner];
    PlayerMessage letter;
    letter.type = 117;
    letter.subject = town;
    lost.first = m.firstName;
    lost.family = m.familyName;
    lost.WriteTo(letter);
    g_MessageQueue.Post(owner, letter);
}

// The amount wanted goes in through need, and the part that could not be met comes out, so the
// caller has to look at it. With 500 wanted, 300 in stock and 400 on a ship, the ship gives all
// 400 and the stock only the last 100.
void CKontor::WithdrawMaterial(uint32_t good, int32_t& need) {
    if (need <= 0 || good >= static_cast<uint32_t>(kGoodCount)) return;
    // When the stock falls short, the owner's ships lying in the town give their cargo first.
    if (goods.stock[good] < need && good < SHIP_GOODS && owner < g_World.merchantCount) {
        const int32_t unit = good >= static_cast<uint32_t>(kTradeGoodCount) ? 10 : GetSaleUnit(good);
        ForEachShipOfMerchant(g_World.merchants[owner].firstShip, [&](uint16_t, CShip& ship) {
            if (need <= 0) return false;
            if (ship.currentTown != town || ship.state >= 4 || ship.cargo[good] <= 0) return true;
            const int32_t taken = std::min(need, ship.cargo[good]);
            need -= taken;
            ship.cargo[good] = (ship.cargo[good] - taken) / unit * unit;
            ship.changeMarks |= 4;
            ship.RecalcLoad();
            return true;
        });
    }
    int32_t given = std::min(need, std::max(goods.stock[good], 0));
    goods.stock[good] -= given;
    need -= given;
}

// ---- Buildings of the owner in the town ----

namespace {
constexpr uint8_t kWarehouseType = 30;
constexpr uint8_t kFirstHouseType = 21;
constexpr uint8_t kLastHouseType = 29;
constexpr uint16_t kHousePlaces[3] = {80, 140, 280};
constexpr uint8_t kNoNeighbour = 255;

// Walks a building chain of a town, at most once around so that a looping chain ends.
template <class F> void ForEachEntry(CTown& t, uint32_t head, F&& f) {
    const size_t n = t.buildings.size();
    size_t steps = 0;
    for (uint32_t e = head; e < n && steps < n; ++steps) {
        BuildingEntry& b = t.buildings[e];
        // Read before the call, so the callback may change the entry's link. It returns false to
        // end the walk.
        const uint32_t next = b.next;
        if (!f(static_cast<uint16_t>(e), b)) return;
        e = next;
    }
}

} // namespace

void CKontor::RecountBuildings() {
    CWorld& w = g_World;
    if (town >= w.townCount) return;
    CTown& t = w.towns[town];
    const bool building = constructionDaysLeft > 0;
    uint32_t usable = building ? 0 : KONTOR_STORAGE_BASE;
    // The town's construction queue also holds buildings of others, hence the owner test there;
    // the business chain walked afterwards is the kontor's own and needs none.
    uint32_t pending = building ? KONTOR_STORAGE_BASE : 0;
    ForEachEntry(t, t.constructionQueueHead, [&](uint16_t, BuildingEntry& b) {
        if (b.type == kWarehouseType && b.owner == owner) pending += KONTOR_STORAGE_PER_WAREHOUSE;
        return true;
    });
    uint32_t counts[kBusinessTypeCount] = {};
    uint32_t entries = 0;
    ForEachEntry(t, firstBusiness, [&](uint16_t, BuildingEntry& b) {
        ++entries;
        if (b.type == kWarehouseType) {
            usable += KONTOR_STORAGE_PER_WAREHOUSE;
            b.work = 0;
        }
        if (b.type < kBusinessTypeCount) ++counts[b.type];
        return true;
    });
    storageCapacity = static_cast<uint16_t>(std::min<uint32_t>(usable, 0xFFFF));
    capacityUnderConstruction = static_cast<uint16_t>(std::min<uint32_t>(pending, 0xFFFF));
    buildingCount = static_cast<uint16_t>(std::min<uint32_t>(entries, 0xFFFF));

    // Farms of a kind that lie side by side share their fields.
    ForEachEntry(t, firstBusiness, [&](uint16_t, BuildingEntry& b) {
        if (!IsFarmType(b.type)) return true;
        int32_t cx[20], cy[20];
        FarmNeighbourCells(b.x, b.y, cx, cy);
        uint8_t neighbour = kNoNeighbour;
        ForEachEntry(t, firstBusiness, [&](uint16_t other, BuildingEntry& o) {
            if (&o == &b || o.type != b.type) return true;
            for (int i = 0; i < 20; ++i)
                if (o.x == cx[i] && o.y == cy[i]) {
                    // Only the low seven bits are kept, entry 130 becoming 2, so no stored index
                    // can be mistaken for kNoNeighbour.
                    neighbour = static_cast<uint8_t>(other & 0x7F);
                    return false;
                }
            return true;
        });
        b.variant = neighbour;
        return true;
    });

    uint32_t houses = 0;
    uint32_t places[3] = {};
    ForEachEntry(t, firstHouse, [&](uint16_t, BuildingEntry& b) {
        if (b.work == 0) ++houses;
        b.owner = static_cast<uint8_t>(owner);
        if (b.type >= kFirstHouseType && b.type <= kLastHouseType) {
            // Three house types in a row form a class: type 25 gives class 1 with 140 places.
            const uint32_t c = (b.type - kFirstHouseType) / 3u;
            places[c] += kHousePlaces[c];
        }
        return true;
    });
    houseCount = static_cast<uint16_t>(std::min<uint32_t>(houses, 0xFFFF));
    for (int c = 0; c < 3; ++c)
        housePlaces[c] = static_cast<uint16_t>(std::min<uint32_t>(places[c], 0xFFFF));

    // One production slot per business type that has buildings; the armoury never gets one.
    bool hasSlot[kBusinessTypeCount] = {};
    // Points at the link that leads to the current slot, at first the head, so that a slot can be
    // taken out without remembering the one before it.
    uint16_t* link = &productionHead;
    uint32_t steps = 0;
    while (*link < w.productionSlotCapacity && steps++ < w.productionSlotCapacity) {
        const uint16_t s = *link;
        ProductionSlot& slot = w.productionSlots[s];
        const uint32_t type = slot.business;
        if (type >= kBusinessTypeCount || counts[type] == 0) {
            *link = slot.next;
            // Workers are released while the slot is still in use, and only then does it go back
            // to the pool. The chain has already been led past it, so nothing is read from the
            // slot once it is free.
            slot.ReleaseWorkers(slot.workers, true);
            w.FreeProductionSlot(s);
            continue;
        }
        slot.GetBaseRate(counts[type]);
        hasSlot[type] = true;
        link = &slot.next;
    }
    // Runs downwards because each new slot goes to the front: new types 5 and 9 end up as 5, 9,
    // then the old slots. When the pool has none left, the remaining types stay without a slot
    // until a later recount.
    for (uint32_t type = kBusinessTypeCount - 1; type >= 1; --type) {
        if (counts[type] == 0 || hasSlot[type]) continue;
        const uint16_t s = w.AllocProductionSlot();
        if (s == INDEX_NONE) break;
        ProductionSlot& slot = w.productionSlots[s];
        slot.Init(town, static_cast<uint8_t>(type), counts[type]);
        slot.next = productionHead;
        productionHead = s;
    }
}

// The count n starts at 0, and x and y are written only when something is found. For a business
// the choices are, in order: the n-th building with a free field beside it, a free field at a gate
// or pitch shoot, the first building that was skipped, and the last one without a free field.
bool CKontor::FindBuilding(int32_t& x, int32_t& y, uint32_t n, uint32_t type) const {
    CWorld& w = g_World;
    if (town >= w.townCount) return false;
    CTown& t = w.towns[town];
    if (type > 20) {
        bool found = false;
        uint32_t seen = 0;
        ForEachEntry(t, firstHouse, [&](uint16_t, BuildingEntry& b) {
            if (b.type != type) return true;
            if (seen++ < n) return true;
            x = b.x;
            y = b.y;
            found = true;
            return false;
        });
        return found;
    }
    const CPlotMap& map = t.plotMap;
    bool haveSkipped = false, haveBare = false, found = false;
    int32_t skippedX = 0, skippedY = 0, bareX = 0, bareY = 0;
    uint32_t skip = n;
    ForEachEntry(t, firstBusiness, [&](uint16_t, BuildingEntry& b) {
        if (b.type != type) return true;
        // Two of the four spots shift by one column with the parity of the row: for y = 11, dx is
        // 2, 3, -2, -2, for y = 10 it is 2, 2, -2, -3.
        const int32_t odd = b.y & 1;
        const int32_t dx[4] = {2, 2 + odd, -2, -3 + odd};
        const int32_t dy[4] = {4, -5, -4, 5};
        bool free = false;
        for (uint32_t i = 0; i < 4 && !free; ++i) {
            const uint32_t k = (w.tick + b.x + i) % 4;
            free = map.IsFieldFree(static_cast<uint32_t>(b.x + dx[k]), static_cast<uint32_t>(b.y + dy[k]));
        }
        if (!free) {
            haveBare = true;
            bareX = b.x;
            bareY = b.y;
            return true;
        }
        if (skip > 0) {
            --skip;
            if (!haveSkipped) {
                haveSkipped = true;
                skippedX = b.x;
                skippedY = b.y;
            }
            return true;
        }
        x = b.x;
        y = b.y;
        found = true;
        return false;
    });
    if (found) return true;
    // Beside a gate or pitch shoot of the wall.
    ForEachEntry(t, t.defencesHead, [&](uint16_t, BuildingEntry& b) {
        int32_t ox[4], oy[4];
        const int32_t odd = b.y & 1;
        if (b.type == 52 || b.type == 55) {
            const int32_t ax[4] = {5, 1, -4 + odd, odd}, ay[4] = {0, -8, 1, 9};
            std::copy(ax, ax + 4, ox);
            std::copy(ay, ay + 4, oy);
        } else if (b.type == 53 || b.type == 56) {
            const int32_t ax[4] = {3, -1, -2 + odd, -6 + odd}, ay[4] = {0, -8, 9, 1};
            std::copy(ax, ax + 4, ox);
            std::copy(ay, ay + 4, oy);
        } else {
            return true;
        }
        for (int i = 0; i < 4; ++i)
            if (map.IsFieldFree(static_cast<uint32_t>(b.x + ox[i]), static_cast<uint32_t>(b.y + oy[i]))) {
                // Here the free field itself is the result, not the position of the wall entry.
                x = b.x + ox[i];
                y = b.y + oy[i];
                found = true;
                return false;
            }
        return true;
    });
    if (found) return true;
    if (haveSkipped) {
        x = skippedX;
        y = skippedY;
        return true;
    }
    if (haveBare) {
        x = bareX;
        y = bareY;
        return true;
    }
    return false;
}

bool CKontor::GetBuildingInfo(BuildingInfo& info, uint32_t x, uint32_t y) const {
    CWorld& w = g_World;
    if (town >= w.townCount || owner >= w.merchantCount) return false;
    CTown& t = w.towns[town];
    int32_t found = -1;
    ForEachEntry(t, firstBusiness, [&](uint16_t e, BuildingEntry& b) {
        if (b.x != x || b.y != y) return true;
        found = e;
        return false;
    });
    // Not among the kontor's businesses, so the town's construction queue is searched, where the
    // owner has to match as well.
    if (found < 0)
        ForEachEntry(t, t.constructionQueueHead, [&](uint16_t e, BuildingEntry& b) {
            if (b.x != x || b.y != y || b.owner != owner) return true;
            found = e;
            return false;
        });
    if (found < 0) return false;
    const BuildingEntry& entry = t.buildings[static_cast<uint32_t>(found)];
    info.owner = static_cast<uint8_t>(owner);
    info.kind = entry.type;
    // Counts the kontor's business chain only, so a building found in the queue is not included
    // itself.
    info.kindCount = 0;
    ForEachEntry(t, firstBusiness, [&](uint16_t, BuildingEntry& b) {
        if (b.type == entry.type) ++info.kindCount;
        return true;
    });
    // With work left, only the state is reported; the production fields of info stay as the caller
    // passed them.
    if (entry.work != 0) {
        info.constructionState = t.IsBuildingWorking(static_cast<uint32_t>(found));
        return true;
    }
    uint32_t steps = 0;
    // A slot serves all buildings of its type, so the figures are those of the whole kind at this
    // kontor, not of the single building. Without a matching slot the production fields stay
    // untouched and the call still succeeds.
    for (uint32_t s = productionHead; s < w.productionSlotCapacity && steps < w.productionSlotCapacity;
         ++steps) {
        const ProductionSlot& slot = w.productionSlots[s];
        if (slot.business == entry.type) {
            BusinessInfo b{};
            slot.GetInfo(b, goods);
            info.workers = b.workers;
            info.maxWorkers = b.places;
            info.productivity = b.staffingPercent;
            info.production = b.utilisation;
            info.products[0] = b.product;
            info.products[1] = b.secondProduct;
            for (int i = 0; i < 2; ++i) {
                info.produced[i] = b.weeklyOutput[i];
                info.consumed[i] = b.weeklyNeed[i];
                info.inputs[i] = b.inputs[i];
                info.inputShort[i] = b.inputShort[i];
            }
            info.weeklyCost = b.weeklyCost;
            break;
        }
        s = slot.next;
    }
    return true;
}
