/*
 * Clicks through the settings screen and checks which of the eight detail values reach the
 * new-game screen. The values start in the new-game screen's details, Setup takes them over into
 * the settings screen's own copy, and the arrows change only that copy. OK writes all eight back
 * and ends with -3, while Cancel and Escape drop them and end with -2. Rows 0 to 5 fall with the
 * left arrow, but rows 6 and 7 rise with it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "FrontEndTestSupport.h"
#include "support/FrontEndTitle.h"

namespace {

class GameSettingsScreenTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, and settings may then
        // still be null.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(settings->Load("./scripts/options.ini", 0));
    }
    void Start(const int32_t (&details)[8], bool campaign) {
        // The details must be in place before Setup reads them. Passing the array by reference
        // keeps sizeof at all eight values instead of a pointer's size.
        std::memcpy(newGame->GetDetails(), details, sizeof details);
        settings->Setup(campaign);
    }
    // Clicks an arrow (row r: 2r left, 2r + 1 right) and runs one step.
    int32_t ClickArrow(int32_t index) {
        Click(settings->GetArrow(index));
        return settings->GetModalResult();
    }
};

} // namespace

TEST_F(GameSettingsScreenTest, CancelKeepsTheDetailsAndOkWritesAllEight) {
    const int32_t start[8] = {2, 2, 2, 2, 2, 2, 2, 2};
    Start(start, false);
    for (int32_t row = 0; row < 8; ++row)
        ClickArrow(2 * row); // left: toward "low"
    // From 2, a left click takes rows 0 to 5 down to 1 and row 6 up to 3. Row 7 stays at 2, which
    // is already its top.
    const int32_t expected[8] = {1, 1, 1, 1, 1, 1, 3, 2};
    EXPECT_EQ(std::memcmp(settings->GetDetails(), expected, sizeof expected), 0);

    Click(settings->GetCancelButton());
    EXPECT_EQ(settings->GetModalResult(), -2);
    EXPECT_EQ(std::memcmp(newGame->GetDetails(), start, sizeof start), 0);

    Start(start, false);
    for (int32_t row = 0; row < 8; ++row)
        ClickArrow(2 * row);
    Click(settings->GetOkButton());
    EXPECT_EQ(settings->GetModalResult(), -3);
    EXPECT_EQ(std::memcmp(newGame->GetDetails(), expected, sizeof expected), 0);
}

TEST_F(GameSettingsScreenTest, RowsStayInsideTheirRangesAndDisableTheArrowAtTheEnd) {
    const int32_t start[8] = {2, 2, 2, 2, 2, 2, 2, 1};
    Start(start, false);
    // Five clicks each way: every row ends at its limit with that arrow disabled.
    for (int32_t side = 0; side < 2; ++side) {
        // Two steps at most separate the ends of a row, so five clicks also try to push past the
        // limit. The second side starts from the ends the first one reached.
        for (int32_t row = 0; row < 8; ++row)
            for (int32_t k = 0; k < 5; ++k)
                ClickArrow(2 * row + side);
        for (int32_t row = 0; row < 8; ++row) {
            const int32_t v = settings->GetDetails()[row];
            const int32_t top = row == 7 ? 2 : 3;
            const bool raisedByLeft = row >= 6;
            // For side 0, row 0 is expected at 1, row 6 at 3 and row 7 at 2; for side 1 they are
            // 3, 1 and 1.
            const int32_t expected = (side == 0) == raisedByLeft ? top : 1;
            EXPECT_EQ(v, expected) << "row " << row << " side " << side;
            EXPECT_FALSE(settings->GetArrow(2 * row + side).IsEnabled()) << row;
            EXPECT_TRUE(settings->GetArrow(2 * row + 1 - side).IsEnabled()) << row;
        }
    }
}

TEST_F(GameSettingsScreenTest, CampaignFixesCapitalAndShipsButOkStillWritesAll) {
    const int32_t start[8] = {2, 2, 2, 2, 2, 2, 2, 1};
    Start(start, true);
    EXPECT_TRUE(settings->IsCampaign());
    // Arrows 12 to 15 belong to rows 6 and 7; they are clicked although disabled, and both values
    // must survive that.
    for (int32_t index = 12; index < 16; ++index) {
        EXPECT_FALSE(settings->GetArrow(index).IsEnabled()) << index;
        ClickArrow(index);
    }
    ClickArrow(0);
    Click(settings->GetOkButton());
    EXPECT_EQ(settings->GetModalResult(), -3);
    const int32_t expected[8] = {1, 2, 2, 2, 2, 2, 2, 1};
    EXPECT_EQ(std::memcmp(newGame->GetDetails(), expected, sizeof expected), 0);
}

// The title stands on the frame's wood, clear of its lines.
TEST_F(GameSettingsScreenTest, TheTitleStandsOnTheFramesWood) {
    Start(DifficultyPresets[0], false);
    settings->SetVisible(true);
    // The recorder has to exist before Draw, since it collects the texts while they are drawn.
    TextRecorder recorder;
    settings->Draw(RYN_BACK_BUFFER);
    const std::string fault = TitleOffTheWood(recorder.Texts(), "Game settings");
    EXPECT_TRUE(fault.empty()) << fault;
}

TEST_F(GameSettingsScreenTest, EscapeBehavesAsCancel) {
    const int32_t start[8] = {3, 3, 3, 3, 3, 3, 3, 2};
    Start(start, false);
    // Row 0 goes from 3 to 2 first, so that Escape has a change to discard.
    ClickArrow(0);
    KeyPressed(VK_ESCAPE);
    EXPECT_EQ(settings->GetModalResult(), -2);
    EXPECT_EQ(std::memcmp(newGame->GetDetails(), start, sizeof start), 0);
}

// Values outside a row's range give an empty text: 3 in row 7, which ends at 2, and 0 in row 2,
// which starts at 1.
TEST(GameSettingsValueText, RowsSixAndSevenCountFromHigh) {
    const struct {
        int32_t row, value;
        const char* text;
    } cases[] = {{0, 1, "low"},  {5, 3, "high"}, {6, 1, "high"}, {6, 3, "low"},
                 {7, 1, "high"}, {7, 2, "low"},  {7, 3, ""},     {2, 0, ""}};
    for (const auto& c : cases)
        EXPECT_STREQ(CGameSettingsScreen::GetValueText(c.row, c.value), c.text) << c.row << "/" << c.value;
}
