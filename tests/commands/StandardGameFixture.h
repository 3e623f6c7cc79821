#pragma once
// A new game on the standard map run by commands alone, headless: the data folder as the working
// folder, the session a local game's host, every singleton clean before and after.
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/StandardGame.h"

class StandardGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        // The game reads its data (town squares, names, navigation) from the data folder.
        std::filesystem::current_path(KORVADINE_DATA_DIR);
        dataLoaded = LoadStandardGameData(map);
    }
    void TearDown() override {
        ReleaseStandardGame();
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
