/*
 * Starts a figure at the first point of its path and turns it toward the second, leaving steps and
 * drawing to shared helpers.
 */
#include "townview/PathFigure.h"

#include "townview/RecordedSets.h"

bool CPathFigure::Load(const char* fileName) {
    return LoadSet(*this, fileName, Sets(), variant);
}

void CPathFigure::HeadFor(const CCreatureVars* set) {
    const Path* path = WalkedPath();
    if (!path || point >= path->size()) return;
    WalkTowards(IntX(), IntY(), (*path)[point][0], (*path)[point][1], set);
}

void CPathFigure::StartOnPath(uint8_t code, int16_t ownIndex) {
    CCreatureVars* set = GetAnimSet();
    StartFirstSequence(*this, *this, set, code);
    AllocLinksForSet(set);
    index = ownIndex;
    if (const Path* path = WalkedPath()) {
        x = (*path)[0][0] << 16;
        y = (*path)[0][1] << 16;
    }
    returning = 0;
    point = 1;
    HeadFor(set);
    // The facing is copied from heading, so HeadFor has to come first; without a path, heading
    // keeps its earlier value.
    direction = heading;
    EndCreatureMove(set, *this, nullptr);
}
