// Set-up, the two buffers, presentation, files and screenshots.
#include "RynCore.h"

#include <SDL.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <sys/stat.h>
#ifdef RYN_HAVE_SPNG
#include <spng.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "Archiver.h"

namespace ryn {

Library& Lib() {
    static Library library;
    return library;
}

void ResetLibrary() {
    Library& lib = Lib();
    Reset3D();
    lib.presenter.Release();
    lib.textures.clear();
    lib.ForgetHandles();
    lib.clippers.clear();
    lib.fonts.clear();
    lib.back = Surface();
    lib.front = Surface();
    lib.frontFromBack.clear();
    lib.frontFromBackOnly = true;
    lib.pendingFill.Clear();
    lib.hardware = false;
    lib.screen = 0;
    lib.window = nullptr;
    lib.nextTexture = lib.nextClipper = lib.nextFont = 1;
    lib.dest = lib.source = RYN_BACK_BUFFER;
    lib.activeClipper = 0;
    lib.clipMode = RYN_CLIP_RECT;
    lib.clipRect = RynRect{0, 0, 0, 0};
    lib.constantColour = 0xFFFFFFFF;
    lib.blendMode = RYN_BLEND_TEXTURE;
    lib.colourKey = 0;
    lib.archive = 0;
    lib.currentFont = 0;
    lib.textMode = RYN_TEXT_LEFT;
}

Surface* TextureEntry(uint32_t handle) {
    Library& lib = Lib();
    Library::HandleSlot& slot = lib.handleSlots[handle % Library::kHandleSlots];
    if (slot.handle == handle && handle != 0) return slot.surface;
    auto it = lib.textures.find(handle);
    if (it == lib.textures.end()) return nullptr;
    slot = Library::HandleSlot{handle, it->second.get()};
    return slot.surface;
}

Surface* Texture(uint32_t handle) {
    Surface* s = Picture(handle);
    if (s && s->packed) Unpack(*s);
    return s;
}

namespace {

// A picture loaded after `drawn` is taken for the rest of its set when it lies in the same
// folder. A large one is left to its own first draw: a wrong guess holds it whole for a second
// (the top bar's buttons, loaded just before the sea chart, had the chart decoded again and
// again in the town view).
bool LikelyNext(const Surface& drawn, const Surface& next) {
    constexpr int64_t kMostGuessedPixels = 1 << 20;
    if (int64_t(next.width) * next.height > kMostGuessedPixels) return false;
    const size_t a = drawn.file.find_last_of("/\\"), b = next.file.find_last_of("/\\");
    const std::string_view folder =
        a == std::string::npos ? std::string_view() : std::string_view(drawn.file).substr(0, a);
    const std::string_view nextFolder =
        b == std::string::npos ? std::string_view() : std::string_view(next.file).substr(0, b);
    return folder.size() == nextFolder.size() &&
           std::equal(folder.begin(), folder.end(), nextFolder.begin(), [](char x, char y) {
               return std::tolower((unsigned char)x) == std::tolower((unsigned char)y);
           });
}

} // namespace

Surface* Picture(uint32_t handle) {
    Surface* s = TextureEntry(handle);
    if (!s) return nullptr;
    if (s->job) {
        // The pictures loaded along with this one (the rest of its set) are likely next.
        auto& textures = Lib().textures;
        auto it = textures.upper_bound(handle);
        for (int n = 0; n < 8 && it != textures.end(); ++n, ++it)
            if (it->second->job && LikelyNext(*s, *it->second)) PrefetchPicture(*it->second);
        FinishPicture(*s);
    }
    s->lastUse = Lib().presents;
    return s;
}

Surface* Target(int32_t target) {
    Library& lib = Lib();
    if (target == RYN_BACK_BUFFER) {
        Surface* back = BackKeepingFill();
        if (back) SettleFill();
        return back;
    }
    if (target == RYN_FRONT_BUFFER) {
        if (lib.front.pixels.empty()) return nullptr;
        SettleFront(true);
        return &lib.front;
    }
    if (target > 0) return Texture(static_cast<uint32_t>(target));
    return nullptr;
}

Surface* BackKeepingFill() {
    Library& lib = Lib();
    if (lib.back.pixels.empty()) return nullptr;
    if (!lib.frontFromBack.empty()) SettleFront(false);
    return &lib.back;
}

Surface* DrawSource(int32_t target) {
    return target > 0 ? Picture(static_cast<uint32_t>(target)) : Target(target);
}

bool ReadGameFile(const char* file, std::vector<uint8_t>& out) {
    return ReadArchiveFile(Lib().archive, file, out);
}

bool ReadArchiveFile(uint32_t container, const char* file, std::vector<uint8_t>& out) {
    if (!file || !*file) return false;
    const void* data = nullptr;
    uint32_t size = 0;
    const uint32_t mapping = arc_CreateMemMapped(container, file, &data, &size);
    if (!mapping) return false;
    const bool ok = data && size > 0 && size <= kMaxFileBytes;
    if (ok) out.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    arc_ReleaseMemMapped(container, mapping);
    return ok;
}

namespace {

#ifdef RYN_HAVE_SPNG
// 8-bit and palette PNGs decode with libspng, about twice as fast as stb; other depths and any
// file libspng refuses go to stb, whose pixels these equal (no gamma applied, the tRNS chunk
// taken as alpha, checksums not checked).
// A libspng reader over the file, its header read: only 8-bit and palette pictures within the
// size limits, whose decoded size is as their header says.
struct PngReader {
    spng_ctx* ctx = spng_ctx_new(0);
    spng_ihdr ihdr{};
    ~PngReader() {
        if (ctx) spng_ctx_free(ctx);
    }
    bool Open(const uint8_t* data, size_t size) {
        if (!ctx) return false;
        spng_set_crc_action(ctx, SPNG_CRC_USE, SPNG_CRC_USE);
        if (spng_set_png_buffer(ctx, data, size) != 0 || spng_get_ihdr(ctx, &ihdr) != 0) return false;
        if (ihdr.bit_depth != 8 && ihdr.color_type != SPNG_COLOR_TYPE_INDEXED) return false;
        if (ihdr.width > uint32_t(kMaxSide) || ihdr.height > uint32_t(kMaxSide) ||
            int64_t(ihdr.width) * ihdr.height > kMaxPixels)
            return false;
        size_t bytes = 0;
        return spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &bytes) == 0 &&
               bytes == size_t(ihdr.width) * ihdr.height * 4;
    }
};

bool DecodePng(const uint8_t* data, size_t size, Surface& out) {
    PngReader png;
    if (!png.Open(data, size)) return false;
    if (!out.Allocate(static_cast<int32_t>(png.ihdr.width), static_cast<int32_t>(png.ihdr.height), 0))
        return false;
    return spng_decode_image(png.ctx, out.pixels.data(), out.pixels.size() * 4, SPNG_FMT_RGBA8,
                             SPNG_DECODE_TRNS) == 0;
}
#endif

// The file's pixels laid into the surface as RGBA bytes, row after row.
bool DecodeRgba(const uint8_t* data, size_t size, Surface& out) {
#ifdef RYN_HAVE_SPNG
    if (DecodePng(data, size, out)) return true;
#endif
    int w = 0, h = 0, comp = 0;
    const int length = static_cast<int>(size);
    if (!stbi_info_from_memory(data, length, &w, &h, &comp)) return false;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || int64_t(w) * h > kMaxPixels) return false;
    stbi_uc* rgba = stbi_load_from_memory(data, length, &w, &h, &comp, 4);
    if (!rgba) return false;
    const bool ok = out.Allocate(w, h, 0);
    if (ok) std::memcpy(out.pixels.data(), rgba, out.pixels.size() * 4);
    stbi_image_free(rgba);
    return ok;
}

} // namespace

bool ImageSize(const uint8_t* data, size_t size, int32_t& width, int32_t& height) {
    if (!data || size == 0 || size > kMaxFileBytes) return false;
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &comp)) return false;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || int64_t(w) * h > kMaxPixels) return false;
    width = w;
    height = h;
    return true;
}

bool DecodeImage(const uint8_t* data, size_t size, uint32_t flags, Surface& out) {
    return DecodeImage(data, size, flags, Lib().colourKey, out);
}

namespace {

// RGBA bytes to the library's ARGB words in place, as the texture flags take the alpha: each
// pixel is read before it is written.
void ToLibraryPixels(uint32_t* pixels, size_t count, uint32_t flags, uint32_t colourKey) {
    const bool useAlpha = (flags & (RYN_TEX_ALPHA | RYN_TEX_COLORKEY | RYN_TEX_ALPHAMASK)) != 0;
    const bool keyed = (flags & RYN_TEX_COLORKEY) != 0;
    const bool mask = (flags & RYN_TEX_ALPHAMASK) != 0;
    const uint32_t key = colourKey & 0x00FFFFFFu;
    for (size_t i = 0; i < count; ++i) {
        uint8_t p[4];
        std::memcpy(p, pixels + i, 4);
        const uint32_t rgb = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        uint32_t a = useAlpha ? p[3] : 255;
        if (keyed && rgb == key) a = 0;
        if (mask) a = a >= 128 ? 255 : 0;
        pixels[i] = (a << 24) | rgb;
    }
}

#ifdef RYN_HAVE_SPNG
// A PNG decoded row by row into a RowPacker, so that a mostly empty picture never holds all its
// rows whole; false when the file wants the whole-picture path (or is damaged).
bool DecodePngRows(const uint8_t* data, size_t size, uint32_t flags, uint32_t colourKey, Surface& out) {
    PngReader png;
    // Interlaced rows come in passes: those take the whole-picture path.
    if (!png.Open(data, size) || png.ihdr.interlace_method != 0) return false;
    spng_ctx* ctx = png.ctx;
    const spng_ihdr& ihdr = png.ihdr;
    if (spng_decode_image(ctx, nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) != 0)
        return false;
    const int32_t w = static_cast<int32_t>(ihdr.width), h = static_cast<int32_t>(ihdr.height);
    std::vector<uint32_t> row(static_cast<size_t>(w));
    Surface s;
    RowPacker packer(s, w, h);
    for (int32_t y = 0; y < h; ++y) {
        const int r = spng_decode_row(ctx, row.data(), row.size() * sizeof(uint32_t));
        // The last row may say so.
        if (r != 0 && !(r == SPNG_EOI && y == h - 1)) return false;
        ToLibraryPixels(row.data(), row.size(), flags, colourKey);
        if (!packer.Add(row.data())) return false;
    }
    if (!packer.Finish()) return false;
    s.flags = flags;
    out = std::move(s);
    return true;
}
#endif

} // namespace

bool DecodePicture(const uint8_t* data, size_t size, uint32_t flags, uint32_t colourKey, Surface& out) {
    if (!data || size == 0 || size > kMaxFileBytes) return false;
#ifdef RYN_HAVE_SPNG
    if (DecodePngRows(data, size, flags, colourKey, out)) return true;
#endif
    if (!DecodeImage(data, size, flags, colourKey, out)) return false;
    PackPixels(out);
    return true;
}

bool DecodeImage(const uint8_t* data, size_t size, uint32_t flags, uint32_t colourKey, Surface& out) {
    if (!data || size == 0 || size > kMaxFileBytes) return false;
    Surface s;
    if (!DecodeRgba(data, size, s)) return false;
    ToLibraryPixels(s.pixels.data(), s.pixels.size(), flags, colourKey);
    s.flags = flags;
    out = std::move(s);
    return true;
}

bool WritePng(const Surface& surface, const std::string& path) {
    if (surface.pixels.empty()) return false;
    std::vector<uint8_t> rgba(surface.pixels.size() * 4);
    // Buffers hold whatever alpha blending left; a picture of the screen is opaque.
    const uint32_t alphaOr = surface.isBuffer ? 0xFF000000u : 0;
    for (size_t i = 0; i < surface.pixels.size(); ++i) {
        const uint32_t p = surface.pixels[i] | alphaOr;
        rgba[i * 4 + 0] = static_cast<uint8_t>(p >> 16);
        rgba[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
        rgba[i * 4 + 2] = static_cast<uint8_t>(p);
        rgba[i * 4 + 3] = static_cast<uint8_t>(p >> 24);
    }
    return stbi_write_png(path.c_str(), surface.width, surface.height, 4, rgba.data(), surface.width * 4) !=
           0;
}

namespace {

bool SoftwareRasteriser(const char* name) {
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (std::strstr(name, soft)) return true;
    return false;
}

// A graphics card shows as a device of the kernel's; without one, OpenGL is not even loaded to
// ask (its software rasteriser stays in memory once loaded).
bool GraphicsDeviceThere() {
    struct stat st;
    for (const char* device : {"/dev/dri", "/dev/nvidiactl", "/dev/nvidia0"})
        if (::stat(device, &st) == 0) return true;
    return false;
}

// Whether OpenGL draws on a graphics card here: asked once of a hidden window's context.
bool OpenGlAccelerated() {
    static const bool accelerated = [] {
        if (!GraphicsDeviceThere()) return false;
        SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!probe) return false;
        bool yes = false;
        if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
            using GetString = const unsigned char* (*)(unsigned);
            constexpr unsigned kGlRenderer = 0x1F01;
            const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
            const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
            yes = name && !SoftwareRasteriser(reinterpret_cast<const char*>(name));
            SDL_GL_MakeCurrent(probe, nullptr);
            SDL_GL_DeleteContext(context);
        }
        SDL_DestroyWindow(probe);
        return yes;
    }();
    return accelerated;
}

// The window's surface is written when SDL's renderer would draw without a graphics card: OpenGL
// on a software rasteriser shows the same pixels slower and holds about a hundred megabytes
// more. SDL's framebuffer-acceleration hint, when set, chooses.
bool PreferWindowSurface() {
    if (const char* hint = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION); hint && *hint)
        return *hint == '0' || SDL_strcasecmp(hint, "false") == 0;
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool surface = (driver && SDL_strcasecmp(driver, "software") == 0) || !OpenGlAccelerated();
    // Else SDL backs the window's surface with an OpenGL texture itself.
    if (surface) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return surface;
}

} // namespace

bool Presenter::Open(SDL_Window* window, int32_t width, int32_t height) {
    Release();
    if (!window) return false;
    // Without a display the pixels are only kept, so tests can read them back.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0) return false;
    window_ = window;
    windowId_ = SDL_GetWindowID(window);
    preferSurface_ = PreferWindowSurface();
    SDL_AddEventWatch(&Presenter::WatchWindow, this);
    return Resize(width, height);
}

bool Presenter::Resize(int32_t width, int32_t height) {
    if (!window_) return false;
    width_ = width;
    height_ = height;
    repaint_ = true;
    // The renderer is made when a present needs it, its texture at the frame's size.
    if (renderer_ && !OpenRenderer()) {
        Release();
        return false;
    }
    if (!preferSurface_ && !renderer_ && !OpenRenderer()) {
        Release();
        return false;
    }
    return true;
}

bool Presenter::OpenRenderer() {
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) return false;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width_, height_);
    if (!texture_) {
        ReleaseRenderer();
        return false;
    }
    // The frame is opaque, whatever alpha its pixels were left with, as on the window's surface
    // and in a picture of the screen.
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    SDL_RenderSetLogicalSize(renderer_, width_, height_);
    return true;
}

void Presenter::ReleaseRenderer() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    texture_ = nullptr;
    renderer_ = nullptr;
}

bool Presenter::Alive() const {
    return window_ && SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetWindowFromID(windowId_) == window_ &&
           (!renderer_ || SDL_GetRenderer(window_) == renderer_);
}

int Presenter::WatchWindow(void* self, SDL_Event* event) {
    Presenter* p = static_cast<Presenter*>(self);
    if (event->type == SDL_WINDOWEVENT && event->window.windowID == p->windowId_) {
        switch (event->window.event) {
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            p->surfaceLost_ = true;
            p->repaint_ = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            p->repaint_ = true;
            break;
        default:
            break;
        }
    }
    return 0;
}

bool Presenter::PresentOnSurface(Surface& front, bool all) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // A window of another size (full screen on a desktop of another mode) has the picture scaled
    // and letterboxed by the renderer.
    if (w != front.width || h != front.height) return false;
    if (renderer_) {
        ReleaseRenderer();
        all = true;
    }
    // A resize gives the window a new surface, whose pixels are not yet the frame's.
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (!screen || screen->w != front.width || screen->h != front.height) return false;
    if (screen != shownSurface_) all = true;
    shownSurface_ = screen;
    surfaceLost_ = false;
    const SDL_PixelFormat* f = screen->format;
    const bool sameLayout =
        f->BytesPerPixel == 4 && f->Rmask == 0xFF0000u && f->Gmask == 0xFF00u && f->Bmask == 0xFFu;
    const uint32_t opaque = f->Amask;
    const RynRect whole{0, 0, front.width, front.height};
    const std::vector<RynRect> one{whole};
    const std::vector<RynRect>& rects = all ? one : front.changed;
    if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0) return false;
    auto* pixels = static_cast<uint8_t*>(screen->pixels);
    for (const RynRect& r0 : rects) {
        const RynRect r = Intersect(r0, whole);
        if (IsEmpty(r)) continue;
        const int32_t n = r.right - r.left;
        if (sameLayout) {
            ForRows(r.top, r.bottom, n, [&](int32_t top, int32_t bottom) {
                for (int32_t y = top; y < bottom; ++y) {
                    auto* dst = reinterpret_cast<uint32_t*>(pixels + size_t(y) * screen->pitch) + r.left;
                    const uint32_t* src = front.Row(y) + r.left;
                    if (opaque)
                        for (int32_t x = 0; x < n; ++x)
                            dst[x] = src[x] | opaque;
                    else
                        std::memcpy(dst, src, size_t(n) * 4);
                }
            });
        } else {
            SDL_ConvertPixels(n, r.bottom - r.top, SDL_PIXELFORMAT_RGB888, front.Row(r.top) + r.left,
                              front.width * 4, f->format,
                              pixels + size_t(r.top) * screen->pitch + size_t(r.left) * f->BytesPerPixel,
                              screen->pitch);
        }
    }
    if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
    std::vector<SDL_Rect> shown;
    shown.reserve(rects.size());
    for (const RynRect& r0 : rects) {
        const RynRect r = Intersect(r0, whole);
        if (!IsEmpty(r)) shown.push_back(SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top});
    }
    if (!shown.empty()) SDL_UpdateWindowSurfaceRects(window_, shown.data(), int(shown.size()));
    onSurface_ = true;
    return true;
}

void Presenter::PresentWithRenderer(Surface& front, bool all) {
    if (!renderer_) {
        if (!OpenRenderer()) return;
        all = true;
    }
    // The window's surface is gone with the renderer's window.
    shownSurface_ = nullptr;
    if (all) {
        SDL_UpdateTexture(texture_, nullptr, front.pixels.data(), front.width * 4);
    } else {
        for (const RynRect& r : front.changed) {
            const SDL_Rect rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
            SDL_UpdateTexture(texture_, &rect, front.Row(r.top) + r.left, front.width * 4);
        }
    }
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    onSurface_ = false;
}

bool Presenter::PresentFromBack(const Surface& back, const std::vector<RynRect>& rects) {
    if (!window_ || !preferSurface_ || !onSurface_ || renderer_ || repaint_ || back.pixels.empty() ||
        !Alive())
        return false;
    if (back.width != width_ || back.height != height_) return false;
    // A surface made again (resize) holds none of the frame; asking for it would free the old one.
    if (surfaceLost_ || SDL_GetRenderer(window_)) return false;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w != back.width || h != back.height) return false;
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (screen != shownSurface_) {
        // Made again unseen: the old one's pixels are gone.
        surfaceLost_ = true;
        return false;
    }
    const SDL_PixelFormat* f = screen->format;
    if (f->BytesPerPixel != 4 || f->Rmask != 0xFF0000u || f->Gmask != 0xFF00u || f->Bmask != 0xFFu ||
        f->Amask || screen->w != back.width || screen->h != back.height || SDL_MUSTLOCK(screen))
        return false;
    const RynRect whole{0, 0, back.width, back.height};
    std::vector<SDL_Rect> shown;
    shown.reserve(rects.size());
    auto* pixels = static_cast<uint8_t*>(screen->pixels);
    for (const RynRect& r0 : rects) {
        const RynRect r = Intersect(r0, whole);
        if (IsEmpty(r)) continue;
        const size_t n = size_t(r.right - r.left) * 4;
        ForRows(r.top, r.bottom, r.right - r.left, [&](int32_t top, int32_t bottom) {
            for (int32_t y = top; y < bottom; ++y)
                std::memcpy(pixels + size_t(y) * screen->pitch + size_t(r.left) * 4, back.Row(y) + r.left, n);
        });
        shown.push_back(SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top});
        if (staleAll_) continue;
        // Past a few dozen pieces the whole buffer is restored more cheaply than the list kept.
        if (stale_.size() >= 64) {
            staleAll_ = true;
            stale_.clear();
        } else {
            stale_.push_back(r);
        }
    }
    if (!shown.empty()) SDL_UpdateWindowSurfaceRects(window_, shown.data(), int(shown.size()));
    return true;
}

void Presenter::RestoreFront(Surface& front, const Surface& back) {
    if (!FrontBehind()) return;
    const RynRect whole{0, 0, front.width, front.height};
    const std::vector<RynRect> all{whole};
    const std::vector<RynRect>& rects = staleAll_ ? all : stale_;
    // The window's surface holds what was shown while it is the one written; else the back
    // buffer holds it, unless drawn over since.
    const SDL_Surface* screen = shownSurface_;
    const bool fromWindow = screen && !surfaceLost_ && !renderer_ && Alive() && !SDL_GetRenderer(window_) &&
                            screen->w == front.width && screen->h == front.height && screen->pixels &&
                            screen->format->BytesPerPixel == 4;
    const bool fromBack = back.width == front.width && back.height == front.height && !back.pixels.empty();
    for (const RynRect& r0 : rects) {
        const RynRect r = Intersect(r0, whole);
        if (IsEmpty(r) || (!fromWindow && !fromBack)) continue;
        const size_t n = size_t(r.right - r.left) * 4;
        for (int32_t y = r.top; y < r.bottom; ++y) {
            const void* from = fromWindow
                                   ? static_cast<const void*>(static_cast<const uint8_t*>(screen->pixels) +
                                                              size_t(y) * screen->pitch + size_t(r.left) * 4)
                                   : static_cast<const void*>(back.Row(y) + r.left);
            std::memcpy(front.Row(y) + r.left, from, n);
        }
    }
    ForgetBehind();
}

void Presenter::Present(Surface& front, const Surface& back) {
    if (!window_ || front.pixels.empty() || !Alive()) return;
    if (front.width != width_ || front.height != height_) return;
    const bool all = front.changedAll || repaint_;
    if (!all && front.changed.empty()) return;
    // Before the window's surface is asked for: a new one no longer holds the old pixels.
    RestoreFront(front, back);
    if (!preferSurface_ || !PresentOnSurface(front, all)) PresentWithRenderer(front, all);
    front.changedAll = false;
    front.changed.clear();
    repaint_ = false;
}

void Presenter::Release() {
    // The window (and with it the renderer) may be gone already, or SDL shut down: then the
    // handles are only forgotten.
    if (window_ && SDL_WasInit(SDL_INIT_VIDEO)) SDL_DelEventWatch(&Presenter::WatchWindow, this);
    if (Alive()) ReleaseRenderer();
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    windowId_ = 0;
    shownSurface_ = nullptr;
    surfaceLost_ = false;
    ForgetBehind();
    onSurface_ = false;
    preferSurface_ = false;
}

namespace {

bool ValidMode(const RynDisplayMode* mode) {
    return mode && mode->width > 0 && mode->height > 0 && mode->width <= kMaxSide &&
           mode->height <= kMaxSide && int64_t(mode->width) * mode->height <= kMaxPixels;
}

bool MakeBuffers(int32_t width, int32_t height) {
    Library& lib = Lib();
    Surface back, front;
    if (!back.Allocate(width, height, 0xFF000000u) || !front.Allocate(width, height, 0xFF000000u))
        return false;
    back.isBuffer = front.isBuffer = true;
    lib.back = std::move(back);
    lib.front = std::move(front);
    lib.pendingFill.Clear();
    lib.frontFromBack.clear();
    lib.frontFromBackOnly = true;
    lib.presenter.ForgetBehind();
    lib.clipRect = RynRect{0, 0, width, height};
    lib.view = RynRect{0, 0, width, height};
    return true;
}

void Present() {
    Library& lib = Lib();
    SettleFill();
    if (!lib.frontFromBack.empty()) {
        if (lib.frontFromBackOnly && lib.presenter.PresentFromBack(lib.back, lib.frontFromBack)) {
            lib.frontFromBack.clear();
            lib.front.changed.clear();
            lib.front.changedAll = false;
        } else {
            SettleFront(false);
        }
    }
    lib.presenter.Present(lib.front, lib.back);
    lib.frontFromBackOnly = true;
    // Now and then, the pictures not drawn for a minute of frames give their memory back.
    constexpr uint64_t kKeepFrames = 3600;
    if (++lib.presents % 256 == 0 && lib.presents > kKeepFrames)
        DropUnusedPictures(lib.presents - kKeepFrames);
    // Pictures decoded ahead and not drawn within a second of frames were guessed wrong.
    constexpr uint64_t kAheadFrames = 60;
    if (lib.presents % 8 == 0 && lib.presents > kAheadFrames)
        DropUnclaimedPictures(lib.presents - kAheadFrames);
}

bool CopyArea(Surface& dst, const Surface& src, const RynRect& r) {
    const RynRect c = Intersect(Intersect(r, {0, 0, dst.width, dst.height}), {0, 0, src.width, src.height});
    if (IsEmpty(c)) return false;
    if (&dst == &src) return true;
    const size_t n = static_cast<size_t>(c.right - c.left) * sizeof(uint32_t);
    ForRows(c.top, c.bottom, c.right - c.left, [&](int32_t top, int32_t bottom) {
        for (int32_t y = top; y < bottom; ++y)
            std::memcpy(dst.Row(y) + c.left, src.Row(y) + c.left, n);
    });
    dst.Touch(c);
    return true;
}

} // namespace

void SettleFront(bool front) {
    Library& lib = Lib();
    SettleFill();
    if (front) lib.frontFromBackOnly = false;
    if (!front && lib.frontFromBack.empty()) return;
    // What was shown straight from the back buffer first, the copies waiting over it.
    lib.presenter.RestoreFront(lib.front, lib.back);
    const std::vector<RynRect> rects = std::move(lib.frontFromBack);
    lib.frontFromBack.clear();
    for (const RynRect& r : rects) {
        const size_t n = size_t(r.right - r.left) * sizeof(uint32_t);
        ForRows(r.top, r.bottom, r.right - r.left, [&](int32_t top, int32_t bottom) {
            for (int32_t y = top; y < bottom; ++y)
                std::memcpy(lib.front.Row(y) + r.left, lib.back.Row(y) + r.left, n);
        });
    }
}

} // namespace ryn

using namespace ryn;

int32_t ryn_InitHardware_impl(void) {
    Library& lib = Lib();
    lib.hardware = true;
    InitBuiltInFont();
    return 1;
}

int32_t ryn_InitHardware_vid_impl(void) {
    return 0;
}

uint32_t ryn_InitScreen_impl(void* window, int32_t /*fullScreen*/, const char* /*adapter*/,
                             const RynDisplayMode* mode) {
    Library& lib = Lib();
    if (!ValidMode(mode) || !MakeBuffers(mode->width, mode->height)) return 0;
    lib.window = static_cast<SDL_Window*>(window);
    lib.presenter.Open(lib.window, mode->width, mode->height);
    if (lib.fonts.empty()) InitBuiltInFont();
    lib.screen = 1;
    return lib.screen;
}

int32_t ryn_DestroyActiveScreen_impl(void) {
    Library& lib = Lib();
    if (!lib.screen) return 0;
    lib.presenter.Release();
    lib.back = Surface();
    lib.front = Surface();
    lib.frontFromBack.clear();
    lib.pendingFill.Clear();
    lib.screen = 0;
    return 1;
}

int32_t ryn_SwitchScreenMode_impl(const RynDisplayMode* mode) {
    Library& lib = Lib();
    if (!lib.screen || !ValidMode(mode) || !MakeBuffers(mode->width, mode->height)) return 0;
    if (!lib.presenter.Resize(mode->width, mode->height))
        lib.presenter.Open(lib.window, mode->width, mode->height);
    return 1;
}

int32_t ryn_SwitchActiveScreen_impl(uint32_t screen) {
    return screen != 0 && screen == Lib().screen ? 1 : 0;
}

int32_t ryn_SetScreenDimensions_impl(int32_t x, int32_t y, int32_t width, int32_t height, float nearZ,
                                     float farZ) {
    Library& lib = Lib();
    if (width <= 0 || height <= 0) return 0;
    lib.view = RynRect{x, y, x + width, y + height};
    lib.nearZ = nearZ;
    lib.farZ = farZ;
    return 1;
}

int32_t ryn_CheckWindowSize_impl(void) {
    return 0;
}
int32_t ryn_GetAdapterInfos_impl(void*, int32_t) {
    return 0;
}
const char* ryn_GetDllInfo_impl(void) {
    return "rynblit software renderer";
}

int32_t ryn_GetState_impl(void) {
    const Library& lib = Lib();
    return lib.screen ? 2 : lib.hardware ? 1 : 0;
}

void ryn_CleanUp_impl(void) {
    // Back to the state of a freshly loaded library; the library may be started again.
    ResetLibrary();
}

void ryn_ShotDown_impl(void) {
    ResetLibrary();
}

void ryn_Wait_impl(int32_t milliseconds) {
    if (milliseconds > 0) SDL_Delay(static_cast<Uint32>(std::min<int32_t>(milliseconds, 10000)));
}

int32_t ryn_MessageBox_impl(const char* text) {
    const char* shown = text ? text : "";
    std::fprintf(stderr, "%s\n", shown);
    if (Lib().presenter.IsOpen()) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "", shown, Lib().window);
    return 1;
}

uint32_t ryn_SetArchive_impl(uint32_t container) {
    Library& lib = Lib();
    const uint32_t previous = lib.archive;
    lib.archive = container;
    return previous;
}

int32_t ryn_GrabScreen_impl(int32_t /*format*/, int32_t /*flags*/) {
    Library& lib = Lib();
    if (lib.front.pixels.empty()) return 0;
    SettleFront(true);
    ::mkdir("grabs", 0755);
    for (int32_t i = 0; i < 10000; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "grabs/grab%04d.png", i);
        struct stat st;
        if (::stat(name, &st) == 0) continue;
        return WritePng(lib.front, name) ? 1 : 0;
    }
    return 0;
}

int32_t ryn_GetCursorData_impl(void*, int32_t) {
    return 0;
}

int32_t ryn_Flip_impl(int32_t /*flags*/) {
    if (!Lib().screen) return 0;
    Present();
    return 1;
}

int32_t ryn_SwapBuffer_impl(int32_t /*flags*/) {
    // The front buffer is what shows; the program copies the back buffer into it itself.
    if (!Lib().screen) return 0;
    Present();
    return 1;
}

int32_t ryn_ClearBuffer_impl(int32_t buffers, uint32_t colour, float /*depth*/) {
    Library& lib = Lib();
    // There is no depth buffer to clear: the 3D pass sorts by depth.
    if (!(buffers & RYN_CLEAR_COLOUR)) return 1;
    Surface* dst = Target(lib.dest);
    if (!dst) return 0;
    for (const RynRect& c : ClipRects(lib.dest, *dst)) {
        ForRows(c.top, c.bottom, c.right - c.left, [&](int32_t top, int32_t bottom) {
            for (int32_t y = top; y < bottom; ++y)
                std::fill(dst->Row(y) + c.left, dst->Row(y) + c.right, colour);
        });
    }
    dst->Touch();
    return 1;
}

int32_t ryn_OffscreenToFront_impl(void) {
    Library& lib = Lib();
    if (!lib.screen) return 0;
    SettleFront(true);
    CopyArea(lib.front, lib.back, {0, 0, lib.back.width, lib.back.height});
    Present();
    return 1;
}

int32_t ryn_OffscreenToFront_RC_impl(const RynRect* rect) {
    Library& lib = Lib();
    if (!lib.screen || !rect) return 0;
    SettleFront(true);
    CopyArea(lib.front, lib.back, *rect);
    Present();
    return 1;
}

int32_t ryn_Blt_impl(int32_t /*flags*/) {
    Library& lib = Lib();
    Surface* src = Target(lib.source);
    Surface* dst = Target(lib.dest);
    if (!src || !dst) return 0;
    CopyArea(*dst, *src, {0, 0, src->width, src->height});
    return 1;
}

int32_t ryn_Blt_RC_impl(int32_t /*flags*/) {
    Library& lib = Lib();
    SettleFill();
    // The frame's copy to the front buffer, in a window written straight: the present takes
    // it from the back buffer, so that the frame is copied once.
    if (lib.source == RYN_BACK_BUFFER && lib.dest == RYN_FRONT_BUFFER && lib.presenter.OnSurface() &&
        !lib.back.pixels.empty() && lib.front.width == lib.back.width &&
        lib.front.height == lib.back.height) {
        const RynRect whole{0, 0, lib.front.width, lib.front.height};
        for (const RynRect& c : ClipRects(lib.dest, lib.front)) {
            const RynRect r = Intersect(c, whole);
            if (IsEmpty(r)) continue;
            lib.frontFromBack.push_back(r);
            lib.front.Touch(r);
        }
        return 1;
    }
    Surface* src = Target(lib.source);
    Surface* dst = Target(lib.dest);
    if (!src || !dst) return 0;
    // ClipRects hands out the library's scratch list; copy it before using CopyArea.
    const std::vector<RynRect> rects = ClipRects(lib.dest, *dst);
    for (const RynRect& c : rects)
        CopyArea(*dst, *src, c);
    return 1;
}

int32_t ryn_SetRenderDest_impl(int32_t target) {
    Library& lib = Lib();
    const int32_t previous = lib.dest;
    lib.dest = target;
    return previous;
}

int32_t ryn_SetRenderSource_impl(int32_t target) {
    Library& lib = Lib();
    const int32_t previous = lib.source;
    lib.source = target;
    return previous;
}
