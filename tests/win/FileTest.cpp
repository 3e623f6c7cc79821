/*
 * Checks CFile, CFileFind and the Win32-style file functions against a real folder, using
 * backslash paths whose case often differs from the disk. Tests that touch files begin with a
 * TempDir, since their relative names resolve inside it. Files are prepared with TempDir::Write
 * and inspected with Slurp and Exists, which use standard C++ with the exact name, so the result
 * does not depend on the path matching being tested. FindAll runs a complete search and collects
 * its names. Failures are read from return values and, in places, from GetLastError.
 */
#include <gtest/gtest.h>

#include "Shell.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Win.h"
#include "support/TempDir.h"

namespace {

// A missing file reads as an empty string, so a wrong name shows up as wrong content.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Takes the name exactly as written, which is how the tests notice a second file or folder that
// differs only in case.
bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// Runs the MFC loop the game writes: every entry FindFile matched, in order.
std::vector<std::string> FindAll(const char* mask, std::vector<std::string>* paths = nullptr) {
    std::vector<std::string> names;
    CFileFind find;
    BOOL working = find.FindFile(mask);
    while (working) {
        // FALSE here means that this entry is the last one, not that there is none, so the name is
        // taken before the loop looks at the result.
        working = find.FindNextFile();
        names.push_back(find.GetFileName());
        if (paths) paths->push_back(find.GetFilePath());
    }
    return names;
}

} // namespace

TEST(FileTest, GamePathsReachFilesWhateverTheirCase) {
    TempDir dir;
    TempDir::Write("save/mehr/Game1.kvd", "abc");

    CFile in("Save\\Mehr\\GAME1.KVD", CFile::modeRead | CFile::typeBinary);
    ASSERT_TRUE(in.IsOpen());
    char buf[8] = {};
    EXPECT_EQ(in.Read(buf, sizeof buf), 3u);
    EXPECT_STREQ(buf, "abc");
    // An open file reports the spelling it was opened with, while a search reports the names as
    // they stand on disk, as the last check of this test shows.
    EXPECT_EQ(in.GetFileName(), "GAME1.KVD");
    EXPECT_EQ(in.GetFilePath(), "Save\\Mehr\\GAME1.KVD");

    // A new file lands in the existing folder, not in a second "Save".
    CFile out;
    ASSERT_TRUE(out.Open("SAVE\\MEHR\\New.kvd", CFile::modeCreate | CFile::modeWrite));
    EXPECT_TRUE(out.Write("xy", 2));
    out.Close();
    EXPECT_EQ(Slurp("save/mehr/New.kvd"), "xy");
    EXPECT_FALSE(Exists("SAVE"));

    EXPECT_EQ(GetFileAttributesA("Save\\Mehr"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA(".\\save\\MEHR\\game1.kvd"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(FindAll("Save\\Mehr\\*.KVD"), (std::vector<std::string>{"Game1.kvd", "New.kvd"}));
}

TEST(FileTest, OpenFlagsDecideCreationAndTruncation) {
    TempDir dir;
    // One open attempt: whether the file holds "old" beforehand, the flags, and what is expected
    // afterwards.
    struct Case {
        const char* what;
        bool exists;
        UINT flags;
        bool opens;
        const char* contentAfter; // after writing "N" when opened for writing
    };
    // Writing "N" at position 0 tells the cases apart: a kept file reads "Nld", a truncated or new
    // one reads "N".
    const Case cases[] = {
        {"read existing", true, CFile::modeRead | CFile::shareDenyWrite, true, "old"},
        {"read missing", false, CFile::modeRead, false, nullptr},
        {"write missing without create", false, CFile::modeWrite, false, nullptr},
        {"write existing overwrites in place", true, CFile::modeWrite | CFile::shareExclusive, true, "Nld"},
        {"create truncates", true, CFile::modeCreate | CFile::modeWrite, true, "N"},
        {"create keeps with no-truncate", true,
         CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite, true, "Nld"},
        {"create makes a missing file", false, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone,
         true, "N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both spellings are removed, because the case that makes a new file leaves "F.BIN" and
        // the others use "f.bin".
        std::filesystem::remove("f.bin");
        std::filesystem::remove("F.BIN");
        if (c.exists) TempDir::Write("f.bin", "old");
        CFile f;
        EXPECT_EQ(f.Open("F.BIN", c.flags) != FALSE, c.opens);
        EXPECT_EQ(f.IsOpen(), c.opens);
        if (!c.opens) {
            EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
            // A failed open must neither create the file nor remove an existing one.
            EXPECT_EQ(Exists("f.bin") || Exists("F.BIN"), c.exists);
            continue;
        }
        // The low two bits hold the access mode; masking drops the sharing and creation flags
        // before the comparison.
        if ((c.flags & 3) != CFile::modeRead) {
            EXPECT_TRUE(f.Write("N", 1));
        }
        f.Close();
        // A file made by this open keeps the case it was given.
        EXPECT_EQ(Slurp(c.exists ? "f.bin" : "F.BIN"), c.contentAfter);
    }
}

TEST(FileTest, ReadSeekAndLength) {
    TempDir dir;
    TempDir::Write("data.bin", "0123456789");
    CFile f("data.bin", CFile::modeReadWrite);
    ASSERT_TRUE(f.IsOpen());
    EXPECT_EQ(f.GetLength(), 10u);
    EXPECT_EQ(f.Seek(4, CFile::begin), 4);
    char buf[4] = {};
    EXPECT_EQ(f.Read(buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "456");
    EXPECT_EQ(f.GetPosition(), 7u);
    // The read moved the position from 4 to 7, so two back is 5.
    EXPECT_EQ(f.Seek(-2, CFile::current), 5);
    EXPECT_EQ(f.Seek(-1, CFile::end), 9);
    // Before the start is refused and the position stays.
    EXPECT_EQ(f.Seek(-20, CFile::current), -1);
    EXPECT_EQ(f.GetPosition(), 9u);
    // 7 is none of the three origins, so the seek is refused.
    EXPECT_EQ(f.Seek(0, 7), -1);
    // The position is still 9 after the two refused seeks, which leaves one of the ten bytes.
    EXPECT_EQ(f.Read(buf, 4), 1u);
    EXPECT_EQ(f.Read(buf, 4), 0u);
    EXPECT_EQ(f.SeekToEnd(), 10);
    // Writing at the end makes the file grow from 10 to 12 bytes.
    EXPECT_TRUE(f.Write("AB", 2));
    EXPECT_EQ(f.GetLength(), 12u);
    f.SeekToBegin();
    EXPECT_EQ(f.GetPosition(), 0u);
    EXPECT_TRUE(f.Flush());
}

TEST(FileTest, FailedWritesAreReported) {
    TempDir dir;
    // A device that is always full: the write must not pass for success.
    CFile full("/dev/full", CFile::modeWrite);
    ASSERT_TRUE(full.IsOpen());
    EXPECT_FALSE(full.Write("data", 4));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);

    TempDir::Write("ro.bin", "x");
    CFile readOnly("ro.bin", CFile::modeRead);
    EXPECT_FALSE(readOnly.Write("y", 1));

    CFile closed;
    char c;
    // On an object without an open file each call returns its failure value: FALSE, 0 bytes,
    // position -1 or length 0.
    EXPECT_FALSE(closed.Write("y", 1));
    EXPECT_EQ(closed.Read(&c, 1), 0u);
    EXPECT_EQ(closed.Seek(0, CFile::begin), -1);
    EXPECT_EQ(closed.GetLength(), 0u);
    EXPECT_FALSE(closed.Flush());

    // A folder whose parent is a regular file cannot hold anything.
    TempDir::Write("plain", "x");
    CFile inside;
    EXPECT_FALSE(inside.Open("plain\\sub.bin", CFile::modeCreate | CFile::modeWrite));
    // An empty or null name fails like any other name that cannot be opened.
    EXPECT_FALSE(inside.Open("", CFile::modeRead));
    EXPECT_FALSE(inside.Open(nullptr, CFile::modeRead));
    // A folder is not a file.
    std::filesystem::create_directory("folder");
    EXPECT_FALSE(inside.Open("folder", CFile::modeRead));
}

TEST(FileTest, ClosesOnDestructionAndMove) {
    TempDir dir;
    // Counts this process's open descriptors. The listing needs a descriptor of its own, but it is
    // counted both times, so the two totals can be compared.
    auto openFds = [] {
        size_t n = 0;
        for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
            ++n;
        return n;
    };
    const size_t before = openFds();
    {
        CFile a("a.bin", CFile::modeCreate | CFile::modeWrite);
        ASSERT_TRUE(a.IsOpen());
        // The move hands the open file over and leaves the source closed, so the file is not
        // closed twice.
        CFile b(std::move(a));
        EXPECT_FALSE(a.IsOpen());
        EXPECT_TRUE(b.IsOpen());
        EXPECT_TRUE(b.Write("z", 1));
        CFile c("c.bin", CFile::modeCreate | CFile::modeWrite);
        c = std::move(b); // c's own file is closed here
        EXPECT_TRUE(c.Write("z", 1));
        // Reopening closes the previous file first.
        EXPECT_TRUE(c.Open("a.bin", CFile::modeRead));
        // "a.bin" got one byte through b and one through c, at the same running position, which
        // makes 2.
        EXPECT_EQ(c.GetLength(), 2u);
    }
    EXPECT_EQ(openFds(), before);
}

TEST(FileTest, RemoveRenameAndFolders) {
    TempDir dir;
    TempDir::Write("Save/One.kvd", "1");
    // The source and the folder are matched without regard to case, while the new name is stored
    // as given.
    EXPECT_TRUE(CFile::Rename("save\\one.KVD", "SAVE\\two.kvd"));
    EXPECT_EQ(Slurp("Save/two.kvd"), "1");
    EXPECT_FALSE(CFile::Rename("save\\missing", "save\\x"));
    EXPECT_TRUE(CFile::Remove("SAVE\\TWO.KVD"));
    EXPECT_FALSE(CFile::Remove("save\\two.kvd"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    EXPECT_TRUE(CreateDirectoryA("maps", nullptr));
    // "MAPS" clashes with "maps" although the disk would allow both.
    EXPECT_FALSE(CreateDirectoryA("MAPS", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // One level is created per call, so a missing parent makes it fail.
    EXPECT_FALSE(CreateDirectoryA("nowhere\\deeper", nullptr));
    EXPECT_EQ(GetFileAttributesA("Maps"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA("no-such"), INVALID_FILE_ATTRIBUTES);

    TempDir::Write("maps/m.map", "m");
    EXPECT_FALSE(DeleteFileA("Maps")); // a folder is not deleted as a file
    EXPECT_FALSE(RemoveDirectoryA("Maps"));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_TRUE(DeleteFileA("MAPS\\M.MAP"));
    EXPECT_TRUE(RemoveDirectoryA("Maps"));
    EXPECT_FALSE(Exists("maps"));

    TempDir::Write("ro.txt", "r");
    ::chmod("ro.txt", 0444);
    // Mode 0444 leaves no write permission, which is reported as the read-only attribute.
    EXPECT_EQ(GetFileAttributesA("RO.TXT"), FILE_ATTRIBUTE_READONLY);
}

TEST(FileTest, CopyAndMoveRespectExistingTargets) {
    TempDir dir;
    TempDir::Write("a.txt", "AAA");
    TempDir::Write("b.txt", "B");
    // The last argument of CopyFileA says whether an existing target makes the copy fail: TRUE
    // keeps "b.txt", and FALSE below overwrites it even under the name "B.TXT".
    EXPECT_FALSE(CopyFileA("A.TXT", "b.txt", TRUE));
    EXPECT_EQ(Slurp("b.txt"), "B");
    EXPECT_TRUE(CopyFileA("A.TXT", "B.TXT", FALSE));
    EXPECT_EQ(Slurp("b.txt"), "AAA");
    EXPECT_TRUE(CopyFileA("a.txt", "c.txt", TRUE));
    EXPECT_EQ(Slurp("c.txt"), "AAA");
    // A missing source leaves the target alone and no temporary behind.
    EXPECT_FALSE(CopyFileA("missing.txt", "c.txt", FALSE));
    EXPECT_EQ(Slurp("c.txt"), "AAA");

    // A move does not replace an existing file, and "C.txt" counts as the existing "c.txt".
    EXPECT_FALSE(MoveFileA("a.txt", "C.txt"));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(MoveFileA("a.txt", "d.txt"));
    EXPECT_FALSE(Exists("a.txt"));
    EXPECT_EQ(Slurp("d.txt"), "AAA");

    std::vector<std::string> left;
    for (auto& e : std::filesystem::directory_iterator("."))
        left.push_back(e.path().filename().string());
    // The order of a directory listing is unspecified, so it is sorted before comparing. The exact
    // list also rules out a separate "B.TXT".
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"b.txt", "c.txt", "d.txt"}));
}

// The order ignores case: "Sub" comes after "readme", where a byte order would put it before
// "b.kvd".
TEST(FileTest, FindListsMatchesSortedWithTheLastOneReportedFalse) {
    TempDir dir;
    for (const char* name : {"save/b.kvd", "save/A.kvd", "save/c.KVD", "save/readme", "save/x.kvdx"})
        TempDir::Write(name, "12345");
    std::filesystem::create_directory("save/Sub");

    std::vector<std::string> paths;
    EXPECT_EQ(FindAll("Save\\*.kvd", &paths), (std::vector<std::string>{"A.kvd", "b.kvd", "c.KVD"}));
    // Paths join the folder as spelled in the mask with the name as spelled on disk.
    EXPECT_EQ(paths, (std::vector<std::string>{"Save\\A.kvd", "Save\\b.kvd", "Save\\c.KVD"}));
    // "*.*" also takes names without a dot, and the folder's own dots.
    EXPECT_EQ(FindAll("save/*.*"),
              (std::vector<std::string>{".", "..", "A.kvd", "b.kvd", "c.KVD", "readme", "Sub", "x.kvdx"}));
    // "?" stands for one character and the final "*" may be empty, so "x.kvdx" matches here but
    // not under "*.kvd".
    EXPECT_EQ(FindAll("save\\?.kvd*"), (std::vector<std::string>{"A.kvd", "b.kvd", "c.KVD", "x.kvdx"}));
    EXPECT_TRUE(FindAll("save\\*.sav").empty());
    EXPECT_TRUE(FindAll("nowhere\\*.*").empty());

    CFileFind find;
    ASSERT_TRUE(find.FindFile("SAVE\\*"));
    EXPECT_EQ(find.GetFileName(), ""); // nothing handed out yet
    std::vector<std::string> dirs, titles;
    BOOL more = TRUE;
    while (more) {
        more = find.FindNextFile();
        // The mask also matches "." and "..", which would otherwise be counted as folders.
        if (find.IsDots()) continue;
        if (find.IsDirectory())
            dirs.push_back(find.GetFileName());
        else {
            titles.push_back(find.GetFileTitle());
            EXPECT_EQ(find.GetLength(), 5u);
        }
    }
    EXPECT_EQ(dirs, std::vector<std::string>{"Sub"});
    EXPECT_EQ(titles, (std::vector<std::string>{"A", "b", "c", "readme", "x"}));
    // Asking again after the last entry keeps returning FALSE.
    EXPECT_FALSE(find.FindNextFile());
    find.Close();
    EXPECT_EQ(find.GetFileName(), "");

    // A single match: FindNextFile reports FALSE at once, yet the entry is there.
    ASSERT_TRUE(find.FindFile("save\\README"));
    EXPECT_FALSE(find.FindNextFile());
    EXPECT_EQ(find.GetFilePath(), "save\\readme");
}

// The pattern has to cover the whole name: "*a*b" fails on "xxaYYbZZ" because "ZZ" is left over.
// "?" needs exactly one character, so "**?" does not match an empty name and "g?me.*" does not
// match "gme.kvd". A closing ".*" also accepts a name without a dot, as with "save*.*" and
// "save1".
TEST(FileTest, WildcardsMatchIgnoringCase) {
    struct Case {
        const char* mask;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.*", "readme", true},
        {"*.*", "a.b.c", true},
        {"*", "", true},
        {"*.kvd", "GAME.KVD", true},
        {"*.kvd", "game.kvdx", false},
        {"g?me.*", "Game.kvd", true},
        {"g?me.*", "gme.kvd", false},
        {"*a*b*", "xxaYYbZZ", true},
        {"*a*b", "xxaYYbZZ", false},
        {"abc", "ABC", true},
        {"abc", "abcd", false},
        {"save*.*", "save1", true},
        {"**?", "", false},
        {"*.", "x.", true},
        {"\xC4*", "\xC4pfel", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::WildcardMatch(c.mask, c.name), c.match) << c.mask << " " << c.name;
}
