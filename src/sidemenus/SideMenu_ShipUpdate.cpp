// The ship side menu's work each frame: the lists, the departure line, the own ship's state.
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

// ---- Per frame ----

void CSideMenu_Ship::Update() {
    // The base class runs first, and the state is tested again after UpdateChoice because
    // answering a choice may close the menu. A transfer in progress and the work of the current
    // view come next, then the steps shared by the views: route editor, goods cache, lists, tabs.
    // A return inside the switch skips those shared steps for this frame, mostly because the
    // selection has just been replaced.
    CMenuBase::Update();
    if (m_menuState != kMenuOpen) return;
    UpdateChoice();
    if (m_menuState != kMenuOpen) return;
    if (m_pageBeforeTransfer >= 0) UpdateTransfer();
    switch (m_view) {
    case SHIPVIEW_FOREIGN_SHIP: {
        // An empty list is handed to Gone as null. The lines below use s without another test, so
        // they depend on Gone reporting a null ship as gone.
        const CShip* s = m_ships.empty() ? nullptr : ShipAt(m_ships[0]);
        if (Gone(s)) {
            ClearSelection();
            return;
        }
        UpdateWobble();
        if (m_tabs[SHIPTAB_CONVOY_SHOW].WasClicked() && CanSeeShip(m_ships[0])) {
            // The id is copied out first, so that the selection does not point into m_ships, which
            // the call may rewrite.
            const uint16_t id = m_ships[0];
            SetSelection(ShipSelection{1, &id, kSelectConvoy});
            return;
        }
        if (s->changeMarks) Invalidate();
        break;
    }
    case SHIPVIEW_OWN_SHIP:
        UpdateOwnShip();
        break;
    case SHIPVIEW_GROUP:
        PruneGroup();
        // PruneGroup may have made a new selection, so the view and the state have to be read
        // again before m_ships is used as a group.
        if (m_view != SHIPVIEW_GROUP || m_menuState != kMenuOpen) return;
        // Once the group's ships lie in one convoy (the one just formed from it), the menu
        // shows that convoy: the group's tabs would all stay disabled.
        if (GroupIsOneConvoy()) {
            const uint16_t id = m_ships[0];
            SetSelection(ShipSelection{1, &id, kSelectConvoy});
            return;
        }
        if (m_tabs[SHIPTAB_CONVOY_BUILD].WasClicked() && g_pCreateConvoyParchment &&
            !g_pCreateConvoyParchment->IsVisible())
            g_pCreateConvoyParchment->Open();
        break;
    case SHIPVIEW_OWN_CONVOY:
    case SHIPVIEW_FOREIGN_CONVOY: {
        // The tabs form one chain, so at most one of them acts in a frame. Goods and list are
        // ignored while their page is already showing.
        if (m_view == SHIPVIEW_OWN_CONVOY) {
            if (m_tabs[SHIPTAB_GOODS].WasClicked() && m_page != SHIPPAGE_GOODS) {
                SetPage(SHIPPAGE_GOODS);
            } else if (m_tabs[SHIPTAB_CONVOY_SHOW].WasClicked() && m_page != SHIPPAGE_LIST) {
                SetPage(SHIPPAGE_LIST);
            } else if (m_tabs[SHIPTAB_CONVOY_DISSOLVE].WasClicked()) {
                AskDisbandOrLeave();
            } else if (m_tabs[SHIPTAB_AUTO_TRADE].WasClicked()) {
                CParchmentBase::CloseAll(false);
                SetPage(SHIPPAGE_ROUTE);
            }
            // A box stays checked for as long as its transfer lasts, unlike a tab's single click.
            // Without the test for a trade parchment already showing this kind, the transfer would
            // be opened anew each frame.
            for (int32_t c : {TRANSFER_TOWN_OFFICE, TRANSFER_TOWN_SHIP, TRANSFER_SHIP_OFFICE})
                if (m_checks[c].IsChecked() && (!g_pTradeParchment || !g_pTradeParchment->IsShowing() ||
                                                g_pTradeParchment->GetKind() != TransferMode(c)))
                    OpenTransfer(c);
        } else {
            // Sight of the convoy can be lost while its ship list is open; the page then falls
            // back to the general one. The tab brings the list up only while the chosen ship can
            // be seen.
            const bool see = CanSeeShip(GetChosenShip());
            UpdateDeparture();
            if (!see && m_page == SHIPPAGE_LIST) SetPage(SHIPPAGE_FOREIGN);
            if (m_tabs[SHIPTAB_CONVOY_SHOW].WasClicked() && see) SetPage(SHIPPAGE_LIST);
        }
        // The member list may come back empty or the menu may close here, so both are tested
        // before the totals are formed.
        RefreshConvoyMembers(false);
        if (m_ships.empty() || m_menuState != kMenuOpen) return;
        // The totals are summed each frame but cause a redraw only when one of the figures differs
        // from the last ones kept.
        if (const Totals t = ConvoyTotals(); !(t == m_totals)) {
            m_totals = t;
            Invalidate();
        }
        // In a convoy view PruneGroup replaces no selection. For an own convoy it only asks for a
        // redraw when a ship carries the name mark, and for a foreign one it returns at once.
        if (m_page == SHIPPAGE_LIST) PruneGroup();
        break;
    }
    default:
        break;
    }
    // UpdateOwnShip may have cleared or changed the selection before control gets here, so these
    // steps must cope with an empty m_ships.
    if (m_page == SHIPPAGE_ROUTE) UpdateRouteEditor();
    UpdateGoodsCache();
    UpdateLists();
    UpdateTabs();
}

// Each ship found counts towards the number of ships, but crew, strength and loads are summed only
// for one owner: the local merchant in an own convoy, otherwise the owner of the chosen ship.
// Without a chosen ship the totals keep their default values.
CSideMenu_Ship::Totals CSideMenu_Ship::ConvoyTotals() const {
    Totals t;
    const uint16_t chosen = GetChosenShip();
    const CShip* c = ShipAt(chosen);
    if (!c) return t;
    const bool own = m_view == SHIPVIEW_OWN_CONVOY;
    const uint16_t owner = own ? Local() : c->owner;
    for (uint16_t id : m_ships) {
        const CShip* s = ShipAt(id);
        if (!s) continue;
        ++t.ships;
        if (s->owner != owner) continue;
        t.crew += s->crew;
        t.strength += s->weaponStrength;
        // Each ship's fixed load is rounded up to a multiple of 200 before it is added: 450 gives
        // 649 / 200 = 3, so 600, while 400 gives 599 / 200 = 2 and stays 400.
        t.equipment += (s->fixedLoad + 199) / 200 * 200;
        // The floor of zero applies ship by ship, so one whose load is below its fixed load takes
        // nothing away from the others.
        t.load += std::max(s->load - s->fixedLoad, 0);
        t.capacity += std::max(s->capacity, 0);
    }
    if (own) return t;
    // Another's convoy is seen as roughly as his ships: by the chosen ship's index, the goods
    // by the convoy's.
    t.crew = std::max(t.crew - ShownDelta(t.crew, 40, chosen), 1);
    t.strength = std::max(t.strength - ShownDelta(t.strength, 20, chosen), 0);
    // The deviation is taken in steps of 200. A load of 5000 is 25 steps, and a delta of 3 would
    // show 4400. The product is formed in 64 bits so that it cannot overflow, and the result is
    // held between zero and the capacity, which is never negative because each ship adds at least
    // zero.
    const int64_t load =
        static_cast<int64_t>(t.load) - 200 * static_cast<int64_t>(ShownDelta(t.load / 200, 70, c->convoy));
    t.load = static_cast<int32_t>(std::clamp<int64_t>(load, 0, t.capacity));
    return t;
}

void CSideMenu_Ship::UpdateGoodsCache() {
    // Leaving the goods page empties the cache, so on return any goods at all differ from it and
    // the list is drawn afresh.
    if (m_page != SHIPPAGE_GOODS || (m_view != SHIPVIEW_OWN_SHIP && m_view != SHIPVIEW_OWN_CONVOY)) {
        m_goodsCache.clear();
        return;
    }
    // A convoy's hold is the sum of its ships': a trade with any of them changes the list.
    std::vector<GoodsRow> goods = ShownGoods();
    if (goods == m_goodsCache) return;
    m_goodsCache = std::move(goods);
    InvalidateList();
}

RECT CSideMenu_Ship::GetListArea() const {
    // The top edge depends on the page, since each kind of list starts at its own height. The area
    // then runs over the menu's full width down to its bottom.
    int32_t top = m_listTop;
    if (m_page == SHIPPAGE_LIST) top = ShipRowsTop();
    if (m_page == SHIPPAGE_ROUTE) top = m_routeTop;
    if (m_page == SHIPPAGE_CREW) top = m_crewTop;
    return RECT{m_pos.x, top, m_pos.x + m_size.x, m_pos.y + m_size.y};
}

void CSideMenu_Ship::InvalidateList() {
    if (m_menuState == kMenuClosed) return;
    g_ScreenList.InvalidateRect(GetListArea());
}

void CSideMenu_Ship::InvalidateIconArea() {
    if (m_menuState == kMenuClosed || m_page != SHIPPAGE_DECK) return;
    g_ScreenList.InvalidateRect(GetIconArea());
}

void CSideMenu_Ship::ShowSails(uint8_t sails) {
    // The value is stored whatever the page is; only the deck page is redrawn for it.
    m_shownSails = sails;
    InvalidateIconArea();
}

void CSideMenu_Ship::StepWobble(Wobble& w, int32_t halfWidth, int32_t halfHeight) {
    // Negative extents become zero, because std::clamp below needs its lower bound not to exceed
    // the upper one.
    halfWidth = std::max(halfWidth, 0);
    halfHeight = std::max(halfHeight, 0);
    // The step is tried before it is taken: a new direction is drawn only when the present one
    // would leave the box.
    const int32_t x = w.x + w.dx, y = w.y + w.dy;
    // A still picture (the first step) also takes a direction.
    if (std::abs(x) > halfWidth || std::abs(y) > halfHeight || (w.dx == 0 && w.dy == 0)) {
        // dx becomes -1, 0 or 1, while dy is -1 one time in three and otherwise 1. As dy is never
        // 0, the test for a still picture holds only until the first direction is drawn.
        w.dx = crt::rand() % 3 - 1;
        w.dy = crt::rand() % 3 == 0 ? -1 : 1;
        // Beyond half the way to an edge, a direction leading further out is turned round. With
        // halfWidth 10, x 10 and a drawn dx of 1, 20 > 10 and 1 * 10 > 0, so dx becomes -1 and x
        // moves to 9.
        if (std::abs(w.x) * 2 > halfWidth && w.dx * w.x > 0) w.dx = -w.dx;
        if (std::abs(w.y) * 2 > halfHeight && w.dy * w.y > 0) w.dy = -w.dy;
    }
    w.x = std::clamp(w.x + w.dx, -halfWidth, halfWidth);
    w.y = std::clamp(w.y + w.dy, -halfHeight, halfHeight);
}

void CSideMenu_Ship::UpdateWobble() {
    const uint32_t now = g_FrameClock.frameTime;
    // The step waits until its time has come. A remaining wait longer than one interval is taken
    // as a clock that has jumped back, and the step is made at once, as the picture would
    // otherwise stand still until the old time was reached.
    if (now < m_nextWobble && m_nextWobble - now <= kWobbleMs) return;
    m_nextWobble = now + kWobbleMs;
    const Wobble before = m_wobble;
    const POINT box = WobbleBox();
    StepWobble(m_wobble, box.x, box.y);
    // The clamp can hold the picture where it was, and then no redraw is needed.
    if (m_wobble.x != before.x || m_wobble.y != before.y) Invalidate();
}

int32_t CSideMenu_Ship::ShipPitch() const {
    // UpdateLists divides by this pitch, so it must be positive. A chart without a usable row
    // height falls back to the menu's row height, and to 1 if that is not positive either.
    const int32_t pitch = m_shipChart.GetRowHeight() + m_shipChart.GetRowSpacing();
    return pitch > 0 ? pitch : std::max(m_rowHeight, 1);
}

int32_t CSideMenu_Ship::GoodsPitch() const {
    const int32_t pitch = m_goodsChart.GetRowHeight() + m_goodsChart.GetRowSpacing();
    return pitch > 0 ? pitch : std::max(m_rowHeight, 1);
}

int32_t CSideMenu_Ship::ShipRowsTop() const {
    // Under the column heads; a convoy's list stands where the header would.
    return (m_view == SHIPVIEW_GROUP ? m_listTop : m_contentTop + 24) + m_shipChart.GetHeadHeight();
}

// Builds the rows of the goods page: goods with a positive amount in display order, then
// travellers and packets under row numbers of their own. In an own convoy the amounts are summed
// over the ships that share the chosen ship's owner; in other views only the chosen ship counts.
// UpdateGoodsCache compares the result to find changes, so the order must stay the same from frame
// to frame.
std::vector<CSideMenu_Ship::GoodsRow> CSideMenu_Ship::ShownGoods() const {
    std::vector<GoodsRow> rows;
    const CShip* s = ShipAt(GetChosenShip());
    if (!s) return rows;
    int32_t amounts[kGoodCount] = {};
    int32_t travellers = 0, packets = 0;
    const auto add = [&](const CShip& m) {
        for (int32_t g = 0; g < kGoodCount; ++g)
            amounts[g] += m.cargo[g];
        // The traveller count and the loads kept for a mission's freight.
        travellers += m.ticker;
        packets += m.extraLoadUnits;
    };
    if (m_view == SHIPVIEW_OWN_CONVOY) {
        for (uint16_t id : m_ships)
            if (const CShip* m = ShipAt(id); m && m->owner == s->owner) add(*m);
    } else {
        add(*s);
    }
    for (int32_t i = 0; i < kGoodCount; ++i) {
        // The amounts are indexed by good while i is the place in the display, so the order table
        // translates one into the other.
        const int32_t g = GoodsDisplayOrder[i];
        if (amounts[g] > 0) rows.push_back(GoodsRow{g, amounts[g]});
    }
    if (travellers > 0) rows.push_back(GoodsRow{kTravellersRow, travellers});
    if (packets > 0) rows.push_back(GoodsRow{kPacketsRow, packets});
    return rows;
}

void CSideMenu_Ship::UpdateLists() {
    const int32_t left = m_pos.x + kMargin, right = m_pos.x + m_size.x - 6;
    const bool shipList =
        m_page == SHIPPAGE_LIST &&
        (m_view == SHIPVIEW_GROUP || m_view == SHIPVIEW_OWN_CONVOY || m_view == SHIPVIEW_FOREIGN_CONVOY);
    // The charts stand at their x in the menu, their rows down to the menu's bottom.
    const int32_t shipTop = ShipRowsTop();
    const int32_t sp = ShipPitch();
    m_shipChart.SetPosition(m_pos.x + m_shipChartX, shipTop - m_shipChart.GetHeadHeight());
    // Only whole rows count: 400 pixels at a pitch of 18 give 22 rows and leave 4 pixels unused. A
    // top below the list's bottom gives zero rows instead of a negative number.
    m_shipChart.SetRowCount(std::max((ListBottom() - shipTop) / sp, 0));
    const int32_t shipRows = m_shipChart.GetRowCount();
    int32_t first = StepList(m_shipList, m_shipListRows, RECT{left, shipTop, right, shipTop + shipRows * sp},
                             static_cast<int32_t>(m_ships.size()), sp, shipList);
    if (first != m_firstShipRow) {
        m_firstShipRow = first;
        InvalidateList();
    }
    const bool goods =
        m_page == SHIPPAGE_GOODS && (m_view == SHIPVIEW_OWN_SHIP || m_view == SHIPVIEW_OWN_CONVOY);
    const int32_t gp = GoodsPitch();
    m_goodsChart.SetPosition(m_pos.x + m_goodsChartX, m_listTop - m_goodsChart.GetHeadHeight());
    m_goodsChart.SetRowCount(std::max((ListBottom() - m_listTop) / gp, 0));
    const int32_t goodsRows = m_goodsChart.GetRowCount();
    // Off the goods page the list gets zero rows, which also spares building them.
    first = StepList(m_goodsList, m_goodsListRows, RECT{left, m_listTop, right, m_listTop + goodsRows * gp},
                     goods ? static_cast<int32_t>(ShownGoods().size()) : 0, gp, goods);
    if (first != m_firstGoodsRow) {
        m_firstGoodsRow = first;
        InvalidateList();
    }
    // A visible bar takes its thumb size, but at least 12, plus 2 pixels: a thumb of 10 gives 14
    // and one of 16 gives 18. A hidden bar takes nothing. The widths are read after both lists
    // were stepped.
    const auto barWidth = [](CScrollList& list) {
        return list.GetScrollbar().IsVisible() ? std::max(list.GetScrollbar().GetThumbSize(), 12) + 2 : 0;
    };
    m_shipBarWidth = barWidth(m_shipList);
    m_goodsBarWidth = barWidth(m_goodsList);
}

void CSideMenu_Ship::UpdateDeparture() {
    static const char* const kMonths[12] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};
    const CShip* first = m_ships.empty() ? nullptr : ShipAt(m_ships[0]);
    const CConvoy* c = first ? ConvoyAt(first->convoy) : nullptr;
    if (!c) return;
    // The text stays empty unless the first ship is waiting and the leader exists, so the old line
    // disappears once the convoy has sailed.
    std::string text;
    const CShip* leader = ShipAt(c->leader);
    if (first->state == SHIP_WAITING && leader) {
        // A public convoy waiting in port tells when and where it sails.
        const GameDate d = GetDateFromTick(leader->departureTick);
        // The town number is checked against the table's size before it is used; a town without a
        // name leaves the place blank.
        const char* town = c->toTown < NAME_TOWN_SLOTS ? g_NameLists.townNameOf[c->toTown] : nullptr;
        char line[128];
        // Months count from 1, the table from 0: month 1 gives 12 % 12 = 0, January, and month 12
        // gives 23 % 12 = 11, December.
        std::snprintf(line, sizeof line, "Sails on %u. %s %u to %s.", static_cast<uint32_t>(d.day),
                      kMonths[(d.month + 11) % 12], static_cast<uint32_t>(d.year), town ? town : "");
        text = line;
    }
    if (text != m_departure) {
        m_departure = text;
        Invalidate();
    }
}

bool CSideMenu_Ship::GroupIsOneConvoy() const {
    if (m_ships.size() < 2) return false;
    const CShip* first = ShipAt(m_ships[0]);
    // The convoy must really exist. Otherwise ships outside any convoy, which may hold the same
    // number there, would pass as one convoy.
    if (!first || !ConvoyAt(first->convoy)) return false;
    for (uint16_t id : m_ships) {
        const CShip* s = ShipAt(id);
        if (!s || s->convoy != first->convoy) return false;
    }
    return true;
}

void CSideMenu_Ship::PruneGroup() {
    // A foreign convoy holds ships of others, which the ownership test below would drop.
    if (m_view == SHIPVIEW_FOREIGN_CONVOY) return;
    std::vector<uint16_t> kept;
    bool changed = false;
    for (uint16_t id : m_ships) {
        const CShip* s = ShipAt(id);
        if (!s || !IsOwnShip(s) || Gone(s)) {
            changed = true;
            continue;
        }
        if (s->changeMarks & SHIPCHG_NAME) Invalidate();
        kept.push_back(id);
    }
    // The new selection is made after the loop, as it may rewrite the list being walked. It can
    // hold zero ships when none are left.
    if (changed && m_view == SHIPVIEW_GROUP)
        SetSelection(ShipSelection{static_cast<uint16_t>(kept.size()), kept.data(), 0});
}

void CSideMenu_Ship::UpdateOwnShip() {
    const CShip* s = m_ships.empty() ? nullptr : ShipAt(m_ships[0]);
    if (Gone(s)) {
        ClearSelection();
        return;
    }
    const uint16_t id = m_ships[0];
    // This tab returns at once, since s and id belong to the selection it replaces.
    if (m_tabs[SHIPTAB_CONVOY_SHOW].WasClicked()) {
        SetSelection(ShipSelection{1, &id, kSelectConvoy});
        return;
    }
    if (m_tabs[SHIPTAB_AUTO_TRADE].WasClicked()) {
        CParchmentBase::CloseAll(false);
        SetPage(SHIPPAGE_ROUTE);
    } else if (m_tabs[SHIPTAB_CONVOY_BUILD].WasClicked()) {
        if (g_pCreateConvoyParchment && !g_pCreateConvoyParchment->IsVisible())
            g_pCreateConvoyParchment->Open();
    } else if (m_tabs[SHIPTAB_CONVOY_DISSOLVE].WasClicked()) {
        AskDisbandOrLeave();
    } else if (m_tabs[SHIPTAB_CREW].WasClicked()) {
        // The number box is set up before the page appears: it starts at 0 and reaches up to the
        // present crew, so no more sailors can be entered than are aboard.
        const CShip* shown = ShipAt(m_ships[0]);
        m_dismissBox.SetLimits(0, shown ? shown->crew : 0);
        m_dismissBox.SetValue(0);
        SetPage(SHIPPAGE_CREW);
    } else if (m_tabs[SHIPTAB_DECK].WasClicked()) {
        SetPage(SHIPPAGE_DECK);
    } else if (m_tabs[SHIPTAB_GOODS].WasClicked()) {
        // Pressed on the goods page of a ship in port, the tab opens the trade with the town.
        if (m_page == SHIPPAGE_GOODS && s->state < SHIP_TO_SHIPYARD)
            OpenTradeInTown(s->currentTown);
        else
            SetPage(SHIPPAGE_GOODS);
    } else {
        // The boxes are looked at only when no tab was clicked, and the loop stops at the first
        // that needs its transfer opened, so one frame opens at most one.
        for (int32_t c = 0; c < TRANSFER_COUNT; ++c)
            if (m_checks[c].IsChecked() && (!g_pTradeParchment || !g_pTradeParchment->IsShowing() ||
                                            g_pTradeParchment->GetKind() != TransferMode(c))) {
                OpenTransfer(c);
                break;
            }
    }
    if (s->changeMarks) Invalidate();
    if (m_page == SHIPPAGE_CREW) UpdateCrewPage();
    UpdateDeckPage();
}
