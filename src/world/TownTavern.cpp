// The tavern: its block of the town record and the people who meet there: the burglar, the
// weapons dealer, the surplus trader, the tavern person, the delivery orders and the captains.
#include <algorithm>
#include <cmath>

#include "commands/ByteStream.h"
#include "commands/Session.h"
#include "events/EventQueue.h"
#include "fleet/FleetManager.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/PriceTable.h"
#include "world/ProductionSlot.h"
#include "world/Tavern.h"
#include "world/Town.h"
#include "world/World.h"

// Keeps the tavern's part of a town: who is there today, who may deal with them, and on what
// terms. TavernDailyUpdate decides the comings and goings from beer, beggars, guards, kontors and
// the day; the query methods then answer for the local player or a given merchant. A person's
// field holds either a merchant index, meaning bound to that merchant, or a special mark. Captains
// and pirates share one chain of person records that starts at captainHead and lives in the fleet
// manager. Prices and surplus offers are worked out on request from the town's current stock.
const WeaponsDealerRates g_WeaponsDealerRates[HAND_WEAPON_COUNT] = {
    {180, 80, 60, 350, 250, 70},
    {144, 64, 48, 280, 200, 56},
    {216, 96, 72, 420, 300, 84},
    {252, 112, 84, 490, 350, 98},
};

namespace {

// Methods that use this answer for the player at this machine, so their results can differ between
// the machines of one session.
uint32_t LocalMerchant() {
    return g_Session.localMerchantIndex;
}

// The chain ends at the first index outside the kontor table. The step limit ends the walk as well
// if the links form a loop.
uint32_t CountKontors(const CTown& town) {
    CWorld& w = g_World;
    uint32_t n = 0, steps = 0;
    for (uint16_t k = town.kontorChainHead; k < w.kontorCapacity && steps < w.kontorCapacity; ++steps, ++n)
        k = w.kontors[k].nextInTown;
    return n;
}

// The dealer's price curve: the stock figure scaled to the town's size, taken off the base.
int32_t DealerPrice(const CTown& town, int64_t v, int32_t base, int32_t floor) {
    // Below 500 people the town counts as having 500, so there is no division by zero and no jump
    // at the boundary. For v = 30000, 2000 people take 150 off the base, while 400 people take off
    // 600. The floor then limits the fall.
    v = town.population >= 500 ? v * 10 / town.population : v / 50;
    return static_cast<int32_t>(std::max<int64_t>(base - v, floor));
}

} // namespace

// The captain chain is cut at its head; the person records on it are not released here. 0xFFFF
// lies outside the person table, so the walks below end at once.
void CTown::ResetTavern() {
    traveller = 255;
    tavernByteA = 0;
    captainHead = 0xFFFF;
    deliveryOrders[0] = deliveryOrders[1] = 0xFFFF;
    tavernByteB = 255;
    unrest = 0;
    burglar = 0;
    weaponsDealer = 255;
    surplusTrader = 255;
    tavernPerson = 0;
}

// The order and width of the fields are the saved format. LoadTavern reads the same sequence, so a
// change here needs the same change there.
void CTown::SaveTavern(ByteWriter& out) const {
    out.Put(traveller);
    out.Put(tavernByteA);
    out.Put(captainHead);
    out.Put(deliveryOrders[0]);
    out.Put(deliveryOrders[1]);
    out.Put(tavernByteB);
    out.Put(unrest);
    out.Put(tavernWordC);
    out.Put(personStamp);
    out.Put(burglar);
    out.Put(weaponsDealer);
    out.Put(surplusTrader);
    out.Put(tavernPerson);
}

// Success is checked once, at the end. On false some fields may already have been overwritten, so
// the tavern data must not be used.
bool CTown::LoadTavern(ByteReader& in, uint32_t) {
    in.Get(traveller);
    in.Get(tavernByteA);
    in.Get(captainHead);
    in.Get(deliveryOrders[0]);
    in.Get(deliveryOrders[1]);
    in.Get(tavernByteB);
    in.Get(unrest);
    in.Get(tavernWordC);
    in.Get(personStamp);
    in.Get(burglar);
    in.Get(weaponsDealer);
    in.Get(surplusTrader);
    in.Get(tavernPerson);
    return in.Ok();
}

// ---- The day ----

void CTown::TavernDailyUpdate() {
    // Unrest climbs by one a day without beer, up to 9, and falls by one a day once there is some,
    // so a full recovery takes as long as the climb.
    if (goods.stock[GOOD_BEER] < 1)
        unrest = static_cast<uint8_t>(std::min<uint32_t>(unrest + 1u, 9));
    else if (unrest > 0)
        --unrest;

    // A burglar needs three kontors in town; below that even one bound to a merchant leaves. With
    // enough kontors a bound burglar stays, as just the absent and free states are decided anew.
    if (CountKontors(*this) < 3) {
        burglar = TAVERN_ABSENT;
    } else if (burglar == TAVERN_ABSENT || burglar == TAVERN_FREE) {
        // The more beggars and the fewer guards, the likelier a burglar shows up.
        float g = static_cast<float>(classes[CLASS_BEGGARS]) * 0.01f + 1.0f;
        // With 400 beggars, 2 guards and 2000 people, g is 4 + 1 - 0.5 = 4.5.
        if (population != 0) g -= static_cast<float>(guardUnits[0]) * 500.0f / static_cast<float>(population);
        bool there = g >= 30.0f;
        if (!there) {
            const float g2 = g * 0.0333333f;
            // There is no random draw: the fraction of day x g / 30 falls below g / 30 on about
            // that share of the days. For g = 4.5 that is 0.15, or roughly one day in seven. From
            // 30 upwards he is there daily.
            const float h = static_cast<float>(g_World.day) * g2;
            there = h - std::trunc(h) < g2;
        }
        burglar = there ? TAVERN_FREE : TAVERN_ABSENT;
    }

    // Someone bound to a merchant is left alone. An unbound person stays just as long as
    // personStamp lies at least 2304 ticks, nine days, ahead of the current tick.
    if (tavernPerson >= g_World.merchantCount && personStamp < g_World.tick + 2304)
        tavernPerson = TAVERN_ABSENT;

    if (surplusTrader == 0 || surplusTrader == TAVERN_FREE) {
        // While the number of poor stays the same, the low two bits are zero on one day in four,
        // and the town index shifts that day from town to town. For 660 poor, index 5 and day 3
        // they are zero. The market must be open as well.
        const uint32_t mix =
            static_cast<uint32_t>(classes[CLASS_POOR]) ^ (index + static_cast<uint32_t>(g_World.day));
        surplusTrader = ((mix & 3) == 0 && (buildingFlags & TB_MARKET_OPEN)) ? TAVERN_FREE : 0;
    }
}

// ---- Burglar and tavern person ----

uint16_t TavernBurglaryPrice(int64_t companyValue) {
    // The price is 500 for each started 10000 of company value: 25000 costs 1500. The cap of 65000
    // is reached at 1290000 and keeps the result within 16 bits.
    if (companyValue < 0) return 500;
    return static_cast<uint16_t>(std::min<int64_t>((companyValue / 10000 + 1) * 500, 65000));
}

bool CTown::IsBurglarAvailable() const {
    if (burglar < TAVERN_FREE) return burglar == LocalMerchant();
    return CountKontors(*this) >= 2;
}

// Binding the same merchant again succeeds without a change. A new binding needs a free burglar,
// and a merchant index below TAVERN_FREE so that it cannot be mistaken for one of the marks.
bool CTown::BindBurglar(uint32_t merchant) {
    if (burglar == merchant) return true;
    if (burglar != TAVERN_FREE || merchant >= TAVERN_FREE) return false;
    burglar = static_cast<uint8_t>(merchant);
    return true;
}

bool CTown::IsTavernPersonFreeForPlayer() const {
    return tavernPerson >= TAVERN_FREE || tavernPerson == LocalMerchant();
}

// ---- Weapons dealer ----

bool CTown::IsWeaponsDealerAvailable() const {
    const bool local = weaponsDealer == LocalMerchant();
    // In a town with a working weaponsmith and no siege by land, the dealer needs at least ten of
    // some hand weapon. A siege or an idle smith lifts this condition, and so does an existing
    // binding to the local player.
    if (!(flags & TOWN_BESIEGED_LAND) && slots[BUSINESS_WEAPONSMITH].workers > 0) {
        bool stocked = false;
        for (uint32_t i = 0; i < HAND_WEAPON_COUNT; ++i)
            stocked = stocked || goods.stock[GOOD_SWORD + i] >= 10;
        if (!stocked && !local) return false;
    }
    return weaponsDealer >= TAVERN_FREE || local;
}

// n goes in as the amount and comes out as the price. The price is taken at the middle of the
// deal, as if half the weapons had already arrived: a stock of 100 and an amount of 50 are priced
// at 125. The four rate rows are one curve scaled by 1, 0.8, 1.2 and 1.4.
void CTown::GetWeaponsBuyPrice(uint32_t weapon, int32_t& n) const {
    const WeaponsDealerRates& r = g_WeaponsDealerRates[weapon % HAND_WEAPON_COUNT];
    const int64_t v =
        (static_cast<int64_t>(goods.stock[GOOD_SWORD + weapon % HAND_WEAPON_COUNT]) + n / 2) * r.buySlope;
    n = DealerPrice(*this, v, r.buyBase, r.buyFloor);
}

void CTown::GetWeaponsSalePrice(uint32_t weapon, int32_t& n) const {
    const WeaponsDealerRates& r = g_WeaponsDealerRates[weapon % HAND_WEAPON_COUNT];
    const int32_t s = goods.stock[GOOD_SWORD + weapon % HAND_WEAPON_COUNT];
    // Below one batch of ten there is nothing to sell, and price 0 says so.
    if (s <= 9) {
        n = 0;
        return;
    }
    // Here the stock shrinks, so half the amount is taken off. The amount is limited to what is
    // there: asking for 500 out of 100 is priced at a stock of 50.
    const int64_t v = (static_cast<int64_t>(s) - std::min(s, std::max(n, 0)) / 2) * r.sellSlope;
    n = DealerPrice(*this, v, r.sellBase, r.sellFloor);
}

// Kinds 0 to 2 price a fixed batch of 10, 50 or 500. Other kinds price the whole stock in full
// tens, so 47 counts as 40, against the caller's own amounts, which are given in tens and may be
// null. The stock is reported in tens too.
void CTown::GetWeaponsDealerOffer(uint32_t kind, int32_t stock[4], int32_t buying[4], int32_t selling[4],
                                  const int32_t amounts[4]) const {
    static const int32_t kBatch[3] = {10, 50, 500};
    for (uint32_t i = 0; i < HAND_WEAPON_COUNT; ++i) {
        const int32_t s = goods.stock[GOOD_SWORD + i];
        int32_t sellBatch, buyBatch;
        if (kind < 3) {
            sellBatch = buyBatch = kBatch[kind];
        } else {
            sellBatch = std::max(s, 0) / 10 * 10;
            buyBatch = amounts ? amounts[i] * 10 : 0;
        }
        stock[i] = s / 10;
        selling[i] = sellBatch;
        GetWeaponsSalePrice(i, selling[i]);
        buying[i] = buyBatch;
        // Without this test an amount of 0 would still come back with a price, as if the dealer
        // were buying.
        if (buyBatch > 0)
            GetWeaponsBuyPrice(i, buying[i]);
        else
            buying[i] = 0;
    }
}

// n returns what was really taken. Asking for 50 out of 47 takes 40 and leaves 7, since a shortage
// is settled in full tens. A negative amount becomes 0, so a request cannot add stock.
void CTown::TakeWeapons(uint32_t weapon, int32_t& n) {
    int32_t& s = goods.stock[GOOD_SWORD + weapon % HAND_WEAPON_COUNT];
    if (n < 0) n = 0;
    if (s < n) n = std::max(s, 0) / 10 * 10;
    s -= n;
}

// ---- Surplus trader ----

bool CTown::HasTraderWithSurplus() const {
    // A trader bound to another merchant is hidden from the local player. The test below must
    // match the one in FindSurplusGood, so that a trader who is shown also has a good to offer.
    if (surplusTrader < g_World.merchantCount && surplusTrader != LocalMerchant()) return false;
    for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g)
        if ((TAVERN_SURPLUS_MASK >> g) & 1)
            if (static_cast<int64_t>(goods.stock[g]) >
                static_cast<int64_t>(thresholds[g][1]) + TAVERN_SURPLUS_MARGIN)
                return true;
    return false;
}

// Picks the good furthest above its second threshold plus the margin; on a tie the lower good
// number wins. Without such a good it returns false and leaves out untouched.
bool CTown::FindSurplusGood(SurplusOffer& out) const {
    int32_t best = -1;
    int64_t bestExcess = 0;
    for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g) {
        if (!((TAVERN_SURPLUS_MASK >> g) & 1)) continue;
        const int64_t excess =
            static_cast<int64_t>(goods.stock[g]) - thresholds[g][1] - TAVERN_SURPLUS_MARGIN;
        if (excess > 0 && excess > bestExcess) {
            best = static_cast<int32_t>(g);
            bestExcess = excess;
        }
    }
    if (best < 0) return false;
    const uint32_t good = static_cast<uint32_t>(best);

    // A foreign trader whose ship lies here sells from it; otherwise the town sells.
    CFleetManager& fm = g_FleetManager;
    int64_t limit = TAVERN_TOWN_SURPLUS_LIMIT;
    uint8_t seller = index;
    uint8_t sellerIsTown = 1;
    uint32_t guard = 0;
    // The chain also holds ships lying in other towns, hence the town test. The first ship that
    // fits decides, and the counter ends the walk if the links loop.
    for (uint16_t i = fm.portShipsHead; i < fm.shipCapacity && guard++ <= fm.shipCapacity;
         i = fm.ships[i].next) {
        const CShip& s = fm.ships[i];
        if (s.currentTown != index || s.owner >= g_World.merchantCount) continue;
        const CMerchant& m = g_World.merchants[s.owner];
        if (m.homeTown == index || !(m.aiKind & 4)) continue;
        seller = s.owner;
        sellerIsTown = 0;
        limit = s.capacity;
        break;
    }
    const int32_t unit = GetSaleUnit(good);
    // The margin decides whether there is an offer, not how large it is, so it is left out here.
    // With 347 above the threshold, a limit of 200 and a sale unit of 10, the offer is 20 units.
    // At least one unit is offered even if less is left over.
    const int64_t above = static_cast<int64_t>(goods.stock[good]) - thresholds[good][1];
    const int64_t whole = std::max<int64_t>(std::min(limit, above) / unit, 1);
    const int32_t amount = static_cast<int32_t>(std::min<int64_t>(whole * unit, INT32_MAX));

    out = SurplusOffer{};
    out.tick = g_World.tick;
    out.seller = seller;
    out.sellerIsTown = sellerIsTown;
    out.good = static_cast<uint8_t>(good);
    out.amount = static_cast<uint16_t>(std::min<int64_t>(whole, 0xFFFF));
    // The price lies halfway between what the town would pay and what it would charge for the same
    // quantity. Both calls take the amount in stock units, while out.amount counts sale units.
    const int64_t revenue = g_priceTable.GetSaleRevenue(good, *this, amount);
    const int64_t purchase = GetPurchasePrice(good, *this, amount);
    out.price = static_cast<int32_t>(std::clamp<int64_t>((revenue + purchase) / 2, INT32_MIN, INT32_MAX));
    out.buyer = static_cast<uint8_t>(LocalMerchant());
    out.link = 0xFFFF;
    return true;
}

// ---- Delivery orders ----

bool CTown::HasDeliveryOrderForPlayer() const {
    for (uint16_t slot : deliveryOrders) {
        const ScheduledEvent* e = g_EventQueue.GetEvent(slot);
        // The type is tested before the merchant byte, because other event types use the payload
        // differently.
        if (e && e->type == EREIGNIS_LIEFERUNG && e->U8(DELIVERY_MERCHANT) == LocalMerchant()) return true;
    }
    return false;
}

// Gives a copy of the player's queued order, or a fresh proposal if there is none. Slot 0xFFFF
// marks the proposal: it is in neither the queue nor deliveryOrders, and changing out does not
// alter a queued event.
void CTown::GetDeliveryOrderForPlayer(ScheduledEvent& out, uint16_t& slot) const {
    for (uint16_t s : deliveryOrders) {
        const ScheduledEvent* e = g_EventQueue.GetEvent(s);
        if (e && e->type == EREIGNIS_LIEFERUNG && e->U8(DELIVERY_MERCHANT) == LocalMerchant()) {
            out = *e;
            slot = s;
            return;
        }
    }
    out = ScheduledEvent{};
    out.type = EREIGNIS_LIEFERUNG;
    out.due = g_World.tick + TAVERN_DELIVERY_TERM;
    out.SetU8(DELIVERY_TOWN, index);
    out.SetU8(DELIVERY_MERCHANT, static_cast<uint8_t>(LocalMerchant()));
    slot = 0xFFFF;
}

// ---- Captains and pirates ----

uint16_t CTown::FindPirateForPlayer() const {
    const CFleetManager& fm = g_FleetManager;
    uint16_t anyone = 0xFFFF;
    uint32_t guard = 0;
    for (uint16_t r = captainHead; r < fm.pirateCapacity && guard++ <= fm.pirateCapacity;
         r = fm.pirates[r].next) {
        const PersonRecord& p = fm.pirates[r];
        if (!p.IsActive()) continue;
        if (p.merchant == LocalMerchant()) return r;
        // The first unbound pirate is just remembered, because one bound to the player may come
        // later in the chain and takes precedence.
        if (p.merchant == 255 && anyone == 0xFFFF) anyone = r;
    }
    return anyone;
}

// The counterpart of FindPirateForPlayer on the same chain: it skips the active records and takes
// the merchant as an argument, so it does not depend on the local player.
uint16_t CTown::FindCaptainFor(uint32_t merchant) const {
    const CFleetManager& fm = g_FleetManager;
    uint16_t anyone = 0xFFFF;
    uint32_t guard = 0;
    for (uint16_t r = captainHead; r < fm.pirateCapacity && guard++ <= fm.pirateCapacity;
         r = fm.pirates[r].next) {
        const PersonRecord& p = fm.pirates[r];
        if (p.IsActive()) continue;
        if (p.merchant == merchant) return r;
        if (p.merchant == 255 && anyone == 0xFFFF) anyone = r;
    }
    return anyone;
}

uint16_t CTown::AddNewCaptain(uint8_t active) {
    CFleetManager& fm = g_FleetManager;
    const uint16_t r = fm.CreatePirate(active);
    PersonRecord* p = fm.GetPerson(r);
    // If no record could be created the chain stays as it was, and the caller gets 0xFFFF.
    if (!p) return 0xFFFF;
    p->next = captainHead;
    captainHead = r;
    if (active == 0) p->ComputeWage();
    return r;
}

// link points at the field that holds the current index, first captainHead and then the next field
// of each record, so removing the first record needs no special case. The record is unlinked but
// not released. False means it was not on this town's chain.
bool CTown::RemoveCaptain(uint16_t record) {
    CFleetManager& fm = g_FleetManager;
    uint16_t* link = &captainHead;
    uint32_t guard = 0;
    while (*link < fm.pirateCapacity && guard++ <= fm.pirateCapacity) {
        if (*link == record) {
            *link = fm.pirates[record].next;
            fm.pirates[record].next = 0xFFFF;
            return true;
        }
        link = &fm.pirates[*link].next;
    }
    return false;
}

// Moves a record to the front of this town's chain and hands back the one that followed it, so a
// caller can empty another chain step by step. That chain's own head is the caller's to update. An
// index without a person changes nothing.
void CTown::AddCaptain(uint16_t& record) {
    PersonRecord* p = g_FleetManager.GetPerson(record);
    if (!p) return;
    const uint16_t r = record;
    // The old successor must be read before the next line overwrites it.
    record = p->next;
    p->next = captainHead;
    captainHead = r;
}
