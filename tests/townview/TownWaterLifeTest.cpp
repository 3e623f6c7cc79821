// The water of the shown town on the game's own data: waves break only on open water, more of
// them the stronger the wind and none without the ambient life; a frozen harbour gets its ice
// floes once a freeze, fading in, and they melt at the thaw. Dummy video driver.
#include <gtest/gtest.h>

#include <vector>

#include "2DLib/FrameClock.h"
#include "support/ShownTown.h"
#include "townview/Creature.h"
#include "townview/CreatureArray.h"
#include "townview/Fahne.h"
#include "townview/LightningView.h"
#include "townview/SingleAnim.h"
#include "townview/TownPopulation.h"
#include "world/World.h"

namespace {

class TownWaterLifeTest : public ShownTownTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(ShowFirstTown()); }

    // The single-shot figures of a kind in the scene.
    std::vector<CSingleAnim*> Effects(uint8_t kind) {
        std::vector<CSingleAnim*> out;
        CCreatureArray& a = view->Creatures();
        for (uint32_t i = 1; i <= a.used; ++i)
            if (auto* e = dynamic_cast<CSingleAnim*>(a.Get(static_cast<uint16_t>(i))); e && e->Kind() == kind)
                out.push_back(e);
        return out;
    }

    // Whether the figure's point lies on an open-water cell.
    bool OnWater(const CSingleAnim& e) {
        int32_t c, r;
        return view->ScreenToTile(e.IntX(), e.IntY(), c, r) && view->GroundKind(c, r) == 14;
    }

    // The waves made in `ms` of calls every 20 ms in a wind of `strength` (none removed).
    size_t WavesIn(uint8_t strength, uint32_t ms) {
        SetFigureWind(0, strength);
        const size_t before = Effects(80).size();
        uint32_t now = g_FrameClock.frameTotal;
        for (uint32_t t = 0; t < ms; t += 20)
            view->SpawnWaves(now += 20);
        g_FrameClock.frameTotal = now;
        return Effects(80).size() - before;
    }
};

TEST_F(TownWaterLifeTest, WavesBreakOnOpenWaterTheMoreTheStrongerTheWind) {
    ASSERT_TRUE(view->GetOptions()[5]);
    const size_t calm = WavesIn(0, 4000);
    const size_t windy = WavesIn(10, 4000);
    EXPECT_GT(calm, 0u);
    EXPECT_GT(windy, calm * 2) << "calm " << calm << ", windy " << windy;
    for (const CSingleAnim* w : Effects(80)) {
        EXPECT_TRUE(OnWater(*w));
        EXPECT_GE(w->alpha, 64);
        EXPECT_LT(w->alpha, 128);
    }
    // A gale still lets the frame end.
    EXPECT_GT(WavesIn(255, 200), 0u);
    // Without the ambient life the sea lies still.
    const uint8_t plain[kViewDetailFlags] = {1, 1, 1, 1, 1, 0, 1};
    view->ApplyOptions(plain);
    EXPECT_EQ(WavesIn(10, 1000), 0u);
}

TEST_F(TownWaterLifeTest, AFrozenHarbourGetsItsFloesOnceAFreezeAndTheyMeltAtTheThaw) {
    CTown& town = g_World.towns[0];
    view->PlaceIceFloes();
    EXPECT_TRUE(Effects(199).empty()) << "open water, no ice";
    town.flags |= kCrisisFrozen;
    view->PlaceIceFloes();
    EXPECT_TRUE(view->IceFloesPlaced());
    const std::vector<CSingleAnim*> floes = Effects(199);
    ASSERT_GT(floes.size(), 5u);
    for (const CSingleAnim* f : floes) {
        EXPECT_TRUE(OnWater(*f));
        EXPECT_GT(f->fadeRate, 0) << "fading in";
        EXPECT_EQ(f->alpha, 1);
    }
    // Placed once a freeze.
    view->PlaceIceFloes();
    EXPECT_EQ(Effects(199).size(), floes.size());
    // The thaw: once faded in they melt away by themselves, and the next freeze brings new ones.
    town.flags &= ~kCrisisFrozen;
    for (int i = 0; i < 60; ++i) {
        g_FrameClock.frameTotal += 50;
        g_FrameClock.frameTime += 50;
        view->Update();
    }
    EXPECT_FALSE(view->IceFloesPlaced());
    for (const CSingleAnim* f : Effects(199))
        EXPECT_LT(f->fadeRate, 0);
    town.flags |= kCrisisFrozen;
    view->PlaceIceFloes();
    EXPECT_GT(Effects(199).size(), floes.size());
    town.flags &= ~kCrisisFrozen;
}

TEST_F(TownWaterLifeTest, AsManyFishSwimAsThePlaceFeedsHeadingDiagonally) {
    auto fish = [&] {
        std::vector<CCreature*> out;
        CCreatureArray& a = view->Creatures();
        for (uint32_t i = 1; i <= a.used; ++i)
            if (CCreature* f = a.Get(static_cast<uint16_t>(i)); f && f->GetType() == 27) out.push_back(f);
        return out;
    };
    // Tried one cell at a time until no more are fed, with none there at the start.
    auto fed = [&] {
        for (CCreature* f : fish())
            view->Creatures().Remove(static_cast<uint32_t>(f->index));
        for (int32_t i = 0; i < 4000; ++i)
            view->SpawnFish();
        return fish().size();
    };
    CTown& town = g_World.towns[0];
    const struct {
        int32_t population;
        size_t limit;
    } towns[] = {{400, 5}, {500, 5}, {800, 10}, {1000, 10}, {1001, 15}, {90000, 15}};
    for (const auto& t : towns) {
        town.population = t.population;
        EXPECT_EQ(fed(), t.limit) << t.population;
    }
    for (const CCreature* f : fish())
        EXPECT_EQ(f->direction % 64, 32) << int(f->direction);
    // Without the ambient life none come; at sea forty swim.
    uint8_t details[kViewDetailFlags] = {1, 1, 1, 1, 1, 0, 1};
    view->ApplyOptions(details);
    EXPECT_EQ(fed(), 0u);
    details[5] = 1;
    view->ApplyOptions(details);
    view->EnterOpenSeaBattle(1600, 1200);
    EXPECT_EQ(fed(), 40u);
}

} // namespace
