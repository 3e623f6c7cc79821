#pragma once
// Birds gliding over the town at their own height; the view keeps them in a list of its own
// sorted by height and draws them after the scene, shadows first.
#include "townview/AnimSequencer.h"
#include "townview/Creature.h"
#include "townview/RecordedSets.h"

// The class block of a bird file.
struct BirdRecord {
    uint32_t heightBase = 0, heightRange = 1, flapLimit = 0, counterBase = 0, counterRange = 1;
};

// The height range and the counter range divide.
class CBird : public CRecordedFigure<BirdRecord, 1, 4> {
public:
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    bool Update() override;
    void DrawInCell(uint8_t linkSlot) override;
    void DrawOverlayInCell(uint8_t linkSlot) override;
    bool IsPickable() override { return false; }
    void SetPosition(int32_t, int32_t, uint8_t) override {}
    void RemoveFromScene() override;
    void Invalidate() override;
    uint8_t ChooseNextSequence(const CCreatureVars* set) override;

    // The frame rectangle with the height shift, and the shadow's.
    void Rects(RECT& frame, RECT& shadow);

    uint8_t height = 0;
    uint8_t counter = 0;
    static CCreatureVarsList s_sets;
    static std::vector<BirdRecord> s_records;

protected:
    CCreatureVarsList& Sets() override { return s_sets; }
    std::vector<BirdRecord>& Records() override { return s_records; }
};
