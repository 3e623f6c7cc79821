/*
 * Serves registry keys out of an ini file: opening a key copies the whole file text into a key
 * object, and a query searches that copy rather than the disk. The object's address doubles as the
 * handle, and a mutex-guarded table owns the object until the key is closed. Creating a missing
 * key appends an empty section and opens it again, so keys opened earlier do not see the addition.
 */
#include "Registry.h"

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Path.h"
#include "Profile.h"

namespace {

struct RegistryKey {
    std::string path; // the section name, without root
    std::string text; // the file as it was when the key was opened
};

// The open keys, so that a stale or foreign HKEY is refused rather than followed.
struct KeyTable {
    std::mutex mutex;
    std::map<HKEY, std::unique_ptr<RegistryKey>> keys;
};
// Allocated on first use and not deleted, so keys can still be closed while static destructors run
// at exit.
KeyTable& Keys() {
    static KeyTable* table = new KeyTable;
    return *table;
}

bool IsRoot(HKEY key) {
    return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE;
}

// Key paths use backslashes; stray separators at either end or doubled ones do not count.
std::string JoinKeyPath(const std::string& base, const char* subKey) {
    std::string path = base;
    std::string part;
    // Empty parts add nothing: base "A" with the sub-key "\B//C\" gives "A\B\C".
    auto flush = [&] {
        if (part.empty()) return;
        if (!path.empty()) path.push_back('\\');
        path += part;
        part.clear();
    };
    for (const char* p = subKey ? subKey : ""; *p; ++p) {
        if (*p == '\\' || *p == '/')
            flush();
        else
            part.push_back(*p);
    }
    flush();
    return path;
}

} // namespace

LONG RegOpenKeyExA(HKEY root, const char* subKey, DWORD, REGSAM, HKEY* result) {
    if (!result) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    std::string base;
    if (!IsRoot(root)) {
        KeyTable& t = Keys();
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.keys.find(root);
        if (it == t.keys.end()) return static_cast<LONG>(ERROR_INVALID_HANDLE);
        // The path is copied under the lock, because another thread could close the parent key
        // once it is released.
        base = it->second->path;
    }
    auto key = std::make_unique<RegistryKey>();
    key->path = JoinKeyPath(base, subKey);
    if (plat::ReadIniFile(plat::NativePath(kRegistryFile), key->text) != plat::IniLoad::Ok ||
        !plat::IniHasSection(key->text, key->path))
        return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    // Taken before the move empties `key`; the object keeps its address when the map takes over
    // its ownership.
    HKEY handle = reinterpret_cast<HKEY>(key.get());
    KeyTable& t = Keys();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.keys.emplace(handle, std::move(key));
    *result = handle;
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
    std::string value;
    {
        KeyTable& t = Keys();
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.keys.find(key);
        if (it == t.keys.end()) return static_cast<LONG>(ERROR_INVALID_HANDLE);
        // The search stays under the lock, so the key cannot be closed and freed halfway through.
        if (!plat::IniFindValue(it->second->text, it->second->path, valueName ? valueName : "", value))
            return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    }
    if (data && !size) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    if (type) *type = REG_SZ;
    const uint64_t needed = value.size() + 1;
    if (needed > 0xFFFFFFFFu) return static_cast<LONG>(ERROR_MORE_DATA);
    if (!size) return static_cast<LONG>(ERROR_SUCCESS);
    // The capacity is read before *size is overwritten. For the value "abc" 4 bytes are needed:
    // with *size at 3 the call leaves `data` untouched, sets *size to 4 and returns
    // ERROR_MORE_DATA.
    const DWORD available = *size;
    *size = static_cast<DWORD>(needed);
    if (!data) return static_cast<LONG>(ERROR_SUCCESS);
    if (available < needed) return static_cast<LONG>(ERROR_MORE_DATA);
    std::memcpy(data, value.c_str(), needed);
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegCloseKey(HKEY key) {
    if (IsRoot(key)) return static_cast<LONG>(ERROR_SUCCESS);
    // Declared ahead of the lock and so destroyed after it: the key's text is freed once the mutex
    // is released.
    std::unique_ptr<RegistryKey> closed;
    KeyTable& t = Keys();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.keys.find(key);
    if (it == t.keys.end()) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    closed = std::move(it->second);
    t.keys.erase(it);
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegCreateKeyExA(HKEY root, const char* subKey, REGSAM access, HKEY* result) {
    const LONG opened = RegOpenKeyExA(root, subKey, 0, access, result);
    // Only a key missing under a root is created; below an opened key the error goes back
    // unchanged.
    if (opened != static_cast<LONG>(ERROR_FILE_NOT_FOUND) || !IsRoot(root)) return opened;
    const std::string path = JoinKeyPath("", subKey);
    const std::string file = plat::NativePath(kRegistryFile);
    std::string text;
    const plat::IniLoad load = plat::ReadIniFile(file, text);
    if (load == plat::IniLoad::Failed || path.empty()) return opened;
    {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        // Without this break the new header would be glued to an unfinished last line.
        if (!text.empty() && text.back() != '\n') out << '\n';
        out << '[' << path << "]\n";
        if (!out) return opened;
    }
    // The stream went out of scope above, so the new section has been flushed before the file is
    // read again.
    return RegOpenKeyExA(root, subKey, 0, access, result);
}
