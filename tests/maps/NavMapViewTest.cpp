// The chart as a player sees it: its settings, where the view may go and how fast it scrolls,
// the layers it paints on the real graphics module (dummy video), and that looking changes
// nothing of the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Rand.h"
#include "commands/CommandExecutor.h"
#include "commands/LobbyRoster.h"
#include "commands/SaveGame.h"
#include "gamescreen/WindowNotices.h"
#include "maps/NavMapScreenFixture.h"
#include "support/SimulationBytes.h"

namespace {

namespace fs = std::filesystem;

// Drives one chart through scripted frames and checks what a player could notice: scroll position,
// painted pixels, sound levels, markers and animations. The tests share global state with the map,
// chiefly the frame clock, key table, pointer position, session and world, so they set those and
// then call the map. The usual order is to place ships, select them, centre the view and call
// Update, and only then draw, since the picture depends on the ships Update has listed. Pixel
// checks read the back buffer afterwards, while inner values such as marker alpha or dirty
// rectangles come through NavMapTestAccess. The last test puts the map into a hub on the screen
// list, where scrolling can reuse pixels of the previous frame.
class NavMapViewTest : public NavMapScreenTest {};

TEST_F(NavMapViewTest, SettingsNameEveryTextureAndAShortFileNameStopsEarly) {
    EXPECT_NE(NavMapTestAccess::Background(*map), nullptr);
    EXPECT_NE(NavMapTestAccess::TownButtons(*map), nullptr);
    EXPECT_NE(NavMapTestAccess::Flag(*map), nullptr);
    EXPECT_NE(NavMapTestAccess::EventIcons(*map), nullptr);
    for (int32_t type = 0; type < 4; ++type) {
        const CPackedTexture* sprite = NavMapTestAccess::Sprite(*map, type);
        ASSERT_NE(sprite, nullptr) << type;
        ASSERT_EQ(sprite->rects.size(), 16u) << "sixteen headings";
        // Frame 5 counts from 0 across and then down, so in rows of four it is column 1, row 1: x
        // = 1 x 52 and y = 1 x 56.
        EXPECT_EQ(sprite->rects[5].x, 52) << "four frames of 52 x 56 a row";
        EXPECT_EQ(sprite->rects[5].y, 56);
    }
    // A four-letter file name: the three base textures only, then false.
    CNavMap other;
    EXPECT_FALSE(other.LoadSettings("abcd", 0));
    // The false result alone would not tell how far loading got; the flag texture still being null
    // shows that it stopped before that one.
    EXPECT_EQ(NavMapTestAccess::Flag(other), nullptr);
}

TEST_F(NavMapViewTest, TheViewStaysOnTheChart) {
    map->ReleaseResources();
    // This is the scroll before any CenterOn call in this test, and it has to outlast the release
    // of the resources just above.
    EXPECT_EQ(map->GetScrollX(), 810);
    EXPECT_EQ(map->GetScrollY(), 950);
    struct Case {
        int32_t x, y, scrollX, scrollY;
    };
    // The scroll is the wanted centre less half the window (260 and 282), cut to 0..1880 across
    // and 0..1236 down. Centre (1200, 900) gives 940 and 618 uncut, while (-500, 5000) hits the
    // left and the bottom limit at once.
    const Case cases[] = {{0, 0, 0, 0},
                          {2399, 1799, 2400 - 520, 1800 - 564},
                          {1200, 900, 1200 - 260, 900 - 282},
                          {-500, 5000, 0, 1800 - 564}};
    for (const Case& c : cases) {
        map->CenterOn(c.x, c.y);
        EXPECT_EQ(map->GetScrollX(), c.scrollX) << c.x << "," << c.y;
        EXPECT_EQ(map->GetScrollY(), c.scrollY) << c.x << "," << c.y;
    }
}

TEST_F(NavMapViewTest, KeysScrollAChartIn1500MsButAtMost128PixelsAnUpdate) {
    // The qualified call runs CDrawable's own SetVisible, not an override in the map class, so
    // nothing beyond the base visibility is triggered.
    CDrawable* base = map;
    base->CDrawable::SetVisible(true);
    map->CenterOn(1200, 900);
    // Starts at 940. The test scrolls 272 pixels in all and ends at 1212, well short of the limit
    // of 1880, so the edge of the chart never shortens a step.
    const int32_t x0 = map->GetScrollX();
    // 45 ms: 2400 x 45 / 1500 = 72 pixels.
    g_KeyTable[VK_RIGHT] = 2;
    // Pins the time of the last update to now; otherwise the first step would also count whatever
    // time had passed before, and 72 would not come out.
    NavMapTestAccess::SetLastUpdate(*map, g_FrameClock.frameTime);
    g_FrameClock.frameTime += 45;
    map->Update();
    EXPECT_EQ(map->GetScrollX(), x0 + 72);
    // A long frame is cut to 128.
    g_FrameClock.frameTime += 500;
    map->Update();
    // Uncut, 500 ms would give 2400 x 500 / 1500 = 800 pixels.
    EXPECT_EQ(map->GetScrollX(), x0 + 72 + 128);
    // A press and release between two updates scrolls once.
    g_KeyTable[VK_RIGHT] = 1;
    g_FrameClock.frameTime += 45;
    map->Update();
    // 72 + 128 + 72 = 272: a key value of 1 still earns one full step for the 45 ms.
    EXPECT_EQ(map->GetScrollX(), x0 + 272);
    g_FrameClock.frameTime += 45;
    map->Update();
    // The test did not touch the key again, so the update before must have used up the press
    // itself.
    EXPECT_EQ(map->GetScrollX(), x0 + 272);
}

TEST_F(NavMapViewTest, ShipsRoutesAndTownsArePaintedInTheirLayers) {
    const uint16_t s = world->OwnShip(ChartWorld::kTowns - 1);
    const RoutePoint sea = ChartWorld::WaterEastOf(1000, 1150);
    CShip& ship = g_FleetManager.ships[s];
    ship.state = SHIP_AT_SEA;
    ship.currentTown = TOWN_NONE;
    ship.heading = 9; // east
    ship.posX = sea.x << 16;
    ship.posY = sea.y << 16;
    ship.currentSpeed = 100;
    auto* route = new SeaRoute;
    // The last leg runs level from +60 to +160 at 50 below the ship. Its middle, +110, is probed
    // below, and on a level line the edges lie directly above and below the centre.
    route->points = {{sea.x, sea.y},
                     {static_cast<int16_t>(sea.x + 60), static_cast<int16_t>(sea.y + 50)},
                     {static_cast<int16_t>(sea.x + 160), static_cast<int16_t>(sea.y + 50)}};
    ship.route = g_FleetManager.routes.Add(route);
    ship.ownsRoute = 1;
    ChartWorld::Select({s});
    CDrawable* base = map;
    base->CDrawable::SetVisible(true);
    map->CenterOn(sea.x + 50, sea.y);
    map->Update();
    // Exactly this one ship must be listed before anything is drawn, or the flag and sprite checks
    // below would have nothing to look at.
    ASSERT_EQ(map->GetVisibleShips(), std::vector<uint16_t>{s});
    DrawAll();

    // The flag of the player's own ship: blue, at the sprite's top-left corner.
    RECT sprite;
    ASSERT_TRUE(map->ShipSpriteRect(s, sprite));
    // The probe lies 9 right and 5 down from the sprite's corner, inside the flag. The mask then
    // drops the alpha byte, which leaves red, green and blue to compare.
    const uint32_t flag = Pixel(RYN_BACK_BUFFER, sprite.left + 9, sprite.top + 5);
    EXPECT_EQ(flag & 0xFFFFFF, 0x0000FFu) << std::hex << flag;
    // The route: a centre line in its colour with darker edges, three pixels wide.
    const POINT mid = map->ToWindow(sea.x + 110, sea.y + 50);
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, mid.x, mid.y) & 0xFFFFFF, 0x687888u);
    for (int32_t dy : {-1, 1}) {
        const uint32_t edge = Pixel(RYN_BACK_BUFFER, mid.x, mid.y + dy);
        EXPECT_NE(edge & 0xFFFFFF, 0x687888u);
        // The low byte is blue and bits 16 to 23 are red, so the edge may be blended with the
        // chart beneath as long as blue outweighs red.
        EXPECT_GT(edge & 0xFF, (edge >> 16) & 0xFF) << "blue-tinted edge " << std::hex << edge;
    }
    // Off the route, ship and towns the chart shows through, as the picture has it.
    const POINT far = map->ToWindow(sea.x + 110, sea.y - 60);
    const CPackedTexture* chart = NavMapTestAccess::Background(*map);
    RynLockInfo info{};
    ASSERT_TRUE(ryn_LockTexture(static_cast<int32_t>(chart->texture), &info));
    // The chart picture is indexed with map coordinates directly, one texel to a map pixel. The
    // pitch is in bytes, hence the division by 4 for 32-bit pixels.
    const uint32_t expected = info.pixels[size_t(sea.y - 60) * (info.pitch / 4) + size_t(sea.x + 110)];
    ryn_UnlockTexture(static_cast<int32_t>(chart->texture));
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, far.x, far.y), expected);
}

TEST_F(NavMapViewTest, AThousandFramesOfHoveringChangeNoSavedByte) {
    const uint16_t s = world->OwnShip(3);
    ChartWorld::Select({s});
    CDrawable* base = map;
    base->CDrawable::SetVisible(true);
    map->CenterOn(1100, 1200);
    // Taken after the ship, the selection and the view are set up, so that only the hovering
    // itself can make a difference.
    const std::vector<uint8_t> before = SimulationBytes();
    for (int32_t frame = 0; frame < 1000; ++frame) {
        // The two remainders keep the pointer within x 40..479 and y 60..559, sweeping it over the
        // chart in steps that do not repeat at once.
        g_MousePos = POINT{40 + (frame * 7) % 440, 60 + (frame * 13) % 500};
        g_FrameClock.frameTime += 20;
        g_FrameClock.frameTotal += 20;
        map->OnMouseEvent(g_MousePos, kMouseMove);
        map->Update();
        // Drawing has to leave the game alone as well, so 20 of the 1000 frames are painted too.
        if (frame % 50 == 0) DrawAll();
    }
    EXPECT_EQ(SimulationBytes(), before);
    // A command that was posted but not yet carried out need not show in the bytes, so the
    // outgoing block is checked separately.
    EXPECT_TRUE(ChartWorld::Posted().empty());
}

TEST_F(NavMapViewTest, SoundsPanAndFadeWithTheirDistanceFromTheViewsCentre) {
    map->CenterOn(1200, 900);
    const int32_t cx = map->GetScrollX() + map->GetWidth() / 2;
    // Down the screen the map's own y position is added to the scroll, so the centre for sounds
    // lies that much lower than the scroll and half the height alone would give.
    const int32_t cy = map->GetScrollY() + map->GetY() + map->GetHeight() / 2;
    struct Case {
        int32_t panDist, volDist, dx, dy, pan, volume;
    };
    // Pan starts at 64 and moves by 64 over the pan distance, cut to 0..127: 300 of 600 gives 96,
    // and 900 would give 160 but stops at 127. Volume falls with the square of the distance: at
    // 300 of 900 it loses 90000 x 127 / 810000 = 14 and leaves 113, at 600 it leaves 71.
    const Case cases[] = {
        {600, 900, 0, 0, 64, 127},
        {600, 900, 300, 0, 96, 127 - 300 * 300 * 127 / (900 * 900)},
        {600, 900, -600, 0, 0, 127 - 600 * 600 * 127 / (900 * 900)},
        {600, 900, 900, 0, 127, 0},
        {600, 900, 0, 2000, 64, 0},
        {0, 0, 700, 700, 64, 127}, // zero distances: centred and full
    };
    for (const Case& c : cases) {
        NavMapTestAccess::SetDistances(*map, c.panDist, c.volDist);
        MapSoundSlot slot;
        slot.x = static_cast<int16_t>(cx + c.dx);
        slot.y = static_cast<int16_t>(cy + c.dy);
        // Both start outside the valid range, so an output the call left unwritten would fail the
        // checks.
        int32_t pan = -1, volume = -1;
        map->GetPanAndVolume(slot, pan, volume);
        EXPECT_EQ(pan, c.pan) << c.dx << "," << c.dy;
        EXPECT_EQ(volume, c.volume) << c.dx << "," << c.dy;
    }
}

TEST_F(NavMapViewTest, MarkersOfLostShipsFadeOverTenTicksAndNeverInFastTime) {
    const uint16_t s = world->OwnShip(3, 1, world->rival);
    CShip& ship = g_FleetManager.ships[s];
    ship.state = SHIP_AT_SEA;
    ship.currentTown = TOWN_NONE;
    ship.destinationTown = 5;
    g_GameSettings.gameKind = 0;
    map->AddEventMarker(s);
    EXPECT_EQ(map->GetEventMarkerCount(), 0) << "game kind 0 marks nothing";
    g_GameSettings.gameKind = GAMEKIND_SINGLE;
    g_Session.timeMode = 1;
    map->AddEventMarker(s);
    EXPECT_EQ(map->GetEventMarkerCount(), 0) << "fast time marks nothing";
    g_Session.timeMode = TIME_FLOW_NORMAL;
    map->AddEventMarker(s);
    map->AddEventMarker(s);
    // The same ship was added twice, yet it holds a single marker.
    ASSERT_EQ(map->GetEventMarkerCount(), 1);

    // Each tick takes a tenth of the alpha, evenly.
    for (int32_t tick = 1; tick <= 9; ++tick) {
        g_World.tick += 1;
        // The fade is worked out while the markers are drawn, from the world tick, so each tick
        // here needs a draw before the alpha can be read.
        NavMapTestAccess::DrawEventMarkers(*map);
        ASSERT_EQ(map->GetEventMarkerCount(), 1) << tick;
        // A tenth of 255 is 25.5, so tick 1 leaves 229.5 and tick 9 leaves 25.5.
        EXPECT_FLOAT_EQ(NavMapTestAccess::MarkerAlpha(*map, 0), 255.0f - 25.5f * static_cast<float>(tick));
    }
    // Two ticks pass before the next draw, which is 51 of alpha with only 25.5 left; the marker
    // must be dropped, not wrap round or go negative.
    g_World.tick += 2;
    NavMapTestAccess::DrawEventMarkers(*map);
    EXPECT_EQ(map->GetEventMarkerCount(), 0);

    // A ship that reaches its destination loses its marker at once.
    map->AddEventMarker(s);
    // No tick passes after the marker is added, so it is still at full alpha and only the arrival
    // can remove it.
    ship.currentTown = ship.destinationTown;
    NavMapTestAccess::DrawEventMarkers(*map);
    EXPECT_EQ(map->GetEventMarkerCount(), 0);
}

TEST_F(NavMapViewTest, AMarkedShipStillSelectedKeepsItsArrowFadingWithTheMarker) {
    const RoutePoint sea = ChartWorld::WaterEastOf(1000, 1150);
    const uint16_t s = world->OwnShip(0);
    CShip& ship = g_FleetManager.ships[s];
    ship.state = SHIP_AT_SEA;
    ship.currentTown = TOWN_NONE;
    ship.destinationTown = 5;
    ship.heading = 9;
    ship.posX = sea.x << 16;
    ship.posY = sea.y << 16;
    map->CenterOn(sea.x, sea.y);
    map->AddEventMarker(s);
    ASSERT_EQ(map->GetEventMarkerCount(), 1);
    // The arrow's size is read from the loaded texture, so the box searched below follows the
    // picture in use.
    const CPackedTexture* arrow = g_TextureList.FindTexture(kArrowTexture);
    ASSERT_TRUE(arrow && !arrow->rects.empty());
    RECT sprite;
    ASSERT_TRUE(map->ShipSpriteRect(s, sprite));
    // The arrow's box above the sprite, lifted by the resting bob of 10.
    const int32_t aw = arrow->rects[0].width, ah = arrow->rects[0].height;
    const int32_t left = (sprite.left + sprite.right) / 2 - aw / 2, top = sprite.top - 10 - ah;
    // Counts clearly blue pixels in the arrow's box: blue above 0x80 with red and green both below
    // 0x40.
    auto blueInArrowBox = [&] {
        int32_t n = 0;
        for (int32_t y = top; y < top + ah; ++y)
            for (int32_t x = left; x < left + aw; ++x) {
                const uint32_t p = Pixel(RYN_BACK_BUFFER, x, y);
                n += (p & 0xFF) > 0x80 && ((p >> 16) & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40;
            }
        return n;
    };
    struct Case {
        bool selected;
        bool arrow;
    };
    // The unselected case comes first and must find no blue, which proves that the marker puts
    // none in the box. Blue in the second case can then only come from the arrow.
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        ChartWorld::Select(c.selected ? std::vector<uint16_t>{s} : std::vector<uint16_t>{});
        ryn_SetConstantColor(0xFF000000);
        // Blacks out the screen for each case, so that nothing painted before is counted.
        ryn_FillSolidRect(0, 0, 800, 600);
        // Update is not called in this test, so the bob stays at its resting 10 and the box
        // computed above still fits.
        NavMapTestAccess::DrawEventMarkers(*map);
        EXPECT_EQ(blueInArrowBox() > 0, c.arrow) << "selected " << c.selected;
    }
}

TEST_F(NavMapViewTest, TheAimedAtShipsPulsingArrowIsRepaintedWhole) {
    const RoutePoint sea = ChartWorld::WaterEastOf(1000, 1150);
    const uint16_t s = world->OwnShip(0, 1, static_cast<uint8_t>(world->rival));
    CShip& ship = g_FleetManager.ships[s];
    ship.state = SHIP_AT_SEA;
    ship.currentTown = TOWN_NONE;
    ship.posX = sea.x << 16;
    ship.posY = sea.y << 16;
    CDrawable* base = map;
    base->CDrawable::SetVisible(true);
    map->CenterOn(sea.x, sea.y);
    RECT sprite;
    ASSERT_TRUE(map->ShipSpriteRect(s, sprite));
    // A larger arrow picture than the data set's must leave no trail either.
    auto* arrow = const_cast<CPackedTexture*>(g_TextureList.FindTexture(kArrowTexture));
    ASSERT_TRUE(arrow && !arrow->rects.empty());
    // The texture list is global, so the true size is kept here and put back at the end; otherwise
    // later tests would find an arrow of 40 x 30. No check between the two may leave the test
    // early.
    const TextureRect kept = arrow->rects[0];
    for (const auto& [w, h] : {std::pair{kept.width, kept.height}, std::pair{40, 30}}) {
        arrow->rects[0].width = w;
        arrow->rects[0].height = h;
        // The hovered ship is set afresh in each round, directly before Update, so the result does
        // not depend on the pointer or on what the round before left.
        NavMapTestAccess::SetHoverShip(*map, s);
        map->Update();
        // The arrow is drawn centred on the ship with its bottom at the sprite's top.
        const int32_t cx = (sprite.left + sprite.right) / 2;
        // For the 40 x 30 arrow this is 20 pixels to either side of the sprite's middle and 30
        // upward from its top edge.
        const RECT drawn{cx - w / 2, sprite.top - h, cx - w / 2 + w, sprite.top};
        // A single dirty rectangle has to hold the whole arrow; two that cover it only between
        // them do not count here.
        bool covered = false;
        for (const RECT& r : NavMapTestAccess::DirtyRects(*map))
            covered |= r.left <= drawn.left && r.top <= drawn.top && r.right >= drawn.right &&
                       r.bottom >= drawn.bottom;
        EXPECT_TRUE(covered) << w << "x" << h;
    }
    arrow->rects[0] = kept;
}

TEST_F(NavMapViewTest, BattleMarkersCentreTheViewAndGoWithTheirBattle) {
    map->AddBattleMarker(7, 1500, 700);
    // Adding a marker moves the view at once, with no Update. The point is far enough from the
    // edges that the centre is not cut.
    EXPECT_EQ(map->GetCentreX(), 1500);
    EXPECT_EQ(map->GetCentreY(), 700);
    map->AddBattleMarker(9, 900, 1200);
    // No battle 8 was added, so this must be ignored and leave both markers in place.
    map->RemoveMarker(8);
    EXPECT_EQ(map->GetBattleMarkerCount(), 2);
    map->RemoveMarker(7);
    map->RemoveMarker(9);
    EXPECT_EQ(map->GetBattleMarkerCount(), 0);
}

TEST_F(NavMapViewTest, TheSelectionArrowBobsOnlyWhileSomethingIsSelected) {
    CDrawable* base = map;
    base->CDrawable::SetVisible(true);
    map->Update();
    // With nothing selected the arrow rests at a lift of 10, which lies outside the range of its
    // swing.
    EXPECT_EQ(map->GetBobOffset(), 10);
    const uint16_t s = world->OwnShip(3);
    ChartWorld::Select({s});
    std::vector<int32_t> seen;
    // Forty steps leave room to sink from 10 to 0 and still see the 12-step swing up to 6 and back
    // more than once.
    for (int32_t frame = 0; frame < 40; ++frame) {
        g_FrameClock.frameTime += 61; // WippGeschwindigkeit 60 ms a pixel
        map->Update();
        seen.push_back(map->GetBobOffset());
    }
    // From the resting lift it sinks to 0, then swings between 0 and WippHoehe, a pixel a step.
    const auto bottom = std::find(seen.begin(), seen.end(), 0);
    ASSERT_NE(bottom, seen.end());
    // The search begins at the first 0, because the values on the way down from 10 would hide the
    // real peak of 6.
    EXPECT_EQ(*std::max_element(bottom, seen.end()), 6) << "WippHoehe";
    EXPECT_EQ(*std::min_element(bottom, seen.end()), 0);
    // The difference must be 1 at the turning points too, so the swing goes 5, 6, 5 without
    // resting on the peak.
    for (auto it = bottom + 1; it != seen.end(); ++it)
        EXPECT_EQ(std::abs(*it - *(it - 1)), 1);
    ChartWorld::Select({});
    // The clock has not moved, so the return to 10 comes from the empty selection and not from
    // further steps.
    map->Update();
    EXPECT_EQ(map->GetBobOffset(), 10);
}

TEST_F(NavMapViewTest, AmbientAnimationsKeepToTheirPlacesAndAwayFromShips) {
    CDrawable* base = map;
    base->CDrawable::SetVisible(true);
    // A fixed seed makes the random starts the same on each run, so a failure can be repeated.
    crt::srand(7);
    // The south-east corner meets no placement area: nothing starts there.
    map->CenterOn(2399, 1799);
    // 1500 frames of 20 ms give the animations 30 seconds in which to start wrongly.
    for (int32_t frame = 0; frame < 1500; ++frame) {
        g_FrameClock.frameTime += 20;
        map->UpdateAmbientAnimations();
        for (int32_t group : {0, 2, 3})
            ASSERT_EQ(NavMapTestAccess::RunningInGroup(*map, group, nullptr, nullptr), -1) << frame;
    }
    // Over the birds' largest area, with a ship in sight: the birds keep 200 pixels from it.
    const uint16_t s = world->OwnShip(0);
    CShip& ship = g_FleetManager.ships[s];
    ship.state = SHIP_AT_SEA;
    ship.currentTown = TOWN_NONE;
    ship.posX = 445 << 16;
    ship.posY = 546 << 16;
    map->CenterOn(445, 546);
    // The loop below calls only UpdateAmbientAnimations, so the list of ships the birds must avoid
    // is built by hand here.
    map->BuildVisibleShipList();
    ASSERT_EQ(map->GetVisibleShips(), std::vector<uint16_t>{s});
    int32_t started = 0;
    for (int32_t frame = 0; frame < 4000; ++frame) {
        g_FrameClock.frameTime += 20;
        const bool before = NavMapTestAccess::RunningInGroup(*map, 0, nullptr, nullptr) >= 0;
        map->UpdateAmbientAnimations();
        int32_t x = 0, y = 0;
        // Only the frame in which a bird animation begins is checked, not the rest of its flight.
        if (!before && NavMapTestAccess::RunningInGroup(*map, 0, &x, &y) >= 0) {
            ++started;
            const int32_t dx = x - 445, dy = y - 546;
            // Compares squares to avoid a root: 200 x 200 = 40000.
            EXPECT_GE(dx * dx + dy * dy, 40000) << "started at " << x << "," << y;
        }
    }
    // Without a start the distance check would never run and the test would pass while proving
    // nothing.
    EXPECT_GT(started, 0) << "birds fly somewhere in the view";
}

} // namespace

// The attack town gets its own button, drawn in black over the town's own.
TEST_F(NavMapViewTest, TheAttackTownIsDrawnInBlack) {
    CDrawable* base = map;
    base->CDrawable::SetVisible(true);
    const TownMapInfo& site = townMapInfoTable[3];
    map->CenterOn(site.approachX, site.approachY);
    map->Update();
    // Repaints the chart and counts the fully black pixels in the 22 x 22 box of the town's
    // symbol.
    auto dark = [&] {
        DrawAll();
        const POINT p = map->ToWindow(site.symbolX, site.symbolY);
        int32_t n = 0;
        for (int32_t y = p.y; y < p.y + 22; ++y)
            for (int32_t x = p.x; x < p.x + 22; ++x)
                n += (Pixel(RYN_BACK_BUFFER, x, y) & 0xFFFFFF) == 0;
        return n;
    };
    // The ordinary button or the chart may hold some black already, so this count serves as the
    // base to compare with.
    const int32_t plain = dark();
    // The value is the index of the town, the same 3 whose site is measured above.
    g_World.GetMerchant(g_Session.localMerchantIndex)->knownNestByte = 3;
    map->Update();
    // Asks for more than 20 extra black pixels of the 484 in the box, so a few changed ones are
    // not enough.
    EXPECT_GT(dark(), plain + 20);
}

// A game loaded over another keeps no kontor marks of the game before on the chart; the
// merchant this machine takes over then marks his own.
TEST_F(NavMapViewTest, ALoadedGameMarksOnlyTheKontorsOfTheMerchantTakenOver) {
    CWindowNotices notices;
    // The notices object lives on this test's stack, so the registration is cleared at the end,
    // before the object goes away.
    SetViewNotify(&notices);
    g_LobbyRoster.Reset();
    // The pointer is fetched once, so the lambda reads the map's current marks each time,
    // including after the load.
    const uint8_t* marks = map->GetKontorTowns();
    const auto marked = [&] {
        std::vector<uint32_t> towns;
        for (uint32_t t = 0; t < kNavMapTowns; ++t)
            if (marks[t]) towns.push_back(t);
        return towns;
    };
    bool built = true;
    const std::pair<uint16_t, uint32_t> kontors[] = {{world->me, 2}, {world->me, 5}, {world->rival, 7}};
    // Once a step fails, the flag skips those that depend on it. The test reports through the
    // flags rather than stopping, so the clean-up at the end still runs.
    for (const auto& [merchant, town] : kontors)
        built = built && g_World.GetOrCreateKontor(merchant, town, true) != nullptr;
    const ClockSpeeds speeds;
    const bool saved = built && WriteSaveGame("Marks", speeds);
    // The game played before showed the rival's kontor.
    g_Session.localMerchantIndex = world->rival;
    // Rebuilds the marks for the merchant who is local just now, which is the rival with his
    // kontor in town 7.
    map->InitKontorTowns();
    EXPECT_EQ(marked(), std::vector<uint32_t>{7});
    ClockSpeeds loaded;
    const bool load = saved && LoadSaveGame("Marks", 0, g_GameSettings.gameKind, loaded);
    // After the load, and before a merchant is taken over, no town may be marked, not even the
    // rival's 7.
    EXPECT_EQ(marked(), std::vector<uint32_t>{}) << "marks of the game before stayed";
    GameCommand take = MakeTakeOverMerchantCommand(static_cast<uint32_t>(g_Session.localPlayerId), world->me);
    // Calls the handler directly, so no command queue or tick has to run before the marks change.
    GetCommandHandler(CMD_TAKE_OVER_MERCHANT)(take);
    // Towns 2 and 5 belong to the merchant taken over; the rival's 7 is in the loaded game too but
    // must stay unmarked.
    EXPECT_EQ(marked(), (std::vector<uint32_t>{2, 5}));
    SetViewNotify(nullptr);
    g_LobbyRoster.Reset();
    EXPECT_TRUE(built && saved && load);
}

// The chart on a screen of the screen list under a pointer: a scroll moves the picture that
// stays in view and draws only what came into view and what changed; a scroll in a frame that
// changes the whole window draws all of it.
TEST_F(NavMapViewTest, AScrollMovesTheChartThatStaysInViewAndDrawsOnlyWhatCameIn) {
    // Copies the back buffer with alpha forced to 0xFF, so that comparisons depend on colour alone
    // and a marked pixel equals kMark. A failed lock gives an empty result.
    auto backBuffer = [] {
        RynLockInfo info{};
        std::vector<uint32_t> out;
        if (!ryn_LockTexture(RYN_BACK_BUFFER, &info)) return out;
        for (int32_t y = 0; y < info.height; ++y)
            for (int32_t x = 0; x < info.width; ++x)
                out.push_back(info.pixels[static_cast<size_t>(y) * (info.pitch / 4) + x] | 0xFF000000u);
        ryn_UnlockTexture(RYN_BACK_BUFFER);
        return out;
    };
    // 45 ms scroll 2400 x 45 / 1500 = 72 pixels across and 1800 x 45 / 1500 = 54 down, negative
    // for up.
    const struct {
        int32_t key;
        bool wholeChange;
        int32_t dx, dy;
    } cases[] = {
        {VK_RIGHT, false, 72, 0},
        {VK_UP, false, 0, -54},
        {VK_RIGHT, true, 72, 0},
    };
    TestScreen hub;
    hub.SetSize(800, 600, 0);
    hub.AddChild(map);
    TestDrawable cursor{0, 0, 14, 20, 0xFFF0F0F0u};
    g_ScreenList.SetCursor(0, &cursor);
    g_ScreenList.SetCursor(1, &cursor);
    g_ScreenList.PushScreen(&hub);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " whole " << c.wholeChange);
        CDrawable* base = map;
        base->CDrawable::SetVisible(true);
        map->CenterOn(1200, 900);
        // Parks the pointer right of the chart, so the cursor is not painted over the pixels that
        // are counted.
        g_MousePos = POINT{790, 590};
        auto frame = [&](uint32_t ms) {
            g_FrameClock.SetManualTime(g_FrameClock.Now() + ms);
            g_ScreenList.Frame();
        };
        // The first scroll after a jump of the view draws it whole.
        g_KeyTable[VK_DOWN] = 2;
        frame(40);
        g_KeyTable[VK_DOWN] = 0;
        // Frames with no key held let the view come to rest, so the mark is laid over a settled
        // picture.
        for (int32_t k = 0; k < 3; ++k)
            frame(40);
        const RECT win{map->GetX(), map->GetY(), map->GetX() + map->GetWidth(),
                       map->GetY() + map->GetHeight()};
        // A mark on every pixel of the chart: what the frame does not draw keeps it.
        constexpr uint32_t kMark = 0xFF123456u;
        ryn_Set2dClippingMode(RYN_CLIP_RECT);
        ryn_SetClipRect(0, 0, 800, 600);
        // The call returns the colour set before, which is put back once the mark is painted.
        const uint32_t colour = ryn_SetConstantColor(kMark);
        ryn_FillSolidRect(win.left, win.top, win.right - win.left, win.bottom - win.top);
        ryn_SetConstantColor(colour);
        const int32_t x0 = map->GetScrollX(), y0 = map->GetScrollY();
        if (c.wholeChange) map->InvalidateView();
        g_KeyTable[c.key] = 2;
        NavMapTestAccess::SetLastUpdate(*map, g_FrameClock.Now());
        frame(45);
        g_KeyTable[c.key] = 0;
        ASSERT_EQ(map->GetScrollX() - x0, c.dx);
        ASSERT_EQ(map->GetScrollY() - y0, c.dy);
        const std::vector<uint32_t> shown = backBuffer();
        ASSERT_FALSE(shown.empty());
        int64_t kept = 0;
        // Marked pixels that were moved with the picture count as kept, wherever they land.
        for (int32_t y = win.top; y < win.bottom; ++y)
            for (int32_t x = win.left; x < win.right; ++x)
                kept += shown[static_cast<size_t>(y) * 800 + x] == kMark;
        // The part in view both before and after: 448 x 564 for the scroll to the right, 520 x 510
        // for the one upward.
        const int64_t staying =
            int64_t{win.right - win.left - std::abs(c.dx)} * (win.bottom - win.top - std::abs(c.dy));
        if (c.wholeChange) {
            EXPECT_EQ(kept, 0);
        } else {
            // More than half must survive, which leaves room for ships, towns and names drawn
            // anew. More than the staying part would mean that the strip that came in was not
            // painted.
            EXPECT_GT(kept, staying / 2);
            EXPECT_LE(kept, staying);
        }
        // Where the frame drew, it drew what a fresh draw shows.
        ryn_Set2dClippingMode(RYN_CLIP_RECT);
        ryn_SetClipRect(0, 0, 800, 600);
        const int32_t dest = ryn_SetRenderDest(RYN_BACK_BUFFER);
        const uint32_t black = ryn_SetConstantColor(0xFF000000u);
        ryn_FillSolidRect(0, 0, 800, 600);
        ryn_SetConstantColor(black);
        // The clock has not moved since the frame, so this full draw shows the same moment and can
        // serve as the reference.
        hub.Draw(RYN_BACK_BUFFER);
        cursor.Draw(RYN_BACK_BUFFER, g_MousePos.x, g_MousePos.y, 0);
        ryn_SetRenderDest(dest);
        const std::vector<uint32_t> fresh = backBuffer();
        size_t wrong = 0;
        for (int32_t y = win.top; y < win.bottom; ++y)
            for (int32_t x = win.left; x < win.right; ++x) {
                const size_t i = static_cast<size_t>(y) * 800 + x;
                // Pixels still bearing the mark were not drawn and are left out; any other pixel
                // must match the full draw.
                wrong += shown[i] != kMark && shown[i] != fresh[i];
            }
        EXPECT_EQ(wrong, 0u);
        // With the chart drawn as it stands, the moved picture lands where a fresh draw puts it.
        frame(40);
        g_KeyTable[c.key] = 2;
        NavMapTestAccess::SetLastUpdate(*map, g_FrameClock.Now());
        frame(45);
        g_KeyTable[c.key] = 0;
        const std::vector<uint32_t> scrolled = backBuffer();
        ryn_Set2dClippingMode(RYN_CLIP_RECT);
        ryn_SetClipRect(0, 0, 800, 600);
        // No black fill this time and no pixel is exempt: the mark is gone, so the moved picture
        // must equal a redraw everywhere in the window. The case with the whole change is not
        // invalidated again, so it is tested here as a plain scroll.
        hub.Draw(RYN_BACK_BUFFER);
        cursor.Draw(RYN_BACK_BUFFER, g_MousePos.x, g_MousePos.y, 0);
        const std::vector<uint32_t> again = backBuffer();
        size_t moved = 0;
        for (int32_t y = win.top; y < win.bottom; ++y)
            for (int32_t x = win.left; x < win.right; ++x) {
                const size_t i = static_cast<size_t>(y) * 800 + x;
                moved += scrolled[i] != again[i];
            }
        EXPECT_EQ(moved, 0u);
    }
    // The list holds pointers to the hub and the cursor, both on this stack, so it is emptied
    // before they go.
    g_ScreenList.Reset();
    // The map belongs to the chart world, which deletes it later, so it is taken out of the hub
    // before the hub is destroyed.
    hub.RemoveChild(map);
}
