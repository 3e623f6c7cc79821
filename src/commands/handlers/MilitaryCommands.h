#pragma once
// Handlers of the commands about the prince's siege and the orders given in a sea battle. The
// battle orders select the actors of one side by two 32-bit masks, bit k standing for the k-th
// ship of the side's list; every machine walks that list alike.
#include <cstdint>

#include "commands/GameCommand.h"

// A siege tax above this is replaced by the town's own figure.
constexpr uint32_t SIEGE_TAX_MAX = 65000;
constexpr int32_t SIEGE_SHARE_MAX = 65500;
constexpr uint32_t SIEGE_DEBT_DELAY = 5120;
constexpr uint32_t BATTLE_MASK_ACTORS = 64;

void ExecuteSiegeTax(GameCommand& command);           // 143
void ExecuteSiegeAnswer(GameCommand& command);        // 144
void ExecuteBattleFire(GameCommand& command);         // 146
void ExecuteBattleAttackTarget(GameCommand& command); // 147
void ExecuteBattleCourse(GameCommand& command);       // 149
void ExecuteEngageConvoys(GameCommand& command);      // 153

// ---- Builders ----

// 143: tax, the end marker's three values a, b, c, the end marker, town.
inline GameCommand MakeSiegeTaxCommand(uint32_t tax, uint16_t a, uint16_t b, uint16_t endMarker, uint16_t c,
                                       uint32_t town) {
    GameCommand cmd = command_detail::Make(CMD_SIEGE_TAX, tax);
    cmd.SetU16(8, a);
    cmd.SetU16(10, b);
    cmd.SetU16(12, endMarker);
    cmd.SetU16(14, c);
    cmd.params[3] = town;
    return cmd;
}
// 144: sum, town, hold out, give in, fight.
inline GameCommand MakeSiegeAnswerCommand(int32_t sum, uint8_t town, bool holdOut, bool giveIn, bool fight) {
    GameCommand cmd = command_detail::Make(CMD_SIEGE_ANSWER, static_cast<uint32_t>(sum));
    cmd.SetByte(8, town);
    cmd.SetByte(9, holdOut ? 1 : 0);
    cmd.SetByte(10, giveIn ? 1 : 0);
    cmd.SetByte(11, fight ? 1 : 0);
    return cmd;
}
// 146: battle, target flag byte, side, masks of the ships 32..63 and 0..31.
inline GameCommand MakeBattleFireCommand(uint8_t battle, uint8_t target, uint8_t side, uint32_t maskHigh,
                                         uint32_t maskLow) {
    GameCommand cmd = command_detail::Make(CMD_BATTLE_FIRE, 0, maskHigh, maskLow);
    cmd.SetByte(4, battle);
    cmd.SetByte(5, target);
    cmd.SetByte(6, side);
    return cmd;
}
// 147: battle, side, target actor, masks.
inline GameCommand MakeBattleAttackCommand(uint8_t battle, uint8_t side, uint8_t target, uint32_t maskHigh,
                                           uint32_t maskLow) {
    GameCommand cmd = command_detail::Make(CMD_BATTLE_ATTACK, 0, maskHigh, maskLow);
    cmd.SetByte(4, battle);
    cmd.SetByte(5, side);
    cmd.SetByte(6, target);
    return cmd;
}
// 149: battle, side, the point, masks (high half in C, low half in D).
inline GameCommand MakeBattleCourseCommand(uint8_t battle, uint8_t side, uint16_t x, uint16_t y,
                                           uint32_t maskHigh, uint32_t maskLow) {
    GameCommand cmd = command_detail::Make(CMD_BATTLE_COURSE, 0, y, maskHigh, maskLow);
    cmd.SetByte(4, battle);
    cmd.SetByte(5, side);
    cmd.SetU16(6, x);
    return cmd;
}
// 153: the two ships whose parties meet.
inline GameCommand MakeEngageConvoysCommand(uint32_t attacker, uint32_t target) {
    return command_detail::Make(CMD_ENGAGE_CONVOYS, attacker, target);
}
