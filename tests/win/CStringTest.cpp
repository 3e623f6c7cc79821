/*
 * Pins down what CString does by running short operations and comparing the text, length or return
 * value with literals. The tests share no state, but inside a test the statements often build on
 * one string, so their order matters. Null pointers, negative counts and indexes outside the text
 * get defined results, and those edge cases take up much of the checks. EXPECT_STREQ accepts a
 * CString directly through its conversion to a character pointer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "CString.h"

// A null pointer and a negative count both give an empty string.
TEST(CStringTest, Construction) {
    EXPECT_STREQ(CString().GetString(), "");
    EXPECT_STREQ(CString(static_cast<const char*>(nullptr)).GetString(), "");
    EXPECT_STREQ(CString("Hansa"), "Hansa");
    EXPECT_STREQ(CString('x', 3), "xxx");
    EXPECT_TRUE(CString('x', -2).IsEmpty());
    EXPECT_STREQ(CString("Hansa", 3), "Han");
    // The length never reads past the text's terminator.
    EXPECT_EQ(CString("ab", 100).GetLength(), 2);
    EXPECT_TRUE(CString("ab", -1).IsEmpty());

    CString a("moved");
    CString b(std::move(a));
    EXPECT_STREQ(b, "moved");
    // A moved-from CString is promised to be empty, which is more than std::string guarantees.
    EXPECT_TRUE(a.IsEmpty());
    CString c;
    c = b;
    EXPECT_STREQ(c, "moved");
    c = 'q';
    EXPECT_STREQ(c, "q");
    c = static_cast<const char*>(nullptr);
    EXPECT_TRUE(c.IsEmpty());
}

TEST(CStringTest, AssigningAPartOfItselfIsSafe) {
    CString s("Stockholm");
    // The source points into the string's own buffer, so the text has to be taken before that
    // buffer is overwritten or freed. Offset 5 of "Stockholm" is "holm".
    s = s.GetString() + 5;
    EXPECT_STREQ(s, "holm");
    s += s.GetString();
    EXPECT_STREQ(s, "holmholm");
    s += s;
    EXPECT_STREQ(s, "holmholmholmholm");
    // The string has 16 characters here, so offset 12 is its last "holm". Inserting it in front
    // gives 20.
    s.Insert(0, s.GetString() + 12);
    EXPECT_STREQ(s, "holmholmholmholmholm");
}

TEST(CStringTest, CharacterAccessOutOfRangeIsHarmless) {
    CString s("abc");
    EXPECT_EQ(s.GetAt(0), 'a');
    EXPECT_EQ(s[2], 'c');
    EXPECT_EQ(s.GetAt(3), 0);
    EXPECT_EQ(s.GetAt(-1), 0);
    EXPECT_EQ(s[100], 0);
    s.SetAt(1, 'X');
    // Index 3 is where the terminator sits; writing there or at -1 is ignored, so the length stays
    // 3.
    s.SetAt(3, 'Y');
    s.SetAt(-1, 'Y');
    EXPECT_STREQ(s, "aXc");
}

// A negative start counts as 0 without shortening the count, so (-3, 2) gives "Da". A count past
// the end takes what is left: (4, 10) gives "ig".
TEST(CStringTest, SlicesClampToTheText) {
    struct Case {
        int first, count;
        const char* mid;
    } cases[] = {
        {0, 3, "Dan"}, {2, 3, "nzi"}, {4, 10, "ig"}, {-3, 2, "Da"},
        {6, 1, ""},    {99, 1, ""},   {2, -1, ""},   {0, 6, "Danzig"},
    };
    const CString s("Danzig");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "," << c.count);
        EXPECT_STREQ(s.Mid(c.first, c.count), c.mid);
    }
    EXPECT_STREQ(s.Mid(3), "zig");
    EXPECT_STREQ(s.Mid(-5), "Danzig");
    EXPECT_STREQ(s.Mid(7), "");
    EXPECT_STREQ(s.Left(2), "Da");
    EXPECT_STREQ(s.Left(-1), "");
    EXPECT_STREQ(s.Left(50), "Danzig");
    EXPECT_STREQ(s.Right(3), "zig");
    EXPECT_STREQ(s.Right(-1), "");
    EXPECT_STREQ(s.Right(50), "Danzig");
}

// Positions count from 0 in the 13 characters, and a search includes its start index: 'e' sits at
// 1, 4, 8 and 11, so starting at 2 finds 4. A negative start finds nothing here, whereas Mid
// treats it as 0.
TEST(CStringTest, Searching) {
    const CString s("Bergen-Bergen");
    EXPECT_EQ(s.Find('e'), 1);
    EXPECT_EQ(s.Find('e', 2), 4);
    EXPECT_EQ(s.Find('e', 13), -1);
    EXPECT_EQ(s.Find('e', -1), -1);
    EXPECT_EQ(s.Find('z'), -1);
    EXPECT_EQ(s.Find("gen"), 3);
    EXPECT_EQ(s.Find("gen", 4), 10);
    EXPECT_EQ(s.Find("gen", 11), -1);
    // An empty search text matches at the start index itself, up to and including the length 13,
    // but not beyond it.
    EXPECT_EQ(s.Find("", 13), 13);
    EXPECT_EQ(s.Find("", 14), -1);
    EXPECT_EQ(s.Find(static_cast<const char*>(nullptr)), -1);
    EXPECT_EQ(s.ReverseFind('B'), 7);
    EXPECT_EQ(s.ReverseFind('x'), -1);
    // The result is the lowest position of any listed character, whatever their order in the set:
    // 'r' at 2 comes before 'n' at 5 and '-' at 6.
    EXPECT_EQ(s.FindOneOf("rn-"), 2);
    EXPECT_EQ(s.FindOneOf("xyz"), -1);
    EXPECT_EQ(s.FindOneOf(""), -1);
    EXPECT_STREQ(s.SpanIncluding("Bre"), "Ber");
    EXPECT_STREQ(s.SpanExcluding("-"), "Bergen");
    EXPECT_STREQ(s.SpanExcluding("x"), "Bergen-Bergen");
    EXPECT_STREQ(s.SpanIncluding(""), "");
}

// The literals are split after some hex escapes because an escape swallows any hex digits that
// follow it, such as the "bec" of "beck".
TEST(CStringTest, CaseFollowsCodePage1252) {
    // "Lübeck Öl Šœ ÿ ß ×" in code page 1252.
    CString s("L\xFC"
              "beck \xD6l \x8A\x9C \xFF \xDF \xD7");
    // Case pairs do not share one fixed distance: 0xFF becomes 0x9F and 0x9C becomes 0x8C. The
    // sign 0xD7 lies among the capitals but has no case, and adding 0x20 to it would make a
    // different sign, 0xF7.
    s.MakeUpper();
    EXPECT_STREQ(s, "L\xDC"
                    "BECK \xD6L \x8A\x8C \x9F \xDF \xD7");
    s.MakeLower();
    EXPECT_STREQ(s, "l\xFC"
                    "beck \xF6l \x9A\x9C \xFF \xDF \xD7");
    EXPECT_EQ(CString("L\xFC"
                      "BECK")
                  .CompareNoCase("l\xDC"
                                 "beck"),
              0);
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
    EXPECT_GT(CString("abcd").CompareNoCase("ABC"), 0);
    EXPECT_STREQ(CString("Reval").MakeReverse(), "laveR");
}

// Capitals sort before small letters, as 'A' is 0x41 and 'a' is 0x61. A null pointer compares like
// an empty text.
TEST(CStringTest, ComparisonIsByteWise) {
    const CString a("Aalborg"), b("Bergen");
    EXPECT_TRUE(a == "Aalborg");
    EXPECT_TRUE("Aalborg" == a);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(a < "Bergen");
    EXPECT_TRUE("Aalborg" < b);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(a <= a);
    EXPECT_EQ(a.Compare("Aalborg"), 0);
    EXPECT_LT(a.Compare("aalborg"), 0);
    // Bytes above 0x7F sort after ASCII, as unsigned.
    EXPECT_LT(CString("Z").Compare("\xC4"), 0);
    EXPECT_GT(a.Compare(nullptr), 0);
    EXPECT_EQ(CString().Compare(nullptr), 0);
}

TEST(CStringTest, Concatenation) {
    CString s("Kalmar");
    s += ", ";
    s += CString("Visby");
    s += '!';
    // Appending a null pointer adds nothing.
    s += static_cast<const char*>(nullptr);
    EXPECT_STREQ(s, "Kalmar, Visby!");
    EXPECT_STREQ(CString("a") + CString("b"), "ab");
    EXPECT_STREQ(CString("a") + "b", "ab");
    EXPECT_STREQ("a" + CString("b"), "ab");
    EXPECT_STREQ(CString("a") + 'b', "ab");
    EXPECT_STREQ('a' + CString("b"), "ab");
}

TEST(CStringTest, EditingOperations) {
    CString s("a.b.c..");
    EXPECT_EQ(s.Replace('.', '-'), 4);
    EXPECT_STREQ(s, "a-b-c--");
    // The single dashes do not match the two-character search text, so just the final pair is
    // replaced.
    EXPECT_EQ(s.Replace("--", "+++"), 1);
    EXPECT_STREQ(s, "a-b-c+++");
    EXPECT_EQ(s.Replace("-", ""), 2);
    EXPECT_STREQ(s, "abc+++");
    // An empty search text replaces nothing instead of matching between characters.
    EXPECT_EQ(s.Replace("", "x"), 0);
    EXPECT_EQ(s.Replace("+", nullptr), 3);
    EXPECT_STREQ(s, "abc");
    // The inserted text contains the search text again but is not searched, so the count is 1 and
    // the call ends.
    EXPECT_EQ(s.Replace("abc", "abcabc"), 1);
    EXPECT_STREQ(s, "abcabc");
    EXPECT_EQ(s.Remove('b'), 2);
    EXPECT_STREQ(s, "acac");

    // Insert returns the new length and pulls its index into range: "acac" becomes "aXcac", then
    // "<aXcac" with -4 taken as 0, then "<aXcac>" with 99 taken as the end.
    EXPECT_EQ(s.Insert(1, 'X'), 5);
    EXPECT_EQ(s.Insert(-4, "<"), 6);
    EXPECT_EQ(s.Insert(99, ">"), 7);
    EXPECT_STREQ(s, "<aXcac>");
    EXPECT_EQ(s.Delete(1), 6);
    EXPECT_STREQ(s, "<Xcac>");
    // Delete also returns the length left. Here "<X" remains, then -1 counts as 0 and removes '<';
    // a start past the end or a negative count removes nothing.
    EXPECT_EQ(s.Delete(2, 99), 2);
    EXPECT_EQ(s.Delete(-1, 1), 1);
    EXPECT_EQ(s.Delete(5, 1), 1);
    EXPECT_EQ(s.Delete(0, -3), 1);
    EXPECT_STREQ(s, "X");
}

TEST(CStringTest, Trimming) {
    EXPECT_STREQ(CString(" \t\r\n x y \n").Trim(), "x y");
    EXPECT_STREQ(CString("  x  ").TrimLeft(), "x  ");
    EXPECT_STREQ(CString("  x  ").TrimRight(), "  x");
    EXPECT_STREQ(CString("--x--").Trim('-'), "x");
    EXPECT_STREQ(CString("--x--").TrimLeft('-'), "x--");
    EXPECT_STREQ(CString("--x--").TrimRight('-'), "--x");
    // The argument is a set of characters, not a word: 'a' and 'b' go in any order until another
    // character stops the trimming.
    EXPECT_STREQ(CString("ab.xba").Trim("ab"), ".x");
    EXPECT_STREQ(CString("ab.xba").TrimLeft("ba"), ".xba");
    EXPECT_STREQ(CString("ab.xba").TrimRight("ba"), "ab.x");
    EXPECT_STREQ(CString("    ").Trim(), "");
    EXPECT_STREQ(CString("abc").Trim(static_cast<const char*>(nullptr)), "abc");
}

TEST(CStringTest, BufferAccess) {
    CString s("abc");
    char* p = s.GetBuffer(10);
    std::strcpy(p, "Novgorod");
    // Without a length, ReleaseBuffer finds the new length from the terminator, so whoever writes
    // into the buffer must end the text with one.
    s.ReleaseBuffer();
    EXPECT_STREQ(s, "Novgorod");
    EXPECT_EQ(s.GetLength(), 8);

    p = s.GetBuffer(2); // smaller than the text: the text stays
    EXPECT_STREQ(p, "Novgorod");
    s.ReleaseBuffer(4);
    EXPECT_STREQ(s, "Novg");
    s.GetBuffer(0);
    s.ReleaseBuffer(100); // longer than the buffer: clamped
    EXPECT_STREQ(s, "Novg");

    // Shortens the text to "Nov" and sets the length at once, before ReleaseBuffer.
    p = s.GetBufferSetLength(3);
    EXPECT_EQ(s.GetLength(), 3);
    p[0] = 'x';
    s.ReleaseBuffer();
    EXPECT_STREQ(s, "xov");
}

TEST(CStringTest, FormatGoesThroughThePositionalFormatter) {
    CString s("old");
    s.Format("%d %s", 5, "ships");
    EXPECT_STREQ(s, "5 ships");
    // The number between the dollar signs picks the argument, counted from 1, so arguments can be
    // printed out of order.
    s.Format("%$2$s %$1$d", 5, "ships");
    EXPECT_STREQ(s, "ships 5");
    // Formatting its own text as an argument.
    s.Format("[%s]", s.GetString());
    EXPECT_STREQ(s, "[ships 5]");
    s.AppendFormat(" %$2$s%$1$s", "b", "a");
    EXPECT_STREQ(s, "[ships 5] ab");
    std::string longText(5000, 'w');
    s.Format("%s!", longText.c_str());
    EXPECT_EQ(s.GetLength(), 5001);
    s.Format(static_cast<const char*>(nullptr));
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CStringTest, ThereIsNoStringTable) {
    CString s("keep?");
    // A failed load also clears the old text, so a caller cannot go on with a stale value.
    EXPECT_FALSE(s.LoadString(21000));
    EXPECT_TRUE(s.IsEmpty());
    s = "x";
    // The unsigned first argument selects the overload that takes a string id instead of a format
    // text.
    s.Format(21000u, 1, 2);
    EXPECT_TRUE(s.IsEmpty());
}

// The object itself is passed, without GetString, and must arrive as its characters for %s, with
// and without argument numbers.
TEST(CStringTest, AStringObjectArgumentIsPassedAsItsText) {
    const CString town("Visby");
    CString s;
    s.Format("%s has %d ships", town, 3);
    EXPECT_STREQ(s, "Visby has 3 ships");
    s.AppendFormat(", %$2$s %$1$s", CString("b"), town);
    EXPECT_STREQ(s, "Visby has 3 ships, Visby b");
    s.Format(1u, town);
    EXPECT_TRUE(s.IsEmpty());
}
