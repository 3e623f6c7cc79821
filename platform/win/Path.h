#pragma once
// Every file access of the program goes through here: the game writes paths the Windows
// way ("Save\\Mehr\\x.kvd", ".\\scripts\\A.ini") and expects folder and file names to
// match whatever their case.
#include <string>
#include <string_view>

namespace plat {

// The Linux path for a game path: backslashes become '/', a leading "./" is dropped, and
// every component that exists on disk under another case is replaced by the name on
// disk. Components that do not exist are kept as written, so the result can create them.
std::string NativePath(std::string_view gamePath);

// The member-name form used inside the data archives: backslashes, no leading "./" or ".\".
std::string ArchiveName(std::string_view gamePath);

// Archive names compare case-insensitively (ASCII) and with either separator.
bool SameArchiveName(std::string_view a, std::string_view b);

} // namespace plat
