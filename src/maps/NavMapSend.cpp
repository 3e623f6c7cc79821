// Sending ships from the maps: a click becomes sail orders (command 0) or waypoint commands
// (11) for the selected own ships; convoys may go on an expedition, and ships that cannot sail
// or must first be asked are queued as sailing notes.
#include <algorithm>
#include <cstdio>

#include "2DLib/ScreenList.h"
#include "buildings/ExpeditionParchment.h"
#include "commands/handlers/ShipCommands.h"
#include "fleet/SeaNavigation.h"
#include "gamescreen/DialogParchment.h"
#include "maps/NavMap.h"
#include "maps/NavMapShared.h"
#include "sidemenus/SideMenu_Ship.h"

using namespace navmap;

namespace {

// Resolves a map click to a town, a nest or a sea point and turns it into commands for the ships
// selected in the ship side menu. HandleMapClick lets AddLeaveConvoyNotes and CheckDestinationTown
// fill m_notes first, then sends commands only for ships that HeldByNote does not stop, so the
// notes must exist before the send loop runs. In waypoint mode a click adds to m_waypoints
// instead, and UpdateWaypointMode sets the ships off through SendAlongWaypoints once the control
// key is up. A selected leader speaks for its convoy, so its other selected members get no sail
// order of their own.
constexpr uint32_t kTownRiver = 0x1;
constexpr uint32_t kTownBlockaded = 0x200;
constexpr uint32_t kTownFrozen = 0x4000000;

// The expedition exit in the west of the chart (map coordinates, bounds excluded).
bool InExpeditionExit(RoutePoint p) {
    return 68 < p.x && p.x < 118 && 1483 < p.y && p.y < 1736;
}

// Rivers where cogs and hulks may go only to a town off the river.
struct RiverBox {
    // Map coordinates; the edges themselves lie outside, as IsReachableForType compares strictly.
    int32_t x0, x1, y0, y1;
};
constexpr RiverBox kRiverBoxes[3] = {
    {442, 658, 1521, 1691}, {2265, 2332, 147, 453}, {1497, 1578, 1263, 1444}};

// Without a side menu the count is 0 and the pointer null, so callers may loop at once but must
// check the count before they read the first entry.
uint16_t ReadSelection(const uint16_t** ships) {
    *ships = nullptr;
    return g_pSideMenuShip ? g_pSideMenuShip->GetSelection(ships, nullptr, false) : 0;
}

// An index past the towns, such as the 40 or 255 used for "no town", yields 0, so flag tests on it
// simply fail.
uint32_t TownFlags(uint32_t town) {
    CTown* t = town < TownCount() ? g_World.GetTown(town) : nullptr;
    return t ? t->flags : 0;
}

// Reads the ship without a null check; callers test the pointer first.
bool Unsendable(const CShip* s) {
    return s->state == SHIP_EXPEDITION || s->state == SHIP_LOST || s->state == SHIP_PARKED;
}

// A ship without a convoy is no leader, so single ships never enter the leader lists.
bool IsLeader(const CShip* s, uint16_t index) {
    const CConvoy* c = Convoy(s->convoy);
    return c && c->leader == index;
}

// Worked out on a copy: the check must not touch the ship's record.
bool Overloaded(const CShip* s) {
    CShip copy = *s;
    return copy.RecalcLoad() < 0;
}

bool HasCaptain(const CShip* s) {
    return g_FleetManager.GetPerson(s->captain) != nullptr;
}

} // namespace

// The largest type decides for the whole convoy: members of types 0, 1 and 3 give 3. A dead index
// gives 0, which IsReachableForType lets pass anywhere.
uint8_t CNavMap::LargestConvoyType(uint16_t ship) const {
    const CShip* s = Ship(ship);
    if (!s) return 0;
    const CConvoy* c = Convoy(s->convoy);
    if (!c) return s->type;
    uint8_t largest = s->type;
    uint16_t i = c->firstShip;
    // The guard ends the walk after 65536 steps, more than there are 16-bit indices, so a chain
    // that loops back on itself cannot hang the game.
    for (uint32_t guard = 0; i != SHIP_NONE && guard < 0x10000; ++guard) {
        const CShip* m = g_FleetManager.GetShip(i);
        if (!m) break;
        largest = std::max(largest, m->type);
        i = m->next;
    }
    return largest;
}

// Expects window coordinates and converts them itself, so callers holding a map point must pass it
// through ToWindow first.
bool CNavMap::IsReachableForType(int32_t x, int32_t y, uint8_t type) const {
    RoutePoint p = ToMap(x, y);
    // The search may move p to the town it finds, and the box test below uses the moved point.
    const uint8_t town = FindTownAtPosition(p, &p);
    // Types 0 and 1 may go anywhere; the river boxes bind only types 2 and up.
    if (type < 2) return true;
    for (const RiverBox& b : kRiverBoxes)
        if (b.x0 < p.x && p.x < b.x1 && b.y0 < p.y && p.y < b.y1) {
            // Inside a box a large ship needs a town whose site is off the river; open water there
            // is refused because it has no site. At (500, 1600), in the first box, type 1 has
            // already passed, while type 2 depends on the town found.
            const TownMapInfo* site = Site(town);
            return site && !site->onRiver;
        }
    return true;
}

void CNavMap::StartDestinationMarker(int32_t mapX, int32_t mapY, bool loop) {
    if (!IsVisible()) return;
    // The stored position stays in map coordinates while the animation gets window coordinates,
    // both moved by the same 9.
    m_destinationPos[0] = mapX - 9;
    m_destinationPos[1] = mapY - 9;
    const POINT p = ToWindow(mapX - 9, mapY - 9);
    m_destination.SetPosition(p.x, p.y, 100);
    m_destination.Start(true, loop);
}

// One listed member holds its entire convoy, since the convoy sails as one. A note without ships
// holds nobody.
bool CNavMap::HeldByNote(uint16_t ship) const {
    const CShip* s = Ship(ship);
    if (!s) return false;
    const uint32_t shipCount = g_FleetManager.GetShipCount();
    if (const CConvoy* c = Convoy(s->convoy)) {
        for (const SailNote& n : m_notes) {
            if (n.key != c->leader) continue;
            uint16_t i = c->firstShip;
            for (uint32_t guard = 0; i != SHIP_NONE && guard < 0x10000; ++guard) {
                if (std::find(n.ships.begin(), n.ships.end(), i) != n.ships.end()) return true;
                const CShip* m = g_FleetManager.GetShip(i);
                if (!m) break;
                i = m->next;
            }
        }
        return false;
    }
    // Single ships' notes are keyed from the ship count upwards.
    for (const SailNote& n : m_notes)
        if (n.key >= shipCount && std::find(n.ships.begin(), n.ships.end(), ship) != n.ships.end())
            return true;
    return false;
}

// Handles selected members whose leader is not selected. With leader 12 and member 15, selecting
// 15 alone gives a note keyed 12 that lists ship 15 with code 4; selecting both gives none. As
// HeldByNote then holds the convoy, no sail order goes out for it.
void CNavMap::AddLeaveConvoyNotes(const std::vector<uint16_t>& leaders, bool fleetNotes) {
    const uint16_t* sel = nullptr;
    const uint16_t count = ReadSelection(&sel);
    for (uint16_t i = 0; i < count; ++i) {
        const CShip* s = Ship(sel[i]);
        if (!IsOwn(s)) continue;
        const CConvoy* c = Convoy(s->convoy);
        if (!c || c->leader == sel[i]) continue;
        if (std::find(leaders.begin(), leaders.end(), c->leader) != leaders.end()) continue;
        auto note = std::find_if(m_notes.begin(), m_notes.end(),
                                 [&](const SailNote& n) { return n.key == c->leader; });
        if (note == m_notes.end()) {
            SailNote n;
            n.key = c->leader;
            // The type is set here because CheckDestinationTown passes TypeNewNotes a start index
            // that already lies behind these notes.
            n.type = fleetNotes && c->state == SHIP_MISSION_AT_SEA ? 11 : 0;
            m_notes.push_back(n);
            // push_back may move the vector's storage, so the iterator is taken afresh.
            note = m_notes.end() - 1;
        }
        // ships and codes run in parallel, so both grow together, and a ship already listed is not
        // added twice.
        if (std::find(note->ships.begin(), note->ships.end(), sel[i]) == note->ships.end()) {
            note->ships.push_back(sel[i]);
            note->codes.push_back(4);
        }
    }
}

bool CNavMap::HandleMapClick(POINT point) {
    RoutePoint p = ToMap(point.x, point.y);
    // The water grid starts 68 units into the chart on both axes. The test uses the raw click,
    // before the town search can move p.
    const bool water = g_SeaNavigation && g_SeaNavigation->IsWater(p.x - 68, p.y - 68);
    const uint16_t* sel = nullptr;
    const uint16_t count = ReadSelection(&sel);
    bool anyOwn = false;
    for (uint16_t i = 0; i < count; ++i)
        anyOwn |= IsOwn(Ship(sel[i]));
    if (count != 1 && m_routeColour != kRouteColour) {
        m_routeColour = kRouteColour;
        InvalidateView();
    }
    if (m_draggingRoute) return true;
    if (count == 0) return false;
    const uint8_t found = FindTownAtPosition(p, &p);
    // 40 stands for "no town" from here on, whatever value the search returned.
    const uint8_t town = found < TownCount() ? found : 40;

    if (InExpeditionExit(p)) {
        const CShip* first = Ship(sel[0]);
        // The selection must be exactly one live ship that leads its convoy; a single ship or a
        // plain member ends here too.
        if (count > 1 || !first || !Convoy(first->convoy) || !IsLeader(first, sel[0])) {
            static const char kNotice[] = "\\f1\n\nOnly single convoys can be sent on an expedition.";
            if (g_pDialogParchment) {
                ParchmentTextRequest request;
                request.text = kNotice;
                request.ratio = 0.4f;
                g_pDialogParchment->ShowText(request);
            }
            for (uint16_t i = 0; i < count; ++i)
                if (IsOwn(Ship(sel[i]))) g_Session.SendCommand(MakeShipWaypointCommand(sel[i], 100000));
            // The marked areas come from the waypoints, so they must be invalidated before the
            // list is cleared.
            for (const RoutePoint& w : m_waypoints) {
                const POINT wp = ToWindow(w.x, w.y);
                InvalidateMapRect(RECT{wp.x - 11, wp.y - 11, wp.x + 11, wp.y + 11});
            }
            m_waypoints.clear();
            return false;
        }
        CheckDestinationTown(town, false);
        // Must follow the check, which may append notes. Notes queued earlier take the new
        // destination as well.
        for (SailNote& n : m_notes) {
            n.destX = p.x;
            n.destY = p.y;
        }
        if (!IsOwn(first)) return false;
        // A convoy with an open note must have it settled first, so the expedition parchment stays
        // shut.
        if (HeldByNote(sel[0])) return false;
        const CConvoy* c = Convoy(first->convoy);
        if (c && (c->kind & CONVOY_KIND_PRIVATE) && g_pExpeditionParchment) {
            g_pExpeditionParchment->SetConvoy(first->convoy);
            g_pExpeditionParchment->Open();
        }
        return true;
    }

    if (m_waypointMode && (water || town < 40)) {
        // At most eight waypoints; further clicks are swallowed without effect.
        if (m_waypoints.size() >= 8) return true;
        if (anyOwn) {
            m_waypoints.push_back(p);
            StartDestinationMarker(p.x, p.y, true);
        } else {
            return true;
        }
        // The index counts from 0 and the label from 1: the third click sends index 2 and draws
        // "3".
        const int32_t n = static_cast<int32_t>(m_waypoints.size()) - 1;
        for (uint16_t i = 0; i < count; ++i) {
            const CShip* s = Ship(sel[i]);
            if (!IsOwn(s) || Unsendable(s)) continue;
            g_Session.SendCommand(MakeShipWaypointCommand(sel[i], n, p.x, p.y));
        }
        char label[8];
        std::snprintf(label, sizeof label, "%i", n + 1);
        m_waypointLabels[n] = label;
        const POINT wp = ToWindow(p.x, p.y);
        InvalidateMapRect(RECT{wp.x - 10, wp.y - 10, wp.x + 10, wp.y + 10});
        return true;
    }

    // A normal send: to the town hit, the known pirates' nest, or a sea point.
    RoutePoint dest = ToMap(point.x, point.y);
    const uint8_t hitTown = FindTownAtPosition(dest, &dest);
    const uint8_t destTown = hitTown < TownCount() ? hitTown : 40;
    bool destWater = water;
    // A hit on a known nest moves dest onto it and counts as water, so the land check below lets
    // it through.
    if (destTown >= 40 && HitTestKnownNest(dest, &dest)) destWater = true;
    m_clickPoint = dest;
    // A click on land without a town is used up but sends nothing.
    if (!anyOwn || (destTown >= 40 && !destWater)) return true;
    if (count == 1) {
        const CShip* s = Ship(sel[0]);
        // Clicking the town where the only selected ship already lies opens trade there instead of
        // sending it off.
        if (s && (s->state == SHIP_ENTERING || s->state < 2) && s->currentTown == destTown && destTown < 40) {
            if (g_pSideMenuShip) g_pSideMenuShip->OpenTradeInTown(destTown);
            return true;
        }
    }
    StartDestinationMarker(dest.x, dest.y, false);
    // Gathered before the notes and the send loop, because both skip members whose leader is
    // selected too.
    std::vector<uint16_t> leaders;
    for (uint16_t i = 0; i < count; ++i) {
        const CShip* s = Ship(sel[i]);
        if (IsOwn(s) && IsLeader(s, sel[i])) leaders.push_back(sel[i]);
    }
    AddLeaveConvoyNotes(leaders, true);
    CheckDestinationTown(destTown, false);
    for (SailNote& n : m_notes) {
        n.destX = dest.x;
        n.destY = dest.y;
    }
    // Built from the moved dest, so the river test judges the town or nest rather than the raw
    // click.
    const POINT destWindow = ToWindow(dest.x, dest.y);
    for (uint16_t i = 0; i < count; ++i) {
        const CShip* s = Ship(sel[i]);
        if (!s || Unsendable(s) || !IsOwn(s) || HeldByNote(sel[i])) continue;
        const CConvoy* c = Convoy(s->convoy);
        // The leader's own order moves the convoy, so a second one for this member would be
        // redundant.
        if (c && c->leader != sel[i] && std::find(leaders.begin(), leaders.end(), c->leader) != leaders.end())
            continue;
        if (!IsReachableForType(destWindow.x, destWindow.y, LargestConvoyType(sel[i]))) {
            AddRiverNote(sel[i]);
            continue;
        }
        if (c && !(c->kind & CONVOY_KIND_PRIVATE)) continue;
        // 255 tells the command that no town is meant and the point alone counts.
        g_Session.SendCommand(MakeSailShipCommand(sel[i], destTown < 40 ? destTown : 255, dest.x, dest.y));
    }
    return true;
}

// Returns true when the selection holds an own ship and the note queue did not grow. With no own
// ship selected it returns false.
bool CNavMap::CheckDestinationTown(uint8_t town, bool startingRoute) {
    m_routeStart = startingRoute;
    const size_t before = m_notes.size();
    const uint16_t* sel = nullptr;
    const uint16_t count = ReadSelection(&sel);
    bool anyOwn = false;
    for (uint16_t i = 0; i < count; ++i)
        anyOwn |= IsOwn(Ship(sel[i]));
    if (!anyOwn) return false;
    const bool riverTown = town < TownCount() && (TownFlags(town) & kTownRiver);
    for (uint16_t i = 0; i < count; ++i) {
        CShip* s = Ship(sel[i]);
        if (!s || s->state == SHIP_LOST) continue;
        const CConvoy* c = Convoy(s->convoy);
        // A convoy is examined once, through its selected leader; other selected members are
        // passed over here.
        if (c && (c->leader != sel[i] || (c->kind & CONVOY_KIND_UNESCORTED))) continue;
        if (c) {
            if (c->town < TownCount() && (TownFlags(c->town) & kTownBlockaded)) {
                AddSailNote(c->firstShip, 10, true);
                continue;
            }
            // Once one note was added, further convoys are still checked: a convoy left out would
            // get orders that the executor refuses without a word.
            if (!(c->kind & CONVOY_KIND_PRIVATE)) {
                AddSailNote(c->firstShip, 6, true);
                continue;
            }
            uint16_t m = c->firstShip;
            for (uint32_t guard = 0; m != SHIP_NONE && guard < 0x10000; ++guard) {
                CShip* ms = g_FleetManager.GetShip(m);
                if (!ms) break;
                const uint16_t next = ms->next;
                if (IsOwn(ms)) {
                    const bool inTown = ms->currentTown < TownCount();
                    const bool leader = m == c->leader;
                    // The first matching test wins, so a member gets at most one code. The leader
                    // must be able to lead and have at least half its condition: 49 of 100 gives
                    // code 0, 50 passes. Other members need the minimum crew for their type
                    // instead. Crew, load and morale count only in town.
                    int32_t code = -1;
                    // Differs from the member only for a frozen town, where the note names the
                    // leader whichever member lies there.
                    uint16_t named = m;
                    if (inTown && (TownFlags(ms->currentTown) & kTownFrozen)) {
                        code = 12;
                        named = c->leader;
                    } else if (ms->type >= 2 && riverTown)
                        code = 8;
                    else if (leader && inTown &&
                             (!ms->CanLeadConvoy() || ms->condition * 2 < ms->maxCondition))
                        code = 0;
                    else if (!leader && inTown && ms->crew < g_ShipMinCrew[ms->type & 3])
                        code = 0;
                    else if (inTown && Overloaded(ms))
                        code = 1;
                    else if (inTown && ms->morale < kWholeMorale)
                        code = 3;
                    else if (ms->state == SHIP_PARKED)
                        code = 4;
                    else if (ms->state == SHIP_REPAIR)
                        code = 5;
                    if (code >= 0) AddSailNote(named, static_cast<uint16_t>(code), true);
                }
                m = next;
            }
            continue;
        }
        if (!IsOwn(s)) continue;
        const bool inTown = s->currentTown < TownCount();
        // The order sets which reason a single ship reports. Code 2 needs a captain and condition
        // under 20 percent, rounded down: 39 of 200 gives 19 and is caught, 40 gives 20 and
        // passes. Low morale is passed over for a ship in SHIP_HARBOUR_OUT when its own town is
        // clicked, so it falls through to code 7; with another town clicked it gets code 3.
        int32_t code = -1;
        if (inTown && (TownFlags(s->currentTown) & kTownFrozen))
            code = 12;
        else if (s->type >= 2 && riverTown)
            code = 8;
        else if (inTown && s->crew < g_ShipMinCrew[s->type & 3])
            code = 0;
        else if (inTown && Overloaded(s))
            code = 1;
        else if (inTown && s->maxCondition > 0 && int64_t(s->condition) * 100 / s->maxCondition < 20 &&
                 HasCaptain(s))
            code = 2;
        else if (inTown && s->morale < kWholeMorale &&
                 !(s->state == SHIP_HARBOUR_OUT && s->currentTown == town))
            code = 3;
        else if (s->state == SHIP_PARKED)
            code = 4;
        else if (s->state == SHIP_REPAIR)
            code = 5;
        else if (s->state == SHIP_HARBOUR_OUT)
            code = 7;
        else if (s->state == SHIP_HARBOUR_OUT_MISSION)
            code = 9;
        else if (inTown && (TownFlags(s->currentTown) & kTownBlockaded))
            code = 10;
        if (code >= 0) AddSailNote(sel[i], static_cast<uint16_t>(code), false);
    }
    const bool added = m_notes.size() != before;
    TypeNewNotes(before);
    // Also brings up notes queued by earlier steps, such as those for leaving a convoy, even when
    // this check added none.
    if (!m_notes.empty()) ShowNextNote();
    if (!added) m_routeStart = false;
    return !added;
}

// The points themselves went out with each click; this sends index -1 once per ship or convoy
// after the last point is placed.
void CNavMap::SendAlongWaypoints() {
    const uint16_t* sel = nullptr;
    const uint16_t count = ReadSelection(&sel);
    std::vector<uint16_t> leaders;
    for (uint16_t i = 0; i < count; ++i) {
        const CShip* s = Ship(sel[i]);
        if (IsOwn(s) && IsLeader(s, sel[i])) leaders.push_back(sel[i]);
    }
    AddLeaveConvoyNotes(leaders, false);
    // 255 is no town, so the river code 8 cannot arise here; the loop over the waypoints tests the
    // rivers instead.
    CheckDestinationTown(255, false);
    for (SailNote& n : m_notes) {
        // No single click is the target of a waypoint trip, so the notes carry -1 in place of a
        // point.
        n.destX = -1;
        n.destY = -1;
    }
    for (uint16_t i = 0; i < count; ++i) {
        const CShip* s = Ship(sel[i]);
        if (!s || Unsendable(s) || !IsOwn(s) || HeldByNote(sel[i])) continue;
        const uint8_t largest = LargestConvoyType(sel[i]);
        bool reachable = true;
        // One waypoint out of reach for the largest ship stops the whole trip.
        for (const RoutePoint& w : m_waypoints) {
            const POINT wp = ToWindow(w.x, w.y);
            if (!IsReachableForType(wp.x, wp.y, largest)) {
                reachable = false;
                break;
            }
        }
        if (!reachable) {
            AddRiverNote(sel[i]);
            continue;
        }
        const CConvoy* c = Convoy(s->convoy);
        if (c && c->leader != sel[i] && std::find(leaders.begin(), leaders.end(), c->leader) != leaders.end())
            continue;
        if (c && !(c->kind & CONVOY_KIND_PRIVATE)) continue;
        g_Session.SendCommand(MakeShipWaypointCommand(sel[i], -1));
    }
}

// Meant to be called repeatedly: it compares the key with m_waypointMode, and the call that first
// finds the key up sends the ships.
void CNavMap::UpdateWaypointMode() {
    uint8_t& ctrl = g_KeyTable[VK_CONTROL & 0xff];
    const bool down = ctrl != 0;
    // Clears bit 0 only, after the test has read it. A value of 0x81 becomes 0x80 and still counts
    // as down next time, while 0x01 counts once and then reads as up.
    ctrl = static_cast<uint8_t>(ctrl & ~1u);
    if (down) {
        m_waypointMode = true;
        return;
    }
    if (m_waypointMode) {
        InvalidateView();
        // Must run before the list is cleared below, as it tests each waypoint for reach.
        if (!m_waypoints.empty()) SendAlongWaypoints();
        // The marker was started looping by the waypoint click and would run on without this stop.
        if (m_destination.IsRunning()) m_destination.Start(false, false);
    }
    m_waypoints.clear();
    m_waypointMode = false;
}
