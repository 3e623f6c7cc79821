/*
 * Plays sets of textures on a button, stepping frames by the frame clock. PlaySet starts a set or
 * leaves it in a one-place queue, where a later request replaces an earlier one; Update advances
 * the frame, counts the repeats down and moves on to the queued set. A nonzero m_repeats marks a
 * set as playing. Draw records the texture it chose and AddToRedrawRegion compares it with the one
 * Update chose, asking for a redraw while they differ. Mouse events raise or drop the click flag
 * that WasClicked takes.
 */
#include "2DLib/AnimButton.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/TextureList.h"

namespace {

constexpr const char* kDefaultFiles = "./scripts/default.ini";

uint32_t Now() {
    return static_cast<uint32_t>(g_FrameClock.frameTotal);
}

// Milliseconds per frame for `repeats` runs of `frames` textures in `duration`; 0 steps one
// frame per update. Wide arithmetic: the product of two ini numbers may not fit 32 bits.
int32_t FrameTimeOf(int32_t duration, int32_t repeats, int32_t frames) {
    // 1000 ms, 2 repeats and 5 frames give 100. The division rounds down, so 5 ms for one run of
    // 10 frames gives 0.
    if (duration <= 0 || repeats <= 0 || frames <= 0) return 0;
    return static_cast<int32_t>(int64_t{duration} / (int64_t{repeats} * frames));
}

} // namespace

CAnimButton::CAnimButton() {
    Init();
}

CAnimButton::~CAnimButton() = default;

CString CAnimButton::GetClassName() const {
    return CString("CAnimButton");
}

void CAnimButton::Init() {
    CDrawable::Init();
    m_collection.Free();
    m_frame = m_set = 0;
    m_drawnTexture = m_currentTexture = 0;
    m_queuedSet = m_queuedStartFrame = m_queuedRepeats = m_queuedFrameTime = 0;
    m_repeats = m_framesInSet = m_frameTime = 0;
    m_lastStep = Now();
    m_clicked = false;
    m_hoverSet = m_pressedSet = -1;
    m_lastState = GetState();
    m_colour = 0xffffffffu;
}

bool CAnimButton::Load(const char* file, int32_t number) {
    file = ini2d::FileOrDefault(file);
    char section[32];
    std::snprintf(section, sizeof section, "AnimButton%u", static_cast<uint32_t>(number));
    const std::string files = ini2d::Unquote(ini2d::GetString(section, "Files", kDefaultFiles, file));
    int x = 0;
    int y = 0;
    if (std::sscanf(ini2d::GetString(section, "Pos", "0 0", file).c_str(), "%d %d", &x, &y) != 2) x = y = 0;
    SetOffset(x, y);
    const int32_t texCol = g_IniCache.GetInt(section, "TexCol", 0, file);
    m_hoverSet = g_IniCache.GetInt(section, "HoverSet", -1, file);
    m_pressedSet = g_IniCache.GetInt(section, "PressedSet", -1, file);
    if (files.empty()) return false;

    const bool loaded = m_collection.Load(files.c_str(), static_cast<uint32_t>(texCol));
    // A set the collection does not hold is no set; so is any negative number.
    const int32_t sets = m_collection.GetSetCount();
    if (m_hoverSet < 0 || m_hoverSet >= sets) m_hoverSet = -1;
    if (m_pressedSet < 0 || m_pressedSet >= sets) m_pressedSet = -1;
    RynTextureInfo info{};
    // The first texture of set 0 sizes the button; the clipping test and redraw area go by this
    // size whatever texture is shown.
    if (ryn_GetTextureInfo(m_collection.GetTexture(0, 0), &info)) SetSize(info.width, info.height, 0);
    if (loaded) {
        LoadSounds(file, section);
        LoadTooltips(file, section);
    }
    return loaded;
}

void CAnimButton::PlaySet(int32_t set, int32_t durationMs, int32_t startFrame, int32_t repeats,
                          bool restart) {
    const int32_t last = m_collection.GetSetCount() - 1;
    if (set > last) set = last;
    if (restart || m_repeats == 0) {
        m_queuedSet = m_queuedStartFrame = m_queuedRepeats = m_queuedFrameTime = 0;
        m_set = set;
        m_frame = startFrame;
        m_repeats = repeats;
        m_framesInSet = m_collection.GetSetSize(set);
        m_frameTime = FrameTimeOf(durationMs, repeats, m_framesInSet);
        m_lastStep = Now();
        // 0 makes Update fetch the texture again even when repeats is 0 and nothing will play.
        m_currentTexture = 0;
        return;
    }
    m_queuedSet = set;
    m_queuedRepeats = repeats;
    m_queuedStartFrame = startFrame;
    m_queuedFrameTime = FrameTimeOf(durationMs, repeats, m_collection.GetSetSize(set));
}

void CAnimButton::SetFrameSet(int32_t set) {
    m_set = set;
    m_repeats = m_framesInSet = m_frameTime = 0;
    m_queuedSet = m_queuedStartFrame = m_queuedRepeats = m_queuedFrameTime = 0;
}

void CAnimButton::Update() {
    if (m_repeats == 0) {
        if (m_currentTexture == 0) m_currentTexture = m_collection.GetTexture(m_set, m_frame);
        return;
    }
    const uint32_t now = Now();
    if (m_frameTime == 0) {
        ++m_frame;
    } else {
        // Unsigned subtraction stays right when the 32-bit clock value wraps.
        const uint32_t elapsed = now - m_lastStep;
        if (elapsed <= static_cast<uint32_t>(m_frameTime)) return;
        // At 100 ms per frame, 250 ms elapsed moves 2 frames on; the spare 50 ms are dropped
        // because m_lastStep becomes now. The cap keeps a long pause from overflowing m_frame
        // while still landing past the end of the set.
        const uint32_t steps = elapsed / static_cast<uint32_t>(m_frameTime);
        m_frame =
            static_cast<int32_t>(std::min<int64_t>(int64_t{m_frame} + steps, int64_t{m_framesInSet} + 1));
        m_lastStep = now;
    }
    if (m_frame >= m_framesInSet) {
        // A long pause ends one run at most, however many would have fitted in it. Repeats of 3
        // count down 3, 2, 1, and the end of the run at 1 turns to the queue.
        if (m_repeats > 1) {
            --m_repeats;
        } else if (m_queuedSet != 0) {
            m_set = m_queuedSet;
            m_repeats = m_queuedRepeats;
            m_frameTime = m_queuedFrameTime;
            m_framesInSet = m_collection.GetSetSize(m_set);
            m_queuedSet = m_queuedStartFrame = m_queuedRepeats = m_queuedFrameTime = 0;
        } else {
            // Set 0 is the resting set. A queued set 0 also ends here, since 0 in m_queuedSet
            // means an empty queue.
            m_set = 0;
            m_repeats = m_framesInSet = m_frameTime = 0;
        }
        m_frame = 0;
        // Needed when the ended set stepped once per update: that path leaves m_lastStep alone,
        // and a timed set from the queue would otherwise skip frames by the stale time.
        m_lastStep = now;
    }
    m_currentTexture = m_collection.GetTexture(m_set, m_frame);
}

void CAnimButton::OnMouseEvent(POINT pt, int32_t code) {
    // A waiting click is lost if a later event that is not itself a click finds the pointer off
    // the button before WasClicked is called.
    CDrawable::OnMouseEvent(pt, code);
    // A disabled button reports no click.
    if (code == kMouseLeftUp && IsEnabled())
        m_clicked = true;
    else if (!IsMouseOver())
        m_clicked = false;
}

bool CAnimButton::WasClicked() {
    const bool was = m_clicked;
    m_clicked = false;
    return was;
}

uint32_t CAnimButton::TextureToShow() const {
    const int32_t state = GetState();
    if (state == kStateHover && m_hoverSet != -1) return m_collection.GetTexture(m_hoverSet, 0);
    if (state == kStatePressed && m_pressedSet != -1) return m_collection.GetTexture(m_pressedSet, 0);
    return m_collection.GetTexture(m_set, m_frame);
}

void CAnimButton::Draw(int32_t dest, int32_t x, int32_t y, int32_t) {
    if (!IsVisible()) return;
    const int32_t left = x + m_pos.x;
    const int32_t top = y + m_pos.y;
    const RynRect rect{left, top, left + m_size.x, top + m_size.y};
    // Leaving here keeps m_drawnTexture as it was, so a change not yet shown goes on asking for a
    // redraw.
    if (!ryn_IsRectInClippingRegion(&rect)) return;
    const uint32_t texture = TextureToShow();
    // Recorded before the handle check, so a current frame that cannot be drawn does not ask for a
    // redraw for ever.
    m_drawnTexture = texture;
    RynTextureInfo info{};
    // A handle the library no longer knows is not drawn.
    if (texture == 0 || !ryn_GetTextureInfo(texture, &info)) return;
    // Source, destination and colour are library-wide state, so each is put back for whatever
    // draws next.
    const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(texture));
    const int32_t previousDest = ryn_SetRenderDest(dest);
    const uint32_t previousColour = ryn_SetConstantColor(m_colour);
    ryn_DrawBitmapRect(0, 0, left, top, info.width, info.height);
    ryn_SetConstantColor(previousColour);
    ryn_SetRenderDest(previousDest);
    ryn_SetRenderSource(previousSource);
}

void CAnimButton::AddToRedrawRegion(const Point3& origin) {
    const int32_t state = GetState();
    bool add = false;
    if (m_fullRedrawCount < kRedrawRegionCount) {
        ++m_fullRedrawCount;
        add = true;
    } else if (state != m_lastState && ((state == kStateHover && m_hoverSet != -1) ||
                                        (state == kStatePressed && m_pressedSet != -1))) {
        add = true;
    } else if (m_drawnTexture != m_currentTexture) {
        // Also covers leaving a hover or pressed picture: the texture last drawn was that picture,
        // not the current frame, so the frame gets drawn again.
        add = true;
    }
    // Stored before the early return, so a state change counts as new in one call only.
    m_lastState = state;
    if (!add) return;
    const int32_t left = origin.x + m_pos.x;
    const int32_t top = origin.y + m_pos.y;
    const RynRect r{left, top, left + m_size.x, top + m_size.y};
    ryn_AddClipRect_r(&r);
}

void CAnimButton::CopyTo(CAnimButton& target) const {
    if (&target == this) return;
    target.CopyFrom(*this);
    target.m_clicked = m_clicked;
    target.m_collection.Copy(m_collection);
    target.m_frame = m_frame;
    target.m_set = m_set;
    target.m_drawnTexture = m_drawnTexture;
    target.m_currentTexture = m_currentTexture;
    target.m_queuedSet = m_queuedSet;
    target.m_queuedStartFrame = m_queuedStartFrame;
    target.m_queuedRepeats = m_queuedRepeats;
    target.m_queuedFrameTime = m_queuedFrameTime;
    target.m_repeats = m_repeats;
    target.m_framesInSet = m_framesInSet;
    target.m_frameTime = m_frameTime;
    // The last step time goes along, so the copy continues a running set in step with the source.
    target.m_lastStep = m_lastStep;
    target.m_hoverSet = m_hoverSet;
    target.m_lastState = m_lastState;
    target.m_pressedSet = m_pressedSet;
    target.m_colour = m_colour;
}
