/*
 * Checks the parchment with a town's citizen figures: how satisfaction becomes a level and a text,
 * how trend and housing shortage are worked out, which town is read, and whether the drawn lines
 * fit. The tests for levels, trend and shortage call the reading functions directly and never open
 * the parchment. The other two open it, call Update so that the figures are read afresh, and then
 * look at the figures or the drawn text. The towns in g_World and the view are shared state, so
 * SetUp writes known numbers into two towns and enters town 0 before each test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "FleetParchmentSupport.h"
#include "gamescreen/CitizenStatsParchment.h"
#include "support/LayoutCheck.h"
#include "world/Town.h"

namespace {

class CitizenStatsParchmentTest : public FleetParchmentTest {
protected:
    void SetUp() override {
        FleetParchmentTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so it has to be asked for
        // here before anything is built on it.
        if (HasFatalFailure()) return;
        parchment = std::make_unique<CCitizenStatsParchment>();
        ASSERT_TRUE(parchment->Load("./scripts/parchment.ini", 0));
        for (uint32_t t = 0; t < 2; ++t) {
            CTown& town = g_World.towns[t];
            for (int32_t k = 0; k < 4; ++k) {
                // Town 0 gets 10, 20, 30, 40 and town 1 gets 11, 21, 31, 41, so a single count
                // tells which town was read. Room for 1000 keeps them all far from a shortage.
                town.classes[k] = 10 * (k + 1) + static_cast<int32_t>(t);
                town.housing[k] = 1000;
                town.satisfaction[k] = 0;
                town.satisfactionTarget[k] = 0;
            }
        }
        view.EnterTown(0, true, false, true, false);
    }
    void TearDown() override {
        parchment.reset();
        FleetParchmentTest::TearDown();
    }
    std::unique_ptr<CCitizenStatsParchment> parchment;
};

TEST_F(CitizenStatsParchmentTest, SatisfactionLevelsAtTheirBounds) {
    // A level includes its lower bound: -11 is still level 0 and -10 is level 1, 29 is level 4 and
    // 30 is level 5. The ends of int16_t check that the outer levels have no further limit.
    struct Case {
        int16_t s;
        uint8_t level;
        const char* text;
    } cases[] = {
        {-32768, 0, "annoyed"}, {-11, 0, "annoyed"}, {-10, 1, "dissatisfied"},  {-1, 1, "dissatisfied"},
        {0, 2, "satisfied"},    {9, 2, "satisfied"}, {10, 3, "very satisfied"}, {19, 3, "very satisfied"},
        {20, 4, "happy"},       {29, 4, "happy"},    {30, 5, "very happy"},     {32767, 5, "very happy"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SatisfactionLevel(c.s), c.level) << c.s;
        EXPECT_STREQ(SatisfactionText(SatisfactionLevel(c.s)), c.text) << c.s;
    }
}

TEST_F(CitizenStatsParchmentTest, TrendComparesWithTwiceTheReference) {
    CTown& town = g_World.towns[0];
    struct Case {
        int16_t s, r;
        uint8_t trend;
    } cases[] = {
        {9, 5, kTrendFalling},   {10, 5, kTrendSteady},  {11, 5, kTrendRising},
        {-7, -3, kTrendFalling}, {-6, -3, kTrendSteady},
    };
    for (const Case& c : cases) {
        // The border is twice satisfactionTarget. With 5 it is 10, so 9 falls, 10 is steady and 11
        // rises; with -3 it is -6, so -7 falls.
        town.satisfaction[1] = c.s;
        town.satisfactionTarget[1] = c.r;
        EXPECT_EQ(ReadCitizenFigures(town).trend[1], c.trend) << c.s << " " << c.r;
    }
}

TEST_F(CitizenStatsParchmentTest, ShortageFromNinetyFivePercentOfTheRoom) {
    CTown& town = g_World.towns[0];
    // The limit itself is not yet a shortage: 95 people in room for 100 pass, 96 do not. Nobody in
    // no room is fine, but one person in no room is short.
    struct Case {
        int32_t cls;
        int32_t people;
        uint16_t room;
        bool shortage;
    } cases[] = {
        {0, 96, 100, true},
        {0, 95, 100, false},
        {2, 96, 100, true},
        {1, 0, 0, false},
        {1, 1, 0, true},
        // Beggars have no dwellings to run short of.
        {3, 5000, 0, false},
        // So many people that times 100 leaves 32 bits.
        {2, 30000000, 60000, true},
    };
    for (const Case& c : cases) {
        for (int32_t k = 0; k < 4; ++k) {
            // The shortage is one flag for the whole town, so the other classes are emptied and
            // given room; otherwise a class filled by the case before could raise it.
            town.classes[k] = 0;
            town.housing[k] = 100;
        }
        town.classes[c.cls] = c.people;
        town.housing[c.cls] = c.room;
        EXPECT_EQ(ReadCitizenFigures(town).shortage, c.shortage) << c.cls << " " << c.people;
    }
}

TEST_F(CitizenStatsParchmentTest, FollowsTheViewsTownFromFrameToFrame) {
    parchment->Open();
    ASSERT_TRUE(parchment->IsOpen());
    EXPECT_EQ(parchment->GetWidth(), kCitizenStatsWidth);
    EXPECT_EQ(parchment->GetHeight(), kCitizenStatsHeight);
    EXPECT_EQ(parchment->GetX() % 4, 0);
    EXPECT_EQ(parchment->GetFigures().population[0], 10);
    EXPECT_EQ(parchment->GetFigures().population[3], 40);
    view.EnterTown(1, true, false, true, false);
    parchment->Update();
    EXPECT_EQ(parchment->GetFigures().population[0], 11);
    g_World.towns[1].satisfaction[2] = 25;
    parchment->Update();
    // 25 lies between 20 and 29, which is level 4.
    EXPECT_EQ(parchment->GetFigures().level[2], 4);
    // A battle place shows no town's figures.
    view.EnterTown(0x81, true, false, true, false);
    parchment->Update();
    // -1 stands for "no figures" and cannot be mistaken for a class with 0 people.
    EXPECT_EQ(parchment->GetFigures().population[0], -1);
    // Reading changes nothing in the town.
    EXPECT_EQ(g_World.towns[1].satisfaction[2], 25);
    Click(parchment->GetCloseButton());
    // The click takes effect in the next Update, which must also take the parchment and its button
    // out of the hub; -1 means not found.
    parchment->Update();
    EXPECT_FALSE(parchment->IsOpen());
    EXPECT_EQ(hub.FindChild(parchment.get()), -1);
    EXPECT_EQ(hub.FindChild(&parchment->GetCloseButton()), -1);
}

} // namespace

namespace {

// The citizens' figures read at each display size, with large counts and the shortage line:
// every line inside the parchment, none into another, the close button inside it too.
TEST_F(CitizenStatsParchmentTest, EveryLineReadsAtEverySize) {
    for (int32_t k = 0; k < 4; ++k) {
        g_World.towns[0].classes[k] = 12345;
        g_World.towns[0].housing[k] = 100;
    }
    for (const auto& [w, h] : kLayoutSizes) {
        SetDisplaySize(w, h);
        parchment->Open();
        parchment->Update();
        ASSERT_TRUE(parchment->GetFigures().shortage);
        // The recorder has to exist before Draw, as it collects the texts while they are drawn.
        TextRecorder recorder;
        parchment->Draw(RYN_BACK_BUFFER);
        const RynRect frame = LayoutRectOf(*parchment);
        const CQuorlenButton& close = parchment->GetCloseButton();
        const RynRect closeBox = LayoutRectOf(close);
        EXPECT_TRUE(LayoutContains(frame, closeBox)) << w;
        std::vector<std::string> faults = LayoutFaults(recorder.Texts(), {{"the parchment", frame}}, w, h);
        for (const DrawnText& t : recorder.Texts())
            if (!LayoutContains(frame, t.box) || LayoutOverlaps(closeBox, t.box))
                faults.push_back("\"" + t.text + "\" leaves the parchment or meets the close button");
        EXPECT_TRUE(faults.empty()) << w << "x" << h << LayoutReport(faults);
        parchment->Close();
    }
    // The loop leaves the last of the layout sizes set, so the display goes back to 800 by 600.
    SetDisplaySize(800, 600);
}

} // namespace
