#pragma once
// The saved bytes of the simulation's singletons, so that a test can show a refused command
// changed nothing anywhere.
#include <cstdint>
#include <vector>

#include "commands/ByteStream.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetManager.h"
#include "world/World.h"

// The world, the fleet, the route stops (when asked), the event queue and the letters.
inline std::vector<uint8_t> SimulationBytes(bool withRouteStops = true) {
    ByteWriter out;
    g_World.Save(out);
    g_FleetManager.Save(out);
    if (withRouteStops) g_RouteStore.Save(out);
    g_EventQueue.Save(out);
    g_MessageQueue.Save(out);
    return out.Data();
}
