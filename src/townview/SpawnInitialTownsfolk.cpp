// A first crowd for the town just entered: townsfolk on the streets inside the walls, spread
// over the whole town, so that the streets are not empty before anyone arrives.
#include <vector>

#include "townview/Creature.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"

void CLightningView::SpawnInitialTownsfolk() {
    if (m_cols <= 0 || !IsTownShown()) return;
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
    for (size_t k = 0; k < count; ++k) {
        const auto [c, r] = streets[static_cast<size_t>(rnd.Next()) % streets.size()];
        int32_t x, y;
        TileToScreen(c, r, x, y);
        const int type = kTypes[rnd.Next() % 20];
        const int direction = (rnd.Next() & 7) * 32;
        SpawnCreature(x << 16, y << 16, type, 0, direction);
    }
}
