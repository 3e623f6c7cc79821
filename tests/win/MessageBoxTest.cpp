/*
 * Checks that message boxes write their text to stderr as UTF-8 and return a button without anyone
 * pressing it. The fixture brings up SDL video on the dummy driver before each test and shuts it
 * down afterwards. The tests capture stderr around the calls and compare both the text and the
 * returned button.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "MessageBox.h"

namespace {

// Video on the dummy driver: the box must not wait for anyone.
class MessageBoxTest : public testing::Test {
protected:
    void SetUp() override {
        // The hint has to come before the init call, which is where SDL picks its driver.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    void TearDown() override {
        // SDL counts subsystem starts, so a quit is made only for a start that succeeded.
        if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool videoUp = false;
};

} // namespace

TEST_F(MessageBoxTest, TextGoesToStderr) {
    ASSERT_TRUE(videoUp);
    testing::internal::CaptureStderr();
    int result = AfxMessageBox("Missing Dll Entry: ryn_GrabScreen");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Missing Dll Entry: ryn_GrabScreen\n");
    EXPECT_EQ(result, IDOK);

    testing::internal::CaptureStderr();
    result = MessageBoxA(nullptr, "Musik fehlt", "Korvadine", MB_OK | MB_ICONERROR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Korvadine: Musik fehlt\n");
    EXPECT_EQ(result, IDOK);

    testing::internal::CaptureStderr();
    // A null text prints as an empty line, and an empty caption drops the "caption: " prefix.
    AfxMessageBox(nullptr);
    MessageBoxA(nullptr, "plain", "", MB_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nplain\n");
}

TEST_F(MessageBoxTest, CodePage1252BecomesUtf8) {
    testing::internal::CaptureStderr();
    // The literal is split because a hex escape would swallow the following "bec" as more digits.
    // Byte 0x81 has no character in this code page and becomes U+FFFD.
    AfxMessageBox("L\xFC"
                  "beck \x80 \x84"
                  "a\x93 \x81 \xDF\xFF");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "L\u00FC"
                                                      "beck \u20AC \u201E"
                                                      "a\u201C \uFFFD \u00DF\u00FF\n");
}

TEST_F(MessageBoxTest, WithoutADisplayTheDefaultButtonAnswers) {
    struct Case {
        UINT type;
        int expected;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_OK | MB_DEFBUTTON3, IDOK}, // no third button: the first
    };
    for (const Case& c : cases) {
        // Captured and thrown away to keep the texts out of the test output.
        testing::internal::CaptureStderr();
        EXPECT_EQ(AfxMessageBox("?", c.type), c.expected) << c.type;
        testing::internal::GetCapturedStderr();
    }
}
