#pragma once
// The mint a player donated to the town.
#include "buildings/InfoDialog.h"

class CMintDialog : public CInfoDialog {
public:
    CMintDialog() : CInfoDialog(false, false) {}
};

extern CMintDialog* g_pMintDialog;
