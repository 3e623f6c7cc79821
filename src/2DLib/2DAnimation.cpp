/*
 * Plays a frame-by-frame animation read from an ANIM section of an ini file. Load fills a list of
 * frames, each a set of texture pieces with a position and size, and loads the timer that sets the
 * pace. No frame index is advanced anywhere: GetCurrentFrame works it out from the timer whenever
 * drawing, size or redraw code asks. Draw notes the frame it painted, and AddToRedrawRegion
 * compares that with the current one to decide whether the area must be repainted.
 */
#include "2DAnimation.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "2DLib/FormatPositional.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/DisplaySetup.h"
#include "2DLib/TextureList.h"


C2DAnimation::C2DAnimation() : CDrawable() {}

CString C2DAnimation::GetClassName() const {
    return CString("C2DAnimation");
}

// Drops frames, timer state and ID, so Load can start from here and also return here when it
// fails. The last drawn frame becomes -1, which no real frame number equals, so the next redraw
// check invalidates.
void C2DAnimation::Reset() {
    Init();
    m_frames.clear();
    m_timer.Reset();
    m_lastDrawnFrame = -1;
    m_enabled = false;
    m_state = kStateDisabled;
    SetID(-1);
}

bool C2DAnimation::Load(const char* file, int32_t number) {
    Reset();
    bool ok = number >= 0 && file != nullptr;
    const char* f = file ? file : "";
    char section[64];
    FormatPositional(section, sizeof section, "ANIM%d", number);

    // A missing Count reads as -1 and fails the load, while 0 is accepted and gives an animation
    // without frames.
    const int32_t count = g_IniCache.GetInt(section, "Count", -1, f);
    if (count < 0 || count > kMaxAnimFrames) ok = false;
    for (int32_t fr = 0; ok && fr < count; ++fr) {
        char key[32];
        FormatPositional(key, sizeof key, "FrameCount%d", fr);
        int32_t n = g_IniCache.GetInt(section, key, 0, f);
        // One oversized frame rejects the whole animation. A zero or negative count passes and
        // still adds an empty frame, which keeps frame numbers in step with the Frame%d keys.
        if (n > kMaxFrameElements) {
            ok = false;
            break;
        }
        FormatPositional(key, sizeof key, "Frame%d", fr);
        const std::string value = ini2d::GetString(section, key, "0 0 0 0 0 0 0 0", f);
        Frame frame;
        size_t start = 0;
        // Stops at n elements or at the end of the list, whichever comes first, so a frame can
        // hold fewer than FrameCount announced. Because start may equal the length, a trailing
        // comma yields one more element, all zeros, if n allows it.
        while (n > 0 && static_cast<int32_t>(frame.elements.size()) < n && start <= value.size()) {
            const size_t comma = value.find(',', start);
            const std::string element =
                value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            int32_t v[6] = {0, 0, 0, 0, 0, 0};
            // The fifth and eighth numbers are skipped: "7 2 10 20 0 32 16 0" gives texture 7,
            // piece 2 and the element values 10, 20, 32, 16. Numbers that are absent stay 0.
            std::sscanf(element.c_str(), "%d %d %d %d %*d %d %d %*d", &v[0], &v[1], &v[2], &v[3], &v[4],
                        &v[5]);
            // The three lists grow together; the getters and Draw check an index against elements
            // alone and then use it in the other two.
            frame.textureNumbers.push_back(v[0]);
            frame.pieces.push_back(v[1]);
            frame.elements.push_back(AnimElement{v[2], v[3], v[4], v[5]});
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        m_frames.push_back(std::move(frame));
    }

    const int32_t timerCount = g_IniCache.GetInt(section, "TimerCount", -1, f);
    const std::string timers = ini2d::GetString(section, "Timers", "1", f);
    const std::string timerIds = ini2d::GetString(section, "TimerIDs", "0", f);
    int32_t timerNumber = 0;
    // TimerCount only has to be present and not -1; its value is not used further. The timer comes
    // from the first token of Timers and the first number of TimerIDs.
    if (timerCount == -1 || timers.empty() || timerIds.empty() ||
        std::sscanf(timerIds.c_str(), "%d", &timerNumber) != 1) {
        ok = false;
    } else if (ok) {
        const std::vector<std::string> tokens = ini2d::SplitTokens(timers, true);
        const std::string timerFile = tokens.empty() ? std::string() : tokens[0];
        ok = m_timer.Load(ini2d::FileOrDefault(timerFile.c_str()), timerNumber);
    }

    int32_t x = 0, y = 0;
    std::sscanf(ini2d::GetString(section, "Pos", "0 0", f).c_str(), "%d %d", &x, &y);
    SetOffset(Point3{x, y, 0});
    ini2d::GetString(section, "Special", "none", f);

    // Failures above only clear ok, so this is the one place that undoes a partial load. ID,
    // sounds and tooltips are set after it, for a complete animation only.
    if (!ok) {
        Reset();
        m_visible = false;
        return false;
    }
    SetID(number);
    LoadSounds(f, section);
    LoadTooltips(f, section);
    // The stored size covers every frame, so that the area redrawn for the animation holds
    // whichever frame is shown.
    Point3 extent{0, 0, 0};
    for (int32_t fr = 0; fr < GetFrameCount(); ++fr) {
        int32_t w = 0, h = 0;
        GetFrameExtent(fr, w, h);
        extent.x = std::max(extent.x, w);
        extent.y = std::max(extent.y, h);
    }
    CDrawable::SetSize(extent);
    m_visible = true;
    return true;
}

bool C2DAnimation::Save(const char*) {
    return false;
}

void C2DAnimation::OnMouseEvent(POINT, int32_t) {}

void C2DAnimation::OnKey(UINT, UINT, UINT) {}

void C2DAnimation::Start(bool run, bool loop) {
    m_timer.Start(run, loop, -1.0f);
}

void C2DAnimation::CopyTo(C2DAnimation& other) const {
    if (&other == this) return;
    other.CopyFrom(*this);
    m_timer.CopyTo(other.m_timer);
    other.m_frames = m_frames;
    other.m_lastDrawnFrame = m_lastDrawnFrame;
}

// Scales the timer's next key to the frame count, then steps back one frame during the first half
// of a running interval. With 4 frames and 8 keys, next = 6 gives 6 * 4 / 8 = 3, or 2 while
// percent is below 50. When next equals the key count the result is 4, which the clamp brings down
// to 3. With no frames it answers 0, so callers must check the index before using it.
int32_t C2DAnimation::GetCurrentFrame() {
    const int32_t frames = GetFrameCount();
    if (frames < 2) return 0;
    uint32_t next = 0;
    float percent = 0.0f;
    m_timer.EvaluateNow(next, percent);
    const uint32_t keys = m_timer.GetKeyCount() == 0 ? 1 : m_timer.GetKeyCount();
    int32_t frame = static_cast<int32_t>(static_cast<float>(next) * static_cast<float>(frames) /
                                         static_cast<float>(keys));
    if (m_timer.IsRunning() && percent < 50.0f) --frame;
    // With fewer frames than key times the rule gives -1 early in the first interval: the
    // first frame is shown then.
    return std::clamp(frame, 0, frames - 1);
}

// Measured from the animation's origin, not from the leftmost element: an element at x 10 and 32
// wide gives a width of 42. For a bad frame number the outputs are left untouched.
bool C2DAnimation::GetFrameExtent(int32_t frame, int32_t& width, int32_t& height) const {
    if (frame < 0 || frame >= GetFrameCount()) return false;
    width = 0;
    height = 0;
    for (const AnimElement& e : m_frames[static_cast<size_t>(frame)].elements) {
        width = std::max(width, e.x + e.width);
        height = std::max(height, e.y + e.height);
    }
    return true;
}

// A bad frame number counts as 0 elements, so the element getters check frame and element with a
// single comparison.
int32_t C2DAnimation::GetElementCount(int32_t frame) const {
    if (frame < 0 || frame >= GetFrameCount()) return 0;
    return static_cast<int32_t>(m_frames[static_cast<size_t>(frame)].elements.size());
}

bool C2DAnimation::GetElement(int32_t frame, int32_t element, AnimElement& out) const {
    if (element < 0 || element >= GetElementCount(frame)) return false;
    out = m_frames[static_cast<size_t>(frame)].elements[static_cast<size_t>(element)];
    return true;
}

int32_t C2DAnimation::GetElementTextureNumber(int32_t frame, int32_t element) const {
    if (element < 0 || element >= GetElementCount(frame)) return -1;
    return m_frames[static_cast<size_t>(frame)].textureNumbers[static_cast<size_t>(element)];
}

// True means only that the indices are valid; texture receives whatever FindTexture answers.
bool C2DAnimation::GetElementTexture(int32_t frame, int32_t element, CPackedTexture*& texture,
                                     int32_t& piece) const {
    if (element < 0 || element >= GetElementCount(frame)) return false;
    const Frame& fr = m_frames[static_cast<size_t>(frame)];
    texture = g_TextureList.FindTexture(fr.textureNumbers[static_cast<size_t>(element)]);
    piece = fr.pieces[static_cast<size_t>(element)];
    return true;
}

// Gives the extent of the frame showing now, which can be smaller than the size Load stored. The
// cast is needed because GetCurrentFrame evaluates the timer and is not const.
void C2DAnimation::GetSize(Point3& size) const {
    size = Point3{0, 0, 0};
    const int32_t frame = const_cast<C2DAnimation*>(this)->GetCurrentFrame();
    int32_t w = 0, h = 0;
    if (GetFrameExtent(frame, w, h)) size = Point3{w, h, 0};
}

bool C2DAnimation::SetSize(const Point3& size) {
    return CDrawable::SetSize(size);
}

void C2DAnimation::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    (void)z;
    // The empty check also protects the frame lookup below, since GetCurrentFrame answers 0 even
    // without frames.
    if (m_frames.empty() || !m_visible) return;
    const int32_t frame = GetCurrentFrame();
    const int32_t ox = m_pos.x + x;
    const int32_t oy = m_pos.y + y;
    const int32_t previousDest = ryn_SetRenderDest(dest);
    const uint32_t previousColour = ryn_SetConstantColor(0xFFFFFFFF);
    bool sourceReplaced = false;
    int32_t previousSource = 0;
    const Frame& fr = m_frames[static_cast<size_t>(frame)];
    for (size_t i = 0; i < fr.elements.size(); ++i) {
        const AnimElement& e = fr.elements[i];
        uint32_t texture = 0;
        TextureRect piece{0, 0, 0, 0};
        if (g_TextureList.GetPiece(fr.textureNumbers[i], fr.pieces[i], &texture, &piece)) {
            const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(texture));
            // Only the first replaced source is the caller's; later calls return the texture of an
            // earlier element, so they must not overwrite it.
            if (!sourceReplaced) {
                previousSource = previous;
                sourceReplaced = true;
            }
            ryn_DrawBitmapRect(piece.x, piece.y, ox + e.x, oy + e.y, e.width, e.height);
        } else {
            // A piece that is not loaded shows as a grey and black outline.
            const uint32_t previousBlend = ryn_SetBlendMode(1);
            // The right and bottom edges are inclusive, hence the - 1: left 10 and width 32 end at
            // 41.
            const int32_t l = ox + e.x, t = oy + e.y, r = ox + e.x + e.width - 1, b = oy + e.y + e.height - 1;
            ryn_SetConstantColor(0xFFAAAAAA);
            DrawLine2D(l, t, l, b);
            DrawLine2D(l, t, r, t);
            ryn_SetConstantColor(0xFF000000);
            DrawLine2D(r, t, r, b);
            DrawLine2D(l, b, r, b);
            // Back to white, so that the outline's black does not tint the pieces drawn after it.
            ryn_SetConstantColor(0xFFFFFFFF);
            ryn_SetBlendMode(previousBlend);
        }
    }
    m_lastDrawnFrame = frame;
    ryn_SetConstantColor(previousColour);
    if (previousDest) ryn_SetRenderDest(previousDest);
    if (sourceReplaced) ryn_SetRenderSource(previousSource);
}

// An early return in Draw leaves the last drawn frame unchanged, so a hidden animation that was
// never drawn invalidates on each call.
void C2DAnimation::AddToRedrawRegion(const Point3& origin) {
    if (GetCurrentFrame() != m_lastDrawnFrame) Invalidate();
    CDrawable::AddToRedrawRegion(origin);
}
