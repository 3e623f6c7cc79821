#pragma once
// The battle clock driven from game time, for headless runs (tests and benchmarks). Without
// frames the frame clock stands still, so the battle clock posts no steps and sea battles never
// advance. Here every tick gives the running battles the steps a tick of play gives them: a tick
// of battle time (MS_PER_TICK_BATTLE) at one step every 40 ms, through the battle-advance command
// as the lockstep runs it.
#include <cstdint>

#include "commands/GameCommand.h"
#include "commands/Session.h"
#include "world/World.h"

// The length of a battle step on the battle clock.
inline constexpr uint32_t kBattleStepMs = 40;

// The steps the battles take after tick `tick` has run. Counted from the tick alone, so that a
// game loaded at any tick takes the same steps as the game that never saved; a day's steps add
// up to BATTLE_STEPS_MAX.
inline uint32_t BattleStepsAfterTick(uint32_t tick) {
    const uint64_t ms = MS_PER_TICK_BATTLE;
    return static_cast<uint32_t>((uint64_t(tick) + 1) * ms / kBattleStepMs -
                                 uint64_t(tick) * ms / kBattleStepMs);
}

// Takes the world to tick `end` one tick at a time, the battles taking each tick's steps after it.
// Fits the `advance` of RunStandardDay.
inline void AdvanceWithBattleClock(uint32_t end) {
    while (g_World.tick < end) {
        const uint32_t tick = g_World.tick;
        g_World.AdvanceToTick(tick + 1, 0);
        GameCommand steps = MakeBattleAdvanceCommand(BattleStepsAfterTick(tick));
        steps.Execute();
    }
}
