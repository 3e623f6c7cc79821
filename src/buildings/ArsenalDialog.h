#pragma once
// The arsenal: the town's guards and their units.
#include "buildings/InfoDialog.h"

class CArsenalDialog : public CInfoDialog {
public:
    CArsenalDialog() : CInfoDialog(true, true) {}
};

extern CArsenalDialog* g_pArsenalDialog;
