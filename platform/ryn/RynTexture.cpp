// Texture entry points: loading (PNG through the archive), creating, locking, saving.
#include "RynCore.h"

#include <cstdio>

#include "Path.h"

using namespace ryn;

namespace {

// Keeps the library's textures in a table that owns each surface and hands out numeric handles for
// them. Loading, creating and decoding from memory each build a complete surface first and then
// pass it to AddTexture, so a failure uses up no handle. The memory, hardware and plain variants
// share the same helpers and the same table. Loaded pictures may still be undecoded, so functions
// that need no pixels fetch them through TextureEntry. Freeing also moves the drawing target and
// source back to the back buffer if they named the texture.
uint32_t AddTexture(Surface&& surface) {
    Library& lib = Lib();
    const uint32_t handle = lib.nextTexture++;
    lib.ForgetHandle(handle);
    lib.textures[handle] = std::make_unique<Surface>(std::move(surface));
    return handle;
}

// The name is recorded once loading has succeeded; GetTexture searches by it later.
bool LoadSurface(const char* file, uint32_t flags, Surface& out) {
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    if (!ReadGameFile(file, *bytes)) return false;
    // Only the size is read now; the pixels decode when the picture is first needed.
    if (!LoadPicture(std::move(bytes), flags, Lib().archive, file, out)) return false;
    out.file = file;
    return true;
}

uint32_t Load(const char* file, uint32_t flags) {
    Surface s;
    if (!LoadSurface(file, flags, s)) return 0;
    return AddTexture(std::move(s));
}

// The new picture is built aside and moved in at the end, so a failed load leaves the old one
// intact. The handle stays the same, while flags and file name are replaced.
int32_t Reload(uint32_t texture, const char* file, uint32_t flags) {
    // The old pixels are replaced unseen: no need to decode them first.
    Surface* existing = TextureEntry(texture);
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
    lib.ForgetHandle(texture);
    // A freed texture must not stay a place to draw into or from.
    if (lib.dest == static_cast<int32_t>(texture)) lib.dest = RYN_BACK_BUFFER;
    if (lib.source == static_cast<int32_t>(texture)) lib.source = RYN_BACK_BUFFER;
    return 1;
}

} // namespace

uint32_t ryn_LoadTexture_impl(const char* file, uint32_t flags) {
    return Load(file, flags);
}
int32_t ryn_ReLoadTexture_impl(uint32_t texture, const char* file, uint32_t flags) {
    return Reload(texture, file, flags);
}
int32_t ryn_FreeTexture_impl(uint32_t texture) {
    return Free(texture);
}

// Positive values of dest and source are texture handles; others name buffers and are kept. The
// handle counter is not reset, so new textures do not start again from the old numbers.
int32_t ryn_FreeAllTextures_impl(void) {
    Library& lib = Lib();
    lib.textures.clear();
    lib.ForgetHandles();
    if (lib.dest > 0) lib.dest = RYN_BACK_BUFFER;
    if (lib.source > 0) lib.source = RYN_BACK_BUFFER;
    return 1;
}

uint32_t ryn_LoadMemoryTexture_impl(const char* file, uint32_t flags) {
    return Load(file, flags);
}
int32_t ryn_ReLoadMemoryTexture_impl(uint32_t texture, const char* file, uint32_t flags) {
    return Reload(texture, file, flags);
}
uint32_t ryn_CreateMemoryTexture_impl(int32_t width, int32_t height, uint32_t flags) {
    return Create(width, height, flags);
}
int32_t ryn_FreeMemoryTexture_impl(uint32_t texture) {
    return Free(texture);
}

// Every texture of a software renderer lives in memory; these are the same textures.
uint32_t ryn_CreateHardwareTexture_impl(int32_t width, int32_t height, uint32_t flags) {
    return Create(width, height, flags);
}
int32_t ryn_FreeHardwareTexture_impl(uint32_t texture) {
    return Free(texture);
}
uint32_t ryn_CreateTexture_impl(int32_t width, int32_t height, uint32_t flags) {
    return Create(width, height, flags);
}

uint32_t ryn_CreateTextureStart_impl(int32_t, int32_t, uint32_t) {
    return 0;
}
int32_t ryn_CreateTextureFinish_impl(uint32_t) {
    return 0;
}

uint32_t ryn_LoadTextureFromMem_impl(const void* data, uint32_t size, uint32_t flags) {
    Surface s;
    if (!DecodeImage(static_cast<const uint8_t*>(data), size, flags, s)) return 0;
    return AddTexture(std::move(s));
}

uint32_t ryn_LoadTextureImage_impl(const char* file, uint32_t flags) {
    return Load(file, flags);
}
int32_t ryn_FreeTextureImage_impl(uint32_t image) {
    return Free(image);
}

// Textures without a file name are passed over. If a file was loaded twice, the first match in
// table order is returned.
uint32_t ryn_GetTexture_impl(const char* file) {
    if (!file) return 0;
    for (const auto& [handle, surface] : Lib().textures)
        if (!surface->file.empty() && plat::SameArchiveName(surface->file, file)) return handle;
    return 0;
}

// Writes PNG data whatever extension the name has.
int32_t ryn_SaveTexture_impl(uint32_t texture, const char* file) {
    Surface* s = Texture(texture);
    if (!s || !file || !*file) return 0;
    return WritePng(*s, plat::NativePath(file)) ? 1 : 0;
}

int32_t ryn_GetTextureInfo_impl(uint32_t texture, RynTextureInfo* info) {
    // Buffers answer too: -1 and -3 arrive here as large unsigned values.
    // The size of a picture not decoded yet is known without decoding it.
    const int32_t target = static_cast<int32_t>(texture);
    Surface* s = target > 0                  ? TextureEntry(texture)
                 : target == RYN_BACK_BUFFER ? BackKeepingFill()
                                             : Target(target);
    if (!s || !info) return 0;
    *info = RynTextureInfo{s->width, s->height, s->width * 4, s->flags};
    return 1;
}

int32_t ryn_LockTexture_impl(int32_t target, RynLockInfo* info) {
    Surface* s = target > 0 ? Picture(static_cast<uint32_t>(target)) : Target(target);
    if (!s || !info) return 0;
    // The order matters: the pixel pointer is taken after any unpacking, which has to provide the
    // whole rows first. Reloading or freeing the texture ends the pointer's use.
    LockPacked(*s);
    if (s->packed) Unpack(*s); // no memory for the whole rows and the packed form at once
    *info = RynLockInfo{s->pixels.data(), s->width, s->height, s->width * 4};
    s->Touch();
    return 1;
}

int32_t ryn_UnlockTexture_impl(int32_t target) {
    Surface* s = target > 0 ? Picture(static_cast<uint32_t>(target)) : Target(target);
    if (!s) return 0;
    // Touch runs here when UnlockPacked returns false, as pixels may have been written since the
    // lock.
    if (!UnlockPacked(*s)) s->Touch();
    return 1;
}

// A result of 1 says that the texture exists, not that its pixels are ready.
int32_t ryn_PrefetchTexture_impl(uint32_t texture) {
    Surface* s = TextureEntry(texture);
    if (!s) return 0;
    PrefetchPicture(*s);
    return 1;
}
int32_t ryn_ChangePalette_impl(uint32_t, const uint32_t*) {
    return 0;
}

uint32_t ryn_ChangeTextureFlags_impl(uint32_t texture, uint32_t flags) {
    Surface* s = TextureEntry(texture);
    if (!s) return 0;
    // Only the blend mode can change after loading; the pixels keep their alpha.
    const uint32_t previous = s->flags;
    // Bits 24 to 26 come from the new flags and the rest stay: 0x01000003 changed with 0x02000001
    // becomes 0x02000003.
    s->flags = (s->flags & ~0x07000000u) | (flags & 0x07000000u);
    return previous;
}

int32_t ryn_SetTextureDetail_impl(int32_t) {
    return 0;
}
int32_t ryn_SetMaxMipMapCount_impl(int32_t) {
    return 0;
}

// Frees nothing; it lists what is still in the table and returns the count.
int32_t ryn_ReportUnfreedTextures_impl(void) {
    const auto& textures = Lib().textures;
    for (const auto& [handle, surface] : textures)
        std::fprintf(stderr, "rynblit: texture %u (%dx%d) %s not freed\n", handle, surface->width,
                     surface->height, surface->file.c_str());
    return static_cast<int32_t>(textures.size());
}

// The count goes on past maxCount: with 5 textures and room for 3, three handles are written and 5
// is returned. A null array therefore just asks for the number.
int32_t ryn_GetLocalTextureList_impl(uint32_t* textures, int32_t maxCount) {
    int32_t n = 0;
    for (const auto& entry : Lib().textures) {
        if (textures && n < maxCount) textures[n] = entry.first;
        ++n;
    }
    return n;
}
