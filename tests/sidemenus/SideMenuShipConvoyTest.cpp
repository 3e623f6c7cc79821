/*
 * Checks which commands the ship side menu posts when the player forms or joins a convoy. Each
 * test makes ships, gives the menu a selection, calls FormConvoy or JoinConvoy, and compares the
 * outgoing queue with the expected list, order included. The queue is shared by the whole test, so
 * it is cleared wherever earlier posts would mix in. One test also runs the posted commands
 * through their handlers to see the convoy really come about.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "commands/CommandExecutor.h"
#include "commands/handlers/ConvoyCommands.h"
#include "gamescreen/DialogParchment.h"
#include "gamescreen/FleetParchmentSupport.h"
#include "sidemenus/SideMenu_Ship.h"

namespace {

// A posted command cut down to the values compared here; the defaulted equality lets whole vectors
// go into one EXPECT_EQ.
struct Posted {
    uint32_t type, a, b, c, d;
    friend bool operator==(const Posted&, const Posted&) = default;
};

class SideMenuShipConvoyTest : public FleetParchmentTest {
protected:
    void SetUp() override {
        FleetParchmentTest::SetUp();
        // A failed ASSERT in the base only leaves the base's own SetUp, so the failure has to be
        // tested here before going on.
        if (HasFatalFailure()) return;
        text = std::make_unique<CDialogParchment>();
        ASSERT_TRUE(text->Load("./scripts/parchment.ini", 0));
        g_pDialogParchment = text.get();
    }
    void TearDown() override {
        // The global is cleared before the parchment it points to is destroyed, so it never
        // dangles.
        g_pDialogParchment = nullptr;
        text.reset();
        FleetParchmentTest::TearDown();
    }
    static void MakeFit(uint16_t ship, int32_t strength = 80) {
        CShip& s = Ship(ship);
        s.crew = 25;
        s.weaponStrength = strength;
        GiveCaptain(ship);
    }
    void Select(std::vector<uint16_t> ships, uint8_t flags) {
        // The selection carries a raw pointer to the ids; holding them in a member keeps it valid
        // after this returns, until the next Select.
        chosen = std::move(ships);
        menu.SetSelection(ShipSelection{static_cast<uint16_t>(chosen.size()), chosen.data(), flags});
    }
    static std::vector<Posted> Sent() {
        std::vector<Posted> out;
        // The fifth value comes from GetByte(16), not from a fourth params entry.
        for (const GameCommand& c : Outgoing())
            out.push_back(Posted{c.type, c.params[0], c.params[1], c.params[2], c.GetByte(16)});
        return out;
    }

    std::unique_ptr<CDialogParchment> text;
    CSideMenu_Ship menu;
    std::vector<uint16_t> chosen;
};

TEST_F(SideMenuShipConvoyTest, FormConvoyChoosesTheStrongestFitLeaderAndJoinsTheRest) {
    const uint16_t a = MakeShip(0, 1, "A"), b = MakeShip(0, 1, "B"), c = MakeShip(0, 1, "C");
    struct Case {
        const char* what;
        std::vector<int32_t> strength; // of a, b, c; 0: not fit to lead
        uint16_t leader;
    } cases[] = {
        {"only the second qualifies", {0, 70, 0}, b},
        {"equal strength: the first listed", {80, 80, 0}, a},
        {"the strongest", {70, 90, 95}, c},
        {"none qualifies", {0, 0, 0}, SHIP_NONE},
    };
    for (const Case& k : cases) {
        const uint16_t ships[3] = {a, b, c};
        // The ships are reused, so crew and captain are reset for each case. Strength is not: in
        // the last case C still has 95 from the case before, and only its crew and captain keep it
        // from leading.
        for (int32_t i = 0; i < 3; ++i) {
            Ship(ships[i]).crew = 10;
            Ship(ships[i]).captain = 0xFFFF;
            if (k.strength[static_cast<size_t>(i)] > 0) MakeFit(ships[i], k.strength[static_cast<size_t>(i)]);
        }
        Select({a, b, c}, kSelectGroup);
        ASSERT_EQ(menu.GetView(), 0);
        ClearOutgoing();
        menu.FormConvoy(false, 0);
        std::vector<Posted> want;
        if (k.leader != SHIP_NONE) {
            want.push_back(Posted{CMD_FORM_CONVOY, k.leader, 1, 5, 0});
            // Unfit ships join too, in listed order: with B leading, the queue is form B, A joins
            // B, C joins B.
            for (uint16_t s : ships)
                if (s != k.leader) want.push_back(Posted{CMD_JOIN_CONVOY, s, k.leader, 0, 0});
        }
        EXPECT_EQ(Sent(), want) << k.what;
        EXPECT_FALSE(text->IsShowing()) << k.what;
    }
}

TEST_F(SideMenuShipConvoyTest, PostedCommandsFormTheConvoyWhenTheyRun) {
    const uint16_t a = MakeShip(0, 1, "A"), b = MakeShip(0, 1, "B");
    MakeFit(b);
    Select({a, b}, kSelectGroup);
    menu.FormConvoy(false, 0);
    // Order matters: the join names the leading ship, not a convoy, because none exists until the
    // form command has run.
    for (GameCommand c : Outgoing())
        GetCommandHandler(c.type)(c);
    const uint16_t convoy = Ship(b).convoy;
    ASSERT_NE(convoy, CONVOY_NONE);
    EXPECT_EQ(Ship(a).convoy, convoy);
    EXPECT_EQ(g_FleetManager.GetConvoy(convoy)->leader, b);
}

TEST_F(SideMenuShipConvoyTest, PublicConvoyFromOneShipPostsAndAnnouncesIt) {
    const uint16_t a = MakeShip(0, 1, "A");
    // One shown ship leads without the menu testing it; the command's executor tests it.
    Select({a}, kSelectShip);
    ASSERT_EQ(menu.GetView(), 1);
    menu.FormConvoy(true, 0);
    // With no other ship selected no join follows; the second value is 0 for a public convoy and 1
    // for a private one.
    EXPECT_EQ(Sent(), (std::vector<Posted>{{CMD_FORM_CONVOY, a, 0, 5, 0}}));
    EXPECT_TRUE(text->IsShowing());
}

TEST_F(SideMenuShipConvoyTest, JoinConvoyPostsForEverySelectedShipOrTheShownConvoysChosenShip) {
    const uint16_t a = MakeShip(0, 1, "A"), b = MakeShip(0, 1, "B"), lead = MakeShip(1, 1, "Lead");
    CConvoy* c = g_FleetManager.CreateConvoy(g_FleetManager.activeConvoysHead, lead);
    ASSERT_NE(c, nullptr);
    c->leader = lead;
    const uint16_t convoy = Ship(lead).convoy;

    Select({a, b}, kSelectGroup);
    menu.JoinConvoy(convoy);
    EXPECT_EQ(Sent(),
              (std::vector<Posted>{{CMD_JOIN_CONVOY, a, lead, 0, 0}, {CMD_JOIN_CONVOY, b, lead, 0, 0}}));

    // A shown convoy: only its chosen ship (at first its leader).
    const uint16_t own = MakeShip(0, 1, "Own"), member = MakeShip(0, 1, "Member");
    CConvoy* shown = g_FleetManager.CreateConvoy(g_FleetManager.activeConvoysHead, own);
    ASSERT_NE(shown, nullptr);
    shown->leader = own;
    // Only the member's convoy field is set; the leader stays the chosen ship, so selecting the
    // member still posts for "Own".
    Ship(member).convoy = Ship(own).convoy;
    Select({member}, kSelectConvoy);
    ASSERT_EQ(menu.GetView(), 2);
    ClearOutgoing();
    menu.JoinConvoy(convoy);
    EXPECT_EQ(Sent(), (std::vector<Posted>{{CMD_JOIN_CONVOY, own, lead, 0, 0}}));

    // A convoy that is gone posts nothing.
    ClearOutgoing();
    Select({a}, kSelectShip);
    // A number past the convoy table's capacity stands in for a convoy that no longer exists.
    menu.JoinConvoy(static_cast<uint16_t>(g_FleetManager.convoyCapacity + 3));
    EXPECT_TRUE(Sent().empty());
}

} // namespace
