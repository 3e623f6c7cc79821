/*
 * Draws the piece of sea chart that belongs to a letter as a new texture. The chart's place is
 * worked out from the position in the letter, its pixels are copied enlarged and recoloured, the
 * mark is drawn on top, and last the pieces the letter's mask lacks are cleared. The chart
 * textures are held by a reference of their own throughout. The caller receives the finished
 * texture and owns it, or gets 0 if no step could deliver one.
 */
#include "maps/MapExcerpt.h"

#include <algorithm>
#include <cstdio>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/TextureList.h"
#include "events/PlayerMessage.h"
#include "maps/NavMap.h"

namespace {
constexpr const char* kChartFile = "./scripts/scrollmaps.ini";
constexpr int32_t kDefaultChartTexture = 30001;
constexpr int32_t kMarkFrame = 7;
// The mark is drawn twice its chart size so that it reads on the enlarged picture.
constexpr int32_t kMarkScale = 2;

// Widens the distance from the middle value 128 by half and clamps the result: 200 becomes 236, 50
// becomes 11, and 240 would be 296 and ends at 255.
int32_t Push(int32_t v) {
    return std::clamp(v + (v - 128) / 2, 0, 255);
}

// The pitch counts bytes, so the step is made on a byte pointer before returning to pixels.
uint32_t* Row(const RynLockInfo& info, int32_t y) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(info.pixels) + y * info.pitch);
}

// The chart as the navigation map holds it.
uint32_t ChartTexture() {
    const int32_t id = g_IniCache.GetInt("Navmap0", "BGTexID", kDefaultChartTexture, kChartFile);
    const CPackedTexture* t = g_TextureList.FindTexture(id);
    return t ? t->texture : 0;
}

// Enlarges the chart's excerpt into the picture with the aged colours.
bool CopyAged(uint32_t chart, uint32_t picture, const MapExcerptPlace& place) {
    RynLockInfo src{};
    if (!ryn_LockTexture(static_cast<int32_t>(chart), &src) || !src.pixels) return false;
    RynLockInfo dst{};
    if (!ryn_LockTexture(static_cast<int32_t>(picture), &dst) || !dst.pixels) {
        // The chart is already locked at this point and has to be released on this way out too.
        ryn_UnlockTexture(static_cast<int32_t>(chart));
        return false;
    }
    const int32_t width = std::min(dst.width, kExcerptWidth);
    const int32_t height = std::min(dst.height, kExcerptHeight);
    for (int32_t y = 0; y < height; ++y) {
        // The division repeats each chart row kExcerptScale times, as the one below does for
        // columns; nothing is blended.
        const int32_t cy = place.top + y / kExcerptScale;
        uint32_t* out = Row(dst, y);
        // Rows beyond the chart become fully transparent, and so do single pixels beyond its
        // sides.
        if (cy < 0 || cy >= src.height) {
            std::fill(out, out + width, 0u);
            continue;
        }
        const uint32_t* in = Row(src, cy);
        for (int32_t x = 0; x < width; ++x) {
            const int32_t cx = place.left + x / kExcerptScale;
            out[x] = cx >= 0 && cx < src.width ? AgedMapColour(in[cx]) : 0u;
        }
    }
    ryn_UnlockTexture(static_cast<int32_t>(picture));
    ryn_UnlockTexture(static_cast<int32_t>(chart));
    return true;
}

void DrawMark(uint32_t picture, const MapExcerptPlace& place) {
    const CPackedTexture* mark = g_TextureList.FindTexture(kWaypointTexture);
    // Frame 7 needs at least eight rectangles in the list; with fewer the picture simply goes
    // without a mark.
    if (!mark || !mark->texture || mark->rects.size() <= kMarkFrame) return;
    const TextureRect& r = mark->rects[kMarkFrame];
    const int32_t w = r.width * kMarkScale, h = r.height * kMarkScale;
    // The drawing state is shared with the rest of the program, so the three former values are
    // kept and put back in reverse order.
    const int32_t previousDest = ryn_SetRenderDest(static_cast<int32_t>(picture));
    const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(mark->texture));
    const uint32_t previousColour = ryn_SetConstantColor(0xFFFFFFFFu);
    ryn_StretchBitmapRect(r.x, r.y, r.width, r.height, place.markX - w / 2, place.markY - h / 2, w, h);
    ryn_SetConstantColor(previousColour);
    ryn_SetRenderSource(previousSource);
    ryn_SetRenderDest(previousDest);
}

// Pieces numbered row by row; a piece whose bit is missing from the mask is cut away.
void CutMissingPieces(uint32_t picture, uint16_t mask) {
    // With all nine bits set nothing is to be cut, and the picture need not be locked.
    if ((mask & 0x1FF) == 0x1FF) return;
    RynLockInfo info{};
    if (!ryn_LockTexture(static_cast<int32_t>(picture), &info) || !info.pixels) return;
    const int32_t width = std::min(info.width, kExcerptWidth);
    const int32_t height = std::min(info.height, kExcerptHeight);
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* out = Row(info, y);
        // The limit of 2 gives leftover pixels at the bottom to the last row of pieces, as the one
        // below does on the right. Row 1 and column 2 make piece 5, which is bit 0x20.
        const int32_t row = std::min(y / kExcerptPieceHeight, 2);
        for (int32_t x = 0; x < width; ++x) {
            const int32_t piece = row * 3 + std::min(x / kExcerptPieceWidth, 2);
            if (!(mask & (1u << piece))) out[x] = 0;
        }
    }
    ryn_UnlockTexture(static_cast<int32_t>(picture));
}
} // namespace

MapExcerptPlace PlaceMapExcerpt(int32_t x, int32_t y, int32_t chartWidth, int32_t chartHeight) {
    const int32_t halfW = kExcerptChartWidth / 2, halfH = kExcerptChartHeight / 2;
    // A chart smaller than the excerpt keeps the excerpt at its top-left corner.
    const int32_t cx = std::max(halfW, std::min(x, chartWidth - halfW));
    const int32_t cy = std::max(halfH, std::min(y, chartHeight - halfH));
    MapExcerptPlace p;
    p.left = cx - halfW;
    p.top = cy - halfH;
    // Half a scale step puts the mark in the middle of the enlarged chart pixel. Near the chart's
    // edge the excerpt stops and the mark moves away from the centre instead.
    p.markX = (x - p.left) * kExcerptScale + kExcerptScale / 2;
    p.markY = (y - p.top) * kExcerptScale + kExcerptScale / 2;
    return p;
}

// Works from the average of the three channels and keeps the alpha. White becomes 255, 255, 127, a
// middle grey of 128 becomes 224, 128, 32, and black stays black.
uint32_t AgedMapColour(uint32_t argb) {
    const int32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    const int32_t grey = (r + g + b) / 3, half = grey / 2;
    // Brown ink on yellowed paper: the light parts turn ochre, the dark ones deep brown.
    const int32_t red = Push(grey + half);
    const int32_t green = Push(grey);
    const int32_t blue = std::max(0, half - (128 - half) / 2);
    return (argb & 0xFF000000u) | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
}

uint32_t DrawMapExcerpt(const PlayerMessage& letter) {
    // The navigation map's pictures; a reference of our own keeps them while we draw (and
    // loads them when the map has not).
    const bool listed = g_TextureList.Load(kChartFile, kNavTextureOwner);
    const uint32_t chart = ChartTexture();
    RynTextureInfo info{};
    uint32_t picture = 0;
    if (chart && ryn_GetTextureInfo(chart, &info) && info.width > 0 && info.height > 0)
        picture = ryn_CreateMemoryTexture(kExcerptWidth, kExcerptHeight, 35);
    if (picture) {
        // In the letter, offsets 12 and 14 hold the position and offset 10 the mask of pieces.
        const MapExcerptPlace place =
            PlaceMapExcerpt(letter.U16(12), letter.U16(14), info.width, info.height);
        if (CopyAged(chart, picture, place)) {
            // The mark comes before the cutting, so a mark lying on a missing piece disappears
            // with it.
            DrawMark(picture, place);
            CutMissingPieces(picture, letter.U16(10));
        } else {
            ryn_FreeMemoryTexture(picture);
            picture = 0;
        }
    }
    // Released only if the load succeeded, so that the references stay balanced.
    if (listed) g_TextureList.Unload(kChartFile, kNavTextureOwner);
    return picture;
}
