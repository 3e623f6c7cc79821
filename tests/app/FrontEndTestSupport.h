#pragma once
// Shared set-up of the new-game screen tests: the widget test environment with the layout
// files, the town data and the standard map linked into the working folder, the three screens
// created and published through their globals, and a clean session and game settings record.
#include <filesystem>
#include <string>

#include "2DLib/WidgetTestSupport.h"
#include "app/GameSettingsScreen.h"
#include "app/HomeTownScreen.h"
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

    CNewGameScreen* newGame = nullptr;
    CGameSettingsScreen* settings = nullptr;
    CHometownScreen* hometown = nullptr;
};
