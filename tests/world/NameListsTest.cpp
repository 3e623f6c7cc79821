/*
 * Checks how the global name lists load person, ship and town names from text files, hand them out
 * by index, take added names and survive saving and loading. The fixture writes small lists under
 * scripts/ and loads them, and its tests all work on the one g_NameLists, which is therefore reset
 * before and after each of them. Expected indices follow from the fixture's counts: 10 men, 8
 * women, 14 families and 6 ships put the first added entries at 10, 8, 14 and 6. One test bypasses
 * the fixture and runs the load over the real data files.
 */
#include <gtest/gtest.h>

#include <set>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "2DLib/CurrentArchive.h"
#include "2DLib/IniCache.h"
#include "commands/ByteStream.h"
#include "support/TempDir.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"
#include "world/WorldTestSupport.h"

namespace {

// The separator also follows the last entry, so Lines("Town", 40) yields 40 complete lines, Town0
// to Town39. The default CRLF gives the town file two-character line ends, while the other lists
// use a bare newline.
std::string Lines(const std::string& prefix, int n, const char* sep = "\r\n") {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += prefix + std::to_string(i) + sep;
    return s;
}

std::string Letters(const std::string& prefix, int n) {
    // Names may not hold digits: letters stand for the number.
    std::string s;
    // Two letters encode the index in base 26, so 3 gives "Ad" and 27 would give "Bb". That is why
    // first name 3 is expected to be "ManAd"; the scheme holds up to 675.
    for (int i = 0; i < n; ++i)
        s += prefix + static_cast<char>('A' + i / 26) + static_cast<char>('a' + i % 26) + "\n";
    return s;
}

class NameListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetCurrentArchiveHandle(0);
        ResetWorldSingletons();
        g_IniCache.Clear();
        g_NameLists.Reset();
        TempDir::Write("scripts/Namen_eng.ini",
                       "[PERSONENNAMEN]\nMaennernamen=10\nFrauennamen=8\nFamiliennamen=12\n"
                       "Piratennamen=2\nSchiffsnamen=6\n");
        TempDir::Write("scripts/NamenMaenner.txt", Letters("Man", 10));
        TempDir::Write("scripts/NamenFrauen.txt", Letters("Woman", 8));
        TempDir::Write("scripts/NamenFamilien.txt", Letters("Family", 12) + "Pirate Aa\nPirate Ab\n");
        TempDir::Write("scripts/NamenSchiffe_eng.txt",
                       "Seaswan\n\n\nAdler der See\nRose\nGull\nStar\nWave\n");
        TempDir::Write("scripts/NamenStaedte_eng.txt",
                       Lines("Town", 40) + Lines("Second", 40) + Lines("Third", 40));
        g_NameLists.LoadAll();
    }
    void TearDown() override {
        g_NameLists.Reset();
        g_IniCache.Clear();
    }

    std::vector<uint8_t> Saved() {
        ByteWriter out;
        g_NameLists.Save(out);
        return out.Data();
    }

    TempDir dir;
};

TEST_F(NameListsTest, ReadsCountsAndNamesInTheFileFormats) {
    EXPECT_EQ(g_NameLists.maleCount, 10);
    EXPECT_EQ(g_NameLists.femaleCount, 8);
    EXPECT_EQ(g_NameLists.familyCount, 12);
    EXPECT_EQ(g_NameLists.familyTotal, 14);
    EXPECT_EQ(g_NameLists.shipCount, 6);
    EXPECT_STREQ(g_NameLists.GetFirstName(3), "ManAd");
    // Bit 7 of a first-name index selects the women's list and the low seven bits the entry: 0x85
    // is woman 5, "WomanAf".
    EXPECT_STREQ(g_NameLists.GetFirstName(0x85), "WomanAf");
    EXPECT_STREQ(g_NameLists.GetFamilyName(13), "Pirate Ab");
    // Runs of separators between names count once; blanks inside a name stay.
    EXPECT_STREQ(g_NameLists.GetShipName(1), "Adler der See");
    EXPECT_STREQ(g_NameLists.GetShipName(5), "Wave");
    EXPECT_STREQ(g_NameLists.townNameOf[7], "Town7");
    EXPECT_STREQ(g_NameLists.townSecondTextOf[7], "Second7");
    EXPECT_STREQ(g_NameLists.townThirdTextOf[39], "Third39");
}

TEST_F(NameListsTest, IndicesBeyondTheListsFallBack) {
    struct Case {
        uint8_t index;
        const char* expected;
    };
    // Each person list is followed by 20 slots for added names. With 10 men, 10 to 29 are valid
    // and 30 falls back to name 0; with 8 women the first index past the slots is 28.
    const Case cases[] = {
        {static_cast<uint8_t>(10 + 20), "ManAa"},     // past the added slots
        {static_cast<uint8_t>(0x80 | 28), "WomanAa"}, // likewise for the women
        {static_cast<uint8_t>(10 + 19), ""},          // an added slot, still empty
    };
    for (const Case& c : cases)
        EXPECT_STREQ(g_NameLists.GetFirstName(c.index), c.expected) << int(c.index);
    EXPECT_STREQ(g_NameLists.GetFamilyName(14 + 20), "FamilyAa");
    // Ship fallbacks count down from 0x7FFF: the value itself is "snaikka", 2 below it "cog" and 3
    // below it "hulk". Bit 15 makes no difference, so 0xFFFF and 0x7FFF read alike.
    EXPECT_STREQ(g_NameLists.GetShipName(0xFFFD), "cog");
    EXPECT_STREQ(g_NameLists.GetShipName(0xFFFF), "snaikka");
    EXPECT_STREQ(g_NameLists.GetShipName(0x7FFF), "snaikka");
    EXPECT_STREQ(g_NameLists.GetShipName(0x7FFC), "hulk");
}

TEST_F(NameListsTest, ShortAndMissingListsGiveEmptyNames) {
    g_NameLists.Reset();
    g_IniCache.Clear();
    std::filesystem::remove("scripts/NamenFrauen.txt");
    std::filesystem::remove("scripts/NamenStaedte_eng.txt");
    TempDir::Write("scripts/NamenMaenner.txt", "Onlyone\n");
    g_NameLists.LoadAll();
    EXPECT_STREQ(g_NameLists.GetFirstName(0), "Onlyone");
    // A short list's missing names point at its first name's start.
    EXPECT_STREQ(g_NameLists.GetFirstName(5), "Onlyone");
    EXPECT_STREQ(g_NameLists.GetFirstName(0x83), "");
    EXPECT_EQ(g_NameLists.townNameOf[0], nullptr);
    EXPECT_TRUE(g_NameLists.townPool.empty());
    // The next load tries the town file again.
    TempDir::Write("scripts/NamenStaedte_eng.txt", Lines("Town", 40));
    g_NameLists.LoadAll();
    EXPECT_STREQ(g_NameLists.townNameOf[3], "Town3");
    EXPECT_STREQ(g_NameLists.townSecondTextOf[3], "");
}

TEST_F(NameListsTest, AddedPersonNamesGrowInChunksAndStopAtTheirSlot) {
    uint8_t first = 0, family = 0;
    // The third argument picks the added slot and the last one the sex: slot 3 for a woman becomes
    // 8 + 3 with bit 7 set, 0x8B, and the family index is 14 + 3 = 17.
    g_NameLists.AddPersonName(first, family, 3, false);
    EXPECT_EQ(first, (8 + 3) | 0x80);
    EXPECT_EQ(family, 14 + 3);
    g_NameLists.AppendToPersonName(NAMELIST_FEMALE, first, "Adelheid von");
    // The first chunk has 12 characters and the name stops at 23, so 11 of these 14 fit, up to and
    // including the blank before "und". The third chunk then finds the slot full and adds nothing.
    g_NameLists.AppendToPersonName(NAMELIST_FEMALE, first, " der Trave und");
    g_NameLists.AppendToPersonName(NAMELIST_FEMALE, first, " Elbe");
    EXPECT_STREQ(g_NameLists.GetFirstName(first), "Adelheid von der Trave ");
    EXPECT_EQ(std::strlen(g_NameLists.GetFirstName(first)), 23u);
    // The next slot is untouched.
    EXPECT_STREQ(g_NameLists.GetFirstName(first + 1), "");
    // Loaded names and other lists are not written.
    g_NameLists.AppendToPersonName(NAMELIST_MALE, 2, "xyz");
    g_NameLists.AppendToPersonName(7, 12, "xyz");
    EXPECT_STREQ(g_NameLists.GetFirstName(2), "ManAc");
    EXPECT_STREQ(g_NameLists.GetFirstName(3), "ManAd");
}

TEST_F(NameListsTest, ReceivedNamesCannotCarryMarkup) {
    uint8_t first = 0, family = 0;
    g_NameLists.AddPersonName(first, family, 0, true);
    g_NameLists.AppendToPersonName(NAMELIST_FAMILY, family, "Evil\\cName\n");
    EXPECT_STREQ(g_NameLists.GetFamilyName(family), "Evil/cName ");
    uint16_t ship = 0;
    g_NameLists.FindOrAddShipName("\\lBad", ship);
    EXPECT_STREQ(g_NameLists.GetShipName(ship), "/lBad");
    g_NameLists.SetTownName(4, "Rome\\x");
    EXPECT_STREQ(g_NameLists.townNames[4], "Rome/x");
}

TEST_F(NameListsTest, ShipNamesAreFoundAddedAndExtended) {
    uint16_t index = 0;
    g_NameLists.FindOrAddShipName("Rose", index);
    EXPECT_EQ(index, 2);
    // lastShipNameAdded tells whether the last lookup appended an entry: 0 for a name that was
    // found, 1 for a new one, which lands at index 6, right behind the 6 loaded names.
    EXPECT_EQ(g_NameLists.lastShipNameAdded, 0);
    g_NameLists.FindOrAddShipName("Morning Glory", index);
    EXPECT_EQ(index, 6);
    EXPECT_EQ(g_NameLists.lastShipNameAdded, 1);
    EXPECT_TRUE(g_NameLists.AppendToAddedShipName(" of Lynn", index));
    EXPECT_STREQ(g_NameLists.GetShipName(6), "Morning Glory of Lynn");
    uint16_t again = 0;
    // The extended name is found as a whole, and this lookup clears the added flag. From here on
    // index 6 can no longer be extended, although it was the last entry added.
    g_NameLists.FindOrAddShipName("Morning Glory of Lynn", again);
    EXPECT_EQ(again, 6);
    EXPECT_EQ(g_NameLists.lastShipNameAdded, 0);
    // Only the name just added may grow.
    EXPECT_FALSE(g_NameLists.AppendToAddedShipName("x", 6));
    EXPECT_FALSE(g_NameLists.AppendToAddedShipName("x", 2));
    // A ship name never passes its limit, however many chunks arrive.
    g_NameLists.FindOrAddShipName("Long", index);
    for (int i = 0; i < 20; ++i)
        g_NameLists.AppendToAddedShipName("abcdefghijkl", index);
    EXPECT_EQ(std::strlen(g_NameLists.GetShipName(index)), NAME_MAX_SHIP_NAME);
}

TEST_F(NameListsTest, AddedShipNamesAreBoundedInCount) {
    uint16_t index = 0;
    char name[16];
    for (uint32_t i = 0; i < NAME_MAX_ADDED_SHIPS; ++i) {
        // Each name must be new, since a repeated one would be found instead of added and the
        // total would fall short. The three letters spell i in base 26: 27 gives "SAbb", 700 gives
        // "SBay".
        std::snprintf(name, sizeof name, "S%c%c%c", 'A' + i / 676, 'a' + (i / 26) % 26, 'a' + i % 26);
        g_NameLists.FindOrAddShipName(name, index);
    }
    EXPECT_EQ(g_NameLists.shipTotal, g_NameLists.shipCount + NAME_MAX_ADDED_SHIPS);
    g_NameLists.FindOrAddShipName("One Too Many", index);
    EXPECT_EQ(index, 0x7FFF);
    EXPECT_EQ(g_NameLists.shipTotal, g_NameLists.shipCount + NAME_MAX_ADDED_SHIPS);
}

TEST_F(NameListsTest, ResolveShipNameConvertsOldSlotsAndAddsNewNames) {
    char text[48] = "Nepumuk";
    uint16_t index = 301;
    // With the last argument true the index decides and the text is overwritten: 301 becomes
    // loaded name 2 and "Nepumuk" turns into "Rose". An index with no counterpart, such as 400,
    // ends as 0x7FFF minus the third argument, with the stock name copied into text.
    g_NameLists.ResolveShipName(index, text, 1, true);
    EXPECT_EQ(index, 2);
    EXPECT_STREQ(text, "Rose");
    std::strcpy(text, "Somebody");
    index = 400;
    g_NameLists.ResolveShipName(index, text, 2, true);
    EXPECT_EQ(index, 0x7FFF - 2);
    EXPECT_STREQ(text, "cog");
    // Not converting: a text that differs from its index is looked up, then added.
    std::strcpy(text, "Gull");
    index = 0;
    g_NameLists.ResolveShipName(index, text, 0, false);
    EXPECT_EQ(index, 3);
    std::strcpy(text, "Brand New");
    g_NameLists.ResolveShipName(index, text, 0, false);
    EXPECT_STREQ(g_NameLists.GetShipName(index), "Brand New");
    std::strcpy(text, "A name far too long to be kept as it is");
    g_NameLists.ResolveShipName(index, text, 3, false);
    EXPECT_EQ(index, 0x7FFF - 3);
    EXPECT_STREQ(text, "hulk");
}

TEST_F(NameListsTest, RenamedTownsReturnToTheirLineOnReload) {
    g_World.townLetters[5] = 2;
    g_NameLists.SetTownName(2, "Newtown");
    EXPECT_STREQ(g_NameLists.townNameOf[5], "Newtown");
    EXPECT_STREQ(g_NameLists.townSecondTextOf[5], "Second2");
    EXPECT_STREQ(g_NameLists.townNames[2], "Newtown");
    g_NameLists.SetTownName(40, "Ignored");
    g_NameLists.LoadAll();
    EXPECT_STREQ(g_NameLists.townNames[2], "Town2");
    EXPECT_EQ(g_NameLists.renamedTowns[2], nullptr);
    g_NameLists.BindTownSlot(5, 2);
    EXPECT_EQ(g_NameLists.FindTownNameSlot(2), 5);
    EXPECT_EQ(g_NameLists.FindTownNameSlot(40), 255);
}

TEST_F(NameListsTest, SaveWithoutAdditionsEndsWithTwoZeroWords) {
    std::vector<uint8_t> bytes = Saved();
    ASSERT_EQ(bytes.size(), g_NameLists.GetSaveSize());
    // The size adds up as 40 placeholders of 2 bytes (80), three person lists of 20 empty slots
    // plus a '#' (63), and two 16-bit words for the ship name count and the pool length (4): 147
    // bytes.
    ASSERT_EQ(bytes.size(), 87u + 60u);
    EXPECT_EQ(bytes[0], 'A');
    EXPECT_EQ(bytes[1], 0);
    const std::vector<uint8_t> tail(bytes.end() - 5, bytes.end());
    EXPECT_EQ(tail, (std::vector<uint8_t>{'#', 0, 0, 0, 0}));
}

TEST_F(NameListsTest, AddedNamesSurviveASaveAndAReload) {
    uint8_t first = 0, family = 0;
    g_NameLists.AddPersonName(first, family, 1, true);
    g_NameLists.AppendToPersonName(NAMELIST_MALE, first, "Hinrich");
    g_NameLists.AppendToPersonName(NAMELIST_FAMILY, family, "Castorp");
    uint16_t a = 0, b = 0;
    g_NameLists.FindOrAddShipName("First Added", a);
    g_NameLists.FindOrAddShipName("Second", b);
    std::vector<uint8_t> bytes = Saved();
    ASSERT_EQ(bytes.size(), g_NameLists.GetSaveSize());

    g_NameLists.LoadAll(); // drops the added ship names, keeps the person slots
    EXPECT_EQ(g_NameLists.shipTotal, g_NameLists.shipCount);
    // The slot now reads "HinrichXX", so the "Hinrich" expected below shows that Load replaces the
    // text instead of appending to it or leaving it.
    g_NameLists.AppendToPersonName(NAMELIST_MALE, first, "XX");
    ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(g_NameLists.Load(in));
    EXPECT_EQ(in.Position(), bytes.size());
    EXPECT_STREQ(g_NameLists.GetFirstName(first), "Hinrich");
    EXPECT_STREQ(g_NameLists.GetFamilyName(family), "Castorp");
    EXPECT_STREQ(g_NameLists.GetShipName(a), "First Added");
    EXPECT_STREQ(g_NameLists.GetShipName(b), "Second");
    EXPECT_EQ(Saved(), bytes);
    // Names keep being added behind the loaded ones.
    uint16_t c = 0;
    g_NameLists.FindOrAddShipName("Third", c);
    EXPECT_EQ(c, b + 1);
    EXPECT_STREQ(g_NameLists.GetShipName(b), "Second");
}

TEST_F(NameListsTest, HostileSaveBlocksAreRefusedAndChangeNothing) {
    uint16_t a = 0;
    g_NameLists.FindOrAddShipName("Kept", a);
    const std::vector<uint8_t> good = Saved();
    const std::vector<uint8_t> before = good;

    // Each damaged block must fail as a whole. Comparing a fresh save with the one taken before
    // shows whether a refused load altered anything, including lists that were read before the
    // error was met.
    auto refuse = [&](std::vector<uint8_t> bytes, const char* what) {
        ByteReader in(bytes.data(), bytes.size());
        EXPECT_FALSE(g_NameLists.Load(in)) << what;
        EXPECT_EQ(Saved(), before) << what;
    };
    refuse(std::vector<uint8_t>(good.begin(), good.begin() + 50), "cut in the placeholders");
    refuse(std::vector<uint8_t>(good.begin(), good.end() - 2), "cut in the ship names");
    std::vector<uint8_t> noMark = good;
    // The placeholders take 80 bytes and the 20 empty male slots 20 more, so the list's closing
    // mark sits at offset 100.
    noMark[80 + 20] = 'x'; // the first '#' of the male names
    refuse(noMark, "missing list mark");
    std::vector<uint8_t> tooMany = good;
    // The block ends with the 16-bit name count, the 16-bit pool length and the 5 pool bytes of
    // "Kept", so the count starts 9 bytes before the end.
    size_t countAt = good.size() - 4 - 5; // n, L, then "Kept\0"
    tooMany[countAt] = 0xFF;
    tooMany[countAt + 1] = 0xFF;
    refuse(tooMany, "absurd name count");
    std::vector<uint8_t> shortPool = good;
    shortPool[countAt + 2] = 0;
    shortPool[countAt + 3] = 0;
    refuse(shortPool, "more names than stored bytes");
}

TEST_F(NameListsTest, LoadedNamesAreCutAndCleaned) {
    ByteWriter out;
    for (int i = 0; i < 40; ++i) {
        out.Put(uint8_t{'A'});
        out.Put(uint8_t{0});
    }
    const std::string longName(40, 'Q');
    for (int list = 0; list < 3; ++list) {
        out.PutBytes(longName.data(), longName.size());
        out.Put(uint8_t{0});
        for (int s = 1; s < 20; ++s)
            out.Put(uint8_t{0});
        out.Put(uint8_t{'#'});
    }
    // Two names, the second without its NUL and with markup.
    const char pool[] = {'O', 'k', 0, '\\', 'c', 'X'};
    out.Put(uint16_t{2});
    out.Put(uint16_t{sizeof pool});
    out.PutBytes(pool, sizeof pool);
    ByteReader in(out.Data().data(), out.Size());
    ASSERT_TRUE(g_NameLists.Load(in));
    EXPECT_EQ(std::string(g_NameLists.GetFirstName(10)), std::string(23, 'Q'));
    EXPECT_STREQ(g_NameLists.GetShipName(6), "Ok");
    // The end of the pool closes the last name in place of a NUL, and the backslash is replaced on
    // loading too. Index 8 lies past the 6 loaded and 2 added names and gets a stock name.
    EXPECT_STREQ(g_NameLists.GetShipName(7), "/cX");
    EXPECT_STREQ(g_NameLists.GetShipName(8), "hulk");
}

TEST(NameListsDataTest, TheShippedListsFillEveryIndex) {
    TempDir dir;
    SetCurrentArchiveHandle(0);
    g_IniCache.Clear();
    g_NameLists.Reset();
    const std::filesystem::path source = std::filesystem::path(KORVADINE_DATA_DIR) / "scripts";
    std::filesystem::create_directories("scripts");
    for (const char* f : {"Namen_eng.ini", "NamenMaenner.txt", "NamenFrauen.txt", "NamenFamilien.txt",
                          "NamenSchiffe_eng.txt", "NamenStaedte_eng.txt"})
        std::filesystem::copy_file(source / f, std::filesystem::path("scripts") / f);
    g_NameLists.LoadAll();
    ASSERT_GT(g_NameLists.maleCount, 0);
    ASSERT_LE(g_NameLists.maleCount, NAME_MAX_FIRST_NAMES);
    ASSERT_LE(g_NameLists.familyTotal, NAME_MAX_FAMILY_TOTAL);
    for (uint32_t i = 0; i < g_NameLists.maleCount; ++i)
        EXPECT_GT(std::strlen(g_NameLists.GetFirstName(static_cast<uint8_t>(i))), 1u) << i;
    for (uint32_t i = 0; i < g_NameLists.femaleCount; ++i)
        EXPECT_GT(std::strlen(g_NameLists.GetFirstName(static_cast<uint8_t>(0x80 | i))), 1u) << i;
    for (uint32_t i = 0; i < g_NameLists.familyTotal; ++i)
        EXPECT_GT(std::strlen(g_NameLists.GetFamilyName(static_cast<uint8_t>(i))), 1u) << i;
    std::vector<std::string> ships;
    for (uint16_t i = 0; i < g_NameLists.shipCount; ++i) {
        ships.emplace_back(g_NameLists.GetShipName(i));
        EXPECT_GT(ships.back().size(), 1u) << i;
    }
    EXPECT_GE(ships.size(), 300u);
    // The names old games carried in their added slots sit where the conversion expects them.
    EXPECT_EQ(ships[2], "Adler der See");
    EXPECT_EQ(ships[163], "Morgengru\xDF");
    EXPECT_EQ(ships[292], "Willeharm");
    // Each town has its name, its guild's and its tavern's; no two taverns share a name.
    std::set<std::string> taverns;
    for (uint32_t t = 0; t < NAME_TOWN_SLOTS; ++t) {
        ASSERT_NE(g_NameLists.townNameOf[t], nullptr);
        EXPECT_GT(std::strlen(g_NameLists.townNameOf[t]), 2u);
        EXPECT_GT(std::strlen(g_NameLists.townSecondTextOf[t]), 2u);
        EXPECT_GT(std::strlen(g_NameLists.townThirdTextOf[t]), 2u);
        // insert reports false in second when the text is already present. The set holds
        // std::string, so names are compared by content and not by pointer.
        EXPECT_TRUE(taverns.insert(g_NameLists.townThirdTextOf[t]).second) << g_NameLists.townThirdTextOf[t];
    }
    EXPECT_STREQ(g_NameLists.townSecondTextOf[0], "Guild of the Schonen Travellers");
    EXPECT_STREQ(g_NameLists.townThirdTextOf[0], "Golden Anchor");
    g_NameLists.Reset();
    g_IniCache.Clear();
}

} // namespace

namespace {
TEST_F(NameListsTest, AMerchantsNamesFollowHisSexAndHisSpousesTheOther) {
    CMerchant m;
    struct Row {
        uint8_t male;
        uint8_t first;
        uint8_t keptFirst;
        const char* firstText;
        uint8_t spouse;
        const char* spouseText;
    };
    // The merchant's own index gets bit 7 from his sex: 0x83 for a man is kept as 0x03, and 0x03
    // for a woman as 0x83. The spouse's stored bit is ignored and the opposite list is read, so
    // 0x02 and 0x82 both give "WomanAc" for a man's spouse.
    const Row rows[] = {
        {1, 0x83, 0x03, "ManAd", 0x02, "WomanAc"},
        {1, 0x03, 0x03, "ManAd", 0x82, "WomanAc"},
        {0, 0x03, 0x83, "WomanAd", 0x85, "ManAf"},
        {0, 0x81, 0x81, "WomanAb", 0x05, "ManAf"},
    };
    for (const Row& r : rows) {
        m.male = r.male;
        m.firstName = r.first;
        m.familyName = 2;
        m.spouseFirstName = r.spouse;
        m.UpdateFirstName();
        m.UpdateFamilyName();
        EXPECT_EQ(m.firstName, r.keptFirst);
        EXPECT_STREQ(m.firstNameText, r.firstText);
        EXPECT_STREQ(m.familyNameText, "FamilyAc");
        // The guild's screens read the spouse's name while they draw: the reading leaves the
        // stored name as the family's letter set it.
        const CMerchant& shown = m;
        // GetFirstNameText returns the spouse's name, while the merchant's own is in
        // firstNameText. Calling through a const reference also makes the build fail if the method
        // stops being const.
        EXPECT_STREQ(shown.GetFirstNameText(), r.spouseText);
        EXPECT_EQ(m.spouseFirstName, r.spouse);
    }
    // Without a spouse there is no name, and the marker stays.
    m.spouseFirstName = 255;
    EXPECT_STREQ(m.GetFirstNameText(), "");
    EXPECT_EQ(m.spouseFirstName, 255);
}
} // namespace
