/*
 * Turns a creature animation file into a shared animation set and keeps the textures those sets
 * draw with. A loader parses the bytes into a local set through a bounded cursor, calling back for
 * the class block and the trailer records, and replaces the caller's set only once everything has
 * parsed. Textures are then looked up by name in one file-wide cache, so sets naming the same
 * picture share a handle. The release, restore and prefetch passes work on that cache by creature
 * type and leave the sets' handles unchanged.
 */
#include "townview/CreatureAnimation.h"

#include <strings.h>

#include <string>
#include <utility>
#include <vector>

#include "2DLib/DisplaySetup.h"
#include "2DLib/FileFinder.h"
#include "2DLib/GraphicsBinding.h"
#include "townview/Creature.h"
#include "townview/IsoObject.h"

namespace {

// One cached picture. Name, colour key and flags are kept because a release loads the file again
// into the same handle and must repeat the first load exactly.
struct CachedCreatureTexture {
    uint32_t handle = 0;
    std::string name;
    uint32_t colourKey = 0, flags = 0;
    // The creature type whose file named it first.
    int32_t kind = -1;
    // True between a successful release and the next restore; it keeps a second release from
    // reloading the same picture.
    bool released = false;
};
std::vector<CachedCreatureTexture> g_CreatureTextures;

// Sizes beyond these belong to no figure file of ours.
constexpr uint32_t kMaxDirections = 256;
constexpr uint32_t kMaxFrames = 4096;
constexpr uint32_t kMaxParts = 256;

// Reads a length-prefixed name. The text is cut at its first zero byte, but the cursor moves by
// the full stored length, so padding after the zero is passed over too. Length 0 gives an empty
// name and still succeeds.
bool ReadName(LcrCursor& c, std::string& out) {
    uint32_t n = 0;
    if (!c.Read32(n) || n > c.Left()) return false;
    out.assign(reinterpret_cast<const char*>(c.p), n);
    const size_t nul = out.find('\0');
    if (nul != std::string::npos) out.resize(nul);
    c.p += n;
    return true;
}

// Checked before narrowing to 16 bits, where a value such as 65537 would otherwise wrap to 1.
bool Fits16(int32_t v) {
    return v >= 0 && v <= 0xFFFF;
}
bool FitsI16(int32_t v) {
    return v >= -32768 && v <= 32767;
}

} // namespace

// Assembles the value byte by byte, lowest first, so the position needs no alignment. On failure
// neither v nor the cursor changes.
bool LcrCursor::Read32(uint32_t& v) {
    if (Left() < 4) return false;
    v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    p += 4;
    return true;
}

bool LcrCursor::ReadI32(int32_t& v) {
    uint32_t u;
    if (!Read32(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
}

bool LcrCursor::Skip(size_t n) {
    if (Left() < n) return false;
    p += n;
    return true;
}

// Steps over one record without keeping any of it. Counts are compared with the remaining bytes
// divided by the element size, which avoids a multiplication that could overflow.
bool CCreatureLoader::ReadTrailer(LcrCursor& c) {
    uint32_t k = 0;
    if (!c.Read32(k) || k > c.Left() / 4) return false;
    for (uint32_t i = 0; i < k; ++i) {
        uint32_t kind, a, h0, h1, b, size;
        if (!c.Read32(kind) || !c.Read32(a) || a > c.Left() / 4 || !c.Skip(size_t(a) * 4)) return false;
        if (!c.Read32(h0) || !c.Read32(h1) || !c.Read32(b) || b > c.Left() / 16 || !c.Skip(size_t(b) * 16))
            return false;
        if (!c.Read32(size) || size > c.Left()) return false;
        // A non-empty block is followed by four more bytes; an empty one has nothing after its
        // size.
        if (size > 0 && !c.Skip(size_t(size) + 4)) return false;
    }
    return true;
}

int32_t ReadLcrType(const uint8_t* data, size_t size) {
    if (!data || size < 8) return -1;
    return static_cast<int32_t>(uint32_t(data[4]) | uint32_t(data[5]) << 8 | uint32_t(data[6]) << 16 |
                                uint32_t(data[7]) << 24);
}

// Fetches just the class block, without building a set. The values are cleared first, so a failed
// call leaves them empty.
bool ReadLcrClassBlock(const char* name, std::vector<uint32_t>& values) {
    values.clear();
    std::vector<uint8_t> bytes;
    if (!name || !ReadIsoFile(name, bytes) || bytes.size() < 33) return false;
    // Offset 29 is where the full loader stands after its 4 skipped bytes, six 32-bit fields and
    // the flag byte: 4 + 24 + 1.
    LcrCursor c{bytes.data() + 29, bytes.data() + bytes.size()};
    uint32_t count = 0;
    c.Read32(count);
    if (count > c.Left() / 4) return false;
    values.resize(count);
    for (uint32_t& v : values)
        c.Read32(v);
    return true;
}

// Until the final move, each failure returns with the caller's set untouched. After it, false
// means that the sprite texture could not be had, while the set itself is filled.
bool LoadCreatureAnimationBytes(CCreatureLoader& loader, const uint8_t* data, size_t size, CCreatureVars& out,
                                uint32_t extra) {
    // The 33 bytes cover the fixed header and the class block's count, which is why the header
    // reads below go unchecked.
    if (!data || size < 33 || data[0] != 0 || data[1] != 6) return false;
    LcrCursor c{data + 4, data + size};
    CCreatureVars set;
    uint32_t key = 0, n = 0, fps = 0, u = 0;
    c.ReadI32(set.type);
    c.Read32(key);
    c.ReadI32(set.parameter);
    c.Read32(set.speed);
    c.Read32(n);
    c.Read32(fps);
    // A power of two has a single bit set, so n & (n - 1) is 0: 8 & 7 passes, 6 & 5 gives 4 and is
    // refused. DirectionIndex relies on this.
    if (n == 0 || n > kMaxDirections || (n & (n - 1)) != 0) return false;
    set.directions = n;
    // Whole-number division: 15 gives 66. A rate of 0 or above 1000 gives 0, raised to 1 so that
    // the period can be divided by.
    set.period = fps ? 1000u / fps : 0u;
    if (set.period == 0) set.period = 1;
    set.partsFlag = *c.p ? 1 : 0;
    c.p += 1;
    set.frames.resize(n);
    set.frameCounts.assign(n, 0);
    if (set.partsFlag) set.parts.resize(n);
    // The loader must leave the cursor right behind its block, since the sequence count is read
    // from there.
    if (!loader.ReadClassBlock(c, set)) return false;
    if (!c.Read32(u) || u > c.Left() / 12) return false;
    set.sequences.resize(u);
    for (CreatureSequence& s : set.sequences) {
        c.Read32(s.first);
        c.Read32(s.last);
        c.Read32(s.number);
    }
    std::string overlayName;
    if (!ReadName(c, overlayName)) return false;
    const bool hasOverlay = !overlayName.empty();
    if (hasOverlay) set.overlay.resize(n);
    for (uint32_t d = 0; d < n; ++d) {
        uint32_t f = 0;
        // A frame takes at least 24 bytes, 8 for the anchor and 16 for the rectangle, so a false
        // count is refused before the tables grow.
        if (!c.Read32(f) || f > kMaxFrames || f > c.Left() / 24) return false;
        set.frameCounts[d] = f;
        set.frames[d].resize(f);
        if (hasOverlay) set.overlay[d].resize(f);
        if (set.partsFlag) set.parts[d].resize(f);
        for (uint32_t i = 0; i < f; ++i) {
            int32_t ax, ay;
            if (!c.ReadI32(ax) || !c.ReadI32(ay)) return false;
            if (hasOverlay) {
                int32_t v[6];
                for (int32_t& x : v)
                    if (!c.ReadI32(x)) return false;
                if (!Fits16(v[0]) || !Fits16(v[1]) || !Fits16(v[2]) || !Fits16(v[3]) || !FitsI16(v[4] - ax) ||
                    !FitsI16(v[5] - ay))
                    return false;
                // The overlay stores its drawing position apart from its source corner;
                // subtracting the frame's anchor makes it relative like the main frame.
                set.overlay[d][i] = CreatureFrame{uint16_t(v[0]), uint16_t(v[1]),     uint16_t(v[2]),
                                                  uint16_t(v[3]), int16_t(v[4] - ax), int16_t(v[5] - ay)};
            }
            if (set.partsFlag) {
                uint32_t p = 0;
                if (!c.Read32(p) || p > kMaxParts || p > c.Left() / 16) return false;
                CreaturePartList& list = set.parts[d][i];
                list.parts.resize(p);
                for (uint32_t k = 0; k < p; ++k) {
                    int32_t v[4];
                    for (int32_t& x : v)
                        c.ReadI32(x);
                    if (!Fits16(v[0]) || !Fits16(v[1]) || !Fits16(v[2]) || !Fits16(v[3]) ||
                        !FitsI16(v[0] - ax) || !FitsI16(v[1] - ay))
                        return false;
                    // A strip has no separate position: its place in the picture, less the anchor,
                    // is also its drawing offset.
                    list.parts[k] = CreatureFrame{uint16_t(v[0]), uint16_t(v[1]),     uint16_t(v[2]),
                                                  uint16_t(v[3]), int16_t(v[0] - ax), int16_t(v[1] - ay)};
                    // The base is the strip whose columns contain the anchor. With strips at 0 and
                    // 64, each 64 wide, an anchor at 70 gives base 1. It stays 0 if none does, and
                    // the last match wins.
                    if (v[0] <= ax && ax < v[0] + v[2]) list.base = k;
                }
                if (p > set.largestParts) set.largestParts = p;
            }
            int32_t l, t, r, b;
            if (!c.ReadI32(l) || !c.ReadI32(t) || !c.ReadI32(r) || !c.ReadI32(b)) return false;
            if (!Fits16(l) || !Fits16(t) || r < l || b < t || r - l + 1 > 0xFFFF || b - t + 1 > 0xFFFF ||
                !FitsI16(l - ax) || !FitsI16(t - ay))
                return false;
            // Right and bottom edges are inclusive, hence the + 1: columns 10 to 41 make a width
            // of 32.
            set.frames[d][i] = CreatureFrame{uint16_t(l),         uint16_t(t),     uint16_t(r - l + 1),
                                             uint16_t(b - t + 1), int16_t(l - ax), int16_t(t - ay)};
        }
    }
    std::string spriteName;
    if (!ReadName(c, spriteName)) return false;
    uint32_t t = 0;
    if (!c.Read32(t) || t > c.Left()) return false;
    for (uint32_t i = 0; i < t; ++i)
        if (!loader.ReadTrailer(c)) return false;
    // The whole file was sound: the set takes it, then its textures.
    out.Release();
    out = std::move(set);
    // The overlay's result is ignored: if its texture fails to load, overlayTexture is 0 and
    // loading goes on.
    if (hasOverlay) GetCreatureTexture(overlayName.c_str(), out.overlayTexture, key, 0, out.type);
    return GetCreatureTexture(spriteName.c_str(), out.texture, key, extra, out.type);
}

bool LoadCreatureAnimation(CCreatureLoader& loader, const char* name, CCreatureVars& set, uint32_t extra) {
    std::vector<uint8_t> bytes;
    if (!name || !ReadIsoFile(name, bytes)) return false;
    if (LoadCreatureAnimationBytes(loader, bytes.data(), bytes.size(), set, extra)) return true;
    // A file that is there but refused (cut off, or a class block that would divide by 0)
    // is a damaged part of the data set, named as the others are.
    if (!set.IsLoaded()) NoteFaultyDataFile(name);
    return false;
}

// The name alone, ignoring case, decides a hit, so the key, flags and type of the first successful
// request stay in force. Failures are not cached and are tried again on the next call.
bool GetCreatureTexture(const char* name, uint32_t& out, uint32_t colourKey, uint32_t extra, int32_t kind) {
    out = 0;
    if (!name || !*name) return false;
    for (const CachedCreatureTexture& t : g_CreatureTextures)
        if (strcasecmp(t.name.c_str(), name) == 0) {
            out = t.handle;
            return t.handle != 0;
        }
    const uint32_t flags = extra | (colourKey ? 7u : 3u);
    // The colour key is a global setting of the graphics layer, so it is put back after the load,
    // whether that succeeded or not.
    const uint32_t previousKey = ryn_SetColorKey(colourKey);
    const uint32_t handle = LoadArchiveTexture(name, flags);
    ryn_SetColorKey(previousKey);
    if (!handle) return false;
    g_CreatureTextures.push_back(CachedCreatureTexture{handle, name, colourKey, flags, kind, false});
    out = handle;
    return true;
}

// Handles held by loaded sets are not reset here, so those sets must be loaded again before they
// are drawn.
void ClearCreatureTextures() {
    for (CachedCreatureTexture& t : g_CreatureTextures)
        if (t.handle) ryn_FreeMemoryTexture(t.handle);
    g_CreatureTextures.clear();
}

size_t CreatureTextureCount() {
    return g_CreatureTextures.size();
}

void ReleaseAnimSurfacesByKind(bool (*kindReleased)(int32_t kind)) {
    for (CachedCreatureTexture& t : g_CreatureTextures) {
        if (!t.handle || t.released || !kindReleased(t.kind)) continue;
        // Loading the file again into the same handle drops the decoded pixels and keeps the
        // handle the animation sets hold; the picture decodes again when it is next needed.
        const uint32_t previousKey = ryn_SetColorKey(t.colourKey);
        // A failed reload leaves the mark unset, so the next release pass tries this picture
        // again.
        t.released = ReloadArchiveTexture(t.handle, t.name.c_str(), t.flags);
        ryn_SetColorKey(previousKey);
    }
}

void RestoreAnimSurfaces() {
    for (CachedCreatureTexture& t : g_CreatureTextures) {
        if (!t.released) continue;
        ryn_PrefetchTexture(t.handle);
        t.released = false;
    }
}

void PrefetchCreatureTextures(bool (*kind)(int32_t kind)) {
    for (const CachedCreatureTexture& t : g_CreatureTextures)
        if (t.handle && kind(t.kind)) ryn_PrefetchTexture(t.handle);
}

bool IsCreatureTextureReleased(uint32_t handle) {
    for (const CachedCreatureTexture& t : g_CreatureTextures)
        if (t.handle == handle) return t.released;
    return false;
}

// A readable list decides alone, even if it yields no names; the folder is searched by extension
// only without one.
std::vector<std::string> CreatureFileNames(const std::string& folder, const std::string& extension) {
    std::vector<std::string> names;
    // "files.lst" names the files, each ended by a zero byte.
    std::vector<uint8_t> list;
    if (ReadIsoFile((folder + "files.lst").c_str(), list)) {
        size_t start = 0;
        // Runs one step past the end so that a last name without its zero byte is still taken.
        // Consecutive zeros give no empty names.
        for (size_t i = 0; i <= list.size(); ++i) {
            if (i < list.size() && list[i] != 0) continue;
            if (i > start)
                names.push_back(folder + std::string(reinterpret_cast<const char*>(&list[start]), i - start));
            start = i + 1;
        }
        return names;
    }
    if (extension.empty()) return names;
    CFileFinder finder;
    if (!finder.FindFiles((folder + "*." + extension).c_str())) return names;
    for (bool more = true; more;) {
        // FindNext comes before each path is read, and its false result ends the loop only after
        // that path has been added.
        more = finder.FindNext();
        const std::string name = finder.GetFilePath();
        if (name.empty()) break;
        names.push_back(name);
    }
    return names;
}
