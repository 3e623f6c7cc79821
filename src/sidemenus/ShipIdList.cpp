/*
 * Compares ship names byte by byte and builds an exchange sort of raw id arrays on that,
 * SortIdsByName testing each pair with CompareShipNames and swapping through SwapIds.
 */
#include "sidemenus/ShipIdList.h"

#include <algorithm>
#include <cstring>

#include "fleet/FleetManager.h"

namespace {
const char* NameOf(uint16_t ship) {
    const CShip* s = g_FleetManager.GetShip(ship);
    return s ? s->name : "";
}
} // namespace

int32_t CompareShipNames(uint16_t a, uint16_t b) {
    // The names are fixed fields that need not end in a zero.
    const char* x = NameOf(a);
    const char* y = NameOf(b);
    const size_t n = std::max(strnlen(x, SHIP_NAME_SIZE), strnlen(y, SHIP_NAME_SIZE));
    // The shorter name counts as padded with zeros, so "Ann" sorts before "Anna": at i = 3 a 0
    // meets 'a' and the result is -1.
    for (size_t i = 0; i < n; ++i) {
        const auto cx = static_cast<unsigned char>(i < strnlen(x, SHIP_NAME_SIZE) ? x[i] : 0);
        const auto cy = static_cast<unsigned char>(i < strnlen(y, SHIP_NAME_SIZE) ? y[i] : 0);
        if (cx != cy) return cx < cy ? -1 : 1;
    }
    return 0;
}

void SwapIds(int32_t i, int32_t j, uint16_t* ids) {
    if (!ids || i == j) return;
    std::swap(ids[i], ids[j]);
}

void SortIdsByName(int32_t from, int32_t to, uint16_t* ids, bool descending) {
    if (!ids) return;
    for (int32_t i = from; i < to; ++i)
        for (int32_t j = i + 1; j < to; ++j) {
            // Descending order swaps on equal names too, since `smaller` is false for them.
            const bool smaller = CompareShipNames(ids[j], ids[i]) < 0;
            if (smaller != descending) SwapIds(i, j, ids);
        }
}

bool RemoveIdFromList(std::vector<uint16_t>& ids, uint16_t id) {
    const auto it = std::find(ids.begin(), ids.end(), id);
    if (it == ids.end()) return false;
    ids.erase(it);
    return true;
}
