#pragma once
// The base of everything shown on a screen: geometry, visual state, the flags that mouse
// routing sets, visibility, the dirty rectangle that feeds the redraw region, an optional
// content drawable, interface sounds and tooltips per state, and the per-frame update.
//
// Overloads: a class that overrides one form of SetSize, SetPosition, SetOffset or
// GetTooltipText adds `using CDrawable::<name>;` to keep the others visible. Draw has one
// virtual with the origin defaulting to (0, 0, 0).
#include <cstdint>

#include "CString.h"
#include "NamedObject.h"
#include "Window.h"

// A position, offset or size: x, y, z (width, height, depth).
struct Point3 {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    friend bool operator==(const Point3&, const Point3&) = default;
};

// Visual states.
inline constexpr int32_t kStateDisabled = 0;
inline constexpr int32_t kStateNormal = 1;
inline constexpr int32_t kStatePressed = 2;
inline constexpr int32_t kStateHover = 3;

// Mouse event codes handed to OnMouseEvent.
inline constexpr int32_t kMouseMove = 0;
inline constexpr int32_t kMouseLeftDown = 1;
inline constexpr int32_t kMouseLeftUp = -2;
inline constexpr int32_t kMouseRightDown = 2;
inline constexpr int32_t kMouseRightUp = -3;

// The number of redraw regions the screen list keeps.
inline constexpr int32_t kRedrawRegionCount = 1;
// The capacity of the interface sound list; sound ids are -1 (none) or below it.
inline constexpr int32_t kInterfaceSoundCount = 20;
// The tooltip id that stands for "no tooltip": the string table holds no such string.
inline constexpr int32_t kNoTooltip = 40000;

// The interface sound list registers how it plays a sound; while none is registered the
// list does not exist and drawables play nothing.
using InterfaceSoundPlayer = void (*)(int32_t soundId);
void SetInterfaceSoundPlayer(InterfaceSoundPlayer player);
InterfaceSoundPlayer GetInterfaceSoundPlayer();

class CDrawable : public CNamedObject {
public:
    CDrawable();
    ~CDrawable() override = default;
    CDrawable(const CDrawable&) = delete;
    CDrawable& operator=(const CDrawable&) = delete;

    CString GetClassName() const override;

    virtual bool Load(const char* file, int32_t section) = 0;
    virtual bool Save(const char* file) = 0;

    // Refuses null.
    virtual bool SetUserData(void* data);
    virtual void* GetUserData() const { return m_userData; }

    // The default visual reaction to a routed mouse event; `pt` is relative to the parent.
    virtual void OnMouseEvent(POINT pt, int32_t code);
    virtual void OnKey(UINT character, UINT repeat, UINT flags);
    virtual bool HitTest(POINT pt);
    virtual bool Contains(const Point3& p);

    virtual int32_t GetState() const { return m_state; }
    virtual bool SetState(int32_t state);
    virtual int32_t GetPrevState() const { return m_prevState; }

    virtual bool Enable(bool enable);
    virtual bool IsEnabled() const { return m_enabled; }

    // (0, 0, width, height).
    virtual void GetRect(RECT& rect) const;

    virtual void GetSize(Point3& size) const { size = m_size; }
    virtual int32_t GetWidth() const { return m_size.x; }
    virtual int32_t GetHeight() const { return m_size.y; }
    bool SetSize(int32_t width, int32_t height, int32_t depth) {
        return SetSize(Point3{width, height, depth});
    }
    bool SetSizeFromRect(const RECT& rect) { return SetSize(rect.right, rect.bottom, 0); }
    virtual bool SetSize(const Point3& size);
    bool SetWidth(int32_t width);
    bool SetHeight(int32_t height);

    virtual void GetPosition(Point3& pos) const { pos = m_pos; }
    // Stores x and y, keeps z.
    virtual bool SetPosition(int32_t x, int32_t y, int32_t z);
    // Stores all three.
    virtual bool SetPosition(const Point3& pos);
    int32_t GetX() const { return m_pos.x; }
    int32_t GetY() const { return m_pos.y; }
    int32_t GetZ() const { return m_pos.z; }

    bool SetOffset(int32_t x, int32_t y) { return SetOffset(Point3{x, y, 0}); }
    virtual bool SetOffset(const Point3& offset);
    void GetOffset(int32_t& x, int32_t& y) const {
        x = m_offset.x;
        y = m_offset.y;
    }
    void GetOffset(Point3& offset) const { offset = m_offset; }
    int32_t GetOffsetX() const { return m_offset.x; }
    int32_t GetOffsetY() const { return m_offset.y; }

    virtual int32_t GetID() const { return m_id; }
    // False for ids below -1.
    virtual bool SetID(int32_t id);

    // Draws into a render destination of the graphics library (-1 the back buffer) at the
    // origin; the base draws `content` inside the drawable.
    virtual void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0);
    // Adds the drawable's area (whole once after entering a screen, then its dirty
    // rectangle) to the graphics library's active clipper.
    virtual void AddToRedrawRegion(const Point3& origin);

    virtual bool MouseEnter(int32_t unused = 0);
    virtual bool MouseLeave(int32_t keep);
    virtual bool IsMouseOver() const { return m_mouseOver; }

    virtual bool ButtonDown(uint32_t mask);
    // buttons &= keep: -2 releases the left, -3 the right button, 0 both.
    virtual bool ButtonUp(int32_t keep);
    virtual uint32_t GetButtons() const { return m_buttons; }

    virtual void SetFocus() { m_focused = true; }
    virtual bool KillFocus() {
        m_focused = false;
        return true;
    }
    virtual bool HasFocus() const { return m_focused; }

    virtual bool IsVisible() const { return m_visible; }
    virtual bool SetVisible(bool visible);

    virtual bool IsDirty() const;
    virtual void Invalidate();
    virtual void SetDirtyRect(const RECT& rect);
    virtual void ClearDirty() { ValidateRect(nullptr); }
    // Shrinks the dirty rectangle by the four values of `rect`; null empties it.
    virtual void ValidateRect(const RECT* rect);
    virtual void GetDirtyRect(RECT& rect) const { rect = m_dirtyRect; }

    virtual bool IsDraggable() const { return m_draggable; }
    virtual bool SetDraggable(bool draggable);

    virtual void UserHook(int32_t /*arg*/) {}
    virtual void Update() {}
    virtual void ClearChanged() { m_changed = false; }

    // The string-table text of the tooltip of a state; empty outside 0..3 or for id -1.
    virtual void GetTooltipText(CString& out, int32_t stateIndex) const;
    void GetTooltipText(CString& out) const { GetTooltipText(out, GetState()); }
    // A negative index sets all four; 4 and above are refused.
    virtual bool SetTooltipId(int32_t index, int32_t id);
    virtual int32_t GetTooltipId(int32_t index) const;
    virtual int32_t GetCurrentTooltipId() const { return GetTooltipId(GetState()); }
    virtual bool IsTooltipChanged() const { return m_tooltipChanged; }
    virtual void SetTooltipChanged(bool changed) { m_tooltipChanged = changed; }

    // Restores every default.
    void Init();
    bool IsCaptured() const { return m_captured; }
    bool SetCaptured(bool captured);
    void SetChanged(bool changed) { m_changed = changed; }
    bool IsChanged() const { return m_changed; }
    int32_t GetFullRedrawCount() const { return m_fullRedrawCount; }
    void ResetRedrawCount() { m_fullRedrawCount = 0; }
    void SetLinked(CDrawable* linked) { m_linked = linked; }
    CDrawable* GetLinked() const { return m_linked; }
    // Stores the content (not owned) and centres it inside the drawable.
    bool SetContent(CDrawable* content);
    CDrawable* GetContent() const { return m_content; }
    void CentreContent();
    const Point3& GetContentOffset() const { return m_contentOffset; }
    uint8_t GetDragThreshold() const { return m_dragThreshold; }
    void SetDragThreshold(uint8_t pixels) { m_dragThreshold = pixels; }
    // Copies everything but changed, mouseOver, buttons, userData and tooltipChanged.
    void CopyFrom(const CDrawable& other);

    bool SetSound(int32_t stateIndex, int32_t soundId);
    int32_t GetSound(int32_t stateIndex) const;
    void PlaySound(int32_t stateIndex);
    void PlayStateSound() { PlaySound(m_state); }
    // "HSoundID" (hover) and "PSoundID" (pressed) of the section.
    void LoadSounds(const char* file, const char* section);
    // "ToolTip0".."ToolTip3" and "ToolTip" of the section.
    void LoadTooltips(const char* file, const char* section);

protected:
    int32_t m_state = kStateDisabled;
    int32_t m_prevState = kStateDisabled;
    bool m_changed = false;
    int32_t m_fullRedrawCount = 0;
    Point3 m_pos{0, 0, 10};
    Point3 m_offset{};
    Point3 m_size{};
    void* m_userData = nullptr;
    int32_t m_id = -1;
    uint8_t m_dragThreshold = 10;
    bool m_enabled = true;
    bool m_focused = false;
    bool m_mouseOver = false;
    uint32_t m_buttons = 0;
    bool m_visible = true;
    bool m_draggable = false;
    bool m_captured = false;
    RECT m_dirtyRect{0, 0, 0, 0};
    CDrawable* m_linked = nullptr;
    CDrawable* m_content = nullptr;
    Point3 m_contentOffset{};
    int32_t m_soundIds[4] = {-1, -1, -1, -1};
    int32_t m_tooltipIds[4] = {-1, -1, -1, -1};
    bool m_tooltipChanged = false;
};

// True for an empty rectangle (no width or no height).
inline bool IsRectEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
