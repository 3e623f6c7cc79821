#pragma once
// The multiplayer screen: the choice of connection (Hotseat, Network, Internet) and action
// (Create, Join, Load game), the search for games on the local network, joining a host by
// address, and the lobbies in which the players enter their details, chat, declare ready and
// the host starts. The roster lives with the simulation (commands/LobbyRoster.h); the screen
// draws it and posts the lobby commands. The matchmaking program's messages go to the
// platform's stand-in for its window, and the lobby's chat shows them as system lines.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "2DLib/DoubleClick.h"
#include "2DLib/QuorlenEditBox.h"
#include "2DLib/TextEntry.h"
#include "app/FrontEndScreen.h"
#include "app/IpAddressScreen.h"
#include "app/MerchantChoiceScreen.h"
#include "commands/LobbyRoster.h"
#include "commands/Transport.h"
#include "gamescreen/ScrolledList.h"

// Pages of the screen.
constexpr int32_t LOBBY_PAGE_CHOICE = 0;
constexpr int32_t LOBBY_PAGE_SEARCH = 1;
constexpr int32_t LOBBY_PAGE_CLIENT = 2;
constexpr int32_t LOBBY_PAGE_HOST = 4;
constexpr int32_t LOBBY_PAGE_HOTSEAT = 5;

// Connection kinds.
constexpr int32_t LOBBY_KIND_NONE = -1;
constexpr int32_t LOBBY_KIND_HOTSEAT = 0;
constexpr int32_t LOBBY_KIND_NETWORK = 1;
constexpr int32_t LOBBY_KIND_INTERNET = 2;

class CMultiplayerScreen : public CFrontEndScreen {
public:
    CMultiplayerScreen();

    // Prepares a visit: request (0 none, 1 host for the matchmaking program, 2 join the
    // address), the player count and the address to join.
    void Reset(int32_t request, int32_t maxPlayers, uint32_t hostAddress);
    // Tells the matchmaking program (through the platform's stand-in for its window); false
    // when this visit does not run for one.
    bool SendToMatcher(int32_t number, bool force, const char* text);
    // The text SendToMatcher would send: the word, followed by the number unless it is 0xFFFF.
    static std::string MakeMatcherText(const char* text, uint32_t number);
    // What the lobby service's window would tell the player of a text sent to it; empty for a
    // text it shows nothing of.
    static std::string MatcherNotice(const std::string& text);
    // The texts the window received since the last frame, as system lines in the chat.
    void ShowMatcherTexts();
    // "ACT" with the joined count whenever the host's transport has accepted a client.
    void ReportJoinedCount();
    // The game description for the matchmaking program (map name cut to 15 characters).
    static std::string MakeInfoText(bool loadedGame, const std::string& mapName);
    bool Load(const char* file, int32_t number) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void OnKey(UINT character, UINT repeat, UINT flags) override;
    void OnMouseEvent(POINT pt, int32_t code) override;
    void Update() override;
    // The per-frame step: a lockstep step, then the page's own.
    int32_t GetModalResult() override;

    // ---- pages ----
    int32_t StepChoicePage();
    int32_t StepSearchPage();
    void StepWaiting();
    int32_t StepHostLobby();
    int32_t StepClientLobby();
    int32_t StepHotseatLobby();
    void ShowSearchPage();
    void ShowLobbyPage();
    void ShowClientLobby();
    void BeginWaiting();
    // The hotseat lobby of a new game with slot 0 from the new-game screen.
    void OpenHotseatLobby();
    // The hotseat lobby of a saved game, its seats filled with the save's players' merchants.
    void OpenLoadedHotseatLobby();
    // Starts the game on this networked machine (session message 198).
    void StartGame();
    void EndHostedGame();
    // The players at this machine start: a merchant for every seat with details, in seat order.
    void StartHotseatGame();
    // The players at this machine go on with a saved game, each with his seat's merchant.
    void StartLoadedHotseatGame(const char* gameName);
    // The seats' game begins in the first player's home town; the lobby goes back to its start.
    void BeginHotseatPlay();
    // "Use": stores the slot's details from the panel; false without both names and a town.
    bool ApplyPlayerDetails(uint32_t slot);
    void StoreSlotDetails(uint32_t slot);
    static std::string MakeGameName(const std::string& firstName, const std::string& familyName);
    // The connection kind's session flag and game kind.
    void SetSessionKind();
    // Joins a host and shows the waiting client lobby; false (with the message shown) on failure.
    bool JoinHost(uint32_t address, uint32_t port, bool clientStarted);
    CIpAddressScreen& GetIpScreen() { return m_ipScreen; }
    CMerchantChoiceScreen& GetMerchantChoice() { return m_merchantChoice; }
    // The merchants of the loaded world a player may take: from the first players' index on.
    void BuildFreeMerchants();
    // Runs the merchant choice on an entry of the free-merchant list (-1 none); the chosen
    // merchant, -1 when cancelled.
    int32_t ChooseMerchant(int32_t selection = -1);
    // Fills a slot from a merchant of the loaded world (names, town, gender) and shows them in
    // the player panel.
    void FillSlotFromMerchant(uint32_t slot, int32_t merchant);
    // A slot plays a merchant now (a lobby command): when it is the slot edited here, the panel
    // shows his details.
    void OnMerchantTaken(uint32_t slot);
    // The panel shows a slot's names, gender and home town.
    void TakeSlotDetails(uint32_t slot);
    void RedrawGenderButtons();
    CImageButton& GetConnectionButton(int32_t kind) { return m_connection[kind]; }
    CImageButton& GetActionButton(int32_t action) { return m_action[action]; }
    CImageButton& GetSearchButton() { return m_search; }
    CImageButton& GetUseButton() { return m_use; }
    CImageButton& GetTraderListButton() { return m_traderList; }
    CImageButton& GetDeleteButton() { return m_delete; }
    CImageButton& GetHomeTownButton() { return m_homeTownButton; }
    // The hotseat seat whose details the panel shows (bit 7 of its state).
    uint32_t GetEditedSeat() const;
    CImageButton& GetCloseSlotButton(uint32_t slot) { return m_closeSlot[slot]; }
    CImageButton& GetOpenSlotButton(uint32_t slot) { return m_openSlot[slot]; }
    CQuorlenEditBox& GetFirstNameBox() { return m_firstName; }
    // The name a client's lobby starts with (the command line's), empty for none.
    void SetGivenName(const std::string& first, const std::string& family) {
        m_givenFirstName = first;
        m_givenFamilyName = family;
    }
    CQuorlenEditBox& GetFamilyNameBox() { return m_familyName; }
    CQuorlenEditBox& GetChatInput() { return m_chatInput; }
    int32_t GetSelectedGame() const { return m_selectedGame; }
    void SelectGame(int32_t row);
    int32_t GetFoundCount() const { return static_cast<int32_t>(m_found.size()); }
    int32_t GetCurrentHomeTown() const { return m_homeTown; }
    void SetCurrentHomeTown(int32_t town) { m_homeTown = town; }
    int32_t GetGender() const { return m_gender; }
    // The chat input's Return: history, the line sent as lobby text pieces.
    void SendChatInput();

    // Leaves the lobby at once: back to the choice page and the network session ends.
    void Leave();
    // Shows the message of a network result code in the shared message box, modally.
    void ShowNetworkError(int32_t code);
    // The two lines of a code; false for a code without its own text.
    static bool GetNetworkErrorText(int32_t code, const char** line1, const char** line2);

    // ---- roster operations the lobby commands and the session use ----
    void InvalidateSlotRow(uint32_t slot);
    void InvalidateStartHint();
    void InvalidateAll();
    void InvalidatePlayerPanel();
    // Adds the slot's incoming chat line to the chat list (the oldest goes at 100 lines).
    void AddChatLine(uint32_t slot) { g_LobbyRoster.AddChatLine(slot); }
    // The roster took a chat line: the view follows it when it showed the last one.
    void OnChatLineAdded(bool droppedOldest);
    // Host only: "OK" is usable exactly when every slot that is not closed is ready.
    void UpdateStartButton();
    // Bit i set when slot i is not closed.
    uint8_t GetSlotMask() const { return g_LobbyRoster.GetSlotMask(); }
    bool IsMerchantFree(int32_t merchant) const { return g_LobbyRoster.IsMerchantFree(merchant); }
    int32_t FindFreeMerchant(int32_t merchant) const { return g_LobbyRoster.FindFreeMerchant(merchant); }
    int32_t GetFreeMerchant(int32_t index) const { return g_LobbyRoster.GetFreeMerchant(index); }
    bool IsMerchantSelectable(int32_t index) const { return g_LobbyRoster.IsMerchantSelectable(index); }
    void SetFreeMerchants(const std::vector<uint16_t>& merchants);
    // Every slot open and unknown; the slots from the maximum player count on are closed.
    void ClearRoster();
    void ReturnToChoicePage();

    // The slot of an index below 8 (callers check the index).
    LobbySlot& GetSlot(uint32_t slot) { return g_LobbyRoster.GetSlot(slot); }
    const LobbySlot& GetSlot(uint32_t slot) const { return g_LobbyRoster.GetSlot(slot); }
    // The line being assembled from a slot's chat pieces.
    std::string& GetIncomingChat(uint32_t slot) { return g_LobbyRoster.GetIncomingChat(slot); }
    const std::deque<LobbyChatLine>& GetChatLines() const { return g_LobbyRoster.GetChatLines(); }
    void ClearChatLines();
    // "<Family>   ": the chat prefix of a slot (its display name without the initial).
    std::string GetChatPrefix(uint32_t slot) const { return g_LobbyRoster.GetChatPrefix(slot); }
    // The name of a town index as the rows show it: "???" outside the towns.
    std::string GetTownName(uint32_t town) const;

    int32_t GetLocalId() const { return g_LobbyRoster.GetLocalId(); }
    void SetLocalId(int32_t id) { g_LobbyRoster.SetLocalId(id); }
    int32_t GetPage() const { return m_page; }
    void SetPage(int32_t page) { m_page = page; }
    int32_t GetConnectionKind() const { return m_connectionKind; }
    void SetConnectionKind(int32_t kind) { m_connectionKind = kind; }
    int32_t GetRequest() const { return m_request; }
    int32_t GetMaxPlayers() const { return m_maxPlayers; }
    uint32_t GetHostAddress() const { return m_hostAddress; }
    bool IsMatchmaking() const { return m_matchmaking; }
    void SetMatchmaking(bool on) { m_matchmaking = on; }
    bool IsLoadedGame() const { return g_LobbyRoster.IsLoadedGame(); }
    void SetLoadedGame(bool loaded) { g_LobbyRoster.SetLoadedGame(loaded); }
    bool IsGameDataComplete() const { return g_LobbyRoster.IsGameDataComplete(); }
    void SetGameDataComplete(bool complete) { g_LobbyRoster.SetGameDataComplete(complete); }
    bool IsWaiting() const { return m_waiting; }
    void SetWaiting(bool waiting) { m_waiting = waiting; }
    bool IsGameStarted() const { return m_gameStarted; }
    bool HasNewChatLine() const { return m_chatNewLine; }
    int32_t GetChatFirstVisible() const { return m_chatFirst; }
    // Scrolls the chat view so that `first` is its top line (clamped to the lines there are).
    void ScrollChatTo(int32_t first);
    // The found games' list and the chat lines scroll with bars of their own.
    CScrollList& GetSearchList() { return m_searchList; }
    CScrollList& GetChatList() { return m_chatList; }
    // The found game in the list's row at the point on the screen; -1 for none.
    int32_t SearchRowAt(int32_t x, int32_t y) const;
    // Per frame: the lists follow their bars.
    void FollowListBars();
    // The games the search found, in its order; the selection is found again by name.
    void TakeFoundGames(std::vector<NetGameInfo> found);

private:
    void DrawLobby(int32_t dest, int32_t ox, int32_t oy);
    void DrawPageTitle(int32_t dest, int32_t ox, int32_t oy);
    void DrawChoicePage(int32_t dest, int32_t ox, int32_t oy);
    void DrawSearchPage(int32_t dest, int32_t ox, int32_t oy);
    void DrawPlayerPanel(int32_t dest, int32_t ox, int32_t oy);
    void DrawDescription(int32_t dest, int32_t ox, int32_t oy, const uint8_t* settings);
    int32_t ChatVisibleRows() const;
    void SetUpSearchList();
    void SetUpChatList();
    void LayoutNameBox(CQuorlenEditBox& box, CTextEntry& entry, int32_t x, int32_t y);
    void PlaceButtons(int32_t layout);
    void ShowPlayerControls(bool show);
    void UpdateSlotButtons();
    void RefreshFoundGames();
    void ChooseHomeTown();
    void OnGenderClick();
    // The gender shown and its two buttons (only the other gender's can be pressed).
    void SetGender(int32_t gender);
    // The name boxes hold names the slot has not taken with "Use".
    bool HasUntakenDetails(uint32_t slot) const;
    void TakeNewGameDetails();
    int32_t RunInstead(CScreen& other);
    // Runs the other screen modally over this one (the address box).
    int32_t RunOver(CScreen& other);
    // The host's line on what keeps Start grey.
    void DrawStartHint(int32_t dest, int32_t ox, int32_t oy);
    bool Confirm(const char* line1, const char* line2);
    int32_t CreateGame();
    // The edited seat moves to another slot (buttons follow in the next update).
    void MoveEditedSeat(uint32_t from, uint32_t to);
    uint32_t CountTakenSeats() const;
    void StepHotseatSeats();
    void DeleteEditedSeat();
    // "Trader list" in a network lobby: the merchant choice for this machine's slot.
    void ChooseOwnMerchant();
    // The new-game screen shows slot 0's player and runs again; -3 when confirmed.
    int32_t RunNewGameAgain();
    // Hosts a new network game with the new-game screen's settings and shows the host lobby.
    bool HostNewGame();
    void FailToChoice(int32_t code);

    CImageButton m_connection[3];
    CImageButton m_action[3];
    CImageButton m_search;
    CImageButton m_use;
    CImageButton m_traderList;
    CImageButton m_delete;
    CImageButton m_homeTownButton;
    CImageButton m_male;
    CImageButton m_female;
    CImageButton m_openSlot[LOBBY_SLOTS];
    CImageButton m_closeSlot[LOBBY_SLOTS];
    C2DAnimation m_nameFrame;
    C2DAnimation m_chatFrame;
    std::string m_givenFirstName, m_givenFamilyName;
    std::string m_joinProblem; // the choice page's line on the last failed join
    CQuorlenEditBox m_firstName;
    CQuorlenEditBox m_familyName;
    CQuorlenEditBox m_chatInput;
    CTextEntry m_firstNameEntry;
    CTextEntry m_familyNameEntry;
    CTextEntry m_chatEntry;
    CScrollList m_searchList;
    CScrollList m_chatList;
    CIpAddressScreen m_ipScreen;
    CMerchantChoiceScreen m_merchantChoice;
    int32_t LoadGame();
    bool TakeMerchantAfterJoin();
    std::vector<NetGameInfo> m_found;
    int32_t m_selectedGame = -1;
    int32_t m_hoverGame = -1;
    std::string m_selectedName;
    int32_t m_homeTown = LOBBY_NO_TOWN;
    int32_t m_gender = 1;
    std::string m_history[10];
    int32_t m_historyCursor = -1;
    int32_t m_frameCount = 0;
    CDoubleClick m_clicks;
    bool m_doubleClick = false;
    bool m_loaded = false;

    int32_t m_chatFirst = 0;
    bool m_chatNewLine = false;
    bool m_chatCountChanged = false;
    int32_t m_selectedMerchant = -1;

    int32_t m_page = LOBBY_PAGE_CHOICE;
    int32_t m_connectionKind = LOBBY_KIND_NONE;
    int32_t m_request = 0;
    int32_t m_maxPlayers = static_cast<int32_t>(LOBBY_SLOTS);
    uint32_t m_hostAddress = 0;
    bool m_matchmaking = false;
    uint32_t m_reportedJoined = 1;
    bool m_waiting = false;
    bool m_gameStarted = false;
};

extern CMultiplayerScreen* g_pMultiplayerScreen;

struct GameSettings;
// The goal's value in words ("2 years", "70,000 inhabitants", "200 load"); empty for none.
std::string GoalValueText(const GameSettings& settings);
// The choice page's line after a join that nothing took (result 4 of the session's join): a
// game at the address that answered a search has no place left; else none is hosted there
// yet. Empty for other results.
std::string JoinProblemText(uint32_t joinResult, bool gameAnswered, uint32_t address);

// The lines of a game's description in the lobbies and on the search page: label and value;
// the goal's value has a line without a label of its own, only when a goal is set.
struct GameDescriptionLine {
    std::string label;
    std::string value;
};
std::vector<GameDescriptionLine> DescribeGame(const GameSettings& settings);
