#pragma once
// Shared by the siege scene tests: the fixture town's gates, and the shown town an army lies
// before.
#include <gtest/gtest.h>

#include <algorithm>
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

// What the siege keeps to itself, for the tests: a way into the town laid down by hand, and the
// gates of the outer wall the army may attack.
class SiegeTestAccess {
public:
    static void SetWaypoint(CFuerst& s, uint8_t i, uint16_t mark, uint32_t entry) {
        s.waypoints[i].mark = mark;
        s.waypoints[i].entry = entry;
        s.waypointCount = std::max<uint8_t>(s.waypointCount, static_cast<uint8_t>(i + 1));
    }
    static bool FindGates(CFuerst& s, const CTown& t) { return s.FindGates(t); }
    static void FreeGateDefences(CFuerst& s) { s.FreeGateDefences(); }
};

// The town's gate on its main road, the one in the landward line (types 55 and 52), else its
// first gate entry of any type (52, 53, 55, 56); UINT32_MAX without one.
inline uint32_t MainGateEntry(const CTown& t) {
    uint32_t any = UINT32_MAX;
    for (uint32_t i = 0; i < t.buildingCount; ++i) {
        const uint8_t type = t.buildings[i].type;
        if (type == 55 || type == 52) return i;
        if (any == UINT32_MAX && (type == 53 || type == 56)) any = i;
    }
    return any;
}

// The army attacks the town's main gate and knows the other gates of its ring, as it does from
// its start: false (nothing changed) when the town has no gate.
inline bool AttackMainGate(CFuerst& s, const CTown& t) {
    const uint32_t gate = MainGateEntry(t);
    if (gate == UINT32_MAX) return false;
    s.gates[0] = gate;
    s.gates[1] = s.gates[2] = SIEGE_NO_GATE;
    for (uint32_t i = 0, found = 1; i < t.buildingCount && found < 3; ++i) {
        const uint8_t type = t.buildings[i].type;
        if (i != gate && (type == 52 || type == 53 || type == 55 || type == 56) &&
            t.buildings[i].owner == t.buildings[gate].owner)
            s.gates[found++] = i;
    }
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

    // The fixture town laid out on the plan and map of town `n`, shown with no army before it.
    void ShowTownOfMap(uint32_t n) {
        CloseView();
        g_World.princeRelations[0].siege.reset();
        CTown& t = g_World.towns[0];
        t.region = n;
        t.SetUpBuildings(n);
        t.SetUpInitialBuildings();
        ASSERT_NO_FATAL_FAILURE(OpenView(800));
        view->CDrawable::SetVisible(true);
        view->EnterTown(0, true, false, true, false);
    }

    // A new army before the town, its assault point on a street cell outside the wall nearest
    // the town's main gate, or the map's centre without one (the army's figures never stand
    // inside the wall before the gate is taken). Its troops are the test's.
    CFuerst& PlaceArmy() {
        CPrinceRelations& pr = g_World.princeRelations[0];
        pr.town = 0;
        pr.siege = std::make_unique<CFuerst>();
        CFuerst& s = *pr.siege;
        s.town = 0;
        const int32_t ox = view->GetOriginCol(), oy = view->GetOriginRow();
        int32_t nc = view->GetCols() / 2, nr = view->GetRows() / 2;
        const CTown& t = g_World.towns[0];
        if (const uint32_t gate = MainGateEntry(t); gate != UINT32_MAX)
            nc = t.buildings[gate].x + ox, nr = t.buildings[gate].y + oy;
        int32_t best = INT32_MAX;
        for (int32_t r = oy; r < view->GetRows(); ++r)
            for (int32_t c = ox; c < view->GetCols(); ++c) {
                if (view->GroundKind(c, r) != 16 || view->UpperKind(c, r) != 0 || view->IsWalkableMark(c, r))
                    continue;
                const int32_t d = std::abs(c - nc) * 2 + std::abs(r - nr);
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

    // `n` frames of `ms` each: the figures move, then the siege steps.
    void Frames(int n, uint32_t ms = 40) {
        for (int i = 0; i < n; ++i) {
            g_FrameClock.frameTime += ms;
            view->Creatures().Update();
            view->Siege().Step();
        }
    }
};
