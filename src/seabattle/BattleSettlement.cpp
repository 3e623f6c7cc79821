#include "seabattle/BattleSettlement.h"

#include "commands/GameCommand.h"
#include "seabattle/BattleTable.h"
#include "seabattle/SeaBattle.h"

void ExecuteBattleCaptureChance(GameCommand& command) {
    const uint32_t slot = command.params[0];
    // Another machine's message: a slot out of range or an empty one changes nothing.
    if (slot >= BATTLE_SLOTS) return;
    if (CSeaBattle* battle = g_BattleTable.GetBattle(slot))
        battle->UpdateCaptureChance(
            static_cast<uint16_t>(command.params[1] > 0xFFFF ? 0xFFFF : command.params[1]));
}
