/*
 * Tests how side menus roll in and out and hand over to one another. The fixture holds three menus
 * that share the static state of the menu base: a current menu, at most one requested menu and the
 * roll time in g_MenuBase.scrollMs. At sets the frame clock by hand and Frame then updates the
 * current menu once, so the tests can predict offsets to the pixel and tell on which update a
 * state changes.
 */
#include <gtest/gtest.h>

#include "2DLib/FrameClock.h"
#include "gamescreen/ParchmentTestSupport.h"
#include "sidemenus/SideMenuBase.h"

namespace {

// Counts the two callbacks. The height of 300 is also the full roll offset, so with a roll time of
// 400 ms the menu moves 0.75 pixels per millisecond.
class TestMenu : public CMenuBase {
public:
    TestMenu() : CMenuBase("TestMenu") { SetSize(256, 300, 0); }
    void OnOpened() override { ++opened; }
    void Relayout() override { ++relayouts; }
    int32_t opened = 0;
    int32_t relayouts = 0;
};

class SideMenuBaseTest : public ParchmentTest {
protected:
    void SetUp() override {
        ParchmentTest::SetUp();
        // An ASSERT that fails in the base SetUp only returns from that function, so the failure
        // has to be checked here before going on.
        if (HasFatalFailure()) return;
        ResetMenuBase();
        a = std::make_unique<TestMenu>();
        b = std::make_unique<TestMenu>();
        c = std::make_unique<TestMenu>();
        g_MenuBase.scrollMs = 400;
        At(0);
        // This makes a the current menu but leaves it closed until something opens or requests it.
        CMenuBase::SetInitial(a.get());
    }
    void TearDown() override {
        a.reset();
        b.reset();
        c.reset();
        ResetMenuBase();
        ParchmentTest::TearDown();
    }
    // The injected clock: frame time t0 + ms.
    static void At(uint32_t ms) { g_FrameClock.frameTime = 500000 + ms; }
    // The current menu is read once, before its update. A menu that takes over during UpdateScroll
    // therefore gets its own first update on the next call.
    static void Frame(uint32_t ms) {
        At(ms);
        for (CMenuBase* m : {CMenuBase::GetCurrent()})
            if (m) m->UpdateScroll();
    }

    std::unique_ptr<TestMenu> a, b, c;
};

TEST_F(SideMenuBaseTest, RollInFollowsTheClockAndOpensTheFrameAfter) {
    a->Open();
    EXPECT_EQ(a->GetMenuState(), kMenuScrollingIn);
    struct Step {
        uint32_t ms;
        int32_t offset;
        int32_t state;
    };
    // The offset is elapsed time / 400 * 300, so 100 ms give 75 and 200 ms give 150. At 400 ms the
    // offset is full while the state is still scrolling in; the next update, here at 420, opens
    // the menu.
    const Step steps[] = {{100, 75, kMenuScrollingIn},
                          {200, 150, kMenuScrollingIn},
                          {400, 300, kMenuScrollingIn},
                          {420, 300, kMenuOpen}};
    for (const Step& s : steps) {
        Frame(s.ms);
        EXPECT_EQ(a->GetOffset(), s.offset) << s.ms;
        EXPECT_EQ(a->GetMenuState(), s.state) << s.ms;
    }
    EXPECT_EQ(a->opened, 1);
}

TEST_F(SideMenuBaseTest, SameRequestWhileRollingDownDoesNothingWhileRollingUpReverses) {
    CMenuBase::Request(a.get(), 5);
    Frame(1); // a was closed: it counts as rolled up and opens again
    EXPECT_EQ(CMenuBase::GetCurrent(), a.get());
    EXPECT_EQ(a->GetMenuState(), kMenuScrollingIn);
    const uint32_t start = a->GetStartTime();
    CMenuBase::Request(a.get(), 5);
    // A repeated request must leave the start time alone, or the roll would begin again.
    EXPECT_EQ(a->GetStartTime(), start);
    EXPECT_EQ(a->GetMenuState(), kMenuScrollingIn);
    Frame(1 + 400);
    Frame(1 + 401);
    ASSERT_EQ(a->GetMenuState(), kMenuOpen);

    At(1000);
    CMenuBase::Request(nullptr, 0); // roll up
    EXPECT_EQ(a->GetMenuState(), kMenuScrollingOut);
    Frame(1100);
    // 100 of 400 ms upwards take off 75 pixels: 300 - 75 = 225.
    EXPECT_EQ(a->GetOffset(), 225);
    CMenuBase::Request(a.get(), 5);
    EXPECT_EQ(a->GetMenuState(), kMenuScrollingIn);
    Frame(1100);
    EXPECT_EQ(a->GetOffset(), 225); // continues from where it was
    // 225 pixels equal 300 ms of rolling down, so the missing 100 ms are over at 1200.
    Frame(1200);
    EXPECT_EQ(a->GetOffset(), 300);
}

TEST_F(SideMenuBaseTest, AnotherMenuRollsTheFirstUpThenTheSecondDownAThirdReplacesIt) {
    a->Open();
    Frame(400);
    Frame(401);
    ASSERT_EQ(a->GetMenuState(), kMenuOpen);
    CMenuBase::Request(b.get(), 1);
    EXPECT_EQ(a->GetMenuState(), kMenuScrollingOut);
    EXPECT_EQ(CMenuBase::GetRequested(), b.get());
    Frame(500);
    // There is one place for a waiting menu: c overwrites b, which never opens, and the roll of a
    // goes on from its start at 401.
    CMenuBase::Request(c.get(), 2);
    EXPECT_EQ(CMenuBase::GetRequested(), c.get());
    EXPECT_EQ(a->GetMenuState(), kMenuScrollingOut);
    Frame(801); // a fully up, 400 ms after the request
    Frame(802); // a closed: c takes over
    EXPECT_EQ(a->GetMenuState(), kMenuClosed);
    EXPECT_FALSE(a->IsVisible());
    EXPECT_EQ(CMenuBase::GetCurrent(), c.get());
    EXPECT_EQ(CMenuBase::GetRequested(), nullptr);
    EXPECT_EQ(c->GetMenuState(), kMenuScrollingIn);
    EXPECT_EQ(c->GetParameter(), 2u);
    EXPECT_EQ(b->GetMenuState(), kMenuClosed);
}

TEST_F(SideMenuBaseTest, RequestWhileClosedShowsTheNewMenuAfterOneFrame) {
    CMenuBase::Request(b.get(), 9);
    // The request alone does not switch menus. The takeover comes with the next update, and the
    // roll of b starts at that frame's time.
    EXPECT_EQ(CMenuBase::GetCurrent(), a.get());
    Frame(20);
    EXPECT_EQ(CMenuBase::GetCurrent(), b.get());
    EXPECT_EQ(b->GetMenuState(), kMenuScrollingIn);
    EXPECT_EQ(b->GetStartTime(), g_FrameClock.frameTime);
}

TEST_F(SideMenuBaseTest, CloseWhileRollingInRollsBackFromWhereItIs) {
    a->Open();
    Frame(100);
    ASSERT_EQ(a->GetOffset(), 75);
    a->Close();
    EXPECT_EQ(a->GetMenuState(), kMenuScrollingOut);
    // Turning round at 75 pixels counts as 300 ms of rolling up already done, so the same moment
    // still shows 75; 50 ms later it is 350 ms.
    Frame(100);
    EXPECT_EQ(a->GetOffset(), 75);
    Frame(150);
    EXPECT_EQ(a->GetOffset(), 38); // 300 - trunc(350 / 400 * 300)
}

TEST_F(SideMenuBaseTest, CloseCurrentNowClosesAtOnce) {
    a->Open();
    Frame(200);
    // The menu is half rolled in, at offset 150, and is shut without rolling up and without
    // another frame.
    CMenuBase::CloseCurrentNow();
    EXPECT_EQ(a->GetMenuState(), kMenuClosed);
    EXPECT_EQ(a->GetOffset(), 0);
    EXPECT_EQ(g_MenuBase.fallback, 1);
}

TEST_F(SideMenuBaseTest, ZeroScrollTimeSwitchesAtOnce) {
    // With no roll time to divide by, the offset goes straight to full. Two updates are still
    // needed although the clock stands still: one for the offset, one to open.
    g_MenuBase.scrollMs = 0;
    a->Open();
    Frame(0);
    EXPECT_EQ(a->GetOffset(), 300);
    Frame(0);
    EXPECT_EQ(a->GetMenuState(), kMenuOpen);
}

TEST_F(SideMenuBaseTest, MovingTheAreaMovesTheCurrentAndTheRequestedMenu) {
    a->Open();
    Frame(400);
    Frame(401);
    // From here a is rolling up and b is waiting, so both have to follow the area.
    CMenuBase::Request(b.get(), 1);
    CMenuBase::SetBasePosition(600, 100, 200);
    const Point3 area{600, 100 + CMenuBase::GetStripHeight(), 0};
    Point3 pa, pb;
    a->GetPosition(pa);
    b->GetPosition(pb);
    EXPECT_EQ(pa, area);
    EXPECT_EQ(pb, area);
    EXPECT_GE(a->relayouts, 1);
}

TEST_F(SideMenuBaseTest, StyleLoadsFromTheSideMenuScript) {
    ASSERT_TRUE(CMenuBase::LoadStyle());
    EXPECT_EQ(g_MenuBase.scrollMs, 400);
    EXPECT_EQ(g_MenuBase.rowOrigin, (Point3{16, 16, 0}));
    EXPECT_GT(CMenuBase::GetStripHeight(), 0);
    // The origin is the area plus the strip height and rowOrigin: 500 + 16 = 516 across, 40 +
    // strip height + 16 down.
    CMenuBase::SetBasePosition(500, 40, 256);
    const Point3 origin = CMenuBase::GetOrigin();
    EXPECT_EQ(origin, (Point3{516, 40 + CMenuBase::GetStripHeight() + 16, 0}));
    // A roll is drawn from the scroll texture made at the first open.
    a->Open();
    EXPECT_NE(g_MenuBase.scrollTexture, 0u);
    CMenuBase::UnloadStyle();
    EXPECT_EQ(g_MenuBase.scrollMs, 0);
    EXPECT_EQ(g_MenuBase.scrollTexture, 0u);
}

} // namespace

namespace {
TEST_F(SideMenuBaseTest, ClosedCurrentMenuRequestedAgainRollsDown) {
    // The initial menu has never opened; asking for it with its own parameter opens it.
    ASSERT_EQ(CMenuBase::GetCurrent(), a.get());
    ASSERT_EQ(a->GetMenuState(), kMenuClosed);
    // The same menu with the same parameter could pass for a repeat to be ignored. Because the
    // menu is closed, it starts to roll within the call, before any frame.
    CMenuBase::Request(a.get(), a->GetParameter());
    EXPECT_EQ(a->GetMenuState(), kMenuScrollingIn);
    EXPECT_TRUE(a->IsVisible());
    Frame(400);
    Frame(401);
    EXPECT_EQ(a->GetMenuState(), kMenuOpen);
    EXPECT_EQ(a->opened, 1);
}
} // namespace
