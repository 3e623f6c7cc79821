/*
 * Tests file names against lists of wildcard masks. PathMatchSpecA cuts the list at semicolons,
 * trims each piece and passes it to WildcardMatch, which tries the mask as written and then, for a
 * name without a dot, with a trailing ".*" removed. The pieces are views into the caller's
 * strings, so nothing is copied.
 */
#include "Shell.h"

#include <string_view>

namespace {

// Lower case of a code page 1252 character.
unsigned char FoldCase(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    // 0xD7 is the multiplication sign, which has no lower case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    switch (c) {
    case 0x8A:
        return 0x9A; // S caron
    case 0x8C:
        return 0x9C; // OE
    case 0x8E:
        return 0x9E; // Z caron
    case 0x9F:
        return 0xFF; // Y diaeresis
    default:
        return c;
    }
}

bool SameChar(char a, char b) {
    return FoldCase(static_cast<unsigned char>(a)) == FoldCase(static_cast<unsigned char>(b));
}

// Wildcard match in linear passes: on a mismatch the last '*' takes one more character.
bool MatchPlain(std::string_view name, std::string_view mask) {
    size_t n = 0, m = 0;
    size_t starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && (mask[m] == '?' || SameChar(mask[m], name[n]))) {
            ++m;
            ++n;
        } else if (starMask != std::string_view::npos) {
            // Matching resumes right after the star with one more character given to it. Only the
            // latest star is retried, which is enough because an earlier one gains nothing by
            // taking more.
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up; stars left over match the empty run.
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

} // namespace

namespace plat {
bool WildcardMatch(std::string_view mask, std::string_view name) {
    if (MatchPlain(name, mask)) return true;
    // "READ*.*" fails on "README" for want of a dot, then matches as "READ*".
    return mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" && name.find('.') == std::string_view::npos &&
           MatchPlain(name, mask.substr(0, mask.size() - 2));
}
} // namespace plat

BOOL PathMatchSpecA(LPCSTR name, LPCSTR mask) {
    if (!name || !mask) return FALSE;
    const std::string_view n(name);
    std::string_view rest(mask);
    for (;;) {
        const size_t semi = rest.find(';');
        const std::string_view one = TrimSpaces(rest.substr(0, semi));
        // Empty pieces, as in "*.txt;;", match nothing.
        if (!one.empty() && plat::WildcardMatch(one, n)) return TRUE;
        if (semi == std::string_view::npos) return FALSE;
        rest.remove_prefix(semi + 1);
    }
}
