#pragma once
// The town official who walks out along the officials' path, unrolls his scroll and reads at
// its end for a while, walks back and leaves. He moves only on the four diagonals.
#include "townview/AnimSequencer.h"
#include "townview/Creature.h"
#include "townview/DiagonalWalk.h"

class CBeamter : public CMultiCreature, public CAnimSequencer, public DiagonalWalk {
public:
    CCreatureVars* GetAnimSet() override { return s_sets.Get(variant); }
    bool Load(const char* fileName) override;
    void ReleaseAnimSet() override { s_sets.Clear(); }
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    bool Update() override;
    void SetPosition(int32_t, int32_t, uint8_t) override {}
    void RemoveFromScene() override { BeginCreatureMove(GetAnimSet(), *this, nullptr); }
    uint8_t ChooseNextSequence(const CCreatureVars* set) override;

    // Heads for point `point` of the path: heading and step.
    void HeadFor(const CCreatureVars* set);
    bool Passed() const;

    uint8_t counter = 0;
    uint8_t variant = 255;
    uint8_t returning = 0;
    uint8_t point = 0;
    uint8_t wait = 0;
    uint8_t facing = 0;
    static CCreatureVarsList s_sets;
};
