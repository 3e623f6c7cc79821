#include "commands/handlers/LobbyCommands.h"

#include <string>

#include "commands/LobbyRoster.h"
#include "commands/Session.h"
#include "world/Merchant.h"
#include "world/ViewNotify.h"
#include "world/World.h"

namespace {
constexpr uint32_t kNameChars = 12;
constexpr uint32_t kChatChars = 14;
// The session closes its mode-1 game: "The server has terminated the game."
constexpr uint32_t kModeHostEnds = 1;
constexpr int32_t kCodeHostEnded = 30;
constexpr int32_t kCodeNotResponding = 34;

// Characters from another machine, up to the first NUL, with every control character (the
// text layout's escapes) made a blank, as the in-game chat does.
std::string TakeChars(const GameCommand& command, uint32_t offset, uint32_t n) {
    std::string chars;
    for (uint32_t k = 0; k < n; ++k) {
        const uint8_t c = command.GetByte(offset + k);
        if (c == 0) break;
        chars.push_back(c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c));
    }
    return chars;
}

// Cuts `text` to `length` and appends `chars`, never past `max` characters.
void CutAndAppend(std::string& text, size_t length, const std::string& chars, size_t max) {
    if (length < text.size()) text.resize(length);
    if (text.size() < max) text.append(chars, 0, max - text.size());
}

// A slot whose player went: no player data, not ready, and in a loaded game its merchant is
// free for others again.
void EmptySlot(LobbySlot& slot) {
    slot.filled = 0;
    slot.ready = 0;
    slot.merchant = LOBBY_NO_MERCHANT;
}
} // namespace

void ExecuteLobbySlotName(GameCommand& command) {
    CLobbyRoster& roster = g_LobbyRoster;
    const uint32_t index = command.GetByte(4);
    if (index >= LOBBY_SLOTS) return;
    LobbySlot& slot = roster.GetSlot(index);
    const uint8_t choice = command.GetByte(5);
    // Byte 5: the home town in the low seven bits, the gender in bit 7.
    slot.homeTown = static_cast<uint8_t>(choice & 0x7F);
    slot.gender = static_cast<uint8_t>(choice >> 7);
    slot.ready = command.GetByte(6) != 0 ? 1 : 0;
    if (roster.IsLocalSlot(index) && !slot.filled) ViewNotify().LobbyPlayerPanelChanged();
    slot.filled = 1;
    CutAndAppend(slot.displayName, command.GetByte(7), TakeChars(command, 8, kNameChars), LOBBY_NAME_MAX);
    ViewNotify().LobbySlotChanged(index);
    ViewNotify().LobbyRosterChanged();
}

void ExecuteLobbyChat(GameCommand& command) {
    CLobbyRoster& roster = g_LobbyRoster;
    const uint32_t index = command.GetByte(4);
    if (index >= LOBBY_SLOTS) return;
    const size_t piece = command.GetByte(5);
    const std::string chars = TakeChars(command, 6, kChatChars);
    CutAndAppend(roster.GetIncomingChat(index), piece * kChatChars, chars, LOBBY_CHAT_LINE_MAX);
    // A short piece ends the line (a line of a multiple of 14 ends with an empty piece).
    if (chars.size() < kChatChars) roster.AddChatLine(index);
}

void ExecuteLobbySlots(GameCommand& command) {
    CLobbyRoster& roster = g_LobbyRoster;
    const uint32_t mask = command.params[0];
    const uint32_t mode = command.params[1];
    for (uint32_t i = 0; i < LOBBY_SLOTS; ++i) {
        LobbySlot& slot = roster.GetSlot(i);
        if (mask & (1u << i)) {
            if (slot.IsClosed()) {
                slot.state = LOBBY_OPEN;
                EmptySlot(slot);
                ViewNotify().LobbySlotChanged(i);
            }
            continue;
        }
        if (roster.IsLocalSlot(i)) {
            // Our own place is gone: a waiting client stops waiting for game data, and the
            // lobby is left. Nothing after this belongs to this machine any more.
            roster.SetGameDataComplete(true);
            ViewNotify().LobbyLeft(mode == kModeHostEnds ? kCodeHostEnded : kCodeNotResponding);
            return;
        }
        if (!slot.IsClosed()) {
            slot.state = LOBBY_CLOSED;
            EmptySlot(slot);
            ViewNotify().LobbySlotChanged(i);
        }
    }
    // Closing the empty slots may let the host start.
    ViewNotify().LobbyRosterChanged();
    if (mode == kModeHostEnds && g_Session.localPlayerId == 0 && g_Session.IsNetworked()) {
        for (uint32_t place = 1; place < SESSION_PLACES; ++place)
            g_Session.ClosePlace(place, false);
        g_Session.flags = 0;
    }
}

void ExecuteLobbyLeave(GameCommand& command) {
    CLobbyRoster& roster = g_LobbyRoster;
    const uint32_t index = command.params[0];
    if (index >= LOBBY_SLOTS) return;
    if (roster.IsLocalSlot(index)) {
        ViewNotify().LobbyLeft(-1);
        return;
    }
    LobbySlot& slot = roster.GetSlot(index);
    slot.state = LOBBY_OPEN;
    EmptySlot(slot);
    // No town chosen: a loaded world says so with its town count, a new game with 40.
    const uint32_t towns = g_World.townCount;
    slot.homeTown =
        roster.IsLoadedGame() && towns <= LOBBY_NO_TOWN ? static_cast<uint8_t>(towns) : LOBBY_NO_TOWN;
    ViewNotify().LobbySlotChanged(index);
    ViewNotify().LobbyRosterChanged();
}

void ExecuteSlotMerchants(GameCommand& command) {
    CLobbyRoster& roster = g_LobbyRoster;
    // The host decided these; only the clients take them over.
    if (roster.GetLocalId() == 0) return;
    uint8_t bytes[LOBBY_SLOTS];
    for (uint32_t i = 0; i < LOBBY_SLOTS; ++i) {
        bytes[i] = command.GetByte(4 + i);
        if (bytes[i] != SLOT_MERCHANT_NONE && bytes[i] >= g_World.merchantCount) return;
    }
    for (uint32_t i = 0; i < LOBBY_SLOTS; ++i) {
        LobbySlot& slot = roster.GetSlot(i);
        if (bytes[i] == SLOT_MERCHANT_NONE) {
            slot.merchant = LOBBY_NO_MERCHANT;
            continue;
        }
        slot.merchant = bytes[i];
        g_World.merchants[bytes[i]].aiKind = 0;
    }
}
