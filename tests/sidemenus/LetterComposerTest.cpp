/*
 * Feeds hand-built message records to ComposeLetter and compares the marked-up text, button
 * captions and rewrite tick that come back. The usual path runs from Letter, which fills a record,
 * through Compose, which adds slot, row date and world tick, to Body, which cuts off the date
 * header so that a test can compare the rest. The tax bill and the chronicle also read messages
 * posted to the global message queue, so those tests post first and compose afterwards. World,
 * session, event queue and message queue are globals shared by the tests, and the fixture sets up
 * and tears down the merchant world around each one.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "sidemenus/LetterComposer.h"
#include "world/Kontor.h"
#include "support/TempDir.h"
#include "world/MerchantWorldSupport.h"

namespace {

// Expected names are looked up in the global lists instead of being spelled out, so the
// comparisons hold whatever names those lists carry.
std::string First(uint8_t i) {
    return g_NameLists.GetFirstName(i);
}
std::string Family(uint8_t i) {
    return g_NameLists.GetFamilyName(i);
}
// Reads the array directly with no range check here, so callers must pass an index of a town that
// exists; the tests below stay within 0 to 3.
std::string Town(uint8_t i) {
    return g_NameLists.townNameOf[i];
}
std::string Ship(uint16_t i) {
    return g_NameLists.GetShipName(i);
}

// Builds a record dated 5 March 1300. A payload shorter than eight bytes leaves the remaining
// bytes at whatever PlayerMessage initialises them to.
PlayerMessage Letter(uint8_t type, uint8_t subject, std::vector<uint8_t> payload) {
    PlayerMessage l;
    l.type = type;
    l.subject = subject;
    l.day = 5;
    // The month counts from zero and shares its byte with the unread flag. The expected headers
    // print 3 for this value, so the composer has to strip the flag and add one.
    l.month = 2 | LETTER_UNREAD;
    l.year = 1300;
    // The second bound keeps a longer vector from writing past the eight payload bytes; the
    // surplus is dropped silently.
    for (size_t i = 0; i < payload.size() && i < 8; ++i)
        l.payload[i] = payload[i];
    return l;
}

// Gives every test one local merchant, an empty message queue and a world clock standing on a
// known day.
class LetterComposerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpMerchantWorld(4);
        // The tax bill test posts its letters to this merchant while the context passed to the
        // composer carries no merchant, so the session index is what says whose letters are being
        // read.
        me = g_World.AddMerchant(1, 0, 0, 0);
        g_Session.localMerchantIndex = me;
        g_MessageQueue.Clear();
        // A day has 256 ticks and a year 365 days here, so this is the first tick of day 100 of
        // 1300. The world's day, month and year fields are not refreshed by it; the chronicle test
        // sets them itself.
        g_World.tick = (1300 * 365 + 100) * 256;
    }
    void TearDown() override {
        // The queue is global, so a letter left behind here would still be there for the next
        // test.
        g_MessageQueue.Clear();
        TearDownMerchantWorld();
    }

    // The letter's body: what follows the date header.
    static std::string Body(const ComposedLetter& c) {
        // Finds the first header end, so a later "\n\n\\l" inside the body, as in the blockade
        // letter, stays in the result. The marker is four characters long: two newlines, a
        // backslash and an l. Text without it is returned whole.
        const size_t end = c.text.find("\n\n\\l");
        return end == std::string::npos ? c.text : c.text.substr(end + 4);
    }
    // The expectation on success is not fatal: if composing fails, the test records it and goes on
    // with whatever is in the result. The type is cast to int because a uint8_t would be printed
    // as a character.
    ComposedLetter Compose(const PlayerMessage& l, uint16_t slot = 0) {
        LetterContext context;
        // The slot matters to letters whose wording varies with it, such as the loan seizure; the
        // others can leave it at 0.
        context.slot = slot;
        context.rowDate = "05.03.1300";
        context.worldTick = g_World.tick;
        ComposedLetter out;
        EXPECT_TRUE(ComposeLetter(l, context, out)) << int(l.type);
        return out;
    }

    // As a member it is constructed before SetUp runs and destroyed after TearDown, so it covers
    // the whole life of the test world.
    TempDir dir;
    uint16_t me = 0;
};

TEST_F(LetterComposerTest, HeaderNamesTownAndDateAndTakesTheFontOfTheCategory) {
    // Personal letters take font 3, trade information font 1, types with their own font keep it.
    struct Case {
        uint8_t type;
        uint8_t subject;
        std::string header;
    };
    // For subject 200 the comma and the blanks after the town vanish together with the name,
    // leaving the bare date behind the font tag.
    const Case cases[] = {
        {BRIEFSINN_NEUESSCHIFF, 1, "\n\\r\\f3_" + Town(1) + ",  5. 3. 1300\n\n\\l"},
        {BRIEFSINN_SCHIFFREP_OK, 2, "\n\\r\\f1_" + Town(2) + ",  5. 3. 1300\n\n\\l"},
        {BRIEFSINN_NEUESHAUS, 0, "\n\\r\\f1_" + Town(0) + ",  5. 3. 1300\n\n\\l"},
        {BRIEFSINN_HANSETAG, 3, "\n\\r\\f3_" + Town(3) + ",  5. 3. 1300\n\n\\l"},
        // A subject that is no town names none.
        {BRIEFSINN_KIND, 200, "\n\\r\\f3_5. 3. 1300\n\n\\l"},
    };
    for (const Case& c : cases) {
        const ComposedLetter out = Compose(Letter(c.type, c.subject, {}));
        // Compares just the leading part, with the length taken from the expectation, so changes
        // to a letter's body do not disturb this test.
        EXPECT_EQ(out.text.substr(0, c.header.size()), c.header) << int(c.type);
    }
}

TEST_F(LetterComposerTest, BodiesFromFixedPayloads) {
    struct Case {
        const char* what;
        uint8_t type;
        uint8_t subject;
        // Words and double words are little-endian: 5, 0 is 5, and 0x9C, 0xFF, 0xFF, 0xFF is -100,
        // which the loss letter prints as 100. In that same letter 0x80 in the second byte leaves
        // the ship index at 5 but switches the wording to a convoy.
        std::vector<uint8_t> payload;
        std::string body;
    };
    const std::string t0 = Town(0), t1 = Town(1), t2 = Town(2);
    // The traveller's date packs the day in the low five bits and the month above them: 0x0023 is
    // day 3, month 1, counted from zero, so 3 Feb; 0x01A3 is day 3, month 13, which wraps to
    // February of the next year. The goods mask 0x05 has two bits set and lists two goods. A vote
    // of 5 to 5 counts as rejected. The dividend is rise times shares over 400: 16 * 100 / 400 =
    // 4. The auction price word 5 prints as 500, of which a tenth, 50, is withheld.
    const Case cases[] = {
        {"launch",
         0,
         1,
         {0, 0, 2, 0},
         "The shipyard in " + t1 +
             " has finished a cog for you today. The ship is fully sea worthy at anchor "
             "in the harbour, you only have to hire the sailors yourself."},
        {"profit",
         7,
         0,
         {5, 0, 3, 2, 100, 0, 0, 0},
         "The " + Ship(5) + " has anchored in the harbour of " + t0 +
             " today.\nThe profit from the recent journeys amounted to 100\\C.\n\\r\n" + First(2) + " " +
             Family(3)},
        {"loss as a positive number",
         7,
         0,
         {5, 0x80, 3, 2, 0x9C, 0xFF, 0xFF, 0xFF},
         "Your convoy under the leadership of " + Ship(5) + " went to anchor today in the harbour of " + t0 +
             ".\nThe loss from the recent journeys amounted to 100\\C.\n\\r\n" + First(2) + " " + Family(3)},
        {"no profit",
         7,
         0,
         {5, 0, 3, 2, 0, 0, 0, 0},
         "The " + Ship(5) + " has anchored in the harbour of " + t0 +
             " today.\nNo profit was made on the recent journeys.\n\\r\n" + First(2) + " " + Family(3)},
        {"tie rejected",
         11,
         0,
         {1, 0, 0, 2, 5, 0, 5, 0},
         "\nHanseatic League conference day in " + t0 + ".\n\\l\n\\dThe town of " + t1 +
             ", which has imposed an import tax on some goods, was the subject of discussion in " + t0 +
             " today.\nThe request for boycotting the town of " + t1 + " was rejected by 5 votes to 5."},
        {"small fine carried, numbered arguments",
         11,
         0,
         {1, 0, 0, 5, 7, 0, 3, 0},
         "\nHanseatic League conference day in " + t0 + ".\n\\l\n\\dThe town of " + t1 +
             ", which has imposed an import tax on some goods, was the subject of discussion in " + t0 +
             " today.\nA motion was carried by 7 votes to impose a small fine on the town of " + t1 +
             ". There were 3 votes objecting to this fine."},
        {"goods listed with commas",
         21,
         0,
         {3, 4, 0x05, 0, 10, 0, 0, 0},
         "The burglary at " + First(4) + " " + Family(3) +
             " was successful. No gold could in fact be stolen, but I still managed, at any rate, to destroy "
             "a total "
             "of 10\\B of the following goods: grain, fish"},
        {"ship of a stale index unnamed",
         23,
         0,
         {0x23, 0, 1, 0, 50, 0, 0x20, 0x4E},
         "Traveller from " + t0 + "\n\n\\dTake me with your ship  at the latest by 3. Feb to " + t1 +
             ". I will pay you 50\\C for doing so."},
        {"a date in the next year names its month",
         23,
         0,
         {0xA3, 0x01, 1, 0, 50, 0, 0x20, 0x4E},
         "Traveller from " + t0 + "\n\n\\dTake me with your ship  at the latest by 3. Feb to " + t1 +
             ". I will pay you 50\\C for doing so."},
        {"expedition ended", 29, 0, {}, "Your expedition has come to an end."},
        {"dowry",
         37,
         0,
         {2, 0, 9, 0, 7, 0, 0, 0},
         "The marriage was not only socially profitable but also financially, then as dowry you are getting "
         "a "
         "cog, which is loaded with 7\\B goods.."},
        {"dividend names first and family name",
         98,
         0,
         {3, 4, 16, 0, 0, 0, 100, 0},
         "The value of your busi_ness has risen by 16\\C in the past three months. " + First(4) + " " +
             Family(3) + ", the 100 shares of your busi_ness, thus re_ceives 4\\C as a dividend."},
        {"dividend of the lender",
         98,
         0,
         {0xFF, 0xFF, 16, 0, 0, 0, 100, 0},
         "The value of your busi_ness has risen by 16\\C in the past three months. The lender, who owns 100 "
         "shares of "
         "your busi_ness, thus re_ceives 4\\C as a dividend."},
        {"auction sale numbered arguments",
         118,
         2,
         {1, 2, 3, 4, 0, 31, 5, 0},
         "Honourable " + First(1) + " " + Family(2) +
             ",\n\nWe have managed to sell your building (Church) at the " + t2 +
             " Guild's auction. It was sold at a price of 500\\C to " + First(3) + " " + Family(4) +
             ". The money has already been transferred to your account. We hope you don't object to us "
             "having "
             "withheld the small sum of 50\\C in recompense for our services."},
        {"contract failed names the pirate's family",
         112,
         0,
         {2, 0, 1, 2, 3, 4, 5, 6},
         "Honourable  " + First(1) + " " + Family(2) + "\n\nYou received a contract to stop the pirate " +
             First(5) + " " + Family(6) +
             ".\nYou were however unable to fulfill the contract bestowed upon you. The Hanseatic League has "
             "withdrawn "
             "this offer.\n\n Alderman\n" +
             First(3) + " " + Family(4)},
        {"blockade without ships asked",
         72,
         0,
         {1, 1, 1, 1, 2, 0, 0, 0},
         "\\cBlockade in " + t1 + "\n\n\\l" + "trader " + First(1) + " " + Family(2) +
             "\n\n\\dThe Hanseatic League Council has decided to instigate a blockade of the town of " + t1 +
             ". During this blockade no ship will be permitted to either leave or enter the "
             "port.\n\n\\lHanseatic "
             "League Council"},
    };
    for (const Case& c : cases) {
        const ComposedLetter out = Compose(Letter(c.type, c.subject, c.payload));
        EXPECT_EQ(Body(out), c.body) << c.what;
    }
}

TEST_F(LetterComposerTest, TypesWithoutTextComposeNothing) {
    // A type that gains a text has to leave this list, because the loop demands that composing it
    // fails.
    for (uint8_t type : {6,  12, 13, 14, 15, 16, 28, 35, 53, 56, 57, 58,  60,
                         64, 68, 69, 83, 84, 85, 86, 87, 88, 89, 95, 113, 114}) {
        ComposedLetter out;
        // Filled beforehand so that the check below shows the composer clears the result even when
        // it returns false.
        out.text = "x";
        EXPECT_FALSE(ComposeLetter(Letter(type, 0, {}), LetterContext{}, out)) << int(type);
        EXPECT_TRUE(out.text.empty());
    }
}

TEST_F(LetterComposerTest, SuitorOfferHasItsButtonOnlyBeforeTheDeadline) {
    // Deadline day w3 = 110 of the letter's year; the tick is on day 100.
    PlayerMessage l = Letter(BRIEFSINN_WERBER_1STBRIEF, 0, {1, 0, 2, 0, 0x10, 0x27, 110, 0});
    ComposedLetter before = Compose(l);
    // Fatal, because the next line indexes the first caption and an empty vector would be read out
    // of bounds.
    ASSERT_EQ(before.captions.size(), 1u);
    EXPECT_EQ(before.captions[0], "Accept offer");
    // The moment the letter must be composed again is the end of the deadline day: the start of
    // day 110 plus one day of 256 ticks. That equals the first tick of day 111, which the test
    // moves to next, so the button is checked at the earliest tick without it.
    EXPECT_EQ(before.rewriteTick, (1300u * 365 + 110) * 256 + 256);
    g_World.tick = (1300 * 365 + 111) * 256;
    const ComposedLetter after = Compose(l);
    EXPECT_TRUE(after.captions.empty());
    EXPECT_EQ(after.rewriteTick, kRewriteNever);
}

TEST_F(LetterComposerTest, ProposalOnChristmasGivesTheEighthOfJanuary) {
    PlayerMessage l = Letter(BRIEFSINN_WERBER_2NDBRIEF, 0, {1, 2, 0, 1, 3, 4, 7, 20});
    l.day = 25;
    // Month 11 is December, counted from zero, and replaces the whole byte, unread flag included.
    // Fourteen days after 25 December 1300 is 8 January 1301, so both month and year have to roll
    // over.
    l.month = 11;
    const ComposedLetter out = Compose(l);
    EXPECT_NE(out.text.find("You have time until the 8. 1. 1301 to think about it."), std::string::npos);
    EXPECT_NE(out.text.find("\\t35007_"), std::string::npos);
}

TEST_F(LetterComposerTest, HanseDayInTheNextYearAndEmptyWordsOutsideTables) {
    // The first two payload bytes are the day and month of the meeting. That month counts from
    // one, with 0 for none, while the letter's own month counts from zero. January after a
    // December letter has to be read as next year, 1301.
    PlayerMessage l = Letter(BRIEFSINN_HANSETAG_ANKUENDIGUNG, 0, {5, 1, 1, 0x20, 0, 40, 1, 2});
    l.month = 11; // December
    const std::string body = Body(Compose(l));
    EXPECT_NE(body.find("declared in " + Town(0) + " on 5. Jan 1301"), std::string::npos);
    // Adjective 40 is past the table: no word.
    EXPECT_NE(body.find("\\lThe  Alderman\n"), std::string::npos);
    // Month 0: no month name.
    l = Letter(BRIEFSINN_HANSETAG_ANKUENDIGUNG, 0, {5, 0, 1, 0x20, 0, 0, 1, 2});
    EXPECT_NE(Body(Compose(l)).find(" on 5.  1301"), std::string::npos);
}

TEST_F(LetterComposerTest, LoanSeizureWordingFollowsTheSlotAndClosesAGoneLoan) {
    PlayerMessage l = Letter(BRIEFSINN_KREDIT_PFAENDEN, 0, {100, 0, 0xFF, 0xFF, 3, 5, 1, 2});
    // Slots 4 and 8 must give the same wording and slot 6 another, so the choice follows the slot
    // and a letter keeps its text when it is opened again.
    const ComposedLetter a = Compose(l, 4);
    const ComposedLetter a2 = Compose(l, 8);
    const ComposedLetter b = Compose(l, 6);
    EXPECT_NE(a.text.find("the travelling merchant " + Family(5) + " of " + Town(0)), std::string::npos);
    EXPECT_NE(a.text.find("can not repay the 100\\C that he borrowed from you."), std::string::npos);
    EXPECT_EQ(a.text, a2.text);
    EXPECT_NE(b.text.find("that unreliable "), std::string::npos);
    // Loan slot 0xFFFF lies outside the event store: no buttons, nothing to close.
    EXPECT_TRUE(a.captions.empty());
    EXPECT_FALSE(a.closeForAnswers);
    // A loan slot that holds no open loan closes the letter for answers.
    g_EventQueue.Clear();
    uint16_t slot = 0;
    // Puts an event of another type into a valid slot. The slot then passes the range check but
    // holds no open loan, which is a different path from the 0xFFFF above.
    ASSERT_NE(g_EventQueue.Schedule(g_World.tick + 1000, 7, &slot), nullptr);
    // Offsets count from the start of the record, whose payload begins at 8, so offset 10 replaces
    // the third and fourth payload bytes, the loan's slot.
    l.SetU16(10, slot);
    const ComposedLetter gone = Compose(l, 4);
    EXPECT_TRUE(gone.closeForAnswers);
    EXPECT_TRUE(gone.captions.empty());
    // A rank index outside the table gives no word: 8 + (0x2F & 0x2F).
    l.payload[4] = 0x2F;
    EXPECT_NE(Compose(l, 4).text.find("the  " + Family(5) + " of "), std::string::npos);
}

TEST_F(LetterComposerTest, TaxBillReadsTheNewestCostAndRentLetters) {
    // Without cost and rent letters only the tax line.
    EXPECT_EQ(Body(Compose(Letter(BRIEFSINN_MONATSTEUERN, 0, {10, 0, 0, 0, 0, 0, 0, 0}))),
              "Taxes for your trading offices and workshops last week amounted to 10\\C.\n");
    // With every amount at zero each line is dropped, so the body is empty rather than a list of
    // zeros.
    EXPECT_EQ(Body(Compose(Letter(BRIEFSINN_MONATSTEUERN, 0, {}))), "");
    // The kontors' wages first, then the ships', as the week's end posts them.
    g_MessageQueue.Post(me, Letter(BRIEFSINN_MONATSKOSTEN, 0, {20, 0, 0, 0, 30, 0, 0, 0}));
    g_MessageQueue.Post(me, Letter(BRIEFSINN_MONATSMIETEN, 0, {40, 0, 0, 0, 50, 0, 0, 0}));
    // The bill gathers three letters: its own two amounts, 10 and 60, the wages 20 and 30 from the
    // cost letter, and 40 and 50 from the rent letter. The second amount of the rent letter, 50,
    // is printed before its first, 40.
    EXPECT_EQ(Body(Compose(Letter(BRIEFSINN_MONATSTEUERN, 0, {10, 0, 0, 0, 60, 0, 0, 0}))),
              "Taxes for your trading offices and workshops last week amounted to 10\\C.\n"
              "Wages cost of 20\\C have arisen in your trading offices.\n"
              "Rent of 50\\C for additionally rented warehouses has to be paid.\n"
              "The wage for your sailors amounted to 30\\C.\n"
              "You received rent of 40 for your houses. Property tax of 60\\C was paid.");
}

TEST_F(LetterComposerTest, GoodsLoanTextJoinsItemsWithCommasAndAnd) {
    // Arguments come in the order beer, iron goods, timber, pitch, grain. Zero amounts are
    // skipped, the last remaining item is joined with "and" and earlier ones with commas; all
    // zeros give an empty string.
    EXPECT_EQ(FormatGoodsLoanText(0, 0, 0, 3, 5), "3\\B pitch and 5\\L grain");
    EXPECT_EQ(FormatGoodsLoanText(1, 2, 3, 4, 5),
              "1\\B beer, 2\\B iron goods, 3\\L timber, 4\\B pitch and 5\\L grain");
    EXPECT_EQ(FormatGoodsLoanText(0, 0, 0, 0, 0), "");
}

TEST_F(LetterComposerTest, ChronicleGroupsByDayAndWritesUnknownTypesEmpty) {
    g_World.day = 9;
    g_World.month = 3;
    g_World.year = 1300;
    EXPECT_EQ(ComposeChronicle(), "\\c\\f2_chronicle of 9. Apr 1300\n\\l ");
    g_MessageQueue.Post(MESSAGE_TO_NEWS, Letter(BRIEFSINN_FEUER, 1, {}));
    // Type 0 has no chronicle paragraph. It still takes up an entry, so the expected text shows an
    // empty paragraph followed by its separator.
    g_MessageQueue.Post(MESSAGE_TO_NEWS, Letter(0, 1, {}));
    g_World.day = 10;
    g_MessageQueue.Post(MESSAGE_TO_NEWS, Letter(BRIEFSINN_PEST, 2, {}));
    const std::string text = ComposeChronicle();
    const std::string fire = "A great conflagration of fire is spreading through " + Town(1) +
                             ". The firemen have not succeeded in taming the red devil today.";
    const std::string plague =
        "The black death is sweping through the narrow streets and alleys of " + Town(2) +
        ". Many inhabitants are seeking their salvation through this harvest of the grim "
        "reaper.";
    const std::string d1 = "9. 4. 1300", d2 = "10. 4. 1300";
    // Newest comes first, both among days and within a day: the plague of 10 April, then for 9
    // April the empty entry posted second, then the fire posted first. Letter dates its records 5
    // March, so the April dates show that posting stamps the world's current date.
    const std::string expected = "\\c\\f2_chronicle of 10. Apr 1300\n\\l\\c\\f3_" + d2 + "\n\n\\l\\f0_" +
                                 plague + "\n\n\\c\\t16063_\n\n\\c\\f3_" + d1 +
                                 "\n\n\\l\\f0_\n\n\\c\\t16063_\n\n\\l\\f0_" + fire + "\n\n\\c\\t16063_ ";
    EXPECT_EQ(text, expected);
}

// The world's own news, posted where the game posts them, name their merchant and give their
// counts in the chronicle: each paragraph reads its values where the poster wrote them.
TEST_F(LetterComposerTest, TheWorldsNewsNameTheirMerchantsInTheChronicle) {
    g_MessageQueue.Clear();
    // A player who founds his company posts the first news himself.
    const uint16_t player = g_World.AddMerchant(2, 0, 0, 0);
    // The founding news is already posted by AddMerchant when the names are filled in below. It
    // can show them because the chronicle looks the merchant up when it is composed, not when the
    // news is written.
    CMerchant& m = g_World.merchants[player];
    m.firstName = 3;
    m.familyName = 7;
    m.male = 1;
    m.cash = 100000;
    const std::string name = First(3) + " " + Family(7);
    // Copies the newest news by value, since the queue is cleared between the steps. An empty
    // queue gives a default record, whose type 255 the loop below recognises as nothing posted.
    const auto last = [] {
        const PlayerMessage* l = g_MessageQueue.GetMessage(g_MessageQueue.GetGeneralHead());
        return l ? *l : PlayerMessage{};
    };
    // Reposts a single message to an emptied queue, composes the chronicle and cuts out the one
    // paragraph. The opening tag is six characters long, hence the offset. If either marker is
    // missing the result is empty, and the searches that follow fail.
    const auto paragraph = [](const PlayerMessage& l) {
        g_MessageQueue.Clear();
        g_MessageQueue.Post(MESSAGE_TO_NEWS, l);
        const std::string text = ComposeChronicle();
        const size_t start = text.find("\\l\\f0_"), end = text.find("\n\n\\c\\t16063_");
        return start == std::string::npos || end == std::string::npos
                   ? std::string()
                   : text.substr(start + 6, end - start - 6);
    };
    struct Case {
        const char* what;
        PlayerMessage letter;
        std::vector<std::string> shows;
    };
    std::vector<Case> cases;
    cases.push_back({"founding", last(), {"Family " + Family(7) + " establishes a company", Town(2)}});

    g_MessageQueue.Clear();
    m.BecomeResident(player, 1, 0);
    cases.push_back({"guild", last(), {name + " was registered in the guild", Town(1)}});

    // The first kontors of a game come without news.
    g_World.GetOrCreateKontor(player, 0, true);
    g_World.GetOrCreateKontor(player, 1, true);
    g_MessageQueue.Clear();
    // The third kontor is the one expected to make news, and the count of 3 in the text shows that
    // the two before it were counted though they were announced nowhere.
    g_World.GetOrCreateKontor(player, 3, true);
    cases.push_back(
        {"trading office", last(), {name + " opened a new trading office in " + Town(3), "now has 3 "}});

    g_MessageQueue.Clear();
    g_World.DeclareWinner(player);
    cases.push_back({"new world", last(), {name + " has discovered a new country"}});

    g_MessageQueue.Clear();
    g_World.towns[0].HoldMayorElection();
    // Kept apart from the table because its vote counts are examined again after the loop.
    const PlayerMessage mayor = last();
    cases.push_back({"mayor", mayor, {"took place in " + Town(0), " was elected by "}});

    g_MessageQueue.Clear();
    // The office is filled before the election is reported, and the news has to name this
    // merchant, his home town 2 and the conference town 1.
    g_World.alderman = static_cast<uint8_t>(player);
    const uint8_t candidates[4] = {0, 1, 2, 3};
    const uint32_t votes[4] = {4, 3, 2, 1};
    HoldAldermanElection(candidates, votes, 1, 2);
    cases.push_back(
        {"alderman", last(), {name + " from " + Town(2) + " was elected as the new Alderman", Town(1)}});

    for (const Case& c : cases) {
        // 255 is the type of a default record, so this separates "nothing was posted" from "the
        // wrong text was composed".
        ASSERT_NE(c.letter.type, 255) << c.what << ": nothing was posted";
        const std::string text = paragraph(c.letter);
        for (const std::string& want : c.shows)
            EXPECT_NE(text.find(want), std::string::npos) << c.what << ": " << text;
        // No name left empty between two blanks.
        EXPECT_EQ(text.find("  was"), std::string::npos) << c.what << ": " << text;
    }
    // The mayor's votes: the winner's share of all the votes cast, both counted.
    const std::string text = paragraph(mayor);
    unsigned won = 0, all = 0;
    const size_t at = text.find("was elected by ");
    ASSERT_NE(at, std::string::npos);
    // Both numbers must be read; a result below 2 means the sentence changed shape, and the
    // comparisons after it would look at zeros.
    ASSERT_EQ(std::sscanf(text.c_str() + at, "was elected by %u from %u votes", &won, &all), 2) << text;
    EXPECT_GT(won, 0u) << text;
    EXPECT_LE(won, all) << text;
    EXPECT_GE(all, 100u) << text;
}

} // namespace
