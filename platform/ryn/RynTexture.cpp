// Texture entry points: loading (PNG through the archive), creating, locking, saving.
#include "RynCore.h"

#include <cstdio>

#include "Path.h"

using namespace ryn;

namespace {

uint32_t AddTexture(Surface&& surface) {
    Library& lib = Lib();
    const uint32_t handle = lib.nextTexture++;
    lib.textures[handle] = std::make_unique<Surface>(std::move(surface));
    return handle;
}

bool LoadSurface(const char* file, uint32_t flags, Surface& out) {
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    if (!ReadGameFile(file, *bytes)) return false;
    // Only the size is read now; the pixels decode when the picture is first needed.
    if (!LoadPicture(std::move(bytes), flags, out)) return false;
    out.file = file;
    return true;
}

uint32_t Load(const char* file, uint32_t flags) {
    Surface s;
    if (!LoadSurface(file, flags, s)) return 0;
    return AddTexture(std::move(s));
}

int32_t Reload(uint32_t texture, const char* file, uint32_t flags) {
    Surface* existing = Texture(texture);
    if (!existing) return 0;
    Surface s;
    if (!LoadSurface(file, flags, s)) return 0;
    *existing = std::move(s);
    return 1;
}

uint32_t Create(int32_t width, int32_t height, uint32_t flags) {
    Surface s;
    if (!s.Allocate(width, height, 0)) return 0;
    s.flags = flags;
    return AddTexture(std::move(s));
}

int32_t Free(uint32_t texture) {
    Library& lib = Lib();
    if (!lib.textures.erase(texture)) return 0;
    // A freed texture must not stay a place to draw into or from.
    if (lib.dest == static_cast<int32_t>(texture)) lib.dest = RYN_BACK_BUFFER;
    if (lib.source == static_cast<int32_t>(texture)) lib.source = RYN_BACK_BUFFER;
    return 1;
}

} // namespace

RYN_API uint32_t ryn_LoadTexture(const char* file, uint32_t flags) {
    return Load(file, flags);
}
RYN_API int32_t ryn_ReLoadTexture(uint32_t texture, const char* file, uint32_t flags) {
    return Reload(texture, file, flags);
}
RYN_API int32_t ryn_FreeTexture(uint32_t texture) {
    return Free(texture);
}

RYN_API int32_t ryn_FreeAllTextures(void) {
    Library& lib = Lib();
    lib.textures.clear();
    if (lib.dest > 0) lib.dest = RYN_BACK_BUFFER;
    if (lib.source > 0) lib.source = RYN_BACK_BUFFER;
    return 1;
}

RYN_API uint32_t ryn_LoadMemoryTexture(const char* file, uint32_t flags) {
    return Load(file, flags);
}
RYN_API int32_t ryn_ReLoadMemoryTexture(uint32_t texture, const char* file, uint32_t flags) {
    return Reload(texture, file, flags);
}
RYN_API uint32_t ryn_CreateMemoryTexture(int32_t width, int32_t height, uint32_t flags) {
    return Create(width, height, flags);
}
RYN_API int32_t ryn_FreeMemoryTexture(uint32_t texture) {
    return Free(texture);
}

// Every texture of a software renderer lives in memory; these are the same textures.
RYN_API uint32_t ryn_CreateHardwareTexture(int32_t width, int32_t height, uint32_t flags) {
    return Create(width, height, flags);
}
RYN_API int32_t ryn_FreeHardwareTexture(uint32_t texture) {
    return Free(texture);
}
RYN_API uint32_t ryn_CreateTexture(int32_t width, int32_t height, uint32_t flags) {
    return Create(width, height, flags);
}

RYN_API uint32_t ryn_CreateTextureStart(int32_t, int32_t, uint32_t) {
    return 0;
}
RYN_API int32_t ryn_CreateTextureFinish(uint32_t) {
    return 0;
}

RYN_API uint32_t ryn_LoadTextureFromMem(const void* data, uint32_t size, uint32_t flags) {
    Surface s;
    if (!DecodeImage(static_cast<const uint8_t*>(data), size, flags, s)) return 0;
    return AddTexture(std::move(s));
}

RYN_API uint32_t ryn_LoadTextureImage(const char* file, uint32_t flags) {
    return Load(file, flags);
}
RYN_API int32_t ryn_FreeTextureImage(uint32_t image) {
    return Free(image);
}

RYN_API uint32_t ryn_GetTexture(const char* file) {
    if (!file) return 0;
    for (const auto& [handle, surface] : Lib().textures)
        if (!surface->file.empty() && plat::SameArchiveName(surface->file, file)) return handle;
    return 0;
}

RYN_API int32_t ryn_SaveTexture(uint32_t texture, const char* file) {
    Surface* s = Texture(texture);
    if (!s || !file || !*file) return 0;
    return WritePng(*s, plat::NativePath(file)) ? 1 : 0;
}

RYN_API int32_t ryn_GetTextureInfo(uint32_t texture, RynTextureInfo* info) {
    // Buffers answer too: -1 and -3 arrive here as large unsigned values.
    // The size of a picture not decoded yet is known without decoding it.
    const int32_t target = static_cast<int32_t>(texture);
    Surface* s = target > 0 ? TextureEntry(texture) : Target(target);
    if (!s || !info) return 0;
    *info = RynTextureInfo{s->width, s->height, s->width * 4, s->flags};
    return 1;
}

RYN_API int32_t ryn_LockTexture(int32_t target, RynLockInfo* info) {
    Surface* s = Target(target);
    if (!s || !info) return 0;
    *info = RynLockInfo{s->pixels.data(), s->width, s->height, s->width * 4};
    s->Touch();
    return 1;
}

RYN_API int32_t ryn_UnlockTexture(int32_t target) {
    Surface* s = Target(target);
    if (!s) return 0;
    s->Touch();
    return 1;
}

RYN_API int32_t ryn_PrefetchTexture(uint32_t texture) {
    Surface* s = TextureEntry(texture);
    if (!s) return 0;
    PrefetchPicture(*s);
    return 1;
}
RYN_API int32_t ryn_ChangePalette(uint32_t, const uint32_t*) {
    return 0;
}

RYN_API uint32_t ryn_ChangeTextureFlags(uint32_t texture, uint32_t flags) {
    Surface* s = Texture(texture);
    if (!s) return 0;
    // Only the blend mode can change after loading; the pixels keep their alpha.
    const uint32_t previous = s->flags;
    s->flags = (s->flags & ~0x07000000u) | (flags & 0x07000000u);
    return previous;
}

RYN_API int32_t ryn_SetTextureDetail(int32_t) {
    return 0;
}
RYN_API int32_t ryn_SetMaxMipMapCount(int32_t) {
    return 0;
}

RYN_API int32_t ryn_ReportUnfreedTextures(void) {
    const auto& textures = Lib().textures;
    for (const auto& [handle, surface] : textures)
        std::fprintf(stderr, "rynblit: texture %u (%dx%d) %s not freed\n", handle, surface->width,
                     surface->height, surface->file.c_str());
    return static_cast<int32_t>(textures.size());
}

RYN_API int32_t ryn_GetLocalTextureList(uint32_t* textures, int32_t maxCount) {
    int32_t n = 0;
    for (const auto& entry : Lib().textures) {
        if (textures && n < maxCount) textures[n] = entry.first;
        ++n;
    }
    return n;
}
