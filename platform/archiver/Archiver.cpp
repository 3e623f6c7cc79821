#include "Archiver.h"

#include "Path.h"

#include <sys/stat.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Data files are small; a member or plain file beyond this is refused rather than loaded,
// and every length fits the 32-bit positions of the file calls.
constexpr uint64_t kMaxFileSize = uint64_t{1} << 30;
// The end-of-central-directory record alone; anything shorter cannot be a zip file.
constexpr off_t kMinArchiveSize = 22;

// The form names are indexed and looked up by: archive form (backslashes, no "./"), ASCII lower case.
std::string LookupKey(std::string_view name) {
    std::string key = plat::ArchiveName(name);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

struct ZipDiscard {
    void operator()(zip_t* z) const { zip_discard(z); }
};

struct Archive {
    std::unique_ptr<zip_t, ZipDiscard> zip;
    std::vector<std::string> names;            // member names in archive form, in archive order
    std::map<std::string, zip_uint64_t> index; // lookup key -> entry; the first of equal names wins
};

struct Container {
    std::string name;
    std::vector<std::unique_ptr<Archive>> archives;
};

// The bytes of an open file or a mapping, followed by one zero byte that is not counted.
struct Bytes {
    std::vector<uint8_t> data;
    uint32_t length = 0;
};

struct OpenFile {
    Bytes bytes;
    int32_t pos = 0;
};

struct Enumeration {
    std::vector<std::string> names; // a copy, so releasing the container meanwhile is harmless
    size_t next = 0;
    std::string current;
};

struct Tables {
    std::mutex lock;
    std::map<uint32_t, Container> containers;
    std::map<uint32_t, OpenFile> files;
    std::map<uint32_t, Bytes> mappings;
    std::map<uint32_t, Enumeration> enumerations;
    uint32_t lastId = 0;

    bool InUse(uint32_t id) const {
        return containers.count(id) || files.count(id) || mappings.count(id) || enumerations.count(id);
    }
    // Ids are unique across all tables, so a handle of one kind is never taken for another.
    uint32_t NewId() {
        do {
            ++lastId;
        } while (lastId == 0 || InUse(lastId));
        return lastId;
    }
};

Tables& T() {
    static Tables tables;
    return tables;
}

// libzip turns every entry's DOS time into a time_t with mktime, and while TZ is unset the C
// library reads the zone file again on every call: most of the time of opening the game's
// archive. Naming the same default zone file lets the library read it once; local times stay
// the same. Done once, before the first archive opens, while the program is still one thread.
void ReadTimeZoneOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!std::getenv("TZ")) ::setenv("TZ", ":/etc/localtime", 0);
    });
}

// Opens and indexes one archive file; null when it is missing, no zip or damaged.
std::unique_ptr<Archive> OpenArchive(const char* file) {
    ReadTimeZoneOnce();
    const std::string path = plat::NativePath(file);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < kMinArchiveSize)
        return nullptr;
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!z) return nullptr;
    auto archive = std::make_unique<Archive>();
    archive->zip.reset(z);
    const zip_int64_t count = zip_get_num_entries(z, 0);
    if (count < 0) return nullptr;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        const char* raw = zip_get_name(z, i, ZIP_FL_ENC_RAW);
        if (!raw || !*raw) continue;
        std::string name = plat::ArchiveName(raw);
        if (name.empty() || name.back() == '\\') continue; // folder entries hold no data
        archive->index.emplace(LookupKey(name), i);
        archive->names.push_back(std::move(name));
    }
    return archive;
}

// Reads one whole member; false when it is too large or its data is damaged.
bool ReadMember(Archive& archive, zip_uint64_t index, Bytes& out) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive.zip.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
    if (st.size > kMaxFileSize) return false;
    zip_file_t* f = zip_fopen_index(archive.zip.get(), index, 0);
    if (!f) return false;
    std::vector<uint8_t> data(static_cast<size_t>(st.size) + 1, 0);
    zip_uint64_t got = 0;
    bool ok = true;
    while (got < st.size) {
        const zip_int64_t n = zip_fread(f, data.data() + got, st.size - got);
        if (n <= 0) {
            ok = false;
            break;
        }
        got += static_cast<zip_uint64_t>(n);
    }
    // Reading on to the end lets libzip check the checksum, and catches a member longer than stated.
    uint8_t extra = 0;
    if (ok && zip_fread(f, &extra, 1) != 0) ok = false;
    zip_fclose(f);
    if (!ok) return false;
    out.data = std::move(data);
    out.length = static_cast<uint32_t>(st.size);
    return true;
}

bool ReadPlainFile(const char* gamePath, Bytes& out) {
    const std::string path = plat::NativePath(gamePath);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    struct stat st;
    bool ok = ::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
              static_cast<uint64_t>(st.st_size) <= kMaxFileSize;
    std::vector<uint8_t> data;
    if (ok) {
        const size_t size = static_cast<size_t>(st.st_size);
        data.assign(size + 1, 0);
        ok = std::fread(data.data(), 1, size, f) == size;
    }
    std::fclose(f);
    if (!ok) return false;
    out.length = static_cast<uint32_t>(data.size() - 1);
    out.data = std::move(data);
    return true;
}

// The member's bytes from the first archive of the container that holds it. Caller holds the lock.
bool ReadFromContainer(Tables& t, uint32_t container, const char* memberName, Bytes& out) {
    auto c = t.containers.find(container);
    if (c == t.containers.end()) return false;
    const std::string key = LookupKey(memberName);
    for (auto& archive : c->second.archives) {
        auto m = archive->index.find(key);
        if (m != archive->index.end()) return ReadMember(*archive, m->second, out);
    }
    return false;
}

// Container 0 reads the plain file, any other the container's member.
bool LoadBytes(uint32_t container, const char* name, Bytes& out) {
    if (container == 0) return ReadPlainFile(name, out);
    Tables& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    return ReadFromContainer(t, container, name, out);
}

} // namespace

uint32_t arc_CreateContainerEx(const char* name, int /*flags*/) {
    Tables& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    const uint32_t id = t.NewId();
    t.containers[id].name = name ? name : "";
    return id;
}

int arc_AppendArchive(uint32_t container, const char* archiveFile) {
    if (container == 0 || !archiveFile || !*archiveFile) return 0;
    std::unique_ptr<Archive> archive = OpenArchive(archiveFile);
    if (!archive) return 0;
    Tables& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    auto c = t.containers.find(container);
    if (c == t.containers.end()) return 0;
    c->second.archives.push_back(std::move(archive));
    return 1;
}

void arc_ReleaseContainer(uint32_t container) {
    Container released;
    {
        Tables& t = T();
        std::lock_guard<std::mutex> guard(t.lock);
        auto c = t.containers.find(container);
        if (c == t.containers.end()) return;
        released = std::move(c->second);
        t.containers.erase(c);
    }
    // The archives are closed here, outside the lock.
}

uint32_t cpr_OpenArchiveRO(const char* path) {
    const uint32_t container = arc_CreateContainerEx(path, 1);
    if (arc_AppendArchive(container, path)) return container;
    arc_ReleaseContainer(container);
    return 0;
}

uint32_t arc_CreateFile(uint32_t container, const char* memberName) {
    if (!memberName) return 0;
    OpenFile file;
    if (!LoadBytes(container, memberName, file.bytes)) return 0;
    Tables& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    const uint32_t id = t.NewId();
    t.files.emplace(id, std::move(file));
    return id;
}

int32_t arc_Read(uint32_t file, void* buffer, int32_t count) {
    Tables& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    auto f = t.files.find(file);
    if (f == t.files.end() || !buffer || count <= 0) return 0;
    OpenFile& of = f->second;
    const uint32_t left = of.bytes.length - static_cast<uint32_t>(of.pos);
    const uint32_t n = static_cast<uint32_t>(count) < left ? static_cast<uint32_t>(count) : left;
    if (n) std::memcpy(buffer, of.bytes.data.data() + of.pos, n);
    of.pos += static_cast<int32_t>(n);
    return static_cast<int32_t>(n);
}

int32_t arc_Seek(uint32_t file, int32_t position) {
    Tables& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    auto f = t.files.find(file);
    if (f == t.files.end()) return -1;
    OpenFile& of = f->second;
    const int32_t length = static_cast<int32_t>(of.bytes.length);
    of.pos = position < 0 ? 0 : (position > length ? length : position);
    return of.pos;
}

int32_t arc_GetPos(uint32_t file) {
    Tables& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    auto f = t.files.find(file);
    return f == t.files.end() ? -1 : f->second.pos;
}

int32_t arc_FileLength(uint32_t file) {
    Tables& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    auto f = t.files.find(file);
    return f == t.files.end() ? -1 : static_cast<int32_t>(f->second.bytes.length);
}

void arc_ReleaseFile(uint32_t file) {
    OpenFile released;
    Tables& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    auto f = t.files.find(file);
    if (f == t.files.end()) return;
    released = std::move(f->second);
    t.files.erase(f);
}

uint32_t arc_OpenFileCount(void) {
    Tables& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    return static_cast<uint32_t>(t.files.size());
}

uint32_t arc_CreateMemMapped(uint32_t container, const char* memberName, const void** data, uint32_t* size) {
    if (data) *data = nullptr;
    if (size) *size = 0;
    if (!memberName || !data) return 0;
    Bytes bytes;
    if (!LoadBytes(container, memberName, bytes)) return 0;
    Tables& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    const uint32_t id = t.NewId();
    Bytes& stored = t.mappings.emplace(id, std::move(bytes)).first->second;
    *data = stored.data.data();
    if (size) *size = stored.length;
    return id;
}

// The mapping value alone identifies the mapping, so a caller that passes another container
// than the one it mapped from still frees the bytes.
void arc_ReleaseMemMapped(uint32_t /*container*/, uint32_t mapping) {
    Bytes released;
    Tables& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    auto m = t.mappings.find(mapping);
    if (m == t.mappings.end()) return;
    released = std::move(m->second);
    t.mappings.erase(m);
}

uint32_t arc_GetFirstFileStart(uint32_t container) {
    Tables& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    auto c = t.containers.find(container);
    if (c == t.containers.end()) return 0;
    Enumeration e;
    for (const auto& archive : c->second.archives)
        e.names.insert(e.names.end(), archive->names.begin(), archive->names.end());
    const uint32_t id = t.NewId();
    t.enumerations.emplace(id, std::move(e));
    return id;
}

const char* arc_GetNextFileName(uint32_t /*container*/, uint32_t enumeration) {
    Tables& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    auto e = t.enumerations.find(enumeration);
    if (e == t.enumerations.end() || e->second.next >= e->second.names.size()) return "";
    Enumeration& en = e->second;
    en.current = std::move(en.names[en.next++]);
    return en.current.c_str();
}

void arc_GetFileNameEnd(uint32_t /*container*/, uint32_t enumeration) {
    Tables& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    t.enumerations.erase(enumeration);
}
