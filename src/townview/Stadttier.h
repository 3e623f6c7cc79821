#pragma once
// Animals that roam without paths: town animals (dogs, pigs, hens) in the streets and forest
// animals (deer, boar) outside the walls. They go straight on, look ahead whenever their step
// counter wraps, turn when blocked or by chance, and change gait between walking, standing
// and running.
#include <array>
#include <vector>

#include "townview/AnimSequencer.h"
#include "townview/RecordedSets.h"
#include "townview/Walker.h"

// The class block of an animal file: counter base and range, print style, foot distance and
// the phases that leave prints.
using AnimalRecord = std::array<uint32_t, 20>;

class CAnimal : public CRecordedFigure<AnimalRecord>, public CMoveChecker {
public:
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    void SetPosition(int32_t x, int32_t y, uint8_t direction) override;
    void RemoveFromScene() override { BeginCreatureMove(GetAnimSet(), *this, nullptr); }
    bool Update() override;
    uint8_t ChooseNextSequence(const CCreatureVars* set) override;

    // Whether the set has sequence k with frames in the current direction.
    bool Has(const CCreatureVars* set, uint8_t k) const;
    // One step of 32 toward a free side; false when trapped.
    bool TurnWhenBlocked(uint8_t& d);

    uint8_t counter = 0;
    uint8_t wantedGait = 2;

protected:
    virtual bool IsForest() const = 0;
    void ChooseGait(const CCreatureVars* set, uint8_t& d);
    // Prints in the snow at the phases the record names.
    void LeavePrints(const AnimalRecord& r, uint8_t phase, int32_t x, int32_t y) const;
};

class CStadttier : public CAnimal {
public:
    static CCreatureVarsList s_sets;
    static std::vector<AnimalRecord> s_records;

protected:
    bool IsForest() const override { return false; }
    CCreatureVarsList& Sets() override { return s_sets; }
    std::vector<AnimalRecord>& Records() override { return s_records; }
};

class CWaldtier : public CAnimal {
public:
    static CCreatureVarsList s_sets;
    static std::vector<AnimalRecord> s_records;

protected:
    bool IsForest() const override { return true; }
    CCreatureVarsList& Sets() override { return s_sets; }
    std::vector<AnimalRecord>& Records() override { return s_records; }
};
