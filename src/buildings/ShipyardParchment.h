#pragma once
// The shipyard: repairs, building contracts and the lists of both.
#include "buildings/BuildingScreen.h"

class CShipyardParchment : public CBuildingScreen {
public:
    CShipyardParchment() : CBuildingScreen("Werftparchment", kBuildingTextureOwner, true, true) {}
};

extern CShipyardParchment* g_pShipyardParchment;
