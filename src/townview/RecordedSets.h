#pragma once
// Figures whose animation files carry a class block (animals, fish, rats, criers, jugglers)
// keep one record of that block per loaded set, in step with the sets.
#include <cstdint>
#include <vector>

#include "townview/Creature.h"
#include "townview/CreatureAnimation.h"

// Reads the class block's words into `words` (at most `max`) and moves the cursor past the
// block; false when the block is cut off, or holds no counter range to divide by (the second word).
bool ReadClassWords(LcrCursor& c, uint32_t* words, uint32_t max);

// The set a placed figure shows: `wanted` when it is one, else one drawn at random among
// `count` (0 without sets).
uint8_t PickSetVariant(int32_t wanted, uint32_t count);

// Moves a point by one step of `h` (16.16) in one of the eight directions, the vertical and
// diagonal steps shortened to the view's tile slope.
void StepInDirection(uint8_t direction, uint32_t h, int32_t& x, int32_t& y);

// Loads the file's set and appends the record read with it; `variant` becomes the new set.
template <class Record>
bool LoadSetWithRecord(CCreatureLoader& loader, const char* fileName, CCreatureVarsList& sets,
                       std::vector<Record>& records, const Record& pending, uint8_t& variant) {
    CCreatureVars loaded;
    const bool ok = LoadCreatureAnimation(loader, fileName, loaded, 0);
    if (!loaded.IsLoaded()) return false;
    const uint32_t n = sets.AddSet();
    *sets.Get(n - 1) = loaded;
    records.push_back(pending);
    variant = static_cast<uint8_t>(n - 1);
    return ok;
}
