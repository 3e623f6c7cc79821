// The foot soldiers of both sides: the swordsman (melee, wall posts, ladders) and the archer,
// crossbowman and musketeer, who shoot at the frames where the missile leaves.
#include <algorithm>
#include <cstdlib>

#include "fleet/PrinceRelations.h"
#include "fleet/Siege.h"
#include "townview/CreatureAnimation.h"
#include "townview/CreatureArray.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "townview/SiegeScene.h"
#include "townview/SiegeShot.h"
#include "townview/SiegeSoldier.h"
#include "townview/SingleAnim.h"
#include "world/Town.h"
#include "world/World.h"

using namespace SoldierSeq;

// Moves the foot soldiers of a town siege and settles their fights. On an update a soldier turns
// the army's position and its march and attack timers into a wanted distance, which StepSoldier
// receives, while wall posts walk a route of their own. Target choice answers with a code for
// nothing, a blow or a step, and a step moves the soldier's mark in the army's cell grid along
// with him. Blows and shots come later, when the animation reaches the right point, so targets are
// kept as handles and looked up again. The animation sets defined here are shared per class, and a
// figure keeps an index into them.
CCreatureVarsList CSchwertkaempfer::s_sets;
CCreatureVarsList CBogenschuetze::s_sets;
CCreatureVarsList CArmbrustschuetze::s_sets;
CCreatureVarsList CMusketier::s_sets;
CCreatureVarsList CFuerstCreature::s_sets;
CCreatureVarsList CKnappe::s_sets;
CCreatureVarsList CLeiterSoldat::s_sets;

// ---- variants ----

CCreatureVars* CVariantSoldier::GetAnimSet() {
    // The index can be 255, ChooseVariant's answer for no match, so users of the result test it
    // for null.
    return Sets().Get(variant);
}

// Loads into a local set first, so a file that yields no set adds nothing to the list and leaves
// variant as it was.
bool CVariantSoldier::Load(const char* fileName) {
    CCreatureVars loaded;
    const bool ok = LoadCreatureAnimation(*this, fileName, loaded, 0);
    if (!loaded.IsLoaded()) return false;
    CCreatureVarsList& sets = Sets();
    // AddSet's result is used as a count: the first set gives 1 and lives at index 0.
    const uint32_t n = sets.AddSet();
    *sets.Get(n - 1) = loaded;
    // The template answers its last loaded set.
    variant = static_cast<uint8_t>(n - 1);
    // The loader's verdict is passed on separately: a set that was filled stays in the list
    // whatever ok says.
    return ok;
}

// Empties the whole list, not just the set this figure uses, so other figures holding an index
// into the same list lose their set as well.
void CVariantSoldier::ReleaseAnimSet() {
    Sets().Clear();
}

// Reads the low byte of an entry in the set's class block. A missing set or a block that is too
// short gives 0, so callers need no check of their own.
uint32_t CVariantSoldier::ClassValue(uint32_t i) const {
    const CCreatureVars* s = Sets().Get(variant);
    return s && i < s->classBlock.size() ? (s->classBlock[i] & 0xFF) : 0;
}

// Picks evenly among the sets whose first class value equals key, in a single pass. The nth match
// replaces the choice with a chance of 1 in n: with three matches the first survives with 1/2 *
// 2/3 = 1/3, the same as the third. The scan ends at index 254, which keeps 255 free to mean no
// match.
uint8_t CVariantSoldier::ChooseVariant(uint32_t key) const {
    uint8_t chosen = 255;
    uint32_t matches = 0;
    const CCreatureVarsList& sets = Sets();
    for (uint32_t i = 0; i < sets.Count() && i < 255; ++i) {
        const CCreatureVars* s = sets.Get(i);
        // A set without a class block counts as key 0.
        const uint32_t k = s && !s->classBlock.empty() ? (s->classBlock[0] & 0xFF) : 0;
        if (k != key) continue;
        ++matches;
        if (ViewRandom().Next() % matches == 0) chosen = static_cast<uint8_t>(i);
    }
    return chosen;
}

namespace {

// The army's wanted distance while it marches up from its start cell.
uint16_t StartWanted(const CFuerst& a, uint16_t dCamp) {
    // Falls in a straight line from dCamp to 0 as marchTimer drops from marchDuration to
    // marchMark. With duration 1000, mark 600, timer 800 and dCamp 40 the result is 200 * 40 / 400
    // = 20.
    const int32_t span = a.marchDuration - a.marchMark;
    // Guards the division, and keeps a timer already below the mark from giving a negative value
    // that would wrap in 16 bits.
    if (span <= 0 || a.marchTimer < a.marchMark) return 0;
    return static_cast<uint16_t>(static_cast<int64_t>(a.marchTimer - a.marchMark) * dCamp / span);
}

// The wanted distance while the army advances on the town (or its breach).
uint16_t AdvanceWanted(const CFuerst& a, uint16_t d) {
    // With no waypoint ahead the distance shrinks over the whole march: d 40 with 250 of 1000 left
    // gives 10.
    if (a.nextWaypoint == SIEGE_NO_WAYPOINT || a.nextWaypoint >= a.WaypointCount())
        return a.marchDuration
                   ? static_cast<uint16_t>(static_cast<int64_t>(d) * a.marchTimer / a.marchDuration)
                   : 0;
    // With a waypoint ahead the army must be there before the timer reaches the waypoint's mark b.
    // The margin m is half the stretch from marchMark down to b, held between 0 and 256. For
    // marchMark 600 and b 200, m is 200, so the distance is 0 from timer 400 downwards.
    const int32_t b = a.WaypointAt(a.nextWaypoint).mark;
    const int32_t m = std::min(256, std::max(0, (a.marchMark - b) / 2));
    if (b + m >= a.marchTimer) return 0;
    // Continuing that example with duration 1000, d 30 and timer 700: 300 * 30 / 600 = 15. The
    // products are 64 bits wide so that long timers can't overflow them.
    const int32_t span = a.marchDuration - b - m;
    return span > 0 ? static_cast<uint16_t>(static_cast<int64_t>(a.marchTimer - b - m) * d / span) : 0;
}

} // namespace

// ---- archer, crossbowman, musketeer ----

void CShooter::Place(int32_t px, int32_t py, uint8_t dir, int16_t slot, uint32_t parameter) {
    // The parameter packs the variant key in its upper 16 bits, a flag in bit 7 and a 7-bit number
    // below it: 0x00020085 gives key 2, the flag set and number 5.
    const uint32_t key = parameter >> 16;
    // Must come before PlaceSoldier, whose argument GetAnimSet() reads variant.
    variant = ChooseVariant(key);
    PlaceSoldier(px, py, dir, GetAnimSet(), slot, static_cast<uint8_t>(parameter & 0x7F), kCellWalker,
                 (parameter & 0x80) != 0, static_cast<uint8_t>(key), false);
}

// Works down the stages of the siege, and the first that fits sets the wanted distance: marching
// up from the start cell, gathering at the rally cell, resting in camp, and otherwise advancing on
// the town. The order matters because the later cases rely on the earlier ones having been ruled
// out.
bool CShooter::Update() {
    CCreatureVars* set = GetAnimSet();
    CFuerst* a = Army();
    if (!UnderSiege() || !a) return StepSoldier(set, kCellWalker, 0, 1, false, 0);
    const uint16_t dCamp = DistPlot(a->campCol, a->campRow);
    // 0xFFFF is replaced by 0 before the distance is scaled, or the soldier would be given a huge
    // wanted distance.
    const uint16_t dc = dCamp == 0xFFFF ? 0 : dCamp;
    if (ArmyAt(a->campCentreCol, a->campCentreRow) && a->marchTimer > a->marchMark)
        return StepSoldier(set, kCellWalker, StartWanted(*a, dc), 1, false, 0);
    if (ArmyAt(a->rallyCol, a->rallyRow)) {
        // The way to the assault cell is covered in the first half of the attack, ending 256
        // before the midpoint. With attackDuration 2000, h is 1000; a distance of 30 at timer 1756
        // gives 30 * 500 / 1000 = 15, and from 1256 down it is 0.
        const int32_t h = a->attackDuration / 2;
        uint16_t wanted = 0;
        const uint16_t dT = a->assaultCol != SIEGE_NO_CELL ? DistPlot(a->assaultCol, a->assaultRow) : dc;
        if (a->attackTimer > h + 256 && h > 0 && dT != 0xFFFF)
            wanted = static_cast<uint16_t>(static_cast<int64_t>(dT) * (a->attackTimer - h - 256) / h);
        return StepSoldier(set, kCellWalker, wanted, 1, false, 0);
    }
    if (ArmyAt(a->campCol, a->campRow)) return StepSoldier(set, kCellWalker, 0, 1, false, 0);
    // Shooters stop 8 short. The 8 is taken off before scaling and added back afterwards, so with
    // dc 40 the wanted distance runs from 32 + 8 = 40 down to 0 + 8 = 8. The min keeps a dc below
    // 8 from wrapping round.
    const uint16_t d = static_cast<uint16_t>(dc - std::min<uint16_t>(dc, 8));
    return StepSoldier(set, kCellWalker, static_cast<uint16_t>(AdvanceWanted(*a, d) + 8), 8, false, 0);
}

// Delays the shot at the frame after either of the two release frames named in the class block.
// Until the countdown has run out it answers p - 1 instead of p. Other frames pass through
// unchanged.
uint8_t CShooter::OnFrameEvent(uint8_t p) {
    const uint32_t r1 = ClassValue(1), r2 = ClassValue(2);
    if (p != r1 + 1 && p != r2 + 1) return p;
    // The first arrival just loads the countdown. With a class value of 3, the first three calls
    // answer p - 1 and the fourth brings the countdown to 0 and fires.
    if (countdown == 0) {
        countdown = static_cast<uint8_t>(ClassValue(3));
        return static_cast<uint8_t>(p - 1);
    }
    if (--countdown != 0) return static_cast<uint8_t>(p - 1);
    ReleaseShot();
    return p;
}

// Turns the stored target point into a missile. Without an army, scene, view or target nothing is
// fired, although the frame has already been let through.
void CShooter::ReleaseShot() {
    CFuerst* a = Army();
    CSiegeScene* sc = Scene();
    CLightningView* v = g_pLightningView;
    if (!a || !sc || !v || !target) return;
    int32_t tc = 0, tr = 0;
    v->ScreenToTile(targetX, targetY, tc, tr);
    // Both values start at 8. A guard's shot has 62 as its from value; a besieger's has 62 as its
    // to value unless there is a waypoint, the target is a swordsman, or it is kind 4 with no gate
    // defences left.
    uint32_t from = 8, to = 8;
    const uint8_t kind = targetKind & 127;
    if (IsGuard()) {
        from = 62;
    } else if (!(a->nextWaypoint != SIEGE_NO_WAYPOINT || kind == UNIT_SWORDSMAN ||
                 (kind == 4 && a->GateDefences().empty()))) {
        to = 62;
    }
    // Packs four bytes: tile column, tile row, from, to. Column 20, row 9, from 62 and to 8 give
    // 0x14093E08. The masks stop a large or negative tile number from spilling into its
    // neighbours.
    const uint32_t parameter = (static_cast<uint32_t>(tc & 0xFF) << 24) |
                               (static_cast<uint32_t>(tr & 0xFF) << 16) | (from << 8) | to;
    // A guard takes the first shot kind while any of the army's four kinds has strength left. A
    // besieger takes it, with no waypoint set, while guards of kinds 1 to 3 have strength; guards
    // of kind 0 count for him once the gate is open.
    bool first;
    if (IsGuard()) {
        first = false;
        for (uint8_t k = 0; k < 4; ++k)
            first = first || sc->ArmyStrength(k) != 0;
    } else {
        first = a->nextWaypoint == SIEGE_NO_WAYPOINT &&
                (sc->GuardStrength(1) || sc->GuardStrength(2) || sc->GuardStrength(3) ||
                 (a->gateOpen && sc->GuardStrength(0)));
    }
    const uint8_t shotKind = first ? FirstShotKind() : SecondShotKind();
    // The missile itself is a figure of its own; where it lands decides, for its town's siege,
    // whether it kills.
    if (auto* shot = dynamic_cast<CSchuss*>(v->SpawnCreature(x, y, kSiegeShotType, parameter, shotKind)))
        shot->town = town;
    PlaySoldierSound(AttackSound(), IntX(), IntY());
    if (GetUnitKind() == UNIT_MUSKETEER) {
        // The smoke hangs ahead of the muzzle: 34 pixels across and 22 along the facing.
        SpawnEffect(x + SiegeSin(direction) * 34, y - SiegeCos(direction) * 22, 0x80022u + (from << 16),
                    direction);
    }
}

// ---- swordsman ----

void CSchwertkaempfer::Place(int32_t px, int32_t py, uint8_t dir, int16_t slot, uint32_t parameter) {
    // Keys from 3 up mean a post on the wall: key 5 is wall slot 2. The key is then set to 0 so
    // that the variant is chosen among the ordinary swordsmen.
    uint32_t key = parameter >> 16;
    if (key >= 3) {
        wallPost = 1;
        wallSlot = static_cast<uint8_t>(key - 3);
        key = 0;
    }
    variant = ChooseVariant(key);
    PlaceSoldier(px, py, dir, GetAnimSet(), slot, static_cast<uint8_t>(parameter & 0x7F), kCellSwordsman,
                 (parameter & 0x80) != 0, static_cast<uint8_t>(key), false);
    // Done after PlaceSoldier, so that the slot's direction is what stands in moveDirection at the
    // end. Slots 0 and 1 share one direction, 2 and 3 the other. During a retreat the direction is
    // turned by 128, half of the 256 steps in a circle.
    if (wallPost) {
        CSiegeScene* sc = Scene();
        CFuerst* a = Army();
        uint8_t d = sc ? sc->slotDirection[(wallSlot / 2) & 1] : direction;
        if (a && a->retreatTimer != 0) d = static_cast<uint8_t>(d + 128);
        moveDirection = d;
    }
}

// True once the ladder names this soldier as its climber. Holding a ladder handle is not enough,
// since he has one from the moment FindClimber picks him, while he is still walking there.
bool CSchwertkaempfer::Climbing() const {
    auto* l = dynamic_cast<CLeiterSoldat*>(SoldierOf(ladder));
    return l && l->climber == FigureHandle(*const_cast<CSchwertkaempfer*>(this));
}

// A climber is hidden because the ladder soldier's figure plays the climb in his place.
bool CSchwertkaempfer::IsVisibleInView(bool check) {
    if (Climbing()) return false;
    return CSoldierCreature::IsVisibleInView(check);
}

// Picks the soldier's behaviour, special cases first. Wall posts come before the siege check
// because WallWalk handles the end of a siege itself, and a climber must not take steps while the
// ladder has him.
bool CSchwertkaempfer::Update() {
    CCreatureVars* set = GetAnimSet();
    if (!set) return false;
    if (wallPost) return WallWalk(set);
    if (Climbing()) return true;
    CFuerst* a = Army();
    if (!UnderSiege() || !a) return StepSoldier(set, kCellSwordsman, 0, 1, false, 0);
    if (a->retreatTimer != 0 && ArmyAt(a->rallyCol, a->rallyRow))
        return StepSoldier(set, kCellSwordsman, 0, 1, false, 0);
    // Guards want distance 0 and pass true for the hold argument. Their last argument turns to 1
    // once the siege is decided.
    if (IsGuard()) return StepSoldier(set, kCellSwordsman, 0, 1, true, a->decided ? 1 : 0);
    const uint16_t dCamp = DistPlot(a->campCol, a->campRow);
    const uint16_t dc = dCamp == 0xFFFF ? 0 : dCamp;
    const int32_t h = a->attackDuration / 2;
    if (ArmyAt(a->campCentreCol, a->campCentreRow) && a->marchTimer > a->marchMark)
        return StepSoldier(set, kCellSwordsman, StartWanted(*a, dc), 1, false, 0);
    // The same approach as the shooters' in the first half of the attack, here without asking
    // whether the army stands at the rally cell.
    if (a->attackTimer > h + 256 && h > 0) {
        const uint16_t dT = a->assaultCol != SIEGE_NO_CELL ? DistPlot(a->assaultCol, a->assaultRow) : dc;
        const uint16_t w =
            dT == 0xFFFF ? 0
                         : static_cast<uint16_t>(static_cast<int64_t>(dT) * (a->attackTimer - h - 256) / h);
        return StepSoldier(set, kCellSwordsman, w, 1, false, 0);
    }
    // With neither a retreat nor an attack running, the way in decides: an open gate, a ladder, or
    // a breach.
    if (a->retreatTimer == 0 && a->attackTimer == 0) {
        const bool breach = a->nextWaypoint != SIEGE_NO_WAYPOINT;
        if (!breach && a->gateOpen) return StepSoldier(set, kCellSwordsman, 0, 1, true, 0);
        if (!breach && !ladder) {
            // Without a ladder the swordsman waits 12 short, behind which the shooters' 8 lies
            // nearer to the town. With dc 40 and half the march left: 28 / 2 + 12 = 26.
            const uint16_t d = static_cast<uint16_t>(dc - std::min<uint16_t>(dc, 12));
            const uint16_t w =
                a->marchDuration
                    ? static_cast<uint16_t>(static_cast<int64_t>(d) * a->marchTimer / a->marchDuration)
                    : 0;
            return StepSoldier(set, kCellSwordsman, static_cast<uint16_t>(w + 12), 12, false, 0);
        }
        // A soldier chosen for a ladder gets no such gap, and his wanted distance runs down to 0.
        if (!breach) {
            const uint16_t w =
                a->marchDuration
                    ? static_cast<uint16_t>(static_cast<int64_t>(dc) * a->marchTimer / a->marchDuration)
                    : 0;
            return StepSoldier(set, kCellSwordsman, w, 1, false, 0);
        }
        return StepSoldier(set, kCellSwordsman, AdvanceWanted(*a, dc), 1, true, 0);
    }
    return StepSoldier(set, kCellSwordsman, 0, 1, false, 0);
}

// Returns 0 for nothing to do, 1 for a blow begun at a target in reach and 2 for a step towards or
// away from it. The aim is found first, then measured, and the soldier's fields and cell marks
// change after that.
uint8_t CSchwertkaempfer::ChooseTarget(bool) {
    CFuerst* a = Army();
    CSiegeScene* sc = Scene();
    CLightningView* v = g_pLightningView;
    if (!a || !sc || !v) return 0;
    const bool breach = a->nextWaypoint != SIEGE_NO_WAYPOINT;
    // With the gate shut and no breach the two sides can't reach each other on foot.
    if (!a->gateOpen && !breach) return 0;
    if (IsBesieger() && (a->retreatTimer != 0 || a->attackTimer != 0)) return 0;
    int32_t best = INT32_MAX;
    CSoldierCreature* t = nullptr;
    int32_t tx = 0, ty = 0;
    uint8_t kind = 0;
    uint32_t handle = 0;
    if (IsGuard()) {
        // Kinds are tried in order, and the first with a living soldier wins even if a later kind
        // stands nearer. The nearest is sought within that kind, and best is untouched by kinds
        // that have nobody alive.
        for (uint8_t k = 0; k < 4 && !t; ++k)
            t = [&] {
                CSoldierCreature* f = nullptr;
                for (CSoldierCreature* s : sc->ArmyList(k))
                    if (s && !s->dying) {
                        const int32_t d = SoldierDist(s->IntX() - IntX(), s->IntY() - IntY());
                        if (d < best) best = d, f = s;
                    }
                return f;
            }();
        if (!t) {
            // No soldier of the army left to fight: its trebuchet, else its ram.
            CCreature* engine = sc->CurrentEngine();
            kind = 4;
            if (!engine) {
                CRammbock* ram = sc->Engines().Ram();
                engine = ram && !ram->destroyed ? ram : nullptr;
                kind = 5;
            }
            if (!engine) return 0;
            int32_t dx = engine->IntX() - IntX(), dy = engine->IntY() - IntY();
            if (kind == 4) {
                // Aimed at the engine's middle.
                if (std::abs(dy) < std::abs(dx)) {
                    // Shifts the aim by 17 both ways for a mostly sideways target, without letting
                    // dx change sign: (50, 10) becomes (33, -7), and a dx of 10 becomes 0.
                    dy -= 17;
                    dx += dx > 0 ? -std::min(17, dx) : std::min(17, -dx);
                } else if (dy > 11) {
                    dy -= 22;
                }
            }
            tx = IntX() + dx, ty = IntY() + dy, handle = FigureHandle(*engine);
            best = SoldierDist(dx, dy);
        }
    } else if (!breach) {
        for (uint8_t k = 0; k < 4 && !t; ++k)
            for (CSoldierCreature* s : sc->GuardList(k))
                if (s && !s->dying) {
                    const int32_t d = SoldierDist(s->IntX() - IntX(), s->IntY() - IntY());
                    if (d < best) best = d, t = s;
                }
        // No living guard is left, so the besieger turns on the chosen gate, provided that it
        // still has defences and its index is a valid building.
        if (!t) {
            const CTown& tw = g_World.towns[town];
            const uint32_t g = a->gates[a->chosenGate];
            if (a->GateDefences().empty() || g >= tw.buildingCount) return 0;
            int32_t px, py;
            v->TileToScreen(tw.buildings[g].x + v->GetOriginCol(), tw.buildings[g].y + v->GetOriginRow(), px,
                            py);
            int32_t dx = px - IntX(), dy = py - IntY();
            if (std::abs(dy) < std::abs(dx)) {
                dy -= 17;
                dx += dx > 0 ? -std::min(17, dx) : std::min(17, -dx);
            } else if (dy > 11) {
                dy -= 22;
            }
            // A building has no figure, so the soldier's own handle fills the target. Kind 4 means
            // the gate here but the trebuchet for a guard; the side bit in targetKind tells them
            // apart, and LandBlow does nothing for a besieger's kind 4.
            tx = IntX() + dx, ty = IntY() + dy, kind = 4, handle = FigureHandle(*this);
            best = SoldierDist(dx, dy);
        }
    } else {
        // The breach: the nearest tile of the breached building's footprint.
        const CTown& tw = g_World.towns[town];
        const uint32_t e = a->WaypointAt(a->nextWaypoint).entry;
        if (e >= tw.buildingCount) return 0;
        const BuildingEntry& b = tw.buildings[e];
        int32_t bx, by;
        v->TileToScreen(b.x + v->GetOriginCol(), b.y + v->GetOriginRow(), bx, by);
        // Type 55 is measured as 6 by 2 tiles, other types as 2 by 6.
        const int cols = b.type == 55 ? 6 : 2, rows = b.type == 55 ? 2 : 6;
        for (int c = 0; c < cols; ++c)
            for (int r = 0; r < rows; ++r) {
                // One column moves the point by (17, -11) and one row by (-17, -11), so column 1,
                // row 1 lies at (0, -22) from the building's base tile.
                const int32_t px = bx + 17 * c - 17 * r, py = by - 11 * c - 11 * r;
                const int32_t d = SoldierDist(px - IntX(), py - IntY());
                if (d < best) best = d, tx = px, ty = py;
            }
        kind = 4, handle = FigureHandle(*this);
    }
    if (t) tx = t->IntX(), ty = t->IntY(), kind = t->GetUnitKind(), handle = FigureHandle(*t);
    // Beyond 462400, which is 680 squared, a target is ignored. With a breach the limit drops to
    // 4624, 68 squared, and this holds for guards too.
    if (best > 462400 || (breach && best > 4624)) return 0;
    const uint8_t facing = FacingTowards(tx - IntX(), ty - IntY(), 414, 414, true);
    int32_t c, r;
    Cell(c, r);
    if (IsGuard() && a->decided && v->IsWalkableMark(c, r)) {
        // Inside the taken town the guard backs away.
        for (int turn : {128, 96, -96}) {
            // Subtracting 128 points straight away from the enemy, and the mask snaps to one of
            // eight directions: facing 70 gives 198, then 192. If that cell is refused, the two
            // directions next to it are tried.
            const uint8_t d = static_cast<uint8_t>(facing - turn) & 0xE0;
            int32_t nc = c, nr = r, px, py;
            v->StepTile(nc, nr, d);
            v->TileToScreen(nc, nr, px, py);
            if (IsWalkableForSoldier(px, py) && v->IsWalkableMark(nc, nr) &&
                !a->CellAtLeast(static_cast<int16_t>(nc), static_cast<int16_t>(nr), 2) &&
                Dist(nc, nr) < 32767) {
                // The new cell is marked and the old one cleared along with the move. Others test
                // these marks before they step, so a move without both calls would leave a false
                // claim on the grid or none.
                a->SetCellBits(static_cast<int16_t>(nc), static_cast<int16_t>(nr), kCellSwordsman);
                a->ClearCellBits(static_cast<int16_t>(c), static_cast<int16_t>(r), kCellSwordsman);
                moveDirection = d;
                MoveToCell(nc, nr, GetAnimSet());
                return 2;
            }
        }
        // A guard with no free cell behind him stays put, and in this state he does not strike
        // either.
        return 0;
    }
    // 1156 is 34 squared, the reach of a sword. The target is stored here and the damage is left
    // to LandBlow at the end of the strike.
    if (best <= 1156) {
        target = handle;
        targetX = static_cast<int16_t>(tx), targetY = static_cast<int16_t>(ty);
        // Bit 7 records the attacker's side: a besieger striking kind 2 stores 130, a guard stores
        // 2.
        targetKind = static_cast<uint8_t>(kind + (IsBesieger() ? 128 : 0));
        moveDirection = facing;
        PlaySoldierSound(kSoundSword, IntX(), IntY());
        if (breach) {
            static const int8_t ox[8] = {0, 17, 34, 17, 0, -17, -34, -17};
            static const int8_t oy[8] = {-22, -11, 0, 11, 22, 11, 0, -11};
            // The effect appears one tile ahead. Each 32 of direction is one table entry: facing
            // 64 gives entry 2, which is 34 pixels to the right. The shift by 16 turns pixels into
            // the fixed-point units of x and y.
            const uint32_t k = (facing >> 5) & 7;
            SpawnEffect(x + (ox[k] << 16), y + (oy[k] << 16), 0x80020u, facing);
        }
        return 1;
    }
    // Tries the direct way, then an eighth of a turn to either side. Unlike CloseStep, this
    // accepts a cell whose Dist is greater than the present one, as long as it is below 32767.
    for (int turn : {0, 32, -32}) {
        const uint8_t d = static_cast<uint8_t>(facing + turn) & 0xE0;
        int32_t nc = c, nr = r;
        v->StepTile(nc, nr, d);
        if (a->CellAtLeast(static_cast<int16_t>(nc), static_cast<int16_t>(nr), 2) ||
            !CheckStepTarget(c, r, d) || Dist(nc, nr) >= 32767)
            continue;
        a->SetCellBits(static_cast<int16_t>(nc), static_cast<int16_t>(nr), kCellSwordsman);
        a->ClearCellBits(static_cast<int16_t>(c), static_cast<int16_t>(r), kCellSwordsman);
        moveDirection = d;
        MoveToCell(nc, nr, GetAnimSet());
        return 2;
    }
    return 0;
}

// Settles a strike that has played out. The siege's own strength figures decide who dies, and the
// blow merely picks which figure shows it.
void CSchwertkaempfer::LandBlow() {
    CSiegeScene* sc = Scene();
    CFuerst* a = Army();
    if (!sc || !a) return;
    const bool besieger = (targetKind & 128) != 0;
    const uint8_t k = targetKind & 127;
    // The target is looked up again because it may have died or gone since the strike began.
    CSoldierCreature* t = SoldierOf(target);
    if (k <= 3 && t && !t->dying) {
        auto& list = besieger ? sc->GuardList(k) : sc->ArmyList(k);
        if (std::find(list.begin(), list.end(), t) == list.end()) return;
        const uint32_t strength = besieger ? sc->GuardStrength(k) : sc->ArmyStrength(k);
        uint16_t& dead = besieger ? sc->GuardDead(k) : sc->ArmyDead(k);
        // A figure falls while the list still shows more than the count allows. With 10 figures,
        // strength 8 and 1 dead, 9 < 10 and the target dies; with 2 dead, 10 < 10 fails and the
        // next one survives the blow.
        if (strength + dead < list.size()) {
            t->dying = 1;
            ++dead;
        }
    }
    // A guard's blow on the army's engines: the trebuchet breaks while the army has lost one the
    // view still shows, the ram once it is worn down to its last.
    if (!besieger && (k == 4 || k == 5)) {
        // The lookup asks for the type that goes with the kind, so a handle that does not lead to
        // such an engine has no effect.
        CCreature* f = g_pLightningView ? FigureOfHandle(g_pLightningView->Creatures(), target,
                                                         k == 4 ? kTrebuchetType : kRamType)
                                        : nullptr;
        if (k == 4 && f)
            sc->Engines().StrikeEngine(f);
        else if (k == 5 && f && f == sc->Engines().Ram() && !sc->Engines().Ram()->destroyed &&
                 a->ramHealth == 1)
            sc->Engines().Ram()->destroyed = 1;
    }
}

// The blow lands as the strike sequence ends, and before the base class picks what follows.
uint8_t CSchwertkaempfer::ChooseNextSequence(const CCreatureVars* set) {
    if (currentCode == Strike) LandBlow();
    return CSoldierCreature::ChooseNextSequence(set);
}

// Walks a wall guard from his slot's start cell to its end cell, where he stands, and back again
// when the siege ends or he retreats. False means the figure is finished. The Begin and End calls
// frame the whole move, so the result is carried in alive and not returned early between them.
bool CSchwertkaempfer::WallWalk(CCreatureVars* set) {
    CSiegeScene* sc = Scene();
    CFuerst* a = Army();
    CLightningView* v = g_pLightningView;
    if (!v) return false;
    RECT old;
    BeginCreatureMove(set, *this, &old, LinkOffsets());
    bool alive = true;
    const uint8_t slot = wallSlot & 3;
    const uint8_t slotDir = sc ? sc->slotDirection[(slot / 2) & 1] : moveDirection;
    const bool retreat = !a || a->retreatTimer != 0 || !UnderSiege();
    // Matches while he still heads outwards. After the half turn the comparison fails, so he is
    // not turned again on the next update. Zeroing both move values makes the branch below pick
    // his next cell at once.
    if (retreat && moveDirection == (slotDir & 0xE0)) {
        moveDirection = static_cast<uint8_t>(moveDirection - 128);
        Play(set, Walk);
        moveElapsed = moveDuration = 0;
    }
    // Kept from before Advance, so that the turn further down can tell whether the animation has
    // moved on.
    const uint32_t stepDue = nextStep;
    phase = Advance(set, *this);
    // He moves once his body faces the way he is going. Until then an unfinished move waits while
    // he turns.
    if (moveElapsed < moveDuration && currentCode == Walk && direction == moveDirection) {
        // Caps the time at 500 and at what is left of the move, so he ends exactly on the cell:
        // with 120 left and 200 elapsed he moves for 120.
        const int32_t s =
            std::min<int32_t>(std::min<int32_t>(v->GetFigureElapsed(), 500), moveDuration - moveElapsed);
        moveElapsed += s;
        x += s * stepX, y += s * stepY;
    } else if (moveElapsed >= moveDuration) {
        int32_t c, r;
        Cell(c, r);
        const bool atEnd = sc && c == sc->slotEnd[slot][0] && r == sc->slotEnd[slot][1];
        const bool atStart = sc && c == sc->slotStart[slot][0] && r == sc->slotStart[slot][1];
        // Back at the start cell he frees it and disappears. Without a scene there is no start
        // cell to compare, so he goes as soon as a move is finished.
        if (retreat && (atStart || !sc)) {
            if (a) a->ClearCellBits(static_cast<int16_t>(c), static_cast<int16_t>(r), kCellSwordsman);
            alive = false;
        } else if (atEnd && !retreat) {
            if (currentCode != Stand) Play(set, Stand);
        } else {
            int32_t nc = c, nr = r;
            v->StepTile(nc, nr, moveDirection & 0xE0);
            if (nc < 0 || nr < 0 || nc >= v->GetCols() || nr >= v->GetRows()) {
                alive = false;
            } else {
                // Saved across MoveToCell, so that he holds his line along the wall whatever that
                // call does to moveDirection.
                const uint8_t keep = moveDirection;
                MoveToCell(nc, nr, set);
                moveDirection = keep;
                if (currentCode != Walk) Play(set, Walk);
            }
        }
    }
    // It turns round on the wall an eighth at each step of its animation.
    if (direction != moveDirection && currentCode != Stand && nextStep != stepDue)
        TurnToward(direction, moveDirection, 8);
    EndCreatureMove(set, *this, &old, LinkOffsets());
    return alive;
}

// Brings a chosen swordsman to his ladder. Returns 0 for no move, 2 for a step or the start of the
// climb, and 3 when he is close but blocked.
uint8_t CSchwertkaempfer::LadderApproach() {
    CFuerst* a = Army();
    auto* l = dynamic_cast<CLeiterSoldat*>(SoldierOf(ladder));
    if (!a || !l) {
        ladder = 0;
        return 0;
    }
    // Draws his sideways offset towards 0 by one per call, so that he ends up in line with the
    // ladder.
    if (jitterX) jitterX = static_cast<int16_t>(jitterX > 0 ? jitterX - 1 : jitterX + 1);
    if (jitterY) jitterY = static_cast<int16_t>(jitterY > 0 ? jitterY - 1 : jitterY + 1);
    // Gives the ladder up once it has no use. The ladder's own link is cleared just when it still
    // names him, since it may have been given to another man.
    if (a->retreatTimer != 0 || a->gateOpen || a->attackTimer != 0 || !l->FacingLineHead()) {
        if (l->assigned == FigureHandle(*this)) l->assigned = 0;
        ladder = 0;
        return 0;
    }
    const int32_t dx = l->IntX() - IntX(), dy = l->IntY() - IntY();
    const int32_t dist = dx * dx + dy * dy;
    // Within 10 pixels he takes the ladder. The next man is sought while this soldier's ladder
    // field is still set, which keeps FindClimber from choosing him again. Naming him as climber
    // is what hides him and stops his own steps.
    if (dist <= 100) {
        l->assigned = 0;
        l->FindClimber();
        l->climber = FigureHandle(*this);
        l->SetSequenceFromOutside(Climb, -1);
        return 2;
    }
    if (dist > 462400) return 0;
    // The army's way leads to this ladder.
    if (CSiegeScene* sc = Scene()) sc->GrowMapFromLadder(l->side, false);
    const uint8_t r = CloseStep(*this, l->IntX(), l->IntY(), GetAnimSet(), kCellSwordsman);
    // Blocked within 34 pixels of the ladder, he reports 3 instead of 0.
    if (r == 0 && dist <= 1156) return 3;
    return r;
}
