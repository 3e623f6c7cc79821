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

namespace {

// The foreign ship's picture rocks one step this often.
constexpr uint32_t kWobbleMs = 150;
// A public convoy waits this many days for other merchants' ships.
constexpr uint32_t kPublicConvoyDays = 5;
constexpr int32_t kMargin = 8;
constexpr int32_t kTabHeight = 26;
constexpr int32_t kFireFromRight = 84;
// Route rows: a button's height and a pixel between them.
constexpr int32_t kRoutePitch = 25;
constexpr int32_t kButtonDepth = 60;
// Why the route tab is greyed.
constexpr int32_t kTipRouteNeedsCaptain = 20300;
constexpr int32_t kTipRouteInConvoy = 20301;
// Towns closed to cogs and hulks.
constexpr uint32_t kTownNoLargeShipsFlag = 0x01;

const char* const kTabCaptions[SHIPTAB_COUNT] = {"Goods",   "Crew",   "Deck", "Convoy",
                                                 "Disband", "Convoy", "Route"};

CShip* ShipAt(uint16_t index) {
    return IsLiveShip(index) ? g_FleetManager.GetShip(index) : nullptr;
}

CSeaBattle* ShownBattle() {
    return g_BattleTable.GetBattle(g_BattleTable.shownBattle);
}

CConvoy* ConvoyAt(uint16_t index) {
    return IsLiveConvoy(index) ? g_FleetManager.GetConvoy(index) : nullptr;
}

uint16_t Local() {
    return g_Session.localMerchantIndex;
}

bool IsOwnShip(const CShip* s) {
    return s && s->owner == Local();
}

bool HasCaptain(const CShip& s) {
    return g_FleetManager.GetPerson(s.captain) != nullptr;
}

bool Gone(const CShip* s) {
    return !s || s->state == SHIP_BOUGHT || s->state == SHIP_OFFERED || s->state == SHIP_EXPEDITION;
}

CScreen* HubScreen() {
    return ParchmentHubScreen();
}

std::string ShipName(const CShip& s) {
    return std::string(s.name, strnlen(s.name, SHIP_NAME_SIZE));
}

// The question texts take the markup character as a command: a typed name shows it literally.
std::string EscapeMarkup(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

void Place(CQuorlenButton& b, int32_t x, int32_t y) {
    b.CDrawable::SetPosition(Point3{x, y, kButtonDepth});
}

void ShowButton(CQuorlenButton& b, bool show) {
    if (b.IsVisible() != show) {
        b.SetVisible(show);
        b.Invalidate();
    }
}

void EnableButton(CQuorlenButton& b, bool enable) {
    if (b.IsEnabled() != enable) b.Enable(enable);
}

// The narrowest standard button whose face holds the caption.
int32_t TemplateForWidth(int32_t width) {
    for (int32_t t = 0; t < 4; ++t)
        if (g_DialogButtons[t].GetWidth() >= width + 12) return t;
    return 4;
}

void MakeButton(CQuorlenButton& b, int32_t templ, const char* caption) {
    g_DialogButtons[templ].CopyTo(b);
    b.SetText(caption);
    b.SetVisible(false);
}

} // namespace

CSideMenu_Ship::CSideMenu_Ship() : CMenuBase("CSideMenu_Ship") {}

CSideMenu_Ship::~CSideMenu_Ship() {
    AddControls(false);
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
    if (m_flags == kSelectConvoy && !wholeConvoy) {
        const size_t chosen = m_chosen >= 0 && static_cast<size_t>(m_chosen) < m_ships.size() ? m_chosen : 0;
        if (ships) *ships = &m_ships[chosen];
        return 1;
    }
    if (ships) *ships = m_ships.data();
    return static_cast<uint16_t>(m_ships.size());
}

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
    if (m_menuState != kMenuClosed || g_MenuBase.requested == this) CMenuBase::Request(nullptr, 0);
    Invalidate();
}

uint8_t CSideMenu_Ship::GetSelectionKindFor(uint16_t ship) const {
    if (ViewNotify().SeaBattleShown()) return kSelectBattleSingle;
    const CShip* s = ShipAt(ship);
    if (!s || !ConvoyAt(s->convoy)) return 0;
    const bool shown =
        !m_ships.empty() && m_flags == kSelectConvoy && m_convoy == static_cast<int16_t>(s->convoy);
    return shown ? 0 : kSelectConvoy;
}

void CSideMenu_Ship::SetSelection(const ShipSelection& selection) {
    const uint32_t n = selection.ships ? std::min<uint32_t>(selection.count, kMaxSelectedShips) : 0;
    if (n == 0) {
        ClearSelection();
        return;
    }
    std::vector<uint16_t> ids(selection.ships, selection.ships + n);
    SortIdsByName(ids);
    const uint8_t flags = selection.flags;
    const bool group = ((flags & kSelectGroup) || n > 1) && !(flags & kSelectConvoy);
    const bool showing = m_menuState == kMenuOpen || m_menuState == kMenuScrollingIn;
    const bool current = g_MenuBase.current == this || g_MenuBase.requested == this;
    if (current && m_menuState != kMenuClosed) {
        if (m_view == SHIPVIEW_GROUP && group) {
            // Another group: the list changes in place.
            m_ships = std::move(ids);
            m_flags = flags;
            ++m_changeCount;
            m_hoveredRow = std::min<int32_t>(m_hoveredRow, static_cast<int32_t>(m_ships.size()) - 1);
            if (m_menuState == kMenuScrollingOut) CMenuBase::Request(this, m_parameter);
            Invalidate();
            return;
        }
        if ((m_view == SHIPVIEW_OWN_SHIP || m_view == SHIPVIEW_FOREIGN_SHIP) && n == 1 && !group &&
            !(flags & kSelectConvoy)) {
            if (showing && !m_ships.empty() && ids[0] == m_ships[0]) return;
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
            if (m_ships.empty()) return;
        }
    }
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
        SetSelection(ShipSelection{static_cast<uint16_t>(rest.size()), rest.data(), 0});
        return;
    }
    case SHIPVIEW_OWN_CONVOY:
    case SHIPVIEW_FOREIGN_CONVOY: {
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
    if (m_ships.empty() || m_convoy != static_cast<int16_t>(convoy)) return;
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
    if (!force && c->changeMarks == 0) return;
    std::vector<uint16_t> ids;
    uint32_t guard = 0;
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
    if (ids != m_ships) {
        m_ships = std::move(ids);
        ++m_changeCount;
        Invalidate();
    }
    const auto it = std::find(m_ships.begin(), m_ships.end(), c->leader);
    m_chosen = it == m_ships.end() ? 0 : static_cast<int32_t>(it - m_ships.begin());
}

void CSideMenu_Ship::SelectAlone(uint16_t ship) {
    SetSelection(ShipSelection{
        1, &ship, static_cast<uint8_t>(ViewNotify().SeaBattleShown() ? kSelectBattleSingle : 0)});
}

// ---- Life cycle ----

void CSideMenu_Ship::Open() {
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
    if (m_menuState == kMenuOpen || m_menuState == kMenuScrollingIn) {
        if (m_view == SHIPVIEW_GROUP)
            m_lastShown = -1;
        else
            m_lastShown = m_ships.empty() ? -1 : GetChosenShip();
    }
    if (g_pCreateConvoyParchment && g_pCreateConvoyParchment->IsVisible()) g_pCreateConvoyParchment->Close();
    if (g_pTradeParchment && g_pTradeParchment->IsShowing()) g_pTradeParchment->Close();
    if (m_questionOpen && g_pDialogParchment && g_pDialogParchment->IsVisible()) g_pDialogParchment->Close();
    m_questionOpen = false;
    HideAllControls();
    CMenuBase::Close();
}

void CSideMenu_Ship::OnClosed() {
    m_lastShown = -1;
    m_hoveredRow = -1;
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

// ---- Per frame ----

void CSideMenu_Ship::Update() {
    CMenuBase::Update();
    if (m_menuState != kMenuOpen) return;
    UpdateChoice();
    if (m_menuState != kMenuOpen) return;
    if (m_pageBeforeTransfer >= 0) UpdateTransfer();
    switch (m_view) {
    case SHIPVIEW_FOREIGN_SHIP: {
        const CShip* s = m_ships.empty() ? nullptr : ShipAt(m_ships[0]);
        if (Gone(s)) {
            ClearSelection();
            return;
        }
        UpdateWobble();
        if (m_tabs[SHIPTAB_CONVOY_SHOW].WasClicked() && CanSeeShip(m_ships[0])) {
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
            for (int32_t c : {TRANSFER_TOWN_OFFICE, TRANSFER_TOWN_SHIP, TRANSFER_SHIP_OFFICE})
                if (m_checks[c].IsChecked() && (!g_pTradeParchment || !g_pTradeParchment->IsShowing() ||
                                                g_pTradeParchment->GetKind() != TransferMode(c)))
                    OpenTransfer(c);
        } else {
            const bool see = CanSeeShip(GetChosenShip());
            UpdateDeparture();
            if (!see && m_page == SHIPPAGE_LIST) SetPage(SHIPPAGE_FOREIGN);
            if (m_tabs[SHIPTAB_CONVOY_SHOW].WasClicked() && see) SetPage(SHIPPAGE_LIST);
        }
        RefreshConvoyMembers(false);
        if (m_ships.empty() || m_menuState != kMenuOpen) return;
        if (const Totals t = ConvoyTotals(); !(t == m_totals)) {
            m_totals = t;
            Invalidate();
        }
        if (m_page == SHIPPAGE_LIST) PruneGroup();
        break;
    }
    default:
        break;
    }
    if (m_page == SHIPPAGE_ROUTE) UpdateRouteEditor();
    UpdateGoodsCache();
    UpdateLists();
    UpdateTabs();
}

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
        t.equipment += (s->fixedLoad + 199) / 200 * 200;
        t.load += std::max(s->load - s->fixedLoad, 0);
        t.capacity += std::max(s->capacity, 0);
    }
    if (own) return t;
    // Another's convoy is seen as roughly as his ships: by the chosen ship's index, the goods
    // by the convoy's.
    t.crew = std::max(t.crew - ShownDelta(t.crew, 40, chosen), 1);
    t.strength = std::max(t.strength - ShownDelta(t.strength, 20, chosen), 0);
    const int64_t load =
        static_cast<int64_t>(t.load) - 200 * static_cast<int64_t>(ShownDelta(t.load / 200, 70, c->convoy));
    t.load = static_cast<int32_t>(std::clamp<int64_t>(load, 0, t.capacity));
    return t;
}

void CSideMenu_Ship::UpdateGoodsCache() {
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
    m_shownSails = sails;
    InvalidateIconArea();
}

void CSideMenu_Ship::StepWobble(Wobble& w, int32_t halfWidth, int32_t halfHeight) {
    halfWidth = std::max(halfWidth, 0);
    halfHeight = std::max(halfHeight, 0);
    const int32_t x = w.x + w.dx, y = w.y + w.dy;
    // A still picture (the first step) also takes a direction.
    if (std::abs(x) > halfWidth || std::abs(y) > halfHeight || (w.dx == 0 && w.dy == 0)) {
        w.dx = crt::rand() % 3 - 1;
        w.dy = crt::rand() % 3 == 0 ? -1 : 1;
        if (std::abs(w.x) * 2 > halfWidth && w.dx * w.x > 0) w.dx = -w.dx;
        if (std::abs(w.y) * 2 > halfHeight && w.dy * w.y > 0) w.dy = -w.dy;
    }
    w.x = std::clamp(w.x + w.dx, -halfWidth, halfWidth);
    w.y = std::clamp(w.y + w.dy, -halfHeight, halfHeight);
}

void CSideMenu_Ship::UpdateWobble() {
    const uint32_t now = g_FrameClock.frameTime;
    if (now < m_nextWobble && m_nextWobble - now <= kWobbleMs) return;
    m_nextWobble = now + kWobbleMs;
    const Wobble before = m_wobble;
    const POINT box = WobbleBox();
    StepWobble(m_wobble, box.x, box.y);
    if (m_wobble.x != before.x || m_wobble.y != before.y) Invalidate();
}

int32_t CSideMenu_Ship::ShipPitch() const {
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
    first = StepList(m_goodsList, m_goodsListRows, RECT{left, m_listTop, right, m_listTop + goodsRows * gp},
                     goods ? static_cast<int32_t>(ShownGoods().size()) : 0, gp, goods);
    if (first != m_firstGoodsRow) {
        m_firstGoodsRow = first;
        InvalidateList();
    }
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
    std::string text;
    const CShip* leader = ShipAt(c->leader);
    if (first->state == SHIP_WAITING && leader) {
        // A public convoy waiting in port tells when and where it sails.
        const GameDate d = GetDateFromTick(leader->departureTick);
        const char* town = c->toTown < NAME_TOWN_SLOTS ? g_NameLists.townNameOf[c->toTown] : nullptr;
        char line[128];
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
    if (!first || !ConvoyAt(first->convoy)) return false;
    for (uint16_t id : m_ships) {
        const CShip* s = ShipAt(id);
        if (!s || s->convoy != first->convoy) return false;
    }
    return true;
}

void CSideMenu_Ship::PruneGroup() {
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

ActorMask MaskOfActor(uint16_t actor) {
    ActorMask m;
    m.block = static_cast<uint8_t>(actor / 64);
    const uint32_t bit = actor % 64;
    if (bit < 32)
        m.low = 1u << bit;
    else
        m.high = 1u << (bit - 32);
    return m;
}

void CSideMenu_Ship::UpdateDeckPage() {
    const bool deck = m_view == SHIPVIEW_OWN_SHIP && m_page == SHIPPAGE_DECK && m_menuState == kMenuOpen;
    const uint16_t ship = GetChosenShip();
    const CShip* s = ShipAt(ship);
    const CShipActor* a = deck && s ? ShownBattleActorOf(ship) : nullptr;
    ShowButton(m_fire, deck && a);
    // In a battle the page shows the sail icons where it shows the armed sailors otherwise.
    const CSeaBattle* battle = a ? ShownBattle() : nullptr;
    const int32_t actor = battle ? static_cast<int32_t>(battle->slot) << 16 | a->actorNo : -1;
    if (actor != m_deckActor) {
        m_deckActor = actor;
        Invalidate();
    }
    EnableButton(m_fire, a && !(a->reload[0] && a->reload[1]) && s->weaponStrength != 0);
    // The sails shown: the actor's order in a battle, else still or under way.
    const uint8_t sails = a ? a->wantedSails : s && s->currentSpeed < 16 ? 0 : 4;
    if (sails != m_shownSails) {
        m_shownSails = sails;
        if (m_chosenSail == sails) m_chosenSail = 255;
        InvalidateIconArea();
    }
    int32_t reload[2] = {};
    if (a)
        for (int32_t side = 0; side < 2; ++side)
            reload[side] = static_cast<int32_t>(a->reload[side] * 0.08f);
    if (reload[0] != m_reload[0] || reload[1] != m_reload[1]) {
        m_reload[0] = reload[0];
        m_reload[1] = reload[1];
        InvalidateDeckArea();
    }
    if (!a) {
        m_chosenSail = 255;
        return;
    }
    if (m_fire.WasClicked()) {
        const CSeaBattle* b = ShownBattle();
        const ActorMask m = MaskOfActor(a->actorNo);
        g_Session.SendCommand(
            MakeBattleFireCommand(static_cast<uint8_t>(b->slot), 1, m.block, m.high, m.low));
    }
}

int32_t CSideMenu_Ship::SailIconAt(POINT pt) const {
    if (m_view != SHIPVIEW_OWN_SHIP || m_page != SHIPPAGE_DECK || !ShownBattleActorOf(GetChosenShip()))
        return -1;
    const int32_t cell = SailCell();
    if (pt.y < m_sailIconsY || pt.y >= m_sailIconsY + cell || pt.x < m_sailIconsX ||
        pt.x >= m_sailIconsX + kSailIcons * cell)
        return -1;
    return (pt.x - m_sailIconsX) / cell;
}

void CSideMenu_Ship::PressSailIcon(int32_t icon) {
    const CShipActor* a = ShownBattleActorOf(GetChosenShip());
    const CSeaBattle* b = ShownBattle();
    if (!a || !b || icon < 0 || icon >= kSailIcons || icon == m_chosenSail) return;
    const ActorMask m = MaskOfActor(a->actorNo);
    g_Session.SendCommand(MakeBattleSailsCommand(static_cast<uint8_t>(b->slot), static_cast<uint8_t>(icon),
                                                 m.block, m.high, m.low));
    m_chosenSail = static_cast<uint8_t>(icon);
    m_hoverSail = 255;
    InvalidateIconArea();
}

void CSideMenu_Ship::UpdateCrewPage() {
    const uint16_t id = m_ships[0];
    const CShip* s = ShipAt(id);
    if (!s) return;
    const bool captain = HasCaptain(*s);
    ShowButton(m_dismissCaptain, captain);
    ShowButton(m_pirate, captain);
    EnableButton(m_pirate, captain && s->CanChangePirateFlag());
    m_pirate.SetText(s->privateer ? "Civil" : "Pirate");
    const int32_t crew = s->crew;
    if (m_dismissBox.GetMax() != crew) {
        m_dismissBox.SetLimits(0, crew);
        if (m_dismissBox.GetValue() > crew) m_dismissBox.SetValue(crew);
    }
    const int32_t chosen = m_dismissBox.GetValue();
    const bool idle = s->state == SHIP_IDLE;
    EnableButton(m_plus, idle && chosen != crew);
    EnableButton(m_minus, idle && chosen != 0);
    if (m_dismissBox.IsEnabled() != (idle && crew != 0)) {
        if (!(idle && crew != 0)) m_dismissBox.KillFocus();
        m_dismissBox.Enable(idle && crew != 0);
    }
    EnableButton(m_dismissSailors, idle && chosen != 0);
    EnableButton(m_dismissCaptain, idle && captain && s->state != SHIP_PIRATE && !s->privateer);
    if (m_plus.WasClicked() && chosen < crew) {
        m_dismissBox.SetValue(chosen + 1);
        Invalidate();
    } else if (m_minus.WasClicked() && chosen > 0) {
        m_dismissBox.SetValue(chosen - 1);
        Invalidate();
    } else if (m_dismissSailors.WasClicked() && chosen > 0) {
        m_dismissBox.KillFocus();
        g_Session.SendCommand(MakeDismissSailorsCommand(id, static_cast<uint32_t>(chosen)));
        m_dismissBox.SetValue(0);
        Invalidate();
    } else if (m_dismissCaptain.WasClicked()) {
        g_Session.SendCommand(MakeDismissCaptainCommand(id));
    }
    if (m_pirate.WasClicked()) {
        const bool pirate = s->privateer != 0;
        g_Session.SendCommand(MakePirateModeCommand(id, !pirate));
        m_pirate.SetText(pirate ? "Pirate" : "Civil");
    }
}

int32_t CSideMenu_Ship::TransferMode(int32_t check) const {
    const bool convoy = m_view == SHIPVIEW_OWN_CONVOY;
    switch (check) {
    case TRANSFER_TOWN_OFFICE:
        return kTradeMarketKontor;
    case TRANSFER_TOWN_SHIP:
        return convoy ? kTradeMarketConvoy : kTradeMarketShip;
    case TRANSFER_SHIP_OFFICE:
        return convoy ? kTradeConvoyKontor : kTradeShipKontor;
    default:
        return kTradeShipArmament;
    }
}

void CSideMenu_Ship::OpenTransfer(int32_t check) {
    if (!g_pTradeParchment || m_ships.empty()) return;
    const CShip* s = ShipAt(m_ships[0]);
    if (!s) return;
    const int32_t mode = TransferMode(check);
    int32_t a = m_ships[0];
    if (mode == kTradeMarketKontor) a = s->owner;
    if (mode == kTradeMarketConvoy || mode == kTradeConvoyKontor) a = s->convoy;
    g_pTradeParchment->Open(mode, a, s->currentTown);
    for (int32_t c = 0; c < TRANSFER_COUNT; ++c)
        if (c != check) m_checks[c].SetChecked(false);
    if (m_pageBeforeTransfer < 0) {
        m_pageBeforeTransfer = m_page;
        m_page = SHIPPAGE_TRANSFER;
        ShowPageControls();
    }
    Invalidate();
}

void CSideMenu_Ship::UpdateTransfer() {
    const CShip* s = m_ships.empty() ? nullptr : ShipAt(m_ships[0]);
    const bool open = g_pTradeParchment && g_pTradeParchment->IsShowing();
    if (open && m_page == SHIPPAGE_TRANSFER && s && s->state < SHIP_TO_SHIPYARD) {
        bool any = false;
        for (const CQuorlenButton& c : m_checks)
            any = any || c.IsChecked();
        if (!any)
            for (int32_t c = 0; c < TRANSFER_COUNT; ++c)
                if (TransferMode(c) == g_pTradeParchment->GetKind()) m_checks[c].SetChecked(true);
        return;
    }
    // The parchment went, the page changed or the ship left port: back to the page before.
    if (m_page == SHIPPAGE_TRANSFER) m_page = SHIPPAGE_GOODS;
    if (open && g_pTradeParchment->GetKind() != kTradeMarketKontor) g_pTradeParchment->Close();
    m_pageBeforeTransfer = -1;
    for (CQuorlenButton& c : m_checks)
        c.SetChecked(false);
    ShowPageControls();
    Invalidate();
}

bool CSideMenu_Ship::OpenTradeInTown(uint8_t town) {
    const int32_t view = GetView();
    if ((view != SHIPVIEW_OWN_SHIP && view != SHIPVIEW_OWN_CONVOY) || !g_pTradeParchment) return false;
    const CShip* s = ShipAt(m_ships[0]);
    if (!s || s->currentTown != town || s->state >= SHIP_TO_SHIPYARD) return false;
    CParchmentBase::CloseAll(false);
    // A convoy's armament is its ships' own: it has no weapons trade.
    EnableButton(m_checks[TRANSFER_WEAPONS], view == SHIPVIEW_OWN_SHIP);
    const CTown* t = g_World.GetTown(town);
    if (t && (t->buildingFlags & TB_MARKET_OPEN)) {
        if (view == SHIPVIEW_OWN_CONVOY)
            g_pTradeParchment->Open(kTradeMarketConvoy, s->convoy, town);
        else
            g_pTradeParchment->Open(kTradeMarketShip, m_ships[0], town);
    } else if (g_pTownInfoDialog) {
        // A town without a market to trade with: what there is to know of it.
        g_pTownInfoDialog->OpenTown(town, false);
    }
    // The transfer page offers the office's trades; without an office in the town it has none.
    const bool office = g_World.GetOrCreateKontor(g_Session.localMerchantIndex, town, false) != nullptr;
    if (office && m_menuState == kMenuOpen && m_view == view) {
        for (CQuorlenButton& c : m_checks)
            c.SetChecked(false);
        m_checks[TRANSFER_TOWN_SHIP].SetChecked(true);
        if (m_pageBeforeTransfer < 0) m_pageBeforeTransfer = m_page;
        m_page = SHIPPAGE_TRANSFER;
        ShowPageControls();
        Invalidate();
    }
    return true;
}

void CSideMenu_Ship::SwitchToAlternatePage() {
    if (m_view == SHIPVIEW_OWN_SHIP && m_page != SHIPPAGE_DECK) SetPage(SHIPPAGE_DECK);
}

// ---- Convoys ----

void CSideMenu_Ship::FormConvoy(bool isPublic, uint8_t town) {
    const int32_t view = GetView();
    if (view != SHIPVIEW_GROUP && view != SHIPVIEW_OWN_SHIP) return;
    uint16_t leader = SHIP_NONE;
    if (view == SHIPVIEW_OWN_SHIP) {
        leader = m_ships[0];
    } else {
        // The strongest ship fit to lead; on equal strength the one listed first.
        int32_t best = 0;
        for (uint16_t index : m_ships) {
            const CShip* s = ShipAt(index);
            if (!s || !s->CanLeadConvoy()) continue;
            if (leader == SHIP_NONE || s->weaponStrength > best) {
                leader = index;
                best = s->weaponStrength;
            }
        }
    }
    const CShip* lead = ShipAt(leader);
    if (!lead) return;
    g_Session.SendCommand(MakeFormConvoyCommand(leader, !isPublic, kPublicConvoyDays, town));
    if (isPublic && g_pDialogParchment) {
        const char* townName = town < NAME_TOWN_SLOTS ? g_NameLists.townNameOf[town] : nullptr;
        char text[256];
        std::snprintf(text, sizeof text,
                      "\\f1_\n\nThe public convoy %s will be leaving in %u days with the destination %s.",
                      EscapeMarkup(ShipName(*lead)).c_str(), kPublicConvoyDays, townName ? townName : "");
        ParchmentTextRequest request;
        request.text = text;
        request.ratio = 0.4f;
        g_pDialogParchment->ShowText(request);
    }
    if (view != SHIPVIEW_GROUP) return;
    // The rest of the group joins the new convoy once it has been formed.
    const std::vector<uint16_t> ships = m_ships;
    for (uint16_t index : ships)
        if (index != leader) g_Session.SendCommand(MakeJoinConvoyCommand(index, leader));
}

void CSideMenu_Ship::JoinConvoy(uint16_t convoy) {
    const CConvoy* c = ConvoyAt(convoy);
    if (!c || !ShipAt(c->leader) || m_ships.empty()) return;
    const uint16_t leader = c->leader;
    if (m_flags & kSelectConvoy) {
        const uint16_t chosen = GetChosenShip();
        if (ShipAt(chosen)) g_Session.SendCommand(MakeJoinConvoyCommand(chosen, leader));
        return;
    }
    for (uint16_t index : m_ships)
        if (ShipAt(index)) g_Session.SendCommand(MakeJoinConvoyCommand(index, leader));
}

void CSideMenu_Ship::AskDisbandOrLeave() {
    if (m_questionOpen && g_pDialogParchment && g_pDialogParchment->IsVisible()) return;
    const CShip* s = m_ships.empty() ? nullptr : ShipAt(GetChosenShip());
    const CConvoy* c = s ? ConvoyAt(s->convoy) : nullptr;
    if (!s || !c || !g_pDialogParchment) return;
    CParchmentBase::CloseAll(false);
    const uint16_t ship = GetChosenShip();
    const bool disband = m_view == SHIPVIEW_OWN_CONVOY || c->leader == ship;
    const CShip* named = disband ? ShipAt(c->leader) : s;
    const std::string name = EscapeMarkup(named ? ShipName(*named) : std::string());
    char text[320];
    uint32_t context = 0;
    if (disband) {
        std::snprintf(text, sizeof text,
                      "\\c\\f0_\nDisband convoy\n\n\\l\\f1_Should the convoy %s be disbanded?", name.c_str());
        context = static_cast<uint32_t>(s->convoy) << 16;
    } else {
        std::snprintf(text, sizeof text,
                      "\\c\\f0_\nLeave convoy\n\n\\l\\f1_Should the ship %s leave the convoy?", name.c_str());
        context = (static_cast<uint32_t>(ship) << 16) | 1u;
    }
    static const char* const kCaptions[2] = {"Yes", "No"};
    ParchmentTextRequest request;
    request.text = text;
    request.buttonCount = 2;
    request.captions = kCaptions;
    request.ratio = 0.4f;
    request.callback = [](uint32_t data) {
        OnDisbandAnswer(data, g_pDialogParchment ? g_pDialogParchment->GetResult() : kParchmentClosed);
        if (g_pSideMenuShip) g_pSideMenuShip->m_questionOpen = false;
    };
    request.userData = context;
    m_questionOpen = g_pDialogParchment->ShowText(request);
}

void CSideMenu_Ship::OnDisbandAnswer(uint32_t context, int32_t button) {
    if (button != kParchmentFirstButton) return;
    const uint32_t index = context >> 16;
    if ((context & 0xFFFF) == 0)
        g_Session.SendCommand(MakeDissolveConvoyCommand(index));
    else
        g_Session.SendCommand(MakeLeaveConvoyCommand(index));
}

// ---- Mouse ----

int32_t CSideMenu_Ship::ListRowAt(POINT pt) const {
    if (m_page != SHIPPAGE_LIST) return -1;
    // The chart's rows, but the whole menu's width short of the scroll bar.
    if (pt.x < m_pos.x || pt.x >= m_pos.x + m_size.x - m_shipBarWidth) return -1;
    int32_t column = -1, shown = -1;
    const POINT inChart{
        std::clamp<int32_t>(pt.x, m_shipChart.GetPosition().x,
                            m_shipChart.GetPosition().x + std::max(m_shipChart.GetWidth() - 1, 0)),
        pt.y};
    if (!m_shipChart.HitTest(inChart, column, shown) || shown < 0) return -1;
    const int32_t row = m_firstShipRow + shown;
    return row < static_cast<int32_t>(m_ships.size()) ? row : -1;
}

void CSideMenu_Ship::OnMouseEvent(POINT pt, int32_t code) {
    CMenuBase::OnMouseEvent(pt, code);
    if (m_menuState != kMenuOpen) return;
    if (m_view == SHIPVIEW_OWN_SHIP && m_page == SHIPPAGE_DECK) {
        const int32_t icon = SailIconAt(pt);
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
    if (row < 0 && m_view == SHIPVIEW_GROUP && m_hoveredRow >= 0)
        row = std::min<int32_t>(m_hoveredRow, static_cast<int32_t>(m_ships.size()) - 1);
    if (row != m_hoveredRow) {
        m_hoveredRow = row;
        Invalidate();
    }
    if (code != kMouseLeftDown || ListRowAt(pt) < 0) return;
    const uint16_t ship = m_ships[static_cast<size_t>(ListRowAt(pt))];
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

// ---- The route editor ----

uint16_t CSideMenu_Ship::EditedShip() const {
    const uint16_t id = GetChosenShip();
    const CShip* s = ShipAt(id);
    if (!s) return SHIP_NONE;
    if (const CConvoy* c = ConvoyAt(s->convoy))
        if (ShipAt(c->leader)) return c->leader;
    return id;
}

uint16_t CSideMenu_Ship::GetRouteFirstStop() const {
    const CShip* s = ShipAt(EditedShip());
    if (!s || s->routeStop >= g_RouteStore.stopCount || g_RouteStore.IsFree(s->routeStop))
        return ROUTE_STOP_NONE;
    const uint16_t start = s->routeStop;
    uint16_t stop = start;
    for (uint32_t guard = 0; guard <= g_RouteStore.stopCount; ++guard) {
        const AutoRouteStop* r = g_RouteStore.GetStop(stop);
        if (!r) break;
        if (r->flags & ROUTESTOP_FIRST) return stop;
        stop = r->next;
        if (stop == start) break;
    }
    return start;
}

std::vector<uint16_t> CSideMenu_Ship::GetRouteStops() const {
    std::vector<uint16_t> out;
    const uint16_t first = GetRouteFirstStop();
    uint16_t stop = first;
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
    for (uint32_t t = 0; t < g_World.townCount && t < 255; ++t) {
        if (large && (g_World.towns[t].flags & kTownNoLargeShipsFlag)) continue;
        towns.push_back(static_cast<uint8_t>(t));
    }
    return towns;
}

void CSideMenu_Ship::ApplyChosenTown(int32_t row, uint8_t town) {
    const uint16_t ship = EditedShip();
    if (ship == SHIP_NONE) return;
    const std::vector<uint16_t> stops = GetRouteStops();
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
    dropRow = std::clamp(dropRow, -1, n - 1);
    if (dropRow == row || dropRow == row - 1) return;
    const bool front = dropRow < 0;
    const uint16_t after = front ? stops.back() : stops[static_cast<size_t>(dropRow)];
    g_Session.SendCommand(
        MakeRouteMoveStopCommand(EditedShip(), stops[static_cast<size_t>(row)], after, front));
    InvalidateList();
}

bool CSideMenu_Ship::DropDraggedRow(const std::vector<uint16_t>& stops) {
    const int32_t n = static_cast<int32_t>(stops.size());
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
    if (RunsAutoRoute(first)) {
        g_Session.SendCommand(MakeRouteStartStopCommand(first, false));
        return;
    }
    if (GetRouteFirstStop() == ROUTE_STOP_NONE) return;
    const CConvoy* c = ConvoyAt(s->convoy);
    if (!HasCaptain(*s) && !c) return;
    if (g_pNavMap && !g_pNavMap->CheckDestinationTown(s->currentTown, true)) return;
    g_Session.SendCommand(MakeRouteStartStopCommand(c ? EditedShip() : first, true));
}

bool CSideMenu_Ship::SaveRoute(const char* name) {
    const RouteNameCheck check = CheckRouteName(name);
    if (check != RouteNameCheck::Ok) {
        if (g_pDialogParchment) {
            ParchmentTextRequest request;
            request.text = GetRouteNameMessage(check);
            g_pDialogParchment->ShowText(request);
        }
        return false;
    }
    const uint16_t first = GetRouteFirstStop();
    return first != ROUTE_STOP_NONE && g_RouteStore.SaveRouteFile(first, name);
}

bool CSideMenu_Ship::LoadRoute(const char* name) {
    const RouteNameCheck check = CheckRouteName(name);
    if (check != RouteNameCheck::Ok) {
        if (g_pDialogParchment) {
            ParchmentTextRequest request;
            request.text = GetRouteNameMessage(check);
            g_pDialogParchment->ShowText(request);
        }
        return false;
    }
    const uint16_t ship = EditedShip();
    uint16_t count = 0;
    const std::unique_ptr<AutoRouteStop[]> stops = g_RouteStore.LoadRouteFile(name, count);
    if (!stops || count == 0 || ship == SHIP_NONE) return false;
    // Every machine builds the same route from the pending edit at the end of the step.
    g_Session.pendingRouteEdit.Set(stops.get(), count, ship);
    InvalidateList();
    return true;
}

void CSideMenu_Ship::UpdateChoice() {
    if (!m_choosingTown) return;
    if (g_pAutoTradeParchment && g_pAutoTradeParchment->IsOpenStop()) return;
    if (m_choice.IsListOpen()) return;
    m_choosingTown = false;
    const int32_t row = m_choiceRow;
    m_choiceRow = -1;
    if (row == -2) {
        // The file choice: 1 load, 2 save.
        if (m_choiceResult == CHOICE_RESULT_CHOSEN) LoadRoute(m_routeName.c_str());
        if (m_choiceResult == CHOICE_RESULT_SAVE) SaveRoute(m_routeName.c_str());
    } else if (row >= 0 && m_choiceResult == CHOICE_RESULT_CHOSEN) {
        ApplyChosenTown(row, m_choiceTown);
    }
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
    if (n != m_routeStopCount || current != m_routeShownStop) {
        m_routeStopCount = n;
        m_routeShownStop = current;
        InvalidateList();
    }
    const int32_t rows = n < kRouteRows ? n + 1 : n;
    LayoutRouteScroll(rows);
    if (DropDraggedRow(stops)) return;
    LayoutRouteRows();
    const bool blocked = m_choosingTown;
    const bool running = RunsAutoRoute(GetChosenShip());
    ShowRouteAnims(running);
    m_startStop.SetText(running ? "Stop" : "Start");
    EnableButton(m_startStop, !blocked && n > 0);
    EnableButton(m_file, !blocked);
    for (int32_t r = 0; r < kRouteRows; ++r) {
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
        if (n > 0) std::snprintf(name, sizeof name, "Route%d", static_cast<int32_t>(current));
        m_routeName = name;
        m_choice.kind = CHOICE_ROUTE;
        m_choice.ListRouteFiles();
        m_choice.currentName = m_routeName;
        m_choiceResult = 0;
        m_choice.result = &m_choiceResult;
        m_choice.outputName = &m_routeName;
        m_choice.Open();
        m_choiceRow = -2;
        m_choosingTown = true;
        return;
    }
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
        if (r <= n && r < kRouteRows && m_routeTown[r].WasClicked()) {
            m_choice.kind = CHOICE_TOWN;
            m_choice.entries = RouteTownChoices();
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
