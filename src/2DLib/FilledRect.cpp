/*
 * Paints a background from the fill mode and then up to two nested rings of edge lines over it.
 * SetFill decides between a solid colour and one of two textures, and Draw looks that texture up
 * afresh through GetFillTexture each time. Draw changes the graphics library's global destination,
 * source, colour and blend mode, and puts each one back afterwards.
 */
#include "2DLib/FilledRect.h"

#include "2DLib/DisplaySetup.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/TextureList.h"

CFilledRect::CFilledRect() = default;

CString CFilledRect::GetClassName() const {
    return CString("CFilledRect");
}

bool CFilledRect::SetRingColors(int32_t ring, uint16_t word) {
    if (ring < 0 || ring > 2) return false;
    m_rings[ring] = word;
    return true;
}

uint16_t CFilledRect::GetRingColors(int32_t ring) const {
    return ring >= 0 && ring <= 2 ? m_rings[ring] : 0;
}

// At most two rings are drawn, so the third stored word can be set and read but never reaches the
// screen.
bool CFilledRect::SetRingCount(int32_t count) {
    if (count < 0 || count > 2) return false;
    m_ringCount = count;
    return true;
}

// The two selector values can't be used as solid colours; choosing a texture leaves the stored
// colour untouched.
void CFilledRect::SetFill(uint32_t value) {
    if (value == kFillSelectTexture0) {
        m_fillMode = 0;
    } else if (value == kFillSelectTexture1) {
        m_fillMode = 1;
    } else {
        m_fillColour = value;
        m_fillMode = -1;
    }
}

CPackedTexture* CFilledRect::GetFillTexture(int32_t mode) const {
    // Looked up on every use rather than kept: the texture list frees textures when the
    // screens that loaded them go, and a kept pointer would then dangle.
    if (mode != 0 && mode != 1) return nullptr;
    CPackedTexture* t = g_TextureList.FindTexture(mode == 0 ? kFillTexture0 : kFillTexture1);
    return t && t->texture != 0 ? t : nullptr;
}

void CFilledRect::Draw(int32_t dest, int32_t x, int32_t y, int32_t) {
    const int32_t w = m_size.x;
    const int32_t h = m_size.y;
    if (!IsVisible() || w <= 0 || h <= 0) return;
    const int32_t x0 = x + m_pos.x;
    const int32_t y0 = y + m_pos.y;
    const int32_t prevDest = ryn_SetRenderDest(dest);
    // Opaque black is the fallback when a texture mode finds no usable texture.
    const uint32_t prevColour = ryn_SetConstantColor(m_fillMode == -1 ? m_fillColour : 0xff000000u);
    CPackedTexture* texture = GetFillTexture(m_fillMode);
    RynTextureInfo info{};
    if (texture && ryn_GetTextureInfo(texture->texture, &info)) {
        const int32_t prevSource = ryn_SetRenderSource(static_cast<int32_t>(texture->texture));
        ryn_StretchBitmapRect(0, 0, info.width, info.height, x0, y0, w + 1, h + 1);
        ryn_SetRenderSource(prevSource);
    } else {
        const uint32_t prevBlend = ryn_SetBlendMode(RYN_BLEND_NORMAL);
        ryn_FillSolidRect(x0, y0, w + 1, h + 1);
        ryn_SetBlendMode(prevBlend);
    }
    // Edges sit at x0 and x0 + w, hence the fill's extra pixel: x0 = 10 and w = 100 fill 101
    // columns, 10 to 110.
    int32_t left = x0, right = x0 + w, top = y0, bottom = y0 + h;
    for (int32_t i = 0; i < m_ringCount; ++i) {
        // Each edge has its own four bits: 0x2121 gives 1 for left and top, 2 for right and
        // bottom.
        const uint16_t word = m_rings[i];
        const uint32_t l = GetFrameColour(0xf, word);
        const uint32_t r = GetFrameColour(0xf0, word);
        const uint32_t t = GetFrameColour(0xf00, word);
        const uint32_t b = GetFrameColour(0xf000, word);
        // An edge whose colour has zero alpha is skipped.
        if (l >> 24) {
            ryn_SetConstantColor(l);
            DrawLine2D(left, top, left, bottom);
        }
        if (r >> 24) {
            ryn_SetConstantColor(r);
            DrawLine2D(right, top, right, bottom);
        }
        if (t >> 24) {
            ryn_SetConstantColor(t);
            DrawLine2D(left, top, right - 1, top);
        }
        if (b >> 24) {
            ryn_SetConstantColor(b);
            DrawLine2D(left, bottom, right, bottom);
        }
        ++left;
        ++top;
        --right;
        --bottom;
    }
    ryn_SetConstantColor(prevColour);
    ryn_SetRenderDest(prevDest);
}
