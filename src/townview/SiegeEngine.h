#pragma once
// The prince's siege engines in the town view: the trebuchet, which rolls along its track,
// sets up beside it and hurls stones, and the ram, which rolls up to the gate and rams it.
// Both hold a 2 x 2 block of the army's cell grid, smoke and burn as the army's losses wear
// them, break into splinters when destroyed and drive home when the army gives up. The
// scene part that brings them, and the gates' figures, into the view sits here as well.
#include <cstdint>
#include <vector>

#include "townview/AnimSequencer.h"
#include "townview/Creature.h"

class CFuerst;
class CLightningView;

inline constexpr int kTrebuchetType = 21;
inline constexpr int kRamType = 22;
inline constexpr int kShotType = 23;
inline constexpr int kSplinterType = 19;
inline constexpr int kGateFigureType = 25;

// A point of an engine's track in scene pixels.
struct TrackPoint {
    int32_t x = 0, y = 0;
};

// The engine's way in from the map's edge: point i lies between point i of the road's first
// edge line and the mirrored point of its second, 11 pixels lower.
std::vector<TrackPoint> BuildTrack(const CLightningView& view, uint32_t track);
// The heading (a diagonal) from a position to a waypoint.
uint8_t HeadingTowards(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);
// Smoke while health × 3 < 131072; fire level 1..3 while health × 3 < 65536, else 0.
bool EngineSmokes(uint32_t health);
uint8_t EngineFireLevel(uint32_t health);

class CSiegeEngine : public CMultiCreature, public CAnimSequencer {
public:
    void DrawInCell(uint8_t linkSlot) override;
    void DrawOverlayInCell(uint8_t linkSlot) override;
    void SetPosition(int32_t, int32_t, uint8_t) override {}
    void RemoveFromScene() override;
    bool IsPickable() override { return false; }

    uint8_t destroyed = 0;
    uint8_t lostByArmy = 0; // destroyed because the army's numbers fell
    uint16_t health = 65535;
    uint8_t variant = 255;
    int32_t stepX = 0, stepY = 0; // 16.16 pixels per millisecond
    uint8_t state = 0;            // 0 forward, 1 to the firing place, 2 there, 3 back, 4 back to the track
    uint8_t trackPoint = 1;
    uint8_t heading = 32;
    uint16_t wayX = 0, wayY = 0;
    uint8_t track = 0, town = 255;
    uint8_t firingCol = 0, firingRow = 0;
    uint16_t savedX = 0, savedY = 0;
    uint16_t stepElapsed = 0, stepDuration = 1;
    int32_t blockCol = -1, blockRow = -1;
    int32_t catchUp = 0;
    uint32_t nextSmoke = 0xFFFFFFFFu, lastSmoke = 0;
    uint32_t fire = 0; // the burning effect's handle
    uint8_t fireLevel = 0;
    std::vector<TrackPoint> points;

protected:
    virtual uint8_t BlockBit() const = 0;
    void PlaceOnTrack(uint32_t parameter, uint32_t speed);
    // A random variant among `variants`, then on its track.
    void PlaceEngine(uint32_t variants, int16_t ownIndex, uint32_t parameter);
    // The block follows a move to a new cell; false (and the move undone) when it is taken.
    bool MoveBlock(int32_t& nx, int32_t& ny);
    void SetWaypoint(int32_t wx, int32_t wy);
    // Marks or clears the 2 x 2 block at a cell; Free tells whether it is empty.
    void MarkBlock(int32_t col, int32_t row, bool set);
    bool BlockFree(int32_t col, int32_t row) const;
    // Turns home: back along the track, a running step mirrored.
    void TurnHome(uint8_t newState);
    bool WaypointPassed(int32_t px, int32_t py) const;
    void SmokeAndFire();
    void RemoveFire();
    // Collapse effects: splinters, crash, smoke.
    void Burst();
    void Wreck(uint8_t kind);
    void Moved(int32_t nx, int32_t ny, uint8_t nphase, uint8_t ndirection);
    // The frame's passes of `pass` (budget, catching, passes, stop) -> alive: one, or while
    // catch-up time remains up to 255, each spending a step of it; the figure then moved once.
    template <class Fn> bool RunPasses(uint8_t newPhase, int32_t budget, bool turnWhileThrowing, Fn pass);
};

// The parameter of a damaged engine's smoke puff: its life byte follows the engine's health.
uint32_t SmokePuffOf(uint16_t health);

class CBlide : public CSiegeEngine {
public:
    CCreatureVars* GetAnimSet() override { return s_sets.Get(variant); }
    bool Load(const char* fileName) override;
    void ReleaseAnimSet() override { s_sets.Clear(); }
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    bool Update() override;
    uint8_t ChooseNextSequence(const CCreatureVars* set) override;
    // Called with each new phase; answers the phase to show.
    virtual uint8_t OnFrameEvent(uint8_t newPhase);
    // Picks what to throw at and starts throwing; false without a target.
    bool ChooseTarget();
    // Whether a firing place lies two cells off in a direction (a free block of open ground).
    bool CanDeploy(int32_t col, int32_t row, uint8_t dir, int32_t& firingCol, int32_t& firingRow) const;
    // Distance to the nearest target from a pixel, or 0x7FFFFFFF where no throw can start.
    int32_t DistanceToTargets(int32_t px, int32_t py) const;
    // The road ahead passes the wall or a gate.
    bool AtWall() const;

    CCreature* target = nullptr;
    uint8_t targetKind = 0;
    uint8_t throwCountdown = 0;
    int16_t targetX = 0, targetY = 0;
    uint8_t collapseStarted = 0;
    static CCreatureVarsList s_sets;

protected:
    uint8_t BlockBit() const override { return 8; }

private:
    // One pass of the frame's step: false when the engine is finished; `stop` ends the passes.
    bool Pass(CFuerst& army, const CCreatureVars* set, int32_t budget, bool catching, int32_t passes,
              bool& stop);
    bool Aimable() const;
    // Where the throw goes from (fromX, fromY): the gate, else the nearest defender (shooters
    // first, swordsmen once the gate is taken), else the army's target cell. `kind` is the
    // defender's unit kind or 4 for a place; `who` the defender, or null.
    bool TargetPosition(int32_t fromX, int32_t fromY, int32_t& tx, int32_t& ty, uint8_t& kind,
                        CCreature** who = nullptr) const;
};

class CRammbock : public CSiegeEngine {
public:
    CCreatureVars* GetAnimSet() override { return s_sets.Get(variant); }
    bool Load(const char* fileName) override;
    void ReleaseAnimSet() override { s_sets.Clear(); }
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    bool Update() override;
    uint8_t ChooseNextSequence(const CCreatureVars* set) override;
    // The gate two cells ahead and near the army's goal.
    bool GateAhead() const;
    int32_t Col() const;
    int32_t Row() const;

    uint8_t returning = 0;
    static CCreatureVarsList s_sets;

protected:
    uint8_t BlockBit() const override { return 16; }

private:
    bool Pass(CFuerst& army, const CCreatureVars* set, int32_t budget, bool catching, bool& stop);
};

// The engines and gates of the shown siege: brought in while the army lies before the town,
// their numbers following the army's, gone with it.
class CSiegeEngineScene {
public:
    explicit CSiegeEngineScene(CLightningView& view) : m_view(view) {}
    // The army comes into the view: its ram (while it has one and does not retreat).
    void Enter(CFuerst* army, uint8_t town);
    // Its figures placed: the ram makes up the army's march, the gates' wings and the first
    // trebuchet come.
    void Show();
    void Leave(bool removeFigures);
    void Step();

    CFuerst* Army() const { return m_army; }
    CRammbock* Ram() const { return m_ram; }
    const std::vector<CCreature*>& Trebuchets() const { return m_trebuchets; }
    const std::vector<CCreature*>& Gates() const { return m_gates; }
    // Engines that drove home: the army still counts them, the view shows them no more.
    uint32_t EnginesGone() const { return m_gone; }
    void EngineHome(CCreature* engine);
    void Forget(CCreature* figure);
    // A missile landed: the first living figure within reach falls, while its side shows more
    // figures than its units and its fallen; whether one fell.
    bool ClaimNearbyFigure(uint8_t town, int32_t x, int32_t y);
    // A guard's blow on a trebuchet: it breaks when the army has lost an engine the view still
    // shows. Whether it broke.
    bool StrikeEngine(CCreature* engine);
    // Trebuchets shown and not broken.
    size_t Standing() const;
    // The ram's cell; false while none is shown.
    bool RamCell(int32_t& col, int32_t& row) const;

private:
    void SpawnGates();
    void SpawnEngines();
    // No figure stands on the camp's end of the army's road, where the next trebuchet starts.
    bool StartOfRoadClear() const;
    // Whether the army counts fewer engines than stand, went home and broke.
    bool EngineLostByArmy(size_t standing) const;
    // The army's count of its engines in view and of those broken among them.
    void CountFigures();

    CLightningView& m_view;
    CFuerst* m_army = nullptr;
    uint8_t m_town = 255;
    CRammbock* m_ram = nullptr;
    std::vector<CCreature*> m_trebuchets;
    std::vector<CCreature*> m_gates;
    uint32_t m_gone = 0;
    uint32_t m_destroyed = 0;
};
