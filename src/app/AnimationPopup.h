#pragma once
// The framed picture of a building's interior that hangs from the top of the town view, with
// small animations in it and, when a side menu needs room for text, a faded panel over its
// lower part. The hub creates it once per game; the building menus select what it shows.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/Drawable.h"

inline constexpr int32_t kPopupTextureOwner = 31000;
inline constexpr int32_t kPopupWidth = 451;
inline constexpr int32_t kPopupHeight = 537;
// Bounds on what the layout may ask for.
inline constexpr int32_t kPopupMaxSets = 64;
inline constexpr int32_t kPopupMaxAnims = 64;

class CAnimationPopup : public CDrawable {
public:
    struct Anim {
        int32_t texture = 0;
        int32_t x = 0, y = 0;
        int32_t time = 0;
        int32_t frames = 0;
        int32_t sizeX = 0, sizeY = 0;
        // Running state.
        int32_t frame = 0;
        uint32_t start = 0;
        uint8_t running = 0;
        uint8_t hold = 0;
        int32_t chained = -1;
        uint8_t pingPong = 0;
        uint8_t forward = 1;
    };
    struct AnimSet {
        int32_t background = 0;
        std::vector<Anim> anims;
    };

    CAnimationPopup() = default;
    ~CAnimationPopup() override;

    CString GetClassName() const override { return "CAnimationPopup"; }
    // Sections "Animation", "Rahmen" and "Anim%i" of the file; every animation stopped.
    bool Load(const char* file, int32_t number) override;
    bool Save(const char*) override { return false; }
    void OnKey(UINT, UINT, UINT) override {}
    // Hides the window.
    void Close();

    int32_t GetSetCount() const { return static_cast<int32_t>(m_sets.size()); }
    const AnimSet& GetSet(int32_t i) const { return m_sets[static_cast<size_t>(i)]; }
    int32_t GetCurrentSet() const { return m_currentSet; }
    int32_t GetPanelTexture() const { return m_panelTexture; }
    int32_t GetChainTexture() const { return m_chainTexture; }
    int32_t GetFrameTexture() const { return m_frameTexture; }

private:
    void ReleaseTextures();

    std::vector<AnimSet> m_sets;
    int32_t m_currentSet = 0;
    int32_t m_panelTexture = 0;
    int32_t m_chainTexture = 0;
    int32_t m_frameTexture = 0;
    uint8_t m_pictureOnly = 1;
    uint16_t m_textAreaTop = 0;
    std::string m_textureFile;
    bool m_texturesHeld = false;
};

extern CAnimationPopup* g_pAnimationPopup;
