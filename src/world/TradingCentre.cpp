/*
 * Moves an overseas centre's stocks and contracts on by a day, and turns its record into bytes and
 * back. The size of the daily step follows the summed population of the towns; ended contracts are
 * dropped afterwards. Save and Load have to keep the same field order, and GetSaveSize has to
 * agree with what Save writes.
 */
#include "world/TradingCentre.h"

#include <cmath>

#include "commands/ByteStream.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"

void TradingCentre::ClearContracts() {
    contracts.clear();
    contractCount = 0;
}

void TradingCentre::DailyUpdate() {
    int64_t population = 0;
    for (uint32_t t = 0; t < g_World.townCount; ++t)
        population += g_World.towns[t].population;
    double root = std::sqrt(static_cast<double>(population));
    int32_t b = 0;
    int32_t cap = 0;
    // With 90000 people the root is 300, so kind 0 gets b = 10: its buy stocks rise by 2000 up to
    // 100000, its sell stocks fall by 2000 down to 0.
    switch (kind) {
    case 0:
        b = static_cast<int32_t>(root / 30.0);
        cap = 100000;
        break;
    case 1:
        b = static_cast<int32_t>(root / 40.0);
        cap = 200000;
        break;
    case 2:
        b = static_cast<int32_t>(root / 50.0);
        cap = 0;
        break;
    default:
        break;
    }
    for (int i = 0; i < 2; ++i) {
        // The sum is made in 64 bits so that it cannot overflow before it is clamped.
        int64_t buy = static_cast<int64_t>(buyStock[i]) + 200 * static_cast<int64_t>(b);
        buyStock[i] = static_cast<int32_t>(buy > cap ? cap : buy);
        int64_t sell = static_cast<int64_t>(sellStock[i]) - 200 * static_cast<int64_t>(b);
        sellStock[i] = static_cast<int32_t>(sell < 0 ? 0 : sell);
    }
    uint32_t now = g_World.tick;
    bool removed = false;
    for (size_t i = 0; i < contracts.size();) {
        // A contract whose deadline is the current tick still stands. After an erase the next
        // contract has moved to i, so i stays.
        if (contracts[i].deadlineTick < now || contracts[i].remainingLots == 0) {
            contracts.erase(contracts.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        } else {
            ++i;
        }
    }
    if (removed) ViewNotify().TradingContractsChanged();
    contractCount = static_cast<uint16_t>(contracts.size());
}

void TradingCentre::Save(ByteWriter& out) const {
    out.Put(buyGoodA);
    out.Put(buyGoodB);
    out.Put(sellGoodA);
    out.Put(sellGoodB);
    out.Put(position);
    out.Put(kind);
    out.Put(discoverer);
    out.Put(spare);
    out.Put(discoveryTick);
    for (int32_t v : buyStock)
        out.Put(v);
    for (int32_t v : sellStock)
        out.Put(v);
    // This count completes the fixed 30 bytes; each contract adds 16.
    out.Put(static_cast<uint16_t>(contracts.size()));
    for (const TradingContract& c : contracts) {
        out.Put(c.merchant);
        out.Put(c.slot);
        out.Put(c.delivery);
        out.Put(c.remainingLots);
        out.Put(c.pricePerLot);
        out.Put(c.deadlineTick);
    }
}

bool TradingCentre::Load(ByteReader& in, uint32_t version) {
    // Reading into a local record keeps a failed load from leaving this centre half overwritten.
    TradingCentre loaded;
    in.Get(loaded.buyGoodA);
    in.Get(loaded.buyGoodB);
    in.Get(loaded.sellGoodA);
    in.Get(loaded.sellGoodB);
    in.Get(loaded.position);
    in.Get(loaded.kind);
    in.Get(loaded.discoverer);
    in.Get(loaded.spare);
    in.Get(loaded.discoveryTick);
    for (int32_t& v : loaded.buyStock)
        in.Get(v);
    for (int32_t& v : loaded.sellStock)
        in.Get(v);
    // Records before version 114 end here and give an empty contract list.
    if (version >= 114) {
        uint16_t count = in.Read<uint16_t>();
        // Each contract needs 16 bytes: a count the stream cannot hold is corrupt.
        if (static_cast<size_t>(count) * 16 > in.Remaining()) in.Fail();
        if (!in.Ok()) return false;
        loaded.contracts.resize(count);
        for (TradingContract& c : loaded.contracts) {
            in.Get(c.merchant);
            in.Get(c.slot);
            in.Get(c.delivery);
            in.Get(c.remainingLots);
            in.Get(c.pricePerLot);
            in.Get(c.deadlineTick);
        }
    }
    if (!in.Ok()) return false;
    loaded.contractCount = static_cast<uint16_t>(loaded.contracts.size());
    *this = std::move(loaded);
    return true;
}
