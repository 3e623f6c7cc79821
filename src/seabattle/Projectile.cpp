/*
 * Flies one cannon shot through a sea battle and draws it where that battle is shown. The
 * constructor claims the shot's bit in the battle's slot table and a box in its collision world,
 * and Step moves track and box together. Step on arrival, or Hit on a strike, empties the battle's
 * table entry, which runs the destructor and gives all of this back. Track, power and shooter are
 * game state; arc, ground offset, sounds and effects serve the picture and draw on crt::rand.
 */
#include "seabattle/Projectile.h"

#include <cstdlib>

#include "commands/ByteStream.h"
#include "Rand.h"
#include "seabattle/BattleMath.h"
#include "seabattle/SeaBattle.h"
#include "seabattle/ShipActor.h"
#include "world/ViewNotify.h"

namespace {
int32_t ViewY(int32_t y) {
    return y * 22 / 34;
}

// A random variant of a battle sound at a view position, when the sound system knows it.
void PlayShotSound(int32_t x, int32_t y, int32_t id) {
    const uint32_t n = ViewNotify().SoundVariants(id);
    if (n > 0)
        ViewNotify().PlayBattleSound(x, y, id + static_cast<int32_t>(static_cast<uint32_t>(crt::rand()) % n));
}

void SpawnEffect(int32_t x, int32_t y, uint32_t animation, uint8_t direction = 32, uint8_t type = 18) {
    ViewNotify().SpawnBattleFigure(x << 16, y << 16, type, animation, direction);
}
} // namespace

// The ball starts 30 units from the gun and covers about 5.2 units per step (340000 / 65536) at
// any range. Aimed 300 across and 400 down, r is 500, the start is offset by (18, 24) and the
// velocity is (204000, 272000). The slot must be empty beforehand, since an old shot's destructor
// would clear the bit set here.
CProjectile::CProjectile(uint16_t s, int16_t tx, int16_t ty, int16_t sx, int16_t sy, int32_t p, uint8_t k,
                         CSeaBattle* b, uint8_t variant, uint16_t shot, uint16_t height)
    : targetX(tx), targetY(ty), power(p), kind(k), shooter(shot), battle(b), slot(s), launchHeight(height) {
    if (battle && slot / 32u < battle->projectileUsed.size())
        battle->projectileUsed[slot / 32] |= 1u << (slot % 32);
    const int32_t dx = tx - sx, dy = ty - sy;
    const int32_t r = static_cast<int32_t>(battle::ISqrt(static_cast<uint64_t>(dx * dx + dy * dy)));
    if (r > 0) {
        posX = static_cast<int32_t>(static_cast<uint32_t>(sx + dx * 30 / r) << 16);
        posY = static_cast<int32_t>(static_cast<uint32_t>(sy + dy * 30 / r) << 16);
        // 64 bits are needed: from a dx of 6317 on, the product no longer fits 32.
        velX = static_cast<int32_t>(static_cast<int64_t>(dx) * 340000 / r);
        velY = static_cast<int32_t>(static_cast<int64_t>(dy) * 340000 / r);
    } else {
        // Aimed at its own gun: no direction to fly; it arrives at its first step.
        posX = static_cast<int32_t>(static_cast<uint32_t>(sx) << 16);
        posY = static_cast<int32_t>(static_cast<uint32_t>(sy) << 16);
    }
    // Zero or negative when the aim lies within 30 units of the gun; the drawing code tests for
    // that before dividing by it.
    flightLength = r - 30;
    direction = battle::AngleTo(velX, velY);
    const int32_t x = posX >> 16, y = posY >> 16;
    // In fast mode a step is sixteen times as long, about 83 units, so the box grows to 160 units
    // across and successive boxes still overlap. With the small box a hull could be jumped over.
    const int32_t h = battle && battle->fastMode ? 80 : 5;
    if (battle)
        collisionObject =
            battle->addObjectToColl(COLL_SHOT, slot, static_cast<int16_t>(x - h), static_cast<int16_t>(y - h),
                                    static_cast<int16_t>(x + h), static_cast<int16_t>(y + h));
    // The drawn arc only; never game state.
    arcHeight = static_cast<int16_t>(flightLength > 0 ? ((crt::rand() & 31) + 96) * flightLength / 512 : 0);
    if (battle && battle->IsShown())
        SpawnEffect(sx, ViewY(sy), (uint32_t{launchHeight} << 16) + (variant ? 0x25u : 0x21u),
                    static_cast<uint8_t>((direction + 8) & 0xF0));
    // Half as much again: 2000 becomes 3000. Load overwrites the field, so a saved shot is not
    // raised twice.
    power = power + (power >> 1);
}

// Takes the arc's random factor of 96 to 127 back out of arcHeight and centres it on 111, which
// shifts the drawn ball by about 16 units at most along its course. At full speed on x, velX / 256
// is 1328, so g is then the shift in units.
void CProjectile::GroundOffset(int32_t& ox, int32_t& oy) const {
    ox = oy = 0;
    if (flightLength <= 0) return;
    const int32_t g = arcHeight * 512 / flightLength - 111;
    ox = (velX / 256) * g / 1328;
    oy = (velY / 256) * g / 1328;
}

void CProjectile::UpdateFigure() {
    if (flightLength <= 0) return;
    const int32_t x = posX >> 16, y = posY >> 16;
    const int64_t dx = targetX - x, dy = targetY - y;
    const int32_t d = static_cast<int32_t>(battle::ISqrt(static_cast<uint64_t>(dx * dx + dy * dy)));
    int32_t ox, oy;
    GroundOffset(ox, oy);
    const int32_t gx = x + ox, gy = ViewY(y + oy);
    // f runs from 256 at the muzzle to 0 at the aim point. The squared term cancels the arc at
    // both ends (128 * 128 >> 14 is 1) and vanishes midway, while the launch height fades with the
    // distance left.
    const int64_t f = static_cast<int64_t>(d) * 256 / flightLength;
    const int64_t height = arcHeight - (((f - 128) * (f - 128) * arcHeight) >> 14) +
                           static_cast<int64_t>(launchHeight) * d / flightLength;
    if (!figure)
        figure =
            ViewNotify().SpawnBattleFigure(gx << 16, gy << 16, 14, static_cast<uint32_t>(height), direction);
    else
        ViewNotify().SetCannonBall(figure, gx, gy, direction, static_cast<int32_t>(height));
}

CProjectile::~CProjectile() {
    if (figure) ViewNotify().ReleaseBattleFigure(figure);
    figure = 0;
    if (!battle) return;
    if (slot / 32u < battle->projectileUsed.size()) battle->projectileUsed[slot / 32] &= ~(1u << (slot % 32));
    if (collisionObject != 0xFFFF) battle->removeObjectFromColl(collisionObject);
    collisionObject = 0xFFFF;
}

void CProjectile::MoveBox() {
    const int32_t x = posX >> 16, y = posY >> 16;
    const int32_t h = battle->fastMode ? 80 : 5;
    if (collisionObject != 0xFFFF)
        battle->moveObjectInColl(collisionObject, static_cast<int16_t>(x - h), static_cast<int16_t>(y - h),
                                 static_cast<int16_t>(x + h), static_cast<int16_t>(y + h));
}

// Arrival is judged on the faster axis, by whether one more step would pass the aim point. With
// velX 340000 and a target at 1000, a ball at 993 moves on because 998 is short of it; at 998 it
// arrives because 1003 is past.
void CProjectile::Step() {
    const bool leadX = std::abs(velX) > std::abs(velY);
    const int32_t v = leadX ? velX : velY;
    const int32_t next = (leadX ? posX >> 16 : posY >> 16) + v / 65536;
    const int32_t t = leadX ? targetX : targetY;
    const bool arrived = v == 0 || (v > 0 && next > t) || (v < 0 && next < t);
    if (!arrived) {
        const int32_t m = battle->fastMode ? 16 : 1;
        posX += velX * m;
        posY += velY * m;
        MoveBox();
        return;
    }
    if (battle->IsShown()) {
        int32_t ox, oy;
        GroundOffset(ox, oy);
        const int32_t px = targetX + ox, py = ViewY(targetY + oy);
        const int32_t kind = ViewNotify().ViewTileKind(px, py);
        if (kind == 14 || kind == 19) {
            PlayShotSound(px, py, 60050);
            SpawnEffect(px, py, 0);
        } else if (kind >= 0) {
            PlayShotSound(px, py, 61080);
            SpawnEffect(px, py, 0x80020);
        }
    }
    // This destroys the shot itself, so no member may be touched afterwards.
    battle->projectiles[slot].reset();
}

// The shooter is copied first because the loop over the projectiles clears it in every shot of the
// same ship, this one included. So of the shots a ship has in flight, only the first to hit is
// credited to its side.
void CProjectile::Hit(uint16_t actor, uint8_t hitCode) {
    CSeaBattle* b = battle;
    const uint16_t s0 = shooter;
    CShipActor* target = b->GetActor(actor);
    uint8_t r = 0;
    if (s0 != 0xFFFF) {
        const CShipActor* from = b->GetActor(s0);
        const uint8_t side = from ? static_cast<uint8_t>(b->participantSide[from->side] & 1) : 0;
        if (b->hitCount[side] < 127) ++b->hitCount[side];
        if (target && (target->flags & ACTOR_SURRENDERED)) b->hitCount[side] = 255;
        // The mask equals side + 1 only when the shooter's side alone is the pirate one; 3, both
        // sides, matches neither.
        if (b->pirateSides == side + 1) b->RaiseCaptureLevel(9);
        for (auto& p : b->projectiles)
            if (p && p->shooter == s0) p->shooter = 0xFFFF;
        if (target) {
            r = target->TakeDamage(power, -1, hitCode);
            if (r == 2 && b->pirateSides == side + 1) b->RaiseCaptureLevel(11);
        }
    } else if (target) {
        r = target->TakeDamage(power, -1, hitCode);
    }
    if (b->IsShown() && target) {
        const int32_t px = posX >> 16, py = ViewY(posY >> 16);
        const int32_t ax = target ? target->motion.IntX() : px;
        const int32_t ay = target ? ViewY(target->motion.IntY()) : py;
        if (r == 2) {
            PlayShotSound(px, py, 60040);
        } else if (r == 1) {
            SpawnEffect(ax, ay, 0x11);
            PlayShotSound(px, py, 60030);
        } else {
            SpawnEffect(ax, ay, 0x100020);
            PlayShotSound(px, py, 60010);
        }
        uint32_t n = static_cast<uint32_t>(power / 2800);
        // The remainder decides by chance on one more effect: power 7000 gives two, and a third in
        // about half the cases.
        if (static_cast<uint32_t>(crt::rand()) % 2800 < static_cast<uint32_t>(power % 2800)) ++n;
        n &= 0xFF;
        for (uint32_t i = 0; i < n; ++i)
            SpawnEffect(ax, ay, 0, static_cast<uint8_t>(crt::rand()), 19);
    }
    b->projectiles[slot].reset();
}

void CProjectile::Save(ByteWriter& out) const {
    out.Put(targetX);
    out.Put(targetY);
    out.Put(static_cast<uint16_t>(posX));
    out.Put(static_cast<uint16_t>(static_cast<uint32_t>(posX) >> 16));
    out.Put(static_cast<uint16_t>(posY));
    out.Put(static_cast<uint16_t>(static_cast<uint32_t>(posY) >> 16));
    out.Put(velX);
    out.Put(velY);
    out.Put(power);
    out.Put(kind);
    out.Put(flightLength);
    out.Put(shooter);
}

void CProjectile::SaveRunningState(ByteWriter& out) const {
    out.Put(arcHeight);
    out.Put(launchHeight);
    out.Put(direction);
}

void CProjectile::LoadRunningState(ByteReader& in) {
    in.Get(arcHeight);
    in.Get(launchHeight);
    in.Get(direction);
}

void CProjectile::Load(ByteReader& in, uint32_t version, CSeaBattle* b, uint16_t s) {
    battle = b;
    slot = s;
    in.Get(targetX);
    in.Get(targetY);
    uint16_t lo = in.Read<uint16_t>(), hi = in.Read<uint16_t>();
    posX = static_cast<int32_t>((static_cast<uint32_t>(hi) << 16) | lo);
    lo = in.Read<uint16_t>();
    hi = in.Read<uint16_t>();
    posY = static_cast<int32_t>((static_cast<uint32_t>(hi) << 16) | lo);
    in.Get(velX);
    in.Get(velY);
    in.Get(power);
    in.Get(kind);
    in.Get(flightLength);
    if (version >= 92) {
        in.Get(shooter);
    } else if (version >= 85) {
        const uint8_t v = in.Read<uint8_t>();
        shooter = v == 255 ? 0xFFFF : v;
    } else {
        shooter = 0xFFFF;
    }
    // These records hold as many height words as kind says; all are read to keep the stream in
    // place, and the last one stays.
    if (version < 92) {
        for (uint8_t i = 0; i < kind; ++i)
            arcHeight = in.Read<int16_t>();
    }
    direction = battle::AngleTo(velX, velY);
    // From 92 on this record has no arc, so a new one is rolled; LoadRunningState replaces it
    // where the save has that part.
    if (version >= 92 && flightLength > 0)
        arcHeight = static_cast<int16_t>(((crt::rand() & 31) + 96) * flightLength / 512);
}
