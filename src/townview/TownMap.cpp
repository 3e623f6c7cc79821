#include "townview/TownMap.h"

#include <cstdio>

#include "2DLib/IniCache.h"

bool CTownMap::Load(const char* file, int32_t number) {
    char section[32];
    std::snprintf(section, sizeof section, "Gamescreen%d", number);
    char buffer[64];
    g_IniCache.GetString(section, "TownMapSize", "0 0", buffer, sizeof buffer, file);
    int32_t w = 0, h = 0;
    if (std::sscanf(buffer, "%i %i", &w, &h) == 2 && w >= 0 && h >= 0 && w <= 4096 && h <= 4096)
        SetSize(w, h, 0);
    m_loaded = true;
    return true;
}
