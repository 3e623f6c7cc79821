#pragma once
// The shipyard's side menu.
#include "sidemenus/BuildingSideMenu.h"

class CSideMenu_Shipyard : public CBuildingSideMenu {
public:
    CSideMenu_Shipyard()
        : CBuildingSideMenu({"Repair ship", "Building contract", "List of contracts", "List of repairs",
                             "Improve ship", "Ship's name"},
                            4, true) {}
};

extern CSideMenu_Shipyard* g_pSideMenu_Shipyard;
