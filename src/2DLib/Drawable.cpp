/*
 * Base behaviour of the screen controls: placement, state, sounds, tooltips and a pending redraw
 * rectangle. Mouse events and the enter, leave and button methods end in SetState, which remembers
 * the former state, triggers the state sound and marks the control dirty. AddToRedrawRegion later
 * turns that mark into a clip rectangle for the graphics library. Draw paints nothing itself but
 * passes the summed position on to the content object. Content and linked objects are plain
 * pointers that the code here never releases.
 */
#include "Drawable.h"

#include <cstdio>

#include "GraphicsBinding.h"
#include "IniCache.h"
#include "ScreenList.h"
#include "StringTable.h"

namespace {
// Shared by all controls; while it is null, PlaySound does nothing.
InterfaceSoundPlayer g_soundPlayer = nullptr;
}

void SetInterfaceSoundPlayer(InterfaceSoundPlayer player) {
    g_soundPlayer = player;
}

InterfaceSoundPlayer GetInterfaceSoundPlayer() {
    return g_soundPlayer;
}

CDrawable::CDrawable() : CNamedObject("CDrawable") {
    Init();
}

CString CDrawable::GetClassName() const {
    return CString("CDrawable");
}

void CDrawable::Init() {
    m_state = kStateDisabled;
    m_prevState = kStateDisabled;
    m_changed = false;
    m_fullRedrawCount = 0;
    m_pos = Point3{0, 0, 10};
    m_offset = Point3{};
    m_size = Point3{};
    m_userData = nullptr;
    m_dragThreshold = 10;
    m_enabled = true;
    m_focused = false;
    m_mouseOver = false;
    m_buttons = 0;
    m_visible = true;
    m_draggable = false;
    m_captured = false;
    m_dirtyRect = RECT{0, 0, 0, 0};
    m_linked = nullptr;
    m_content = nullptr;
    m_contentOffset = Point3{};
    for (int32_t i = 0; i < 4; ++i)
        m_soundIds[i] = -1;
    // Through the virtual table, so a derived class sees its own defaults applied.
    SetID(-1);
    SetTooltipId(-1, -1);
    SetTooltipChanged(false);
}

// Null is refused and leaves the stored pointer as it was, so this call cannot clear it.
bool CDrawable::SetUserData(void* data) {
    if (!data) return false;
    m_userData = data;
    return true;
}

// The point is not tested: the outcome rests on m_mouseOver, which MouseEnter and MouseLeave
// maintain. The wanted state starts as the current one, so an unlisted code changes nothing, nor
// does any event for an enabled, focused control without the mouse over it.
void CDrawable::OnMouseEvent(POINT /*pt*/, int32_t code) {
    int32_t wanted = m_state;
    if (m_mouseOver) {
        if (!m_enabled) {
            wanted = kStateDisabled;
        } else if (code == kMouseMove || code == kMouseLeftUp || code == kMouseRightUp) {
            wanted = kStateHover;
        } else if (code == kMouseLeftDown) {
            wanted = kStatePressed;
        } else if (code == kMouseRightDown) {
            wanted = kStateNormal;
        }
    } else if (!m_enabled) {
        wanted = kStateDisabled;
    } else if (!m_focused) {
        wanted = kStateNormal;
    }
    if (wanted != m_state) SetState(wanted);
}

void CDrawable::OnKey(UINT, UINT, UINT) {}

bool CDrawable::HitTest(POINT pt) {
    return Contains(Point3{pt.x, pt.y, 0});
}

// Differences are taken in 64 bits so that distant coordinates cannot overflow. Right and bottom
// are exclusive: at x 10 with width 20, 10 to 29 hit and 30 misses. A control of zero size is
// never hit.
bool CDrawable::Contains(const Point3& p) {
    if (!IsVisible()) return false;
    const int64_t dx = int64_t(p.x) - m_pos.x;
    const int64_t dy = int64_t(p.y) - m_pos.y;
    return dx >= 0 && dx < m_size.x && dy >= 0 && dy < m_size.y;
}

bool CDrawable::SetState(int32_t state) {
    if (state < kStateDisabled || state > kStateHover) return false;
    // Setting the same state again succeeds without a sound or a redraw.
    if (state == m_state) return true;
    const int32_t old = m_state;
    m_prevState = old;
    m_state = state;
    // Leaving the pressed state skips the state sound, so letting go of a button does not trigger
    // it.
    if (old != kStatePressed) PlayStateSound();
    RECT r;
    GetRect(r);
    SetDirtyRect(r);
    return true;
}

bool CDrawable::Enable(bool enable) {
    const bool previous = m_enabled;
    m_enabled = enable;
    // The state is tested apart from the flag because Init leaves the flag true but the state
    // disabled: a first Enable(true) moves to normal although the flag does not change. A hovered
    // or pressed control keeps its state when enabled again.
    if (enable && m_state == kStateDisabled)
        SetState(kStateNormal);
    else if (!enable && m_state != kStateDisabled)
        SetState(kStateDisabled);
    if (previous != enable) {
        g_ScreenList.MarkActiveMouseDirty();
        Invalidate();
    }
    return previous;
}

// In the control's own coordinates, starting at 0, 0; AddToRedrawRegion adds the position.
void CDrawable::GetRect(RECT& rect) const {
    rect = RECT{0, 0, m_size.x, m_size.y};
}

bool CDrawable::SetSize(const Point3& size) {
    m_size = size;
    return true;
}

bool CDrawable::SetWidth(int32_t width) {
    Point3 s;
    GetSize(s);
    s.x = width;
    return SetSize(s);
}

bool CDrawable::SetHeight(int32_t height) {
    Point3 s;
    GetSize(s);
    s.y = height;
    return SetSize(s);
}

// The depth is ignored and stays as it was; the Point3 overload replaces it.
bool CDrawable::SetPosition(int32_t x, int32_t y, int32_t /*z*/) {
    m_pos.x = x;
    m_pos.y = y;
    return true;
}

bool CDrawable::SetPosition(const Point3& pos) {
    m_pos = pos;
    return true;
}

bool CDrawable::SetOffset(const Point3& offset) {
    m_offset = offset;
    return true;
}

bool CDrawable::SetID(int32_t id) {
    if (id < -1) return false;
    m_id = id;
    return true;
}

// Offsets add up: an origin of 5, a position of 100 and a content offset of 15 draw the content at
// 120. m_offset takes no part.
void CDrawable::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    if (!IsVisible() || !m_content) return;
    m_content->Draw(dest, x + m_pos.x + m_contentOffset.x, y + m_pos.y + m_contentOffset.y,
                    z + m_pos.z + m_contentOffset.z);
}

void CDrawable::AddToRedrawRegion(const Point3& origin) {
    const int32_t left = origin.x + m_pos.x;
    const int32_t top = origin.y + m_pos.y;
    // The first kRedrawRegionCount calls after Init add the whole area, dirty or not; later calls
    // add only the dirty part.
    if (m_fullRedrawCount < kRedrawRegionCount) {
        const RynRect r{left, top, left + m_size.x, top + m_size.y};
        ryn_AddClipRect_r(&r);
        ++m_fullRedrawCount;
        return;
    }
    if (!IsDirty()) return;
    // The dirty rectangle is relative to the control, and its right and bottom are extended by
    // one: at left 100, a dirty span of 0 to 50 becomes 100 to 151.
    const RynRect r{left + m_dirtyRect.left, top + m_dirtyRect.top, left + m_dirtyRect.right + 1,
                    top + m_dirtyRect.bottom + 1};
    ryn_AddClipRect_r(&r);
}

bool CDrawable::MouseEnter(int32_t) {
    // Tested before the flag is set, so repeated calls while the mouse stays over the control do
    // not play this sound again.
    if (!m_mouseOver && m_enabled) PlaySound(kStateHover);
    m_mouseOver = true;
    SetState(kStateHover);
    return true;
}

bool CDrawable::MouseLeave(int32_t keep) {
    const bool previous = m_mouseOver;
    m_mouseOver = false;
    // A focused control keeps its hover look when the caller passes a nonzero keep.
    SetState(m_focused && keep != 0 ? kStateHover : kStateNormal);
    return previous;
}

// The mask is merged last, so both tests see the buttons held before this call, and a button
// already down neither sets the state nor plays the sound again.
bool CDrawable::ButtonDown(uint32_t mask) {
    if ((m_buttons & mask) == 0) SetState(kStatePressed);
    if (mask == 1 && (m_buttons & 1) == 0 && m_enabled) PlaySound(kStatePressed);
    m_buttons |= mask;
    return true;
}

// The argument is a mask of buttons that stay down: with 3 held, 2 leaves only bit 2, and 0
// releases all.
bool CDrawable::ButtonUp(int32_t keep) {
    m_buttons &= static_cast<uint32_t>(keep);
    SetState(m_mouseOver ? kStateHover : kStateNormal);
    return true;
}

bool CDrawable::SetVisible(bool visible) {
    const bool previous = m_visible;
    m_visible = visible;
    if (previous != visible) {
        Invalidate();
        m_changed = true;
        g_ScreenList.MarkActiveMouseDirty();
        // Hover, held buttons and focus are dropped on hiding, so the control does not come back
        // with stale input state.
        if (!visible) {
            MouseLeave(0);
            ButtonUp(0);
            KillFocus();
        }
    }
    return previous;
}

bool CDrawable::IsDirty() const {
    return !IsRectEmpty(m_dirtyRect);
}

void CDrawable::Invalidate() {
    SetDirtyRect(RECT{0, 0, m_size.x, m_size.y});
}

void CDrawable::SetDirtyRect(const RECT& rect) {
    m_dirtyRect = rect;
    // The same rectangle is passed along the links unchanged; links forming a circle would recurse
    // without end.
    if (m_linked) m_linked->SetDirtyRect(rect);
}

void CDrawable::ValidateRect(const RECT* rect) {
    // Null clears the whole mark, but only on this object; a linked one keeps its own.
    if (!rect) {
        m_dirtyRect = RECT{0, 0, 0, 0};
        return;
    }
    RECT& d = m_dirtyRect;
    d.left += rect->left;
    d.top += rect->top;
    d.right -= rect->right;
    d.bottom -= rect->bottom;
    if (d.left < 0 || d.top < 0 || d.right < 0 || d.bottom < 0) d = RECT{0, 0, 0, 0};
}

bool CDrawable::SetDraggable(bool draggable) {
    const bool previous = m_draggable;
    m_draggable = draggable;
    return previous;
}

void CDrawable::GetTooltipText(CString& out, int32_t stateIndex) const {
    out.Empty();
    const int32_t id = GetTooltipId(stateIndex);
    if (id == -1) return;
    LoadTableString(static_cast<uint32_t>(id), out);
}

// A negative index sets all four slots at once; 4 and above is refused.
bool CDrawable::SetTooltipId(int32_t index, int32_t id) {
    if (index >= 4) return false;
    if (index < 0) {
        for (int32_t& t : m_tooltipIds)
            t = id;
    } else {
        m_tooltipIds[index] = id;
    }
    return true;
}

int32_t CDrawable::GetTooltipId(int32_t index) const {
    return index >= 0 && index < 4 ? m_tooltipIds[index] : -1;
}

bool CDrawable::SetCaptured(bool captured) {
    const bool previous = m_captured;
    m_captured = captured;
    return previous;
}

bool CDrawable::SetContent(CDrawable* content) {
    m_content = content;
    CentreContent();
    return true;
}

// Content of width 40 in a control of width 100 is offset by 30; content as large or larger stays
// at 0 in that direction. SetSize does not repeat this, so a later size change leaves the offset
// as it was.
void CDrawable::CentreContent() {
    m_contentOffset = Point3{};
    if (!m_content) return;
    const int32_t cw = m_content->GetWidth();
    const int32_t ch = m_content->GetHeight();
    if (cw < m_size.x) m_contentOffset.x = (m_size.x - cw) / 2;
    if (ch < m_size.y) m_contentOffset.y = (m_size.y - ch) / 2;
}

// Fields are written directly, so no sound plays. Both objects then share the same content and
// linked pointers; the user data, held buttons and mouse-over flag are not copied.
void CDrawable::CopyFrom(const CDrawable& other) {
    m_draggable = other.m_draggable;
    m_captured = other.m_captured;
    m_enabled = other.m_enabled;
    m_focused = other.m_focused;
    m_visible = other.m_visible;
    m_dragThreshold = other.m_dragThreshold;
    m_dirtyRect = other.m_dirtyRect;
    m_id = other.m_id;
    m_state = other.m_state;
    m_prevState = other.m_prevState;
    m_fullRedrawCount = other.m_fullRedrawCount;
    m_content = other.m_content;
    m_contentOffset = other.m_contentOffset;
    m_linked = other.m_linked;
    m_pos = other.m_pos;
    m_offset = other.m_offset;
    m_size = other.m_size;
    for (int32_t i = 0; i < 4; ++i) {
        m_soundIds[i] = other.m_soundIds[i];
        m_tooltipIds[i] = other.m_tooltipIds[i];
    }
}

bool CDrawable::SetSound(int32_t stateIndex, int32_t soundId) {
    if (stateIndex < 0 || stateIndex > 3 || soundId < -1 || soundId >= kInterfaceSoundCount) return false;
    m_soundIds[stateIndex] = soundId;
    return true;
}

int32_t CDrawable::GetSound(int32_t stateIndex) const {
    return stateIndex >= 0 && stateIndex < 4 ? m_soundIds[stateIndex] : -1;
}

void CDrawable::PlaySound(int32_t stateIndex) {
    const int32_t id = GetSound(stateIndex);
    if (id != -1 && g_soundPlayer) g_soundPlayer(id);
}

// A missing key reads as -1 and so silences that sound, while an id out of range leaves the
// current one in place.
void CDrawable::LoadSounds(const char* file, const char* section) {
    const int32_t hover = g_IniCache.GetInt(section, "HSoundID", -1, file);
    if (hover >= -1 && hover < kInterfaceSoundCount) m_soundIds[kStateHover] = hover;
    const int32_t pressed = g_IniCache.GetInt(section, "PSoundID", -1, file);
    if (pressed >= -1 && pressed < kInterfaceSoundCount) m_soundIds[kStatePressed] = pressed;
}

void CDrawable::LoadTooltips(const char* file, const char* section) {
    int32_t remembered = -1;
    for (int32_t i = 0; i < 4; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "ToolTip%d", i);
        const int32_t id = g_IniCache.GetInt(section, key, -1, file);
        if (id == -1) {
            m_tooltipIds[i] = kNoTooltip;
            continue;
        }
        m_tooltipIds[i] = id;
        // The first id found is remembered, but slot 3 overrides it: with 5 in slot 0 and 9 in
        // slot 3, slots 1 and 2 are filled with 9.
        if (i == 3 || remembered == -1) remembered = id;
    }
    // The common key matters only when no slot has an id of its own; without either, all slots
    // stay at kNoTooltip.
    const int32_t common = g_IniCache.GetInt(section, "ToolTip", kNoTooltip, file);
    if (remembered == -1 && common == kNoTooltip) return;
    const int32_t fill = remembered != -1 ? remembered : common;
    for (int32_t& t : m_tooltipIds)
        if (t == -1 || t == kNoTooltip) t = fill;
}
