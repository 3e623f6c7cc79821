/*
 * Tests which buildings a player's menu offers, where they may stand, and that placed orders obey
 * the same rules. A test sets flags, cells and building chains on the town, then asks
 * FillBuildList, GetTabStates, TestPlacement or BuildSiteMask and compares the answer with fixed
 * values. The last test goes through GameCommand::Execute instead and compares snapshots of the
 * simulation state, so a refused order has to leave no trace. Building types (9 for a farm) and
 * order codes (83 for the same farm) are separate numberings; TestPlacement takes the type and
 * returns the code.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "commands/handlers/ConstructionCommands.h"
#include "support/SimulationBytes.h"
#include "world/BuildRules.h"
#include "world/ConstructionSupport.h"

using namespace buildrules;

namespace {

class BuildRulesTest : public ConstructionWorld {
protected:
    // Copies only the first l.count codes, as the rest of the array is filler. shownTab receives
    // the tab that was really filled, which can differ from the one asked for.
    static std::vector<int32_t> List(const BuildViewer& v, int32_t tab, int32_t* shownTab = nullptr) {
        const BuildList l = FillBuildList(T(), v, tab);
        if (shownTab) *shownTab = l.tab;
        return std::vector<int32_t>(l.codes, l.codes + l.count);
    }
    // The viewer is merchant 1 throughout; whether he is mayor is passed in here and not read from
    // the town.
    static BuildViewer Viewer(bool kontor, bool mayor, uint8_t stage = 0) {
        BuildViewer v;
        v.merchant = 1;
        v.kontor = kontor;
        v.lordMayor = mayor;
        v.careerStage = stage;
        return v;
    }
    // A defence entry linked at the head of the town's defence chain.
    static uint16_t Defence(uint8_t type, uint8_t x, uint8_t y, uint8_t work = 0, uint8_t variant = 0x20) {
        CTown& t = T();
        const uint16_t e = t.AllocBuildingEntry();
        // The old head goes into the new entry before the head moves, so the chain runs in reverse
        // order of the calls: the last Defence() is met first. A work of 0 means finished.
        t.buildings[e] = BuildingEntry{x, y, 255, type, t.defencesHead, work, variant};
        t.defencesHead = e;
        return e;
    }
};

TEST_F(BuildRulesTest, TabListsFollowOfficeKontorAndTheTownsBuildings) {
    CTown& t = T();
    t.flags = 0x40;
    struct Case {
        const char* what;
        uint32_t bits;
        BuildViewer viewer;
        int32_t tab;
        std::vector<int32_t> list;
        bool notice;
    };
    // The rows add building bits step by step, and each step changes what comes after the roads
    // and wells (2, 40). For the mayor, 0x10 alone offers 35; with 0x01 added, 32 takes its place;
    // 0x1F brings 36 and 1, and 0x7F brings 31. 0x27F opens 42, 43, 41 and 44 without the office,
    // and the further bits 0x400 and 0x1000 take 42 and 43 away again.
    const Case cases[] = {
        {"kontor: warehouse and houses", 0, Viewer(true, false), 0, {30, 27, 24, 21}, false},
        {"no kontor, some standing: the office", 0, Viewer(false, false, 1), 0, {0}, false},
        {"no kontor, no standing: the notice", 0, Viewer(false, false, 0), 0, {}, true},
        {"roads and wells once the wall stands", 0x10, Viewer(true, false), 1, {2, 40}, false},
        {"the mayor's first: a market hall", 0x10, Viewer(false, true), 1, {2, 40, 35}, false},
        {"then the town hall", 0x11, Viewer(false, true), 1, {2, 40, 32}, false},
        {"tavern and dock together", 0x1F, Viewer(false, true), 1, {2, 40, 36, 1}, false},
        {"the church after all of them", 0x7F, Viewer(false, true), 1, {2, 40, 31}, false},
        {"the church's followers for anybody", 0x27F, Viewer(true, false), 1, {2, 40, 42, 43, 41, 44}, false},
        {"mint and school stand", 0x167F, Viewer(true, false), 1, {2, 40, 41, 44}, false},
    };
    for (const Case& c : cases) {
        t.buildingFlags = c.bits;
        const BuildList l = FillBuildList(t, c.viewer, c.tab);
        EXPECT_EQ(std::vector<int32_t>(l.codes, l.codes + l.count), c.list) << c.what;
        EXPECT_EQ(l.reputationNotice, c.notice) << c.what;
        // Slots past count have to hold -1, so code that reads the whole array finds no stale
        // entry.
        for (int32_t i = l.count; i < kListLength; ++i)
            EXPECT_EQ(l.codes[i], -1) << c.what;
    }
}

TEST_F(BuildRulesTest, TabStatesByEstablishmentOfficeAndMarket) {
    CTown& t = T();
    struct Case {
        uint32_t flags, bits;
        bool kontor, mayor;
        std::vector<bool> on;
    };
    // The columns of on are tabs 0 to 4. Tab 2 opens only in the mayor's rows with bit 0x8, tabs 3
    // and 4 only in kontor rows. Building bit 0x100 gives a kontor owner the same tabs as town
    // flag 0x40.
    const Case cases[] = {
        {0x40, 0, true, false, {true, true, false, true, true}},
        {0x40, 0, false, false, {true, false, false, false, false}},
        {0x40, 0x8, false, true, {true, true, true, false, false}},
        {0, 0x8, false, true, {true, true, true, false, false}},
        {0, 0, false, true, {false, true, false, false, false}},
        {0, 0x100, true, false, {true, true, false, true, true}},
        {0, 0, true, false, {false, false, false, false, false}}, // no market, no mayor: nothing
    };
    for (const Case& c : cases) {
        t.flags = c.flags;
        t.buildingFlags = c.bits;
        // Left uninitialised: GetTabStates has to write all kTabs entries, also those that are
        // off.
        bool on[kTabs];
        GetTabStates(t, Viewer(c.kontor, c.mayor), on);
        EXPECT_EQ(std::vector<bool>(on, on + kTabs), c.on) << c.flags << " " << c.bits << " " << c.kontor;
    }
    // A town that is not established shows the office tab's list only to a mayor with buildings.
    t.flags = 0;
    t.buildingFlags = 0x100;
    EXPECT_TRUE(FillBuildList(t, Viewer(false, false, 2), 0).tabDisabled);
}

TEST_F(BuildRulesTest, BusinessesAreOfferedAboveTheBaseRateOnly) {
    CTown& t = T();
    for (TownBusiness& b : t.slots)
        b.baseValue = 0;
    // 401 and 400 sit on either side of the limit: slot 9 is offered, slot 5 at exactly 400 is
    // not. The loop above zeroes the other slots so that they cannot join the list.
    t.slots[9].baseValue = 401;
    t.slots[5].baseValue = 400;
    t.slots[18].baseValue = 1000;
    EXPECT_EQ(List(Viewer(true, false), 3), (std::vector<int32_t>{9}));
    EXPECT_EQ(List(Viewer(true, false), 4), (std::vector<int32_t>{18}));
    // Anybody but the mayor gets the raw materials for the military tab.
    int32_t shown = -1;
    EXPECT_EQ(List(Viewer(true, false), 2, &shown), (std::vector<int32_t>{9}));
    EXPECT_EQ(shown, 3);
}

TEST_F(BuildRulesTest, MilitaryListCountsTheGuns) {
    CTown& t = T();
    // 0xFFFF ends a chain; as the head it means that no wall piece is planned, which keeps 54 out
    // of the lists until one is queued below.
    t.wallPlanHead = 0xFFFF;
    t.buildingFlags = 0x18;
    EXPECT_EQ(List(Viewer(false, true), 2), (std::vector<int32_t>{48, 50}));
    Defence(48, 5, 5);
    Defence(49, 6, 5);
    Defence(55, 20, 20);
    EXPECT_EQ(List(Viewer(false, true), 2), (std::vector<int32_t>{48, 49, 50, 52}));
    // After this block the chain holds one 48, two 49, three 50 and three 51. The list then drops
    // 48 and 50 but keeps 49 and 51.
    Defence(49, 7, 5);
    for (int i = 0; i < 6; ++i)
        Defence(i < 3 ? 50 : 51, static_cast<uint8_t>(30 + i), 40);
    EXPECT_EQ(List(Viewer(false, true), 2), (std::vector<int32_t>{49, 51, 52}));
    // A queued wall piece is offered with or without the wall stage.
    t.buildingFlags = 0x8;
    const uint16_t piece = t.AllocBuildingEntry();
    t.buildings[piece] = BuildingEntry{1, 1, 255, 54, 0xFFFF, 10, 0};
    t.wallPlanHead = piece;
    EXPECT_EQ(List(Viewer(false, true), 2), (std::vector<int32_t>{54}));
}

TEST_F(BuildRulesTest, FixedSitesAndPlotCodes) {
    CTown& t = T();
    t.plotMap.kontorSite = {12, 13};
    Cell(4, 4) = 0x9D; // weaponsmith plot inside
    Cell(5, 5) = 0x1C; // port bombard plot
    Cell(6, 6) = 0x0E; // fisherman's plot outside the wall
    // The marked cells are tried with the type they are meant for and with others: 0x9D takes 3
    // but not 48, 0x1C takes 48 but not 3, and 0x0E takes 5 but none of the others tried. The
    // kontor has one exact cell, so one step to the right fails. Type -1 and the coordinates -1
    // and 60 have to be refused, not used as an index.
    const struct {
        int32_t type, x, y;
        bool allowed;
    } cases[] = {
        {0, 12, 13, true},  {0, 13, 13, false}, {1, 10, 50, true},  {46, 20, 50, true},
        {46, 10, 50, false}, {3, 4, 4, true},   {3, 5, 5, false},   {48, 5, 5, true},
        {48, 4, 4, false},  {5, 6, 6, true},    {2, 6, 6, false},   {40, 6, 6, false},
        {45, 6, 6, false},  {54, 6, 6, false},  {-1, 6, 6, false},  {9, 20, 20, true},
        {9, 6, 6, false},   {9, -1, 3, false},  {9, 60, 3, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TestPlacement(t, c.type, c.x, c.y).allowed, c.allowed) << c.type << " at " << c.x << "," << c.y;
}

TEST_F(BuildRulesTest, ASiegeKeepsBusinessesInsideButNotTheFisherman) {
    CTown& t = T();
    // This 0x10 is the siege bit of t.flags; the same value in t.buildingFlags stands for the
    // wall.
    t.flags |= 0x10;
    Cell(6, 6) = 0x0E;
    Cell(8, 8) = 0x3F; // free ground outside the wall
    EXPECT_TRUE(TestPlacement(t, 5, 6, 6).allowed);
    EXPECT_FALSE(TestPlacement(t, 9, 8, 8).allowed);
    EXPECT_TRUE(TestPlacement(t, 9, 20, 20).allowed);
    // Only the siege bit changes, so the farm refused at 8,8 and now allowed there was refused
    // because of the siege alone.
    t.flags &= ~0x10u;
    EXPECT_TRUE(TestPlacement(t, 9, 8, 8).allowed);
}

TEST_F(BuildRulesTest, HouseVariantFollowsTheFitAndTheBalance) {
    CTown& t = T();
    // The two low bits of the cell tell which variants fit: 1 for plain, 2 for turned. With both
    // set (0xA3) the balance decides, turned above 0 and plain at 0 or below. With one set (0xA2,
    // 0xA1) the balance has no say. With none (0xA0) the site is refused, yet plain is still
    // reported.
    const struct {
        uint8_t cell;
        int8_t balance;
        uint8_t variant;
        bool allowed;
    } cases[] = {
        {0xA3, 1, kVariantTurned, true}, {0xA3, 0, kVariantPlain, true}, {0xA3, -3, kVariantPlain, true},
        {0xA2, -3, kVariantTurned, true}, {0xA1, 5, kVariantPlain, true}, {0xA0, 5, kVariantPlain, false},
    };
    for (const auto& c : cases) {
        Cell(9, 9) = c.cell;
        t.houseOrientationBalance = c.balance;
        const Placement house = TestPlacement(t, 24, 9, 9);
        EXPECT_EQ(house.allowed, c.allowed) << int(c.cell);
        EXPECT_EQ(house.variant, c.variant) << int(c.cell) << " " << int(c.balance);
        // The preview is expected for the refused cell as well.
        EXPECT_TRUE(house.preview);
        EXPECT_EQ(house.code, 80u);
        // The house carries its variant in the key from bit 16 up, the warehouse below in the low
        // bits.
        EXPECT_EQ(house.key, c.variant << 16);
        const Placement store = TestPlacement(t, 30, 9, 9);
        EXPECT_EQ(store.code, 102u);
        EXPECT_EQ(store.key, c.variant);
    }
}

TEST_F(BuildRulesTest, GateBombardStandsBesideAGateOnceOnly) {
    CTown& t = T();
    Defence(55, 20, 20);
    Defence(56, 40, 20);
    // Relative to a 55 the sites are (-1, +2) and (+3, -6); for a 56 the x offsets are mirrored,
    // (+1, +2) and (-3, -6). So 21,22 fails: it would suit a 56 at 20,20, but a 55 stands there.
    const struct {
        int32_t x, y;
        bool allowed;
    } cases[] = {{19, 22, true}, {23, 14, true}, {41, 22, true}, {37, 14, true}, {21, 22, false}, {20, 20, false}};
    for (const auto& c : cases) EXPECT_EQ(TestPlacement(t, 50, c.x, c.y).allowed, c.allowed) << c.x << "," << c.y;
    // A gate bombard already there refuses the cell, before or after the gate in the chain.
    t.defencesHead = 0xFFFF;
    // Added before the gate and therefore behind it in the chain; the second round reverses this.
    // A search that stopped at the gate would miss the bombard in this round.
    Defence(50, 19, 22);
    Defence(55, 20, 20);
    EXPECT_FALSE(TestPlacement(t, 50, 19, 22).allowed);
    t.defencesHead = 0xFFFF;
    Defence(55, 20, 20);
    Defence(50, 19, 22);
    EXPECT_FALSE(TestPlacement(t, 50, 19, 22).allowed);
    // The other site of the same gate stays free: a bombard blocks its own cell, not the gate.
    EXPECT_TRUE(TestPlacement(t, 50, 23, 14).allowed);
}

TEST_F(BuildRulesTest, PitchShootTakesTheFinishedGatesOrientation) {
    CTown& t = T();
    // The gate's variant picks the type, whichever of the two was asked for: 0x40 gives 52 and
    // 0x60 gives 53. Asking for 53 at this gate therefore returns 52.
    Defence(55, 20, 20, 0, 0x40);
    Defence(56, 40, 20, 0, 0x60);
    Defence(55, 30, 30, 9, 0x20); // still being built
    const Placement same = TestPlacement(t, 52, 20, 20);
    EXPECT_TRUE(same.allowed);
    EXPECT_FALSE(same.preview);
    EXPECT_EQ(same.type, 52);
    const Placement other = TestPlacement(t, 52, 40, 20);
    EXPECT_TRUE(other.allowed);
    EXPECT_EQ(other.type, 53);
    EXPECT_EQ(other.code, 47u);
    // The key holds the gate's variant from bit 16 up, here 0x600000.
    EXPECT_EQ(other.key, 0x60 << 16);
    EXPECT_EQ(TestPlacement(t, 53, 20, 20).type, 52);
    EXPECT_FALSE(TestPlacement(t, 52, 30, 30).allowed);
    // The cell has to be the gate's own; one step beside it is refused.
    EXPECT_FALSE(TestPlacement(t, 52, 21, 20).allowed);
}

TEST_F(BuildRulesTest, SiteMasksByType) {
    CTown& t = T();
    t.plotMap.kontorSite = {12, 13};
    const std::vector<uint8_t> office = BuildSiteMask(t, 0);
    ASSERT_EQ(office.size(), static_cast<size_t>(kSize) * kSize);
    // Masks are stored row by row, so cell x,y is at x + y * kSize.
    EXPECT_TRUE(office[12 + 13 * kSize]);
    EXPECT_GT(std::count(office.begin(), office.end(), 1), 1); // the whole footprint
    EXPECT_FALSE(BuildSiteMask(t, 24).empty());
    // The cell of a standing 48 is a site for a 49.
    Defence(48, 5, 5);
    const std::vector<uint8_t> cannon = BuildSiteMask(t, 49);
    ASSERT_FALSE(cannon.empty());
    EXPECT_TRUE(cannon[5 + 5 * kSize]);
    // The wall's planned pieces are its sites.
    const uint16_t piece = t.AllocBuildingEntry();
    t.buildings[piece] = BuildingEntry{7, 8, 255, 54, 0xFFFF, 10, 0};
    t.wallPlanHead = piece;
    const std::vector<uint8_t> wall = BuildSiteMask(t, 54);
    ASSERT_EQ(wall.size(), static_cast<size_t>(kSize) * kSize);
    EXPECT_EQ(std::count(wall.begin(), wall.end(), 1), 1);
    EXPECT_TRUE(wall[7 + 8 * kSize]);
    // A type without a mask gives an empty vector, not one full of zeros, so a caller has to check
    // for empty before indexing.
    EXPECT_TRUE(BuildSiteMask(t, 57).empty());
    EXPECT_TRUE(BuildSiteMask(t, -1).empty());
}

// A player's placed order runs only when his menu would have offered it on that cell.
TEST_F(BuildRulesTest, PlacedOrdersAreCheckedLikeTheMenu) {
    CTown& t = T();
    t.flags = 0x40;
    for (TownBusiness& b : t.slots)
        b.baseValue = 1000;
    // Below the limit of 400, so the cattle order is refused for its rate while the other
    // businesses at 1000 stay open.
    t.slots[10].baseValue = 100;
    GiveMaterials(K().goods, 9, 3);
    GiveMaterials(t.goods, 31, 3);
    Defence(55, 20, 20);
    const uint16_t wall = Defence(54, 25, 25);
    (void)wall;
    // Taken after the whole setup, since any later change to the world would look like the effect
    // of an order. Comparing all the bytes also catches a refused order that took money or goods,
    // or left an entry behind.
    const std::vector<uint8_t> before = SimulationBytes();
    const GameCommand refused[] = {
        MakeConstructCommand(true, 0, kTown, 20, 10, 83, 0),   // merchant 0 has no kontor here
        MakeConstructCommand(true, 255, kTown, 20, 10, 83, 0), // the town sends no placing
        MakeConstructCommand(true, 1, kTown, 20, 10, 86, 0),   // cattle below the base rate
        MakeConstructCommand(true, 1, kTown, 20, 10, 4, 0),    // a church without being mayor
        MakeConstructCommand(true, 1, kTown, 25, 25, 41, 0),   // a gate bombard, not the mayor
        MakeConstructCommand(true, 1, kTown, 12, 13, 44, 0),   // a second kontor
        MakeConstructCommand(true, 1, kTown, 200, 10, 83, 0),  // off the square
    };
    for (GameCommand c : refused) {
        c.Execute();
        // ASSERT and not EXPECT: the rows share one snapshot, so after one order that got through,
        // the later comparisons would mean nothing.
        ASSERT_EQ(SimulationBytes(), before) << int(c.GetByte(8)) << " by " << int(c.GetByte(4));
    }
    // The mayor may not put a gate bombard on a wall piece that no gate stands beside.
    t.lordMayor = 1;
    t.buildingFlags = 0x18;
    t.treasury = 1000000;
    GameCommand far = MakeConstructCommand(true, 1, kTown, 25, 25, 41, 0);
    const std::vector<uint8_t> mayor = SimulationBytes();
    far.Execute();
    EXPECT_EQ(SimulationBytes(), mayor);
    // A house whose variant does not fit the cell is refused; the fitting one is built.
    Cell(9, 9) = 0xA1;
    GiveMaterials(K().goods, 24, 2);
    const std::vector<uint8_t> house = SimulationBytes();
    GameCommand turned = MakeConstructCommand(true, 1, kTown, 9, 9, 80, kVariantTurned);
    turned.Execute();
    EXPECT_EQ(SimulationBytes(), house);
    GameCommand plain = MakeConstructCommand(true, 1, kTown, 9, 9, 80, kVariantPlain);
    plain.Execute();
    EXPECT_NE(SimulationBytes(), house);
    // A farm offered to him on free ground is built and paid.
    const int32_t cash = g_World.merchants[1].cash;
    // The same order as the first refused one, except that it comes from merchant 1.
    GameCommand farm = MakeConstructCommand(true, 1, kTown, 20, 10, 83, 0);
    farm.Execute();
    EXPECT_LT(g_World.merchants[1].cash, cash);
    bool queued = false;
    // Looks for type and position together, because the house ordered above may be in the queue as
    // well.
    for (uint16_t e : Chain(t.constructionQueueHead))
        queued |= t.buildings[e].type == 9 && t.buildings[e].x == 20 && t.buildings[e].y == 10;
    EXPECT_TRUE(queued);
}

} // namespace
