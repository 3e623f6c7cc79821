#pragma once
// Shared set-up of the widget tests: the screen tests' graphics module on the dummy driver,
// the data set's scripts, fonts and images linked into the temporary working folder, the six
// fonts loaded, a manual frame clock and a clean key table.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "2DLib/QuorlenEditBox.h"
#include "2DLib/RynFont.h"
#include "2DLib/TextureList.h"
#include "ScreenTestSupport.h"

class WidgetTest : public ScreenSystemTest {
protected:
    void SetUp() override {
        ScreenSystemTest::SetUp();
        if (HasFatalFailure()) return;
        namespace fs = std::filesystem;
        const fs::path data = KORVADINE_DATA_DIR;
        fs::create_directories("scripts");
        for (const char* folder : {"fonts", "gfx"})
            fs::create_directory_symlink(data / folder, folder);
        for (const char* file : {"default.ini", "fonts.ini"})
            fs::create_symlink(data / "scripts" / file, fs::path("scripts") / file);
        for (int32_t i = 0; i < kFontCount; ++i)
            ASSERT_TRUE(g_Fonts[i].Load("./scripts/fonts.ini", i)) << i;
        std::memset(g_KeyTable, 0, sizeof g_KeyTable);
        g_TextInputActive = false;
        g_FrameClock.frameTime = 100000;
    }
    void TearDown() override {
        for (CRynFont& f : g_Fonts)
            f.Free();
        g_TextureList.FreeAll();
        std::memset(g_KeyTable, 0, sizeof g_KeyTable);
        g_TextInputActive = false;
        ScreenSystemTest::TearDown();
    }

    // Writes an ini file into the working folder.
    static void WriteFile(const std::string& path, const std::string& text) {
        std::filesystem::path p(path);
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // A key press as the render window delivers it: marked in the key table, handed to the
    // drawable, released.
    static void Press(CDrawable& target, int32_t vk) {
        KeyPressed(vk);
        target.OnKey(static_cast<UINT>(vk), 1, 0);
        KeyReleased(vk);
        g_KeyTable[vk & 0xff] = 0;
    }
    static void Type(CDrawable& target, const char* keys) {
        for (const char* p = keys; *p; ++p) {
            char c = *p;
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            int32_t vk = c;
            if (c == '.') vk = VK_OEM_PERIOD;
            Press(target, vk);
        }
    }
};
