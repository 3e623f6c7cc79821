#pragma once
// A celebration held in the town.
#include "buildings/InfoDialog.h"

class CCelebrationDialog : public CInfoDialog {
public:
    CCelebrationDialog() : CInfoDialog(false, false) {}
};

extern CCelebrationDialog* g_pCelebrationDialog;
