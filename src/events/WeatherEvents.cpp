// The daily weather: summer and winter storms at sea (decided on the host and sent as
// commands), the ice of the harbours in winter and the fog that moves between towns (computed
// alike on every machine from the simulation's own generator).
#include <cstdio>
#include <cstdlib>

#include "Rand.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "commands/handlers/BuildingCommands.h"
#include "events/EventQueue.h"
#include "events/SessionLink.h"
#include "events/WorldEventSupport.h"
#include "events/WorldEvents.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/ViewNotify.h"
#include "world/World.h"

using namespace world_events;

namespace {

constexpr uint8_t kFogMark = 0x1;
constexpr uint8_t kStormNearMark = 0x2;
constexpr uint8_t kIceMark = 0x4;
// Bit 7 of iceState marks a frozen harbour and the lower seven bits hold the level, which is why
// the level is capped at 127.
constexpr uint8_t kFrozenLevel = 0x80;
constexpr uint32_t kIceEndPending = 0x4000000;
constexpr int32_t kStormNearRange = 150;
// This is a squared distance: a new storm keeps about 71 map units from the others.
constexpr int64_t kStormSpacingSq = 5000;
constexpr int32_t kMapShift = 68;

struct StormRow {
    int32_t baseX, baseY, spreadX, spreadY;
};
constexpr StormRow kSummerRows[15] = {
    {74, 312, 117, 38}, {72, 352, 39, 47},   {184, 136, 87, 47}, {240, 184, 46, 150}, {288, 280, 158, 40},
    {56, 80, 112, 47},  {56, 128, 128, 182}, {320, 320, 38, 22}, {344, 248, 94, 30},  {392, 136, 54, 110},
    {425, 81, 45, 55},  {472, 81, 38, 14},   {504, 57, 38, 22},  {0, 0, 167, 80},     {392, 0, 30, 54},
};
constexpr uint8_t kSecondSummerOrder[15] = {13, 14, 5, 6, 7, 8, 9, 10, 11, 12, 0, 1, 2, 3, 4};

struct WinterRow {
    int32_t chance, firstDay, lastDay, baseX, baseY, spreadX, spreadY;
};
constexpr WinterRow kWinterRows[6] = {
    {30, 90, 330, 0, 0, 152, 36},    {36, 90, 364, 69, 37, 78, 124}, {11, 59, 364, 148, 134, 106, 27},
    {17, 59, 364, 38, 162, 134, 67}, {3, 90, 330, 391, 0, 18, 32},   {3, 90, 364, 423, 80, 39, 19},
};

void TownMapPosition(const CTown& t, int32_t& x, int32_t& y) {
    // A letter outside the table falls back to the town's index, wrapped to stay within it.
    const uint8_t slot = t.letter < TOWN_SLOTS ? t.letter : static_cast<uint8_t>(t.index % TOWN_SLOTS);
    x = townMapInfoTable[slot].approachX;
    y = townMapInfoTable[slot].approachY;
}

// A storm may stand at the map point: water, and far enough from every storm in use.
bool IsFreeStormPlace(int32_t x, int32_t y) {
    if (!g_SeaNavigation || !g_SeaNavigation->IsWater(x, y)) return false;
    const int64_t mx = x + kMapShift;
    const int64_t my = y + kMapShift;
    for (const WeatherCell& cell : g_FleetManager.weatherCells) {
        if (cell.IsFree(g_FleetManager.GetShipCount())) continue;
        const int64_t dx = mx - cell.x;
        const int64_t dy = my - cell.y;
        if (dx * dx + dy * dy < kStormSpacingSq) return false;
    }
    return true;
}

void SendStorm(uint8_t kind, int32_t x, int32_t y) {
    // With rand() reaching 32767, a storm lasts 2560 to 3840 ticks, that is 10 to 15 days of 256
    // ticks.
    const uint32_t duration = 2560 + static_cast<uint32_t>(crt::rand()) * 1280 / 32767;
    g_Session.SendCommand(MakePlaceWeatherCommand(kind, static_cast<uint16_t>(duration),
                                                  static_cast<uint16_t>(x + kMapShift),
                                                  static_cast<uint16_t>(y + kMapShift)));
}

// Draws one of 14 table positions, which also sets the chance of a storm, then tries up to five
// points within that row's rectangle. Days divisible by 9 use the second order and storm kind 1.
void SummerStorm(uint32_t d) {
    const int32_t a = crt::rand() * 14 / 32768;
    const bool second = d % 9 == 0;
    double chance;
    if (second)
        chance = a < 2 ? 0.333 : a < 10 ? 0.5 : 1.0;
    else
        chance = a < 5 ? 0.333 : a < 13 ? 0.5 : 1.0;
    if (g_Session.GetBlockBudgetLeft() < 5) return;
    if (crt::rand() > chance * 32767) return;
    const StormRow& row = kSummerRows[second ? kSecondSummerOrder[a] : a];
    for (int tries = 0; tries < 5; ++tries) {
        const int32_t x = row.baseX + crt::rand() * row.spreadX / 32768;
        const int32_t y = row.baseY + crt::rand() * row.spreadY / 32768;
        // Scales by 3.536 and rounds to the nearest whole number: 74 gives 262.
        const int32_t mx = (x * 3536 + 500) / 1000;
        const int32_t my = (y * 3536 + 500) / 1000;
        if (IsFreeStormPlace(mx, my)) {
            SendStorm(second ? 1 : 0, mx, my);
            return;
        }
    }
}

void WinterStorms(uint32_t d) {
    for (const WinterRow& row : kWinterRows) {
        // The days in between are the ones left out: a row with 90 and 330 is active up to day 90
        // and again from day 330. Its chance counts in 1024ths, so 30 is about 3 percent a run.
        const bool inWindow = static_cast<int32_t>(d) > row.firstDay && static_cast<int32_t>(d) < row.lastDay;
        if (inWindow || row.chance * 32767 < crt::rand() * 1024) continue;
        bool placed = false;
        for (int tries = 0; tries < 24 && !placed; ++tries) {
            const int32_t x = 3 * row.baseX + crt::rand() * row.spreadX * 3 / 32768;
            const int32_t y = 3 * row.baseY + crt::rand() * row.spreadY * 3 / 32768;
            if (IsFreeStormPlace(x, y)) {
                SendStorm(2, x, y);
                placed = true;
            }
        }
        // A row that finds no place in 24 tries ends the whole run, and the rows after it get no
        // draw.
        if (!placed) return;
    }
}

// Moves each town's frost on by a day, then derives its ice level and closure from it. Every
// machine must make the same draws in the same order, so a draw that hangs on a local condition
// would split the simulations.
void IceStep(uint32_t d) {
    CRandom random;
    // Four figures of the first town and the day seed the generator, so every machine draws
    // alike and no two days draw the same.
    uint32_t seed = g_World.tick;
    if (const CTown* first = TownAt(0))
        for (int32_t c : first->classes)
            seed += static_cast<uint32_t>(c);
    random.SetSeed(seed);
    const bool winter = d > 332 || d < 58;
    for (uint32_t i = 0; i < g_World.townCount; ++i) {
        CTown& t = g_World.towns[i];
        // A frozen harbour counts as 5, so each day that its level stays at 6 or more renews the
        // closure below, whereas a lower level does so only when it rises.
        const uint8_t previous = (t.iceState & kFrozenLevel) ? 5 : t.iceState;
        t.iceStateNext = previous;
        int32_t x, y;
        TownMapPosition(t, x, y);
        // The map position sets how hard the frost bites: x = 1000 and y = 800 give 60. Such a
        // town gains 20 to 39 a day in frost and loses 50 to 69 a day from day 32 on.
        const int32_t c = (x - 2 * y + 3600) / 50;
        const uint32_t draw = c > 0 ? static_cast<uint32_t>(c) : 1u;
        if (d >= 32 && d <= 57) {
            t.frostLevel -= static_cast<int32_t>((random.NextBelow(draw) + 2.5 * c) / 3);
            if (t.frostLevel < 0) t.frostLevel = 0;
        } else if (d >= 58 && d <= 332) {
            // The handler calls this step up to day 58 and from day 333, so only day 58 comes
            // here, and it wipes out whatever frost is left.
            t.frostLevel = 0;
            t.iceTicks = 0;
            t.eventMarks &= static_cast<uint8_t>(~kIceMark);
        } else {
            t.frostLevel += (c + static_cast<int32_t>(random.NextBelow(60))) / 3;
        }
        if (t.iceTicks > 0) {
            t.iceTicks -= 256;
            if (t.iceTicks <= 0) {
                t.iceTicks = 0;
                t.eventMarks &= static_cast<uint8_t>(~kIceMark);
            } else {
                t.eventMarks |= kIceMark;
            }
        }
        if (t.frostLevel == 0 && !winter) {
            t.iceState = 1;
            continue;
        }
        t.eventMarks &= static_cast<uint8_t>(~kFogMark);
        // A frost of 1536 gives level 5, not yet frozen, and 2048 gives level 6, which is.
        int32_t level = t.frostLevel / 512 + 2;
        if (level > 127) level = 127;
        if (level > previous) {
            int32_t closure = static_cast<int32_t>(random.NextBelow(100)) + 4 * c + 256;
            const uint32_t speed = g_GameSettings.gameSpeed;
            if (speed == 3 || speed == 4) {
                // Faster days: the closure keeps its length in real time.
                closure = (closure + 255) / 256 * 256;
                // A closure of 500 has been rounded up to 512 and becomes 1024 at speed 3 or 1536
                // at speed 4.
                closure = closure * 60 / (speed == 3 ? 30 : 20);
            }
            t.iceTicks = closure;
            t.eventMarks |= kIceMark;
        }
        t.iceState = static_cast<uint8_t>(level > 5 ? (level | kFrozenLevel) : level);
        // A frozen harbour has a 1.5 percent chance a day of getting its end event, and the flag
        // keeps a second one from being scheduled meanwhile. Level 6 puts the end 6 * 256 + 256 =
        // 1792 ticks ahead.
        if ((t.iceState & kFrozenLevel) && !(t.flags & kIceEndPending) && random.NextBelow(25600) < 384) {
            const uint32_t due = g_World.tick + (t.iceState & 127u) * 256 + 256;
            if (ScheduledEvent* e = g_EventQueue.Schedule(due, EREIGNIS_EISFELDENDE)) e->SetU32(8, i);
            t.flags |= kIceEndPending;
            char line[160];
            std::snprintf(line, sizeof line, "The port of %s is frozen.", TownName(i));
            ViewNotify().AddEventNews(line);
        }
    }
}

void MonthlyStep(uint32_t d) {
    // March opens the harbours for the year.
    if (d == g_MonthStart[2])
        for (uint32_t i = 0; i < g_World.townCount; ++i) {
            g_World.towns[i].iceStateNext = 6;
            g_World.towns[i].iceState = 1;
        }
}

// Takes the mark from the old town before choosing a new one; 255 stands for no town. Outside days
// 58 to 333 the step only clears.
void FogStep(uint32_t d) {
    const uint32_t old = g_World.fairTown;
    if (CTown* t = TownAt(old)) t->eventMarks &= static_cast<uint8_t>(~kFogMark);
    g_World.fairTown = 255;
    if (d < 58 || d > 333 || g_World.townCount < 2) return;
    CRandom random;
    random.SetSeed(g_World.tick ^ 0x5A17u);
    uint32_t town = random.NextBelow(g_World.townCount);
    // The offset lies between 1 and townCount - 1, so the fog never stays where it was. The check
    // for two towns above keeps the inner range from being 0.
    if (town == old) town = (town + 1 + random.NextBelow(g_World.townCount - 1)) % g_World.townCount;
    g_World.fairTown = static_cast<uint8_t>(town);
    g_World.towns[town].eventMarks |= kFogMark;
}

void MarkStormsNearTowns() {
    for (uint32_t i = 0; i < g_World.townCount; ++i) {
        CTown& t = g_World.towns[i];
        int32_t x, y;
        TownMapPosition(t, x, y);
        bool near = false;
        for (const WeatherCell& cell : g_FleetManager.weatherCells) {
            if (cell.IsFree(g_FleetManager.GetShipCount())) continue;
            // The area is a square rather than a circle: each coordinate must lie within 150 on
            // its own.
            if (std::abs(cell.x - x) <= kStormNearRange && std::abs(cell.y - y) <= kStormNearRange)
                near = true;
        }
        if (near)
            t.eventMarks |= kStormNearMark;
        else
            t.eventMarks &= static_cast<uint8_t>(~kStormNearMark);
    }
}

} // namespace

uint32_t HandleWeatherEvent(CEventQueue& queue, uint16_t slot) {
    const uint32_t d = g_World.dayOfYear;
    if (d <= 58 || d >= 333)
        IceStep(d);
    else
        MonthlyStep(d);
    if (d % 4 == 0) FogStep(d);
    // Storms draw from crt::rand() on player 0's machine alone and reach the others as commands,
    // so the steps that every machine computes must keep to CRandom. Day 90 is a summer storm day
    // and day 91 one for the winter rows, which are called all year and limited by their own day
    // windows.
    if (SessionLocalPlayerId() == 0) {
        if (d >= 90 && d < 334 && d % 3 == 0)
            SummerStorm(d);
        else if ((d + 2) % 3 == 0)
            WinterStorms(d);
    }
    MarkStormsNearTowns();
    ScheduledEvent* e = queue.GetEvent(slot);
    e->due += 256;
    e->SetU32(8, e->U32(8) + 1);
    return 1;
}
