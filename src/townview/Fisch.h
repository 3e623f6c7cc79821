#pragma once
// Fish in the harbour water, fading in and out, and plague rats in the streets of a town.
// Both go straight on, look ahead whenever their step counter wraps and turn when blocked or
// by chance.
#include <vector>

#include "townview/AnimSequencer.h"
#include "townview/RecordedSets.h"
#include "townview/Walker.h"

struct CounterRecord {
    uint32_t base = 0, range = 1;
};

class CRoamer : public CRecordedFigure<CounterRecord>, public CMoveChecker {
public:
    uint8_t ChooseNextSequence(const CCreatureVars*) override { return queuedCode; }

    uint8_t counter = 0;

protected:
    CounterRecord Record() const;
    void PlaceRoamer(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter);
    // The step of this frame along the direction (16.16).
    void Step(int32_t& nx, int32_t& ny) const;
    bool Free(uint8_t d, bool checkArmy);
    // One step of 32 toward a free side after a new counter; false when trapped.
    bool TurnWhenBlocked(uint8_t& d, bool checkArmy);
    // The chance turn on a counter wrap: odd counter and left free, else right free; false
    // when neither is free.
    bool ChanceTurn(uint8_t& d, bool checkArmy);
};

class CFisch : public CRoamer {
public:
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    bool Update() override;
    void DrawInCell(uint8_t linkSlot) override;
    void DrawOverlayInCell(uint8_t) override {}
    void RemoveFromScene() override;
    void SetPosition(int32_t x, int32_t y, uint8_t direction) override;

    uint8_t turnsLeft = 0;
    uint8_t alpha = 0;
    uint8_t fadingIn = 1;
    static CCreatureVarsList s_sets;
    static std::vector<CounterRecord> s_records;

protected:
    CCreatureVarsList& Sets() override { return s_sets; }
    std::vector<CounterRecord>& Records() override { return s_records; }
};

class CPestratte : public CRoamer {
public:
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    bool Update() override;
    void RemoveFromScene() override { BeginCreatureMove(GetAnimSet(), *this, nullptr); }
    void SetPosition(int32_t x, int32_t y, uint8_t direction) override;

    static CCreatureVarsList s_sets;
    static std::vector<CounterRecord> s_records;

protected:
    CCreatureVarsList& Sets() override { return s_sets; }
    std::vector<CounterRecord>& Records() override { return s_records; }
};
