// What clicked townsfolk say, and the four speech bubbles.
#include <gtest/gtest.h>

#include "townview/TownRemarks.h"

namespace {

using namespace TownRemarks;

TEST(TownRemarksTest, TheCrierCallsTheGoodMostMissed) {
    // The good's number sits in the flags from bit 18 up, and 31 means that nothing is missed; 0
    // is a real good, grain. The 0x8 set beside it is another flag, which must not disturb the
    // number read. The pick chooses the wording and may exceed the three phrases: 5 gives the same
    // one as 2.
    const struct {
        uint32_t good;
        int32_t pick;
        const char* text;
    } cases[] = {
        {31, 0, "We have enough goods"},
        {0, 0, "There is a shortage of grain"},
        {3, 1, "What we need most is beer"},
        {23, 2, "If only we had more carbine"},
        {10, 5, "If only we had more whale oil"},
        {24, 0, "We have enough goods"}, // past the list: nothing to name
    };
    for (const auto& c : cases)
        EXPECT_EQ(Crier(c.good << 18 | 0x8, c.pick), c.text) << c.good;
}

TEST(TownRemarksTest, TheJugglerFeelsTheMood) {
    // The middle mood covers 0 to 10 inclusive, so the four values stand directly on both sides of
    // its two edges.
    EXPECT_EQ(Juggler(-1), "I am having a very hard time here");
    EXPECT_EQ(Juggler(0), "A few people here are pleased with me");
    EXPECT_EQ(Juggler(10), "A few people here are pleased with me");
    EXPECT_EQ(Juggler(11), "This is a very satisfied town");
}

TEST(TownRemarksTest, CitizensNameTheTownsTroublesInOrder) {
    // A town without a single trouble, the base for the cases below. Each of them changes one
    // field, so a remark that appears can come only from that field. The wells show how close the
    // limits are tested: five serve 5000 people, and 5001 are already too many.
    CitizenTown calm;
    calm.wells = 5;
    calm.population = 4000;
    calm.pavedRoads = 10;
    calm.roads = 10;
    calm.churchStage = 3;
    calm.inhabitants = 90;
    calm.dwellings = 100;
    EXPECT_TRUE(CitizenTroubles(calm).empty());
    const struct {
        const char* what;
        void (*change)(CitizenTown&);
        const char* text;
    } cases[] = {
        {"plague", [](CitizenTown& t) { t.crisis = 0x8; }, "The black death hangs over the town"},
        {"frozen", [](CitizenTown& t) { t.crisis = 0x4000000; },
         "Hopefully, the sea route will be free again soon"},
        {"ban", [](CitizenTown& t) { t.crisis = 0x400; }, "The Hanseatic League bans us from trading"},
        {"wells", [](CitizenTown& t) { t.population = 5001; }, "There are not enough wells"},
        {"feast", [](CitizenTown& t) { t.ticksSinceCelebration = 7169; },
         "We have not had a good celebration for a long time"},
        {"roads", [](CitizenTown& t) { t.pavedRoads = 7; }, "The stench on the streets is unbearable"},
        {"church", [](CitizenTown& t) { t.churchStage = 2; }, "The church could do with an extension"},
        {"space", [](CitizenTown& t) { t.inhabitants = 96; }, "There is shortage of living space"},
        {"chapels", [](CitizenTown& t) { t.needsChapels = true; }, "We need more chapels"},
    };
    for (const auto& c : cases) {
        CitizenTown t = calm;
        c.change(t);
        const auto items = CitizenTroubles(t);
        // Exactly one trouble proves that the change set off no other remark, and the assertion
        // stops the test before an empty list is indexed.
        ASSERT_EQ(items.size(), 1u) << c.what;
        EXPECT_STREQ(items[0], c.text) << c.what;
    }
    // No roads at all: nothing stinks, and nothing divides by zero.
    CitizenTown noRoads = calm;
    noRoads.roads = 0;
    EXPECT_TRUE(CitizenTroubles(noRoads).empty());
    // Several troubles: counted in the order of the table.
    CitizenTown many = calm;
    many.crisis = 0x1000 | 0x8000;
    many.needsHospitals = true;
    const auto items = CitizenTroubles(many);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_STREQ(items[0], "The famine is causing us a lot of problems");
    EXPECT_STREQ(items[1], "Fire! Fire!");
    EXPECT_STREQ(items[2], "We need more hospitals");
    const PlayerStanding s;
    // The even draw 4 selects the town's troubles, and 4 modulo the three found gives index 1, the
    // fire.
    EXPECT_EQ(Citizen(0, many, s, 4, 4), "Fire! Fire!");
    // An odd draw, or no troubles: the player.
    EXPECT_EQ(Citizen(0, many, s, 3, 5), "Hardly anyone of the poor citizens knows you");
    // The draw is even here, but with an empty list of troubles the citizen still has to say
    // something, so the remark falls back to the player.
    EXPECT_EQ(Citizen(0, calm, s, 2, 5), "Hardly anyone of the poor citizens knows you");
}

TEST(TownRemarksTest, CitizensSpeakOfThePlayer) {
    // Either flag case is decided before the reputation: even 90 doesn't outweigh the doubts.
    // Without flags the reputation picks the remark, with edges between 6 and 7 and between 40 and
    // 41. Only above 40 does the last number matter: at reputation 41, a value of 40 gives the
    // Lord Mayor, 41 and 50 give the well thought of, and 51 the grateful.
    const struct {
        int32_t cls;
        PlayerStanding s;
        const char* text;
    } cases[] = {
        {0, {true, false, 0, 0}, "The poor citizens are convinced about you"},
        {2, {true, true, 90, 0}, "The rich citizens have doubts about you"},
        {1, {false, false, 41, 51}, "Many of the wealthy citizens are grateful to you"},
        {1, {false, false, 41, 50}, "At the wealthy citizens, you are well thought of"},
        {1, {false, false, 41, 41}, "At the wealthy citizens, you are well thought of"},
        {1, {false, false, 41, 40}, "The wealthy citizens see you as the Lord Mayor"},
        {0, {false, false, -1, 0}, "None of the poor citizens wants to have anything to do with you"},
        {0, {false, false, 6, 0}, "Hardly anyone of the poor citizens knows you"},
        {0, {false, false, 7, 0}, "A few of the poor citizens know you"},
        {2, {false, false, 25, 0}, "Many of the rich citizens know you"},
        {2, {false, false, 40, 0}, "Many of the rich citizens know you"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AboutPlayer(c.cls, c.s), c.text) << c.cls << " " << c.s.reputation;
}

TEST(TownRemarksTest, SoldiersWorryAboutTheDefences) {
    // Every value sits exactly on its limit, so the smallest step for the worse raises a worry: a
    // wall of 50 is half of the 100 needed and passes, 49 doesn't. Likewise two of units[1] are
    // enough for four guard posts, but one is not.
    SoldierTown safe;
    safe.beer = 10;
    safe.beerNeed = 10;
    safe.wallLength = 50;
    safe.wallNeeded = 100;
    safe.harbourDefences = 2;
    safe.gateDefences = 3;
    safe.guardPosts = 4;
    safe.units[1] = 2;
    safe.units[0] = 1;
    safe.population = 1000;
    EXPECT_EQ(Soldier(safe, 7), "Everything is all right");
    const struct {
        void (*change)(SoldierTown&);
        const char* text;
    } cases[] = {
        {[](SoldierTown& t) { t.beer = 9; }, "There is not enough beer"},
        {[](SoldierTown& t) { t.wallLength = 49; }, "The town wall is too small"},
        {[](SoldierTown& t) { t.harbourDefences = 1; }, "The harbour is badly protected"},
        {[](SoldierTown& t) { t.gateDefences = 2; }, "The town gates are hardly protected"},
        {[](SoldierTown& t) { t.units[1] = 1; }, "The city walls are hardly manned"},
        {[](SoldierTown& t) { t.population = 1001; }, "We are too few"},
    };
    // Pick 0 takes the first worry found, so each case starts from a fresh copy to keep the
    // earlier ones from speaking first.
    for (const auto& c : cases) {
        SoldierTown t = safe;
        c.change(t);
        EXPECT_EQ(Soldier(t, 0), c.text);
    }
    // Without guard posts or inhabitants those two worries are silent.
    SoldierTown empty = safe;
    empty.guardPosts = 0;
    empty.units[1] = 0;
    empty.population = 0;
    EXPECT_EQ(Soldier(empty, 0), "Everything is all right");
}

TEST(TownRemarksTest, FourBubblesReuseTheOldestAndTimeOut) {
    // Show returns the slot used, or -1 when it refuses. Four slots fill in order at 100 to 400,
    // so the fifth speaker takes slot 0, whose bubble is the oldest.
    CBubbles b;
    EXPECT_EQ(b.Show(11, "a", 100), 0);
    EXPECT_EQ(b.Show(11, "again", 150), -1) << "a figure already speaking gets no second bubble";
    EXPECT_EQ(b.Show(12, "b", 200), 1);
    EXPECT_EQ(b.Show(13, "c", 300), 2);
    EXPECT_EQ(b.Show(14, "d", 400), 3);
    EXPECT_EQ(b.Show(15, "e", 500), 0) << "the fifth replaces the oldest";
    EXPECT_EQ(b.All()[0].figure, 15u);
    // 3.5 s later the ones shown at 200 and 300 are gone, and the later ones moved up.
    EXPECT_EQ(b.Update(3801), 2);
    // At 3801 the bubbles of 200 and 300 are 3601 and 3501 ms old and go. Figure 14 moves from
    // slot 3 to slot 1 behind the newer figure 15, so slot order is not age order. A figure of 0
    // marks a free slot.
    EXPECT_EQ(b.All()[0].figure, 15u);
    EXPECT_EQ(b.All()[1].figure, 14u);
    EXPECT_EQ(b.All()[2].figure, 0u);
    EXPECT_EQ(b.Update(3900), 0) << "exactly 3.5 s is not yet too long";
    // Figure 14, shown at 400, is now 3501 ms old and goes, while figure 15 from 500 stays.
    EXPECT_EQ(b.Update(3901), 1);
    EXPECT_EQ(b.All()[0].figure, 15u);
    EXPECT_EQ(b.Update(5000), 1);
    EXPECT_EQ(b.All()[0].figure, 0u);
}

} // namespace
