#pragma once
// The hospital a player donated to the town.
#include "buildings/DonatedBuildingDialog.h"

class CHospitalDialog : public CDonatedBuildingDialog {
public:
    CHospitalDialog() : CDonatedBuildingDialog(DonatedKind::Hospital) {}
};

extern CHospitalDialog* g_pHospitalDialog;
