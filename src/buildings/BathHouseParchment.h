#pragma once
// The bath house: a bath with the town's councillors.
#include "buildings/BuildingScreen.h"

class CBathHouseParchment : public CBuildingScreen {
public:
    CBathHouseParchment() : CBuildingScreen("Badparchment", 0, false, true) {}
};

extern CBathHouseParchment* g_pBathHouseParchment;
