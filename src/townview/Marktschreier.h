#pragma once
// Performers on the market: the crier with his bell, who varies his act at random, and the
// juggler, who keeps juggling and now and then turns a little, ending up facing the viewer.
#include <vector>

#include "townview/AnimSequencer.h"
#include "townview/Creature.h"
#include "townview/RecordedSets.h"

struct PerformerRecord {
    uint32_t turnBase = 0, turnRange = 1;
};

class CPerformer : public CRecordedFigure<PerformerRecord> {
public:
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    void SetPosition(int32_t x, int32_t y, uint8_t direction) override;
    void RemoveFromScene() override { BeginCreatureMove(GetAnimSet(), *this, nullptr); }

    uint8_t counter = 0;

protected:
    void Apply(uint8_t phase, uint8_t direction);
};

class CMarktschreier : public CPerformer {
public:
    bool Update() override;
    uint8_t ChooseNextSequence(const CCreatureVars* set) override;
    static CCreatureVarsList s_sets;
    static std::vector<PerformerRecord> s_records;

protected:
    CCreatureVarsList& Sets() override { return s_sets; }
    std::vector<PerformerRecord>& Records() override { return s_records; }
};

class CJongleur : public CPerformer {
public:
    bool Update() override;
    uint8_t ChooseNextSequence(const CCreatureVars*) override { return queuedCode; }
    static CCreatureVarsList s_sets;
    static std::vector<PerformerRecord> s_records;

protected:
    CCreatureVarsList& Sets() override { return s_sets; }
    std::vector<PerformerRecord>& Records() override { return s_records; }
};
