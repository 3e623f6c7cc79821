#pragma once
// The harbour traffic of the town that the town view shows: ships sail in along the town map's
// harbour routes to their berths, lie at anchor and sail out again. The fleet decides; the
// scene only mirrors each ship's harbour state and counter, frame by frame, in ship actors
// whose slot is the route they use. It also answers the wind at the shown town.
#include <array>
#include <cstdint>
#include <vector>

#include "seabattle/ShipScene.h"

class CShipActor;

constexpr uint32_t HARBOUR_SLOTS = 255;
constexpr uint32_t HARBOUR_ROUTE_POINTS = 8;
constexpr uint16_t HARBOUR_NO_TOWN = 255;

// Harbour states of an actor (its flags byte).
enum HarbourState : uint8_t {
    HARBOUR_ANCHORED = 0,
    HARBOUR_SAILING_IN = 1,
    HARBOUR_SAILING_OUT = 8,
    HARBOUR_HELD_OUT = 24,
    HARBOUR_REMOVE = 17,
};

// What the scene needs of the town view: the harbour routes of the shown map, its sounds and
// the ship figures. Headless, nothing is shown and the routes are what a test gives.
class CHarbourView {
public:
    virtual ~CHarbourView() = default;
    using Route = std::vector<std::array<int32_t, 2>>;
    virtual std::vector<Route> HarbourRoutes() const { return {}; }
    // Offset 0: departure, 1: arrival.
    virtual void PlayShipSound(int32_t x, int32_t y, int32_t offset) { (void)x, (void)y, (void)offset; }
    virtual void RemoveShipFigure(CShipActor& actor) { (void)actor; }
    virtual bool ShowsTown(uint16_t town) const {
        (void)town;
        return false;
    }
};

class CHarbourScene : public CShipScene {
public:
    CHarbourScene();
    ~CHarbourScene() override;

    void Reset();
    void SetTown(uint16_t town, uint8_t keepFigures);
    void SailShipIn(uint16_t ship);
    void SailShipOut(uint16_t ship, uint8_t create);
    void AnchorShip(uint16_t ship);
    void Tick();
    void UpdateFrame();
    void GetWind(uint8_t& direction, uint8_t& strength) override;

    uint16_t AddActor(uint16_t ship);
    void MoveActor(uint8_t slot);
    void FollowRoute(uint8_t slot, int32_t distance, bool outward);

    // The view the scene works with; null: a silent stand-in.
    void SetView(CHarbourView* view) { m_view = view ? view : &m_silent; }
    CHarbourView& View() const { return *m_view; }
    // Harbour routes of the shown town (2..7 points each; others are left out).
    uint32_t RouteCount() const { return static_cast<uint32_t>(m_routes.size()); }
    const CHarbourView::Route& GetRoute(uint32_t r) const { return m_routes[r]; }
    // The harbour state and counter the fleet gives the ship (its convoy's for a member).
    static bool FleetHarbourState(uint16_t ship, uint16_t& state, uint16_t& counter);

    uint16_t town = HARBOUR_NO_TOWN;
    void* coachChain = nullptr;
    uint32_t lastTickTime = 0;
    uint16_t progress[HARBOUR_SLOTS] = {};
    int16_t routeX[HARBOUR_SLOTS][HARBOUR_ROUTE_POINTS] = {};
    int16_t routeY[HARBOUR_SLOTS][HARBOUR_ROUTE_POINTS] = {};
    uint8_t pointKind[HARBOUR_SLOTS][HARBOUR_ROUTE_POINTS] = {};
    uint8_t pointCount[HARBOUR_SLOTS] = {};
    std::vector<int32_t> routeLength;
    uint16_t shipOfSlot[40][HARBOUR_SLOTS] = {};
    uint32_t windTick = 0;
    uint8_t windDirection = 0;
    uint8_t windStrength = 4;
    // The configuration's "ORLOGONLY": of a private convoy only the leader is shown.
    uint8_t orlogOnly = 0;
    // Milliseconds of a game tick at the running speed.
    uint32_t MillisPerTick() const;

private:
    void CopyRoute(uint16_t slot);
    // A ship, or every ship of its convoy, takes the course in or out of the shown harbour; a ship
    // without a berth gets one when `create` says so, and one leaving its berth is heard.
    void SailShips(uint16_t ship, uint8_t course, uint8_t create);
    // A berth's progress along its route follows the fleet's harbour counter.
    void TakeFleetProgress(uint16_t slot, uint16_t ship);
    bool ExcludedByOrlog(uint16_t ship) const;
    void ForgetSlots();

    std::vector<CHarbourView::Route> m_routes;
    CHarbourView m_silent;
    CHarbourView* m_view = &m_silent;
};

extern CHarbourScene g_HarbourScene;
