#pragma once
// The multiplayer screen. It draws the lobby roster (commands/LobbyRoster.h) as rows with the
// chat lines below. Connection choice, search
// and the lobby pages' own buttons are not built yet: "Back" or Escape leave with -2. The
// matchmaking program is never found on this system, so nothing is sent to it.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "app/FrontEndScreen.h"
#include "commands/LobbyRoster.h"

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
    // Tells the matchmaking program; false when it is not there.
    bool SendToMatcher(int32_t number, bool force, const char* text);
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;

    // Leaves the lobby at once: back to the choice page and the network session ends.
    void Leave();
    // Shows the message of a network result code in the shared message box, modally.
    void ShowNetworkError(int32_t code);
    // The two lines of a code; false for a code without its own text.
    static bool GetNetworkErrorText(int32_t code, const char** line1, const char** line2);

    // ---- roster operations the lobby commands and the session use ----
    void InvalidateSlotRow(uint32_t slot);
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

private:
    void DrawLobby(int32_t dest, int32_t ox, int32_t oy);
    int32_t ChatVisibleRows() const;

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
    bool m_waiting = false;
    bool m_gameStarted = false;
};

extern CMultiplayerScreen* g_pMultiplayerScreen;
