#include "townview/LightningView.h"

#include <cstring>

#include "world/World.h"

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
    m_winterStage = 0;
    m_weatherParticles = 0;
    m_sceneTint = 0;
    m_sceneTintTarget = 0;
}

bool CLightningView::IsRainShown() const {
    if ((m_town & 0x7F) >= g_World.GetTownCount()) return false;
    // The particle count is 0 or 50: bit 1 is set exactly while particles are shown.
    return (m_weatherParticles & 2) != 0;
}
