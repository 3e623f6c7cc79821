#pragma once
// Sets of ships as plain lists of 16-bit ship ids, shared by the ship side menu, the ship list
// and the shipyard: ordering by name and taking one id out.
#include <cstdint>
#include <vector>

// Orders ids[from..to-1] by ship name (byte-wise, as stored), ascending or descending. For
// each position every later entry that compares smaller (descending: not smaller) is swapped
// into it, so equal names keep a fixed, documented order.
void SortIdsByName(int32_t from, int32_t to, uint16_t* ids, bool descending = false);
inline void SortIdsByName(std::vector<uint16_t>& ids, bool descending = false) {
    SortIdsByName(0, static_cast<int32_t>(ids.size()), ids.data(), descending);
}
void SwapIds(int32_t i, int32_t j, uint16_t* ids);
// Takes the first occurrence of the id out; false (the list untouched) when it is not there.
bool RemoveIdFromList(std::vector<uint16_t>& ids, uint16_t id);
// Byte-wise comparison of two ships' names; a missing ship sorts as an empty name.
int32_t CompareShipNames(uint16_t a, uint16_t b);
