/*
 * Checks the parchment that moves captains, sailors and weapons between two ships in the same
 * town. Open accepts a pair of ships or refuses it; UpdateButtons enables each arrow according to
 * what one ship can give and the other can take. Update turns a pressed arrow into a command, but
 * the ships change only when the lockstep executes that command. Several tests therefore inspect
 * the outgoing commands, and one runs the lockstep and the manual clock to follow a held arrow.
 * Update also closes the parchment when one of the ships is no longer available.
 */
#include <gtest/gtest.h>

#include <memory>

#include "FleetParchmentSupport.h"
#include "2DLib/FrameClock.h"
#include "commands/handlers/ShipCommands.h"
#include "gamescreen/CrewTransferParchment.h"

namespace {

class CrewTransferParchmentTest : public FleetParchmentTest {
protected:
    void SetUp() override {
        FleetParchmentTest::SetUp();
        if (HasFatalFailure()) return;
        parchment = std::make_unique<CCrewTransferParchment>();
        ASSERT_TRUE(parchment->Load("./scripts/parchment.ini", 0));
        a = MakeShip(0, 1, "Anna");
        b = MakeShip(0, 1, "Berta");
    }
    void TearDown() override {
        parchment.reset();
        FleetParchmentTest::TearDown();
    }
    // Presses a button and leaves it down, which is what makes a repeating arrow act in the
    // following Updates. The point lies three pixels inside the button so that the press counts as
    // a hit. Each Hold needs a matching Release.
    static void Hold(CQuorlenButton& b) {
        const POINT pt{b.GetX() + 3, b.GetY() + 3};
        b.MouseEnter(0);
        b.ButtonDown(1);
        b.OnMouseEvent(pt, kMouseLeftDown);
    }
    static void Release(CQuorlenButton& b) {
        const POINT pt{b.GetX() + 3, b.GetY() + 3};
        b.ButtonUp(-2);
        b.OnMouseEvent(pt, kMouseLeftUp);
    }
    std::unique_ptr<CCrewTransferParchment> parchment;
    uint16_t a = 0, b = 0;
};

TEST_F(CrewTransferParchmentTest, OpensOnlyForTwoOwnIdleShipsInOneTown) {
    const uint16_t foreign = MakeShip(1, 1, "Foreign");
    const uint16_t elsewhere = MakeShip(0, 0, "Elsewhere");
    const uint16_t sailing = MakeShip(0, 1, "Sailing");
    Ship(sailing).state = SHIP_AT_SEA;
    const uint16_t waiting = MakeShip(0, 1, "Waiting");
    Ship(waiting).state = SHIP_WAITING;
    // The order of the two ships makes no difference to a refusal, so foreign and sailing ships
    // are tried on both sides. A waiting ship is accepted like an idle one. A ship paired with
    // itself and the number 999, which belongs to no ship, are refused.
    struct Case {
        uint16_t first, second;
        bool opens;
    } cases[] = {
        {a, b, true},        {a, a, false},         {a, foreign, false},
        {foreign, a, false}, {a, elsewhere, false}, {a, sailing, false},
        {sailing, a, false}, {waiting, a, true},    {a, 999, false},
    };
    for (const Case& c : cases) {
        parchment->Open(c.first, c.second);
        EXPECT_EQ(parchment->IsOpen(), c.opens) << c.first << " " << c.second;
        // A refused pair must not leave a tile map behind.
        EXPECT_EQ(parchment->HasTileMap(), c.opens);
        if (c.opens) {
            EXPECT_EQ(parchment->GetShipA(), c.first);
            EXPECT_EQ(parchment->GetShipB(), c.second);
            EXPECT_EQ(parchment->GetWidth(), kCrewTransferWidth);
            EXPECT_EQ(parchment->GetHeight(), kCrewTransferHeight);
            EXPECT_EQ(parchment->GetX() % 4, 0);
            parchment->Close();
        }
        EXPECT_FALSE(parchment->IsOpen());
    }
    // Without a local merchant nothing opens either.
    g_Session.localMerchantIndex = 7;
    // The same pair opened in the first case above, so the refusal comes from the merchant index
    // alone.
    parchment->Open(a, b);
    EXPECT_FALSE(parchment->IsOpen());
}

TEST_F(CrewTransferParchmentTest, ArrowsFollowCaptainsCrewWeaponsAndConvoyLeadership) {
    GiveCaptain(a);
    Ship(a).armedSailors = 5;
    parchment->Open(a, b);
    ASSERT_TRUE(parchment->IsOpen());
    auto enabled = [&](int32_t i) { return parchment->GetButton(i).IsEnabled(); };
    // A has the captain, both have sailors and room, only A has weapons.
    EXPECT_FALSE(enabled(kCaptainToA));
    EXPECT_TRUE(enabled(kCaptainToB));
    EXPECT_TRUE(enabled(kSailorToA));
    EXPECT_TRUE(enabled(kSailorToB));
    EXPECT_FALSE(enabled(kWeaponToA));
    EXPECT_TRUE(enabled(kWeaponToB));

    // B is full and has no room for a weapon; A gives nothing of what it lacks.
    Ship(b).crew = static_cast<uint16_t>(Ship(b).MaxCrew());
    Ship(b).capacity = 0;
    Ship(a).crew = 0;
    // The ships were changed behind the parchment's back, so the arrows are worked out again
    // before they are read.
    parchment->UpdateButtons();
    // Two reasons meet here: B is full and A has no sailors. The other direction stays open, since
    // A has room and B has sailors.
    EXPECT_FALSE(enabled(kSailorToB));
    EXPECT_FALSE(enabled(kWeaponToB));
    EXPECT_TRUE(enabled(kSailorToA));

    // A leads a public convoy: it keeps its captain and sailors, but weapons still move.
    Ship(a).crew = 10;
    Ship(b).crew = 10;
    Ship(b).capacity = 60000;
    // The head is a local variable, so this convoy stays out of the fleet's own active list.
    uint16_t head = CONVOY_NONE;
    CConvoy* convoy = g_FleetManager.CreateConvoy(head, a);
    ASSERT_NE(convoy, nullptr);
    convoy->leader = a;
    // Kind 0 is a public convoy. Only the kind changes further down, which shows that it decides
    // whether the leader may give away captain and sailors.
    convoy->kind = 0;
    parchment->UpdateButtons();
    EXPECT_TRUE(CCrewTransferParchment::IsLeadingPublicConvoy(a));
    EXPECT_FALSE(enabled(kCaptainToB));
    EXPECT_FALSE(enabled(kSailorToB));
    EXPECT_TRUE(enabled(kWeaponToB));
    EXPECT_TRUE(enabled(kSailorToA));
    // A private convoy's leader gives freely.
    convoy->kind = CONVOY_KIND_PRIVATE;
    parchment->UpdateButtons();
    EXPECT_TRUE(enabled(kCaptainToB));
    EXPECT_TRUE(enabled(kSailorToB));
}

TEST_F(CrewTransferParchmentTest, EachArrowPostsItsCommandOncePerFrame) {
    // Both ships get a captain and weapons so that all six arrows are enabled and can post.
    GiveCaptain(a);
    GiveCaptain(b);
    Ship(a).armedSailors = 5;
    Ship(b).armedSailors = 5;
    parchment->Open(a, b);
    ASSERT_TRUE(parchment->IsOpen());
    // Both captain arrows post the same swap with the ships in the same order, since a swap has no
    // direction. The moves name the giver first, then the receiver, then an amount of 1.
    struct Case {
        int32_t button;
        GameCommand expected;
    } cases[] = {
        {kCaptainToA, MakeSwapCaptainsCommand(a, b)},    {kCaptainToB, MakeSwapCaptainsCommand(a, b)},
        {kSailorToA, MakeMoveSailorsCommand(b, a, 1)},   {kSailorToB, MakeMoveSailorsCommand(a, b, 1)},
        {kWeaponToA, MakeMoveSmallArmsCommand(b, a, 1)}, {kWeaponToB, MakeMoveSmallArmsCommand(a, b, 1)},
    };
    for (const Case& c : cases) {
        ClearOutgoing();
        CQuorlenButton& button = parchment->GetButton(c.button);
        // The left captain arrow acts on release, the repeating arrows while held.
        if (c.button == kCaptainToA)
            Click(button);
        else
            Hold(button);
        parchment->Update();
        const std::vector<GameCommand> posted = Outgoing();
        // Fatal, because the first command is read next.
        ASSERT_EQ(posted.size(), 1u) << c.button;
        EXPECT_EQ(posted[0].type, c.expected.type) << c.button;
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(posted[0].params[k], c.expected.params[k]) << c.button << " " << k;
        // Nothing more in the same instant, nor after letting go.
        parchment->Update();
        // The clock has not moved since the first Update, so a held arrow has no reason to repeat,
        // and after the release there is nothing left to post.
        Release(button);
        parchment->Update();
        EXPECT_EQ(Outgoing().size(), 1u) << c.button;
    }
}

TEST_F(CrewTransferParchmentTest, HeldSailorArrowRepeatsUntilTheReceiverIsFull) {
    // Leaves room for two sailors. Six frames are more than enough to fill it, so the frames after
    // the second must move nobody: A ends with 8 and not with 4.
    Ship(b).crew = static_cast<uint16_t>(Ship(b).MaxCrew() - 2);
    parchment->Open(a, b);
    CQuorlenButton& button = parchment->GetButton(kSailorToB);
    Hold(button);
    for (int32_t frame = 0; frame < 6; ++frame) {
        parchment->Update();
        // The lockstep executes what was posted before the next frame.
        g_Session.RunLockstep(g_FrameClock.frameTime);
        // Without this step all Updates would lie in the same instant, and the held arrow would
        // post just once.
        g_FrameClock.AdvanceManualTime(1000);
        g_FrameClock.Tick();
    }
    Release(button);
    EXPECT_EQ(Ship(b).crew, Ship(b).MaxCrew());
    EXPECT_EQ(Ship(a).crew, 8);
    EXPECT_FALSE(button.IsEnabled());
}

TEST_F(CrewTransferParchmentTest, DisabledArrowPostsNothing) {
    // Neither ship has a captain, so there is nothing to swap and the arrow is disabled.
    parchment->Open(a, b);
    ASSERT_FALSE(parchment->GetButton(kCaptainToA).IsEnabled());
    Click(parchment->GetButton(kCaptainToA));
    parchment->Update();
    EXPECT_TRUE(Outgoing().empty());
}

TEST_F(CrewTransferParchmentTest, ClosesWhenAShipLeavesOrByItsCloseButton) {
    // The change is a plain function pointer, which a lambda can become only without captures, so
    // the ships are handed in as arguments.
    struct Case {
        const char* what;
        void (*change)(uint16_t a, uint16_t b);
    } cases[] = {
        {"B sails", [](uint16_t, uint16_t b) { Ship(b).state = SHIP_LEAVING; }},
        {"A moved", [](uint16_t a, uint16_t) { Ship(a).currentTown = 0; }},
        {"nothing", [](uint16_t, uint16_t) {}},
    };
    for (const Case& c : cases) {
        // Undoes what the case before did to the ships; otherwise Open would refuse them.
        Ship(a).state = Ship(b).state = SHIP_IDLE;
        Ship(a).currentTown = Ship(b).currentTown = 1;
        parchment->Open(a, b);
        ASSERT_TRUE(parchment->IsOpen()) << c.what;
        c.change(a, b);
        parchment->Update();
        // Just the unchanged pair survives the Update. It is then closed by its button, so that
        // all cases arrive at the same closed state checked below.
        EXPECT_EQ(parchment->IsOpen(), std::string(c.what) == "nothing") << c.what;
        if (parchment->IsOpen()) {
            Click(parchment->GetCloseButton());
            parchment->Update();
            EXPECT_FALSE(parchment->IsOpen());
        }
        EXPECT_EQ(parchment->GetShipA(), SHIP_NONE);
        EXPECT_EQ(hub.FindChild(parchment.get()), -1);
        EXPECT_EQ(hub.FindChild(&parchment->GetButton(kSailorToA)), -1);
    }
    // Closing, by whichever way, must not post a command.
    EXPECT_TRUE(Outgoing().empty());
}

} // namespace
