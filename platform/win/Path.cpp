#include "Path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <vector>

namespace plat {
namespace {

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
    if (!d) return name;
    std::string found = name;
    while (dirent* e = ::readdir(d)) {
        std::string_view entry(e->d_name);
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

std::string_view StripDotPrefix(std::string_view p) {
    while (p.size() >= 2 && p[0] == '.' && (p[1] == '\\' || p[1] == '/')) p.remove_prefix(2);
    return p;
}

} // namespace

std::string NativePath(std::string_view gamePath) {
    std::string_view p = StripDotPrefix(gamePath);
    std::string result;
    bool absolute = !p.empty() && (p[0] == '/' || p[0] == '\\');
    if (absolute) result = "/";

    std::vector<std::string> parts;
    std::string current;
    for (char c : p) {
        if (c == '/' || c == '\\') {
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
        if (onDisk && part != "." && part != "..") {
            std::string exact = dir.empty() || dir.back() == '/' ? dir + part : dir + "/" + part;
            if (!Exists(exact)) {
                name = MatchEntry(dir, part);
                std::string matched = dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
                onDisk = Exists(matched);
            }
        }
        if (!result.empty() && result.back() != '/') result.push_back('/');
        result += name;
    }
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
    a = StripDotPrefix(a);
    b = StripDotPrefix(b);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldChar(a[i]) != FoldChar(b[i])) return false;
    return true;
}

} // namespace plat
