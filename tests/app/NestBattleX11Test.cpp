// The real program in a real window before a pirates' nest: the core library makes the game (a
// nest with one battered tower, the Alderman's task against it held by the player, his armed ship
// at the nest's anchorage), plays it to the fight and the player's taking command, and saves it
// with his ship lying south-east of the tower. The program loads it from the main menu and shows
// the battle he steers, his lone ship chosen; the small map takes the view to the tower, a right
// click on the tower makes it her target; she sails up and fires until the tower falls, its
// collapse burns over the tower's place on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "commands/GameSettings.h"
#include "commands/SaveGame.h"
#include "commands/GameCommand.h"
#include "commands/Session.h"
#include "commands/handlers/MilitaryCommands.h"
#include "commands/handlers/ShipCommands.h"
#include "events/EventQueue.h"
#include "events/ScheduledEvent.h"
#include "fleet/FleetManager.h"
#include "fleet/PirateNest.h"
#include "seabattle/BattleTable.h"
#include "seabattle/ShipActor.h"
#include "seabattle/TownBattle.h"
#include "support/BattleWalk.h"
#include "support/OwnDisplay.h"
#include "support/PreparedWorld.h"
#include "support/ProgramSaves.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

namespace {

using namespace program_test;

constexpr uint8_t kNestSlot = 0;
constexpr uint8_t kNestLocation = 254 - kNestSlot; // the battle's place number of the nest
constexpr uint8_t kBatteredTower = 190;            // of 200: a twentieth of its strength left
// Where the player's ship lies in the battle: in the open water south-east of the nest's tower,
// just beyond its reach, heading for it.
constexpr int16_t kLyingDX = 600, kLyingDY = 480;
constexpr uint8_t kLyingHeading = 224;

class NestBattleX11 : public SavingProgramTest {
protected:
    void SetUp() override { PrepareGameFolder(Maps::Linked); }
    void TearDown() override {
        program.Kill();
        ResetCore();
        ShowLogIfFailed("nestbattle.log");
        KeepGrabs("NESTBATTLE_GRABS");
    }

    // A new single-player game run to the day the player takes over; a nest with one tower is
    // founded, his first ship armed to the teeth sails to the nest's anchorage, the nest's own
    // ships are gone, and the Alderman's task against the nest, held by the player, is due to look
    // for his ships there in a moment. Saved as "Piratennest".
    void MakeNestSave() {
        PreparedWorld world;
        ASSERT_NO_FATAL_FAILURE(world.Start());
        player = static_cast<uint16_t>(world.player);
        CFleetManager& fm = g_FleetManager;
        const uint16_t ship = g_World.merchants[player].firstShip;
        CShip* s = fm.GetShip(ship);
        ASSERT_NE(s, nullptr);
        ArmForBattle(*s);
        s->condition = s->maxCondition;
        // A nest of the lowest strength that has a tower.
        MakeTownAttackCommand(kNestSlot, 1, 4711, 0).Execute();
        CPirateNest* nest = fm.townAttacks[kNestSlot].get();
        ASSERT_NE(nest, nullptr);
        ASSERT_LT(nest->site, TOWN_SLOTS);
        const TownMapInfo& site = townMapInfoTable[nest->site];
        MakeSailShipCommand(ship, TOWN_NONE, site.approachX, site.approachY).Execute();
        auto there = [&] {
            const CShip* at = fm.GetShip(ship);
            return at->state == SHIP_AT_SEA && at->MapX() == site.approachX && at->MapY() == site.approachY;
        };
        for (uint32_t i = 0; i < 40 * TICKS_PER_DAY && !there(); ++i)
            RunTicks(1);
        ASSERT_TRUE(there()) << "the ship did not reach the nest's anchorage";
        // She lies there a while, her voyage over.
        RunTicks(300);
        ASSERT_TRUE(there()) << "the ship did not stay at the nest's anchorage";
        // The nest lays out its plan; its ships are gone.
        nest = fm.townAttacks[kNestSlot].get();
        ASSERT_NE(nest, nullptr);
        auto sinkMoored = [&] {
            std::vector<uint16_t> moored;
            for (uint16_t i = nest->firstMoored; i < fm.GetShipCount() && moored.size() < fm.GetShipCount();
                 i = fm.ships[i].next)
                moored.push_back(i);
            nest->firstMoored = SHIP_NONE;
            for (const uint16_t i : moored) {
                fm.ships[i].next = SHIP_NONE;
                fm.DeleteShip(i);
            }
        };
        // Without ships at home the plan's lay-out leaves one damaged at the moorings: gone too.
        sinkMoored();
        nest->Start();
        sinkMoored();
        ASSERT_EQ(fm.GetConvoy(nest->convoy), nullptr) << "the nest's fleet sailed out";
        // Its tower was all but shot down in an earlier fight: one broadside brings it down.
        bool tower = false;
        for (NestUnit& u : nest->units)
            if (u.kind == NEST_UNIT_TOWER && u.x != 255) {
                u.damage = kBatteredTower;
                tower = true;
            }
        ASSERT_TRUE(tower) << "the nest has no tower";
        // The task against the nest, begun, its site found; it looks for the player's ships soon.
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick + 8, EREIGNIS_ELDERMANNAUFGABE);
        ASSERT_NE(e, nullptr);
        e->SetU8(12, 3);
        e->SetU8(13, static_cast<uint8_t>(player));
        e->SetU8(15, 1);
        e->SetU32(8, (g_World.tick + 7680) | 0xFF);
        e->SetU8(16, kNestSlot);
        e->SetU8(17, nest->site);
        e->SetU8(18, 1);
        e->SetU16(20, 0xFFFF);
        g_World.merchants[player].knownNestByte = nest->site;
        ASSERT_NO_FATAL_FAILURE(world.Save("Piratennest"));
    }

    // A save read back as the program's load screen reads it, the player taking his merchant over.
    void LoadAsThePlayer(const char* name) {
        ResetCore();
        ClockSpeeds speeds;
        ASSERT_TRUE(LoadSaveGame(name, 0, GAMEKIND_SINGLE, speeds))
            << "the core library cannot read " << name;
        ASSERT_NE(g_World.merchants[player].aiKind & 0x8000, 0) << "the save marks no player";
        MakeTakeOverMerchantCommand(static_cast<uint32_t>(std::max<int32_t>(g_Session.localPlayerId, 0)),
                                    player)
            .Execute();
        ASSERT_EQ(g_Session.localMerchantIndex, player);
    }

    // The game of "Piratennest" played on to the moment the fight before the nest begins; the
    // player takes command (command 150 as his "Steer manually" gives it), and his ship lies with
    // struck sails in the water south-east of the tower, out of its reach. Saved as "Seegefecht"; the
    // battle's slot.
    void MakeSteeredBattleSave(uint8_t& slot) {
        ASSERT_NO_FATAL_FAILURE(LoadAsThePlayer("Piratennest"));
        slot = BATTLE_NONE;
        for (uint32_t i = 0; i < 1024 && slot == BATTLE_NONE; ++i) {
            RunTicks(1);
            slot = g_BattleTable.FindTownBattle(kNestLocation, static_cast<uint8_t>(player));
        }
        ASSERT_NE(slot, BATTLE_NONE) << "no fight began at the nest";
        auto* battle = dynamic_cast<CShownSeaBattle*>(g_BattleTable.GetBattle(slot));
        ASSERT_NE(battle, nullptr);
        GameCommand steer = command_detail::Make(CMD_BATTLE_COMMAND, slot, player, 0);
        ExecuteBattlePlayerControl(steer);
        g_BattleTable.shownBattle = BATTLE_NONE; // no view here
        CShipActor* ship = battle->GetActor(battle->firstActor);
        ASSERT_NE(ship, nullptr);
        ASSERT_GT(battle->towerHitPoints[0], 0);
        const int16_t lyingX = static_cast<int16_t>(battle->towerX[0] + kLyingDX),
                      lyingY = static_cast<int16_t>(battle->towerY[0] + kLyingDY);
        ship->motion.Init(lyingX, lyingY, kLyingHeading);
        ship->motion.sails = 0;
        ship->motion.speed = 0;
        ship->wantedSails = 0;
        ship->UpdateBoxes();
        int32_t column = 0, row = 0;
        townbattle::ScreenToTile(lyingX, lyingY * 11 / 17, column, row);
        ASSERT_TRUE(battle->IsWaterCell(column, row)) << "the ship lies on land";
        const int64_t dx = kLyingDX, dy = kLyingDY;
        ASSERT_GT(dx * dx + dy * dy, int64_t{720} * 720) << "the ship lies within the tower's reach";
        const ClockSpeeds speeds{};
        ASSERT_TRUE(WriteSaveGame("Seegefecht", speeds));
        // The load screen's newest save is this one.
        std::filesystem::path older;
        if (FindSave("Piratennest", older)) {
            std::filesystem::remove(older);
            std::filesystem::remove(std::filesystem::path(older).replace_extension(".sav"));
        }
    }

    uint16_t player = 0;
};

// The pixels of the rectangle (window coordinates, `left` and `top` placing the window on the
// display's picture) that glow bright, warm to white, and much brighter than in `before`: fire
// drawn over them, not the grey smoke of a burning tower.
int32_t GlowingPixels(const Picture& p, const Picture& before, int32_t left, int32_t top, int32_t x0,
                      int32_t y0, int32_t x1, int32_t y1) {
    int32_t n = 0;
    for (int32_t y = std::max(0, top + y0); y < top + y1 && y < p.height && y < before.height; ++y)
        for (int32_t x = std::max(0, left + x0); x < left + x1 && x < p.width && x < before.width; ++x) {
            const uint32_t c = p.At(x, y), o = before.At(x, y);
            const int32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            const int32_t was = ((o >> 16) & 0xFF) + ((o >> 8) & 0xFF) + (o & 0xFF);
            n += r > 230 && g > 180 && r + g + b > was + 150 ? 1 : 0;
        }
    return n;
}

// The result box of a decided battle opens at once over the view's middle, from this row down.
constexpr int32_t kResultBoxTop = 200;
// The view is taken to a point this many rows below the tower, so that the tower stands in the
// view's top part, above that box.
constexpr int32_t kRowsBelowTower = 14;

TEST_F(NestBattleX11, TheTowerOfANestFallsUnderThePlayersFireAndItsCollapseIsDrawn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    ASSERT_NO_FATAL_FAILURE(MakeNestSave());
    uint8_t slot = BATTLE_NONE;
    ASSERT_NO_FATAL_FAILURE(MakeSteeredBattleSave(slot));
    ASSERT_NO_FATAL_FAILURE(LoadAsThePlayer("Seegefecht"));
    std::pair<int32_t, int32_t> mapPoint, tower;
    ScreenBox box;
    ASSERT_EQ(FindBattleTower(player, slot, mapPoint, tower, box, kRowsBelowTower), "");
    ASSERT_LT(box.bottom, kResultBoxTop) << "the result box would cover the tower";
    ResetCore();

    // The display's picture is read from the X server's file, many times a second.
    OwnDisplay desktop(kWidth, kHeight, "screen");
    if (!desktop.Ok()) GTEST_SKIP() << "no display of our own";
    Picture loaded, view;
    ASSERT_NO_FATAL_FAILURE(LoadFirstSave("nestbattle.log", loaded));
    const auto started = Clock::now();
    int32_t left = 0, top = 0;
    {
        const std::string g = Capture("xdotool getwindowgeometry " + window);
        const size_t at = g.find("Position: ");
        ASSERT_NE(at, std::string::npos) << g;
        ASSERT_EQ(std::sscanf(g.c_str() + at, "Position: %d,%d", &left, &top), 2) << g;
    }
    // The loaded game shows the battle its player steers: the sea before the nest.
    auto seaShown = [](const Picture& p) {
        return PercentSea(p, kHubViewLeft, kHubViewTop + 30, kHubViewRight, kHubViewBottom) > 60;
    };
    view = loaded;
    ASSERT_TRUE(seaShown(view) || WaitForScreen(view, seaShown, 60)) << "the battle was not shown";
    // The small map takes the view to the tower: it stands in the view's top part.
    Picture there;
    ASSERT_TRUE(ClickUntil(mapPoint.first, mapPoint.second, there, [&](const Picture& p) {
        return p.PercentDifferentIn(view, kHubViewLeft, kHubViewTop, kHubViewRight, kHubViewBottom) > 50;
    })) << "the small map did not scroll the view";
    // The player's lone ship is chosen as the battle comes into view; "Select all" keeps it.
    ClickAt(kSelectAllX, kSelectAllY);
    Pause(1000);

    // The tower stands there burning; its collapse throws a ball of fire above its foot, far
    // larger than its own flames. The result box that opens with the collapse lies below.
    Picture before;
    ASSERT_TRUE(ReadScreenFile("screen", before)) << "the X server kept no screen";
    const int32_t blastX0 = box.left - 40, blastX1 = box.right + 40, blastY0 = box.top - 110,
                  blastY1 = std::min(box.bottom + 10, kResultBoxTop);
    auto blast = [&](const Picture& p) {
        return GlowingPixels(p, before, left, top, blastX0, blastY0, blastX1, blastY1);
    };
    // The tower's own flames flicker: how much of that the screen shows without the collapse.
    int32_t burning = 0;
    for (int32_t i = 0; i < 20; ++i) {
        Picture flicker;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (ReadScreenFile("screen", flicker)) burning = std::max(burning, blast(flicker));
    }

    // A right click on the tower makes it the ship's target: she sets sail, turns her broadside
    // to it and fires. The screen is read until the collapse shows.
    ClickAt(tower.first, tower.second, 250, 3);
    const int32_t collapse = burning * 2 + 250;
    int32_t most = 0, samples = 0;
    Picture now;
    const auto end = Clock::now() + std::chrono::seconds(180);
    auto lastClick = Clock::now(), peakAt = Clock::now();
    while (Clock::now() < end && !program.Poll() &&
           (most <= collapse || Clock::now() - peakAt < std::chrono::seconds(3))) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!ReadScreenFile("screen", now)) continue;
        ++samples;
        const int32_t score = blast(now);
        if (score > most) most = score, peakAt = Clock::now();
        // A click lost on a loaded machine is given again.
        if (most <= collapse && Clock::now() - lastClick > std::chrono::seconds(40)) {
            ClickAt(tower.first, tower.second, 250, 3);
            lastClick = Clock::now();
        }
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count();
    std::printf("nest walk: %d screens read, fire before %d, most %d, %lld s since the load\n", samples,
                burning, most, static_cast<long long>(seconds));
    EXPECT_GT(most, collapse) << "no collapse was drawn where the tower stood";
}

} // namespace
