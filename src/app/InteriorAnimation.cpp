/*
 * Plays one film at a time inside a building screen, from numbered bitmap files. Select fixes the
 * kind and position and tries to load the first frame, LoadFrames adds at most one frame per call,
 * Step moves the current frame by the clock, and Draw paints it. The first m_loaded entries of
 * m_textures are loaded and the rest are 0; the current frame may run ahead of them. Select must
 * come first, because LoadFrames and Step ignore a kind other than the selected one.
 */
#include "app/InteriorAnimation.h"

#include <algorithm>
#include <cstdio>

#include "2DLib/Drawable.h"
#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "app/AnimationPopup.h"
#include "commands/GameSettings.h"

namespace {
constexpr const char* kFile = "scripts/animation.ini";
constexpr const char* kSection = "GebaeudeAni";
} // namespace

// Values are clamped before they are narrowed to bytes, and a missing key gives 0. The kind count
// stays within kInteriorKinds, the size of the film table, so a check against m_kindCount is
// enough to index it.
CInteriorAnimation::CInteriorAnimation() {
    m_kindCount =
        static_cast<uint8_t>(std::clamp(g_IniCache.GetInt(kSection, "Anims", 0, kFile), 0, kInteriorKinds));
    for (int32_t i = 0; i < m_kindCount; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "FramesAni%i", i);
        m_frames[i] = static_cast<uint8_t>(std::clamp(g_IniCache.GetInt(kSection, key, 0, kFile), 0, 255));
        std::snprintf(key, sizeof key, "FrameTime%i", i);
        m_frameTimes[i] =
            static_cast<uint8_t>(std::clamp(g_IniCache.GetInt(kSection, key, 0, kFile), 0, 255));
    }
}

CInteriorAnimation::~CInteriorAnimation() {
    FreeFrames();
}

// Forgetting the kind makes the next Select load from the start, even for the film just dropped.
// Entries not loaded yet are 0 and are skipped.
void CInteriorAnimation::FreeFrames() {
    for (uint32_t t : m_textures)
        if (t) ryn_FreeTexture(t);
    m_textures.clear();
    m_loaded = 0;
    m_kind = kInteriorNoKind;
}

namespace {

// The two patterns keep the number's width equal: with 000%i and 00%i, frame 7 becomes 0007 and
// frame 12 becomes 0012. Each pattern must hold exactly one %i, since FrameFile passes one number.
struct FilmFiles {
    const char* first;  // frames 0 to 9
    const char* second; // frames from 10 on
    int32_t offset;     // x offset from the screen's middle
    int32_t top;        // y below the screen's top
};

const FilmFiles kFilms[kInteriorKinds] = {
    {"images/Gebaeude_innen/Kneipe/Matrose_start/Matrose_Start000%i.bmp",
     "images/Gebaeude_innen/Kneipe/Matrose_start/Matrose_Start00%i.bmp", -109, 55},
    {"images/Gebaeude_innen/Kneipe/Matrose_Loop/Matrose_Loop000%i.bmp",
     "images/Gebaeude_innen/Kneipe/Matrose_Loop/Matrose_Loop00%i.bmp", -109, 55},
    {"images/Gebaeude_innen/Kneipe/Informant_start/Matrose_00%i.bmp",
     "images/Gebaeude_innen/Kneipe/Informant_start/Matrose_0%i.bmp", -90, 68},
    {"images/Gebaeude_innen/Kneipe/Informant_Loop/Matrose_Loop00%i.bmp",
     "images/Gebaeude_innen/Kneipe/Informant_Loop/Matrose_Loop0%i.bmp", -90, 68},
    {"images/Gebaeude_innen/Kneipe/Pirat_start/Pirat_start00%i.bmp",
     "images/Gebaeude_innen/Kneipe/Pirat_start/Pirat_start0%i.bmp", -97, 63},
    {"images/Gebaeude_innen/Kneipe/Pirat_loop/Pirat_loop00%i.bmp",
     "images/Gebaeude_innen/Kneipe/Pirat_loop/Pirat_loop0%i.bmp", -97, 63},
    {"images/Gebaeude_innen/Kirche/ohneAltar/Priester_loop_ohneAltar000%i.bmp",
     "images/Gebaeude_innen/Kirche/ohneAltar/Priester_loop_ohneAltar00%i.bmp", -140, 55},
    {"images/Gebaeude_innen/Kirche/Dank_ohneAltar/Priester_Dank_ohneAltar000%i.bmp",
     "images/Gebaeude_innen/Kirche/Dank_ohneAltar/Priester_Dank_ohneAltar00%i.bmp", -140, 55},
    {"images/Gebaeude_innen/Kirche/mitAltar/Priester_loop_mitAltar000%i.bmp",
     "images/Gebaeude_innen/Kirche/mitAltar/Priester_loop_mitAltar00%i.bmp", -140, 55},
    {"images/Gebaeude_innen/Kirche/Dank_mitAltar/Priester_Dank_mitAltar000%i.bmp",
     "images/Gebaeude_innen/Kirche/Dank_mitAltar/Priester_Dank_mitAltar00%i.bmp", -140, 55},
    {"images/Gebaeude_innen/Kneipe/Matrose_spuckt/Matrose_spuckt000%i.bmp",
     "images/Gebaeude_innen/Kneipe/Matrose_spuckt/Matrose_spuckt00%i.bmp", -109, 55},
    {"images/Gebaeude_innen/Kneipe/Kapitaen_Start/Kapitaen_Start000%i.bmp",
     "images/Gebaeude_innen/Kneipe/Kapitaen_Start/Kapitaen_Start00%i.bmp", -140, 55},
    {"images/Gebaeude_innen/Kneipe/Kapitaen_Loop/Kapitaen_Loop000%i.bmp",
     "images/Gebaeude_innen/Kneipe/Kapitaen_Loop/Kapitaen_Loop00%i.bmp", -140, 55},
    {"images/Gebaeude_innen/Kneipe/Waffenhaendler_Start/Start000%i.bmp",
     "images/Gebaeude_innen/Kneipe/Waffenhaendler_Start/Start00%i.bmp", -37, 55},
    {"images/Gebaeude_innen/Kneipe/Waffenhaendler_Loop/Loop000%i.bmp",
     "images/Gebaeude_innen/Kneipe/Waffenhaendler_Loop/Loop00%i.bmp", -37, 55},
    {"images/Gebaeude_innen/Kneipe/Einbrecher/Start/Einbrecher_Start000%i.bmp",
     "images/Gebaeude_innen/Kneipe/Einbrecher/Start/Einbrecher_Start00%i.bmp", -140, 55},
    {"images/Gebaeude_innen/Kneipe/Einbrecher/Loop/Einbrecher_Loop000%i.bmp",
     "images/Gebaeude_innen/Kneipe/Einbrecher/Loop/Einbrecher_Loop00%i.bmp", -140, 55},
    {"images/Gebaeude_innen/Kneipe/Reisender/Start/Reisender_Start000%i.bmp",
     "images/Gebaeude_innen/Kneipe/Reisender/Start/Reisender_Start00%i.bmp", -140, 55},
    {"images/Gebaeude_innen/Kneipe/Reisender/Loop/Reisender_Loop000%i.bmp",
     "images/Gebaeude_innen/Kneipe/Reisender/Loop/Reisender_Loop00%i.bmp", -140, 55},
};

uint32_t NowMs() {
    return g_FrameClock.frameTime;
}

// The area is sized from the texture itself; nothing is marked for texture 0 or when its info
// cannot be read.
void InvalidateFrame(uint32_t texture, int32_t x, int32_t y) {
    RynTextureInfo info{};
    if (!texture || !ryn_GetTextureInfo(texture, &info)) return;
    g_ScreenList.InvalidateRect(RECT{x, y, x + info.width, y + info.height});
}

} // namespace

std::string CInteriorAnimation::FrameFile(int32_t kind, int32_t frame) {
    if (kind < 0 || kind >= kInteriorKinds || frame < 0) return "";
    char name[160];
    std::snprintf(name, sizeof name, frame <= 9 ? kFilms[kind].first : kFilms[kind].second, frame);
    return name;
}

// Selecting the current kind again keeps its textures and frame, and only restarts the wait and
// updates the position.
void CInteriorAnimation::Select(int32_t kind, const CDrawable& screen) {
    if (kind < 0 || kind >= m_kindCount) return;
    if (kind != m_kind) {
        FreeFrames();
        // FreeFrames resets m_kind, so the new kind is set after it, and before LoadFrames, which
        // compares against it.
        m_kind = static_cast<uint8_t>(kind);
        m_textures.assign(m_frames[kind], 0);
        m_loaded = 0;
        m_frame = 0;
        m_forward = true;
        LoadFrames(kind);
    }
    m_nextStep = NowMs() + m_frameTimes[kind];
    // For a screen at x 100 that is 600 wide, an offset of -109 gives 100 + 300 - 109 = 291.
    m_x = screen.GetX() + screen.GetWidth() / 2 + kFilms[kind].offset;
    m_y = screen.GetY() + kFilms[kind].top;
    if (m_loaded > 0) InvalidateFrame(m_textures[0], m_x, m_y);
}

// Loading one frame per call, in order, spreads the file reading out. Since m_loaded grows only on
// success, a frame that fails also holds back the ones after it.
void CInteriorAnimation::LoadFrames(int32_t kind) {
    if (kind < 0 || kind >= m_kindCount || kind != m_kind || m_loaded >= m_frames[kind]) return;
    const std::string file = FrameFile(kind, m_loaded);
    const uint32_t texture = ryn_LoadTexture(file.c_str(), 0);
    // A frame that did not load is tried again on the next call.
    if (!texture) return;
    m_textures[m_loaded] = texture;
    ++m_loaded;
}

void CInteriorAnimation::Step(int32_t kind, bool loop, bool pingPong) {
    if (kind < 0 || kind >= m_kindCount || kind != m_kind || m_frames[kind] == 0) return;
    const uint32_t now = NowMs();
    // The signed difference survives the wrap of the 32-bit clock: with m_nextStep at 0xFFFFFFF0
    // and now at 5 it is 21, so the step is due. Equal times are not due yet.
    const bool due = static_cast<int32_t>(now - m_nextStep) > 0;
    if (!due) return;
    // Needs the test for 0 frames above, as 0 - 1 would become 255 in a byte.
    const uint8_t last = static_cast<uint8_t>(m_frames[kind] - 1);
    const uint8_t before = m_frame;
    // At the last frame ping-pong goes before loop. With 4 frames, ping-pong runs 0 1 2 3 2 1 0 1
    // and loop runs 0 1 2 3 0. With neither, the film rests on its last frame. A single frame
    // cannot turn back, so it takes the loop branch if asked.
    if (m_frame == last) {
        if (pingPong && last > 0) {
            m_frame = static_cast<uint8_t>(last - 1);
            m_forward = false;
            m_nextStep = now + m_frameTimes[kind];
        } else if (loop) {
            m_frame = 0;
            m_nextStep = now + m_frameTimes[kind];
        }
    } else if (m_forward) {
        ++m_frame;
        // The wait counts from now, not from the time missed, so a long pause moves the film on by
        // one frame only.
        m_nextStep = now + m_frameTimes[kind];
    } else if (m_frame > 0) {
        --m_frame;
        m_nextStep = now + m_frameTimes[kind];
    }
    if (m_frame == 0) m_forward = true;
    if (m_frame != before && m_frame < m_loaded) InvalidateFrame(m_textures[m_frame], m_x, m_y);
}

bool CInteriorAnimation::FilmsOn() {
    return g_GameSettings.options[kGameDetailsOption] != 0;
}

bool CInteriorAnimation::GetFrameSize(int32_t& width, int32_t& height) const {
    width = height = 0;
    if (m_kind == kInteriorNoKind || m_frame >= m_loaded || !m_textures[m_frame]) return false;
    RynTextureInfo info{};
    if (!ryn_GetTextureInfo(m_textures[m_frame], &info)) return false;
    width = info.width;
    height = info.height;
    return true;
}

// The window is the film's rectangle, or empty when no frame can be drawn. The film is painted
// after the portrait, so it lies on top where they overlap.
void CInteriorAnimation::DrawPortrait(int32_t texture, int32_t x, int32_t y) const {
    int32_t w = 0, h = 0;
    RECT window{0, 0, 0, 0};
    if (FilmsOn() && GetFrameSize(w, h)) window = RECT{m_x, m_y, m_x + w, m_y + h};
    DrawImageFramed(texture, x, y, window);
    Draw();
}

void CInteriorAnimation::Draw() const {
    if (!FilmsOn() || m_kind == kInteriorNoKind) return;
    // A frame that failed to load (or has not loaded yet) is not drawn.
    if (m_frame >= m_loaded || !m_textures[m_frame]) return;
    RynTextureInfo info{};
    if (!ryn_GetTextureInfo(m_textures[m_frame], &info)) return;
    const int32_t w = info.width, h = info.height;
    // Colour and render source outlast this call, so the previous values are kept and put back for
    // whatever is drawn next.
    const uint32_t previousColour = ryn_SetConstantColor(0xFFFFFFFFu);
    const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(m_textures[m_frame]));
    ryn_DrawBitmapRect(0, 0, m_x, m_y, w, h);
    ryn_SetRenderSource(previousSource);
    ryn_SetConstantColor(previousColour);
}

// Does not depend on FilmsOn or the selected film; the pieces hang on the screen's middle and top.
// With the middle at 400 they start at x 260 and 532.
void CInteriorAnimation::DrawDecoration(const CDrawable& screen) const {
    const int32_t centre = screen.GetX() + screen.GetWidth() / 2, top = screen.GetY();
    auto piece = [](int32_t number, int32_t index, int32_t x, int32_t y) {
        uint32_t texture = 0;
        TextureRect r{0, 0, 0, 0};
        // A piece that cannot be found is skipped, and the others are still drawn.
        if (!g_TextureList.GetPiece(number, index, &texture, &r) || !texture) return;
        const uint32_t previousColour = ryn_SetConstantColor(0xFFFFFFFFu);
        const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(texture));
        ryn_DrawBitmapRect(r.x, r.y, x, y, r.width, r.height);
        ryn_SetRenderSource(previousSource);
        ryn_SetConstantColor(previousColour);
    };
    piece(31013, 0, centre - 140, top + 55);
    piece(31013, 1, centre - 140, top + 207);
    piece(31014, 0, centre - 140, top + 63);
    piece(31014, 1, centre + 132, top + 63);
}
