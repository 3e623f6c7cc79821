#pragma once
// Automatic trade routes: one pool of route stops shared by all routes. A route is a ring of
// stops chained through `next`; a ship names its current stop by index. Free stops chain
// through the same link. The pool is saved as its own section of the game state, and a ring
// can be written to and read from a route file of its own.
#include <cstddef>
#include <cstdint>
#include <memory>

class ByteWriter;
class ByteReader;
class CKontor;
struct CShip;

constexpr uint32_t ROUTE_STOP_SIZE = 220;
constexpr uint16_t ROUTE_STOP_NONE = 0xFFFF;
constexpr uint16_t ROUTE_STOP_GROWTH = 150;
// 0xFFFF names no stop, so the pool never holds more records than this.
constexpr uint16_t ROUTE_STOP_MAX = 0xFFFF;
// Ticks a ship or convoy on a route waits at a stop before it tries the stop's trade again.
constexpr uint16_t kRouteRetryWait = 256;
constexpr uint8_t ROUTE_TOWN_UNUSED = 255;
constexpr uint32_t ROUTE_GOODS = 24;

// Stop flags.
enum RouteStopFlag : uint8_t {
    ROUTESTOP_REPAIR = 0x01, // repair here below 90 % condition
    ROUTESTOP_END = 0x02,    // end the automation after trading here
    ROUTESTOP_FIRST = 0x04,  // first stop of the ring: a circuit is reported here
    ROUTESTOP_SKIP = 0x08,
};

// The ship's `routeFlags` bits of the automation.
enum ShipRouteFlag : uint8_t {
    SHIPROUTE_ACTIVE = 0x01,
    SHIPROUTE_SUSPENDED = 0x02, // in the shipyard
};

// Interruption kinds a route raises for the ship's owner.
enum RouteInterruption : uint8_t {
    ROUTEASK_STOPPED = 0,
    ROUTEASK_CONDITION = 35,
    ROUTEASK_NO_STOP_USABLE = 36,
    ROUTEASK_CREW = 40,
};

// One stop of a route. The layout is the same in memory, in the save and in route files.
struct AutoRouteStop {
    uint16_t next;
    uint8_t town;
    uint8_t flags;
    uint8_t order[ROUTE_GOODS]; // goods in the order they are handled; 24 and above ignored
    // Per trade unit: > 0 sell while the town pays more than this, < 0 buy while it asks at most
    // the negated value, 0 move between ship and kontor.
    int32_t price[ROUTE_GOODS];
    // Most internal units to sell or buy; for a kontor move > 0 load, < 0 unload.
    int32_t amount[ROUTE_GOODS];

    void Save(ByteWriter& out) const;
    void Load(ByteReader& in);
};
static_assert(sizeof(AutoRouteStop) == ROUTE_STOP_SIZE);

// Internal units of one trade unit of a good at a route stop: a load for load goods, a barrel
// for the rest, the weapons included.
int32_t RouteTradeUnit(uint32_t good);

class CRouteStore {
public:
    CRouteStore() = default;
    CRouteStore(const CRouteStore&) = delete;
    CRouteStore& operator=(const CRouteStore&) = delete;

    // Drops every stop (a new game).
    void Free();
    void Reset() { Free(); }

    AutoRouteStop* GetStop(uint16_t stop) { return stop < stopCount ? &stops[stop] : nullptr; }
    const AutoRouteStop* GetStop(uint16_t stop) const { return stop < stopCount ? &stops[stop] : nullptr; }
    // Whether the stop is on the free list.
    bool IsFree(uint16_t stop) const;
    // Stops in the ring of the stop; 0 for no stop or a chain that does not close.
    uint32_t CountRing(uint16_t stop) const;

    // A fresh stop, a ring of its own; ROUTE_STOP_NONE when the pool cannot grow.
    uint16_t AllocStop();
    // Returns the whole ring of the stop to the free list; with detach the ships naming one of
    // its stops first lose their stop.
    void FreeRoute(uint16_t stop, bool detach);
    // Cuts the stop out of its ring; ships naming it move on to its successor.
    void RemoveStop(uint16_t stop);
    // The route editor: moves `stop` behind `after` in the ring of `head`.
    void MoveStop(uint16_t& head, uint16_t stop, uint16_t after, bool makeFirst);

    // Whether the ship should call at its current stop.
    bool IsStopUsable(CShip& ship) const;
    // Where a ship (or convoy) on a route goes after trading at `start`: the first stop after it
    // round the ring that `hasWork` takes. When the walk comes back with no other stop taken but
    // `start` still has work (a purchase whose price has not come down yet), the answer is
    // `start`: the ship waits there and trades again rather than leaving the route.
    // ROUTE_STOP_NONE when no stop has work or the chain does not close.
    template <typename HasWork> uint16_t NextStopWithWork(uint16_t start, HasWork hasWork) const {
        uint16_t at = start;
        for (uint32_t steps = 0; steps <= stopCount && at < stopCount; ++steps) {
            const uint16_t n = stops[at].next;
            if (n >= stopCount) return ROUTE_STOP_NONE;
            if (n == start) return hasWork(start) ? start : ROUTE_STOP_NONE;
            if (hasWork(n)) return n;
            at = n;
        }
        return ROUTE_STOP_NONE;
    }
    // Moves the ship on to its next usable stop, or home, and plans the route there.
    void SendShipToNextStop(CShip& ship, uint16_t shipIndex);
    // Carries out the orders of the ship's stop in the town it lies in. The first stop of the
    // ring reports the circuit's balance, unless `report` is false (the ship trades there again
    // after waiting, before any circuit was made).
    void TradeAtStop(CShip& ship, CKontor* kontor, bool report = true);

    // After loading: every stop no ship's ring holds goes back to the free list.
    void FreeUnusedStops();

    // The route section of the game state.
    size_t GetSaveSize() const { return static_cast<size_t>(stopCount) * ROUTE_STOP_SIZE + 4; }
    void Save(ByteWriter& out) const;
    // False on a short section; the store is then unchanged.
    bool Load(ByteReader& in);

    // Route files (RouteFile.cpp). The name is checked first: see IsValidRouteName.
    bool SaveRouteFile(uint16_t stop, const char* name) const;
    // The stops of the file relinked as a ring 0 -> 1 -> ... -> 0; null (count 0) when the
    // name is refused or the file is missing or damaged.
    std::unique_ptr<AutoRouteStop[]> LoadRouteFile(const char* name, uint16_t& count) const;

    uint16_t freeHead = 0;
    uint16_t stopCount = 0;
    std::unique_ptr<AutoRouteStop[]> stops;

private:
    bool Grow();
    void PutOnFreeList(uint16_t stop);
    // The stop whose `next` is `stop`, walking its chain; ROUTE_STOP_NONE when the chain does
    // not come back to it.
    uint16_t FindPredecessor(uint16_t stop) const;
};

extern CRouteStore g_RouteStore;
