// Layout of the ship side menu: its controls, their places at every screen size, the pages and the tabs.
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

void CSideMenu_Ship::AddControls(bool add) {
    CScreen* screens[2] = {HubScreen(), g_ScreenList.GetActiveScreen()};
    std::vector<CQuorlenButton*> all;
    for (CQuorlenButton& b : m_tabs)
        all.push_back(&b);
    for (CQuorlenButton& b : m_checks)
        all.push_back(&b);
    for (CQuorlenButton* b :
         {&m_plus, &m_minus, &m_dismissSailors, &m_dismissCaptain, &m_pirate, &m_startStop, &m_file, &m_fire})
        all.push_back(b);
    for (int32_t r = 0; r < kRouteRows; ++r)
        for (CQuorlenButton* b :
             {static_cast<CQuorlenButton*>(&m_routeTown[r]), &m_routeGoods[r], &m_routeDock[r]})
            all.push_back(b);
    if (add) {
        if (m_controlsAdded || !screens[0]) return;
        for (CQuorlenButton* b : all)
            screens[0]->AddChild(b);
        screens[0]->AddChild(&m_dismissBox);
        for (C2DAnimation& a : m_routeAnims)
            screens[0]->AddChild(&a);
        m_controlsAdded = true;
        return;
    }
    if (!m_controlsAdded) return;
    for (CScrollList* list : {&m_routeList, &m_shipList, &m_goodsList})
        list->GetScrollbar().RemoveFromScreen();
    m_routeListRows = m_shipListRows = m_goodsListRows = -1;
    m_dismissBox.KillFocus();
    for (CScreen* screen : screens)
        if (screen) {
            for (CQuorlenButton* b : all)
                screen->RemoveChild(b);
            screen->RemoveChild(&m_dismissBox);
            for (C2DAnimation& a : m_routeAnims)
                screen->RemoveChild(&a);
        }
    m_controlsAdded = false;
}

void CSideMenu_Ship::ShowDismissBox(bool show) {
    if (!show) m_dismissBox.KillFocus();
    if (m_dismissBox.IsVisible() != show) {
        m_dismissBox.SetVisible(show);
        m_dismissBox.Invalidate();
    }
}

void CSideMenu_Ship::ShowRouteAnims(bool show) {
    show = show && m_menuState == kMenuOpen && m_page == SHIPPAGE_ROUTE;
    for (C2DAnimation& a : m_routeAnims) {
        if (a.IsVisible() == show) continue;
        a.SetVisible(show);
        a.Start(show, true);
        a.Invalidate();
    }
}

void CSideMenu_Ship::HideAllControls() {
    for (CQuorlenButton& b : m_tabs)
        ShowButton(b, false);
    for (CQuorlenButton& b : m_checks)
        ShowButton(b, false);
    for (CQuorlenButton* b :
         {&m_plus, &m_minus, &m_dismissSailors, &m_dismissCaptain, &m_pirate, &m_startStop, &m_file, &m_fire})
        ShowButton(*b, false);
    ShowDismissBox(false);
    ShowRouteAnims(false);
    for (int32_t r = 0; r < kRouteRows; ++r) {
        ShowButton(m_routeTown[r], false);
        ShowButton(m_routeGoods[r], false);
        ShowButton(m_routeDock[r], false);
    }
    for (CScrollList* list : {&m_routeList, &m_shipList, &m_goodsList})
        list->GetScrollbar().SetVisible(false);
}

void CSideMenu_Ship::Relayout() {
    const int32_t x = m_pos.x, y = m_pos.y, W = m_size.x;
    m_rowHeight = std::max(ParchmentFontHeight(kParchmentBodyFont) + 3, 14);
    // Two rows of three tabs; the show-convoy tab takes the create-convoy tab's place.
    const int32_t tw = m_tabs[0].GetWidth() > 0 ? m_tabs[0].GetWidth() : 72;
    const int32_t gap = std::max((W - 3 * tw) / 4, 0);
    const int32_t order[SHIPTAB_COUNT] = {0, 1, 2, 3, 4, 3, 5};
    for (int32_t t = 0; t < SHIPTAB_COUNT; ++t) {
        const int32_t slot = order[t];
        Place(m_tabs[t], x + gap + (slot % 3) * (tw + gap), y + 4 + (slot / 3) * kTabHeight);
    }
    m_contentTop = y + 4 + 2 * kTabHeight + 4;
    // The own header: name line, picture, status, ship line and load line. The picture gives
    // way on a short display so that the longest page (the crew) still fits below.
    const int32_t fixed = m_contentTop - y + 22 + 4 * m_rowHeight + 6;
    const int32_t crewPage = 6 * m_rowHeight + 2 * kTabHeight + 40;
    m_pictureHeight = std::clamp(m_size.y - fixed - crewPage, 40, 96);
    m_listTop = m_contentTop + 22 + m_pictureHeight + 4 * m_rowHeight + 6;
    const int32_t top = m_listTop;
    const int32_t cw = m_checks[0].GetWidth() > 0 ? m_checks[0].GetWidth() : 168;
    for (int32_t c = 0; c < TRANSFER_COUNT; ++c)
        Place(m_checks[c], x + (W - cw) / 2, top + c * (kTabHeight + 2));
    // Crew page: the sailors row and the captain's buttons. Where even the smallest picture
    // leaves no room for the captain's buttons, the page leaves the picture out.
    const int32_t crewHeight = 5 * m_rowHeight + 44 + 6 + std::max(m_dismissCaptain.GetHeight(), 24) + 4;
    m_crewPicture = top + crewHeight <= y + m_size.y;
    m_crewTop = m_crewPicture ? top : top - m_pictureHeight - 4;
    m_moraleX = x + kMargin;
    const MenuPlace& morale = m_places[PLACE_MORALE];
    if (morale.set) {
        m_moraleX = x + morale.x;
        m_crewTop = y + morale.y;
        // The picture stays where the header that holds it ends above the morale line.
        m_crewPicture = m_crewTop >= top;
    }
    const MenuPlace& pay = m_places[PLACE_PAY];
    m_payX = pay.set ? x + pay.x : m_moraleX;
    m_payY = pay.set ? y + pay.y : m_crewTop + m_rowHeight + 2;
    const MenuPlace& sailors = m_places[PLACE_SAILORS];
    const int32_t sailorsX = sailors.set ? x + sailors.x : x + kMargin;
    const int32_t crewRow = sailors.set ? y + sailors.y : m_crewTop + 2 * m_rowHeight + 6;
    Place(m_minus, sailorsX, crewRow);
    Place(m_plus, sailorsX + 72, crewRow);
    // The box between "-" and "+", on the buttons' middle.
    const int32_t boxLeft = sailorsX + m_minus.GetWidth() + 2;
    m_dismissBox.SetSize(std::max(sailorsX + 72 - 2 - boxLeft, 8), m_dismissBox.GetHeight(), 0);
    m_dismissBox.SetPosition(boxLeft, crewRow + (m_minus.GetHeight() - m_dismissBox.GetHeight()) / 2,
                             kButtonDepth);
    Place(m_dismissSailors, x + W - kMargin - m_dismissSailors.GetWidth(), crewRow);
    Place(m_dismissCaptain, x + kMargin, crewRow + 3 * m_rowHeight + 44);
    Place(m_pirate, x + W - kMargin - m_pirate.GetWidth(), crewRow + 3 * m_rowHeight + 44);
    // Deck page: the deck picture, the strength line, then in a battle the sail icons with the
    // fire button beside them where the armed sailors' line stands otherwise; the reload bar
    // under the deck takes six pixels.
    const MenuPlace& deck = m_places[PLACE_DECK];
    m_deckX = deck.set ? x + deck.x : -1;
    m_deckY = deck.set ? y + deck.y : top;
    const MenuPlace& icons = m_places[PLACE_SAIL_ICONS];
    m_sailIconsX = icons.set ? x + icons.x : x + kMargin;
    m_sailIconsY = icons.set ? y + icons.y : m_deckY + 64 + 6 + 6 + m_rowHeight + 4;
    // The fire button stands under the tabs' header, 84 pixels in from the menu's right edge,
    // at the right of the header's name line.
    Place(m_fire, x + W - kFireFromRight, y + HeaderHeight());
    // Route editor: the page leaves out the ship's picture to make room for its rows; the
    // heading with "File" at the right, start/stop under it, then the rows.
    m_routeTop = m_listTop - m_pictureHeight - 4;
    Place(m_file, x + W - kMargin - m_file.GetWidth(), m_routeTop);
    Place(m_startStop, x + kMargin, m_routeTop + kTabHeight);
    // The animations stand right of the start/stop button and left of "File".
    Point3 animSize{};
    m_routeAnims[0].GetSize(animSize);
    const int32_t animY = m_routeTop + kTabHeight + (m_startStop.GetHeight() - animSize.y) / 2;
    m_routeAnims[0].SetPosition(x + kMargin + m_startStop.GetWidth() + 4, animY, kButtonDepth);
    m_routeAnims[1].SetPosition(x + W - kMargin - m_file.GetWidth() - 4 - animSize.x,
                                m_routeTop + (m_file.GetHeight() - animSize.y) / 2, kButtonDepth);
    m_routeRowsTop = m_routeTop + 2 * kTabHeight + 2;
    // Six rows where the menu is tall enough, fewer on a short display.
    m_routeVisibleRows = std::clamp((y + m_size.y - 2 - m_routeRowsTop) / RoutePitch(), 1, kRouteVisibleRows);
    m_routeChart.SetRowCount(m_routeVisibleRows);
    m_routeListRows = m_shipListRows = m_goodsListRows = -1;
    LayoutRouteRows();
}

int32_t RouteDropRow(int32_t dragged, int32_t draggedTop, int32_t stops, int32_t rowsTop, int32_t firstRow,
                     int32_t pitch) {
    if (stops <= 0) return dragged;
    for (int32_t i = 0; i < stops; ++i) {
        if (i == dragged) continue;
        if (rowsTop + (i - firstRow) * pitch >= draggedTop) return i - 1;
    }
    return stops - 1;
}

int32_t CSideMenu_Ship::RouteRowTop(int32_t row) const {
    return m_routeRowsTop + (row - m_firstRouteRow) * RoutePitch();
}

int32_t CSideMenu_Ship::RoutePitch() const {
    const int32_t pitch = m_routeChart.GetRowHeight() + m_routeChart.GetRowSpacing();
    return pitch > 0 ? pitch : kRoutePitch;
}

int32_t CSideMenu_Ship::StepList(CScrollList& list, int32_t& knownRows, const RECT& area, int32_t rows,
                                 int32_t pitch, bool shown) {
    CQ9Scrollbar& bar = list.GetScrollbar();
    const int32_t visible = std::max<int32_t>((area.bottom - area.top) / std::max(pitch, 1), 1);
    if (rows != knownRows) {
        knownRows = rows;
        bar.Setup(area, rows * pitch, pitch, HubScreen());
        list.SetRowCount(rows);
    }
    const bool show = shown && m_menuState == kMenuOpen && rows > visible;
    if (bar.IsVisible() != show) bar.SetVisible(show);
    list.Update();
    return std::clamp(list.GetFirstRow(), 0, std::max(rows - visible, 0));
}

void CSideMenu_Ship::LayoutRouteScroll(int32_t rows) {
    // From the route chart's left; the bar keeps two pixels off the menu's edge so that the
    // chart's four columns fit beside it.
    const RECT r{m_pos.x + m_routeChartX, m_routeRowsTop, m_pos.x + m_size.x - 2,
                 m_routeRowsTop + m_routeVisibleRows * RoutePitch()};
    const int32_t first =
        StepList(m_routeList, m_routeListRows, r, rows, RoutePitch(), m_page == SHIPPAGE_ROUTE);
    if (first != m_firstRouteRow) {
        m_firstRouteRow = first;
        LayoutRouteRows();
        InvalidateList();
    }
}

void CSideMenu_Ship::LayoutRouteRows() {
    const int32_t x = m_pos.x;
    const int32_t pitch = RoutePitch();
    // The route chart's columns: the stop's number, the town (the row's handle), "Goods" and
    // the docking mode; they leave the scroll bar its room at the right. A layout without the
    // chart packs the buttons side by side from the menu's left edge.
    m_routeChart.SetPosition(x + m_routeChartX, m_routeRowsTop);
    const auto column = [&](uint32_t c, int32_t packed) {
        Point3 origin{};
        return m_routeChart.GetColumnCount() >= 4 && m_routeChart.GetColumnOrigin(c, origin) ? origin.x
                                                                                             : x + packed;
    };
    // The widest of the numbers as DrawRoutePage writes them.
    int32_t numbers = 0;
    for (int32_t n = 1; n <= kRouteRows; ++n) {
        char text[8];
        std::snprintf(text, sizeof text, "%i ", static_cast<int>(n));
        numbers = std::max(numbers, ParchmentTextWidth(kParchmentBodyFont, text));
    }
    const int32_t townW = m_routeTown[0].GetWidth(), goodsW = m_routeGoods[0].GetWidth();
    m_routeNumberX = column(0, 2) - x;
    const int32_t townX = column(1, 2 + numbers);
    const int32_t goodsX = column(2, 2 + numbers + townW + 2);
    const int32_t dockX = column(3, 2 + numbers + townW + 2 + goodsW + 2);
    for (int32_t r = 0; r < kRouteRows; ++r) {
        const int32_t y = m_routeRowsTop + (r - m_firstRouteRow) * pitch;
        // The dragged button follows the mouse until it is let go.
        if (!m_routeTown[r].IsCaptured()) {
            // The track runs over the visible rows, from half a row above the first to the
            // row below the last, so that a stop can go to the front or the end.
            Place(m_routeTown[r], townX, m_routeRowsTop - pitch / 2);
            m_routeTown[r].SetTarget(m_routeVisibleRows * pitch + pitch / 2);
            Place(m_routeTown[r], townX, y);
        }
        Place(m_routeGoods[r], goodsX, y);
        Place(m_routeDock[r], dockX, y);
    }
}

void CSideMenu_Ship::SetPage(int32_t page) {
    if (m_page == page) return;
    m_page = page;
    ShowPageControls();
    Invalidate();
}

void CSideMenu_Ship::ShowPageControls() {
    if (m_menuState != kMenuOpen) return;
    const bool own = m_view == SHIPVIEW_OWN_SHIP;
    for (CQuorlenButton& c : m_checks)
        ShowButton(c, m_page == SHIPPAGE_TRANSFER);
    const bool crew = own && m_page == SHIPPAGE_CREW;
    for (CQuorlenButton* b : {&m_plus, &m_minus, &m_dismissSailors, &m_dismissCaptain, &m_pirate})
        ShowButton(*b, crew);
    ShowDismissBox(crew);
    const bool route = m_page == SHIPPAGE_ROUTE;
    ShowButton(m_startStop, route);
    ShowButton(m_file, route);
    if (!route) {
        for (int32_t r = 0; r < kRouteRows; ++r) {
            ShowButton(m_routeTown[r], false);
            ShowButton(m_routeGoods[r], false);
            ShowButton(m_routeDock[r], false);
        }
        m_routeList.GetScrollbar().SetVisible(false);
        m_dragRow = -1;
        ShowRouteAnims(false);
    } else
        m_routeStopCount = -1;
    UpdateTabs();
}

// ---- Tabs ----

bool CSideMenu_Ship::CanFormConvoy() const {
    if (m_ships.empty()) return false;
    const CShip* first = ShipAt(m_ships[0]);
    if (!first) return false;
    for (uint16_t id : m_ships) {
        const CShip* s = ShipAt(id);
        if (!s || ConvoyAt(s->convoy) || s->state > SHIP_WAITING || s->currentTown != first->currentTown ||
            !IsOwnShip(s))
            return false;
    }
    return true;
}

ShipTabState CSideMenu_Ship::GetTabState(int32_t tab) const {
    ShipTabState st;
    const CShip* first = m_ships.empty() ? nullptr : ShipAt(m_ships[0]);
    const CShip* chosen = ShipAt(GetChosenShip());
    const bool bothBits = first && (first->state & 0x14) == 0x14;
    switch (m_view) {
    case SHIPVIEW_GROUP:
        if (tab == SHIPTAB_CONVOY_BUILD)
            st = {true, CanFormConvoy()};
        else if (tab != SHIPTAB_CONVOY_SHOW)
            st.visible = true;
        return st;
    case SHIPVIEW_OWN_SHIP: {
        const bool inConvoy = first && ConvoyAt(first->convoy);
        switch (tab) {
        case SHIPTAB_GOODS:
        case SHIPTAB_CREW:
        case SHIPTAB_DECK:
            return {true, true};
        case SHIPTAB_CONVOY_BUILD:
            return {!inConvoy, !inConvoy && first && first->state <= SHIP_WAITING};
        case SHIPTAB_CONVOY_DISSOLVE:
            return {true, inConvoy && !bothBits};
        case SHIPTAB_CONVOY_SHOW:
            return {inConvoy, inConvoy};
        case SHIPTAB_AUTO_TRADE:
            if (inConvoy) return {true, false, kTipRouteInConvoy};
            if (!first || !HasCaptain(*first)) return {true, false, kTipRouteNeedsCaptain};
            return {true, true};
        }
        return st;
    }
    case SHIPVIEW_OWN_CONVOY:
        switch (tab) {
        case SHIPTAB_GOODS:
            return {true, true};
        case SHIPTAB_CONVOY_BUILD:
            return {false, false};
        case SHIPTAB_CONVOY_DISSOLVE:
            return {true, !bothBits};
        case SHIPTAB_CONVOY_SHOW:
            return {true, true};
        case SHIPTAB_AUTO_TRADE:
            return {true, true};
        default:
            return {true, false};
        }
    case SHIPVIEW_FOREIGN_SHIP: {
        const bool see = first && CanSeeShip(m_ships[0]);
        if (tab == SHIPTAB_CONVOY_SHOW) return {true, see && first && ConvoyAt(first->convoy)};
        return {tab != SHIPTAB_CONVOY_BUILD, false};
    }
    case SHIPVIEW_FOREIGN_CONVOY:
        if (tab == SHIPTAB_CONVOY_SHOW) return {true, chosen && CanSeeShip(GetChosenShip())};
        return {tab != SHIPTAB_CONVOY_BUILD, false};
    default:
        return st;
    }
}

void CSideMenu_Ship::UpdateTabs() {
    if (m_menuState != kMenuOpen) return;
    for (int32_t t = 0; t < SHIPTAB_COUNT; ++t) {
        const ShipTabState st = GetTabState(t);
        ShowButton(m_tabs[t], st.visible);
        EnableButton(m_tabs[t], st.enabled);
        const int32_t tip = st.enabled ? -1 : st.reason;
        if (m_tabs[t].GetTooltipId(0) != tip) {
            m_tabs[t].SetTooltipId(0, tip);
            m_tabs[t].SetTooltipChanged(true);
        }
    }
}
