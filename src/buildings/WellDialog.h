#pragma once
// A well donated to the town, with its owner.
#include "buildings/DonatedBuildingDialog.h"

class CWellDialog : public CDonatedBuildingDialog {
public:
    CWellDialog() : CDonatedBuildingDialog(DonatedKind::Well) {}
};

extern CWellDialog* g_pWellDialog;
