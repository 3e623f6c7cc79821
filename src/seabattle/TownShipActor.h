#pragma once
// A ship in a battle before a town or a pirates' nest: it finds its way around the land by a
// path grid flooded from its goal, may take a tower as its target, and the defenders keep
// their station while a tower stands.
#include <cstdint>

#include "seabattle/ShipActor.h"

class CShownSeaBattle;

constexpr uint8_t PATH_LAND = 0;
constexpr uint8_t PATH_UNREACHED = 255;

class CShownShipActor : public CShipActor {
public:
    CShownShipActor(uint32_t shipIndex, CShownSeaBattle* battle, uint16_t actorNo, uint8_t side);

    void Tick(uint8_t windDirection) override;
    void ChooseTarget() override;
    void AimAndFire(uint8_t anyTarget) override;

    void BuildPathGrid(int16_t goalX, int16_t goalY);
    void NearestWater(uint16_t& column, uint16_t& row) const;
    void MarkPath();

    // Cell (column, row) at [column * 64 + row].
    uint8_t pathGrid[64 * 64] = {};
    int16_t pathGoalCol = -1;
    int16_t pathGoalRow = -1;

private:
    CShownSeaBattle* Town() const;
    void TownFleeDecision();
    bool IsDefender() const { return OwnSide() == 1; }
};
