#pragma once
// A competitor's trading office, where the player can send an offer.
#include "buildings/InfoDialog.h"

class CRivalKontorDialog : public CInfoDialog {
public:
    CRivalKontorDialog() : CInfoDialog(true, true) {}
};

extern CRivalKontorDialog* g_pRivalKontorDialog;
