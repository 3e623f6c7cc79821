#pragma once
// The overland trade depot's side menu.
#include "sidemenus/BuildingSideMenu.h"

class CSideMenu_LandTrade : public CBuildingSideMenu {
public:
    CSideMenu_LandTrade() : CBuildingSideMenu({"Land trade"}, 4, true) {}
};

extern CSideMenu_LandTrade* g_pSideMenu_LandTrade;
