#include "app/InteriorAnimation.h"

#include <algorithm>
#include <cstdio>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"

namespace {
constexpr const char* kFile = "scripts/animation.ini";
constexpr const char* kSection = "GebaeudeAni";
} // namespace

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

void CInteriorAnimation::FreeFrames() {
    for (uint32_t t : m_textures)
        if (t) ryn_FreeTexture(t);
    m_textures.clear();
    m_loaded = 0;
    m_kind = kInteriorNoKind;
}
