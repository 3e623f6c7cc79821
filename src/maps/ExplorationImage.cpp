/*
 * Turns an exploration mask into a texture whose alpha is the fog value over one constant grey.
 * The view kind and the centres are written before the texture is made, so they are filled in even
 * when 0 comes back. The texture returned belongs to the caller.
 */
#include "maps/ExplorationImage.h"

#include <algorithm>
#include <vector>

#include "2DLib/GraphicsBinding.h"
#include "world/Merchant.h"

uint32_t BuildExplorationImage(const ExplorationMask& mask, int16_t* kind, int32_t* centres) {
    std::vector<uint8_t> pixels;
    int16_t view = 0;
    BuildExplorationPixels(mask, pixels, view);
    if (kind) *kind = view;
    if (centres) *centres = static_cast<int32_t>(mask.centres);
    // Our textures are true colour: the fog value becomes the alpha of a grey pixel.
    const uint32_t texture = ryn_CreateMemoryTexture(EXPLORATION_MAP_WIDTH, EXPLORATION_MAP_HEIGHT, 35);
    if (!texture) return 0;
    RynLockInfo info{};
    if (!ryn_LockTexture(static_cast<int32_t>(texture), &info) || !info.pixels) {
        // Given back here, because the caller gets only 0 and could not free it.
        ryn_FreeMemoryTexture(texture);
        return 0;
    }
    const int32_t width = std::min(info.width, EXPLORATION_MAP_WIDTH);
    const int32_t height = std::min(info.height, EXPLORATION_MAP_HEIGHT);
    for (int32_t row = 0; row < height; ++row) {
        // Rows are stepped by the pitch in bytes, which may exceed the visible width.
        uint32_t* line =
            reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(info.pixels) + row * info.pitch);
        // A fog value of 0x80 becomes 0x80505050.
        for (int32_t col = 0; col < width; ++col)
            line[col] = uint32_t(pixels[row * EXPLORATION_MAP_WIDTH + col]) << 24 | 0x505050u;
    }
    ryn_UnlockTexture(static_cast<int32_t>(texture));
    return texture;
}

uint32_t BuildExplorationMap(const CMerchant& merchant, int16_t* kind, int32_t* centres) {
    return BuildExplorationImage(merchant.GetExplorationView(), kind, centres);
}
