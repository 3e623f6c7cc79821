#pragma once
// The town hall's side menu.
#include "sidemenus/BuildingSideMenu.h"

class CSideMenu_TownHall : public CBuildingSideMenu {
public:
    CSideMenu_TownHall()
        : CBuildingSideMenu({"Notices", "Outrigger", "Town info", "Hanseatic info", "Council Chamber",
                             "Town hall cellar", "Town Coffers", "Alderman's office"},
                            4, false) {}
};

extern CSideMenu_TownHall* g_pSideMenu_TownHall;
