#pragma once
// Walkers that follow the town's roads (the view's walking paths): forwards from a path's
// start, or backwards after joining a path near their position; they round corners, step
// aside for coaches, and walk freely again at the end of a forward path.
#include <array>
#include <cstdint>
#include <vector>

#include "townview/Walker.h"

class CPathCreature : public CWalker {
public:
    void PlaceOnPathOrFree(CCreatureVars* set, int32_t x, int32_t y, uint8_t direction, int16_t index,
                           uint32_t parameter);
    bool EnterPath(CCreatureVars* set, uint32_t path, bool atStart);
    bool Walk(CCreatureVars* set);
    void AdvanceOnPath(CCreatureVars* set);
    bool RegisterLeaving(CCreatureVars* set);
    // Sets the figure `points` points further along its road, as far as it would have walked
    // on it; the last leg stays to be walked.
    void SkipAlongPath(CCreatureVars* set, uint32_t points);
    uint8_t ChooseNextSequence(const CCreatureVars* set) override;
    // Whether the figure may walk on (false: finished at once).
    virtual bool KeepInScene() { return true; }

    int32_t corner1[2] = {0, 0};
    int32_t corner2[2] = {0, 0};
    uint8_t pathNumber = 0;
    uint8_t pointIndex = 0;
    uint8_t pathState = 0; // 0 free, 1 forwards, 2 backwards
    uint8_t cornerState = 255;
    uint8_t finishedOnPath = 0;
    int32_t sideX = 0, sideY = 0;
    uint8_t hurry = 0;

    // The sideways step (pixels to the right of the walking direction) a coach at `distance`
    // pixels ahead on the same path asks for; 0 when it is 68 or more away.
    static int32_t CoachSideStep(int32_t distance);

protected:
    // The point the figure heads for now (a path point or a corner point).
    bool Target(int32_t& tx, int32_t& ty) const;
    const std::vector<std::array<int32_t, 2>>* CurrentPath() const;
    void ComputeSideSteps(const CCreatureVars* set);
};
