#pragma once
// The school a player donated to the town.
#include "buildings/DonatedBuildingDialog.h"

class CSchoolDialog : public CDonatedBuildingDialog {
public:
    CSchoolDialog() : CDonatedBuildingDialog(DonatedKind::School) {}
};

extern CSchoolDialog* g_pSchoolDialog;
