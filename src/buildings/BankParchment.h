#pragma once
// The bank: loans, lending and company shares.
#include "buildings/BuildingScreen.h"

class CBankParchment : public CBuildingScreen {
public:
    CBankParchment() : CBuildingScreen("Bankparchment", kBuildingTextureOwner, false, true) {}
};

extern CBankParchment* g_pBankParchment;
