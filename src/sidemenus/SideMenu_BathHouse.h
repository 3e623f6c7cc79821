#pragma once
// The bath house's side menu: a bath, and the town councillors present.
#include "sidemenus/BuildingSideMenu.h"

class CSideMenu_BathHouse : public CBuildingSideMenu {
public:
    CSideMenu_BathHouse() : CBuildingSideMenu({"Have a bath", "", "", "", ""}, 4, false) {}

    // Per town: the tick up to which the councillors seen in its bath house are known, and
    // which of them were there (bit 2 << k for councillor k).
    uint32_t townTick[40] = {};
    uint8_t visitorBits[40] = {};
};

extern CSideMenu_BathHouse* g_pSideMenu_BathHouse;
