/*
 * Brings names written with either separator, in whatever case, to the form the disk or an archive
 * uses. NativePath strips the dot prefix, converts to UTF-8, splits at separators and rebuilds the
 * path one component at a time, asking the disk through Exists and MatchEntry. The archive
 * functions work on the characters alone and never touch the disk.
 */
#include "Path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <vector>

namespace plat {
namespace {

// Both separators fold to one character. The cast matters because tolower is undefined for
// negative char values.
char FoldChar(char c) {
    if (c == '/') return '\\';
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.empty() ? "." : path.c_str(), &st) == 0;
}

// The entry of folder `dir` whose name equals `name` ignoring case, or `name` itself.
std::string MatchEntry(const std::string& dir, const std::string& name) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    // A folder that cannot be opened leaves the name as written.
    if (!d) return name;
    std::string found = name;
    while (dirent* e = ::readdir(d)) {
        std::string_view entry(e->d_name);
        // Folding works byte for byte, so names of different length cannot match.
        if (entry.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < entry.size() && same; ++i) same = FoldChar(entry[i]) == FoldChar(name[i]);
        if (same) {
            found.assign(entry);
            break;
        }
    }
    ::closedir(d);
    return found;
}

bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte tells how many bytes follow: 0xC3 one, 0xE2 two, 0xF0 three; 9 marks a
        // byte that cannot start a character.
        size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 9;
        // Also catches a sequence cut off by the end. "caf" followed by 0xE9 fails here, as 0xE9
        // announces two more bytes, and is then converted to end in C3 A9.
        if (extra == 9 || i + extra >= s.size()) return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

// The game's text is code page 1252; file names on Linux are UTF-8. A name that already is
// valid UTF-8 (a folder from the environment, say) is left alone.
std::string ToFileSystemName(std::string_view s) {
    if (IsValidUtf8(s)) return std::string(s);
    // Unassigned bytes keep their own value, so two different names cannot turn into the same one.
    static const char16_t k80[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                     0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    std::string out;
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        char32_t u = c < 0x80 ? c : c < 0xA0 ? k80[c - 0x80] : c;
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

// Removes repeated prefixes too: ".\.\A.ini" gives "A.ini". A leading ".." stays, since its second
// character is no separator.
std::string_view StripDotPrefix(std::string_view p) {
    while (p.size() >= 2 && p[0] == '.' && (p[1] == '\\' || p[1] == '/')) p.remove_prefix(2);
    return p;
}

} // namespace

std::string NativePath(std::string_view gamePath) {
    // The view below points into this string, which therefore has to live as long as the loop over
    // it.
    const std::string converted = ToFileSystemName(StripDotPrefix(gamePath));
    std::string_view p = converted;
    std::string result;
    // Splitting loses the leading separator, so it is noted beforehand.
    bool absolute = !p.empty() && (p[0] == '/' || p[0] == '\\');
    if (absolute) result = "/";

    std::vector<std::string> parts;
    std::string current;
    for (char c : p) {
        if (c == '/' || c == '\\') {
            // Empty parts are skipped: "a\\b\" with a doubled and a trailing backslash gives
            // "a/b".
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) parts.push_back(current);

    bool onDisk = true; // once a folder is missing, nothing below it can be matched
    for (const std::string& part : parts) {
        std::string dir = result;
        std::string name = part;
        // The two dot names need no matching and go through unchanged.
        if (onDisk && part != "." && part != "..") {
            std::string exact = dir.empty() || dir.back() == '/' ? dir + part : dir + "/" + part;
            // The exact spelling wins; the folder is searched only when it is absent. With "save"
            // on disk and nothing in it, "Save\x.kvd" gives "save/x.kvd".
            if (!Exists(exact)) {
                name = MatchEntry(dir, part);
                std::string matched = dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
                // MatchEntry hands back the name itself when it finds nothing, so a second look at
                // the disk tells the two outcomes apart.
                onDisk = Exists(matched);
            }
        }
        if (!result.empty() && result.back() != '/') result.push_back('/');
        result += name;
    }
    // An empty path, or one of dot prefixes only, means the working folder.
    if (result.empty()) result = ".";
    return result;
}

std::string ArchiveName(std::string_view gamePath) {
    std::string_view p = StripDotPrefix(gamePath);
    std::string result(p);
    for (char& c : result)
        if (c == '/') c = '\\';
    return result;
}

bool SameArchiveName(std::string_view a, std::string_view b) {
    // The prefixes must go before the lengths are compared, or ".\a.ini" would differ from
    // "A.ini".
    a = StripDotPrefix(a);
    b = StripDotPrefix(b);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldChar(a[i]) != FoldChar(b[i])) return false;
    return true;
}

} // namespace plat
