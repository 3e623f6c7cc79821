#pragma once
// Short facts about a town, opened from its buildings and the maps.
#include "buildings/InfoDialog.h"

class CTownInfoDialog : public CInfoDialog {
public:
    CTownInfoDialog() : CInfoDialog(true, false) {}
};

extern CTownInfoDialog* g_pTownInfoDialog;
