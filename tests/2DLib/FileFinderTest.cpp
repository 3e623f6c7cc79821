/*
 * Checks CFileFinder's wildcard search, both in an opened zip archive and in plain folders on
 * disk. Tests create members with OpenArchive or files with WriteFile, then walk the matches with
 * FindAll, which follows the loop FindFiles expects of its callers. A search looks in the archive
 * first and turns to the disk only when no member matches. The finder keeps its matches, mask and
 * position between calls, so some tests look at those fields directly.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include "2DLib/DisplaySetup.h"
#include "2DLib/FileFinder.h"
#include "Archiver.h"
#include "support/TempDir.h"
#include "support/ZipBuilder.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each member holds its own name as content. The function returns nothing because ASSERT_TRUE can
// only be used in a void function.
void MakeZip(const fs::path& path, const std::vector<std::string>& names) {
    ZipMembers members;
    for (const std::string& name : names)
        members.emplace_back(name, name);
    ASSERT_TRUE(WriteZip(path, members));
}

void WriteFile(const fs::path& path) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << "x";
}

// Entries with the same index come from the same FindNext call, so the last name is paired with
// false.
struct Visit {
    std::vector<std::string> names;
    std::vector<bool> more;
};

// The callers' loop: FindFiles; when true, repeat { more = FindNext; name = GetFilePath } while more.
Visit FindAll(CFileFinder& finder, const char* mask) {
    Visit v;
    if (!finder.FindFiles(mask)) return v;
    bool more = false;
    // Ends the loop after 100 rounds if FindNext should keep answering true, so a failure does not
    // hang the test run.
    int guard = 0;
    do {
        more = finder.FindNext();
        v.more.push_back(more);
        // The name is read even when FindNext has answered false, because false arrives together
        // with the last match. Stopping before this line would lose it.
        v.names.push_back(finder.GetFilePath());
    } while (more && ++guard < 100);
    return v;
}

class FileFinderTest : public ::testing::Test {
protected:
    void SetUp() override { ResetDisplaySetup(); }
    void TearDown() override {
        CloseArchives();
        ResetDisplaySetup();
    }
    void OpenArchive(const std::vector<std::string>& names) {
        // The name is what the pattern given to OpenArchives yields for number 0.
        MakeZip("q9arch0_eng.cpr", names);
        g_DisplaySettings.started = 1;
        OpenArchives("q9arch%d_eng.cpr");
        ASSERT_NE(GetCurrentArchive(), 0u);
    }
    // As a member it outlives TearDown, so the archives are closed before this object is
    // destroyed.
    TempDir dir;
};

TEST_F(FileFinderTest, MatchesAreHandedOutInByteOrder) {
    // Stored out of order on purpose. Capital C (0x43) sorts before a (0x61) in byte order, so
    // C.png comes first.
    OpenArchive({"tex\\b.png", "other\\a.png", "tex\\C.png", "tex\\a.txt", "tex\\a.png"});
    CFileFinder finder;
    Visit v = FindAll(finder, "tex\\*.png");
    EXPECT_EQ(v.names, (std::vector<std::string>{"tex\\C.png", "tex\\a.png", "tex\\b.png"}));
    EXPECT_EQ(v.more, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(finder.mask, "tex\\*.png");
    EXPECT_EQ(finder.GetFilePath(), "tex\\b.png"); // the last name stays after the false
}

TEST_F(FileFinderTest, SlashMaskMatchesBackslashMembers) {
    OpenArchive({"Scripts\\Town\\one.ini", "Scripts\\Town\\two.ini", "Scripts\\three.ini"});
    CFileFinder finder;
    // Neither letter case nor the kind of slash matters for a match, and the names come back as
    // stored in the archive, not as spelled in the mask.
    Visit v = FindAll(finder, "scripts/town/*.INI");
    EXPECT_EQ(v.names, (std::vector<std::string>{"Scripts\\Town\\one.ini", "Scripts\\Town\\two.ini"}));
    EXPECT_EQ(finder.mask, "scripts/town/*.INI"); // kept as given
}

TEST_F(FileFinderTest, SingleMatchEndsOnTheFirstFindNext) {
    OpenArchive({"a\\only.dat", "a\\other.txt"});
    CFileFinder finder;
    ASSERT_TRUE(finder.FindFiles("a\\*.dat"));
    EXPECT_EQ(finder.position, 0);
    EXPECT_EQ(finder.GetFilePath(), ""); // nothing handed out yet
    // False means that no further match follows, not that this call found nothing; the path below
    // is still the only match.
    EXPECT_FALSE(finder.FindNext());
    EXPECT_EQ(finder.GetFilePath(), "a\\only.dat");
    EXPECT_EQ(finder.GetFileTitle(), "only");
    // Past the end it keeps answering false and names nothing.
    EXPECT_FALSE(finder.FindNext());
    EXPECT_FALSE(finder.FindNext());
    EXPECT_EQ(finder.GetFilePath(), "");
}

TEST_F(FileFinderTest, FileTitleDropsFolderAndExtension) {
    OpenArchive({"a.b\\Name.ext.png", "a.b\\plain", "top.ini"});
    CFileFinder finder;
    // The folder goes first and then the last extension: Name.ext.png gives Name.ext. The dot in
    // the folder a.b must not count, or plain would lose its name.
    struct Case {
        const char* mask;
        const char* title;
    } cases[] = {{"a.b\\Name*", "Name.ext"}, {"a.b\\plain", "plain"}, {"top.*", "top"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(finder.FindFiles(c.mask)) << c.mask;
        finder.FindNext();
        EXPECT_EQ(finder.GetFileTitle(), c.title) << c.mask;
    }
}

TEST_F(FileFinderTest, ANewSearchAndResetStartAfresh) {
    OpenArchive({"x\\1.a", "x\\2.a", "y\\3.a"});
    CFileFinder finder;
    ASSERT_TRUE(finder.FindFiles("x\\*.a"));
    // Moves into the first search, so that the next FindFiles has a position and names to replace.
    finder.FindNext();
    ASSERT_TRUE(finder.FindFiles("y\\*.a"));
    EXPECT_EQ(finder.names, std::vector<std::string>{"y\\3.a"});
    EXPECT_EQ(finder.position, 0);
    finder.Reset();
    EXPECT_TRUE(finder.names.empty());
    EXPECT_EQ(finder.mask, "");
    EXPECT_EQ(finder.position, 0);
    // After Reset there is nothing to hand out, so FindNext answers false without a new FindFiles.
    EXPECT_FALSE(finder.FindNext());
    EXPECT_EQ(finder.GetFilePath(), "");
}

TEST_F(FileFinderTest, PlainFolderIsSearchedWhenNoArchiveIsOpen) {
    for (const char* f :
         {"Data/Tex/b.png", "Data/Tex/C.png", "Data/Tex/a.png", "Data/Tex/x.txt", "Data/b.png"})
        WriteFile(f);
    fs::create_directories("Data/Tex/d.png"); // a folder is not listed
    CFileFinder finder;
    // The folder is found despite its different case. The result keeps the folder as written in
    // the mask, with backslashes, and takes only the file name from the disk.
    Visit v = FindAll(finder, "data/tex/*.png");
    EXPECT_EQ(v.names,
              (std::vector<std::string>{"data\\tex\\C.png", "data\\tex\\a.png", "data\\tex\\b.png"}));
    EXPECT_EQ(v.more, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(finder.GetFileTitle(), "b");

    v = FindAll(finder, ".\\Data\\*.PNG");
    EXPECT_EQ(v.names, std::vector<std::string>{".\\Data\\b.png"});
    WriteFile("top.ini");
    // A mask without a folder searches the current directory and returns bare names.
    v = FindAll(finder, "*.ini");
    EXPECT_EQ(v.names, std::vector<std::string>{"top.ini"});

    // A mask without matches, a missing folder, a mask that ends in a slash and null all answer
    // false.
    EXPECT_FALSE(finder.FindFiles("data/tex/*.bmp"));
    EXPECT_FALSE(finder.FindNext());
    EXPECT_FALSE(finder.FindFiles("nowhere/*.png"));
    EXPECT_FALSE(finder.FindFiles("data/tex/"));
    EXPECT_FALSE(finder.FindFiles(nullptr));
}

TEST_F(FileFinderTest, PlainFolderOnlyWhenTheArchiveHasNoMatch) {
    WriteFile("tex/disk.png");
    WriteFile("snd/disk.wav");
    OpenArchive({"tex\\member.png"});
    CFileFinder finder;
    // The two sources are not mixed: tex has a member, so disk.png is left out. The choice is made
    // anew for each search, so snd still reaches the disk while the archive is open.
    EXPECT_EQ(FindAll(finder, "tex/*.png").names, std::vector<std::string>{"tex\\member.png"});
    EXPECT_EQ(FindAll(finder, "snd/*.wav").names, std::vector<std::string>{"snd\\disk.wav"});
}

} // namespace
