/*
 * Looks up merchants, town names and month names for display and builds short formatted lines,
 * giving a null pointer or empty text when a merchant or town index is out of range.
 */
#pragma once
// Small helpers the town hall's page files share.
#include <cstdio>
#include <string>

#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

namespace townhall {

inline constexpr uint32_t kCouncilTownFlags = 0xE0;
inline constexpr uint32_t kRowSelected = 0xFF003C8Cu;
inline constexpr uint32_t kRowHovered = 0xFF0020CCu;
inline constexpr int32_t kTextRow = 16;

inline CMerchant* MerchantAt(uint32_t m) {
    return m < g_World.merchantCount && g_World.merchants ? &g_World.merchants[m] : nullptr;
}

inline const char* SafeText(const char* s) {
    return s ? s : "";
}

inline const char* TownName(uint32_t town) {
    return town < NAME_TOWN_SLOTS ? SafeText(g_NameLists.townNameOf[town]) : "";
}

inline const char* MonthName(uint8_t month) {
    static const char* const kMonths[12] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};
    // Months count from 1, so 1 gives index 0 and 12 gives index 11. Month 0 also lands on 11
    // instead of reading before the array.
    return kMonths[(month + 11) % 12];
}

inline bool IsCouncilTown(uint32_t town) {
    const CTown* t = g_World.GetTown(town);
    return t && (t->flags & kCouncilTownFlags) != 0;
}

template <typename... Args> std::string Format(const char* format, Args... args) {
    // Text beyond 1023 characters is cut. The arguments pass through C varargs, so strings must
    // come as char pointers, not std::string.
    char text[1024];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

} // namespace townhall
