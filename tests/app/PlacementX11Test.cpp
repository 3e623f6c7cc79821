// The real program in a real window at the sizes players use: from a new game the build menu
// places a half-timbered house inside the wall and a grain farm outside it, each on the cell
// the pointer stands on, which the test aims at from where the town view draws that cell; the
// saved game, read through the core library, holds both buildings on exactly those cells.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/SaveGame.h"
#include "support/OwnDisplay.h"
#include "support/PreparedWorld.h"
#include "support/ProgramSaves.h"
#include "support/TownViewBuildings.h"
#include "world/BuildRules.h"
#include "world/BuildingTypes.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

namespace fs = std::filesystem;
using namespace program_test;

// The hub's column right of the view, its buttons where the 800 x 600 hub has them.
constexpr int32_t kColumn = 280;
constexpr int32_t kBuildX = 170, kBuildY = 227;        // the hammer
constexpr int32_t kOfficeTabX = 53, kOfficeTabY = 291; // "Office" among the menu's tabs
constexpr int32_t kRawTabX = 151, kRawTabY = 291;      // "Raw"
constexpr int32_t kEntryX = 152, kFirstEntryY = 376, kEntryStep = 30;
// On a display the side column is whole on (at least 674 lines), the sea map above the rail is
// the taller one and moves the rail and the menus this far down.
constexpr int32_t kTallColumn = 674, kTallMapDrop = 74;
// Where the purse's figure stands, right of the column's start.
constexpr int32_t kCashLeft = 16, kCashRight = 96, kCashTop = 4, kCashBottom = 24;
// The margin of the view the pointer keeps off, so that the view does not scroll under it.
constexpr int32_t kEdge = 48;

struct Target {
    int32_t type;
    const char* what;
    int32_t tabX, tabY, entry;
    int32_t cellX = -1, cellY = -1; // plot cell
    int32_t x = 0, y = 0;           // where the view draws it, window pixels
};

class PlacementX11 : public SavingProgramTest {
protected:
    void TearDown() override {
        SavingProgramTest::TearDown();
        ShowLogIfFailed("placement.log");
    }

    // A new game of the default year, the materials of the house and the farm in the player's
    // office and their price in his purse, saved as "Bauplatz". Its home town's plot cells
    // the two may take are then looked up where a view of this size shows them.
    void Prepare(int32_t width, int32_t height, std::vector<Target>& targets, uint16_t& player) {
        PreparedWorld world;
        ASSERT_NO_FATAL_FAILURE(world.Start(1, 1, 1345));
        player = static_cast<uint16_t>(world.player);
        const uint8_t home = g_World.merchants[player].homeTown;
        CKontor* office = g_World.GetOrCreateKontor(player, home, false);
        ASSERT_NE(office, nullptr);
        for (const Target& t : targets)
            for (uint32_t m = 0; m < kConstructionMaterials; ++m)
                office->goods.stock[kMaterialGoods[m]] +=
                    kBuildingTypes[t.type].material[m] * kMaterialUnits[m];
        g_World.merchants[player].cash += 200000;
        ASSERT_NO_FATAL_FAILURE(world.Save("Bauplatz"));
        SavedGame saved;
        ASSERT_EQ(ReadSave("Bauplatz", saved), "");
        const std::string why =
            WithEnteredTownView(player, width, height, [&](CLightningView& view, std::string& no) {
                CTown& town = g_World.towns[home];
                const int32_t w = view.GetTileW(), h = view.GetTileH();
                const int32_t left = view.GetX() + kEdge, right = view.GetX() + view.GetWidth() - kEdge;
                const int32_t top = view.GetY() + kEdge, bottom = view.GetY() + view.GetHeight() - kEdge;
                for (Target& t : targets) {
                    // The cell nearest the view's middle that takes the building.
                    int64_t best = -1;
                    const int32_t mx = (left + right) / 2, my = (top + bottom) / 2;
                    for (int32_t x = 0; x < town.plotMap.width; ++x)
                        for (int32_t y = 0; y < town.plotMap.height; ++y) {
                            if (!buildrules::TestPlacement(town, t.type, x, y).allowed) continue;
                            int32_t tx, ty;
                            view.GetTileViewPos(x + view.GetOriginCol() - view.GetScrollCol(),
                                                y + view.GetOriginRow() - view.GetScrollRow(), tx, ty);
                            // The cell's diamond: a tile wide, its bottom on the drawing line.
                            const int32_t cx = tx + w / 2, cy = ty - h / 2;
                            if (cx < left || cx >= right || cy < top || cy >= bottom) continue;
                            const int64_t d = int64_t(cx - mx) * (cx - mx) + int64_t(cy - my) * (cy - my);
                            if (best >= 0 && d >= best) continue;
                            best = d;
                            t.cellX = x;
                            t.cellY = y;
                            t.x = cx;
                            t.y = cy;
                        }
                    if (best < 0) no += std::string("no cell in view takes the ") + t.what + "; ";
                }
            });
        ASSERT_EQ(why, "");
    }

    void PlaceAtTheWindowSize(int32_t width, int32_t height) {
        OwnDisplay desktop(width, height);
        if (!desktop.Ok()) GTEST_SKIP() << "no display of our own";
        PrepareGameFolder(Maps::Linked);
        if (IsSkipped()) return;
        std::vector<Target> targets = {{27, "half-timbered house", kOfficeTabX, kOfficeTabY, 1},
                                       {kGrainFarm, "grain farm", kRawTabX, kRawTabY, 0}};
        uint16_t player = 0;
        ASSERT_NO_FATAL_FAILURE(Prepare(width, height, targets, player));

        // What scripts/run.sh does on a first start: the options then take the desktop's size.
        // scripts/run.sh starts the build whose display mode 1 fits the desktop best.
        const std::string tool = "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ./displaytest";
        (void)std::system((tool + " >/dev/null 2>&1").c_str());
        if (!fs::exists("registry.ini")) GTEST_SKIP() << "the display test wrote no results";
        std::string build = Capture(tool + " --best-variant 2>/dev/null");
        while (!build.empty() && (build.back() == '\n' || build.back() == ' '))
            build.pop_back();
        if (build.empty() || !fs::exists(build)) build = "korvadine3";
        ASSERT_NO_FATAL_FAILURE(LoadFirstSaveAs({"/nointro"}, build));
        int32_t left = 0, top = 0, w = 0, h = 0;
        // The window takes the options' size as the game starts.
        for (int32_t i = 0; i < 40 && !(WindowGeometry(left, top, w, h) && w == width); ++i) {
            Pause(500);
            FindWindow();
        }
        ASSERT_EQ(w, width);
        ASSERT_EQ(h, height);
        // The options and the save screen are drawn scaled into the game's window.
        gameWidth = width;
        gameHeight = height;
        // The clock stops: the purse then changes only by what the player pays.
        Key("Pause");
        Pause(1000);
        const int32_t column = width - kColumn;
        const int32_t down = height >= kTallColumn ? kTallMapDrop : 0;
        for (const Target& t : targets) {
            Picture before, open, plan, after;
            ASSERT_TRUE(Grab(before));
            ASSERT_TRUE(ClickUntil(column + kBuildX, kBuildY + down, open,
                                   [&](const Picture& p) {
                                       return p.PercentDifferentIn(before, column, 260 + down, width,
                                                                   height) > 10;
                                   }))
                << "the build menu did not open for the " << t.what;
            Pause(800);
            ClickAt(column + t.tabX, t.tabY + down);
            Pause(800);
            ASSERT_TRUE(Grab(open));
            ASSERT_TRUE(ClickUntil(
                column + kEntryX, kFirstEntryY + down + t.entry * kEntryStep, plan,
                [&](const Picture& p) { return p.PercentDifferentIn(open, 0, 40, column, height) > 30; }))
                << "the " << t.what << "'s plan did not dim the town";
            // One click where the cell is drawn.
            MoveTo(t.x - 3, t.y);
            Pause(300);
            MoveTo(t.x, t.y);
            Pause(500);
            Xdo("mousedown 1 sleep 0.1 mouseup 1");
            const bool paid = WaitForScreen(
                after,
                [&](const Picture& p) {
                    return p.PercentDifferentIn(plan, column + kCashLeft, kCashTop, column + kCashRight,
                                                kCashBottom) > 0;
                },
                20);
            EXPECT_TRUE(paid) << "a click on cell " << t.cellX << "," << t.cellY << " at " << t.x << ","
                              << t.y << " placed no " << t.what;
            // A right click puts the building down unplaced, and the build menu goes.
            MoveTo(column / 2, height / 2);
            Pause(300);
            Xdo("mousedown 3 sleep 0.1 mouseup 3");
            Pause(2000);
        }
        Key("Pause");
        fs::path saved;
        ASSERT_TRUE(SaveThroughOptions("Gebaut", saved)) << program.Describe();
        program.Kill();

        ResetCore();
        ClockSpeeds speeds;
        ASSERT_TRUE(LoadSaveGame("Gebaut", 0, GAMEKIND_SINGLE, speeds));
        const CTown& town = g_World.towns[g_World.merchants[player].homeTown];
        for (const Target& t : targets) {
            bool there = false;
            for (uint32_t e = 0; e < town.buildingCount && !there; ++e) {
                const BuildingEntry& b = town.buildings[e];
                there = b.owner == player && b.x == t.cellX && b.y == t.cellY && b.type >= t.type &&
                        b.type <= (t.type == kGrainFarm ? t.type : t.type + 2);
            }
            EXPECT_TRUE(there) << "no " << t.what << " of the player's on cell " << t.cellX << "," << t.cellY;
        }
    }

    // LoadFirstSave with the arguments given.
    void LoadFirstSaveAs(const std::vector<std::string>& args, const std::string& build) {
        Picture loaded;
        ASSERT_NO_FATAL_FAILURE(LoadFirstSave("placement.log", loaded, args, build));
        Pause(3000);
        FindWindow();
    }

    static constexpr int32_t kGrainFarm = 9;
};

TEST_F(PlacementX11, AHouseAndAFarmLandWhereClickedAt1280x720) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    PlaceAtTheWindowSize(1280, 720);
}

TEST_F(PlacementX11, AHouseAndAFarmLandWhereClickedAt1366x768) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    PlaceAtTheWindowSize(1366, 768);
}

TEST_F(PlacementX11, AHouseAndAFarmLandWhereClickedAt1920x1200) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    PlaceAtTheWindowSize(1920, 1200);
}

} // namespace
