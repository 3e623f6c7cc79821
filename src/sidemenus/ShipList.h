#pragma once
// The ship list parchment: the ships of a merchant or of a town, opened from the top bar.
#include <cstdint>
#include <vector>

#include "2DLib/Drawable.h"

// What the list shows: kind 0 all ships of the merchant `value`; kind 1 the `value` ships of
// `ships` (picked on a map); kind 2 the ships lying in town `value`.
struct ShipListSelection {
    uint8_t kind = 0;
    uint16_t value = 0;
    uint16_t localPlayer = 0;
    uint8_t flag = 0;
    std::vector<uint16_t> ships;
};

class CShipList : public CDrawable {
public:
    CString GetClassName() const override { return "CShipList"; }
    bool Load(const char*, int32_t) override { return true; }
    bool Save(const char*) override { return false; }
    void Release() { SetVisible(false); }
    void ShowShips(const ShipListSelection& selection);
    const ShipListSelection& GetShown() const { return m_shown; }
    // A ship left (code 23) or changed state: the list reads its rows afresh when it draws.
    void OnShipEvent(uint16_t ship, uint32_t code) {
        (void)ship, (void)code;
        Invalidate();
    }

private:
    ShipListSelection m_shown;
};

extern CShipList* g_pShipList;

// Shows a ship: the navigation map centred on it (the town view's harbour once it has one).
void ShowShipOnMap(uint16_t ship, int32_t flag);
