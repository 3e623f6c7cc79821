#pragma once
// Short facts about a town, opened from its buildings and the maps.
#include <cstdint>

#include "buildings/InfoDialog.h"

class CTownInfoDialog : public CInfoDialog {
public:
    CTownInfoDialog() : CInfoDialog(true, false) {}
    // The town's information as the local player knows it: its name, inhabitants and the
    // troubles he has heard of; for an attack on the town, that it is under attack.
    void OpenTown(uint8_t town, bool attack);
    uint8_t GetTown() const { return m_town; }

private:
    uint8_t m_town = 255;
};

extern CTownInfoDialog* g_pTownInfoDialog;
