// 2D drawing and clipping entry points.
#include "RynCore.h"

#include <algorithm>
#include <cmath>

using namespace ryn;

namespace {

// Target gives the surface with its rows whole and any waiting fill made, which the callers here
// need because they read pixels through Row() themselves.
Surface* Source() {
    return Target(Lib().source);
}

// Sprite draws read a packed picture as it is.
Surface* SpriteSource() {
    return DrawSource(Lib().source);
}

// Rectangles are half-open: one with left 0 and right 10 holds columns 0 to 9, so neighbours
// sharing an edge never both claim a pixel. An empty list makes every point invisible.
bool PointVisible(const std::vector<RynRect>& clips, int32_t x, int32_t y) {
    for (const RynRect& c : clips)
        if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) return true;
    return false;
}

// Null when no clipper is active: numbering starts at 1, so the value 0 kept in activeClipper
// finds no entry. The pointer goes into the map and is good only until that clipper is freed.
Region* ActiveRegion() {
    Library& lib = Lib();
    auto it = lib.clippers.find(lib.activeClipper);
    return it == lib.clippers.end() ? nullptr : &it->second;
}

// Whether any part of the rectangle may be drawn under the current clipping of the
// destination.
int32_t RectVisible(const RynRect& r) {
    Library& lib = Lib();
    if (IsEmpty(r)) return 0;
    // Only the size of the back buffer matters here, so it is taken without making the fill that
    // waits on it. Going through Target would force that fill on every visibility test and lose
    // what waiting saves.
    const Surface* dst = lib.dest == RYN_BACK_BUFFER ? BackKeepingFill() : Target(lib.dest);
    if (!dst) return 0;
    for (const RynRect& c : ClipRects(lib.dest, *dst))
        if (!IsEmpty(Intersect(c, r))) return 1;
    return 0;
}

uint32_t NewClipper() {
    Library& lib = Lib();
    const uint32_t handle = lib.nextClipper++;
    // Indexing the map is what creates the entry, an empty region. The new clipper is not made
    // active; that takes a separate ryn_SetActiveClipper call.
    lib.clippers[handle];
    return handle;
}

int32_t FreeClipper(uint32_t clipper) {
    Library& lib = Lib();
    if (!lib.clippers.erase(clipper)) return 0;
    // Freeing the active clipper also deactivates it, so that activeClipper does not keep a handle
    // whose region is gone.
    if (lib.activeClipper == clipper) lib.activeClipper = 0;
    return 1;
}

// Two pixels mixed, `w` (0..256) of the second.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) {
    // The weights add up to 256, so two equal channels come out unchanged: 255 * iw + 255 * w is
    // 65280, and shifted right by 8 that is 255 again. The sum also fits 16 bits, so two channels
    // can share one 32-bit word without one running into the other.
    const uint32_t iw = 256 - w;
    const uint32_t rb = (((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    // Alpha and green are moved down before multiplying and the product is left where it lies,
    // since its high bytes are already at the places of alpha and green. Only the mask is needed,
    // no shift back.
    const uint32_t ag = (((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
    return rb | ag;
}

// Where a destination pixel's centre falls in the source rectangle from sStart, sSize wide:
// the source pixel at or before it, the next one and the next one's weight (0..256), both
// kept inside [sLow, sHigh).
struct Tap {
    int32_t i0, i1;
    uint32_t w;
};

// Works in 1/256ths of a source pixel. `d` and `dStart` are destination positions, and [sLow,
// sHigh) must not be empty, or the clamp would have its bounds reversed.
Tap FilterTap(int32_t d, int32_t dStart, int32_t dSize, int32_t sStart, int32_t sSize, int32_t sLow,
              int32_t sHigh) {
    // Doubling and adding 1 takes the centre of the destination pixel, and the final -128 goes
    // back half a source pixel so that whole values fall on source centres. Stretching 2 pixels to
    // 4 from 0 gives u = -64, 64, 192 and 320; clamped to 0..256, these become source pixel 0,
    // then mixes of 0 and 1 with weights 64 and 193, then pixel 1.
    const int64_t u = sStart * int64_t{256} + (int64_t(d - dStart) * 2 + 1) * sSize * 128 / dSize - 128;
    const int64_t lo = sLow * int64_t{256}, hi = (sHigh - 1) * int64_t{256};
    const int64_t c = std::clamp(u, lo, hi);
    const int32_t i0 = static_cast<int32_t>(c >> 8);
    const uint32_t frac = static_cast<uint32_t>(c & 0xFF);
    // Adding the top bit of the fraction spreads 0..255 over 0..256, so a fraction of 255 gives
    // the second pixel its full weight. At the last source pixel i1 is held equal to i0, so
    // nothing beyond sHigh is read.
    return Tap{i0, std::min(i0 + 1, sHigh - 1), frac + (frac >> 7)};
}

// An enlarging stretch of a filtered texture: each pixel mixes the four source pixels
// around its centre, so a small picture lies smooth over a large area. The mix depends
// only on the pixel's place in the whole destination rectangle, so drawing it in pieces
// gives the same pixels as drawing it whole. Gives the bounds of what it drew.
RynRect StretchFiltered(const Surface& src, const RynRect& from, Surface& dst, const RynRect& area,
                        int32_t dstWidth, int32_t dstHeight, uint32_t blend, AlphaKind kind) {
    Library& lib = Lib();
    RynRect drawn{};
    // The taps are scaled by the whole of `from` but held inside the part of it that the surface
    // has. A source rectangle hanging over the edge therefore keeps its scale and repeats the edge
    // pixels.
    const RynRect inside = Intersect(from, RynRect{0, 0, src.width, src.height});
    if (IsEmpty(inside)) return drawn;
    const uint32_t colour = lib.constantColour;
    // The list is copied, so the loop does not depend on the one ClipRects returns by reference
    // staying unchanged while the spans are drawn.
    const std::vector<RynRect> clips = ClipRects(lib.dest, dst);
    for (const RynRect& clip : clips) {
        const RynRect c = Intersect(clip, area);
        if (IsEmpty(c)) continue;
        drawn = Bounds(drawn, c);
        const int32_t n = c.right - c.left;
        // Column taps are the same for every row, so they are worked out once per clip rectangle.
        // The row bands below only read them and can share them between threads.
        std::vector<Tap> xs(static_cast<size_t>(n));
        for (int32_t x = c.left; x < c.right; ++x)
            xs[static_cast<size_t>(x - c.left)] = FilterTap(
                x, area.left, dstWidth, from.left, from.right - from.left, inside.left, inside.right);
        ForRows(c.top, c.bottom, n, [&](int32_t top, int32_t bottom) {
            // Each band has its own row buffer, because bands may run at the same time on
            // different threads.
            std::vector<uint32_t> row(static_cast<size_t>(n));
            for (int32_t y = top; y < bottom; ++y) {
                const Tap ty = FilterTap(y, area.top, dstHeight, from.top, from.bottom - from.top, inside.top,
                                         inside.bottom);
                const uint32_t* r0 = src.Row(ty.i0);
                const uint32_t* r1 = src.Row(ty.i1);
                for (int32_t i = 0; i < n; ++i) {
                    const Tap& tx = xs[static_cast<size_t>(i)];
                    // Mixes across in the upper and the lower source row first, then between the
                    // two results, one colour at a time, before any blending with the destination.
                    row[static_cast<size_t>(i)] =
                        Mix(Mix(r0[tx.i0], r0[tx.i1], tx.w), Mix(r1[tx.i0], r1[tx.i1], tx.w), ty.w);
                }
                SpanDraw(dst.Row(y) + c.left, row.data(), n, blend, colour, kind);
            }
        });
    }
    return drawn;
}

// Pixels drawn into `dst` from `src` within `drawn`: a picture's blend keeps an opaque
// destination opaque, so its alpha kind stays known; a buffer's alpha is left over from
// blending and may bring anything.
void TouchDrawnFrom(Surface& dst, const Surface& src, const RynRect& drawn) {
    if (src.isBuffer)
        dst.Touch(drawn);
    else
        dst.TouchDrawn(drawn);
}

} // namespace

int32_t ryn_DrawBackdrop_impl(uint32_t texture) {
    Surface* src = Picture(texture);
    if (!src) return 0;
    // Draws the whole texture at the destination's top left corner in its own size, not stretched
    // to fill. The draw is not queued: `mayQueue` is left at false.
    return DrawRect(*src, 0, 0, 0, 0, src->width, src->height, EffectiveBlend(src), Lib().constantColour) ? 1
                                                                                                          : 0;
}

int32_t ryn_DrawBitmapRect_impl(int32_t srcX, int32_t srcY, int32_t dstX, int32_t dstY, int32_t width,
                                int32_t height) {
    Surface* src = SpriteSource();
    if (!src) return 0;
    // The last argument lets the draw be queued when it is a picture going to the back buffer. The
    // clipping is taken at this moment, so later changes to the clip state do not affect it.
    return DrawRect(*src, srcX, srcY, dstX, dstY, width, height, EffectiveBlend(src), Lib().constantColour,
                    nullptr, true)
               ? 1
               : 0;
}

int32_t ryn_DrawBitmapRectWithAlphaMask_impl(int32_t srcX, int32_t srcY, int32_t dstX, int32_t dstY,
                                             int32_t width, int32_t height, uint32_t mask, int32_t maskX,
                                             int32_t maskY) {
    Library& lib = Lib();
    Surface* src = Source();
    Surface* m = Texture(mask);
    Surface* dst = Target(lib.dest);
    if (!src || !m || !dst || width <= 0 || height <= 0) return 0;
    // The mask's alpha, cut to one bit, decides which source pixels are drawn.
    const uint32_t blend = EffectiveBlend(src);
    // Source and mask are both addressed by the offset from this unclipped corner, so clipping
    // hides pixels without shifting the picture or the mask.
    const RynRect area{dstX, dstY, dstX + width, dstY + height};
    std::vector<uint32_t> row;
    RynRect drawn{};
    for (const RynRect& clip : ClipRects(lib.dest, *dst)) {
        const RynRect c = Intersect(clip, area);
        if (IsEmpty(c)) continue;
        drawn = Bounds(drawn, c);
        for (int32_t y = c.top; y < c.bottom; ++y) {
            // The row starts out as zeros and a pixel that is masked out or lies outside the
            // source or the mask stays zero, which leaves the destination as it is in every blend.
            row.assign(static_cast<size_t>(c.right - c.left), 0);
            for (int32_t x = c.left; x < c.right; ++x) {
                // With srcX 10, maskX 0 and dstX 100, destination column 103 reads source column
                // 13 and mask column 3.
                const int32_t sx = srcX + (x - dstX), sy = srcY + (y - dstY);
                const int32_t mx = maskX + (x - dstX), my = maskY + (y - dstY);
                if (sx < 0 || sy < 0 || sx >= src->width || sy >= src->height) continue;
                if (mx < 0 || my < 0 || mx >= m->width || my >= m->height) continue;
                // A mask alpha of 128 lets the pixel through and 127 does not. The mask's strength
                // is not carried further: a pixel let through keeps its own source alpha.
                if ((m->Row(my)[mx] >> 24) < 128) continue;
                row[static_cast<size_t>(x - c.left)] = src->Row(sy)[sx];
            }
            // Passed as Blended whatever the source's own kind, because the zeros put in for
            // left-out pixels would be copied as they are by a loop for opaque pixels.
            SpanDraw(dst->Row(y) + c.left, row.data(), c.right - c.left, blend, lib.constantColour,
                     AlphaKind::Blended);
        }
    }
    TouchDrawnFrom(*dst, *src, drawn);
    return 1;
}

int32_t ryn_StretchBitmapRect_impl(int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
                                   int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight) {
    Library& lib = Lib();
    Surface* src = Source();
    Surface* dst = Target(lib.dest);
    if (!src || !dst || srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return 0;
    // Equal sizes need no sampling, so this goes to the plain rectangle draw, whatever the
    // texture's filter flag says.
    if (srcWidth == dstWidth && srcHeight == dstHeight)
        return DrawRect(*src, srcX, srcY, dstX, dstY, dstWidth, dstHeight, EffectiveBlend(src),
                        lib.constantColour);
    const uint32_t blend = EffectiveBlend(src);
    const AlphaKind kind = src->Kind();
    const bool same = src == dst;
    // The far edges are added in 64 bits and held at INT32_MAX, so a huge width does not wrap
    // round to a negative right edge and make the area empty.
    const RynRect area{dstX, dstY,
                       static_cast<int32_t>(std::min<int64_t>(int64_t(dstX) + dstWidth, INT32_MAX)),
                       static_cast<int32_t>(std::min<int64_t>(int64_t(dstY) + dstHeight, INT32_MAX))};
    // Filtering applies when at least one side grows; a pure shrink takes the nearest sample
    // below. A surface stretched onto itself is left out as well, since the filter reads two
    // source rows for each row it writes.
    if ((src->flags & RYN_TEX_FILTER) && !same && (srcWidth < dstWidth || srcHeight < dstHeight)) {
        // Mixing opaque pixels gives opaque ones, so that kind can be kept. Mixing a pixel of
        // alpha 0 with one of 255 gives values in between, so a Binary source must be drawn as
        // Blended.
        const RynRect drawn = StretchFiltered(*src, RynRect{srcX, srcY, srcX + srcWidth, srcY + srcHeight},
                                              *dst, area, dstWidth, dstHeight, blend,
                                              kind == AlphaKind::Opaque ? kind : AlphaKind::Blended);
        TouchDrawnFrom(*dst, *src, drawn);
        return 1;
    }
    std::vector<uint32_t> row;
    // Nearest sample at each destination pixel's centre, kept inside the source.
    auto sample = [](int32_t d, int32_t dStart, int32_t dSize, int32_t sStart, int32_t sSize, int32_t limit) {
        // Shrinking 4 source pixels to 2 from 0 gives 1 * 4 / 4 = 1 and 3 * 4 / 4 = 3, so pixels 1
        // and 3 are taken. The clamp is to the whole surface, not to the source rectangle, and
        // repeats the surface's edge pixel beyond it.
        const int64_t s = sStart + ((int64_t(d - dStart) * 2 + 1) * sSize) / (int64_t(dSize) * 2);
        return static_cast<int32_t>(std::clamp<int64_t>(s, 0, limit - 1));
    };
    const std::vector<RynRect> clips = ClipRects(lib.dest, *dst);
    RynRect drawn{};
    for (const RynRect& clip : clips) {
        const RynRect c = Intersect(clip, area);
        if (IsEmpty(c)) continue;
        drawn = Bounds(drawn, c);
        const int32_t n = c.right - c.left;
        // The source column of each destination column is worked out once per clip rectangle and
        // used for all its rows.
        std::vector<int32_t> xs(static_cast<size_t>(n));
        for (int32_t x = c.left; x < c.right; ++x)
            xs[static_cast<size_t>(x - c.left)] = sample(x, dstX, dstWidth, srcX, srcWidth, src->width);
        row.resize(static_cast<size_t>(n));
        for (int32_t y = c.top; y < c.bottom; ++y) {
            const uint32_t* s = src->Row(sample(y, dstY, dstHeight, srcY, srcHeight, src->height));
            for (int32_t i = 0; i < n; ++i)
                row[static_cast<size_t>(i)] = s[xs[static_cast<size_t>(i)]];
            // When a surface is stretched onto itself, the rows already drawn change what later
            // rows read, so the kind found before the loop is not relied on.
            SpanDraw(dst->Row(y) + c.left, row.data(), n, blend, lib.constantColour,
                     same ? AlphaKind::Blended : kind);
        }
    }
    TouchDrawnFrom(*dst, *src, drawn);
    return 1;
}

int32_t ryn_FillSolidRect_impl(int32_t x, int32_t y, int32_t width, int32_t height) {
    Library& lib = Lib();
    Surface* dst = Target(lib.dest);
    if (!dst || width <= 0 || height <= 0) return 0;
    const RynRect area{x, y, static_cast<int32_t>(std::min<int64_t>(int64_t(x) + width, INT32_MAX)),
                       static_cast<int32_t>(std::min<int64_t>(int64_t(y) + height, INT32_MAX))};
    const uint32_t blend = EffectiveBlend(nullptr);
    // An opaque clear of the back buffer waits: what is copied over it is never filled.
    const bool waits = dst == &lib.back && lib.pendingFill.rects.empty() &&
                       (lib.constantColour >> 24) == 255 &&
                       (blend == RYN_BLEND_NORMAL || blend == RYN_BLEND_TEXTURE);
    RynRect drawn{};
    for (const RynRect& clip : ClipRects(lib.dest, *dst)) {
        const RynRect c = Intersect(clip, area);
        if (IsEmpty(c)) continue;
        drawn = Bounds(drawn, c);
        // A waiting fill only records its rectangles. Append does no overlap handling, which fits
        // because the clip rectangles are disjoint and so are their parts inside `area`.
        if (waits) {
            lib.pendingFill.Append(c);
            continue;
        }
        // Bands never share a row, so the threads can write the destination directly without
        // locking.
        ForRows(c.top, c.bottom, c.right - c.left, [&](int32_t top, int32_t bottom) {
            for (int32_t row = top; row < bottom; ++row)
                SpanFill(dst->Row(row) + c.left, c.right - c.left, blend, lib.constantColour);
        });
    }
    // One colour serves all waiting rectangles, which is why a fill may wait only when no other is
    // waiting.
    if (waits) lib.pendingColour = lib.constantColour;
    // The change is recorded now even when the fill waits, so the surface's changed area already
    // covers pixels that are written later.
    dst->TouchDrawn(drawn);
    return 1;
}

int32_t ryn_DrawLine_impl(float x1, float y1, float x2, float y2) {
    Library& lib = Lib();
    Surface* dst = Target(lib.dest);
    if (!dst || !std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return 0;
    const std::vector<RynRect>& clips = ClipRects(lib.dest, *dst);
    // With nothing visible the line counts as drawn. This also has to come before clips.front() is
    // used below.
    if (clips.empty()) return 1;
    // Ends beyond this lose the pixel precision of a float; such lines are refused.
    const float limit = 1.0e7f;
    if (std::fabs(x1) > limit || std::fabs(y1) > limit || std::fabs(x2) > limit || std::fabs(y2) > limit)
        return 0;
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    // One step per pixel along the longer axis leaves no gaps. From (0,0) to (4,2) there are 4
    // steps, giving (0,0), (1,1), (2,1), (3,2) and (4,2). A line whose ends coincide has 0 steps
    // and draws one pixel.
    const int64_t steps = static_cast<int64_t>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
    // Only the steps that can meet the clip rectangles' bounds are walked, so far ends cost
    // nothing; each step lands where it would on the whole line.
    RynRect box = clips.front();
    for (const RynRect& c : clips)
        box = {std::min(box.left, c.left), std::min(box.top, c.top), std::max(box.right, c.right),
               std::max(box.bottom, c.bottom)};
    // t0 and t1 bound the part of the line worth walking, as fractions of its length; each cut
    // narrows them by one axis.
    double t0 = 0.0, t1 = 1.0;
    auto cut = [&](double start, double delta, double low, double high) {
        if (delta == 0.0) {
            // A line parallel to this axis' edges never crosses them, so it is either between them
            // throughout or wholly outside. Setting t0 to 2, above any t1, marks it as missed.
            if (start < low || start > high) t0 = 2.0;
            return;
        }
        double a = (low - start) / delta, b = (high - start) / delta;
        // A line running towards smaller coordinates meets the high edge first, so the two
        // crossings are put in order.
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    };
    // The box is widened by a pixel on each side because positions are rounded to the nearest
    // pixel, so a point just outside can still land inside. The exact test is PointVisible, made
    // for each pixel.
    cut(x1, dx, box.left - 1.0, box.right + 1.0);
    cut(y1, dy, box.top - 1.0, box.bottom + 1.0);
    if (t0 > t1) return 1;
    // Rounded down here and up for `last`, so the walk may take a step too many at either end but
    // leaves out none that could be visible.
    const int64_t first =
        steps ? std::max<int64_t>(0, static_cast<int64_t>(std::floor(t0 * double(steps)))) : 0;
    const int64_t last =
        steps ? std::min<int64_t>(steps, static_cast<int64_t>(std::ceil(t1 * double(steps)))) : 0;
    const uint32_t blend = EffectiveBlend(nullptr);
    RynRect drawn{};
    int32_t lastX = INT32_MIN, lastY = INT32_MIN;
    for (int64_t i = first; i <= last; ++i) {
        const double t = steps ? double(i) / double(steps) : 0.0;
        const int32_t x = static_cast<int32_t>(std::floor(x1 + double(dx) * t + 0.5));
        const int32_t y = static_cast<int32_t>(std::floor(y1 + double(dy) * t + 0.5));
        // A fractional length can put two steps on one pixel: from x = 0 to 0.25 there is 1 step,
        // and both ends round to column 0. Without this check a translucent line would blend twice
        // there and show a darker or brighter spot.
        if (x == lastX && y == lastY) continue;
        lastX = x;
        lastY = y;
        if (!PointVisible(clips, x, y)) continue;
        SpanFill(dst->Row(y) + x, 1, blend, lib.constantColour);
        drawn = Bounds(drawn, RynRect{x, y, x + 1, y + 1});
    }
    dst->TouchDrawn(drawn);
    return 1;
}

// Like the other setters of drawing state that hand back the previous value, this lets a caller
// change the colour for a few draws and then put it back.
uint32_t ryn_SetConstantColor_impl(uint32_t colour) {
    Library& lib = Lib();
    const uint32_t previous = lib.constantColour;
    lib.constantColour = colour;
    return previous;
}

uint32_t ryn_GetConstantColor_impl(void) {
    return Lib().constantColour;
}

uint32_t ryn_SetBlendMode_impl(uint32_t mode) {
    Library& lib = Lib();
    const uint32_t previous = lib.blendMode;
    // The texture flags' form (mode << 24) is accepted as well.
    if (mode > RYN_BLEND_LAST) mode = (mode >> 24) & 7;
    // Three bits can still hold a number beyond the last mode, so the range is tested again, with
    // the texture's own mode as the fallback.
    lib.blendMode = mode <= RYN_BLEND_LAST ? mode : RYN_BLEND_TEXTURE;
    return previous;
}

uint32_t ryn_SetColorKey_impl(uint32_t colour) {
    Library& lib = Lib();
    const uint32_t previous = lib.colourKey;
    // The key set here is for later loads: a picture decodes with the key of its load, even when
    // the decode comes after another key was set.
    lib.colourKey = colour;
    return previous;
}

uint32_t ryn_GetColorKey_impl(void) {
    return Lib().colourKey;
}

// Polygons are not drawn by this renderer.
int32_t ryn_SetPolygonDrawMode_impl(int32_t) {
    return 0;
}
int32_t ryn_2dPoly_impl(const void*, int32_t) {
    return 0;
}
int32_t ryn_2dPoly_COL_impl(const void*, int32_t) {
    return 0;
}
int32_t ryn_2dPoly_COLUV_impl(const void*, int32_t) {
    return 0;
}
int32_t ryn_2dPoly_UV_impl(const void*, int32_t) {
    return 0;
}
int32_t ryn_2dPoly_indexed_dw_impl(const void*, int32_t, const uint32_t*, int32_t) {
    return 0;
}
int32_t ryn_2dPoly_UV_indexed_dw_impl(const void*, int32_t, const uint32_t*, int32_t) {
    return 0;
}
int32_t ryn_2dPoly_COL_indexed_dw_impl(const void*, int32_t, const uint32_t*, int32_t) {
    return 0;
}
int32_t ryn_2dPoly_COLUV_indexed_dw_impl(const void*, int32_t, const uint32_t*, int32_t) {
    return 0;
}

// Clipping.

uint32_t ryn_CreateClipper_impl(void) {
    return NewClipper();
}
uint32_t ryn_GetRectClipper_impl(void) {
    return NewClipper();
}

int32_t ryn_CopyClipper_impl(uint32_t dest, uint32_t source) {
    Library& lib = Lib();
    auto d = lib.clippers.find(dest);
    auto s = lib.clippers.find(source);
    if (d == lib.clippers.end() || s == lib.clippers.end()) return 0;
    // Copies the rectangles themselves, so the two clippers change independently afterwards. What
    // the destination held before is replaced, not added to.
    d->second = s->second;
    return 1;
}

int32_t ryn_FreeClipper_impl(uint32_t clipper) {
    return FreeClipper(clipper);
}
int32_t ryn_FreeRectClipper_impl(uint32_t clipper) {
    return FreeClipper(clipper);
}

uint32_t ryn_SetActiveClipper_impl(uint32_t clipper) {
    Library& lib = Lib();
    const uint32_t previous = lib.activeClipper;
    // An unknown handle deactivates clipping by region rather than keeping the former clipper. The
    // caller still gets the former handle back and is not told of the difference.
    lib.activeClipper = lib.clippers.count(clipper) ? clipper : 0;
    return previous;
}

// Returns the number of rectangles and, when `bounds` is given, the box around them: {0,0,10,10}
// and {20,5,30,8} give {0,0,30,10}. A result of 0 means either no active clipper, with `bounds`
// left untouched, or an empty one, with `bounds` set to zeros.
int32_t ryn_GetActiveClipperInfo_impl(RynRect* bounds) {
    const Region* region = ActiveRegion();
    if (!region) return 0;
    if (bounds) {
        RynRect b{0, 0, 0, 0};
        for (const RynRect& r : region->rects) {
            if (IsEmpty(b))
                b = r;
            else
                b = {std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right),
                     std::max(b.bottom, r.bottom)};
        }
        *bounds = b;
    }
    return static_cast<int32_t>(region->rects.size());
}

int32_t ryn_ResetClipper_impl(void) {
    Region* region = ActiveRegion();
    if (!region) return 0;
    // Only the contents go; the clipper keeps its handle and stays active, ready for new
    // rectangles.
    region->Clear();
    return 1;
}

int32_t ryn_AddClipRect_4i_impl(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Region* region = ActiveRegion();
    if (!region) return 0;
    region->Add({left, top, right, bottom});
    return 1;
}

int32_t ryn_AddClipRect_r_impl(const RynRect* rect) {
    // Calls the exported entry point rather than its _impl, so the call passes through the wrapper
    // described in RynCore.h. A null rectangle changes nothing and returns 0.
    return rect ? ryn_AddClipRect_4i(rect->left, rect->top, rect->right, rect->bottom) : 0;
}

int32_t ryn_SubClipRect_4i_impl(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Region* region = ActiveRegion();
    if (!region) return 0;
    region->Subtract({left, top, right, bottom});
    return 1;
}

int32_t ryn_SubClipRect_r_impl(const RynRect* rect) {
    return rect ? ryn_SubClipRect_4i(rect->left, rect->top, rect->right, rect->bottom) : 0;
}

int32_t ryn_SetClipRect_4i_impl(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Only stored here; whether it limits drawing is up to the clipping mode. Draws already queued
    // keep the clipping they were queued with.
    Lib().clipRect = RynRect{left, top, right, bottom};
    return 1;
}

int32_t ryn_SetClipRect_impl(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return ryn_SetClipRect_4i(left, top, right, bottom);
}

int32_t ryn_SetClipRect_r_impl(const RynRect* rect) {
    return rect ? ryn_SetClipRect_4i(rect->left, rect->top, rect->right, rect->bottom) : 0;
}

int32_t ryn_GetClipRect_4i_impl(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    const RynRect& r = Lib().clipRect;
    // Each pointer may be null, so a caller can ask for just the edges it needs.
    if (left) *left = r.left;
    if (top) *top = r.top;
    if (right) *right = r.right;
    if (bottom) *bottom = r.bottom;
    return 1;
}

int32_t ryn_GetClipRect_r_impl(RynRect* rect) {
    if (!rect) return 0;
    *rect = Lib().clipRect;
    return 1;
}

int32_t ryn_IsRectInClippingRegion_impl(const RynRect* rect) {
    return rect ? RectVisible(*rect) : 0;
}
int32_t ryn_IsRectInClippingRegion_r_impl(const RynRect* rect) {
    return rect ? RectVisible(*rect) : 0;
}
int32_t ryn_IsRectInClippingRegion_4i_impl(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // The answer follows the clipping mode and destination set at the time of the call, not only
    // the active clipper.
    return RectVisible({left, top, right, bottom});
}

int32_t ryn_Set2dClippingMode_impl(int32_t mode) {
    Library& lib = Lib();
    const int32_t previous = lib.clipMode;
    // A mode out of range leaves the current one in place. The return value is the previous mode
    // in both cases, so a caller who must know whether it was taken has to read the mode back.
    if (mode >= RYN_CLIP_NONE && mode <= RYN_CLIP_LAYER) lib.clipMode = mode;
    return previous;
}

int32_t ryn_Get2dClippingMode_impl(void) {
    return Lib().clipMode;
}
