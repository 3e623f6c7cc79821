/*
 * Shows a value within a range as a filled bar or as a marker picture moving along the bar.
 * SetValue, SetType and a value clamped by SetRange run Layout, which turns the value into
 * m_fillOrigin and m_fillSize; Draw then uses those two without looking at the value. For the
 * filled types they give the clip rectangle, for the middle types m_fillSize holds the marker's
 * shift. Pictures are reached through m_anims, while m_owned holds those that Load created. Load
 * starts from Reset, so earlier pictures, colours, range and type do not survive it.
 */
#include "2DLib/Ryn2DStatusBar.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/TextureList.h"

CRyn2DStatusBar::CRyn2DStatusBar() = default;

CRyn2DStatusBar::~CRyn2DStatusBar() = default;

CString CRyn2DStatusBar::GetClassName() const {
    return CString("CRyn2DStatusBar");
}

void CRyn2DStatusBar::Reset() {
    for (int32_t i = 0; i < 4; ++i) {
        m_anims[i] = nullptr;
        m_owned[i].reset();
    }
    m_colours[0] = 0xff000000u;
    m_colours[1] = 0xff3f3f3fu;
    m_colours[2] = 0xff7e7e7eu;
    m_colours[3] = 0xffbdbdbdu;
    m_fillOrigin = m_fillSize = Point3{};
    m_min = m_max = m_value = 0;
    m_type = kBarVertical;
}

bool CRyn2DStatusBar::Load(const char* file, int32_t number) {
    Reset();
    file = ini2d::FileOrDefault(file);
    if (number == -1) number = 0;
    char name[32];
    std::snprintf(name, sizeof name, "STATUSBAR%d", number);
    const std::string size = ini2d::GetString(name, "Size", "1 1", file);
    if (size.empty()) return false;
    int32_t w = 0, h = 0;
    if (std::sscanf(size.c_str(), "%i %i", &w, &h) == 2) SetSize(w, h, 0);
    int32_t px = 0, py = 0;
    if (std::sscanf(ini2d::GetString(name, "Pos", "0 0", file).c_str(), "%d %d", &px, &py) == 2)
        SetOffset(px, py);
    bool ok = true;
    // Loading stops at the first picture that fails, and Load then returns false with the pictures
    // made so far still owned. An AnimID of -1 means no picture for that state, so a filled bar is
    // drawn in the state's colour.
    for (int32_t i = 0; i < 4 && ok; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "AnimID%d", i);
        const int32_t anim = g_IniCache.GetInt(name, key, -1, file);
        std::snprintf(key, sizeof key, "Color%d", i);
        m_colours[i] = static_cast<uint32_t>(g_IniCache.GetInt(name, key, 2, file));
        if (anim != -1) {
            m_owned[i] = std::make_unique<C2DAnimation>();
            m_anims[i] = m_owned[i].get();
            ok = m_owned[i]->Load(file, anim);
        }
    }
    if (!ok) return false;
    // The order must match the kBar constants, as the index found goes to SetType: "vertical"
    // matches entry 2, kBarVertical. Case is ignored, and an unknown name leaves the type set by
    // Reset.
    static const char* const kTypes[] = {"Horizontal", "HorizontalLeft", "Vertical", "HorizontalMiddle",
                                         "VerticalMiddle"};
    const std::string type = ini2d::Unquote(ini2d::GetString(name, "Type", "Horizontal", file));
    for (int32_t t = 0; t < 5; ++t)
        if (strcasecmp(type.c_str(), kTypes[t]) == 0) SetType(t);
    int32_t lo = 0, hi = 0;
    if (std::sscanf(ini2d::GetString(name, "Range", "0 100", file).c_str(), "%d %d", &lo, &hi) == 2 &&
        lo <= hi) {
        // SetRange comes first because SetValue refuses a value outside the current range, which
        // is 0 to 0 after Reset. A range of 10 to 50 thus starts at 10.
        SetRange(lo, hi);
        SetValue(lo);
    }
    LoadSounds(file, name);
    LoadTooltips(file, name);
    return true;
}

bool CRyn2DStatusBar::SetRange(int32_t minimum, int32_t maximum) {
    if (maximum < minimum) return false;
    m_min = minimum;
    m_max = maximum;
    if (m_value < m_min) {
        m_value = m_min;
        Layout();
        Invalidate();
    } else if (m_value > m_max) {
        m_value = m_max;
        Layout();
        Invalidate();
    }
    return true;
}

bool CRyn2DStatusBar::SetValue(int32_t v) {
    if (v < m_min || v > m_max) return false;
    m_value = v;
    Layout();
    Invalidate();
    return true;
}

bool CRyn2DStatusBar::SetType(int32_t type) {
    if (type < 0 || type > 4) return false;
    m_type = type;
    Layout();
    return true;
}

void CRyn2DStatusBar::SetStateColor(int32_t state, uint32_t colour) {
    if (state >= 0 && state < 4) m_colours[state] = colour;
}

uint32_t CRyn2DStatusBar::GetStateColor(int32_t state) const {
    return m_colours[state >= 0 && state < 4 ? state : 0];
}

bool CRyn2DStatusBar::SetStateAnimation(int32_t state, C2DAnimation* animation) {
    if (state < 0 || state > 3) return false;
    // A picture made by Load is destroyed when another one, or null, takes its place; passing the
    // owned picture itself keeps it alive and owned.
    if (m_owned[state].get() != animation) m_owned[state].reset();
    m_anims[state] = animation;
    return true;
}

C2DAnimation* CRyn2DStatusBar::GetStateAnimation(int32_t state) const {
    return state >= 0 && state < 4 ? m_anims[state] : nullptr;
}

void CRyn2DStatusBar::Layout() {
    const int32_t W = m_size.x, H = m_size.y, D = m_size.z;
    // Widened to 64 bits, since the distance between two extreme int32_t bounds does not fit in
    // 32.
    const int64_t span = std::llabs(int64_t(m_min) - int64_t(m_max));
    const float f = span != 0 ? float(m_value) / float(span) : 0.0f;
    Point3 markerSize{};
    if (m_anims[1]) m_anims[1]->GetSize(markerSize);
    switch (m_type) {
    case kBarHorizontal:
    case kBarHorizontalLeft:
        m_fillOrigin = Point3{};
        m_fillSize = Point3{static_cast<int32_t>(f * float(W)), H, 0};
        break;
    case kBarVertical: {
        // The fill grows upwards: with H 100 and value 25 in a range of 0 to 100, t is 25 and the
        // origin moves down to 75. An empty span counts as full here, while the filled horizontal
        // types get a width of 0.
        const int32_t t = span != 0 ? static_cast<int32_t>(f * float(H)) : H;
        m_fillOrigin = Point3{0, H - t, 0};
        m_fillSize = Point3{W, t, D};
        break;
    }
    case kBarHorizontalMiddle:
        m_fillOrigin = Point3{};
        // Left edge of the marker, set so that its middle stands at the value: W 200, value 25 of
        // 0 to 100 and a marker 20 wide give 50 - 10 = 40. The marker's size is taken from state
        // 1's picture.
        m_fillSize = Point3{static_cast<int32_t>(f * float(W)) - markerSize.x / 2, H, 0};
        break;
    case kBarVerticalMiddle: {
        const int32_t oy = span != 0 ? static_cast<int32_t>(f * float(H)) : H;
        m_fillOrigin = Point3{0, oy, 0};
        m_fillSize = Point3{W, H - markerSize.y / 2 - oy, D};
        break;
    }
    default:
        break;
    }
}

void CRyn2DStatusBar::OnMouseEvent(POINT pt, int32_t code) {
    CDrawable::OnMouseEvent(pt, code);
    if (C2DAnimation* a = GetStateAnimation(GetState())) a->OnMouseEvent(pt, code);
}

void CRyn2DStatusBar::AddToRedrawRegion(const Point3& origin) {
    Invalidate();
    CDrawable::AddToRedrawRegion(origin);
}

void CRyn2DStatusBar::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    if (!IsVisible()) return;
    CDrawable::Draw(dest, x, y, z);
    x += m_pos.x;
    y += m_pos.y;
    const int32_t W = m_size.x, H = m_size.y;
    const int32_t s = GetState();
    const int32_t prevDest = ryn_SetRenderDest(dest);
    const uint32_t prevColour = ryn_SetConstantColor(GetStateColor(s));
    // The clip rectangle limits the redraw region's drawing too: it is put back afterwards.
    RynRect prevRect{};
    ryn_GetClipRect_r(&prevRect);
    const int32_t prevClip = ryn_Set2dClippingMode(RYN_CLIP_RECT);
    C2DAnimation* anim = GetStateAnimation(s);
    switch (m_type) {
    case kBarHorizontal:
    case kBarHorizontalLeft:
    case kBarVertical: {
        // A right-aligned fill ends at the bar's right edge.
        const int32_t ox = m_type == kBarHorizontalLeft ? W - m_fillSize.x : m_fillOrigin.x;
        const int32_t left = x + ox;
        const int32_t top = y + m_fillOrigin.y;
        // The picture or rectangle is drawn at full size and the clip rectangle cuts it to the
        // filled part, so a picture is uncovered, not stretched. With W 200 and a fill of 50,
        // kBarHorizontalLeft clips from x + 150 to x + 200.
        ryn_SetClipRect(left, top, left + m_fillSize.x, top + m_fillSize.y);
        if (anim) {
            anim->Draw(dest, x, y, z);
        } else {
            const uint32_t prevBlend = ryn_SetBlendMode(RYN_BLEND_NORMAL);
            ryn_FillSolidRect(x, y, W, H);
            ryn_SetBlendMode(prevBlend);
        }
        break;
    }
    case kBarHorizontalMiddle:
        // Near the ends of the range the marker can reach past the bar, so it is clipped to the
        // bar's own rectangle.
        ryn_SetClipRect(x, y, x + W, y + H);
        if (anim) anim->Draw(dest, x + m_fillSize.x, y, z);
        break;
    case kBarVerticalMiddle:
        ryn_SetClipRect(x, y, x + W, y + H);
        if (anim) anim->Draw(dest, x, y + m_fillSize.y, z);
        break;
    default:
        break;
    }
    ryn_SetClipRect_r(&prevRect);
    ryn_Set2dClippingMode(prevClip);
    ryn_SetConstantColor(prevColour);
    ryn_SetRenderDest(prevDest);
}
