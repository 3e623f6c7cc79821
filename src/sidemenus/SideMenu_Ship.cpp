/*
 * Holds the ships the player has picked and shows them as a group, a single ship or a convoy, own
 * or foreign. SetSelection sorts the ids by name and either changes the shown list in place or
 * requests the menu from CMenuBase. Open then derives the view and its first page, OnOpened shows
 * the controls, and Close and OnClosed take them away again. The view follows from m_ships,
 * m_flags and m_convoy, which have to change together. OnShipRemoved and OnConvoyRemoved keep the
 * list from naming records that are gone.
 */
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

// The order has to match the SHIPTEX_ indices: Load reads the key at place i into
// g_ShipMenuTextures[i].
const char* const g_ShipMenuTextureKeys[SHIPTEX_COUNT] = {
    "KnotenTexID",        "KugelBigTexID",     "KugelSmallTexID",   "CrewSmallTexID",    "SunkenTexID",
    "SailingTexID",       "AnchorTexID",       "RepairTexID",       "WeaponsTexID",      "MegaFassTexID",
    "MegaFassWhiteTexID", "FassTexID",         "LastTexID",         "WarenwertTexID",    "KaptainTexID",
    "MoralHeuerTexID",    "BonusTexID",        "WaffenTexID",       "LagerTexID",        "DeckTexID",
    "SchniggeTexID",      "KraierTexID",       "KoggeTexID",        "HolkTexID",         "SchniggeTex2ID",
    "KraierTex2ID",       "KoggeTex2ID",       "HolkTex2ID",        "SchniggeBackTexID", "KraierBackTexID",
    "KoggeBackTexID",     "HolkBackTexID",     "MaskeTexID",        "PiratTexID",        "AutoTradeTexID",
    "KonvoiLeaderTexID",  "KonvoiMemberTexID", "PirateMarkerTexID", "AusliegTexID",      "AuctionTexID",
    "OfferedTexID",       "BuildTexID",        "AusbauTexID",       "RepairWaitTexID",
};
int32_t g_ShipMenuTextures[SHIPTEX_COUNT] = {};

CSideMenu_Ship::CSideMenu_Ship() : CMenuBase("CSideMenu_Ship") {}

CSideMenu_Ship::~CSideMenu_Ship() {
    AddControls(false);
    // The global pointer is cleared only if it still names this object, so a successor already
    // stored there is kept.
    if (g_pSideMenuShip == this) g_pSideMenuShip = nullptr;
}

void CSideMenu_Ship::ReleaseControls() {
    AddControls(false);
}

bool CSideMenu_Ship::Load(const char* file, int32_t number) {
    char section[32];
    FormatPositional(section, sizeof section, "SideMenuShip%u", static_cast<uint32_t>(number));
    m_textureList = g_IniCache.GetInt(section, "TexListID", 0, file);
    if (m_textureList > 0) g_TextureList.Load(file, m_textureList);
    // The present value is passed as the default, so a layout without this key leaves the deck
    // line where it was.
    m_deckTopLine = g_IniCache.GetInt(section, "DeckTopLine", m_deckTopLine, file);
    m_deckBottomLine = g_IniCache.GetInt(section, "DeckBottomLine", m_deckBottomLine, file);
    for (int32_t i = 0; i < SHIPTEX_COUNT; ++i)
        g_ShipMenuTextures[i] = g_IniCache.GetInt(section, g_ShipMenuTextureKeys[i], 0, file);
    char buttonFile[260];
    g_IniCache.GetString(section, "BtnFile", "./scripts/default.ini", buttonFile, sizeof buttonFile, file);
    const std::string buttons = ini2d::Unquote(buttonFile);
    // A button the layout names comes from its button file; 0 leaves the standard face.
    const auto loadButton = [&](CQuorlenButton& b, const char* key, int32_t standard, const char* caption) {
        const int32_t id = g_IniCache.GetInt(section, key, 0, file);
        // An id whose button cannot be loaded falls through to the standard face too, so the
        // button gets its caption either way.
        if (id > 0 && b.Load(buttons.c_str(), id)) {
            b.SetText(caption);
            b.SetVisible(false);
        } else {
            MakeButton(b, standard, caption);
        }
    };
    static const char* const kTabKeys[SHIPTAB_COUNT] = {
        "GoodsBtnID",          "CrewBtnID",       "DeckBtnID",     "KonvoiBuildBtnID",
        "KonvoiDissolveBtnID", "KonvoiShowBtnID", "AutoTradeBtnID"};
    for (int32_t t = 0; t < SHIPTAB_COUNT; ++t)
        loadButton(m_tabs[t], kTabKeys[t], 2, kTabCaptions[t]);
    // The tabs follow Relayout's arrangement; these places are the pages' own.
    static const char* const kPlaceKeys[PLACE_COUNT] = {"Moral2DPos", "Heuer2DPos", "MatrosenEntlassen2DPos",
                                                        "Deck2DPos", "Knoten2DPos"};
    for (int32_t i = 0; i < PLACE_COUNT; ++i) {
        int32_t px = 0, py = 0, pz = 0;
        // Cleared before reading, so that a layout without this key does not inherit the place
        // from a layout loaded earlier.
        m_places[i] = MenuPlace{};
        if (ReadIniTriple(px, py, pz, section, kPlaceKeys[i], file)) m_places[i] = MenuPlace{true, px, py};
    }
    m_textX = g_IniCache.GetInt(section, "TextXOffset", 0, file);
    m_headFont = g_IniCache.GetInt(section, "ShipInfoHeadFontID", 0, file);
    m_symbolGap = g_IniCache.GetInt(section, "ShipInfoSymbolSpacing", 0, file);
    m_equipmentColour = static_cast<uint32_t>(g_IniCache.GetInt(section, "WeaponsCrewColor", 0, file));
    m_goodsColour = static_cast<uint32_t>(g_IniCache.GetInt(section, "GoodsColor", 0, file));
    m_shipChart.Load(file, static_cast<uint32_t>(g_IniCache.GetInt(section, "ChartID", 0, file)));
    m_goodsChart.Load(file, static_cast<uint32_t>(g_IniCache.GetInt(section, "GoodsChartID", 0, file)));
    m_routeChart.Load(file, static_cast<uint32_t>(g_IniCache.GetInt(section, "AutoTradeChartID", 0, file)));
    // A chart's x counts from the menu's left edge; its y follows the page.
    m_shipChartX = m_shipChart.GetPosition().x;
    m_goodsChartX = m_goodsChart.GetPosition().x;
    m_routeChartX = m_routeChart.GetPosition().x;
    const char* const checks[TRANSFER_COUNT] = {"Town <-> Office", "Town <-> Ship", "Ship <-> Office",
                                                "Weapons"};
    for (int32_t c = 0; c < TRANSFER_COUNT; ++c) {
        MakeButton(m_checks[c], 4, checks[c]);
        m_checks[c].SetType(kButtonCheck);
        m_checkStates[c].Clear();
        // The button refers to an entry in m_checkStates. Both arrays are members of this menu, so
        // the entry exists as long as the button does.
        m_checks[c].SetUserData(&m_checkStates[c]);
    }
    MakeButton(m_plus, 0, "+");
    MakeButton(m_minus, 0, "-");
    m_plus.SetType(kButtonPermanent);
    m_minus.SetType(kButtonPermanent);
    m_plus.SetRepeat(120, 400);
    m_minus.SetRepeat(120, 400);
    m_dismissBox.Load(file, g_IniCache.GetInt(section, "MatrosenEntlassenBtnID", 0, file));
    m_dismissBox.SetUserData(&m_dismissBox.GetOwnEntry());
    m_dismissBox.SetAllowedChars("0123456789");
    m_dismissBox.maxLength = 4;
    m_dismissBox.SetLimits(0, 0);
    m_dismissBox.SetValue(0);
    m_dismissBox.SetVisible(false);
    // The dismiss buttons share their rows with "-", "+" and "Pirate": the narrower face
    // where the caption, in the buttons' own font, fits it at all, else the menu's 240 pixels
    // do not hold the row.
    const int32_t font = kParchmentBodyFont;
    // Picks template 3 when the caption and 8 spare pixels fit: a caption of 92 pixels needs a
    // face at least 100 wide. Otherwise the caption is measured again in the body font and
    // TemplateForWidth chooses.
    auto dismissTemplate = [&](const char* caption) {
        return ParchmentTextWidth(g_DialogButtons[3].GetFontId(), caption) + 8 <=
                       g_DialogButtons[3].GetWidth()
                   ? 3
                   : TemplateForWidth(ParchmentTextWidth(font, caption));
    };
    MakeButton(m_dismissSailors, dismissTemplate("dismiss sailors"), "dismiss sailors");
    MakeButton(m_dismissCaptain, dismissTemplate("dismiss captain"), "dismiss captain");
    MakeButton(m_pirate, TemplateForWidth(ParchmentTextWidth(font, "Pirate")), "Pirate");
    for (int32_t r = 0; r < kRouteRows; ++r) {
        MakeButton(m_routeTown[r], 3, "Select town");
        // A stop's town button is also its handle: dragged, it moves the stop in the ring.
        m_routeTown[r].SetDraggable(true);
        MakeButton(m_routeGoods[r], 1, "Goods");
        MakeButton(m_routeDock[r], 0, "X");
    }
    char scrollbarFile[260];
    g_IniCache.GetString(section, "ScrollbarFile", "./scripts/default.ini", scrollbarFile,
                         sizeof scrollbarFile, file);
    // The three lists share one scroll bar layout, but each loads its own copy, hidden until a
    // page needs it.
    for (CScrollList* list : {&m_routeList, &m_shipList, &m_goodsList}) {
        list->GetScrollbar().Load(ini2d::Unquote(scrollbarFile).c_str(),
                                  g_IniCache.GetInt(section, "ScrollbarID", 0, file));
        list->GetScrollbar().SetVisible(false);
    }
    m_routeListRows = m_shipListRows = m_goodsListRows = -1;
    for (C2DAnimation& a : m_routeAnims) {
        a.Load("./scripts/sidemenu.ini", 29);
        a.SetVisible(false);
    }
    MakeButton(m_startStop, 0, "");
    m_startStop.SetType(kButtonCheck);
    MakeButton(m_file, 1, "File");
    m_file.SetTooltipId(-1, 20055); // "Load or Save Auto Trade"
    loadButton(m_fire, "FireButtonBtnID", 2, "Fire");
    // The town and route-file choices share the convoy dialog's list layout.
    m_choice.Load("./scripts/parchment.ini", g_IniCache.GetInt("SIDEMENU_STATISTIK", "ParchmentID", 0, file));
    Relayout();
    return true;
}

// ---- The selection ----

uint16_t CSideMenu_Ship::GetSelection(const uint16_t** ships, uint8_t* flags, bool wholeConvoy) const {
    if (flags) *flags = m_flags;
    if (m_ships.empty()) {
        if (ships) *ships = nullptr;
        return 0;
    }
    // A convoy answers with its chosen ship alone unless the whole convoy is wanted. With m_ships
    // {12, 7, 30} and m_chosen 1 the caller gets a pointer to 7 and a count of 1; with wholeConvoy
    // it gets all three. An index out of range falls back to the first ship. The pointer leads
    // into m_ships and is stale once the list changes.
    if (m_flags == kSelectConvoy && !wholeConvoy) {
        const size_t chosen = m_chosen >= 0 && static_cast<size_t>(m_chosen) < m_ships.size() ? m_chosen : 0;
        if (ships) *ships = &m_ships[chosen];
        return 1;
    }
    if (ships) *ships = m_ships.data();
    return static_cast<uint16_t>(m_ships.size());
}

// For a group or a single ship this is the first id in name order, for a convoy the chosen one,
// and SHIP_NONE when nothing is selected.
uint16_t CSideMenu_Ship::GetChosenShip() const {
    const uint16_t* ships = nullptr;
    return GetSelection(&ships, nullptr, false) && ships ? ships[0] : SHIP_NONE;
}

void CSideMenu_Ship::ClearSelection() {
    m_ships.clear();
    m_flags = 0;
    m_convoy = -1;
    m_chosen = 0;
    ++m_changeCount;
    // The request for no menu is made only if this menu is on the screen or about to be. Otherwise
    // it would disturb whichever other menu has the area.
    if (m_menuState != kMenuClosed || g_MenuBase.requested == this) CMenuBase::Request(nullptr, 0);
    Invalidate();
}

uint8_t CSideMenu_Ship::GetSelectionKindFor(uint16_t ship) const {
    // In a sea battle ships are picked one by one, whatever convoy they sail in.
    if (ViewNotify().SeaBattleShown()) return kSelectBattleSingle;
    const CShip* s = ShipAt(ship);
    if (!s || !ConvoyAt(s->convoy)) return 0;
    // The first pick of a convoy ship selects the convoy. Picking a ship of the convoy already
    // selected gives 0, which selects that ship by itself.
    const bool shown =
        !m_ships.empty() && m_flags == kSelectConvoy && m_convoy == static_cast<int16_t>(s->convoy);
    return shown ? 0 : kSelectConvoy;
}

void CSideMenu_Ship::SetSelection(const ShipSelection& selection) {
    // A null list counts as empty and ends in ClearSelection; ids beyond kMaxSelectedShips are
    // dropped.
    const uint32_t n = selection.ships ? std::min<uint32_t>(selection.count, kMaxSelectedShips) : 0;
    if (n == 0) {
        ClearSelection();
        return;
    }
    // The ids are copied before m_ships is touched, so a caller may pass a pointer that leads into
    // m_ships, such as one from GetSelection.
    std::vector<uint16_t> ids(selection.ships, selection.ships + n);
    SortIdsByName(ids);
    const uint8_t flags = selection.flags;
    // The convoy flag wins over the number of ships: three ids with it are a convoy, three without
    // it a group. A single id with kSelectGroup is a group as well.
    const bool group = ((flags & kSelectGroup) || n > 1) && !(flags & kSelectConvoy);
    const bool showing = m_menuState == kMenuOpen || m_menuState == kMenuScrollingIn;
    const bool current = g_MenuBase.current == this || g_MenuBase.requested == this;
    if (current && m_menuState != kMenuClosed) {
        if (m_view == SHIPVIEW_GROUP && group) {
            // Another group: the list changes in place.
            m_ships = std::move(ids);
            m_flags = flags;
            ++m_changeCount;
            // Keeps the marked row inside the shorter list: row 4 becomes row 2 when three ships
            // are left, while -1 for no row stays -1.
            m_hoveredRow = std::min<int32_t>(m_hoveredRow, static_cast<int32_t>(m_ships.size()) - 1);
            if (m_menuState == kMenuScrollingOut) CMenuBase::Request(this, m_parameter);
            Invalidate();
            return;
        }
        if ((m_view == SHIPVIEW_OWN_SHIP || m_view == SHIPVIEW_FOREIGN_SHIP) && n == 1 && !group &&
            !(flags & kSelectConvoy)) {
            // The ship is already on the screen, so its page and state stay as they are.
            if (showing && !m_ships.empty() && ids[0] == m_ships[0]) return;
            // The menu is rolling away and the same ship is picked again. Close noted it in
            // m_lastShown, so the menu is called back with its old parameter instead of being
            // requested as a new selection.
            if (m_menuState == kMenuScrollingOut && static_cast<int32_t>(ids[0]) == m_lastShown) {
                m_ships = std::move(ids);
                m_flags = 0;
                CMenuBase::Request(this, m_parameter);
                return;
            }
        }
        if ((m_view == SHIPVIEW_OWN_CONVOY || m_view == SHIPVIEW_FOREIGN_CONVOY) && (flags & kSelectConvoy)) {
            const CShip* s = ShipAt(ids[0]);
            const CConvoy* c = s ? ConvoyAt(s->convoy) : nullptr;
            // A convoy is recognised by its leader, because RefreshConvoyMembers makes the leader
            // the chosen ship. Picking another member of the shown convoy therefore changes
            // nothing.
            if (c && showing && c->leader == GetChosenShip()) return;
            if (c && m_menuState == kMenuScrollingOut && static_cast<int32_t>(c->leader) == m_lastShown) {
                m_ships = std::move(ids);
                m_flags = kSelectConvoy;
                m_convoy = static_cast<int16_t>(s->convoy);
                RefreshConvoyMembers(true);
                CMenuBase::Request(this, m_parameter);
                return;
            }
        }
    }
    m_ships = std::move(ids);
    m_flags = flags;
    m_convoy = -1;
    m_chosen = 0;
    ++m_changeCount;
    if (flags & kSelectConvoy) {
        const CShip* s = ShipAt(m_ships[0]);
        if (s && ConvoyAt(s->convoy)) {
            m_convoy = static_cast<int16_t>(s->convoy);
            RefreshConvoyMembers(true);
            // RefreshConvoyMembers clears the selection when the convoy has no usable ships or is
            // on an expedition. Going on would request the menu for an empty list.
            if (m_ships.empty()) return;
        }
    }
    // The count just raised goes along as the parameter, unlike the callbacks above, which repeat
    // m_parameter.
    CMenuBase::Request(this, m_changeCount);
}

void CSideMenu_Ship::OnShipRemoved(uint16_t ship, uint32_t) {
    if (std::find(m_ships.begin(), m_ships.end(), ship) == m_ships.end()) return;
    if (m_menuState == kMenuClosed && g_MenuBase.requested != this) {
        // Nothing shows the list: it only must not name the record once it is reused.
        RemoveIdFromList(m_ships, ship);
        ++m_changeCount;
        return;
    }
    switch (m_view) {
    case SHIPVIEW_GROUP: {
        std::vector<uint16_t> rest = m_ships;
        RemoveIdFromList(rest, ship);
        // With flags 0 the rest is judged by its number: two or more stay a group, one is
        // requested as a single ship, none clears the selection.
        SetSelection(ShipSelection{static_cast<uint16_t>(rest.size()), rest.data(), 0});
        return;
    }
    case SHIPVIEW_OWN_CONVOY:
    case SHIPVIEW_FOREIGN_CONVOY: {
        // The chosen ship is remembered by id because the removal shifts the places. With {4, 9,
        // 15} and 15 chosen at index 2, removing 4 leaves it at index 1. If the chosen ship itself
        // is gone, the first one takes over.
        const uint16_t chosen = GetChosenShip();
        RemoveIdFromList(m_ships, ship);
        ++m_changeCount;
        if (m_ships.empty()) {
            ClearSelection();
            m_lastShown = -1;
            return;
        }
        const auto it = std::find(m_ships.begin(), m_ships.end(), chosen);
        m_chosen = it == m_ships.end() ? 0 : static_cast<int32_t>(it - m_ships.begin());
        Invalidate();
        return;
    }
    default:
        ClearSelection();
        m_lastShown = -1;
        return;
    }
}

void CSideMenu_Ship::OnConvoyRemoved(uint16_t convoy) {
    // m_convoy is signed with -1 for none, so the index is cast to the same type before the two
    // are compared.
    if (m_ships.empty() || m_convoy != static_cast<int16_t>(convoy)) return;
    // m_view is decided only in Open. The test of m_flags catches a convoy that is selected but
    // whose menu has not opened yet.
    if (m_view == SHIPVIEW_OWN_CONVOY || m_view == SHIPVIEW_FOREIGN_CONVOY || m_flags == kSelectConvoy) {
        ClearSelection();
        m_lastShown = -1;
    }
}

int32_t CSideMenu_Ship::GetView() const {
    if (m_ships.empty()) return SHIPVIEW_NONE;
    const bool group = (m_flags & kSelectGroup) != 0 || m_ships.size() >= 2;
    if (group && (m_flags & kSelectConvoy) == 0) return SHIPVIEW_GROUP;
    const CShip* first = ShipAt(m_ships[0]);
    if (!first) return SHIPVIEW_NONE;
    // A convoy flag whose convoy no longer exists falls back to the view of the single first ship.
    // For a real convoy the leader's owner decides between own and foreign, not the first ship in
    // name order.
    const CConvoy* c = (m_flags & kSelectConvoy) ? ConvoyAt(first->convoy) : nullptr;
    if (!c) return IsOwnShip(first) ? SHIPVIEW_OWN_SHIP : SHIPVIEW_FOREIGN_SHIP;
    const CShip* leader = ShipAt(c->leader);
    return leader && IsOwnShip(leader) ? SHIPVIEW_OWN_CONVOY : SHIPVIEW_FOREIGN_CONVOY;
}

void CSideMenu_Ship::DecideView() {
    m_view = GetView();
    switch (m_view) {
    case SHIPVIEW_GROUP:
        m_page = SHIPPAGE_LIST;
        m_hoveredRow = 0;
        break;
    case SHIPVIEW_OWN_SHIP:
        // In a sea battle an own ship starts on its deck page instead of its goods.
        m_page = (m_flags & kSelectBattleSingle) ? SHIPPAGE_DECK : SHIPPAGE_GOODS;
        break;
    case SHIPVIEW_OWN_CONVOY:
        m_page = SHIPPAGE_LIST;
        break;
    default:
        m_page = SHIPPAGE_FOREIGN;
        break;
    }
    m_pageBeforeTransfer = -1;
    m_firstRouteRow = 0;
    m_routeStopCount = -1;
}

void CSideMenu_Ship::RefreshSelection() {
    if (IsVisible()) RefreshConvoyMembers(true);
}

void CSideMenu_Ship::RefreshConvoyMembers(bool force) {
    CConvoy* c = m_convoy >= 0 ? ConvoyAt(static_cast<uint16_t>(m_convoy)) : nullptr;
    if (!c) return;
    // Without force the list is rebuilt only if the convoy carries change marks. The marks are
    // read here but not reset.
    if (!force && c->changeMarks == 0) return;
    std::vector<uint16_t> ids;
    uint32_t guard = 0;
    // Follows the convoy's chain of ships. An index outside the ship table ends it, and the guard
    // stops the walk after shipCapacity + 1 steps should the links run in a circle. Ships in a
    // state from SHIP_SHORT_FORM on, or assigned to another convoy, are passed over.
    for (uint16_t s = c->firstShip; s < g_FleetManager.shipCapacity && guard++ <= g_FleetManager.shipCapacity;
         s = g_FleetManager.ships[s].next)
        if (g_FleetManager.ships[s].state < SHIP_SHORT_FORM &&
            g_FleetManager.ships[s].convoy == static_cast<uint16_t>(m_convoy))
            ids.push_back(s);
    if (ids.empty() || c->state == SHIP_EXPEDITION) {
        ClearSelection();
        return;
    }
    SortIdsByName(ids);
    // The comparison includes the order, so a renamed ship that moves within the sorted list also
    // counts as a change.
    if (ids != m_ships) {
        m_ships = std::move(ids);
        ++m_changeCount;
        Invalidate();
    }
    // Looked up even when the list is unchanged, since the leader can change while the members
    // stay the same.
    const auto it = std::find(m_ships.begin(), m_ships.end(), c->leader);
    m_chosen = it == m_ships.end() ? 0 : static_cast<int32_t>(it - m_ships.begin());
}

void CSideMenu_Ship::SelectAlone(uint16_t ship) {
    SetSelection(ShipSelection{
        1, &ship, static_cast<uint8_t>(ViewNotify().SeaBattleShown() ? kSelectBattleSingle : 0)});
}

// ---- Life cycle ----

void CSideMenu_Ship::Open() {
    // Has to come first, because the marked row, the totals and the captions below depend on
    // m_view.
    DecideView();
    m_departure.clear();
    m_hoveredRow = m_view == SHIPVIEW_GROUP ? 0 : -1;
    m_wobble = Wobble{};
    m_nextWobble = 0;
    const bool convoy = m_view == SHIPVIEW_OWN_CONVOY;
    m_totals = convoy || m_view == SHIPVIEW_FOREIGN_CONVOY ? ConvoyTotals() : Totals{};
    m_checks[TRANSFER_TOWN_SHIP].SetText(convoy ? "Town <-> Convoy" : "Town <-> Ship");
    m_checks[TRANSFER_SHIP_OFFICE].SetText(convoy ? "Convoy <-> Office" : "Ship <-> Office");
    for (CQuorlenButton& c : m_checks)
        c.SetChecked(false);
    AddControls(true);
    Relayout();
    // The controls appear once the menu has rolled down.
    HideAllControls();
    CMenuBase::Open();
}

void CSideMenu_Ship::OnOpened() {
    ShowPageControls();
    Invalidate();
}

void CSideMenu_Ship::Close() {
    // The ships shown come back when the menu that takes the area closes with none asked for.
    if (g_pGameScreen) g_pGameScreen->SelectShipsOfMenu(kFallbackShipGroup);
    // The ship is noted only on the way out of a shown menu, so closing again while it rolls away
    // keeps the note. SetSelection compares m_lastShown to call the menu back; a group has no
    // single id for that and stores -1.
    if (m_menuState == kMenuOpen || m_menuState == kMenuScrollingIn) {
        if (m_view == SHIPVIEW_GROUP)
            m_lastShown = -1;
        else
            m_lastShown = m_ships.empty() ? -1 : GetChosenShip();
    }
    if (g_pCreateConvoyParchment && g_pCreateConvoyParchment->IsVisible()) g_pCreateConvoyParchment->Close();
    if (g_pTradeParchment && g_pTradeParchment->IsShowing()) g_pTradeParchment->Close();
    // The dialog is closed only if m_questionOpen says that a question of this menu is open, so
    // other dialogs stay.
    if (m_questionOpen && g_pDialogParchment && g_pDialogParchment->IsVisible()) g_pDialogParchment->Close();
    m_questionOpen = false;
    HideAllControls();
    CMenuBase::Close();
}

void CSideMenu_Ship::OnClosed() {
    m_lastShown = -1;
    m_hoveredRow = -1;
    // If this menu itself is requested next, m_ships already holds the new selection and Open will
    // need it. Only when something else or nothing follows are the list and the controls dropped.
    if (g_MenuBase.requested != this) {
        m_ships.clear();
        m_flags = 0;
        m_convoy = -1;
        ++m_changeCount;
        AddControls(false);
        m_view = SHIPVIEW_NONE;
    }
    CMenuBase::OnClosed();
}

// ---- Mouse ----

int32_t CSideMenu_Ship::ListRowAt(POINT pt) const {
    if (m_page != SHIPPAGE_LIST) return -1;
    // The chart's rows, but the whole menu's width short of the scroll bar.
    if (pt.x < m_pos.x || pt.x >= m_pos.x + m_size.x - m_shipBarWidth) return -1;
    int32_t column = -1, shown = -1;
    // The x is moved into the chart so that the margins beside it count as part of the row. With
    // the chart at 20 and 200 wide, an x of 5 becomes 20 and 230 becomes 219. The inner maximum
    // keeps the upper bound from falling below the lower one for a chart without width.
    const POINT inChart{
        std::clamp<int32_t>(pt.x, m_shipChart.GetPosition().x,
                            m_shipChart.GetPosition().x + std::max(m_shipChart.GetWidth() - 1, 0)),
        pt.y};
    if (!m_shipChart.HitTest(inChart, column, shown) || shown < 0) return -1;
    // The chart knows only the rows on the screen, so the scroll offset is added: first row 3 and
    // shown row 2 give ship 5. Empty rows below the last ship give -1.
    const int32_t row = m_firstShipRow + shown;
    return row < static_cast<int32_t>(m_ships.size()) ? row : -1;
}

void CSideMenu_Ship::OnMouseEvent(POINT pt, int32_t code) {
    CMenuBase::OnMouseEvent(pt, code);
    if (m_menuState != kMenuOpen) return;
    if (m_view == SHIPVIEW_OWN_SHIP && m_page == SHIPPAGE_DECK) {
        const int32_t icon = SailIconAt(pt);
        // 255 stands for no icon, so leaving the icons is a change of its own and redraws their
        // area once.
        const uint8_t hover = icon < 0 ? 255 : static_cast<uint8_t>(icon);
        if (hover != m_hoverSail) {
            m_hoverSail = hover;
            InvalidateIconArea();
        }
        if (code == kMouseLeftDown && icon >= 0) PressSailIcon(icon);
        return;
    }
    const bool list = m_page == SHIPPAGE_LIST && (m_view == SHIPVIEW_GROUP || m_view == SHIPVIEW_OWN_CONVOY ||
                                                  m_view == SHIPVIEW_FOREIGN_CONVOY);
    if (!list) return;
    int32_t row = ListRowAt(pt);
    // A group keeps its last marked row when the pointer leaves the rows, limited to the present
    // length of the list.
    if (row < 0 && m_view == SHIPVIEW_GROUP && m_hoveredRow >= 0)
        row = std::min<int32_t>(m_hoveredRow, static_cast<int32_t>(m_ships.size()) - 1);
    if (row != m_hoveredRow) {
        m_hoveredRow = row;
        Invalidate();
    }
    // The row is looked up afresh, because the one above may be the kept mark; a click beside the
    // rows must not pick that ship.
    if (code != kMouseLeftDown || ListRowAt(pt) < 0) return;
    const uint16_t ship = m_ships[static_cast<size_t>(ListRowAt(pt))];
    // With Ctrl the ship is taken out of the list instead of being opened. An own convoy ignores
    // this, while the rest of a foreign convoy goes on without the convoy flag, as a group if two
    // or more ships remain.
    if (ConsumeCtrlLatch()) {
        if (m_view == SHIPVIEW_OWN_CONVOY) return;
        std::vector<uint16_t> rest = m_ships;
        RemoveIdFromList(rest, ship);
        SetSelection(ShipSelection{static_cast<uint16_t>(rest.size()), rest.data(), 0});
        return;
    }
    m_hoveredRow = -1;
    SelectAlone(ship);
}
