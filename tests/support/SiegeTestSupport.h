#pragma once
// Shared by the siege scene tests: the fixture town's gates, and the shown town an army lies
// before.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "2DLib/FrameClock.h"
#include "fleet/PrinceRelations.h"
#include "fleet/Siege.h"
#include "support/ShownTown.h"
#include "townview/CreatureArray.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "townview/SiegeScene.h"
#include "world/Town.h"

// The first of the town's gate entries (types 52, 53, 55, 56), or UINT32_MAX without one.
inline uint32_t FirstGateEntry(const CTown& t) {
    for (uint32_t i = 0; i < t.buildingCount; ++i)
        if (t.buildings[i].type == 52 || t.buildings[i].type == 53 || t.buildings[i].type == 55 ||
            t.buildings[i].type == 56)
            return i;
    return UINT32_MAX;
}

// The army attacks the town's first gate: false (nothing changed) when the town has none.
inline bool AttackFirstGate(CFuerst& s, const CTown& t) {
    const uint32_t gate = FirstGateEntry(t);
    if (gate == UINT32_MAX) return false;
    s.gates[0] = gate;
    s.chosenGate = 0;
    s.ComputeGatePositions();
    return true;
}

// The first town shown 800 pixels wide with every detail, the figures' chance seeded, ready
// for an army of the prince to lie before it.
class SiegedTownTest : public ShownTownTest {
protected:
    void SetUpSiegedTown(uint32_t seed) {
        SetUpShownWorld();
        if (!g_World.princeRelations)
            g_World.princeRelations = std::make_unique<CPrinceRelations[]>(g_World.townCount);
        ViewRandom().Seed(seed);
        g_FrameClock.frameTime = 100000;
        ASSERT_NO_FATAL_FAILURE(OpenView(800));
        view->CDrawable::SetVisible(true);
        view->EnterTown(0, true, false, true, false);
        ASSERT_GT(view->GetCols(), 0);
    }
    void TearDown() override {
        CloseView();
        if (g_World.princeRelations) g_World.princeRelations[0].siege.reset();
        TearDownShownWorld();
    }

    // A new army before the town, its assault point on a street cell outside the wall nearest
    // the map's centre (the army's figures never stand inside the wall before the gate is
    // taken). Its troops are the test's.
    CFuerst& PlaceArmy() {
        CPrinceRelations& pr = g_World.princeRelations[0];
        pr.town = 0;
        pr.siege = std::make_unique<CFuerst>();
        CFuerst& s = *pr.siege;
        s.town = 0;
        const int32_t ox = view->GetOriginCol(), oy = view->GetOriginRow();
        int32_t best = INT32_MAX;
        for (int32_t r = oy; r < view->GetRows(); ++r)
            for (int32_t c = ox; c < view->GetCols(); ++c) {
                if (view->GroundKind(c, r) != 16 || view->UpperKind(c, r) != 0 || view->IsWalkableMark(c, r))
                    continue;
                const int32_t d = std::abs(c - view->GetCols() / 2) * 2 + std::abs(r - view->GetRows() / 2);
                if (d < best) best = d, s.assaultCol = uint16_t(c - ox), s.assaultRow = uint16_t(r - oy);
            }
        return s;
    }

    using Cell = std::array<int32_t, 2>;

    std::array<int32_t, 2> Pixel(Cell c) const {
        std::array<int32_t, 2> p{};
        view->TileToScreen(c[0], c[1], p[0], p[1]);
        return p;
    }
    Cell Step(Cell c, uint8_t d, int n = 1) const {
        for (int i = 0; i < n; ++i)
            view->StepTile(c[0], c[1], d);
        return c;
    }
    bool InMap(Cell c) const {
        return c[0] >= 0 && c[1] >= 0 && c[0] < view->GetCols() && c[1] < view->GetRows();
    }

    // The view's roads replaced by hand-laid ones through the given cells, each drawn from the
    // map's edge; the second edge line runs back along the first. Camp sites as given (the
    // map's own when none).
    void LayRoads(const std::vector<std::vector<Cell>>& roads, const std::vector<Cell>& sites = {}) {
        std::array<std::vector<CLightningView::NodePath>, 6> nodes;
        for (int k = 0; k < 6; ++k)
            nodes[k] = view->NodeList(k);
        nodes[1].clear();
        nodes[2].clear();
        for (const auto& road : roads) {
            CLightningView::NodePath path;
            for (const Cell& c : road)
                path.push_back(Pixel(c));
            nodes[1].push_back(path);
            nodes[2].emplace_back(path.rbegin(), path.rend());
        }
        if (!sites.empty()) {
            if (nodes[5].empty()) nodes[5].resize(1);
            nodes[5][0].clear();
            for (const Cell& c : sites)
                nodes[5][0].push_back(Pixel(c));
        }
        view->SetNodePaths(nodes);
    }

    // A road straight in through the army's gate: from a step inside the map's edge on the outer
    // side (an engine there stands wholly in the map) over the gate's arch (a tower's width along
    // the wall from its entry cell) to four steps inside.
    std::vector<Cell> RoadThroughGate(const CFuerst& s) const {
        const BuildingEntry& g = g_World.towns[0].buildings[s.gates[s.chosenGate % 3]];
        const bool typeA = g.type == 52 || g.type == 55;
        const Cell arch = Step({g.x + view->GetOriginCol(), g.y + view->GetOriginRow()}, typeA ? 32 : 224, 3);
        uint8_t out = typeA ? 96 : 160;
        const Cell probe = Step(arch, out, 3);
        if (view->IsWalkableMark(probe[0], probe[1])) out = static_cast<uint8_t>(out + 128);
        Cell edge = arch;
        while (InMap(Step(edge, out, 2)))
            edge = Step(edge, out);
        return {edge, arch, Step(arch, static_cast<uint8_t>(out + 128), 4)};
    }

    // `n` frames of `ms` each: the figures move, then the siege steps.
    void Frames(int n, uint32_t ms = 40) {
        for (int i = 0; i < n; ++i) {
            g_FrameClock.frameTime += ms;
            view->Creatures().Update();
            view->Siege().Step();
        }
    }
};
