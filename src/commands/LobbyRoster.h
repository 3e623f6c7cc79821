#pragma once
// The lobby roster: eight player slots (slot index = player id, 0 the host) and the chat lines,
// kept on every machine and changed in lockstep by the lobby game commands. The multiplayer
// screen draws it; the roster tells the screen of changes through the view notices.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

constexpr uint32_t LOBBY_SLOTS = 8;
// Slot states; bit 7 marks the slot being edited on a hotseat machine and the host's own slot.
constexpr uint8_t LOBBY_CLOSED = 0;
constexpr uint8_t LOBBY_OPEN = 1;
constexpr uint8_t LOBBY_TAKEN = 2;
constexpr uint8_t LOBBY_MARKED = 0x80;
constexpr uint8_t LOBBY_NO_TOWN = 40;
constexpr int32_t LOBBY_NO_MERCHANT = -1;
constexpr uint32_t LOBBY_CHAT_LINES_KEPT = 100;
constexpr uint32_t LOBBY_FREE_MERCHANTS_MAX = 100;
// The high byte's bit 7 of a merchant's kind word marks a merchant a player ran in the saved
// game (loading hands him to the computer as 0x8001 until a player takes him over).
constexpr uint16_t LOBBY_SAVED_PLAYER_MARK = 0x8000;
inline bool IsSavedPlayersMerchant(uint16_t aiKind) {
    return (aiKind & LOBBY_SAVED_PLAYER_MARK) != 0;
}
// Names and chat lines arrive in pieces from other machines; these bound what a lost or
// hostile peer can make them grow to.
constexpr size_t LOBBY_NAME_MAX = 64;
constexpr size_t LOBBY_CHAT_LINE_MAX = 256;

struct LobbySlot {
    std::string displayName = "???"; // "F. Family", only "Family" without a first name
    std::string firstName = "???";
    std::string familyName = "???";
    uint8_t homeTown = LOBBY_NO_TOWN; // 40 (or a loaded world's town count): none chosen
    uint8_t gender = 1;               // 1 male, 0 female
    int32_t merchant = LOBBY_NO_MERCHANT;
    uint8_t filled = 0; // the player's data has arrived: the row shows name and town
    uint8_t ready = 0;
    uint8_t state = LOBBY_OPEN;

    bool IsClosed() const { return (state & 0x7F) == LOBBY_CLOSED; }
};

constexpr int32_t LOBBY_SYSTEM_LINE = -1;

struct LobbyChatLine {
    std::string text;
    int32_t sender = 0;
};

class CLobbyRoster {
public:
    // Every slot open and unknown, no chat, no local player, a new game.
    void Reset();
    // Every slot open and unknown; the slots from the maximum player count on are closed.
    void ClearSlots(int32_t maxPlayers);
    void ClearChatLines();

    // The slot of an index below 8 (callers check the index).
    LobbySlot& GetSlot(uint32_t slot) { return m_slots[slot]; }
    const LobbySlot& GetSlot(uint32_t slot) const { return m_slots[slot]; }
    // The line being assembled from a slot's chat pieces.
    std::string& GetIncomingChat(uint32_t slot) { return m_incomingChat[slot]; }
    const std::deque<LobbyChatLine>& GetChatLines() const { return m_chatLines; }
    // Adds the slot's incoming chat line to the chat lines (the oldest goes at 100 lines) and
    // tells the view.
    void AddChatLine(uint32_t slot);
    // A line of the program's own (sender LOBBY_SYSTEM_LINE), kept and told like a chat line.
    void AddSystemLine(const std::string& text);
    // "<Family>   ": the chat prefix of a slot (its display name without the initial).
    std::string GetChatPrefix(uint32_t slot) const;

    // Bit i set when slot i is not closed.
    uint8_t GetSlotMask() const;
    // True when every slot that is not closed is ready.
    bool AllReady() const;
    // What keeps the host's Start grey, for a line under the lobby: the open rows no player
    // took, which the host closes by hand, and the players not yet ready. Empty when all are.
    std::string StartHint() const;
    bool IsLocalSlot(uint32_t slot) const {
        return m_localId >= 0 && static_cast<uint32_t>(m_localId) == slot;
    }

    // A loaded game's slot shows the merchant it plays: his names ("F. Family"), home town and
    // gender; the slot is filled. Does nothing for a merchant that is not there.
    void FillSlotFromMerchant(uint32_t slot, int32_t merchant);

    // The merchants of a loaded game that players may take over.
    bool IsMerchantFree(int32_t merchant) const;
    int32_t FindFreeMerchant(int32_t merchant) const;
    int32_t GetFreeMerchant(int32_t index) const;
    bool IsMerchantSelectable(int32_t index) const;
    void SetFreeMerchants(const std::vector<uint16_t>& merchants);
    uint32_t GetFreeMerchantCount() const { return static_cast<uint32_t>(m_freeMerchants.size()); }

    int32_t GetLocalId() const { return m_localId; }
    void SetLocalId(int32_t id) { m_localId = id; }
    bool IsLoadedGame() const { return m_loadedGame; }
    void SetLoadedGame(bool loaded) { m_loadedGame = loaded; }
    bool IsGameDataComplete() const { return m_gameDataComplete; }
    void SetGameDataComplete(bool complete) { m_gameDataComplete = complete; }

private:
    void KeepChatLine(LobbyChatLine line);
    LobbySlot m_slots[LOBBY_SLOTS];
    std::string m_incomingChat[LOBBY_SLOTS];
    std::deque<LobbyChatLine> m_chatLines;
    std::vector<uint16_t> m_freeMerchants;
    int32_t m_localId = -1;
    bool m_loadedGame = false;
    bool m_gameDataComplete = false;
};

extern CLobbyRoster g_LobbyRoster;
