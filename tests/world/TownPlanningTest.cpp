// The town's own affairs: petitions, the building programme, the council's defence orders, the
// well and mine sites and the church's return to the builders.
#include <gtest/gtest.h>

#include <vector>

#include "ConstructionSupport.h"
#include "Rand.h"
#include "commands/Session.h"
#include "commands/handlers/OfficeCommands.h"
#include "events/EventQueue.h"

namespace {

// Drives the town's planning by setting its fields by hand, calling one planning step and reading
// back what came of it. Most orders leave the town as commands in g_Session.outgoing, so a test
// drains that queue and checks type, builder, position and amounts; mines and the church's return
// change the construction queue directly. Where the effect matters too, the posted command is
// executed and the entries or events are inspected. The rows of a table run on the same town, so
// state left by one row reaches the next unless the loop sets it again or calls FreshTown. World,
// event queue and session are globals shared with the code under test.
class TownPlanningTest : public ConstructionWorld {
protected:
    void SetUp() override {
        ConstructionWorld::SetUp();
        // Anything the base set-up may have posted is dropped, so the first Posted() of a test
        // holds its own commands alone. The tax of 0 and the guard limit of 100 below keep the tax
        // and guard petitions quiet until a test asks for them.
        ClearPosted();
        T().SetTaxRate(0);
        T().guardLimit = 100;
    }
    void TearDown() override {
        ClearPosted();
        ConstructionWorld::TearDown();
    }
    // The first block is a member of the session and further blocks hang from its next pointer, so
    // the chain is released first and the head then made ready for new commands.
    static void ClearPosted() {
        g_Session.outgoing.FreeChain();
        g_Session.outgoing.Init();
    }
    // Returns the commands in the order they were posted, walking from the session's own block
    // along the chain. They are copied before the queue is emptied, and the emptying means a
    // second call sees only what was posted in between. Even a bare check that nothing was posted
    // therefore resets the queue.
    static std::vector<GameCommand> Posted() {
        std::vector<GameCommand> out;
        for (const CommandBlock* b = &g_Session.outgoing; b; b = b->next)
            for (uint32_t i = 0; i < b->count; ++i)
                out.push_back(b->commands[i]);
        ClearPosted();
        return out;
    }
    // A finished defence piece at the head of the defences.
    static uint16_t Defence(uint8_t type, uint8_t x, uint8_t y, uint8_t marker = 255, uint8_t work = 0) {
        CTown& t = T();
        const uint16_t e = t.AllocBuildingEntry();
        // The fields are x, y, owner, type, next, work and variant. On a defence piece the owner
        // byte carries the wall stage's marker, and work 0 means finished. The new entry goes in
        // front, so the piece added last is the first one met when the list is walked.
        t.buildings[e] = BuildingEntry{x, y, marker, type, t.defencesHead, work, 3};
        t.defencesHead = e;
        return e;
    }
    static uint16_t Planned(uint8_t type) {
        CTown& t = T();
        const uint16_t e = t.AllocBuildingEntry();
        // Planned pieces also go in front, so the last call decides which piece the town orders
        // next. The position is the same for all of them because the wall tests look at the order,
        // not at the place.
        t.buildings[e] = BuildingEntry{5, 5, 255, type, t.wallPlanHead, 10, 0};
        t.wallPlanHead = e;
        return e;
    }
    // The day of the year modulo 8 selects the task of RunBuildingProgramme: 0 the wall, 1, 3 and
    // 5 houses for classes 0, 1 and 2, 2 nothing, 4 public buildings, 6 wells and 7 defences. Day
    // 12 is thus another day for public buildings.
    static void Day(uint16_t dayOfYear) { g_World.dayOfYear = dayOfYear; }
    // The square empty again: no entries, open ground everywhere.
    static void FreshTown() {
        CTown& t = T();
        t.buildings.clear();
        t.buildingCount = 0;
        t.freeBuildingHead = 0;
        // 0xFFFF ends a list, so all four lists are empty. They must be reset together with the
        // entries, or a head would still point at an index that is gone.
        t.constructionQueueHead = t.townBuildingsHead = t.wallPlanHead = t.defencesHead = 0xFFFF;
        // PlaceMine sets this bit when it finds no site and then stops searching, so a town that
        // is to get a mine has to start without it.
        t.flags &= ~0x1000000u;
        t.plotMap.cells.assign(static_cast<size_t>(kSize) * kSize, kOpenGround);
    }
    // Entries of the types linked into the construction queue in this order.
    static void QueueInOrder(const std::vector<uint8_t>& types) {
        CTown& t = T();
        uint16_t* link = &t.constructionQueueHead;
        for (uint8_t type : types) {
            const uint16_t e = t.AllocBuildingEntry();
            t.buildings[e] = BuildingEntry{1, 1, 255, type, 0xFFFF, 20, 0};
            *link = e;
            link = &t.buildings[e].next;
        }
    }
};

// The issues compete by strength rather than by a fixed order. With guard limit 1 and no units, 40
// - 20 = 20 workshops outside still lose to the guard (issue 2), but 40 - 5 = 35 outside win for
// the wall (issue 1). A tax of 14 yields to a missing guard, while 15 beats it (issue 3). With 22
// - 5 = 17 outside, the wall stays just below its limit and nothing is raised.
TEST_F(TownPlanningTest, PetitionTakesTheMostUrgentIssue) {
    struct Case {
        int32_t population;
        uint16_t guardLimit;
        uint8_t units;
        uint16_t total, inside;
        uint8_t tax;
        uint8_t issue, value;
    };
    // The town's index is 2: the wall petition needs more than 17 production buildings outside.
    const Case cases[] = {
        {1000, 1, 0, 1, 1, 0, 2, 0},   {1000, 10, 0, 1, 1, 0, 0, 0},  {1000, 1, 2, 1, 1, 0, 0, 0},
        {1000, 10, 0, 30, 5, 0, 1, 0}, {1000, 10, 0, 22, 5, 0, 0, 0}, {1000, 0, 0, 30, 20, 0, 2, 0},
        {1000, 1, 0, 40, 20, 0, 2, 0}, {1000, 1, 0, 40, 5, 0, 1, 0},  {1000, 10, 0, 1, 1, 20, 3, 10},
        {1000, 10, 0, 1, 1, 10, 0, 0}, {1000, 0, 0, 1, 1, 14, 2, 0},  {1000, 0, 0, 1, 1, 15, 3, 10},
        {0, 0, 0, 1, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.population << " " << c.guardLimit << " " << c.total << "/"
                                        << c.inside << " tax " << int(c.tax));
        CTown& t = T();
        t.population = c.population;
        t.guardLimit = c.guardLimit;
        t.guardUnits[1] = c.units;
        t.productionTotal = c.total;
        t.productionInside = c.inside;
        t.SetTaxRate(c.tax);
        t.RaisePetitions();
        // The queue is drained before the row is judged, so rows without a petition also leave it
        // empty for the next one.
        const std::vector<GameCommand> posted = Posted();
        if (c.issue == 0) {
            EXPECT_TRUE(posted.empty());
            continue;
        }
        ASSERT_EQ(posted.size(), 1u);
        const GameCommand& p = posted[0];
        EXPECT_EQ(p.type, CMD_COUNCIL_MATTER);
        // The meeting is the first free day from 14 days of 256 ticks ahead, that is 3584 ticks.
        // Asking again here gives the same answer because posting the command schedules nothing;
        // the event appears only when the command is executed.
        EXPECT_EQ(p.params[0], FindFreeMeetingDay(g_EventQueue, g_World.tick + 14 * 256, kTown));
        EXPECT_EQ(p.params[1], 0u);
        EXPECT_EQ(p.GetByte(12), kTown);
        EXPECT_EQ(p.GetByte(13), c.issue);
        EXPECT_EQ(p.GetByte(14), c.value);
        EXPECT_EQ(p.GetByte(15), 0);
        EXPECT_EQ(p.GetByte(16), 255);
    }
}

TEST_F(TownPlanningTest, NoPetitionBeforeTheSetUpOrBesideAMeeting) {
    CTown& t = T();
    t.SetTaxRate(20);
    // A set-up stamp one tick in the future holds petitions back. A stamp equal to the current
    // tick no longer does, which the rows below depend on.
    t.setupStamp = static_cast<int32_t>(g_World.tick + 1);
    t.RaisePetitions();
    EXPECT_TRUE(Posted().empty());
    t.setupStamp = static_cast<int32_t>(g_World.tick);

    struct Case {
        uint32_t days;
        uint8_t town;
        bool raised;
    };
    // A meeting of this town within about 30 days blocks a petition: 29 days and 10 ticks do, 31
    // days and 10 ticks do not. The row for town 1 shows that another town's meeting does not
    // count, even five days away.
    for (const Case c :
         {Case{29, kTown, false}, Case{31, kTown, true}, Case{5, 1, true}, Case{0, kTown, false}}) {
        SCOPED_TRACE(c.days);
        // Without this the meetings of earlier rows would stay in the queue, and the one at 29
        // days would silence the rows that expect a petition.
        g_EventQueue.Clear();
        ScheduledEvent* e =
            g_EventQueue.Schedule(g_World.tick + c.days * 256 + 10, EREIGNIS_STADTRATSSITZUNG);
        ASSERT_NE(e, nullptr);
        e->SetU8(12, c.town);
        t.RaisePetitions();
        EXPECT_EQ(Posted().size(), c.raised ? 1u : 0u);
    }
}

TEST_F(TownPlanningTest, PostedPetitionBecomesACouncilMeeting) {
    CTown& t = T();
    t.flags |= 0xE0;
    t.SetTaxRate(20);
    t.RaisePetitions();
    std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    // Executing the command turns it into a scheduled event, which the loop below looks for by
    // following the queue's indices from the head to EVENT_NONE.
    posted[0].Execute();
    bool found = false;
    for (uint16_t s = g_EventQueue.GetHead(); s != EVENT_NONE; s = g_EventQueue.GetEvent(s)->next) {
        const ScheduledEvent* e = g_EventQueue.GetEvent(s);
        if (e->type != EREIGNIS_STADTRATSSITZUNG) continue;
        found = true;
        EXPECT_EQ(e->U8(12), kTown);
        EXPECT_EQ(e->U8(13), 3);
        // Town and issue keep offsets 12 and 13 on the way from command to event, but the proposed
        // value moves from byte 14 of the command to byte 20 of the event.
        EXPECT_EQ(e->U8(20), 10);
        // The due tick may fall up to 255 ticks short of 14 full days, so the earliest accepted
        // one is 3584 - 255 = 3329 ticks ahead.
        EXPECT_GE(e->due, g_World.tick + 14 * 256 - 255);
    }
    EXPECT_TRUE(found);
    // The meeting now ahead holds back the next petition.
    t.RaisePetitions();
    EXPECT_TRUE(Posted().empty());
}

TEST_F(TownPlanningTest, WallPiecesAreOrderedTwelveADayAndGatesOnce) {
    struct Case {
        uint8_t first;
        uint8_t mayor;
        uint16_t kontorOwnerKind;
        uint32_t builder;
        size_t count;
        uint32_t flag;
    };
    // A wall piece (54) at the head of the plan brings twelve orders and flag 0; a gate (55 or 56)
    // brings one order with flag 1. Merchant 1 as mayor builds himself. With mayor 252 the builder
    // is 1 when merchant 1 has aiKind 4, and otherwise 255, the town itself.
    const Case cases[] = {
        {54, 1, 0, 1, 12, 0},   {55, 1, 0, 1, 1, 1},      {56, 252, 4, 1, 1, 1},
        {54, 252, 4, 1, 12, 0}, {54, 252, 0, 255, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.first) << " mayor " << int(c.mayor));
        CTown& t = T();
        t.wallPlanHead = 0xFFFF;
        Planned(54);
        // This piece goes in front of the 54 and so decides the row. Two planned pieces still give
        // twelve orders in the first row, as the number posted does not depend on the length of
        // the plan.
        Planned(c.first);
        t.lordMayor = c.mayor;
        g_World.merchants[1].aiKind = c.kontorOwnerKind;
        Day(8);
        t.RunBuildingProgramme();
        const std::vector<GameCommand> posted = Posted();
        ASSERT_EQ(posted.size(), c.count);
        for (const GameCommand& p : posted) {
            EXPECT_EQ(p.type, CMD_START_NEXT_CONSTRUCTION);
            EXPECT_EQ(p.params[0], c.builder);
            EXPECT_EQ(p.params[1], kTown);
            EXPECT_EQ(p.params[2], c.flag);
        }
    }
    // Without a plan the wall day orders nothing; day 2 of every eight is a day of rest.
    T().wallPlanHead = 0xFFFF;
    T().RunBuildingProgramme();
    Planned(54);
    // 10 modulo 8 is 2. A piece is planned again, so the day alone is the reason that nothing is
    // ordered.
    Day(10);
    T().RunBuildingProgramme();
    EXPECT_TRUE(Posted().empty());
}

TEST_F(TownPlanningTest, HousesArePlannedForTheClassShortOfRoom) {
    struct Case {
        uint16_t day;
        int32_t citizens;
        uint16_t housing;
        bool hanseatic;
        uint8_t type; // 0: nothing planned
    };
    // A house is planned before the class has filled its room, and a Hanseatic town waits longer
    // than another. With 97 poor... for room of 99 the plain town builds type 21 while the
    // Hanseatic one holds off until the class outgrows its room, as with 97 for 96. The margin
    // also differs by class: in class 2, 95 citizens for 99 places call for a house, but 95 for
    // 100 do not.
    const Case cases[] = {
        {1, 97, 99, false, 21}, {1, 97, 99, true, 0},   {1, 97, 96, true, 21},  {3, 96, 99, false, 24},
        {3, 96, 99, true, 0},   {3, 99, 99, true, 24},  {5, 95, 99, false, 27}, {5, 95, 97, true, 0},
        {5, 98, 99, true, 27},  {5, 95, 100, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "day " << c.day << " " << c.citizens << "/" << c.housing);
        CTown& t = T();
        // Days 1, 3 and 5 give classes 0, 1 and 2, whose houses are types 21, 24 and 27. Only the
        // class of the day is filled in, since the others are not considered on that day.
        const uint32_t cls = (c.day - 1) / 2;
        t.classes[cls] = c.citizens;
        t.housing[cls] = c.housing;
        t.flags = c.hanseatic ? (t.flags | TOWN_HANSEATIC) : (t.flags & ~TOWN_HANSEATIC);
        // The materials are there in every row, so a row without an order can be put down to the
        // housing figures.
        GiveMaterials(t.goods, 21 + 3 * cls);
        Day(c.day);
        t.RunBuildingProgramme();
        const std::vector<GameCommand> posted = Posted();
        if (c.type == 0) {
            EXPECT_TRUE(posted.empty());
            continue;
        }
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].type, CMD_CONSTRUCT_BY_TYPE);
        EXPECT_EQ(posted[0].GetByte(4), 255);
        EXPECT_EQ(posted[0].GetByte(8), c.type);
    }
}

TEST_F(TownPlanningTest, QueuedHouseOfTheClassHoldsTheNextBack) {
    CTown& t = T();
    t.classes[CLASS_POOR] = 1000;
    t.housing[CLASS_POOR] = 0;
    GiveMaterials(t.goods, 27, 3);
    // Need and materials are both ample, 1000 citizens without any room, so the unfinished house
    // of the same type in the queue is the one thing that can hold the order back.
    Queue(27, 255, 40);
    Day(5);
    t.RunBuildingProgramme();
    EXPECT_TRUE(Posted().empty());
}

TEST_F(TownPlanningTest, NoRoomForAHouseAsksTheCouncilToExtendTheWall) {
    CTown& t = T();
    // Every cell is taken, so the search for a house site must fail although the class needs room
    // and the materials are in stock.
    for (uint8_t& cell : t.plotMap.cells)
        cell = 0x80 | 11;
    t.classes[CLASS_WEALTHY] = 1000;
    GiveMaterials(t.goods, 24);
    Day(3);
    // Without a third wall stage to plan there is nothing to ask for.
    t.RunBuildingProgramme();
    EXPECT_TRUE(Posted().empty());
    t.plotMap.wallStageStart[2] = PlotSite{10, 10};
    t.RunBuildingProgramme();
    std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, CMD_COUNCIL_MATTER);
    // The extension meeting is looked for from 7 days ahead, against 14 for a petition. It carries
    // the same wall issue 1, but byte 15 is 1 here and 0 in a petition.
    EXPECT_EQ(posted[0].params[0], FindFreeMeetingDay(g_EventQueue, g_World.tick + 7 * 256, kTown));
    EXPECT_EQ(posted[0].GetByte(13), 1);
    EXPECT_EQ(posted[0].GetByte(14), 0);
    EXPECT_EQ(posted[0].GetByte(15), 1);
    // A meeting on the wall already set, or wall pieces planned, ask for none.
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick + 100 * 256, EREIGNIS_STADTRATSSITZUNG);
    // The meeting lies 100 days ahead, well beyond the span in which a meeting stops petitions.
    // For the extension it is enough that a wall meeting of this town is scheduled at all.
    e->SetU8(12, kTown);
    e->SetU8(13, 1);
    t.RunBuildingProgramme();
    EXPECT_TRUE(Posted().empty());
    // The three obstacles are tried one at a time: the meeting goes before the wall piece is
    // planned, and the plan is emptied before startedWithDate is set. Otherwise an earlier
    // obstacle would hide whether the later one works.
    g_EventQueue.Clear();
    Planned(54);
    t.RequestExtensionMeeting();
    EXPECT_TRUE(Posted().empty());
    t.wallPlanHead = 0xFFFF;
    g_World.startedWithDate = 1;
    t.RequestExtensionMeeting();
    EXPECT_TRUE(Posted().empty());
    g_World.startedWithDate = 0;
}

TEST_F(TownPlanningTest, PublicBuildingsGoUpInTurnAndEndWithTheChurch) {
    struct Case {
        uint32_t flags;
        uint8_t type;
    };
    // The flags say what already stands, and the first building missing from the sequence is the
    // one expected. From the fifth row on, TB_WALL_STAGE_DONE has to be set as well, because after
    // the first four buildings a wall stage comes before anything else.
    const Case cases[] = {
        {0, 35},
        {TB_MARKET_HALL, 32},
        {TB_MARKET_HALL | TB_TOWN_HALL, 3},
        {TB_MARKET_HALL | TB_TOWN_HALL | TB_WEAPONSMITH, 33},
        {0xF | TB_WALL_STAGE_DONE, 36},
        {0xF | TB_WALL_STAGE_DONE | TB_TAVERN, 1},
        {0xF | TB_WALL_STAGE_DONE | TB_TAVERN | TB_REPAIR_DOCK, 31},
    };
    // The unique buildings' sites on the square.
    const uint8_t sites[][2] = {{35, 22}, {32, 27}, {3, 29}, {33, 20}, {36, 23}, {31, 25}};
    // The sites lie in row 12 at x = 10, 14, 18 and so on up to 30, far enough apart that each can
    // be found separately.
    for (uint32_t i = 0; i < std::size(sites); ++i)
        Cell(10 + 4 * i, 12) = 0x80 | sites[i][1];
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        CTown& t = T();
        t.buildingFlags = c.flags | TB_MARKET_OPEN;
        for (int32_t& s : t.goods.stock)
            s = 0;
        // With the materials the town plans the building; without, it orders them: r/32 of the
        // need with r = 24..39 drawn from the simulation's generator.
        GiveMaterials(t.goods, c.type);
        Day(4);
        t.RunBuildingProgramme();
        std::vector<GameCommand> posted = Posted();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].type, CMD_CONSTRUCT_BY_TYPE);
        EXPECT_EQ(posted[0].GetByte(8), c.type);

        for (int32_t& s : t.goods.stock)
            s = 0;
        // The generator is seeded twice with the same number: once for the draw made here and once
        // so that the town draws the same value. This holds only while the town's draw for the
        // materials is its first. A draw of 8 gives 32 * 200 / 32 = 200; the range runs from 24 *
        // 200 / 32 = 150 to 39 * 200 / 32 = 243, rounded down. Bricks and timber are multiplied by
        // a further 10, iron goods are not.
        crt::srand(99);
        const int32_t f = (static_cast<int32_t>(crt::rand() % 16) + 24) * 200 / 32;
        crt::srand(99);
        t.RunBuildingProgramme();
        posted = Posted();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].type, CMD_ADD_BUILDING_MATERIALS);
        EXPECT_EQ(posted[0].params[0], kTown);
        EXPECT_EQ(static_cast<int32_t>(posted[0].params[1]),
                  kBuildingTypes[c.type].material[MAT_BRICKS] * f * 10);
        EXPECT_EQ(static_cast<int32_t>(posted[0].params[2]),
                  kBuildingTypes[c.type].material[MAT_TIMBER] * f * 10);
        EXPECT_EQ(static_cast<int32_t>(posted[0].params[3]),
                  kBuildingTypes[c.type].material[MAT_IRON_GOODS] * f);
    }
    // A town with a church orders no further public building.
    T().buildingFlags = TB_CHURCH | TB_MARKET_OPEN;
    // The stock is still empty from the last row, so the town does not even order materials once
    // the church flag is set.
    T().RunBuildingProgramme();
    EXPECT_TRUE(Posted().empty());
}

TEST_F(TownPlanningTest, WithoutACompleteWallStageTheTownPlansItOrGathersGateMaterials) {
    CTown& t = T();
    // The first four buildings stand but TB_WALL_STAGE_DONE is missing, which puts the wall next
    // in the sequence. Day 12 falls in the same slot as day 4.
    t.buildingFlags = 0xF | TB_MARKET_OPEN;
    t.plotMap.wallStageStart[0] = PlotSite{20, 20};
    Day(12);
    t.RunBuildingProgramme();
    std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, CMD_PLACE_BUILDING);
    EXPECT_EQ(posted[0].params[0], 0u);
    EXPECT_EQ(posted[0].params[1], kTown);

    // With no starting point for the stage nothing can be planned, so the town turns to gathering
    // the materials of gate type 55.
    t.plotMap.wallStageStart[0] = PlotSite{};
    crt::srand(5);
    // The draw here is 37 to 68 thirty-seconds, giving factors from 231 to 425. As 200 stands for
    // the full need, the town always gathers more than one gate takes, unlike the public
    // buildings, where it can be less.
    const int32_t f = (static_cast<int32_t>(crt::rand() % 32) + 37) * 200 / 32;
    crt::srand(5);
    t.RunBuildingProgramme();
    posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, CMD_ADD_BUILDING_MATERIALS);
    EXPECT_EQ(static_cast<int32_t>(posted[0].params[1]), kBuildingTypes[55].material[MAT_BRICKS] * f * 10);
    EXPECT_EQ(static_cast<int32_t>(posted[0].params[3]), kBuildingTypes[55].material[MAT_IRON_GOODS] * f);
}

TEST_F(TownPlanningTest, WellsFollowThePopulationExceptInHanseaticTowns) {
    struct Case {
        uint8_t wells;
        int32_t population;
        bool hanseatic;
        bool ordered;
    };
    // For 1000 people a second well is ordered but not a third, and a single inhabitant is enough
    // for the first. A Hanseatic town orders none at the very figures that make another town
    // build.
    for (const Case c : {Case{1, 1000, false, true}, Case{2, 1000, false, false}, Case{0, 1, false, true},
                         Case{1, 1000, true, false}, Case{0, 0, false, false}}) {
        SCOPED_TRACE(testing::Message() << int(c.wells) << " " << c.population);
        CTown& t = T();
        t.wellCount = c.wells;
        t.population = c.population;
        t.flags = c.hanseatic ? (t.flags | TOWN_HANSEATIC) : (t.flags & ~TOWN_HANSEATIC);
        t.lordMayor = 1;
        Day(6);
        t.RunBuildingProgramme();
        const std::vector<GameCommand> posted = Posted();
        ASSERT_EQ(posted.size(), c.ordered ? 1u : 0u);
        if (!c.ordered) continue;
        uint32_t x = 0, y = 0;
        // The site depends on the map and the well count, and the posted order has changed
        // neither. Asking again therefore returns the place the town chose.
        ASSERT_TRUE(t.FindNextWellSite(x, y));
        EXPECT_EQ(posted[0].type, CMD_CONSTRUCT_BY_TYPE);
        EXPECT_EQ(posted[0].GetByte(4), 1);
        EXPECT_EQ(posted[0].GetByte(6), x);
        EXPECT_EQ(posted[0].GetByte(7), y);
        EXPECT_EQ(posted[0].GetByte(8), 40);
        EXPECT_EQ(posted[0].GetByte(9), 0);
    }
}

TEST_F(TownPlanningTest, WellSiteSearchStartsAroundTheMarketAndWraps) {
    struct Case {
        uint8_t marketX, marketY;
        uint8_t wells;
        uint32_t x, y;
    };
    // The square is 60 x 60 and holds no open-square cell: the search keeps its start.
    const Case cases[] = {
        {30, 30, 0, 30, 5}, {30, 30, 1, 30, 55}, {30, 50, 1, 30, 15}, {30, 10, 0, 30, 9}, {30, 30, 3, 55, 30},
        {30, 30, 4, 5, 30}, {30, 30, 5, 55, 55}, {30, 30, 9, 30, 19}, {30, 30, 6, 5, 55}, {30, 30, 8, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.wells) << " from " << int(c.marketX) << "," << int(c.marketY));
        CTown& t = T();
        t.plotMap.marketSquare = PlotSite{c.marketX, c.marketY};
        t.wellCount = c.wells;
        uint32_t x = 0, y = 0;
        ASSERT_TRUE(t.FindNextWellSite(x, y));
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    // An open square near the start takes the well.
    CTown& t = T();
    t.plotMap.marketSquare = PlotSite{30, 30};
    t.wellCount = 1;
    // With one well the search starts at (30, 55), inside this block of 5 by 5 cells. The check
    // accepts any cell of the block, not one particular spot.
    for (int32_t x = 28; x <= 32; ++x)
        for (int32_t y = 54; y <= 58; ++y)
            Cell(x, y) = 132;
    uint32_t x = 0, y = 0;
    ASSERT_TRUE(t.FindNextWellSite(x, y));
    EXPECT_EQ(Cell(x, y), 132);
    // A grid too small to wrap finds nothing.
    t.plotMap.width = t.plotMap.height = 4;
    // The cells are cut to 4 * 4 = 16 to match the new width and height, so that indices stay
    // within the grid.
    t.plotMap.cells.assign(16, kOpenGround);
    t.plotMap.marketSquare = PlotSite{1, 1};
    EXPECT_FALSE(t.FindNextWellSite(x, y));
    // One well for 1000 people would normally bring an order on day 6; here the failed search must
    // end the step without a command.
    Day(6);
    t.population = 1000;
    t.RunBuildingProgramme();
    EXPECT_TRUE(Posted().empty());
}

TEST_F(TownPlanningTest, DefencesAreConsideredOnceEvery128Days) {
    CTown& t = T();
    const uint16_t bombard = Defence(48, 12, 40);
    // Poor mod 7 = 5: the first port bombard becomes a harbour cannon.
    t.classes[CLASS_POOR] = 5;
    // Defences come up when the day modulo 128 is 23. Days 7, 15 and 31 fall in the weekly slot
    // for defences but not on that day, and 143 - 128 = 15 does not either. The second day below
    // works out at 279 = 2 * 128 + 23.
    for (uint16_t day : {7, 15, 31, 143}) {
        Day(day);
        t.RunBuildingProgramme();
        EXPECT_TRUE(Posted().empty()) << day;
    }
    for (uint16_t day : {23, 151 - 128 + 256}) {
        Day(day);
        t.RunBuildingProgramme();
        std::vector<GameCommand> posted = Posted();
        ASSERT_EQ(posted.size(), 1u) << day;
        EXPECT_EQ(posted[0].type, CMD_CONSTRUCT_BY_TYPE);
        EXPECT_EQ(posted[0].GetByte(4), 255);
        EXPECT_EQ(posted[0].GetByte(6), 12);
        EXPECT_EQ(posted[0].GetByte(7), 40);
        EXPECT_EQ(posted[0].GetByte(8), 51);
        // The order names type 51, yet the port bombard (48) at that place becomes type 49: the
        // piece standing there decides what the cannon order makes of it. The type is set back
        // afterwards so that the second day finds a bombard again.
        posted[0].Execute();
        EXPECT_EQ(t.buildings[bombard].type, 49);
        t.buildings[bombard].type = 48;
    }
    // A harbour cannon stands: no further upgrade.
    t.buildings[bombard].type = 49;
    Day(23);
    t.RunBuildingProgramme();
    EXPECT_TRUE(Posted().empty());
}

TEST_F(TownPlanningTest, CouncilPutsPitchShootsOnFinishedGates) {
    CTown& t = T();
    t.lordMayor = 1;
    Defence(56, 20, 30, 255, 30); // still being built
    const uint16_t gate = Defence(55, 24, 30);
    // Of the four pieces only the finished gate of type 55 qualifies: the 56 still has work left,
    // this one already has its pitch shoot, and the 54 is plain wall.
    Defence(52, 28, 30);
    Defence(54, 40, 30);
    // Poor mod 7 = 6 on the defence day.
    t.classes[CLASS_POOR] = 13;
    // 13 modulo 7 is 6, which selects pitch shoots where 5 selected the harbour cannon.
    Day(23);
    t.RunBuildingProgramme();
    std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].GetByte(4), 1);
    EXPECT_EQ(posted[0].GetByte(6), 24);
    EXPECT_EQ(posted[0].GetByte(7), 30);
    EXPECT_EQ(posted[0].GetByte(8), 52);
    EXPECT_EQ(posted[0].GetByte(9), 3);
    // The builder is merchant 1 as mayor, so the materials are put into his kontor before the
    // order is carried out, while the cost shows in the town's treasury.
    GiveMaterials(K().goods, 52);
    const int32_t treasury = t.treasury;
    posted[0].Execute();
    EXPECT_EQ(t.buildings[gate].type, 52);
    EXPECT_LT(t.treasury, treasury);
}

TEST_F(TownPlanningTest, GateDefencesBeginBeyondTheNewestGates) {
    CTown& t = T();
    // Stage 1 stands, stage 2 is still to come.
    t.plotMap.wallStageStart[2] = PlotSite{10, 10};
    // An old gate of stage 0 and a gate of the newest stage (marker 254) with wall pieces
    // beyond and before it.
    Defence(55, 10, 40, 255);
    // This piece lies at (+3, -6) from the old gate, the same offset as the far-end piece of the
    // newest gate. It would be chosen if the stage marker were ignored. Markers count down from
    // 255, so 254 is stage 1.
    Defence(54, 13, 34, 255);
    const uint16_t before = Defence(54, 29, 32, 254);
    const uint16_t beyond = Defence(54, 33, 24, 254);
    Defence(55, 30, 30, 254);
    t.PlanGateDefences();
    std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].GetByte(6), 33);
    EXPECT_EQ(posted[0].GetByte(7), 24);
    EXPECT_EQ(posted[0].GetByte(8), 50);
    posted[0].Execute();
    EXPECT_EQ(t.buildings[beyond].type, 50);
    // The order does not create a new entry: the wall piece itself changes type and moves to the
    // construction queue, where it is the only one.
    const std::vector<uint16_t> queue = Chain(t.constructionQueueHead);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0], beyond);

    // The far end is taken: the wall piece before the gate comes next.
    t.PlanGateDefences();
    posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].GetByte(6), 29);
    EXPECT_EQ(posted[0].GetByte(7), 32);
    // The type is changed by hand instead of by executing the order, so this piece stays among the
    // finished defences. The far-end bombard is still in the construction queue, which is why the
    // upgrade to a cannon then falls on (29, 32).
    t.buildings[before].type = 50;
    // Both sides have their bombard: a finished gate bombard of the stage becomes a gate cannon.
    t.PlanGateDefences();
    posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].GetByte(6), 29);
    EXPECT_EQ(posted[0].GetByte(8), 51);
}

TEST_F(TownPlanningTest, HumanMayorStartedGameOrClientPlansNothing) {
    struct Case {
        uint8_t mayor;
        uint8_t startedWithDate;
        uint8_t player;
        bool plans;
    };
    // A town without a mayor (255) or with a computer merchant as mayor plans for itself. A human
    // mayor, a game with startedWithDate set, or a local player other than 0 stops it.
    for (const Case c : {Case{255, 0, 0, true}, Case{0, 0, 0, false}, Case{255, 1, 0, false},
                         Case{255, 0, 1, false}, Case{1, 0, 0, true}}) {
        SCOPED_TRACE(testing::Message()
                     << int(c.mayor) << " " << int(c.startedWithDate) << " " << int(c.player));
        CTown& t = T();
        g_World.merchants[0].aiKind = 0;
        g_World.merchants[1].aiKind = 1;
        t.lordMayor = c.mayor;
        t.SetTaxRate(20);
        g_World.startedWithDate = c.startedWithDate;
        g_Session.localPlayerId = c.player;
        t.DailyUpdate(g_World.dayOfYear);
        bool petition = false;
        // DailyUpdate runs more than the petitions and may post other commands, so only council
        // matters are looked for. The tax of 20 makes sure there is something to petition about.
        for (const GameCommand& p : Posted())
            petition = petition || p.type == CMD_COUNCIL_MATTER;
        EXPECT_EQ(petition, c.plans);
        g_World.startedWithDate = 0;
        g_Session.localPlayerId = 0;
    }
}

TEST_F(TownPlanningTest, MinesFollowTheSmeltersDemand) {
    struct Case {
        uint32_t mines;
        uint32_t demand;
        bool placed;
    };
    // A further mine is built once demand exceeds what the standing ones cover: 30 for each with
    // one or two mines, 60 for each with three or four. Two mines cover 60, so 61 brings a third;
    // three cover 180, so 181 brings a fourth.
    const Case cases[] = {{0, 1, true},    {1, 30, false}, {1, 31, true},   {2, 60, false}, {2, 61, true},
                          {3, 180, false}, {3, 181, true}, {4, 240, false}, {4, 241, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mines << " mines, demand " << c.demand);
        FreshTown();
        CTown& t = T();
        for (uint32_t i = 0; i < c.mines; ++i) {
            const uint16_t e = t.AllocBuildingEntry();
            t.buildings[e] = BuildingEntry{1, static_cast<uint8_t>(i), 255, 47, t.townBuildingsHead, 0, 96};
            t.townBuildingsHead = e;
        }
        Cell(40, 40) = 0x80 | 15;
        // These are the smallest stocks that allow a mine; one unit less of either prevents it.
        t.goods.stock[GOOD_TIMBER] = 20000;
        t.goods.stock[GOOD_IRON_GOODS] = 2000;
        t.PlaceMine(c.demand);
        const std::vector<uint16_t> queue = Chain(t.constructionQueueHead);
        ASSERT_EQ(queue.size(), c.placed ? 1u : 0u);
        if (c.placed) {
            const BuildingEntry& e = t.buildings[queue[0]];
            EXPECT_EQ(e.type, 47);
            EXPECT_EQ(e.work, 50);
            EXPECT_EQ(e.owner, 255);
            EXPECT_EQ(e.x, 40);
            EXPECT_EQ(e.y, 40);
            // The site is used up, and the cell above it is taken as well. FreshTown restores open
            // ground before the next row marks the site again.
            EXPECT_EQ(Cell(40, 40), 11);
            EXPECT_EQ(Cell(40, 39), 11);
            // Nothing is taken from the stock.
            EXPECT_EQ(t.goods.stock[GOOD_TIMBER], 20000);
        }
    }
}

TEST_F(TownPlanningTest, MineNeedsMaterialsInStockAndASite) {
    struct Case {
        int32_t timber, iron;
        bool site;
        bool placed;
        bool noSiteBit;
    };
    // The bit is set in the row that has materials but no site, and not when materials are short.
    // The last row expects a mine right after it, which works because FreshTown clears the bit.
    for (const Case c : {Case{19999, 2000, true, false, false}, Case{20000, 1999, true, false, false},
                         Case{20000, 2000, false, false, true}, Case{20000, 2000, true, true, false}}) {
        FreshTown();
        CTown& t = T();
        if (c.site) Cell(40, 40) = 0x80 | 15;
        t.goods.stock[GOOD_TIMBER] = c.timber;
        t.goods.stock[GOOD_IRON_GOODS] = c.iron;
        t.PlaceMine(100);
        EXPECT_EQ(Chain(t.constructionQueueHead).size(), c.placed ? 1u : 0u);
        EXPECT_EQ((t.flags & 0x1000000) != 0, c.noSiteBit);
        // The bit stops further searches even once a site appears.
        if (c.noSiteBit) {
            Cell(40, 40) = 0x80 | 15;
            t.PlaceMine(100);
            EXPECT_TRUE(Chain(t.constructionQueueHead).empty());
        }
    }
}

TEST_F(TownPlanningTest, ChurchReturnsBehindTheFirstRunOfThreeDefences) {
    struct Case {
        std::vector<uint8_t> queue;
        size_t position;
    };
    // In the second row the pair of 54s is cut off by the 27, and the count starts again:
    // positions 4, 5 and 6 complete the run, so the church goes to 7, ahead of the last wall
    // piece. Different defence types count together (48, 50, 55), but a mine (47) does not.
    // Without a full run the church goes to the end.
    const std::vector<Case> cases = {
        {{54, 54, 54, 24}, 3}, {{24, 54, 54, 27, 54, 54, 54, 54}, 7},
        {{54, 54, 24}, 3},     {{}, 0},
        {{48, 50, 55, 24}, 3}, {{47, 54, 54, 24}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue.size());
        FreshTown();
        CTown& t = T();
        QueueInOrder(c.queue);
        const uint16_t church = t.AllocBuildingEntry();
        t.buildings[church] = BuildingEntry{30, 20, 255, 31, 0xFFFF, 0, 0};
        t.townBuildingsHead = church;
        t.QueueChurchExtension();
        // The entry is moved, not copied. It was the only one among the town's buildings, so that
        // list must now be empty.
        EXPECT_EQ(t.townBuildingsHead, 0xFFFF);
        const std::vector<uint16_t> queue = Chain(t.constructionQueueHead);
        ASSERT_EQ(queue.size(), c.queue.size() + 1);
        EXPECT_EQ(queue[c.position], church);
        EXPECT_EQ(t.buildings[church].work, 250);
    }
}

TEST_F(TownPlanningTest, CompletedChurchLevelSendsTheChurchBackToTheBuilders) {
    CTown& t = T();
    const uint16_t church = t.AllocBuildingEntry();
    t.buildings[church] = BuildingEntry{30, 20, 255, 31, 0xFFFF, 0, 0};
    t.townBuildingsHead = church;
    t.buildingFlags |= TB_CHURCH;
    // The fund holds exactly the target of level 0, which is enough to complete the level on the
    // next daily update.
    t.church.extensionFund = TownChurch::GetLevelTarget(0, g_World.leagueLevel);
    // Far more than the day's thresholds keep back.
    t.goods.stock[GOOD_TIMBER] = 10000000;
    t.goods.stock[GOOD_BRICKS] = 10000000;
    t.goods.stock[GOOD_IRON_GOODS] = 10000000;
    t.DailyUpdate(g_World.dayOfYear);
    EXPECT_EQ(t.church.level, 1);
    EXPECT_EQ(Chain(t.constructionQueueHead), std::vector<uint16_t>{church});
    EXPECT_EQ(t.church.GetExtensionState(t, g_World.leagueLevel), 4u);
}

TEST_F(TownPlanningTest, ChurchFundLevelAndExtensionState) {
    struct Fund {
        int32_t poorFund;
        uint32_t league;
        uint32_t level;
    };
    // The poor fund's level rises at set sums: 999 is still level 0 and 1000 is level 1. A higher
    // league level raises the sums, a negative fund counts as level 0, and 100000 does not lead
    // beyond 5.
    for (const Fund f : {Fund{2999, 0, 1}, Fund{11999, 0, 5}, Fund{999, 0, 0}, Fund{1000, 0, 1},
                         Fund{0, 0, 0}, Fund{5999, 2, 1}, Fund{100000, 4, 5}, Fund{-50, 0, 0}}) {
        TownChurch c{};
        c.Init();
        c.poorFund = f.poorFund;
        EXPECT_EQ(c.GetPoorFundLevel(f.league), f.level) << f.poorFund;
    }
    struct State {
        uint8_t level;
        int32_t days;
        int32_t fund;
        bool queued;
        uint32_t state;
    };
    // League level 0: the first level's target is 20000.
    const State states[] = {
        {3, 0, 0, false, 5},       {1, 100, 0, false, 4},    {1, 101, 40000, false, 3},
        {0, 255, 20000, true, 3},  {0, 255, 19999, true, 4}, {0, 255, 19999, false, 2},
        {0, 255, 13333, false, 1}, {0, 255, 6666, false, 0},
    };
    for (const State& s : states) {
        SCOPED_TRACE(testing::Message() << int(s.level) << " " << s.days << " " << s.fund);
        // This also empties the construction queue, so a church queued for one row does not affect
        // the state of the next.
        FreshTown();
        g_World.leagueLevel = 0;
        CTown& t = T();
        if (s.queued) Queue(31, 255, 250);
        t.church.Init();
        t.church.level = s.level;
        t.church.daysSinceLevel = s.days;
        t.church.extensionFund = s.fund;
        EXPECT_EQ(t.church.GetExtensionState(t, 0), s.state);
    }
}

TEST_F(TownPlanningTest, HandOverWithoutTheOldOwnersKontorMovesNoMoney) {
    CTown& t = T();
    // Merchant 2 has no kontor here; his house stands among the town's buildings.
    const uint16_t e = t.AllocBuildingEntry();
    t.buildings[e] = BuildingEntry{10, 10, 2, 24, 0xFFFF, 0, 0};
    t.townBuildingsHead = e;
    const int32_t buyer = g_World.merchants[1].cash, seller = g_World.merchants[2].cash;
    // The seller has no kontor in this town, so the hand-over stops before anything changes:
    // neither purse moves and the house keeps its owner.
    t.HandOverBuilding(e, 1, 5000, 4000);
    EXPECT_EQ(g_World.merchants[1].cash, buyer);
    EXPECT_EQ(g_World.merchants[2].cash, seller);
    EXPECT_EQ(t.buildings[e].owner, 2);
    // To its own owner only the money moves.
    t.HandOverBuilding(e, 2, 5000, 4000);
    // As buyer he pays 5000 and as seller he receives 4000, which leaves him 1000 poorer.
    EXPECT_EQ(g_World.merchants[2].cash, seller - 1000);
    EXPECT_EQ(t.buildings[e].owner, 2);
}

} // namespace
