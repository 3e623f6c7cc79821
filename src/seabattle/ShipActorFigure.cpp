// What the player sees of a ship in the town view: its figure at the ship's place, heading and
// sails, the staging of its sinking (water rings, debris, smoke), the smoke of a badly damaged
// ship and the sound of striking. Only figures, sounds and the shared sinking mark change here.
#include "2DLib/FrameClock.h"
#include "Rand.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "seabattle/BattleMath.h"
#include "seabattle/BattleTable.h"
#include "seabattle/ShipScene.h"
#include "seabattle/SeaBattle.h"
#include "seabattle/ShipActor.h"
#include "world/ViewNotify.h"

namespace {
constexpr uint32_t kSmokeKind = 36, kDebrisKind = 192;
constexpr uint8_t kEffectType = 18, kShipType = 13, kNoTurn = 32;
constexpr uint8_t kSinkingOver = 33;

// Scales a sea y to the flatter view. Multiplying first keeps precision: y = 100 gives 2200 / 34 =
// 64, where dividing first would give 44.
int32_t ViewY(int32_t y) {
    return y * 22 / 34;
}

// A random offset from -half to half - 1.
int32_t Jitter(int32_t half) {
    // The random value is reduced modulo 2 * half, so half must be above zero. With half = 10 the
    // remainder 0..19 becomes -10..9.
    return static_cast<int32_t>(static_cast<uint32_t>(crt::rand()) % static_cast<uint32_t>(2 * half)) - half;
}

// Takes whole sea units and shifts them to 16.16 fixed point for the view. The parameter byte
// lands in bits 16 to 23 above the smoke kind. A spawn that yields no handle gets no drift.
void Puff(int32_t x, int32_t y, uint32_t parameterByte, int32_t vx, int32_t vy) {
    CViewNotify& view = ViewNotify();
    const uint32_t f = view.SpawnBattleFigure(x << 16, ViewY(y) << 16, kEffectType,
                                              kSmokeKind | (parameterByte & 0xFF) << 16, kNoTurn);
    if (f) view.SetEffectDrift(f, vx, vy);
}
} // namespace

// The sinking and gone branches may return early. A sinking ship that has not yet reached a
// sinking heading falls through and is still drawn as an ordinary ship, including its damage
// smoke.
void CShipActor::UpdateFigure() {
    CViewNotify& view = ViewNotify();
    const CShip* ship = Ship();
    const int32_t x = motion.IntX(), y = motion.IntY();
    const uint8_t type = ship ? static_cast<uint8_t>(ship->type & 3) : 0;
    uint8_t windDir = 0, windStrength = 0;
    if (battle) {
        windDir = battle->windDirection;
        windStrength = battle->windStrength;
    } else {
        // A harbour actor: the harbour's own wind drives its smoke.
        if (scene) scene->GetWind(windDir, windStrength);
    }
    // Harbour actors keep a harbour state in `flags` that never carries these bits.
    if (flags & ACTOR_SINKING) {
        const uint32_t h = motion.HeadingByte() % 32;
        // The staging starts only in the upper middle quarter of a 32-step heading sector: heading
        // 50 leaves 18 and qualifies, heading 40 leaves 8 and the ship keeps its normal figure for
        // now.
        if (h >= 16 && h <= 23) {
            // Once the staging is over and the shared mark is given back, both are zero and later
            // frames end here.
            if (!figure && !holdsSinkView) return;
            if (!sinkFigures[1] && sinkFrame == 255) {
                if (figure) view.ReleaseBattleFigure(figure);
                figure = 0;
                // Rounds the heading to one of eight directions, numbered from 1. Heading 50 gives
                // 66 >> 5 = 2, so 3; headings 240 to 247 reach 8, which the mask wraps to
                // direction 1.
                const uint32_t d = ((motion.HeadingByte() + 16u) >> 5 & 7) + 1;
                sinkFigures[0] =
                    view.SpawnBattleFigure(x << 16, ViewY(y) << 16, kEffectType, d * 256 + 4 + type, kNoTurn);
                const uint32_t second = type == 3 ? 255 : 128;
                sinkFigures[1] = view.SpawnBattleFigure(x << 16, ViewY(y) << 16, kEffectType,
                                                        (second << 16) | (d * 256 + 64 + type), kNoTurn);
                // Without the second figure there is nothing to follow: the staging is over.
                sinkFrame = sinkFigures[1] ? 255 : kSinkingOver;
            } else if (sinkFrame >= kSinkingOver) {
                // Only the ship that set the shared mark clears it, and it does so once, on the
                // first frame after the staging has ended.
                if (holdsSinkView) {
                    g_BattleTable.battleBoxOpen = 0;
                    holdsSinkView = 0;
                }
                return;
            } else {
                const int32_t frame = view.EffectFrame(sinkFigures[1]);
                // During the first twenty animation frames both figures follow the ship, which may
                // still be drifting; afterwards they stay where they are.
                if (frame >= 0 && frame < 20)
                    for (uint32_t f : sinkFigures)
                        if (f) view.MoveEffect(f, x, ViewY(y));
            }
            // The second figure's frame number is the clock of the whole staging. A view that no
            // longer knows the figure answers below zero, which ends the staging.
            const int32_t frame = sinkFigures[1] ? view.EffectFrame(sinkFigures[1]) : -1;
            if (frame < 0) {
                // The view let the animation go (it ended, or the scene was cleared).
                sinkFrame = kSinkingOver;
            } else if (frame != sinkFrame) {
                // Remembering the frame makes its rings, debris and puffs happen once, however
                // many view frames show the same animation frame. The initial 255 lets frame 0
                // count as new.
                sinkFrame = static_cast<uint8_t>(frame);
                // Disturbs the water at points on a circle of radius r. The full turn is 256 angle
                // units, so step 16 gives 16 points and step 4 gives 64; the division by 65536
                // removes the sine's scale.
                auto ring = [&](int32_t r, int32_t step) {
                    for (int32_t a = 0; a < 256; a += step) {
                        const int32_t px =
                            x + static_cast<int32_t>(
                                    static_cast<int64_t>(battle::Sin(static_cast<uint8_t>(a))) * r / 65536);
                        const int32_t py =
                            y - static_cast<int32_t>(
                                    static_cast<int64_t>(battle::Cos(static_cast<uint8_t>(a))) * r / 65536);
                        view.DisturbWater(px, ViewY(py));
                    }
                };
                switch (frame) {
                case 0:
                    view.DisturbWater(x, ViewY(y));
                    break;
                case 1:
                    ring(2, 16);
                    break;
                case 2:
                    ring(4, 8);
                    break;
                case 3:
                    ring(6, 4);
                    break;
                case 4:
                    ring(8, 4);
                    break;
                case 12:
                    // Bigger types leave more wreckage: four pieces for type 0, ten for type 3.
                    for (int32_t i = 0; i < 2 * type + 4; ++i) {
                        const int32_t dx = Jitter(64), dy = Jitter(64);
                        view.SpawnBattleFigure((x + dx) << 16, ViewY(y + dy) << 16, kEffectType, kDebrisKind,
                                               kNoTurn);
                    }
                    break;
                default:
                    break;
                }
                if (sinkFrame < 10) {
                    const int32_t s = windStrength;
                    // The wind's sine and cosine are scaled by 65536, and the added half divisor
                    // rounds the result. Strength 5 at full sine gives (655360 + 500) / 1000 =
                    // 655. The y part is negated because view y grows downward.
                    const int32_t vx = (2 * s * battle::Sin(windDir) + 500) / 1000;
                    const int32_t vy = (2 * (250 - s * battle::Cos(windDir))) / 1000;
                    for (int i = 0; i < 2; ++i) {
                        const int32_t dx = Jitter(10), dy = Jitter(10);
                        Puff(x + dx, y + dy, 25, vx, vy);
                    }
                }
            }
        }
        // The mark is shared by the whole battle table, so a ship takes it only while it is free
        // and notes in holdsSinkView that it must give it back.
        if (!g_BattleTable.battleBoxOpen && !holdsSinkView) {
            g_BattleTable.battleBoxOpen = 1;
            holdsSinkView = 1;
        }
        // A ship whose figure was swapped for the sinking figures must not be given a new ship
        // figure below.
        if (!figure) return;
    } else if (flags & ACTOR_GONE) {
        if (figure) view.ReleaseBattleFigure(figure);
        figure = 0;
        return;
    }
    // Striking, heard from the enemy's ships only.
    if (battle && (flags & ACTOR_SURRENDERED)) {
        // The done flag takes the view's answer, so a sound that reports zero is tried again on
        // the next frame.
        if (!surrenderSoundDone && side < battle->participantCount &&
            battle->sideOwner[side] != g_Session.localMerchantIndex) {
            const uint32_t n = view.SoundVariants(60100);
            if (n > 0)
                surrenderSoundDone = view.PlayBattleSound(
                    x, ViewY(y), 60100 + static_cast<int32_t>(static_cast<uint32_t>(crt::rand()) % n));
        }
    } else {
        // Clearing the flag lets the sound play again should the ship strike a second time.
        surrenderSoundDone = 0;
    }
    // The ship figure.
    const uint8_t heading = motion.HeadingByte();
    if (!figure) {
        // Packs sails, type and ship index into one word: sails 4, type 2 and ship 5 give
        // 0x04020005.
        const uint32_t parameter = static_cast<uint32_t>(motion.sails) << 24 |
                                   static_cast<uint32_t>(type) << 16 | (motion.shipIndex & 0xFFFF);
        // The place is already in fixed point here, so y is divided before it is multiplied to
        // keep the product from growing out of range.
        figure = view.SpawnBattleFigure(motion.x, (motion.y / 34) * 22, kShipType, parameter, heading);
    } else {
        const int32_t shown = view.FigureDirection(figure);
        if (shown < 0) {
            figure = 0; // the view dropped it; it comes back next frame
        } else {
            // A difference of up to two heading steps is ignored so that the figure does not
            // flicker: shown 100 stays for heading 102 and turns for 103.
            const int32_t diff = shown > heading ? shown - heading : heading - shown;
            view.MoveShipFigure(figure, x, ViewY(y), diff > 2 ? heading : static_cast<uint8_t>(shown),
                                motion.sails);
        }
    }
    // Smoke of damage: the worse the hull, the quicker the puffs.
    if (!ship || !view.AmbientFiguresShown() || ship->maxCondition <= 0) return;
    const int64_t C = ship->condition < 0 ? 0 : ship->condition, M = ship->maxCondition;
    // Smoke starts at two thirds of the full hull: with a maximum of 300, a condition of 201 gives
    // none and 200 does.
    if (3 * C > 2 * M) return;
    const uint32_t now = g_FrameClock.Now();
    // The pause shrinks with the hull, from 1000 ticks at two thirds to 200 at zero.
    const uint32_t due = now + static_cast<uint32_t>(C * 1200 / M + 200);
    // The signed difference keeps the comparison right when the tick counter wraps. 0xFFFFFFFF
    // means that no puff is scheduled yet.
    if (static_cast<int32_t>(nextSmokeTick - now) < 0 && nextSmokeTick != 0xFFFFFFFFu) {
        lastSmokeTick = nextSmokeTick;
        const int32_t s = windStrength;
        // The parameter runs from 25 for a wrecked hull to 230 + 25 = 255 at two thirds, which
        // just fits the byte Puff packs.
        Puff(x + Jitter(10), y + Jitter(10), static_cast<uint32_t>(C * 345 / M + 25),
             (s * battle::Sin(windDir) + 500) / 1000, (500 - s * battle::Cos(windDir)) / 1000);
        nextSmokeTick = due;
    } else if (nextSmokeTick == 0xFFFFFFFFu || static_cast<int32_t>(due - nextSmokeTick) < 0) {
        // A pending puff is only ever brought forward. If fresh damage cuts the pause from 1000
        // ticks to 200, the next puff need not wait out the old pause.
        nextSmokeTick = due;
    }
}
