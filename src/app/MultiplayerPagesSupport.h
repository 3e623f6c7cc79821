#pragma once
// What the files of the multiplayer screen's pages share: the panel's fonts and colours, the
// lockstep step, and drawing text and bands straight on a page.
#include <chrono>
#include <cstdint>
#include <thread>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/RynFont.h"
#include "app/LoadSaveScreen.h"
#include "app/MultiplayerScreen.h"
#include "app/SoundSystem.h"
#include "commands/Session.h"
#include "gamescreen/ParchmentDrawing.h"

namespace multiplayer_pages {

inline constexpr int32_t kPanelFont = 2;
inline constexpr int32_t kHeadingFont = 4;
inline constexpr uint32_t kWhite = 0xFFFFFFFFu;
inline constexpr uint32_t kOrange = 0xFFF16800u;
inline constexpr uint32_t kPanelBand = 0xB4000000u;
// Text straight on the page's parchment.
inline constexpr uint32_t kInk = 0xFF2A1A08u;
inline constexpr uint32_t kStayMs = 300;

inline void PauseMs(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

inline uint32_t Now() {
    return static_cast<uint32_t>(g_FrameClock.frameTotal);
}

inline void Step() {
    g_Session.RunLockstep(Now());
}

inline int32_t FontHeight(int32_t font) {
    const CRynFont* f = GetFont(font);
    return f ? f->GetHeight() : 14;
}

inline void Text(int32_t dest, int32_t x, int32_t y, const char* text, int32_t font, int32_t mode,
                 uint32_t colour) {
    DrawParchmentText(dest, font, x, y, text, colour, mode);
}

// The lobby's music fades out and the loading picture stands while the game is made.
inline void ShowGameLoading() {
    if (g_pSoundSystem) g_pSoundSystem->FadeOutMusic();
    if (g_pLoadSaveScreen) g_pLoadSaveScreen->ShowLoadingPicture(0);
}

inline void Band(int32_t dest, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour) {
    const int32_t previousDest = ryn_SetRenderDest(dest);
    const uint32_t previous = ryn_SetConstantColor(colour);
    ryn_FillSolidRect(left, top, right - left, bottom - top);
    ryn_SetConstantColor(previous);
    ryn_SetRenderDest(previousDest);
}

} // namespace multiplayer_pages
