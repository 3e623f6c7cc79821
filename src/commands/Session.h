#pragma once
// The one game session: the game kind, the command blocks, the lockstep step that executes
// the posted commands in the same order on every machine, the clock driver that turns real
// time into clock commands, autosave, hotseat turns, interruptions and chat.
//
// Time comes in from the caller: the in-game screen passes the frame clock's running count
// (frameTotal) to RunLockstep, and nothing here reads a clock of its own.
#include <cstdint>
#include <string>
#include <vector>

#include "commands/GameCommand.h"
#include "commands/SaveWriter.h"
#include "commands/Transport.h"
#include "commands/handlers/RouteEditSubmission.h"

// Speed table: ms per tick for 120, 90, 60, 30 and 20 seconds a day, and the stop value.
constexpr uint32_t SPEED_STEP_COUNT = 5;
extern const uint32_t g_SpeedMsPerTick[SPEED_STEP_COUNT];
constexpr uint32_t MS_PER_TICK_SLOWEST = 468;
constexpr uint32_t MS_PER_TICK_DEFAULT = 234;
constexpr uint32_t MS_PER_TICK_STOPPED = 3515;
constexpr uint32_t MS_PER_TICK_FAST = 25;
constexpr uint32_t MS_PER_TICK_BATTLE = 3375;
constexpr uint32_t MAX_TICKS_NORMAL = 8;
constexpr uint32_t MAX_TICKS_FAST = 256;

constexpr uint32_t TIME_FLOW_NORMAL = 0;
constexpr uint32_t TIME_FLOW_FAST = 1;
constexpr uint32_t TIME_FLOW_BATTLE = 2;

constexpr uint32_t INTERRUPTION_SLOTS = 8;
constexpr uint16_t SESSION_MERCHANT_NONE = 0xFFFF;
constexpr uint32_t SESSION_NEWS_KEPT = 64;

// A player's turn waiting in a hotseat game, or the place an event wants shown.
struct InterruptionSlot {
    uint16_t merchant = SESSION_MERCHANT_NONE; // 8 or more counts as free
    uint16_t placeX = 0;                       // sea position, or 0 with placeY a town
    uint16_t placeY = 0;
    uint8_t kind = 0;
    uint8_t unused = 0;
    uint16_t parameter = 0;
};
static_assert(sizeof(InterruptionSlot) == 10);

class CSession : public CTransport {
public:
    CSession();

    // Back to the state after construction: no game, empty blocks (tests and start-up).
    void Reset();

    uint32_t GetTimeMode() const { return timeMode; }

    // Posts a command for the lockstep: every machine executes it at a later step, this one
    // included. False only when memory ran out and the command could not be kept.
    bool SendCommand(const GameCommand& command) override;

    // One lockstep step at frame time `now` (ms): the clock driver on the host, then every
    // command of the current block in order.
    void RunLockstep(uint32_t now);
    // Commands the current outgoing block can still take before it is full.
    uint32_t GetBlockBudgetLeft();
    // The host's clock driver: posts clock and autosave commands for the time since the last one.
    void DriveClock(uint32_t now);
    // Posts the automatic save when it is due (part of driving the clock).
    void PostAutosave(uint32_t now);

    // Waits for the automatic saves still being written and gives the notice of any that
    // failed. Before a game is left or another begins, and before a save the player asked for.
    void FinishSaves();
    // True while an automatic save handed to the worker has not been collected.
    bool SavesPending() const { return m_saveWriter.Writing(); }

    uint32_t GetAutosaveInterval();
    void SetAutosaveInterval(uint32_t option);
    // The game runs from `now` (frame-clock ms) on: saves are allowed and the first automatic
    // one is due an interval later. Every start of a game, new, loaded or joined, comes here.
    void MarkRunning(uint32_t now);

    // The session's part of clearing the game state: speeds, clock, slots, blocks, chat, sync.
    void ResetGameState();

    // Players, chat and interruptions (SessionPlayers.cpp).
    void RequestInterruption(uint16_t merchant, uint8_t flag, uint16_t placeX, uint16_t placeY, uint8_t kind,
                             uint16_t parameter);
    // Hotseat: ends the current turn and starts the next; true when a waiting player was served.
    bool ServeNextInterruption();
    void SwitchToPlayer(uint16_t merchant, uint16_t placeX, uint16_t placeY);
    void PostInterruptionNews(uint8_t kind, uint16_t parameter);
    void SendLobbyText(const char* text, uint32_t playerId);
    // Re-sends this machine's lobby state (message 195): the host's slot mask, the merchant of a
    // loaded game and the own slot's entry as 162 pieces. Nothing in a hotseat game.
    void AnnounceLobbyState();
    // Bytes 4..19 of a chat piece message.
    void AppendChatPiece(const uint8_t piece[16]);
    void LeaveGame();
    void AnnouncePlayerLeft(uint32_t playerId, uint16_t merchant);
    // The navigation map's per-town marks: 1 for every town where this machine's merchant has
    // a kontor, 0 for the others (count marks are written).
    void MarkKontorTowns(uint8_t* marks, uint32_t count) const;

    // The news line of an interruption kind; empty when the kind has none.
    std::string FormatInterruptionNews(uint8_t kind, uint16_t parameter) const;
    // The line of a kind that names a ship; empty for a ship index beyond the ship count.
    std::string FormatShipNews(uint8_t kind, uint16_t parameter) const;
    // Shows an interruption's place: the town view for a town where the merchant has a kontor
    // or a ship, the navigation map centred on the sea position otherwise.
    void BringIntoView(uint16_t merchant, uint16_t placeX, uint16_t placeY) const;
    // "The <rank> <title> <first> <family> from <home> is next." for a hotseat turn.
    std::string FormatNextPlayerLine(uint16_t merchant) const;

    // News lines waiting for the in-game screen, oldest first; the screen takes them.
    std::vector<std::string> TakeNews();
    const std::vector<std::string>& PendingNews() const { return m_news; }

    // Fields of the session, after the transport's.
    uint32_t normalMsPerTick = MS_PER_TICK_DEFAULT;
    uint32_t fastMsPerTick = MS_PER_TICK_FAST;
    uint32_t savedNormalMsPerTick = MS_PER_TICK_DEFAULT;
    std::string chatLines[SESSION_PLACES];
    // Reference words of the host's sync check; the low 16 bits of params[1] are its tick stamp.
    GameCommand syncReference;
    // Whether the reference holds a check yet, and whether its check was found apart already.
    uint8_t syncReferenceHeld = 0;
    uint8_t syncMismatchReported = 0;
    // The tick of this machine's last sync report, if it made one.
    uint32_t syncReportedAtTick = 0;
    uint8_t syncReportedAtTickHeld = 0;
    uint32_t clockRunning = 0;
    uint32_t clockStep = 1;
    uint32_t autosaveAllowed = 1;
    uint32_t saveOnEveryMachine = 1;
    uint16_t localMerchantIndex = SESSION_MERCHANT_NONE;
    uint32_t hotseatClock = 0;
    uint32_t timeMode = TIME_FLOW_NORMAL;
    uint32_t lastClockTime = 0;
    uint32_t clockPending = 0;
    uint32_t nextAutosaveTime = 0xFFFFFFFFu;
    uint32_t autosaveInterval = 0;
    // Automatic saves are packed and written on a worker (1), so that no frame waits for them,
    // or at once in the step (0). The files are the same either way.
    uint32_t autosaveInBackground = 1;
    InterruptionSlot interruptions[INTERRUPTION_SLOTS];
    // Not 0 while a multiplayer interruption runs: the host's speed keys wait for its end.
    uint32_t interruption = 0;
    // The route editor's finished copy, turned into commands at the end of the step.
    PendingRouteEdit pendingRouteEdit;

    // Commands waiting in this machine's outgoing block; orders that would crowd it wait.
    uint32_t OutgoingCount();

private:
    void HandleSessionMessage(GameCommand& command);
    void HandleSave(const GameCommand& command);
    // Gives the notice of each automatic save that failed on the worker.
    void NotifyFailedSaves(const std::vector<std::string>& failed);
    void HandleTimeFlow(const GameCommand& command);
    void HandleSpeedStep(uint32_t step);
    void HandleSyncCheck(const GameCommand& command);
    void HandleMapEntry(const GameCommand& command);
    void HandleTownNamePiece(const GameCommand& command);
    void PostNews(std::string line);

    // Frame time of the step being run; the handlers of 194, 198 and 200 read it.
    uint32_t m_now = 0;
    std::vector<std::string> m_news;
    CSaveWriter m_saveWriter;
};

// A save name a save command may carry: 1..12 characters, no path separators, no "..", no
// control characters.
bool IsValidSaveName(const char* name);

extern CSession g_Session;
