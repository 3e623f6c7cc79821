#pragma once
// The person inside a building (tavern, church) as a short bitmap film: one sequence at a time,
// its frames loaded one per screen frame while it already plays.
#include <cstdint>
#include <vector>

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
};

extern CInteriorAnimation* g_pInteriorAnimation;
