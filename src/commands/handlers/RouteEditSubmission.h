#pragma once
// The route editor hands a finished copy of a ship's trade route to the session; at the end of
// each lockstep step the copy becomes game commands, so every machine of a network game edits
// the route alike. A local game writes the copy straight into the route store.
#include <cstdint>
#include <vector>

#include "fleet/AutoRoute.h"

class CSession;

constexpr uint32_t ROUTE_EDIT_NO_SHIP = 0xFFFF;
// Steps a network edit waits for its route-create command to come back through the stream
// before it gives up (a create the route store could not carry out never arrives).
constexpr uint32_t ROUTE_EDIT_CREATE_WAIT_STEPS = 256;

// The pending edit: the stops in route order (the first whose `next` is 0 is the last one; a
// stop with town 255 is dropped) and the ship whose route they replace. The stop's `price`
// array is the first per-good word, `amount` the second.
struct PendingRouteEdit {
    std::vector<AutoRouteStop> stops;
    uint32_t ship = ROUTE_EDIT_NO_SHIP;
    // Set once the route-create command has been posted for this edit.
    bool createPosted = false;
    uint32_t waitedSteps = 0;

    bool IsPending() const { return !stops.empty(); }
    void Set(const AutoRouteStop* first, uint32_t count, uint32_t shipIndex);
    // Frees the buffer; the ship stays recorded.
    void FreeBuffer();
};

// Turns the pending edit into commands (network game) or writes it (local game).
void SubmitRouteEdit(PendingRouteEdit& edit, CSession& session);
