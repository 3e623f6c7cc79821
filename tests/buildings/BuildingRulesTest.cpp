/*
 * Checks the calculations behind the building screens without opening one: office figures, bribes
 * and bath texts, rents, film file names and the stepping of the popup's animations. Most tests
 * walk a table of inputs with expected results, chosen around limits and rounding, and name the
 * failing input in the message. The animation tests work differently: they keep a set of
 * animations whose state carries over from one step to the next, so their times have to be given
 * in rising order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/AnimationPopup.h"
#include "app/InteriorAnimation.h"
#include "buildings/BathHouseParchment.h"
#include "buildings/KontorParchment.h"
#include "sidemenus/BuildingInfoSupport.h"
#include "sidemenus/SideMenu_Dwelling.h"
#include "world/Kontor.h"

namespace {

TEST(KontorRulesTest, PrognosisScalesTheDaysPassedToAWeek) {
    struct Case {
        int32_t soFar, lastWeek, divisor, expected;
    };
    // A divisor of 0 must not be divided by: with income it counts as one day, without income last
    // week's figure stands in. In the last row 10 / 3 gives 3, times 7 is 21, while multiplying
    // first would give 70 / 3 = 23.
    const Case cases[] = {
        {0, 900, 0, 900},    // first day, nothing yet: last week's
        {100, 900, 0, 700},  // first day with income: seven times it
        {300, 900, 3, 700},  // three days' worth scaled to seven
        {-200, 50, 2, -700}, // costs scale the same way
        {10, 0, 3, 21},      // integer division before the scaling
    };
    for (const Case& c : cases)
        EXPECT_EQ(kontor_rules::Prognosis(c.soFar, c.lastWeek, c.divisor), c.expected)
            << c.soFar << " " << c.divisor;
}

TEST(KontorRulesTest, RequiredCapacityCountsWholeBarrelsAndLoads) {
    struct Case {
        int32_t grain, salt, other, expected;
    };
    // A load is 2000 units and a barrel 200. Each stock is first cut down to whole loads or
    // barrels, then the sum is rounded up by adding 1800. A single barrel already needs one unit
    // of capacity, (200 + 1800) / 2000 = 1, and the last row gives (400 + 1800) / 2000 = 1.
    const Case cases[] = {
        {2000, 150, 0, 1},                    // 150 units of salt are less than a barrel
        {2000, 200, 0, 2},                    // (2200 + 1800) / 2000
        {0, 0, 0, 0},      {1999, 0, 199, 0}, // neither a load of grain nor a barrel of other goods
        {0, 0, 400, 1},
    };
    for (const Case& c : cases) {
        // A fresh office for each row keeps one case's stock out of the next.
        CKontor k;
        k.goods.stock[GOOD_GRAIN] = c.grain;
        k.goods.stock[GOOD_SALT] = c.salt;
        k.extraStoredUnits = c.other;
        EXPECT_EQ(kontor_rules::RequiredCapacity(k), c.expected)
            << c.grain << " " << c.salt << " " << c.other;
    }
}

TEST(KontorRulesTest, GuardPostsAndSafety) {
    // The three results fit one post for each started 200 of capacity: 250 reaches into the second
    // 200 and 650 into the fourth.
    EXPECT_EQ(kontor_rules::MaxGuardPosts(250), 2);
    EXPECT_EQ(kontor_rules::MaxGuardPosts(50), 1);
    EXPECT_EQ(kontor_rules::MaxGuardPosts(650), 4);
    struct Case {
        int32_t required, maxPosts, posts, level;
    };
    // The rows fit s = (500 * maxPosts - 1000 * posts) * (required - 50) / 200. The first 50 of
    // required capacity carry no risk, and one post cancels the share of two: 500 * 2 - 1000 * 1 =
    // 0. Of the values reached here, 200 and 250 give level 1, 400 gives level 2 and 1000 gives
    // level 3.
    const Case cases[] = {
        {50, 2, 0, 0},  // small stores are always safe
        {250, 2, 1, 0}, // every post manned: s = 0
        {250, 2, 0, 3}, // s = 1000 * 200 / 200 = 1000
        {100, 2, 0, 1}, // s = 1000 * 50 / 200 = 250
        {130, 2, 0, 2}, // s = 1000 * 80 / 200 = 400
        {90, 4, 1, 1},  // s = (2000 - 1000) * 40 / 200 = 200
    };
    for (const Case& c : cases)
        EXPECT_EQ(kontor_rules::SafetyLevel(c.required, c.maxPosts, c.posts), c.level)
            << c.required << " " << c.maxPosts << " " << c.posts;
}

TEST(KontorRulesTest, MoveFeeIsAShareOfTheCompanyCappedAtAMillion) {
    struct Case {
        int32_t value, fee;
    };
    // The fees fit a rate of 0.1327, rounded down: 2000000 gives 265400. The last two rows stand
    // on both sides of the cap, since 7535795 gives 999999.99 and so 999999, and one more coin of
    // value reaches 1000000. A negative company value costs the full cap, while a value of 0 costs
    // nothing.
    for (const Case& c : {Case{2000000, 265400}, Case{10000000, 1000000}, Case{-100000, 1000000}, Case{0, 0},
                          Case{7535795, 999999}, Case{7535796, 1000000}})
        EXPECT_EQ(kontor_rules::MoveFee(c.value), c.fee) << c.value;
}

TEST(KontorRulesTest, TheNextRankAsksForReputationAndWealth) {
    struct Case {
        uint8_t stage;
        float reputation;
        int32_t value;
        bool repShort, wealthShort;
    };
    // The limits are inclusive: at stage 0 a reputation of 5.0 and a value of 100000 are just
    // enough, and 4.9 with 99999 misses both. The two shortfalls are reported independently of
    // each other.
    const Case cases[] = {
        {2, 9.9f, 350000, true, false}, // only the reputation is missing
        {0, 5.0f, 100000, false, false}, {0, 4.9f, 99999, true, true},
        {4, 30.0f, 800000, false, true}, {5, 0.0f, 0, false, false}, // nothing above the top stage
    };
    for (const Case& c : cases) {
        // Both results come back through reference parameters. They start as false, the value
        // expected at the top stage, where nothing is left to ask for.
        bool rep = false, wealth = false;
        kontor_rules::RankShortfall(c.stage, c.reputation, c.value, rep, wealth);
        EXPECT_EQ(rep, c.repShort) << int(c.stage) << " " << c.reputation;
        EXPECT_EQ(wealth, c.wealthShort) << int(c.stage) << " " << c.value;
    }
}

TEST(BathRulesTest, TheCouncillorAnswersByHisAskingPrice) {
    struct Case {
        uint32_t asking;
        int32_t offer;
        uint8_t answer;
    };
    // Below the asking price the answer is 2, from the price on it is 0, and from one and a half
    // times the price on it is 1: for 4000 the steps lie at 4000 and 6000. The offer of -1 guards
    // the comparison of a signed offer with an unsigned price, because read as unsigned it would
    // be huge and get answer 1.
    for (const Case& c : {Case{4000, 3999, 2}, Case{4000, 4000, 0}, Case{4000, 5000, 0}, Case{4000, 5999, 0},
                          Case{4000, 6000, 1}, Case{4000, -1, 2}})
        EXPECT_EQ(CBathHouseParchment::BribeAnswer(c.asking, c.offer), c.answer) << c.offer;
}

TEST(BathRulesTest, TheEntranceTextFollowsTheDaysSinceTheLastBath) {
    // A day has 256 ticks, so this is tick 77 of day 1000, and the offsets below are whole days.
    const uint32_t now = 1000u * 256u + 77u;
    struct Case {
        int32_t lastBath;
        const char* text;
    };
    // 22 days is the first whole number of days beyond three weeks. The future stamp lies 10 days
    // ahead: now minus the stamp wraps around as an unsigned number to about 16.7 million days,
    // which falls under the same text as 22 days.
    const Case cases[] = {
        {static_cast<int32_t>(now - 2 * 256), "\\f1_You are not really dry from your last bath."},
        {static_cast<int32_t>(now - 22 * 256), "\\f1_A bath at last! After more than 3 weeks."},
        {static_cast<int32_t>(now - 10 * 256), "\\f1_Such a bath always makes one feel good."},
        // A stamp in the future (the start of a game) reads as long ago.
        {static_cast<int32_t>(now + 2560), "\\f1_A bath at last! After more than 3 weeks."},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CBathHouseParchment::BathText(now, c.lastBath), c.text) << c.lastBath;
}

TEST(DwellingRulesTest, RentAndHouseKinds) {
    EXPECT_EQ(CSideMenu_Dwelling::WeeklyRent(2, 100, 2), 147);
    EXPECT_EQ(CSideMenu_Dwelling::WeeklyRent(0, 100, 2), 0);
    // Worked through: 166 * 80 * 274 = 3638720, shifted right by 15 this is 111, and seven days
    // give 777. The fraction is dropped per day, before the multiplication by seven.
    EXPECT_EQ(CSideMenu_Dwelling::WeeklyRent(4, 80, 0), 7 * ((166 * 80 * 274) >> 15));
    // The first argument is the rent level. Level 5 lies beyond the highest level, 4, and yields
    // no rent instead of reading past the levels.
    EXPECT_EQ(CSideMenu_Dwelling::WeeklyRent(5, 80, 0), 0);
    struct Case {
        uint32_t type;
        int32_t kind;
    };
    // The rows probe the edges of the house types: 21 is the first and 29 the last that counts as
    // a house, and their neighbours 20 and 30 give -1.
    for (const Case& c :
         {Case{21, 0}, Case{23, 0}, Case{24, 1}, Case{27, 2}, Case{29, 2}, Case{30, -1}, Case{20, -1}})
        EXPECT_EQ(CSideMenu_Dwelling::KindOf(c.type), c.kind) << c.type;
    // The same packing the house menu takes in Show: x in the low 16 bits, y in the high 16.
    const AnchorCell cell = AnchorCell::FromParameter(0x00120034u);
    EXPECT_EQ(cell.x, 0x34);
    EXPECT_EQ(cell.y, 0x12);
    EXPECT_EQ(BuildingKindName(30), std::string("Warehouse"));
    EXPECT_EQ(BuildingKindName(25), std::string("Gabled House"));
    // A type without a name gives an empty string, not null, so callers can use the result
    // directly.
    EXPECT_EQ(BuildingKindName(57), std::string(""));
}

TEST(InteriorFilmTest, FrameFilesHaveFourDigitsOrThreeForTheInformantAndPirate) {
    struct Case {
        int32_t kind, frame;
        const char* file;
    };
    // Kinds 2 to 5 number their files with three digits, the other rows with four. The file prefix
    // cannot be derived from the folder, as kind 2 shows with Matrose_ inside Informant_start, so
    // the names have to match the disk exactly. Kinds outside 0 to 18 give an empty path.
    const Case cases[] = {
        {0, 7, "images/Gebaeude_innen/Kneipe/Matrose_start/Matrose_Start0007.bmp"},
        {0, 12, "images/Gebaeude_innen/Kneipe/Matrose_start/Matrose_Start0012.bmp"},
        {2, 3, "images/Gebaeude_innen/Kneipe/Informant_start/Matrose_003.bmp"},
        {3, 10, "images/Gebaeude_innen/Kneipe/Informant_Loop/Matrose_Loop010.bmp"},
        {4, 9, "images/Gebaeude_innen/Kneipe/Pirat_start/Pirat_start009.bmp"},
        {5, 11, "images/Gebaeude_innen/Kneipe/Pirat_loop/Pirat_loop011.bmp"},
        {13, 0, "images/Gebaeude_innen/Kneipe/Waffenhaendler_Start/Start0000.bmp"},
        {18, 10, "images/Gebaeude_innen/Kneipe/Reisender/Loop/Reisender_Loop0010.bmp"},
        {19, 0, ""},
        {-1, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CInteriorAnimation::FrameFile(c.kind, c.frame), c.file) << c.kind << " " << c.frame;
}

// ---- The interior picture's animation steps ----

struct PopupStep {
    std::vector<CAnimationPopup::Anim> set;
    CAnimationPopup::Anim& A(size_t i) { return set[i]; }
    // Puts an animation at the beginning of a forward pass and clears hold and chain, with -1
    // meaning no chain. A test that wants either must set it after this call. The frame count and
    // pass time are left as they are.
    void Start(size_t i, bool pingPong, uint32_t now) {
        CAnimationPopup::Anim& a = set[i];
        a.running = 1;
        a.frame = 0;
        a.start = now;
        a.pingPong = pingPong;
        a.forward = 1;
        a.hold = 0;
        a.chained = -1;
    }
    int32_t At(size_t i, uint32_t now) {
        CAnimationPopup::StepAnim(set[i], set, now);
        return set[i].frame;
    }
};

// `time` is the length of a whole pass, so 8 frames in 800 ms show each frame for 100 ms.
PopupStep EightFrames(size_t count = 1) {
    PopupStep s;
    CAnimationPopup::Anim a;
    a.frames = 8;
    a.time = 800;
    s.set.assign(count, a);
    return s;
}

TEST(AnimationPopupStepTest, FramesFollowTheClock) {
    PopupStep s = EightFrames();
    s.Start(0, false, 1000);
    struct Case {
        uint32_t at;
        int32_t frame;
    };
    // The frame is the time since the start divided by 100 and rounded down: 1299 gives 299 / 100
    // = 2, and 1300 gives 3.
    for (const Case& c :
         {Case{1000, 0}, Case{1299, 2}, Case{1300, 3}, Case{1399, 3}, Case{1400, 4}, Case{1799, 7}})
        EXPECT_EQ(s.At(0, c.at), c.frame) << c.at;
    // The pass ends and starts again.
    EXPECT_EQ(s.At(0, 1800), 0);
    EXPECT_TRUE(s.A(0).running);
    EXPECT_EQ(s.At(0, 1900), 1);
}

TEST(AnimationPopupStepTest, PingPongRunsBackWithoutAJump) {
    PopupStep s = EightFrames();
    s.Start(0, true, 0);
    std::vector<int32_t> shown;
    // Samples are taken in the middle of each 100 ms frame, away from the switching moments. 24
    // samples cover three passes of 800 ms: forward, back and forward again.
    for (uint32_t t = 50; t < 2400; t += 100)
        shown.push_back(s.At(0, t));
    // The end frames appear twice in a row because each pass shows all eight frames: 7 closes the
    // first pass and opens the second, and 0 does the same at the next turn.
    const std::vector<int32_t> expected = {0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4,
                                           3, 2, 1, 0, 0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(shown, expected);
}

TEST(AnimationPopupStepTest, HoldChainAndBadData) {
    // Held while playing forward once: it stops at the end of the pass.
    PopupStep s = EightFrames(2);
    s.Start(0, false, 0);
    s.A(0).hold = 1;
    s.At(0, 500);
    EXPECT_TRUE(s.A(0).running);
    s.At(0, 800);
    EXPECT_FALSE(s.A(0).running);

    // A held ping-pong runs its backward pass before it stops.
    s.Start(0, true, 0);
    s.A(0).hold = 1;
    s.At(0, 800);
    EXPECT_TRUE(s.A(0).running);
    s.At(0, 1600);
    EXPECT_FALSE(s.A(0).running);

    // The chained animation starts exactly when the first one's pass ends.
    s.Start(0, false, 0);
    // The chain alone ends the first animation after its pass, as hold is still 0 from Start. Only
    // animation 0 is stepped here; the second one is started through the set.
    s.A(0).chained = 1;
    s.A(1).running = 0;
    s.At(0, 799);
    EXPECT_FALSE(s.A(1).running);
    s.At(0, 800);
    EXPECT_FALSE(s.A(0).running);
    EXPECT_TRUE(s.A(1).running);
    EXPECT_EQ(s.A(1).start, 800u);

    // No frames, or a pass shorter than its frames, starts nothing instead of dividing by 0.
    for (int32_t time : {0, 7}) {
        PopupStep bad = EightFrames();
        bad.A(0).time = time;
        bad.Start(0, false, 0);
        CAnimationPopup::StepAnim(bad.A(0), bad.set, 100);
        EXPECT_FALSE(bad.A(0).running) << time;
    }
    PopupStep none = EightFrames();
    // With no frames the frame length itself cannot be computed, so the count has to be checked
    // before the pass time is divided by it.
    none.A(0).frames = 0;
    none.Start(0, false, 0);
    CAnimationPopup::StepAnim(none.A(0), none.set, 100);
    EXPECT_FALSE(none.A(0).running);
}

} // namespace
