#pragma once
// A well donated to the town, with its owner.
#include "buildings/InfoDialog.h"

class CWellDialog : public CInfoDialog {
public:
    CWellDialog() : CInfoDialog(false, false) {}
};

extern CWellDialog* g_pWellDialog;
