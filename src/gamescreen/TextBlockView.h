#pragma once
// Draws a marked-up text laid out to a width in one call, and the caption plate of a window.
#include <cstdint>

#include "2DLib/TextBlock.h"

class CDrawable;

inline constexpr int32_t kCaptionPlateTexture = 31006;
// The plate's width when its picture is missing, and the room its frame takes on either side.
inline constexpr int32_t kCaptionPlateWidth = 292;
inline constexpr int32_t kCaptionPlateBorder = 12;

class CTextBlockView : public CTextBlock {
public:
    CTextBlockView() = default;
    ~CTextBlockView() override = default;

    // Lays the text out to the width, draws it with its top-left at (x, y) and answers the
    // y just below it. Lines aligned right end at x. The layout is freed before returning.
    int32_t Draw(const char* text, int32_t x, int32_t y, int32_t width, uint32_t colour);

    // The caption plate and the caption centred on the window's top edge.
    static void DrawCaption(const char* caption, const CDrawable& window);

    // Draws the laid-out lines of any block from its first visible line: text runs at
    // (x + run x + alignment offset, line top), then the inline pictures. Lines stop once
    // their top reaches `bottom`. Answers the larger end y of the two passes.
    static int32_t DrawLines(const CTextBlock& block, int32_t dest, int32_t x, int32_t y, int32_t width,
                             uint32_t colour, int32_t bottom = 0x7fffffff);
};
