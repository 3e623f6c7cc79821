// The tavern, family, mission and letter commands.
#include "commands/handlers/TavernCommands.h"

#include <algorithm>
#include <cstdint>

#include "commands/handlers/HandlerSupport.h"
#include "events/EventQueue.h"
#include "events/LetterLayouts.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "events/ScheduledEvent.h"
#include "fleet/FleetManager.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Random.h"
#include "world/Tavern.h"
#include "world/Town.h"
#include "world/World.h"

using handlers::AddTo;
using handlers::Clamp32;
using handlers::LiveShipAt;
using handlers::MerchantAt;
using handlers::TownAt;

namespace {

// The largest value a signed 16-bit standingAdjust can hold; RaiseStanding stops there.
constexpr int32_t kStandingMax = 32767;
constexpr uint32_t kAccusationDelay = 512;
constexpr uint32_t kAccusationGap = 512;
constexpr uint32_t kAccusationChance = 102; // of 1024
// One of these bits in a town's flags is enough to spare a merchant the accusation over the second
// person in ExecuteTavernPersons.
constexpr uint32_t kTownNoAccusationFlags = 0xE10;
constexpr uint32_t kShallowHarbour = 0x1;
constexpr uint8_t kBurglarAtWork = 1;
constexpr uint8_t kTravellerCounterWrap = 127;
constexpr uint32_t kPirateContractBase = 46080;
// Nine pieces, one bit each. ExecuteBuyMissionMap refuses a larger value, since it would name a
// piece beyond the ninth.
constexpr uint16_t kMapPiecesAll = 0x1FF;
constexpr uint8_t kLetterAnswered = 254;
// Indexes a town's tavernAccusationStamps. Each kind of person has its own stamp, so an accusation
// over the burglar does not hold back one over a captain.
enum StampIndex : uint32_t { STAMP_BURGLAR = 0, STAMP_SECOND_PERSON = 1, STAMP_CAPTAINS = 2 };

// The sum is formed in 32 bits and capped before it is narrowed: 32700 + 256 gives 32767, where a
// plain 16-bit store would turn negative. Only the upper end is capped, so the amount is expected
// to be positive.
void RaiseStanding(CMerchant& m, int32_t amount) {
    m.standingAdjust = static_cast<int16_t>(std::min<int32_t>(m.standingAdjust + amount, kStandingMax));
}
// Money leaves the merchant for "other" costs, or for a trade.
void PayOther(CMerchant& m, int64_t amount) {
    AddTo(m.cash, -amount);
    AddTo(m.totalMiscExpenses, amount);
}
// Unlike PayOther this books the sum under purchases, so the choice between the two decides where
// the cost shows in the merchant's totals.
void PayTrade(CMerchant& m, int64_t amount) {
    AddTo(m.cash, -amount);
    AddTo(m.totalPurchases, amount);
}
void EarnTrade(CMerchant& m, int64_t amount) {
    AddTo(m.cash, amount);
    AddTo(m.totalSales, amount);
}

// Serves for command parameters and for stored mission words alike: a value at or above the
// merchant count means that no merchant is named.
bool HoldsMerchant(uint32_t value) {
    return value < g_World.merchantCount;
}

// A mission event's word array and its count; null when the slot holds no mission.
uint32_t* MissionWords(uint32_t slot, uint16_t& count) {
    // Zeroed before the first return, so a caller that gets null also gets a count that no index
    // can pass.
    count = 0;
    ScheduledEvent* e = g_EventQueue.GetEvent(slot);
    // A slot number kept in a letter or command may by now belong to another kind of event, so the
    // type is checked before its data is read as mission words.
    if (!e || e->type != EREIGNIS_MISSION) return nullptr;
    uint32_t* words = g_EventQueue.GetMissionWords(static_cast<uint16_t>(slot));
    if (words) count = e->U16(MISSION_WORD_COUNT);
    return words;
}

// (base) with its low byte replaced by (now's low byte | bits).
uint32_t WithLowByte(uint32_t base, uint32_t now, uint8_t bits) {
    // With now = 0x1234, base = 0x1434 and bits = 0x80 the result is 0x1400 | 0xB4 = 0x14B4. The
    // upper part comes from base, and the low byte is never below bits.
    return (base & ~0xFFu) | ((now & 0xFFu) | bits);
}

// The accusation the tavern's people bring against a merchant about a town.
ScheduledEvent* RaiseAccusation(uint32_t merchant, uint32_t town) {
    // Bytes 8 and 9 name the accused and the town, and 12 holds the tick of the deed. Byte 10 is
    // not written here; the event is returned so that ExecuteHireBurglar can put the victim there.
    const uint32_t now = g_World.tick;
    ScheduledEvent* e =
        g_EventQueue.Schedule(WithLowByte(now + kAccusationDelay, now, 0x80), EREIGNIS_ANKLAGE);
    if (!e) return nullptr;
    e->SetU8(8, static_cast<uint8_t>(merchant));
    e->SetU8(9, static_cast<uint8_t>(town));
    e->SetU8(11, g_World.merchants[merchant].homeTown);
    e->SetU32(12, now);
    e->SetU8(16, 0);
    e->SetU8(17, 0);
    return e;
}

// Accuses when the drawn value (0..1023) falls below the chance and the town's stamp for the
// person is old enough.
void MaybeAccuse(CTown& town, uint32_t stamp, uint32_t merchant, uint32_t draw) {
    // The draw comes in with the command instead of from a generator here, so the same command
    // leads to the same decision wherever it is run.
    const uint32_t now = g_World.tick;
    if (draw % 1024 >= kAccusationChance) return;
    // With a stamp of 1000, ticks 1000 to 1511 are blocked and 1512 is free again. The second test
    // keeps a stamp that lies ahead of the clock from blocking.
    if (now < town.tavernAccusationStamps[stamp] + kAccusationGap &&
        town.tavernAccusationStamps[stamp] <= now)
        return;
    // The stamp moves only when the event was really scheduled; a failed attempt does not start
    // the waiting time.
    if (RaiseAccusation(merchant, town.index)) town.tavernAccusationStamps[stamp] = now;
}

// The places a tavern purchase is delivered to: the first ship, then the ships of its convoy
// from the convoy's first ship on (other owners' ships skipped).
template <typename Visit> void WalkShipAndConvoy(uint16_t first, uint32_t owner, Visit visit) {
    // The visitor returns true to go on and false to stop. It is also called for convoy ships
    // lying in other towns, so each visitor has to check the town itself.
    CFleetManager& fm = g_FleetManager;
    CShip* ship = LiveShipAt(first);
    if (!ship) return;
    if (!visit(*ship)) return;
    CConvoy* c = fm.GetConvoy(ship->convoy);
    if (!c) return;
    // Bounds the walk by the number of ship slots, so a chain that runs in a circle still ends.
    uint32_t guard = 0;
    for (uint16_t s = c->firstShip; s < fm.shipCapacity && guard++ <= fm.shipCapacity; s = fm.ships[s].next) {
        // The first ship was visited before the loop and usually stands in this chain too; without
        // the test it would be served twice.
        if (s == first || fm.ships[s].owner != owner) continue;
        if (!visit(fm.ships[s])) return;
    }
}

// Days of the current year's months before the date, as the letters show a due date: the day
// in the low 5 bits, the months from the start of the current year above them.
uint16_t LetterDate(uint32_t tick) {
    // With the current year as base, 10 February of the next year gives 12 + 1 = 13 months, so 13
    // * 32 + 10 = 426. A date before the current year counts as month 0 and keeps its day.
    const GameDate d = GetDateFromTick(tick);
    const int32_t months = (static_cast<int32_t>(d.year) - g_World.year) * 12 + (d.month - 1);
    return static_cast<uint16_t>((std::max(months, 0) << 5) | (d.day & 31));
}

// Works on a copy and sets type and subject last, so whatever the payload held in those two fields
// is overwritten and the caller's message stays as it was.
void PostLetter(int32_t target, uint8_t type, uint8_t subject, const PlayerMessage& payload) {
    PlayerMessage letter = payload;
    letter.type = type;
    letter.subject = subject;
    g_MessageQueue.Post(target, letter);
}

// Header bytes 8 and 9 hold the mission's event slot, low byte first, and byte 10 the index of a
// word in that event. Both must match, since one mission can appear in several letters with
// different words.
bool HasTavernMissionLetter(uint32_t merchant, uint16_t key1, uint8_t key2) {
    CMessageQueue& q = g_MessageQueue;
    uint32_t i = g_World.merchants[merchant].letterListHead;
    // The step limit ends the walk even if the next links form a ring; an index outside the queue
    // is the normal end of the list.
    for (uint32_t steps = 0; i < q.GetCapacity() && steps < q.GetCapacity(); ++steps) {
        const PlayerMessage* l = q.GetMessage(i);
        if (l->type == BRIEFSINN_MISSION_KNEIPENTYP) {
            const uint8_t* h = q.GetMissionHeader(i);
            if (h && static_cast<uint16_t>(h[8] | (h[9] << 8)) == key1 && h[10] == key2) return true;
        }
        i = l->next;
    }
    return false;
}

} // namespace

// ---- Delivery orders ----

void ExecuteAcceptDeliveryOrder(GameCommand& command) {
    // Every refusal comes before the first change: the town needs a free order place before the
    // event is scheduled, because an event without a place would not be listed in the town.
    CWorld& w = g_World;
    const uint32_t townIndex = command.GetByte(4);
    const uint32_t good = command.GetByte(5);
    const uint32_t due = command.params[1];
    const uint32_t merchant = command.GetByte(18);
    CTown* town = TownAt(townIndex);
    if (!town || good >= static_cast<uint32_t>(kGoodCount) || due <= w.tick) return;
    uint16_t* slot = nullptr;
    for (uint16_t& s : town->deliveryOrders)
        if (!slot && s == INDEX_NONE) slot = &s;
    if (!slot) return;
    uint16_t index = INDEX_NONE;
    ScheduledEvent* e = g_EventQueue.Schedule(due, EREIGNIS_LIEFERUNG, &index);
    if (!e) return;
    // Command bytes 4 to 19 become event bytes 8 to 23, and ExecuteDeliveryOrderGoods relies on
    // this shift: town at 8, good at 9, amount owed at 16, price per unit at 20, merchant at 22,
    // payment mark at 23.
    for (uint32_t k = 0; k < 16; ++k)
        e->SetU8(8 + k, command.GetByte(4 + k));
    *slot = index;
    // Without a valid merchant the order still stands; only the letter is left out.
    if (HoldsMerchant(merchant)) {
        PlayerMessage p;
        p.SetU8(8, command.GetByte(6));
        p.SetU8(9, command.GetByte(7));
        p.SetU16(10, static_cast<uint16_t>(good));
        p.SetU16(12, command.GetU16(14));
        p.SetU16(14, LetterDate(due));
        PostLetter(static_cast<int32_t>(merchant), BRIEFSINN_LIEFERUNG, static_cast<uint8_t>(townIndex), p);
    }
    // Clears every league slot that offers this town, not just the first match.
    for (LeagueSlot& offer : w.leagueSlots)
        if (offer.a == townIndex) {
            offer.a = 255;
            offer.b = 255;
            offer.d = 0;
        }
}

// Hands over goods for an order made by ExecuteAcceptDeliveryOrder, first from the merchant's
// ships lying in the town, then from his kontor. Partial deliveries are allowed and lower the
// amount owed.
void ExecuteDeliveryOrderGoods(GameCommand& command) {
    CWorld& w = g_World;
    const uint32_t merchant = command.params[0];
    const uint32_t slot = command.params[2];
    CMerchant* m = MerchantAt(merchant);
    ScheduledEvent* e = g_EventQueue.GetEvent(slot);
    // The slot comes from the command, so it must still hold a delivery, and one of this very
    // merchant, before its fields are trusted as an order.
    if (!m || !e || e->type != EREIGNIS_LIEFERUNG || e->U8(22) != merchant) return;
    const uint32_t townIndex = e->U8(8);
    const uint32_t good = e->U8(9);
    CTown* town = TownAt(townIndex);
    if (!town || good >= static_cast<uint32_t>(kTradeGoodCount)) return;
    const int32_t unit = GetSaleUnit(good);
    // Counted in sale units, while cargo and stock are counted in the smaller unit. The cap at the
    // amount owed keeps the subtraction further down from going below zero.
    uint32_t rest = std::min<uint32_t>(command.params[3], e->U16(16));
    uint32_t given = 0;
    CFleetManager& fm = g_FleetManager;
    uint32_t guard = 0;
    for (uint16_t s = m->firstShip; rest > 0 && s < fm.shipCapacity && guard++ <= fm.shipCapacity;
         s = fm.ships[s].nextOfOwner) {
        CShip& ship = fm.ships[s];
        if (ship.state >= SHIP_SHORT_FORM || ship.currentTown != townIndex ||
            (ship.state != SHIP_IDLE && ship.state != SHIP_WAITING))
            continue;
        // Only whole sale units leave the ship: with a unit of 10, a cargo of 25 and a rest of 5,
        // n is 2, so 20 are taken and 5 stay aboard. A negative cargo counts as empty.
        const uint32_t n =
            std::min<uint32_t>(rest, static_cast<uint32_t>(std::max(ship.cargo[good], 0) / unit));
        if (n == 0) continue;
        ship.cargo[good] -= static_cast<int32_t>(n) * unit;
        ship.RecalcLoad();
        ship.SetFlags(SHIPCHG_CARGO);
        rest -= n;
        given += n;
    }
    if (rest > 0)
        if (CKontor* k = w.GetOrCreateKontor(merchant, townIndex, false)) {
            const uint32_t n =
                std::min<uint32_t>(rest, static_cast<uint32_t>(std::max(k->goods.stock[good], 0) / unit));
            k->goods.stock[good] -= static_cast<int32_t>(n) * unit;
            rest -= n;
            given += n;
        }
    // Nothing was found to hand over, so the order and the merchant's money stay untouched.
    if (given == 0) return;
    const uint16_t owed = static_cast<uint16_t>(e->U16(16) - given);
    e->SetU16(16, owed);
    // Money is paid here only when byte 23 is zero, and then for the units given now, so partial
    // deliveries are each paid in their turn.
    if (e->U8(23) == 0) EarnTrade(*m, static_cast<int64_t>(given) * e->U16(20));
    // A filled order gives its place in the town back for ExecuteAcceptDeliveryOrder to use. The
    // event itself stays in the queue with nothing owed.
    if (owed == 0)
        for (uint16_t& s : town->deliveryOrders)
            if (s == slot) s = INDEX_NONE;
}

// ---- The surplus trader and the weapons dealer ----

void ExecuteTavernTraderBuy(GameCommand& command) {
    // The price is for the whole lot, not per unit. The goods go to a ship and its convoy, or to
    // the kontor when the command names no live ship.
    CWorld& w = g_World;
    const int32_t price = static_cast<int32_t>(command.params[1]);
    const uint32_t units = command.GetU16(12);
    const uint16_t firstShip = command.GetU16(14);
    const uint32_t seller = command.GetByte(16);
    const uint32_t buyer = command.GetByte(17);
    const uint32_t good = command.GetByte(18);
    const uint32_t townIndex = command.GetByte(19);
    CMerchant* m = MerchantAt(buyer);
    CTown* town = TownAt(townIndex);
    if (!m || !town || good >= static_cast<uint32_t>(kTradeGoodCount) || units == 0 || price < 0 ||
        m->cash < price)
        return;
    CShip* first = LiveShipAt(firstShip);
    // The goods go aboard only where the ship lies and belongs to the buyer.
    if (first && (first->owner != buyer || first->currentTown != townIndex)) return;
    CKontor* kontor = first ? nullptr : w.GetOrCreateKontor(buyer, townIndex, false);
    if (!first && !kontor) return;
    const int32_t unit = GetSaleUnit(good);
    const int64_t amount = static_cast<int64_t>(units) * unit;
    // Price for one of the smaller units, used for the average price of the goods. The earlier
    // test for zero units keeps the divisor from being zero.
    const float unitPrice = static_cast<float>(price) / static_cast<float>(amount);
    int64_t delivered = 0;
    if (first) {
        int64_t rest = amount;
        WalkShipAndConvoy(firstShip, buyer, [&](CShip& s) {
            if (s.currentTown != townIndex) return true;
            // Free room is rounded down to whole sale units: with a unit of 10, room for 37 takes
            // 30.
            const int64_t room = static_cast<int64_t>(std::max(s.RecalcLoad(), 0)) / unit * unit;
            const int64_t n = std::min(room, rest);
            if (n > 0) {
                s.AddCargoAtUnitPrice(static_cast<uint8_t>(good), static_cast<int32_t>(n), unitPrice);
                s.RecalcLoad();
                rest -= n;
                delivered += n;
            }
            return rest > 0;
        });
    } else {
        kontor->AddStock(good, static_cast<int32_t>(amount), unitPrice);
        delivered = amount;
    }
    // The buyer pays for what went aboard, not for what found no room.
    const int32_t charged = delivered >= amount ? price : static_cast<int32_t>(price * delivered / amount);
    PayTrade(*m, charged);
    town->goods.stock[good] =
        Clamp32(std::max<int64_t>(static_cast<int64_t>(town->goods.stock[good]) - delivered, 0));
    // The seller is credited exactly what the buyer paid; when the seller byte names no merchant,
    // nobody is credited.
    if (CMerchant* s = MerchantAt(seller)) EarnTrade(*s, charged);
    // Zero is not the same as TAVERN_FREE: the trader case in ExecuteTavernPersons neither binds
    // nor releases a trader at zero, so a completed sale is not offered again through it.
    if (town->surplusTrader == buyer) town->surplusTrader = 0;
}

// Weapons are counted whole in the command and in tens in cargo and stock, so one weapon is 10 in
// a store. The price is for one whole weapon.
void ExecuteWeaponsDealer(GameCommand& command) {
    CWorld& w = g_World;
    const int32_t price = static_cast<int32_t>(command.params[0]);
    int32_t weapons = static_cast<int32_t>(command.params[1]);
    const uint32_t townIndex = command.GetByte(12);
    const uint32_t merchant = command.GetByte(13);
    const uint32_t weapon = command.GetByte(14);
    const bool buy = command.GetByte(15) != 0;
    const uint16_t firstShip = command.GetU16(16);
    CTown* town = TownAt(townIndex);
    CMerchant* m = MerchantAt(merchant);
    if (weapons < 1 || !town || !m || weapon >= HAND_WEAPON_COUNT) return;
    // The price came from the dealer's screen on one machine: it must lie on the dealer's curve.
    const WeaponsDealerRates& r = g_WeaponsDealerRates[weapon];
    if (buy ? (price < r.sellFloor || price > r.sellBase) : (price < r.buyFloor || price > r.buyBase)) return;
    CShip* first = LiveShipAt(firstShip);
    if (first && (first->owner != merchant || first->currentTown != townIndex)) return;
    CKontor* kontor = first ? nullptr : w.GetOrCreateKontor(merchant, townIndex, false);
    if (!first && !kontor) return;
    const uint32_t good = GOOD_SWORD + weapon;
    RaiseStanding(*m, 25);

    // Trades with one store, a ship's or the kontor's. The count of weapons still wanted is shared
    // between calls and lowered by each, so the convoy's next ship continues with the rest. A
    // negative room means no limit.
    auto trade = [&](int32_t& stock, float& average, int32_t room) {
        if (buy) {
            int32_t a = room < 0 ? weapons : std::min(weapons, room / 10);
            // The purchase shrinks to what the cash covers: with 250 in cash, a price of 100 and 5
            // wanted, a becomes 2. Cash below 1 buys nothing and never reaches the division.
            if (m->cash < 1)
                a = 0;
            else if (static_cast<int64_t>(m->cash) < static_cast<int64_t>(a) * price)
                a = m->cash / price;
            int32_t n = a * 10;
            if (n > 0) town->TakeWeapons(weapon, n);
            if (n > 0) {
                // Cost, average and remaining count are all worked out from n as it stands after
                // TakeWeapons, not from the a first asked for.
                const int64_t cost = static_cast<int64_t>(n) * price / 10;
                PayTrade(*m, cost);
                const int64_t held = std::max(stock, 0);
                // Average weighted by amount: 20 held at 5 plus 10 bought for 80 gives (80 + 100)
                // / 30 = 6. It must be computed before the stock is raised, since held is the old
                // amount.
                average =
                    static_cast<float>((static_cast<double>(cost) + static_cast<double>(held) * average) /
                                       static_cast<double>(held + n));
                AddTo(stock, n);
                weapons -= n / 10;
            } else {
                weapons = 0;
            }
        } else {
            // Only whole weapons are sold: a stock of 47 yields 4 weapons, so 40 leave and 7 stay.
            // The average price of the rest does not change.
            const int32_t a = std::min(weapons, std::max(stock, 0) / 10);
            const int32_t n = a * 10;
            AddTo(town->goods.stock[good], n);
            stock -= n;
            EarnTrade(*m, static_cast<int64_t>(a) * price);
            weapons -= a;
        }
    };
    if (first) {
        WalkShipAndConvoy(firstShip, merchant, [&](CShip& s) {
            if (s.currentTown != townIndex) return true;
            // RecalcLoad is used here for the free room it returns and is run again after the
            // trade, because the cargo it is based on has changed.
            trade(s.cargo[good], s.avgPrice[good], std::max(s.RecalcLoad(), 0));
            s.RecalcLoad();
            s.SetFlags(SHIPCHG_CARGO);
            return weapons > 0;
        });
    } else {
        trade(kontor->goods.stock[good], kontor->averagePrice[good], -1);
    }
}

// ---- Captains, burglar and persons ----

void ExecuteHirePirateCaptain(GameCommand& command) {
    // The ship leaves its owner for good: it passes to no merchant, with the pirate as captain. It
    // must lie idle or waiting and have no captain yet.
    CWorld& w = g_World;
    CFleetManager& fm = g_FleetManager;
    const uint32_t record = command.params[0];
    CShip* ship = LiveShipAt(command.params[1]);
    if (!ship || record >= fm.pirateCapacity) return;
    if (ship->state != SHIP_IDLE && ship->state != SHIP_WAITING) return;
    CMerchant* owner = MerchantAt(ship->owner);
    if (!owner || (owner->aiKind & 4) || fm.GetPerson(ship->captain)) return;
    // The pirates take no ship worn down to a fifth of its strength.
    if (ship->maxCondition <= 0 || static_cast<int64_t>(ship->condition) * 100 / ship->maxCondition <= 20)
        return;
    CTown* town = TownAt(ship->currentTown);
    // RemoveCaptain is both the last check and the first change: it fails when the pirate is not
    // in this town, so it must come after all other refusals.
    if (!town || !town->RemoveCaptain(static_cast<uint16_t>(record))) return;
    const uint16_t shipIndex = static_cast<uint16_t>(command.params[1]);
    const uint8_t townIndex = ship->currentTown;
    ship->captain = static_cast<uint16_t>(record);
    RaiseStanding(*owner, 256);
    fm.ChangeShipOwner(shipIndex, MERCHANT_NONE, 0, 0, townIndex);
    // Fetched again by index after the change of owner, so the lines below do not depend on the
    // earlier pointer.
    ship = &fm.ships[shipIndex];
    // One more than the parameter says, added in 64 bits so the largest parameter cannot wrap to
    // zero. With 20 wanted and 12 hireable, 12 join.
    const int64_t wanted = static_cast<int64_t>(command.params[2]) + 1;
    const int64_t hireable = std::max<int32_t>(ship->HireableSailors(), 0);
    ship->crew = static_cast<uint16_t>(std::min<int64_t>(ship->crew + std::min(wanted, hireable), 0xFFFF));
    ship->RecalcLoad();
    ship->SetTargetTown(static_cast<uint8_t>(command.params[3]));
    CRandom rng;
    // Seeded from the game tick, so the contract's length is the same wherever the command is run
    // at that tick.
    rng.SetSeed(w.tick);
    // The ship keeps its pirate contract's end in the stamp it otherwise sets when entering port.
    ship->departureTick = w.tick + (rng.Next() % 180) * 256 + kPirateContractBase;
}

void ExecuteHireBurglar(GameCommand& command) {
    CWorld& w = g_World;
    const int32_t fee = static_cast<int32_t>(command.params[0]);
    const uint32_t delayBits = command.GetU16(8);
    const uint32_t townIndex = command.GetU16(10);
    const uint32_t employer = command.GetU16(12);
    const uint32_t victim = command.GetU16(14);
    const bool caught = command.GetByte(16) != 0;
    CTown* town = TownAt(townIndex);
    if (!town) return;
    uint8_t& b = town->burglar;
    const bool heldByEmployer = b == employer;
    CMerchant* E = MerchantAt(employer);
    CMerchant* V = MerchantAt(victim);
    if (!E || !V || (V->aiKind & 4)) {
        if (!heldByEmployer) b = TAVERN_FREE;
        return;
    }
    if (b != employer && b != TAVERN_FREE) return;
    // A victim without a kontor in this town offers nothing to break into, so the burglar is
    // released.
    if (!w.GetOrCreateKontor(victim, townIndex, false)) {
        b = TAVERN_FREE;
        return;
    }
    // A fee that is not there cannot be paid, and the burglar takes nothing below his price:
    // he waits for a better offer.
    if (fee < 0 || E->cash < fee || fee < TavernBurglaryPrice(V->companyValue)) return;
    const uint32_t now = w.tick;
    // The low three bits give the days, raised to at least 3: values 0 to 3 give 3 days, 7 gives
    // 7.
    const uint32_t days = std::max<uint32_t>(delayBits % 8, 3);
    ScheduledEvent* e =
        g_EventQueue.Schedule(WithLowByte(now, now, 0xFA) + days * TICKS_PER_DAY, EREIGNIS_EINBRECHER);
    if (!e) return;
    e->SetU16(8, static_cast<uint16_t>(delayBits));
    e->SetU8(10, static_cast<uint8_t>(employer));
    e->SetU8(11, static_cast<uint8_t>(townIndex));
    e->SetU8(12, static_cast<uint8_t>(victim));
    // The fee is taken only once the event exists, so a failed schedule costs the employer
    // nothing.
    PayOther(*E, fee);
    b = kBurglarAtWork;
    RaiseStanding(*E, 256);
    RaiseStanding(*E, 256);
    // Whether he is caught was settled when the command was made. The accusation names the
    // employer, and byte 10 adds the victim.
    if (caught)
        if (ScheduledEvent* a = RaiseAccusation(employer, townIndex))
            a->SetU8(10, static_cast<uint8_t>(victim));
}

void ExecuteTavernPersons(GameCommand& command) {
    CWorld& w = g_World;
    CFleetManager& fm = g_FleetManager;
    // The meaning of the key depends on the kind of person in the last parameter. A merchant value
    // that names no merchant turns binding into release.
    const uint32_t key = command.params[0];
    const uint32_t merchant = command.params[1];
    CTown* town = TownAt(command.params[2]);
    const bool valid = HoldsMerchant(merchant);
    const uint8_t mb = valid ? static_cast<uint8_t>(merchant) : TAVERN_FREE;
    // Every person lives in a town's tavern; a town that is not there has nobody to bind.
    switch (command.params[3]) {
    case TAVERN_KEY_TRADER:
    case TAVERN_KEY_TRAVELLER: {
        if (!town) return;
        uint8_t& p = command.params[3] == TAVERN_KEY_TRADER ? town->surplusTrader : town->tavernPerson;
        // First come, first served: a person already bound keeps his merchant. A release leaves
        // zero alone, the value set when the trader's or traveller's business is done.
        if (valid) {
            if (p == TAVERN_FREE) p = mb;
        } else if (p != 0) {
            p = TAVERN_FREE;
        }
        return;
    }
    case TAVERN_KEY_CAPTAIN:
    case TAVERN_KEY_CAPTAIN_WATCHED: {
        // The low 16 bits of the key are the captain's record; in the watched case the upper bits
        // carry the draw for the accusation.
        PersonRecord* r = fm.GetPerson(key & 0xFFFF);
        if (!r) return;
        if (!valid) {
            r->merchant = TAVERN_FREE;
            return;
        }
        // A captain held by another merchant stays with him; the same merchant may bind him again,
        // which can lead to another draw.
        if (r->merchant != TAVERN_FREE && r->merchant != merchant) return;
        r->merchant = mb;
        if (command.params[3] == TAVERN_KEY_CAPTAIN_WATCHED && town)
            MaybeAccuse(*town, STAMP_CAPTAINS, merchant, (key >> 16) % 1024);
        return;
    }
    case TAVERN_KEY_SECOND_PERSON:
    case TAVERN_KEY_BURGLAR: {
        if (!town) return;
        const bool burglar = command.params[3] == TAVERN_KEY_BURGLAR;
        uint8_t& p = burglar ? town->burglar : town->weaponsDealer;
        if (!valid) {
            p = TAVERN_FREE;
            return;
        }
        if (p != TAVERN_FREE && p != merchant) return;
        p = mb;
        // The alderman, the town's lord mayor and towns with one of the marked flags are spared
        // here. With the burglar there is no such exception.
        if (!burglar &&
            (w.alderman == merchant || town->lordMayor == merchant || (town->flags & kTownNoAccusationFlags)))
            return;
        MaybeAccuse(*town, burglar ? STAMP_BURGLAR : STAMP_SECOND_PERSON, merchant, key % 1024);
        return;
    }
    case TAVERN_KEY_MISSION_ENTRY: {
        uint16_t count = 0;
        uint32_t* words = MissionWords(key & 0xFFFF, count);
        // The key packs two numbers: the event slot in the low 16 bits and the word index above
        // them, so 0x00030012 means word 3 of slot 0x12.
        const uint32_t index = key >> 16;
        if (!words || index >= count) return;
        if (!valid)
            words[index] = 0xFFFFFFFFu;
        else if (!HoldsMerchant(words[index]))
            words[index] = merchant;
        return;
    }
    // Lets go of everything this merchant holds in the town's tavern: the four single persons, the
    // captains in the town's chain and his entries in tavern missions. What others hold is left
    // alone.
    case TAVERN_KEY_RELEASE_ALL: {
        if (!town || !valid) return;
        for (uint8_t* p : {&town->burglar, &town->weaponsDealer, &town->surplusTrader, &town->tavernPerson})
            if (*p == merchant) *p = TAVERN_FREE;
        uint32_t guard = 0;
        for (uint16_t r = town->captainHead; r < fm.pirateCapacity && guard++ <= fm.pirateCapacity;
             r = fm.pirates[r].next)
            if (fm.pirates[r].merchant == merchant) fm.pirates[r].merchant = TAVERN_FREE;
        CMessageQueue& q = g_MessageQueue;
        uint32_t from = w.merchants[merchant].letterListHead;
        for (uint32_t steps = 0; steps < q.GetCapacity(); ++steps) {
            const uint16_t letter = q.FindTavernMission(from, static_cast<uint8_t>(town->index));
            if (letter >= q.GetCapacity()) break;
            if (const uint8_t* h = q.GetMissionHeader(letter)) {
                uint16_t count = 0;
                uint32_t* words = MissionWords(static_cast<uint16_t>(h[8] | (h[9] << 8)), count);
                if (words && h[10] < count && words[h[10]] == merchant) words[h[10]] = 0xFFFF;
            }
            // The search goes on behind the letter just found; starting again at the head would
            // find the same one each time.
            from = q.GetMessage(letter)->next;
        }
        return;
    }
    default:
        return;
    }
}

// ---- Travellers, missions and maps ----

void ExecuteSendTraveller(GameCommand& command) {
    CWorld& w = g_World;
    const uint16_t shipIndex = command.GetU16(4);
    const uint16_t fare = command.GetU16(6);
    const uint32_t arrival = command.params[1];
    const uint32_t townIndex = command.GetByte(12);
    const uint32_t destination = command.GetByte(13);
    CTown* town = TownAt(townIndex);
    if (!town) return;
    CShip* ship = LiveShipAt(shipIndex);
    CTown* dest = TownAt(destination);
    // Without ship, destination or owner the journey cannot take place, so the person is released
    // for others.
    if (!ship || !dest || !HoldsMerchant(ship->owner)) {
        town->tavernPerson = TAVERN_FREE;
        return;
    }
    // Only ship types whose low two bits are 0 or 1 can reach such a town. The refusal leaves the
    // traveller bound to his merchant.
    if ((dest->flags & kShallowHarbour) && (ship->type & 3) > 1) return;
    ScheduledEvent* e = g_EventQueue.Schedule(w.tick + 4, EREIGNIS_REISENDER);
    if (!e) return;
    e->SetU16(8, shipIndex);
    e->SetU8(10, static_cast<uint8_t>(townIndex));
    e->SetU8(11, static_cast<uint8_t>(destination));
    e->SetU16(12, fare);
    e->SetU32(16, arrival);
    // Set only after the event was scheduled. Zero marks him as departed, and a later release in
    // ExecuteTavernPersons does not bring him back.
    town->tavernPerson = 0;
    PlayerMessage p;
    TravellerLetter trip;
    trip.date = LetterDate(arrival);
    trip.destination = static_cast<uint16_t>(destination);
    trip.fare = fare;
    trip.ship = shipIndex;
    trip.WriteTo(p);
    PostLetter(ship->owner, BRIEFSINN_REISENDER_START, static_cast<uint8_t>(townIndex), p);
    // The counter is a 7-bit count of the travellers the ship has carried.
    ship->ticker = ship->ticker >= kTravellerCounterWrap ? 0 : static_cast<uint8_t>(ship->ticker + 1);
    ship->SetFlags(SHIPCHG_CARGO);
}

void ExecuteTravellerShip(GameCommand& command) {
    const uint16_t shipIndex = command.GetU16(4);
    const uint32_t townIndex = command.GetByte(12);
    const uint32_t slot = command.GetU16(14);
    CShip* ship = LiveShipAt(shipIndex);
    if (!TownAt(townIndex) || !ship || !TownAt(command.GetByte(13)) || !HoldsMerchant(ship->owner)) return;
    // Yields the index of the mission word that belongs to the letter, negative when there was
    // none. The ship's index is then written into that word, but only if the mission still exists.
    const int32_t index = g_MessageQueue.TakeMissionTravellerLetter(
        ship->owner, static_cast<uint8_t>(townIndex), static_cast<uint16_t>(slot));
    uint16_t count = 0;
    uint32_t* words = MissionWords(slot, count);
    if (words && index >= 0 && static_cast<uint32_t>(index) < count) words[index] = shipIndex;
}

void ExecuteBuyMissionMap(GameCommand& command) {
    const uint32_t merchant = command.params[0];
    const int32_t price = static_cast<int32_t>(command.params[2]);
    // One parameter holds both: the town in the low 5 bits and the pieces above them. 16359 is 511
    // * 32 + 7, all nine pieces in town 7.
    const uint32_t pieces = command.params[3] / 32;
    CMerchant* m = MerchantAt(merchant);
    // A map is bought with money that is there, and only pieces that exist.
    if (!m || price < 0 || m->cash < price || pieces > kMapPiecesAll) return;
    g_MessageQueue.BuyMissionMap(merchant, command.params[1], price, static_cast<uint16_t>(pieces));
    if (CTown* town = TownAt(command.params[3] & 31)) town->traveller = TAVERN_FREE;
}

void ExecuteMissionEntry(GameCommand& command) {
    uint16_t count = 0;
    uint32_t* words = MissionWords(command.params[0], count);
    if (!words || command.params[1] >= count) return;
    // The word is written whether or not the letter is still there; the letter only decides if its
    // header bytes 4 to 7 are cleared.
    words[command.params[1]] = command.params[2];
    const PlayerMessage* l = g_MessageQueue.GetMessage(command.params[3]);
    // Relies on the mission letter types standing next to each other in their enumeration; a type
    // inserted between them would be treated as a mission letter too.
    if (l && l->type >= BRIEFSINN_MISSION_OEFFENTLICH && l->type <= BRIEFSINN_MISSION_UNSICHTBARE)
        if (uint8_t* h = g_MessageQueue.GetMissionHeader(command.params[3])) std::fill(h + 4, h + 8, 0);
}

void ExecuteTavernMission(GameCommand& command) {
    const uint32_t merchant = command.params[3];
    if (!HoldsMerchant(merchant)) return;
    const uint16_t key1 = static_cast<uint16_t>(command.params[0]);
    const uint8_t b = command.GetByte(8);
    const uint8_t a = command.GetByte(9);
    // The merchant must still hold the letter for this event slot and word. This also stops a
    // repeated command, since the first run removes the letter.
    if (!HasTavernMissionLetter(merchant, key1, b)) return;
    g_MessageQueue.RemoveTavernMission(merchant, key1, b);
    uint16_t count = 0;
    uint32_t* words = MissionWords(command.params[0], count);
    if (!words) return;
    if (a < count) {
        // The first word must already name some merchant before it is passed to this one;
        // otherwise neither word is changed. An index at or above the count skips its write.
        if (!HoldsMerchant(words[a])) return;
        words[a] = merchant;
    }
    if (b < count) words[b] = command.params[2];
}

void ExecuteScheduleBurglary(GameCommand& command) {
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick + command.GetU16(18), EREIGNIS_NORMALEINBRUCH);
    if (!e) return;
    // Command bytes 4 to 19 go to event bytes 8 to 23, so the delay read from bytes 18 and 19 also
    // ends up in the event.
    for (uint32_t k = 0; k < 16; ++k)
        e->SetU8(8 + k, command.GetByte(4 + k));
}

// ---- Family ----

void ExecuteFixWedding(GameCommand& command) {
    CWorld& w = g_World;
    // The low byte is cut off, and the event, its stored tick and the letter all use this rounded
    // value, so they agree on the date.
    const uint32_t tick = command.params[0] & ~0xFFu;
    if (command.params[0] <= w.tick) return;
    ScheduledEvent* e = g_EventQueue.Schedule(tick, EREIGNIS_SPIELERHEIRAT);
    if (!e) return;
    e->SetU32(8, tick);
    e->SetU16(12, command.GetU16(8));
    for (uint32_t k = 0; k < 8; ++k)
        e->SetU8(14 + k, command.GetByte(10 + k));
    const uint32_t merchant = command.GetByte(17);
    if (CMerchant* m = MerchantAt(merchant)) {
        // Open suitor letters are closed before the new letter is posted, so none can be answered
        // once the date stands.
        g_MessageQueue.CloseSuitorLetters(m->letterListHead);
        PlayerMessage p;
        WeddingDateLetter wedding;
        wedding.homeTown = m->homeTown;
        wedding.brideFirst = command.GetByte(12);
        wedding.brideFamily = command.GetByte(13);
        wedding.tick = tick;
        wedding.WriteTo(p);
        PostLetter(static_cast<int32_t>(merchant), BRIEFSINN_HEIRATDATUM, command.GetByte(14), p);
    }
}

void ExecuteMatchmakerAnswer(GameCommand& command) {
    CWorld& w = g_World;
    // Read as 16 bits, so it lies between 0 and 65535 and needs no test for a negative price.
    const int32_t price = command.GetU16(4);
    const uint32_t letter = command.GetU16(6);
    const uint32_t merchant = command.GetByte(15);
    const uint32_t townIndex = command.GetByte(16);
    const bool accept = command.GetByte(19) != 0;
    CMerchant* m = MerchantAt(merchant);
    // The matchmaker is paid with money that is there.
    if (!m || m->cash < price) return;
    if (accept && !TownAt(townIndex)) return;
    PayOther(*m, price);
    if (accept) {
        const uint32_t d = w.GetTownDistance(m->homeTown, townIndex);
        ScheduledEvent* e =
            g_EventQueue.Schedule(w.tick + (d < 56 ? d / 8 + 2 : 8) * TICKS_PER_DAY, EREIGNIS_NEUEBRAUT);
        if (e)
            for (uint32_t k = 0; k < 16; ++k)
                e->SetU8(8 + k, command.GetByte(4 + k));
    } else {
        // The matchmaker thanks for the price by the names his first letter gave.
        MatchmakerLateLetter late;
        late.first = command.GetByte(17);
        late.family = command.GetByte(18);
        late.price = static_cast<uint16_t>(price);
        PlayerMessage p;
        late.WriteTo(p);
        PostLetter(static_cast<int32_t>(merchant), BRIEFSINN_WERBER_ZUSPAET, static_cast<uint8_t>(townIndex),
                   p);
    }
    // Done after either answer. The letter number comes from the command, so the type is checked
    // before the field is cleared in what might be another letter.
    if (PlayerMessage* l = g_MessageQueue.GetMessage(letter))
        if (l->type == BRIEFSINN_WERBER_1STBRIEF) l->SetU16(14, 0);
}

void ExecuteChildBirth(GameCommand& command) {
    CWorld& w = g_World;
    CFleetManager& fm = g_FleetManager;
    const uint32_t merchant = command.GetByte(4);
    CMerchant* m = MerchantAt(merchant);
    if (!m || !TownAt(m->spouseTown)) return;
    // Signed 64-bit, so subtracting the interval early in the game gives a negative number instead
    // of wrapping to a huge one.
    const int64_t now = w.tick;
    if (m->familyNotBefore >= now || now - CHILD_INTERVAL_TICKS < m->lastChildTick) return;
    uint32_t guard = 0;
    // Checks the birth ticks of the children themselves: one child younger than the interval is
    // enough to refuse the birth.
    for (uint16_t c = m->firstChild; c < fm.pirateCapacity && guard++ <= fm.pirateCapacity;
         c = fm.pirates[c].next)
        if (now < static_cast<int64_t>(fm.pirates[c].birthTick) + CHILD_INTERVAL_TICKS) return;
    const uint16_t r = fm.CreatePirate(1);
    PersonRecord* p = fm.GetPerson(r);
    if (!p) return;
    // Looked up again after the new record was created, so nothing below depends on the pointer
    // taken before.
    m = MerchantAt(merchant);
    p->firstName = command.GetByte(5);
    p->familyName = m->familyName;
    p->birthTick = w.tick;
    p->activity = command.GetByte(6);
    p->skillA = command.GetByte(7);
    p->skillB = command.GetByte(8);
    p->skillC = command.GetByte(9);
    p->merchant = TAVERN_FREE;
    // The child goes to the front of the chain, newest first. Its own link must be set before the
    // head is replaced, or the older children would be lost.
    p->next = m->firstChild;
    m->firstChild = r;
    m->childCount = static_cast<uint8_t>(std::min<uint32_t>(m->childCount + 1u, 255));
    // Only merchants with aiKind 0 get the letter; the child is entered for the others as well.
    if (m->aiKind == 0) {
        PlayerMessage l;
        l.SetU8(8, command.GetByte(5));
        PostLetter(static_cast<int32_t>(merchant), BRIEFSINN_KIND, m->homeTown, l);
    }
}

// ---- Letters ----

void ExecuteLetterRead(GameCommand& command) {
    // Both indices are checked before the queue is touched, the merchant against the merchant
    // count and the letter against the queue's capacity.
    if (!HoldsMerchant(command.params[0]) || command.params[1] >= g_MessageQueue.GetCapacity()) return;
    g_MessageQueue.MarkRead(command.params[0], command.params[1]);
}

void ExecuteLetterDelete(GameCommand& command) {
    if (!HoldsMerchant(command.params[0]) || command.params[1] >= g_MessageQueue.GetCapacity()) return;
    g_MessageQueue.Delete(static_cast<int32_t>(command.params[0]), command.params[1]);
}

void ExecuteLetterOptions(GameCommand& command) {
    const uint32_t merchant = command.GetU16(4);
    if (!HoldsMerchant(merchant)) return;
    // Eight option bytes from command bytes 6 to 13; byte 14 is passed on separately as the last
    // argument.
    uint8_t options[8];
    for (uint32_t k = 0; k < 8; ++k)
        options[k] = command.GetByte(6 + k);
    g_MessageQueue.SetLetterOptions(options, merchant, command.GetByte(14));
}

void ExecuteLettersExpire(GameCommand& command) {
    if (!HoldsMerchant(command.params[0])) return;
    // Compacting is optional and comes first, so the expiry works on the queue as Compact left it.
    if (command.params[1]) g_MessageQueue.Compact();
    g_MessageQueue.ExpireMessages(command.params[0]);
}

// Lays the bytes out as ExecuteFixWedding reads them: bytes[2] and bytes[3] are the bride's names,
// bytes[4] the subject of the letter and bytes[7] the merchant. The array must hold eight values.
GameCommand MakeFixWeddingCommand(uint32_t tick, uint16_t spouseAgeDays, const uint8_t bytes[8]) {
    GameCommand c = command_detail::Make(CMD_FIX_WEDDING, tick);
    c.SetU16(8, spouseAgeDays);
    for (uint32_t k = 0; k < 8; ++k)
        c.SetByte(10 + k, bytes[k]);
    return c;
}
