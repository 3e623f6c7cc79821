// The deeds that change a merchant's stored reputation parts. The daily update adds the
// parts up; these operations only move them.
#include <algorithm>

#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
// The smaller of the two limits keeps an index inside both the town array and the merchant's
// parts; with no towns, the loops that use it do nothing.
uint32_t TownLimit() {
    return std::min<uint32_t>(g_World.townCount, MERCHANT_TOWNS);
}

bool IsLeagueTown(uint32_t t) {
    return g_World.towns && (g_World.towns[t].flags & TOWN_HANSEATIC) != 0;
}

// The lowest flag byte above 63: bit 0x40 or 0x80.
bool HasHighFlagByte(uint32_t t) {
    return g_World.towns && (g_World.towns[t].flags & 0xFF) > 63;
}

// Null means the town index is out of range. Callers then change nothing, except
// LoseReputationForAttack, which turns it into a wider penalty.
ReputationParts* PartsOf(CMerchant& m, uint32_t town) {
    return town < TownLimit() ? &m.reputationParts[town] : nullptr;
}

// Trade points are 8.8 fixed point and end at 200.
void AddTradePoints(CMerchant& m, uint32_t raw) {
    // The sum is made in 32 bits before the cap, so it cannot wrap the 16-bit field: 50000 + 2560
    // ends at 51200, which is 200 points.
    uint32_t v = std::min<uint32_t>(m.tradePoints + raw, 200u << 8);
    m.tradePoints = static_cast<uint16_t>(v);
}
} // namespace

void CMerchant::AddReputation(uint32_t town, float amount) {
    // Ships pass condition points here, 2800 to a unit of size: ordering a hull of size 15 passes
    // 42000 and adds 0.75 times reputationFactor.
    if (ReputationParts* p = PartsOf(*this, town)) p->decaying += amount * reputationFactor * 0.05f / 2800.0f;
}

void CMerchant::AddTradeReputation(float amount, uint32_t town) {
    if (ReputationParts* p = PartsOf(*this, town)) p->decaying += amount * 0.00005f;
}

void CMerchant::AddDonationReputation(uint32_t town, float amount) {
    // The cap is applied before the factor, so amounts of 30000 and more add 3 times
    // reputationFactor.
    if (ReputationParts* p = PartsOf(*this, town))
        p->decaying += reputationFactor * std::min(amount * 0.0001f, 3.0f);
}

// The gain shrinks as leagueLevel rises: 10000 adds 3 times reputationFactor at level 0, but 1
// times at level 2. The + 1 keeps level 0 from dividing by zero.
void CMerchant::AddChurchDonationReputation(uint32_t town, float amount) {
    if (ReputationParts* p = PartsOf(*this, town))
        p->decaying += amount * 0.0003f / static_cast<float>(g_World.leagueLevel + 1) * reputationFactor;
}

void CMerchant::AdjustReputationByAmount(uint32_t town, float amount) {
    ReputationParts* p = PartsOf(*this, town);
    if (!p) return;
    // Zero is a special case, a flat loss of one point that reputationFactor does not scale.
    if (amount == 0.0f)
        p->decaying -= 1.0f;
    else
        p->decaying += amount * reputationFactor * 0.5f;
}

void CMerchant::PayForReputation(uint32_t town, uint32_t level, int32_t money) {
    ReputationParts* p = PartsOf(*this, town);
    // An unknown town returns before the cash moves, so nothing is paid for nothing.
    if (!p) return;
    cash -= money;
    // Level 4 buys nothing and higher levels turn the payment into a loss. At level 1, 40000 adds
    // 3 * 40000 * 0.0000125 = 1.5 times reputationFactor.
    p->decaying += static_cast<float>(4 - static_cast<int32_t>(level)) * static_cast<float>(money) *
                   0.0000125f * reputationFactor;
}

void CMerchant::LoseReputationPoint(uint32_t town) {
    if (ReputationParts* p = PartsOf(*this, town)) p->decaying -= 1.0f;
}

void CMerchant::LoseReputationTwo(uint32_t town) {
    if (ReputationParts* p = PartsOf(*this, town)) p->decaying -= 2.0f;
}

void CMerchant::LoseReputationForDeed(uint32_t town, uint32_t offence) {
    ReputationParts* p = PartsOf(*this, town);
    if (!p) return;
    // Indexed by offence: 5 to 8 cost nothing, 15 costs 8 points, and numbers from 16 up are
    // ignored.
    static const int8_t kLoss[16] = {2, 4, 1, 6, 6, 0, 0, 0, 0, 2, 2, 4, 6, 2, 6, 8};
    if (offence < 16) p->decaying -= static_cast<float>(kLoss[offence]);
}

void CMerchant::LoseReputationForAccounts(uint32_t town, int32_t amount) {
    ReputationParts* p = PartsOf(*this, town);
    if (!p) return;
    p->decaying -= amount >= 1000000 ? 10.0f : static_cast<float>(amount) * 0.0001f;
}

void CMerchant::LoseReputationForAttack(uint32_t town) {
    if (ReputationParts* p = PartsOf(*this, town)) {
        p->decaying -= 3.0f;
    } else {
        // An index outside the town range charges the loss to the league towns instead of to one
        // town.
        for (uint32_t t = 0; t < TownLimit(); ++t)
            if (IsLeagueTown(t)) reputationParts[t].decaying -= 3.0f;
    }
    esteem = static_cast<int16_t>(std::max<int32_t>(esteem - 60, INT16_MIN));
    if (weeklyCounter > 0) --weeklyCounter;
}

void CMerchant::GainReputationInHanseTowns() {
    for (uint32_t t = 0; t < TownLimit(); ++t)
        if (IsLeagueTown(t)) reputationParts[t].decaying += 0.1f;
}

void CMerchant::LoseReputationInHanseTowns() {
    // The towns are picked by the high flag bits, not by TOWN_HANSEATIC as in
    // GainReputationInHanseTowns, so the two need not touch the same towns.
    for (uint32_t t = 0; t < TownLimit(); ++t)
        if (HasHighFlagByte(t)) reputationParts[t].decaying -= 1.5f;
}

void CMerchant::DecreaseStanding(bool withGain) {
    standingAdjust = static_cast<int16_t>(std::max<int32_t>(standingAdjust - 512, INT16_MIN));
    if (withGain)
        for (uint32_t t = 0; t < TownLimit(); ++t)
            reputationParts[t].decaying += reputationFactor;
}

void CMerchant::ChangeReputationEverywhere(uint32_t units, bool won) {
    const float u = static_cast<float>(units);
    // Capping units at 10000 keeps the product within 32 bits. Five units lost cost 150 esteem and
    // 1.0 times reputationFactor per town; five won bring 100 and 0.5 times.
    const int32_t esteemChange = won ? 20 * static_cast<int32_t>(std::min<uint32_t>(units, 10000))
                                     : -30 * static_cast<int32_t>(std::min<uint32_t>(units, 10000));
    esteem = static_cast<int16_t>(std::clamp<int32_t>(esteem + esteemChange, INT16_MIN, INT16_MAX));
    const float change = won ? 0.1f * u * reputationFactor : -0.2f * u * reputationFactor;
    for (uint32_t t = 0; t < TownLimit(); ++t)
        reputationParts[t].decaying += change;
    // Every battle fought counts, won or lost.
    int64_t score = static_cast<int64_t>(battleScore) + static_cast<int64_t>(units);
    battleScore = static_cast<int8_t>(std::clamp<int64_t>(score, -127, 127));
}

void CMerchant::GainVictoryReputation() {
    AddTradePoints(*this, 2560);
    // This runs over the whole array rather than up to TownLimit, so entries beyond the present
    // town count gain too.
    for (ReputationParts& p : reputationParts)
        p.decaying += reputationFactor;
}

void CMerchant::LoseReputationInLeagueTowns() {
    for (uint32_t t = 0; t < TownLimit(); ++t)
        if (HasHighFlagByte(t)) reputationParts[t].base -= 1.0f;
}

void CMerchant::GainBuildingReputation(uint32_t town) {
    if (ReputationParts* p = PartsOf(*this, town)) p->base += reputationFactor;
}

void CMerchant::GainWellReputation(uint32_t town) {
    ReputationParts* p = PartsOf(*this, town);
    // The pointer is formed before the range check, but read only after p has shown that the town
    // is in range.
    const CTown* t = g_World.towns ? &g_World.towns[town] : nullptr;
    if (!p || !t || t->population <= 0) return;
    // True while there is less than one well per 500 inhabitants: with 2000 people, three wells
    // give 3 and still earn the gain, four give 5 and do not.
    if (static_cast<int64_t>(t->wellCount) * 2500 / t->population < 5) p->base += reputationFactor * 0.1f;
}

void CMerchant::GainPublicBuildingReputation(uint32_t town, bool full) {
    ReputationParts* p = PartsOf(*this, town);
    const CTown* t = g_World.towns ? &g_World.towns[town] : nullptr;
    if (!p || !t || t->population <= 0) return;
    if (!full) {
        p->base += reputationFactor * 0.01f;
        return;
    }
    // The full gain needs fewer than one chapel or hospital per 5000 people: with 12000, two still
    // qualify and three do not.
    if ((static_cast<int64_t>(t->chapelsBuilt) + t->hospitalsBuilt) * 5000 < t->population)
        p->base += reputationFactor;
}

void CMerchant::GainDiscoveryReputation() {
    for (ReputationParts& p : reputationParts)
        p.base += reputationFactor * 0.5f;
    // 384 is 1.5 points in 8.8 fixed point.
    AddTradePoints(*this, 384);
}
