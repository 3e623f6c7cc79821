#include "maps/SeaMap.h"

#include "world/World.h"

void CSeaMap::InitTownMarkers() {
    m_markerCount = g_World.GetTownCount();
}
