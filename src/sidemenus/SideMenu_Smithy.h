#pragma once
// The weapons smith's side menu.
#include "sidemenus/BuildingSideMenu.h"

class CSideMenu_Smithy : public CBuildingSideMenu {
public:
    CSideMenu_Smithy() : CBuildingSideMenu({"Ship's weapons", "Hand weapons"}, 4, true) {}
};

extern CSideMenu_Smithy* g_pSideMenu_Smithy;
