// The plunder of a town by the prince's army or by raiders who beat its defence at sea.
#include <algorithm>
#include <array>
#include <cstdint>

#include "events/LetterLayouts.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "fleet/FleetManager.h"
#include "fleet/PrinceRelations.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr uint32_t kPlunderGoods = 20;
constexpr uint32_t kPlunderPauseDays = 14;
constexpr int64_t kArmySpace = 20000;
constexpr uint32_t kNoLimit = 0xFFFFFFFFu;

// Goods 0..19 by base price, dearest first; equal prices keep index order.
std::array<uint8_t, kPlunderGoods> PlunderOrder() {
    std::array<uint8_t, kPlunderGoods> order{};
    for (uint8_t g = 0; g < kPlunderGoods; ++g)
        order[g] = g;
    std::stable_sort(order.begin(), order.end(),
                     [](uint8_t a, uint8_t b) { return GetBasePrice(a) > GetBasePrice(b); });
    return order;
}

// Where the booty goes: the convoy's ships one after the other, or the army's fixed room.
struct BootyHold {
    uint16_t convoy = CONVOY_NONE;
    uint16_t ship = SHIP_NONE;
    int64_t space = 0;
    bool took = false;
    bool full = false;

    bool Army() const { return convoy == CONVOY_NONE; }
    // The army has no ships to run out of; a convoy is done once ship is SHIP_NONE, which Take
    // sets for an index without a ship.
    bool Empty() const { return !Army() && ship == SHIP_NONE; }
    CShip* Ship() const { return Army() ? nullptr : g_FleetManager.GetShip(ship); }

    void Take(uint16_t s) {
        ship = s;
        took = full = false;
        const CShip* sh = Ship();
        if (!sh) {
            ship = SHIP_NONE;
            space = 0;
            return;
        }
        space = std::max<int64_t>(0, int64_t{sh->capacity} - sh->fixedLoad - sh->load);
    }
    // After a kontor or the town: a ship that took something is weighed again; a full one
    // hands over to the next ship of the convoy. True when another ship took over.
    bool Advance() {
        // Weighs the ship before leaving it, since PlunderStock changes the cargo without touching
        // its load. The army has no ship and gets false, which ends the repeat over the town's
        // goods.
        CShip* sh = Ship();
        if (!sh) return false;
        if (took) {
            sh->RecalcLoad();
            took = false;
        }
        if (!full) return false;
        const uint16_t next = sh->next;
        Take(next < g_FleetManager.GetShipCount() ? next : SHIP_NONE);
        return true;
    }
};

// Takes goods of `stock` in plunder order into the hold while the booty stays below the limit.
void PlunderStock(int32_t* stock, BootyHold& hold, uint64_t limit, uint64_t money, uint64_t& taken,
                  const std::array<uint8_t, kPlunderGoods>& order) {
    for (uint8_t g : order) {
        if (!IsBarrelGood(g)) continue;
        if (hold.Empty() || hold.space <= 0) break;
        const float price = GetBasePrice(g);
        const int64_t s = stock[g];
        if (s <= 0 || price <= 0.0f) continue;
        int64_t amount = s;
        const uint64_t have = money + taken;
        // A limit of 1000 with 900 already had and a price of 2.5 leaves 40 units, before the cut
        // to whole barrels. Without the have >= limit case the unsigned difference would wrap.
        if (static_cast<double>(s) * price > static_cast<double>(limit) - static_cast<double>(have))
            amount = have >= limit ? 0 : static_cast<int64_t>(static_cast<double>(limit - have) / price);
        // The mark comes before the rounding, so a ship whose last room is less than a barrel can
        // still make way for the next one.
        if (amount > hold.space) {
            amount = hold.space;
            hold.full = true;
        }
        amount -= amount % kBarrelUnits;
        if (amount <= 0) continue;
        stock[g] = static_cast<int32_t>(s - amount);
        if (CShip* sh = hold.Ship()) {
            const int64_t old = sh->cargo[g];
            const int64_t now = old + amount;
            // Booty costs nothing, so it dilutes the average: 100 units at 30 joined by 50
            // plundered ones give 3000 / 150 = 20.
            sh->avgPrice[g] =
                old > 0 ? static_cast<float>(static_cast<double>(old) * sh->avgPrice[g] / now) : 0.0f;
            sh->cargo[g] = static_cast<int32_t>(now);
            hold.took = true;
        }
        hold.space -= amount;
        taken += static_cast<uint64_t>(static_cast<double>(amount) * price);
    }
}

} // namespace

bool CPrinceRelations::PlunderTown(uint32_t& money, uint16_t& kontors, uint16_t convoy) {
    money = 0;
    kontors = 0;
    CWorld& w = g_World;
    CTown* t = w.GetTown(town);
    if (!t) return false;
    const uint32_t today = w.tick / 256;
    // Whole days are compared: after a plunder on day 100, days up to 114 are refused and 115 is
    // the first allowed.
    if (today <= lastPlunderTick / 256 + kPlunderPauseDays) return false;

    // The limit covers treasury and goods together, yet the treasury is counted in full even above
    // it. 10 rich, 20 wealthy and 100 poor give 16 * (40 + 40 + 100) = 2880.
    uint64_t limit =
        16ull * static_cast<uint64_t>(std::max(0, 4 * t->classes[CLASS_RICH] + 2 * t->classes[CLASS_WEALTHY] +
                                                      t->classes[CLASS_POOR]));
    money = t->treasury > 0 ? static_cast<uint32_t>(t->treasury) : 0;

    BootyHold hold;
    uint8_t firstOwner = 255;
    const CConvoy* cv = convoy == 0xFFFF ? nullptr : g_FleetManager.GetConvoy(convoy);
    if (convoy == 0xFFFF) {
        hold.space = kArmySpace;
    } else {
        hold.convoy = convoy;
        hold.Take(cv ? cv->firstShip : SHIP_NONE);
        if (const CShip* first = hold.Ship()) {
            // Raiders whose first ship belongs to one of the world's merchants plunder without the
            // town's limit; firstOwner later spares that merchant's own kontor.
            firstOwner = first->owner;
            if (first->owner < w.merchantCount) limit = kNoLimit;
        }
    }

    const auto order = PlunderOrder();
    uint64_t taken = 0;
    uint32_t guard = 0;
    // A kontor may be visited again by the next ship, so the guard allows four times the capacity
    // and still ends the walk if the chain loops.
    for (uint32_t k = t->kontorChainHead; k < w.kontorCapacity && guard++ < 4u * w.kontorCapacity;) {
        if (hold.Empty()) break;
        CKontor* kontor = w.GetKontor(k);
        if (!kontor) break;
        const uint16_t next = kontor->nextInTown;
        if (!hold.Army() && kontor->owner == firstOwner) {
            k = next;
            continue;
        }
        // Kontors of computer merchants are counted as well, but their goods stay untouched.
        ++kontors;
        const CMerchant* m = kontor->owner < w.merchantCount ? w.GetMerchant(kontor->owner) : nullptr;
        if (m && m->aiKind == 0 && money + taken < limit) {
            PlunderStock(kontor->goods.stock, hold, limit, money, taken, order);
            // A ship that filled up makes way for the next one, which visits this kontor again.
            if (hold.Advance() && !hold.Empty() && money + taken < limit) {
                // The same kontor is counted again on the repeat, so this visit is taken back.
                --kontors;
                continue;
            }
        }
        k = next;
    }
    // The town's own goods come after the kontors and get what is left of limit and room. Each
    // ship that takes over gets another pass; the army has one.
    for (uint32_t again = 0; again < 0xFFFF && money + taken < limit && !hold.Empty(); ++again) {
        PlunderStock(t->goods.stock, hold, limit, money, taken, order);
        if (!hold.Advance()) break;
    }

    if (cv) {
        const CShip* leader = g_FleetManager.GetShip(cv->leader);
        const PersonRecord* captain = leader ? g_FleetManager.GetPerson(leader->captain) : nullptr;
        CMerchant* P =
            captain && leader->formerOwner < w.merchantCount ? w.GetMerchant(leader->formerOwner) : nullptr;
        if (P) {
            // Sums are made in 64 bits and capped, so a large haul cannot wrap the merchant's cash
            // below zero.
            const int64_t gain = static_cast<int64_t>(std::min<uint64_t>(taken, INT32_MAX));
            P->cash = static_cast<int32_t>(std::min<int64_t>(int64_t{P->cash} + gain, INT32_MAX));
            P->totalMiscIncome =
                static_cast<int32_t>(std::min<int64_t>(int64_t{P->totalMiscIncome} + gain, INT32_MAX));
            P->standingAdjust = static_cast<int16_t>(std::min<int32_t>(P->standingAdjust + 65, 0x7FFF));
            const uint64_t share = (taken + money) * 65 / 100;
            if (share != 0) {
                PlayerMessage letter;
                letter.type = BRIEFSINN_PIRAT_ZAHLT_ANTEIL_STADT;
                letter.subject = P->homeTown;
                PlunderShareLetter payload;
                payload.captainFirst = captain->firstName;
                payload.captainFamily = captain->familyName;
                payload.shipByte = PlunderShareLetter::ShipByte(leader->nameIndex);
                payload.town = town;
                payload.share = static_cast<uint32_t>(std::min<uint64_t>(share, 0xFFFFFFFFu));
                payload.WriteTo(letter);
                g_MessageQueue.Post(leader->formerOwner, letter);
            }
        }
    }

    // An empty-handed raid leaves lastPlunderTick alone, so the pause does not start.
    if (money + taken == 0) return false;
    t->BookAmount(static_cast<int32_t>(money), 8);
    // Stored as the start of the day; DailyUpdate reads the same field to tell whether a plunder
    // elsewhere still holds the prince back.
    lastPlunderTick = today * 256;
    return true;
}
