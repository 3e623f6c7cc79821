#pragma once
// The fisherman in his boat: he rows out along one of the view's fishing paths, stops now and
// then to cast his net, fishes at the end, turns round and rows back, and so on for as long as
// the scene lives. He moves only on the four diagonals and turns a quarter at a time.
#include "townview/PathFigure.h"

class CFischerCr : public CPathFigure {
public:
    static constexpr uint8_t kType = 24;

    uint8_t GetType() override { return kType; }
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    bool Update() override;
    uint8_t ChooseNextSequence(const CCreatureVars* set) override;

    // The free fishing path whose start lies nearest to (x, y) (integer scene pixels); 0 when
    // every path is taken.
    static uint8_t NearestFreePath(int32_t x, int32_t y);

    uint8_t path = 0;
    static CCreatureVarsList s_sets;

protected:
    CCreatureVarsList& Sets() override { return s_sets; }
    // His fishing path.
    const Path* WalkedPath() const override;
};
