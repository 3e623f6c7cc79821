#pragma once
// A sea battle fought at a town's harbour or at a pirates' nest, the one kind of battle the
// town view can show. The battle table hands such battles out for harbour attacks.
#include <cstdint>

#include "seabattle/SeaBattle.h"

class CShownSeaBattle : public CSeaBattle {
public:
    explicit CShownSeaBattle(uint8_t slot) : CSeaBattle(slot) {}

    bool IsTownBattle() const override { return true; }

    // Sets up the battle at the town (or nest place) for the attacking ship or its convoy.
    void SetUp(uint16_t ship, uint8_t town);
    // The ship, or its convoy's ships of the same owner, join the running battle.
    void AddReinforcement(uint16_t ship);
};
