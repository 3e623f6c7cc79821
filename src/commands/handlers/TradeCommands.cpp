// The trade and kontor commands. Order inside each handler: every check first, then clip the
// amount, ask the price, move goods and money, book the trade.
#include "commands/handlers/TradeCommands.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "commands/handlers/HandlerSupport.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "events/ScheduledEvent.h"
#include "fleet/Convoy.h"
#include "fleet/FleetManager.h"
#include "fleet/PersonRecord.h"
#include "fleet/Ship.h"
#include "world/Goods.h"
#include "world/GoodsBlock.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/PriceTable.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/World.h"

using handlers::AddTo;
using handlers::Clamp32;
using handlers::MerchantAt;
using handlers::TownAt;

namespace {
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
// Sets the name this file uses for the cargo flag. The same bit goes to SetFlags on single ships
// and, in ExecuteConvoyTrade, into the convoy's changeMarks.
constexpr uint16_t kCargoChanged = SHIPCHG_CARGO; // 4
constexpr uint16_t kWeaponsChanged = 0x10;
// Both low bits of tradeFlags together. ExecuteKontorLimits sets only bit 0 when a good gets a
// setting, but switching automatic trade off clears the two at once.
constexpr uint16_t kKontorAutoTradeBits = 3;
constexpr uint32_t kWeaponSlotCount = SHIP_WEAPON_SLOTS;
// The heavy weapon items weigh this much a piece and take two slots.
constexpr int32_t kHeavyItemWeight = 2000;
// Hand weapons take this much room a piece on a ship.
constexpr int32_t kHandWeaponLoad = 10;
// The smithy price cycle: the price moves by 3 a day over five days.
constexpr int32_t kSmithyPriceSpread = 12;
// A trip fee is accepted only as a multiple of this: 150 passes, 170 is refused.
constexpr uint32_t kOverlandFeeStep = 50;
// A wagon trip searching for its companions looks at events due this soon.
constexpr uint32_t kWagonSearchTicks = 16;
// Value of event byte 21 that the companion search in ExecuteOverlandTrip looks for. A new trip is
// written with 0 there, so it does not count as a waiting wagon at first.
constexpr uint8_t kWagonAtGate = 1;
// A waiting wagon counts as a companion only while its event byte 22 is below this, so 8 still
// matches and 9 does not.
constexpr uint8_t kWagonCounterLimit = 9;

// Indices come straight out of a command, so they are checked against the ship count here. The
// parameter is unsigned, so one comparison covers every bad value, and callers test for null.
CShip* ShipAt(uint32_t index) {
    return index < g_FleetManager.GetShipCount() ? &g_FleetManager.ships[index] : nullptr;
}
// Checked against the capacity of the convoy array, not a count of convoys in use. A non-null
// result therefore proves only that the index lies inside the array.
CConvoy* ConvoyAt(uint32_t index) {
    return index < g_FleetManager.convoyCapacity ? &g_FleetManager.convoys[index] : nullptr;
}
// The merchant's kontor in the town, never created here.
CKontor* KontorOf(uint32_t merchant, uint32_t town) {
    return g_World.GetOrCreateKontor(merchant, town, false);
}
// The administrator field is an index into the person records. Any value at or past their capacity
// means that nobody is employed.
bool HasAdministrator(const CKontor& k) {
    return k.administrator < g_FleetManager.pirateCapacity;
}
// The ban mask holds one bit per town. The modulo keeps the shift below 32, and the cast to
// unsigned keeps a set top bit from being spread by the shift.
bool IsBanned(const CMerchant& m, uint32_t town) {
    return (static_cast<uint32_t>(m.tradeBanMask) >> (town % 32)) & 1u;
}
// The amount cut to what a ship's hold keeps of the good (loads, barrels or tens), so that no
// unit is lost when the hold is recounted.
int32_t RoundDownShipUnits(uint32_t good, int32_t amount) {
    // With a unit of 10, an amount of 47 becomes 40. A unit of zero or less leaves the amount as
    // it is, which also avoids a division by zero.
    const int32_t unit = ShipGoodUnit(good);
    return unit > 0 ? amount - amount % unit : amount;
}
// Reads the word as signed and drops the sign. The detour through 64 bits matters for -2147483648,
// whose magnitude does not fit in 32 bits and has to be clamped afterwards.
int32_t Magnitude(uint32_t word) {
    return Clamp32(std::llabs(static_cast<int64_t>(static_cast<int32_t>(word))));
}

// The ships of a convoy that belong to the merchant and lie in the town, in chain order.
template <typename Visit>
void ForEachMemberInTown(const CConvoy& convoy, uint32_t merchant, uint32_t town, Visit visit) {
    const uint16_t count = g_FleetManager.GetShipCount();
    // Counts the links followed, so that a chain that runs in a circle still ends. A link at or
    // past the ship count is the normal end of the chain.
    uint32_t steps = 0;
    for (uint16_t s = convoy.firstShip; s < count && steps <= count;
         s = g_FleetManager.ships[s].next, ++steps) {
        CShip& ship = g_FleetManager.ships[s];
        // Ships of other owners and ships lying elsewhere are passed over without ending the walk,
        // since a convoy may hold both.
        if (ship.owner != merchant || ship.currentTown != town) continue;
        // The visitor returns false to end the walk early. The next link is read only after the
        // visit, so a visitor must not unlink the ship it is given.
        if (!visit(ship)) return;
    }
}

// Stocks of ship weapons are counted in weight, not pieces, so this is also the amount by which a
// stock changes for each piece. Unknown kinds weigh 1, which keeps the divisions by weight valid.
int32_t WeaponWeight(uint32_t kind) {
    return kind < static_cast<uint32_t>(kShipWeaponCount) ? kShipWeaponPieceWeight[kind] : 1;
}
// The stock counter of a smithy item or of hand weapons in a goods block.
int32_t& SmithyStock(GoodsBlock& goods, uint32_t kind) {
    // Returns a reference, so the smithy handlers can change kontor and town stock with the same
    // lines. Every kind from SMITHY_HAND_WEAPONS up shares the one hand weapon counter, which
    // keeps the array index in range.
    return kind < SMITHY_HAND_WEAPONS ? goods.shipWeapons[kind] : goods.handWeapons;
}
} // namespace

int32_t RoundDownToTradeUnits(uint32_t good, int32_t amount) {
    const int32_t unit = GetSaleUnit(good);
    // Integer division drops the part unit: with a unit of 2000, 4500 becomes 4000 and 1999
    // becomes 0. Callers therefore test for an amount of zero again after rounding.
    return amount / unit * unit;
}

bool GetSmithyPriceBand(uint32_t town, uint32_t kind, int32_t& low, int32_t& high) {
    const CTown* t = TownAt(town);
    if (!t) return false;
    const int32_t today = t->GetSmithyPrice(kind);
    if (kind >= SMITHY_HAND_WEAPONS) {
        // Hand weapons have no price cycle, so the band is a single price and the money in a
        // command must match it exactly.
        low = high = today;
        return true;
    }
    // Takes the day's step off today's price to reach the bottom of the cycle. With town index 2
    // on day 11 the step is 13 % 5 = 3, so a price of 59 gives low = 59 - 9 = 50 and high = 62.
    low = today - static_cast<int32_t>((t->index + g_World.dayOfYear) % 5) * 3;
    high = low + kSmithyPriceSpread;
    return true;
}

// ---- Goods between market, ship and kontor ----

void ExecuteShipSell(GameCommand& command) {
    const int32_t amount = static_cast<int32_t>(command.params[0]);
    const uint32_t good = command.GetU16(8);
    const uint32_t town = command.GetU16(14);
    CShip* ship = ShipAt(command.GetU16(10));
    CTown* t = TownAt(town);
    if (!ship || !t || good >= static_cast<uint32_t>(kGoodCount) || amount <= 0) return;
    CMerchant* owner = MerchantAt(ship->owner);
    if (!owner || IsBanned(*owner, town)) return;
    // Goods are sold where the ship lies, nowhere else.
    if (ship->currentTown != town) return;

    // Rounds the request first and then limits it to the hold. A request for the whole cargo can
    // thus clear out a remainder smaller than one unit. A negative cargo counter is treated as
    // empty.
    const int32_t n = std::min(RoundDownShipUnits(good, amount), std::max(ship->cargo[good], 0));
    ship->cargo[good] -= n;
    ship->RecalcLoad();
    ship->SetFlags(kCargoChanged);
    // The revenue is asked for before the goods are added to the market, so the quote is made on
    // the stock as it stood before this sale.
    const int32_t revenue = g_priceTable.GetSaleRevenue(good, *t, n);
    AddTo(owner->cash, revenue);
    owner->RecordSale(town, good, revenue, n, false);
    AddTo(t->goods.stock[good], n);
}

void ExecuteShipBuy(GameCommand& command) {
    int32_t amount = static_cast<int32_t>(command.params[0]);
    const uint32_t good = command.GetU16(8);
    const uint32_t town = command.GetU16(14);
    CShip* ship = ShipAt(command.GetU16(10));
    CTown* t = TownAt(town);
    if (!ship || !t || ship->currentTown != town || good >= static_cast<uint32_t>(kGoodCount) || amount <= 0)
        return;
    CMerchant* owner = MerchantAt(ship->owner);
    if (!owner || IsBanned(*owner, town)) return;

    // A part unit would be cut from the hold after it was paid for.
    amount = RoundDownToTradeUnits(good, amount);
    if (amount <= 0) return;
    // RecalcLoad refreshes the ship's load, and its result is used as the free room. The smaller
    // of room and market stock limits the purchase.
    const int32_t available = std::min(ship->RecalcLoad(), t->goods.stock[good]);
    if (available < amount) {
        if (available < 0) return;
        // Rounded a second time because the new limit need not be a whole unit. With a unit of
        // 2000, a request for 5000 is first cut to 4000, and with only 3000 available it ends at
        // 2000.
        amount = RoundDownToTradeUnits(good, available);
    }
    if (amount <= 0) return;
    int32_t price = GetPurchasePrice(good, *t, amount);
    // When the cash is too small, price and amount are both handed over to be fitted to it. Both
    // are tested again below, because the result may be nothing at all.
    if (price > owner->cash) GetAffordableAmount(good, *t, owner->cash, price, amount);
    // A market that asks nothing is closed: nothing is handed over for free.
    if (amount <= 0 || price <= 0) return;

    AddTo(owner->cash, -static_cast<int64_t>(price));
    // The full price goes along with the goods, so the ship's cost record covers exactly what the
    // owner paid.
    ship->AddCargoForCost(static_cast<uint8_t>(good), amount, price);
    ship->RecalcLoad();
    AddTo(t->goods.stock[good], -static_cast<int64_t>(amount));
    owner->RecordPurchase(town, good, price, amount, false);
}

void ExecuteKontorSell(GameCommand& command) {
    const int32_t amount = static_cast<int32_t>(command.params[0]);
    const uint32_t good = command.GetU16(8);
    const uint32_t town = command.GetU16(14);
    if (good >= static_cast<uint32_t>(kGoodCount) || amount <= 0) return;
    CKontor* k = KontorOf(command.GetU16(10), town);
    if (!k) return;
    // From here on the town is taken from the kontor itself, so that stock and price belong to the
    // place where the goods lie.
    CTown* t = TownAt(k->town);
    if (!t) return;

    // The only limit is what the kontor holds. Unlike a sale from a ship, the amount is not
    // rounded to units.
    const int32_t n = std::min(amount, std::max(k->goods.stock[good], 0));
    // Money and booking depend on a valid owner, while the goods move to the market either way.
    if (CMerchant* owner = MerchantAt(k->owner)) {
        const int32_t revenue = g_priceTable.GetSaleRevenue(good, *t, n);
        AddTo(owner->cash, revenue);
        owner->RecordSale(town, good, revenue, n, false);
    }
    k->goods.stock[good] -= n;
    AddTo(t->goods.stock[good], n);
}

void ExecuteKontorBuy(GameCommand& command) {
    int32_t amount = static_cast<int32_t>(command.params[0]);
    const uint32_t good = command.GetU16(8);
    const uint32_t town = command.GetU16(14);
    if (good >= static_cast<uint32_t>(kGoodCount) || amount <= 0) return;
    CKontor* k = KontorOf(command.GetU16(10), town);
    if (!k) return;
    CTown* t = TownAt(k->town);
    CMerchant* owner = MerchantAt(k->owner);
    if (!t || !owner) return;

    // Rounding happens only when the market holds less than was asked for. A shortage of 4500
    // against a unit of 2000 leaves 4000, and a stock below one unit ends the command.
    if (t->goods.stock[good] < amount) amount = RoundDownToTradeUnits(good, t->goods.stock[good]);
    if (amount <= 0) return;
    int32_t price = GetPurchasePrice(good, *t, amount);
    if (owner->cash < price) GetAffordableAmount(good, *t, owner->cash, price, amount);
    if (amount <= 0 || price <= 0) return;

    // The price paid is averaged into the kontor's stock. That average is later charged to ships
    // loading here, in ExecuteShipKontorGoods and ExecuteConvoyKontorGoods.
    k->AddStockAveraging(good, amount, price);
    AddTo(t->goods.stock[good], -static_cast<int64_t>(amount));
    AddTo(owner->cash, -static_cast<int64_t>(price));
    owner->RecordPurchase(k->town, good, price, amount, false);
}

void ExecuteShipKontorGoods(GameCommand& command) {
    const int32_t amount = Magnitude(command.params[0]);
    const uint32_t good = command.GetU16(10);
    const bool toShip = command.GetByte(14) != 0;
    CShip* ship = ShipAt(command.GetU16(8));
    if (!ship || good >= static_cast<uint32_t>(kGoodCount) || ship->state >= SHIP_TO_SHIPYARD || amount <= 0)
        return;
    // The command names neither merchant nor town. Both come from the ship, so goods can only move
    // between a ship and its own owner's kontor where it lies.
    CKontor* k = KontorOf(ship->owner, ship->currentTown);
    if (!k) return;

    if (toShip) {
        const int32_t room = std::max(ship->RecalcLoad(), 0);
        // Here rounding comes last, after request, room and stock have been compared, so the
        // amount loaded is a whole number of units whichever of the three was smallest.
        const int32_t n =
            RoundDownShipUnits(good, std::min({amount, room, std::max(k->goods.stock[good], 0)}));
        // The goods change place at the kontor's average price and no cash moves. The other
        // direction passes the ship's average price in the same way, so the cost follows the
        // goods.
        ship->AddCargoAtUnitPrice(static_cast<uint8_t>(good), n, k->averagePrice[good]);
        k->goods.stock[good] -= n;
    } else {
        const int32_t n = std::min(RoundDownShipUnits(good, amount), std::max(ship->cargo[good], 0));
        ship->cargo[good] -= n;
        k->AddStock(good, n, ship->avgPrice[good]);
    }
    ship->RecalcLoad();
    ship->SetFlags(kCargoChanged);
}

// ---- Goods between a convoy and the market or a kontor ----

void ExecuteConvoyTrade(GameCommand& command) {
    const bool buying = command.type == CMD_CONVOY_BUY;
    const int32_t amount = static_cast<int32_t>(command.params[0]);
    const uint32_t good = command.GetU16(8);
    const uint32_t merchant = command.GetU16(12);
    const uint32_t town = command.GetU16(14);
    CConvoy* convoy = ConvoyAt(command.GetU16(10));
    CMerchant* m = MerchantAt(merchant);
    CTown* t = TownAt(town);
    if (!convoy || !m || !t || good >= static_cast<uint32_t>(kGoodCount) || convoy->town != town ||
        amount <= 0)
        return;
    if (buying && m->cash < 1) return;

    // A sale empties the ships in chain order until the request is met, then prices and books the
    // sum once. With 3000 asked and holds of 2000 and 2500, the ships give 2000 and 1000.
    if (!buying) {
        int32_t rest = RoundDownShipUnits(good, amount);
        int32_t sold = 0;
        ForEachMemberInTown(*convoy, merchant, town, [&](CShip& ship) {
            if (rest <= 0) return false;
            const int32_t held = std::max(ship.cargo[good], 0);
            // The last ship gives only the rest. The next visit then finds rest at 0 and ends the
            // walk, so later ships are left untouched.
            const int32_t given = held > rest ? rest : held;
            ship.cargo[good] -= given;
            sold += given;
            rest -= given;
            ship.RecalcLoad();
            ship.SetFlags(kCargoChanged);
            return true;
        });
        const int32_t revenue = g_priceTable.GetSaleRevenue(good, *t, sold);
        m->RecordSale(town, good, revenue, sold, false);
        AddTo(m->cash, revenue);
        AddTo(t->goods.stock[good], sold);
        convoy->changeMarks |= kCargoChanged;
        return;
    }

    // A first walk only adds up the free room, in 64 bits because many holds are summed. Full or
    // overloaded ships count as 0 and take nothing away from the others.
    int64_t totalFree = 0;
    ForEachMemberInTown(*convoy, merchant, town, [&](CShip& ship) {
        totalFree += std::max(ship.RecalcLoad(), 0);
        return true;
    });
    int32_t rest = static_cast<int32_t>(
        std::min<int64_t>({amount, totalFree, static_cast<int64_t>(std::max(t->goods.stock[good], 0))}));
    ForEachMemberInTown(*convoy, merchant, town, [&](CShip& ship) {
        if (rest <= 0) return false;
        // Each ship is filled, priced and paid for separately. The market stock and the cash are
        // already reduced by the purchases of the ships before it when its price is asked.
        int32_t g = std::min(ship.RecalcLoad(), rest);
        if (g <= 0) return true;
        int32_t h = GetPurchasePrice(good, *t, g);
        bool last = false;
        // Each pass asks less than the one before, so the loop ends.
        while (h > m->cash) {
            // Scales the amount by cash over price and rounds down. With 500 cash, 4000 units at a
            // price of 800 become 2500, and with a unit of 2000 that leaves 2000. The product is
            // formed in 64 bits to avoid overflow.
            g = RoundDownToTradeUnits(good, Clamp32(static_cast<int64_t>(std::max(m->cash, 0)) * g / h));
            h = GetPurchasePrice(good, *t, g);
            // Marks that the cash was the limit. This ship still takes what it can pay for, but
            // the walk ends after it.
            last = true;
        }
        // The merchant pays for what is loaded: the price of the whole units only.
        const int32_t l = RoundDownToTradeUnits(good, g);
        if (l != g) h = GetPurchasePrice(good, *t, l);
        // Pays and loads only for a positive amount at a positive price within the cash. If that
        // fails, the ship gets nothing and rest stays as it was.
        if (l > 0 && h > 0 && h <= m->cash) {
            m->RecordPurchase(town, good, h, l, false);
            AddTo(m->cash, -static_cast<int64_t>(h));
            AddTo(t->goods.stock[good], -static_cast<int64_t>(l));
            ship.AddCargoForCost(static_cast<uint8_t>(good), l, h);
            rest -= l;
        }
        ship.RecalcLoad();
        ship.SetFlags(kCargoChanged);
        return !last;
    });
    convoy->changeMarks |= kCargoChanged;
}

void ExecuteConvoyKontorGoods(GameCommand& command) {
    const int32_t amount = Magnitude(command.params[0]);
    const uint32_t good = command.GetU16(10);
    const uint32_t merchant = command.GetU16(12);
    const bool toConvoy = command.GetByte(14) != 0;
    CConvoy* convoy = ConvoyAt(command.GetU16(8));
    if (!convoy || !MerchantAt(merchant) || good >= static_cast<uint32_t>(kGoodCount) || amount <= 0) return;
    // The town comes from the convoy, not from the command. A merchant without a kontor there gets
    // no transfer.
    CKontor* k = KontorOf(merchant, convoy->town);
    if (!k) return;

    if (!toConvoy) {
        int32_t rest = RoundDownShipUnits(good, amount);
        ForEachMemberInTown(*convoy, merchant, convoy->town, [&](CShip& ship) {
            if (rest <= 0) return false;
            const int32_t n = std::min(rest, std::max(ship.cargo[good], 0));
            ship.cargo[good] -= n;
            // Each ship hands over at its own average price, so ships that bought at different
            // costs are entered one by one instead of as one sum.
            k->AddStock(good, n, ship.avgPrice[good]);
            rest -= n;
            ship.RecalcLoad();
            ship.SetFlags(kCargoChanged);
            return true;
        });
        return;
    }

    if (k->goods.stock[good] <= 0) return;
    int32_t rest = RoundDownShipUnits(good, std::min(k->goods.stock[good], amount));
    const int32_t unit = GetSaleUnit(good);
    ForEachMemberInTown(*convoy, merchant, convoy->town, [&](CShip& ship) {
        if (rest <= 0) return false;
        const int32_t room = ship.RecalcLoad();
        // A ship with less room than one trade unit is skipped, and the walk goes on because a
        // later ship may still have space.
        if (room < unit) return true;
        // With 3000 left, a unit of 2000 and room for 2500, this ship takes 2000 and the remaining
        // 1000 goes on to the next one. A ship with room for the whole rest takes it without
        // further rounding.
        const int32_t n = room >= rest ? rest : RoundDownToTradeUnits(good, room);
        ship.AddCargoAtUnitPrice(static_cast<uint8_t>(good), n, k->averagePrice[good]);
        k->goods.stock[good] -= n;
        rest -= n;
        ship.RecalcLoad();
        ship.SetFlags(kCargoChanged);
        return true;
    });
}

// ---- Weapons between a ship and its owner's kontor ----

void ExecuteShipKontorWeapons(GameCommand& command) {
    const uint32_t kind = command.params[0];
    const uint32_t town = command.GetByte(8);
    // The second word carries two things: the town in its low byte and the direction in its top
    // bit.
    const bool toKontor = (command.params[1] & 0x80000000u) != 0;
    const uint32_t shipIndex = command.params[2];
    const uint32_t count = command.params[3];
    CShip* ship = ShipAt(shipIndex);
    if (!ship || !TownAt(town) || ship->state >= SHIP_TO_SHIPYARD || ship->currentTown != town || count == 0)
        return;
    CKontor* k = KontorOf(ship->owner, town);
    if (!k) return;
    if (toKontor) {
        // The leader of an open convoy keeps its arms: the convoy's escort relies on them.
        if (const CConvoy* c = ConvoyAt(ship->convoy); c && c->leader == shipIndex && !(c->kind & 2)) return;
    }

    uint8_t* slots = ship->weaponSlots;
    if (kind >= SMITHY_HAND_WEAPONS) {
        if (toKontor) {
            const uint32_t n = std::min<uint32_t>(count, ship->armedSailors);
            ship->armedSailors = static_cast<uint16_t>(ship->armedSailors - n);
            AddTo(k->goods.handWeapons, n);
        } else {
            // Free room is divided by the load of one hand weapon, so room for 95 takes 9 pieces.
            // The last limit in the list below keeps the 16-bit counter on the ship from wrapping.
            const int64_t room = std::max(ship->RecalcLoad(), 0) / kHandWeaponLoad;
            const int64_t n = std::min<int64_t>({count, room, std::max(k->goods.handWeapons, 0),
                                                 static_cast<int64_t>(0xFFFF - ship->armedSailors)});
            ship->armedSailors = static_cast<uint16_t>(ship->armedSailors + n);
            k->goods.handWeapons -= static_cast<int32_t>(n);
        }
    } else {
        const int32_t weight = WeaponWeight(kind);
        const bool heavy = weight >= kHeavyItemWeight;
        int32_t& stock = k->goods.shipWeapons[kind];
        if (toKontor) {
            uint32_t done = 0;
            // Unloads from the highest slot down until enough pieces are found. If the ship
            // carries fewer than asked, the loop runs out of slots and only those found are moved.
            for (int32_t s = kWeaponSlotCount - 1; s >= 0 && done < count; --s) {
                if (slots[s] != kind) continue;
                // A heavy item fills an even slot with its kind and the slot after it with
                // SLOT_LARGE_HALF. This tells whether the slot looked at is the first half of such
                // a pair.
                const bool pairedHalf =
                    s + 1 < static_cast<int32_t>(kWeaponSlotCount) && slots[s + 1] == SLOT_LARGE_HALF;
                if (!heavy) {
                    if (s % 2 == 0 && pairedHalf) continue;
                } else if (pairedHalf) {
                    // Both halves have to be freed together. A leftover second half would block
                    // the pair for later heavy items.
                    slots[s + 1] = SLOT_EMPTY;
                }
                slots[s] = SLOT_EMPTY;
                AddTo(stock, weight);
                ++done;
            }
        } else {
            const int64_t room = std::max(ship->RecalcLoad(), 0);
            // Pieces that can be moved by request, stock and room. With a weight of 2000, a count
            // of 3, a stock of 5000 and room for 9000 this is min(3, 2, 4) = 2. Free slots limit
            // it further below.
            int64_t n = std::min<int64_t>({count, std::max(stock, 0) / weight, room / weight});
            if (!heavy) {
                // Slots beside an unusable one first, so the pairs stay free for heavy items.
                for (uint32_t s = 0; s + 1 < kWeaponSlotCount && n > 0; s += 2)
                    if (slots[s] == SLOT_EMPTY && slots[s + 1] == SLOT_ABSENT) {
                        slots[s] = static_cast<uint8_t>(kind);
                        stock -= weight;
                        --n;
                    }
                // The second pass takes any empty slot in order. Stock is reduced only for a piece
                // that found a place, so whatever is left in n simply stays in the kontor.
                for (uint32_t s = 0; s < kWeaponSlotCount && n > 0; ++s)
                    if (slots[s] == SLOT_EMPTY) {
                        slots[s] = static_cast<uint8_t>(kind);
                        stock -= weight;
                        --n;
                    }
            } else {
                for (uint32_t s = 0; s + 1 < kWeaponSlotCount && n > 0; s += 2)
                    if (slots[s] == SLOT_EMPTY && slots[s + 1] == SLOT_EMPTY) {
                        slots[s] = static_cast<uint8_t>(kind);
                        slots[s + 1] = SLOT_LARGE_HALF;
                        stock -= weight;
                        --n;
                    }
            }
        }
    }
    ship->SetFlags(kWeaponsChanged);
    ship->RecalcLoad();
}

// ---- Weapon items between a kontor and the town's smithy ----

void ExecuteSmithyItem(GameCommand& command) {
    const uint32_t merchant = command.params[0];
    const uint32_t kind = command.params[1];
    const int32_t money = static_cast<int32_t>(command.params[2]);
    const uint32_t town = command.params[3] & 0xFF;
    // The last word is the town plus 256 for a sale, so 3 buys in town 3 and 259 sells there.
    const bool sell = command.params[3] >= 256;
    CMerchant* m = MerchantAt(merchant);
    CTown* t = TownAt(town);
    CKontor* k = KontorOf(merchant, town);
    if (!m || !t || !k) return;
    // The money comes from the screen: only the smithy's own price (half of it for a sale).
    int32_t low = 0, high = 0;
    if (!GetSmithyPriceBand(town, kind, low, high)) return;
    // A sale is checked against half the band: with a band of 50 to 62, the money must lie between
    // 25 and 31. A price from another day of the cycle still passes.
    if (sell ? (money < low / 2 || money > high / 2) : (money < low || money > high)) return;

    // One piece in stock units: 1 for hand weapons, the weight for ship weapons. Both stocks must
    // use the same measure, or a transfer would create or lose goods.
    const int32_t piece = kind >= SMITHY_HAND_WEAPONS ? 1 : WeaponWeight(kind);
    int32_t& kontorStock = SmithyStock(k->goods, kind);
    int32_t& townStock = SmithyStock(t->goods, kind);
    if (sell) {
        if (kontorStock < piece) return;
        kontorStock -= piece;
        AddTo(townStock, piece);
        AddTo(m->cash, money);
        // Single items are booked as miscellaneous income or expenses, while
        // ExecuteKontorSmithyItems books to total sales or purchases.
        AddTo(m->totalMiscIncome, money);
    } else {
        if (m->cash < money || townStock < piece) return;
        townStock -= piece;
        AddTo(kontorStock, piece);
        AddTo(m->cash, -static_cast<int64_t>(money));
        AddTo(m->totalMiscExpenses, money);
    }
}

void ExecuteKontorSmithyItems(GameCommand& command) {
    const int32_t money = static_cast<int32_t>(command.params[0]);
    const uint32_t merchant = command.GetU16(8);
    const uint32_t town = command.GetU16(10);
    const uint32_t kind = command.GetU16(12);
    const uint32_t count = command.GetU16(14);
    const bool buy = command.params[3] != 0;
    CMerchant* m = MerchantAt(merchant);
    CTown* t = TownAt(town);
    CKontor* k = KontorOf(merchant, town);
    if (!m || !t || !k || count == 0) return;
    // No more than the smithy's price of the pieces, and a purchase pays at least that price.
    int32_t low = 0, high = 0;
    if (!GetSmithyPriceBand(town, kind, low, high)) return;
    // Worked out in 64 bits, as a 16-bit count times a price can pass the 32-bit range.
    const int64_t most = static_cast<int64_t>(count) * high;
    // The floor of 0 for a sale also refuses negative money, which would otherwise take cash from
    // the seller.
    const int64_t least = buy ? static_cast<int64_t>(count) * low : 0;
    if (money < least || money > most) return;

    const int64_t need = static_cast<int64_t>(count) * (kind >= SMITHY_HAND_WEAPONS ? 1 : WeaponWeight(kind));
    int32_t& kontorStock = SmithyStock(k->goods, kind);
    int32_t& townStock = SmithyStock(t->goods, kind);
    if (!buy) {
        if (kontorStock < need) return;
        // The town's stock stops at the cap while the kontor still gives up the full amount. At
        // 999999000 in town and 4000 sold, the town ends at 1000000000 and the surplus is gone.
        townStock = static_cast<int32_t>(std::min<int64_t>(townStock + need, SMITHY_TOWN_STOCK_CAP));
        kontorStock -= static_cast<int32_t>(need);
        AddTo(m->cash, money);
        AddTo(m->totalSales, money);
    } else {
        // A purchase is refused as a whole if the kontor's counter would overflow. The sum is
        // 64-bit because need is, so the comparison itself cannot wrap.
        if (townStock < need || kontorStock + need > kInt32Max || m->cash < money) return;
        townStock -= static_cast<int32_t>(need);
        kontorStock += static_cast<int32_t>(need);
        AddTo(m->cash, -static_cast<int64_t>(money));
        AddTo(m->totalPurchases, money);
    }
}

// ---- Overland wagon trip ----

void ExecuteOverlandTrip(GameCommand& command) {
    const uint8_t origin = command.GetByte(4);
    const uint8_t destination = command.GetByte(5);
    const uint8_t merchant = command.GetByte(6);
    const bool lead = command.GetByte(7) != 0;
    const uint16_t amount = command.GetU16(8);
    const uint16_t fee = command.GetU16(10);
    const uint16_t loss = command.GetU16(12);
    const uint8_t good = command.GetByte(14);
    const uint8_t extra = command.GetByte(15);
    if (amount == 0) return;
    const CMerchant* m = MerchantAt(merchant);
    if (!m || !TownAt(origin) || !TownAt(destination) || good >= kGoodCount) return;
    // The robbers take part of this load only; the carriers charge by the cart, and the
    // merchant must be able to pay them.
    if (loss > amount || fee % kOverlandFeeStep != 0 || m->cash < fee) return;

    // Starts as the flag from the command and is cleared only if a companion is found. A trip with
    // a loss skips the search and keeps its flag.
    bool playerTrip = lead;
    if (lead && loss == 0) {
        // One wagon of a despatch leads; the others of the same origin waiting at the gate
        // travel with it quietly.
        const uint32_t now = g_World.tick;
        const uint16_t capacity = g_EventQueue.GetCapacity();
        uint32_t steps = 0;
        for (uint16_t slot = g_EventQueue.GetHead(); slot < capacity && steps < capacity; ++steps) {
            // Looks for an event of the same type and origin whose bytes 21 and 22 mark a wagon
            // still waiting. The steps counter ends the walk even if the links should form a
            // circle.
            const ScheduledEvent* e = g_EventQueue.GetEvent(slot);
            if (e->type == EREIGNIS_GEBURTSTAG && e->U8(8) == origin && e->U8(21) == kWagonAtGate &&
                e->U8(22) < kWagonCounterLimit) {
                playerTrip = false;
                break;
            }
            // Ending the search here relies on the queue being linked in order of due time. Events
            // due later than the search window are not examined.
            if (e->due >= now + kWagonSearchTicks) break;
            slot = e->next;
        }
    }

    // All checks are done by now, and nothing has been changed so far, so failing to get an event
    // leaves no trace.
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_GEBURTSTAG);
    if (!e) return;
    e->SetU8(8, origin);
    e->SetU8(9, destination);
    e->SetU8(10, merchant);
    // The loss is stored as twice its percentage, which frees the lowest bit for the trip flag. A
    // loss of 3 out of 8 gives 600 / 8 = 75, stored as 74, or 37 percent. A total loss gives 200,
    // which still fits the byte.
    const uint8_t percent = static_cast<uint8_t>(static_cast<uint32_t>(loss) * 200u / amount);
    e->SetU8(11, static_cast<uint8_t>((percent & 0xFE) | (playerTrip ? 1 : 0)));
    e->SetU32(12, 0);
    // The fee is only recorded in the event. The cash check above does not take the money.
    e->SetU16(16, fee);
    e->SetU16(18, amount);
    e->SetU8(20, good);
    e->SetU8(21, 0);
    e->SetU8(22, 0);
    e->SetU8(23, extra);
    // The trip loads at once. Inside a running dispatch the running loop reaches it anyway.
    if (!g_EventQueue.IsDispatching()) g_EventQueue.Dispatch(g_World.tick);
}

// ---- Kontor settings ----

void ExecuteProductivity(GameCommand& command) {
    const uint32_t business = command.params[2];
    const uint32_t percent = command.params[3];
    if (percent > 100) return;
    CKontor* k = KontorOf(command.GetU16(4), command.GetU16(8));
    if (!k) return;
    const uint16_t capacity = g_World.productionSlotCapacity;
    uint32_t steps = 0;
    // Walks the kontor's chain of production slots and changes the first one of this business. The
    // step counter stops a circular chain, and a business the kontor does not have changes
    // nothing.
    for (uint16_t s = k->productionHead; s < capacity && steps < capacity; ++steps) {
        ProductionSlot& slot = g_World.productionSlots[s];
        if (slot.business == business) {
            // Stored as a fraction, so 75 percent becomes about 0.75.
            slot.staffing = static_cast<float>(percent) * 0.01f;
            return;
        }
        s = slot.next;
    }
}

void ExecuteKontorLimits(GameCommand& command) {
    const int32_t reserve = static_cast<int32_t>(command.params[0]);
    const int32_t value = static_cast<int32_t>(command.params[1]);
    const uint32_t good = command.params[3];
    // The kontor is addressed directly by its index here, not by merchant and town as in the other
    // handlers. The owner is therefore checked for 0xFFFF below.
    CKontor* k = g_World.GetKontor(command.params[2]);
    if (!k || k->owner == 0xFFFF || good >= static_cast<uint32_t>(kGoodCount) || reserve < 0) return;
    // In this case the values sent are ignored and the limits of all goods are wiped, not just
    // those of the good named.
    if (!HasAdministrator(*k)) {
        // Without an administrator nobody trades for the kontor.
        std::fill(std::begin(k->stockLimit), std::end(k->stockLimit), 0);
        std::fill(std::begin(k->tradeSetting), std::end(k->tradeSetting), 0);
        return;
    }
    CMerchant* owner = MerchantAt(k->owner);
    if (!owner) return;
    k->stockLimit[good] = reserve;
    k->tradeSetting[good] = value;
    // A setting of 0 switches the good off but leaves the remembered prices alone, so the last
    // limit survives.
    if (value != 0) {
        // The limit is remembered without its sign, in a 16-bit field, and is cut to 65535 first.
        // The sign only selects the entry: -300 goes to the buy limit, 300 to the sell limit.
        const int64_t magnitude = std::min<int64_t>(std::llabs(static_cast<int64_t>(value)), 0xFFFF);
        const uint32_t which = value < 0 ? REMEMBERED_BUY : REMEMBERED_SELL;
        owner->tradePriceA[good][which] = static_cast<int16_t>(static_cast<uint16_t>(magnitude));
        k->tradeFlags |= 1;
    }
    // Looks at every good, since the flag bits cover the whole kontor. They are cleared only once
    // no good has a setting left.
    if (std::all_of(std::begin(k->tradeSetting), std::end(k->tradeSetting), [](int32_t v) { return v == 0; }))
        k->tradeFlags &= static_cast<uint16_t>(~kKontorAutoTradeBits);
}

void ExecuteKontorAdministrator(GameCommand& command) {
    const uint32_t operation = command.params[2];
    if (operation > 1) return;
    CKontor* k = KontorOf(command.GetU16(4), command.params[1]);
    if (!k) return;
    if (operation == 0) {
        // Hiring twice is ignored. Otherwise the index of the first person would be overwritten
        // and the record could no longer be reached through the kontor.
        if (HasAdministrator(*k)) return;
        const uint16_t person = g_FleetManager.CreatePirate(0);
        PersonRecord* p = g_FleetManager.GetPerson(person);
        // If no record could be created, the command ends before the kontor is touched.
        if (!p) return;
        p->skillB = 0;
        p->SetBaseWage();
        k->administrator = person;
    } else {
        if (!HasAdministrator(*k)) return;
        g_FleetManager.ReleasePirate(k->administrator);
        // Automatic trade stops together with the administrator. The settings per good are not
        // touched here. ExecuteKontorLimits wipes them when it meets a kontor without an
        // administrator.
        k->tradeFlags &= static_cast<uint16_t>(~kKontorAutoTradeBits);
    }
}

void ExecuteKontorAutoTrade(GameCommand& command) {
    const uint32_t value = command.params[2];
    const uint32_t setting = command.params[3];
    // The bound on setting also guards the index into rentLevel, which is the field this command
    // writes.
    if (value >= 5 || setting >= 3) return;
    CKontor* k = KontorOf(command.params[0], command.params[1]);
    if (!k) return;
    k->rentLevel[setting] = static_cast<uint8_t>(value);
}

void ExecuteKontorOption(GameCommand& command) {
    CKontor* k = KontorOf(command.params[0], command.params[1]);
    if (!k) return;
    // The option value is stored as the kontor's guards, without a range check beyond the byte it
    // is read from.
    k->guards = command.GetByte(12);
}

void ExecuteKontorSellMask(GameCommand& command) {
    const uint32_t good = command.params[0];
    // Also keeps the shift below on the bit of an existing good.
    if (good >= static_cast<uint32_t>(kGoodCount)) return;
    CKontor* k = KontorOf(command.GetU16(8), command.GetU16(12));
    if (!k) return;
    if (command.params[3] != 0)
        k->sellMask |= 1u << good;
    else
        k->sellMask &= ~(1u << good);
}

void ExecutePromoteAdministrator(GameCommand& command) {
    const uint32_t record = command.params[0];
    const uint32_t merchant = command.GetU16(8);
    const uint32_t town = command.GetU16(12);
    if (record >= g_FleetManager.pirateCapacity) return;
    CKontor* k = KontorOf(merchant, town);
    // The record in the command must be the administrator of this very kontor, so a stale or wrong
    // index cannot change some other person.
    if (!k || k->administrator != record) return;
    PersonRecord& p = g_FleetManager.pirates[record];
    // The new level is taken as sent, from the low byte of the last word. The wage is set
    // afterwards, in the same order as when an administrator is hired.
    p.skillB = command.GetByte(16);
    p.SetBaseWage();

    PlayerMessage letter;
    letter.type = BRIEFSINN_VERWALTERAUFSTIEG;
    letter.subject = static_cast<uint8_t>(town);
    // Read after the level and wage have been changed, so the letter reports the state after the
    // promotion.
    letter.SetU16(8, static_cast<uint16_t>(k->GetAssignedPersonValue()));
    letter.SetU8(10, p.firstName);
    letter.SetU8(11, p.familyName);
    g_MessageQueue.Post(static_cast<int32_t>(merchant), letter);
}
