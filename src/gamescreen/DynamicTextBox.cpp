/*
 * Draws a stretchable one-line text box from five texture pieces: 0 and 4 are the ends, 2 is the
 * repeated filling, and 1 and 3 mark an inner extent chosen by the caller at drawing time. Load
 * finds the pieces, SetSize derives the height and least width from them, and DrawWithExtent puts
 * the text over the result.
 */
#include "gamescreen/DynamicTextBox.h"

#include <algorithm>

#include "2DLib/FormatPositional.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"

namespace {
constexpr int32_t kPieceCount = 5;
} // namespace

// False, with the outputs untouched, when there are fewer than five pieces. The height is taken
// from piece 1.
bool CDynamicTextBox::Pieces(int32_t widths[5], int32_t& height) const {
    if (!textureSet || textureSet->rects.size() < static_cast<size_t>(kPieceCount)) return false;
    for (int32_t i = 0; i < kPieceCount; ++i)
        widths[i] = textureSet->rects[static_cast<size_t>(i)].width;
    height = textureSet->rects[1].height;
    return true;
}

bool CDynamicTextBox::Load(const char* file, int32_t number) {
    char section[40];
    FormatPositional(section, sizeof section, "DYNGFXTEXTBOX%u", static_cast<uint32_t>(number));
    // Looked up before the size is set, because the size depends on the pieces.
    textureSet = g_TextureList.FindTexture(g_IniCache.GetInt(section, "TexID", 0, file));
    SetSize(0, 0, 0);
    return true;
}

bool CDynamicTextBox::SetSize(const Point3& size) {
    int32_t widths[kPieceCount] = {};
    int32_t height = 0;
    // Without its five pieces the box cannot show a background and keeps no size.
    if (!Pieces(widths, height)) return CDrawable::SetSize(Point3{0, 0, size.z});
    // The requested height is ignored. With piece 1 being 12 wide, a width of 30 becomes 48.
    return CDrawable::SetSize(Point3{std::max(size.x, 4 * widths[1]), height, size.z});
}

// The rectangle is relative to the box and is moved to its position before being invalidated.
void CDynamicTextBox::SetDirtyRect(const RECT& rect) {
    const RECT moved{rect.left + m_pos.x, rect.top + m_pos.y, rect.right + m_pos.x, rect.bottom + m_pos.y};
    g_ScreenList.InvalidateRect(moved);
}

void CDynamicTextBox::Release() {
    Init();
    textureSet = nullptr;
    fontId = 0;
    text.clear();
}

void CDynamicTextBox::DrawWithExtent(int32_t /*dest*/, int32_t ox, int32_t oy, int32_t /*z*/, int32_t left,
                                     int32_t right) {
    if (!IsVisible()) return;
    int32_t pw[kPieceCount] = {};
    int32_t ph = 0;
    if (!Pieces(pw, ph) || !textureSet->texture) return;
    const int32_t x = ox + m_pos.x;
    const int32_t y = oy + m_pos.y;
    const int32_t w = m_size.x;
    const RynRect area{x, y, x + w, y + m_size.y};
    if (!ryn_IsRectInClippingRegion(&area)) return;

    const std::vector<TextureRect>& r = textureSet->rects;
    const uint32_t previousColour = ryn_SetConstantColor(0xffffffffu);
    const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(textureSet->texture));
    const auto piece = [&](int32_t i, int32_t px, int32_t width) {
        const TextureRect& s = r[static_cast<size_t>(i)];
        ryn_DrawBitmapRect(s.x, s.y, px, y, width, s.height);
    };
    // The last copy is cut to fit: 120 to 145 with a 10-pixel piece draws 10, 10 and 5. An empty
    // or reversed range draws nothing.
    const auto tile = [&](int32_t from, int32_t to) {
        for (int32_t px = from; px < to; px += pw[2])
            piece(2, px, std::min(pw[2], to - px));
    };
    // The extent is held inside the box and its ends. With x = 100, w = 200 and all pieces 10
    // wide, an extent of 150 to 250 puts the markers at 160 and 230.
    const int32_t L = std::max(left, x) + pw[0];
    const int32_t R = std::min(right, x + w) - pw[3] - pw[4];
    piece(0, x, pw[0]);
    piece(4, x + w - pw[4], pw[4]);
    // A zero-width filling would never advance the loop in tile.
    if (pw[2] > 0) {
        tile(x + pw[0], L);
        tile(L + pw[1], R);
        tile(R + pw[3], x + w - pw[4]);
    }
    piece(1, L, pw[1]);
    piece(3, R, pw[3]);
    ryn_SetRenderSource(previousSource);

    if (const CRynFont* font = GetFont(fontId); font && !text.empty()) {
        ryn_SetConstantColor(0xff000000u);
        const int32_t th = font->GetHeight();
        // Centred on the height of the filling piece: 24 against a font of 16 starts the text 4
        // below the top.
        const int32_t ty = y + (r[2].height - th) / 2;
        font->DrawText(RYN_BACK_BUFFER, x + w / 2, ty, text.c_str(), RYN_TEXT_CENTRE);
    }
    ryn_SetConstantColor(previousColour);
}
