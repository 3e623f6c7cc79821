/*
 * Turns mouse, key and owner input into a clamped hot spot position and derives the slider's
 * integer from it. Load reads one section, loads the three pictures and picks the text side.
 * SetValue, drags and arrow keys meet in MoveHotspot, the one place that changes m_hotX after
 * Init, and GetValue reads that position back as a rounded step. Draw splits the track at the hot
 * spot and also advances the text fade, so the fade moves only while the slider is being drawn.
 */
#include "2DLib/QuorlenSlider.h"

#include <strings.h>

#include <cstdio>
#include <string>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"

namespace {
// An entry of blanks gives an empty word, which matches no keyword in Load and so has the same
// effect as "none".
std::string Word(const char* section, const char* key, const char* file) {
    std::string s = ini2d::Unquote(ini2d::GetString(section, key, "none", file));
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::string FileValue(const char* section, const char* key, const char* file) {
    return ini2d::Unquote(ini2d::GetString(section, key, "./scripts/default.ini", file));
}

// Lets Draw recolour the two texts for the focus without disturbing the fade, which lives in their
// alpha bytes: 0xffaaaaaa with alpha from 0x40000000 gives 0x40aaaaaa.
uint32_t WithAlpha(uint32_t rgbFrom, uint32_t alphaFrom) {
    return (rgbFrom & 0x00ffffffu) | (alphaFrom & 0xff000000u);
}
} // namespace

CQuorlenSlider::CQuorlenSlider() {
    Init();
}

CString CQuorlenSlider::GetClassName() const {
    return CString("CQuorlenSlider");
}

void CQuorlenSlider::Init() {
    CDrawable::Init();
    m_leftBg.Reset();
    m_rightBg.Reset();
    m_entry.Clear();
    m_hotspot.Init();
    m_hotspot.SetUserData(&m_entry);
    m_min = 0;
    m_max = 1;
    m_value = 0;
    m_active0 = m_active1 = Point3{};
    // -1 marks a hot spot that has not been placed yet; Split, GetValue and Draw test for exactly
    // this value.
    m_hotX = m_hotY = m_hotZ = -1.0f;
    m_textOffsX = m_textOffsY = 0;
    m_textSide = m_textType = 0;
    m_fontId = 0;
    m_dragging = false;
    m_textColour = 0xff000000;
    m_highlightColour = 0xffffffff;
    m_fade = 0;
    m_leftColour = m_rightColour = 0xff000000;
}

// Reads neither range nor value, so the owner sets both afterwards; until then the range is the 0
// to 1 from Init. A negative section reads "Slider0".
bool CQuorlenSlider::Load(const char* file, int32_t section) {
    Init();
    if (section < 0) section = 0;
    char name[32];
    std::snprintf(name, sizeof name, "Slider%d", section);
    const int32_t leftId = g_IniCache.GetInt(name, "LeftBG", 0, file);
    const std::string leftFile = FileValue(name, "LFile", file);
    const int32_t rightId = g_IniCache.GetInt(name, "RightBG", 0, file);
    const std::string rightFile = FileValue(name, "RFile", file);
    const int32_t hotId = g_IniCache.GetInt(name, "Hotspot", 0, file);
    const std::string hotFile = FileValue(name, "HotspotFile", file);

    const std::string side = Word(name, "Text", file);
    // The named side starts opaque and the other transparent, so the text shows at once without a
    // fade. Only the alpha counts here, since Draw fills in the RGB.
    if (strcasecmp(side.c_str(), "left") == 0) {
        m_textSide = 1;
        m_leftColour = WithAlpha(m_leftColour, 0xff000000u);
        m_rightColour = WithAlpha(m_rightColour, 0);
    } else if (strcasecmp(side.c_str(), "right") == 0) {
        m_textSide = 2;
        m_leftColour = WithAlpha(m_leftColour, 0);
        m_rightColour = WithAlpha(m_rightColour, 0xff000000u);
    } else {
        m_textSide = 0;
        m_leftColour = m_rightColour = 0;
    }
    const std::string type = Word(name, "TextType", file);
    static const char* const kTypes[] = {"none", "normal", "percent", "string"};
    m_textType = 0;
    // The position in kTypes is the number GetValueText switches on, so the names must stay in the
    // order of its cases. An unknown word leaves 0, which shows no value.
    for (uint8_t i = 0; i < 4; ++i)
        if (strcasecmp(type.c_str(), kTypes[i]) == 0) m_textType = i;
    m_fontId = g_IniCache.GetInt(name, "FontID", 0, file);
    ParseIntPair(ini2d::GetString(name, "TextOffs", "0 0", file).c_str(), true, m_textOffsX, m_textOffsY);
    m_textColour = static_cast<uint32_t>(g_IniCache.GetInt(name, "TextCL", int32_t(0xffaaaaaa), file));
    m_highlightColour = static_cast<uint32_t>(g_IniCache.GetInt(name, "TextHL", int32_t(0xffffffff), file));
    int32_t a = 0, b = 0;
    if (ParseIntPair(ini2d::GetString(name, "Size", "0 0", file).c_str(), true, a, b))
        CDrawable::SetSize(a, b, 0);
    a = b = 0;
    if (ParseIntPair(ini2d::GetString(name, "Pos", "0 0", file).c_str(), true, a, b)) SetOffset(a, b);
    const std::string area = ini2d::GetString(name, "ActiveArea", "0 0 0 0", file);
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // All four numbers must parse, or both corners stay at zero. %i also takes hexadecimal, so
    // 0x10 reads as 16. The fade looks only at the left x.
    if (std::sscanf(area.c_str(), "%i %i %i %i", &x0, &y0, &x1, &y1) == 4) {
        m_active0 = Point3{x0, y0, 0};
        m_active1 = Point3{x1, y1, 0};
    }

    bool ok = m_leftBg.Load(leftFile.c_str(), leftId);
    // The call stands before ok, so a part that failed earlier does not keep this one from
    // loading.
    ok = m_rightBg.Load(rightFile.c_str(), rightId) && ok;
    ok = m_hotspot.Load(hotFile.c_str(), hotId) && ok;
    m_hotspot.SetUserData(&m_entry);
    SetVisible(ok);
    SetID(section);
    return true;
}

// Sorts the ends because SetValue's clamping relies on m_min not being above m_max. The hot spot
// does not move, so once it has been placed, the same position reads as another value until
// SetValue is called.
void CQuorlenSlider::SetRange(int32_t a, int32_t b) {
    m_min = a < b ? a : b;
    m_max = a < b ? b : a;
}

// SetMin and SetMax store their ends unchecked, so the order is settled again here.
void CQuorlenSlider::GetRange(int32_t& low, int32_t& high) const {
    low = m_min < m_max ? m_min : m_max;
    high = m_min < m_max ? m_max : m_min;
}

// Draw and OnMouseEvent both take the hot spot's centre from here, which keeps the picture and the
// clickable area together.
int32_t CQuorlenSlider::Split() const {
    const int32_t b = HalfHotspot();
    if (m_hotX == -1.0f) {
        const int32_t span = m_max - m_min;
        // An empty range has no steps: the hot spot rests at the left end.
        const int32_t q = span != 0 ? m_value / span : 0;
        return b + (m_size.x - 2 * b) * q;
    }
    return static_cast<int32_t>(m_hotX);
}

// Maps the centre's way along the track to the range; adding 0.5 before the cast rounds. With
// width 120, a hot spot 20 wide and range 0 to 10, x 57 gives 47 * 10 / 100 = 4.7, so 5. Before
// the first placement the stored value is the answer.
int32_t CQuorlenSlider::GetValue() const {
    if (m_hotX == -1.0f) return m_value;
    const float h = float(m_hotspot.GetWidth()) / 2.0f;
    const float track = float(m_size.x) - 2.0f * h;
    // A hot spot as wide as the slider leaves no track to divide by.
    if (track == 0.0f) return m_min;
    return static_cast<int32_t>((m_hotX - h) * float(m_max - m_min) / track + float(m_min) + 0.5f);
}

// Clamps v, then turns it into a position and lets MoveHotspot store the value. With width 120, a
// hot spot 20 wide and range 0 to 10, value 5 lands at 100 * 5 / 10 + 10 = 60. An empty range
// rests at the left end.
void CQuorlenSlider::SetValue(int32_t v) {
    if (v < m_min)
        v = m_min;
    else if (v > m_max)
        v = m_max;
    const int32_t b = HalfHotspot();
    const int32_t span = m_max - m_min;
    const float x =
        span != 0 ? float(m_size.x - 2 * b) * float(v - m_min) / float(span) + float(b) : float(b);
    MoveHotspot(x, m_hotY, m_hotZ);
}

// Only x matters; y and z are ignored. The centre stays half a hot spot away from both ends, 10 to
// 110 for width 120 and a hot spot of 20. The stored value is cut, not rounded: x 57 on range 0 to
// 10 stores 4. A redraw is requested only when that stored value changes.
void CQuorlenSlider::MoveHotspot(float x, float, float) {
    const int32_t b = HalfHotspot();
    if (x > float(m_size.x - b))
        x = float(m_size.x - b);
    else if (x < float(b))
        x = float(b);
    m_hotX = x;
    const int32_t track = m_size.x - 2 * b;
    const int32_t value =
        track != 0 ? m_min + static_cast<int32_t>((x - float(b)) / float(track) * float(m_max - m_min))
                   : m_min;
    // Right of the edge the left text fades in, left of it the right text does, so the text gives
    // way to the hot spot. Exactly on the edge the running fade goes on.
    if (x > float(m_active0.x))
        m_fade = 1;
    else if (x < float(m_active0.x))
        m_fade = 2;
    if (value != m_value) {
        m_value = value;
        Invalidate();
    }
}

void CQuorlenSlider::OnMouseEvent(POINT p, int32_t code) {
    CDrawable::OnMouseEvent(p, code);
    // Points arrive in the parent's coordinates; the slider works in its own.
    p.x -= m_pos.x;
    p.y -= m_pos.y;
    const int32_t s = Split();
    // Moves the point into the hot spot's own coordinates, centred on s and vertically in the
    // slider. With s at 60 and a hot spot 20 wide, x 55 becomes 5.
    const POINT q{p.x - s + m_hotspot.GetWidth() / 2, p.y - (m_size.y - m_hotspot.GetHeight()) / 2};
    const bool onHotspot = m_hotspot.HitTest(q);
    if (onHotspot && IsMouseOver())
        m_hotspot.MouseEnter(code);
    else if (IsMouseOver())
        m_hotspot.MouseLeave(0);
    m_hotspot.OnMouseEvent(q, code);
    int32_t v = GetValue();
    if (code == kMouseLeftUp) {
        if (!onHotspot) {
            // A release beside the hot spot moves one step towards the pointer, whatever the
            // distance; SetValue stops it at the ends of the range.
            v = p.x < s ? v - 1 : v + 1;
            SetValue(v);
        }
        m_dragging = false;
    } else if (code == kMouseLeftDown) {
        // Once a drag has begun, further left-down events move the hot spot even if the pointer
        // has outrun it. Any other event code ends the drag.
        if (onHotspot || m_dragging) {
            m_dragging = true;
            MoveHotspot(float(p.x), float(p.y), 0.0f);
        } else {
            m_dragging = false;
        }
    } else {
        m_dragging = false;
    }
}

// Left wins if both arrows are set. Only the lowest bit is cleared, so an entry whose second bit
// is still set steps again on the next call. Other keys also reach SetValue, which snaps a dragged
// hot spot to its rounded step.
void CQuorlenSlider::OnKey(UINT, UINT, UINT) {
    int32_t v = GetValue();
    if (g_KeyTable[VK_LEFT] & 3) {
        g_KeyTable[VK_LEFT] &= static_cast<uint8_t>(~1u);
        --v;
    } else if (g_KeyTable[VK_RIGHT] & 3) {
        g_KeyTable[VK_RIGHT] &= static_cast<uint8_t>(~1u);
        ++v;
    }
    SetValue(v);
}

// OnMouseEvent updates the hot spot's hover state only while the pointer is over the slider, so
// leaving the slider has to be passed on here.
bool CQuorlenSlider::MouseLeave(int32_t keep) {
    const bool previous = CDrawable::MouseLeave(keep);
    m_hotspot.MouseLeave(keep);
    return previous;
}

// For type 3 the user data must be an array of CTextEntry that reaches index m_max. An empty range
// in type 2, a missing array or an index outside it gives empty text.
CString CQuorlenSlider::GetValueText() const {
    CString text;
    switch (m_textType) {
    case 1:
        text.Format("%d", GetValue());
        break;
    case 2: {
        int32_t low = 0, high = 0;
        GetRange(low, high);
        if (low != high) text.Format("%3.0f %%", double(float(GetValue()) / float(high - low) * 100.0f));
        break;
    }
    case 3: {
        const auto* entries = static_cast<const CTextEntry*>(GetUserData());
        const int32_t v = GetValue();
        // The owner's array holds entries 0 to max; anything else is not indexed.
        if (entries && v >= 0 && v <= m_max) text = entries[v].text;
        break;
    }
    default:
        break;
    }
    return text;
}

// Moves both alphas by twice the frame delta, clamped to 0 and 255, and stops when either reaches
// its end. With a delta of 16 the step is 32: a rising 0 reaches 224 after seven calls and 255
// after eight, while a falling 255 gets to 31 and then 0.
void CQuorlenSlider::StepFade() {
    const int32_t d = 2 * g_FrameClock.frameDelta;
    int32_t left = int32_t(m_leftColour >> 24);
    int32_t right = int32_t(m_rightColour >> 24);
    if (m_fade == 1 || m_fade == 2) {
        int32_t& rising = m_fade == 1 ? left : right;
        int32_t& falling = m_fade == 1 ? right : left;
        if (rising != 255) rising = rising + d > 255 ? 255 : rising + d;
        if (falling != 0) falling = falling - d < 0 ? 0 : falling - d;
        if (rising == 255 || falling == 0) m_fade = 0;
    }
    m_leftColour = (m_leftColour & 0x00ffffffu) | (uint32_t(left) << 24);
    m_rightColour = (m_rightColour & 0x00ffffffu) | (uint32_t(right) << 24);
}

void CQuorlenSlider::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    if (GetID() == -1 || !IsVisible()) return;
    CDrawable::Draw(dest, x, y, z);
    // The slider's own position counts like its parent's origin (it is 0 for loaded sliders).
    x += m_pos.x;
    y += m_pos.y;
    const int32_t W = m_size.x;
    const int32_t H = m_size.y;
    const int32_t s = Split();
    const int32_t prevDest = ryn_SetRenderDest(dest);
    const uint32_t prevBlend = ryn_SetBlendMode(RYN_BLEND_NORMAL);
    const uint32_t c = HasFocus() ? m_highlightColour : m_textColour;
    m_leftColour = WithAlpha(c, m_leftColour);
    m_rightColour = WithAlpha(c, m_rightColour);
    const uint32_t prevColour = ryn_SetConstantColor(c);
    // The clip rectangle limits the redraw region's drawing too: it is put back afterwards.
    RynRect prevRect{};
    ryn_GetClipRect_r(&prevRect);
    const int32_t prevClip = ryn_Set2dClippingMode(RYN_CLIP_RECT);
    // Each picture is cut at the hot spot: with s at 60 and W at 120, the left one shows in the
    // first 60 pixels and the right one in the rest. The right picture is aligned to the right
    // end, so it stands still while the cut moves.
    ryn_SetClipRect(x, y, x + s, y + H);
    m_leftBg.Draw(dest, x, y, z);
    ryn_SetClipRect(x + s, y, x + W, y + H);
    m_rightBg.Draw(dest, x + W - m_rightBg.GetWidth(), y, z);
    StepFade();
    if (m_textSide == 1 || m_textSide == 2) {
        // The text may run across the cut, so the clip widens to the whole slider.
        ryn_SetClipRect(x, y, x + W, y + H);
        const CString text = GetValueText();
        if (const CRynFont* font = GetFont(m_fontId)) {
            const int32_t ty = y + m_textOffsY + H / 2 - font->GetHeight() / 2;
            if (m_leftColour != 0) {
                ryn_SetConstantColor(m_leftColour);
                font->DrawText(dest, x + m_textOffsX, ty, text, RYN_TEXT_LEFT);
            }
            if (m_rightColour != 0) {
                ryn_SetConstantColor(m_rightColour);
                font->DrawText(dest, x + W - m_textOffsX, ty, text, RYN_TEXT_RIGHT);
            }
        }
    }
    ryn_SetClipRect_r(&prevRect);
    ryn_Set2dClippingMode(prevClip);
    Point3 hs;
    m_hotspot.GetSize(hs);
    const int32_t storedZ = m_hotX == -1.0f ? 0 : -1;
    // Drawn after the caller's clipping is back, so the slider's own rectangle does not cut the
    // hot spot.
    m_hotspot.Draw(dest, x + s - hs.x / 2, y + (H - hs.y) / 2, z + storedZ - hs.z / 2);
    ryn_SetConstantColor(prevColour);
    ryn_SetBlendMode(prevBlend);
    ryn_SetRenderDest(prevDest);
}
