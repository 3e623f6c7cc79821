#pragma once
// The hospital a player donated to the town.
#include "buildings/InfoDialog.h"

class CHospitalDialog : public CInfoDialog {
public:
    CHospitalDialog() : CInfoDialog(false, false) {}
};

extern CHospitalDialog* g_pHospitalDialog;
