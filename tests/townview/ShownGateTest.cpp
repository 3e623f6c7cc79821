// The town gate in the view, on the game's own looks: a gate that stands as a building of the
// town pours pitch from its arch while the siege attacks it and the town has pitch, and comes
// to rest when either ends; a gate placed without its building never moves; the first part
// drawn as a placement preview shows all three. Dummy video driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "fleet/PrinceRelations.h"
#include "fleet/Siege.h"
#include "support/SiegeTestSupport.h"
#include "townview/IsoBuildings.h"
#include "townview/LightningView.h"
#include "world/Goods.h"

namespace {

class ShownGateTest : public SiegedTownTest {
protected:
    void SetUp() override { SetUpSiegedTown(5); }

    // The gate parts the view shows for the town's building entry, part 0 first.
    std::vector<CTownGate*> GateParts(const BuildingEntry& e) {
        std::vector<CTownGate*> parts;
        int32_t c = e.x + view->GetOriginCol(), r = e.y + view->GetOriginRow();
        for (int32_t k = 0; k <= 4; ++k) {
            if (k % 2 == 0) {
                int32_t ac = c, ar = r;
                view->GetBuildingAnchor(ac, ar, 1);
                const IsoCell* cell = view->Cell(1, ac, ar);
                parts.push_back(cell ? dynamic_cast<CTownGate*>(view->GetObject(cell->let)) : nullptr);
            }
            if (parts.back() && !view->StepTile(c, r, parts.back()->Orientation())) break;
        }
        return parts;
    }

    // Frames of the whole view with the gate's cell in sight; the pourer's frames seen.
    std::set<int> Run(const CAnimPlayer& pourer, int n) {
        std::set<int> seen;
        for (int i = 0; i < n; ++i) {
            g_FrameClock.frameTotal += 50;
            g_FrameClock.frameTime += 50;
            view->Update();
            if (!pourer.IsHidden()) seen.insert(pourer.frame);
        }
        return seen;
    }
};

TEST_F(ShownGateTest, AGateOfTheTownPoursPitchOnlyWhileTheSiegeAttacksItAndThereIsPitch) {
    CTown& t = g_World.towns[0];
    const uint32_t entry = MainGateEntry(t);
    ASSERT_NE(entry, UINT32_MAX);
    // The town's gate with its pitch shoot: shown anew, its parts know their building.
    BuildingEntry& e = t.buildings[entry];
    e.type = e.type == 56 || e.type == 53 ? 53 : 52;
    e.work = 0;
    view->EnterTown(0, true, false, true, false);
    std::vector<CTownGate*> parts = GateParts(e);
    ASSERT_EQ(parts.size(), 3u);
    for (const CTownGate* p : parts) {
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Entry(), static_cast<int32_t>(entry));
    }
    const CAnimPlayer* pourer = parts[1]->Pourer();
    ASSERT_TRUE(pourer) << "the arch pours";
    view->CenterOnTile(e.x + view->GetOriginCol(), e.y + view->GetOriginRow());

    // No siege: the cauldron stands upright.
    EXPECT_EQ(Run(*pourer, 40), (std::set<int>{0}));

    CFuerst& s = PlaceArmy();
    s.attackers[SIEGE_SWORDSMEN] = UnitValue(5);
    ASSERT_TRUE(AttackMainGate(s, t));
    s.ramHealth = 100;
    s.gateOpen = 0;
    s.marchTimer = 0;
    t.goods.stock[GOOD_PITCH] = 5000;
    ASSERT_TRUE(g_World.princeRelations[0].IsUnderSiege());
    ASSERT_GT(g_World.princeRelations[0].SiegePitchUse(), 0u);
    EXPECT_TRUE(parts[1]->IsPouring());
    EXPECT_GT(Run(*pourer, 60).size(), 3u) << "the pitch runs";

    // The pitch runs out: the pour ends and the cauldron rests at its first frame.
    t.goods.stock[GOOD_PITCH] = 0;
    EXPECT_FALSE(parts[1]->IsPouring());
    Run(*pourer, 60);
    EXPECT_EQ(Run(*pourer, 40), (std::set<int>{0}));

    // Another gate attacked: this one stays at rest.
    t.goods.stock[GOOD_PITCH] = 5000;
    s.gates[0] = entry + 1;
    EXPECT_FALSE(parts[1]->IsPouring());
    EXPECT_EQ(Run(*pourer, 40), (std::set<int>{0}));
}

TEST_F(ShownGateTest, AGatePlacedWithoutItsBuildingNeverMoves) {
    ASSERT_TRUE(view->PlaceBuilding(30, 60, CTownGate::kType, 255 | (32 << 16), 255));
    int32_t c = 30 + view->GetOriginCol(), r = 60 + view->GetOriginRow();
    view->StepTile(c, r, 32);
    view->StepTile(c, r, 32);
    view->GetBuildingAnchor(c, r, 1);
    const IsoCell* cell = view->Cell(1, c, r);
    const auto* arch = cell ? dynamic_cast<const CTownGate*>(view->GetObject(cell->let)) : nullptr;
    ASSERT_TRUE(arch);
    EXPECT_EQ(arch->Part(), 1);
    EXPECT_EQ(arch->Entry(), -1);
    EXPECT_EQ(arch->Pourer(), nullptr);
}

TEST_F(ShownGateTest, TheFirstPartAsAPreviewShowsTheWholeGate) {
    for (uint32_t orient : {32u, 224u}) {
        const uint16_t first =
            view->FindLetIndex(CTownGate::kType, 0 | static_cast<int32_t>(orient << 16), 1);
        CIsoObject* gate = view->GetObject(first);
        ASSERT_TRUE(gate) << orient;
        // Pixels a tinted draw at the same point sets, against the first part's look alone.
        auto drawn = [&](bool whole) {
            ryn_SetRenderDest(RYN_BACK_BUFFER);
            ryn_SetClipRect(0, 0, 800, 600);
            const uint32_t colour = ryn_SetConstantColor(0xFF000000u);
            ryn_FillSolidRect(0, 0, 800, 600);
            ryn_SetConstantColor(colour);
            if (whole)
                gate->DrawTinted(400, 400, kPlaceAllowed);
            else
                gate->CIsoObject::DrawTinted(400, 400, kPlaceAllowed);
            RynLockInfo info{};
            int32_t n = 0, right = 0, left = 800;
            if (!ryn_LockTexture(RYN_BACK_BUFFER, &info)) return std::array<int32_t, 3>{0, 0, 0};
            for (int32_t y = 0; y < 600; ++y)
                for (int32_t x = 0; x < 800; ++x)
                    if ((info.pixels[static_cast<size_t>(y) * (info.pitch / 4) + x] & 0xFFFFFFu) != 0) {
                        ++n;
                        right = std::max(right, x);
                        left = std::min(left, x);
                    }
            ryn_UnlockTexture(RYN_BACK_BUFFER);
            return std::array<int32_t, 3>{n, left, right};
        };
        const auto one = drawn(false), all = drawn(true);
        EXPECT_GT(all[0], one[0] * 2) << orient;
        // The other parts stand along the wall: to the right for a north-east wall.
        if (orient == 32)
            EXPECT_GE(all[2], one[2] + 2 * view->GetTileW()) << orient;
        else
            EXPECT_LE(all[1], one[1] - 2 * view->GetTileW()) << orient;
    }
}

} // namespace
