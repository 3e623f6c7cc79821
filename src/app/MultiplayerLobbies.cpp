// The multiplayer screen's network lobbies: the host's and the client's, the player's details
// and the chat, and the network game's start.
#include "app/MultiplayerScreen.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "2DLib/ScreenList.h"
#include "Time.h"
#include "app/HomeTownScreen.h"
#include "app/MultiplayerPagesSupport.h"
#include "app/NewGameScreen.h"
#include "commands/GameSettings.h"
#include "commands/MapDefinition.h"
#include "commands/NewGameSetup.h"
#include "commands/Session.h"
#include "seabattle/HarbourScene.h"
#include "world/World.h"

using namespace multiplayer_pages;

// ---- lobbies ----

void CMultiplayerScreen::ShowLobbyPage() {
    // The common ground of the lobbies: OpenHotseatLobby and OpenLoadedHotseatLobby run this first
    // and then set their own page and slots. It leaves the host's page with slot 0 as the local
    // player's seat and "Start" disabled.
    SetUpChatList();
    SetLocalId(0);
    // The roster is cleared before slot 0 is filled, or the local seat would be lost again.
    ClearRoster();
    LobbySlot& own = GetSlot(0);
    own.state = LOBBY_TAKEN;
    own.filled = own.ready = 1;
    for (int32_t i = 0; i < 3; ++i) {
        m_action[i].SetVisible(false);
        m_connection[i].SetVisible(false);
    }
    m_waiting = false;
    m_search.SetVisible(false);
    PlaceButtons(2);
    m_page = LOBBY_PAGE_HOST;
    ShowPlayerControls(true);
    m_start.SetText("Start");
    m_start.Enable(false);
    InvalidateAll();
}

// Copies the input boxes into the slot without checking them and without touching its filled mark;
// ApplyPlayerDetails does both.
void CMultiplayerScreen::StoreSlotDetails(uint32_t slot) {
    if (slot >= LOBBY_SLOTS) return;
    LobbySlot& s = GetSlot(slot);
    const std::string first = m_firstName.GetText().GetString();
    const std::string family = m_familyName.GetText().GetString();
    // "Anna" and "Berg" become "A. Berg"; without a first name the family name stands alone.
    s.displayName = first.empty() ? family : std::string(1, first[0]) + ". " + family;
    s.firstName = first;
    s.familyName = family;
    s.gender = static_cast<uint8_t>(m_gender);
    // The slot keeps the town in one byte, so the value is clamped instead of wrapping: -1 becomes
    // 0, not 255.
    s.homeTown = static_cast<uint8_t>(std::clamp(m_homeTown, 0, 255));
    InvalidateSlotRow(slot);
}

// Takes the details only when both names and a home town are given, and returns whether it did. On
// false the slot stays as it was, except in the hotseat case below.
bool CMultiplayerScreen::ApplyPlayerDetails(uint32_t slot) {
    if (slot >= LOBBY_SLOTS) return false;
    const std::string first = m_firstName.GetText().GetString();
    const std::string family = m_familyName.GetText().GetString();
    // Pressing "Use" with both boxes empty gives up a hotseat seat other than the first. The
    // result is still false, so StepHotseatLobby does not mark the seat as taken.
    if (m_page == LOBBY_PAGE_HOTSEAT && slot != 0 && first.empty() && family.empty()) {
        GetSlot(slot).filled = 0;
        GetSlot(slot).homeTown = LOBBY_NO_TOWN;
        InvalidateSlotRow(slot);
    }
    if (first.empty() || family.empty() || m_homeTown == LOBBY_NO_TOWN) return false;
    StoreSlotDetails(slot);
    GetSlot(slot).filled = 1;
    return true;
}

void CMultiplayerScreen::ChooseHomeTown() {
    // The town is read back from the new-game screen, so both screens are needed.
    if (!g_pHometownScreen || !g_pNewGameScreen) return;
    g_pHometownScreen->PlaceTownLabels(true);
    // Any result but -3 keeps the town chosen before.
    if (RunInstead(*g_pHometownScreen) == -3) m_homeTown = g_pNewGameScreen->GetHomeTown();
    InvalidateAll();
}

void CMultiplayerScreen::OnGenderClick() {
    if (m_female.WasClicked())
        SetGender(0);
    else if (m_male.WasClicked())
        SetGender(1);
}

// Any value but 0 counts as 1, male. A hidden button stays disabled whichever gender is set.
void CMultiplayerScreen::SetGender(int32_t gender) {
    m_gender = gender ? 1 : 0;
    // Only the other gender's button can be pressed.
    m_male.Enable(m_male.IsVisible() && m_gender == 0);
    m_female.Enable(m_female.IsVisible() && m_gender == 1);
    InvalidatePlayerPanel();
}

// Compares the names only; a changed gender or home town does not count. On an empty seat any
// typed text counts, on a filled one any difference from the stored names. StepHotseatSeats asks
// this before it changes seats.
bool CMultiplayerScreen::HasUntakenDetails(uint32_t slot) const {
    if (slot >= LOBBY_SLOTS) return false;
    const LobbySlot& s = GetSlot(slot);
    const std::string first = m_firstName.GetText().GetString();
    const std::string family = m_familyName.GetText().GetString();
    if (!s.filled) return !first.empty() || !family.empty();
    return first != s.firstName || family != s.familyName;
}

void CMultiplayerScreen::SendChatInput() {
    const std::string text = m_chatInput.GetText().GetString();
    if (text.empty()) return;
    // Repeating the newest line adds nothing. Otherwise the entries move up from the end, so that
    // none is overwritten before it is copied, and the one at index 9 drops out.
    if (m_history[0] != text) {
        for (int32_t i = 9; i > 0; --i)
            m_history[i] = m_history[i - 1];
        m_history[0] = text;
    }
    m_historyCursor = -1;
    const int32_t own = GetLocalId();
    // Without a seat nothing is sent and the text stays in the box, though it is already in the
    // history.
    if (own < 0) return;
    const std::string line = GetChatPrefix(static_cast<uint32_t>(own)) + text;
    g_Session.SendLobbyText(line.c_str(), static_cast<uint32_t>(own));
    m_chatInput.SetText("");
}

// One pass of the host's lobby. It returns -1 on every path; a started game shows in
// m_gameStarted, which StartGame sets.
int32_t CMultiplayerScreen::StepHostLobby() {
    ReportJoinedCount();
    // Counts passes, not time: starting from 0, the 201st pass posts the message and begins again.
    // The client's lobby does the same.
    if (++m_frameCount > 200) {
        m_frameCount = 0;
        g_Session.SendCommand(MakePasswordPieceMessage(0, "", true));
    }
    // Place 0 is the host's own and is left out.
    for (uint32_t k = 1; k < LOBBY_SLOTS; ++k) {
        const bool open = m_openSlot[k].WasClicked();
        const bool close = m_closeSlot[k].WasClicked();
        if (!open && !close) continue;
        // One bit for each open place: closing place 1 turns 0x07 into 0x05, so n becomes 2 and
        // the matcher is told the new maximum.
        const uint8_t mask = open ? GetSlotMask() | (1u << k) : GetSlotMask() & ~(1u << k);
        uint32_t n = 0;
        for (uint32_t b = 0; b < LOBBY_SLOTS; ++b)
            n += (mask >> b) & 1u;
        SendToMatcher(n, false, "MAX");
        g_Session.SendCommand(MakeLobbySlotsCommand(mask, 0));
        Step();
        // Gives the new mask time to go out before ClosePlace drops the client.
        if (close) PauseMs(200);
        // Closing a place drops a client connected there; opening offers it again.
        g_Session.ClosePlace(k, open);
        Step();
        UpdateStartButton();
    }
    if (ConsumeKeyPress(VK_ESCAPE) || m_back.WasClicked()) {
        bool others = false;
        // Someone else is present when an open place is filled, or is taken once the top bit of
        // its state is masked off. Only then is the host asked, and a refusal keeps the lobby
        // open.
        for (uint32_t i = 1; i < LOBBY_SLOTS; ++i)
            others |=
                !GetSlot(i).IsClosed() && ((GetSlot(i).state & 0x7F) == LOBBY_TAKEN || GetSlot(i).filled);
        if (others && !Confirm("Do you really want to", "end the game?")) return -1;
        if (IsLoadedGame()) {
            EndHostedGame();
            ReturnToChoicePage();
            return -1;
        }
        // A new game's host changes its settings by creating it anew.
        GetSlot(0).ready = 0;
        EndHostedGame();
        Step();
        PauseMs(200);
        // Any result but -3 ends at the choice page, including the -2 for a missing new-game
        // screen.
        if (RunNewGameAgain() != -3) {
            EndHostedGame();
            ReturnToChoicePage();
            return -1;
        }
        SetSessionKind();
        HostNewGame();
        return -1;
    }
    OnGenderClick();
    if (IsLoadedGame() && m_traderList.WasClicked()) ChooseOwnMerchant();
    if (m_use.WasClicked()) {
        ApplyPlayerDetails(0);
        GetSlot(0).homeTown = static_cast<uint8_t>(std::clamp(m_homeTown, 0, 255));
        GetSlot(0).ready = 1;
        UpdateStartButton();
        // Announced last, so that the others receive the details, the town and the ready mark
        // together.
        g_Session.AnnounceLobbyState();
    }
    if (m_homeTownButton.WasClicked()) ChooseHomeTown();
    if (m_start.WasClicked() && m_start.IsEnabled()) {
        if (IsLoadedGame()) {
            // The saved world runs on: every machine starts it, speeds as they were.
            g_Session.SendCommand(MakeStartRunningMessage());
            g_Session.SendCommand(MakeTimeFlowMessage(0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0xFFFFFFFFu));
        } else {
            // Every machine creates its player's merchant; the host then posts the start.
            const CMapDefinition* map = g_pNewGameScreen ? g_pNewGameScreen->GetMapDefinition() : nullptr;
            StartNetworkGame(map, g_GameSettings, timeGetTime());
        }
        // Disabled at once, so that another click does not post the start a second time.
        m_start.Enable(false);
    }
    return -1;
}

// The order matters: the command that leaves only place 0 open is posted first and gets a step
// between two pauses to go out, and only then is the game state reset.
void CMultiplayerScreen::EndHostedGame() {
    g_Session.SendCommand(MakeLobbySlotsCommand(1, 1));
    PauseMs(150);
    Step();
    PauseMs(150);
    ClearChatLines();
    g_Session.ResetGameState();
    // No seat is local from here on, so SendChatInput sends nothing until ShowLobbyPage sets one
    // again.
    SetLocalId(-1);
    SendToMatcher(0xFFFF, false, "QUIT");
    SendToMatcher(0xFFFF, false, "EXIT");
    g_Session.password.clear();
}

// One pass of the client's lobby: first a lost connection, then leaving, then the player's own
// seat. Leaving comes before the seat check, so it also works while no seat is assigned.
int32_t CMultiplayerScreen::StepClientLobby() {
    if (++m_frameCount > 200) {
        m_frameCount = 0;
        g_Session.SendCommand(MakePasswordPieceMessage(0, "", true));
    }
    if (!g_Session.IsNetworked()) {
        const uint32_t reason = g_Session.GetEndReason();
        SendToMatcher(0xFFFF, false, "EXIT");
        g_Session.password.clear();
        // When the session gives no reason, that is 0, error 28 is reported instead.
        FailToChoice(reason ? static_cast<int32_t>(reason) : 28);
        return -1;
    }
    const int32_t own = GetLocalId();
    if (ConsumeKeyPress(VK_ESCAPE) || m_back.WasClicked()) {
        // Place 0 is the host's and a negative id means no seat, so neither posts a leave command.
        if (own > 0) g_Session.SendCommand(MakeLobbyLeaveCommand(static_cast<uint32_t>(own)));
        // The pause and the step come before the session flags are cleared, so that the leave
        // command can still go out.
        PauseMs(kStayMs);
        Step();
        SendToMatcher(0xFFFF, false, "EXIT");
        g_Session.flags = 0;
        ReturnToChoicePage();
        g_Session.password.clear();
        m_matchmaking = false;
        return -1;
    }
    if (own < 0 || own >= static_cast<int32_t>(LOBBY_SLOTS)) return -1;
    LobbySlot& slot = GetSlot(static_cast<uint32_t>(own));
    if (m_use.WasClicked()) {
        if (ApplyPlayerDetails(static_cast<uint32_t>(own))) {
            m_start.Enable(true);
            // Changed details take the ready mark back; the player has to press "Start" again.
            slot.ready = 0;
            g_Session.AnnounceLobbyState();
        } else {
            ShowNetworkError(31);
        }
    }
    // For a client "Start" does not start the game but switches the ready mark on and off, and
    // each change is announced. An unfilled slot cannot become ready.
    if (m_start.WasClicked() && slot.filled) {
        slot.ready = slot.ready ? 0 : 1;
        InvalidateSlotRow(static_cast<uint32_t>(own));
        g_Session.AnnounceLobbyState();
    }
    if (IsLoadedGame() && m_traderList.WasClicked()) ChooseOwnMerchant();
    m_start.Enable(slot.filled != 0);
    OnGenderClick();
    if (m_homeTownButton.WasClicked()) ChooseHomeTown();
    return -1;
}

// The reverse of StoreSlotDetails: puts the slot's details into the boxes.
void CMultiplayerScreen::TakeSlotDetails(uint32_t slot) {
    if (slot >= LOBBY_SLOTS) return;
    const LobbySlot& s = GetSlot(slot);
    m_firstName.SetText(s.firstName.c_str());
    m_familyName.SetText(s.familyName.c_str());
    SetGender(s.gender);
    // A loaded world has its own towns; a new game those of its map.
    const uint32_t towns = IsLoadedGame() ? g_World.townCount
                           : g_pNewGameScreen && g_pNewGameScreen->GetMapDefinition()
                               ? g_pNewGameScreen->GetMapDefinition()->count
                               : LOBBY_NO_TOWN;
    // A town outside the world or map leaves the present choice alone: with 24 towns, 23 is taken
    // and 24 is not. Without a map the limit is LOBBY_NO_TOWN itself, which shuts out just the "no
    // town" mark and anything above it.
    if (s.homeTown < towns) m_homeTown = s.homeTown;
    InvalidatePlayerPanel();
}

// Hands the details of slot 0 to the new-game screen and runs it in place of this one. Callers go
// on with a new game only on -3.
int32_t CMultiplayerScreen::RunNewGameAgain() {
    if (!g_pNewGameScreen) return -2;
    const LobbySlot& own = GetSlot(0);
    g_pNewGameScreen->SetNames(own.firstName.c_str(), own.familyName.c_str());
    // The new-game screen counts 0 as male; the lobby 1.
    g_pNewGameScreen->Settings().sex = own.gender ? 0 : 1;
    // Without a town in the slot the screen keeps its own choice.
    if (own.homeTown != LOBBY_NO_TOWN) g_pNewGameScreen->SetHomeTown(own.homeTown);
    g_pNewGameScreen->UpdateButtons();
    g_pNewGameScreen->Setup(m_connectionKind);
    return RunInstead(*g_pNewGameScreen);
}

// Only posts the takeover and leaves the slot untouched; the hotseat lobby, by contrast, steps the
// session and fills the seat itself. A negative choice posts nothing.
void CMultiplayerScreen::ChooseOwnMerchant() {
    const int32_t own = GetLocalId();
    if (own < 0 || own >= static_cast<int32_t>(LOBBY_SLOTS)) return;
    const int32_t merchant = ChooseMerchant(FindFreeMerchant(GetSlot(static_cast<uint32_t>(own)).merchant));
    if (merchant >= 0)
        g_Session.SendCommand(
            MakeTakeOverMerchantCommand(static_cast<uint32_t>(own), static_cast<uint32_t>(merchant)));
}

void CMultiplayerScreen::StartGame() {
    ShowGameLoading();
    // The connection kind doubles as the game kind and is held to 1 or 2, so 0 becomes 1.
    g_GameSettings.gameKind = static_cast<uint8_t>(std::clamp(m_connectionKind, 1, 2));
    // A new world: the harbour forgets the berths of the last game (a loaded one did on loading).
    if (!IsLoadedGame()) g_HarbourScene.Reset();
    // This machine's merchant exists now: it takes the names its player entered.
    const int32_t own = GetLocalId();
    const uint16_t merchant = g_Session.localMerchantIndex;
    // A loaded game keeps the names of its save. The seat and the merchant index are checked
    // first, as either may be out of range.
    if (!IsLoadedGame() && own >= 0 && own < static_cast<int32_t>(LOBBY_SLOTS) &&
        merchant < g_World.merchantCount) {
        const LobbySlot& s = GetSlot(static_cast<uint32_t>(own));
        // The names are posted as commands in pieces rather than written into the merchant here,
        // the first name before the family name.
        std::vector<GameCommand> pieces;
        BuildNamePieces(CMD_FIRST_NAME_PIECE, merchant, s.firstName.c_str(), pieces);
        BuildNamePieces(CMD_FAMILY_NAME_PIECE, merchant, s.familyName.c_str(), pieces);
        for (const GameCommand& c : pieces)
            g_Session.SendCommand(c);
    }
    m_gameStarted = true;
}

// ---- drawing ----

void CMultiplayerScreen::DrawPlayerPanel(int32_t dest, int32_t ox, int32_t oy) {
    // All positions are relative to the screen's corner at ox, oy. The widgets' own coordinates do
    // not include it, so it is added to them as well.
    Band(dest, ox + 20, oy + 100, ox + 350, oy + 580, kPanelBand);
    DrawDescription(dest, ox, oy, nullptr);
    const uint32_t address = g_Session.GetIPAddress();
    if (address != 0) {
        // The lowest byte is printed first: 0x0100007F reads 127.0.0.1. The longest line has 28
        // characters and fits the buffer.
        char line[48];
        std::snprintf(line, sizeof line, "IP address:  %u.%u.%u.%u", address & 0xFF, (address >> 8) & 0xFF,
                      (address >> 16) & 0xFF, address >> 24);
        Text(dest, ox + 185, oy + 330, line, kPanelFont, RYN_TEXT_CENTRE, kWhite);
    }
    // The first-name box stands for the whole form: while it is hidden, no caption is drawn.
    if (!m_firstName.IsVisible()) return;
    Text(dest, ox + 185, oy + 365, "Your details", kHeadingFont, RYN_TEXT_CENTRE, kWhite);
    // The captions take their height from the widgets beside them, so they follow when a widget is
    // moved; 112 is their common right edge.
    Text(dest, ox + 112, m_firstName.GetY() + oy + 3, "First name", kPanelFont, RYN_TEXT_RIGHT, kWhite);
    Text(dest, ox + 112, m_familyName.GetY() + oy + 3, "Name", kPanelFont, RYN_TEXT_RIGHT, kWhite);
    Text(dest, ox + 112, m_male.GetY() + oy + 4, "Gender", kPanelFont, RYN_TEXT_RIGHT, kWhite);
    // The gender word stands in the gender row but is centred over the home town button: a button
    // at 120 with width 100 puts it at 170.
    Text(dest, ox + m_homeTownButton.GetX() + m_homeTownButton.GetWidth() / 2, m_male.GetY() + oy + 4,
         m_gender ? "male" : "female", kPanelFont, RYN_TEXT_CENTRE, kOrange);
    Text(dest, ox + 112, m_homeTownButton.GetY() + oy + 8, "Home town", kPanelFont, RYN_TEXT_RIGHT, kWhite);
}
