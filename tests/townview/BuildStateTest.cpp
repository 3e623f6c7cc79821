// Construction and fire state of buildings: what the world's reports do to the built part and
// the flames, how the flames step, and the houses' fall back to their first stage.
#include <gtest/gtest.h>

#include <vector>

#include "2DLib/FrameClock.h"
#include "townview/IsoBuildings.h"

namespace {

// A building that counts its redraws.
class CountingBuilding : public CIsoBuilding {
public:
    // Counts the redraw requests and draws nothing, so a test can tell an ignored report from one
    // that changed the building.
    void Invalidate(int32_t, int32_t) override { ++invalidated; }
    int32_t invalidated = 0;
};

// Nine flame frames, the first three the ignition.
void SetUpFireClips() {
    // Both clips are globals shared by the tests, so each is emptied and refilled. Header value 90
    // is the time per frame in milliseconds and 3 is the first frame of the loop, which leaves
    // frames 0 to 2 as the ignition.
    for (CAnimFrameSet* c : {&FireClipA, &FireClipB}) {
        c->Clear();
        c->header = {90, 3};
        c->frames.assign(9, IsoRect{0, 0, 24, 34});
    }
}

// The height goes into the strip, sprite[3] and the site frame alike. With a height of 100, the
// built rows a test expects equal the percentage built.
CIsoGraphic SiteLook(int32_t height) {
    CIsoGraphic g;
    g.strips.push_back(IsoRect{0, 0, 34, static_cast<uint16_t>(height)});
    g.sprite[3] = static_cast<int16_t>(height);
    g.tilesW = g.tilesH = 1;
    g.hasFrameSet1 = true;
    g.frameSet1.frames.push_back(IsoRect{0, 0, 34, static_cast<uint16_t>(height)});
    // Each value packs one fire anchor, x in the upper half and y in the lower, so the first lies
    // at (10, 40). The fourth is 0 and therefore has no place for a flame.
    g.frameSet1.header = {(10 << 16) | 40, (20 << 16) | 40, (17 << 16) | 30, 0};
    return g;
}

// The arguments of one SetProgress call that vary. Flag 0 reports construction and flag 1 damage
// by fire; the two treat done differently, as 30 of 100 is stored as 20 but damage 30 of 50 stays
// 30.
struct Report {
    int32_t done, total, flag;
};

class BuildStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFireClips();
        // A known start time: the due time 1090 tested below is this 1000 plus the clips' 90
        // milliseconds.
        g_FrameClock.frameTotal = static_cast<int32_t>(1000);
        table.push_back(SiteLook(100));
        building.table = &table;
        building.look = 0;
        ViewRandom().Seed(7);
    }
    void TearDown() override {
        // The clips and the clock outlive the fixture, so they are reset here to keep one test's
        // fire and time out of the next.
        FireClipA.Clear();
        FireClipB.Clear();
        g_FrameClock.ResetAll();
    }
    void Send(const Report& r) { building.SetProgress(r.done, r.total, 0, 0, r.flag); }

    // Declared before the building that points to it, so it is destroyed after it.
    std::vector<CIsoGraphic> table;
    CountingBuilding building;
};

TEST_F(BuildStateTest, ReportsSetTheBuiltPartAndTheFlames) {
    struct Case {
        const char* what;
        std::vector<Report> reports;
        int32_t done, total, phase;
        int8_t third; // the tested anchor frame; 100: any burning frame of the loop
        // The strip's 100 rows times done over total: 20 of 50 shows 40 rows. A total of 0 counts
        // as complete and shows all 100.
        int32_t builtRows;
    };
    // In the third column -2 means no fire, -1 a fire that has gone out, and 0 or more the flame
    // frame shown.
    const Case cases[] = {
        {"a new site", {{0, 100, 0}}, 0, 100, 1, -2, 0},
        {"a tenth behind the report", {{0, 100, 0}, {30, 100, 0}}, 20, 100, 1, -2, 20},
        {"less than a tenth built shows nothing", {{0, 100, 0}, {8, 100, 0}}, 0, 100, 1, -2, 0},
        {"complete", {{0, 100, 0}, {30, 100, 0}, {100, 100, 0}}, 100, 100, 0, -2, 100},
        {"heavy damage starts at the first frame", {{60, 50, 1}}, 10, 50, 2, 0, 20},
        {"exactly 50 keeps its value", {{50, 50, 1}}, 50, 50, 1, 0, 100},
        {"light damage starts in the loop", {{20, 50, 1}}, 20, 50, 2, 100, 40},
        {"the fire out leaves a dark ruin", {{20, 50, 1}, {0, 50, 1}}, 0, 50, 2, -1, 0},
        {"a later damage report keeps the flames", {{20, 50, 1}, {30, 50, 1}}, 30, 50, 2, 100, 60},
        {"the world never sends total 0: complete", {{0, 0, 0}}, 0, 0, 0, -2, 100},
    };
    for (const Case& c : cases) {
        // A fresh building for each case, because a report's effect depends on those before it: 0
        // of 50 gives a dark ruin only after 20 of 50 has lit the flames.
        CountingBuilding b;
        b.table = &table;
        for (const Report& r : c.reports)
            b.SetProgress(r.done, r.total, 0, 0, r.flag);
        EXPECT_EQ(b.done, c.done) << c.what;
        EXPECT_EQ(b.total, c.total) << c.what;
        EXPECT_EQ(b.GetBuildPhase(), c.phase) << c.what;
        if (c.third == 100) {
            for (int8_t f : b.anchorFrames) {
                EXPECT_GE(f, 3) << c.what;
                EXPECT_LT(f, 9) << c.what;
            }
        } else {
            EXPECT_EQ(b.anchorFrames[2], c.third) << c.what;
        }
        EXPECT_EQ(b.GetBuiltHeight(), c.builtRows) << c.what;
    }
}

TEST_F(BuildStateTest, AnUnchangedReportRedrawsNothing) {
    Send({30, 100, 0});
    EXPECT_EQ(building.invalidated, 1);
    // The stored value trails the report; the report itself is compared.
    Send({20, 100, 0});
    // The 30 was stored as 20, a tenth of the total less, so a report of 20 equals the stored
    // value and is ignored. Taken as new, it would have lowered the built part.
    EXPECT_EQ(building.invalidated, 1);
    Send({40, 100, 0});
    EXPECT_EQ(building.invalidated, 2);
    EXPECT_EQ(building.done, 30);
}

TEST_F(BuildStateTest, FlamesRunThroughTheLoopAtTheClipsPace) {
    // Damage of 60 starts the flames at frame 0, which lets the test watch the ignition run into
    // the loop. Damage of 20 would start them inside it.
    Send({60, 50, 1});
    ASSERT_EQ(building.anchorFrames[0], 0);
    // The first step is due at once; the next one a frame time later.
    EXPECT_TRUE(building.CBuildState::Update(0, 0, 0, &table[0]));
    EXPECT_EQ(building.anchorFrames[0], 1);
    EXPECT_EQ(building.anchorFrames[3], -2 + 2) << "an anchor without a place does not burn on";
    EXPECT_EQ(building.nextTime, 1090u);
    // One millisecond before the due time 1090, so the frame must hold.
    g_FrameClock.frameTotal = static_cast<int32_t>(1089);
    building.CBuildState::Update(0, 0, 0, &table[0]);
    EXPECT_EQ(building.anchorFrames[0], 1);
    std::vector<int32_t> seen;
    // Forty steps of one frame time each. The first leaves frame 1, and since frame 2 is skipped,
    // even the first value seen must be 3 or more.
    for (uint32_t t = 1090; t < 1090 + 90 * 40; t += 90) {
        g_FrameClock.frameTotal = static_cast<int32_t>(t);
        building.CBuildState::Update(0, 0, 0, &table[0]);
        seen.push_back(building.anchorFrames[0]);
    }
    // The last ignition frame is skipped into the loop, and the loop never returns to it.
    for (int32_t f : seen) {
        EXPECT_GE(f, 3);
        EXPECT_LT(f, 9);
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), 8), seen.end());
}

TEST_F(BuildStateTest, OnlyBurningBuildingsStepTheirFlames) {
    // Complete: the building steps its players itself.
    EXPECT_FALSE(building.CBuildState::Update(0, 0, 0, &table[0]));
    // A site, and a burnt-out ruin: handled, nothing moves.
    Send({0, 100, 0});
    EXPECT_TRUE(building.CBuildState::Update(0, 0, 0, &table[0]));
    EXPECT_EQ(building.anchorFrames[0], -2);
    // A ruin needs two reports, one that lights the fire and one of 0 that puts it out. Its -1
    // must survive the update, or the dark ruin would burn again.
    CountingBuilding ruin;
    ruin.table = &table;
    ruin.SetProgress(20, 50, 0, 0, 1);
    ruin.SetProgress(0, 50, 0, 0, 1);
    EXPECT_TRUE(ruin.CBuildState::Update(0, 0, 0, &table[0]));
    EXPECT_EQ(ruin.anchorFrames[1], -1);
}

TEST_F(BuildStateTest, AnchorsAreSignedHalvesOfTheHeaderValues) {
    CIsoGraphic g = SiteLook(50);
    // The halves 0xFFF6 and 0xFFEC read as signed 16-bit values are -10 and -20. A value of 0 is
    // no anchor, but one zero half is allowed: the last value, 5, gives (0, 5). Index 4 lies past
    // the four values.
    g.frameSet1.header = {static_cast<int32_t>((uint32_t(0xFFF6) << 16) | 0xFFEC), 0, (3 << 16), 5};
    struct Case {
        int32_t i;
        bool found;
        int32_t x, y;
    } cases[] = {{0, true, -10, -20}, {1, false, 0, 0}, {2, true, 3, 0}, {3, true, 0, 5}, {4, false, 0, 0}};
    for (const Case& c : cases) {
        int32_t x = 0, y = 0;
        EXPECT_EQ(GetFireAnchor(g, c.i, x, y), c.found) << c.i;
        if (c.found) {
            EXPECT_EQ(x, c.x) << c.i;
            EXPECT_EQ(y, c.y) << c.i;
        }
    }
    // The header still holds its values, so the refusal must come from the missing site alone.
    g.hasFrameSet1 = false;
    int32_t x, y;
    EXPECT_FALSE(GetFireAnchor(g, 0, x, y));
}

TEST_F(BuildStateTest, ALookWithoutASiteDrawsNormallyWhateverItsState) {
    CIsoGraphic plain = SiteLook(40);
    plain.hasFrameSet1 = false;
    // Leaves the building unfinished, so the false results below, which leave the drawing to the
    // caller, come from the look and not from a completed state.
    Send({20, 100, 0});
    EXPECT_FALSE(building.CBuildState::Draw(&plain, 0, 0, 0));
    EXPECT_FALSE(building.CBuildState::Draw(nullptr, 0, 0, 0));
}

TEST(HouseFireTest, ABurningHouseFallsBackToItsFirstStageAndBorrowsItsSite) {
    SetUpFireClips();
    std::vector<CIsoGraphic> table(9);
    for (size_t i = 0; i < 3; ++i) {
        // Stages 100, 110 and 120 high. The differences of 10 make the borrowed site's offset tell
        // which stage it was moved to: look 2 expects 5 + 20 = 25.
        table[i] = SiteLook(100 + 10 * static_cast<int32_t>(i));
        table[i].typeCode = 42;
        table[i].hasFrameSet1 = i == 0;
    }
    table[0].frameSet1.offY = 5;
    // The limit lies between 44 and 45 of 50: at 44 a house of look 2 drops to look 0, at 45 it
    // keeps its look.
    struct Case {
        uint8_t look;
        int32_t damage;
        uint8_t lookAfter;
    } cases[] = {{2, 44, 0}, {2, 45, 2}, {1, 20, 0}, {0, 20, 0}};
    for (const Case& c : cases) {
        // An earlier case leaves its borrowed site in the table, so it is taken back here.
        // Otherwise a later case could pass without borrowing anything.
        table[1].hasFrameSet1 = table[2].hasFrameSet1 = false;
        CHouse house;
        house.table = &table;
        house.tableSize = 9;
        house.look = c.look;
        house.SetProgress(c.damage, 50, 0, 0, 1);
        EXPECT_EQ(house.look, c.lookAfter) << int(c.look) << " " << c.damage;
        // The look keeps the borrowed site, standing on its own ground line.
        EXPECT_TRUE(table[c.look].hasFrameSet1);
        EXPECT_EQ(table[c.look].frameSet1.offY, 5 + 10 * c.look);
        EXPECT_TRUE(house.IsBurning());
    }
    FireClipA.Clear();
    FireClipB.Clear();
}

} // namespace
