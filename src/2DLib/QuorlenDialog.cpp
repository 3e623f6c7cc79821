/*
 * Paints a framed panel and then lets CScreen draw the children over it. Init sets the colours and
 * the frame word that Draw reads, so values set before another Init call are lost. Draw saves the
 * render destination, constant colour and blend mode on entry and puts them back in reverse order,
 * so the caller's drawing state survives.
 */
#include "2DLib/QuorlenDialog.h"

#include "2DLib/DisplaySetup.h"
#include "2DLib/GraphicsBinding.h"

CQuorlenDialog::CQuorlenDialog() {
    Init();
}

CString CQuorlenDialog::GetClassName() const {
    return CString("CQuorlenDialog");
}

void CQuorlenDialog::Init() {
    CScreen::Init();
    m_dark = kFrameColourPalette[2];
    m_light = kFrameColourPalette[1];
    m_background = 0xe6000000u;
    m_number = 0;
    m_decoration = 0x2121;
}

bool CQuorlenDialog::SetNumber(int32_t v) {
    if (v < -1 || v > 5) return false;
    m_number = v;
    return true;
}

void CQuorlenDialog::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    const int32_t prevDest = ryn_SetRenderDest(dest);
    const uint32_t prevColour = ryn_SetConstantColor(0xffff0000u);
    const uint32_t prevBlend = ryn_SetBlendMode(RYN_BLEND_NORMAL);
    const int32_t X = x + m_pos.x;
    const int32_t Y = y + m_pos.y;
    const int32_t w = m_size.x;
    const int32_t h = m_size.y;
    if (IsVisible() && w > 0 && h > 0) {
        // A background with alpha 0 skips the fill; the edge lines are still drawn.
        if (m_background >> 24) {
            ryn_SetConstantColor(m_background);
            ryn_SetRenderSource(0);
            ryn_FillSolidRect(X, Y, w, h);
        }
        // The last pixel inside the panel, not one past it: X 10 and width 100 give R 109.
        const int32_t R = X + w - 1;
        const int32_t B = Y + h - 1;
        if (m_decoration & 0x000f) {
            ryn_SetConstantColor(m_light);
            DrawLine2D(X, Y, X, B);
        }
        if (m_decoration & 0x00f0) {
            ryn_SetConstantColor(m_dark);
            DrawLine2D(R, Y, R, B);
        }
        if (m_decoration & 0x0f00) {
            ryn_SetConstantColor(m_light);
            DrawLine2D(X, Y, R, Y);
        }
        if (m_decoration & 0xf000) {
            ryn_SetConstantColor(m_dark);
            DrawLine2D(X, B, R, B);
        }
    }
    // The screen adds its own position: the children land at the panel's corner.
    CScreen::Draw(dest, x, y, z);
    ryn_SetBlendMode(prevBlend);
    ryn_SetConstantColor(prevColour);
    ryn_SetRenderDest(prevDest);
}
