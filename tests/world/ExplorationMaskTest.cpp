/*
 * Checks the record of explored sea: reading the point file, marking the point nearest to a
 * position, sharing between resident merchants, drawing the mask as pixels and choosing where an
 * expedition sails next. Most tests first write a point list, because a position is turned into an
 * index into that list and the index is the bit set in the mask. Indices below 100 are near waters
 * and the rest far waters, which decides the result of marking, the zoom of the picture and the
 * choice of destination. The shared mask and the loaded points are global, so the fixture clears
 * them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "world/ExpeditionTrade.h"
#include "world/ExplorationMask.h"
#include "world/MerchantWorldSupport.h"
#include "world/ViewNotify.h"

namespace {
void WritePoints(const std::vector<ExplorationPoint>& points) {
    std::string bytes;
    for (const ExplorationPoint& p : points) {
        bytes += static_cast<char>(p.x & 0xFF);
        bytes += static_cast<char>(p.x >> 8);
        bytes += static_cast<char>(p.y & 0xFF);
        bytes += static_cast<char>(p.y >> 8);
    }
    TempDir::Write(EXPLORATION_DATA_FILE, bytes);
    ResetExpeditionPoints();
}

// n points on a grid, point i at (i mod 20 * 20, i / 20 * 7), unique.
std::vector<ExplorationPoint> GridPoints(uint32_t n) {
    // 120 points end at y = 35, so tests can put special points further down without grid points
    // getting in their way.
    std::vector<ExplorationPoint> points;
    for (uint32_t i = 0; i < n; ++i)
        points.push_back({static_cast<uint16_t>(i % 20 * 20), static_cast<uint16_t>(i / 20 * 7)});
    return points;
}

bool IsZero(const ExplorationMask& m) {
    // Compares the whole object byte for byte, so points and centres both count. This holds only
    // while the mask is plain data without pointers.
    ExplorationMask zero(ExplorationMask::SharedTag{});
    return std::memcmp(&m, &zero, sizeof m) == 0;
}

uint8_t Pixel(const std::vector<uint8_t>& image, int32_t x, int32_t y) {
    return image[static_cast<size_t>(y) * EXPLORATION_MAP_WIDTH + x];
}

class ExplorationMaskTest : public testing::Test {
protected:
    void SetUp() override {
        SetUpMerchantWorld(4);
        g_SharedExploration.Clear();
    }
    void TearDown() override {
        g_SharedExploration.Clear();
        ResetExpeditionPoints();
        TearDownMerchantWorld();
    }
    TempDir dir;
};

TEST_F(ExplorationMaskTest, ReadsThePointsOfTheDataFileAndIgnoresATrailingPartialPoint) {
    // The length 9 is needed because the text contains zero bytes and would otherwise end at the
    // first. The bytes 10 01 read as 0x110, low byte first, and the ninth byte is dropped.
    TempDir::Write(EXPLORATION_DATA_FILE, std::string("\x10\x01\x20\x00\x05\x00\x06\x00\x07", 9));
    ResetExpeditionPoints();
    ExplorationMask mask;
    const std::vector<ExplorationPoint>& points = GetExpeditionPoints();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].x, 0x110);
    EXPECT_EQ(points[0].y, 0x20);
    EXPECT_EQ(points[1].x, 5);
    EXPECT_EQ(points[1].y, 6);
    EXPECT_TRUE(IsZero(mask));
}

TEST_F(ExplorationMaskTest, MarksTheNearestPointFirstIndexOnTies) {
    WritePoints({{10, 10}, {20, 10}, {30, 30}, {10, 10}});
    struct Case {
        int32_t x, y;
        uint32_t point;
    };
    // (15, 10) is 5 away from points 0 and 1 and goes to 0; (16, 10) is 4 from point 1 and 6 from
    // point 0. Point 3 repeats point 0 and must not win. Positions off the map still find a point.
    const Case cases[] = {{15, 10, 0}, {16, 10, 1}, {10, 10, 0}, {100, 100, 2}, {-50, 10, 0}};
    for (const Case& c : cases) {
        ExplorationMask mask;
        EXPECT_TRUE(mask.MarkNearestPoint(c.x, c.y, false)) << c.x << "," << c.y;
        for (uint32_t p = 0; p < 4; ++p)
            EXPECT_EQ(mask.IsExplored(p), p == c.point) << c.x << "," << c.y << " point " << p;
        EXPECT_FALSE(mask.IsSurveyed(c.point));
    }
    ExplorationMask mask;
    mask.MarkNearestPoint(29, 29, true);
    EXPECT_TRUE(mask.IsExplored(2));
    EXPECT_TRUE(mask.IsSurveyed(2));
}

TEST_F(ExplorationMaskTest, FarPointsReportFalseAndPointsBeyondTheMaskAreIgnored) {
    std::vector<ExplorationPoint> points = GridPoints(400);
    points[390] = {1000, 1000};
    points[383] = {2000, 2000};
    WritePoints(points);
    ExplorationMask mask;
    EXPECT_FALSE(mask.MarkNearestPoint(1000, 1000, true));
    EXPECT_TRUE(IsZero(mask));
    EXPECT_FALSE(mask.MarkNearestPoint(2000, 2000, true));
    EXPECT_TRUE(mask.IsExplored(383));
    EXPECT_TRUE(mask.IsSurveyed(383));
    // 383 = 11 x 32 + 31, the top bit of word 11. Point 390 lies past it and left the mask empty
    // above.
    EXPECT_EQ(mask.explored[11], 0x80000000u);
    EXPECT_EQ(mask.surveyed[11], 0x80000000u);
    // The result tells near from far and not success: index 99 gives true and 100 gives false,
    // though both are marked.
    EXPECT_TRUE(mask.MarkNearestPoint(points[99].x, points[99].y, false));
    EXPECT_FALSE(mask.MarkNearestPoint(points[100].x, points[100].y, false));
}

TEST_F(ExplorationMaskTest, OnlyResidentsShareTheirExploration) {
    WritePoints(GridPoints(120));
    const uint16_t resident = g_World.AddMerchant(0, 0, 0, 0);
    const uint16_t stranger = g_World.AddMerchant(1, 0, 0, 0);
    CMerchant& r = g_World.merchants[resident];
    CMerchant& s = g_World.merchants[stranger];
    r.residenceMask = 1;
    s.residenceMask = 0;

    // On the grid (20, 0) is point 1 and (40, 0) is point 2. MarkExploredPoint takes the number of
    // a centre instead and sets that bit in centres.
    EXPECT_TRUE(s.MarkExploredArea(20, 0, false));
    s.MarkExploredPoint(3);
    EXPECT_TRUE(IsZero(g_SharedExploration));
    EXPECT_TRUE(s.exploration.IsExplored(1));

    r.MarkExploredArea(40, 0, true);
    r.MarkExploredPoint(5);
    EXPECT_TRUE(g_SharedExploration.IsExplored(2));
    EXPECT_TRUE(g_SharedExploration.IsSurveyed(2));
    EXPECT_EQ(g_SharedExploration.centres, 1u << 5);

    // The resident sees what another resident found; the stranger only his own.
    g_SharedExploration.MarkCentre(9);
    EXPECT_EQ(r.GetExplorationView().centres, (1u << 5) | (1u << 9));
    EXPECT_EQ(s.GetExplorationView().centres, 1u << 3);

    // Rebuilt after loading: the residents' masks only.
    g_SharedExploration.Clear();
    // Centre 9 was set in the shared mask alone and no merchant holds it, so it does not come
    // back.
    g_SharedExploration.MergeFromMerchants();
    EXPECT_EQ(g_SharedExploration.centres, 1u << 5);
    EXPECT_TRUE(g_SharedExploration.IsExplored(2));
    EXPECT_FALSE(g_SharedExploration.IsExplored(1));
}

// An open exploration map hears of every change of a merchant's explored sea, and only then.
TEST_F(ExplorationMaskTest, AChangeOfTheExploredSeaIsTold) {
    WritePoints(GridPoints(120));
    struct Notices : CViewNotify {
        void ExplorationChanged(uint32_t merchant) override { told.push_back(merchant); }
        std::vector<uint32_t> told;
    } notices;
    SetViewNotify(&notices);
    g_World.AddMerchant(0, 0, 0, 0);
    const uint16_t m = g_World.AddMerchant(1, 0, 0, 0);
    CMerchant& merchant = g_World.merchants[m];
    merchant.MarkExploredArea(20, 0, false);
    EXPECT_EQ(notices.told, std::vector<uint32_t>{m});
    merchant.MarkExploredArea(20, 0, false); // known already
    merchant.MarkExploredPoint(3);
    merchant.MarkExploredPoint(3);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(notices.told, (std::vector<uint32_t>{m, m}));
    // Must happen before notices goes out of scope, or the global would keep a pointer to a dead
    // object.
    SetViewNotify(nullptr);
}

TEST_F(ExplorationMaskTest, ZoomedViewUntilANearPointIsExplored) {
    std::vector<ExplorationPoint> points = GridPoints(200);
    // Point 150 counts as far and point 50 as near. The far one alone gives the zoomed view, kind
    // 1, and adding the near one switches to the full map, kind 0.
    points[150] = {292, 50};
    points[50] = {100, 75};
    WritePoints(points);
    ExplorationMask mask;
    mask.MarkNearestPoint(292, 50, false);
    std::vector<uint8_t> image;
    int16_t kind = -1;
    BuildExplorationPixels(mask, image, kind);
    ASSERT_EQ(image.size(), 400u * 150u);
    EXPECT_EQ(kind, 1);
    // (292, 50) shows at ((29200 - 18600) / 53, (5000 - 1600) / 53) = (200, 64), radius 9.
    EXPECT_EQ(Pixel(image, 200, 64), 0);
    // The leftmost column has dx = -9 in the row dy = -1, so 81 + 1 = 82, times the fall-off 3 is
    // 246. The remaining 9 are taken from the blank value 200, which leaves 191.
    EXPECT_EQ(Pixel(image, 200 - 9, 64), 200 - (255 - 3 * 82));
    EXPECT_EQ(Pixel(image, 200 + 9, 64), 200);
    EXPECT_EQ(Pixel(image, 292, 50), 200);

    mask.MarkNearestPoint(100, 75, false);
    BuildExplorationPixels(mask, image, kind);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(Pixel(image, 292, 50), 0);
    EXPECT_EQ(Pixel(image, 100, 75), 0);
}

TEST_F(ExplorationMaskTest, FullViewSpotValues) {
    std::vector<ExplorationPoint> points = GridPoints(120);
    points[10] = {100, 75};
    points[11] = {300, 75};
    WritePoints(points);
    ExplorationMask mask;
    mask.MarkNearestPoint(100, 75, false); // small spot: radius 5, fall-off 8
    mask.MarkNearestPoint(300, 75, true);  // large spot: radius 7, fall-off 5
    std::vector<uint8_t> image;
    int16_t kind = -1;
    BuildExplorationPixels(mask, image, kind);
    ASSERT_EQ(kind, 0);
    struct Case {
        int32_t x, y;
        int32_t expected;
    };
    // The spot's rows run from dy = -r to -1 and mirror below, its columns from dx = -r to r - 1.
    const Case cases[] = {
        {100, 75, 0},   {104, 75, 81},
        {95, 75, 153},  {105, 75, 200},
        {100, 70, 145}, {100, 79, 145},
        {100, 80, 200}, {96, 71, 200},
        {300, 75, 0},   {306, 75, 200 - (255 - 5 * 37)},
        {307, 75, 200}, {293, 75, 200 - (255 - 5 * 50)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pixel(image, c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(ExplorationMaskTest, SpotsNearTheBorderAreShiftedInsideNotCut) {
    std::vector<ExplorationPoint> points = GridPoints(120);
    // With radius 5 a spot covers ten columns and rows, so its centre has to lie within 5 to 395
    // across and 5 to 145 down.
    points[1] = {1, 1};
    points[2] = {399, 149};
    WritePoints(points);
    ExplorationMask mask;
    mask.MarkNearestPoint(1, 1, false);
    mask.MarkNearestPoint(399, 149, false);
    std::vector<uint8_t> image;
    int16_t kind = -1;
    BuildExplorationPixels(mask, image, kind);
    // (1, 1) is drawn whole as if at (5, 5); (399, 149) as if at (395, 145).
    EXPECT_EQ(Pixel(image, 5, 5), 0);
    EXPECT_EQ(Pixel(image, 9, 5), 81);
    EXPECT_EQ(Pixel(image, 0, 5), 153);
    EXPECT_EQ(Pixel(image, 5, 0), 145);
    EXPECT_EQ(Pixel(image, 395, 145), 0);
    EXPECT_EQ(Pixel(image, 390, 145), 153);
    EXPECT_EQ(Pixel(image, 395, 149), 145);
}

TEST_F(ExplorationMaskTest, PickDestinationWalksTheFarWaters) {
    WritePoints(GridPoints(110));
    ExplorationMask mask;
    int32_t x = 0, y = 0;
    // seed 15: start at 100 + 15 mod 10 = 105.
    ASSERT_TRUE(Expedition::PickDestination(mask, x, y, false, 15));
    EXPECT_EQ(x, GetExpeditionPoints()[105].x);
    EXPECT_EQ(y, GetExpeditionPoints()[105].y);
    for (uint32_t p = 105; p < 110; ++p)
        mask.explored[p / 32] |= 1u << (p % 32);
    ASSERT_TRUE(Expedition::PickDestination(mask, x, y, false, 15));
    EXPECT_EQ(x, GetExpeditionPoints()[100].x);
    EXPECT_EQ(y, GetExpeditionPoints()[100].y);
    for (uint32_t p = 100; p < 105; ++p)
        mask.explored[p / 32] |= 1u << (p % 32);
    // Points 0 to 99 are still unexplored, yet none is offered. A failed search overwrites both
    // coordinates with -1.
    EXPECT_FALSE(Expedition::PickDestination(mask, x, y, false, 15));
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
}

TEST_F(ExplorationMaskTest, PickDestinationNeedsFarWaters) {
    // The number of points above 100 divides the seed. With exactly 100 points that would be a
    // division by zero, so the case has to be refused beforehand.
    for (uint32_t n : {0u, 99u, 100u}) {
        WritePoints(GridPoints(n));
        ExplorationMask mask;
        int32_t x = 0, y = 0;
        EXPECT_FALSE(Expedition::PickDestination(mask, x, y, false, 7)) << n;
        EXPECT_EQ(x, -1);
        EXPECT_EQ(y, -1);
    }
}

TEST_F(ExplorationMaskTest, PickDestinationPrefersAKnownTradingPlace) {
    WritePoints(GridPoints(110));
    for (TradingCentre& c : g_World.tradingCentres) {
        c.position = 40; // a village: never a destination
        c.discoveryTick = -1;
    }
    g_World.tick = 5000;
    g_World.tradingCentres[2].position = 7;  // undiscovered Barcelona
    g_World.tradingCentres[9].position = 12; // Rome, discovered
    g_World.tradingCentres[9].discoveryTick = 100;
    ExplorationMask mask;
    int32_t x = 0, y = 0;
    // The seed is the index where the scan of the centres starts. From 3 on it passes the villages
    // and stops at centre 9.
    ASSERT_TRUE(Expedition::PickDestination(mask, x, y, true, 3));
    EXPECT_EQ(x, 301);
    EXPECT_EQ(y, 36);
    // Wrapping: from 12 on, back to 0 finds centre 9 again.
    ASSERT_TRUE(Expedition::PickDestination(mask, x, y, true, 12));
    EXPECT_EQ(x, 301);
    // Discovered only now does not count; the second scan takes any trading place from the start.
    g_World.tradingCentres[9].discoveryTick = 5000;
    // Centre 9 now carries the current tick, so the scan for known places finds nothing. The
    // second scan ignores discovery: from 1 on it meets centre 2, from 5 on centre 9.
    ASSERT_TRUE(Expedition::PickDestination(mask, x, y, true, 1));
    EXPECT_EQ(x, 259);
    EXPECT_EQ(y, 37);
    ASSERT_TRUE(Expedition::PickDestination(mask, x, y, true, 5));
    EXPECT_EQ(x, 301);
    // Nothing from the start on: an unexplored far point.
    ASSERT_TRUE(Expedition::PickDestination(mask, x, y, true, 10));
    EXPECT_EQ(x, GetExpeditionPoints()[100].x);
    EXPECT_EQ(y, GetExpeditionPoints()[100].y);
}
TEST_F(ExplorationMaskTest, TheDeliveredPointsReachEveryCentreAndLeaveFarWatersToExplore) {
    // copy_file does not create missing folders, so the target's folder has to exist first.
    std::filesystem::create_directories("scripts");
    std::filesystem::copy_file(std::filesystem::path(KORVADINE_DATA_DIR) / EXPLORATION_DATA_FILE,
                               EXPLORATION_DATA_FILE);
    ResetExpeditionPoints();
    const std::vector<ExplorationPoint>& points = GetExpeditionPoints();
    ASSERT_GT(points.size(), EXPLORATION_NEAR_POINTS);
    ASSERT_LE(points.size(), EXPLORATION_MASK_POINTS);
    for (uint32_t p = 0; p < points.size(); ++p) {
        EXPECT_LT(points[p].x, EXPLORATION_MAP_WIDTH) << p;
        EXPECT_LT(points[p].y, EXPLORATION_MAP_HEIGHT) << p;
        // The near waters are what the zoomed view shows.
        if (p < EXPLORATION_NEAR_POINTS) {
            // These are the edges of the zoomed picture: x = 186 falls on column 0, and y = 95 on
            // row (9500 - 1600) / 53 = 149, the last one.
            EXPECT_GE(points[p].x, 186) << p;
            EXPECT_LT(points[p].y, 96) << p;
        }
    }
    // An expedition sent to any centre's position finds it before it is discovered.
    for (uint8_t position = 0; position < CENTRE_POSITIONS; ++position) {
        TradingCentre centre;
        centre.position = position;
        EXPECT_TRUE(Expedition::CheckArrival(centre, g_CentrePositions[position].x,
                                             g_CentrePositions[position].y, false))
            << int(position);
    }
    ExplorationMask mask;
    int32_t x = 0, y = 0;
    // Seed 0 starts at point 100, so an empty mask succeeds at once if the file holds far points.
    EXPECT_TRUE(Expedition::PickDestination(mask, x, y, false, 0));
}
} // namespace
