/*
 * Runs PathMatchSpecA over a table of names and masks, then over null arguments. EXPECT_EQ lets
 * the loop go on after a failing row, and the message names the row by its name and mask.
 */
#include <gtest/gtest.h>

#include "Shell.h"

namespace {

struct MatchCase {
    const char* name;
    const char* mask;
    bool expected;
};

TEST(ShellTest, PathMatchSpecWildcards) {
    // The code page 1252 names are split into adjacent literals because a hex escape takes in
    // every hex digit after it: "\xFCbeck" would read b, e and c as part of the number. 0x8A and
    // 0x9A are a letter pair only 0x10 apart. 0xD7 and 0xF7 are 0x20 apart like most pairs, but
    // are the signs × and ÷, so they must not fold.
    const MatchCase cases[] = {
        // '*' and '?'
        {"Town.ini", "*.ini", true},
        {"Town.ini", "*.INI", true},
        {"TOWN.INI", "town.ini", true},
        {"Town.ini", "*.in", false},
        {"Town.ini", "T?wn.ini", true},
        {"Twn.ini", "T?wn.ini", false},
        {"Town.ini", "*", true},
        {"", "*", true},
        {"", "?", false},
        {"a.b.c", "*.c", true},
        {"abcabd", "*abd", true},
        {"abcab", "*abd", false},
        {"aXbXc", "a*b*c", true},
        {"aXbXd", "a*b*c", false},
        {"Town.ini", "**.ini", true},
        {"Town.ini", "Town.ini*", true},
        // '*' runs across folder separators, as member names are whole paths
        {"textures\\ships\\a.png", "textures\\*.png", true},
        {"textures\\a.png", "textures\\*.png", true},
        {"textures\\a.png", "sounds\\*.png", false},
        {"textures\\a.png", "textures/*.png", false},
        // "*.*" takes names without a dot too
        {"README", "*.*", true},
        {"a.b", "*.*", true},
        {"README", "*.?*", false},
        // several masks
        {"a.png", "*.bmp;*.png", true},
        {"a.png", "*.bmp; *.png ", true},
        {"a.tga", "*.bmp;*.png", false},
        {"a.bmp", ";;*.bmp", true},
        {"a.bmp", "", false},
        {"a.bmp", ";", false},
        // code page 1252 letters fold too
        {"L\xFC"
         "beck.ini",
         "L\xDC"
         "BECK.INI",
         true},
        {"\x8A"
         "x",
         "\x9A"
         "X",
         true},
        {"\xD7", "\xF7", false},
    };
    // Compares with TRUE itself, so a nonzero result other than 1 fails too.
    for (const MatchCase& c : cases)
        EXPECT_EQ(PathMatchSpecA(c.name, c.mask), c.expected ? TRUE : FALSE)
            << "name '" << c.name << "' mask '" << c.mask << "'";
}

TEST(ShellTest, PathMatchSpecNullArgumentsDoNotMatch) {
    EXPECT_EQ(PathMatchSpecA(nullptr, "*"), FALSE);
    EXPECT_EQ(PathMatchSpecA("a", nullptr), FALSE);
}

} // namespace
