// The army's roads in the town view: on hand-laid roads over the fixture town's map, which road
// the army comes by and where it camps, and where the guards on the other two roads stand; on
// every generated town map, the ram that rolls in from the map's edge on the army's road and
// rams the gate it attacks.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "fleet/Siege.h"
#include "gamescreen/WindowNotices.h"
#include "support/SiegeTestSupport.h"
#include "townview/GateFigure.h"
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
        EXPECT_TRUE(AttackMainGate(s, g_World.towns[0]));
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
    const Cell across = Step(start, uint8_t(d - 64)), otherAcross = Step(otherStart, 224);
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
            nodes[2].push_back({Pixel(otherLast), {o[0] + h.dx, o[1] + h.dy}, Pixel(otherAcross)});
            // The second road's other edge line comes out beside its first.
            nodes[2][1].back() = Pixel(across);
            view->SetNodePaths(nodes);
            // Before the army nears the town each pair stands across its road where it comes in:
            // at the ends of the road's two edge lines.
            s.marchDuration = s.marchTimer = 2000;
            s.marchMark = 1000;
            ASSERT_NO_FATAL_FAILURE(Enter());
            CSiegeScene& scene = view->Siege();
            ASSERT_EQ(scene.PathIndex(), 0);
            EXPECT_EQ(Cell({scene.slotStart[0][0], scene.slotStart[0][1]}), start);
            EXPECT_EQ(Cell({scene.slotStart[1][0], scene.slotStart[1][1]}), across);
            EXPECT_EQ(Cell({scene.slotStart[2][0], scene.slotStart[2][1]}), otherStart);
            EXPECT_EQ(Cell({scene.slotStart[3][0], scene.slotStart[3][1]}), otherAcross);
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

// Every generated town map, every gate of its outer wall the army may attack: the army comes by
// the road through that gate and camps where it leaves the map, its ram sets out from there and
// rams the gate, and the guards on the other two roads stand at those roads' ends.
TEST_F(SiegeRoadsTest, InEveryTownTheArmyComesByTheRoadThroughItsGateAndTheRamRollsInFromTheEdgeToRamIt) {
    for (uint32_t n = 0; n < 20; ++n) {
        ASSERT_NO_FATAL_FAILURE(ShowTownOfMap(n));
        const CTown& t = g_World.towns[0];
        const auto& roads = view->NodeList(1);
        ASSERT_EQ(roads.size(), 3u) << "town map " << n;
        const auto atEdge = [&](Cell c) {
            return c[0] <= 1 || c[1] <= 1 || c[0] >= view->GetCols() - 2 || c[1] >= view->GetRows() - 2;
        };
        for (uint8_t g = 0; g < 3; ++g) {
            SCOPED_TRACE("town map " + std::to_string(n) + ", gate " + std::to_string(g));
            CFuerst& s = PlaceArmy();
            ASSERT_TRUE(SiegeTestAccess::FindGates(s, t));
            ASSERT_LT(s.gates[g], t.buildingCount) << "three gates in the outer wall";
            s.chosenGate = g;
            s.ComputeGatePositions();
            s.attackers[SIEGE_SWORDSMEN] = UnitValue(4);
            s.ramHealth = s.gateHealth = 65536;
            s.campCount = 2;
            // The march's last tick: the ram has been on its way all along.
            s.marchDuration = 3000;
            s.marchTimer = 1;
            s.marchMark = 0;
            ASSERT_NO_FATAL_FAILURE(Enter());
            CSiegeScene& scene = view->Siege();
            const uint8_t road = scene.PathIndex();
            ASSERT_LT(road, 3);
            // Each gate's figure counts the road through it as its number: the attacked one
            // the army's.
            ASSERT_EQ(scene.Engines().Gates().size(), 3u);
            std::set<uint8_t> numbers;
            for (CCreature* f : scene.Engines().Gates())
                numbers.insert(static_cast<const CStadttorCr*>(f)->gateNumber);
            EXPECT_EQ(numbers.size(), 3u) << "each gate has its own road";
            EXPECT_EQ(static_cast<const CStadttorCr*>(scene.Engines().Gates()[g])->gateNumber, road);
            // Each wing faces into town when the cell beside its gate lies inside the wall, out of
            // town otherwise, the attacked gate's as every other.
            for (uint8_t k = 0; k < 3; ++k) {
                const BuildingEntry& e = t.buildings[s.gates[k]];
                const bool a = e.type == 55 || e.type == 52;
                const bool inside = t.plotMap.IsInsideWall(a ? e.x + 1u : e.x - 1u, e.y);
                const uint8_t want = inside ? (a ? 224 : 32) : (a ? 96 : 160);
                EXPECT_EQ(scene.Engines().Gates()[k]->direction, want) << "gate " << int(k);
            }
            Cell camp{};
            ASSERT_TRUE(scene.CampCell(camp[0], camp[1]));
            EXPECT_EQ(camp, CellOf(roads[road].front()[0], roads[road].front()[1]));
            EXPECT_TRUE(atEdge(camp)) << "camp at " << camp[0] << "," << camp[1];
            CRammbock* ram = scene.Engines().Ram();
            ASSERT_NE(ram, nullptr);
            EXPECT_EQ(ram->track, road);
            ASSERT_GE(ram->points.size(), 2u);
            EXPECT_EQ(ram->IntX(), ram->points[0].x);
            EXPECT_EQ(ram->IntY(), ram->points[0].y);
            // The army's soldiers and ladders stand about its camp at the road's end and would
            // hold the ram up there: they are taken out of its way.
            for (CSoldierCreature* f : scene.Soldiers())
                view->Creatures().Remove(static_cast<uint16_t>(f->index));
            for (uint32_t h : scene.ladders)
                if (CSoldierCreature* f = SoldierOf(h))
                    view->Creatures().Remove(static_cast<uint16_t>(f->index));
            bool rammed = false;
            for (int i = 0; i < 10 && !rammed && scene.Engines().Ram(); ++i) {
                Frames(1, 50);
                rammed = ram->Playing() == 15;
            }
            ASSERT_TRUE(rammed) << "the ram stands at " << ram->Col() << "," << ram->Row() << " heading "
                                << int(ram->heading) << ", track point " << int(ram->trackPoint) << " of "
                                << ram->points.size();
            EXPECT_TRUE(ram->GateAhead());
            const Cell there = Step({ram->Col(), ram->Row()}, ram->heading, 2);
            const BuildingEntry& e = t.buildings[s.gates[g]];
            EXPECT_LE(std::abs(there[0] - (e.x + view->GetOriginCol())), 3) << "the gate it rams is its own";
            EXPECT_LE(std::abs(there[1] - (e.y + view->GetOriginRow())), 6) << "the gate it rams is its own";
            // The guards on the other two roads.
            for (int i = 0; i < 2; ++i) {
                const auto& other = roads[(road + 1 + i) % 3];
                EXPECT_EQ(Cell({scene.slotStart[2 * i][0], scene.slotStart[2 * i][1]}),
                          CellOf(other.front()[0], other.front()[1]));
                const auto& otherEdge = view->NodeList(2)[(road + 1 + i) % 3];
                const Cell mate{scene.slotStart[2 * i + 1][0], scene.slotStart[2 * i + 1][1]};
                EXPECT_EQ(mate, CellOf(otherEdge.back()[0], otherEdge.back()[1]));
                EXPECT_TRUE(atEdge(mate)) << "the pair stands where the road comes in";
                for (int k = 0; k < 2; ++k) {
                    // Its walk in along the road ends where it is to stand from the mark on.
                    const Cell end{scene.slotEnd[2 * i + k][0], scene.slotEnd[2 * i + k][1]};
                    Cell at{scene.slotStart[2 * i + k][0], scene.slotStart[2 * i + k][1]};
                    for (int step = 0; step < 60 && at != end; ++step)
                        at = Step(at, scene.slotDirection[i]);
                    EXPECT_EQ(at, end) << "road guard " << 2 * i + k;
                    auto* guard = SoldierOf(scene.roadGuards[2 * i + k]);
                    ASSERT_NE(guard, nullptr);
                    EXPECT_EQ(CellOf(guard->IntX(), guard->IntY()),
                              Cell({scene.slotStart[2 * i + k][0], scene.slotStart[2 * i + k][1]}));
                }
            }
        }
    }
}

} // namespace
