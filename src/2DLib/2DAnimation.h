#pragma once
// A frame animation: a drawable whose frames are groups of texture pieces, showing the frame
// that belongs to its timer's current interval. Loads from "ANIM%d" sections.
#include <cstdint>
#include <vector>

#include "2DLib/Drawable.h"
#include "2DLib/Timer.h"

class CPackedTexture;

// Limits on counts read from ini files; more fails the load.
inline constexpr int32_t kMaxAnimFrames = 4096;
inline constexpr int32_t kMaxFrameElements = 1024;

// Where one piece of a frame is drawn and how large.
struct AnimElement {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

class C2DAnimation : public CDrawable {
public:
    C2DAnimation();
    ~C2DAnimation() override = default;

    CString GetClassName() const override;
    bool Load(const char* file, int32_t section) override;
    // Writes nothing.
    bool Save(const char* file) override;
    void OnMouseEvent(POINT pt, int32_t code) override;
    void OnKey(UINT character, UINT repeat, UINT flags) override;
    using CDrawable::SetSize;
    // The extent of the current frame's pieces.
    void GetSize(Point3& size) const override;
    bool SetSize(const Point3& size) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void AddToRedrawRegion(const Point3& origin) override;

    void Start(bool run, bool loop);
    bool IsRunning() const { return m_timer.IsRunning(); }
    void Reset();
    void CopyTo(C2DAnimation& other) const;

    // The frame to show now, always within 0 .. frame count - 1 (0 without frames).
    int32_t GetCurrentFrame();
    int32_t GetFrameCount() const { return static_cast<int32_t>(m_frames.size()); }
    // The largest x + width and y + height of a frame's pieces; false out of range.
    bool GetFrameExtent(int32_t frame, int32_t& width, int32_t& height) const;
    int32_t GetElementCount(int32_t frame) const;
    // The packed texture (null when not loaded) and piece index of an element.
    bool GetElementTexture(int32_t frame, int32_t element, CPackedTexture*& texture, int32_t& piece) const;
    bool GetElement(int32_t frame, int32_t element, AnimElement& out) const;
    int32_t GetElementTextureNumber(int32_t frame, int32_t element) const;
    CTimer& GetTimer() { return m_timer; }
    int32_t GetLastDrawnFrame() const { return m_lastDrawnFrame; }

private:
    struct Frame {
        std::vector<int32_t> textureNumbers;
        std::vector<int32_t> pieces;
        std::vector<AnimElement> elements;
    };

    std::vector<Frame> m_frames;
    CTimer m_timer;
    int32_t m_lastDrawnFrame = -1;
};
