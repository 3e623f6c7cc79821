#pragma once
// The chapel a player donated to the town.
#include "buildings/InfoDialog.h"

class CChapelDialog : public CInfoDialog {
public:
    CChapelDialog() : CInfoDialog(false, false) {}
};

extern CChapelDialog* g_pChapelDialog;
