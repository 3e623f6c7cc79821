/*
 * Checks a printf-style formatter whose conversions may carry an argument number, written %$2$s or
 * %2$s, so that translated texts can reorder their arguments. Fmt runs a format through it, and
 * Std runs the same one through snprintf for comparison where no numbers are used. Later tests
 * cover the limits: cut buffers, huge fields, wrong numbers, mismatched types and null input. An
 * argument list can only be read front to back, so the type of every argument has to be known from
 * the format before a later one can be reached.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "2DLib/FormatPositional.h"

namespace {

std::string Fmt(const char* format, ...) {
    char buffer[8192];
    // The filler makes a missing terminator visible, as the returned text would run on into the
    // Zs.
    std::memset(buffer, 'Z', sizeof buffer);
    va_list args;
    va_start(args, format);
    int result = FormatPositionalV(buffer, sizeof buffer, format, args);
    va_end(args);
    EXPECT_EQ(result, 1);
    return buffer;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// The argument types are fixed, so each format in the comparison must take an int, a double and a
// string in that order.
std::string Std(const char* format, int i, double d, const char* s) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format, i, d, s);
    return buffer;
}
#pragma GCC diagnostic pop

} // namespace

TEST(FormatPositionalTest, WithoutMarkersMatchesTheStandardFormatter) {
    const char* formats[] = {
        "%d %f %s",         "%5d|%-8.3f|%10s",  "%+05d %e %.2s", "%x %G %s!",     "%o %g %-3s",
        "%#X %10.1f %.0s.", "% d %E [%s]",      "%-6i|%.0f|%s",  "%u%%%f%%%s%%",  "plain %c%.3g%s",
        "%.2u %1.1f %3.1s", "%#o %#g %s",       "%hd %f %s",     "%05X %+.4e %s", "%hhd|%G|%5s",
        "%i %-12.5E %20s|", "%3u%%, %.1f, %s.", "%d%f%s",        "%%d %d %f %s",  "%0+8d %08.3f %-5.5s",
    };
    // Includes INT_MIN, whose absolute value does not fit an int, and a negative number for the
    // unsigned conversions.
    const int ints[] = {0, 7, -42, 70000, INT_MIN};
    const double doubles[] = {0.0, 3.14159, -1.5e10, 1e-7};
    const char* strings[] = {"", "Lübeck", "Visby harbour"};
    for (const char* format : formats) {
        for (int i : ints) {
            for (double d : doubles) {
                for (const char* s : strings) {
                    SCOPED_TRACE(format);
                    EXPECT_EQ(Fmt(format, i, d, s), Std(format, i, d, s));
                }
            }
        }
    }
}

TEST(FormatPositionalTest, MarkersReorderTheArguments) {
    EXPECT_EQ(Fmt("%$2$s %$1$s", "A", "B"), "B A");
    EXPECT_EQ(Fmt("%2$s %1$s", "A", "B"), "B A");
    EXPECT_EQ(Fmt("%$3$d-%$1$d-%$2$d", 1, 2, 3), "3-1-2");
    // Plain conversions keep their own place next to marked ones.
    EXPECT_EQ(Fmt("%s, %$3$s %$2$s", "x", "y", "z"), "x, z y");
}

TEST(FormatPositionalTest, AnArgumentMayBeNamedTwiceAndAnUnnamedOneIsSkipped) {
    // The third conversion names argument 2, so 99 is not printed.
    EXPECT_EQ(Fmt("%$1$s-%$1$s-%$2$d", "x", 7, 99), "x-x-7");
    // Nothing names argument 1, yet it must be stepped over to reach the 2.
    EXPECT_EQ(Fmt("%$2$d %$2$d", 1, 2), "2 2");
}

TEST(FormatPositionalTest, ALoneConversionTakesTheFirstArgumentWhateverItsNumber) {
    // With a single conversion there is nothing to reorder, so the number is ignored and 42 is
    // printed, not 43.
    EXPECT_EQ(Fmt("%$2$d", 42, 43), "42");
    EXPECT_EQ(Fmt("[%2$d]", 42), "[42]");
    EXPECT_EQ(Fmt("%$9$s!", "only"), "only!");
}

TEST(FormatPositionalTest, PercentPercentStaysLiteralInARearrangedFormat) {
    // %% takes no argument and must not be counted as a conversion, or the numbers after it would
    // shift.
    EXPECT_EQ(Fmt("%$2$d%% of %$1$s", "ships", 50), "50% of ships");
    EXPECT_EQ(Fmt("%%%$2$s%%%$1$s%%", "a", "b"), "%b%a%");
}

TEST(FormatPositionalTest, MixedTypesAreReadByTheConversionThatPrintsThem) {
    const int64_t big = int64_t{1} << 40;
    // 1 << 40 needs all 64 bits; reading only 32 would change the number.
    EXPECT_EQ(Fmt("%$4$s|%$3$I64d|%$2$.2f|%$1$d", 7, 3.14159, big, "end"), "end|1099511627776|3.14|7");
    // 2.25 is an exact tie and rounds to the even digit, giving 2.2.
    EXPECT_EQ(Fmt("%$2$lld %$1$.1f %$3$c", 2.25, -big, 'q'), "-1099511627776 2.2 q");
    EXPECT_EQ(Fmt("%$2$I64u/%$1$Lf", 1.5L, uint64_t{18446744073709551615u}), "18446744073709551615/1.500000");
}

TEST(FormatPositionalTest, GameTextsWithPositionalArguments) {
    EXPECT_EQ(Fmt("%$1$d\\%$2$c %$3$s was %$6$s at a price of %$4$d\\C in %$5$s.", 12, 'B', "beer", 300,
                  "Lübeck", "sold"),
              "12\\B beer was sold at a price of 300\\C in Lübeck.");
    // The plain %s takes argument 1, and the numbers 2 to 5 cover the rest.
    EXPECT_EQ(Fmt("Bring %s to %$5$d people by %$2$d. %$3$s %$4$d.", "Rostock", 24, "June", 1305, 3000),
              "Bring Rostock to 3000 people by 24. June 1305.");
    EXPECT_EQ(Fmt("carried by %$2$u votes, town of %$1$s, %$3$u against", "Riga", 5u, 2u),
              "carried by 5 votes, town of Riga, 2 against");
}

TEST(FormatPositionalTest, StarWidthAndPrecisionTravelWithTheirArgument) {
    EXPECT_EQ(Fmt("%*d|%-*s|", 5, 42, 4, "ab"), "   42|ab  |");
    // A number names a conversion's whole group of arguments, star included: group 1 is 5 and 42,
    // group 2 is 4 and "ab". Counting single arguments would make 2 mean 42.
    EXPECT_EQ(Fmt("%$2$-*s|%$1$*d", 5, 42, 4, "ab"), "ab  |   42");
    EXPECT_EQ(Fmt("%$2$.*f|%$1$s", "x", 2, 1.23456), "1.23|x");
    // A negative star width means left-aligned with the width 4; a negative star precision counts
    // as none given.
    EXPECT_EQ(Fmt("%*d|", -4, 7), "7   |");
    EXPECT_EQ(Fmt("%.*s|", -1, "whole"), "whole|");
}

TEST(FormatPositionalTest, OutputIsCutToTheBufferSize) {
    char buffer[16];
    std::memset(buffer, 'Z', sizeof buffer);
    // The full text would be abcdef-ghijk. A size of 8 leaves seven characters and the terminator,
    // and the result is 1 even though the text was cut.
    EXPECT_EQ(FormatPositional(buffer, 8, "%$2$s-%$1$s", "ghijk", "abcdef"), 1);
    EXPECT_STREQ(buffer, "abcdef-");
    EXPECT_EQ(buffer[8], 'Z');

    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(FormatPositional(buffer, 1, "%d", 12345), 1);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'Z');

    std::memset(buffer, 'Z', sizeof buffer);
    // With size 0 not even a terminator is written, which is why a null buffer is accepted on the
    // next call.
    EXPECT_EQ(FormatPositional(buffer, 0, "%d", 12345), 1);
    EXPECT_EQ(buffer[0], 'Z');
    EXPECT_EQ(FormatPositional(nullptr, 0, "%d", 1), 1);

    std::memset(buffer, 'Z', sizeof buffer);
    // Fifteen characters and the terminator fill the 16 bytes exactly.
    EXPECT_EQ(FormatPositional(buffer, sizeof buffer, "exactly15chars!"), 1);
    EXPECT_STREQ(buffer, "exactly15chars!");
}

TEST(FormatPositionalTest, PercentNTakesItsArgumentAndWritesNothing) {
    int n = 123;
    // The pointer still has to be taken from the list, or %s would read it in place of "x".
    EXPECT_EQ(Fmt("%d%n|%s", 5, &n, "x"), "5|x");
    EXPECT_EQ(n, 123);
    EXPECT_EQ(Fmt("%$3$s%$2$n%$1$d", 4, &n, "y"), "y4");
    EXPECT_EQ(n, 123);
}

TEST(FormatPositionalTest, BadMarkersAndMismatchedTypesDoNotMisreadArguments) {
    // Numbers that name no conversion count as absent.
    EXPECT_EQ(Fmt("%$9$s %$0$d", "a", 3), "a 3");
    // The number is too large for an int and must not wrap round to a valid argument.
    EXPECT_EQ(Fmt("%99999999999999$s %d", "a", 3), "a 3");
    // The same argument named as a number and as a text is printed as the number it was read as.
    EXPECT_EQ(Fmt("%$1$d %$1$s", 5, "unused"), "5 5");
    // The first conversion that names an argument decides how it is read. Argument 2 is read as
    // text, so the later %f prints that text.
    EXPECT_EQ(Fmt("%$2$s %$2$f %$1$d", 1, "t"), "t t 1");
}

TEST(FormatPositionalTest, TextThatIsNoConversionIsCopied) {
    EXPECT_EQ(Fmt("100%"), "100%");
    // The unknown %y takes no argument, so 3 is left for %d.
    EXPECT_EQ(Fmt("%y %d", 3), "%y 3");
    EXPECT_EQ(Fmt("%$$d", 3), "%$$d");
    EXPECT_EQ(Fmt(""), "");
    std::string out = "old";
    va_list none{};
    // A null format gives an empty text and must replace the old content.
    FormatPositionalV(out, nullptr, none);
    EXPECT_EQ(out, "");
}

TEST(FormatPositionalTest, SizesAndTypesOfTheGame) {
    EXPECT_EQ(Fmt("%S/%C", "wide", 'c'), "wide/c");
    // "l" is 32 bits, as the game's LONG and DWORD.
    EXPECT_EQ(Fmt("%ld %lu %lx", int32_t{-5}, uint32_t{4000000000u}, uint32_t{0xBEEF}), "-5 4000000000 beef");
    // Only the low 16 bits are printed: 70000 - 65536 = 4464.
    EXPECT_EQ(Fmt("%hd %hu", 70000, 70000), "4464 4464");
    EXPECT_EQ(Fmt("%Fs %Ns", "far", "near"), "far near");
    EXPECT_EQ(Fmt("%I32d", 9), "9");
    // Null prints as (null), and precision and width apply to that text: two characters, (n,
    // padded to five.
    EXPECT_EQ(Fmt("[%s|%5.2s]", static_cast<const char*>(nullptr), static_cast<const char*>(nullptr)),
              "[(null)|   (n]");
    int x = 0;
    char expected[64];
    // How a pointer is written depends on the platform, so the expected text comes from snprintf.
    std::snprintf(expected, sizeof expected, "%p", static_cast<void*>(&x));
    EXPECT_EQ(Fmt("%p", &x), expected);
}

TEST(FormatPositionalTest, HugeFieldsAreBounded) {
    EXPECT_EQ(Fmt("%999999999d", 1).size(), 4096u);
    // INT_MIN cannot be negated within an int, so the width has to be limited without simply
    // flipping its sign.
    EXPECT_EQ(Fmt("%*d", INT_MIN, 1).size(), 4096u);
    std::string out;
    auto run = [&out](const char* format, ...) {
        va_list args;
        va_start(args, format);
        FormatPositionalV(out, format, args);
        va_end(args);
    };
    run("%.5000f", 1.0);
    // The two extra characters are "1."; the precision of 5000 is limited to 4096.
    EXPECT_EQ(out.size(), 2u + 4096u);
}

TEST(FormatPositionalTest, IntoAStringGrowsAsNeeded) {
    std::string longText(3000, 'k');
    std::string out;
    auto run = [&out](const char* format, ...) {
        va_list args;
        va_start(args, format);
        FormatPositionalV(out, format, args);
        va_end(args);
    };
    // The string form has no buffer size, so all 3003 characters must arrive.
    run("%$2$s<%$1$s>", "a", longText.c_str());
    EXPECT_EQ(out, longText + "<a>");
}

TEST(FormatPositionalTest, AStringObjectIsPassedAsItsText) {
    const CString town("Reval");
    char buffer[32];
    // The CString objects are passed without a cast; the temporary one lives until the call has
    // finished.
    FormatPositional(buffer, sizeof buffer, "%$2$s in %$1$s", town, CString("wax"));
    EXPECT_STREQ(buffer, "wax in Reval");
}
