#pragma once
// A full screen or a dialog: a drawable holding child drawables at offsets inside it, which
// routes the mouse and the keyboard to them, shows tooltips, lets children be dragged and
// runs modally frame by frame on the screen list's stack. Loads itself from "SCREEN%d".
#include <cstdint>
#include <vector>

#include "CString.h"
#include "Drawable.h"

struct ScreenChild {
    CDrawable* child = nullptr; // not owned
    Point3 offset{};
};

// Tooltip layout bits.
inline constexpr uint32_t kTTFillBackground = 0x1;
inline constexpr uint32_t kTTBorder = 0x10;
inline constexpr uint32_t kTTAtMouse = 0x1000;

// What a drawable placed among a screen's wheel targets provides (the game's scroll bar).
class IWheelTarget {
public:
    virtual ~IWheelTarget() = default;
    // The area in display coordinates in which the wheel scrolls it.
    virtual void GetWheelRect(RECT& rect) = 0;
    // Scrolls by `notches` steps: positive up, negative down.
    virtual void ScrollByNotches(int32_t notches) = 0;
};

class CScreen : public CDrawable {
public:
    CScreen();
    ~CScreen() override;

    using CDrawable::Draw;

    CString GetClassName() const override;
    bool Load(const char* file, int32_t number) override;
    bool Save(const char* file) override;
    void OnMouseEvent(POINT pt, int32_t code) override;
    void OnKey(UINT character, UINT repeat, UINT flags) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void Update() override;
    void ClearChanged() override;

    virtual void Activate();
    virtual int32_t DoModal();
    virtual int32_t RunModal();
    virtual void Draw3D();
    virtual void Deactivate();
    // -2 in the base; a screen that stays open returns -1 until it has a result.
    virtual int32_t GetModalResult();
    virtual void DrawExtra(int32_t dest);
    void DrawTooltip(int32_t dest) { DrawTooltip(dest, Point3{}); }
    virtual void DrawTooltip(int32_t dest, const Point3& origin);
    // Display coordinates.
    virtual void OnLButtonDown(UINT flags, int32_t x, int32_t y);
    virtual void OnLButtonUp(UINT flags, int32_t x, int32_t y);
    virtual void OnRButtonDown(UINT flags, int32_t x, int32_t y);
    virtual void OnRButtonUp(UINT flags, int32_t x, int32_t y);
    virtual void OnMouseMove(UINT flags, int32_t x, int32_t y);
    virtual void OnMouseWheel(UINT flags, int16_t delta);
    virtual bool BeginDrag(CDrawable* child, POINT grab);
    virtual void EndDrag(CDrawable* child, POINT pt);
    virtual void ResetInput();
    virtual void ResetInputOnRemove();

    // Child table.
    int32_t InsertChildAt(int32_t index, CDrawable* child, const Point3& offset);
    int32_t AddChildAt(CDrawable* child, const Point3& offset);
    int32_t AddChild(CDrawable* child, int32_t x, int32_t y, int32_t z);
    int32_t AddChildEntry(const ScreenChild& entry);
    int32_t AddChild(CDrawable* child);
    int32_t InsertChild(int32_t index, CDrawable* child);
    void RemoveChild(CDrawable* child);
    int32_t FindChild(const CDrawable* child) const;
    int32_t FindChildFromEnd(const CDrawable* child) const;
    CDrawable* GetChild(int32_t index) const;
    int32_t GetChildCount() const { return m_childCount; }
    bool SetChildOffset(int32_t index, int32_t x, int32_t y, int32_t z);
    bool SetChildOffset(CDrawable* child, const Point3& offset);
    bool SetChildOffset(CDrawable* child, int32_t x, int32_t y, int32_t z);
    bool GetChildOffset(const CDrawable* child, Point3& offset) const;
    bool GetChildOffset(int32_t index, Point3& offset) const;
    CDrawable* MoveChildToTop(int32_t index);
    CDrawable* MoveChildToTop(CDrawable* child);
    int32_t ChildAtPoint(POINT pt);
    // The child whose tooltip the point shows: an enabled one, or a disabled one with a text.
    int32_t TooltipChildAtPoint(POINT pt);
    POINT ScreenToLocal(POINT pt) const;
    POINT ToChildCoords(int32_t index, POINT pt) const;
    // The drawable must also be an IWheelTarget (see above); others are refused.
    void AddWheelTarget(CDrawable* target);
    void SortChildren();
    void AddChildrenToRedraw();

    // Input and focus.
    void SetHoverChild(int32_t index, int32_t keep);
    int32_t GetHoverChild() const { return m_hoverIndex; }
    CDrawable* SetFocusChild(CDrawable* child);
    CDrawable* KillFocusChild();
    CDrawable* GetFocusChild() const { return GetChild(m_focusIndex); }
    int32_t GetFocusIndex() const { return m_focusIndex; }
    int32_t SetDragChild(int32_t index, const Point3& grab);
    int32_t GetDragIndex() const { return m_dragIndex; }
    int32_t GetUnderMouseIndex() const { return m_underMouseIndex; }
    bool IsDragging() const { return m_dragging; }
    POINT GetMousePos() const { return m_lastMouse; }
    void SetMousePos(POINT pt) { m_lastMouse = pt; }
    void MarkMouseDirty() { m_mouseDirty = true; }
    bool IsMouseDirty() const { return m_mouseDirty; }
    void OnKeyUp(UINT character, UINT repeat, UINT flags);

    // Tooltips.
    bool ShowTooltip(bool show);
    bool IsTooltipShown() const { return m_tooltipShown; }
    void EnableTooltips(bool enable);
    void LayoutTooltip();
    void InvalidateTooltip();
    void GetTooltipRect(RECT& rect) const;
    const CString& GetTooltipString() const { return m_tooltipText; }
    int32_t GetTooltipIndex() const { return m_tooltipIndex; }
    int32_t GetTooltipCountdown() const { return m_ttCountdown; }
    Point3 GetTooltipPos() const { return m_tooltipPos; }
    bool SetTooltipPos(const Point3& pos);
    bool SetTTPos(const Point3& pos);
    // The area of a child in display coordinates.
    void ChildArea(int32_t index, RECT& rect) const;
    // Where the screen's own drawing lies over its children (display coordinates).
    virtual void AreasDrawnOverChildren(std::vector<RECT>&) const {}
    Point3 GetTTPos() const { return m_ttPos; }
    void SetTTBgColour(uint32_t colour) { m_ttBgColour = colour; }
    void SetTTTextColour(uint32_t colour) { m_ttTextColour = colour; }
    void SetTTBorderColour(uint32_t colour) { m_ttBorderColour = colour; }
    void SetTTLayout(uint32_t layout) { m_ttLayout = layout; }
    void SetTTFont(int32_t font) { m_ttFont = font; }
    void SetTTDelay(int32_t delay) { m_ttDelay = delay; }
    uint32_t GetTTLayout() const { return m_ttLayout; }
    int32_t GetTTDelay() const { return m_ttDelay; }
    int32_t GetTTFont() const { return m_ttFont; }
    uint32_t GetTTBgColour() const { return m_ttBgColour; }
    uint32_t GetTTTextColour() const { return m_ttTextColour; }
    uint32_t GetTTBorderColour() const { return m_ttBorderColour; }
    void SetBGThemes(const char* themes) { m_bgThemes = themes; }
    void ReloadBGThemes(int32_t number);
    const CString& GetBGThemes() const { return m_bgThemes; }
    const CString& GetIniFile() const { return m_iniFile; }
    bool IsLeftDown() const { return m_leftDown; }
    bool IsRightDown() const { return m_rightDown; }

    // Defaults: no children, indices -1, flags clear, tooltip defaults, id -1.
    void Init();

protected:
    void RestartTooltipDelay();
    void StopTooltipDelay();
    void RequestTooltipHide();
    void InvalidateChildArea(int32_t index);

    std::vector<ScreenChild> m_children;
    POINT m_lastMouse{0, 0};
    CString m_iniFile;
    bool m_anyButtonDown = false;
    bool m_rightDown = false;
    bool m_leftDown = false;
    int32_t m_childCount = 0;
    int32_t m_focusIndex = -1;
    int32_t m_hoverIndex = -1;
    int32_t m_underMouseIndex = -1;
    int32_t m_tooltipIndex = -1;
    int32_t m_dragIndex = -1;
    CString m_tooltipText;
    Point3 m_ttPos{};
    Point3 m_tooltipPos{};
    int32_t m_tooltipWidth = 0;
    int32_t m_tooltipHeight = 0;
    uint8_t m_tooltipMargin = 0;
    uint32_t m_ttLayout = kTTFillBackground | kTTBorder | kTTAtMouse;
    int32_t m_ttFont = 0;
    uint32_t m_ttBgColour = 0xc8ffffff;
    uint32_t m_ttTextColour = 0xff000000;
    uint32_t m_ttBorderColour = 0xff000000;
    int32_t m_ttDelay = 250;
    int32_t m_ttCountdown = -1;
    bool m_tooltipShown = false;
    bool m_tooltipHide = false;
    bool m_tooltipsEnabled = true;
    bool m_dragging = false;
    POINT m_downPos{0, 0};
    Point3 m_dragGrab{};
    bool m_mouseDirty = false;
    CString m_bgThemes{"A"};
    std::vector<CDrawable*> m_wheelTargets;
    int32_t m_wheelAccumulator = 0;
};
