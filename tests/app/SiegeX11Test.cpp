// The real program in a real window: a game saved through the core library with the prince's
// army marching on the player's home town is loaded from the main menu; the town view shows the
// besieged town and its army without fault for a while, and a save made in the program days
// later holds the siege gone on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "2DLib/IniCache.h"
#include "Rand.h"
#include "commands/GameSettings.h"
#include "commands/MapDefinition.h"
#include "commands/NewGameSetup.h"
#include "commands/SaveGame.h"
#include "commands/Session.h"
#include "commands/StatHistory.h"
#include "commands/handlers/MilitaryCommands.h"
#include "commands/handlers/SetupCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "fleet/PrinceRelations.h"
#include "fleet/SeaNavigation.h"
#include "fleet/Siege.h"
#include "seabattle/BattleTable.h"
#include "support/ProgramProcess.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

namespace {

namespace fs = std::filesystem;
using namespace program_test;

constexpr int32_t kMenuLoadX = 207, kMenuLoadY = 317;
constexpr int32_t kFirstRowX = 520, kFirstRowY = 144;
constexpr int32_t kLoadButtonX = 660, kLoadButtonY = 541;
constexpr int32_t kOptionsSaveX = 256, kOptionsSaveY = 546;

void ResetCore() {
    g_Session.outgoing.FreeChain();
    g_Session.outgoing.Init();
    g_Session.Reset();
    g_MessageQueue.Reset();
    g_EventQueue.Clear();
    g_BattleTable.Reset();
    g_FleetManager.Reset();
    g_World.Reset(0);
    g_StatHistory.Clear();
    g_GameSettings.Reset();
}

// Runs the world on by `ticks`, executing what it posts, as the session would.
void RunTicks(uint32_t ticks) {
    for (uint32_t i = 0; i < ticks; ++i) {
        g_World.AdvanceToTick(g_World.tick + 1, 0);
        std::vector<GameCommand> posted;
        for (const CommandBlock* b = &g_Session.outgoing; b; b = b->next)
            for (uint32_t k = 0; k < b->count; ++k)
                posted.push_back(b->commands[k]);
        g_Session.outgoing.FreeChain();
        g_Session.outgoing.Init();
        for (GameCommand& c : posted)
            if (c.type <= CMD_LAST_GAME_COMMAND) c.Execute();
    }
}

uint32_t PlayerMerchant() {
    for (uint32_t m = 0; m < g_World.merchantCount; ++m) {
        // The human player's merchant (the save marks it for the loading machine).
        const uint16_t kind = g_World.merchants[m].aiKind;
        if (kind == 0 || (kind & 0x8000) != 0) return m;
    }
    return g_World.merchantCount;
}

// A file below the working folder, its name compared without case.
bool FindFile(const std::string& name) {
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    const std::string wanted = lower(name);
    std::error_code ec;
    for (fs::recursive_directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec))
        if (lower(it->path().filename().string()) == wanted && it->is_regular_file(ec)) return true;
    return false;
}

class SiegeX11 : public ProgramTest {
protected:
    void SetUp() override { PrepareGameFolder(Maps::Linked); }
    void TearDown() override {
        program.Kill();
        ResetCore();
        if (HasFailure()) std::fprintf(stderr, "%s\n", Capture("cat siege.log 2>/dev/null").c_str());
        if (const char* keep = std::getenv("SIEGE_GRABS"))
            (void)std::system((std::string("cp grabs/*.png ") + keep + " 2>/dev/null").c_str());
    }

    // A new single-player game run to the day the player takes over; then the prince's army
    // sets out against his home town. Saved as "Belagerung"; the army's march timer is kept.
    void MakeSiegeSave(uint8_t& town, uint32_t& marchTimer) {
        ResetCore();
        struct Back {
            fs::path to = fs::current_path();
            ~Back() { fs::current_path(to); }
        } back;
        fs::current_path(KORVADINE_DATA_DIR);
        g_IniCache.Clear();
        g_NameLists.Reset();
        g_NameLists.LoadAll();
        ResetSeaNavigation();
        CMapDefinition map;
        ASSERT_TRUE(CreateSeaNavigation()->Load() && LoadTownMapInfoTable() && map.Load("Standard24"));
        g_Session.Host(1, false, "", false);
        GameSettings settings;
        settings.startYear = 1300;
        settings.priceLevel = 1;
        settings.gameKind = GAMEKIND_SINGLE;
        g_GameSettings = settings;
        crt::srand(4711);
        std::vector<GameCommand> setUp;
        BuildSetUpCommands(map, settings, false, setUp);
        for (GameCommand& c : setUp)
            if (c.type <= CMD_LAST_GAME_COMMAND) c.Execute();
        MakeCreatePlayerMerchantCommand(0, 1, 0, 0, 1, 1, 100, 777, 0).Execute();
        while (g_World.tick < GetSetUpHandOverTick(settings.startYear))
            RunTicks(TICKS_PER_DAY);
        const uint32_t m = PlayerMerchant();
        ASSERT_LT(m, g_World.merchantCount);
        town = g_World.merchants[m].homeTown;
        ASSERT_LT(town, g_World.townCount);
        ASSERT_TRUE(g_World.princeRelations);
        // The prince besieges only a town of three gates at least: two more are cut into the
        // home town's wall beside the one it has.
        CTown& t = g_World.towns[town];
        uint32_t gates = 0, pieces = 0;
        for (uint32_t i = t.defencesHead, n = 0; i < t.buildingCount && n < t.buildingCount; i = t.buildings[i].next, ++n) {
            BuildingEntry& b = t.buildings[i];
            if (b.type == 55 || b.type == 56) ++gates;
            if (b.type == 54 && ++pieces % 12 == 0 && gates < 3) b.type = 55, ++gates;
        }
        ASSERT_GE(gates, 3u);
        MakePrinceSiegeCommand(town, 0, 0, true).Execute();
        RunTicks(4);
        const CFuerst* s = g_World.princeRelations[town].GetSiege();
        ASSERT_NE(s, nullptr) << "no army set out";
        ASSERT_TRUE(s->IsActive());
        marchTimer = s->marchTimer;
        fs::current_path(back.to);
        const ClockSpeeds speeds{};
        ASSERT_TRUE(WriteSaveGame("Belagerung", speeds));
        ResetCore();
    }

    void SaveAs(const char* name) {
        const std::string file = std::string(name) + ".kvd";
        for (int32_t attempt = 0; attempt < 3 && !FindFile(file); ++attempt) {
            ASSERT_FALSE(program.Poll()) << program.Describe();
            Key("Escape");
            Pause(2500);
            ClickAt(kOptionsSaveX, kOptionsSaveY);
            Pause(2500);
            for (int32_t i = 0; i < 14; ++i)
                Key("BackSpace");
            Xdo("type --delay 120 " + std::string(name));
            Pause(500);
            Key("Return");
            for (int32_t i = 0; i < 30 && !FindFile(file); ++i)
                Pause(500);
        }
        ASSERT_TRUE(FindFile(file)) << "no save " << name << ": " << program.Describe();
    }
};

TEST_F(SiegeX11, TheBesiegedHomeTownIsShownAndTheSiegeGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    uint8_t town = 255;
    uint32_t marchTimer = 0;
    ASSERT_NO_FATAL_FAILURE(MakeSiegeSave(town, marchTimer));
    ASSERT_TRUE(FindFile("Belagerung.kvd"));

    ASSERT_NO_FATAL_FAILURE(Launch("siege.log", {"/nointro", "/norescheck"}));
    Picture menu, loaded, later;
    ASSERT_TRUE(Grab(menu)) << "no screen picture";
    ClickAt(kMenuLoadX, kMenuLoadY);
    Pause(3000);
    ClickAt(kFirstRowX, kFirstRowY);
    Pause(1000);
    ASSERT_TRUE(ClickUntil(kLoadButtonX, kLoadButtonY, loaded,
                           [&](const Picture& p) { return p.PercentDifferentIn(menu, 0, 0, 256, 16) > 50; }))
        << "the save was not loaded: " << program.Describe();
    // The home town with the army before it runs on for a while.
    for (int32_t i = 0; i < 8; ++i) {
        Pause(1500);
        ASSERT_FALSE(program.Poll()) << "the program ended: " << program.Describe();
    }
    ASSERT_TRUE(Grab(later));
    EXPECT_GT(later.PercentDifferentIn(loaded, 0, 40, 510, 600), 0) << "the town view stood still";
    ASSERT_NO_FATAL_FAILURE(SaveAs("Spaeter"));
    program.Kill();
    ResetCore();
    ClockSpeeds speeds;
    ASSERT_TRUE(LoadSaveGame("Spaeter", 0, GAMEKIND_SINGLE, speeds)) << "the core library cannot read the save";
    ASSERT_TRUE(g_World.princeRelations);
    const CFuerst* s = g_World.princeRelations[town].GetSiege();
    // The army marched on, or the siege already came to its end.
    if (s) {
        EXPECT_LT(s->marchTimer, marchTimer) << "the army did not march on";
    }
}

} // namespace
