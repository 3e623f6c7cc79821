#include "townview/LightningView.h"

#include <cstring>

bool CLightningView::LoadScene() {
    Invalidate();
    return true;
}

void CLightningView::ApplyOptions(const uint8_t flags[kViewDetailFlags]) {
    std::memcpy(m_options, flags, kViewDetailFlags);
}

void CLightningView::Reset() {
    m_town = kViewNoTown;
    m_ownerHighlight = false;
}
