// The end of a game with a goal: checked on every machine in the same tick, so every machine
// reaches the same verdict.
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "events/EventQueue.h"
#include "events/WorldEventSupport.h"
#include "events/WorldEvents.h"
#include "world/GameScore.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/ViewNotify.h"
#include "world/World.h"

using namespace world_events;

namespace {

// Judges a game by the goal number at byte 8 and the limit index at 10. Goals 1 to 3 are races,
// checked again and again until a candidate succeeds or time runs out; 4 and 5 wait for the
// deadline and pick a winner there; 6 waits for a total population. A verdict goes through
// EndGame, which stops the clock and shows the local player his result, and the handler then
// returns 0 to end the event. The value merchantCount stands for no winner.
constexpr uint8_t kEndInterruption = 12;
constexpr uint32_t kVideoWon = 15;
constexpr uint32_t kVideoLost = 16;
constexpr uint32_t kNoLimit = 0xFFFFFFFFu;
constexpr uint8_t kLordMayorStage = 4;

// The result has two units: goals 1 to 5 read it as ticks after the start, goal 6 as a number of
// inhabitants. Index 4 gives five years, index 16 gives 70000, and a gap such as 14 means no
// limit.
uint32_t LimitValue(uint32_t index) {
    if (index <= 9) return (index + 1) * TICKS_PER_YEAR;
    switch (index) {
    case 10:
        return 15 * TICKS_PER_YEAR;
    case 11:
        return 20 * TICKS_PER_YEAR;
    case 12:
        return 30 * TICKS_PER_YEAR;
    case 13:
        return 50 * TICKS_PER_YEAR;
    case 16:
        return 70000;
    case 17:
        return 100000;
    case 18:
        return 200000;
    default:
        return kNoLimit;
    }
}

// Indexes below 20 cannot win. In a single-player game computer merchants count as well; otherwise
// aiKind must be 0.
bool IsCandidate(uint32_t merchant) {
    if (merchant < 20 || merchant >= g_World.merchantCount) return false;
    return g_GameSettings.gameKind == GAMEKIND_SINGLE || g_World.merchants[merchant].aiKind == 0;
}

uint8_t HomeTownOf(uint32_t merchant) {
    const CMerchant* m = MerchantAt(merchant);
    return m ? m->homeTown : BYTE_NONE;
}

void EndGame(uint32_t winner, uint32_t goal, uint8_t homeTown) {
    const uint32_t local = LocalMerchant();
    uint16_t x = 0;
    uint16_t y = 0;
    if (const CTown* t = TownAt(homeTown)) {
        const uint8_t slot = t->letter < TOWN_SLOTS ? t->letter : static_cast<uint8_t>(homeTown % TOWN_SLOTS);
        x = static_cast<uint16_t>(townMapInfoTable[slot].approachX);
        y = static_cast<uint16_t>(townMapInfoTable[slot].approachY);
    }
    if (local < g_World.merchantCount)
        g_Session.RequestInterruption(static_cast<uint16_t>(local), 0, x, y, kEndInterruption,
                                      static_cast<uint16_t>(g_World.tick));
    g_Session.clockRunning = 0;
    // When nobody won, winner is merchantCount; the range test keeps a local index of that same
    // value from passing as the winner.
    const bool won = winner == local && winner < g_World.merchantCount;
    if (won)
        ViewNotify().EventVideo(kVideoWon, winner, 0);
    else
        ViewNotify().EventVideo(kVideoLost, winner, goal);
    ViewNotify().GameEnded(won, winner);
}

// The next Lord Mayor election after now, one tick later; none: tomorrow.
uint32_t NextMayorCheck(const CEventQueue& queue) {
    uint32_t steps = 0;
    for (uint16_t s = queue.GetHead(); s < queue.GetCapacity() && steps++ < queue.GetCapacity();
         s = queue.GetEvent(s)->next)
        if (queue.GetEvent(s)->type == EREIGNIS_BM_WAHL) return queue.GetEvent(s)->due + 1;
    return 0;
}

// Returns 0 when no election is queued, which the caller's comparison with due turns into a wait
// of one day.
uint32_t NextAldermanCheck(const CEventQueue& queue) {
    for (uint16_t s = 0; s < queue.GetCapacity(); ++s)
        if (queue.GetEvent(s)->type == EREIGNIS_AELDERMANNWAHL) return queue.GetEvent(s)->due + 1;
    return 0;
}

// The lowest index wins if several candidates qualify.
uint32_t FindAchiever(uint32_t goal) {
    for (uint32_t i = 0; i < g_World.merchantCount; ++i) {
        if (!IsCandidate(i)) continue;
        const CMerchant& m = g_World.merchants[i];
        if (goal == 1) {
            if (m.homeTown < MERCHANT_TOWNS && m.careerStage[m.homeTown] == kLordMayorStage) return i;
        } else if (goal == 2) {
            for (uint32_t t = 0; t < g_World.townCount; ++t)
                if (g_World.towns[t].lordMayor == i) return i;
        } else if (g_World.alderman == i) {
            return i;
        }
    }
    return g_World.merchantCount;
}

} // namespace

uint32_t HandleEndConditionEvent(CEventQueue& queue, uint16_t slot) {
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t goal = e->U16(8);
    const uint32_t limit = LimitValue(e->U16(10));
    if (goal < 1 || goal > 6) return 0;
    const uint32_t none = g_World.merchantCount;
    // Added in 64 bits, because a late start plus many years can exceed 32 bits; such a deadline
    // counts as none instead of wrapping into the past.
    const uint64_t deadline64 = uint64_t{g_World.startTick} + limit;
    const uint32_t deadline =
        limit == kNoLimit || deadline64 > 0xFFFFFFFFu ? kNoLimit : static_cast<uint32_t>(deadline64);

    if (goal <= 3) {
        // Time is tested before success, so a goal first seen as reached at the deadline tick is
        // lost.
        const bool timeUp = deadline != kNoLimit && e->due >= deadline;
        if (timeUp) {
            EndGame(none, goal, HomeTownOf(LocalMerchant()));
            return 0;
        }
        const uint32_t winner = FindAchiever(goal);
        if (winner < none) {
            EndGame(winner, goal, HomeTownOf(winner));
            return 0;
        }
        uint32_t next = e->due;
        if (goal == 1) {
            const GameDate date = GetDateFromTick(e->due);
            const uint32_t month = date.month >= 1 && date.month <= 12 ? date.month - 1u : 0u;
            next = e->due + g_MonthLength[month] * TICKS_PER_DAY;
        } else {
            const uint32_t check = goal == 2 ? NextMayorCheck(queue) : NextAldermanCheck(queue);
            // Without an election waiting, look again tomorrow.
            next = check > e->due ? check : e->due + TICKS_PER_DAY;
        }
        // Brings the check forward to the deadline, so that the end is not put off until the next
        // election.
        if (deadline != kNoLimit && next > deadline) next = deadline;
        e = queue.GetEvent(slot);
        e->due = next;
        return 1;
    }
    if (goal <= 5) {
        // A verdict at a deadline needs one.
        if (deadline == kNoLimit) return 0;
        // An early run only moves the event to the deadline; the verdict falls when it runs again.
        if (e->due < deadline) {
            e->due = deadline;
            return 1;
        }
        if (goal == 4) {
            EndGame(GetScoreWinner(), goal, HomeTownOf(LocalMerchant()));
            return 0;
        }
        uint32_t best = none;
        uint8_t home = BYTE_NONE;
        for (uint32_t i = 0; i < g_World.merchantCount; ++i) {
            if (!IsCandidate(i)) continue;
            home = g_World.merchants[i].homeTown;
            // best == none must come first, since none is not a valid index. At equal value the
            // lower index stays.
            if (best == none || g_World.merchants[i].companyValue > g_World.merchants[best].companyValue)
                best = i;
        }
        EndGame(best, goal, home);
        return 0;
    }
    if (limit == kNoLimit) return 0;
    int64_t people = 0;
    for (uint32_t t = 0; t < g_World.townCount; ++t)
        people += g_World.towns[t].population;
    if (people < static_cast<int64_t>(limit)) {
        // Clearing the low eight bits puts the check at the start of a 256-tick day: 1000 becomes
        // 1256, then 1024.
        e->due = ((e->due + TICKS_PER_DAY) & ~0xFFu);
        return 1;
    }
    EndGame(GetScoreWinner(), goal, HomeTownOf(LocalMerchant()));
    return 0;
}
