/*
 * Checks the affairs of the league that reach past a single town: overland routes, the planning
 * and lifetime of the alderman's tasks, feasts held by merchants, victory, the alderman's name and
 * the set-up of rivals. Planning only reads the world and returns a list; the changes come when
 * the posted commands are executed, which put tasks and feasts into the event queue. The tests
 * therefore plan, turn the result into commands, execute them and look at the queue. World, fleet,
 * events and outgoing commands are globals, so the fixture clears them around each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "Rand.h"
#include "commands/GameCommand.h"
#include "commands/GameSettings.h"
#include "commands/SessionTestSupport.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "world/Goods.h"
#include "world/LeagueAffairs.h"
#include "world/ProductionSlot.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/ViewNotify.h"
#include "world/World.h"
#include "world/WorldTestSupport.h"

namespace {

// Tick 0 of 10 December 1300.
constexpr uint32_t kStart = (1300u * 365u + 343u) * 256u;

class LeagueAffairsTest : public ::testing::Test {
protected:
    // Resets the world to a December date, which matters for the deadlines that run over the turn
    // of the year. The fixed seed makes random draws repeat from run to run. Pirate level 2 is the
    // neutral setting; the test on easy games lowers it itself.
    void SetUp() override {
        ResetWorldSingletons(kStart);
        ClearOutgoing();
        g_EventQueue.Clear();
        g_FleetManager.Reset(0, 0);
        ResetTownMapInfoTable();
        g_GameSettings.pirateLevel = 2;
        crt::srand(77);
    }
    void TearDown() override {
        g_FleetManager.Reset(0, 0);
        g_EventQueue.Clear();
        ClearOutgoing();
        ResetTownMapInfoTable();
    }

    // Towns with the given letters, markets open, each of 3000 citizens.
    void MakeTowns(std::vector<uint8_t> letters) {
        // The letter is stored both in the town and in the world's own table, and the two must
        // agree. 3000 citizens are enough that no town counts as being in need unless a test
        // lowers the figure.
        ASSERT_TRUE(g_World.CreateTowns(static_cast<uint32_t>(letters.size())));
        for (size_t i = 0; i < letters.size(); ++i) {
            CTown& t = g_World.towns[i];
            t.letter = letters[i];
            g_World.townLetters[i] = letters[i];
            t.buildingFlags = TB_MARKET_OPEN;
            t.population = 3000;
        }
    }
    // Pushes the building onto the front of the town's own chain. Only the chain is changed: the
    // bits in buildingFlags, which the task planning reads, must be set separately.
    void AddTownBuilding(uint32_t town, uint8_t type) {
        CTown& t = g_World.towns[town];
        const uint16_t e = t.AllocBuildingEntry();
        ASSERT_NE(e, 0xFFFF);
        t.buildings[e].type = type;
        t.buildings[e].next = t.townBuildingsHead;
        t.townBuildingsHead = e;
    }
    std::vector<AldermanTask> Plan() {
        std::vector<AldermanTask> out;
        PlanAldermanTasks(out);
        return out;
    }
    // The result points into the vector passed in and dies with it. With a temporary from Plan()
    // it may be used only within the same expression, for a test against nullptr or a copy.
    static const AldermanTask* OfKind(const std::vector<AldermanTask>& tasks, uint8_t kind) {
        for (const AldermanTask& t : tasks)
            if (t.kind == kind) return &t;
        return nullptr;
    }
    // Walks the queue by its next links and returns slots, not pointers, in queue order. Other
    // events are left out, so tests can index straight into the tasks.
    std::vector<uint16_t> TaskEvents() {
        std::vector<uint16_t> out;
        for (uint16_t s = g_EventQueue.GetHead(); s != EVENT_NONE; s = g_EventQueue.GetEvent(s)->next)
            if (g_EventQueue.GetEvent(s)->type == EREIGNIS_ELDERMANNAUFGABE) out.push_back(s);
        return out;
    }
    // A pirates' nest in the slot whose fleet has `ships` ownerless ships of the given strength;
    // the last ship has a captain. Returns the ships in chain order.
    std::vector<uint16_t> MakeNest(uint32_t slot, uint8_t site, uint32_t ships, int32_t strength) {
        // The ships are created in a first pass and filled in during a second, so no ship is
        // accessed while others are still being added. Nests share the captain's names 7 and 9; to
        // tell two nests apart, a test must compare ship indices.
        g_FleetManager.townAttacks[slot] = std::make_unique<CPirateNest>();
        g_FleetManager.townAttacks[slot]->site = site;
        std::vector<uint16_t> out;
        for (uint32_t i = 0; i < ships; ++i) {
            uint16_t index = SHIP_NONE;
            g_FleetManager.CreateShip(index, 0, SHIPKIND_OWNERLESS);
            out.push_back(index);
        }
        for (uint16_t s : out) {
            g_FleetManager.ships[s].weaponStrength = strength;
            g_FleetManager.ships[s].attackSlot = static_cast<uint8_t>(slot);
            g_FleetManager.townAttacks[slot]->AppendToFleet(s);
        }
        const uint16_t captain = g_FleetManager.CreatePirate(1);
        g_FleetManager.pirates[captain].firstName = 7;
        g_FleetManager.pirates[captain].familyName = 9;
        g_FleetManager.ships[out.back()].captain = captain;
        return out;
    }
};

TEST_F(LeagueAffairsTest, OverlandTravelFactorByPair) {
    MakeTowns({3, 4, 9, 10, 0, 1});
    struct Case {
        uint32_t a, b, factor;
    };
    // The factor depends on the letters, not the indices, and is the same in both directions:
    // letters 3 and 4 give 4, letters 9 and 10 give 5. Pairs without a value of their own, and an
    // index past the last town such as 40, fall back to 2.
    for (Case c :
         {Case{0, 1, 4}, Case{1, 0, 4}, Case{2, 3, 5}, Case{0, 2, 2}, Case{4, 5, 2}, Case{0, 40, 2}}) {
        EXPECT_EQ(g_World.GetOverlandTravelFactor(c.a, c.b), c.factor) << c.a << "," << c.b;
    }
}

TEST_F(LeagueAffairsTest, OverlandRouteStateFindsThePartnerAndItsOffices) {
    MakeTowns({12, 20, 14});
    uint32_t partner = 0xFFFF;
    // The states are checked in an order of precedence. Without any office the town's own missing
    // one is reported (1), then the partner's (2), and 0 means the route is usable. A siege
    // outranks this, the own town's (3) before the partner's (4). The partner is returned as a
    // town index, here 2 for letter 14.
    EXPECT_EQ(g_World.FindOverlandRouteState(0, partner), 1u);
    EXPECT_EQ(partner, 2u);
    AddTownBuilding(0, BUILDING_OVERLAND_OFFICE);
    EXPECT_EQ(g_World.FindOverlandRouteState(0, partner), 2u);
    // A building of another type is put in the chain as well, so the office has to be found by its
    // type and not merely by the chain being non-empty.
    AddTownBuilding(2, 3);
    AddTownBuilding(2, BUILDING_OVERLAND_OFFICE);
    EXPECT_EQ(g_World.FindOverlandRouteState(0, partner), 0u);
    g_World.towns[2].flags |= TOWN_BESIEGED_LAND;
    EXPECT_EQ(g_World.FindOverlandRouteState(0, partner), 4u);
    g_World.towns[0].flags |= TOWN_BESIEGED_LAND;
    EXPECT_EQ(g_World.FindOverlandRouteState(0, partner), 3u);
    uint32_t none = 0xFFFF;
    // 5 means there is no route at all: letter 20 has no partner, and index 7 lies beyond the
    // three towns.
    EXPECT_EQ(g_World.FindOverlandRouteState(1, none), 5u);
    EXPECT_EQ(g_World.FindOverlandRouteState(7, none), 5u);
}

TEST_F(LeagueAffairsTest, TaskDeadlinesFallOnTheFirstOfAMonth) {
    g_World.month = 11; // December
    g_World.year = 1300;
    // The arguments are months and years to add, and months count from 0. December (11) plus 1 is
    // month 12, which wraps to January 1301; plus 3 gives March, at g_MonthStart[2]. Two years on
    // top of the wrap lead to 1303. In March (2), plus 7 is month 9, October, with no wrap.
    EXPECT_EQ(GetTaskDeadline(1, 0), (1301u * 365 + 0) * 256);
    EXPECT_EQ(GetTaskDeadline(3, 0), (1301u * 365 + g_MonthStart[2]) * 256);
    EXPECT_EQ(GetTaskDeadline(1, 2), (1303u * 365 + 0) * 256);
    EXPECT_EQ(GetTaskDeadline(0, 1), (1301u * 365 + g_MonthStart[11]) * 256);
    g_World.month = 2;
    EXPECT_EQ(GetTaskDeadline(7, 0), (1300u * 365 + g_MonthStart[9]) * 256);
}

TEST_F(LeagueAffairsTest, SettlementOnlyWhileTheLeagueHasRoom) {
    for (uint32_t count : {25u, 26u}) {
        // SetUp is called again for each count, because the towns of the previous round would
        // otherwise still be in the world.
        SetUp();
        std::vector<uint8_t> letters;
        for (uint8_t i = 0; i < count; ++i)
            letters.push_back(i);
        MakeTowns(letters);
        const AldermanTask* t = nullptr;
        const std::vector<AldermanTask> tasks = Plan();
        t = OfKind(tasks, TASK_FOUND_SETTLEMENT);
        // With 26 towns no site is left and the task must be missing, not merely filled with a
        // dummy. With 25 towns the letters 0 to 24 are taken, so site 25 is the only choice.
        if (count == 26) {
            EXPECT_EQ(t, nullptr);
            continue;
        }
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->data[4], 25); // the first free site
        EXPECT_EQ(t->data[5], g_SettlementSiteValue[25]);
        EXPECT_EQ(t->data[6], 255);
        EXPECT_EQ(t->deadline, GetTaskDeadline(1, 2));
    }
}

TEST_F(LeagueAffairsTest, SettlementSiteFollowsTheScarcestGood) {
    MakeTowns({0, 1});
    // Site 5 is the remotest and site 7 lies nearer but in the region that grows grain. With grain
    // consumed and none in stock, the need for the good must outweigh the distance.
    townMapInfoTable[1].approachX = 10;
    townMapInfoTable[5].approachX = 100; // the remotest site
    townMapInfoTable[5].approachY = 100;
    townMapInfoTable[7].approachX = 20; // nearer, but in the grain region
    townMapInfoTable[7].region = 2;
    g_World.towns[0].consumedToday[GOOD_GRAIN] = 10240; // nothing in stock: grain is scarcest
    uint32_t mask = 0;
    uint8_t site = 255;
    g_World.ChooseSettlementSite(mask, site);
    EXPECT_EQ(site, 7);
    // Grain twice (its bit already set) brings in the fourth good, beer, as well as meat.
    const auto bit = [](uint8_t good) {
        // Finds the first business that makes the good. Bits count from business type 3, the
        // lowest type looked at, so type 3 is bit 0 and type 9 would be bit 6.
        for (uint32_t type = 3; type < kBusinessTypeCount; ++type)
            if (g_businessProduct[type] == good) return 1u << (type - 3);
        return 0u;
    };
    EXPECT_EQ(mask, bit(GOOD_GRAIN) | bit(GOOD_MEAT) | bit(GOOD_BEER));
    // A nest on the region's only site leaves the remotest site of all.
    MakeNest(0, 7, 1, 0);
    g_World.ChooseSettlementSite(mask, site);
    EXPECT_EQ(site, 5);
}

TEST_F(LeagueAffairsTest, OverlandTaskTakesTheMostUnequalPairWithoutOffices) {
    MakeTowns({3, 4, 12, 14});
    // The first pair differs by 4000 citizens, the second by only 100, so the first is chosen. An
    // office at one end alone is enough to rule a pair out, and a closed market likewise, which is
    // why no task is left at the end.
    g_World.towns[0].population = 1000;
    g_World.towns[1].population = 5000;
    g_World.towns[2].population = 3000;
    g_World.towns[3].population = 3100;
    const AldermanTask* t = nullptr;
    std::vector<AldermanTask> tasks = Plan();
    ASSERT_NE(t = OfKind(tasks, TASK_OVERLAND_ROUTE), nullptr);
    EXPECT_EQ(t->data[0], 0);
    EXPECT_EQ(t->data[1], 1);
    // The value is 80 for this pair and 40 for the second, and the deadline shrinks along with it.
    EXPECT_EQ(t->data[2], 80);
    EXPECT_GT(t->deadline, g_World.tick);
    const uint32_t longer = t->deadline;
    g_World.towns[1].buildingFlags |= TB_OVERLAND_OFFICE;
    tasks = Plan();
    ASSERT_NE(t = OfKind(tasks, TASK_OVERLAND_ROUTE), nullptr);
    EXPECT_EQ(t->data[0], 2);
    EXPECT_EQ(t->data[2], 40);
    EXPECT_LT(t->deadline, longer); // a shorter route gives less time
    g_World.towns[2].buildingFlags &= ~TB_MARKET_OPEN;
    EXPECT_EQ(OfKind(Plan(), TASK_OVERLAND_ROUTE), nullptr);
}

// Of the open markets with 1900, 1234 and 3000 citizens the one with 1234 is chosen; the town of
// 900 is smaller but has no market yet. The task carries the target of 3000 in its first two bytes
// and the town in the third. At 2001 citizens a town no longer counts as being in need.
TEST_F(LeagueAffairsTest, TownInNeedIsTheSmallestOpenMarket) {
    MakeTowns({0, 1, 2, 3});
    g_World.towns[0].population = 1900;
    g_World.towns[1].population = 1234;
    g_World.towns[2].population = 900;
    g_World.towns[2].buildingFlags = 0; // no market yet
    const std::vector<AldermanTask> tasks = Plan();
    const AldermanTask* t = OfKind(tasks, TASK_TOWN_IN_NEED);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->data[2], 1);
    EXPECT_EQ(t->DataU16(0), 3000);
    EXPECT_EQ(t->deadline, GetTaskDeadline(0, 1));
    for (int i = 0; i < 4; ++i)
        g_World.towns[i].population = 2001;
    EXPECT_EQ(OfKind(Plan(), TASK_TOWN_IN_NEED), nullptr);
}

TEST_F(LeagueAffairsTest, PirateTasksNameTheStrongestNestsCaptainAndTheLargestFleet) {
    MakeTowns({0, 1});
    MakeNest(0, 30, 2, 600);                                   // 1200, but only two ships
    // The two tasks use different measures. Hunting goes by strength, where 2 * 600 beats 3 * 300;
    // destroying a nest goes by the size of the fleet and passes over the one with two ships. So
    // each task names a different nest.
    const std::vector<uint16_t> big = MakeNest(2, 31, 3, 300); // 900: too weak to hunt
    std::vector<AldermanTask> tasks = Plan();
    const AldermanTask* hunt = OfKind(tasks, TASK_HUNT_PIRATE);
    ASSERT_NE(hunt, nullptr);
    EXPECT_EQ(hunt->DataU16(2), 7);
    EXPECT_EQ(hunt->DataU16(4), 9);
    // The names are the same in both nests, so only the ship's index shows that the hunt is for
    // the captain of the first one.
    EXPECT_NE(hunt->DataU16(0), big.back());
    EXPECT_EQ(hunt->deadline, GetTaskDeadline(3, 0));
    const AldermanTask* nest = OfKind(tasks, TASK_DESTROY_NEST);
    ASSERT_NE(nest, nullptr);
    // The first byte is the slot in townAttacks and the second is the nest's site.
    EXPECT_EQ(nest->data[0], 2);
    EXPECT_EQ(nest->data[1], 31);
    EXPECT_EQ(nest->deadline, GetTaskDeadline(7, 0));
    // The hoard counts towards a nest's strength: 900 + 400 = 1300 is now more than 1200, and the
    // hunt changes to the captain of the larger fleet.
    g_FleetManager.townAttacks[2]->hoard = 400; // 1300 now beats 1200
    tasks = Plan();
    EXPECT_EQ(OfKind(tasks, TASK_HUNT_PIRATE)->DataU16(0), big.back());
}

TEST_F(LeagueAffairsTest, AssignPostsTheClosingCommandFirst) {
    MakeTowns({0, 1});
    g_World.towns[1].population = 1000;
    g_World.AssignAldermanTask();
    const std::vector<GameCommand> posted = Outgoing();
    ASSERT_GE(posted.size(), 2u);
    // Commands are carried out in the order they are posted, so stale tasks are closed before new
    // ones are added. Only then can a new task of the same kind be judged against an up-to-date
    // queue.
    EXPECT_EQ(posted[0].type, uint32_t(CMD_CLOSE_ALDERMAN_TASKS));
    for (size_t i = 1; i < posted.size(); ++i)
        EXPECT_EQ(posted[i].type, uint32_t(CMD_CREATE_ALDERMAN_TASK));
    // The kind sits at byte 8 and the task's data starts at byte 12, so byte 14 is data[2], the
    // town. The town in need is planned last, hence the look at the final command.
    EXPECT_EQ(posted.back().GetByte(8), TASK_TOWN_IN_NEED);
    EXPECT_EQ(posted.back().GetByte(14), 1); // the town
}

TEST_F(LeagueAffairsTest, TaskEventsAreMadeOnceAndClosedWhenStale) {
    MakeTowns({0, 1, 2});
    g_World.AddMerchant(0, 0, 0, 0);
    AldermanTask need;
    need.kind = TASK_TOWN_IN_NEED;
    need.deadline = 123456;
    need.SetDataU16(0, 3000);
    need.data[2] = 1;
    GameCommand c = MakeCreateAldermanTaskCommand(need);
    c.Execute();
    // A repeated command must not add a second event. What counts as the same is kind and town
    // together: changing only the town to 2 does create another task, which makes two events out
    // of three commands.
    c.Execute(); // the same town: no second task
    need.data[2] = 2;
    GameCommand other = MakeCreateAldermanTaskCommand(need);
    other.Execute();
    std::vector<uint16_t> events = TaskEvents();
    ASSERT_EQ(events.size(), 2u);
    const ScheduledEvent* e = g_EventQueue.GetEvent(events[0]);
    // The event comes up again one day (256 ticks) later. A holder of 255 means that nobody has
    // taken the task.
    EXPECT_EQ(e->due, g_World.tick + 256);
    EXPECT_EQ(e->U32(TASK_DEADLINE), 123456u);
    EXPECT_EQ(e->U8(TASK_HOLDER), 255);
    EXPECT_EQ(e->U16(TASK_DATA), 3000);

    // Open while the town has fewer than half the target; a taken task stays open regardless.
    struct Case {
        int32_t population;
        uint8_t holder;
        uint32_t open;
    };
    // Half the target of 3000 is 1500: a population of 1499 keeps the task open and 1500 closes
    // it. With merchant 0 as its holder it stays open even at 2500.
    for (Case k : {Case{1499, 255, 1}, Case{1500, 255, 0}, Case{2500, 0, 1}}) {
        g_World.towns[1].population = k.population;
        g_EventQueue.GetEvent(events[0])->SetU8(TASK_HOLDER, k.holder);
        EXPECT_EQ(g_World.IsTaskStillOpen(events[0]), k.open) << k.population;
    }
    // The loop leaves the first task in the hands of merchant 0. Both towns are now past the
    // limit, so the closing command tells the two apart only by the holder.
    g_World.towns[1].population = 2500;
    g_World.towns[2].population = 2500;
    GameCommand close = MakeCloseAldermanTasksCommand();
    close.Execute();
    EXPECT_NE(g_EventQueue.GetEvent(events[0])->U8(TASK_KIND), TASK_STATE_CLOSED); // taken by merchant 0
    EXPECT_EQ(g_EventQueue.GetEvent(events[1])->U8(TASK_KIND), TASK_STATE_CLOSED);
}

TEST_F(LeagueAffairsTest, TasksCloseWhenTheWorldFulfilsThem) {
    MakeTowns({3, 4});
    // Three ships of 500 make the nest strong enough to hunt and large enough to destroy. Together
    // with an unlinked pair of towns and free sites, this yields four kinds of task; nobody is in
    // need at 3000 citizens.
    const std::vector<uint16_t> fleet = MakeNest(1, 30, 3, 500);
    std::vector<AldermanTask> tasks = Plan();
    for (const AldermanTask& t : tasks)
        MakeCreateAldermanTaskCommand(t).Execute();
    std::vector<uint16_t> events = TaskEvents();
    ASSERT_EQ(events.size(), 4u); // settlement, route, hunt, nest
    // Returns 99 if no event of the kind exists, a value that matches neither 0 nor 1, so a
    // missing event cannot pass for a closed one.
    const auto openOfKind = [&](uint8_t kind) {
        for (uint16_t s : events)
            if (g_EventQueue.GetEvent(s)->U8(TASK_KIND) == kind) return g_World.IsTaskStillOpen(s);
        return 99u;
    };
    for (uint8_t kind = 0; kind < 4; ++kind)
        EXPECT_EQ(openOfKind(kind), 1u) << int(kind);
    // The pointer refers to the list kept in tasks, which stays alive to the end. The site is read
    // from the task, so the town settles exactly where the task wanted it.
    const AldermanTask* settle = OfKind(tasks, TASK_FOUND_SETTLEMENT);
    g_World.towns[1].letter = settle->data[4];            // somebody settled there
    g_World.towns[0].buildingFlags |= TB_OVERLAND_OFFICE; // the route was built
    g_FleetManager.ships[fleet.back()].state = SHIP_LOST; // the pirate sank
    g_FleetManager.townAttacks[1].reset();                // the nest was destroyed
    for (uint8_t kind = 0; kind < 4; ++kind)
        EXPECT_EQ(openOfKind(kind), 0u) << int(kind);
}

TEST_F(LeagueAffairsTest, HuntTaskStrengthensTheNestInEasyGamesOnEveryMachine) {
    MakeTowns({0, 1});
    MakeNest(3, 30, 3, 500);
    // The task is copied out, since the list returned by Plan() is gone after this statement.
    const AldermanTask hunt = *OfKind(Plan(), TASK_HUNT_PIRATE);
    EXPECT_EQ(g_FleetManager.townAttacks[3]->strengthClass, 255); // planning changes nothing
    g_GameSettings.pirateLevel = 1;
    // The strengthening belongs to executing the command, not to planning. Planning happens on one
    // machine, while the command is executed on each; a change made while planning would let their
    // worlds drift apart. With pirate level 1 the class goes from 255, unset, to 3.
    MakeCreateAldermanTaskCommand(hunt).Execute();
    EXPECT_EQ(g_FleetManager.townAttacks[3]->strengthClass, 3);
}

TEST_F(LeagueAffairsTest, FeastHostIsAComputerMerchantOfTheTown) {
    MakeTowns({0, 1});
    g_World.towns[1].population = 3003; // mod 11 = 0
    const uint16_t human = g_World.AddMerchant(0, 0, 0, 0);
    const uint16_t computer = g_World.AddMerchant(0, 1, 0, 0);
    g_World.GetOrCreateKontor(human, 1, true);
    g_World.GetOrCreateKontor(computer, 1, true);
    // The feast town is set by hand and the stamp put one tick into the past, so the round is due.
    // Town 0 is shown first and must do nothing, as it is not the one drawn.
    g_World.feastTown = 1;
    g_World.feastStamp = g_World.tick - 1;
    g_World.ScheduleAIOfferInTown(0); // not the feast town
    EXPECT_TRUE(Outgoing().empty());
    g_World.ScheduleAIOfferInTown(1);
    std::vector<GameCommand> posted = Outgoing();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, uint32_t(CMD_TOWN_FEAST));
    // Both merchants have a kontor in the town, and the human one was added first, so taking the
    // first kontor found would give the wrong host. The feast is set for 5 * 512 = 2560 ticks
    // ahead, which is 10 days.
    EXPECT_EQ(posted[0].params[0], computer);
    EXPECT_EQ(posted[0].params[1], g_World.tick + 5 * 512);
    EXPECT_EQ(posted[0].params[2], 1u);
    EXPECT_LT(g_World.feastTown, 20);
    // Right after posting, the next town is drawn from 0 to 19, even if fewer towns exist. The
    // waiting time grows with the number drawn: town 1 would wait 1 + 13 = 14 days.
    EXPECT_EQ(g_World.feastStamp, g_World.tick + (g_World.feastTown + 13u) * 256);

    // Carried out: the feast is pending, and the next turn of the town only waits.
    GameCommand feast = posted[0];
    // The price is replaced by a known 700, so the payment can be checked exactly. Paying and
    // queueing the event both happen when the command is executed.
    feast.params[3] = 700;
    const int32_t cash = g_World.merchants[computer].cash;
    feast.Execute();
    EXPECT_EQ(g_World.merchants[computer].cash, cash - 700);
    const ScheduledEvent* e = g_EventQueue.GetEvent(g_EventQueue.GetHead());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, EREIGNIS_STADTFEST);
    EXPECT_EQ(e->U32(8), computer);
    EXPECT_EQ(e->U32(12), 1u);
    ClearOutgoing();
    // The round is made due again while the feast still waits in the queue. No second one is
    // posted; the stamp moves on by 14 days and the town stays drawn.
    g_World.feastTown = 1;
    g_World.feastStamp = g_World.tick - 1;
    g_World.ScheduleAIOfferInTown(1);
    EXPECT_TRUE(Outgoing().empty());
    EXPECT_EQ(g_World.feastStamp, g_World.tick + 14u * 256);
    EXPECT_EQ(g_World.feastTown, 1);

    // A feast the host cannot pay is not held.
    feast.params[3] = static_cast<uint32_t>(g_World.merchants[computer].cash + 1);
    const size_t before = g_EventQueue.CountActive();
    feast.Execute();
    EXPECT_EQ(g_EventQueue.CountActive(), before);
}

TEST_F(LeagueAffairsTest, APlayersFeastCostsAtLeastTheTownsPriceWhateverTheSenderWrote) {
    MakeTowns({0, 1});
    g_World.towns[1].population = 3000; // the players cost 1600
    const uint16_t human = g_World.AddMerchant(0, 0, 0, 0);
    struct Case {
        int32_t sent;
        int32_t paid;
    };
    // The town's price of 1600 is a lower bound worked out on execution. Offers of 0 and 1599 are
    // raised to it, 1600 is taken as it stands and 2000 is paid in full. The queue is emptied and
    // the cash refilled for each case, so the results do not add up.
    for (const Case& c : {Case{0, 1600}, Case{1599, 1600}, Case{1600, 1600}, Case{2000, 2000}}) {
        g_EventQueue.Clear();
        g_World.merchants[human].cash = 10000;
        MakeTownFeastCommand(human, g_World.tick + 512, 1, c.sent).Execute();
        EXPECT_EQ(g_World.merchants[human].cash, 10000 - c.paid) << c.sent;
        EXPECT_EQ(g_EventQueue.CountActive(), 1u) << c.sent;
    }
    // Cash for what he wrote but not for the price: no feast.
    g_EventQueue.Clear();
    // His 1000 would cover the 500 in the command but not the price of 1600. Cash must be compared
    // with the raised amount, or the purse would go negative.
    g_World.merchants[human].cash = 1000;
    MakeTownFeastCommand(human, g_World.tick + 512, 1, 500).Execute();
    EXPECT_EQ(g_World.merchants[human].cash, 1000);
    EXPECT_EQ(g_EventQueue.CountActive(), 0u);
}

TEST_F(LeagueAffairsTest, TheFirstFeastRoundDrawsATownAndALaterOneHoldsTheFeast) {
    MakeTowns({0, 1});
    // A computer merchant with a kontor stands ready in town 1, so if the first round posts
    // nothing, that is due to the undrawn town (255) and not to a lack of hosts.
    g_World.GetOrCreateKontor(g_World.AddMerchant(0, 1, 0, 0), 1, true);
    // A new world has no feast town: the first round only draws one, whatever town it is shown.
    ASSERT_EQ(g_World.feastTown, 255);
    g_World.ScheduleAIOfferInTown(1);
    EXPECT_TRUE(Outgoing().empty());
    EXPECT_LT(g_World.feastTown, 20);
    EXPECT_EQ(g_World.feastStamp, g_World.tick + (g_World.feastTown + 13u) * 256);
    // Drawn as town 1 and past its stamp, the round posts the feast.
    g_World.feastTown = 1;
    g_World.feastStamp = g_World.tick - 1;
    g_World.ScheduleAIOfferInTown(1);
    ASSERT_EQ(Outgoing().size(), 1u);
    // A reset forgets the round, so the next game starts as a fresh machine's would.
    g_World.Reset(0);
    EXPECT_EQ(g_World.feastTown, 255);
    EXPECT_EQ(g_World.feastStamp, 0u);
}

TEST_F(LeagueAffairsTest, TownOfHumansOnlyHoldsNoFeastAndTheDrawEnds) {
    MakeTowns({0, 1});
    // Three human merchants and no computer one: the search for a host must come to an end without
    // finding any. The round still draws the next town and sets its stamp; otherwise the feasts
    // would stay stuck at this town.
    for (int i = 0; i < 3; ++i)
        g_World.GetOrCreateKontor(g_World.AddMerchant(0, 0, 0, 0), 1, true);
    g_World.feastTown = 1;
    g_World.feastStamp = 0;
    g_World.ScheduleAIOfferInTown(1);
    EXPECT_TRUE(Outgoing().empty());
    EXPECT_EQ(g_World.feastStamp, g_World.tick + (g_World.feastTown + 13u) * 256);
}

TEST_F(LeagueAffairsTest, OnlyOneWinner) {
    MakeTowns({0, 1});
    const uint16_t a = g_World.AddMerchant(1, 0, 0, 0);
    const uint16_t b = g_World.AddMerchant(0, 0, 0, 0);
    // The discovery's film, for the winner only and only once.
    struct Recorder : CViewNotify {
        void EventVideo(uint32_t kind, uint32_t first, uint32_t) override { seen.push_back({kind, first}); }
        std::vector<std::pair<uint32_t, uint32_t>> seen;
    } videos;
    SetViewNotify(&videos);
    // The result is the state of gameWon before the call: 0 for an index without a merchant, which
    // changes nothing, 0 again for the first true winner, and 1 for the second.
    EXPECT_EQ(g_World.DeclareWinner(200), 0);
    EXPECT_EQ(g_World.gameWon, 0);
    EXPECT_TRUE(videos.seen.empty());
    // Trade points and reputation are read before the call, so the check is on what was added:
    // 2560 points and one reputationFactor in the decaying part.
    g_World.merchants[a].tradePoints = 100;
    const float decaying = g_World.merchants[a].reputationParts[5].decaying;
    EXPECT_EQ(g_World.DeclareWinner(a), 0);
    EXPECT_EQ(g_World.gameWon, 1);
    // Victory brings reputation: trade points and a share in every town.
    EXPECT_EQ(g_World.merchants[a].tradePoints, 100 + 2560);
    EXPECT_FLOAT_EQ(g_World.merchants[a].reputationParts[5].decaying,
                    decaying + g_World.merchants[a].reputationFactor);
    ASSERT_EQ(videos.seen.size(), 1u);
    EXPECT_EQ(videos.seen[0], std::make_pair(7u, uint32_t{a}));
    ASSERT_EQ(CountLetters(86), 1u);
    const PostedMessage& p = g_MessageQueue.posted.back();
    EXPECT_EQ(p.recipient, MESSAGE_TO_NEWS);
    EXPECT_EQ(p.letter.subject, 1);
    EXPECT_EQ(p.letter.U8(8), a);
    const uint16_t points = g_World.merchants[b].tradePoints;
    // The second merchant comes too late: no points, no further letter and no further film.
    EXPECT_EQ(g_World.DeclareWinner(b), 1);
    EXPECT_EQ(g_World.merchants[b].tradePoints, points) << "only the first winner";
    EXPECT_EQ(CountLetters(86), 1u);
    EXPECT_EQ(videos.seen.size(), 1u);
    SetViewNotify(nullptr);
}

TEST_F(LeagueAffairsTest, AldermanNamesComeFromTheMerchantOrTheSeatsCouncil) {
    MakeTowns({0, 1});
    const uint16_t m = g_World.AddMerchant(0, 0, 0, 0);
    g_World.merchants[m].firstName = 11;
    g_World.merchants[m].familyName = 12;
    CTown& seat = g_World.towns[1];
    g_World.aldermanSeatTown = 1;
    for (uint8_t i = 0; i < 4; ++i) {
        seat.councilFirstNames[i] = static_cast<uint8_t>(20 + i);
        seat.councilFamilyNames[i] = static_cast<uint8_t>(30 + i);
    }
    seat.lordMayor = 255;
    struct Case {
        uint8_t alderman;
        uint8_t mayor;
        uint8_t first, family;
    };
    // A merchant as alderman supplies his own names. Values near 255 count down into the seat
    // town's council: 255 is the first name, and 253 = 255 - 2 the third, so 22 and 32. With a
    // merchant as lord mayor, 252 gives the first name, 20 and 30.
    for (Case c : {Case{static_cast<uint8_t>(m), 255, 11, 12}, Case{253, 255, 22, 32}, Case{255, 255, 20, 30},
                   Case{252, static_cast<uint8_t>(m), 20, 30}}) {
        g_World.alderman = c.alderman;
        seat.lordMayor = c.mayor;
        uint8_t first = 0, family = 0;
        g_World.GetAldermanNameIndices(first, family);
        EXPECT_EQ(first, c.first) << int(c.alderman);
        EXPECT_EQ(family, c.family) << int(c.alderman);
    }
}

TEST_F(LeagueAffairsTest, StrongRivalsGoToTheHumansHomeTownsFirst) {
    MakeTowns({14, 13, 10, 17});
    for (uint32_t t = 0; t < 4; ++t)
        g_World.towns[t].flags |= TOWN_HANSEATIC;
    const uint16_t h0 = g_World.AddMerchant(0, 0, 0, 0);
    const uint16_t h1 = g_World.AddMerchant(1, 0, 0, 0);
    // This rival has a lower index than the two that follow but lives in town 2, where no human
    // does. He must be passed over while rivals in the humans' home towns are still to be had.
    const uint16_t other = g_World.AddMerchant(2, 1, 0, 0);
    const uint16_t c1 = g_World.AddMerchant(1, 1, 0, 0);
    const uint16_t c0 = g_World.AddMerchant(0, 9, 0, 0); // kind 9: mod 8 is 1 too
    const uint16_t late = g_World.AddMerchant(2, 0x8000, 0, 0);
    const uint16_t never = g_World.AddMerchant(0, 2, 0, 0);
    // An odd factor is planted, so the 1.0 expected later shows that the reset really writes it
    // for merchants who are not chosen.
    g_World.merchants[never].reputationFactor = 3.0f;
    g_World.startedWithDate = 1;
    // The clock is moved on, so startTick can match it only if the reset takes over the current
    // tick.
    g_World.tick += 99;
    g_World.ResetMerchantsForMission(2);
    EXPECT_FLOAT_EQ(g_World.merchants[c1].reputationFactor, 2.0f);
    EXPECT_FLOAT_EQ(g_World.merchants[c0].reputationFactor, 2.0f);
    EXPECT_FLOAT_EQ(g_World.merchants[other].reputationFactor, 1.0f);
    EXPECT_FLOAT_EQ(g_World.merchants[never].reputationFactor, 1.0f);
    // Bit 8 marks a strong rival on top of his kind 1. The one added with 0x8000 comes out as
    // plain kind 1, which makes him eligible in the second call.
    EXPECT_EQ(g_World.merchants[c1].aiKind, 1 | 8);
    EXPECT_EQ(g_World.merchants[late].aiKind, 1);
    EXPECT_EQ(g_World.merchants[h0].aiKind, 0);
    EXPECT_EQ(g_World.merchants[h1].aiKind, 0);
    EXPECT_EQ(g_World.aldermanSeatTown, 3); // letters 14 and 13 are humans' homes; 17 beats 10
    EXPECT_EQ(g_World.startTick, g_World.tick);
    EXPECT_EQ(g_World.startedWithDate, 0);

    // Rivals beyond the home towns are taken in index order.
    g_World.ResetMerchantsForMission(4);
    EXPECT_FLOAT_EQ(g_World.merchants[other].reputationFactor, 2.0f);
    EXPECT_FLOAT_EQ(g_World.merchants[late].reputationFactor, 2.0f);
    EXPECT_EQ(g_World.merchants[never].aiKind, 2);
}

} // namespace
