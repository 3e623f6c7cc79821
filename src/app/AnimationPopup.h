#pragma once
// The framed picture of a building's interior that hangs from the top of the town view, with
// small animations in it and, when a side menu needs room for text, a faded panel over its
// lower part. The hub creates it once per game; the building menus select what it shows.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/Drawable.h"

// Places the popup draws its painted area at: 12 pixels in from the window's edges.
inline constexpr int32_t kPopupInset = 12;
inline constexpr int32_t kPopupAreaWidth = 425;
inline constexpr int32_t kPopupAreaHeight = 510;

// Draws a picture around a rectangle left free: the whole picture when the rectangle is empty,
// else only the bands above, beside and below it.
void DrawImageFramed(int32_t textureNumber, int32_t x, int32_t y, const RECT& free);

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

    // Centred over the town view (below the hub's top bar at small displays), picture only,
    // no panel band, nothing left free.
    void OpenCentered();
    // Makes a set current and shows the window; a set out of range is ignored.
    void SelectSet(int32_t set);
    void StartAnim(int32_t anim, bool pingPong = false);
    // The running animation stops at the end of its current pass.
    void HoldAnim(int32_t anim);
    void StopAnim(int32_t anim);
    // When the first animation's pass ends the next one starts.
    void ChainAnim(int32_t anim, int32_t next);
    // Starts the animation and lets it stop at the end of the pass: it plays once.
    void PlayOnce(int32_t anim);
    bool IsRunning(int32_t anim) const;
    // The side menu took over: the translucent panel covers the picture below `clearHeight`
    // (0 keeps the whole picture, only without the band).
    void CoverLowerPart();
    void MarkClosed(uint16_t clearHeight = 0);
    void SetTextAreaTop(uint16_t top) { m_textAreaTop = top; }
    void SetPictureOnly(bool only) { m_pictureOnly = only ? 1 : 0; }
    uint8_t GetPictureOnly() const { return m_pictureOnly; }
    uint16_t GetTextAreaTop() const { return m_textAreaTop; }
    void SetFreeRect(const RECT& r) { m_free = r; }

    void Update() override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;

    // One frame step of an animation at `now`; answers whether the shown frame changed.
    // A step of zero (no frames, or a pass shorter than its frame count) starts nothing.
    static bool StepAnim(Anim& a, std::vector<Anim>& set, uint32_t now);
    // Whether animations advance at this details level.
    bool Animates() const;

    int32_t GetSetCount() const { return static_cast<int32_t>(m_sets.size()); }
    const AnimSet& GetSet(int32_t i) const { return m_sets[static_cast<size_t>(i)]; }
    AnimSet& GetSet(int32_t i) { return m_sets[static_cast<size_t>(i)]; }
    int32_t GetCurrentSet() const { return m_currentSet; }
    int32_t GetPanelTexture() const { return m_panelTexture; }
    int32_t GetChainTexture() const { return m_chainTexture; }
    int32_t GetFrameTexture() const { return m_frameTexture; }

private:
    void ReleaseTextures();
    Anim* Find(int32_t anim);
    void InvalidateAnim(const Anim& a);
    void InvalidateChains();
    RECT m_free{0, 0, 0, 0};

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
