/*
 * Keeps route stops in one growable array, linked by index into rings for the routes and one open
 * chain for the free stops, and moves ships along those rings. Because ships hold stop indexes,
 * RemoveStop points them at another stop or at none before the record can be reused. In port a
 * ship first sheds stops without a valid town, then trades, sets its waiting time and looks for
 * the next stop with work. Selling and unloading come before buying and loading, so the money and
 * space they free serve the same call. Walks along the links are bounded by step counts or marks,
 * so a damaged chain cannot hang them.
 */
#include "fleet/AutoRoute.h"

#include <algorithm>
#include <climits>
#include <new>
#include <vector>

#include "commands/ByteStream.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "commands/Session.h"
#include "events/MessageQueue.h"
#include "fleet/PersonRecord.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
// Internal units of a route's trade unit for the first 20 goods that count by the load.
bool CountsByLoad(uint32_t good) {
    // The range test comes first so that goods past the trade goods never index g_goods; they fall
    // to the barrel unit.
    return good < static_cast<uint32_t>(kTradeGoodCount) && g_goods[good].unitKind == UNIT_LOAD;
}
} // namespace

int32_t RouteTradeUnit(uint32_t good) {
    return CountsByLoad(good) ? kLoadUnits : kBarrelUnits;
}

// The fields go out one by one, and Load must read them in the same order. They add up to 2 + 1 +
// 1 + 24 + 96 + 96 = 220 bytes, the ROUTE_STOP_SIZE by which CRouteStore::Load checks the length
// of its section.
void AutoRouteStop::Save(ByteWriter& out) const {
    out.Put(next);
    out.Put(town);
    out.Put(flags);
    out.PutBytes(order, sizeof order);
    for (int32_t p : price)
        out.Put(p);
    for (int32_t a : amount)
        out.Put(a);
}

void AutoRouteStop::Load(ByteReader& in) {
    in.Get(next);
    in.Get(town);
    in.Get(flags);
    in.GetBytes(order, sizeof order);
    for (int32_t& p : price)
        in.Get(p);
    for (int32_t& a : amount)
        in.Get(a);
}

void CRouteStore::Free() {
    stops.reset();
    freeHead = 0;
    stopCount = 0;
}

// Being free is not marked in the record, so the list itself is searched, at a cost that grows
// with its length. An index outside the pool counts as not free.
bool CRouteStore::IsFree(uint16_t stop) const {
    if (stop >= stopCount) return false;
    uint32_t steps = 0;
    for (uint16_t s = freeHead; s < stopCount && steps <= stopCount; s = stops[s].next, ++steps)
        if (s == stop) return true;
    return false;
}

uint32_t CRouteStore::CountRing(uint16_t stop) const {
    if (stop >= stopCount) return 0;
    uint32_t n = 0;
    uint16_t s = stop;
    do {
        ++n;
        s = stops[s].next;
        // More steps than there are stops means the chain ran into a loop that does not contain
        // the starting stop.
        if (s >= stopCount || n > stopCount) return 0;
    } while (s != stop);
    return n;
}

// Links lead one way only, so the predecessor is found by going all the way round. A stop alone in
// its ring is its own predecessor.
uint16_t CRouteStore::FindPredecessor(uint16_t stop) const {
    if (stop >= stopCount) return ROUTE_STOP_NONE;
    uint16_t s = stop;
    for (uint32_t steps = 0; steps <= stopCount; ++steps) {
        const uint16_t n = stops[s].next;
        if (n >= stopCount) return ROUTE_STOP_NONE;
        if (n == stop) return s;
        s = n;
    }
    return ROUTE_STOP_NONE;
}

// Overwrites the stop's link, so a caller must have read the successor and closed the ring around
// the stop before.
void CRouteStore::PutOnFreeList(uint16_t stop) {
    stops[stop].next = freeHead;
    freeHead = stop;
}

// Replaces the array, so any AutoRouteStop pointer taken before a successful call is dead
// afterwards, while indexes stay good. A failed allocation leaves the pool as it was.
bool CRouteStore::Grow() {
    const uint32_t oldCount = stopCount;
    // The sum is taken in 32 bits so that it cannot wrap: 65500 stops grow to the cap of 65535. At
    // the cap the new count equals the old one and growth is refused.
    const uint32_t newCount = std::min<uint32_t>(oldCount + ROUTE_STOP_GROWTH, ROUTE_STOP_MAX);
    if (newCount <= oldCount) return false;
    std::unique_ptr<AutoRouteStop[]> grown(new (std::nothrow) AutoRouteStop[newCount]);
    if (!grown) return false;
    if (oldCount) std::copy(stops.get(), stops.get() + oldCount, grown.get());
    for (uint32_t i = oldCount; i < newCount; ++i) {
        AutoRouteStop& s = grown[i];
        s = AutoRouteStop{};
        s.town = ROUTE_TOWN_UNUSED;
        s.flags = 0;
        s.next = static_cast<uint16_t>(i + 1);
    }
    // Growing happens only with no free stop left, so the new records are the whole list; the
    // last one's link is the new count, which ends it.
    stops = std::move(grown);
    stopCount = static_cast<uint16_t>(newCount);
    freeHead = static_cast<uint16_t>(oldCount);
    return true;
}

uint16_t CRouteStore::AllocStop() {
    if (freeHead >= stopCount && !Grow()) return ROUTE_STOP_NONE;
    const uint16_t index = freeHead;
    AutoRouteStop& s = stops[index];
    freeHead = s.next;
    // The free link was saved in freeHead just before, so it can now be overwritten. A link to
    // itself makes the stop a complete ring of one.
    s.next = index;
    s.town = 0;
    s.flags = 0;
    // Goods start in index order with a selling price of one trade unit at base price. The amount
    // of 0 keeps a fresh stop from trading until an order is set.
    for (uint32_t g = 0; g < ROUTE_GOODS; ++g) {
        s.order[g] = static_cast<uint8_t>(g);
        s.price[g] = static_cast<int32_t>(GetBasePrice(g) * static_cast<float>(RouteTradeUnit(g)));
        s.amount[g] = 0;
    }
    return index;
}

void CRouteStore::FreeRoute(uint16_t stop, bool detach) {
    // A stop already on the free list would splice the free list into itself.
    if (stop >= stopCount || IsFree(stop)) return;
    // The last stop of the ring; a chain that runs out of the pool ends at its last stop, one
    // that loops without coming back is left alone rather than corrupting the free list.
    uint16_t last = stop;
    bool closed = false;
    for (uint32_t steps = 0; steps <= stopCount; ++steps) {
        const uint16_t n = stops[last].next;
        if (n == stop) {
            closed = true;
            break;
        }
        if (n >= stopCount) {
            closed = true;
            break;
        }
        last = n;
    }
    if (!closed) return;
    // Has to run before the splice below, while the links still lead from stop to last.
    if (detach) {
        uint16_t s = stop;
        for (uint32_t steps = 0; steps <= stopCount; ++steps) {
            g_FleetManager.RelinkRouteStop(s, ROUTE_STOP_NONE);
            if (s == last) break;
            s = stops[s].next;
        }
    }
    // The ring already is a chain from stop to last, so one link joins all of it to the free list.
    // Ring 3 -> 5 -> 8 -> 3 with free head 12 becomes 3 -> 5 -> 8 -> 12, and the free head becomes
    // 3.
    stops[last].next = freeHead;
    freeHead = stop;
}

void CRouteStore::RemoveStop(uint16_t stop) {
    if (stop >= stopCount) return;
    // A free stop only has its ships detached; putting it on the list a second time would make the
    // list loop.
    if (IsFree(stop)) {
        g_FleetManager.RelinkRouteStop(stop, ROUTE_STOP_NONE);
        return;
    }
    const uint16_t successor = stops[stop].next;
    // A stop alone in its ring leaves its ships without a route rather than naming a free stop.
    const bool alone = successor == stop;
    g_FleetManager.RelinkRouteStop(stop, alone || successor >= stopCount ? ROUTE_STOP_NONE : successor);
    if (!alone) {
        // The search follows the stop's own link, so it must come before PutOnFreeList overwrites
        // that link.
        const uint16_t p = FindPredecessor(stop);
        if (p != ROUTE_STOP_NONE) stops[p].next = successor;
    }
    PutOnFreeList(stop);
}

// If a already stands behind after, only the first-stop mark can change. If after is not in the
// ring, ROUTE_STOP_NONE included, a is dropped from the route. The head is passed by reference
// because dropping the head stop changes it; a move within the ring leaves it alone.
void CRouteStore::MoveStop(uint16_t& head, uint16_t a, uint16_t after, bool makeFirst) {
    if (a >= stopCount || head >= stopCount) return;
    // Goes once round the ring, setting the mark on one stop and clearing it on the others, so
    // that a circuit is reported at a single stop.
    auto markFirst = [this](uint16_t ringStop, uint16_t first) {
        uint16_t s = ringStop;
        for (uint32_t steps = 0; steps <= stopCount && s < stopCount; ++steps) {
            stops[s].flags = static_cast<uint8_t>(s == first ? stops[s].flags | ROUTESTOP_FIRST
                                                             : stops[s].flags & ~ROUTESTOP_FIRST);
            s = stops[s].next;
            if (s == ringStop) break;
        }
    };
    if (a == after) {
        if (makeFirst) markFirst(a, a);
        return;
    }
    if (after < stopCount && stops[after].next == a) {
        if (makeFirst) markFirst(a, a);
        return;
    }
    // a's predecessor, walking from the stop after the head.
    uint16_t p = ROUTE_STOP_NONE;
    {
        uint16_t s = stops[head].next;
        for (uint32_t steps = 0; steps <= stopCount && s < stopCount; ++steps) {
            if (stops[s].next == a) {
                p = s;
                break;
            }
            s = stops[s].next;
        }
    }
    if (p == ROUTE_STOP_NONE) return; // a is not in the head's ring
    if (p == a) {
        if (a == head) {
            PutOnFreeList(a);
            head = ROUTE_STOP_NONE;
        }
        return;
    }
    const uint16_t successor = stops[a].next;
    // The mark passes to the successor, so the ring keeps a first stop when the old one is moved
    // or dropped. With makeFirst, markFirst later takes it back for a.
    if (stops[a].flags & ROUTESTOP_FIRST) {
        stops[a].flags = static_cast<uint8_t>(stops[a].flags & ~ROUTESTOP_FIRST);
        if (successor < stopCount) stops[successor].flags |= ROUTESTOP_FIRST;
    }
    stops[p].next = successor;
    bool found = false;
    {
        // The search starts at the predecessor, with a already cut out. Moving 1 behind 2 in 1 ->
        // 2 -> 3 -> 1 first links 3 to 2, then gives 2 -> 1 -> 3 -> 2.
        uint16_t s = p;
        for (uint32_t steps = 0; steps <= stopCount && s < stopCount; ++steps) {
            if (s == after) {
                found = true;
                break;
            }
            s = stops[s].next;
            if (s == p) break;
        }
    }
    if (found) {
        stops[a].next = stops[after].next;
        stops[after].next = a;
        if (makeFirst) markFirst(a, a);
        return;
    }
    // Dropped from the route: its ships go on with the next stop rather than name a free one.
    g_FleetManager.RelinkRouteStop(a, successor);
    PutOnFreeList(a);
    // The new head is read through p, because a's own link now belongs to the free list.
    if (a == head) head = stops[p].next;
}

// Marks the free stops, then those reachable from a ship, and frees the rest. The ships must be
// loaded before this runs, since a route that no ship names counts as unused.
void CRouteStore::FreeUnusedStops() {
    if (stopCount == 0) return;
    enum : uint8_t { kUnmarked = 0, kFree = 1, kUsed = 2 };
    std::vector<uint8_t> mark(stopCount, kUnmarked);
    {
        uint32_t steps = 0;
        for (uint16_t s = freeHead; s < stopCount && steps <= stopCount && mark[s] == kUnmarked;
             s = stops[s].next, ++steps)
            mark[s] = kFree;
    }
    for (uint16_t i = 0; i < g_FleetManager.shipCapacity; ++i) {
        uint16_t s = g_FleetManager.ships[i].routeStop;
        // Stopping at a marked stop ends the walk after one circuit, and at once for a second ship
        // on the same ring. It also keeps a ship that names a free stop from claiming it.
        while (s < stopCount && mark[s] == kUnmarked) {
            mark[s] = kUsed;
            s = stops[s].next;
        }
    }
    for (uint32_t i = 0; i < stopCount; ++i)
        if (mark[i] == kUnmarked) PutOnFreeList(static_cast<uint16_t>(i));
}

void CRouteStore::Save(ByteWriter& out) const {
    out.Put(freeHead);
    out.Put(stopCount);
    for (uint32_t i = 0; i < stopCount; ++i)
        stops[i].Save(out);
}

// Everything is read and checked in a local array and moved into the store only at the end, so a
// failure leaves the present pool in place.
bool CRouteStore::Load(ByteReader& in) {
    const uint16_t head = in.Read<uint16_t>();
    const uint16_t n = in.Read<uint16_t>();
    // The length is checked before memory is taken for the count: 2 stops need 440 bytes still in
    // the reader.
    if (!in.Ok() || in.Remaining() < static_cast<size_t>(n) * ROUTE_STOP_SIZE) {
        in.Fail();
        return false;
    }
    std::unique_ptr<AutoRouteStop[]> loaded;
    if (n) {
        loaded.reset(new (std::nothrow) AutoRouteStop[n]);
        if (!loaded) return false;
        for (uint32_t i = 0; i < n; ++i)
            loaded[i].Load(in);
        if (!in.Ok()) return false;
    }
    // A free list that runs into itself would hand out the same stop twice.
    if (n) {
        std::vector<bool> seen(n, false);
        // Any index of n or above ends the list, so a head outside the pool simply means that no
        // stop is free.
        for (uint16_t f = head; f < n; f = loaded[f].next) {
            if (seen[f]) {
                in.Fail();
                return false;
            }
            seen[f] = true;
        }
    }
    stops = std::move(loaded);
    stopCount = n;
    freeHead = head;
    return true;
}

// ---- Trading along the route ----

namespace {
constexpr uint32_t kTownBlockaded = 0x200;
constexpr uint32_t kTownBoycott = 0x400;
constexpr uint32_t kTownPirateAttack = 0x800;
constexpr uint32_t kTownFrozen = 0x4000000;
constexpr uint8_t kCogOrHulkBit = 0x2; // ship types 2 and 3
constexpr int32_t kBigCost = 16777216;

CTown* ValidTown(uint32_t town) {
    return town < g_World.GetTownCount() ? g_World.GetTown(town) : nullptr;
}

CMerchant* OwnerOf(const CShip& ship) {
    return g_World.GetMerchant(ship.owner);
}

// A ship of another type counts as well when its convoy's shipTypes has the bit, which closes
// river towns to it as a stop and as a home port.
bool HoldsCogOrHulk(const CShip& ship) {
    if (ship.type & kCogOrHulkBit) return true;
    const CConvoy* c = g_FleetManager.GetConvoy(ship.convoy);
    return c && (c->shipTypes & kCogOrHulkBit);
}

// The limit of 32 keeps the shift inside the mask; a town from 32 on, or a missing merchant, is
// never banned.
bool IsTradeBanned(const CMerchant* m, uint32_t town) {
    return m && town < 32 && (static_cast<uint32_t>(m->tradeBanMask) >> town & 1u);
}

// Rounds a positive amount down to whole trade units: 25 with a unit of 10 gives 20, and 9 gives
// 0, which the trading code treats as nothing to move.
int32_t TruncateToUnit(int32_t n, int32_t unit) {
    return n / unit * unit;
}

// The cost of a purchase after the captain's discount of h percent.
int32_t DiscountedCost(uint32_t good, const CTown& town, int32_t n, int32_t h) {
    const int32_t price = GetPurchasePrice(good, town, n);
    // Large prices are divided before the multiplication and lose the remainder: 16777250 at 90
    // percent gives 167772 * 90 = 15099480. Smaller ones are multiplied first, in 64 bits.
    if (price >= kBigCost) return price / 100 * h;
    return static_cast<int32_t>(static_cast<int64_t>(price) * h / 100);
}

void SellToTown(CShip& ship, CMerchant& m, CTown& town, uint32_t good, int32_t n) {
    // The revenue is taken before the town's stock rises, because the sale is priced against the
    // stock as it stands. The caller has already limited n to the cargo aboard.
    const int32_t revenue = g_priceTable.GetSaleRevenue(good, town, n);
    m.cash += revenue;
    ship.tradeBalance += revenue;
    m.RecordSale(town.index, good, revenue, n, false);
    town.goods.stock[good] += n;
    ship.cargo[good] -= n;
    ship.SetFlags(SHIPCHG_CARGO);
}

void Ask(const CShip& ship, uint8_t kind) {
    g_Session.RequestInterruption(ship.owner, 0, 0, ship.currentTown, kind, ship.GetIndex());
}

// routeStop is left untouched, so the ship still names its place on the route after the automation
// has ended.
void EndAutomation(CShip& ship, uint8_t kind) {
    ship.routeFlags = static_cast<uint8_t>(ship.routeFlags & ~(SHIPROUTE_ACTIVE | SHIPROUTE_SUSPENDED));
    ship.SetFlags(SHIPCHG_STOPPED);
    Ask(ship, kind);
}
} // namespace

// Tests the ship's current routeStop, so a caller trying other stops must set that field first.
// The town's state can refuse the stop outright; after that one order that could move goods is
// enough. Town prices, stocks and the owner's cash are not looked at, so a usable stop may still
// trade nothing.
bool CRouteStore::IsStopUsable(CShip& ship) const {
    const AutoRouteStop* s = GetStop(ship.routeStop);
    if (!s) return false;
    const CTown* t = ValidTown(s->town);
    if (!t) return false;
    if (t->flags & (kTownBlockaded | kTownBoycott | kTownPirateAttack | kTownFrozen)) return false;
    if (s->flags & ROUTESTOP_SKIP) return false;
    if ((t->flags & TOWN_RIVER) && HoldsCogOrHulk(ship)) return false;

    const CMerchant* m = OwnerOf(ship);
    const bool banned = IsTradeBanned(m, s->town);
    const CKontor* k = m ? g_World.GetOrCreateKontor(ship.owner, s->town, false) : nullptr;

    // A trade ban rules out selling to and buying from the town, but not moves between ship and
    // kontor.
    if (!banned)
        for (uint32_t g = 0; g < ROUTE_GOODS; ++g)
            if (s->price[g] > 0 && s->amount[g] > 0 && ship.cargo[g] > 0) return true;
    bool toLoad = false;
    if (k)
        for (uint32_t g = 0; g < ROUTE_GOODS; ++g) {
            if (s->price[g] != 0) continue;
            if (s->amount[g] < 0 && ship.cargo[g] > 0) return true;
            if (s->amount[g] > 0) toLoad = true;
        }
    // A positive result is free room in the hold. Loading and buying count as work only with room
    // left, whereas selling and unloading only needed cargo.
    if (ship.RecalcLoad() > 0) {
        if (toLoad) return true;
        if (banned) return false;
        for (uint32_t g = 0; g < ROUTE_GOODS; ++g)
            if (s->price[g] < 0 && s->amount[g] > 0) return true;
    }
    return false;
}

// Tries three kinds of target in turn: the next usable stop of the ring, the owner's home town,
// and the nearest Hanseatic town that is neither on a river nor frozen.
void CRouteStore::SendShipToNextStop(CShip& ship, uint16_t shipIndex) {
    uint8_t target = TOWN_NONE;
    const uint16_t start = ship.routeStop;
    if (start < stopCount) {
        for (uint32_t steps = 0; steps <= stopCount; ++steps) {
            const uint16_t n = stops[ship.routeStop].next;
            if (n >= stopCount) {
                ship.routeStop = start;
                break;
            }
            // The ship's own field is moved along because IsStopUsable reads it. If no stop is
            // usable, the full circle brings it back to start.
            ship.routeStop = n;
            // Back at the start, that stop is the last one tried (a ring of one included).
            if (IsStopUsable(ship)) {
                target = stops[n].town;
                break;
            }
            if (n == start) break;
        }
    }
    if (target == TOWN_NONE) {
        const CMerchant* m = OwnerOf(ship);
        const CTown* home = m ? ValidTown(m->homeTown) : nullptr;
        if (home && !(home->flags & (kTownBlockaded | kTownBoycott | kTownFrozen)) &&
            !((home->flags & TOWN_RIVER) && HoldsCogOrHulk(ship)))
            target = m->homeTown;
    }
    if (target == TOWN_NONE) {
        int64_t best = 0;
        for (uint32_t t = 0; t < g_World.GetTownCount(); ++t) {
            const CTown* town = g_World.GetTown(t);
            if (!(town->flags & TOWN_HANSEATIC) || (town->flags & (TOWN_RIVER | kTownFrozen))) continue;
            int16_t x, y;
            GetTownAnchor(t, x, y);
            const int64_t dx = x - ship.MapX(), dy = y - ship.MapY();
            const int64_t d = dx * dx + dy * dy;
            // Squared distances are enough for comparing, so no root is taken. On a tie the town
            // with the lower index stays.
            if (target == TOWN_NONE || d < best) {
                target = static_cast<uint8_t>(t);
                best = d;
            }
        }
    }
    ship.PlanRoute(target, ship.MapX(), ship.MapY(), shipIndex);
}

// Goes through the goods twice in the stop's own order, first selling and unloading, then buying
// and loading. The circuit letter lies between the two passes, so purchases made here count
// towards the next circuit.
void CRouteStore::TradeAtStop(CShip& ship, CKontor* kontor, bool report) {
    CMerchant* m = OwnerOf(ship);
    const AutoRouteStop* s = GetStop(ship.routeStop);
    if (!m || !s) return;
    CTown* town = ValidTown(s->town);
    if (!town || ship.currentTown != s->town) {
        Ask(ship, ROUTEASK_STOPPED);
        return;
    }
    const PersonRecord* captain = g_FleetManager.GetPerson(ship.captain);
    if (!captain) {
        // Clearing the flags ends the automation without a question to the owner;
        // RunAutoRouteInPort sees the cleared bit and leaves the ship in port.
        ship.routeFlags = 0;
        return;
    }
    const uint8_t t = s->town;
    const bool banned = IsTradeBanned(m, t);
    // Buying needs an open market unless the ship's owner is lord mayor here; selling needs only
    // that there is no ban.
    const bool buyingAllowed =
        !banned && ((town->buildingFlags & TB_MARKET_OPEN) || town->lordMayor == ship.owner);
    // Every full 43 points of skill take 2 percent off: a skill of 42 leaves 100, and 215 gives
    // 100 - 2 * 5 = 90.
    const int32_t h = 100 - 2 * (captain->skillB / 43);

    for (uint32_t i = 0; i < ROUTE_GOODS; ++i) {
        const uint32_t g = s->order[i];
        if (g >= ROUTE_GOODS) continue;
        const int32_t unit = RouteTradeUnit(g);
        if (s->price[g] > 0 && !banned) {
            // The stock at which the price sinks to the minimum, less the present stock, is what
            // the town still takes. If that stock is 500 and the town has 420, it takes 80, and an
            // order for 60 then sells at most 60.
            int32_t n = g_priceTable.GetStockAtSalePrice(g, *town, static_cast<float>(s->price[g])) -
                        town->goods.stock[g];
            if (n <= 0) continue;
            // Noted before n is cut to whole units, as afterwards it could not be told whether the
            // town or the order set the limit.
            const bool townBinds = n <= s->amount[g] && n <= ship.cargo[g];
            n = TruncateToUnit(std::min({n, s->amount[g], ship.cargo[g]}), unit);
            if (n > 0) SellToTown(ship, *m, *town, g, n);
            // The town's price stopped the sale inside a trade unit: one more unit goes when
            // it still fetches more than the minimum.
            if (townBinds && ship.cargo[g] >= unit &&
                g_priceTable.GetSaleRevenue(g, *town, unit) > s->price[g])
                SellToTown(ship, *m, *town, g, unit);
        } else if (s->price[g] == 0 && s->amount[g] < 0 && kontor) {
            // The amount is negative for unloading, so it is negated before the comparison with
            // the cargo. The ship's average price goes along with the goods into the kontor.
            const int32_t n = TruncateToUnit(std::min(-s->amount[g], ship.cargo[g]), unit);
            if (n <= 0) continue;
            ship.cargo[g] -= n;
            ship.SetFlags(SHIPCHG_CARGO);
            kontor->AddStock(g, n, ship.avgPrice[g]);
        }
    }

    if (report && (s->flags & ROUTESTOP_FIRST) && !g_FleetManager.GetConvoy(ship.convoy)) {
        PlayerMessage letter;
        letter.type = BRIEFSINN_MELDUNG_AUTOHANDEL;
        letter.subject = t;
        letter.SetU16(8, ship.nameIndex);
        // The first name sits in the high byte and the family name in the low one: 3 and 7 give
        // 775.
        letter.SetU16(10, static_cast<uint16_t>(captain->firstName * 256 + captain->familyName));
        letter.SetU32(12, static_cast<uint32_t>(ship.tradeBalance));
        g_MessageQueue.Post(ship.owner, letter);
        // Reset only after the letter has copied the balance, so the next circuit starts from
        // zero.
        ship.tradeBalance = 0;
    }

    // Measured after the first pass so that the space it freed can be used. An overloaded ship has
    // room 0, and the loop below lowers the figure itself with each purchase or loading.
    int32_t room = std::max(0, ship.RecalcLoad());
    for (uint32_t i = 0; i < ROUTE_GOODS; ++i) {
        const uint32_t g = s->order[i];
        if (g >= ROUTE_GOODS) continue;
        const int32_t unit = RouteTradeUnit(g);
        if (s->price[g] < 0 && buyingAllowed) {
            // A price of -400 means a limit of 400. INT32_MIN has no positive counterpart in 32
            // bits, so it becomes the highest limit instead.
            const int32_t limit = s->price[g] == INT32_MIN ? INT32_MAX : -s->price[g];
            int32_t n = town->goods.stock[g] -
                        GetStockAtPurchasePrice(g, *town, static_cast<float>(limit), captain->skillB);
            n = std::min({n, s->amount[g], room});
            if (n <= 0) continue;
            n = TruncateToUnit(n, unit);
            if (n <= 0) continue;
            int32_t cost = DiscountedCost(g, *town, n, h);
            if (m->cash < cost) {
                if (m->cash <= 0) continue;
                // Scales the amount to the purse: with 500 in cash, 80 units costing 800 become
                // 50, or 40 in trade units of 20. The product is formed in 64 bits because cash
                // times amount can exceed 32.
                n = TruncateToUnit(static_cast<int32_t>(static_cast<int64_t>(m->cash) * n / cost), unit);
                cost = n > 0 ? DiscountedCost(g, *town, n, h) : 0;
                // The proportion is taken at the larger amount's average price; never spend
                // beyond the purse.
                while (n > 0 && cost > m->cash) {
                    n -= unit;
                    cost = n > 0 ? DiscountedCost(g, *town, n, h) : 0;
                }
            }
            if (n <= 0) continue;
            town->goods.stock[g] = std::max(0, town->goods.stock[g] - n);
            ship.AddCargoForCost(static_cast<uint8_t>(g), n, cost);
            m->cash -= cost;
            ship.tradeBalance -= cost;
            m->RecordPurchase(t, g, cost, n, false);
            room -= n;
        } else if (s->price[g] == 0 && s->amount[g] > 0 && kontor) {
            // Loading from the kontor has no price limit and costs no cash; only the order, the
            // sellable stock and the room bound it.
            const int32_t n =
                TruncateToUnit(std::min({s->amount[g], kontor->GetSellableStock(g), room}), unit);
            if (n <= 0) continue;
            kontor->goods.stock[g] -= n;
            ship.AddCargoAtUnitPrice(static_cast<uint8_t>(g), n, kontor->averagePrice[g]);
            room -= n;
        }
    }

    // Comes after both passes, so the last stop is still traded in full.
    if (s->flags & ROUTESTOP_END)
        ship.routeFlags = static_cast<uint8_t>(ship.routeFlags & ~(SHIPROUTE_ACTIVE | SHIPROUTE_SUSPENDED));
    if (ship.changeMarks & SHIPCHG_CARGO) ship.RecalcLoad();
}

void CShip::RunAutoRouteInPort(uint16_t index) {
    CRouteStore& store = g_RouteStore;
    if (owner < g_World.merchantCount) g_World.knowledge.RefreshPlayerKnowledge(currentTown, owner);

    // Drops stops whose town is not valid until a good one is reached. The ship moves on before
    // RemoveStop frees the old record, and a stop alone in its ring leaves it with none.
    for (uint32_t steps = 0; steps <= store.stopCount; ++steps) {
        const AutoRouteStop* s = store.GetStop(routeStop);
        if (!s || ValidTown(s->town)) break;
        const uint16_t old = routeStop;
        const uint16_t next = s->next == old ? ROUTE_STOP_NONE : s->next;
        routeStop = next;
        g_FleetManager.RelinkRouteStop(old, next);
        store.RemoveStop(old);
    }
    const AutoRouteStop* stop = store.GetStop(routeStop);
    if (!stop || !ValidTown(stop->town)) {
        EndAutomation(*this, ROUTEASK_STOPPED);
        return;
    }
    if (stop->town != currentTown) {
        destinationTown = stop->town;
        lastTown = currentTown;
        state = SHIP_LEAVING;
        return;
    }

    CTown* town = g_World.GetTown(currentTown);
    if (stop->flags & ROUTESTOP_REPAIR) {
        if (town->buildingFlags & TB_REPAIR_DOCK) {
            // True below 90 percent of full condition: with a maximum of 1000, 899 passes and 900
            // does not. If the repair starts, the ship does not trade in this call.
            if (int64_t{9} * maxCondition > int64_t{10} * condition && town->StartShipRepair(index)) return;
        } else {
            // The mark is cleared in the shared stop, so it is gone for every ship on this route.
            store.stops[routeStop].flags = static_cast<uint8_t>(stop->flags & ~ROUTESTOP_REPAIR);
        }
    }
    // A ship that waited at this stop trades here again; only an arrival reports a circuit.
    const bool arrived = lastTown != currentTown;
    lastTown = currentTown;
    store.TradeAtStop(*this, g_World.GetOrCreateKontor(owner, currentTown, false), arrived);

    state = SHIP_WAITING;
    // Low morale lengthens the stay: 300 adds 980 ticks, while 512 or more sets a plain 64. The
    // wait uses the morale from before the correction below.
    if (morale < 512)
        stateCounter = static_cast<uint16_t>(stateCounter + 1280 - morale);
    else
        stateCounter = 64;
    // The signed high byte is below 1 for a morale under 256, negative values included. The low
    // byte is kept and 256 set above it, so 40 becomes 296.
    if (static_cast<int8_t>(static_cast<uint16_t>(morale) >> 8) < 1)
        morale = static_cast<int16_t>((static_cast<uint16_t>(morale) & 0xFF) | 0x100);

    // Trading ended the automation (no captain, or the stop said so): the ship stays here.
    if (!(routeFlags & SHIPROUTE_ACTIVE)) return;

    if (!CanSail()) {
        uint8_t reason = ROUTEASK_STOPPED;
        if (condition < maxCondition / 10)
            reason = ROUTEASK_CONDITION;
        else if (crew < g_ShipMinCrew[type & 3])
            reason = ROUTEASK_CREW;
        EndAutomation(*this, reason);
        return;
    }

    const uint16_t start = routeStop;
    const uint16_t next = store.NextStopWithWork(start, [&](uint16_t stop) {
        // IsStopUsable reads the ship's field, so each candidate is written there first. The
        // assignment after the search replaces whatever the last trial left behind.
        routeStop = stop;
        return store.IsStopUsable(*this);
    });
    routeStop = next == ROUTE_STOP_NONE ? start : next;
    if (next == ROUTE_STOP_NONE) {
        EndAutomation(*this, ROUTEASK_NO_STOP_USABLE);
    } else if (next == start) {
        // No other stop has work but this one still does, so the ship stays to trade again. A
        // longer wait for morale is kept: 64 rises to 256, 980 stays.
        stateCounter = std::max<uint16_t>(stateCounter, kRouteRetryWait);
    } else {
        destinationTown = store.stops[next].town;
        PlanRoute(destinationTown, 0, 0, index);
    }
}
