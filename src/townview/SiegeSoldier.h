#pragma once
// The figures of the prince's army in the town view: the swordsman, who walks the army's
// distance map cell by cell towards its goal and stands where he can get no nearer, and the
// tents of the army's camp.
#include "townview/AnimSequencer.h"
#include "townview/Creature.h"

class CFuerst;

class CSchwertkaempfer : public CMultiCreature, public CAnimSequencer {
public:
    CCreatureVars* GetAnimSet() override { return s_sets.Get(variant); }
    bool Load(const char* fileName) override;
    void ReleaseAnimSet() override { s_sets.Clear(); }
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    bool Update() override;
    void SetPosition(int32_t, int32_t, uint8_t) override {}
    void RemoveFromScene() override;
    uint8_t ChooseNextSequence(const CCreatureVars*) override { return queuedCode; }

    // Picks the free neighbour cell nearest the army's goal; false when none is nearer.
    bool ChooseStep(CFuerst& army);

    uint8_t variant = 255;
    uint8_t town = 255;
    uint8_t moving = 0;
    int32_t col = 0, row = 0;             // the cell he stands on (view cells)
    int32_t targetCol = 0, targetRow = 0; // the cell he walks to
    int32_t targetX = 0, targetY = 0;     // its scene position, 16.16
    int32_t vx = 0, vy = 0;               // 16.16 pixels per millisecond
    static CCreatureVarsList s_sets;
};

// A tent of the army's camp: stands until the camp is struck.
class CSiegeTent : public CMultiCreature, public CAnimSequencer {
public:
    CCreatureVars* GetAnimSet() override { return s_sets.Get(variant); }
    bool Load(const char* fileName) override;
    void ReleaseAnimSet() override { s_sets.Clear(); }
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    bool Update() override;
    void SetPosition(int32_t, int32_t, uint8_t) override {}
    void RemoveFromScene() override;
    uint8_t ChooseNextSequence(const CCreatureVars*) override { return queuedCode; }
    bool IsPickable() override { return false; }

    uint8_t variant = 255;
    static CCreatureVarsList s_sets;
};
