// The animated layer's background texture: a soft picture of light and shade over the whole
// scene (lighter shallows, deeper water, the land's light and shade, snow in winter)
// stretched over the ground as it is drawn into the kept layer.
#include <cstdio>

#include "2DLib/DisplaySetup.h"
#include "2DLib/GraphicsBinding.h"
#include "townview/LightningView.h"
#include "world/World.h"

namespace {

// Filtered and opaque, drawn as light: mid grey keeps the tiles, lighter parts light them,
// darker ones shade them.
constexpr uint32_t kBackgroundFlags = RYN_TEX_FILTER | RYN_BLEND_MODULATE2X << 24;
// The open sea's pictures are numbered from here.
constexpr uint32_t kFirstSeaPicture = 201;

} // namespace

void CLightningView::ReleaseBackgroundTexture() {
    if (m_backgroundTexture) ryn_FreeTexture(m_backgroundTexture);
    m_backgroundTexture = 0;
    m_backgroundName.clear();
}

void CLightningView::LoadBackgroundTexture() {
    ReleaseBackgroundTexture();
    if (!m_options[2] || m_location < 0 || m_cols <= 0) return;
    std::vector<std::string> names;
    char name[512];
    const char* path = m_townPath.c_str();
    const char* format = m_shaderFormat.c_str();
    if (IsOpenSeaShown()) {
        if (m_seaBattleShaderCnt <= 0) return;
        const uint32_t n = kFirstSeaPicture + g_World.tick % static_cast<uint32_t>(m_seaBattleShaderCnt);
        std::snprintf(name, sizeof name, "%s%u.%s", path, n, format);
        names.push_back(name);
    } else {
        const uint32_t map = GetLocationMapNumber(m_location);
        const std::string folder = GetMapFolder(map);
        path = folder.c_str();
        // Late autumn and the thaw show the plain picture; deep winter starts one stage lower.
        const int32_t first = m_winterStage >= 2 && m_winterStage <= 5 ? m_winterStage - 1 : 0;
        for (int32_t s = first; s >= 1; --s) {
            std::snprintf(name, sizeof name, "%s%u_Winter_%d.%s", path, map, s, format);
            names.push_back(name);
        }
        std::snprintf(name, sizeof name, "%s%u.%s", path, map, format);
        names.push_back(name);
    }
    // Only the last name of the fallback chain must exist.
    for (const std::string& n : names)
        if ((m_backgroundTexture = &n == &names.back()
                                       ? LoadArchiveTexture(n.c_str(), kBackgroundFlags)
                                       : TryLoadArchiveTexture(n.c_str(), kBackgroundFlags)) != 0) {
            m_backgroundName = n;
            break;
        }
}

void CLightningView::DrawBackgroundTexture(int32_t left, int32_t top) const {
    RynTextureInfo info{};
    if (!m_backgroundTexture || !ryn_GetTextureInfo(m_backgroundTexture, &info) || info.width <= 0 ||
        info.height <= 0)
        return;
    // The whole scene, its top left where the scene's origin lies on the screen.
    const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(m_backgroundTexture));
    const uint32_t blend = ryn_SetBlendMode(RYN_BLEND_TEXTURE);
    ryn_StretchBitmapRect(0, 0, info.width, info.height, left - m_sceneX, top - m_sceneY,
                          m_downX + SceneWidth(), m_downY + SceneHeight());
    ryn_SetBlendMode(blend);
    ryn_SetRenderSource(previous);
}
