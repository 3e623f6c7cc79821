#pragma once
// Writes small zip archives for tests, members in the order given and named as stored
// (backslashes and all); stored uncompressed when asked, so a member's bytes can be found
// in the file.
#include <zip.h>

#include <string>
#include <utility>
#include <vector>

using ZipMembers = std::vector<std::pair<std::string, std::string>>;

inline bool WriteZip(const std::string& path, const ZipMembers& members, bool store = false) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) return false;
    for (const auto& [name, content] : members) {
        zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
        const zip_int64_t index = src ? zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_RAW) : -1;
        if (index < 0) {
            if (src) zip_source_free(src);
            zip_discard(z);
            return false;
        }
        if (store) zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    return zip_close(z) == 0;
}
