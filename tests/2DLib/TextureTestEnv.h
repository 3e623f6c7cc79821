#pragma once
// Shared set-up of the texture, font, animation and text-block tests: the real graphics
// module on SDL's dummy driver, a temporary working folder holding the data set's scripts,
// fonts and images (linked) plus the test's own files, the texture list, fonts, decorative
// letters, ini cache and frame clock reset.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stb_image_write.h>

#include <filesystem>
#include <string>
#include <vector>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/RynFont.h"
#include "2DLib/TextBlock.h"
#include "2DLib/TextureCollection.h"
#include "2DLib/TextureList.h"
#include "support/TempDir.h"

inline const char* const kRynModule = KORVADINE_GAME_DIR "/rynblit.dll";

class TextureTestEnv : public testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        UnloadGraphicsLibrary();
        ASSERT_NE(LoadGraphicsLibrary(kRynModule), nullptr);
        ASSERT_EQ(ryn_InitHardware(), 1);
        ResetAll();
        namespace fs = std::filesystem;
        const fs::path data = KORVADINE_DATA_DIR;
        fs::create_directories("scripts");
        for (const char* folder : {"fonts", "gfx"})
            fs::create_directory_symlink(data / folder, folder);
        for (const char* file : {"default.ini", "fonts.ini"})
            fs::create_symlink(data / "scripts" / file, fs::path("scripts") / file);
    }
    void TearDown() override {
        ResetAll();
        UnloadGraphicsLibrary();
        if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    static void ResetAll() {
        g_TextureList.FreeAll();
        for (CRynFont& f : g_Fonts)
            f.Free();
        g_DecorativeLetters.Free();
        CTextBlock::RevokeAllHandles();
        g_IniCache.Clear();
        g_IniCache.SetEnabled(true);
        g_FrameClock.ResetAll();
    }

    // A PNG of one colour.
    static void WriteImage(const std::string& path, int w, int h, uint32_t argb) {
        std::filesystem::path p(path);
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
        std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = uint8_t(argb >> 16);
            rgba[i + 1] = uint8_t(argb >> 8);
            rgba[i + 2] = uint8_t(argb);
            rgba[i + 3] = uint8_t(argb >> 24);
        }
        stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4);
    }

    static RynTextureInfo Info(uint32_t texture) {
        RynTextureInfo info{};
        if (!ryn_GetTextureInfo(texture, &info)) info = RynTextureInfo{0, 0, 0, 0};
        return info;
    }

    static void LoadFonts() {
        for (int32_t i = 0; i < kFontCount; ++i)
            ASSERT_TRUE(g_Fonts[i].Load("./scripts/fonts.ini", i)) << i;
    }

    TempDir dir;
    bool videoUp = false;
};
