// The figure base without pictures: direction rule, the creature array's slots and step, the
// animation file reader on good and malformed files, the sequencer's play modes, the walker's
// geometry and the cell chains on a small map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "2DLib/DisplaySetup.h"
#include "2DLib/FrameClock.h"
#include "townview/AnimSequencer.h"
#include "townview/Bird.h"
#include "townview/Buerger.h"
#include "townview/Creature.h"
#include "townview/CreatureAnimation.h"
#include "townview/CreatureArray.h"
#include "townview/Fisch.h"
#include "townview/LightningView.h"
#include "townview/Marktschreier.h"
#include "townview/PathCreature.h"
#include "townview/Stadttier.h"
#include "townview/Walker.h"

namespace {

// ---- a small LCR writer ----

struct LcrBuilder {
    std::vector<uint8_t> b;
    void U8(uint8_t v) { b.push_back(v); }
    // Writes the lowest byte first, the order in which the tests below patch single bytes of a
    // finished file.
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // The stored length includes the closing zero, so "sprite.png" is written as 11 and eleven
    // bytes. An empty name is a length of 0 with no bytes after it.
    void Name(const char* s) {
        if (!*s) return U32(0);
        U32(static_cast<uint32_t>(std::strlen(s) + 1));
        b.insert(b.end(), s, s + std::strlen(s) + 1);
    }
};

// The defaults describe a well-formed file, so a test changes just the field it is about. There
// must be at least two frames, because the first sequence ends at frames - 2.
struct LcrSpec {
    uint8_t version = 6;
    int32_t type = 0;
    uint32_t speed = 200;
    uint32_t dirs = 8;
    uint32_t fps = 10;
    bool parts = false;
    bool overlay = false;
    uint32_t frames = 4;
    // Part strips of each frame: source x offsets relative to the anchor column.
    std::vector<int32_t> partLefts = {-6, 0};
};

// Frames 12 x 20 in a row per direction, anchor at (6, 18) of each.
std::vector<uint8_t> MakeLcr(const LcrSpec& s) {
    LcrBuilder w;
    w.U8(0);
    w.U8(s.version);
    w.U8(0);
    w.U8(0);
    w.U32(static_cast<uint32_t>(s.type));
    w.U32(0);
    w.U32(0);
    w.U32(s.speed);
    w.U32(s.dirs);
    w.U32(s.fps);
    // This byte lies at offset 28, so the count of the class block starts at 29 and its two words
    // at 33. Tests patch and cut the file at these offsets; a field added before this one would
    // shift them all.
    w.U8(s.parts ? 1 : 0);
    w.U32(2);
    w.U32(11);
    w.U32(22);
    w.U32(2); // sequences: 2 on 0..f-2, 5 on the last
    w.U32(0);
    w.U32(s.frames - 2);
    w.U32(2);
    w.U32(s.frames - 1);
    w.U32(s.frames - 1);
    w.U32(5);
    // The name and the overlay record of each frame go together: both are written only when
    // overlay is set.
    w.Name(s.overlay ? "shadow.png" : "");
    for (uint32_t d = 0; d < s.dirs; ++d) {
        w.U32(s.frames);
        for (uint32_t i = 0; i < s.frames; ++i) {
            // Each frame lies in a grid of 12 x 20 cells, a row per direction. Frame 1 of
            // direction 2 has its anchor at (18, 58) and so its top left corner at (12, 40).
            const int32_t ax = static_cast<int32_t>(i * 12 + 6), ay = static_cast<int32_t>(d * 20 + 18);
            w.U32(static_cast<uint32_t>(ax));
            w.U32(static_cast<uint32_t>(ay));
            // Source corner, width and height come first, then the position in the frame's
            // picture. The reader turns that position into an offset from the anchor, here -3 and
            // -1.
            if (s.overlay)
                for (int32_t v : {ax - 4, ay + 100, 9, 3, ax - 3, ay - 1})
                    w.U32(static_cast<uint32_t>(v));
            if (s.parts) {
                w.U32(static_cast<uint32_t>(s.partLefts.size()));
                for (int32_t left : s.partLefts) {
                    // The parts store a width and a height, unlike the frame rectangle below,
                    // which stores its right and bottom edges.
                    w.U32(static_cast<uint32_t>(ax + left));
                    w.U32(static_cast<uint32_t>(ay - 18));
                    w.U32(6);
                    w.U32(20);
                }
            }
            // Left, top, right and bottom with both ends included: from ax - 6 to ax + 5 is 12
            // pixels, from ay - 18 to ay + 1 is 20.
            w.U32(static_cast<uint32_t>(ax - 6));
            w.U32(static_cast<uint32_t>(ay - 18));
            w.U32(static_cast<uint32_t>(ax + 5));
            w.U32(static_cast<uint32_t>(ay + 1));
        }
    }
    w.Name("sprite.png");
    w.U32(1); // one trailer record of one entry
    w.U32(1);
    w.U32(7);
    w.U32(1);
    w.U32(99);
    w.U32(0);
    w.U32(0);
    w.U32(1);
    for (int k = 0; k < 4; ++k)
        w.U32(1);
    w.U32(0);
    return w.b;
}

class Loader : public CCreatureLoader {};

// ---- direction rule ----

TEST(CreatureDirection, TheNearestDirectionRoundingHalfWayClockwise) {
    struct Case {
        uint8_t d;
        uint32_t n;
        uint32_t index;
    };
    // A full circle is 256 steps. Half a sector is added before the division: of 8 directions, 16
    // gives (16 + 16) / 32 = 1 but 15 gives 0. 240 reaches 8, which wraps round to 0.
    const Case cases[] = {{240, 8, 0},  {16, 8, 1},  {15, 8, 0},  {0, 8, 0},  {96, 8, 3},
                          {255, 8, 0},  {200, 1, 0}, {17, 1, 0},  {4, 32, 1}, {3, 32, 0},
                          {252, 32, 0}, {128, 4, 2}, {160, 4, 3}, {159, 4, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(DirectionIndex(c.d, c.n), c.index) << int(c.d) << " of " << c.n;
}

// ---- animation files ----

TEST(CreatureAnimationFile, ReadsFramesSequencesOverlayAndParts) {
    LcrSpec s;
    s.parts = true;
    s.overlay = true;
    const std::vector<uint8_t> bytes = MakeLcr(s);
    Loader loader;
    CCreatureVars set;
    // No graphics here: the textures fail, the tables are filled all the same.
    EXPECT_FALSE(LoadCreatureAnimationBytes(loader, bytes.data(), bytes.size(), set, 0));
    ASSERT_TRUE(set.IsLoaded());
    EXPECT_EQ(set.directions, 8u);
    EXPECT_EQ(set.period, 100u);
    EXPECT_EQ(set.speed, 200u);
    ASSERT_EQ(set.classBlock.size(), 2u);
    EXPECT_EQ(set.classBlock[1], 22u);
    ASSERT_EQ(set.sequences.size(), 2u);
    EXPECT_EQ(set.sequences[1].number, 5u);
    // Indexed by direction and then by frame. The offsets dx and dy lead from the anchor to the
    // frame's top left corner, so both are negative here.
    const CreatureFrame& f = set.frames[2][1];
    EXPECT_EQ(f.sx, 12);
    EXPECT_EQ(f.sy, 40);
    EXPECT_EQ(f.w, 12);
    EXPECT_EQ(f.h, 20);
    EXPECT_EQ(f.dx, -6);
    EXPECT_EQ(f.dy, -18);
    const CreatureFrame& o = set.overlay[2][1];
    EXPECT_EQ(o.w, 9);
    EXPECT_EQ(o.dx, -3);
    EXPECT_EQ(o.dy, -1);
    ASSERT_EQ(set.parts[0][0].parts.size(), 2u);
    // The anchor column lies in the second strip.
    EXPECT_EQ(set.parts[0][0].base, 1u);
    EXPECT_EQ(set.largestParts, 2u);
}

TEST(CreatureAnimationFile, PeriodAndBasePartRules) {
    struct Case {
        uint32_t fps;
        uint32_t period;
    };
    // The period is 1000 divided by the rate in whole milliseconds, so 3 frames a second give 333.
    // It never falls below 1: a rate of 0, and 2000, which would divide to 0, both give 1.
    for (Case c : {Case{0, 1}, Case{2000, 1}, Case{1000, 1}, Case{3, 333}, Case{10, 100}}) {
        LcrSpec s;
        s.fps = c.fps;
        const std::vector<uint8_t> bytes = MakeLcr(s);
        Loader loader;
        CCreatureVars set;
        LoadCreatureAnimationBytes(loader, bytes.data(), bytes.size(), set, 0);
        EXPECT_EQ(set.period, c.period) << c.fps << " frames a second";
    }
    LcrSpec s;
    s.parts = true;
    // With the default lefts -6 and 0, the second strip covers the anchor column and becomes the
    // base. Here the leftmost strip starts at 2, no strip covers the anchor, and the first one is
    // taken.
    s.partLefts = {2, 8, 14};
    const std::vector<uint8_t> bytes = MakeLcr(s);
    Loader loader;
    CCreatureVars set;
    LoadCreatureAnimationBytes(loader, bytes.data(), bytes.size(), set, 0);
    ASSERT_TRUE(set.IsLoaded());
    EXPECT_EQ(set.parts[3][2].base, 0u) << "every strip right of the anchor";
    EXPECT_EQ(set.largestParts, 3u);
}

TEST(CreatureAnimationFile, MalformedFilesLeaveTheSetUntouched) {
    Loader loader;
    // The return value alone proves nothing here, since even a good file gives false when its
    // textures fail. The type 77 set beforehand and IsLoaded show whether the reader touched the
    // set.
    auto refused = [&](const std::vector<uint8_t>& bytes) {
        CCreatureVars set;
        set.type = 77;
        const bool result = LoadCreatureAnimationBytes(loader, bytes.data(), bytes.size(), set, 0);
        return !result && set.type == 77 && !set.IsLoaded();
    };
    LcrSpec v5;
    v5.version = 5;
    EXPECT_TRUE(refused(MakeLcr(v5)));
    // 3 and 6 are not powers of two, and 512 is more than the 256 steps a one-byte direction can
    // tell apart.
    for (uint32_t dirs : {0u, 3u, 6u, 512u}) {
        LcrSpec s;
        s.dirs = dirs;
        EXPECT_TRUE(refused(MakeLcr(s))) << dirs << " directions";
    }
    // Cut anywhere before its end, a file is refused whole.
    LcrSpec full;
    full.parts = true;
    full.overlay = true;
    const std::vector<uint8_t> bytes = MakeLcr(full);
    for (size_t n = 0; n + 1 < bytes.size(); ++n)
        ASSERT_TRUE(refused(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(n))))
            << "cut at " << n;
    // Counts far beyond the bytes there are.
    std::vector<uint8_t> huge = bytes;
    // Bytes 29 to 32 hold the count of the class block, lowest byte first, so this claims
    // 0x7FFFFFFF words.
    huge[29] = 0xFF, huge[30] = 0xFF, huge[31] = 0xFF, huge[32] = 0x7F;
    EXPECT_TRUE(refused(huge));
    // A frame whose right edge lies left of its left edge.
    LcrSpec plain;
    // Without parts and overlay the rectangle of the first frame directly follows its anchor,
    // which the offset below relies on.
    std::vector<uint8_t> inverted = MakeLcr(plain);
    const size_t firstFrame =
        33 + 8 + 4 + 24 + 4 + 4 + 8; // class block, sequences, overlay name, count, anchor
    // Eight bytes into the rectangle lies the right edge. It becomes 0xFFFFFFF0, which is -16,
    // while the left edge is 6 - 6 = 0.
    inverted[firstFrame + 8] = 0xF0, inverted[firstFrame + 9] = 0xFF, inverted[firstFrame + 10] = 0xFF,
                          inverted[firstFrame + 11] = 0xFF;
    EXPECT_TRUE(refused(inverted));
}

// ---- sequencer ----

class TestSequencer : public CAnimSequencer {
public:
    // Answers with the queued code and counts the calls, so a test can see when the sequencer asks
    // for its next sequence.
    uint8_t ChooseNextSequence(const CCreatureVars*) override {
        ++asked;
        return queuedCode;
    }
    int asked = 0;
};

CCreatureVars SequenceSet(uint32_t period) {
    CCreatureVars set;
    set.directions = 1;
    set.frames.resize(1);
    set.frames[0].resize(8);
    set.frameCounts = {8};
    set.period = period;
    // Each entry is first frame, last frame and number. Number 7 ends at 20 although there are
    // just eight frames, which tests the cut to frame 7.
    set.sequences = {{2, 5, 1}, {0, 3, 2}, {1, 6, 6}, {6, 20, 7}};
    return set;
}

// Returns the start phase and one phase for each step, so steps + 1 values. The clock moves by
// exactly one period a step, and each phase goes back into the placement that the next Advance is
// given.
std::vector<int> Play(TestSequencer& s, const CCreatureVars& set, uint8_t code, int steps) {
    CCreaturePlacement pl;
    pl.phase = s.StartSequence(&set, code);
    std::vector<int> shown{pl.phase};
    for (int i = 0; i < steps; ++i) {
        g_FrameClock.frameTime += set.period;
        pl.phase = s.Advance(&set, pl);
        shown.push_back(pl.phase);
    }
    return shown;
}

TEST(CreatureAnimationFile, TheFolderIsSearchedForItsExtensionWhenNoListNamesTheFiles) {
    namespace fs = std::filesystem;
    // A folder in the working directory. It is deleted before use as well as after, so files left
    // by an interrupted run cannot change the result.
    const fs::path dir = "lcr_scan_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto put = [&](const char* name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    };
    put("walker.lcr", "x");
    put("boat.lcr", "x");
    put("notes.txt", "x");
    // Turns backslashes into slashes, so the comparison does not depend on which separator the
    // names are built with.
    auto plain = [](std::vector<std::string> names) {
        for (std::string& n : names)
            std::replace(n.begin(), n.end(), '\\', '/');
        return names;
    };
    // Without "files.lst": every file of the extension, and nothing with another one.
    EXPECT_EQ(plain(CreatureFileNames("lcr_scan_test/", "lcr")),
              (std::vector<std::string>{"lcr_scan_test/boat.lcr", "lcr_scan_test/walker.lcr"}));
    // An empty extension matches no file, although the folder holds three by now.
    EXPECT_TRUE(CreatureFileNames("lcr_scan_test/", "").empty());
    // With one: its names in its order, the search not made.
    put("files.lst", std::string("walker.lcr\0notes.txt\0", 22));
    // The list was written with an explicit length of 22 because its names are separated by zeros:
    // 11 bytes, 10 bytes and the literal's own closing zero. Without the length the string would
    // end after the first name.
    EXPECT_EQ(plain(CreatureFileNames("lcr_scan_test/", "lcr")),
              (std::vector<std::string>{"lcr_scan_test/walker.lcr", "lcr_scan_test/notes.txt"}));
    fs::remove_all(dir);
}

TEST(CreatureAnimationFile, TheClassBlockIsReadFromTheFileByName) {
    namespace fs = std::filesystem;
    const fs::path dir = "lcr_block_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto put = [&](const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return (dir / name).string();
    };
    std::vector<uint8_t> file = MakeLcr(LcrSpec{});
    // Filled beforehand to show that a read replaces the old values and does not append to them.
    std::vector<uint32_t> values{7};
    EXPECT_TRUE(ReadLcrClassBlock(put("two.lcr", file).c_str(), values));
    EXPECT_EQ(values, (std::vector<uint32_t>{11, 22}));
    // A count of nothing, a block running past the end, no file.
    std::vector<uint8_t> none = file;
    // Clears the low byte of the count, turning 2 into 0. An empty block is a valid result: the
    // call succeeds and empties the values.
    none[29] = 0;
    EXPECT_TRUE(ReadLcrClassBlock(put("none.lcr", none).c_str(), values));
    EXPECT_TRUE(values.empty());
    // 37 bytes hold the count and the first word, but the second word is missing.
    EXPECT_FALSE(ReadLcrClassBlock(
        put("short.lcr", std::vector<uint8_t>(file.begin(), file.begin() + 37)).c_str(), values));
    std::vector<uint8_t> huge = file;
    // Sets the top byte of the count, which becomes 0x40000002. Four times that is 8 in 32-bit
    // arithmetic, so a size check that wrapped round would find the block short enough to fit.
    huge[32] = 0x40;
    EXPECT_FALSE(ReadLcrClassBlock(put("huge.lcr", huge).c_str(), values));
    EXPECT_FALSE(ReadLcrClassBlock("lcr_block_test/missing.lcr", values));
    fs::remove_all(dir);
}

TEST(CreatureAnimationFile, AFigureFileWithNothingToDivideByIsRefusedAndNamed) {
    namespace fs = std::filesystem;
    const fs::path dir = "lcr_range_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The class block of the small file: its count at byte 29, then its words.
    const auto withWords = [](const std::vector<uint32_t>& words) {
        std::vector<uint8_t> b = MakeLcr(LcrSpec{});
        std::vector<uint8_t> block;
        for (uint32_t v : std::vector<uint32_t>{static_cast<uint32_t>(words.size())})
            for (int i = 0; i < 4; ++i)
                block.push_back(static_cast<uint8_t>(v >> (8 * i)));
        for (uint32_t v : words)
            for (int i = 0; i < 4; ++i)
                block.push_back(static_cast<uint8_t>(v >> (8 * i)));
        // Replaces the 12 bytes of the old block, its count and two words, with a block of any
        // length. The rest of the file stays well-formed, so a refusal is due to the words alone.
        b.erase(b.begin() + 29, b.begin() + 41);
        b.insert(b.begin() + 29, block.begin(), block.end());
        return b;
    };
    struct Case {
        const char* figure;
        // A maker and not a figure, so each case loads its file into a new object.
        std::function<CCreature*()> make;
        std::vector<uint32_t> words;
    };
    // The zero stands where the figure needs a range: the second word for the first four, the
    // second or the fifth for the bird. The town animal gets twenty zeros.
    const Case cases[] = {
        {"fish", [] { return new CFisch(); }, {11, 0}},
        {"rat", [] { return new CPestratte(); }, {11, 0}},
        {"crier", [] { return new CMarktschreier(); }, {11, 0}},
        {"juggler", [] { return new CJongleur(); }, {11, 0}},
        {"town animal", [] { return new CStadttier(); }, std::vector<uint32_t>(20, 0)},
        {"bird without a height range", [] { return new CBird(); }, {5, 0, 3, 9, 4}},
        {"bird without a counter range", [] { return new CBird(); }, {5, 6, 3, 9, 0}},
    };
    for (const Case& c : cases) {
        // The list of damaged files is global. Emptied here, its first entry can only come from
        // this case.
        ClearFaultyDataFiles();
        const std::string name = (dir / (std::string(c.figure) + ".lcr")).string();
        const std::vector<uint8_t> bytes = withWords(c.words);
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::unique_ptr<CCreature> figure(c.make());
        EXPECT_FALSE(figure->Load(name.c_str())) << c.figure;
        EXPECT_EQ(FirstFaultyDataFile(), name) << c.figure << ": named as a damaged data file";
    }
    // A file that is not there is not blamed as damaged by the figure.
    ClearFaultyDataFiles();
    CFisch missing;
    EXPECT_FALSE(missing.Load((dir / "none.lcr").string().c_str()));
    EXPECT_EQ(FaultyDataFileCount(), 0u);
    fs::remove_all(dir);
}

TEST(AnimSequencer, PlayModes) {
    struct Case {
        uint8_t code;
        std::vector<int> phases;
    };
    // The low five bits of a code are the sequence number and the upper three the play mode: 33 is
    // mode 32 of sequence 1, and 225 is mode 224 of the same one.
    const Case cases[] = {
        {1, {2, 3, 4, 5, 2, 3}},              // loop
        {33, {5, 4, 3, 2, 5, 4}},             // backward loop
        {65, {2, 3, 4, 5, 5, 4, 3, 2, 2, 3}}, // ping-pong: each end shown twice
        {129, {2, 3, 4, 5, 5, 5}},            // to the end and hold
        {34, {3, 2, 1, 0, 3, 2}},             // mode 32 on 0..3
        {193, {2, 2, 2}},                     // hold the first
        {225, {5, 4, 3, 2, 2, 2}},            // back and hold the first
        {7, {6, 7, 6, 7}},                    // a range past the frames ends at the last frame
    };
    for (const Case& c : cases) {
        // Every case starts from the same clock value, because Play moves the global clock on.
        g_FrameClock.frameTime = 5000;
        TestSequencer s;
        const CCreatureVars set = SequenceSet(100);
        EXPECT_EQ(Play(s, set, c.code, static_cast<int>(c.phases.size()) - 1), c.phases)
            << "code " << int(c.code);
    }
    g_FrameClock.frameTime = 0;
}

TEST(AnimSequencer, UnknownCodesAndRestartFallBackToTheCurrentCode) {
    const CCreatureVars set = SequenceSet(100);
    TestSequencer s;
    EXPECT_EQ(s.StartSequence(&set, 1), 2);
    // No sequence has number 9. The 255 reports that, and the current and queued codes keep the 1
    // that was playing.
    EXPECT_EQ(s.StartSequence(&set, 9), 255);
    EXPECT_EQ(s.currentCode, 1);
    EXPECT_EQ(s.queuedCode, 1);
    s.QueueSequence(9);
    // Restart asks for the next sequence and gets the queued 9. As that one is unknown, it starts
    // the current code 1 again at frame 2.
    EXPECT_EQ(s.Restart(&set), 2);
    EXPECT_EQ(s.currentCode, 1);
    EXPECT_EQ(s.asked, 1);
    // The result is an index into the sequences, and the mode bits do not count: 34 - 32 = 2 is
    // the number of the entry at index 1.
    EXPECT_EQ(CAnimSequencer::FindSequence(&set, 34), 1);
}

TEST(AnimSequencer, CodeSixStepsAtHalfThePeriod) {
    g_FrameClock.frameTime = 1000;
    const CCreatureVars set = SequenceSet(100);
    CCreaturePlacement pl;
    TestSequencer s;
    pl.phase = s.StartSequence(&set, 6);
    g_FrameClock.frameTime += 100;
    pl.phase = s.Advance(&set, pl);
    // Sequence 6 without mode bits waits half of the 100 milliseconds, so the step 49 milliseconds
    // later is still too early.
    EXPECT_EQ(s.nextStep, g_FrameClock.frameTime + 50);
    g_FrameClock.frameTime += 49;
    EXPECT_EQ(s.Advance(&set, pl), pl.phase) << "not yet due";
    TestSequencer t;
    // 38 is sequence 6 with mode 32. The half period belongs to the plain code 6, so this one
    // waits the full 100.
    pl.phase = t.StartSequence(&set, 38);
    g_FrameClock.frameTime += 100;
    pl.phase = t.Advance(&set, pl);
    EXPECT_EQ(t.nextStep, g_FrameClock.frameTime + 100);
    g_FrameClock.frameTime = 0;
}

// ---- the array ----

class Dummy : public CMultiCreature {
public:
    // Returning false tells the array that the figure is finished and can be removed.
    bool Update() override { return keep; }
    void Place(int32_t, int32_t, uint8_t, int16_t i, uint32_t) override { index = i; }
    void SetPosition(int32_t, int32_t, uint8_t) override {}
    CCreatureVars* GetAnimSet() override { return &set; }
    void RemoveFromScene() override { ++*removed; }
    CCreatureVars set;
    bool keep = true;
    // Points to the figure's own counter by default. A test that reads the count after the removal
    // points it to a local variable, so it need not touch the figure again.
    int* removed = &spare;
    int spare = 0;
};

TEST(CreatureArray, SlotsGrowByAHundredAndUsedFallsToTheHighestFigure) {
    CCreatureArray a;
    // The search starts at 1 even in an empty array. Index 0 is kept out of use because the cell
    // chains take it as their end.
    EXPECT_EQ(a.FindFreeSlot(1), 1);
    a.SetSlot(new Dummy(), a.FindFreeSlot(1));
    EXPECT_EQ(a.Capacity(), 101);
    // FindFreeSlot returns the capacity when no slot is free, so the loop ends once slots 1 to 100
    // are filled.
    while (a.FindFreeSlot(1) < a.Capacity())
        a.SetSlot(new Dummy(), a.FindFreeSlot(1));
    // Every slot in use: the next one is the capacity, and storing there grows by a hundred.
    EXPECT_EQ(a.FindFreeSlot(1), 101);
    a.SetSlot(new Dummy(), a.FindFreeSlot(1));
    EXPECT_EQ(a.Capacity(), 201);
    EXPECT_EQ(a.used, 101u);
    EXPECT_NE(a.Get(100), nullptr) << "the old slots were kept";
    for (uint32_t i = 4; i <= 100; ++i)
        a.Remove(i);
    // Three figures remain at the bottom and one in slot 101. Used is the highest slot taken and
    // not a count, so it has not moved.
    EXPECT_EQ(a.used, 101u);
    a.Remove(101);
    // Removing the highest figure makes the array look back over the empty slots 100 to 4, down to
    // the one in slot 3.
    EXPECT_EQ(a.used, 3u);
    for (uint32_t i = 1; i <= 3; ++i)
        a.Remove(i);
    EXPECT_EQ(a.used, 0u);
}

TEST(CreatureArray, StepsOncePerMillisecondAndAtMostASecond) {
    g_FrameClock.frameTime = 10000;
    CCreatureArray a;
    int removed = 0;
    auto* d = new Dummy();
    d->keep = false;
    d->removed = &removed;
    a.SetSlot(d, 1);
    // No Place call sets the index in this test, so it is set by hand to match the slot.
    d->index = 1;
    a.Update(); // same millisecond as the clear: nothing
    EXPECT_EQ(removed, 0);
    // Five seconds pass at once, but the step the figures see is limited to 1000 milliseconds.
    g_FrameClock.frameTime += 5000;
    a.Update();
    EXPECT_EQ(a.elapsed, 1000u);
    EXPECT_EQ(removed, 1) << "the finished figure was handed on and removed";
    EXPECT_EQ(a.Get(1), nullptr);
    g_FrameClock.frameTime = 0;
}

TEST(CreatureFactory, TypesWithoutAFigureGiveNone) {
    for (int32_t t : {12, 37, -1, 255})
        EXPECT_EQ(CreateCreature(t), nullptr) << t;
    const int32_t types[] = {0, 1, 2, 3, 4};
    for (int32_t t : types) {
        CMultiCreature* c = CreateCreature(t);
        ASSERT_NE(c, nullptr);
        // The figure was not put into a creature array, so the test has to delete it itself.
        delete c;
    }
}

// ---- walkers ----

TEST(Walker, DirectionOfAVector) {
    struct Case {
        int32_t dx, dy;
        uint8_t d;
    };
    // Directions run clockwise from 0 in the north, 64 being east, with y growing downward on the
    // screen. A vector of no length gives 96.
    for (Case c : {Case{10, 2, 64}, Case{10, 10, 96}, Case{1, -10, 0}, Case{0, 0, 96}, Case{-10, 1, 192},
                   Case{-10, -10, 224}, Case{3, 10, 128}, Case{-17, 11, 160}, Case{17, -11, 32}})
        EXPECT_EQ(DirectionOf(c.dx, c.dy), c.d) << c.dx << "," << c.dy;
}

TEST(Walker, TurnTowardTakesTheShorterWay) {
    struct Case {
        uint8_t from, to;
        uint32_t n;
        uint8_t after;
    };
    // One turn is 256 / n and wraps round: 224 toward 32 adds 32 and becomes 0. When the goal lies
    // exactly opposite, as from 0 to 128, the turn goes anticlockwise to 224.
    for (Case c : {Case{224, 32, 8, 0}, Case{0, 192, 8, 224}, Case{64, 96, 8, 96}, Case{96, 0, 8, 64},
                   Case{0, 128, 8, 224}, Case{8, 16, 32, 16}})
        EXPECT_EQ(
            [&] {
                uint8_t d = c.from;
                TurnToward(d, c.to, c.n);
                return d;
            }(),
            c.after)
            << int(c.from) << " to " << int(c.to);
}

// A walker with nothing of its own.
class BareWalker : public CWalker {
public:
    bool Update() override { return true; }
    void Place(int32_t, int32_t, uint8_t, int16_t, uint32_t) override {}
    void SetPosition(int32_t, int32_t, uint8_t) override {}
    // The walker has no set of its own, so the tests pass theirs to each call that needs one.
    CCreatureVars* GetAnimSet() override { return nullptr; }
    uint8_t ChooseNextSequence(const CCreatureVars*) override { return 0; }
};

TEST(Walker, HeadingSpeedsFollowTheViewsScale) {
    BareWalker w;
    CCreatureVars set;
    set.speed = 200;
    w.SetHeading(64, &set);
    // 20 pixels a second east: 1310 in 16.16 a millisecond.
    EXPECT_EQ(w.vx, 1310);
    EXPECT_EQ(w.vy, 0);
    w.SetHeading(0, &set);
    // The view is flattened, so north is slower on the screen than east: 848 against 1310, about
    // 0.65 of it. Southeast scales both parts by about 0.707, giving 926 and 599.
    EXPECT_EQ(w.vy, -848);
    w.SetHeading(96, &set);
    EXPECT_EQ(w.vx, 926);
    EXPECT_EQ(w.vy, 599);
}

TEST(PathCreature, CoachesPushWalkersAside) {
    struct Case {
        int32_t distance, step;
    };
    // The push is the full 8 up to a distance of 18, shrinks to 3 at 50 and is gone from 67 on.
    for (Case c :
         {Case{10, 8}, Case{17, 8}, Case{18, 8}, Case{50, 3}, Case{67, 0}, Case{68, 0}, Case{500, 0}})
        EXPECT_EQ(CPathCreature::CoachSideStep(c.distance), c.step) << c.distance;
}

// ---- chains and walking on a small map ----

class FigureMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_FrameClock.frameTime = 1000;
        view = new CLightningView();
        // Linking a figure into a cell takes no view as an argument, so the view has to be
        // reachable through this global before the first figure is spawned.
        g_pLightningView = view;
        view->SetPosition(0, 0, 0);
        view->SetSize(400, 300, 0);
        TownMapFile map;
        // The two cell lists below must hold 20 x 40 = 800 cells to fit these sizes.
        map.cols = 20;
        map.rows = 40;
        map.ground.assign(800, IsoCell{});
        map.build.assign(800, IsoCell{});
        view->SetMap(map, 255);
    }
    void TearDown() override {
        // Cleared before the view is deleted, so the global never points to a destroyed view.
        g_pLightningView = nullptr;
        delete view;
        g_FrameClock.frameTime = 0;
    }
    // A figure of one 12 x 20 frame with its anchor 18 pixels below the top.
    Dummy* Spawn(int32_t x, int32_t y) {
        auto* d = new Dummy();
        d->set.directions = 1;
        // The frame reaches from 18 pixels above the anchor to 2 below it. That bottom edge is why
        // the tests look up the figure's cell at y + 2.
        d->set.frames = {{CreatureFrame{0, 0, 12, 20, -6, -18}}};
        d->set.frameCounts = {1};
        d->set.type = 9;
        const uint16_t i = view->Creatures().FindFreeSlot(1);
        // Hands the figure over to the view's array; the tests do not delete it.
        view->Creatures().SetSlot(d, i);
        d->index = static_cast<int16_t>(i);
        // Positions are 16.16 fixed point, so whole pixels are shifted up by 16.
        d->x = x << 16;
        d->y = y << 16;
        // The links must exist before the figure is chained, since they hold its place in the
        // chain, one for each strip.
        d->AllocLinks(1);
        LinkCreatureParts(&d->set, *d);
        return d;
    }
    std::vector<uint16_t> Chain(int32_t c, int32_t r) {
        std::vector<uint16_t> out;
        const CreatureCell* cell = view->CreatureCellAt(c, r);
        uint16_t i = cell->first;
        // A figure can hang in several cells, once for each strip. The link number says which of
        // its links carries on this cell's chain.
        uint8_t slot = cell->link;
        // Index 0 ends the chain. The limit of 20 stops the walk if a faulty link ever closed it
        // into a ring.
        while (i && out.size() < 20) {
            out.push_back(i);
            CCreature* f = view->Creatures().Get(i)->GetNextInCell(slot);
            i = f ? static_cast<uint16_t>(f->index) : 0;
        }
        return out;
    }
    CLightningView* view = nullptr;
};

TEST_F(FigureMapTest, ChainsKeepDepthOrderAndEqualKeysKeepTheirArrival) {
    int32_t x, y;
    view->TileToScreen(5, 10, x, y);
    Dummy* a = Spawn(x, y);
    // Spawned second but 2 pixels higher up, so it must move ahead of the first figure. The third
    // shares the first one's height and stays behind it by arrival.
    Dummy* b = Spawn(x - 3, y - 2);
    Dummy* c = Spawn(x + 2, y);
    Dummy* d = Spawn(x + 1, y + 1);
    int32_t col, row;
    view->ScreenToTile(x, y + 2, col, row);
    EXPECT_EQ(Chain(col, row), (std::vector<uint16_t>{uint16_t(b->index), uint16_t(a->index),
                                                      uint16_t(c->index), uint16_t(d->index)}));
    // Takes a figure out of the middle, so the one before it has to be joined to the one after it.
    UnlinkCreatureParts(&c->set, *c);
    EXPECT_EQ(Chain(col, row),
              (std::vector<uint16_t>{uint16_t(b->index), uint16_t(a->index), uint16_t(d->index)}));
    for (Dummy* f : {a, b, d})
        UnlinkCreatureParts(&f->set, *f);
    const CreatureCell* cell = view->CreatureCellAt(col, row);
    // Both the figure and its link number go back to 0, or the next figure chained here would
    // inherit an old link.
    EXPECT_EQ(cell->first, 0);
    EXPECT_EQ(cell->link, 0);
    // Removing a figure that is not there changes nothing.
    LinkCreatureParts(&a->set, *a);
    RemoveCreatureFromCell(*view->CreatureCellAt(col, row), 99, 0);
    EXPECT_EQ(Chain(col, row), (std::vector<uint16_t>{uint16_t(a->index)}));
}

TEST_F(FigureMapTest, APartedFigureIsChainedUnderEachStrip) {
    auto* d = new Dummy();
    d->set.directions = 1;
    d->set.partsFlag = 1;
    d->set.frames = {{CreatureFrame{0, 0, 60, 20, -30, -18}}};
    d->set.frameCounts = {1};
    CreaturePartList parts;
    // Three strips of 20 pixels side by side, starting at -30, -10 and 10. The middle one covers
    // the anchor column and is the base.
    parts.parts = {CreatureFrame{0, 0, 20, 20, -30, -18}, CreatureFrame{20, 0, 20, 20, -10, -18},
                   CreatureFrame{40, 0, 20, 20, 10, -18}};
    parts.base = 1;
    d->set.parts = {{parts}};
    d->set.largestParts = 3;
    view->Creatures().SetSlot(d, 1);
    d->index = 1;
    int32_t x, y;
    view->TileToScreen(6, 12, x, y);
    d->x = x << 16;
    d->y = y << 16;
    d->AllocLinksForSet(&d->set);
    ASSERT_EQ(d->links.size(), 3u);
    LinkCreatureParts(&d->set, *d);
    int32_t found = 0;
    for (uint8_t p = 0; p < 3; ++p) {
        int32_t c, r;
        const CreatureFrame& s = parts.parts[p];
        // A strip belongs to the cell under the middle of its bottom edge: for the first one -30 +
        // 10 = -20 from the anchor, and 2 below it.
        view->ScreenToTile(x + s.dx + s.w / 2, y + s.dy + s.h, c, r);
        const CreatureCell* cell = view->CreatureCellAt(c, r);
        uint16_t i = cell->first;
        uint8_t slot = cell->link;
        while (i) {
            // The link number must equal the strip's own number. Finding the figure in the cell
            // through another strip's link does not count.
            if (i == 1 && slot == p) ++found;
            CCreature* f = view->Creatures().Get(i)->GetNextInCell(slot);
            i = f ? static_cast<uint16_t>(f->index) : 0;
        }
    }
    EXPECT_EQ(found, 3);
    // The depth key is the bottom of the base strip.
    EXPECT_EQ(d->GetDepthKey(), static_cast<uint32_t>(y + 2));
    UnlinkCreatureParts(&d->set, *d);
    // Searches the whole map and not just the three cells, so a link left behind in another cell
    // would show up.
    for (int32_t r = 0; r < view->GetRows(); ++r)
        for (int32_t c = 0; c < view->GetCols(); ++c)
            EXPECT_EQ(view->CreatureCellAt(c, r)->first, 0);
}

TEST_F(FigureMapTest, HeightUsesTheSouthFrameWhenNorthEastHasNone) {
    CCreatureVars set;
    set.directions = 8;
    set.frames.resize(8);
    set.frameCounts.assign(8, 0);
    // Index 4 is south and index 1 northeast, with 32 steps to each of the 8 directions. The
    // height is how far the first frame rises above the anchor, the negated dy: 15 here and 12
    // once northeast has a frame.
    set.frames[4] = {CreatureFrame{0, 0, 8, 16, -4, -15}};
    set.frameCounts[4] = 1;
    EXPECT_EQ(GetHeightOf(&set), 15);
    set.frames[1] = {CreatureFrame{0, 0, 8, 16, -4, -12}};
    set.frameCounts[1] = 1;
    EXPECT_EQ(GetHeightOf(&set), 12);
}

TEST_F(FigureMapTest, OverlaysDrawOncePerPassAndAreArmedAgainAfterIt) {
    Dummy* a = Spawn(100, 100);
    // Set as if the overlay had already been drawn in this pass; marking everything dirty must arm
    // it again.
    a->overlayPending = 0;
    view->Creatures().MarkAllDirty();
    EXPECT_EQ(a->overlayPending, 1);
}

TEST_F(FigureMapTest, ASegmentOf34PixelsAtSpeed340TakesASecond) {
    BareWalker w;
    CCreatureVars set;
    set.speed = 340;
    int32_t x, y;
    view->TileToScreen(4, 10, x, y);
    w.x = x << 16;
    w.y = y << 16;
    // Two tiles east: 34 pixels.
    w.StartSegment(5, 10, &set);
    // A segment's length is a time in milliseconds: speed 340 is 34 pixels a second, and 34 pixels
    // at that pace take 1000. The speed below spreads the same distance over that time.
    EXPECT_EQ(w.segmentLength, 1000);
    EXPECT_EQ(w.sideStep, 0);
    EXPECT_EQ(w.vx, 34 * 65536 / 1000);
    EXPECT_EQ(w.vy, 0);
}

// Toward its goal a walker zig-zags: the diagonal of the goal's quarter becomes its previous
// direction and one of that diagonal's neighbours, by the goal's slope, the way to try.
TEST(Walker, TheGoalsQuarterGivesTheDiagonalsToZigZagBy) {
    struct Case {
        int32_t dx, dy;
        uint8_t previous, returned;
    };
    // The returned direction lies 64 to one side of the previous one or the other. Southeast, a
    // goal 150 across and 100 down still gives 160, while 200 across gives 32. A dx of 0 counts as
    // west and a dy of 0 as north, so no offset at all gives 224.
    const Case cases[] = {
        {100, 100, 96, 160}, {150, 100, 96, 160},   {200, 100, 96, 32},     {100, -100, 32, 224},
        {200, -100, 32, 96}, {200, 0, 32, 96},      {-100, 100, 160, 96},   {-200, 100, 160, 224},
        {0, 100, 160, 96},   {-100, -100, 224, 32}, {-200, -100, 224, 160}, {0, 0, 224, 32},
    };
    for (const Case& k : cases) {
        BareWalker w;
        w.x = 1000 << 16;
        w.y = 1000 << 16;
        // The goal is kept in whole pixels, while the position is 16.16 fixed point.
        w.goalX = static_cast<int16_t>(1000 + k.dx);
        w.goalY = static_cast<int16_t>(1000 + k.dy);
        EXPECT_EQ(w.GoalDirection(), k.returned) << k.dx << "," << k.dy;
        EXPECT_EQ(w.previous, k.previous) << k.dx << "," << k.dy;
    }
}

TEST_F(FigureMapTest, SpawningNeedsALoadedSetAndTakesTheFirstFreeSlot) {
    // No animation files loaded: no townsfolk.
    EXPECT_EQ(view->SpawnCreature(100 << 16, 100 << 16, 0, 0, 96), nullptr);
    // Type 12 has no figure class at all, so this one would fail even with every set loaded.
    EXPECT_EQ(view->SpawnCreature(100 << 16, 100 << 16, 12, 0, 96), nullptr);
    // A failed spawn must leave no slot taken.
    EXPECT_EQ(view->Creatures().used, 0u);
}

} // namespace
