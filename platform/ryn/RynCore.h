#pragma once
// The renderer's inner state: ARGB32 surfaces for the two buffers and every texture, clip
// regions, fonts and the presentation through SDL. Everything runs on the game thread.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Ryn.h"

#define RYN_API extern "C" __attribute__((visibility("default")))

// Every entry point is declared with C linkage from its function type, so a definition whose
// arguments drift from Ryn.h does not compile. The exported entry point (RynEntry.cpp) draws
// the queued sprite draws first, unless it only sets or reads drawing state, and then runs its
// work, name##_impl.
#define RYN_DECLARE_EXPORT(result, name, params, args)                                                       \
    RYN_API name##_t name;                                                                                   \
    name##_t name##_impl;
RYN_ENTRY_POINTS(RYN_DECLARE_EXPORT)
#undef RYN_DECLARE_EXPORT

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;
union SDL_Event;

namespace ryn {

// Limits on anything sized from outside (modes, images, textures).
inline constexpr int32_t kMaxSide = 16384;
inline constexpr int64_t kMaxPixels = 64ll * 1024 * 1024;
inline constexpr uint32_t kMaxFileBytes = 256u * 1024 * 1024;

// How a source's alpha looks, so that blits can take the cheapest loop.
enum class AlphaKind : uint8_t { Opaque, Binary, Blended };

// Pixel memory. Large buffers are laid on huge pages: blits walk them row by row, a page
// apart per row, and small pages would cost a TLB miss on every row of every sprite.
class PixelBuffer {
public:
    PixelBuffer() = default;
    ~PixelBuffer() { Release(); }
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;
    PixelBuffer(PixelBuffer&& other) noexcept { *this = std::move(other); }
    PixelBuffer& operator=(PixelBuffer&& other) noexcept;

    // count pixels of the value fill; false when the memory is not there.
    bool Assign(size_t count, uint32_t fill);
    void Release();

    uint32_t* data() { return data_; }
    const uint32_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint32_t& operator[](size_t i) { return data_[i]; }
    uint32_t operator[](size_t i) const { return data_[i]; }
    const uint32_t* begin() const { return data_; }
    const uint32_t* end() const { return data_ + size_; }

private:
    uint32_t* data_ = nullptr;
    size_t size_ = 0;
    size_t bytes_ = 0; // what was mapped, 0 for the ordinary heap
};

struct PictureJob;
struct PackedLock;

// Where a picture's file comes from when it decodes: its bytes kept in memory, or read again
// from the archive member it was loaded from (an open archive does not change under it, and
// the file's own checksums tell whether the bytes read are the ones loaded).
struct EncodedPicture {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    uint32_t archive = 0;
    std::string member;
    size_t size = 0;
    uint64_t fingerprint = 0;
    // The file's bytes, null when they are no longer to be had as they were loaded.
    std::shared_ptr<const std::vector<uint8_t>> Bytes() const;
};

// Pixels x to x + n of a row, lying at `at` of the pixels the runs describe, with the alpha
// kind of those pixels alone: a draw copies an opaque run, leaves out what lies between runs
// and blends only the rest.
struct PackedRun {
    uint16_t x : 14; // below kMaxSide
    uint16_t kind : 2;
    uint16_t n;
    uint32_t at;
    AlphaKind Kind() const { return static_cast<AlphaKind>(kind); }
};
// Row y's runs are runs[rowRuns[y]] up to runs[rowRuns[y + 1]], left to right.
struct RunRows {
    std::vector<uint32_t> rowRuns;
    std::vector<PackedRun> runs;
};
// A picture mostly empty keeps only its pixels that are not zero: for each row the runs of
// them (a few zero pixels between two runs stay inside one), one after another in `pixels`.
struct PackedPixels : RunRows {
    std::vector<uint32_t> pixels;
};
// A run of empty pixels kept only so that the runs hold every pixel (of a packed picture):
// draws leave it out.
inline constexpr uint16_t kEmptyRun = 3;
// `n` pixels of a row from column `x`, lying at `at`, appended to the row's runs (which
// start at out[rowStart]) as runs of one kind each. Long stretches of empty pixels are left
// out, or with `keepEmpty` made runs of kEmptyRun.
void AppendKindRuns(const uint32_t* pixels, int32_t x, int32_t n, uint32_t at, bool keepEmpty,
                    size_t rowStart, std::vector<PackedRun>& out);

struct Surface {
    int32_t width = 0;
    int32_t height = 0;
    PixelBuffer pixels;
    // Instead of `pixels`, for a picture not changed since its decode: only the sprite draws
    // read this form; any other use unpacks it into `pixels` first (Texture, Target).
    std::unique_ptr<const PackedPixels> packed;
    // A packed picture laid out whole while it is locked (see LockPacked).
    std::unique_ptr<PackedLock> lock;
    uint32_t flags = 0;
    std::string file; // the file it was loaded from, empty for created ones
    bool isBuffer = false;
    bool kindKnown = false;
    AlphaKind kind = AlphaKind::Blended;
    // Of a picture with rows whole (not packed, not opaque), while `kindKnown`: its pixels by
    // kind, row by row, each run's `at` its place in `pixels`. Made with the kind and kept
    // right when pixels are written again; null where the rows are drawn each as one.
    std::unique_ptr<const RunRows> runs;
    // Since `kind` was last found, only these rectangles changed (unless `kindFromAll`): the
    // kind is then found again from them alone.
    std::vector<RynRect> kindFrom;
    bool kindFromAll = true;

    bool Allocate(int32_t w, int32_t h, uint32_t fill);
    uint32_t* Row(int32_t y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
    const uint32_t* Row(int32_t y) const {
        return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    }
    // Pixels changed: the alpha kind is found again when the surface is next drawn from. A
    // buffer also keeps where it changed since it was last shown, so that the present sends
    // only that; a change of unknown extent counts as the whole buffer.
    void Touch() {
        kindKnown = false;
        runs.reset();
        kindFrom.clear();
        kindFromAll = true;
        changedAll = isBuffer;
        encoded.reset();
    }
    void Touch(const RynRect& r);
    // Pixels in r drawn over or filled: every blend keeps an opaque destination opaque, so a
    // surface known to be opaque stays known so (drawn from a buffer, whose alpha is left
    // over from blending, it is Touch).
    void TouchDrawn(const RynRect& r);
    bool changedAll = false;
    std::vector<RynRect> changed;

    // A picture loaded from a file decodes when it is first drawn or read: until then `job`
    // holds the decode and the surface only its size. `encoded` keeps where the file's bytes
    // are while the pixels are as the file gives them, so that a picture not used for a while
    // can drop its pixels and decode again; any change to the pixels forgets it.
    std::shared_ptr<PictureJob> job;
    std::shared_ptr<const EncodedPicture> encoded;
    uint32_t encodedFlags = 0, encodedKey = 0;
    uint64_t lastUse = 0;
    // Decoded ahead of its first use (by a hint or beside another picture of its set) at this
    // frame; a decode not taken up for a while is let go until the picture is needed.
    bool ahead = false;
    uint64_t aheadSince = 0;
    AlphaKind Kind();
    bool Decoded() const { return !pixels.empty() || packed; }
    // The blend mode the texture was loaded with (RYN_BLEND_*), normal when none.
    uint32_t OwnBlend() const;
};

// A clip region: disjoint rectangles.
struct Region {
    std::vector<RynRect> rects;
    void Add(const RynRect& r);
    void Subtract(const RynRect& r);
    // A rectangle known not to meet the others.
    void Append(const RynRect& r) {
        rects.push_back(r);
        indexed_ = false;
    }
    void Clear() {
        rects.clear();
        indexed_ = false;
    }
    // Calls f with each rectangle that meets `r`, each once: a frame's redraw region holds
    // dozens and each of thousands of sprites meets few, so they are found by bands of rows.
    template <class F> void ForEachMeeting(const RynRect& r, F&& f) const;

private:
    static constexpr int32_t kBandShift = 6;
    void Index() const;
    mutable bool indexed_ = false;
    mutable int32_t bandTop_ = 0;
    mutable std::vector<uint32_t> bandFirst_, bandRects_;
};

template <class F> void Region::ForEachMeeting(const RynRect& r, F&& f) const {
    auto meets = [&r](const RynRect& e) {
        return e.right > r.left && e.left < r.right && e.bottom > r.top && e.top < r.bottom;
    };
    if (rects.size() < 16) {
        for (const RynRect& e : rects)
            if (meets(e)) f(e);
        return;
    }
    if (!indexed_) Index();
    const int32_t bands = static_cast<int32_t>(bandFirst_.size()) - 1;
    const int64_t from = (int64_t(r.top) - bandTop_) >> kBandShift,
                  to = (int64_t(r.bottom) - 1 - bandTop_) >> kBandShift;
    const int32_t b0 = static_cast<int32_t>(std::max<int64_t>(from, 0));
    const int32_t b1 = static_cast<int32_t>(std::min<int64_t>(to, bands - 1));
    for (int32_t b = b0; b <= b1; ++b)
        for (uint32_t k = bandFirst_[size_t(b)]; k < bandFirst_[size_t(b) + 1]; ++k) {
            const RynRect& e = rects[bandRects_[k]];
            // A rectangle over several bands is taken in the first of them the query holds.
            const int32_t first = std::max<int32_t>((e.top - bandTop_) >> kBandShift, b0);
            if (first == b && meets(e)) f(e);
        }
}

bool IsEmpty(const RynRect& r);
RynRect Intersect(const RynRect& a, const RynRect& b);
// The smallest rectangle holding both (an empty one holds nothing).
RynRect Bounds(const RynRect& a, const RynRect& b);

struct Glyph {
    int32_t x = 0; // in the font image
    int32_t y = 0;
    int32_t width = 0;
    int32_t advance = 0;
    bool present = false;
};

struct Font {
    uint32_t texture = 0; // not owned: the program frees the texture itself
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    bool builtIn = false; // draws with the library's own glyphs
    Glyph glyphs[256];
};

struct Object;

// Presents the front buffer in the window. Without a graphics card the window's own surface is
// written, only where the frame changed (on X11 shared memory, no OpenGL); with one, or when the
// window's size differs from the frame's (then the picture is scaled into it), through an SDL
// renderer and a streaming texture.
class Presenter {
public:
    Presenter() = default;
    ~Presenter() { Release(); }
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    bool Open(SDL_Window* window, int32_t width, int32_t height);
    bool Resize(int32_t width, int32_t height);
    // Shows what changed in the front buffer since the last present and marks it shown;
    // nothing at all when nothing changed and the window needs no repaint.
    void Present(Surface& front, const Surface& back);
    // Shows `rects` of the back buffer, which the front buffer is to hold there, straight on
    // the window's surface: the frame is copied once, not into the front buffer and then out
    // of it. The front buffer's own pixels there are then behind (Restore brings them).
    // False, with nothing shown, when the window cannot take it so.
    bool PresentFromBack(const Surface& back, const std::vector<RynRect>& rects);
    // Gives the front buffer the pixels shown straight from the back buffer, from the
    // window's surface while it still holds them, else from the back buffer.
    void RestoreFront(Surface& front, const Surface& back);
    bool FrontBehind() const { return staleAll_ || !stale_.empty(); }
    void ForgetBehind() {
        stale_.clear();
        staleAll_ = false;
    }
    void Release();
    bool IsOpen() const { return window_ != nullptr; }
    // Whether the last present wrote the window's surface (not a renderer).
    bool OnSurface() const { return onSurface_; }

private:
    bool Alive() const;
    bool OpenRenderer();
    void ReleaseRenderer();
    bool PresentOnSurface(Surface& front, bool all);
    void PresentWithRenderer(Surface& front, bool all);

    SDL_Window* window_ = nullptr;
    uint32_t windowId_ = 0;
    int32_t width_ = 0, height_ = 0;
    bool preferSurface_ = false;
    bool onSurface_ = false;
    SDL_Surface* shownSurface_ = nullptr; // the window surface last written
    // Where the front buffer is behind the window (everywhere with staleAll_).
    std::vector<RynRect> stale_;
    bool staleAll_ = false;
    // The window was resized: its surface is to be made again, its pixels no longer to be had.
    std::atomic<bool> surfaceLost_{false};
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    // The window lost its picture (exposed, resized, shown again): the next present sends all.
    std::atomic<bool> repaint_{true};
    static int WatchWindow(void* self, SDL_Event* event);
};

struct Library {
    bool hardware = false;
    uint32_t screen = 0;
    Surface back;
    Surface front;
    Presenter presenter;
    SDL_Window* window = nullptr;

    std::map<uint32_t, std::unique_ptr<Surface>> textures;
    uint32_t nextTexture = 1;
    // A frame looks up thousands of handles: the recent ones are found here without a walk
    // down the map. A slot holds its handle or 0; freeing a texture empties its slot.
    struct HandleSlot {
        uint32_t handle = 0;
        Surface* surface = nullptr;
    };
    static constexpr uint32_t kHandleSlots = 4096;
    std::vector<HandleSlot> handleSlots = std::vector<HandleSlot>(kHandleSlots);
    void ForgetHandle(uint32_t handle) {
        HandleSlot& slot = handleSlots[handle % kHandleSlots];
        if (slot.handle == handle) slot = HandleSlot{};
    }
    void ForgetHandles() { std::fill(handleSlots.begin(), handleSlots.end(), HandleSlot{}); }
    std::map<uint32_t, Region> clippers;
    uint32_t nextClipper = 1;
    std::map<uint32_t, Font> fonts;
    uint32_t nextFont = 1;

    int32_t dest = RYN_BACK_BUFFER;
    int32_t source = RYN_BACK_BUFFER;
    uint32_t activeClipper = 0;
    int32_t clipMode = RYN_CLIP_RECT;
    RynRect clipRect{0, 0, 0, 0};
    uint32_t constantColour = 0xFFFFFFFF;
    uint32_t blendMode = RYN_BLEND_TEXTURE;
    uint32_t colourKey = 0;
    uint64_t presents = 0; // frames shown, the clock of the pictures' last use
    uint32_t archive = 0;
    uint32_t currentFont = 0;
    int32_t textMode = RYN_TEXT_LEFT;

    // 3D: screen dimensions and zoom give the projection.
    RynRect view{0, 0, 0, 0};
    float nearZ = 1.0f;
    float farZ = 1000.0f;
    float zoom[3] = {1.0f, 1.0f, 1.0f};
    float projection[RYN_PROJECTION_COUNT] = {};
    bool in3D = false;

    std::vector<RynRect> scratchClips; // reused by every draw call

    // The back buffer copied to the front one in these rectangles and not yet done: the
    // present shows them from the back buffer (SettleFront copies them when anything else
    // comes first). `frontFromBackOnly`: nothing else changed the front buffer since the
    // last present.
    std::vector<RynRect> frontFromBack;
    bool frontFromBackOnly = true;

    // An opaque fill of the back buffer not yet made: a frame starts by clearing what it
    // redraws, and the scene then copies opaque pictures over most of that. Such copies take
    // their part out of it; anything else that reads or changes the back buffer makes it
    // first (SettleFill: Target, the present and the copies to the front buffer).
    Region pendingFill;
    uint32_t pendingColour = 0;
};

Library& Lib();
// Makes the front buffer's pixels what they are to be before it is read or changed (and the
// back buffer's copy into it before the back buffer changes): with `front` false only the
// copy waiting for the back buffer.
void SettleFront(bool front);
// Makes the fill of the back buffer that waits (see Library::pendingFill), only inside
// `within` when given.
void SettleFill(const RynRect* within = nullptr);
// Back to the state after loading the library: no screen, no textures, fonts or clippers.
void ResetLibrary();

// The surface of a render target or texture handle, null when there is none.
Surface* Target(int32_t target);
// The back buffer with the fill waiting there left as it is: for a draw that decides itself
// and for what reads only its size (null when there is no back buffer).
Surface* BackKeepingFill();
Surface* Texture(uint32_t handle);
// The same for a sprite draw, which reads packed pictures as they are.
Surface* DrawSource(int32_t target);
Surface* Picture(uint32_t handle);
// The texture's surface with its size but perhaps not yet its pixels (for size queries).
Surface* TextureEntry(uint32_t handle);

// Pictures: a surface of the file's size whose pixels decode when first needed; false when the
// bytes are no picture. Prefetch starts the decode on a worker thread; Finish completes it
// (waiting for a worker that has it). DropUnused lets pictures unused since `before` go;
// DropUnclaimed the decodes made ahead before `before` that nothing has drawn since.
// A picture read from an archive member (`archive` not 0) keeps no bytes: it reads them again.
bool LoadPicture(std::shared_ptr<const std::vector<uint8_t>> bytes, uint32_t flags, uint32_t archive,
                 const char* member, Surface& out);
void PrefetchPicture(Surface& s);
void FinishPicture(Surface& s);
void DropUnusedPictures(uint64_t before);
void DropUnclaimedPictures(uint64_t before);
// Keeps a decoded picture packed when that takes much less memory; Unpack gives it its rows
// back (drawing what is queued first, which may read the packed form).
bool PackPixels(Surface& s);
void Unpack(Surface& s);
// Locks of a packed picture mostly read it (the town view tests the pixel under the pointer):
// LockPacked lays it out whole and keeps its packed form; UnlockPacked, at the last unlock,
// packs it again as it was when no pixel changed (true), and otherwise lets the packed form go.
struct PackedLock {
    std::unique_ptr<const PackedPixels> packed;
    std::shared_ptr<const EncodedPicture> encoded;
    AlphaKind kind = AlphaKind::Blended;
    int32_t count = 1;
};
void LockPacked(Surface& s);
bool UnlockPacked(Surface& s);
// Builds a decoded picture from its rows as they come, packed while packing pays, so that a
// mostly empty picture never holds all its rows whole.
class RowPacker {
public:
    RowPacker(Surface& out, int32_t width, int32_t height);
    // The next row, in the library's pixels; false when memory ran out.
    bool Add(const uint32_t* row);
    // After the last row: `out` holds the picture, packed or whole, and its alpha kind.
    bool Finish();

private:
    bool Spill();
    Surface& out_;
    int32_t w_, h_, y_ = 0;
    PackedPixels p_;
    bool whole_ = false, allOpaque_ = true, binary_ = true;
};

// The rectangles that drawing into `target` may touch: the clipping mode's region for the
// two buffers, the surface's bounds for a texture. `extra` further limits them when given.
const std::vector<RynRect>& ClipRects(int32_t target, const Surface& surface, const RynRect* extra = nullptr);

// Whole-file reads through the current archive container (0: plain files).
bool ReadGameFile(const char* file, std::vector<uint8_t>& out);
// The same from the container given (any thread).
bool ReadArchiveFile(uint32_t container, const char* file, std::vector<uint8_t>& out);
// Decodes an image into a surface, applying the texture flags; false for a bad image.
bool DecodeImage(const uint8_t* data, size_t size, uint32_t flags, Surface& out);
// The same with the colour key given (a picture decoded later uses the key of its load).
bool DecodeImage(const uint8_t* data, size_t size, uint32_t flags, uint32_t key, Surface& out);
// The same for a picture that decodes when first needed: packed where that pays (PackPixels).
bool DecodePicture(const uint8_t* data, size_t size, uint32_t flags, uint32_t key, Surface& out);
// The size an image file declares, false when it is no image.
bool ImageSize(const uint8_t* data, size_t size, int32_t& width, int32_t& height);
// Writes a surface as PNG to a native path.
bool WritePng(const Surface& surface, const std::string& path);

// Span operations, the inner loops of every drawing call.
void SpanDraw(uint32_t* dst, const uint32_t* src, int32_t count, uint32_t blend, uint32_t colour,
              AlphaKind kind);
void SpanFill(uint32_t* dst, int32_t count, uint32_t blend, uint32_t colour);
// SpanDraw of `count` pixels from row y, column x of `src`, packed or not: pixels a packed
// picture leaves out are zero, which leaves the destination as it is in every blend.
void SpanDrawFrom(uint32_t* dst, const Surface& src, int32_t x, int32_t y, int32_t count, uint32_t blend,
                  uint32_t colour, AlphaKind kind);
uint32_t BlendPixel(uint32_t dst, uint32_t src, uint32_t blend);

// Runs fn over the rows [top, bottom) in bands, on several threads when the area is large
// enough to pay for it. Bands never share a row, so the result is the same either way.
void ForRows(int32_t top, int32_t bottom, int64_t pixelsPerRow,
             const std::function<void(int32_t, int32_t)>& fn);
// Whether the drawing threads are there; RunPieces then calls fn(i) for every i in
// [0, count), each once, on whichever of them comes for it first, and returns when all are done.
bool PoolUsable();
void RunPieces(int32_t count, const std::function<void(int32_t)>& fn);

// Draws a source rectangle to (dstX, dstY) of the current destination, clipped, with the
// blend mode and the constant colour of the library (or the ones given). With `mayQueue` a draw
// of a picture into the back buffer is only queued (its clipping taken as it is now).
bool DrawRect(Surface& src, int32_t srcX, int32_t srcY, int32_t dstX, int32_t dstY, int32_t width,
              int32_t height, uint32_t blend, uint32_t colour, const RynRect* extraClip = nullptr,
              bool mayQueue = false);
// Draws what is queued, in the order it was queued, the rows spread over the workers: many
// small sprites together are worth spreading where one alone is not. Every entry point that
// reads or changes pixels, pictures or buffers calls it first.
void DrawQueued();
// The blend mode a draw from `src` uses.
uint32_t EffectiveBlend(const Surface* src);

// Fonts.
void InitBuiltInFont();
const Font* CurrentFont();

// 3D.
void Reset3D();
void Draw3DScene();

} // namespace ryn
