// Contact of collision objects in a battle: ramming, grappling, shots reaching hulls, running
// onto obstacles, blocked headings near things to avoid, and the settling of a boarding.
#include <algorithm>
#include <cstring>

#include "commands/GameCommand.h"
#include "commands/Session.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "fleet/FleetManager.h"
#include "fleet/PirateNest.h"
#include "seabattle/BattleMath.h"
#include "seabattle/BattleTable.h"
#include "seabattle/Projectile.h"
#include "seabattle/SeaBattle.h"
#include "seabattle/ShipActor.h"
#include "world/Goods.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/ViewNotify.h"
#include "world/World.h"

using battle::AngleTo;
using battle::Cos;
using battle::ISqrt;
using battle::Sin;

namespace {
// Corners are in the ship's own frame, x to starboard and y towards the stern, so the bow is
// corner 1 at negative y. Edge k runs from corner k to corner (k + 1) % 5: 0 and 1 are the port
// and starboard bow, 2 the starboard side, 3 the stern, 4 the port side. Ram and ShotHitCode
// depend on this numbering.
const int32_t kHullOutline[4][5][2] = {
    {{-19, -31}, {0, -55}, {19, -31}, {19, 47}, {-19, 47}},
    {{-21, -36}, {0, -66}, {21, -36}, {19, 55}, {-19, 55}},
    {{-25, -14}, {0, -54}, {25, -14}, {19, 67}, {-19, 67}},
    {{-22, -25}, {0, -67}, {22, -25}, {19, 81}, {-19, 81}},
};
// Must match kHullOutline: for type 0 the corners span y from -55 to 47, which gives 102. Ram
// divides by these values, so none may be 0.
const int32_t kHullLength[4] = {102, 121, 121, 148};
// Widest span in x of the same outline, for example -21 to 21 for type 1, which gives 42.
const int32_t kHullWidth[4] = {38, 42, 50, 44};
// Direction pointing from each edge into the hull, relative to the heading, with 256 steps to the
// circle. A hit on the stern (edge 3) pushes at 0, straight ahead; one on the starboard side
// pushes at about 192, to port.
const uint8_t kEdgePushAngle[4][5] = {
    {103, 153, 192, 0, 64},
    {105, 151, 193, 0, 63},
    {107, 149, 195, 0, 61},
    {110, 146, 193, 0, 63},
};
// Names the ship that was boarded, in the text shown when the local player is the boarder.
const char* const kBoarderType[4] = {"the snaikka", "the crayer", "the cog", "the hulk"};
// Names the ship that did the boarding, in the text shown when the local player's ship was
// boarded.
const char* const kBoardedType[4] = {"the snaikke", "the crayer", "the cog", "the hulk"};

// Twice the signed area of the triangle spanned by the two vectors; 0 means they are parallel or
// one has no length. 64 bits hold products of map coordinates that would overflow 32.
int64_t Cross(int64_t px, int64_t py, int64_t qx, int64_t qy) {
    return px * qy - py * qx;
}

// Segment E1->E2 against F1->F2. Returns the parameter along E as num/den when both
// parameters lie within 0..1; `needPositive` asks for a positive denominator along E.
bool CrossSegments(int32_t e1x, int32_t e1y, int32_t e2x, int32_t e2y, int32_t f1x, int32_t f1y, int32_t f2x,
                   int32_t f2y, bool needPositive, int64_t& num, int64_t& den) {
    const int64_t dAx = e2x - e1x, dAy = e2y - e1y;
    const int64_t q1x = f1x - e1x, q1y = f1y - e1y, q2x = f2x - e1x, q2y = f2y - e1y;
    const int64_t eBx = q2x - q1x, eBy = q2y - q1y;
    // First the parameter along F. For E (0,0)->(10,0) and F (4,-2)->(4,2) this gives -20 / -40,
    // turned to 20 / 40, so E's line meets F halfway.
    int64_t num1 = Cross(dAx, dAy, q1x, q1y), den1 = Cross(dAx, dAy, q1x - q2x, q1y - q2y);
    // Making the denominator positive lets the range test below work on plain integers, without a
    // division.
    if (den1 < 0) {
        num1 = -num1;
        den1 = -den1;
    }
    // For parallel lines den1 is 0, so this passes just when num1 is 0 as well, which means that
    // both segments lie on one line.
    if (num1 < 0 || num1 > den1) return false;
    // Now the parameter along E. In the same example it is 16 / 40, the point at x = 4.
    num = Cross(q1x, q1y, eBx, eBy);
    den = Cross(dAx, dAy, eBx, eBy);
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // The sign is already settled here, so this rejects exactly den == 0. Callers that divide by
    // den have to ask for it.
    if (needPositive && den <= 0) return false;
    return num >= 0 && num <= den;
}

// Building a std::string from a null pointer is undefined, so a missing name becomes empty text.
std::string Txt(const char* s) {
    return s ? s : "";
}

std::string ShipName(const CShip& s) {
    // The length is bounded by the field, so a name that fills it without a terminating zero is
    // still read correctly.
    return std::string(s.name, strnlen(s.name, SHIP_NAME_SIZE));
}
} // namespace

uint32_t CSeaBattle::NextRandom() {
    return battle::NextRandom(random);
}

// Finds an empty slot but does not claim it: until the caller stores a projectile there, a second
// call returns the same index.
uint16_t CSeaBattle::AllocShotSlot() {
    for (uint32_t i = 0; i < projectiles.size(); ++i)
        if (!projectiles[i]) return static_cast<uint16_t>(i);
    // The new size stays at or below 65535, so every index fits 16 bits and differs from the value
    // 0xFFFF.
    if (projectiles.size() + 32 > 0xFFFF) return SCENE_NONE;
    const uint16_t first = static_cast<uint16_t>(projectiles.size());
    // projectileUsed gets one entry per block of 32 slots, so it has to grow together with the
    // slots. With 64 full slots, the array becomes 96 long and slot 64 is returned.
    projectileUsed.push_back(0);
    projectiles.resize(projectiles.size() + 32);
    return first;
}

// Turns the outline by the heading and moves it to the actor's position. A missing actor yields a
// type 0 hull at the origin with heading 0, so callers check the actor first where that matters.
void CSeaBattle::HullOutline(uint16_t actor, int32_t vx[5], int32_t vy[5]) const {
    const CShipActor* a = GetActor(actor);
    const CShip* ship = a ? a->Ship() : nullptr;
    const uint32_t t = ship ? ship->type & 3 : 0;
    const uint8_t h = a ? a->motion.HeadingByte() : 0;
    // Sine and cosine are scaled by 65536, which the shift by 16 below removes. At heading 64 the
    // type 0 bow (0, -55) lands at (X + 55, Y), so headings grow clockwise from negative y.
    const int64_t c = Cos(h), s = Sin(h);
    const int32_t X = a ? a->motion.IntX() : 0, Y = a ? a->motion.IntY() : 0;
    for (int i = 0; i < 5; ++i) {
        const int64_t px = kHullOutline[t][i][0], py = kHullOutline[t][i][1];
        vx[i] = X + static_cast<int32_t>((c * px - s * py) >> 16);
        vy[i] = Y + static_cast<int32_t>((c * py + s * px) >> 16);
    }
}

// Tests all 25 edge pairs and returns the average of the crossing points as the place of contact.
// Without a crossing it returns false and leaves x and y untouched; that is also the case when one
// hull lies wholly inside the other.
bool CSeaBattle::HullIntersection(uint16_t a, uint16_t b, int32_t& x, int32_t& y) const {
    int32_t ax[5], ay[5], bx[5], by[5];
    HullOutline(a, ax, ay);
    HullOutline(b, bx, by);
    int64_t sx = 0, sy = 0, count = 0;
    for (int i = 0; i < 5; ++i) {
        const int p = (i + 4) % 5;
        for (int j = 0; j < 5; ++j) {
            const int q = (j + 4) % 5;
            int64_t num, den;
            // A positive denominator is demanded because the sums below divide by it; edges that
            // run parallel add no point.
            if (!CrossSegments(ax[p], ay[p], ax[i], ay[i], bx[q], by[q], bx[j], by[j], true, num, den))
                continue;
            sx += ax[p] + (static_cast<int64_t>(ax[i] - ax[p]) * num / den);
            sy += ay[p] + (static_cast<int64_t>(ay[i] - ay[p]) * num / den);
            ++count;
        }
    }
    if (!count) return false;
    x = static_cast<int32_t>(sx / count);
    y = static_cast<int32_t>(sy / count);
    return true;
}

// Finds where the line from (x0, y0) to (x1, y1) first enters the outline, and which edge it meets
// there. x, y and edge are filled in even when the result is false, and Ram relies on that because
// it ignores the result.
bool CSeaBattle::HullCrossing(uint16_t ship, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t& x,
                              int32_t& y, uint8_t& edge) const {
    int32_t vx[5], vy[5];
    HullOutline(ship, vx, vy);
    int64_t best = -1;
    for (int k = 0; k < 5; ++k) {
        const int n = (k + 1) % 5;
        int64_t num, den;
        if (!CrossSegments(x0, y0, x1, y1, vx[k], vy[k], vx[n], vy[n], true, num, den)) continue;
        // Position along the line in 256ths, from 0 to 256. The smallest one is nearest to the
        // starting point; on a tie the lower edge number stays.
        const int64_t s = (num << 8) / den;
        if (best < 0 || s < best) {
            best = s;
            edge = static_cast<uint8_t>(k);
        }
    }
    if (best < 0) {
        // No edge between the centre and the contact: the edge whose middle lies nearest the
        // contact answers for it.
        x = x1;
        y = y1;
        int64_t nearest = INT64_MAX;
        for (int k = 0; k < 5; ++k) {
            const int n = (k + 1) % 5;
            // Compares squared distances from the edge middles, which order the same way as the
            // distances and need no root.
            const int64_t mx = (vx[k] + vx[n]) / 2 - x1, my = (vy[k] + vy[n]) / 2 - y1;
            if (mx * mx + my * my < nearest) {
                nearest = mx * mx + my * my;
                edge = static_cast<uint8_t>(k);
            }
        }
        return false;
    }
    x = x0 + static_cast<int32_t>((static_cast<int64_t>(x1 - x0) * best) >> 8);
    y = y0 + static_cast<int32_t>((static_cast<int64_t>(y1 - y0) * best) >> 8);
    return true;
}

// Tests the shot's next stretch of path against the hull. 0 means no hit; the stern or port side
// sets bit 1, either bow edge sets bit 2, and the starboard side sets both. A path through the
// port side and a bow edge therefore also gives 3.
uint8_t CSeaBattle::ShotHitCode(uint16_t shot, uint16_t actor) const {
    if (shot >= projectiles.size() || !projectiles[shot]) return 0;
    const CProjectile& p = *projectiles[shot];
    // Rounds a 16.16 velocity away from zero, so the tested path is never shorter than the
    // movement: 1.5 becomes 2 and -1.5 becomes -3. Zero stays 0.
    auto comp = [](int32_t v) { return (v >> 16) + (v > 0 ? 1 : v < 0 ? -1 : 0); };
    // In fast mode the path looks 16 steps ahead, otherwise a quick shot could pass over a hull
    // between two tests.
    const int32_t m = fastMode ? 16 : 1;
    const int32_t px = p.posX >> 16, py = p.posY >> 16;
    const int32_t qx = px + comp(p.velX) * m, qy = py + comp(p.velY) * m;
    int32_t vx[5], vy[5];
    HullOutline(actor, vx, vy);
    uint8_t code = 0;
    for (int k : {4, 0, 1, 2, 3}) {
        const int n = (k + 1) % 5;
        int64_t num, den;
        // Parallel lines are admitted here, as nothing divides by den; a shot flying exactly along
        // an edge's line can count as a hit.
        if (!CrossSegments(px, py, qx, qy, vx[k], vy[k], vx[n], vy[n], false, num, den)) continue;
        if (k == 4 || k == 3)
            code |= 1;
        else if (k == 0 || k == 1)
            code |= 2;
        else
            code = 3;
    }
    return code;
}

// Treats the object's box as a circle: the radius is half its x extent, and the y extent serves
// just to find the centre. An actor exactly on the rim is outside.
bool CSeaBattle::InsideCircle(uint16_t obj, uint16_t actor) const {
    const CShipActor* a = GetActor(actor);
    if (!a || obj >= collCapacity) return false;
    // The low and high ends of object n are stored side by side, at 2n and 2n + 1.
    const int64_t xlo = xEnds[2 * obj], xhi = xEnds[2 * obj + 1], ylo = yEnds[2 * obj],
                  yhi = yEnds[2 * obj + 1];
    const int64_t cx = (xlo + xhi) / 2, cy = (ylo + yhi) / 2, r = (xhi - xlo) / 2;
    const int64_t dx = a->motion.IntX() - cx, dy = a->motion.IntY() - cy;
    return dx * dx + dy * dy < r * r;
}

// Enters in the ship's blocked table how strongly each of the 256 headings leads towards an
// object. The values form a fan around the object's bearing, strongest in the middle and falling
// to 0 at its rim. A weight of 0 selects a default by kind.
void CSeaBattle::MarkBlocked(uint16_t obj, uint16_t actor, int32_t margin, int32_t reach, uint8_t weight) {
    CShipActor* a = GetActor(actor);
    if (!a || obj >= collCapacity) return;
    const int32_t xlo = xEnds[2 * obj], xhi = xEnds[2 * obj + 1], ylo = yEnds[2 * obj],
                  yhi = yEnds[2 * obj + 1];
    // The radius to stay clear of: the box's half width less reach, plus margin. A box 500 wide
    // with margin 40 and reach 200 gives 250 + 40 - 200 = 90.
    const int32_t R = (xhi - xlo) / 2 + margin - reach;
    const int32_t dx = (xlo + xhi) / 2 - a->motion.IntX(), dy = (ylo + yhi) / 2 - a->motion.IntY();
    const uint8_t bearing = AngleTo(dx, dy);
    const int64_t d2 = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy;
    // On the very centre there is no bearing to block.
    if (d2 == 0) return;
    const int32_t d = static_cast<int32_t>(ISqrt(static_cast<uint64_t>(d2)));
    const uint8_t kind = collKind[obj];
    // With an explicit weight, which onCollision passes for ships of the own side, a ship further
    // off than twice the radius is ignored.
    if (weight && kind == COLL_RANGE && d > 2 * R) return;
    int32_t w;
    if (R < d) {
        // Half the angle under which the circle is seen: R over the length of the tangent. With R
        // = 90 and d = 150 the tangent is 120, the ratio 0.75 and the fan about 26 steps to each
        // side.
        const int64_t rest = d2 - static_cast<int64_t>(R) * R;
        const int64_t root = rest > 0 ? ISqrt(static_cast<uint64_t>(rest)) : 1;
        w = R <= 0 ? 0
                   : battle::ArcTangentOfRatio(static_cast<int32_t>((static_cast<int64_t>(R) << 16) / root));
    } else {
        // Inside the circle the fan starts at a quarter turn to each side, which is where the
        // tangent case ends, and widens with depth until 128 covers the whole circle.
        w = std::min(R - d + 64, 128);
    }
    int32_t wt = weight;
    if (wt == 0) wt = kind == COLL_DAMAGING_MARGIN ? 64 : kind == COLL_SLOWING_MARGIN ? 32 : 128;
    if (w <= 0) {
        // A fan of no width: only the bearing itself.
        a->motion.blocked[bearing] = std::max<uint8_t>(a->motion.blocked[bearing], static_cast<uint8_t>(wt));
        return;
    }
    // Lowers level evenly from wt to 0 across w steps in whole numbers, carrying the remainder in
    // acc. With wt = 32 and w = 64 it drops by one every second step and reaches 0 at k = 64.
    int32_t level = wt, acc = 0;
    for (int32_t k = 0; k <= w; ++k) {
        acc += wt;
        while (acc > w) {
            --level;
            acc -= w;
        }
        if (level <= 0) break;
        // The byte casts wrap, so a bearing of 250 plus 10 is heading 4. Where fans of several
        // objects overlap, the strongest value stays; they are not added.
        for (uint8_t dir : {static_cast<uint8_t>(bearing + k), static_cast<uint8_t>(bearing - k)})
            if (a->motion.blocked[dir] < level) a->motion.blocked[dir] = static_cast<uint8_t>(level);
    }
}

// Handles one touching pair in which objA must be a hull; what happens depends on the kind of
// objB. In fast mode the obstacle and ramming effects are four times as strong as in a normal
// step, by smaller shifts and divisors.
void CSeaBattle::onCollision(uint16_t objA, uint16_t objB) {
    if (objA >= collCapacity || objB >= collCapacity || collKind[objA] != COLL_HULL) return;
    const uint16_t a = collOwner[objA];
    CShipActor* A = GetActor(a);
    if (!A || (A->flags & ACTOR_GONE)) return;
    const bool fast = fastMode != 0;
    const uint16_t b = collOwner[objB];
    switch (collKind[objB]) {
    case COLL_HULL: {
        CShipActor* B = GetActor(b);
        if (!B || b == a) return;
        // Ships of one side push each other off but never grapple.
        if (SideOf(*A) == SideOf(*B)) {
            Ram(a, b);
        } else if (a < b) {
            // A ship that is already grappled is not drawn into a second fight; the hulls just
            // collide.
            if ((A->flags | B->flags) & ACTOR_GRAPPLED)
                Ram(a, b);
            else
                Engage(a, b);
        }
        return;
    }
    case COLL_SHOT: {
        // For a shot, the owner number is a slot in projectiles, not an actor.
        const uint8_t code = ShotHitCode(b, a);
        if (code && b < projectiles.size() && projectiles[b]) projectiles[b]->Hit(a, code);
        return;
    }
    case COLL_DAMAGING:
    case COLL_SLOWING: {
        uint8_t n = 0;
        bool gotNormal = false;
        const bool damaging = collKind[objB] == COLL_DAMAGING;
        if (!ObstacleHit(objB, a, damaging ? &n : nullptr, &gotNormal)) return;
        CShipMotion& m = A->motion;
        if (damaging) {
            // Damage follows the speed at impact, so it has to come before the braking further
            // down.
            A->TakeDamage(m.speed >> 10, 0, 0);
            // A ship already inside the obstacle's core backs out the way it came.
            if (!gotNormal) n = static_cast<uint8_t>(m.HeadingByte() + 128);
            // Pushes the ship along n in proportion to its speed: x with the sine and y against
            // the cosine, the same convention as the headings.
            const int s = fast ? 10 : 12;
            m.x += static_cast<int32_t>((static_cast<int64_t>(Sin(n)) * (m.speed >> 4)) >> s);
            m.y -= static_cast<int32_t>((static_cast<int64_t>(Cos(n)) * (m.speed >> 4)) >> s);
            // The angle between the heading and the direction straight into the obstacle. With n =
            // 0 and heading 148 it is 20, so the ship turns clockwise to 150, away from the
            // obstacle. Head-on (0) or already turned away (64 to 192) it keeps its heading; the
            // backing-out case always gives 0.
            const uint8_t d = static_cast<uint8_t>(m.HeadingByte() - n + 128);
            const uint16_t turn = static_cast<uint16_t>((fast ? 8 : 2) << 8);
            if (d >= 1 && d <= 63)
                m.heading = static_cast<uint16_t>(m.heading + turn);
            else if (d >= 193)
                m.heading = static_cast<uint16_t>(m.heading - turn);
        }
        m.speed -= fast ? (m.speed >> 4) : (m.speed >> 6);
        if (IsShown()) ViewNotify().BattleSound(damaging ? 60070 : 60080, m.IntX(), m.IntY() * 22 / 34);
        return;
    }
    case COLL_DAMAGING_MARGIN:
    case COLL_SLOWING_MARGIN:
        // A ship that has no target, does not flee and belongs to a side without computer control
        // gets no blocked headings while the battle runs.
        if (A->target == 0xFFFF && !computerControlled[A->side] && !over && !(A->flags & ACTOR_FLEEING))
            return;
        if (InsideCircle(objB, a)) MarkBlocked(objB, a, 40, 200, 0);
        return;
    case COLL_RANGE: {
        if (b == a) return;
        if (A->target == 0xFFFF && !computerControlled[A->side] && !over && !(A->flags & ACTOR_FLEEING))
            return;
        CShipActor* B = GetActor(b);
        if (!B) return;
        const bool friendShip = SideOf(*A) == SideOf(*B);
        // An enemy this ship can engage must stay approachable, so its heading is not blocked.
        if (!friendShip && A->CanEngage(*B, 0)) return;
        // Own ships get a small berth and the weak weight 32; an enemy that cannot be engaged gets
        // the wide margin and, through 0, the default of 128.
        if (InsideCircle(objB, a)) MarkBlocked(objB, a, friendShip ? 40 : 180, 360, friendShip ? 32 : 0);
        return;
    }
    default:
        return;
    }
}

// Pushes two overlapping ships apart, turns them and brakes whichever is struck ahead of its
// centre. It returns whether they touched. The lower actor index must come first; in the other
// order nothing happens, so a pair reported both ways is handled once.
bool CSeaBattle::Ram(uint16_t a, uint16_t b) {
    if (b <= a) return false;
    CShipActor* A = GetActor(a);
    CShipActor* B = GetActor(b);
    if (!A || !B) return false;
    const bool fast = fastMode != 0;
    const int32_t ax = A->motion.IntX(), ay = A->motion.IntY(), bx = B->motion.IntX(), by = B->motion.IntY();
    const int64_t d2 = static_cast<int64_t>(ax - bx) * (ax - bx) + static_cast<int64_t>(ay - by) * (ay - by);
    if (d2 < 100) {
        const int32_t d = static_cast<int32_t>(ISqrt(static_cast<uint64_t>(d2)));
        if (d != 0) {
            // Centres almost on top of each other: push both apart along the line between them.
            const int32_t ox = (bx - ax) * (11 - d) / d, oy = (by - ay) * (11 - d) / d;
            // Whole units become 16.16 positions; the shift is done unsigned because the offset
            // may be negative.
            A->motion.x -= static_cast<int32_t>(static_cast<uint32_t>(ox) << 16);
            A->motion.y -= static_cast<int32_t>(static_cast<uint32_t>(oy) << 16);
            B->motion.x += static_cast<int32_t>(static_cast<uint32_t>(ox) << 16);
            B->motion.y += static_cast<int32_t>(static_cast<uint32_t>(oy) << 16);
            return true;
        }
    }
    int32_t cx, cy;
    if (!HullIntersection(a, b, cx, cy)) return false;
    int32_t hx[2], hy[2];
    uint8_t edge[2] = {0, 0};
    // For each hull, the line from the other ship's centre to the contact shows which of its edges
    // was struck. Both are found before either ship is moved.
    HullCrossing(a, bx, by, cx, cy, hx[0], hy[0], edge[0]);
    HullCrossing(b, ax, ay, cx, cy, hx[1], hy[1], edge[1]);
    if (IsShown()) ViewNotify().BattleSound(60060, cx, cy * 22 / 34);
    uint16_t newHeading[2];
    CShipActor* S[2] = {A, B};
    for (int i = 0; i < 2; ++i) {
        CShipMotion& m = S[i]->motion;
        const CShip* ship = S[i]->Ship();
        const uint32_t t = ship ? ship->type & 3 : 0;
        const uint8_t h = m.HeadingByte();
        const int64_t c = Cos(h), s = Sin(h);
        const int64_t rx = hx[i] - m.IntX(), ry = hy[i] - m.IntY();
        // The contact point in the ship's own frame: u is negative ahead of the centre, v positive
        // to starboard.
        const int32_t u = static_cast<int32_t>((c * ry - s * rx) >> 16);
        const int32_t v = static_cast<int32_t>((s * ry + c * rx) >> 16);
        const uint8_t bearing = AngleTo(-v, -u);
        const uint8_t e = kEdgePushAngle[t][edge[i] % 5];
        // delta is the angle between the line from contact to centre and the push direction of the
        // edge; n is that push as a heading on the map.
        const uint8_t delta = static_cast<uint8_t>(bearing - e), n = static_cast<uint8_t>(h + e);
        const int32_t cd = Cos(delta);
        const int k = fast ? 11 : 13;
        if (cd > 0) {
            // Both factors are halved first, so that their product of at most 2^30 fits 32 bits. A
            // square hit moves the ship 2 units, or 8 in fast mode.
            m.x += ((Sin(n) >> 1) * (cd >> 1)) >> k;
            m.y -= ((Cos(n) >> 1) * (cd >> 1)) >> k;
        }
        int32_t turn = Sin(delta);
        // A blow on the port bow may turn the ship to starboard only, and one on the starboard bow
        // to port only, so the bow never swings into the other ship.
        if ((edge[i] == 0 && turn < 0) || (edge[i] == 1 && turn > 0)) turn = 0;
        newHeading[i] = static_cast<uint16_t>(m.heading + (fast ? turn >> 4 : turn >> 6));
        if (u < 0) {
            const int64_t f = fast ? 2 : 8;
            // u is negative here, so this takes speed away, more the further forward the contact
            // lies. For type 0 with u = -51 and v = 0 the loss is 1/16 of the speed, or 1/4 in
            // fast mode.
            m.speed += static_cast<int32_t>(static_cast<int64_t>(kHullWidth[t] - v) * m.speed * u /
                                            (static_cast<int64_t>(kHullLength[t]) * kHullWidth[t] * f));
            // Takes the ship's step back as well, so it does not press on into the other hull.
            m.x -= m.stepX;
            m.y -= m.stepY;
        }
    }
    A->motion.heading = newHeading[0];
    B->motion.heading = newHeading[1];
    return true;
}

// Collides two enemy ships and locks them in a grapple when at least one wants the other. The
// ramming happens in any case, even after the battle is over. Boarding later releases the grapple.
void CSeaBattle::Engage(uint16_t a, uint16_t b) {
    const bool touching = Ram(a, b);
    CShipActor* A = GetActor(a);
    CShipActor* B = GetActor(b);
    if (!A || !B) return;
    // In fast mode a surrendered ship can be taken without the outlines crossing.
    if (!touching && !(fastMode && ((A->flags | B->flags) & ACTOR_SURRENDERED))) return;
    if (over) return;
    const CShip* sa = A->Ship();
    const CShip* sb = B->Ship();
    if (!sa || !sb) return;
    // An enemy is worth grappling if it is to be captured, still carries load or has not been
    // plundered yet; an empty, plundered ship is left alone.
    const bool wantsA =
        A->CanEngage(*B, 0) && (A->WantsToCapture(*B, 0) || sb->load > 0 || !(B->flags & ACTOR_PLUNDERED));
    const bool wantsB =
        B->CanEngage(*A, 0) && (B->WantsToCapture(*A, 0) || sa->load > 0 || !(A->flags & ACTOR_PLUNDERED));
    if (!wantsA && !wantsB) return;
    A->flags |= ACTOR_GRAPPLED;
    B->flags |= ACTOR_GRAPPLED;
    A->target = b;
    B->target = a;
    // The two values differ, so just one ship of the pair starts with its melee sound outstanding.
    A->meleeSoundDone = 0;
    B->meleeSoundDone = 1;
}

namespace {
constexpr int32_t kPrivateerSharePercent = 65;
// Also keeps the share within the 16 bits the letter has for it. It is reached at a plunder of
// about 92,308.
constexpr int32_t kPrivateerShareCap = 60000;
constexpr int32_t kNestGrowsFrom = 5000;
} // namespace

// Pays the backer of raider shipA for goods worth value taken from shipB, and may let the raiders'
// nest grow. The backer is the formerOwner of the convoy's leading ship, and that ship needs a
// captain.
void SharePlunder(uint16_t shipA, uint16_t shipB, float value) {
    CFleetManager& fm = g_FleetManager;
    CShip* sa = fm.GetShip(shipA);
    const CShip* sb = fm.GetShip(shipB);
    if (!sa || !sb) return;
    // The merchant who commissioned the raiding convoy's leader takes his share.
    const CConvoy* c = fm.GetConvoy(sa->convoy);
    const CShip* leader = c ? fm.GetShip(c->leader) : nullptr;
    const PersonRecord* captain = leader ? fm.GetPerson(leader->captain) : nullptr;
    CMerchant* P = captain && leader->formerOwner < g_World.merchantCount
                       ? g_World.GetMerchant(leader->formerOwner)
                       : nullptr;
    // Limited before the conversion, because a float beyond the int32 range has no defined result.
    int32_t step = static_cast<int32_t>(std::min(value, 2.0e9f));
    if (P) {
        const int32_t share =
            std::min<int32_t>(static_cast<int32_t>(static_cast<double>(value) * kPrivateerSharePercent / 100),
                              kPrivateerShareCap);
        // With a backer, the nest is measured by his share instead of the full value: a plunder of
        // 8000 gives 5200 and counts, one of 7000 gives 4550 and does not.
        step = share;
        P->cash = static_cast<int32_t>(std::min<int64_t>(int64_t{P->cash} + share, INT32_MAX));
        P->totalMiscIncome =
            static_cast<int32_t>(std::min<int64_t>(int64_t{P->totalMiscIncome} + share, INT32_MAX));
        // The standing rises by 65 whatever the share, even if it is 0; the letter needs a share
        // above 0.
        P->standingAdjust = static_cast<int16_t>(std::min<int32_t>(P->standingAdjust + 65, INT16_MAX));
        if (share > 0) {
            PlayerMessage letter;
            letter.type = BRIEFSINN_PIRAT_ZAHLT_ANTEIL;
            letter.subject = P->homeTown;
            letter.SetU8(8, captain->firstName);
            letter.SetU8(9, static_cast<uint8_t>(captain->familyName | 0x80));
            if (const CMerchant* owner =
                    sb->owner < g_World.merchantCount ? g_World.GetMerchant(sb->owner) : nullptr) {
                letter.SetU8(10, owner->firstName);
                letter.SetU8(11, owner->familyName);
            } else {
                // With no merchant owner to name, the two bytes are filled from the ship numbers.
                letter.SetU8(10, static_cast<uint8_t>(shipA % 64));
                letter.SetU8(11, static_cast<uint8_t>(shipB % 64));
            }
            letter.SetU16(12, static_cast<uint16_t>(share));
            // Ship type in the low two bits, name index above them: type 2 with name 5 gives 22.
            letter.SetU16(14, static_cast<uint16_t>((sb->type & 3) + 4 * leader->nameIndex));
            g_MessageQueue.Post(leader->formerOwner, letter);
        }
    }
    // A rich plunder lets the raiders' nest grow.
    // Only a pirate ship of a nest counts: a merchant's ship, whose slot byte is 0, or the
    // fallback to the first nest would let any plunderer feed one.
    const uint8_t slot = sa->attackSlot;
    if (step >= kNestGrowsFrom && sa->owner >= g_World.merchantCount && slot < PIRATE_NEST_SLOTS &&
        fm.townAttacks[slot])
        fm.townAttacks[slot]->Grow();
}

// Settles a won boarding: the boarded ship either changes sides or gives up sailors and goods. The
// news and text box come first, because they need the owner, captain and side that the capture
// overwrites.
void CSeaBattle::Boarding(uint16_t boarder, uint16_t boarded) {
    CShipActor* A = GetActor(boarder);
    CShipActor* B = GetActor(boarded);
    CShip* sa = A ? A->Ship() : nullptr;
    CShip* sb = B ? B->Ship() : nullptr;
    if (!sa || !sb) return;
    const bool capture = A->WantsToCapture(*B, 1);
    const uint16_t shipA = static_cast<uint16_t>(A->motion.shipIndex),
                   shipB = static_cast<uint16_t>(B->motion.shipIndex);
    const PersonRecord* pirate = g_FleetManager.GetPerson(sb->captain);
    if (sb->owner == MERCHANT_NONE && capture && pirate) {
        const uint8_t m = sa->owner;
        const CMerchant* M = g_World.GetMerchant(m);
        if (M) {
            PlayerMessage news;
            news.type = BRIEFSINN_SEESCHLACHTINFO;
            news.subject = M->homeTown;
            news.SetU8(8, M->male);
            news.SetU8(9, M->GetRank());
            news.SetU8(10, M->homeTown < MERCHANT_TOWNS ? M->careerStage[M->homeTown] : 0);
            news.SetU8(11, M->firstName);
            news.SetU8(12, M->familyName);
            news.SetU8(13, pirate->firstName);
            news.SetU8(14, pirate->familyName);
            g_MessageQueue.Post(-2, news);
            PlayerMessage kill;
            kill.type = BRIEFSINN_PIRATENKILL;
            kill.subject = 0;
            kill.SetU16(8, static_cast<uint16_t>(pirate->firstName * 256 + pirate->familyName));
            kill.SetU16(10, sb->captain);
            kill.SetU16(12, shipB);
            g_MessageQueue.Post(m, kill);
        }
    }
    A->wantedSails = 0;
    B->wantedSails = 0;
    // Finish tests for kind 2 and then opens no box of its own, so the one built here is not
    // replaced.
    lastEventActor = boarded;
    lastEventKind = 2;

    // The box for the local player, told from his side of the fight.
    const uint16_t local = g_Session.localMerchantIndex;
    // A ship's side field indexes sideOwner, while SideOf gives the battle side that convoy and
    // pirateSides use.
    const bool boarderIsLocal = sideOwner[A->side] == local, boardedIsLocal = sideOwner[B->side] == local;
    if (boarderIsLocal || boardedIsLocal) {
        const CShipActor* X = boarderIsLocal ? B : A;
        const uint8_t xs = SideOf(*X);
        std::string phrase;
        if (!(pirateSides & (1u << xs))) {
            phrase =
                "of " + MerchantFirstName(sideOwner[X->side]) + " " + MerchantFamilyName(sideOwner[X->side]);
        } else {
            const CConvoy* cv = g_FleetManager.GetConvoy(convoy[xs]);
            const CShip* leader = cv ? g_FleetManager.GetShip(cv->leader) : nullptr;
            const bool known = (sideOwner[X->side] == BATTLE_OWNER_PIRATES && leader &&
                                leader->condition > 0 && g_FleetManager.GetPerson(leader->captain)) ||
                               IsTownBattle();
            phrase = known ? "of the pirate " + Txt(g_NameLists.GetFirstName(pirateFirstName)) + " " +
                                 Txt(g_NameLists.GetFamilyName(pirateFamilyName))
                           : "of the unknown pirate";
        }
        const std::string heading = capture ? "Boarding battle" : "Seizure";
        std::string body;
        if (boarderIsLocal)
            body = "The crew of the \"" + ShipName(*sa) + "\"" +
                   (capture ? " has captured " : " has plundered ") + kBoarderType[sb->type & 3] + " \"" +
                   ShipName(*sb) + "\" " + phrase + ".";
        else
            body = "Your ship \"" + ShipName(*sb) + "\"" +
                   (capture ? " lost the boarding fight against " : " was plundered by ") +
                   kBoardedType[sa->type & 3] + " \"" + ShipName(*sa) + "\" " + phrase + ".";
        infoText = "\\c\\f3_" + heading + "\n\n\\l\\f1_" + body;
        const uint8_t localSide = boarderIsLocal ? A->side : B->side;
        if (!computerControlled[localSide]) {
            infoBox = BattleTextBox{};
            infoBox.text = infoText;
            OpenBox();
        }
    }
    for (CShipActor* s : {A, B}) {
        s->flags &= ~ACTOR_GRAPPLED;
        s->target = 0xFFFF;
        // Ordering the present heading and dropping the goal keeps either ship from resuming the
        // course it had before the grapple.
        s->motion.orderedHeading = s->motion.HeadingByte();
        s->motion.goalX = -1;
    }
    // Has to be read before B->side changes below; afterwards both would be the same side and the
    // lists would not be corrected.
    const uint8_t sideA = SideOf(*A), sideB = SideOf(*B);
    if (capture) {
        sb->crew = 0;
        B->side = A->side;
        B->flags &= ~(ACTOR_SURRENDERED | ACTOR_FLEEING);
        GameCommand take = command_detail::Make(CMD_CAPTURE_SHIP, shipA, shipB);
        take.Execute();
        if (sideA != sideB) {
            // Out of the old side's list, in behind the captor.
            const uint16_t p = prevSlot[boarded], n = nextSlot[boarded];
            if (p != SCENE_NONE) nextSlot[p] = n;
            if (n != SCENE_NONE) prevSlot[n] = p;
            if (sideB == 0 && firstActor == boarded) firstActor = n;
            if (sideB == 1 && firstActorSide1 == boarded) firstActorSide1 = n;
            const uint16_t after = nextSlot[boarder];
            nextSlot[boarder] = boarded;
            prevSlot[boarded] = boarder;
            nextSlot[boarded] = after;
            if (after != SCENE_NONE) prevSlot[after] = boarded;
            ++shipCount[sideA];
            if (shipCount[sideB]) --shipCount[sideB];
        }
        sb->captain = 0xFFFF;
        // pirateSides has one bit per side, so side + 1 equals it exactly when that side alone
        // sails as pirates; the value 3 never matches.
        if (sideA + 1 == pirateSides) RaiseCaptureLevel(12);
        return;
    }
    B->flags |= ACTOR_SURRENDERED | ACTOR_PLUNDERED;
    int32_t freeSpace = ShipFreeHold(*sa);
    bool moved = false;
    if (sb->armedSailors > 0) {
        uint32_t w = sb->armedSailors;
        // Each armed sailor takes 10 units of hold. With 85 free and 12 sailors, 8 come across and
        // 5 units remain for goods.
        if (freeSpace < 10 * static_cast<int32_t>(w))
            w = freeSpace > 0 ? static_cast<uint32_t>(freeSpace / 10) : 0;
        if (w) {
            sb->armedSailors = static_cast<uint16_t>(sb->armedSailors - w);
            sa->armedSailors = static_cast<uint16_t>(sa->armedSailors + w);
            freeSpace -= static_cast<int32_t>(10 * w);
            moved = true;
        }
    }
    uint32_t order[SHIP_GOODS];
    for (uint32_t g = 0; g < SHIP_GOODS; ++g)
        order[g] = g;
    // Dearest goods first, so a nearly full hold takes the most valuable ones. The stable sort
    // keeps equal prices in the order of their numbers.
    std::stable_sort(order, order + SHIP_GOODS,
                     [](uint32_t x, uint32_t y) { return GetBasePrice(x) > GetBasePrice(y); });
    float value = 0.0f;
    for (uint32_t g : order) {
        if (sb->cargo[g] == 0) continue;
        const int32_t unit = g >= 20 ? 10 : GetSaleUnit(g);
        // Goods move in whole sale units. With 47 aboard, a unit of 10 and 25 free, the stock is
        // cut to 40 and 20 are taken; the odd 7 go to neither ship.
        sb->cargo[g] -= sb->cargo[g] % unit;
        int32_t take = std::min(sb->cargo[g], freeSpace < 0 ? 0 : freeSpace);
        take -= take % unit;
        if (take <= 0) continue;
        sb->cargo[g] -= take;
        sa->cargo[g] += take;
        freeSpace -= take;
        value += static_cast<float>(take) * GetBasePrice(g);
        moved = true;
    }
    if (moved) {
        // load is derived from the cargo, and Engage reads it to judge whether a ship is still
        // worth boarding.
        sa->RecalcLoad();
        sb->RecalcLoad();
        sa->changeMarks |= 0x14;
        sb->changeMarks |= 0x14;
    }
    SharePlunder(shipA, shipB, value);
    if (sideA + 1 == pirateSides && CaptureLevel() < 10) RaiseCaptureLevel(10);
}
