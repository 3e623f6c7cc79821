#pragma once
// The string table behind tooltip ids and "#id" texts. Ours is a plain ini file read through
// the ini cache: "./scripts/texts.ini", section "STRINGS", one key per id ("20001=Open the
// map"). Values follow the ini rules of the 2D library (a value holding a double quote is cut
// to the text between the quotes, so texts with leading blanks can be written quoted).
#include <cstdint>

#include "CString.h"

inline constexpr const char* kStringTableFile = "./scripts/texts.ini";
inline constexpr const char* kStringTableSection = "STRINGS";
// The longest string the table hands out.
inline constexpr uint32_t kMaxTableString = 1024;

// True with the text of the id; false (and an empty text) when the table has none.
bool LoadTableString(uint32_t id, CString& out);
// The text of the id, empty when none.
CString TableString(uint32_t id);
// "#20001" gives string 20001; any other text is returned unchanged.
CString ResolveTextRef(const char* text);
