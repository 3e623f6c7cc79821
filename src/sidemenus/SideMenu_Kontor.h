#pragma once
// The trading office's side menu.
#include "sidemenus/BuildingSideMenu.h"

class CSideMenu_Kontor : public CBuildingSideMenu {
public:
    CSideMenu_Kontor()
        : CBuildingSideMenu({"Total", "Stock of goods", "Stock of weapons", "Warehouse", "Trading Office",
                             "Personal", "Move"},
                            4, true) {}
};

extern CSideMenu_Kontor* g_pSideMenu_Kontor;
