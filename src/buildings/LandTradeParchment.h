#pragma once
// The overland trade depot: carts between the towns.
#include "buildings/BuildingScreen.h"

class CLandTradeParchment : public CBuildingScreen {
public:
    CLandTradeParchment() : CBuildingScreen("", 0, false, true) {}
};

extern CLandTradeParchment* g_pLandTradeParchment;
