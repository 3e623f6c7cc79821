#include "commands/StatHistory.h"

#include "world/Town.h"
#include "world/World.h"

void CStatHistory::DailyUpdate() {
    for (uint32_t t = 0; t < g_World.townCount; ++t)
        g_World.towns[t].arrivals = 0;
}
