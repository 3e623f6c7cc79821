// A pirates' nest through two game years of a headless game on the standard map: made by
// command 180, growing, building ships and raiding by command 181, attacked by the players,
// losing its towers, destroyed and wound up; the saved game stays byte-identical through a
// save, load and save at every month end.
#include <gtest/gtest.h>

#include <vector>

#include "Rand.h"
#include "commands/ByteStream.h"
#include "commands/NewGameSetup.h"
#include "commands/SaveGame.h"
#include "commands/StandardGameFixture.h"
#include "commands/handlers/MilitaryCommands.h"
#include "commands/handlers/SetupCommands.h"
#include "fleet/FleetManager.h"
#include "fleet/PirateNest.h"
#include "world/World.h"

namespace {

std::vector<uint8_t> Image() {
    ByteWriter out;
    WriteGameState(out, ClockSpeeds{});
    return out.Data();
}

class PirateNestLifeOnTheMapTest : public StandardGameTest {
protected:
    bool NewGame() {
        GameSettings settings;
        settings.startYear = 1300;
        settings.priceLevel = 1;
        g_GameSettings = settings;
        crt::srand(17);
        std::vector<GameCommand> setUp;
        BuildSetUpCommands(map, settings, false, setUp);
        for (GameCommand& c : setUp)
            if (c.type <= CMD_LAST_GAME_COMMAND) Run(c);
        Run(MakeCreatePlayerMerchantCommand(0, 1, 0, 0, 1, 1, 100, 777, 0));
        while (g_World.tick < GetSetUpHandOverTick(settings.startYear))
            RunDay();
        // Play begins: the world's own initiatives, the nests' raids among them, start.
        Run(command_detail::Make(CMD_PREPARE_MERCHANTS));
        return g_World.townCount == map.count;
    }
    // One day; what was posted meanwhile is executed as the lockstep would, and counted.
    void RunDay() {
        g_World.AdvanceToTick(g_World.tick + TICKS_PER_DAY, 0);
        std::vector<GameCommand> posted;
        for (const CommandBlock* b = &g_Session.outgoing; b; b = b->next)
            for (uint32_t i = 0; i < b->count; ++i)
                posted.push_back(b->commands[i]);
        g_Session.outgoing.FreeChain();
        g_Session.outgoing.Init();
        for (GameCommand& c : posted) {
            if (c.type > CMD_LAST_GAME_COMMAND) continue;
            if (c.type == CMD_TOWN_ATTACK_ORDER && c.params[0] == kSlot) ++raidOrders;
            if (c.type == CMD_TOWN_ATTACK) ++newNestOrders;
            Run(c);
        }
    }
    static void ExpectRoundTrip(uint32_t day) {
        const std::vector<uint8_t> image = Image();
        ClockSpeeds speeds{};
        ASSERT_TRUE(ReadGameState(image.data(), image.size(), false, speeds)) << day;
        ASSERT_TRUE(Image() == image) << "save, load and save differ on day " << day;
    }
    static CPirateNest* Nest() { return g_FleetManager.townAttacks[kSlot].get(); }
    static uint32_t Ships(uint16_t first, bool byOwner) {
        uint32_t n = 0;
        const CFleetManager& fm = g_FleetManager;
        for (uint16_t i = first; i < fm.shipCapacity && n < 1000;
             i = byOwner ? fm.ships[i].nextOfOwner : fm.ships[i].next)
            ++n;
        return n;
    }

    static constexpr uint32_t kSlot = 4;
    uint32_t raidOrders = 0;
    uint32_t newNestOrders = 0;
};

TEST_F(PirateNestLifeOnTheMapTest, ANestLivesRaidsAndEndsOverTwoYears) {
    ASSERT_TRUE(dataLoaded);
    ASSERT_TRUE(NewGame());
    g_FleetManager.townAttacks[kSlot].reset();
    Run(MakeTownAttackCommand(kSlot, 2, 12345, 6));
    ASSERT_NE(Nest(), nullptr);
    const uint8_t site = Nest()->site;
    ASSERT_LT(site, TOWN_SLOTS);
    const uint16_t startHoard = Nest()->hoard;

    uint32_t mostShips = 0, raidsSeen = 0;
    bool wasOut = false;
    // A year of life: the fleet tick mends, builds and orders raids; every month the nest
    // grows a step as a rich plunder would let it.
    for (uint32_t day = 0; day < 365; ++day) {
        RunDay();
        ASSERT_NE(Nest(), nullptr) << day;
        mostShips = std::max(mostShips, Ships(Nest()->firstShip, true));
        const bool out = Nest()->HasFleetOut();
        raidsSeen += out && !wasOut ? 1 : 0;
        wasOut = out;
        if (GetDateFromTick(g_World.tick).day == 1) {
            Nest()->Grow();
            ExpectRoundTrip(day);
        }
    }
    EXPECT_GT(raidOrders, 0u);
    EXPECT_GT(raidsSeen, 0u);
    EXPECT_GT(mostShips, 3u); // more than the three it started with
    EXPECT_GT(Nest()->hoard, startHoard);

    // The players attack in the second year: the plan is laid out and the fleet sails out.
    // (A raid still out after a while stays out: the nest meets the players without it.)
    for (uint32_t wait = 0; wait < 60 && Nest()->HasFleetOut(); ++wait)
        RunDay();
    Nest()->Start();
    ASSERT_NE(Nest()->plotMap, nullptr);
    ExpectRoundTrip(365);
    ASSERT_TRUE(Nest()->HasFleetOut());
    // Every tower is shot down.
    std::vector<std::pair<uint8_t, uint8_t>> towers;
    for (uint16_t u = 0, guard = 0; u < Nest()->units.size() && guard++ < 200; u = Nest()->units[u].next)
        if (Nest()->units[u].kind == NEST_UNIT_TOWER || Nest()->units[u].kind == NEST_UNIT_STRONG_TOWER)
            towers.emplace_back(Nest()->units[u].x, Nest()->units[u].y);
    EXPECT_FALSE(towers.empty());
    for (const auto& [x, y] : towers) {
        uint32_t hits = 0;
        while (Nest()->HitTower(200, x, y) && hits < 100)
            ++hits;
        EXPECT_LT(hits, 100u);
    }
    // Its ships sink in the harbour battle; the nest ends and another is ordered.
    CFleetManager& fm = g_FleetManager;
    uint32_t guard = 0;
    for (uint16_t i = fm.GetConvoy(Nest()->convoy)->firstShip; i < fm.shipCapacity && guard++ < 1000;
         i = fm.ships[i].next)
        fm.ships[i].condition = 0;
    for (uint16_t i = Nest()->firstMoored; i < fm.shipCapacity && guard++ < 2000; i = fm.ships[i].next)
        fm.ships[i].condition = 0;
    const uint32_t ordersBefore = newNestOrders;
    Nest()->AfterHarbourBattle();
    ASSERT_EQ(Nest()->finished, 1);
    ExpectRoundTrip(366);
    // The rest of the second year: the wreck is wound up, the new nest lives elsewhere.
    for (uint32_t day = 366; day < 730; ++day) {
        RunDay();
        if (GetDateFromTick(g_World.tick).day == 1) ExpectRoundTrip(day);
    }
    EXPECT_EQ(newNestOrders, ordersBefore + 1);
    EXPECT_EQ(Nest(), nullptr);
    uint32_t nests = 0;
    for (const auto& n : fm.townAttacks)
        nests += n && n->finished == 0 ? 1 : 0;
    EXPECT_GT(nests, 0u);
}

} // namespace
