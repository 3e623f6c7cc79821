/*
 * Checks how a display mode table turns text values into mode states and then keeps a resolution
 * and depth position on a working mode. The tests write registry.ini, let the table read it, and
 * step, clamp or query the table. Row numbers combine both positions as resolution + 3 * depth:
 * rows 0 to 2 are the 16-bit modes and rows 3 to 5 the 32-bit ones. The states must be known
 * before a position can be chosen, so reading or setting them comes before clamping and stepping.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "2DLib/DisplayModeTable.h"
#include "2DLib/Drawable.h"
#include "2DLib/ScreenList.h"
#include "support/TempDir.h"

namespace {

// Middle resolution of the table, found at rows 1 and 4. The value lines in the tests must spell
// this size, or those rows stay untested.
constexpr VariantSize kMode1 = {1920, 1200};

// Stubs out loading and saving, so the tests need no image files. The enabled flag and the state
// they check come from CDrawable.
class Button : public CDrawable {
public:
    bool Load(const char*, int32_t) override { return true; }
    bool Save(const char*) override { return true; }
};

// Reads in binary mode so that line ends are compared byte for byte. A file that cannot be opened
// gives an empty string.
std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Puts the values under the key that ReadRegistry searches. The text has to agree with
// kRegistryKey, otherwise the table finds no values here.
std::string Registry(const std::string& values) {
    return "[SOFTWARE\\Orvanta\\Zolvarine 2]\n" + values;
}

class DisplayModeTableTest : public testing::Test {
protected:
    void TearDown() override { ResetScreenSystem(); }

    // A table whose states come from a registry.ini with the given values.
    static CDisplayModeTable FromRegistry(const std::string& values, VariantSize mode1 = kMode1) {
        // The file must exist with its values before ReadRegistry runs, because that call creates
        // an empty key when it finds none.
        TempDir::Write("registry.ini", Registry(values));
        CDisplayModeTable table(mode1);
        table.ReadRegistry();
        return table;
    }

    // As a member it is constructed before the test body and destroyed after TearDown, so the
    // files last for the whole test.
    TempDir dir;
};

} // namespace

TEST_F(DisplayModeTableTest, ReadsStatesAndAdapter) {
    CDisplayModeTable table = FromRegistry("800x600x16=OK\n1920x1200x16=INAVAILABLE\n1280x1024x16=UNTESTED\n"
                                           "800x600x32=ok\n1920x1200x32=OK\n1280x1024x32=fine\n"
                                           "Adapter=Software Renderer\n");
    // The names in the file select the row, for example 1280x1024x16 is resolution 2 at depth 0,
    // so row 2.
    EXPECT_EQ(table.GetModeState(0), CDisplayModeTable::kWorking);
    EXPECT_EQ(table.GetModeState(1), CDisplayModeTable::kUnavailable);
    EXPECT_EQ(table.GetModeState(2), CDisplayModeTable::kUntested);
    // The comparison is exact: lower case and other words are not states.
    EXPECT_EQ(table.GetModeState(3), CDisplayModeTable::kUntested);
    EXPECT_EQ(table.GetModeState(4), CDisplayModeTable::kWorking);
    EXPECT_EQ(table.GetModeState(5), CDisplayModeTable::kUntested);
    EXPECT_EQ(table.GetAdapterName(), "Software Renderer");
    EXPECT_TRUE(table.AnyStateKnown());
    // The first mode is row 0, 800x600x16, which the file marks as OK.
    EXPECT_TRUE(table.IsFirstModeOK());
}

TEST_F(DisplayModeTableTest, ModeOneIsTheVariantSize) {
    // The 1024 x 768 row of other builds is not one of this build's modes.
    CDisplayModeTable table =
        FromRegistry("1024x768x16=OK\n1366x768x16=INAVAILABLE\n1366x768x32=OK\n", VariantSize{1366, 768});
    // The size given to the constructor names rows 1 and 4. Had the 1024x768x16 line been taken
    // for row 1, the state here would be working.
    EXPECT_EQ(table.GetModeState(1), CDisplayModeTable::kUnavailable);
    EXPECT_EQ(table.GetModeState(4), CDisplayModeTable::kWorking);
    // The text keeps a literal %s after the tab, as a place for the caller to format something in.
    EXPECT_EQ(table.GetModeText(0), "800x600x16\t%s");
    EXPECT_EQ(table.GetModeText(1), "1366x768x16\t%s");
    EXPECT_EQ(table.GetModeText(5), "1280x1024x32\t%s");
    // Row 6 is one past the last row and gives empty text instead of reading beyond the table.
    EXPECT_EQ(table.GetModeText(6), "");
    int32_t w = 0, h = 0, d = 0;
    // Row 4 is 3 * 1 + 1: the second depth, 32 bits, and the middle resolution.
    ASSERT_TRUE(table.GetMode(4, &w, &h, &d));
    EXPECT_EQ(w, 1366);
    EXPECT_EQ(h, 768);
    EXPECT_EQ(d, 32);
    EXPECT_FALSE(table.GetMode(-1, &w, &h, &d));
}

TEST_F(DisplayModeTableTest, AMissingKeyIsCreatedEmptyAndChangesNothing) {
    // The text has no line end on purpose, so that adding the key must first finish the last line.
    // The OK value belongs to another key and must not count.
    TempDir::Write("registry.ini", "[SOFTWARE\\Other]\n800x600x16=OK");
    CDisplayModeTable table(kMode1);
    // No state is known yet, so Init reads the registry itself and thereby creates the key. Null
    // buttons are accepted.
    EXPECT_EQ(table.Init(nullptr, nullptr, nullptr, nullptr, 0, 0), 0);
    EXPECT_FALSE(table.AnyStateKnown());
    EXPECT_FALSE(table.IsFirstModeOK());
    EXPECT_EQ(table.GetAdapterName(), "");
    // The other key stays as it was, the new one follows it on a line of its own.
    EXPECT_EQ(ReadFile("registry.ini"),
              std::string("[SOFTWARE\\Other]\n800x600x16=OK\n[") + CDisplayModeTable::kRegistryKey + "]\n");
    // Once there it is only read.
    table.ReadRegistry();
    EXPECT_EQ(ReadFile("registry.ini"),
              std::string("[SOFTWARE\\Other]\n800x600x16=OK\n[") + CDisplayModeTable::kRegistryKey + "]\n");
    // Without the file the file is made, holding the empty key.
    std::filesystem::remove("registry.ini");
    table.ReadRegistry();
    EXPECT_EQ(ReadFile("registry.ini"), std::string("[") + CDisplayModeTable::kRegistryKey + "]\n");
    EXPECT_FALSE(table.AnyStateKnown());
}

TEST_F(DisplayModeTableTest, InitReadsRegistryOnlyWhenNothingIsKnown) {
    TempDir::Write("registry.ini", Registry("800x600x16=OK\n"));
    CDisplayModeTable table(kMode1);
    // This makes the states known before Init. The file marks just row 0 as OK, so the position 2,
    // 1 (row 5) can hold only on the states set here.
    table.SetAllStates(CDisplayModeTable::kWorking);
    table.Init(nullptr, nullptr, nullptr, nullptr, 2, 1);
    EXPECT_EQ(table.GetModeState(5), CDisplayModeTable::kWorking);
    EXPECT_EQ(table.GetResolution(), 2);
    EXPECT_EQ(table.GetDepth(), 1);
}

TEST_F(DisplayModeTableTest, ClampsToWorkingModes) {
    // The asked pair goes to Init and the second pair is where the table must end up. Init clamps
    // the resolution first and the depth second, which decides the result when a mode works in one
    // depth but not the other.
    struct Case {
        const char* values;
        int32_t askResolution, askDepth;
        int32_t resolution, depth;
    } cases[] = {
        // Only the two 16-bit low modes work: 1280 x 1024 x 32 gives the last working mode.
        {"800x600x16=OK\n1920x1200x16=OK\n", 2, 1, 1, 0},
        {"800x600x16=OK\n1920x1200x16=OK\n1280x1024x16=OK\n800x600x32=OK\n1920x1200x32=OK\n1280x1024x32=OK\n",
         7, 5, 2, 1},
        {"800x600x16=OK\n1920x1200x16=OK\n1280x1024x16=OK\n800x600x32=OK\n1920x1200x32=OK\n1280x1024x32=OK\n",
         -3, -1, 0, 0},
        // The asked resolution in the other depth.
        {"800x600x16=OK\n1920x1200x32=OK\n", 1, 1, 1, 1},
        // Clamping the depth after the resolution may move the resolution again.
        {"800x600x16=OK\n1920x1200x32=OK\n", 1, 0, 0, 0},
        // The asked depth at another resolution.
        {"800x600x16=OK\n1280x1024x32=OK\n", 0, 1, 2, 1},
        // Nothing works: the start position stays.
        {"800x600x16=INAVAILABLE\n", 2, 1, 0, 0},
    };
    for (const Case& c : cases) {
        CDisplayModeTable table = FromRegistry(c.values);
        // The states came from FromRegistry. For the fifth case, asking 1, 0 first finds row 1 not
        // working and moves to row 4, then asking depth 0 leads to row 0, so the result is 0, 0.
        table.Init(nullptr, nullptr, nullptr, nullptr, c.askResolution, c.askDepth);
        EXPECT_EQ(table.GetResolution(), c.resolution) << c.values << c.askResolution;
        EXPECT_EQ(table.GetDepth(), c.depth) << c.values << c.askResolution;
    }
    CDisplayModeTable other = FromRegistry("800x600x16=OK\n1920x1200x32=OK\n");
    other.Init(nullptr, nullptr, nullptr, nullptr, 0, 0);
    // Resolution 1 works at 32 bits alone, so clamping the resolution also moves the depth from 0
    // to 1.
    EXPECT_EQ(other.ClampResolution(1), 1);
    EXPECT_EQ(other.GetDepth(), 1);

    CDisplayModeTable all(kMode1);
    all.SetAllStates(CDisplayModeTable::kWorking);
    // With no mode ruled out, what remains is the cut to the ranges 0 to 2 and 0 to 1.
    EXPECT_EQ(all.ClampResolution(7), 2);
    EXPECT_EQ(all.ClampDepth(9), 1);
    EXPECT_EQ(all.ClampDepth(-9), 0);
}

TEST_F(DisplayModeTableTest, StepsSkipModesThatDoNotWork) {
    // Rows 0, 2 and 5 work. The first step up from row 0 passes row 1 and lands on row 2, and a
    // second step finds nothing higher and stays.
    CDisplayModeTable table = FromRegistry("800x600x16=OK\n1280x1024x16=OK\n1280x1024x32=OK\n");
    table.Init(nullptr, nullptr, nullptr, nullptr, 0, 0);
    EXPECT_EQ(table.NextResolution(), 2);
    EXPECT_EQ(table.NextResolution(), 2);
    EXPECT_EQ(table.NextDepth(), 1);
    EXPECT_EQ(table.GetResolution(), 2);
    EXPECT_EQ(table.NextDepth(), 1);
    // Back at 800 x 600 only 16 bits work: the depth follows the resolution.
    EXPECT_EQ(table.PrevResolution(), 0);
    EXPECT_EQ(table.GetDepth(), 0);
    EXPECT_EQ(table.PrevResolution(), 0);
    EXPECT_EQ(table.PrevDepth(), 0);
    // Row 3 does not work, so the step to 32 bits takes the resolution along to row 5. The step
    // back finds row 2 working and keeps resolution 2.
    EXPECT_EQ(table.NextDepth(), 1);
    EXPECT_EQ(table.GetResolution(), 2);
    EXPECT_EQ(table.PrevDepth(), 0);
    EXPECT_EQ(table.GetResolution(), 2);
}

TEST_F(DisplayModeTableTest, ButtonsFollowTheWorkingNeighbours) {
    CDisplayModeTable table = FromRegistry("800x600x16=OK\n1920x1200x16=OK\n800x600x32=OK\n");
    // The table holds on to these pointers: later steps switch the buttons without being given
    // them again, so the buttons must outlive the stepping.
    Button lowerRes, higherRes, lowerDepth, higherDepth;
    table.Init(&lowerRes, &higherRes, &lowerDepth, &higherDepth, 0, 0);
    EXPECT_FALSE(lowerRes.IsEnabled());
    EXPECT_TRUE(higherRes.IsEnabled());
    EXPECT_FALSE(lowerDepth.IsEnabled());
    EXPECT_TRUE(higherDepth.IsEnabled());

    // At the highest working resolution the higher-resolution button is off.
    table.NextResolution();
    EXPECT_EQ(table.GetResolution(), 1);
    EXPECT_TRUE(lowerRes.IsEnabled());
    EXPECT_FALSE(higherRes.IsEnabled());
    // Row 4 does not work, yet the button stays on because row 3 offers 32 bits at another
    // resolution. The next step goes there and drops the resolution to 0.
    EXPECT_TRUE(higherDepth.IsEnabled());

    table.NextDepth();
    EXPECT_EQ(table.GetDepth(), 1);
    EXPECT_EQ(table.GetResolution(), 0);
    EXPECT_TRUE(lowerDepth.IsEnabled());
    EXPECT_FALSE(higherDepth.IsEnabled());
    EXPECT_EQ(lowerDepth.GetState(), 1);
    EXPECT_EQ(higherDepth.GetState(), 0);
}
