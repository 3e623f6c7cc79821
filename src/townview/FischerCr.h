#pragma once
// The fisherman in his boat: he rows out along one of the view's fishing paths, stops now and
// then to cast his net, fishes at the end, turns round and rows back, and so on for as long as
// the scene lives. He moves only on the four diagonals and turns a quarter at a time.
#include "townview/AnimSequencer.h"
#include "townview/Creature.h"
#include "townview/DiagonalWalk.h"

class CFischerCr : public CMultiCreature, public CAnimSequencer, public DiagonalWalk {
public:
    static constexpr uint8_t kType = 24;

    CCreatureVars* GetAnimSet() override { return s_sets.Get(variant); }
    uint8_t GetType() override { return kType; }
    bool Load(const char* fileName) override;
    void ReleaseAnimSet() override { s_sets.Clear(); }
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    bool Update() override;
    void SetPosition(int32_t, int32_t, uint8_t) override {}
    void RemoveFromScene() override { BeginCreatureMove(GetAnimSet(), *this, nullptr); }
    uint8_t ChooseNextSequence(const CCreatureVars* set) override;

    // The free fishing path whose start lies nearest to (x, y) (integer scene pixels); 0 when
    // every path is taken.
    static uint8_t NearestFreePath(int32_t x, int32_t y);
    // Heads for point `point` of his path: heading and step.
    void HeadFor(const CCreatureVars* set);
    bool Passed() const;

    uint8_t counter = 0;
    uint8_t variant = 255;
    uint8_t returning = 0;
    uint8_t point = 0;
    uint8_t wait = 0;
    uint8_t path = 0;
    static CCreatureVarsList s_sets;
};
