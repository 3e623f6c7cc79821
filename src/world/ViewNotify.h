#pragma once
// What the simulation tells the windows. The simulation never calls a window: where a change
// must reach the screen (a building placed, a ship gone, the lobby roster changed) it calls
// this one interface. The hub installs its implementation at start-up; headless programs and
// tests keep the default, which does nothing. No notice may change shared state: every
// machine computes the same world whether or not it shows it.
#include <cstdint>

inline constexpr uint8_t kNoShownTown = 0xFF;

class CViewNotify {
public:
    virtual ~CViewNotify() = default;

    // ---- The town view ----
    // The town the town view shows (128 and above: a battle place), kNoShownTown for none. The
    // simulation tells the view of building changes only for this town.
    virtual uint8_t ShownTown() const { return kNoShownTown; }
    // A building (or road piece, wall piece, gate) of the shown town took its look.
    virtual void ShownBuildingPlaced(uint32_t x, uint32_t y, uint32_t kind, int32_t value, uint32_t owner) {
        (void)x, (void)y, (void)kind, (void)value, (void)owner;
    }
    // A construction of the shown town advanced to `done` of `total` work.
    virtual void ShownBuildingProgress(uint32_t x, uint32_t y, int32_t done, int32_t total) {
        (void)x, (void)y, (void)done, (void)total;
    }
    // The ground of the shown town changed (roads laid): the view draws it again.
    virtual void ShownTownChanged() {}

    // ---- The harbour of the shown town ----
    // Once per game tick.
    virtual void HarbourTick() {}
    // The ship (or its convoy) sails out of, into, or is moored in its town's harbour.
    virtual void ShipSailsOut(uint16_t ship, uint8_t mode) { (void)ship, (void)mode; }
    virtual void ShipSailsIn(uint16_t ship) { (void)ship; }
    virtual void ShipAnchored(uint16_t ship) { (void)ship; }

    // ---- Ships, the sea chart and the ship windows ----
    // The ship left its owner or the world: the ship list and the ship side menu let go of it.
    virtual void ShipRemoved(uint16_t ship) { (void)ship; }
    // The ship's state changed: the ship list refreshes its row.
    virtual void ShipStateChanged(uint16_t ship, uint32_t state) { (void)ship, (void)state; }
    // A route the navigation map drew for a ship is no longer valid.
    virtual void ShipRouteDropped(uint16_t ship) { (void)ship; }
    // Something the navigation map shows changed.
    virtual void SeaViewChanged() {}
    // The merchant's explored part of the sea grew.
    virtual void ExplorationChanged(uint32_t merchant) { (void)merchant; }

    // ---- The lobby ----
    virtual void LobbySlotChanged(uint32_t slot) { (void)slot; }
    // The local player's own slot took its first data.
    virtual void LobbyPlayerPanelChanged() {}
    // Readiness or open places changed: the host's start may change.
    virtual void LobbyRosterChanged() {}
    // A chat line was added; `droppedOldest` when the oldest line went to make room.
    virtual void LobbyChatLineAdded(bool droppedOldest) { (void)droppedOldest; }
    // This machine's place is gone: the lobby is left, after the message of the network result
    // code when the code is not negative.
    virtual void LobbyLeft(int32_t errorCode) { (void)errorCode; }
    // The network game starts on this machine (the host's start message arrived).
    virtual void NetworkGameStarted() {}

    // ---- The game ----
    // The machines' game states differ: the open parchments close.
    virtual void GameOutOfStep() {}
};

// The installed interface, or the default that does nothing.
CViewNotify& ViewNotify();
// Installs the windows' implementation; nullptr goes back to the default.
void SetViewNotify(CViewNotify* notify);
