// The town commands. Most check the town and call one town operation, which applies its own
// checks; the event commands schedule an event that carries the command's parameter bytes.
#include "commands/handlers/BuildingCommands.h"

#include <algorithm>
#include <utility>

#include "commands/handlers/HandlerSupport.h"
#include "events/EventQueue.h"
#include "fleet/FleetManager.h"
#include "world/Goods.h"
#include "world/Shipyard.h"
#include "world/Town.h"
#include "world/World.h"

using handlers::TownAt;

namespace {
// Unit types run from 0 to 3; the form and the disband command both refuse a higher number.
constexpr uint32_t kGuardUnitTypes = 4;
// Shares params[0] with the town number, which sits in the low byte: town 5 with the extra hemp
// travels as 0x80000005.
constexpr uint32_t kExtraHempBit = 0x80000000u;
constexpr uint8_t kTravellerFree = 255;

// Adds in 64 bits and clamps, because a signed 32-bit overflow would be undefined. 2147483600 plus
// 100 stays at 2147483647 instead of turning negative; a negative b takes stock away.
int32_t AddSaturated(int32_t a, int32_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// Schedules an event of the type whose payload is the command's 16 parameter bytes.
void ScheduleWithParameters(uint32_t due, uint16_t type, const GameCommand& command) {
    // Schedule can return null; the event is then dropped and the command has no effect.
    ScheduledEvent* e = g_EventQueue.Schedule(due, type);
    if (!e) return;
    // The command's parameters begin at record byte 4 and the event's at record byte 8, so command
    // byte 16 arrives as event byte 20. The handler of such an event must read its fields four
    // bytes further on.
    for (uint32_t i = 0; i < 16; ++i)
        e->params[i] = command.GetByte(4 + i);
}
} // namespace

// Takes three signed amounts from params[1] to params[3], so a negative one lowers the stock. The
// town is read as a single byte because the hemp bit shares its word.
void ExecuteAddBuildingMaterials(GameCommand& command) {
    CTown* town = TownAt(command.GetByte(4));
    if (!town) return;
    int32_t* stock = town->goods.stock;
    stock[GOOD_BRICKS] = AddSaturated(stock[GOOD_BRICKS], static_cast<int32_t>(command.params[1]));
    stock[GOOD_TIMBER] = AddSaturated(stock[GOOD_TIMBER], static_cast<int32_t>(command.params[2]));
    stock[GOOD_IRON_GOODS] = AddSaturated(stock[GOOD_IRON_GOODS], static_cast<int32_t>(command.params[3]));
    if (command.params[0] & kExtraHempBit) stock[GOOD_HEMP] = AddSaturated(stock[GOOD_HEMP], EXTRA_HEMP);
}

void ExecuteOrderShip(GameCommand& command) {
    const uint8_t type = command.GetByte(4);
    const uint8_t merchant = command.GetByte(8);
    CTown* town = TownAt(command.params[2]);
    if (!town || type >= SHIP_TYPE_COUNT || merchant >= g_World.merchantCount) return;
    // An order from a command is always paid: no machine's byte builds a ship without its
    // price. The yard's own events, which may, call the town directly.
    town->OrderShip(merchant, type, 0);
}

// The ship number is tested at full width before it is cut to 16 bits; cutting first could turn an
// oversized number into that of another ship.
void ExecuteCancelShipyardJob(GameCommand& command) {
    const uint32_t merchant = command.params[0];
    const uint32_t ship = command.params[2];
    CTown* town = TownAt(command.params[1]);
    if (!town || merchant >= g_World.merchantCount || ship >= g_FleetManager.shipCapacity) return;
    town->CancelYardJob(merchant, static_cast<uint16_t>(ship));
}

// The merchant, town and occasion are packed into bytes 4 to 6, and the five amounts follow at
// bytes 8, 10, 12, 14 and 16. MakeDonateFoodCommand writes the same layout, so the two must change
// together.
void ExecuteDonateFood(GameCommand& command) {
    const uint8_t merchant = command.GetByte(4);
    CTown* town = TownAt(command.GetByte(5));
    if (!town || merchant >= g_World.merchantCount) return;
    uint16_t amounts[5];
    for (uint32_t i = 0; i < 5; ++i)
        amounts[i] = command.GetU16(8 + 2 * i);
    town->church.DonateFood(merchant, town->index, command.GetByte(6), amounts);
}

void ExecuteChurchExtension(GameCommand& command) {
    CTown* town = TownAt(command.params[1]);
    if (!town || command.params[0] >= g_World.merchantCount) return;
    town->church.ContributeToExtension(command.params[0], town->index,
                                       static_cast<int32_t>(command.params[2]));
}

void ExecuteDonatePoorFund(GameCommand& command) {
    CTown* town = TownAt(command.params[1]);
    if (!town || command.params[0] >= g_World.merchantCount) return;
    town->church.DonateToPoorFund(command.params[0], town->index, static_cast<int32_t>(command.params[2]));
}

// Checks nothing itself. The builder gives each of the four values a word of its own, so the
// 16-bit reads at 8, 12 and 16 take the low halves of params[1] to params[3].
void ExecutePlaceWeather(GameCommand& command) {
    g_FleetManager.AddWeatherCell(command.GetByte(4), command.GetU16(8), command.GetU16(12),
                                  command.GetU16(16));
}

void ExecuteDisbandGuard(GameCommand& command) {
    CTown* town = TownAt(command.params[1]);
    if (!town || command.params[0] >= kGuardUnitTypes) return;
    town->DisbandGuardUnit(command.params[0]);
}

void ExecuteFormGuard(GameCommand& command) {
    CTown* town = TownAt(command.params[1]);
    if (!town || command.params[0] >= kGuardUnitTypes) return;
    town->FormGuardUnit(command.params[0]);
}

void ExecuteSmithyGood(GameCommand& command) {
    CTown* town = TownAt(command.params[0]);
    if (!town) return;
    const uint32_t good = command.params[1];
    // A good outside the range from GOOD_SWORD to GOOD_CARBINE stores 0; the previous product is
    // not kept.
    town->weaponsmithProduct = good >= GOOD_SWORD && good <= GOOD_CARBINE ? good : 0;
}

void ExecuteTavernSellers(GameCommand& command) {
    // Eight pairs fill the 16 parameter bytes: pair 3 has its town at byte 10 and its value at
    // byte 11. A pair whose town does not exist is skipped and the rest still apply; if a town is
    // named twice, the later pair wins.
    for (uint32_t k = 0; k < TAVERN_SELLER_PAIRS; ++k)
        if (CTown* town = TownAt(command.GetByte(4 + 2 * k))) town->traveller = command.GetByte(5 + 2 * k);
}

void ExecuteTavernVisitor(GameCommand& command) {
    CTown* town = TownAt(command.params[0]);
    const uint32_t destination = command.params[1];
    // Both towns must exist before anything is written, since the destination's index is stored in
    // the record.
    if (!town || !TownAt(destination)) return;
    // A traveller bound to a merchant stays with him.
    if (town->tavernPerson != 0 && town->tavernPerson < g_World.merchantCount) return;
    // Reached when the old person is 0 or not below the merchant count. With 30 merchants, person
    // 7 blocks a new visitor, while 0 and 255 give way.
    town->tavernPerson = kTravellerFree;
    town->personStamp = command.params[2];
    town->tavernWordC = command.GetU16(16);
    town->tavernByteA = static_cast<uint8_t>(destination);
}

// Writes one of six loan records, overwriting what it held. Slots 0 to 2 are the bank's offers and
// 3 to 5 the requests, so slot 4 means loanRequests[1].
void ExecuteBankLoanRequest(GameCommand& command) {
    CTown* town = TownAt(command.GetByte(16));
    // The slot is in bits 8 to 10 of params[3], above the town's byte: 0x0405 means town 5, slot
    // 4. The mask still lets 6 and 7 through, which the next test refuses.
    const uint32_t slot = (command.params[3] >> 8) & 7;
    if (!town || slot >= TOWN_LOAN_REQUEST_SLOTS) return;
    LoanEntry& e = slot < 3 ? town->bankOffers[slot] : town->loanRequests[slot - 3];
    e.standing = command.GetByte(4);
    e.firstName = command.GetByte(5);
    e.familyName = command.GetByte(6);
    e.term = command.GetByte(7);
    e.amount = command.GetU16(8);
}

void ExecuteStartPlague(GameCommand& command) {
    // A plague asked for on the year's last days starts early next year.
    const uint32_t day = command.GetU16(16);
    // Bounds the day to this year and the next, counted from the start of this year.
    if (day >= 2 * DAYS_PER_YEAR) return;
    uint32_t due;
    // A day still to come counts from the start of the current year, so a number past
    // DAYS_PER_YEAR runs over into the next one. A day already gone falls back to the start of
    // tomorrow.
    if (day >= g_World.dayOfYear)
        due = (static_cast<uint32_t>(g_World.year) * DAYS_PER_YEAR + day) * TICKS_PER_DAY;
    else
        due = (g_World.tick / TICKS_PER_DAY + 1) * TICKS_PER_DAY;
    ScheduleWithParameters(due, EREIGNIS_SEUCHEINDERSTADT, command);
}

void ExecuteStartFire(GameCommand& command) {
    // A start tick that has passed is raised to the current tick. The payload still carries the
    // tick as it was asked for, because params[0] is among the copied bytes.
    ScheduleWithParameters(std::max(g_World.tick, command.params[0]), EREIGNIS_FEUERINDERSTADT, command);
}

// Schedules one event with up to eight towns that lack the TOWN_HANSEATIC flag. The order of the
// towns, the day and the tick all come from the command's words and the world state, with no
// random draw here, so equal input gives an equal event.
void ExecuteScheduleTownLogic(GameCommand& command) {
    // From day 59 on, this year's date counts as past and the event moves to next year; on day 58
    // it still falls in this year.
    const uint32_t year = g_World.year + (g_World.dayOfYear > 58 ? 1u : 0u);
    // params[0] delays the event by 0 to 15 days and params[1] by 0 to 255 ticks: 35 in params[0]
    // gives 3, hence day 62.
    const uint32_t due = ((command.params[0] % 16) + year * DAYS_PER_YEAR + TOWN_LOGIC_DAY) * TICKS_PER_DAY +
                         (command.params[1] % 256);
    uint8_t payload[16] = {};
    uint32_t n = 0;
    for (uint32_t t = 0; t < g_World.GetTownCount() && n < TOWN_LOGIC_TOWNS; ++t)
        if (!(g_World.GetTown(t)->flags & TOWN_HANSEATIC)) payload[n++] = static_cast<uint8_t>(t);
    // The parameter words shuffle the town list; payload[i] is record byte 8 + i.
    for (uint32_t j = 0; j < 4; ++j) {
        // A cleared bit makes the swap and a set bit leaves it out. For j = 1 the three swaps are
        // 1 with 5, 2 with 3, and 1 with 6; they build on one another, so changing their order
        // changes the result.
        const uint8_t bits = static_cast<uint8_t>(command.params[j]);
        if (!(bits & 1)) std::swap(payload[j], payload[4 + j]);
        if (!(bits & 2)) std::swap(payload[2 * j], payload[2 * j + 1]);
        if (!(bits & 4)) std::swap(payload[j], payload[7 - j]);
    }
    // The upper half of the payload holds the low 16 bits of each word, low byte first: 0x1234 in
    // params[0] becomes 0x34, 0x12 at payload[8] and payload[9].
    for (uint32_t k = 0; k < 4; ++k) {
        payload[8 + 2 * k] = static_cast<uint8_t>(command.params[k]);
        payload[9 + 2 * k] = static_cast<uint8_t>(command.params[k] >> 8);
    }
    ScheduledEvent* e = g_EventQueue.Schedule(due, EREIGNIS_STADTLOGIK);
    if (!e) return;
    std::copy(std::begin(payload), std::end(payload), e->params);
}

void ExecuteFreezeHarbours(GameCommand& command) {
    const uint32_t end = command.params[3];
    // An end that is not ahead of the current tick is refused before any harbour is flagged.
    if (g_World.tick >= end) return;
    for (uint32_t k = 0; k < 3; ++k) {
        CTown* town = TownAt(command.params[k]);
        // A number that names no town is passed over, so one command can freeze fewer than three
        // harbours.
        if (!town) continue;
        town->flags |= TOWN_FLAG_HARBOUR_FROZEN;
        if (ScheduledEvent* e = g_EventQueue.Schedule(end, EREIGNIS_EISFELDENDE))
            e->SetU32(8, command.params[k]);
    }
}

// Stores the due tick again in the payload, followed by the value and the byte. The byte comes
// from the start of params[2], where MakePepperEventCommand puts it.
void ExecutePepperEvent(GameCommand& command) {
    ScheduledEvent* e = g_EventQueue.Schedule(command.params[0], EREIGNIS_PFEFFER);
    if (!e) return;
    e->SetU32(8, command.params[0]);
    e->SetU32(12, command.params[1]);
    e->SetU8(16, command.GetByte(12));
}

GameCommand MakeAddBuildingMaterialsCommand(uint8_t town, bool extraHemp, int32_t bricks, int32_t timber,
                                            int32_t ironGoods) {
    return command_detail::Make(CMD_ADD_BUILDING_MATERIALS, town | (extraHemp ? kExtraHempBit : 0u),
                                static_cast<uint32_t>(bricks), static_cast<uint32_t>(timber),
                                static_cast<uint32_t>(ironGoods));
}

GameCommand MakeOrderShipCommand(uint8_t type, uint8_t merchant, uint32_t town) {
    return command_detail::Make(CMD_ORDER_SHIP, type, merchant, town, 0);
}

GameCommand MakeCancelShipyardJobCommand(uint32_t merchant, uint32_t town, uint32_t ship) {
    return command_detail::Make(CMD_CANCEL_SHIPYARD_JOB, merchant, town, ship);
}

GameCommand MakeDonateFoodCommand(uint8_t merchant, uint8_t town, uint8_t occasion,
                                  const uint16_t amounts[5]) {
    GameCommand c = command_detail::Make(CMD_DONATE_FOOD);
    c.SetByte(4, merchant);
    c.SetByte(5, town);
    c.SetByte(6, occasion);
    for (uint32_t i = 0; i < 5; ++i)
        c.SetU16(8 + 2 * i, amounts[i]);
    return c;
}

// Both church commands share one layout of merchant, town and money, so the flag merely selects
// the command type.
GameCommand MakeChurchGiftCommand(bool extension, uint32_t merchant, uint32_t town, int32_t money) {
    return command_detail::Make(extension ? CMD_CHURCH_EXTENSION : CMD_DONATE_POOR_FUND, merchant, town,
                                static_cast<uint32_t>(money));
}

GameCommand MakePlaceWeatherCommand(uint8_t kind, uint16_t lifetime, uint16_t x, uint16_t y) {
    return command_detail::Make(CMD_PLACE_WEATHER, kind, lifetime, x, y);
}

GameCommand MakeGuardUnitCommand(bool form, uint32_t unitType, uint32_t town) {
    return command_detail::Make(form ? CMD_FORM_GUARD : CMD_DISBAND_GUARD, unitType, town);
}

GameCommand MakeSmithyGoodCommand(uint32_t town, uint32_t good) {
    return command_detail::Make(CMD_SMITHY_GOOD, town, good);
}

GameCommand MakeTavernSellersCommand(const uint8_t towns[TAVERN_SELLER_PAIRS],
                                     const uint8_t values[TAVERN_SELLER_PAIRS]) {
    GameCommand c = command_detail::Make(CMD_TAVERN_SELLERS);
    for (uint32_t k = 0; k < TAVERN_SELLER_PAIRS; ++k) {
        c.SetByte(4 + 2 * k, towns[k]);
        c.SetByte(5 + 2 * k, values[k]);
    }
    return c;
}

GameCommand MakeTavernVisitorCommand(uint32_t town, uint32_t otherTown, uint32_t value, uint16_t amount) {
    return command_detail::Make(CMD_TAVERN_VISITOR, town, otherTown, value, amount);
}

GameCommand MakeBankLoanRequestCommand(uint8_t town, uint8_t slot, uint8_t citizenClass, uint8_t firstName,
                                       uint8_t familyName, uint8_t weeks, uint16_t amount) {
    GameCommand c = command_detail::Make(CMD_BANK_LOAN_REQUEST);
    c.SetByte(4, citizenClass);
    c.SetByte(5, firstName);
    c.SetByte(6, familyName);
    c.SetByte(7, weeks);
    c.SetU16(8, amount);
    // Fills the whole last word, so bytes 16 to 19 must not be set separately before it. The mask
    // keeps a large slot number out of the bits above the field.
    c.params[3] = town | (static_cast<uint32_t>(slot & 7) << 8);
    return c;
}

GameCommand MakeFreezeHarboursCommand(uint32_t townA, uint32_t townB, uint32_t townC, uint32_t endTick) {
    return command_detail::Make(CMD_FREEZE_HARBOURS, townA, townB, townC, endTick);
}

GameCommand MakePepperEventCommand(uint32_t tick, uint32_t value, uint8_t byte) {
    GameCommand c = command_detail::Make(CMD_PEPPER_EVENT, tick, value);
    c.SetByte(12, byte);
    return c;
}
