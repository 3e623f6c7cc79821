/*
 * Delivers a good into one town's stock day by day, sized by the use of that good in the world's
 * towns and throttled by how full the receiving stock is. Set or Load fills the order; DailyUpdate
 * then moves efficiency, adds the delivery and keeps the day's figures, which GetEffectiveAmount
 * and Save read.
 */
#include "world/ProductionOrder.h"

#include <algorithm>

#include "commands/ByteStream.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
// The two efficiency words and the spare word are stored high byte first.
void PutBigEndian(ByteWriter& out, uint16_t v) {
    out.Put(static_cast<uint8_t>(v >> 8));
    out.Put(static_cast<uint8_t>(v & 0xFF));
}

uint16_t GetBigEndian(ByteReader& in) {
    // Two separate reads fix the order; within one expression the low byte could be read first.
    const uint8_t hi = in.Read<uint8_t>();
    const uint8_t lo = in.Read<uint8_t>();
    return static_cast<uint16_t>((hi << 8) | lo);
}
} // namespace

void ProductionOrder::Init() {
    delivered = 0;
    worldUse = 0;
    maxEfficiency = 0;
    efficiency = 0;
    business = 255;
    town = 255;
    spare = 0;
}

void ProductionOrder::Set(uint32_t max, uint8_t townIndex, uint8_t businessType) {
    business = businessType;
    town = townIndex;
    // The limit applies before the cast, so 70000 becomes 1024 instead of wrapping to 4464.
    maxEfficiency = efficiency = static_cast<uint16_t>(std::min<uint32_t>(max, 1024));
    delivered = 0;
    worldUse = 0;
    spare = 0;
}

void ProductionOrder::DailyUpdate() {
    CTown* t = g_World.GetTown(town);
    if (!t || business >= kBusinessTypeCount) return;
    const uint32_t g = g_businessProduct[business];
    if (g >= static_cast<uint32_t>(kGoodCount)) return;
    int64_t w = 0;
    for (uint32_t i = 0; i < g_World.townCount; ++i)
        w += static_cast<int64_t>(g_World.towns[i].goods.demand[g]) + g_World.towns[i].consumedToday[g];
    w = std::clamp<int64_t>(w, 0, 0x7FFFFFFF);

    const int64_t s = t->goods.stock[g];
    const int64_t t0 = t->thresholds[g][0], t1 = t->thresholds[g][1], t2 = t->thresholds[g][2];
    int64_t e;
    if (s >= t2) {
        e = 0;
    } else {
        // Full delivery up to f, then a straight fall to nothing at t2. With thresholds 100, 200
        // and 400, f is 160, and a stock of 280 gives 512, one half.
        const int64_t f = t0 + (t1 - t0) * 3 / 5;
        e = (s <= f || t2 == f) ? 1024 : ((f - s) * 1024) / (t2 - f) + 1024;
    }
    const int32_t v = efficiency;
    if (e < v) {
        // An efficiency of 0 or 1 stops at 0 rather than wrapping to the top of the word.
        efficiency = static_cast<uint16_t>(v >= 2 && v <= 5 ? 4 : std::max(v - 2, 0));
        // The delivery drops to e at once while efficiency eases down slowly, and at least 4 in
        // 1024 of the world's use still arrives on this path.
        e = std::max<int64_t>(e, 4);
    } else {
        efficiency = static_cast<uint16_t>(std::min<int32_t>(v + 10, maxEfficiency));
        e = efficiency;
    }
    worldUse = static_cast<int32_t>(w & 0x7FFFFFFF);
    delivered = static_cast<int32_t>((w * e) >> 10);
    t->goods.stock[g] += delivered;
}

int32_t ProductionOrder::GetEffectiveAmount() const {
    if (efficiency == 0) return 0;
    if (efficiency >= 1024) return worldUse;
    return static_cast<int32_t>(static_cast<int64_t>(worldUse) * efficiency / 1024);
}

void ProductionOrder::Save(ByteWriter& out) const {
    out.Put(delivered);
    out.Put(worldUse);
    PutBigEndian(out, maxEfficiency);
    PutBigEndian(out, efficiency);
    out.Put(business);
    out.Put(town);
    PutBigEndian(out, spare);
}

bool ProductionOrder::Load(ByteReader& in, uint32_t version) {
    // Reading into a copy leaves this order untouched when the stream fails.
    ProductionOrder tmp;
    tmp.Init();
    in.Get(tmp.delivered);
    tmp.worldUse = 0;
    if (version >= 128) in.Get(tmp.worldUse);
    tmp.maxEfficiency = GetBigEndian(in);
    tmp.efficiency = GetBigEndian(in);
    in.Get(tmp.business);
    in.Get(tmp.town);
    tmp.spare = GetBigEndian(in);
    if (!in.Ok()) return false;
    *this = tmp;
    return true;
}
