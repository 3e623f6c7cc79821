// The multiplayer screen's LAN search and joining: the found games' list, joining a host and
// the client waiting for the game's data.
#include "app/MultiplayerScreen.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "2DLib/ScreenList.h"
#include "app/MessageBoxScreen.h"
#include "app/MultiplayerPagesSupport.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "world/World.h"

using namespace multiplayer_pages;

namespace {
constexpr int32_t kListFont = 2;
constexpr uint32_t kSelected = 0xFFD34000u;
constexpr int32_t kSearchLeft = 405;
constexpr int32_t kSearchRight = 705;
constexpr int32_t kSearchTop = 260;
// Rows visible at once. The band, the scroll bar, the hit test and the drawing loop all take their
// height from it, so they stay in step.
constexpr int32_t kSearchRows = 13;
// The found games' scroll bar stands right of the player counts, inside the list's band.
constexpr int32_t kSearchBarRight = kSearchRight + 45;
} // namespace

// ---- search and joining ----

void CMultiplayerScreen::ShowSearchPage() {
    // The connection buttons stay as pictures that cannot be pressed, the chosen one checked
    // with its caption lit, the others' in the grey of a button that is off.
    for (int32_t i = 0; i < 3; ++i) {
        m_action[i].SetVisible(false);
        m_connection[i].SetVisible(true);
        m_connection[i].SetChecked(i == m_connectionKind);
        m_connection[i].Enable(false);
        m_connection[i].SetTextColors(kButtonTextNormal, kButtonTextHover,
                                      i == m_connectionKind ? kOrange : kButtonTextDisabled);
    }
    m_search.SetVisible(true);
    m_search.Enable(true);
    PlaceButtons(1);
    m_start.SetText("Join");
    m_start.Enable(false);
    // StartClient reports success as 1; other values are failure codes for FailToChoice. The
    // search state below is set up only after success, so a failure does not make this the search
    // page.
    const uint32_t r = g_Session.StartClient();
    if (r != 1) {
        FailToChoice(static_cast<int32_t>(r));
        return;
    }
    m_found.clear();
    m_page = LOBBY_PAGE_SEARCH;
    m_homeTown = LOBBY_NO_TOWN;
    // The selection is kept twice: the index for drawing and joining, the name for finding the
    // game again when the list changes.
    m_selectedGame = m_hoverGame = -1;
    m_selectedName.clear();
    SetUpSearchList();
    InvalidateAll();
}

// Rewinds the list and gives its bar a fresh range. The bar is set up in pixels, with one row as
// its step, while SetRowCount takes rows. An empty list still counts as one row high.
void CMultiplayerScreen::SetUpSearchList() {
    const int32_t rowHeight = FontHeight(kListFont);
    CQ9Scrollbar& bar = m_searchList.GetScrollbar();
    m_searchList.Reset();
    bar.Setup(RECT{kSearchLeft, kSearchTop, kSearchBarRight, kSearchTop + kSearchRows * rowHeight},
              std::max<int32_t>(static_cast<int32_t>(m_found.size()), 1) * rowHeight, rowHeight, this);
    bar.SetPosition(0);
    bar.SetVisible(false);
    m_searchList.SetRowCount(static_cast<int32_t>(m_found.size()));
}

void CMultiplayerScreen::FollowListBars() {
    if (m_page == LOBBY_PAGE_SEARCH && m_searchList.Update()) InvalidateAll();
    if ((m_page == LOBBY_PAGE_HOST || m_page == LOBBY_PAGE_CLIENT) && m_chatList.IsShown() &&
        m_chatList.Update()) {
        m_chatFirst = m_chatList.GetFirstRow();
        InvalidateAll();
    }
}

// Turns a mouse position into an index of m_found, or -1 outside the filled rows. With a row
// height of 20, a first visible row of 4 and a y of 305 relative to the screen, (305 - 260) / 20
// gives 2, so row 6 is hit. An empty list has no filled rows, so every y misses.
int32_t CMultiplayerScreen::SearchRowAt(int32_t x, int32_t y) const {
    const int32_t rowHeight = FontHeight(kListFont);
    const int32_t first = m_searchList.GetFirstRow();
    const int32_t rows = std::min<int32_t>(static_cast<int32_t>(m_found.size()) - first, kSearchRows);
    x -= m_pos.x;
    y -= m_pos.y;
    // A row height of zero is refused here, before it would become the divisor below.
    if (rowHeight <= 0 || x < kSearchLeft || x >= kSearchRight || y < kSearchTop ||
        y >= kSearchTop + rows * rowHeight)
        return -1;
    return first + (y - kSearchTop) / rowHeight;
}

void CMultiplayerScreen::RefreshFoundGames() {
    std::vector<NetGameInfo> found;
    const int32_t count = g_Session.GetSearchCount();
    for (int32_t i = 0; i < count; ++i) {
        NetGameInfo info;
        // A result that cannot be fetched is skipped, so the indexes of m_found need not match the
        // session's.
        if (g_Session.GetSearchResult(i, info)) found.push_back(info);
    }
    TakeFoundGames(std::move(found));
}

// Takes over the fresh list every time, but rebuilds rows and selection only when the number of
// games differs. With an equal count m_selectedGame still lies inside the list, which
// StepSearchPage relies on when it indexes m_found. If the selected game is gone the index becomes
// -1, while the name is kept for the next change of the count.
void CMultiplayerScreen::TakeFoundGames(std::vector<NetGameInfo> found) {
    const bool changed = found.size() != m_found.size();
    m_found = std::move(found);
    if (!changed) return;
    m_searchList.SetRowCount(static_cast<int32_t>(m_found.size()));
    // The selected game is found again by its name, from the last entry down.
    m_selectedGame = -1;
    for (int32_t i = static_cast<int32_t>(m_found.size()); i-- > 0;) {
        if (!m_selectedName.empty() && m_selectedName == m_found[static_cast<size_t>(i)].name) {
            m_selectedGame = i;
            break;
        }
    }
    InvalidateAll();
}

void CMultiplayerScreen::SelectGame(int32_t row) {
    if (row < 0 || row >= static_cast<int32_t>(m_found.size())) return;
    m_selectedGame = row;
    m_selectedName = m_found[static_cast<size_t>(row)].name;
    InvalidateAll();
}

// One step of the search page: leave, refresh, try to join, then redraw or search. The refresh
// comes before the selection is used, because it can move m_selectedGame or set it to -1.
int32_t CMultiplayerScreen::StepSearchPage() {
    if (ConsumeKeyPress(VK_ESCAPE) || m_back.WasClicked()) {
        g_Session.flags = 0;
        ReturnToChoicePage();
        return -1;
    }
    RefreshFoundGames();
    const bool free = m_selectedGame >= 0 && m_found[static_cast<size_t>(m_selectedGame)].HasFreePlace();
    m_start.Enable(free);
    if ((m_start.WasClicked() || m_doubleClick) && free) {
        m_doubleClick = false;
        const NetGameInfo game = m_found[static_cast<size_t>(m_selectedGame)];
        // Set before JoinHost, which clears this flag only when it starts the client itself.
        // StepWaiting later chooses by it between taking a merchant and announcing.
        SetLoadedGame(game.loadedGame != 0);
        if (JoinHost(game.address, game.port, true)) {
            m_maxPlayers = std::clamp<int32_t>(game.places, 1, static_cast<int32_t>(LOBBY_SLOTS));
            g_GameSettings.ReadStored(game.settings, SAVE_VERSION);
        }
        return -1;
    }
    // TakeFoundGames redraws only on a changed count, so this redraw every 32 steps brings changed
    // player numbers to the screen.
    if (++m_frameCount % 32 == 0) InvalidateAll();
    if (m_search.WasClicked()) g_Session.SearchNow();
    return -1;
}

// Joins the host and moves on to the waiting lobby; true means the session is networked and the
// wait was begun. With clientStarted false it first starts the client and treats the game as a new
// one. The complete mark is cleared at the start, so an earlier transfer cannot end the new wait.
bool CMultiplayerScreen::JoinHost(uint32_t address, uint32_t port, bool clientStarted) {
    SetGameDataComplete(false);
    if (!clientStarted) {
        SetLoadedGame(false);
        const uint32_t r = g_Session.StartClient();
        if (r != 1) {
            FailToChoice(static_cast<int32_t>(r));
            m_matchmaking = false;
            return false;
        }
    }
    const uint32_t r = g_Session.Join(address, port);
    if (r != 0) {
        const bool full = g_Session.joinHostAnswered;
        SendToMatcher(0xFFFF, false, "EXIT");
        // The choice page comes back whole: every connection can be chosen again.
        m_matchmaking = false;
        // Join failures are moved up by 20 for FailToChoice: result 4 becomes 24. The text set
        // afterwards is empty for results other than 4.
        FailToChoice(static_cast<int32_t>(20 + r));
        m_joinProblem = JoinProblemText(r, full, address);
        InvalidateAll();
        return false;
    }
    if (!g_Session.IsNetworked()) {
        // Refused at once (the answer's message was shown) or lost.
        if (m_page != LOBBY_PAGE_CHOICE) FailToChoice(-1);
        return false;
    }
    if (m_connectionKind < 0) m_connectionKind = LOBBY_KIND_INTERNET;
    ShowClientLobby();
    SetLocalId(g_Session.localPlayerId);
    BeginWaiting();
    Step();
    return true;
}

void CMultiplayerScreen::ShowClientLobby() {
    SetUpChatList();
    ClearRoster();
    m_homeTown = LOBBY_NO_TOWN;
    m_firstName.SetText(m_givenFirstName.c_str());
    m_familyName.SetText(m_givenFamilyName.c_str());
    m_gender = 1;
    for (int32_t i = 0; i < 3; ++i) {
        m_action[i].SetVisible(false);
        m_connection[i].SetVisible(false);
    }
    m_search.SetVisible(false);
    m_page = LOBBY_PAGE_CLIENT;
    PlaceButtons(2);
    ShowPlayerControls(true);
    m_start.SetText("Ready");
    m_start.Enable(false);
    InvalidateAll();
}

void CMultiplayerScreen::BeginWaiting() {
    m_waiting = true;
    ShowPlayerControls(false);
    m_back.SetVisible(false);
    m_start.SetVisible(false);
    m_search.SetVisible(false);
    InvalidateAll();
}

// Ends the wait in one of two ways. A lost session goes back to the choice page with its end
// reason, or 28 when that is 0; complete data brings the lobby's controls back. Completeness is
// tested first, so whole data still counts if the connection has just ended.
void CMultiplayerScreen::StepWaiting() {
    if (!IsGameDataComplete()) {
        if (!g_Session.IsNetworked()) {
            m_waiting = false;
            m_back.SetVisible(true);
            const uint32_t reason = g_Session.GetEndReason();
            SendToMatcher(0xFFFF, false, "EXIT");
            FailToChoice(reason ? static_cast<int32_t>(reason) : 28);
        }
        return;
    }
    m_waiting = false;
    m_back.SetVisible(true);
    m_start.SetVisible(true);
    ShowPlayerControls(true);
    if (IsLoadedGame()) {
        TakeMerchantAfterJoin();
    } else {
        // The others' lobby entries come when every machine re-sends its state.
        g_Session.SendCommand(MakeAnnounceMessage(TRANSPORT_VERSION));
    }
    InvalidateAll();
}

// ---- input ----

void CMultiplayerScreen::OnMouseEvent(POINT pt, int32_t code) {
    CFrontEndScreen::OnMouseEvent(pt, code);
    const uint32_t now = Now();
    m_doubleClick = false;
    if (m_page != LOBBY_PAGE_SEARCH) return;
    const int32_t row = SearchRowAt(pt.x, pt.y);
    // Both clicks of a double click must land on the same game.
    m_doubleClick = code == -2 && m_clicks.Press(row, now);
    if (row != m_hoverGame) {
        m_hoverGame = row;
        InvalidateAll();
    }
    // Two clicks outside the filled rows would both report row -1 and could pass as a double
    // click, so a row below 0 clears the mark.
    if (row >= 0 && code == -2)
        SelectGame(row);
    else if (row < 0)
        m_doubleClick = false;
}

// ---- drawing ----

std::string JoinProblemText(uint32_t joinResult, bool gameAnswered, uint32_t address) {
    if (joinResult != 4) return {};
    char text[96];
    // The lowest byte of the address is the first number shown, the top byte the last. Even four
    // three-digit numbers leave the text well under 96 characters.
    const unsigned a = address & 0xFF, b = (address >> 8) & 0xFF, c = (address >> 16) & 0xFF,
                   d = address >> 24;
    if (gameAnswered)
        std::snprintf(text, sizeof text, "The game at %u.%u.%u.%u has no place left.", a, b, c, d);
    else
        std::snprintf(text, sizeof text, "No game is hosted at %u.%u.%u.%u yet.", a, b, c, d);
    return text;
}

void CMultiplayerScreen::DrawSearchPage(int32_t dest, int32_t ox, int32_t oy) {
    const int32_t rowHeight = FontHeight(kListFont);
    DrawPageTitle(dest, ox, oy);
    Band(dest, ox + 20, oy + 100, ox + 350, oy + 300, kPanelBand);
    if (m_selectedGame >= 0 && m_selectedGame < static_cast<int32_t>(m_found.size()))
        DrawDescription(dest, ox, oy, m_found[static_cast<size_t>(m_selectedGame)].settings);
    else
        Text(dest, ox + 185, oy + 190, "Select a game from the list.", kPanelFont, RYN_TEXT_CENTRE, kWhite);
    Text(dest, ox + 555, oy + 205, "Games found", kHeadingFont, RYN_TEXT_CENTRE, kInk);
    Band(dest, ox + kSearchLeft - 5, oy + kSearchTop - 3, ox + kSearchBarRight + 2,
         oy + kSearchTop + kSearchRows * rowHeight + 3, 0xFF000000u);
    Text(dest, ox + 425, oy + 235, "Name", kPanelFont, RYN_TEXT_LEFT, kInk);
    Text(dest, ox + 725, oy + 235, "Player", kPanelFont, RYN_TEXT_RIGHT, kInk);
    const size_t first = static_cast<size_t>(std::max(0, m_searchList.GetFirstRow()));
    for (size_t i = first; i < m_found.size() && static_cast<int32_t>(i - first) < kSearchRows; ++i) {
        const NetGameInfo& g = m_found[i];
        const int32_t y = oy + kSearchTop + static_cast<int32_t>(i - first) * rowHeight;
        // The selected colour wins over the hover colour when the mouse is on the selected game.
        const uint32_t colour = static_cast<int32_t>(i) == m_selectedGame ? kSelected
                                : static_cast<int32_t>(i) == m_hoverGame  ? kOrange
                                                                          : kWhite;
        std::string name = g.name;
        if (g.loadedGame) name += " (loaded)";
        Text(dest, ox + kSearchLeft + 20, y, name.c_str(), kListFont, RYN_TEXT_LEFT, colour);
        char count[16];
        std::snprintf(count, sizeof count, "%i / %i", g.joined, g.places);
        Text(dest, ox + 725, y, count, kListFont, RYN_TEXT_RIGHT, colour);
    }
    if (m_found.empty())
        Text(dest, ox + 555, oy + kSearchTop + rowHeight * 5, "(no network games found)", kListFont,
             RYN_TEXT_CENTRE, 0xFFA0A0A0u);
}
