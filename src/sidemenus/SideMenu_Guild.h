#pragma once
// The traders' guild's side menu.
#include "sidemenus/BuildingSideMenu.h"

class CSideMenu_Guild : public CBuildingSideMenu {
public:
    CSideMenu_Guild()
        : CBuildingSideMenu({"Join", "Auctions", "Auction hall", "Convoys", "Members",
                             "Goods trading centres", "Trade Contracts"},
                            4, true) {}
};

extern CSideMenu_Guild* g_pSideMenu_Guild;
