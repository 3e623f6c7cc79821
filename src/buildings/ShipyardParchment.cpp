/*
 * Runs six shipyard pages: repair, new contract, contract list, repair list, improvement and
 * renaming. ShowPage resets the shared state and shows the page's widgets; HandlePage then polls
 * the buttons, fetches ships and quotes, keeps the figures in m_display and sends orders to the
 * session as commands; DrawPage paints largely from what the handler stored. m_ships holds a count
 * followed by that many ship indices, so element 0 has to exist before a handler runs. Stepping to
 * another ship goes through SetShip, which starts the cross-fade and asks for a redraw.
 */
#include "buildings/ShipyardParchment.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/RynFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "app/AnimationPopup.h"
#include "buildings/ScreenDrawing.h"
#include "commands/Session.h"
#include "commands/handlers/BuildingCommands.h"
#include "commands/handlers/ConvoyCommands.h"
#include "commands/handlers/ShipCommands.h"
#include "fleet/Convoy.h"
#include "fleet/FleetManager.h"
#include "gamescreen/DialogParchment.h"
#include "gamescreen/TextBlockView.h"
#include "sidemenus/BuildingSideMenu.h"
#include "sidemenus/SideMenu_Shipyard.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr const char* kButtonFile = "./scripts/buttons.ini";
constexpr int32_t kVisibleRows = 18;
// The fleet's list modes the pages ask for: idle ships, ships needing repair, improvable ones.
constexpr uint32_t LIST_IDLE_FREE = 0;
constexpr uint32_t LIST_DAMAGED = 1;
constexpr uint32_t LIST_EXTENDABLE = 2;

// Indexed by page number, as are the button texts in kActions, so the order of both tables has to
// match the cases in ShowPage, HandlePage and DrawPage.
const char* const kCaptions[6] = {"Repair ship",       "Commission building contract",
                                  "List of contracts", "List of repairs",
                                  "Improve ship",      "Change ship's name"};
const char* const kActions[6] = {"Repair",       "Execute",      "Cancel contract",
                                 "Stop repairs", "Upgrade ship", "Change name"};
// The crew a new ship needs and the speed it makes, by type.
constexpr int32_t kMinimumCrew[SHIP_TYPE_COUNT] = {5, 8, 10, 12};
constexpr int32_t kKnots[SHIP_TYPE_COUNT] = {6, 6, 5, 5};

CMerchant* LocalMerchant() {
    const uint16_t m = g_Session.localMerchantIndex;
    return m < g_World.merchantCount && g_World.merchants ? &g_World.merchants[m] : nullptr;
}

CShip* ShipAt(int32_t index) {
    // The sign is tested before the cast: -1 stands for no ship and would otherwise turn into
    // index 65535.
    return index >= 0 ? g_FleetManager.GetShip(static_cast<uint16_t>(index)) : nullptr;
}

CConvoy* ConvoyOf(const CShip& s) {
    return g_FleetManager.GetConvoy(s.convoy);
}

bool HasCaptain(const CShip& s) {
    // The captain field is an index into the fleet manager's range; a value at or beyond the
    // capacity means the ship has none.
    return s.captain < g_FleetManager.pirateCapacity;
}

const char* TypeName(uint32_t type) {
    // The mask keeps the index within 0 to 3, the four ship types.
    return g_ShipTypeNames[type & 3];
}

// The materials of the contract table in the yard's order (timber, cloth, iron goods, hemp,
// pitch) and of the improvement (timber, pitch, iron goods).
uint32_t MaterialGood(bool upgrade, uint32_t i) {
    return upgrade ? g_YardUpgradeGoods[i] : g_YardBuildGoods[i];
}

// Black text with an alpha.
uint32_t Faded(int32_t alpha) {
    // Only the alpha byte is set, so the colour stays black: 127 gives 0x7F000000. Values outside
    // 0 to 255 are clamped first and cannot spill over or go negative.
    return static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24;
}

// A piece of a texture-list picture, drawn with an alpha.
void FadedPicture(int32_t number, int32_t index, int32_t x, int32_t y, int32_t alpha) {
    uint32_t texture = 0;
    TextureRect r{0, 0, 0, 0};
    if (!number || alpha <= 0 || !g_TextureList.GetPiece(number, index, &texture, &r) || !texture) return;
    const uint32_t previousColour =
        ryn_SetConstantColor((static_cast<uint32_t>(std::min(alpha, 255)) << 24) | 0x00FFFFFFu);
    const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(texture));
    ryn_DrawBitmapRect(r.x, r.y, x, y, r.width, r.height);
    ryn_SetRenderSource(previousSource);
    ryn_SetConstantColor(previousColour);
}

int32_t PictureHeight(int32_t number) {
    TextureRect r{0, 0, 0, 0};
    return number && g_TextureList.GetPiece(number, 0, nullptr, &r) ? r.height : 0;
}

} // namespace

CShipyardParchment::CShipyardParchment()
    : CBuildingScreen("Werftparchment", kBuildingTextureOwner, false, true) {}

CShipyardParchment::~CShipyardParchment() {
    // Within a destructor this call binds to this class's version, which clears the widgets and
    // then hands on to the base.
    ReleaseControls();
}

std::vector<CDrawable*> CShipyardParchment::Widgets() {
    return {&m_prev, &m_next, &m_minus, &m_plus, &m_action, &m_nameEdit};
}

bool CShipyardParchment::Load(const char* file, int32_t number) {
    const bool ok = CBuildingScreen::Load(file, number);
    if (file) {
        m_prev.Load(file, 0);
        m_next.Load(file, 1);
    }
    m_minus.Load(kButtonFile, 1);
    m_minus.SetText("-");
    m_plus.Load(kButtonFile, 1);
    m_plus.SetText("+");
    m_action.Load(kButtonFile, 4);
    m_action.SetTextColors(m_action.GetTextColor(), m_action.GetHighlightColor(), 0xFF404040);
    if (file) m_nameEdit.Load(file, 0);
    // The edit field works on m_nameEntry through this pointer, so the entry has to stay in place
    // as long as the field is used.
    m_nameEdit.SetUserData(&m_nameEntry);
    m_nameEdit.SetAllowedChars(kShipNameChars);
    m_nameEdit.widthLimit = true;
    m_nameEdit.maxWidth = kShipNameMaxWidth;
    m_nameEdit.widthFont = 1;
    m_nameEdit.SetCursorColor(0xFF000000);
    // The cursor's height follows from the field's height, which is why the field is loaded first.
    m_nameEdit.SetCursorSize(2, m_nameEdit.GetHeight() - 4);
    m_list.GetScrollbar().Load("./scripts/parchment.ini", 1);
    // The order has to match the enum in DrawIconRow, which uses its values as indices into
    // m_icons. Entry 2 is also the ship picture that DrawShipPicture takes by number.
    static const char* const kIconKeys[11] = {"WarenID", "KohleID",           "SchniggeID",        "KnotenID",
                                              "CrewID",  "BewaffnungKleinID", "BewaffnungGrossID", "TimeID",
                                              "HerzID",  "KonvoiID",          "KapitaenID"};
    for (int32_t i = 0; i < 11; ++i)
        m_icons[i] = file ? g_IniCache.GetInt(m_section, kIconKeys[i], 0, file) : 0;
    if (!m_chartFile.empty()) m_chart.Load(m_chartFile.c_str(), static_cast<uint32_t>(std::max(number, 0)));
    return ok;
}

void CShipyardParchment::ReleaseControls() {
    for (CQuorlenButton* b : {&m_prev, &m_next, &m_minus, &m_plus, &m_action})
        b->Init();
    m_nameEdit.Init();
    m_nameEntry.Clear();
    m_ships.clear();
    m_rows.clear();
    m_list.Reset();
    CBuildingScreen::ReleaseControls();
}

void CShipyardParchment::OpenWidgets() {
    CScreen* screen = g_ScreenList.GetActiveScreen();
    for (CDrawable* d : Widgets()) {
        // Opening twice must not add a widget twice, so only those that are not yet children are
        // added. They start hidden, and ShowPage reveals the ones its page needs.
        if (screen && screen->FindChild(d) < 0) screen->AddChild(d);
        d->SetVisible(false);
    }
    const int32_t X = m_pos.x, Y = m_pos.y, W = m_size.x, H = m_size.y;
    m_prev.SetPosition(X + 12, Y + 154, 100);
    m_next.SetPosition(X + 374, Y + 154, 100);
    m_action.SetPosition(X + m_confirmPos.x, Y + m_confirmPos.y, 100);
    m_nameEdit.SetPosition(X + W / 2 - m_nameEdit.GetWidth() / 3, Y + 3 * H / 5, 100);
    m_minus.SetPosition(X + W / 2 - m_minus.GetWidth() - 30, Y + H / 2, 100);
    m_plus.SetPosition(X + W / 2 + 30, Y + H / 2, 100);
    const int32_t pitch = RowPitch();
    m_list.Reset();
    // The scrollbar covers exactly the visible rows: 18 rows at a pitch of 16 make a window 288
    // pixels high. It stays hidden until HandleLists finds more rows than that.
    m_list.GetScrollbar().Setup(RECT{X + 50, RowsTop(), X + W - 20, RowsTop() + kVisibleRows * pitch},
                                kVisibleRows * pitch, pitch, screen);
    m_list.GetScrollbar().SetVisible(false);
}

void CShipyardParchment::CloseWidgets() {
    m_nameEdit.KillFocus();
    // The active screen may have changed since OpenWidgets added the widgets, so they are taken
    // off both the active and the main screen. The two may be the same or null.
    for (CScreen* screen : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen})
        if (screen)
            for (CDrawable* d : Widgets())
                screen->RemoveChild(d);
    for (CQuorlenButton* b : {&m_prev, &m_next, &m_minus, &m_plus, &m_action})
        b->SetState(kStateNormal);
    m_list.GetScrollbar().RemoveFromScreen();
    m_list.Reset();
}

void CShipyardParchment::Open() {
    CBuildingScreen::Open();
    m_selection = 0;
    m_level = 0;
    m_currentShip = -1;
    m_hoverRow = -1;
    m_selectedShip = -1;
    m_awaitingAnswer = false;
    // A single 0 is the empty list: the count without any ships. The vector itself must not be
    // left empty, since the handlers read m_ships[0] without asking.
    m_ships.assign(1, 0);
    m_rows.clear();
}

void CShipyardParchment::Close() {
    CBuildingScreen::Close();
    m_ships.assign(1, 0);
    m_rows.clear();
    m_awaitingAnswer = false;
}

void CShipyardParchment::Redraw() {
    g_ScreenList.InvalidateRect(RECT{m_pos.x, m_pos.y, m_pos.x + m_size.x, m_pos.y + m_size.y});
}

int32_t CShipyardParchment::RowPitch() {
    const int32_t h = FontHeight(1);
    // The fallback also keeps the pitch above zero, and OnMouseEvent divides by it.
    return h > 0 ? h : 16;
}

// ---- Rules ----

int32_t CShipyardParchment::StepShip(const uint16_t* list, int32_t current, bool forward) {
    // The list starts with its count, and a missing or empty one leaves the current ship as it is.
    // With {3, 7, 9, 12}, forward from 12 wraps to 7 and back from 7 wraps to 12. A current ship
    // that is not in the list steps to the first entry going forward and to the last going back.
    if (!list || list[0] == 0) return current;
    const int32_t n = list[0];
    int32_t at = -1;
    for (int32_t i = 0; i < n; ++i)
        if (list[i + 1] == current) at = i;
    if (at < 0) return forward ? list[1] : list[n];
    return list[1 + (forward ? (at + 1) % n : (at + n - 1) % n)];
}

int32_t CShipyardParchment::StepType(const CTown& town, int32_t type, bool forward) {
    if (forward) {
        type = (type + 1) % 4;
        // Going forward, the first type the town cannot build sends the choice back to type 0, so
        // a town limited to types 0 and 1 cycles 0, 1, 0.
        if (!town.CanBuildShipType(static_cast<uint32_t>(type))) type = 0;
        return type;
    }
    // Going back from type 0 tries the largest first: 3, then 2 if the town cannot build 3, and
    // finally 1, which is taken without another test.
    type = type <= 0 ? 3 : type - 1;
    if (!town.CanBuildShipType(static_cast<uint32_t>(type))) {
        type = 2;
        if (!town.CanBuildShipType(2)) type = 1;
    }
    return type;
}

int32_t CShipyardParchment::StepLevel(int32_t level, int32_t shipLevel, bool up) {
    // Levels run from the ship's own up to 2 and wrap at both ends. For a ship of level 1, up goes
    // 1, 2, 1, and down from 1 goes to 2. A ship already at 2 stays there.
    if (up) return level + 1 > 2 ? shipLevel : level + 1;
    return level - 1 < shipLevel ? 2 : level - 1;
}

void CShipyardParchment::SortByDays(std::vector<uint16_t>& ships, std::vector<int32_t>& days) {
    // Sorts ascending by days and swaps both vectors together, since entry i of one belongs to
    // entry i of the other; they must be equally long. Ships 4, 8, 6 with days 9, 2, 5 become 8,
    // 6, 4 with 2, 5, 9.
    for (size_t i = 0; i < ships.size(); ++i)
        for (size_t j = i + 1; j < ships.size(); ++j)
            if (days[j] < days[i]) {
                std::swap(ships[i], ships[j]);
                std::swap(days[i], days[j]);
            }
}

std::string CShipyardParchment::TraderName(const CMerchant& m) {
    const char* first = m.firstNameText ? m.firstNameText : "";
    const char* family = m.familyNameText ? m.familyNameText : "";
    // The initial is read only once the first name is known not to be empty. "Anna" and "Berg"
    // give "A. Berg"; without a first name the family name stands alone.
    if (!*first) return family;
    return std::string(1, first[0]) + ". " + family;
}

std::string CShipyardParchment::DateText(uint32_t tick) {
    const GameDate d = GetDateFromTick(tick);
    char text[48];
    std::snprintf(text, sizeof text, "%i. %s %i", d.day, MonthAbbreviation(d.month), d.year);
    return text;
}

uint32_t CShipyardParchment::QueueFinishTick(CTown& town) {
    // The last contract in the chain decides when the yard is free. An empty queue answers 0,
    // which HandleContract reads as starting at the current tick.
    const std::vector<uint16_t> rows = ContractRows(town);
    return rows.empty() ? 0 : town.GetRepairFinishTick(rows.back());
}

std::vector<uint16_t> CShipyardParchment::ContractRows(const CTown& town) {
    std::vector<uint16_t> rows;
    CFleetManager& fm = g_FleetManager;
    // An index at or beyond the ship capacity ends the chain. The guard bounds the walk as well,
    // so a chain that loops back on itself cannot hang the game.
    uint32_t guard = 0;
    for (uint16_t i = town.constructionChain; i < fm.shipCapacity && guard++ <= fm.shipCapacity;
         i = fm.ships[i].next)
        rows.push_back(i);
    return rows;
}

std::vector<uint16_t> CShipyardParchment::RepairRows(const CTown& town, uint8_t merchant) {
    std::vector<uint16_t> rows;
    std::vector<int32_t> days;
    const CMerchant* m = merchant < g_World.merchantCount ? &g_World.merchants[merchant] : nullptr;
    if (!m) return rows;
    CFleetManager& fm = g_FleetManager;
    uint32_t guard = 0;
    // This walk follows the owner's own chain through nextOfOwner, not the next link that
    // ContractRows uses. It needs the same bound against loops.
    for (uint16_t i = m->firstShip; i < fm.shipCapacity && guard++ <= fm.shipCapacity;
         i = fm.ships[i].nextOfOwner) {
        const CShip& s = fm.ships[i];
        // Ships still on their way into the yard are listed along with those under repair, but
        // only those in this town.
        if (s.currentTown != town.index || (s.state != SHIP_REPAIR && s.state != SHIP_TO_SHIPYARD)) continue;
        // A convoy is listed once, by the ship that stands for it.
        if (const CConvoy* c = ConvoyOf(s); c && c->leader != i) continue;
        rows.push_back(i);
        days.push_back(town.GetRepairDays(i, false));
    }
    // Done after the walk, when both vectors are complete, so the repairs that finish first stand
    // at the top.
    SortByDays(rows, days);
    return rows;
}

void CShipyardParchment::ShipValues(uint16_t ship, ShipyardDisplay& d) {
    const CShip* s = ShipAt(ship);
    // Only these four fields are written; cost, days and materials in the display stay as the
    // page's handler set them. Clearing comes before the ship test, so a missing ship shows zeros
    // instead of the previous ship's values.
    d.capacity = d.crew = d.condition = d.convoyShips = 0;
    if (!s) return;
    const CConvoy* c = ConvoyOf(*s);
    if (!c) {
        d.crew = s->crew;
        // The product is formed in 64 bits before dividing, so it cannot overflow. A condition of
        // 450 out of 600 gives 75, and a maximum of 0 gives 0 rather than a division by zero.
        d.condition =
            s->maxCondition > 0 ? static_cast<int32_t>(int64_t{s->condition} * 100 / s->maxCondition) : 0;
        d.capacity = s->capacity / 200;
        return;
    }
    int64_t crew = 0, condition = 0, capacity = 0;
    int32_t n = 0;
    CFleetManager& fm = g_FleetManager;
    uint32_t guard = 0;
    // Convoy members are chained through next, the same field that links a town's contracts, and
    // the walk is bounded in the same way.
    for (uint16_t i = c->firstShip; i < fm.shipCapacity && guard++ <= fm.shipCapacity; i = fm.ships[i].next) {
        const CShip& m = fm.ships[i];
        ++n;
        crew += m.crew;
        capacity += m.capacity / 200;
        // Each ship's share is cut to a whole percent before averaging, and the average is cut
        // again: 50 and 75 give 62. Crew is averaged too, while capacity is the convoy's sum.
        condition += m.maxCondition > 0 ? int64_t{m.condition} * 100 / m.maxCondition : 0;
    }
    // A convoy of no ships averages to nothing rather than dividing by zero.
    d.convoyShips = n;
    d.capacity = static_cast<int32_t>(capacity);
    d.crew = n > 0 ? static_cast<int32_t>(crew / n) : 0;
    d.condition = n > 0 ? static_cast<int32_t>(condition / n) : 0;
}

// ---- Pages ----

void CShipyardParchment::ShowPage(int32_t page) {
    m_page = page;
    m_closeButton.SetVisible(true);
    m_selection = 0;
    m_selectedShip = -1;
    m_hoverRow = -1;
    m_nameSent = false;
    m_awaitingAnswer = false;
    for (CDrawable* d : Widgets())
        d->SetVisible(false);
    m_list.GetScrollbar().SetVisible(false);
    m_list.GetScrollbar().SetPosition(0);
    m_list.Reset();
    m_firstRow = 0;
    m_fadeFrom = Shown{};
    m_nameEdit.KillFocus();
    if (page >= 0 && page < 6) m_action.SetText(kActions[page]);
    // With the list empty, RefreshShips treats any ship it finds as a new start and selects the
    // first one.
    m_ships.assign(1, 0);
    switch (page) {
    case 0:
        RefreshShips(LIST_DAMAGED);
        m_prev.SetVisible(true);
        m_next.SetVisible(true);
        m_action.SetVisible(true);
        break;
    case 1:
        // Lets HandleContract quote again after an earlier order had stopped it.
        m_ordered = false;
        m_prev.SetVisible(true);
        m_next.SetVisible(true);
        m_action.SetVisible(true);
        break;
    case 2:
    case 3:
        m_rows.clear();
        // No page has this number, so the next HandleLists sets up the text area and scrollbar
        // even if the new rows equal the cleared ones.
        m_rowsPage = -1;
        m_action.SetVisible(true);
        m_action.Enable(false);
        break;
    case 4:
        RefreshShips(LIST_EXTENDABLE);
        // SetShip returns early when the ship is already the current one, so the level is taken
        // here too. Page 5 fills in the name for the same reason.
        if (const CShip* s = ShipAt(m_currentShip)) m_level = s->level;
        for (CQuorlenButton* b : {&m_prev, &m_next, &m_minus, &m_plus, &m_action})
            b->SetVisible(true);
        break;
    case 5:
        RefreshShips(LIST_IDLE_FREE);
        m_prev.SetVisible(true);
        m_next.SetVisible(true);
        m_action.SetVisible(true);
        m_nameEdit.SetVisible(true);
        if (const CShip* s = ShipAt(m_currentShip)) m_nameEdit.SetText(s->name);
        if (CScreen* screen = g_ScreenList.GetActiveScreen()) screen->SetFocusChild(&m_nameEdit);
        break;
    default:
        break;
    }
    Redraw();
}

void CShipyardParchment::RefreshShips(uint32_t mode) {
    // Noted before m_ships is replaced: a list that was empty and now has ships selects its first
    // ship even if the old one is still valid.
    const bool wasEmpty = m_ships.empty() || m_ships[0] == 0;
    std::vector<uint16_t> fresh(1, 0);
    if (m_town < g_World.townCount) {
        if (auto list = g_FleetManager.ListShipsOfMerchantInTown(
                static_cast<uint8_t>(g_Session.localMerchantIndex), m_town, mode, 0))
            fresh.assign(list.get(), list.get() + list[0] + 1);
    }
    if (fresh != m_ships) {
        // Only a changed number of ships asks for a redraw here; a change of the shown ship gets
        // its own from SetShip.
        if (fresh[0] != m_ships[0]) Redraw();
        m_ships = fresh;
    }
    const bool inList = std::find(m_ships.begin() + 1, m_ships.end(), m_currentShip) != m_ships.end();
    // The shown ship stays as long as it exists and is listed, so refreshing every frame does not
    // disturb the player's choice. Once it drops out, for instance after its repair was ordered,
    // the first listed ship takes its place.
    if (m_ships[0] > 0 && (wasEmpty || !ShipAt(m_currentShip) || !inList)) SetShip(m_ships[1]);
}

void CShipyardParchment::SetShip(int32_t ship) {
    if (ship == m_currentShip) return;
    // Has to come before m_currentShip changes, because StartFade records what is shown at that
    // moment.
    if (ShipAt(m_currentShip)) StartFade();
    m_currentShip = ship;
    // The chosen level belongs to the old ship, so the new one starts at its own level with no
    // upgrade selected.
    if (m_page == 4)
        if (const CShip* s = ShipAt(ship)) m_level = s->level;
    if (m_page == 5) {
        if (const CShip* s = ShipAt(ship)) m_nameEdit.SetText(s->name);
        // The sent name was for the old ship; left set, DrawShipPicture would go on showing the
        // edit field's text in place of this ship's name.
        m_nameSent = false;
    }
    Redraw();
}

CShipyardParchment::Shown CShipyardParchment::ShownNow() const {
    Shown shown;
    // The contract page has no ship yet, so the chosen type stands in for it, without name or
    // convoy.
    if (m_page == 1) {
        shown.type = m_selection & 3;
        return shown;
    }
    const CShip* s = ShipAt(m_currentShip);
    // The result stays without a type when there is nothing to show, and callers take a negative
    // type as no picture.
    if (!s || m_ships.empty() || m_ships[0] == 0) return shown;
    shown.type = s->type & 3;
    shown.convoy = ConvoyOf(*s) != nullptr;
    shown.name = s->name;
    return shown;
}

void CShipyardParchment::StartFade() {
    // The two list pages show no ship picture, so there is nothing to fade there.
    if (m_page != 0 && m_page != 1 && m_page != 4 && m_page != 5) return;
    m_fadeFrom = ShownNow();
    m_fadeStart = g_FrameClock.frameTime;
}

void CShipyardParchment::FollowFade() {
    if (m_fadeFrom.type < 0) return;
    // The fade lasts 500 units of frame time, the same span DrawShipPicture scales by. The full
    // redraw at the end paints the final state without the old picture.
    if (g_FrameClock.frameTime - m_fadeStart > 500) {
        m_fadeFrom = Shown{};
        Redraw();
        return;
    }
    // While fading only the upper half is invalidated, where the picture, type and name stand.
    g_ScreenList.InvalidateRect(RECT{m_pos.x, m_pos.y, m_pos.x + m_size.x, m_pos.y + m_size.y / 2});
}

void CShipyardParchment::HandlePage() {
    // The handlers below index the town array with m_town without a check of their own, so an
    // invalid town has to stop here.
    if (m_town >= g_World.townCount) return;
    FollowFade();
    switch (m_page) {
    case 0:
        HandleRepair();
        break;
    case 1:
        HandleContract();
        break;
    case 2:
    case 3:
        HandleLists();
        break;
    case 4:
        HandleUpgrade();
        break;
    case 5:
        HandleName();
        break;
    default:
        break;
    }
}

void CShipyardParchment::HandleRepair() {
    RefreshShips(LIST_DAMAGED);
    if (m_prev.WasClicked()) SetShip(StepShip(m_ships.data(), m_currentShip, false));
    if (m_next.WasClicked()) SetShip(StepShip(m_ships.data(), m_currentShip, true));
    const CTown& town = g_World.towns[m_town];
    if (m_action.IsVisible() && m_action.WasClicked() && ShipAt(m_currentShip)) {
        const CShip& s = *ShipAt(m_currentShip);
        if (m_isConvoy)
            g_Session.SendCommand(MakeRepairConvoyCommand(s.convoy));
        else
            g_Session.SendCommand(MakeShipRepairCommand(static_cast<uint32_t>(m_currentShip)));
        // A sent ship may stay in m_ships until the command has taken effect, so the page steps on
        // by itself to the next ship when there is more than one.
        Redraw();
        if (m_ships[0] > 1) SetShip(StepShip(m_ships.data(), m_currentShip, true));
    }
    if (m_ships[0] == 0) {
        // The button's visibility tells whether the empty page was already set up, so hiding and
        // redrawing happen once and not every frame.
        if (m_action.IsVisible()) {
            for (CQuorlenButton* b : {&m_action, &m_prev, &m_next})
                b->SetVisible(false);
            Redraw();
        }
        return;
    }
    m_action.SetVisible(true);
    m_prev.SetVisible(m_ships[0] >= 2);
    m_next.SetVisible(m_ships[0] >= 2);
    const CShip* s = ShipAt(m_currentShip);
    if (!s) return;
    m_isConvoy = ConvoyOf(*s) != nullptr;
    // Keeps the last frame's figures so that the page is redrawn only when cost or condition has
    // changed.
    const ShipyardDisplay before = m_display;
    ShipValues(static_cast<uint16_t>(m_currentShip), m_display);
    m_display.labour = town.GetConvoyRepairCost(static_cast<uint16_t>(m_currentShip));
    m_display.days = town.GetRepairDays(static_cast<uint16_t>(m_currentShip), true);
    if (before.labour != m_display.labour || before.condition != m_display.condition) Redraw();
    const CMerchant* m = LocalMerchant();
    // Cash that exactly covers the cost is enough; without a local merchant the button stays
    // disabled.
    m_action.Enable(m && m->cash >= m_display.labour);
}

void CShipyardParchment::HandleContract() {
    CTown& town = g_World.towns[m_town];
    for (const bool forward : {false, true}) {
        CQuorlenButton& arrow = forward ? m_next : m_prev;
        // After an order the arrows are hidden, which keeps the ordered type in place while the
        // confirmation is shown.
        if (!arrow.IsVisible() || !arrow.WasClicked()) continue;
        const int32_t type = StepType(town, m_selection, forward);
        // The fade is started before m_selection changes, so it records the old type. Where the
        // town builds a single type the step leads back to it and no fade starts.
        if (type != m_selection) StartFade();
        m_selection = type;
        Redraw();
    }
    // From here on the figures belong to the order just placed; a new quote would overwrite the
    // days the completion date is worked out from.
    if (m_ordered) return;
    m_contractPossible =
        town.QuoteNewShip(m_contract, static_cast<uint32_t>(m_selection), g_Session.localMerchantIndex);
    int32_t bought = 0;
    for (int32_t c : m_contract.cost)
        bought += c;
    const int32_t total = m_contract.price;
    if (total != m_display.total) Redraw();
    m_display.total = total;
    // Wages are what remains of the price after the materials: a price of 5000 with materials for
    // 3200 leaves 1800.
    m_display.labour = total - bought;
    m_display.capacity = m_contract.size * 10;
    m_display.days = m_contract.days;
    m_display.crew = kMinimumCrew[m_selection & 3];
    m_display.knots = kKnots[m_selection & 3];
    m_level = m_contract.level;
    for (uint32_t i = 0; i < YARD_BUILD_MATERIALS; ++i)
        m_display.needed[i] = g_ShipBuildTable[m_selection & 3][std::min(m_level, 2)].materials[i];
    // The quote decides first, and the click test below checks it again, so a click alone cannot
    // send an order the yard has refused.
    m_action.Enable(m_contractPossible);
    if (m_action.IsVisible() && m_action.WasClicked() && m_contractPossible) {
        g_Session.SendCommand(MakeOrderShipCommand(
            static_cast<uint8_t>(m_selection), static_cast<uint8_t>(g_Session.localMerchantIndex), m_town));
        m_ordered = true;
        for (CQuorlenButton* b : {&m_action, &m_prev, &m_next})
            b->SetVisible(false);
        if (g_pSideMenu_Shipyard) g_pSideMenu_Shipyard->ReleaseButtons();
        // The new ship waits behind the contracts already queued, so it starts when the last of
        // them finishes, or at the current tick if none is waiting.
        const uint32_t done = QueueFinishTick(town);
        m_startTick = done ? done : g_World.tick;
        Redraw();
    }
}

void CShipyardParchment::HandleLists() {
    const CTown& town = g_World.towns[m_town];
    const uint8_t local = static_cast<uint8_t>(g_Session.localMerchantIndex);
    // While the question is open the list stands still: rows, selection and button are not
    // touched, so the answer still refers to the ship that was asked about.
    if (m_awaitingAnswer) {
        // The shared text parchment asks; its answer is read once, when it has closed.
        if (g_pDialogParchment && g_pDialogParchment->IsShowing()) return;
        // The first button is "Yes" in AskInParchment's table. Any other result leaves the
        // contract alone.
        if (g_pDialogParchment && g_pDialogParchment->GetResult() == kParchmentFirstButton &&
            m_selectedShip >= 0)
            g_Session.SendCommand(
                MakeCancelShipyardJobCommand(local, m_town, static_cast<uint32_t>(m_selectedShip)));
        else
            m_action.Enable(true);
        m_awaitingAnswer = false;
        m_selectedShip = -1;
        Redraw();
    }
    std::vector<uint16_t> rows = m_page == 2 ? ContractRows(town) : RepairRows(town, local);
    if (rows != m_rows || m_page != m_rowsPage) {
        m_rowsPage = m_page;
        // The list stands on parchment from just under the caption; an empty list leaves the
        // picture clear down to its note.
        if (CAnimationPopup* p = g_pAnimationPopup) {
            // An empty list starts the text area 100 pixels above the lower edge, the height at
            // which DrawPage writes its note.
            p->SetTextAreaTop(static_cast<uint16_t>(rows.empty() ? m_size.y - 100 : 80));
            p->SetPictureOnly(false);
            p->Invalidate();
        }
        m_rows = std::move(rows);
        m_list.SetRowCount(static_cast<int32_t>(m_rows.size()));
        m_list.GetScrollbar().SetVisible(static_cast<int32_t>(m_rows.size()) > kVisibleRows);
        // A ship whose work is finished or cancelled leaves the rows; keeping it selected would
        // let the button act on a ship no longer listed.
        if (m_selectedShip >= 0 && std::find(m_rows.begin(), m_rows.end(), m_selectedShip) == m_rows.end())
            m_selectedShip = -1;
        Redraw();
    }
    // The hover stays on its screen line while the rows move under it.
    if (m_list.Update() || m_list.GetFirstRow() != m_firstRow) {
        // If the first row goes from 3 to 4, a hover on row 5 becomes row 6, which now stands
        // under the pointer. The old first row is needed for the difference, so it is replaced
        // only afterwards.
        if (m_hoverRow >= 0) m_hoverRow += m_list.GetFirstRow() - m_firstRow;
        m_firstRow = m_list.GetFirstRow();
        Redraw();
    }
    const int32_t capacity = town.GetRepairCapacity();
    if (capacity != m_yardCapacity) {
        m_yardCapacity = capacity;
        Redraw();
    }
    m_action.SetVisible(!m_rows.empty());
    m_action.Enable(m_selectedShip >= 0);
    if (m_action.IsVisible() && m_action.WasClicked() && m_selectedShip >= 0) {
        if (m_page == 3) {
            // The ship leaves the dock for the harbour of this town.
            g_Session.SendCommand(MakeSailShipCommand(static_cast<uint32_t>(m_selectedShip), m_town));
            m_selectedShip = -1;
        } else if (const CShip* s = ShipAt(m_selectedShip); s && s->condition >= 1) {
            // Work has begun on the hull: nothing to cancel.
            m_action.Enable(false);
            AskInParchment("\n\nNote\n\nWork is already being done on this ship.", false);
            m_selectedShip = -1;
        } else {
            m_action.Enable(false);
            // Waits only if the parchment really opened; otherwise no answer would come, and the
            // selection is dropped instead.
            m_awaitingAnswer =
                AskInParchment("\n\n\\f0Note\n\n\\f1The raw materials and 10% of wage costs will "
                               "be retained!\nDo you really want to cancel this order?",
                               true);
            if (!m_awaitingAnswer) m_selectedShip = -1;
        }
        Redraw();
    }
}

bool CShipyardParchment::AskInParchment(const char* text, bool question) {
    if (!g_pDialogParchment) return false;
    // Static, because the request hands over a pointer to the table, which then stays valid after
    // this function has returned.
    static const char* const kAnswers[2] = {"Yes", "No"};
    ParchmentTextRequest r;
    r.text = text;
    r.buttonCount = question ? 2 : 0;
    r.captions = question ? kAnswers : nullptr;
    r.ratio = 0.6f;
    return g_pDialogParchment->ShowText(r);
}

void CShipyardParchment::OnMouseEvent(POINT pt, int32_t code) {
    // The base handles the event first on every page. The rest concerns only the two lists, and
    // not while a question is open.
    CBuildingScreen::OnMouseEvent(pt, code);
    if ((m_page != 2 && m_page != 3) || m_awaitingAnswer) return;
    const int32_t pitch = RowPitch();
    const int32_t rows = static_cast<int32_t>(m_rows.size());
    const bool inside = pt.x >= m_pos.x + 50 && pt.x <= m_pos.x + 370 && pt.y >= RowsTop() &&
                        pt.y < RowsTop() + pitch * std::min(rows, kVisibleRows);
    const int32_t before = m_hoverRow;
    // The remainder is the part of the first row scrolled out at the top. With a pitch of 16, a
    // pointer 40 pixels down, a remainder of 8 and first row 10, the hover is (40 + 8) / 16 + 10 =
    // 13.
    m_hoverRow = inside ? (pt.y - RowsTop() + m_list.GetRemainder()) / pitch + m_firstRow : -1;
    if (code == kMouseLeftDown) {
        int32_t chosen = -1;
        // The remainder can carry the hover one row past the end, so it is checked again before it
        // indexes m_rows.
        if (inside && m_hoverRow >= 0 && m_hoverRow < rows) {
            const uint16_t ship = m_rows[static_cast<size_t>(m_hoverRow)];
            const CShip* s = ShipAt(ship);
            // Only the player's own contracts can be chosen.
            if (m_page == 3 || (s && s->owner == g_Session.localMerchantIndex))
                chosen = ship;
            else
                chosen = m_selectedShip;
        }
        if (chosen != m_selectedShip) Redraw();
        m_selectedShip = chosen;
        m_action.Enable(m_selectedShip >= 0);
    }
    if (before != m_hoverRow) Redraw();
}

void CShipyardParchment::HandleUpgrade() {
    RefreshShips(LIST_EXTENDABLE);
    if (m_ships[0] == 0) {
        m_upgradePossible = false;
        if (m_action.IsVisible()) {
            for (CQuorlenButton* b : {&m_action, &m_prev, &m_next, &m_minus, &m_plus})
                b->SetVisible(false);
            Redraw();
        }
        return;
    }
    if (m_prev.WasClicked()) SetShip(StepShip(m_ships.data(), m_currentShip, false));
    if (m_next.WasClicked()) SetShip(StepShip(m_ships.data(), m_currentShip, true));
    const CShip* s = ShipAt(m_currentShip);
    if (!s) return;
    const int32_t shipLevel = s->level;
    // The level chosen may fall outside the range when the ship or its own level has changed since
    // the last frame, and StepLevel counts on a value from the ship's level to 2.
    if (m_level < shipLevel || m_level > 2) m_level = shipLevel;
    if (m_minus.WasClicked()) {
        m_level = StepLevel(m_level, shipLevel, false);
        Redraw();
    }
    if (m_plus.WasClicked()) {
        m_level = StepLevel(m_level, shipLevel, true);
        Redraw();
    }
    const int32_t steps = m_level - shipLevel;
    // The steps are tested first, so a quote is asked for only when the ship would really rise.
    // The quote is also stored in m_upgrade, which the drawing reads.
    m_upgradePossible = steps > 0 && ShipAt(m_currentShip) &&
                        g_World.towns[m_town].GetUpgradeCost(m_upgrade, static_cast<uint16_t>(m_currentShip),
                                                             static_cast<uint32_t>(steps));
    // Without a rise the old quote is cleared, so that materials and prices of a level no longer
    // chosen do not stay on the page.
    if (steps == 0) m_upgrade = UpgradeQuote{};
    ShipValues(static_cast<uint16_t>(m_currentShip), m_display);
    // An improvement shows the condition to come: one step gives 115 and two give 130. Without a
    // rise the present condition from ShipValues remains.
    m_display.condition = steps > 0 ? 100 + 15 * steps : m_display.condition;
    // Compared before the new total is stored on the next line; the other way round a change would
    // never be seen.
    if (m_upgrade.price != m_display.total) Redraw();
    m_display.total = steps > 0 ? m_upgrade.price : 0;
    m_display.days = steps > 0 ? m_upgrade.days : 0;
    int32_t bought = 0;
    for (int32_t c : m_upgrade.cost)
        bought += c;
    m_display.labour = steps > 0 ? m_display.total - bought : 0;
    for (uint32_t i = 0; i < YARD_UPGRADE_MATERIALS; ++i)
        m_display.needed[i] = steps > 0 ? g_ShipUpgradeTable[s->type & 3].materials[i] * steps : 0;
    m_action.Enable(m_upgradePossible);
    if (m_action.IsVisible() && m_action.WasClicked() && m_upgradePossible) {
        g_Session.SendCommand(
            MakeUpgradeShipCommand(static_cast<uint32_t>(m_currentShip), static_cast<uint32_t>(m_level)));
        Redraw();
        if (m_ships[0] == 1) {
            m_upgradePossible = false;
            for (CQuorlenButton* b : {&m_action, &m_prev, &m_next, &m_minus, &m_plus})
                b->SetVisible(false);
            // Returns before the lines below, which would show the buttons again at once for the
            // only ship.
            return;
        }
        SetShip(StepShip(m_ships.data(), m_currentShip, true));
    }
    m_prev.SetVisible(m_ships[0] >= 2);
    m_next.SetVisible(m_ships[0] >= 2);
    // Brings the buttons back when ships appear again after the page had been empty.
    if (!m_action.IsVisible())
        for (CQuorlenButton* b : {&m_action, &m_minus, &m_plus})
            b->SetVisible(true);
}

void CShipyardParchment::SubmitName() {
    const CShip* s = ShipAt(m_currentShip);
    if (!s) return;
    const std::string name = static_cast<const char*>(m_nameEdit.GetText());
    // An unchanged name asks nothing of the executor.
    if (name == s->name) return;
    // A name takes more than one command and all of them are sent here in order. The ship's own
    // name is not changed by this page; HandleName watches for the new one to arrive.
    for (const GameCommand& c : MakeShipNameCommands(static_cast<uint32_t>(m_currentShip), name))
        g_Session.SendCommand(c);
    m_nameSent = true;
    if (CScreen* screen = g_ScreenList.GetActiveScreen()) screen->SetFocusChild(&m_nameEdit);
    Redraw();
}

void CShipyardParchment::HandleName() {
    RefreshShips(LIST_IDLE_FREE);
    m_prev.SetVisible(m_ships[0] >= 2);
    m_next.SetVisible(m_ships[0] >= 2);
    if (m_prev.IsVisible() && m_prev.WasClicked()) SetShip(StepShip(m_ships.data(), m_currentShip, false));
    if (m_next.IsVisible() && m_next.WasClicked()) SetShip(StepShip(m_ships.data(), m_currentShip, true));
    const CShip* s = ShipAt(m_currentShip);
    if (!s) {
        m_action.Enable(false);
        return;
    }
    ShipValues(static_cast<uint16_t>(m_currentShip), m_display);
    // Once the ship carries the sent name, the picture goes back to showing the ship's own name.
    if (m_nameSent && std::strcmp(m_nameEdit.GetText(), s->name) == 0) m_nameSent = false;
    m_action.Enable(std::strcmp(m_nameEdit.GetText(), s->name) != 0);
    // One submission per Enter keystroke: the key is taken from the frame's key state here.
    const bool enter = m_nameEdit.IsVisible() && ConsumeKeyPress(VK_RETURN);
    if ((m_action.IsVisible() && m_action.WasClicked()) || enter) SubmitName();
}

// ---- Drawing ----

void CShipyardParchment::DrawShipPicture(int32_t x, int32_t y) {
    const Shown now = ShownNow();
    if (now.type < 0) return;
    const int32_t picture = m_icons[2];
    const int32_t bx = x + m_size.x / 2 - PictureWidth(picture) / 2;
    FadedPicture(picture, 0, bx, y + 60, 255);
    const bool fading = m_fadeFrom.type >= 0;
    const uint32_t elapsed = g_FrameClock.frameTime - m_fadeStart;
    // Runs from 0 to 255 over the fade and then stays there: 250 units in gives 127. Without a
    // fade the new state is drawn at full strength.
    const int32_t f = fading ? static_cast<int32_t>(std::min<uint32_t>(elapsed, 500) * 255 / 500) : 255;
    const bool shipMode = m_page != 1;
    auto label = [](const Shown& s) { return s.convoy ? "Convoy" : TypeName(static_cast<uint32_t>(s.type)); };
    const bool labelChanged = fading && std::strcmp(label(m_fadeFrom), label(now)) != 0;
    if (fading) {
        // Type 0 is the base picture alone; the others lie over it at index type + 2. Between two
        // such types the old picture stays opaque under the new one, so the base does not shine
        // through; it fades out only when the new type is 0.
        if (m_fadeFrom.type > 0)
            FadedPicture(picture, m_fadeFrom.type + 2, bx + 45, y + 74, now.type > 0 ? 255 : 255 - f);
        if (labelChanged)
            ScreenText(0, 3, x + 310, y + 65, label(m_fadeFrom), Faded(255 - f), RYN_TEXT_CENTRE);
        if (shipMode && m_fadeFrom.name != now.name)
            ScreenText(0, 1, x + 320, y + 162, m_fadeFrom.name.c_str(), Faded(255 - f), RYN_TEXT_CENTRE);
    }
    if (now.type > 0) FadedPicture(picture, now.type + 2, bx + 45, y + 74, f);
    if (shipMode) {
        // Shows the typed name from the moment it is sent, so the old one does not linger until
        // the ship has taken it.
        const std::string name =
            m_nameSent ? std::string(static_cast<const char*>(m_nameEdit.GetText())) : now.name;
        // Text that is the same before and after stays at full strength, so stepping between ships
        // of one type does not make the label flicker.
        const bool nameChanged = fading && m_fadeFrom.name != now.name;
        ScreenText(0, 1, x + 320, y + 162, name.c_str(), Faded(nameChanged ? f : 255), RYN_TEXT_CENTRE);
    }
    ScreenText(0, 3, x + 310, y + 65, label(now), Faded(labelChanged ? f : 255), RYN_TEXT_CENTRE);
}

void CShipyardParchment::WeaponPlacesShown(int32_t out[2]) const {
    const CShip* s = ShipAt(m_currentShip);
    out[0] = out[1] = 0;
    if (!s) return;
    // A level above the ship's own takes the numbers from the upgrade quote, which HandleUpgrade
    // filled for just that level.
    if (m_level > s->level) {
        out[0] = m_upgrade.icons[0], out[1] = m_upgrade.icons[1];
        return;
    }
    // At its own level the ship shows its own weapon places, as the yard quotes them.
    const uint8_t* own = g_ShipQuoteIcons[s->type & 3][std::min<uint32_t>(s->level, 2)];
    out[0] = own[0], out[1] = own[1];
}

void CShipyardParchment::DrawIconRow(int32_t x, int32_t y) {
    // The values index m_icons, so their order is that of the keys read in Load.
    enum { kGoods, kMoney, kPicture, kSpeed, kCrew, kSmall, kLarge, kTime, kHeart, kConvoy, kCaptain };
    const ShipyardDisplay& d = m_display;
    const CShip* s = ShipAt(m_currentShip);
    const bool captain = m_page != 1 && s && (HasCaptain(*s) || m_isConvoy);
    char text[24];
    // An icon with its value centred below it (the crew with the captain's icon beside it).
    auto icon = [&](int32_t which, int32_t ix, int32_t iy, int32_t value) {
        const int32_t w = ScreenPicture(m_icons[which], 0, ix, iy);
        std::snprintf(text, sizeof text, "%i", value);
        const int32_t vy = iy + 18, centre = ix + w / 2;
        if (which == kCrew && captain) {
            const int32_t cw = PictureWidth(m_icons[kCaptain]), tw = ScreenTextWidth(0, text);
            // Number, gap and captain's icon are centred as one group: a number 10 wide and an
            // icon 16 wide make 28, which starts 14 pixels left of the centre.
            const int32_t left = centre - (tw + 2 + cw) / 2;
            ScreenText(0, 0, left, vy, text);
            ScreenPicture(m_icons[kCaptain], 0, left + tw + 2, vy);
        } else {
            ScreenText(0, 0, centre, vy, text, kScreenInk, RYN_TEXT_CENTRE);
        }
        return w;
    };
    const int32_t h0 = PictureHeight(m_icons[kPicture]);
    if (m_page == 5) {
        // The heart stands in the middle of the page and the other two are placed from its width,
        // not from their own.
        const int32_t iy = y + 120 + h0, hw = PictureWidth(m_icons[kHeart]);
        const int32_t hx = x + m_size.x / 2 - hw / 2;
        icon(kHeart, hx, iy, d.condition);
        icon(kGoods, hx - hw - 30, iy, d.capacity);
        icon(kCrew, hx + hw + 10, iy, d.crew);
        return;
    }
    struct Entry {
        int32_t which, value;
    };
    std::vector<Entry> row;
    if (m_page == 1) {
        row = {{kGoods, d.capacity},
               {kLarge, m_contract.icons[0]},
               {kSmall, m_contract.icons[1]},
               {kSpeed, d.knots},
               {kCrew, d.crew}};
    } else if (m_page == 4) {
        const bool improved = m_level > (s ? s->level : 0);
        int32_t places[2];
        WeaponPlacesShown(places);
        // The quote counts capacity in units ten times as large as the display, so a quote of 15
        // shows as 150. Without an improvement the value from ShipValues is shown.
        row = {{kGoods, improved ? m_upgrade.capacityLoads * 10 : d.capacity},
               {kLarge, places[0]},
               {kSmall, places[1]},
               {kHeart, d.condition},
               {kCrew, d.crew}};
    } else {
        row = {{kGoods, d.capacity}, {kHeart, d.condition}, {kCrew, d.crew}};
        if (m_isConvoy) row.push_back({kConvoy, d.convoyShips});
    }
    const int32_t iy = y + 70 + h0;
    int32_t ix = x + 30;
    for (const Entry& e : row)
        ix += icon(e.which, ix, iy, e.value) + 20;
    const int32_t mw = PictureWidth(m_icons[kMoney]);
    // Cost and days are placed from the right edge, so they stay put however many icons the row on
    // the left has.
    const int32_t mx = x + m_size.x - 30 - mw;
    icon(kMoney, mx, iy, d.labour);
    icon(kTime, mx - 20 - PictureWidth(m_icons[kTime]), iy, d.days);
}

void CShipyardParchment::DrawMaterials(int32_t x, int32_t y, bool upgrade) {
    // The needed amount ends column 0; each of the three groups after it holds the room for the
    // unit symbol before it, its own value and a gap.
    static constexpr int32_t kValueColumns[4] = {0, 2, 5, 8};
    m_chart.SetPosition(x + 70, y + m_size.y / 2 + (upgrade ? 30 : 0));
    const int32_t top = m_chart.GetPosition().y;
    const int32_t headFont = std::max(m_chart.GetHeadFont(), 0), font = m_chart.GetFont();
    const uint32_t count = upgrade ? YARD_UPGRADE_MATERIALS : YARD_BUILD_MATERIALS;
    // The height just below the last material row. It is worked out beforehand because the total
    // is written there even if the columns cannot be found.
    int32_t row = top + m_chart.GetHeadHeight() +
                  static_cast<int32_t>(count) * (m_chart.GetRowHeight() + m_chart.GetRowSpacing());
    int32_t right[4] = {};
    bool columns = true;
    for (int32_t c = 0; c < 4; ++c) {
        Point3 origin{};
        // After the first column that fails no other is asked for, and the table is left out as a
        // whole, since its right edges would be wrong.
        columns = columns && m_chart.GetColumnOrigin(static_cast<uint32_t>(kValueColumns[c]), origin);
        right[c] = origin.x + m_chart.GetColumnWidth(kValueColumns[c]);
    }
    if (columns) {
        // A column heading the title would run into stands a line higher.
        const char* const title = "Raw material requirement";
        ScreenHeadings(0, x, top,
                       {{20 + ScreenTextWidth(headFont, title), title},
                        {right[1] - x, "in stock"},
                        {right[2] - x, "buy"},
                        {right[3] - x, "Costs"}});
        // Improvements list timber, iron goods and pitch; the record keeps pitch second.
        static constexpr uint32_t kUpgradeRows[YARD_UPGRADE_MATERIALS] = {0, 2, 1};
        char text[32];
        for (uint32_t r = 0; r < count; ++r) {
            // The record's index and the row on the page differ for improvements: the second row
            // reads entry 2 and the third entry 1. Name and amounts all have to use the same
            // index.
            const uint32_t i = upgrade ? kUpgradeRows[r] : r;
            const int32_t ry = top + m_chart.GetHeadHeight() +
                               static_cast<int32_t>(r) * (m_chart.GetRowHeight() + m_chart.GetRowSpacing());
            const uint32_t good = MaterialGood(upgrade, i);
            const int32_t held = upgrade ? m_upgrade.fromOwner[i] : m_contract.held[i];
            const int32_t buy = upgrade ? m_upgrade.toBuy[i] : m_contract.toBuy[i];
            const int32_t cost = upgrade ? m_upgrade.cost[i] : m_contract.cost[i];
            // Red marks a material that cannot be had in full: 10 needed with 4 held and 3 to buy
            // leaves 3 missing. The total below turns red for a different reason, when the
            // merchant's cash is too small.
            const uint32_t ink = held + buy < m_display.needed[i] ? kScreenRed : kScreenInk;
            ScreenText(0, font, x + 20, ry, GoodName(good), ink);
            const int32_t values[4] = {m_display.needed[i], held, buy, cost};
            for (int32_t c = 0; c < 4; ++c) {
                std::snprintf(text, sizeof text, "%i", values[c]);
                ScreenAmount(0, font, right[c], ry, text, c == 3 ? CoinSymbol() : UnitSymbol(good), ink);
            }
        }
    }
    char total[96];
    std::snprintf(total, sizeof total, "\\f0_Total cost amounts to %i\\C.", m_display.total);
    const CMerchant* m = LocalMerchant();
    ScreenBlock(total, x + 20, row + 6, m_size.x - 40,
                m && m->cash < m_display.total ? kScreenRed : kScreenInk);
}

void CShipyardParchment::DrawDate(int32_t x, int32_t y, uint32_t tick, uint32_t ink) const {
    const GameDate d = GetDateFromTick(tick);
    char text[24];
    std::snprintf(text, sizeof text, "%i.", d.day);
    // The day ends and the month begins at the same x, so the days line up on their dots whether
    // they have one digit or two.
    ScreenText(0, 1, x + 70, y, text, ink, RYN_TEXT_RIGHT);
    std::snprintf(text, sizeof text, " %s", MonthAbbreviation(d.month));
    ScreenText(0, 1, x + 70, y, text, ink);
    // The year's column; a month wider than its column pushes the year on.
    const int32_t yearX = std::max(x + 96, x + 70 + ScreenTextWidth(1, text));
    std::snprintf(text, sizeof text, " %i", d.year);
    ScreenText(0, 1, yearX, y, text, ink);
}

void CShipyardParchment::DrawRows(int32_t x, int32_t y) {
    CTown& town = g_World.towns[m_town];
    const int32_t pitch = RowPitch();
    const int32_t top = y + 112, bottom = top + kVisibleRows * pitch;
    const int32_t count = static_cast<int32_t>(m_rows.size());
    // The row list may have shrunk since the scroll position was stored, so the first row is held
    // within it.
    const int32_t first = std::clamp(m_firstRow, 0, std::max(count - 1, 0));
    // Each text stays in its column and in the rows' area.
    const int32_t columns[4] = {x + 50, x + 150, x + 320, x + m_size.x - 40};
    auto column = [&](int32_t c, int32_t ry, const char* text, uint32_t ink) {
        const ClipTo clip(columns[c], top, columns[c + 1], bottom);
        ScreenText(0, 1, columns[c], ry, text, ink);
    };
    // The remainder moves all rows up by the part already scrolled, so the row at the top can be
    // cut off and one more may show at the bottom; the clipping trims both.
    for (int32_t r = first; r < count && top + (r - first) * pitch - m_list.GetRemainder() < bottom; ++r) {
        const uint16_t ship = m_rows[static_cast<size_t>(r)];
        const CShip* s = ShipAt(ship);
        if (!s) continue;
        // The selection's colour wins over the hover's when both are on the same row.
        const uint32_t ink = ship == m_selectedShip ? 0xFF003C8Cu
                             : r == m_hoverRow      ? 0xFF0020CCu
                                                    : kScreenInk;
        const int32_t ry = top + (r - first) * pitch - m_list.GetRemainder();
        const uint32_t tick =
            m_page == 2 ? town.GetRepairFinishTick(ship)
                        : g_World.tick + static_cast<uint32_t>(town.GetRepairDays(ship, false)) * 256u;
        {
            const ClipTo clip(columns[0], top, columns[1], bottom);
            DrawDate(x, ry, tick, ink);
        }
        if (m_page == 2) {
            const CMerchant* owner =
                s->owner < g_World.merchantCount ? &g_World.merchants[s->owner] : nullptr;
            if (owner) column(1, ry, TraderName(*owner).c_str(), ink);
            column(2, ry, TypeName(s->type), ink);
        } else {
            column(1, ry, s->name, ink);
            // A convoy's row is its leading ship, so it carries that ship's name but is marked as
            // a convoy instead of by type.
            column(2, ry, ConvoyOf(*s) ? "Convoy" : TypeName(s->type), ink);
        }
    }
}

void CShipyardParchment::DrawPage(int32_t /*dest*/, int32_t x, int32_t y) {
    // Guards the index into kCaptions; a page outside the six draws nothing.
    if (m_page < 0 || m_page > 5) return;
    CTextBlockView::DrawCaption(kCaptions[m_page], *this);
    const int32_t W = m_size.x, H = m_size.y;
    const CMerchant* m = LocalMerchant();
    char text[160];
    switch (m_page) {
    case 0:
    case 4: {
        const CShip* s = ShipAt(m_currentShip);
        // The list is asked as well as the ship, because m_currentShip keeps its old value when
        // the last ship leaves the list.
        if (m_ships.empty() || m_ships[0] == 0 || !s) {
            ScreenText(0, 1, x + W / 2, y + H / 2,
                       m_page == 0 ? "For repairs at this shipyard" : "For an upgrade at this shipyard",
                       kScreenInk, RYN_TEXT_CENTRE);
            ScreenText(0, 1, x + W / 2, y + H / 2 + 20, "are no further ships available.", kScreenInk,
                       RYN_TEXT_CENTRE);
            return;
        }
        DrawShipPicture(x, y);
        DrawIconRow(x, y);
        if (m_page == 0) {
            std::snprintf(text, sizeof text, "\\c\\f1_The cost of repairs amounts to %i\\C.",
                          m_display.labour);
            ScreenBlock(text, x + 20, y + H / 2 + 40, W - 40,
                        m && m->cash < m_display.labour ? kScreenRed : kScreenInk);
        } else {
            ScreenText(0, 0, x + 20, m_minus.GetY(), "New upgrade level");
            // Levels count from 0 inside and from 1 on the page, so the highest level, 2, is shown
            // as 3.
            std::snprintf(text, sizeof text, "%s %i", "Level", m_level + 1);
            // Centred between the left edge of the minus button and the right edge of the plus
            // button, so it follows them if they move.
            ScreenText(0, 0, (m_minus.GetX() + m_plus.GetX() + m_plus.GetWidth()) / 2, m_minus.GetY(), text,
                       kScreenInk, RYN_TEXT_CENTRE);
            DrawMaterials(x, y, true);
        }
        return;
    }
    case 1:
        DrawShipPicture(x, y);
        DrawIconRow(x, y);
        if (!m_ordered) {
            DrawMaterials(x, y, false);
            return;
        }
        {
            // The type and the dates stand out in font 0 within the lines of font 1.
            const int32_t left = x + 100, line = y + H / 2 + 40;
            const char* type = TypeName(static_cast<uint32_t>(m_selection));
            ScreenText(0, 0, left, line, type);
            ScreenText(0, 1, left + ScreenTextWidth(0, type), line, " was ordered.");
            const std::string dates[2] = {
                DateText(m_startTick), DateText(m_startTick + static_cast<uint32_t>(m_display.days) * 256u)};
            const char* const lead[2] = {"Construction starts on the ", "Completion is on "};
            for (int32_t k = 0; k < 2; ++k) {
                ScreenText(0, 1, left, line + 20 * (k + 1), lead[k]);
                // Each date starts where its lead text ends, so that text is measured in font 1,
                // the font it was drawn in, although the date itself uses font 0.
                ScreenText(0, 0, left + ScreenTextWidth(1, lead[k]), line + 20 * (k + 1), dates[k].c_str());
            }
        }
        return;
    case 2:
    case 3:
        if (m_rows.empty()) {
            ScreenText(0, 1, x + W / 2, y + H - 100,
                       m_page == 2 ? "No ships were commissioned at this shipyard."
                                   : "No orders have been received to repair ships.",
                       kScreenInk, RYN_TEXT_CENTRE);
            return;
        }
        if (m_page == 2) {
            ScreenText(0, 0, x + 50, y + 80, "Date");
            ScreenText(0, 0, x + 150, y + 80, "Trader");
            ScreenText(0, 0, x + 320, y + 80, "Type");
        }
        DrawRows(x, y);
        return;
    case 5: {
        const CShip* s = ShipAt(m_currentShip);
        if (!s) return;
        DrawShipPicture(x, y);
        DrawIconRow(x, y);
        ScreenText(0, 0, m_nameEdit.GetX() - 20, m_nameEdit.GetY(), "New name", kScreenInk, RYN_TEXT_RIGHT);
        return;
    }
    default:
        return;
    }
}
