/*
 * Draws laid-out text blocks and window captions through the global drawing state. Draw lays a
 * text out in its own block, passes itself to the static DrawLines and frees the lines again, so
 * one view can serve several texts in turn. DrawLines can also draw a block that someone else laid
 * out and scrolled. DrawCaption is independent of any block and measures its text directly with
 * the fonts.
 */
#include "gamescreen/TextBlockView.h"

#include <algorithm>

#include "2DLib/Drawable.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/RynFont.h"
#include "2DLib/TextureList.h"

namespace {

// For a width of 200 and a line of 80, alignment 3 gives 60 and alignment 2 gives -80; anything
// else starts at x. Alignment 2 does not use the width, so the caller's x is then the right edge.
int32_t AlignOffset(const TextLine& line, int32_t width) {
    if (line.alignment == 3) return (width - line.width) / 2;
    if (line.alignment == 2) return -line.width;
    return 0;
}

} // namespace

int32_t CTextBlockView::DrawLines(const CTextBlock& block, int32_t dest, int32_t x, int32_t y, int32_t width,
                                  uint32_t colour, int32_t bottom) {
    // The smaller of the two counts bounds the index, so a line count larger than the stored lines
    // cannot read past them.
    const int32_t count = std::min(block.lineCount, static_cast<int32_t>(block.lines.size()));
    // std::clamp needs an upper bound not below the lower one, so an empty block is treated as
    // having one line here. The loops still run zero times for it.
    const int32_t first = std::clamp(block.currentLine, 0, std::max(count, 1) - 1);
    // A scrolled block starts higher: y 100 with an offset of 6 puts the first line at 94.
    const int32_t top = y - (count > 0 ? block.scrollOffset : 0);

    const uint32_t previousColour = ryn_SetConstantColor(colour);
    int32_t textY = top;
    // Only a line's top is tested, so the last one may reach past the limit. With lines of 20 from
    // y 100 and a bottom of 130, those at 100 and 120 are drawn and the end is 140.
    for (int32_t i = first; i < count && textY < bottom; ++i) {
        const TextLine& line = block.lines[static_cast<size_t>(i)];
        const int32_t offset = AlignOffset(line, width);
        for (const TextSegment& run : line.segments) {
            const CRynFont* font = GetFont(run.font);
            // A run whose font is missing is skipped, but its line still takes up its height.
            if (font) font->DrawText(dest, x + run.x + offset, textY, run.text.c_str(), RYN_TEXT_LEFT);
        }
        textY += line.height;
    }

    // Pictures get a pass of their own in white, so the text colour does not carry over to them.
    // It walks the lines again from the same top.
    ryn_SetConstantColor(0xffffffffu);
    int32_t pictureY = top;
    for (int32_t i = first; i < count && pictureY < bottom; ++i) {
        const TextLine& line = block.lines[static_cast<size_t>(i)];
        const int32_t offset = AlignOffset(line, width);
        for (const TextPicture& p : line.pictures) {
            // A picture without a texture is left out before the render source is touched.
            if (!p.texture) continue;
            // Initials hang from the line's top; inline pictures sit on its base.
            const int32_t py = p.kind == kPictureInitial ? pictureY : pictureY + line.height - p.height;
            const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(p.texture));
            ryn_DrawBitmapRect(p.sourceX, p.sourceY, x + p.x + offset, py, p.width, p.height);
            ryn_SetRenderSource(previousSource);
        }
        pictureY += line.height;
    }
    ryn_SetConstantColor(previousColour);
    return std::max(textY, pictureY);
}

int32_t CTextBlockView::Draw(const char* text, int32_t x, int32_t y, int32_t width, uint32_t colour) {
    // The block lays an empty text out as one blank line; nothing is there to draw.
    if (!text || !*text) return y;
    SetText(text, width, 0);
    ryn_SetTextMode(RYN_TEXT_LEFT);
    const int32_t end = DrawLines(*this, RYN_BACK_BUFFER, x, y, width, colour);
    // Comes after drawing, because DrawLines reads the lines of this same object.
    FreeLines();
    return std::max(end, y);
}

void CTextBlockView::DrawCaption(const char* caption, const CDrawable& window) {
    Point3 pos;
    window.GetPosition(pos);
    const int32_t middle = pos.x + window.GetWidth() / 2;
    uint32_t texture = 0;
    TextureRect plate{0, 0, 0, 0};
    if (g_TextureList.GetPiece(kCaptionPlateTexture, 0, &texture, &plate)) {
        const uint32_t previousColour = ryn_SetConstantColor(0xffffffffu);
        const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(texture));
        // 146 is half of kCaptionPlateWidth, so a plate of that width lies centred on the window.
        ryn_DrawBitmapRect(plate.x, plate.y, middle - 146, pos.y + 4, plate.width, plate.height);
        ryn_SetRenderSource(previousSource);
        ryn_SetConstantColor(previousColour);
    }
    const CRynFont* font = GetFont(3);
    if (!font || !caption) return;
    // A caption too long for the plate is written in the next smaller font that fits it.
    const int32_t room = (plate.width > 0 ? plate.width : kCaptionPlateWidth) - 2 * kCaptionPlateBorder;
    int32_t y = pos.y + 12;
    if (font->GetTextWidth(caption) > room) {
        // Font 0 is tried before font 1, and the first that fits ends the search. If neither fits,
        // the last one found is used, and the caption runs wider than the room.
        for (int32_t smaller : {0, 1}) {
            const CRynFont* f = GetFont(smaller);
            if (!f) continue;
            y = pos.y + 12 + (font->GetHeight() - f->GetHeight()) / 2;
            font = f;
            if (f->GetTextWidth(caption) <= room) break;
        }
    }
    // The light copy goes first, so that the black text one pixel up and left lies on top of it.
    const uint32_t previousColour = ryn_SetConstantColor(0xffefd7c0u);
    font->DrawText(RYN_BACK_BUFFER, middle + 10, y + 1, caption, RYN_TEXT_CENTRE);
    ryn_SetConstantColor(0xff000000u);
    font->DrawText(RYN_BACK_BUFFER, middle + 9, y, caption, RYN_TEXT_CENTRE);
    ryn_SetConstantColor(previousColour);
}
