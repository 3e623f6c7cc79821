/*
 * Lets the player form a convoy from the ships selected in the side menu, or join an existing one.
 * Open copies the selection and builds the possible actions; with none it shows a message instead
 * of the dialog. Update rebuilds the actions on each pass, closes if the selection changes, and on
 * OK carries out the chosen one through Act. A public convoy first needs a destination from the
 * embedded town list, whose answer a later Update picks up. Act hands the command to the side menu
 * and closes, while the recorded action stays readable until the next Open.
 */
#include "gamescreen/CreateConvoyParchment.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "2DLib/FormatPositional.h"
#include "2DLib/IniCache.h"
#include "2DLib/RenderWindow.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "gamescreen/DialogParchment.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/ParchmentDrawing.h"
#include "sidemenus/SideMenu_Ship.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr const char* kLayoutFile = "./scripts/parchment.ini";
constexpr int32_t kOkTemplate = 1;
constexpr uint32_t kSelectedColour = 0xff003c8cu;
constexpr uint32_t kHoverColour = 0xff0020ccu;
constexpr uint32_t kTownPublicConvoyFlag = 0x80;
constexpr uint32_t kTownNoLargeShipsFlag = 0x01;

const char* const kCannotForm =
    "\\c\\f0_\nConvoy cannot be formed\n\n\\l\\f1_You have not chosen a suitable convoy "
    "leader.\n\nRequirements for a convoy leader:\n\\t16057_";

// Rounds up to whole tiles: with a tile of 32, 100 gives 128 and 128 stays 128. The tile must be
// positive, which Layout checks before calling.
int32_t CeilTiles(int32_t pixels, int32_t tile) {
    return pixels <= 0 ? 0 : (pixels + tile - 1) / tile * tile;
}

// Reads from the fixed layout file, not from the file passed to Load. Numbers that cannot be
// parsed stay 0.
Point3 ReadTriple(const char* section, const char* key, const char* fallback) {
    char text[64];
    g_IniCache.GetString(section, key, fallback, text, sizeof text, kLayoutFile);
    Point3 p{0, 0, 0};
    std::sscanf(text, "%i %i %i", &p.x, &p.y, &p.z);
    return p;
}

// Ships at or beyond the short-form state count as absent, so every caller has to handle null.
CShip* LiveShip(uint16_t index) {
    CShip* s = g_FleetManager.GetShip(index);
    return s && s->state < SHIP_SHORT_FORM ? s : nullptr;
}

// An index outside the world's towns, such as 255 for "none", simply has no flags.
bool TownHasFlag(uint32_t town, uint32_t flag) {
    return town < g_World.townCount && (g_World.towns[town].flags & flag) != 0;
}

// Citizens may form public convoys: in a town that asks for it, citizens of that town only.
bool MayFormPublicConvoy(uint8_t town) {
    const uint16_t local = g_Session.localMerchantIndex;
    if (local >= g_World.merchantCount) return false;
    // The mask holds one bit per town, so town 5 is tested with 0x20. The check against 32 keeps
    // the shift within the mask's width.
    const uint32_t mask = g_World.GetMerchant(local)->residenceMask;
    if (TownHasFlag(town, kTownPublicConvoyFlag)) return town < 32 && (mask & (1u << town)) != 0;
    return mask != 0;
}

// Needs the minimum crew for the ship's type and a condition above a fifth of the maximum: of 100,
// 21 is enough and 20 is not. The product is 64-bit so that it cannot overflow.
bool CanSail(const CShip& s) {
    const uint32_t minimum = g_ShipMinCrew[s.type & 3];
    return s.crew >= minimum && static_cast<int64_t>(s.condition) * 5 > s.maxCondition;
}

// An owner index beyond the merchants belongs to no trader, which marks a mission convoy as the
// League's.
bool IsLeagueFleet(const CConvoy& c) {
    return (c.kind & CONVOY_KIND_MISSION) != 0 && c.owner >= g_World.merchantCount;
}

} // namespace

CCreateConvoyParchment::CCreateConvoyParchment() {
    Reset();
}

CCreateConvoyParchment::~CCreateConvoyParchment() {
    if (HasTileMap()) {
        CDialogBG::Close();
        // The screens hold plain pointers to this dialog and its buttons, so they must be taken
        // off before the members are destroyed.
        RemoveControls();
    }
}

// Returns to the state without ships or a choice. It leaves m_action alone, so a finished action
// survives it.
void CCreateConvoyParchment::Reset() {
    m_scrollbar.RemoveFromScreen();
    CScrollList::Reset();
    m_ships.clear();
    m_entries.clear();
    m_town = 255;
    m_largeShips = false;
    m_selected = kConvoyEntryNone;
    m_hovered = -1;
    m_choosing = false;
    m_chosenTown = 255;
    m_choiceResult = 0;
}

// Only the two offsets come from the layout file; the rest is read from the given file. Without a
// selection file it returns false with the town list not loaded, though the buttons and the scroll
// bar are already set up.
bool CCreateConvoyParchment::Load(const char* file, int32_t number) {
    char section[32];
    FormatPositional(section, sizeof section, "CreateKonvoi%u", static_cast<uint32_t>(number));
    // Without a layout the list starts under the heading and the buttons keep off the rim.
    m_closeOffset = ReadTriple(section, "CloseBtn2DPos", "-52 -52 0");
    m_listOffset = ReadTriple(section, "ListOffset2DPos", "24 48 0");
    const int32_t selectionId = g_IniCache.GetInt(section, "SelectionParchmentID", 0, file);
    char selectionFile[256] = {};
    g_IniCache.GetString(section, "SelectionParchmentFile", "", selectionFile, sizeof selectionFile, file);
    // The width is clamped so that a bad setting can neither collapse the list nor make it huge.
    m_listWidth = std::clamp(g_IniCache.GetInt(section, "ListXSize", 256, file), 16, 2048);
    const int32_t scrollbarId = g_IniCache.GetInt(section, "ScrollbarID", 0, file);
    m_scrollbar.Load(file, scrollbarId);
    g_DialogButtons[kOkTemplate].CopyTo(m_ok);
    m_ok.SetText("OK");
    g_DialogButtons[kCloseButtonTemplate].CopyTo(m_close);
    SetVisible(false);
    if (selectionFile[0] == '\0') return false;
    const std::string name = ini2d::Unquote(selectionFile);
    m_choice.Load(name.c_str(), selectionId);
    return true;
}

// The first live ship decides the town for the whole selection. Dead indexes stay in m_ships
// because SelectionChanged compares it with the side menu's list as it stands.
void CCreateConvoyParchment::SetShips(const std::vector<uint16_t>& ships) {
    m_ships = ships;
    m_town = 255;
    m_largeShips = false;
    for (uint16_t index : m_ships) {
        const CShip* s = LiveShip(index);
        if (!s) continue;
        if (m_town == 255) m_town = s->currentTown;
        if (s->type == 2 || s->type == 3) m_largeShips = true;
    }
}

// Builds the list afresh and returns true only if it differs from the one shown, so that Update
// lays the dialog out again only then.
bool CCreateConvoyParchment::BuildEntries() {
    std::vector<int32_t> entries;
    const CShip* first = m_ships.empty() ? nullptr : LiveShip(m_ships[0]);
    bool leader = false;
    bool canSail = false;
    for (uint16_t index : m_ships) {
        const CShip* s = LiveShip(index);
        if (!s) continue;
        leader = leader || s->CanLeadConvoy();
        canSail = canSail || CanSail(*s);
    }
    // Forming either kind of convoy needs a ship that can lead, while joining one below does not.
    if (leader) {
        entries.push_back(kConvoyEntryPrivate);
        if (MayFormPublicConvoy(m_town)) entries.push_back(kConvoyEntryPublic);
    }
    const CFleetManager& fm = g_FleetManager;
    const uint16_t local = g_Session.localMerchantIndex;
    // The walk ends at an index outside the array. The counter bounds it as well, so a chain that
    // loops back on itself cannot hang the game.
    uint32_t guard = 0;
    for (uint16_t ci = fm.activeConvoysHead; ci < fm.convoyCapacity && guard++ <= fm.convoyCapacity;
         ci = fm.convoys[ci].next) {
        const CConvoy& c = fm.convoys[ci];
        if (c.town != m_town) continue;
        if (c.state != 0 && c.state != 1 && c.state != 9 && c.state != 10) continue;
        const bool isPrivate = (c.kind & CONVOY_KIND_PRIVATE) != 0;
        // A convoy that is not private is open to any selection with a ship fit to sail. Otherwise
        // it must be the player's own private convoy or accept the first selected ship for its
        // mission, so another trader's private convoy can be joined only by the second way.
        if (isPrivate || !canSail) {
            const bool ownPrivate = isPrivate && c.owner == local;
            const bool league = first && c.MayJoinMission(m_ships[0]);
            if (!ownPrivate && !league) continue;
        }
        // One large ship in the selection rules out every convoy bound for a town that refuses
        // them.
        if (m_largeShips && TownHasFlag(c.toTown, kTownNoLargeShipsFlag)) continue;
        entries.push_back(ci);
    }
    // A selected convoy may have left since the last pass. Dropping it here lets Update disable OK
    // before a click is considered.
    if (std::find(entries.begin(), entries.end(), m_selected) == entries.end()) m_selected = kConvoyEntryNone;
    if (entries == m_entries) return false;
    m_entries = std::move(entries);
    return true;
}

void CCreateConvoyParchment::Layout() {
    const int32_t T = g_DialogStyle.tileSize;
    if (T <= 0) return;
    m_rowHeight = std::max(ParchmentFontHeight(kParchmentBodyFont), 1);
    const int32_t n = static_cast<int32_t>(m_entries.size());
    const int32_t W =
        std::max(CeilTiles(m_scrollbar.GetThumbSize() + m_listWidth + m_listOffset.x, T), 2 * T);
    // The close offset is normally negative, so subtracting it reserves the button row. With the
    // default offsets, 5 rows of 16 and a tile of 32, 80 + 48 + 52 = 180 becomes 192.
    int32_t H = CeilTiles(n * m_rowHeight + m_listOffset.y - m_closeOffset.y, T);
    const int32_t screenH = GetDisplayHeight();
    if (screenH > 0 && H > screenH) H = screenH / T * T;
    // A background needs two tiles each way; less would leave an invisible dialog.
    H = std::max(H, 2 * T);
    const Point3 origin = CentreOnDisplay(W, H);
    CDrawable::SetPosition(origin);
    CDrawable::SetSize(W, H, 0);

    const int32_t left = origin.x + m_listOffset.x;
    const int32_t top = origin.y + m_listOffset.y;
    // At least one row always fits. In the same example 192 - 52 - 48 = 92 pixels remain, giving 5
    // visible rows, and the rectangle is trimmed to whole rows.
    const int32_t bottom = std::max(top + m_rowHeight, origin.y + H + m_closeOffset.y);
    const int32_t visible = (bottom - top) / m_rowHeight;
    m_listRect = RECT{left, top, left + m_listWidth, top + visible * m_rowHeight};
    m_scrollbar.Setup(m_listRect, n * m_rowHeight, m_rowHeight, m_hub);
    SetRowCount(n);
    m_scrollbar.SetVisible(n > visible);
    BuildTileMap(W, H, kDialogStylePlain);
    // Both buttons share one line measured from the bottom edge: close from the right side, OK
    // centred.
    m_close.CDrawable::SetPosition(
        Point3{origin.x + W + m_closeOffset.x, origin.y + H + m_closeOffset.y, kFixedParchmentDepth});
    m_ok.CDrawable::SetPosition(
        Point3{origin.x + (W - m_ok.GetWidth()) / 2, origin.y + H + m_closeOffset.y, kFixedParchmentDepth});
    Invalidate();
}

void CCreateConvoyParchment::Open() {
    std::vector<uint16_t> ships;
    if (g_pSideMenuShip) {
        const uint16_t* list = nullptr;
        // The side menu lends a pointer to its own list, so the indexes are copied for the later
        // comparison.
        const uint16_t n = g_pSideMenuShip->GetSelection(&list, nullptr, false);
        if (list) ships.assign(list, list + n);
    }
    SetShips(ships);
    m_entries.clear();
    m_selected = kConvoyEntryNone;
    m_action = ConvoyAction{};
    // The entries are built before anything is put on a screen, so the message for an impossible
    // convoy appears without a dialog behind it.
    BuildEntries();
    if (m_entries.empty()) {
        if (g_pDialogParchment) {
            ParchmentTextRequest request;
            request.text = kCannotForm;
            g_pDialogParchment->ShowText(request);
        }
        return;
    }
    CParchmentBase::CloseAll(false);
    m_hub = ParchmentHubScreen();
    if (m_hub) {
        m_hub->AddChild(this);
        m_hub->AddChild(&m_ok);
        m_hub->AddChild(&m_close);
    }
    Layout();
    m_ok.SetVisible(true);
    m_close.SetVisible(true);
    // OK stays off until Update sees a selected entry.
    m_ok.Enable(false);
    SetVisible(true);
    CParchmentBase::Open();
}

bool CCreateConvoyParchment::SelectionChanged() const {
    if (!g_pSideMenuShip) return false;
    const uint16_t* list = nullptr;
    const uint16_t n = g_pSideMenuShip->GetSelection(&list, nullptr, false);
    // The lengths are compared first, so the element comparison never runs past the side menu's
    // list, and an empty selection does not touch its pointer.
    return n != m_ships.size() || (n && !std::equal(m_ships.begin(), m_ships.end(), list));
}

// The action must be recorded before Close, which empties m_ships through Reset.
void CCreateConvoyParchment::Act(ConvoyActionKind kind, uint8_t town, uint16_t convoy) {
    m_action.kind = kind;
    m_action.town = town;
    m_action.convoy = convoy;
    m_action.ships = m_ships;
    // The side menu posts the commands for its own selection, which is still the one shown.
    if (g_pSideMenuShip) {
        if (kind == CONVOY_ACTION_FORM_PRIVATE)
            g_pSideMenuShip->FormConvoy(false, 0);
        else if (kind == CONVOY_ACTION_FORM_PUBLIC)
            g_pSideMenuShip->FormConvoy(true, town);
        else if (kind == CONVOY_ACTION_JOIN)
            g_pSideMenuShip->JoinConvoy(convoy);
    }
    Close();
}

void CCreateConvoyParchment::Update() {
    if (!HasTileMap()) return;
    // While the town list is open, nothing else here reacts. Once it has closed, anything but a
    // chosen town returns to this dialog with the entry still selected and OK enabled again.
    if (m_choosing) {
        if (m_choice.IsListOpen()) return;
        m_choosing = false;
        if (m_choiceResult != CHOICE_RESULT_CHOSEN || m_chosenTown == 255) {
            m_ok.Enable(true);
            return;
        }
        Act(CONVOY_ACTION_FORM_PUBLIC, m_chosenTown, 0xFFFF);
        return;
    }
    if (SelectionChanged()) {
        Close();
        return;
    }
    // The entries are refreshed before OK is set, because this may clear m_selected.
    if (BuildEntries()) Layout();
    if (CScrollList::Update()) Invalidate();
    m_ok.Enable(m_selected != kConvoyEntryNone);
    if (m_close.WasClicked()) {
        Close();
        return;
    }
    if (!m_ok.WasClicked() || m_selected == kConvoyEntryNone) return;
    if (m_selected == kConvoyEntryPrivate) {
        Act(CONVOY_ACTION_FORM_PRIVATE, 255, 0xFFFF);
    } else if (m_selected == kConvoyEntryPublic) {
        m_choice.kind = CHOICE_TOWN;
        m_choice.entries.clear();
        // Entries are bytes and 255 means no town, so the loop stops before it. The convoy's own
        // town and, with large ships, the towns that refuse them are left out.
        for (uint32_t t = 0; t < g_World.townCount && t < 255; ++t) {
            if (t == m_town || (m_largeShips && TownHasFlag(t, kTownNoLargeShipsFlag))) continue;
            m_choice.entries.push_back(static_cast<uint8_t>(t));
        }
        m_chosenTown = 255;
        m_choiceResult = 0;
        // The list writes its answer straight into these members. Both are reset first so that an
        // earlier choice cannot pass for a new one.
        m_choice.result = &m_choiceResult;
        m_choice.output = &m_chosenTown;
        m_choice.Open();
        m_ok.Enable(false);
        m_choosing = true;
    } else {
        // Any remaining value is a convoy's index, as stored by BuildEntries.
        Act(CONVOY_ACTION_JOIN, 255, static_cast<uint16_t>(m_selected));
    }
}

int32_t CCreateConvoyParchment::RowAt(POINT pt) const {
    if (m_rowHeight <= 0 || pt.x < m_listRect.left || pt.x >= m_listRect.right || pt.y < m_listRect.top ||
        pt.y >= m_listRect.bottom)
        return -1;
    // Uses the same first row and remainder as Draw, so the row found is the one seen. Blank space
    // below the last entry gives -1.
    const int32_t row = GetFirstRow() + (pt.y - m_listRect.top + GetRemainder()) / m_rowHeight;
    return row < static_cast<int32_t>(m_entries.size()) ? row : -1;
}

void CCreateConvoyParchment::OnMouseEvent(POINT pt, int32_t code) {
    if (m_choosing || !HasTileMap()) return;
    const int32_t row = RowAt(pt);
    if (row != m_hovered) {
        m_hovered = row;
        Invalidate();
    }
    if (code != -2) return;
    // A -2 event outside the entries clears the selection, and the next Update then disables OK.
    m_selected = row >= 0 ? m_entries[static_cast<size_t>(row)] : kConvoyEntryNone;
    Invalidate();
}

void CCreateConvoyParchment::RemoveControls() {
    for (CScreen* screen : {m_hub, g_ScreenList.GetActiveScreen()}) {
        if (!screen) continue;
        screen->RemoveChild(&m_ok);
        screen->RemoveChild(&m_close);
        screen->RemoveChild(this);
    }
}

void CCreateConvoyParchment::Close() {
    if (m_choice.IsListOpen()) {
        // The list sets its result when it closes, so both pointers are cleared first to keep this
        // dialog's members untouched.
        m_choice.result = nullptr;
        m_choice.output = nullptr;
        m_choice.Close();
    }
    if (HasTileMap()) {
        // The area is marked for redrawing while the dialog still has its place and size.
        g_ScreenList.InvalidateRect(GetScreenRect());
        CDialogBG::Close();
    } else {
        CParchmentBase::Close();
    }
    SetVisible(false);
    m_ok.SetVisible(false);
    m_close.SetVisible(false);
    RemoveControls();
    m_hub = nullptr;
    // The action is carried past the reset so that the owner can still read what was decided after
    // the dialog has closed.
    const ConvoyAction action = m_action;
    Reset();
    m_action = action;
}

std::string CCreateConvoyParchment::EntryText(int32_t value) {
    if (value == kConvoyEntryPrivate) return "Form private convoy";
    if (value == kConvoyEntryPublic) return "Form public convoy";
    // The range is checked before narrowing to 16 bits, so a negative or oversized value cannot
    // turn into a valid index.
    const CConvoy* c =
        value >= 0 && value < 0xFFFF ? g_FleetManager.GetConvoy(static_cast<uint16_t>(value)) : nullptr;
    if (!c) return std::string();
    std::string leaderName = "Hanseatic League Fleet";
    const CShip* leader = LiveShip(c->leader);
    // The name field may fill its whole size without a terminator, so its length is bounded.
    // League convoys and those without a live leader keep the default name.
    if (!IsLeagueFleet(*c) && leader) leaderName.assign(leader->name, strnlen(leader->name, SHIP_NAME_SIZE));
    char text[160];
    std::snprintf(text, sizeof text, "Join convoy %s", leaderName.c_str());
    std::string out = text;
    // Convoys that are not private also show departure and destination, with day and month padded:
    // day 5, month 3, year 1350 reads 05.03.1350.
    if (!(c->kind & CONVOY_KIND_PRIVATE) && leader) {
        const GameDate d = GetDateFromTick(leader->departureTick);
        const char* town = c->toTown < NAME_TOWN_SLOTS ? g_NameLists.townNameOf[c->toTown] : nullptr;
        std::snprintf(text, sizeof text, "; %.2u.%.2u.%.4u %s", static_cast<uint32_t>(d.day),
                      static_cast<uint32_t>(d.month), static_cast<uint32_t>(d.year), town ? town : "");
        out += text;
    }
    return out;
}

void CCreateConvoyParchment::Draw(int32_t dest, int32_t ox, int32_t oy, int32_t /*z*/) {
    if (!IsVisible() || !HasTileMap()) return;
    const int32_t px = ox + m_pos.x;
    const int32_t py = oy + m_pos.y;
    DrawBackground(Point3{px, py, 0});
    const int32_t T = g_DialogStyle.tileSize;
    DrawParchmentTitle(dest, "Chooses an action", px + m_size.x / 2, py + T / 2);
    if (m_rowHeight <= 0) return;
    const int32_t top = oy + m_listRect.top - GetRemainder();
    // One row past the end row is included so that a row partly scrolled in at the bottom is drawn
    // too. The entry count caps it.
    const int32_t end = std::min<int32_t>(GetEndRow() + 1, static_cast<int32_t>(m_entries.size()));
    for (int32_t row = GetFirstRow(); row < end; ++row) {
        const int32_t y = top + (row - GetFirstRow()) * m_rowHeight;
        if (y < oy + m_listRect.top - m_rowHeight || y >= oy + m_listRect.bottom) continue;
        const int32_t value = m_entries[static_cast<size_t>(row)];
        // The selected colour wins over the hover colour, so the choice stays visible under the
        // pointer.
        const uint32_t colour = value == m_selected ? kSelectedColour
                                : row == m_hovered  ? kHoverColour
                                                    : kParchmentInk;
        DrawParchmentText(dest, kParchmentBodyFont, ox + m_listRect.left, y, EntryText(value).c_str(),
                          colour);
    }
}
