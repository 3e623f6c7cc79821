#pragma once
// The warehouse's side menu: no buttons, the building's own information.
#include "sidemenus/BuildingSideMenu.h"

class CSideMenu_Warehouse : public CBuildingSideMenu {
public:
    CSideMenu_Warehouse() : CBuildingSideMenu({}, 4, true) {}
};

extern CSideMenu_Warehouse* g_pSideMenu_Warehouse;
