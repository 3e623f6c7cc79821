#pragma once
// Fog banks drifting east over the town and wrapping round the scene; drawn additively from
// the view's own list, not from the map cells.
#include "townview/Creature.h"

class CNebelWolke : public CMultiCreature {
public:
    CCreatureVars* GetAnimSet() override { return s_sets.Get(variant); }
    bool Load(const char* fileName) override;
    void ReleaseAnimSet() override { s_sets.Clear(); }
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    bool Update() override;
    void DrawInCell(uint8_t linkSlot) override;
    void DrawOverlayInCell(uint8_t) override {}
    bool IsPickable() override { return false; }
    void SetPosition(int32_t, int32_t, uint8_t) override {}

    uint8_t variant = 0;
    static CCreatureVarsList s_sets;
};
