#pragma once
// The points of the merchants at the end of a game, and the winner they give: the end
// condition decides with them and the end screen shows them.
#include <cstdint>
#include <vector>

// The first merchant index that takes part in the ranking.
constexpr uint32_t SCORE_FIRST_MERCHANT = 20;
constexpr uint32_t SCORE_RANKED_ROWS = 8;

struct ScoreRow {
    uint32_t merchant = 0;
    int32_t points = 0;
    int32_t reputation = 0;
    int32_t wealth = 0;
    bool computer = false;
    bool shown = false;
};

// Points of one merchant; `bonus` counts his reputation once more.
int32_t ComputeMerchantPoints(uint32_t merchant, bool bonus);
// One row per merchant from index 20, the shown rows first in ranking order (at most eight
// of them), the others after them in index order.
std::vector<ScoreRow> ComputeScoreRanking(bool bonus);
// The merchant of the first ranked row; the merchant count when no merchant is ranked.
uint32_t GetScoreWinner();
