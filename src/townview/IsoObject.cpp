/*
 * Turns LET files into looks, draws objects from them and keeps the textures they share. Load
 * reads the file's bytes and passes them to LoadLetBytes, which parses the common layout and
 * leaves parameters and higher block types to the virtual ReadParams and ReadBlock. Objects hold
 * no pixels: drawing, invalidating and hit testing go through the look that GetGraphic returns.
 * Looks and clips store only handles from one cache searched by name, and the cache alone frees
 * them. After ReleaseIsoTextures those handles are dead, so looks must be cleared or loaded again
 * before they are drawn.
 */
#include "townview/IsoObject.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "2DLib/ArchiveFile.h"
#include "2DLib/DisplaySetup.h"
#include "2DLib/GraphicsBinding.h"
#include "townview/IsoBuildings.h"
#include "townview/LightningView.h"

namespace {

// Little-endian reads that never pass `end`.
bool Get32(const uint8_t*& p, const uint8_t* end, int32_t& v) {
    // Comparing the bytes left, not p + 4 with end, avoids forming a pointer past the buffer. The
    // cursor moves only on success.
    if (end - p < 4) return false;
    v = static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                             uint32_t(p[3]) << 24);
    p += 4;
    return true;
}

bool GetRect(const uint8_t*& p, const uint8_t* end, IsoRect& r) {
    int32_t v[4];
    for (int32_t& x : v)
        if (!Get32(p, end, x)) return false;
    // Keeps the low 16 bits of each value, so 65537 in the file becomes 1. A failed read leaves r
    // unchanged, though the cursor may have moved.
    r = IsoRect{static_cast<uint16_t>(v[0]), static_cast<uint16_t>(v[1]), static_cast<uint16_t>(v[2]),
                static_cast<uint16_t>(v[3])};
    return true;
}

// A length-prefixed name (its zero included); names longer than a path are refused.
bool GetName(const uint8_t*& p, const uint8_t* end, std::string& name) {
    int32_t n;
    if (!Get32(p, end, n) || n < 0 || n > 512 || end - p < n) return false;
    name.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
    const size_t zero = name.find('\0');
    if (zero != std::string::npos) name.resize(zero);
    // The cursor passes the full stored length even when the name is cut at an earlier zero:
    // "a.tga" with its zero is stored as 6 bytes.
    p += n;
    return true;
}

// Counts that a file may hold at most.
constexpr int32_t kMaxParams = 64;
// These limits are tested before a resize, so a damaged count cannot ask for a huge allocation.
constexpr int32_t kMaxFrames = 4096;
constexpr int32_t kMaxHeader = 64;
constexpr int32_t kMaxBlocks = 1024;
// Channels count from block type 3, so types 3 to 34 are accepted.
constexpr int32_t kMaxChannels = 32;

// One loaded texture. The entry owns the handle, while looks and clips only copy it.
struct CachedTexture {
    uint32_t handle = 0;
    // Nonzero once a look that asked for the texture had its snow flag set; it is not cleared
    // again while the entry lives.
    uint32_t snow = 0;
    // Kept so that ReloadFogMask can load the mask with the same key.
    uint32_t colourKey = 0;
    std::vector<uint32_t> palette; // 256 entries when the texture has one
    std::string name;
};
std::vector<CachedTexture> g_IsoTextures;

// Puts the folder before the last part of the path: "a/b.tga" becomes "a/fogmaps/b.tga", and
// "b.tga" becomes "fogmaps/b.tga".
std::string FogMapName(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    if (slash == std::string::npos) return "fogmaps/" + name;
    return name.substr(0, slash + 1) + "fogmaps/" + name.substr(slash + 1);
}

} // namespace

// ---- clips ----

void CAnimFrameSet::Clear() {
    frames.clear();
    header.clear();
    texture = 0;
    textureName.clear();
    offX = offY = 0;
}

// The body is a counted header, two offsets, a frame count with 16 bytes a frame, a name and, only
// after a nonempty name, a colour key. On false the clip is partly filled and the cursor stands
// somewhere inside the block, so a caller that goes on must rewind it.
bool CAnimFrameSet::Read(const uint8_t*& p, const uint8_t* end, uint32_t defaultTexture, uint32_t snowFlag) {
    Clear();
    int32_t k;
    if (!Get32(p, end, k) || k < 0 || k > kMaxHeader) return false;
    header.resize(static_cast<size_t>(k));
    for (int32_t& v : header)
        if (!Get32(p, end, v)) return false;
    int32_t ox, oy, count;
    if (!Get32(p, end, ox) || !Get32(p, end, oy) || !Get32(p, end, count)) return false;
    // Dividing the bytes left avoids an overflow in the product: 40 bytes hold 2 rectangles, so a
    // count of 3 is refused.
    if (count < 0 || count > kMaxFrames || (end - p) / 16 < count) return false;
    offX = static_cast<int16_t>(ox);
    offY = static_cast<int16_t>(oy);
    frames.resize(static_cast<size_t>(count));
    for (IsoRect& r : frames)
        if (!GetRect(p, end, r)) return false;
    if (!GetName(p, end, textureName)) return false;
    if (textureName.empty()) {
        texture = defaultTexture;
        return true;
    }
    int32_t key;
    if (!Get32(p, end, key)) return false;
    // The result is ignored on purpose of the layout: the block was well formed, so the clip stays
    // with texture 0 and simply draws nothing from it.
    FindOrLoadIsoTexture(textureName.c_str(), texture, static_cast<uint32_t>(key), snowFlag);
    return true;
}

// Walks the same layout as Read, so a change to one needs the same change in the other. It moves a
// copy of the cursor and hands it back only when the whole body fits. No texture is loaded.
bool CAnimFrameSet::Skip(const uint8_t*& p, const uint8_t* end) {
    CAnimFrameSet scratch;
    const uint8_t* q = p;
    int32_t k;
    if (!Get32(q, end, k) || k < 0 || k > kMaxHeader || (end - q) / 4 < k) return false;
    q += 4 * k;
    int32_t ox, oy, count;
    if (!Get32(q, end, ox) || !Get32(q, end, oy) || !Get32(q, end, count)) return false;
    if (count < 0 || count > kMaxFrames || (end - q) / 16 < count) return false;
    q += 16 * count;
    std::string name;
    if (!GetName(q, end, name)) return false;
    if (!name.empty()) {
        int32_t key;
        if (!Get32(q, end, key)) return false;
    }
    p = q;
    return true;
}

// Gives the whole frame, not cut to the strip; an unknown frame gives an empty rectangle. With the
// strip's bottom at y 300, strip.h 100 and strip.y 40, an offY of 60 puts the top at 220, 20
// pixels below the strip's top.
void CAnimFrameSet::FrameRect(int32_t x, int32_t y, const IsoRect& strip, uint32_t frame,
                              int32_t out[4]) const {
    out[0] = out[1] = out[2] = out[3] = 0;
    if (frame >= frames.size()) return;
    const IsoRect& f = frames[frame];
    out[0] = x + offX - strip.x;
    out[1] = y + offY - strip.h - strip.y;
    out[2] = out[0] + f.w;
    out[3] = out[1] + f.h;
}

void CAnimFrameSet::DrawFrameInStrip(int32_t x, int32_t y, const IsoRect& strip, uint32_t frame,
                                     uint32_t from) const {
    if (!from) from = texture;
    if (frame >= frames.size() || !from) return;
    const IsoRect& f = frames[frame];
    // A frame wider than a strip is drawn in pieces, each strip adding its own share. Frames
    // entirely left or right of this strip are left to the others.
    if (offX + f.w <= strip.x || offX >= strip.x + strip.w) return;
    int32_t rel = offX - strip.x;
    int32_t left = x + rel, sx = f.x, w = f.w;
    // The frame starts left of the strip, so the overhang is cut from source and width alike. With
    // strip.x 34, offX 30 and a width of 10, rel is -4: drawing starts 4 pixels into the frame and
    // 6 remain.
    if (rel < 0) {
        left = x;
        sx = f.x - rel;
        w = f.w + rel;
    }
    if (left + w > x + strip.w) w = x + strip.w - left;
    if (w <= 0) return;
    const int32_t top = y + offY - strip.h - strip.y;
    const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(from));
    ryn_DrawBitmapRect(sx, f.y, left, top, w, f.h);
    ryn_SetRenderSource(previous);
}

// ---- looks ----

void CIsoGraphic::Clear() {
    fogMask = frameSet1Mask = texture = mainTexture = 0;
    strips.clear();
    hasFrameSet0 = hasFrameSet1 = false;
    frameSet0.Clear();
    frameSet1.Clear();
    winter.clear();
    letIndex = 0;
    std::fill(std::begin(sprite), std::end(sprite), int16_t{0});
    tilesW = tilesH = snow = typeCode = 0;
    channels.clear();
}

// Walks down from the wanted variant to the first one loaded: with variants 0 and 2 present, 4 and
// 3 both show 2, and 1 shows 0. A look without winter textures is left as it is.
void CIsoGraphic::SelectWinterVariant(int32_t index) {
    if (winter.empty()) return;
    index = std::clamp(index, 0, kWinterVariants - 1);
    for (int32_t i = index; i >= 0; --i)
        if (winter[static_cast<size_t>(i)]) {
            texture = winter[static_cast<size_t>(i)];
            return;
        }
}

void CIsoGraphic::GetStripRect(int32_t x, int32_t y, int32_t i, int32_t out[4]) const {
    const int32_t half = g_pLightningView ? g_pLightningView->GetTileW() / 2 : 17;
    if (i < 0 || static_cast<size_t>(i) >= strips.size()) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    const IsoRect& s = strips[static_cast<size_t>(i)];
    out[0] = x - i * half - (i >= tilesW ? half : 0);
    out[2] = out[0] + sprite[2];
    // y is the strip's bottom, and s.y - sprite[1] is how far the strip begins below the sprite's
    // top. With y 300, s.h 100, s.y 60 and sprite[1] 40, the sprite's top comes to 180.
    out[1] = y + sprite[1] - s.y - s.h;
    out[3] = out[1] + sprite[3];
}

// ---- the LET file ----

bool ReadLetIndex(const uint8_t* data, size_t size, uint16_t& index) {
    if (size < 8) return false;
    index = static_cast<uint16_t>(data[2] | data[3] << 8);
    return true;
}

bool ReadLetType(const uint8_t* data, size_t size, uint32_t& type) {
    if (size < 8) return false;
    type = uint32_t(data[4]) | uint32_t(data[5]) << 8 | uint32_t(data[6]) << 16 | uint32_t(data[7]) << 24;
    return true;
}

// The count sits at byte 36, after 8 bytes of signature, index and type and seven 4-byte values,
// which is why at least 40 bytes are needed. On false the list is empty.
bool ReadLetParams(const uint8_t* data, size_t size, std::vector<int32_t>& values) {
    values.clear();
    if (size < 40) return false;
    const uint8_t* p = data + 36;
    const uint8_t* end = data + size;
    int32_t n;
    if (!Get32(p, end, n) || n < 0 || n > kMaxParams || (end - p) / 4 < n) return false;
    values.resize(static_cast<size_t>(n));
    for (int32_t& v : values)
        Get32(p, end, v);
    return true;
}

bool ReadIsoFile(const char* name, std::vector<uint8_t>& bytes) {
    bytes.clear();
    CArchiveFile file;
    if (!file.Open(name, 0)) return false;
    const int32_t length = file.GetLength();
    // A scene file is small; anything past 64 MiB is not ours.
    if (length <= 0 || length > (64 << 20)) return false;
    bytes.resize(static_cast<size_t>(length));
    // A short read counts as a failure and empties the buffer, so no caller parses half a file.
    if (file.Read(bytes.data(), length) != length) {
        bytes.clear();
        return false;
    }
    return true;
}

// Keeps only the first parameter, as the snow flag, but must step over the rest: with n 3 it reads
// 4 bytes and skips 8, leaving the cursor on the strips. With no parameters g.snow stays
// unchanged.
bool CStdObj::ReadParams(const uint8_t*& p, const uint8_t* end, CIsoGraphic& g) {
    int32_t n;
    if (!Get32(p, end, n) || n < 0 || n > kMaxParams || (end - p) / 4 < n) return false;
    if (n > 0) {
        int32_t first = 0;
        Get32(p, end, first);
        g.snow = first != 0;
        p += 4 * (n - 1);
    }
    return true;
}

bool CStdObj::ReadBlock(const uint8_t*& p, const uint8_t* end, CIsoGraphic& g) {
    int32_t type;
    if (!Get32(p, end, type) || type < 3 || type - 3 >= kMaxChannels) return false;
    // The channel is the type minus 3, so a first block of type 5 makes three channels, the first
    // two empty. Code that uses channels must expect empty ones.
    if (g.channels.size() < static_cast<size_t>(type - 2)) g.channels.resize(static_cast<size_t>(type - 2));
    CAnimFrameSet clip;
    if (!clip.Read(p, end, g.mainTexture, g.snow)) return false;
    g.channels[static_cast<size_t>(type - 3)].clips.push_back(std::move(clip));
    return true;
}

// Fills g step by step and does not undo it on failure, so a false result can leave a partly
// filled look. g should come in cleared, because channel clips are appended to those already
// there.
bool CStdObj::LoadLetBytes(const uint8_t* data, size_t size, CIsoGraphic& g) {
    if (size < 40 || data[0] != 0 || data[1] != 'R') return false;
    const uint8_t* end = data + size;
    const uint8_t* p = data + 8;
    int32_t key, sx, sy, sw, sh, w, h;
    if (!Get32(p, end, key) || !Get32(p, end, sx) || !Get32(p, end, sy) || !Get32(p, end, sw) ||
        !Get32(p, end, sh) || !Get32(p, end, w) || !Get32(p, end, h))
        return false;
    g.letIndex = static_cast<uint16_t>(data[2] | data[3] << 8);
    // Only the low byte of the type is kept here, while ReadLetType returns all four.
    g.typeCode = data[4];
    g.sprite[0] = static_cast<int16_t>(sx);
    g.sprite[1] = static_cast<int16_t>(sy);
    g.sprite[2] = static_cast<int16_t>(sw);
    g.sprite[3] = static_cast<int16_t>(sh);
    g.tilesW = static_cast<uint8_t>(w);
    g.tilesH = static_cast<uint8_t>(h);
    // The sizes are tested after the cut to a byte, so a width of 256 becomes 0 and is refused.
    // Later code relies on both being at least 1 when it takes strip tilesW - 1.
    if (g.tilesW < 1 || g.tilesH < 1) return false;
    // Comes before any texture is loaded because g.snow, set here, goes into the cache entries.
    if (!ReadParams(p, end, g)) return false;
    // One strip for each tile along the two front edges, the corner tile shared: 3 by 2 tiles give
    // 4.
    const int32_t strips = g.tilesW + g.tilesH - 1;
    if ((end - p) / 16 < strips) return false;
    g.strips.resize(static_cast<size_t>(strips));
    for (IsoRect& s : g.strips)
        GetRect(p, end, s);
    std::string name;
    if (!GetName(p, end, name)) return false;
    // A missing main texture does not stop the parsing; it is reported by the return value at the
    // end.
    const bool textureOk =
        FindOrLoadIsoTexture(name.c_str(), g.mainTexture, static_cast<uint32_t>(key), g.snow);
    g.texture = g.mainTexture;
    // The mask is optional. Without one fogMask is 0 and DrawStripMasked draws nothing.
    FindOrLoadIsoTexture(FogMapName(name).c_str(), g.fogMask, static_cast<uint32_t>(key), 0);
    int32_t blocks;
    if (!Get32(p, end, blocks) || blocks < 0 || blocks > kMaxBlocks) return false;
    for (int32_t b = 0; b < blocks; ++b) {
        // Remembers where the type stands, so the block can be offered to ReadBlock and, if
        // refused, skipped from a known place.
        const uint8_t* at = p;
        int32_t type;
        if (!Get32(p, end, type)) return false;
        if (type == 0 || type == 1) {
            CAnimFrameSet& set = type == 0 ? g.frameSet0 : g.frameSet1;
            if (!set.Read(p, end, g.mainTexture, g.snow)) return false;
            (type == 0 ? g.hasFrameSet0 : g.hasFrameSet1) = true;
            // Only a set with a texture of its own gets a mask of its own.
            if (type == 1 && !set.textureName.empty())
                FindOrLoadIsoTexture(FogMapName(set.textureName).c_str(), g.frameSet1Mask, 0, 0);
        } else if (type == 2) {
            CAnimFrameSet clip;
            if (!clip.Read(p, end, g.mainTexture, g.snow)) return false;
            // A winter texture names its variant 0..4; one outside the table is dropped.
            if (clip.header.empty() || clip.header[0] < 0 || clip.header[0] >= kWinterVariants) continue;
            // The table is made in full at the first winter block, so any accepted variant number
            // has a slot and 0 marks an absent one.
            if (g.winter.empty()) g.winter.assign(kWinterVariants, 0);
            g.winter[static_cast<size_t>(clip.header[0])] = clip.texture;
        } else {
            p = at;
            // ReadBlock may fail after moving the cursor, so p is set again to just past the type.
            // A block the class refuses is skipped, and the load fails only when its body does not
            // fit.
            if (!ReadBlock(p, end, g)) {
                p = at + 4;
                if (!CAnimFrameSet::Skip(p, end)) return false;
            }
        }
    }
    // Slot 0 is the main texture whatever the file stored there, which gives SelectWinterVariant
    // its last fallback.
    if (!g.winter.empty()) g.winter[0] = g.mainTexture;
    return textureOk;
}

bool CStdObj::LoadLet(const char* fileName, CIsoGraphic& g) {
    std::vector<uint8_t> bytes;
    if (!ReadIsoFile(fileName, bytes)) return false;
    return LoadLetBytes(bytes.data(), bytes.size(), g);
}

// ---- objects ----

void CIsoObject::DrawStrip(int32_t x, int32_t y, int32_t i) {
    const CIsoGraphic* g = GetGraphic();
    if (!g || i < 0 || static_cast<size_t>(i) >= g->strips.size() || !g->texture) return;
    const IsoRect& s = g->strips[static_cast<size_t>(i)];
    const int32_t left = i < g->tilesW ? x : x + s.w;
    const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(g->texture));
    ryn_DrawBitmapRect(s.x, s.y, left, y - s.h, s.w, s.h);
    ryn_SetRenderSource(previous);
}

void CIsoObject::DrawStripMasked(int32_t x, int32_t y, int32_t i) {
    const CIsoGraphic* g = GetGraphic();
    if (!g || i < 0 || static_cast<size_t>(i) >= g->strips.size() || !g->fogMask) return;
    const IsoRect& s = g->strips[static_cast<size_t>(i)];
    const int32_t left = i < g->tilesW ? x : x + s.w;
    const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(g->fogMask));
    // Uses DrawStrip's source rectangle unchanged, so a mask has to be laid out like the texture
    // it belongs to.
    ryn_DrawBitmapRect(s.x, s.y, left, y - s.h, s.w, s.h);
    ryn_SetRenderSource(previous);
}

// Empties the look itself, so other objects that return the same look lose it too. The textures
// stay in the cache.
void CIsoObject::ReleaseGraphic() {
    if (CIsoGraphic* g = GetGraphicMutable()) g->Clear();
}

void CIsoObject::DrawTinted(int32_t x, int32_t y, uint32_t colour) {
    const CIsoGraphic* g = GetGraphic();
    if (!g || g->strips.empty() || !g->texture) return;
    const uint32_t previousColour = ryn_SetConstantColor(colour);
    const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(g->texture));
    // x belongs to the front corner strip, so the sprite starts tilesW - 1 strips further left: 3
    // tiles and strips 17 wide give 34 pixels. y is the bottom edge.
    ryn_DrawBitmapRect(g->sprite[0], g->sprite[1], x - (g->tilesW - 1) * g->strips[0].w, y - g->sprite[3],
                       g->sprite[2], g->sprite[3]);
    ryn_SetRenderSource(previous);
    ryn_SetConstantColor(previousColour);
}

// Covers the whole sprite, with (x, y) as the reference point of the front corner strip;
// InvalidateStrip covers one strip alone.
void CIsoObject::Invalidate(int32_t x, int32_t y) {
    const CIsoGraphic* g = GetGraphic();
    if (!g || !g_pLightningView || g->strips.empty()) return;
    int32_t r[4];
    g->GetStripRect(x, y, g->tilesW - 1, r);
    g_pLightningView->InvalidateSceneRect(RECT{r[0], r[1], r[2], r[3]});
}

void CIsoObject::InvalidateStrip(int32_t i, int32_t x, int32_t y) {
    const CIsoGraphic* g = GetGraphic();
    if (!g || !g_pLightningView || i < 0 || static_cast<size_t>(i) >= g->strips.size()) return;
    const IsoRect& s = g->strips[static_cast<size_t>(i)];
    const int32_t left = i < g->tilesW ? x : x + s.w;
    g_pLightningView->InvalidateSceneRect(RECT{left, y - s.h, left + s.w, y});
}

bool CIsoObject::Load(const char* fileName) {
    CIsoGraphic* g = GetGraphicMutable();
    return g && LoadLet(fileName, *g);
}

void CIsoObject::Update(int32_t, int32_t, int32_t) {}

int32_t CIsoObject::GetWidth() const {
    const CIsoGraphic* g = GetGraphic();
    return g ? g->sprite[2] : 0;
}
int32_t CIsoObject::GetHeight() const {
    const CIsoGraphic* g = GetGraphic();
    return g ? g->sprite[3] : 0;
}
int32_t CIsoObject::GetTilesW() const {
    const CIsoGraphic* g = GetGraphic();
    return g ? g->tilesW : 0;
}
int32_t CIsoObject::GetTilesH() const {
    const CIsoGraphic* g = GetGraphic();
    return g ? g->tilesH : 0;
}
uint8_t CIsoObject::GetTypeCode() const {
    const CIsoGraphic* g = GetGraphic();
    return g ? g->typeCode : 0;
}
uint16_t CIsoObject::GetLetIndex() const {
    const CIsoGraphic* g = GetGraphic();
    return g ? g->letIndex : 0;
}
uint32_t CIsoObject::GetTexture() const {
    const CIsoGraphic* g = GetGraphic();
    return g ? g->texture : 0;
}

void CIsoObject::SetProgress(int32_t, int32_t, int32_t, int32_t, int32_t) {}

void CIsoObject::SelectWinterVariant(int32_t index) {
    if (CIsoGraphic* g = GetGraphicMutable()) g->SelectWinterVariant(index);
}

// Hit test on the texture's own pixels. It locks the texture at each call, so it suits single
// queries better than loops over pixels.
bool CIsoObject::IsStripPixelOpaque(int32_t i, int32_t px, int32_t py) const {
    const CIsoGraphic* g = GetGraphic();
    if (!g || i < 0 || static_cast<size_t>(i) >= g->strips.size() || !g->texture) return false;
    const IsoRect& s = g->strips[static_cast<size_t>(i)];
    if (px < 0 || py < 0 || px >= s.w || py >= s.h) return false;
    RynLockInfo info{};
    if (!ryn_LockTexture(static_cast<int32_t>(g->texture), &info) || !info.pixels) return false;
    const int32_t x = s.x + px, y = s.y + py;
    bool opaque = false;
    // The strip's rectangle comes from the file and may reach past the texture, so the pixel is
    // checked against the real size; outside counts as clear.
    if (x < info.width && y < info.height) {
        // The pitch is in bytes and a pixel takes 4, hence the division.
        const uint32_t pixel = info.pixels[static_cast<size_t>(y) * static_cast<size_t>(info.pitch / 4) + x];
        // Faint edges do not count: alpha 63 is clear and 64 is opaque.
        opaque = (pixel >> 24) >= 0x40;
    }
    ryn_UnlockTexture(static_cast<int32_t>(g->texture));
    return opaque;
}

// ---- texture cache ----

bool FindOrLoadIsoTexture(const char* name, uint32_t& out, uint32_t colourKey, uint32_t snowFlag) {
    out = 0;
    if (!name || !*name) return false;
    for (CachedTexture& t : g_IsoTextures)
        if (strcasecmp(t.name.c_str(), name) == 0) {
            // A hit returns the first load's texture and ignores the colour key now asked for;
            // only the snow flag is merged.
            t.snow |= snowFlag;
            out = t.handle;
            return true;
        }
    // The key is global state of the graphics binding, so it is set for this one load and put back
    // even when the load fails.
    const uint32_t previousKey = ryn_SetColorKey(colourKey);
    const uint32_t flags = 1 | (colourKey ? RYN_TEX_COLORKEY : RYN_TEX_ALPHA);
    const uint32_t handle = LoadArchiveTexture(name, flags);
    ryn_SetColorKey(previousKey);
    // Failures are not remembered, so the next request for the name tries the archive again.
    if (!handle) return false;
    CachedTexture t;
    t.handle = handle;
    t.snow = snowFlag;
    t.colourKey = colourKey;
    t.name = name;
    g_IsoTextures.push_back(std::move(t));
    out = handle;
    return true;
}

bool ReloadFogMask(CIsoGraphic& g) {
    // The look keeps the handle of its current texture but not the name, so the name is found by
    // searching the cache for the handle.
    for (const CachedTexture& t : g_IsoTextures)
        if (t.handle == g.texture && t.handle) {
            // The load below can add to the cache vector and so invalidate `t`. Nothing may use
            // `t` after that call, and both paths return instead of going on with the loop.
            uint32_t mask = 0;
            // A look without its own mask keeps the one it had.
            if (!FindOrLoadIsoTexture(FogMapName(t.name).c_str(), mask, t.colourKey, 0)) return false;
            g.fogMask = mask;
            return true;
        }
    return false;
}

void ReleaseIsoTextures() {
    for (CachedTexture& t : g_IsoTextures)
        if (t.handle) ryn_FreeMemoryTexture(t.handle);
    g_IsoTextures.clear();
    // The shared fire clips name textures of the cache.
    FireClipA.Clear();
    FireClipB.Clear();
}

size_t IsoTextureCount() {
    return g_IsoTextures.size();
}

// Raises the channels towards one common value, so colours grow lighter and greyer. An amount of
// 10 becomes 7 for entries 224 to 229, 18 for 240 to 246 and stays 10 for the rest from 230 up.
void SnowPalette(const uint32_t in[256], int32_t amount, uint32_t out[256]) {
    for (int32_t i = 0; i < 256; ++i) {
        out[i] = in[i];
        if (i < 224 || amount == 0) continue;
        int32_t a = amount;
        if (i <= 229)
            a = static_cast<int32_t>(amount * 0.7);
        else if (i >= 240 && i <= 246)
            a = static_cast<int32_t>(amount * 1.8);
        const uint32_t c = in[i];
        int32_t ch[3] = {static_cast<int32_t>((c >> 16) & 0xFF), static_cast<int32_t>((c >> 8) & 0xFF),
                         static_cast<int32_t>(c & 0xFF)};
        // The target is the brightest channel plus 20, or that channel itself from 235 up, so it
        // cannot pass 255. For 100, 120, 90 it is 140: a step of 10 gives 110, 130, 100, and a
        // large one makes all three 140.
        int32_t target = std::max({ch[0], ch[1], ch[2]});
        if (target < 235) target += 20;
        for (int32_t& v : ch)
            if (v != target) v = std::min(v + a, target);
        out[i] = (c & 0xFF000000u) | uint32_t(ch[0]) << 16 | uint32_t(ch[1]) << 8 | uint32_t(ch[2]);
    }
}

void ApplySnowPalette(int32_t amount) {
    for (CachedTexture& t : g_IsoTextures) {
        // Textures without a full saved palette are passed over.
        if (!t.snow || t.palette.size() != 256) continue;
        uint32_t out[256];
        // Starts from the saved palette each time, so repeated calls do not add up.
        SnowPalette(t.palette.data(), amount, out);
        ryn_ChangePalette(t.handle, out);
    }
}

// Callers share one state, so an extra draw in one place changes what the others get next. Until
// it is seeded the state is 1, and the first Next gives 41.
CViewRandom& ViewRandom() {
    static CViewRandom random;
    return random;
}
