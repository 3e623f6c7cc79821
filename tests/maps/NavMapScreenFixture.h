#pragma once
// The chart on the real graphics module (dummy video) with its own texture list and the
// pictures drawn at build time.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "2DLib/ScreenTestSupport.h"
#include "2DLib/TextureList.h"
#include "maps/NavMapTestSupport.h"

class NavMapScreenTest : public ScreenSystemTest {
protected:
    void SetUp() override {
        ScreenSystemTest::SetUp();
        world = std::make_unique<ChartWorld>();
        // The chart's pictures are drawn at build time beside the packed data set.
        namespace fs = std::filesystem;
        const fs::path art = fs::path(KORVADINE_GAME_DIR).parent_path() / "art";
        fs::copy(art / "gfx", "gfx", fs::copy_options::recursive);
        fs::copy(art / "maps", "maps", fs::copy_options::recursive);
        g_IniCache.Clear();
        map = world->map;
        ASSERT_TRUE(map->LoadSettings("./scripts/scrollmaps.ini", 0));
    }
    void TearDown() override {
        world.reset();
        g_TextureList.FreeAll();
        for (uint8_t& k : g_KeyTable)
            k = 0;
        ScreenSystemTest::TearDown();
    }

    // Draws the whole map into the back buffer.
    void DrawAll() {
        ryn_SetActiveClipper(g_FrameState.redrawClippers[0]);
        ryn_ResetClipper();
        ryn_AddClipRect_4i(0, 0, 800, 600);
        map->Draw(RYN_BACK_BUFFER);
    }

    std::unique_ptr<ChartWorld> world;
    CNavMap* map = nullptr;
};
