/*
 * Checks reading, listing and writing of INI files through the Windows profile calls, down to the
 * exact bytes left on disk. The tests write a file into a TempDir, call the API with a relative
 * name and compare the result through small helpers for values, name lists, file contents and
 * folder contents. Reads must stay within the caller's buffer and fall back to the default. Writes
 * must change just the lines concerned, and refused ones must leave the file as it was.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Win.h"
#include "support/TempDir.h"

namespace {

// Binary mode keeps CRLF pairs and zero bytes as they are, so comparisons are exact. A file that
// can't be opened gives an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Get(const char* section, const char* key, const char* file, const char* def = "<none>") {
    char buf[256];
    DWORD n = GetPrivateProfileStringA(section, key, def, buf, sizeof buf, file);
    EXPECT_EQ(n, std::strlen(buf));
    return std::string(buf, n);
}

// The names of a zero-separated list; a cut list ends in two zeros, whole lists in a zero
// after the last name's.
std::vector<std::string> List(const char* section, const char* file, DWORD size = 256) {
    // One byte more than the call is told about serves as a guard. The size must be at least 1,
    // since the check below needs room for a zero at buf[n].
    std::vector<char> buf(size + 1, 'X');
    DWORD n = GetPrivateProfileStringA(section, nullptr, "", buf.data(), size, file);
    EXPECT_LE(n + 1, size);
    EXPECT_EQ(buf[n], '\0');
    EXPECT_EQ(buf[size], 'X'); // never past the buffer
    std::vector<std::string> names;
    // Steps over a name and its zero. In a cut list n stops right after the last name, so the zero
    // at buf[n] ends that name and the next step leaves the loop.
    for (size_t i = 0; i < n;) {
        std::string name(buf.data() + i);
        names.push_back(name);
        i += name.size() + 1;
    }
    return names;
}

std::vector<std::string> Folder() {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator("."))
        names.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

// Mixes blanks around names and values, paired quotes and a lone one, and comments inside and
// outside a section. Several tests compare rewritten files byte for byte with this text, so a
// change here has to be carried over to them.
const char kSample[] = "; settings of the game\n"
                       "[Sound]\n"
                       "Volume = 80 \n"
                       "  Music=\"  quoted  \"\n"
                       "; music off by default\n"
                       "Single='x'\n"
                       "Half=\"open\n"
                       "\n"
                       "[Network]\n"
                       "Name=Hanse\n"
                       "Port=2300\n";

} // namespace

TEST(ProfileTest, ReadsValuesIgnoringCaseTrimmedAndUnquoted) {
    TempDir dir;
    TempDir::Write("Options.ini", kSample);
    EXPECT_EQ(Get("SOUND", "volume", "options.INI"), "80");
    // Blanks are trimmed before the quotes come off, so those inside the quotes survive. "Half"
    // has no closing quote and keeps its opening one.
    EXPECT_EQ(Get("sound", "MUSIC", "options.ini"), "  quoted  ");
    EXPECT_EQ(Get("Sound", "Single", "options.ini"), "x");
    EXPECT_EQ(Get("Sound", "Half", "options.ini"), "\"open");
    EXPECT_EQ(Get("network", "name", "Options.ini"), "Hanse");
    EXPECT_EQ(Get("Sound", "Name", "Options.ini"), "<none>");   // key of another section
    EXPECT_EQ(Get("Nothing", "Name", "Options.ini"), "<none>"); // missing section
    // The default is trimmed at its end too, and a null default reads as an empty string.
    EXPECT_EQ(Get("Sound", "Volume", "missing.ini", "dflt  "), "dflt");
    EXPECT_EQ(Get("Sound", "Volume", "missing.ini", nullptr), "");
}

TEST(ProfileTest, ValuesAreCutToTheBuffer) {
    TempDir dir;
    TempDir::Write("a.ini", "[S]\nK=abcdefgh\n");
    char buf[8];
    std::memset(buf, 'X', sizeof buf);
    // Four bytes hold "abc" and the zero, and the count is 3. The byte at index 4 must stay
    // untouched.
    EXPECT_EQ(GetPrivateProfileStringA("S", "K", "", buf, 4, "a.ini"), 3u);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(buf[4], 'X');
    EXPECT_EQ(GetPrivateProfileStringA("S", "K", "", buf, 1, "a.ini"), 0u);
    EXPECT_EQ(buf[0], '\0');
    std::memset(buf, 'X', sizeof buf);
    // With size 0 there is no room even for the zero, so the buffer must not be written at all.
    EXPECT_EQ(GetPrivateProfileStringA("S", "K", "", buf, 0, "a.ini"), 0u);
    EXPECT_EQ(buf[0], 'X');
    EXPECT_EQ(GetPrivateProfileStringA("S", "K", "", nullptr, 10, "a.ini"), 0u);
    // A default is cut like a value: 5 bytes leave room for "defa".
    EXPECT_EQ(GetPrivateProfileStringA("S", "Missing", "defaultvalue", buf, 5, "a.ini"), 4u);
    EXPECT_STREQ(buf, "defa");
}

TEST(ProfileTest, ListsSectionsAndKeys) {
    TempDir dir;
    // Adds a second "[sound]" with a new key and a repeated one, then an empty section name and an
    // empty key name, which must not show up in the section list.
    TempDir::Write("l.ini", std::string(kSample) + "[sound]\nextra=1\nvolume=5\n[]\n=x\n");
    EXPECT_EQ(List(nullptr, "l.ini"), (std::vector<std::string>{"Sound", "Network"}));
    // The two parts of a repeated section read as one; the first value wins.
    EXPECT_EQ(List("SOUND", "l.ini"),
              (std::vector<std::string>{"Volume", "Music", "Single", "Half", "extra"}));
    EXPECT_EQ(Get("sound", "volume", "l.ini"), "80");
    EXPECT_EQ(Get("sound", "extra", "l.ini"), "1");
    EXPECT_TRUE(List("Missing", "l.ini").empty());
    EXPECT_TRUE(List(nullptr, "missing.ini").empty());

    // A list that does not fit ends in two zeros and reports size - 2.
    char buf[10];
    std::memset(buf, 'X', sizeof buf);
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", buf, 9, "l.ini"), 7u);
    // The length is given because the text contains zeros. "Sound", its zero and "N" make the 7
    // reported, and two more zeros fill the 9 bytes.
    EXPECT_EQ(std::string(buf, 9), std::string("Sound\0N\0\0", 9));
    EXPECT_EQ(buf[9], 'X');
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", buf, 1, "l.ini"), 0u);
    EXPECT_EQ(buf[0], '\0');
    // The full list takes 6 + 8 bytes and a closing zero, so 15 just fits. With 14, the count
    // drops to 12 and "Network" loses its last letter.
    EXPECT_EQ(List(nullptr, "l.ini", 15), (std::vector<std::string>{"Sound", "Network"}));
    EXPECT_EQ(List(nullptr, "l.ini", 14), (std::vector<std::string>{"Sound", "Networ"}));
}

TEST(ProfileTest, IntegersFollowTheWindowsRules) {
    TempDir dir;
    TempDir::Write("n.ini", "[N]\nplain=42\nneg=-7\nlead=  13abc\nword=abc\nempty=\nspace=   \n"
                            "huge=99999999999\nhugeneg=-99999999999\nplus=+5\n");
    struct Case {
        const char* key;
        INT expected;
    };
    // Leading blanks are skipped and digits are read up to the first other character, so "  13abc"
    // gives 13. A word gives 0 because the key exists, while an empty or blank value gives the
    // default 77. Numbers out of range stop at the limits of INT.
    const Case cases[] = {{"plain", 42}, {"neg", -7},         {"lead", 13},    {"word", 0},
                          {"empty", 77}, {"space", 77},       {"missing", 77}, {"huge", INT_MAX},
                          {"plus", 5},   {"hugeneg", INT_MIN}};
    // The cast turns the unsigned return value back into a signed one, as "neg" and "hugeneg"
    // need.
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<INT>(GetPrivateProfileIntA("n", c.key, 77, "N.INI")), c.expected) << c.key;
    EXPECT_EQ(static_cast<INT>(GetPrivateProfileInt("N", "plain", 0, "missing.ini")), 0);
}

TEST(ProfileTest, WritesKeepCommentsOrderAndOtherLines) {
    TempDir dir;
    TempDir::Write("o.ini", kSample);
    EXPECT_TRUE(WritePrivateProfileStringA("sound", "VOLUME", "55", "o.ini"));    // replace, keeping spelling
    EXPECT_TRUE(WritePrivateProfileStringA("Sound", "Speech", "on", "o.ini"));    // new key in a section
    EXPECT_TRUE(WritePrivateProfileStringA("Network", "Port", nullptr, "o.ini")); // delete a key
    EXPECT_TRUE(WritePrivateProfileStringA("Video", "Mode", "1", "o.ini"));       // new section
    // The replaced line takes the key's spelling from the file but loses the blanks around "=".
    // "Speech" goes in before the blank line that ends its section, and the new section is set off
    // by a blank line.
    EXPECT_EQ(Slurp("o.ini"), "; settings of the game\n"
                              "[Sound]\n"
                              "Volume=55\n"
                              "  Music=\"  quoted  \"\n"
                              "; music off by default\n"
                              "Single='x'\n"
                              "Half=\"open\n"
                              "Speech=on\n"
                              "\n"
                              "[Network]\n"
                              "Name=Hanse\n"
                              "\n"
                              "[Video]\n"
                              "Mode=1\n");
    EXPECT_EQ(Get("Sound", "Volume", "o.ini"), "55");
    EXPECT_EQ(Get("Video", "Mode", "o.ini"), "1");
    EXPECT_EQ(Get("Network", "Port", "o.ini"), "<none>");

    EXPECT_TRUE(WritePrivateProfileStringA("SOUND", nullptr, nullptr, "o.ini")); // delete a section
    // Deleting takes all lines from the header up to the next one, including the comment within.
    // The comment above the header stays.
    EXPECT_EQ(Slurp("o.ini"), "; settings of the game\n[Network]\nName=Hanse\n\n[Video]\nMode=1\n");
    EXPECT_EQ(Folder(), std::vector<std::string>{"o.ini"}); // no temporary left behind
}

TEST(ProfileTest, WritingCreatesFilesAndKeepsTheirStyle) {
    TempDir dir;
    std::filesystem::create_directory("Scripts");
    EXPECT_TRUE(WritePrivateProfileStringA("A", "k", "v", "scripts\\New.ini"));
    EXPECT_EQ(Slurp("Scripts/New.ini"), "[A]\nk=v\n");
    EXPECT_EQ(Get("a", "K", ".\\SCRIPTS\\new.ini"), "v");

    // Deleting from a missing file creates nothing.
    EXPECT_TRUE(WritePrivateProfileStringA("A", "k", nullptr, "none.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("A", nullptr, nullptr, "none.ini"));
    EXPECT_FALSE(std::filesystem::exists("none.ini"));

    // CRLF files get CRLF lines; a file without a final newline gets one first.
    TempDir::Write("crlf.ini", "[A]\r\nx=1");
    EXPECT_TRUE(WritePrivateProfileStringA("A", "y", "2", "crlf.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("B", "z", "3", "crlf.ini"));
    // "x=1" had no line end, so it gets a CRLF before "y=2" is added. The blank line before "[B]"
    // is a CRLF as well.
    EXPECT_EQ(Slurp("crlf.ini"), "[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
    EXPECT_EQ(Get("a", "x", "crlf.ini"), "1");

    // The file's permissions stay.
    ::chmod("crlf.ini", 0600);
    EXPECT_TRUE(WritePrivateProfileStringA("A", "x", "9", "crlf.ini"));
    struct stat st;
    ASSERT_EQ(::stat("crlf.ini", &st), 0);
    // The mask drops the file type bits, leaving the permissions to compare.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ProfileTest, FailedWritesReturnFalseAndChangeNothing) {
    TempDir dir;
    TempDir::Write("plain", "not a folder");
    // The parent is a regular file (tests run as root, so permissions would not stop us).
    EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "v", "plain\\x.ini"));
    // A missing parent folder is an error; the write does not create it.
    EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "v", "missingdir\\x.ini"));
    std::filesystem::create_directory("dir.ini");
    EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "v", "dir.ini"));

    TempDir::Write("keep.ini", "[A]\nk=v\n");
    // Written as given, these would not read back as the same entry: a line break starts another
    // line, "k=x" splits at its "=", "[k" looks like a header and ";k" like a comment.
    const char* bad[][3] = {
        {"A", "k", "two\nlines"}, {"A", "k=x", "v"}, {"A\n[B]", "k", "v"}, {"A]", "k", "v"},
        {"A", "  ", "v"},         {"A", "[k", "v"},  {"A", ";k", "v"},     {nullptr, "k", "v"},
    };
    for (auto& b : bad)
        EXPECT_FALSE(WritePrivateProfileStringA(b[0], b[1], b[2], "keep.ini")) << b[1];
    EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "v", nullptr));
    EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "v", ""));
    EXPECT_EQ(Slurp("keep.ini"), "[A]\nk=v\n");

    // Too large to rewrite safely: refused, untouched, and reads give the default.
    std::string big = "[A]\nk=v\n" + std::string(plat::kIniMaxBytes, ';');
    TempDir::Write("big.ini", big);
    EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "w", "big.ini"));
    EXPECT_EQ(std::filesystem::file_size("big.ini"), big.size());
    EXPECT_EQ(Get("A", "k", "big.ini"), "<none>");
}

TEST(ProfileTest, MalformedFilesNeverBreakReadsOrWrites) {
    TempDir dir;
    const std::string hugeLine(2'000'000, 'h');
    // Contains zero bytes, so the string is later built with an explicit length; from the pointer
    // alone it would be empty. The last "k=v" line reads as "v" because the value ends at the
    // zero.
    static const char kGarbage[] = "\0\xff\x01[S\0]\n\x80k=v\0w\n[S]\nk=v\0rest\n";
    struct Case {
        const char* what;
        std::string content;
        const char* valueOfK; // expected for section "S" key "k", null: the default
    };
    // A lone CR does not end a line, so that file has no key "k". "[[S]]" does not open section S,
    // but "[S]x" does, which gives "w". A bare "k" is passed over in favour of "k=", whose value
    // is empty, not missing. "k==v=" splits at its first "=".
    const Case cases[] = {
        {"empty", "", nullptr},
        {"no newline at end", "[S]\nk=v", "v"},
        {"CRLF", "[S]\r\nk=v\r\n", "v"},
        {"lone CRs", "[S]\rk=v\r", nullptr},
        {"byte-order mark", "\xEF\xBB\xBF[S]\nk=v\n", "v"},
        {"huge line", "[S]\n" + hugeLine + "\nk=v\n", "v"},
        {"huge value", "[S]\nk=" + hugeLine + "\n", "cut"},
        {"binary garbage", std::string(kGarbage, sizeof kGarbage - 1), "v"},
        {"header without bracket", "[S\nk=v\n", nullptr},
        {"nested brackets", "[[S]]\nk=v\n[S]x\nk=w\n", "w"},
        {"key without value", "[S]\nk\nk=\n", ""},
        {"only separators", "[S]\n=\n==\nk==v=\n", "=v="},
        {"many headers",
         [] {
             std::string s;
             for (int i = 0; i < 100000; ++i)
                 s += "[\n";
             return s + "[S]\nk=v";
         }(),
         "v"},
        {"many newlines", std::string(500000, '\n') + "[S]\nk=v\n", "v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir::Write("bad.ini", c.content);
        std::string value = Get("S", "k", "bad.ini");
        if (!c.valueOfK)
            EXPECT_EQ(value, "<none>");
        else if (std::string(c.valueOfK) == "cut")
            EXPECT_EQ(value, std::string(255, 'h'));
        else
            EXPECT_EQ(value, c.valueOfK);
        // The results are dropped. The calls have to return, and the checks inside List on count
        // and guard byte still run.
        List(nullptr, "bad.ini");
        List("S", "bad.ini");
        GetPrivateProfileIntA("S", "k", 0, "bad.ini");

        // A write keeps everything else and reads back.
        ASSERT_TRUE(WritePrivateProfileStringA("T", "new", "1", "bad.ini"));
        EXPECT_EQ(Get("T", "new", "bad.ini"), "1");
        // Section "T" is in none of the cases, so it is appended and the old content must remain
        // as an exact prefix.
        EXPECT_EQ(Slurp("bad.ini").compare(0, c.content.size(), c.content), 0);
        // This may replace a line in the middle, so the prefix check would not hold here and the
        // value is just read back.
        ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "set", "bad.ini"));
        EXPECT_EQ(Get("S", "k", "bad.ini"), "set");
    }
}
