#pragma once
// The market hall: stock, production and consumption of the town.
#include "buildings/BuildingScreen.h"

class CMarketHallParchment : public CBuildingScreen {
public:
    CMarketHallParchment() : CBuildingScreen("Markthalleparchment", kBuildingTextureOwner, false, true) {}
};

extern CMarketHallParchment* g_pMarketHallParchment;
