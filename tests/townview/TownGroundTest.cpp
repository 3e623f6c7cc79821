// The town view draws the ground of the plans the game's towns were laid out on: the current ones,
// the towns' own as a game saved at 142 had them, or, for a game saved before they had them, the
// plans every town shared. Its ground and the ground under its buildings' sites must be that
// map's, cell for cell.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/ShownTown.h"

namespace {

// Map n of the data set, from the folder of one set of plans.
TownMapFile ReadMap(const std::string& folder, uint32_t n) {
    char name[96];
    std::snprintf(name, sizeof name, "iso/towns/%s%u.twn", folder.c_str(), n);
    std::vector<uint8_t> bytes;
    TownMapFile map;
    EXPECT_TRUE(ReadIsoFile(name, bytes) && ParseTownMap(bytes.data(), bytes.size(), map)) << name;
    return map;
}

class TownGroundTest : public ShownTownTest {
protected:
    void SetUp() override {
        SetUpShownWorld();
        ASSERT_NO_FATAL_FAILURE(OpenView(600));
        view->CDrawable::SetVisible(true);
    }

    // The ground cells the view holds that differ from the map's.
    size_t GroundApartFrom(const TownMapFile& map) {
        size_t apart = 0;
        for (int32_t r = 0; r < map.rows; ++r)
            for (int32_t c = 0; c < map.cols; ++c) {
                const IsoCell* shown = view->Cell(0, c, r);
                const IsoCell& file = map.ground[static_cast<size_t>(r) * map.cols + c];
                apart += !shown || shown->let != file.let ? 1 : 0;
            }
        return apart;
    }
};

TEST_F(TownGroundTest, TheViewDrawsTheGroundOfThePlansTheTownsStandOn) {
    // Plan 8's own map and its shared one differ: the choice shows.
    g_World.towns[0].region = 8;
    const TownMapFile own = ReadMap("", 8), shared = ReadMap("shared/", 8), kept = ReadMap("v142/", 8);
    for (const TownMapFile* map : {&shared, &kept}) {
        ASSERT_EQ(own.cols, map->cols);
        ASSERT_EQ(own.rows, map->rows);
    }
    ASSERT_NE(own.ground.size(), 0u);
    struct Case {
        const char* game;
        uint8_t planSet;
        const char* folder;
        const TownMapFile& drawn;
        const TownMapFile& other;
    } cases[] = {{"a new game or a current save", TOWN_PLANS_CURRENT, "", own, shared},
                 {"a save from before the towns' own plans", TOWN_PLANS_SHARED, "shared/", shared, own},
                 {"a save of 142 on the towns' own plans", TOWN_PLANS_142, "v142/", kept, shared}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        g_World.townPlanSet = c.planSet;
        view->EnterTown(0, true, false, true, true);
        EXPECT_EQ(GroundApartFrom(c.drawn), 0u);
        EXPECT_GT(GroundApartFrom(c.other), 0u);
        // The town's battle map comes from the same set; a nest's water from the data set's own.
        EXPECT_EQ(view->GetMapFolder(8 | 0x80), view->GetMapFolder(251) + c.folder);
    }
    g_World.townPlanSet = TOWN_PLANS_CURRENT;
}

} // namespace
