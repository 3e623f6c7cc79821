// A whole single-player game driven by commands alone: a new game on the standard map, goods
// bought in the home town, a voyage to the nearest town, the goods sold there, and a business
// built back home, with the daily clock doing the rest.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "2DLib/IniCache.h"
#include "Rand.h"
#include "commands/StandardGameFixture.h"
#include "commands/ByteStream.h"
#include "commands/GameSettings.h"
#include "commands/MapDefinition.h"
#include "commands/NewGameSetup.h"
#include "commands/SaveCompare.h"
#include "commands/SaveGame.h"
#include "commands/Session.h"
#include "commands/StatHistory.h"
#include "commands/handlers/ConstructionCommands.h"
#include "commands/handlers/SetupCommands.h"
#include "commands/handlers/ShipCommands.h"
#include "commands/handlers/TradeCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "world/BuildingTypes.h"
#include "world/Kontor.h"
#include "world/LeagueAffairs.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

namespace {

class ScriptedGameTest : public StandardGameTest {};

TEST_F(ScriptedGameTest, TownSquaresComeOutTheSameOnEveryMachine) {
    ASSERT_TRUE(dataLoaded);
    GameSettings settings;
    settings.startYear = 1350;
    settings.priceLevel = 1;
    crt::srand(77);
    std::vector<GameCommand> setUp;
    BuildSetUpCommands(map, settings, true, setUp);
    std::vector<uint8_t> images[2];
    for (uint32_t machine = 0; machine < 2; ++machine) {
        g_EventQueue.Clear();
        g_FleetManager.Reset();
        g_World.Reset(0);
        crt::srand(machine == 0 ? 5 : 50000);
        for (GameCommand& c : setUp)
            if (c.type <= CMD_LAST_GAME_COMMAND) Run(c);
        images[machine] = ImageApartFromGenerator();
    }
    // Every town starts with buildings from its square plan.
    for (uint32_t t = 0; t < g_World.townCount; ++t)
        EXPECT_NE(g_World.towns[t].townBuildingsHead, 0xFFFF) << "town " << t;
    EXPECT_EQ(images[0], images[1]);
    // The built-up squares load back from their save as they were.
    ClockSpeeds speeds{};
    ASSERT_TRUE(ReadGameState(images[1].data(), images[1].size(), false, speeds));
    EXPECT_EQ(ImageApartFromGenerator(), images[1]);
}

TEST_F(ScriptedGameTest, BuySailSellAndBuildThroughCommandsOnly) {
    ASSERT_TRUE(dataLoaded);

    // A new game of 1300 from fixed settings, then the player's merchant with one ship.
    GameSettings settings;
    settings.startYear = 1300;
    settings.priceLevel = 1;
    settings.goalKind = 2;
    settings.goalValue = 5;
    crt::srand(1234);
    std::vector<GameCommand> setUp;
    BuildSetUpCommands(map, settings, false, setUp);
    for (GameCommand& c : setUp)
        if (c.type <= CMD_LAST_GAME_COMMAND) Run(c);
    ASSERT_EQ(g_World.townCount, map.count);
    const uint8_t home = 0;
    Run(MakeCreatePlayerMerchantCommand(0, 1, home, 0, 1, 1, 100, 777, 0));
    const uint16_t me = g_Session.localMerchantIndex;
    ASSERT_LT(me, g_World.merchantCount);
    // The world runs on its own until the player takes over; the crew rests in port meanwhile.
    while (g_World.tick < GetSetUpHandOverTick(settings.startYear))
        RunDays(1);
    CMerchant& merchant = g_World.merchants[me];
    ASSERT_NE(merchant.firstShip, SHIP_NONE);
    const uint16_t shipIndex = merchant.firstShip;
    CShip& ship = g_FleetManager.ships[shipIndex];
    ASSERT_EQ(ship.currentTown, home);
    CTown& homeTown = g_World.towns[home];
    ASSERT_TRUE(homeTown.plotMap.HasGrid()) << "the home town's square plan is loaded";
    ASSERT_NE(homeTown.townBuildingsHead, 0xFFFF) << "the town starts with its public buildings";
    EXPECT_TRUE(homeTown.buildingFlags & TB_MARKET_OPEN);

    // The nearest other town is the destination.
    uint8_t destination = 255;
    for (uint8_t t = 0; t < g_World.townCount; ++t)
        if (t != home && (destination == 255 ||
                          g_World.GetTownDistance(home, t) < g_World.GetTownDistance(home, destination)))
            destination = t;
    ASSERT_NE(destination, 255);

    // Buy five Last of the good the home town holds most of.
    uint16_t good = 0;
    for (uint16_t g = 0; g < 20; ++g)
        if (GetSaleUnit(g) == kLoadUnits && homeTown.goods.stock[g] > homeTown.goods.stock[good]) good = g;
    const int32_t amount = 5 * kLoadUnits;
    ASSERT_GE(homeTown.goods.stock[good], amount);
    const int32_t price = GetPurchasePrice(good, homeTown, amount);
    const int32_t cashBefore = merchant.cash;
    const int32_t homeStock = homeTown.goods.stock[good];
    Run(MakeShipBuyCommand(amount, good, shipIndex, home));
    EXPECT_EQ(ship.cargo[good], amount);
    EXPECT_EQ(homeTown.goods.stock[good], homeStock - amount);
    EXPECT_EQ(merchant.cash, cashBefore - price);

    // Sail and run the clock until the ship lies in the destination's port.
    Run(MakeSailShipCommand(shipIndex, destination));
    for (uint32_t day = 0; day < 60 && !(ship.currentTown == destination && ship.state == SHIP_IDLE); ++day)
        RunDays(1);
    ASSERT_EQ(ship.currentTown, destination);
    ASSERT_EQ(ship.state, SHIP_IDLE);

    // Sell everything there.
    CTown& other = g_World.towns[destination];
    const int32_t otherStock = other.goods.stock[good];
    const int32_t cashAtArrival = merchant.cash;
    Run(MakeShipSellCommand(amount, good, shipIndex, destination));
    EXPECT_EQ(ship.cargo[good], 0);
    EXPECT_EQ(other.goods.stock[good], otherStock + amount);
    EXPECT_GT(merchant.cash, cashAtArrival);

    // Back home a business goes up on a free plot: the first production building the town can
    // supply and the merchant can pay, as the build menu would offer it.
    CKontor* kontor = g_World.GetOrCreateKontor(me, home, false);
    ASSERT_NE(kontor, nullptr);
    uint32_t type = 0, x = 255, y = 255;
    ConstructionQuote quote;
    for (uint32_t t = 4; t <= 20 && type == 0; ++t) {
        if (t == 5) continue;
        quote = ConstructionQuote{};
        quote.type = static_cast<uint16_t>(t);
        quote.merchant = me;
        uint32_t px = 255, py = 255;
        if (homeTown.QuoteConstruction(quote) && homeTown.plotMap.FindPlot(px, py, t, 0, 0))
            type = t, x = px, y = py;
    }
    ASSERT_NE(type, 0u) << "some business can be built at home";
    const int32_t cashBeforeBuilding = merchant.cash;
    const int32_t bricksBefore = homeTown.goods.stock[GOOD_BRICKS];
    const int32_t costsBefore = merchant.totalConstructionCosts;
    Run(MakeConstructCommand(false, static_cast<uint8_t>(me), home, static_cast<uint8_t>(x),
                             static_cast<uint8_t>(y), static_cast<uint8_t>(type), 0));
    EXPECT_EQ(merchant.cash, cashBeforeBuilding - quote.totalCost);
    EXPECT_EQ(merchant.totalConstructionCosts, costsBefore + quote.totalCost);
    EXPECT_EQ(homeTown.goods.stock[GOOD_BRICKS], bricksBefore - quote.missing[MAT_BRICKS] * kLoadUnits);
    uint16_t entry = 0xFFFF;
    for (uint32_t e = homeTown.constructionQueueHead; e < homeTown.buildingCount;
         e = homeTown.buildings[e].next)
        if (homeTown.buildings[e].x == x && homeTown.buildings[e].y == y) entry = static_cast<uint16_t>(e);
    ASSERT_NE(entry, 0xFFFF) << "the order is queued";
    EXPECT_EQ(homeTown.buildings[entry].owner, me);
    EXPECT_EQ(homeTown.buildings[entry].type, type);

    // The town's builders finish it; it joins the merchant's kontor and he gets the letter.
    bool built = false;
    for (uint32_t day = 0; day < 200 && !built; ++day) {
        RunDays(1);
        for (uint32_t e = kontor->firstBusiness; e < homeTown.buildingCount && !built;
             e = homeTown.buildings[e].next)
            built = e == entry;
    }
    ASSERT_TRUE(built);
    const BuildingEntry& b = homeTown.buildings[entry];
    EXPECT_EQ(b.work, 0);
    EXPECT_EQ(b.type, type);
    EXPECT_EQ(b.x, x);
    EXPECT_EQ(b.y, y);
    bool letter = false;
    for (const PostedMessage& p : g_MessageQueue.posted)
        letter |= p.recipient == me && p.letter.type == BRIEFSINN_NEUESHAUS && p.letter.U16(10) == entry;
    EXPECT_TRUE(letter);
}

TEST_F(ScriptedGameTest, ANewGameOpensTheOverlandRouteWithItsTwoOffices) {
    ASSERT_TRUE(dataLoaded);
    GameSettings settings;
    settings.startYear = 1300;
    crt::srand(99);
    std::vector<GameCommand> setUp;
    BuildSetUpCommands(map, settings, false, setUp);
    for (GameCommand& c : setUp)
        if (c.type <= CMD_LAST_GAME_COMMAND) Run(c);
    const uint16_t a = FindTownByLetter(12), b = FindTownByLetter(14);
    ASSERT_NE(a, 0xFFFF) << "the standard map holds no overland pair";
    ASSERT_NE(b, 0xFFFF);
    for (uint16_t t : {a, b})
        EXPECT_NE(g_World.towns[t].buildingFlags & TB_OVERLAND_OFFICE, 0u) << "town " << t;
    // Both offices stand once the first work step has run: the route can be used.
    RunDays(2);
    uint32_t partner = 0xFFFFFFFF;
    EXPECT_EQ(g_World.FindOverlandRouteState(a, partner), 0u);
    EXPECT_EQ(partner, b);
    // Asked again, nothing is built twice.
    EXPECT_FALSE(g_World.FindOverlandRouteTowns());
}

} // namespace
