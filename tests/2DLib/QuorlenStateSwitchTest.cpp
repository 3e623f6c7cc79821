/*
 * Tests a switch that steps through a list of states, each pairing a picture with a caller's
 * value. SetUp loads two images and adds three states, so states 0 and 2 share picture 15100. The
 * tests then cover cycling, bounds and the renumbering after removals.
 */
#include <gtest/gtest.h>

#include "2DLib/QuorlenStateSwitch.h"
#include "WidgetTestSupport.h"

namespace {

class QuorlenStateSwitchTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(sw.Load("x", 0)); // a short name stands for the default file
        ASSERT_EQ(sw.GetImageCount(), 2);
        for (int32_t i = 0; i < 3; ++i)
            ASSERT_EQ(sw.AddState(15100 + (i % 2), reinterpret_cast<uintptr_t>(&values[i])), i);
    }
    void Release(int32_t code) { sw.OnMouseEvent(POINT{1, 1}, code); }

    CQuorlenStateSwitch sw;
    // Only the addresses matter: they serve as distinct non-zero state values.
    int32_t values[3] = {};
};

} // namespace

TEST_F(QuorlenStateSwitchTest, ClicksCycleOnlyWithTheFocus) {
    ASSERT_TRUE(sw.SetCurrentState(2));
    Release(kMouseLeftUp);
    EXPECT_EQ(sw.GetCurrentState(), 2);
    sw.SetFocus();
    Release(kMouseLeftUp);
    // Left steps forward and wraps from 2 to 0; right steps back and wraps from 0 to 2.
    EXPECT_EQ(sw.GetCurrentState(), 0);
    Release(kMouseRightUp);
    EXPECT_EQ(sw.GetCurrentState(), 2);
    EXPECT_EQ(sw.GetCurrentValue(), reinterpret_cast<uintptr_t>(&values[2]));
    Press(sw, VK_SPACE);
    EXPECT_EQ(sw.GetCurrentState(), 0);
}

TEST_F(QuorlenStateSwitchTest, CurrentStateIsBounded) {
    EXPECT_FALSE(sw.SetCurrentState(3));
    EXPECT_FALSE(sw.SetCurrentState(-2));
    EXPECT_TRUE(sw.SetCurrentState(-1));
    EXPECT_EQ(sw.GetCurrentValue(), 0u);
    sw.Draw(RYN_BACK_BUFFER, 0, 0, 0);
    // States 0 and 2 already share this picture, so it is the zero value that gets refused.
    EXPECT_EQ(sw.AddState(15100, 0), -1);
}

TEST_F(QuorlenStateSwitchTest, RemovalsKeepIndexesValid) {
    ASSERT_TRUE(sw.SetCurrentState(2));
    EXPECT_EQ(sw.RemoveState(0, reinterpret_cast<uintptr_t>(&values[2])), 1);
    // The last state is gone, so the current index follows it down from 2 to 1.
    EXPECT_EQ(sw.GetCurrentState(), 1);
    EXPECT_EQ(sw.RemoveImage(15100), 0);
    // State 0 loses its picture, while state 1 keeps 15101, whose image index drops from 1 to 0.
    EXPECT_EQ(sw.GetStatePicture(0), -1);
    EXPECT_EQ(sw.GetStatePicture(1), 0);
    EXPECT_EQ(sw.RemoveImage(4711), -1);
    sw.Draw(RYN_BACK_BUFFER, 0, 0, 0);
    sw.ClearStates();
    EXPECT_EQ(sw.GetStateCount(), 0);
    EXPECT_EQ(sw.GetImageCount(), 1);
    sw.SetFocus();
    Release(kMouseLeftUp);
    EXPECT_EQ(sw.GetCurrentState(), -1);
}
