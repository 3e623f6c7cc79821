#pragma once
// The coach of an overland trip on one of the town's three roads: out of town for a departing
// trip, in for an arriving one. It does not travel by itself: it stands where the trip's
// progress puts it and only interpolates between two game ticks. All coaches are chained so
// that trips find theirs and walkers keep out of the way.
#include <array>
#include <cstdint>
#include <vector>

#include "townview/Creature.h"
#include "townview/Walker.h"

class CKutsche : public CMultiCreature {
public:
    static constexpr uint8_t kType = 31;
    // Coaches are linked and sorted as if they stood this much higher than drawn.
    static constexpr int32_t kDepthShift = 33;

    CKutsche();
    ~CKutsche() override;
    CCreatureVars* GetAnimSet() override { return s_sets.Get(variant); }
    uint8_t GetType() override { return kType; }
    bool Load(const char* fileName) override;
    void ReleaseAnimSet() override { s_sets.Clear(); }
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    bool Update() override;
    void SetPosition(int32_t, int32_t, uint8_t) override {}
    void RemoveFromScene() override;
    uint32_t GetDepthKey() override;

    // Every coach takes its trip's progress (called once a game tick).
    static void SyncTripProgress();
    // The trip has ended: its coach forgets it; a departing one leaves at once.
    static void DropOwner(int32_t trip);
    // The distance (the larger of the horizontal and the tile-scaled vertical) from the nearest
    // coach on `road`; 65535 when none drives there.
    static uint16_t NearestOnRoad(int32_t x, int32_t y, uint32_t road);
    static CKutsche* Head() { return s_head; }

    // Centre point i of road r, 16.16 with the half pixel kept; false without such a point.
    static bool RoadPoint(uint32_t road, uint32_t i, int32_t& x, int32_t& y);
    static uint32_t RoadPointCount(uint32_t road);
    // The road a coach takes: the middle road for arrivals, else of the two others the one
    // pointing towards `destination` (a world-map direction, any length).
    static uint32_t MiddleRoad();
    static uint32_t ChooseRoad(bool arriving, int32_t towardsX, int32_t towardsY);

    CMoveChecker moveChecker;
    uint8_t variant = 255;
    int32_t workX = 0, workY = 0;
    uint8_t nextPoint = 0;
    uint8_t previousPoint = 0;
    uint8_t arriving = 0;
    uint8_t pointCount = 0;
    uint8_t road = 0;
    uint32_t roadLength = 0;
    uint32_t stamp = 0;
    uint32_t travelled = 0;
    uint8_t progress = 0;
    int32_t velocityX = 0, velocityY = 0;
    uint8_t heading = 0;
    uint8_t turnLeftSeq = 255, turnRightSeq = 255, driveSeq = 255;
    uint8_t leave = 0;
    CKutsche* nextCoach = nullptr;
    int32_t trip = -1;

    static CCreatureVarsList s_sets;

private:
    // Integer x, y of centre point i of this coach's road.
    int32_t PX(uint32_t i) const;
    int32_t PY(uint32_t i) const;
    void HeadFor();
    uint8_t LegDirection(uint32_t a, uint32_t b) const;
    // The direction of the leg after the next point, and of the leg before the previous one.
    uint8_t LegAfterNext() const;
    uint8_t LegBeforePrevious() const;
    void SkipStraightRuns();
    int32_t Forward() const { return arriving ? 1 : -1; }
    void Link(const CCreatureVars* set);
    void Unlink(const CCreatureVars* set);

    static CKutsche* s_head;
};
