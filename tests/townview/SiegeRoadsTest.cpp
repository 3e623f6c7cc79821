// The army's roads in the town view, on hand-laid roads over the fixture town's map: which road
// the army comes by and where it camps, where the guards on the other two roads stand, and the
// ram that rolls in from the map's edge on the army's road and rams the gate it meets.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "fleet/Siege.h"
#include "gamescreen/WindowNotices.h"
#include "support/SiegeTestSupport.h"
#include "townview/SiegeEngine.h"
#include "townview/SiegeSoldier.h"

namespace {

class SiegeRoadsTest : public SiegedTownTest {
protected:
    void SetUp() override { SetUpSiegedTown(3); }

    Cell CellOf(int32_t x, int32_t y) const {
        Cell c{};
        view->ScreenToTile(x, y, c[0], c[1]);
        return c;
    }

    // An army before the town's first gate, lying there with its march over.
    CFuerst& ArmyBeforeTheGate() {
        CFuerst& s = PlaceArmy();
        EXPECT_TRUE(AttackFirstGate(s, g_World.towns[0]));
        s.attackers[SIEGE_SWORDSMEN] = UnitValue(1);
        s.ramHealth = s.gateHealth = 65536;
        s.campCount = 1;
        s.marchTimer = s.marchDuration = 0;
        return s;
    }

    Cell Assault(const CFuerst& s) const {
        return {s.assaultCol + view->GetOriginCol(), s.assaultRow + view->GetOriginRow()};
    }

    // Cells along the map's lower edge, one per road.
    Cell EdgeCell(int i) const { return {view->GetOriginCol() + 4 + 12 * i, view->GetRows() - 1}; }

    void Enter() {
        view->Siege().Leave(true);
        notices.SiegeEntersView(0);
        ASSERT_TRUE(view->Siege().IsShown());
    }
};

TEST_F(SiegeRoadsTest, TheArmyComesByTheFirstRoadWithAPointNearItsAssaultPointAndCampsAtThatRoadsEdge) {
    CFuerst& s = ArmyBeforeTheGate();
    const Cell a = Assault(s);
    // Each road runs from the map's edge to a point off the assault point by (columns, rows):
    // near means (rows)² + (2 × columns)² below 16.
    const struct {
        std::array<Cell, 3> off;
        int want;
    } cases[] = {
        {{Cell{0, 4}, Cell{1, 3}, Cell{0, 0}}, 1},  // 16 is not near; 13 is
        {{Cell{0, 0}, Cell{-1, 1}, Cell{0, 0}}, 0}, // the first of several
        {{Cell{2, 0}, Cell{0, -4}, Cell{-1, -3}}, 2},
    };
    for (const auto& c : cases) {
        std::vector<std::vector<Cell>> roads;
        for (int i = 0; i < 3; ++i)
            roads.push_back({EdgeCell(i), Cell{a[0] + c.off[i][0], a[1] + c.off[i][1]}});
        LayRoads(roads);
        s.campCol = s.campRow = SIEGE_NO_CELL;
        ASSERT_NO_FATAL_FAILURE(Enter());
        CSiegeScene& scene = view->Siege();
        EXPECT_EQ(scene.PathIndex(), c.want);
        Cell camp{};
        ASSERT_TRUE(scene.CampCell(camp[0], camp[1]));
        EXPECT_EQ(camp, EdgeCell(c.want));
        EXPECT_EQ(Cell({s.campCol + view->GetOriginCol(), s.campRow + view->GetOriginRow()}),
                  EdgeCell(c.want));
        // The ram sets out on the army's road.
        ASSERT_NE(scene.Engines().Ram(), nullptr);
        EXPECT_EQ(scene.Engines().Ram()->track, c.want);
    }

    // No road near the assault point: the army keeps the camp it had, and the road that
    // starts there.
    LayRoads({{EdgeCell(0), Cell{a[0] + 2, a[1]}},
              {EdgeCell(1), Cell{a[0], a[1] + 4}},
              {EdgeCell(2), EdgeCell(2)}});
    s.campCol = s.campRow = SIEGE_NO_CELL;
    ASSERT_NO_FATAL_FAILURE(Enter());
    EXPECT_EQ(view->Siege().PathIndex(), 0) << "seen the first time, the army comes by the first road";
    s.campCol = static_cast<uint16_t>(EdgeCell(1)[0] - view->GetOriginCol());
    s.campRow = static_cast<uint16_t>(EdgeCell(1)[1] - view->GetOriginRow());
    ASSERT_NO_FATAL_FAILURE(Enter());
    Cell camp{};
    ASSERT_TRUE(view->Siege().CampCell(camp[0], camp[1]));
    EXPECT_EQ(camp, EdgeCell(1));
    EXPECT_EQ(view->Siege().PathIndex(), 1);
}

TEST_F(SiegeRoadsTest, TheRoadGuardsStandAtTheirRoadsEndsThenAsFarInAlongThePavingAsTheirTentAllows) {
    // A run of paved ground (wall base) in one of the diagonals.
    Cell start{};
    uint8_t d = 0;
    int run = 0;
    for (int32_t r = 2; r < view->GetRows() - 2 && run < 5; ++r)
        for (int32_t c = 1; c < view->GetCols() - 1 && run < 5; ++c)
            for (uint8_t dir : {32, 96, 160, 224}) {
                int n = 0;
                for (Cell k = Step({c, r}, dir); InMap(k) && view->GroundKind(k[0], k[1]) == 24;
                     k = Step(k, dir))
                    ++n;
                if (n > run) run = n, start = {c, r}, d = dir;
                if (run >= 5) break;
            }
    ASSERT_GE(run, 2) << "the fixture map has paved ground by its wall";
    CFuerst& s = ArmyBeforeTheGate();
    const Cell a = Assault(s);
    // The second point gives the heading in screen terms: right and below 96, right and above
    // 32, left and below 160, left and above 224.
    const Cell last{a[0] - 6, a[1] - 6};
    const Cell otherStart = EdgeCell(2), otherLast{a[0] + 6, a[1] - 8};
    const struct {
        int32_t dx, dy;
        uint8_t want;
    } headings[] = {{40, 20, 96}, {40, -20, 32}, {-40, 20, 160}, {-40, -20, 224}};
    // The pair walks on while the paving goes on two steps ahead, and no further than its tent:
    // the tent at the road's start, a step in, and beyond the paving's end.
    const struct {
        Cell tent;
        Cell end;
    } tents[] = {{start, start},
                 {Step(start, d, 1), Step(start, d, 1)},
                 {Step(start, d, run + 3), Step(start, d, run - 1)}};
    for (const auto& t : tents)
        for (const auto& h : headings) {
            if (!InMap(t.tent)) continue;
            std::vector<std::vector<Cell>> roads = {{EdgeCell(0), a}, {start, Step(start, d, 3), last}};
            LayRoads(roads, {EdgeCell(0), t.tent, otherStart});
            // The third road is laid in pixels, its second point where the heading puts it.
            std::array<std::vector<CLightningView::NodePath>, 6> nodes;
            for (int k = 0; k < 6; ++k)
                nodes[k] = view->NodeList(k);
            const std::array<int32_t, 2> o = Pixel(otherStart);
            nodes[1].push_back({o, {o[0] + h.dx, o[1] + h.dy}, Pixel(otherLast)});
            nodes[2].push_back({Pixel(otherLast), {o[0] + h.dx, o[1] + h.dy}, o});
            view->SetNodePaths(nodes);
            // Before the army nears the town the guards stand at the roads' ends.
            s.marchDuration = s.marchTimer = 2000;
            s.marchMark = 1000;
            ASSERT_NO_FATAL_FAILURE(Enter());
            CSiegeScene& scene = view->Siege();
            ASSERT_EQ(scene.PathIndex(), 0);
            EXPECT_EQ(Cell({scene.slotStart[0][0], scene.slotStart[0][1]}), start);
            EXPECT_EQ(Cell({scene.slotStart[1][0], scene.slotStart[1][1]}), last);
            EXPECT_EQ(Cell({scene.slotStart[2][0], scene.slotStart[2][1]}), otherStart);
            EXPECT_EQ(Cell({scene.slotStart[3][0], scene.slotStart[3][1]}), otherLast);
            EXPECT_EQ(scene.slotDirection[0], d);
            EXPECT_EQ(scene.slotDirection[1], h.want) << h.dx << "," << h.dy;
            for (int i = 0; i < 2; ++i) {
                auto* guard = SoldierOf(scene.roadGuards[i]);
                ASSERT_NE(guard, nullptr);
                EXPECT_EQ(CellOf(guard->IntX(), guard->IntY()),
                          Cell({scene.slotStart[i][0], scene.slotStart[i][1]}));
            }
            // From the mark on they stand where the walk along the paving ended, the second a
            // step to the side.
            EXPECT_EQ(Cell({scene.slotEnd[0][0], scene.slotEnd[0][1]}), t.end);
            EXPECT_EQ(Cell({scene.slotEnd[1][0], scene.slotEnd[1][1]}), Step(t.end, uint8_t(d - 64)));
            s.marchTimer = 900;
            ASSERT_NO_FATAL_FAILURE(Enter());
            for (int i = 0; i < 2; ++i) {
                auto* guard = SoldierOf(scene.roadGuards[i]);
                ASSERT_NE(guard, nullptr);
                EXPECT_EQ(CellOf(guard->IntX(), guard->IntY()),
                          Cell({scene.slotEnd[i][0], scene.slotEnd[i][1]}));
            }
            s.marchTimer = s.marchDuration = 0;
        }
}

TEST_F(SiegeRoadsTest, TheRamRollsInFromTheMapsEdgeOnTheArmysRoadAndRamsTheGateItMeets) {
    CFuerst& s = ArmyBeforeTheGate();
    const std::vector<Cell> road = RoadThroughGate(s);
    const Cell edge = road[0];
    LayRoads({{EdgeCell(0), EdgeCell(0)}, road, {EdgeCell(2), EdgeCell(2)}});
    // The army's last tick of the march: it stands at its camp, and the ram has been on its
    // way all the march (the town's swordsmen stay off the fixture's unpaved way in).
    s.marchDuration = 3000;
    s.marchTimer = 1;
    s.marchMark = 0;
    g_World.towns[0].guardUnits[0] = 0;
    ASSERT_NO_FATAL_FAILURE(Enter());
    CSiegeScene& scene = view->Siege();
    ASSERT_EQ(scene.PathIndex(), 1);
    CRammbock* ram = scene.Engines().Ram();
    ASSERT_NE(ram, nullptr);
    EXPECT_EQ(ram->track, 1);
    // Its way lies between the road's two edge lines, 11 pixels lower; it starts at the edge.
    ASSERT_EQ(ram->points.size(), 3u);
    EXPECT_EQ(ram->points[0].x, Pixel(edge)[0]);
    EXPECT_EQ(ram->points[0].y, Pixel(edge)[1] + 11);
    EXPECT_EQ(ram->IntX(), ram->points[0].x);
    EXPECT_EQ(ram->IntY(), ram->points[0].y);
    EXPECT_EQ(ram->catchUp, scene.FigureMarchTime());
    EXPECT_GT(ram->catchUp, 0);
    bool rammed = false;
    for (int i = 0; i < 5 && !rammed && scene.Engines().Ram(); ++i) {
        Frames(1, 50);
        rammed = ram->Playing() == 15;
    }
    EXPECT_LE(ram->catchUp, 0) << "its way made up within a few frames";
    ASSERT_TRUE(rammed) << "the ram stopped at " << ram->Col() << "," << ram->Row();
    // It rams where the gate stands two cells ahead, near the army's goal.
    EXPECT_TRUE(ram->GateAhead());
    const Cell there = Step({ram->Col(), ram->Row()}, ram->heading, 2);
    EXPECT_EQ(view->UpperKind(there[0], there[1]), 47);
    EXPECT_LT(s.DistanceTo(int16_t(there[0]), int16_t(there[1])), 10);
    EXPECT_EQ(ram->trackPoint, 1) << "before the road's point at the arch";
    // Once the gate is taken it rolls back to the edge and leaves.
    s.gateOpen = 1;
    for (int i = 0; i < 4000 && scene.Engines().Ram(); ++i)
        Frames(1, 50);
    EXPECT_EQ(scene.Engines().Ram(), nullptr);
    EXPECT_EQ(scene.Engines().EnginesGone(), 0u) << "the ram is not one of the army's trebuchets";
}

} // namespace
