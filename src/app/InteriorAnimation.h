#pragma once
// The person inside a building (tavern, church) as a short bitmap film: one sequence at a time,
// its frames loaded one per screen frame while it already plays.
#include <cstdint>
#include <string>
#include <vector>

class CDrawable;

inline constexpr int32_t kInteriorKinds = 19;
inline constexpr uint8_t kInteriorNoKind = 255;

class CInteriorAnimation {
public:
    // Section "GebaeudeAni" of "scripts/animation.ini"; no kind selected.
    CInteriorAnimation();
    ~CInteriorAnimation();
    CInteriorAnimation(const CInteriorAnimation&) = delete;
    CInteriorAnimation& operator=(const CInteriorAnimation&) = delete;

    void FreeFrames();

    // The bitmap of frame n of a kind; "" for a kind out of range.
    static std::string FrameFile(int32_t kind, int32_t frame);
    // Makes a kind current (its frames load anew when it changed), restarts the step timer
    // and places the picture over the building screen.
    void Select(int32_t kind, const CDrawable& screen);
    // Loads the next frame of the kind not loaded yet; one a call.
    void LoadFrames(int32_t kind);
    void Step(int32_t kind, bool loop, bool pingPong);
    void Draw() const;
    void DrawDecoration(const CDrawable& screen) const;
    // A person's picture with its top left at (x, y): with the films on, framed around the
    // current frame so that the film plays in it, then the frame; else the whole picture.
    void DrawPortrait(int32_t texture, int32_t x, int32_t y) const;
    // The current frame's size; false while it has not loaded.
    bool GetFrameSize(int32_t& width, int32_t& height) const;
    // Whether the game settings show the interiors' films (the details option).
    static bool FilmsOn();
    uint8_t GetCurrentFrame() const { return m_frame; }
    int32_t GetX() const { return m_x; }
    int32_t GetY() const { return m_y; }

    uint8_t GetKindCount() const { return m_kindCount; }
    uint8_t GetFrameCount(int32_t kind) const { return m_frames[kind]; }
    uint8_t GetFrameTime(int32_t kind) const { return m_frameTimes[kind]; }
    uint8_t GetCurrentKind() const { return m_kind; }
    uint8_t GetLoadedCount() const { return m_loaded; }

private:
    uint8_t m_frames[kInteriorKinds] = {};
    uint8_t m_frameTimes[kInteriorKinds] = {};
    uint8_t m_kindCount = 0;
    uint8_t m_kind = kInteriorNoKind;
    std::vector<uint32_t> m_textures;
    uint8_t m_loaded = 0;
    uint8_t m_frame = 0;
    bool m_forward = true;
    uint32_t m_nextStep = 0;
    int32_t m_x = 0, m_y = 0;
};

extern CInteriorAnimation* g_pInteriorAnimation;
