/*
 * Keeps an ordered table of borrowed drawables with their offsets and turns window input, frame
 * updates and redraws into calls on them. Table order is depth order: drawing runs from index 0 up
 * and hit tests from the end down, so the last entry lies on top. Five indices into the table
 * (focus, hover, under the pointer, tooltip, drag) are shared by input, tooltip and drawing code,
 * so a change of the table's order must shift or reset them. Activate loads textures and pushes
 * the screen on g_ScreenList, and Deactivate undoes both; input that arrives between them moves
 * the indices.
 */
#include "Screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "DisplaySetup.h"
#include "DoubleClick.h"
#include "FrameClock.h"
#include "GraphicsBinding.h"
#include "IniCache.h"
#include "RenderWindow.h"
#include "RynFont.h"
#include "ScreenList.h"
#include "TextureList.h"

namespace {

// Pointer searches of all screens share these one-entry caches; the pointer at the cached
// index is always checked, so a stale entry only costs the scan.
int32_t g_findCache = -1;
int32_t g_findFromEndCache = -1;

// Tooltip text, in the interface font the screen names; an unknown font measures and draws
// nothing.
int32_t TooltipTextWidth(int32_t font, const char* text) {
    const CRynFont* f = GetFont(font);
    return f ? f->GetTextWidth(text) : 0;
}

int32_t TooltipCellHeight(int32_t font) {
    const CRynFont* f = GetFont(font);
    // The handle is checked too, so a font without a memory font gives height 0, in line with the
    // width of 0 from GetTextWidth.
    return f && f->GetHandle() ? f->GetHeight() : 0;
}

void DrawTooltipText(int32_t dest, int32_t font, int32_t x, int32_t y, const char* text) {
    if (const CRynFont* f = GetFont(font)) f->DrawText(dest, x, y, text, RYN_TEXT_LEFT);
}

void AdjustIndexAfterInsert(int32_t& value, int32_t index) {
    // After an insert at 2, index 1 stays and 2 becomes 3. The value -1, meaning none, stays too,
    // because a valid insert index is at least 0.
    if (value >= index) ++value;
}

} // namespace

CScreen::CScreen() {
    Init();
}

CScreen::~CScreen() {
    // Children belong to their owners; only the table goes.
    m_children.clear();
    m_wheelTargets.clear();
}

CString CScreen::GetClassName() const {
    return CString("CScreen");
}

void CScreen::Init() {
    CDrawable::Init();
    m_children.clear();
    m_childCount = 0;
    m_focusIndex = m_hoverIndex = m_underMouseIndex = m_tooltipIndex = m_dragIndex = -1;
    m_anyButtonDown = m_rightDown = m_leftDown = false;
    m_dragging = false;
    m_mouseDirty = false;
    m_lastMouse = POINT{0, 0};
    m_downPos = POINT{0, 0};
    m_dragGrab = Point3{};
    m_iniFile.Empty();
    m_tooltipText.Empty();
    m_ttPos = Point3{};
    m_tooltipPos = Point3{};
    m_tooltipWidth = m_tooltipHeight = 0;
    m_tooltipMargin = 0;
    m_ttLayout = kTTFillBackground | kTTBorder | kTTAtMouse;
    m_ttFont = 0;
    m_ttBgColour = 0xc8ffffff;
    m_ttTextColour = 0xff000000;
    m_ttBorderColour = 0xff000000;
    m_ttDelay = 250;
    m_ttCountdown = -1;
    m_tooltipShown = false;
    m_tooltipHide = false;
    m_tooltipsEnabled = true;
    m_bgThemes = "A";
    m_wheelTargets.clear();
    m_wheelAccumulator = 0;
    SetID(-1);
}

bool CScreen::Load(const char* file, int32_t number) {
    // Held aside across Init and put back, so that a backdrop attached before Load is still there
    // to load its own number from the section. The child table is emptied by Init, so children
    // have to be added after Load.
    CDrawable* backdrop = m_content;
    Init();
    m_content = backdrop;
    if (number < 0) number = 0;
    const char* iniFile = ini2d::FileOrDefault(file ? file : "");
    char section[32];
    std::snprintf(section, sizeof section, "SCREEN%d", number);

    if (m_content) m_content->Load(iniFile, g_IniCache.GetInt(section, "Backdrop", 0, iniFile));

    char buffer[4096];
    g_IniCache.GetString(section, "Size", "800 600", buffer, sizeof buffer, iniFile);
    int32_t width = 1, height = 1;
    std::sscanf(buffer, "%i %i", &width, &height);
    SetSize(width, height, 1);

    const int32_t dw = GetDisplayWidth(), dh = GetDisplayHeight();
    // Centres the screen on the display: 800 by 600 on a display of 1024 by 768 gives 112 and 84.
    // A screen larger than the display gets a negative position and sticks out equally on both
    // sides.
    SetPosition(Point3{dw != width ? (dw - width) / 2 : 0, dh != height ? (dh - height) / 2 : 0, 800});

    // Kept for later calls: Activate and Deactivate find the textures by this file, and
    // ReloadBGThemes reads its section again. While it is empty, all three skip that work.
    m_iniFile = iniFile;
    g_IniCache.GetString(section, "BGThemes", "A", buffer, sizeof buffer, iniFile);
    m_bgThemes = buffer;

    g_IniCache.GetString(section, "TTPos", "0 0", buffer, sizeof buffer, iniFile);
    int32_t tx = 0, ty = 0;
    std::sscanf(buffer, "%i %i", &tx, &ty);
    // A place beyond the right or bottom edge is ignored, which leaves the 0 0 set by Init.
    if (tx <= width && ty <= height) m_ttPos = Point3{tx, ty, 0};

    m_ttLayout = static_cast<uint32_t>(g_IniCache.GetInt(section, "TTLayout", 0x1011, iniFile));
    m_ttBgColour = static_cast<uint32_t>(g_IniCache.GetInt(section, "TTBGCol", int32_t(0xc8ffffff), iniFile));
    m_ttTextColour = static_cast<uint32_t>(g_IniCache.GetInt(section, "TTCol", int32_t(0xff000000), iniFile));
    m_ttBorderColour =
        static_cast<uint32_t>(g_IniCache.GetInt(section, "TTBorderCol", int32_t(0xff000000), iniFile));
    m_ttFont = g_IniCache.GetInt(section, "TTFont", 0, iniFile);
    m_ttDelay = g_IniCache.GetInt(section, "TTDelay", 250, iniFile);

    SetVisible(true);
    SetID(number);
    ResetMouseClip();
    return true;
}

bool CScreen::Save(const char*) {
    return false;
}

void CScreen::OnMouseEvent(POINT, int32_t) {}

void CScreen::ReloadBGThemes(int32_t number) {
    if (m_iniFile.IsEmpty()) return;
    char section[32];
    std::snprintf(section, sizeof section, "SCREEN%d", number < 0 ? 0 : number);
    char buffer[4096];
    g_IniCache.GetString(section, "BGThemes", "A", buffer, sizeof buffer, m_iniFile);
    m_bgThemes = buffer;
}

// ---- child table ----

int32_t CScreen::InsertChildAt(int32_t index, CDrawable* child, const Point3& offset) {
    // An index equal to the count appends. A refused index returns the unchanged count, so the
    // caller can tell failure by comparing: with three children, success returns 4 and refusal 3.
    if (index < 0 || index > m_childCount) return m_childCount;
    if (child) {
        // The child may come from another screen with its state and pointer flags still set, so it
        // starts here as normal and not under the pointer.
        child->ResetRedrawCount();
        child->SetState(kStateNormal);
        child->MouseLeave(0);
    }
    // A null child is accepted and takes up a slot, which is why the loops over the table test the
    // pointer first.
    m_children.insert(m_children.begin() + index, ScreenChild{child, offset});
    m_children.shrink_to_fit();
    ++m_childCount;
    for (int32_t* i : {&m_focusIndex, &m_dragIndex, &m_tooltipIndex, &m_hoverIndex, &m_underMouseIndex})
        AdjustIndexAfterInsert(*i, index);
    // The new child may lie under a pointer that is standing still; the flag makes Update run a
    // mouse move to find out.
    m_mouseDirty = true;
    return m_childCount;
}

int32_t CScreen::AddChildAt(CDrawable* child, const Point3& offset) {
    return InsertChildAt(m_childCount, child, offset);
}

int32_t CScreen::AddChild(CDrawable* child, int32_t x, int32_t y, int32_t z) {
    return AddChildAt(child, Point3{x, y, z});
}

int32_t CScreen::AddChildEntry(const ScreenChild& entry) {
    return AddChildAt(entry.child, entry.offset);
}

int32_t CScreen::AddChild(CDrawable* child) {
    Point3 offset;
    if (child) child->GetOffset(offset);
    return AddChildAt(child, offset);
}

int32_t CScreen::InsertChild(int32_t index, CDrawable* child) {
    Point3 offset;
    if (child) child->GetOffset(offset);
    return InsertChildAt(index, child, offset);
}

void CScreen::RemoveChild(CDrawable* child) {
    const int32_t index = FindChild(child);
    if (index < 0 || !child) return;
    if (index == m_tooltipIndex && m_tooltipShown) ShowTooltip(false);

    child->ResetRedrawCount();
    child->SetState(kStateNormal);
    child->MouseLeave(0);
    // Done while the entry is still in the table, since the area is worked out from its offset.
    // After the erase nothing would tell which part of the display to repaint.
    if (child->IsVisible()) {
        child->Invalidate();
        InvalidateChildArea(index);
    }

    // From here on, the indices that name the child are released before the entry goes.
    // SetDragChild and SetHoverChild look the child up by its index, so they could not tell it to
    // let go once the slot held its successor.
    if (m_focusIndex == index) {
        child->KillFocus();
        m_focusIndex = -1;
    }
    if (m_dragIndex == index) SetDragChild(-1, Point3{});
    if (m_tooltipIndex == index) {
        if (m_tooltipShown) ShowTooltip(false);
        m_tooltipIndex = -1;
    }
    if (m_hoverIndex == index) SetHoverChild(-1, 0);
    if (m_underMouseIndex == index) {
        m_underMouseIndex = -1;
        m_mouseDirty = true;
    }
    // Entries above the gap move down by one: when child 2 leaves, index 4 becomes 3 and index 1
    // stays.
    for (int32_t* i : {&m_focusIndex, &m_dragIndex, &m_tooltipIndex, &m_hoverIndex, &m_underMouseIndex})
        if (*i > index) --*i;

    m_children.erase(m_children.begin() + index);
    --m_childCount;
    // The wheel list holds bare pointers, and the child's owner may destroy it once it is removed,
    // so OnMouseWheel must not find it here any more.
    m_wheelTargets.erase(std::remove(m_wheelTargets.begin(), m_wheelTargets.end(), child),
                         m_wheelTargets.end());
}

int32_t CScreen::FindChild(const CDrawable* child) const {
    // The cached index may come from a screen with more children, so its range is checked before
    // the entry is read.
    if (g_findCache >= 0 && g_findCache < m_childCount && m_children[g_findCache].child == child)
        return g_findCache;
    for (int32_t i = 0; i < m_childCount; ++i)
        if (m_children[i].child == child) return g_findCache = i;
    return -1;
}

int32_t CScreen::FindChildFromEnd(const CDrawable* child) const {
    if (g_findFromEndCache >= 0 && g_findFromEndCache < m_childCount &&
        m_children[g_findFromEndCache].child == child)
        return g_findFromEndCache;
    for (int32_t i = m_childCount - 1; i >= 0; --i)
        if (m_children[i].child == child) return g_findFromEndCache = i;
    return -1;
}

CDrawable* CScreen::GetChild(int32_t index) const {
    return index >= 0 && index < m_childCount ? m_children[index].child : nullptr;
}

bool CScreen::SetChildOffset(int32_t index, int32_t x, int32_t y, int32_t z) {
    if (index < 0 || index >= m_childCount) return false;
    CDrawable* child = m_children[index].child;
    if (!child) return true;
    // Invalidated before the offset changes, so that the place the child leaves is repainted as
    // well.
    InvalidateChildArea(index);
    child->Invalidate();
    m_children[index].offset = Point3{x, y, z};
    return true;
}

bool CScreen::SetChildOffset(CDrawable* child, const Point3& offset) {
    return SetChildOffset(FindChild(child), offset.x, offset.y, offset.z);
}

bool CScreen::SetChildOffset(CDrawable* child, int32_t x, int32_t y, int32_t z) {
    return SetChildOffset(FindChild(child), x, y, z);
}

bool CScreen::GetChildOffset(const CDrawable* child, Point3& offset) const {
    return GetChildOffset(FindChild(child), offset);
}

bool CScreen::GetChildOffset(int32_t index, Point3& offset) const {
    if (index < 0 || index >= m_childCount) return false;
    offset = m_children[index].offset;
    return true;
}

CDrawable* CScreen::MoveChildToTop(int32_t index) {
    if (index < 0 || index >= m_childCount) return nullptr;
    const int32_t last = m_childCount - 1;
    if (index != last) {
        // The two entries trade places and the others stay put: moving index 1 of A B C D to the
        // top gives A D C B. Indices naming either entry are exchanged with them, so focus, hover
        // and drag stay with the same children.
        std::swap(m_children[index], m_children[last]);
        for (int32_t* i : {&m_focusIndex, &m_dragIndex, &m_tooltipIndex, &m_hoverIndex, &m_underMouseIndex}) {
            if (*i == index)
                *i = last;
            else if (*i == last)
                *i = index;
        }
    }
    return m_children[last].child;
}

CDrawable* CScreen::MoveChildToTop(CDrawable* child) {
    return MoveChildToTop(FindChildFromEnd(child));
}

int32_t CScreen::ChildAtPoint(POINT pt) {
    const POINT local = ScreenToLocal(pt);
    // Searched from the top down, so the uppermost child wins. A disabled child is passed over and
    // the pointer reaches what lies under it.
    for (int32_t i = m_childCount - 1; i >= 0; --i) {
        CDrawable* child = m_children[i].child;
        if (child && child->IsEnabled() && child->HitTest(ToChildCoords(i, local))) return i;
    }
    return -1;
}

POINT CScreen::ScreenToLocal(POINT pt) const {
    return POINT{pt.x - m_pos.x, pt.y - m_pos.y};
}

POINT CScreen::ToChildCoords(int32_t index, POINT pt) const {
    if (index < 0 || index >= m_childCount) return pt;
    // With the screen at 112, 84 a pointer at 300, 200 is 188, 116 in the screen, and for a child
    // at offset 100, 50 it becomes 88, 66. An index outside the table returns the point unchanged.
    return POINT{pt.x - m_children[index].offset.x, pt.y - m_children[index].offset.y};
}

void CScreen::AddWheelTarget(CDrawable* target) {
    // The cast admits just those drawables that also implement IWheelTarget, and a target already
    // listed is not entered twice, so its place in the search order stays.
    if (!target || !dynamic_cast<IWheelTarget*>(target)) return;
    if (std::find(m_wheelTargets.begin(), m_wheelTargets.end(), target) == m_wheelTargets.end())
        m_wheelTargets.push_back(target);
}

void CScreen::SortChildren() {
    // Runs of entries whose rectangles overlap their predecessor, each ordered top to bottom
    // when they stand side by side.
    auto overlaps = [](const ScreenChild& a, const ScreenChild& b) {
        if (!a.child || !b.child) return false;
        // The comparisons are strict, so rectangles that merely touch do not overlap: one at x 0
        // with width 10 and one at x 10 fall into separate runs. Sizes are placed at the table
        // offsets; the child's own position plays no part.
        return a.offset.x < b.offset.x + b.child->GetWidth() &&
               b.offset.x < a.offset.x + a.child->GetWidth() &&
               a.offset.y < b.offset.y + b.child->GetHeight() &&
               b.offset.y < a.offset.y + a.child->GetHeight();
    };
    int32_t start = 0;
    while (start < m_childCount) {
        int32_t end = start + 1;
        bool xDiffers = false;
        while (end < m_childCount && overlaps(m_children[end - 1], m_children[end])) {
            xDiffers |= m_children[end].offset.x != m_children[start].offset.x;
            ++end;
        }
        // A run whose entries share one x is left in its order. Otherwise the stable sort orders
        // it by y and keeps entries of equal y as they were, so their depth among themselves does
        // not change.
        if (xDiffers)
            std::stable_sort(
                m_children.begin() + start, m_children.begin() + end,
                [](const ScreenChild& a, const ScreenChild& b) { return a.offset.y < b.offset.y; });
        start = end;
    }
    // The sort does not carry the five indices along, so they are reset instead of being left to
    // name other children.
    ResetInput();
}

void CScreen::AddChildrenToRedraw() {
    g_ScreenList.AddToRedraw(Point3{}, this);
    for (int32_t i = 0; i < m_childCount; ++i) {
        CDrawable* child = m_children[i].child;
        // A hidden child is still passed on while it is marked as changed, so that hiding it gets
        // into the redraw too.
        if (!child || !(child->IsVisible() || child->IsChanged())) continue;
        if (i == m_dragIndex) child->Invalidate();
        const Point3& o = m_children[i].offset;
        g_ScreenList.AddToRedraw(Point3{m_pos.x + o.x, m_pos.y + o.y, m_pos.z + o.z}, child);
    }
}

void CScreen::ChildArea(int32_t index, RECT& rect) const {
    rect = RECT{0, 0, 0, 0};
    CDrawable* child = GetChild(index);
    if (!child) return;
    const Point3& o = m_children[index].offset;
    // Three parts add up: the screen's position, the table offset and the child's own position,
    // which dragging changes. For 112, 100 and 20 the left edge is 232. A missing child gives an
    // empty rectangle.
    const int32_t left = m_pos.x + o.x + child->GetX();
    const int32_t top = m_pos.y + o.y + child->GetY();
    rect = RECT{left, top, left + child->GetWidth(), top + child->GetHeight()};
}

void CScreen::InvalidateChildArea(int32_t index) {
    RECT r;
    ChildArea(index, r);
    g_ScreenList.InvalidateRect(r);
}

// ---- drawing and update ----

void CScreen::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    CDrawable::Draw(dest, x, y, z);
    if (IsVisible()) {
        const int32_t previous = ryn_SetRenderDest(dest);
        const Point3 p{x + m_pos.x, y + m_pos.y, z + m_pos.z};
        for (int32_t i = 0; i < m_childCount; ++i) {
            CDrawable* child = m_children[i].child;
            // The dragged child is left out here and drawn after the loop, so it shows above the
            // others without changing its place in the table.
            if (!child || i == m_dragIndex) continue;
            const Point3& o = m_children[i].offset;
            child->Draw(dest, p.x + o.x, p.y + o.y, p.z + o.z);
            // A child may leave the clip rectangle narrowed; in this mode it is opened to the
            // whole display again for the next one.
            if (g_DisplaySettings.forceRedraw) ryn_SetClipRect(0, 0, GetDisplayWidth(), GetDisplayHeight());
            child->ClearDirty();
        }
        if (CDrawable* dragged = GetChild(m_dragIndex)) {
            const Point3& o = m_children[m_dragIndex].offset;
            dragged->Draw(dest, p.x + o.x, p.y + o.y, p.z + o.z);
        }
        ryn_SetRenderDest(previous);
    }
    ClearDirty();
}

void CScreen::Update() {
    // A child's update may change the table; the count is read again each time.
    for (int32_t i = 0; i < m_childCount; ++i) {
        CDrawable* child = m_children[i].child;
        if (child && child->IsVisible()) child->Update();
    }
    // A hide asked for by input is carried out before the countdown runs. A running countdown
    // starts over, so the tooltip does not come straight back, while a stopped one stays at -1.
    if (m_tooltipHide) {
        if (m_ttCountdown != -1) m_ttCountdown = m_ttDelay;
        ShowTooltip(false);
    }
    if (m_tooltipsEnabled && m_ttCountdown != -1) {
        // With a delay of 250 and a frameDelta of 16, the count reaches -6 on the sixteenth frame
        // and the tooltip is tried. The delay is then set again, so if ShowTooltip finds nothing
        // to say, the next try comes after another full delay.
        m_ttCountdown -= g_FrameClock.frameDelta;
        if (m_ttCountdown < 0 && !m_tooltipShown && !m_leftDown && !m_rightDown) {
            m_ttCountdown = m_ttDelay;
            ShowTooltip(true);
        }
    }
    if (m_tooltipShown) {
        CDrawable* child = GetChild(m_tooltipIndex);
        if (child && child->IsTooltipChanged()) {
            // Hidden and shown again so that the box is measured for the new text, with the old
            // and the new area both invalidated.
            ShowTooltip(false);
            ShowTooltip(true);
            child->SetTooltipChanged(false);
        }
    }
    if (m_mouseDirty) {
        const UINT flags = m_leftDown ? MK_LBUTTON : (m_rightDown ? MK_RBUTTON : 0);
        // Replays a move at the present position after the table or the input state changed, so
        // that the hover follows without the pointer moving. An unchanged position does not
        // restart the tooltip delay.
        OnMouseMove(flags, g_MousePos.x, g_MousePos.y);
        m_mouseDirty = false;
    }
}

void CScreen::ClearChanged() {
    for (int32_t i = 0; i < m_childCount; ++i) {
        CDrawable* child = m_children[i].child;
        if (child && (child->IsVisible() || child->IsChanged())) child->ClearChanged();
    }
    m_changed = false;
}

// ---- lifecycle ----

void CScreen::Activate() {
    // Deactivate unloads by the same file and number, so neither should change while the screen is
    // active.
    if (!m_iniFile.IsEmpty()) g_TextureList.Load(m_iniFile, m_id);
    g_ScreenList.PushScreen(this);
    for (int32_t i = 0; i < m_childCount; ++i) {
        CDrawable* child = m_children[i].child;
        if (!child) continue;
        // Children may still carry the state and pointer flags of the last time the screen was
        // shown. They are cleared here, before the indices, because the indices are set to -1
        // without a call to the children.
        child->SetState(kStateNormal);
        if (child->IsMouseOver()) child->MouseLeave(0);
    }
    m_anyButtonDown = m_leftDown = m_rightDown = false;
    m_focusIndex = m_hoverIndex = m_underMouseIndex = m_tooltipIndex = m_dragIndex = -1;
    m_dragging = false;
    m_ttCountdown = -1;
    m_mouseDirty = true;
}

int32_t CScreen::DoModal() {
    Activate();
    const int32_t result = RunModal();
    Deactivate();
    return result;
}

int32_t CScreen::RunModal() {
    int32_t result;
    do {
        // The value -1 means keep going; the first other result ends the loop and is what DoModal
        // returns after Deactivate.
        result = g_ScreenList.Frame();
    } while (result == -1);
    return result;
}

void CScreen::Draw3D() {
    ryn_SetZoomFactor(600.0f, 600.0f, 1.0f);
    ryn_ClearBuffer(RYN_CLEAR_DEPTH, 0, 1.0f);
    ryn_Begin3D();
    ryn_DrawScene(0);
    ryn_Finish3D();
}

void CScreen::Deactivate() {
    g_ScreenList.RemoveScreen(this);
    if (!m_iniFile.IsEmpty()) g_TextureList.Unload(m_iniFile, m_id);
}

int32_t CScreen::GetModalResult() {
    return -2;
}

void CScreen::DrawExtra(int32_t) {}

void CScreen::ResetInput() {
    // Comes before the indices are cleared, since the hovered child is found through m_hoverIndex
    // and would otherwise not hear that the pointer left.
    SetHoverChild(-1, 0);
    ShowTooltip(false);
    m_focusIndex = m_hoverIndex = m_underMouseIndex = m_tooltipIndex = m_dragIndex = -1;
    m_anyButtonDown = m_leftDown = m_rightDown = false;
    m_dragging = false;
    m_mouseDirty = true;
}

void CScreen::ResetInputOnRemove() {
    ResetInput();
}

// ---- input ----

void CScreen::RestartTooltipDelay() {
    m_ttCountdown = m_ttDelay;
}

void CScreen::StopTooltipDelay() {
    m_ttCountdown = -1;
}

void CScreen::RequestTooltipHide() {
    // Sets a mark that Update acts on later. Until then DrawTooltip draws nothing, and a
    // ShowTooltip(true) is turned into a hide.
    if (m_tooltipShown) m_tooltipHide = true;
}

void CScreen::SetHoverChild(int32_t index, int32_t keep) {
    // Same child as before: keep 0 enters it again if it had been left, and another value makes it
    // leave while m_hoverIndex stays. OnMouseMove uses the second case when a button is held and
    // the pointer slides off the child, so that the child can be entered again on return.
    if (index == m_hoverIndex) {
        CDrawable* child = GetChild(index);
        if (!child) return;
        if (keep == 0) {
            if (!child->IsMouseOver()) child->MouseEnter(0);
        } else {
            child->MouseLeave(keep);
        }
        return;
    }
    if (CDrawable* old = GetChild(m_hoverIndex); old && old->IsMouseOver()) old->MouseLeave(keep);
    CDrawable* child = GetChild(index);
    if (child && child->IsEnabled()) {
        if (!child->IsMouseOver()) {
            // A child can refuse the pointer by returning false, and then no child is hovered,
            // just as for a disabled child or index -1.
            if (child->MouseEnter(0)) {
                m_hoverIndex = index;
                return;
            }
        } else {
            return;
        }
    }
    m_hoverIndex = -1;
}

CDrawable* CScreen::SetFocusChild(CDrawable* child) {
    CDrawable* previous = GetChild(m_focusIndex);
    // A null child, or one that is not in the table, gives -1 and so clears the focus. The
    // previous child is told to let go before the index changes, and is returned to the caller.
    const int32_t index = child ? FindChild(child) : -1;
    if (previous && previous != child) previous->KillFocus();
    m_focusIndex = index;
    if (CDrawable* focus = GetChild(index)) focus->SetFocus();
    return previous;
}

CDrawable* CScreen::KillFocusChild() {
    CDrawable* previous = GetChild(m_focusIndex);
    if (previous) previous->KillFocus();
    m_focusIndex = -1;
    return previous;
}

int32_t CScreen::SetDragChild(int32_t index, const Point3& grab) {
    CDrawable* child = GetChild(index);
    if (child) {
        // A child that cannot be dragged changes nothing, and a drag already running goes on.
        if (!child->IsDraggable()) return m_dragIndex;
        child->Invalidate();
        InvalidateChildArea(index);
        const Point3& o = m_children[index].offset;
        // The distance from the child's corner to the point where it was gripped. With offset 100,
        // own x 20 and a grip at 130 it is 10; when the pointer reaches 180, OnMouseMove sets x to
        // 180 - 100 - 10 = 70, so the child has moved by 50 like the pointer.
        m_dragGrab = Point3{grab.x - o.x - child->GetX(), grab.y - o.y - child->GetY(), 0};
        if (CDrawable* old = GetChild(m_dragIndex); old && old != child) old->SetCaptured(false);
        // The focus index goes along with the drag, because OnMouseMove ends a drag when no child
        // has the focus.
        m_dragIndex = m_focusIndex = index;
        m_dragging = true;
        child->SetCaptured(true);
        child->Invalidate();
        return index;
    }
    if (CDrawable* old = GetChild(m_dragIndex)) {
        old->Invalidate();
        InvalidateChildArea(m_dragIndex);
        old->SetCaptured(false);
    }
    m_dragIndex = -1;
    m_dragging = false;
    return -1;
}

bool CScreen::BeginDrag(CDrawable* child, POINT grab) {
    SetDragChild(FindChild(child), Point3{grab.x, grab.y, 0});
    return true;
}

void CScreen::EndDrag(CDrawable*, POINT) {
    SetDragChild(-1, Point3{});
}

void CScreen::OnLButtonDown(UINT, int32_t x, int32_t y) {
    NoteButtonPress(g_FrameClock.frameTime);
    const POINT local = ScreenToLocal(POINT{x, y});
    StopTooltipDelay();
    RequestTooltipHide();
    // The drag threshold is measured from this point, and BeginDrag uses it as the grip.
    m_downPos = POINT{x, y};
    m_leftDown = m_anyButtonDown = true;
    if (m_dragIndex != -1) EndDrag(GetChild(m_dragIndex), POINT{x, y});
    CDrawable* hover = GetChild(m_hoverIndex);
    if (hover && hover->IsEnabled()) {
        // Copied because the calls into the child can change the table or the hover before the
        // event's coordinates are worked out.
        const int32_t index = m_hoverIndex;
        SetFocusChild(hover);
        hover->ButtonDown(1);
        hover->OnMouseEvent(ToChildCoords(index, local), kMouseLeftDown);
    } else if (!hover) {
        // A press on empty ground takes the focus away; a press while the hovered child is
        // disabled leaves it where it is.
        KillFocusChild();
    }
    OnMouseEvent(POINT{x, y}, kMouseLeftDown);
}

void CScreen::OnRButtonDown(UINT, int32_t x, int32_t y) {
    const POINT local = ScreenToLocal(POINT{x, y});
    StopTooltipDelay();
    RequestTooltipHide();
    m_rightDown = m_anyButtonDown = true;
    if (m_dragIndex != -1) EndDrag(GetChild(m_dragIndex), POINT{x, y});
    CDrawable* hover = GetChild(m_hoverIndex);
    if (hover && hover->IsEnabled()) {
        const int32_t index = m_hoverIndex;
        SetFocusChild(hover);
        hover->ButtonDown(2);
        hover->OnMouseEvent(ToChildCoords(index, local), kMouseRightDown);
    } else if (!hover) {
        KillFocusChild();
    }
    OnMouseEvent(POINT{x, y}, kMouseRightDown);
}

void CScreen::OnLButtonUp(UINT, int32_t x, int32_t y) {
    const POINT local = ScreenToLocal(POINT{x, y});
    RestartTooltipDelay();
    RequestTooltipHide();
    m_leftDown = m_anyButtonDown = false;
    OnMouseEvent(POINT{x, y}, kMouseLeftUp);
    // While the button was held, the hover stayed with the pressed child. Now it catches up with
    // the child under the pointer.
    if (m_underMouseIndex != m_hoverIndex) SetHoverChild(m_underMouseIndex, 0);
    CDrawable* focus = GetChild(m_focusIndex);
    CDrawable* hover = GetChild(m_hoverIndex);
    if (!focus && hover && hover->IsEnabled()) {
        hover->ButtonUp(-2);
        hover->OnMouseEvent(ToChildCoords(m_hoverIndex, local), kMouseLeftUp);
    } else if (focus) {
        // The child that took the focus on the press gets the release, even when the pointer has
        // left it, so that it can end its pressed state. The hovered child gets it when nothing
        // has the focus.
        focus->ButtonUp(-2);
        focus->OnMouseEvent(ToChildCoords(m_focusIndex, local), kMouseLeftUp);
    }
    // Looked up after the calls above, since a child's handler may have ended the drag.
    if (CDrawable* dragged = GetChild(m_dragIndex)) {
        dragged->ButtonUp(-2);
        dragged->OnMouseEvent(ToChildCoords(m_dragIndex, local), kMouseLeftUp);
        EndDrag(dragged, POINT{x, y});
    }
}

void CScreen::OnRButtonUp(UINT, int32_t x, int32_t y) {
    const POINT local = ScreenToLocal(POINT{x, y});
    RestartTooltipDelay();
    RequestTooltipHide();
    m_rightDown = m_anyButtonDown = false;
    if (CDrawable* dragged = GetChild(m_dragIndex)) {
        // During a drag the release goes to the dragged child alone, and focus and hover are not
        // asked.
        dragged->OnMouseEvent(ToChildCoords(m_dragIndex, local), kMouseRightUp);
        dragged->ButtonUp(-3);
        EndDrag(dragged, POINT{x, y});
    } else {
        if (m_underMouseIndex != m_hoverIndex) SetHoverChild(m_underMouseIndex, 0);
        CDrawable* focus = GetChild(m_focusIndex);
        CDrawable* hover = GetChild(m_hoverIndex);
        if (!focus && hover && hover->IsEnabled()) {
            hover->ButtonUp(-3);
            hover->OnMouseEvent(ToChildCoords(m_hoverIndex, local), kMouseRightUp);
        } else if (focus) {
            focus->ButtonUp(-3);
            focus->OnMouseEvent(ToChildCoords(m_focusIndex, local), kMouseRightUp);
        }
    }
    OnMouseEvent(POINT{x, y}, kMouseRightUp);
    // Ends a drag that one of the handlers above may have started during the release; with no drag
    // running it does nothing but set the index to -1 again.
    EndDrag(nullptr, POINT{x, y});
}

void CScreen::OnMouseMove(UINT flags, int32_t x, int32_t y) {
    const POINT local = ScreenToLocal(POINT{x, y});
    // Update replays moves at an unchanged position, and those must not restart the delay or hide
    // the tooltip.
    if (x != m_lastMouse.x || y != m_lastMouse.y) {
        RestartTooltipDelay();
        RequestTooltipHide();
    }
    m_lastMouse = POINT{x, y};
    m_underMouseIndex = ChildAtPoint(m_lastMouse);

    const bool held = m_leftDown || m_rightDown;
    if (!held) {
        if (m_underMouseIndex != m_hoverIndex) SetHoverChild(m_underMouseIndex, 0);
    } else if (m_underMouseIndex != m_hoverIndex) {
        // While a button is held, the hover does not pass to another child. The pressed one is
        // told that the pointer left it, but it keeps its place for the release.
        SetHoverChild(m_hoverIndex, -1);
    } else {
        SetHoverChild(m_hoverIndex, 0);
    }

    // A move with a button held is reported with the code of that button's press, the left one
    // taking precedence; kMouseMove means that no button is down.
    const int32_t code = m_leftDown ? kMouseLeftDown : (m_rightDown ? kMouseRightDown : kMouseMove);
    if (CDrawable* hover = GetChild(m_hoverIndex))
        hover->OnMouseEvent(ToChildCoords(m_hoverIndex, local), code);

    CDrawable* focus = GetChild(m_focusIndex);
    if (!focus) {
        if (m_dragIndex != -1) EndDrag(GetChild(m_dragIndex), POINT{x, y});
    } else if (m_dragIndex == -1) {
        // The distance must exceed the threshold on one axis: with threshold 4 and a press at x
        // 100, 104 does not start a drag and 105 does. The grip is the point of the press, not the
        // present one, so the child catches up with the whole way moved.
        const int32_t threshold = focus->GetDragThreshold();
        if (m_leftDown && (std::abs(x - m_downPos.x) > threshold || std::abs(y - m_downPos.y) > threshold))
            BeginDrag(focus, m_downPos);
        focus->OnMouseEvent(ToChildCoords(m_focusIndex, local), code);
    }

    // Looked up anew, so a drag begun a few lines above already moves the child in this same
    // event.
    if (CDrawable* dragged = GetChild(m_dragIndex)) {
        dragged->Invalidate();
        // The area is invalidated before SetPosition, while it still describes the place the child
        // is about to leave.
        InvalidateChildArea(m_dragIndex);
        const Point3& o = m_children[m_dragIndex].offset;
        dragged->SetPosition(x - o.x - m_dragGrab.x, y - o.y - m_dragGrab.y, dragged->GetZ());
        dragged->OnMouseEvent(ToChildCoords(m_dragIndex, local), code);
    }
    OnMouseEvent(POINT{x, y}, static_cast<int32_t>(flags));
}

void CScreen::OnMouseWheel(UINT, int16_t delta) {
    // Small steps add up until they make a notch of WHEEL_DELTA, 120: three deltas of 40 scroll
    // once. What goes beyond whole notches is dropped, so 150 gives one notch and the sum starts
    // again at 0.
    m_wheelAccumulator += delta;
    const int32_t notches = m_wheelAccumulator / WHEEL_DELTA;
    if (notches == 0) return;
    m_wheelAccumulator = 0;
    RestartTooltipDelay();
    RequestTooltipHide();
    // The target added last is asked first, and the first visible one whose rectangle holds the
    // pointer takes the notches alone. The rectangle is compared with the pointer without taking
    // off the screen's position.
    for (auto it = m_wheelTargets.rbegin(); it != m_wheelTargets.rend(); ++it) {
        CDrawable* target = *it;
        auto* wheel = dynamic_cast<IWheelTarget*>(target);
        if (!wheel || !target->IsVisible()) continue;
        RECT r;
        wheel->GetWheelRect(r);
        if (m_lastMouse.x >= r.left && m_lastMouse.x < r.right && m_lastMouse.y >= r.top &&
            m_lastMouse.y < r.bottom) {
            wheel->ScrollByNotches(notches);
            break;
        }
    }
}

void CScreen::OnKey(UINT character, UINT repeat, UINT flags) {
    StopTooltipDelay();
    RequestTooltipHide();
    CDrawable* focus = GetChild(m_focusIndex);
    if (focus && focus->HasFocus()) {
        focus->OnKey(character, repeat, flags);
    } else {
        // The index names a child that no longer has the focus, or none at all. It is dropped, and
        // the key is not passed on.
        if (focus) focus->KillFocus();
        m_focusIndex = -1;
    }
}

void CScreen::OnKeyUp(UINT, UINT, UINT) {
    RestartTooltipDelay();
    RequestTooltipHide();
}

// ---- tooltips ----

namespace {

// A greyed child speaks with the tooltip of its greyed state, whatever the pointer last did.
void TooltipTextOf(const CDrawable& child, CString& out) {
    child.GetTooltipText(out, child.IsEnabled() ? child.GetState() : kStateDisabled);
}

} // namespace

int32_t CScreen::TooltipChildAtPoint(POINT pt) {
    // A greyed child that says why it is greyed answers too; one without a word lets the
    // pointer through to what lies under it, as a click does.
    const POINT local = ScreenToLocal(pt);
    for (int32_t i = m_childCount - 1; i >= 0; --i) {
        CDrawable* child = m_children[i].child;
        if (!child || !child->HitTest(ToChildCoords(i, local))) continue;
        if (child->IsEnabled()) return i;
        CString text;
        TooltipTextOf(*child, text);
        if (!text.IsEmpty()) return i;
    }
    return -1;
}

bool CScreen::ShowTooltip(bool show) {
    // The child is searched for at the last pointer position and not taken from m_hoverIndex,
    // which holds no disabled children entered by the pointer.
    const int32_t under = TooltipChildAtPoint(m_lastMouse);
    CDrawable* child = GetChild(under);
    if (show) {
        // A request to show turns into a hide when a hide is pending, when no child answers or
        // when its text is empty. The return value is the earlier state, so it does not tell
        // whether the request succeeded.
        if (m_tooltipHide || !child) {
            show = false;
        } else {
            CString text;
            TooltipTextOf(*child, text);
            if (text.IsEmpty()) show = false;
        }
    }
    m_tooltipHide = false;
    if (show) {
        // The index is set before LayoutTooltip, which takes the text from that child and measures
        // the box.
        m_tooltipIndex = under;
        LayoutTooltip();
    } else if (m_tooltipShown) {
        InvalidateTooltip();
    }
    if (show != m_tooltipShown) InvalidateTooltip();
    const bool previous = m_tooltipShown;
    m_tooltipShown = show;
    return previous;
}

void CScreen::EnableTooltips(bool enable) {
    m_tooltipsEnabled = enable;
    if (!enable) ShowTooltip(false);
}

void CScreen::LayoutTooltip() {
    CDrawable* child = GetChild(m_tooltipIndex);
    if (!child) return;
    if (m_tooltipShown) InvalidateTooltip();
    // At the pointer, in the screen's own coordinates, or at the fixed place.
    Point3 pos = (m_ttLayout & kTTAtMouse)
                     ? Point3{m_lastMouse.x - m_pos.x, m_lastMouse.y - m_pos.y, m_ttPos.z}
                     : m_ttPos;
    m_tooltipMargin = (m_ttLayout & kTTBorder) ? 2 : 0;
    TooltipTextOf(*child, m_tooltipText);
    m_tooltipWidth = TooltipTextWidth(m_ttFont, m_tooltipText) + 2 * m_tooltipMargin;
    m_tooltipHeight = TooltipCellHeight(m_ttFont) + 2 * m_tooltipMargin;
    // Pushed back inside the right and bottom edges: on a screen 800 wide, a box 100 wide at x 760
    // moves to 700.
    if (pos.x + m_tooltipWidth > m_size.x) pos.x = m_size.x - m_tooltipWidth;
    if (pos.y + m_tooltipHeight > m_size.y) pos.y = m_size.y - m_tooltipHeight;
    // At the pointer the box stands above it: y 300 with height 20 gives 280. Near the top edge it
    // stops at 0.
    if (m_ttLayout & kTTAtMouse) pos.y = std::max(0, pos.y - m_tooltipHeight);
    m_tooltipPos = pos;
    InvalidateTooltip();
}

void CScreen::InvalidateTooltip() {
    RECT r;
    GetTooltipRect(r);
    g_ScreenList.InvalidateRect(r);
}

void CScreen::GetTooltipRect(RECT& rect) const {
    const int32_t left = m_pos.x + m_tooltipPos.x;
    const int32_t top = m_pos.y + m_tooltipPos.y;
    rect = RECT{left, top, left + m_tooltipWidth, top + m_tooltipHeight};
}

bool CScreen::SetTooltipPos(const Point3& pos) {
    if (pos.x > m_size.x || pos.y > m_size.y) return false;
    // Moves the present box until LayoutTooltip next works out its place; SetTTPos instead changes
    // the fixed place that LayoutTooltip starts from.
    m_tooltipPos = pos;
    return true;
}

bool CScreen::SetTTPos(const Point3& pos) {
    if (pos.x > m_size.x || pos.y > m_size.y) return false;
    // With kTTAtMouse set, LayoutTooltip takes just the z from here.
    m_ttPos = pos;
    return true;
}

void CScreen::DrawTooltip(int32_t dest, const Point3& origin) {
    if (!m_tooltipShown || m_tooltipHide) return;
    const int32_t previousDest = ryn_SetRenderDest(dest);
    const uint32_t previousColour = ryn_SetConstantColor(m_ttTextColour);
    // The box lies where GetTooltipRect (and so the redraw region) has it.
    const int32_t x = origin.x + m_pos.x + m_tooltipPos.x;
    const int32_t y = origin.y + m_pos.y + m_tooltipPos.y;
    const int32_t w = m_tooltipWidth, h = m_tooltipHeight;
    if (m_ttLayout & kTTFillBackground) {
        ryn_SetConstantColor(m_ttBgColour);
        ryn_FillSolidRect(x, y, w, h);
    }
    if ((m_ttLayout & kTTBorder) && w > 0 && h > 0) {
        ryn_SetConstantColor(m_ttBorderColour);
        // The lines include their end points, hence the - 1: a box at x 10 with width 50 has its
        // right border at 59, still inside the rectangle that InvalidateTooltip passes on.
        DrawLine2D(x, y, x + w - 1, y);
        DrawLine2D(x + w - 1, y, x + w - 1, y + h - 1);
        DrawLine2D(x, y + h - 1, x + w - 1, y + h - 1);
        DrawLine2D(x, y, x, y + h - 1);
    }
    ryn_SetConstantColor(m_ttTextColour);
    DrawTooltipText(dest, m_ttFont, x + m_tooltipMargin, y + m_tooltipMargin, m_tooltipText);
    ryn_SetConstantColor(previousColour);
    ryn_SetRenderDest(previousDest);
}
