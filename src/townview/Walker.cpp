// Walkers: the way-ahead test, tile-to-tile walking and the choice of goals.
#include "townview/Walker.h"

#include <cmath>
#include <cstdlib>

#include "2DLib/FrameClock.h"
#include "world/Town.h"
#include "world/World.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "townview/SiegeScene.h"
#include "townview/SiegeShot.h"
#include "townview/SiegeSoldier.h"
#include "townview/SingleAnim.h"
#include "events/WorldEvents.h"

namespace {

CLightningView* View() {
    return g_pLightningView;
}

int32_t Rand() {
    return ViewRandom().Next();
}

// The building kinds a walker may stand on.
bool IsOpenUpper(uint8_t k) {
    return k == 0 || k == 48 || k == 49;
}

} // namespace

// ---- the way ahead ----

void CMoveChecker::Init(uint32_t width, bool gate, bool inv, bool lse) {
    lookAhead = static_cast<uint8_t>((width / 2) & 127);
    throughGate = gate;
    inverted = inv;
    loose = lse;
}

bool CMoveChecker::CanEnterCell(int32_t c, int32_t r, int16_t ownIndex, bool strict,
                                bool checkFigures) const {
    CLightningView* v = View();
    if (!v || c < 0 || r < 0 || c >= v->GetCols() || r >= v->GetRows()) return true;
    const uint8_t k = v->GroundKind(c, r);
    if (!strict) return k == 14;
    const uint8_t up = v->UpperKind(c, r);
    if (!IsOpenUpper(up) && !(up == 47 && loose && throughGate && k == 24)) return false;
    if (checkFigures) {
        if (const CreatureCell* cell = v->CreatureCellAt(c, r)) {
            uint16_t i = cell->first;
            uint8_t slot = cell->link;
            for (uint32_t guard = 0; i != 0 && guard < 65536; ++guard) {
                CMultiCreature* f = CreatureAt(i);
                if (!f) break;
                if (f->index != ownIndex && !(loose && f->GetType() == 31)) return false;
                f = f->GetNextInCell(slot);
                i = f ? static_cast<uint16_t>(f->index) : 0;
            }
        }
    }
    const bool mark = v->IsWalkableMark(c, r) != (inverted != 0);
    if (k == 16 || k == 23 || k == 24) return loose || mark;
    if (k == 40) return mark && !onGround14;
    return false;
}

uint8_t DirectionOf(int32_t dx, int32_t dy) {
    const int32_t ax = std::abs(dx), ay = std::abs(dy);
    if (4 * ax > 15 * ay) return dx >= 0 ? 64 : 192;
    if (11 * ax < 7 * ay) return dy >= 0 ? 128 : 0;
    if (dy < 0) return dx >= 0 ? 32 : 224;
    return dx >= 0 ? 96 : 160;
}

void TurnToward(uint8_t& d, uint8_t wanted, uint32_t n) {
    const uint8_t step = static_cast<uint8_t>(n ? 256u / n : 32u);
    if (static_cast<uint8_t>(wanted - d) < static_cast<uint8_t>(d - wanted))
        d = static_cast<uint8_t>(d + step);
    else
        d = static_cast<uint8_t>(d - step);
}

CScopedPeriod::CScopedPeriod(CCreatureVars* set, uint32_t divisor)
    : m_set(set), m_period(set ? set->period : 0) {
    if (m_set && divisor > 1) m_set->period = std::max<uint32_t>(1, m_period / divisor);
}

CScopedPeriod::~CScopedPeriod() {
    if (m_set) m_set->period = m_period;
}

bool ArmyBlocksWay(int32_t x, int32_t y, uint8_t d) {
    CLightningView* v = View();
    if (!v || !v->Siege().IsShown()) return false;
    const uint8_t octant = static_cast<uint8_t>(((d + 16) & 0xFF) / 32);
    for (uint8_t kind = 0; kind < 4; ++kind)
        for (CSoldierCreature* s : v->Siege().ArmyList(kind)) {
            if (!s) continue;
            POINT p;
            s->GetPosition(p);
            const int32_t dx = p.x - x, dy = p.y - y, ax = std::abs(dx), ay = std::abs(dy);
            if (ax + ay >= 500) continue;
            const bool diagonal = ax <= 2 * ay && ay <= 2 * ax;
            bool in = false;
            switch (octant) {
            case 0:
                in = dy < 0 && ay >= 2 * ax;
                break;
            case 1:
                in = dy < 0 && dx > 0 && diagonal;
                break;
            case 2:
                in = dx > 0 && ax >= 2 * ay;
                break;
            case 3:
                in = dy > 0 && dx > 0 && diagonal;
                break;
            case 4:
                in = dy > 0 && ay >= 2 * ax;
                break;
            case 5:
                in = dy > 0 && dx < 0 && diagonal;
                break;
            case 6:
                in = dx < 0 && ax >= 2 * ay;
                break;
            default:
                in = dy < 0 && dx < 0 && diagonal;
                break;
            }
            if (in) return true;
        }
    return false;
}

bool IsWayFree(CMoveChecker& ch, const CCreaturePlacement& pl, uint8_t d, bool checkArmy, bool strict) {
    CLightningView* v = View();
    if (!v) return false;
    // Citizens keep clear of the besieging army's soldiers.
    if (checkArmy && v->TownUnderSiege() && ArmyBlocksWay(pl.IntX(), pl.IntY(), d)) return false;
    const int32_t g = ch.lookAhead, x = pl.IntX(), y = pl.IntY();
    int32_t px[2] = {x, x}, py[2] = {y, y};
    int32_t probes = 1;
    if (g > 0) {
        probes = 2;
        int32_t ax = 0, ay = 0, bx = 0, by = 0;
        if (d >= 240 || d < 16) {
            ax = -g, bx = 2 * g;
        } else if (d < 48) {
            ax = -17 * g / 20, ay = -11 * g / 20, bx = 17 * g / 10, by = 11 * g / 10;
        } else if (d < 80) {
            ay = -11 * g / 17, by = 22 * g / 17;
        } else if (d < 112) {
            ax = 17 * g / 20, ay = -11 * g / 20, bx = -17 * g / 10, by = 11 * g / 10;
        } else if (d < 144) {
            ax = g, bx = -2 * g;
        } else if (d < 176) {
            ax = 17 * g / 20, ay = 11 * g / 20, bx = -17 * g / 10, by = -11 * g / 10;
        } else if (d < 208) {
            ay = 11 * g / 17, by = -22 * g / 17;
        } else {
            ax = -17 * g / 20, ay = 11 * g / 20, bx = 17 * g / 10, by = -11 * g / 10;
        }
        px[0] = x + ax, py[0] = y + ay;
        px[1] = px[0] + bx, py[1] = py[0] + by;
    }
    const uint8_t octant = static_cast<uint8_t>(((d + 16) & 0xFF) / 32 * 32);
    for (int32_t k = 0; k < probes; ++k) {
        int32_t c, r;
        v->ScreenToTile(px[k], py[k], c, r);
        ch.onGround14 = ch.throughGate && v->GroundKind(c, r) == 14;
        int32_t cx, cy;
        v->TileToScreen(c, r, cx, cy);
        uint8_t steps[2];
        int32_t n = 2;
        switch (octant) {
        case 0:
            steps[0] = px[k] < cx ? 224 : 32, steps[1] = px[k] < cx ? 32 : 224;
            break;
        case 128:
            steps[0] = px[k] > cx ? 96 : 160, steps[1] = px[k] > cx ? 160 : 96;
            break;
        case 64:
            steps[0] = py[k] < cy ? 32 : 96, steps[1] = py[k] < cy ? 96 : 32;
            break;
        case 192:
            steps[0] = py[k] > cy ? 160 : 224, steps[1] = py[k] > cy ? 224 : 160;
            break;
        default:
            steps[0] = octant, n = 1;
            break;
        }
        if (n == 1) {
            int32_t tc = c, tr = r;
            v->StepTile(tc, tr, steps[0]);
            if (!ch.CanEnterCell(tc, tr, pl.index, strict, checkArmy)) return false;
        } else {
            // Straight on lies two diagonal steps away: the tile of the first step, on the
            // probe's own side, and the tile beyond it.
            int32_t tc = c, tr = r;
            for (int32_t s = 0; s < 2; ++s) {
                v->StepTile(tc, tr, steps[s]);
                if (!ch.CanEnterCell(tc, tr, pl.index, strict, checkArmy)) return false;
            }
        }
    }
    return true;
}

// ---- the walker ----

void CWalker::SetHeading(uint8_t d, const CCreatureVars* set) {
    const int32_t s = set ? static_cast<int32_t>(set->speed) : 0;
    switch (d) {
    case 0:
        vx = 0, vy = -45056 * s / 10625;
        break;
    case 32:
        vx = 2896 * s / 625, vy = -31859 * s / 10625;
        break;
    case 64:
        vx = 4096 * s / 625, vy = 0;
        break;
    case 96:
        vx = 2896 * s / 625, vy = 31859 * s / 10625;
        break;
    case 128:
        vx = 0, vy = 45056 * s / 10625;
        break;
    case 160:
        vx = -2896 * s / 625, vy = 31859 * s / 10625;
        break;
    case 192:
        vx = -4096 * s / 625, vy = 0;
        break;
    case 224:
        vx = -2896 * s / 625, vy = -31859 * s / 10625;
        break;
    default:
        break;
    }
}

void CWalker::ResetWalk() {
    wanted = previous = direction;
    progress = segmentLength = 0;
    vx = vy = 0;
    stuckSince = 0;
    sideStep = waitCounter = leftTurns = rightTurns = 0;
}

void CWalker::PlaceWalker(int32_t px, int32_t py, uint8_t d, CCreatureVars* set, int16_t ownIndex) {
    x = px;
    y = py;
    direction = wanted = previous = d;
    index = ownIndex;
    goalX = static_cast<int16_t>(px >> 16);
    goalY = static_cast<int16_t>(py >> 16);
    progress = segmentLength = 0;
    sideStep = waitCounter = leftTurns = rightTurns = 0;
    stuckSince = 0xFFFFFFFFu;
    ChooseGoal();
    AllocLinksForSet(set);
    EndCreatureMove(set, *this, nullptr);
}

void CWalker::Unplace() {
    BeginCreatureMove(GetAnimSet(), *this, nullptr);
}

void CWalker::MoveTo(int32_t nx, int32_t ny, uint8_t nd, uint8_t np, CCreatureVars* set) {
    if (nx == x && ny == y && nd == direction && np == phase) return;
    if ((nx >> 16) == IntX() && (ny >> 16) == IntY() && nd == direction && np == phase) {
        x = nx;
        y = ny;
        return;
    }
    RECT old;
    BeginCreatureMove(set, *this, &old);
    x = nx;
    y = ny;
    direction = nd;
    phase = np;
    EndCreatureMove(set, *this, &old);
}

CMultiCreature* CWalker::FigureOnTile(int32_t c, int32_t r) const {
    CLightningView* v = View();
    if (!v) return nullptr;
    const uint8_t k = v->GroundKind(c, r);
    if (k < 16 || k > 40) return nullptr;
    const bool mark = v->IsWalkableMark(c, r);
    if ((k == 16 || k == 23 || k == 24) && !(loose || mark)) return nullptr;
    if (k == 40 && onGround14) return nullptr;
    if (k != 16 && k != 23 && k != 24 && k != 40) return nullptr;
    const uint8_t up = v->UpperKind(c, r);
    if (!IsOpenUpper(up) && !(up == 47 && loose && throughGate && k == 24)) return nullptr;
    const CreatureCell* cell = v->CreatureCellAt(c, r);
    if (!cell) return nullptr;
    CMultiCreature* found = nullptr;
    uint16_t i = cell->first;
    uint8_t slot = cell->link;
    for (uint32_t guard = 0; i != 0 && guard < 65536; ++guard) {
        CMultiCreature* f = CreatureAt(i);
        if (!f) break;
        if (f->index != index) {
            // Townsfolk and, outside a siege, the town's swordsmen are waited for; anyone else
            // leaves the tile to the walker's own way test.
            const uint8_t t = f->GetType();
            if (t == 8 && v->TownUnderSiege()) return nullptr;
            if (t > 4 && t != 7 && t != 8) return nullptr;
            if (found) return nullptr;
            found = f;
        }
        f = f->GetNextInCell(slot);
        i = f ? static_cast<uint16_t>(f->index) : 0;
    }
    return found;
}

void CWalker::StartSegment(int32_t c, int32_t r, CCreatureVars* set) {
    CLightningView* v = View();
    if (!v) return;
    int32_t tx, ty;
    v->TileToScreen(c, r, tx, ty);
    if (CMultiCreature* f = FigureOnTile(c, r)) {
        POINT p;
        f->GetPosition(p);
        tx += p.x > tx ? -4 : 4;
        ty += p.y > ty ? -3 : 3;
        sideStep = 1;
    } else {
        sideStep = 0;
    }
    const double dx = tx - IntX(), dy = ty - IntY();
    const uint32_t speed = set && set->speed ? set->speed : 1;
    const double length = std::sqrt(dx * dx + dy * dy) * 10000.0 / speed + 0.5;
    segmentLength = static_cast<uint16_t>(std::min(length, 65535.0));
    progress = 0;
    if (segmentLength > 0) {
        vx = static_cast<int32_t>(dx * 65536.0 / segmentLength);
        vy = static_cast<int32_t>(dy * 65536.0 / segmentLength);
    } else {
        vx = vy = 0;
    }
}

uint8_t CWalker::GoalDirection() {
    const int32_t dx = goalX - IntX(), dy = goalY - IntY();
    const bool steep = 11 * std::abs(dx) <= 17 * std::abs(dy);
    if (dx > 0 && dy > 0) {
        previous = 96;
        return steep ? 160 : 32;
    }
    if (dx > 0) {
        previous = 32;
        return steep ? 224 : 96;
    }
    if (dy > 0) {
        previous = 160;
        return steep ? 96 : 224;
    }
    previous = 224;
    return steep ? 32 : 160;
}

void CWalker::ChooseGoal() {
    CLightningView* v = View();
    if (!v || !v->IsTownShown() || !g_World.towns) return;
    const uint8_t townIndex = v->GetTownIndex() & 0x7F;
    const CTown& town = g_World.towns[townIndex];
    const CPlotMap& plan = town.plotMap;
    const uint32_t now = g_World.tick;
    // Beggars gather below the town's alms house while newcomers are in town.
    if (GetType() == 4) {
        if (town.flags & TOWN_NEWCOMERS) goalTick = now;
        if (now - goalTick < 768)
            for (const BuildingEntry& b : town.buildings)
                if (b.type == 31) {
                    int32_t cx, cy;
                    v->TileToScreen(b.x + v->GetOriginCol(), b.y - 4 + v->GetOriginRow(), cx, cy);
                    goalX = static_cast<int16_t>(cx);
                    goalY = static_cast<int16_t>(cy);
                    waitCounter = 3;
                    leftTurns = rightTurns = 0;
                    return;
                }
    }
    // Around a feast everybody makes for the squares.
    uint32_t host = 0, due = 0;
    const bool feast =
        (FindTownFeast(townIndex, host, due) && due - now < 768) || now - town.lastFeastTick < 768;
    const int32_t fx = IntX(), fy = IntY();
    int32_t farSeen = 0, bestX = goalX, bestY = goalY, bestNear = -1;
    bool any = false;
    const bool atGoal = std::abs(fx - goalX) < 18 && std::abs(fy - goalY) < 12;
    auto consider = [&](int32_t pc, int32_t pr, bool always) {
        const int32_t c = pc + v->GetOriginCol(), r = pr + v->GetOriginRow();
        int32_t cx, cy;
        v->TileToScreen(c, r, cx, cy);
        const bool across = (cx - fx) * (goalX - fx) < 0 && (cy - fy) * (goalY - fy) < 0;
        if (!always && !atGoal && !across) return;
        any = true;
        const int32_t dx = std::abs(cx - fx), dy = std::abs(cy - fy);
        if (dx > 850 || dy > 550) {
            ++farSeen;
            if (Rand() % farSeen == 0) bestX = cx, bestY = cy;
        } else if (farSeen == 0) {
            const int32_t m = std::max(dx, dy * 17 / 11);
            if (m > bestNear) bestNear = m, bestX = cx, bestY = cy;
        }
    };
    for (const PlotSite& s : plan.stallSites)
        if (s.x != 255 && s.y != 255) consider(s.x, s.y, feast);
    if (!feast)
        for (const BuildingEntry& b : town.buildings) {
            if (b.type >= 47 || b.y < 2) continue;
            const int32_t c = b.x + v->GetOriginCol(), r = b.y - 2 + v->GetOriginRow();
            if (v->IsWalkableMark(c, r)) consider(b.x, b.y - 2, false);
        }
    if (!any) {
        waitCounter = 3;
        leftTurns = rightTurns = 0;
    }
    goalX = static_cast<int16_t>(bestX);
    goalY = static_cast<int16_t>(bestY);
}

bool CWalker::TryDirection(uint8_t d) {
    return IsWayFree(*this, *this, d, true, true);
}

bool CWalker::WanderStep(CCreatureVars* set) {
    CLightningView* v = View();
    if (!v || !set) return false;
    // Under siege the townsfolk pace at twice the speed.
    const bool siege = v->TownUnderSiege();
    const uint32_t step = v->GetFigureElapsed() * (siege ? 2 : 1);
    uint8_t p;
    {
        const CScopedPeriod pace(siege ? set : nullptr, 2);
        p = Advance(set, *this);
    }
    if (p != phase) LeaveFootprints(set, false, 0, 0);
    // Turning, one eighth at a time on the animation's beat; between beats the figure walks on.
    if (direction != wanted && p != phase) {
        uint8_t d = direction;
        const bool clockwise = static_cast<uint8_t>(wanted - d) < static_cast<uint8_t>(d - wanted);
        d = static_cast<uint8_t>(d + (clockwise ? 32 : -32));
        if (clockwise)
            ++rightTurns, leftTurns = 0;
        else
            ++leftTurns, rightTurns = 0;
        if ((queuedCode & 31) != 2 && (queuedCode & 31) != 6) QueueSequence(2);
        auto inRange = [&](uint8_t seq) {
            const uint8_t e = FindSequence(set, seq);
            return e != 255 && p >= set->sequences[e].first && p <= set->sequences[e].last;
        };
        if (!((currentCode == 2 && inRange(2)) || (currentCode == 6 && inRange(6)))) {
            const uint8_t s = StartSequence(set, 2);
            if (s != 255) p = s;
        }
        MoveTo(x, y, d, p, set);
        waitCounter = 3;
        if ((leftTurns > 3 || rightTurns > 3) && !IsOnScreen()) return false;
        return true;
    }
    int32_t c, r;
    v->ScreenToTile(IntX(), IntY(), c, r);
    if (!v->IsWalkableMark(c, r)) return false;
    if (progress < segmentLength) {
        int32_t nx = x, ny = y;
        if (currentCode == 2 || currentCode == 6) {
            uint32_t s = currentCode == 6 ? step * 2 : step;
            s = std::min<uint32_t>(s, segmentLength - progress);
            progress = static_cast<uint16_t>(progress + s);
            nx += static_cast<int32_t>(s) * vx;
            ny += static_cast<int32_t>(s) * vy;
            if (((nx >> 16) != IntX() || (ny >> 16) != IntY()) && progress * 3u > segmentLength * 2u &&
                !sideStep) {
                int32_t tc, tr;
                v->ScreenToTile(nx >> 16, ny >> 16, tc, tr);
                if (!v->CanEnterTile(tc, tr, GetType(), static_cast<uint16_t>(index))) {
                    StartSegment(tc, tr, set);
                    if (sideStep) {
                        MoveTo(x, y, direction, p, set);
                        return true;
                    }
                }
            }
        }
        MoveTo(nx, ny, direction, p, set);
        return true;
    }
    // The end of a segment: where next.
    if (leftTurns > 2 || rightTurns > 2) ChooseGoal();
    const uint8_t f = direction;
    const uint8_t g = GoalDirection();
    const uint8_t prev = previous;
    if (waitCounter) --waitCounter;
    int32_t ac = c, ar = r;
    v->StepTile(ac, ar, f);
    CMultiCreature* e = FigureOnTile(ac, ar);
    uint8_t next = f;
    bool found = false, wait = false;
    auto opposite = [](uint8_t a) { return static_cast<uint8_t>(a + 128); };
    if (prev == f && TryDirection(f)) {
        found = true;
        if (auto* w = dynamic_cast<CAnimSequencer*>(e);
            w && ((w->currentCode & 31) == 2 || (w->currentCode & 31) == 6))
            wait = true;
    }
    if (!found && prev != opposite(f) && TryDirection(prev)) next = prev, found = true;
    if (!found && opposite(g) != f && TryDirection(g)) next = g, found = true;
    if (!found && g != f && TryDirection(opposite(g))) next = opposite(g), found = true;
    if (!found) {
        const uint8_t gate = throughGate;
        throughGate = 0;
        if (prev != opposite(f) && TryDirection(prev))
            next = prev, found = true;
        else if (opposite(g) != f && TryDirection(g))
            next = g, found = true;
        else if (g != f && TryDirection(opposite(g)))
            next = opposite(g), found = true;
        if (found) throughGate = gate;
    }
    if (!found) {
        ChooseGoal();
        const uint8_t g2 = GoalDirection();
        const uint8_t quarter = static_cast<uint8_t>(previous + ((Rand() & 1) ? 64 : 192));
        const uint8_t tries[5] = {g2, previous, quarter, opposite(quarter), opposite(previous)};
        for (uint8_t t : tries)
            if (TryDirection(t)) {
                next = t, found = true;
                break;
            }
        progress = segmentLength = 0;
        if (!found) {
            if (stuckSince == 0xFFFFFFFFu || stuckSince == 0) stuckSince = g_FrameClock.frameTime;
            if (!IsOnScreen()) return false;
            return true;
        }
    }
    stuckSince = 0xFFFFFFFFu;
    wanted = next;
    previous = f;
    int32_t tc = c, tr = r;
    v->StepTile(tc, tr, next);
    StartSegment(tc, tr, set);
    QueueSequence(wait ? 131 : 2);
    if (next == direction && (currentCode & 31) != 2 && (currentCode & 31) != 6 && !wait) {
        const uint8_t s = StartSequence(set, 2);
        if (s != 255) MoveTo(x, y, direction, s, set);
    }
    return true;
}

// ---- footprints ----

void CWalker::LeaveFootprints(const CCreatureVars* set, bool onWall, int32_t dx, int32_t dy) {
    CLightningView* v = View();
    if (!v || !set || v->GetWinterStage() < 2 || v->GetWinterStage() > 5 || !v->GetDetailFlag()) return;
    const RECT vis = v->GetVisibleScreenRect();
    const int32_t sx = IntX() + v->FigureOffsetX(), sy = IntY() + v->FigureOffsetY();
    if (sx < vis.left - 200 || sx > vis.right + 200 || sy < vis.top - 200 || sy > vis.bottom + 200) return;
    const uint8_t e = FindSequence(set, currentCode);
    if (e == 255) return;
    const uint32_t first = set->sequences[e].first;
    if (GetType() == kSiegePrinceType) {
        // The prince's boots print beside his feet at the steps of his sequences.
        static constexpr uint8_t kSteps[7] = {0, 10, 22, 26, 27, 33, 53};
        for (uint32_t k = 0; k < 7; ++k)
            if (phase == first + kSteps[k]) {
                const int32_t side = k % 2 == 0 ? 1 : -1;
                const int32_t ox = side * 11 * SiegeSin(direction) / 65536;
                const int32_t oy = side * -7 * SiegeCos(direction) / 65536;
                SpawnFootprint(side > 0 ? 195 : 196, IntX() + ox, IntY() + oy, direction, false);
            }
        return;
    }
    const uint8_t s = currentCode & 31;
    const bool child = GetType() == 3;
    const uint32_t right = onWall ? 160 : child ? 197 : 195, left = onWall ? 161 : child ? 198 : 196;
    const int32_t ox = onWall ? 0 : dx, oy = onWall ? 0 : dy;
    const bool walking = s == 2 || s == 6 || s == 11 || s == 19;
    const uint8_t code = currentCode;
    const bool standing = code == 5 || code == 13 || code == 15 || code == 20 || code == 131 || code == 132 ||
                          code == 140 || code == 146 || code == 236 || code == 238;
    if (walking) {
        if (phase == first + 4) SpawnFootprint(right, IntX() + ox, IntY() + oy, direction, onWall);
        if (phase == first + 9) SpawnFootprint(left, IntX() + ox, IntY() + oy, direction, onWall);
    } else if (standing && phase == first) {
        SpawnFootprint(right, IntX() + ox, IntY() + oy, direction, onWall);
        SpawnFootprint(left, IntX() + ox, IntY() + oy, direction, onWall);
    }
}

void SpawnFootprint(uint32_t code, int32_t x, int32_t y, uint8_t direction, bool onWall) {
    CLightningView* v = View();
    if (!v || v->GetWinterStage() < 2 || v->GetWinterStage() > 5 || !v->GetDetailFlag()) return;
    uint32_t parameter = code;
    if (onWall) {
        y += 13;
        parameter |= 70u << 16;
    } else {
        int32_t c, r;
        v->ScreenToTile(x, y, c, r);
        const uint8_t k = v->GroundKind(c, r);
        if (k == 16 || k == 23 || k == 24) return;
    }
    // The print stays a second, then fades away.
    if (auto* print =
            dynamic_cast<CSingleAnim*>(v->SpawnCreature(x << 16, y << 16, 18, parameter, direction))) {
        print->SetDurationDelta(1000, -18);
        print->alpha = 180;
    }
}
