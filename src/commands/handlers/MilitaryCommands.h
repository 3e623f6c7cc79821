#pragma once
// Handlers of the commands about the prince's siege, the pirates' nests and the orders given in
// a sea battle. The battle orders select actors by number in blocks of 64 with two 32-bit
// masks: bit k of the low mask is actor 64 * block + k, bit k of the high mask actor
// 64 * block + 32 + k.
#include <cstdint>

#include "commands/GameCommand.h"

class CSeaBattle;

// A siege tax above this is replaced by the town's own figure.
constexpr uint32_t SIEGE_TAX_MAX = 65000;
constexpr int32_t SIEGE_SHARE_MAX = 65500;
constexpr uint32_t SIEGE_DEBT_DELAY = 5120;
constexpr uint32_t BATTLE_MASK_ACTORS = 64;

// The largest present the gate screen lets a town give.
constexpr int32_t PRINCE_PRESENT_MAX = 999999;
// The amounts of a goods loan request: loads of timber and grain, barrels of the others.
constexpr uint8_t PRINCE_LOAN_LOADS_MIN = 20;
constexpr uint8_t PRINCE_LOAN_LOADS_MAX = 40;
constexpr uint8_t PRINCE_LOAN_BARRELS_MIN = 40;
constexpr uint8_t PRINCE_LOAN_BARRELS_MAX = 80;
// The largest delivery a contract may ask, in trade units.
constexpr uint16_t PRINCE_DELIVERY_MAX_BARRELS = 500;
constexpr uint16_t PRINCE_DELIVERY_MAX_LOADS = 100;
constexpr int32_t MISSION_ENTRY_NO_PIRATE = -2;
// A mission's pirate keeps to its mission: it never sinks itself for want of room.
constexpr uint8_t MISSION_PIRATE_ROUTE_FLAGS = 0x80;
constexpr uint8_t BATTLE_SAILS_FULL = 4;

// A good's base price for one trade unit, as the gate screens compute their offers; kept in
// 16 bits, a larger price stopping at the top.
uint32_t PrinceBasePrice(uint32_t good);
// What the prince pays per trade unit at the town gate in the month (0..11) and year: for goods
// he buys now, from the base price to just under 130 % of it; in a six-delivery contract, from
// 110 % to just under 120 %. The premium depends on the town, the month and the year only.
uint32_t PrinceSalePrice(uint32_t good, uint32_t town, uint32_t month, uint32_t year);
uint32_t PrinceContractPrice(uint32_t good, uint32_t town, uint32_t month, uint32_t year);

void ExecuteMissionPirate(GameCommand& command);      // 130
void ExecutePrincePresent(GameCommand& command);      // 136
void ExecutePrinceSell(GameCommand& command);         // 137
void ExecutePrinceAgreement(GameCommand& command);    // 138
void ExecutePrinceLoanOffer(GameCommand& command);    // 139
void ExecutePrinceLoanGrant(GameCommand& command);    // 140
void ExecutePrinceLoanDeliver(GameCommand& command);  // 141
void ExecutePrinceSiege(GameCommand& command);        // 142
void ExecuteSiegeTax(GameCommand& command);           // 143
void ExecuteSiegeAnswer(GameCommand& command);        // 144
void ExecuteBattleFire(GameCommand& command);         // 146
void ExecuteBattleAttackTarget(GameCommand& command); // 147
void ExecuteBattleCourse(GameCommand& command);       // 149
void ExecuteBattleBoardingMode(GameCommand& command); // 151
void ExecuteBattleSails(GameCommand& command);        // 152
void ExecuteBattleStrikeSails(GameCommand& command);  // 154
void ExecuteBattleFleeOrder(GameCommand& command);    // 155
void ExecuteEngageConvoys(GameCommand& command);      // 153
void ExecuteBattleFlee(GameCommand& command);         // 160
void ExecuteTownAttack(GameCommand& command);         // 180
void ExecuteTownAttackOrder(GameCommand& command);    // 181

// The merchant lets the other side of the battle go: every enemy ship still afloat and not
// grappled leaves. Nothing in a town battle or a battle that is over.
void LetEnemyGo(CSeaBattle& battle, uint16_t merchant);

// ---- Builders ----

// 130: ship near which the pirate appears, captain's name indices, mission event slot and its
// entry, variant, target town.
inline GameCommand MakeMissionPirateCommand(uint16_t ship, uint8_t firstName, uint8_t familyName,
                                            uint16_t eventSlot, uint8_t entry, uint8_t variant,
                                            uint8_t targetTown) {
    GameCommand cmd = command_detail::Make(CMD_MISSION_PIRATE);
    cmd.SetU16(4, ship);
    cmd.SetByte(6, firstName);
    cmd.SetByte(7, familyName);
    cmd.SetU16(8, eventSlot);
    cmd.SetByte(10, entry);
    cmd.SetByte(11, variant);
    cmd.SetByte(12, targetTown);
    return cmd;
}
// 136: town, money.
inline GameCommand MakePrincePresentCommand(uint32_t town, int32_t money) {
    return command_detail::Make(CMD_PRINCE_PRESENT, town, static_cast<uint32_t>(money));
}
// 137: trade units, price per unit, good, merchant, town.
inline GameCommand MakePrinceSellCommand(uint32_t units, uint32_t price, uint8_t good, uint8_t merchant,
                                         uint8_t town) {
    GameCommand cmd = command_detail::Make(CMD_PRINCE_SELL, units, price);
    cmd.SetByte(12, good);
    cmd.SetByte(13, merchant);
    cmd.SetByte(14, town);
    return cmd;
}
// 138: amount per delivery, price per unit, good, merchant, town, first date skipped.
inline GameCommand MakePrinceAgreementCommand(uint16_t amount, uint16_t price, uint8_t good, uint8_t merchant,
                                              uint8_t town, bool skipFirst) {
    GameCommand cmd = command_detail::Make(CMD_PRINCE_AGREEMENT, amount, price);
    cmd.SetByte(12, good);
    cmd.SetByte(13, merchant);
    cmd.SetByte(14, town);
    cmd.SetByte(15, skipFirst ? 1 : 0);
    return cmd;
}
// 139: loads of timber and grain, barrels of iron goods, pitch and beer, the lending town,
// merchant, besieged town, due tick.
inline GameCommand MakePrinceLoanOfferCommand(uint8_t timber, uint8_t grain, uint8_t ironGoods, uint8_t pitch,
                                              uint8_t beer, uint8_t town, uint8_t merchant,
                                              uint8_t besiegedTown, uint32_t dueTick) {
    GameCommand cmd = command_detail::Make(CMD_PRINCE_LOAN_OFFER, 0, 0, dueTick);
    cmd.SetByte(4, timber);
    cmd.SetByte(5, grain);
    cmd.SetByte(6, ironGoods);
    cmd.SetByte(7, pitch);
    cmd.SetByte(8, beer);
    cmd.SetByte(9, town);
    cmd.SetByte(10, merchant);
    cmd.SetByte(11, besiegedTown);
    return cmd;
}
// 140: lending town, merchant, besieged town, the request letter.
inline GameCommand MakePrinceLoanGrantCommand(uint32_t town, uint8_t merchant, uint8_t besiegedTown,
                                              uint32_t letter) {
    return command_detail::Make(CMD_PRINCE_LOAN_GRANT, town, merchant, besiegedTown, letter);
}
// 141: lending town, merchant, besieged town, repayment tick.
inline GameCommand MakePrinceLoanDeliverCommand(uint32_t town, uint8_t merchant, uint8_t besiegedTown,
                                                uint32_t repaymentTick) {
    return command_detail::Make(CMD_PRINCE_LOAN_DELIVER, town, merchant, besiegedTown, repaymentTick);
}
// 142: town, army composition, bonus, prince present.
inline GameCommand MakePrinceSiegeCommand(uint32_t town, uint8_t composition, uint8_t bonus,
                                          bool princePresent) {
    return command_detail::Make(CMD_PRINCE_SIEGE, town, composition, bonus, princePresent ? 1 : 0);
}
// 160: battle, the merchant who lets the enemy go.
inline GameCommand MakeBattleFleeCommand(uint32_t battle, uint8_t merchant) {
    return command_detail::Make(CMD_BATTLE_FLEE, battle, merchant);
}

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
// 147: battle, block, target actor, masks.
inline GameCommand MakeBattleAttackCommand(uint8_t battle, uint8_t block, uint16_t target, uint32_t maskHigh,
                                           uint32_t maskLow) {
    GameCommand cmd = command_detail::Make(CMD_BATTLE_ATTACK, 0, maskHigh, maskLow);
    cmd.SetByte(4, battle);
    cmd.SetByte(5, block);
    cmd.SetU16(6, target);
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
// 151: battle, boarding mode (0 off, 1 on), capture, block, masks.
inline GameCommand MakeBattleBoardingModeCommand(uint8_t battle, uint8_t mode, bool capture, uint8_t block,
                                                 uint32_t maskHigh, uint32_t maskLow) {
    GameCommand cmd = command_detail::Make(CMD_BATTLE_ORDER_MODE, 0, maskHigh, maskLow);
    cmd.SetByte(4, battle);
    cmd.SetByte(5, mode);
    cmd.SetByte(6, capture ? 1 : 0);
    cmd.SetByte(7, block);
    return cmd;
}
// 152: battle, sail setting 0..4, block, masks.
inline GameCommand MakeBattleSailsCommand(uint8_t battle, uint8_t sails, uint8_t block, uint32_t maskHigh,
                                          uint32_t maskLow) {
    GameCommand cmd = command_detail::Make(CMD_BATTLE_ACTOR_SETTING, 0, maskHigh, maskLow);
    cmd.SetByte(4, battle);
    cmd.SetByte(5, sails);
    cmd.SetByte(6, block);
    return cmd;
}
// 154: battle, block, masks: the ships strike their sails.
inline GameCommand MakeBattleStrikeSailsCommand(uint8_t battle, uint8_t block, uint32_t maskHigh,
                                                uint32_t maskLow) {
    GameCommand cmd = command_detail::Make(CMD_BATTLE_HOLD, 0, maskHigh, maskLow);
    cmd.SetByte(4, battle);
    cmd.SetByte(5, block);
    return cmd;
}
// 155: battle, flee on or off, block, masks.
inline GameCommand MakeBattleFleeOrderCommand(uint8_t battle, bool on, uint8_t block, uint32_t maskHigh,
                                              uint32_t maskLow) {
    GameCommand cmd = command_detail::Make(CMD_BATTLE_PENDING_ORDER, 0, maskHigh, maskLow);
    cmd.SetByte(4, battle);
    cmd.SetByte(5, on ? 1 : 0);
    cmd.SetByte(6, block);
    return cmd;
}
// 180: nest slot 0..4, strength class, site seed, bits for plan kind and ship types.
inline GameCommand MakeTownAttackCommand(uint32_t slot, uint32_t strength, uint32_t seed, uint32_t bits) {
    return command_detail::Make(CMD_TOWN_ATTACK, slot, strength, seed, bits);
}
// 181: nest slot, budget per ship, ship count of the raid.
inline GameCommand MakeTownAttackOrderCommand(uint32_t slot, uint16_t budget, uint16_t shipCount) {
    return command_detail::Make(CMD_TOWN_ATTACK_ORDER, slot, budget, shipCount);
}
