#pragma once
// Figures that walk one of the view's paths on the four diagonals, out point by point and back:
// the town official and the fisherman.
#include <array>
#include <cstdint>
#include <vector>

#include "townview/AnimSequencer.h"
#include "townview/Creature.h"
#include "townview/DiagonalWalk.h"

class CPathFigure : public CMultiCreature, public CAnimSequencer, public DiagonalWalk {
public:
    using Path = std::vector<std::array<int32_t, 2>>;

    CCreatureVars* GetAnimSet() override { return Sets().Get(variant); }
    bool Load(const char* fileName) override;
    void ReleaseAnimSet() override { Sets().Clear(); }
    void SetPosition(int32_t, int32_t, uint8_t) override {}
    void RemoveFromScene() override { BeginCreatureMove(GetAnimSet(), *this, nullptr); }
    // Heads for point `point` of the path: heading and step.
    void HeadFor(const CCreatureVars* set);
    bool Passed() const { return PassedTarget(IntX(), IntY()); }

    uint8_t counter = 0;
    uint8_t variant = 255;
    uint8_t returning = 0;
    uint8_t point = 0;
    uint8_t wait = 0;

protected:
    virtual CCreatureVarsList& Sets() = 0;
    // The path walked; none while the view has no such path.
    virtual const Path* WalkedPath() const = 0;
    // Starts sequence `code` at the path's first point (where it stands, without a path),
    // heading for the second.
    void StartOnPath(uint8_t code, int16_t ownIndex);
};
