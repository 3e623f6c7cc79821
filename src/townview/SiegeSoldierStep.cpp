// The soldier's step once a frame: timing by its own speed, dying and fading, walking home after
// a siege, and the decision whenever a cell-to-cell move is done; the start of an attack, and
// the guards' two lines on the town wall.
#include <algorithm>
#include <cstdlib>

#include "2DLib/FrameClock.h"
#include "fleet/PrinceRelations.h"
#include "fleet/Siege.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "townview/SiegeScene.h"
#include "townview/SiegeSoldier.h"
#include "townview/SingleAnim.h"
#include "world/Town.h"
#include "world/World.h"

using namespace SoldierSeq;

namespace {

bool OneOf(uint8_t code, std::initializer_list<uint8_t> list) {
    return std::find(list.begin(), list.end(), code) != list.end();
}

// A fortification entry of the town's current stage within two cells of the view cell.
bool NearFortification(uint8_t townIndex, int32_t col, int32_t r) {
    // Without a view the town's cells cannot be converted to view cells, so the answer is no, and
    // a guard on the wall is then given up by its caller.
    if (townIndex >= g_World.townCount || !g_pLightningView) return false;
    const CTown& t = g_World.towns[townIndex];
    // Fortification entries carry the stage counted down from 255 in their owner field: at stage 2
    // only entries with owner 253 match, so pieces of the other stages are passed over.
    const uint8_t marker = static_cast<uint8_t>(255 - t.GetExpansionStage());
    const int32_t ox = g_pLightningView->GetOriginCol(), oy = g_pLightningView->GetOriginRow();
    uint32_t i = t.defencesHead;
    // The entries form a list linked by index. It ends at the first index outside the table, and
    // the step count stops the walk even if the links should run in a circle.
    for (uint32_t steps = 0; i < t.buildingCount && steps <= t.buildingCount; ++steps) {
        const BuildingEntry& b = t.buildings[i];
        // Finished pieces of the outermost stage only.
        if (b.work == 0 && b.type != 48 && b.type != 49 && b.owner == marker &&
            std::abs(b.x + ox - col) <= 2 && std::abs(b.y + oy - r) <= 2)
            return true;
        i = b.next;
    }
    return false;
}

} // namespace

// Frames the decision in StepInner with the marking of the old and new picture. StepInner has many
// early returns, and since they all come back here, the closing EndCreatureMove runs for each of
// them. False means the figure has finished its part: faded, gone off with the army or no longer
// needed on the wall.
bool CSoldierCreature::StepSoldier(CCreatureVars* set, uint8_t bits, uint16_t wantedDist, uint16_t distStep,
                                   bool hold, uint8_t arriveBits) {
    if (!set || !g_pLightningView) return false;
    // A guard walking the town after the siege is a walker of the town like the citizens.
    if (walkingFree) return WalkHome(set);
    RECT old;
    BeginCreatureMove(set, *this, &old, LinkOffsets());
    const bool alive = StepInner(set, bits, wantedDist, distStep, hold, arriveBits);
    if (walkingFree && alive) {
        // From here on the walker's own moves link it, without the drawing offsets.
        jitterX = jitterY = 0;
    }
    EndCreatureMove(set, *this, &old, LinkOffsets());
    return alive;
}

bool CSoldierCreature::WalkHome(CCreatureVars* set) {
    return WanderStep(set);
}

// The order of the blocks matters: pouring holds everything else back, the animation is advanced
// before the budget is spent, and fading and dying come before any decision, so a fallen soldier
// never picks a target or reserves a cell.
bool CSoldierCreature::StepInner(CCreatureVars* set, uint8_t bits, uint16_t wantedDist, uint16_t distStep,
                                 bool hold, uint8_t arriveBits) {
    CLightningView* v = g_pLightningView;
    CFuerst* a = Army();
    CSiegeScene* sc = Scene();
    const uint32_t now = g_FrameClock.frameTime;
    const bool siege = UnderSiege();
    const bool advancing = siege && a && a->retreatTimer == 0;

    // 1. The pouring effect.
    if (effect) {
        // The low 16 bits of a handle are the slot; an empty slot means the effect has run out and
        // the guard may act again.
        CCreature* e = g_pLightningView->Creatures().Get(effect & 0xFFFF);
        if (!e) {
            ClearPouringEffect();
        } else if (!dying) {
            CLeiterSoldat* ladder = nullptr;
            if (sc && (sc->lineHead[0] == FigureHandle(*this) || sc->lineHead[1] == FigureHandle(*this)) &&
                sc->TownHasPitch())
                ladder = dynamic_cast<CLeiterSoldat*>(SoldierOf(sc->ladders[line == 0 ? 1 : 0]));
            if (ladder && ladder->climber) {
                target = FigureHandle(*ladder);
                return true;
            }
            // The climber is gone but the effect is still there: it is sent on to its Walk
            // sequence, and the guard goes on waiting until the slot is empty.
            if (auto* anim = dynamic_cast<CAnimSequencer*>(e)) anim->QueueSequence(Walk);
            return true;
        } else {
            // A guard hit while pouring takes the effect with it, then goes on below to its own
            // fall in the same frame.
            target = 0;
            g_pLightningView->Creatures().Remove(effect & 0xFFFF);
            effect = 0;
        }
    }
    // 2.
    if (!arriveBits) arriveBits = hold ? bits : 1;
    // 3. The animation at the soldier's own pace.
    const uint32_t before = nextStep;
    // Advance moves nextStep only when a phase is due, so comparing it with the saved value tells
    // whether this frame began a new phase. The turning at the end relies on the same test.
    uint8_t p = Advance(set, *this);
    if (before != nextStep) {
        if (p != phase) p = OnFrameEvent(p);
        if (IsVisibleInView(false)) LeaveFootprints(set, onWall != 0, jitterX, jitterY);
        // Stretches the time to the next phase by speedFactor/128. With 100 ms left and a factor
        // of 160 it becomes (16000 + 64) / 128 = 125 ms, and 500 ms in a standing sequence. The
        // signed cast keeps an overdue phase a small negative number instead of a huge wait.
        int64_t rest = static_cast<int64_t>(static_cast<int32_t>(nextStep - now)) * speedFactor;
        rest = (rest + 64) / 128;
        if (OneOf(currentCode, {Stand, Stance, Hold, WaitFight})) rest *= 4;
        if (onWall && currentCode == Walk && advancing) rest /= 2;
        nextStep = now + static_cast<uint32_t>(rest);
    }
    phase = p;
    // 4. This frame's budget.
    int32_t budget = static_cast<int32_t>((v->GetFigureElapsed() * 128 + speedFactor / 2) / speedFactor);
    // Matches the halved phase time above, so that feet and ground stay in step when wall guards
    // hurry. The budget uses the inverse of the same factor: 40 ms at factor 64 count as 80.
    // speedFactor must therefore not be 0.
    if (onWall && currentCode == Walk && advancing) budget *= 2;
    // 5. Wall-line guards stay by the wall.
    if (onWall) {
        // The far end of a line, beyond place 40, is given up as soon as it is out of view.
        if (siege && placeInLine > 40 && !IsVisibleInView(true)) return false;
        if (!NearFortification(town, targetCol, targetRow)) return false;
    }
    // 6. The dead fade.
    if (currentCode == Dead) {
        // 0 stands for a fade not yet begun. The test against `fall` comes before the subtraction,
        // so the value neither wraps nor lands on 0, which would start the fade again. At 16 per
        // budget millisecond it lasts about 4.1 seconds at the normal factor.
        if (fade == 0) fade = 65535;
        const int32_t fall = 16 * budget;
        if (fade <= fall) {
            ReleaseCells();
            return false;
        }
        fade = static_cast<uint16_t>(fade - fall);
        return true;
    }
    // 7. Hit: the cry and the fall.
    if (dying && currentCode != Die) {
        // This must stay below the fade: a soldier already in Dead is still marked dying and would
        // otherwise start its fall over again.
        if (GetUnitKind() != UNIT_LADDER) direction = moveDirection = 160;
        Play(set, Die);
        PlaySoldierSound(kSoundCry, IntX(), IntY());
        return true;
    }
    // While Die plays, only the animation at the top runs on.
    if (dying) return true;
    // 8. After the siege.
    const bool leaving = a && a->retreatTimer != 0 && ArmyAt(a->rallyCol, a->rallyRow);
    if (!siege || leaving) {
        // With the siege over, or the retreat heading for the rally cell, besiegers vanish at
        // once, while guards may stay on as walkers.
        if (IsBesieger()) return false;
        int32_t c, r;
        Cell(c, r);
        // The reserved cells are given back before the change, because from the next frame on
        // StepSoldier sends this guard to WalkHome and the siege logic here is no longer reached.
        if (sideKey == 1 && !onWall && v->IsWalkableMark(c, r)) {
            ReleaseCells();
            cellReserved = 0;
            walkingFree = true;
            wanted = moveDirection;
            QueueSequence(Walk);
            return true;
        }
        // A guard on the ground where no citizen could walk cannot become a walker, so it goes
        // once the army's map grows from the camp.
        if (!siege && !onWall && !v->IsWalkableMark(c, r) && a && a->retreatTimer != 0 &&
            ArmyAt(a->campCol, a->campRow))
            return false;
    }
    // 9. Besiegers leave at the camp.
    if (a && ArmyAt(a->campCol, a->campRow) && IsBesieger()) {
        int32_t c, r;
        Cell(c, r);
        int32_t cc = -1, cr = -1;
        if (sc) sc->ViewCell(a->campCol, a->campRow, cc, cr);
        // Besiegers also leave near the edge of the view, since the camp may lie outside it.
        // Without a scene cc and cr stay -1 and match no cell of the grid.
        if ((c == cc && r == cr) || c > v->GetCols() - 3 || c == 0 || r > v->GetRows() - 5 || r < 4) {
            ReleaseCells();
            return false;
        }
    }
    // 10, 11. Decide when the move is done.
    bool moved = false;
    if (moveElapsed >= moveDuration) {
        lastChoice = 0;
        // The ram's distance, held to 0..65535, sets the radius, and a closed gate caps it at 25:
        // a distance of 60 gives 25 and one of 12 stays 12. With the gate open 60 stays 60. A
        // soldier with spawnFlag, or one without an army, gets 0.
        wantedRadius =
            spawnFlag ? 0 : static_cast<uint16_t>(std::max(0, a ? std::min(a->DistanceToRam(), 0xFFFF) : 0));
        if (a && !a->gateOpen && !spawnFlag) wantedRadius = std::min<uint16_t>(wantedRadius, 25);
        if (a && ArmyAt(a->rallyCol, a->rallyRow) && IsBesieger()) {
            int32_t c, r;
            Cell(c, r);
            int32_t rc, rr;
            if (sc && sc->ViewCell(a->rallyCol, a->rallyRow, rc, rr) && c == rc && r == rr) {
                ReleaseCells();
                return false;
            }
        }
        int32_t c, r;
        Cell(c, r);
        // A choice is made only on the cell last aimed at; a soldier found anywhere else first
        // walks to that cell.
        if (c == targetCol && r == targetRow) {
            uint8_t choice = 0;
            if (onWall) {
                // Keeping the line comes before fighting: a wall guard looks for a target only
                // when it has no step to make.
                moved = StepInLine(set, bits, arriveBits);
                if (!moved) choice = ChooseTarget(true);
            } else if (auto* sword = dynamic_cast<CSchwertkaempfer*>(this); sword && sword->ladder) {
                choice = sword->LadderApproach();
                // LadderApproach can drop the ladder, so the handle is tested again before it is
                // used.
                if (choice == 0 && sword->ladder) {
                    auto* l = dynamic_cast<CLeiterSoldat*>(SoldierOf(sword->ladder));
                    if (l && !l->climber && l->IsLineHeadReady()) wantedRadius = 0;
                    if (l && sc && a && !a->gateOpen) sc->GrowMapFromLadder(l->side, false);
                }
            } else {
                const uint16_t here = Dist(c, r);
                // The choice is forced on the cell whose distance equals distStep, and for a
                // ladder soldier anywhere within wantedDist.
                const bool forced = here == distStep || (GetUnitKind() == UNIT_LADDER && here <= wantedDist);
                choice = ChooseTarget(forced);
                // A ladder soldier near the wall before the storm makes for its own ladder cell.
                if (auto* l = dynamic_cast<CLeiterSoldat*>(this);
                    l && choice == 0 && sc && a && a->nextWaypoint == SIEGE_NO_WAYPOINT &&
                    a->marchTimer < a->marchMark && a->retreatTimer == 0 && a->attackTimer == 0 &&
                    Dist(c, r) < 20)
                    sc->GrowMapFromLadder(l->side, false);
            }
            lastChoice = choice;
            if (!moved) {
                // 1 and 4 attack, 2 has already started its own step, and 0 follows the distance
                // map. 3 does nothing here, so the soldier ends up standing below.
                if (choice == 1 || choice == 4) {
                    StartAttack(set, choice == 4);
                } else if (choice == 2) {
                    moved = true;
                } else if (choice == 0) {
                    moved = ChooseStepByDistance(set, distStep, bits, arriveBits, wantedDist);
                }
            }
        } else {
            MoveToCell(targetCol, targetRow, set);
            moved = true;
        }
        // 12. Nothing to walk to: stand, or fight what is near.
        if (!moved) {
            bool attack = false;
            // A second, forced look for an enemy before standing idle. Wall guards are left out
            // because theirs was already forced, and so are soldiers too far off, guards once the
            // army's `decided` is set, and besiegers whose distStep is below wantedDist.
            if (lastChoice != 3 && !onWall && !(IsGuard() && a && a->decided) &&
                !(IsBesieger() && distStep < wantedDist)) {
                const uint8_t t = ChooseTarget(true);
                if (t == 1 || t == 4) attack = true, StartAttack(set, t == 4);
            }
            if (!attack && lastChoice != 1 && lastChoice != 4) {
                // moveElapsed stays below moveDuration, so the decision is not entered again next
                // frame unless the pair changes. The sequence is then picked by posture, so that a
                // soldier in a fighting stance does not snap to plain standing.
                moveDuration = 1, moveElapsed = 0;
                if (OneOf(currentCode, {Walk, Stand, 164, 178, WalkEffect}))
                    Play(set, Stand);
                else if (OneOf(currentCode, {HeldWalk, Stance, Strike, Forward, Strike2, 172, 206})) {
                    if (HasSeq(set, Stance))
                        Play(set, Stance);
                    else if (Play(set, HasSeq(set, 18) ? Guard146 : Guard236) != 255)
                        QueueSequence(WalkEffect);
                } else if (OneOf(currentCode, {Alt16, 174}))
                    Play(set, Guard238);
            }
        } else {
            // 13. The walking sequence by the hold flag.
            const uint8_t s = currentCode;
            auto reset = [&] { moveDuration = 1, moveElapsed = 0; };
            if (s == Walk && hold) {
                // The number tested is the code played less 128: 12 for Shoot (140), 14 for
                // AltAttack (142), 18 for Guard146. A set without it gets the plain replacement.
                Play(set, HasSeq(set, 12) ? Shoot : HeldWalk), reset();
            } else if (OneOf(s, {Stand, 164, 178, WalkEffect})) {
                if (!hold)
                    Play(set, Walk);
                else
                    Play(set, HasSeq(set, 12) ? Shoot : HeldWalk), reset();
            } else if (OneOf(s, {HeldWalk, Stance, Strike, Strike2, 172, 206}) && !hold) {
                if (HasSeq(set, Forward))
                    Play(set, Forward);
                else if (HasSeq(set, 18))
                    Play(set, Guard146), QueueSequence(WalkEffect), reset();
                else if (HasSeq(set, 12))
                    Play(set, Guard236), QueueSequence(WalkEffect), reset();
                else
                    Play(set, Walk), reset();
            } else if ((OneOf(s, {Stance, Strike, Strike2, 172, 206}) || s == Forward) && hold) {
                Play(set, HeldWalk);
            } else if (OneOf(s, {Alt16, 174})) {
                Play(set, Guard238), reset();
            }
            if (cellReserved && OneOf(currentCode, {Walk, HeldWalk, Forward}) && a) {
                int32_t oc, orow;
                Cell(oc, orow);
                if (oc != targetCol || orow != targetRow) {
                    // The old cell is freed only now that the walk really begins, after the new
                    // one was reserved. Clearing cellReserved makes this happen once per step,
                    // which also keeps the count of placeInLine right.
                    a->ClearCellBits(static_cast<int16_t>(oc), static_cast<int16_t>(orow), bits);
                    cellReserved = 0;
                    if (onWall) {
                        // lineDirection points away from the head of the line. With 64, a step
                        // towards 64 turns place 3 into 4 and one towards 192 turns it into 2.
                        if (moveDirection == lineDirection)
                            ++placeInLine;
                        else if (placeInLine)
                            --placeInLine;
                    }
                }
            }
        }
    }
    // 10. The move along its steps.
    if (direction == moveDirection && OneOf(currentCode, {Walk, HeldWalk, Forward}) &&
        moveElapsed < moveDuration) {
        // Ground is covered only while the figure faces its way, so a soldier turns on the spot
        // first. HeldWalk covers it twice as fast, and the rest of the move caps the share.
        int32_t s = std::min(currentCode == HeldWalk ? 2 * budget : budget, moveDuration - moveElapsed);
        moveElapsed += s;
        x += s * stepX;
        y += s * stepY;
        if (moveElapsed >= moveDuration) {
            int32_t cx, cy;
            v->TileToScreen(targetCol, targetRow, cx, cy);
            // Setting the exact cell position removes the rounding left by the 16.16 steps, so the
            // next decision finds the soldier on its target cell.
            x = cx << 16, y = cy << 16;
        }
    }
    // 14. Turning, one eighth per phase change.
    if (direction != moveDirection && currentCode != AltAttack && currentCode != Guard238 &&
        before != nextStep)
        TurnToward(direction, moveDirection, 8);
    return true;
}

// Forgets the handle only; the effect figure itself is not removed here.
void CSoldierCreature::ClearPouringEffect() {
    effect = 0;
}

void CSoldierCreature::PitchHits() {
    CSiegeScene* sc = Scene();
    auto* ladder = dynamic_cast<CLeiterSoldat*>(SoldierOf(target));
    if (!sc || !ladder || !ladder->climber || ladder->dying) return;
    // Figures fall only for losses the army really had. With 12 swordsmen shown, a strength of 9
    // and 2 already claimed, 11 is below 12 and one more may fall; after that 9 + 3 reaches 12 and
    // the pitch does no more harm.
    if (sc->ArmyStrength(0) + sc->ArmyDead(0) >= sc->ArmyList(0).size()) return;
    // The ladder is knocked over; the climber falls with it.
    ladder->dying = 1;
    ++sc->ArmyDead(0);
}

// The attack played depends on the posture the soldier is in, read from its current sequence; a
// sequence in no list leaves the phase as it is. The reset of the move drops any step under way.
uint8_t CSoldierCreature::StartAttack(CCreatureVars* set, bool forced) {
    moveElapsed = 0, moveDuration = 1;
    CSiegeScene* sc = Scene();
    const uint8_t s = currentCode;
    if (onWall && placeInLine == 0 && sc && sc->TownHasPitch() &&
        (sc->lineHead[0] == FigureHandle(*this) || sc->lineHead[1] == FigureHandle(*this))) {
        auto* ladder = dynamic_cast<CLeiterSoldat*>(SoldierOf(sc->ladders[line == 0 ? 1 : 0]));
        if (ladder && ladder->climber) {
            target = FigureHandle(*ladder);
            if (OneOf(s, {Walk, Stand, 178, WalkEffect})) {
                // Swordsmen and archers share effect kind 40, crossbowmen get 41 and musketeers
                // 42. The direction is the ladder's turned by half a circle.
                const uint8_t kind = static_cast<uint8_t>(39 + std::clamp<uint8_t>(GetUnitKind(), 1, 3));
                const uint8_t dir = static_cast<uint8_t>(ladder->direction + 128);
                // The pitch: a single-shot effect of the wall's guard (kind, height 70).
                if (CCreature* e = SpawnEffect(x, y + (13 << 16), (70u << 16) | kind, dir)) {
                    // Storing the handle switches on the pouring block at the top of StepInner
                    // from the next frame.
                    effect = FigureHandle(*e);
                    // It pours (140), then runs down the ladder (15).
                    if (auto* anim = dynamic_cast<CSingleAnim*>(e)) {
                        anim->SetSequence(140);
                        anim->QueueSequence(Strike);
                    }
                }
                return Play(set, WalkEffect);
            }
            // From a fighting posture no pitch is spawned yet; only the change of posture is
            // played.
            if (OneOf(s, {HeldWalk, Stance, Strike, Forward, Strike2, 172, 206})) return Play(set, Guard236);
            if (OneOf(s, {Alt16, 174})) return Play(set, Guard238);
            return phase;
        }
    }
    if (OneOf(s, {Walk, Stand, 178, WalkEffect})) return Play(set, Shoot);
    if (OneOf(s, {HeldWalk, Stance, Strike, Forward, Strike2, 172, 206})) {
        // A forced attack prefers the alternative one. Otherwise Strike and Strike2 take turns
        // where the set has both.
        if (forced && HasSeq(set, 14)) return Play(set, AltAttack);
        if (s == Strike && HasSeq(set, Strike2)) return Play(set, Strike2);
        return Play(set, Strike);
    }
    if (OneOf(s, {Alt16, 174})) return Play(set, Alt16);
    return phase;
}

// `row` is the place the guard should have and placeInLine the one it has; the guard steps back
// when row is larger, forward when it is smaller and stays when they are equal. False means no
// step was started.
bool CSoldierCreature::StepInLine(CCreatureVars* set, uint8_t bits, uint8_t) {
    CFuerst* a = Army();
    CSiegeScene* sc = Scene();
    CLightningView* v = g_pLightningView;
    if (!v) return false;
    const uint32_t self = FigureHandle(*this);
    const bool heads = sc && (sc->lineHead[0] == self || sc->lineHead[1] == self);
    CSoldierCreature* behind = SoldierOf(nextInLine);
    uint8_t step = 255;
    if (UnderSiege() && a && a->retreatTimer == 0) {
        if ((!IsVisibleInView(false) && row <= placeInLine && !heads) || a->decided) {
            // Sends the guard one place back, and the one behind two, so that no two of them want
            // the same place.
            if (row != placeInLine + 1) {
                row = static_cast<uint8_t>(placeInLine + 1);
                if (behind && behind->row <= placeInLine + 1)
                    RenumberWaitingLine(behind, static_cast<uint8_t>(placeInLine + 2));
            }
        } else if (row == placeInLine && row != 0 && (placeInLine > 4 || heads)) {
            // The guard in front: whose next in line this one is.
            CSoldierCreature* front = nullptr;
            // Guards know only who is behind them, so the one in front is found by walking both
            // lines from their heads, with a limit of 1000 links.
            for (int l = 0; l < 2 && sc && !front; ++l) {
                CSoldierCreature* s = SoldierOf(sc->lineHead[l]);
                for (int guard = 0; s && guard < 1000; ++guard) {
                    if (s->nextInLine == self) {
                        front = s;
                        break;
                    }
                    s = SoldierOf(s->nextInLine);
                }
            }
            if (!front && sc) front = SoldierOf(sc->lineHead[1]);
            if (!front || front->placeInLine >= row) --row;
        }
        if (row == placeInLine) return false;
        if (row > placeInLine) {
            // The guard behind is moved back first, and one standing right behind blocks the way.
            if (behind && behind->row <= placeInLine + 1) {
                // At place 3 with the guard behind also wanting 4, that guard is sent to 5 first;
                // this one waits until place 4 is really empty.
                RenumberWaitingLine(behind, static_cast<uint8_t>(placeInLine + 2));
                return false;
            }
            if (behind && behind->placeInLine == placeInLine + 1) return false;
            // Follows the wall straight on, then round either corner. Taking the new direction
            // into lineDirection makes the step count as one back.
            for (int turn : {0, 64, -64}) {
                const uint8_t d = static_cast<uint8_t>(lineDirection + turn);
                if (IsBuildingKindAhead(targetCol, targetRow, d)) {
                    lineDirection = d;
                    step = d;
                    break;
                }
            }
        } else {
            // The first five places, 0 to 4, do not close up, except for the heads of the lines.
            if (placeInLine <= 4 && !heads) return false;
            for (int turn : {128, -64, 64}) {
                const uint8_t d = static_cast<uint8_t>(lineDirection + turn);
                int32_t c = targetCol, r = targetRow;
                v->StepTile(c, r, d & 0xE0);
                if (IsBuildingKindAhead(targetCol, targetRow, d) &&
                    !(a && a->CellAtLeast(static_cast<int16_t>(c), static_cast<int16_t>(r), bits))) {
                    // The step leads towards the head, so lineDirection is set opposite to it and
                    // still points down the line after a corner.
                    step = d;
                    lineDirection = static_cast<uint8_t>(d + 128);
                    break;
                }
            }
        }
    } else {
        // Between sieges the guards pace the wall.
        uint8_t d = static_cast<uint8_t>((moveDirection & 0xC0) | 32);
        // About one decision in 32 turns the guard round. The direction is always one of 32, 96,
        // 160 and 224: coming from 128 gives 160.
        if ((ViewRandom().Next() & 31) == 0) d = static_cast<uint8_t>(d + 128);
        if (IsBuildingKindAhead(targetCol, targetRow, d))
            step = d;
        else if (IsBuildingKindAhead(targetCol, targetRow, static_cast<uint8_t>(d + 64)))
            step = static_cast<uint8_t>(d + 64), lineDirection = static_cast<uint8_t>(lineDirection + 64);
        else if (IsBuildingKindAhead(targetCol, targetRow, static_cast<uint8_t>(d - 64)))
            step = static_cast<uint8_t>(d - 64), lineDirection = static_cast<uint8_t>(lineDirection - 64);
        else
            step = static_cast<uint8_t>(d + 128);
    }
    if (step == 255) return false;
    int32_t c = targetCol, r = targetRow;
    v->StepTile(c, r, step & 0xE0);
    // The edge of the view ends the step before any state has changed for it, apart from the
    // line's direction.
    if (c < 0 || r < 0 || c >= v->GetCols() || r >= v->GetRows()) return false;
    moveDirection = step & 0xE0;
    cellReserved = 1;
    MoveToCell(c, r, set);
    // Set once more after MoveToCell, because the count of placeInLine compares exactly this
    // direction with lineDirection.
    moveDirection = step & 0xE0;
    // Reserves the new cell at once, so that guards closing up see it as taken before this one
    // arrives.
    if (a) a->SetCellBits(static_cast<int16_t>(c), static_cast<int16_t>(r), bits);
    return true;
}
