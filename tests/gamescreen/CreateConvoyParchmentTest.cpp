/*
 * Checks the parchment on which the player forms a convoy or joins one with the ships selected in
 * the ship side menu. Opening it builds a list of entries, where negative numbers stand for
 * forming a convoy and the others are convoy numbers. Selecting an entry enables "OK", and a click
 * on it is carried out by the next Update, which records an action and posts commands. A public
 * convoy needs one more round, because a destination has to be picked from a second list first. If
 * there is nothing to offer, a text parchment explains the requirements instead. The fixture owns
 * the text parchment and the side menu and publishes both through global pointers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "FleetParchmentSupport.h"
#include "gamescreen/CreateConvoyParchment.h"
#include "gamescreen/DialogParchment.h"
#include "sidemenus/SideMenu_Ship.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "support/LayoutCheck.h"

namespace {

class CreateConvoyParchmentTest : public FleetParchmentTest {
protected:
    void SetUp() override {
        FleetParchmentTest::SetUp();
        if (HasFatalFailure()) return;
        // Section 0 is complete, while section 1 lacks the selection parchment file, so that
        // LoadNeedsTheSelectionParchmentFile has a section that must be refused.
        WriteFile("scripts/convoy.ini",
                  "[CreateKonvoi0]\nSelectionParchmentFile=\"./scripts/parchment.ini\"\n"
                  "SelectionParchmentID=0\nListXSize=256\nScrollbarID=0\n"
                  "[CreateKonvoi1]\nListXSize=256\n");
        text = std::make_unique<CDialogParchment>();
        ASSERT_TRUE(text->Load("./scripts/parchment.ini", 0));
        // The globals merely borrow the fixture's objects. TearDown destroys the parchment first,
        // then clears both pointers and only then frees the text parchment, so neither global is
        // left pointing at a dead object.
        g_pDialogParchment = text.get();
        g_pSideMenuShip = &sideMenu;
        parchment = std::make_unique<CCreateConvoyParchment>();
        ASSERT_TRUE(parchment->Load("./scripts/convoy.ini", 0));
        // Bit t stands for town t, so merchant 0 is a citizen of town 1, where both of his ships
        // lie.
        g_World.GetMerchant(0)->residenceMask = 1u << 1;
        leader = MakeShip(0, 1, "Leader");
        MakeFit(leader);
        // This ship gets neither captain nor weapons, so it can join a convoy but not lead one.
        plain = MakeShip(0, 1, "Plain");
    }
    void TearDown() override {
        parchment.reset();
        g_pSideMenuShip = nullptr;
        g_pDialogParchment = nullptr;
        text.reset();
        FleetParchmentTest::TearDown();
    }
    // Gives a ship what the tests rely on for leading a convoy: crew, weapons and a captain.
    // Without this call a ship brings no form entries into the list.
    static void MakeFit(uint16_t ship) {
        CShip& s = Ship(ship);
        s.crew = 25;
        s.weaponStrength = 80;
        GiveCaptain(ship);
    }
    // Puts the ships into the side menu's selection, which is where the parchment looks for them
    // on Open and Update. The selection is built from a pointer into the vector, so the ships are
    // kept in a member that outlives this call instead of in a local.
    void Choose(std::vector<uint16_t> ships) {
        chosen = std::move(ships);
        sideMenu.SetSelection(
            ShipSelection{static_cast<uint16_t>(chosen.size()), chosen.data(), kSelectShip});
    }
    // A convoy led by a ship of `owner` lying in `town`.
    static uint16_t MakeConvoy(uint8_t owner, uint8_t town, bool isPrivate, uint16_t state = 0,
                               uint8_t to = 1) {
        // The convoy is built around a freshly made ship, and its number is read back from that
        // ship's convoy field at the end. The convoy joins the fleet's active list, where the
        // parchment finds it.
        const uint16_t ship = MakeShip(owner, town, "Convoy leader");
        CConvoy* c = g_FleetManager.CreateConvoy(g_FleetManager.activeConvoysHead, ship);
        // A fatal assertion cannot stand in a function that returns a value, hence the plain
        // expectation.
        EXPECT_NE(c, nullptr);
        c->owner = owner;
        c->town = town;
        c->toTown = to;
        c->state = state;
        c->leader = ship;
        c->kind = isPrivate ? CONVOY_KIND_PRIVATE : 0;
        return Ship(ship).convoy;
    }
    std::unique_ptr<CDialogParchment> text;
    std::unique_ptr<CCreateConvoyParchment> parchment;
    CSideMenu_Ship sideMenu;
    std::vector<uint16_t> chosen;
    uint16_t leader = 0, plain = 0;
};

TEST_F(CreateConvoyParchmentTest, LoadNeedsTheSelectionParchmentFile) {
    CCreateConvoyParchment other;
    // Section 1 has a list width but names no parchment file.
    EXPECT_FALSE(other.Load("./scripts/convoy.ini", 1));
    EXPECT_TRUE(other.Load("./scripts/convoy.ini", 0));
}

TEST_F(CreateConvoyParchmentTest, EntriesFollowLeaderPermissionAndTheConvoysInTown) {
    // One convoy for each rule: a foreign public one, a foreign private one, an own private one,
    // one in another town, one at sea and one bound for town 0. The second, fourth and fifth stay
    // out of every expected list below.
    const uint16_t open = MakeConvoy(1, 1, false);
    const uint16_t foreignPrivate = MakeConvoy(1, 1, true);
    const uint16_t ownPrivate = MakeConvoy(0, 1, true, 1);
    const uint16_t elsewhere = MakeConvoy(1, 0, false);
    const uint16_t atSea = MakeConvoy(1, 1, false, SHIP_AT_SEA);
    const uint16_t toSmallPort = MakeConvoy(1, 1, false, 0, 0);
    g_World.towns[0].flags |= 1; // cogs and hulks cannot sail there
    (void)foreignPrivate;
    (void)elsewhere;
    (void)atSea;
    // -1 and -2 are the two ways to form a convoy and need a fit leader; -2 also needs citizenship
    // of the town, so a residence of 0 drops it. A plain ship gets convoys to join and nothing
    // else.
    struct Case {
        const char* what;
        std::vector<uint16_t> ships;
        uint32_t residence;
        uint8_t plainType;
        int16_t plainCrew;
        std::vector<int32_t> expected;
    } cases[] = {
        {"fit leader, citizen", {leader}, 1u << 1, 1, 10, {-1, -2, open, ownPrivate, toSmallPort}},
        {"fit leader, no citizen", {leader}, 0, 1, 10, {-1, open, ownPrivate, toSmallPort}},
        {"no leader", {plain}, 1u << 1, 1, 10, {open, ownPrivate, toSmallPort}},
        // Ships that cannot sail see only their own private convoy.
        {"cannot sail", {plain}, 1u << 1, 1, 0, {ownPrivate}},
        // A cog leaves out the convoy bound for a town it cannot enter.
        {"large ship", {plain}, 1u << 1, 2, 20, {open, ownPrivate}},
    };
    for (const Case& c : cases) {
        g_World.GetMerchant(0)->residenceMask = c.residence;
        Ship(plain).type = c.plainType;
        Ship(plain).crew = static_cast<uint16_t>(c.plainCrew);
        parchment->SetShips(c.ships);
        // The entries are built directly from the given ships, without opening the parchment, so
        // the side menu plays no part here.
        parchment->BuildEntries();
        std::vector<int32_t> got = parchment->GetEntries();
        std::vector<int32_t> want = c.expected;
        // Convoys come in the fleet's list order; compare them as a set after the form entries.
        auto firstConvoy = [](std::vector<int32_t>& v) {
            // Form entries are negative, so the first entry from 0 upwards is the first convoy. If
            // there is none the result is the end, and sorting from there does nothing.
            return std::find_if(v.begin(), v.end(), [](int32_t e) { return e >= 0; });
        };
        // Sorting starts after the form entries, so their own order still counts: -2 before -1
        // would fail.
        std::sort(firstConvoy(got), got.end());
        std::sort(firstConvoy(want), want.end());
        EXPECT_EQ(got, want) << c.what;
    }
}

TEST_F(CreateConvoyParchmentTest, NothingToOfferExplainsTheLeaderRequirements) {
    // Without a crew the ship cannot sail, and there is no private convoy of its own to join, so
    // the list comes out empty.
    Ship(plain).crew = 0;
    Choose({plain});
    parchment->Open();
    EXPECT_FALSE(parchment->IsOpen());
    ASSERT_TRUE(text->IsShowing());
    // The text parchment counts as an open parchment although the convoy parchment itself stayed
    // closed.
    EXPECT_TRUE(CParchmentBase::IsAnyOpen());
    // The explanation reads whole at every display size, its headline included.
    for (const auto& [w, h] : kLayoutSizes) {
        SetDisplaySize(w, h);
        // Closing the text first proves that the following Open brings it up again, laid out for
        // the size just set.
        text->Close();
        parchment->Open();
        ASSERT_TRUE(text->IsShowing()) << w;
        TextRecorder recorder;
        text->Draw(RYN_BACK_BUFFER);
        // Starts as false, so the test fails when the headline is missing as well as when it is
        // clipped.
        bool headline = false;
        for (const DrawnText& t : recorder.Texts())
            if (t.text.find("Convoy cannot be formed") != std::string::npos) headline = !t.clipped;
        EXPECT_TRUE(headline) << w << "x" << h;
        const std::vector<std::string> faults =
            LayoutFaults(recorder.Texts(), {{"the text", LayoutRectOf(*text)}}, w, h);
        EXPECT_TRUE(faults.empty()) << w << "x" << h << LayoutReport(faults);
    }
    SetDisplaySize(800, 600);
}

TEST_F(CreateConvoyParchmentTest, OkActsOnTheSelectedEntry) {
    const uint16_t convoy = MakeConvoy(1, 1, false);
    // Forming a convoy leaves the action's convoy at 0xFFFF, since there is no existing one to
    // name; joining carries the number of the chosen convoy.
    struct Case {
        int32_t entry;
        ConvoyActionKind kind;
        uint16_t convoy;
    } cases[] = {
        {kConvoyEntryPrivate, CONVOY_ACTION_FORM_PRIVATE, 0xFFFF},
        {convoy, CONVOY_ACTION_JOIN, convoy},
    };
    for (const Case& c : cases) {
        Choose({leader, plain});
        parchment->Open();
        ASSERT_TRUE(parchment->IsOpen());
        parchment->Update();
        // Nothing is selected after opening, so "OK" has to stay disabled until a row is chosen.
        EXPECT_FALSE(parchment->GetOkButton().IsEnabled());
        // A release over the entry's row selects it.
        const auto& entries = parchment->GetEntries();
        // The row is the entry's index in the list. Row 2, for example, starts two row heights
        // below the top of the list, and the extra pixels in the click put the point inside the
        // row instead of on its border.
        const int32_t row =
            static_cast<int32_t>(std::find(entries.begin(), entries.end(), c.entry) - entries.begin());
        const RECT list = parchment->GetListRect();
        parchment->OnMouseEvent(POINT{list.left + 2, list.top + row * parchment->GetRowHeight() + 1}, -2);
        EXPECT_EQ(parchment->GetSelected(), c.entry);
        // Selecting alone is not enough: the button's state is checked after an Update.
        parchment->Update();
        ASSERT_TRUE(parchment->GetOkButton().IsEnabled());
        Click(parchment->GetOkButton());
        parchment->Update();
        EXPECT_FALSE(parchment->IsOpen());
        EXPECT_EQ(parchment->GetAction().kind, c.kind);
        EXPECT_EQ(parchment->GetAction().convoy, c.convoy);
        // The ships keep the order in which they were selected.
        EXPECT_EQ(parchment->GetAction().ships, (std::vector<uint16_t>{leader, plain}));
        EXPECT_EQ(hub.FindChild(&parchment->GetOkButton()), -1);
    }
    // A release outside every row clears the selection.
    parchment->Open();
    parchment->SelectEntry(kConvoyEntryPrivate);
    // The top left corner of the screen lies on no row.
    parchment->OnMouseEvent(POINT{0, 0}, -2);
    EXPECT_EQ(parchment->GetSelected(), kConvoyEntryNone);
}

TEST_F(CreateConvoyParchmentTest, OkPostsTheConvoyCommandsWithTheChosenShips) {
    const uint16_t convoy = MakeConvoy(1, 1, false);
    // Join commands name the convoy by its leading ship and not by its number, so the leader is
    // looked up for the comparison.
    const uint16_t convoyLeader = g_FleetManager.GetConvoy(convoy)->leader;
    // Holds the part of a command that is compared here, its type and first two parameters. The
    // defaulted comparison is what lets whole vectors be compared, order included.
    struct Posted {
        uint32_t type, a, b;
        bool operator==(const Posted&) const = default;
    };
    // The order matters for the private convoy: the form command must come first, because the join
    // after it names the ship that leads the new convoy. With an existing convoy both ships simply
    // join its leader.
    struct Case {
        int32_t entry;
        std::vector<Posted> posted;
    } cases[] = {
        // The fit ship leads a private convoy and the other one joins it.
        {kConvoyEntryPrivate, {{CMD_FORM_CONVOY, leader, 1}, {CMD_JOIN_CONVOY, plain, leader}}},
        {convoy, {{CMD_JOIN_CONVOY, leader, convoyLeader}, {CMD_JOIN_CONVOY, plain, convoyLeader}}},
    };
    for (const Case& c : cases) {
        // Commands of the case before would otherwise be counted again.
        ClearOutgoing();
        Choose({leader, plain});
        parchment->Open();
        ASSERT_TRUE(parchment->IsOpen());
        parchment->SelectEntry(c.entry);
        parchment->Update();
        Click(parchment->GetOkButton());
        parchment->Update();
        EXPECT_FALSE(parchment->IsOpen());
        std::vector<Posted> got;
        for (const GameCommand& g : Outgoing())
            got.push_back(Posted{g.type, g.params[0], g.params[1]});
        EXPECT_EQ(got, c.posted) << c.entry;
    }
    // A public convoy goes to the town chosen on the list.
    ClearOutgoing();
    Choose({leader});
    parchment->Open();
    parchment->SelectEntry(kConvoyEntryPublic);
    parchment->Update();
    Click(parchment->GetOkButton());
    parchment->Update();
    // For a public convoy the first "OK" opens the list of towns; the command is looked for after
    // a row has been chosen and another Update has run.
    ASSERT_TRUE(parchment->GetChoiceList().IsListOpen());
    // Read before the click, as choosing a row ends the choice.
    const uint8_t town = parchment->GetChoiceList().entries[0];
    parchment->GetChoiceList().ClickRow(0);
    parchment->Update();
    const std::vector<GameCommand> sent = Outgoing();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, CMD_FORM_CONVOY);
    EXPECT_EQ(sent[0].params[0], leader);
    // The second parameter tells the kinds apart: 0 here for a public convoy, 1 in the private
    // case above.
    EXPECT_EQ(sent[0].params[1], 0u);
    EXPECT_EQ(sent[0].params[2], 5u);
    EXPECT_EQ(sent[0].GetByte(16), town);
    EXPECT_TRUE(text->IsShowing());
}

TEST_F(CreateConvoyParchmentTest, PublicConvoyAsksForADestinationAndMayBeCancelled) {
    Ship(leader).type = 3; // a hulk: no town it cannot enter is offered
    ASSERT_TRUE(g_World.CreateTowns(4));
    for (uint8_t t = 0; t < 4; ++t)
        g_World.towns[t].flags = t == 2 ? 1u : 0u;
    g_World.GetMerchant(0)->residenceMask = 1u << 1;
    Choose({leader});
    parchment->Open();
    ASSERT_TRUE(parchment->IsOpen());
    parchment->SelectEntry(kConvoyEntryPublic);
    parchment->Update();
    ASSERT_TRUE(parchment->GetOkButton().IsEnabled());
    Click(parchment->GetOkButton());
    parchment->Update();
    ASSERT_TRUE(parchment->IsChoosingDestination());
    EXPECT_TRUE(parchment->GetChoiceList().IsListOpen());
    // Of the four towns, 1 is left out because the ship lies there and 2 because its flag keeps
    // hulks away, which leaves 0 and 3.
    EXPECT_EQ(parchment->GetChoiceList().entries, (std::vector<uint8_t>{0, 3}));
    // While the town list is open "OK" is locked, so the same entry cannot be confirmed twice.
    EXPECT_FALSE(parchment->GetOkButton().IsEnabled());
    // Cancelled: back to the list with "OK" enabled.
    parchment->GetChoiceList().ClickClose();
    parchment->Update();
    EXPECT_TRUE(parchment->IsOpen());
    EXPECT_FALSE(parchment->IsChoosingDestination());
    EXPECT_TRUE(parchment->GetOkButton().IsEnabled());
    // Giving up the choice must leave no trace of an action, as if "OK" had not been pressed.
    EXPECT_EQ(parchment->GetAction().kind, CONVOY_ACTION_NONE);
    // Chosen: the public convoy is formed for that town.
    Click(parchment->GetOkButton());
    parchment->Update();
    ASSERT_TRUE(parchment->GetChoiceList().IsListOpen());
    const int32_t rows = parchment->GetChoiceList().GetRowCount();
    // Fatal, because the second entry is read next.
    ASSERT_EQ(rows, 2);
    const uint8_t offered = parchment->GetChoiceList().entries[1];
    parchment->GetChoiceList().ClickRow(1);
    parchment->Update();
    EXPECT_FALSE(parchment->IsOpen());
    EXPECT_EQ(parchment->GetAction().kind, CONVOY_ACTION_FORM_PUBLIC);
    EXPECT_EQ(parchment->GetAction().town, offered);
    EXPECT_TRUE(offered == 0 || offered == 3);
}

TEST_F(CreateConvoyParchmentTest, ChangedShipSelectionClosesIt) {
    Choose({leader});
    parchment->Open();
    ASSERT_TRUE(parchment->IsOpen());
    parchment->Update();
    // An unchanged selection must not close it, otherwise the check after the next Choose would
    // prove nothing.
    EXPECT_TRUE(parchment->IsOpen());
    Choose({leader, plain});
    parchment->Update();
    EXPECT_FALSE(parchment->IsOpen());
    // Closing because the selection changed is no confirmation, so no action may be left behind.
    EXPECT_EQ(parchment->GetAction().kind, CONVOY_ACTION_NONE);
}

TEST_F(CreateConvoyParchmentTest, LongListTakesTheScreenHeightAndScrolls) {
    for (int32_t i = 0; i < 60; ++i)
        MakeConvoy(1, 1, false);
    Choose({leader});
    parchment->Open();
    ASSERT_TRUE(parchment->IsOpen());
    // Parchment sizes are whole tiles. Integer division cuts the screen height down to them: with
    // tiles of 32, 600 / 32 is 18 and the height 576. The assertion below keeps the division from
    // meeting a zero.
    const int32_t T = g_DialogStyle.tileSize;
    ASSERT_GT(T, 0);
    EXPECT_EQ(parchment->GetHeight(), 600 / T * T);
    EXPECT_EQ(parchment->GetWidth() % T, 0);
    EXPECT_EQ(parchment->GetX() % 4, 0);
    // IsShown answers for the scroll bar and not for the parchment; further down it is false while
    // IsOpen is true.
    EXPECT_TRUE(parchment->IsShown());
    // Short list: whole tiles around the rows, no scroll bar.
    parchment->Close();
    // Cutting off the head empties the active list at one stroke, so just the form entries remain.
    g_FleetManager.activeConvoysHead = CONVOY_NONE;
    parchment->Open();
    ASSERT_TRUE(parchment->IsOpen());
    EXPECT_LT(parchment->GetHeight(), 600 / T * T);
    EXPECT_FALSE(parchment->IsShown());
}

} // namespace
