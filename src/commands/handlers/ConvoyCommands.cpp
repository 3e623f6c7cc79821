// The convoy commands. Each handler checks every index and state it relies on before it
// changes anything, so a refused command leaves the world as it was on every machine.
#include "commands/handlers/ConvoyCommands.h"

#include <algorithm>

#include "commands/handlers/HandlerSupport.h"
#include "commands/CommandExecutor.h"
#include "fleet/FleetManager.h"
#include "world/ExpeditionTrade.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"

using handlers::Fleet;
using handlers::ForEachConvoyMember;
using handlers::IsTown;
using handlers::MerchantAt;

namespace {
// Convoy states of a record on the free list, or never used.
constexpr uint16_t kConvoyFree = 255;
constexpr uint16_t kConvoyNeverUsed = 0xFFFF;
// A convoy ordered to stay waits at most this long.
constexpr uint32_t kMaxDelay = 0xFFFF;

// Days to a harbour step in ticks, held at what the 16-bit counters can take.
uint16_t DaysToTicks(uint32_t days) {
    const uint64_t ticks = static_cast<uint64_t>(days) * TICKS_PER_DAY;
    return static_cast<uint16_t>(std::min<uint64_t>(ticks, kMaxDelay));
}

// Runs the ship sail order on the record as it stands now (A ship, B town, C x, D y).
void RunSailOrder(GameCommand& command) {
    command.type = CMD_SAIL_SHIP;
    if (CommandHandler sail = GetCommandHandler(CMD_SAIL_SHIP)) sail(command);
}

// A convoy whose leader is a live ship; in port (state below 15) the leader must be fit to sail.
bool ConvoyMaySail(const CConvoy& c) {
    if (!IsLiveShip(c.leader)) return false;
    return c.state >= SHIP_AT_SEA || Fleet().ships[c.leader].CanSail();
}
} // namespace

bool IsLiveConvoy(uint32_t convoy) {
    if (convoy >= Fleet().convoyCapacity) return false;
    const uint16_t state = Fleet().convoys[convoy].state;
    return state != kConvoyFree && state != kConvoyNeverUsed;
}

bool IsLiveShip(uint32_t ship) {
    return ship < Fleet().shipCapacity && Fleet().ships[ship].state != SHIP_FREE;
}

void ExecuteFormConvoy(GameCommand& command) {
    const uint32_t ship = command.params[0];
    if (!IsLiveShip(ship)) return;
    // The fleet makes the remaining checks (fit to lead, lying in a town, in no convoy yet).
    const uint32_t days = std::min<uint32_t>(command.params[2], kMaxDelay);
    Fleet().LaunchShip(static_cast<uint16_t>(ship), command.params[1] != 0, static_cast<uint16_t>(days),
                       command.GetByte(16));
}

void ExecuteDissolveConvoy(GameCommand& command) {
    const uint32_t convoy = command.params[0];
    if (!IsLiveConvoy(convoy)) return;
    const uint16_t town = Fleet().convoys[convoy].town;
    Fleet().DissolveConvoy(static_cast<uint16_t>(convoy));
    ViewNotify().HarbourConvoysChanged(town);
}

void ExecuteLeaveConvoy(GameCommand& command) {
    const uint32_t ship = command.params[0];
    if (!IsLiveShip(ship)) return;
    const uint16_t convoy = Fleet().ships[ship].convoy;
    if (!IsLiveConvoy(convoy)) return;
    const uint16_t town = Fleet().convoys[convoy].town;
    if (Fleet().convoys[convoy].leader == ship)
        Fleet().DissolveConvoy(convoy);
    else
        Fleet().RemoveShipFromConvoy(static_cast<uint16_t>(ship));
    ViewNotify().HarbourConvoysChanged(town);
}

void ExecuteJoinConvoy(GameCommand& command) {
    const uint32_t joiner = command.params[0];
    const uint32_t member = command.params[1];
    if (!IsLiveShip(joiner) || !IsLiveShip(member)) return;
    Fleet().AddShipToConvoyOf(static_cast<uint16_t>(member), static_cast<uint16_t>(joiner));
}

void ExecuteSailConvoy(GameCommand& command) {
    const uint16_t convoy = command.GetU16(4);
    const uint16_t delay = command.GetU16(6);
    if (!IsLiveConvoy(convoy)) return;
    // The order never shortens a wait the convoy already has; the sail order clears it.
    const uint16_t waiting = Fleet().convoys[convoy].stateCounter;
    command.params[0] = Fleet().convoys[convoy].leader;
    RunSailOrder(command);
    // The sail order may have freed the record (a leader sailing alone breaks the convoy up).
    if (IsLiveConvoy(convoy)) Fleet().convoys[convoy].stateCounter = std::max(delay, waiting);
}

void ExecuteRepairConvoy(GameCommand& command) {
    const uint32_t convoy = command.params[0];
    if (!IsLiveConvoy(convoy)) return;
    CConvoy& c = Fleet().convoys[convoy];
    if (!IsTown(c.town) || c.state >= SHIP_TO_SHIPYARD || !IsLiveShip(c.firstShip)) return;
    CTown& town = *g_World.GetTown(c.town);
    const int32_t cost = std::max(0, town.GetConvoyRepairCost(c.firstShip));
    CMerchant* payer = MerchantAt(Fleet().ships[c.firstShip].owner);
    // The owner pays the whole repair up front or the yard does not take the convoy.
    if (payer && payer->cash < cost) return;

    c.state = SHIP_TO_SHIPYARD;
    int64_t damage = 0;
    ForEachConvoyMember(c, [&](CShip& s) { damage += static_cast<int64_t>(s.maxCondition) - s.condition; });
    if (payer) {
        payer->cash -= cost;
        payer->totalRepairs += cost;
        payer->AddReputation(c.town, static_cast<float>(damage));
    }
}

void ExecuteStartExpedition(GameCommand& command) {
    const int32_t money = static_cast<int32_t>(command.params[0]);
    const uint16_t convoy = command.GetU16(8);
    const uint16_t stage = command.GetU16(10);
    const uint8_t countdown = command.GetByte(12);
    // The stake is paid into the convoy; a negative one would pay the owner instead.
    if (money < 0 || !IsLiveConvoy(convoy) || stage > EXPEDITION_CONTRACTS) return;
    if (!ConvoyMaySail(Fleet().convoys[convoy])) return;

    command.params[0] = Fleet().convoys[convoy].leader;
    command.params[1] = TOWN_NONE;
    command.params[2] = static_cast<uint32_t>(EXPEDITION_EXIT_X);
    command.params[3] = static_cast<uint32_t>(EXPEDITION_EXIT_Y);
    RunSailOrder(command);

    // The expedition fields follow the sail order whatever it did, as long as the record lives.
    if (!IsLiveConvoy(convoy)) return;
    CConvoy& c = Fleet().convoys[convoy];
    c.expeditionIndex = stage;
    std::fill(std::begin(c.expeditionData), std::end(c.expeditionData), uint8_t{0xFF});
    std::fill(std::begin(c.expeditionState), std::end(c.expeditionState), uint8_t{0});
    int32_t taken = 0;
    if (CMerchant* owner = MerchantAt(c.owner); owner && owner->cash > 0) {
        taken = std::min(money, owner->cash);
        owner->cash -= taken;
    }
    g_World.graceDays = std::max(g_World.graceDays, countdown);
    const int64_t stake = static_cast<int64_t>(c.expeditionStake) + taken;
    c.expeditionStake = static_cast<int32_t>(std::min<int64_t>(stake, INT32_MAX));
}

void ExecuteExpeditionWaypoint(GameCommand& command) {
    const uint16_t convoy = command.GetU16(4);
    const uint16_t slot = command.GetU16(6);
    // The orders byte holds the two buy choices of the goal, nothing more.
    if (!IsLiveConvoy(convoy) || slot >= EXPEDITION_WAYPOINTS || command.GetByte(12) > 3) return;
    CConvoy& c = Fleet().convoys[convoy];
    if (!ConvoyMaySail(c)) return;
    // Each waypoint is x then y, 16 bits each, low byte first.
    for (uint32_t k = 0; k < 4; ++k)
        c.expeditionData[slot * 4 + k] = command.GetByte(8 + k);
    c.expeditionState[slot] = command.GetByte(12);
}

void ExecuteConvoyDestination(GameCommand& command) {
    const uint32_t convoy = command.params[0];
    const uint32_t town = command.params[1];
    if (!IsLiveConvoy(convoy) || !IsTown(town)) return;
    CConvoy& c = Fleet().convoys[convoy];
    if (town == c.toTown || c.state != SHIP_IDLE || !IsTown(c.town)) return;
    const uint16_t delay = DaysToTicks(command.GetU16(12));
    c.toTown = static_cast<uint8_t>(town);
    c.stateCounter = delay;
    c.state = SHIP_WAITING;
    ForEachConvoyMember(c, [&](CShip& s) {
        s.changeMarks |= SHIPCHG_STATE;
        s.stateCounter = delay;
        s.state = SHIP_WAITING;
    });
}

GameCommand MakeFormConvoyCommand(uint32_t leader, bool stay, uint32_t days, uint8_t town) {
    return command_detail::Make(CMD_FORM_CONVOY, leader, stay ? 1u : 0u, days, town);
}

GameCommand MakeDissolveConvoyCommand(uint32_t convoy) {
    return command_detail::Make(CMD_DISSOLVE_CONVOY, convoy);
}

GameCommand MakeLeaveConvoyCommand(uint32_t ship) {
    return command_detail::Make(CMD_LEAVE_CONVOY, ship);
}

GameCommand MakeJoinConvoyCommand(uint32_t ship, uint32_t shipOfConvoy) {
    return command_detail::Make(CMD_JOIN_CONVOY, ship, shipOfConvoy);
}

GameCommand MakeSailConvoyCommand(uint16_t convoy, uint16_t delay, uint32_t town, int32_t x, int32_t y) {
    GameCommand c =
        command_detail::Make(CMD_SAIL_CONVOY, 0, town, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    c.SetU16(4, convoy);
    c.SetU16(6, delay);
    return c;
}

GameCommand MakeRepairConvoyCommand(uint32_t convoy) {
    return command_detail::Make(CMD_REPAIR_CONVOY, convoy);
}

GameCommand MakeStartExpeditionCommand(int32_t money, uint16_t convoy, uint16_t stage, uint8_t countdown) {
    GameCommand c = command_detail::Make(CMD_START_EXPEDITION, static_cast<uint32_t>(money));
    c.SetU16(8, convoy);
    c.SetU16(10, stage);
    c.SetByte(12, countdown);
    return c;
}

GameCommand MakeExpeditionWaypointCommand(uint16_t convoy, uint16_t slot, uint16_t x, uint16_t y,
                                          uint8_t value) {
    GameCommand c = command_detail::Make(CMD_EXPEDITION_WAYPOINT);
    c.SetU16(4, convoy);
    c.SetU16(6, slot);
    c.SetU16(8, x);
    c.SetU16(10, y);
    c.SetByte(12, value);
    return c;
}

GameCommand MakeConvoyDestinationCommand(uint32_t convoy, uint32_t town, uint16_t days) {
    GameCommand c = command_detail::Make(CMD_CONVOY_DESTINATION, convoy, town);
    c.SetU16(12, days);
    return c;
}
