#pragma once
// Figures that walk the town: the way-ahead test (CMoveChecker) and the walker base that walks
// from tile centre to tile centre through the staggered grid toward goals of the town.
#include <cstdint>

#include "townview/AnimSequencer.h"
#include "townview/Creature.h"

class CMoveChecker {
public:
    virtual ~CMoveChecker() = default;
    void Init(uint32_t width, bool throughGate, bool inverted, bool loose);
    // Whether a figure may enter a cell (a cell outside the map passes).
    bool CanEnterCell(int32_t column, int32_t row, int16_t ownIndex, bool strict, bool checkFigures) const;

    uint8_t throughGate = 0;
    uint8_t inverted = 0;
    uint8_t loose = 0;
    uint8_t lookAhead = 0;
    uint8_t onGround14 = 0;
};

// The direction (one of the eight) from a vector.
uint8_t DirectionOf(int32_t dx, int32_t dy);
// One step of 256/n toward `wanted`, the shorter way.
void TurnToward(uint8_t& direction, uint8_t wanted, uint32_t n);
bool IsWayFree(CMoveChecker& checker, const CCreaturePlacement& pl, uint8_t direction, bool checkArmy,
               bool strict);

// Plays a set at a fraction of its period for one step (walkers pace faster under siege); the
// set's own period is back when it goes.
class CScopedPeriod {
public:
    CScopedPeriod(CCreatureVars* set, uint32_t divisor);
    ~CScopedPeriod();
    CScopedPeriod(const CScopedPeriod&) = delete;
    CScopedPeriod& operator=(const CScopedPeriod&) = delete;

private:
    CCreatureVars* m_set;
    uint32_t m_period;
};

// A soldier of the besieging army stands within 500 pixels in the sector of a direction.
bool ArmyBlocksWay(int32_t x, int32_t y, uint8_t direction);

class CWalker : public CMultiCreature, public CMoveChecker, public CAnimSequencer {
public:
    void PlaceWalker(int32_t x, int32_t y, uint8_t direction, CCreatureVars* set, int16_t ownIndex);
    void ResetWalk();
    void Unplace();
    bool WanderStep(CCreatureVars* set);
    void StartSegment(int32_t column, int32_t row, CCreatureVars* set);
    CMultiCreature* FigureOnTile(int32_t column, int32_t row) const;
    uint8_t GoalDirection();
    void ChooseGoal();
    void SetHeading(uint8_t direction, const CCreatureVars* set);
    void LeaveFootprints(const CCreatureVars* set, bool onWall, int32_t dx, int32_t dy);

    uint16_t progress = 0;
    uint16_t segmentLength = 0;
    uint8_t wanted = 0;
    uint8_t previous = 0;
    int32_t vx = 0, vy = 0;
    uint32_t stuckSince = 0xFFFFFFFFu;
    uint32_t goalTick = 0;
    int16_t goalX = 0, goalY = 0;
    uint8_t sideStep = 0;
    uint8_t waitCounter = 0;
    uint8_t leftTurns = 0, rightTurns = 0;

protected:
    // Moves to a new position and phase through the move protocol when anything changed.
    void MoveTo(int32_t x, int32_t y, uint8_t direction, uint8_t phase, CCreatureVars* set);
    bool TryDirection(uint8_t d);
};

void SpawnFootprint(uint32_t code, int32_t x, int32_t y, uint8_t direction, bool onWall);
