// Damaged saves of a game in which a sea battle runs, as a disk or a copy leaves them: one to
// four bits flipped in the packed file or in the game image inside it. A refused one changes
// nothing of the running game; an accepted one plays on (the sanitizer build runs these too,
// so an accepted file that led to undefined behaviour fails there).
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "commands/Compressor.h"
#include "commands/SaveCompare.h"
#include "commands/StandardGameFixture.h"
#include "seabattle/BattleTable.h"
#include "support/BattleClock.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr uint32_t kRefusalTries = 100; // the sanitizers run the loads many times slower
#else
constexpr uint32_t kRefusalTries = 1000;
#endif
constexpr uint32_t kAcceptedPlayed = 100;

class DamagedSaveTest : public StandardGameTest {
protected:
    // The standard game played with its battles until one runs; the image of that moment.
    bool PlayUntilABattleRuns() {
        if (!dataLoaded || !StartStandardGame(map, 31)) return false;
        for (uint32_t day = 0; day < 365 && g_BattleTable.slotsInUse == 0; ++day)
            RunStandardDay(AdvanceWithBattleClock);
        original = Image();
        return g_BattleTable.slotsInUse > 0;
    }

    // Odd tries damage the packed file, even ones the image; false when the file no longer
    // unpacks (the reader refuses it before the game is touched).
    bool Damage(uint32_t attempt, std::vector<uint8_t>& image) {
        const bool packedFile = attempt % 2;
        std::vector<uint8_t> bytes = original;
        if (packedFile) {
            bytes.resize(original.size() + 4);
            CCompressor compressor;
            bytes.resize(
                compressor.Pack(original.data(), bytes.data(), static_cast<uint32_t>(original.size())));
        }
        const uint32_t flips = 1 + rng() % 4;
        for (uint32_t f = 0; f < flips; ++f) {
            const size_t bit = rng() % (bytes.size() * 8);
            bytes[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        }
        if (!packedFile) {
            image = std::move(bytes);
            return true;
        }
        const int32_t size = CCompressor::UnpackedSize(bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (size < 0 || static_cast<size_t>(size) > kMaxGameStateImageSize) return false;
        image.assign(static_cast<size_t>(size), 0);
        CCompressor compressor;
        return compressor.Unpack(bytes.data(), static_cast<uint32_t>(bytes.size()), image.data(),
                                 static_cast<uint32_t>(image.size())) == size;
    }

    std::vector<uint8_t> original;
    std::mt19937 rng{58};
};

TEST_F(DamagedSaveTest, ARefusedLoadLeavesEverySectionOfTheRunningGameAsItWas) {
    ASSERT_TRUE(PlayUntilABattleRuns());
    const GameParts before = Parts();
    uint32_t accepted[2] = {}, refused[2] = {};
    for (uint32_t attempt = 0; attempt < kRefusalTries; ++attempt) {
        std::vector<uint8_t> image;
        if (!Damage(attempt, image)) {
            ++refused[attempt % 2];
            continue;
        }
        if (Reload(image)) {
            ++accepted[attempt % 2];
            ASSERT_TRUE(Reload(original));
            continue;
        }
        ++refused[attempt % 2];
        ASSERT_TRUE(Image() == original) << "refused damaged save " << attempt
                                         << " changed the game: " << DescribeDifference(Parts(), before);
    }
    std::printf("accepted %u of %u damaged images and %u of %u damaged packed files\n", accepted[0],
                accepted[0] + refused[0], accepted[1], accepted[1] + refused[1]);
    EXPECT_GT(refused[0] + refused[1], 0u);

    // Damage inside the battle table, which its loader empties before it reads: most such
    // images are refused there, and the running battles must stay.
    const std::vector<std::vector<uint8_t>> sections = Sections();
    size_t battleStart = original.size() - 4 * sections.size();
    for (const std::vector<uint8_t>& section : sections)
        battleStart -= section.size();
    size_t battles = 0;
    while (battles < sections.size() && std::string(g_SaveSections[battles].name) != "battle table")
        battleStart += sections[battles++].size() + 4;
    ASSERT_LT(battles, sections.size());
    const size_t battleBits = 8 * sections[battles].size();
    ASSERT_GT(battleBits, 0u);
    uint32_t battleRefused = 0;
    for (uint32_t attempt = 0; attempt < kRefusalTries / 10; ++attempt) {
        std::vector<uint8_t> image = original;
        for (uint32_t f = 0; f < 4; ++f) {
            const size_t bit = rng() % battleBits;
            image[battleStart + bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        }
        if (Reload(image)) {
            ASSERT_TRUE(Reload(original));
            continue;
        }
        ++battleRefused;
        ASSERT_TRUE(Image() == original)
            << "a save refused in its battles changed the game: " << DescribeDifference(Parts(), before);
    }
    std::printf("%u of %u saves damaged in their battles refused\n", battleRefused, kRefusalTries / 10);
    EXPECT_GT(battleRefused, 0u);
}

TEST_F(DamagedSaveTest, AcceptedDamagedSavesPlayADay) {
    ASSERT_TRUE(PlayUntilABattleRuns());
    uint32_t played = 0, attempt = 0;
    for (; played < kAcceptedPlayed && attempt < 50 * kAcceptedPlayed; ++attempt) {
        std::vector<uint8_t> image;
        if (!Damage(attempt, image) || !Reload(image)) continue;
        RunStandardDay(AdvanceWithBattleClock);
        ++played;
        ASSERT_TRUE(Reload(original));
    }
    std::printf("played a day on %u accepted damaged saves of %u\n", played, attempt);
    EXPECT_EQ(played, kAcceptedPlayed);
}

// Amounts no game makes are refused where they are read: a ship's hold beyond any ship's or
// below empty, a town's goods and day sums past any town's. The towns and ships add and take
// them in plain sums on the next day.
TEST_F(DamagedSaveTest, AmountsNoGameMakesAreRefused) {
    ASSERT_TRUE(PlayUntilABattleRuns());
    CFleetManager& fm = g_FleetManager;
    uint16_t ship = SHIP_NONE;
    for (uint16_t i = 0; i < fm.shipCapacity && ship == SHIP_NONE; ++i)
        if (fm.ships[i].state == SHIP_AT_SEA && fm.ships[i].destinationTown < g_World.townCount) ship = i;
    ASSERT_NE(ship, SHIP_NONE);
    struct Case {
        const char* what;
        void (*damage)(uint16_t ship);
    };
    const Case cases[] = {
        {"a hold past a convoy's", [](uint16_t s) { g_FleetManager.ships[s].cargo[3] = 1 << 30; }},
        {"less than nothing in the hold", [](uint16_t s) { g_FleetManager.ships[s].cargo[3] = -1; }},
        {"the lowest word in the hold", [](uint16_t s) { g_FleetManager.ships[s].cargo[3] = INT32_MIN; }},
        {"a capacity below nothing", [](uint16_t s) { g_FleetManager.ships[s].capacity = -2000; }},
        {"a day's consumption at the top", [](uint16_t) { g_World.towns[2].consumedToday[5] = INT32_MAX; }},
        {"goods under way past any fleet's", [](uint16_t) { g_World.towns[1].incomingAll[0] = -(1 << 30); }},
        {"a town's stock past any town's", [](uint16_t) { g_World.towns[0].goods.stock[7] = 1 << 30; }},
        {"citizens past any town's", [](uint16_t) { g_World.towns[3].classes[2] = INT32_MAX; }},
    };
    for (const Case& c : cases) {
        c.damage(ship);
        const std::vector<uint8_t> damaged = Image();
        ASSERT_TRUE(Reload(original));
        EXPECT_FALSE(Reload(damaged)) << c.what;
        EXPECT_TRUE(Image() == original) << c.what;
    }
}
} // namespace
