// The missions delivered with the game: the assembler's errors, and each campaign and
// single-player mission run headless from its prepared game to its "won" video when its
// objective is met and to its "lost" video when its deadline passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MissionAssembler.h"
#include "commands/GameSettings.h"
#include "commands/NewGameSetup.h"
#include "commands/SaveGame.h"
#include "commands/StandardGameFixture.h"
#include "commands/handlers/BuildingCommands.h"
#include "commands/handlers/ShipCommands.h"
#include "commands/handlers/TradeCommands.h"
#include "events/EventQueue.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "events/ScheduledEvent.h"
#include "support/TempDir.h"
#include "world/Merchant.h"
#include "world/MissionCatalogue.h"
#include "world/ViewNotify.h"
#include "world/Goods.h"
#include "world/World.h"
#include "world/PriceTable.h"
#include "world/Shipyard.h"
#include "world/Town.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSources = fs::path(KORVADINE_DATA_DIR) / ".." / "tools" / "missionasm" / "missions";
const fs::path kMissionData = fs::path(KORVADINE_GAME_DIR) / ".." / "missiondata";

TEST(MissionAssembler, NamesTheLineOfEachError) {
    struct Case {
        const char* source;
        int32_t line;
        const char* says;
    };
    const Case cases[] = {
        {"registers 4\n  set r0, 1\n  fly r0\n", 3, "unknown mnemonic 'fly'"},
        {"registers 4\n\n  set r4, 1\n", 3, "bad register 'r4'"},
        {"registers 4\n  waitfor r0, nowhere\n  stop\n", 2, "unknown label 'nowhere'"},
        {"registers 4\n  note r1, \"open\n", 2, "closing quote"},
        {"registers 4\n  note r1, \"a {r0} b\"\n", 2, "r0"},
        {"registers 4\n  letter 0, r1, r2, r3, r1, 1, 0, \"Title\", \"Body\"\n", 2, "answer texts"},
        {"  set r0, 1\n", 1, "registers"},
        {"registers 4\nx:\nx:\n  stop\n", 3, "defined twice"},
        {"registers 4\n  set r1, 1, 2\n", 2, "takes 2 operands"},
    };
    for (const Case& c : cases) {
        const MissionAssembly a = AssembleMission(c.source);
        EXPECT_FALSE(a.ok) << c.source;
        EXPECT_EQ(a.line, c.line) << c.source;
        EXPECT_NE(a.error.find(c.says), std::string::npos) << a.error;
    }
}

TEST(MissionAssembler, LaysOutTheHeadTheOffsetsTheJumpsAndTheTexts) {
    const MissionAssembly a = AssembleMission("registers 12 ; comment\n"
                                              "  set r1, 300\n"
                                              "loop: waitfor r1, loop\n"
                                              "  note r2, \"Hi; {r3}\"\n");
    ASSERT_TRUE(a.ok) << a.error;
    const std::vector<uint8_t>& b = a.bytes;
    ASSERT_GE(b.size(), 16u);
    EXPECT_EQ(b[2] | b[3] << 8, 12);
    const uint32_t first = b[4] | b[5] << 8;
    EXPECT_EQ(first, 16u); // head and three offsets
    EXPECT_EQ(b[first], 10);
    EXPECT_EQ(b[first + 1], 1);
    EXPECT_EQ(b[first + 2] | b[first + 3] << 8, 300);
    const uint32_t second = b[8] | b[9] << 8;
    EXPECT_EQ(b[second], 253);
    EXPECT_EQ(b[second + 2] | b[second + 3] << 8, 1); // "loop" is instruction 1
    const uint32_t third = b[12] | b[13] << 8;
    const uint32_t text = b[third + 2] | b[third + 3] << 8;
    ASSERT_LT(text + 6, b.size() + 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[text])), std::string("Hi; \x03"));
}

TEST(MissionAssembler, EveryDeliveredMissionAssembles) {
    int32_t count = 0;
    for (const auto& entry : fs::directory_iterator(kSources)) {
        if (entry.path().extension() != ".mis") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const MissionAssembly a = AssembleMission(text);
        EXPECT_TRUE(a.ok) << entry.path() << ": " << a.error;
        ++count;
    }
    EXPECT_GE(count, 3);
}

// The videos the missions ask for, and how often a letter asked to be shown at once.
class VideoRecorder : public CViewNotify {
public:
    void EventVideo(uint32_t kind, uint32_t first, uint32_t) override {
        kinds.push_back(kind);
        firsts.push_back(first);
    }
    void OpenLettersAtUnread() override { ++letterOpenings; }
    std::vector<uint32_t> kinds;
    std::vector<uint32_t> firsts;
    uint32_t letterOpenings = 0;
};

class CampaignMissionTest : public StandardGameTest {
public:
    // The purse before the feast's wine goes home: the win may come with the ship's arrival.
    int32_t cashBeforeDelivery = 0;
    void SetUp() override {
        StandardGameTest::SetUp();
        // The data folder with the assembled missions and their prepared games beside it.
        for (const auto& entry : fs::directory_iterator(KORVADINE_DATA_DIR))
            fs::create_symlink(entry.path(), fs::path(folder.Path()) / entry.path().filename());
        for (const char* sub : {"missions_addon", "MISSAV"})
            fs::create_directory_symlink(kMissionData / sub, fs::path(folder.Path()) / sub);
        fs::current_path(folder.Path());
        SetViewNotify(&videos);
    }
    void TearDown() override {
        SetViewNotify(nullptr);
        g_MissionCatalogue.Clear();
        StandardGameTest::TearDown();
    }

    // Campaign 1 as the campaign screen starts it; the player's merchant taken over.
    bool StartCampaign() { return StartPrepared(1); }
    // The prepared game named after a catalogue section, loaded, its marked merchant taken over
    // by the player and made a campaign game of that section, as the choice screens do.
    bool StartPrepared(uint8_t section) {
        ClockSpeeds speeds;
        if (!LoadSaveGame(std::to_string(section).c_str(), 0, GAMEKIND_MISSION, speeds)) return false;
        player = SESSION_MERCHANT_NONE;
        for (uint32_t m = 0; m < g_World.merchantCount && player == SESSION_MERCHANT_NONE; ++m)
            if (g_World.merchants[m].aiKind != 0 && (g_World.merchants[m].aiKind & 0x8000) != 0) player = m;
        if (player == SESSION_MERCHANT_NONE) return false;
        Run(MakeTakeOverMerchantCommand(static_cast<uint32_t>(std::max<int32_t>(g_Session.localPlayerId, 0)),
                                        player));
        StartCampaignGame(section, 2);
        return g_Session.localMerchantIndex == player;
    }
    uint32_t Letters() const {
        uint32_t n = 0;
        for (uint16_t l = g_World.merchants[player].letterListHead; l != LETTER_NONE && n < 1000;
             l = g_MessageQueue.GetMessage(l)->next)
            ++n;
        return n;
    }
    // The letter of the local merchant whose text begins with the title; empty when none.
    std::string LetterText(const std::string& title) const {
        for (uint16_t l = g_World.merchants[player].letterListHead; l != LETTER_NONE;
             l = g_MessageQueue.GetMessage(l)->next) {
            uint32_t length = 0;
            const uint8_t* bytes = g_MessageQueue.GetLetterText(l, &length);
            if (!bytes) continue;
            const std::string t(reinterpret_cast<const char*>(bytes), length);
            if (t.rfind(title, 0) == 0) return t;
        }
        return "";
    }
    // The ship that trades: the merchant's first, unless another is named.
    CShip& FirstShip() const { return g_FleetManager.ships[FirstShipIndex()]; }
    uint16_t FirstShipIndex() const {
        return trader != SHIP_NONE ? trader : g_World.merchants[player].firstShip;
    }
    CMerchant& Player() const { return g_World.merchants[player]; }
    uint8_t Home() const { return Player().homeTown; }

    // ---- Playing by commands, as the screens send them ----

    // The game runs, a little at a time, until the first order's letter has come: a player
    // sells the cargo as soon as he reads it, before the market can move against him.
    void RunUntilTheFirstOrder() {
        const uint32_t before = Letters();
        for (uint32_t ticks = 0; ticks < TICKS_PER_DAY && Letters() == before; ticks += 32) {
            g_World.AdvanceToTick(g_World.tick + 32, 0);
            ExecutePostedCommands();
        }
    }

    // Days run until the mission shows the video or the days pass; true when it showed.
    bool RunUntilVideo(uint32_t kind, int32_t days) {
        for (int32_t d = 0; d < days && !Saw(kind); ++d)
            RunStandardDay();
        return Saw(kind);
    }
    // The first ship sails to the town; the days run until it lies there in port.
    bool SailTo(uint8_t town) {
        if (FirstShip().currentTown == town && FirstShip().state == SHIP_IDLE) return true;
        Run(MakeSailShipCommand(FirstShipIndex(), town));
        for (int32_t d = 0; d < 60; ++d) {
            RunStandardDay();
            if (FirstShip().currentTown == town && FirstShip().state == SHIP_IDLE) return true;
        }
        return false;
    }
    // Trade units of the good bought into the first ship at the market where it lies.
    void Buy(uint32_t good, int32_t units) {
        Run(MakeShipBuyCommand(units * GetSaleUnit(good), static_cast<uint16_t>(good), FirstShipIndex(),
                               FirstShip().currentTown));
    }
    void SellAll(uint32_t good) {
        Run(MakeShipSellCommand(FirstShip().cargo[good], static_cast<uint16_t>(good), FirstShipIndex(),
                                FirstShip().currentTown));
    }
    // The nearest town (home first) whose market holds the trade units of the good.
    uint8_t NearestMarketWith(uint32_t good, int32_t units) const {
        uint8_t best = 255;
        for (uint8_t t = 0; t < g_World.townCount; ++t) {
            if (g_World.towns[t].goods.stock[good] < units * GetSaleUnit(good)) continue;
            if (best == 255 || g_World.GetTownDistance(Home(), t) < g_World.GetTownDistance(Home(), best))
                best = t;
        }
        return best;
    }
    // Voyages until the mission is won or the voyages run out; where nothing pays the ship
    // moves on to the next town of the chart and tries there.
    void TradeSeason(int32_t voyages) {
        for (int32_t voyage = 0; voyage < voyages && !Saw(25) && !Saw(26); ++voyage) {
            if (TradeVoyage()) continue;
            const uint8_t next = static_cast<uint8_t>((FirstShip().currentTown + 1) % g_World.townCount);
            if (!SailTo(next)) return;
        }
    }
    // One trading voyage from where the first ship lies: the load-counted good and the town
    // within three days' sailing that together give the best margin on what the hold and half
    // the cash take, bought here and sold there. False when no voyage pays.
    bool TradeVoyage() {
        const uint8_t here = FirstShip().currentTown;
        const CTown& from = g_World.towns[here];
        int32_t bestGain = 0;
        uint32_t bestGood = 0;
        uint8_t bestTown = 255;
        int32_t bestUnits = 0;
        for (uint32_t g = 0; g < 20; ++g) {
            const int32_t unit = GetSaleUnit(g);
            int32_t units = std::min(FirstShip().capacity - FirstShip().load, from.goods.stock[g]) / unit;
            while (units > 0 && GetPurchasePrice(g, from, units * unit) > Player().cash / 2)
                units /= 2;
            if (units <= 0) continue;
            const int32_t cost = GetPurchasePrice(g, from, units * unit);
            for (uint8_t t = 0; t < g_World.townCount; ++t) {
                if (t == here || g_World.GetTownDistance(here, t) > 3) continue;
                const int32_t gain = g_priceTable.GetSaleRevenue(g, g_World.towns[t], units * unit) - cost;
                if (gain > bestGain) bestGain = gain, bestGood = g, bestTown = t, bestUnits = units;
            }
        }
        if (bestTown == 255) return false;
        Buy(bestGood, bestUnits);
        if (!SailTo(bestTown)) return false;
        SellAll(bestGood);
        return true;
    }
    bool Saw(uint32_t kind) const {
        return std::find(videos.kinds.begin(), videos.kinds.end(), kind) != videos.kinds.end();
    }

    TempDir folder;
    VideoRecorder videos;
    uint32_t player = SESSION_MERCHANT_NONE;
    uint16_t trader = SHIP_NONE;
};

// The campaign's first order, played: its letter is listed among the personal letters and
// greets the player by his name; selling the cargo at home wins it, and left alone it is lost.
TEST_F(CampaignMissionTest, TheFirstOrderIsWonBySellingTheCargoAndLostAfterItsDeadline) {
    ASSERT_TRUE(dataLoaded);
    ASSERT_TRUE(StartCampaign());
    EXPECT_EQ(g_MissionCatalogue.GetCount(), 3);
    const uint32_t before = Letters();
    RunUntilTheFirstOrder();
    // The order's letter has arrived with the cargo to sell; nothing is decided yet.
    EXPECT_GT(Letters(), before);
    EXPECT_TRUE(videos.kinds.empty());
    EXPECT_GT(FirstShip().cargo[GOOD_WINE], 0);
    const std::string text = LetterText("The first order");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('%'), std::string::npos) << text;
    EXPECT_NE(text.find("twenty barrels of wine"), std::string::npos) << text;
    ASSERT_NE(Player().firstNameText, nullptr);
    ASSERT_GT(std::strlen(Player().firstNameText), 0u);
    EXPECT_NE(text.find(std::string(Player().firstNameText) + " " + Player().familyNameText),
              std::string::npos)
        << text;
    const PlayerMessage* letter = g_MessageQueue.GetMessage(Player().letterListHead);
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(GetLetterCategory(letter->type), 2) << "listed among the personal letters";
    EXPECT_EQ(videos.letterOpenings, 1u) << "the messages menu opens on the order";

    SellAll(GOOD_WINE);
    ASSERT_TRUE(RunUntilVideo(25, 3));
    EXPECT_EQ(videos.firsts[0], player);
    EXPECT_FALSE(Saw(26));

    // The same start, the order left alone past its 30 days.
    videos.kinds.clear();
    ASSERT_TRUE(StartCampaign());
    EXPECT_TRUE(RunUntilVideo(26, 32));
    EXPECT_FALSE(Saw(25));
}

// The chapter's first order reaches the player as the chapter starts, before he can sell the
// cargo, and when it is met a letter says what comes next before the chapter ends.
TEST_F(CampaignMissionTest, TheFirstOrderComesAtTheStartAndItsEndTellsWhatFollows) {
    ASSERT_TRUE(dataLoaded);
    ASSERT_TRUE(StartCampaign());
    g_World.AdvanceToTick(g_World.tick + 2, 0);
    ExecutePostedCommands();
    EXPECT_FALSE(LetterText("The first order").empty()) << "no order two ticks after the start";
    EXPECT_GT(FirstShip().cargo[GOOD_WINE], 0);
    SellAll(GOOD_WINE);
    ASSERT_TRUE(RunUntilVideo(25, 3));
    const std::string met = LetterText("The first order met");
    EXPECT_NE(met.find("second ship"), std::string::npos) << met;
}

// The second order follows the first, and its deadline passes without a second ship.
TEST_F(CampaignMissionTest, TheSecondShipOrderFollowsTheFirstAndIsLostWithoutASecondShip) {
    ASSERT_TRUE(dataLoaded);
    ASSERT_TRUE(StartCampaign());
    RunUntilTheFirstOrder();
    SellAll(GOOD_WINE);
    ASSERT_TRUE(RunUntilVideo(25, 4));
    videos.kinds.clear();
    for (int32_t day = 0; day < 4; ++day)
        RunStandardDay();
    EXPECT_FALSE(LetterText("A second ship").empty());
    EXPECT_TRUE(RunUntilVideo(26, 124));
}

// The campaign's second and third orders, played as a player would: the yard's materials the
// home market lacks are bought where they are sold and brought home, a second ship is ordered
// at the home yard, and the fortune is then earned by trading.
TEST_F(CampaignMissionTest, TheSecondOrderIsWonByAShipBuiltAtHomeAndTheThirdByTrading) {
    ASSERT_TRUE(dataLoaded);
    ASSERT_TRUE(StartCampaign());
    RunUntilTheFirstOrder();
    SellAll(GOOD_WINE);
    ASSERT_TRUE(RunUntilVideo(25, 4));
    videos.kinds.clear();
    for (int32_t day = 0; day < 6 && LetterText("A second ship").empty(); ++day)
        RunStandardDay();
    ASSERT_FALSE(LetterText("A second ship").empty());

    constexpr uint32_t kType = 0; // the smallest hull
    const CTown& home = g_World.towns[Home()];
    ShipQuote quote;
    for (uint32_t trip = 0; trip < 2 * YARD_BUILD_MATERIALS && !home.QuoteNewShip(quote, kType, player);
         ++trip) {
        const ShipBuildRow& row = g_ShipBuildTable[kType][quote.level];
        uint32_t lacking = YARD_BUILD_MATERIALS;
        int32_t units = 0;
        for (uint32_t i = 0; i < YARD_BUILD_MATERIALS && lacking == YARD_BUILD_MATERIALS; ++i) {
            const uint32_t good = g_YardBuildGoods[i];
            units =
                row.materials[i] - quote.held[i] - std::max(home.goods.stock[good], 0) / GetSaleUnit(good);
            if (units > 0) lacking = i;
        }
        ASSERT_LT(lacking, YARD_BUILD_MATERIALS)
            << "the quote fails for want of money: " << Player().cash << " of " << quote.price;
        const uint32_t good = g_YardBuildGoods[lacking];
        const uint8_t market = NearestMarketWith(good, units);
        ASSERT_NE(market, 255) << "no market sells good " << good;
        ASSERT_TRUE(SailTo(market));
        Buy(good, units);
        ASSERT_GE(FirstShip().cargo[good], units * GetSaleUnit(good)) << "good " << good;
        ASSERT_TRUE(SailTo(Home()));
    }
    ASSERT_TRUE(home.QuoteNewShip(quote, kType, player));
    const int32_t cash = Player().cash;
    trader = FirstShipIndex(); // the new hull heads the merchant's list
    Run(MakeOrderShipCommand(kType, static_cast<uint8_t>(player), Home()));
    EXPECT_EQ(Player().cash, cash - quote.price);
    ASSERT_TRUE(RunUntilVideo(25, quote.days + 10)) << "the ordered ship did not meet the second order";
    EXPECT_FALSE(Saw(26));

    videos.kinds.clear();
    for (int32_t day = 0; day < 10 && LetterText("A fortune").empty(); ++day)
        RunStandardDay();
    const std::string fortune = LetterText("A fortune");
    ASSERT_FALSE(fortune.empty());
    EXPECT_EQ(fortune.find('%'), std::string::npos) << fortune;
    TradeSeason(400);
    EXPECT_TRUE(Saw(25)) << "cash after the trading: " << Player().cash;
    EXPECT_FALSE(Saw(26));
}

// Each single-player mission the mission choice screen starts, played by commands to its win,
// and left alone until it is lost.
TEST_F(CampaignMissionTest, EverySinglePlayerMissionIsWonByPlayAndLostAfterItsDeadline) {
    ASSERT_TRUE(dataLoaded);
    struct Case {
        uint8_t section;
        int16_t mission;
        const char* title;
        int32_t days;
        void (*play)(CampaignMissionTest& game);
    };
    const Case cases[] = {
        {104, 4, "The wedding feast", 40,
         [](CampaignMissionTest& game) {
             const uint8_t market = game.NearestMarketWith(GOOD_WINE, 30);
             ASSERT_NE(market, 255);
             ASSERT_TRUE(game.SailTo(market));
             game.Buy(GOOD_WINE, 30);
             game.cashBeforeDelivery = game.Player().cash;
             ASSERT_TRUE(game.SailTo(game.Home()));
         }},
        {107, 7, "A tower for the church", 60,
         [](CampaignMissionTest& game) {
             const uint8_t market = game.NearestMarketWith(GOOD_BRICKS, 10);
             ASSERT_NE(market, 255);
             ASSERT_TRUE(game.SailTo(market));
             game.Buy(GOOD_BRICKS, 10);
             ASSERT_EQ(game.FirstShip().cargo[GOOD_BRICKS], 10 * kLoadUnits) << "the hold takes the gift";
             ASSERT_TRUE(game.SailTo(game.Home()));
         }},
        {110, 10, "A rival's boast", 180,
         [](CampaignMissionTest& game) {
             // A season of trading voyages.
             game.TradeSeason(40);
         }},
        {121, 21, "The chart makers' contest", 120,
         [](CampaignMissionTest& game) {
             // The harbour farthest from home, the first of equal ones.
             const uint8_t home = game.Home();
             uint8_t farthest = 0;
             for (uint8_t t = 0; t < g_World.townCount; ++t)
                 if (g_World.GetTownDistance(home, t) > g_World.GetTownDistance(home, farthest)) farthest = t;
             ASSERT_TRUE(game.SailTo(farthest));
         }},
        {122, 22, "A burglar in the counting house", 90,
         [](CampaignMissionTest& game) { game.TradeSeason(20); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        videos.kinds.clear();
        ASSERT_TRUE(StartPrepared(c.section));
        ASSERT_EQ(g_MissionCatalogue.GetCount(), 1);
        EXPECT_EQ(g_MissionCatalogue.GetEntry(0)->number, c.mission);
        RunStandardDay();
        const std::string text = LetterText(c.title);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.find('%'), std::string::npos) << text;
        const PlayerMessage* letter = g_MessageQueue.GetMessage(Player().letterListHead);
        ASSERT_NE(letter, nullptr);
        EXPECT_EQ(GetLetterCategory(letter->type), 1) << "listed among the official letters";
        EXPECT_TRUE(videos.kinds.empty());
        const uint32_t start = g_World.tick;
        const int32_t wineBefore = FirstShip().cargo[GOOD_WINE];
        c.play(*this);
        if (HasFatalFailure()) return;
        const int32_t cashBeforeWin = Player().cash;
        EXPECT_TRUE(RunUntilVideo(25, 3));
        EXPECT_FALSE(Saw(26));
        EXPECT_LE(g_World.tick - start, static_cast<uint32_t>(c.days) * TICKS_PER_DAY);
        if (c.mission == 4) {
            // The feast's wine is unloaded and paid for.
            EXPECT_EQ(FirstShip().cargo[GOOD_WINE], wineBefore);
            EXPECT_GT(Player().cash, std::min(cashBeforeWin, cashBeforeDelivery));
        }

        // The same start, the task left alone past its deadline.
        videos.kinds.clear();
        ASSERT_TRUE(StartPrepared(c.section));
        EXPECT_TRUE(RunUntilVideo(26, c.days + 2));
        EXPECT_FALSE(Saw(25));
    }
}

// A mission game saved and loaded again goes on with its mission where it stood.
TEST_F(CampaignMissionTest, ASavedMissionGoesOnAfterLoading) {
    ASSERT_TRUE(dataLoaded);
    ASSERT_TRUE(StartPrepared(122));
    RunStandardDay();
    ASSERT_FALSE(LetterText("A burglar").empty());
    ClockSpeeds speeds;
    std::error_code ec;
    fs::create_directories(fs::path("Save") / "Kam", ec);
    ASSERT_TRUE(WriteSaveGame("Burglar", speeds));
    g_MissionCatalogue.Clear();
    ASSERT_TRUE(LoadSaveGame("Burglar", 0, GAMEKIND_CAMPAIGN, speeds));
    AfterGameLoaded();
    EXPECT_EQ(g_GameSettings.byte20, 122);
    ASSERT_EQ(g_MissionCatalogue.GetCount(), 1);
    EXPECT_EQ(g_MissionCatalogue.GetEntry(0)->uses, 1);
    g_World.merchants[player].aiKind = 0;
    g_World.merchants[player].cash += 1000000;
    for (int32_t day = 0; day < 3 && !Saw(25); ++day)
        RunStandardDay();
    EXPECT_TRUE(Saw(25));
}

// Ordinary single-player games include none of the missions.
TEST_F(CampaignMissionTest, AnOrdinarySinglePlayerGameSchedulesNoMission) {
    ASSERT_TRUE(dataLoaded);
    g_GameSettings.gameKind = GAMEKIND_SINGLE;
    g_MissionCatalogue.Build(true);
    EXPECT_EQ(g_MissionCatalogue.GetCount(), 0);
}

} // namespace
