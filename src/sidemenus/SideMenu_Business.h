#pragma once
// The side menu of a production business: its productivity.
#include "sidemenus/BuildingSideMenu.h"

class CSideMenu_Business : public CBuildingSideMenu {
public:
    CSideMenu_Business() : CBuildingSideMenu({"-", "+"}, 0, true) {}
};

extern CSideMenu_Business* g_pSideMenu_Business;
