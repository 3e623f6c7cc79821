#pragma once
// The order of glyphs in the interface fonts' images: cell k of an image is character k of this
// string. Shared by the game, which cuts the images, and tools/makedata, which draws them.
// Text is code page 1252, which equals Unicode for every character here.
#include <cstdint>

// Printable ASCII from space to '~'; the degree sign, the umlauts, sharp s and the accented
// vowels the first fonts carried; then the section sign and the rest of the Latin-1 letters
// (the Nordic towns and names need Å, Ø, Æ). New glyphs go at the end so that older font
// images, which stop earlier, still cut right.
inline constexpr char kGlyphOrder[] =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
    "abcdefghijklmnopqrstuvwxyz{|}~"
    "\xB0\xE4\xF6\xFC\xC4\xD6\xDC\xDF\xE1\xE9\xED\xF3\xFA\xE0\xE8\xEC\xF2\xF9\xE2\xEA\xEE"
    "\xF4\xFB"
    "\xA7\xC0\xC1\xC2\xC3\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD0\xD1\xD2\xD3\xD4\xD5"
    "\xD8\xD9\xDA\xDB\xDD\xDE\xE3\xE5\xE6\xE7\xEB\xEF\xF0\xF1\xF5\xF8\xFD\xFE\xFF";
inline constexpr int32_t kGlyphCount = static_cast<int32_t>(sizeof kGlyphOrder - 1);
static_assert(kGlyphCount == 95 + 23 + 41, "ASCII, the first letters, the rest of Latin-1");
