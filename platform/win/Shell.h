#pragma once
// The shell's wildcard matching of file names.
#include <string_view>

#include "WinTypes.h"

// TRUE when the name matches the mask: '*' stands for any run of characters, '?' for any one
// character, letters match whatever their case (code page 1252). Several masks may be given
// separated by ';' (spaces around each are ignored); "*.*" matches every name, with or
// without a dot.
BOOL PathMatchSpecA(LPCSTR name, LPCSTR mask);

namespace plat {
// One mask of '*' and '?', letters matched whatever their case (code page 1252). As on
// Windows, a mask ending in ".*" also matches names without an extension.
bool WildcardMatch(std::string_view mask, std::string_view name);
} // namespace plat
