#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "commands/Session.h"
#include "commands/handlers/ConvoyCommands.h"
#include "gamescreen/WindowNotices.h"
#include "fleet/FleetTestSupport.h"
#include "seabattle/BattleMath.h"
#include "seabattle/HarbourScene.h"
#include "seabattle/ShipActor.h"
#include "seabattle/TownBattle.h"
#include "support/FleetBuilders.h"
#include "support/TempDir.h"
#include "support/TownArtFiles.h"
#include "townview/LightningView.h"
#include "world/Town.h"
#include "world/ViewNotify.h"

namespace {

// A view that gives the routes and records the sounds.
class RecordingHarbourView : public CHarbourView {
public:
    std::vector<Route> routes;
    std::vector<std::array<int32_t, 3>> sounds;
    std::vector<Route> HarbourRoutes() const override { return routes; }
    void PlayShipSound(int32_t x, int32_t y, int32_t offset) override { sounds.push_back({x, y, offset}); }
    bool ShowsTown(uint16_t) const override { return true; }
};

class HarbourSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFleetWorld(6, 3);
        g_World.GetMerchant(1)->aiKind = 1;
        g_World.GetMerchant(2)->aiKind = 1;
        g_Session.localMerchantIndex = 0;
        scene.SetView(&view);
    }
    void TearDown() override {
        scene.SetView(nullptr);
        g_FleetManager.Reset(0, 0);
    }
    uint16_t PortShip(uint8_t owner, uint8_t town, uint16_t state = 0, uint16_t counter = 0) {
        uint16_t index = 0;
        CShip* s = g_FleetManager.CreateShip(index, town, SHIPKIND_IN_PORT);
        s->owner = owner;
        s->convoy = 0xFFFF;
        s->currentTown = town;
        s->state = state;
        s->stateCounter = counter;
        return index;
    }
    void Routes(uint32_t n) {
        view.routes.clear();
        for (uint32_t i = 0; i < n; ++i)
            view.routes.push_back(
                {{1000, 100 + 50 * static_cast<int32_t>(i)}, {400, 100 + 50 * static_cast<int32_t>(i)}});
    }

    TempDir dir;
    RecordingHarbourView view;
    CHarbourScene scene;
};

} // namespace

TEST_F(HarbourSceneTest, ATwoPointRouteRunsFromBeyondTheSeaEndToTheBerth) {
    Routes(1);
    scene.SetTown(0, 0);
    const uint16_t ship = PortShip(1, 0, 3, 0);
    scene.SailShipIn(ship);
    CShipActor* a = scene.FindActorOfShip(ship);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->flags, HARBOUR_SAILING_IN);
    // Progress 0: about 100 pixels beyond the sea end (x 1000), heading west toward the berth.
    scene.FollowRoute(0, 2048, false);
    EXPECT_NEAR(a->motion.IntX(), 1100, 3);
    EXPECT_EQ(a->motion.HeadingByte(), 192);
    EXPECT_EQ(a->motion.sails, 4);
    // Progress 2048: at the berth, sails struck.
    scene.FollowRoute(0, 0, false);
    EXPECT_EQ(a->motion.IntX(), 400);
    EXPECT_EQ(a->motion.sails, 0);
    // Outward the ship leaves the berth setting its sails step by step.
    std::vector<uint8_t> sails;
    for (int32_t t = 0; t <= 128; t += 32) {
        scene.FollowRoute(0, t, true);
        sails.push_back(a->motion.sails);
        EXPECT_EQ(a->motion.HeadingByte(), 64);
    }
    EXPECT_EQ(sails, (std::vector<uint8_t>{0, 1, 2, 3, 4}));
    // Beyond the sea end it goes on without limit.
    scene.FollowRoute(0, 4000, true);
    EXPECT_GT(a->motion.IntX(), 1100);
}

TEST_F(HarbourSceneTest, TheArrivalSoundPlaysOnceOnlyWhenBrakingIsSeen) {
    Routes(1);
    scene.SetTown(0, 0);
    const uint16_t ship = PortShip(1, 0, 3, 0);
    scene.SailShipIn(ship);
    view.sounds.clear();
    for (int32_t t : {300, 200, 130, 120, 110, 100, 60, 20, 0})
        scene.FollowRoute(0, t, false);
    ASSERT_EQ(view.sounds.size(), 1u);
    EXPECT_EQ(view.sounds[0][2], 1);
    // A frame that jumps from 128 or more straight below 96 plays nothing.
    view.sounds.clear();
    scene.FollowRoute(0, 300, false);
    scene.FollowRoute(0, 90, false);
    EXPECT_TRUE(view.sounds.empty());
}

TEST_F(HarbourSceneTest, ACornerIsRoundedAndTheShipFacesItsWay) {
    view.routes = {{{1000, 400}, {1000, 100}, {400, 100}}}; // sea end south-east, berth west
    scene.SetTown(0, 0);
    const uint16_t ship = PortShip(1, 0, 2, 0);
    scene.SailShipOut(ship, 1);
    CShipActor* a = scene.FindActorOfShip(ship);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->flags, HARBOUR_SAILING_OUT);
    scene.FollowRoute(0, 300, true);
    EXPECT_EQ(a->motion.HeadingByte(), 64); // east along the first leg
    // Well past the corner it runs south along the last leg.
    scene.FollowRoute(0, 1800, true);
    EXPECT_EQ(a->motion.HeadingByte(), 128);
    EXPECT_NEAR(a->motion.IntX(), 1000, 2);
    // Through the corner the heading turns between the two.
    int32_t previous = 64;
    for (int32_t t = 0; t < 2048; t += 16) {
        scene.FollowRoute(0, t, true);
        const int32_t h = a->motion.HeadingByte();
        EXPECT_GE(h, previous);
        EXPECT_LE(h, 128);
        previous = h;
    }
}

TEST_F(HarbourSceneTest, OwnShipsTakeLowRoutesForeignHighAndAtMostThreeQuarters) {
    Routes(8);
    scene.SetTown(0, 0);
    std::vector<uint16_t> slots;
    for (int i = 0; i < 8; ++i)
        slots.push_back(scene.AddActor(PortShip(1, 0)));
    EXPECT_EQ(slots, (std::vector<uint16_t>{7, 6, 5, 4, 3, 2, 0xFFFF, 0xFFFF}));
    EXPECT_EQ(scene.AddActor(PortShip(0, 0)), 0);
    EXPECT_EQ(scene.AddActor(PortShip(0, 0)), 1);
    EXPECT_EQ(scene.AddActor(PortShip(0, 0)), 0xFFFF);
}

TEST_F(HarbourSceneTest, OrlogOnlyShowsOnlyTheLeaderOfAPrivateConvoy) {
    Routes(4);
    scene.orlogOnly = 1;
    scene.SetTown(0, 0);
    CFleetManager& fm = g_FleetManager;
    fm.convoys = std::make_unique<CConvoy[]>(2);
    fm.convoyCapacity = 2;
    fm.convoys[0] = CConvoy{};
    const uint16_t a = PortShip(0, 0), b = PortShip(0, 0);
    fm.convoys[0].firstShip = a;
    fm.convoys[0].leader = a;
    fm.convoys[0].kind = CONVOY_KIND_PRIVATE;
    fm.ships[a].convoy = fm.ships[b].convoy = 0;
    fm.ships[a].next = b;
    fm.ships[b].next = 0xFFFF;
    EXPECT_NE(scene.AddActor(a), 0xFFFF);
    EXPECT_EQ(scene.AddActor(b), 0xFFFF);
    scene.orlogOnly = 0;
    EXPECT_NE(scene.AddActor(b), 0xFFFF);
}

TEST_F(HarbourSceneTest, AShipReturnsToItsFormerRouteWhenTheTownIsShownAgain) {
    Routes(4);
    scene.SetTown(0, 0);
    const uint16_t s1 = PortShip(0, 0), s2 = PortShip(0, 0);
    scene.AnchorShip(s1);
    scene.AnchorShip(s2);
    ASSERT_EQ(scene.FindActorOfShip(s2)->actorNo, 1);
    scene.SetTown(1, 0);
    EXPECT_EQ(scene.actorCount, 0);
    g_FleetManager.ships[s1].currentTown = 1; // left the town meanwhile
    scene.SetTown(0, 0);
    ASSERT_NE(scene.FindActorOfShip(s2), nullptr);
    EXPECT_EQ(scene.FindActorOfShip(s2)->actorNo, 1);
    EXPECT_EQ(scene.FindActorOfShip(s1), nullptr);
    EXPECT_EQ(scene.shipOfSlot[0][0], 0xFFFF);
    // Anchored, the ship lies at the route's last point facing along it.
    scene.UpdateFrame();
    const CShipActor* a = scene.FindActorOfShip(s2);
    EXPECT_EQ(a->motion.IntX(), 400);
    EXPECT_EQ(a->motion.sails, 0);
    // Showing the same town again changes nothing.
    const uint16_t before = scene.actorCount;
    scene.SetTown(0, 0);
    EXPECT_EQ(scene.actorCount, before);
}

TEST_F(HarbourSceneTest, TheWindHoldsForFourTicksAndChangesByLimitedSteps) {
    scene.SetTown(0, 0);
    g_World.tick = 1000;
    uint8_t d1, s1, d2, s2;
    scene.GetWind(d1, s1);
    EXPECT_GE(s1, 4);
    EXPECT_LE(s1, 7);
    g_World.tick = 1002;
    scene.GetWind(d2, s2);
    EXPECT_EQ(d1, d2);
    EXPECT_EQ(s1, s2);
    // A day later, after only a few ticks, the direction moves at most 8 per 4 ticks.
    scene.windDirection = 0;
    scene.windStrength = 4;
    scene.windTick = 1000 + 256 - 8;
    g_World.tick = 1000 + 256;
    scene.GetWind(d2, s2);
    EXPECT_LE(std::min<int>(d2, 256 - d2), 16);
    EXPECT_LE(std::abs(int(s2) - 4), 2);
    // After 64 ticks or more the day's wind is taken whole, every time alike.
    scene.windTick = 0;
    g_World.tick = 5000;
    scene.GetWind(d1, s1);
    scene.windTick = 0;
    scene.GetWind(d2, s2);
    EXPECT_EQ(d1, d2);
    EXPECT_EQ(s1, s2);
    EXPECT_EQ(s1, ((d1 - 1) & 3) + 4);
}

TEST_F(HarbourSceneTest, EveryTownMapsHarbourRoutesKeepItsShipsOnTheWater) {
    const std::set<uint16_t> water = WaterTileIndices();
    ASSERT_EQ(water.size(), 4u);
    for (int n = 0; n < 20; ++n) {
        SCOPED_TRACE(n);
        const std::vector<uint8_t> mapBytes = ReadArt("iso/towns/" + std::to_string(n) + ".twn");
        const std::vector<uint8_t> nodeBytes = ReadArt("iso/towns/" + std::to_string(n) + ".nod");
        TownMapFile map;
        std::array<std::vector<std::vector<std::array<int32_t, 2>>>, 6> nodes;
        ASSERT_TRUE(ParseTownMap(mapBytes.data(), mapBytes.size(), map));
        ASSERT_TRUE(ParseNodeFile(nodeBytes.data(), nodeBytes.size(), nodes));
        EXPECT_FALSE(nodes[1].empty()); // the road is still there
        const auto& routes = nodes[0];
        ASSERT_GE(routes.size(), 4u);
        ASSERT_LE(routes.size(), 8u);
        const int32_t width = map.cols * 34, height = (map.rows / 2) * 22;
        auto onWater = [&](int32_t x, int32_t y) {
            if (x < 0 || y < 0 || x >= width || y >= height) return true; // the sea beyond the map
            int32_t c, r;
            townbattle::ScreenToTile(x, y, c, r);
            if (c < 0 || r < 0 || c >= map.cols || r >= map.rows) return true;
            return water.count(map.ground[static_cast<size_t>(r) * map.cols + c].let) != 0;
        };
        view.routes = routes;
        scene.SetTown(HARBOUR_NO_TOWN, 0);
        scene.SetTown(0, 0);
        ASSERT_EQ(scene.RouteCount(), routes.size());
        for (size_t k = 0; k < routes.size(); ++k) {
            const auto& route = routes[k];
            ASSERT_GE(route.size(), 2u);
            ASSERT_LE(route.size(), 7u);
            // From beyond the map's edge to a berth on the water.
            EXPECT_FALSE(route.front()[0] >= 0 && route.front()[1] >= 0 && route.front()[0] < width &&
                         route.front()[1] < height);
            EXPECT_TRUE(onWater(route.back()[0], route.back()[1]));
        }
        // Ships on every route, sailing in: each place the scene gives them is water.
        std::vector<uint16_t> ships;
        for (size_t k = 0; k < routes.size(); ++k)
            ships.push_back(PortShip(0, 0, 3, 0));
        for (uint16_t s : ships)
            scene.SailShipIn(s);
        for (size_t k = 0; k < routes.size(); ++k) {
            CShipActor* a = scene.FindActorOfShip(ships[k]);
            ASSERT_NE(a, nullptr);
            const uint8_t slot = static_cast<uint8_t>(a->actorNo);
            for (int32_t t = 0; t <= 2048; t += 16) {
                scene.FollowRoute(slot, t, false);
                EXPECT_TRUE(onWater(a->motion.IntX(), a->motion.IntY() * 22 / 34))
                    << "route " << k << " at " << t;
            }
            // At the end it lies at its berth (within the rounding of the route units).
            scene.FollowRoute(slot, 0, false);
            EXPECT_NEAR(a->motion.IntX(), routes[slot].back()[0], 4);
            EXPECT_NEAR(a->motion.IntY() * 22 / 34, routes[slot].back()[1], 4);
            EXPECT_EQ(a->motion.sails, 0);
        }
        for (uint16_t s : ships)
            g_FleetManager.DeleteShip(s);
    }
}

namespace {

// The game's own harbour scene behind the window notices, showing town 0.
class ShownHarbourTest : public HarbourSceneTest {
protected:
    void SetUp() override {
        HarbourSceneTest::SetUp();
        g_HarbourScene.Reset();
        g_HarbourScene.SetView(&view);
        SetViewNotify(&notices);
        Routes(6);
        g_HarbourScene.SetTown(0, 0);
    }
    void TearDown() override {
        g_HarbourScene.Reset();
        g_HarbourScene.SetView(nullptr);
        SetViewNotify(nullptr);
        HarbourSceneTest::TearDown();
    }
    CWindowNotices notices;
};

} // namespace

// A convoy broken up or left by a ship while its town is shown: the harbour is laid out anew, so
// the freed members take their berths at once.
TEST_F(ShownHarbourTest, ConvoyCommandsLayTheShownHarbourOutAnew) {
    struct Case {
        const char* name;
        bool dissolve; // command 22, else command 23 for the second member
    };
    for (const Case c : {Case{"dissolve", true}, Case{"leave", false}}) {
        SCOPED_TRACE(c.name);
        const uint16_t a = MakePortShip(0, 0), b = MakePortShip(0, 0), d = MakePortShip(0, 0);
        const uint16_t convoy = MakePortConvoy({a, b, d}, 0);
        g_HarbourScene.SetTown(HARBOUR_NO_TOWN, 0);
        g_HarbourScene.SetTown(0, 0);
        ASSERT_EQ(g_HarbourScene.FindActorOfShip(b), nullptr) << "a member of the convoy lies with it";
        GameCommand command = c.dissolve ? MakeDissolveConvoyCommand(convoy) : MakeLeaveConvoyCommand(b);
        command.Execute();
        ASSERT_EQ(g_FleetManager.ships[b].convoy, SHIP_NONE);
        EXPECT_NE(g_HarbourScene.FindActorOfShip(b), nullptr);
    }
}
