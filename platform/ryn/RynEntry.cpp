// The exported entry points: each draws the queued sprite draws before its own work, so that
// whatever it reads or changes (pixels, pictures, buffers, the screen) stands as if every draw
// had been made when it was asked for; entry points that only set or read the drawing state,
// and the sprite draw that queues, leave the queue alone.
#include "RynCore.h"

#include <string_view>

namespace {

constexpr std::string_view kKeepQueue[] = {
    "ryn_DrawBitmapRect",
    "ryn_SetConstantColor",
    "ryn_GetConstantColor",
    "ryn_SetBlendMode",
    "ryn_GetColorKey",
    "ryn_SetRenderDest",
    "ryn_SetRenderSource",
    "ryn_CreateClipper",
    "ryn_GetRectClipper",
    "ryn_CopyClipper",
    "ryn_FreeClipper",
    "ryn_FreeRectClipper",
    "ryn_SetActiveClipper",
    "ryn_GetActiveClipperInfo",
    "ryn_ResetClipper",
    "ryn_AddClipRect_4i",
    "ryn_AddClipRect_r",
    "ryn_SubClipRect_4i",
    "ryn_SubClipRect_r",
    "ryn_SetClipRect",
    "ryn_SetClipRect_4i",
    "ryn_SetClipRect_r",
    "ryn_GetClipRect_4i",
    "ryn_GetClipRect_r",
    "ryn_IsRectInClippingRegion",
    "ryn_IsRectInClippingRegion_r",
    "ryn_IsRectInClippingRegion_4i",
    "ryn_Set2dClippingMode",
    "ryn_Get2dClippingMode",
    "ryn_SetTextMode",
    "ryn_SetFont",
    "ryn_GetTextureInfo",
};

constexpr bool KeepsQueue(std::string_view name) {
    for (std::string_view n : kKeepQueue)
        if (n == name) return true;
    return false;
}

} // namespace

#define RYN_DEFINE_ENTRY(result, name, params, args)                                                         \
    RYN_API result name params {                                                                             \
        if constexpr (!KeepsQueue(#name)) ryn::DrawQueued();                                                 \
        return name##_impl args;                                                                             \
    }
RYN_ENTRY_POINTS(RYN_DEFINE_ENTRY)
#undef RYN_DEFINE_ENTRY
