#pragma once
// The traders' guild: joining, auctions, members and contracts.
#include "buildings/BuildingScreen.h"

class CGuildParchment : public CBuildingScreen {
public:
    CGuildParchment() : CBuildingScreen("Gildeparchment", 0, false, true) {}
};

extern CGuildParchment* g_pGuildParchment;
