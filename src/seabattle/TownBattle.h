#pragma once
// A sea battle fought before a town's harbour or at a pirates' nest: the defenders hold up to
// four towers on the shore besides their ships, the water is the location's own with its land,
// and the end plunders the town or the nest. Everything that decides it runs headless on the
// same data on every machine; only figures and sounds depend on whether it is shown.
#include <cstdint>
#include <string>
#include <vector>

#include "seabattle/SeaBattle.h"

class CPlotMap;

// A town's flag while a battle is fought before it.
constexpr uint32_t TOWN_SEA_BATTLE = 0x800;
// The town's name as the texts use it.
std::string TownNameText(uint8_t town);

constexpr int32_t TOWN_AREA_W = 4352; // battle units
constexpr int32_t TOWN_AREA_H = 3842;
constexpr int32_t TOWN_AREA_CX = 2176;
constexpr int32_t TOWN_AREA_CY = 1921;
constexpr uint8_t TOWN_TOWERS = 4;
constexpr uint8_t TOWN_GRID = 64;
// Bytes the town record adds in front of the base battle record.
constexpr uint32_t TOWN_BATTLE_SAVE_EXTRA = 29;
// Target codes of towers 0..3.
constexpr uint16_t TOWER_TARGET_FIRST = 0xFFFB;
constexpr uint16_t TowerTarget(uint8_t tower) {
    return static_cast<uint16_t>(0xFFFE - tower);
}
// The tower a target code names, or 255.
constexpr uint8_t TowerOfTarget(uint16_t target) {
    return target >= TOWER_TARGET_FIRST && target <= 0xFFFE ? static_cast<uint8_t>(0xFFFE - target) : 255;
}

// The town view's tile geometry as the simulation uses it (view pixels), independent of any
// view object so that a battle decides the same on every machine.
namespace townbattle {
void TileToScreen(int32_t column, int32_t row, int32_t& x, int32_t& y);
void ScreenToTile(int32_t x, int32_t y, int32_t& column, int32_t& row);
// Whether a plot-map cell value is water.
bool IsWaterValue(uint8_t value);
// The origin of a town map file (map number n, the battle's with the flag 0x80): where the
// town's plot map begins among the map's tiles. Zero when the file lacks it or cannot be read.
void ReadTownMapOrigin(uint32_t mapNumber, int32_t& column, int32_t& row);
// The map number of a battle location: a town's own map with the flag 0x80, or a nest's plan.
uint32_t BattleMapNumber(uint8_t location);
// Segment intersection, end points included.
bool SegmentsCross(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy, int32_t dx,
                   int32_t dy);
} // namespace townbattle

class CShownSeaBattle : public CSeaBattle {
public:
    explicit CShownSeaBattle(uint8_t slot);
    ~CShownSeaBattle() override;

    // ---- Virtual operations ----
    void onCollision(uint16_t objA, uint16_t objB) override;
    uint32_t GetSaveSize() const override;
    void Save(ByteWriter& out) const override;
    bool Load(ByteReader& in, uint32_t version) override;
    void RunSteps(uint16_t n) override;
    void Show(bool begin) override;
    void Finish(uint8_t winner) override;
    void UpdateShownFrame() override;
    void TakeCommand() override;
    bool IsTownBattle() const override { return true; }
    // This machine's town view shows the water before the town or nest, with its shore.
    void EnterView() override;
    void PlaceFormation() override;

    // ---- Set-up and stepping (TownBattle.cpp) ----
    void SetUp(uint16_t leaderShip, uint8_t location);
    void AddReinforcement(uint16_t ship);
    void PlaceReinforcement(uint16_t slot);
    void TowerStep(uint8_t tower);
    bool ShotCrossesTower(uint16_t projectile, uint8_t tower) const;
    void DamageTower(uint8_t tower, int32_t damage);
    bool IsNest() const;
    // The location's plot map (the town's or the nest's), or null.
    const CPlotMap* LocationPlotMap() const;
    // The position of a plot-map cell in battle units.
    void CellPosition(int32_t column, int32_t row, int32_t& x, int32_t& y) const;

    // ---- Shore and formation (TownBattleShore.cpp) ----
    void BuildLandGrid();
    bool IsWaterCell(int32_t column, int32_t row) const;
    static void ToGridCell(int32_t x, int32_t y, int32_t& gx, int32_t& gy);
    bool IsWaterGridCell(int32_t gx, int32_t gy) const;
    bool HullTouchesTile(uint16_t actor, int32_t column, int32_t row) const;
    void PushOffLand(uint16_t actor);
    void ClickTowerCell(int32_t column, int32_t row);
    void UpdateTowerEffects();

    // ---- Fields ----
    uint8_t location = 0;
    uint8_t towerState[TOWN_TOWERS] = {};
    int16_t towerX[TOWN_TOWERS] = {-1, -1, -1, -1};
    int16_t towerY[TOWN_TOWERS] = {-1, -1, -1, -1};
    uint8_t towerCol[TOWN_TOWERS] = {};
    uint8_t towerRow[TOWN_TOWERS] = {};
    uint16_t towerObject[TOWN_TOWERS] = {SCENE_NONE, SCENE_NONE, SCENE_NONE, SCENE_NONE};
    uint8_t towerReload[TOWN_TOWERS] = {};
    int32_t towerHitPoints[TOWN_TOWERS] = {};
    uint16_t areaObject = SCENE_NONE;
    int32_t originCol = 0;
    int32_t originRow = 0;
    uint8_t landGrid[TOWN_GRID * TOWN_GRID] = {};
    uint32_t plotWidth = 0;
    uint32_t plotHeight = 0;
    uint32_t nextSmokeTime[TOWN_TOWERS] = {};
    // The view's fire figure of each burning tower (0: none); never part of the game state.
    uint32_t towerFire[TOWN_TOWERS] = {};
    uint8_t towerFireVariant[TOWN_TOWERS] = {};
    uint16_t outriggerLostCountdown = 0;
    uint8_t relayoutPending = 0;
    std::vector<uint16_t> reinforcementConvoys;
    // The plunder of the finish, for the texts and the tests.
    uint32_t plunderAmount = 0;

protected:
    std::unique_ptr<CShipActor> NewActor(uint32_t ship, uint16_t slot, uint8_t side) override;
    bool ValidActorTarget(uint16_t target, uint32_t actorCount) const override;

private:
    void AddTowerObject(uint8_t tower);
    void TownTowers(uint8_t town);
    void NestTowers(uint8_t nestSlot);
    // Tower `place` stands on cell (column, row) with its hit points, or there is none.
    void RaiseTower(uint8_t place, uint8_t column, uint8_t row, int32_t hitPoints);
    void NoTower(uint8_t place);
    void ComputeTownSummaries();
    void ShowText(const std::string& text);
    void AddSideActors(uint8_t side, uint16_t first, uint16_t count, uint16_t firstShipIndex,
                       bool convoyChain, uint16_t owner, bool ownerTest);
    void SettleTownBattle();
    bool OneTownStep();
};
