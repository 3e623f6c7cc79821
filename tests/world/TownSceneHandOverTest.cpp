// What the town hands the view while it is shown: house stages, mines, the church's return and
// handed-over buildings; the build menu's overlay masks and the overland partner.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ConstructionSupport.h"
#include "commands/Session.h"
#include "world/LeagueAffairs.h"
#include "world/PlotGeometry.h"
#include "world/ViewNotify.h"

namespace {

struct Placed {
    uint32_t x, y, kind;
    int32_t value;
    uint32_t owner;
};
struct Progress {
    uint32_t x, y;
    int32_t done, total;
};

class RecordingView : public CViewNotify {
public:
    uint8_t ShownTown() const override { return shown; }
    void ShownBuildingPlaced(uint32_t x, uint32_t y, uint32_t kind, int32_t value, uint32_t owner) override {
        placed.push_back({x, y, kind, value, owner});
    }
    void ShownBuildingProgress(uint32_t x, uint32_t y, int32_t done, int32_t total) override {
        progress.push_back({x, y, done, total});
    }
    uint8_t shown = kNoShownTown;
    std::vector<Placed> placed;
    std::vector<Progress> progress;
};

class TownSceneHandOverTest : public ConstructionWorld {
protected:
    void SetUp() override {
        ConstructionWorld::SetUp();
        SetViewNotify(&view);
    }
    void TearDown() override {
        SetViewNotify(nullptr);
        ConstructionWorld::TearDown();
    }
    static uint16_t Entry(uint16_t& head, uint8_t type, uint8_t x, uint8_t y, uint8_t owner, uint8_t work = 0,
                          uint8_t variant = 0) {
        CTown& t = T();
        const uint16_t e = t.AllocBuildingEntry();
        t.buildings[e] = BuildingEntry{x, y, owner, type, head, work, variant};
        head = e;
        return e;
    }
    RecordingView view;
};

TEST_F(TownSceneHandOverTest, HouseStagesReachTheViewOnlyWhenShownAndChanged) {
    CTown& t = T();
    const uint16_t house = Entry(t.townBuildingsHead, 24, 10, 10, 255, 0, 3);
    t.houseOccupants[1] = 0;
    t.classes[CLASS_WEALTHY] = 124;
    t.UpdateHousing();
    // Not shown: the stage changes, the view hears nothing.
    EXPECT_EQ(t.buildings[house].type, 26);
    EXPECT_TRUE(view.placed.empty());
    view.shown = kTown;
    t.classes[CLASS_WEALTHY] = 40;
    t.UpdateHousing();
    EXPECT_EQ(t.buildings[house].type, 25);
    ASSERT_EQ(view.placed.size(), 1u);
    EXPECT_EQ(view.placed[0].x, 10u);
    EXPECT_EQ(view.placed[0].kind, kBuildingTypes[25].sceneKind);
    EXPECT_EQ(view.placed[0].value, 3 * 65536 + 1);
    EXPECT_EQ(view.placed[0].owner, 255u);
    // No change, no notice.
    t.UpdateHousing();
    EXPECT_EQ(view.placed.size(), 1u);
}

TEST_F(TownSceneHandOverTest, NewMineAndReturningChurchAreShown) {
    CTown& t = T();
    view.shown = kTown;
    Cell(40, 40) = 0x80 | 15;
    t.goods.stock[GOOD_TIMBER] = 20000;
    t.goods.stock[GOOD_IRON_GOODS] = 2000;
    t.PlaceMine(10);
    ASSERT_EQ(view.placed.size(), 1u);
    EXPECT_EQ(view.placed[0].kind, 95u);
    EXPECT_EQ(view.placed[0].value, 96);
    ASSERT_EQ(view.progress.size(), 1u);
    EXPECT_EQ(view.progress[0].done, 0);
    EXPECT_EQ(view.progress[0].total, 100);

    view.placed.clear();
    view.progress.clear();
    Entry(t.townBuildingsHead, 31, 20, 20, 255);
    t.church.level = 2;
    t.QueueChurchExtension();
    ASSERT_EQ(view.placed.size(), 1u);
    EXPECT_EQ(view.placed[0].kind, kBuildingTypes[31].sceneKind);
    EXPECT_EQ(view.placed[0].value, 2);
    ASSERT_EQ(view.progress.size(), 1u);
    EXPECT_EQ(view.progress[0].total, 250);
}

TEST_F(TownSceneHandOverTest, HandedOverBuildingIsShownWithItsNewOwner) {
    CTown& t = T();
    view.shown = kTown;
    CKontor& seller = K();
    const uint16_t house = Entry(seller.firstHouse, 21, 12, 14, 1, 0, 2);
    Entry(seller.firstBusiness, 11, 30, 14, 1);
    seller.RecountBuildings();
    t.HandOverBuilding(house, 2, 1000, 1000);
    EXPECT_EQ(t.buildings[house].owner, 2);
    // The buyer's new kontor shows as a rival's; then the seller's businesses, then the house
    // under its new owner.
    ASSERT_FALSE(view.placed.empty());
    EXPECT_EQ(view.placed[0].kind, 45u);
    view.placed.erase(view.placed.begin());
    ASSERT_EQ(view.placed.size(), 2u);
    EXPECT_EQ(view.placed[0].x, 30u);
    EXPECT_EQ(view.placed[1].x, 12u);
    EXPECT_EQ(view.placed[1].owner, 2u);
    EXPECT_EQ(view.placed[1].value, 2 * 65536);
    EXPECT_TRUE(view.progress.empty());
}

TEST_F(TownSceneHandOverTest, OverlayMasksPointOutTheDefences) {
    CTown& t = T();
    Entry(t.defencesHead, 48, 10, 20, 255);
    Entry(t.defencesHead, 50, 30, 20, 255);
    Entry(t.defencesHead, 55, 20, 40, 255);
    Entry(t.defencesHead, 54, 23, 34, 255); // beyond the gate's far end
    Entry(t.defencesHead, 54, 19, 42, 255); // before the gate
    Entry(t.defencesHead, 54, 40, 40, 255); // elsewhere on the wall
    auto at = [&](const std::vector<uint8_t>& m, int32_t x, int32_t y) {
        return m[static_cast<size_t>(x) + static_cast<size_t>(y) * kSize];
    };
    auto count = [](const std::vector<uint8_t>& m) {
        size_t n = 0;
        for (uint8_t v : m)
            n += v != 0;
        return n;
    };
    const std::vector<uint8_t> ports = t.BuildTypeOverlayMask(49);
    ASSERT_EQ(ports.size(), static_cast<size_t>(kSize) * kSize);
    EXPECT_EQ(count(ports), 4u);
    EXPECT_EQ(at(ports, 10, 20), 1);
    EXPECT_EQ(at(ports, 10, 18), 1);
    const std::vector<uint8_t> gateBombards = t.BuildTypeOverlayMask(51);
    EXPECT_EQ(count(gateBombards), 4u);
    EXPECT_EQ(at(gateBombards, 30, 20), 1);
    t.plotMap.changed = 1;
    const std::vector<uint8_t> ends = t.BuildTypeOverlayMask(50);
    EXPECT_EQ(count(ends), 8u);
    EXPECT_EQ(at(ends, 23, 34), 1);
    EXPECT_EQ(at(ends, 19, 42), 1);
    EXPECT_EQ(at(ends, 40, 40), 0);
    EXPECT_EQ(t.plotMap.changed, 0);
    const std::vector<uint8_t> gates = t.BuildTypeOverlayMask(52);
    EXPECT_EQ(count(gates), 12u);
    EXPECT_EQ(count(t.BuildTypeOverlayMask(0)), 0u);
}

TEST_F(TownSceneHandOverTest, StallSitesOnlyOnceTheTownHasABuilding) {
    CTown& t = T();
    view.shown = kTown;
    t.plotMap.stallSites[0] = PlotSite{5, 6};
    t.plotMap.stallSites[1] = PlotSite{7, 8};
    t.plotMap.stallSites[2] = PlotSite{200, 8}; // ends the list
    t.plotMap.stallSites[3] = PlotSite{9, 9};
    t.buildingFlags = 0;
    t.ShowStallSites();
    EXPECT_TRUE(view.placed.empty());
    t.buildingFlags = TB_MARKET_HALL;
    t.ShowStallSites();
    ASSERT_EQ(view.placed.size(), 2u);
    EXPECT_EQ(view.placed[1].x, 7u);
    EXPECT_EQ(view.placed[1].kind, 22u);
    EXPECT_EQ(view.placed[1].owner, 255u);
}

// What the world does to the town on screen reaches the view at once: a kontor founded, built
// day by day, a market hall opening its stalls.
TEST_F(TownSceneHandOverTest, TheTownOnScreenFollowsItsKontorsAndMarket) {
    CTown& t = T();
    view.shown = kTown;
    g_Session.localMerchantIndex = 0;
    t.plotMap.kontorSite = PlotSite{40, 41};
    t.plotMap.otherKontorSite = PlotSite{42, 43};
    t.plotMap.stallSites[0] = PlotSite{5, 6};
    t.plotMap.stallSites[1] = PlotSite{200, 0};
    // The player's first kontor, his house, stands at once.
    ASSERT_NE(g_World.GetOrCreateKontor(0, kTown, true), nullptr);
    ASSERT_FALSE(view.placed.empty());
    EXPECT_EQ(view.placed.back().kind, 44u);
    EXPECT_EQ(view.placed.back().x, 40u);
    EXPECT_EQ(view.placed.back().owner, 0u);
    EXPECT_TRUE(view.progress.empty());
    // Another merchant's: the rival's kontor.
    ASSERT_NE(g_World.GetOrCreateKontor(2, kTown, true), nullptr);
    EXPECT_EQ(view.placed.back().kind, 45u);
    EXPECT_EQ(view.placed.back().x, 42u);
    // A day of building goes on while the player watches.
    CKontor& mine = *g_World.GetOrCreateKontor(0, kTown, false);
    mine.constructionDaysLeft = 30;
    mine.tradeFlags = 0;
    view.progress.clear();
    mine.RunDaily();
    ASSERT_EQ(view.progress.size(), 1u);
    EXPECT_EQ(view.progress[0].done, 11);
    // Elsewhere nothing reaches the view.
    view.shown = 0;
    view.placed.clear();
    g_World.GetOrCreateKontor(0, 1, true);
    EXPECT_TRUE(view.placed.empty());
    // The market hall brings its stalls.
    view.shown = kTown;
    t.buildingFlags &= ~static_cast<uint32_t>(TB_MARKET_HALL);
    GiveMaterials(K().goods, 35);
    Cell(12, 12) = 0x80 | 22;
    ASSERT_EQ(t.PlaceBuilding(1, 12, 12, 35, 0), 1);
    bool stall = false;
    for (const Placed& p : view.placed)
        stall = stall || (p.kind == 22 && p.x == 5 && p.y == 6);
    EXPECT_TRUE(stall);
}

// The player's kontor looks as his standing at home, folded: stages 0..3 stay, 4 looks as 3 and
// every higher stage as 4; one being built shows the days of work done out of 40.
TEST_F(TownSceneHandOverTest, OwnKontorShowsTheFoldedStandingAndTheWorkDone) {
    struct Case {
        uint8_t stage;
        uint16_t daysLeft;
        int32_t look;
        int32_t done; // -1: no progress shown
    };
    const Case cases[] = {{0, 0, 0, -1}, {1, 0, 1, -1}, {2, 0, 2, -1}, {3, 0, 3, -1},  {4, 0, 3, -1},
                          {5, 0, 4, -1}, {7, 0, 4, -1}, {2, 40, 2, 0}, {2, 30, 2, 10}, {6, 1, 4, 39}};
    CTown& t = T();
    view.shown = kTown;
    g_Session.localMerchantIndex = 0;
    t.plotMap.kontorSite = PlotSite{40, 41};
    CMerchant& m = g_World.merchants[0];
    m.homeTown = 1;
    CKontor& mine = *g_World.GetOrCreateKontor(0, kTown, true);
    for (const Case& c : cases) {
        m.careerStage[1] = c.stage;
        m.careerStage[kTown] = 0; // the look follows the home town only
        mine.constructionDaysLeft = c.daysLeft;
        view.placed.clear();
        view.progress.clear();
        t.ShowKontorOf(0);
        ASSERT_EQ(view.placed.size(), 1u) << int(c.stage);
        EXPECT_EQ(view.placed[0].kind, 44u);
        EXPECT_EQ(view.placed[0].value, c.look) << "stage " << int(c.stage);
        if (c.done < 0) {
            EXPECT_TRUE(view.progress.empty()) << int(c.daysLeft);
        } else {
            ASSERT_EQ(view.progress.size(), 1u) << int(c.daysLeft);
            EXPECT_EQ(view.progress[0].done, c.done);
            EXPECT_EQ(view.progress[0].total, 40);
        }
    }
}

// A kontor the player founds during play marks its town on his maps at once; another merchant's
// changes nothing on them.
TEST_F(TownSceneHandOverTest, AKontorFoundedInPlayMarksTheMaps) {
    struct MapView : RecordingView {
        void KontorTownsChanged() override { ++changes; }
        int changes = 0;
    } maps;
    SetViewNotify(&maps);
    g_Session.localMerchantIndex = 0;
    struct Case {
        uint16_t merchant;
        uint8_t town;
        bool marks;
    };
    for (const Case& c : {Case{2, 1, false}, Case{0, 1, true}, Case{0, 3, true}, Case{0, 1, false}}) {
        maps.changes = 0;
        ASSERT_NE(g_World.GetOrCreateKontor(c.merchant, c.town, true), nullptr);
        EXPECT_EQ(maps.changes != 0, c.marks) << c.merchant << " in " << int(c.town);
    }
    SetViewNotify(&view);
}

// Entering the town hands the view its site markers, its decor, one picture for all the rival
// kontors, the finished repair dock by the yard's skill, the finished yard and the paved roads.
TEST_F(TownSceneHandOverTest, EnteringTheTownHandsOverItsSitesDockYardAndRoads) {
    CTown& t = T();
    view.shown = kTown;
    t.plotMap.siteMarkers[0] = PlotSite{3, 4};
    t.plotMap.siteMarkers[1] = PlotSite{200, 0};
    for (PlotSite& s : t.plotMap.stallSites)
        s = PlotSite{200, 0};
    t.plotMap.decorSites[0] = PlotSite{5, 6};
    t.plotMap.decorVariant[0] = 7;
    t.plotMap.decorSites[1] = PlotSite{200, 0};
    t.plotMap.otherKontorSite = PlotSite{42, 43};
    t.plotMap.cells[static_cast<size_t>(t.plotMap.CellIndex(4, 9))] = 129;
    g_World.merchants[1].aiKind = 1;
    g_World.merchants[2].aiKind = 4; // a town's own trader shows no kontor
    ASSERT_NE(g_World.GetOrCreateKontor(2, kTown, true), nullptr);
    struct Case {
        float skill;
        uint32_t flags;
        int32_t dock; // -1: no repair dock shown
        bool yard;
        uint16_t rivalKind;
    };
    const Case cases[] = {
        {200.0f, TB_REPAIR_DOCK_DONE | TB_SHIPYARD_DONE, 25, true, 1},
        {50.0f, TB_REPAIR_DOCK_DONE, 10, false, 1},
        {124.9f, TB_REPAIR_DOCK_DONE | TB_SHIPYARD_DONE, 24, true, 1},
        {200.0f, TB_SHIPYARD_DONE, -1, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill);
        t.skill = c.skill;
        t.buildingFlags = c.flags | TB_MARKET_OPEN;
        g_World.merchants[1].aiKind = c.rivalKind;
        view.placed.clear();
        t.PlaceSceneObjects(0);
        auto count = [&](uint32_t kind) {
            return std::count_if(view.placed.begin(), view.placed.end(),
                                 [kind](const Placed& p) { return p.kind == kind; });
        };
        auto find = [&](uint32_t kind) -> const Placed* {
            for (const Placed& p : view.placed)
                if (p.kind == kind) return &p;
            return nullptr;
        };
        ASSERT_EQ(count(21), 1);
        EXPECT_EQ(find(21)->x, 3u);
        EXPECT_EQ(find(21)->owner, 255u);
        ASSERT_EQ(count(6), 1);
        EXPECT_EQ(find(6)->value, 7);
        EXPECT_EQ(count(22), 0);
        EXPECT_EQ(count(44), 0); // merchant 0 has no kontor here
        EXPECT_EQ(count(45), c.rivalKind == 1 ? 1 : 0);
        if (c.dock < 0) {
            EXPECT_EQ(count(27), 0);
        } else {
            ASSERT_EQ(count(27), 1);
            EXPECT_EQ(find(27)->x, 10u);
            EXPECT_EQ(find(27)->value, c.dock);
        }
        EXPECT_EQ(count(1), c.yard ? 1 : 0);
        ASSERT_EQ(count(23), 1);
        EXPECT_EQ(find(23)->x, 4u);
        EXPECT_EQ(find(23)->value, 5 * 10 - 1);
    }
}

// A town whose water lies beyond its square's up-right edge hands over its yards turned (the
// orientation above the dock's hands); one whose water lies beyond the up-left edge, plain.
TEST_F(TownSceneHandOverTest, TheYardsAreHandedOverTurnedWhereTheWaterLiesUpRight) {
    CTown& t = T();
    view.shown = kTown;
    t.skill = 200.0f;
    t.buildingFlags = TB_REPAIR_DOCK_DONE | TB_SHIPYARD_DONE;
    for (bool upRight : {false, true}) {
        SCOPED_TRACE(upRight);
        // A 64 x 128 square (centre (32, 64)) of free ground with the sea beyond one edge.
        CPlotMap& map = t.plotMap;
        map.width = 64;
        map.height = 128;
        map.cells.assign(64u * 128u, 0xA0);
        for (int32_t a = -31; a <= 31; ++a)
            for (int32_t b = 20; b <= 31; ++b) {
                const PlotCell p = upRight ? PlotStep(32, 64, b, a) : PlotStep(32, 64, a, b);
                if (map.IsInGrid(p.x, p.y)) map.cells[static_cast<size_t>(map.CellIndex(p.x, p.y))] = 0x06;
            }
        map.repairDockSite = PlotSite{30, 60};
        map.shipyardSite = PlotSite{20, 60};
        view.placed.clear();
        t.PlaceSceneObjects(0);
        const int32_t turn = upRight ? 224 * 65536 : 0;
        int32_t dock = -1, yard = -1;
        for (const Placed& p : view.placed) {
            if (p.kind == 27) dock = p.value;
            if (p.kind == 1) yard = p.value;
        }
        EXPECT_EQ(dock, turn + 25);
        EXPECT_EQ(yard, turn);
    }
}

TEST_F(TownSceneHandOverTest, OverlandPartnerNeedsTheOfficeAndARoute) {
    struct Case {
        uint8_t letter;
        bool office;
        uint32_t partnerLetter; // 255: no partner
    };
    // The fleet world gives town i the letter i; letters 0..3 are towns 0..3.
    const Case cases[] = {{3, true, 4}, {4, true, 3}, {3, false, 255}, {5, true, 255}, {13, true, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.letter));
        CTown& t = T();
        t.letter = c.letter;
        t.buildingFlags =
            c.office ? (t.buildingFlags | TB_OVERLAND_OFFICE) : (t.buildingFlags & ~TB_OVERLAND_OFFICE);
        // A fire in the town (the same bit of its own flags) opens no road.
        t.flags = c.office ? (t.flags & ~0x8000u) : (t.flags | 0x8000u);
        for (uint32_t i = 0; i < g_World.townCount; ++i)
            g_World.townLetters[i] = static_cast<uint8_t>(i == kTown ? c.letter : 20 + i);
        if (c.partnerLetter != 255) g_World.townLetters[1] = static_cast<uint8_t>(c.partnerLetter);
        EXPECT_EQ(t.GetOverlandPartner(), c.partnerLetter == 255 ? 255u : 1u);
    }
    // A partner letter held by no town of the world.
    T().letter = 3;
    T().buildingFlags |= TB_OVERLAND_OFFICE;
    for (uint32_t i = 0; i < g_World.townCount; ++i)
        g_World.townLetters[i] = static_cast<uint8_t>(i == kTown ? 3 : 30);
    EXPECT_EQ(T().GetOverlandPartner(), 255u);
}

} // namespace
