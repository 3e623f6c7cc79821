#pragma once
// The bath house's side menu: a bath, and the town councillors present.
#include "sidemenus/BuildingSideMenu.h"

class CSideMenu_BathHouse : public CBuildingSideMenu {
public:
    CSideMenu_BathHouse() : CBuildingSideMenu({"Have a bath", "", "", "", ""}, 4, false) {}
};

extern CSideMenu_BathHouse* g_pSideMenu_BathHouse;
