/*
 * Keeps the lobby's player slots, its chat history and the list of merchants a loaded game offers.
 * Chat text collects in a per-slot buffer, and both player and system lines then pass through
 * KeepChatLine, which bounds the history and notifies the view. Readiness, masks and hints are
 * computed from the slots on each call, so no cached state needs updating when a slot changes.
 */
#include "commands/LobbyRoster.h"

#include <algorithm>
#include <utility>

#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/ViewNotify.h"
#include "world/World.h"

void CLobbyRoster::Reset() {
    *this = CLobbyRoster();
}

void CLobbyRoster::FillSlotFromMerchant(uint32_t slot, int32_t merchant) {
    // A negative number is caught before the cast, which would turn it into a huge index.
    const CMerchant* m = merchant >= 0 ? g_World.GetMerchant(static_cast<uint32_t>(merchant)) : nullptr;
    if (!m || slot >= LOBBY_SLOTS) return;
    LobbySlot& s = m_slots[slot];
    s.firstName = g_NameLists.GetFirstName(m->firstName);
    s.familyName = g_NameLists.GetFamilyName(m->familyName);
    // First name "Anna" and family name "Berg" give "A. Berg"; GetChatPrefix relies on this form.
    s.displayName = s.firstName.empty() ? s.familyName : std::string(1, s.firstName[0]) + ". " + s.familyName;
    s.homeTown = m->homeTown;
    s.gender = m->male ? 1 : 0;
    s.filled = 1;
}

// With maxPlayers 4, slots 4 to 7 are closed. Chat, the local id and the free merchants are kept.
void CLobbyRoster::ClearSlots(int32_t maxPlayers) {
    for (uint32_t i = 0; i < LOBBY_SLOTS; ++i) {
        m_slots[i] = LobbySlot{};
        if (static_cast<int32_t>(i) >= maxPlayers) m_slots[i].state = LOBBY_CLOSED;
    }
}

void CLobbyRoster::ClearChatLines() {
    m_chatLines.clear();
    for (std::string& line : m_incomingChat)
        line.clear();
}

void CLobbyRoster::AddChatLine(uint32_t slot) {
    if (slot >= LOBBY_SLOTS) return;
    // The text is copied, so the incoming buffer still holds the line afterwards.
    KeepChatLine(LobbyChatLine{m_incomingChat[slot], static_cast<int32_t>(slot)});
}

void CLobbyRoster::AddSystemLine(const std::string& text) {
    KeepChatLine(LobbyChatLine{text, LOBBY_SYSTEM_LINE});
}

void CLobbyRoster::KeepChatLine(LobbyChatLine line) {
    m_chatLines.push_back(std::move(line));
    // The 101st line pushes out the oldest, and the view is told so that it can follow the shift.
    const bool dropped = m_chatLines.size() > LOBBY_CHAT_LINES_KEPT;
    if (dropped) m_chatLines.pop_front();
    ViewNotify().LobbyChatLineAdded(dropped);
}

std::string CLobbyRoster::GetChatPrefix(uint32_t slot) const {
    if (slot >= LOBBY_SLOTS) return {};
    const std::string& name = m_slots[slot].displayName;
    // "A. Family" loses its initial; a name without one ("Family") stays whole.
    const bool initial = name.size() > 3 && name[1] == '.' && name[2] == ' ';
    // "A. Berg" gives "<Berg>" plus three spaces.
    return "<" + (initial ? name.substr(3) : name) + ">   ";
}

// One bit per slot fits the byte exactly with eight slots; slots 0 and 2 open give 0x05.
uint8_t CLobbyRoster::GetSlotMask() const {
    uint8_t mask = 0;
    for (uint32_t i = 0; i < LOBBY_SLOTS; ++i)
        if (!m_slots[i].IsClosed()) mask = static_cast<uint8_t>(mask | (1u << i));
    return mask;
}

// Closed slots are skipped, so a roster with every slot closed counts as ready.
bool CLobbyRoster::AllReady() const {
    for (const LobbySlot& s : m_slots)
        if (!s.IsClosed() && !s.ready) return false;
    return true;
}

std::string CLobbyRoster::StartHint() const {
    // Row numbers are slot index plus one. An open, unfilled slot goes to the free list; any other
    // slot that is neither closed nor ready is waited for.
    std::vector<uint32_t> free, waiting;
    for (uint32_t i = 0; i < LOBBY_SLOTS; ++i) {
        const LobbySlot& s = m_slots[i];
        if (s.IsClosed() || s.ready) continue;
        ((s.state & 0x7F) == LOBBY_OPEN && !s.filled ? free : waiting).push_back(i + 1);
    }
    // Rows 2, 4 and 5 become "rows 2, 4 and 5", and a single one "row 2".
    const auto rows = [](const std::vector<uint32_t>& list) {
        std::string text = list.size() == 1 ? "row " : "rows ";
        for (size_t k = 0; k < list.size(); ++k)
            text += (k == 0 ? "" : k + 1 == list.size() ? " and " : ", ") + std::to_string(list[k]);
        return text;
    };
    std::string hint;
    if (!free.empty()) hint = "Start: close the free " + rows(free) + " (\"--- not available ---\")";
    if (!waiting.empty())
        hint += (hint.empty() ? "Start: wait until " : ", and wait until ") + rows(waiting) + (waiting.size() == 1 ? " is ready" : " are ready");
    return hint.empty() ? hint : hint + ".";
}

// Looks only at the slots, not at m_freeMerchants. LOBBY_NO_MERCHANT yields false while any slot
// has no merchant.
bool CLobbyRoster::IsMerchantFree(int32_t merchant) const {
    for (const LobbySlot& s : m_slots)
        if (s.merchant == merchant) return false;
    return true;
}

// Maps a merchant to its position in the list, the reverse of GetFreeMerchant.
int32_t CLobbyRoster::FindFreeMerchant(int32_t merchant) const {
    for (size_t i = 0; i < m_freeMerchants.size(); ++i)
        if (m_freeMerchants[i] == merchant) return static_cast<int32_t>(i);
    return -1;
}

int32_t CLobbyRoster::GetFreeMerchant(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_freeMerchants.size()) return LOBBY_NO_MERCHANT;
    return m_freeMerchants[static_cast<size_t>(index)];
}

// Takes a list index, not a merchant number. The local slot is passed over, so the player's own
// current choice stays selectable.
bool CLobbyRoster::IsMerchantSelectable(int32_t index) const {
    const int32_t merchant = GetFreeMerchant(index);
    if (merchant == LOBBY_NO_MERCHANT) return false;
    for (uint32_t i = 0; i < LOBBY_SLOTS; ++i)
        if (static_cast<int32_t>(i) != m_localId && m_slots[i].merchant == merchant) return false;
    return true;
}

// Entries past the first 100 are dropped, and indices obtained from the former list no longer
// apply.
void CLobbyRoster::SetFreeMerchants(const std::vector<uint16_t>& merchants) {
    m_freeMerchants.assign(merchants.begin(),
                           merchants.begin() + std::min<size_t>(merchants.size(), LOBBY_FREE_MERCHANTS_MAX));
}
