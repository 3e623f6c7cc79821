#pragma once
// Shared set-up of the new-game screen tests: the widget test environment with the layout
// files, the town data and the standard map linked into the working folder, the three screens
// created and published through their globals, and a clean session and game settings record.
#include <filesystem>
#include <string>

#include "2DLib/WidgetTestSupport.h"
#include "app/GameSettingsScreen.h"
#include "app/HomeTownScreen.h"
#include "app/LoadSaveScreen.h"
#include "app/NewGameScreen.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "world/TownMapInfo.h"

class FrontEndTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        if (HasFatalFailure()) return;
        namespace fs = std::filesystem;
        const fs::path data = KORVADINE_DATA_DIR;
        for (const char* file : {"options.ini", "Stadtauswahl.ini", "StadtDaten.ini"})
            fs::create_symlink(data / "scripts" / file, fs::path("scripts") / file);
        fs::create_directories("maps");
        fs::copy_file(data / "maps" / "Standard24.gmf", "maps/Standard24.gmf");
        g_Session.Reset();
        g_GameSettings.Reset();
        LoadTownMapInfoTable();
        newGame = new CNewGameScreen();
        settings = new CGameSettingsScreen();
        hometown = new CHometownScreen();
        g_pNewGameScreen = newGame;
        g_pGameSettingsScreen = settings;
        g_pHometownScreen = hometown;
    }
    void TearDown() override {
        g_pLoadSaveScreen = nullptr;
        delete hometown;
        delete settings;
        delete newGame;
        g_pNewGameScreen = nullptr;
        g_pGameSettingsScreen = nullptr;
        g_pHometownScreen = nullptr;
        g_Session.Reset();
        g_GameSettings.Reset();
        ResetTownMapInfoTable();
        WidgetTest::TearDown();
    }

    // A click as the screen routes it: hover, press and release over the button.
    static void Click(CDrawable& b) {
        if (!b.IsMouseOver()) b.MouseEnter(0);
        b.ButtonDown(1);
        b.OnMouseEvent(POINT{b.GetX() + 2, b.GetY() + 2}, kMouseLeftDown);
        b.ButtonUp(-2);
        b.OnMouseEvent(POINT{b.GetX() + 2, b.GetY() + 2}, kMouseLeftUp);
    }

    // The load screen whose loading picture a game's start shows, published through its
    // global, with both buffers cleared to kCleared; false when it cannot load.
    static constexpr uint32_t kCleared = 0xff123456;
    bool PrepareLoadingPicture(CLoadSaveScreen& loadSave) {
        namespace fs = std::filesystem;
        for (const char* file : {"parchment.ini", "loadsave.ini"})
            if (!fs::exists(fs::path("scripts") / file))
                fs::create_symlink(fs::path(KORVADINE_DATA_DIR) / "scripts" / file,
                                   fs::path("scripts") / file);
        if (!loadSave.Load("./scripts/options.ini", 0)) return false;
        g_pLoadSaveScreen = &loadSave;
        ryn_Set2dClippingMode(RYN_CLIP_NONE);
        for (int32_t buffer : {RYN_BACK_BUFFER, RYN_FRONT_BUFFER}) {
            ryn_SetRenderDest(buffer);
            ryn_ClearBuffer(RYN_CLEAR_COLOUR, kCleared, 1.0f);
        }
        return true;
    }
    // The sampled points of the loading picture's place that the shown frame covers with
    // something other than the cleared colour (the text and picture, as far as their textures
    // are there).
    static int32_t LoadingPictureCover(CLoadSaveScreen& loadSave) {
        const CDrawable& picture = loadSave.GetLoadingPicture();
        int32_t covered = 0;
        for (int32_t y = picture.GetY() + 2; y < picture.GetY() + picture.GetHeight(); y += 8)
            for (int32_t x = picture.GetX() + 2; x < picture.GetX() + picture.GetWidth(); x += 8)
                covered += (Pixel(RYN_FRONT_BUFFER, x, y) | 0xff000000u) != kCleared ? 1 : 0;
        return covered;
    }

    CNewGameScreen* newGame = nullptr;
    CGameSettingsScreen* settings = nullptr;
    CHometownScreen* hometown = nullptr;
};
