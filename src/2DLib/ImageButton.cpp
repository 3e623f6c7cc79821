/*
 * Adds a pressed shift to CQuorlenButton: Draw passes it to the base's DrawButton, and CopyTo
 * hands it on to another image button.
 */
#include "2DLib/ImageButton.h"

CImageButton::CImageButton() : CQuorlenButton("CQuorlenButton") {
    CImageButton::Init();
}

void CImageButton::Init() {
    // Held in locals across the base Init, so these six values survive whatever it assigns.
    const uint32_t disabled = m_disabledColour;
    const bool armed = m_armed;
    const uint32_t nextRepeat = m_nextRepeat;
    const int32_t interval = m_repeatInterval;
    const int32_t firstDelay = m_firstRepeatDelay;
    const int32_t count = m_repeatCount;
    CQuorlenButton::Init();
    m_disabledColour = disabled;
    m_armed = armed;
    m_nextRepeat = nextRepeat;
    m_repeatInterval = interval;
    m_firstRepeatDelay = firstDelay;
    m_repeatCount = count;
    m_enabled = true;
    m_shiftX = m_shiftY = m_third = 1;
}

void CImageButton::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    DrawButton(dest, x, y, z, true, true, m_shiftX, m_shiftY);
}

void CImageButton::CopyTo(CQuorlenButton& target) const {
    CQuorlenButton::CopyTo(target);
    // A target that is not an image button has no shift and gets the base part only.
    if (auto* image = dynamic_cast<CImageButton*>(&target)) {
        image->m_shiftX = m_shiftX;
        image->m_shiftY = m_shiftY;
    }
}
