// The townsfolk of the home town over two minutes of frame clock, on the game's own drawn
// figures and town maps: they walk, stay on cells a walker may stand on, the cell chains stay
// in drawing order, and nobody vanishes while on screen. Dummy video driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <set>

#include "2DLib/DisplaySetup.h"
#include "2DLib/FrameClock.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenTestSupport.h"
#include "support/ShownTown.h"
#include "gamescreen/WindowNotices.h"
#include "fleet/FleetManager.h"
#include "commands/Session.h"
#include "events/EventQueue.h"
#include "townview/Beamter.h"
#include "townview/FischerCr.h"
#include "townview/GateFigure.h"
#include "townview/Kutsche.h"
#include "townview/Bird.h"
#include "townview/Buerger.h"
#include "townview/SchneeFlocke.h"
#include "townview/SingleAnim.h"
#include "townview/Stadttier.h"
#include "townview/Fahne.h"
#include "townview/Fisch.h"
#include "townview/NebelWolke.h"
#include "townview/PathCreature.h"
#include "townview/Wolke.h"
#include "townview/IsoShip.h"
#include "sidemenus/SideMenu_Ship.h"
#include "2DLib/GraphicsBinding.h"
#include "fleet/Convoy.h"
#include <cstdio>
#include "townview/Marktschreier.h"
#include "townview/CreatureAnimation.h"
#include "townview/IsoBuildings.h"
#include "townview/LightningView.h"
#include "townview/CreatureArray.h"
#include "townview/SiegeSoldier.h"
#include "townview/TownMap.h"
#include "townview/TownPopulation.h"
#include "townview/TownAtmosphere.h"
#include "app/OptionsScreen.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/MerchantWorldSupport.h"
#include "world/ProductionSlot.h"

namespace {

// Base fixture of the file's tests; CoachTest and TownLifeTest build on it. The view the tests
// work on comes from ShownTownTest, and many of them also change towns[0] of g_World directly. It
// sits in an unnamed namespace, which the tests further down outside that namespace can still see
// because they are in the same translation unit.
class TownFiguresTest : public ShownTownTest {
protected:
    void SetUp() override { ShowFirstTown(); }

    // The scene pixel of an open water cell in view, a few cells in from its edges.
    bool OpenWaterInView(int32_t& x, int32_t& y) {
        // Searches view-relative rows and columns and adds the scroll position to get map cells.
        // With eight or fewer visible rows or columns the loops have nothing to visit and the
        // result is false. The coordinates x and y are written only when a cell is found, so
        // callers assert on the result before using them.
        for (int32_t j = 4; j < view->VisibleRows() - 4; ++j)
            for (int32_t i = 4; i < view->VisibleCols() - 4; ++i)
                if (view->GroundKind(view->GetScrollCol() + i, view->GetScrollRow() + j) == 14) {
                    view->TileToScreen(view->GetScrollCol() + i, view->GetScrollRow() + j, x, y);
                    return true;
                }
        return false;
    }

    // Every chain from head to tail in ascending depth keys, every figure reached by the slot
    // it was linked with.
    void ExpectChainsSorted() {
        // Walks the chain of every cell of the map, not just those in view. A chain is followed by
        // figure indices, where 0 means the end; a cell whose first is 0 is empty and passes.
        for (int32_t r = 0; r < view->GetRows(); ++r)
            for (int32_t c = 0; c < view->GetCols(); ++c) {
                const CreatureCell* cell = view->CreatureCellAt(c, r);
                uint16_t i = cell->first;
                // A wide figure is cut into strips that can hang in several cells at once, so its
                // index alone does not say which of its links belongs to this chain. The slot
                // picks the right one.
                uint8_t slot = cell->link;
                // Keys are unsigned, so starting from 0 lets the first figure pass. Equal keys are
                // accepted too; only a step down breaks the order.
                uint32_t previous = 0;
                for (int32_t guard = 0; i != 0; ++guard) {
                    // A broken link could make the chain circular, and the bound turns that into a
                    // failure instead of a hang. A fatal assertion leaves only this helper, so the
                    // calling test goes on after it.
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
                // Looks for the needed number anywhere among the set's sequences. Extra sequences
                // and a different order do no harm; a missing one fails with the type and the
                // number.
                bool found = false;
                for (const CreatureSequence& s : set->sequences)
                    found = found || s.number == number;
                EXPECT_TRUE(found) << "type " << t << " sequence " << number;
            }
        }
    }
}

// Runs the whole creature array instead of single figures, since the chains and the rule about
// vanishing depend on all of them together. The start positions are kept by slot so that the end
// can be compared with them.
TEST_F(TownFiguresTest, TownsfolkWalkTwoMinutesOnEnterableCellsWithChainsSortedAndNobodyVanishingOnScreen) {
    CCreatureArray& a = view->Creatures();
    ASSERT_GT(a.used, 10u);
    std::map<uint16_t, POINT> start;
    // Slots run from 1 to used inclusive, because index 0 stands for no figure. Slots in between
    // can be empty, so the result of Get is tested before use.
    for (uint32_t i = 1; i <= a.used; ++i)
        if (CCreature* f = a.Get(i)) {
            POINT p;
            f->GetPosition(p);
            start[static_cast<uint16_t>(i)] = p;
        }
    const size_t initial = start.size();
    int32_t vanished = 0, offCell = 0;
    std::map<uint32_t, uint8_t> type;
    // 3000 steps of 40 ms make the 120,000 ms of two minutes.
    for (int32_t step = 0; step < 3000; ++step) {
        // Who is on screen must be noted before the update, because afterwards a figure that has
        // gone can no longer be asked.
        std::vector<std::pair<uint32_t, CCreature*>> shown;
        for (uint32_t i = 1; i <= a.used; ++i)
            if (CCreature* f = a.Get(i); f && f->IsOnScreen()) {
                shown.emplace_back(i, f);
                // The type is stored by slot for the same reason: the check after the update
                // compares the old pointer with the slot's present content but never follows it,
                // and takes the type from this map.
                type[i] = f->GetType();
            }
        g_FrameClock.frameTime += 40;
        a.Update();
        // Fish fade out under the water, and an animal with no way left is done with at once;
        // nobody else may vanish where he is seen.
        for (auto [i, f] : shown)
            vanished += a.Get(i) != f && type[i] != 27 && type[i] != 16 && type[i] != 17;
        // The costly checks run at steps 0, 100 and so on to 2900, which is once in four seconds
        // of frame clock.
        if (step % 100 == 0) {
            ExpectChainsSorted();
            for (uint32_t i = 1; i <= a.used; ++i) {
                CCreature* f = a.Get(i);
                auto* w = dynamic_cast<CPathCreature*>(f);
                // Only path walkers in state 0, those moving about in town, are held to the cell
                // rule. States 1 and 2 belong to walkers on the roads in and out, who follow
                // stored points instead.
                if (!w || w->pathState != 0) continue;
                POINT p;
                f->GetPosition(p);
                int32_t c, r;
                view->ScreenToTile(p.x, p.y, c, r);
                // Both layers of the cell count: the ground must be one of the four accepted
                // kinds, and the upper layer must be empty or one of the two kinds that leave the
                // cell open. A good ground under any other upper kind still counts as off the
                // cell.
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
    // Figures come and go during the run, so the number still present is only bounded from below.
    // With 31 at the start the half is cut to 15, and at least 16 must remain.
    EXPECT_GT(still, static_cast<int32_t>(initial) / 2);
    // The same integer rounding applies here: of 20 still present, 20 * 2 / 3 gives 13, so at
    // least 14 must have moved. Standing performers and others who keep their place fit into the
    // remaining third.
    EXPECT_GT(moved, still * 2 / 3);
}

TEST_F(TownFiguresTest, ABobbingShipDropsRingsOfItsWakeAndOneInAnotherStateNone) {
    uint16_t index = 0;
    CShip* record = g_FleetManager.CreateShip(index, 0, 2);
    ASSERT_NE(record, nullptr);
    // Condition equal to its maximum gives an intact ship, so damage plays no part in what
    // follows.
    record->maxCondition = record->condition = 1000;
    record->state = 2; // no bobbing
    int32_t x, y;
    ASSERT_TRUE(OpenWaterInView(x, y));
    // Positions are fixed point with 16 fraction bits, hence the shifts. The spawn parameter packs
    // three values: the fleet record's index in the low 16 bits, the ship's kind 2 in the next
    // byte and its sail 4 in the top byte.
    auto* s =
        dynamic_cast<CIsoShip*>(view->SpawnCreature(x << 16, y << 16, 13, index | 2u << 16 | 4u << 24, 96));
    ASSERT_NE(s, nullptr);
    // The water is stepped on a time of its own. It is captured by reference in run, so it keeps
    // rising across all the calls and never jumps back.
    uint32_t now = 500000;
    auto run = [&](int frames) {
        for (int k = 0; k < frames; ++k) {
            g_FrameClock.frameTime += 40;
            s->Update();
            view->StepWater(now += 40);
        }
    };
    // 40 frames of 40 ms give 1.6 seconds in which a ship in state 0 would have had its updates.
    run(40);
    EXPECT_TRUE(view->GetRipples().ActiveBlocks().empty()) << "a ship in state 2 leaves no rings";
    s->MoveTo(s->IntX() + 6, s->IntY(), s->direction, 4);
    run(10);
    EXPECT_TRUE(view->GetRipples().ActiveBlocks().empty()) << "nor when it moves";
    // Bobbing, every few seconds it drops a ring within its wake.
    record->state = 0;
    // Makes the ship's next update due at once. Without it the single frame that follows might
    // fall inside the wait set by an earlier update, and no ring would be dropped.
    s->nextUpdate = g_FrameClock.frameTime;
    run(1);
    EXPECT_FALSE(view->GetRipples().ActiveBlocks().empty());
    // Without the water effect nothing is disturbed.
    uint8_t details[kViewDetailFlags] = {1, 1, 1, 1, 0, 1, 1};
    // Only the flag at index 4 is off. After this the ripple field has width 0, which is what the
    // check below reads, and the ship's update must cope with a field of that size.
    view->ApplyOptions(details);
    s->nextUpdate = g_FrameClock.frameTime;
    run(1);
    EXPECT_EQ(view->GetRipples().Width(), 0);
    // The figure is taken off the scene first, so that no ship figure is left when the fleet it
    // belongs to is reset.
    view->OnCreatureFinished(s);
    g_FleetManager.Reset(0, 0);
}

TEST_F(TownFiguresTest, ShipNamesAndMarkersShowWhoseTheShipIsAndWhatItDoes) {
    // Three merchants: the player, another player and a computer merchant.
    const bool ownMerchants = g_World.merchantCount < 3;
    // The test makes its own three merchants only when the world holds fewer, and the same flag
    // decides at the end whether they are taken down again.
    if (ownMerchants) {
        g_World.merchants = std::make_unique<CMerchant[]>(3);
        g_World.merchantCount = 3;
    }
    // These values are saved after the array has been set up, since reading the three aiKind
    // fields needs three merchants to exist.
    const uint16_t keep = g_Session.localMerchantIndex;
    const uint16_t keepAi[3] = {g_World.merchants[0].aiKind, g_World.merchants[1].aiKind,
                                g_World.merchants[2].aiKind};
    g_Session.localMerchantIndex = 0;
    g_World.merchants[0].aiKind = 0;
    g_World.merchants[1].aiKind = 0;
    g_World.merchants[2].aiKind = 3;
    uint16_t index = 0;
    CShip* record = ShipForTheHarbour(index);
    ASSERT_NE(record, nullptr);
    std::snprintf(record->name, sizeof record->name, "Seeadler");
    // Chosen in the side menu before its figure comes into the scene.
    CSideMenu_Ship menu;
    // The global points at a local object, so it has to be set back to null before the test
    // returns.
    g_pSideMenuShip = &menu;
    // The selection is handed the address of index, which therefore has to live as long as the
    // menu uses it; both last until the end of the test.
    menu.SetSelection(ShipSelection{1, &index, 0});
    int32_t x, y;
    view->TileToScreen(view->GetScrollCol() + 8, view->GetScrollRow() + 12, x, y);
    auto* s =
        dynamic_cast<CIsoShip*>(view->SpawnCreature(x << 16, y << 16, 13, index | 2u << 16 | 4u << 24, 96));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->selection, 1) << "selected on spawn";
    EXPECT_EQ(s->markerAlpha, 255);
    EXPECT_EQ(s->nameColour, 0xFF0000FFu);

    // The name label over the player's own ship: a light box with dark letters on the label line.
    auto drawn = [&](auto draw) {
        // Draws one thing alone on a black back buffer and returns a copy of the 800 by 600
        // pixels. As the ground is black, any other colour in the copy comes from the drawing.
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        ryn_SetClipRect(0, 0, 800, 600);
        ryn_ClearBuffer(RYN_CLEAR_COLOUR, 0xFF000000, 1.0f);
        draw();
        RynLockInfo info{};
        std::vector<uint32_t> px;
        // If the buffer cannot be locked the result stays empty, which the first use below asserts
        // against before counting pixels.
        if (ryn_LockTexture(RYN_BACK_BUFFER, &info) && info.pixels) {
            for (int32_t r = 0; r < 600; ++r) {
                // The pitch is in bytes and can be larger than a row of pixels, so it is divided
                // by 4 to step through the buffer. Copying just 800 pixels of each row removes the
                // padding, and r * 800 + c then addresses the copy.
                const uint32_t* row = info.pixels + static_cast<size_t>(r) * (info.pitch / 4);
                px.insert(px.end(), row, row + 800);
            }
            ryn_UnlockTexture(RYN_BACK_BUFFER);
        }
        return px;
    };
    // The ship's scene position becomes a back buffer position by adding the view's figure offset.
    // The label line lies above the ship by the label height of kind 2 and moves with the bob, so
    // bobY is part of it.
    const int32_t sx = s->IntX() + view->FigureOffsetX();
    const int32_t y0 = s->IntY() - CIsoShip::s_labelHeight[2] + s->bobY + view->FigureOffsetY();
    ASSERT_GT(y0, 2);
    ASSERT_LT(y0, 590);
    // Counts pixels that are not black in a band 120 pixels wide around the ship. The band is
    // clipped to the buffer, so a label near a border does not read outside the copy.
    auto lit = [&](const std::vector<uint32_t>& px, int32_t top, int32_t bottom) {
        int32_t n = 0;
        for (int32_t r = std::max(top, 0); r < std::min(bottom, 600); ++r)
            for (int32_t c = std::max(sx - 60, 0); c < std::min(sx + 60, 800); ++c)
                if ((px[size_t(r) * 800 + size_t(c)] & 0xFFFFFF) != 0) ++n;
        return n;
    };
    const auto label = drawn([&] { s->DrawNameLabel(); });
    ASSERT_FALSE(label.empty());
    EXPECT_GT(lit(label, y0 - 2, y0 + 16), 40);
    // Under the water the whole hull lies where the ship does.
    RECT hull;
    s->GetSpriteRect(hull);
    const auto under = drawn([&] { s->DrawHull(); });
    EXPECT_GT(lit(under, hull.top + view->FigureOffsetY(), hull.bottom + view->FigureOffsetY()), 200);
    // The owner changes on the record alone and no update follows before the drawing, so the label
    // has to go by the record as it stands at that moment.
    record->owner = 2;
    const auto none = drawn([&] { s->DrawNameLabel(); });
    EXPECT_EQ(lit(none, y0 - 2, y0 + 16), 0) << "no label over other merchants' ships";

    // Whose it is: an owner change asks for the colour anew.
    struct Owner {
        uint8_t owner;
        uint16_t state;
        uint32_t colour;
    };
    // The first three rows vary the owner in the same state. The last has owner 1 again but in
    // state 18, and shows that this state outweighs the owner's colour.
    const Owner owners[] = {{0, 2, 0xFF0000FF}, {1, 2, 0xFFFF0000}, {2, 2, 0xFFFFFFFF}, {1, 18, 0xFF282828}};
    for (const Owner& o : owners) {
        record->owner = o.owner;
        record->state = o.state;
        // The mark is what makes Update look at the owner again. It is taken away after the
        // update, as the hub does at the end of a frame, so that every row of the table has to ask
        // anew.
        record->changeMarks |= 0x400;
        s->Update();
        record->changeMarks &= static_cast<uint16_t>(~0x400);
        EXPECT_EQ(s->nameColour, o.colour) << int(o.owner) << " state " << o.state;
    }

    // State markers: a ship being repaired or laid up shows one above its label line.
    record->owner = 0;
    record->state = 2;
    s->Update();
    EXPECT_EQ(s->stateMarker, 0);
    record->state = 12;
    s->Update();
    EXPECT_EQ(s->stateMarker, 1);
    // The marker follows the state at each update, so both pictures are taken right after one:
    // first in state 12 with the marker, then in state 2 without it.
    const auto marked = drawn([&] { s->DrawMarkers(); });
    record->state = 2;
    s->Update();
    EXPECT_EQ(s->stateMarker, 0);
    const auto unmarked = drawn([&] { s->DrawMarkers(); });
    // The pixel comparison is left out when the marker picture is empty; the stateMarker values
    // above are still checked then.
    if (!CIsoShip::s_markers[2].Empty()) {
        const int32_t h = CIsoShip::s_markers[2].frames[0].h;
        // Counting the same band in both pictures cancels whatever else DrawMarkers paints there,
        // so the surplus can only come from the state marker.
        EXPECT_GT(lit(marked, y0 + h, y0 + 2 * h), lit(unmarked, y0 + h, y0 + 2 * h));
    }
    // The hub clears the fleet's marks after every frame: a name changed in this one marks the
    // ship, and so does one of its convoy's leader.
    auto markedWhileSet = [&](uint16_t& marks) {
        // The parameter is a reference into a fleet record, either the ship's own or its leader's.
        // Two updates are needed: the first shows that a set mark brings the marker, the second
        // that it goes with the mark and is not kept in the figure.
        marks = 1;
        s->Update();
        EXPECT_EQ(s->stateMarker, 1);
        marks = 0;
        s->Update();
        EXPECT_EQ(s->stateMarker, 0);
    };
    markedWhileSet(record->changeMarks);
    uint16_t leaderIndex = 0, convoys = 0xFFFF;
    CShip* leader = g_FleetManager.CreateShip(leaderIndex, 0, 2);
    ASSERT_NE(leader, nullptr);
    CConvoy* convoy = g_FleetManager.CreateConvoy(convoys, leaderIndex);
    ASSERT_NE(convoy, nullptr);
    convoy->leader = leaderIndex;
    // The record joins the convoy but is not its leader. Setting the mark on the leader's record
    // afterwards must therefore show on this ship's figure. The value 0xFFFF means no convoy.
    record->convoy = convoys;
    markedWhileSet(leader->changeMarks);
    record->convoy = 0xFFFF;
    view->OnCreatureFinished(s);
    g_pSideMenuShip = nullptr;
    g_FleetManager.Reset(0, 0);
    g_Session.localMerchantIndex = keep;
    // The kinds are put back while the array still exists; the block below may drop it, and after
    // that there would be nothing to index.
    for (int i = 0; i < 3; ++i)
        g_World.merchants[i].aiKind = keepAi[i];
    if (ownMerchants) {
        g_World.merchants.reset();
        g_World.merchantCount = 0;
    }
}

TEST_F(TownFiguresTest, AShipShowsItsConditionCarriesAFlagAndFlashesWhenClicked) {
    uint16_t index = 0;
    CShip* record = g_FleetManager.CreateShip(index, 0, 2);
    ASSERT_NE(record, nullptr);
    record->maxCondition = 1000;
    record->condition = 1000;
    record->state = 0;
    // The marks of the new record are cleared after the hub's frame, as every frame's are.
    record->changeMarks = 0;
    int32_t x, y;
    view->TileToScreen(view->GetScrollCol() + 8, view->GetScrollRow() + 12, x, y);
    // A cog (kind 2), intact, full sail.
    CCreature* c = view->SpawnCreature(x << 16, y << 16, 13, index | 2u << 16 | 4u << 24, 96);
    auto* s = dynamic_cast<CIsoShip*>(c);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(CIsoShip::Head(), s);
    // The set index is made of kind * 20 + look * 5 + sail. Kind 2 intact under sail 4 gives 44;
    // taken apart again, 44 % 20 / 5 is look 0 and 44 % 5 is sail 4. With look 2 the same ship
    // would have 54.
    EXPECT_EQ(s->setIndex, 2 * 20 + 4);
    ASSERT_NE(s->flag, nullptr) << "the flag goes up with the ship";
    EXPECT_EQ(s->flag->GetType(), 30);
    EXPECT_TRUE(s->GetAnimSet()->IsLoaded());
    EXPECT_GT(s->GetAnimSet()->largestParts, 1u) << "a wide figure is cut into strips";

    // Condition looks: with detailed damage the look follows, without it the grey level.
    struct Case {
        int32_t condition;
        bool detailed;
        uint8_t look, level;
        bool flag;
    };
    // The rows build on one another, as the same figure goes through all of them. At 400 of 1000
    // the damage shows as look 2 or as level 3, never both. Only look 3 strikes the flag, the next
    // row brings it back, and at 50 without detailed damage the flag stays up although the level
    // is 0.
    const Case cases[] = {{1000, true, 0, 4, true}, {400, true, 2, 4, true},  {400, false, 0, 3, true},
                          {250, true, 3, 4, false}, {1000, true, 0, 4, true}, {50, false, 0, 0, true}};
    for (const Case& k : cases) {
        uint8_t options[kViewDetailFlags] = {1, 1, 1, 1, uint8_t(k.detailed), 1, 1};
        view->ApplyOptions(options);
        record->condition = k.condition;
        // Called directly, so that the look is worked out from the new condition without waiting
        // for the figure's next update to fall due.
        s->SyncCondition();
        EXPECT_EQ(s->setIndex % 20 / 5, k.look) << k.condition;
        EXPECT_EQ(s->conditionLevel, k.level) << k.condition;
        EXPECT_EQ(s->flag != nullptr, k.flag) << k.condition;
    }

    // Moving to where it is changes nothing.
    const int32_t was = s->x;
    s->MoveTo(s->IntX(), s->IntY(), s->direction, 4);
    EXPECT_EQ(s->x, was);
    // Moving off a bob, the frame as it was drawn is drawn again: off its position by the bob.
    {
        s->bobX = 2;
        s->bobY = 1;
        // This copies just the placement part of the ship. The bob can be added to the copy to get
        // the bounds as drawn while the ship itself stays where it is.
        CCreaturePlacement drawn = *s;
        drawn.x += 2 << 16;
        drawn.y += 1 << 16;
        RECT bobbed;
        GetCreatureBounds(bobbed, s->GetAnimSet(), drawn);
        // Empties the dirty area first, so that what is measured below was marked by this one
        // move.
        view->ClearDirty();
        // The move goes left and up on purpose. The new place then lies to the upper left, and the
        // right and bottom edges of the dirty area are decided by the old, bobbed picture.
        s->MoveTo(s->IntX() - 40, s->IntY() - 30, s->direction, 4);
        ASSERT_TRUE(view->IsDirty());
        RECT dirty;
        view->GetDirtyRect(dirty);
        // The bounds are in the scene's coordinates as drawn, the dirty area is relative to the
        // view, so the view's own position is subtracted before comparing.
        EXPECT_GE(dirty.right, bobbed.right - view->GetX());
        EXPECT_GE(dirty.bottom, bobbed.bottom - view->GetY());
        EXPECT_EQ(s->bobX, 0);
        // Returns to the former place, because the next check expects the ship exactly 5 pixels
        // right of where it was spawned.
        s->MoveTo(s->IntX() + 40, s->IntY() + 30, s->direction, 4);
    }
    // Direction and sail change together with the position. The last argument is the sail, which
    // ends up in the set index modulo 5.
    s->MoveTo(s->IntX() + 5, s->IntY(), 104, 2);
    EXPECT_EQ(s->IntX(), x + 5);
    EXPECT_EQ(s->setIndex % 5, 2);

    // The click flash: up by 30 from 50 to 170, then down to nothing.
    record->state = 2; // no bobbing while it flashes
    s->Select();
    std::vector<int> alphas;
    // Each round moves the clock by 20 ms, one step of the flash. The loop ends when the selection
    // is cleared, and the limit of 12 keeps a flash that never ends from hanging the test.
    for (int i = 0; i < 12 && s->selection; ++i) {
        g_FrameClock.frameTime += 20;
        s->Update();
        alphas.push_back(s->markerAlpha);
    }
    // Nine values: four rising to 170, five falling to 20. The update that reaches 20 also clears
    // the selection, since otherwise a tenth value would have been recorded.
    EXPECT_EQ(alphas, (std::vector<int>{80, 110, 140, 170, 140, 110, 80, 50, 20}));
    EXPECT_EQ(s->selection, 0);

    // A fading course arrow loses its opacity in six steps of 40 ms.
    s->SetTrail(100, 100, 300, 200, 1);
    for (int i = 0; i < 6; ++i) {
        g_FrameClock.frameTime += 40;
        s->Update();
    }
    EXPECT_EQ(s->arrowOpacity, 0);
    s->SetTrail(100, 100, 300, 200, 0);
    g_FrameClock.frameTime += 400;
    s->Update();
    EXPECT_EQ(s->arrowOpacity, 60);

    // Gone from the scene, it takes its flag along (the towers' flags stay).
    auto flags = [&] {
        int n = 0;
        for (uint32_t i = 1; i <= view->Creatures().used; ++i)
            if (CCreature* f = view->Creatures().Get(i)) n += f->GetType() == 30;
        return n;
    };
    // The count below is expected to fall by exactly one, which makes sense only if the ship
    // carries a flag at this point. The last row of the condition table left it flying.
    ASSERT_TRUE(s->flag);
    const int withShip = flags();
    view->OnCreatureFinished(s);
    EXPECT_EQ(CIsoShip::Head(), nullptr);
    EXPECT_EQ(flags(), withShip - 1);
}

TEST_F(TownFiguresTest, FlagsFollowTheWindAndFlutterFasterInAStrongWind) {
    struct Case {
        uint8_t strength;
        uint32_t interval;
    };
    // The expected waits are given in terms of the loaded period p. The wait shrinks by p *
    // strength / 20: strength 10 takes off half, cut to a whole number, and 20 takes off all. At
    // 40 it stays at 0; as the values are unsigned, going below would show up as a huge wait.
    const uint32_t p = CFahne::s_set.period;
    ASSERT_GT(p, 1u);
    for (Case k : {Case{0, p}, Case{10, p - p / 2}, Case{20, 0}, Case{40, 0}}) {
        // The wind has to be set before the flag is spawned, because the direction is checked
        // before any update. The flag is given 64 and must show 160.
        SetFigureWind(160, k.strength);
        CCreature* f = view->SpawnCreature(300 << 16, 300 << 16, 30, 0, 64);
        ASSERT_NE(f, nullptr);
        auto* flag = static_cast<CFahne*>(f);
        EXPECT_EQ(flag->direction, 160) << "it points with the wind, whatever it was given";
        // Puts the clock exactly on the flag's due time, so that the difference to the next step
        // is the wait itself, with no remainder of a frame in it.
        g_FrameClock.frameTime = flag->nextStep;
        flag->Update();
        EXPECT_EQ(flag->nextStep - g_FrameClock.frameTime, k.interval) << int(k.strength);
        view->OnCreatureFinished(flag);
    }
}

TEST_F(TownFiguresTest, WarningSignsLiveWhileRefreshed) {
    // The sign's cell is packed into the parameter, column 5 in the low half and row 7 in the high
    // half.
    CCreature* s = view->SpawnCreature(200, 200, 34, 5 | 7u << 16, 0);
    ASSERT_NE(s, nullptr);
    auto* sign = static_cast<CWarnZeichen*>(s);
    EXPECT_EQ(sign->column, 5);
    EXPECT_EQ(sign->row, 7);
    // Refresh reports whether a sign stands on that cell, and does not create one. A successful
    // call also takes over the new kind, as the change to 200 shows.
    EXPECT_FALSE(CWarnZeichen::Refresh(6, 7, 0));
    EXPECT_TRUE(CWarnZeichen::Refresh(5, 7, 10));
    EXPECT_TRUE(CWarnZeichen::Refresh(5, 7, 200));
    EXPECT_EQ(sign->kind, 200);
    // The slot number is kept because the sign itself will be gone at the end, and the array is
    // then asked by slot.
    const uint16_t slot = static_cast<uint16_t>(sign->index);
    // Refreshed between its steps it stays; left alone after a step it goes.
    for (int i = 0; i < 5; ++i) {
        // One round makes the step due, lets the expiry run and refreshes the sign afterwards. The
        // refresh of one round is what carries the sign through the expiry of the next.
        g_FrameClock.frameTime = sign->nextStep;
        CWarnZeichen::RemoveExpired();
        CWarnZeichen::Refresh(5, 7, 200);
    }
    EXPECT_EQ(view->Creatures().Get(slot), sign);
    g_FrameClock.frameTime = sign->nextStep;
    // The first call still profits from the last refresh of the loop, exactly as in the rounds
    // before. The second finds a sign nobody has refreshed since its step and removes it.
    CWarnZeichen::RemoveExpired();
    CWarnZeichen::RemoveExpired();
    EXPECT_EQ(view->Creatures().Get(slot), nullptr);
    EXPECT_TRUE(CWarnZeichen::s_signs.empty());
}

TEST_F(TownFiguresTest, TwentyBirdsGlideAtTheirHeightsAndAreReplacedWhenTheyLeave) {
    // The list is kept in ascending order of height, so lower birds come before higher ones; birds
    // of equal height may stand in either order.
    const auto& birds = view->AmbientBirds();
    ASSERT_EQ(birds.size(), 20u);
    for (size_t i = 1; i < birds.size(); ++i)
        EXPECT_LE(static_cast<CBird*>(birds[i - 1])->height, static_cast<CBird*>(birds[i])->height);
    // Placed with variant 1 and height 25: drawn 25 pixels up and 5 left of its ground point.
    auto* b = static_cast<CBird*>(view->SpawnCreature(400 << 16, 300 << 16, 15, 1u << 16 | 25, 192));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->variant, 1);
    EXPECT_EQ(b->height, 25);
    RECT lifted, shadow, plain;
    b->Rects(lifted, shadow);
    // The plain rectangle of the same placement is the reference. The lift is the full height of
    // 25, and the shift to the left is a fifth of it, which is 5.
    GetCreatureRects(&plain, nullptr, b->GetAnimSet(), *b);
    EXPECT_EQ(lifted.top, plain.top - 25);
    EXPECT_EQ(lifted.left, plain.left - 5);
    // Flying west it is finished once its x is below 0.
    b->x = 2 << 16;
    bool alive = true;
    int32_t lastX = b->IntX();
    for (int i = 0; i < 200 && alive; ++i) {
        g_FrameClock.frameTime += 40;
        // The bird is updated directly and not through the array's Update, so the test has to
        // supply the elapsed time by hand. The same holds for the other tests that set this field.
        view->Creatures().elapsed = 40;
        // The position before the update is kept, so that after the loop it is the last one at
        // which the bird still flew. That one must not be below 0, and the next one must be, which
        // pins the border from both sides.
        lastX = b->IntX();
        alive = b->Update();
    }
    EXPECT_FALSE(alive);
    EXPECT_GE(lastX, 0);
    EXPECT_LT(b->IntX(), 0);
    // The view puts a new bird of its variant and height out of sight in its place.
    view->OnCreatureFinished(birds[0]);
    EXPECT_EQ(view->AmbientBirds().size(), 20u);
}

TEST_F(TownFiguresTest, RainStreaksFadeWithTheirLengthAndShortOnesEndAtOnce) {
    struct Case {
        int32_t dy;
        uint8_t alpha;
    };
    // A streak loses 40 of its opacity for each pixel below 7: 6 gives 140, 5 gives 100, 4 gives
    // 60. At 2 the rule would yield -20, which is held at 0, and lengths above 7 stay at 180.
    for (Case k : {Case{7, 180}, Case{12, 180}, Case{6, 140}, Case{5, 100}, Case{4, 60}, Case{2, 0}})
        EXPECT_EQ(CRegenTropfen::AlphaOf(k.dy), k.alpha) << k.dy;
    CRegenTropfen drop;
    int32_t x, y;
    view->TileToScreen(view->GetScrollCol() + 5, view->GetScrollRow() + 10, x, y);
    // The top byte is the length 4, the byte below it the signed change of -1. Casting to uint8_t
    // first turns -1 into 0xFF and gives 0x04FF0000; shifted as a plain negative number it would
    // fill the top byte as well.
    drop.Place(x, y, 0, 0, uint32_t(uint8_t(-1)) << 16 | 4u << 24);
    view->Creatures().elapsed = 40;
    EXPECT_FALSE(drop.Update()) << "a streak of 4 shrinks below 4 at its first move";
    CRegenTropfen longer;
    // Length 12 with a change of 0, so this streak keeps its length, survives its first move and
    // has to be found lower down.
    longer.Place(x, y, 0, 0, 12u << 24);
    EXPECT_TRUE(longer.Update());
    EXPECT_GT(longer.IntY(), y);
}

TEST_F(TownFiguresTest, SnowFallsInWinterFromThePoolAndGoesBackToItOutOfSight) {
    // The town's weather decides between flakes and drops, whatever the season shows.
    const struct {
        uint8_t weather;
        int32_t stage;
        int32_t type;
    } falls[] = {{kWeatherRain, 4, 33}, {kWeatherSnow, 0, 29}, {kWeatherRain | kWeatherSnow, 4, 29}};
    // The rows change one thing at a time: rain with the winter stage at 4 still gives drops, snow
    // at stage 0 still gives flakes, and with both in the weather the flakes win.
    for (const auto& f : falls) {
        view->SetWinterStage(f.stage);
        // The pool is emptied before the weather changes and filled after it. The particles are
        // made when it is filled, so doing it in this order gives figures of the new kind instead
        // of ones left over from the row before.
        view->SetWeatherParticles(0, 1);
        view->ShowWeather(f.weather, 0);
        view->SetWeatherParticles(50, 0);
        ASSERT_FALSE(view->WeatherParticles().empty()) << int(f.weather);
        EXPECT_EQ(view->WeatherParticles()[0]->GetType(), f.type) << int(f.weather) << " " << f.stage;
    }
    view->SetWeatherParticles(80, 0);
    // The pool still works with the weather of the last row, so it holds flakes. It is kept by
    // reference, and the later checks see it as it stands at that moment.
    const auto& pool = view->WeatherParticles();
    ASSERT_EQ(pool.size(), 50u) << "at most fifty";
    for (CCreature* f : pool) {
        EXPECT_EQ(f->GetType(), 29);
        // The pool and not the array owns the flakes. That is why one can leave the array below
        // and still be found in the pool, ready for its next fall.
        EXPECT_FALSE(f->IsOwnedByArray());
    }
    view->SpawnWeatherInRect(view->GetVisibleScreenRect(), 40);
    // A frame without a scroll: what is placed is what is to be shown.
    view->SpawnWeatherStep(view->NextWeatherSpawn() - 1);
    auto* flake = static_cast<CSchneeFlocke*>(pool[0]);
    // A flake waiting in the pool has index 0. Without this assertion the rest would follow a
    // flake that was never placed in the scene.
    ASSERT_NE(flake->index, 0);
    const int32_t y0 = flake->IntY();
    for (int i = 0; i < 25; ++i) {
        g_FrameClock.frameTime += 40;
        view->Creatures().Update();
    }
    EXPECT_TRUE(flake->vx == -128 || flake->IntY() > y0) << "it falls, or melts";
    // Out of sight it leaves the array and waits in the pool to be placed again.
    const int16_t slot = flake->index;
    const int32_t placed = view->WeatherPlaced();
    view->OnCreatureFinished(flake);
    EXPECT_NE(view->Creatures().Get(static_cast<uint32_t>(slot)), flake);
    // Finishing a flake must also take it off the count of placed ones.
    EXPECT_EQ(view->WeatherPlaced(), placed - 1);
    EXPECT_NE(std::find(pool.begin(), pool.end(), flake), pool.end());
    // The fall step: |v| * S / 64, per 312 ms scaled.
    EXPECT_EQ(FallStep(8, 110, 40), static_cast<int32_t>(uint64_t(40) * (8 * 110 / 64) * 32 / 312 * 32));
    // The cutting is done on the size of the speed and the sign is put back afterwards, so up and
    // down are exact mirrors of each other.
    EXPECT_EQ(FallStep(-8, 110, 40), -FallStep(8, 110, 40));
    view->SetWeatherParticles(0, 1);
    EXPECT_TRUE(view->WeatherParticles().empty());
}

TEST_F(TownFiguresTest, PerformersStayOnTheMarketTheJugglerEndsUpFacingTheViewer) {
    auto* j = static_cast<CJongleur*>(view->SpawnCreature(300 << 16, 300 << 16, 6, 0, 0));
    ASSERT_NE(j, nullptr);
    const int32_t x0 = j->x, y0 = j->y;
    std::vector<uint8_t> seen;
    // 3000 updates of 40 ms, again two minutes. Each of them must return true, as a performer is
    // never finished by himself.
    for (int i = 0; i < 3000; ++i) {
        g_FrameClock.frameTime += 40;
        EXPECT_TRUE(j->Update());
        // Records a direction only when it differs from the last one, so the list holds the turns
        // in order and not one entry per frame.
        if (seen.empty() || seen.back() != j->direction) seen.push_back(j->direction);
    }
    EXPECT_EQ(j->x, x0);
    EXPECT_EQ(j->y, y0);
    ASSERT_GT(seen.size(), 2u) << "it turned";
    // Once in the southern half it stays there.
    bool south = false;
    for (uint8_t d : seen) {
        // Directions from 64 (east) through 128 (south) to 192 (west) face the viewer. The flag is
        // set by the first such direction and from then on every later entry is held to the range.
        if (d >= 64 && d <= 192) south = true;
        if (south) {
            EXPECT_TRUE(d >= 64 && d <= 192) << int(d);
        }
    }
    EXPECT_TRUE(south);
    // The crier's bow is always followed by his gesture.
    auto* c = static_cast<CMarktschreier*>(view->SpawnCreature(320 << 16, 300 << 16, 5, 0, 128));
    ASSERT_NE(c, nullptr);
    // The choice is repeated 20 times, so that a follower picked by chance would show itself
    // sooner or later.
    for (int i = 0; i < 20; ++i) {
        c->currentCode = 142;
        EXPECT_EQ(c->ChooseNextSequence(c->GetAnimSet()), 132);
    }
}

TEST_F(TownFiguresTest, FootprintsInSnowFadeAwayAfterAboutElevenSeconds) {
    view->SetWinterStage(4);
    int32_t x, y;
    view->TileToScreen(view->GetScrollCol() + 6, view->GetScrollRow() + 14, x, y);
    auto* print = dynamic_cast<CSingleAnim*>(view->SpawnCreature(x << 16, y << 16, 18, 195, 64));
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->Kind(), 195);
    // The first value is the wait in ms before the fading starts, the second its rate, negative
    // for fading out.
    print->SetDurationDelta(1000, -18);
    print->alpha = 180;
    const uint16_t slot = static_cast<uint16_t>(print->index);
    uint32_t lived = 0;
    std::vector<int> alphas;
    // The slot is compared with the pointer before the print is read, here and inside the loop,
    // because the update may have removed it.
    while (view->Creatures().Get(slot) == print && lived < 20000) {
        g_FrameClock.frameTime += 20;
        lived += 20;
        view->Creatures().Update();
        if (view->Creatures().Get(slot) == print && (alphas.empty() || alphas.back() != print->alpha))
            alphas.push_back(print->alpha);
    }
    // A second untouched, then 16 at a time every 16000 / 18 ms until nothing is left.
    EXPECT_EQ(alphas.front(), 180);
    // From 180 in steps of 16 the values are 180, 164, 148 and so on down to 20 and 4, twelve in
    // all. The twelfth step would go below nothing and ends the print.
    EXPECT_EQ(alphas.size(), 12u);
    EXPECT_EQ(alphas.back(), 4);
    // One second and twelve steps of about 889 ms make 11,667 ms. The tolerance of 60 ms is three
    // frames of this loop, as a step can take effect only at a frame.
    EXPECT_NEAR(static_cast<double>(lived), 1000 + 12 * 16000.0 / 18, 60);
}

TEST_F(TownFiguresTest, AnimalsChangeGaitThroughTheSequencesTheyHave) {
    auto* dog = dynamic_cast<CStadttier*>(view->SpawnCreature(300 << 16, 300 << 16, 17, 1, 96));
    ASSERT_NE(dog, nullptr);
    const CCreatureVars* set = dog->GetAnimSet();
    // The table below is valid only for an animal that has the sequences 2, 3 and 11. If the drawn
    // files changed, this stops the test before the table gives misleading failures.
    ASSERT_TRUE(dog->Has(set, 2) && dog->Has(set, 3) && dog->Has(set, 11));
    EXPECT_FALSE(dog->Has(set, 13));
    struct Case {
        uint8_t playing, wanted, next;
    };
    // Without transition sequences of their own the gaits pass straight into each other.
    for (Case k : {Case{2, 3, 3}, Case{2, 11, 11}, Case{3, 2, 2}, Case{3, 11, 11}, Case{11, 2, 2},
                   Case{11, 3, 3}, Case{137, 2, 11}, Case{133, 11, 3}}) {
        // The state is set by hand, with nothing else queued, so that the choice depends only on
        // what is playing and what is wanted. From 137 and 133 the answer is 11 and 3 although 2
        // and 11 are wanted: these first lead into a fixed gait, and the wanted one can come at a
        // later choice.
        dog->currentCode = k.playing;
        dog->queuedCode = k.playing;
        dog->wantedGait = k.wanted;
        EXPECT_EQ(dog->ChooseNextSequence(set), k.next) << int(k.playing) << " wanting " << int(k.wanted);
    }
    // Staying in the gait it wants leaves the queue alone.
    dog->currentCode = dog->queuedCode = 11;
    dog->wantedGait = 11;
    EXPECT_EQ(dog->ChooseNextSequence(set), 11);
}

TEST_F(TownFiguresTest, FishFadeInAboutAnEighthAMillisecondAndFogWrapsRound) {
    int32_t water = 0, wc = 0, wr = 0;
    // Both loops stop at the first water cell found, going row by row from the top of the map.
    for (int32_t r = 0; r < view->GetRows() && !water; ++r)
        for (int32_t c = 0; c < view->GetCols() && !water; ++c)
            if (view->GroundKind(c, r) == 14) water = 1, wc = c, wr = r;
    ASSERT_TRUE(water);
    int32_t x, y;
    view->TileToScreen(wc, wr, x, y);
    auto* fish = dynamic_cast<CFisch*>(view->SpawnCreature(x << 16, y << 16, 27, 1, 64));
    ASSERT_NE(fish, nullptr);
    EXPECT_EQ(fish->alpha, 0);
    EXPECT_GE(fish->turnsLeft, 3);
    EXPECT_LE(fish->turnsLeft, 5);
    // An eighth per millisecond gives 2.5 for 20 ms, so the opacity may come out as 2 or 3
    // depending on the rounding.
    view->Creatures().elapsed = 20;
    fish->Update();
    EXPECT_GE(fish->alpha, 2);
    EXPECT_LE(fish->alpha, 3);
    // Leaving, it fades the same way and is gone at nothing.
    fish->fadingIn = 0;
    // At a loss of at least 2 per update, 5 goes to 3, then 1, then nothing. Four updates are
    // therefore enough for the fish to be finished.
    fish->alpha = 5;
    view->Creatures().elapsed = 20;
    bool alive = true;
    for (int i = 0; i < 4 && alive; ++i)
        alive = fish->Update();
    EXPECT_FALSE(alive);

    auto* fog = dynamic_cast<CNebelWolke*>(view->SpawnCreature(view->SceneWidth() - 1, 200, 28, 0, 0));
    ASSERT_NE(fog, nullptr);
    fog->x = view->SceneWidth() << 16;
    // A full second of drift takes the cloud past the right border from the position just set.
    view->Creatures().elapsed = 1000;
    fog->Update();
    const CreatureFrame& f = fog->GetAnimSet()->frames[0][0];
    // The position after the wrap is exact, so whatever the cloud drifted beyond the border is
    // dropped. The width is multiplied and not shifted because the value is negative.
    EXPECT_EQ(fog->x, -f.w * 65536) << "its right edge at the left border";
}

TEST_F(TownFiguresTest, SetsNamingOneTextureInAnotherCaseShareIt) {
    uint32_t a = 0, b = 0;
    ASSERT_TRUE(GetCreatureTexture("iso/lcr/poor0.png", a, 0, 0));
    const size_t count = CreatureTextureCount();
    // The name differs from the first only in case. The same texture must come back, and the count
    // must not grow.
    ASSERT_TRUE(GetCreatureTexture("ISO/LCR/Poor0.PNG", b, 0, 0));
    EXPECT_EQ(a, b);
    EXPECT_EQ(CreatureTextureCount(), count);
    // Starts at 7 to show that a failed load writes 0 and does not leave the caller with an old
    // value.
    uint32_t none = 7;
    EXPECT_FALSE(GetCreatureTexture("iso/lcr/nothing.png", none, 0, 0));
    EXPECT_EQ(none, 0u);
    EXPECT_EQ(CreatureTextureCount(), count) << "a texture that does not load leaves no entry";
}

TEST_F(TownFiguresTest, CloudsDriftAroundTheWindsVelocityAndWrapRoundTheBattle) {
    // Two signed 16-bit velocities share the parameter: -100 becomes 0xFF9C in the low half and 40
    // becomes 0x0028 in the high half. The casts through 16 bits keep the sign of the first from
    // running into the second.
    const uint32_t parameter = uint32_t(uint16_t(int16_t(-100))) | uint32_t(uint16_t(40)) << 16;
    auto* cloud = dynamic_cast<CWolke*>(view->SpawnCreature(300, 200, 20, parameter, 0));
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->baseX, -100);
    EXPECT_EQ(cloud->baseY, 40);
    EXPECT_EQ(cloud->GetAnimSet()->parameter, 3) << "full detail takes the kind-3 clouds";
    cloud->wrapW = 4552;
    cloud->wrapH = 4042;
    for (int i = 0; i < 200; ++i) {
        view->Creatures().elapsed = 40;
        cloud->Update();
        // The velocity wavers but stays within a fixed distance of the wind's, 32 across and 22
        // down, checked after each of the 200 updates.
        EXPECT_LE(std::abs(cloud->vx - cloud->baseX), 32);
        EXPECT_LE(std::abs(cloud->vy - cloud->baseY), 22);
    }
    // Drifting west past 0 it comes back at the far side.
    cloud->x = 1 << 16;
    view->Creatures().elapsed = 1000;
    cloud->Update();
    EXPECT_GT(cloud->IntX(), 4000);
}

TEST_F(TownFiguresTest, TheOfficialWalksOutReadsAndWalksBackOnTheDiagonals) {
    // An officials' path of three points on tile diagonals: 17 right per 11 down.
    std::array<std::vector<CLightningView::NodePath>, 6> nodes;
    const int32_t x0 = 400, y0 = 300;
    // List 3 of the node paths is the officials' one. Both legs are 68 across and 44 down or up,
    // which is four times 17 to 11.
    nodes[3].push_back({{x0, y0}, {x0 + 68, y0 + 44}, {x0 + 136, y0}});
    view->SetNodePaths(nodes);
    auto* o = dynamic_cast<CBeamter*>(view->SpawnCreature(0, 0, 7, 0, 0));
    ASSERT_NE(o, nullptr);
    // The spawn position of 0, 0 is ignored; he starts at the first point of his path. Heading 96
    // lies halfway between east (64) and south (128), towards the second point at the lower right.
    EXPECT_EQ(o->IntX(), x0);
    EXPECT_EQ(o->heading, 96);
    EXPECT_EQ(view->GetNextOfficialTime(), 0u);
    bool alive = true, read = false;
    int32_t farthest = x0;
    // The system time stands far from the frame total: the wait must be counted on the total,
    // the clock the view spawns the next official by.
    g_FrameClock.frameTime = 5000000;
    for (int i = 0; i < 5000 && alive; ++i) {
        g_FrameClock.frameTime += 40;
        g_FrameClock.frameTotal += 40;
        view->Creatures().elapsed = 40;
        alive = o->Update();
        // The code is masked with 31 before comparing, so the reading is recognised whatever the
        // higher bits hold.
        read = read || (o->currentCode & 31) == 4;
        farthest = std::max(farthest, o->IntX());
        // The four diagonals are 32, 96, 160 and 224, and all of them leave 32 when divided by 64.
        EXPECT_EQ(o->heading % 64, 32) << "diagonals only";
    }
    EXPECT_FALSE(alive) << "back at the first point he leaves";
    EXPECT_TRUE(read);
    EXPECT_GE(farthest, x0 + 136);
    // The time is 0 while he is on his way and is set when he leaves, one minute after the frame
    // total of that moment.
    EXPECT_EQ(view->GetNextOfficialTime(), static_cast<uint32_t>(g_FrameClock.frameTotal) + 60000);
    view->OnCreatureFinished(o);

    // The next one the view sends turns at the end of his walk to the way of the town's map.
    g_FrameClock.frameTotal += 60000;
    view->SpawnOfficial();
    // The search takes the first official it meets, which is the new one only because the first
    // was removed above.
    CBeamter* next = nullptr;
    for (uint32_t i = 1; i <= view->Creatures().used && !next; ++i)
        next = dynamic_cast<CBeamter*>(view->Creatures().Get(static_cast<uint16_t>(i)));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->facing,
              TownPopulation::OfficialDirection(view->GetLocationMapNumber(view->GetLocation())));
    EXPECT_NE(next->facing, 0) << "a facing, not the way he arrives";
    view->OnCreatureFinished(next);
}

TEST_F(TownFiguresTest, ABusinessShortOfRawMaterialsGetsAWarningSignThatGoesWhenSupplied) {
    const uint16_t keep = g_Session.localMerchantIndex;
    const uint16_t local = g_World.AddMerchant(0, 0, 0, 0);
    g_Session.localMerchantIndex = local;
    CKontor* k = g_World.GetOrCreateKontor(local, 0, true);
    ASSERT_NE(k, nullptr);
    CTown& t = g_World.towns[0];
    // A brewery of the player's on plot cell (3, 5).
    BuildingEntry b{3, 5, static_cast<uint8_t>(local), BUSINESS_BREWERY, k->firstBusiness, 0, 0};
    t.buildings.push_back(b);
    k->firstBusiness = static_cast<uint16_t>(t.buildings.size() - 1);
    k->RecountBuildings();
    k->goods.demand[GOOD_GRAIN] = 1000;
    k->goods.stock[GOOD_GRAIN] = 250;
    // Timber is well supplied with 500 for a need of 100. It is there to show that a good in
    // plenty does not cover up the shortage of another.
    k->goods.demand[GOOD_TIMBER] = 100;
    k->goods.stock[GOOD_TIMBER] = 500;
    view->UpdateWarningSigns();
    ASSERT_EQ(CWarnZeichen::s_signs.size(), 1u);
    CWarnZeichen* sign = CWarnZeichen::s_signs[0];
    // The building is stored by its cell on the town's plot, the sign by its cell on the map, so
    // the plot's origin is added.
    EXPECT_EQ(sign->column, 3 + view->GetOriginCol());
    EXPECT_EQ(sign->row, 5 + view->GetOriginRow());
    // The sign's kind is the supply as a part of 255: 255 * 250 / 1000 is 63.75, cut to 63.
    EXPECT_EQ(sign->kind, 63) << "a quarter of the need: orange-red";
    // Another frame refreshes the same sign.
    view->UpdateWarningSigns();
    EXPECT_EQ(CWarnZeichen::s_signs.size(), 1u);
    // Supplied, it is no longer refreshed and goes after its next step.
    k->goods.stock[GOOD_GRAIN] = 2000;
    for (int i = 0; i < 3; ++i) {
        g_FrameClock.frameTime = sign->nextStep;
        // The signs are worked out anew in each round, but with 2000 in stock for a need of 1000
        // this one gets no refresh any more.
        view->UpdateWarningSigns();
        CWarnZeichen::RemoveExpired();
        // Leaves the loop as soon as the list is empty, because the next round would read nextStep
        // from a sign that no longer exists.
        if (CWarnZeichen::s_signs.empty()) break;
    }
    EXPECT_TRUE(CWarnZeichen::s_signs.empty());
    g_Session.localMerchantIndex = keep;
}

TEST_F(TownFiguresTest, ClickedTownsfolkAnswerWhereTheMarketIsOpenAndAnimalsSayNothing) {
    CCreature* citizen = view->SpawnCreature(300 << 16, 300 << 16, 1, 0, 96);
    CCreature* crier = view->SpawnCreature(340 << 16, 300 << 16, 5, 0, 96);
    CCreature* dog = view->SpawnCreature(380 << 16, 300 << 16, 17, 0, 96);
    // The variant key's bit 0 makes a soldier one of the town's guard.
    CCreature* guard = view->SpawnCreature(420 << 16, 300 << 16, 9, 1 << 16, 96);
    ASSERT_NE(guard, nullptr);
    ASSERT_NE(citizen, nullptr);
    ASSERT_NE(crier, nullptr);
    ASSERT_NE(dog, nullptr);
    // A figure speaks if some bubble carries its index and has text in it. Bubbles without text do
    // not count.
    auto speaking = [&](CCreature* f) {
        for (const TownRemarks::Bubble& b : view->GetBubbles().All())
            if (b.figure == static_cast<uint32_t>(f->index) && !b.text.empty()) return true;
        return false;
    };
    CTown& t = g_World.towns[0];
    t.buildingFlags &= ~TB_MARKET_OPEN;
    // The click is accepted although nothing is said, so it does not go on to what lies under the
    // citizen. The dog at the end is the opposite case and returns false.
    EXPECT_TRUE(view->OnTownsfolkClick(citizen));
    EXPECT_FALSE(speaking(citizen)) << "a closed market keeps the citizens quiet";
    t.buildingFlags |= TB_MARKET_OPEN;
    EXPECT_TRUE(view->OnTownsfolkClick(citizen));
    EXPECT_TRUE(speaking(citizen));
    EXPECT_TRUE(view->OnTownsfolkClick(crier));
    EXPECT_TRUE(speaking(crier));
    EXPECT_TRUE(view->OnTownsfolkClick(guard));
    EXPECT_TRUE(speaking(guard)) << "a guard speaks of the defences";
    // A besieger, a guard who fights and one who falls say nothing.
    struct Case {
        const char* what;
        uint32_t key;
        bool fighting, falling;
    } quiet[] = {
        {"besieger", 2, false, false}, {"fighting guard", 1, true, false}, {"falling guard", 1, false, true}};
    for (const Case& c : quiet) {
        auto* s =
            dynamic_cast<CSoldierCreature*>(view->SpawnCreature(460 << 16, 300 << 16, 8, c.key << 16, 96));
        ASSERT_NE(s, nullptr) << c.what;
        ASSERT_EQ(s->IsGuard(), c.key & 1) << c.what;
        // A target makes the guard one who fights. Any living figure will do for it, so the
        // citizen already in the scene is used.
        if (c.fighting) s->target = FigureHandle(*citizen);
        s->dying = c.falling;
        EXPECT_TRUE(view->OnTownsfolkClick(s)) << c.what;
        EXPECT_FALSE(speaking(s)) << c.what;
    }
    EXPECT_FALSE(view->OnTownsfolkClick(dog)) << "the click goes on to what stands beneath";
    EXPECT_FALSE(speaking(dog));
}

TEST_F(TownFiguresTest, ARemarkStandsInABubbleAboveItsFigureAndFollowsIt) {
    // The remark is measured in the game's own font.
    ASSERT_TRUE(g_Fonts[0].Load("./scripts/fonts.ini", 0));
    const int32_t fx = view->GetSceneOriginX() + 300, fy = view->GetSceneOriginY() + 300;
    CCreature* citizen = view->SpawnCreature(fx << 16, fy << 16, 1, 0, 96);
    ASSERT_NE(citizen, nullptr);
    const uint32_t figure = static_cast<uint32_t>(citizen->index);
    const std::string text = "None of the wealthy citizens wants to have anything to do with you";
    view->ShowRemark(text, figure);
    // The bubble is held by reference and read again after the figure has moved, so the later
    // update must change it in place.
    const TownRemarks::Bubble& b = view->GetBubbles().All()[0];
    ASSERT_EQ(b.figure, figure);
    // Wrapped at 160 pixels: more than one line, none wider.
    EXPECT_GT(b.width, 20);
    // The text is wrapped at 160, and the remaining 4 pixels are left for the box around it.
    EXPECT_LE(b.width, 164);
    EXPECT_GT(b.height, 20) << "a long remark takes several lines";
    // The bubble is centred over the figure and its lower edge is at the figure's height above the
    // ground point. Both depend on the measured size, so width and height have to be known before
    // the place is.
    EXPECT_EQ(b.x, fx - b.width / 2);
    EXPECT_EQ(b.y, fy - b.height - citizen->GetHeight());

    // Drawn: a black frame round a light box, dark text inside.
    ryn_SetClipRect(0, 0, 800, 600);
    auto pixelAt = [](int32_t x, int32_t y) {
        RynLockInfo info{};
        uint32_t p = 0;
        if (ryn_LockTexture(RYN_BACK_BUFFER, &info)) {
            // Sets the alpha bits, so that only the colour is compared. If the lock fails the
            // result is 0, which is not the expected black with full alpha, and the check fails
            // instead of passing by accident.
            p = info.pixels[static_cast<size_t>(y) * (info.pitch / 4) + x] | 0xFF000000u;
            ryn_UnlockTexture(RYN_BACK_BUFFER);
        }
        return p;
    };
    auto drawn = [&] {
        // Marks the whole view as changed, so that the picture is painted in full whatever an
        // earlier frame has already drawn.
        view->Invalidate();
        view->Draw(RYN_BACK_BUFFER);
        return view->BubbleScreenRect(view->GetBubbles().All()[0]);
    };
    RECT r = drawn();
    // The bubble must begin below the view's upper edge. Otherwise its frame would be cut off and
    // the pixels read next would belong to something else.
    ASSERT_GT(r.top, view->GetY());
    EXPECT_EQ(pixelAt(r.left + b.width / 2, r.top), 0xFF000000u);
    EXPECT_EQ(pixelAt(r.left, r.top + b.height / 2), 0xFF000000u);
    int32_t light = 0, dark = 0;
    // Stays inside the frame on all sides, as its black pixels would otherwise be counted as
    // writing.
    for (int32_t y = r.top + 2; y < r.top + b.height - 1; ++y)
        for (int32_t x = r.left + 2; x < r.left + b.width - 1; ++x) {
            const uint32_t p = pixelAt(x, y);
            light += (p & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0;
            dark += (p & 0xFFFFFF) < 0x404040;
        }
    EXPECT_GT(light, dark) << "the box is light";
    EXPECT_GT(dark, 20) << "the remark is written in it";

    // The figure walks on: the bubble goes with it.
    citizen->x += 40 << 16;
    citizen->y += 20 << 16;
    // The text is the same, so the size does not change and the bubble moves by exactly the 40 and
    // 20 pixels of its figure.
    view->UpdateRemarks();
    EXPECT_EQ(b.x, fx + 40 - b.width / 2);
    EXPECT_EQ(b.y, fy + 20 - b.height - citizen->GetHeight());
}

// ---- coaches ----

class CoachTest : public TownFiguresTest {
protected:
    void SetUp() override {
        // The base comes first, because the roads are laid out relative to the view it sets up.
        TownFiguresTest::SetUp();
        // Three roads in sight, each up a diagonal, round a corner and down another: edge lines
        // two pixels either side of the middle, the second stored backwards.
        const RECT v = view->GetVisibleScreenRect();
        // Turns the corner of the visible area back into scene coordinates by taking off the
        // figure offset, so the roads lie in view wherever the town happens to be scrolled.
        ox = v.left - view->FigureOffsetX() + 60;
        oy = v.top - view->FigureOffsetY() + 100;
        std::array<std::vector<CLightningView::NodePath>, 6> nodes;
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t bx = ox + k * 20, by = oy + k * 30;
            // Each leg is 204 across and 132 up or down, twelve times 17 to 11, so a road is 408
            // pixels long when measured across. The three roads are the same shape, shifted by 20
            // and 30 pixels.
            const std::array<int32_t, 2> c[3] = {{bx, by + 132}, {bx + 204, by}, {bx + 408, by + 132}};
            CLightningView::NodePath one, two;
            for (int i = 0; i < 3; ++i) {
                one.push_back({c[i][0] + 2, c[i][1]});
                // Inserting at the front turns the order round. The middle of a road comes from
                // pairing the two lines point by point, so the point at 2 less has to be matched
                // from the other end.
                two.insert(two.begin(), std::array<int32_t, 2>{c[i][0] - 2, c[i][1]});
            }
            nodes[1].push_back(one);
            nodes[2].push_back(two);
        }
        view->SetNodePaths(nodes);
    }
    void TearDown() override {
        // The creatures go while the events and the view still exist, since the coaches refer to
        // events by their slot. The base takes down the town last.
        view->Creatures().Clear();
        g_EventQueue.Clear();
        TownFiguresTest::TearDown();
    }
    // A trip event of the overland trade to `destination` with its progress counter.
    uint16_t Trip(uint8_t destination, uint8_t counter) {
        uint16_t slot = 0;
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick + 1, EREIGNIS_GEBURTSTAG, &slot);
        // A fatal assertion is not possible here, because it needs a function that returns
        // nothing. The check only reports, and the callers go on with the slot.
        EXPECT_NE(e, nullptr);
        // The shown town is number 0. Destination 0 therefore makes a coach that arrives, with
        // town 1 at the other end, and any other destination makes one that departs.
        e->SetU8(8, destination == 0 ? 1 : 0);
        e->SetU8(9, destination);
        e->SetU8(11, 1);
        e->SetU8(21, destination == 0 ? 6 : 1);
        e->SetU8(22, counter);
        return slot;
    }
    void SetCounter(uint16_t slot, uint8_t counter) {
        // Writing the counter alone does not move a coach. The sync after it carries the new value
        // from the event into the coaches' progress.
        g_EventQueue.GetEvent(slot)->SetU8(22, counter);
        CKutsche::SyncTripProgress();
    }
    // Frames of the creature array until the coach finishes or `frames` have passed.
    bool Drive(CKutsche* k, int frames) {
        bool alive = true;
        // Stops at the first update that returns false, so a finished coach is not updated again.
        for (int i = 0; i < frames && alive; ++i) {
            g_FrameClock.frameTime += 40;
            alive = k->Update();
        }
        return alive;
    }
    static POINT Centre(uint32_t road, uint32_t i) {
        int32_t x = 0, y = 0;
        EXPECT_TRUE(CKutsche::RoadPoint(road, i, x, y));
        // The road points are fixed point with 16 fraction bits and are returned here in whole
        // pixels, ready to compare with IntX and IntY.
        return POINT{x >> 16, y >> 16};
    }
    int32_t ox = 0, oy = 0;
};

TEST_F(CoachTest, ADepartingCoachDrivesFromTownToTheMapEdgeWithItsTripAndIsGone) {
    const uint16_t slot = Trip(1, 0);
    auto* k = dynamic_cast<CKutsche*>(view->SpawnCreature(0, 0, CKutsche::kType, slot, 0));
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->arriving, 0);
    EXPECT_NE(k->road, CKutsche::MiddleRoad()) << "departures take one of the other roads";
    // A road is stored from the map's edge inwards, so a departing coach starts at the last point
    // and travels the points backwards.
    const POINT last = Centre(k->road, 2);
    EXPECT_EQ(k->IntX(), last.x);
    EXPECT_EQ(k->IntY(), last.y);
    EXPECT_EQ(k->heading, 224) << "back up the road's second leg";
    EXPECT_TRUE(Drive(k, 10));
    EXPECT_LE(last.x - k->IntX(), 1) << "progress 0: it waits at the gate, at most a step of 255 on";
    // Half-way: past the corner, on the first leg.
    SetCounter(slot, 170);
    EXPECT_TRUE(Drive(k, 1));
    EXPECT_LT(k->IntX(), Centre(k->road, 1).x);
    EXPECT_EQ(k->heading, 160);
    EXPECT_EQ(k->direction, 160);
    SetCounter(slot, 255);
    EXPECT_FALSE(Drive(k, 3)) << "at the map's edge the coach is finished";
}

TEST_F(CoachTest, AnArrivingCoachFollowsTheCountdownToTheLastPointAndStaysAfterItsTripEnds) {
    // An arriving trip counts down, so the progress is 255 less the counter: a counter of 255 is
    // the start at the edge and 0 is the end in the town.
    const uint16_t slot = Trip(0, 255);
    auto* k = dynamic_cast<CKutsche*>(view->SpawnCreature(0, 0, CKutsche::kType, slot, 0));
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->arriving, 1);
    EXPECT_EQ(k->road, CKutsche::MiddleRoad());
    CKutsche::SyncTripProgress();
    EXPECT_EQ(k->progress, 0);
    EXPECT_EQ(k->IntX(), Centre(k->road, 0).x);
    SetCounter(slot, 0);
    EXPECT_EQ(k->progress, 255);
    // Unlike the departing coach, one that has arrived is not finished at the end of its road and
    // its updates keep returning true.
    EXPECT_TRUE(Drive(k, 3));
    const POINT end = Centre(k->road, 2);
    EXPECT_EQ(k->IntX(), end.x);
    EXPECT_EQ(k->IntY(), end.y);
    // The trip ends: an arriving coach keeps standing (it is in sight).
    CKutsche::DropOwner(slot);
    // The value -1 stands for a coach without a trip.
    EXPECT_EQ(k->trip, -1);
    EXPECT_TRUE(Drive(k, 3));
}

TEST_F(CoachTest, BetweenTicksTheCoachMovesAtMostOneStepBeyondItsProgress) {
    const uint16_t slot = Trip(0, 255 - 100);
    auto* k = dynamic_cast<CKutsche*>(view->SpawnCreature(0, 0, CKutsche::kType, slot, 0));
    ASSERT_NE(k, nullptr);
    CKutsche::SyncTripProgress();
    ASSERT_EQ(k->roadLength, 408u);
    EXPECT_TRUE(k->Update());
    // 100 * 408 / 255 is exactly 160.
    EXPECT_EQ(k->travelled, 160u) << "100 of 255 of the road";
    // Ten ticks without a refresh (the game paused): one step of the 255 beyond, no more.
    g_FrameClock.frameTime = k->stamp + 10 * 3375;
    EXPECT_TRUE(k->Update());
    // One further step of progress gives 101 * 408 / 255 = 161.6, cut to 161. Ten whole ticks
    // without a new counter would give 176 if the coach simply ran on.
    EXPECT_EQ(k->travelled, 161u);
    EXPECT_EQ(k->IntX(), Centre(k->road, 0).x + 161);
}

TEST_F(CoachTest, AnOlderCoachWithoutTripGivesWayWhenANewOneEntersTheLastLeg) {
    const uint16_t first = Trip(0, 0);
    auto* old = dynamic_cast<CKutsche*>(view->SpawnCreature(0, 0, CKutsche::kType, first, 0));
    ASSERT_NE(old, nullptr);
    CKutsche::SyncTripProgress();
    EXPECT_TRUE(Drive(old, 2));
    // The old coach has reached the end and loses its trip there. It goes on standing in sight,
    // which is the state the new coach has to clear away.
    CKutsche::DropOwner(first);
    const uint16_t second = Trip(0, 255);
    auto* fresh = dynamic_cast<CKutsche*>(view->SpawnCreature(0, 0, CKutsche::kType, second, 0));
    ASSERT_NE(fresh, nullptr);
    // A progress of 40 is 64 pixels, well before the corner at 204. The later 200 is 320 pixels
    // and lies on the second leg.
    SetCounter(second, 255 - 40);
    EXPECT_TRUE(Drive(fresh, 2));
    EXPECT_EQ(old->leave, 0) << "the new coach is still on its first leg";
    EXPECT_TRUE(Drive(old, 1));
    SetCounter(second, 255 - 200);
    EXPECT_TRUE(Drive(fresh, 2));
    // The update of the new coach only marks the old one. It is the old coach's own next update
    // that ends it, so nothing is removed while another coach is being updated.
    EXPECT_EQ(old->leave, 1);
    EXPECT_FALSE(old->Update());
}

TEST_F(CoachTest, WalkersMeasureTheNearestCoachOnTheirRoad) {
    EXPECT_EQ(CKutsche::NearestOnRoad(0, 0, 0), 65535) << "no coach anywhere";
    const uint16_t slot = Trip(0, 255);
    auto* k = dynamic_cast<CKutsche*>(view->SpawnCreature(0, 0, CKutsche::kType, slot, 0));
    ASSERT_NE(k, nullptr);
    // Some other road than the coach's own, with the remainder keeping the number between 0 and 2.
    // A coach on a different road must not count, however near it is.
    const uint32_t other = (k->road + 1) % 3;
    EXPECT_EQ(CKutsche::NearestOnRoad(k->IntX(), k->IntY(), other), 65535);
    // The vertical distance counts at the tiles' scale: 11 down weighs as 17 across.
    EXPECT_EQ(CKutsche::NearestOnRoad(k->IntX() + 5, k->IntY() + 11, k->road), 17);
    EXPECT_EQ(CKutsche::NearestOnRoad(k->IntX() - 30, k->IntY() + 11, k->road), 30);
    // A walker beside it steps aside: 8 pixels when close, less further away, none from 68.
    EXPECT_EQ(CPathCreature::CoachSideStep(10), 8);
    EXPECT_EQ(CPathCreature::CoachSideStep(50), 3);
    EXPECT_EQ(CPathCreature::CoachSideStep(68), 0);
}

TEST_F(TownFiguresTest, EnteringATownShowsTheCoachesOfTheTripsWaitingAtItsGate) {
    // The drawn town maps give three roads of two edge lines each, in scene pixels.
    ASSERT_EQ(view->NodeList(1).size(), 3u);
    ASSERT_EQ(view->NodeList(2).size(), 3u);
    for (size_t r = 0; r < 3; ++r) {
        // The two edge lines must have the same number of points, because a point on the middle of
        // the road is taken from one of each.
        ASSERT_EQ(view->NodeList(1)[r].size(), view->NodeList(2)[r].size());
        EXPECT_GE(view->NodeList(1)[r].size(), 2u);
        // The road's first point lies at the map's edge, its last inside the walls.
        int32_t x, y, c, row;
        ASSERT_TRUE(CKutsche::RoadPoint(static_cast<uint32_t>(r), 0, x, y));
        view->ScreenToTile(x >> 16, y >> 16, c, row);
        // Accepts a start within two cells of any of the map's four edges.
        EXPECT_TRUE(c <= 1 || row <= 1 || c >= view->GetCols() - 2 || row >= view->GetRows() - 2)
            << "road " << r << " starts at " << c << "," << row;
    }
    uint16_t slot = 0;
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick + 1, EREIGNIS_GEBURTSTAG, &slot);
    ASSERT_NE(e, nullptr);
    // Origin 0 and destination 1 make this a trip that leaves the shown town, so entering the town
    // must put its coach at the gate.
    e->SetU8(8, 0);
    e->SetU8(9, 1);
    e->SetU8(11, 1);
    e->SetU8(21, 1);
    view->EnterTown(0, true, false, true, false);
    ASSERT_NE(CKutsche::Head(), nullptr);
    EXPECT_EQ(CKutsche::Head()->trip, slot);
    // The simulation releases it when the wagon leaves the gate.
    notices.WagonReleased(slot);
    // A departing coach that has lost its trip is finished at its next update, while an arriving
    // one in sight stays where it is.
    EXPECT_FALSE(CKutsche::Head()->Update());
    g_EventQueue.Clear();
}

// ---- fishing boats ----

TEST_F(TownFiguresTest, FishermenRowOutOnTheirOwnPathsFishAndRowBack) {
    std::array<std::vector<CLightningView::NodePath>, 6> nodes;
    const int32_t x0 = 400, y0 = 400;
    nodes[4].push_back({{x0, y0}, {x0 - 68, y0 - 44}, {x0 - 136, y0}});
    nodes[4].push_back({{x0 + 600, y0}, {x0 + 668, y0 - 44}});
    view->SetNodePaths(nodes);
    // A house out of reach of every path gets no fisherman.
    EXPECT_EQ(view->SpawnFisherman(x0 + 2000, y0), nullptr);
    // The house is 590 pixels across from the start of path 0 and 10 from that of path 1, so the
    // second path is the nearer one.
    auto* f = dynamic_cast<CFischerCr*>(view->SpawnFisherman(x0 + 590, y0 + 20));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->path, 1) << "the path starting nearest the house";
    EXPECT_EQ(view->FishingPathFree()[1], 0);
    // Spawned right on the start of path 1, but that path is in use, so this fisherman is moved to
    // the start of path 0. His first leg leads up to the left, which is heading 224.
    auto* g = dynamic_cast<CFischerCr*>(view->SpawnCreature((x0 + 600) << 16, y0 << 16, 24, 0, 32));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->path, 0) << "the taken path is passed over";
    EXPECT_EQ(g->IntX(), x0);
    EXPECT_EQ(g->heading, 224);
    auto* h = dynamic_cast<CFischerCr*>(view->SpawnCreature(x0 << 16, y0 << 16, 24, 0, 32));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->path, 0) << "with every path taken the first serves again";
    view->Creatures().Remove(static_cast<uint16_t>(h->index));
    bool fished = false, back = false, turned = false;
    int32_t farthest = x0;
    for (int i = 0; i < 20000 && !back; ++i) {
        g_FrameClock.frameTime += 40;
        view->Creatures().elapsed = 40;
        EXPECT_TRUE(g->Update());
        EXPECT_EQ(g->direction % 64, 32) << "diagonals only";
        fished = fished || g->currentCode == 13;
        turned = turned || g->currentCode == 137 || g->currentCode == 138;
        // This path runs to the left, so the farthest point is the smallest x.
        farthest = std::min(farthest, g->IntX());
        // He also has returning 0 and point 1 when he first sets out. Only together with having
        // fished does it mean that he has been back at the shore and is leaving again.
        back = fished && g->returning == 0 && g->point == 1;
    }
    EXPECT_TRUE(fished);
    EXPECT_TRUE(turned);
    EXPECT_TRUE(back) << "he sets out again from the shore";
    EXPECT_LE(farthest, x0 - 68);
}

TEST_F(TownFiguresTest, TheDrawnTownHasFishingPathsOnTheWaterAndAnOfficialsWalk) {
    ASSERT_FALSE(view->NodeList(4).empty());
    for (const auto& path : view->NodeList(4)) {
        ASSERT_GE(path.size(), 2u);
        for (const auto& p : path) {
            int32_t c, r;
            view->ScreenToTile(p[0], p[1], c, r);
            EXPECT_EQ(view->GroundKind(c, r), 14) << p[0] << "," << p[1];
        }
        for (size_t i = 1; i < path.size(); ++i) {
            const int32_t dx = path[i][0] - path[i - 1][0], dy = path[i][1] - path[i - 1][1];
            // Multiplying crosswise tests the ratio of 17 to 11 without a division, so no rounding
            // can hide a leg that is slightly off. The absolute values cover all four diagonals.
            EXPECT_EQ(std::abs(dx) * 11, std::abs(dy) * 17) << "legs run on the diagonals";
        }
    }
    ASSERT_EQ(view->NodeList(3).size(), 1u);
    EXPECT_GE(view->NodeList(3)[0].size(), 2u);
}

} // namespace

TEST_F(TownFiguresTest, ArrivingCitizensAreOnTheirRoadForTheGateUntilTheyFinishOrAreStarted) {
    ASSERT_GE(view->NodeList(1).size(), 3u);
    // The town grew, so travellers came while its roads were filled at entry: they are on
    // their roads, everybody else is in town.
    size_t onRoads = 0;
    for (int32_t k = 0; k < 4; ++k) {
        const CLightningView::PathWalkerList& l = view->PathWalkers(k);
        // A list holds three groups one after the other: first start walkers in town, then onPath
        // arriving on the roads, then queued leaving. The three counts must add up to its length,
        // and the checks below find the groups by these offsets.
        EXPECT_EQ(size_t(l.start) + l.onPath + l.queued, l.walkers.size()) << k;
        for (size_t i = l.start; i < size_t(l.start) + l.onPath; ++i) {
            const auto* w = dynamic_cast<const CPathCreature*>(l.walkers[i]);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->pathState, 1) << "kind " << k;
            EXPECT_LT(w->pathNumber, 3);
        }
        onRoads += size_t(l.onPath) + l.queued;
    }
    EXPECT_GT(onRoads, 0u);
    // From empty roads on.
    view->RemoveQueuedPathWalkers();
    for (int32_t k = 0; k < 4; ++k) {
        const CLightningView::PathWalkerList& l = view->PathWalkers(k);
        // A copy of those on the roads is taken first, because removing a creature also takes it
        // out of the list being walked through.
        const std::vector<CCreature*> onRoad(l.walkers.begin() + l.start, l.walkers.end());
        for (CCreature* f : onRoad)
            view->Creatures().Remove(static_cast<uint16_t>(f->index));
    }
    for (int32_t k = 0; k < 4; ++k) {
        const CLightningView::PathWalkerList& l = view->PathWalkers(k);
        EXPECT_EQ(l.start, l.walkers.size()) << k;
        EXPECT_EQ(l.onPath + l.queued, 0);
    }
    ASSERT_GT(view->CountWalkers(1, 0), 0u);
    // Every interval is over: the first kind (beggars) gets an arrival on a road, each kind with
    // walkers in town sends one off, one kind gets a traveller the other way.
    auto nextStep = [&] {
        // Nearly 14 hours are added in one go, so that no arrival or departure is still waiting
        // for its interval.
        g_FrameClock.frameTotal += 50000000;
        view->PopulationStep();
    };
    nextStep();
    CLightningView::PathWalkerList& beggars = view->PathWalkers(0);
    ASSERT_EQ(beggars.onPath, 1);
    ASSERT_EQ(view->CountWalkers(0, 1), 1u);
    auto* arriving = dynamic_cast<CPathCreature*>(beggars.walkers[beggars.start]);
    ASSERT_NE(arriving, nullptr);
    EXPECT_EQ(arriving->GetType(), 4);
    EXPECT_EQ(arriving->pathState, 1);
    size_t leaving = 0;
    for (int32_t k = 0; k < 4; ++k) {
        const CLightningView::PathWalkerList& l = view->PathWalkers(k);
        EXPECT_EQ(size_t(l.start) + l.onPath + l.queued, l.walkers.size()) << k;
        leaving += l.queued;
    }
    EXPECT_GT(leaving, 0u);

    // A gate on the walker's road sees it; it stops seeing it when the walker is finished.
    const auto& road = view->NodeList(1)[arriving->pathNumber];
    const auto& mid = road[road.size() / 2];
    auto* gate = dynamic_cast<CStadttorCr*>(view->SpawnCreature(mid[0] << 16, mid[1] << 16, 25, 0, 32));
    ASSERT_NE(gate, nullptr);
    ASSERT_EQ(gate->gateNumber, arriving->pathNumber);
    EXPECT_TRUE(gate->WalkerOnGatePath());
    view->OnCreatureFinished(arriving);
    EXPECT_EQ(beggars.onPath, 0);
    // The finished walker's address is only compared here and not followed. It must be out of the
    // list, or the gate would go on seeing somebody who is gone.
    EXPECT_EQ(std::count(beggars.walkers.begin(), beggars.walkers.end(), arriving), 0);
    EXPECT_FALSE(gate->WalkerOnGatePath());

    // Those leaving on the roads are taken off the scene, those in town and arriving stay.
    nextStep();
    ASSERT_EQ(beggars.onPath, 1);
    // This is the beggar who has just arrived on the road, the first after those in town. He is
    // not one of the group counted by queued, so the removal below has to spare him.
    CCreature* queued = beggars.walkers[beggars.start];
    std::vector<CCreature*> gone;
    for (int32_t k = 0; k < 4; ++k) {
        const CLightningView::PathWalkerList& l = view->PathWalkers(k);
        gone.insert(gone.end(), l.walkers.begin() + l.start + l.onPath, l.walkers.end());
    }
    ASSERT_FALSE(gone.empty());
    // The slots are noted before the removal, as the figures cannot be asked for their index
    // afterwards. Later each slot is only checked for no longer holding the same figure.
    std::vector<uint16_t> slots;
    for (CCreature* f : gone)
        slots.push_back(static_cast<uint16_t>(f->index));
    view->RemoveQueuedPathWalkers();
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(view->PathWalkers(k).queued, 0) << k;
    for (size_t i = 0; i < slots.size(); ++i)
        EXPECT_NE(view->Creatures().Get(slots[i]), gone[i]);
    EXPECT_EQ(view->Creatures().Get(static_cast<uint16_t>(queued->index)), queued);

    // A siege starts the walkers on the roads: the arriving one hurries on along its road.
    const uint16_t inTown = beggars.start;
    view->StartQueuedPathWalkers();
    EXPECT_EQ(beggars.onPath, 1);
    // The boundary to those in town must not move: the walker is hurried along his road and not
    // counted as having arrived.
    EXPECT_EQ(beggars.start, inTown);
    EXPECT_EQ(beggars.walkers[inTown], queued);
    EXPECT_EQ(static_cast<CPathCreature*>(queued)->pathState, 1);
    EXPECT_EQ(static_cast<CPathCreature*>(queued)->hurry, 1);
}

TEST_F(TownFiguresTest, ATravellerSetAheadStandsOnALaterPointOfHisRoadAndKeepsTheLastLegToWalk) {
    // One going out of town walks the backward road from its gate, which lies out of sight:
    // he comes onto its first point past the town's mark facing the way he came, turns round
    // there and walks on. Set ahead, he stands where he would be.
    view->CenterOnTile(2, 2);
    // Outside means a cell without the town's walkable mark. The path's points are stored in scene
    // pixels and are turned into cells first.
    auto outside = [&](const std::array<int32_t, 2>& p) {
        int32_t c, r;
        view->ScreenToTile(p[0], p[1], c, r);
        return !view->IsWalkableMark(c, r);
    };
    // The upper half of the parameter is 2, the path state of a walker who leaves the town. The
    // position given is 0, 0, as he is put onto a point of his path.
    auto* leaving = dynamic_cast<CPathCreature*>(view->SpawnCreature(0, 0, 1, 0x20000u, 96));
    ASSERT_NE(leaving, nullptr);
    ASSERT_EQ(leaving->pathState, 2);
    {
        const auto& path = view->BackwardPaths()[leaving->pathNumber];
        const uint8_t at = leaving->pointIndex;
        // At least 1, because the direction back is taken from the point before. The next
        // assertion makes sure of a point after it for the direction ahead.
        ASSERT_GE(at, 1);
        ASSERT_LT(at + 1u, path.size());
        EXPECT_TRUE(outside(path[at]));
        // Starts at 1, so the gate's own point is left out. No point before the chosen one may lie
        // outside, or he would have come into the scene too late.
        for (uint8_t i = 1; i < at; ++i)
            EXPECT_FALSE(outside(path[i])) << "point " << int(i) << " is the first outside";
        EXPECT_EQ(leaving->IntX(), path[at][0]);
        EXPECT_EQ(leaving->IntY(), path[at][1]);
        const uint8_t back = DirectionOf(path[at - 1][0] - path[at][0], path[at - 1][1] - path[at][1]);
        const uint8_t ahead = DirectionOf(path[at + 1][0] - path[at][0], path[at + 1][1] - path[at][1]);
        EXPECT_EQ(leaving->direction, back);
        bool onHisWay = false;
        for (int k = 0; k < 400 && !onHisWay; ++k) {
            g_FrameClock.frameTime += 40;
            view->Creatures().elapsed = 40;
            ASSERT_TRUE(leaving->Walk(leaving->GetAnimSet()));
            // Both conditions are needed: the index alone changes as soon as the next point is his
            // goal, and the direction shows that the turn has been completed.
            onHisWay = leaving->pointIndex == at + 1 && leaving->direction == ahead;
        }
        EXPECT_TRUE(onHisWay) << "turned round for the road out";
        view->OnCreatureFinished(leaving);
    }
    auto* w = dynamic_cast<CPathCreature*>(view->SpawnCreature(0, 0, 1, 0x20000u, 96));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->pathState, 2);
    const auto& path = view->BackwardPaths()[w->pathNumber];
    const uint8_t first = w->pointIndex;
    ASSERT_LT(first + 1u, path.size());
    // After a skip of one he stands on the point he was given at the start, and pointIndex names
    // the one he is walking to. Position and index therefore differ by one point from here on.
    w->SkipAlongPath(w->GetAnimSet(), 1);
    EXPECT_EQ(w->pointIndex, first + 1);
    EXPECT_EQ(w->IntX(), path[first][0]);
    EXPECT_EQ(w->IntY(), path[first][1]);
    EXPECT_EQ(w->direction,
              DirectionOf(path[first + 1][0] - path[first][0], path[first + 1][1] - path[first][1]));
    w->SkipAlongPath(w->GetAnimSet(), 1000);
    // A skip far beyond the end stops with the last point as the goal. The index is an 8-bit
    // number, so on a very long path it ends at 254.
    EXPECT_EQ(w->pointIndex, std::min<size_t>(path.size() - 1, 254));
    EXPECT_TRUE(w->Walk(w->GetAnimSet())) << "the last leg is still to walk";
}

TEST_F(TownFiguresTest, TooManyTownsfolkLeaveOnlyOutOfSightTheLongestInTownFirst) {
    CTown& town = g_World.towns[0];
    CLightningView::PathWalkerList& poor = view->PathWalkers(1);
    ASSERT_GE(poor.start, 3);
    // The town has shrunk to a handful of poor: each step one walker too many leaves.
    town.classes[TownPopulation::ClassOfKind(1)] = 50;
    auto outOfSight = [&](const CCreature* f) { return !view->IsNearView(f->IntX(), f->IntY()); };
    CCreature* oldest = nullptr;
    // Those in town stand in the list in the order they came. The first one found out of sight is
    // therefore the one who has been there longest.
    for (size_t i = 0; i < poor.start && !oldest; ++i)
        if (outOfSight(poor.walkers[i])) oldest = poor.walkers[i];
    ASSERT_NE(oldest, nullptr);
    // Whoever is in sight is noted before the step. All of them must still be in the list
    // afterwards, even if they came before the one who leaves.
    std::vector<CCreature*> inSight;
    for (size_t i = 0; i < poor.start; ++i)
        if (!outOfSight(poor.walkers[i])) inSight.push_back(poor.walkers[i]);
    const uint16_t before = poor.start;
    const uint16_t slot = static_cast<uint16_t>(oldest->index);
    g_FrameClock.frameTotal += kPopulationStepMs;
    view->PopulationStep();
    EXPECT_LT(poor.start, before);
    EXPECT_EQ(std::count(poor.walkers.begin(), poor.walkers.end(), oldest), 0);
    EXPECT_NE(view->Creatures().Get(slot), oldest);
    for (CCreature* f : inSight)
        EXPECT_NE(std::find(poor.walkers.begin(), poor.walkers.end(), f), poor.walkers.end());
}

namespace {

// The effects (type 18) of a kind in the scene.
size_t EffectsOfKind(CLightningView& view, uint8_t kind) {
    size_t n = 0;
    // Empty slots need no test of their own, as a dynamic_cast of null gives null and the
    // condition then fails.
    for (uint32_t i = 1; i <= view.Creatures().used; ++i)
        if (auto* e = dynamic_cast<CSingleAnim*>(view.Creatures().Get(static_cast<uint16_t>(i)));
            e && e->Kind() == kind)
            ++n;
    return n;
}

// Adds nothing to the fixture and only gives the following tests a suite name of their own.
class TownLifeTest : public TownFiguresTest {};

TEST_F(TownLifeTest, PlagueRatsStayOutOfSightWhileThePlagueLastsAndAnimalsPrintTheSnow) {
    // A street cell inside the wall, the view turned away from it.
    CTown& town = g_World.towns[0];
    // The value -1 means that nothing has been found yet, and it also ends both loops as soon as a
    // cell is taken.
    int32_t rx = -1, ry = -1, rc = 0, rr = 0;
    for (int32_t r = 0; r < view->GetRows() && rx < 0; ++r)
        for (int32_t c = 0; c < view->GetCols() && rx < 0; ++c)
            if (view->GroundKind(c, r) == 16 && view->IsWalkableMark(c, r)) {
                // Open street all round, so that it is not trapped.
                bool open = true;
                // The eight neighbours are reached in steps of 32, from 0 to 224. StepTile changes
                // the cell it is given, so each step starts from a fresh copy.
                for (uint8_t d = 0; d < 8 && open; ++d) {
                    int32_t nc = c, nr = r;
                    view->StepTile(nc, nr, static_cast<uint8_t>(d * 32));
                    open = view->GroundKind(nc, nr) == 16 && view->IsWalkableMark(nc, nr) &&
                           view->UpperKind(nc, nr) == 0;
                }
                if (!open) continue;
                view->TileToScreen(c, r, rx, ry);
                rc = c, rr = r;
            }
    ASSERT_GE(rx, 0);
    // Nor hemmed in by townsfolk who happen to stand there.
    for (uint32_t i = 1; i <= view->Creatures().used; ++i)
        if (CCreature* f = view->Creatures().Get(static_cast<uint16_t>(i))) {
            int32_t c, r;
            view->ScreenToTile(f->IntX(), f->IntY(), c, r);
            if (std::abs(c - rc) <= 3 && std::abs(r - rr) <= 6)
                view->Creatures().Remove(static_cast<uint16_t>(i));
        }
    // Turns the view to the corner of the map that lies in the other half both ways, which takes
    // the cell as far out of sight as the map allows. The assertion below confirms it for towns of
    // any size.
    view->CenterOnTile(rc < view->GetCols() / 2 ? view->GetCols() - 1 : 0,
                       rr < view->GetRows() / 2 ? view->GetRows() - 1 : 0);
    const RECT vis = view->GetVisibleScreenRect();
    const int32_t sx = rx + view->FigureOffsetX(), sy = ry + view->FigureOffsetY();
    ASSERT_TRUE(sx < vis.left || sx > vis.right || sy < vis.top || sy > vis.bottom) << "out of sight";
    const uint32_t flags = town.flags;
    // The plague comes first, then the same rat without it. The place and the view are the same
    // both times, so the flag alone decides whether the update returns true.
    for (bool plague : {true, false}) {
        town.flags = plague ? (flags | kCrisisPlague) : (flags & ~kCrisisPlague);
        const int32_t counted = view->CountRats();
        CCreature* rat = view->SpawnCreature(rx << 16, ry << 16, 26, 0, 96);
        ASSERT_NE(rat, nullptr);
        EXPECT_EQ(view->CountRats(), counted + 1) << "a rat counts itself in";
        view->Creatures().elapsed = 1;
        EXPECT_EQ(rat->Update(), plague)
            << (plague ? "in the plague it stays" : "without it, gone out of sight");
        view->OnCreatureFinished(rat);
        EXPECT_EQ(view->CountRats(), counted) << "and is counted off when gone";
    }
    // While the plague lasts, the streets' upkeep brings a rat for one that left.
    town.flags = flags | kCrisisPlague;
    // A new rat comes only while there are fewer than the town's number calls for. Without this
    // the step could rightly bring none.
    ASSERT_GT(TownPopulation::RatTarget(town.population, town.flags), view->CountRats());
    const int32_t rats = view->CountRats();
    g_FrameClock.frameTotal += kPopulationStepMs;
    view->PopulationStep();
    EXPECT_EQ(view->CountRats(), rats + 1);
    town.flags = flags;

    // A town animal walking through the snow in sight leaves prints at the phases of its record.
    view->CenterOnTile(view->GetCols() / 2, view->GetRows() / 2);
    view->SetWinterStage(4);
    int32_t x, y;
    view->TileToScreen(view->GetScrollCol() + 8, view->GetScrollRow() + 12, x, y);
    auto* dog = dynamic_cast<CStadttier*>(view->SpawnCreature(x << 16, y << 16, 17, 1, 96));
    ASSERT_NE(dog, nullptr);
    // The two kinds are added up, since either of them counts as a print, and the number before
    // the walk is taken off by the comparison.
    const size_t before = EffectsOfKind(*view, 197) + EffectsOfKind(*view, 198);
    for (int i = 0; i < 100; ++i) {
        g_FrameClock.frameTime += 40;
        view->Creatures().elapsed = 40;
        // The walking sequence is started again in every frame, so that the dog does not pick
        // another one in which he would leave no prints.
        dog->StartSequence(dog->GetAnimSet(), 2);
        if (!dog->Update()) break;
    }
    EXPECT_GT(EffectsOfKind(*view, 197) + EffectsOfKind(*view, 198), before);
}

TEST_F(TownLifeTest, AnAnimalWithNoWayLeftIsDoneWithAtOnceEvenInSight) {
    // Open water in sight, water all round: no way for a dog in any direction.
    view->CenterOnTile(view->GetCols() / 2, view->GetRows() / 2);
    int32_t wc = -1, wr = -1;
    for (int32_t r = view->GetScrollRow() + 4; r < view->GetScrollRow() + view->VisibleRows() - 4 && wc < 0;
         ++r)
        for (int32_t c = view->GetScrollCol() + 2;
             c < view->GetScrollCol() + view->VisibleCols() - 2 && wc < 0; ++c) {
            // The cell and its eight neighbours must all be water. With land beside it the dog
            // could step ashore and would not be trapped.
            bool water = view->GroundKind(c, r) == 14;
            for (uint8_t d = 0; d < 8 && water; ++d) {
                int32_t nc = c, nr = r;
                view->StepTile(nc, nr, static_cast<uint8_t>(d * 32));
                water = view->GroundKind(nc, nr) == 14;
            }
            if (water) wc = c, wr = r;
        }
    if (wc < 0) {
        // The home town's harbour lies elsewhere: look there.
        for (int32_t r = 4; r < view->GetRows() - 4 && wc < 0; ++r)
            for (int32_t c = 2; c < view->GetCols() - 2 && wc < 0; ++c) {
                bool water = view->GroundKind(c, r) == 14;
                for (uint8_t d = 0; d < 8 && water; ++d) {
                    int32_t nc = c, nr = r;
                    view->StepTile(nc, nr, static_cast<uint8_t>(d * 32));
                    water = view->GroundKind(nc, nr) == 14;
                }
                if (water) wc = c, wr = r;
            }
        ASSERT_GE(wc, 0) << "no open water in the town";
        view->CenterOnTile(wc, wr);
    }
    int32_t x, y;
    view->TileToScreen(wc, wr, x, y);
    auto* dog = dynamic_cast<CStadttier*>(view->SpawnCreature(x << 16, y << 16, 17, 1, 96));
    ASSERT_NE(dog, nullptr);
    // The dog has to be in sight, as an animal out of sight may be removed for that reason alone
    // and the test would prove nothing.
    ASSERT_TRUE(dog->IsOnScreen());
    bool gone = false;
    // 400 frames of 40 ms allow 16 seconds for him to try the directions and give up.
    for (int i = 0; i < 400 && !gone; ++i) {
        g_FrameClock.frameTime += 40;
        view->Creatures().elapsed = 40;
        gone = !dog->Update();
    }
    EXPECT_TRUE(gone) << "a trapped animal does not wait to be out of sight";
}

TEST_F(TownLifeTest, FogBringsItsCloudsInRowsAndTakesThemAwayWhenItLifts) {
    COptionsScreen options;
    options.GetOptions()[OPT_WEATHER] = 3;
    // The global points at the local options until it is set back to null at the end of the test.
    // The clouds need the weather option at 3; at 2 the same fog comes without them.
    g_pOptionsScreen = &options;
    view->ShowWeather(kWeatherFog, 0, true);
    // A copy of the list, so the checks do not depend on what the view does with its own when the
    // fog lifts.
    const std::vector<CCreature*> clouds = view->FogClouds();
    ASSERT_EQ(clouds.size(), 100u);
    // Collects the different heights. 100 clouds on 20 heights give the rows, whatever order the
    // clouds were made in.
    std::set<int32_t> rows;
    for (CCreature* c : clouds) {
        EXPECT_EQ(c->GetType(), 28);
        rows.insert(c->IntY());
        EXPECT_GE(c->IntX(), -view->SceneWidth() / 10);
        EXPECT_LT(c->IntX(), view->SceneWidth());
    }
    EXPECT_EQ(rows.size(), 20u) << "twenty rows of five";
    view->ShowWeather(0, 0, true);
    EXPECT_TRUE(view->FogClouds().empty());
    // The view's list being empty does not show that the clouds have left the scene, so the whole
    // creature array is searched for them as well.
    for (uint32_t i = 1; i <= view->Creatures().used; ++i)
        if (CCreature* f = view->Creatures().Get(static_cast<uint16_t>(i))) {
            EXPECT_NE(f->GetType(), 28);
        }
    // With fewer weather details there are no clouds.
    options.GetOptions()[OPT_WEATHER] = 2;
    view->ShowWeather(kWeatherFog, 0, true);
    EXPECT_TRUE(view->FogClouds().empty());
    view->ShowWeather(0, 0, true);
    g_pOptionsScreen = nullptr;
}

TEST_F(TownLifeTest, TheWaterStepsAtTheGamesPaceAndABoatsWakeWalksAfterItsBow) {
    struct Case {
        uint32_t msPerTick, step;
    };
    const uint32_t saved = g_Session.normalMsPerTick;
    // The step is a sixth of the tick's length and at least 20: 234 gives 39, 600 gives 100, while
    // 60 and 100 would give 10 and 16 and are raised to 20.
    for (const Case c : {Case{234, 39}, Case{600, 100}, Case{60, 20}, Case{100, 20}, Case{1200, 200}}) {
        g_Session.normalMsPerTick = c.msPerTick;
        EXPECT_EQ(view->WaterStepMs(), c.step) << c.msPerTick;
    }
    int32_t x, y;
    ASSERT_TRUE(OpenWaterInView(x, y));
    // With this tick length a water step lasts 100 ms, the same amount by which the loop below
    // moves the time.
    g_Session.normalMsPerTick = 600;
    CCreature* boat = view->SpawnCreature(x << 16, y << 16, 24, 0, 64);
    ASSERT_NE(boat, nullptr);
    uint32_t now = 900000;
    // Spawning the boat may disturb the water, so it is stepped until no block is active any more.
    // A few rounds are run in any case, so that water which has not yet begun to move is not taken
    // for calm.
    for (int i = 0; i < 3000 && !(i > 2 && view->GetRipples().ActiveBlocks().empty()); ++i)
        view->StepWater(now += 100);
    ASSERT_TRUE(view->GetRipples().ActiveBlocks().empty()) << "the water calmed";
    view->StepWater(now += 1000);
    EXPECT_TRUE(view->GetRipples().ActiveBlocks().empty()) << "a boat lying still leaves no wake";
    // The boat is moved by hand and not updated, so the wake must come from the water step
    // noticing the new position.
    boat->x += 20 << 16;
    view->StepWater(now += 1000);
    EXPECT_FALSE(view->GetRipples().ActiveBlocks().empty()) << "the wake followed the bow";
    view->OnCreatureFinished(boat);
    g_Session.normalMsPerTick = saved;
}

TEST_F(TownLifeTest, ASplashRingsTheWaterAndHarbourIceMeltsWithTheThaw) {
    int32_t x, y;
    ASSERT_TRUE(OpenWaterInView(x, y));
    ASSERT_TRUE(view->GetRipples().ActiveBlocks().empty());
    auto* splash = dynamic_cast<CSingleAnim*>(view->SpawnCreature(x << 16, y << 16, 18, 0, 0));
    ASSERT_NE(splash, nullptr);
    // The spawn can yield another kind if the splash is missing from the effects, and then there
    // is nothing to test.
    if (splash->Kind() != 0) GTEST_SKIP() << "no splash among the effects";
    uint32_t now = 700000;
    view->StepWater(now += 40);
    EXPECT_FALSE(view->GetRipples().ActiveBlocks().empty()) << "the splash rang the water";

    // Ice on a frozen harbour stays; when the harbour thaws it fades out.
    CTown& town = g_World.towns[0];
    const uint32_t flags = town.flags;
    // The harbour is frozen before the ice is spawned, so that the first update finds ice that
    // belongs there and leaves its fade rate at 0.
    town.flags |= kCrisisFrozen;
    auto* ice = dynamic_cast<CSingleAnim*>(view->SpawnCreature(x << 16, y << 16, 18, 199, 0));
    ASSERT_NE(ice, nullptr);
    if (ice->Kind() == 199) {
        view->Creatures().elapsed = 40;
        ice->Update();
        EXPECT_EQ(ice->fadeRate, 0);
        town.flags &= ~kCrisisFrozen;
        ice->Update();
        // The thaw is noticed by the ice's own update, which sets the rate and also a delay of 0,
        // so the fading begins at once.
        EXPECT_EQ(ice->fadeRate, -128);
        EXPECT_EQ(ice->fadeDelay, 0u);
    }
    town.flags = flags;
}

TEST_F(TownLifeTest, EffectsAreDrawnRaisedOverTheirShadowsKeepTheirAnchorAndStepWithTheWind) {
    const std::set<uint8_t> kinds(CSingleAnim::s_kinds.begin(), CSingleAnim::s_kinds.end());
    ASSERT_TRUE(kinds.count(34)) << "the musket's smoke";
    ASSERT_TRUE(kinds.count(80)) << "the waves";
    ASSERT_TRUE(kinds.count(17));
    int32_t x, y;
    view->TileToScreen(view->GetScrollCol() + 8, view->GetScrollRow() + 14, x, y);
    // The box of what a drawing changed on a plain background.
    auto drawn = [&](auto draw) {
        // A ground of one known colour that is neither black nor white, so both dark and light
        // parts of an effect stand out from it.
        const uint32_t ground = 0xFF6080A0;
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        ryn_SetClipRect(0, 0, 800, 600);
        ryn_ClearBuffer(RYN_CLEAR_COLOUR, ground, 1.0f);
        draw();
        // The box starts turned inside out and grows with each changed pixel. If nothing was
        // drawn, left stays greater than right.
        RECT box{800, 600, 0, 0};
        RynLockInfo info{};
        if (ryn_LockTexture(RYN_BACK_BUFFER, &info) && info.pixels) {
            for (int32_t r = 0; r < 600; ++r)
                for (int32_t c = 0; c < 800; ++c)
                    if ((info.pixels[size_t(r) * size_t(info.pitch / 4) + size_t(c)] & 0xFFFFFF) !=
                        (ground & 0xFFFFFF))
                        box = RECT{std::min<int32_t>(box.left, c), std::min<int32_t>(box.top, r),
                                   std::max<int32_t>(box.right, c + 1), std::max<int32_t>(box.bottom, r + 1)};
            ryn_UnlockTexture(RYN_BACK_BUFFER);
        }
        return box;
    };
    auto within = [](const RECT& inner, const RECT& outer) {
        // The first comparison rejects such an empty box. Without it a drawing that painted
        // nothing would not be noticed as one.
        return inner.left < inner.right && inner.left >= outer.left && inner.right <= outer.right &&
               inner.top >= outer.top && inner.bottom <= outer.bottom;
    };

    // Smoke 40 pixels up is drawn as its frame, only raised; its shadow lies on the ground under
    // it, thrown aside by a fifth of the height.
    auto* smoke = dynamic_cast<CSingleAnim*>(view->SpawnCreature(x << 16, y << 16, 18, 40u << 16 | 34u, 0));
    ASSERT_NE(smoke, nullptr);
    ASSERT_EQ(smoke->Kind(), 34);
    EXPECT_EQ(smoke->height, 40);
    const CreatureFrame f = *CurrentFrame(smoke->GetAnimSet(), *smoke);
    const int32_t fx = x + view->FigureOffsetX() + f.dx, fy = y + view->FigureOffsetY() + f.dy;
    // The frame must lie well inside the buffer with room for the 40 pixels it is raised. Clipping
    // at a border would shrink the measured box and could hide a wrong place.
    ASSERT_TRUE(fx > 20 && fx + f.w < 780 && fy > 60 && fy + f.h < 580);
    const RECT raised = drawn([&] { smoke->DrawInCell(0); });
    EXPECT_TRUE(within(raised, RECT{fx, fy - 40, fx + f.w, fy - 40 + f.h}))
        << raised.left << "," << raised.top << " - " << raised.right << "," << raised.bottom;
    // The mark is set by hand because the shadow is drawn here by itself, outside the order of a
    // normal frame.
    smoke->overlayPending = 1;
    const RECT shadow = drawn([&] { smoke->DrawOverlayInCell(0); });
    // A fifth of 40 is 8, so the shadow is looked for 8 pixels to the right and at the height of
    // the ground, not raised with the smoke.
    EXPECT_TRUE(within(shadow, RECT{fx + 8, fy, fx + 8 + f.w, fy + f.h}))
        << shadow.left << "," << shadow.top << " - " << shadow.right << "," << shadow.bottom;
    view->Creatures().Remove(static_cast<uint16_t>(smoke->index));

    // A kind-17 effect stands 48 pixels below the point it was given, so that it is sorted in
    // front, and is drawn at that point.
    auto* front = dynamic_cast<CSingleAnim*>(view->SpawnCreature(x << 16, y << 16, 18, 17, 0));
    ASSERT_NE(front, nullptr);
    ASSERT_EQ(front->Kind(), 17);
    // The position used for sorting is 48 further down than the point that was given. The expected
    // picture below is worked out from y without the 48, so the drawing has to take it off again.
    EXPECT_EQ(front->IntY(), y + 48);
    const CreatureFrame g = *CurrentFrame(front->GetAnimSet(), *front);
    const int32_t gx = x + view->FigureOffsetX() + g.dx, gy = y + view->FigureOffsetY() + g.dy;
    const RECT placed = drawn([&] { front->DrawInCell(0); });
    EXPECT_TRUE(within(placed, RECT{gx, gy, gx + g.w, gy + g.h}))
        << placed.left << "," << placed.top << " - " << placed.right << "," << placed.bottom;
    view->Creatures().Remove(static_cast<uint16_t>(front->index));
    // So too a tower blown up (kind 48), drawn and linked strip by strip.
    auto* blast = dynamic_cast<CSingleAnim*>(view->SpawnCreature(x << 16, (y + 40) << 16, 18, 48, 0));
    ASSERT_NE(blast, nullptr);
    ASSERT_EQ(blast->Kind(), 48);
    const CreaturePartList* strips = CurrentParts(blast->GetAnimSet(), *blast);
    // On to where the blast is widest.
    for (int i = 0; i < 10 && strips && strips->parts.size() < 3; ++i) {
        g_FrameClock.frameTime = blast->nextStep;
        view->Creatures().elapsed = 1;
        ASSERT_TRUE(blast->Update());
        strips = CurrentParts(blast->GetAnimSet(), *blast);
    }
    ASSERT_TRUE(strips && strips->parts.size() > 1) << "a wide effect in strips";
    const CreatureFrame b = *CurrentFrame(blast->GetAnimSet(), *blast);
    const int32_t bx = x + view->FigureOffsetX() + b.dx, by = y + 40 + view->FigureOffsetY() + b.dy;
    const RECT blown = drawn([&] {
        // Each strip is drawn by a call of its own, as it hangs in a cell of its own. Only all of
        // them together give the picture that is compared with the whole frame.
        for (size_t k = 0; k < strips->parts.size(); ++k)
            blast->DrawInCell(static_cast<uint8_t>(k));
    });
    EXPECT_TRUE(within(blown, RECT{bx, by, bx + b.w, by + b.h}))
        << blown.left << "," << blown.top << " - " << blown.right << "," << blown.bottom;
    // Each strip stands in the cell under its own foot, where it is drawn.
    for (size_t k = 0; k < strips->parts.size(); ++k) {
        const CreatureFrame& p = strips->parts[k];
        int32_t c, r;
        view->ScreenToTile(x + p.dx + p.w / 2, y + 40 + p.dy + p.h, c, r);
        // A cell is stored as one number, row times columns plus column. The foot is the middle of
        // the strip's lower edge, measured from the point that was given and not from the shifted
        // position.
        EXPECT_EQ(blast->chainedIn[k], r * view->GetCols() + c) << "strip " << k;
    }
    view->Creatures().Remove(static_cast<uint16_t>(blast->index));

    // Waves roll the faster the stronger the wind: each step's wait shrinks by 9 / (wind + 8).
    const uint8_t windFrom = FigureWindDirection(), windStrength = FigureWindStrength();
    for (uint8_t wind : {0, 10}) {
        SetFigureWind(0, wind);
        auto* wave = dynamic_cast<CSingleAnim*>(view->SpawnCreature(x << 16, y << 16, 18, 80, 32));
        ASSERT_NE(wave, nullptr);
        ASSERT_EQ(wave->Kind(), 80);
        const uint32_t period = wave->GetAnimSet()->period;
        g_FrameClock.frameTime = wave->nextStep;
        view->Creatures().elapsed = 1;
        ASSERT_TRUE(wave->Update());
        // Without wind the wait is 9/8 of the period, and at strength 10 it is 9/18, or half. For
        // a period of 80 that would be 90 and 40 ms.
        EXPECT_EQ(wave->nextStep - g_FrameClock.frameTime, period * 9 / (wind + 8u)) << "wind " << int(wind);
        view->Creatures().Remove(static_cast<uint16_t>(wave->index));
    }
    SetFigureWind(windFrom, windStrength);
}

} // namespace
