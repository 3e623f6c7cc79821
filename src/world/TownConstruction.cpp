// Construction orders on a town's square. Placing a building needs the plot plans of the town
// square (footprints, free plots, the construction queue's planning), which this build does not
// carry yet: every placing order therefore takes its "no free plot" path and builds nothing.
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

CKontor* CTown::BuildKontorFor(uint32_t merchant) {
    if (merchant >= g_World.merchantCount) return nullptr;
    // A merchant who already trades here gets his kontor back without paying anything.
    if (CKontor* k = g_World.GetOrCreateKontor(merchant, index, false)) return k;
    // A new kontor needs a plot for its building; none can be found.
    return nullptr;
}

int32_t CTown::PlaceBuilding(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
    return 0;
}

void CTown::BuildDefenceAt(uint32_t, uint32_t, uint32_t) {}

void CTown::FundConstructionMaterials(uint32_t, uint32_t, uint32_t) {}

bool CTown::PlaceBuildingOnFreePlot(uint32_t) {
    return false;
}

void CTown::StartQueuedConstruction(uint32_t, uint32_t) {}

void CTown::PayConstruction(uint32_t) {}

void CTown::ReleaseBuildingEntry(uint32_t i) {
    if (i >= buildingCount) return;
    BuildingEntry& e = buildings[i];
    e.x = e.y = e.owner = e.type = 255;
    e.work = 0;
    e.variant = 0;
    e.next = freeBuildingHead;
    freeBuildingHead = static_cast<uint16_t>(i);
}
