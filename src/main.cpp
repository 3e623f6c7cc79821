// Until the application shell exists the program shows what is built: it reads the display
// settings, binds the graphics library, opens its window in display mode 0, opens the data
// archives, opens the sound output and draws a frame of the project's own data, with the
// interface click at start, until Escape is pressed, the window is closed twice or SIGTERM
// arrives.
#include <SDL.h>

#include <cstdio>

#include "2DLib/DisplaySetup.h"
#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/RenderWindow.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/SoundEffectList.h"
#include "Ail.h"
#include "MessageBox.h"
#include "app/Variant.h"

namespace {

void DrawFrame() {
    const int32_t w = GetDisplayWidth(), h = GetDisplayHeight();
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    const uint32_t previous = ryn_SetConstantColor(0xff3a5a78);
    ryn_FillSolidRect(0, 0, w, h);
    ryn_SetConstantColor(0xffd8c8a0);
    ryn_FillSolidRect(w / 8, h / 4, w * 3 / 4, h / 2);
    ryn_SetConstantColor(previous);
    if (CRynFont* title = GetFont(4))
        title->DrawText(RYN_BACK_BUFFER, w / 8 + 24, h / 4 + 24, "korvadine3", 1);
    if (CRynFont* text = GetFont(2)) {
        char line[128];
        std::snprintf(line, sizeof line, "Display mode 1 of this build: %dx%d", g_VariantMode1.width,
                      g_VariantMode1.height);
        text->DrawText(RYN_BACK_BUFFER, w / 8 + 24, h / 4 + 80, line, 1);
        text->DrawText(RYN_BACK_BUFFER, w / 8 + 24, h / 4 + 110,
                       "The game's menus are not built yet. Escape ends the program.", 1);
    }
    g_ScreenList.Flip();
}

} // namespace

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "korvadine3: no display: %s\n", SDL_GetError());
        return 1;
    }
    if (!ReadDisplayConfig(".", g_DisplaySettings)) {
        AfxMessageBox("The graphics library could not be loaded.");
        SDL_Quit();
        return 1;
    }
    g_DisplaySettings.width = 800;
    g_DisplaySettings.height = 600;
    g_DisplaySettings.colourDepth = 16;
    CRenderWindow window;
    bool ok = StartGraphics(g_DisplaySettings) &&
              window.CreateMainWindow(g_DisplaySettings, 800, 600, "korvadine3") &&
              ApplyWindowMode(&window, g_DisplaySettings);
    if (ok) {
        OpenArchives("q9arch%d_eng.cpr");
        g_IniCache.SetEnabled(true);
        for (int32_t i = 0; i < kFontCount; ++i)
            g_Fonts[i].Load("./scripts/fonts.ini", i);
        // Without a sound card the output falls back to a silent one; the program runs on.
        HDIGDRIVER driver = nullptr;
        AilWaveFormat format;
        if (AIL_startup() == 1) {
            AIL_set_preference(kAilPrefUseWaveOut, 1);
            if (AIL_waveOutOpen(&driver, nullptr, -1, &format) != 0) driver = nullptr;
        }
        SetInterfaceSoundDriver(driver);
        if (CSoundEffectList* sounds = driver ? CreateSoundEffectList() : nullptr) sounds->Play(0);
        while (window.PumpMessages() && !(g_KeyTable[VK_ESCAPE] & 1)) {
            DrawFrame();
            SDL_Delay(20);
        }
        DestroySoundEffectList();
        SetInterfaceSoundDriver(nullptr);
        if (driver) AIL_waveOutClose(driver);
        AIL_shutdown();
        for (CRynFont& font : g_Fonts)
            font.Free();
        CloseArchives();
    } else {
        AfxMessageBox("The display could not be set up.");
    }
    StopGraphics(g_DisplaySettings);
    window.DestroyWindow();
    SDL_Quit();
    return ok ? 0 : 1;
}
