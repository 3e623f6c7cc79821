#pragma once
// The church's side menu.
#include "sidemenus/BuildingSideMenu.h"

class CSideMenu_Church : public CBuildingSideMenu {
public:
    CSideMenu_Church() : CBuildingSideMenu({"Pray", "Feeding the poor", "Donation", "Extension"}, 4, true) {}
};

extern CSideMenu_Church* g_pSideMenu_Church;
