/*
 * Shows the free merchants of g_LobbyRoster as a scrolled list and ends when the player confirms a
 * row. After Load, Open sets the list up for a run; Update preselects a row, OnMouseEvent moves
 * hover and selection, and GetModalResult keeps the session running and reports the outcome.
 * Selections are rows of the roster's list, not merchant numbers; GetFreeMerchant translates them
 * where g_World is needed. Selectable is asked afresh each time, because a merchant can be taken
 * while the dialog is open.
 */
#include "app/MerchantChoiceScreen.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "app/CreditsScreen.h"
#include "app/MessageBoxScreen.h"
#include "commands/LobbyRoster.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "gamescreen/ParchmentDrawing.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"

namespace {
// The dialog's own layout and picture, its buttons from the multiplayer screen's file.
constexpr const char* kLayoutFile = "./scripts/mplayer.ini";
constexpr int32_t kLayoutSection = 3;
constexpr const char* kScrollbarFile = "./scripts/parchment.ini";
constexpr int32_t kScrollbarSection = 1;
constexpr int32_t kButtonSection = 4;
constexpr int32_t kButtonMargin = 50;
constexpr int32_t kFont = 2;
constexpr int32_t kTextLeft = 145;
constexpr int32_t kTextRight = 635;
// The 30 pixels right of kTextRight belong to the scroll bar; RowAt stops before them, so using
// the bar selects no row.
constexpr int32_t kScrollRight = 665;
constexpr int32_t kTextTop = 180;
constexpr int32_t kListHeight = 250;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kSelected = 0xFFD34000u;
constexpr uint32_t kHover = 0xFFF16800u;
constexpr uint32_t kTaken = 0xFF404040u;
constexpr uint32_t kPlayers = 0xFFB0B0FFu;
// The rows stand on a band dark enough for white letters and light enough for the grey of
// merchants another player has taken.
constexpr uint32_t kBand = 0x80000000u;

void Text(int32_t dest, int32_t x, int32_t y, const std::string& text, int32_t mode, uint32_t colour) {
    DrawParchmentText(dest, kFont, x, y, text.c_str(), colour, mode);
}

// Expects a merchant number, not a row. A negative number or a merchant the world does not have
// gives false.
bool IsPlayersMerchant(int32_t merchant) {
    const CMerchant* m = merchant >= 0 ? g_World.GetMerchant(static_cast<uint32_t>(merchant)) : nullptr;
    return m && IsSavedPlayersMerchant(m->aiKind);
}

// Goes through the whole capacity and skips free slots, whose owner does not count. Draw calls
// this for each row it writes.
uint32_t CountShips(uint32_t merchant) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < g_FleetManager.shipCapacity; ++i) {
        const CShip& s = g_FleetManager.ships[i];
        if (s.state != SHIP_FREE && s.owner == merchant) ++n;
    }
    return n;
}
} // namespace

CMerchantChoiceScreen::~CMerchantChoiceScreen() {
    g_ScreenList.RemoveScreen(this);
}

bool CMerchantChoiceScreen::Load(const char* file, int32_t) {
    // The buttons and the bar are taken out first, so that loading again does not add them twice.
    RemoveChild(&m_ok);
    RemoveChild(&m_cancel);
    m_list.GetScrollbar().RemoveFromScreen();
    SetContent(&m_picture);
    const bool ok = CScreen::Load(kLayoutFile, kLayoutSection);
    // The picture is known only now: it stands centred in the screen.
    SetContent(&m_picture);
    m_ok.Load(file, kButtonSection);
    m_ok.SetTextColors(kWhite, kHover, kButtonTextDisabled);
    m_ok.CopyTo(m_cancel);
    m_ok.SetText("OK");
    m_cancel.SetText("Cancel");
    // Relies on the size the screen has after the base Load; OK ends 50 pixels from the right edge
    // and Cancel starts 50 from the left.
    m_ok.SetPosition(GetWidth() - m_ok.GetWidth() - kButtonMargin, GetHeight() - kButtonMargin, 0);
    m_cancel.SetPosition(kButtonMargin, GetHeight() - kButtonMargin, 0);
    m_ok.Enable(true);
    m_cancel.Enable(true);
    AddChild(&m_ok);
    AddChild(&m_cancel);
    m_list.GetScrollbar().Load(kScrollbarFile, kScrollbarSection);
    return ok;
}

// Never 0, even without a font, because VisibleRows and RowAt divide by it.
int32_t CMerchantChoiceScreen::RowHeight() const {
    const CRynFont* f = GetFont(kFont);
    return f && f->GetHeight() > 0 ? f->GetHeight() : 16;
}

// Whole rows only: at a height of 16 there are 15, and GetListRect is 240 high instead of 250.
int32_t CMerchantChoiceScreen::VisibleRows() const {
    return kListHeight / RowHeight();
}

RECT CMerchantChoiceScreen::GetListRect() const {
    return RECT{kTextLeft, kTextTop, kScrollRight, kTextTop + VisibleRows() * RowHeight()};
}

// The range is tested first, so the roster is not asked about -1 or a row past the end.
bool CMerchantChoiceScreen::Selectable(int32_t row) const {
    return row >= 0 && row < m_entries && g_LobbyRoster.IsMerchantSelectable(row);
}

void CMerchantChoiceScreen::Open(int32_t selection) {
    m_entries = static_cast<int32_t>(g_LobbyRoster.GetFreeMerchantCount());
    // A selection outside the list becomes -1, which lets Update look for a row to preselect.
    m_selection = selection >= 0 && selection < m_entries ? selection : -1;
    m_hover = m_lastClicked = -1;
    m_doubleClick = false;
    m_clicks.Reset();
    const int32_t rowHeight = RowHeight();
    CQ9Scrollbar& bar = m_list.GetScrollbar();
    m_list.Reset();
    // At least one row is counted, so the bar is not set up with a content height of 0 when the
    // list is empty.
    bar.Setup(GetListRect(), std::max(m_entries, 1) * rowHeight, rowHeight, this);
    bar.SetPosition(0);
    bar.SetVisible(m_entries > VisibleRows());
    m_list.SetRowCount(m_entries);
    // Has to follow the setup of the bar and the row count, which the scrolling works on.
    if (m_selection >= 0) ScrollTo(m_selection);
    Invalidate();
}

void CMerchantChoiceScreen::ScrollTo(int32_t first) {
    if (!m_list.IsShown()) return;
    // Keeps the last page full: with 40 entries and 15 visible rows, row 38 scrolls to 25. The
    // inner max keeps the upper limit from falling below 0 when the list is short, which clamp
    // does not allow.
    first = std::clamp(first, 0, std::max(0, m_entries - VisibleRows()));
    m_list.GetScrollbar().SetPosition(first * RowHeight());
    m_list.Update();
}

// Takes a point relative to the screen; points exactly on the border lines are outside. At height
// 16 with first row 5, y = 215 gives 35 / 16 + 5 = row 7.
int32_t CMerchantChoiceScreen::RowAt(int32_t x, int32_t y) const {
    const int32_t rows = std::min(m_entries, VisibleRows());
    if (x <= kTextLeft || x >= kTextRight || y <= kTextTop || y >= kTextTop + rows * RowHeight()) return -1;
    const int32_t row = (y - kTextTop) / RowHeight() + m_list.GetFirstRow();
    return row < m_entries ? row : -1;
}

void CMerchantChoiceScreen::Update() {
    CScreen::Update();
    // A selection is never replaced here. While there is none, the search is repeated on each
    // update, so a merchant that becomes selectable later is still found.
    if (m_selection >= 0) return;
    // Preselect the first merchant a player ran in the save that nobody else plays.
    for (int32_t i = 0; i < m_entries; ++i) {
        if (!Selectable(i) || !IsPlayersMerchant(g_LobbyRoster.GetFreeMerchant(i))) continue;
        m_selection = i;
        ScrollTo(i);
        Invalidate();
        break;
    }
}

void CMerchantChoiceScreen::OnMouseEvent(POINT pt, int32_t code) {
    CScreen::OnMouseEvent(pt, code);
    const uint32_t now = static_cast<uint32_t>(g_FrameClock.frameTotal);
    const int32_t row = RowAt(pt.x - m_pos.x, pt.y - m_pos.y);
    // Both clicks of a double click must land on the same row.
    m_doubleClick = code == -2 && m_clicks.Press(row, now);
    // Covers -1 and taken rows alike: the hover goes, the selection stays.
    if (!Selectable(row)) {
        m_doubleClick = false;
        if (m_hover != -1) Invalidate();
        m_hover = -1;
        return;
    }
    if (row != m_hover) Invalidate();
    m_hover = row;
    if (row != m_lastClicked && code != -2) m_doubleClick = false;
    if (code == -2) {
        // m_lastClicked must still hold the previous press here, so it is updated only afterwards.
        if (row != m_lastClicked) m_doubleClick = false;
        m_lastClicked = row;
        m_selection = row;
        m_ok.Enable(true);
        Invalidate();
    }
}

int32_t CMerchantChoiceScreen::GetModalResult() {
    // The modal loop drives the session from here, before anything else; a session whose flags are
    // 0 afterwards closes the dialog like Cancel.
    g_Session.RunLockstep(static_cast<uint32_t>(g_FrameClock.frameTotal));
    if (g_Session.flags == 0) return -2;
    if (ConsumeKeyPress(VK_ESCAPE)) return -2;
    m_ok.Enable(m_selection >= 0);
    // The row is checked again because another player may have taken the merchant since it was
    // selected; confirming then does nothing and the dialog stays open.
    if ((m_ok.WasClicked() || m_doubleClick) && m_selection >= 0 && Selectable(m_selection)) {
        m_doubleClick = false;
        return -3;
    }
    if (m_cancel.WasClicked()) return -2;
    if (m_list.Update()) Invalidate();
    return -1;
}

void CMerchantChoiceScreen::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    CScreen::Draw(dest, x, y, z);
    if (!IsVisible()) return;
    const int32_t ox = x + m_pos.x, oy = y + m_pos.y;
    const int32_t rowHeight = RowHeight();
    const int32_t previousDest = ryn_SetRenderDest(dest);
    const uint32_t previous = ryn_SetConstantColor(kBand);
    // Reaches 10 pixels past the list on both sides, 520 + 20 = 540 wide, and starts 30 above it
    // to take in the headings.
    ryn_FillSolidRect(ox + kTextLeft - 10, oy + kTextTop - 30, kScrollRight - kTextLeft + 20,
                      VisibleRows() * rowHeight + 40);
    ryn_SetConstantColor(previous);
    ryn_SetRenderDest(previousDest);
    const int32_t head = oy + kTextTop - 25;
    Text(dest, ox + kTextLeft + 100, head, "Name", RYN_TEXT_CENTRE, kWhite);
    Text(dest, ox + kTextLeft + 300, head, "Town", RYN_TEXT_CENTRE, kWhite);
    Text(dest, ox + kTextLeft + 360, head, "Ships", RYN_TEXT_CENTRE, kWhite);
    Text(dest, ox + kTextLeft + 430, head, "Wealth", RYN_TEXT_CENTRE, kWhite);
    const int32_t first = m_list.GetFirstRow();
    for (int32_t r = first; r < m_entries && r < first + VisibleRows(); ++r) {
        const int32_t merchant = g_LobbyRoster.GetFreeMerchant(r);
        const CMerchant* m = merchant >= 0 ? g_World.GetMerchant(static_cast<uint32_t>(merchant)) : nullptr;
        // Leaves a gap and does not move later rows up, as the height is worked out from r; a row
        // drawn thus matches what RowAt finds.
        if (!m) continue;
        // The first match wins: a selected row keeps its colour under the mouse, and one that has
        // since been taken still shows as selected.
        const uint32_t colour = r == m_selection              ? kSelected
                                : r == m_hover                ? kHover
                                : !Selectable(r)              ? kTaken
                                : IsPlayersMerchant(merchant) ? kPlayers
                                                              : kWhite;
        const int32_t rowY = oy + kTextTop + (r - first) * rowHeight;
        const char* firstName = g_NameLists.GetFirstName(m->firstName);
        const char* family = g_NameLists.GetFamilyName(m->familyName);
        char name[96];
        // Only the initial of the first name is written, so "Johann" becomes "J."; without a first
        // name it is left out. A text too long for the buffer is cut off.
        if (firstName && *firstName)
            std::snprintf(name, sizeof name, "%s %c. %s", m->GetCareerTitle(), firstName[0], family);
        else
            std::snprintf(name, sizeof name, "%s %s", m->GetCareerTitle(), family);
        Text(dest, ox + kTextLeft, rowY, name, RYN_TEXT_LEFT, colour);
        const char* town = m->homeTown < NAME_TOWN_SLOTS ? g_NameLists.townNameOf[m->homeTown] : nullptr;
        Text(dest, ox + kTextLeft + 270, rowY, town ? town : "???", RYN_TEXT_LEFT, colour);
        Text(dest, ox + kTextLeft + 360, rowY, std::to_string(CountShips(static_cast<uint32_t>(merchant))),
             RYN_TEXT_CENTRE, colour);
        Text(dest, ox + kTextLeft + 430, rowY, std::to_string(m->companyValue), RYN_TEXT_CENTRE, colour);
    }
}
