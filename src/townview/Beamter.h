#pragma once
// The town official who walks out along the officials' path, unrolls his scroll and reads at
// its end for a while, walks back and leaves. He moves only on the four diagonals.
#include "townview/PathFigure.h"

class CBeamter : public CPathFigure {
public:
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    bool Update() override;
    uint8_t ChooseNextSequence(const CCreatureVars* set) override;

    uint8_t facing = 0;
    static CCreatureVarsList s_sets;

protected:
    CCreatureVarsList& Sets() override { return s_sets; }
    const Path* WalkedPath() const override;
};
