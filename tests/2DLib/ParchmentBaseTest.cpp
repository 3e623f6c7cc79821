/*
 * Tests the shared list of open parchments: which one is on top, how closing and refusal work, and
 * what opening one does to a visible tooltip. Parchments enter the list through Open and leave it
 * by closing or destruction. The services in g_Parchments are replaced by callbacks that record
 * into file-level variables, so a test can read afterwards which sounds were played and how often
 * a redraw was asked for.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2DLib/ParchmentBase.h"
#include "ScreenTestSupport.h"

namespace {

std::string g_clipOrder;
std::vector<int32_t> g_samples;
int32_t g_lightningRedraws = 0;

// A parchment that refuses to close on demand and writes its letter when clipped, so the recorded
// string gives the clipping order.
class TestParchment : public CParchmentBase {
public:
    explicit TestParchment(char name) : CParchmentBase("TestParchment"), name(name) {}
    bool Load(const char*, int32_t) override { return true; }
    bool Save(const char*) override { return true; }
    bool CanClose() override { return !refuse; }
    void Clip() override { g_clipOrder += name; }
    char name;
    bool refuse = false;
};

class ParchmentBaseTest : public ScreenSystemTest {
protected:
    // The records are cleared for each test because they are file-level variables and would carry
    // over. The expectations inside the callbacks apply to every sample and redraw a test sets
    // off.
    void SetUp() override {
        ScreenSystemTest::SetUp();
        ResetParchments();
        g_clipOrder.clear();
        g_samples.clear();
        g_lightningRedraws = 0;
        g_Parchments.services.playSample = [](int32_t id, int32_t volume, int32_t pan) {
            g_samples.push_back(id);
            EXPECT_EQ(volume, 127);
            EXPECT_EQ(pan, 64);
        };
        g_Parchments.services.redrawLightningView = [](bool whole) {
            EXPECT_TRUE(whole);
            ++g_lightningRedraws;
        };
    }
    // The list is reset while a, b and c still exist, since members are destroyed only after
    // TearDown.
    void TearDown() override {
        ResetParchments();
        ScreenSystemTest::TearDown();
    }
    TestParchment a{'A'}, b{'B'}, c{'C'};
};

} // namespace

TEST_F(ParchmentBaseTest, TopmostClosesFirstAndClippingRunsTopDown) {
    a.Open();
    b.Open();
    c.Open();
    EXPECT_EQ(CParchmentBase::GetTopmost(), &c);
    EXPECT_TRUE(CParchmentBase::CloseTopmost());
    EXPECT_FALSE(c.IsOpen());
    EXPECT_EQ(g_lightningRedraws, 1);
    CParchmentBase::ClipAllOpen();
    // c is closed and no longer takes part; b lies above a, hence "BA".
    EXPECT_EQ(g_clipOrder, "BA");
    EXPECT_STREQ(a.GetClassName(), "TestParchment");
}

TEST_F(ParchmentBaseTest, RefusingParchmentStaysUnlessForced) {
    a.Open();
    b.Open();
    c.Open();
    b.refuse = true;
    // A refusal does not end the walk: c above b and a below it are both closed, the refusal
    // sounds once, and the result is false because b remains.
    EXPECT_FALSE(CParchmentBase::CloseAll(false));
    EXPECT_FALSE(a.IsOpen());
    EXPECT_TRUE(b.IsOpen());
    EXPECT_FALSE(c.IsOpen());
    EXPECT_EQ(g_samples, std::vector<int32_t>{kRefuseSample});
    // b is now the topmost one and refuses again, which adds the second sample.
    EXPECT_FALSE(CParchmentBase::CloseTopmost());
    EXPECT_EQ(g_samples.size(), 2u);
    // Forcing overrides the refusal and plays nothing, so the count stays at 2.
    EXPECT_TRUE(CParchmentBase::CloseAll(true));
    EXPECT_FALSE(CParchmentBase::IsAnyOpen());
    EXPECT_EQ(g_samples.size(), 2u);
}

TEST_F(ParchmentBaseTest, NothingOpenAnswersFalseSilently) {
    EXPECT_FALSE(CParchmentBase::CloseTopmost());
    EXPECT_FALSE(CParchmentBase::CloseAll(false));
    EXPECT_FALSE(CParchmentBase::CloseAll(true));
    EXPECT_TRUE(g_samples.empty());
}

TEST_F(ParchmentBaseTest, DestroyedParchmentLeavesTheList) {
    a.Open();
    {
        TestParchment temporary('T');
        temporary.Open();
        // Opening twice does not list it twice: a and this one make 2.
        temporary.Open();
        EXPECT_EQ(g_Parchments.open.size(), 2u);
    }
    EXPECT_EQ(CParchmentBase::GetTopmost(), &a);
}

TEST_F(ParchmentBaseTest, OpeningOverTheTooltipHidesIt) {
    TestScreen main;
    g_Parchments.services.mainScreen = &main;
    main.SetSize(800, 600, 1);
    main.Activate();
    TempDir::Write("scripts/texts.ini", "[STRINGS]\n20001=Open the map\n");
    TestDrawable tipped(0, 0, 40, 40);
    tipped.SetTooltipId(-1, 20001);
    main.AddChild(&tipped, 100, 100, 0);
    // The point (110, 110) lies on the tipped drawable, which covers 40 by 40 pixels from (100,
    // 100).
    main.OnMouseMove(0, 110, 110);
    main.ShowTooltip(true);
    ASSERT_TRUE(main.IsTooltipShown());
    RECT tip;
    main.GetTooltipRect(tip);
    // Placed 50 pixels right of and below the tooltip, so they do not touch and the tooltip stays.
    // The second parchment starts at the tooltip's own corner and covers part of it.
    a.SetPosition(Point3{tip.right + 50, tip.bottom + 50, 0});
    a.SetSize(20, 20, 0);
    a.Open();
    EXPECT_TRUE(main.IsTooltipShown());
    b.SetPosition(Point3{tip.left, tip.top, 0});
    b.SetSize(20, 20, 0);
    b.Open();
    EXPECT_FALSE(main.IsTooltipShown());
    main.Deactivate();
}
