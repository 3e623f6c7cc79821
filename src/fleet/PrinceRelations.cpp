#include "fleet/PrinceRelations.h"

#include <algorithm>

#include "commands/ByteStream.h"
#include "world/Goods.h"
#include "world/World.h"

void CPrinceRelations::Clear() {
    uint8_t keepTown = town;
    *this = CPrinceRelations{};
    town = keepTown;
}

void CPrinceRelations::DailyUpdate() {
    const CWorld& w = g_World;
    if (w.startedWithDate || town >= w.townCount) return;
    if (w.day == 1) RenewWantedGoods();
    if (w.day == 8 || w.day == 22) ServeDeliveryAgreements();
    SettleGoodsLoans();
    if (w.dayOfYear % 7 == 0 && !IsUnderSiege()) BuyTownSurplus();
}

void CPrinceRelations::TickSiege() {}

size_t CPrinceRelations::GetSaveSize() const {
    return 20 + deliveryAgreements.size() + goodsLoans.size();
}

void CPrinceRelations::Save(ByteWriter& out) const {
    out.Put(lastPlunderTick);
    out.Put(town);
    out.Put(goodwill);
    out.Put(siegeDecision);
    out.Put(purchaseWait);
    for (int i = 0; i < 4; ++i) {
        out.Put(wantedGoods[i]);
        out.Put(wantedLevels[i]);
    }
    out.Put(static_cast<uint8_t>(deliveryAgreements.size() / 8));
    out.PutBytes(deliveryAgreements.data(), deliveryAgreements.size());
    out.Put(static_cast<uint8_t>(goodsLoans.size() / 16));
    out.PutBytes(goodsLoans.data(), goodsLoans.size());
    out.Put(uint8_t{0}); // no siege army
}

bool CPrinceRelations::Load(ByteReader& in, uint32_t version) {
    // Saves before 87 hold only a siege army, which this record cannot take yet.
    if (version < 87) {
        in.Fail();
        return false;
    }
    CPrinceRelations loaded;
    in.Get(loaded.lastPlunderTick);
    in.Get(loaded.town);
    in.Get(loaded.goodwill);
    in.Get(loaded.siegeDecision);
    in.Get(loaded.purchaseWait);
    for (int i = 0; i < 4; ++i) {
        in.Get(loaded.wantedGoods[i]);
        in.Get(loaded.wantedLevels[i]);
    }
    size_t n = in.Read<uint8_t>();
    loaded.deliveryAgreements.resize(8 * n);
    in.GetBytes(loaded.deliveryAgreements.data(), loaded.deliveryAgreements.size());
    size_t m = in.Read<uint8_t>();
    loaded.goodsLoans.resize(16 * m);
    in.GetBytes(loaded.goodsLoans.data(), loaded.goodsLoans.size());
    if (in.Read<uint8_t>() != 0) in.Fail();
    if (!in.Ok()) return false;
    *this = std::move(loaded);
    return true;
}

void CPrinceRelations::RaiseGoodwill(uint32_t amount) {
    if (goodwill > GOODWILL_MAX) return;
    goodwill = static_cast<uint16_t>(
        std::min<uint32_t>(goodwill + std::min<uint32_t>(amount, GOODWILL_MAX), GOODWILL_MAX));
}

void CPrinceRelations::AddGoodwill(uint32_t amount) {
    if (goodwill > GOODWILL_MAX) return;
    if (amount == 1) {
        // A single coin is an insult: the countdown drops to the next lower 4096 step.
        if (goodwill >= 4096) goodwill = static_cast<uint16_t>((goodwill & 0xF000) - 1);
        return;
    }
    if (amount >= 250000) {
        goodwill = GOODWILL_MAX;
        return;
    }
    RaiseGoodwill(amount * 256 / 3125);
}

void CPrinceRelations::AddGoodwillForGoods(uint32_t good, uint32_t units) {
    if (goodwill > GOODWILL_MAX) return;
    const uint64_t counted = static_cast<uint64_t>(units) * (GetSaleUnit(good) == kLoadUnits ? 5 : 1);
    if (counted >= 1000) {
        goodwill = GOODWILL_MAX;
        return;
    }
    RaiseGoodwill(static_cast<uint32_t>(counted * 512 / 25));
}

bool CPrinceRelations::StartSiege(uint8_t, uint8_t, bool) {
    // Without the army there is nothing to lay before the walls; the countdown stays where it
    // is until the next reset, as for a town that cannot be besieged.
    return false;
}

// The answers act on the army only; without one the town has nothing to pay for, no one to
// attack and no gate to open, and nothing changes.
void CPrinceRelations::BuyFreedom(int32_t amount) {
    if (amount <= 0 || !IsUnderSiege()) return;
}

void CPrinceRelations::OrderAttack() {
    if (!IsUnderSiege()) return;
}

void CPrinceRelations::Surrender() {
    if (!IsUnderSiege()) return;
}
