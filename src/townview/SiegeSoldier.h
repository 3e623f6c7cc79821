#pragma once
// The soldiers of a siege in the town view, of both sides: the prince's army and the town
// guard. They only show the siege: they read the army and the town every frame, walk the
// army's distance map cell by cell, fight and fall when their side has lost units, and keep
// their own view-only bookkeeping (the cell grid, the wall lines, who is claimed to die).
//
// Other figures are held by handle (slot and type), never by pointer, so a figure removed
// while another still aims at it is simply gone.
#include <cstdint>

#include "townview/SiegeShot.h"
#include "townview/Walker.h"

class CFuerst;
class CSiegeScene;
class CLightningView;

// Unit kinds of the soldiers; kinds 0..3 index both sides' unit lists.
enum SoldierUnitKind : uint8_t {
    UNIT_SWORDSMAN = 0,
    UNIT_ARCHER = 1,
    UNIT_CROSSBOWMAN = 2,
    UNIT_MUSKETEER = 3,
    UNIT_LADDER = 4,
    UNIT_LEADER = 7,
};

// Bits a soldier sets in the army's cell grid for the cell it stands on or walks to.
inline constexpr uint8_t kCellWalker = 1;
inline constexpr uint8_t kCellSwordsman = 2;
inline constexpr uint8_t kCellLadder = 4;

// Sequence codes the soldiers play.
namespace SoldierSeq {
inline constexpr uint8_t Walk = 2, Stand = 5, HeldWalk = 11, Stance = 13, Strike = 15, Alt16 = 16;
inline constexpr uint8_t Forward = 19, Strike2 = 20, Climb = 149, Raise = 150, Hold = 24, WaitFight = 25;
inline constexpr uint8_t Shoot = 140, AltAttack = 142, Die = 145, Dead = 177;
inline constexpr uint8_t Guard146 = 146, Guard236 = 236, Guard238 = 238, WalkEffect = 204;
inline constexpr uint8_t TurnAway = 151, LeaveTop = 245, GiveUp = 246;
} // namespace SoldierSeq

// The sound groups of the siege.
inline constexpr int32_t kSoundCry = 61000, kSoundCrossbow = 61010, kSoundBow = 61040;
inline constexpr int32_t kSoundMusket = 61060, kSoundSword = 61070;

// Squared screen distance with rows counted 34/22 times.
int32_t SoldierDist(int32_t dx, int32_t dy);
// Facing towards a point: the sector rule with the given thresholds per 1000 (414 and 414 for
// the common rule, 268 and 640 for the close walkers). `scaled`: rows counted 34/22 times.
uint8_t FacingTowards(int32_t dx, int32_t dy, int32_t flat, int32_t steep, bool scaled);
// Whether the upper map object of the cell one step ahead (two for 32 and 224) is a wall
// piece, tower or gate (types 41, 46, 47).
bool IsBuildingKindAhead(int32_t col, int32_t row, uint8_t direction);
bool IsWalkableForSoldier(int32_t x, int32_t y);
// Plays a random variant of a sound group at a scene position.
void PlaySoldierSound(int32_t group, int32_t x, int32_t y);

class CSoldierCreature : public CWalker {
public:
    // Moves the figure to where it is shown for the span of a link, unlink or draw.
    struct Shown {
        explicit Shown(CSoldierCreature& s) : s(s), dx(s.ShownDx() * 65536), dy(s.ShownDy() * 65536) {
            s.x += dx, s.y += dy;
        }
        ~Shown() { s.x -= dx, s.y -= dy; }
        CSoldierCreature& s;
        int32_t dx, dy;
    };

    // A move of the figure: the rectangle it covered before (BeginShownMove), then the old and
    // the new marked for drawing again (EndShownMove, `old` null for a figure just placed). Both
    // hold the picture where it is shown and the overlay where it is drawn: on a wall the figure
    // is shown raised, its overlay stays at its foot.
    void BeginShownMove(CCreatureVars* set, RECT& old);
    void EndShownMove(CCreatureVars* set, const RECT* old);

    void DrawInCell(uint8_t linkSlot) override { DrawSoldier(linkSlot, GetAnimSet()); }
    void DrawOverlayInCell(uint8_t linkSlot) override { DrawSoldierOverlay(linkSlot, GetAnimSet()); }
    void SetPosition(int32_t, int32_t, uint8_t) override {}
    void RemoveFromScene() override;
    uint8_t ChooseNextSequence(const CCreatureVars* set) override;

    virtual void DrawSoldierOverlay(uint8_t linkSlot, CCreatureVars* set);
    virtual void DrawSoldier(uint8_t linkSlot, CCreatureVars* set);
    // 0 none, 1 walk towards it, 2 a step has started, 3 too far while the army advances,
    // 4 attack.
    virtual uint8_t ChooseTarget(bool forced);
    virtual bool IsCellFreeForSoldier(int32_t col, int32_t row, uint8_t bits);
    virtual bool IsVisibleInView(bool check);
    virtual uint8_t OnFrameEvent(uint8_t newPhase) { return newPhase; }
    virtual uint8_t GetUnitKind() const = 0;
    // The kind the scene's lists file the figure under (0..3, 6 ladder, 7 prince, 8 squire).
    virtual uint8_t ListKind() const { return GetUnitKind(); }

    void PlaceSoldier(int32_t px, int32_t py, uint8_t dir, CCreatureVars* set, int16_t slot,
                      uint8_t townIndex, uint8_t bits, bool wallLine, uint8_t key, bool spawn);
    void MoveToCell(int32_t col, int32_t row, const CCreatureVars* set);
    bool ChooseStepByDistance(const CCreatureVars* set, uint16_t distStep, uint8_t bits, uint8_t arriveBits,
                              uint16_t wantedDist);
    bool CheckStepTarget(int32_t col, int32_t row, uint8_t dir);
    bool StepSoldier(CCreatureVars* set, uint8_t bits, uint16_t wantedDist, uint16_t distStep, bool hold,
                     uint8_t arriveBits);
    uint8_t StartAttack(CCreatureVars* set, bool forced);
    bool StepInLine(CCreatureVars* set, uint8_t bits, uint8_t arriveBits);
    // A change made by another figure (a ladder to its climber): relinked through the move
    // protocol.
    void SetSequenceFromOutside(uint8_t code, int32_t dir);
    // The pitch this guard pours: gone from the scene, and landed on the ladder below.
    void ClearPouringEffect();
    void PitchHits();

    bool IsGuard() const { return (sideKey & 1) != 0; }
    bool IsBesieger() const { return !IsGuard(); }
    // The town's army and the shown scene of it; none when the town is not shown besieged.
    CFuerst* Army() const;
    CSiegeScene* Scene() const;
    bool UnderSiege() const;
    // The army's distance value of a view cell (0xFFFF unreachable).
    uint16_t Dist(int32_t col, int32_t row) const;
    // The army's distance value of a plot cell.
    uint16_t DistPlot(uint16_t col, uint16_t row) const;
    // Whether the army's map grows from the plot cell.
    bool ArmyAt(uint16_t col, uint16_t row) const;
    // The cell the soldier stands on (of its anchor).
    void Cell(int32_t& col, int32_t& row) const;
    int32_t ShownDx() const;
    int32_t ShownDy() const;
    // Where the overlay is drawn, in view coordinates.
    RECT OverlayDrawnRect(const CCreatureVars* set);

    // Soldier state.
    uint8_t dying = 0;
    uint8_t onWall = 0;
    uint8_t placeInLine = 0;
    uint8_t line = 0;
    uint32_t nextInLine = 0; // handle
    uint8_t spawnFlag = 0;
    uint32_t effect = 0; // handle of the pouring effect
    uint16_t fade = 0;
    uint8_t town = 255;
    int32_t targetCol = 0, targetRow = 0;
    uint8_t cellReserved = 0;
    uint32_t target = 0; // handle
    uint8_t targetKind = 0;
    uint8_t lineDirection = 0;
    uint8_t row = 0;
    uint8_t sideKey = 0;
    int16_t targetX = 0, targetY = 0;
    uint16_t wantedRadius = 0;
    int16_t jitterX = 0, jitterY = 0;
    uint8_t speedFactor = 128;
    uint8_t cellBits = 1;
    uint8_t lastChoice = 0;
    int32_t moveElapsed = 0, moveDuration = 0;
    int32_t stepX = 0, stepY = 0; // 16.16 pixels per millisecond
    uint8_t moveDirection = 0;
    uint8_t altDirection = 0;

protected:
    bool StepInner(CCreatureVars* set, uint8_t bits, uint16_t wantedDist, uint16_t distStep, bool hold,
                   uint8_t arriveBits);
    bool WalkHome(CCreatureVars* set);
    void ReleaseCells();
    uint8_t Play(const CCreatureVars* set, uint8_t code);
    bool HasSeq(const CCreatureVars* set, uint8_t code) const;
    // Takes the figure as target when it is within range.
    uint8_t TakeTarget(CSoldierCreature* self, uint32_t handle, int32_t tx, int32_t ty, uint8_t kind,
                       bool forced);
    // A position (building, engine) as target of kind 4, aimed at its middle.
    uint8_t TakePosition(int32_t x, int32_t y, bool forced);
    bool walkingFree = false;
};

// A soldier whose animation sets are variants of one class, each with its class block.
class CVariantSoldier : public CSoldierCreature {
public:
    CCreatureVars* GetAnimSet() override;
    bool Load(const char* fileName) override;
    void ReleaseAnimSet() override;
    virtual CCreatureVarsList& Sets() const = 0;
    // The variant's class-block value i (0 when absent).
    uint32_t ClassValue(uint32_t i) const;
    // Among the loaded variants of the key, one with equal chance; 255 when none.
    uint8_t ChooseVariant(uint32_t key) const;
    uint8_t variant = 255;
};

class CSchwertkaempfer : public CVariantSoldier {
public:
    CCreatureVarsList& Sets() const override { return s_sets; }
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    bool Update() override;
    uint8_t ChooseTarget(bool forced) override;
    bool IsVisibleInView(bool check) override;
    uint8_t ChooseNextSequence(const CCreatureVars* set) override;
    uint8_t GetUnitKind() const override { return UNIT_SWORDSMAN; }
    uint8_t LadderApproach();
    void LandBlow();
    bool WallWalk(CCreatureVars* set);
    bool Climbing() const;

    uint8_t wallPost = 0;
    uint8_t wallSlot = 0;
    uint32_t ladder = 0; // handle of the ladder soldier
    static CCreatureVarsList s_sets;
};

// The archer, crossbowman and musketeer: base target choice, shots at the release phases.
class CShooter : public CVariantSoldier {
public:
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    bool Update() override;
    uint8_t OnFrameEvent(uint8_t newPhase) override;
    virtual int32_t AttackSound() const = 0;
    virtual uint8_t FirstShotKind() const = 0;
    virtual uint8_t SecondShotKind() const = 0;
    void ReleaseShot();
    uint8_t countdown = 0;
};

class CBogenschuetze : public CShooter {
public:
    CCreatureVarsList& Sets() const override { return s_sets; }
    uint8_t GetUnitKind() const override { return UNIT_ARCHER; }
    int32_t AttackSound() const override { return kSoundBow; }
    uint8_t FirstShotKind() const override { return 0; }
    uint8_t SecondShotKind() const override { return 4; }
    static CCreatureVarsList s_sets;
};

class CArmbrustschuetze : public CShooter {
public:
    CCreatureVarsList& Sets() const override { return s_sets; }
    uint8_t GetUnitKind() const override { return UNIT_CROSSBOWMAN; }
    int32_t AttackSound() const override { return kSoundCrossbow; }
    uint8_t FirstShotKind() const override { return 1; }
    uint8_t SecondShotKind() const override { return 5; }
    static CCreatureVarsList s_sets;
};

class CMusketier : public CShooter {
public:
    CCreatureVarsList& Sets() const override { return s_sets; }
    uint8_t GetUnitKind() const override { return UNIT_MUSKETEER; }
    int32_t AttackSound() const override { return kSoundMusket; }
    uint8_t FirstShotKind() const override { return 2; }
    uint8_t SecondShotKind() const override { return 2; }
    static CCreatureVarsList s_sets;
};

// The prince at the head of his army; never fights.
class CFuerstCreature : public CVariantSoldier {
public:
    CCreatureVarsList& Sets() const override { return s_sets; }
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    bool Update() override;
    uint8_t ChooseTarget(bool) override { return 0; }
    uint8_t GetUnitKind() const override { return UNIT_LEADER; }
    static CCreatureVarsList s_sets;
};

// The prince's squires keep close to him.
class CKnappe : public CVariantSoldier {
public:
    CCreatureVarsList& Sets() const override { return s_sets; }
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    bool Update() override;
    uint8_t ChooseTarget(bool forced) override;
    uint8_t GetUnitKind() const override { return UNIT_LEADER; }
    uint8_t ListKind() const override { return 8; }
    static CCreatureVarsList s_sets;
};

// Carries a storming ladder to the wall, holds it while the army's swordsmen climb.
class CLeiterSoldat : public CVariantSoldier {
public:
    CCreatureVarsList& Sets() const override { return s_sets; }
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    bool Update() override;
    uint8_t ChooseTarget(bool forced) override;
    uint8_t ChooseNextSequence(const CCreatureVars* set) override;
    uint8_t GetUnitKind() const override { return UNIT_LADDER; }
    uint8_t ListKind() const override { return 6; }
    void FindClimber();
    bool IsLineHeadReady() const;
    // The head of the wall line this ladder faces (line 0 faces the ladder of side 1).
    CSoldierCreature* FacingLineHead() const;
    // Walks to the ladder cell of its side; the squire's step rule.
    uint8_t WalkToLadderCell();
    void LeaveLadder();

    uint32_t assigned = 0; // handle of the swordsman chosen to climb
    uint32_t climber = 0;  // handle of the swordsman on the ladder
    uint8_t side = 0;
    static CCreatureVarsList s_sets;
};

// The squire's and ladder soldier's close step: the facing towards a point by the 268/640
// rule, then +-32 when far enough; reserves the cell and starts the move. 0 or 2.
uint8_t CloseStep(CSoldierCreature& s, int32_t tx, int32_t ty, const CCreatureVars* set, uint8_t bits);

// Renumbers a wall line from a soldier backwards.
void RenumberWaitingLine(CSoldierCreature* soldier, uint8_t row);

// The figure of a handle as a soldier, or none.
CSoldierCreature* SoldierOf(uint32_t handle);
uint32_t HandleOf(CCreature* figure);
