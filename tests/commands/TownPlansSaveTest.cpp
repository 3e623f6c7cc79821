// A game keeps the ground its towns were laid out on: a save from before each town had a plan of
// its own loads on the plans every town shared, whose ground the town view then draws, a save of
// 142 on the towns' own plans as they were then; a new game stands on the current plans.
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

// The folder of each set of plans in the data set.
const char* const kSetFolders[TOWN_PLAN_SETS] = {"", "shared/", "v142/"};

// A plan of one set of the data set as the new game's set-up reads it.
bool ReadPlan(uint32_t n, uint8_t set, CPlotMap& plan) {
    char name[64];
    std::snprintf(name, sizeof name, "iso/towns/%sstadtplatz%.2u.tow", kSetFolders[set], n);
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
    // Every town of the loaded game agrees with the plan of the set the world names better than
    // with any other set's, wherever the two differ.
    void ExpectTownsOnTheirPlans() {
        const uint8_t named = g_World.townPlanSet;
        ASSERT_LT(named, TOWN_PLAN_SETS);
        for (uint32_t t = 0; t < g_World.townCount; ++t) {
            const CTown& town = g_World.towns[t];
            SCOPED_TRACE("town " + std::to_string(t) + ", plan " + std::to_string(town.region));
            CPlotMap plans[TOWN_PLAN_SETS];
            for (uint8_t set = 0; set < TOWN_PLAN_SETS; ++set)
                ASSERT_TRUE(ReadPlan(town.region, set, plans[set]));
            // The oldest kept games were laid out on a smaller grid, which no set has.
            if (town.plotMap.cells.size() != plans[named].cells.size()) continue;
            const size_t onNamed = CellsAlike(town.plotMap, plans[named]);
            for (uint8_t set = 0; set < TOWN_PLAN_SETS; ++set) {
                if (plans[set].cells == plans[named].cells) continue;
                SCOPED_TRACE("against the set " + std::to_string(set));
                EXPECT_GT(onNamed, CellsAlike(town.plotMap, plans[set]));
            }
        }
    }
};

TEST_F(TownPlansSaveTest, ANewGameStandsOnTheTownsOwnPlansAndKeepsThemThroughASave) {
    ASSERT_TRUE(dataLoaded);
    g_World.townPlanSet = TOWN_PLANS_142; // what a game loaded before may have left
    ASSERT_TRUE(StartStandardGame(map, 31));
    EXPECT_EQ(g_World.townPlanSet, TOWN_PLANS_CURRENT);
    ExpectTownsOnTheirPlans();
    ASSERT_TRUE(Reload(Image()));
    EXPECT_EQ(g_World.townPlanSet, TOWN_PLANS_CURRENT);
}

TEST_F(TownPlansSaveTest, EveryKeptSaveStandsOnThePlansItWasMadeOn) {
    ASSERT_TRUE(dataLoaded);
    std::vector<fs::path> saves;
    for (const fs::directory_entry& e : fs::directory_iterator(kCorpus))
        if (e.path().extension() == ".kvd") saves.push_back(e.path());
    std::sort(saves.begin(), saves.end());
    bool older = false, at142 = false;
    for (const fs::path& save : saves) {
        SCOPED_TRACE(save.filename().string());
        std::vector<uint8_t> image;
        ASSERT_TRUE(ReadPackedFile(save.string(), kMaxGameStateImageSize, image, nullptr));
        ASSERT_TRUE(Reload(image));
        const uint32_t version = image.size() >= 4 ? uint32_t(image[2] | image[3] << 8) : 0;
        // The kept games of 142 were all made on the towns' own plans of that time.
        if (version < SAVE_VERSION_TOWN_PLANS) {
            EXPECT_EQ(g_World.townPlanSet, TOWN_PLANS_SHARED);
            older = true;
        } else if (version < SAVE_VERSION_TOWN_COASTS) {
            EXPECT_EQ(g_World.townPlanSet, TOWN_PLANS_142);
            at142 = true;
        }
        ExpectTownsOnTheirPlans();
        // Saved again, an older game stays on its plans.
        const uint8_t before = g_World.townPlanSet;
        ASSERT_TRUE(Reload(Image()));
        EXPECT_EQ(g_World.townPlanSet, before);
    }
    EXPECT_TRUE(older);
    EXPECT_TRUE(at142);
}

} // namespace
