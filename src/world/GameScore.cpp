/*
 * Turns career stage, rank, reputation and company value into points and orders the merchants by
 * them. Merchants not flagged as computer are shown from the start, and the best computer
 * merchants fill the list up to eight rows. The winner is the top row of that ranking, computed
 * without the bonus.
 */
#include "world/GameScore.h"

#include <cmath>
#include <utility>

#include "world/Merchant.h"
#include "world/World.h"

namespace {

int32_t WholeRoot(int64_t v) {
    return v > 0 ? static_cast<int32_t>(std::sqrt(static_cast<double>(v))) : 0;
}

} // namespace

int32_t ComputeMerchantPoints(uint32_t merchant, bool bonus) {
    if (merchant >= g_World.merchantCount) return 0;
    const CMerchant& m = g_World.merchants[merchant];
    const uint8_t stage = m.homeTown < MERCHANT_TOWNS ? m.careerStage[m.homeTown] : 0;
    int32_t rank = m.GetRank();
    if (rank > 7) rank -= 7;
    const int32_t reputation = m.GetTotalReputation();
    // Stage 3, rank 9 (counted as 2), reputation 40 and a company value of 250000 give 18 + 6 + 80
    // + 50 = 154, or 194 with the bonus.
    int64_t points = 6 * int64_t{stage} + 3 * int64_t{rank} + 2 * int64_t{reputation};
    if (bonus) points += reputation;
    const int64_t wealth = m.companyValue;
    if (wealth >= 0)
        points += WholeRoot(wealth / 100);
    else
        points -= WholeRoot(-wealth / 100);
    if (points < 0) points = 0;
    return points > INT32_MAX ? INT32_MAX : static_cast<int32_t>(points);
}

std::vector<ScoreRow> ComputeScoreRanking(bool bonus) {
    std::vector<ScoreRow> rows;
    for (uint32_t i = SCORE_FIRST_MERCHANT; i < g_World.merchantCount; ++i) {
        const CMerchant& m = g_World.merchants[i];
        ScoreRow r;
        r.merchant = i;
        r.points = ComputeMerchantPoints(i, bonus);
        r.reputation = m.GetTotalReputation();
        r.wealth = m.companyValue;
        r.computer = m.aiKind != 0 && !(m.aiKind & 0x8000);
        r.shown = !r.computer;
        rows.push_back(r);
    }
    size_t shown = 0;
    for (const ScoreRow& r : rows)
        shown += r.shown;
    // With three rows shown from the start, the five best computer merchants are added; with eight
    // or more, none.
    while (shown < SCORE_RANKED_ROWS) {
        ScoreRow* best = nullptr;
        for (ScoreRow& r : rows)
            if (!r.shown && (!best || r.points > best->points)) best = &r;
        if (!best) break;
        best->shown = true;
        ++shown;
    }
    // The shown rows move to the front, then each position takes the best of the rest.
    std::vector<ScoreRow> ordered;
    for (const ScoreRow& r : rows)
        if (r.shown) ordered.push_back(r);
    const size_t ranked = ordered.size();
    for (const ScoreRow& r : rows)
        if (!r.shown) ordered.push_back(r);
    // Selection by swapping: only the first eight places are put in order, and on equal points the
    // row found first wins the place.
    for (size_t p = 0; p < ranked && p < SCORE_RANKED_ROWS; ++p) {
        size_t best = p;
        for (size_t q = p + 1; q < ranked; ++q)
            if (ordered[q].points > ordered[best].points) best = q;
        std::swap(ordered[p], ordered[best]);
    }
    return ordered;
}

uint32_t GetScoreWinner() {
    const std::vector<ScoreRow> rows = ComputeScoreRanking(false);
    return !rows.empty() && rows.front().shown ? rows.front().merchant : g_World.merchantCount;
}
