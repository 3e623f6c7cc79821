#pragma once
// The ground layer of the town view. The plain layer draws straight to the screen; the
// scrolling layer keeps the ground in a wrap-around texture of the view's size: a scroll only
// moves its wrap offsets and marks the strips that came into view.
#include <cstdint>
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
    virtual void EndRender() {}
    virtual void Clear() {}
    virtual void ResetDirty() {}
    virtual void InvalidateAll() {}
    virtual bool IsClean() const { return false; }

protected:
    int32_t m_x = 0, m_y = 0;
};

class CScrollingSceneBackground : public CSceneBackground {
public:
    ~CScrollingSceneBackground() override;
    void Scroll(int32_t dx, int32_t dy) override;
    void InvalidateViewRect(const LayerRect& r) override;
    void SetSize(int32_t w, int32_t h, int32_t x, int32_t y) override;
    bool BeginRender() override { return m_w > 0 && m_dirty; }
    void Clear() override { InvalidateAll(); }
    void ResetDirty() override {
        m_rects.clear();
        m_dirty = false;
    }
    void InvalidateAll() override;
    bool IsClean() const override { return !m_dirty; }

    int32_t OffsetX() const { return m_ox; }
    int32_t OffsetY() const { return m_oy; }
    // The dirty rectangles in texture coordinates.
    const std::vector<LayerRect>& DirtyRects() const { return m_rects; }
    // The texture pieces (at most four) that show the view rectangle r.
    std::vector<LayerRect> ComposePieces(const LayerRect& r) const;

private:
    void AddSplit(int32_t x, int32_t y, int32_t w, int32_t h);
    int32_t m_w = 0, m_h = 0, m_ox = 0, m_oy = 0;
    bool m_dirty = false;
    std::vector<LayerRect> m_rects;
};
