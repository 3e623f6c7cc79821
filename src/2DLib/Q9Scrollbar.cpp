/*
 * Scrolls a list by a pixel offset, m_position, which runs from 0 to content minus page. Arrow
 * clicks and thumb drags are picked up in Update, wheel notches and clicks on the track arrive
 * through their own calls, and each of them changes that one offset. LayoutThumb turns the offset
 * into a thumb place, and Update does the reverse during a drag. The owner learns of movement
 * through PollPosition. Load must come before Setup, because the layout is computed from the sizes
 * of the loaded buttons.
 */
#include "2DLib/Q9Scrollbar.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"

CQ9Scrollbar::CQ9Scrollbar() {
    Init();
}

CString CQ9Scrollbar::GetClassName() const {
    return CString("CQ9Scrollbar");
}

void CQ9Scrollbar::Init() {
    CDrawable::Init();
    m_scrollable = false;
    m_content = m_track = m_position = m_page = m_step = m_polled = m_pageInSteps = 0;
    m_background = nullptr;
    m_backgroundNumber = -1;
    m_up.Init();
    m_down.Init();
    m_thumb.Init();
    m_wheelRect = RECT{0, 0, 0, 0};
    m_dirtyRect = RECT{0, 0, 0, 0};
}

// Reads the section named by the number, for example Q9SCROLLBAR3. It stops at the first part that
// fails, and the parts loaded before it stay loaded.
bool CQ9Scrollbar::Load(const char* file, int32_t section) {
    char name[32];
    std::snprintf(name, sizeof name, "Q9SCROLLBAR%u", static_cast<uint32_t>(section));
    const int32_t upId = g_IniCache.GetInt(name, "UpButtonID", 0, file);
    const int32_t downId = g_IniCache.GetInt(name, "DownButtonID", 0, file);
    const int32_t thumbId = g_IniCache.GetInt(name, "ScrollButtonID", 0, file);
    const std::string files = ini2d::Unquote(ini2d::GetString(name, "Files", "./scripts/default.ini", file));
    if (files.empty()) return false;
    if (!m_down.Load(files.c_str(), downId)) return false;
    if (!m_up.Load(files.c_str(), upId)) return false;
    if (!m_thumb.Load(files.c_str(), thumbId)) return false;
    m_backgroundNumber = g_IniCache.GetInt(name, "BackgroundTexID", 0, file);
    m_background = g_TextureList.FindTexture(m_backgroundNumber);
    return m_background != nullptr;
}

// Negative when the content is shorter than the page: content 100 on a page of 300 gives -200.
// Callers therefore check m_scrollable or clamp to 0.
int32_t CQ9Scrollbar::MaxPosition() const {
    return m_content - m_page;
}

void CQ9Scrollbar::MakeDirty() {
    m_dirtyRect = RECT{0, 0, m_size.x, m_size.y};
}

// Maps the offset onto the free length of the track. With a track of 200, a thumb of 20, a range
// of 400 and position 100, the thumb stands 100 / 400 of 180 = 45 pixels below the up button. The
// test for a zero range avoids a division by zero.
void CQ9Scrollbar::LayoutThumb() {
    const int32_t range = MaxPosition();
    const float f = m_position == 0 || range == 0 ? 0.0f : float(m_position) / float(range);
    const int32_t travel = m_track - m_thumb.GetHeight();
    const int32_t y = m_pos.y + m_up.GetHeight() + static_cast<int32_t>(float(travel) * f);
    m_thumb.CDrawable::SetPosition(m_thumb.GetX(), y, m_thumb.GetZ());
}

// Starts at the top again, with the polled value reset too, so the next PollPosition reports
// nothing until the bar moves. Content exactly as high as the page does not scroll.
void CQ9Scrollbar::Setup(const RECT& r, int32_t content, int32_t step, CScreen* screen) {
    m_position = 0;
    m_polled = 0;
    m_step = step;
    m_page = r.bottom - r.top;
    // A step of 0 would divide by zero; such a bar has no whole steps per page.
    m_pageInSteps = step != 0 ? m_page / step : 0;
    m_content = content;
    m_track = m_page - m_up.GetHeight() - m_down.GetHeight();
    m_scrollable = m_page < content;

    CScreen* s = screen ? screen : g_ScreenList.GetActiveScreen();
    if (s) {
        // Taken out before being added, so that a repeated Setup does not list the parts twice.
        s->RemoveChild(this);
        s->RemoveChild(&m_up);
        s->RemoveChild(&m_down);
        s->RemoveChild(&m_thumb);
        s->AddChild(this, 0, 0, 0);
        s->AddWheelTarget(this);
        s->AddChild(&m_up, 0, 0, 0);
        s->AddChild(&m_down, 0, 0, 0);
        s->AddChild(&m_thumb, 0, 0, 0);
    }

    const int32_t w = m_thumb.GetWidth();
    m_thumb.CDrawable::SetPosition(Point3{r.right - w, r.top + m_up.GetHeight(), 0});
    m_thumb.SetDraggable(true);
    m_thumb.SetDragThreshold(1);
    const int32_t uw = m_up.GetWidth();
    // Centres the arrow on the thumb's column: with right edge 500, arrow width 20 and thumb width
    // 16, the arrow starts at 482 and the thumb at 484, both centred on 492.
    m_up.CDrawable::SetPosition(Point3{r.right - uw + (uw - w) / 2, r.top, 0});
    const int32_t dw = m_down.GetWidth();
    m_down.CDrawable::SetPosition(Point3{r.right - dw + (dw - w) / 2, r.bottom - m_down.GetHeight(), 0});

    CDrawable::SetPosition(Point3{r.right - w, r.top, m_pos.z});
    CDrawable::SetSize(w, m_page, 0);
    m_thumb.SetTarget(m_track - m_thumb.GetHeight());
    m_wheelRect = r;
    SetVisible(true);
    // Needs the bar's new position set above, since the thumb is placed relative to m_pos.y.
    LayoutThumb();
    MakeDirty();
}

void CQ9Scrollbar::RemoveFromScreen() {
    CScreen* s = g_ScreenList.GetActiveScreen();
    if (!s) return;
    s->RemoveChild(&m_up);
    s->RemoveChild(&m_down);
    s->RemoveChild(&m_thumb);
    s->RemoveChild(this);
}

void CQ9Scrollbar::SetContentHeight(int32_t content) {
    m_content = content;
    m_scrollable = m_page < content;
    // Shrinking content pulls the offset back so the page stays filled: page 240, position 200 and
    // content 300 give 60, and content 100 gives 0.
    if (content < m_page + m_position) m_position = std::max(0, content - m_page);
    LayoutThumb();
    MakeDirty();
}

void CQ9Scrollbar::SetPosition(int32_t p) {
    // The upper bound comes first because it can be negative; the test for 0 then has the last
    // word.
    p = std::min(p, MaxPosition());
    if (p < 0) p = 0;
    if (p == m_position) return;
    m_position = p;
    LayoutThumb();
    MakeDirty();
}

// Expects an amount of 0 or more, as only the top end is bounded here; ScrollDown likewise bounds
// only the bottom.
void CQ9Scrollbar::ScrollUp(int32_t amount) {
    if (!m_scrollable || m_position == 0) return;
    m_position = std::max(0, m_position - amount);
    LayoutThumb();
    MakeDirty();
}

void CQ9Scrollbar::ScrollDown(int32_t amount) {
    if (!m_scrollable || m_position == MaxPosition()) return;
    m_position = std::min(MaxPosition(), m_position + amount);
    LayoutThumb();
    MakeDirty();
}

// Positive notches go up: 3 notches with a step of 20 move 60 pixels towards the top.
void CQ9Scrollbar::ScrollByNotches(int32_t notches) {
    if (notches > 0)
        ScrollUp(m_step * notches);
    else if (notches < 0)
        ScrollDown(m_step * -notches);
}

// Reports each change once by comparing with the value last handed out. A move that is undone
// between two polls goes unreported. The position is written even when the answer is false.
bool CQ9Scrollbar::PollPosition(int32_t& position) {
    position = m_position;
    if (m_polled == m_position) return false;
    m_polled = m_position;
    return true;
}

bool CQ9Scrollbar::IsBusy() {
    if (m_down.WasClicked()) return true;
    if (m_up.WasClicked()) return true;
    if (m_thumb.WasClicked() || m_thumb.IsCaptured()) return true;
    return GetState() == kStatePressed;
}

// The down arrow is tested first, so only it acts if both were clicked. The drag comes last and
// overrides an arrow's change.
void CQ9Scrollbar::Update() {
    if (m_down.WasClicked()) {
        if (m_scrollable && m_position < MaxPosition()) {
            m_position = std::min(MaxPosition(), m_position + m_step);
            MakeDirty();
        }
        LayoutThumb();
    } else if (m_up.WasClicked()) {
        if (m_scrollable && m_position > 0) {
            m_position = std::max(0, m_position - m_step);
            MakeDirty();
        }
        LayoutThumb();
    }
    if (m_thumb.IsCaptured()) {
        // The inverse of LayoutThumb: a thumb 45 pixels down a travel of 180 gives a quarter of
        // the range, 100 of 400. The thumb is not laid out again here, as its own place is the
        // source.
        const int32_t d = m_thumb.GetY() - m_pos.y - m_up.GetHeight();
        const int32_t travel = m_track - m_thumb.GetHeight();
        // A thumb as long as its track has nowhere to go: the list stays at its top.
        const float f = travel > 0 ? float(d) / float(travel) : 0.0f;
        m_position = static_cast<int32_t>(float(MaxPosition()) * f);
        MakeDirty();
    }
}

void CQ9Scrollbar::OnMouseEvent(POINT pt, int32_t code) {
    // Read before the base class handles the event, which may change the state. Only a left
    // release that found the bar in its hover state pages the list.
    const int32_t before = GetState();
    CDrawable::OnMouseEvent(pt, code);
    if (code != kMouseLeftUp || before != kStateHover) return;
    const int32_t ty = m_thumb.GetY();
    // A release above the thumb goes back one page and one below it goes forward one page, both
    // bounded; on the thumb itself the offset stays.
    if (pt.y < ty) {
        if (m_scrollable && m_position != 0) {
            m_position = std::max(0, m_position - m_page);
            LayoutThumb();
        }
    } else if (pt.y > ty + m_thumb.GetHeight()) {
        if (m_scrollable && m_position != MaxPosition()) {
            m_position = std::min(MaxPosition(), m_position + m_page);
            LayoutThumb();
        }
    }
    MakeDirty();
}

void CQ9Scrollbar::Draw(int32_t dest, int32_t x, int32_t y, int32_t) {
    const int32_t left = x + m_pos.x;
    const int32_t top = y + m_pos.y;
    const int32_t right = left + m_size.x;
    const int32_t bottom = top + m_size.y;
    if (!IsVisible()) return;
    const RynRect rect{left, top, right, bottom};
    if (!ryn_IsRectInClippingRegion(&rect)) return;
    // Looked up again each time: the texture list may have freed the picture since Load.
    m_background = g_TextureList.FindTexture(m_backgroundNumber);
    if (!m_background || m_background->texture == 0) return;
    RynTextureInfo info{};
    // A tile height of 0 would keep the loop below from ever advancing.
    if (!ryn_GetTextureInfo(m_background->texture, &info) || info.width <= 0 || info.height <= 0) return;
    const int32_t tw = info.width;
    const int32_t th = info.height;
    // Source, destination and colour are shared drawing state, so the old values are kept and put
    // back at the end.
    const int32_t prevSource = ryn_SetRenderSource(static_cast<int32_t>(m_background->texture));
    const int32_t prevDest = ryn_SetRenderDest(dest);
    const uint32_t prevColour = ryn_SetConstantColor(0xffffffff);
    const int32_t x0 = left + (m_size.x - tw) / 2;
    const int32_t downH = m_down.GetHeight();
    int32_t cy = top;
    // Whole tiles run from the top and stop short of the down button, and the remainder is a cut
    // tile. For a height of 240, a button of 20 and tiles of 64, tiles go at 0, 64 and 128, then a
    // strip of 28 at 192.
    while (cy < bottom - th - downH) {
        ryn_DrawBitmapRect(0, 0, x0, cy, tw, th);
        cy += th;
    }
    const int32_t rest = bottom - cy - downH;
    if (rest > 0) ryn_DrawBitmapRect(0, 0, x0, cy, tw, rest);
    ryn_SetRenderSource(prevSource);
    ryn_SetRenderDest(prevDest);
    ryn_SetConstantColor(prevColour);
}

bool CQ9Scrollbar::SetVisible(bool visible) {
    // Compared before the base class stores the new state; afterwards the two would already agree
    // and the parts would not follow.
    if (visible != IsVisible()) {
        m_up.SetVisible(visible);
        m_down.SetVisible(visible);
        m_thumb.SetVisible(visible);
        MakeDirty();
    }
    return CDrawable::SetVisible(visible);
}

// The track is painted first so that the buttons and the thumb lie over it.
void CQ9Scrollbar::DrawWithParts(int32_t dest, int32_t x, int32_t y, int32_t z) {
    Draw(dest, x, y, z);
    m_up.Draw(dest, x, y, z);
    m_down.Draw(dest, x, y, z);
    m_thumb.Draw(dest, x, y, z);
}
