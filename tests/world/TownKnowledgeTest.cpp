#include <gtest/gtest.h>

#include <vector>

#include "commands/ByteStream.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownKnowledge.h"
#include "world/World.h"
#include "world/WorldTestSupport.h"

namespace {

class TownKnowledgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorldSingletons();
        ASSERT_TRUE(g_World.CreateTowns(3));
        // Town 2 lies 40 days from town 1; town 0 has no route to anything.
        g_World.distances[1 * 3 + 2] = 40;
        g_World.distances[2 * 3 + 1] = 40;
        g_World.distances[0 * 3 + 1] = 200;
        g_World.distances[0 * 3 + 2] = 200;
        g_World.distances[1 * 3 + 0] = 200;
        g_World.distances[2 * 3 + 0] = 200;
        g_World.AddMerchant(0, 0, 0, 0);
        g_World.AddMerchant(0, 1, 0, 0);
    }
    void Days(uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) {
            g_World.tick += 256;
            g_World.knowledge.DailyUpdate(g_World.tick);
        }
    }
};

TEST_F(TownKnowledgeTest, HumansGetSlotsAndNewsAge) {
    CTownKnowledge& k = g_World.knowledge;
    Days(1);
    EXPECT_EQ(k.players[0], 0);
    EXPECT_EQ(k.players[1], 255); // the computer trader gets none
    EXPECT_EQ(k.GetAge(0, 1), 15);
    Days(20);
    EXPECT_EQ(k.GetAge(0, 0), 15);
    g_World.GetOrCreateKontor(0, 1, true);
    Days(1);
    EXPECT_EQ(k.GetAge(0, 1), 0);
    EXPECT_EQ(k.GetAge(0, 2), 3);  // 40 / 16 + 1
    EXPECT_EQ(k.GetAge(0, 0), 13); // 200 / 16 + 1
}

TEST_F(TownKnowledgeTest, RingKeepsFlagsAndComputerLosesSlot) {
    CTownKnowledge& k = g_World.knowledge;
    g_World.towns[2].flags = 0x8000 | (1u << 17) | (25u << 18); // shortage of an unknown good
    Days(1);
    EXPECT_EQ(k.GetStoredFlags(2, 1), 0x8000u | (25u << 18));
    g_World.merchants[0].aiKind = 1;
    Days(1);
    EXPECT_EQ(k.players[0], 255);
    EXPECT_EQ(k.GetAge(0, 1), 15);
}

TEST_F(TownKnowledgeTest, SaveLoadAndTruncation) {
    CTownKnowledge& k = g_World.knowledge;
    Days(3);
    g_World.GetOrCreateKontor(0, 2, true);
    Days(1);
    ASSERT_EQ(k.GetSaveSize(), 2568u + 40u);
    ByteWriter out;
    k.Save(out);
    ASSERT_EQ(out.Size(), 2608u);
    CTownKnowledge loaded;
    ByteReader in(out.Data().data(), out.Size());
    ASSERT_TRUE(loaded.Load(in));
    ByteWriter again;
    loaded.Save(again);
    EXPECT_EQ(again.Data(), out.Data());

    CTownKnowledge target;
    ByteReader cut(out.Data().data(), out.Size() - 1);
    EXPECT_FALSE(target.Load(cut));
    EXPECT_EQ(target.players[0], 255);
}

} // namespace

namespace {

TEST_F(TownKnowledgeTest, LocalViewShowsTheRememberedDay) {
    CTownKnowledge& k = g_World.knowledge;
    g_Session.localMerchantIndex = 0;
    // Without a slot the local player sees the oldest day and knows nothing.
    g_World.towns[1].flags = TOWN_FIRE;
    EXPECT_EQ(k.GetInfoAge(1), 15);
    g_World.GetOrCreateKontor(0, 1, true);
    Days(1); // the slot is handed out
    Days(1); // the kontor's town is fresh from now on
    ASSERT_EQ(k.players[0], 0);

    // Town 1 (kontor) shows today's flags; town 2 (40 days away) those of 3 days ago.
    struct Step {
        uint32_t fire1;
        uint32_t fire2;
    };
    const Step steps[] = {{0, TOWN_FIRE}, {TOWN_FIRE, 0}, {0, 0}, {0, TOWN_FIRE}, {TOWN_FIRE, TOWN_FIRE}};
    std::vector<uint32_t> history2;
    for (const Step& s : steps) {
        g_World.towns[1].flags = s.fire1;
        g_World.towns[2].flags = s.fire2;
        Days(1);
        history2.push_back(s.fire2);
        EXPECT_EQ(k.GetInfoAge(1), 0);
        EXPECT_EQ(k.GetKnownTownFlags(1) & TOWN_FIRE, s.fire1);
        ASSERT_EQ(k.GetInfoAge(2), 3);
        // A flag shows when it is set today and was set on the remembered day.
        const uint32_t remembered = history2.size() > 3 ? history2[history2.size() - 4] : 0;
        EXPECT_EQ(k.GetKnownTownFlags(2) & TOWN_FIRE, s.fire2 & remembered) << history2.size();
    }

    // Another machine's merchant: no slot, so the oldest day of the ring counts.
    g_Session.localMerchantIndex = 1;
    EXPECT_EQ(k.GetInfoAge(1), 15);
    const uint32_t oldest = (g_World.tick / 256 + 1) % 16;
    EXPECT_EQ(k.GetKnownTownFlags(1), (g_World.towns[1].flags | TOWN_SHORTAGE_MASK) & k.ring[1][oldest]);
    EXPECT_EQ(k.GetKnownTownFlags(3), 0u); // beyond the towns
}

TEST_F(TownKnowledgeTest, ArrivingShipRefreshesAndSpreads) {
    CTownKnowledge& k = g_World.knowledge;
    Days(20);
    ASSERT_EQ(k.GetAge(0, 2), 15);
    k.RefreshPlayerKnowledge(2, 0);
    EXPECT_EQ(k.GetAge(0, 2), 0);
    EXPECT_EQ(k.GetAge(0, 1), 3);
    EXPECT_EQ(k.GetAge(0, 0), 13);
    const std::vector<uint8_t> before(k.ages[0].get(), k.ages[0].get() + KNOWLEDGE_TOWNS);
    k.RefreshPlayerKnowledge(3, 0); // not a town: nothing
    EXPECT_EQ(std::vector<uint8_t>(k.ages[0].get(), k.ages[0].get() + KNOWLEDGE_TOWNS), before);
}

} // namespace
