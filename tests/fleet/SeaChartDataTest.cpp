// The project's own sea chart and town data, read from the data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "2DLib/CurrentArchive.h"
#include "2DLib/IniCache.h"
#include "Archiver.h"
#include "fleet/NavTestSupport.h"
#include "fleet/SeaNavigation.h"
#include "world/TownMapInfo.h"

namespace {

// Loads the chart and town table once for the whole suite, so its tests share g_SeaNavigation,
// g_World and townMapInfoTable. A test that changes one of these must put it back, or the tests
// after it run on the changed data.
class SeaChartDataTest : public ::testing::Test {
protected:
    // The files are found relative to the working directory, so it is switched to the data folder
    // while loading and put back at once. The ini cache is cleared on both sides: entries cached
    // from another folder must not be taken here, nor this folder's entries by later tests.
    static void SetUpTestSuite() {
        ResetNavWorld();
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(KORVADINE_DATA_DIR);
        g_IniCache.Clear();
        loaded = CreateSeaNavigation()->Load() && LoadTownMapInfoTable();
        g_IniCache.Clear();
        std::filesystem::current_path(previous);
        // Letters equal to indices make town t use row t of townMapInfoTable, which lets the tests
        // below use one number for both. Count and letters must be set before BuildTownRoutes,
        // which works on them.
        g_World.townCount = TOWN_SLOTS;
        for (uint32_t t = 0; t < TOWN_SLOTS; ++t)
            g_World.townLetters[t] = uint8_t(t);
        if (loaded) g_SeaNavigation->BuildTownRoutes();
    }
    static void TearDownTestSuite() { ResetNavWorld(); }
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running, so no test reaches nav or the
        // tables after a failed load.
        ASSERT_TRUE(loaded);
        nav = g_SeaNavigation;
    }
    static inline bool loaded = false;
    CSeaNavigation* nav = nullptr;
};

TEST_F(SeaChartDataTest, GridCoversTheWalls) {
    EXPECT_EQ(nav->gridWidth, 640);
    EXPECT_EQ(nav->gridHeight, 472);
    // Walls include both end cells. For a vertical wall `at` is the column and from..to are rows;
    // for a horizontal one it is the other way round. The chart must hold land under each of these
    // cells, so that water tests on cells agree with the wall tables.
    for (const NavWall& w : g_NavVerticalWalls)
        for (int32_t y = w.from; y <= w.to; ++y)
            EXPECT_FALSE(nav->IsWaterCell(w.at, y)) << w.at << "," << y;
    for (const NavWall& w : g_NavHorizontalWalls)
        for (int32_t x = w.from; x <= w.to; ++x)
            EXPECT_FALSE(nav->IsWaterCell(x, w.at)) << x << "," << w.at;
}

TEST_F(SeaChartDataTest, EveryHarbourBoxLiesInWaterAndHoldsOnlyItsTown) {
    for (uint32_t t = 0; t < TOWN_SLOTS; ++t) {
        const TownMapInfo& info = townMapInfoTable[t];
        EXPECT_TRUE(info.HarbourBoxHolds(info.approachX, info.approachY)) << t;
        // The box is strict: its edge lines do not belong to it, so the offsets run from 1 to
        // HARBOUR_BOX_SIZE - 1.
        for (int32_t y = info.symbolY + 1; y < info.symbolY + HARBOUR_BOX_SIZE; ++y)
            for (int32_t x = info.symbolX + 1; x < info.symbolX + HARBOUR_BOX_SIZE; ++x) {
                // IsWater takes points measured from the chart's origin, not plain map
                // coordinates, hence the subtraction.
                ASSERT_TRUE(nav->IsWater(x - NAV_MAP_ORIGIN, y - NAV_MAP_ORIGIN))
                    << t << " at " << x << "," << y;
                // The first town in index order wins a shared point, so an overlap shows up as a
                // lower number than t when the later town is checked.
                ASSERT_EQ(FindTownAtPosition({int16_t(x), int16_t(y)}, nullptr), t)
                    << "boxes of towns overlap";
            }
    }
}

TEST_F(SeaChartDataTest, PairTableNextHopsReachTheirTargets) {
    const int32_t n = nav->navCount;
    ASSERT_GT(n, 0);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            // Walks the table from i to j one hop at a time, adding up the legs. With i equal to j
            // the loop does not run, so the table must give length 0 there.
            int32_t h = i, steps = 0, length = 0;
            // The step limit ends the walk if the hops form a circle; h then differs from j and
            // the check after the loop fails instead of the test hanging.
            while (h != j && steps <= n) {
                const int16_t next = nav->Pair(h, j).nextHop;
                ASSERT_GE(next, 0);
                ASSERT_LT(next, n);
                ASSERT_TRUE(nav->IsLineClear(nav->navPoints[size_t(h)], nav->navPoints[size_t(next)]));
                length += nav->Pair(h, next).pathLength;
                h = next;
                ++steps;
            }
            ASSERT_EQ(h, j) << i << " to " << j;
            // Lengths are whole numbers, so the sum of the legs must match the stored total
            // exactly, with no tolerance for rounding.
            ASSERT_EQ(length, nav->Pair(i, j).pathLength) << i << " to " << j;
        }
}

TEST_F(SeaChartDataTest, EveryPairOfTownsHasASeaRoute) {
    ASSERT_EQ(nav->townRouteCount, int16_t(TOWN_SLOTS));
    for (uint32_t a = 0; a < TOWN_SLOTS; ++a)
        for (uint32_t b = 0; b < TOWN_SLOTS; ++b) {
            // Town a to itself is included: that route must exist too and hold at least one point.
            const SeaRoute* r = nav->GetTownRoute(a, b);
            ASSERT_NE(r, nullptr) << a << " to " << b;
            ASSERT_FALSE(r->Empty());
            EXPECT_EQ(r->points.front(), (RoutePoint{int16_t(townMapInfoTable[a].approachX),
                                                     int16_t(townMapInfoTable[a].approachY)}));
            EXPECT_EQ(r->points.back(), (RoutePoint{int16_t(townMapInfoTable[b].approachX),
                                                    int16_t(townMapInfoTable[b].approachY)}));
            // Only the route's points are tested for water here, not the lines between them.
            for (const RoutePoint& p : r->points)
                EXPECT_TRUE(nav->IsWater(p.x - NAV_MAP_ORIGIN, p.y - NAV_MAP_ORIGIN))
                    << a << " to " << b << " at " << p.x << "," << p.y;
        }
}

TEST_F(SeaChartDataTest, EveryTownHasCruisingPoints) {
    for (uint32_t t = 0; t < TOWN_SLOTS; ++t)
        EXPECT_GE(nav->cruiseCounts[t], 10u) << t;
}

// The table is built on several threads at once; every route and every town's cruising points
// must be what one thread finds pair by pair and town by town.
TEST_F(SeaChartDataTest, TheTownTableEqualsOneFoundPairByPair) {
    ASSERT_EQ(nav->townRouteCount, int16_t(TOWN_SLOTS));
    auto anchor = [](uint32_t t) {
        return RoutePoint{int16_t(townMapInfoTable[t].approachX), int16_t(townMapInfoTable[t].approachY)};
    };
    for (uint32_t a = 0; a < TOWN_SLOTS; ++a)
        for (uint32_t b = 0; b < TOWN_SLOTS; ++b) {
            const RoutePoint ends[2] = {anchor(a), anchor(b)};
            SeaRoute* alone = nullptr;
            // ComputeRoute is used and not FindRoute, because FindRoute can hand back the shared
            // table route itself, and the table would then be compared with itself. The route made
            // here belongs to the test and is deleted below.
            nav->ComputeRoute(ends, 2, alone);
            const SeaRoute* table = nav->GetTownRoute(a, b);
            // Either both are missing or neither is; after this check a non-null `alone` also
            // means that `table` can be read.
            ASSERT_EQ(alone == nullptr, table == nullptr) << a << " to " << b;
            if (alone) {
                EXPECT_TRUE(alone->points == table->points) << a << " to " << b;
            }
            delete alone;
        }
    // A copy is needed, since BuildCruisingPoints writes its result into nav->cruisePoints, the
    // very lists being compared.
    const std::vector<std::vector<NavCell>> built = nav->cruisePoints;
    for (uint32_t t = 0; t < TOWN_SLOTS; ++t) {
        nav->BuildCruisingPoints(uint8_t(t));
        EXPECT_TRUE(nav->cruisePoints[t] == built[t]) << t;
        EXPECT_EQ(nav->cruiseCounts[t], built[t].size()) << t;
    }
}

// The data set carries the routes found when it was made: a start, a load and a town founded
// later take them instead of finding them again, and get exactly what they would have found,
// for towns in any order.
TEST_F(SeaChartDataTest, TheRouteFileGivesTheRoutesFoundOnTheChart) {
    // With no route file in use, the suite's routes were found on the chart. Otherwise the file
    // made below would only repeat an earlier file, and the comparison would prove nothing.
    ASSERT_FALSE(nav->UsesTownRouteFile()) << "the data folder holds no route file";
    std::vector<uint8_t> file;
    nav->MakeTownRouteFile(file);
    ASSERT_TRUE(nav->ReadTownRouteFile(file));
    ASSERT_TRUE(nav->UsesTownRouteFile());
    // In the second order letters and indices differ: town 0 has letter 39 and town 2 has letter
    // 0. A lookup in the file by index instead of by letter passes the first order but fails this
    // one.
    const uint8_t orders[2][4] = {{0, 1, 2, 3}, {39, 7, 0, 22}};
    for (const auto& order : orders) {
        g_World.townCount = 4;
        std::copy(std::begin(order), std::end(order), g_World.townLetters);
        // All towns at once, or the last one founded after the others.
        auto take = [&](bool founded) {
            // For a founded town, three towns are built first, the count is raised to 4 and only
            // then is the fourth added. AddTownRoutes gets the town's letter, 22 in the second
            // order, not its index 3.
            g_World.townCount = founded ? 3 : 4;
            nav->BuildTownRoutes();
            g_World.townCount = 4;
            if (founded) nav->AddTownRoutes(order[3]);
            std::vector<std::vector<RoutePoint>> routes;
            // i runs over all 4 x 4 ordered pairs: i = 7 is town 1 to town 3. A missing route is
            // kept as an empty list, so it still takes part in the comparison.
            for (uint32_t i = 0; i < 16; ++i) {
                const SeaRoute* r = nav->GetTownRoute(i / 4, i % 4);
                routes.push_back(r ? r->points : std::vector<RoutePoint>{});
            }
            // Routes and cruising points are returned as copies, because the next call rebuilds
            // the originals.
            return std::make_pair(routes, nav->cruisePoints);
        };
        const auto fromFile = take(false), foundedFromFile = take(true);
        const uint64_t digest = nav->prebuiltDigest;
        // A digest that does not match the chart keeps the file's routes from being used, so this
        // build finds them on the chart. The real digest is put back for the next order.
        nav->prebuiltDigest = 0;
        const auto found = take(false);
        nav->prebuiltDigest = digest;
        EXPECT_TRUE(fromFile.first == found.first) << int(order[0]);
        EXPECT_TRUE(fromFile.second == found.second) << int(order[0]);
        EXPECT_TRUE(foundedFromFile.first == found.first) << int(order[0]);
        EXPECT_TRUE(foundedFromFile.second == found.second) << int(order[0]);
        EXPECT_EQ(nav->cruiseCounts[3], found.second[3].size());
    }
    // Restores all towns, their letters and routes found without the file, as the suite's set-up
    // left them for the other tests.
    g_World.townCount = TOWN_SLOTS;
    for (uint32_t t = 0; t < TOWN_SLOTS; ++t)
        g_World.townLetters[t] = uint8_t(t);
    nav->prebuiltDigest = 0;
    nav->BuildTownRoutes();
}

// A route file made for another chart, or for other harbours, is not used; a damaged one is
// not taken at all.
TEST_F(SeaChartDataTest, ARouteFileOfAnotherChartOrDamagedIsNotUsed) {
    std::vector<uint8_t> file;
    nav->MakeTownRouteFile(file);
    // Makes sure that the fixed offsets used below, up to byte 21 for the cut in a route, lie
    // within the file.
    ASSERT_GT(file.size(), 20u);
    // Another chart: its digest differs; a moved harbour changes the chart's.
    std::vector<uint8_t> other = file;
    // Byte 8 lies in the digest, which takes bytes 6 to 13. Reading still succeeds: the match with
    // the chart is tested by UsesTownRouteFile, not by the read.
    other[8] ^= 1;
    ASSERT_TRUE(nav->ReadTownRouteFile(other));
    EXPECT_FALSE(nav->UsesTownRouteFile());
    ASSERT_TRUE(nav->ReadTownRouteFile(file));
    // The file is not read again here, so the change of answer shows that the harbour positions
    // are taken into account at each question. The step back also restores the shared table.
    townMapInfoTable[5].approachX += 1;
    EXPECT_FALSE(nav->UsesTownRouteFile());
    townMapInfoTable[5].approachX -= 1;
    EXPECT_TRUE(nav->UsesTownRouteFile());

    // This gives 16, the place of the first route's point count. Ahead of it lie four leading
    // bytes, the version at byte 4, the digest at 6 and the number of town slots at 14.
    const size_t firstCount = 4 + 2 + 8 + 2;
    // Each case changes its own copy of the good file, so one damage never carries over into the
    // next.
    auto with = [&](auto change) {
        std::vector<uint8_t> bytes = file;
        change(bytes);
        return bytes;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } damaged[] = {
        {"empty", {}},
        {"cut in its header", std::vector<uint8_t>(file.begin(), file.begin() + 10)},
        {"cut in a route", std::vector<uint8_t>(file.begin(), file.begin() + firstCount + 5)},
        {"cut at the end", std::vector<uint8_t>(file.begin(), file.end() - 1)},
        {"one byte more", with([](std::vector<uint8_t>& b) { b.push_back(0); })},
        {"another version", with([](std::vector<uint8_t>& b) { b[4] = 9; })},
        {"other town slots", with([](std::vector<uint8_t>& b) { b[14] = 41; })},
        {"a count past the file", with([&](std::vector<uint8_t>& b) { b[firstCount + 1] = 0x3F; })},
        {"a cruising point off the chart", with([](std::vector<uint8_t>& b) {
             // The file ends with a cruising point of two 16-bit coordinates. FF 7F, low byte
             // first, makes its first one 32767, far outside the 640 columns.
             b[b.size() - 4] = 0xFF;
             b[b.size() - 3] = 0x7F;
         })},
    };
    for (const auto& d : damaged) {
        // The good file is read before each damaged one, so a failed read must also drop the
        // routes already held, not just refuse the new ones.
        ASSERT_TRUE(nav->ReadTownRouteFile(file));
        EXPECT_FALSE(nav->ReadTownRouteFile(d.bytes)) << d.what;
        EXPECT_FALSE(nav->UsesTownRouteFile()) << d.what;
        EXPECT_TRUE(nav->prebuiltRoutes.empty()) << d.what;
    }
    // An empty file is refused and leaves no routes from a file behind, which is how later tests
    // expect the shared navigation.
    nav->ReadTownRouteFile({});
}

// The data set the build lays out carries the route file, made for the chart it carries.
TEST_F(SeaChartDataTest, TheBuiltDataSetCarriesTheRoutesOfItsChart) {
    const uint32_t archive = cpr_OpenArchiveRO(KORVADINE_GAME_DIR "/q9arch0_eng.cpr");
    ASSERT_NE(archive, 0u);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(KORVADINE_GAME_DIR);
    SetCurrentArchiveHandle(archive);
    g_IniCache.Clear();
    // A separate object takes this chart, so the suite's shared navigation stays as it is for the
    // comparison of digests.
    CSeaNavigation shipped;
    const bool loaded = shipped.Load();
    // Everything is undone before the ASSERT, since a failed ASSERT leaves the test at once and
    // later tests would keep this archive and folder. The handle is withdrawn before its container
    // is released.
    SetCurrentArchiveHandle(0);
    arc_ReleaseContainer(archive);
    g_IniCache.Clear();
    std::filesystem::current_path(previous);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(shipped.UsesTownRouteFile());
    EXPECT_EQ(shipped.ChartDigest(), nav->ChartDigest()) << "the same chart as the data folder's";
}

} // namespace
