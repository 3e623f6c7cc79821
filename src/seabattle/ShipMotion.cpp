/*
 * Moves one ship through a battle step and carries its motion state to and from a save. Step first
 * pulls the speed toward what wind and sails allow and advances the ship along its old heading. If
 * a goal is set, it then derives a wanted heading from the goal's bearing, the wind and the
 * blocked marks, adjusts the sails and passes the heading to TurnTo, which limits the turn. The
 * blocked marks have to be in place before Step and serve that one turn, because Step clears them
 * after TurnTo has read them.
 */
#include "seabattle/ShipMotion.h"

#include <cstring>

#include "commands/ByteStream.h"
#include "fleet/FleetManager.h"
#include "seabattle/BattleMath.h"
#include "seabattle/BattleTable.h"

using battle::Cos;
using battle::Sin;

namespace {
uint8_t StepToward(uint8_t value, uint8_t goal) {
    if (value < goal) return static_cast<uint8_t>(value + 1);
    if (value > goal) return static_cast<uint8_t>(value - 1);
    return value;
}
} // namespace

// The shifts run on unsigned values so that a negative coordinate keeps its bits in 16.16 form.
// Only the high byte of the heading is replaced; its fraction stays.
void CShipMotion::Init(int16_t px, int16_t py, uint8_t headingByte) {
    x = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(px)) << 16);
    y = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(py)) << 16);
    heading = static_cast<uint16_t>((headingByte << 8) | (heading & 0xFF));
    sails = 4;
    orderedHeading = -1;
}

uint8_t CShipMotion::AngleTo(int32_t dx, int32_t dy) {
    return battle::AngleTo(dx, dy);
}

void CShipMotion::Step(uint8_t w, uint8_t s, uint8_t steer, bool fast) {
    CShip* ship = g_FleetManager.GetShip(static_cast<uint16_t>(shipIndex));
    const uint8_t hb = HeadingByte();
    // 1-3: speed toward what wind and sails give.
    uint32_t f = static_cast<uint8_t>(w - hb);
    // Folds the byte difference to 0..128, whichever side the wind is on: wind 10 and heading 250
    // give 16.
    if (f > 128) f = 256 - f;
    const uint32_t shipSpeed = ship ? CBattleTable::ComputeShipSpeed(static_cast<uint16_t>(shipIndex)) : 1;
    int64_t e = static_cast<int64_t>(shipSpeed) * 820;
    // The loss grows with the square of the angle. For shipSpeed 10, e starts at 8200 and becomes
    // 6152 at angle 64 but only 8 at angle 128.
    e = e - (((e >> 4) * f * f) >> 10);
    e = (e * sails) >> 2;
    const int32_t target = static_cast<int32_t>((e * s) / 5);
    const int32_t maxChange = fast ? 6032 : 377;
    if (speed < target)
        speed = speed + maxChange < target ? speed + maxChange : target;
    else if (speed > target)
        speed = speed - maxChange > target ? speed - maxChange : target;
    // 4: the speed the ship list shows.
    if (ship) {
        // Speed 8200 shows as 10 * 64 / 115 = 5. The change mark is set only when this rounded
        // value differs, not on each small change of speed.
        const int32_t v = ((speed / 820) * 64) / 115;
        if (v != ship->currentSpeed) {
            ship->currentSpeed = v;
            ship->changeMarks |= SHIPCHG_SPEED;
        }
    }
    // 5: advance.
    stepX = ((speed >> 8) * Sin(hb)) >> 8;
    stepY = ((-(speed >> 8)) * Cos(hb)) >> 8;
    if (fast) {
        stepX *= 16;
        stepY *= 16;
    }
    x += stepX;
    y += stepY;
    // A negative goalX means no goal: the ship has moved, but heading, sails and blocked stay
    // untouched.
    if (goalX < 0) return;

    const int32_t dx = goalX - IntX(), dy = goalY - IntY();
    uint8_t d = AngleTo(dx, dy);
    const int64_t dist2 = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy;
    const int32_t W = openSeaMap ? 8704 : 4352, H = openSeaMap ? 7684 : 3842;
    // 8: tacking.
    if (steer == 1) {
        const bool nearInside =
            dist2 < 44944 && goalX > 100 && goalX < W - 100 && goalY > 100 && goalY < H - 100;
        if (!nearInside) {
            if (sails < 4) ++sails;
            const uint8_t rel = static_cast<uint8_t>(d - w);
            // Within 32 of the angle opposite w little or no speed is left, so the heading moves
            // just outside that zone, on the side the ship is already on. With w 0, d 120 and
            // heading 200, d becomes 161.
            if (rel >= 96 && rel <= 160)
                d = static_cast<uint8_t>(static_cast<uint8_t>(HeadingByte() - w) < 128 ? w + 95 : w + 161);
        }
    }
    // 9: a blocked heading gives way to the least blocked one nearby.
    if (blocked[d]) {
        const int8_t off = static_cast<int8_t>(static_cast<uint8_t>(HeadingByte() - d));
        // Fallback if no candidate costs less than 255: d shifted by a sixteenth of the way back
        // to the current heading.
        uint8_t best = static_cast<uint8_t>(d + (off >> 4));
        uint32_t least = 255;
        for (int i = 1; i < 128;) {
            const uint8_t up = static_cast<uint8_t>(d + i), down = static_cast<uint8_t>(d - i);
            if (blocked[up] == 0 || blocked[down] == 0) break;
            ++i;
            const uint8_t cu = static_cast<uint8_t>(d + i), cd = static_cast<uint8_t>(d - i);
            if (steer == 1) {
                for (uint8_t c : {cu, cd}) {
                    const uint8_t ang = static_cast<uint8_t>(c - w);
                    if (ang >= 96 && ang <= 160) {
                        // Raises the cost of headings in the slow zone to at least 16 at its edges
                        // and 32 at its middle. An unblocked heading there no longer counts as
                        // clear, and TurnTo sees the raised cost too.
                        const int diff = 128 - ang;
                        const int minimum = 32 - (diff < 0 ? -diff : diff) / 2;
                        if (blocked[c] < minimum) blocked[c] = static_cast<uint8_t>(minimum);
                    }
                }
            }
            // The strict comparison lets the candidate nearer to d win a tie, and the upper one at
            // equal distance.
            if (blocked[cu] < least) {
                least = blocked[cu];
                best = cu;
            }
            if (blocked[cd] < least) {
                least = blocked[cd];
                best = cd;
            }
        }
        d = best;
    }
    // 10: sails by the distance and the turn still needed.
    if (steer == 1 && dist2 < 44944 && goalX > 100 && goalX < 8604 && goalY > 100 && goalY < 7584) {
        if (dist2 < 36) {
            if (sails > 0) --sails;
        } else {
            int32_t a = static_cast<uint8_t>(d - HeadingByte());
            if (a > 128) a = 256 - a;
            // Turns above 64 become negative, for example 100 gives -36, which makes the sails
            // come down below.
            if (a > 64) a = 64 - a;
            const int32_t G = Sin(static_cast<uint8_t>(a)) >> 8;
            if (G == 0) {
                if (sails < 4) ++sails;
            } else if (G < 0 || a < 0) {
                if (sails > 0) --sails;
            } else {
                // 64-bit: dist2 * 256 * 256 / G² does not fit 32 bits for a small G.
                const int64_t v = ((dist2 * 256) / G * 256) / G;
                const uint8_t goal = v >= 44944 ? 4 : v >= 32942 ? 3 : v >= 19881 ? 2 : v >= 7140 ? 1 : 0;
                sails = StepToward(sails, goal);
            }
        }
    }
    TurnTo(d, fast);
    std::memset(blocked, 0, sizeof blocked);
}

void CShipMotion::TurnTo(uint8_t T, bool fast) {
    CShip* ship = g_FleetManager.GetShip(static_cast<uint16_t>(shipIndex));
    const uint32_t type = ship ? (ship->type & 3u) : 0;
    const uint32_t a = (type == 1) ? 230 : (type == 3) ? 205 : 256;
    const uint32_t shipSpeed = ship ? CBattleTable::ComputeShipSpeed(static_cast<uint16_t>(shipIndex)) : 1;
    const uint32_t denom = shipSpeed != 0 ? shipSpeed * 820 : 1;
    // The turn rate runs from a at rest to 2a at a speed of shipSpeed * 820. With a 256 at half
    // that speed, g is 384, then 153 after the next line.
    uint32_t g = static_cast<uint16_t>(a + (a * static_cast<uint32_t>(speed < 0 ? 0 : speed)) / denom);
    g = (g * 400) / 1000;
    if (ship) {
        if (const PersonRecord* cap = g_FleetManager.GetPerson(ship->captain))
            g = g * (cap->skillA + 850u) / 850u;
        if (ship->maxCondition != 0) {
            const int32_t p =
                static_cast<int32_t>((static_cast<int64_t>(ship->condition) * 100) / ship->maxCondition);
            // Poor condition slows the turn: 50 percent leaves 190/200 of the rate, and 30 percent
            // or less leaves 17/20.
            if (p < 60) g = p > 30 ? g * static_cast<uint32_t>(p + 140) / 200 : g * 17 / 20;
        }
    }
    if (fast) g *= 16;
    // Aims at the middle of the angle byte. The 16-bit difference wraps, so a diff below 32768
    // means the shorter way is upward.
    const uint16_t goal = static_cast<uint16_t>(T * 256 + 128);
    const uint16_t diff = static_cast<uint16_t>(goal - heading);
    const uint8_t hb = HeadingByte();
    // Walks upward from one byte to the other, both included, wrapping from 255 to 0. Each byte
    // costs at least 8, so length counts even where nothing is blocked.
    auto arc = [&](uint8_t from, uint8_t to, uint32_t& cost) {
        bool clear = true;
        cost = 0;
        for (uint8_t c = from;; ++c) {
            if (blocked[c]) clear = false;
            cost += blocked[c] > 8 ? blocked[c] : 8;
            if (c == to) break;
        }
        return clear;
    };
    uint32_t shortCost, longCost;
    if (diff < 32768) {
        // Close enough to finish in this step: snapping to the goal prevents overshooting.
        if (diff < g) {
            heading = goal;
            return;
        }
        const bool shortClear = arc(hb, T, shortCost);
        const bool longClear = arc(T, hb, longCost);
        // A clear short way wins. Otherwise the ship turns the long way if that is clear or
        // cheaper. A mark on either end blocks both ways, leaving the choice to cost.
        if (shortClear || (shortCost <= longCost && !longClear))
            heading = static_cast<uint16_t>(heading + g);
        else
            heading = static_cast<uint16_t>(heading - g);
    } else {
        if (65536u - diff < g) {
            heading = goal;
            return;
        }
        // arc only walks upward, so the downward short way is measured from T to hb.
        const bool shortClear = arc(T, hb, shortCost);
        const bool longClear = arc(hb, T, longCost);
        if (shortClear || (shortCost <= longCost && !longClear))
            heading = static_cast<uint16_t>(heading - g);
        else
            heading = static_cast<uint16_t>(heading + g);
    }
}

// The fields add up to the 29 bytes of SHIP_MOTION_SAVE_SIZE, and Load must read them in this same
// order. Goal, blocked and openSeaMap are not written.
void CShipMotion::Save(ByteWriter& out) const {
    out.Put(shipIndex);
    out.Put(static_cast<uint16_t>(x));
    out.Put(static_cast<uint16_t>(static_cast<uint32_t>(x) >> 16));
    out.Put(static_cast<uint16_t>(y));
    out.Put(static_cast<uint16_t>(static_cast<uint32_t>(y) >> 16));
    out.Put(static_cast<uint8_t>(heading));
    out.Put(static_cast<uint8_t>(heading >> 8));
    out.Put(stepX);
    out.Put(stepY);
    out.Put(speed);
    out.Put(orderedHeading);
    out.Put(sails);
}

void CShipMotion::Load(ByteReader& in) {
    in.Get(shipIndex);
    uint16_t lo = in.Read<uint16_t>(), hi = in.Read<uint16_t>();
    x = static_cast<int32_t>((static_cast<uint32_t>(hi) << 16) | lo);
    lo = in.Read<uint16_t>();
    hi = in.Read<uint16_t>();
    y = static_cast<int32_t>((static_cast<uint32_t>(hi) << 16) | lo);
    const uint8_t frac = in.Read<uint8_t>(), hb = in.Read<uint8_t>();
    heading = static_cast<uint16_t>((hb << 8) | frac);
    in.Get(stepX);
    in.Get(stepY);
    in.Get(speed);
    in.Get(orderedHeading);
    in.Get(sails);
    // Four is full sail in Step's speed formula, so a larger loaded value is cut down.
    if (sails > 4) sails = 4;
}
