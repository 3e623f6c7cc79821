#pragma once
// A new game on the standard map run by commands alone, headless: the data folder as the working
// folder, the session a local game's host, every singleton clean before and after.
#include <gtest/gtest.h>

#include <filesystem>

#include "2DLib/IniCache.h"
#include "commands/GameSettings.h"
#include "commands/MapDefinition.h"
#include "commands/Session.h"
#include "commands/StatHistory.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "world/NameLists.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

// A clean game: no session, letters, events, fleet, world, statistics or settings; this
// machine a local game's host.
inline void ResetGameSingletons() {
    g_Session.Reset();
    g_MessageQueue.Reset();
    g_EventQueue.Clear();
    g_FleetManager.Reset();
    g_World.Reset(0);
    g_StatHistory.Clear();
    g_GameSettings.Reset();
    g_Session.Host(1, false, "", false);
}

class StandardGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        // The game reads its data (town squares, names, navigation) from the data folder.
        std::filesystem::current_path(KORVADINE_DATA_DIR);
        g_IniCache.Clear();
        g_NameLists.Reset();
        g_NameLists.LoadAll();
        ResetSeaNavigation();
        dataLoaded = CreateSeaNavigation()->Load() && LoadTownMapInfoTable() && map.Load("Standard24");
        ResetGameSingletons();
    }
    void TearDown() override {
        g_Session.outgoing.FreeChain();
        g_Session.outgoing.Init();
        ResetSeaNavigation();
        ResetTownMapInfoTable();
        g_RouteStore.Free();
        g_EventQueue.Clear();
        g_FleetManager.Reset();
        g_Session.Reset();
        g_MessageQueue.Reset();
        g_World.Reset(0);
        g_NameLists.Reset();
        g_StatHistory.Clear();
        g_GameSettings.Reset();
        g_IniCache.Clear();
        std::filesystem::current_path(previous);
    }

    // The game commands pass through the executor one by one; what the computer merchants post
    // meanwhile stays in the outgoing block and is dropped.
    static void Run(GameCommand c) { c.Execute(); }
    static void RunDays(uint32_t days) {
        for (uint32_t d = 0; d < days; ++d)
            g_World.AdvanceToTick(g_World.tick + TICKS_PER_DAY, 0);
        g_Session.outgoing.FreeChain();
        g_Session.outgoing.Init();
    }

    std::filesystem::path previous;
    bool dataLoaded = false;
    CMapDefinition map;
};
