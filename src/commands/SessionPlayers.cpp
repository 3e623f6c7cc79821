// The people at the machines: hotseat turns, interruptions and their news, chat and lobby
// text pieces, and players leaving.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "commands/LobbyRoster.h"
#include "commands/Session.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "seabattle/BattleTable.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/TownMapInfo.h"
#include "world/ViewNotify.h"
#include "world/World.h"

namespace {
constexpr uint16_t kAiKindLeftPlayer = 0x8001;
constexpr uint32_t kChatPieceChars = 14;
// A line that never ends (a lost or hostile peer) must not grow without bound.
constexpr size_t kChatLineMax = 1024;
constexpr size_t kLobbyNamePieceChars = 12;
// The lobby state waits while the outgoing block is this full, so that it is not cut off.
constexpr uint32_t kLobbyAnnounceBacklog = 51;

std::string TownName(uint32_t town) {
    if (town >= g_World.townCount || town >= NAME_TOWN_SLOTS) return {};
    const char* name = g_NameLists.townNameOf[town];
    return name ? name : "";
}

std::string Format(const char* format, const std::string& a) {
    char line[256];
    std::snprintf(line, sizeof line, format, a.c_str());
    return line;
}

// A turn takes back the letter news of the player before.
constexpr uint32_t kTurnNewsTakenBack = 5;
constexpr uint32_t kShipTypes = 4;

const CShip* ShipOf(uint16_t index) {
    return g_FleetManager.GetShip(index);
}

std::string ShipName(const CShip* s) {
    return s ? std::string(s->name, strnlen(s->name, SHIP_NAME_SIZE)) : std::string();
}

// The ship lies in a town's harbour (not at sea, not under way to it).
bool LiesIn(const CShip& s, uint32_t town) {
    return s.currentTown == town && s.state < 4;
}

// Whether the merchant has a kontor in the town or one of his ships lies there: only then the
// town view is the place to show him.
bool HasFootholdIn(uint16_t merchant, uint32_t town) {
    if (merchant >= g_World.merchantCount) return false;
    if (g_World.GetOrCreateKontor(merchant, town, false)) return true;
    const uint32_t count = g_FleetManager.GetShipCount();
    uint32_t steps = 0;
    for (uint16_t i = g_World.merchants[merchant].firstShip; i < count && steps < count; ++steps) {
        const CShip* s = ShipOf(i);
        if (LiesIn(*s, town)) return true;
        i = s->nextOfOwner;
    }
    return false;
}

// The interruptions about a ship open the ship side menu on it.
bool OpensShipMenu(uint8_t kind) {
    return kind == 0 || (kind >= 3 && kind <= 8) || kind == 10 || kind == 11 || kind == 14 ||
           (kind >= 34 && kind <= 37);
}

bool IsTownPlace(uint16_t placeX, uint16_t placeY) {
    return placeX == 0 && placeY < g_World.townCount;
}

// The sea position of a town: where its ships lie.
bool TownSeaPosition(uint32_t town, int32_t& x, int32_t& y) {
    if (town >= g_World.townCount || town >= MAX_TOWNS) return false;
    const uint8_t letter = g_World.townLetters[town];
    if (letter >= TOWN_SLOTS) return false;
    x = townMapInfoTable[letter].approachX;
    y = townMapInfoTable[letter].approachY;
    return true;
}

void SleepMs(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
} // namespace

void CSession::RequestInterruption(uint16_t merchant, uint8_t flag, uint16_t placeX, uint16_t placeY,
                                   uint8_t kind, uint16_t parameter) {
    if (hotseatClock) {
        if (flag == 1) return;
        // The days stand still until every waiting player has had his turn.
        interruption = 1;
        // Letters of the clock step are then noticed for him.
        if (clockRunning) localMerchantIndex = merchant;
        timeMode = TIME_FLOW_NORMAL;
        clockRunning = 0;
        for (const InterruptionSlot& slot : interruptions)
            if (slot.merchant == merchant) return;
        for (InterruptionSlot& slot : interruptions) {
            if (slot.merchant >= INTERRUPTION_SLOTS) {
                slot.merchant = merchant;
                slot.placeX = placeX;
                slot.placeY = placeY;
                slot.kind = kind;
                slot.unused = 0;
                slot.parameter = parameter;
                return;
            }
        }
        return;
    }
    if (merchant == localMerchantIndex) PostInterruptionNews(kind, parameter);
    // A computer merchant's matter (his wedding, a debt, a battle) is no player's: it must
    // not end the player's fast time nor speak of another player in a game alone.
    if (merchant != localMerchantIndex && merchant < g_World.merchantCount &&
        g_World.merchants[merchant].aiKind != 0)
        return;
    if (flag == 0xFF || timeMode != TIME_FLOW_FAST) return;
    timeMode = TIME_FLOW_NORMAL;
    // Until the next clock step the host's speed keys leave the slowed time as it is.
    interruption = 1;
    if (merchant != localMerchantIndex) {
        PostNews("Interruption for another player.");
        return;
    }
    BringIntoView(merchant, placeX, placeY);
    if (OpensShipMenu(kind) && parameter < g_FleetManager.GetShipCount())
        ViewNotify().OpenShipMenu(parameter);
}

void CSession::BringIntoView(uint16_t merchant, uint16_t placeX, uint16_t placeY) const {
    CViewNotify& view = ViewNotify();
    int32_t x = placeX, y = placeY;
    if (IsTownPlace(placeX, placeY)) {
        // A town where he has nothing is shown on the chart, as is any town while the chart is up.
        if (HasFootholdIn(merchant, placeY) && !view.NavMapShown()) {
            view.ShowTownPlace(static_cast<uint8_t>(placeY), false);
            return;
        }
        if (!TownSeaPosition(placeY, x, y)) return;
    }
    view.ShowSeaPosition(x, y);
}

bool CSession::ServeNextInterruption() {
    if (!(flags & SESSION_HOTSEAT)) return false;
    if (localMerchantIndex < g_World.merchantCount) {
        // His turn counts as served: his own turn event waits a day from now.
        g_EventQueue.TouchHotseatPlayer(localMerchantIndex);
        for (InterruptionSlot& slot : interruptions)
            if (slot.merchant == localMerchantIndex) slot = InterruptionSlot{};
    }
    for (InterruptionSlot& slot : interruptions) {
        if (slot.merchant < g_World.merchantCount && g_World.merchants[slot.merchant].aiKind == 0) {
            SwitchToPlayer(slot.merchant, slot.placeX, slot.placeY);
            PostInterruptionNews(slot.kind, slot.parameter);
            return true;
        }
        slot = InterruptionSlot{};
    }
    timeMode = TIME_FLOW_FAST;
    clockRunning = 1;
    interruption = 0;
    g_FleetManager.AfterTimeStep();
    return false;
}

void CSession::SwitchToPlayer(uint16_t merchant, uint16_t placeX, uint16_t placeY) {
    clockRunning = 0;
    timeMode = TIME_FLOW_NORMAL;
    localMerchantIndex = merchant;
    CViewNotify& view = ViewNotify();
    if (!view.PlayerViewsExist()) return;
    g_FleetManager.AfterTimeStep();
    view.RemoveNewestNews(kTurnNewsTakenBack);
    g_FleetManager.CountMerchantFleet(static_cast<uint8_t>(merchant));
    view.KontorTownsChanged();
    if (IsTownPlace(placeX, placeY))
        view.ShowTownPlace(static_cast<uint8_t>(placeY), true);
    else
        view.ShowSeaPosition(placeX, placeY);
    const std::string line = FormatNextPlayerLine(merchant);
    if (!line.empty()) view.ShowPlayerText(("\\c\\f0_\nnext player\n\n\\f1_" + line).c_str());
    // The letters that came while he was away are announced now, where a view can show them.
    if (view.LetterNoticesShown()) g_MessageQueue.ShowUnreadNotices(merchant);
}

std::string CSession::FormatNextPlayerLine(uint16_t merchant) const {
    CMerchant* m = g_World.GetMerchant(merchant);
    if (!m) return {};
    char line[256];
    std::snprintf(line, sizeof line, "%s %s %s %s %s from %s is next.", "The", m->GetRankAdjective(),
                  m->GetCareerTitle(), g_NameLists.GetFirstName(m->firstName),
                  g_NameLists.GetFamilyName(m->familyName), TownName(m->homeTown).c_str());
    return line;
}

std::string CSession::FormatInterruptionNews(uint8_t kind, uint16_t parameter) const {
    if (OpensShipMenu(kind) || kind == 40) return FormatShipNews(kind, parameter);
    switch (kind) {
    case 1:
        return TownName(parameter).empty()
                   ? ""
                   : Format("Tomorrow there will be an auction in %s.", TownName(parameter));
    case 13:
        return TownName(parameter).empty() ? "" : Format("Hanse Day in %s", TownName(parameter));
    case 21:
        return TownName(parameter).empty()
                   ? ""
                   : Format("Some of your goods have been impounded in %s.", TownName(parameter));
    case 27:
        return TownName(parameter).empty()
                   ? ""
                   : Format("You have been accused of a crime in %s.", TownName(parameter));
    case 28:
        return TownName(parameter).empty()
                   ? ""
                   : Format("Your sentence is being announced in %s.", TownName(parameter));
    case 32:
        return TownName(parameter).empty()
                   ? ""
                   : Format("A meeting of the town council is taking place in %s.", TownName(parameter));
    case 33:
        return TownName(parameter).empty()
                   ? ""
                   : Format("%s has disobeyed the orders of the Hanseatic League.", TownName(parameter));
    case 9:
        return "It's your Birthday today! Many Happy Returns!";
    case 12:
        return "The predetermined playing time has elapsed.";
    case 16:
        return "Increase in social standing";
    case 18:
        return "A message has been received.";
    case 25:
        return "Starvation in your hometown";
    case 22:
        return Format("Your ship %s has sunk.", g_NameLists.GetShipName(parameter));
    case 29:
        if (parameter < 2) return "On an expedition one of your ships has sunk.";
        {
            char line[96];
            std::snprintf(line, sizeof line, "%u of your ships have been sunk whilst on expedition.",
                          static_cast<unsigned>(parameter));
            return line;
        }
    case 41: {
        const uint32_t towns = g_World.townCount;
        if (towns == 0) return {};
        char line[256];
        std::snprintf(line, sizeof line, "Your land transport from %s has reached %s.",
                      TownName((parameter / 256u) % towns).c_str(),
                      TownName((parameter % 256u) % towns).c_str());
        return line;
    }
    case 42:
        if (!(flags & SESSION_HOTSEAT) || g_World.townCount == 0) return {};
        return Format("The Hanseatic League is blockading %s", TownName(parameter % g_World.townCount));
    default:
        return {};
    }
}

std::string CSession::FormatShipNews(uint8_t kind, uint16_t parameter) const {
    const CShip* s = ShipOf(parameter);
    // An unknown ship leaves the expedition's line without a name; the others give no line.
    if (kind == 4) return Format("Convoy %s returns from an expedition.", ShipName(s));
    if (!s) return {};
    const std::string name = ShipName(s);
    char line[256];
    switch (kind) {
    case 0:
        return Format("The %s's captain interrupts his trade journey.", name);
    case 3:
        if (s->currentTown >= g_World.townCount) return Format("Convoy %s reaches its destination.", name);
        std::snprintf(line, sizeof line, "%s %s has docked in %s.", "the convoy", name.c_str(),
                      TownName(s->currentTown).c_str());
        return line;
    case 5: {
        static const char* const kTypeNames[kShipTypes] = {"The snaikka", "The crayer", "The cog",
                                                           "The hulk"};
        std::snprintf(line, sizeof line, "%s %s has docked in %s.",
                      s->type < kShipTypes ? kTypeNames[s->type] : "", name.c_str(),
                      TownName(s->destinationTown).c_str());
        return line;
    }
    case 6:
        return Format("Launch in %s", TownName(s->currentTown));
    case 7:
        return Format("Repairs completed in %s", TownName(s->currentTown));
    case 10:
        return Format("Ship improvements completed in %s.", TownName(s->currentTown));
    case 8:
        return Format("The %s has reached its destination.", name);
    case 11:
        return Format("The %s is being attacked.", name);
    case 14:
        return Format("The %s is attacking.", name);
    case 34:
        return Format("%s's trade route is interrupted", name);
    case 35:
        return Format("%s's trade route: ship condition too poor", name);
    case 36:
    case 37:
        return Format("%s's trade route: no destination specified", name);
    case 40:
        return Format("%s's trade route: crew number too low", name);
    default:
        return {};
    }
}

void CSession::PostInterruptionNews(uint8_t kind, uint16_t parameter) {
    PostNews(FormatInterruptionNews(kind, parameter));
}

void CSession::SendLobbyText(const char* text, uint32_t playerId) {
    if (playerId >= SESSION_PLACES) playerId = static_cast<uint32_t>(localPlayerId);
    const size_t length = text ? std::strlen(text) : 0;
    // The piece number is a byte: a text of more than 255 pieces is cut there.
    const size_t pieces = std::min<size_t>(length / kChatPieceChars + 1, 256);
    for (size_t p = 0; p < pieces; ++p) {
        char chars[kChatPieceChars + 1] = {};
        const size_t at = p * kChatPieceChars;
        if (at < length) std::memcpy(chars, text + at, std::min<size_t>(kChatPieceChars, length - at));
        SendCommand(
            MakeLobbyTextPieceCommand(static_cast<uint8_t>(playerId), static_cast<uint8_t>(p), chars));
    }
}

void CSession::AnnounceLobbyState() {
    const CLobbyRoster& roster = g_LobbyRoster;
    if (flags & SESSION_HOTSEAT) return;
    // Only a worker empties the outgoing block; without one there is nothing to wait for.
    auto waitForRoom = [this] {
        while (HasWorker() && OutgoingCount() > kLobbyAnnounceBacklog)
            SleepMs(10);
    };
    if (localPlayerId == 0) {
        waitForRoom();
        SendCommand(MakeLobbySlotsCommand(roster.GetSlotMask(), 0));
    }
    const int32_t own = roster.GetLocalId();
    if (own < 0 || own >= static_cast<int32_t>(LOBBY_SLOTS)) return;
    const LobbySlot& slot = roster.GetSlot(static_cast<uint32_t>(own));
    // A player who has not entered his details yet has nothing to show the others.
    if (!slot.filled) return;
    if (roster.IsLoadedGame()) {
        waitForRoom();
        SendCommand(
            MakeTakeOverMerchantCommand(static_cast<uint32_t>(own), static_cast<uint32_t>(slot.merchant)));
    }
    // Byte 5: the home town in the low seven bits, the gender in bit 7; byte 6 ready.
    const uint8_t choice = static_cast<uint8_t>((slot.homeTown & 0x7F) | (slot.gender ? 0x80 : 0));
    const std::string& name = slot.displayName;
    const size_t length = std::min(name.size(), LOBBY_NAME_MAX);
    for (size_t offset = 0; offset <= length; offset += kLobbyNamePieceChars) {
        char chars[kLobbyNamePieceChars + 1] = {};
        if (offset < length)
            std::memcpy(chars, name.data() + offset, std::min(kLobbyNamePieceChars, length - offset));
        waitForRoom();
        SendCommand(MakeLobbyEntryPieceCommand(static_cast<uint8_t>(own), choice, slot.ready,
                                               static_cast<uint8_t>(offset), chars));
    }
}

void CSession::AppendChatPiece(const uint8_t piece[16]) {
    const uint8_t playerId = piece[0];
    if (playerId >= SESSION_PLACES) return;
    std::string& line = chatLines[playerId];
    if (line.empty() && piece[1] < g_World.merchantCount) {
        const CMerchant& m = g_World.merchants[piece[1]];
        line = std::string("<") + g_NameLists.GetFirstName(m.firstName) + " " +
               g_NameLists.GetFamilyName(m.familyName) + ">: ";
    }
    for (uint32_t i = 0; i < kChatPieceChars; ++i) {
        const char c = static_cast<char>(piece[2 + i]);
        if (c == '\0') {
            PostNews(line);
            line.clear();
            return;
        }
        if (line.size() < kChatLineMax) line.push_back(c);
    }
}

void CSession::LeaveGame() {
    if (!IsNetworked()) return;
    // The computer fights on a battle the player was watching.
    g_BattleTable.LeaveShownBattle();
    SendCommand(MakePlayerLeavesMessage(static_cast<uint32_t>(localPlayerId), localMerchantIndex, 0));
    // Gives the worker the time to send the message before the session ends.
    SleepMs(500);
}

void CSession::AnnouncePlayerLeft(uint32_t playerId, uint16_t merchant) {
    CMerchant* m = g_World.GetMerchant(merchant);
    if (!m || merchant >= g_World.merchantCount) return;
    // The computer plays him on.
    m->aiKind = kAiKindLeftPlayer;
    const char* first = g_NameLists.GetFirstName(m->firstName);
    const char* family = g_NameLists.GetFamilyName(m->familyName);
    char line[256];
    std::snprintf(line, sizeof line, "%s %s %s from %s has left the game.", m->GetCareerTitle(), first,
                  family, TownName(m->homeTown).c_str());
    PostNews(line);
    if (playerId == 0) {
        std::snprintf(line, sizeof line, "The server (%s %s) has ended the game.", first, family);
        PostNews(line);
    }
}

void CSession::MarkKontorTowns(uint8_t* marks, uint32_t count) const {
    if (!marks) return;
    std::fill(marks, marks + count, uint8_t{0});
    const CWorld& w = g_World;
    if (localMerchantIndex >= w.merchantCount) return;
    const CMerchant& m = w.merchants[localMerchantIndex];
    uint32_t steps = 0;
    for (uint32_t k = m.kontorHead; k < w.kontorCapacity && steps < w.kontorCapacity; ++steps) {
        const CKontor& kontor = w.kontors[k];
        if (kontor.town < count) marks[kontor.town] = 1;
        k = kontor.nextOfMerchant;
    }
}
