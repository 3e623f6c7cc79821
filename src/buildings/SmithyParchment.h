#pragma once
// The weapons smithy: ship's weapons and hand weapons.
#include "buildings/BuildingScreen.h"

class CSmithyParchment : public CBuildingScreen {
public:
    CSmithyParchment() : CBuildingScreen("Schmiedparchment", 0, false, true) {}
};

extern CSmithyParchment* g_pSmithyParchment;
