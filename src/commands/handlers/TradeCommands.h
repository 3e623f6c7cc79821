#pragma once
// Handlers of the trade commands: goods between the town market and a ship, a convoy or a
// kontor; goods and weapons between ships and kontors; weapon items between a kontor and the
// town's smithy; the overland wagon trip; and the settings of a kontor. Every handler checks
// its parameters before it changes anything, so a refused command leaves the game exactly as
// it was on every machine. Trades do not fail for lack of goods, room or money: they shrink.
#include <cstdint>

#include "commands/GameCommand.h"

// The smithy's stock in a town never grows beyond this when kontors sell to it.
constexpr int32_t SMITHY_TOWN_STOCK_CAP = 1000000000;
// Smithy item kinds 0..5 are ship weapons; any kind from here on means hand weapons.
constexpr uint32_t SMITHY_HAND_WEAPONS = 6;
// The merchant's remembered automatic-trade limits per good: [0] the buy limit (written by a
// negative setting), [1] the sell limit.
constexpr uint32_t REMEMBERED_BUY = 0;
constexpr uint32_t REMEMBERED_SELL = 1;

void ExecuteShipSell(GameCommand& command);             // 1
void ExecuteShipBuy(GameCommand& command);              // 2
void ExecuteShipKontorGoods(GameCommand& command);      // 8
void ExecuteShipKontorWeapons(GameCommand& command);    // 9
void ExecuteConvoyTrade(GameCommand& command);          // 25 and 26
void ExecuteConvoyKontorGoods(GameCommand& command);    // 27
void ExecuteOverlandTrip(GameCommand& command);         // 58
void ExecuteSmithyItem(GameCommand& command);           // 86
void ExecuteKontorSell(GameCommand& command);           // 88
void ExecuteKontorBuy(GameCommand& command);            // 89
void ExecuteProductivity(GameCommand& command);         // 90
void ExecuteKontorLimits(GameCommand& command);         // 91
void ExecuteKontorSmithyItems(GameCommand& command);    // 92
void ExecuteKontorAdministrator(GameCommand& command);  // 94
void ExecuteKontorAutoTrade(GameCommand& command);      // 98
void ExecuteKontorOption(GameCommand& command);         // 99
void ExecuteKontorSellMask(GameCommand& command);       // 102
void ExecutePromoteAdministrator(GameCommand& command); // 103

// The amount rounded down to whole trade units of the good (a Fass of 200 or a Last of 2000).
int32_t RoundDownToTradeUnits(uint32_t good, int32_t amount);

// The lowest and highest price of one piece of a smithy item in the town over the days of the
// price cycle (a command may arrive a day after the screen showed the price). False for an
// index that names no town.
bool GetSmithyPriceBand(uint32_t town, uint32_t kind, int32_t& low, int32_t& high);

// ---- Builders ----

namespace trade_detail {
inline GameCommand MakeHalves(uint32_t type, uint32_t a, uint16_t b0, uint16_t b1, uint16_t c0, uint16_t c1,
                              uint32_t d = 0) {
    GameCommand c = command_detail::Make(type, a, 0, 0, d);
    c.SetU16(8, b0);
    c.SetU16(10, b1);
    c.SetU16(12, c0);
    c.SetU16(14, c1);
    return c;
}
} // namespace trade_detail

// 1 and 2: A amount, u16 at 8 good, at 10 ship, at 14 town.
inline GameCommand MakeShipSellCommand(int32_t amount, uint16_t good, uint16_t ship, uint16_t town) {
    return trade_detail::MakeHalves(CMD_SHIP_SELL, static_cast<uint32_t>(amount), good, ship, 0, town);
}
inline GameCommand MakeShipBuyCommand(int32_t amount, uint16_t good, uint16_t ship, uint16_t town) {
    return trade_detail::MakeHalves(CMD_SHIP_BUY, static_cast<uint32_t>(amount), good, ship, 0, town);
}
// 8: A amount (its magnitude is used), u16 at 8 ship, at 10 good, byte 14 direction (non-zero:
// kontor to ship).
inline GameCommand MakeShipKontorGoodsCommand(int32_t amount, uint16_t ship, uint16_t good, bool toShip) {
    GameCommand c =
        trade_detail::MakeHalves(CMD_SHIP_KONTOR_GOODS, static_cast<uint32_t>(amount), ship, good, 0, 0);
    c.SetByte(14, toShip ? 1 : 0);
    return c;
}
// 9: A kind (0..5 an item, 6 or more hand weapons), byte 8 town and bit 31 of B set for ship to
// kontor, C ship, D count.
inline GameCommand MakeShipKontorWeaponsCommand(uint32_t kind, uint8_t town, bool toKontor, uint32_t ship,
                                                uint32_t count) {
    return command_detail::Make(CMD_SHIP_KONTOR_WEAPONS, kind, town | (toKontor ? 0x80000000u : 0u), ship,
                                count);
}
// 25 and 26: A amount, u16 at 8 good, at 10 convoy, at 12 merchant, at 14 town.
inline GameCommand MakeConvoySellCommand(int32_t amount, uint16_t good, uint16_t convoy, uint16_t merchant,
                                         uint16_t town) {
    return trade_detail::MakeHalves(CMD_CONVOY_SELL, static_cast<uint32_t>(amount), good, convoy, merchant,
                                    town);
}
inline GameCommand MakeConvoyBuyCommand(int32_t amount, uint16_t good, uint16_t convoy, uint16_t merchant,
                                        uint16_t town) {
    return trade_detail::MakeHalves(CMD_CONVOY_BUY, static_cast<uint32_t>(amount), good, convoy, merchant,
                                    town);
}
// 27: A amount (magnitude), u16 at 8 convoy, at 10 good, at 12 merchant, byte 14 direction
// (non-zero: kontor to convoy).
inline GameCommand MakeConvoyKontorGoodsCommand(int32_t amount, uint16_t convoy, uint16_t good,
                                                uint16_t merchant, bool toConvoy) {
    GameCommand c = trade_detail::MakeHalves(CMD_CONVOY_KONTOR_GOODS, static_cast<uint32_t>(amount), convoy,
                                             good, merchant, 0);
    c.SetByte(14, toConvoy ? 1 : 0);
    return c;
}
// 58: bytes 4..7 origin, destination, merchant, player's-trip flag; u16 at 8 amount in trade
// units, at 10 fee, at 12 loss in trade units; byte 14 good, byte 15 a further value.
inline GameCommand MakeOverlandTripCommand(uint8_t origin, uint8_t destination, uint8_t merchant,
                                           uint8_t lead, uint16_t amount, uint16_t fee, uint16_t loss,
                                           uint8_t good, uint8_t extra) {
    GameCommand c = command_detail::Make(CMD_OVERLAND_TRIP);
    c.SetByte(4, origin);
    c.SetByte(5, destination);
    c.SetByte(6, merchant);
    c.SetByte(7, lead);
    c.SetU16(8, amount);
    c.SetU16(10, fee);
    c.SetU16(12, loss);
    c.SetByte(14, good);
    c.SetByte(15, extra);
    return c;
}
// 86: A merchant, B kind, C money, D town (+ 256 to sell).
inline GameCommand MakeSmithyItemCommand(uint32_t merchant, uint32_t kind, int32_t money, uint8_t town,
                                         bool sell) {
    return command_detail::Make(CMD_SMITHY_ITEM, merchant, kind, static_cast<uint32_t>(money),
                                town + (sell ? 256u : 0u));
}
// 88 and 89: A amount, u16 at 8 good, at 10 merchant, at 14 town.
inline GameCommand MakeKontorSellCommand(int32_t amount, uint16_t good, uint16_t merchant, uint16_t town) {
    return trade_detail::MakeHalves(CMD_KONTOR_SELL, static_cast<uint32_t>(amount), good, merchant, 0, town);
}
inline GameCommand MakeKontorBuyCommand(int32_t amount, uint16_t good, uint16_t merchant, uint16_t town) {
    return trade_detail::MakeHalves(CMD_KONTOR_BUY, static_cast<uint32_t>(amount), good, merchant, 0, town);
}
// 90: A merchant, B town, C business type, D percent 0..100.
inline GameCommand MakeProductivityCommand(uint16_t merchant, uint16_t town, uint32_t business,
                                           uint32_t percent) {
    return command_detail::Make(CMD_PRODUCTIVITY, merchant, town, business, percent);
}
// 91: A reserve, B trade value (negative: buy up to -B, positive: sell from B), C kontor index, D good.
inline GameCommand MakeKontorLimitsCommand(int32_t reserve, int32_t value, uint32_t kontor, uint32_t good) {
    return command_detail::Make(CMD_KONTOR_LIMITS, static_cast<uint32_t>(reserve),
                                static_cast<uint32_t>(value), kontor, good);
}
// 92: A money, u16 at 8 merchant, at 10 town, at 12 kind, at 14 count, D non-zero to buy.
inline GameCommand MakeKontorSmithyItemsCommand(int32_t money, uint16_t merchant, uint16_t town,
                                                uint16_t kind, uint16_t count, bool buy) {
    return trade_detail::MakeHalves(CMD_KONTOR_SMITHY_ITEMS, static_cast<uint32_t>(money), merchant, town,
                                    kind, count, buy ? 1u : 0u);
}
// 94: A merchant, B town, C 0 hire or 1 release.
inline GameCommand MakeKontorAdministratorCommand(uint16_t merchant, uint32_t town, bool release) {
    return command_detail::Make(CMD_KONTOR_ADMINISTRATOR, merchant, town, release ? 1u : 0u);
}
// 98: A merchant, B town, C value 0..4, D setting 0..2.
inline GameCommand MakeKontorAutoTradeCommand(uint32_t merchant, uint32_t town, uint32_t value,
                                              uint32_t setting) {
    return command_detail::Make(CMD_KONTOR_AUTO_TRADE, merchant, town, value, setting);
}
// 99: A merchant, B town, byte 12 the option value.
inline GameCommand MakeKontorOptionCommand(uint32_t merchant, uint32_t town, uint8_t value) {
    return command_detail::Make(CMD_KONTOR_OPTION, merchant, town, value);
}
// 102: A good, u16 at 8 merchant, u16 at 12 town, D set (non-zero) or clear.
inline GameCommand MakeKontorSellMaskCommand(uint32_t good, uint16_t merchant, uint16_t town, bool set) {
    return trade_detail::MakeHalves(CMD_KONTOR_SELL_MASK, good, merchant, 0, town, 0, set ? 1u : 0u);
}
// 103: A person record, u16 at 8 merchant, u16 at 12 town, byte 16 the new level.
inline GameCommand MakePromoteAdministratorCommand(uint32_t record, uint16_t merchant, uint16_t town,
                                                   uint8_t level) {
    return trade_detail::MakeHalves(CMD_PROMOTE_ADMINISTRATOR, record, merchant, 0, town, 0, level);
}
