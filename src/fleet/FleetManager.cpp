#include "fleet/FleetManager.h"

void CFleetManager::Tick(uint32_t) {}

uint16_t CFleetManager::GetShipOwner(uint16_t ship) const {
    if (ship >= GetShipCount()) return 0xFFFF;
    return 0xFFFF;
}

const PersonRecord* CFleetManager::GetPerson(uint16_t) const {
    return nullptr;
}
