// The computer merchants' building step: where the towns together lack a good, a computer
// merchant with money builds the business that makes it. Decided on the host; the command
// carries the choice to every machine.
#include <algorithm>
#include <array>

#include "commands/handlers/ConstructionCommands.h"
#include "events/EventSupport.h"
#include "events/MerchantEvents.h"
#include "world/Goods.h"
#include "world/ProductionOrder.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"

using namespace events;

namespace {

// Also the bound that leaves type 3 out of the production sums: its entry in kGoodMade is 20,
// which is no good of the tables.
constexpr uint32_t kGoods = 20;
constexpr uint32_t kTypes = kBusinessTypeCount;
constexpr uint32_t kNone = 255;
constexpr int32_t kBuildCash = 40000;
// Good 10 has no type in kTypeOfGood, so its need is kept apart and met with a kFisherman
// business.
constexpr uint32_t kWhaleOil = 10;
constexpr uint32_t kFisherman = 5;
constexpr uint32_t kPicked = 5;

// The good each business type makes (production orders) and the raw material it needs.
constexpr uint8_t kGoodMade[kTypes] = {6,  6, 6, 20, 9,  2, 3,  12, 5,  0, 1,
                                       11, 8, 4, 16, 14, 7, 18, 19, 15, 17};
constexpr uint8_t kRawMaterial[kTypes] = {kNone, kNone, kNone, 12,    12,    4,     0,  16, kNone, kNone, 4,
                                          kNone, 14,    11,    kNone, kNone, kNone, 11, 11, 11,    kNone};
// The business type a good's need is written into, by good 0..19 (good 10 drives the whale step).
constexpr uint8_t kTypeOfGood[kGoods] = {9,     10, 5, 6,  13, 8,  0,  16, 12, 4,
                                         kNone, 11, 7, 10, 15, 19, 14, 20, 17, 18};

struct Sums {
    std::array<int64_t, kGoods> demand{};
    std::array<int64_t, kGoods> produced{};
    std::array<int64_t, kGoods> stock{};
};

// Demand is the towns' own, plus what they consumed today, plus that of the kontors. Production is
// the towns' figure plus the effective amount of each order, booked under the good its business
// makes.
Sums SumWorld() {
    CWorld& w = g_World;
    Sums s;
    for (uint32_t t = 0; t < w.townCount; ++t) {
        const CTown& town = w.towns[t];
        for (uint32_t g = 0; g < kGoods; ++g) {
            s.demand[g] += static_cast<int64_t>(town.goods.demand[g]) + town.consumedToday[g];
            s.produced[g] += town.goods.produced[g];
            s.stock[g] += town.goods.stock[g];
        }
        ForEachKontorIn(town.kontorChainHead, [&](const CKontor& k) {
            for (uint32_t g = 0; g < kGoods; ++g)
                s.demand[g] += k.goods.demand[g];
        });
        for (const ProductionOrder& o : town.orders)
            if (o.business < kTypes && kGoodMade[o.business] < kGoods)
                s.produced[kGoodMade[o.business]] += o.GetEffectiveAmount();
    }
    return s;
}

// Need is demand as a percentage of production, or 0 while production plus about 9 percent covers
// demand, or while demand is below 1/32 of stock. Demand 300 against production 200 and no stock:
// the bar is 200 + 6 + 12 = 218, so the need is 300 / 2 = 150. The fixed 100 for small production
// also keeps the divisor from being 0.
int64_t NeedOf(int64_t demand, int64_t produced, int64_t stock) {
    const int64_t t = produced + produced / 32 + produced / 16;
    if (demand < stock / 32 || demand < t) return 0;
    if (produced <= 100) return 100;
    return demand / (produced / 100);
}

// Tries to place business `type` for merchant m in town t; true when the command went out.
bool TryBuild(uint32_t m, uint32_t t, uint32_t type) {
    CWorld& w = g_World;
    CTown& town = w.towns[t];
    // Searches start from the middle of the town's ground.
    uint32_t x = static_cast<uint32_t>(std::max(town.plotMap.width / 2, 0)) + (HostRand() & 3);
    uint32_t y = static_cast<uint32_t>(std::max(town.plotMap.height / 2, 0)) + (HostRand() & 3);
    // A building of this merchant found by FindBuilding replaces the town's middle as the start of
    // the plot search.
    if (const CKontor* k = w.GetOrCreateKontor(m, t, false)) {
        int32_t kx = static_cast<int32_t>(x), ky = static_cast<int32_t>(y);
        if (k->FindBuilding(kx, ky, w.day & 3, type)) {
            x = static_cast<uint32_t>(kx);
            y = static_cast<uint32_t>(ky);
        }
    }
    if (!town.plotMap.FindPlot(x, y, type, 0, (town.flags & TOWN_BESIEGED_LAND) ? 1 : 0)) return false;
    // The command carries the coordinates as single bytes, so larger ones would be cut off.
    if (x > 255 || y > 255) return false;
    Send(MakeConstructCommand(false, static_cast<uint8_t>(m), static_cast<uint8_t>(t),
                              static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(type),
                              0));
    return true;
}

} // namespace

// Sends at most one construct command per run. World sums give a need per business type, towns get
// a score with a random part, and the neediest types are then tried in the towns from the highest
// score down until TryBuild succeeds.
void RunBusinessBuildingStep() {
    CWorld& w = g_World;
    bool money = false;
    for (uint32_t i = 20; i < w.merchantCount; ++i)
        money |= w.merchants[i].cash > kBuildCash;
    if (!money || w.townCount == 0) return;

    Sums s = SumWorld();
    for (uint32_t g : {0u, 5u, 7u, 17u})
        s.demand[g] += s.demand[g] / 8;
    // With demand 0, NeedOf gives 0 as soon as there is any production or a stock of 32 or more.
    if (w.month < 2 || w.month > 10)
        for (uint32_t g : {0u, 5u, 17u})
            s.demand[g] = 0;

    std::array<int64_t, kTypes> need{};
    int64_t whaleNeed = 0;
    // Counting down matters: goods 13 and 1 both write to type 10, and good 1, visited later, has
    // the last word.
    for (uint32_t g = kGoods; g-- > 0;) {
        const int64_t v = NeedOf(s.demand[g], s.produced[g], s.stock[g]);
        if (g == kWhaleOil)
            whaleNeed = v;
        else
            need[kTypeOfGood[g]] = v;
    }

    std::array<int64_t, MAX_TOWNS> score{};
    for (uint32_t t = 0; t < w.townCount; ++t) {
        const CTown& town = w.towns[t];
        // Up to a population of 100000 the score lies between 34465 and 100000. Beyond that each
        // further inhabitant costs a point, and a town at 0 or less is passed over by the loops
        // below.
        score[t] = (town.population <= 100000 ? 100000 : 200000 - static_cast<int64_t>(town.population)) -
                   static_cast<int64_t>(HostRand() & 0xFFFF);
        if (!(town.flags & 0xE0)) continue;
        uint32_t steps = 0;
        // A type standing among such a town's own buildings loses its need for the whole world,
        // not just here. The step count ends the walk even if the chain loops.
        for (uint16_t b = town.townBuildingsHead;
             b < town.buildings.size() && steps++ < town.buildings.size(); b = town.buildings[b].next)
            if (town.buildings[b].type < kTypes) need[town.buildings[b].type] = 0;
        uint32_t filled = 0, places = 0;
        ForEachKontorIn(town.kontorChainHead, [&](const CKontor& k) {
            const CMerchant* owner = MerchantAt(k.owner);
            if (!owner || owner->aiKind == 0) return;
            ForEachSlot(k.productionHead, [&](const ProductionSlot& p) {
                filled += p.workers;
                places += p.placesAll;
            });
        });
        // Below 85 percent of places filled the town is ruled out: 84 of 100 gives 1680 < 1700,
        // while 85 passes.
        if (places > 0 && 20 * filled < 17 * places) score[t] = 0;
    }
    // Type 0 fills the unused entries of picked, so its need must be 0 for any positive need to
    // displace it and for the final loop to stop there.
    need[0] = 0;

    // The five neediest types among 4..20; on equal need the lower type stays ahead.
    std::array<uint32_t, kPicked> picked{};
    for (uint32_t b = 4; b < kTypes; ++b) {
        if (need[b] <= need[picked[kPicked - 1]]) continue;
        picked[kPicked - 1] = b;
        for (uint32_t i = kPicked - 1; i > 0 && need[picked[i - 1]] < need[picked[i]]; --i)
            std::swap(picked[i - 1], picked[i]);
    }

    std::array<uint32_t, MAX_TOWNS> order{};
    for (uint32_t t = 0; t < w.townCount; ++t)
        order[t] = t;
    for (uint32_t i = 0; i < w.townCount; ++i)
        for (uint32_t j = i + 1; j < w.townCount; ++j)
            if (score[order[i]] < score[order[j]]) std::swap(order[i], order[j]);

    // Here the merchant with the town's own index builds. If no town with enough whaling has a
    // plot, the run goes on with the picked types.
    if (whaleNeed > need[picked[0]]) {
        for (uint32_t i = 0; i < w.townCount && score[order[i]] > 0; ++i) {
            const uint32_t t = order[i];
            if (w.towns[t].whaling >= 900 && t < w.merchantCount && TryBuild(t, t, kFisherman)) return;
        }
    }

    for (uint32_t type : picked) {
        if (type == 0 || need[type] <= 0) break;
        const uint32_t raw = kRawMaterial[type];
        for (uint32_t i = 0; i < w.townCount && score[order[i]] > 0; ++i) {
            const uint32_t t = order[i];
            CTown& town = w.towns[t];
            if (town.slots[type].baseValue < 1000) continue;
            // Pass 1 is for owners of character 1 and wants the raw material in the town's stock
            // up to its first threshold. Pass 2 drops that condition and turns to characters above
            // 1; character 0 builds in neither.
            for (int pass = 1; pass <= 2; ++pass) {
                if (pass == 1 && raw < kGoodCount && town.goods.stock[raw] < town.thresholds[raw][0])
                    continue;
                bool built = false;
                ForEachKontorIn(town.kontorChainHead, [&](const CKontor& k) {
                    if (built) return;
                    const CMerchant* owner = MerchantAt(k.owner);
                    if (!owner) return;
                    const uint32_t character = owner->aiKind & 7;
                    if (pass == 1 ? (owner->cash < kBuildCash || character != 1)
                                  : (owner->cash <= kBuildCash || character <= 1))
                        return;
                    // An owner short of the raw material himself is skipped: with a limit of 100,
                    // a stock of 49 is too little and 50 is enough.
                    if (raw < kGoodCount && k.stockLimit[raw] > 0 &&
                        static_cast<int64_t>(k.stockLimit[raw]) >
                            2 * static_cast<int64_t>(k.goods.stock[raw]))
                        return;
                    built = TryBuild(k.owner, t, type);
                });
                if (built) return;
            }
        }
    }
}
