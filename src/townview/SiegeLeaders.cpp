// The prince's figure, his squires and the ladder soldiers of the besieging army.
#include <algorithm>
#include <cstdlib>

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

// Leads the prince, his squires and the ladder soldiers through a siege. The figures' updates
// derive a wanted distance from the army's timers, and squires and ladder soldiers close in on a
// goal cell by cell through the shared step routine here, which answers 2 for a step and 0 for
// none. A ladder soldier also runs a chain of sequences: he raises the ladder, holds it, and shows
// the climb and the fight at the top for the swordsman on it. Ladder and swordsman are linked by
// handles on both sides, first as assigned and then as climber, and the two ends have to be
// changed together.
uint8_t CloseStep(CSoldierCreature& s, int32_t tx, int32_t ty, const CCreatureVars* set, uint8_t bits) {
    CFuerst* a = s.Army();
    CLightningView* v = g_pLightningView;
    if (!a || !v) return 0;
    const int32_t dx = tx - s.IntX(), dy = ty - s.IntY();
    const int32_t dist = dx * dx + dy * dy;
    const uint8_t facing = FacingTowards(dx, dy, 268, 640, false);
    int32_t c, r;
    s.Cell(c, r);
    const uint16_t here = s.Dist(c, r);
    // Takes the step if the cell is free, can be entered and is no farther by Dist than the
    // present one. An equal distance is accepted, which lets a figure slide along past an
    // obstacle.
    auto tryDir = [&](uint8_t d) {
        d &= 0xE0;
        int32_t nc = c, nr = r;
        v->StepTile(nc, nr, d);
        if (a->CellAtLeast(static_cast<int16_t>(nc), static_cast<int16_t>(nr), 1) ||
            !s.CheckStepTarget(c, r, d) || s.Dist(nc, nr) > here)
            return false;
        // The bits must be those the figure already holds on its old cell, or the clearing below
        // would leave its mark behind.
        a->SetCellBits(static_cast<int16_t>(nc), static_cast<int16_t>(nr), bits);
        a->ClearCellBits(static_cast<int16_t>(c), static_cast<int16_t>(r), bits);
        s.moveDirection = d;
        s.MoveToCell(nc, nr, set);
        return true;
    };
    if (tryDir(facing)) return 2;
    // Within 34 pixels (34 squared is 1156) just the direct step is tried, so a figure near its
    // goal does not sidestep around it.
    if (dist < 1157) return 0;
    if (tryDir(static_cast<uint8_t>(facing + 32)) || tryDir(static_cast<uint8_t>(facing - 32))) return 2;
    return 0;
}

namespace {

// Wanted distance and hold of the prince's figure and his squires.
struct LeaderStep {
    // The defaults, which also serve when there is no army or no siege: distance 0, step 1, no
    // hold.
    uint16_t wanted = 0, step = 1;
    bool hold = false;
};

// Finds the stage of the siege as the shooters do, but asks for the camp before the rally cell.
// The special flag comes back true for a squire in a camp whose siege is undecided.
LeaderStep LeaderWanted(CSoldierCreature& s, bool prince, bool& special) {
    LeaderStep r;
    special = false;
    CFuerst* a = s.Army();
    if (!a || !s.UnderSiege()) return r;
    const uint16_t dCamp0 = s.DistPlot(a->campCol, a->campRow);
    const uint16_t dCamp = dCamp0 == 0xFFFF ? 0 : dCamp0;
    if (s.ArmyAt(a->campCentreCol, a->campCentreRow) && a->marchTimer > a->marchMark) {
        const int32_t span = a->marchDuration - a->marchMark;
        r.wanted =
            span > 0
                ? static_cast<uint16_t>(static_cast<int64_t>(a->marchTimer - a->marchMark) * dCamp / span)
                : 0;
    } else if (s.ArmyAt(a->campCol, a->campRow)) {
        r.wanted = 0;
        // In camp both prince and squires hold until the siege is decided; just the squires get
        // the special flag.
        if (!a->decided) {
            r.hold = prince;
            special = !prince;
            if (!prince) r.hold = true;
        }
    } else if (s.ArmyAt(a->rallyCol, a->rallyRow)) {
        const int32_t h = a->attackDuration / 2;
        const uint16_t dT0 =
            a->assaultCol != SIEGE_NO_CELL ? s.DistPlot(a->assaultCol, a->assaultRow) : dCamp;
        const uint16_t dT = dT0 == 0xFFFF ? 0 : dT0;
        // Covers the way to the assault cell later than the shooters. With attackDuration 2000, h
        // is 1000: at timer 2000 the full distance remains, 1256 / 1256, and it reaches 0 at 744,
        // where the shooters are there at 1256.
        const int32_t num = a->attackTimer + 256 - h;
        r.wanted = num > 0 ? static_cast<uint16_t>(static_cast<int64_t>(dT) * num / (h + 256)) : 0;
    } else {
        // Leaders stay 16 back, behind the shooters' 8 and the swordsmen's 12. With dCamp 40, 24
        // is scaled down and 16 added back, so the distance runs from 40 to 16.
        const uint16_t d = static_cast<uint16_t>(dCamp - std::min<uint16_t>(dCamp, 16));
        uint16_t w = 0;
        if (a->nextWaypoint == SIEGE_NO_WAYPOINT || a->nextWaypoint >= a->WaypointCount()) {
            w = a->marchDuration
                    ? static_cast<uint16_t>(static_cast<int64_t>(d) * a->marchTimer / a->marchDuration)
                    : 0;
        } else {
            const int32_t b = a->WaypointAt(a->nextWaypoint).mark;
            // The same margin before the waypoint's mark as in the foot soldiers' advance: half
            // the stretch down to the mark, at most 256.
            const int32_t m = std::min(256, std::max(0, (a->marchMark - b) / 2));
            const int32_t span = a->marchDuration - b - m;
            if (b + m < a->marchTimer && span > 0)
                w = static_cast<uint16_t>(static_cast<int64_t>(a->marchTimer - b - m) * d / span);
        }
        r.wanted = static_cast<uint16_t>(w + 16);
        r.step = 16;
    }
    return r;
}

// Gives each set an equal chance, the set at index i replacing the choice with a chance of 1 in i
// + 1. An empty list gives 255.
uint8_t AnyVariant(const CCreatureVarsList& sets) {
    uint8_t chosen = 0;
    for (uint32_t i = 0; i < sets.Count() && i < 255; ++i)
        if (ViewRandom().Next() % (i + 1) == 0) chosen = static_cast<uint8_t>(i);
    return sets.Count() ? chosen : 255;
}

} // namespace

// ---- the prince ----

void CFuerstCreature::Place(int32_t px, int32_t py, uint8_t dir, int16_t slot, uint32_t parameter) {
    // Chosen first, because GetAnimSet() in the next call reads variant.
    variant = AnyVariant(s_sets);
    PlaceSoldier(px, py, dir, GetAnimSet(), slot, static_cast<uint8_t>(parameter & 0x7F), kCellWalker,
                 (parameter & 0x80) != 0, 0, false);
}

bool CFuerstCreature::Update() {
    CCreatureVars* set = GetAnimSet();
    if (!UnderSiege()) return StepSoldier(set, kCellWalker, 0, 1, false, 0);
    bool special;
    // The special flag comes back false for the prince and is not used.
    const LeaderStep r = LeaderWanted(*this, true, special);
    return StepSoldier(set, kCellWalker, r.wanted, r.step, r.hold, 0);
}

// ---- squires ----

void CKnappe::Place(int32_t px, int32_t py, uint8_t dir, int16_t slot, uint32_t parameter) {
    variant = AnyVariant(s_sets);
    PlaceSoldier(px, py, dir, GetAnimSet(), slot, static_cast<uint8_t>(parameter & 0x7F), kCellWalker,
                 (parameter & 0x80) != 0, 0, false);
}

bool CKnappe::Update() {
    CCreatureVars* set = GetAnimSet();
    if (!UnderSiege()) return StepSoldier(set, kCellWalker, 0, 1, false, 0);
    bool special;
    const LeaderStep r = LeaderWanted(*this, false, special);
    // In an undecided camp, a walking or standing squire has a chance of 1 in 64 per update of
    // giving off smoke.
    if (special && (currentCode == Walk || currentCode == Stand) && g_pLightningView &&
        (ViewRandom().Next() & 63) == 0) {
        // Smoke of the camp's fires round the squire.
        if (CCreature* e = SpawnEffect(IntX() << 16, IntY() << 16, 8, direction))
            if (auto* anim = dynamic_cast<CSingleAnim*>(e)) anim->SetDurationDelta(1000, -128);
    }
    return StepSoldier(set, kCellWalker, r.wanted, r.step, r.hold, 0);
}

// Makes a squire follow the prince. He stays where he is when forced, in a retreat, or when the
// prince has no figure.
uint8_t CKnappe::ChooseTarget(bool forced) {
    CFuerst* a = Army();
    CSiegeScene* sc = Scene();
    if (forced || !a || !sc || a->retreatTimer != 0) return 0;
    CSoldierCreature* leader = SoldierOf(sc->prince);
    if (!leader) return 0;
    const int32_t dx = leader->IntX() - IntX(), dy = leader->IntY() - IntY();
    const int32_t dist = dx * dx + dy * dy;
    // He follows from just over 10 up to 680 pixels away. The lower limit keeps him from pushing
    // on into the prince's own spot.
    if (dist < 101 || dist > 462400) return 0;
    return CloseStep(*this, leader->IntX(), leader->IntY(), GetAnimSet(), kCellWalker);
}

// ---- ladder soldiers ----

void CLeiterSoldat::Place(int32_t px, int32_t py, uint8_t dir, int16_t slot, uint32_t parameter) {
    // The count is tested first, since a remainder by 0 is not allowed; 255 stands for no set.
    variant = s_sets.Count() ? static_cast<uint8_t>(ViewRandom().Next() % s_sets.Count()) : 255;
    // Bit 7 names the ladder's side here, where the other soldiers have a flag, so false is passed
    // to PlaceSoldier for it. Parameter 0x185 gives side 1, number 5 and, through bit 8, a ladder
    // that is already up.
    side = (parameter >> 7) & 1;
    PlaceSoldier(px, py, dir, GetAnimSet(), slot, static_cast<uint8_t>(parameter & 0x7F), kCellLadder, false,
                 0, true);
    // Cleared after PlaceSoldier, so that the ladder stands without a sideways offset.
    jitterX = jitterY = 0;
    // Starts with the ladder raised: the figure faces the gate's direction, goes straight to Hold
    // and looks for a climber, skipping the walk and the raising.
    if (parameter & 0x100) {
        CFuerst* a = Army();
        CCreatureVars* set = GetAnimSet();
        RECT old;
        BeginCreatureMove(set, *this, &old, LinkOffsets());
        if (a) direction = moveDirection = a->gateDirection;
        Play(set, Hold);
        EndCreatureMove(set, *this, &old, LinkOffsets());
        FindClimber();
    }
}

// The ladder on side 0 meets line head 1, and the one on side 1 meets line head 0.
CSoldierCreature* CLeiterSoldat::FacingLineHead() const {
    CSiegeScene* sc = Scene();
    return sc ? SoldierOf(sc->lineHead[side == 0 ? 1 : 0]) : nullptr;
}

// Ready means that the gate is still shut and a living guard stands at place 0 of the line.
bool CLeiterSoldat::IsLineHeadReady() const {
    CFuerst* a = Army();
    CSoldierCreature* h = FacingLineHead();
    return a && !a->gateOpen && h && !h->dying && h->placeInLine == 0;
}

// Picks the nearest free swordsman and links both ends. If none qualifies, or no guard is ready at
// the top, the links stay as they are and later calls try again.
void CLeiterSoldat::FindClimber() {
    CFuerst* a = Army();
    CSiegeScene* sc = Scene();
    if (!a || !sc || a->gateOpen || !IsLineHeadReady()) return;
    int64_t best = INT64_MAX;
    CSchwertkaempfer* chosen = nullptr;
    for (CSoldierCreature* s : sc->ArmyList(UNIT_SWORDSMAN)) {
        auto* w = dynamic_cast<CSchwertkaempfer*>(s);
        // Men who are dying, posted on the wall or already tied to a ladder are passed over, so
        // one man can't serve two ladders.
        if (!w || w->dying || w->ladder || w->wallPost) continue;
        // A tile step is 17 across and 11 down on the screen, so heights are stretched to match: a
        // dy of 22 counts as 34.
        const int64_t dx = w->IntX() - IntX(), dy = static_cast<int64_t>(w->IntY() - IntY()) * 17 / 11;
        if (dx * dx + dy * dy < best) best = dx * dx + dy * dy, chosen = w;
    }
    if (!chosen) return;
    assigned = FigureHandle(*chosen);
    chosen->ladder = FigureHandle(*this);
}

bool CLeiterSoldat::Update() {
    CCreatureVars* set = GetAnimSet();
    CFuerst* a = Army();
    if (!UnderSiege()) {
        if (!a) return false;
        return StepSoldier(set, kCellLadder, 0, 1, false, 0);
    }
    CSoldierCreature* as = SoldierOf(assigned);
    // If the assigned man is dead or gone, his link is dropped before a new one is sought, so a
    // stale handle does not block the ladder.
    if (assigned && (!as || as->dying)) {
        assigned = 0;
        FindClimber();
    }
    const uint16_t dCamp0 = DistPlot(a->campCol, a->campRow);
    const uint16_t g = dCamp0 == 0xFFFF ? 0 : dCamp0;
    uint16_t wanted = 0;
    bool hold = false;
    uint8_t arrive = 0;
    if (ArmyAt(a->campCentreCol, a->campCentreRow) && a->marchTimer > a->marchMark) {
        const int32_t span = a->marchDuration - a->marchMark;
        wanted = span > 0
                     ? static_cast<uint16_t>(static_cast<int64_t>(a->marchTimer - a->marchMark) * g / span)
                     : 0;
    } else if (ArmyAt(a->rallyCol, a->rallyRow)) {
        const int32_t h = a->attackDuration / 2;
        const uint16_t dT0 = a->assaultCol != SIEGE_NO_CELL ? DistPlot(a->assaultCol, a->assaultRow) : g;
        const uint16_t dT = dT0 == 0xFFFF ? 0 : dT0;
        const int32_t num = a->attackTimer + 256 - h;
        wanted = num > 0 ? static_cast<uint16_t>(static_cast<int64_t>(dT) * num / (h + 256)) : 0;
    } else if (ArmyAt(a->campCol, a->campRow)) {
        // In an undecided camp he holds and passes 1 as the arrival value.
        if (!a->decided) hold = true, arrive = 1;
    } else if (a->nextWaypoint == SIEGE_NO_WAYPOINT || a->nextWaypoint >= a->WaypointCount()) {
        wanted = a->marchDuration
                     ? static_cast<uint16_t>(static_cast<int64_t>(g) * a->marchTimer / a->marchDuration)
                     : 0;
        // The arrival value becomes kCellLadder when the wanted distance is down to 0 or 1.
        arrive = wanted < 2 ? kCellLadder : 0;
    } else {
        const int32_t b = a->WaypointAt(a->nextWaypoint).mark;
        const int32_t m = std::min(256, std::max(0, (a->marchMark - b) / 2));
        const int32_t span = a->marchDuration - b - m;
        // With a waypoint ahead ladders are of no use, and he stays at least 10 back, even once
        // the timer has passed the margin.
        wanted = 10;
        if (b + m < a->marchTimer && span > 0)
            wanted = std::max<uint16_t>(
                10, static_cast<uint16_t>(static_cast<int64_t>(a->marchTimer - b - m) * g / span));
    }
    return StepSoldier(set, kCellLadder, wanted, 1, hold, arrive);
}

// Walks to the gate cell of his side, A for side 0 and B for side 1. Returns 0 when ladders don't
// serve: the gate is open, a waypoint is set, or the cell is not in the view.
uint8_t CLeiterSoldat::WalkToLadderCell() {
    CFuerst* a = Army();
    CSiegeScene* sc = Scene();
    CLightningView* v = g_pLightningView;
    if (!a || !sc || !v || a->gateOpen || a->nextWaypoint != SIEGE_NO_WAYPOINT) return 0;
    int32_t c, r;
    if (!sc->ViewCell(side ? a->gateCellBCol : a->gateCellACol, side ? a->gateCellBRow : a->gateCellARow, c,
                      r))
        return 0;
    int32_t px, py;
    v->TileToScreen(c, r, px, py);
    const int32_t dx = px - IntX(), dy = py - IntY();
    const int32_t dist = dx * dx + dy * dy;
    // Within 10 pixels he has arrived, and the Stand case of ChooseNextSequence takes over from
    // there.
    if (dist <= 100 || dist > 462400) return 0;
    // Grown before CloseStep, which compares Dist values to judge a step.
    sc->GrowMapFromLadder(side, false);
    return CloseStep(*this, px, py, GetAnimSet(), kCellLadder);
}

uint8_t CLeiterSoldat::ChooseTarget(bool forced) {
    if (forced) return 0;
    return WalkToLadderCell();
}

// Ends the work at the ladder. In a decided siege he gives up; otherwise he holds, and in a
// retreat he lays the ladder down and turns away.
void CLeiterSoldat::LeaveLadder() {
    CFuerst* a = Army();
    if (a && a->decided) {
        QueueSequence(GiveUp);
        return;
    }
    QueueSequence(Hold);
    if (a && a->retreatTimer != 0 && g_pLightningView) {
        // The ladder is laid down and left behind.
        if (CCreature* e = SpawnEffect(x, y, 129, direction))
            if (auto* anim = dynamic_cast<CSingleAnim*>(e)) anim->SetDurationDelta(60000, -128);
        QueueSequence(TurnAway);
    }
}

// Picks what follows the sequence that has just run. The usual course is Stand, Raise, Hold, then
// Climb when a swordsman arrives, then Strike or WaitFight at the top, until Die or LeaveTop frees
// the ladder again.
uint8_t CLeiterSoldat::ChooseNextSequence(const CCreatureVars* set) {
    CFuerst* a = Army();
    CSiegeScene* sc = Scene();
    const bool siegeOn = a && !a->gateOpen;
    CSoldierCreature* head = FacingLineHead();
    CSoldierCreature* up = SoldierOf(climber);
    // Keeps the ladder up and looks for a man if none is assigned, or leaves once the gate is open
    // or the army gone.
    auto holding = [&] {
        if (!siegeOn) {
            LeaveLadder();
        } else {
            if (!assigned) FindClimber();
            QueueSequence(Hold);
        }
    };
    // Chooses for the man at the top: strike if the line head is ready, wait if there is one who
    // is dying or not yet at place 0, and climb off if there is none or the siege is over.
    auto waiting = [&] {
        if (siegeOn && head && !head->dying && head->placeInLine == 0)
            QueueSequence(Strike);
        else if (siegeOn && head)
            QueueSequence(WaitFight);
        else
            QueueSequence(LeaveTop);
    };
    switch (currentCode) {
    case Stand: {
        int32_t c, r, lc = -1, lr = -1;
        Cell(c, r);
        if (siegeOn && sc &&
            sc->ViewCell(side ? a->gateCellBCol : a->gateCellACol, side ? a->gateCellBRow : a->gateCellARow,
                         lc, lr) &&
            c == lc && r == lr) {
            // Turns to the gate first and comes back through Stand, so the ladder is raised when
            // the figure faces the right way.
            if (direction != a->gateDirection) {
                moveDirection = a->gateDirection;
                QueueSequence(Stand);
            } else {
                QueueSequence(Raise);
                // The ladder goes up here: the army's way now leads to the other one.
                sc->GrowMapFromLadder(side ? 0 : 1, true);
            }
        } else {
            QueueSequence(Stand);
        }
        break;
    }
    case Raise:
        // Raised: the ladder is held from here on.
        if (a) {
            int32_t c, r;
            Cell(c, r);
            a->ClearCellBits(static_cast<int16_t>(c), static_cast<int16_t>(r), kCellWalker);
            holding();
        } else {
            QueueSequence(Hold);
        }
        break;
    case Hold:
        holding();
        break;
    case Strike:
        if (head && !head->dying && head->placeInLine == 0 && sc) {
            const uint8_t k = head->GetUnitKind() & 3;
            // The same rule as for a sword blow on the ground: the guard falls only while the list
            // shows more figures than strength and dead together. With 6 figures, strength 5 and 0
            // dead he dies, and a second one would not.
            if (sc->GuardStrength(k) + sc->GuardDead(k) < sc->GuardList(k).size()) {
                head->dying = 1;
                ++sc->GuardDead(k);
            }
        }
        // The fight at the top goes on, or ends, at once.
        waiting();
        break;
    case WaitFight:
    case Climb:
        waiting();
        break;
    case Die:
        // Death on the ladder strikes the climber, not the man holding it. The climber gets the
        // dying mark and his ladder link is cut, while the holder's own mark is reset and he goes
        // back to Hold for the next one.
        if (up) {
            up->dying = 1;
            up->fade = 1;
            up->SetSequenceFromOutside(Dead, 160);
            if (auto* w = dynamic_cast<CSchwertkaempfer*>(up)) w->ladder = 0;
        }
        climber = 0;
        dying = 0;
        if (g_pLightningView)
            if (CCreature* e = SpawnEffect(x, y, 130, direction))
                if (auto* anim = dynamic_cast<CSingleAnim*>(e)) anim->SetDurationDelta(0, -63);
        QueueSequence(Hold);
        break;
    case LeaveTop:
        // The climber walks again under his own control. Both links are cleared, or Climbing()
        // would keep him hidden and still.
        if (up) {
            if (auto* w = dynamic_cast<CSchwertkaempfer*>(up)) w->ladder = 0;
            up->SetSequenceFromOutside(Walk, direction);
        }
        climber = 0;
        if (siegeOn)
            QueueSequence(Hold);
        else
            LeaveLadder();
        break;
    case TurnAway:
        // Half a turn, applied to both directions at once so that no gradual turn follows.
        moveDirection = direction = static_cast<uint8_t>(direction + 128);
        QueueSequence(Stance);
        break;
    case GiveUp:
        climber = 0;
        QueueSequence(Stand);
        break;
    default:
        break;
    }
    // Read before the base class runs, since that call may change queuedCode.
    const uint8_t q = queuedCode;
    CSoldierCreature::ChooseNextSequence(set);
    // For sequences on the spot the move is set to 0 of 1, an unfinished move, so that elapsed
    // time does not already count as having reached a cell.
    if (q != Walk && q != Stand && q != HeldWalk && q != Stance) moveElapsed = 0, moveDuration = 1;
    return queuedCode;
}
