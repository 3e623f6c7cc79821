// What the shown town lets be heard of its buildings, on the game's own data and sound lists:
// the market hall's stalls move, yet it never asks for a building sound (its type's list is the
// fires'). Dummy video and audio drivers.
#include <gtest/gtest.h>

#include "app/SoundSystem.h"
#include "support/ShownTown.h"
#include "townview/IsoBuildings.h"
#include "townview/LightningView.h"

namespace {

class ShownTownSoundsTest : public ShownTownTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(ShowFirstTown(true)); }
};

TEST_F(ShownTownSoundsTest, TheMarketHallMovesButIsNeverHeard) {
    int32_t c = 0, r = 0;
    ASSERT_TRUE(view->FindBuildingCell(CMarketHall::kType, c, r));
    view->CenterOnTile(c, r);
    int32_t ac = c, ar = r;
    view->GetBuildingAnchor(ac, ar, 1);
    const IsoCell* cell = view->Cell(1, ac, ar);
    const auto* hall = cell ? dynamic_cast<const CMarketHall*>(view->GetObject(cell->let)) : nullptr;
    ASSERT_TRUE(hall);
    ASSERT_TRUE(hall->IsAnimating());
    ASSERT_GT(g_pSoundSystem->GetSoundListSize(view->SoundSettings().listBase), 0)
        << "the list of type 0 holds the fire";
    for (int i = 0; i < 40; ++i) {
        g_FrameClock.frameTotal += 50;
        g_FrameClock.frameTime += 50;
        view->Update();
        for (int32_t k = 0; k < kBuildingChannels; ++k) {
            const ViewSoundRecord& rec = view->GetSoundRecord(k);
            EXPECT_FALSE((rec.inUse || rec.sample) && rec.id == 0) << "frame " << i << " channel " << k;
        }
    }
}

} // namespace
