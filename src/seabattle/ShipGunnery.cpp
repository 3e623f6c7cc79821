// The fighting of a ship actor: aiming, broadsides, damage, hits and the boarding melee.
#include <climits>

#include "Rand.h"
#include "commands/GameSettings.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "fleet/FleetManager.h"
#include "seabattle/BattleMath.h"
#include "seabattle/BattleTable.h"
#include "seabattle/Projectile.h"
#include "seabattle/SeaBattle.h"
#include "seabattle/ShipActor.h"
#include "world/Merchant.h"
#include "world/ViewNotify.h"
#include "world/World.h"

using battle::AngleTo;
using battle::Cos;
using battle::ISqrt;
using battle::Sin;

namespace {
// Slot i of the port (0) or starboard (1) broadside set.
uint32_t SetSlot(uint8_t side, uint32_t i) {
    // Slots lie in pairs that alternate between the sides: port owns 0, 1, 4, 5 and so on up to
    // 21, starboard 2, 3, 6, 7 up to 23. Starboard i = 5 gives 8 + 1 + 2 = 11.
    return 4 * (i / 2) + (i % 2) + (side ? 2 : 0);
}
constexpr uint32_t kSetSize = 12;

// Experience with the sea-battle difficulty applied to human players' ships.
int32_t EffectiveExperience(const CShip& ship) {
    // The clamp comes before the difficulty shift, so the result may lie outside 0..4: a human's
    // ship ranges from -2 to 6. Callers must cope with negative values.
    int32_t e = ShipExperience(ship);
    e = e < 0 ? 0 : e > 4 ? 4 : e;
    if (ship.owner < g_World.merchantCount) {
        const CMerchant* m = g_World.GetMerchant(ship.owner);
        if (m && m->aiKind == 0) {
            // The "sea battle" row of the game settings, not the overall level.
            if (g_GameSettings.detail4 == 0)
                e += 2;
            else if (g_GameSettings.detail4 == 2)
                e -= 2;
        }
    }
    return e;
}
} // namespace

// The flight time depends on the distance and the distance on the flight time, so the estimate is
// repeated. An enemy at (83, 0) moving one unit per step has t = 83 * 256 / 1328 = 16, moves to
// 99, then 102, and stays there. Only the other actor's movement is counted, not this ship's own.
void CShipActor::PredictOffset(const CShipActor& e, int32_t& dx, int32_t& dy, int64_t& thirdD2) const {
    const int32_t dx0 = e.motion.IntX() - motion.IntX(), dy0 = e.motion.IntY() - motion.IntY();
    const bool fast = battle && battle->fastMode;
    // A fast step covers sixteen ordinary ones, so the shift brings the movement back to a single
    // step, the unit t is counted in.
    const int64_t sx = fast ? (e.motion.stepX >> 4) : e.motion.stepX;
    const int64_t sy = fast ? (e.motion.stepY >> 4) : e.motion.stepY;
    dx = dx0;
    dy = dy0;
    thirdD2 = 0;
    for (int pass = 0; pass < 4; ++pass) {
        const int64_t t = static_cast<int64_t>(ISqrt(static_cast<uint64_t>(static_cast<int64_t>(dx) * dx +
                                                                           static_cast<int64_t>(dy) * dy))) *
                          256 / 1328;
        dx = static_cast<int32_t>(dx0 + ((sx * t) >> 16));
        dy = static_cast<int32_t>(dy0 + ((sy * t) >> 16));
        // The third pass is kept apart because ShipInWindow derives its angular tolerance from it,
        // while the final offset comes from the fourth.
        if (pass == 2) thirdD2 = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy;
    }
}

// Turns raw weapon power into damage through the captain, the experience and one random draw.
// Power 6400 gives 100 * 28 = 2800; a captain with skillC 34 adds 12 percent. Experience 1 or 2
// changes nothing, 0 takes 5 percent, 4 adds 10. The battle must not be null here.
int32_t CShipActor::ScaleDamage(int32_t p) {
    const CShip* ship = Ship();
    int64_t h = ((static_cast<int64_t>(p) >> 6) * 2800) / 100;
    if (ship) {
        if (const PersonRecord* cap = g_FleetManager.GetPerson(ship->captain))
            h = h * ((cap->skillC * 6) / 17 + 100) / 100;
        const int32_t e = EffectiveExperience(*ship);
        if (e <= 0)
            h += h * (e - 1) / 20;
        else if (e >= 3)
            h += h * (e - 2) / 20;
    }
    // The spread is 85 to 115 percent, so 2800 becomes 2380 to 3220. The result is at least 1,
    // even for a weapon whose power has fallen to 0.
    const int64_t damage = ((battle->NextRandom() % 31 + 85) * h) / 100;
    return damage <= 0 ? 1 : static_cast<int32_t>(damage > INT32_MAX ? INT32_MAX : damage);
}

// With anyTarget 0 a player's ship fires only at its chosen target, while the computer considers
// the whole enemy side. Any other value skips those filters and, when no enemy lies in a window,
// falls back to the nearest enemy on either side.
void CShipActor::AimAndFire(uint8_t anyTarget) {
    const CShip* ship = Ship();
    if (!ship || !battle || ship->weaponStrength == 0) return;
    if (IsOut() || (flags & (ACTOR_GRAPPLED | ACTOR_SURRENDERED))) return;
    if (reload[0] && reload[1]) return;
    const uint8_t own = OwnSide(), enemy = static_cast<uint8_t>(own ^ 1);
    const uint8_t hb = motion.HeadingByte();
    // The limits are squared distances. They start out open, are lowered by friends in the arc and
    // then by each enemy accepted.
    int64_t lim[2] = {INT32_MAX, INT32_MAX}; // port, starboard
    // Follows the battle's linked list of one side. The bounds check ends the walk on an index
    // outside the list, and slots without an actor are passed over.
    auto walk = [&](uint8_t s, auto&& fn) {
        for (uint16_t n = battle->SideHead(s); n != SCENE_NONE && n < battle->nextSlot.size();
             n = battle->nextSlot[n])
            if (CShipActor* a = battle->GetActor(n)) fn(*a);
    };
    // Must run before the enemy walk: ShipInWindow accepts only what is nearer than these limits,
    // which keeps the ship from firing through a friend.
    FriendArcLimits(lim);
    CShipActor* tgt[2] = {nullptr, nullptr};
    int32_t aim[2][2] = {};
    const bool computer = IsComputer();
    walk(enemy, [&](CShipActor& e) {
        if (e.IsOut()) return;
        if (anyTarget == 0) {
            const CShip* es = e.Ship();
            if (!es) return;
            if (computer) {
                if ((e.flags & ACTOR_SURRENDERED) && !(es->routeFlags & 0x40)) return;
                if (e.flags & ACTOR_GRAPPLED) {
                    const CShipActor* x = battle->GetActor(e.target);
                    const CShip* xs = x ? x->Ship() : nullptr;
                    // The computer leaves a grappled enemy to its boarder when that boarder has
                    // more than twice the crew: against 20 men, 41 are enough and 40 are not.
                    if (xs && xs->crew > 2 * es->crew) return;
                }
            } else if (e.actorNo != target) {
                return;
            }
            if (CanEngage(e, 1)) return;
        }
        int32_t dx, dy;
        const int b = ShipInWindow(e, lim, dx, dy);
        if (b >= 0) {
            // Every acceptance lowers the limit, so a later enemy replaces this one only if it is
            // nearer, and the nearest remains at the end.
            tgt[b] = &e;
            aim[b][0] = dx;
            aim[b][1] = dy;
        }
    });
    const int32_t x = motion.IntX(), y = motion.IntY();
    // Fast mode launches no projectiles: the whole broadside is summed up and strikes the target
    // at once.
    if (battle->fastMode) {
        for (uint8_t b = 0; b < 2; ++b) {
            if (!tgt[b] || reload[b]) continue;
            uint8_t count = 0;
            // The limit now holds the squared predicted distance of the chosen target, so its root
            // is the firing range: 14400 gives 120.
            const uint32_t damage = BroadsideDamage(
                b, static_cast<uint16_t>(ISqrt(static_cast<uint64_t>(lim[b] < 0 ? 0 : lim[b]))), &count,
                nullptr);
            if (count == 0) continue;
            // A crew loss of -1 has TakeDamage work out the dead from the damage, and weapon hit 3
            // lets it draw the side that may lose a weapon.
            const uint8_t r = tgt[b]->TakeDamage(static_cast<int32_t>(damage), -1, 3);
            reload[b] = 150;
            // Counting stops at 127, so the special value 255, set for hitting a ship that has
            // struck, is not overwritten by later hits.
            if (battle->hitCount[own] < 127) ++battle->hitCount[own];
            if (tgt[b]->flags & ACTOR_SURRENDERED) battle->hitCount[own] = 255;
            // Holds only when the firing side alone is marked as pirates: side 0 needs the value
            // 1, side 1 the value 2. Sinking the target raises the level further than a mere hit.
            if (battle->pirateSides == own + 1) battle->RaiseCaptureLevel(r == 2 ? 11 : 9);
        }
        return;
    }
    bool fired = false;
    for (uint8_t b = 0; b < 2; ++b) {
        if (tgt[b] && reload[b] == 0) {
            // The window test yields offsets from this ship, while FireBroadside expects a point
            // on the sea.
            FireBroadside(b, static_cast<int16_t>(x + aim[b][0]), static_cast<int16_t>(y + aim[b][1]));
            fired = true;
        }
    }
    // A target in a window blocks the fallback even when its broadside is still reloading.
    if (anyTarget == 0 || tgt[0] || tgt[1] || fired) return;
    // Any enemy at all, nearest per broadside.
    CShipActor* cand[2] = {nullptr, nullptr};
    // The limits lowered by friends still apply, so a friend nearer than the enemy also closes
    // that side here.
    walk(enemy, [&](CShipActor& e) {
        if (e.IsOut()) return;
        const int32_t dx = e.motion.IntX() - x, dy = e.motion.IntY() - y;
        const int64_t d2 = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy;
        // The byte cast wraps the relative bearing: heading 250 and bearing 20 give 26, which is
        // starboard. Values from 128 up are port.
        const int32_t rel = static_cast<uint8_t>(AngleTo(dx, dy) - hb);
        const int b = rel < 128 ? 1 : 0;
        if (d2 < lim[b]) {
            lim[b] = d2;
            cand[b] = &e;
        }
    });
    for (uint8_t b = 0; b < 2; ++b)
        if (cand[b] && reload[b]) cand[b] = nullptr;
    uint8_t b = 2;
    // Only one broadside is fired in the fallback: the one with the nearer enemy, starboard on a
    // tie.
    if (cand[0] && cand[1])
        b = lim[1] <= lim[0] ? 1 : 0;
    else if (cand[1])
        b = 1;
    else if (cand[0])
        b = 0;
    // Aims at the enemy's present place without any lead; FireBroadside itself turns the aim into
    // the arc and shortens it to the range.
    if (b < 2)
        FireBroadside(b, static_cast<int16_t>(cand[b]->motion.IntX()),
                      static_cast<int16_t>(cand[b]->motion.IntY()));
}

void CShipActor::FriendArcLimits(int64_t lim[2]) const {
    // Friends in an arc limit what that broadside may fire at.
    const uint8_t hb = motion.HeadingByte();
    for (uint16_t n = battle->SideHead(OwnSide()); n != SCENE_NONE && n < battle->nextSlot.size();
         n = battle->nextSlot[n]) {
        const CShipActor* f = battle->GetActor(n);
        if (!f || f == this || f->IsOut()) continue;
        int32_t dx, dy;
        int64_t third;
        PredictOffset(*f, dx, dy, third);
        const int64_t d2 = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy;
        const int32_t rel = static_cast<uint8_t>(AngleTo(dx, dy) - hb);
        // The nearer the friend, the wider the angle it blocks: at distance 100 the arc grows by
        // 20 steps on either side, below 37 by 55.
        const int32_t w = d2 < 1369 ? 55 : static_cast<int32_t>(2000 / ISqrt(static_cast<uint64_t>(d2)));
        // Abeam is 64 steps off the heading to starboard and 192 to port. The bare windows are
        // 56..72 and 184..200; even at the widest margin of 55 they do not overlap.
        if (rel + w > 55 && rel - w < 73) {
            // The limit is set slightly short of the friend: at distance 100 it becomes 10000 - 80
            // = 9920. Very close friends make it negative, which shuts the broadside to any enemy.
            if (d2 < lim[1]) lim[1] = d2 - 80;
        } else if (rel + w > 183 && rel - w < 201) {
            if (d2 < lim[0]) lim[0] = d2 - 80;
        }
    }
}

// Changes lim only when it returns a side, but writes dx and dy in either case, so they mean an
// accepted target only with a result of 0 or 1.
int CShipActor::ShipInWindow(const CShipActor& e, int64_t lim[2], int32_t& dx, int32_t& dy) const {
    int64_t third;
    PredictOffset(e, dx, dy, third);
    const int64_t d2 = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy;
    // The margin is a quarter of the one used for friends: 5 steps at distance 100. Below distance
    // 10 it is fixed at 55, which also avoids a division by zero.
    const int32_t w = third < 100 ? 55 : static_cast<int32_t>(500 / ISqrt(static_cast<uint64_t>(third)));
    const int32_t rel = static_cast<uint8_t>(AngleTo(dx, dy) - motion.HeadingByte());
    int b = -1;
    if (rel + w > 55 && rel - w < 73)
        b = 1;
    else if (rel + w > 183 && rel - w < 201)
        b = 0;
    // The cap of 230400 is the square of 480. An enemy exactly at the limit is refused, so on a
    // tie the first one found stays.
    if (b < 0 || d2 >= lim[b] || d2 > 230400) return -1;
    lim[b] = d2;
    return b;
}

// The aim is a point on the sea. It is first turned into the broadside's arc, then shortened to
// the range the wind allows, and finally each weapon of the side launches its own shot there.
void CShipActor::FireBroadside(uint8_t side, int16_t aimX, int16_t aimY) {
    const CShip* ship = Ship();
    if (!ship || !battle) return;
    const int32_t x = motion.IntX(), y = motion.IntY();
    int32_t dx = aimX - x, dy = aimY - y;
    const int32_t dist = static_cast<int32_t>(
        ISqrt(static_cast<uint64_t>(static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy)));
    const uint8_t a = AngleTo(dx, dy), hb = motion.HeadingByte();
    // The bearing's deviation from straight abeam, as a wrapped byte: 0..8 and 248..255 are within
    // eight steps. Heading 0 and bearing 80 to starboard give 16, too far off.
    const uint8_t u = static_cast<uint8_t>(side == 0 ? a - hb + 64 : a - hb - 64);
    if (u >= 9 && u <= 247) {
        const uint8_t h = static_cast<uint8_t>(hb + (u < 128 ? 8 : -8));
        // An aim outside the arc is moved to its nearer edge at unchanged distance. For starboard
        // the vector (cos, sin) of h points abeam of h, so heading 0 with h = 8 shoots along
        // bearing 72; port uses the opposite vector.
        const int64_t c = Cos(h), s = Sin(h);
        if (side == 0) {
            dx = static_cast<int32_t>((-c * dist) >> 16);
            dy = static_cast<int32_t>((-s * dist) >> 16);
        } else {
            dx = static_cast<int32_t>((c * dist) >> 16);
            dy = static_cast<int32_t>((s * dist) >> 16);
        }
    }
    const uint8_t v = static_cast<uint8_t>(battle->windDirection - hb);
    // Folds the wind's angle to the heading into -64..64: equal directions give -64, a right angle
    // 0, opposite ones 64. The range R thus runs from 394 through 480 to 566.
    const int32_t k = v < 128 ? v - 64 : 192 - v;
    const int32_t R = (k * 4320) / 3200 + 480;
    if (dist > R) {
        dx = R * dx / dist;
        dy = R * dy / dist;
    }
    uint8_t n = 0;
    // The weapons are counted before the first launch because LaunchShot needs the total to centre
    // the spread. Slot values above 5 hold no weapon of their own.
    for (uint32_t i = 0; i < kSetSize; ++i)
        if (ship->weaponSlots[SetSlot(side, i)] <= 5) ++n;
    if (n == 0) return;
    // The sideways direction of a shot is mirrored between port and starboard. Counting up on one
    // side and down on the other keeps a given slot at the same end of the hull on both.
    int32_t index = side == 0 ? 0 : n - 1;
    for (uint32_t i = 0; i < kSetSize; ++i) {
        const uint8_t kind = ship->weaponSlots[SetSlot(side, i)];
        if (kind > 5) continue;
        LaunchShot(static_cast<int16_t>(x + dx), static_cast<int16_t>(y + dy), WeaponPower(kind, dist), side,
                   static_cast<uint8_t>(index), n, kind > 3 ? 1 : 0);
        index += side == 0 ? 1 : -1;
    }
    if (battle->IsShown()) ViewNotify().BattleSound(60000, x, y * 22 / 34);
    reload[side] = 150;
}

void CShipActor::LaunchShot(int16_t targetX, int16_t targetY, int32_t power, uint8_t, uint8_t index,
                            uint8_t count, uint8_t gunpowder) {
    // Each shot is scaled alone and draws its own random number, unlike BroadsideDamage, which
    // scales the sum once. The number is drawn even if no projectile slot is free afterwards.
    const int32_t damage = ScaleDamage(power);
    const int32_t x = motion.IntX(), y = motion.IntY();
    // The y difference is taken with its sign turned, which makes (ey, ex) perpendicular to the
    // line of fire.
    const int16_t ex = static_cast<int16_t>(targetX - x), ey = static_cast<int16_t>(y - targetY);
    const int32_t dist = static_cast<int32_t>(ISqrt(static_cast<uint64_t>(ex * ex + ey * ey)));
    // Places the shots eight units apart around the middle: four shots get -16, -8, 0 and 8.
    const int32_t s = (index - count / 2) * 8;
    // A shot aimed at the own centre has no spread direction.
    const int32_t ox = dist ? s * ey / dist : 0, oy = dist ? s * ex / dist : 0;
    const uint16_t slot = battle->AllocShotSlot();
    // With no free slot the shot is simply dropped, while the rest of the broadside goes on.
    if (slot == SCENE_NONE) return;
    // The same sideways offset is added to the start and to the target, so the shots of a
    // broadside fly parallel. The battle's projectile list owns the new object.
    battle->projectiles[slot] = std::make_unique<CProjectile>(
        slot, static_cast<int16_t>(targetX + ox), static_cast<int16_t>(targetY + oy),
        static_cast<int16_t>(x + ox), static_cast<int16_t>(y + oy), damage, 1, battle, gunpowder, actorNo, 8);
}

uint32_t CShipActor::BroadsideDamage(uint8_t side, uint16_t distance, uint8_t* weaponCount,
                                     uint8_t* gunpowderMask) {
    const CShip* ship = Ship();
    int64_t sum = 0;
    uint8_t count = 0, mask = 0;
    if (ship) {
        for (uint32_t i = 0; i < kSetSize; ++i) {
            const uint8_t kind = ship->weaponSlots[SetSlot(side, i)];
            if (kind > 5) continue;
            sum += WeaponPower(kind, distance);
            // Bit n stands for the nth weapon found, not for its slot, and only the first eight
            // weapons can be marked.
            if (kind > 3 && count < 8) mask = static_cast<uint8_t>(mask | (1u << count));
            ++count;
        }
    }
    // Starboard shots are numbered in descending order when fired, so the mask is mirrored to
    // match: of three weapons, a mark on bit 0 moves to bit 2.
    if (side == 1 && count) {
        uint8_t r = 0;
        const uint8_t bits = count < 8 ? count : 8;
        for (uint8_t i = 0; i < bits; ++i)
            if (mask & (1u << i)) r = static_cast<uint8_t>(r | (1u << (bits - 1 - i)));
        mask = r;
    }
    if (weaponCount) *weaponCount = count;
    if (gunpowderMask) *gunpowderMask = mask;
    // Leaves before ScaleDamage, which would otherwise draw a random number and return at least 1
    // for a side without weapons.
    if (count == 0) return 0;
    return static_cast<uint32_t>(ScaleDamage(static_cast<int32_t>(sum > INT32_MAX ? INT32_MAX : sum)));
}

// Returns 2 when this hit sinks the ship, 1 when it only costs a weapon, else 0. A negative
// crewLoss is derived from the damage, and weaponHit 0 spares the weapons. A ship already out
// keeps its hull and weapons but can still lose crew.
uint8_t CShipActor::TakeDamage(int32_t damage, int16_t crewLoss, uint8_t weaponHit) {
    CShip* ship = Ship();
    if (!battle || !ship || battle->over) return 0;
    uint8_t result = 0;
    int32_t loss = crewLoss;
    if (crewLoss < 0) {
        if (damage < 1) {
            loss = 0;
        } else {
            const uint64_t r = battle->NextRandom();
            // A hull of less than 16 points would divide by zero; 64 bits keep big hits exact.
            const uint64_t div =
                ship->maxCondition >= 16 ? static_cast<uint64_t>(ship->maxCondition >> 4) : 1;
            // Counts the dead in 1/65536 of a man. With damage 1000, 19 crew, a maximum condition
            // of 16000 and the low factor 3072, v is 61440: nobody dies, but it is carried over. A
            // second such hit makes 122880, which is one man with 57344 left over.
            const uint64_t v =
                ((r & 1024) + 3072) * static_cast<uint64_t>(damage) * (ship->crew + 1u) / div + lossCarry;
            lossCarry = static_cast<uint16_t>(v);
            const uint64_t men = v >> 16;
            loss = men > 0x7FFF ? 0x7FFF : static_cast<int32_t>(men);
        }
    }
    // Taken before the hull is touched, so the very hit that sinks the ship can still destroy a
    // weapon below.
    const bool wasOut = IsOut();
    const uint8_t own = OwnSide(), enemy = static_cast<uint8_t>(own ^ 1);
    if (!wasOut && damage > 0) {
        ship->changeMarks |= SHIPCHG_CONDITION;
        // Damage equal to the remaining condition already sinks the ship.
        if (damage < ship->condition) {
            ship->condition -= damage;
        } else {
            const PersonRecord* cap = g_FleetManager.GetPerson(ship->captain);
            // The letter goes out only when the lost ship has no merchant owner, had a captain,
            // and the opposing side is not marked as pirates. The captain is read here, before the
            // crew loss further down can remove him.
            if (ship->owner == MERCHANT_NONE && !(battle->pirateSides & (1u << enemy)) && cap) {
                PlayerMessage letter;
                letter.type = BRIEFSINN_SEESCHLACHTINFO;
                const uint16_t owner = battle->sideOwner[enemy];
                const CMerchant* m = g_World.GetMerchant(owner);
                if (m) {
                    letter.subject = m->homeTown;
                    letter.SetU8(8, m->male);
                    letter.SetU8(9, m->GetRank());
                    letter.SetU8(10, m->GetHomeTownRank());
                    letter.SetU8(11, m->firstName);
                    letter.SetU8(12, m->familyName);
                } else {
                    letter.subject = g_World.aldermanSeatTown;
                    letter.SetU8(11, 255);
                    letter.SetU8(12, 255);
                }
                letter.SetU8(13, cap->firstName);
                letter.SetU8(14, cap->familyName);
                g_MessageQueue.Post(-2, letter);
            }
            ship->condition = 0;
            // An assignment, not an added bit: a grapple or surrender ends with the sinking.
            flags = ACTOR_SINKING;
            battle->lastEventKind = 1;
            battle->lastEventActor = actorNo;
            // The wreck leaves collision testing at once. Resetting the numbers to SCENE_NONE
            // keeps the objects from being removed twice.
            if (actorNo < battle->hullObject.size()) {
                for (uint16_t* obj : {&battle->hullObject[actorNo], &battle->rangeObject[actorNo]}) {
                    if (*obj != SCENE_NONE) battle->removeObjectFromColl(*obj);
                    *obj = SCENE_NONE;
                }
            }
            result = 2;
        }
    }
    // The chance grows with the damage: 2800 costs a weapon about one time in ten, 28000 or more
    // without fail.
    if (!wasOut && weaponHit != 0 && static_cast<int64_t>(battle->NextRandom() % 28000) < damage) {
        uint32_t s = weaponHit == 3 ? 1 + (battle->NextRandom() & 1) : 3u - (weaponHit & 3);
        if (s > 2) s = 2;
        uint32_t candidates[SHIP_WEAPON_SLOTS];
        uint32_t count = 0;
        for (uint32_t i = 2 * s; i < SHIP_WEAPON_SLOTS; i += 4)
            for (uint32_t j = i; j < i + 2 && j < SHIP_WEAPON_SLOTS; ++j)
                if (ship->weaponSlots[j] <= 5) candidates[count++] = j;
        if (count) {
            const uint32_t pick = candidates[battle->NextRandom() % count];
            ship->weaponSlots[pick] = SLOT_EMPTY;
            // A large weapon fills two neighbouring slots, so its second half has to go with it.
            if (pick + 1 < SHIP_WEAPON_SLOTS && ship->weaponSlots[pick + 1] == SLOT_LARGE_HALF)
                ship->weaponSlots[pick + 1] = SLOT_EMPTY;
            ship->changeMarks |= 0x10;
            // The load includes the weapons, so it is worked out anew after one is lost.
            ship->RecalcLoad();
            if (result != 2) result = 1;
        }
    }
    if (loss > 0) {
        ship->changeMarks |= SHIPCHG_CREW;
        // The captain falls only when the loss exceeds the crew: with 10 men a loss of 10 leaves
        // him alone aboard, a loss of 11 takes him too.
        if (loss > ship->crew) {
            ship->crew = 0;
            ship->captain = 0xFFFF;
        } else {
            ship->crew = static_cast<uint16_t>(ship->crew - loss);
        }
    }
    return result;
}

// Fights one round against the grappled target. Both strengths and losses are computed from the
// state at the start; then the target's losses are settled first, which decides who wins when both
// would be wiped out.
void CShipActor::BoardingMelee() {
    CShipActor* B = battle ? battle->GetActor(target) : nullptr;
    CShip* sa = Ship();
    CShip* sb = B ? B->Ship() : nullptr;
    if (!B || !sa || !sb) return;
    if (!meleeSoundDone && battle->IsShown()) {
        CViewNotify& view = ViewNotify();
        const uint32_t n = view.SoundVariants(60090);
        if (n > 0)
            meleeSoundDone =
                view.PlayBattleSound(motion.IntX(), motion.IntY() * 22 / 34,
                                     60090 + static_cast<int32_t>(static_cast<uint32_t>(crt::rand()) % n));
    }
    // No blows fall until both ships have their sails below 3.
    if (motion.sails >= 3 || B->motion.sails >= 3) return;
    const uint8_t sideA = OwnSide(), sideB = B->OwnSide();
    // Boarding takes the winner first and the loser second. A ship that has struck is handed over
    // at once unless WantsToCapture holds; then the melee continues and the opponent's hit count
    // gets the mark 255.
    if (flags & ACTOR_SURRENDERED) {
        if (!WantsToCapture(*B, 0)) {
            battle->Boarding(B->actorNo, actorNo);
            return;
        }
        battle->hitCount[sideB] = 255;
    }
    if (B->flags & ACTOR_SURRENDERED) {
        if (!WantsToCapture(*B, 1)) {
            battle->Boarding(actorNo, B->actorNo);
            return;
        }
        battle->hitCount[sideA] = 255;
    }
    // Each man counts once and each hand weapon adds one more, up to one per man. With 20 crew, a
    // captain and 10 weapons, c is 21 and S is 31; experience 2 leaves that unchanged. F is kept
    // at 1 or more because it serves as a divisor below.
    auto fighters = [](const CShip& s, int32_t& c, int32_t& F) {
        const PersonRecord* cap = g_FleetManager.GetPerson(s.captain);
        c = s.crew + (cap ? 1 : 0);
        const int32_t h = s.armedSailors;
        const int32_t S = c <= h ? 2 * c : c + h;
        const int32_t e = EffectiveExperience(s);
        F = ((e + 18) * S + 10) / 20;
        if (cap) F = F * ((cap->skillC * 6) / 17 + 100) / 100;
        if (F <= 0) F = 1;
    };
    int32_t cA, FA, cB, FB;
    fighters(*sa, cA, FA);
    fighters(*sb, cB, FB);
    const bool fast = battle->fastMode != 0;
    // Losses are again in 1/65536 of a man. With both strengths 40, 20 men and a draw of 100, the
    // sum is 100 + 180 = 280 and the loss 1120, so roughly one man in 59 rounds. A fast step
    // counts sixteenfold.
    int64_t lB = ((battle->NextRandom() % 26 + 92) * ((FA * 100) / FB + (cB + FA) * 3) * 40) / 1000;
    int64_t lA = ((battle->NextRandom() % 26 + 92) * ((FB * 100) / FA + (cA + FB) * 3) * 40) / 1000;
    if (fast) {
        lB *= 16;
        lA *= 16;
    }
    // Shares lossCarry with TakeDamage, so fractions left by gunfire count in the melee. The dead
    // are capped at the men present.
    auto takeLoss = [&](CShipActor& who, int64_t l, int32_t c) {
        const uint64_t v = static_cast<uint64_t>(who.lossCarry) + static_cast<uint64_t>(l < 0 ? 0 : l);
        who.lossCarry = static_cast<uint16_t>(v);
        const uint64_t men = v >> 16;
        return static_cast<int32_t>(men > static_cast<uint64_t>(c) ? c : men);
    };
    auto loseWeapons = [&](CShip& s, int32_t lost, int32_t c) {
        for (int32_t i = 0; i < lost && c > 0; ++i) {
            // Each dead man may take a hand weapon with him, with a chance of at most one half: 20
            // men with 10 weapons give 10 in 40.
            const uint32_t limit = static_cast<uint32_t>(c < s.armedSailors ? c : s.armedSailors);
            if (battle->NextRandom() % static_cast<uint32_t>(2 * c) < limit && s.armedSailors)
                --s.armedSailors;
        }
    };
    const int32_t lostB = takeLoss(*B, lB, cB);
    loseWeapons(*sb, lostB, cB);
    // The beaten ship keeps a single man when it is handed to Boarding, and the round ends before
    // this ship's own losses are applied.
    if (cB > 0 && lostB >= cB) {
        sb->crew = 1;
        sb->changeMarks |= SHIPCHG_CREW;
        battle->Boarding(actorNo, B->actorNo);
        return;
    }
    const int32_t lostA = takeLoss(*this, lA, cA);
    loseWeapons(*sa, lostA, cA);
    if (cA > 0 && lostA >= cA) {
        sa->crew = 1;
        sa->changeMarks |= SHIPCHG_CREW;
        // The winner's losses of this round must be booked here, because the return skips the
        // common bookkeeping below.
        if (lostB > 0) {
            sb->changeMarks |= SHIPCHG_CREW;
            sb->crew = static_cast<uint16_t>(sb->crew > lostB ? sb->crew - lostB : 0);
        }
        battle->Boarding(B->actorNo, actorNo);
        return;
    }
    if (lostB > 0) {
        sb->changeMarks |= SHIPCHG_CREW;
        sb->crew = static_cast<uint16_t>(sb->crew > lostB ? sb->crew - lostB : 0);
    }
    if (lostA > 0) {
        sa->changeMarks |= SHIPCHG_CREW;
        sa->crew = static_cast<uint16_t>(sa->crew > lostA ? sa->crew - lostA : 0);
    }
    // A computer ship that is not a pirate strikes when the enemy's men exceed one and a half
    // times its own strength: at strength 20, 31 men suffice and 30 do not. The figures are those
    // from before this round's losses, and at most one of the two ships strikes per round.
    if (battle->computerControlled[side] && 2 * cB > 3 * FA &&
        battle->sideOwner[side] != BATTLE_OWNER_PIRATES)
        flags |= ACTOR_SURRENDERED;
    else if (battle->computerControlled[B->side] && 2 * cA > 3 * FB &&
             battle->sideOwner[B->side] != BATTLE_OWNER_PIRATES)
        B->flags |= ACTOR_SURRENDERED;
}
