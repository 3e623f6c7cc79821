// The auction commands check their indices and hand the item to the event queue, which applies
// the rules of the guild (owner, kontor town, ship state) before anything changes.
#include "commands/handlers/AuctionCommands.h"

#include "commands/handlers/HandlerSupport.h"
#include "events/EventQueue.h"
#include "fleet/FleetManager.h"
#include "world/Merchant.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
// A town under siege lets its merchants deal only in what stands inside the wall.
constexpr uint32_t kTownFlagInsideWallOnly = TOWN_BESIEGED_LAND;
// A ship that works an automatic route.
constexpr uint8_t kRouteActive = 0x1;
} // namespace

// 40: A town, B merchant, C cell x, D cell y.
void ExecuteHouseToAuction(GameCommand& c) {
    const uint32_t merchant = c.params[1];
    const uint32_t x = c.params[2];
    const uint32_t y = c.params[3];
    CTown* town = handlers::TownAt(c.params[0]);
    if (!town || !handlers::MerchantAt(merchant)) return;
    CKontor* kontor = g_World.GetOrCreateKontor(merchant, town->index, false);
    if (!kontor) return;
    if ((town->flags & kTownFlagInsideWallOnly) && !town->plotMap.IsInsideWall(x, y)) return;
    const handlers::BuildingHit hit = handlers::FindMerchantBuildingAt(*town, *kontor, merchant, x, y);
    if (!hit.link) {
        kontor->RecountBuildings();
        return;
    }
    g_EventQueue.AuctionHouse(town->index, hit.entry);
}

// 54: A ship.
void ExecuteShipToAuction(GameCommand& c) {
    // The guild takes a ship of its own members only, lying idle in its port outside a convoy
    // and off any automatic route, as the guild screen offers them.
    const CShip* s = c.params[0] < g_FleetManager.shipCapacity ? &g_FleetManager.ships[c.params[0]] : nullptr;
    if (!s) return;
    const CMerchant* owner = handlers::MerchantAt(s->owner);
    if (!owner || !owner->IsResidentIn(s->currentTown)) return;
    if ((s->state != SHIP_IDLE && s->state != SHIP_WAITING) || (s->routeFlags & kRouteActive)) return;
    g_EventQueue.AuctionShip(c.params[0]);
}

// 60: byte 4 town, u16 at 8 building entry.
void ExecuteScheduleHouseAuction(GameCommand& c) {
    g_EventQueue.AuctionHouse(c.GetByte(4), c.GetU16(8));
}

GameCommand MakeShipToAuctionCommand(uint32_t ship) {
    return command_detail::Make(CMD_SHIP_AUCTION_OFFER, ship);
}

GameCommand MakeScheduleHouseAuctionCommand(uint8_t town, uint16_t entry) {
    GameCommand c = command_detail::Make(CMD_SCHEDULE_HOUSE_AUCTION);
    c.SetByte(4, town);
    c.SetU16(8, entry);
    return c;
}
