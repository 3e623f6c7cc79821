#pragma once
// The church: prayers, feeding the poor, donations and the church's extension.
#include "buildings/BuildingScreen.h"

class CChurchParchment : public CBuildingScreen {
public:
    CChurchParchment() : CBuildingScreen("Kircheparchment", kBuildingTextureOwner, false, true) {}
};

extern CChurchParchment* g_pChurchParchment;
