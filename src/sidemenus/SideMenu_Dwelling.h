#pragma once
// The side menu of a dwelling: its rent.
#include "sidemenus/BuildingSideMenu.h"

class CSideMenu_Dwelling : public CBuildingSideMenu {
public:
    CSideMenu_Dwelling() : CBuildingSideMenu({"-", "+"}, 0, true) {}
};

extern CSideMenu_Dwelling* g_pSideMenu_Dwelling;
