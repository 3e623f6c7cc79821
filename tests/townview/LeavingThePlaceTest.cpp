// What ends when the town view leaves its place, is hidden or shown: the samples of the place,
// its speech bubbles, the crisis icons, the open parchments and a battle shown in it (handed
// back to the computer once, without the leave path leaving again). Dummy video and audio.
#include <gtest/gtest.h>

#include <vector>

#include "2DLib/ParchmentBase.h"
#include "2DLib/Screen.h"
#include "app/SoundSystem.h"
#include "commands/GameCommand.h"
#include "commands/Session.h"
#include "seabattle/BattleTable.h"
#include "seabattle/SeaBattle.h"
#include "sidemenus/TownCrisisIcon.h"
#include "support/ShownTown.h"
#include "townview/Creature.h"

namespace {

// Opens and closes as every parchment does, and draws nothing.
class PlainParchment : public CParchmentBase {
public:
    void Clip() override {}
    bool Load(const char*, int32_t) override { return true; }
    bool Save(const char*) override { return false; }
};

class LeavingThePlaceTest : public ShownTownTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ShowFirstTown(true));
        AddCrisisIcons(screen);
        g_BattleTable.Reset();
        g_Session.outgoing.count = 0;
    }
    void TearDown() override {
        g_BattleTable.Reset();
        RemoveCrisisIcons(screen);
        ResetParchments();
        ShownTownTest::TearDown();
    }

    // A sample, a bubble over a townsman, the crisis icons of a besieged town and a parchment.
    void FillThePlace() {
        ASSERT_NE(g_pSoundSystem->PlaySample(view->SoundSettings().churchList + 1, false, false, 127, 64,
                                             false, false),
                  nullptr);
        ASSERT_GT(g_pSoundSystem->CountPlayingSamples(), 0);
        uint32_t speaker = 0;
        for (CCreature* f : view->Creatures().slots)
            if (f && f->index > 0 && f->GetType() <= 2) speaker = static_cast<uint32_t>(f->index);
        ASSERT_NE(speaker, 0u) << "the town has townsfolk";
        view->ShowRemark("Fire! Fire!", speaker);
        ASSERT_EQ(view->GetBubbles().All()[0].figure, speaker);
        ShowCrisisIcons(true, 0x10);
        ASSERT_TRUE(AnyIconShown());
        parchment.Open();
    }
    static bool AnyIconShown() {
        for (int32_t i = 0; i < kCrisisIcons; ++i)
            if (GetCrisisIcon(i).IsVisible()) return true;
        return false;
    }
    bool AnyBubble() const {
        for (const TownRemarks::Bubble& b : view->GetBubbles().All())
            if (b.figure) return true;
        return false;
    }
    // The battle control orders posted: the flag of each (1 hands the side to the computer).
    static std::vector<uint32_t> ControlOrders() {
        std::vector<uint32_t> flags;
        for (uint32_t i = 0; i < g_Session.outgoing.count; ++i)
            if (g_Session.outgoing.commands[i].type == CMD_BATTLE_COMMAND)
                flags.push_back(g_Session.outgoing.commands[i].params[2]);
        return flags;
    }

    CScreen screen;
    PlainParchment parchment;
};

TEST_F(LeavingThePlaceTest, HidingTheViewSilencesThePlaceAndClosesWhatWasOpenOverIt) {
    ASSERT_NO_FATAL_FAILURE(FillThePlace());
    view->SetVisible(false);
    EXPECT_EQ(g_pSoundSystem->CountPlayingSamples(), 0);
    EXPECT_FALSE(AnyBubble());
    EXPECT_FALSE(AnyIconShown());
    EXPECT_FALSE(parchment.IsOpen());
    // Shown again, it opens on no parchment either.
    parchment.Open();
    view->SetVisible(true);
    EXPECT_FALSE(parchment.IsOpen());
    // A parchment opened over the shown view stays while it stays shown.
    parchment.Open();
    view->SetVisible(true);
    EXPECT_TRUE(parchment.IsOpen());
    // A view whose place is already gone (an ended battle cleared it before the chart came)
    // leaves the battle's report open.
    view->ClearScene();
    view->SetVisible(false);
    EXPECT_TRUE(parchment.IsOpen());
}

TEST_F(LeavingThePlaceTest, EnteringThePlaceAnewSilencesItAndTakesTheBubblesAway) {
    ASSERT_NO_FATAL_FAILURE(FillThePlace());
    view->EnterTown(0, true, false, true, false);
    EXPECT_EQ(g_pSoundSystem->CountPlayingSamples(), 0);
    EXPECT_FALSE(AnyBubble());
    EXPECT_FALSE(AnyIconShown());
    // Entering the place it already shows only centres it: nothing ends.
    ASSERT_NO_FATAL_FAILURE(FillThePlace());
    view->EnterTown(0, false, false, true, true);
    EXPECT_GT(g_pSoundSystem->CountPlayingSamples(), 0);
    EXPECT_TRUE(AnyBubble());
}

TEST_F(LeavingThePlaceTest, TheBattleTheViewShowsIsHandedBackOnceWhenTheViewGoes) {
    const uint8_t slot = g_BattleTable.CreateBattle();
    ASSERT_NE(g_BattleTable.GetBattle(slot), nullptr);
    // Taking command of a battle while the chart is in front: the battle is shown before the
    // view that last showed the open sea enters it, and entering does not hand it back.
    view->CDrawable::SetVisible(false);
    view->EnterOpenSeaBattle(1600, 1200);
    g_BattleTable.shownBattle = slot;
    view->EnterOpenSeaBattle(1600, 1200);
    EXPECT_EQ(g_BattleTable.shownBattle, slot);
    EXPECT_TRUE(ControlOrders().empty());
    // Shown before the town, then hidden: the battle is left, the side handed to the computer
    // once, though leaving the battle leaves the view's place again from inside.
    view->ClearScene();
    view->CDrawable::SetVisible(true);
    view->EnterTownSeaBattle(0);
    ASSERT_EQ(view->GetLocation(), 0x80);
    ASSERT_TRUE(view->IsSeaBattleShown());
    view->SetVisible(false);
    EXPECT_EQ(g_BattleTable.shownBattle, BATTLE_NONE);
    EXPECT_EQ(ControlOrders(), std::vector<uint32_t>{1});
    EXPECT_EQ(view->GetLocation(), -1) << "the battle's leaving cleared the scene";
    view->SetVisible(false);
    EXPECT_EQ(ControlOrders(), std::vector<uint32_t>{1});
}

} // namespace
