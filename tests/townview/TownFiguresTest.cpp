// The townsfolk of the home town over two minutes of frame clock, on the game's own drawn
// figures and town maps: they walk, stay on cells a walker may stand on, the cell chains stay
// in drawing order, and nobody vanishes while on screen. Dummy video driver.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "2DLib/DisplaySetup.h"
#include "2DLib/FrameClock.h"
#include "2DLib/ScreenTestSupport.h"
#include "gamescreen/WindowNotices.h"
#include "townview/Buerger.h"
#include "townview/CreatureAnimation.h"
#include "townview/IsoBuildings.h"
#include "townview/LightningView.h"
#include "townview/TownMap.h"
#include "world/MerchantWorldSupport.h"

namespace {

class TownFiguresTest : public ScreenSystemTest {
protected:
    void SetUp() override {
        ScreenSystemTest::SetUp();
        SetUpMerchantWorld(2);
        g_DisplaySettings.started = 1;
        OpenSingleArchive(KORVADINE_GAME_DIR "/q9arch0_eng.cpr");
        CTown& town = g_World.towns[0];
        town.region = 0;
        town.flags |= TOWN_HANSEATIC;
        town.SetUpBuildings(0);
        town.SetUpInitialBuildings();
        SetViewNotify(&notices);
        ViewRandom().Seed(7);
        g_FrameClock.frameTime = 100000;
        view = new CLightningView();
        g_pLightningView = view;
        view->SetPosition(0, 40, 0);
        view->SetSize(600, 560, 0);
        ASSERT_TRUE(view->LoadScene());
        const uint8_t details[kViewDetailFlags] = {1, 1, 1, 1, 1, 1, 1};
        view->ApplyOptions(details);
        view->CDrawable::SetVisible(true);
        view->EnterTown(0, true, false, true, false);
    }
    void TearDown() override {
        g_pLightningView = nullptr;
        delete view;
        ReleaseIsoTextures();
        ClearClassLooks();
        SetViewNotify(nullptr);
        CloseArchives();
        g_DisplaySettings.started = 0;
        g_FrameClock.frameTime = 0;
        ScreenSystemTest::TearDown();
    }

    // Every chain from head to tail in ascending depth keys, every figure reached by the slot
    // it was linked with.
    void ExpectChainsSorted() {
        for (int32_t r = 0; r < view->GetRows(); ++r)
            for (int32_t c = 0; c < view->GetCols(); ++c) {
                const CreatureCell* cell = view->CreatureCellAt(c, r);
                uint16_t i = cell->first;
                uint8_t slot = cell->link;
                uint32_t previous = 0;
                for (int32_t guard = 0; i != 0; ++guard) {
                    ASSERT_LT(guard, 1000) << "a chain loops at " << c << "," << r;
                    CCreature* f = view->Creatures().Get(i);
                    ASSERT_NE(f, nullptr);
                    const uint32_t key = f->GetDepthKey();
                    EXPECT_GE(key, previous) << "cell " << c << "," << r;
                    previous = key;
                    f = f->GetNextInCell(slot);
                    i = f ? static_cast<uint16_t>(f->index) : 0;
                }
            }
    }

    CWindowNotices notices;
    CLightningView* view = nullptr;
};

TEST_F(TownFiguresTest, EveryFigureClassTheTownSpawnsHasItsAnimationLoaded) {
    // The drawn files give every townsfolk class its variants with the sequences they play.
    const CCreatureVarsList* lists[5] = {&CBuergerArm::s_sets, &CBuergerWohlhabend::s_sets,
                                         &CBuergerReich::s_sets, &CKind::s_sets, &CBettler::s_sets};
    const std::vector<uint32_t> needs[5] = {
        {2, 3, 4, 5}, {2, 3, 4, 5}, {2, 3, 4, 5}, {2, 3, 4, 5, 6}, {2, 3, 5, 7, 8, 14}};
    for (int t = 0; t < 5; ++t) {
        ASSERT_GE(lists[t]->Count(), 2u) << "type " << t;
        for (const CCreatureVars* set : lists[t]->sets) {
            EXPECT_TRUE(set->IsLoaded());
            EXPECT_NE(set->texture, 0u);
            EXPECT_NE(set->overlayTexture, 0u) << "the shadows";
            EXPECT_EQ(set->directions, 8u);
            EXPECT_EQ(set->type, t);
            for (uint32_t number : needs[t]) {
                bool found = false;
                for (const CreatureSequence& s : set->sequences)
                    found = found || s.number == number;
                EXPECT_TRUE(found) << "type " << t << " sequence " << number;
            }
        }
    }
}

TEST_F(TownFiguresTest, TownsfolkWalkTwoMinutesOnEnterableCellsWithChainsSortedAndNobodyVanishingOnScreen) {
    CCreatureArray& a = view->Creatures();
    ASSERT_GT(a.used, 10u);
    std::map<uint16_t, POINT> start;
    for (uint32_t i = 1; i <= a.used; ++i)
        if (CCreature* f = a.Get(i)) {
            POINT p;
            f->GetPosition(p);
            start[static_cast<uint16_t>(i)] = p;
        }
    const size_t initial = start.size();
    int32_t vanished = 0, offCell = 0;
    for (int32_t step = 0; step < 3000; ++step) {
        std::vector<std::pair<uint32_t, CCreature*>> shown;
        for (uint32_t i = 1; i <= a.used; ++i)
            if (CCreature* f = a.Get(i); f && f->IsOnScreen()) shown.emplace_back(i, f);
        g_FrameClock.frameTime += 40;
        a.Update();
        for (auto [i, f] : shown)
            vanished += a.Get(i) != f;
        if (step % 100 == 0) {
            ExpectChainsSorted();
            for (uint32_t i = 1; i <= a.used; ++i) {
                CCreature* f = a.Get(i);
                auto* w = dynamic_cast<CPathCreature*>(f);
                if (!w || w->pathState != 0) continue;
                POINT p;
                f->GetPosition(p);
                int32_t c, r;
                view->ScreenToTile(p.x, p.y, c, r);
                const uint8_t k = view->GroundKind(c, r), up = view->UpperKind(c, r);
                const bool ok =
                    (k == 16 || k == 23 || k == 24 || k == 40) && (up == 0 || up == 48 || up == 49);
                offCell += !ok;
            }
        }
    }
    EXPECT_EQ(vanished, 0);
    EXPECT_EQ(offCell, 0);
    // They moved: most of those still there stand elsewhere.
    int32_t moved = 0, still = 0;
    for (auto [i, p0] : start)
        if (CCreature* f = a.Get(i)) {
            POINT p;
            f->GetPosition(p);
            ++still;
            moved += p.x != p0.x || p.y != p0.y;
        }
    EXPECT_GT(still, static_cast<int32_t>(initial) / 2);
    EXPECT_GT(moved, still * 2 / 3);
}

} // namespace
