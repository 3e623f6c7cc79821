/*
 * Keeps a dragged button on a vertical track whose origin SetTarget takes from the button's
 * current position.
 */
#include "2DLib/ScrollButton.h"

#include <algorithm>

CScrollButton::CScrollButton() : CQuorlenButton("CScrollButton") {
    CScrollButton::Init();
}

CString CScrollButton::GetClassName() const {
    return CString("CScrollButton");
}

void CScrollButton::Init() {
    CQuorlenButton::Init();
    m_trackLength = m_trackX = m_trackTop = m_trackZ = 0;
}

void CScrollButton::SetTarget(int32_t length) {
    m_trackLength = length;
    m_trackX = m_pos.x;
    m_trackTop = m_pos.y;
    m_trackZ = m_pos.z;
}

// The limits apply to the position the base handler leaves, and only during capture: with top 100
// and length 50, y 170 becomes 150.
void CScrollButton::OnMouseEvent(POINT pt, int32_t code) {
    CQuorlenButton::OnMouseEvent(pt, code);
    if (!IsCaptured()) return;
    m_pos.x = m_trackX;
    // A negative length counts as 0, since std::clamp needs its lower bound not above its upper.
    m_pos.y = std::clamp(m_pos.y, m_trackTop, m_trackTop + std::max(0, m_trackLength));
}

void CScrollButton::CopyTo(CQuorlenButton& target) const {
    CQuorlenButton::CopyTo(target);
    if (auto* scroll = dynamic_cast<CScrollButton*>(&target)) scroll->m_trackLength = m_trackLength;
}
