#pragma once
// The names the debug listings print for event and letter types: the identifiers the game's
// code uses for them. The letter table ends with an empty entry after the last type.
#include <cstdint>

inline constexpr uint32_t kDebugEventNameCount = 58;
inline constexpr uint32_t kDebugLetterNameCount = 134;
extern const char* const g_DebugEventNames[kDebugEventNameCount];
extern const char* const g_DebugLetterNames[kDebugLetterNameCount];
