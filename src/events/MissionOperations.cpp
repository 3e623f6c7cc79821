// The operations of the mission scripts: what each opcode reads of the world or changes in it.
// Indices out of range give their "none" value; an opcode this program does not know ends the
// mission.
#include <algorithm>
#include <cstring>
#include <optional>
#include <cstdio>
#include <string>
#include <vector>

#include "Rand.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "commands/handlers/BuildingCommands.h"
#include "commands/handlers/MilitaryCommands.h"
#include "events/ControlStep.h"
#include "events/EventQueue.h"
#include "events/EventSupport.h"
#include "events/MissionRun.h"
#include "events/MessageQueue.h"
#include "events/SessionLink.h"
#include "events/WorldEventSupport.h"
#include "events/WorldEvents.h"
#include "fleet/FleetManager.h"
#include "fleet/PirateNest.h"
#include "fleet/SeaNavigation.h"
#include "fleet/PersonRecord.h"
#include "fleet/Ship.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/MissionCatalogue.h"
#include "world/NameLists.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"

using namespace world_events;

namespace {
// Adds whole sale units of the good to a stock (units < 0 takes them away, no more than it
// holds); the units that moved.
int64_t MoveStockUnits(int32_t& stock, int32_t good, int64_t units) {
    // Stock counts base units while the scripts count sale units. With a sale unit of 10, a stock
    // of 25 and units of -4, the loss is min(40, 25) = 25, the stock drops to 0 and the result is
    // 2, as the division drops the part unit. The result is positive for a removal too.
    const int32_t unit = GetSaleUnit(good);
    if (units >= 0) {
        stock = static_cast<int32_t>(std::min<int64_t>(stock + units * unit, INT32_MAX));
        return units;
    }
    // The floor of 0 means a stock that is already negative loses nothing, instead of a negative
    // loss raising it.
    const int64_t loss = std::min<int64_t>(-units * unit, std::max(stock, 0));
    stock -= static_cast<int32_t>(loss);
    return loss / unit;
}

// The merchant's words that opcodes read into register 2 (-1 for no merchant).
struct MerchantWord {
    // Opcodes in this table are answered before the switch of MerchantOperation is reached, so a
    // case there with the same number would never run.
    uint8_t op;
    int32_t (*read)(const CMerchant&);
};
constexpr MerchantWord kMerchantWords[] = {
    {1, [](const CMerchant& m) -> int32_t { return m.cash; }},
    {7, [](const CMerchant& m) -> int32_t { return m.homeTown; }},
    {17, [](const CMerchant& m) -> int32_t { return m.familyName; }},
    {18, [](const CMerchant& m) -> int32_t { return m.firstName; }},
    {19, [](const CMerchant& m) -> int32_t { return m.male; }},
    {20, [](const CMerchant& m) -> int32_t { return m.GetRank(); }},
    {21,
     [](const CMerchant& m) -> int32_t {
         // The home town serves as an index into careerStage, so a value outside the array reads
         // as stage 0 rather than past its end.
         return m.homeTown < MERCHANT_TOWNS ? m.careerStage[m.homeTown] : 0;
     }},
    {45, [](const CMerchant& m) -> int32_t { return m.companyValue; }},
    {49,
     [](const CMerchant& m) -> int32_t {
         // Only the low byte counts, taken as signed: 0x00F0 reads as -16, and 300 (0x012C) has
         // the low byte 44 and reads as 20. Opcode 97 adds to the whole 16-bit word, so a large
         // sum there can change the sign seen here.
         return std::clamp<int32_t>(static_cast<int8_t>(m.standingAdjust & 0xFF), -20, 20);
     }},
};
} // namespace

namespace mission_detail {

CMerchant* MissionRun::MerchantOf(int32_t i) {
    // The sign is tested before the cast, since -1 as unsigned would become a huge index. Callers
    // rely on null for a missing merchant and turn it into their own "none" value.
    return i >= 0 ? MerchantAt(static_cast<uint32_t>(i)) : nullptr;
}

CTown* MissionRun::TownOf(int32_t i) {
    return i >= 0 ? TownAt(static_cast<uint32_t>(i)) : nullptr;
}

uint32_t MissionRun::HumanMerchantCount() {
    uint32_t humans = 0;
    for (uint32_t i = 0; i < g_World.merchantCount; ++i)
        humans += g_World.merchants[i].aiKind == 0;
    return humans;
}

// Asks each kind in turn until one claims the opcode. An empty optional means "not mine", while
// true or false is a final answer, so an opcode claimed by two kinds goes to the earlier one in
// the list.
bool MissionRun::Operation(uint8_t op, bool& jumped) {
    // Each kind of operation answers for its own opcodes.
    using Kind = std::optional<bool> (MissionRun::*)(uint8_t, bool&);
    static constexpr Kind kKinds[] = {
        &MissionRun::ControlOperation,    &MissionRun::TimeOperation,     &MissionRun::MerchantOperation,
        &MissionRun::TownOperation,       &MissionRun::ShipOperation,     &MissionRun::EventOperation,
        &MissionRun::ShipChoiceOperation, &MissionRun::SettingsOperation, &MissionRun::PirateOperation,
    };
    // The condition tests whether the optional holds a value, not the value itself. A kind that
    // knows the opcode but failed returns false at once, and no later kind is tried.
    for (const Kind kind : kKinds)
        if (const std::optional<bool> ok = (this->*kind)(op, jumped)) return *ok;
    // An operation this program does not know ends the mission.
    return false;
}

// Jumps, branches and arithmetic on the registers.
std::optional<bool> MissionRun::ControlOperation(uint8_t op, bool& jumped) {
    // A branch names both ways out: bytes 1 and 2 are the compared registers, bytes 3-4 the target
    // when the test holds, bytes 5-6 the target when it does not. Target refuses a command number
    // at or past m_count, and then neither the event nor jumped is changed.
    auto branch = [&](bool taken) {
        uint16_t target = 0;
        if (!Target(taken ? 3 : 5, target)) return false;
        Event()->SetU16(MISSION_NEXT_COMMAND, target);
        jumped = true;
        return true;
    };
    // Reg never gives null. A bad operand byte yields the scratch word and sets m_broken, which is
    // why the cases here and in the other kinds dereference it without a check.
    switch (op) {
    case 10: {
        // Byte 1 is the register and the literal follows in bytes 2 to 5, lowest byte first.
        uint32_t v = 0;
        if (!U32(m_at + 2, v)) return false;
        *Reg(1) = static_cast<int32_t>(v);
        return true;
    }
    case 11:
        *Reg(3) = static_cast<int32_t>(static_cast<int64_t>(*Reg(1)) + *Reg(2));
        return true;
    case 12:
        *Reg(3) = static_cast<int32_t>(static_cast<int64_t>(*Reg(1)) - *Reg(2));
        return true;
    case 13:
        *Reg(3) = static_cast<int32_t>(static_cast<int64_t>(*Reg(1)) * *Reg(2));
        return true;
    case 14: {
        // In 64 bits INT32_MIN / -1 is an ordinary division; in 32 bits it would overflow and
        // could trap. The quotient is cut towards zero, so -7 / 2 gives -3.
        const int64_t a = *Reg(1), b = *Reg(2);
        // Division by zero gives zero.
        *Reg(3) = b == 0 ? 0 : static_cast<int32_t>(a / b);
        return true;
    }
    case 23:
        return branch(*Reg(1) < *Reg(2));
    case 24:
        return branch(*Reg(1) <= *Reg(2));
    case 25:
        return branch(*Reg(1) == *Reg(2));
    case 26:
        return branch(*Reg(1) != *Reg(2));
    case 27:
        return branch(*Reg(1) >= *Reg(2));
    case 28:
        return branch(*Reg(1) > *Reg(2));
    // An unconditional jump has no registers, so its target starts at byte 1 and not at byte 3 as
    // in the branches.
    case 29: {
        uint16_t target = 0;
        if (!Target(1, target)) return false;
        Event()->SetU16(MISSION_NEXT_COMMAND, target);
        jumped = true;
        return true;
    }
    case 88: {
        // A register number out of range reads the "none" value.
        const int64_t n = *Reg(1);
        // The range is tested here because RegByIndex would mark the whole run broken for a bad
        // index. For this opcode the index is a value the script computed, and a miss is an
        // ordinary answer of -1.
        const uint16_t count = Event()->U16(MISSION_WORD_COUNT);
        *Reg(2) = n >= 0 && n < count ? *RegByIndex(n) : -1;
        return true;
    }
    case 89: {
        const int64_t n = *Reg(1);
        const int32_t v = *Reg(2);
        // A write to a register out of range is dropped and the script goes on, matching the read
        // in opcode 88.
        if (n >= 0 && n < Event()->U16(MISSION_WORD_COUNT)) *RegByIndex(n) = v;
        return true;
    }
    default:
        return std::nullopt;
    }
}

// The clock, chance and counts of the world.
std::optional<bool> MissionRun::TimeOperation(uint8_t op, bool&) {
    CWorld& w = g_World;
    const uint32_t now = g_World.tick;
    const uint32_t humans = HumanMerchantCount();
    switch (op) {
    // The tick is divided by 256 before the subtraction, so startTick counts in units of 256 ticks
    // despite its name: tick 2560 with a startTick of 4 gives 6.
    case 2:
        *Reg(1) = static_cast<int32_t>(now / 256 - w.startTick);
        return true;
    case 5:
        *Reg(1) = static_cast<int32_t>(now);
        return true;
    // The product is unsigned, so a negative count steps back in time: -1 gives the tick 256
    // before now.
    case 6:
        *Reg(2) = static_cast<int32_t>(now + static_cast<uint32_t>(*Reg(1)) * 256);
        return true;
    // Draws a town from the command number, tick, slot and a population instead of crt::rand, so
    // it leaves the random sequence untouched and the same state gives the same town. With no
    // towns the result is -1, which also avoids a modulo by zero.
    case 33: {
        const uint32_t pop = w.townCount > 1 ? static_cast<uint32_t>(w.towns[1].population) : 0;
        const uint32_t pc = Event()->U16(MISSION_NEXT_COMMAND);
        *Reg(1) = w.townCount ? static_cast<int32_t>((pc * (now + m_slot + pop)) % w.townCount) : -1;
        return true;
    }
    // Gives a chance value from 0 to 99. With now + m_slot = 1007 and a population of 2000 it is
    // 1007 * 2003 = 2017021, thus 21. The added 3 keeps the factor from being zero when there is
    // no town 3.
    case 34: {
        const uint32_t pop = w.townCount > 3 ? static_cast<uint32_t>(w.towns[3].population) : 0;
        *Reg(1) = static_cast<int32_t>(((now + m_slot) * (pop + 3)) % 100);
        return true;
    }
    case 4: {
        // A game without human merchants has none to name.
        const int32_t t = *Reg(1);
        if (humans == 0 || w.townCount == 0) {
            *Reg(1) = -1;
            return true;
        }
        const CTown* tt = TownOf(t);
        // The town's population picks the human merchant: 1234 people in a world of 24 towns give
        // 10, and with 3 humans 10 % 3 = 1, the second human. An unknown town picks the first.
        const uint32_t pick = (tt ? static_cast<uint32_t>(tt->population) % w.townCount : 0) % humans;
        uint32_t seen = 0;
        // The seen counter moves only for human merchants, because the second half of the
        // condition is not evaluated for the others. Register 1 is both the town read and the
        // merchant written.
        for (uint32_t i = 0; i < w.merchantCount; ++i)
            if (w.merchants[i].aiKind == 0 && seen++ == pick) {
                *Reg(1) = static_cast<int32_t>(i);
                break;
            }
        return true;
    }
    case 57:
        *Reg(1) = static_cast<int32_t>(humans);
        return true;
    // Finds the next human merchant after the given one, wrapping at the end. With 4 merchants and
    // humans 0 and 2, a start at 2 looks at 3, then 0, and gives 0. The last step returns to the
    // start itself, so a lone human follows himself; without humans the input comes back
    // unchanged.
    case 63: {
        const int32_t from = *Reg(1);
        int32_t next = from;
        for (uint32_t k = 1; k <= w.merchantCount; ++k) {
            const uint32_t i =
                (static_cast<uint32_t>(std::max(from, 0)) + k) % std::max<uint32_t>(w.merchantCount, 1);
            if (w.merchants[i].aiKind == 0) {
                next = static_cast<int32_t>(i);
                break;
            }
        }
        *Reg(2) = next;
        return true;
    }
    case 67:
        *Reg(1) = static_cast<int32_t>(w.townCount);
        return true;
    case 86:
        *Reg(1) = w.aldermanSeatTown;
        return true;
    // Gives a number from 0 to mod - 1 that depends on tick and slot alone. A modulus of zero or
    // less gives 0 instead of dividing.
    case 9: {
        const int64_t mod = *Reg(1);
        *Reg(2) = mod > 0 ? static_cast<int32_t>((int64_t{now} + m_slot) % mod) : 0;
        return true;
    }
    case 35: {
        const int32_t which = *Reg(1);
        const uint32_t pop = w.townCount > 7 ? static_cast<uint32_t>(w.towns[7].population) : 1;
        const uint32_t v = ((now + m_slot) * pop) & 0x00FFFFFFu;
        // Both 2 and any value with bit 0x80 other than 1 ask for a female name, so a name number
        // made by this opcode can be passed back in to get another of the same kind.
        const bool female = which == 2 || ((which & 0x80) && which != 1);
        // The counts are raised to at least 1 so that an empty name list does not lead to a modulo
        // by zero. Bit 0x80 marks the female list in the result: entry 5 is returned as 133 for a
        // female and as 5 for a male.
        const uint32_t females = std::max<uint32_t>(g_NameLists.femaleCount, 1);
        const uint32_t males = std::max<uint32_t>(g_NameLists.maleCount, 1);
        *Reg(2) = female ? static_cast<int32_t>(0x80 | (v % females)) : static_cast<int32_t>(v % males);
        return true;
    }
    case 36: {
        const uint32_t a = w.townCount > 6 ? static_cast<uint32_t>(w.towns[6].population) : 0;
        const uint32_t b = w.townCount > 7 ? static_cast<uint32_t>(w.towns[7].population) : 0;
        const uint32_t v = ((m_slot + a + b) * (now % 65536)) & 0x0FFFFFFFu;
        *Reg(1) = static_cast<int32_t>(v % std::max<uint32_t>(g_NameLists.familyCount, 1));
        return true;
    }
    case 113: {
        int32_t n = 0;
        for (uint32_t i = 0; i < w.townCount; ++i)
            n += w.towns[i].region < 20;
        *Reg(1) = n;
        return true;
    }
    // Lets a key through at most once per interval, using a small table in the mission's own
    // registers. Byte 1 is itself the first register number, not a register to read: with base 10
    // and n = 4, registers 10-13 hold start ticks and 14-17 the keys. A start tick of 0 marks a
    // free entry.
    case 60: {
        uint8_t base = 0;
        if (!Byte(m_at + 1, base)) return false;
        const int64_t n = *Reg(2);
        const int32_t key = *Reg(3);
        const uint32_t interval = static_cast<uint32_t>(*Reg(4));
        // The operands were copied above, so a script may name one of those registers for the
        // result without losing its value when it is cleared.
        int32_t* result = Reg(5);
        *result = 0;
        // The whole table, ticks and keys, must lie within the mission's registers. Otherwise the
        // operation fails, with the result already set to 0.
        if (n <= 0 || n > 128 || base + 2 * n > Event()->U16(MISSION_WORD_COUNT)) return false;
        int64_t empty = -1;
        bool stopped = false;
        for (int64_t i = 0; i < n && !stopped; ++i) {
            int32_t* start = RegByIndex(base + i);
            int32_t* k = RegByIndex(base + n + i);
            if (*start == 0) {
                if (empty < 0) empty = i;
                continue;
            }
            // An entry whose interval has run out is renewed if it holds the wanted key and freed
            // if it holds another. One still running with the wanted key stops the search with
            // result 0.
            if (static_cast<uint32_t>(*start) + interval <= now) {
                if (*k == key) {
                    *start = static_cast<int32_t>(now);
                    *result = 1;
                    stopped = true;
                } else {
                    *start = 0;
                    *k = 0;
                    if (empty < 0) empty = i;
                }
            } else if (*k == key) {
                stopped = true;
            }
        }
        // The key was in no entry, so it takes the first free one and passes. When all entries are
        // still running for other keys, the result stays 0 and nothing is stored.
        if (!stopped && empty >= 0) {
            *RegByIndex(base + empty) = static_cast<int32_t>(now);
            *RegByIndex(base + n + empty) = key;
            *result = 1;
        }
        return true;
    }
    default:
        return std::nullopt;
    }
}

// What a merchant holds and is.
std::optional<bool> MissionRun::MerchantOperation(uint8_t op, bool&) {
    CWorld& w = g_World;
    const uint32_t now = g_World.tick;
    for (const MerchantWord& word : kMerchantWords)
        if (word.op == op) {
            const CMerchant* m = MerchantOf(*Reg(1));
            *Reg(2) = m ? word.read(*m) : -1;
            return true;
        }
    switch (op) {
    // Reputation is handed to the script as fixed point with 16 fraction bits: 1.5 becomes 98304.
    // Opcode 77 takes its change in thousandths instead, so 250 there adds 0.25.
    case 46: {
        const CMerchant* m = MerchantOf(*Reg(1));
        const int32_t t = *Reg(2);
        *Reg(3) = m && t >= 0 && t < static_cast<int32_t>(MERCHANT_TOWNS)
                      ? static_cast<int32_t>(m->reputation[t] * 65536.0f)
                      : -1;
        return true;
    }
    case 77: {
        CMerchant* m = MerchantOf(*Reg(1));
        const int32_t amount = *Reg(2);
        const int32_t t = *Reg(3);
        if (m && t >= 0 && t < static_cast<int32_t>(MERCHANT_TOWNS)) m->reputation[t] += amount / 1000.0f;
        return true;
    }
    // Adds to the cash, or takes from it when negative, and books the amount as income or expense.
    // The sums are made in 64 bits and clamped, so they stop at their limits instead of wrapping.
    // Expenses are kept as a positive total: -500 raises totalMiscExpenses by 500, and the totals
    // take the full amount even when the cap cuts the cash.
    case 248: {
        CMerchant* m = MerchantOf(*Reg(1));
        const int64_t v = *Reg(2);
        if (m) {
            m->cash =
                static_cast<int32_t>(std::clamp<int64_t>(int64_t{m->cash} + v, INT32_MIN, MERCHANT_CASH_CAP));
            if (v >= 0)
                m->totalMiscIncome =
                    static_cast<int32_t>(std::min<int64_t>(m->totalMiscIncome + v, INT32_MAX));
            else
                m->totalMiscExpenses =
                    static_cast<int32_t>(std::min<int64_t>(m->totalMiscExpenses - v, INT32_MAX));
        }
        return true;
    }
    // The spouse's town doubles as the sign of a marriage: a number that is no town means there is
    // none. A missing merchant gives 0 here, not -1.
    case 115: {
        const CMerchant* m = MerchantOf(*Reg(1));
        *Reg(2) = m && m->spouseTown < w.townCount ? 1 : 0;
        return true;
    }
    case 97: {
        CMerchant* m = MerchantOf(*Reg(1));
        const int32_t v = *Reg(2);
        if (m)
            m->standingAdjust =
                static_cast<int16_t>(std::clamp<int32_t>(m->standingAdjust + v, INT16_MIN, 32767));
        return true;
    }
    case 37: {
        const CMerchant* m = MerchantOf(*Reg(1));
        int32_t has = 0;
        if (m) {
            // Letters are chained by index, and any index at or past the capacity ends the chain.
            // The step count bounds the walk should the links ever form a ring; the other chain
            // walks in this code use the same guard.
            uint32_t steps = 0;
            for (uint16_t l = m->letterListHead;
                 l < g_MessageQueue.GetCapacity() && steps++ < g_MessageQueue.GetCapacity();
                 l = g_MessageQueue.GetMessage(l)->next) {
                const uint8_t type = g_MessageQueue.GetMessage(l)->type;
                if (type == BRIEFSINN_MISSIONSKARTENEU || type == BRIEFSINN_MISSIONSKARTE) has = 1;
            }
        }
        *Reg(2) = has;
        return true;
    }
    // Answers whether any human merchant holds a tavern mission letter for this subject that has
    // not yet expired. Letters of computer merchants are not looked at.
    case 74: {
        const int32_t subject = *Reg(1);
        int32_t found = 0;
        for (uint32_t m = 0; m < w.merchantCount && !found; ++m) {
            if (w.merchants[m].aiKind != 0) continue;
            uint32_t steps = 0;
            for (uint16_t l = w.merchants[m].letterListHead;
                 l < g_MessageQueue.GetCapacity() && steps++ < g_MessageQueue.GetCapacity();
                 l = g_MessageQueue.GetMessage(l)->next) {
                const PlayerMessage* p = g_MessageQueue.GetMessage(l);
                if (p->type != BRIEFSINN_MISSION_KNEIPENTYP || p->subject != subject) continue;
                const uint8_t* h = g_MessageQueue.GetMissionHeader(l);
                // Bytes 4 to 7 of the header hold the last valid tick, lowest byte first, so 00 01
                // 00 00 means tick 256. The letter still counts on that very tick. A letter
                // without a header gets 0 and so counts as expired at any later tick.
                const uint32_t valid = h ? (h[4] | h[5] << 8 | h[6] << 16 | uint32_t(h[7]) << 24) : 0;
                if (valid >= now) found = 1;
            }
        }
        *Reg(2) = found;
        return true;
    }
    default:
        return std::nullopt;
    }
}

// Towns and kontors: their stocks, buildings and people.
std::optional<bool> MissionRun::TownOperation(uint8_t op, bool&) {
    CWorld& w = g_World;
    const uint32_t now = g_World.tick;
    switch (op) {
    case 52: {
        const CTown* t = TownOf(*Reg(1));
        *Reg(2) = t ? t->population : -1;
        return true;
    }
    case 69: {
        const CTown* t = TownOf(*Reg(1));
        *Reg(2) = t && (t->flags & 0x10) ? 1 : 0;
        return true;
    }
    case 83: {
        const int32_t a = *Reg(1), b = *Reg(2);
        *Reg(3) =
            a >= 0 && b >= 0 ? w.GetTownDistance(static_cast<uint32_t>(a), static_cast<uint32_t>(b)) : 255;
        return true;
    }
    case 96: {
        const CTown* t = TownOf(*Reg(1));
        *Reg(2) = t ? t->lordMayor : -1;
        return true;
    }
    case 98: {
        const int32_t good = *Reg(1);
        const CTown* t = TownOf(*Reg(2));
        *Reg(3) = t && good >= 0 && good < kGoodCount ? t->goods.stock[good] / GetSaleUnit(good) : -1;
        return true;
    }
    case 107: {
        const CTown* t = TownOf(*Reg(1));
        // 255 is the stage's own "none" value and also stands in for an unknown town here, so both
        // reach the script as -1.
        const uint8_t stage = t ? t->GetExpansionStage() : 255;
        *Reg(2) = stage == 255 ? -1 : stage;
        return true;
    }
    case 76: {
        CTown* t = TownOf(*Reg(1));
        const int32_t good = *Reg(2);
        const int64_t units = *Reg(3);
        int64_t moved = 0;
        if (t && good >= 0 && good < kGoodCount) moved = MoveStockUnits(t->goods.stock[good], good, units);
        *Reg(4) = static_cast<int32_t>(moved);
        return true;
    }
    case 56: {
        const int32_t m = *Reg(1), t = *Reg(2);
        *Reg(3) =
            m >= 0 && t >= 0 && w.GetOrCreateKontor(static_cast<uint32_t>(m), static_cast<uint32_t>(t), false)
                ? 1
                : 0;
        return true;
    }
    case 71: {
        const int32_t m = *Reg(1), t = *Reg(2), good = *Reg(3);
        const CKontor* k =
            m >= 0 && t >= 0 ? w.GetOrCreateKontor(static_cast<uint32_t>(m), static_cast<uint32_t>(t), false)
                             : nullptr;
        *Reg(4) = k && good >= 0 && good < kGoodCount ? k->goods.stock[good] / GetSaleUnit(good) : -1;
        return true;
    }
    // Finds the next stop of a route while keeping a memory of recent towns. Registers 1 to 3 are
    // the towns to avoid and register 4 is the current one; afterwards all move up by one. From 2,
    // 5, 7, 4 and a found town 9 they become 5, 7, 4, 9. Opcode 111 also passes a ship, where 41
    // passes 0xFFFF.
    case 41:
    case 111: {
        uint16_t ship = 0xFFFF;
        if (op == 111) ship = static_cast<uint16_t>(*Reg(6));
        int32_t* r1 = Reg(1);
        int32_t* r2 = Reg(2);
        int32_t* r3 = Reg(3);
        int32_t* r4 = Reg(4);
        const bool mode = *Reg(5) != 0;
        // Checked before anything is written: a bad operand would make some of these pointers
        // share the scratch word, and the shift below would then leave the good registers half
        // changed.
        if (m_broken) return false;
        const uint8_t excluded[3] = {static_cast<uint8_t>(*r1), static_cast<uint8_t>(*r2),
                                     static_cast<uint8_t>(*r3)};
        const int32_t from = *r4;
        const uint8_t found =
            from >= 0 && static_cast<uint32_t>(from) < w.townCount
                ? w.FindNearestTownExcept(static_cast<uint32_t>(from), excluded, 3, mode, ship)
                : 255;
        *r1 = *r2;
        *r2 = *r3;
        *r3 = from;
        *r4 = found < w.townCount ? found : -1;
        return true;
    }
    case 68: {
        const CMerchant* m = MerchantOf(*Reg(1));
        int32_t result = -1;
        if (m) {
            // The merchant's kontors are gathered first so that the tick can pick one by its
            // remainder. Within one tick the choice stays the same; with no kontor the result is
            // -1.
            std::vector<uint16_t> kontors;
            uint32_t steps = 0;
            for (uint16_t k = m->kontorHead; k < w.kontorCapacity && steps++ < w.kontorCapacity;
                 k = w.kontors[k].nextOfMerchant)
                kontors.push_back(k);
            if (!kontors.empty()) result = w.kontors[kontors[now % kontors.size()]].town;
        }
        *Reg(2) = result;
        return true;
    }
    case 238:
    case 72: {
        const int32_t m = *Reg(1), t = *Reg(2), good = *Reg(3);
        const int64_t units = *Reg(4);
        CKontor* k = m >= 0 && t >= 0
                         ? w.GetOrCreateKontor(static_cast<uint32_t>(m), static_cast<uint32_t>(t), false)
                         : nullptr;
        // Opcode 72 changes only the extra stored amount, which may go below zero, and reports
        // nothing. Opcode 238 moves real stock, cannot take more than is there, and writes the
        // units moved to register 5.
        if (op == 72) {
            if (k && good >= 0 && good < kGoodCount)
                k->extraStoredUnits = static_cast<int32_t>(std::clamp<int64_t>(
                    k->extraStoredUnits + units * GetSaleUnit(good), INT32_MIN, INT32_MAX));
            return true;
        }
        int64_t moved = 0;
        if (k && good >= 0 && good < kGoodCount) moved = MoveStockUnits(k->goods.stock[good], good, units);
        *Reg(5) = static_cast<int32_t>(moved);
        return true;
    }
    case 79: {
        const int32_t which = *Reg(1);
        const CTown* t = TownOf(*Reg(2));
        int32_t n = 0;
        if (t) {
            uint32_t steps = 0;
            for (uint16_t k = t->kontorChainHead; k < w.kontorCapacity && steps++ < w.kontorCapacity;
                 k = w.kontors[k].nextInTown) {
                const CMerchant* o = MerchantAt(w.kontors[k].owner);
                if (!o) continue;
                // The selector is 0 for kontors of human merchants, 1 for those of computer
                // merchants and 2 for both; any other value counts none.
                if (which == 2 || (which == 0 && o->aiKind == 0) || (which == 1 && o->aiKind != 0)) ++n;
            }
        }
        *Reg(3) = n;
        return true;
    }
    case 94: {
        const int32_t m = *Reg(1), t = *Reg(2), type = *Reg(3);
        const CKontor* k =
            m >= 0 && t >= 0 ? w.GetOrCreateKontor(static_cast<uint32_t>(m), static_cast<uint32_t>(t), false)
                             : nullptr;
        int32_t n = 0;
        if (k) {
            const CTown& tt = w.towns[static_cast<uint32_t>(t)];
            // A merchant's buildings in a town hang on two separate chains, businesses and houses,
            // and both must be walked to count a type. An index at or past buildingCount ends a
            // chain.
            for (uint16_t head : {k->firstBusiness, k->firstHouse}) {
                uint32_t steps = 0;
                for (uint32_t i = head; i < tt.buildingCount && steps++ < tt.buildingCount;
                     i = tt.buildings[i].next)
                    n += tt.buildings[i].type == type;
            }
        }
        *Reg(4) = n;
        return true;
    }
    // Gives the merchant at position "wanted", counted from 0, among those with a kontor in the
    // town. If merchants 2, 5 and 9 have one, 1 gives 5, while 7 gives 9, since the last one found
    // is kept when the list is too short. With none at all the result is 0.
    case 106: {
        const CTown* t = TownOf(*Reg(1));
        const int32_t wanted = *Reg(2);
        int32_t result = 0;
        if (t) {
            int32_t seen = 0;
            for (uint32_t m = 0; m < w.merchantCount; ++m)
                if (w.GetOrCreateKontor(m, static_cast<uint32_t>(*Reg(1)), false)) {
                    result = static_cast<int32_t>(m);
                    if (seen++ == wanted) break;
                }
        }
        *Reg(3) = result;
        return true;
    }
    case 75: {
        const int32_t good = *Reg(1);
        const int64_t units = *Reg(2);
        const int32_t t = *Reg(3);
        int32_t money = 0;
        // The town must be checked along with the good, because the revenue depends on both. Zero
        // or negative units earn 0, unlike opcode 73, which uses the base price without a town and
        // gives a negative value for negative units.
        if (good >= 0 && good < kGoodCount && t >= 0 && static_cast<uint32_t>(t) < w.townCount && units > 0)
            money = g_priceTable.GetSaleRevenue(
                static_cast<uint32_t>(good), static_cast<uint32_t>(t),
                static_cast<int32_t>(std::min<int64_t>(units * GetSaleUnit(good), INT32_MAX)));
        *Reg(4) = money;
        return true;
    }
    case 73: {
        const int32_t good = *Reg(1);
        const int64_t units = *Reg(2);
        *Reg(3) =
            good >= 0 && good < kGoodCount
                ? static_cast<int32_t>(static_cast<double>(units) * GetSaleUnit(good) * GetBasePrice(good))
                : 0;
        return true;
    }
    default:
        return std::nullopt;
    }
}

// Events, letters and what the player is shown.
std::optional<bool> MissionRun::EventOperation(uint8_t op, bool&) {
    CWorld& w = g_World;
    const uint32_t now = g_World.tick;
    switch (op) {
    case 105: {
        const int32_t client = *Reg(1), victim = *Reg(2), t = *Reg(3);
        // The event is set for the next tick, not run within this operation. If the queue gives no
        // event, the operation still succeeds and the script goes on.
        if (ScheduledEvent* b = m_queue.Schedule(now + 1, EREIGNIS_EINBRECHER)) {
            b->SetU16(8, static_cast<uint16_t>(now));
            b->SetU8(10, static_cast<uint8_t>(client));
            b->SetU8(11, static_cast<uint8_t>(t));
            b->SetU8(12, static_cast<uint8_t>(victim));
        }
        return true;
    }
    case 251: {
        const int32_t t = *Reg(1), offset = *Reg(2);
        if (ScheduledEvent* h = m_queue.Schedule(now + 1, EREIGNIS_MISSERNTE)) {
            h->SetU16(16, static_cast<uint16_t>(t));
            h->SetU32(12, static_cast<uint32_t>(offset));
        }
        return true;
    }
    // ---- Letters and presentation ----
    case 247:
        PostMissionLetter();
        return true;
    case 232: {
        const int32_t m = *Reg(1);
        if (const CMerchant* mm = MerchantOf(m)) {
            g_Session.RequestInterruption(static_cast<uint16_t>(m), 0, 0, mm->homeTown, 38, 0);
            ViewNotify().EventVideo(29, static_cast<uint32_t>(m), 0);
        }
        return true;
    }
    case 239:
        if (*Reg(1) != 0)
            ViewNotify().EventVideo(25, LocalMerchant(), 0);
        else
            ViewNotify().EventVideo(26, w.merchantCount, 0);
        return true;
    case 245: {
        const int32_t m = *Reg(1);
        uint32_t offset = 0;
        if (!U32(m_at + 2, offset)) return false;
        // The text is read before the check of who is playing, so a bad offset breaks the run
        // whether or not the message would be shown here.
        const std::string text = Text(offset);
        if (m >= 0 && static_cast<uint32_t>(m) == LocalMerchant()) ViewNotify().MissionText(text.c_str());
        return true;
    }
    case 70: {
        const int32_t accused = *Reg(1), deed = *Reg(2);
        if (ScheduledEvent* a = m_queue.Schedule(now + 1, EREIGNIS_ANKLAGE)) {
            a->SetU8(8, static_cast<uint8_t>(accused));
            a->SetU8(9, static_cast<uint8_t>(deed));
            a->SetU8(10, 0xFF);
            a->SetU8(11, static_cast<uint8_t>(deed));
            // The tick is stored twice, whole at byte 12 and in two halves at 18 and 20: tick
            // 0x00012345 puts 0x2345 at 18 and 0x0001 at 20.
            a->SetU32(12, now);
            a->SetU8(16, 8);
            a->SetU16(18, static_cast<uint16_t>(now));
            a->SetU16(20, static_cast<uint16_t>(now >> 16));
            a->SetU16(22, 255);
        }
        return true;
    }
    case 236: {
        CTown* t = TownOf(*Reg(1));
        // Only the player with id 0 goes on, so a session sends one command instead of one per
        // player. The random draws below are therefore made on that side alone, and their results
        // travel inside the command.
        if (!t || (t->flags & 0x8) || SessionLocalPlayerId() != 0) return true;
        uint8_t steps[4];
        for (uint8_t& step : steps)
            step = static_cast<uint8_t>(49 + crt::rand() % 32);
        const uint32_t u = static_cast<uint32_t>(crt::rand()) % 4;
        const uint32_t day = w.dayOfYear + 1 + u;
        // More plague where hospitals and chapels are short.
        uint32_t m = 0;
        // Each shortage adds one to m: fewer than three quarters of the hospitals built (3 of 5
        // gives 300 < 375), or fewer than one chapel or well per 6250 people.
        if (100u * t->hospitalsBuilt < 75u * t->hospitalCount) ++m;
        if (50000u * (t->chapelsBuilt + t->wellCount) <
            8u * static_cast<uint32_t>(std::max(t->population, 0)))
            ++m;
        // A day has 256 ticks. The end lies 1 + u days ahead, plus 0 to 9 random days, plus ten
        // days for each shortage: u = 2, a draw of 4 and m = 1 give 768 + 1024 + 2560 = 4352 ticks
        // from now.
        const uint32_t end = now + (1 + u) * 256 + (static_cast<uint32_t>(crt::rand()) % 10) * 256 + m * 2560;
        const uint32_t quota = static_cast<uint32_t>(std::max(t->population, 0)) / 40;
        g_Session.SendCommand(MakeStartPlagueCommand(steps, end, static_cast<uint16_t>(quota),
                                                     static_cast<uint16_t>(day),
                                                     static_cast<uint8_t>(*Reg(1))));
        return true;
    }
    case 229:
    case 237: {
        uint8_t r = 0;
        if (!Byte(m_at + 1, r)) return false;
        const int32_t townIndex = *Reg(1);
        CTown* t = TownOf(townIndex);
        if (!t || SessionLocalPlayerId() != 0) return true;
        // Only the single fire of opcode 237 is held back while the town has the fire flag; opcode
        // 229 goes ahead regardless.
        if (op == 237 && (t->flags & TOWN_FIRE)) return true;
        const uint32_t pop = static_cast<uint32_t>(std::max(t->population, 0));
        // Fewer than one well per 3125 people makes the larger limit apply. A town of 10000 with 3
        // wells (9375) gets 10000 / 300 = 33, with 4 wells (12500) only 10000 / 800 = 12.
        const uint32_t most = 3125u * t->wellCount < pop ? pop / 300 : pop / 800;
        auto fireAt = [&](int32_t n) {
            // The position starts as 255, and if the lookup leaves it so there is no such building
            // and no command is sent. Opcode 229 may thus start fewer than six fires.
            uint32_t x = 255, y = 255;
            t->GetNthSpecialBuildingPos(x, y, n);
            if (x == 255) return;
            g_Session.SendCommand(MakeStartFireCommand(now + 10, 0, static_cast<uint16_t>(most),
                                                       static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                                                       static_cast<uint8_t>(townIndex)));
        };
        if (op == 237)
            fireAt(-1);
        else
            for (int32_t n : {83, 95, 107, 119, 131, 143})
                fireAt(n);
        return true;
    }
    case 246: {
        const int32_t position = *Reg(1), m = *Reg(2), value = *Reg(3), subject = *Reg(4), flags = *Reg(5);
        // The position indexes the table of 40 chart places, so it is checked before use. A bad
        // position or merchant posts no letter but does not stop the script.
        if (!MerchantOf(m) || position < 0 || position >= 40) return true;
        PlayerMessage letter = Letter((flags & 1) ? BRIEFSINN_MISSIONSKARTE : BRIEFSINN_MISSIONSKARTENEU,
                                      static_cast<uint8_t>(subject));
        letter.SetU16(10, static_cast<uint16_t>(value));
        // The letter carries the map coordinates themselves, not the position number: position 0
        // writes 84 and 330.
        letter.SetU16(12, kMissionPositions[position][0]);
        letter.SetU16(14, kMissionPositions[position][1]);
        g_MessageQueue.Post(m, letter);
        return true;
    }
    case 240: {
        const uint16_t key1 = static_cast<uint16_t>(*Reg(1));
        const uint8_t key2 = static_cast<uint8_t>(*Reg(2));
        // Every merchant is visited, computer merchants included, so the mission disappears for
        // all of them and not only for the one who took it.
        for (uint32_t m = 0; m < w.merchantCount; ++m)
            g_MessageQueue.RemoveTavernMission(m, key1, key2);
        return true;
    }
    case 55: {
        // This opcode has no register operand, so its two text offsets start right after the
        // opcode, at bytes 1 and 5. Opcode 245 names a merchant first and has its offset at byte
        // 2.
        uint32_t a = 0, b = 0;
        if (!U32(m_at + 1, a) || !U32(m_at + 5, b)) return false;
        const std::string heading = Text(a);
        const std::string body = Text(b);
        ViewNotify().EventVideoTexts(22, 0, 0, heading.c_str(), body.c_str());
        return true;
    }
    default:
        return std::nullopt;
    }
}

} // namespace mission_detail
