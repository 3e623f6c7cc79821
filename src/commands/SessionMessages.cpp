// The session messages (types 193..212): the commands the lockstep loop handles itself.
#include <cstdio>
#include <utility>

#include "commands/LobbyRoster.h"
#include "commands/MapDefinition.h"
#include "commands/NewGameSetup.h"
#include "commands/SaveGame.h"
#include "commands/Session.h"
#include "commands/handlers/SetupCommands.h"
#include "fleet/FleetManager.h"
#include "seabattle/BattleTable.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/ViewNotify.h"
#include "world/World.h"

namespace {
constexpr uint32_t kLongestClockStep = DAYS_PER_YEAR * TICKS_PER_DAY;

std::string MerchantName(uint32_t merchant) {
    CMerchant* m = g_World.GetMerchant(merchant);
    if (!m) return " ";
    return std::string(g_NameLists.GetFirstName(m->firstName)) + " " +
           g_NameLists.GetFamilyName(m->familyName);
}
} // namespace

void CSession::HandleSessionMessage(GameCommand& command) {
    const uint32_t a = command.params[0];
    const uint32_t b = command.params[1];
    const uint32_t c = command.params[2];
    const uint32_t d = command.params[3];
    switch (command.type) {
    case MSG_START_HOTSEAT: {
        clockRunning = 1;
        timeMode = TIME_FLOW_FAST;
        hotseatClock = 1;
        flags &= ~(SESSION_SINGLE | SESSION_NETWORKED);
        flags |= SESSION_HOTSEAT;
        MarkRunning(m_now);
        StartHotseatEvents();
        localMerchantIndex = SESSION_MERCHANT_NONE;
        for (uint32_t i = g_World.merchantCount; i-- > 0;) {
            if (g_World.merchants[i].aiKind == 0) {
                localMerchantIndex = static_cast<uint16_t>(i);
                break;
            }
        }
        g_FleetManager.AfterTimeStep();
        g_BattleTable.ShowPlayerBattle(static_cast<uint8_t>(localMerchantIndex));
        break;
    }
    case MSG_SAVE:
        HandleSave(command);
        break;
    case MSG_CLOCK: {
        // An interruption of another game lasts the clock step it came in; a hotseat game's
        // until the turns are over.
        if (!(flags & SESSION_HOTSEAT)) interruption = 0;
        clockStep = 1;
        // The driver asks for at most a day, a new game's set-up for its lead days; a target
        // beyond a year would stall every machine for minutes in one step.
        uint32_t target = b;
        if (b > g_World.tick && b - g_World.tick > kLongestClockStep)
            target = g_World.tick + kLongestClockStep;
        g_World.AdvanceToTick(target, c);
        clockStep = 0;
        // What the player's ships see is drawn on his charts after every step, not only when a
        // hotseat turn changes hands: a pirate is shown, named and attacked only once sighted.
        g_FleetManager.AfterTimeStep();
        if (flags & SESSION_HOTSEAT) {
            const uint16_t previous = localMerchantIndex;
            localMerchantIndex = SESSION_MERCHANT_NONE;
            if (!ServeNextInterruption()) localMerchantIndex = previous;
        }
        clockPending = 0;
        break;
    }
    case MSG_TRANSFER_CREDIT:
        if (localPlayerId == 0 && a < SESSION_PLACES) AddTransferCredit(a, 4);
        break;
    case MSG_START_RUNNING:
        EndJoiningPhase();
        if (IsNetworked()) ViewNotify().NetworkGameStarted();
        MarkRunning(m_now);
        // A loaded game may hold a battle the player was steering: it comes back on screen.
        g_BattleTable.ShowPlayerBattle(static_cast<uint8_t>(localMerchantIndex));
        break;
    case MSG_PLAYER_LEAVES:
        if (a < SESSION_PLACES && b < g_World.merchantCount) AnnouncePlayerLeft(a, static_cast<uint16_t>(b));
        if (localPlayerId == 0)
            ClosePlace(a, c == 1);
        else if (localPlayerId > 0 && static_cast<uint32_t>(localPlayerId) == a)
            Disconnect();
        break;
    case MSG_TIME_FLOW:
        HandleTimeFlow(command);
        break;
    case MSG_SPEED_STEP:
        HandleSpeedStep(a);
        break;
    case MSG_CLOCK_OFF:
        clockRunning = 0;
        break;
    case MSG_CHAT_PIECE: {
        uint8_t piece[16];
        for (uint32_t i = 0; i < 16; ++i)
            piece[i] = command.GetByte(4 + i);
        AppendChatPiece(piece);
        break;
    }
    case MSG_JOIN_ANSWER:
        // A refused player ends its network session; the lobby shows why.
        if (localPlayerId > 0 && static_cast<uint32_t>(localPlayerId) == a) {
            Disconnect();
            ViewNotify().LobbyLeft(b == 0   ? kCodeOtherVersion
                                   : b == 1 ? kCodeNoFreePlace
                                            : kCodeWrongPassword);
        }
        break;
    case MSG_MAP_ENTRY:
        HandleMapEntry(command);
        break;
    case MSG_TOWN_NAME_PIECE:
        HandleTownNamePiece(command);
        break;
    case MSG_INFO_REQUEST:
        SendCommand(
            MakeInfoLineMessage(static_cast<uint32_t>(localPlayerId), GetIPAddress(), localMerchantIndex, a));
        break;
    case MSG_INFO_LINE:
        if (localPlayerId >= 0 && static_cast<uint32_t>(localPlayerId) == d) {
            char line[160];
            std::snprintf(line, sizeof line, "%s: %s, ID: %d, IP: %d.%d.%d.%d", "Active players",
                          MerchantName(c).c_str(), static_cast<int32_t>(a), static_cast<int>(b & 0xFF),
                          static_cast<int>((b >> 8) & 0xFF), static_cast<int>((b >> 16) & 0xFF),
                          static_cast<int>(b >> 24));
            PostNews(line);
        }
        break;
    case MSG_CONNECTION_BROKEN: {
        char line[80];
        std::snprintf(line, sizeof line, "Network connection to player %d has been broken",
                      static_cast<int32_t>(a));
        PostNews(line);
        // A player who owed his merchant is gone: the others need not wait for him.
        StartNetworkGameWhenReady();
        break;
    }
    case MSG_SYNC_CHECK:
        if (localPlayerId == 0) HandleSyncCheck(command);
        break;
    case MSG_ANNOUNCE:
        AnnounceLobbyState();
        break;
    default:
        // 206 and 207 are the transport's; nothing to do here.
        break;
    }
}

void CSession::HandleSave(const GameCommand& command) {
    const int32_t playerId = static_cast<int32_t>(command.params[0]);
    // A save for a player is carried out by that machine, or by every machine while they all save.
    if (playerId >= 0 && !saveOnEveryMachine && playerId != localPlayerId) return;
    char name[SAVE_NAME_MAX + 1];
    GetSaveMessageName(command, name);
    if (!IsValidSaveName(name)) {
        // The name arrives from other machines too: a bad one must never reach the file system.
        std::fprintf(stderr, "Save refused: \"%s\" is not a valid save name\n", name);
        nextAutosaveTime = m_now + GetAutosaveInterval();
        return;
    }
    // An automatic save while autosave is not allowed is tried again after a minute.
    if (playerId < 0 && !autosaveAllowed) {
        nextAutosaveTime = m_now + 60000u;
        return;
    }
    const ClockSpeeds speeds{normalMsPerTick, fastMsPerTick, savedNormalMsPerTick};
    if (playerId < 0 && autosaveInBackground) {
        // Only the images are taken here, between ticks; packing and writing go on beside the game.
        SaveSnapshot snapshot;
        m_saveWriter.TakeBuffers(snapshot);
        if (TakeSaveSnapshot(name, speeds, snapshot))
            m_saveWriter.Write(name, std::move(snapshot));
        else
            NotifyFailedSaves({name});
        nextAutosaveTime = m_now + GetAutosaveInterval();
        return;
    }
    // A save asked for lands after any automatic one still being written, in that order.
    FinishSaves();
    if (!WriteSaveGame(name, speeds)) {
        std::fprintf(stderr, "The game could not be saved as \"%s\"\n", name);
        ViewNotify().SaveFailed(name);
    } else if (playerId >= 0 && playerId == localPlayerId) {
        ViewNotify().GameSaved(name);
    }
    // A failed save is not retried early.
    nextAutosaveTime = m_now + GetAutosaveInterval();
}

void CSession::NotifyFailedSaves(const std::vector<std::string>& failed) {
    for (const std::string& name : failed) {
        std::fprintf(stderr, "The game could not be saved as \"%s\"\n", name.c_str());
        ViewNotify().SaveFailed(name.c_str());
    }
}

void CSession::FinishSaves() {
    std::vector<std::string> failed;
    m_saveWriter.Finish(failed);
    NotifyFailedSaves(failed);
}

void CSession::HandleTimeFlow(const GameCommand& command) {
    if (flags & SESSION_HOTSEAT) {
        clockRunning = 0;
        timeMode = TIME_FLOW_NORMAL;
        return;
    }
    clockRunning = 1;
    const uint32_t normal = command.params[0];
    const uint32_t fast = command.params[1];
    const uint32_t mode = command.params[2];
    const uint32_t autosave = command.params[3];
    if (normal != TIME_FLOW_KEEP) {
        if (normal <= MS_PER_TICK_SLOWEST)
            savedNormalMsPerTick = normal;
        else if (normalMsPerTick <= MS_PER_TICK_SLOWEST)
            savedNormalMsPerTick = normalMsPerTick;
        normalMsPerTick = normal;
    }
    if (fast != TIME_FLOW_KEEP) fastMsPerTick = fast;
    if (mode != TIME_FLOW_KEEP) {
        if (mode != timeMode) lastClockTime = m_now;
        timeMode = mode;
    }
    if (autosave != TIME_FLOW_KEEP) autosaveAllowed = autosave;
}

void CSession::HandleSpeedStep(uint32_t step) {
    if (flags & SESSION_HOTSEAT) return;
    if (step == SPEED_TOGGLE) step = normalMsPerTick > MS_PER_TICK_SLOWEST ? SPEED_RESUME : SPEED_STOP;
    switch (step) {
    case SPEED_FASTER:
        for (uint32_t ms : g_SpeedMsPerTick) {
            if (ms < normalMsPerTick) {
                normalMsPerTick = savedNormalMsPerTick = ms;
                break;
            }
        }
        break;
    case SPEED_SLOWER: {
        // 30, 60, 90 and 120 seconds a day, tried in that order.
        static const uint32_t kSlower[] = {g_SpeedMsPerTick[3], g_SpeedMsPerTick[2], g_SpeedMsPerTick[1],
                                           g_SpeedMsPerTick[0]};
        for (uint32_t ms : kSlower) {
            if (ms > normalMsPerTick) {
                normalMsPerTick = savedNormalMsPerTick = ms;
                return;
            }
        }
        if (normalMsPerTick == MS_PER_TICK_SLOWEST) {
            savedNormalMsPerTick = MS_PER_TICK_SLOWEST;
            normalMsPerTick = MS_PER_TICK_STOPPED;
        }
        break;
    }
    case SPEED_STOP:
        if (normalMsPerTick <= MS_PER_TICK_SLOWEST) savedNormalMsPerTick = normalMsPerTick;
        normalMsPerTick = MS_PER_TICK_STOPPED;
        break;
    case SPEED_RESUME:
        normalMsPerTick = savedNormalMsPerTick;
        break;
    default:
        break;
    }
}

void CSession::HandleMapEntry(const GameCommand& command) {
    const uint32_t count = command.params[0];
    const uint32_t b = command.params[1];
    CMapDefinition* map = GetOrCreateMapDefinition();
    if (!map) {
        flags = 0;
        return;
    }
    if (count > MAP_SLOTS) return;
    map->count = count;
    const uint32_t slot = b & 0xFF;
    if (slot >= MAP_SLOTS) return;
    map->townRecord[slot] = static_cast<uint8_t>(b >> 8);
    map->group[slot] = static_cast<uint8_t>(b >> 16);
    map->flags[slot] = static_cast<uint8_t>(b >> 24);
    map->productionA[slot] = command.params[2];
    map->productionB[slot] = command.params[3];
    if (slot + 1 == count) {
        g_LobbyRoster.SetGameDataComplete(true);
        ViewNotify().LobbyRosterChanged();
    }
}

void CSession::HandleTownNamePiece(const GameCommand& command) {
    const int8_t town = static_cast<int8_t>(command.GetByte(4));
    if (town < 0 || static_cast<uint32_t>(town) >= MAP_SLOTS) {
        g_LobbyRoster.SetGameDataComplete(true);
        ViewNotify().LobbyRosterChanged();
        return;
    }
    CMapDefinition* map = GetOrCreateMapDefinition();
    if (!map) return;
    std::string& name = map->names[static_cast<uint32_t>(town)];
    if (command.GetByte(5) == 0) name.clear();
    for (uint32_t i = 6; i < 20; ++i) {
        const uint8_t ch = command.GetByte(i);
        if (ch == 0) break;
        // A name from another machine is plain text: no control characters.
        if (ch >= 0x20 && name.size() < 64) name.push_back(static_cast<char>(ch));
    }
}

void CSession::HandleSyncCheck(const GameCommand& command) {
    // The stamp is the tick's low 16 bits and wraps every 256 days. Checks come a day apart and
    // reports arrive within days of their check, so the signed distance between two stamps
    // tells the later check across a wrap as well.
    const int16_t ahead = static_cast<int16_t>(static_cast<uint16_t>(command.params[1]) -
                                               static_cast<uint16_t>(syncReference.params[1]));
    if (!syncReferenceHeld || ahead > 0) {
        for (uint32_t i = 0; i < 4; ++i)
            syncReference.params[i] = command.params[i];
        syncReferenceHeld = 1;
        syncMismatchReported = 0;
        return;
    }
    if (ahead < 0 || syncMismatchReported) return;
    bool same = true;
    for (uint32_t i = 0; i < 4; ++i)
        same = same && syncReference.params[i] == command.params[i];
    if (same) return;
    // One notice for a check: the other reports of it are not compared again, and the next
    // check is compared with its own first report.
    syncMismatchReported = 1;
    if ((flags & SESSION_RUNNING) && OutgoingCount() < BLOCK_COMMANDS)
        SendCommand(MakeSaveMessage(-1, "NETZWERK"));
    if (OutgoingCount() < BLOCK_COMMANDS) SendCommand(MakeSyncFailureCommand());
}
