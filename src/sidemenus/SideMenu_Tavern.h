#pragma once
// The tavern's side menu: the people present (the first row names a merchant with a delivery order).
#include "sidemenus/BuildingSideMenu.h"

class CSideMenu_Tavern : public CBuildingSideMenu {
public:
    CSideMenu_Tavern()
        : CBuildingSideMenu({"", "Trader", "Sailors", "Captain", "Informer", "Traveller", "Weapons dealer",
                             "Burglar", "Pirate", "Side room"},
                            4, true) {}
};

extern CSideMenu_Tavern* g_pSideMenu_Tavern;
