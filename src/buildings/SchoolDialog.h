#pragma once
// The school a player donated to the town.
#include "buildings/InfoDialog.h"

class CSchoolDialog : public CInfoDialog {
public:
    CSchoolDialog() : CInfoDialog(false, false) {}
};

extern CSchoolDialog* g_pSchoolDialog;
