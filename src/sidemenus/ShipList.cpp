/*
 * Runs the ship overview window: a table of the player's ships and, where the request brings them
 * in, a second one of other merchants' ships. One vector of ids holds both, own ships first with
 * m_own marking the border, and the row buttons run parallel to the own part. ShowShips fills and
 * sorts the list, then Layout sizes the window and places tables, scrollbars and buttons. Update
 * rebuilds the list when ships come or go and follows clicks, scrolling and the ship side menu's
 * selection; Close empties it all again.
 */
#include "sidemenus/ShipList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "2DLib/ClipTo.h"
#include "2DLib/FormatPositional.h"
#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/RenderWindow.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "commands/Session.h"
#include "commands/handlers/ConvoyCommands.h"
#include "commands/handlers/ShipCommands.h"
#include "fleet/FleetManager.h"
#include "gamescreen/Chart.h"
#include "gamescreen/DialogParchment.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/ParchmentDrawing.h"
#include "maps/NavMap.h"
#include "seabattle/BattleTable.h"
#include "seabattle/HarbourScene.h"
#include "seabattle/SeaBattle.h"
#include "seabattle/ShipActor.h"
#include "sidemenus/ShipDisplay.h"
#include "sidemenus/ShipIdList.h"
#include "sidemenus/SideMenu_Ship.h"
#include "townview/LightningView.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Shipyard.h"
#include "world/World.h"

const char* const g_ShipListSortCaptions[SHIPSORT_COUNT] = {"Convoy", "Name", "Type", "Weapons", "Condition"};

namespace {

constexpr uint32_t kShipGone = 23;
// The town view's building codes of a shipyard (the small yard and the grown one).
constexpr uint32_t kShipyardCodes[2] = {1, 27};
constexpr uint32_t kDoublePressMs = 500;
constexpr int32_t kMargin = 20;
constexpr int32_t kDepth = 110;
constexpr uint32_t kInk = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGrey = 0xFF404040u;
constexpr uint32_t kHover = 0xFF0020CCu;
constexpr uint32_t kSelected = 0xFF003C8Cu;
constexpr uint32_t kRowBackground = 0x64FFE6CAu;
// The parchment's plain inside tile, which the masking strips copy.
constexpr size_t kStripFrame = 30;
// Room behind the last column for the markers.
constexpr int32_t kMarkerRoom = 40;
// Entry t is the key whose picture Load stores in textures[t], so the order has to follow the
// SHIPLISTTEX values.
constexpr const char* const kShipListTextureKeys[SHIPLISTTEX_COUNT] = {
    "AnchorTexID",  "SailingTexID", "KaptainTexID", "GoodsTexID",  "MoneyTexID",
    "WeaponsTexID", "CrewTexID",    "SunkenTexID",  "RepairTexID", "BuildTexID",
};

// Needs at least two numbers. With only x and y given, z keeps the fallback's value: "40 60" with
// a fallback of (0, 0, 110) gives (40, 60, 110). With fewer, the whole fallback is returned.
Point3 ReadPos(const char* section, const char* key, const Point3& fallback, const char* file) {
    char text[64];
    g_IniCache.GetString(section, key, "", text, sizeof text, file);
    Point3 p = fallback;
    if (std::sscanf(text, "%d %d %d", &p.x, &p.y, &p.z) < 2) return fallback;
    return p;
}

CShip* ShipAt(uint16_t index) {
    return IsLiveShip(index) ? g_FleetManager.GetShip(index) : nullptr;
}

const char* TownName(uint32_t town) {
    const char* name = town < NAME_TOWN_SLOTS ? g_NameLists.townNameOf[town] : nullptr;
    return name ? name : "";
}

std::string NameOf(const CShip& s) {
    return std::string(s.name, strnlen(s.name, SHIP_NAME_SIZE));
}

// Folds a missing ship, and a convoy the menus do not show, into CONVOY_NONE, so that sorting,
// dividing lines and convoy selection treat both as ships without a convoy.
uint16_t ConvoyOf(uint16_t ship) {
    const CShip* s = ShipAt(ship);
    return s && IsValidMenuConvoy(s->convoy) ? s->convoy : CONVOY_NONE;
}

// Orders [first, last) by `less` with the exchange order of the game's lists.
template <typename Less>
void ExchangeSort(std::vector<uint16_t>::iterator first, std::vector<uint16_t>::iterator last, Less less) {
    // Position i takes each later entry that is smaller at once, so *i changes during the inner
    // pass. The exchanges can carry equal entries past each other, which is why a sort by type or
    // convoy is followed by an ordering by name.
    for (auto i = first; i != last; ++i)
        for (auto j = i + 1; j != last; ++j)
            if (less(*j, *i)) std::iter_swap(i, j);
}

// Runs of equal `key` ordered by name.
template <typename Key>
void NameWithinRuns(std::vector<uint16_t>::iterator first, std::vector<uint16_t>::iterator last, Key key) {
    // Expects the range already ordered by the key, because only neighbours are compared. For the
    // types 2, 2, 5, 5, 5 the first two and the last three entries are each sorted by name,
    // without leaving their part of the range.
    auto run = first;
    while (run != last) {
        auto end = run + 1;
        while (end != last && key(*end) == key(*run))
            ++end;
        ExchangeSort(run, end, [](uint16_t a, uint16_t b) { return CompareShipNames(a, b) < 0; });
        run = end;
    }
}

int32_t ExactCondition(uint16_t ship) {
    const CShip* s = ShipAt(ship);
    return s ? ShipConditionPercent(*s) : 0;
}

// Follows the owner's linked list from firstShip over nextOfOwner; an index at or past
// shipCapacity ends it. The guard bounds the steps, so links that run in a circle end the walk
// too. An unknown merchant gives an empty list.
std::vector<uint16_t> ChainOf(uint32_t merchant) {
    std::vector<uint16_t> out;
    const CMerchant* m = merchant < g_World.merchantCount ? g_World.GetMerchant(merchant) : nullptr;
    if (!m) return out;
    uint32_t guard = 0;
    for (uint16_t i = m->firstShip; i < g_FleetManager.shipCapacity && guard++ <= g_FleetManager.shipCapacity;
         i = g_FleetManager.ships[i].nextOfOwner)
        out.push_back(i);
    return out;
}

// Ignores order, since m_ids is kept sorted while a fresh chain comes in the owner's link order; a
// comparison by position would report changes where there are none. It relies on no id occurring
// twice, as only the counts and one direction are checked.
bool SameMembers(const std::vector<uint16_t>& a, std::vector<uint16_t>::const_iterator first,
                 std::vector<uint16_t>::const_iterator last) {
    if (static_cast<size_t>(last - first) != a.size()) return false;
    for (uint16_t id : a)
        if (std::find(first, last, id) == last) return false;
    return true;
}

} // namespace

// Shares the room when both tables do not fit. Each side is due half, and a side that needs less
// leaves the rest to the other: 3 own and 20 other ships in 10 rows give 3 and 7. With 20 on both
// sides and 11 rows, half is 5 and the other ships get the odd row: 5 and 6.
void RationShipListRows(int32_t own, int32_t other, int32_t room, int32_t& ownRows, int32_t& otherRows) {
    room = std::max(room, 0);
    if (own + other <= room) {
        ownRows = own;
        otherRows = other;
        return;
    }
    // A lone table takes all the rows. The branch matters at a room of 1, where half is 0 and the
    // last case would hand the single row to an empty table of other ships.
    if (own == 0 || other == 0) {
        ownRows = own ? room : 0;
        otherRows = other ? room : 0;
        return;
    }
    const int32_t half = room / 2;
    if (own < half) {
        ownRows = own;
        otherRows = room - own;
    } else if (other < half) {
        ownRows = room - other;
        otherRows = other;
    } else {
        ownRows = half;
        otherRows = room - half;
    }
}

// The ids have to belong to live ships for the choices by type, weapons and condition, because
// their comparisons use ShipAt without a null test.
void SortShipIds(std::vector<uint16_t>::iterator first, std::vector<uint16_t>::iterator last,
                 uint8_t choice) {
    const auto byName = [](uint16_t a, uint16_t b) { return CompareShipNames(a, b) < 0; };
    switch (choice) {
    case SHIPSORT_NAME:
        ExchangeSort(first, last, byName);
        break;
    case SHIPSORT_TYPE:
        ExchangeSort(first, last, [](uint16_t a, uint16_t b) { return ShipAt(a)->type < ShipAt(b)->type; });
        NameWithinRuns(first, last, [](uint16_t s) { return ShipAt(s)->type; });
        break;
    case SHIPSORT_WEAPONS:
        ExchangeSort(first, last, [](uint16_t a, uint16_t b) {
            return GetShownShipStrength(*ShipAt(a)) < GetShownShipStrength(*ShipAt(b));
        });
        NameWithinRuns(first, last, [](uint16_t s) { return ShipAt(s)->weaponStrength; });
        break;
    case SHIPSORT_CONDITION:
        ExchangeSort(first, last, [](uint16_t a, uint16_t b) {
            return GetShownShipCondition(*ShipAt(a)) < GetShownShipCondition(*ShipAt(b));
        });
        NameWithinRuns(first, last, ExactCondition);
        break;
    default: // convoy: convoys by their leader's name, ships without a convoy last
        ExchangeSort(first, last, [](uint16_t a, uint16_t b) {
            const uint16_t ca = ConvoyOf(a), cb = ConvoyOf(b);
            // A ship without a convoy is never less than another, and one with a convoy is always
            // less than it, which drives the loose ships to the end. Ships of one convoy compare
            // as equal, so only the pass below orders them among themselves.
            if (ca == CONVOY_NONE) return false;
            if (cb == CONVOY_NONE) return true;
            if (ca == cb) return false;
            return CompareShipNames(g_FleetManager.GetConvoy(ca)->leader,
                                    g_FleetManager.GetConvoy(cb)->leader) < 0;
        });
        NameWithinRuns(first, last, ConvoyOf);
        break;
    }
}

// Paints a piece of the source picture at the button's own size. Without a surface, or outside the
// clipping region, nothing is drawn. Source, colour and destination are put back in reverse order,
// so later drawing finds the render state as it was.
void CShipListButton::Draw(int32_t dest, int32_t x, int32_t y, int32_t /*z*/) {
    if (!IsVisible() || !m_source) return;
    Point3 pos;
    GetPosition(pos);
    const RynRect screen{x + pos.x, y + pos.y, x + pos.x + GetWidth(), y + pos.y + GetHeight()};
    if (!ryn_IsRectInClippingRegion(&screen)) return;
    const int32_t previousDest = ryn_SetRenderDest(dest);
    const uint32_t previousColour = ryn_SetConstantColor(0xFFFFFFFFu);
    const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(m_source));
    ryn_DrawBitmapRect(m_sourceX, m_sourceY, screen.left, screen.top, GetWidth(), GetHeight());
    ryn_SetRenderSource(previousSource);
    ryn_SetConstantColor(previousColour);
    ryn_SetRenderDest(previousDest);
}

CShipList::CShipList() : CDialogBG("CShipList") {
    SetVisible(false);
}

CShipList::~CShipList() {
    RemoveControls();
}

// A plain Close keeps the sort choice and the view for the next opening; here both go back to name
// order and the cargo view.
void CShipList::Release() {
    Close();
    m_sort = SHIPSORT_NAME;
    m_crewView = false;
}

bool CShipList::Load(const char* file, int32_t number) {
    char section[32];
    FormatPositional(section, sizeof section, "ShipList%u", static_cast<uint32_t>(number));
    // The reads below use the current layout values as their fallbacks, so without this reset a
    // second Load would inherit numbers from the first.
    m_layout = ShipListLayout{};
    ShipListLayout& l = m_layout;
    for (int32_t t = 0; t < SHIPLISTTEX_COUNT; ++t)
        l.textures[t] = g_IniCache.GetInt(section, kShipListTextureKeys[t], 0, file);
    const int32_t scrollbar = g_IniCache.GetInt(section, "ScrollbarID", 0, file);
    m_ownList.GetScrollbar().Load(file, scrollbar);
    m_otherList.GetScrollbar().Load(file, scrollbar);
    g_DialogButtons[kCloseButtonTemplate].CopyTo(m_close);
    g_DialogButtons[4].CopyTo(m_sortButton);
    // The row and view buttons come from the layout's own button sections; a section that
    // gives no picture falls back to the standard buttons.
    const auto button = [&](CQuorlenButton& b, const char* key, int32_t fallback) {
        const int32_t id = g_IniCache.GetInt(section, key, -1, file);
        if (id < 0 || !b.Load(file, id) || b.GetWidth() <= 0) g_DialogButtons[fallback].CopyTo(b);
    };
    button(m_deleteTemplate, "DeleteBtnID", 0);
    button(m_gotoTemplate, "GotoBtnID", 0);
    button(m_viewButton, "ChangeBtnID", 2);
    button(m_viewButton2, "ChangeBtn2ID", 2);
    m_deleteTemplate.SetText("X");
    m_gotoTemplate.SetText(">");
    m_viewButton.SetText("Crew");
    m_viewButton2.SetText("Cargo");
    l.buttonsXOffset =
        std::clamp(g_IniCache.GetInt(section, "ButtonsXOffset", l.buttonsXOffset, file), 0, 64);
    l.chart = ReadPos(section, "Chart2DPos", l.chart, file);
    l.titleY = std::clamp(g_IniCache.GetInt(section, "TitleYPos", l.titleY, file), 0, 200);
    // The close and change positions are added to the window's bottom right corner in Layout, so a
    // button inside the window has a negative x and y.
    l.close = ReadPos(section, "CloseBtn2DPos", l.close, file);
    l.change = ReadPos(section, "ChangeBtn2DPos", l.change, file);
    char chartFile[4096];
    g_IniCache.GetString(section, "ChartFile", "", chartFile, sizeof chartFile, file);
    const std::string charts = ini2d::Unquote(chartFile);
    if (!charts.empty()) {
        CChart chart;
        chart.Load(charts.c_str(),
                   static_cast<uint32_t>(std::max(g_IniCache.GetInt(section, "ChartID", 0, file), 0)));
        // Six columns or the defaults: the rows draw six.
        if (chart.GetColumnCount() >= 6)
            for (int32_t c = 0; c < 6; ++c) {
                l.columns[c] = std::clamp(chart.GetColumnWidth(c), 8, 400);
                l.gaps[c] = std::clamp(chart.GetColumnSpacing(c), 0, 40);
            }
        l.rowHeight = std::clamp(chart.GetRowHeight(), 0, 64);
        l.headHeight = std::clamp(chart.GetHeadHeight(), 0, 64);
    }
    for (CQuorlenButton* b : {&m_close, &m_sortButton, &m_viewButton, &m_viewButton2})
        b->SetVisible(false);
    SetVisible(false);
    return false;
}

int32_t CShipList::FullColumnWidth(int32_t column) const {
    int32_t width = m_layout.columns[column];
    // The type column holds the widest type name whatever the chart says, so the status
    // picture and town after it never run into it.
    if (column == 1)
        for (const char* name : g_ShipTypeNames)
            width = std::max(width, ParchmentTextWidth(kParchmentBodyFont, name));
    return width;
}

int32_t CShipList::TableWidth() const {
    int32_t width = kMarkerRoom;
    for (int32_t c = 0; c < 6; ++c)
        width += FullColumnWidth(c) + m_layout.gaps[c];
    return width;
}

// Gives a column's share when `width` is less than the table wants. With full widths of 100, 80,
// 60, 40, 40 and 80, 400 in all, and 240 left after gaps and markers, the type column keeps its 80
// and the other 320 share 160, so the name gets 100 * 160 / 320 = 50. Divisions round down, so the
// shrunken columns never exceed the room.
int32_t CShipList::ColumnWidth(int32_t column, int32_t width) const {
    int32_t sum = 0, gaps = 0;
    for (int32_t c = 0; c < 6; ++c) {
        sum += FullColumnWidth(c);
        gaps += m_layout.gaps[c];
    }
    const int32_t room = std::max(width - gaps - kMarkerRoom, 6);
    if (room >= sum) return FullColumnWidth(column);
    // Short of room the type column keeps its names whole while it can; the rest share what
    // is left.
    const int32_t type = FullColumnWidth(1);
    // With no room beyond the type column all six shrink in proportion. This also catches a sum
    // equal to the type width, so the divisor in the last line is never zero.
    if (room <= type) return FullColumnWidth(column) * room / sum;
    if (column == 1) return type;
    return FullColumnWidth(column) * (room - type) / (sum - type);
}

// Heads and rows both derive their columns from this width, which keeps the captions over their
// figures.
int32_t CShipList::ShownTableWidth() const {
    return m_pos.x + m_size.x - kMargin - 12 - m_tableLeft;
}

int32_t CShipList::ShownColumnWidth(int32_t column) const {
    return column >= 0 && column < 6 ? ColumnWidth(column, ShownTableWidth()) : 0;
}

// The two buttons share one place and each names the view it leads to, so only one may be visible:
// "Crew" while cargo is shown, "Cargo" while the crew is.
void CShipList::ShowViewButtons() {
    m_viewButton.SetVisible(IsVisible() && !m_crewView);
    m_viewButton2.SetVisible(IsVisible() && m_crewView);
    m_viewButton.Invalidate();
    m_viewButton2.Invalidate();
}

// Sets the choice and the button's caption only; the ids keep their order until Sort runs. A value
// out of range becomes sorting by name.
void CShipList::SetSortChoice(uint8_t choice) {
    m_sort = choice < SHIPSORT_COUNT ? choice : static_cast<uint8_t>(SHIPSORT_NAME);
    m_sortButton.SetText(g_ShipListSortCaptions[m_sort]);
}

// Opens the list for a request: kind 0 lists one merchant's ships, kind 1 a given set of ids, kind
// 2 the ships in one town, with other merchants' ships added if the flag is set. A higher kind
// opens nothing, but an open list is closed all the same.
void CShipList::ShowShips(const ShipListSelection& selection) {
    if (IsVisible()) Close();
    if (selection.kind > 2) return;
    m_request = selection;
    m_ids.clear();
    m_own = m_other = 0;
    if (selection.kind == 0) m_request.localPlayer = selection.value;
    if (selection.kind == 1) {
        for (uint16_t id : selection.ships)
            if (ShipAt(id)) m_ids.push_back(id);
        m_own = static_cast<int32_t>(m_ids.size());
    }
    // RefreshList does nothing while the window is invisible, so this has to come first.
    SetVisible(true);
    RefreshList();
    Sort();
    // Hands the list on to the ship side menu. It comes after Sort, so a single selection takes
    // the first own ship in the shown order. A forward value of 2 selects all own ships, marked as
    // a convoy only if they all belong to the same one.
    if (selection.kind == 1 && selection.forward && m_own > 0 && g_pSideMenuShip) {
        if (selection.forward == 2) {
            std::vector<uint16_t> own(m_ids.begin(), m_ids.begin() + m_own);
            const uint16_t convoy = ConvoyOf(own[0]);
            bool one = convoy != CONVOY_NONE;
            for (uint16_t id : own)
                one = one && ConvoyOf(id) == convoy;
            g_pSideMenuShip->SetSelection(ShipSelection{static_cast<uint16_t>(own.size()), own.data(),
                                                        one ? kSelectConvoy : uint8_t{0}});
        } else {
            const uint16_t first = m_ids[0];
            g_pSideMenuShip->SetSelection(
                ShipSelection{1, &first, g_pSideMenuShip->GetSelectionKindFor(first)});
        }
    }
    // Layout adds the buttons to m_hub and passes it to the scrollbars, so it has to be set
    // before.
    m_hub = ParchmentHubScreen();
    if (m_hub) m_hub->AddChild(this);
    // Opening lifts the parchment to the top; its buttons go above it in Layout.
    CParchmentBase::Open();
    SetSortChoice(m_sort);
    Layout();
}

// Brings m_ids, m_own and m_other in line with the world and reports whether anything changed. New
// members come in unsorted and the buttons still fit the old list, so a true has to be followed by
// Sort and Layout, as in Update.
bool CShipList::RefreshList() {
    if (!IsVisible()) return false;
    const uint32_t player = m_request.localPlayer;
    bool changed = false;
    if (m_request.kind == 0) {
        std::vector<uint16_t> chain;
        for (uint16_t id : ChainOf(player))
            if (g_FleetManager.ships[id].state < SHIP_SHORT_FORM) chain.push_back(id);
        if (!SameMembers(chain, m_ids.begin(), m_ids.end())) {
            m_ids = chain;
            m_own = static_cast<int32_t>(chain.size());
            m_other = 0;
            changed = true;
        }
    } else if (m_request.kind == 2) {
        // The own part has to be settled first, because m_own is where the foreign part begins.
        // Each part is replaced by itself, so a change in one leaves the other's order alone.
        const uint32_t town = m_request.value;
        std::vector<uint16_t> own;
        for (uint16_t id : ChainOf(player)) {
            const CShip& s = g_FleetManager.ships[id];
            if (s.currentTown == town && s.state < SHIP_TO_SHIPYARD) own.push_back(id);
        }
        if (!SameMembers(own, m_ids.begin(), m_ids.begin() + m_own)) {
            m_ids.erase(m_ids.begin(), m_ids.begin() + m_own);
            m_ids.insert(m_ids.begin(), own.begin(), own.end());
            m_own = static_cast<int32_t>(own.size());
            changed = true;
        }
        if (m_request.flag) {
            std::vector<uint16_t> others;
            for (int32_t m = static_cast<int32_t>(g_World.merchantCount) - 1; m >= 0; --m) {
                if (static_cast<uint32_t>(m) == player) continue;
                for (uint16_t id : ChainOf(static_cast<uint32_t>(m))) {
                    const CShip& s = g_FleetManager.ships[id];
                    if (s.currentTown == town && s.state < SHIP_TO_SHIPYARD) others.push_back(id);
                }
            }
            if (!SameMembers(others, m_ids.begin() + m_own, m_ids.end())) {
                m_ids.resize(static_cast<size_t>(m_own));
                m_ids.insert(m_ids.end(), others.begin(), others.end());
                m_other = static_cast<int32_t>(others.size());
                changed = true;
            }
        }
    } else {
        // Kind 1: own ships first; a ship that changed owner moves between the tables.
        std::vector<uint16_t> own, others;
        // The split keeps the order within each part, so a sorted list comes out identical and
        // counts as unchanged; that is why the two can be compared by position here.
        for (uint16_t id : m_ids) {
            const CShip* s = ShipAt(id);
            if (!s) continue;
            (s->owner == player ? own : others).push_back(id);
        }
        if (m_request.relatedOnly) {
            std::vector<uint16_t> kept;
            // Only foreign ships that a ship of the local merchant names in its two sighted
            // entries remain. One that drops out does not come back, since the next refresh starts
            // from m_ids.
            for (uint16_t id : others) {
                bool named = false;
                for (uint16_t o : ChainOf(g_Session.localMerchantIndex)) {
                    const CShip& s = g_FleetManager.ships[o];
                    named = named || s.sighted[0] == id || s.sighted[1] == id;
                }
                if (named) kept.push_back(id);
            }
            others.swap(kept);
        }
        std::vector<uint16_t> ids = own;
        ids.insert(ids.end(), others.begin(), others.end());
        if (ids != m_ids || m_own != static_cast<int32_t>(own.size())) {
            m_ids = ids;
            m_own = static_cast<int32_t>(own.size());
            m_other = static_cast<int32_t>(others.size());
            changed = true;
        }
    }
    return changed;
}

// One sort over the whole vector would carry foreign ships across m_own into the own table.
void CShipList::Sort() {
    SortShipIds(m_ids.begin(), m_ids.begin() + m_own, m_sort);
    SortShipIds(m_ids.begin() + m_own, m_ids.end(), m_sort);
}

// Works out the window from the current counts: its size, the rows each table may show, then the
// places of scrollbars, buttons and strips. It also rebuilds the row buttons, so after ships are
// added it has to run after Sort, because the buttons belong to row positions.
void CShipList::Layout() {
    const int32_t T = std::max(g_DialogStyle.tileSize, 8);
    // The layout's rows, never lower than the font needs.
    m_rowHeight = std::max({ParchmentFontHeight(kParchmentBodyFont) + 4, 16, m_layout.rowHeight});
    m_headHeight = std::max({ParchmentFontHeight(kParchmentBodyFont) + 6, 18, m_layout.headHeight});
    // The town view's area, or the display when there is none.
    int32_t vx = 0, vy = 0, vw = GetDisplayWidth(), vh = GetDisplayHeight();
    if (g_pLightningView && g_pLightningView->GetWidth() > 0) {
        vx = g_pLightningView->GetX();
        vy = g_pLightningView->GetY();
        vw = g_pLightningView->GetWidth();
        vh = g_pLightningView->GetHeight();
    }
    if (vw <= 0 || vh <= 0) {
        vw = 800;
        vh = 600;
    }
    const int32_t tableWidth = TableWidth();
    const int32_t buttonWidth = std::max(m_gotoTemplate.GetWidth(), 24);
    const int32_t thumb = std::max(m_ownList.GetScrollbar().GetThumbSize(), 12);
    // The chart's x holds the row buttons' column; the close button's corner offset the margin.
    const int32_t chartX = std::max(m_layout.chart.x, buttonWidth + m_layout.buttonsXOffset);
    // Rounds up to whole tiles, with a full tile more when the sum already fits: with tiles of 32,
    // both 640 and 650 become 672. The cap below rounds down, so the width stays within the view.
    int32_t width = ((chartX + kMargin + tableWidth + thumb + T) / T) * T;
    width = std::min(width, vw / T * T);
    // The tables start under the title whatever the layout says.
    const int32_t top =
        std::max(m_layout.chart.y, m_layout.titleY + ParchmentFontHeight(kParchmentTitleFont) + kMargin / 2);
    // The close button's y counts from the bottom edge, so -40 reserves 48 pixels for the button
    // band.
    const int32_t bottomBand = std::max(-m_layout.close.y, 0) + 8;
    const int32_t pitch = m_rowHeight;
    const int32_t heads =
        m_headHeight * ((m_own ? 1 : 0) + (m_other ? 1 : 0)) + (m_own && m_other ? pitch : 0);
    const int32_t needed = top + heads + (m_own + m_other) * pitch + bottomBand;
    int32_t height = needed < vh ? ((needed + T) / T) * T : vh / T * T;
    height = std::max(height, 6 * T);
    // The rows both tables have to share, which matters when the view is too low for all ships. At
    // least one is passed on, even if heads and margins take the whole height.
    const int32_t room = (height - top - heads - bottomBand) / pitch;
    RationShipListRows(m_own, m_other, std::max(room, 1), m_ownRows, m_otherRows);
    int32_t x = std::max(vx + (vw - width) / 2, 0);
    // Off a multiple of 4 the window moves right by the remainder, which makes it even.
    x += x % 4;
    const int32_t y = vy + std::min((vh - height) / 2, T / 2);
    CDrawable::SetPosition(Point3{x, std::max(y, 0), kDepth - 5});
    CDrawable::SetSize(width, height, 0);
    BuildTileMap(width, height, kDialogStylePlain);
    m_tableLeft = x + chartX;
    m_ownTop = m_pos.y + top;
    m_otherTop = m_ownTop + (m_own ? m_headHeight + m_ownRows * pitch + pitch : 0);
    const int32_t barRight = x + width - kMargin / 2;
    // A table without rows gets an empty rectangle and a hidden bar. Otherwise the bar spans the
    // height of all ships, count * pitch, against a view of rows * pitch, and it shows only when
    // some ships do not fit.
    const auto setup = [&](CScrollList& list, int32_t tableTop, int32_t rows, int32_t count) {
        CQ9Scrollbar& bar = list.GetScrollbar();
        if (count > 0 && rows > 0) {
            const RECT r{m_tableLeft, tableTop + m_headHeight, barRight,
                         tableTop + m_headHeight + rows * pitch};
            bar.Setup(r, count * pitch, pitch, m_hub);
        } else {
            bar.Setup(RECT{0, 0, 0, 0}, 0, pitch, m_hub);
        }
        list.SetRowCount(count);
        bar.SetVisible(count > rows && rows > 0);
    };
    setup(m_ownList, m_ownTop, m_ownRows, m_own);
    setup(m_otherList, m_otherTop, m_otherRows, m_other);
    const int32_t right = x + width, bottom = m_pos.y + height;
    m_close.CDrawable::SetPosition(Point3{right + m_layout.close.x, bottom + m_layout.close.y, kDepth});
    for (CQuorlenButton* b : {&m_viewButton, &m_viewButton2})
        b->CDrawable::SetPosition(Point3{right + m_layout.change.x, bottom + m_layout.change.y, kDepth});
    m_sortButton.CDrawable::SetPosition(Point3{
        m_tableLeft + ParchmentTextWidth(kParchmentBodyFont, "Sort by:") + 10, m_close.GetY(), kDepth});
    // Taking a button off and adding it again puts it after the parchment among the hub's
    // children, so that it is drawn on top.
    for (CQuorlenButton* b : {&m_close, &m_sortButton, &m_viewButton, &m_viewButton2}) {
        b->SetVisible(true);
        if (m_hub) {
            m_hub->RemoveChild(b);
            m_hub->AddChild(b);
        }
    }
    ShowViewButtons();
    // The strips have to join the hub after the row buttons, or they would lie beneath what they
    // are there to hide.
    MakeRowButtons();
    PlaceRowButtons();
    PlaceStrips();
    if (m_hovered >= static_cast<int32_t>(m_ids.size())) m_hovered = -1;
    Invalidate();
}

// Makes one button per own ship in the order of the rows, so index i serves both m_ids and
// m_rowButtons. A lost ship gets the delete button, the others the goto button, disabled during an
// expedition. The old buttons leave the screens before clear destroys them, as the screens were
// given plain pointers.
void CShipList::MakeRowButtons() {
    CScreen* screens[2] = {m_hub, g_ScreenList.GetActiveScreen()};
    for (const auto& b : m_rowButtons)
        for (CScreen* s : screens)
            if (s) s->RemoveChild(b.get());
    m_rowButtons.clear();
    for (int32_t i = 0; i < m_own; ++i) {
        const CShip* s = ShipAt(m_ids[static_cast<size_t>(i)]);
        auto b = std::make_unique<CQuorlenButton>();
        (s && s->state == SHIP_LOST ? m_deleteTemplate : m_gotoTemplate).CopyTo(*b);
        b->SetVisible(false);
        if (s && s->state == SHIP_EXPEDITION) b->Enable(false);
        if (m_hub) m_hub->AddChild(b.get());
        m_rowButtons.push_back(std::move(b));
    }
}

// One past the last row to draw. When the top row is partly scrolled out, part of one more row
// shows at the bottom: first row 2, 5 rows and a remainder of 6 pixels give 8, thus rows 2 to 7.
// The table's count caps it.
int32_t CShipList::EndRow(bool own) const {
    const CScrollList& list = own ? m_ownList : m_otherList;
    const int32_t end = list.GetFirstRow() + (own ? m_ownRows : m_otherRows) + (list.GetRemainder() ? 1 : 0);
    return std::min(end, own ? m_own : m_other);
}

void CShipList::PlaceRowButtons() {
    const int32_t first = m_ownList.GetFirstRow();
    const int32_t end = EndRow(true);
    const int32_t x = m_tableLeft - m_layout.buttonsXOffset - m_deleteTemplate.GetWidth();
    // Starts at the place of row 0, which may lie above the table: with rows of 20, first row 2
    // and a remainder of 5, 45 pixels above its first line. Hidden buttons advance y as well, so
    // each shown one meets its row.
    int32_t y = m_ownTop + m_headHeight - first * m_rowHeight - m_ownList.GetRemainder();
    for (int32_t i = 0; i < static_cast<int32_t>(m_rowButtons.size()); ++i, y += m_rowHeight) {
        CQuorlenButton& b = *m_rowButtons[static_cast<size_t>(i)];
        const bool shown = i >= first && i < end;
        if (shown) b.CDrawable::SetPosition(Point3{x, y + (m_rowHeight - b.GetHeight()) / 2, kDepth});
        if (b.IsVisible() != shown) {
            b.SetVisible(shown);
            b.Invalidate();
        }
    }
}

// Row buttons are separate controls, so a row scrolled partly out would leave its button sticking
// out above or below the own table. Two strips of plain parchment, each one row high, cover these
// places in the button column.
void CShipList::PlaceStrips() {
    // A sheet without the inside tile lends its last piece.
    uint32_t surface = 0;
    TextureRect piece{0, 0, 0, 0};
    if (const CPackedTexture* bg = g_DialogStyle.background; bg && !bg->rects.empty()) {
        surface = bg->texture;
        piece = bg->rects[std::min(kStripFrame, bg->rects.size() - 1)];
    }
    const int32_t width = m_deleteTemplate.GetWidth() + m_layout.buttonsXOffset;
    const int32_t above = m_ownTop + m_headHeight - m_rowHeight;
    const int32_t ys[2] = {above, above + m_rowHeight + m_ownRows * m_rowHeight};
    for (int32_t i = 0; i < 2; ++i) {
        CShipListButton& strip = m_strips[i];
        strip.SetSource(surface, piece.x, piece.y);
        strip.CDrawable::SetPosition(Point3{m_tableLeft - width, ys[i], kDepth});
        strip.CDrawable::SetSize(width, m_rowHeight, 0);
        strip.Enable(false);
        strip.SetVisible(IsVisible());
        // Added after the row buttons, so drawn over them.
        if (m_hub) {
            m_hub->RemoveChild(&strip);
            m_hub->AddChild(&strip);
        }
    }
}

int32_t CShipList::RowTop(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(m_ids.size())) return -1;
    const bool own = index < m_own;
    const CScrollList& list = own ? m_ownList : m_otherList;
    const int32_t row = own ? index : index - m_own;
    if (row < list.GetFirstRow() || row >= EndRow(own)) return -1;
    return (own ? m_ownTop : m_otherTop) + m_headHeight + (row - list.GetFirstRow()) * m_rowHeight -
           list.GetRemainder();
}

// Gives -1 outside the rows. With rows of 20, first row 3 and a remainder of 5, a point 17 pixels
// below the table's first line gives 3 + 22 / 20 = 4. Free space beneath the last ship fails the
// count test and ends in -1 too.
int32_t CShipList::IndexAt(POINT pt) const {
    if (!IsVisible() || pt.x < m_tableLeft || pt.x >= m_pos.x + m_size.x - kMargin / 2) return -1;
    for (const bool own : {true, false}) {
        const int32_t count = own ? m_own : m_other;
        const int32_t top = (own ? m_ownTop : m_otherTop) + m_headHeight;
        if (count == 0 || pt.y < top || pt.y >= top + (own ? m_ownRows : m_otherRows) * m_rowHeight) continue;
        // The rows lie shifted up by the part of a row scrolled out.
        const CScrollList& list = own ? m_ownList : m_otherList;
        const int32_t row = list.GetFirstRow() + (pt.y - top + list.GetRemainder()) / m_rowHeight;
        if (row < count) return (own ? 0 : m_own) + row;
    }
    return -1;
}

// Returns the index the ship had before any removal, or -1 when it is not listed or the window is
// closed. The part's count has to shrink with the vector, or the border between the tables would
// shift. The old area is invalidated before Layout, which may make the window smaller.
int32_t CShipList::OnShipEvent(uint16_t ship, uint32_t code) {
    if (!IsVisible()) return -1;
    const auto it = std::find(m_ids.begin(), m_ids.end(), ship);
    const int32_t index = it == m_ids.end() ? -1 : static_cast<int32_t>(it - m_ids.begin());
    if (code == kShipGone && index >= 0) {
        m_ids.erase(it);
        if (index < m_own)
            --m_own;
        else
            --m_other;
        g_ScreenList.InvalidateRect(GetScreenRect());
        Layout();
    }
    return index;
}

// The membership is settled first, so what follows works with current rows and buttons. The clicks
// that may close the window come last and return at once.
void CShipList::Update() {
    if (!IsVisible()) return;
    if (RefreshList()) {
        Sort();
        g_ScreenList.InvalidateRect(GetScreenRect());
        Layout();
    }
    if (m_sortButton.WasClicked()) {
        SetSortChoice(static_cast<uint8_t>(m_sort == SHIPSORT_CONDITION ? SHIPSORT_CONVOY : m_sort + 1));
        // Sorting moves ships to other rows while the buttons stay by position, so the buttons are
        // rebuilt; the strips follow, to lie over the new ones again.
        Sort();
        MakeRowButtons();
        PlaceRowButtons();
        PlaceStrips();
        Invalidate();
    }
    // A ship just sunk or offered changes its row's button (delete or disabled goto).
    for (int32_t i = 0; i < m_own && i < static_cast<int32_t>(m_ids.size()); ++i)
        if (const CShip* s = ShipAt(m_ids[static_cast<size_t>(i)]);
            s && s->changeMarks == 0x20 && (s->state == SHIP_LOST || s->state == SHIP_OFFERED)) {
            MakeRowButtons();
            PlaceRowButtons();
            PlaceStrips();
            break;
        }
    if (m_viewButton.WasClicked() || m_viewButton2.WasClicked()) {
        m_crewView = !m_crewView;
        ShowViewButtons();
        Invalidate();
    }
    if (m_ownList.Update()) {
        PlaceRowButtons();
        Invalidate();
    }
    if (m_otherList.Update()) Invalidate();
    for (uint16_t id : m_ids)
        if (const CShip* s = ShipAt(id); s && s->changeMarks) {
            Invalidate();
            break;
        }
    // Copies the menu's selection when its change counter has moved, so that the rows can mark the
    // chosen ships. Close resets the stamp, which makes the next opening copy it afresh.
    if (g_pSideMenuShip && g_pSideMenuShip->GetChangeCount() != m_mirroredStamp) {
        m_mirroredStamp = g_pSideMenuShip->GetChangeCount();
        const uint16_t* sel = nullptr;
        const uint16_t n = g_pSideMenuShip->GetSelection(&sel, nullptr, true);
        m_mirrored.assign(sel, sel + (sel ? n : 0));
        Invalidate();
    }
    // The hover follows the pointer also when the rows move under a still pointer.
    if (CScreen* screen = g_ScreenList.GetActiveScreen()) {
        const int32_t index = IndexAt(screen->GetMousePos());
        if (index != m_hovered) {
            m_hovered = index;
            Invalidate();
        }
    }
    if (m_close.WasClicked()) {
        Close();
        return;
    }
    // OnRowClicked may close the window and destroy the very buttons this loop walks, so the loop
    // ends with the first click.
    for (int32_t i = 0; i < static_cast<int32_t>(m_rowButtons.size()); ++i)
        if (m_rowButtons[static_cast<size_t>(i)]->WasClicked()) {
            OnRowClicked(i);
            return;
        }
}

// Selects the row's ship in the side menu, except one bought, on offer, in building or on an
// expedition. With Ctrl an own ship is added to the selection or, if already in it, taken out,
// provided the selection is empty or starts with an own ship. Otherwise the ship replaces the
// selection.
void CShipList::PressRow(int32_t index, bool ctrl) {
    if (index < 0 || index >= static_cast<int32_t>(m_ids.size()) || !g_pSideMenuShip) return;
    const uint16_t ship = m_ids[static_cast<size_t>(index)];
    const CShip* s = ShipAt(ship);
    if (!s || s->state == SHIP_BOUGHT || s->state == SHIP_OFFERED || s->state == SHIP_BUILDING ||
        s->state == SHIP_EXPEDITION)
        return;
    const uint16_t local = g_Session.localMerchantIndex;
    const uint16_t* sel = nullptr;
    uint8_t flags = 0;
    const uint16_t n = g_pSideMenuShip->GetSelection(&sel, &flags, true);
    const CShip* first = n && sel ? ShipAt(sel[0]) : nullptr;
    if (ctrl && s->owner == local && (n == 0 || (first && first->owner == local))) {
        std::vector<uint16_t> ids(sel, sel + (sel ? n : 0));
        if (!RemoveIdFromList(ids, ship)) ids.push_back(ship);
        g_pSideMenuShip->SetSelection(ShipSelection{static_cast<uint16_t>(ids.size()), ids.data(), 0});
        return;
    }
    g_pSideMenuShip->SetSelection(ShipSelection{1, &ship, g_pSideMenuShip->GetSelectionKindFor(ship)});
}

// Everything but the hover waits for the left button's release. A release beside the rows clears
// the menu's selection, unless Ctrl was down.
void CShipList::OnMouseEvent(POINT pt, int32_t code) {
    CDialogBG::OnMouseEvent(pt, code);
    const int32_t index = IndexAt(pt);
    if (index != m_hovered) {
        m_hovered = index;
        Invalidate();
    }
    if (code != kMouseLeftUp) return;
    if (index < 0) {
        if (!ConsumeCtrlLatch() && g_pSideMenuShip) g_pSideMenuShip->ClearSelection();
        return;
    }
    const uint32_t now = g_FrameClock.frameTime;
    // A second release on the same own row works like its button if it comes within the limit: 499
    // ms counts, 500 does not. The unsigned difference stays right when the clock wraps. The index
    // goes back to -1, so a third press starts a new pair.
    if (index < m_own && index == m_lastPressIndex && now - m_lastPressTime < kDoublePressMs) {
        m_lastPressIndex = -1;
        OnRowClicked(index);
        return;
    }
    m_lastPressTime = now;
    m_lastPressIndex = index < m_own ? index : -1;
    PressRow(index, ConsumeCtrlLatch());
}

// Serves the row's button and the double press. Removing a lost ship only sends the command and
// drops it from the menu's selection; the row stays until the list is refreshed or told that the
// ship is gone. Ships bought, offered or in building are shown without being selected, and one on
// an expedition is ignored.
void CShipList::OnRowClicked(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(m_ids.size())) return;
    const uint16_t ship = m_ids[static_cast<size_t>(index)];
    const CShip* s = ShipAt(ship);
    if (!s) return;
    switch (s->state) {
    case SHIP_BOUGHT:
    case SHIP_OFFERED:
    case SHIP_BUILDING:
        ShowShipOnMap(ship, 1);
        Close();
        return;
    case SHIP_LOST: {
        g_Session.SendCommand(MakeRemoveShipCommand(ship, s->owner));
        if (g_pSideMenuShip) {
            const uint16_t* sel = nullptr;
            uint8_t flags = 0;
            const uint16_t n = g_pSideMenuShip->GetSelection(&sel, &flags, true);
            std::vector<uint16_t> ids(sel, sel + (sel ? n : 0));
            if (RemoveIdFromList(ids, ship))
                g_pSideMenuShip->SetSelection(
                    ShipSelection{static_cast<uint16_t>(ids.size()), ids.data(), flags});
        }
        return;
    }
    case SHIP_EXPEDITION:
        return;
    default:
        if (g_pSideMenuShip) g_pSideMenuShip->SetSelection(ShipSelection{1, &ship, 0});
        ShowShipOnMap(ship, 1);
        Close();
        return;
    }
}

// Works on both the hub and the active screen, as the two need not be the same.
void CShipList::RemoveControls() {
    for (CScreen* screen : {m_hub, g_ScreenList.GetActiveScreen()}) {
        if (!screen) continue;
        for (CQuorlenButton* b : {&m_close, &m_sortButton, &m_viewButton, &m_viewButton2})
            screen->RemoveChild(b);
        for (CShipListButton& strip : m_strips)
            screen->RemoveChild(&strip);
        for (const auto& b : m_rowButtons)
            screen->RemoveChild(b.get());
        screen->RemoveChild(this);
    }
    m_ownList.GetScrollbar().RemoveFromScreen();
    m_otherList.GetScrollbar().RemoveFromScreen();
}

// The controls have to leave the screens before m_rowButtons is cleared and m_hub is set to null,
// or the screens would keep pointers to destroyed buttons. Release calls this without asking
// whether the window is open, so it has to work on a closed one too.
void CShipList::Close() {
    if (HasTileMap()) {
        g_ScreenList.InvalidateRect(GetScreenRect());
        CDialogBG::Close();
    } else if (IsVisible()) {
        CParchmentBase::Close();
    }
    RemoveControls();
    m_rowButtons.clear();
    for (CQuorlenButton* b : std::initializer_list<CQuorlenButton*>{
             &m_close, &m_sortButton, &m_viewButton, &m_viewButton2, &m_strips[0], &m_strips[1]})
        b->SetVisible(false);
    m_ids.clear();
    m_own = m_other = 0;
    m_hovered = -1;
    m_mirrored.clear();
    m_mirroredStamp = 0xFFFFFFFFu;
    m_hub = nullptr;
    SetVisible(false);
}

std::string CShipList::Title() const {
    std::string title = "Ship overview";
    if (m_request.kind == 2) title += std::string(" ") + TownName(m_request.value);
    return title;
}

void CShipList::DrawRow(int32_t index, int32_t y, bool own) const {
    const uint16_t id = m_ids[static_cast<size_t>(index)];
    const CShip* s = ShipAt(id);
    if (!s) return;
    int32_t x = m_tableLeft;
    const int32_t width = ShownTableWidth();
    {
        const uint32_t previous = ryn_SetConstantColor(kRowBackground);
        ryn_FillSolidRect(x, y, width, m_rowHeight - 1);
        ryn_SetConstantColor(previous);
    }
    // In convoy order a line closes each group. It is drawn when the next ship of the same table
    // belongs to another convoy, thus not below the table's last row.
    if (m_sort == SHIPSORT_CONVOY && index + 1 < (own ? m_own : m_own + m_other) &&
        ConvoyOf(m_ids[static_cast<size_t>(index + 1)]) != ConvoyOf(id)) {
        const uint32_t previous = ryn_SetConstantColor(0xFF8C6A46u);
        ryn_FillSolidRect(x, y + m_rowHeight - 2, width, 2);
        ryn_SetConstantColor(previous);
    }
    const int32_t condition = own ? ShipConditionPercent(*s) : GetShownShipCondition(*s);
    // Later tests win: grey beats the selection, the selection beats the hover, and the hover
    // beats the red of a low condition.
    uint32_t colour = kInk;
    if (own && condition < 40) colour = kRed;
    // A chosen ship keeps its colour under the pointer.
    if (index == m_hovered) colour = kHover;
    if (std::find(m_mirrored.begin(), m_mirrored.end(), id) != m_mirrored.end()) colour = kSelected;
    const bool grey = own && (s->state == SHIP_BOUGHT || s->state == SHIP_OFFERED ||
                              s->state == SHIP_BUILDING || s->state == SHIP_EXPEDITION);
    if (grey) colour = kGrey;
    const int32_t textY = y + (m_rowHeight - ParchmentFontHeight(kParchmentBodyFont)) / 2;
    const auto column = [&](int32_t c) { return ColumnWidth(c, width); };
    // 0 name, 1 type.
    // Each cell keeps to its column: a long name or type is cut short before the next one.
    const auto cell = [&](int32_t c, int32_t cx, const std::string& text) {
        DrawParchmentText(
            m_dest, kParchmentBodyFont, cx, textY,
            FitParchmentText(kParchmentBodyFont, text, column(c) + m_layout.gaps[c] - 2).c_str(), colour);
    };
    cell(0, x, NameOf(*s));
    x += column(0) + m_layout.gaps[0];
    cell(1, x, s->type < SHIP_TYPE_COUNT ? g_ShipTypeNames[s->type] : "");
    x += column(1) + m_layout.gaps[1];
    // 2: status (own) or trader (other).
    if (own) {
        const ShipStatus status = GetShipStatus(id);
        // The list's own status pictures first; the rest are the ship menu's.
        int32_t texture = 0;
        switch (status.icon) {
        case STATUS_ICON_ANCHOR:
            texture = m_layout.textures[SHIPLISTTEX_ANCHOR];
            break;
        case STATUS_ICON_SAILING:
            texture = m_layout.textures[SHIPLISTTEX_SAILING];
            break;
        case STATUS_ICON_REPAIR:
            texture = m_layout.textures[SHIPLISTTEX_REPAIR];
            break;
        case STATUS_ICON_SUNK:
            texture = m_layout.textures[SHIPLISTTEX_SUNK];
            break;
        case STATUS_ICON_BUILD:
            texture = m_layout.textures[SHIPLISTTEX_BUILD];
            break;
        case STATUS_ICON_AUCTION:
            texture = g_ShipMenuTextures[SHIPTEX_AUCTION];
            break;
        case STATUS_ICON_OFFERED:
            texture = g_ShipMenuTextures[SHIPTEX_OFFERED];
            break;
        case STATUS_ICON_LAID_UP:
            texture = g_ShipMenuTextures[SHIPTEX_LAID_UP];
            break;
        case STATUS_ICON_UPGRADE:
            texture = g_ShipMenuTextures[SHIPTEX_UPGRADE];
            break;
        case STATUS_ICON_REPAIR_WAIT:
            texture = g_ShipMenuTextures[SHIPTEX_REPAIR_WAIT];
            break;
        default:
            break;
        }
        int32_t sx = x;
        if (texture > 0) {
            DrawTexturePiece(texture, 0, sx, y + (m_rowHeight - 16) / 2);
            sx += 18;
        }
        // The condition's figures stand right-aligned in the next column: keep clear of them.
        const int32_t room = column(2) + m_layout.gaps[2] + column(3) - (sx - x) -
                             ParchmentTextWidth(kParchmentBodyFont, "100") - 4;
        DrawParchmentText(m_dest, kParchmentBodyFont, sx, textY,
                          FitParchmentText(kParchmentBodyFont, status.text, room).c_str(), colour);
    } else {
        // A ship whose owner is no merchant is named like a pirate's. Otherwise the first name is
        // cut to one character, so Anna Berg reads "A. Berg".
        std::string trader = "Pirate";
        const CMerchant* m = s->owner < g_World.merchantCount ? g_World.GetMerchant(s->owner) : nullptr;
        if (m && !IsPirateShip(*s)) {
            const char* first = g_NameLists.GetFirstName(m->firstName);
            const char* family = g_NameLists.GetFamilyName(m->familyName);
            char text[96];
            if (first && *first)
                std::snprintf(text, sizeof text, "%.1s. %s", first, family ? family : "");
            else
                std::snprintf(text, sizeof text, "%s", family ? family : "");
            trader = text;
        }
        const int32_t room =
            column(2) + m_layout.gaps[2] + column(3) - ParchmentTextWidth(kParchmentBodyFont, "100") - 4;
        DrawParchmentText(m_dest, kParchmentBodyFont, x, textY,
                          FitParchmentText(kParchmentBodyFont, trader, room).c_str(), colour);
    }
    x += column(2) + m_layout.gaps[2];
    // 3: condition.
    char text[32];
    std::snprintf(text, sizeof text, "%u", static_cast<uint32_t>(condition));
    const bool red = GetShownShipCondition(*s) < 40 && !grey;
    // x moves to the column's right edge before the draw, because the figure is right-aligned
    // there; the load and crew figures work the same way.
    x += column(3);
    DrawParchmentText(m_dest, kParchmentBodyFont, x, textY, text, red ? kRed : colour, RYN_TEXT_RIGHT);
    x += m_layout.gaps[3];
    // 4 and 5: cargo (load, value) or crew (crew, strength).
    x += column(4);
    if (m_crewView) {
        std::snprintf(text, sizeof text, "%u", static_cast<uint32_t>(own ? s->crew : GetShownShipCrew(*s)));
        DrawParchmentText(m_dest, kParchmentBodyFont, x, textY, text, colour, RYN_TEXT_RIGHT);
        if (g_FleetManager.GetPerson(s->captain) && m_layout.textures[SHIPLISTTEX_CAPTAIN] > 0)
            DrawTexturePiece(m_layout.textures[SHIPLISTTEX_CAPTAIN], 0,
                             x - ParchmentTextWidth(kParchmentBodyFont, text) - 18,
                             y + (m_rowHeight - 16) / 2);
        DrawRatingIcons(x + m_layout.gaps[4], y + (m_rowHeight - 12) / 2,
                        own ? s->weaponStrength : GetShownShipStrength(*s), false, true);
    } else if (s->state != SHIP_EXPEDITION) {
        // The division drops the remainder, so a load of 1999 shows as 9. A ship on an expedition
        // leaves both columns empty.
        std::snprintf(text, sizeof text, "%u",
                      static_cast<uint32_t>((own ? s->load : GetShownShipLoad(*s)) / 200));
        DrawParchmentText(m_dest, kParchmentBodyFont, x, textY, text, colour, RYN_TEXT_RIGHT);
        if (own)
            DrawGoodsValueIcons(x + m_layout.gaps[4], y + (m_rowHeight - 16) / 2, s->cargoValue);
        else
            DrawRatingIcons(x + m_layout.gaps[4], y + (m_rowHeight - 12) / 2, GetShownShipStrength(*s), false,
                            true);
    }
    x += m_layout.gaps[4] + column(5);
    DrawShipMarkers(x + 2, y + (m_rowHeight - 16) / 2, id);
}

// Needs the tile map that Layout builds, so nothing shows before that has run. An empty list gets
// a line of text instead of the tables.
void CShipList::Draw(int32_t dest, int32_t ox, int32_t oy, int32_t /*z*/) {
    if (!IsVisible() || !HasTileMap()) return;
    m_dest = dest;
    const int32_t px = ox + m_pos.x, py = oy + m_pos.y;
    DrawBackground(Point3{px, py, 0});
    DrawParchmentTitle(dest, Title().c_str(), px + m_size.x / 2, py + m_layout.titleY);
    if (m_own + m_other == 0) {
        DrawParchmentText(dest, kParchmentTitleFont, m_tableLeft, m_ownTop, "No ships available", kInk);
        return;
    }
    DrawParchmentText(dest, kParchmentBodyFont, m_tableLeft, m_sortButton.GetY() + 5, "Sort by:", kInk);
    const int32_t tableWidth = ShownTableWidth();
    const auto heads = [&](int32_t top, bool own) {
        int32_t x = m_tableLeft;
        const char* names[3] = {"Ship", "Type", own ? "Status" : "Trader"};
        for (int32_t c = 0; c < 3; ++c) {
            DrawParchmentText(dest, kParchmentBodyFont, x, top + 2, names[c], kInk);
            x += ColumnWidth(c, tableWidth) + m_layout.gaps[c];
        }
        const int32_t* t = m_layout.textures;
        // These pictures have to match what DrawRow puts in the last columns: load and value for
        // own cargo, load and strength for foreign cargo, crew and strength in the crew view.
        const int32_t icons[3] = {g_ShipMenuTextures[SHIPTEX_REPAIR],
                                  m_crewView ? t[SHIPLISTTEX_CREW] : t[SHIPLISTTEX_GOODS],
                                  m_crewView || !own ? t[SHIPLISTTEX_WEAPONS] : t[SHIPLISTTEX_MONEY]};
        for (int32_t c = 3; c < 6; ++c) {
            const int32_t w = ColumnWidth(c, tableWidth);
            if (icons[c - 3] > 0) DrawTexturePiece(icons[c - 3], 0, x + (w - 16) / 2, top + 1);
            x += w + m_layout.gaps[c];
        }
    };
    // A row scrolled partly out is cut at the table's edge.
    const auto rows = [&](bool own) {
        const int32_t top = (own ? m_ownTop : m_otherTop) + m_headHeight;
        const ClipTo clip(m_tableLeft, top, m_tableLeft + m_size.x,
                          top + (own ? m_ownRows : m_otherRows) * m_rowHeight);
        const CScrollList& list = own ? m_ownList : m_otherList;
        // Starts above the table by the scrolled-out part of the first row; EndRow supplies the
        // extra row that fills the bottom.
        for (int32_t r = list.GetFirstRow(), y = top - list.GetRemainder(); r < EndRow(own);
             ++r, y += m_rowHeight)
            DrawRow((own ? 0 : m_own) + r, y, own);
    };
    if (m_own) {
        heads(m_ownTop, true);
        rows(true);
    }
    if (m_other) {
        heads(m_otherTop, false);
        rows(false);
    }
}

// Brings a ship into view in the first place that fits: a sea battle on screen, the shipyard for a
// ship in building, the harbour for a ship in town while the sea map is not open, otherwise the
// sea map. A shown battle is not left: for a ship that is not fighting the call does nothing.
void ShowShipOnMap(uint16_t ship, int32_t flag) {
    CShip* s = g_FleetManager.GetShip(ship);
    if (!s) return;
    CLightningView* view = g_pLightningView;
    const auto centreOnActor = [&](const CShipActor* a) {
        if (!a || !view) return;
        int32_t c = 0, r = 0;
        if (view->ScreenToTile(a->motion.IntX(), a->motion.IntY() * 22 / 34, c, r)) view->CenterOnTile(c, r);
        view->RedrawAll();
    };
    // Town view and sea map exclude each other, so one is shown and enabled exactly when the other
    // is not.
    const auto showView = [&](bool show) {
        if (view) {
            view->SetVisible(show);
            view->Enable(show);
        }
        if (g_pNavMap) {
            g_pNavMap->SetVisible(!show);
            g_pNavMap->Enable(!show);
        }
    };
    if (view && view->IsVisible() && view->GetLocation() >= 128) {
        // A shown sea battle: only a fighting ship has a figure there to look at.
        if (s->state == SHIP_ATTACKING)
            if (const CSeaBattle* b = g_BattleTable.GetBattle(g_BattleTable.shownBattle))
                centreOnActor(b->FindActorOfShip(ship));
        return;
    }
    const bool inTown = s->currentTown < g_World.townCount;
    if (view && inTown && s->state == SHIP_BUILDING) {
        if (g_pNavMap) {
            g_pNavMap->SetVisible(false);
            g_pNavMap->Enable(false);
        }
        view->EnterTown(s->currentTown, false, true, true, flag != 0);
        int32_t c = 0, r = 0;
        // The first code with a building in the town wins. With neither found, the view stays
        // where EnterTown left it.
        for (uint32_t code : kShipyardCodes)
            if (view->FindBuildingCell(code, c, r)) {
                view->CenterOnTile(c, r);
                break;
            }
        view->RedrawAll();
        showView(true);
        return;
    }
    // With the sea map open, a ship lying in a town is looked up there instead of switching to the
    // town view.
    const bool mapShown = g_pNavMap && g_pNavMap->IsVisible();
    if (view && inTown && !mapShown && s->state <= SHIP_OFFERED) {
        view->EnterTown(s->currentTown, false, true, true, flag != 0);
        showView(true);
        centreOnActor(g_HarbourScene.FindActorOfShip(ship));
        return;
    }
    if (!g_pNavMap) return;
    showView(false);
    // The position is fixed point with 16 fractional bits, which the shift drops: 0x00A08000 is
    // 160.5 and gives 160.
    g_pNavMap->CenterOn(s->posX >> 16, s->posY >> 16);
}
