// The town's own guards while no army lies before it: swordsmen walk the streets, and the
// archers, crossbowmen and musketeers stand at the posts of the outermost wall and pace it. The
// figures follow the town's guard units; view state only.
#include <algorithm>

#include "2DLib/FrameClock.h"
#include "fleet/PrinceRelations.h"
#include "townview/CreatureArray.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "townview/SiegeScene.h"
#include "townview/SiegeSoldier.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

const int kGuardTypes[4] = {kSiegeSwordsmanType, kSiegeArcherType, kSiegeCrossbowType, kSiegeMusketeerType};

// Wall pieces, gates and their guns are the posts: defence entries of type 50 and above.
bool IsPost(const BuildingEntry& b) {
    return b.work == 0 && b.type > '1';
}

uint32_t ShownTarget(const CTown& t, uint8_t kind) {
    return std::min<uint32_t>(t.guardUnits[kind & 3], kSiegeMaxShown);
}

bool Besieged(uint8_t town) {
    return g_World.princeRelations && town < g_World.townCount && g_World.princeRelations[town].IsUnderSiege();
}

} // namespace

bool CSiegeScene::FarOutOfView(int32_t x, int32_t y) const {
    const int32_t sx = m_view.GetSceneOriginX(), sy = m_view.GetSceneOriginY();
    return x < sx - 50 || x > sx + m_view.GetWidth() + 50 || y < sy - 50 || y > sy + m_view.GetHeight() + 50;
}

void CSiegeScene::RemoveTownGuards(bool removeFigures) {
    std::array<std::vector<CSoldierCreature*>, 4> lists;
    lists.swap(m_townGuards);
    if (!removeFigures) return;
    for (auto& l : lists)
        for (CSoldierCreature* s : l)
            m_view.Creatures().Remove(static_cast<uint16_t>(s->index));
}

void CSiegeScene::ShowTownGuards(uint8_t town) {
    m_guardTown = town;
    m_nextGuardStep = g_FrameClock.frameTime + kGuardStepMs;
    if (!m_view.IsTownShown() || town >= g_World.townCount || Besieged(town)) return;
    const CTown& t = g_World.towns[town];
    // The swordsmen walk the streets from anywhere in the town.
    for (uint32_t i = 0; i < ShownTarget(t, 0); ++i) {
        int32_t c, r;
        if (!m_view.FindSpawnPoint(c, r, 1, false, true)) break;
        if (CSoldierCreature* s =
                SpawnSoldier(c, r, kSiegeSwordsmanType, town | 0x10000u, static_cast<uint8_t>(32 + 64 * (ViewRandom().Next() & 3))))
            m_townGuards[0].push_back(s);
    }
    UpdateGuards(false);
}

void CSiegeScene::StepTownGuards() {
    if (m_guardTown >= g_World.townCount || !m_view.IsTownShown() || m_view.GetTownIndex() != m_guardTown) return;
    if (static_cast<int32_t>(g_FrameClock.frameTime - m_nextGuardStep) < 0) return;
    m_nextGuardStep = g_FrameClock.frameTime + kGuardStepMs;
    if (Besieged(m_guardTown)) return;
    const CTown& t = g_World.towns[m_guardTown];
    // One street swordsman more, out of sight, or one fewer that nobody sees go.
    auto& walkers = m_townGuards[0];
    if (walkers.size() < ShownTarget(t, 0)) {
        int32_t c, r;
        if (m_view.FindSpawnPoint(c, r, 1, true, true))
            if (CSoldierCreature* s = SpawnSoldier(c, r, kSiegeSwordsmanType, m_guardTown | 0x10000u,
                                                   static_cast<uint8_t>(32 + 64 * (ViewRandom().Next() & 3))))
                walkers.push_back(s);
    } else if (walkers.size() > ShownTarget(t, 0)) {
        for (CSoldierCreature* s : walkers)
            if (FarOutOfView(s->IntX(), s->IntY())) {
                m_view.Creatures().Remove(static_cast<uint16_t>(s->index));
                break;
            }
    }
    UpdateGuards(true);
}

void CSiegeScene::UpdateGuards(bool periodic) {
    if (m_guardTown >= g_World.townCount || Besieged(m_guardTown)) return;
    const uint8_t town = m_guardTown;
    const CTown& t = g_World.towns[town];
    // A guard of a kind the town has lost units of leaves where nobody sees it.
    if (periodic) {
        for (uint8_t k = 1; k <= 3; ++k) {
            auto& list = m_townGuards[k];
            if (list.size() <= ShownTarget(t, k)) continue;
            for (CSoldierCreature* s : list)
                if (FarOutOfView(s->IntX(), s->IntY())) {
                    m_view.Creatures().Remove(static_cast<uint16_t>(s->index));
                    break;
                }
            return;
        }
    }
    int32_t lacking[4] = {};
    int32_t missing = 0;
    for (uint8_t k = 1; k <= 3; ++k) {
        lacking[k] = std::max<int32_t>(0, static_cast<int32_t>(ShownTarget(t, k)) -
                                              static_cast<int32_t>(m_townGuards[k].size()));
        missing += lacking[k];
    }
    if (missing <= 0) return;
    // The posts of the outermost wall stage.
    const uint8_t marker = static_cast<uint8_t>(255 - t.GetExpansionStage());
    std::vector<uint32_t> posts;
    for (uint32_t i = t.defencesHead, steps = 0; i < t.buildingCount && steps < t.buildingCount;
         i = t.buildings[i].next, ++steps)
        if (IsPost(t.buildings[i]) && t.buildings[i].owner == marker) posts.push_back(i);
    const int32_t u = static_cast<int32_t>(posts.size());
    if (u == 0) return;
    // The guards spread evenly along the posts in list order.
    int32_t cursor = 0, n = 0;
    for (uint8_t k = 1; k <= 3; ++k)
        for (int32_t i = 0; i < lacking[k]; ++i, ++n) {
            const int32_t v = (static_cast<int32_t>(ViewRandom().Next() % static_cast<uint32_t>(u)) + u * n) / missing;
            cursor = std::clamp(v, cursor, u - 1);
            const BuildingEntry& b = t.buildings[posts[static_cast<size_t>(cursor)]];
            const int32_t col = b.x + m_view.GetOriginCol(), row = b.y + m_view.GetOriginRow();
            int32_t x, y;
            m_view.TileToScreen(col, row, x, y);
            if (periodic && !FarOutOfView(x, y)) continue;
            if (CSoldierCreature* s = SpawnSoldier(col, row, kGuardTypes[k], town | 0x10080u, 32))
                m_townGuards[k].push_back(s);
        }
}
