#include "app/AnimationPopup.h"

#include <algorithm>
#include <cstdio>

#include "2DLib/IniCache.h"
#include "2DLib/TextureList.h"

CAnimationPopup::~CAnimationPopup() {
    ReleaseTextures();
}

void CAnimationPopup::ReleaseTextures() {
    if (m_texturesHeld) g_TextureList.Unload(m_textureFile.c_str(), kPopupTextureOwner);
    m_texturesHeld = false;
}

bool CAnimationPopup::Load(const char* file, int32_t /*number*/) {
    if (!file) return true;
    // A second load takes no second reference.
    ReleaseTextures();
    m_textureFile = file;
    m_texturesHeld = g_TextureList.Load(file, kPopupTextureOwner);
    const int32_t sets = std::clamp(g_IniCache.GetInt("Animation", "Anims", 0, file), 0, kPopupMaxSets);
    m_panelTexture = g_IniCache.GetInt("Animation", "BackTexID", 0, file);
    m_chainTexture = g_IniCache.GetInt("Animation", "KetteTexID", 0, file);
    m_frameTexture = g_IniCache.GetInt("Rahmen", "RahmenID", 0, file);
    m_sets.assign(static_cast<size_t>(sets), AnimSet{});
    for (int32_t s = 0; s < sets; ++s) {
        char section[32];
        std::snprintf(section, sizeof section, "Anim%i", s);
        AnimSet& set = m_sets[static_cast<size_t>(s)];
        set.background = g_IniCache.GetInt(section, "BGID", 0, file);
        const int32_t count =
            std::clamp(g_IniCache.GetInt(section, "Animations", 0, file), 0, kPopupMaxAnims);
        set.anims.assign(static_cast<size_t>(count), Anim{});
        for (int32_t a = 0; a < count; ++a) {
            char key[48];
            std::snprintf(key, sizeof key, "Anim%i", a);
            const std::string base = key;
            Anim& anim = set.anims[static_cast<size_t>(a)];
            anim.texture = g_IniCache.GetInt(section, key, 0, file);
            anim.x = g_IniCache.GetInt(section, (base + "X").c_str(), 0, file);
            anim.y = g_IniCache.GetInt(section, (base + "Y").c_str(), 0, file);
            anim.time = g_IniCache.GetInt(section, (base + "Time").c_str(), 0, file);
            anim.frames = g_IniCache.GetInt(section, (base + "Frames").c_str(), 0, file);
            anim.sizeX = g_IniCache.GetInt(section, (base + "SizeX").c_str(), 0, file);
            anim.sizeY = g_IniCache.GetInt(section, (base + "SizeY").c_str(), 0, file);
        }
    }
    m_currentSet = 0;
    m_pictureOnly = 1;
    m_textAreaTop = 0;
    return true;
}

void CAnimationPopup::Close() {
    SetVisible(false);
    Invalidate();
}
