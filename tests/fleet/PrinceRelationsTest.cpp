/*
 * Checks the prince's goodwill arithmetic, the value of a goods loan and a siege call that fails,
 * each on a CPrinceRelations object or static function without a fleet world.
 */
#include <gtest/gtest.h>

#include "fleet/PrinceRelations.h"
#include "world/Goods.h"

namespace {

TEST(PrinceRelationsTest, GoodwillFromPresentsAndGoods) {
    struct Row {
        const char* name;
        uint16_t before;
        bool goods;
        uint32_t good;
        uint32_t amount;
        uint16_t after;
    };
    // Money counts 2560 per 31250, so 250000 would give 20480 and is capped. An insult costs
    // 0x1000. A load counts five times a barrel, rounded down: ten barrels give 1024 / 5 = 204.
    const Row rows[] = {
        {"present", 1000, false, 0, 31250, 1000 + 2560},
        {"insult in the upper range", 0x3FFF, false, 0, 1, 0x2FFF},
        {"insult at the bottom changes nothing", 0x0FFF, false, 0, 1, 0x0FFF},
        {"huge present fills the countdown", 0, false, 0, 250000, GOODWILL_MAX},
        {"addition stops at the top", 0x4F00, false, 0, 100000, GOODWILL_MAX},
        {"above the top nothing changes", 0x5000, false, 0, 100000, 0x5000},
        {"ten loads", 100, true, GOOD_GRAIN, 10, 100 + 1024},
        {"ten barrels", 100, true, GOOD_BEER, 10, 100 + 204},
        {"two hundred loads fill it", 100, true, GOOD_TIMBER, 200, GOODWILL_MAX},
    };
    for (const Row& r : rows) {
        CPrinceRelations p;
        p.goodwill = r.before;
        if (r.goods)
            p.AddGoodwillForGoods(r.good, r.amount);
        else
            p.AddGoodwill(r.amount);
        EXPECT_EQ(p.goodwill, r.after) << r.name;
    }
}

TEST(PrinceRelationsTest, LoanValueAtBasePrices) {
    // Zeroed first, so only the five quantities can add to the value.
    uint8_t loan[CPrinceRelations::LOAN_SIZE] = {};
    loan[LOAN_TIMBER] = 20;
    loan[LOAN_GRAIN] = 20;
    loan[LOAN_IRON_GOODS] = 40;
    loan[LOAN_PITCH] = 40;
    loan[LOAN_BEER] = 40;
    EXPECT_EQ(CPrinceRelations::GoodsLoanValue(loan), 17140u);
    uint8_t none[CPrinceRelations::LOAN_SIZE] = {};
    EXPECT_EQ(CPrinceRelations::GoodsLoanValue(none), 0u);
}

TEST(PrinceRelationsTest, NoSiegeWithoutAnArmy) {
    CPrinceRelations p;
    p.town = 0;
    p.goodwill = 0;
    EXPECT_FALSE(p.StartSiege(1, 2, true));
    EXPECT_EQ(p.goodwill, 0);
    // The decision is recorded even though the call returns false.
    EXPECT_EQ(p.siegeDecision, 2);
}

} // namespace
