#pragma once
// The mint a player donated to the town.
#include "buildings/DonatedBuildingDialog.h"

class CMintDialog : public CDonatedBuildingDialog {
public:
    CMintDialog() : CDonatedBuildingDialog(DonatedKind::Mint) {}
};

extern CMintDialog* g_pMintDialog;
