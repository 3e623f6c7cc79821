// The shown town's falling weather and its animals on the game's own data: snow and rain come
// in one particle at a time on their schedule, into what a scroll uncovers and back into the
// pool when they fall out of sight; ten town animals and twenty forest animals keep to their
// side of the wall. Dummy video driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "2DLib/FrameClock.h"
#include "support/ShownTown.h"
#include "townview/Creature.h"
#include "townview/CreatureArray.h"
#include "townview/LightningView.h"
#include "townview/SchneeFlocke.h"
#include "townview/Stadttier.h"
#include "townview/TownAtmosphere.h"

namespace {

class TownWeatherTest : public ShownTownTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(ShowFirstTown()); }

    // A pool of `n` of the weather's particles, none placed.
    void FreshPool(uint8_t weather, int32_t n) {
        view->ShowWeather(weather, 0);
        view->SetWeatherParticles(0, 1);
        view->SetWeatherParticles(n, 1);
    }

    // A frame step of the spawning that does not reach the next spawn time.
    void StepBeforeSpawnTime() { view->SpawnWeatherStep(view->NextWeatherSpawn() - 1); }

    RECT Sprite(CCreature* f) const {
        POINT p;
        f->GetPosition(p);
        const CreatureFrame* fr = f->GetFrame(0);
        const int32_t l = p.x + fr->dx + view->FigureOffsetX(), t = p.y + fr->dy + view->FigureOffsetY();
        return RECT{l, t, l + fr->w, t + fr->h};
    }

    static bool Inside(const RECT& r, const RECT& v) {
        return r.left >= v.left && r.top >= v.top && r.right <= v.right && r.bottom <= v.bottom;
    }

    // The fall speed and the drift a particle took from its placing.
    static std::pair<int32_t, int32_t> SpeedAndDrift(CCreature* f) {
        if (auto* s = dynamic_cast<CSchneeFlocke*>(f)) return {s->vy, s->vx};
        auto* r = static_cast<CRegenTropfen*>(f);
        return {r->dy >> 8, r->dx >> 8};
    }
};

TEST_F(TownWeatherTest, SnowAndRainComeOnTheirScheduleWithinTheViewAtTheirSpeeds) {
    const struct Case {
        uint8_t weather;
        int32_t asked, count;
        uint8_t type;
        uint32_t interval;
        int32_t perSpawn, driftLow, driftHigh;
    } cases[] = {
        {kWeatherSnow, 50, 50, 29, 180, 1, -30, 29},
        {kWeatherSnow, 80, 50, 29, 180, 1, -30, 29},
        {kWeatherSnow, 12, 12, 29, 750, 1, -30, 29},
        {kWeatherRain, 50, 50, 33, 50, 3, -15, -6},
        {kWeatherRain, 7, 7, 33, 357, 3, -15, -6},
        {kWeatherRain | kWeatherSnow, 50, 50, 29, 180, 1, -30, 29},
    };
    const RECT v = view->GetVisibleScreenRect();
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.weather) << " asked " << k.asked);
        FreshPool(k.weather, k.asked);
        EXPECT_EQ(view->GetWeatherParticleCount(), k.count);
        EXPECT_EQ(view->WeatherInterval(), k.interval);
        ASSERT_EQ(view->WeatherParticles().size(), size_t(k.count));
        for (CCreature* f : view->WeatherParticles())
            EXPECT_EQ(f->GetType(), k.type);
        EXPECT_EQ(view->WeatherPlaced(), 0) << "nothing falls before the schedule places it";
        // At the spawn time: one flake on the top line; a drop there, one anywhere and one in the
        // lower right quarter.
        const uint32_t now = view->NextWeatherSpawn();
        view->SpawnWeatherStep(now);
        ASSERT_EQ(view->WeatherPlaced(), k.perSpawn);
        EXPECT_GE(view->NextWeatherSpawn(), now + k.interval * 3 / 4);
        EXPECT_LT(view->NextWeatherSpawn(), now + k.interval * 3 / 4 + k.interval / 2);
        const auto& pool = view->WeatherParticles();
        EXPECT_EQ(Sprite(pool[0]).top, v.top) << "it enters at the top";
        if (k.perSpawn == 3) {
            POINT p;
            pool[2]->GetPosition(p);
            EXPECT_GE(p.x + view->FigureOffsetX(), (v.left + v.right) / 2);
            EXPECT_GE(p.y + view->FigureOffsetY(), (v.top + v.bottom) / 2);
        }
        // Before the next time nothing more comes; over many spawn times never more than the count.
        view->SpawnWeatherStep(view->NextWeatherSpawn() - 1);
        EXPECT_EQ(view->WeatherPlaced(), k.perSpawn);
        EXPECT_EQ(view->WeatherTarget(), k.perSpawn) << "without a scroll the target is what is placed";
        for (int i = 0; i < 60; ++i)
            view->SpawnWeatherStep(view->NextWeatherSpawn());
        EXPECT_EQ(view->WeatherPlaced(), k.count);
        int32_t slowest = 255, fastest = -1, left = 255, right = -255;
        for (int32_t i = 0; i < view->WeatherPlaced(); ++i) {
            CCreature* f = pool[static_cast<size_t>(i)];
            EXPECT_NE(f->index, 0);
            EXPECT_EQ(view->Creatures().Get(static_cast<uint16_t>(f->index)), f);
            EXPECT_TRUE(Inside(Sprite(f), v)) << i;
            const auto [speed, drift] = SpeedAndDrift(f);
            slowest = std::min(slowest, speed), fastest = std::max(fastest, speed);
            left = std::min(left, drift), right = std::max(right, drift);
        }
        EXPECT_GE(slowest, 41);
        EXPECT_LE(fastest, 60);
        EXPECT_GE(left, k.driftLow);
        EXPECT_LE(right, k.driftHigh);
        if (k.count == 50) {
            // Fifty draws spread over the whole range.
            EXPECT_LE(slowest, 44);
            EXPECT_GE(fastest, 57);
            EXPECT_LE(left, k.driftLow + (k.driftHigh - k.driftLow) / 5);
            EXPECT_GE(right, k.driftHigh - (k.driftHigh - k.driftLow) / 5);
        }
    }
    // Rain turning to snow: the drops are replaced by flakes as they are placed.
    FreshPool(kWeatherRain, 50);
    view->ShowWeather(kWeatherSnow, 0);
    view->SpawnWeatherInRect(v, 5);
    ASSERT_EQ(view->WeatherParticles().size(), 50u);
    for (size_t i = 0; i < 50; ++i)
        EXPECT_EQ(view->WeatherParticles()[i]->GetType(), i < 5 ? 29 : 33) << i;
    // No particles: no pause between spawns and nothing placed.
    FreshPool(kWeatherRain, 0);
    EXPECT_EQ(view->WeatherInterval(), 0u);
    view->SpawnWeatherStep(view->NextWeatherSpawn());
    EXPECT_EQ(view->WeatherPlaced(), 0);
}

TEST_F(TownWeatherTest, AScrollFillsTheUncoveredStripsInProportionToTheirAreas) {
    const struct Case {
        int32_t columns, rows;
    } cases[] = {{5, 0}, {0, 10}, {-4, -8}, {5, 10}, {-3, 12}, {40, 0}};
    const RECT v = view->GetVisibleScreenRect();
    const int32_t w = v.right - v.left, h = v.bottom - v.top;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.columns << "," << k.rows);
        view->CenterOnTile(view->GetCols() / 2, view->GetRows() / 2);
        StepBeforeSpawnTime();
        FreshPool(kWeatherSnow, 50);
        view->SpawnWeatherInRect(v, 30);
        StepBeforeSpawnTime();
        ASSERT_EQ(view->WeatherPlaced(), 30);
        ASSERT_EQ(view->WeatherTarget(), 30);
        const int32_t x0 = view->GetSceneOriginX(), y0 = view->GetSceneOriginY();
        ASSERT_TRUE(view->ScrollTo(view->GetScrollCol() + k.columns, view->GetScrollRow() + k.rows));
        const int32_t mx = view->GetSceneOriginX() - x0, my = view->GetSceneOriginY() - y0;
        StepBeforeSpawnTime();
        // At least a fifth of what is placed comes in at once.
        ASSERT_EQ(view->WeatherPlaced(), 36);
        EXPECT_EQ(view->WeatherTarget(), 30) << "a scrolled frame keeps its target";
        if (std::abs(mx) >= w || std::abs(my) >= h) continue;
        // Each new one where the scroll uncovered the scene, a flake's size in at most.
        int32_t across = 0, side = 0;
        for (size_t i = 30; i < 36; ++i) {
            POINT p;
            view->WeatherParticles()[i]->GetPosition(p);
            const int32_t sx = p.x + view->FigureOffsetX(), sy = p.y + view->FigureOffsetY();
            const bool inAcross = my > 0 ? sy >= v.bottom - my - 8 : my < 0 && sy < v.top - my + 8;
            const bool inSide = mx > 0 ? sx >= v.right - mx - 8 : mx < 0 && sx < v.left - mx + 8;
            EXPECT_TRUE(inAcross || inSide) << sx << "," << sy;
            across += inAcross && !inSide;
            side += inSide && !inAcross;
        }
        if (mx == 0) {
            EXPECT_EQ(side, 0);
        }
        if (my == 0) {
            EXPECT_EQ(across, 0);
        }
        // Both strips share the six by their areas.
        if (mx != 0 && my != 0) {
            const int64_t a = int64_t(w) * std::abs(my), b = int64_t(std::abs(mx)) * (h - std::abs(my));
            EXPECT_LE(across, 6 * a / (a + b) + 1);
            EXPECT_LE(side, 6 - 6 * a / (a + b) + 1);
            EXPECT_GT(across + side, 0);
        }
    }
}

TEST_F(TownWeatherTest, AFinishedParticleGoesBackToThePoolAndOneBeyondTheTargetIsLetGo) {
    const RECT v = view->GetVisibleScreenRect();
    FreshPool(kWeatherRain, 50);
    view->SpawnWeatherInRect(v, 40);
    StepBeforeSpawnTime();
    ASSERT_EQ(view->WeatherTarget(), 40);
    const auto& pool = view->WeatherParticles();
    CCreature* gone = pool[3];
    const int16_t slot = gone->index;
    view->OnCreatureFinished(gone);
    EXPECT_EQ(view->WeatherPlaced(), 39);
    EXPECT_EQ(pool.size(), 50u) << "kept for the next placing";
    EXPECT_EQ(pool[39], gone) << "behind the placed ones";
    EXPECT_EQ(gone->index, 0);
    EXPECT_NE(view->Creatures().Get(static_cast<uint16_t>(slot)), gone);
    EXPECT_EQ(CountOfType(33), 39u);
    // A scroll brings what the target still wants, at least a fifth of what is placed.
    ASSERT_TRUE(view->ScrollTo(view->GetScrollCol() + 3, view->GetScrollRow()));
    StepBeforeSpawnTime();
    ASSERT_EQ(view->WeatherPlaced(), 39 + 7);
    // More placed than the target: the finished one is deleted.
    view->OnCreatureFinished(pool[0]);
    EXPECT_EQ(view->WeatherPlaced(), 45);
    EXPECT_EQ(pool.size(), 49u);
    StepBeforeSpawnTime();
    EXPECT_EQ(view->WeatherTarget(), 45);
    view->OnCreatureFinished(pool[0]);
    EXPECT_EQ(pool.size(), 49u);
    // A scroll with a target above what is placed brings the difference.
    ASSERT_TRUE(view->ScrollTo(view->GetScrollCol(), view->GetScrollRow() + 4));
    for (int i = 0; i < 12; ++i)
        view->OnCreatureFinished(pool[0]);
    ASSERT_EQ(view->WeatherPlaced(), 32);
    StepBeforeSpawnTime();
    EXPECT_EQ(view->WeatherPlaced(), 45);
    // Trimming to ten deletes the rest, placed ones first taken out of the array.
    view->SetWeatherParticles(10, 1);
    EXPECT_EQ(pool.size(), 10u);
    EXPECT_EQ(view->WeatherPlaced(), 10);
    EXPECT_EQ(view->WeatherTarget(), 10);
    EXPECT_EQ(CountOfType(33), 10u);
    // Clear weather takes none away at once and places no more.
    view->SetWeatherParticles(0, 0);
    EXPECT_EQ(view->WeatherInterval(), 0u);
    view->SpawnWeatherStep(view->NextWeatherSpawn());
    EXPECT_EQ(view->WeatherPlaced(), 10);
    EXPECT_EQ(CountOfType(33), 10u);
}

TEST_F(TownWeatherTest, TownAnimalsStayInsideTheWallsForestAnimalsOutsideAndTheyComeAndGoWithTheOption) {
    const auto& lists = view->GetSpawnLists();
    ASSERT_FALSE(lists[0].empty());
    ASSERT_FALSE(lists[1].empty());
    ASSERT_FALSE(lists[2].empty()) << "the town's spawn file gives the juggler's stand";
    // The town's points are street cells inside the walls, free to stand on.
    for (size_t k : {size_t(1), size_t(2)})
        for (const auto& p : lists[k]) {
            EXPECT_TRUE(view->IsWalkableMark(p[0], p[1])) << k << ": " << p[0] << "," << p[1];
            EXPECT_EQ(view->UpperKind(p[0], p[1]), 0) << k << ": " << p[0] << "," << p[1];
            EXPECT_EQ(view->GroundKind(p[0], p[1]), 16) << k << ": " << p[0] << "," << p[1];
        }
    const auto& town = view->TownAnimals();
    const auto& forest = view->ForestAnimals();
    ASSERT_EQ(town.size(), 10u);
    ASSERT_EQ(forest.size(), 20u);
    auto inside = [&](CCreature* f) {
        int32_t c, r;
        EXPECT_TRUE(view->ScreenToTile(f->IntX(), f->IntY(), c, r));
        return view->IsWalkableMark(c, r);
    };
    for (CCreature* f : town) {
        EXPECT_EQ(f->GetType(), 17);
        EXPECT_TRUE(inside(f));
    }
    for (CCreature* f : forest) {
        EXPECT_EQ(f->GetType(), 16);
        EXPECT_FALSE(inside(f));
    }
    // The juggler stands at the stand; the streets' upkeep adds no animals and no second
    // performer.
    int32_t jx, jy;
    view->TileToScreen(lists[2][0][0], lists[2][0][1], jx, jy);
    for (int i = 0; i < 3; ++i)
        view->SpawnInitialTownsfolk();
    EXPECT_EQ(CountOfType(17), 10u);
    EXPECT_EQ(CountOfType(16), 20u);
    EXPECT_EQ(CountOfType(5), 1u);
    ASSERT_EQ(CountOfType(6), 1u);
    CCreatureArray& a = view->Creatures();
    for (uint32_t i = 1; i <= a.used; ++i)
        if (CCreature* f = a.Get(static_cast<uint16_t>(i)); f && f->GetType() == 6) {
            EXPECT_EQ(f->IntX(), jx);
            EXPECT_EQ(f->IntY(), jy);
        }
    // One that leaves is replaced by one of its kind on its side of the wall.
    CCreature* dog = town[4];
    view->OnCreatureFinished(dog);
    ASSERT_EQ(town.size(), 10u);
    EXPECT_EQ(town[4]->GetType(), 17);
    EXPECT_TRUE(inside(town[4]));
    // A forest animal comes back as the same beast, whichever it was.
    std::set<uint8_t> beasts;
    for (size_t i = 0; i < forest.size(); ++i) {
        const uint8_t variant = static_cast<CAnimal*>(forest[i])->variant;
        beasts.insert(variant);
        view->OnCreatureFinished(forest[i]);
        ASSERT_EQ(forest.size(), 20u);
        EXPECT_FALSE(inside(forest[i]));
        EXPECT_EQ(static_cast<CAnimal*>(forest[i])->variant, variant) << i;
    }
    EXPECT_GT(beasts.size(), 1u) << "the forest has more than one kind of beast";
    // Switched off, birds and animals leave the scene; switched on they come back.
    uint8_t details[kViewDetailFlags] = {1, 1, 1, 1, 1, 0, 1};
    view->ApplyOptions(details);
    EXPECT_TRUE(town.empty());
    EXPECT_TRUE(forest.empty());
    EXPECT_TRUE(view->AmbientBirds().empty());
    EXPECT_EQ(CountOfType(15) + CountOfType(16) + CountOfType(17), 0u);
    details[5] = 1;
    view->ApplyOptions(details);
    EXPECT_EQ(town.size(), 10u);
    EXPECT_EQ(forest.size(), 20u);
    EXPECT_EQ(view->AmbientBirds().size(), 20u);
    // Without the third list there are none at all.
    CLightningView::SpawnLists fewer = lists;
    fewer[2].clear();
    view->SetSpawnLists(fewer);
    view->SpawnTownAnimals();
    EXPECT_TRUE(town.empty());
    EXPECT_TRUE(forest.empty());
    EXPECT_EQ(CountOfType(16) + CountOfType(17), 0u);
}

} // namespace
