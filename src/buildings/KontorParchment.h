#pragma once
// The trading office: stock, automatic trade, the personal page and moving home.
#include "buildings/BuildingScreen.h"

class CKontorParchment : public CBuildingScreen {
public:
    CKontorParchment() : CBuildingScreen("Kontorparchment", kBuildingTextureOwner, true, true) {}
};

extern CKontorParchment* g_pKontorParchment;
