#pragma once
// The bank's side menu.
#include "sidemenus/BuildingSideMenu.h"

class CSideMenu_Bank : public CBuildingSideMenu {
public:
    CSideMenu_Bank()
        : CBuildingSideMenu(
              {"Take out loan", "Repay loan", "Grant loan", "Buy shares", "Sell shares", "Granted loans"}, 4,
              true) {}
};

extern CSideMenu_Bank* g_pSideMenu_Bank;
