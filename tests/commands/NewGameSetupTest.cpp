// The new-game set-up: the command sequence drawn from the settings and the map, and the
// world it builds, which must come out the same on every machine.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "commands/handlers/SetupCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "seabattle/BattleTable.h"
#include "world/BuildRules.h"
#include "world/PlotMap.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

namespace {
std::vector<uint8_t> GameStateBytes() {
    // The generator has to stay out of the image. The test with two machines seeds it with 1 and
    // with 99999 and still demands equal bytes.
    return ImageApartFromGenerator();
}

size_t CountType(const std::vector<GameCommand>& list, uint32_t type) {
    return static_cast<size_t>(
        std::count_if(list.begin(), list.end(), [type](const GameCommand& c) { return c.type == type; }));
}

// Copies the commands waiting in the session into one flat list, in the order they were queued.
// The first block is part of the session itself and further ones hang on its next pointer. Nothing
// is removed, so the queue can be read again.
std::vector<GameCommand> Outgoing() {
    std::vector<GameCommand> out;
    for (const CommandBlock* b = &g_Session.outgoing; b; b = b->next)
        for (uint32_t i = 0; i < b->count; ++i)
            out.push_back(b->commands[i]);
    return out;
}

// The map and the game data are loaded once for the whole suite and shared, while the game's
// singletons are reset before each test. A test that wants a different map therefore has to change
// a copy.
class NewGameSetupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dataLoaded = LoadStandardGameDataIn(KORVADINE_DATA_DIR, map); }
    static void TearDownTestSuite() { ReleaseStandardGame(); }
    void SetUp() override { ResetGameSingletons(); }
    void TearDown() override {
        // The further blocks are released before the first one is set back to empty. Commands left
        // here would be counted by the next test that reads the queue.
        g_Session.outgoing.FreeChain();
        g_Session.outgoing.Init();
    }

    // Only year and pirate level vary between the tests. The fixed price level of 1 reappears as
    // byte 16 of the reset command.
    static GameSettings Settings(uint32_t year, uint8_t pirateLevel) {
        GameSettings s;
        s.startYear = year;
        s.pirateLevel = pirateLevel;
        s.priceLevel = 1;
        s.goalKind = 2;
        s.goalValue = 5;
        return s;
    }

    static inline bool dataLoaded = false;
    static inline CMapDefinition map;
};

TEST_F(NewGameSetupTest, StartTickAndHandOverFollowTheStartYear) {
    struct Case {
        uint32_t year;
        uint32_t start;
        uint32_t handOver;
    };
    // Years before 1250 start in 1250. The 59 days are January and February, with no leap day even
    // in 1304, and a day has 256 ticks. The lead time is 17920 ticks or 70 days, plus a week of
    // 1792 ticks for each full five years after 1300. So 1304 adds nothing and 1350 adds ten
    // weeks.
    const Case cases[] = {
        {1200, (365u * 1250 + 59) * 256, (365u * 1250 + 59) * 256 + 17920},
        {1250, (365u * 1250 + 59) * 256, (365u * 1250 + 59) * 256 + 17920},
        {1300, (365u * 1300 + 59) * 256, (365u * 1300 + 59) * 256 + 17920},
        {1304, (365u * 1304 + 59) * 256, (365u * 1304 + 59) * 256 + 17920},
        {1350, (365u * 1350 + 59) * 256, (365u * 1350 + 59) * 256 + 17920 + 10 * 1792},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetSetUpStartTick(c.year), c.start) << c.year;
        EXPECT_EQ(GetSetUpHandOverTick(c.year), c.handOver) << c.year;
        // The first of March.
        const GameDate d = GetDateFromTick(c.start);
        EXPECT_EQ(d.day, 1) << c.year;
        EXPECT_EQ(d.month, 3) << c.year;
    }
}

TEST_F(NewGameSetupTest, CommandSequenceFollowsTheSettings) {
    ASSERT_TRUE(dataLoaded);
    struct Case {
        uint8_t pirateLevel;
        bool network;
        size_t attacks;
    };
    // The number of attacks is 2 * level + 1, which gives 1, 3 and 5. Level 3 would give 7 but
    // stays at 5.
    for (const Case& c : {Case{0, false, 1}, Case{1, false, 3}, Case{2, true, 5}, Case{3, true, 5}}) {
        // A fixed seed makes the drawn values repeatable, so a failure can be reproduced.
        crt::srand(42);
        std::vector<GameCommand> list;
        BuildSetUpCommands(map, Settings(1350, c.pirateLevel), c.network, list);
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list.front().type, CMD_RESET_GAME);
        EXPECT_EQ(list.front().params[0], GetSetUpStartTick(1350));
        EXPECT_EQ(list.front().GetByte(16), 1) << "price level";
        EXPECT_EQ(CountType(list, CMD_ADD_TOWN), map.count);
        EXPECT_EQ(CountType(list, CMD_TOWN_ATTACK), c.attacks);
        EXPECT_EQ(CountType(list, CMD_EXPEDITION_GOAL), 15u);
        // Only a network game needs the check that the machines hold the same state.
        EXPECT_EQ(CountType(list, CMD_STATE_CHECK), c.network ? 1u : 0u);
        // The standard map keeps the standard names.
        EXPECT_EQ(CountType(list, CMD_TOWN_NAME), 0u);

        // Towns from the last slot to the first; attack slots from the highest down.
        std::vector<uint32_t> slots, attackSlots;
        for (const GameCommand& g : list) {
            if (g.type == CMD_ADD_TOWN) slots.push_back(g.GetByte(18));
            if (g.type == CMD_TOWN_ATTACK) attackSlots.push_back(g.params[0]);
        }
        // Ascending when read backwards means descending in the list. Together with the first
        // entry this pins the order from the last town slot down.
        EXPECT_TRUE(std::is_sorted(slots.rbegin(), slots.rend()));
        EXPECT_EQ(slots.front(), map.count - 1);
        EXPECT_EQ(attackSlots.front(), c.attacks - 1);
        EXPECT_EQ(attackSlots.back(), 0u);

        // The clock runs 70 days and ten weeks more for 1350.
        const auto clock =
            std::find_if(list.begin(), list.end(), [](const GameCommand& g) { return g.type == MSG_CLOCK; });
        ASSERT_NE(clock, list.end());
        EXPECT_EQ(clock->params[1] - clock->params[0], 17920u + 10 * 1792u);
    }
}

TEST_F(NewGameSetupTest, ExpeditionGoalsKeepTheirLevelsAndDiffer) {
    // Several seeds, since the rules below must hold whatever values are drawn.
    for (uint32_t seed : {1u, 7u, 12345u}) {
        crt::srand(seed);
        std::vector<GameCommand> list;
        BuildSetUpCommands(map, Settings(1300, 0), false, list);
        std::vector<GameCommand> goals;
        for (const GameCommand& g : list)
            if (g.type == CMD_EXPEDITION_GOAL) goals.push_back(g);
        ASSERT_EQ(goals.size(), 15u);
        // The first twelve goals form six pairs, one pair for each level: level 3, for example,
        // has goals 6 and 7. The fourth parameter repeats the goal's number, and the two goals of
        // a pair must be different entries of the table.
        for (uint32_t l = 0; l < 6; ++l) {
            const GameCommand& a = goals[2 * l];
            const GameCommand& b = goals[2 * l + 1];
            EXPECT_EQ(a.params[3], 2 * l);
            EXPECT_EQ(b.params[3], 2 * l + 1);
            EXPECT_EQ(g_ExpeditionGoalTable[a.GetByte(4)].level, l);
            EXPECT_EQ(g_ExpeditionGoalTable[b.GetByte(4)].level, l);
            EXPECT_NE(a.GetByte(4), b.GetByte(4));
            for (const GameCommand* g : {&a, &b}) {
                EXPECT_LE(g->GetByte(5), 1);
                EXPECT_LT(g->GetByte(6), 3);
                EXPECT_LT(g->GetByte(7), 3);
                // Both bytes choose among three values and may not choose the same one.
                EXPECT_NE(g->GetByte(6), g->GetByte(7));
            }
        }
        // Goals 12..14: distinct values 30..49.
        std::vector<uint8_t> values;
        for (uint32_t i = 12; i < 15; ++i) {
            EXPECT_EQ(goals[i].params[3], i);
            EXPECT_GE(goals[i].GetByte(4), 30);
            EXPECT_LE(goals[i].GetByte(4), 49);
            values.push_back(goals[i].GetByte(4));
        }
        // Sorting brings equal values together, so a search for equal neighbours finds any
        // duplicate.
        std::sort(values.begin(), values.end());
        EXPECT_EQ(std::adjacent_find(values.begin(), values.end()), values.end());
    }
}

TEST_F(NewGameSetupTest, RenamedTownsTravelInPiecesOfThirteen) {
    // A copy, because the map is shared by the suite and a changed name would reach the later
    // tests.
    CMapDefinition renamed = map;
    renamed.names[3] = "Neustadt an der langen Kueste"; // 29 characters: three pieces
    renamed.names[4] = "";                              // empty: keeps the standard name
    std::vector<GameCommand> list;
    crt::srand(3);
    BuildSetUpCommands(renamed, Settings(1300, 0), false, list);
    std::vector<GameCommand> pieces;
    for (const GameCommand& g : list)
        if (g.type == CMD_TOWN_NAME) pieces.push_back(g);
    // 29 characters fill two pieces of 13 and leave 3 for the last, starting at 0, 13 and 26. The
    // empty name sends no piece at all.
    ASSERT_EQ(pieces.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        // Each piece carries the town slot, the full length and its own offset, so the receiver
        // can tell where it belongs.
        EXPECT_EQ(pieces[i].GetByte(17), 3);
        EXPECT_EQ(pieces[i].GetByte(18), 29);
        EXPECT_EQ(pieces[i].GetByte(19), 13 * i);
    }
}

TEST_F(NewGameSetupTest, TwoMachinesBuildTheSameWorld) {
    ASSERT_TRUE(dataLoaded);
    // The host draws every value into the commands; each machine runs the same list whatever
    // its own generator holds.
    crt::srand(2024);
    std::vector<GameCommand> list;
    BuildSetUpCommands(map, Settings(1300, 1), true, list);

    std::vector<uint8_t> images[2];
    for (uint32_t machine = 0; machine < 2; ++machine) {
        SetUp();
        // Different seeds on purpose: a command that drew a number while executing and stored the
        // result would make the two images differ.
        crt::srand(machine == 0 ? 1 : 99999);
        // Executes a copy, so the second machine gets the list exactly as it was drawn.
        for (GameCommand c : list)
            c.Execute();
        images[machine] = GameStateBytes();
    }
    ASSERT_EQ(g_World.townCount, map.count);
    EXPECT_EQ(g_World.tick, GetSetUpStartTick(1300));
    // One computer merchant in every town and the Hanseatic merchants.
    EXPECT_GT(g_World.merchantCount, map.count);
    EXPECT_GT(g_FleetManager.shipCapacity, 0u);
    EXPECT_EQ(images[0], images[1]);
}

// A machine that played a game before builds the same new game as one that did not: neither
// the battles still running then nor the ships' recent sightings carry over.
TEST_F(NewGameSetupTest, AGamePlayedBeforeLeavesNoBattlesBehind) {
    ASSERT_TRUE(dataLoaded);
    crt::srand(77);
    std::vector<GameCommand> list;
    BuildSetUpCommands(map, Settings(1300, 1), true, list);
    // Runs the complete set-up from one fixed list, so every difference between two runs comes
    // from what was in memory before.
    auto play = [&list] {
        for (GameCommand c : list)
            c.Execute();
    };
    play();
    const std::vector<uint8_t> clean = GameStateBytes();
    struct Case {
        const char* left;
        bool battle;
        bool sighting;
    } cases[] = {{"a running battle", true, false}, {"a recent sighting", false, true}};
    for (const Case& c : cases) {
        SetUp();
        // The world is first built so that there are convoys to fight with. Then something is left
        // behind, and the same list is played once more on top of it.
        play();
        if (c.battle) {
            ASSERT_TRUE(g_FleetManager.EngageConvoys(0, 1)) << c.left;
            ASSERT_NE(g_BattleTable.GetBattle(0), nullptr) << c.left;
        }
        if (c.sighting) g_BattleTable.AddRecentSight(3, 4, 200);
        SetUp();
        play();
        EXPECT_EQ(g_BattleTable.GetBattle(0), nullptr) << c.left;
        EXPECT_EQ(GameStateBytes(), clean) << c.left;
    }
}

// Back at the main menu nothing of the game played remains: world, fleet, letters, routes,
// events, statistics, exploration, and the towns the game's map renamed.
TEST_F(NewGameSetupTest, ResettingTheGameStateLeavesNothingOfTheGamePlayed) {
    ASSERT_TRUE(dataLoaded);
    // The reference is itself taken after a reset, so the test compares two reset states and needs
    // no list of default values.
    g_Session.ResetGameState();
    const GameParts fresh = Parts();
    ByteWriter freshStats;
    g_StatHistory.Save(freshStats);
    // Copied into a string, because the name table changes when the renamed map is played.
    const std::string standardName = g_NameLists.townNames[3];

    CMapDefinition renamed = map;
    renamed.names[3] = "Neustadt";
    g_Session.Host(1, false, "", false);
    ASSERT_TRUE(StartStandardGame(renamed, 7));
    for (uint32_t day = 0; day < 20; ++day)
        RunStandardDay();
    // Makes sure that the new name really took effect. Otherwise finding the standard name after
    // the reset would prove nothing, and the same goes for the statistics below.
    ASSERT_STREQ(g_NameLists.townNames[3], "Neustadt");
    ByteWriter playedStats;
    g_StatHistory.Save(playedStats);
    ASSERT_NE(playedStats.Data(), freshStats.Data()) << "the game recorded no statistics";

    g_Session.ResetGameState();
    const GameParts after = Parts();
    EXPECT_TRUE(after.world == fresh.world && after.sections == fresh.sections)
        << DescribeDifference(after, fresh);
    EXPECT_EQ(g_NameLists.townNames[3], standardName);
    ByteWriter resetStats;
    g_StatHistory.Save(resetStats);
    EXPECT_EQ(resetStats.Data(), freshStats.Data());
}

// A game that starts takes the town attacks of its pirate level: 2 x level + 1 slots hold an
// attack of that level, new where a slot was empty; the attacks beyond them wind up.
TEST_F(NewGameSetupTest, TheTownAttackSlotsFollowThePirateLevel) {
    ASSERT_TRUE(dataLoaded);
    // Level 2 gives 2 * 2 + 1 = 5 attacks, which fills every slot.
    ASSERT_TRUE(StartNetworkGame(&map, Settings(1300, 2), 777));
    std::unique_ptr<CPirateNest>* slots = g_FleetManager.townAttacks;
    for (uint32_t i = 0; i < PIRATE_NEST_SLOTS; ++i) {
        ASSERT_TRUE(slots[i]) << i;
        ASSERT_EQ(slots[i]->strengthClass, 2) << i;
    }
    GameSettings fewer = Settings(1300, 1);
    // Level 1 keeps three slots. These take the new level, while slots 3 and 4 keep their old one
    // and are marked finished instead of being deleted.
    ApplyNewGameSettings(&fewer);
    for (uint32_t i = 0; i < PIRATE_NEST_SLOTS; ++i) {
        ASSERT_TRUE(slots[i]) << i;
        EXPECT_EQ(slots[i]->strengthClass, i < 3 ? 1 : 2) << i;
        EXPECT_EQ(slots[i]->finished, i < 3 ? 0 : 1) << i;
    }
    // Remembered to show that a running attack is changed in place and not replaced by a new
    // object.
    CPirateNest* kept = slots[0].get();
    // One hole inside the range of level 2 and one at its end. Level 0 uses only slot 0 and must
    // leave both empty, and going back to level 2 must fill them.
    slots[1].reset();
    slots[4].reset();
    GameSettings fewest = Settings(1300, 0);
    ApplyNewGameSettings(&fewest);
    EXPECT_EQ(slots[0].get(), kept);
    EXPECT_EQ(slots[0]->strengthClass, 0);
    EXPECT_FALSE(slots[1]) << "a slot beyond the level's attacks stays empty";
    EXPECT_FALSE(slots[4]);
    GameSettings most = Settings(1300, 2);
    ApplyNewGameSettings(&most);
    for (uint32_t i : {1u, 4u}) {
        ASSERT_TRUE(slots[i]) << i;
        EXPECT_EQ(slots[i]->strengthClass, 2) << i;
        EXPECT_EQ(slots[i]->finished, 0) << i;
        EXPECT_LT(slots[i]->site, TOWN_SLOTS) << i;
    }
}

TEST_F(NewGameSetupTest, LocalSetUpExecutesAndPostsOnlyTheClock) {
    ASSERT_TRUE(dataLoaded);
    std::vector<uint8_t> images[2];
    for (uint32_t run = 0; run < 2; ++run) {
        SetUp();
        // Without the host flag the set-up is executed at once on this machine, and just the clock
        // message is queued for later.
        ASSERT_TRUE(StartNetworkGame(&map, Settings(1300, 0), 777));
        images[run] = GameStateBytes();
        const std::vector<GameCommand> posted = Outgoing();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].type, MSG_CLOCK);
        EXPECT_EQ(posted[0].params[0], GetSetUpStartTick(1300));
        // Drops the queued clock message, so the second run again finds exactly one.
        TearDown();
    }
    EXPECT_EQ(g_World.townCount, map.count);
    EXPECT_EQ(images[0], images[1]);
}

TEST_F(NewGameSetupTest, ANewGamePlaysItsLeadDaysBeforeThePlayerTakesOver) {
    ASSERT_TRUE(dataLoaded);
    const GameSettings settings = Settings(1345, 0);
    g_GameSettings = settings;
    ASSERT_TRUE(StartLocalGame(&map, settings, 777, 0, [] {
        g_Session.SendCommand(MakeCreatePlayerMerchantCommand(0, 1, 0, 0, 1, 1, 100, 777, 0));
    }));
    // 70 days and a week for each five years after 1300, in the one step that starts the game.
    EXPECT_EQ(GetSetUpHandOverTick(1345) - GetSetUpStartTick(1345), (70u + 9u * 7u) * TICKS_PER_DAY);
    EXPECT_EQ(g_World.tick, GetSetUpHandOverTick(1345));
    // The player's merchant comes into the world as it is handed over.
    const uint16_t player = g_Session.localMerchantIndex;
    ASSERT_LT(player, g_World.merchantCount);
    // Kind 0 marks a merchant played by a human.
    EXPECT_EQ(g_World.merchants[player].aiKind, 0);
}

// The houses a new town builds leave room inside its first wall: in a new game the player may
// order a house of each class there in every town, Lübeck (the usual home town) among them.
TEST_F(NewGameSetupTest, EveryNewTownHasRoomForAPlayersHouseInsideItsFirstWall) {
    ASSERT_TRUE(dataLoaded);
    // The towns read their square plans from the data folder.
    struct InData {
        // The old folder is stored before the constructor changes it, and the destructor goes back
        // to it even when an assertion leaves the test early.
        std::filesystem::path previous = std::filesystem::current_path();
        InData() { std::filesystem::current_path(KORVADINE_DATA_DIR); }
        ~InData() { std::filesystem::current_path(previous); }
    } inData;
    const GameSettings settings = Settings(1300, 0);
    g_GameSettings = settings;
    ASSERT_TRUE(StartLocalGame(&map, settings, 777, 0, [] {
        g_Session.SendCommand(MakeCreatePlayerMerchantCommand(0, 1, 0, 0, 1, 1, 100, 777, 0));
    }));
    for (uint32_t t = 0; t < g_World.townCount; ++t) {
        const CTown& town = g_World.towns[t];
        // A town may have no name entry, and a null pointer must not be printed as text.
        SCOPED_TRACE(g_NameLists.townNameOf[t] ? g_NameLists.townNameOf[t] : "?");
        // Only the first wall stands: whatever is inside lies inside it.
        ASSERT_NE(town.buildingFlags & TB_WALL_STAGE_DONE, 0u);
        for (const int32_t type : {21, 24, 27}) {
            int32_t plots = 0;
            for (int32_t x = 0; x < town.plotMap.width; ++x)
                for (int32_t y = 0; y < town.plotMap.height; ++y) {
                    // The grid test comes first, so the cell array is read only at a valid index.
                    // The top bit of the cell marks ground inside the wall.
                    const bool inside = town.plotMap.IsInGrid(x, y) &&
                                        (town.plotMap.cells[town.plotMap.CellIndex(x, y)] & 0x80) != 0;
                    plots += inside && buildrules::TestPlacement(town, type, x, y).allowed;
                }
            EXPECT_GT(plots, 0) << "house type " << type;
        }
        // Room for a few, built one after another, whichever way each one stands.
        CPlotMap ground = town.plotMap;
        int32_t houses = 0;
        // Each round places at most one house, trying it unturned first and turned only if that
        // found no plot. The loop ends when neither way fits, or at 100 houses.
        for (bool placed = true; placed && houses < 100;) {
            placed = false;
            for (const uint8_t orientation : {uint8_t{0}, kHouseTurned}) {
                uint32_t x = 0, y = 0;
                if (placed || !ground.FindPlot(x, y, 24, orientation, 1)) continue;
                ground.OccupyPlot(x, y, false, 24, orientation);
                placed = true;
                ++houses;
            }
        }
        EXPECT_GE(houses, 3);
    }
}

TEST_F(NewGameSetupTest, NetworkSetUpPostsEverythingAndChangesNothingYet) {
    ASSERT_TRUE(dataLoaded);
    // As network host the set-up only queues its commands, so the world must stay unchanged until
    // they are executed.
    g_Session.flags = SESSION_NET_HOST;
    GameSettings settings = Settings(1300, 0);
    settings.detail7 = 1;
    settings.detail8 = 2;
    settings.difficulty = 3;
    const std::vector<uint8_t> before = GameStateBytes();
    ASSERT_TRUE(StartNetworkGame(&map, settings, 5));
    EXPECT_EQ(GameStateBytes(), before);
    const std::vector<GameCommand> posted = Outgoing();
    // The same seed that was passed to the start, so the list built here draws the same values and
    // can be compared command by command. The one extra command at the end creates the players'
    // own merchants.
    crt::srand(5);
    std::vector<GameCommand> expected;
    BuildSetUpCommands(map, settings, true, expected);
    ASSERT_EQ(posted.size(), expected.size() + 1);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), posted.begin()));
    EXPECT_EQ(posted.back(), MakeCreateOwnMerchantsCommand(1, 1, 3, 0));
    // TearDown clears only the outgoing commands, so the host flag is taken back here.
    g_Session.flags = 0;
}

TEST_F(NewGameSetupTest, OnlyTheHostWithAMapStarts) {
    const std::vector<uint8_t> before = GameStateBytes();
    // The two calls fail for separate reasons: the first has no map, the second a map but a player
    // who is not the host.
    EXPECT_FALSE(StartNetworkGame(nullptr, Settings(1300, 0), 1));
    g_Session.localPlayerId = 2;
    EXPECT_FALSE(StartNetworkGame(&map, Settings(1300, 0), 1));
    EXPECT_TRUE(Outgoing().empty());
    EXPECT_EQ(GameStateBytes(), before);
}

TEST_F(NewGameSetupTest, HotseatEventsOnePerHumanMerchant) {
    g_World.Reset(GetSetUpStartTick(1300));
    ASSERT_TRUE(g_World.CreateTowns(2));
    // Kind 0 is human, so merchants 0, 2 and 4 get an event and the computer merchants 1 and 5 by
    // kind do not.
    for (uint16_t kind : {0, 1, 0, 5, 0})
        g_World.AddMerchant(0, kind, 0, 0);
    // A stale player event goes.
    g_EventQueue.Schedule(g_World.tick + 50, EREIGNIS_HOTSEATSPIELER)->SetU32(12, 1);
    StartHotseatEvents();
    std::vector<uint32_t> players, dues;
    // Follows the chain from the head, so the events are collected in the order in which they fall
    // due.
    for (uint16_t s = g_EventQueue.GetHead(); s != EVENT_NONE; s = g_EventQueue.GetEvent(s)->next) {
        const ScheduledEvent* e = g_EventQueue.GetEvent(s);
        if (e->type != EREIGNIS_HOTSEATSPIELER) continue;
        players.push_back(e->U32(12));
        dues.push_back(e->due - g_World.tick);
    }
    EXPECT_EQ(players, (std::vector<uint32_t>{0, 2, 4}));
    // The delay in ticks is the merchant's index and not a running number, hence 0, 2, 4 and not
    // 0, 1, 2. The distinct ticks keep the players in a fixed order.
    EXPECT_EQ(dues, (std::vector<uint32_t>{0, 2, 4}));
}
} // namespace
