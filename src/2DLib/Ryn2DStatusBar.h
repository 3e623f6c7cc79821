#pragma once
// A value within a range shown as a bar that fills horizontally or vertically, or as a marker
// that moves along the bar, drawn from a picture per visual state or as a filled rectangle.
// Loads from "STATUSBAR%d".
#include <cstdint>
#include <memory>

#include "2DLib/2DAnimation.h"
#include "2DLib/Drawable.h"

inline constexpr int32_t kBarHorizontal = 0;
inline constexpr int32_t kBarHorizontalLeft = 1;
inline constexpr int32_t kBarVertical = 2;
inline constexpr int32_t kBarHorizontalMiddle = 3;
inline constexpr int32_t kBarVerticalMiddle = 4;

class CRyn2DStatusBar : public CDrawable {
public:
    CRyn2DStatusBar();
    ~CRyn2DStatusBar() override;

    CString GetClassName() const override;
    bool Load(const char* file, int32_t number) override;
    bool Save(const char*) override { return true; }
    void OnMouseEvent(POINT pt, int32_t code) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void AddToRedrawRegion(const Point3& origin) override;

    // Destroys the owned pictures and goes back to the defaults.
    virtual void Reset();

    bool SetRange(int32_t minimum, int32_t maximum);
    void GetRange(int32_t& minimum, int32_t& maximum) const {
        minimum = m_min;
        maximum = m_max;
    }
    bool SetValue(int32_t v);
    int32_t GetValue() const { return m_value; }
    bool SetType(int32_t type);
    int32_t GetType() const { return m_type; }
    void SetStateColor(int32_t state, uint32_t colour);
    uint32_t GetStateColor(int32_t state) const;
    // Not owned.
    bool SetStateAnimation(int32_t state, C2DAnimation* animation);
    C2DAnimation* GetStateAnimation(int32_t state) const;
    const Point3& GetFillOrigin() const { return m_fillOrigin; }
    const Point3& GetFillSize() const { return m_fillSize; }

private:
    void Layout();

    C2DAnimation* m_anims[4] = {};
    std::unique_ptr<C2DAnimation> m_owned[4];
    uint32_t m_colours[4] = {0xff000000u, 0xff3f3f3fu, 0xff7e7e7eu, 0xffbdbdbdu};
    Point3 m_fillOrigin{};
    Point3 m_fillSize{};
    int32_t m_min = 0;
    int32_t m_max = 0;
    int32_t m_value = 0;
    int32_t m_type = kBarVertical;
};
