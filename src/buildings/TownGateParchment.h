#pragma once
// The town gate: dealings with the besiegers and the overland route.
#include "buildings/BuildingScreen.h"

class CTownGateParchment : public CBuildingScreen {
public:
    CTownGateParchment() : CBuildingScreen("", 0, false, true) {}
};

extern CTownGateParchment* g_pTownGateParchment;
