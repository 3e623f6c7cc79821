#include "2DLib/ComboListBox.h"

#include "2DLib/DisplaySetup.h"
#include "2DLib/GraphicsBinding.h"

CComboListBox::CComboListBox() {
    CComboListBox::Init();
}

CString CComboListBox::GetClassName() const {
    return CString("CComboListBox");
}

void CComboListBox::Init() {
    CQuorlenListBox::Init();
    m_frameFill = 0xB2000000;
    m_frameRings = 2;
    m_ownBackground = false;
}

bool CComboListBox::Load(const char* file, int32_t number) {
    const bool loaded = CQuorlenListBox::Load(file, number);
    Init2ndBackground();
    return loaded;
}

void CComboListBox::Init2ndBackground() {
    // The drop-down shows its own background instead of the list's.
    m_ownBackground = true;
}

bool CComboListBox::SetSize(const Point3& size) {
    return CQuorlenListBox::SetSize(size);
}

bool CComboListBox::SetPosition(const Point3& pos) {
    return CDrawable::SetPosition(pos);
}

void CComboListBox::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    if (GetID() == -1 || !IsVisible()) return;
    if (m_ownBackground) {
        const RynRect area{x + m_pos.x, y + m_pos.y, x + m_pos.x + GetWidth(), y + m_pos.y + GetHeight()};
        if (ryn_IsRectInClippingRegion(&area)) {
            const int32_t previousDest = ryn_SetRenderDest(dest);
            const uint32_t previousBlend = ryn_SetBlendMode(RYN_BLEND_NORMAL);
            const uint32_t previousColour = ryn_SetConstantColor(m_frameFill);
            ryn_SetRenderSource(0);
            ryn_FillSolidRect(area.left, area.top, GetWidth(), GetHeight());
            if (m_frameRings > 0) {
                // Ring 0: black on all four sides.
                ryn_SetConstantColor(0xFF000000);
                DrawLine2D(area.left, area.top, area.right - 1, area.top);
                DrawLine2D(area.left, area.bottom - 1, area.right - 1, area.bottom - 1);
                DrawLine2D(area.left, area.top, area.left, area.bottom - 1);
                DrawLine2D(area.right - 1, area.top, area.right - 1, area.bottom - 1);
            }
            ryn_SetConstantColor(previousColour);
            ryn_SetBlendMode(previousBlend);
            if (previousDest) ryn_SetRenderDest(previousDest);
        }
    }
    CQuorlenListBox::Draw(dest, x, y, z);
}
