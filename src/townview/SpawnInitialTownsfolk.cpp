// The streets' crowd beside the town's own population: townsfolk spread over the streets inside
// the walls and performers, counting what is there already; called on entry and
// now and then after, it tops the crowd up while the town's roads bring too few walkers.
#include <algorithm>
#include <vector>

#include "townview/Creature.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "world/Town.h"
#include "world/World.h"

void CLightningView::SpawnInitialTownsfolk() {
    if (m_cols <= 0 || !IsTownShown()) return;
    // A crier and a juggler on the market square, once each, where the town's spawn points
    // placed none.
    bool crier = false, juggler = false;
    for (uint32_t i = 1; i <= m_figures.used; ++i)
        if (CCreature* f = m_figures.Get(i)) {
            crier = crier || f->GetType() == 5;
            juggler = juggler || f->GetType() == 6;
        }
    if ((!crier || !juggler) && g_World.towns) {
        const PlotSite market = g_World.towns[m_location & 0x7F].plotMap.marketSquare;
        if (market.x != 255) {
            int32_t x, y;
            TileToScreen(market.x + m_originCol, market.y + m_originRow, x, y);
            if (!crier) SpawnCreature((x - 20) << 16, (y + 16) << 16, 5, 0, 128);
            if (!juggler) SpawnCreature((x + 24) << 16, (y + 10) << 16, 6, 0, 96);
        }
    }
    std::vector<std::pair<int32_t, int32_t>> streets;
    for (int32_t r = 0; r < m_rows; ++r)
        for (int32_t c = 0; c < m_cols; ++c)
            if (GroundKind(c, r) == 16 && IsWalkableMark(c, r) && CanEnterTile(c, r, 0, 0))
                streets.emplace_back(c, r);
    if (streets.empty()) return;
    CViewRandom& rnd = ViewRandom();
    // Poor folk most, the rich fewest; a few children and beggars among them.
    static const int kTypes[20] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 0, 1};
    const size_t count = std::min<size_t>(60, streets.size() / 4 + 8);
    size_t have = 0;
    for (uint32_t i = 1; i <= m_figures.used; ++i)
        if (CCreature* f = m_figures.Get(i); f && f->GetType() <= 4) ++have;
    for (size_t k = have; k < count; ++k) {
        const auto [c, r] = streets[static_cast<size_t>(rnd.Next()) % streets.size()];
        int32_t x, y;
        TileToScreen(c, r, x, y);
        // Newcomers appear out of sight.
        const RECT v = GetVisibleScreenRect();
        const int32_t sx = x + FigureOffsetX(), sy = y + FigureOffsetY();
        if (have > 0 && sx > v.left - 30 && sx < v.right + 30 && sy > v.top - 10 && sy < v.bottom + 40)
            continue;
        const int type = kTypes[rnd.Next() % 20];
        const int direction = (rnd.Next() & 7) * 32;
        SpawnCreature(x << 16, y << 16, type, 0, direction);
    }
}
