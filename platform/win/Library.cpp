#include "Library.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

#include "Path.h"

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

// The modules handed out and how often each was loaded, so that a stale or foreign handle
// is refused instead of reaching dlsym/dlclose. Never destroyed: a worker may still call
// in while the program exits.
struct ModuleTable {
    std::mutex mutex;
    std::map<void*, int> loads;
};
ModuleTable& Modules() {
    static ModuleTable* table = new ModuleTable;
    return *table;
}

bool IsLoaded(void* module) {
    ModuleTable& t = Modules();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.loads.count(module) != 0;
}

bool EndsWithDll(std::string_view name) {
    if (name.size() < 4) return false;
    std::string_view ext = name.substr(name.size() - 4);
    const char* dll = ".dll";
    for (size_t i = 0; i < 4; ++i) {
        char c = ext[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != dll[i]) return false;
    }
    return true;
}

bool HasFolderPart(std::string_view name) {
    return name.find_first_of("/\\") != std::string_view::npos;
}

std::string MappedName(std::string_view name) {
    if (!EndsWithDll(name)) return std::string(name);
    std::string mapped(name.substr(0, name.size() - 4));
    mapped += ".so";
    return mapped;
}

bool IsFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Copies `text` into a caller's buffer, zero-terminated and cut to fit.
DWORD CopyOut(const std::string& text, char* buffer, DWORD size) {
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (text.size() >= size) {
        std::memcpy(buffer, text.data(), size - 1);
        buffer[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(text.size());
}

std::string ExecutablePath() {
    // The link can be longer than any fixed buffer; grow until it fits.
    std::string path(256, '\0');
    while (path.size() <= 65536) {
        ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0) return {};
        if (static_cast<size_t>(n) < path.size()) {
            path.resize(static_cast<size_t>(n));
            return path;
        }
        path.resize(path.size() * 2);
    }
    return {};
}

} // namespace

DWORD GetLastError() {
    return t_lastError;
}
void SetLastError(DWORD error) {
    t_lastError = error;
}

namespace plat {

DWORD ErrorFromErrno(int err) {
    switch (err) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case EINVAL:
    case ENAMETOOLONG:
        return ERROR_INVALID_PARAMETER;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    default:
        return ERROR_GEN_FAILURE;
    }
}

std::string ExecutableFolder() {
    std::string path = ExecutablePath();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    path.resize(slash);
    if (path.empty()) path = "/";
    return path;
}

std::string SharedObjectPath(std::string_view name) {
    std::string mapped = MappedName(name);
    if (HasFolderPart(mapped)) return NativePath(mapped);
    std::string folder = ExecutableFolder();
    if (folder.empty()) return mapped;
    return NativePath(folder == "/" ? "/" + mapped : folder + "/" + mapped);
}

} // namespace plat

HMODULE LoadLibraryA(const char* name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string_view given(name);
    std::string path = plat::SharedObjectPath(given);
    void* module = nullptr;
    if (HasFolderPart(given) || IsFile(path)) {
        module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    } else {
        // Not beside the executable: the system's own search, as Windows falls back to
        // its system folders.
        module = ::dlopen(MappedName(given).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ModuleTable& t = Modules();
    std::lock_guard<std::mutex> lock(t.mutex);
    ++t.loads[module];
    SetLastError(ERROR_SUCCESS);
    return module;
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    // Names below 0x10000 are ordinals on Windows; we export by name only.
    if (!module || !IsLoaded(module)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (reinterpret_cast<uintptr_t>(name) < 0x10000) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    ::dlerror();
    void* symbol = ::dlsym(module, name);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module) {
    {
        ModuleTable& t = Modules();
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = module ? t.loads.find(module) : t.loads.end();
        if (it == t.loads.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (--it->second == 0) t.loads.erase(it);
    }
    if (::dlclose(module) != 0) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    return TRUE;
}

DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size) {
    std::string path;
    if (!module) {
        path = ExecutablePath();
    } else if (IsLoaded(module)) {
        link_map* map = nullptr;
        if (::dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) path = map->l_name;
        // The main program's own entry has an empty name.
        if (path.empty() && map) path = ExecutablePath();
    }
    if (path.empty()) {
        SetLastError(module ? ERROR_INVALID_HANDLE : ERROR_GEN_FAILURE);
        if (buffer && size) buffer[0] = '\0';
        return 0;
    }
    return CopyOut(path, buffer, size);
}
