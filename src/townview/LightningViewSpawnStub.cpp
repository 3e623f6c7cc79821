// Figure making of the town view while the figures are not part of this build: no figure is
// made, which every caller handles as the factory's "none".
#include "townview/LightningView.h"

CCreature* CLightningView::SpawnCreature(int32_t, int32_t, int, uint32_t, int, int, CCreature*) {
    return nullptr;
}

void CLightningView::SetWeatherParticles(int32_t count, bool) {
    m_particleCount = count < 0 ? 0 : count > 50 ? 50 : count;
}

void CLightningView::SpawnAmbientBirds() {}
