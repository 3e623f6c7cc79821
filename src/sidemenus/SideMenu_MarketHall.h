#pragma once
// The market hall's side menu: its pages of the town's goods.
#include "sidemenus/BuildingSideMenu.h"

class CSideMenu_MarketHall : public CBuildingSideMenu {
public:
    CSideMenu_MarketHall() : CBuildingSideMenu({"Stock of goods", "Production", "Consumption"}, 4, true) {}
};

extern CSideMenu_MarketHall* g_pSideMenu_MarketHall;
