/*
 * Keeps the open parchments in one shared list, whose back is the topmost, and runs opening,
 * closing and clipping through it. Opening moves a parchment to the back, closing takes it out and
 * asks the views beneath to repaint, and CParchmentFreeClip cuts those still listed out of a
 * view's region while it is drawn. The list holds plain pointers, which the destructor removes.
 */
#include "2DLib/ParchmentBase.h"

#include <algorithm>

#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "2DLib/GraphicsBinding.h"

// Parchments are dropped from the list without their Close being called, and none is deleted.
void ResetParchments() {
    g_Parchments.open.clear();
    g_Parchments.services = ParchmentServices{};
}

CParchmentBase::CParchmentBase() : CParchmentBase("CParchmentBase") {}

// Only the pointer is kept, so the name must outlive the parchment, as a string literal does.
CParchmentBase::CParchmentBase(const char* className)
    : m_className(className ? className : "CParchmentBase") {}

CParchmentBase::~CParchmentBase() {
    auto& open = g_Parchments.open;
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

CString CParchmentBase::GetClassName() const {
    return CString(m_className);
}

bool CParchmentBase::IsOpen() const {
    const auto& open = g_Parchments.open;
    return std::find(open.begin(), open.end(), this) != open.end();
}

RECT CParchmentBase::GetScreenRect() const {
    return RECT{m_pos.x, m_pos.y, m_pos.x + m_size.x, m_pos.y + m_size.y};
}

void CParchmentBase::Open() {
    auto& open = g_Parchments.open;
    // Opening again brings it to the top rather than listing it twice.
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    open.push_back(this);
    CScreen* main = g_Parchments.services.mainScreen;
    if (main && main->IsTooltipShown()) {
        RECT tip;
        main->GetTooltipRect(tip);
        const RECT me = GetScreenRect();
        // The comparisons are strict, so touching edges do not count: a tooltip whose right edge
        // is 100 stays beside a parchment whose left edge is 100.
        if (tip.left < me.right && me.left < tip.right && tip.top < me.bottom && me.top < tip.bottom)
            main->ShowTooltip(false);
    }
}

void CParchmentBase::Close() {
    g_ScreenList.InvalidateRect(GetScreenRect());
    auto& open = g_Parchments.open;
    // Leaves the list before the callbacks run, so that a view redrawing from them no longer finds
    // this parchment open.
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    if (g_Parchments.services.redrawLightningView) g_Parchments.services.redrawLightningView(true);
    if (g_Parchments.services.invalidateNavMapBackground) g_Parchments.services.invalidateNavMapBackground();
}

CParchmentBase* CParchmentBase::GetTopmost() {
    return g_Parchments.open.empty() ? nullptr : g_Parchments.open.back();
}

// Asks only the topmost; a refusal plays the sound and does not pass on to the one below. An empty
// list gives false silently.
bool CParchmentBase::CloseTopmost() {
    CParchmentBase* top = GetTopmost();
    if (!top) return false;
    if (top->CanClose()) {
        top->Close();
        return true;
    }
    PlayRefuseSound();
    return false;
}

// True only when something was open and nothing refused. One refusal does not stop the others from
// closing, and the sound plays once at the end.
bool CParchmentBase::CloseAll(bool force) {
    if (g_Parchments.open.empty()) return false;
    // A closing parchment may close others or open new ones: walk a copy and act only on
    // those still open.
    const std::vector<CParchmentBase*> snapshot = g_Parchments.open;
    bool refused = false;
    for (CParchmentBase* p : snapshot) {
        if (g_Parchments.open.empty()) break;
        if (!p->IsOpen()) continue;
        if (force || p->CanClose())
            p->Close();
        else
            refused = true;
    }
    if (!refused) return true;
    PlayRefuseSound();
    return false;
}

void CParchmentBase::ClipAllOpen() {
    // A copy is walked so that a Clip that changes the list cannot invalidate the iterators.
    const std::vector<CParchmentBase*> snapshot = g_Parchments.open;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
        (*it)->Clip();
}

CParchmentFreeClip::CParchmentFreeClip(const RECT& view) {
    if (!CParchmentBase::IsAnyOpen()) return;
    m_clipper = ryn_GetRectClipper();
    if (!m_clipper) return;
    // The new clipper must be active first: the rectangle call below names no clipper, and the
    // parchments then cut themselves out of the active region.
    m_previous = ryn_SetActiveClipper(m_clipper);
    if (m_previous)
        ryn_CopyClipper(m_clipper, m_previous);
    else
        ryn_AddClipRect_4i(view.left, view.top, view.right, view.bottom);
    CParchmentBase::ClipAllOpen();
}

CParchmentFreeClip::~CParchmentFreeClip() {
    if (!m_clipper) return;
    // The earlier region is made active again before this one is freed, so the active clipper is
    // never a freed one.
    ryn_SetActiveClipper(m_previous);
    ryn_FreeRectClipper(m_clipper);
}

void CParchmentBase::PlayRefuseSound() {
    if (g_Parchments.services.playSample) g_Parchments.services.playSample(kRefuseSample, 127, 64);
}

bool CParchmentBase::LoadTextures() {
    return g_TextureList.Load(kParchmentTextureFile, kParchmentTextureOwner);
}

bool CParchmentBase::UnloadTextures() {
    return g_TextureList.Unload(kParchmentTextureFile, kParchmentTextureOwner);
}
