// A loaded game is the saved game: save, load and save again gives the same bytes at the day
// ends of a running game, and a game loaded into a fresh world plays on as the one never saved.
// Sea battles advance on the game's time. The length of the run comes from
// KORVADINE_ROUNDTRIP_DAYS (default a year; the sanitizer build takes its first hundred days).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Rand.h"
#include "commands/ByteStream.h"
#include "commands/NewGameSetup.h"
#include "commands/SaveGame.h"
#include "commands/SaveCompare.h"
#include "commands/StandardGameFixture.h"
#include "commands/handlers/SetupCommands.h"
#include "seabattle/BattleTable.h"
#include "fleet/FleetManager.h"
#include "fleet/PirateNest.h"
#include "fleet/PrinceRelations.h"
#include "world/Kontor.h"
#include "world/ProductionSlot.h"
#include "fleet/Ship.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "support/BattleClock.h"

namespace {

uint32_t RunLength() {
    const char* v = std::getenv("KORVADINE_ROUNDTRIP_DAYS");
    const long days = v ? std::strtol(v, nullptr, 10) : 0;
    return days > 0 ? static_cast<uint32_t>(days) : 365;
}

class SaveRoundTripTest : public StandardGameTest {
protected:
    // A new game of 1300 on the standard map with the player's merchant, handed over to him.
    bool NewGame(uint32_t seed) { return StartStandardGame(map, seed); }
    // One day, with what the computer merchants post executed as the lockstep would, and the
    // battles taking their steps.
    static void RunDay() { RunStandardDay(AdvanceWithBattleClock); }
    // Every day end of the first 90 days, the first of November and December, every fifth day.
    static bool IsCheckDay(uint32_t day) {
        const GameDate date = GetDateFromTick(g_World.tick);
        return day < 90 || (date.day == 1 && (date.month == 11 || date.month == 12)) || day % 5 == 0;
    }
};

TEST_F(SaveRoundTripTest, SaveLoadAndSaveGiveTheSameBytesAtTheDayEnds) {
    ASSERT_TRUE(dataLoaded);
    ASSERT_TRUE(NewGame(31));
    for (uint32_t day = 0, days = RunLength(); day < days; ++day) {
        RunDay();
        if (!IsCheckDay(day)) continue;
        const std::vector<uint8_t> image = Image();
        const GameParts parts = Parts();
        ASSERT_TRUE(ReloadIntoFreshWorld(image)) << "day " << day;
        ASSERT_TRUE(Image() == image)
            << "save, load and save differ on day " << day << ": " << DescribeDifference(Parts(), parts);
    }
}

// Loaded into a fresh world at every tenth day end and at every day end while a sea battle
// runs, the game plays 30 days as the one that was never saved. The seed is one whose first
// year has battles on several day ends.
TEST_F(SaveRoundTripTest, AGameLoadedAtEveryTenthDayEndPlaysOnAsTheUnsavedOne) {
    ASSERT_TRUE(dataLoaded);
    constexpr uint32_t kPlayOn = 30;
    const uint32_t days = RunLength();
    ASSERT_TRUE(NewGame(6));
    std::vector<uint64_t> straight;
    std::vector<std::vector<uint64_t>> straightSections;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> saves;
    uint32_t loadsInBattle = 0;
    for (uint32_t day = 0; day < days + kPlayOn; ++day) {
        RunDay();
        const std::vector<uint8_t> image = Image();
        straight.push_back(Digest(image));
        straightSections.emplace_back();
        for (const std::vector<uint8_t>& section : Sections())
            straightSections.back().push_back(Digest(section));
        const bool inBattle = g_BattleTable.slotsInUse > 0;
        if ((day % 10 != 9 && !inBattle) || day >= days) continue;
        saves.emplace_back(day, image);
        loadsInBattle += inBattle;
    }
    for (const auto& [from, image] : saves) {
        ASSERT_TRUE(ReloadIntoFreshWorld(image)) << "day " << from;
        for (uint32_t day = from + 1; day <= from + kPlayOn; ++day) {
            RunDay();
            if (Digest(Image()) == straight[day]) continue;
            std::string where = "the header";
            const std::vector<std::vector<uint8_t>> sections = Sections();
            for (size_t i = 0; i < sections.size(); ++i)
                if (Digest(sections[i]) != straightSections[day][i]) {
                    where = g_SaveSections[i].name;
                    break;
                }
            FAIL() << "the game loaded at the end of day " << from << " went its own way by day " << day
                   << ", in the " << where;
        }
    }
    if (days >= 365) {
        EXPECT_GE(loadsInBattle, 4u) << "too few loads while battles ran";
    }
}

TEST_F(SaveRoundTripTest, WhatTheRunningGameHoldsSurvivesTheLoad) {
    ASSERT_TRUE(dataLoaded);
    ASSERT_TRUE(NewGame(5));
    CTown& town = g_World.towns[3];
    // Thresholds computed under October stay when the game is loaded on the first of November.
    g_World.month = 10;
    town.ComputeThresholds(true);
    int32_t october[24][4];
    std::copy(&town.thresholds[0][0], &town.thresholds[0][0] + 96, &october[0][0]);
    g_World.month = 11;
    // Part of a unit in a ship's hold, as a running game can leave it.
    CShip& ship = g_FleetManager.ships[g_World.merchants[g_Session.localMerchantIndex].firstShip];
    ship.cargo[11] = 1600;
    const std::vector<uint8_t> image = Image();
    ASSERT_TRUE(Reload(image));
    CTown& loaded = g_World.towns[3];
    EXPECT_TRUE(std::equal(&october[0][0], &october[0][0] + 96, &loaded.thresholds[0][0]));
    EXPECT_EQ(g_FleetManager.ships[g_World.merchants[g_Session.localMerchantIndex].firstShip].cargo[11],
              1600);
    EXPECT_EQ(Image(), image);

    // Thresholds no game can make are computed afresh.
    loaded.thresholds[2][1] = 0;
    ASSERT_TRUE(Reload(Image()));
    EXPECT_TRUE(g_World.towns[3].ThresholdsSound());
}

} // namespace
