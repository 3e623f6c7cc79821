#pragma once
// Registry over the file registry.ini of the working folder: a section is a key path without
// its root ("[SOFTWARE\Orvanta\Zolvarine 2]"), its entries the key's string values. Both
// roots read the same sections. tools/displaytest writes the values; here a missing key can
// only be created empty.
#include "Library.h"
#include "WinTypes.h"

using REGSAM = DWORD;

inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(uintptr_t{0x80000000u});
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(uintptr_t{0x80000001u});
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(uintptr_t{0x80000002u});

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_DWORD = 4;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// The file read, relative to the working folder.
inline constexpr const char* kRegistryFile = "registry.ini";

// ERROR_SUCCESS and an open key when the section exists; ERROR_FILE_NOT_FOUND otherwise
// (also when the file is missing). The key holds the values as they were at opening.
// `root` is one of the roots or a key opened before; the sub-key is relative to it.
LONG RegOpenKeyExA(HKEY root, const char* subKey, DWORD options, REGSAM access, HKEY* result);

// A value as REG_SZ, zero-terminated; *size is the bytes needed including the zero. A
// buffer that is too short gets nothing: ERROR_MORE_DATA with the size needed. A null
// `data` only asks for the size. ERROR_FILE_NOT_FOUND when the value is missing.
LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);

LONG RegCloseKey(HKEY key);

// Opens the key as RegOpenKeyExA does, first adding it empty to the file (made when missing)
// when it is not there. A file that cannot be read is left alone: the error of the open.
LONG RegCreateKeyExA(HKEY root, const char* subKey, REGSAM access, HKEY* result);

inline LONG RegOpenKeyEx(HKEY root, const char* subKey, DWORD options, REGSAM access, HKEY* result) {
    return RegOpenKeyExA(root, subKey, options, access, result);
}
inline LONG RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data,
                            DWORD* size) {
    return RegQueryValueExA(key, name, reserved, type, data, size);
}
