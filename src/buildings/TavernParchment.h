#pragma once
// The tavern: sailors, captains, traders and the people one meets there.
#include "buildings/BuildingScreen.h"

class CTavernParchment : public CBuildingScreen {
public:
    CTavernParchment() : CBuildingScreen("Kneipeparchment", kBuildingTextureOwner, false, true) {}
};

extern CTavernParchment* g_pTavernParchment;
