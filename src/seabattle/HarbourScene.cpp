/*
 * Moves ships along the harbour routes of the town on view and works out that town's wind. SetTown
 * takes the routes from the view, gives ships their former berths back and adds the rest from the
 * fleet lists. Tick then compares each actor with the fleet state and chooses its course, while
 * UpdateFrame runs progress on between ticks and places the figures through MoveActor and
 * FollowRoute. An actor's slot number is also its route number, and progress runs from 0 to 2048
 * over one passage. The town and its routes must be set before ships are added, because the
 * sailing and anchoring calls compare each ship's town with the scene's.
 */
#include "seabattle/HarbourScene.h"

#include <algorithm>
#include <cmath>

#include "2DLib/FrameClock.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "seabattle/BattleMath.h"
#include "seabattle/ShipActor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

using battle::AngleTo;
using battle::Cos;
using battle::Sin;

namespace {

// Bounds the town index of shipOfSlot. Towns from 40 to 127 still get a harbour scene, but their
// ships' berths are not remembered.
constexpr uint32_t kHarbourTowns = 40;
constexpr uint32_t kFastMsPerTick = 3375;

struct Pt {
    int64_t x = 0, y = 0;
};

// Headings are bytes, 256 to the full circle, so sums and differences wrap by themselves.
uint8_t Dir(const Pt& a, const Pt& b) {
    return AngleTo(static_cast<int32_t>(b.x - a.x), static_cast<int32_t>(b.y - a.y));
}
// Heading 0 leads towards smaller y. A negative distance moves backwards along the heading, which
// FollowRoute uses to place a ship short of a point.
Pt Move(Pt q, int64_t d, uint8_t h) {
    q.x += (d * Sin(h)) >> 16;
    q.y -= (d * Cos(h)) >> 16;
    return q;
}
// Turns from a towards b by f/256 of the shorter way round. From 250 to 10 with f = 128 the gap is
// 16, so the result is 250 + 8 = 258, which wraps to 2. A gap of exactly 128 turns downwards.
uint8_t TurnToward(uint8_t a, uint8_t b, int32_t f) {
    const int32_t e = static_cast<uint8_t>(b - a);
    if (e < 128) return static_cast<uint8_t>(a + (e * f) / 256);
    return static_cast<uint8_t>(a - (static_cast<uint8_t>(a - b) * f) / 256);
}
int64_t Length(int64_t dx, int64_t dy) {
    return static_cast<int64_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

} // namespace

// 0xFFFF in shipOfSlot means that no ship is remembered for the berth. HARBOUR_NO_TOWN makes the
// first SetTown with a real town differ from the current one, so it is not skipped as unchanged.
CHarbourScene::CHarbourScene() {
    ForgetSlots();
    Clear();
    town = HARBOUR_NO_TOWN;
    windTick = 0;
}

CHarbourScene::~CHarbourScene() {
    // At exit the view is gone: the actors leave no figures behind to remove.
    for (auto& a : actors)
        if (a) a->figure = 0;
    Clear();
}

void CHarbourScene::ForgetSlots() {
    for (auto& row : shipOfSlot)
        std::fill(std::begin(row), std::end(row), uint16_t{0xFFFF});
}

// Forgets the berths of all towns as well as the current scene, so ship numbers from one game do
// not claim berths in the next. The figure handles are zeroed before Clear, as in the destructor,
// so the view is not asked to remove anything.
void CHarbourScene::Reset() {
    ForgetSlots();
    for (auto& a : actors)
        if (a) a->figure = 0;
    Clear();
    m_routes.clear();
    routeLength.clear();
    town = HARBOUR_NO_TOWN;
    windTick = 0;
}

// Real milliseconds for one step of the fleet's state counter. A normal speed of 0 falls through
// to the fixed value, so callers can divide by the result.
uint32_t CHarbourScene::MillisPerTick() const {
    if (g_Session.GetTimeMode() == TIME_FLOW_NORMAL && g_Session.normalMsPerTick)
        return g_Session.normalMsPerTick;
    return kFastMsPerTick;
}

// For a ship in a convoy the convoy's state counts, not its own. The counter comes from the convoy
// too, except in state 9, where the ship's own counter stays. A missing ship returns false and
// leaves both outputs untouched, so callers preset them.
bool CHarbourScene::FleetHarbourState(uint16_t ship, uint16_t& state, uint16_t& counter) {
    CShip* s = g_FleetManager.GetShip(ship);
    if (!s) return false;
    state = s->state;
    counter = s->stateCounter;
    if (const CConvoy* c = g_FleetManager.GetConvoy(s->convoy)) {
        state = c->state;
        if (c->state != 9) counter = c->stateCounter;
    }
    return true;
}

// With orlogOnly set, a convoy of the private kind is represented by its leader alone. Ships
// without a convoy are not affected.
bool CHarbourScene::ExcludedByOrlog(uint16_t ship) const {
    if (!orlogOnly) return false;
    const CShip* s = g_FleetManager.GetShip(ship);
    const CConvoy* c = s ? g_FleetManager.GetConvoy(s->convoy) : nullptr;
    return c && (c->kind & CONVOY_KIND_PRIVATE) && c->leader != ship;
}

// Stores the route reversed and from index 1, so that point 1 is the berth and the last point lies
// at the seaward end. With three points, r[2] goes to 1 and r[0] to 3, and pointCount becomes 4.
// The y values are stretched by 34/22 from view to scene scale; sounds use the inverse.
void CHarbourScene::CopyRoute(uint16_t slot) {
    if (slot >= HARBOUR_SLOTS || slot >= m_routes.size()) return;
    const CHarbourView::Route& r = m_routes[slot];
    const uint32_t count = static_cast<uint32_t>(r.size());
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t pos = count - i;
        routeX[slot][pos] = static_cast<int16_t>(r[i][0]);
        routeY[slot][pos] = static_cast<int16_t>(r[i][1] * 34 / 22);
        pointKind[slot][pos] = pos == 1 ? 2 : pos == count ? 1 : 0;
    }
    pointCount[slot] = static_cast<uint8_t>(count + 1);
}

// Returns the ship's slot, an existing one if it already has an actor, or 0xFFFF when it gets
// none. Callers must test for that before using the slot.
uint16_t CHarbourScene::AddActor(uint16_t ship) {
    if (CShipActor* a = FindActorOfShip(ship)) return a->actorNo;
    const uint32_t routes = RouteCount();
    if (actorCount >= routes) return 0xFFFF;
    const CShip* s = g_FleetManager.GetShip(ship);
    if (!s) return 0xFFFF;
    const bool local = s->owner == g_Session.localMerchantIndex;
    // Other merchants' ships are admitted only while less than three quarters of the routes are
    // taken. With 8 routes they are refused once 6 actors exist, which leaves the last 2 to the
    // local merchant.
    if (!local && 4u * actorCount >= 3u * routes) return 0xFFFF;
    if (ExcludedByOrlog(ship)) return 0xFFFF;
    bool low = local;
    if (!low && g_Session.IsNetworked() && s->owner < g_World.merchantCount)
        low = g_World.GetMerchant(s->owner)->aiKind == 0;
    int32_t slot = -1;
    // Local ships, and in network games those of merchants with aiKind 0, search from slot 0
    // upwards; the others search from the top down. The two groups therefore fill the harbour from
    // opposite ends.
    const int32_t top = static_cast<int32_t>(std::min<uint32_t>(routes, actors.size()));
    if (low) {
        for (int32_t i = 0; i < top && slot < 0; ++i)
            if (!actors[static_cast<size_t>(i)]) slot = i;
    } else {
        for (int32_t i = top - 1; i >= 0 && slot < 0; --i)
            if (!actors[static_cast<size_t>(i)]) slot = i;
    }
    if (slot < 0) return 0xFFFF;
    const uint16_t at = static_cast<uint16_t>(slot);
    TakeSlot(at);
    actors[at] = std::make_unique<CShipActor>(ship, this, nullptr, at, 0);
    actors[at]->motion.Init(0, 0, 0);
    ++actorCount;
    return at;
}

// Places the ship for time tIn, counted from the berth in both directions: an inbound ship passes
// 2048 minus its progress and so reaches the berth at 0. Each leg is straight at constant speed,
// with corners rounded over 128 units on either side and a speed change over the 128 units next to
// the berth.
void CHarbourScene::FollowRoute(uint8_t slot, int32_t tIn, bool outward) {
    CShipActor* a = GetActor(slot);
    if (!a || slot >= routeLength.size()) return;
    const int32_t k = pointCount[slot] - 1;
    if (k < 2 || k > 7) return;
    Pt R[9];
    for (int32_t i = 1; i <= k; ++i)
        R[i] = Pt{routeX[slot][i], routeY[slot][i]};
    const int64_t L = routeLength[slot];
    // Speed in 16.16 pixels per time unit. A route of 1884 gives (1884 + 100) * 65536 / 1984 =
    // 65536, one pixel per unit. The speed change at the berth costs 64 units, so 1984 + 64 = 2048
    // units carry the ship 100 pixels past the route's end.
    const int64_t u = std::max<int64_t>(1, ((L + 100) * 65536) / 1984);
    auto px = [&](int64_t d) { return (d * u) >> 16; };
    // Blends two legs at a corner. At 128 units from the corner the terms are W(256) = px(128) and
    // W(0) = 0, which meets the straight run exactly; at the corner both are W(128) = px(32), so
    // the ship cuts inside it.
    auto W = [&](int64_t v) { return (u * ((v * v) >> 2) / 128) >> 16; };
    // Distance covered while speeding up from rest. At t = 128 it equals px(64), so it joins px(t
    // - 64) without a jump in place or speed.
    auto accel = [&](int64_t t) { return (t * t * u / 128) >> 17; };
    auto ell = [&](int32_t i) { return (Length(R[i + 1].x - R[i].x, R[i + 1].y - R[i].y) * 65536) / u; };
    int64_t t = std::max<int32_t>(tIn, 0);
    Pt at;
    uint8_t heading = 0, sails = 4;
    bool braking = false;
    if (k == 2) {
        const int64_t D = t < 128 ? accel(t) : px(t - 64);
        if (outward) {
            heading = Dir(R[1], R[2]);
            at = Move(R[1], D, heading);
            // Leaving rounds up, so the first sail is set at t = 1; arriving rounds down, so the
            // last one is gone below t = 32.
            sails = t < 128 ? static_cast<uint8_t>((4 * t + 127) / 128) : 4;
        } else {
            heading = Dir(R[2], R[1]);
            at = Move(R[1], -D, heading);
            sails = t < 128 ? static_cast<uint8_t>(4 * t / 128) : 4;
            braking = t < 128;
        }
    } else {
        // Finds the leg by using up each leg's time. The first leg gets 64 units more for the
        // slower start or stop. The last leg has no limit, so a ship sails on past the route's end
        // instead of stopping there.
        int32_t seg = 1;
        for (;;) {
            if (seg == k - 1) break;
            const int64_t budget = seg == 1 ? ell(1) + 64 : ell(seg);
            if (t <= budget) break;
            t -= budget;
            ++seg;
        }
        if (seg == 1 && seg != k - 1) {
            const int64_t v = ell(1) + 64;
            if (outward) {
                const uint8_t A = Dir(R[1], R[2]), E = Dir(R[2], R[3]);
                const int64_t r = v - t;
                if (r >= 128) {
                    at = Move(R[1], t < 128 ? accel(t) : px(t - 64), A);
                    heading = A;
                    sails = t < 128 ? static_cast<uint8_t>((4 * t + 127) / 128) : 4;
                } else {
                    at = Move(Move(R[2], -W(r + 128), A), W(128 - r), E);
                    // The turn grows from nothing at 128 units before the corner to half at the
                    // corner itself. The next leg's branch starts from the same half and finishes
                    // the turn, so the heading does not jump.
                    heading = TurnToward(A, E, static_cast<int32_t>(128 - r));
                }
            } else {
                const uint8_t A = Dir(R[2], R[1]), C = Dir(R[3], R[2]);
                const int64_t g = v - t;
                if (g < 128) {
                    at = Move(Move(R[2], W(g + 128), A), -W(128 - g), C);
                    heading = TurnToward(A, C, static_cast<int32_t>(128 - g));
                } else {
                    int64_t D;
                    if (t >= 128) {
                        // At t = 128 this gives px(ell(1) - 64), the same place the braking
                        // formula below yields, so the two meet smoothly.
                        D = px(g);
                    } else {
                        D = px(ell(1)) - accel(t);
                        sails = static_cast<uint8_t>(4 * t / 128);
                        braking = true;
                    }
                    at = Move(R[2], D, A);
                    heading = A;
                }
            }
        } else if (seg < k - 1) {
            // Inbound, the leg's ends and neighbours are swapped and the time is counted from the
            // seaward end. The corner code below then serves both directions, always moving from S
            // to T.
            const int64_t li = ell(seg);
            Pt S, T, prev, next;
            int64_t l;
            if (outward) {
                S = R[seg], T = R[seg + 1], prev = R[seg - 1], next = R[seg + 2], l = t;
            } else {
                S = R[seg + 1], T = R[seg], prev = R[seg + 2], next = R[seg - 1], l = li - t;
            }
            const uint8_t F = Dir(S, T);
            if (l < 128) {
                const uint8_t K = Dir(prev, S);
                at = Move(Move(S, W(l + 128), F), -W(128 - l), K);
                heading = TurnToward(F, K, static_cast<int32_t>(128 - l));
            } else if (li - l < 128) {
                const int64_t r = li - l;
                const uint8_t N = Dir(T, next);
                at = Move(Move(T, -W(r + 128), F), W(128 - r), N);
                heading = TurnToward(F, N, static_cast<int32_t>(128 - r));
            } else {
                at = Move(S, px(l), F);
                heading = F;
            }
        } else {
            const int64_t g = t;
            if (outward) {
                const uint8_t H = Dir(R[k - 1], R[k]), C = Dir(R[k - 2], R[k - 1]);
                if (g < 128) {
                    at = Move(Move(R[k - 1], W(g + 128), H), -W(128 - g), C);
                    heading = TurnToward(H, C, static_cast<int32_t>(128 - g));
                } else {
                    at = Move(R[k - 1], px(g), H);
                    heading = H;
                }
            } else {
                const uint8_t H = Dir(R[k], R[k - 1]), E = Dir(R[k - 1], R[k - 2]);
                if (g < 128) {
                    at = Move(Move(R[k - 1], -W(g + 128), H), W(128 - g), E);
                    heading = TurnToward(H, E, static_cast<int32_t>(128 - g));
                } else {
                    at = Move(R[k - 1], -px(g), H);
                    heading = H;
                }
            }
        }
    }
    // The actor still holds the previous frame's sails here, so the sound is heard once, as the
    // first sail comes down. This must run before motion is overwritten below.
    if (braking && sails == 3 && a->motion.sails == 4)
        View().PlayShipSound(a->motion.IntX(), a->motion.IntY() * 22 / 34, 1);
    // Positions are 16.16 fixed point. The shift is done on the unsigned value because a
    // coordinate can be negative.
    a->motion.x = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(at.x)) << 16);
    a->motion.y = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(at.y)) << 16);
    a->motion.heading = static_cast<uint16_t>(heading << 8);
    a->motion.sails = sails;
}

// Turns the course flag and progress into a position. A slot without a route is only flagged here;
// UpdateFrame removes its actor on its next pass.
void CHarbourScene::MoveActor(uint8_t slot) {
    CShipActor* a = GetActor(slot);
    if (!a) return;
    if (slot >= RouteCount()) a->flags = HARBOUR_REMOVE;
    switch (a->flags) {
    // A ship at anchor lies on the route's last point with its bow along the final leg. This reads
    // the last two points, which exist because SetTown accepts only routes with at least two.
    case HARBOUR_ANCHORED: {
        const CHarbourView::Route& r = m_routes[slot];
        const auto& q = r.back();
        const auto& p = r[r.size() - 2];
        a->motion.x = static_cast<int32_t>(static_cast<uint32_t>(q[0]) << 16);
        a->motion.y = static_cast<int32_t>(static_cast<uint32_t>(q[1] * 34 / 22) << 16);
        a->motion.heading = static_cast<uint16_t>(AngleTo(q[0] - p[0], (q[1] - p[1]) * 34 / 22) << 8);
        a->motion.sails = 0;
        break;
    }
    case HARBOUR_SAILING_IN:
        FollowRoute(slot, 2048 - progress[slot], false);
        break;
    case HARBOUR_SAILING_OUT:
        FollowRoute(slot, progress[slot], true);
        break;
    case HARBOUR_HELD_OUT:
        // 1024 is half a passage, so a held ship sails out that far and waits there.
        FollowRoute(slot, std::min<int32_t>(progress[slot], 1024), true);
        break;
    default:
        break;
    }
}

void CHarbourScene::SailShipIn(uint16_t ship) {
    SailShips(ship, HARBOUR_SAILING_IN, 1);
}

void CHarbourScene::SailShipOut(uint16_t ship, uint8_t create) {
    SailShips(ship, HARBOUR_SAILING_OUT, create);
}

// Sets the course for the ship's whole convoy, or for the ship alone without one. Nothing happens
// unless the first ship is in the shown town. With create 0, ships without an actor stay out of
// the scene. The guard ends the walk even if the next links form a ring.
void CHarbourScene::SailShips(uint16_t ship, uint8_t course, uint8_t create) {
    CFleetManager& fm = g_FleetManager;
    CShip* s = fm.GetShip(ship);
    if (!s) return;
    const CConvoy* cv = fm.GetConvoy(s->convoy);
    uint16_t first = cv ? cv->firstShip : ship;
    const CShip* f = fm.GetShip(first);
    if (!f || f->currentTown != town) return;
    uint32_t guard = 0;
    for (uint16_t sh = first; sh < fm.GetShipCount() && guard++ < fm.GetShipCount();) {
        CShipActor* a = FindActorOfShip(sh);
        uint16_t slot = a ? a->actorNo : 0xFFFF;
        if (!a && create) {
            if (actorCount >= RouteCount()) return;
            slot = AddActor(sh);
            if (slot != 0xFFFF && town < kHarbourTowns) shipOfSlot[town][slot] = sh;
        } else if (course == HARBOUR_SAILING_OUT && a && a->flags != HARBOUR_SAILING_IN &&
                   a->flags != HARBOUR_SAILING_OUT && a->flags != HARBOUR_HELD_OUT &&
                   View().ShowsTown(town)) {
            View().PlayShipSound(a->motion.IntX(), a->motion.IntY() * 22 / 34, 0);
        }
        if (slot != 0xFFFF) {
            CopyRoute(slot);
            GetActor(slot)->flags = course;
            TakeFleetProgress(slot, sh);
        }
        if (!cv) break;
        sh = fm.GetShip(sh)->next;
    }
}

// One counter step is worth 32 units of progress, so a counter of 64 completes the passage at 2048
// and higher values stay there.
void CHarbourScene::TakeFleetProgress(uint16_t slot, uint16_t ship) {
    uint16_t state = 0, counter = 0;
    FleetHarbourState(ship, state, counter);
    progress[slot] = static_cast<uint16_t>(std::min<uint32_t>(counter * 32u, 2048));
}

// Anchors the whole convoy, creating actors where needed. It stops at the first ship that is in
// another town or finds no slot, leaving the ships before it anchored.
void CHarbourScene::AnchorShip(uint16_t ship) {
    CFleetManager& fm = g_FleetManager;
    CShip* s = fm.GetShip(ship);
    if (!s) return;
    const CConvoy* cv = fm.GetConvoy(s->convoy);
    uint32_t guard = 0;
    for (uint16_t sh = cv ? cv->firstShip : ship; sh < fm.GetShipCount() && guard++ < fm.GetShipCount();) {
        if (fm.GetShip(sh)->currentTown != town) return;
        const uint16_t slot = AddActor(sh);
        if (slot == 0xFFFF) return;
        if (town < kHarbourTowns) shipOfSlot[town][slot] = sh;
        GetActor(slot)->flags = HARBOUR_ANCHORED;
        TakeFleetProgress(slot, sh);
        if (!cv) break;
        sh = fm.GetShip(sh)->next;
    }
}

// Rebuilds the scene for another town; the same town again is a no-op. Despite its name, a nonzero
// keepFigures has the view remove each figure, while 0 merely drops the handles. Either must
// happen before Clear destroys the actors.
void CHarbourScene::SetTown(uint16_t newTown, uint8_t keepFigures) {
    if (newTown == town) return;
    if (town < 128) {
        for (auto& a : actors) {
            if (!a) continue;
            if (keepFigures)
                View().RemoveShipFigure(*a);
            else
                a->figure = 0;
        }
    }
    m_routes.clear();
    if (newTown < 128)
        for (CHarbourView::Route& r : View().HarbourRoutes())
            // Only routes the copy has room for are used.
            if (r.size() >= 2 && r.size() <= 7 && m_routes.size() < HARBOUR_SLOTS)
                m_routes.push_back(std::move(r));
    Clear();
    AllocateSlots(static_cast<uint16_t>(std::max<size_t>(m_routes.size(), actors.size())));
    coachChain = nullptr;
    // Must be set before ships are added below, since SailShips returns early for ships that are
    // not in this town.
    town = newTown;
    // Lengths are measured with the stretched y, the same scale in which FollowRoute measures its
    // legs; otherwise the speed would not fit the passage time.
    routeLength.assign(m_routes.size(), 0);
    for (size_t r = 0; r < m_routes.size(); ++r) {
        int64_t sum = 0;
        for (size_t j = 0; j + 1 < m_routes[r].size(); ++j)
            sum += Length(m_routes[r][j + 1][0] - m_routes[r][j][0],
                          (m_routes[r][j + 1][1] - m_routes[r][j][1]) * 34 / 22);
        routeLength[r] = static_cast<int32_t>(sum);
    }
    if (newTown < 128) {
        CFleetManager& fm = g_FleetManager;
        const uint32_t routes = RouteCount();
        // Remembered berths go first, before other ships can take the slots. An entry is dropped
        // if its ship is free, gone elsewhere, excluded, already placed, or if this town has too
        // few routes. Restored ships start as anchored, and the visits below correct the course of
        // those under way.
        if (newTown < kHarbourTowns) {
            for (uint32_t j = 0; j < HARBOUR_SLOTS; ++j) {
                uint16_t& e = shipOfSlot[newTown][j];
                if (e == 0xFFFF) continue;
                const CShip* s = fm.GetShip(e);
                if (!s || s->state == SHIP_FREE || s->currentTown != newTown || ExcludedByOrlog(e) ||
                    j >= routes || FindActorOfShip(e)) {
                    e = 0xFFFF;
                    continue;
                }
                // The ship gets its former berth back.
                const uint16_t at = static_cast<uint16_t>(j);
                TakeSlot(at);
                actors[at] = std::make_unique<CShipActor>(e, this, nullptr, at, 0);
                actors[at]->flags = HARBOUR_ANCHORED;
                ++actorCount;
            }
        }
        // Brings one ship into the scene according to its fleet state. For a ship restored above,
        // AddActor just returns its slot, so no second actor appears.
        auto visit = [&](uint16_t sh) {
            const CShip* s = fm.GetShip(sh);
            if (!s || s->currentTown != newTown || actorCount >= routes) return;
            uint16_t state = 0, counter = 0;
            FleetHarbourState(sh, state, counter);
            switch (state) {
            case 0:
            case 1:
            case 4:
            case 5:
            case 6:
            case 7:
            case 12:
            case 13: {
                const uint16_t slot = AddActor(sh);
                if (slot == 0xFFFF) return;
                GetActor(slot)->flags = HARBOUR_ANCHORED;
                if (newTown < kHarbourTowns) shipOfSlot[newTown][slot] = sh;
                return;
            }
            case 2:
                SailShipOut(sh, 1);
                return;
            case 3:
                SailShipIn(sh);
                return;
            case 8:
            case 9:
                SailShipOut(sh, 1);
                // SailShipOut has set the course to sailing out, so the hold has to be applied
                // afterwards.
                if (CShipActor* a = FindActorOfShip(sh)) a->flags = HARBOUR_HELD_OUT;
                return;
            default:
                return;
            }
        };
        uint32_t guard = 0;
        // This list is used only for ships without a convoy, marked by a convoy number at or above
        // the capacity. Ships in convoys are reached through the convoy lists below.
        for (uint16_t sh = fm.portShipsHead; sh < fm.GetShipCount() && guard++ < fm.GetShipCount();
             sh = fm.GetShip(sh)->next)
            if (fm.GetShip(sh)->convoy >= fm.convoyCapacity) visit(sh);
        auto convoys = [&](uint16_t head) {
            uint32_t g = 0;
            for (uint16_t c = head; c < fm.convoyCapacity && g++ < fm.convoyCapacity;
                 c = fm.GetConvoy(c)->next) {
                uint32_t g2 = 0;
                for (uint16_t sh = fm.GetConvoy(c)->firstShip;
                     sh < fm.GetShipCount() && g2++ < fm.GetShipCount(); sh = fm.GetShip(sh)->next)
                    visit(sh);
            }
        };
        convoys(fm.activeConvoysHead);
        if (const CTown* t = g_World.GetTown(newTown)) convoys(t->parkedConvoys);
    }
    // A wind time of 0 normally lies so far back that GetWind takes the new town's wind at once
    // instead of easing over from the last town's.
    windTick = 0;
    Tick();
    UpdateFrame();
}

// Brings each actor into line with the fleet. The time is noted even with no town shown, so a
// later scene does not count the pause as sailing time.
void CHarbourScene::Tick() {
    const uint32_t now = g_FrameClock.Now();
    const uint32_t el = now - lastTickTime;
    lastTickTime = now;
    if (town >= 128) return;
    const uint32_t T = MillisPerTick();
    bool hold = false;
    uint32_t guard = 0;
    for (uint16_t n = firstActor; n != SCENE_NONE && n < actors.size() && guard++ < actors.size();) {
        // Read before the switch, because RemoveActor can take this slot away while the walk still
        // needs its successor.
        const uint16_t following = nextSlot[n];
        CShipActor* a = GetActor(n);
        if (!a) break;
        const uint16_t ship = static_cast<uint16_t>(a->motion.shipIndex);
        progress[n] = static_cast<uint16_t>(std::min<uint32_t>(a->lossCarry + (el * 32u) / T, 0xFFFF));
        uint16_t l = 0, m = 0;
        if (!FleetHarbourState(ship, l, m)) l = 0xFFFF;
        const int32_t c = 32 * m;
        // lossCarry holds the smoothed progress. Within 32 units of the fleet's value it moves an
        // eighth of the way there: progress 330 against counter 10 gives (7 * 330 + 320) / 8 =
        // 328. Beyond that it jumps straight to the fleet's value.
        if (std::abs(static_cast<int32_t>(progress[n]) - c) > 32)
            a->lossCarry = static_cast<uint16_t>(c);
        else
            a->lossCarry = static_cast<uint16_t>((7 * progress[n] + c) / 8);
        switch (l) {
        case 0:
        case 1:
        case 4:
        case 5:
        case 6:
        case 7:
        case 10:
        case 12:
        case 13:
            a->flags = HARBOUR_ANCHORED;
            break;
        case 2:
        case 11:
            SailShipOut(ship, 0);
            // Set here as well, because SailShipOut changes nothing when the convoy's first ship
            // is no longer in this town.
            a->flags = HARBOUR_SAILING_OUT;
            break;
        case 3:
            SailShipIn(ship);
            break;
        case 8:
        case 9:
            SailShipOut(ship, 0);
            // SailShipOut resets the whole convoy to sailing out, including ships already handled
            // in this walk. The hold is therefore applied to all of them after the loop.
            hold = true;
            break;
        // States outside the list, and ships that no longer exist, leave the scene and give up
        // their berth.
        default:
            if (town < kHarbourTowns) shipOfSlot[town][n] = 0xFFFF;
            View().RemoveShipFigure(*a);
            RemoveActor(static_cast<uint8_t>(n));
            break;
        }
        n = following;
    }
    if (hold)
        for (auto& a : actors) {
            if (!a) continue;
            uint16_t l = 0, m = 0;
            FleetHarbourState(static_cast<uint16_t>(a->motion.shipIndex), l, m);
            if (l == 8 || l == 9) a->flags = HARBOUR_HELD_OUT;
        }
}

// Runs between ticks and draws from the progress of the last Tick. Network games add no time here,
// so ships move only as Tick updates them.
void CHarbourScene::UpdateFrame() {
    if (town >= 128) return;
    const uint32_t T = MillisPerTick();
    const uint32_t el = g_Session.IsNetworked() ? 0 : g_FrameClock.Now() - lastTickTime;
    // Actors without a route go first, so the loop below does not place them.
    for (size_t i = 0; i < actors.size(); ++i) {
        CShipActor* a = actors[i].get();
        if (!a || (a->flags != HARBOUR_REMOVE && i < RouteCount())) continue;
        if (town < kHarbourTowns) shipOfSlot[town][i] = 0xFFFF;
        View().RemoveShipFigure(*a);
        RemoveActor(static_cast<uint8_t>(i));
    }
    for (size_t i = 0; i < actors.size(); ++i) {
        CShipActor* a = actors[i].get();
        if (!a) continue;
        // The time added is capped at one counter step, 32 units, so a late Tick cannot let ships
        // run far ahead. With 3375 ms per step, 1000 ms add 32000 / 3375 = 9 units.
        progress[i] =
            static_cast<uint16_t>(std::clamp<uint32_t>(a->lossCarry + (std::min(el, T) * 32u) / T, 0, 2048));
        MoveActor(static_cast<uint8_t>(i));
        a->UpdateFigure();
    }
}

// Derives the wind from the world tick and town alone, then eases the stored wind towards it.
// Within the same group of four ticks the stored wind is returned unchanged.
void CHarbourScene::GetWind(uint8_t& direction, uint8_t& strength) {
    const uint32_t tick = g_World.tick;
    const uint32_t q = (tick - windTick) / 4;
    if (q == 0) {
        direction = windDirection;
        strength = windStrength;
        return;
    }
    // The target changes every 256 ticks. At tick 512 in town 3 the sum is 5, so 227 - 255 = -28
    // becomes 100. The second modulo keeps negative remainders in 0 to 127.
    int32_t d =
        static_cast<int32_t>(((227 - 51 * static_cast<int64_t>(tick / 256 + town)) % 128 + 128) % 128);
    const CTown* t = town < 128 ? g_World.GetTown(town) : nullptr;
    const uint8_t site = t ? t->letter : 0;
    const int32_t o = site < TOWN_SLOTS ? townMapInfoTable[site].seaSide & 7 : 0;
    // Spreads the 128 values round the circle, leaving gaps that depend on seaSide. For seaSide 2
    // the results are 0 to 32, 97 to 160 and 225 to 255, so the 100 above becomes 164 and then
    // 228.
    if (d + 32 > 32 * o) {
        d += 64;
        if (d > 32 * (o + 3)) d += 64;
    }
    d &= 255;
    // Strength runs from 4 to 7 and follows the target direction, before that is eased below.
    // Direction 228 gives 3 + 4 = 7.
    int32_t s = ((d - 1) & 3) + 4;
    // Each four ticks allow a turn of 8 and a strength change of 1. From 250 towards 20 with q = 2
    // the gap is 26 and the step 16, giving 266, which wraps to 10. From q = 16 the step would
    // span half the circle, so the target is taken directly.
    if (q < 16) {
        const int32_t step = static_cast<int32_t>(8 * q);
        int32_t e = static_cast<int8_t>(static_cast<uint8_t>(d - windDirection));
        if (e > step)
            d = static_cast<uint8_t>(windDirection + step);
        else if (-e > step)
            d = static_cast<uint8_t>(windDirection - step);
        const int32_t f = s - windStrength;
        if (f > static_cast<int32_t>(q))
            s = windStrength + static_cast<int32_t>(q);
        else if (-f > static_cast<int32_t>(q))
            s = windStrength - static_cast<int32_t>(q);
    }
    windDirection = static_cast<uint8_t>(d);
    windStrength = static_cast<uint8_t>(s);
    // Rounded down to a multiple of four, so ticks left over from the division still count towards
    // the next change.
    windTick = tick & ~3u;
    direction = windDirection;
    strength = windStrength;
}
