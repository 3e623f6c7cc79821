// The real program in a real window at 1280 x 720: a game saved through the core library with
// the player's ship at sea and a pirate in sight of it, which keeps its distance, is loaded with
// its clock stopped. On the chart the Tab key chooses the ship at sea; the pirate beside it
// flies the black flag at its picture's top right; resting the pointer on it shows the tooltip
// that says a right click attacks it with the selected ship; the right click, once the clock
// runs again, brings the ship alongside and the battle's box opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "2DLib/RynFont.h"
#include "commands/SaveGame.h"
#include "commands/Session.h"
#include "commands/handlers/MilitaryCommands.h"
#include "commands/handlers/ShipCommands.h"
#include "fleet/Convoy.h"
#include "fleet/Encounters.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "seabattle/BattleTable.h"
#include "support/BattleWalk.h"
#include "support/DesktopWalk.h"
#include "support/PreparedWorld.h"
#include "support/TownViewBuildings.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"

namespace {

using namespace program_test;

constexpr int32_t kDesktopWidth = 1280, kDesktopHeight = 720;
// The chart's picture and a ship's picture on it, centred on the ship; the flag beside it.
constexpr int32_t kChartWidth = 2400, kChartHeight = 1800;
constexpr int32_t kSpriteWidth = 52, kSpriteHeight = 56, kFlagWidth = 18;
// The flag's tinted inside, from its top-left corner.
constexpr int32_t kFlagInsideX = 2, kFlagInsideY = 1, kFlagInsideW = 14, kFlagInsideH = 9;
// The spawned pirate's standing order to fall on the ship it appeared beside.
constexpr uint16_t kAttackAtOnce = 0x40;
constexpr uint8_t kPirateFirstName = 45, kPirateFamilyName = 80;
// The game's option that shows tooltips.
constexpr size_t kTooltipsOption = 6;

// The share of the flag's inside at (x, y) drawn in exactly `colour`, in percent.
int32_t FlagShare(const Picture& p, int32_t x, int32_t y, uint32_t colour) {
    int32_t n = 0, hits = 0;
    for (int32_t py = y + kFlagInsideY; py < y + kFlagInsideY + kFlagInsideH; ++py)
        for (int32_t px = x + kFlagInsideX; px < x + kFlagInsideX + kFlagInsideW; ++px) {
            if (px < 0 || py < 0 || px >= p.width || py >= p.height) continue;
            ++n;
            hits += p.At(px, py) == colour ? 1 : 0;
        }
    return n ? hits * 100 / n : 0;
}

// The ship's battle, if any holds it.
bool InBattle(uint16_t ship) {
    const CShip* s = g_FleetManager.GetShip(ship);
    return s && s->state == SHIP_ATTACKING;
}

// Ticks as the program runs them for a player whose charts are open: after each, what his ships
// see is brought up to date.
void RunTicksSeen(uint16_t player, int32_t ticks) {
    g_Session.localMerchantIndex = player;
    SetSeaChartsOpen(true);
    for (int32_t i = 0; i < ticks; ++i) {
        RunTicks(1);
        g_FleetManager.AfterTimeStep();
    }
    SetSeaChartsOpen(false);
}

class SeaChartPirateX11 : public DesktopWalkTest {
protected:
    void TearDown() override {
        program.Kill();
        ResetCore();
        ShowLogIfFailed("pirate.log");
        KeepGrabs("PIRATE_GRABS");
    }

    // A new game run to the hand-over; the player's first ship, armed to the teeth, puts to sea
    // for another town and a pirate appears in sight of it, on open water a little way off. The
    // pirate no longer falls on the ship at once, and a beginner's ship is not worth his chase,
    // so the two stay apart until the player acts. Saved as "Piratenjagd" with the clock stopped.
    void MakePirateSave() {
        PreparedWorld world;
        ASSERT_NO_FATAL_FAILURE(world.Start());
        ship = g_World.merchants[world.player].firstShip;
        CShip* s = g_FleetManager.GetShip(ship);
        ASSERT_NE(s, nullptr);
        ArmForBattle(*s);
        const uint8_t home = s->currentTown, goal = home == 1 ? 2 : 1;
        MakeSailShipCommand(ship, goal).Execute();
        for (int32_t i = 0;
             i < 4 * int32_t(TICKS_PER_DAY) && g_FleetManager.GetShip(ship)->state != SHIP_AT_SEA; ++i)
            RunTicks(1);
        ASSERT_EQ(g_FleetManager.GetShip(ship)->state, SHIP_AT_SEA) << "the ship did not put to sea";
        RunTicks(24);
        MakeMissionPirateCommand(ship, kPirateFirstName, kPirateFamilyName, 0xFFFF, 0, 1, 0).Execute();
        for (uint16_t i = 0; i < g_FleetManager.GetShipCount(); ++i) {
            const CShip* p = g_FleetManager.GetShip(i);
            if (p && p->state == SHIP_PIRATE && p->sighted[0] == ship) pirate = i;
        }
        ASSERT_NE(pirate, SHIP_NONE) << "no pirate appeared";
        CShip& p = g_FleetManager.ships[pirate];
        if (CConvoy* c = g_FleetManager.GetConvoy(p.convoy)) c->kind &= static_cast<uint16_t>(~kAttackAtOnce);
        // Beside the ship, the pictures clear of each other, on water.
        s = g_FleetManager.GetShip(ship);
        const int32_t x = s->MapX(), y = s->MapY();
        bool placed = false;
        for (const auto& [dx, dy] :
             {std::pair{58, 0}, std::pair{-58, 0}, std::pair{0, 62}, std::pair{0, -62}, std::pair{58, 40},
              std::pair{-58, 40}, std::pair{58, -40}, std::pair{-58, -40}}) {
            if (!g_SeaNavigation || !g_SeaNavigation->IsWater(x + dx - 68, y + dy - 68)) continue;
            p.posX = static_cast<int32_t>((static_cast<uint32_t>(x + dx) << 16) | 0x7FFF);
            p.posY = static_cast<int32_t>((static_cast<uint32_t>(y + dy) << 16) | 0x7FFF);
            p.ClearRoute(pirate);
            g_FleetManager.ResortShip(pirate);
            placed = true;
            break;
        }
        ASSERT_TRUE(placed) << "no open water beside the ship";
        RunTicksSeen(static_cast<uint16_t>(world.player), 2);
        s = g_FleetManager.GetShip(ship);
        ASSERT_TRUE(s->sighted[0] == pirate || s->sighted[1] == pirate) << "the ship does not see the pirate";
        const PersonRecord* captain = g_FleetManager.GetPerson(g_FleetManager.ships[pirate].captain);
        ASSERT_NE(captain, nullptr);
        const std::string names = std::string(g_NameLists.GetFirstName(captain->firstName)) + " " +
                                  g_NameLists.GetFamilyName(captain->familyName);
        ASSERT_GT(names.size(), 2u) << "the pirate has no name";
        aimText = "Pirate " + names + ": right-click to attack with your selected ship";
        otherText = "Pirate " + names +
                    ": select the ship of yours that has sighted it, then right-click here to attack";
        player = static_cast<uint16_t>(world.player);
        // The player's options as the options screen gives them to a new game: tooltips on.
        g_GameSettings.options[kTooltipsOption] = 1;
        const ClockSpeeds stopped{MS_PER_TICK_STOPPED, 2, MS_PER_TICK_DEFAULT};
        ASSERT_NO_FATAL_FAILURE(world.Save("Piratenjagd", GAMEKIND_SINGLE, stopped));
    }

    // The save as the program will find it: left alone, the pirate stays in sight and no battle
    // comes; attacked by the ship's order, the two meet in battle.
    void CheckTheSaveNeedsTheOrder() {
        ASSERT_NO_FATAL_FAILURE(LoadAsThePlayer());
        RunTicksSeen(player, 8);
        const CShip* s = g_FleetManager.GetShip(ship);
        EXPECT_FALSE(InBattle(ship)) << "the pirate attacked by himself";
        EXPECT_TRUE(s->sighted[0] == pirate || s->sighted[1] == pirate) << "the pirate went out of sight";
        ResetCore();
        ASSERT_NO_FATAL_FAILURE(LoadAsThePlayer());
        RunTicksSeen(player, 1);
        MakeAttackShipCommand(ship, pirate).Execute();
        for (int32_t i = 0; i < 80 && !InBattle(ship); ++i)
            RunTicksSeen(player, 1);
        EXPECT_TRUE(InBattle(ship)) << "the attack order brings no battle";
        // Where the ship and the pirate stand as the program loads them.
        ResetCore();
        ASSERT_NO_FATAL_FAILURE(LoadAsThePlayer());
        shipX = g_FleetManager.ships[ship].MapX();
        shipY = g_FleetManager.ships[ship].MapY();
        pirateX = g_FleetManager.ships[pirate].MapX();
        pirateY = g_FleetManager.ships[pirate].MapY();
        // The widths of the two tooltips, in the hub's tooltip font with the box's border.
        const std::string why = WithHeadlessView(player, kDesktopWidth, kDesktopHeight,
                                                 [&](CLightningView&, int32_t, int32_t) -> std::string {
                                                     CRynFont& font = g_Fonts[0];
                                                     if (!font.Load("./scripts/fonts.ini", 0))
                                                         return "no font";
                                                     aimWidth = font.GetTextWidth(aimText.c_str()) + 4;
                                                     otherWidth = font.GetTextWidth(otherText.c_str()) + 4;
                                                     font.Free();
                                                     return "";
                                                 });
        ResetCore();
        ASSERT_EQ(why, "");
        ASSERT_GT(otherWidth, aimWidth + 40) << "the two tooltips cannot be told apart";
    }

    // The save loaded and its merchant taken over by this machine's player, as the program loads it.
    void LoadAsThePlayer() {
        ClockSpeeds speeds;
        ASSERT_TRUE(LoadSaveGame("Piratenjagd", 0, GAMEKIND_SINGLE, speeds));
        MakeTakeOverMerchantCommand(0, player).Execute();
        ASSERT_EQ(g_World.merchants[player].aiKind, 0);
    }

    // Where the chart shows a map point once it is centred on (cx, cy), as the chart clamps its
    // scroll to its picture.
    std::pair<int32_t, int32_t> OnChart(int32_t x, int32_t y, int32_t cx, int32_t cy) const {
        const int32_t w = ViewRight(), h = gameHeight - kHubTop;
        const int32_t sx = std::clamp(cx - w / 2, 0, kChartWidth - w);
        const int32_t sy = std::clamp(cy - h / 2, 0, kChartHeight - h);
        return {x - sx, y - sy + kHubTop};
    }

    // The width of the tooltip box whose top-left corner stands above the pointer at (x, y):
    // the longest run of its black top border from the pointer's column; 0 when there is none.
    static int32_t TooltipWidthAt(const Picture& p, int32_t x, int32_t y) {
        int32_t best = 0;
        for (int32_t row = std::max(0, y - 40); row < y; ++row) {
            int32_t run = 0;
            while (x + run < p.width && p.At(x + run, row) == 0x000000)
                ++run;
            best = std::max(best, run);
        }
        return best;
    }

    uint16_t ship = SHIP_NONE, pirate = SHIP_NONE, player = 0;
    int32_t shipX = 0, shipY = 0, pirateX = 0, pirateY = 0;
    std::string aimText, otherText;
    int32_t aimWidth = 0, otherWidth = 0;
};

TEST_F(SeaChartPirateX11, APirateInSightIsMarkedNamedAndAttackedFromTheChart) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    if (!OpenDesktop(kDesktopWidth, kDesktopHeight)) {
        if (!IsSkipped()) GTEST_SKIP() << "no display of our own";
        return;
    }
    ASSERT_NO_FATAL_FAILURE(MakePirateSave());
    ASSERT_NO_FATAL_FAILURE(CheckTheSaveNeedsTheOrder());
    ASSERT_NO_FATAL_FAILURE(LoadAtDesktopSize("pirate.log"));

    // The chart, then Tab: the ship at sea is chosen and the chart shows it in its middle, its
    // blue flag at its picture's top left.
    Picture town, chart, chosen;
    ASSERT_TRUE(Grab(town));
    ASSERT_TRUE(KeyUntil("F8", chart,
                         [&](const Picture& p) {
                             return p.PercentDifferentIn(town, 0, kHubTop, ViewRight(), gameHeight) > 30;
                         }))
        << "the chart did not open: " << program.Describe();
    const auto [shipOnX, shipOnY] = OnChart(shipX, shipY, shipX, shipY);
    const int32_t blueX = shipOnX - kSpriteWidth / 2, blueY = shipOnY - kSpriteHeight / 2;
    ASSERT_TRUE(
        KeyUntil("Tab", chosen, [&](const Picture& p) { return FlagShare(p, blueX, blueY, 0x0000FF) > 60; }))
        << "Tab did not show the ship at sea at " << shipOnX << "," << shipOnY;

    // The pirate's black flag at its picture's top right; the clock, stopped, may have moved it
    // a step, so it is looked for near where the save put it.
    const auto [pirateOnX, pirateOnY] = OnChart(pirateX, pirateY, shipX, shipY);
    int32_t flagX = 0, flagY = 0, share = 0;
    for (int32_t y = pirateOnY - kSpriteHeight / 2 - 12; y <= pirateOnY - kSpriteHeight / 2 + 12; ++y)
        for (int32_t x = pirateOnX + kSpriteWidth / 2 - kFlagWidth - 12;
             x <= pirateOnX + kSpriteWidth / 2 - kFlagWidth + 12; ++x)
            if (const int32_t s = FlagShare(chosen, x, y, 0x000000); s > share) {
                share = s;
                flagX = x;
                flagY = y;
            }
    ASSERT_GT(share, 60) << "no black flag beside the pirate at " << pirateOnX << "," << pirateOnY;
    // Its picture's middle, from its flag.
    const int32_t aimX = flagX + kFlagWidth - kSpriteWidth / 2, aimY = flagY + kSpriteHeight / 2;
    EXPECT_LT(FlagShare(chosen, aimX - kSpriteWidth / 2, flagY, 0x000000), 20)
        << "the pirate's flag is not at its picture's right";

    // Resting on the pirate: the tooltip of the one selected ship that sees it.
    int32_t width = 0;
    for (int32_t attempt = 0; attempt < 4 && width < aimWidth - 2; ++attempt) {
        MoveTo(aimX - 40, aimY + 60);
        Pause(600);
        MoveTo(aimX - 2, aimY);
        Pause(200);
        MoveTo(aimX, aimY);
        Pause(1500 + 1000 * attempt);
        Picture resting;
        ASSERT_TRUE(ReadWindow(resting));
        width = TooltipWidthAt(resting, aimX, aimY);
    }
    EXPECT_NEAR(width, aimWidth, 2) << "the tooltip over the pirate is not \"" << aimText << "\" ("
                                    << otherWidth << " pixels wide for \"" << otherText << "\")";

    // The right click aims the ship at him; with the clock running the ship falls on him.
    Xdo("mousedown 3 sleep 0.3 mouseup 3");
    Pause(800);
    Key("Pause");
    const auto [midX, midY] = ViewMiddle();
    Picture box;
    bool boxShown = false;
    for (int32_t i = 0; i < 30 && !boxShown && !program.Poll(); ++i) {
        Pause(1000);
        ASSERT_TRUE(Grab(box));
        boxShown =
            PercentOf(box, midX - 120, midY - 60, midX + 120, midY + 60, [](int32_t r, int32_t g, int32_t b) {
                return r > 200 && g > 180 && b > 140 && r > b + 20;
            }) > 80;
    }
    EXPECT_TRUE(boxShown) << "no battle box opened after the attack: " << program.Describe();
    program.Kill();
}

} // namespace
