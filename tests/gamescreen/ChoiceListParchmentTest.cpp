/*
 * Drives the choice list through its own click methods and checks the rows, captions and answers
 * it gives. Each test fills in a request, opens the list, clicks, and then reads the answer from
 * fixture variables that the list writes through pointers. Goods, trader, offer and route requests
 * share this path, but the route tests also work on files under save/AutoRoute. Opening sets the
 * result to CHOICE_RESULT_OPEN, and a final answer closes the list, so the next case has to make
 * its request again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fleet/FleetTestSupport.h"
#include "gamescreen/ChoiceListParchment.h"
#include "support/TempDir.h"
#include "world/Goods.h"

namespace {
class ChoiceListParchmentTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpFleetWorld(5, 2); }
    // The list holds pointers to result, chosen and name, which are declared after it and so
    // destroyed before it. Closing here happens while they still exist, and before the fleet world
    // is reset.
    void TearDown() override {
        list.Close();
        g_FleetManager.Reset(0, 0);
    }
    // Must run before Open. It leaves noneRow, sortValues, criterion and currentName alone, so a
    // test sets those itself.
    void Request(uint16_t kind, std::vector<uint8_t> entries) {
        list.kind = kind;
        list.entries = std::move(entries);
        list.result = &result;
        list.output = &chosen;
        list.outputName = &name;
    }
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int32_t r = 0; r < list.GetRowCount(); ++r)
            rows.push_back(list.GetRowText(r));
        return rows;
    }

    TempDir dir;
    CChoiceListParchment list;
    // 99 and 77 are start values that no test expects as a fresh answer, so a missing write shows
    // up. A chosen that is still 77 after closing proves the output was left untouched.
    int32_t result = 99;
    uint8_t chosen = 77;
    std::string name;
};

TEST_F(ChoiceListParchmentTest, GoodsSortByNameAndByValueAndChoose) {
    Request(CHOICE_GOODS, {GOOD_WINE, GOOD_BEER, GOOD_SALT, GOOD_HONEY});
    // Values pair with entries by position: wine 10, beer 40, salt 30, honey 20. Largest first
    // gives beer, salt, honey, wine, and the none row stays last in both orders.
    list.sortValues = {10, 40, 30, 20};
    list.noneRow = true;
    list.criterion = 3;
    list.Open();
    EXPECT_EQ(result, CHOICE_RESULT_OPEN);
    EXPECT_STREQ(list.GetHeading(), "choose goods");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"beer", "honey", "salt", "wine", "none"}));
    // The caption names the order the next click switches to, not the current one. The rows are in
    // name order here, so it offers "stock".
    EXPECT_STREQ(list.GetSortCaption(), "stock");

    struct Step {
        std::vector<std::string> rows;
        const char* caption;
    } steps[] = {
        {{"beer", "salt", "honey", "wine", "none"}, "according to name"}, // largest value first
        {{"beer", "honey", "salt", "wine", "none"}, "stock"},             // back to the name order
    };
    for (const Step& s : steps) {
        list.ClickSort();
        EXPECT_EQ(Rows(), s.rows);
        EXPECT_STREQ(list.GetSortCaption(), s.caption);
    }

    // Two clicks have brought back the name order, so row 2 is salt, the third entry given. The
    // answer must be the good itself, not its row or its place in the request.
    list.ClickRow(2);
    EXPECT_EQ(result, CHOICE_RESULT_CHOSEN);
    EXPECT_EQ(chosen, GOOD_SALT);
    EXPECT_FALSE(list.IsListOpen());
    EXPECT_TRUE(list.entries.empty());
}

TEST_F(ChoiceListParchmentTest, NoneRowOutsideRowsAndCloseButton) {
    struct Case {
        int32_t row; // -2: close button
        int32_t result;
        uint8_t chosen;
    } cases[] = {{1, CHOICE_RESULT_CHOSEN, CHOICE_NONE},
                 {7, CHOICE_RESULT_CHOSEN, CHOICE_NONE},
                 {0, CHOICE_RESULT_CHOSEN, GOOD_GRAIN},
                 {-2, CHOICE_RESULT_CLOSED, 77}};
    // With one good and the none row, the valid rows are 0 and 1. Row 7 is past the end and still
    // answers CHOICE_NONE, while the close button reports CHOICE_RESULT_CLOSED and writes no
    // choice.
    for (const Case& c : cases) {
        chosen = 77;
        Request(CHOICE_GOODS, {GOOD_GRAIN});
        list.noneRow = true;
        list.Open();
        EXPECT_FALSE(list.IsSortShown());
        if (c.row == -2)
            list.ClickClose();
        else
            list.ClickRow(c.row);
        EXPECT_EQ(result, c.result) << c.row;
        EXPECT_EQ(chosen, c.chosen) << c.row;
    }
}

TEST_F(ChoiceListParchmentTest, TraderRowsInvalidMerchantIsNone) {
    Request(CHOICE_TRADER, {1, 200});
    list.noneRow = true;
    list.Open();
    ASSERT_EQ(list.GetRowCount(), 3);
    EXPECT_EQ(list.GetRowText(2), "no trader");
    // Entry 200 has no merchant, so its row reads like the none row. Its place among the first two
    // rows depends on the sorting, so it is looked up by text rather than assumed.
    const int32_t invalid = list.GetRowText(0) == "no trader" ? 0 : 1;
    EXPECT_EQ(list.GetRowText(invalid), "no trader");
    list.ClickRow(invalid);
    EXPECT_EQ(chosen, CHOICE_NONE);
    EXPECT_EQ(result, CHOICE_RESULT_CHOSEN);
}

// Rows run gold, spacer, goods, spacer, ships, while entries are numbered without the spacers.
// With 1 gold, 3 goods and 2 ships, the goods are rows 2 to 4 and the ships rows 6 and 7, eight
// rows in all. Row 6 is therefore entry 4: one gold and three goods come before it.
TEST_F(ChoiceListParchmentTest, OfferRowsSkipSpacers) {
    struct Case {
        size_t gold, goods, ships;
        int32_t rows;
        int32_t click;
        uint8_t entry;
    } cases[] = {
        {1, 3, 2, 8, 6, 4},           // the first ship
        {1, 3, 2, 8, 1, CHOICE_NONE}, // a spacer row chooses nothing
        {1, 3, 2, 8, 4, 3},           // the last good
        {0, 2, 1, 4, 3, 2},           // no gold: one spacer
        {1, 0, 0, 1, 0, 0},           {1, 3, 2, 8, 9, CHOICE_NONE},
    };
    uint16_t shipIndex = 0;
    g_FleetManager.CreateShip(shipIndex, 1, SHIPKIND_IN_PORT);
    for (const Case& c : cases) {
        Request(CHOICE_OFFER, std::vector<uint8_t>(c.gold, 0));
        // Goods are appended, not assigned, so the row count is right only if the previous answer
        // emptied the offer.
        for (size_t k = 0; k < c.goods; ++k)
            list.offerGoods.push_back(ChoiceOfferGood{static_cast<uint8_t>(k), 5, UNIT_BARREL});
        // The same ship can fill every ship row, as only row counts and entry numbers are checked.
        list.offerShips.assign(c.ships, shipIndex);
        list.Open();
        EXPECT_EQ(list.GetRowCount(), c.rows);
        if (c.gold) {
            EXPECT_EQ(list.GetRowText(0), "Gold");
        }
        list.ClickRow(c.click);
        EXPECT_EQ(chosen, c.entry) << c.click;
        EXPECT_EQ(result, CHOICE_RESULT_CHOSEN);
    }
}

// The extension matches in either case and is dropped from the title, while notes.txt is not
// listed.
TEST_F(ChoiceListParchmentTest, RouteFilesLoadSaveDelete) {
    TempDir::Write("save/AutoRoute/baltic.rou", "x");
    TempDir::Write("save/AutoRoute/Alpha.ROU", "x");
    TempDir::Write("save/AutoRoute/notes.txt", "x");
    Request(CHOICE_ROUTE, {});
    list.currentName = "mine";
    list.Open();
    EXPECT_STREQ(list.GetHeading(), "Trade route");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Alpha", "baltic"}));

    // Load and delete need a listed title with the same spelling, so "Baltic" does not match
    // "baltic". Save needs only some text in the field, given a current name that is not empty.
    struct Case {
        const char* text;
        bool load, save, del;
    } cases[] = {{"baltic", true, true, true},
                 {"north", false, true, false},
                 {"", false, false, false},
                 {"Baltic", false, true, false}};
    for (const Case& c : cases) {
        list.SetEditText(c.text);
        EXPECT_EQ(list.IsLoadEnabled(), c.load) << c.text;
        EXPECT_EQ(list.IsSaveEnabled(), c.save) << c.text;
        EXPECT_EQ(list.IsDeleteEnabled(), c.del) << c.text;
    }

    // Saving over an existing file asks; "No" keeps the list open with result 0.
    list.ClickRow(1);
    EXPECT_EQ(list.GetEditText(), "baltic");
    list.ClickSave();
    ASSERT_TRUE(list.IsConfirmationPending());
    EXPECT_STREQ(list.GetQuestion(), "\nThis file already exists, overwrite?");
    EXPECT_FALSE(list.IsLoadEnabled());
    EXPECT_FALSE(list.IsSaveEnabled());
    list.AnswerConfirmation(false);
    EXPECT_TRUE(list.IsListOpen());
    EXPECT_EQ(result, CHOICE_RESULT_OPEN);

    // Deleting asks, removes the file and lists again.
    list.ClickDelete();
    EXPECT_STREQ(list.GetQuestion(), "\nDo you really want to delete this trade route?");
    list.AnswerConfirmation(true);
    EXPECT_FALSE(std::filesystem::exists("save/AutoRoute/baltic.rou"));
    EXPECT_TRUE(list.IsListOpen());
    EXPECT_EQ(result, CHOICE_RESULT_OPEN);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Alpha"}));

    // "Save" under a new name answers at once; "Yes" over an existing one as well.
    list.SetEditText("north");
    list.ClickSave();
    EXPECT_EQ(result, CHOICE_RESULT_SAVE);
    EXPECT_EQ(name, "north");
    EXPECT_FALSE(list.IsListOpen());

    Request(CHOICE_ROUTE, {});
    list.currentName = "x";
    list.Open();
    list.SetEditText("Alpha");
    list.ClickSave();
    // Open has put the result back to CHOICE_RESULT_OPEN, so the SAVE from the round before cannot
    // satisfy the next check.
    list.AnswerConfirmation(true);
    EXPECT_EQ(result, CHOICE_RESULT_SAVE);
    EXPECT_EQ(name, "Alpha");

    Request(CHOICE_ROUTE, {});
    list.currentName = "";
    list.Open();
    list.SetEditText("Alpha");
    EXPECT_FALSE(list.IsSaveEnabled()); // an empty current name protects the list
    list.ClickLoad();
    EXPECT_EQ(result, CHOICE_RESULT_CHOSEN);
    EXPECT_EQ(name, "Alpha");
}
} // namespace

TEST(ChoiceOfferUnitTest, LoadsShowTheLoadSymbolAndBarrelsTheBarrel) {
    EXPECT_EQ(ChoiceOfferUnitIcon(UNIT_LOAD), 16031);
    EXPECT_EQ(ChoiceOfferUnitIcon(UNIT_BARREL), 16030);
}
