/*
 * Shows texts on a real CDialogParchment and checks the size, position, buttons and results that
 * come out. A test fills a ParchmentTextRequest and passes it to ShowText, then reads the layout
 * back or ends the text through a button, Finish or CloseTopmost. Callbacks go to Record, which
 * stores what it sees in the globals g_calls and g_shown, so the fixture resets both around each
 * test. Expected sizes follow from the style values noted in the fixture and from the height h of
 * font 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ParchmentTestSupport.h"
#include "gamescreen/DialogParchment.h"
#include "support/CaptionContrast.h"

namespace {

std::vector<std::pair<int32_t, uint32_t>> g_calls;
CDialogParchment* g_shown = nullptr;

// Reads the result while the callback runs, so a test sees the value the parchment held at that
// moment and not one set later. The -99 marks a call made while no parchment is registered.
void Record(uint32_t data) {
    g_calls.emplace_back(g_shown ? g_shown->GetResult() : -99, data);
}

class DialogParchmentTest : public ParchmentTest {
protected:
    void SetUp() override {
        ParchmentTest::SetUp();
        // An ASSERT that fails in the base SetUp only returns from that function, so without this
        // check the parchment would be loaded on a half-built world.
        if (HasFatalFailure()) return;
        g_calls.clear();
        parchment = std::make_unique<CDialogParchment>();
        g_shown = parchment.get();
        ASSERT_TRUE(parchment->Load("./scripts/parchment.ini", 0));
        h = g_Fonts[0].GetHeight();
        ASSERT_GT(h, 0);
    }
    void TearDown() override {
        // The parchment goes before the base class takes down what SetUp built beneath it, and
        // g_shown is cleared so that it does not point at a destroyed object.
        parchment.reset();
        g_shown = nullptr;
        ParchmentTest::TearDown();
    }

    // n short lines: their height does not depend on the width.
    static std::string Lines(int32_t n) {
        std::string s;
        for (int32_t i = 0; i < n; ++i)
            s += i ? "\na" : "a";
        return s;
    }

    // Plays a whole click at a point 3 pixels inside the button: enter, press, release. The button
    // test calls Update afterwards, before it looks for the callback.
    static void Click(CQuorlenButton& b) {
        const POINT pt{b.GetX() + 3, b.GetY() + 3};
        b.MouseEnter(0);
        b.ButtonDown(1);
        b.OnMouseEvent(pt, kMouseLeftDown);
        b.ButtonUp(-2);
        b.OnMouseEvent(pt, kMouseLeftUp);
    }

    std::unique_ptr<CDialogParchment> parchment;
    int32_t h = 0;
    // parchment.ini: tile 32, YReserved 48, XReserved 64, MinXSize 224, offsets 16, wax 48 x 48.
    static constexpr int32_t kBand = 48;
};

TEST_F(DialogParchmentTest, FixedWidthRoundsUpToWholeTiles) {
    // 100 pixels need four tiles of 32, so the width is 128, and the 64 of XReserved leave 64 for
    // the text.
    ParchmentTextRequest r;
    r.text = "Short.";
    r.fixedWidth = 100;
    ASSERT_TRUE(parchment->ShowText(r));
    EXPECT_EQ(parchment->GetWidth(), 128);
    EXPECT_EQ(parchment->GetTextWidth(), 128 - 64);
    EXPECT_EQ(parchment->GetHeight() % 32, 0);
    // The text height is rounded up to whole lines before the band is added. With h = 16 and a
    // total height of 40 that is 48 + 48 = 96.
    EXPECT_GE(parchment->GetHeight(), ((parchment->totalHeight + h - 1) / h) * h + kBand);
}

TEST_F(DialogParchmentTest, ShortNoticeShrinksThenGrowsBackOneTile) {
    // Ratio 0.4 on an 800 x 600 view: the largest is 800 x 320. A need between 200 and 223
    // pixels shrinks it to 544 x 192 (overflowing), and one tile back, 576 x 224, fits.
    ASSERT_LE(h, 24);
    // Rounds up to the fewest lines whose height plus the band reaches 200. With h = 16 that is
    // 167 / 16 = 10 lines, a need of 160 + 48 = 208. The limit of 24 on h keeps the need at 223 or
    // less, so that 224 still fits.
    const int32_t lines = (200 - kBand + h - 1) / h;
    ParchmentTextRequest r;
    const std::string text = Lines(lines);
    r.text = text.c_str();
    ASSERT_TRUE(parchment->ShowText(r));
    EXPECT_EQ(parchment->GetWidth(), 576);
    EXPECT_EQ(parchment->GetHeight(), 224);
    // Centred on the view at (10, 20); x rounded down to a multiple of 4.
    EXPECT_EQ(parchment->GetX(), (10 + (800 - 576) / 2) & ~3);
    // Only x is rounded: 10 + 112 = 122 becomes 120, while y stays at 20 + 188 = 208.
    EXPECT_EQ(parchment->GetY(), 20 + (600 - 224) / 2);
    // IsShown is false for this text, which fits, and true for the 100 lines of the scrolling
    // test, so it does not tell whether a parchment is up.
    EXPECT_FALSE(parchment->IsShown());
    EXPECT_TRUE(parchment->IsOpen());
}

TEST_F(DialogParchmentTest, ShrinkingStopsAtTheButtonsWidth) {
    // Two wide captions need 36 (close reserve) + 2 x 168 = 372 pixels: the shrinking stops
    // at 384 x 128, with no tile added back.
    const char* captions[] = {"A much longer caption here", "Another very long caption"};
    ParchmentTextRequest r;
    r.text = "Hello";
    r.buttonCount = 2;
    r.captions = captions;
    ASSERT_TRUE(parchment->ShowText(r));
    // The sum in the comment above rests on this width, so a change of the button art stops the
    // test here. 372 rounded up to whole tiles is 12 x 32 = 384.
    ASSERT_EQ(parchment->GetButton(0)->GetWidth(), 168);
    EXPECT_EQ(parchment->GetWidth(), 384);
    EXPECT_EQ(parchment->GetHeight(), 128);
}

TEST_F(DialogParchmentTest, LongTextTakesTheLargestSizeAndScrollsByWholeLines) {
    ParchmentTextRequest r;
    const std::string text = Lines(100);
    r.text = text.c_str();
    ASSERT_TRUE(parchment->ShowText(r));
    EXPECT_EQ(parchment->GetWidth(), 800);
    EXPECT_EQ(parchment->GetHeight(), 320);
    EXPECT_TRUE(parchment->IsShown());
    // The band leaves 320 - 48 = 272 pixels, cut down to whole lines so that no line shows in
    // part. With h = 20 that is 13 lines or 260 pixels.
    const RECT area = parchment->GetTextArea();
    EXPECT_EQ((area.bottom - area.top) % h, 0);
    EXPECT_EQ((area.bottom - area.top) / h, (320 - kBand) / h);
    EXPECT_EQ(parchment->GetTotalRows(), 100);
}

TEST_F(DialogParchmentTest, BottomBandWithAndWithoutSeal) {
    struct Case {
        uint8_t letter;
        uint8_t town;
        int32_t band;
    };
    // No seal: "YReserved" alone. A seal: wax 48 + 16, plus 16 more in the plain style.
    const Case cases[] = {{0, 255, 48}, {'A', 255, 80}, {0, 3, 80}};
    for (const Case& c : cases) {
        ParchmentTextRequest r;
        r.text = "Notice";
        r.letter1 = c.letter;
        r.letter2 = c.letter ? 'B' : 0;
        r.townSeal = c.town;
        ASSERT_TRUE(parchment->ShowText(r));
        const int32_t y = parchment->GetY();
        const int32_t H = parchment->GetHeight();
        CQuorlenButton& close = parchment->GetCloseButton();
        // The close button is centred in the band at the bottom, so its y reveals the band's
        // height. The letter is cast to int because a uint8_t would print as a character.
        EXPECT_EQ(close.GetY(), y + H - c.band + (c.band - close.GetHeight()) / 2) << int(c.letter);
        if (c.band == 80) {
            EXPECT_EQ(parchment->GetSealPosition().x, parchment->GetX() + 16);
        }
        parchment->Finish(0);
    }
}

TEST_F(DialogParchmentTest, ButtonsReportTheirIndexAndCloseReportsZero) {
    const char* captions[] = {"Yes", "No"};
    struct Case {
        int32_t press; // -1 the close button
        int32_t result;
    };
    // A button reports its index plus 10, so button 0 gives 10 and stays distinct from the close
    // button's 0.
    for (const Case& c : {Case{1, 11}, Case{0, 10}, Case{-1, 0}}) {
        g_calls.clear();
        ParchmentTextRequest r;
        r.text = "Do you agree?";
        r.buttonCount = 2;
        r.captions = captions;
        r.callback = Record;
        r.userData = 42;
        ASSERT_TRUE(parchment->ShowText(r));
        ASSERT_EQ(parchment->GetButtonCount(), 2);
        EXPECT_GE(hub.FindChild(parchment->GetButton(1)), 0);
        CQuorlenButton& target = c.press < 0 ? parchment->GetCloseButton() : *parchment->GetButton(c.press);
        Click(target);
        parchment->Update();
        ASSERT_EQ(g_calls.size(), 1u);
        // Record took this value inside the callback, so the result has to be set before the
        // callback runs.
        EXPECT_EQ(g_calls[0].first, c.result);
        EXPECT_EQ(g_calls[0].second, 42u);
        EXPECT_FALSE(parchment->IsShowing());
        EXPECT_LT(hub.FindChild(parchment.get()), 0);
        EXPECT_LT(hub.FindChild(&parchment->GetCloseButton()), 0);
        // A second close runs nothing.
        parchment->Finish(0);
        EXPECT_EQ(g_calls.size(), 1u);
    }
}

// A question's answers read on their buttons in every state, whichever template their width
// chose.
TEST_F(DialogParchmentTest, TheAnswersReadOnTheirButtonsInEveryState) {
    const char* captions[] = {"Yes", "No", "Ok", "Another answer", "A much longer caption here"};
    ParchmentTextRequest r;
    r.text = "Do you agree?";
    r.buttonCount = 5;
    r.captions = captions;
    ASSERT_TRUE(parchment->ShowText(r));
    for (int32_t i = 0; i < parchment->GetButtonCount(); ++i)
        ExpectCaptionReadsInEveryState(*parchment->GetButton(i));
}

TEST_F(DialogParchmentTest, ButtonsTakeTheNarrowestTemplateForTheirCaption) {
    const char* captions[] = {"", "Ok", "A much longer caption here"};
    ParchmentTextRequest r;
    r.text = "Choose";
    r.buttonCount = 3;
    r.captions = captions;
    ASSERT_TRUE(parchment->ShowText(r));
    // The empty caption gets template 0 and the long one template 4. For "Ok" only the place
    // between its neighbours is checked.
    EXPECT_EQ(parchment->GetButton(0)->GetWidth(), g_DialogButtons[0].GetWidth());
    EXPECT_EQ(parchment->GetButton(2)->GetWidth(), g_DialogButtons[4].GetWidth());
    // Left to right without overlap.
    EXPECT_LT(parchment->GetButton(0)->GetX() + parchment->GetButton(0)->GetWidth(),
              parchment->GetButton(1)->GetX());
    EXPECT_LT(parchment->GetButton(1)->GetX() + parchment->GetButton(1)->GetWidth(),
              parchment->GetButton(2)->GetX());
}

TEST_F(DialogParchmentTest, NewTextEndsTheOldOneFirst) {
    ParchmentTextRequest first;
    first.text = "First";
    first.callback = Record;
    first.userData = 1;
    ASSERT_TRUE(parchment->ShowText(first));
    ParchmentTextRequest second;
    second.text = "Second";
    second.callback = Record;
    second.userData = 2;
    ASSERT_TRUE(parchment->ShowText(second));
    // Exactly one call: the first text ended with result 0 and its own data 1, while the second
    // text's callback is still waiting.
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0], std::make_pair(0, 1u));
    EXPECT_TRUE(parchment->IsShowing());
    EXPECT_EQ(parchment->GetCallbackData(), 2u);
}

TEST_F(DialogParchmentTest, UnclosableParchmentRefusesTheGeneralClose) {
    int32_t refused = 0;
    // The lambda below captures nothing, so it reaches the local count through a static pointer.
    // It counts kRefuseSample alone, and other sounds do not disturb the result.
    static int32_t* counter = nullptr;
    counter = &refused;
    g_Parchments.services.playSample = [](int32_t sample, int32_t, int32_t) {
        if (sample == kRefuseSample) ++*counter;
    };
    ParchmentTextRequest r;
    r.text = "You must answer.";
    r.closable = 0;
    ASSERT_TRUE(parchment->ShowText(r));
    EXPECT_FALSE(CParchmentBase::CloseTopmost());
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(parchment->IsShowing());
    r.closable = 1;
    // Being unclosable holds off CloseTopmost but not a new ShowText, which replaces the text.
    ASSERT_TRUE(parchment->ShowText(r));
    EXPECT_TRUE(CParchmentBase::CloseTopmost());
    EXPECT_FALSE(parchment->IsShowing());
}

TEST_F(DialogParchmentTest, CallbackMayShowTheNextText) {
    // Static so that the lambda can use it without a capture.
    static CDialogParchment* p = nullptr;
    p = parchment.get();
    ParchmentTextRequest r;
    r.text = "One";
    r.callback = [](uint32_t) {
        ParchmentTextRequest next;
        next.text = "Two";
        p->ShowText(next);
    };
    ASSERT_TRUE(parchment->ShowText(r));
    parchment->Finish(0);
    // The text shown from inside Finish must survive it. If Finish cleared its state after running
    // the callback, it would wipe "Two" and this would fail. The null callback below belongs to
    // "Two", which sets none.
    EXPECT_TRUE(parchment->IsShowing());
    EXPECT_EQ(parchment->GetCallback(), nullptr);
}

TEST_F(DialogParchmentTest, NothingToLayOutOnIsRefused) {
    g_pLightningView = nullptr;
    ParchmentTextRequest r;
    r.text = "x";
    EXPECT_FALSE(parchment->ShowText(r));
    // The view is put back first, so that the second refusal can only come from the tile size of
    // 0.
    g_pLightningView = &view;
    g_DialogStyle.tileSize = 0;
    EXPECT_FALSE(parchment->ShowText(r));
    EXPECT_FALSE(parchment->IsShowing());
}

TEST_F(DialogParchmentTest, LoadFailsWithoutFilesOrWax) {
    // Each section lacks one thing: section 0 has a wax texture but no Files entry, and section 1
    // has Files but a wax ID that cannot be found. The second argument of Load picks the section.
    WriteFile("scripts/bad.ini",
              "[Parchment0]\nWaxTexID=31004\n[Parchment1]\nFiles=\"./scripts/default.ini\"\nWaxTexID=4242\n");
    CDialogParchment other;
    EXPECT_FALSE(other.Load("./scripts/bad.ini", 0));
    EXPECT_FALSE(other.Load("./scripts/bad.ini", 1));
}

} // namespace

#include "gamescreen/WindowNotices.h"

namespace {

TEST_F(DialogParchmentTest, AnOutOfStepGameShowsTheNetworkFailureNotice) {
    // The notices object is handed no parchment, so it has to find the fixture's one through this
    // global.
    g_pDialogParchment = parchment.get();
    CWindowNotices notices;
    notices.GameOutOfStep();
    EXPECT_TRUE(parchment->IsVisible());
    EXPECT_EQ(parchment->GetButtonCount(), 0);
    EXPECT_GT(parchment->GetTextWidth(), 0);
    // Cleared before TearDown destroys the parchment it points to.
    g_pDialogParchment = nullptr;
}

} // namespace
