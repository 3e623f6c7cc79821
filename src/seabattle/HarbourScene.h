#pragma once
#include <cstdint>

// The harbour traffic of the town that the town view shows. The moves only show what the fleet
// does: each does nothing when the ship's town is not the one shown.
class CHarbourScene {
public:
    // Moves the harbour ships of the shown town; nothing while no town is shown.
    void Tick();
    // The ship (or its convoy) sails out of the shown harbour.
    void SailShipOut(uint16_t ship, uint8_t mode);
    // The ship (or its convoy) sails into the shown harbour.
    void SailShipIn(uint16_t ship);
    // The ship is placed at its mooring in the shown harbour.
    void AnchorShip(uint16_t ship);
};

extern CHarbourScene g_HarbourScene;
