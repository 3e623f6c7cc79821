/*
 * Keeps a stack of screens, sends input to the one on top and builds each displayed frame. A frame
 * pumps window messages, updates the top screen, gathers the areas that need repainting, draws the
 * stack from bottom to top, then the tooltip and cursor, and ends with a flip. Unless a full
 * redraw is forced, painting is confined to a redraw region, and g_FrameState holds several of
 * these that Flip takes in turn. Areas must therefore be reported before the drawing starts, and
 * in each of the regions. Screens are held as plain pointers and are not deleted here.
 */
#include "ScreenList.h"

#include "2DAnimation.h"
#include "TextureList.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "DisplaySetup.h"
#include "GraphicsBinding.h"
#include "RenderWindow.h"
#include "Screen.h"

namespace {

// PeekMessage takes this range as inclusive. It spans mouse moves and the left, right and middle
// button messages; WM_MOUSEWHEEL lies just above it and stays in the queue.
constexpr UINT kFirstMouseMessage = WM_MOUSEMOVE;
constexpr UINT kLastClickMessage = WM_MBUTTONDBLCLK;

// When true, the region bookkeeping below returns early and Frame draws the whole display each
// time.
bool ForceRedraw() {
    return g_DisplaySettings.forceRedraw != 0;
}

} // namespace

CScreenList::CScreenList() : CNamedObject("CScreenList") {}

CScreenList::~CScreenList() {
    Free();
    // The cursor textures are released with the library's textures at shutdown.
    m_cursorAnims[0].reset();
    m_cursorAnims[1].reset();
}

CString CScreenList::GetClassName() const {
    return CString("CScreenList");
}

// The caller keeps ownership, so the screen must stay alive until it is removed. The same screen
// is not refused a second time; RemoveScreen then takes out one entry per call, the topmost first.
CScreen* CScreenList::PushScreen(CScreen* screen, int32_t /*ownerId*/) {
    if (!screen) return nullptr;
    screen->Invalidate();
    screen->SetChanged(true);
    screen->ResetInput();
    m_screens.push_back(screen);
    // Whatever the screen below painted must go, also where the new screen paints nothing.
    m_redrawAll = true;
    // A click meant for the screen below must not reach the new one.
    DrainMouseMessages();
    return screen;
}

CScreen* CScreenList::RemoveScreen(CScreen* screen) {
    auto it = std::find(m_screens.rbegin(), m_screens.rend(), screen);
    if (!screen || it == m_screens.rend()) return nullptr;
    // A reverse iterator's base() is one past its element, hence the extra step. With the stack A,
    // B, A, removing A finds index 2; base() would be the end, while next(it).base() is index 2
    // itself.
    m_screens.erase(std::next(it).base());
    m_redrawAll = true;
    if (!ForceRedraw()) {
        screen->Invalidate();
        screen->ResetInputOnRemove();
        screen->ResetRedrawCount();
        AddToRedraw(Point3{}, screen);
    }
    // The uncovered screen has its mouse flag set although the mouse itself may not have moved.
    if (CScreen* top = GetActiveScreen()) top->MarkMouseDirty();
    return screen;
}

CScreen* CScreenList::GetActiveScreen() const {
    return m_screens.empty() ? nullptr : m_screens.back();
}

CScreen* CScreenList::GetScreen(int32_t index) const {
    return index >= 0 && index < GetScreenCount() ? m_screens[index] : nullptr;
}

void CScreenList::MarkActiveMouseDirty() {
    if (CScreen* top = GetActiveScreen()) top->MarkMouseDirty();
}

// Here and in the handlers below, only the top screen gets the input. With an empty stack it is
// dropped.
void CScreenList::OnKeyDown(UINT character, UINT repeat, UINT flags) {
    if (CScreen* top = GetActiveScreen()) top->OnKey(character, repeat, flags);
}

void CScreenList::OnKeyUp(UINT character, UINT repeat, UINT flags) {
    if (CScreen* top = GetActiveScreen()) top->OnKeyUp(character, repeat, flags);
}

void CScreenList::OnLButtonDown(UINT flags, int32_t x, int32_t y) {
    if (CScreen* top = GetActiveScreen()) top->OnLButtonDown(flags, x, y);
}

void CScreenList::OnLButtonUp(UINT flags, int32_t x, int32_t y) {
    if (CScreen* top = GetActiveScreen()) top->OnLButtonUp(flags, x, y);
}

void CScreenList::OnRButtonDown(UINT flags, int32_t x, int32_t y) {
    if (CScreen* top = GetActiveScreen()) top->OnRButtonDown(flags, x, y);
}

void CScreenList::OnRButtonUp(UINT flags, int32_t x, int32_t y) {
    if (CScreen* top = GetActiveScreen()) top->OnRButtonUp(flags, x, y);
}

void CScreenList::OnMouseMove(UINT flags, int32_t x, int32_t y) {
    if (CScreen* top = GetActiveScreen()) top->OnMouseMove(flags, x, y);
}

void CScreenList::OnMouseWheel(UINT flags, int16_t delta) {
    if (CScreen* top = GetActiveScreen()) top->OnMouseWheel(flags, delta);
}

// The rect goes into every region, not just the current one, because Flip resets only the region
// it has used. The others keep the rect, so the following frames repaint it too. Right and bottom
// are exclusive. Only equal edges count as empty here, so callers pass ordered edges.
void CScreenList::InvalidateRect(const RECT& rect) {
    if (ForceRedraw() || rect.right == rect.left || rect.bottom == rect.top) return;
    const RynRect r{rect.left, rect.top, rect.right, rect.bottom};
    for (uint32_t clipper : g_FrameState.redrawClippers) {
        ryn_SetActiveClipper(clipper);
        ryn_AddClipRect_r(&r);
    }
    // The loop leaves the last region active, while drawing and Flip work on the current one.
    ryn_SetActiveClipper(g_FrameState.redrawClippers[g_FrameState.currentClipper]);
}

// The reverse of InvalidateRect, with the same handling of regions. Order matters: an area added
// after this call is redrawn again.
void CScreenList::ExcludeRect(const RECT& rect) {
    if (ForceRedraw() || rect.right == rect.left || rect.bottom == rect.top) return;
    const RynRect r{rect.left, rect.top, rect.right, rect.bottom};
    for (uint32_t clipper : g_FrameState.redrawClippers) {
        ryn_SetActiveClipper(clipper);
        ryn_SubClipRect_r(&r);
    }
    ryn_SetActiveClipper(g_FrameState.redrawClippers[g_FrameState.currentClipper]);
}

// The drawable adds itself to whichever clipper is active, so it is asked once per region.
void CScreenList::AddToRedraw(const Point3& origin, CDrawable* drawable) {
    if (ForceRedraw() || !drawable) return;
    for (uint32_t clipper : g_FrameState.redrawClippers) {
        ryn_SetActiveClipper(clipper);
        drawable->AddToRedrawRegion(origin);
    }
    ryn_SetActiveClipper(g_FrameState.redrawClippers[g_FrameState.currentClipper]);
}

namespace {

// The common part of two rects. Rects that do not meet give crossed edges, such as left 20 and
// right 10, so callers must test the result before using it.
RECT Cut(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// Rows [top, bottom) of the back buffer's columns [left, right) copied dy rows down and dx
// columns right (within the buffer), in an order that reads no row already written.
void MoveRows(RynLockInfo& info, const RECT& to, int32_t dx, int32_t dy) {
    // The pitch is in bytes, while rows are addressed in 32-bit pixels.
    const size_t stride = static_cast<size_t>(info.pitch) / 4;
    const size_t bytes = static_cast<size_t>(to.right - to.left) * 4;
    // y is the target row; the source lies dy rows and dx columns back. With dy 0 both are the
    // same row and may overlap, which memmove allows and memcpy would not.
    auto move = [&](int32_t y) {
        uint32_t* row = info.pixels + static_cast<size_t>(y) * stride;
        std::memmove(row + to.left, info.pixels + static_cast<size_t>(y - dy) * stride + (to.left - dx),
                     bytes);
    };
    // Moving down by 2 into rows 12 to 19 starts at row 19, which reads row 17. Starting at row 12
    // would overwrite it before row 14 had read it.
    if (dy > 0)
        for (int32_t y = to.bottom - 1; y >= to.top; --y)
            move(y);
    else
        for (int32_t y = to.top; y < to.bottom; ++y)
            move(y);
}

} // namespace

// Shifts pixels that are already drawn, so that only the uncovered strips and the overlays need
// painting. On false nothing has been moved or invalidated, and the caller has to redraw the area
// itself.
bool CScreenList::MoveDrawnArea(const CDrawable* owner, const RECT& area, int32_t dx, int32_t dy) {
    const RECT a = Cut(area, RECT{0, 0, GetDisplayWidth(), GetDisplayHeight()});
    // The frame's 3D pass draws nothing of its own (the screens' extra drawing is empty): what
    // is drawn there is drawn by the screens' children, which are handled below.
    if (ForceRedraw() || m_redrawAll || m_screens.empty() || a.left >= a.right || a.top >= a.bottom ||
        std::abs(dx) >= a.right - a.left || std::abs(dy) >= a.bottom - a.top)
        return false;
    // Only a child of the top screen: a screen over it would have its pixels moved too.
    CScreen* screen = m_screens.back();
    int32_t index = -1;
    for (int32_t i = 0; i < screen->GetChildCount() && index < 0; ++i)
        if (screen->GetChild(i) == owner) index = i;
    if (index < 0 || !screen->IsVisible()) return false;
    // The part of the area that holds moved pixels. For rows 50 to 250 and dy -20 it is rows 50 to
    // 230, filled from rows 70 to 250; rows 230 to 250 are left to be drawn anew.
    const RECT kept{a.left + std::max(dx, 0), a.top + std::max(dy, 0), a.right + std::min(dx, 0),
                    a.bottom + std::min(dy, 0)};
    RynLockInfo info{};
    if (!ryn_LockTexture(RYN_BACK_BUFFER, &info)) return false;
    if (a.right > info.width || a.bottom > info.height) {
        ryn_UnlockTexture(RYN_BACK_BUFFER);
        return false;
    }
    MoveRows(info, kept, dx, dy);
    ryn_UnlockTexture(RYN_BACK_BUFFER);
    // The front buffer gets the moved part now: the flip copies only the redraw region.
    {
        // Region clipping would limit this copy to the redraw region, so a plain rect is used for
        // it. The former clip rect, mode, source and destination are put back, since the frame's
        // drawing depends on them.
        RynRect clip{};
        ryn_GetClipRect_r(&clip);
        const int32_t mode = ryn_Get2dClippingMode();
        ryn_Set2dClippingMode(RYN_CLIP_RECT);
        ryn_SetClipRect(kept.left, kept.top, kept.right, kept.bottom);
        const int32_t source = ryn_SetRenderSource(RYN_BACK_BUFFER);
        const int32_t dest = ryn_SetRenderDest(RYN_FRONT_BUFFER);
        ryn_Blt_RC(0);
        ryn_SetRenderSource(source);
        ryn_SetRenderDest(dest);
        ryn_SetClipRect(clip.left, clip.top, clip.right, clip.bottom);
        ryn_Set2dClippingMode(mode);
    }
    // What came into view.
    if (dx > 0) InvalidateRect(RECT{a.left, a.top, kept.left, a.bottom});
    if (dx < 0) InvalidateRect(RECT{kept.right, a.top, a.right, a.bottom});
    if (dy > 0) InvalidateRect(RECT{a.left, a.top, a.right, kept.top});
    if (dy < 0) InvalidateRect(RECT{a.left, kept.bottom, a.right, a.bottom});
    // What is drawn over the owner stays where it is: drawn again there and where the move
    // took its old pixels.
    auto overlay = [&](const RECT& r) {
        const RECT here = Cut(r, a);
        if (here.left < here.right && here.top < here.bottom) InvalidateRect(here);
        // An overlay's pixels were shifted along with the owner. With the area starting at row 50
        // and dy -20, an overlay at rows 60 to 80 left a copy at rows 40 to 60, of which rows 50
        // to 60 are repainted.
        const RECT moved = Cut(RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}, a);
        if (moved.left < moved.right && moved.top < moved.bottom) InvalidateRect(moved);
    };
    // Children with a higher index than the owner are taken to lie over it. A hidden one that is
    // still marked changed counts as well, as its pixels may still be in the buffer.
    for (int32_t i = index + 1; i < screen->GetChildCount(); ++i) {
        const CDrawable* child = screen->GetChild(i);
        if (!child || !(child->IsVisible() || child->IsChanged())) continue;
        RECT r;
        screen->ChildArea(i, r);
        overlay(r);
    }
    std::vector<RECT> over;
    screen->AreasDrawnOverChildren(over);
    for (const RECT& r : over)
        overlay(r);
    // Both rects date from the last drawn frame. Where nothing was drawn they are empty and add
    // nothing.
    overlay(m_drawnTooltip);
    overlay(m_drawnCursor);
    return true;
}

// Needed anew for each frame, because Flip advances the region index without making that region
// active.
void CScreenList::PrepareClipping() {
    if (!ForceRedraw()) {
        ryn_SetActiveClipper(g_FrameState.redrawClippers[g_FrameState.currentClipper]);
        ryn_Set2dClippingMode(RYN_CLIP_REGION);
    } else {
        ryn_SetActiveClipper(0);
        ryn_Set2dClippingMode(RYN_CLIP_RECT);
    }
}

// While input is locked, messages are still taken out of the queue but thrown away. WM_QUIT is
// tested first, so it is noticed even then, and it ends the loop with any later messages left
// queued.
void CScreenList::DrainQueue(bool setQuitting, bool* quitSeen) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            if (setQuitting) g_FrameState.quitting = true;
            if (quitSeen) *quitSeen = true;
            return;
        }
        if (!m_inputLocked) DispatchMessage(&msg);
    }
}

bool CScreenList::PumpAndWait() {
    if (!g_FrameState.quitting) {
        PrepareClipping();
        DrainQueue(true, nullptr);
        FrameTick();
    }
    return !g_FrameState.quitting;
}

// Unlike PumpAndWait, this does not set the quitting flag. WM_QUIT has been consumed by then, so
// the caller must act on the false.
bool CScreenList::PumpMessages() {
    bool quit = false;
    DrainQueue(false, &quit);
    return !quit;
}

void CScreenList::DrainMouseMessages() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, kFirstMouseMessage, kLastClickMessage, PM_REMOVE)) {
    }
}

void CScreenList::ClearRedrawRegion() {
    // Pictures with soft edges blend over what is below them, the cursor and texts leave their
    // pixels behind: every redrawn pixel starts from black, as it did in the frame before.
    const int32_t dest = ryn_SetRenderDest(RYN_BACK_BUFFER);
    const uint32_t blend = ryn_SetBlendMode(0);
    const uint32_t colour = ryn_SetConstantColor(0xff000000);
    // The fill names the whole display, but the region clipping set by PrepareClipping confines
    // it. It must run before any screen draws.
    ryn_FillSolidRect(0, 0, GetDisplayWidth(), GetDisplayHeight());
    ryn_SetConstantColor(colour);
    ryn_SetBlendMode(blend);
    ryn_SetRenderDest(dest);
}

// Returns the modal result of the screen that was on top when the update began, or -2 when
// quitting or with an empty stack.
int32_t CScreenList::Frame() {
    if (!g_FrameState.quitting) {
        PrepareClipping();
        DrainQueue(true, nullptr);
        FrameTick();
    }

    int32_t result = -2;
    if (!g_FrameState.quitting && !m_screens.empty()) {
        // Update may remove this screen from the stack, yet its result is still asked for
        // afterwards, so the object must outlive the call.
        CScreen* top = m_screens.back();
        top->Update();
        result = top->GetModalResult();
        // If the update brought the hub screen to the top, that one is updated in the same frame
        // before it is drawn. Its own result is discarded.
        CScreen* now = GetActiveScreen();
        if (now != top && now && now == m_hubScreen) {
            now->Update();
            now->GetModalResult();
        }
    }

    CDrawable* cursor = GetCurrentCursor();
    const Point3& hotspot = m_hotspots[m_currentCursor];
    const POINT mouse = g_MousePos;
    if (!ForceRedraw()) {
        // The cursor's old place must be repainted to erase it. Free sets the last position to -1,
        // so the first frame after it normally takes this branch.
        if (mouse.x != m_lastCursorPos.x || mouse.y != m_lastCursorPos.y) {
            if (cursor) {
                cursor->Invalidate();
                AddToRedraw(Point3{std::max(0, m_lastCursorPos.x - hotspot.x),
                                   std::max(0, m_lastCursorPos.y - hotspot.y), 0},
                            cursor);
            }
            m_lastCursorPos = Point3{mouse.x, mouse.y, 0};
        }
        AddToRedraw(Point3{std::max(0, mouse.x - 1 - hotspot.x), std::max(0, mouse.y - 1 - hotspot.y), 0},
                    cursor);
        // A screen may push or remove others while it is drawn; draw this frame's stack.
        const std::vector<CScreen*> stack = m_screens;
        // All areas must be known before the clearing below: drawing outside the region is clipped
        // away, and whatever is cleared has to be painted again.
        for (CScreen* s : stack)
            s->AddChildrenToRedraw();
        if (m_redrawAll) InvalidateRect(RECT{0, 0, GetDisplayWidth(), GetDisplayHeight()});
        ClearRedrawRegion();
    } else {
        ryn_SetClipRect(0, 0, GetDisplayWidth(), GetDisplayHeight());
    }
    // Reset before the screens draw, so that a push or removal during drawing sets it again for
    // the next frame.
    m_redrawAll = false;

    if (m_mode3D) Begin3DPass();
    const std::vector<CScreen*> stack = m_screens;
    for (CScreen* s : stack) {
        s->Draw(RYN_BACK_BUFFER);
        if (m_mode3D) s->DrawExtra(RYN_BACK_BUFFER);
        s->ClearChanged();
    }
    m_drawnTooltip = m_drawnCursor = RECT{0, 0, 0, 0};
    if (CScreen* top = GetActiveScreen()) {
        top->DrawTooltip(RYN_BACK_BUFFER);
        if (top->IsTooltipShown()) top->GetTooltipRect(m_drawnTooltip);
    }
    if (m_mode3D) End3DPass();

    // Drawn last, so it lies over all screens and the tooltip. With the mouse at x 100, a hotspot
    // of 4 and a 32 pixel wide cursor at offset 0, it is drawn at 96 and recorded as 95 to 129.
    if (cursor) {
        const int32_t x = mouse.x - hotspot.x, y = mouse.y - hotspot.y;
        cursor->Draw(RYN_BACK_BUFFER, x, y, 0);
        cursor->ClearDirty();
        // The pixel of slack on each side that its redraw takes too.
        if (cursor->IsVisible())
            m_drawnCursor = RECT{x + cursor->GetX() - 1, y + cursor->GetY() - 1,
                                 x + cursor->GetX() + cursor->GetWidth() + 1,
                                 y + cursor->GetY() + cursor->GetHeight() + 1};
    }
    Flip();
    return result;
}

void CScreenList::Begin3DPass() {
    ryn_SetZoomFactor(400.0f, 400.0f, 1.0f);
    ryn_ClearBuffer(RYN_CLEAR_DEPTH, 0, 1.0f);
    ryn_Begin3D();
}

void CScreenList::End3DPass() {
    ryn_Finish3D();
}

// The copy to the front buffer runs while the frame's clipping is still in force, so it must come
// before the clipper is reset.
void CScreenList::Flip() {
    const int32_t source = ryn_SetRenderSource(RYN_BACK_BUFFER);
    const int32_t dest = ryn_SetRenderDest(RYN_FRONT_BUFFER);
    ryn_Blt_RC(0);
    ryn_SetRenderSource(source);
    ryn_SetRenderDest(dest);
    ryn_SwapBuffer(2);

    if (g_KeyTable[VK_CONTROL]) {
        g_KeyTable[VK_CONTROL] &= static_cast<uint8_t>(~1u);
        if (g_KeyTable['S']) {
            g_KeyTable['S'] &= static_cast<uint8_t>(~1u);
            // Clearing both entries keeps one key press from grabbing again in the next frame.
            g_KeyTable[VK_CONTROL] = 0;
            g_KeyTable['S'] = 0;
            const uint32_t start = g_FrameClock.Now();
            ::mkdir("grabs", 0755);
            ryn_GrabScreen(2, 0);
            // The time the picture took is kept out of the frame clock.
            g_FrameClock.pausedTime += static_cast<int32_t>(g_FrameClock.Now() - start);
        }
    }

    // Acts on the active region, so it has to precede the index change. With three regions the
    // index would run 0, 1, 2, 0.
    ryn_ResetClipper();
    if (!ForceRedraw()) {
        g_FrameState.currentClipper = (g_FrameState.currentClipper + 1) % kRedrawRegionCount;
    }
}

bool CScreenList::Set3DMode(bool on) {
    const bool previous = m_mode3D;
    m_mode3D = on;
    return previous;
}

// Loads two cursors, from id and id + 1, and stops at the first failure. If only the second fails,
// the first has already been replaced.
bool CScreenList::LoadCursors(const char* file, int32_t id) {
    bool ok = g_TextureList.Load(file, id);
    for (int32_t i = 0; i < 2 && ok; ++i) {
        auto anim = std::make_unique<C2DAnimation>();
        ok = anim->Load(file, id + i);
        if (!ok) break;
        m_hotspots[i] = m_savedHotspots[i] = Point3{0, 0, 0};
        // This destroys any earlier animation, so the plain pointer is set again right after it.
        m_cursorAnims[i] = std::move(anim);
        m_cursors[i] = m_cursorAnims[i].get();
        m_cursors[i]->Invalidate();
    }
    m_mode3D = true;
    if (ok) m_currentCursor = 0;
    return ok;
}

// A null cursor only queries the present one. The new cursor is not owned and must live until it
// is replaced; the hotspot stays as it was.
CDrawable* CScreenList::SetCursor(int32_t index, CDrawable* cursor) {
    if (index < 0 || index > 1) return nullptr;
    CDrawable* previous = m_cursors[index];
    if (!cursor) return previous;
    m_cursors[index] = cursor;
    cursor->Invalidate();
    return previous;
}

// Returns to the loaded animation and its saved hotspot, undoing SetCursor and SetHotspot. Before
// LoadCursors the entry becomes null.
CDrawable* CScreenList::ResetCursor(int32_t index) {
    if (index < 0 || index > 1) return nullptr;
    CDrawable* previous = m_cursors[index];
    m_cursors[index] = m_cursorAnims[index].get();
    m_hotspots[index] = m_savedHotspots[index];
    if (m_cursors[index]) m_cursors[index]->Invalidate();
    return previous;
}

bool CScreenList::SetHotspot(int32_t index, const Point3& hotspot) {
    if (index < 0 || index > 1) return false;
    m_hotspots[index] = hotspot;
    return true;
}

bool CScreenList::GetHotspot(int32_t index, Point3& hotspot) const {
    if (index < 0 || index > 1) return false;
    hotspot = m_hotspots[index];
    return true;
}

// Frame indexes the hotspots with this value unchecked, so the range is enforced here.
bool CScreenList::SelectCursor(int32_t index) {
    if (index < 0 || index > 1) return false;
    m_currentCursor = index;
    return true;
}

CDrawable* CScreenList::GetCursor(int32_t index) const {
    return index >= 0 && index <= 1 ? m_cursors[index] : nullptr;
}

void CScreenList::GetLastCursorPos(Point3* pos) const {
    if (pos) *pos = m_lastCursorPos;
}

bool CScreenList::Load(const char*, int32_t) {
    Free();
    return true;
}

// Empties the stack without deleting the screens. Cursors, their selection and the hub screen are
// kept; Reset handles those.
void CScreenList::Free() {
    m_screens.clear();
    m_lastCursorPos = Point3{-1, -1, -1};
    m_mode3D = true;
    m_inputLocked = false;
}

void CScreenList::Reset() {
    Free();
    for (int32_t i = 0; i < 2; ++i) {
        m_cursors[i] = m_cursorAnims[i].get();
        m_hotspots[i] = m_savedHotspots[i];
    }
    m_currentCursor = 0;
    m_hubScreen = nullptr;
    m_redrawAll = true;
    m_drawnCursor = m_drawnTooltip = RECT{0, 0, 0, 0};
}

void ResetScreenSystem() {
    g_ScreenList.Reset();
    g_FrameState = FrameState{};
    std::fill(std::begin(g_KeyTable), std::end(g_KeyTable), uint8_t{0});
    g_MousePos = POINT{0, 0};
    g_LastPressPos = POINT{-1, -1};
    ResetWindowMessages();
}
