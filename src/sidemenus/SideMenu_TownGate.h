#pragma once
// The town gate's side menu.
#include "sidemenus/BuildingSideMenu.h"

class CSideMenu_TownGate : public CBuildingSideMenu {
public:
    CSideMenu_TownGate()
        : CBuildingSideMenu({"Presents", "Goods for sale", "Delivery agreements", "Loan", "Overland route",
                             "Attack", "Surrender", "Buy freedom"},
                            4, true) {}
};

extern CSideMenu_TownGate* g_pSideMenu_TownGate;
