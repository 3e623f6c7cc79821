#pragma once
// Clouds over a sea battle: they drift with a jittering velocity around the wind's, wrap round
// the battle's extent and throw a shadow far below. The battle spawns, steers and draws them.
#include "townview/Creature.h"

class CWolke : public CMultiCreature {
public:
    CCreatureVars* GetAnimSet() override { return s_sets.Get(variant); }
    bool Load(const char* fileName) override;
    void ReleaseAnimSet() override { s_sets.Clear(); }
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    bool Update() override;
    void DrawOverlayInCell(uint8_t linkSlot) override;
    bool IsPickable() override { return false; }
    void SetPosition(int32_t, int32_t, uint8_t) override {}

    // The game's DETAILS option (0..3) the clouds follow.
    static int32_t DetailLevel();
    RECT ShadowRect();

    uint8_t variant = 0;
    int32_t vx = 0, vy = 0;        // pixels per 10 seconds
    int32_t baseX = 0, baseY = 0;  // rewritten by the battle when the wind changes
    uint16_t wrapW = 0, wrapH = 0; // written by the battle after placing
    static CCreatureVarsList s_sets;
};
