#include "FileFinder.h"

#include "2DLib/CurrentArchive.h"
#include "Archiver.h"
#include "Path.h"
#include "Shell.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

CFileFinder::CFileFinder() : position(0) {}

void CFileFinder::Insert(std::string name) {
    // Before the first greater name, so equal names keep their order of arrival.
    names.insert(std::upper_bound(names.begin(), names.end(), name), std::move(name));
}

bool CFileFinder::FindFiles(const char* fileMask) {
    Reset();
    mask = fileMask ? fileMask : "";
    std::string search = mask;
    std::replace(search.begin(), search.end(), '/', '\\');
    const uint32_t container = GetCurrentArchive();
    if (container) SearchArchive(container, search);
    // Plain data folders work too: without an archive, or when it holds no such file.
    if (names.empty()) SearchFolder(search);
    return !names.empty();
}

void CFileFinder::SearchArchive(uint32_t container, const std::string& archiveMask) {
    const uint32_t enumeration = arc_GetFirstFileStart(container);
    if (!enumeration) return;
    for (;;) {
        const char* name = arc_GetNextFileName(container, enumeration);
        if (!name || !*name) break;
        if (PathMatchSpecA(name, archiveMask.c_str())) Insert(name);
    }
    arc_GetFileNameEnd(container, enumeration);
}

void CFileFinder::SearchFolder(const std::string& folderMask) {
    // The folder part is kept as given, so the names read back the way the mask was written.
    const size_t slash = folderMask.rfind('\\');
    const std::string folder = slash == std::string::npos ? std::string() : folderMask.substr(0, slash + 1);
    const std::string fileMask = folderMask.substr(folder.size());
    if (fileMask.empty()) return;
    const std::string native = plat::NativePath(folder.empty() ? "." : folder);
    DIR* dir = ::opendir(native.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (!PathMatchSpecA(name.c_str(), fileMask.c_str())) continue;
        struct stat st;
        const std::string full = native + "/" + name;
        if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        Insert(folder + name);
    }
    ::closedir(dir);
}

bool CFileFinder::FindNext() {
    const int32_t count = static_cast<int32_t>(names.size());
    if (count == 0) return false;
    // Stops one past the last name, however often it is called.
    if (position <= count) ++position;
    return position < count;
}

std::string CFileFinder::GetFilePath() const {
    if (position < 1 || position > static_cast<int32_t>(names.size())) return std::string();
    return names[static_cast<size_t>(position - 1)];
}

std::string CFileFinder::GetFileTitle() const {
    std::string title = GetFilePath();
    const size_t slash = title.find_last_of("\\/");
    if (slash != std::string::npos) title.erase(0, slash + 1);
    const size_t dot = title.rfind('.');
    if (dot != std::string::npos) title.erase(dot);
    return title;
}

void CFileFinder::Reset() {
    names.clear();
    mask.clear();
    position = 0;
}
