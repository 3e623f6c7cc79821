// The game clock: the tick schedule of a clock command and the calendar.
#include <cstring>

#include "commands/Session.h"
#include "commands/StatHistory.h"
#include "events/EventQueue.h"
#include "fleet/FleetManager.h"
#include "fleet/PrinceRelations.h"
#include "seabattle/BattleTable.h"
#include "world/ViewNotify.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

// Converts between absolute ticks and calendar dates and runs the world forward one tick at a
// time. AdvanceToTick spreads the daily work of merchants, towns and trading centres over the 256
// ticks of a day. The tick that opens a day refreshes the date fields before DailyPass reads them.
// GetTownUpdateDay relies on the same slot arithmetic, so TownUpdateTick and the switch must
// change together. GetDateFromTick returns months from 1, while CWorld::month and GetTickFromDate
// count from 0.
GameDate GetDateFromTick(uint32_t tick) {
    uint32_t d = tick / TICKS_PER_DAY;
    uint32_t year = d / DAYS_PER_YEAR;
    uint32_t r = d - year * DAYS_PER_YEAR;
    uint32_t m = 1;
    while (m < 12 && g_MonthStart[m] <= r)
        ++m;
    GameDate date;
    date.day = static_cast<uint8_t>(r - g_MonthStart[m - 1] + 1);
    date.month = static_cast<uint8_t>(m);
    date.year = static_cast<uint16_t>(year);
    return date;
}

// The month is 0-based here, so a GameDate month must be lowered by one first. The day is clamped
// into the month: 0 becomes 1, and 31 in a 30-day month becomes 30. A month above 11 gives the
// first tick of the next year.
uint32_t GetTickFromDate(uint8_t day, uint8_t month, uint16_t year) {
    if (month > 11) return (static_cast<uint32_t>(year) + 1) * TICKS_PER_YEAR;
    uint32_t d = day <= 1 ? 1u : day;
    if (d > g_MonthLength[month]) d = g_MonthLength[month];
    uint32_t dayOfYearValue = g_MonthStart[month] + d - 1;
    return (static_cast<uint32_t>(year) * DAYS_PER_YEAR + dayOfYearValue) * TICKS_PER_DAY;
}

void CWorld::UpdateDate() {
    year = static_cast<uint16_t>(tick / TICKS_PER_YEAR);
    dayOfYear = static_cast<uint16_t>((tick / TICKS_PER_DAY) % DAYS_PER_YEAR);
    if (month > 11) month = 0;
    // Walks from the month already stored. At the turn of the year dayOfYear drops to 0 and the
    // second loop steps back from 11 to 0.
    while (month < 11 && dayOfYear >= g_MonthStart[month + 1])
        ++month;
    while (month > 0 && dayOfYear < g_MonthStart[month])
        --month;
    day = static_cast<uint8_t>(dayOfYear - g_MonthStart[month] + 1);
}

void CWorld::SetDate(uint32_t dayOfYearValue, uint32_t yearValue) {
    day = 0;
    month = 0;
    year = 0;
    dayOfYear = 0;
    // The cap keeps the tick well inside 32 bits: 2200 * 93440 is 205568000.
    if (yearValue > 2200) yearValue = 2200;
    if (dayOfYearValue >= DAYS_PER_YEAR) dayOfYearValue %= DAYS_PER_YEAR;
    tick = (yearValue * DAYS_PER_YEAR + dayOfYearValue) * TICKS_PER_DAY;
    UpdateDate();
}

// The tick within the day on which a town gets its daily update; 256 for towns never served.
static uint32_t TownUpdateTick(uint32_t townIndex) {
    if (townIndex < 32) return townIndex * 8 + 7;
    if (townIndex < 64) return (townIndex - 32) * 8 + 3;
    return TICKS_PER_DAY;
}

uint32_t CWorld::GetTownUpdateDay(uint32_t townIndex, uint32_t dayNumber) const {
    // The comparison is strict: town 2 is served at tick 23 of the day, so at 23 the result is
    // still dayNumber - 1, and from 24 on it is dayNumber.
    return TownUpdateTick(townIndex) < tick % TICKS_PER_DAY ? dayNumber : dayNumber - 1;
}

void CWorld::AdvanceToTick(uint32_t target, uint32_t mode) {
    while (tick < target) {
        // Asked before each tick, so a change of time mode during a tick stops the clock with that
        // tick complete. Mode 0 runs to the target regardless.
        if (mode != 0 && g_Session.GetTimeMode() != mode) return;
        ++tick;
        uint32_t b = tick % TICKS_PER_DAY;
        uint32_t k = b / 8;
        // The remainder picks the kind of work and k, 0 to 31, the record: tick 41 of a day has
        // remainder 1 and k = 5, so merchant 5 is updated.
        switch (b % 8) {
        case 0:
            if (b == 0) {
                UpdateDate();
                DailyPass(tick % TICKS_PER_WEEK == 0);
                g_StatHistory.DailyUpdate();
                knowledge.DailyUpdate(tick);
                if (graceDays > 0) --graceDays;
            }
            break;
        case 1:
            if (k < merchantCount) merchants[k].UpdateDaily(static_cast<uint16_t>(k));
            break;
        case 3:
            if (k + 32 < townCount) towns[k + 32].DailyUpdate(dayOfYear);
            break;
        case 4:
            if (k < TRADING_CENTRES_USED) tradingCentres[k].DailyUpdate();
            break;
        case 6:
            if (k + 32 < merchantCount) merchants[k + 32].UpdateDaily(static_cast<uint16_t>(k + 32));
            break;
        case 7:
            if (k < townCount) {
                towns[k].DailyUpdate(dayOfYear);
                if (princeRelations) princeRelations[k].DailyUpdate();
            }
            break;
        default:
            break;
        }
        g_FleetManager.Tick(tick);
        g_EventQueue.Dispatch(tick);
        ViewNotify().HarbourTick();
        g_BattleTable.CountDownRecentSights(1);
        if (princeRelations)
            for (uint32_t t = 0; t < townCount; ++t)
                princeRelations[t].TickSiege();
    }
    // Capped once, after the last tick, and from above only; a negative balance stays as it is.
    for (uint32_t i = 0; i < merchantCount; ++i)
        if (merchants[i].cash > MERCHANT_CASH_CAP) merchants[i].cash = MERCHANT_CASH_CAP;
}

void CWorld::DailyPass(bool weekly) {
    if (day == 1)
        for (uint32_t t = 0; t < townCount; ++t)
            towns[t].CloseMonth();
    for (uint32_t t = 0; t < townCount; ++t) {
        CTown& town = towns[t];
        uint32_t steps = 0;
        // INDEX_NONE is never below kontorCapacity and so ends the chain; the step count ends one
        // that loops.
        for (uint16_t k = town.kontorChainHead; k < kontorCapacity && steps < kontorCapacity; ++steps) {
            CKontor& kontor = kontors[k];
            kontor.PayDailyCosts();
            if (weekly) kontor.CloseWeek();
            k = kontor.nextInTown;
        }
        if (weekly) {
            int64_t base = static_cast<int64_t>(town.classes[CLASS_RICH]) * 3 +
                           static_cast<int64_t>(town.classes[CLASS_WEALTHY]) * 2 + town.classes[CLASS_POOR];
            // Multiplies before dividing to lose less: 100 rich, 200 wealthy and 300 poor give a
            // base of 1000, and at rate 5 a tax of 500. The 64-bit result is clamped before the
            // cast.
            int64_t tax = base * town.GetTaxRate() * 10 / 100;
            if (tax > INT32_MAX) tax = INT32_MAX;
            if (tax < INT32_MIN) tax = INT32_MIN;
            town.BookAmount(static_cast<int32_t>(tax), 1);
        }
    }
}
