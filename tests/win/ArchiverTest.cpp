/*
 * Checks the archive functions end to end: zip files are written into the working folder, appended
 * to a container, and read back through file, mapping and enumeration handles. MakeZip builds the
 * input, NewContainer opens it and notes the handle for TearDown, and ReadMember and Enumerate run
 * a whole open, read and release cycle. Failure is reported by value (0, -1 or an empty name), so
 * the tests compare results and check that outputs are reset. Relative file names rely on the
 * fixture having set the working folder. The last two tests run the packdata program and read its
 * output with the same helpers.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include "Archiver.h"
#include "support/TempDir.h"
#include "support/ZipBuilder.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A bare name such as "garbage.cpr" has an empty parent path, so "." stands in for it rather than
// handing create_directories an empty path.
bool WriteFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path().empty() ? fs::path(".") : path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
    return static_cast<bool>(out);
}

// A file that cannot be opened comes back as an empty string, just like an empty file, so compare
// the result with known bytes.
std::string ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ASSERT_TRUE needs a function that returns void. When it fails it leaves this helper only: the
// test is marked failed but carries on in the caller.
void MakeZip(const fs::path& path, const ZipMembers& members, bool store = false) {
    ASSERT_TRUE(WriteZip(path, members, store));
}

// Returns the marker "<missing>" when the member cannot be opened, which keeps a missing member
// apart from an empty one.
std::string ReadMember(uint32_t container, const char* name) {
    uint32_t file = arc_CreateFile(container, name);
    if (!file) return "<missing>";
    std::string content(static_cast<size_t>(arc_FileLength(file)), '\0');
    int32_t n = arc_Read(file, content.data(), static_cast<int32_t>(content.size()));
    arc_ReleaseFile(file);
    // The buffer is cut to the count really read, so a short read shows up as a shorter string
    // instead of trailing zero bytes.
    content.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return content;
}

std::vector<std::string> Enumerate(uint32_t container) {
    std::vector<std::string> names;
    uint32_t e = arc_GetFirstFileStart(container);
    // A container that gives no enumeration yields the same empty list as one without members.
    if (!e) return names;
    // The bound of 1000 names ends the loop even if the end marker never arrives, so such an error
    // fails a comparison instead of hanging the run.
    for (int guard = 0; guard < 1000; ++guard) {
        const char* name = arc_GetNextFileName(container, e);
        if (!name || !*name) break;
        names.push_back(name);
    }
    arc_GetFileNameEnd(container, e);
    return names;
}

// Every test works in a fresh temporary folder that is its working directory.
class ArchiverTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the containers are released while the
    // temporary folder still exists.
    void TearDown() override {
        for (uint32_t c : containers)
            arc_ReleaseContainer(c);
    }
    // Appends in the given order and stops quietly at the first archive that is refused, so a test
    // that depends on the append itself has to call arc_AppendArchive and check the result. An
    // empty list gives a container without archives.
    uint32_t NewContainer(std::initializer_list<const char*> archives) {
        uint32_t c = arc_CreateContainerEx("test", 1);
        containers.push_back(c);
        for (const char* a : archives)
            if (!arc_AppendArchive(c, a)) break;
        return c;
    }
    TempDir dir;
    // Handles that TearDown releases. A test that releases one of them itself clears the list.
    std::vector<uint32_t> containers;
};

// The ü is written the same way in each variant, so case folding is shown here for ASCII letters
// only. The last four names show that the whole stored path must match: a cut-off name, a folder,
// a path without its first part and an empty name find nothing.
TEST_F(ArchiverTest, LookupIgnoresCaseSeparatorAndDotPrefix) {
    MakeZip("a0.cpr", {{"scripts\\Town\\Lübeck.ini", "town"}, {"top.txt", "top"}});
    uint32_t c = NewContainer({"a0.cpr"});
    ASSERT_NE(c, 0u);
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"scripts\\Town\\Lübeck.ini", "town"},
        {"SCRIPTS/town/LüBECK.INI", "town"},
        {"./scripts/Town/Lübeck.ini", "town"},
        {".\\Scripts\\TOWN/Lübeck.ini", "town"},
        {"TOP.TXT", "top"},
        {"scripts\\Town\\Lübeck.in", "<missing>"},
        {"scripts\\Town", "<missing>"},
        {"Town\\Lübeck.ini", "<missing>"},
        {"", "<missing>"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ReadMember(c, k.name), k.expected) << k.name;
}

// The shared name differs in case between the two archives, so the clash exists only once case is
// ignored. The archive appended first then hides the later one.
TEST_F(ArchiverTest, FirstArchiveWinsAndLaterArchivesAreSearched) {
    MakeZip("a0.cpr", {{"same.txt", "first"}, {"only0.txt", "zero"}});
    MakeZip("a1.cpr", {{"SAME.txt", "second"}, {"only1.txt", "one"}});
    uint32_t c = NewContainer({"a0.cpr", "a1.cpr"});
    EXPECT_EQ(ReadMember(c, "same.txt"), "first");
    EXPECT_EQ(ReadMember(c, "only0.txt"), "zero");
    EXPECT_EQ(ReadMember(c, "only1.txt"), "one");
}

TEST_F(ArchiverTest, AppendingStopsAtTheMissingArchive) {
    MakeZip("q9arch0_eng.cpr", {{"a.txt", "a"}});
    MakeZip("q9arch2_eng.cpr", {{"c.txt", "c"}});
    uint32_t c = arc_CreateContainerEx("ryn2d", 1);
    containers.push_back(c);
    int appended = 0;
    // With archive 1 absent, the loop appends 0, breaks at i = 1 and never tries archive 2,
    // although that file exists. That is why "c.txt" is not found below.
    for (int i = 0; i < 4; ++i) {
        std::string name = "q9arch" + std::to_string(i) + "_eng.cpr";
        if (!arc_AppendArchive(c, name.c_str())) break;
        ++appended;
    }
    EXPECT_EQ(appended, 1);
    EXPECT_EQ(ReadMember(c, "a.txt"), "a");
    EXPECT_EQ(ReadMember(c, "c.txt"), "<missing>");
    EXPECT_EQ(Enumerate(c), std::vector<std::string>{"a.txt"});
}

// The name on disk and the name asked for differ in case, which a case-sensitive file system would
// not match by itself.
TEST_F(ArchiverTest, ArchiveFileNameIsMatchedWhateverItsCase) {
    MakeZip("Q9Arch0_ENG.cpr", {{"a.txt", "a"}});
    uint32_t c = NewContainer({"q9arch0_eng.cpr"});
    EXPECT_EQ(ReadMember(c, "a.txt"), "a");
}

TEST_F(ArchiverTest, MissingMemberGivesNoFileAndNoMapping) {
    MakeZip("a0.cpr", {{"a.txt", "a"}});
    uint32_t c = NewContainer({"a0.cpr"});
    EXPECT_EQ(arc_CreateFile(c, "b.txt"), 0u);
    // Both outputs start with values that are neither null nor 0, so the checks below prove that a
    // failed call resets them rather than leaving them alone.
    const void* data = &data;
    uint32_t size = 77;
    EXPECT_EQ(arc_CreateMemMapped(c, "b.txt", &data, &size), 0u);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(arc_CreateFile(c, nullptr), 0u);
    EXPECT_EQ(arc_CreateFile(123456789u, "a.txt"), 0u); // no such container
}

// The member is 20 bytes long. Reading moves the position by the count delivered, and seeking
// returns the new position, held within 0 to 20.
TEST_F(ArchiverTest, ReadSeekAndPosition) {
    MakeZip("a0.cpr", {{"f.bin", "0123456789ABCDEFGHIJ"}});
    uint32_t c = NewContainer({"a0.cpr"});
    uint32_t f = arc_CreateFile(c, "f.bin");
    ASSERT_NE(f, 0u);
    EXPECT_EQ(arc_FileLength(f), 20);
    EXPECT_EQ(arc_GetPos(f), 0);
    char buf[32] = {};
    EXPECT_EQ(arc_Read(f, buf, 5), 5);
    EXPECT_EQ(std::string(buf, 5), "01234");
    EXPECT_EQ(arc_GetPos(f), 5);
    // Position 18 leaves 2 of the 20 bytes, so the request for 10 delivers "IJ" and the one after
    // it delivers 0.
    EXPECT_EQ(arc_Seek(f, 18), 18);
    EXPECT_EQ(arc_Read(f, buf, 10), 2); // what is left
    EXPECT_EQ(std::string(buf, 2), "IJ");
    EXPECT_EQ(arc_Read(f, buf, 10), 0);
    EXPECT_EQ(arc_Seek(f, -5), 0); // clamped
    EXPECT_EQ(arc_Seek(f, 100), 20);
    EXPECT_EQ(arc_GetPos(f), 20);
    EXPECT_EQ(arc_Read(f, buf, -1), 0);
    EXPECT_EQ(arc_Read(f, nullptr, 3), 0);
    arc_ReleaseFile(f);
    // A released handle is unknown from then on.
    EXPECT_EQ(arc_FileLength(f), -1);
    // For an unknown handle, reading gives 0, the same as at the end of a file, while length, seek
    // and position give -1.
    EXPECT_EQ(arc_Read(f, buf, 1), 0);
    EXPECT_EQ(arc_Seek(f, 1), -1);
    EXPECT_EQ(arc_GetPos(f), -1);
    arc_ReleaseFile(f);
}

TEST_F(ArchiverTest, MappedMemberHoldsItsBytesUntilReleased) {
    // The length is passed because the data holds a zero byte: built from the literal alone, the
    // string would end after "bin" with 3 bytes instead of 8.
    std::string content("bin\0ary\xff", 8);
    MakeZip("a0.cpr", {{"m\\map.dat", content}, {"empty.dat", ""}});
    uint32_t c = NewContainer({"a0.cpr"});
    const void* data = nullptr;
    uint32_t size = 0;
    uint32_t m = arc_CreateMemMapped(c, "M/MAP.DAT", &data, &size);
    ASSERT_NE(m, 0u);
    ASSERT_EQ(size, 8u);
    EXPECT_EQ(std::memcmp(data, content.data(), 8), 0);
    EXPECT_EQ(static_cast<const char*>(data)[8], '\0'); // terminator for text scanners
    // The bytes outlive the container they came from.
    arc_ReleaseContainer(c);
    // The handle is already released, so it is taken off the list that TearDown walks.
    containers.clear();
    EXPECT_EQ(std::memcmp(data, content.data(), 8), 0);
    // The mapping can still be released although the container handle passed with it is no longer
    // known.
    arc_ReleaseMemMapped(c, m);
    arc_ReleaseMemMapped(c, m);       // twice: harmless
    arc_ReleaseMemMapped(0, 0);       // unknown: harmless
    arc_ReleaseMemMapped(c, 999999u); // unknown: harmless

    c = NewContainer({"a0.cpr"});
    m = arc_CreateMemMapped(c, "empty.dat", &data, &size);
    // An empty member still gives a handle and a non-null pointer with size 0, so a caller can
    // tell it from a missing one, where both are zero.
    ASSERT_NE(m, 0u);
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(size, 0u);
    arc_ReleaseMemMapped(c, m);
}

// Handle 0 stands for the disk itself: file and mapping calls take paths relative to the working
// folder, with the same freedom in case, separators and a leading dot as archive members.
TEST_F(ArchiverTest, ContainerZeroReadsPlainFilesWhateverTheirCase) {
    ASSERT_TRUE(WriteFile("Data/Sub/File.TXT", "plain bytes"));
    for (const char* path : {"data\\sub\\file.txt", ".\\DATA/Sub/FILE.txt", "./Data/Sub/File.TXT"}) {
        EXPECT_EQ(ReadMember(0, path), "plain bytes") << path;
        const void* data = nullptr;
        uint32_t size = 0;
        uint32_t m = arc_CreateMemMapped(0, path, &data, &size);
        ASSERT_NE(m, 0u) << path;
        EXPECT_EQ(std::string(static_cast<const char*>(data), size), "plain bytes");
        arc_ReleaseMemMapped(0, m);
    }
    EXPECT_EQ(arc_CreateFile(0, "data\\sub\\other.txt"), 0u);
    EXPECT_EQ(arc_CreateFile(0, "data\\sub"), 0u); // a folder is no file
    const void* data = &data;
    // The size output may be null; the data pointer is still reset on failure.
    EXPECT_EQ(arc_CreateMemMapped(0, "nothing.txt", &data, nullptr), 0u);
    EXPECT_EQ(data, nullptr);
}

// Names come archive by archive in stored order, not sorted. "Dup.txt" and "dup.txt" are both
// listed, although a lookup by that name would reach just the first.
TEST_F(ArchiverTest, EnumerationFollowsArchivesAndMemberOrder) {
    MakeZip("a0.cpr", {{"z.txt", "1"}, {"dir/b.txt", "2"}, {"dir/", ""}, {"Dup.txt", "3"}});
    MakeZip("a1.cpr", {{"a.txt", "4"}, {"dup.txt", "5"}});
    uint32_t c = NewContainer({"a0.cpr", "a1.cpr"});
    // Names are handed out in archive form; folder entries are left out.
    std::vector<std::string> expected = {"z.txt", "dir\\b.txt", "Dup.txt", "a.txt", "dup.txt"};
    EXPECT_EQ(Enumerate(c), expected);

    uint32_t e = arc_GetFirstFileStart(c);
    ASSERT_NE(e, 0u);
    // Takes the five expected names, so that the next call is the first one past the end.
    for (size_t i = 0; i < expected.size(); ++i)
        arc_GetNextFileName(c, e);
    EXPECT_STREQ(arc_GetNextFileName(c, e), "");
    EXPECT_STREQ(arc_GetNextFileName(c, e), ""); // stays at the end
    arc_GetFileNameEnd(c, e);
    EXPECT_STREQ(arc_GetNextFileName(c, e), ""); // ended: unknown
    EXPECT_EQ(arc_GetFirstFileStart(0), 0u);
    // An id far above the one just handed out, used as a container that does not exist.
    EXPECT_EQ(arc_GetFirstFileStart(c + 100000u), 0u);
}

TEST_F(ArchiverTest, DamagedArchivesFailCleanly) {
    MakeZip("good.cpr", {{"a.txt", std::string(4000, 'a')}, {"b.txt", "bbbb"}});
    const std::string good = ReadWholeFile("good.cpr");
    ASSERT_TRUE(WriteFile("garbage.cpr", std::string(200, 'x')));
    ASSERT_TRUE(WriteFile("empty.cpr", ""));
    ASSERT_TRUE(WriteFile("truncated.cpr", good.substr(0, good.size() / 2)));
    // A zip file ends with its end record, so losing the last 5 bytes is enough to leave that
    // record incomplete.
    ASSERT_TRUE(WriteFile("tailcut.cpr", good.substr(0, good.size() - 5)));
    fs::create_directory("folder.cpr");
    for (const char* bad :
         {"garbage.cpr", "empty.cpr", "truncated.cpr", "tailcut.cpr", "folder.cpr", "none.cpr", ""}) {
        // A new container for each bad archive, so an empty listing shows that the refused archive
        // left no members behind.
        uint32_t c = NewContainer({});
        EXPECT_EQ(arc_AppendArchive(c, bad), 0) << bad;
        EXPECT_EQ(Enumerate(c).size(), 0u) << bad;
        EXPECT_EQ(cpr_OpenArchiveRO(bad), 0u) << bad;
    }
    // Handle 0 reads plain files and takes no archives, even intact ones.
    EXPECT_EQ(arc_AppendArchive(0, "good.cpr"), 0);
}

TEST_F(ArchiverTest, DamagedMemberDataIsNotHandedOut) {
    const std::string payload = "PAYLOAD-0123456789-PAYLOAD";
    // Storing without compression keeps the payload readable in the file, so it can be found and
    // altered in place.
    MakeZip("stored.cpr", {{"p.txt", payload}, {"q.txt", "fine"}}, true);
    std::string bytes = ReadWholeFile("stored.cpr");
    size_t at = bytes.find(payload);
    ASSERT_NE(at, std::string::npos);
    // Offset 10 in the payload is the digit '2' (0x32), which becomes 0x67, 'g'. Sizes and
    // directory stay intact, so only the member's checksum gives the change away.
    bytes[at + 10] ^= 0x55;
    ASSERT_TRUE(WriteFile("stored.cpr", bytes));
    uint32_t c = NewContainer({"stored.cpr"});
    // The damage is reported when the member is opened, not when the archive is appended, so the
    // other member stays readable.
    EXPECT_EQ(arc_CreateFile(c, "p.txt"), 0u);
    const void* data = nullptr;
    EXPECT_EQ(arc_CreateMemMapped(c, "p.txt", &data, nullptr), 0u);
    EXPECT_EQ(ReadMember(c, "q.txt"), "fine");
}

TEST_F(ArchiverTest, SingleArchiveContainer) {
    MakeZip("Single.cpr", {{"x\\y.txt", "xy"}});
    // The result is an ordinary container handle: it works with the arc_ functions and is released
    // like the others.
    uint32_t c = cpr_OpenArchiveRO("single.cpr");
    ASSERT_NE(c, 0u);
    containers.push_back(c);
    EXPECT_EQ(ReadMember(c, "x/Y.txt"), "xy");
}

TEST_F(ArchiverTest, OpenFilesOutliveTheirContainer) {
    MakeZip("a0.cpr", {{"a.txt", "abc"}});
    // Created without NewContainer because the test releases it itself, while a file and an
    // enumeration are still open on it.
    uint32_t c = arc_CreateContainerEx("gone", 1);
    ASSERT_EQ(arc_AppendArchive(c, "a0.cpr"), 1);
    uint32_t f = arc_CreateFile(c, "a.txt");
    uint32_t e = arc_GetFirstFileStart(c);
    arc_ReleaseContainer(c);
    arc_ReleaseContainer(c); // twice: harmless
    char buf[3];
    EXPECT_EQ(arc_Read(f, buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "abc");
    // The enumeration runs on with a container handle that is already released, whereas new opens
    // and appends through that handle are refused below.
    EXPECT_STREQ(arc_GetNextFileName(c, e), "a.txt");
    arc_GetFileNameEnd(c, e);
    arc_ReleaseFile(f);
    EXPECT_EQ(arc_CreateFile(c, "a.txt"), 0u);
    EXPECT_EQ(arc_AppendArchive(c, "a0.cpr"), 0);
}

TEST_F(ArchiverTest, ThreadsShareTheTables) {
    ZipMembers members;
    // Length and letter both depend on the index (member 3 is 103 times 'd'), so bytes mixed up
    // between members cannot compare equal.
    for (int i = 0; i < 20; ++i)
        members.push_back({"m\\" + std::to_string(i), std::string(100 + i, 'a' + i)});
    MakeZip("a0.cpr", members);
    uint32_t c = NewContainer({"a0.cpr"});
    // Threads count mismatches here, and the main thread checks the total once after joining them.
    std::atomic<int> wrong{0};
    auto worker = [&](int seed) {
        for (int round = 0; round < 200; ++round) {
            // The four threads start at members 0, 7, 14 and 1, so they mostly work on different
            // members at the same moment. 200 rounds visit each of the 20 members ten times per
            // thread.
            const int i = (seed * 7 + round) % 20;
            const std::string name = "M/" + std::to_string(i);
            if (ReadMember(c, name.c_str()) != members[static_cast<size_t>(i)].second) ++wrong;
            const void* data = nullptr;
            uint32_t size = 0;
            uint32_t m = arc_CreateMemMapped(c, name.c_str(), &data, &size);
            if (!m || size != static_cast<uint32_t>(100 + i)) ++wrong;
            arc_ReleaseMemMapped(c, m);
            if (Enumerate(c).size() != 20) ++wrong;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(worker, t);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(ArchiverTest, PackdataStoresBackslashNamesAndCopiesTopFiles) {
    const fs::path tool = fs::path(KORVADINE_GAME_DIR) / ".." / "packdata";
    if (!fs::exists(tool)) GTEST_SKIP() << "packdata not built";
    ASSERT_TRUE(WriteFile("src/top.ini", "[a]\nb=1\n"));
    ASSERT_TRUE(WriteFile("src/scripts/Town/x.ini", "xini"));
    ASSERT_TRUE(WriteFile("src/music/y.txt", "y"));
    // The quotes keep a tool path with spaces in one piece. "src" and "game" are relative to the
    // temporary folder, which the shell inherits as its working folder.
    const std::string command = "\"" + tool.string() + "\" src game >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadWholeFile("game/top.ini"), "[a]\nb=1\n");
    uint32_t c = NewContainer({"game/q9arch0_eng.cpr"});
    // "top.ini" was copied beside the archive and is not a member. "music" comes before "scripts"
    // although it was written last.
    EXPECT_EQ(Enumerate(c), (std::vector<std::string>{"music\\y.txt", "scripts\\Town\\x.ini"}));
    EXPECT_EQ(ReadMember(c, "./scripts/town/X.INI"), "xini");
    // The same data gives the same archive bytes.
    const std::string first = ReadWholeFile("game/q9arch0_eng.cpr");
    // Moves one source file's time back by 50 hours, so equal bytes after the second run show that
    // file times do not reach the archive.
    fs::last_write_time("src/music/y.txt", fs::file_time_type::clock::now() - std::chrono::hours(50));
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadWholeFile("game/q9arch0_eng.cpr"), first);
}

// With nothing but top-level files to pack, the tool must still write an archive that can be
// appended, unlike the zero-byte file that the damaged-archive test expects to be refused.
TEST_F(ArchiverTest, PackdataWithNoMembersWritesAnEmptyArchive) {
    const fs::path tool = fs::path(KORVADINE_GAME_DIR) / ".." / "packdata";
    if (!fs::exists(tool)) GTEST_SKIP() << "packdata not built";
    ASSERT_TRUE(WriteFile("src/only.ini", "x"));
    const std::string command = "\"" + tool.string() + "\" src game >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    uint32_t c = NewContainer({});
    ASSERT_EQ(arc_AppendArchive(c, "game/q9arch0_eng.cpr"), 1);
    EXPECT_EQ(Enumerate(c).size(), 0u);
    EXPECT_EQ(ReadMember(c, "only.ini"), "<missing>");
}

} // namespace
