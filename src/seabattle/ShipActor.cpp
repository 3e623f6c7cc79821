/*
 * Steers one ship of a battle, tick by tick. Tick runs down the delays and drops a ship that has
 * left the area, then takes one path: held in a grapple, drifting after surrender, following the
 * player's course, choosing a target, pursuing it or fleeing. Each of these paths moves the ship
 * and then calls UpdateBoxes, which carries the new position into the collision world. The
 * decisions read side totals, hit counts and random numbers kept by the battle, so the totals must
 * be computed before the ships tick. Saved state is written in two parts, each read back in the
 * same order.
 */
#include "seabattle/ShipActor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "commands/ByteStream.h"
#include "fleet/FleetManager.h"
#include "seabattle/BattleMath.h"
#include "seabattle/BattleTable.h"
#include "seabattle/SeaBattle.h"
#include "world/ViewNotify.h"

using battle::ISqrt;
using battle::Sin;

const int32_t kHullHalfWidth[4] = {55, 66, 70, 84};
const int32_t kWeaponA[6] = {60, 80, 60, 80, 90, 90};
const int32_t kWeaponB[6] = {32, 32, 77, 77, 96, 58};
const int32_t kWeaponC[6] = {480, 160, 480, 160, 120, 120};

// Power falls in a straight line with distance and reaches 0 at six times kWeaponC. Kind 0 starts
// at 60 * 32 = 1920, has 1600 left at distance 480 and nothing at 2880. Kinds above 5 have no
// power.
int32_t WeaponPower(uint8_t kind, int32_t distance) {
    if (kind > 5) return 0;
    const int32_t base = kWeaponA[kind] * kWeaponB[kind];
    const int32_t p = base + (base * distance) / (-6 * kWeaponC[kind]);
    return p < 0 ? 0 : p;
}

// The crew's experience is the whole-level byte of the morale word (0..7 levels of 256; signed,
// since a long voyage can drive it below 0); the battle uses 0..4 of it.
int32_t ShipExperience(const CShip& ship) {
    // The cast to a signed byte makes a negative morale count as a negative level: 0x0380 gives 3,
    // while -1 gives level -1 and so 0.
    const int32_t level = static_cast<int8_t>(static_cast<uint16_t>(ship.morale) >> 8);
    return level < 0 ? 0 : level > 4 ? 4 : level;
}

// A weapon counts for at most one man: 50 crew with 30 weapons give 80, 30 crew with 50 weapons
// give 60.
int32_t BoardingStrength(const CShip& ship) {
    const int32_t crew = ship.crew, weapons = ship.armedSailors;
    return crew < weapons ? 2 * crew : crew + weapons;
}

int32_t ShipFreeHold(const CShip& ship) {
    return ship.capacity - ship.fixedLoad - ship.load;
}

CShipActor::CShipActor(uint32_t shipIndex, CShipScene* owner, CSeaBattle* b, uint16_t no, uint8_t s)
    : scene(owner), battle(b), actorNo(no), side(s), startSide(s) {
    // Has to come first, since Ship() and ComputeCloseRange find the ship by this index. The
    // starting condition kept below lets FleeDecision tell whether the ship has been damaged.
    motion.shipIndex = shipIndex;
    if (const CShip* ship = Ship()) {
        startCrew = ship->crew;
        startCondition = static_cast<uint32_t>(ship->condition);
    }
    ComputeCloseRange();
}

CShipActor::~CShipActor() {
    if (holdsSinkView) g_BattleTable.battleBoxOpen = 0;
    if (figure) ViewNotify().ReleaseBattleFigure(figure);
}

CShip* CShipActor::Ship() const {
    return g_FleetManager.GetShip(static_cast<uint16_t>(motion.shipIndex));
}

bool CShipActor::IsComputer() const {
    return battle && battle->computerControlled[side] != 0;
}

// side numbers the participant; this maps it to 0 or 1, the index of per-side arrays such as
// sideCentreX.
uint8_t CShipActor::OwnSide() const {
    return battle ? static_cast<uint8_t>(battle->participantSide[side] & 1) : 0;
}

CShipActor* CShipActor::ActorAt(uint16_t n) const {
    return battle ? battle->GetActor(n) : nullptr;
}

// Compares the power left at distance 480 with full power and sets closeRange when less than
// 301/605, just under half, remains. Kind 1 alone keeps exactly half and stays 0; kind 4 alone
// keeps a third and gives 1. A ship without weapons compares 0 with 0 and stays 0.
void CShipActor::ComputeCloseRange() {
    const CShip* ship = Ship();
    closeRange = 0;
    if (!ship) return;
    int64_t total = 0, reduced = 0;
    for (uint32_t i = 0; i < SHIP_WEAPON_SLOTS; ++i) {
        const uint8_t k = ship->weaponSlots[i];
        if (k > 5) continue;
        const int64_t base = kWeaponA[k] * kWeaponB[k];
        total += base;
        reduced += base - (base * 480) / (6 * kWeaponC[k]);
    }
    closeRange = reduced * 605 < total * 301 ? 1 : 0;
}

void CShipActor::UpdateBoxes() {
    if (battle && actorNo < battle->hullObject.size()) {
        const uint16_t hull = battle->hullObject[actorNo], range = battle->rangeObject[actorNo];
        if (IsOut()) {
            // A ship out of the battle is parked as a single point off the map, with its own x, so
            // that parked ships do not touch: actor 3 goes to (-300, -100).
            const int16_t px = static_cast<int16_t>(-100 * static_cast<int32_t>(actorNo));
            if (hull != SCENE_NONE) battle->moveObjectInColl(hull, px, -100, px, -100);
            if (range != SCENE_NONE) battle->moveObjectInColl(range, px, -100, px, -100);
        } else {
            const CShip* ship = Ship();
            const int32_t r = kHullHalfWidth[ship ? ship->type & 3 : 0];
            const int32_t x = motion.IntX(), y = motion.IntY();
            auto c = [](int32_t v) { return static_cast<int16_t>(v); };
            if (hull != SCENE_NONE) battle->moveObjectInColl(hull, c(x - r), c(y - r), c(x + r), c(y + r));
            if (range != SCENE_NONE)
                battle->moveObjectInColl(range, c(x - r - 360), c(y - r - 360), c(x + r + 360),
                                         c(y + r + 360));
        }
    }
    // Blocked headings last for one move. A path that moves the ship without coming here would
    // steer by old blocks on the next tick.
    std::memset(motion.blocked, 0, sizeof motion.blocked);
}

// The goal is set afresh each tick a short way ahead on the ordered heading, so the ship never
// arrives and keeps its course. Once the heading is reached, a goal of -1 stops the turning. Sin(h
// + 64) is the cosine, and y grows downwards.
void CShipActor::FollowOrderedCourse() {
    if (motion.orderedHeading >= 0) {
        const uint8_t h = static_cast<uint8_t>(motion.orderedHeading);
        if (motion.HeadingByte() == h) {
            motion.goalX = -1;
        } else {
            motion.goalX = static_cast<int16_t>(motion.IntX() + (Sin(h) >> 10));
            motion.goalY = static_cast<int16_t>(motion.IntY() - (Sin(static_cast<uint8_t>(h + 64)) >> 10));
        }
    }
    if (motion.sails != wantedSails) SailStep(wantedSails > motion.sails ? 1 : -1);
    MotionStep(0, true);
    UpdateBoxes();
}

// Sails stay between 0 and 4 and change one step at a time, with 75 ticks between steps. A call
// that changes nothing starts no delay.
void CShipActor::SailStep(int dir) {
    if (sailDelay) return;
    if (dir > 0 && motion.sails < 4)
        ++motion.sails;
    else if (dir < 0 && motion.sails > 0)
        --motion.sails;
    else
        return;
    sailDelay = 75;
}

void CShipActor::MotionStep(uint8_t steer, bool acceptSails) {
    const uint8_t before = motion.sails;
    motion.Step(battle->windDirection, battle->windStrength, steer, battle->fastMode != 0);
    // motion.Step may set the sails itself. Such a change has to obey the same delay as SailStep,
    // so it is undone while the delay still runs.
    if (acceptSails && motion.sails != before) {
        if (sailDelay == 0)
            sailDelay = 75;
        else
            motion.sails = before;
    }
}

// The heading is stored with the point because FollowOrderedCourse steers by the heading: the ship
// sails on past the point instead of stopping there.
void CShipActor::SetCourseTo(int16_t x, int16_t y) {
    motion.goalX = x;
    motion.goalY = y;
    motion.orderedHeading = CShipMotion::AngleTo(x - motion.IntX(), y - motion.IntY());
}

void CShipActor::Tick(uint8_t wind) {
    CShip* ship = Ship();
    if (!battle || !ship) return;
    if (!StartTick(wind, false, BATTLE_AREA_W, BATTLE_AREA_H)) return;
    const int32_t x = motion.IntX(), y = motion.IntY();
    const uint8_t own = OwnSide(), enemy = EnemySide();
    // An enemy hit count of 255 takes the surrender back, and the ship goes on to act in this same
    // tick.
    if ((flags & ACTOR_SURRENDERED) && battle->hitCount[enemy] == 255) flags &= ~ACTOR_SURRENDERED;
    // False from HoldGrapple means that the grapple has ended without a move, so the rest of the
    // tick still has to move the ship.
    if ((flags & ACTOR_GRAPPLED) && HoldGrapple(ActorAt(target))) return;
    // Struck or unmanned.
    if ((flags & ACTOR_SURRENDERED) || ship->crew == 0) {
        SailStep(-1);
        motion.goalX = -1;
        MotionStep(0, true);
        UpdateBoxes();
        return;
    }
    const bool computer = IsComputer();
    // The player's course.
    if (!battle->over && !computer && target == 0xFFFF && !(flags & ACTOR_FLEEING)) {
        FollowOrderedCourse();
        return;
    }
    // Comes before the target tests because it may set ACTOR_FLEEING, which turns this very tick
    // from pursuit to flight.
    if (startDelay == 0 && computer) FleeDecision();
    // No target.
    if (!(flags & ACTOR_FLEEING) && target == 0xFFFF) {
        motion.goalX = -1;
        if (computer) ChooseTarget();
        MotionStep(computer ? 1 : 0, true);
        UpdateBoxes();
        return;
    }
    if (!(flags & ACTOR_FLEEING)) {
        CShipActor* T = ActorAt(target);
        bool drop = !T || T->IsOut();
        // A computer ship gives up a target that now belongs to its own side, one that has
        // surrendered and has nothing left worth taking, or one already held by a much weaker
        // ship.
        if (!drop && computer) {
            if (battle->participantSide[T->side] == own)
                drop = true;
            else if ((T->flags & ACTOR_SURRENDERED) && !WantsToCapture(*T, 0) && T->TargetWeight() == 0)
                drop = true;
            else if (HeldByWeakerShip(*T))
                drop = true;
        }
        if (drop) {
            DropTarget(computer);
            return;
        }
        // Pursuit.
        motion.goalX = static_cast<int16_t>(T->motion.IntX());
        motion.goalY = static_cast<int16_t>(T->motion.IntY());
        int32_t dx, dy;
        int64_t third;
        PredictOffset(*T, dx, dy, third);
        const int64_t d2 = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy;
        const bool enemyTarget = battle->participantSide[T->side] != own;
        if (enemyTarget)
            BlockBorders(x, y, dx, dy, CanEngage(*T, 0), BATTLE_AREA_W - 400, BATTLE_AREA_H - 400);
        // Squared distances: 300 and 360 for closeRange, 420 and 480 otherwise. Keeping distance
        // starts below the nearer one and ends at the farther one, so the ship does not switch
        // back and forth at a single limit.
        const int64_t nearD = closeRange ? 90000 : 176400, farD = closeRange ? 129600 : 230400;
        NearTarget(d2, nearD, enemyTarget);
        if (d2 < farD && (flags & ACTOR_KEEP_DISTANCE) && !CanEngage(*T, 1)) {
            // With no goal the motion step does not steer, which leaves the turn to
            // TurnToBroadside alone.
            motion.goalX = -1;
            TurnToBroadside(dx, dy);
            if (motion.sails < 4) SailStep(1);
            MotionStep(0, true);
        } else {
            flags &= ~ACTOR_KEEP_DISTANCE;
            MotionStep(1, true);
        }
    } else {
        // Flight to the border, away from the enemy or from the centre near an edge.
        int64_t dx, dy;
        // Within 400 of an edge the course leads away from the centre, so the ship finishes its
        // escape even if the enemy lies on that side.
        if (x < 400 || x > 8304 || y < 400 || y > 7284) {
            dx = x - BATTLE_CENTRE_X;
            dy = y - BATTLE_CENTRE_Y;
        } else {
            dx = x - static_cast<int64_t>(battle->sideCentreX[enemy]);
            dy = y - static_cast<int64_t>(battle->sideCentreY[enemy]);
        }
        FlightOffset(x, y, dx, dy);
        motion.goalX = static_cast<int16_t>(x + dx);
        motion.goalY = static_cast<int16_t>(y + dy);
        MotionStep(1, true);
    }
    UpdateBoxes();
    // A player's ship needs a target to fire, while a computer ship also fires in flight with none
    // chosen.
    if (target != 0xFFFF || computer) AimAndFire(0);
}

// Returns false when the ship must do nothing more in this tick. The area limits come from the
// caller, and the far edges are drawn in by 10 to match the margin at 0.
bool CShipActor::StartTick(uint8_t wind, bool waitForHeading, int32_t areaW, int32_t areaH) {
    if ((flags & ACTOR_SINKING) && !DriftWhileSinking(wind, waitForHeading)) return false;
    if (IsOut()) return false;
    if (sailDelay) --sailDelay;
    if (LeaveIfOutside(areaW - 10, areaH - 10)) return false;
    CountDown();
    return true;
}

// Turns the ship one heading unit a tick towards the band 16 to 23 of its 32-unit sector while the
// speed dies away. False means that the speed has just run out, which ends the tick.
bool CShipActor::DriftWhileSinking(uint8_t wind, bool waitForHeading) {
    const bool fast = battle->fastMode != 0;
    const uint32_t r = motion.HeadingByte() % 32;
    if (r <= 15)
        motion.heading = static_cast<uint16_t>(motion.heading + 256);
    else if (r >= 24)
        motion.heading = static_cast<uint16_t>(motion.heading - 256);
    const uint32_t now = motion.HeadingByte() % 32;
    if (motion.speed != 0 && (!waitForHeading || (now >= 16 && now <= 23))) {
        // A fast step takes off 16 times as much: 16 * 377 = 6032.
        const int32_t d = fast ? 6032 : 377;
        if (motion.speed <= d) {
            motion.speed = 0;
            return false;
        }
        motion.speed -= d;
    }
    if (motion.speed != 0) {
        motion.goalX = -1;
        // The sails are put to 0 for this one step so that the wind does not drive the wreck, then
        // restored because the count is still kept with the ship.
        const uint8_t sails = motion.sails;
        motion.sails = 0;
        motion.Step(wind, battle->windStrength, 0, fast);
        motion.sails = sails;
    }
    return true;
}

bool CShipActor::LeaveIfOutside(int32_t farX, int32_t farY) {
    const int32_t x = motion.IntX(), y = motion.IntY();
    if (!(x < 10 || y < 10 || x > farX || y > farY)) return false;
    flags |= ACTOR_GONE;
    battle->lastEventKind = 0;
    battle->lastEventActor = actorNo;
    // Setting the ids to SCENE_NONE keeps the boxes from being removed twice, and UpdateBoxes then
    // skips them.
    if (actorNo < battle->hullObject.size()) {
        for (uint16_t* obj : {&battle->hullObject[actorNo], &battle->rangeObject[actorNo]}) {
            if (*obj != SCENE_NONE) battle->removeObjectFromColl(*obj);
            *obj = SCENE_NONE;
        }
    }
    return true;
}

// An ordinary tick takes 1 and a fast one 16, stopping at 0: a reload of 20 drops to 4, one of 16
// or less to 0.
void CShipActor::CountDown() {
    const bool fast = battle->fastMode != 0;
    for (uint8_t* v : {&reload[0], &reload[1], &startDelay}) {
        if (!*v) continue;
        --*v;
        if (fast) *v = *v < 16 ? 0 : static_cast<uint8_t>(*v - 15);
    }
}

bool CShipActor::HoldGrapple(CShipActor* T) {
    if (!T || T->IsOut()) {
        target = 0xFFFF;
        flags &= ~ACTOR_GRAPPLED;
        return false;
    }
    // The lower-numbered ship of the pair fights the melee for both.
    if (actorNo < T->actorNo) BoardingMelee();
    // The melee may have cleared the target, so it is looked at again before this ship is moved as
    // a grappled one.
    if (target == 0xFFFF) return false;
    SailStep(-1);
    // The ship's heading relative to the bearing from its partner to itself. The turns of two
    // units below work towards 72 or 184, equally far off that bearing on either side, so the two
    // hulls come to lie nearly alongside.
    const uint8_t rel =
        static_cast<uint8_t>(motion.HeadingByte() - CShipMotion::AngleTo(motion.IntX() - T->motion.IntX(),
                                                                         motion.IntY() - T->motion.IntY()));
    if ((rel >= 1 && rel <= 71) || (rel >= 129 && rel <= 183))
        motion.heading = static_cast<uint16_t>(motion.heading + 512);
    else if ((rel >= 73 && rel <= 127) || rel >= 185)
        motion.heading = static_cast<uint16_t>(motion.heading - 512);
    motion.speed -= motion.speed >> 4;
    motion.goalX = -1;
    MotionStep(0, true);
    UpdateBoxes();
    return true;
}

void CShipActor::DropTarget(bool computer) {
    motion.goalX = -1;
    if (computer) {
        ChooseTarget();
    } else {
        // The present sails and heading become the player's order, so his ship holds its course
        // instead of going back to an older one.
        target = 0xFFFF;
        wantedSails = motion.sails;
        motion.orderedHeading = motion.HeadingByte();
    }
    MotionStep((computer || battle->over) ? 1 : 0, true);
    UpdateBoxes();
}

// Marks the half circle of headings that leads to a near border, with 0 up and 64 right. The top
// border covers 192 to 255 and wraps on to 0 to 63 through the uint8_t index. With engage set, a
// border stays open if the target does not lie inwards of the ship.
void CShipActor::BlockBorders(int32_t x, int32_t y, int32_t dx, int32_t dy, bool engage, int32_t farX,
                              int32_t farY) {
    auto block = [&](int from, int count, uint8_t v) {
        for (int i = 0; i < count; ++i)
            motion.blocked[static_cast<uint8_t>(from + i)] = v;
    };
    if (x < 400 && (!engage || dx > 0)) block(128, 128, static_cast<uint8_t>(std::min(400 - x, 255)));
    if (y < 400 && (!engage || dy > 0)) block(192, 128, 255);
    if (x > farX && (!engage || dx < 0)) block(0, 128, 255);
    if (y > farY && (!engage || dy < 0)) block(64, 128, 255);
}

// A friend is followed by shortening sail; for an enemy just the flag is set, which Tick reads
// straight afterwards.
void CShipActor::NearTarget(int64_t d2, int64_t nearD, bool enemyTarget) {
    if (d2 >= nearD) return;
    if (!enemyTarget) {
        SailStep(-1);
        motion.goalX = -1;
    } else {
        flags |= ACTOR_KEEP_DISTANCE;
    }
}

// True when the ship grappling t has less than half of t's crew: 24 men against 50 count, 25 do
// not.
bool CShipActor::HeldByWeakerShip(const CShipActor& t) const {
    const CShip* ts = t.Ship();
    if (!(t.flags & ACTOR_GRAPPLED) || !ts) return false;
    const CShipActor* x = ActorAt(t.target);
    const CShip* xs = x ? x->Ship() : nullptr;
    return xs && xs->crew * 2 < ts->crew;
}

void CShipActor::TurnToBroadside(int32_t dx, int32_t dy) {
    const uint8_t hb = motion.HeadingByte();
    const uint8_t a = BroadsideHeading(dx, dy);
    // A difference of one unit is left alone, so the ship does not swing about its broadside
    // heading.
    if (std::abs(static_cast<int>(a) - static_cast<int>(hb)) > 1) motion.TurnTo(a, battle->fastMode != 0);
}

// Stretches the direction to the point where it meets the border, keeping its slope. From (1000,
// 1000) the offset (-100, -50) becomes (-1000, -500). If that passes the top or bottom first, both
// parts are scaled back to that edge. dx = 0 is handled apart because dx divides.
void CShipActor::FlightOffset(int32_t x, int32_t y, int64_t& dx, int64_t& dy) {
    if (dx < 0) {
        dy = (-x) * dy / dx;
        dx = -x;
    } else if (dx == 0) {
        dy = dy < 0 ? -y : BATTLE_AREA_H - y;
    } else {
        dy = (BATTLE_AREA_W - x) * dy / dx;
        dx = BATTLE_AREA_W - x;
    }
    if (dy < -y && dy != 0) {
        dx = dx * (-y) / dy;
        dy = -y;
    } else if (dy > BATTLE_AREA_H - y && dy != 0) {
        dx = (BATTLE_AREA_H - y) * dx / dy;
        dy = BATTLE_AREA_H - y;
    }
}

void CShipActor::FleeDecision() {
    const CShip* ship = Ship();
    if (!ship) return;
    const uint8_t s = OwnSide(), e = static_cast<uint8_t>(s ^ 1);
    const uint32_t M = static_cast<uint32_t>(ship->maxCondition < 0 ? 0 : ship->maxCondition);
    const uint32_t c = battle->sideCourage[s];
    uint32_t L = 140u * battle->sideMaxStrength[e];
    if (c > 1) {
        if (3 * L > M)
            L = M / 3;
        else if (3 * L > 2 * M)
            L = 2 * M / 3;
    }
    // The condition below which a ship flees is at least a quarter of its maximum: 2000 for a
    // maxCondition of 8000.
    if (4 * L < M) L = M >> 2;
    const uint32_t* FP = battle->sideFirePower;
    const int32_t BOs = battle->sideMaxBoarding[s], CRe = battle->sideMaxCrew[e];
    const uint32_t condition = static_cast<uint32_t>(ship->condition);
    const int32_t crew = ship->crew;
    const int32_t ci = static_cast<int32_t>(c);
    // Ends the flight once its reasons are gone, except where the ship stands on a
    // BATTLE_OWNER_EVENT side and its owner is the other side's owner: there the flag stays as it
    // was.
    auto keepOrClear = [&]() {
        const uint8_t otherOwner = static_cast<uint8_t>(battle->sideOwner[e]);
        if (!(battle->sideOwner[s] == BATTLE_OWNER_EVENT && ship->owner == otherOwner))
            flags &= ~ACTOR_FLEEING;
    };
    if (s == 0) {
        if (battle->sideOwner[side] == BATTLE_OWNER_PIRATES) return;
        // On side 0 an undamaged ship does not think of flight until some ship of its side has
        // fled and set sideZeroFleeing.
        if (condition == startCondition && battle->sideZeroFleeing == 0) return;
        // Courage multiplies the side's own strength. With c = 2 the ship flees when the enemy's
        // fire is more than 8 times its side's own, or more than 4 times if the best boarding
        // strength is also below the largest enemy crew.
        const bool flee = (FP[0] * c * 2 < FP[1] && BOs * ci < CRe * 2) || FP[0] * c * 4 < FP[1] ||
                          BOs * ci * 3 < CRe || condition < L ||
                          (ship->weaponStrength == 0 && crew < CRe * 2);
        if (flee) {
            flags |= ACTOR_FLEEING;
            battle->sideZeroFleeing = 1;
        } else {
            keepOrClear();
        }
        return;
    }
    if (BOs * ci * 3 < CRe) {
        flags |= ACTOR_FLEEING;
    } else if (FP[1] * c * 4 < FP[0]) {
        // Surrender takes the place of flight just for a damaged ship that is not a pirate's and
        // makes at most nine tenths of the fastest enemy speed, so that it could not get away. The
        // hit counts and CanSurrender must allow it as well.
        const bool surrender = battle->sideOwner[side] != BATTLE_OWNER_PIRATES &&
                               CBattleTable::ComputeShipSpeed(static_cast<uint16_t>(motion.shipIndex)) * 10 <=
                                   battle->sideMaxSpeed[0] * 9 &&
                               condition != startCondition && battle->hitCount[0] != 255 &&
                               battle->hitCount[1] == 0 && battle->CanSurrender(side);
        flags |= surrender ? ACTOR_SURRENDERED : ACTOR_FLEEING;
    } else if ((FP[1] * c * 2 < FP[0] && BOs * ci < CRe * 2) || condition < L ||
               (ship->weaponStrength == 0 && crew < CRe * 2)) {
        flags |= ACTOR_FLEEING;
    } else {
        keepOrClear();
    }
}

// Draws an enemy at random by TargetWeight. Nothing changes while startDelay runs, so a target
// already set stays.
void CShipActor::ChooseTarget() {
    if (startDelay != 0 || !battle) return;
    const uint16_t head = battle->SideHead(EnemySide());
    int64_t W = 0;
    for (uint16_t n = head; n != SCENE_NONE && n < battle->nextSlot.size(); n = battle->nextSlot[n])
        if (const CShipActor* e = battle->GetActor(n); e && !e->IsOut()) W += e->TargetWeight();
    if (W > 0) {
        // r runs from 1 to W and is reduced ship by ship. With weights 3, 1 and 6, r = 4 leaves 1
        // after the first and 0 after the second, which is taken. Both walks must skip the same
        // ships, or r would not match the sum.
        int64_t r = static_cast<int64_t>(battle->NextRandom() % static_cast<uint64_t>(W)) + 1;
        for (uint16_t n = head; n != SCENE_NONE && n < battle->nextSlot.size(); n = battle->nextSlot[n]) {
            const CShipActor* e = battle->GetActor(n);
            if (!e || e->IsOut()) continue;
            r -= e->TargetWeight();
            if (r < 1) {
                target = e->actorNo;
                return;
            }
        }
    }
    // With all weights 0 the first enemy still in play is taken, and no random number is used.
    for (uint16_t n = head; n != SCENE_NONE && n < battle->nextSlot.size(); n = battle->nextSlot[n]) {
        const CShipActor* e = battle->GetActor(n);
        if (e && !e->IsOut()) {
            target = e->actorNo;
            return;
        }
    }
    target = 0xFFFF;
}

// Strong weapons on a damaged hull weigh most: strength 10 at condition 2000 gives 655360 / 2000 =
// 327. An unarmed ship keeps a weight of 1, so it can still be drawn, while one plundered and
// empty has 0.
int32_t CShipActor::TargetWeight() const {
    const CShip* ship = Ship();
    if (!ship) return 0;
    if ((flags & ACTOR_PLUNDERED) && ship->load == 0) return 0;
    if (ship->weaponStrength == 0) return 1;
    const int64_t s = static_cast<int64_t>(ship->weaponStrength) * 65536;
    return static_cast<int32_t>(ship->condition > 0 ? s / ship->condition : s);
}

bool CShipActor::CanEngage(const CShipActor& other, uint8_t forFire) const {
    if (flags & ACTOR_SURRENDERED) return false;
    const CShip* own = Ship();
    const CShip* os = other.Ship();
    if (!own || !os || !battle) return false;
    // For a player's ship his order decides, and it holds for the chosen target, or for any ship
    // while none is chosen.
    if (!IsComputer()) return (other.actorNo == target || target == 0xFFFF) ? engageOrder != 0 : false;
    // If the ship is not to be captured, just its cargo matters, so 2000 of free hold is needed. A
    // surrendered ship can then be engaged whatever its crew.
    if (!WantsToCapture(other, 0)) {
        if (os->routeFlags & 0x40) return false;
        if (ShipFreeHold(*own) < 2000) return false;
        if (other.flags & ACTOR_SURRENDERED) return true;
    }
    const int32_t B = BoardingStrength(*own);
    if (forFire == 0 || (other.flags & ACTOR_SURRENDERED)) return os->crew * 2 < B;
    // Closing in under fire also needs a clear lead in speed: at 100 of its own, the ship goes for
    // a target making 94 but not 95. A target already grappled is left alone.
    return os->crew * 2 < B &&
           CBattleTable::ComputeShipSpeed(static_cast<uint16_t>(other.motion.shipIndex)) * 20 <
               CBattleTable::ComputeShipSpeed(static_cast<uint16_t>(motion.shipIndex)) * 19 &&
           !(other.flags & ACTOR_GRAPPLED);
}

bool CShipActor::WantsToCapture(const CShipActor& other, uint8_t settling) const {
    const CShip* own = Ship();
    const CShip* os = other.Ship();
    if (!own || !os || !battle) return false;
    const bool preyOnSideZero = battle->participantSide[other.side] == 0;
    const bool prize =
        preyOnSideZero || battle->IsTownBattle() || battle->sideOwner[other.side] == BATTLE_OWNER_PIRATES;
    // When settling, a prize counts as wanted whatever the player's order or the crews say.
    if (settling && prize) return true;
    if (!IsComputer()) return (flags & ACTOR_CAPTURE) != 0;
    if (BoardingStrength(*own) < os->crew * 2) return false;
    if (prize) return true;
    if ((other.flags & ACTOR_PLUNDERED) || battle->sideOwner[side] != BATTLE_OWNER_PIRATES) return false;
    const uint8_t h = battle->hitCount[battle->participantSide[other.side] & 1];
    // Stands in for a random number but stays fixed for the pair of ships, so the answer does not
    // change from tick to tick while the hit count is the same. Two hits accept 3 of the 11
    // remainders, three hits 6, more accept all.
    const uint32_t sum = other.actorNo + actorNo + other.motion.shipIndex + motion.shipIndex;
    if (h <= 1) return false;
    if (h == 2) return sum % 11 < 3;
    if (h == 3) return sum % 11 < 6;
    return true;
}

uint8_t CShipActor::BroadsideHeading(int32_t dx, int32_t dy) const {
    const uint8_t hb = motion.HeadingByte();
    // The heading that puts the target on the starboard beam, or on the other beam when that
    // one is nearer the present heading or the way there is less blocked.
    uint8_t a = CShipMotion::AngleTo(dy, -dx);
    // More than a quarter turn from the present heading means that the opposite beam is nearer.
    const uint8_t off = static_cast<uint8_t>(hb - a);
    if (off >= 65 && off <= 191) a = static_cast<uint8_t>(a + 128);
    if (motion.blocked[a] > 128 && motion.blocked[static_cast<uint8_t>(a + 128)] < motion.blocked[a])
        a = static_cast<uint8_t>(a + 128);
    if (motion.blocked[a] == 0) return a;
    // Blocked: the least blocked heading out to the nearest free one on either side.
    const int8_t sd = static_cast<int8_t>(static_cast<uint8_t>(a - hb));
    // Used when the search finds nothing better: halfway from the present heading to the wanted
    // one, so heading 0 with 64 wanted gives 32.
    uint8_t best = static_cast<uint8_t>(hb + (sd >> 1));
    uint32_t least = 255;
    for (int i = 1; i < 128;) {
        if (motion.blocked[static_cast<uint8_t>(a + i)] == 0 ||
            motion.blocked[static_cast<uint8_t>(a - i)] == 0)
            break;
        ++i;
        const uint8_t up = static_cast<uint8_t>(a + i), down = static_cast<uint8_t>(a - i);
        // Strictly less, and up before down, so between equally blocked headings the one nearer to
        // a wins, then the upper one.
        if (motion.blocked[up] < least) {
            least = motion.blocked[up];
            best = up;
        }
        if (motion.blocked[down] < least) {
            least = motion.blocked[down];
            best = down;
        }
    }
    return best;
}

// Strength times condition over 1024, raised by the captain's skill and then by the crew's
// experience. Strength 100 at condition 2048 gives 200; without a captain, level 0 makes it 190,
// levels 1 and 2 leave it, level 3 makes it 210 and level 4 makes it 220.
int32_t CShipActor::FightingValue() const {
    const CShip* ship = Ship();
    if (!ship) return 0;
    int32_t v = static_cast<int32_t>((static_cast<int64_t>(ship->weaponStrength) * ship->condition) >> 10);
    if (const PersonRecord* cap = g_FleetManager.GetPerson(ship->captain)) v += (cap->skillC * v) / 850;
    const int32_t c = ShipExperience(*ship);
    if (c < 1)
        v -= v / 20;
    else if (c > 2)
        v += ((c < 4 ? c : 4) - 2) * v / 20;
    return v;
}

// Load reads these values in this same order, so a new one needs a version test there. What
// SaveRunningState writes is not part of this.
void CShipActor::Save(ByteWriter& out) const {
    out.Put(target);
    out.Put(flags);
    out.Put(reload[0]);
    out.Put(reload[1]);
    out.Put(spare1);
    out.Put(lossCarry);
    out.Put(side);
    out.Put(engageOrder);
    out.Put(startCrew);
    out.Put(startSide);
    out.Put(startCondition);
    out.Put(spare2);
    motion.Save(out);
}

void CShipActor::Load(ByteReader& in, uint32_t version, CShipScene* owner) {
    scene = owner;
    if (version > 91) {
        in.Get(target);
    } else {
        // Saves up to version 91 hold the target in one byte, with 255 for none; it has to become
        // 0xFFFF, the value that the rest of the code tests for.
        const uint8_t t = in.Read<uint8_t>();
        target = t == 255 ? 0xFFFF : t;
    }
    in.Get(flags);
    in.Get(reload[0]);
    in.Get(reload[1]);
    in.Get(spare1);
    in.Get(lossCarry);
    in.Get(side);
    // Values that an older save does not hold are not read, so they keep what the object had
    // before the call.
    if (version > 33) {
        in.Get(engageOrder);
        in.Get(startCrew);
    }
    if (version > 35) {
        in.Get(startSide);
        in.Get(startCondition);
    }
    if (version > 86) in.Get(spare2);
    motion.Load(in);
    // Save does not write these two, so they get a start that fits: no delay, and wanted sails
    // equal to the loaded ones, since otherwise FollowOrderedCourse would begin to change sail.
    // LoadRunningState can replace them and so has to run after Load.
    startDelay = 0;
    wantedSails = motion.sails;
}

// Holds what changes between ticks and is left out of Save, so that a battle can go on exactly
// where it stood. The order is shared with LoadRunningState.
void CShipActor::SaveRunningState(ByteWriter& out) const {
    out.Put(wantedSails);
    out.Put(sailDelay);
    out.Put(startDelay);
    out.Put(closeRange);
    out.Put(meleeSoundDone);
    out.Put(surrenderSoundDone);
    out.Put(motion.goalX);
    out.Put(motion.goalY);
    out.Put(motion.openSeaMap);
    out.PutBytes(motion.blocked, sizeof motion.blocked);
}

void CShipActor::LoadRunningState(ByteReader& in) {
    // Each value bounded to what the stepping can leave there.
    wantedSails = std::min<uint8_t>(in.Read<uint8_t>(), 4);
    // 75 is the delay that SailStep sets, so a larger value cannot have come from stepping.
    sailDelay = std::min<uint8_t>(in.Read<uint8_t>(), 75);
    startDelay = std::min<uint8_t>(in.Read<uint8_t>(), 12);
    closeRange = in.Read<uint8_t>() ? 1 : 0;
    meleeSoundDone = in.Read<uint8_t>() ? 1 : 0;
    surrenderSoundDone = in.Read<uint8_t>() ? 1 : 0;
    in.Get(motion.goalX);
    in.Get(motion.goalY);
    // Flags are brought to 0 or 1, whatever non-zero byte was stored.
    motion.openSeaMap = in.Read<uint8_t>() ? 1 : 0;
    in.GetBytes(motion.blocked, sizeof motion.blocked);
}
