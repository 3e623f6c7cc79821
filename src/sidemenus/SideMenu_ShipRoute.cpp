// The ship side menu's route editor: the stops, their order and docking, saved and loaded routes.
#include "sidemenus/SideMenu_Ship.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "2DLib/DisplaySetup.h"
#include "2DLib/FrameClock.h"
#include "Rand.h"
#include "2DLib/FormatPositional.h"
#include "2DLib/IniCache.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "app/Application.h"
#include "buildings/TownInfoDialog.h"
#include "commands/Session.h"
#include "commands/handlers/ConvoyCommands.h"
#include "commands/handlers/MilitaryCommands.h"
#include "commands/handlers/RouteCommands.h"
#include "commands/handlers/ShipCommands.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetManager.h"
#include "fleet/RouteFile.h"
#include "gamescreen/AutoTradeParchment.h"
#include "gamescreen/ChoiceListParchment.h"
#include "gamescreen/DialogParchment.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/GameScreenObjects.h"
#include "gamescreen/CreateConvoyParchment.h"
#include "gamescreen/ParchmentDrawing.h"
#include "gamescreen/TradeParchment.h"
#include "maps/NavMap.h"
#include "seabattle/BattleTable.h"
#include "seabattle/SeaBattle.h"
#include "seabattle/ShipActor.h"
#include "sidemenus/ShipDisplay.h"
#include "sidemenus/ShipIdList.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"
#include "sidemenus/ShipMenuSupport.h"

using namespace ship_menu;

// ---- The route editor ----

uint16_t CSideMenu_Ship::EditedShip() const {
    // In a convoy the route hangs on the leader, so whichever member is chosen, the editor reads
    // and changes the leader's route. If the leader's id gives no ship, the chosen ship stands in
    // for it.
    const uint16_t id = GetChosenShip();
    const CShip* s = ShipAt(id);
    if (!s) return SHIP_NONE;
    if (const CConvoy* c = ConvoyAt(s->convoy))
        if (ShipAt(c->leader)) return c->leader;
    return id;
}

uint16_t CSideMenu_Ship::GetRouteFirstStop() const {
    const CShip* s = ShipAt(EditedShip());
    // A ship without a route, or with a stop number that is out of range or freed, counts as
    // having no stops.
    if (!s || s->routeStop >= g_RouteStore.stopCount || g_RouteStore.IsFree(s->routeStop))
        return ROUTE_STOP_NONE;
    // The stops form a ring linked by next, and the ship points at its current stop, not at the
    // first. With the ring 4, 7, 9, the ship at 7 and the first flag on 4, the walk goes 7, 9, 4
    // and returns 4.
    const uint16_t start = s->routeStop;
    uint16_t stop = start;
    // The count bounds the walk should the links form a loop that does not lead back to the start.
    for (uint32_t guard = 0; guard <= g_RouteStore.stopCount; ++guard) {
        const AutoRouteStop* r = g_RouteStore.GetStop(stop);
        if (!r) break;
        if (r->flags & ROUTESTOP_FIRST) return stop;
        stop = r->next;
        if (stop == start) break;
    }
    // No stop carries the first flag, or the chain broke off: the current stop serves as the
    // first, so the route can still be shown.
    return start;
}

std::vector<uint16_t> CSideMenu_Ship::GetRouteStops() const {
    std::vector<uint16_t> out;
    const uint16_t first = GetRouteFirstStop();
    uint16_t stop = first;
    // The index in this list is the editor's row number, which the other route methods rely on.
    // The walk ends on returning to the first stop or at kRouteRows entries, so each entry has a
    // row of buttons. Only stops whose record was found get in, which is why callers use GetStop
    // on them without a test.
    while (stop != ROUTE_STOP_NONE && out.size() < kRouteRows) {
        const AutoRouteStop* r = g_RouteStore.GetStop(stop);
        if (!r) break;
        out.push_back(stop);
        stop = r->next;
        if (stop == first) break;
    }
    return out;
}

std::vector<uint8_t> CSideMenu_Ship::RouteTownChoices() const {
    bool large = false;
    const uint16_t edited = EditedShip();
    const CShip* s = ShipAt(edited);
    if (s) {
        // One ship of type 2 or higher is enough to bar the flagged towns for the whole convoy, so
        // every member is looked at, not just the leader.
        large = s->type >= 2;
        if (const CConvoy* c = ConvoyAt(s->convoy)) {
            uint32_t guard = 0;
            for (uint16_t m = c->firstShip;
                 m < g_FleetManager.shipCapacity && guard++ <= g_FleetManager.shipCapacity;
                 m = g_FleetManager.ships[m].next)
                if (g_FleetManager.ships[m].type >= 2) large = true;
        }
    }
    std::vector<uint8_t> towns;
    // Town numbers are handed on as bytes, hence the limit below 255.
    for (uint32_t t = 0; t < g_World.townCount && t < 255; ++t) {
        if (large && (g_World.towns[t].flags & kTownNoLargeShipsFlag)) continue;
        towns.push_back(static_cast<uint8_t>(t));
    }
    return towns;
}

void CSideMenu_Ship::ApplyChosenTown(int32_t row, uint8_t town) {
    const uint16_t ship = EditedShip();
    if (ship == SHIP_NONE) return;
    // Read afresh, because the route may have changed while the list was open; the row is judged
    // against the stops as they are now.
    const std::vector<uint16_t> stops = GetRouteStops();
    // Three cases: no route yet creates one, a row past the last stop adds a stop after the last,
    // and an existing row edits that stop. With 3 stops, row 3 adds and row 1 edits. The first two
    // send nothing unless the town number is valid.
    if (stops.empty()) {
        if (town < g_World.townCount) g_Session.SendCommand(MakeRouteCreateCommand(ship, town, 1));
    } else if (row >= static_cast<int32_t>(stops.size())) {
        if (town < g_World.townCount)
            g_Session.SendCommand(MakeRouteStopEditCommand(stops.back(), true, town, ship));
    } else if (row >= 0) {
        g_Session.SendCommand(MakeRouteStopEditCommand(stops[static_cast<size_t>(row)], false, town, ship));
    }
    InvalidateList();
}

void CSideMenu_Ship::CycleDockingMode(int32_t row) {
    const std::vector<uint16_t> stops = GetRouteStops();
    if (row < 0 || row >= static_cast<int32_t>(stops.size())) return;
    const uint16_t stop = stops[static_cast<size_t>(row)];
    const uint8_t f = g_RouteStore.GetStop(stop)->flags;
    uint8_t next;
    // Skip has to be tested first. The step from repair to skip leaves the repair flag set, so a
    // skipped stop may carry both; tested the other way round it would count as repair and never
    // get back to docking. The mask 0xF6 clears bits 0 and 3 together, 0xF7 only bit 3.
    if (f & ROUTESTOP_SKIP)
        next = f & 0xF6; // skip -> dock
    else if (f & ROUTESTOP_REPAIR)
        next = f | ROUTESTOP_SKIP; // repair -> skip
    else
        next = (f & 0xF7) | ROUTESTOP_REPAIR; // dock -> repair
    g_Session.SendCommand(MakeRouteStopFlagsCommand(stop, next));
    InvalidateList();
}

void CSideMenu_Ship::DropRouteStop(int32_t row, int32_t dropRow) {
    const std::vector<uint16_t> stops = GetRouteStops();
    const int32_t n = static_cast<int32_t>(stops.size());
    if (row < 0 || row >= n) return;
    // dropRow is the row the stop is to follow, with -1 for the front.
    dropRow = std::clamp(dropRow, -1, n - 1);
    // Following itself or the stop already before it changes nothing, so no command goes out. With
    // four stops, row 2 dropped on 1 stays put, while row 3 dropped on 0 becomes the second stop.
    if (dropRow == row || dropRow == row - 1) return;
    const bool front = dropRow < 0;
    // In a ring the place before the first stop is the place after the last, so the front flag is
    // what tells the two apart.
    const uint16_t after = front ? stops.back() : stops[static_cast<size_t>(dropRow)];
    g_Session.SendCommand(
        MakeRouteMoveStopCommand(EditedShip(), stops[static_cast<size_t>(row)], after, front));
    InvalidateList();
}

bool CSideMenu_Ship::DropDraggedRow(const std::vector<uint16_t>& stops) {
    const int32_t n = static_cast<int32_t>(stops.size());
    // m_dragRow remembers the held row between updates, because once the button is let go nothing
    // else says which one it was.
    if (m_dragRow < 0) {
        for (int32_t r = 0; r < n; ++r)
            if (m_routeTown[r].IsCaptured()) m_dragRow = r;
        return false;
    }
    const int32_t r = m_dragRow;
    CScrollButton& b = m_routeTown[r];
    if (b.IsCaptured()) return false;
    m_dragRow = -1;
    // Let go: a drag, not a click on the town.
    b.WasClicked();
    // Must be worked out before LayoutRouteRows, which puts the released button back in its row
    // and so loses the height it was dropped at. With rows from 100 at a pitch of 30 and row 3 let
    // go at 125, row 1 at 130 is the first one below, so the stop goes after row 0. If the route
    // has shrunk past this row meanwhile, r itself is returned and nothing moves.
    const int32_t drop =
        r < n ? RouteDropRow(r, b.GetY(), n, m_routeRowsTop, m_firstRouteRow, RoutePitch()) : r;
    LayoutRouteRows();
    b.Invalidate();
    if (drop != r) DropRouteStop(r, drop);
    InvalidateList();
    return true;
}

void CSideMenu_Ship::StartStopRoute() {
    const uint16_t first = GetChosenShip();
    const CShip* s = ShipAt(first);
    if (!s) return;
    InvalidateList();
    // Stopping comes before the checks below, so a running route can be stopped even when it could
    // no longer be started.
    if (RunsAutoRoute(first)) {
        g_Session.SendCommand(MakeRouteStartStopCommand(first, false));
        return;
    }
    if (GetRouteFirstStop() == ROUTE_STOP_NONE) return;
    const CConvoy* c = ConvoyAt(s->convoy);
    // A single ship needs a captain of its own; a convoy is let through without that test.
    if (!HasCaptain(*s) && !c) return;
    if (g_pNavMap && !g_pNavMap->CheckDestinationTown(s->currentTown, true)) return;
    g_Session.SendCommand(MakeRouteStartStopCommand(c ? EditedShip() : first, true));
}

namespace {
// A route file's name the player typed: a refused one is said in the text parchment.
bool RouteNameAccepted(const char* name) {
    // Both saving and loading pass through here before a file is touched. Without the text
    // parchment the name is still refused, just without a message.
    const RouteNameCheck check = CheckRouteName(name);
    if (check == RouteNameCheck::Ok) return true;
    if (g_pDialogParchment) {
        ParchmentTextRequest request;
        request.text = GetRouteNameMessage(check);
        g_pDialogParchment->ShowText(request);
    }
    return false;
}
} // namespace

bool CSideMenu_Ship::SaveRoute(const char* name) {
    if (!RouteNameAccepted(name)) return false;
    const uint16_t first = GetRouteFirstStop();
    // Saving begins at the route's first stop and not at the one the ship is heading for, so the
    // file keeps the order shown. An empty route gives false.
    return first != ROUTE_STOP_NONE && g_RouteStore.SaveRouteFile(first, name);
}

bool CSideMenu_Ship::LoadRoute(const char* name) {
    if (!RouteNameAccepted(name)) return false;
    const uint16_t ship = EditedShip();
    uint16_t count = 0;
    const std::unique_ptr<AutoRouteStop[]> stops = g_RouteStore.LoadRouteFile(name, count);
    // Nothing is handed to the session on a failed read, an empty file or a missing ship, so the
    // present route stays as it is.
    if (!stops || count == 0 || ship == SHIP_NONE) return false;
    // Every machine builds the same route from the pending edit at the end of the step.
    g_Session.pendingRouteEdit.Set(stops.get(), count, ship);
    InvalidateList();
    return true;
}

void CSideMenu_Ship::UpdateChoice() {
    if (!m_choosingTown) return;
    // m_choosingTown stays set while either the goods parchment or the choice list is open, and
    // the editor's buttons stay blocked as long. The outcome is dealt with once, in the first
    // update after both have closed.
    if (g_pAutoTradeParchment && g_pAutoTradeParchment->IsOpenStop()) return;
    if (m_choice.IsListOpen()) return;
    m_choosingTown = false;
    const int32_t row = m_choiceRow;
    m_choiceRow = -1;
    // m_choiceRow tells what was open: -2 the file choice, 0 and up the row whose town was asked
    // for, -3 the goods parchment, which leaves nothing to apply here.
    if (row == -2) {
        // The file choice: 1 load, 2 save.
        if (m_choiceResult == CHOICE_RESULT_CHOSEN) LoadRoute(m_routeName.c_str());
        if (m_choiceResult == CHOICE_RESULT_SAVE) SaveRoute(m_routeName.c_str());
    } else if (row >= 0 && m_choiceResult == CHOICE_RESULT_CHOSEN) {
        ApplyChosenTown(row, m_choiceTown);
    }
    // -1 matches no real count, so the next UpdateRouteEditor takes the route as changed and
    // repaints.
    m_routeStopCount = -1;
    InvalidateList();
}

void CSideMenu_Ship::UpdateRouteEditor() {
    const std::vector<uint16_t> stops = GetRouteStops();
    const int32_t n = static_cast<int32_t>(stops.size());
    const uint16_t current = [&] {
        const CShip* s = ShipAt(EditedShip());
        return s ? s->routeStop : ROUTE_STOP_NONE;
    }();
    // The route may change without a click in this menu, so count and current stop are compared on
    // every update.
    if (n != m_routeStopCount || current != m_routeShownStop) {
        m_routeStopCount = n;
        m_routeShownStop = current;
        InvalidateList();
    }
    // One row more than there are stops, for adding the next: 3 stops give 4 rows. A full route
    // has no such row.
    const int32_t rows = n < kRouteRows ? n + 1 : n;
    LayoutRouteScroll(rows);
    // After a drop this update ends, since the stops read above may no longer be in the order the
    // player now expects.
    if (DropDraggedRow(stops)) return;
    LayoutRouteRows();
    // While a choice is open its row number must keep its meaning, so the buttons are disabled and
    // no click is acted on.
    const bool blocked = m_choosingTown;
    const bool running = RunsAutoRoute(GetChosenShip());
    ShowRouteAnims(running);
    m_startStop.SetText(running ? "Stop" : "Start");
    EnableButton(m_startStop, !blocked && n > 0);
    EnableButton(m_file, !blocked);
    for (int32_t r = 0; r < kRouteRows; ++r) {
        // Rows scrolled out of view are hidden but still get their places and texts, so they are
        // right when they scroll in.
        const bool visible = r >= m_firstRouteRow && r < m_firstRouteRow + m_routeVisibleRows;
        const bool stop = r < n;
        const bool extra = r == n && n < kRouteRows;
        ShowButton(m_routeTown[r], visible && (stop || extra));
        ShowButton(m_routeGoods[r], visible && stop);
        ShowButton(m_routeDock[r], visible && stop);
        EnableButton(m_routeTown[r], !blocked);
        // Only a stop can be moved; the row that adds one stays in place.
        m_routeTown[r].SetDraggable(stop);
        EnableButton(m_routeGoods[r], !blocked);
        EnableButton(m_routeDock[r], !blocked);
        if (stop) {
            const AutoRouteStop* rs = g_RouteStore.GetStop(stops[static_cast<size_t>(r)]);
            const char* town = rs->town < NAME_TOWN_SLOTS ? g_NameLists.townNameOf[rs->town] : nullptr;
            m_routeTown[r].SetText(town ? town : "?");
            // Skip is tested before repair here as in CycleDockingMode, since a stop may carry
            // both flags.
            m_routeDock[r].SetText((rs->flags & ROUTESTOP_SKIP)     ? "-"
                                   : (rs->flags & ROUTESTOP_REPAIR) ? "R"
                                                                    : "X");
            // The string table's "Don't dock in town", "Use town for repairs", "Dock in town".
            const int32_t tip = (rs->flags & ROUTESTOP_SKIP)     ? 20057
                                : (rs->flags & ROUTESTOP_REPAIR) ? 20058
                                                                 : 20056;
            if (m_routeDock[r].GetTooltipId(0) != tip) m_routeDock[r].SetTooltipId(-1, tip);
        } else if (extra) {
            m_routeTown[r].SetText("Select town");
        }
    }
    if (blocked) return;
    for (int32_t r = 0; r < n; ++r)
        if (m_routeTown[r].IsCaptured()) return; // no other row reacts while one is dragged
    if (m_startStop.WasClicked()) {
        StartStopRoute();
        return;
    }
    if (m_file.WasClicked()) {
        char name[32] = "";
        // The name suggested comes from the number of the ship's current stop: stop 12 gives
        // "Route12". Without stops it is left empty.
        if (n > 0) std::snprintf(name, sizeof name, "Route%d", static_cast<int32_t>(current));
        m_routeName = name;
        m_choice.kind = CHOICE_ROUTE;
        m_choice.ListRouteFiles();
        m_choice.currentName = m_routeName;
        m_choiceResult = 0;
        // The list writes its outcome through these pointers after this method has returned, so
        // they point at members, not at locals.
        m_choice.result = &m_choiceResult;
        m_choice.outputName = &m_routeName;
        m_choice.Open();
        m_choiceRow = -2;
        m_choosingTown = true;
        return;
    }
    // At most one click is carried out per update; each branch returns, because what it starts can
    // make the stops read above out of date.
    for (int32_t r = 0; r < kRouteRows; ++r) {
        if (r < n && m_routeDock[r].WasClicked()) {
            CycleDockingMode(r);
            return;
        }
        if (r < n && m_routeGoods[r].WasClicked() && g_pAutoTradeParchment) {
            CParchmentBase::CloseAll(false);
            g_pAutoTradeParchment->Open(stops[static_cast<size_t>(r)], GetChosenShip(),
                                        m_view == SHIPVIEW_OWN_CONVOY);
            m_choiceRow = -3;
            m_choosingTown = true;
            return;
        }
        // Row n is the "Select town" row, so it takes a town click but has no goods or docking
        // click.
        if (r <= n && r < kRouteRows && m_routeTown[r].WasClicked()) {
            m_choice.kind = CHOICE_TOWN;
            m_choice.entries = RouteTownChoices();
            // Cleared before opening, so that the town and result of an earlier choice cannot be
            // applied to this row.
            m_choiceTown = CHOICE_NONE;
            m_choiceResult = 0;
            m_choice.result = &m_choiceResult;
            m_choice.output = &m_choiceTown;
            m_choice.Open();
            m_choiceRow = r;
            m_choosingTown = true;
            return;
        }
    }
}
