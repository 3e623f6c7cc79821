/*
 * Drives the home-town picker with simulated mouse input and checks its markers, name labels,
 * goods panel and results. A test loads a map definition into newGame, has hometown lay out that
 * map with PlaceTownLabels, sends mouse events, then polls GetModalResult. That poll answers -1
 * while the picker stays open, -3 once a town is chosen and -2 when a lobby's session has ended.
 * The choice itself lands in newGame, so the tests read it back there. The later tests repeat this
 * with the shared town table and name lists emptied, comparing against the data files instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "2DLib/IniCache.h"
#include "FrontEndTestSupport.h"
#include "commands/MapDefinition.h"
#include "world/NameLists.h"

namespace {

class HomeTownScreenTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the loads below would run on a half-built front end.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(newGame->Load("./scripts/options.ini", 0));
        ASSERT_TRUE(hometown->Load("./scripts/Stadtauswahl.ini", 0));
    }
    // A map of `n` towns: slot 0 Hanseatic, slot 1 an office, the rest stations.
    void UseMap(uint32_t n, uint32_t maskA1 = 0, uint32_t maskB1 = 0) {
        // The map goes through a saved file because newGame takes its definition by name. Slots 0
        // and 1 are written whatever n is, so the layout described needs n of at least 2.
        CMapDefinition map;
        map.InitStandard(n);
        // Clears what InitStandard may have set, so that slots from 2 on are neither selectable
        // nor offices.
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

// One bit can name two goods, and the result is ordered by name and not by bit: bits 2, 5 and 16
// give beer, grain, hemp. Bits 18 to 31, the last mask, name nothing. Each name carries a leading
// space.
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
    // Runs over the whole marker array, so markers beyond the sixth must be hidden and not merely
    // unused.
    for (int32_t i = 0; i < kHometownMarkers; ++i)
        EXPECT_EQ(hometown->GetMarker(i).IsVisible(), i < 6) << i;
    // The marker stands at a third of the town symbol's position, less 9.
    const CMapDefinition* map = newGame->GetMapDefinition();
    // The table is indexed by the world town held in townRecord, not by the map slot.
    const TownMapInfo& info = townMapInfoTable[map->townRecord[2]];
    // The division truncates before 9 is taken off: a symbol at 100 gives 33 - 9 = 24. As 9 is
    // half the marker's width of 18, the marker is centred on the scaled point.
    EXPECT_EQ(hometown->GetMarker(2).GetX(), info.symbolX / 3 - 9);
    EXPECT_EQ(hometown->GetMarker(2).GetY(), info.symbolY / 3 - 9);
    EXPECT_EQ(hometown->GetMarker(0).GetWidth(), 18);
}

TEST_F(HomeTownScreenTest, OnlyAHanseaticTownCanBeChosen) {
    UseMap(6);
    // Starts from a slot that is never clicked here, so both an unwanted change to 1 or 2 and the
    // wanted change to 0 show up.
    newGame->SetHomeTown(3);
    hometown->PlaceTownLabels(false);
    for (int32_t slot : {1, 2}) {
        Click(hometown->GetMarker(slot));
        EXPECT_EQ(hometown->GetModalResult(), -1) << slot;
        EXPECT_EQ(newGame->GetHomeTown(), 3);
        // Ends the hover on this marker before the next one is tried.
        hometown->GetMarker(slot).MouseLeave(0);
    }
    Click(hometown->GetMarker(0));
    EXPECT_EQ(hometown->GetModalResult(), -3);
    EXPECT_EQ(newGame->GetHomeTown(), 0);
}

TEST_F(HomeTownScreenTest, HoverShowsThePanelWithPaddedColumnsAndLeavingHidesIt) {
    // Four goods on the left, seven on the right.
    const uint32_t four = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 3);
    // Bit 6 is left out because it stands for two goods, leather and meat, and would make eight
    // rows instead of seven.
    const uint32_t seven = four | (1u << 4) | (1u << 5) | (1u << 7);
    UseMap(6, four, seven);
    hometown->PlaceTownLabels(false);
    hometown->GetMarker(1).MouseEnter(0);
    EXPECT_EQ(hometown->GetModalResult(), -1);
    EXPECT_EQ(hometown->GetPanelTown(), 1);
    // Both columns report the longer length, max(4, 7) = 7; the shorter one is filled up with rows
    // holding a single space.
    EXPECT_EQ(hometown->GetRowCount(0), 7);
    EXPECT_EQ(hometown->GetRowCount(1), 7);
    const std::string title = hometown->GetTitle().GetText().GetString();
    // rfind with position 0 is a prefix test; the rest of the title is left unchecked.
    EXPECT_EQ(title.rfind("Hanseatic trading office ", 0), 0u) << title;
    for (int32_t r = 4; r < 7; ++r) {
        EXPECT_STREQ(hometown->GetColumnBox(0, r).GetText().GetString(), " ") << r;
        EXPECT_TRUE(hometown->GetColumnBox(0, r).IsVisible());
    }
    // Beer comes first by name, although bit 0 of the mask is skins.
    EXPECT_STREQ(hometown->GetColumnBox(0, 0).GetText().GetString(), " beer");
    EXPECT_FALSE(hometown->GetColumnBox(0, 7).IsVisible());
    EXPECT_TRUE(hometown->GetTitle().IsVisible());

    // Over another marker the panel changes; off every marker it goes.
    hometown->GetMarker(1).MouseLeave(0);
    hometown->GetMarker(0).MouseEnter(0);
    // Polled for its effect, with the result dropped: the panel is read only after a poll has
    // followed the mouse event.
    hometown->GetModalResult();
    EXPECT_EQ(hometown->GetPanelTown(), 0);
    EXPECT_EQ(std::string(hometown->GetTitle().GetText().GetString()).rfind("Hanseatic Town ", 0), 0u);
    hometown->GetMarker(0).MouseLeave(0);
    hometown->GetModalResult();
    // With slots 0 to 5 in use, 6 is one past the last and means that no town is shown.
    EXPECT_EQ(hometown->GetPanelTown(), 6);
    EXPECT_FALSE(hometown->GetTitle().IsVisible());
    EXPECT_FALSE(hometown->GetColumnBox(1, 0).IsVisible());
}

TEST_F(HomeTownScreenTest, TheLobbyVariantClosesWhenTheSessionEnds) {
    UseMap(6);
    g_Session.Host(1, false, "ZOLVAR", false);
    hometown->PlaceTownLabels(true);
    EXPECT_EQ(hometown->GetModalResult(), -1);
    // An empty flag word is how the lobby variant sees that the session is over.
    g_Session.flags = 0;
    EXPECT_EQ(hometown->GetModalResult(), -2);
    // From the new-game screen an empty flag word changes nothing.
    hometown->PlaceTownLabels(false);
    EXPECT_EQ(hometown->GetModalResult(), -1);
}

// Before a game is set up the game's town tables and name lists are empty: the picker reads
// where the towns lie and what they are called itself, and changes neither.
// A name stands beside its marker or one line above or below that.
constexpr int32_t kNearMarker = 13;

// The resets come after the base SetUp, so anything it filled is emptied again before the test
// body runs.
class HomeTownBeforeAGameTest : public HomeTownScreenTest {
protected:
    void SetUp() override {
        HomeTownScreenTest::SetUp();
        if (HasFatalFailure()) return;
        namespace fs = std::filesystem;
        // This overload throws if the link already exists, so each test needs a working folder
        // without the name file.
        fs::create_symlink(fs::path(KORVADINE_DATA_DIR) / "scripts" / "NamenStaedte_eng.txt",
                           "scripts/NamenStaedte_eng.txt");
        ResetTownMapInfoTable();
        g_NameLists.Reset();
    }
    // The name file's first line for a world town, read here independently.
    static std::string NameLine(uint32_t n) {
        std::ifstream in("scripts/NamenStaedte_eng.txt", std::ios::binary);
        std::string line;
        // Only non-blank lines advance i, and the bound is tested before the next read, so line
        // keeps the match. For n = 1 and the lines A, blank, B: A makes i 1, the blank leaves it,
        // B makes it 2 and the loop ends holding B.
        for (uint32_t i = 0; i <= n && std::getline(in, line);)
            if (!line.empty() && line != "\r") ++i;
        // getline drops only the newline, so a file with CRLF endings leaves a carriage return
        // that would spoil the comparison.
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        return line;
    }
};

TEST_F(HomeTownBeforeAGameTest, EveryTownStandsAtItsPlaceAndEachHanseaticTownShowsItsName) {
    ASSERT_TRUE(newGame->LoadMapDefinition("Standard24"));
    const CMapDefinition& map = *newGame->GetMapDefinition();
    hometown->PlaceTownLabels(false);
    ASSERT_EQ(hometown->GetTownCount(), static_cast<int32_t>(map.count));
    int32_t named = 0;
    std::vector<RECT> labels;
    for (int32_t i = 0; i < hometown->GetTownCount(); ++i) {
        const uint32_t world = map.townRecord[i];
        // Exactly large enough: 5 letters, up to 10 digits of a 32-bit number and the terminator
        // make 16.
        char section[16];
        std::snprintf(section, sizeof section, "Stadt%u", world);
        // Read straight from the ini file because the town table is empty here; the default of -1
        // makes a missing x entry fail the assertion below.
        const int32_t x = g_IniCache.GetInt(section, "StadtSymbolXPos", -1, "./scripts/StadtDaten.ini");
        const int32_t y = g_IniCache.GetInt(section, "StadtSymbolYPos", -1, "./scripts/StadtDaten.ini");
        ASSERT_GT(x, 0) << section;
        const CQuorlenButton& marker = hometown->GetMarker(i);
        EXPECT_TRUE(marker.IsVisible()) << i;
        EXPECT_EQ(marker.GetX(), x / 3 - 9) << i;
        EXPECT_EQ(marker.GetY(), y / 3 - 9) << i;

        CQuorlenTextBox& label = hometown->GetNameLabel(i);
        const bool hanseatic = (map.flags[i] & MAP_FLAG_SELECTABLE) != 0;
        EXPECT_EQ(label.IsVisible(), hanseatic) << i;
        if (!hanseatic) continue;
        ++named;
        // A name set in the map wins over the name file, which is looked up by world town and not
        // by slot.
        const std::string name = map.GetTownName(i).empty() ? NameLine(world) : map.GetTownName(i);
        ASSERT_FALSE(name.empty()) << i;
        EXPECT_EQ(std::string(label.GetText().GetString()), " " + name + " ") << i;
        // Touching its marker, on the chart, and no obstacle for the mouse.
        const int32_t gapX = std::max(label.GetX() - (marker.GetX() + marker.GetWidth()),
                                      marker.GetX() - (label.GetX() + label.GetWidth()));
        // A gap is negative where the two extents overlap on that axis. A marker at 100, 18 wide,
        // and a label at 119 are 119 - 118 = 1 apart.
        const int32_t gapY = std::max(label.GetY() - (marker.GetY() + marker.GetHeight()),
                                      marker.GetY() - (label.GetY() + label.GetHeight()));
        EXPECT_LE(std::max(gapX, gapY), 1) << i;
        EXPECT_LE(std::min(gapX, gapY), kNearMarker) << i;
        EXPECT_GE(label.GetX(), 0) << i;
        EXPECT_GE(label.GetY(), 0) << i;
        EXPECT_LE(label.GetX() + label.GetWidth(), 800) << i;
        EXPECT_LE(label.GetY() + label.GetHeight(), 600) << i;
        EXPECT_GT(label.GetWidth(), 0) << i;
        EXPECT_FALSE(label.IsEnabled()) << i;
        labels.push_back(RECT{label.GetX(), label.GetY(), label.GetX() + label.GetWidth(),
                              label.GetY() + label.GetHeight()});
    }
    // Without this, a map with no selectable town would pass with no label compared.
    EXPECT_GT(named, 0);
    // No name hides another town's marker or another name.
    for (size_t a = 0; a < labels.size(); ++a)
        for (size_t b = a + 1; b < labels.size(); ++b) {
            const RECT &p = labels[a], &q = labels[b];
            // Right and bottom are exclusive, so names that share an edge, such as 100 to 150 and
            // 150 to 200, count as apart.
            EXPECT_TRUE(p.right <= q.left || q.right <= p.left || p.bottom <= q.top || q.bottom <= p.top)
                << "names " << a << " and " << b << " overlap";
        }
    // Checks every marker, including a name's own and those of towns without a name label.
    for (const RECT& r : labels)
        for (int32_t i = 0; i < hometown->GetTownCount(); ++i) {
            const CQuorlenButton& m = hometown->GetMarker(i);
            const bool apart = r.right <= m.GetX() || m.GetX() + m.GetWidth() <= r.left ||
                               r.bottom <= m.GetY() || m.GetY() + m.GetHeight() <= r.top;
            EXPECT_TRUE(apart) << "a name covers the marker of slot " << i;
        }
    // Nothing of the game's own tables was filled.
    EXPECT_EQ(townMapInfoTable[0].symbolX, 0);
    EXPECT_TRUE(g_NameLists.townPool.empty());
}

TEST_F(HomeTownBeforeAGameTest, ClickingAMarkerOnTheScreenChoosesItsTownForTheNewGame) {
    ASSERT_TRUE(newGame->LoadMapDefinition("Standard24"));
    const CMapDefinition& map = *newGame->GetMapDefinition();
    int32_t chosen = -1;
    // Searches from the last slot down and stops before 0, because slot 0 is preset as the home
    // town below and choosing it would prove nothing.
    for (int32_t i = static_cast<int32_t>(map.count) - 1; i > 0 && chosen < 0; --i)
        if (map.flags[i] & MAP_FLAG_SELECTABLE) chosen = i;
    ASSERT_GT(chosen, 0);
    newGame->SetHomeTown(0);
    hometown->PlaceTownLabels(false);

    // The mouse over the marker's middle, pressed and released, as the window delivers it.
    const CQuorlenButton& marker = hometown->GetMarker(chosen);
    // Mouse events take screen coordinates while a marker's position is relative to the picker, so
    // both are added, plus 9 for the middle of the 18-wide marker.
    const int32_t x = hometown->GetX() + marker.GetX() + 9;
    const int32_t y = hometown->GetY() + marker.GetY() + 9;
    // The move comes first so that the hover and its panel can be checked before the press;
    // hovering alone must leave the result at -1.
    hometown->OnMouseMove(0, x, y);
    EXPECT_EQ(hometown->GetModalResult(), -1);
    EXPECT_EQ(hometown->GetPanelTown(), chosen);
    hometown->OnLButtonDown(0, x, y);
    hometown->OnLButtonUp(0, x, y);
    EXPECT_EQ(hometown->GetModalResult(), -3);
    EXPECT_EQ(newGame->GetHomeTown(), chosen);

    // The new-game screen names the chosen town, and the game record carries the name.
    newGame->Update();
    // The button and the record hold the bare name, without the spaces that pad the chart's label.
    const std::string name =
        map.GetTownName(chosen).empty() ? NameLine(map.townRecord[chosen]) : map.GetTownName(chosen);
    EXPECT_EQ(std::string(newGame->GetHomeTownButton().GetTextPtr().GetString()), name);
    GameSettings record;
    newGame->FillGameSettings(record);
    EXPECT_EQ(std::string(record.homeTownName), name);
}
