#pragma once
// A clickable drawable that plays whole textures from a texture collection: a set played a
// number of times, the next set queued behind it, fixed pictures while hovered or pressed,
// and a click flag that owners poll.
#include <cstdint>

#include "2DLib/Drawable.h"
#include "2DLib/TextureCollection.h"

class CAnimButton : public CDrawable {
public:
    CAnimButton();
    ~CAnimButton() override;

    CString GetClassName() const override;
    // Section "AnimButton%u": the collection ("Files", "TexCol"), the offset ("Pos"), the
    // hover and pressed sets, sounds and tooltips. The collection is not let go first: call
    // Init before loading again.
    bool Load(const char* file, int32_t number) override;
    bool Save(const char*) override { return false; }
    void OnMouseEvent(POINT pt, int32_t code) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void AddToRedrawRegion(const Point3& origin) override;
    void Update() override;

    // Back to the defaults, the collection let go.
    void Init();
    // Plays `set` (limited to the last set) `repeats` times within `durationMs`; while a set
    // is playing and `restart` is false the request waits in the queue.
    void PlaySet(int32_t set, int32_t durationMs, int32_t startFrame, int32_t repeats, bool restart);
    // Shows `set` without playing it; frame and texture stay until the next update.
    void SetFrameSet(int32_t set);
    // The current set while repeats remain, else -1.
    int32_t GetPlayingSet() const { return m_repeats != 0 ? m_set : -1; }
    // Reported once.
    bool WasClicked();
    void CopyTo(CAnimButton& target) const;

    const CTextureCollection& GetCollection() const { return m_collection; }
    int32_t GetCurrentSet() const { return m_set; }
    int32_t GetCurrentFrame() const { return m_frame; }
    uint32_t GetCurrentTexture() const { return m_currentTexture; }
    uint32_t GetDrawnTexture() const { return m_drawnTexture; }
    int32_t GetQueuedSet() const { return m_queuedSet; }
    int32_t GetRemainingRepeats() const { return m_repeats; }
    int32_t GetFrameTime() const { return m_frameTime; }
    int32_t GetHoverSet() const { return m_hoverSet; }
    int32_t GetPressedSet() const { return m_pressedSet; }
    uint32_t GetColor() const { return m_colour; }
    void SetColor(uint32_t colour) { m_colour = colour; }

private:
    // The texture the state calls for: a hover or pressed picture, else the current frame.
    uint32_t TextureToShow() const;

    CTextureCollection m_collection;
    int32_t m_frame = 0;
    int32_t m_set = 0;
    uint32_t m_drawnTexture = 0;
    uint32_t m_currentTexture = 0;
    int32_t m_queuedSet = 0;
    int32_t m_queuedStartFrame = 0;
    int32_t m_queuedRepeats = 0;
    int32_t m_queuedFrameTime = 0;
    int32_t m_repeats = 0;
    int32_t m_framesInSet = 0;
    int32_t m_frameTime = 0;
    uint32_t m_lastStep = 0;
    bool m_clicked = false;
    int32_t m_hoverSet = -1;
    int32_t m_lastState = kStateDisabled;
    int32_t m_pressedSet = -1;
    uint32_t m_colour = 0xffffffffu;
};
