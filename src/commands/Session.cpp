#include "commands/Session.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "2DLib/IniCache.h"
#include "commands/StatHistory.h"
#include "commands/handlers/RouteEditSubmission.h"
#include "commands/handlers/SetupCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetManager.h"
#include "seabattle/BattleTable.h"
#include "world/ExplorationMask.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"

const uint32_t g_SpeedMsPerTick[SPEED_STEP_COUNT] = {468, 351, 234, 117, 78};

namespace {
constexpr uint32_t kAutosaveRetryMs = 60000;
constexpr uint32_t kMinuteMs = 60000;

void SleepMs(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
} // namespace

bool IsValidSaveName(const char* name) {
    if (!name || name[0] == '\0') return false;
    const size_t n = std::strlen(name);
    if (n > SAVE_NAME_MAX) return false;
    if (std::strstr(name, "..")) return false;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}

CSession::CSession() {
    // A fresh session is a local game's host until a network session starts.
    localPlayerId = 0;
}

void CSession::Reset() {
    FinishSaves();
    {
        std::lock_guard<std::mutex> lock(outgoingLock);
        outgoing.FreeChain();
        outgoing.Init();
        outgoing.stamp = 0;
    }
    {
        std::lock_guard<std::mutex> lock(currentLock);
        current.Init();
        current.stamp = 0;
    }
    Shutdown();
    localPlayerId = 0;
    lanSearchCount = 0;
    joinAddress = joinPort = 0;
    lastSearchTime = joinError = 0;
    password.clear();

    normalMsPerTick = MS_PER_TICK_DEFAULT;
    fastMsPerTick = MS_PER_TICK_FAST;
    savedNormalMsPerTick = MS_PER_TICK_DEFAULT;
    for (std::string& line : chatLines)
        line.clear();
    syncReference = GameCommand{};
    syncReferenceHeld = 0;
    syncMismatchReported = 0;
    syncReportedAtTickHeld = 0;
    clockRunning = 0;
    clockStep = 1;
    autosaveAllowed = 1;
    saveOnEveryMachine = 1;
    localMerchantIndex = SESSION_MERCHANT_NONE;
    hotseatClock = 0;
    timeMode = TIME_FLOW_NORMAL;
    lastClockTime = 0;
    clockPending = 0;
    nextAutosaveTime = 0xFFFFFFFFu;
    autosaveInterval = 0;
    for (InterruptionSlot& slot : interruptions)
        slot = InterruptionSlot{};
    interruption = 0;
    m_now = 0;
    m_news.clear();
}

void CSession::ResetGameState() {
    // A save of the game before is written out before anything of it is cleared.
    FinishSaves();
    pendingRouteEdit = PendingRouteEdit{};
    localMerchantIndex = SESSION_MERCHANT_NONE;
    clockRunning = 0;
    hotseatClock = 0;
    for (InterruptionSlot& slot : interruptions)
        slot = InterruptionSlot{};
    interruption = 0;
    normalMsPerTick = MS_PER_TICK_SLOWEST;
    savedNormalMsPerTick = MS_PER_TICK_SLOWEST;
    // Nothing of the game played before may reach the next one, new or loaded.
    g_StatHistory.Clear();
    ResetWorldRecords(0);
    g_SharedExploration.Clear();
    g_FleetManager.Reset();
    g_MessageQueue.Clear();
    g_RouteStore.Free();
    g_EventQueue.Clear();
    Disconnect();
    {
        std::lock_guard<std::mutex> lock(outgoingLock);
        outgoing.FreeChain();
        outgoing.Init();
    }
    {
        std::lock_guard<std::mutex> lock(currentLock);
        current.Init();
    }
    receiveQueue.Clear();
    dispatchQueue.Clear();
    // Towns renamed by the last game's map get their names back.
    g_NameLists.LoadAll();
    for (std::string& line : chatLines)
        line.clear();
    for (uint32_t& word : syncReference.params)
        word = 0;
    syncReferenceHeld = 0;
    syncMismatchReported = 0;
    syncReportedAtTickHeld = 0;
    // The blocks were emptied, so a clock command marked as pending will never arrive.
    clockPending = 0;
    g_BattleTable.Reset();
}

uint32_t CSession::OutgoingCount() {
    std::lock_guard<std::mutex> lock(outgoingLock);
    return outgoing.count;
}

uint32_t CSession::GetBlockBudgetLeft() {
    const uint32_t queued = OutgoingCount();
    return queued < BLOCK_COMMANDS ? BLOCK_COMMANDS - queued : 0;
}

bool CSession::SendCommand(const GameCommand& command) {
    // With a worker draining the block, a full block waits for it; the worker itself must
    // never wait for itself, so its own posts go down the overflow chain.
    if (IsNetworked() && HasWorker() && !IsWorkerThread()) {
        while (OutgoingCount() >= BLOCK_COMMANDS && HasWorker())
            SleepMs(1);
    }
    bool kept;
    {
        std::lock_guard<std::mutex> lock(outgoingLock);
        kept = outgoing.Append(command);
    }
    if (!kept) std::fprintf(stderr, "Out of memory: game command %u could not be posted\n", command.type);
    return kept;
}

void CSession::RunLockstep(uint32_t now) {
    m_now = now;
    if (m_saveWriter.Busy()) {
        std::vector<std::string> failed;
        m_saveWriter.Poll(failed);
        NotifyFailedSaves(failed);
    }
    tickStamp = g_World.tick;
    // What arrived for a joining client is loaded before any command behind it runs.
    if (IsNetworked() && localPlayerId != 0) TakeReceivedData();
    if (localPlayerId == 0) DriveClock(now);

    {
        std::lock_guard<std::mutex> currentGuard(currentLock);
        if (!IsNetworked()) {
            // The current block is empty after every step, so the whole first outgoing block fits.
            std::lock_guard<std::mutex> outgoingGuard(outgoingLock);
            current.MergeFrom(outgoing);
            outgoing.Advance();
        }
        for (uint32_t i = 0; i < current.count && i < BLOCK_COMMANDS; ++i) {
            GameCommand command = current.commands[i];
            if (command.type <= CMD_LAST_GAME_COMMAND)
                command.Execute();
            else if (command.type <= CMD_LAST_SESSION_MESSAGE)
                HandleSessionMessage(command);
        }
        current.count = 0;
    }
    if (pendingRouteEdit.IsPending()) SubmitRouteEdit(pendingRouteEdit, *this);
}

void CSession::DriveClock(uint32_t now) {
    m_now = now;
    if (hotseatClock != 0 && OutgoingCount() < BLOCK_COMMANDS) g_BattleTable.RunBattleClock();
    if (!clockRunning) return;
    const uint32_t tick = g_World.tick;
    if (hotseatClock == 1) {
        if (!clockPending && OutgoingCount() < BLOCK_COMMANDS) {
            SendCommand(MakeClockMessage(tick, tick + TICKS_PER_DAY, 1));
            clockPending = 1;
        }
        PostAutosave(now);
        return;
    }
    if (!clockPending) {
        const uint32_t elapsed = now > lastClockTime ? now - lastClockTime : 0;
        uint32_t perTick;
        uint32_t cap;
        if (timeMode == TIME_FLOW_NORMAL) {
            perTick = normalMsPerTick;
            cap = MAX_TICKS_NORMAL;
        } else if (timeMode == TIME_FLOW_FAST) {
            perTick = fastMsPerTick;
            cap = MAX_TICKS_FAST;
        } else {
            perTick = MS_PER_TICK_BATTLE;
            cap = 1;
        }
        // A speed of 0 ms (possible from a time-flow message) would divide by zero.
        perTick = std::max<uint32_t>(perTick, 1);
        const uint32_t ticks = std::min(elapsed / perTick, cap);
        // Only the remainder of the division is kept; time beyond the cap is dropped.
        lastClockTime = now - elapsed % perTick;
        if (ticks > 0 && OutgoingCount() < BLOCK_COMMANDS - 1) {
            SendCommand(MakeClockMessage(tick, tick + ticks, 0));
            clockPending = 1;
        }
        PostAutosave(now);
    }
    if (OutgoingCount() < BLOCK_COMMANDS) g_BattleTable.RunBattleClock();
}

void CSession::PostAutosave(uint32_t now) {
    if (nextAutosaveTime < now && OutgoingCount() < BLOCK_COMMANDS && (flags & SESSION_RUNNING) &&
        timeMode != TIME_FLOW_BATTLE) {
        SendCommand(MakeSaveMessage(-1, "AUTO"));
        nextAutosaveTime = now + GetAutosaveInterval();
    }
}

void CSession::MarkRunning(uint32_t now) {
    flags |= SESSION_RUNNING;
    nextAutosaveTime = now + GetAutosaveInterval();
    // The first automatic save's image goes into a buffer made ready beside the game; a quarter
    // more than today's game for what it grows by then.
    const size_t bytes = GetGameStateSize();
    m_saveWriter.Prepare(bytes + bytes / 4);
}

uint32_t CSession::GetAutosaveInterval() {
    if (autosaveInterval == 0) {
        int32_t minutes = g_IniCache.GetInt("TIME_BETWEEN_SAVES", "minutes", 15, "./scripts.ini");
        minutes = std::clamp<int32_t>(minutes, 2, 10080);
        autosaveInterval = static_cast<uint32_t>(minutes) * kMinuteMs;
    }
    return autosaveInterval;
}

void CSession::SetAutosaveInterval(uint32_t option) {
    static const uint32_t kMinutes[] = {7 * 24 * 60, 3, 5, 10, 15};
    autosaveInterval = (option < 5 ? kMinutes[option] : 30) * kMinuteMs;
}

std::vector<std::string> CSession::TakeNews() {
    std::vector<std::string> lines;
    lines.swap(m_news);
    return lines;
}

void CSession::PostNews(std::string line) {
    if (line.empty()) return;
    // A line may open with a name that is written small inside a sentence ("shopkeeper ...").
    line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
    // The in-game screen takes the lines every frame; without it only the newest are kept.
    if (m_news.size() >= SESSION_NEWS_KEPT) m_news.erase(m_news.begin());
    m_news.push_back(std::move(line));
}
