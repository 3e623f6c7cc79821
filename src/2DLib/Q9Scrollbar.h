#pragma once
// The vertical scroll bar that the game's screens put beside long lists and texts. Everything
// is in pixels: the owner gives the content height and a step (one line); the bar's own height
// is the visible page and the position the offset of the first visible content row, 0 to
// content - page. The owner polls the position once a frame. Its arrows and thumb are buttons
// that live on the screen beside the bar, so they draw over it.
#include <cstdint>

#include "2DLib/Drawable.h"
#include "2DLib/QuorlenButton.h"
#include "2DLib/Screen.h"
#include "2DLib/ScrollButton.h"

class CPackedTexture;

class CQ9Scrollbar : public CDrawable, public IWheelTarget {
public:
    CQ9Scrollbar();
    ~CQ9Scrollbar() override = default;

    CString GetClassName() const override;
    // Section "Q9SCROLLBAR%u": the three button sections and the track picture.
    bool Load(const char* file, int32_t section) override;
    bool Save(const char*) override { return false; }
    void OnMouseEvent(POINT pt, int32_t code) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    // The parts follow the bar.
    bool SetVisible(bool visible) override;
    // The bar keeps its own dirty rectangle.
    void SetDirtyRect(const RECT&) override {}
    void Update() override;

    // IWheelTarget: the rectangle given to Setup; positive notches scroll up.
    void GetWheelRect(RECT& rect) override { rect = m_wheelRect; }
    void ScrollByNotches(int32_t notches) override;

    void Init();
    // Lays the bar out along the right edge of the rectangle on the screen (the active screen
    // when null); calling it again re-lays it out without duplicating the parts.
    void Setup(const RECT& rect, int32_t content, int32_t step, CScreen* screen);
    void RemoveFromScreen();
    void SetContentHeight(int32_t content);
    void SetPosition(int32_t position);
    using CDrawable::SetPosition;
    void ScrollUp(int32_t amount);
    void ScrollDown(int32_t amount);
    // True (with the position) when it changed since the last poll.
    bool PollPosition(int32_t& position);
    // Consumes the parts' click reports.
    bool IsBusy();
    int32_t GetThumbSize() const { return m_thumb.GetWidth(); }
    void DrawWithParts(int32_t dest, int32_t x, int32_t y, int32_t z);

    int32_t GetPositionValue() const { return m_position; }
    int32_t GetContent() const { return m_content; }
    int32_t GetPage() const { return m_page; }
    int32_t GetStep() const { return m_step; }
    int32_t GetTrack() const { return m_track; }
    int32_t GetPageInSteps() const { return m_pageInSteps; }
    bool IsScrollable() const { return m_scrollable; }
    CQuorlenButton& GetUpButton() { return m_up; }
    CQuorlenButton& GetDownButton() { return m_down; }
    CScrollButton& GetThumb() { return m_thumb; }

private:
    int32_t MaxPosition() const;
    void LayoutThumb();
    void MakeDirty();

    CQuorlenButton m_up;
    CQuorlenButton m_down;
    CScrollButton m_thumb;
    CPackedTexture* m_background = nullptr;
    bool m_scrollable = false;
    int32_t m_content = 0;
    int32_t m_track = 0;
    int32_t m_position = 0;
    int32_t m_page = 0;
    int32_t m_step = 0;
    int32_t m_polled = 0;
    int32_t m_pageInSteps = 0;
    RECT m_wheelRect{0, 0, 0, 0};
    // Which texture number the background came from, so a freed texture is not drawn.
    int32_t m_backgroundNumber = -1;
};
