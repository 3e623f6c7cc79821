/*
 * Answers ini lookups by reading the whole file for each call, and changes a file by building its
 * new text in memory and swapping it in. ParseLine cuts out one line, ForEachLine tracks whether
 * it lies in the wanted section, and the lookups and the writer both run on that walk, so they
 * agree on what each line means. Nothing is kept between calls: a read after a successful write
 * sees the new text.
 */
#include "Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "Library.h"
#include "Path.h"

namespace plat {
namespace {

// One parsed line, held as offsets and views into the text it came from, so it is valid only while
// that text lives unchanged. The ranges from begin to next join without gaps, which lets the
// writer copy untouched lines byte for byte. Other is a line without '=' or without a name before
// it; lookups pass over it and the writer keeps it unless its whole section is deleted.
struct IniLine {
    enum Kind { Blank, Comment, Section, Key, Other, BrokenSection };
    Kind kind = Blank;
    size_t begin = 0;       // first byte of the line
    size_t end = 0;         // end of the line's text, before "\r\n" or "\n"
    size_t next = 0;        // first byte of the following line
    std::string_view name;  // section name or key, trimmed
    std::string_view value; // trimmed and unquoted
};

// '\n' is left out because lines are already split there.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Binary garbage may hold zero bytes; the C strings handed out end at the first.
std::string_view CutAtZero(std::string_view s) {
    size_t zero = s.find('\0');
    return zero == std::string_view::npos ? s : s.substr(0, zero);
}

// Folds ASCII letters only, whatever the locale; other bytes must match exactly.
char Fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

IniLine ParseLine(std::string_view text, size_t begin) {
    IniLine line;
    line.begin = begin;
    size_t newline = text.find('\n', begin);
    // A last line without a newline ends at the text's end. Since begin lies inside the text, next
    // is always beyond it and the walk in ForEachLine moves on.
    line.next = newline == std::string_view::npos ? text.size() : newline + 1;
    line.end = newline == std::string_view::npos ? text.size() : newline;
    if (line.end > begin && text[line.end - 1] == '\r') --line.end;
    std::string_view raw = text.substr(begin, line.end - begin);
    // A byte-order mark in front of the first line is not part of it.
    if (begin == 0 && raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);
    std::string_view s = Trim(raw);
    if (s.empty()) return line;
    if (s.front() == ';') {
        line.kind = IniLine::Comment;
        return line;
    }
    if (s.front() == '[') {
        // The last ']' closes the header, so text after it is ignored: "[Main] x" names "Main".
        size_t close = s.rfind(']');
        if (close == std::string_view::npos) {
            line.kind = IniLine::BrokenSection;
            return line;
        }
        line.kind = IniLine::Section;
        line.name = Trim(CutAtZero(s.substr(1, close - 1)));
        return line;
    }
    size_t eq = s.find('=');
    if (eq == std::string_view::npos) {
        line.kind = IniLine::Other;
        return line;
    }
    line.name = Trim(CutAtZero(s.substr(0, eq)));
    if (line.name.empty()) {
        line.kind = IniLine::Other;
        return line;
    }
    line.kind = IniLine::Key;
    std::string_view v = Trim(s.substr(eq + 1));
    v = Trim(CutAtZero(v));
    // The length check keeps a lone quote from counting as a pair. Blanks inside the quotes
    // survive, as trimming came before: `" a "` gives a value of three characters.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    line.value = v;
    return line;
}

// Calls f(line, inSection) for every line; inSection tells whether the line lies in a
// section named `section`. f returns false to stop.
template <typename F> void ForEachLine(std::string_view text, std::string_view section, F f) {
    bool inSection = false;
    for (size_t pos = 0; pos < text.size();) {
        IniLine line = ParseLine(text, pos);
        // The state changes before f is called, so a matching header itself arrives with inSection
        // true. IniHasSection and the deletion of a whole section rely on that.
        if (line.kind == IniLine::Section) inSection = SameName(line.name, section);
        // Keys below a header without ']' belong to no section anyone can name.
        if (line.kind == IniLine::BrokenSection) inSection = false;
        if (!f(line, inSection)) return;
        pos = line.next;
    }
}

// Whether the text's last line (it ends with '\n') holds only white space.
bool EndsWithBlankLine(std::string_view s) {
    // The text must not be empty. "a\n\n" loses its last newline and leaves an empty line after
    // the first, so it counts as blank; "a\n" leaves "a" and does not.
    s.remove_suffix(1);
    size_t newline = s.rfind('\n');
    return Trim(newline == std::string_view::npos ? s : s.substr(newline + 1)).empty();
}

bool ContainsAny(std::string_view s, std::string_view chars) {
    return s.find_first_of(chars) != s.npos;
}

// The first line decides for the whole file; a new or one-line text without a newline gets "\n".
std::string LineEnding(std::string_view text) {
    size_t newline = text.find('\n');
    return newline != std::string_view::npos && newline > 0 && text[newline - 1] == '\r' ? "\r\n" : "\n";
}

// Writes `text` to a temporary file beside `path`, makes it durable and renames it over.
bool ReplaceFile(const std::string& path, std::string_view text, bool existed, mode_t mode) {
    // The temporary file must lie in the same folder, because rename cannot cross file systems.
    // mkostemp fills in the six X's.
    std::string temp = path + ".XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return false;
    }
    bool ok = true;
    size_t done = 0;
    while (ok && done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A signal may interrupt the call before anything is written, so it is tried again; a
        // short write just moves `done` forward.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            SetLastError(n < 0 ? ErrorFromErrno(errno) : ERROR_DISK_FULL);
            ok = false;
        } else {
            done += static_cast<size_t>(n);
        }
    }
    // mkostemp creates the file for its owner only. An existing file's permission bits are carried
    // over, with the file type masked off.
    if (ok && ::fchmod(fd, existed ? (mode & 07777) : 0644) != 0) ok = false;
    // The data must reach the disk before the rename, or a crash could leave the name on an
    // incomplete file.
    if (ok && ::fsync(fd) != 0) {
        SetLastError(ErrorFromErrno(errno));
        ok = false;
    }
    // close stands first in the condition so that the descriptor is released after an earlier
    // failure too, while that failure's error code is kept.
    if (::close(fd) != 0 && ok) {
        SetLastError(ErrorFromErrno(errno));
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        SetLastError(ErrorFromErrno(errno));
        ok = false;
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// Copies a list of names, each zero-terminated with one more zero at the end.
DWORD CopyList(const std::vector<std::string>& names, char* buffer, DWORD size) {
    std::string list;
    for (const std::string& n : names) {
        list += n;
        list.push_back('\0');
    }
    list.push_back('\0');
    if (list.size() == 1) list.push_back('\0'); // an empty list is two zeros
    if (list.size() <= size) {
        std::memcpy(buffer, list.data(), list.size());
        return static_cast<DWORD>(list.size() > 2 ? list.size() - 1 : 0);
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    // Two bytes are held back for the closing zeros. The list above in a buffer of 5 gives A, 0,
    // B, 0, 0 and returns 3.
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

// size must be at least 1, since size - 1 would wrap around at 0. "abcdef" with size 4 gives "abc"
// and 3.
DWORD CopyString(std::string_view s, char* buffer, DWORD size) {
    size_t n = std::min<size_t>(s.size(), size - 1);
    std::memcpy(buffer, s.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

std::string NativeIniPath(const char* fileName) {
    return NativePath(fileName);
}

// Names that differ only in case count as one, and the first spelling is kept. This matches
// lookups, which treat repeated sections as one.
void AddUnique(std::vector<std::string>& names, std::string_view name) {
    if (name.empty()) return; // an empty name would end the list early
    for (const std::string& n : names)
        if (SameName(n, name)) return;
    names.emplace_back(name);
}

} // namespace

IniLoad ReadIniFile(const std::string& nativePath, std::string& text) {
    text.clear();
    int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    // Missing and Failed must stay apart: the writer creates a file for the first but stops at the
    // second, where it would otherwise replace contents it could not read.
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? IniLoad::Missing : IniLoad::Failed;
    struct stat st;
    // The checks use the open descriptor, so they concern the very file that is read below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<uint64_t>(st.st_size) > kIniMaxBytes) {
        ::close(fd);
        return IniLoad::Failed;
    }
    text.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    bool ok = true;
    // Read at most the size found above, even if the file grows meanwhile.
    while (done < text.size()) {
        ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    // If the file shrank meanwhile, the unread tail is cut off instead of staying as zero bytes.
    text.resize(done);
    if (!ok) {
        text.clear();
        return IniLoad::Failed;
    }
    return IniLoad::Ok;
}

bool IniHasSection(std::string_view text, std::string_view section) {
    bool found = false;
    ForEachLine(text, section, [&](const IniLine& line, bool inSection) {
        found = line.kind == IniLine::Section && inSection;
        return !found;
    });
    return found;
}

// `value` is written only on a match; otherwise the caller's string keeps its contents.
bool IniFindValue(std::string_view text, std::string_view section, std::string_view key, std::string& value) {
    bool found = false;
    ForEachLine(text, section, [&](const IniLine& line, bool inSection) {
        if (inSection && line.kind == IniLine::Key && SameName(line.name, key)) {
            value.assign(line.value);
            found = true;
        }
        return !found;
    });
    return found;
}

std::vector<std::string> IniSectionNames(std::string_view text) {
    std::vector<std::string> names;
    // No section is wanted here, so the callback ignores inSection and looks at the headers alone.
    ForEachLine(text, {}, [&](const IniLine& line, bool) {
        if (line.kind == IniLine::Section) AddUnique(names, line.name);
        return true;
    });
    return names;
}

std::vector<std::string> IniKeyNames(std::string_view text, std::string_view section) {
    std::vector<std::string> names;
    ForEachLine(text, section, [&](const IniLine& line, bool inSection) {
        if (inSection && line.kind == IniLine::Key) AddUnique(names, line.name);
        return true;
    });
    return names;
}

} // namespace plat

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer,
                               DWORD size, const char* fileName) {
    // CopyList and CopyString both need room for at least one byte, which this ensures.
    if (!buffer || size == 0) return 0;
    std::string text;
    // A file that cannot be read is treated as an empty one, so the code below gives the default
    // or an empty list without a case of its own.
    if (!fileName || !*fileName ||
        plat::ReadIniFile(plat::NativeIniPath(fileName), text) != plat::IniLoad::Ok)
        text.clear();
    if (!section) return plat::CopyList(plat::IniSectionNames(text), buffer, size);
    if (!key) return plat::CopyList(plat::IniKeyNames(text, section), buffer, size);
    std::string value;
    if (plat::IniFindValue(text, section, key, value)) return plat::CopyString(value, buffer, size);
    // A null default counts as empty. Only blanks at its end are dropped; leading ones are
    // returned.
    std::string_view fallback = defaultValue ? defaultValue : "";
    while (!fallback.empty() && plat::IsSpace(fallback.back()))
        fallback.remove_suffix(1);
    return plat::CopyString(fallback, buffer, size);
}

UINT GetPrivateProfileIntA(const char* section, const char* key, INT defaultValue, const char* fileName) {
    // A null name would make the string call return a list of names, not a value.
    if (!section || !key) return static_cast<UINT>(defaultValue);
    char buffer[64];
    // The empty default makes a missing key and an empty value look alike: both have length 0.
    if (GetPrivateProfileStringA(section, key, "", buffer, sizeof buffer, fileName) == 0)
        return static_cast<UINT>(defaultValue);
    const char* p = buffer;
    // Blanks can still lead the value if they stood inside quotes.
    while (plat::IsSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Saturate instead of wrapping: a huge number stays huge.
        v = std::min<int64_t>(v * 10 + (*p - '0'), int64_t(INT_MAX) + 1);
    }
    if (negative) v = -v;
    v = std::clamp<int64_t>(v, INT_MIN, INT_MAX);
    // A negative number travels as its unsigned pattern: -1 is returned as 0xFFFFFFFF, and
    // converting back to INT restores it.
    return static_cast<UINT>(static_cast<INT>(v));
}

// Checks the names, loads the file, builds the complete new text in `out` and replaces the file
// only if something changed. The file is read and rewritten in each call, so setting many keys
// costs as many rewrites.
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName) {
    using plat::IniLine;
    // Windows flushes its cache for an all-null call; we keep none.
    if (!section && !key && !value) return TRUE;
    if (!section || !fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Trimmed the way ParseLine trims, so the names compare equal to those in the file. Both views
    // point into the caller's strings.
    std::string_view sec = plat::Trim(section);
    std::string_view k = key ? plat::Trim(key) : std::string_view();
    // Refuse what would not read back as written, or would break other lines.
    if (plat::ContainsAny(sec, "]\r\n") ||
        (key && (k.empty() || plat::ContainsAny(k, "=\r\n") || k.front() == '[' || k.front() == ';')) ||
        (value && plat::ContainsAny(value, "\r\n"))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }

    std::string path = plat::NativeIniPath(fileName);
    // Rewrite the file a link points to, not the link.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    std::string text;
    plat::IniLoad load = plat::ReadIniFile(path, text);
    if (load == plat::IniLoad::Failed) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    struct stat st {};
    // st.st_mode holds a real mode only when this is true; ReplaceFile uses it only then.
    const bool existed = load == plat::IniLoad::Ok && ::stat(path.c_str(), &st) == 0;
    const std::string eol = plat::LineEnding(text);

    std::string out;
    bool changed = false;
    if (!key || !value) {
        // Deleting: drop the section's lines, or the key's lines in every part of the section.
        size_t kept = 0;
        // `kept` is the start of the text not yet copied. Each dropped line first copies what lies
        // between it and the previous one, then moves `kept` past itself. With a null key the
        // headers go as well, since they arrive with inSection true.
        plat::ForEachLine(text, sec, [&](const IniLine& line, bool inSection) {
            bool drop = inSection && (!key || (line.kind == IniLine::Key && plat::SameName(line.name, k)));
            if (drop) {
                out.append(text, kept, line.begin - kept);
                kept = line.next;
                changed = true;
            }
            return true;
        });
        // Copies what follows the last dropped line, or the whole text if none was dropped.
        out.append(text, kept, std::string::npos);
    } else {
        bool haveSection = false, replaced = false;
        // New keys join the section's first part and go before blank lines or comments that follow
        // its last key. Adding y=2 to "[A]\nx=1\n\n[B]\n" inserts at offset 8, giving
        // "[A]\nx=1\ny=2\n\n[B]\n".
        size_t insertAt = 0; // after the last key line (or header) of the first part
        bool insertNeedsEol = false;
        bool firstPartOpen = false;
        plat::ForEachLine(text, sec, [&](const IniLine& line, bool inSection) {
            if (line.kind == IniLine::Section || line.kind == IniLine::BrokenSection) {
                if (inSection && !haveSection) {
                    haveSection = firstPartOpen = true;
                    insertAt = line.next;
                    // If the header is the last line and has no newline, the entry would otherwise
                    // be glued to it.
                    insertNeedsEol = line.next == text.size() && text.back() != '\n';
                } else {
                    // Another header closes the first part, even a second one of the same name, so
                    // insertAt no longer moves.
                    firstPartOpen = false;
                }
                return true;
            }
            if (!inSection || line.kind != IniLine::Key) return true;
            if (plat::SameName(line.name, k)) {
                // Only the text from the key to the line's end is rebuilt. Byte-order mark,
                // indentation, the key's old spelling and the line ending stay, while blanks
                // around '=' go: setting speed to 5 turns "  Speed = 3\r\n" into "  Speed=5\r\n".
                std::string_view raw(text.data() + line.begin, line.end - line.begin);
                size_t bom = line.begin == 0 && raw.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
                size_t indent = raw.find_first_not_of(" \t", bom);
                out.assign(text, 0, line.begin);
                out.append(raw.substr(0, indent == std::string_view::npos ? 0 : indent));
                out.append(line.name);
                out.push_back('=');
                out.append(value);
                out.append(text, line.end, std::string::npos);
                replaced = true;
                // The walk ends at the first match, which is also the one IniFindValue reads;
                // later duplicates stay as they are.
                return false;
            }
            if (firstPartOpen) {
                insertAt = line.next;
                insertNeedsEol = line.next == text.size() && text.back() != '\n';
            }
            return true;
        });
        std::string entry = std::string(k) + "=" + value + eol;
        if (replaced) {
            // Setting the value a line already holds, in the same form, leaves the file untouched.
            changed = out != text;
        } else if (haveSection) {
            out.assign(text, 0, insertAt);
            if (insertNeedsEol) out += eol;
            out += entry;
            out.append(text, insertAt, std::string::npos);
            changed = true;
        } else {
            out = text;
            // The last line may lack its newline, and EndsWithBlankLine expects one.
            if (!out.empty() && out.back() != '\n') out += eol;
            // A blank line between sections, unless the file already ends with one.
            if (!out.empty() && !plat::EndsWithBlankLine(out)) out += eol;
            out += "[" + std::string(sec) + "]" + eol + entry;
            changed = true;
        }
    }
    // Deleting something that is not there succeeds, and does not create a missing file.
    if (!changed) return TRUE;
    // A larger file would be refused by ReadIniFile from then on, so it is not written.
    if (out.size() > plat::kIniMaxBytes) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    if (!plat::ReplaceFile(path, out, existed, st.st_mode)) return FALSE;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
