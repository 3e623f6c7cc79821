// Lays out the game's working folder from the data set: files at the top of the data folder
// are copied as they are, everything in its sub-folders is packed into q9arch0_eng.cpr with
// member names relative to the data folder, separated by backslashes. Further data folders
// (the pictures the data tools draw at build time) are laid over the first: a file of a later
// folder takes the place of the same name in an earlier one. World maps stay plain
// files in maps/: the map list reads the folder, and the player's own maps are saved beside them;
// so do the music streams and the event films.
#include <strings.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// 2000-01-01 00:00 UTC, the time stamp of every member.
constexpr time_t kMemberTime = 946684800;

namespace {
// Music streams and films are read from disk by the sound and video libraries, never from the archive.
bool IsPlainFile(const fs::path& rel) {
    if (!rel.has_parent_path()) return false;
    return (rel.parent_path() == "maps" && rel.extension() == ".gmf") || rel.parent_path() == "musik/Streams" ||
           rel.parent_path() == "videos";
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: packdata DATA_FOLDER [MORE_DATA_FOLDERS...] GAME_FOLDER\n");
        return 2;
    }
    const fs::path game = argv[argc - 1];
    std::error_code ec;
    fs::create_directories(game, ec);
    if (ec) {
        std::fprintf(stderr, "packdata: cannot create %s: %s\n", game.c_str(), ec.message().c_str());
        return 1;
    }

    // Member name -> source file; a map keeps a fixed member order.
    std::map<fs::path, fs::path> members;
    for (int folder = 1; folder < argc - 1; ++folder) {
        const fs::path data = argv[folder];
        fs::recursive_directory_iterator it(data, ec), end;
        if (ec) {
            std::fprintf(stderr, "packdata: cannot read %s: %s\n", data.c_str(), ec.message().c_str());
            return 1;
        }
        for (; it != end; it.increment(ec)) {
            if (ec) break;
            const fs::directory_entry& entry = *it;
            if (!entry.is_regular_file(ec)) continue;
            const fs::path rel = entry.path().lexically_relative(data);
            if (rel.has_parent_path() && !IsPlainFile(rel)) {
                members[rel] = entry.path();
            } else {
                if (rel.has_parent_path()) fs::create_directories(game / rel.parent_path(), ec);
                if (!ec) fs::copy_file(entry.path(), game / rel, fs::copy_options::overwrite_existing, ec);
                if (ec) {
                    std::fprintf(stderr, "packdata: cannot copy %s: %s\n", rel.c_str(), ec.message().c_str());
                    return 1;
                }
            }
        }
        if (ec) {
            std::fprintf(stderr, "packdata: cannot read %s: %s\n", data.c_str(), ec.message().c_str());
            return 1;
        }
    }
    // A fixed member order (the map's) and time stamp keep the archive the same from build to build.

    const fs::path archive = game / "q9arch0_eng.cpr";
    const fs::path temp = game / "q9arch0_eng.cpr.tmp";
    fs::remove(temp, ec);
    int err = 0;
    zip_t* zip = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!zip) {
        std::fprintf(stderr, "packdata: cannot create %s (libzip error %d)\n", temp.c_str(), err);
        return 1;
    }
    for (const auto& [rel, path] : members) {
        std::string name = rel.generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        const std::string source = path.string();
        zip_source_t* src = zip_source_file(zip, source.c_str(), 0, -1);
        const zip_int64_t index =
            src ? zip_file_add(zip, name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_CP437) : -1;
        // A PNG is deflated inside already: packing it again saves a few per cent of its size
        // and costs the game a second inflate each time it loads the picture.
        const bool png = name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".png") == 0;
        if (index < 0 || zip_file_set_mtime(zip, static_cast<zip_uint64_t>(index), kMemberTime, 0) != 0 ||
            (png && zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0)) {
            if (src && index < 0) zip_source_free(src);
            std::fprintf(stderr, "packdata: cannot add %s: %s\n", name.c_str(), zip_strerror(zip));
            zip_discard(zip);
            return 1;
        }
    }
    if (zip_close(zip) != 0) {
        std::fprintf(stderr, "packdata: cannot write %s: %s\n", temp.c_str(), zip_strerror(zip));
        zip_discard(zip);
        return 1;
    }
    if (members.empty()) {
        // libzip writes no file for an empty archive; the game still expects the first one.
        std::FILE* f = std::fopen(temp.c_str(), "wb");
        static const unsigned char emptyZip[22] = {0x50, 0x4b, 0x05, 0x06};
        if (!f || std::fwrite(emptyZip, 1, sizeof emptyZip, f) != sizeof emptyZip) {
            if (f) std::fclose(f);
            std::fprintf(stderr, "packdata: cannot write %s\n", temp.c_str());
            return 1;
        }
        std::fclose(f);
    }
    fs::rename(temp, archive, ec);
    if (ec) {
        std::fprintf(stderr, "packdata: cannot write %s: %s\n", archive.c_str(), ec.message().c_str());
        return 1;
    }
    std::printf("packdata: %zu members into %s\n", members.size(), archive.c_str());
    return 0;
}
