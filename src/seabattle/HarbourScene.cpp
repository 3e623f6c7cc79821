#include "seabattle/HarbourScene.h"

// The town view that draws the harbour is not part of this program yet, so no town is ever
// shown and the scene has nothing to move.

void CHarbourScene::Tick() {}

void CHarbourScene::SailShipOut(uint16_t ship, uint8_t mode) {
    (void)ship;
    (void)mode;
}

void CHarbourScene::SailShipIn(uint16_t ship) {
    (void)ship;
}

void CHarbourScene::AnchorShip(uint16_t ship) {
    (void)ship;
}
