#pragma once
// The ground layer of the town view. The plain layer draws straight to the screen; the
// scrolling layer keeps the ground in a wrap-around texture of the view's size: a scroll only
// moves its wrap offsets and marks the strips that came into view, and only what is marked is
// drawn again before the layer is put on the screen.
#include <cstdint>
#include <functional>
#include <vector>

struct LayerRect {
    int32_t x, y, w, h;
};

class CSceneBackground {
public:
    virtual ~CSceneBackground() = default;
    virtual void Scroll(int32_t, int32_t) {}
    virtual void InvalidateViewRect(const LayerRect&) {}
    virtual void SetSize(int32_t w, int32_t h, int32_t x, int32_t y) {
        (void)w, (void)h;
        m_x = x;
        m_y = y;
    }
    virtual bool BeginRender() { return true; }
    // Between BeginRender and EndRender: `draw` paints the ground with the view's top left
    // corner at the point given, once for each piece of the wrapped layer that holds dirty
    // rectangles; the plain layer draws once, straight, at the view's corner. `within` names
    // the rectangles (in the coordinates drawn to) that a part must meet to show at all, or
    // is null when everything drawn shows.
    using WrappedDraw = std::function<void(int32_t x, int32_t y, const std::vector<LayerRect>* within)>;
    virtual void DrawWrapped(const WrappedDraw& draw) { draw(m_x, m_y, nullptr); }
    virtual void EndRender() {}
    // Puts the layer on `dest`: false when there is nothing to compose (the plain layer).
    virtual bool BeginCompose(int32_t) { return false; }
    virtual void ComposeRect(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
    virtual void EndCompose() {}
    virtual void Clear() {}
    virtual void ResetDirty() {}
    virtual void InvalidateAll() {}
    virtual bool IsClean() const { return false; }
    // True when the layer keeps the ground between frames (and composes it onto the screen).
    virtual bool KeepsPicture() const { return false; }

protected:
    int32_t m_x = 0, m_y = 0;
};

class CScrollingSceneBackground : public CSceneBackground {
public:
    ~CScrollingSceneBackground() override;
    void Scroll(int32_t dx, int32_t dy) override;
    void InvalidateViewRect(const LayerRect& r) override;
    void SetSize(int32_t w, int32_t h, int32_t x, int32_t y) override;
    bool BeginRender() override;
    void DrawWrapped(const WrappedDraw& draw) override;
    void EndRender() override;
    bool BeginCompose(int32_t dest) override;
    void ComposeRect(int32_t dx, int32_t dy, int32_t vx, int32_t vy, int32_t w, int32_t h) override;
    void EndCompose() override;
    void Clear() override;
    void ResetDirty() override {
        m_rects.clear();
        m_dirty = false;
    }
    void InvalidateAll() override;
    bool IsClean() const override { return !m_dirty; }
    bool KeepsPicture() const override { return m_w > 0 && m_h > 0; }

    int32_t OffsetX() const { return m_ox; }
    int32_t OffsetY() const { return m_oy; }
    // The dirty rectangles in texture coordinates.
    const std::vector<LayerRect>& DirtyRects() const { return m_rects; }
    // The texture pieces (at most four) that show the view rectangle r.
    std::vector<LayerRect> ComposePieces(const LayerRect& r) const;
    // The texture itself, so that a test can spoil what the layer keeps.
    uint32_t Texture() const { return m_texture; }

private:
    void AddSplit(int32_t x, int32_t y, int32_t w, int32_t h);
    // The layer's texture, made again when the graphics library no longer knows it.
    bool HasTexture();
    void ReleaseTexture();
    int32_t m_w = 0, m_h = 0, m_ox = 0, m_oy = 0;
    bool m_dirty = false;
    std::vector<LayerRect> m_rects;
    uint32_t m_texture = 0, m_clipper = 0;
    // Rendering into the layer (1) or composing from it (2), and what they change meanwhile.
    uint32_t m_busy = 0;
    int32_t m_savedSource = 0, m_savedDest = 0, m_savedMode = 0;
    uint32_t m_savedClipper = 0, m_savedColour = 0;
    int32_t m_savedClip[4] = {};
};
