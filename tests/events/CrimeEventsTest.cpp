// Burglars, thefts, accusations and trials.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Rand.h"
#include "commands/Session.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetTestSupport.h"
#include "support/TempDir.h"
#include "world/Goods.h"
#include "world/Kontor.h"

namespace {

constexpr uint8_t kTown = 1;
constexpr uint8_t kClient = 0;
constexpr uint8_t kVictim = 1;

// Merchant 0 is the client and merchant 1 the victim, both acting in town 1. The fixed seed makes
// the random parts repeat from run to run.
class CrimeEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFleetWorld(4, 3);
        g_World.tick = 2 * TICKS_PER_YEAR + 50 * TICKS_PER_DAY;
        g_MessageQueue.Reset();
        crt::srand(5);
    }
    void TearDown() override {
        g_MessageQueue.Reset();
        TearDownMerchantWorld();
    }
    // Queues a break-in due now. The luck that the outcome is worked out from is passed in, not
    // drawn, so each test picks success or failure itself.
    static void Burglar(uint16_t luck, uint8_t client = kClient) {
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_EINBRECHER);
        e->SetU16(8, luck);
        e->SetU8(10, client);
        e->SetU8(11, kTown);
        e->SetU8(12, kVictim);
    }
    static std::vector<PostedMessage> Posted(uint8_t type) {
        std::vector<PostedMessage> out;
        for (const PostedMessage& p : g_MessageQueue.posted)
            if (p.letter.type == type) out.push_back(p);
        return out;
    }
    // Gives the first slot of that type in queue order, or EVENT_NONE.
    static uint16_t Find(uint16_t type) {
        for (uint16_t s = g_EventQueue.GetHead(); s < g_EventQueue.GetCapacity();
             s = g_EventQueue.GetEvent(s)->next)
            if (g_EventQueue.GetEvent(s)->type == type) return s;
        return EVENT_NONE;
    }

    TempDir dir;
};

TEST_F(CrimeEventsTest, ABurglaryWithoutKontorAlwaysFails) {
    g_World.towns[kTown].burglar = 1;
    // Even a luck of 1000 fails without a kontor to break into. The town's burglar mark is cleared
    // and one letter is posted, but nobody is accused.
    Burglar(1000);
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(g_World.towns[kTown].burglar, 0);
    EXPECT_EQ(Posted(BRIEFSINN_EINBRUCH_KO).size(), 1u);
    EXPECT_EQ(Find(EREIGNIS_ANKLAGE), EVENT_NONE);
}

TEST_F(CrimeEventsTest, ACaughtBurglarFacesTrialAndAnOutsideClientNoOne) {
    CKontor* k = g_World.GetOrCreateKontor(kVictim, kTown, true);
    k->storageCapacity = 450; // h = 3
    k->guards = 5;
    g_MessageQueue.Reset();
    // The figures here and in the next test fit luck * (h - 1) / (h + guards): 100 * 2 / (3 + 5) =
    // 25, and with no guards 1023 * 20 / 21 = 974.
    Burglar(100); // e = 100 * 2 / 8 = 25: caught
    g_EventQueue.Dispatch(g_World.tick);
    const uint16_t trial = Find(EREIGNIS_ANKLAGE);
    ASSERT_NE(trial, EVENT_NONE);
    // The result of 25 puts the trial 57 * 16 = 912 ticks ahead.
    EXPECT_EQ(g_EventQueue.GetEvent(trial)->due, g_World.tick + (25 + 32) * 16);
    EXPECT_EQ(g_EventQueue.GetEvent(trial)->U8(8), kClient);
    EXPECT_EQ(Posted(BRIEFSINN_DIEBGEFASST).size(), 1u);

    g_EventQueue.Clear();
    g_MessageQueue.Reset();
    // 200 is no merchant index in a world of three, so there is neither a trial nor a letter.
    Burglar(100, 200);
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(Find(EREIGNIS_ANKLAGE), EVENT_NONE) << "nobody to accuse";
    EXPECT_TRUE(g_MessageQueue.posted.empty());
}

TEST_F(CrimeEventsTest, ASuccessfulBreakInTakesMoneyAndGoods) {
    CKontor* k = g_World.GetOrCreateKontor(kVictim, kTown, true);
    k->storageCapacity = 50 + 200 * 20;
    k->goods.stock[0] = 100000;
    g_World.merchants[kVictim].cash = 100000;
    g_World.merchants[kClient].cash = 0;
    g_MessageQueue.Reset();
    Burglar(1023); // e = 1023 * 20 / 21 = 974: in
    g_EventQueue.Dispatch(g_World.tick);
    const std::vector<PostedMessage> xx = Posted(BRIEFSINN_EINBRUCH_XX);
    ASSERT_EQ(xx.size(), 1u);
    const int32_t money = xx[0].letter.U16(14);
    // 974 % 8 + 3 = 9 is above the cap of 8, so 8000 is taken. The victim keeps 92000 and the
    // client gets half, 4000.
    EXPECT_EQ(money, 974 % 8 + 3 > 8 ? 8000 : (974 % 8 + 3) * 1000);
    EXPECT_EQ(g_World.merchants[kVictim].cash, 100000 - money);
    EXPECT_EQ(g_World.merchants[kClient].cash, money / 2);
    EXPECT_LT(k->goods.stock[0], 100000);
    EXPECT_EQ(Posted(BRIEFSINN_EINBRUCH_OK).size(), 1u);
}

TEST_F(CrimeEventsTest, ATheftMovesGoodsToTheTown) {
    CKontor* k = g_World.GetOrCreateKontor(kVictim, kTown, true);
    k->goods.stock[3] = 500; // 2 barrels and a half
    g_MessageQueue.Reset();
    const int32_t townStock = g_World.towns[kTown].goods.stock[3];
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_NORMALEINBRUCH);
    for (int i = 0; i < 6; ++i)
        e->SetU8(8 + i, 24);
    // Must follow the loop, which fills all six places with 24; only the first then names the good
    // to be stolen.
    e->SetU8(8, 3);
    // Five barrels of 200 would be 1000, more than the 500 in stock, so the theft takes all 500.
    // The letter reports whole barrels: good 3 in the high byte and 500 / 200 = 2 in the low one.
    e->SetU8(16, 5);
    e->SetU8(14, kVictim);
    e->SetU8(15, kTown);
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(k->goods.stock[3], 0);
    EXPECT_EQ(g_World.towns[kTown].goods.stock[3] - townStock, 500);
    ASSERT_EQ(Posted(BRIEFSINN_KONTORBEKLAUT).size(), 1u);
    EXPECT_EQ(Posted(BRIEFSINN_KONTORBEKLAUT)[0].letter.U16(8), 3 * 256 + 2);
}

TEST_F(CrimeEventsTest, TrialOutcomes) {
    struct Case {
        bool seatsInBoth;
        uint8_t kind;
        uint16_t expectType;
    };
    for (const Case c : {Case{true, 3, EVENT_FREE}, Case{false, 3, EREIGNIS_KREDITE},
                         Case{false, 15, EREIGNIS_STADTSTRAFE_ENDE}}) {
        g_EventQueue.Clear();
        g_MessageQueue.Reset();
        // Emptied for each case, since the client's seats in both towns decide the first outcome.
        std::fill(std::begin(g_World.towns[2].boughtVotes), std::end(g_World.towns[2].boughtVotes), 255);
        std::fill(std::begin(g_World.towns[kTown].boughtVotes), std::end(g_World.towns[kTown].boughtVotes),
                  255);
        if (c.seatsInBoth) {
            g_World.towns[2].boughtVotes[0] = kClient;
            g_World.towns[kTown].boughtVotes[1] = kClient;
        }
        g_World.merchants[kClient].companyValue = 1000;
        uint16_t slot = EVENT_NONE;
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_ANKLAGE, &slot);
        e->SetU8(8, kClient);
        e->SetU8(9, kTown);
        e->SetU8(10, kVictim);
        e->SetU8(11, 2);
        e->SetU8(16, c.kind);
        g_EventQueue.Dispatch(g_World.tick);
        // The first dispatch only announces the trial and sets byte 17. The verdict falls in the
        // second, at tick 128 of a day, the middle of its 256.
        ASSERT_EQ(g_EventQueue.GetEvent(slot)->U8(17), 1) << "announced";
        g_World.tick = g_EventQueue.GetEvent(slot)->due;
        EXPECT_EQ(g_World.tick & 0xFF, 0x80u);
        g_EventQueue.Dispatch(g_World.tick);
        // The verdict turns the same slot into what follows: nothing, a loan for the fine, or the
        // end of a town's punishment.
        EXPECT_EQ(g_EventQueue.GetEvent(slot)->type, c.expectType);
        if (c.seatsInBoth) {
            EXPECT_EQ(Posted(BRIEFSINN_FREISPRUCH).size(), 1u);
            // The acquittal costs the client his seats: both go back to 255.
            EXPECT_EQ(g_World.towns[2].boughtVotes[0], 255);
            EXPECT_EQ(g_World.towns[kTown].boughtVotes[1], 255);
        } else if (c.kind == 3) {
            // A merchant worth less than 5000 is fined as if worth 5000.
            const uint32_t v = g_EventQueue.GetEvent(slot)->U32(8) / 500 - 1;
            EXPECT_EQ(v, 0u) << "5000 * v / 500000 rounds to 0 for v below 100";
            EXPECT_EQ(g_EventQueue.GetEvent(slot)->U32(8), 500u);
        } else {
            // The mask has one bit per town, so a ban in town 1 is the bit of value 2.
            EXPECT_TRUE(g_World.merchants[kClient].tradeBanMask & (1 << kTown));
        }
    }
}

} // namespace
