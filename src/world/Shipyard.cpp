// The town's shipyard: its block of the town record, the quotes, orders, repairs and
// extensions behind the shipyard screen. The day-by-day work on the hulls is the fleet
// manager's (ShipyardWork.cpp).
#include "world/Shipyard.h"

#include <algorithm>
#include <cstring>

#include "commands/ByteStream.h"
#include "commands/Session.h"
#include "events/LetterLayouts.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/PriceTable.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/World.h"

const uint8_t g_YardBuildGoods[YARD_BUILD_MATERIALS] = {GOOD_TIMBER, GOOD_CLOTH, GOOD_IRON_GOODS, GOOD_HEMP,
                                                        GOOD_PITCH};
const uint8_t g_YardUpgradeGoods[YARD_UPGRADE_MATERIALS] = {GOOD_TIMBER, GOOD_PITCH, GOOD_IRON_GOODS};

const char* const g_ShipTypeNames[SHIP_TYPE_COUNT] = {"snaikka", "crayer", "cog", "hulk"};

const uint8_t g_ShipSizes[SHIP_TYPE_COUNT][4] = {
    {15, 19, 23, 25},
    {28, 31, 34, 35},
    {45, 48, 52, 55},
    {55, 59, 65, 70},
};

// Rows are chosen by the yard's build level for the type, and materials follow g_YardBuildGoods,
// as the loops use one index for both. Within a type, the levels differ only in timber and base
// price.
const ShipBuildRow g_ShipBuildTable[SHIP_TYPE_COUNT][3] = {
    {{{7, 3, 3, 3, 20}, 7650}, {{9, 3, 3, 3, 20}, 8200}, {{11, 3, 3, 3, 20}, 8800}},
    {{{12, 5, 5, 5, 30}, 18270}, {{14, 5, 5, 5, 30}, 18720}, {{16, 5, 5, 5, 30}, 19890}},
    {{{18, 3, 4, 4, 40}, 16560}, {{20, 3, 4, 4, 40}, 16500}, {{22, 3, 4, 4, 40}, 17490}},
    {{{30, 10, 10, 8, 50}, 22968}, {{33, 10, 10, 8, 50}, 23040}, {{36, 10, 10, 8, 50}, 24840}},
};

// Amounts are for one step; GetUpgradeCost multiplies them by the number of steps quoted.
const ShipUpgradeStep g_ShipUpgradeTable[SHIP_TYPE_COUNT] = {
    {3, {2, 1, 1}},
    {5, {3, 2, 2}},
    {8, {4, 3, 3}},
    {10, {5, 4, 4}},
};

// Icon pairs of the screen's hull pictures: picture number and frame.
const uint8_t g_ShipQuoteIcons[SHIP_TYPE_COUNT][3][2] = {
    {{0, 0}, {0, 1}, {0, 2}},
    {{1, 0}, {1, 1}, {1, 2}},
    {{2, 0}, {2, 1}, {2, 2}},
    {{3, 0}, {3, 1}, {3, 2}},
};

namespace {

CMerchant* MerchantAt(uint32_t index) {
    return g_World.GetMerchant(index);
}

// Quotes and repairs hold only human merchants to their cash; an AI merchant's repair is charged
// even when the cash falls short.
bool IsHuman(const CMerchant& m) {
    return m.aiKind == 0;
}

// Sums are made in 64 bits and end at the 32-bit limits here instead of wrapping.
int32_t ClampI32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Calls f(index, ship) for each ship of the owner's chain; f returns false to stop.
template <typename F> void ForEachOwnedShip(uint16_t head, F f) {
    CFleetManager& fm = g_FleetManager;
    // The guard ends the walk even if the links form a loop.
    uint32_t guard = 0;
    for (uint16_t i = head; i < fm.shipCapacity && guard++ <= fm.shipCapacity;) {
        // The link is read before f runs, so the walk does not depend on what f does to the ship.
        const uint16_t next = fm.ships[i].nextOfOwner;
        if (!f(i, fm.ships[i])) return;
        i = next;
    }
}

// The members of a ship's convoy, or the ship alone.
template <typename F> void ForEachConvoyMember(uint16_t ship, F f) {
    CFleetManager& fm = g_FleetManager;
    // An invalid index means f is never called, so the sums and maxima built by callers stay at
    // zero.
    CShip* s = fm.GetShip(ship);
    if (!s) return;
    const CConvoy* c = fm.GetConvoy(s->convoy);
    if (!c) {
        f(*s);
        return;
    }
    uint32_t guard = 0;
    for (uint16_t i = c->firstShip; i < fm.shipCapacity && guard++ <= fm.shipCapacity; i = fm.ships[i].next)
        f(fm.ships[i]);
}

// Whole loads or barrels the merchant keeps in the town: his kontor, then his ships there
// that are free to unload.
int32_t HeldUnits(uint32_t merchant, uint32_t town, uint32_t good) {
    // Each store is rounded down by itself. If a unit is 2000, two holds of 1500 count as nothing,
    // which agrees with TakeWholeUnits: it cannot join remainders from different stores.
    const int32_t unit = GetSaleUnit(good);
    int64_t held = 0;
    if (const CKontor* k = g_World.GetOrCreateKontor(merchant, town, false))
        held += std::max(k->goods.stock[good], 0) / unit;
    if (const CMerchant* m = MerchantAt(merchant))
        ForEachOwnedShip(m->firstShip, [&](uint16_t, const CShip& s) {
            if (s.currentTown == town && s.state < SHIP_TO_SHIPYARD && !(s.routeFlags & 2))
                held += std::max(s.cargo[good], 0) / unit;
            return true;
        });
    return ClampI32(held);
}

// Prices what the merchant lacks of `needed` whole units; false when the town cannot supply it.
bool PriceMaterial(const CTown& town, uint32_t merchant, uint32_t good, int32_t needed, int32_t& held,
                   int32_t& toBuy, int32_t& cost) {
    const int32_t unit = GetSaleUnit(good);
    held = HeldUnits(merchant, town.index, good);
    toBuy = 0;
    cost = 0;
    // The outputs are already zeroed, so a material fully covered by the merchant adds nothing to
    // the caller's total.
    if (held >= needed) return true;
    toBuy = needed - held;
    // The price covers the whole shortfall, even if the town has less. Needing 20, holding 5 and
    // finding 10 in town, cost is for 15 while toBuy drops to 10 and the result is false.
    cost = GetPurchasePrice(good, town, toBuy * unit);
    const int32_t stock = std::max(town.goods.stock[good], 0) / unit;
    if (stock < toBuy) {
        toBuy = stock;
        return false;
    }
    return true;
}

// Takes up to `owed` whole units of the good from one store.
void TakeWholeUnits(int32_t& store, int32_t unit, int32_t& owed) {
    // The remainder stays in the store, and what is still owed carries on to the next one. With
    // 4500 in store, a unit of 2000 and 3 owed, two units go, 500 stay and 1 is still owed.
    if (owed <= 0 || store <= 0) return;
    const int32_t have = store / unit;
    const int32_t take = std::min(have, owed);
    store -= take * unit;
    owed -= take;
}

int32_t TicksIntoDay() {
    return static_cast<int32_t>(g_World.tick % TICKS_PER_DAY);
}

} // namespace

// ---- The shipyard block ----

void CTown::ResetShipyard() {
    experience = 0;
    periodWork = 0;
    skill = 0.0f;
    // 0xFFFF marks an empty chain.
    constructionChain = repairChain = parkedConvoys = 0xFFFF;
    for (int i = 0; i < 4; ++i) {
        // Level 0 already allows the type to be built; a negative level is what bars it.
        buildLevel[i] = 0;
        sizeBonus[i] = 0;
    }
}

void CTown::SaveShipyard(ByteWriter& out) const {
    // The order and width of these writes are the format: LoadShipyard reads the fields back in
    // the same sequence, so a change here must be made there too.
    out.Put(experience);
    out.Put(periodWork);
    out.Put(skill);
    out.Put(constructionChain);
    out.Put(repairChain);
    out.Put(parkedConvoys);
    for (int8_t v : buildLevel)
        out.Put(v);
    out.PutBytes(sizeBonus, 4);
}

bool CTown::LoadShipyard(ByteReader& in, uint32_t) {
    in.Get(experience);
    in.Get(periodWork);
    in.Get(skill);
    in.Get(constructionChain);
    in.Get(repairChain);
    in.Get(parkedConvoys);
    for (int8_t& v : buildLevel)
        in.Get(v);
    in.GetBytes(sizeBonus, 4);
    // Success is asked once, after the last read, so a false result can leave the block partly
    // loaded.
    return in.Ok();
}

uint32_t CTown::GetShipyardLevel() const {
    // Levels run from 2 to 5: no experience gives 2, 420000 gives 3, and 1260000 or more gives 5.
    return std::min<uint32_t>(experience / YARD_EXPERIENCE_PER_LEVEL + 2, 5);
}

uint16_t CTown::GetRepairDockWorkers() const {
    return slots[BUSINESS_REPAIR_DOCK].workers;
}

int32_t CTown::GetRepairCapacity() const {
    const int32_t w = GetRepairDockWorkers();
    // Up to six workers the capacity is 600, then it grows by 100 a head. It is never zero, which
    // GetRepairDays relies on when it divides.
    return w > 5 ? w * YARD_WORK_PER_WORKER : YARD_MIN_CAPACITY;
}

bool CTown::CanBuildShipType(uint32_t type) const {
    if (type >= SHIP_TYPE_COUNT) return false;
    if (type >= 2 && (flags & TOWN_RIVER)) return false; // only snaikkas and crayers sail on rivers
    return buildLevel[type] >= 0;
}

int32_t CTown::InitShipSize(CShip& ship, uint32_t type) const {
    const uint32_t t = type & 3;
    // The level is forced into 0..2 because it indexes the size table, whose fourth entry is the
    // largest size and not a level.
    const uint32_t level =
        buildLevel[t] < 0 ? 0 : std::min<uint32_t>(static_cast<uint32_t>(buildLevel[t]), 2);
    // A snaikka at level 1 with a bonus of 3 gets 19 + 3 = 22; a bonus of 10 would stop at 25.
    // Size 22 then means a capacity of 44000 and a maximum condition of 61600.
    const int32_t s = std::min<int32_t>(g_ShipSizes[t][3], g_ShipSizes[t][level] + sizeBonus[t]);
    ship.type = static_cast<uint8_t>(t);
    ship.level = 0;
    ship.capacity = s * 2000;
    ship.maxCondition = s * 2800;
    return s * 2800;
}

// ---- New ships ----

namespace {
// The new-ship quote; the order tests the cash itself, since a forced order skips that test.
bool QuoteShip(const CTown& town, ShipQuote& info, uint32_t type, uint32_t merchant, bool cashTest) {
    const int8_t* buildLevel = town.buildLevel;
    const uint8_t* sizeBonus = town.sizeBonus;
    // Cleared first, so a refusal before pricing leaves a quote of zeros rather than old figures.
    info = ShipQuote{};
    const CMerchant* m = MerchantAt(merchant);
    if (!m || type >= SHIP_TYPE_COUNT || buildLevel[type] < 0) return false;
    if (!(town.buildingFlags & TB_SHIPYARD_DONE)) return false;
    if (type >= 2 && (town.flags & TOWN_RIVER)) return false;

    const uint32_t level = std::min<uint32_t>(static_cast<uint32_t>(buildLevel[type]), 2);
    const ShipBuildRow& row = g_ShipBuildTable[type][level];
    // A shortage does not end the quote: pricing goes on, so the caller gets complete figures
    // together with the false result.
    bool possible = true;
    int64_t materials = 0;
    for (uint32_t i = 0; i < YARD_BUILD_MATERIALS; ++i) {
        if (!PriceMaterial(town, merchant, g_YardBuildGoods[i], row.materials[i], info.held[i], info.toBuy[i],
                           info.cost[i]))
            possible = false;
        materials += info.cost[i];
    }

    const int32_t s = std::min<int32_t>(g_ShipSizes[type][3], g_ShipSizes[type][level] + sizeBonus[type]);
    // A dock without workers is quoted as the yard's least crew, rather than dividing by nothing.
    const int32_t docks = town.GetRepairDockWorkers();
    const int32_t w = docks > 0 ? docks : YARD_MIN_CAPACITY / YARD_WORK_PER_WORKER;
    // A unit of size is 2800 condition points and a worker does 100 a day, hence 28. The second 28
    // matches the slow first days counted in GetRepairFinishTick. Size 15 with six workers takes
    // 420 / 6 + 28 = 98 days.
    info.days = s * 28 / w + 28;
    // The labour rate falls as the hull grows, and is charged twice as a flat sum, not per unit of
    // size.
    const int32_t labour = s <= 20   ? 450
                           : s <= 30 ? 420
                           : s <= 40 ? 390
                           : s <= 50 ? 360
                           : s <= 60 ? 330
                                     : 300;
    // A level 0 snaikka of size 15 costs 2 * 450 + 7650 = 8550 when skill is 0 and the merchant
    // holds all the materials. Skill adds its whole part to the price.
    info.price = ClampI32(2 * labour + row.basePrice + static_cast<int64_t>(town.skill) + materials);
    info.size = static_cast<uint8_t>(s);
    info.level = static_cast<uint8_t>(level);
    info.icons[0] = g_ShipQuoteIcons[type][level][0];
    info.icons[1] = g_ShipQuoteIcons[type][level][1];
    if (!possible) return false;
    if (cashTest && IsHuman(*m) && m->cash < info.price) return false;
    return true;
}
} // namespace

bool CTown::QuoteNewShip(ShipQuote& info, uint32_t type, uint32_t merchant) const {
    return QuoteShip(*this, info, type, merchant, true);
}

bool CTown::OrderShip(uint32_t merchant, uint32_t type, uint32_t force) {
    CMerchant* m = MerchantAt(merchant);
    if (!m || type >= SHIP_TYPE_COUNT || buildLevel[type] < 0) return false;
    if (type >= 2 && (flags & TOWN_RIVER)) return false;
    ShipQuote q;
    if (!QuoteShip(*this, q, type, merchant, false)) return false;
    // Unlike the quote, this test also binds AI merchants; only a force of exactly 1 skips it.
    if (force != 1 && m->cash < q.price) return false;

    CFleetManager& fm = g_FleetManager;
    uint16_t shipIndex;
    // The ship slot is claimed before any goods or cash move, so a failure here costs the merchant
    // nothing.
    CShip* ship = fm.CreateShip(shipIndex, index, SHIPKIND_NEW_BUILD);
    if (!ship) return false;

    // Materials: the merchant's kontor, his ships here, then the town.
    const ShipBuildRow& row = g_ShipBuildTable[type][q.level];
    CKontor* k = g_World.GetOrCreateKontor(merchant, index, false);
    for (uint32_t i = 0; i < YARD_BUILD_MATERIALS; ++i) {
        const uint32_t good = g_YardBuildGoods[i];
        const int32_t unit = GetSaleUnit(good);
        // The debt is carried from store to store, and the walk over the ships stops once it is
        // paid.
        int32_t owed = row.materials[i];
        if (k) TakeWholeUnits(k->goods.stock[good], unit, owed);
        ForEachOwnedShip(m->firstShip, [&](uint16_t, CShip& s) {
            if (owed <= 0) return false;
            if (s.currentTown == index && s.state < SHIP_TO_SHIPYARD && s.cargo[good] >= unit) {
                TakeWholeUnits(s.cargo[good], unit, owed);
                s.RecalcLoad();
            }
            return true;
        });
        // The town supplies the rest; its price is already part of q.price, so no cash moves here.
        if (owed > 0) goods.stock[good] = std::max(goods.stock[good] - owed * unit, 0);
    }

    ship = fm.GetShip(shipIndex);
    InitShipSize(*ship, type);
    ship->ApplyWeaponSlotLayout();
    ship->owner = static_cast<uint8_t>(merchant);
    // The hull joins the head of the owner's chain after the materials are taken, so the loop
    // above does not visit it. Its own link must be set before the head is overwritten.
    ship->nextOfOwner = m->firstShip;
    m->firstShip = shipIndex;
    ship->baseTown = m->homeTown;
    if (IsHuman(*m)) {
        // Types 0 to 3 get the name indices 32767 down to 32764.
        ship->nameIndex = static_cast<uint16_t>(32767 - type);
        std::memset(ship->name, 0, sizeof ship->name);
        // The buffer is zeroed and one byte is held back, so the name stays terminated even if it
        // is cut short.
        std::strncpy(ship->name, g_ShipTypeNames[type], SHIP_NAME_SIZE - 1);
        ship->SetFlags(SHIPCHG_NAME);
    } else {
        fm.AssignShipName(*ship);
    }
    // A new hull starts without condition. CancelYardJob refunds only while it is still below 1.
    ship->condition = 0;
    // The price paid and the order tick stay with the hull for a cancellation.
    ship->ownerStat = q.price;
    ship->departureTick = g_World.tick;
    m->cash -= q.price;
    m->totalShipyardCosts += q.price;
    // This needs maxCondition, so it must follow InitShipSize.
    m->AddReputation(index, static_cast<float>(ship->maxCondition));
    return true;
}

int32_t CTown::GetShipValue(const CShip& ship) const {
    if (ship.maxCondition <= 0) return 0;
    // The top build level is used whatever the yard's or the ship's level, with fixed material
    // prices. A snaikka comes to 4408 for materials plus 8800 = 13208, and to 6604 at half
    // condition.
    const ShipBuildRow& row = g_ShipBuildTable[ship.type & 3][2];
    const int64_t full = row.materials[0] * 55 + row.materials[1] * 206 + row.materials[2] * 255 +
                         row.materials[3] * 440 + row.materials[4] * 55 + row.basePrice;
    return ClampI32(full * ship.condition / ship.maxCondition);
}

// ---- Repairs ----

int32_t CTown::GetRepairCost(const CShip& ship) const {
    const int64_t m = ship.maxCondition;
    if (m <= 0) return 0;
    // At least one percent of the hull is charged, so even an undamaged ship has a repair cost.
    const int64_t d = std::max<int64_t>(m - ship.condition, m / 100);
    const float x = skill;
    const int64_t rate = x < 3 ? 330 : x < 8 ? 315 : x < 13 ? 300 : x <= 20 ? 285 : 270;
    // Size 15 at half condition with skill below 3 costs 15 * 0.5 * 330 + 1 = 2476. The
    // multiplications come first, in 64 bits, so that the division loses little; the + 1 keeps the
    // result above zero for small hulls.
    return ClampI32(static_cast<int64_t>(ship.capacity) * d * rate / (2000 * m) + 1);
}

int32_t CTown::GetConvoyRepairCost(uint16_t ship) const {
    int64_t sum = 0;
    ForEachConvoyMember(ship, [&](const CShip& s) { sum += GetRepairCost(s); });
    return ClampI32(sum);
}

// A convoy takes as long as its worst ship, not the sum. Days are rounded up: 1300 points missing
// at 600 a day make 3. Without exact, a day is dropped before tick index * 8 + 7 of the day, which
// is tick 31 for town 3.
int32_t CTown::GetRepairDays(uint16_t ship, bool exact) const {
    const int64_t capacity = GetRepairCapacity();
    int64_t days = 0;
    ForEachConvoyMember(ship, [&](const CShip& s) {
        const int64_t missing = static_cast<int64_t>(s.maxCondition) - s.condition;
        if (missing > 0) days = std::max(days, (missing + capacity - 1) / capacity);
    });
    // Before the town's daily work has run, today still counts.
    if (!exact && days > 0 && TicksIntoDay() < index * 8 + 7) --days;
    return ClampI32(days);
}

bool CTown::StartShipRepair(uint16_t ship) {
    CFleetManager& fm = g_FleetManager;
    CShip* s = fm.GetShip(ship);
    if (!s || s->state == SHIP_FREE) return false;
    // Cost and condition cover the whole convoy, so one call pays for all its members.
    const int32_t cost = GetConvoyRepairCost(ship);
    int64_t c = 0, mx = 0;
    ForEachConvoyMember(ship, [&](const CShip& member) {
        c += member.condition;
        mx += member.maxCondition;
    });
    CConvoy* convoy = fm.GetConvoy(s->convoy);
    // The state goes to this ship and to the convoy record; the other members' own state fields
    // are not written here.
    auto setState = [&](uint16_t state) {
        s->state = state;
        if (convoy) convoy->state = state;
    };
    // A ship whose owner is not a valid merchant enters the yard without charge.
    if (CMerchant* m = MerchantAt(s->owner)) {
        const bool damaged = c < mx;
        // A human is refused for an undamaged ship as well as for lack of cash. The letter tells
        // the cases apart: undamaged ships report a cost and a percentage of 0.
        if (IsHuman(*m) && (!damaged || m->cash < cost)) {
            PlayerMessage letter;
            letter.type = BRIEFSINN_SCHIFFREP_KO;
            letter.subject = index;
            ShipRepairRefusedLetter refused;
            refused.kind = convoy ? 4 : static_cast<uint8_t>(s->type & 3);
            // Dividing first gives the size of one percent, and a total below 100 makes it zero,
            // which the next test catches. With 30000 of 42000 points the letter says 30000 / 420
            // = 71.
            const int64_t percentOf = mx / 100;
            refused.percent =
                damaged && percentOf > 0 ? static_cast<uint8_t>(std::min<int64_t>(c / percentOf, 255)) : 0;
            refused.shipName = s->nameIndex;
            refused.cost = damaged ? cost : 0;
            refused.WriteTo(letter);
            g_MessageQueue.Post(s->owner, letter);
            setState(SHIP_IDLE);
            return false;
        }
        m->cash -= cost;
        m->totalRepairs += cost;
        // Reputation grows with the condition points to be restored, not with the money paid.
        m->AddReputation(index, static_cast<float>(mx - c));
    }
    setState(SHIP_TO_SHIPYARD);
    s->stateCounter = 0;
    return true;
}

// Construction is counted as a queue: the work of the hulls ahead is added to that of the ship
// asked about, and the walk stops at that ship.
uint32_t CTown::GetRepairFinishTick(uint16_t ship) {
    CFleetManager& fm = g_FleetManager;
    int64_t ticks = 0, damage = 0;
    bool found = false;
    uint32_t guard = 0;
    for (uint16_t i = constructionChain; i < fm.shipCapacity && guard++ <= fm.shipCapacity;
         i = fm.ships[i].next) {
        CShip& s = fm.ships[i];
        // A negative condition is written back as 0, so this query can change ships.
        if (s.condition < 0) s.condition = 0;
        // Below 28 points a hull is counted at one point a day, whatever the crew.
        if (s.condition < 28) ticks += static_cast<int64_t>(28 - s.condition) * TICKS_PER_DAY;
        damage += static_cast<int64_t>(s.maxCondition) - s.condition;
        if (i == ship) {
            found = true;
            break;
        }
    }
    // A ship that is not being built here has no finishing day.
    if (!found) return 0;
    // A dock without workers is counted at the yard's least capacity instead of never.
    const int64_t perDay =
        GetRepairDockWorkers() > 0 ? GetRepairDockWorkers() * YARD_WORK_PER_WORKER : YARD_MIN_CAPACITY;
    // Rounded up to whole days. A lone new hull of size 15 with six workers needs 42000 / 600 = 70
    // days, and with the 28 slow days this gives the 98 of the quote.
    int64_t days = (std::max<int64_t>(damage, 0) + perDay - 1) / perDay;
    if (TicksIntoDay() < index * 8 + 7) --days;
    // Counting starts from the first tick of today, so the result falls on a day boundary.
    const int64_t first = g_World.tick - g_World.tick % TICKS_PER_DAY;
    return static_cast<uint32_t>(std::clamp<int64_t>(ticks + first + days * TICKS_PER_DAY, 0, UINT32_MAX));
}

void CTown::AddToRepairChain(uint16_t ship) {
    CFleetManager& fm = g_FleetManager;
    if (ship >= fm.shipCapacity) return;
    // The walk holds the address of the link itself, so appending to an empty chain and to the end
    // of a long one is the same write. A ship already in the chain is left where it is.
    uint16_t* link = &repairChain;
    uint32_t guard = 0;
    while (*link < fm.shipCapacity && guard++ <= fm.shipCapacity) {
        if (*link == ship) return;
        link = &fm.ships[*link].next;
    }
    *link = ship;
    // The same next field links convoys and both yard chains, so a ship can be in just one of them
    // at a time; setting it here cuts any earlier link.
    fm.ships[ship].next = SHIP_NONE;
}

void CTown::CancelYardJob(uint32_t merchant, uint16_t ship) {
    CFleetManager& fm = g_FleetManager;
    CMerchant* m = MerchantAt(merchant);
    if (!m || ship >= fm.shipCapacity) return;
    bool inChain = false;
    uint32_t guard = 0;
    for (uint16_t i = constructionChain; i < fm.shipCapacity && guard++ <= fm.shipCapacity;
         i = fm.ships[i].next)
        if (i == ship) {
            inChain = true;
            break;
        }
    CShip& s = fm.ships[ship];
    // Only the hull's owner can cancel, and only while it is in the construction chain; otherwise
    // nothing happens and no letter is sent.
    if (!inChain || s.owner != merchant) return;

    // For a hull under construction departureTick holds the order tick. It and the type are read
    // here, before the ship may be deleted.
    const GameDate ordered = GetDateFromTick(s.departureTick);
    PlayerMessage letter;
    letter.type = BRIEFSINN_NEUBAUSTREICHEN;
    letter.subject = index;
    NewBuildCancelledLetter cancelled;
    cancelled.year = static_cast<uint16_t>(ordered.year);
    cancelled.day = static_cast<uint8_t>(ordered.day);
    cancelled.month = static_cast<uint8_t>(ordered.month);
    cancelled.type = static_cast<uint8_t>(s.type & 3);
    // Once work has begun the hull stays and no refund is entered, but the letter is still posted.
    if (s.condition < 1) {
        // Nine tenths of the stored price come back: 8550 gives 7695. The last tenth stays in
        // totalShipyardCosts.
        const int32_t refund = ClampI32(static_cast<int64_t>(std::max(s.ownerStat, 0)) * 9 / 10);
        cancelled.refund = refund;
        m->cash += refund;
        m->totalShipyardCosts -= refund;
        fm.DeleteShip(ship);
    }
    cancelled.WriteTo(letter);
    g_MessageQueue.Post(static_cast<int32_t>(merchant), letter);
}

// ---- Extensions ----

bool CTown::GetUpgradeCost(UpgradeQuote& info, uint16_t ship, uint32_t steps) const {
    info = UpgradeQuote{};
    CFleetManager& fm = g_FleetManager;
    const CShip* s = fm.GetShip(ship);
    if (!s || s->state == SHIP_FREE) return false;
    const CMerchant* m = MerchantAt(s->owner);
    if (!m || steps == 0) return false;
    const uint32_t level = s->level;
    // Extensions end at level 2, so larger requests are cut: level 0 with 5 steps becomes 2, level
    // 1 with 2 becomes 1. A ship already at level 2 is refused.
    if (level + steps >= 3) {
        if (level > 1) return false;
        steps = 2 - level;
    }
    const uint32_t t = s->type & 3;
    const ShipUpgradeStep& step = g_ShipUpgradeTable[t];
    bool possible = true;
    int64_t materials = 0;
    for (uint32_t i = 0; i < YARD_UPGRADE_MATERIALS; ++i) {
        info.needed[i] = static_cast<int32_t>(steps * step.materials[i]);
        int32_t held = 0;
        if (!PriceMaterial(*this, s->owner, g_YardUpgradeGoods[i], info.needed[i], held, info.toBuy[i],
                           info.cost[i]))
            possible = false;
        info.fromOwner[i] = std::max(info.needed[i] - info.toBuy[i], 0);
        materials += info.cost[i];
    }
    const int32_t added = static_cast<int32_t>(steps * step.addedSize);
    info.steps = static_cast<uint8_t>(steps);
    info.addedSize = added;
    // The work takes up cargo room: a crayer of size 28 with one step of 5 is quoted at 56000 /
    // 2000 - 5 = 23 loads.
    info.capacityLoads = s->capacity / 2000 - added;
    const int32_t w = std::max<int32_t>(GetRepairDockWorkers(), 6);
    // Five units of size with six workers make 140 / 6, rounded up to 24 days, and the repair
    // follows on top. The exact form is used so that the quote does not change with the time of
    // day.
    info.days = (added * 28 + w - 1) / w + GetRepairDays(ship, true);
    const float x = skill;
    const int32_t rate = x < 3 ? 495 : x < 8 ? 470 : x < 12 ? 450 : x < 20 ? 430 : 405;
    // The quote includes repairing the whole convoy, and because of the one percent minimum this
    // adds to the price even when nothing is damaged.
    info.repairCost = GetConvoyRepairCost(ship);
    info.price = ClampI32(static_cast<int64_t>(added) * rate + materials + info.repairCost);
    // The picture shows the ship's present level, not the one it will reach.
    const uint32_t shown = std::min<uint32_t>(level, 2);
    info.icons[0] = g_ShipQuoteIcons[t][shown][0];
    info.icons[1] = g_ShipQuoteIcons[t][shown][1];
    // As with new ships, the figures are complete even when the answer is false, and only a
    // human's cash is tested.
    if (!possible) return false;
    if (IsHuman(*m) && m->cash < info.price) return false;
    return true;
}
