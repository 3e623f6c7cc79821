/*
 * Looks up INI values by file, section and key, from a map filled once per file or, with the cache
 * off, by a fresh search on each call. With the cache on, GetValue sends an unseen file through
 * LineSplitter and IniParser into the map, reading the current archive only when the disk file
 * cannot be opened. With it off, the profile function is asked first and ScanImage searches the
 * archive image after it. GetString and GetInt build on GetValue and supply the default. NextToken
 * is a separate tokenizer that keeps its place between calls.
 */
#include "IniCache.h"

#include "2DLib/CurrentArchive.h"
#include "Archiver.h"
#include "Path.h"
#include "Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace {

// Lines longer than this are cut; the rest of such a line is dropped rather than read as
// lines of its own, so the middle of a long value never turns into an entry.
constexpr size_t kMaxLineLength = 1023;
constexpr size_t kReadChunk = 1024;

char Lower(char c) {
    // tolower is undefined for negative values other than EOF, which characters above 0x7F are
    // where char is signed.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string LowerCopy(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = Lower(c);
    return out;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// Joins the parts with zero bytes, which none of them contains, so section "ab" with key "c" and
// section "a" with key "bc" stay apart. The file name must arrive in lower case; section and key
// are lowered here.
std::string MapKey(const std::string& lowerFile, std::string_view section, std::string_view key) {
    std::string k = lowerFile;
    k.push_back('\0');
    k += LowerCopy(section);
    k.push_back('\0');
    k += LowerCopy(key);
    k.push_back('\0');
    return k;
}

// The archive member name: every ".\" and "./" removed.
std::string StripDotSeparators(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '.' && i + 1 < name.size() && (name[i + 1] == '\\' || name[i + 1] == '/')) {
            ++i;
            continue;
        }
        out.push_back(name[i]);
    }
    return out;
}

// Copies at most size - 1 characters and a terminating zero; returns the length copied.
uint32_t CopyBounded(std::string_view text, char* buffer, uint32_t size) {
    // Must come before size - 1, which would wrap to 4294967295 for a size of 0.
    if (!buffer || size == 0) return 0;
    size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<uint32_t>(n);
}

// "%i" as the game's run-time library reads it: accumulated in 32 bits, so values past the
// signed range wrap (hexadecimal colours arrive as their bit pattern).
bool ParseInt(const char* s, int32_t& out) {
    while (*s == ' ' || (*s >= '\t' && *s <= '\r'))
        ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    uint32_t base = 10;
    bool any = false;
    if (*s == '0') {
        any = true; // "0", "0x" without digits and "08" all read as 0
        ++s;
        if (*s == 'x' || *s == 'X') {
            base = 16;
            ++s;
        } else {
            base = 8;
        }
    }
    uint32_t value = 0;
    for (;; ++s) {
        uint32_t digit;
        if (*s >= '0' && *s <= '9')
            digit = static_cast<uint32_t>(*s - '0');
        else if (*s >= 'a' && *s <= 'f')
            digit = static_cast<uint32_t>(*s - 'a' + 10);
        else if (*s >= 'A' && *s <= 'F')
            digit = static_cast<uint32_t>(*s - 'A' + 10);
        else
            break;
        // Letters are decoded for every base and rejected here: "12ab" stops at "a" and gives 12,
        // while "0x1F" gives 1 * 16 + 15 = 31.
        if (digit >= base) break;
        value = value * base + digit;
        any = true;
    }
    // Without a single digit out stays unset, so the caller must test the result first.
    if (!any) return false;
    // Negated while unsigned, because negating the lowest 32-bit integer as a signed value would
    // overflow.
    if (negative) value = 0u - value;
    out = static_cast<int32_t>(value);
    return true;
}

// Turns the lines of one file into cache entries.
class IniParser {
public:
    IniParser(std::map<std::string, std::string>& entries, std::string lowerFile)
        : entries_(entries), file_(std::move(lowerFile)) {}

    void ParseLine(std::string_view line) {
        size_t i = 0;
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i == line.size()) return;
        if (line[i] == '[') {
            std::string_view name = line.substr(i + 1);
            // Without a closing bracket find gives npos, and the rest of the line becomes the
            // section name.
            name = name.substr(0, name.find(']'));
            section_ = LowerCopy(TrimBlanks(name));
            return;
        }
        // Comments are only recognised before the "=": "Key=a ; b" keeps "a ; b".
        size_t mark = line.find_first_of("=;", i);
        if (mark == std::string_view::npos || line[mark] == ';') return;
        std::string_view key = TrimBlanks(line.substr(i, mark - i));
        std::string_view value = line.substr(mark + 1);
        value = TrimBlanks(value.substr(0, value.find_first_of("\r\n")));
        entries_.emplace(MapKey(file_, section_, key), std::string(value)); // the first one stays
    }

private:
    std::map<std::string, std::string>& entries_;
    std::string file_;
    // Empty until the first header, so entries above it are filed under the empty section name.
    std::string section_;
};

// Cuts a byte stream into lines: at a line feed, without a carriage return before it, cut at
// a zero byte (the rest of a line behind a zero was never seen as text) and at
// kMaxLineLength characters.
class LineSplitter {
public:
    explicit LineSplitter(IniParser& parser) : parser_(parser) { line_.reserve(kMaxLineLength); }

    // Takes chunks of any size: the unfinished line and the cut flag carry over to the next call,
    // so a chunk may end in the middle of a line.
    void Feed(const char* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            char c = data[i];
            if (c == '\n') {
                Flush();
            } else if (!cut_) {
                if (c == '\0' || line_.size() >= kMaxLineLength)
                    cut_ = true;
                else
                    line_.push_back(c);
            }
        }
    }

    // Must follow the last Feed, or a final line without a line feed would be lost.
    void Finish() {
        if (!line_.empty()) Flush();
    }

private:
    void Flush() {
        std::string_view line(line_);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The view points into line_, so the line has to be parsed before line_ is cleared.
        parser_.ParseLine(line);
        line_.clear();
        cut_ = false;
    }

    IniParser& parser_;
    std::string line_;
    bool cut_ = false;
};

// Owns a descriptor for a regular file. Opening a directory for reading can succeed, so anything
// else is closed at once and counts as not open, which lets the archive be tried instead.
class DiskFile {
public:
    explicit DiskFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat st;
        if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) Close();
    }
    ~DiskFile() { Close(); }
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }

private:
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        // Marks the descriptor as gone, so the destructor does not close the same number a second
        // time.
        fd_ = -1;
    }
    int fd_;
};

// Owns an archive file handle, where 0 means the file was not opened; copying is barred because
// two owners would release it twice.
class ArchiveFile {
public:
    ArchiveFile(uint32_t container, const std::string& name)
        : handle_(arc_CreateFile(container, name.c_str())) {}
    ~ArchiveFile() {
        if (handle_) arc_ReleaseFile(handle_);
    }
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;

    uint32_t Handle() const { return handle_; }

private:
    uint32_t handle_;
};

// Owns a mapped archive member. The view from Image points into the mapping and must not be used
// after this object is destroyed.
class ArchiveImage {
public:
    ArchiveImage(uint32_t container, const std::string& name) : container_(container) {
        const void* data = nullptr;
        uint32_t size = 0;
        mapping_ = arc_CreateMemMapped(container, name.c_str(), &data, &size);
        if (mapping_ && data) image_ = std::string_view(static_cast<const char*>(data), size);
    }
    ~ArchiveImage() {
        if (mapping_) arc_ReleaseMemMapped(container_, mapping_);
    }
    ArchiveImage(const ArchiveImage&) = delete;
    ArchiveImage& operator=(const ArchiveImage&) = delete;

    bool Exists() const { return mapping_ != 0 && image_.data() != nullptr; }
    std::string_view Image() const { return image_; }

private:
    uint32_t container_;
    uint32_t mapping_ = 0;
    std::string_view image_;
};

// Returns true once the file is open, even if it is empty or a read fails later, so the archive is
// then not consulted. Lines read before a failure are kept.
bool ReadFromDisk(const char* file, LineSplitter& lines) {
    DiskFile f(plat::NativePath(file));
    if (!f.IsOpen()) return false;
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(f.Descriptor(), buffer, sizeof buffer);
        if (n <= 0) break;
        lines.Feed(buffer, static_cast<size_t>(n));
    }
    lines.Finish();
    return true;
}

void ReadFromArchive(const char* file, LineSplitter& lines) {
    ArchiveFile f(GetCurrentArchive(), StripDotSeparators(file));
    if (!f.Handle()) return;
    int32_t length = arc_FileLength(f.Handle());
    char buffer[kReadChunk];
    int32_t total = 0;
    // A negative length counts as unknown and reading goes on until nothing more arrives. A length
    // of 2500 is read as 1024, 1024 and 452 bytes when each request is filled.
    while (length < 0 || total < length) {
        int32_t want = static_cast<int32_t>(sizeof buffer);
        if (length >= 0) want = std::min(want, length - total);
        int32_t n = arc_Read(f.Handle(), buffer, want);
        // A count above the request would send Feed past the data asked for, so it ends the
        // reading as an error does.
        if (n <= 0 || n > want) break;
        lines.Feed(buffer, static_cast<size_t>(n));
        total += n;
    }
    lines.Finish();
}

// The cache-off fallback: the file's image in the archive, scanned line by line. A key
// matches every line that starts with it (so "Delay" also finds "DelayStart=").
bool ScanImage(std::string_view image, std::string_view section, std::string_view key, char* buffer,
               uint32_t size) {
    bool inSection = false;
    size_t pos = 0;
    while (pos < image.size()) {
        size_t end = image.find('\n', pos);
        // The last line may lack a line feed; pos then becomes size + 1 and ends the loop.
        if (end == std::string_view::npos) end = image.size();
        std::string_view line = image.substr(pos, end - pos);
        pos = end + 1;

        size_t i = 0;
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i < line.size() && line[i] == '[') {
            size_t start = i + 1;
            while (start < line.size() && IsBlank(line[start]))
                ++start;
            size_t stop = start;
            while (stop < line.size() && !IsBlank(line[stop]) && line[stop] != '\r' && line[stop] != ']' &&
                   line[stop] != '\0')
                ++stop;
            // Set anew at each header, so a section that appears several times is searched in all
            // its places.
            inSection = EqualNoCase(line.substr(start, stop - start), section);
            continue;
        }
        if (!inSection) continue;
        size_t eq = line.find('=', i);
        // Compares lengths first, because a line shorter than the key cannot start with it.
        if (eq == std::string_view::npos || line.size() - i < key.size()) continue;
        if (!EqualNoCase(line.substr(i, key.size()), key)) continue;

        size_t v = eq + 1;
        while (v < line.size() && IsBlank(line[v]))
            ++v;
        std::string_view value = line.substr(v);
        // The explicit length 2 is needed for the zero byte to belong to the set; from the bare
        // literal the view would end before it.
        value = value.substr(0, value.find_first_of(std::string_view("\r\0", 2)));
        // Relies on a size of at least 1, which GetValue has checked.
        value = value.substr(0, std::min<size_t>(value.size(), size - 1));
        while (!value.empty() && (IsBlank(value.back()) || value.back() == '\r'))
            value.remove_suffix(1);
        CopyBounded(value, buffer, size);
        return true;
    }
    return false;
}

// Where the next call with a null string goes on; null when the text is used up. There is one
// position for all callers, so a new string abandons the previous one.
char* g_nextTokenPosition = nullptr;

} // namespace

// Compares exactly, so the name must already be in lower case, as loadedFiles holds it.
bool CIniCache::IsLoaded(const std::string& lowerFile) const {
    return std::find(loadedFiles.begin(), loadedFiles.end(), lowerFile) != loadedFiles.end();
}

uint32_t CIniCache::GetString(const char* section, const char* key, const char* def, char* buffer,
                              uint32_t size, const char* file) {
    if (!buffer || size == 0) return 0;
    // GetValue reports only success, so the length is taken from the buffer. An entry with an
    // empty value counts as found in the cache and gives 0, not the default.
    if (GetValue(section, key, buffer, size, file)) return static_cast<uint32_t>(std::strlen(buffer));
    return CopyBounded(def ? def : "", buffer, size);
}

int32_t CIniCache::GetInt(const char* section, const char* key, int32_t def, const char* file) {
    char buffer[512];
    if (!GetValue(section, key, buffer, sizeof buffer, file)) return def;
    int32_t value;
    // A value without a leading number, such as "abc", gives the default just as a missing key
    // does.
    return ParseInt(buffer, value) ? value : def;
}

bool CIniCache::GetValue(const char* section, const char* key, char* buffer, uint32_t size,
                         const char* file) {
    if (!section || !key || !file || !buffer || size == 0) return false;

    if (enabled) {
        std::string lowerFile = LowerCopy(file);
        if (!IsLoaded(lowerFile)) {
            LoadFile(file);
            // Recorded even when the file was found nowhere, so later lookups do not search for it
            // again until Clear.
            loadedFiles.push_back(lowerFile);
        }
        auto it = entries.find(MapKey(lowerFile, section, key));
        if (it == entries.end()) return false;
        CopyBounded(it->second, buffer, size);
        return true;
    }

    // The result 0 stands for a missing key and for an empty value alike; both go on to the
    // archive.
    if (GetPrivateProfileStringA(section, key, "", buffer, size, file) != 0) return true;
    uint32_t container = GetCurrentArchive();
    ArchiveImage image(container, StripDotSeparators(file));
    if (!image.Exists()) return false;
    return ScanImage(image.Image(), section, key, buffer, size);
}

// Does the loading that the first lookup would otherwise do. With the cache off there is nowhere
// to keep the entries, so nothing is read.
void CIniCache::Preload(const char* file) {
    if (!enabled || !file) return;
    std::string lowerFile = LowerCopy(file);
    if (IsLoaded(lowerFile)) return;
    LoadFile(file);
    loadedFiles.push_back(lowerFile);
}

// Both must be emptied together: a name left behind would keep its file from being read again, and
// old entries would win over new ones because the first is kept.
void CIniCache::Clear() {
    loadedFiles.clear();
    entries.clear();
}

// Returns the former state so that a caller can restore it. Switching off drops what was cached,
// and files are read anew after switching on.
bool CIniCache::SetEnabled(bool enable) {
    bool previous = enabled;
    enabled = enable;
    if (!enable) Clear();
    return previous;
}

// Adds entries without recording the file; the callers do that. The name is lowered just as
// GetValue lowers it, or the keys would not match.
void CIniCache::LoadFile(const char* file) {
    if (!file) return;
    IniParser parser(entries, LowerCopy(file));
    LineSplitter lines(parser);
    if (ReadFromDisk(file, lines)) return;
    ReadFromArchive(file, lines);
}

// Splits s in place: the first call passes the string, later ones null to continue. Tokens point
// into the string, which must be writable and outlive them. With blanks as delimiters and quotes
// on, the text a "b c" d gives a, then b c, then d.
char* NextToken(char* s, const char* delimiters, bool quotes) {
    if (s) g_nextTokenPosition = s;
    char* p = g_nextTokenPosition;
    if (!p) return nullptr;
    if (!delimiters) delimiters = "";

    // Each skipped character must appear at or after the place where the previous one matched.
    const char* from = delimiters;
    while (*p && !(quotes && *p == '"')) {
        const char* match = std::strchr(from, *p);
        if (!match) break;
        // Not advanced past the match, so repeats are skipped too. With the delimiters ", " the
        // text ", x" loses both characters, while " ,x" stops at the comma.
        from = match;
        ++p;
    }
    if (!*p) {
        g_nextTokenPosition = nullptr;
        return nullptr;
    }

    char* token = p;
    char* end;
    if (quotes && *p == '"') {
        token = ++p;
        end = std::strchr(p, '"');
        // Without a closing quote the token takes the rest of the text.
        if (!end) end = p + std::strlen(p);
    } else {
        end = p;
        // The end is tested first because strchr also finds the terminating zero.
        while (*end && !std::strchr(delimiters, *end) && !(quotes && *end == '"'))
            ++end;
    }
    if (*end) {
        *end = '\0';
        // The delimiter or closing quote was overwritten by the zero, so the next call starts
        // behind it.
        g_nextTokenPosition = end + 1;
    } else {
        g_nextTokenPosition = nullptr;
    }
    return token;
}
