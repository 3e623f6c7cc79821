// Two towns of the standard map look different at a glance: the first frame of Luebeck's view
// and of Kolberg's, each entered as a new game enters it and drawn on the dummy video driver,
// show their church and market hall in other places of the picture; a town whose sea lies the
// other way shows its water on the other side of the frame.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/ShownTown.h"
#include "world/TownConstructionSupport.h"

namespace {

constexpr uint8_t kChurch = 31, kMarketHall = 35;
// The plans of the chart's towns: Luebeck has the first, Hamburg the second, Kolberg the ninth.
constexpr uint8_t kLuebeckPlan = 0, kHamburgPlan = 1, kKolbergPlan = 8;
// The ground kind of the open water's cells.
constexpr uint8_t kOpenWater = 14;

// Where a building shows in a drawn frame: the middle of the screen pixels that pick it.
struct Shown {
    int64_t sumX = 0, sumY = 0, pixels = 0;
    std::array<int32_t, 2> Middle() const {
        return {static_cast<int32_t>(sumX / pixels), static_cast<int32_t>(sumY / pixels)};
    }
};

class TownFirstFrameTest : public ShownTownTest {
protected:
    void SetUp() override {
        SetUpShownWorld(false);
        ASSERT_NO_FATAL_FAILURE(OpenView(600));
        view->CDrawable::SetVisible(true);
    }

    // The first town on the plan, entered centred as a new game enters it, and its first frame
    // drawn.
    CTown& EnterTownOnPlan(uint8_t plan) {
        CTown& town = g_World.towns[0];
        town.region = plan;
        town.flags |= TOWN_HANSEATIC;
        town.SetUpBuildings(plan);
        town.SetUpInitialBuildings();
        view->EnterTown(0, true, false, true, true);
        ryn_SetClipRect(0, 0, 800, 600);
        view->Draw(RYN_BACK_BUFFER);
        return town;
    }

    // The church and the market hall as the first frame of the town on the plan shows them.
    void ShowTownOnPlan(uint8_t plan, Shown& church, Shown& marketHall) {
        CTown& town = EnterTownOnPlan(plan);
        std::array<int32_t, 2> churchCell{-1, -1}, hallCell{-1, -1};
        construction::ForEachInChain(town, town.townBuildingsHead, [&](uint16_t, const BuildingEntry& e) {
            const std::array<int32_t, 2> cell{e.x + view->GetOriginCol(), e.y + view->GetOriginRow()};
            if (e.type == kChurch) churchCell = cell;
            if (e.type == kMarketHall) hallCell = cell;
            return true;
        });
        ASSERT_GE(churchCell[0], 0) << "plan " << int(plan) << " has no church";
        ASSERT_GE(hallCell[0], 0) << "plan " << int(plan) << " has no market hall";
        for (int32_t y = view->GetY(); y < view->GetY() + 560; y += 2)
            for (int32_t x = view->GetX(); x < view->GetX() + 600; x += 2) {
                int32_t c, r;
                if (view->PickBuilding(x, y, c, r) != 1) continue;
                view->GetBuildingAnchor(c, r, 1);
                Shown* hit = std::array<int32_t, 2>{c, r} == churchCell ? &church
                             : std::array<int32_t, 2>{c, r} == hallCell ? &marketHall
                                                                        : nullptr;
                if (!hit) continue;
                hit->sumX += x;
                hit->sumY += y;
                ++hit->pixels;
            }
    }

    // The water as the first frame of the town on the plan shows it: the pixels drawn in the
    // water's blue over open-water cells. The frame's own middle is (0, 0).
    Shown WaterOnPlan(uint8_t plan) {
        EnterTownOnPlan(plan);
        Shown water;
        RynLockInfo info{};
        if (!ryn_LockTexture(RYN_BACK_BUFFER, &info) || !info.pixels) return water;
        const int32_t midX = view->GetX() + 300, midY = view->GetY() + 280;
        for (int32_t y = view->GetY(); y < view->GetY() + 560 && y < info.height; y += 2)
            for (int32_t x = view->GetX(); x < view->GetX() + 600 && x < info.width; x += 2) {
                int32_t c, r;
                if (!view->ScreenToTile(x, y, c, r) || view->GroundKind(c, r) != kOpenWater) continue;
                const uint32_t p = info.pixels[size_t(y) * (info.pitch / 4) + size_t(x)];
                if ((p & 255) <= (p >> 16 & 255)) continue; // a ship or a figure over the water
                water.sumX += x - midX;
                water.sumY += y - midY;
                ++water.pixels;
            }
        ryn_UnlockTexture(RYN_BACK_BUFFER);
        return water;
    }
};

TEST_F(TownFirstFrameTest, LuebeckAndKolbergShowTheirChurchAndMarketHallInOtherPlaces) {
    Shown luebeckChurch, luebeckHall, kolbergChurch, kolbergHall;
    ASSERT_NO_FATAL_FAILURE(ShowTownOnPlan(kLuebeckPlan, luebeckChurch, luebeckHall));
    ASSERT_NO_FATAL_FAILURE(ShowTownOnPlan(kKolbergPlan, kolbergChurch, kolbergHall));
    struct Case {
        const char* what;
        const Shown& luebeck;
        const Shown& kolberg;
    };
    const Case cases[] = {{"church", luebeckChurch, kolbergChurch},
                          {"market hall", luebeckHall, kolbergHall}};
    for (const Case& c : cases) {
        ASSERT_GT(c.luebeck.pixels, 0) << "Luebeck's first frame shows no " << c.what;
        ASSERT_GT(c.kolberg.pixels, 0) << "Kolberg's first frame shows no " << c.what;
        const auto a = c.luebeck.Middle(), b = c.kolberg.Middle();
        // Further apart than one tile's width or height: another place, not a shifted sprite.
        EXPECT_TRUE(std::abs(a[0] - b[0]) > 34 || std::abs(a[1] - b[1]) > 17)
            << "the " << c.what << " shows at (" << a[0] << ", " << a[1] << ") in Luebeck and at (" << b[0]
            << ", " << b[1] << ") in Kolberg";
    }
}

TEST_F(TownFirstFrameTest, LuebeckAndHamburgShowTheirWaterOnTheSidesTheirSeasLie) {
    // Luebeck's sea lies to its north-west, Hamburg's to its north-east.
    const Shown luebeck = WaterOnPlan(kLuebeckPlan);
    const Shown hamburg = WaterOnPlan(kHamburgPlan);
    // A tenth of the frame at least: the harbour before the town, not a puddle at its edge.
    constexpr int64_t kFramePixels = 300 * 280;
    ASSERT_GT(luebeck.pixels, kFramePixels / 10) << "Luebeck's first frame shows little water";
    ASSERT_GT(hamburg.pixels, kFramePixels / 10) << "Hamburg's first frame shows little water";
    const auto a = luebeck.Middle(), b = hamburg.Middle();
    EXPECT_LT(a[0], -34) << "Luebeck's water shows around (" << a[0] << ", " << a[1] << ") from the middle";
    EXPECT_GT(b[0], 34) << "Hamburg's water shows around (" << b[0] << ", " << b[1] << ") from the middle";
    // Both harbours lie beyond the town, in the frame's upper part.
    EXPECT_LT(a[1], 0);
    EXPECT_LT(b[1], 0);
}

} // namespace
