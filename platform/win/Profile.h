#pragma once
// The ini-file calls of the game ("private profile" files). Sections and keys compare
// ignoring ASCII case; values are trimmed and lose one pair of enclosing quotes. A file
// name goes through plat::NativePath, so a bare name is a file of the working folder.
// Files larger than plat::kIniMaxBytes are refused: reads give the default, writes fail.
#include <string>
#include <string_view>
#include <vector>

#include "WinTypes.h"

// The value as an integer (optional '-', decimal digits, anything after them ignored,
// kept within the range of INT). A missing or empty value gives `defaultValue`; a value
// without digits gives 0.
UINT GetPrivateProfileIntA(const char* section, const char* key, INT defaultValue, const char* fileName);

// Copies the value, or `defaultValue` when the key is missing, cut to size - 1 characters
// and zero-terminated; returns the number of characters copied. With a null key the
// section's key names are listed, with a null section the section names, each
// zero-terminated and the list ending with an extra zero; a list that does not fit is cut
// and ends with two zeros, and the result is then size - 2. Size 0 copies nothing.
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer,
                               DWORD size, const char* fileName);

// Sets key=value in the section, creating the section or the file when missing. A null
// value deletes the key, a null key deletes the whole section. Every other line, comment
// and the order stay. The new file is written beside the old and renamed over it, so a
// failure leaves the old file whole. FALSE when the file cannot be read or written, or
// when a name or value could not be read back (line breaks, '=' in a key, ']' in a
// section name).
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName);

inline UINT GetPrivateProfileInt(const char* section, const char* key, INT defaultValue,
                                 const char* fileName) {
    return GetPrivateProfileIntA(section, key, defaultValue, fileName);
}
inline DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                     char* buffer, DWORD size, const char* fileName) {
    return GetPrivateProfileStringA(section, key, defaultValue, buffer, size, fileName);
}
inline BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                                      const char* fileName) {
    return WritePrivateProfileStringA(section, key, value, fileName);
}

namespace plat {

// The largest ini file read or rewritten.
inline constexpr size_t kIniMaxBytes = 8u << 20;

enum class IniLoad { Ok, Missing, Failed };

// Reads a whole ini file (a Linux path). Missing when it does not exist; Failed when it
// is not a readable regular file or is too large.
IniLoad ReadIniFile(const std::string& nativePath, std::string& text);

// Lookups in ini text. A section may appear more than once; its parts are read as one,
// and the first occurrence of a key wins.
bool IniHasSection(std::string_view text, std::string_view section);
bool IniFindValue(std::string_view text, std::string_view section, std::string_view key, std::string& value);
std::vector<std::string> IniSectionNames(std::string_view text);
std::vector<std::string> IniKeyNames(std::string_view text, std::string_view section);

} // namespace plat
