/*
 * Checks how files are found and read, either from numbered or single archives or from plain files
 * when no container is current. The started flag in the global display settings gates the archive
 * calls, so tests set it before opening anything. A successful open makes a container current, and
 * CArchiveFile then reads through it. Containers that a test opens itself, or that stop being
 * current, go into a list which TearDown releases.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include "2DLib/ArchiveFile.h"
#include "2DLib/DisplaySetup.h"
#include "Archiver.h"
#include "seabattle/TownBattle.h"
#include "support/TempDir.h"
#include "support/ZipBuilder.h"
#include "townview/IsoObject.h"
#include "world/PlotMap.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A void function of its own, because a fatal assertion can only stand in one. A failure ends this
// helper, not the test that called it.
void MakeZip(const fs::path& path, const ZipMembers& members) { ASSERT_TRUE(WriteZip(path, members)); }

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// can be opened right after.
void WriteFile(const fs::path& path, const std::string& content) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Reserves the full length and then cuts the string to the count actually read, so a short read
// shows up as a shorter string and not as trailing zeros.
std::string ReadAll(CArchiveFile& file) {
    std::string s(static_cast<size_t>(file.GetLength()), '\0');
    s.resize(static_cast<size_t>(file.Read(s.data(), static_cast<int32_t>(s.size()))));
    return s;
}

// A fresh working folder and display module per test.
class ArchiveTestBase : public ::testing::Test {
protected:
    // The display settings are global, so they are reset before and after each test; otherwise a
    // started flag would leak into the next one.
    void SetUp() override { ResetDisplaySetup(); }
    void TearDown() override {
        CloseArchives();
        // CloseArchives above deals with the current container, so the list must hold only those
        // that are not current by now.
        for (uint32_t c : owned)
            arc_ReleaseContainer(c);
        ResetDisplaySetup();
    }
    TempDir dir;
    std::vector<uint32_t> owned;
};

class ArchiveContainerTest : public ArchiveTestBase {};
class ArchiveFileTest : public ArchiveTestBase {};

TEST_F(ArchiveContainerTest, NothingHappensWhileTheLibraryIsNotStarted) {
    MakeZip("q9arch0_eng.cpr", {{"a.txt", "archive"}});
    // Opened directly through the archive library, as the functions under test do nothing yet. It
    // gives SetCurrentArchive a real handle to refuse.
    uint32_t c = cpr_OpenArchiveRO("q9arch0_eng.cpr");
    ASSERT_NE(c, 0u);
    owned.push_back(c);
    g_DisplaySettings.started = 0;
    OpenArchives("q9arch%d_eng.cpr");
    EXPECT_EQ(GetCurrentArchive(), 0u);
    EXPECT_EQ(OpenSingleArchive("q9arch0_eng.cpr"), 0u);
    EXPECT_EQ(GetCurrentArchive(), 0u);
    EXPECT_EQ(SetCurrentArchive(c), 0u);
    EXPECT_EQ(GetCurrentArchive(), 0u);
    EXPECT_EQ(DisableArchive(), 0u);
    EXPECT_EQ(RestoreArchive(), 0u);
    EXPECT_EQ(GetCurrentArchive(), 0u);
    CloseArchives(); // nothing open: harmless
    EXPECT_EQ(GetCurrentArchive(), 0u);
}

TEST_F(ArchiveContainerTest, NumberedArchivesAreJoinedUntilOneIsMissing) {
    // Both archives hold same.txt with different text; the lower number wins, as the lookups below
    // show.
    MakeZip("q9arch0_eng.cpr", {{"scripts\\a.ini", "zero"}, {"same.txt", "from 0"}});
    MakeZip("Q9ARCH1_ENG.CPR", {{"scripts\\b.ini", "one"}, {"same.txt", "from 1"}});
    MakeZip("q9arch3_eng.cpr", {{"scripts\\d.ini", "three"}}); // after the gap: not used
    g_DisplaySettings.started = 1;
    OpenArchives("q9arch%d_eng.cpr");
    const uint32_t c = GetCurrentArchive();
    ASSERT_NE(c, 0u);
    CArchiveFile f;
    // Names are found whatever their case and whichever slash they use.
    for (auto [name, expected] :
         {std::pair{"scripts/A.ini", "zero"}, {"scripts\\b.INI", "one"}, {"same.txt", "from 0"}}) {
        ASSERT_NE(f.Open(name, 0), 0u) << name;
        EXPECT_EQ(ReadAll(f), expected);
        f.Close();
    }
    EXPECT_EQ(f.Open("scripts\\d.ini", 0), 0u);
    CloseArchives();
    EXPECT_EQ(GetCurrentArchive(), 0u);
    EXPECT_EQ(arc_CreateFile(c, "same.txt"), 0u); // released
    CloseArchives();                              // twice: harmless
}

TEST_F(ArchiveContainerTest, WithoutArchivesNoContainerIsCurrentAndPlainFilesAreRead) {
    WriteFile("Scripts/A.ini", "plain");
    g_DisplaySettings.started = 1;
    OpenArchives("q9arch%d_eng.cpr");
    EXPECT_EQ(GetCurrentArchive(), 0u);
    CArchiveFile f;
    // The plain file lookup is as lenient as the one in archives: another case and a backslash
    // still find Scripts/A.ini.
    ASSERT_NE(f.Open("scripts\\a.ini", 0), 0u);
    EXPECT_EQ(ReadAll(f), "plain");
    f.Close();
}

TEST_F(ArchiveContainerTest, ContainerControlWhileStarted) {
    MakeZip("q9arch0_eng.cpr", {{"a.txt", "main"}});
    MakeZip("single.cpr", {{"a.txt", "single"}});
    const uint32_t other = cpr_OpenArchiveRO("single.cpr");
    ASSERT_NE(other, 0u);
    owned.push_back(other);
    g_DisplaySettings.started = 1;
    OpenArchives("q9arch%d_eng.cpr");
    const uint32_t main = GetCurrentArchive();
    ASSERT_NE(main, 0u);

    // Each call answers the library's previous archive.
    EXPECT_EQ(SetCurrentArchive(other), main);
    EXPECT_EQ(GetCurrentArchive(), other);
    EXPECT_EQ(RestoreArchive(), other);
    EXPECT_EQ(GetCurrentArchive(), main);
    EXPECT_EQ(DisableArchive(), main);
    EXPECT_EQ(GetCurrentArchive(), main); // the current container stays
    EXPECT_EQ(RestoreArchive(), 0u);
    EXPECT_EQ(GetCurrentArchive(), main);

    EXPECT_EQ(OpenSingleArchive("SINGLE.cpr"), main);
    const uint32_t single = GetCurrentArchive();
    ASSERT_NE(single, 0u);
    // Listed at once, so it is released even if one of the assertions below ends the test.
    owned.push_back(single);
    CArchiveFile f;
    ASSERT_NE(f.Open("a.txt", 0), 0u);
    EXPECT_EQ(ReadAll(f), "single");
    f.Close();
    // An empty path or a missing file leaves no container current.
    EXPECT_EQ(OpenSingleArchive(""), single);
    EXPECT_EQ(GetCurrentArchive(), 0u);
    // Answers 0 because the empty path had switched the library's archive off; the container
    // itself is still open and can be made current again.
    EXPECT_EQ(SetCurrentArchive(single), 0u);
    EXPECT_EQ(OpenSingleArchive("missing.cpr"), single);
    EXPECT_EQ(GetCurrentArchive(), 0u);
    EXPECT_EQ(OpenSingleArchive(nullptr), 0u);
    EXPECT_EQ(GetCurrentArchive(), 0u);
    owned.push_back(main); // no longer current: released by the test
}

TEST_F(ArchiveFileTest, SeekOrigins) {
    std::string content;
    for (int i = 0; i < 100; ++i)
        content.push_back(static_cast<char>('A' + i % 26));
    MakeZip("q9arch0_eng.cpr", {{"data\\f.bin", content}});
    g_DisplaySettings.started = 1;
    OpenArchives("q9arch%d_eng.cpr");
    CArchiveFile f;
    ASSERT_NE(f.Open("data\\f.bin", 0), 0u);
    EXPECT_EQ(f.GetLength(), 100);
    // Origin 0 counts from the start, 1 from the current position and 2 backwards from the end, so
    // 10 from the end is 90. Results are held within 0 to 100, also where 30 + INT32_MAX would
    // overflow. An unknown origin such as 3 or -1 goes to the start.
    struct Case {
        int32_t offset, origin, expected;
    } cases[] = {
        {10, 0, 10}, {5, 1, 35}, {-5, 1, 25},   {10, 2, 90}, {0, 2, 100},         {-10, 2, 100},
        {7, 3, 0},   {7, -1, 0}, {200, 0, 100}, {-50, 1, 0}, {INT32_MAX, 1, 100}, {INT32_MIN, 2, 100},
    };
    for (const Case& c : cases) {
        // Puts each case at the same position: 5 from origin 1 gives 35, and -50 would give -20
        // and is held at 0.
        ASSERT_EQ(f.Seek(30, 0), 30);
        EXPECT_EQ(f.Seek(c.offset, c.origin), c.expected) << c.offset << " from " << c.origin;
        EXPECT_EQ(arc_GetPos(f.handle), c.expected);
    }
    f.Seek(10, 2);
    char tail[16] = {};
    // From position 90 only ten bytes are left, and the count says so although 16 were asked for.
    EXPECT_EQ(f.Read(tail, 16), 10);
    EXPECT_EQ(std::string(tail, 10), content.substr(90));
    f.Close();
    EXPECT_EQ(f.handle, 0u);
}

TEST_F(ArchiveFileTest, ClosedFileOperationsReturnZero) {
    WriteFile("x.bin", "0123456789");
    CArchiveFile f;
    EXPECT_EQ(f.handle, 0u);
    // A fill that no read would produce, to show that a read on a closed file leaves the buffer
    // untouched.
    char buf[4] = {'k', 'k', 'k', 'k'};
    auto expectClosed = [&] {
        EXPECT_EQ(f.Read(buf, 4), 0);
        EXPECT_EQ(f.Seek(3, 0), 0);
        EXPECT_EQ(f.Seek(3, 2), 0);
        EXPECT_EQ(f.GetLength(), 0);
        EXPECT_EQ(std::string(buf, 4), "kkkk");
    };
    expectClosed();
    // A failed open must leave the object in the same state as one that was never opened.
    EXPECT_EQ(f.Open("missing.bin", 0), 0u);
    expectClosed();
    ASSERT_NE(f.Open("X.BIN", 0), 0u);
    EXPECT_EQ(f.GetLength(), 10);
    f.Close();
    expectClosed();
    f.Close(); // twice: harmless
}

TEST_F(ArchiveFileTest, OpenReadsFromTheCurrentContainer) {
    WriteFile("a.txt", "plain");
    MakeZip("q9arch0_eng.cpr", {{"a.txt", "archive"}});
    CArchiveFile f;
    ASSERT_NE(f.Open("a.txt", 0), 0u); // no container: the plain file
    EXPECT_EQ(ReadAll(f), "plain");
    // Kept to ask about the first file after the second Open has replaced the handle.
    const uint32_t first = f.handle;
    g_DisplaySettings.started = 1;
    OpenArchives("q9arch%d_eng.cpr");
    // The archive is now current and is read in place of the plain file of the same name. The
    // leading ./ and the capitals do not matter.
    ASSERT_NE(f.Open("./A.TXT", 0), 0u); // reopening releases the plain file
    // A length of -1 marks a handle that no longer stands for an open file.
    EXPECT_EQ(arc_FileLength(first), -1);
    EXPECT_EQ(ReadAll(f), "archive");
    f.Close();
}

// The archive holds an open file's whole bytes: every reader must leave its file closed, also
// when it returns early on a file it cannot use (a town entered again and again otherwise
// kept its map's bytes each time).
TEST_F(ArchiveFileTest, NoReaderLeavesItsFileOpen) {
    // The two town files are far too short to be real maps, which sends their readers down the
    // early return.
    MakeZip("q9arch0_eng.cpr", {{"iso/towns/3.twn", std::string(10, '\0')},
                                {"iso/towns/stadtplatz01.tow", "short"},
                                {"iso/scene.bin", std::string(300, 'x')}});
    g_DisplaySettings.started = 1;
    OpenArchives("q9arch%d_eng.cpr");
    ASSERT_NE(GetCurrentArchive(), 0u);
    struct Case {
        const char* reader;
        void (*read)();
    } cases[] = {
        {"a file that goes while open",
         [] {
             CArchiveFile f;
             EXPECT_NE(f.Open("iso/scene.bin", 0), 0u);
         }},
        {"a file opened twice and going",
         [] {
             CArchiveFile f;
             f.Open("iso/scene.bin", 0);
             f.Open("iso/towns/3.twn", 0);
         }},
        {"the scene file reader",
         [] {
             std::vector<uint8_t> bytes;
             EXPECT_TRUE(ReadIsoFile("iso/scene.bin", bytes));
             EXPECT_EQ(bytes.size(), 300u);
         }},
        {"the town square of a plot map",
         [] {
             CPlotMap map;
             map.LoadTownSquare(1);
         }},
        {"the origin of a town's battle map",
         [] {
             // Starting at -1 shows that the reader wrote the 0 itself.
             int32_t column = -1, row = -1;
             townbattle::ReadTownMapOrigin(3, column, row);
             EXPECT_EQ(column, 0);
         }},
    };
    for (const Case& c : cases) {
        // Counted anew for each case, so one reader's leak is not blamed on the next. Objects
        // local to the case are destroyed before the second count.
        const uint32_t before = arc_OpenFileCount();
        c.read();
        EXPECT_EQ(arc_OpenFileCount(), before) << c.reader;
    }
}

} // namespace
