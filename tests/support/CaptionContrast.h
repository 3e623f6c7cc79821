#pragma once
// How well a caption reads on what lies under it: the contrast of two colours as readers'
// contrast is measured (1 for equal colours up to 21 for black on white), and the colours the
// program draws under a caption, read back from the back buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "2DLib/Drawable.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/QuorlenButton.h"

// The relative luminance of a colour (0xAARRGGBB).
inline double Luminance(uint32_t colour) {
    auto channel = [](uint32_t v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour >> 16 & 255) + 0.7152 * channel(colour >> 8 & 255) +
           0.0722 * channel(colour & 255);
}
inline double Contrast(uint32_t a, uint32_t b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// Captions must reach this contrast on their faces (the readers' rule for large text).
inline constexpr double kReadableContrast = 3.0;
// The readers' rule for body text, which the command buttons' white and orange captions meet.
inline constexpr double kStrongContrast = 4.5;

// The mean colour of the back buffer's pixels in the rectangle (clipped to the buffer); 0 when
// the buffer cannot be read.
inline uint32_t MeanBackBufferColour(int32_t x, int32_t y, int32_t w, int32_t h) {
    RynLockInfo info{};
    if (!ryn_LockTexture(RYN_BACK_BUFFER, &info) || !info.pixels) return 0;
    uint64_t sum[3] = {};
    uint64_t count = 0;
    for (int32_t py = std::max(y, 0); py < std::min(y + h, info.height); ++py)
        for (int32_t px = std::max(x, 0); px < std::min(x + w, info.width); ++px, ++count) {
            const uint32_t p = info.pixels[size_t(py) * (info.pitch / 4) + size_t(px)];
            sum[0] += p >> 16 & 255;
            sum[1] += p >> 8 & 255;
            sum[2] += p & 255;
        }
    ryn_UnlockTexture(RYN_BACK_BUFFER);
    if (count == 0) return 0;
    return 0xFF000000u | uint32_t(sum[0] / count) << 16 | uint32_t(sum[1] / count) << 8 |
           uint32_t(sum[2] / count);
}

// The mean colour of a button's face in a state (kStateNormal, kStatePressed, kStateHover,
// kStateDisabled), as a copy of the button draws it without its caption, at the top left of a
// magenta back buffer; the rim of 4 pixels is left out. 0 (black, which no caption reads on)
// when nothing was drawn.
inline uint32_t BareFaceColour(CQuorlenButton& button, int32_t state) {
    CQuorlenButton bare;
    button.CopyTo(bare);
    bare.SetText("");
    bare.SetUserData(nullptr);
    bare.SetVisible(true);
    bare.Enable(true);
    bare.SetState(state);
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    ryn_SetClipRect(0, 0, 4000, 4000);
    ryn_Set2dClippingMode(RYN_CLIP_RECT);
    constexpr uint32_t kUnderneath = 0xFFFF00FFu;
    const uint32_t previous = ryn_SetConstantColor(kUnderneath);
    ryn_FillSolidRect(0, 0, 4000, 4000);
    ryn_SetConstantColor(previous);
    bare.Draw(RYN_BACK_BUFFER, -bare.GetX(), -bare.GetY(), 0);
    const uint32_t face = MeanBackBufferColour(4, 4, bare.GetWidth() - 8, bare.GetHeight() - 8);
    return face == kUnderneath ? 0xFF000000u : face;
}

// The caption's colour in each state against the face of that state.
struct CaptionOnFace {
    double normal, pressed, hover, disabled;
};
inline CaptionOnFace CaptionContrasts(CQuorlenButton& button) {
    return {Contrast(button.GetTextColor(), BareFaceColour(button, kStateNormal)),
            Contrast(button.GetHighlightColor(), BareFaceColour(button, kStatePressed)),
            Contrast(button.GetHighlightColor(), BareFaceColour(button, kStateHover)),
            Contrast(button.GetDisabledColor(), BareFaceColour(button, kStateDisabled))};
}
// Each state's caption reaches `minimum` on its face; the disabled state only when asked.
inline void ExpectCaptionReachesOnItsFaces(CQuorlenButton& button, double minimum, bool disabledToo) {
    SCOPED_TRACE(button.GetTextPtr().GetString());
    const CaptionOnFace c = CaptionContrasts(button);
    EXPECT_GE(c.normal, minimum) << "normal";
    EXPECT_GE(c.pressed, minimum) << "pressed";
    EXPECT_GE(c.hover, minimum) << "hovered";
    if (disabledToo) {
        EXPECT_GE(c.disabled, minimum) << "disabled";
    }
}
// Every state's caption reaches the readable contrast on its face.
inline void ExpectCaptionReadsInEveryState(CQuorlenButton& button) {
    ExpectCaptionReachesOnItsFaces(button, kReadableContrast, false);
}
// A command button's caption reaches the strong contrast on its face in every state, disabled
// too: these buttons are greyed out while their command cannot run.
inline void ExpectCommandCaptionReadsInEveryState(CQuorlenButton& button) {
    ExpectCaptionReachesOnItsFaces(button, kStrongContrast, true);
}
