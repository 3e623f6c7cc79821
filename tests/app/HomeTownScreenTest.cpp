#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrontEndTestSupport.h"
#include "commands/MapDefinition.h"

namespace {

class HomeTownScreenTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(newGame->Load("./scripts/options.ini", 0));
        ASSERT_TRUE(hometown->Load("./scripts/Stadtauswahl.ini", 0));
    }
    // A map of `n` towns: slot 0 Hanseatic, slot 1 an office, the rest stations.
    void UseMap(uint32_t n, uint32_t maskA1 = 0, uint32_t maskB1 = 0) {
        CMapDefinition map;
        map.InitStandard(n);
        for (uint32_t i = 0; i < n; ++i)
            map.flags[i] = 0;
        map.flags[0] = MAP_FLAG_SELECTABLE;
        map.flags[1] = kMapFlagOffice;
        map.productionA[1] = maskA1;
        map.productionB[1] = maskB1;
        ASSERT_TRUE(map.Save("Test"));
        ASSERT_TRUE(newGame->LoadMapDefinition("Test"));
    }
};

} // namespace

TEST(HometownGoods, MasksNameTheirGoodsSortedWithTheExtraGoods) {
    const struct {
        uint32_t mask;
        std::vector<std::string> goods;
    } cases[] = {
        {0, {}},
        {1u << 0, {" skins"}},
        {1u << 6, {" leather", " meat"}},
        {1u << 17, {" fish", " whale oil"}},
        {(1u << 5) | (1u << 2) | (1u << 16), {" beer", " grain", " hemp"}},
        {0xFFFC0000u, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetProductionGoods(c.mask), c.goods) << std::hex << c.mask;
}

TEST_F(HomeTownScreenTest, OneMarkerPerTownWithTheLookOfItsKind) {
    UseMap(6);
    hometown->PlaceTownLabels(false);
    EXPECT_EQ(hometown->GetTownCount(), 6);
    for (int32_t i = 0; i < kHometownMarkers; ++i)
        EXPECT_EQ(hometown->GetMarker(i).IsVisible(), i < 6) << i;
    // The marker stands at a third of the town symbol's position, less 9.
    const CMapDefinition* map = newGame->GetMapDefinition();
    const TownMapInfo& info = townMapInfoTable[map->townRecord[2]];
    EXPECT_EQ(hometown->GetMarker(2).GetX(), info.symbolX / 3 - 9);
    EXPECT_EQ(hometown->GetMarker(2).GetY(), info.symbolY / 3 - 9);
    EXPECT_EQ(hometown->GetMarker(0).GetWidth(), 18);
}

TEST_F(HomeTownScreenTest, OnlyAHanseaticTownCanBeChosen) {
    UseMap(6);
    newGame->SetHomeTown(3);
    hometown->PlaceTownLabels(false);
    for (int32_t slot : {1, 2}) {
        Click(hometown->GetMarker(slot));
        EXPECT_EQ(hometown->GetModalResult(), -1) << slot;
        EXPECT_EQ(newGame->GetHomeTown(), 3);
        hometown->GetMarker(slot).MouseLeave(0);
    }
    Click(hometown->GetMarker(0));
    EXPECT_EQ(hometown->GetModalResult(), -3);
    EXPECT_EQ(newGame->GetHomeTown(), 0);
}

TEST_F(HomeTownScreenTest, HoverShowsThePanelWithPaddedColumnsAndLeavingHidesIt) {
    // Four goods on the left, seven on the right.
    const uint32_t four = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 3);
    const uint32_t seven = four | (1u << 4) | (1u << 5) | (1u << 7);
    UseMap(6, four, seven);
    hometown->PlaceTownLabels(false);
    hometown->GetMarker(1).MouseEnter(0);
    EXPECT_EQ(hometown->GetModalResult(), -1);
    EXPECT_EQ(hometown->GetPanelTown(), 1);
    EXPECT_EQ(hometown->GetRowCount(0), 7);
    EXPECT_EQ(hometown->GetRowCount(1), 7);
    const std::string title = hometown->GetTitle().GetText().GetString();
    EXPECT_EQ(title.rfind("Hanseatic trading office ", 0), 0u) << title;
    for (int32_t r = 4; r < 7; ++r) {
        EXPECT_STREQ(hometown->GetColumnBox(0, r).GetText().GetString(), " ") << r;
        EXPECT_TRUE(hometown->GetColumnBox(0, r).IsVisible());
    }
    EXPECT_STREQ(hometown->GetColumnBox(0, 0).GetText().GetString(), " beer");
    EXPECT_FALSE(hometown->GetColumnBox(0, 7).IsVisible());
    EXPECT_TRUE(hometown->GetTitle().IsVisible());

    // Over another marker the panel changes; off every marker it goes.
    hometown->GetMarker(1).MouseLeave(0);
    hometown->GetMarker(0).MouseEnter(0);
    hometown->GetModalResult();
    EXPECT_EQ(hometown->GetPanelTown(), 0);
    EXPECT_EQ(std::string(hometown->GetTitle().GetText().GetString()).rfind("Hanseatic Town ", 0), 0u);
    hometown->GetMarker(0).MouseLeave(0);
    hometown->GetModalResult();
    EXPECT_EQ(hometown->GetPanelTown(), 6);
    EXPECT_FALSE(hometown->GetTitle().IsVisible());
    EXPECT_FALSE(hometown->GetColumnBox(1, 0).IsVisible());
}

TEST_F(HomeTownScreenTest, TheLobbyVariantClosesWhenTheSessionEnds) {
    UseMap(6);
    g_Session.Host(1, false, "ZOLVAR", false);
    hometown->PlaceTownLabels(true);
    EXPECT_EQ(hometown->GetModalResult(), -1);
    g_Session.flags = 0;
    EXPECT_EQ(hometown->GetModalResult(), -2);
    // From the new-game screen an empty flag word changes nothing.
    hometown->PlaceTownLabels(false);
    EXPECT_EQ(hometown->GetModalResult(), -1);
}
