/*
 * Checks the three kinds of gift a merchant can make to a town's church: money for the poor, money
 * for the extension, and food. Each test sets the fund, cash or stores, makes the gift, and reads
 * back what left the giver and what the church, his reputation or the town's flags gained. The
 * giver is merchant 0 and the church stands in town 1, all in global state that the fixture builds
 * and takes down.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "fleet/FleetTestSupport.h"
#include "fleet/Ship.h"
#include "support/TempDir.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/TownChurch.h"
#include "world/World.h"

namespace {

constexpr uint32_t kTown = 1;
constexpr uint32_t kGiver = 0;

class TownChurchTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFleetWorld(4, 2);
        g_World.leagueLevel = 0;
        church().Init();
        giver().cash = 100000;
        giver().totalMiscExpenses = 0;
    }
    void TearDown() override {
        g_FleetManager.Reset(0, 0);
        TearDownMerchantWorld();
    }
    TownChurch& church() { return g_World.towns[kTown].church; }
    CMerchant& giver() { return g_World.merchants[kGiver]; }
    float base() { return giver().reputationParts[kTown].base; }

    // A ship of the giver lying in the town (or elsewhere), linked into his chain.
    CShip& Ship(uint8_t town) {
        uint16_t i;
        CShip& s = *g_FleetManager.CreateShip(i, town, SHIPKIND_IN_PORT);
        s.owner = kGiver;
        s.state = SHIP_IDLE;
        s.lastTown = s.destinationTown = s.currentTown = town;
        std::memset(s.cargo, 0, sizeof s.cargo);
        s.nextOfOwner = giver().firstShip;
        giver().firstShip = i;
        return s;
    }
    TempDir dir;
};

TEST_F(TownChurchTest, PoorFundStopsAtItsCapAndPaysOnlyWhatIsHeld) {
    struct Case {
        uint8_t league;
        int32_t fund, cash, amount;
        int32_t fundAfter, cashAfter, credited;
    };
    // The cap is 12000 for each league level plus one, and the fund stops one below it. Credit is
    // given only for the room up to the cap: at level 1 a fund of 20000 has 4000 left, so 10000
    // paid earn 4000 * 0.0003 / 2 = 0.6.
    const Case cases[] = {
        {0, 0, 100000, 20000, 11999, 80000, 12000}, // money above the cap is paid and lost
        {0, 0, 100000, 5000, 5000, 95000, 5000},
        {1, 20000, 100000, 10000, 23999, 90000, 4000},
        {0, 0, 3000, 5000, 3000, 0, 3000}, // the gift shrinks to the cash held
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        g_World.leagueLevel = c.league;
        church().poorFund = c.fund;
        giver().cash = c.cash;
        giver().totalMiscExpenses = 0;
        giver().reputationParts[kTown].base = 0.0f;
        EXPECT_TRUE(church().DonateToPoorFund(kGiver, kTown, c.amount));
        EXPECT_EQ(church().poorFund, c.fundAfter);
        EXPECT_EQ(giver().cash, c.cashAfter);
        EXPECT_EQ(giver().totalMiscExpenses, c.cash - c.cashAfter);
        EXPECT_FLOAT_EQ(base(), c.credited * 0.0003f / (c.league + 1));
    }
}

TEST_F(TownChurchTest, GiftsThatCannotBeMadeChangeNothing) {
    // 200 days are past the waiting time between levels, so a refused extension gift is due to the
    // merchant, amount or cash.
    church().daysSinceLevel = 200;
    struct Case {
        const char* name;
        uint32_t merchant;
        int32_t cash, amount;
    };
    const Case cases[] = {
        {"no such merchant", 2, 100000, 500}, {"zero", kGiver, 100000, 0},
        {"negative", kGiver, 100000, -500},   {"no cash", kGiver, 0, 500},
        {"in debt", kGiver, -400, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        giver().cash = c.cash;
        const TownChurch before = church();
        EXPECT_FALSE(church().DonateToPoorFund(c.merchant, kTown, c.amount));
        EXPECT_FALSE(church().ContributeToExtension(c.merchant, kTown, c.amount));
        // Compares the whole church byte by byte, so a change to a field not named here would show
        // as well.
        EXPECT_EQ(std::memcmp(&before, &church(), sizeof before), 0);
        EXPECT_EQ(giver().cash, c.cash);
        EXPECT_EQ(giver().totalMiscExpenses, 0);
    }
}

TEST_F(TownChurchTest, ExtensionTakesMoneyOnlyWhileALevelIsOpen) {
    struct Case {
        const char* name;
        uint8_t level;
        int32_t days, fund, amount;
        bool taken;
        int32_t fundAfter, paid;
    };
    // The target is 20000 at level 0 and 40000 at level 1. The gift that overshoots is paid in
    // full: 15000 + 8000 leaves 20000 in the fund, yet 8000 leave the purse. After a level, 100
    // days are too few and 101 are enough; level 3 is the last.
    const Case cases[] = {
        {"fills up to the target", 0, 255, 15000, 8000, true, 20000, 8000},
        {"first level open at once", 0, 255, 0, 1000, true, 1000, 1000},
        {"too soon after a level", 1, 100, 0, 1000, false, 0, 0},
        {"just long enough", 1, 101, 0, 1000, true, 1000, 1000},
        {"target reached", 1, 300, 40000, 1000, false, 40000, 0},
        {"all levels built", 3, 300, 0, 1000, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        church().level = c.level;
        church().daysSinceLevel = c.days;
        church().extensionFund = c.fund;
        giver().cash = 100000;
        EXPECT_EQ(church().ContributeToExtension(kGiver, kTown, c.amount), c.taken);
        EXPECT_EQ(church().extensionFund, c.fundAfter);
        EXPECT_EQ(giver().cash, 100000 - c.paid);
    }
}

TEST_F(TownChurchTest, FoodComesFromTheKontorThenFromShipsInTown) {
    CKontor& k = *g_World.GetOrCreateKontor(kGiver, kTown, true);
    k.goods.stock[GOOD_GRAIN] = 3 * 2000 + 500; // three whole loads and a part
    k.goods.stock[GOOD_BEER] = 5000;
    // This ship holds enough grain for the whole gift, so taking from a ship outside the town
    // would show at once.
    CShip& away = Ship(2);
    away.cargo[GOOD_GRAIN] = 20000;
    CShip& here = Ship(kTown);
    here.cargo[GOOD_GRAIN] = 10000;
    // The kontor gives 3 loads of 2000, and the ship in town gives the other 2, which is 4000
    // units.
    const uint16_t amounts[5] = {5, 2, 0, 0, 0}; // 5 loads of grain, 2 barrels of beer
    EXPECT_TRUE(church().DonateFood(kGiver, kTown, 0, amounts));
    EXPECT_EQ(k.goods.stock[GOOD_GRAIN], 500);       // whole loads only
    EXPECT_EQ(k.goods.stock[GOOD_BEER], 5000 - 400); // need below the stock
    EXPECT_EQ(here.cargo[GOOD_GRAIN], 10000 - 4000);
    EXPECT_EQ(away.cargo[GOOD_GRAIN], 20000); // lies in another town
    EXPECT_EQ(base(), 0.0f);                  // an occasion below 10 earns nothing
    EXPECT_EQ(g_World.towns[kTown].flags & 0x800000u, 0u);
}

TEST_F(TownChurchTest, FoodGiftOccasionsEarnReputationAndMarkTheTown) {
    struct Case {
        uint8_t occasion;
        bool reputation, marked;
    };
    // The limits lie at 10 for reputation and at 50 for the town's mark, so each is tried on both
    // sides.
    const Case cases[] = {{9, false, false}, {10, true, false}, {49, true, false}, {50, true, true}};
    CTown& town = g_World.towns[kTown];
    for (uint32_t g = 0; g < 24; ++g)
        town.goods.stock[g] = 60000;
    town.buildingFlags |= TB_MARKET_OPEN;
    town.ComputeThresholds(false);
    g_priceTable.Reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.occasion));
        // Mark and reputation stay on the town and the giver, so both are cleared to let each
        // occasion be judged alone.
        g_World.towns[kTown].flags = 0;
        giver().reputationParts[kTown].base = 0.0f;
        CKontor& k = *g_World.GetOrCreateKontor(kGiver, kTown, true);
        // Filled again on each pass, because the gift before it has taken fish from the same
        // kontor.
        k.goods.stock[GOOD_FISH] = 10000;
        const uint16_t amounts[5] = {0, 0, 1, 0, 0};
        EXPECT_TRUE(church().DonateFood(kGiver, kTown, c.occasion, amounts));
        EXPECT_EQ(base() > 0.0f, c.reputation);
        EXPECT_EQ((g_World.towns[kTown].flags & 0x800000u) != 0, c.marked);
    }
}

TEST_F(TownChurchTest, FoodShortfallIsReportedAndEmptyGiftsRefused) {
    CKontor& k = *g_World.GetOrCreateKontor(kGiver, kTown, true);
    k.goods.stock[GOOD_WINE] = 300;
    const uint16_t some[5] = {0, 0, 0, 0, 2};
    // Two barrels need 400 units and only 300 are there. False therefore does not mean that
    // nothing was given: the whole barrel that could be had is gone.
    EXPECT_FALSE(church().DonateFood(kGiver, kTown, 60, some));
    EXPECT_EQ(k.goods.stock[GOOD_WINE], 100); // one whole barrel went
    const uint16_t none[5] = {};
    g_World.towns[kTown].flags = 0;
    // Occasion 60 would mark the town, so the clear flag shows that an empty gift is refused
    // before that step.
    EXPECT_FALSE(church().DonateFood(kGiver, kTown, 60, none));
    EXPECT_EQ(g_World.towns[kTown].flags & 0x800000u, 0u);
}

} // namespace
