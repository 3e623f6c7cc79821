#pragma once
// Handlers of the tavern's business (the surplus trader, the weapons dealer, pirate captains,
// the burglar, travellers, delivery orders and tavern missions), of a merchant's family
// (matchmaker, wedding, children) and of the letter list. Every handler checks its parameters
// before it changes anything, so a refused command leaves the game as it was on every machine.
#include <cstdint>

#include "commands/GameCommand.h"

// Ticks between two children of one merchant (279 days).
constexpr uint32_t CHILD_INTERVAL_TICKS = 71424;
// Tavern persons command 82 keys.
enum TavernPersonKey : uint32_t {
    TAVERN_KEY_TRADER = 1,
    TAVERN_KEY_CAPTAIN = 3,
    TAVERN_KEY_TRAVELLER = 5,
    TAVERN_KEY_SECOND_PERSON = 6,
    TAVERN_KEY_BURGLAR = 7,
    TAVERN_KEY_CAPTAIN_WATCHED = 8,
    TAVERN_KEY_MISSION_ENTRY = 9,
    TAVERN_KEY_RELEASE_ALL = 10,
};

void ExecuteAcceptDeliveryOrder(GameCommand& command); // 61
void ExecuteTavernTraderBuy(GameCommand& command);     // 77
void ExecuteHirePirateCaptain(GameCommand& command);   // 78
void ExecuteHireBurglar(GameCommand& command);         // 79
void ExecuteWeaponsDealer(GameCommand& command);       // 80
void ExecuteDeliveryOrderGoods(GameCommand& command);  // 81
void ExecuteTavernPersons(GameCommand& command);       // 82
void ExecuteSendTraveller(GameCommand& command);       // 83
void ExecuteTravellerShip(GameCommand& command);       // 84
void ExecuteBuyMissionMap(GameCommand& command);       // 85
void ExecuteFixWedding(GameCommand& command);          // 96
void ExecuteScheduleBurglary(GameCommand& command);    // 100
void ExecuteLetterRead(GameCommand& command);          // 110
void ExecuteLetterDelete(GameCommand& command);        // 111
void ExecuteLetterOptions(GameCommand& command);       // 112
void ExecuteLettersExpire(GameCommand& command);       // 113
void ExecuteMatchmakerAnswer(GameCommand& command);    // 114
void ExecuteMissionEntry(GameCommand& command);        // 116
void ExecuteTavernMission(GameCommand& command);       // 118
void ExecuteChildBirth(GameCommand& command);          // 135

// ---- Builders ----

// 77: price of the whole batch, trade units, the first receiving ship (0xFFFF: the kontor).
inline GameCommand MakeTavernTraderBuyCommand(int32_t price, uint16_t units, uint16_t firstShip,
                                              uint8_t seller, uint8_t buyer, uint8_t good, uint8_t town) {
    GameCommand c = command_detail::Make(CMD_TAVERN_TRADER_BUY, 0, static_cast<uint32_t>(price));
    c.SetU16(12, units);
    c.SetU16(14, firstShip);
    c.SetByte(16, seller);
    c.SetByte(17, buyer);
    c.SetByte(18, good);
    c.SetByte(19, town);
    return c;
}
// 78: captain record, ship, sailors, target town.
inline GameCommand MakeHirePirateCaptainCommand(uint32_t record, uint32_t ship, uint32_t sailors,
                                                uint32_t target) {
    return command_detail::Make(CMD_HIRE_PIRATE_CAPTAIN, record, ship, sailors, target);
}
// 79: fee, delay bits, town, employer, victim, caught.
inline GameCommand MakeHireBurglarCommand(int32_t fee, uint16_t delayBits, uint16_t town, uint16_t employer,
                                          uint16_t victim, uint8_t caught) {
    GameCommand c = command_detail::Make(CMD_HIRE_BURGLAR, static_cast<uint32_t>(fee));
    c.SetU16(8, delayBits);
    c.SetU16(10, town);
    c.SetU16(12, employer);
    c.SetU16(14, victim);
    c.SetByte(16, caught);
    return c;
}
// 100: six goods (255 none), the victim, the town, six amounts in trade units, the delay.
inline GameCommand MakeScheduleBurglaryCommand(const uint8_t goods[6], uint8_t victim, uint8_t town,
                                               const uint8_t amounts[6], uint16_t delay) {
    GameCommand c = command_detail::Make(CMD_SCHEDULE_BURGLARY);
    for (uint32_t i = 0; i < 6; ++i) {
        c.SetByte(4 + i, goods[i]);
        c.SetByte(12 + i, amounts[i]);
    }
    c.SetByte(10, victim);
    c.SetByte(11, town);
    c.SetU16(18, delay);
    return c;
}
// 80: price per weapon, weapons, town, merchant, weapon 0..3, buy flag, first ship (0xFFFF: kontor).
inline GameCommand MakeWeaponsDealerCommand(int32_t price, int32_t weapons, uint8_t town, uint8_t merchant,
                                            uint8_t weapon, bool buy, uint16_t firstShip) {
    GameCommand c = command_detail::Make(CMD_WEAPONS_DEALER_BUY, static_cast<uint32_t>(price),
                                         static_cast<uint32_t>(weapons));
    c.SetByte(12, town);
    c.SetByte(13, merchant);
    c.SetByte(14, weapon);
    c.SetByte(15, buy ? 1 : 0);
    c.SetU16(16, firstShip);
    return c;
}
// 81: merchant, delivery event slot, units.
inline GameCommand MakeDeliveryOrderGoodsCommand(uint32_t merchant, uint32_t slot, uint32_t units) {
    return command_detail::Make(CMD_DELIVERY_ORDER_GOODS, merchant, 0, slot, units);
}
// 82: key word, merchant, town, person key.
inline GameCommand MakeTavernPersonsCommand(uint32_t key, uint32_t merchant, uint32_t town, uint32_t person) {
    return command_detail::Make(CMD_TAVERN_PERSONS, key, merchant, town, person);
}
// 83: ship, fare, arrival tick, town, destination.
inline GameCommand MakeSendTravellerCommand(uint16_t ship, uint16_t fare, uint32_t arrival, uint8_t town,
                                            uint8_t destination) {
    GameCommand c =
        command_detail::Make(CMD_SEND_TRAVELLER, ship | (static_cast<uint32_t>(fare) << 16), arrival);
    c.SetByte(12, town);
    c.SetByte(13, destination);
    return c;
}
// 118: mission event slot, answer slot and participant slot, the answer, the merchant.
inline GameCommand MakeTavernMissionCommand(uint16_t event, uint8_t answerSlot, uint8_t participantSlot,
                                            uint32_t answer, uint32_t merchant) {
    GameCommand c = command_detail::Make(CMD_TAVERN_MISSION, event, 0, answer, merchant);
    c.SetByte(8, answerSlot);
    c.SetByte(9, participantSlot);
    return c;
}
// 76 or 85, the informer's deal: buyer, subject, price, extra. Any other kind is no deal.
inline bool MakeInformerCommand(int32_t kind, uint32_t buyer, uint32_t subject, int32_t price, uint32_t extra,
                                GameCommand& out) {
    if (kind != CMD_BUY_REGION_KNOWLEDGE && kind != CMD_BUY_MISSION_MAP) return false;
    out = command_detail::Make(static_cast<uint32_t>(kind), buyer, subject, static_cast<uint32_t>(price),
                               extra);
    return true;
}
// 110 / 111: merchant, letter.
inline GameCommand MakeLetterReadCommand(uint32_t merchant, uint32_t letter) {
    return command_detail::Make(CMD_LETTER_READ, merchant, letter);
}
inline GameCommand MakeLetterDeleteCommand(uint32_t merchant, uint32_t letter) {
    return command_detail::Make(CMD_LETTER_DELETE, merchant, letter);
}
// 116: mission event slot, entry index, value, letter.
inline GameCommand MakeMissionEntryCommand(uint32_t slot, uint32_t index, uint32_t value, uint32_t letter) {
    return command_detail::Make(CMD_MISSION_ENTRY, slot, index, value, letter);
}

// Command 96: a wedding on the day of `tick`; the bytes go to the wedding event's bytes 14..21
// (dowry goods, spouse byte, first name, family name, home town, two dowry levels, merchant).
GameCommand MakeFixWeddingCommand(uint32_t tick, uint16_t spouseAgeDays, const uint8_t bytes[8]);
