#pragma once
// One ship taking part in a scene: a fleet ship bound to a position, heading and speed on the
// battle's sea, with the decisions it takes every battle step (course, target, distance,
// flight, surrender) and its fighting (broadsides, damage, boarding melee).
#include <cstdint>

#include "seabattle/ShipMotion.h"

class ByteWriter;
class ByteReader;
class CShipScene;
class CSeaBattle;
struct CShip;

constexpr uint32_t SHIP_ACTOR_SAVE_SIZE = 47;
// The actor's part of its battle's running state (SAVE_VERSION_RUNNING_BATTLES on).
constexpr uint32_t SHIP_ACTOR_RUNNING_STATE_SIZE = 267;

// Per ship type 0..3.
extern const int32_t kHullHalfWidth[4];

// Per weapon kind 0..5: the battle's tables A, B and C.
extern const int32_t kWeaponA[6];
extern const int32_t kWeaponB[6];
extern const int32_t kWeaponC[6];
// The power of a weapon of kind k at distance d; 0 once it has fallen below.
int32_t WeaponPower(uint8_t kind, int32_t distance);

class CShipActor {
public:
    // `battle` is null for a harbour actor, which never ticks nor fights.
    CShipActor(uint32_t shipIndex, CShipScene* scene, CSeaBattle* battle, uint16_t actorNo, uint8_t side);
    virtual ~CShipActor();
    CShipActor(const CShipActor&) = delete;
    CShipActor& operator=(const CShipActor&) = delete;

    virtual void Tick(uint8_t windDirection);
    virtual void ChooseTarget();
    virtual void AimAndFire(uint8_t anyTarget);

    int32_t TargetWeight() const;
    bool CanEngage(const CShipActor& other, uint8_t forFire) const;
    bool WantsToCapture(const CShipActor& other, uint8_t settling) const;
    bool IsStrongerThan(const CShipActor& other) const { return other.FightingValue() < FightingValue(); }
    int32_t FightingValue() const;
    // The heading of the broadside turn toward a target at offset (dx, dy), steering clear of
    // blocked headings.
    uint8_t BroadsideHeading(int32_t dx, int32_t dy) const;
    void SetCourseTo(int16_t x, int16_t y);
    // Once per frame of the town view: the ship's figure and the staging of its end.
    void UpdateFigure();

    // ---- Gunnery (ShipGunnery.cpp) ----
    void FireBroadside(uint8_t side, int16_t aimX, int16_t aimY);
    void LaunchShot(int16_t targetX, int16_t targetY, int32_t power, uint8_t side, uint8_t index,
                    uint8_t count, uint8_t gunpowder);
    uint32_t BroadsideDamage(uint8_t side, uint16_t distance, uint8_t* weaponCount, uint8_t* gunpowderMask);
    uint8_t TakeDamage(int32_t damage, int16_t crewLoss, uint8_t weaponHit);
    void BoardingMelee();
    int32_t ScaleDamage(int32_t power);
    // The predicted offset of another actor after the four passes of the lead prediction,
    // with the squared distance of the third pass.
    void PredictOffset(const CShipActor& e, int32_t& dx, int32_t& dy, int64_t& thirdD2) const;

    static uint32_t GetSaveSize() { return SHIP_ACTOR_SAVE_SIZE; }
    void Save(ByteWriter& out) const;
    void Load(ByteReader& in, uint32_t version, CShipScene* owner);
    void SaveRunningState(ByteWriter& out) const;
    void LoadRunningState(ByteReader& in);
    void ComputeCloseRange();
    void UpdateBoxes();

    CShip* Ship() const;
    bool IsOut() const { return (flags & 0x06) != 0; }

    CShipMotion motion;
    uint16_t target = 0xFFFF;
    uint8_t flags = 0;
    CShipScene* scene = nullptr;
    CSeaBattle* battle = nullptr;
    uint8_t reload[2] = {};
    uint8_t spare1 = 0;
    uint32_t figure = 0; // the view's handle, 0 none
    uint16_t actorNo = 0;
    uint16_t lossCarry = 0;
    uint8_t closeRange = 0;
    uint8_t side = 0;
    uint8_t engageOrder = 0;
    uint16_t startCrew = 0;
    uint8_t startSide = 0;
    uint32_t startCondition = 0;
    uint8_t wantedSails = 4;
    uint8_t sailDelay = 0;
    uint8_t meleeSoundDone = 1;
    uint8_t surrenderSoundDone = 0;
    uint32_t nextSmokeTick = 0xFFFFFFFFu;
    uint32_t lastSmokeTick = 0;
    uint8_t sinkFrame = 255;
    uint32_t sinkFigures[2] = {};
    uint8_t holdsSinkView = 0;
    uint8_t startDelay = 12;
    uint8_t spare2 = 0;

protected:
    // A player's ship without a target keeps the heading he ordered, under the sails he set.
    void FollowOrderedCourse();
    void SailStep(int dir);
    void MotionStep(uint8_t steer, bool acceptSails);
    void FleeDecision();
    // The steps both kinds of battle take alike. The start of every step in a sea area of
    // (areaW, areaH): a sinking ship drifting, the sail delay and count-downs running, a ship
    // past the margin leaving; false when the step ends there.
    bool StartTick(uint8_t windDirection, bool waitForHeading, int32_t areaW, int32_t areaH);
    // A sinking ship drifts round and coasts to rest,
    // with `waitForHeading` slowing only once it lies at its sinking heading; false once still.
    bool DriftWhileSinking(uint8_t windDirection, bool waitForHeading);
    // A ship past the margin of a sea area of (farX, farY) leaves the battle; true then.
    bool LeaveIfOutside(int32_t farX, int32_t farY);
    // Reloads and the start delay run down; a fast step stands for sixteen.
    void CountDown();
    // Held alongside the grappled ship `grappled` (null or gone lets go); true while held.
    bool HoldGrapple(CShipActor* grappled);
    // The target is given up: the computer picks another, a player keeps his course and sails.
    void DropTarget(bool computer);
    // Near a border of a sea area whose far margins are (farX, farY) the headings out are closed
    // unless they lead to a target it means to board.
    void BlockBorders(int32_t x, int32_t y, int32_t dx, int32_t dy, bool engage, int32_t farX, int32_t farY);
    // Whether `t` is grappled by a ship with less than half its crew, and needs no help.
    bool HeldByWeakerShip(const CShipActor& t) const;
    // Within `nearD` (squared) of its target a ship closes up to a friend under less sail, and
    // means to keep its distance from an enemy.
    void NearTarget(int64_t d2, int64_t nearD, bool enemyTarget);
    // Turns toward the broadside heading for a target at offset (dx, dy).
    void TurnToBroadside(int32_t dx, int32_t dy);
    // The point where the line from (x, y) along (dx, dy) meets the battle's border, as an offset.
    static void FlightOffset(int32_t x, int32_t y, int64_t& dx, int64_t& dy);
    // Gunnery: each broadside's distance limit (port, starboard) lowered to the nearest friend in
    // its arc; and the broadside (0 port, 1 starboard) whose widened window holds the enemy's
    // predicted offset within range and nearer than its limit, which then becomes that distance,
    // or -1.
    void FriendArcLimits(int64_t lim[2]) const;
    int ShipInWindow(const CShipActor& e, int64_t lim[2], int32_t& dx, int32_t& dy) const;
    bool IsComputer() const;
    uint8_t OwnSide() const;
    uint8_t EnemySide() const { return static_cast<uint8_t>(OwnSide() ^ 1); }
    CShipActor* ActorAt(uint16_t n) const;
};

// A ship's experience, clamped to 0..4 by the battle.
int32_t ShipExperience(const CShip& ship);
// Boarding strength: twice the crew while hand weapons outnumber it, else crew plus weapons.
int32_t BoardingStrength(const CShip& ship);
// Free hold: capacity less the weapons-and-crew load and the cargo load.
int32_t ShipFreeHold(const CShip& ship);
