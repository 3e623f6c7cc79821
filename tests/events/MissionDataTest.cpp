// The missions delivered with the game: the assembler's errors, and each campaign and
// single-player mission run headless from its prepared game to its "won" video when its
// objective is met and to its "lost" video when its deadline passes.
#include <gtest/gtest.h>

#include <algorithm>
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

// The videos the missions ask for.
class VideoRecorder : public CViewNotify {
public:
    void EventVideo(uint32_t kind, uint32_t first, uint32_t) override {
        kinds.push_back(kind);
        firsts.push_back(first);
    }
    std::vector<uint32_t> kinds;
    std::vector<uint32_t> firsts;
};

class CampaignMissionTest : public StandardGameTest {
protected:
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
    bool StartCampaign() { return StartPrepared(1, GAMEKIND_CAMPAIGN); }
    // The prepared game named after a catalogue section, started with that section's missions
    // as the choice screens start it.
    bool StartPrepared(uint8_t section, uint8_t kind) {
        ClockSpeeds speeds;
        if (!LoadSaveGame(std::to_string(section).c_str(), 0, GAMEKIND_MISSION, speeds)) return false;
        player = SESSION_MERCHANT_NONE;
        for (uint32_t m = 0; m < g_World.merchantCount; ++m)
            if ((g_World.merchants[m].aiKind & 0x8000) != 0 && player == SESSION_MERCHANT_NONE) player = m;
        if (player == SESSION_MERCHANT_NONE) return false;
        g_World.merchants[player].aiKind = 0;
        g_Session.localMerchantIndex = static_cast<uint16_t>(player);
        g_MessageQueue.Clear();
        g_EventQueue.RemoveEventsOfType(EREIGNIS_MISSION);
        g_GameSettings.gameKind = kind;
        g_GameSettings.byte20 = section;
        g_MissionCatalogue.Build(true);
        return true;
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
    CShip& FirstShip() const { return g_FleetManager.ships[g_World.merchants[player].firstShip]; }
    bool Saw(uint32_t kind) const {
        return std::find(videos.kinds.begin(), videos.kinds.end(), kind) != videos.kinds.end();
    }

    TempDir folder;
    VideoRecorder videos;
    uint32_t player = SESSION_MERCHANT_NONE;
};

TEST_F(CampaignMissionTest, TheFirstOrderIsWonBySellingTheCargoAndLostAfterItsDeadline) {
    ASSERT_TRUE(dataLoaded);
    ASSERT_TRUE(StartCampaign());
    EXPECT_EQ(g_MissionCatalogue.GetCount(), 3);
    const uint32_t before = Letters();
    RunStandardDay();
    // The order's letter has arrived with the cargo to sell; nothing is decided yet.
    EXPECT_GT(Letters(), before);
    EXPECT_TRUE(videos.kinds.empty());
    int32_t wine = 0;
    for (uint16_t s = g_World.merchants[player].firstShip; s < g_FleetManager.GetShipCount();
         s = g_FleetManager.ships[s].next)
        wine += g_FleetManager.ships[s].cargo[7];
    EXPECT_GT(wine, 0);
    // Its text: title, then the body with every escape filled in.
    std::string text;
    for (uint16_t l = g_World.merchants[player].letterListHead; l != LETTER_NONE;
         l = g_MessageQueue.GetMessage(l)->next) {
        uint32_t length = 0;
        const uint8_t* bytes = g_MessageQueue.GetLetterText(l, &length);
        if (!bytes) continue;
        const std::string t(reinterpret_cast<const char*>(bytes), length);
        if (t.rfind("The first order", 0) == 0) text = t;
    }
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('%'), std::string::npos) << text;
    EXPECT_NE(text.find("twenty barrels of wine"), std::string::npos) << text;
    // What selling it brings in.
    g_World.merchants[player].cash += 100000;
    RunStandardDay();
    ASSERT_TRUE(Saw(25));
    EXPECT_EQ(videos.firsts[0], player);
    EXPECT_FALSE(Saw(26));

    // The same start, the order left alone past its 30 days.
    videos.kinds.clear();
    ASSERT_TRUE(StartCampaign());
    for (int32_t day = 0; day < 32; ++day)
        RunStandardDay();
    EXPECT_TRUE(Saw(26));
    EXPECT_FALSE(Saw(25));
}

TEST_F(CampaignMissionTest, TheSecondShipOrderFollowsTheFirstAndIsLostWithoutASecondShip) {
    ASSERT_TRUE(dataLoaded);
    ASSERT_TRUE(StartCampaign());
    RunStandardDay();
    g_World.merchants[player].cash += 100000;
    for (int32_t day = 0; day < 4; ++day)
        RunStandardDay();
    ASSERT_TRUE(Saw(25));
    videos.kinds.clear();
    // Its deadline passes without a second ship.
    for (int32_t day = 0; day < 122; ++day)
        RunStandardDay();
    EXPECT_TRUE(Saw(26));
}

// Each single-player mission the mission choice screen starts: what meets its objective, and
// how long it waits before it is lost.
TEST_F(CampaignMissionTest, EverySinglePlayerMissionIsWonByItsObjectiveAndLostAfterItsDeadline) {
    ASSERT_TRUE(dataLoaded);
    struct Case {
        uint8_t section;
        int16_t mission;
        const char* title;
        int32_t days;
        void (*meet)(uint32_t player, CShip& ship);
    };
    const Case cases[] = {
        {104, 4, "The wedding feast", 40,
         [](uint32_t player, CShip& ship) {
             ship.cargo[GOOD_WINE] += 30 * kBarrelUnits;
             ship.currentTown = g_World.merchants[player].homeTown;
         }},
        {107, 7, "A tower for the church", 60,
         [](uint32_t player, CShip& ship) {
             ship.cargo[GOOD_BRICKS] += 20 * kLoadUnits;
             ship.currentTown = g_World.merchants[player].homeTown;
         }},
        {110, 10, "A rival's boast", 180,
         [](uint32_t player, CShip&) { g_World.merchants[player].cash += 20000000; }},
        {121, 21, "The chart makers' contest", 120,
         [](uint32_t player, CShip& ship) {
             // The harbour farthest from home, the first of equal ones.
             const uint32_t home = g_World.merchants[player].homeTown;
             uint32_t farthest = 0, best = 0;
             for (uint32_t t = 0; t < g_World.townCount; ++t)
                 if (g_World.GetTownDistance(home, t) > best)
                     best = g_World.GetTownDistance(home, t), farthest = t;
             ship.currentTown = static_cast<uint8_t>(farthest);
         }},
        {122, 22, "A burglar in the counting house", 90,
         [](uint32_t player, CShip&) { g_World.merchants[player].cash += 1000000; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        videos.kinds.clear();
        ASSERT_TRUE(StartPrepared(c.section, GAMEKIND_CAMPAIGN));
        ASSERT_EQ(g_MissionCatalogue.GetCount(), 1);
        EXPECT_EQ(g_MissionCatalogue.GetEntry(0)->number, c.mission);
        RunStandardDay();
        const std::string text = LetterText(c.title);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.find('%'), std::string::npos) << text;
        EXPECT_TRUE(videos.kinds.empty());
        const int32_t cashBefore = g_World.merchants[player].cash;
        c.meet(player, FirstShip());
        for (int32_t day = 0; day < 3 && !Saw(25); ++day)
            RunStandardDay();
        EXPECT_TRUE(Saw(25));
        EXPECT_FALSE(Saw(26));
        if (c.mission == 4) {
            // The feast's wine is unloaded and paid for.
            EXPECT_LT(FirstShip().cargo[GOOD_WINE], 30 * kBarrelUnits);
            EXPECT_GT(g_World.merchants[player].cash, cashBefore);
        }

        // The same start, the task left alone past its deadline.
        videos.kinds.clear();
        ASSERT_TRUE(StartPrepared(c.section, GAMEKIND_CAMPAIGN));
        for (int32_t day = 0; day < c.days + 2 && !Saw(26); ++day)
            RunStandardDay();
        EXPECT_TRUE(Saw(26));
        EXPECT_FALSE(Saw(25));
    }
}

// A mission game saved and loaded again goes on with its mission where it stood.
TEST_F(CampaignMissionTest, ASavedMissionGoesOnAfterLoading) {
    ASSERT_TRUE(dataLoaded);
    ASSERT_TRUE(StartPrepared(122, GAMEKIND_CAMPAIGN));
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
