#pragma once
// The ship side menu: the ships the player has selected. The in-game screen reads and sets
// the selection for its ship buttons and ship groups.
#include <cstdint>
#include <vector>

#include "sidemenus/SideMenuBase.h"

inline constexpr uint8_t kSelectGroup = 1;
inline constexpr uint8_t kSelectBattleSingle = 2;
inline constexpr uint8_t kSelectShip = 4;
inline constexpr uint8_t kSelectConvoy = 8;
inline constexpr uint32_t kMaxSelectedShips = 256;

struct ShipSelection {
    uint16_t count = 0;
    const uint16_t* ships = nullptr;
    uint8_t flags = 0;
};

class CSideMenu_Ship : public CMenuBase {
public:
    CString GetClassName() const override { return "CSideMenu_Ship"; }
    // Section "SideMenuShip%u": the menu's pages are the ship menu's own; the selection works
    // without them.
    bool Load(const char*, int32_t) override { return true; }
    bool Save(const char*) override { return false; }
    void InitTexts() {}

    // The number of ships shown; `ships` stays valid while the selection is unchanged.
    uint16_t GetSelection(const uint16_t** ships, uint8_t* flags, bool wholeConvoy) const;
    // Takes a copy; more than kMaxSelectedShips entries are cut.
    void SetSelection(const ShipSelection& selection);
    void ClearSelection() {
        m_ships.clear();
        ++m_changeCount;
    }
    // Grows with every change of the selection, so a window sees a change whatever the array.
    uint32_t GetChangeCount() const { return m_changeCount; }
    // The ship left its owner or the world: a selection that holds it is cleared.
    void OnShipRemoved(uint16_t ship, uint32_t code);

    // What the selection shows: 0 a group of own ships, 1 one own ship, 2 an own convoy,
    // 3 a foreign ship, 4 a foreign convoy; -1 nothing.
    int32_t GetView() const;
    // Posts the forming of a convoy led by the fittest chosen ship (the shown one for a single
    // ship); a group's other ships join it. Nothing is posted when no ship may lead.
    void FormConvoy(bool isPublic, uint8_t town);
    // Posts the chosen ships' joining of the convoy; for a shown convoy only its chosen ship.
    void JoinConvoy(uint16_t convoy);
    // Opens the trade window between the town's market and the one selected ship (or its
    // convoy) lying in the town; false when the selection is not that.
    bool OpenTradeInTown(uint8_t town);

private:
    std::vector<uint16_t> m_ships;
    uint8_t m_flags = 0;
    uint32_t m_changeCount = 0;
};

extern CSideMenu_Ship* g_pSideMenuShip;
