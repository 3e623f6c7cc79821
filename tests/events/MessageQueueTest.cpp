/*
 * Checks the global message queue: who receives a letter, how long it stays, how it is saved and
 * loaded, and which command an answer to it builds. Letters lie in one array and are chained by
 * index, with one list per merchant, a general list for news and a list of free slots. Posting
 * puts a letter at the head of its list, so index 0 of a collected list is the newest letter. The
 * tests read merchants' list heads from the global world, so world and queue have to be reset
 * together before each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../world/WorldTestSupport.h"
#include "commands/ByteStream.h"
#include "events/MessageQueue.h"
#include "world/Merchant.h"

namespace {

// Follows the next indices from the merchant's list head, newest letter first. An index at or
// beyond the capacity ends the list. The size check stops a looped list after capacity + 1
// entries, so damaged links show up as a wrong result and not as a hang.
std::vector<uint16_t> Letters(uint32_t merchant) {
    std::vector<uint16_t> out;
    const CMessageQueue& q = g_MessageQueue;
    for (uint16_t i = g_World.merchants[merchant].letterListHead;
         i < q.GetCapacity() && out.size() <= q.GetCapacity(); i = q.GetMessage(i)->next)
        out.push_back(i);
    return out;
}

// Also checks on each call that GetSaveSize agrees with the number of bytes really written, so the
// two must be changed together.
std::vector<uint8_t> SaveBytes() {
    ByteWriter out;
    g_MessageQueue.Save(out);
    EXPECT_EQ(out.Size(), g_MessageQueue.GetSaveSize());
    return out.Data();
}

PlayerMessage Letter(uint8_t type, uint8_t subject = 0) {
    PlayerMessage l;
    l.type = type;
    l.subject = subject;
    return l;
}

// Builds the string from pointer and length, so zero bytes inside a text are kept. A letter
// without text gives an empty string.
std::string Text(uint32_t letter) {
    uint32_t n = 0;
    const uint8_t* p = g_MessageQueue.GetLetterText(letter, &n);
    return p ? std::string(reinterpret_cast<const char*>(p), n) : std::string();
}

class MessageQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorldSingletons(3 * TICKS_PER_YEAR + 40 * TICKS_PER_DAY);
        g_MessageQueue.Clear();
        ASSERT_TRUE(g_World.CreateTowns(4));
        human0 = g_World.AddMerchant(0, 0, 0, 0);
        computer = g_World.AddMerchant(1, 1, 0, 0);
        human2 = g_World.AddMerchant(2, 0, 0, 0);
        // Clears once more after the merchants exist, so that a test starts without letters from
        // the set-up itself.
        g_MessageQueue.Clear();
    }
    void TearDown() override { g_MessageQueue.Clear(); }
    uint16_t human0 = 0, computer = 0, human2 = 0;
};

// One posting with a single letter option set. An option value of 5 turns a category off, while 0
// and 4 let its letters through; the option at index n belongs to category n + 1.
struct FilterCase {
    uint8_t type;
    uint8_t optionIndex;
    uint8_t optionValue;
    bool delivered;
};

// GoogleTest finds this overload by the argument's type and uses it to name a failing case. The
// casts matter, because a uint8_t would be printed as a character.
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << "type " << int(c.type) << " option " << int(c.optionIndex) << "=" << int(c.optionValue);
}

class LetterFilterTest : public MessageQueueTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(LetterFilterTest, OptionsDecideDelivery) {
    const FilterCase& c = GetParam();
    g_World.merchants[human0].letterOptions[c.optionIndex] = c.optionValue;
    g_MessageQueue.Post(human0, Letter(c.type));
    EXPECT_EQ(Letters(human0).size(), c.delivered ? 1u : 0u);
}

// Some types arrive although the option set is 5. They show that the filter must look at the
// letter's own category, and that a type outside the filtered ones has no option to stop it.
INSTANTIATE_TEST_SUITE_P(Categories, LetterFilterTest,
                         ::testing::Values(FilterCase{BRIEFSINN_ANKLAGE_TEXT, 0, 5, false},
                                           FilterCase{BRIEFSINN_ANKLAGE_TEXT, 0, 0, true},
                                           FilterCase{BRIEFSINN_ANKLAGE_TEXT, 0, 4, true},
                                           FilterCase{BRIEFSINN_NEUESSCHIFF, 1, 5, false},
                                           FilterCase{BRIEFSINN_NEUESSCHIFF, 0, 5, true},
                                           FilterCase{BRIEFSINN_MISSIONSKARTE, 1, 5, true},
                                           FilterCase{BRIEFSINN_SCHIFFREP_OK, 2, 5, false},
                                           FilterCase{BRIEFSINN_MONATSTEUERN, 2, 5, true},
                                           FilterCase{BRIEFSINN_HUNGERSNOT, 0, 5, true},
                                           FilterCase{BRIEFSINN_KARRIERESTUFE, 2, 5, true}));

// A letter to a computer merchant is dropped, both when he is addressed directly and when the
// target is everybody. News goes to the general list and to no merchant's list, which is why
// human0 still has a single letter at the end.
TEST_F(MessageQueueTest, TargetsReachTheRightMerchants) {
    g_MessageQueue.Post(computer, Letter(BRIEFSINN_HUNGERSNOT));
    EXPECT_TRUE(Letters(computer).empty());
    g_MessageQueue.Post(MESSAGE_TO_ALL, Letter(BRIEFSINN_HUNGERSNOT));
    EXPECT_EQ(Letters(human0).size(), 1u);
    EXPECT_EQ(Letters(human2).size(), 1u);
    EXPECT_TRUE(Letters(computer).empty());
    g_MessageQueue.Post(MESSAGE_TO_NEWS, Letter(BRIEFSINN_NEUESKONTOR));
    EXPECT_LT(g_MessageQueue.GetGeneralHead(), g_MessageQueue.GetCapacity());
    // Out of range targets and types are dropped.
    g_MessageQueue.Post(99, Letter(BRIEFSINN_HUNGERSNOT));
    g_MessageQueue.Post(-4, Letter(BRIEFSINN_HUNGERSNOT));
    g_MessageQueue.Post(human0, Letter(134));
    EXPECT_EQ(Letters(human0).size(), 1u);
}

TEST_F(MessageQueueTest, KontorOwnersOfTheSubjectTownGetOneCopyEach) {
    // Two merchants own a Kontor in town 3 and one in town 1. The letter's subject is 3, so only
    // human0 qualifies: human2 owns in the wrong town and the computer merchant gets no letters
    // this way.
    ASSERT_NE(g_World.GetOrCreateKontor(human0, 3, true), nullptr);
    ASSERT_NE(g_World.GetOrCreateKontor(computer, 3, true), nullptr);
    ASSERT_NE(g_World.GetOrCreateKontor(human2, 1, true), nullptr);
    g_MessageQueue.Clear();
    g_MessageQueue.Post(MESSAGE_TO_KONTOR_OWNERS, Letter(BRIEFSINN_HUNGERSNOT, 3));
    EXPECT_EQ(Letters(human0).size(), 1u);
    EXPECT_TRUE(Letters(human2).empty());
    EXPECT_TRUE(Letters(computer).empty());
}

// The set-up tick is day 40 of year 3, counted from 0. January takes days 0 to 30, so day 40 is 10
// February; months count from 0 and days of the month from 1.
TEST_F(MessageQueueTest, LettersAreDatedUnreadAndNewestFirst) {
    g_MessageQueue.Post(human0, Letter(BRIEFSINN_HUNGERSNOT, 1));
    g_MessageQueue.Post(human0, Letter(BRIEFSINN_PEST, 2));
    std::vector<uint16_t> list = Letters(human0);
    ASSERT_EQ(list.size(), 2u);
    const PlayerMessage* newest = g_MessageQueue.GetMessage(list[0]);
    EXPECT_EQ(newest->type, BRIEFSINN_PEST);
    EXPECT_EQ(newest->year, 3);
    EXPECT_EQ(newest->Month(), 1); // February
    EXPECT_EQ(newest->day, 10);    // day 40 of the year
    EXPECT_TRUE(newest->IsUnread());
    // MarkRead and Delete take the merchant as well as the letter and do nothing when the letter
    // is not in that merchant's list.
    g_MessageQueue.MarkRead(human2, list[0]); // not his letter
    EXPECT_TRUE(newest->IsUnread());
    g_MessageQueue.MarkRead(human0, list[0]);
    EXPECT_FALSE(newest->IsUnread());
    g_MessageQueue.Delete(human2, list[1]); // not his letter
    EXPECT_EQ(Letters(human0).size(), 2u);
    g_MessageQueue.Delete(human0, list[1]);
    EXPECT_EQ(Letters(human0), std::vector<uint16_t>{list[0]});
    EXPECT_EQ(g_MessageQueue.GetMessage(list[1])->type, LETTER_EMPTY);
    // A deleted slot becomes the head of the free list, so it is the next one to be reused.
    EXPECT_EQ(g_MessageQueue.GetFreeHead(), list[1]);
}

TEST_F(MessageQueueTest, The201stLetterGrowsTheArrayTo400) {
    for (int i = 0; i < 200; ++i)
        g_MessageQueue.Post(human0, Letter(BRIEFSINN_HUNGERSNOT, static_cast<uint8_t>(i)));
    EXPECT_EQ(g_MessageQueue.GetCapacity(), 200);
    const std::vector<uint16_t> before = Letters(human0);
    g_MessageQueue.Post(human0, Letter(BRIEFSINN_PEST));
    EXPECT_EQ(g_MessageQueue.GetCapacity(), 400);
    std::vector<uint16_t> after = Letters(human0);
    ASSERT_EQ(after.size(), 201u);
    // The first slot of the new half takes the letter. Existing letters must keep their indices
    // while the array grows, since list heads, next links and commands refer to letters by index.
    EXPECT_EQ(after[0], 200);
    EXPECT_EQ(std::vector<uint16_t>(after.begin() + 1, after.end()), before);
    EXPECT_EQ(g_MessageQueue.GetMessage(before.back())->subject, 0);
}

// One letter and the last age at which it is still kept. The limit is inclusive: with 1280, the
// letter survives at 1280 ticks and is gone at 1281.
struct ExpiryCase {
    uint8_t type;
    uint8_t optionValue; // the option of the letter's category
    uint32_t keptUpTo;   // ticks of age still kept; 0xFFFFFFFF for ever
};

void PrintTo(const ExpiryCase& c, std::ostream* os) {
    *os << "type " << int(c.type) << " option " << int(c.optionValue);
}

class LetterExpiryTest : public MessageQueueTest, public ::testing::WithParamInterface<ExpiryCase> {};

TEST_P(LetterExpiryTest, LettersExpireAfterTheirKeepTime) {
    const ExpiryCase& c = GetParam();
    uint8_t category = GetLetterCategory(c.type);
    // Only categories 1 to 3 have an option that sets their keep time. For other types optionValue
    // is ignored and the time depends on the type alone.
    if (category >= 1 && category <= 3) g_World.merchants[human0].letterOptions[category - 1] = c.optionValue;
    const uint32_t posted = g_World.tick;
    g_World.tick = posted + 100; // letters are dated at the start of their day
    g_MessageQueue.Post(human0, Letter(c.type));
    ASSERT_EQ(Letters(human0).size(), 1u);
    // Age counts from the start of the posting day, not from the posting tick. The extra 100 ticks
    // above would make the limits below fail if the exact tick were used.
    const uint32_t dated = posted - posted % TICKS_PER_DAY;
    if (c.keptUpTo == 0xFFFFFFFF) {
        g_World.tick = dated + 50 * TICKS_PER_YEAR;
        g_MessageQueue.ExpireMessages(human0);
        EXPECT_EQ(Letters(human0).size(), 1u);
        return;
    }
    g_World.tick = dated + c.keptUpTo;
    g_MessageQueue.ExpireMessages(human0);
    EXPECT_EQ(Letters(human0).size(), 1u);
    g_World.tick = dated + c.keptUpTo + 1;
    g_MessageQueue.ExpireMessages(human0);
    EXPECT_TRUE(Letters(human0).empty());
}

INSTANTIATE_TEST_SUITE_P(KeepTimes, LetterExpiryTest,
                         ::testing::Values(ExpiryCase{BRIEFSINN_ANKLAGE_TEXT, 0, 0xFFFFFFFF},
                                           ExpiryCase{BRIEFSINN_ANKLAGE_TEXT, 1, 10240},
                                           ExpiryCase{BRIEFSINN_NEUESSCHIFF, 4, 1280},
                                           ExpiryCase{BRIEFSINN_SCHIFFREP_OK, 3, 2560},
                                           ExpiryCase{BRIEFSINN_MONATSTEUERN, 0, 1792},
                                           ExpiryCase{BRIEFSINN_MISSIONSKARTE, 4, 0xFFFFFFFF},
                                           ExpiryCase{BRIEFSINN_MONATSKOSTEN, 0, 1792},
                                           ExpiryCase{BRIEFSINN_KAMPFINFO_MISSION, 0, 7168},
                                           ExpiryCase{BRIEFSINN_HUNGERSNOT, 0, 0xFFFFFFFF}));

// list[1] is the older letter. Its type is overwritten with a value outside the known ones, and
// expiry ends the list before it, so only the newer letter stays linked.
TEST_F(MessageQueueTest, ExpiryCutsTheListAtAnUnknownType) {
    g_MessageQueue.Post(human0, Letter(BRIEFSINN_HUNGERSNOT));
    g_MessageQueue.Post(human0, Letter(BRIEFSINN_PEST));
    std::vector<uint16_t> list = Letters(human0);
    g_MessageQueue.GetMessage(list[1])->type = 200;
    g_MessageQueue.ExpireMessages(human0);
    EXPECT_EQ(Letters(human0), std::vector<uint16_t>{list[0]});
}

TEST_F(MessageQueueTest, TextBlocksAreCopiedByValue) {
    LetterBlocks blocks;
    const char* body = "The battle was won.";
    blocks.text.assign(body, body + std::strlen(body));
    // Each receiver gets his own copy of the text, and offset 12 of the letter holds its length,
    // here 19. Sharing one block would break the second letter as soon as the first is deleted.
    g_MessageQueue.Post(MESSAGE_TO_ALL, Letter(BRIEFSINN_SEESCHLACHTTEXT), &blocks);
    blocks.text.assign(3, 'x'); // the poster's own copy no longer matters
    const uint16_t a = Letters(human0).at(0);
    const uint16_t b = Letters(human2).at(0);
    EXPECT_EQ(Text(a), body);
    EXPECT_EQ(Text(b), body);
    EXPECT_EQ(g_MessageQueue.GetMessage(a)->U32(12), std::strlen(body));
    g_MessageQueue.Delete(human0, a);
    EXPECT_EQ(Text(b), body);
}

// Compact must leave each letter in one list only. Merchant 0's list keeps its three letters and
// loses the loop; merchant 2's list is cut after its own letter, before it runs into the letter
// already held by merchant 0.
TEST_F(MessageQueueTest, CompactCutsDoubleLinks) {
    for (int i = 0; i < 3; ++i)
        g_MessageQueue.Post(human0, Letter(BRIEFSINN_HUNGERSNOT));
    g_MessageQueue.Post(human2, Letter(BRIEFSINN_HUNGERSNOT));
    std::vector<uint16_t> list = Letters(human0);
    // The last letter loops back to the first; merchant 2's list also runs into merchant 0's.
    g_MessageQueue.GetMessage(list[2])->next = list[0];
    g_MessageQueue.GetMessage(Letters(human2)[0])->next = list[1];
    g_MessageQueue.Compact();
    EXPECT_EQ(Letters(human0), list);
    EXPECT_EQ(Letters(human2).size(), 1u);
}

TEST_F(MessageQueueTest, UnreadNoticesClearThePendingBitsOfTheNewestLetters) {
    for (int i = 0; i < 3; ++i)
        g_MessageQueue.Post(human0, Letter(BRIEFSINN_HUNGERSNOT));
    std::vector<uint16_t> list = Letters(human0);
    // The newest and the oldest letter get the bit while the middle one stays without it, so the
    // walk clears list[0] and ends before it reaches list[2].
    g_MessageQueue.GetMessage(list[0])->month |= LETTER_NOTICE_PENDING;
    g_MessageQueue.GetMessage(list[2])->month |= LETTER_NOTICE_PENDING;
    g_MessageQueue.ShowUnreadNotices(human0);
    EXPECT_FALSE(g_MessageQueue.GetMessage(list[0])->month & LETTER_NOTICE_PENDING);
    // The walk stops at the first letter without the bit.
    EXPECT_TRUE(g_MessageQueue.GetMessage(list[2])->month & LETTER_NOTICE_PENDING);
}

TEST_F(MessageQueueTest, SetLetterOptionsAndSuitorDeadlines) {
    const uint8_t options[8] = {1, 2, 3, 4, 5, 0, 1, 2};
    g_MessageQueue.SetLetterOptions(options, human2, 0x15);
    EXPECT_EQ(std::memcmp(g_World.merchants[human2].letterOptions, options, 8), 0);
    EXPECT_EQ(g_World.merchants[human2].letterOption9, 0x15);

    // The two suitor letters keep their deadline in different widths: 16 bits at offset 14 in the
    // first, one byte at offset 15 in the second. Closing must clear just that field, so the 3 at
    // offset 14 of the second letter has to survive.
    PlayerMessage first = Letter(BRIEFSINN_WERBER_1STBRIEF);
    first.SetU16(14, 77);
    PlayerMessage second = Letter(BRIEFSINN_WERBER_2NDBRIEF);
    second.SetU8(15, 9);
    second.SetU8(14, 3);
    g_MessageQueue.Post(human0, first);
    g_MessageQueue.Post(human0, second);
    g_MessageQueue.CloseSuitorLetters(g_World.merchants[human0].letterListHead);
    std::vector<uint16_t> list = Letters(human0);
    EXPECT_EQ(g_MessageQueue.GetMessage(list[0])->U8(15), 0);
    EXPECT_EQ(g_MessageQueue.GetMessage(list[0])->U8(14), 3);
    EXPECT_EQ(g_MessageQueue.GetMessage(list[1])->U16(14), 0);
}

TEST_F(MessageQueueTest, MissionTravellerAndMapLetters) {
    const uint16_t values[4] = {5, 6, 700, 8};
    g_MessageQueue.PostTravellerLetter(computer, 2, values); // no filter: even a computer merchant
    EXPECT_EQ(Letters(computer).size(), 1u);
    // The search value must match the first of the four posted values, which is 5, so 6 finds
    // nothing and gives -1. A match returns the third value, 700, and removes the letter.
    EXPECT_EQ(g_MessageQueue.TakeMissionTravellerLetter(computer, 2, 6), -1);
    EXPECT_EQ(g_MessageQueue.TakeMissionTravellerLetter(computer, 2, 5), 700);
    EXPECT_TRUE(Letters(computer).empty());

    g_World.merchants[human0].cash = 1000;
    g_MessageQueue.PostMapLetter(human0, 0, 84, 330);
    // Puts another letter in front of the map, so that the purchase below can be seen to move the
    // map back to the head of the list.
    g_MessageQueue.Post(human0, Letter(BRIEFSINN_HUNGERSNOT));
    const uint16_t map = Letters(human0)[1];
    EXPECT_EQ(g_MessageQueue.GetMessage(map)->type, BRIEFSINN_MISSIONSKARTENEU);
    // Buying turns the offered map into an owned one in the same slot: it takes 300 from the cash,
    // stores the pieces 0x11 at offset 10 and leaves the place at offsets 12 and 14 as it was.
    g_MessageQueue.BuyMissionMap(human0, map, 300, 0x11);
    EXPECT_EQ(g_World.merchants[human0].cash, 700);
    EXPECT_EQ(Letters(human0)[0], map);
    EXPECT_EQ(g_MessageQueue.GetMessage(map)->type, BRIEFSINN_MISSIONSKARTE);
    EXPECT_EQ(g_MessageQueue.GetMessage(map)->U16(10), 0x11);
    EXPECT_EQ(g_MessageQueue.GetMessage(map)->U16(12), 84);

    // The treasure at (84, 330) is found: the bought map of it is used up, a new map of it goes,
    // a map of another place stays.
    g_MessageQueue.PostMapLetter(human0, 0, 84, 330);
    g_MessageQueue.PostMapLetter(human0, 0, 114, 1500);
    g_MessageQueue.TreasureFound(human0, 0);
    std::vector<uint16_t> maps;
    for (uint16_t l : Letters(human0))
        if (g_MessageQueue.GetMessage(l)->type == BRIEFSINN_MISSIONSKARTENEU ||
            g_MessageQueue.GetMessage(l)->type == BRIEFSINN_MISSIONSKARTE)
            maps.push_back(l);
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(g_MessageQueue.GetMessage(maps[0])->U16(14), 1500);
    EXPECT_EQ(maps[1], map);
    // A used-up map keeps its nine piece bits and has all the bits above them set: 0x0011 | 0xFE00
    // = 0xFE11.
    EXPECT_EQ(g_MessageQueue.GetMessage(map)->U16(10), 0xFE11);
    uint16_t piece = 0;
    EXPECT_EQ(g_MessageQueue.FindMissionMap(human0, piece), maps[0]) << "a used-up map is not offered";
}

// Letters of every payload kind, in the general list and two merchants' lists, with a hole.
void BuildRichQueue(uint16_t human0, uint16_t human2) {
    LetterBlocks text;
    text.text = {'a', 'b', 'c', 0, 'd'};
    g_MessageQueue.Post(MESSAGE_TO_ALL, Letter(BRIEFSINN_MEISTERWAHL, 1), &text);
    LetterBlocks mission;
    const char body[] = "Title\0Body text\0";
    // sizeof counts the terminator the compiler adds, so the text is 17 bytes long: 5 + 1 + 9 + 1
    // and that last zero.
    mission.text.assign(body, body + sizeof body);
    mission.header[7] = 0x10; // valid until far ahead
    mission.header[8] = 0x34;
    mission.header[10] = 7;
    mission.header[13] = 2;
    g_MessageQueue.Post(human0, Letter(BRIEFSINN_MISSION_KNEIPENTYP, 2), &mission);
    g_MessageQueue.Post(human2, Letter(BRIEFSINN_MISSION_AMTLICH, 3), &mission);
    PlayerMessage plain = Letter(BRIEFSINN_HUNGERSNOT, 3);
    for (uint8_t i = 0; i < 8; ++i)
        plain.payload[i] = static_cast<uint8_t>(0xA0 + i);
    g_MessageQueue.Post(human2, plain);
    g_MessageQueue.Post(MESSAGE_TO_NEWS, Letter(BRIEFSINN_NEUESKONTOR, 1));
    g_MessageQueue.Post(MESSAGE_TO_NEWS, Letter(BRIEFSINN_PEST, 0));
    // The oldest letter of human2 is his copy of the one sent to all. Deleting it leaves a free
    // slot between used ones, so saving has to cope with a free list that runs through the middle
    // of the array.
    g_MessageQueue.Delete(human2, Letters(human2).back());
}

// Loading must rebuild lists, texts, mission headers and plain payloads so exactly that a second
// save gives the same bytes. Remaining being 0 shows that the reader took the whole block and
// would leave data after it untouched.
TEST_F(MessageQueueTest, SaveLoadSaveIsByteIdentical) {
    BuildRichQueue(human0, human2);
    const std::vector<uint8_t> first = SaveBytes();
    const std::vector<uint16_t> list0 = Letters(human0);
    const std::vector<uint16_t> list2 = Letters(human2);
    ByteReader in(first.data(), first.size());
    ASSERT_TRUE(g_MessageQueue.Load(in));
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(SaveBytes(), first);
    EXPECT_EQ(Letters(human0), list0);
    EXPECT_EQ(Text(list0[1]), std::string("abc\0d", 5));
    EXPECT_EQ(Text(list0[0]), std::string("Title\0Body text\0\0", 17));
    EXPECT_EQ(g_MessageQueue.GetMissionHeader(list0[0])[8], 0x34);
    EXPECT_EQ(g_MessageQueue.FindTavernMission(list0[0], 2), list0[0]);
    EXPECT_EQ(g_MessageQueue.GetMessage(list2[0])->payload[7], 0xA7);
}

// The version 1 header has 10 bytes: tag, capacity, free head and general head. The current one
// adds a 16-bit field at offset 10, which must come out as 0 when an older block is loaded and
// saved again.
TEST_F(MessageQueueTest, OlderBlockVersionsLoadWithoutTheFurtherField) {
    ByteWriter out;
    out.Put<uint32_t>(0xAFFE0001);
    out.Put<uint16_t>(2); // capacity
    out.Put<uint16_t>(1); // free head
    out.Put<uint16_t>(0); // general list
    PlayerMessage news = Letter(BRIEFSINN_PEST, 4);
    news.next = LETTER_NONE;
    PlayerMessage empty;
    // Slot 1 is the only free one. Its link equals the capacity of 2, an index outside the array,
    // and so ends the free list.
    empty.next = 2;
    for (const PlayerMessage& l : {news, empty}) {
        out.Put(l.day);
        out.Put(l.month);
        out.Put(l.year);
        out.Put(l.type);
        out.Put(l.subject);
        out.Put(l.next);
        out.PutBytes(l.payload, 8);
    }
    ByteReader in(out.Data().data(), out.Size());
    ASSERT_TRUE(g_MessageQueue.Load(in));
    EXPECT_EQ(g_MessageQueue.GetGeneralHead(), 0);
    EXPECT_EQ(g_MessageQueue.GetMessage(0)->subject, 4);
    std::vector<uint8_t> again = SaveBytes();
    EXPECT_EQ(again[0], 5); // written back in the current version, further field 0
    EXPECT_EQ(again[10], 0);
    EXPECT_EQ(again[11], 0);
}

TEST_F(MessageQueueTest, TruncatedAndCorruptBlocksFailAndChangeNothing) {
    BuildRichQueue(human0, human2);
    const std::vector<uint8_t> good = SaveBytes();
    const uint16_t generalHead = g_MessageQueue.GetGeneralHead();
    g_MessageQueue.Clear();
    g_MessageQueue.Post(human0, Letter(BRIEFSINN_PEST));
    const std::vector<uint8_t> before = SaveBytes();
    // Each proper prefix of a good block has to be refused. The loop stops one byte short of the
    // full size, which would load.
    for (size_t n = 0; n < good.size(); ++n) {
        ByteReader in(good.data(), n);
        ASSERT_FALSE(g_MessageQueue.Load(in)) << n;
    }
    auto spoiled = [&](size_t at, uint8_t v) {
        std::vector<uint8_t> b = good;
        b[at] = v;
        return b;
    };
    // Each entry changes one byte of a good block. The header takes 12 bytes and a letter record
    // 16, with its payload from offset 8, so the last entry hits the top byte of the length at
    // offset 12 of letter 0 and makes it at least 0x7F000000.
    const std::vector<std::vector<uint8_t>> bad = {
        spoiled(2, 0xFF),                              // wrong tag
        spoiled(0, 6),                                 // unknown version
        spoiled(5, 0xF0),                              // capacity beyond the data
        spoiled(6, static_cast<uint8_t>(generalHead)), // free list meets the general list
        spoiled(12 + 16 * 0 + 8 + 7, 0x7F),            // text length beyond the data
    };
    for (const auto& b : bad) {
        ByteReader in(b.data(), b.size());
        EXPECT_FALSE(g_MessageQueue.Load(in));
    }
    // Load must check everything before it replaces anything: after all the refused blocks the
    // queue still saves to the bytes it had before.
    EXPECT_EQ(SaveBytes(), before);
}

} // namespace

// ---- Answers and mission maps ----

TEST_F(MessageQueueTest, AnswersBuildTheirCommands) {
    // The letters lie in human0's list, but the local merchant is human2. The prince's loan
    // command below must name human2, which shows that the answering merchant comes from the
    // session and not from the list.
    g_Session.localMerchantIndex = human2;
    PlayerMessage offer = Letter(BRIEFSINN_SPIELERANGEBOTVON, 1);
    offer.SetU32(8, 0xCAFE1234u);
    offer.SetU16(12, 2);
    offer.SetU16(14, 0);
    g_MessageQueue.Post(human0, offer);
    // Each index is read right after its post, while the letter is still at the head. It stays
    // valid when later letters push it down the list.
    const uint16_t offerLetter = Letters(human0)[0];
    offer.type = BRIEFSINN_SPIELERANGEBOTAN;
    g_MessageQueue.Post(human0, offer);
    const uint16_t answeredLetter = Letters(human0)[0];
    PlayerMessage prince = Letter(BRIEFSINN_FUERST_KREDIT_FRAGE, 3);
    prince.SetU8(15, 42);
    g_MessageQueue.Post(human0, prince);
    const uint16_t princeLetter = Letters(human0)[0];
    PlayerMessage seizure = Letter(BRIEFSINN_KREDIT_PFAENDEN, 1);
    seizure.SetU16(10, 77);
    g_MessageQueue.Post(human0, seizure);
    const uint16_t seizureLetter = Letters(human0)[0];
    LetterBlocks mission;
    // Header bytes 8 and 9 form one 16-bit number with the low byte first, so 0x34 and 0x12 arrive
    // as 0x1234 in the mission command.
    mission.header[8] = 0x34;
    mission.header[9] = 0x12;
    mission.header[10] = 7;
    g_MessageQueue.Post(human0, Letter(BRIEFSINN_MISSION_AMTLICH, 2), &mission);
    const uint16_t missionLetter = Letters(human0)[0];
    g_MessageQueue.Post(human0, Letter(BRIEFSINN_HUNGERSNOT, 1));
    const uint16_t plainLetter = Letters(human0)[0];

    struct Case {
        uint16_t letter;
        int32_t choice;
        bool sent;
        uint32_t type;
        uint32_t params[4];
    };
    // The same offer gives different commands by letter type. For the received offer, choice 0
    // sends 0xFFFFFFFF as last parameter and choice 1 sends nothing; for the other type both
    // choices are sent, with the choice itself as last parameter. A letter that asks nothing and
    // LETTER_NONE build no command.
    const Case cases[] = {
        {offerLetter, 0, true, CMD_TRADE_OFFER_ANSWER, {0xCAFE1234u, 2, 0, 0xFFFFFFFFu}},
        {offerLetter, 1, false, 0, {}},
        {answeredLetter, 0, true, CMD_TRADE_OFFER_ANSWER, {0xCAFE1234u, 2, 0, 0}},
        {answeredLetter, 1, true, CMD_TRADE_OFFER_ANSWER, {0xCAFE1234u, 2, 0, 1}},
        {princeLetter, 0, true, CMD_PRINCE_LOAN_GRANT, {3, human2, 42, princeLetter}},
        {seizureLetter, 1, true, CMD_IMPOUND, {77, seizureLetter, 1, 0}},
        {missionLetter, 2, true, CMD_MISSION_ENTRY, {0x1234, 7, 2, missionLetter}},
        {plainLetter, 0, false, 0, {}},
        {LETTER_NONE, 0, false, 0, {}},
    };
    for (const Case& c : cases) {
        GameCommand cmd;
        ASSERT_EQ(g_MessageQueue.BuildAnswerCommand(c.letter, c.choice, cmd), c.sent) << c.letter;
        if (!c.sent) continue;
        EXPECT_EQ(cmd.type, c.type) << c.letter;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(cmd.params[i], c.params[i]) << c.letter << " param " << i;
    }
}

TEST_F(MessageQueueTest, SuitorAnswersCarryTheLettersValues) {
    g_Session.localMerchantIndex = human0;
    PlayerMessage first = Letter(BRIEFSINN_WERBER_1STBRIEF, 2);
    first.SetU8(8, 11);
    first.SetU8(10, 12);
    first.SetU16(12, 1500);
    first.SetU16(14, 45); // day of the year of the deadline, this year (today is day 40)
    g_MessageQueue.Post(human0, first);
    const uint16_t firstLetter = Letters(human0)[0];
    GameCommand c;
    ASSERT_TRUE(g_MessageQueue.BuildAnswerCommand(firstLetter, 0, c));
    EXPECT_EQ(c.type, CMD_MATCHMAKER_ANSWER);
    EXPECT_EQ(c.GetU16(4), 1500);
    EXPECT_EQ(c.GetU16(6), firstLetter);
    EXPECT_LT(c.GetByte(14), 4);
    EXPECT_EQ(c.GetByte(15), human0);
    EXPECT_EQ(c.GetByte(16), 2);
    EXPECT_EQ(c.GetByte(17), 11);
    EXPECT_EQ(c.GetByte(18), 12);
    // Byte 19 tells whether the answer is in time: day 45 is still ahead of day 40 and gives 1.
    // Once the deadline is day 39 the command is still built, but with 0.
    EXPECT_EQ(c.GetByte(19), 1);
    g_MessageQueue.GetMessage(firstLetter)->SetU16(14, 39); // the deadline has passed
    ASSERT_TRUE(g_MessageQueue.BuildAnswerCommand(firstLetter, 0, c));
    EXPECT_EQ(c.GetByte(19), 0);

    PlayerMessage proposal = Letter(BRIEFSINN_WERBER_2NDBRIEF, 2);
    // Payload byte i lies at letter offset 8 + i, so distinct values from 20 to 27 show which
    // offset each command byte was copied from; offset 14, for example, holds 26.
    for (uint8_t i = 0; i < 8; ++i)
        proposal.payload[i] = static_cast<uint8_t>(20 + i);
    g_MessageQueue.Post(human0, proposal);
    ASSERT_TRUE(g_MessageQueue.BuildAnswerCommand(Letters(human0)[0], 1, c));
    EXPECT_EQ(c.type, CMD_FIX_WEDDING);
    // The wedding tick lies 3584 ticks ahead plus 0 to 7 whole steps of 256. The draw is random,
    // so only its range and step can be checked.
    const uint32_t soonest = g_World.tick + 3584;
    EXPECT_GE(c.params[0], soonest);
    EXPECT_LE(c.params[0], soonest + 7 * 256);
    EXPECT_EQ((c.params[0] - soonest) % 256, 0u);
    EXPECT_GE(c.GetU16(8), 5110);
    EXPECT_LE(c.GetU16(8), 5110 + 8191);
    EXPECT_EQ(c.GetByte(11), 26);     // +14
    EXPECT_EQ(c.GetByte(12), 24);     // +12
    EXPECT_EQ(c.GetByte(13), 25);     // +13
    // The stored value is reduced to a valid town index: 23 % 4 = 3 with the four towns of the
    // set-up.
    EXPECT_EQ(c.GetByte(14), 23 % 4); // +11 within the towns
    EXPECT_EQ(c.GetByte(15), 22);     // +10
    EXPECT_LT(c.GetByte(16), 4);
    EXPECT_EQ(c.GetByte(17), human0);
}

// Each of the nine low bits is one piece of a map and 0x1FF is a complete one. The search returns
// a letter that still lacks a piece and sets piece to the bit of one missing piece; when it finds
// no letter, it resets piece to 0.
TEST_F(MessageQueueTest, FindMissionMapOffersAMissingPiece) {
    uint16_t piece = 99;
    EXPECT_EQ(g_MessageQueue.FindMissionMap(human0, piece), LETTER_NONE);
    EXPECT_EQ(piece, 0);
    g_MessageQueue.PostMapLetter(human0, 0x1FF, 1, 1); // a whole map is no longer offered
    EXPECT_EQ(g_MessageQueue.FindMissionMap(human0, piece), LETTER_NONE);
    g_MessageQueue.PostMapLetter(human0, 0x1FF & ~0x20, 2, 2);
    const uint16_t oneMissing = Letters(human0)[0];
    EXPECT_EQ(g_MessageQueue.FindMissionMap(human0, piece), oneMissing);
    EXPECT_EQ(piece, 0x20);
    g_MessageQueue.PostMapLetter(human0, 0, 3, 3);
    const uint16_t fresh = Letters(human0)[0];
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(g_MessageQueue.FindMissionMap(human0, piece), fresh);
        // With no piece owned, any of the nine may be offered, so the call is repeated and only
        // the form is checked: exactly one bit, at most 0x100. For 0x20, 0x20 & 0x1F is 0; a
        // two-bit value such as 0x30 would leave 0x20.
        EXPECT_TRUE(piece != 0 && (piece & (piece - 1)) == 0 && piece <= 0x100) << piece;
    }
    EXPECT_EQ(g_MessageQueue.FindMissionMap(99, piece), LETTER_NONE);
}
