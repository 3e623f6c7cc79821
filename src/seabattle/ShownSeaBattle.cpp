#include "seabattle/ShownSeaBattle.h"

// Battles at towns are not run by this program yet: the battle table hands out no slot for
// them (CBattleTable::CreateShownBattle), so the fleet never gets to these and keeps its
// attackers waiting before the harbour instead.

void CShownSeaBattle::SetUp(uint16_t ship, uint8_t town) {
    (void)ship;
    (void)town;
}

void CShownSeaBattle::AddReinforcement(uint16_t ship) {
    (void)ship;
}
