#include "sidemenus/SideMenu_Ship.h"

#include <algorithm>

uint16_t CSideMenu_Ship::GetSelection(const uint16_t** ships, uint8_t* flags, bool /*wholeConvoy*/) const {
    if (ships) *ships = m_ships.empty() ? nullptr : m_ships.data();
    if (flags) *flags = m_flags;
    return static_cast<uint16_t>(m_ships.size());
}

void CSideMenu_Ship::SetSelection(const ShipSelection& selection) {
    const uint32_t n = selection.ships ? std::min<uint32_t>(selection.count, kMaxSelectedShips) : 0;
    m_ships.assign(selection.ships, selection.ships + n);
    m_flags = selection.flags;
    Invalidate();
}
