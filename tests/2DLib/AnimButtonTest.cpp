/*
 * Drives two kinds of button against picture files and an ini file written by the fixture, and
 * judges them by the pixels in the back buffer and by which textures still exist. SetUp prepares
 * the files, the buffer and the global frame clock; Step then moves that clock by hand, so
 * animation timing does not depend on real time. The animated button chooses its frame in Update
 * and shows it in Draw, so the tests keep to that order. The texture button tests write their own
 * pictures and follow placement, ownership and compositing.
 */
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <filesystem>
#include <string>
#include <vector>

#include "2DLib/AnimButton.h"
#include "2DLib/DirectTextureBtn.h"
#include "WidgetTestSupport.h"

namespace {

// Set 0: two idle frames; set 1: five frames; set 2: the hover picture; set 3: the pressed one.
constexpr uint32_t kIdle[2] = {0xff100000u, 0xff200000u};
// Each frame has its own colour, so one pixel tells which frame was drawn. The count of five also
// enters the frame times: duration / (5 * repeats).
constexpr uint32_t kPlay[5] = {0xff000010u, 0xff000020u, 0xff000030u, 0xff000040u, 0xff000050u};
constexpr uint32_t kHover = 0xff00aa00u;
constexpr uint32_t kPressed = 0xffaa00aau;
constexpr uint32_t kBackground = 0xff303030u;

class AnimButtonTest : public WidgetTest {
protected:
    // Leaves a known start for each test: files on disk, a cleared back buffer as render target
    // and the clock at 5000.
    void SetUp() override {
        WidgetTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the fixture would go on with a base that is not ready.
        if (HasFatalFailure()) return;
        for (int i = 0; i < 2; ++i)
            WriteImage("anim/a_" + std::to_string(i) + ".png", 20, 10, kIdle[i]);
        for (int i = 0; i < 5; ++i)
            WriteImage("anim/b_" + std::to_string(i) + ".png", 20, 10, kPlay[i]);
        WriteImage("anim/h_0.png", 20, 10, kHover);
        WriteImage("anim/p_0.png", 20, 10, kPressed);
        // Four sets make 0 to 3 the valid set numbers. Section 4 uses valid ones, section 5 has
        // one just past the end and one far below, section 6 names no collection and section 7 has
        // no keys at all.
        WriteFile("scripts/anim.ini",
                  "[TEXCOL3]\nCount=4\nUseAlpha=0\nFileMask0=anim/a_*.png\n"
                  "FileMask1=anim/b_*.png\nFileMask2=anim/h_*.png\nFileMask3=anim/p_*.png\n"
                  "[AnimButton4]\nFiles=./scripts/anim.ini\nTexCol=3\nPos=7 9\n"
                  "HoverSet=2\nPressedSet=3\n"
                  "[AnimButton5]\nFiles=./scripts/anim.ini\nTexCol=3\nHoverSet=4\n"
                  "PressedSet=-7\n"
                  "[AnimButton6]\nFiles=\n"
                  "[AnimButton7]\n");
        // Without clipping a draw reaches the buffer even when no redraw region was collected. The
        // redraw region test turns region clipping on for itself.
        ryn_Set2dClippingMode(RYN_CLIP_NONE);
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        Clear();
        g_FrameClock.frameTotal = 5000;
    }

    static void Clear() { ryn_ClearBuffer(RYN_CLEAR_COLOUR, kBackground, 1.0f); }

    // Writes a PNG of one colour. The colour comes as 0xAARRGGBB, the form the pixel checks
    // compare with, while the file takes bytes in the order R, G, B, A: 0xff00aa00 is stored as 00
    // aa 00 ff.
    static void WriteImage(const std::string& path, int w, int h, uint32_t argb) {
        std::filesystem::path p(path);
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
        std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = uint8_t(argb >> 16);
            rgba[i + 1] = uint8_t(argb >> 8);
            rgba[i + 2] = uint8_t(argb);
            rgba[i + 3] = uint8_t(argb >> 24);
        }
        stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4);
    }

    // Serves as a test for life: a texture that was freed has no info and gives 0, a living one
    // gives its real width.
    static int32_t Width(uint32_t texture) {
        RynTextureInfo info{};
        return ryn_GetTextureInfo(texture, &info) ? info.width : 0;
    }

    // Advances the frame clock and runs one update.
    static void Step(CAnimButton& b, int32_t ms) {
        // The clock has to move before Update, which measures the elapsed time from it.
        g_FrameClock.frameTotal += ms;
        b.Update();
    }

    // The colour the button draws at (0, 0) of an otherwise cleared back buffer.
    static uint32_t Drawn(CAnimButton& b) {
        // Clearing first means that a draw which does nothing gives kBackground and not the colour
        // of the draw before. The sample at (5, 5) lies in a 20 by 10 picture only while the
        // button's own position is (0, 0).
        Clear();
        b.Draw(RYN_BACK_BUFFER, 0, 0, 0);
        return Pixel(RYN_BACK_BUFFER, 5, 5);
    }

    // Drawing at (100, 100) without the redraw region's clipping.
    static void DrawUnclipped(CAnimButton& b) {
        // The old mode is put back afterwards, so the caller's region clipping stays in force.
        const int32_t mode = ryn_Set2dClippingMode(RYN_CLIP_NONE);
        b.Draw(RYN_BACK_BUFFER, 100, 100, 0);
        ryn_Set2dClippingMode(mode);
    }

    // Loads section 4 and then moves the button from its loaded offset of 7, 9 to the origin,
    // where Drawn samples it. A failed assertion here leaves only this helper; the calling test
    // runs on.
    static void Load(CAnimButton& b) {
        ASSERT_TRUE(b.Load("./scripts/anim.ini", 4));
        b.SetPosition(Point3{0, 0, 0});
        b.SetState(kStateNormal);
    }
};

} // namespace

TEST_F(AnimButtonTest, LoadsItsSectionAndLimitsTheStateSets) {
    CAnimButton b;
    EXPECT_EQ(b.GetClassName(), CString("CAnimButton"));
    ASSERT_TRUE(b.Load("./scripts/anim.ini", 4));
    EXPECT_EQ(b.GetCollection().GetSetCount(), 4);
    EXPECT_EQ(b.GetOffsetX(), 7);
    EXPECT_EQ(b.GetOffsetY(), 9);
    EXPECT_EQ(b.GetWidth(), 20);
    EXPECT_EQ(b.GetHeight(), 10);
    EXPECT_EQ(b.GetHoverSet(), 2);
    EXPECT_EQ(b.GetPressedSet(), 3);
    EXPECT_FALSE(b.Save("./scripts/out.ini"));

    // A set number equal to the set count, or below -1, is no set.
    CAnimButton limited;
    // Section 5 asks for hover set 4 of a collection with sets 0 to 3, and for pressed set -7;
    // both become -1. It has no Pos either, so the offset is 0.
    ASSERT_TRUE(limited.Load("./scripts/anim.ini", 5));
    EXPECT_EQ(limited.GetHoverSet(), -1);
    EXPECT_EQ(limited.GetPressedSet(), -1);
    EXPECT_EQ(limited.GetOffsetX(), 0);

    // An empty "Files" fails and loads nothing.
    CAnimButton empty;
    EXPECT_FALSE(empty.Load("./scripts/anim.ini", 6));
    EXPECT_EQ(empty.GetCollection().GetSetCount(), 0);

    // A bare section takes the collection from the default file.
    CAnimButton bare;
    EXPECT_TRUE(bare.Load("./scripts/anim.ini", 7));
    EXPECT_GE(bare.GetCollection().GetSetCount(), 1);
    EXPECT_GT(bare.GetWidth(), 0);
    EXPECT_EQ(bare.GetHoverSet(), -1);
}

TEST_F(AnimButtonTest, PlayedSetStepsByFrameTimeAndReturnsIdle) {
    CAnimButton b;
    Load(b);
    b.Update();
    EXPECT_EQ(b.GetCurrentTexture(), b.GetCollection().GetTexture(0, 0));
    // Five frames played twice make ten frame times, so 1000 ms gives 1000 / 10 = 100 ms for each.
    b.PlaySet(1, 1000, 0, 2, false);
    EXPECT_EQ(b.GetFrameTime(), 100);
    EXPECT_EQ(b.GetPlayingSet(), 1);
    // Starting a set does not choose a texture yet; that waits for the next Update, and until then
    // the current texture is 0.
    EXPECT_EQ(b.GetCurrentTexture(), 0u);
    // Exactly one frame time is not enough for a step.
    Step(b, 100);
    EXPECT_EQ(b.GetCurrentFrame(), 0);
    std::vector<int32_t> frames;
    // The first step adds 1 ms to the 100 already waited, and 101 is more than one frame time.
    // Frame 0 was showing from the start, so nine steps reach the last frame of the second run,
    // and the tenth step below ends it.
    for (int i = 0; i < 9; ++i) {
        Step(b, i == 0 ? 1 : 101);
        frames.push_back(b.GetCurrentFrame());
        EXPECT_EQ(b.GetPlayingSet(), 1) << i;
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{1, 2, 3, 4, 0, 1, 2, 3, 4}));
    EXPECT_EQ(b.GetCurrentTexture(), b.GetCollection().GetTexture(1, 4));
    Step(b, 101);
    EXPECT_EQ(b.GetPlayingSet(), -1);
    EXPECT_EQ(b.GetCurrentSet(), 0);
    EXPECT_EQ(b.GetCurrentFrame(), 0);
    EXPECT_EQ(b.GetCurrentTexture(), b.GetCollection().GetTexture(0, 0));
}

TEST_F(AnimButtonTest, FrameAdvanceCases) {
    struct Case {
        int32_t duration, repeats, elapsed;
        int32_t frameTime, frameAfter, playing;
    };
    // The columns are duration, repeats and elapsed time, then the expected frame time, frame and
    // playing set. In the first case 1000 / (5 * 2) is 100 ms, and 250 ms hold two whole frame
    // times, so frame 2 shows.
    const Case cases[] = {
        {1000, 2, 250, 100, 2, 1},             // whole frame times only
        {0, 3, 1, 0, 1, 1},                    // no duration: one frame per update
        {1000, 0, 1, 0, 0, -1},                // no repeats: idle at once
        {1000, -1, 1, 0, 1, 1},                // negative repeats: one frame per update, one run
        {7, 1, 1, 1, 0, 1},                    // 7 / 5 = 1 ms; one elapsed millisecond is not more
        {2000000000, 2000000, 801, 200, 4, 1}, // the divisor would overflow 32 bits
    };
    for (const Case& c : cases) {
        // A new button for each case, so that no playing set or start time carries over from the
        // case before.
        CAnimButton b;
        Load(b);
        b.PlaySet(1, c.duration, 0, c.repeats, true);
        EXPECT_EQ(b.GetFrameTime(), c.frameTime) << c.duration << " " << c.repeats;
        Step(b, c.elapsed);
        EXPECT_EQ(b.GetPlayingSet(), c.playing) << c.duration << " " << c.repeats;
        EXPECT_EQ(b.GetCurrentFrame(), c.frameAfter) << c.duration << " " << c.repeats;
    }
    // A set beyond the last is limited to the last.
    CAnimButton b;
    Load(b);
    b.PlaySet(99, 0, 0, 1, true);
    EXPECT_EQ(b.GetPlayingSet(), 3);
}

TEST_F(AnimButtonTest, PlayWhilePlayingQueuesAndQueuedSetStartsAtFrameZero) {
    CAnimButton b;
    Load(b);
    b.PlaySet(1, 500, 0, 1, false);
    b.PlaySet(0, 0, 1, 2, false); // set 0 means "nothing queued"
    // Replaces whatever was queued, as the queue has one place. The start frame of 1 given here is
    // not used when the set's turn comes: it begins at frame 0.
    b.PlaySet(3, 1000, 1, 2, false);
    EXPECT_EQ(b.GetPlayingSet(), 1);
    EXPECT_EQ(b.GetQueuedSet(), 3);
    // Set 1 runs once at 500 / 5 = 100 ms a frame, so four steps of 101 ms reach its last frame
    // and the fifth hands over to the queued set.
    for (int i = 0; i < 4; ++i)
        Step(b, 101);
    EXPECT_EQ(b.GetPlayingSet(), 1);
    Step(b, 101);
    EXPECT_EQ(b.GetPlayingSet(), 3);
    EXPECT_EQ(b.GetCurrentFrame(), 0);
    EXPECT_EQ(b.GetQueuedSet(), 0);
    // Set 3 has a single frame, so its time is 1000 / (1 * 2) = 500 ms.
    EXPECT_EQ(b.GetFrameTime(), 500);
    EXPECT_EQ(b.GetCurrentTexture(), b.GetCollection().GetTexture(3, 0));
    // Its two repeats, then idle.
    Step(b, 501);
    EXPECT_EQ(b.GetPlayingSet(), 3);
    Step(b, 501);
    EXPECT_EQ(b.GetPlayingSet(), -1);

    // Restart replaces the playing set and drops the queue.
    b.PlaySet(1, 500, 0, 1, false);
    b.PlaySet(3, 500, 0, 1, false);
    // With the last argument true the call takes effect at once; with false, as in the line
    // before, it would have waited behind set 1.
    b.PlaySet(2, 0, 0, 1, true);
    EXPECT_EQ(b.GetPlayingSet(), 2);
    EXPECT_EQ(b.GetQueuedSet(), 0);

    // SetFrameSet stops playing but keeps the frame until the next update.
    b.PlaySet(1, 500, 3, 1, true);
    b.Update();
    const uint32_t shown = b.GetCurrentTexture();
    // Set 0 has only two frames, so frame 3 still belongs to the set just left. Code that reads
    // the frame number before the next Update must not use it as an index into set 0.
    b.SetFrameSet(0);
    EXPECT_EQ(b.GetPlayingSet(), -1);
    EXPECT_EQ(b.GetCurrentFrame(), 3);
    EXPECT_EQ(b.GetCurrentTexture(), shown);
}

TEST_F(AnimButtonTest, StatePicksTheDrawnTexture) {
    CAnimButton b;
    Load(b);
    // No Update has been called here, yet the first idle frame is drawn already.
    EXPECT_EQ(Drawn(b), kIdle[0]);
    b.PlaySet(1, 0, 2, 1, true);
    // Without a duration each Update moves one frame on, so the start frame 2 becomes 3.
    b.Update();
    EXPECT_EQ(Drawn(b), kPlay[3]);
    EXPECT_EQ(b.GetDrawnTexture(), b.GetCollection().GetTexture(1, 3));

    b.MouseEnter(0);
    // The state follows from the mouse event and not from a direct call, so entering and moving
    // are both sent. The hover set then covers the playing set, which stays at frame 3 underneath.
    b.OnMouseEvent(POINT{5, 5}, kMouseMove);
    EXPECT_EQ(b.GetState(), kStateHover);
    EXPECT_EQ(Drawn(b), kHover);
    b.OnMouseEvent(POINT{5, 5}, kMouseLeftDown);
    EXPECT_EQ(b.GetState(), kStatePressed);
    EXPECT_EQ(Drawn(b), kPressed);
    b.Enable(false);
    b.OnMouseEvent(POINT{5, 5}, kMouseMove);
    EXPECT_EQ(b.GetState(), kStateDisabled);
    // A disabled button has no set of its own and falls back to the animation frame. No Update
    // came in between, so that is still frame 3.
    EXPECT_EQ(Drawn(b), kPlay[3]);

    // Drawn at its position plus the origin; nothing while invisible.
    b.SetPosition(Point3{30, 40, 0});
    Clear();
    b.Draw(RYN_BACK_BUFFER, 100, 200, 0);
    // 100 + 30 and 200 + 40 give the left top corner (130, 240). The picture is 20 wide, so x =
    // 149 is its last column and both 129 and 150 must keep the background.
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, 130, 240), kPlay[3]);
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, 150, 240), kBackground);
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, 129, 240), kBackground);
    b.SetVisible(false);
    Clear();
    b.Draw(RYN_BACK_BUFFER, 100, 200, 0);
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, 130, 240), kBackground);
}

TEST_F(AnimButtonTest, ClickIsReportedOnceAndOnlyWhenEnabled) {
    CAnimButton b;
    Load(b);
    b.MouseEnter(0);
    b.OnMouseEvent(POINT{5, 5}, kMouseLeftDown);
    // Pressing alone is no click; the release makes it one. Asking for the click also clears it,
    // hence the second, false answer below.
    EXPECT_FALSE(b.WasClicked());
    b.OnMouseEvent(POINT{5, 5}, kMouseLeftUp);
    EXPECT_TRUE(b.WasClicked());
    EXPECT_FALSE(b.WasClicked());

    // Any later event away from the button forgets an unpolled click.
    b.OnMouseEvent(POINT{5, 5}, kMouseLeftUp);
    b.MouseLeave(0);
    b.OnMouseEvent(POINT{50, 50}, kMouseMove);
    EXPECT_FALSE(b.WasClicked());

    b.Enable(false);
    b.MouseEnter(0);
    // The pointer is over the button as in the first case, so only the disabled state can hold the
    // click back.
    b.OnMouseEvent(POINT{5, 5}, kMouseLeftUp);
    EXPECT_FALSE(b.WasClicked());
}

TEST_F(AnimButtonTest, RedrawRegionFollowsTextureAndStateChanges) {
    ryn_Set2dClippingMode(RYN_CLIP_REGION);
    // Empties the region, so that the bounds read later come from this button alone.
    TakeRegionBounds();
    CAnimButton b;
    Load(b);
    b.SetPosition(Point3{10, 20, 0});
    const Point3 origin{100, 100, 0};
    // The whole button once after entering a screen.
    b.AddToRedrawRegion(origin);
    RynRect r = TakeRegionBounds();
    // The origin and the position add up to (110, 120); with the size of 20 by 10 both far edges
    // are at 130.
    EXPECT_EQ(r.left, 110);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(r.right, 130);
    EXPECT_EQ(r.bottom, 130);
    // Drawn texture equal to the current one: nothing.
    b.Update();
    // The draw records which texture is on screen, and AddToRedrawRegion compares the current one
    // with it. It bypasses clipping because the region was just emptied.
    DrawUnclipped(b);
    b.AddToRedrawRegion(origin);
    // A right edge of 0 stands for an empty region.
    EXPECT_EQ(TakeRegionBounds().right, 0);
    // A new frame not drawn yet.
    b.PlaySet(1, 0, 0, 1, true);
    b.Update();
    b.AddToRedrawRegion(origin);
    EXPECT_EQ(TakeRegionBounds().left, 110);
    DrawUnclipped(b);
    b.AddToRedrawRegion(origin);
    EXPECT_EQ(TakeRegionBounds().right, 0);
    // Entering hover with a hover set.
    b.SetState(kStateHover);
    // The change of state is enough here: no Update comes first, and the playing set is still the
    // same.
    b.AddToRedrawRegion(origin);
    EXPECT_EQ(TakeRegionBounds().left, 110);
}

TEST_F(AnimButtonTest, CopySharesTheCollection) {
    CAnimButton b;
    Load(b);
    b.PlaySet(1, 1000, 2, 1, true);
    CAnimButton copy;
    b.CopyTo(copy);
    EXPECT_EQ(copy.GetPlayingSet(), 1);
    EXPECT_EQ(copy.GetCurrentFrame(), 2);
    EXPECT_EQ(copy.GetFrameTime(), 200);
    EXPECT_EQ(copy.GetHoverSet(), 2);
    // The handle is fetched before Init, which empties the button's collection. It lets the test
    // see whether the texture itself lives on.
    const uint32_t texture = b.GetCollection().GetTexture(1, 0);
    b.Init();
    EXPECT_EQ(b.GetCollection().GetSetCount(), 0);
    EXPECT_EQ(b.GetHoverSet(), -1);
    EXPECT_EQ(Width(texture), 20);
    // The copy was the last holder of the collection, so the textures go now and not when the
    // first button was reset.
    copy.Init();
    EXPECT_EQ(Width(texture), 0);
}

// ---- Texture button -----------------------------------------------------------------------

TEST_F(AnimButtonTest, StateTexturePlacementFollowsAnchorAndAlignment) {
    WriteImage("tex/s.png", 40, 20, kHover);
    struct Case {
        int32_t h, v;
        Point3 expected;
    };
    // The anchor (100, 50) is the point the 40 by 20 picture is aligned to. Centred it starts at
    // 100 - 20 and 50 - 10, right and bottom aligned at 100 - 40 and 50 - 20.
    const Case cases[] = {
        {kAlignCentre, kAlignMiddle, {80, 40, 0}},
        {kAlignLeft, kAlignTop, {100, 50, 0}},
        {kAlignRight, kAlignBottom, {60, 30, 0}},
    };
    CDirectTextureBtn b;
    EXPECT_EQ(b.GetClassName(), CString("CDirectTextureBtn"));
    ASSERT_TRUE(b.LoadStateTexture(1, "tex/s.png", 0));
    EXPECT_EQ(b.GetHorizontalAlign(1), kAlignCentre);
    EXPECT_EQ(b.GetVerticalAlign(1), kAlignMiddle);
    // The anchor must be set after the texture, since loading one resets the placement.
    ASSERT_TRUE(b.SetAnchor(1, 100, 50, 0));
    for (const Case& c : cases) {
        ASSERT_TRUE(b.SetHorizontalAlign(1, c.h));
        ASSERT_TRUE(b.SetVerticalAlign(1, c.v));
        EXPECT_EQ(b.GetDrawPosition(1), c.expected) << c.h << " " << c.v;
    }
    // Out of range: refused.
    EXPECT_FALSE(b.SetHorizontalAlign(1, kAlignTop));
    // Horizontal and vertical alignments are separate sets of values: one kind is refused where
    // the other is expected.
    EXPECT_FALSE(b.SetVerticalAlign(1, kAlignCentre));
    EXPECT_FALSE(b.SetAnchor(4, 1, 1, 1));
    EXPECT_FALSE(b.LoadStateTexture(-1, "tex/s.png", 0));
    EXPECT_FALSE(b.LoadStateTexture(0, "tex/missing.png", 0));
    EXPECT_EQ(b.GetHorizontalAlign(4), -1);
    EXPECT_EQ(b.GetVerticalAlign(-1), -1);
    EXPECT_EQ(b.GetStateTexture(4), 0u);
    ASSERT_TRUE(b.SetAnchor(0, 3, 4, 5));
    // State 7 does not exist, and unlike the getters above, which answer -1 or 0, this one falls
    // back to the anchor of state 0.
    EXPECT_EQ(b.GetAnchor(7), (Point3{3, 4, 5}));
    // A new texture resets the placement.
    ASSERT_TRUE(b.LoadStateTexture(1, "tex/s.png", 0));
    EXPECT_EQ(b.GetAnchor(1), (Point3{0, 0, 0}));
    // The alignment is centred again, so the picture reaches half its size to the left of and
    // above the zero anchor.
    EXPECT_EQ(b.GetDrawPosition(1), (Point3{-20, -10, 0}));
}

TEST_F(AnimButtonTest, TextureButtonDrawsTheTextureOfItsVisualState) {
    WriteImage("tex/d.png", 8, 8, kIdle[0]);
    WriteImage("tex/n.png", 8, 8, kPlay[0]);
    WriteImage("tex/p.png", 8, 8, kPressed);
    WriteImage("tex/h.png", 8, 8, kHover);
    CDirectTextureBtn b;
    // The index is the texture slot, and its order is not that of the state constants: 0 is
    // disabled, 1 normal, 2 pressed and 3 hover.
    const char* files[4] = {"tex/d.png", "tex/n.png", "tex/p.png", "tex/h.png"};
    for (int32_t s = 0; s < 4; ++s) {
        ASSERT_TRUE(b.LoadStateTexture(s, files[s], 0));
        // Half of 8 by 8, so the centred picture starts exactly at the button's position.
        ASSERT_TRUE(b.SetAnchor(s, 4, 4, 0));
    }
    b.SetPosition(Point3{50, 60, 0});
    b.SetSize(8, 8, 0);
    const struct {
        int32_t state;
        bool enabled;
        uint32_t colour;
    } cases[] = {
        {kStateNormal, true, kPlay[0]},
        {kStateHover, true, kHover},
        {kStatePressed, true, kPressed},
        {kStateHover, false, kIdle[0]},
    };
    for (const auto& c : cases) {
        b.Enable(c.enabled);
        b.SetState(c.state);
        Clear();
        b.Draw(RYN_BACK_BUFFER, 10, 20, 0);
        EXPECT_EQ(Pixel(RYN_BACK_BUFFER, 60, 80), c.colour) << c.state;
        // The corner (60, 80) is the position plus the origin. With 8 pixels a side, (67, 87) is
        // the last pixel drawn and x = 68 is outside.
        EXPECT_EQ(Pixel(RYN_BACK_BUFFER, 67, 87), c.colour) << c.state;
        EXPECT_EQ(Pixel(RYN_BACK_BUFFER, 68, 80), kBackground) << c.state;
    }
}

TEST_F(AnimButtonTest, TextureFreedByItsOwnerIsNotDrawn) {
    WriteImage("tex/n.png", 8, 8, kHover);
    const uint32_t foreign = LoadArchiveTexture("tex/n.png", 0);
    ASSERT_NE(foreign, 0u);
    {
        CDirectTextureBtn b;
        ASSERT_TRUE(b.SetStateTexture(kStateNormal, foreign));
        EXPECT_FALSE(b.IsStateTextureOwned(kStateNormal));
        b.SetState(kStateNormal);
        b.Draw(RYN_BACK_BUFFER, 0, 0, 0);
        EXPECT_EQ(Pixel(RYN_BACK_BUFFER, 0, 0), kHover);
        // The button still holds the handle after this. Draw has to notice that the texture is
        // gone and leave the buffer alone.
        ryn_FreeTexture(foreign);
        Clear();
        b.Draw(RYN_BACK_BUFFER, 0, 0, 0);
        EXPECT_EQ(Pixel(RYN_BACK_BUFFER, 0, 0), kBackground);
    }

    // An owned texture goes with Init (and so with a new Load), a borrowed one stays.
    const uint32_t borrowed = LoadArchiveTexture("tex/n.png", 0);
    CDirectTextureBtn b;
    ASSERT_TRUE(b.LoadStateTexture(2, "tex/n.png", 0));
    const uint32_t owned = b.GetStateTexture(2);
    EXPECT_TRUE(b.IsStateTextureOwned(2));
    ASSERT_TRUE(b.SetStateTexture(3, borrowed));
    b.Init();
    EXPECT_EQ(b.GetStateTexture(2), 0u);
    EXPECT_EQ(b.GetStateTexture(3), 0u);
    // Only the loaded texture was freed with the button's state; the borrowed one keeps its width
    // of 8.
    EXPECT_EQ(Width(owned), 0);
    EXPECT_EQ(Width(borrowed), 8);
    // Setting the owned texture again hands it over instead of freeing it.
    ASSERT_TRUE(b.LoadStateTexture(1, "tex/n.png", 0));
    const uint32_t again = b.GetStateTexture(1);
    // Freeing the old texture before taking the new one would destroy the very texture being set.
    // Afterwards the caller owns it, which is why the test frees it at the end.
    ASSERT_TRUE(b.SetStateTexture(1, again));
    EXPECT_EQ(Width(again), 8);
    EXPECT_FALSE(b.IsStateTextureOwned(1));
    // Succeeds for a borrowed texture too, but only lets go of it, as the width below shows. State
    // 4 is out of range and refused.
    EXPECT_TRUE(b.FreeStateTexture(1));
    EXPECT_FALSE(b.FreeStateTexture(4));
    EXPECT_EQ(Width(again), 8);
    ryn_FreeTexture(again);
    ryn_FreeTexture(borrowed);
}

TEST_F(AnimButtonTest, CompositeStretchesTheSourceOverANewTexture) {
    WriteImage("tex/src.png", 4, 4, kPressed);
    CDirectTextureBtn b;
    // A missing source keeps everything as it was.
    EXPECT_EQ(b.Composite("tex/none.png", 0, 16, 8), 0u);
    EXPECT_EQ(b.GetSourceTexture(), 0u);
    const uint32_t composite = b.Composite("tex/src.png", 0, 16, 8);
    ASSERT_NE(composite, 0u);
    EXPECT_EQ(b.GetCompositeWidth(), 16);
    EXPECT_EQ(Width(composite), 16);
    EXPECT_EQ(Pixel(static_cast<int32_t>(composite), 15, 7), kPressed);
    // The source is looked for first: when it is missing, the old 16 by 8 composite is returned
    // and the new size of 32 by 32 has no effect.
    EXPECT_EQ(b.Composite("tex/none.png", 0, 32, 32), composite);
    // A size that cannot be created gives no composite and draws nowhere.
    EXPECT_EQ(b.Composite("tex/src.png", 0, 0, 8), 0u);
    // Here the source was found, so the old composite was already given up when creating the new
    // one failed.
    EXPECT_EQ(Width(composite), 0);
}
