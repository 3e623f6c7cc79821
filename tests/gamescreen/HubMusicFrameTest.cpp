// A game's hub with the data set's sound file and streams: its frame step starts the music of
// the shown place, and the end of the game frees the music tables.
#include <gtest/gtest.h>

#include <filesystem>

#include "2DLib/IniCache.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/ScreenTestSupport.h"
#include "2DLib/TextureList.h"
#include "Rand.h"
#include "app/SoundSystem.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "gamescreen/GameScreen.h"
#include "seabattle/BattleTable.h"
#include "townview/LightningView.h"
#include "world/MerchantWorldSupport.h"
#include "world/TownMapInfo.h"

namespace fs = std::filesystem;

namespace {

// Runs the hub on real data: SetUp copies the ini files, graphics and streams under relative
// paths, then starts the sound system and only afterwards creates the hub, which the test loads
// itself.
class HubMusicFrameTest : public ScreenSystemTest {
protected:
    void SetUp() override {
        ScreenSystemTest::SetUp();
        // Set before the sound system starts below, so that SDL opens its dummy driver and the
        // streams need no audio device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SetUpMerchantWorld(4);
        merchant = g_World.AddMerchant(2, 0, 0, 0);
        g_FleetManager.Reset(0, 0);
        g_Session.Reset();
        g_Session.localPlayerId = 0;
        g_Session.localMerchantIndex = merchant;
        g_GameSettings = GameSettings{};
        g_GameSettings.gameKind = GAMEKIND_SINGLE;
        g_GameSettings.options[2] = 80; // music volume
        g_BattleTable.shownBattle = BATTLE_NONE;
        const fs::path data = KORVADINE_DATA_DIR;
        fs::create_directories("scripts");
        for (const char* file :
             {"screengame.ini", "default.ini", "options.ini", "sound.ini", "StadtDaten.ini"})
            fs::copy_file(data / "scripts" / file, fs::path("scripts") / file);
        fs::copy(data / "gfx", "gfx", fs::copy_options::recursive);
        fs::copy(data / "musik", "musik", fs::copy_options::recursive);
        // Emptied after the copies and before the first table is loaded, so that the load reads
        // the files just copied and not contents cached earlier.
        g_IniCache.Clear();
        ASSERT_TRUE(LoadTownMapInfoTable());
        g_pSoundSystem = new CSoundSystem();
        g_pSoundSystem->Startup();
        ASSERT_NE(g_pSoundSystem->GetDriver(), nullptr);
        SeedMusicRandom(3);
        hub = new CGameScreen();
        g_pGameScreen = hub;
    }
    void TearDown() override {
        // The hub goes before the sound system it plays through, the reverse of the order in
        // SetUp.
        delete hub;
        g_pGameScreen = nullptr;
        ResetSoundSystem();
        ResetTownMapInfoTable();
        g_Session.Reset();
        g_GameSettings = GameSettings{};
        ResetParchments();
        g_TextureList.FreeAll();
        ScreenSystemTest::TearDown();
    }

    CGameScreen* hub = nullptr;
    uint16_t merchant = 0;
};

} // namespace

TEST_F(HubMusicFrameTest, TheFrameStepPlaysTheShownTownsRegionMusicUntilTheGameEnds) {
    ASSERT_TRUE(hub->CreateObjects("./scripts/screengame.ini", 0));
    const MusicTables& tables = hub->GetMusicChoice().GetTables();
    ASSERT_FALSE(tables.regionTitles.empty());
    ASSERT_NE(g_pLightningView, nullptr);
    // The third argument is false, so entering the town does not start its own title. The stream
    // checked below therefore has to come from the frame step.
    g_pLightningView->EnterTown(2, true, false, true, false);
    hub->ShowTown(2);

    EXPECT_EQ(hub->FrameStep(), -1);
    ASSERT_NE(g_pSoundSystem->GetMusicStream(), nullptr);
    const int32_t title = hub->GetMusicChoice().GetCurrentTitle();
    // One of the titles of the region of the town's record.
    const uint32_t region = townMapInfoTable[g_World.townLetters[2]].region;
    // A region above 4 falls back to the first title, so it is ruled out before the range check.
    // The titles of region r run from RegionStart(r) up to, but not including, RegionStart(r + 1).
    ASSERT_LT(region, 5u);
    EXPECT_GE(title, tables.RegionStart(static_cast<int32_t>(region)));
    EXPECT_LT(title, tables.RegionStart(static_cast<int32_t>(region) + 1));

    // The hub object still exists after this call, so the empty table shows that ending the game
    // frees it, not the destructor.
    ASSERT_TRUE(hub->DestroyObjects());
    EXPECT_TRUE(hub->GetMusicChoice().GetTables().regionTitles.empty());
}
