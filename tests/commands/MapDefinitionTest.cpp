/*
 * Checks how a map definition is written to and read from its packed file, and what the standard
 * definition contains. Sample supplies a small filled definition and ExpectSame compares two of
 * them slot by slot. Image builds the unpacked bytes independently of Save, so Load can be tried
 * on layouts that Save would not produce, including damaged ones. The last tests need no file:
 * they look at the slots InitStandard fills and at the search for the next or previous selectable
 * town.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Rand.h"
#include "commands/ByteStream.h"
#include "commands/MapDefinition.h"
#include "commands/SaveGame.h"
#include "support/TempDir.h"

namespace {

class MapDefinitionTest : public ::testing::Test {
protected:
    // The framework builds a new fixture for each test, so every test has its own folder object.
    TempDir dir;
};

CMapDefinition Sample() {
    CMapDefinition d;
    d.count = 3;
    for (uint32_t i = 0; i < 3; ++i) {
        // Values differ between slots and arrays, so swapped arrays or a shifted offset would
        // show: A gets 0x100, 0x200, 0x400 and B gets 3, 6, 12.
        d.productionA[i] = 0x100u << i;
        d.productionB[i] = 0x3u << i;
        d.flags[i] = i == 1 ? 0x20 : 0xE0;
        d.townRecord[i] = static_cast<uint8_t>(10 + i);
        d.group[i] = static_cast<uint8_t>(i * 2);
    }
    // Names are indexed by town record, not by slot: slot 1 has record 11 and so is called Wisby.
    // No slot uses record 39, which shows that unused names are stored too.
    d.names[11] = "Wisby";
    d.names[39] = "Novgorod";
    return d;
}

void ExpectSame(const CMapDefinition& a, const CMapDefinition& b) {
    ASSERT_EQ(a.count, b.count);
    // The loop runs past count on purpose, so the unused slots must agree as well.
    for (uint32_t i = 0; i < MAP_SLOTS; ++i) {
        EXPECT_EQ(a.productionA[i], b.productionA[i]) << i;
        EXPECT_EQ(a.productionB[i], b.productionB[i]) << i;
        EXPECT_EQ(a.flags[i], b.flags[i]) << i;
        EXPECT_EQ(a.townRecord[i], b.townRecord[i]) << i;
        EXPECT_EQ(a.group[i], b.group[i]) << i;
        EXPECT_EQ(a.names[i], b.names[i]) << i;
    }
}

// The file image by hand, with or without the extension block.
std::vector<uint8_t> Image(const CMapDefinition& d, bool extension, uint32_t count) {
    ByteWriter out;
    out.Put(count);
    if (extension) {
        // The marker 0xAFFE follows the count directly, then a 16-bit length and that many bytes,
        // which a reader must step over to find the arrays.
        out.Put(uint16_t{0xAFFE});
        out.Put(uint16_t{5});
        out.PutBytes("extra", 5);
    }
    // The header keeps the count it was given, but the arrays stop at MAP_SLOTS, so a count of 41
    // can be written without reading past their end.
    uint32_t n = count > MAP_SLOTS ? MAP_SLOTS : count;
    for (uint32_t i = 0; i < n; ++i)
        out.Put(d.productionA[i]);
    for (uint32_t i = 0; i < n; ++i)
        out.Put(d.productionB[i]);
    out.PutBytes(d.flags, n);
    out.PutBytes(d.townRecord, n);
    out.PutBytes(d.group, n);
    // All names are written whatever the count is, each with its closing zero, hence size() + 1.
    for (const std::string& s : d.names)
        out.PutBytes(s.c_str(), s.size() + 1);
    return out.Data();
}

TEST_F(MapDefinitionTest, SaveAndLoadRoundTrip) {
    CMapDefinition d = Sample();
    ASSERT_TRUE(d.Save("north"));
    CMapDefinition r;
    ASSERT_TRUE(r.Load("north"));
    ExpectSame(d, r);
    EXPECT_EQ(r.GetTownName(1), "Wisby");
    EXPECT_EQ(r.GetTownName(7), ""); // past the count: slot 0's record
}

TEST_F(MapDefinitionTest, ExtensionBlockIsSkipped) {
    CMapDefinition d = Sample();
    ASSERT_TRUE(WritePackedFile(CMapDefinition::GetPath("ext"), Image(d, true, 3)));
    CMapDefinition r;
    ASSERT_TRUE(r.Load("ext"));
    ExpectSame(d, r);
}

TEST_F(MapDefinitionTest, BadFilesChangeNothing) {
    CMapDefinition d = Sample();
    std::vector<uint8_t> good = Image(d, false, 3);
    std::vector<uint8_t> badRecord = good;
    // The offset is 4 bytes of count, 24 for two arrays of three 32-bit masks, and 3 flag bytes,
    // so byte 31. The highest valid record is 39.
    badRecord[4 + 24 + 3] = 40; // town record of slot 0 in the record bytes
    std::vector<uint8_t> noTerminator = good;
    // The last byte of the image is the closing zero of the last name.
    noTerminator.pop_back();
    std::vector<uint8_t> longName = Image(d, false, 3);
    {
        CMapDefinition l = d;
        l.names[5] = std::string(60, 'x');
        longName = Image(l, false, 3);
    }
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    };
    // The 20-byte image ends inside the second mask array: 4 bytes of count, 12 for A and only one
    // of B's three entries.
    const std::vector<Case> cases = {
        {"count above 40", Image(d, false, 41)},
        {"record out of range", badRecord},
        {"unterminated name", noTerminator},
        {"name too long", longName},
        {"truncated arrays", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WritePackedFile(CMapDefinition::GetPath("bad"), c.image)) << c.what;
        CMapDefinition r = Sample();
        // Most of these images also carry a count of 3, so the count alone would not reveal a
        // partial load. Their name 0 is empty and would overwrite this one.
        r.names[0] = "kept";
        EXPECT_FALSE(r.Load("bad")) << c.what;
        EXPECT_EQ(r.names[0], "kept") << c.what;
        EXPECT_EQ(r.count, 3u) << c.what;
    }
    CMapDefinition r;
    EXPECT_FALSE(r.Load("missing"));
}

TEST_F(MapDefinitionTest, CountAboveFortyIsSavedAsForty) {
    CMapDefinition d;
    d.count = 55;
    // Save lowers a count that is too high, whereas Load refuses a file whose header has one.
    ASSERT_TRUE(d.Save("big"));
    CMapDefinition r;
    ASSERT_TRUE(r.Load("big"));
    EXPECT_EQ(r.count, 40u);
}

TEST_F(MapDefinitionTest, StandardDefinitionFlagsAndBudgets) {
    // InitStandard draws from this generator, so the seed is fixed here and set again before the
    // second run.
    crt::srand(12345);
    CMapDefinition d;
    d.InitStandard(22);
    EXPECT_EQ(d.count, 22u);
    for (uint32_t i = 0; i < MAP_SLOTS; ++i) {
        uint8_t expected = (i <= 8 || (i >= 16 && i <= 18))            ? 0xE0
                           : (i == 9 || i == 12 || i == 14 || i == 15) ? 0xA0
                                                                       : 0x20;
        EXPECT_EQ(d.flags[i], expected) << i;
        EXPECT_EQ(d.townRecord[i], i);
        // The group starts over after 20 slots: slot 19 has group 19, slot 20 has group 0.
        EXPECT_EQ(d.group[i], i % 20);
        // No town may have the same item in both masks.
        EXPECT_EQ(d.productionA[i] & d.productionB[i], 0u) << i;
        if (i >= 22) {
            EXPECT_EQ(d.productionA[i] | d.productionB[i], 0u) << i;
        }
    }
    // All towns are of kind 0: items 3 (4 in A), 5 (2 and 2) and 20 (1 and 2) among others.
    auto countBits = [&](const uint32_t* masks, uint32_t item) {
        uint32_t n = 0;
        // Item 3 sits in bit 0, so item 20 is bit 17. Slots from 22 on were found empty above and
        // need no counting.
        for (uint32_t i = 0; i < 22; ++i)
            n += (masks[i] >> (item - 3)) & 1;
        return n;
    };
    EXPECT_EQ(countBits(d.productionA, 3), 4u);
    EXPECT_EQ(countBits(d.productionA, 5), 2u);
    EXPECT_EQ(countBits(d.productionB, 5), 2u);
    EXPECT_EQ(countBits(d.productionB, 20), 2u);
    EXPECT_EQ(countBits(d.productionA, 4), 0u);
    EXPECT_EQ(countBits(d.productionB, 4), 0u);

    // The same seed gives the same world.
    crt::srand(12345);
    CMapDefinition again;
    again.InitStandard(22);
    ExpectSame(d, again);
}

TEST_F(MapDefinitionTest, SelectableTownsWrap) {
    CMapDefinition d;
    d.InitStandard(22);
    EXPECT_EQ(d.NextSelectableTown(21), 0u);
    // Slots 9 to 15 are passed over: their flags are 0xA0 or 0x20, while 0 to 8 and 16 to 18 have
    // 0xE0. Going back from 0 wraps to 21 and stops at 18 for the same reason.
    EXPECT_EQ(d.NextSelectableTown(8), 16u);
    EXPECT_EQ(d.PrevSelectableTown(16), 8u);
    EXPECT_EQ(d.PrevSelectableTown(0), 18u);
    CMapDefinition empty;
    // With no selectable town the search must still end, and it returns the slot it was given.
    EXPECT_EQ(empty.NextSelectableTown(3), 3u);
}

} // namespace
