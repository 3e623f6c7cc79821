#pragma once
// The prince's army before one town: the simulated siege (both sides' units, gate and ram,
// the phase timers, the burning route), the positions derived from the town's buildings, and
// the distance map and cell grid the town view's figures walk by while the town is shown.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class ByteWriter;
class ByteReader;
class CTown;
class CPrinceRelations;

// What the distance map needs of the town view's map. Cells are view cells; building entries
// and the plot map are in plot cells, the view's cells less the origin.
class CSiegeMapSource {
public:
    virtual ~CSiegeMapSource() = default;
    virtual uint16_t MapWidth() const = 0;
    virtual uint16_t MapHeight() const = 0;
    virtual uint16_t OriginCol() const { return 0; }
    virtual uint16_t OriginRow() const { return 0; }
    // Kind of the ground object of the cell, and of the view object standing on it (0 none).
    virtual uint8_t GroundKind(uint16_t col, uint16_t row) const = 0;
    virtual uint8_t ObjectKind(uint16_t col, uint16_t row) const = 0;
    // The cell the ram figure stands on; false while no ram is shown.
    virtual bool RamCell(uint16_t& col, uint16_t& row) const = 0;
};

// A unit value: units in the high half, the strength left to the unit under fire in the low.
inline uint32_t Units(uint32_t value) {
    return value >> 16;
}
inline uint32_t UnitValue(uint32_t units, uint32_t low = 0xFFFF) {
    return (units << 16) | (low & 0xFFFF);
}

enum SiegeKind : uint8_t {
    SIEGE_SWORDSMEN = 0,
    SIEGE_ARCHERS,
    SIEGE_CROSSBOWMEN,
    SIEGE_MUSKETEERS,
    SIEGE_ENGINES
};

constexpr uint16_t SIEGE_NO_CELL = 0xFFFF;
constexpr uint32_t SIEGE_NO_GATE = 0xFFFFFFFFu;
constexpr uint8_t SIEGE_NO_WAYPOINT = 255;
constexpr size_t SIEGE_MAX_WAYPOINTS = 100;
constexpr uint32_t SIEGE_SAVE_BASE = 82;
// From this save version the block ends with whether the gate guns' list was made: once made,
// the army's archers keep aiming at the guns after the last has fallen instead of at the gate,
// and a loaded game must go on doing so.
constexpr uint32_t SAVE_VERSION_SIEGE_GUN_LIST = 139;
constexpr uint16_t SIEGE_NO_WALL_BATTLE = 0x1E00;

class CFuerst {
public:
    struct GateDefence {
        uint8_t index = 0;
        uint32_t nextShotMs = 0; // view only
        uint32_t entry = 0;
    };
    struct Waypoint {
        uint16_t mark = 0;
        uint32_t entry = 0;
    };

    CFuerst();
    ~CFuerst();
    CFuerst(const CFuerst&) = delete;
    CFuerst& operator=(const CFuerst&) = delete;

    void Reset();
    // Active while the army lies before the town: in its first half of the retreat, or
    // while it has swordsmen.
    bool IsActive() const;

    // ---- Start (SiegeStart.cpp) ----
    void Begin(uint8_t composition, uint8_t bonus, bool present);
    void ComputeGatePositions();
    void CollectGateDefences();
    void SelectTargetDefence();

    // ---- Tick (SiegeTick.cpp) ----
    void Tick();
    uint32_t GetRangedPitchUse() const;
    uint32_t GetPitchShootUse() const;
    void DamageGate(uint32_t amount);
    void DamageRam(uint32_t amount);
    // Strengths of both sides as the decisions weigh them.
    uint32_t AttackStrength() const;
    uint32_t DefenceStrength() const;

    // ---- Save block ----
    uint32_t GetSaveSize() const;
    void Save(ByteWriter& out) const;
    // Reads the block into this record; `relations` takes the fields older saves kept here.
    // The town's positions are restored by RestoreAfterLoad once the world is in place.
    bool Load(ByteReader& in, uint32_t version, CPrinceRelations& relations);
    void RestoreAfterLoad(const CPrinceRelations& relations);

    // ---- Distance map and cell grid (SiegeMap.cpp), view only ----
    // The view hands over its map when it shows the town, and takes it back when it leaves.
    void AttachMap(const CSiegeMapSource* source);
    void DetachMap();
    void BuildDistanceMap(uint16_t col, uint16_t row, bool searchFar);
    void AddDistanceSource(uint16_t col, uint16_t row, bool searchFar);
    uint16_t GetDistance(uint16_t col, uint16_t row);
    void ExpandNext();
    void BlockCell(uint16_t col, uint16_t row);
    void RepairCell(uint16_t col, uint16_t row);
    void ClearDistanceMap();
    void FreeFrontier();
    void PushFrontier(uint16_t col, uint16_t row);
    bool PopFrontier(uint16_t& col, uint16_t& row);
    bool IsCellPassable(uint16_t col, uint16_t row, bool strict) const;
    bool CellAtLeast(int16_t col, int16_t row, uint8_t threshold) const;
    void SetCellBits(int16_t col, int16_t row, uint8_t bits);
    void ClearCellBits(int16_t col, int16_t row, uint8_t bits);
    int DistanceTo(int16_t col, int16_t row) const;
    int DistanceToRam() const;
    // The raw value of a map cell (0 unreached, 0xFFFF blocked); 0xFFFF outside.
    uint16_t CellValue(uint16_t col, uint16_t row) const;
    // Shows or strikes the camp in the view; nothing headless.
    void ShowCampObjects(bool pitched);
    // The army's goal moved to the plot cell: the map is flooded from it anew while the view
    // shows the town, and the camp shown.
    void ShowCampAt(uint16_t col, uint16_t row, bool pitched);
    // The end-of-siege letter to the news: the siege's days, two words, the buildings burnt.
    void PostSiegeEnd(uint16_t a, uint16_t b, uint16_t passed) const;

    // Gate-defence list (length = count of defenders[4]).
    const std::vector<GateDefence>& GateDefences() const { return gateDefences; }
    size_t WaypointCount() const { return waypointCount; }
    const Waypoint& WaypointAt(size_t i) const { return waypoints[i]; }

    // ---- The simulated siege (saved) ----
    uint32_t gateHealth = 0;
    uint32_t ramHealth = 0;
    uint16_t assaultCol = SIEGE_NO_CELL, assaultRow = SIEGE_NO_CELL;
    uint16_t besideGateCol = SIEGE_NO_CELL, besideGateRow = SIEGE_NO_CELL;
    uint16_t sourceCol = SIEGE_NO_CELL, sourceRow = SIEGE_NO_CELL;
    uint16_t campCentreCol = 0, campCentreRow = 0;
    uint16_t figuresShown[5] = {};
    uint16_t figuresDying[5] = {};
    uint16_t defendersDying[5] = {};
    uint16_t campCol = SIEGE_NO_CELL, campRow = SIEGE_NO_CELL;
    uint16_t retreatTimer = 0;
    uint16_t attackTimer = 0;
    uint16_t rallyCol = SIEGE_NO_CELL, rallyRow = SIEGE_NO_CELL;
    uint16_t marchTimer = 0;
    uint16_t marchMark = 0;
    uint16_t marchDuration = 0;
    uint16_t attackDuration = 0;
    uint16_t retreatDuration = 0;
    uint8_t targetDefence = 0;
    uint8_t chosenGate = 0;
    uint8_t waypointCount = 0;
    uint8_t nextWaypoint = SIEGE_NO_WAYPOINT;
    uint8_t mapValid = 0;
    uint8_t gateOpen = 0;
    uint8_t decided = 0;
    uint8_t viewBuilt = 0;
    uint32_t attackers[5] = {};
    uint32_t defenders[5] = {};
    uint32_t gates[3] = {SIEGE_NO_GATE, SIEGE_NO_GATE, SIEGE_NO_GATE};
    uint8_t nearestEngine = 255;
    uint32_t initialAttack = 0;
    uint32_t initialDefence = 0;
    uint32_t startDay = 0;
    uint32_t nextSpawnMs = 0;
    uint16_t outsideGateACol = SIEGE_NO_CELL, outsideGateARow = SIEGE_NO_CELL;
    uint16_t outsideGateBCol = SIEGE_NO_CELL, outsideGateBRow = SIEGE_NO_CELL;
    uint16_t campX[6] = {}, campY[6] = {};
    uint16_t gateCellACol = SIEGE_NO_CELL, gateCellARow = SIEGE_NO_CELL;
    uint16_t gateCellBCol = SIEGE_NO_CELL, gateCellBRow = SIEGE_NO_CELL;
    uint8_t gateDirection = 0;
    uint8_t town = 255;
    uint8_t campCount = 1;
    uint8_t princePresent = 0;
    uint32_t nextSmokeMs = 0xFFFFFFFFu;
    uint32_t lastSmokeMs = 0;
    uint8_t pitchRemainder = 255;
    uint8_t frontierDirty = 0;
    uint16_t frontierValue = 0;

private:
    friend class SiegeTestAccess;
    // The steps of one tick.
    struct TickFire;
    void TickAfterLeaving(CTown& t);
    void TickMarch(CTown& t);
    void TickFinalBattle(CTown& t, CPrinceRelations* relations);
    void TownFires(CTown& t, TickFire& f);
    void ArmyFires(TickFire& f);
    void DealFire(CTown& t, TickFire& f);
    void RemoveFallenGuns(CTown& t);
    void BeginFinalBattle();
    void DecideFighting(CTown& t, CPrinceRelations* relations);
    CTown* Town() const;
    bool TargetIsBombard() const;
    uint32_t IntactDefences() const;
    void OpenGate();
    void RebuildMapAt(uint16_t col, uint16_t row, bool searchFar);
    void RebuildMapAtGate();
    void AddSourceAt(uint16_t col, uint16_t row);
    void FreeGateDefences();
    void FreeViewState();
    bool FindGates(const CTown& t);
    // Seeding and relaxing the flood.
    void Seed(uint16_t col, uint16_t row, bool searchFar);
    void Relax(uint16_t col, uint16_t row, uint16_t value);
    bool InMap(int32_t col, int32_t row) const;
    size_t CellIndex(uint16_t col, uint16_t row) const { return static_cast<size_t>(row) * mapWidth + col; }
    uint16_t& Cell(uint16_t col, uint16_t row) { return distance[CellIndex(col, row)]; }
    uint16_t Cell(uint16_t col, uint16_t row) const { return distance[CellIndex(col, row)]; }
    void RepairNeighboursOf(uint16_t col, uint16_t row, uint16_t old, int depth);
    void RepairAt(uint16_t col, uint16_t row, int depth);
    int RamDistance() const;

    std::vector<GateDefence> gateDefences;
    bool gateDefenceArray = false; // the list was sized this siege, even if it emptied since
    Waypoint waypoints[SIEGE_MAX_WAYPOINTS] = {};

    // View state.
    const CSiegeMapSource* map = nullptr;
    uint16_t mapWidth = 0, mapHeight = 0;
    std::vector<uint16_t> distance;
    std::vector<uint8_t> occupancy;
    struct FrontierNode {
        uint16_t col, row, next;
    };
    // The frontier in four buckets: the current value, one and two above, and all higher.
    std::deque<FrontierNode> buckets[4];
};
