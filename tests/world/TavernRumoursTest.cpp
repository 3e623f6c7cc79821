/*
 * Checks how a tavern's talk is composed from the towns' flags and goods, what the player already
 * knows, pirate sightings and a map letter. The fixture builds five towns and one merchant, and a
 * test changes a few fields of the world or of the sources before composing. Text, price and kind
 * are then compared, so the wording and the order of the sentences are fixed too. The sources are
 * handed in directly, except in the last test, where the town gathers them from the session and
 * the message queue.
 */
#include <gtest/gtest.h>

#include <string>

#include "commands/Session.h"
#include "events/MessageQueue.h"
#include "world/Goods.h"
#include "world/MerchantWorldSupport.h"
#include "world/TavernRumours.h"
#include "world/TownMapInfo.h"

namespace {
// Googletest builds a new fixture object for each test, so the sources start afresh, but the towns
// and the region table are global and must be set and put back by hand.
class TavernRumoursTest : public testing::Test {
protected:
    void SetUp() override {
        SetUpMerchantWorld(5);
        ResetTownMapInfoTable();
        // Day 3 at 256 ticks a day. Town 0 could offer a map on this day, so the rumour tests
        // depend on there being no map letter.
        g_World.tick = 3 * 256 + 17;
        for (uint32_t t = 0; t < 5; ++t) {
            CTown& town = g_World.towns[t];
            town.letter = static_cast<uint8_t>(t);
            town.traveller = 255;
            town.flags = 0;
            town.buildingFlags = 0;
            sources.knownFlags[t] = 0;
            sources.infoAge[t] = 0;
        }
        // Regions: towns 0, 2, 3 and 4 lie in region 0, town 1 in region 1.
        townMapInfoTable[1].region = 1;
        const uint16_t p = g_World.AddMerchant(0, 0, 0, 0);
        g_World.merchants[p].homeTown = 0;
        // The career stage enters the price: 2 gives the 2 * 100 of the rumours and the 2 * 300 of
        // the map offer.
        g_World.merchants[p].careerStage[0] = 2;
        sources.player = p;
    }
    void TearDown() override {
        ResetTownMapInfoTable();
        TearDownMerchantWorld();
    }

    TavernTalk Compose(uint32_t tavern = 0) {
        TavernTalk talk;
        ComposeRumour(g_World.towns[tavern], sources, talk);
        return talk;
    }

    static std::string Name(uint32_t t) { return g_NameLists.townNameOf[t]; }

    RumourSources sources;
    TempDir dir;
};

TEST_F(TavernRumoursTest, NewsOfOneTownByWhatChanged) {
    struct Case {
        uint32_t now, known;
        std::string sentence; // with %s for the town's name; empty: none
    };
    // A flag newly set tells of the trouble, one that has gone tells of its end. 0x08 and 0x10
    // both mean a siege, and in the 0x8010 row the siege hides the fire. The harvest is no change
    // of state: 0x2000 is told even when it was known. The number shifted by 18 is the good out of
    // stock, so 6 gives spices, while 24 gives no sentence.
    const Case cases[] = {
        {0x10, 0, "The town of %s is surrounded by an army."},
        {0x08, 0, "The town of %s is surrounded by an army."},
        {0, 0x18, "The siege of %s has been lifted."},
        {0x8000, 0, "A great fire has broken out in %s."},
        {0, 0x8000, "The fire in %s was extinguished."},
        {0x1000, 0, "The people of %s are starving: a famine has broken out."},
        {0, 0x1000, "The famine in %s is over."},
        {6u << 18, 0, "In %s are spices out of stock."},
        {7u << 18, 0, "In %s is wine out of stock."},
        {19u << 18, 0, "In %s are bricks out of stock."},
        {24u << 18, 0, ""},
        {0x2000, 0x2000, "I expect a bad harvest in %s this year."},
        {0x4000, 0, "The weather conditions in %s point to a very good harvest."},
        {0x8000 | 0x2000, 0x8000 | 0x2000, "I expect a bad harvest in %s this year."},
        {0x8010, 0, "The town of %s is surrounded by an army."},
        {0x40, 0, ""},
    };
    for (const Case& c : cases) {
        g_World.towns[3].flags = c.now;
        sources.knownFlags[3] = c.known;
        sources.infoAge[3] = 4;
        const TavernTalk talk = Compose();
        std::string expected = c.sentence;
        if (!expected.empty()) expected.replace(expected.find("%s"), 2, Name(3));
        SCOPED_TRACE(c.sentence);
        EXPECT_EQ(talk.kind, TALK_RUMOUR);
        if (expected.empty()) {
            EXPECT_EQ(talk.subject, 0); // no news: the tavern's town
        } else {
            EXPECT_EQ(talk.text, "\"" + expected + "\"");
            // 200 for career stage 2, 100 fixed and 10 for the single sentence make 310.
            EXPECT_EQ(talk.price, 2 * 100 + 100 + 10);
            EXPECT_EQ(talk.subject, 0xFFFF);
            EXPECT_EQ(talk.extra, 0xFFFF);
        }
        // News at most three days old are known already.
        sources.infoAge[3] = 3;
        if (!expected.empty()) {
            EXPECT_NE(Compose().text, "\"" + expected + "\"");
        }
    }
}

TEST_F(TavernRumoursTest, OnlyTheTravellersRegionIsReported) {
    for (uint32_t t : {1u, 2u}) {
        // Both towns burn with news of the same age, so only the region decides which one is
        // named.
        g_World.towns[t].flags = TOWN_FIRE;
        sources.infoAge[t] = 10;
    }
    // No traveller: region 0.
    TavernTalk talk = Compose();
    EXPECT_EQ(talk.text, "\"A great fire has broken out in " + Name(2) + ".\"");
    EXPECT_EQ(talk.travellerA, 0);
    EXPECT_EQ(talk.travellerB, 0);
    // Row 1 reports region 1 and carries its values.
    g_World.towns[0].traveller = 1;
    talk = Compose();
    EXPECT_EQ(talk.text, "\"A great fire has broken out in " + Name(1) + ".\"");
    EXPECT_EQ(talk.travellerA, 11);
    EXPECT_EQ(talk.travellerB, 11);
}

TEST_F(TavernRumoursTest, EqualShortagesReportTheHigherTown) {
    for (uint32_t t : {2u, 4u}) {
        // Stock and threshold are the same in both towns, so only the town number can break the
        // tie.
        g_World.towns[t].goods.stock[GOOD_SALT] = 1000;
        g_World.towns[t].thresholds[GOOD_SALT][0] = 12800;
    }
    // A worse shortage in another region is not told.
    g_World.towns[1].goods.stock[GOOD_WINE] = 0;
    g_World.towns[1].thresholds[GOOD_WINE][0] = 12800;
    TavernTalk talk = Compose();
    EXPECT_EQ(talk.text, "\"There is a great shortage of salt in " + Name(4) +
                             ". The prices paid for these goods will be correspondingly high.\"");
    // An empty store beats any small stock.
    g_World.towns[3].thresholds[GOOD_FISH][0] = 100;
    talk = Compose();
    EXPECT_NE(talk.text.find("shortage of fish in " + Name(3)), std::string::npos) << talk.text;
}

TEST_F(TavernRumoursTest, EverySentenceAddsToThePrice) {
    for (uint32_t t : {2u, 3u}) {
        g_World.towns[t].flags = TOWN_FIRE;
        sources.infoAge[t] = 5;
    }
    g_World.towns[4].goods.stock[GOOD_PITCH] = 100;
    g_World.towns[4].thresholds[GOOD_PITCH][0] = 12800;
    CTown& market = g_World.towns[0];
    market.buildingFlags = TB_MARKET_OPEN;
    market.goods.stock[GOOD_BEER] = 100000;
    market.thresholds[GOOD_BEER][1] = 12800;
    market.thresholds[GOOD_BEER][2] = 200000;
    const TavernTalk talk = Compose();
    // Two fires, a shortage and a surplus add 10 each to 300. The text below fixes their order:
    // news by town number, then the shortage, then the surplus.
    EXPECT_EQ(talk.price, 2 * 100 + 140);
    EXPECT_EQ(talk.text,
              "\"A great fire has broken out in " + Name(2) + ".\nA great fire has broken out in " + Name(3) +
                  ".\nThere is a great shortage of pitch in " + Name(4) +
                  ". The prices paid for these goods will be correspondingly high.\nA large quantity of "
                  "beer is available in " +
                  Name(0) + " at the moment, and therefore, at a rather good price.\"");
    // Without an open market the surplus is not told; salt is not a surplus good.
    market.buildingFlags = 0;
    EXPECT_EQ(Compose().price, 2 * 100 + 130);
    market.buildingFlags = TB_MARKET_OPEN;
    // The beer has to go first, so that a price still at 330 shows that the salt is left out.
    market.goods.stock[GOOD_BEER] = 0;
    market.goods.stock[GOOD_SALT] = 100000;
    market.thresholds[GOOD_SALT][1] = 12800;
    market.thresholds[GOOD_SALT][2] = 200000;
    EXPECT_EQ(Compose().price, 2 * 100 + 130);
}

TEST_F(TavernRumoursTest, PirateSightingsChooseTheirSentence) {
    const std::string first = g_NameLists.GetFirstName(3);
    const std::string family = g_NameLists.GetFamilyName(4);
    // The entries differ only in their last number, the town named in the sentence. Town 1 is told
    // although it lies in region 1 and there is no traveller, so sightings are not held to the
    // region.
    sources.pirates = {{3, 4, 6, 0}, {3, 4, 6, 1}, {3, 4, 6, 2}};
    const TavernTalk talk = Compose();
    EXPECT_EQ(talk.text, "\"The pirate " + first + " " + family + " was sighted today in the vicinity of " +
                             Name(0) + ".\nThe pirate " + first + " " + family +
                             " is doing his worst in the waters of " + Name(1) +
                             ".\nIt is rumoured that the pirate " + first + " " + family +
                             " is to be found in the vicinity of " + Name(2) + ".\"");
    EXPECT_EQ(talk.price, 300 + 30);
}

TEST_F(TavernRumoursTest, SmallTalkWhenNothingIsNew) {
    CTown& u = g_World.towns[2]; // the second town of region 0
    u.population = 4321;
    u.classes[CLASS_BEGGARS] = 99;
    u.consumedToday[GOOD_BEER] = 777;
    u.tradeTax = 42;
    u.lordMayor = 252; // council member 3
    u.councilFirstNames[3] = 5;
    u.councilFamilyNames[3] = 6;
    sources.draw = [] { return 5u; }; // the (5 mod 4) + 1 = 2nd town of the region
    struct Case {
        int32_t swords;
        std::string text;
    };
    // The swords in the tavern's town choose the topic: (swords + 2) mod 4 is 2 for the
    // population, 3 for the mayor, 0 for the beer and 1 for the tax.
    const Case cases[] = {
        {0, "4321 people currently live in " + Name(2) + ". 99 of them are beggars."},
        {1, std::string("I am personally acquainted with Lord Mayor ") + g_NameLists.GetFirstName(5) + " " +
                g_NameLists.GetFamilyName(6) + " from " + Name(2) + "."},
        {6, "777 litres of beer are drunk in " + Name(2) + " everyday, would you believe it! Old drunkards."},
        {3, "I think the local trade tax of 42 gold in " + Name(2) + " is too high."},
    };
    for (const Case& c : cases) {
        g_World.towns[0].goods.stock[GOOD_SWORD] = c.swords;
        const TavernTalk talk = Compose();
        EXPECT_EQ(talk.text, "\"" + c.text + "\"");
        // The topic number sets the price as well: 6 swords give 8 mod 4 = 0 and 70, one sword
        // gives 3 and 100.
        EXPECT_EQ(talk.price, (c.swords + 0 + 2) % 4 * 10 + 70);
        EXPECT_EQ(talk.subject, 0);
        EXPECT_EQ(talk.kind, TALK_RUMOUR);
    }
    // Fewer towns in the region than wanted: the traveller byte picks the town.
    g_World.towns[0].traveller = 1; // region 1 holds town 1 only
    // (3 mod 4) + 1 asks for the fourth town, which a region of one town cannot give.
    sources.draw = [] { return 3u; };
    g_World.towns[0].goods.stock[GOOD_SWORD] = 3;
    g_World.towns[1].tradeTax = 7;
    TavernTalk talk = Compose();
    EXPECT_EQ(talk.text, "\"I think the local trade tax of " + std::to_string(g_World.towns[1 % 5].tradeTax) +
                             " gold in " + Name(1) + " is too high.\"");
}

TEST_F(TavernRumoursTest, MapOfferOnEveryThirdDay) {
    sources.hasMapLetter = true;
    sources.mapLetter = 17;
    sources.mapValueB = 3;
    sources.draw = [] { return 25u; };
    g_World.tick = 3 * 256; // (town 0 + day 3) mod 3 = 0
    TavernTalk talk = Compose();
    EXPECT_EQ(talk.kind, TALK_MAP_OFFER);
    EXPECT_EQ(talk.subject, 17);
    EXPECT_EQ(talk.price, 2 * 300 + 3 * 10 + 300);
    // The map value sits above the low five bits: 3 << 5 = 96.
    EXPECT_EQ(talk.extra, (3 << 5) + 0);
    EXPECT_EQ(talk.text, "\"I have here a precious piece of map for you.\"");
    // Another town on that day, or no letter: a rumour.
    talk = Compose(1);
    // (1 + 3) mod 3 = 1, so town 1 offers no map today although the letter is there.
    EXPECT_EQ(talk.kind, TALK_RUMOUR);
    sources.hasMapLetter = false;
    EXPECT_EQ(Compose().kind, TALK_RUMOUR);
}

// The tavern itself finds the player's mission map and offers a piece he lacks.
TEST_F(TavernRumoursTest, TheTavernOffersAPieceOfThePlayersMap) {
    // The town finds the player through the session, so this index must be set before composing;
    // the fixture's sources are not passed in.
    g_Session.localMerchantIndex = static_cast<uint16_t>(sources.player);
    g_World.tick = 3 * 256;
    TavernTalk talk;
    g_World.towns[0].ComposeTavernRumour(talk);
    EXPECT_EQ(talk.kind, TALK_RUMOUR) << "no map yet";
    // 0x1FF has one bit for each of nine pieces. Without 0x10 it leaves 0x1EF as the pieces held.
    g_MessageQueue.PostMapLetter(sources.player, 0x1FF & ~0x10, 84, 330); // all but piece 4
    g_World.towns[0].ComposeTavernRumour(talk);
    ASSERT_EQ(talk.kind, TALK_MAP_OFFER);
    const uint16_t letter = g_World.merchants[sources.player].letterListHead;
    EXPECT_EQ(talk.subject, letter);
    EXPECT_EQ(talk.extra, (0x10 << 5) + 0) << "the one piece he lacks";
    EXPECT_EQ(talk.text, "\"I have here a precious piece of map for you.\"");
}
} // namespace
