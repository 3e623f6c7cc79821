#pragma once
// Dynamic loading over dlopen, and the thread's last error that the calls of this layer
// set when they fail. A module name ending in ".dll" stands for the ".so" of the same
// base name; a bare name is looked up beside the running executable first.
#include <string>
#include <string_view>

#include "WinTypes.h"

// The error codes this layer reports through GetLastError.
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_NO_MORE_FILES = 18;
inline constexpr DWORD ERROR_FILE_EXISTS = 80;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_DISK_FULL = 112;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
inline constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
inline constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;
inline constexpr DWORD ERROR_MORE_DATA = 234;
inline constexpr DWORD ERROR_GEN_FAILURE = 31;

// Per thread, as on Windows.
DWORD GetLastError();
void SetLastError(DWORD error);

HMODULE LoadLibraryA(const char* name);
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);

// The path of the executable (module null) or of a loaded module, zero-terminated. A path
// longer than the buffer is cut to size - 1 characters; the result is then `size` and the
// last error ERROR_INSUFFICIENT_BUFFER. Returns 0 on failure.
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);

inline HMODULE LoadLibrary(const char* name) {
    return LoadLibraryA(name);
}
inline DWORD GetModuleFileName(HMODULE module, char* buffer, DWORD size) {
    return GetModuleFileNameA(module, buffer, size);
}

namespace plat {

// The file a module name stands for: ".dll" (any case) becomes ".so"; a bare name lies in
// the executable's folder; a name with a folder part goes through NativePath.
std::string SharedObjectPath(std::string_view name);

// The folder of the running executable, without a trailing '/'; empty when unknown.
std::string ExecutableFolder();

// The Windows error code for an errno value, for the calls that fail on a POSIX call.
DWORD ErrorFromErrno(int err);

} // namespace plat
