#pragma once
// The town hall: notices, town and Hanseatic information, council and offices.
#include "buildings/BuildingScreen.h"

class CTownHallParchment : public CBuildingScreen {
public:
    CTownHallParchment() : CBuildingScreen("Rathausparchment", 0, false, true) {}
};

extern CTownHallParchment* g_pTownHallParchment;
