#pragma once
// A scripted player who takes on the Alderman's tasks against the pirates: a war ship for the
// hunts, a squadron for the nests. What he does goes out as the commands his screens would post
// (through the session); only his ships and his standing with the Alderman are granted by the
// script, as the shipyard, the weapons dealer and years of good repute would give them.
// Also the tally of what such tasks came to, read from the events that ended.
#include <cstdint>
#include <iterator>
#include <map>
#include <vector>

#include "commands/Session.h"
#include "commands/handlers/ConvoyCommands.h"
#include "commands/handlers/OfficeCommands.h"
#include "commands/handlers/ShipCommands.h"
#include "events/EventQueue.h"
#include "fleet/Convoy.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "world/LeagueAffairs.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

// A crayer, armed as well as its hull allows, manned in full and every sailor with a hand
// weapon: a pirate beaten at the guns runs for the edge of the sea once his hull is down to a
// quarter, and only a crew strong enough to board him closes in and takes him.
inline uint16_t SpawnWarCrayer(uint32_t player) {
    uint16_t type = 1;
    const uint16_t index = g_FleetManager.SpawnShip(
        type, 1000, static_cast<uint8_t>(g_World.merchants[player].homeTown), static_cast<uint8_t>(player));
    if (CShip* ship = g_FleetManager.GetShip(index)) {
        ship->crew = static_cast<uint16_t>(ship->MaxCrew());
        ship->armedSailors = ship->crew;
        ship->RecalcLoad();
    }
    return index;
}

// The player's squadron against a nest: a nest's tower takes more shot than a crayer's hull, and
// its guns drive off any force that fires less than the tower and the nest's ships together. So
// he fits out a score of war crayers and a leader with a captain, who may lead a convoy.
constexpr uint32_t kSquadronEscorts = 20;

struct Squadron {
    uint16_t leader = SHIP_NONE;
    std::vector<uint16_t> escorts;
};

// A new squadron when the old leader is lost; his captain comes from the home town's tavern,
// hired as its screen hires one.
inline void FitOutSquadron(uint32_t player, Squadron& q) {
    CWorld& w = g_World;
    if (player >= w.merchantCount) return;
    const CShip* lead = g_FleetManager.GetShip(q.leader);
    if (lead && lead->owner == player && lead->condition > 0) return;
    const uint8_t home = static_cast<uint8_t>(w.merchants[player].homeTown);
    q.leader = SpawnWarCrayer(player);
    q.escorts.clear();
    for (uint32_t k = 0; k < kSquadronEscorts; ++k)
        q.escorts.push_back(SpawnWarCrayer(player));
    g_Session.SendCommand(MakeHireCaptainCommand(w.towns[home].AddNewCaptain(1), q.leader, home));
}

// A new war ship for the hunts when the old one is lost.
inline void FitOutHunter(uint32_t player, uint16_t& hunter) {
    if (player >= g_World.merchantCount) return;
    const CShip* s = g_FleetManager.GetShip(hunter);
    if (s && s->owner == player && s->condition > 0) return;
    hunter = SpawnWarCrayer(player);
}

// The squadron's way to the nest: the leader forms a convoy where he lies, the escorts lying
// there join it, and it sails for the nest's anchorage once every escort still afloat is in.
inline void PostSquadronToNest(uint32_t player, const Squadron& q, int32_t x, int32_t y) {
    CFleetManager& fm = g_FleetManager;
    const CShip* lead = fm.GetShip(q.leader);
    if (!lead || lead->owner != player || lead->condition <= 0) return;
    const CConvoy* c = fm.GetConvoy(lead->convoy);
    if (!c) {
        if (lead->state == SHIP_IDLE && lead->currentTown < g_World.townCount)
            g_Session.SendCommand(MakeFormConvoyCommand(q.leader, true, 0, lead->currentTown));
        return;
    }
    if (lead->state < SHIP_TO_SHIPYARD) {
        uint32_t outside = 0;
        for (uint16_t e : q.escorts) {
            const CShip* x = fm.GetShip(e);
            if (!x || x->owner != player || x->condition <= 0 || x->convoy == lead->convoy) continue;
            if (x->currentTown == lead->currentTown && x->state == SHIP_IDLE)
                g_Session.SendCommand(MakeJoinConvoyCommand(e, q.leader));
            ++outside;
        }
        if (outside == 0) g_Session.SendCommand(MakeSailConvoyCommand(lead->convoy, 0, TOWN_NONE, x, y));
        return;
    }
    const bool atSea = lead->state == SHIP_AT_SEA || lead->state == SHIP_AT_SEA_B;
    if (atSea && !lead->HasRoute() && !(lead->MapX() == x && lead->MapY() == y))
        g_Session.SendCommand(MakeSailConvoyCommand(lead->convoy, 0, TOWN_NONE, x, y));
}

// A step of the player's hunt: he takes an open task against the pirates when he holds none (a
// nest to destroy before a pirate to hunt), and sends his war ship to the nest's anchorage or after
// the hunted pirate, attacking that one once it is in reach.
inline void PostPlayerHunt(uint32_t player, uint16_t hunter, const Squadron& squadron) {
    CWorld& w = g_World;
    if (player >= w.merchantCount || !w.merchants[player].aldermanEligible) return;
    const uint16_t held = FindAldermanTaskOfMerchant(g_EventQueue, player);
    if (held == EVENT_NONE) {
        const CEventQueue& q = g_EventQueue;
        uint16_t hunt = EVENT_NONE, nest = EVENT_NONE;
        for (uint16_t e = q.GetHead(), steps = 0; e < q.GetCapacity() && steps++ < q.GetCapacity();
             e = q.GetEvent(e)->next) {
            const ScheduledEvent& task = *q.GetEvent(e);
            if (task.type != EREIGNIS_ELDERMANNAUFGABE || task.U8(TASK_HOLDER) < w.merchantCount) continue;
            if (task.U8(TASK_KIND) == 2 && hunt == EVENT_NONE) hunt = e;
            if (task.U8(TASK_KIND) == 3 && nest == EVENT_NONE) nest = e;
        }
        if (nest != EVENT_NONE || hunt != EVENT_NONE)
            g_Session.SendCommand(MakeTakeAldermanTaskCommand(player, nest != EVENT_NONE ? nest : hunt));
        return;
    }
    const ScheduledEvent* task = g_EventQueue.GetEvent(held);
    if (task && task->U8(TASK_KIND) == 3) {
        const TownMapInfo& site = townMapInfoTable[task->U8(TASK_DATA + 1) % TOWN_SLOTS];
        PostSquadronToNest(player, squadron, site.approachX, site.approachY);
        return;
    }
    const CShip* ship = g_FleetManager.GetShip(hunter);
    if (!task || !ship || ship->owner != player || ship->condition <= 0) return;
    const bool sailing = ship->state == SHIP_AT_SEA || ship->state == SHIP_AT_SEA_B;
    if (task->U8(TASK_KIND) != 2) return;
    const CShip* pirate = g_FleetManager.GetShip(task->U16(TASK_DATA));
    if (!pirate || pirate->state != SHIP_PIRATE) return;
    const int64_t dx = ship->MapX() - pirate->MapX(), dy = ship->MapY() - pirate->MapY();
    if (sailing && dx * dx + dy * dy <= g_FleetManager.huntRangeSq)
        g_Session.SendCommand(MakeAttackShipCommand(hunter, task->U16(TASK_DATA)));
    else
        g_Session.SendCommand(MakeSailShipCommand(hunter, TOWN_NONE, static_cast<int32_t>(pirate->MapX()),
                                                  static_cast<int32_t>(pirate->MapY())));
}

// What identifies an event's state: its due tick, type and parameters.
struct EventState {
    uint32_t due = 0;
    uint16_t type = 0;
    std::vector<uint8_t> params;
    bool operator==(const EventState&) const = default;
};

// Every active event by slot.
inline std::map<uint16_t, EventState> ActiveEvents() {
    std::map<uint16_t, EventState> out;
    const CEventQueue& q = g_EventQueue;
    for (uint16_t s = q.GetHead(); s < q.GetCapacity() && out.size() < q.GetCapacity();
         s = q.GetEvent(s)->next) {
        const ScheduledEvent& e = *q.GetEvent(s);
        out[s] = {e.due, e.type, std::vector<uint8_t>(std::begin(e.params), std::end(e.params))};
    }
    return out;
}

// What the ended tasks and fires came to.
struct PirateWarTally {
    uint32_t huntsWon = 0;
    uint32_t attackTowersBurnt = 0;

    // An event that ended (its slot freed or given to another event), as it stood before.
    void NoteEnded(const EventState& e) {
        // A fire at a town attack's tower (its town byte 250..254): the tower fell, or the
        // attack that held it is gone.
        if (e.type == EREIGNIS_TURMFEUER && e.params[16 - 8] >= 250) ++attackTowersBurnt;
        // A pirate hunt (task kind 2) that ended with its outcome won.
        if (e.type == EREIGNIS_ELDERMANNAUFGABE && e.params[12 - 8] == 2 && e.params[22 - 8] == 1) ++huntsWon;
    }
    // The events of `before` that were due by now and are gone from `after`.
    void NoteRun(const std::map<uint16_t, EventState>& before, const std::map<uint16_t, EventState>& after,
                 uint32_t now) {
        for (const auto& [slot, event] : before) {
            if (event.due > now) continue;
            const auto it = after.find(slot);
            if (it == after.end() || it->second.type != event.type) NoteEnded(event);
        }
    }
};
