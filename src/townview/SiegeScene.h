#pragma once
// The prince's army as the town view shows it: the view's map handed to the army's distance
// map, the camp's tents, the army's soldiers placed where the siege's timers say they would be
// by now, the town's guards at the gate and in the wall lines, and which figure falls when a
// side has lost units. View state only: nothing here is saved or decides anything the
// simulation keeps.
#include <array>
#include <cstdint>
#include <vector>

#include "fleet/Siege.h"
#include "townview/SiegeEngine.h"

class CLightningView;
class CCreature;
class CSoldierCreature;

// The shown town's cells as the army's distance map reads them.
class CSiegeViewMap : public CSiegeMapSource {
public:
    explicit CSiegeViewMap(const CLightningView& view) : m_view(view) {}
    uint16_t MapWidth() const override;
    uint16_t MapHeight() const override;
    uint16_t OriginCol() const override;
    uint16_t OriginRow() const override;
    uint8_t GroundKind(uint16_t col, uint16_t row) const override;
    uint8_t ObjectKind(uint16_t col, uint16_t row) const override;
    bool RamCell(uint16_t& col, uint16_t& row) const override;

private:
    const CLightningView& m_view;
};

inline constexpr int kSiegeSwordsmanType = 8;
inline constexpr int kSiegeArcherType = 9;
inline constexpr int kSiegeCrossbowType = 10;
inline constexpr int kSiegeMusketeerType = 11;
inline constexpr int kSiegeShotType = 23;
// The fishing boat holds type 24.
inline constexpr int kSiegeLadderType = 32;
inline constexpr int kSiegePrinceType = 35;
inline constexpr int kSiegeSquireType = 36;
inline constexpr int kSingleAnimType = 18;
// Guards walking the town between sieges at most per unit kind: the units stand for more men
// than the streets hold.
inline constexpr uint16_t kSiegeMaxShown = 24;
// Figures a siege shows at most per unit kind: the army's lists hold 40 swordsmen, 22 archers,
// 18 crossbowmen and 15 musketeers, the town's 255 of each.
inline constexpr uint16_t kArmyFiguresAtMost[4] = {40, 22, 18, 15};
inline constexpr uint16_t kGuardFiguresAtMost = 255;
// A group with more figures than units lets one fall after this long even when no shot hit.
inline constexpr uint32_t kSiegeLossDelayMs = 3000;

class CSiegeScene {
public:
    explicit CSiegeScene(CLightningView& view) : m_view(view), m_map(view) {}
    CSiegeScene(const CSiegeScene&) = delete;
    CSiegeScene& operator=(const CSiegeScene&) = delete;

    // The view shows the town: a besieged town's army takes the view's map, floods it by the
    // siege's phase, pitches its camp and places both sides' figures.
    void Enter(uint8_t town);
    // The view leaves the town (or clears its scene): the army lets go of the map.
    void Leave(bool removeFigures);
    // The army's camp is pitched (or its goal moved): tents shown; struck: tents gone.
    void ShowCamp(bool pitched);
    void StrikeCamp();
    // Every camp site's cell and the three behind it are kept clear of the army's way.
    void BlockCampCells(const std::vector<std::array<int32_t, 2>>& places);
    std::vector<std::array<int32_t, 2>> CampPlaces() const;
    // Once per frame: guards file out to the gate, the gate's guns fire, lost units take their
    // figures, and the scene ends with the siege or is rebuilt when it fell behind.
    void Step();

    bool IsShown() const { return m_army != nullptr; }
    CFuerst* Army() const { return m_army; }
    uint8_t Town() const { return m_town; }
    // The road (walking path) the army came in by.
    uint8_t PathIndex() const { return m_pathIndex; }
    // The camp's tents standing (lasting effects of the single-shot kind).
    std::vector<CCreature*> Tents() const;
    // Every soldier of both sides in the scene.
    std::vector<CSoldierCreature*> Soldiers() const;
    // The camp's cell in view cells; false without one.
    bool CampCell(int32_t& col, int32_t& row) const;
    // The cell two steps on in a direction is inside the map and paved like a square (wall base).
    bool IsPlazaTwoStepsAway(int32_t col, int32_t row, uint8_t direction) const;
    // The camp sites the tents stand on (view cells).
    std::vector<std::array<int32_t, 2>> CampPositions() const {
        return {m_campPos.begin(), m_campPos.begin() + m_campShown};
    }
    // The army's engines and the gates' wings.
    CSiegeEngineScene& Engines() { return m_engines; }
    // The time (ms) the engines brought into the scene make up at once: how long they would
    // have been on their way when the view came to the siege.
    int32_t FigureMarchTime() const { return m_figureMarchTime; }

    // ---- The figures' bookkeeping ----
    std::vector<CSoldierCreature*>& ArmyList(uint8_t kind) { return m_armyUnits[kind & 3]; }
    std::vector<CSoldierCreature*>& GuardList(uint8_t kind) { return m_guardUnits[kind & 3]; }
    // Units of a side still standing, and how many of its figures are claimed to die.
    uint32_t ArmyStrength(uint8_t kind) const;
    uint32_t GuardStrength(uint8_t kind) const;
    uint16_t& ArmyDead(uint8_t kind);
    uint16_t& GuardDead(uint8_t kind);
    // The heads of the two wall lines (handles), and their lengths.
    uint32_t lineHead[2] = {};
    uint16_t lineCount[2] = {};
    // The ladder soldiers of both sides, the prince's figure (handles).
    uint32_t ladders[2] = {};
    uint32_t prince = 0;
    std::vector<uint32_t> squires;
    uint32_t roadGuards[4] = {};
    // The road guards' stretches: start and end cell of each slot, the direction per pair.
    int32_t slotStart[4][2] = {}, slotEnd[4][2] = {};
    uint8_t slotDirection[2] = {};
    // A soldier placed in the scene joins its side's list.
    void Register(CSoldierCreature* figure);
    // A soldier is leaving the scene: it is taken out of every list.
    void OnFigureRemoved(CSoldierCreature* figure, uint8_t listKind);
    // An enemy figure near a scene point is claimed to die when its side shows more figures
    // than it has units; none otherwise.
    CSoldierCreature* ClaimNearbyFigure(int32_t x, int32_t y);
    // The army's distance map grown from the ladder cell of a side, with the cell beside the
    // gate as its second source, and the camp shown again on it; unless `always`, only when it
    // grows from another cell now.
    void GrowMapFromLadder(uint8_t side, bool always);
    // The town's pitch (the wall's guards pour it on the ladders).
    bool TownHasPitch() const;
    // The trebuchet the town's guns and guards aim at (the army's nearest engine), while it
    // stands; none otherwise.
    CSiegeEngine* CurrentEngine() const;

    // ---- Placement ----
    void PlaceArmyFigures(int32_t col, int32_t row, bool withSoldiers);
    void PlaceTownDefenders(int32_t col, int32_t row);
    void SpawnGateGuards();
    // A wall guard joins the file of the gate its way along the wall leads to (traced from the
    // cell, first in its line direction, then back), in the order of its steps to the gate;
    // a guard whose way reaches neither gate leaves the view. False then.
    bool QueueTownUnit(CSoldierCreature* figure, int32_t col, int32_t row, bool keepDirection);
    // Both files emptied and every guard in them queued again.
    void RebuildTownFiles();
    // A figure spawned by the scene, or none.
    CSoldierCreature* SpawnSoldier(int32_t col, int32_t row, int type, uint32_t parameter, uint8_t direction);
    // A view cell of a plot cell of the army; false without one.
    bool ViewCell(uint16_t col, uint16_t row, int32_t& vc, int32_t& vr) const;
    uint32_t excessSince[2][4] = {};

    // ---- The town's guards between sieges ----
    // A town shown with no army before it: its swordsmen walk the streets and its archers,
    // crossbowmen and musketeers stand at the posts of its outermost wall, as many as it has
    // units.
    void ShowTownGuards(uint8_t town);
    // Posts the missing wall guards; a periodic call first takes one surplus guard out of sight
    // and places new ones only out of sight.
    void UpdateGuards(bool periodic);
    const std::vector<CSoldierCreature*>& TownGuards(uint8_t kind) const { return m_townGuards[kind & 3]; }
    // Interval of the periodic guard update.
    static constexpr uint32_t kGuardStepMs = 1558;

private:
    void FindCampPoint();
    void ChooseCampPositions();
    void ChooseSidePoints();
    void FindRallyPoint();
    void PlaceByPhase();
    bool CanPlaceFigure(int32_t col, int32_t row, bool nearGate, bool townFigure);
    void StepGateGuards();
    bool TraceToGate(int32_t col, int32_t row, uint8_t heading, int& file, uint32_t& steps,
                     uint8_t& firstStep) const;
    void DefencesOpenFire();
    void ChooseNearestEngine();
    void SpawnReinforcements();
    void SallyFromGate();
    void FireDefenceAt(size_t listIndex, int32_t x, int32_t y);
    void StepLosses();
    void DefenceSmokeAndFire();
    void RemoveDefenceFire();
    bool SpiralNext(int32_t& c, int32_t& r, int32_t& size, int32_t& steps, uint32_t& dir) const;
    // The army this scene shows is no longer the town's (the tick deleted it).
    bool ArmyGone() const;
    void StepTownGuards();
    void RemoveTownGuards(bool removeFigures);
    bool FarOutOfView(int32_t x, int32_t y) const;

    CLightningView& m_view;
    CSiegeViewMap m_map;
    CFuerst* m_army = nullptr;
    uint8_t m_town = 255;
    int32_t m_campCol = -1, m_campRow = -1;
    uint8_t m_pathIndex = 0;
    // The camp sites the tents stand on (view cells): the army's and the two road guards'.
    std::array<std::array<int32_t, 2>, 6> m_campPos{};
    uint32_t m_campShown = 0;
    std::array<std::array<int32_t, 2>, 2> m_sidePos{};
    bool m_sideShown[2] = {};
    uint32_t m_enteredTick = 0;
    int32_t m_figureMarchTime = 0;
    std::vector<uint32_t> m_tents; // handles
    std::array<std::vector<CSoldierCreature*>, 4> m_armyUnits;
    std::array<std::vector<CSoldierCreature*>, 4> m_guardUnits;
    std::vector<uint32_t> m_defenceShotMs;
    CSiegeEngineScene m_engines{m_view};
    std::array<std::vector<CSoldierCreature*>, 4> m_townGuards;
    uint8_t m_guardTown = 255;
    // The attacked defence's fire sprite (handle) with its stage.
    uint32_t m_defenceFire = 0;
    uint8_t m_defenceFireStage = 0;
    uint32_t m_nextGuardStep = 0;
};
