#pragma once
// The chapel a player donated to the town.
#include "buildings/DonatedBuildingDialog.h"

class CChapelDialog : public CDonatedBuildingDialog {
public:
    CChapelDialog() : CDonatedBuildingDialog(DonatedKind::Chapel) {}
};

extern CChapelDialog* g_pChapelDialog;
