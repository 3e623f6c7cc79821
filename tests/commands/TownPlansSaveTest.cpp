// A game keeps the ground its towns were laid out on: a save from before each town had a plan of
// its own loads on the plans every town shared, whose ground the town view then draws; a new game
// and a save of the current layout stand on the towns' own plans.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands/ByteStream.h"
#include "commands/SaveCompare.h"
#include "commands/StandardGameFixture.h"
#include "world/PlotMap.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(KORVADINE_FIXTURES) / "saves";

// A plan of the data set as the new game's set-up reads it; `shared` picks the plans every town
// once shared.
bool ReadPlan(uint32_t n, bool shared, CPlotMap& plan) {
    char name[64];
    std::snprintf(name, sizeof name, "iso/towns/%sstadtplatz%.2u.tow", shared ? "shared/" : "", n);
    std::ifstream f(name, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    ByteReader in(bytes.data(), bytes.size());
    return !bytes.empty() && plan.Load(in, 133);
}

// The cells of the town's plot map whose wall, street or site code is the plan's: a game changes
// a few (the houses it builds), the other set of plans a great many.
size_t CellsAlike(const CPlotMap& town, const CPlotMap& plan) {
    size_t alike = 0;
    for (size_t i = 0; i < town.cells.size(); ++i)
        alike += (town.cells[i] & 0x1F) == (plan.cells[i] & 0x1F) ? 1 : 0;
    return alike;
}

class TownPlansSaveTest : public StandardGameTest {
protected:
    // Every town of the loaded game agrees with the plan of the set its flag names better than with
    // the other set's, wherever the two sets differ.
    void ExpectTownsOnTheirPlans() {
        const bool shared = g_World.sharedTownPlans != 0;
        for (uint32_t t = 0; t < g_World.townCount; ++t) {
            const CTown& town = g_World.towns[t];
            SCOPED_TRACE("town " + std::to_string(t) + ", plan " + std::to_string(town.region));
            CPlotMap own, common;
            ASSERT_TRUE(ReadPlan(town.region, false, own));
            ASSERT_TRUE(ReadPlan(town.region, true, common));
            if (own.cells == common.cells) continue;
            // The oldest kept games were laid out on a smaller grid, which neither set has.
            if (town.plotMap.cells.size() != own.cells.size()) continue;
            const size_t onOwn = CellsAlike(town.plotMap, own), onShared = CellsAlike(town.plotMap, common);
            if (shared) {
                EXPECT_GT(onShared, onOwn);
            } else {
                EXPECT_GT(onOwn, onShared);
            }
        }
    }
};

TEST_F(TownPlansSaveTest, ANewGameStandsOnTheTownsOwnPlansAndKeepsThemThroughASave) {
    ASSERT_TRUE(dataLoaded);
    g_World.sharedTownPlans = 1; // what a game loaded before may have left
    ASSERT_TRUE(StartStandardGame(map, 31));
    EXPECT_EQ(g_World.sharedTownPlans, 0);
    ExpectTownsOnTheirPlans();
    ASSERT_TRUE(Reload(Image()));
    EXPECT_EQ(g_World.sharedTownPlans, 0);
}

TEST_F(TownPlansSaveTest, EveryKeptSaveStandsOnThePlansItWasMadeOn) {
    ASSERT_TRUE(dataLoaded);
    std::vector<fs::path> saves;
    for (const fs::directory_entry& e : fs::directory_iterator(kCorpus))
        if (e.path().extension() == ".kvd") saves.push_back(e.path());
    std::sort(saves.begin(), saves.end());
    bool older = false, current = false;
    for (const fs::path& save : saves) {
        SCOPED_TRACE(save.filename().string());
        std::vector<uint8_t> image;
        ASSERT_TRUE(ReadPackedFile(save.string(), kMaxGameStateImageSize, image, nullptr));
        ASSERT_TRUE(Reload(image));
        const uint32_t version = image.size() >= 4 ? uint32_t(image[2] | image[3] << 8) : 0;
        EXPECT_EQ(g_World.sharedTownPlans, version < SAVE_VERSION_TOWN_PLANS ? 1 : 0);
        (version < SAVE_VERSION_TOWN_PLANS ? older : current) = true;
        ExpectTownsOnTheirPlans();
        // Saved again, an older game stays on its plans.
        const uint8_t before = g_World.sharedTownPlans;
        ASSERT_TRUE(Reload(Image()));
        EXPECT_EQ(g_World.sharedTownPlans, before);
    }
    EXPECT_TRUE(older);
    EXPECT_TRUE(current);
}

} // namespace
