// The prince's army in the town view, on the game's own drawn figures and town map: a siege
// entering the shown town pitches the camp and sends the swordsmen, who walk the army's
// distance map towards its goal; the scene goes with the siege and with the town.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "2DLib/DisplaySetup.h"
#include "2DLib/FrameClock.h"
#include "2DLib/ScreenTestSupport.h"
#include "fleet/PrinceRelations.h"
#include "fleet/Siege.h"
#include "gamescreen/WindowNotices.h"
#include "townview/CreatureAnimation.h"
#include "townview/IsoBuildings.h"
#include "townview/LightningView.h"
#include "townview/SiegeSoldier.h"
#include "world/MerchantWorldSupport.h"

namespace {

class SiegeSceneTest : public ScreenSystemTest {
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
        if (!g_World.princeRelations)
            g_World.princeRelations = std::make_unique<CPrinceRelations[]>(g_World.townCount);
        SetViewNotify(&notices);
        ViewRandom().Seed(11);
        g_FrameClock.frameTime = 100000;
        view = new CLightningView();
        g_pLightningView = view;
        view->SetPosition(0, 40, 0);
        view->SetSize(800, 560, 0);
        ASSERT_TRUE(view->LoadScene());
        const uint8_t details[kViewDetailFlags] = {1, 1, 1, 1, 1, 1, 1};
        view->ApplyOptions(details);
        view->CDrawable::SetVisible(true);
        view->EnterTown(0, true, false, true, false);
        ASSERT_GT(view->GetCols(), 0);
    }
    void TearDown() override {
        g_pLightningView = nullptr;
        delete view;
        if (g_World.princeRelations) g_World.princeRelations[0].siege.reset();
        ReleaseIsoTextures();
        ClearClassLooks();
        SetViewNotify(nullptr);
        CloseArchives();
        g_DisplaySettings.started = 0;
        g_FrameClock.frameTime = 0;
        ScreenSystemTest::TearDown();
    }

    // An army of `swordsmen` units lying before the town, its assault point on a street cell
    // inside the wall near the town's centre; the siege then enters the shown town.
    CFuerst& PrepareSiege(uint32_t swordsmen) {
        CPrinceRelations& pr = g_World.princeRelations[0];
        pr.town = 0;
        pr.siege = std::make_unique<CFuerst>();
        CFuerst& s = *pr.siege;
        s.town = 0;
        s.attackers[SIEGE_SWORDSMEN] = UnitValue(swordsmen);
        s.campCount = 3;
        const int32_t ox = view->GetOriginCol(), oy = view->GetOriginRow();
        int32_t best = INT32_MAX;
        for (int32_t r = oy; r < view->GetRows(); ++r)
            for (int32_t c = ox; c < view->GetCols(); ++c) {
                if (view->GroundKind(c, r) != 16 || view->UpperKind(c, r) != 0 || !view->IsWalkableMark(c, r))
                    continue;
                const int32_t d = std::abs(c - view->GetCols() / 2) * 2 + std::abs(r - view->GetRows() / 2);
                if (d < best) best = d, s.assaultCol = uint16_t(c - ox), s.assaultRow = uint16_t(r - oy);
            }
        EXPECT_NE(s.assaultCol, SIEGE_NO_CELL);
        notices.SiegeEntersView(0);
        return s;
    }

    uint16_t DistanceOf(CFuerst& s, const CSchwertkaempfer& f) {
        return s.GetDistance(uint16_t(f.col), uint16_t(f.row));
    }

    CWindowNotices notices;
    CLightningView* view = nullptr;
};

TEST_F(SiegeSceneTest, SwordsmenAndTentsAreDrawnFiguresOfTheirOwn) {
    ASSERT_GE(CSchwertkaempfer::s_sets.Count(), 1u);
    ASSERT_GE(CSiegeTent::s_sets.Count(), 1u);
    for (const CCreatureVars* set : CSchwertkaempfer::s_sets.sets) {
        EXPECT_TRUE(set->IsLoaded());
        EXPECT_EQ(set->directions, 8u);
        EXPECT_NE(set->overlayTexture, 0u) << "the shadows";
    }
}

TEST_F(SiegeSceneTest, EnteringSiegeShowsCampAndSwordsmenWhoMarchOnTheAssaultPoint) {
    CFuerst& s = PrepareSiege(12);
    CSiegeScene& scene = view->Siege();
    ASSERT_TRUE(scene.IsShown());
    EXPECT_TRUE(s.mapValid);
    // The map is flooded from the assault point (value 2 at the goal).
    EXPECT_EQ(s.CellValue(uint16_t(s.assaultCol + view->GetOriginCol()), uint16_t(s.assaultRow + view->GetOriginRow())),
              2u);
    EXPECT_GE(scene.Tents().size(), 1u);
    EXPECT_LE(scene.Tents().size(), 3u);
    ASSERT_EQ(scene.Soldiers().size(), 12u);
    EXPECT_EQ(s.figuresShown[SIEGE_SWORDSMEN], 12u);

    std::map<CCreature*, uint16_t> start;
    uint32_t startSum = 0;
    for (CCreature* f : scene.Soldiers()) {
        auto* w = dynamic_cast<CSchwertkaempfer*>(f);
        ASSERT_NE(w, nullptr);
        start[f] = DistanceOf(s, *w);
        ASSERT_NE(start[f], 0u);
        ASSERT_LT(start[f], 0x7FFFu) << "placed on a blocked cell";
        startSum += start[f];
    }
    for (int32_t step = 0; step < 3000; ++step) {
        g_FrameClock.frameTime += 40;
        view->Creatures().Update();
        view->Siege().Step();
    }
    ASSERT_EQ(scene.Soldiers().size(), 12u) << "nobody vanished";
    uint32_t endSum = 0;
    std::set<std::pair<int32_t, int32_t>> cells;
    for (CCreature* f : scene.Soldiers()) {
        auto* w = dynamic_cast<CSchwertkaempfer*>(f);
        const uint16_t d = DistanceOf(s, *w);
        EXPECT_LE(d, start[f]) << "a swordsman walked away from the goal";
        EXPECT_TRUE(cells.insert({w->col, w->row}).second) << "two swordsmen share a cell";
        endSum += d;
    }
    EXPECT_LT(endSum, startSum / 2) << "the army advanced on the assault point";
}

TEST_F(SiegeSceneTest, LostUnitsTakeFiguresAndTheSceneEndsWithSiegeOrTown) {
    CFuerst& s = PrepareSiege(8);
    CSiegeScene& scene = view->Siege();
    ASSERT_EQ(scene.Soldiers().size(), 8u);
    s.attackers[SIEGE_SWORDSMEN] = UnitValue(5);
    scene.Step();
    EXPECT_EQ(scene.Soldiers().size(), 5u);
    // The camp is struck and pitched again on the simulation's word.
    notices.SiegeCampStruck(0);
    EXPECT_TRUE(scene.Tents().empty());
    notices.SiegeCampShown(0, true);
    EXPECT_FALSE(scene.Tents().empty());
    // The army gone: the figures leave and the army lets go of the view's map.
    s.attackers[SIEGE_SWORDSMEN] = 0;
    scene.Step();
    EXPECT_FALSE(scene.IsShown());
    EXPECT_FALSE(s.mapValid);
    for (uint32_t i = 1; i <= view->Creatures().used; ++i)
        if (CCreature* f = view->Creatures().Get(i)) {
            EXPECT_EQ(dynamic_cast<CSchwertkaempfer*>(f), nullptr);
            EXPECT_EQ(dynamic_cast<CSiegeTent*>(f), nullptr);
        }
    // A new army, then the view leaves the town: the map goes back with the scene.
    CFuerst& again = PrepareSiege(4);
    ASSERT_TRUE(scene.IsShown());
    view->ClearScene();
    EXPECT_FALSE(scene.IsShown());
    EXPECT_FALSE(again.mapValid);
    EXPECT_EQ(again.CellValue(0, 0), 0xFFFFu);
}

} // namespace
