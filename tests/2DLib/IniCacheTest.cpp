/*
 * Exercises the INI cache and the NextToken tokenizer, using small files written to a temporary
 * directory and zip archives built on the fly. Lookups go through the global g_IniCache, which
 * parses a file at its first use and then answers from memory, or, when switched off, goes back to
 * the disk file or the archive image. Because that cache outlives a test, the fixture empties it
 * before and after. Archive tests first construct a CurrentArchive and assert Ok(), and the disk
 * is preferred wherever both places hold the file. NextToken also keeps its position between
 * calls, so its tests run each text through in order.
 */
#include <gtest/gtest.h>

#include <zip.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "2DLib/DisplaySetup.h"
#include "2DLib/IniCache.h"
#include "Archiver.h"
#include "support/TempDir.h"
#include "support/ZipBuilder.h"

namespace {

using Members = ZipMembers;

// A container of one zip file, made current for the life of the object the way start-up
// does it; the display state is put back afterwards.
class CurrentArchive {
public:
    // A failed step returns early and leaves ok_ false, so a test has to assert Ok() before it
    // relies on the archive. The zip is written first because the container is then filled from
    // that file by name. Both display values are saved just before they change, and reading the
    // current archive back shows whether the switch took effect.
    explicit CurrentArchive(const Members& members, const std::string& zipName = "test.cpr") {
        if (!WriteZip(zipName, members)) return;
        container_ = arc_CreateContainerEx("ryn2d", 1);
        if (!container_ || !arc_AppendArchive(container_, zipName.c_str())) return;
        savedStarted_ = g_DisplaySettings.started;
        savedCurrent_ = GetCurrentArchive();
        g_DisplaySettings.started = 1;
        SetCurrentArchive(container_);
        ok_ = GetCurrentArchive() == container_;
    }
    // The earlier archive becomes current again before the container is released, so the display
    // state does not keep a handle to a released container. A container that was created but could
    // not be filled is released too.
    ~CurrentArchive() {
        if (ok_) {
            SetCurrentArchive(savedCurrent_);
            g_DisplaySettings.started = savedStarted_;
        }
        if (container_) arc_ReleaseContainer(container_);
    }
    // A copy would release the same container a second time, so copying is ruled out.
    CurrentArchive(const CurrentArchive&) = delete;
    CurrentArchive& operator=(const CurrentArchive&) = delete;

    bool Ok() const { return ok_; }

private:
    // Zero stands for "no container": the destructor then has nothing to release, as when the zip
    // could not be written.
    uint32_t container_ = 0;
    int32_t savedStarted_ = 0;
    uint32_t savedCurrent_ = 0;
    bool ok_ = false;
};

class IniCacheTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCache(); }
    void TearDown() override { ResetCache(); }

    // Switching off empties the cache, and switching on leaves it ready for use whatever state the
    // last test left. The order matters, since the reverse would leave the cache off.
    static void ResetCache() {
        g_IniCache.SetEnabled(false);
        g_IniCache.SetEnabled(true);
    }

    static std::string Get(const char* section, const char* key, const char* file,
                           const char* def = "<none>") {
        // Larger than the longest value expected in these tests, 1019 characters, so a value cut
        // by the parser cannot be confused with one cut by this buffer.
        char buffer[4096];
        uint32_t n = g_IniCache.GetString(section, key, def, buffer, sizeof buffer, file);
        EXPECT_EQ(n, std::strlen(buffer));
        return buffer;
    }

    TempDir dir_;
};

TEST_F(IniCacheTest, ParsesSectionsKeysAndValuesAsWritten) {
    TempDir::Write("scripts/test.ini", "TopLevel=before any section\n"
                                       "[Button1]\n"
                                       "Text=Word ; note\n"
                                       "  \tIndented \t=  \t spaced value \t \n"
                                       "TTDELAY=0x1F4\n"
                                       "Dup=first\n"
                                       "Dup=second\n"
                                       "Mixed=AbC dEf\n"
                                       "Empty=\n"
                                       "; Commented=1\n"
                                       "Semi;colon=2\n"
                                       "no equals sign here\n"
                                       "CrLf=windows\r\n"
                                       "\n"
                                       "[  SPACED Section \t]\n"
                                       "Key=spaced\n"
                                       "[ab]\n"
                                       "c=section ab key c\n"
                                       "[a]\n"
                                       "bc=section a key bc\n"
                                       "[Button1]\n"
                                       "Dup=third\n"
                                       "Later=reopened\n");
    // The leading "./" stays part of the name under which the file is recorded, as the last check
    // of this test shows.
    const char* f = "./scripts/test.ini";

    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // The pairs ab/c and a/bc would both read "abc" if section and key were simply joined, so they
    // prove that the boundary between the two counts. A semicolon before the "=" hides the rest of
    // the line, so "Semi;colon=2" has no "=" left and yields no key, while the one in "Word ;
    // note" comes after it and stays in the value.
    const Case cases[] = {
        {"", "toplevel", "before any section"},
        {"button1", "text", "Word ; note"}, // comments only before "="
        {"BUTTON1", "TEXT", "Word ; note"},
        {"button1", "indented", "spaced value"},
        {"button1", "ttdelay", "0x1F4"},
        {"button1", "dup", "first"}, // the first of duplicates stays, even across reopened sections
        {"button1", "mixed", "AbC dEf"},
        {"button1", "empty", ""},
        {"button1", "; commented", "<none>"},
        {"button1", "commented", "<none>"},
        {"button1", "semi", "<none>"},
        {"button1", "semi;colon", "<none>"},
        {"button1", "no equals sign here", "<none>"},
        {"button1", "crlf", "windows"},
        {"button1", "later", "reopened"},
        {"spaced section", "key", "spaced"},
        {"ab", "c", "section ab key c"},
        {"a", "bc", "section a key bc"},
        {"a", "c", "<none>"},
        {"button1", "missing", "<none>"},
        {"nosection", "text", "<none>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Get(c.section, c.key, f), c.expected) << "[" << c.section << "] " << c.key;

    // Hexadecimal 0x1F4 is 1*256 + 15*16 + 4 = 500. The cache holds the text as written, and
    // GetInt converts it when asked.
    EXPECT_EQ(g_IniCache.GetInt("Button1", "TTDelay", 0, f), 500);
    // After 22 lookups, misses among them, the file is listed once, so it was not parsed again.
    EXPECT_EQ(g_IniCache.loadedFiles, std::vector<std::string>{"./scripts/test.ini"});
}

TEST_F(IniCacheTest, EmptyValueIsFoundAndNotReplacedByTheDefault) {
    TempDir::Write("a.ini", "[s]\nEmpty=\n");
    // Filled with x so that the empty string below can only come from the call and not from a
    // buffer that was blank to begin with.
    char buffer[16] = "xxxxxxxxxxxxxxx";
    EXPECT_TRUE(g_IniCache.GetValue("s", "empty", buffer, sizeof buffer, "a.ini"));
    EXPECT_STREQ(buffer, "");
    // A count of 0 means the empty value was used; the default "def" would have given 3.
    EXPECT_EQ(g_IniCache.GetString("s", "empty", "def", buffer, sizeof buffer, "a.ini"), 0u);
    EXPECT_STREQ(buffer, "");
    EXPECT_FALSE(g_IniCache.GetValue("s", "other", buffer, sizeof buffer, "a.ini"));
}

TEST_F(IniCacheTest, GetIntReadsTheIntegerForms) {
    struct Case {
        const char* text;
        int32_t expected;
    };
    // The default -99 matches none of the parsed results, so "08" giving 0 (a number was read)
    // differs visibly from "-" giving -99 (no digit was found). Values wrap to 32 bits: 4294967295
    // is 2^32 - 1 and becomes -1.
    const Case cases[] = {
        {"500", 500},
        {"0x1F4", 500},
        {"0X1f4", 500},
        {"-12", -12},
        {"+7", 7},
        {"017", 15}, // leading 0: octal
        {"08", 0},   // octal stops at 8
        {"0x", 0},   // the 0 before a bare x
        {"-0x10", -16},
        {"42abc", 42},
        {"0xFF000000", static_cast<int32_t>(0xFF000000u)}, // colours keep their bits
        {"4294967295", -1},
        {"abc", -99},
        {"-", -99},
        {"+", -99},
        {"x10", -99},
    };
    std::string text = "[s]\n";
    // The index ties each key to its row: k0 holds "500", k1 holds "0x1F4", and so on, so new rows
    // need no names of their own.
    for (size_t i = 0; i < std::size(cases); ++i)
        text += "k" + std::to_string(i) + "=" + cases[i].text + "\n";
    text += "empty=\n";
    TempDir::Write("n.ini", text);
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string key = "k" + std::to_string(i);
        EXPECT_EQ(g_IniCache.GetInt("s", key.c_str(), -99, "n.ini"), cases[i].expected) << cases[i].text;
    }
    // An empty value is found but contains no digits, so GetInt falls back to the default just as
    // it does for a missing key or a missing file.
    EXPECT_EQ(g_IniCache.GetInt("s", "empty", -99, "n.ini"), -99);
    EXPECT_EQ(g_IniCache.GetInt("s", "missing", 77, "n.ini"), 77);
    EXPECT_EQ(g_IniCache.GetInt("s", "k0", 77, "nofile.ini"), 77);
}

TEST_F(IniCacheTest, ValuesAndDefaultsAreCutToTheBuffer) {
    TempDir::Write("a.ini", "[s]\nk=abcdef\n");
    char buffer[8];
    // The filler shows any write past the given size. With size 4 the call may use bytes 0 to 3
    // for "abc" and the terminator, so byte 4 must still be '#'.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(g_IniCache.GetString("s", "k", "", buffer, 4, "a.ini"), 3u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], '#');
    EXPECT_EQ(g_IniCache.GetString("s", "missing", "123456", buffer, 4, "a.ini"), 3u);
    EXPECT_STREQ(buffer, "123");
    // Size 1 has room for the terminator alone.
    EXPECT_EQ(g_IniCache.GetString("s", "k", "", buffer, 1, "a.ini"), 0u);
    EXPECT_STREQ(buffer, "");
    // A null default counts as an empty one.
    EXPECT_EQ(g_IniCache.GetString("s", "missing", nullptr, buffer, 4, "a.ini"), 0u);
    EXPECT_STREQ(buffer, "");
    // With size 0 not even a terminator may be written, so the mark has to survive.
    buffer[0] = '#';
    EXPECT_EQ(g_IniCache.GetString("s", "k", "", buffer, 0, "a.ini"), 0u);
    EXPECT_EQ(buffer[0], '#');
    // An exact fit: six characters and the terminator fill seven bytes, and nothing is cut.
    EXPECT_EQ(g_IniCache.GetString("s", "k", "", buffer, 7, "a.ini"), 6u);
    EXPECT_STREQ(buffer, "abcdef");
}

// One text with the arguments for NextToken; quotes is passed as its third argument and decides
// whether quotation marks group a token or are ordinary characters.
struct TokenCase {
    const char* text;
    const char* delimiters;
    bool quotes;
    std::vector<std::string> tokens;
};

TEST(NextTokenTest, SplitsLikeTheLoadersExpect) {
    // Empty tokens normally vanish, as in "a,,b". For "\t x" with the list " \t", the blank is
    // tried first and does not match, then the tab is skipped, and the list is used up; the blank
    // now in front ends an empty token before "x". With the list "\t " both are skipped in turn. A
    // repeated delimiter is skipped as a run, which is why "  \t\tx" gives just "x".
    const TokenCase cases[] = {
        {"a,,b", ",", false, {"a", "b"}},
        {"\"x y\" z", " ", true, {"x y", "z"}},
        {"\"x y\" z", " ", false, {"\"x", "y\"", "z"}},
        {"  a  b  ", " ", false, {"a", "b"}},
        {"", " ", false, {}},
        {"   ", " ", false, {}},
        {"a\tb c", " \t", false, {"a", "b", "c"}},
        // Skipping walks forward through the delimiter list: a blank after a tab (list " \t")
        // is not skipped, so it ends an empty token.
        {"\t x", " \t", false, {"", "x"}},
        {"\t x", "\t ", false, {"x"}},
        {" \t x", " \t", false, {"", "x"}},
        {"  \t\tx", " \t", false, {"x"}},
        // A quotation mark ends the skipping and an unquoted token.
        {"ab\"cd\" e", " ", true, {"ab", "cd", "e"}},
        {"\"open to the end", " ", true, {"open to the end"}},
        {"\"\" z", " ", true, {"", "z"}},
        {"a b", "", false, {"a b"}},
    };
    for (const TokenCase& c : cases) {
        // The tokenizer takes a writable char pointer, so the literal is copied first. Later calls
        // pass nullptr and carry on in this copy, which therefore has to live until the check
        // after the loop.
        std::string text = c.text;
        std::vector<std::string> got;
        for (char* t = NextToken(text.data(), c.delimiters, c.quotes); t;
             t = NextToken(nullptr, c.delimiters, c.quotes))
            got.push_back(t);
        EXPECT_EQ(got, c.tokens) << "'" << c.text << "' by '" << c.delimiters << "'";
        // Asking again after the end keeps returning null and does not start over.
        EXPECT_EQ(NextToken(nullptr, c.delimiters, c.quotes), nullptr);
    }
}

TEST(NextTokenTest, DelimitersMayChangeBetweenCallsAndNewTextRestarts) {
    char text[] = "Left 10,20";
    EXPECT_STREQ(NextToken(text, " ", false), "Left");
    // The blank that ended "Left" is already consumed, so the new delimiter applies from "10"
    // onwards.
    EXPECT_STREQ(NextToken(nullptr, ",", false), "10");
    // The "20" of the first text is still unread here; passing a new text drops it.
    char other[] = "x y";
    EXPECT_STREQ(NextToken(other, " ", false), "x");
    EXPECT_STREQ(NextToken(nullptr, " ", false), "y");
    EXPECT_EQ(NextToken(nullptr, " ", false), nullptr);
}

TEST_F(IniCacheTest, FindsTheFileWhateverItsCaseAndSeparators) {
    // Stored in lower case, while the lookups below vary the case of the directory, the name and
    // the extension.
    TempDir::Write("scripts/x.ini", "[Main]\nKey=found\n");
    EXPECT_EQ(Get("main", "key", "./scripts/X.ini"), "found");
    EXPECT_EQ(Get("main", "key", ".\\Scripts\\x.ini"), "found");
    EXPECT_EQ(Get("main", "key", "SCRIPTS/X.INI"), "found");
    // Each spelling is its own cache file; case alone is not.
    EXPECT_EQ(Get("main", "key", "./SCRIPTS/x.ini"), "found");
    // The four lookups use the names "./scripts/x.ini", ".\scripts\x.ini" and "scripts/x.ini" once
    // case is folded; the fourth is the first one again.
    EXPECT_EQ(g_IniCache.loadedFiles.size(), 3u);
}

TEST_F(IniCacheTest, MissingFileIsRecordedAndNotTriedAgain) {
    EXPECT_EQ(Get("s", "k", "late.ini", "def"), "def");
    // The failed attempt is recorded as well, and that record is what stops a second try.
    EXPECT_EQ(g_IniCache.loadedFiles, std::vector<std::string>{"late.ini"});
    TempDir::Write("late.ini", "[s]\nk=v\n");
    // The file exists by now, but the name matches the earlier record apart from case, so the
    // default still comes back.
    EXPECT_EQ(Get("s", "k", "LATE.INI", "def"), "def");
    EXPECT_EQ(g_IniCache.loadedFiles.size(), 1u);
    // Only switching the cache off and on again lets it see the file.
    g_IniCache.SetEnabled(false);
    g_IniCache.SetEnabled(true);
    EXPECT_EQ(Get("s", "k", "late.ini", "def"), "v");
}

TEST_F(IniCacheTest, DiskFileBeatsTheArchive) {
    // Key k is in both places with different values, to show which one was read; onlyinarchive
    // would reveal a merge of the two. The member name has backslashes and the lookup forward
    // slashes, so a miss cannot be blamed on an absent member.
    CurrentArchive archive(Members{{"scripts\\test.ini", "[s]\r\nk=archive\r\nonlyinarchive=1\r\n"}});
    ASSERT_TRUE(archive.Ok());
    TempDir::Write("scripts/test.ini", "[s]\nk=disk\n");
    EXPECT_EQ(Get("s", "k", "./scripts/test.ini"), "disk");
    // The file is parsed from one place only.
    EXPECT_EQ(Get("s", "onlyinarchive", "./scripts/test.ini"), "<none>");
}

TEST_F(IniCacheTest, FallsBackToTheCurrentArchive) {
    // More than one read window of lines, with Windows line ends.
    std::string content = "[Filler]\r\n";
    // These lines come to 4980 bytes. A line lost or broken where one read ends and the next
    // begins would show up in the values after it, hence the lookups of the first line, the last
    // line and the section behind them.
    for (int i = 0; i < 200; ++i)
        content += "Line" + std::to_string(i) + "=value number " + std::to_string(i) + "\r\n";
    content += "[Last]\r\nKey = at the end \r\n";
    CurrentArchive archive(Members{{"scripts\\test.ini", content}, {"other.ini", "[o]\nlf=only\n"}});
    ASSERT_TRUE(archive.Ok());

    EXPECT_EQ(Get("last", "key", "./scripts/test.ini"), "at the end");
    EXPECT_EQ(Get("filler", "line0", "./scripts/test.ini"), "value number 0");
    EXPECT_EQ(Get("filler", "line199", "./scripts/test.ini"), "value number 199");
    EXPECT_EQ(Get("last", "key", ".\\SCRIPTS\\Test.ini"), "at the end");
    EXPECT_EQ(Get("last", "key", "scripts/./test.ini"), "at the end"); // every "./" goes
    EXPECT_EQ(Get("o", "lf", "./other.ini"), "only");
    EXPECT_EQ(Get("last", "key", "./scripts/none.ini"), "<none>");
}

// Malformed files must parse without harm, and alike from disk and from the archive.
TEST_F(IniCacheTest, MalformedFilesGiveTheSameSafeResultsFromDiskAndArchive) {
    // Several lookups belong to one file, so a case can show both what is kept and what is
    // dropped.
    struct Lookup {
        const char* section;
        const char* key;
        std::string expected;
    };
    struct Case {
        const char* name;
        std::string content;
        std::vector<Lookup> lookups;
    };
    std::string binary;
    // A fixed seed gives the same 70000 bytes in every run, so a failure can be repeated. The
    // unsigned arithmetic wraps by definition, and the top byte of each step is used.
    uint32_t x = 12345;
    for (int i = 0; i < 70000; ++i) {
        x = x * 1103515245u + 12345u;
        binary.push_back(static_cast<char>(x >> 24));
    }
    // A line keeps 1023 characters: "long=" takes 5, which leaves 1018 of the x's. The remainder
    // up to the newline is dropped and not read as a new line, so "evil" never becomes a key,
    // while "after" on the next line does.
    const std::string longLine = "[s]\nlong=" + std::string(1 << 20, 'x') + "evil=1\nafter=1\n";
    // A line of exactly 1023 characters followed by a section header on the same line.
    const std::string edgeLine = "[s]\nnote=" + std::string(1018, 'y') + "[t]\nk=v\n";
    // "fit=" and 1019 characters make exactly 1023, so the value is kept whole although the
    // carriage return comes after the limit, and the next line is read normally.
    const std::string fits = "[s]\nfit=" + std::string(1019, 'z') + "\r\nk=v\n";
    // Held as an array because its length must come from sizeof: a string built from the bare
    // pointer would stop at the first NUL. Within a line a NUL ends the text, so k is "ab" and the
    // header "[t" opens section t.
    static const char nulBytes[] = "[s]\nk=ab\0cd=x\nk2=x\n\0\0\0\n[t\0u]\nk3=y";

    // An empty header leads back to the nameless section that also holds keys written before any
    // header. In "lone equals" the first line stores an empty key with an empty value, and the
    // second, whose value would be "=", loses as a duplicate.
    const Case cases[] = {
        {"empty", "", {{"s", "k", "<none>"}}},
        {"no final newline", "[s]\nk=v", {{"s", "k", "v"}}},
        {"bracket without end", "[Sec Tion \nk=v\n", {{"sec tion", "k", "v"}}},
        {"bracket at end of file", "k=v\n[", {{"", "k", "v"}}},
        {"empty header", "[]\nk=v\n", {{"", "k", "v"}}},
        {"nul bytes",
         std::string(nulBytes, sizeof nulBytes - 1),
         {{"s", "k", "ab"}, {"s", "k2", "x"}, {"t", "k3", "y"}}},
        {"only carriage returns", "\r\r\r\r", {{"", "", "<none>"}}},
        {"lone equals", "=\n==\n", {{"", "", ""}}},
        {"binary", binary, {{"s", "k", "<none>"}}},
        {"one megabyte line",
         longLine,
         {{"s", "long", std::string(1018, 'x')}, {"s", "after", "1"}, {"s", "evil", "<none>"}}},
        {"header behind a full line",
         edgeLine,
         {{"s", "note", std::string(1018, 'y')}, {"s", "k", "v"}, {"t", "k", "<none>"}}},
        {"longest line that fits", fits, {{"s", "fit", std::string(1019, 'z')}, {"s", "k", "v"}}},
    };
    for (const Case& c : cases) {
        for (bool fromArchive : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fromArchive ? " (archive)" : " (disk)"));
            // Each round reuses the name bad.ini, which the cache would otherwise answer from the
            // round before.
            ResetCache();
            // A file left over from the last disk round would win over the archive.
            std::filesystem::remove("bad.ini");
            // In the disk round the archive holds a decoy, so reading the wrong place would give
            // "archive" for k in section s. The object is rebuilt in each round and its destructor
            // restores the display state before the next.
            CurrentArchive archive(
                Members{{"bad.ini", fromArchive ? c.content : std::string("[s]\nk=archive\n")}});
            ASSERT_TRUE(archive.Ok());
            if (!fromArchive) TempDir::Write("bad.ini", c.content);
            for (const Lookup& l : c.lookups)
                EXPECT_EQ(Get(l.section, l.key, "./bad.ini"), l.expected) << l.key;
        }
    }
}

TEST_F(IniCacheTest, CacheOffReadsTheDiskFileDirectly) {
    TempDir::Write("scripts/off.ini", "[Sec]\nKey=first\n");
    // The return value is the state before the call, here on.
    EXPECT_TRUE(g_IniCache.SetEnabled(false));
    EXPECT_EQ(Get("sec", "key", "./scripts/off.ini"), "first");
    // Every read goes to the file: a change shows at once, and nothing is kept.
    TempDir::Write("scripts/off.ini", "[Sec]\nKey=second\n");
    EXPECT_EQ(Get("sec", "key", "./scripts/off.ini"), "second");
    // "second" contains no number, so the default 5 is returned.
    EXPECT_EQ(g_IniCache.GetInt("sec", "key", 5, "./scripts/off.ini"), 5);
    EXPECT_TRUE(g_IniCache.entries.empty());
    EXPECT_TRUE(g_IniCache.loadedFiles.empty());
    // With the cache off a preload leaves no record, so switching on later starts empty.
    g_IniCache.Preload("./scripts/off.ini");
    EXPECT_TRUE(g_IniCache.loadedFiles.empty());
}

TEST_F(IniCacheTest, CacheOffScansTheArchiveImage) {
    // The image is searched as raw text instead of being parsed into entries, and its results
    // differ in places from the cached ones. The section names share the beginning "Button1" and
    // the key names share "Delay", to pin down where a partial match counts.
    CurrentArchive archive(Members{{"scripts\\arc.ini", "[Other]\r\n"
                                                        "Key=wrong section\r\n"
                                                        "[ Button1 ]\r\n"
                                                        "DelayStart = 7 \t \r\n"
                                                        "Delay=9\r\n"
                                                        "Text = Hello World  \r\n"
                                                        "NoValue\r\n"
                                                        "[Button10]\r\n"
                                                        "Long=abcdef\r\n"
                                                        "[Button1 extra]\r\n"
                                                        "Tail=in a section named Button1\n"
                                                        "[LF]\n"
                                                        "Unix=lf only\n"
                                                        "Next=x\n"}});
    ASSERT_TRUE(archive.Ok());
    g_IniCache.SetEnabled(false);
    const char* f = ".\\scripts\\arc.ini";
    EXPECT_EQ(Get("button1", "text", f), "Hello World");
    EXPECT_EQ(Get("BUTTON1", "DELAYSTART", f), "7");
    // A key matches every line that starts with it: the first such line wins.
    EXPECT_EQ(Get("button1", "delay", f), "7");
    // The name is there but has no "=", so it counts as missing. The next lookup fails because Key
    // stands in another section.
    EXPECT_EQ(Get("button1", "novalue", f), "<none>");
    EXPECT_EQ(Get("button1", "key", f), "<none>");
    EXPECT_EQ(Get("button", "long", f), "<none>"); // sections compare whole
    EXPECT_EQ(Get("button10", "long", f), "abcdef");
    // The search goes on after the first matching section: [Button10] lies between [ Button1 ] and
    // this one.
    EXPECT_EQ(Get("button1", "tail", f), "in a section named Button1"); // the name ends at a blank
    EXPECT_EQ(Get("lf", "unix", f), "lf only");
    EXPECT_EQ(Get("other", "key", "./scripts/arc.ini"), "wrong section");
    EXPECT_EQ(Get("other", "key", "./scripts/none.ini"), "<none>");

    char small[4];
    EXPECT_EQ(g_IniCache.GetString("button10", "long", "", small, sizeof small, f), 3u);
    EXPECT_STREQ(small, "abc");
    char tiny[3];
    // Success is reported even though the value is cut: three bytes hold "He" and the terminator.
    EXPECT_TRUE(g_IniCache.GetValue("button1", "text", tiny, sizeof tiny, f));
    EXPECT_STREQ(tiny, "He");
    EXPECT_TRUE(g_IniCache.entries.empty());
}

TEST_F(IniCacheTest, CacheOffScanStaysInsideAnImageWithoutLineEnds) {
    // The end of the image has to serve as the end of the line in three places: after a value,
    // inside a header and right after a key. Only the first yields a value, with the blanks on
    // both sides removed.
    CurrentArchive archive(Members{{"a.ini", "[s]\nk=  value  "}, {"b.ini", "[s"}, {"c.ini", "[s]\nk"}});
    ASSERT_TRUE(archive.Ok());
    g_IniCache.SetEnabled(false);
    EXPECT_EQ(Get("s", "k", "a.ini"), "value");
    EXPECT_EQ(Get("s", "k", "b.ini"), "<none>");
    EXPECT_EQ(Get("s", "k", "c.ini"), "<none>");
}

TEST_F(IniCacheTest, ClearAndSwitchingOffEmptyTheCache) {
    TempDir::Write("a.ini", "[s]\nk=one\n");
    EXPECT_EQ(Get("s", "k", "a.ini"), "one");
    EXPECT_FALSE(g_IniCache.entries.empty());
    EXPECT_EQ(g_IniCache.loadedFiles.size(), 1u);

    // A changed file is seen only after the cache was emptied.
    TempDir::Write("a.ini", "[s]\nk=two\n");
    // The file on disk already says "two"; the answer comes from memory.
    EXPECT_EQ(Get("s", "k", "a.ini"), "one");
    g_IniCache.Clear();
    EXPECT_TRUE(g_IniCache.entries.empty());
    EXPECT_TRUE(g_IniCache.loadedFiles.empty());
    // Clear differs from switching off in that the cache stays in use and reloads at the next
    // lookup.
    EXPECT_TRUE(g_IniCache.enabled);
    EXPECT_EQ(Get("s", "k", "a.ini"), "two");

    // Going off, on and on again returns true, false, true, in each case the state before the
    // call.
    EXPECT_TRUE(g_IniCache.SetEnabled(false));
    EXPECT_FALSE(g_IniCache.enabled);
    EXPECT_TRUE(g_IniCache.entries.empty());
    EXPECT_TRUE(g_IniCache.loadedFiles.empty());
    EXPECT_FALSE(g_IniCache.SetEnabled(true));
    EXPECT_TRUE(g_IniCache.SetEnabled(true));
    EXPECT_TRUE(g_IniCache.entries.empty());
}

TEST_F(IniCacheTest, PreloadParsesOnce) {
    TempDir::Write("p.ini", "[s]\nk=v\n");
    g_IniCache.Preload("P.ini");
    EXPECT_EQ(g_IniCache.loadedFiles, std::vector<std::string>{"p.ini"});
    // One entry is one key of the file.
    EXPECT_EQ(g_IniCache.entries.size(), 1u);
    // With the file gone, the value found below can only come from the preload.
    std::filesystem::remove("p.ini");
    g_IniCache.Preload("p.INI");
    EXPECT_EQ(g_IniCache.loadedFiles.size(), 1u);
    EXPECT_EQ(Get("s", "k", "p.ini"), "v");
    // Preloading an absent file adds a record too, just as a failed lookup does.
    g_IniCache.Preload("missing.ini");
    EXPECT_EQ(g_IniCache.loadedFiles.size(), 2u);
}

} // namespace
