// The open water's own life: waves that rise and break in the wind, the ice floes of a frozen
// harbour (both single-shot figures of the water layer) and the fish.
#include <algorithm>

#include "2DLib/FrameClock.h"
#include "townview/Creature.h"
#include "townview/Fahne.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "townview/SingleAnim.h"
#include "townview/TownPopulation.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr int kEffectType = 18;
constexpr uint32_t kWaveKind = 80;
constexpr uint32_t kFloeKind = 199;
constexpr uint8_t kOpenWaterType = 14;
constexpr int kFishType = 27;

int32_t Rand(int32_t n) {
    return ViewRandom().Next() % n;
}

} // namespace

bool CLightningView::IsOpenWaterAround(int32_t column, int32_t row, int32_t size, bool empty) const {
    for (int32_t r = row - 2 * size; r <= row + 2 * size; ++r)
        for (int32_t c = column - size; c <= column + size; ++c) {
            if (c < 0 || r < 0 || c >= m_cols || r >= m_rows || GroundKind(c, r) != kOpenWaterType)
                return false;
            if (empty) {
                const CreatureCell* figures = CreatureCellAt(c, r);
                if (figures && figures->first != 0) return false;
            }
        }
    return true;
}

void CLightningView::SpawnWaves(uint32_t now) {
    if (!m_options[5] || m_cols <= 0) return;
    const bool openSea = IsOpenSeaShown();
    // Four tries a step at open sea, one by a town.
    static const int32_t kOffsets[4][2] = {{128, 226}, {0, 226}, {128, 0}, {0, 0}};
    const int32_t wind = FigureWindStrength();
    while (static_cast<int32_t>(now - m_nextWave) > 0) {
        m_waveColumn += 5;
        if (m_waveColumn >= 13) {
            m_waveColumn %= 13;
            m_waveBand = (m_waveBand + 3) % 13;
        }
        for (int32_t k = openSea ? 0 : 3; k < 4; ++k) {
            const int32_t column = (Rand(9) + 9 * m_waveColumn) * 128 / 124 + kOffsets[k][0] + 4;
            const int32_t row = (Rand(16) + 16 * m_waveBand) * 226 / 219 + kOffsets[k][1] + 6;
            const int32_t size = 1 + Rand(3);
            if (!IsOpenWaterAround(column, row, size, false)) continue;
            int32_t x, y;
            TileToScreen(column, row, x, y);
            const int32_t alpha = 64 + Rand(64);
            if (auto* wave = dynamic_cast<CSingleAnim*>(SpawnCreature(
                    x << 16, y << 16, kEffectType, static_cast<uint32_t>(size) * 256 + kWaveKind, 32)))
                wave->alpha = static_cast<uint8_t>(alpha);
        }
        if (now - m_nextWave > 100) {
            // Far behind (a slow frame): the waves missed meanwhile are not made up.
            m_nextWave = now;
            break;
        }
        if (wind == 0) {
            m_nextWave = now + 50;
        } else {
            // A strong wind would give no step at all; one millisecond is the least.
            m_nextWave += std::max(4950 / (4 * wind * wind + 95), 1);
        }
    }
    if (static_cast<int32_t>(m_nextWave - now) > 50) m_nextWave = now + 50;
}

void CLightningView::PlaceIceFloes() {
    if (!IsTownShown()) return;
    const CTown& town = g_World.towns[m_location & 0x7F];
    if (!(town.flags & kCrisisFrozen)) {
        m_floesPlaced = false;
        return;
    }
    if (m_floesPlaced || m_cols <= 0) return;
    m_floesPlaced = true;
    for (int32_t i = 0; i < 15; ++i)
        for (int32_t j = 0; j < 15; ++j) {
            const int32_t column = (Rand(7) + 10 * i) * 121 / 146 + 3;
            const int32_t row = (Rand(13) + 20 * j) * 213 / 292 + 6;
            const int32_t size = m_options[5] ? 1 + Rand(3) : 1;
            if (!IsOpenWaterAround(column, row, size, true)) continue;
            int32_t x, y;
            TileToScreen(column, row, x, y);
            auto* floe = dynamic_cast<CSingleAnim*>(SpawnCreature(
                x << 16, y << 16, kEffectType, static_cast<uint32_t>(size) * 256 + kFloeKind, 32));
            if (!floe) continue;
            floe->SetDurationDelta(0, 128);
            // Neighbours rock out of step.
            floe->nextStep = g_FrameClock.frameTime + static_cast<uint32_t>(x + y) % 3000;
        }
}

int32_t CLightningView::FishLimit() const {
    if (!IsTownShown()) return 40;
    // The larger the town, the more fish its harbour feeds.
    const int32_t figure = std::min(g_World.towns[m_location & 0x7F].population, 0xFFFF);
    return figure <= 500 ? 5 : figure <= 1000 ? 10 : 15;
}

void CLightningView::SpawnFish() {
    if (!m_options[5] || m_cols <= 0) return;
    int32_t fish = 0;
    for (CCreature* f : m_animatedObjects)
        fish += f->GetType() == kFishType;
    if (fish >= FishLimit()) return;
    // One cell a frame; cells off the map are passed over.
    const int32_t column = 4 + Rand(117), row = 6 + Rand(208);
    if (column >= m_cols || row >= m_rows || GroundKind(column, row) != kOpenWaterType) return;
    int32_t x, y;
    TileToScreen(column, row, x, y);
    SpawnCreature(x << 16, y << 16, kFishType, 0, 32 + Rand(4) * 64);
}
