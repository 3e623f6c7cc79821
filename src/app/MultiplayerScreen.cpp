/*
 * Holds the multiplayer screen's state between its pages and draws the lobby from it. Reset and
 * ReturnToChoicePage put that state back to the start; page code then moves m_page on, and Draw
 * picks what to paint from m_page and m_waiting. Slots and chat lines live in g_LobbyRoster, and
 * the functions here keep the scroll position in step with it and mark the rectangles to repaint.
 * Texts for the matchmaking program leave through SendToMatcher, and ShowMatcherTexts turns the
 * texts it takes from the matcher into system lines of the chat.
 */
#include "app/MultiplayerScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "2DLib/GraphicsBinding.h"
#include "Matcher.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "app/CreditsScreen.h"
#include "app/InterfaceTexts.h"
#include "app/MessageBoxScreen.h"
#include "app/NewGameScreen.h"
#include "app/NewGameSettings.h"
#include "commands/GameSettings.h"
#include "commands/MapDefinition.h"
#include "commands/Session.h"
#include "world/NameLists.h"
#include "world/World.h"

namespace {
constexpr int32_t kPictureSection = 4;

// Lobby rows: one band per slot, 28 pixels apart.
constexpr int32_t kRowTop = 103;
// Load places the slot buttons with its own literal 28, so changing this alone would part the
// bands from their buttons.
constexpr int32_t kRowStep = 28;
constexpr int32_t kBandLeft = 367;
constexpr int32_t kBandRight = 772;
constexpr int32_t kBandHeight = 26;
constexpr uint32_t kBandColour = 0xB4000000u;
constexpr uint32_t kTextColour = 0xFFFFFFFFu;
constexpr uint32_t kReadyColour = 0xFF44FF44u;
constexpr uint32_t kOwnChatColour = 0xFF0CA0FF;
constexpr uint32_t kSystemChatColour = 0xFFF16800;
constexpr int32_t kRowFont = 2;
constexpr int32_t kChatFont = 1;
// From here to the first band at 99 there are 41 pixels, and DrawStartHint may need them for two
// lines.
constexpr int32_t kStartHintTop = 58;
constexpr int32_t kStartHintFont = 2;
constexpr int32_t kTitleFont = 5;

// The chat area under the rows.
constexpr int32_t kChatTextLeft = 371;
constexpr int32_t kChatTextRight = 748;
constexpr int32_t kChatTextTop = 334;
constexpr int32_t kChatBandTop = 330;
constexpr int32_t kChatHeight = 160;

struct NetworkErrorText {
    int32_t code;
    const char* line1;
    const char* line2;
};

// Searched by code, so the order is free as long as each code appears once. A code that is missing
// here still gets a box from ShowNetworkError.
constexpr NetworkErrorText kNetworkErrors[] = {
    {0, "The network could", "not be initialised!"},
    {100, "There is no TCP/IP-", "protocol installed!"},
    {200, "There is no network", "installed!"},
    {500, "Error allocating", "memory!"},
    {20, "", ""},
    {21, "Server not found!", ""},
    {22, "Could not allocate memory!", ""},
    {23, "Network problems!", ""},
    {24, "The server is not responding or", "no more places are available!"},
    {25, "Server has not got the same", "Program version!"},
    {26, "Servers IP-address", ""},
    {27, "IP-address", "Invalid"},
    {28, "The server connection", "has been interrupted."},
    {29, "Do you really want to", "end the game?"},
    {30, "The server has terminated", "the game."},
    {31, "Please enter your name first", "and then choose your hometown."},
    {32, "The password you entered has not been recognised!", ""},
    {33, "No more free places", "available."},
    {34, "The server is not responding", "your connection."},
    {36, "The server has a different", "Version of Korvadine III!"},
};

const char* ConnectionKindName(int32_t kind) {
    switch (kind) {
    case LOBBY_KIND_HOTSEAT:
        return "Hotseat";
    case LOBBY_KIND_NETWORK:
        return "Network";
    case LOBBY_KIND_INTERNET:
        return "Internet";
    default:
        return "";
    }
}

RECT MakeRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    RECT r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    return r;
}
} // namespace

CMultiplayerScreen::CMultiplayerScreen() : CFrontEndScreen(kPictureSection, "", true) {}

// Request 1 asks the choice page to host at once and 2 to join hostAddress; 0 leaves the choice to
// the player. The request is not carried out here: StepChoicePage takes it up on its next step.
void CMultiplayerScreen::Reset(int32_t request, int32_t maxPlayers, uint32_t hostAddress) {
    g_Session.ReadNetworkSettings();
    // The lobbies show town names and the home-town map its markers before any game exists.
    g_NameLists.LoadAll();
    m_gameStarted = false;
    m_selectedMerchant = -1;
    m_request = request;
    m_hostAddress = hostAddress;
    m_maxPlayers = std::clamp<int32_t>(maxPlayers, 1, static_cast<int32_t>(LOBBY_SLOTS));
    SetLocalId(-1);
    // Has to come before ReturnToChoicePage, which enables just the Internet button while
    // matchmaking is on.
    if (request != 0) m_matchmaking = true;
    ReturnToChoicePage();
}

// "ACT" with 3 gives "ACT3", and 0xFFFF leaves the text bare. Other numbers are cut to 16 bits, so
// 65537 would be written as 1. A null text counts as empty.
std::string CMultiplayerScreen::MakeMatcherText(const char* text, uint32_t number) {
    std::string out = text ? text : "";
    if (number != 0xFFFF) out += std::to_string(static_cast<uint16_t>(number));
    return out;
}

std::string GoalValueText(const GameSettings& s) {
    // A population goal counts its targets from 16.
    const int32_t value =
        s.goalKind == GOAL_KIND_UNLIMITED && s.goalValue >= 16 ? s.goalValue - 16 : s.goalValue;
    return GetDurationValueText(s.goalKind, value);
}

std::string CMultiplayerScreen::MakeInfoText(bool loadedGame, const std::string& mapName) {
    std::string map;
    if (loadedGame)
        map = "( geladenes Spiel )";
    else if (mapName.empty())
        map = "Standard Map";
    else if (mapName == "?Random?")
        map = "Random Map";
    else
        map = mapName.substr(0, 15);
    const GameSettings& s = g_GameSettings;
    // An index past the table gives empty text. DescribeGame treats capital and needs differently:
    // there a 7 is shown as the last entry, here as nothing.
    auto pick = [](const char* const* names, uint32_t count, uint32_t i) {
        return i < count ? names[i] : "";
    };
    static const char* const kCapital[] = {"high", "average", "low"};
    static const char* const kNeeds[] = {"low", "normal", "high"};
    const char* goal = s.goalKind == GOAL_KIND_UNLIMITED
                           ? "Hanse population"
                           : pick(g_ObjectiveNames, kObjectiveCount, s.goalKind);
    char text[512];
    // The doubled backslashes put a real backslash and a letter into the text, not a control
    // character. snprintf cuts the result at 511 characters, so long names cannot run past the
    // buffer.
    std::snprintf(text, sizeof text,
                  "INFO\\z\\fZolvarine II\\f\\n\\n\\l\\fWeltkarte\\f:  %s\\n\\fStartjahr:\\f %d\\n"
                  "\\fSchwierigkeitsgrad:\\f %s\\n\\fZielbedingungen:\\f\\n   %s\\n   %s\\n"
                  "\\fStartkapital:\\f %s\\n\\fB\xfcrger:\\f %s\\n",
                  map.c_str(), static_cast<int32_t>(s.startYear),
                  pick(g_DifficultyNames, kDifficultyCount, s.difficulty), goal, GoalValueText(s).c_str(),
                  pick(kCapital, 3, s.detail7), pick(kNeeds, 3, s.detail3));
    return text;
}

// Callers need not ask whether matchmaking is on: without it nothing is sent and the result is
// false. The unnamed second argument has no effect.
bool CMultiplayerScreen::SendToMatcher(int32_t number, bool, const char* text) {
    if (!m_matchmaking) return false;
    // The platform layer stands in for the lobby service's window; the lobby shows what it got.
    matcher::SendText(MakeMatcherText(text, static_cast<uint32_t>(number)));
    return true;
}

// Turns a text made by MakeMatcherText back into a line for the player: "ACT3" becomes "Players in
// the game: 3", and "STRT" becomes "The game has been created." An empty result means that there
// is nothing to show.
std::string CMultiplayerScreen::MatcherNotice(const std::string& text) {
    struct Word {
        const char* word;
        const char* plain;    // without a number
        const char* numbered; // with one, "%u" for it
    };
    static const Word kWords[] = {
        {"STRT", "The game has been created.", nullptr},
        {"JOIN", "You are in the lobby.", nullptr},
        {"ACT", nullptr, "Players in the game: %u"},
        {"MAX", nullptr, "Places open: %u"},
        {"EXIT", "You have left the lobby.", "You have left the game."},
        {"QUIT", "The game has ended.", "The game has ended."},
    };
    // The word is compared as a prefix and the first match decides, so no word in the table may
    // begin with another one.
    for (const Word& w : kWords) {
        const size_t n = std::strlen(w.word);
        if (text.compare(0, n, w.word) != 0) continue;
        const std::string rest = text.substr(n);
        if (rest.empty()) return w.plain ? w.plain : "";
        // Just digits, and at most five of them, get past this line, which keeps std::stoul from
        // throwing on letters or on a number too large.
        if (!w.numbered || rest.find_first_not_of("0123456789") != std::string::npos || rest.size() > 5)
            return "";
        char line[64];
        // A pattern without "%u" ignores the number: "EXIT1", which Leave sends, becomes "You have
        // left the game."
        std::snprintf(line, sizeof line, w.numbered, static_cast<unsigned>(std::stoul(rest)));
        return line;
    }
    // The game description is for the matchmaking program; the page shows it already.
    return "";
}

void CMultiplayerScreen::ShowMatcherTexts() {
    for (const std::string& text : matcher::TakeTexts()) {
        const std::string line = MatcherNotice(text);
        if (!line.empty()) g_LobbyRoster.AddSystemLine(line);
    }
}

void CMultiplayerScreen::ReportJoinedCount() {
    uint32_t joined = 1;
    for (uint32_t p = 1; p < SESSION_PLACES; ++p)
        joined += g_Session.GetPlaceState(p) > PLACE_OPEN;
    // Every client the transport accepts raises the count; a leaving one only lowers it.
    if (joined > m_reportedJoined) SendToMatcher(static_cast<int32_t>(joined), false, "ACT");
    // Lowered as well as raised, so a replacement is reported again: after "ACT3" one player
    // leaves, 2 is stored silently, and the next to join sends "ACT3" once more.
    m_reportedJoined = joined;
}

// Puts the screen's own state back but leaves the connection open: FailToChoice and Leave
// disconnect as well. The controls are touched just when they have been loaded; the rest is reset
// in either case.
void CMultiplayerScreen::ReturnToChoicePage() {
    if (m_loaded) {
        ShowPlayerControls(false);
        for (int32_t i = 0; i < 3; ++i) {
            m_connection[i].SetVisible(true);
            m_connection[i].Enable(!m_matchmaking || i == LOBBY_KIND_INTERNET);
            m_connection[i].SetChecked(false);
            m_connection[i].SetTextColors(kButtonTextNormal, kButtonTextHover, kButtonTextDisabled);
            m_action[i].SetVisible(true);
            m_action[i].Enable(false);
        }
        m_search.SetVisible(false);
        m_back.SetVisible(true);
        PlaceButtons(0);
    }
    m_waiting = false;
    m_found.clear();
    m_selectedGame = m_hoverGame = -1;
    m_searchList.GetScrollbar().SetVisible(false);
    m_chatList.GetScrollbar().SetVisible(false);
    ClearChatLines();
    m_page = LOBBY_PAGE_CHOICE;
    m_connectionKind = LOBBY_KIND_NONE;
    SetLocalId(-1);
    // Every visit starts with eight usable slots; only joining a found game takes its maximum.
    m_maxPlayers = static_cast<int32_t>(LOBBY_SLOTS);
    // Comes after m_maxPlayers is set, because that value is handed to the roster.
    ClearRoster();
    m_start.Enable(false);
    InvalidateAll();
}

void CMultiplayerScreen::ClearRoster() {
    g_LobbyRoster.ClearSlots(m_maxPlayers);
}

void CMultiplayerScreen::ClearChatLines() {
    g_LobbyRoster.ClearChatLines();
    // Scroll position and row count go back with the lines; otherwise m_chatFirst could point past
    // the end of the emptied list.
    m_chatFirst = 0;
    m_chatList.SetRowCount(0);
    m_chatNewLine = false;
    m_chatCountChanged = true;
}

void CMultiplayerScreen::Leave() {
    // The lobby controls come back with the choice page; the wait simply ends.
    m_waiting = false;
    ReturnToChoicePage();
    SendToMatcher(1, false, "EXIT");
    g_Session.Disconnect();
}

// Returns false for an unknown code and leaves both outputs as they were, so callers set their
// defaults first. Either pointer may be null.
bool CMultiplayerScreen::GetNetworkErrorText(int32_t code, const char** line1, const char** line2) {
    for (const NetworkErrorText& e : kNetworkErrors) {
        if (e.code != code) continue;
        if (line1) *line1 = e.line1;
        if (line2) *line2 = e.line2;
        return true;
    }
    return false;
}

void CMultiplayerScreen::ShowNetworkError(int32_t code) {
    if (!g_pMessageBoxScreen) return;
    const char* line1 = nullptr;
    const char* line2 = nullptr;
    if (GetNetworkErrorText(code, &line1, &line2)) {
        g_pMessageBoxScreen->SetMessage(line1, line2, kMessageBoxOk);
    } else {
        // A code without a text of its own still says what went wrong, with its number.
        char number[32];
        std::snprintf(number, sizeof number, "Code %d", code);
        g_pMessageBoxScreen->SetMessage("Network problems!", number, kMessageBoxOk);
    }
    g_pMessageBoxScreen->DoModal();
}

void CMultiplayerScreen::InvalidateSlotRow(uint32_t slot) {
    // Slot 2 covers y 156 to 184. The left edge at 350 takes in the slot button at 369 as well as
    // the band.
    const int32_t top = 100 + kRowStep * static_cast<int32_t>(slot);
    g_ScreenList.InvalidateRect(MakeRect(350, top, 800, top + 28));
    // The host's hint above the rows names rows: a changed row may change it.
    InvalidateStartHint();
}

void CMultiplayerScreen::InvalidateStartHint() {
    g_ScreenList.InvalidateRect(MakeRect(kBandLeft, kStartHintTop, kBandRight, kRowTop - 4));
}

void CMultiplayerScreen::InvalidateAll() {
    Invalidate();
    g_ScreenList.InvalidateRect(MakeRect(0, 0, 800, 600));
}

void CMultiplayerScreen::InvalidatePlayerPanel() {
    g_ScreenList.InvalidateRect(MakeRect(0, 300, 350, 599));
}

void CMultiplayerScreen::RedrawGenderButtons() {
    g_ScreenList.InvalidateRect(MakeRect(m_male.GetX(), m_male.GetY(), m_female.GetX() + m_female.GetWidth(),
                                         m_female.GetY() + m_female.GetHeight()));
}

int32_t CMultiplayerScreen::ChatVisibleRows() const {
    const CRynFont* font = GetFont(kChatFont);
    const int32_t height = font ? font->GetHeight() : 0;
    // 160 pixels hold ten rows of height 15. A font taller than the area still counts as one row,
    // and ten are assumed without a font.
    return height > 0 ? std::max(1, kChatHeight / height) : 10;
}

// To be called after the line is in the list. The length before it is worked out from the flag:
// when the oldest line was dropped for the new one the length stayed the same, otherwise it grew
// by one.
void CMultiplayerScreen::OnChatLineAdded(bool droppedOldest) {
    const int32_t visible = ChatVisibleRows();
    const int32_t count = static_cast<int32_t>(GetChatLines().size());
    const int32_t before = droppedOldest ? count : count - 1;
    // The view follows new lines only when it showed the last one.
    const bool atEnd = m_chatFirst + visible >= before;
    // A dropped line moves the others up one index, so the view moves with them and keeps showing
    // the same lines.
    if (droppedOldest && m_chatFirst > 0) --m_chatFirst;
    // With ten rows, a view at 0 of 10 lines moves to 1 when the eleventh comes. A view at 5 of 30
    // was scrolled back and stays.
    if (atEnd) m_chatFirst = std::max(0, count - visible);
    m_chatList.SetRowCount(count);
    m_chatList.GetScrollbar().SetPosition(m_chatFirst * m_chatList.GetScrollbar().GetStep());
    m_chatNewLine = true;
    m_chatCountChanged = true;
    g_ScreenList.InvalidateRect(
        MakeRect(kBandLeft, kChatBandTop, kBandRight, kChatBandTop + kChatHeight + 8));
}

void CMultiplayerScreen::ScrollChatTo(int32_t first) {
    const int32_t count = static_cast<int32_t>(GetChatLines().size());
    // The last line may stand at the top of the view: with 30 lines a request for 50 ends at 29.
    // An empty list gives 0.
    m_chatFirst = std::clamp(first, 0, std::max(0, count - 1));
    CQ9Scrollbar& bar = m_chatList.GetScrollbar();
    bar.SetPosition(m_chatFirst * bar.GetStep());
}

void CMultiplayerScreen::SetUpChatList() {
    // The found games' bar goes with the search page.
    m_searchList.GetScrollbar().SetVisible(false);
    const CRynFont* font = GetFont(kChatFont);
    const int32_t rowHeight = font && font->GetHeight() > 0 ? font->GetHeight() : 16;
    const int32_t count = static_cast<int32_t>(GetChatLines().size());
    CQ9Scrollbar& bar = m_chatList.GetScrollbar();
    m_chatList.Reset();
    // An empty chat is set up as one row, which keeps the scrolled height above zero. With no font
    // the fallbacks agree: ten rows of 16 make the 160 pixels of the chat area.
    bar.Setup(RECT{kChatTextLeft, kChatTextTop, kBandRight - 2, kChatTextTop + ChatVisibleRows() * rowHeight},
              std::max(count, 1) * rowHeight, rowHeight, this);
    bar.SetVisible(false);
    m_chatList.SetRowCount(count);
    bar.SetPosition(m_chatFirst * rowHeight);
}

void CMultiplayerScreen::UpdateStartButton() {
    // The host has id 0, and his button depends on all players. On other machines the button is
    // left as the page code set it.
    if (GetLocalId() != 0) return;
    const bool ready = g_LobbyRoster.AllReady();
    // The hint stands only beside a grey Start: it comes and goes with it.
    if (ready != m_start.IsEnabled()) InvalidateStartHint();
    m_start.Enable(ready);
}

void CMultiplayerScreen::SetFreeMerchants(const std::vector<uint16_t>& merchants) {
    g_LobbyRoster.SetFreeMerchants(merchants);
    m_selectedMerchant = -1;
}

std::string CMultiplayerScreen::GetTownName(uint32_t town) const {
    if (IsLoadedGame()) {
        if (town < g_World.townCount && town < NAME_TOWN_SLOTS && g_NameLists.townNameOf[town])
            return g_NameLists.townNameOf[town];
        return "???";
    }
    // The session keeps the map a network game is played on; a hotseat game the new-game screen's.
    const CMapDefinition* map = g_Session.GetMapDefinition();
    if (!map && g_pNewGameScreen) map = g_pNewGameScreen->GetMapDefinition();
    // Checked against both the map's count and MAP_SLOTS, so a count larger than the slots cannot
    // let an index past them through.
    if (map && town < map->count && town < MAP_SLOTS) return GetMapTownName(*map, town);
    return "???";
}

void CMultiplayerScreen::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    const bool lobby =
        m_page == LOBBY_PAGE_CLIENT || m_page == LOBBY_PAGE_HOST || m_page == LOBBY_PAGE_HOTSEAT;
    CDrawable::Draw(dest, x, y, z);
    if (!IsVisible()) return;
    const int32_t ox = x + m_pos.x, oy = y + m_pos.y;
    const int32_t previousDest = ryn_SetRenderDest(dest);
    // The page's picture, then what the page draws, then the buttons and boxes over it.
    m_picture.Draw(dest, ox, oy, z + m_pos.z);
    const uint32_t previous = ryn_SetConstantColor(kTextColour);
    if (!lobby && !m_waiting) {
        if (m_page == LOBBY_PAGE_SEARCH)
            DrawSearchPage(dest, ox, oy);
        else
            DrawChoicePage(dest, ox, oy);
    } else if (m_waiting) {
        // Dark on the page's parchment.
        ryn_SetConstantColor(0xFF000000u);
        if (const CRynFont* font = GetFont(kRowFont)) {
            const int32_t middle = (600 - font->GetHeight()) / 2;
            font->DrawText(dest, ox + 400, oy + middle - 20, g_LobbyTexts[LOBBY_WAIT_LOADED_1],
                           RYN_TEXT_CENTRE);
            font->DrawText(dest, ox + 400, oy + middle + 20, g_LobbyTexts[LOBBY_WAIT_LOADED_2],
                           RYN_TEXT_CENTRE);
        }
    } else {
        DrawLobby(dest, ox, oy);
        DrawPlayerPanel(dest, ox, oy);
    }
    ryn_SetConstantColor(previous);
    for (int32_t i = 0; i < m_childCount; ++i) {
        CDrawable* child = m_children[i].child;
        // The picture was drawn first; painted again here it would cover what the page has drawn.
        if (!child || child == &m_picture) continue;
        const Point3& o = m_children[i].offset;
        child->Draw(dest, ox + o.x, oy + o.y, z + m_pos.z + o.z);
        child->ClearDirty();
    }
    m_picture.ClearDirty();
    ryn_SetRenderDest(previousDest);
    ClearDirty();
}

void CMultiplayerScreen::DrawStartHint(int32_t dest, int32_t ox, int32_t oy) {
    const CRynFont* font = GetFont(kStartHintFont);
    if (!font || m_start.IsEnabled()) return;
    // In dark ink on the page above the rows; its second part on a line of its own.
    std::string first = g_LobbyRoster.StartHint(), second;
    // "A is missing, and B is not ready" is split into "A is missing," and "and B is not ready":
    // the comma stays on the first line and the space is dropped.
    if (const size_t cut = first.find(", and "); cut != std::string::npos) {
        second = first.substr(cut + 2);
        first.resize(cut + 1);
    }
    ryn_SetConstantColor(0xFF000000u);
    int32_t top = oy + kStartHintTop;
    for (const std::string& line : {first, second}) {
        const RynRect clip{ox + kBandLeft, top, ox + kBandRight, top + font->GetHeight()};
        font->DrawTextRect(dest, ox + kBandLeft, top, clip, line.c_str(), RYN_TEXT_LEFT);
        top += font->GetHeight() + 2;
    }
}

void CMultiplayerScreen::DrawLobby(int32_t dest, int32_t ox, int32_t oy) {
    const CRynFont* font = GetFont(kRowFont);
    const int32_t previousDest = ryn_SetRenderDest(dest);
    const bool hotseat = m_page == LOBBY_PAGE_HOTSEAT;
    for (uint32_t i = 0; i < LOBBY_SLOTS; ++i) {
        const LobbySlot& s = GetSlot(i);
        const int32_t rowY = oy + kRowTop + kRowStep * static_cast<int32_t>(i);
        ryn_SetConstantColor(kBandColour);
        ryn_FillSolidRect(ox + kBandLeft, rowY - 4, kBandRight - kBandLeft, kBandHeight);
        if (!font) continue;
        ryn_SetConstantColor(kTextColour);
        // In hotseat no row is special. Elsewhere the local player's row shows his name and town
        // even before the slot counts as filled.
        const bool own = !hotseat && static_cast<int32_t>(i) == GetLocalId();
        if (!own && !s.filled) {
            const char* text = g_LobbyTexts[hotseat || !s.IsClosed() ? LOBBY_SLOT_FREE : LOBBY_SLOT_TAKEN];
            font->DrawText(dest, ox + 400, rowY, text, RYN_TEXT_LEFT);
        } else {
            const RynRect clip{ox + 400, rowY - 4, ox + 565, rowY - 4 + kBandHeight};
            font->DrawTextRect(dest, ox + 400, rowY, clip, s.displayName.c_str(), RYN_TEXT_LEFT);
            if (s.filled) font->DrawText(dest, ox + 570, rowY, s.gender ? "(m)" : "(f)", RYN_TEXT_LEFT);
            font->DrawText(dest, ox + 700, rowY, GetTownName(s.homeTown).c_str(), RYN_TEXT_RIGHT);
        }
        ryn_SetConstantColor(kReadyColour);
        if (hotseat) {
            if (s.filled) font->DrawText(dest, ox + 760, rowY, "OK", RYN_TEXT_RIGHT);
        } else if (!s.IsClosed() && s.ready) {
            font->DrawText(dest, ox + 760, rowY, g_LobbyTexts[LOBBY_READY_STATE], RYN_TEXT_RIGHT);
        }
    }
    if (!hotseat) {
        ryn_SetConstantColor(kBandColour);
        ryn_FillSolidRect(ox + kBandLeft, oy + kChatBandTop, kBandRight - kBandLeft, kChatHeight + 8);
        // The chat input's field under the lines.
        ryn_FillSolidRect(ox + kBandLeft, oy + 506, kBandRight - kBandLeft, 26);
        const CRynFont* chat = GetFont(kChatFont);
        const int32_t rowHeight = chat ? chat->GetHeight() : 0;
        if (chat && rowHeight > 0) {
            int32_t lineY = oy + kChatTextTop;
            const std::deque<LobbyChatLine>& lines = GetChatLines();
            for (size_t k = static_cast<size_t>(std::max(0, m_chatFirst)); k < lines.size(); ++k) {
                // Stops at the first row that would not fit whole: with rows of 15, ten take 150
                // of the 160 pixels and an eleventh would need 165.
                if (lineY + rowHeight > oy + kChatTextTop + kChatHeight) break;
                const LobbyChatLine& line = lines[k];
                // The system line is tested first, so it keeps its colour whatever the local id
                // is.
                ryn_SetConstantColor(line.sender == LOBBY_SYSTEM_LINE ? kSystemChatColour
                                     : line.sender == GetLocalId()    ? kOwnChatColour
                                                                      : kTextColour);
                const RynRect clip{ox + kChatTextLeft, lineY, ox + kChatTextRight, lineY + rowHeight};
                chat->DrawTextRect(dest, ox + kChatTextLeft, lineY, clip, line.text.c_str(), RYN_TEXT_LEFT);
                lineY += rowHeight;
            }
        }
    }
    if (m_page == LOBBY_PAGE_HOST) DrawStartHint(dest, ox, oy);
    ryn_SetConstantColor(kTextColour);
    if (const CRynFont* title = GetFont(kTitleFont)) {
        const char* name = ConnectionKindName(m_connectionKind);
        DrawShadowedText(dest, kTitleFont, ox + 572 - title->GetTextWidth(name) / 2, oy + 11, name);
    }
    ryn_SetRenderDest(previousDest);
}
