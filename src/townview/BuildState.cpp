// Construction sites, rising buildings and fires: the state every placed building carries
// and how it changes drawing and stepping.
#include <algorithm>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "app/OptionsScreen.h"
#include "townview/IsoBuildings.h"
#include "townview/LightningView.h"

// Both clips are shared by the burning buildings, and their offsets are rewritten for one building
// and anchor at a time. PlaceFireClip must therefore run right before a clip is measured or drawn.
CAnimFrameSet FireClipA;
CAnimFrameSet FireClipB;

namespace {

// The rows of the soft edge above the built part.
constexpr int32_t kFadeRows = 22;

// Anchors 0 and 1 use the first clip, 2 and 3 the second.
const CAnimFrameSet& ClipOf(int32_t anchor) {
    return anchor < 2 ? FireClipA : FireClipB;
}

CAnimFrameSet& MutableClipOf(int32_t anchor) {
    return anchor < 2 ? FireClipA : FireClipB;
}

// The first frame of the burning loop, inside the clip.
int32_t LoopStart(const CAnimFrameSet& clip) {
    // A header without a second entry starts the loop at frame 0, and a start past the end is
    // pulled back to the last frame.
    const int32_t n = static_cast<int32_t>(clip.frames.size());
    const int32_t first = clip.header.size() > 1 ? clip.header[1] : 0;
    return std::clamp(first, 0, std::max(n - 1, 0));
}

// A random frame of the burning loop.
int8_t RandomLoopFrame(const CAnimFrameSet& clip) {
    const int32_t n = static_cast<int32_t>(clip.frames.size());
    const int32_t first = LoopStart(clip);
    // An empty clip has nothing to choose from; the cap of 127 below keeps the result within the
    // signed byte of anchorFrames.
    if (n - first <= 0) return 0;
    return static_cast<int8_t>(std::min(first + ViewRandom().Next() % (n - first), 127));
}

// Without an options screen the level is 2, enough for Update to spawn its extra figures.
int32_t DetailOption() {
    return g_pOptionsScreen ? g_pOptionsScreen->GetOption(OPT_DETAILS) : 2;
}

// Places the shared clip of anchor i so that its first frame stands centred on the anchor.
bool PlaceFireClip(const CIsoGraphic& look, int32_t i) {
    int32_t ax, ay;
    CAnimFrameSet& clip = MutableClipOf(i);
    if (!GetFireAnchor(look, i, ax, ay) || clip.frames.empty()) return false;
    // The clip is centred across the anchor and its bottom edge rests on it. With an anchor at 40,
    // 60, a first frame of 20 by 30 and no building offset, the clip starts at 30, 30. Later
    // frames keep this offset whatever their size.
    clip.offX = static_cast<int16_t>(look.frameSet1.offX + ax - clip.frames[0].w / 2);
    clip.offY = static_cast<int16_t>(look.frameSet1.offY + ay - clip.frames[0].h);
    return true;
}

} // namespace

bool GetFireAnchor(const CIsoGraphic& look, int32_t i, int32_t& x, int32_t& y) {
    if (!look.hasFrameSet1 || i < 0 || i > 3 || look.frameSet1.header.size() <= static_cast<size_t>(i))
        return false;
    // One header word packs x in the upper and y in the lower 16 bits, both signed: 0x0010FFF8 is
    // x 16, y -8. A word of 0 means no anchor, and x and y are then left untouched.
    const uint32_t v = static_cast<uint32_t>(look.frameSet1.header[static_cast<size_t>(i)]);
    if (v == 0) return false;
    x = static_cast<int16_t>(v >> 16);
    y = static_cast<int16_t>(v & 0xFFFF);
    return true;
}

int32_t CBuildState::GetBuildPhase() const {
    // anchorFrames[2] stands for the whole fire state: -2 is no fire, -1 burnt out, 0 and up a
    // burning frame. The result is 0 for a plain finished building, and 1 or 2 when a fire state,
    // unfinished work or both apply.
    return (anchorFrames[2] >= -1 ? 1 : 0) + (done != total ? 1 : 0);
}

int32_t CBuildState::BuiltRows(const CIsoGraphic* look) const {
    const int32_t h = look ? look->sprite[3] : 0;
    // The world never reports a total of 0; it counts as complete.
    if (total == 0) return h;
    // A sprite 120 rows high at 30 of 100 shows 36 rows. The product is formed in 64 bits because
    // it can outgrow 32.
    return static_cast<int32_t>(static_cast<int64_t>(h) * done / total);
}

void CBuildState::InvalidateAnchors(const CIsoGraphic* look, int32_t x, int32_t y, int32_t strip) const {
    if (!look || !g_pLightningView || look->strips.empty()) return;
    // A strip out of range falls back to the last of the first tilesW strips; strips from tilesW
    // on are drawn one strip width further right.
    if (strip < 0 || static_cast<size_t>(strip) >= look->strips.size()) strip = look->tilesW - 1;
    const IsoRect& s = look->strips[static_cast<size_t>(strip)];
    const int32_t left = strip < look->tilesW ? x : x + s.w;
    for (int32_t i = 0; i < 4; ++i) {
        if (!PlaceFireClip(*look, i)) continue;
        const CAnimFrameSet& clip = ClipOf(i);
        // A negative frame number is measured as the first frame. PlaceFireClip has already ruled
        // out an empty clip, so size() - 1 below cannot wrap.
        const uint32_t frame = anchorFrames[i] >= 0 ? static_cast<uint32_t>(anchorFrames[i]) : 0;
        int32_t r[4];
        clip.FrameRect(left, y, s, std::min<uint32_t>(frame, static_cast<uint32_t>(clip.frames.size() - 1)),
                       r);
        // The clip's frames may differ in size: the first frame's box and the current one's.
        int32_t r0[4];
        clip.FrameRect(left, y, s, 0, r0);
        g_pLightningView->InvalidateSceneRect(
            RECT{std::min(r[0], r0[0]), std::min(r[1], r0[1]), std::max(r[2], r0[2]), std::max(r[3], r0[3])});
    }
}

void CBuildState::SetProgress(int32_t d, int32_t t, int32_t x, int32_t y, int32_t flag, CIsoObject& object,
                              const CIsoGraphic* look) {
    const uint16_t nd = static_cast<uint16_t>(std::clamp(d, 0, 0xFFFF));
    const uint16_t nt = static_cast<uint16_t>(std::clamp(t, 0, 0xFFFF));
    if (nd == done && nt == total) return;
    total = nt;
    done = nd;
    if (flag) {
        // A fire starts here. Below 50 the flames begin inside the loop at random frames, so they
        // burn out of step; from 50 on they play from the opening frame. A value above 50 loses
        // 50, so 80 is stored as 30.
        if (anchorFrames[2] == -2) {
            InvalidateAnchors(look, x, y);
            if (done < 50) {
                for (int32_t i = 0; i < 4; ++i)
                    anchorFrames[i] = RandomLoopFrame(ClipOf(i));
            } else {
                for (int8_t& f : anchorFrames)
                    f = 0;
                if (done > 50) done = static_cast<uint16_t>(done - 50);
            }
        } else if (done == 0) {
            // The boxes depend on the current frames, so they are marked before the frames become
            // -1.
            InvalidateAnchors(look, x, y);
            for (int8_t& f : anchorFrames)
                f = -1;
        }
    } else if (GetBuildPhase() != 0) {
        // The visible part trails the reported progress by a tenth of the total.
        const int32_t lag = total / 10;
        // With a total of 100 a reported 40 is stored as 30, and 10 or less as 0. A building with
        // no fire state and done equal to total has phase 0, skips this and keeps its full height.
        done = static_cast<uint16_t>(lag < done ? done - lag : 0);
    }
    object.Invalidate(x, y);
}

bool CBuildState::Draw(const CIsoGraphic* look, int32_t strip, int32_t x, int32_t y) const {
    return DrawAs(look, strip, x, y, false);
}

bool CBuildState::DrawMasked(const CIsoGraphic* look, int32_t strip, int32_t x, int32_t y) const {
    return DrawAs(look, strip, x, y, true);
}

bool CBuildState::DrawAs(const CIsoGraphic* look, int32_t strip, int32_t x, int32_t y, bool masked) const {
    // False means that no special state applies and nothing was drawn. A strip out of range
    // returns true below, although it draws nothing either.
    if (GetBuildPhase() == 0 || !look || !look->hasFrameSet1) return false;
    if (strip < 0 || static_cast<size_t>(strip) >= look->strips.size()) return true;
    const IsoRect& s = look->strips[static_cast<size_t>(strip)];
    const int32_t left = strip < look->tilesW ? x : x + s.w;
    const int32_t built = BuiltRows(look);
    // Rows of this strip below the building line, counted from the strip's bottom. For a sprite at
    // y 0 with height 120 and 36 rows built, the line is at row 84; a strip ending at row 100 gets
    // 16. A negative value means the strip lies wholly above the line.
    int32_t g = built - (look->sprite[1] + look->sprite[3]) + (s.y + s.h);
    // Kept because the tint and the soft edge both replace the constant colour; its alpha byte
    // carries over into each of them.
    const uint32_t colour = ryn_GetConstantColor();
    // The site; a burnt-out or burning building stands on a blackened one.
    if (HasEffect()) ryn_SetConstantColor((colour & 0xFF000000u) | 0x282828u);
    // In the light layer a missing mask lights nothing.
    if (!masked || look->frameSet1Mask)
        look->frameSet1.DrawFrameInStrip(left, y, s, 0, masked ? look->frameSet1Mask : 0);
    ryn_SetConstantColor(colour);
    const uint32_t rows = masked ? look->fogMask : look->texture;
    // A burnt-out building shows only its site. A strip a little above the line is still visited,
    // since the soft edge can reach into it.
    if (anchorFrames[2] != -1 && g > -kFadeRows && rows) {
        // A strip built to its top leaves no row for the edge, and the loop below then ends at
        // once.
        g = std::min<int32_t>(g, s.h);
        const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(rows));
        if (g > 0) ryn_DrawBitmapRect(s.x, s.y + s.h - g, left, y - g, s.w, g);
        // A soft edge above the cut: each row a little more transparent; the lights' edge
        // starts a little fainter.
        const int32_t full = static_cast<int32_t>(colour >> 24);
        // At full alpha the building's edge fades from 255 and the lights' from 204, in steps of a
        // twenty-second. The first building row above the line gets 243, the last one 11.
        const int32_t a = masked ? full / 5 * 4 : full;
        const double step = a / static_cast<double>(kFadeRows);
        for (int32_t k = 1; k < kFadeRows && a - k * step >= 1; ++k) {
            const int32_t row = s.h - g - k;
            if (row < 0) break;
            // With a negative g the first fade rows belong to the strip below; for g = -5 the rows
            // up to k = 5 are skipped.
            if (row >= s.h) continue;
            const uint32_t alpha = static_cast<uint32_t>(a - k * step);
            ryn_SetConstantColor((alpha << 24) | (colour & 0x00FFFFFFu));
            ryn_DrawBitmapRect(s.x, s.y + row, left, y - s.h + row, s.w, 1);
        }
        ryn_SetConstantColor(colour);
        ryn_SetRenderSource(previous);
    }
    // Flames come last to lie over the building, and they are left out of the light layer.
    if (IsBurning() && !masked) {
        for (int32_t i = 0; i < 4; ++i) {
            if (anchorFrames[i] < 0 || !PlaceFireClip(*look, i)) continue;
            ClipOf(i).DrawFrameInStrip(left, y, s, static_cast<uint32_t>(anchorFrames[i]));
        }
    }
    return true;
}

bool CBuildState::Update(int32_t x, int32_t y, int32_t strip, const CIsoGraphic* look) {
    if (GetBuildPhase() == 0) return false;
    // Burnt-out buildings and plain construction sites have no flames to step, but their state
    // still applies.
    if (anchorFrames[2] < 0) return true;
    const uint32_t now = g_FrameClock.frameTotal;
    // The signed difference keeps the comparison right when the millisecond clock wraps.
    if (look && static_cast<int32_t>(now - nextTime) >= 0) {
        const IsoRect* s = strip >= 0 && static_cast<size_t>(strip) < look->strips.size()
                               ? &look->strips[static_cast<size_t>(strip)]
                               : nullptr;
        const int32_t left = s && strip >= look->tilesW ? x + s->w : x;
        for (int32_t i = 0; i < 4; ++i) {
            int32_t ax, ay;
            const CAnimFrameSet& clip = ClipOf(i);
            const int32_t n = static_cast<int32_t>(clip.frames.size());
            if (!GetFireAnchor(*look, i, ax, ay) || n == 0) continue;
            const int32_t first = LoopStart(clip);
            // The opening frames play once, then the loop repeats. With 30 frames and a loop from
            // 10, frames 0 to 8 play, the step to 9 jumps to a random loop frame, and the step
            // past 29 returns to 10. The random entry sets the four flames out of step.
            int32_t f = anchorFrames[i] + 1;
            if (f == first - 1)
                f = RandomLoopFrame(clip);
            else if (f >= n)
                f = first;
            anchorFrames[i] = static_cast<int8_t>(std::clamp(f, 0, 127));
            const int32_t r = ViewRandom().Next();
            if (s && g_pLightningView && f % (13 - r % 4) == 0 && DetailOption() >= 2) {
                const int32_t w = clip.frames[0].w, h = clip.frames[0].h;
                // The start scatters around the anchor by an eighth of the clip width: a width of
                // 40 gives -5 to 4. The size checks here and for y avoid a remainder by zero on
                // tiny clips.
                const int32_t sx = ax + g_pLightningView->GetSceneOriginX() + look->frameSet1.offX - s->x +
                                   left + (w >= 4 ? r % (w / 4) : 0) - w / 8;
                const int32_t sy = ay + g_pLightningView->GetSceneOriginY() + look->frameSet1.offY - s->h -
                                   s->y + y - (h >= 10 ? r % (h / 10) : 0) - g_pLightningView->GetY();
                // Positions are passed in 16.16 fixed point. The parameter holds a quarter of the
                // clip height in its upper 16 bits, so a height of 30 gives 7 there.
                g_pLightningView->SpawnCreature(sx << 16, sy << 16, 18,
                                                static_cast<uint32_t>((h & ~3) * 16384 + 0x24), 32);
            }
        }
        // One timer serves all four anchors, so the second clip also runs at the first clip's
        // pace. It is at least 1 ms, or 100 without a header.
        const int32_t perFrame = FireClipA.header.empty() ? 100 : std::max(FireClipA.header[0], 1);
        nextTime = now + static_cast<uint32_t>(perFrame);
        InvalidateAnchors(look, x, y, strip);
    }
    // The sound is requested on every update of a burning building, not just when a frame changes.
    if (g_pLightningView) {
        int32_t sx = x, sy = y;
        g_pLightningView->ViewToScene(sx, sy);
        g_pLightningView->RequestBuildingSound(sx, sy, 0);
    }
    return true;
}
