#include "sidemenus/ShipList.h"

#include "fleet/FleetManager.h"
#include "maps/NavMap.h"

void CShipList::ShowShips(const ShipListSelection& selection) {
    m_shown = selection;
    SetVisible(true);
    Invalidate();
}

void ShowShipOnMap(uint16_t ship, int32_t /*flag*/) {
    CShip* s = g_FleetManager.GetShip(ship);
    if (!s || !g_pNavMap) return;
    g_pNavMap->CenterOn(s->posX >> 16, s->posY >> 16);
}
