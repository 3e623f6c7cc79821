#pragma once
// A slider of the widget set: an integer picked from a range by a hot spot (a button) sliding
// along a track drawn from two animations, one on each side of the hot spot. It can show its
// value as a number, a percentage or a text at either end; the text fades from one end to the
// other as the hot spot crosses the active area's left edge. Owners poll GetValue.
#include <cstdint>

#include "2DLib/2DAnimation.h"
#include "2DLib/Drawable.h"
#include "2DLib/QuorlenButton.h"
#include "2DLib/TextEntry.h"

class CQuorlenSlider : public CDrawable {
public:
    CQuorlenSlider();
    ~CQuorlenSlider() override = default;

    CString GetClassName() const override;
    // Section "Slider%d"; a part that fails to load hides the slider. Always true.
    bool Load(const char* file, int32_t section) override;
    bool Save(const char*) override { return false; }
    void OnMouseEvent(POINT pt, int32_t code) override;
    void OnKey(UINT character, UINT repeat, UINT flags) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    bool MouseLeave(int32_t keep) override;
    void ValidateRect(const RECT*) override {}

    void Init();
    void SetValue(int32_t v);
    // The value under the hot spot, rounded to the nearest step.
    int32_t GetValue() const;
    // The value as last stored (truncated, so it may lag GetValue by one).
    int32_t GetStoredValue() const { return m_value; }
    void MoveHotspot(float x, float y, float z);
    void SetMin(int32_t v) { m_min = v; }
    void SetMax(int32_t v) { m_max = v; }
    void SetRange(int32_t a, int32_t b);
    void GetRange(int32_t& low, int32_t& high) const;
    int32_t GetActiveWidth() const { return m_active1.x - m_active0.x; }
    int32_t GetActiveHeight() const { return m_active1.y - m_active0.y; }
    void GetActiveSize(int32_t& width, int32_t& height) const {
        width = GetActiveWidth();
        height = GetActiveHeight();
    }

    // The text an owner would see drawn for the current value and text type.
    CString GetValueText() const;
    float GetHotspotX() const { return m_hotX; }
    bool IsDragging() const { return m_dragging; }
    int32_t GetFadeDirection() const { return m_fade; }
    uint32_t GetLeftTextColor() const { return m_leftColour; }
    uint32_t GetRightTextColor() const { return m_rightColour; }
    uint8_t GetTextSide() const { return m_textSide; }
    uint8_t GetTextType() const { return m_textType; }
    CQuorlenButton& GetHotspot() { return m_hotspot; }
    C2DAnimation& GetLeftBackground() { return m_leftBg; }
    C2DAnimation& GetRightBackground() { return m_rightBg; }

private:
    // The x of the hot spot's centre in slider pixels.
    int32_t Split() const;
    int32_t HalfHotspot() const { return m_hotspot.GetWidth() / 2; }
    void StepFade();

    C2DAnimation m_leftBg;
    C2DAnimation m_rightBg;
    CQuorlenButton m_hotspot;
    CTextEntry m_entry;
    int32_t m_min = 0;
    int32_t m_max = 1;
    int32_t m_value = 0;
    Point3 m_active0{};
    Point3 m_active1{};
    float m_hotX = -1.0f;
    float m_hotY = -1.0f;
    float m_hotZ = -1.0f;
    int32_t m_textOffsX = 0;
    int32_t m_textOffsY = 0;
    uint8_t m_textSide = 0;
    uint8_t m_textType = 0;
    int32_t m_fontId = 0;
    bool m_dragging = false;
    uint32_t m_textColour = 0xff000000;
    uint32_t m_highlightColour = 0xffffffff;
    int32_t m_fade = 0;
    uint32_t m_leftColour = 0xff000000;
    uint32_t m_rightColour = 0xff000000;
};
