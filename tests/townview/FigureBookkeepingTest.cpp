// What the town view keeps of its figures: a figure that leaves the creature array is gone from
// every list and every cell chain, a figure link is chained once in one cell, and a chain that
// loops anyway is drawn in bounded steps, reported and cut. Dummy video driver.
#include <gtest/gtest.h>

#include <algorithm>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "support/CellChains.h"
#include "support/ShownTown.h"
#include "townview/TownPopulation.h"

namespace {

class FigureBookkeepingTest : public ShownTownTest {
protected:
    void SetUp() override { ShowFirstTown(); }

    size_t CountLive(uint8_t type) {
        size_t n = 0;
        for (uint32_t i = 1; i <= view->Creatures().used; ++i)
            if (CCreature* f = view->Creatures().Get(i)) n += f->GetType() == type;
        return n;
    }

    // A figure of the type that stands in a cell chain, or none.
    CCreature* Chained(uint8_t type) {
        for (uint32_t i = 1; i <= view->Creatures().used; ++i)
            if (CCreature* f = view->Creatures().Get(i))
                if (f->GetType() == type && !f->chainedIn.empty() && f->chainedIn[0] >= 0) return f;
        return nullptr;
    }

    // Population steps and figure steps for `ms` of frame clock.
    void Step(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 40) {
            g_FrameClock.frameTime += 40;
            g_FrameClock.frameTotal += 40;
            view->Creatures().Update();
            view->PopulationStep();
        }
    }
};

TEST_F(FigureBookkeepingTest, FiguresRemovedOrFinishedAreForgottenInEveryListOfTheView) {
    CCreatureArray& a = view->Creatures();
    // Taken out by whoever: a child, a citizen of the walker lists, a bird.
    const size_t children = view->CountChildren();
    ASSERT_GT(children, 1u);
    ASSERT_EQ(CountLive(3), children);
    CCreature* child = Chained(3);
    ASSERT_NE(child, nullptr);
    a.Remove(static_cast<uint32_t>(child->index));
    EXPECT_EQ(view->CountChildren(), children - 1);
    CLightningView::PathWalkerList& poor = view->PathWalkers(1);
    ASSERT_GT(poor.start, 0);
    CCreature* walker = poor.walkers[0];
    const uint16_t inTown = poor.start;
    a.Remove(static_cast<uint32_t>(walker->index));
    EXPECT_EQ(std::count(poor.walkers.begin(), poor.walkers.end(), walker), 0);
    EXPECT_EQ(poor.start, inTown - 1);
    EXPECT_EQ(size_t(poor.start) + poor.onPath + poor.queued, poor.walkers.size());
    ASSERT_FALSE(view->AmbientBirds().empty());
    CCreature* bird = view->AmbientBirds()[0];
    const size_t birds = view->AmbientBirds().size();
    a.Remove(static_cast<uint32_t>(bird->index));
    EXPECT_EQ(view->AmbientBirds().size(), birds - 1);
    EXPECT_EQ(BrokenCellChain(*view), "");

    // Finished: without the ambient details the townsfolk in other looks than the first finish
    // at their next step; the lists keep those left, and later steps find no finished figure.
    uint8_t plain[kViewDetailFlags] = {1, 1, 1, 1, 1, 0, 1};
    view->ApplyOptions(plain);
    Step(200);
    EXPECT_LT(CountLive(3), children - 1);
    EXPECT_EQ(view->CountChildren(), CountLive(3));
    for (int32_t k = 0; k < kCitizenKinds; ++k) {
        const CLightningView::PathWalkerList& l = view->PathWalkers(k);
        EXPECT_EQ(size_t(l.start) + l.onPath + l.queued, l.walkers.size());
        for (CCreature* f : l.walkers)
            EXPECT_EQ(a.Get(static_cast<uint32_t>(f->index)), f) << "kind " << k;
    }
    // The town shrinks: the steps send surplus children and walkers away, out of sight.
    CTown& town = g_World.towns[0];
    for (int32_t& c : town.classes)
        c /= 4;
    Step(60000);
    EXPECT_EQ(view->CountChildren(), CountLive(3));
    EXPECT_EQ(BrokenCellChain(*view), "");
}

TEST_F(FigureBookkeepingTest, AFigureLinkIsChainedInOneCellOnceAndLeavesItsChainWithTheFigure) {
    CCreature* f = Chained(0);
    ASSERT_NE(f, nullptr);
    const int32_t cols = view->GetCols();
    const int32_t was = f->chainedIn[0];
    const int32_t c = was % cols + (was % cols + 3 < cols ? 3 : -3), r = was / cols;
    const uint16_t index = static_cast<uint16_t>(f->index);
    // Linked elsewhere without being unlinked first, then twice in the same cell.
    view->AddCreatureToCell(c, r, index, 0);
    view->AddCreatureToCell(c, r, index, 0);
    EXPECT_EQ(f->chainedIn[0], r * cols + c);
    EXPECT_EQ(BrokenCellChain(*view), "");
    auto count = [&](int32_t column, int32_t row) {
        int32_t n = 0;
        const CreatureCell* cell = view->CreatureCellAt(column, row);
        uint16_t i = cell->first;
        uint8_t slot = cell->link;
        for (uint32_t steps = 0; i != 0 && steps < kMaxChainSteps; ++steps) {
            CCreature* g = view->Creatures().Get(i);
            n += i == index;
            const CellLink l = g->links[slot];
            i = l.next;
            slot = l.slot;
        }
        return n;
    };
    EXPECT_EQ(count(c, r), 1);
    EXPECT_EQ(count(was % cols, was / cols), 0);
    // Removed while chained, its slot taken by a newcomer: no chain goes through the slot.
    view->Creatures().Remove(index);
    EXPECT_EQ(count(c, r), 0);
    int32_t x, y;
    view->TileToScreen(c, r, x, y);
    CCreature* fresh = view->SpawnCreature(x << 16, y << 16, 3, 0, 32, index);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(BrokenCellChain(*view), "");
}

TEST_F(FigureBookkeepingTest, ALoopingChainIsDrawnInBoundedStepsReportedAndCut) {
    // A figure on screen whose link is made to point back at itself.
    CCreature* f = nullptr;
    for (uint32_t i = 1; i <= view->Creatures().used && !f; ++i)
        if (CCreature* g = view->Creatures().Get(i))
            if (!g->chainedIn.empty() && g->chainedIn[0] >= 0 && g->IsOnScreen() && g->links.size() == 1)
                f = g;
    ASSERT_NE(f, nullptr);
    f->links[0] = CellLink{static_cast<uint16_t>(f->index), 0, 0};
    const uint32_t cut = CutChainCount();
    view->Redraw(true);
    view->Draw(RYN_BACK_BUFFER);
    EXPECT_GT(CutChainCount(), cut);
    EXPECT_EQ(f->links[0].next, 0);
    EXPECT_EQ(BrokenCellChain(*view), "");
}

} // namespace
