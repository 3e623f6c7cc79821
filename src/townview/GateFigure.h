#pragma once
// A town gate's wings during a siege: they close when the siege begins (waiting for a cart
// still passing), stay shut, give way under the army's blows, and open again and vanish when
// the siege is over.
#include <cstdint>

#include "townview/AnimSequencer.h"
#include "townview/Creature.h"

class CStadttorCr : public CMultiCreature, public CAnimSequencer {
public:
    CCreatureVars* GetAnimSet() override { return s_sets.Get(0); }
    bool Load(const char* fileName) override;
    void ReleaseAnimSet() override { s_sets.Clear(); }
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    bool Update() override;
    void SetPosition(int32_t x, int32_t y, uint8_t direction) override;
    void RemoveFromScene() override;
    uint32_t GetDepthKey() override;
    bool IsPickable() override { return false; }
    uint8_t ChooseNextSequence(const CCreatureVars*) override { return queuedCode; }

    // The gate's facing is one of the diagonals; any other is never shown.
    bool Shown() const { return direction == 32 || direction == 96 || direction == 160 || direction == 224; }
    // Pixels the gate is linked lower (negative: higher) than it stands.
    int32_t DepthShift() const;
    // Whether a walker of the view is on the road through this gate.
    bool WalkerOnGatePath() const;

    uint8_t variant = 0;
    uint8_t town = 255;
    uint8_t broken = 0;
    uint8_t crashPlayed = 0;
    uint8_t gateNumber = 0;
    static CCreatureVarsList s_sets;

private:
    template <class Fn> void Shifted(Fn fn);
    void Show(uint8_t newPhase);
};
