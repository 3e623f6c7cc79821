/*
 * Tests the letters menu together with the parchment that shows a letter. Letters are posted
 * straight into g_MessageQueue for one merchant, and the menu lists them by category, newest
 * first. The menu never changes a letter itself: reading, deleting and expiring go out as
 * commands, which the tests find in the session's outgoing blocks. Most tests post letters, open
 * the menu at the newest unread one and run single frames, since much of what a click starts is
 * seen only after the next update. The last test checks alone how long titles are cut.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "../gamescreen/ParchmentTestSupport.h"
#include "2DLib/FrameClock.h"
#include "commands/ByteStream.h"
#include "commands/Session.h"
#include "commands/Transport.h"
#include "events/MessageQueue.h"
#include "gamescreen/DialogParchment.h"
#include "sidemenus/SideMenu_Infos.h"
#include "world/MerchantWorldSupport.h"

namespace {

// Walks the chain of command blocks and copies the matches, so the result stays valid after the
// lock is released. The mutex is not recursive: do not call this or ClearPosted with the lock
// already held.
std::vector<GameCommand> Posted(uint32_t type) {
    std::lock_guard<std::mutex> lock(g_Session.outgoingLock);
    std::vector<GameCommand> out;
    for (const CommandBlock* b = &g_Session.outgoing; b; b = b->next)
        for (uint32_t i = 0; i < b->count; ++i)
            if (b->commands[i].type == type) out.push_back(b->commands[i]);
    return out;
}

void ClearPosted() {
    std::lock_guard<std::mutex> lock(g_Session.outgoingLock);
    g_Session.outgoing.Init();
}

// Serializes the whole letter store, so comparing two results shows a change to any saved field
// and not just to the letter under test.
std::vector<uint8_t> LetterBytes() {
    ByteWriter out;
    g_MessageQueue.Save(out);
    return out.Data();
}

class SideMenuInfosTest : public ParchmentTest {
protected:
    void SetUp() override {
        ParchmentTest::SetUp();
        if (HasFatalFailure()) return;
        SetUpMerchantWorld(4);
        me = g_World.AddMerchant(1, 0, 0, 0);
        g_Session.localMerchantIndex = me;
        g_Session.flags = SESSION_NET_HOST;
        g_MessageQueue.Clear();
        // Day 100 of the year 1300, with 365 days a year and 256 ticks a day. The date is derived
        // from the tick, so UpdateDate has to follow.
        g_World.tick = (1300 * 365 + 100) * 256;
        g_World.UpdateDate();
        ClearPosted();
        dialog = std::make_unique<CDialogParchment>();
        ASSERT_TRUE(dialog->Load("./scripts/parchment.ini", 0));
        // The menu shows letters through this global, so it is set before the menu is made.
        // TearDown clears it before the dialog goes, leaving no dangling pointer.
        g_pDialogParchment = dialog.get();
        ResetMenuBase();
        g_MenuBase.scrollMs = 0;
        menu = std::make_unique<CSideMenu_Infos>();
        menu->CDrawable::SetPosition(Point3{820, 60, 0});
        menu->SetSize(256, 520, 0);
        hub.AddChild(menu.get());
        ASSERT_TRUE(menu->LoadLayout("./scripts/sidemenu.ini", 0));
    }
    void TearDown() override {
        // Controls are released and the menu taken out of the hub while it still exists; only then
        // is it destroyed.
        menu->ReleaseControls();
        hub.RemoveChild(menu.get());
        menu.reset();
        ResetMenuBase();
        g_pDialogParchment = nullptr;
        dialog.reset();
        g_MessageQueue.Clear();
        TearDownMerchantWorld();
        ParchmentTest::TearDown();
    }

    // Posts a letter to the player and returns its slot.
    uint16_t Post(uint8_t type, uint8_t subject = 0, std::vector<uint8_t> payload = {}) {
        PlayerMessage l;
        l.type = type;
        l.subject = subject;
        // A letter carries at most 8 payload bytes. Further ones are dropped, and a shorter
        // payload leaves the rest at its default.
        for (size_t i = 0; i < payload.size() && i < 8; ++i)
            l.payload[i] = payload[i];
        g_MessageQueue.Post(me, l);
        // A new letter is put at the head of the merchant's list, so the head is the slot just
        // filled.
        return g_World.merchants[me].letterListHead;
    }
    // Updates the menu alone. The dialog and the hub are not driven, so a test that needs them
    // calls them itself.
    void Frame() {
        g_FrameClock.frameTime += 20;
        menu->Update();
    }
    // The first update completes the roll, which has no duration here, and a further one opens the
    // menu.
    void OpenMenu() {
        menu->OpenAtUnread();
        Frame();
        Frame();
        ASSERT_EQ(menu->GetMenuState(), kMenuOpen);
    }
    // Plays a whole click three pixels inside the button's corner: the pointer enters, the button
    // goes down and comes up again. The button's state is set before each mouse event.
    static void Click(CQuorlenButton& b) {
        const POINT pt{b.GetX() + 3, b.GetY() + 3};
        b.MouseEnter(0);
        b.ButtonDown(1);
        b.OnMouseEvent(pt, kMouseLeftDown);
        b.ButtonUp(-2);
        b.OnMouseEvent(pt, kMouseLeftUp);
    }
    // Aims at the middle of the row. With a line height of 20, row 1 would be hit 20 + 10 = 30
    // pixels below the top of the list. Only the release is sent, as that is what picks a row.
    void ClickRow(uint16_t row) {
        const POINT pt{menu->GetX() + menu->GetListLeft() + 20,
                       menu->GetListTop() + row * menu->GetLineHeight() + menu->GetLineHeight() / 2};
        menu->OnMouseEvent(pt, kMouseLeftUp);
    }
    std::vector<uint16_t> Slots() const {
        std::vector<uint16_t> s;
        for (uint16_t r = 0; r < menu->GetRowCount(); ++r)
            s.push_back(menu->GetRow(r)->slot);
        return s;
    }

    uint16_t me = 0;
    std::unique_ptr<CDialogParchment> dialog;
    std::unique_ptr<CSideMenu_Infos> menu;
};

TEST_F(SideMenuInfosTest, EachButtonListsItsCategoryNewestFirst) {
    const uint16_t official = Post(BRIEFSINN_ANKLAGE_TEXT);
    const uint16_t personal1 = Post(BRIEFSINN_NEUESSCHIFF, 1);
    const uint16_t trade = Post(BRIEFSINN_SCHIFFREP_OK, 2);
    const uint16_t personal2 = Post(BRIEFSINN_KIND);
    Post(BRIEFSINN_KARRIERESTUFE); // chronicle only: never listed
    OpenMenu();
    struct Case {
        int32_t button;
        uint16_t category;
        std::vector<uint16_t> slots;
    };
    // Buttons 0, 1 and 2 stand for categories 1, 2 and 3. The second case lists personal2 first
    // because it was posted later.
    const Case cases[] = {{0, 1, {official}}, {1, 2, {personal2, personal1}}, {2, 3, {trade}}};
    for (const Case& c : cases) {
        Click(menu->GetButton(c.button));
        Frame();
        EXPECT_EQ(menu->GetCategory(), c.category);
        EXPECT_EQ(Slots(), c.slots) << c.button;
        // Switching the category drops the selection, although opening the menu had selected an
        // unread letter.
        EXPECT_EQ(menu->GetSelectedRow(), kNoRow);
    }
}

TEST_F(SideMenuInfosTest, OpeningShowsTheNewestUnreadLetterAndMarksItReadByCommand) {
    Post(BRIEFSINN_NEUESSCHIFF, 1, {0, 0, 2, 0});
    const uint16_t charge = Post(BRIEFSINN_ANKLAGE_TEXT, 0, {1, 0, 2, 0, 8, 0});
    // Taken before the menu opens, so that opening, listing and showing all fall between the two
    // snapshots.
    const std::vector<uint8_t> before = LetterBytes();
    OpenMenu();
    // The charge is the newer of the two unread letters, so the menu opens in its category and not
    // in that of the ship letter.
    EXPECT_EQ(menu->GetCategory(), 1);
    ASSERT_EQ(menu->GetSelectedRow(), 0);
    EXPECT_TRUE(dialog->IsShowing());
    const std::vector<GameCommand> read = Posted(CMD_LETTER_READ);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].params[0], me);
    EXPECT_EQ(read[0].params[1], charge);
    // Opening compacts and expires through the lockstep, once.
    const std::vector<GameCommand> expire = Posted(CMD_LETTERS_EXPIRE);
    ASSERT_EQ(expire.size(), 1u);
    // The 1 marks the request made on opening; the requests that come with a new tick carry 0.
    EXPECT_EQ(expire[0].params[1], 1u);
    // Only commands change letters: showing left the store as it was.
    EXPECT_EQ(LetterBytes(), before);
    // The letter stays unread until the posted command is carried out, which does not happen in
    // this test.
    EXPECT_TRUE(g_MessageQueue.GetMessage(charge)->IsUnread());
}

TEST_F(SideMenuInfosTest, WithoutUnreadLettersOpensPersonalLettersWithNothingSelected) {
    OpenMenu();
    // Category 2 is the one shown when no unread letter points to another.
    EXPECT_EQ(menu->GetCategory(), 2);
    EXPECT_EQ(menu->GetRowCount(), 0);
    EXPECT_EQ(menu->GetSelectedRow(), kNoRow);
    EXPECT_FALSE(dialog->IsShowing());
    EXPECT_FALSE(menu->GetButton(4).IsEnabled());
}

// The harvest letter was the one listed letter without a text: it now shows and is read like any.
TEST_F(SideMenuInfosTest, TheHarvestLetterShowsItsTextAndIsRead) {
    const uint16_t harvest = Post(BRIEFSINN_MISSERNTE_PL, 1, {1, 0, 1, 0});
    Post(BRIEFSINN_NEUESSCHIFF, 1);
    // The unread mark is a bit inside month, so only that bit is cleared. The newer letter now
    // counts as read, which leaves the harvest letter in row 1 as the one to open at.
    g_MessageQueue.GetMessage(g_World.merchants[me].letterListHead)->month &= ~LETTER_UNREAD;
    OpenMenu();
    ASSERT_EQ(menu->GetCategory(), 2);
    ASSERT_EQ(Slots()[1], harvest);
    // The menu opens at the unread letter and shows it.
    EXPECT_EQ(menu->GetSelectedRow(), 1);
    EXPECT_TRUE(dialog->IsShowing());
    const std::vector<GameCommand> read = Posted(CMD_LETTER_READ);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].params[1], harvest);
}

TEST_F(SideMenuInfosTest, AnotherRowShowsItsLetterAfterTheHubClosedTheOldOne) {
    const uint16_t older = Post(BRIEFSINN_NEUESSCHIFF, 1);
    Post(BRIEFSINN_KIND);
    OpenMenu();
    ASSERT_EQ(menu->GetSelectedRow(), 0);
    ASSERT_TRUE(dialog->IsShowing());
    // Opening has already posted a read command for row 0; without this it would be counted below.
    ClearPosted();
    ClickRow(1);
    // The hub closes the topmost parchment after every click.
    CParchmentBase::CloseTopmost();
    // The chosen letter must be shown by this update and not by the click itself. Shown during the
    // click, it would be the topmost parchment and the call above would close it again.
    Frame();
    EXPECT_EQ(menu->GetSelectedRow(), 1);
    EXPECT_TRUE(dialog->IsShowing());
    const std::vector<GameCommand> read = Posted(CMD_LETTER_READ);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].params[1], older);
}

TEST_F(SideMenuInfosTest, DeletePostsOneCommandAndEmptiesTheList) {
    const uint16_t only = Post(BRIEFSINN_NEUESSCHIFF, 1);
    OpenMenu();
    ASSERT_EQ(menu->GetSelectedRow(), 0);
    ASSERT_TRUE(menu->GetButton(4).IsEnabled());
    Click(menu->GetButton(4));
    Frame();
    const std::vector<GameCommand> deleted = Posted(CMD_LETTER_DELETE);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].params[1], only);
    // The row disappears at once, ahead of the command that removes the letter from the store.
    EXPECT_EQ(menu->GetRowCount(), 0);
    EXPECT_EQ(menu->GetSelectedRow(), kNoRow);
    EXPECT_FALSE(dialog->IsShowing());
    EXPECT_FALSE(menu->GetButton(4).IsEnabled());
    // The key does the same, and with nothing selected posts nothing.
    g_KeyTable[VK_DELETE] = 1;
    Frame();
    // Still the one command from the button.
    EXPECT_EQ(Posted(CMD_LETTER_DELETE).size(), 1u);
}

TEST_F(SideMenuInfosTest, NewLetterIsListedOnTopAndTheSelectionStays) {
    Post(BRIEFSINN_NEUESSCHIFF, 1);
    OpenMenu();
    // The selection is remembered by slot, because row numbers shift: the selected letter moves
    // from row 0 to row 1 when the new one arrives.
    const uint16_t selected = menu->GetRow(menu->GetSelectedRow())->slot;
    const uint16_t newer = Post(BRIEFSINN_KIND);
    Frame();
    ASSERT_EQ(menu->GetRowCount(), 2);
    EXPECT_EQ(menu->GetRow(0)->slot, newer);
    EXPECT_EQ(menu->GetRow(menu->GetSelectedRow())->slot, selected);
    // Closing the letter by its own button drops the selection on the next frame.
    dialog->Close();
    // The menu learns from the dialog's state during its update that the letter is gone.
    Frame();
    EXPECT_EQ(menu->GetSelectedRow(), kNoRow);
    EXPECT_FALSE(menu->GetButton(4).IsEnabled());
}

// A letter that arrives while the pointer rests on the list (the game at its top speed) does not
// push the rows down under it: a click then opens the letter it was aimed at. The new letter is
// listed once the pointer leaves the rows.
TEST_F(SideMenuInfosTest, TheRowsStayUnderThePointerWhileALetterArrives) {
    const uint16_t first = Post(BRIEFSINN_NEUESSCHIFF, 1);
    const uint16_t second = Post(BRIEFSINN_KIND);
    OpenMenu();
    ASSERT_EQ(Slots(), (std::vector<uint16_t>{second, first}));
    const POINT overRow1{menu->GetX() + menu->GetListLeft() + 20,
                         menu->GetListTop() + menu->GetLineHeight() + menu->GetLineHeight() / 2};
    // The pointer is set both as the current position and as a move event, so the two ways of
    // finding it agree.
    g_MousePos = overRow1;
    menu->OnMouseEvent(overRow1, kMouseMove);
    const uint16_t newer = Post(BRIEFSINN_KIND);
    Frame();
    EXPECT_EQ(Slots(), (std::vector<uint16_t>{second, first}));
    ClearPosted();
    // With the rows held still, row 1 is the first letter. Had the new one been put on top, row 1
    // would be the second letter and the wrong one would open.
    ClickRow(1);
    CParchmentBase::CloseTopmost();
    Frame();
    const std::vector<GameCommand> read = Posted(CMD_LETTER_READ);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].params[1], first);
    // Away from the rows, the new letter takes its place on top.
    g_MousePos = POINT{10, 10};
    // The rows are free to move again, and the letter held back is listed on this frame.
    Frame();
    EXPECT_EQ(Slots(), (std::vector<uint16_t>{newer, second, first}));
}

TEST_F(SideMenuInfosTest, ExpiryIsAskedOfTheLockstepOncePerTickAndExpiredLettersAreNotListed) {
    const uint16_t old = Post(BRIEFSINN_NEUESSCHIFF, 1);
    // A year later the launching letter has outlived any keep time but "for ever".
    g_World.tick += 365 * 256;
    g_World.UpdateDate();
    // Gives every kind of letter a limited keep time, so the year that has passed is enough to
    // expire the old one.
    std::fill(std::begin(g_World.merchants[me].letterOptions), std::end(g_World.merchants[me].letterOptions),
              uint8_t{1});
    ASSERT_TRUE(g_MessageQueue.IsExpired(me, old));
    const uint16_t fresh = Post(BRIEFSINN_KIND);
    const std::vector<uint8_t> before = LetterBytes();
    OpenMenu();
    // Removes the expiry command posted on opening, so that the checks below see only those from
    // later frames.
    ClearPosted();
    EXPECT_EQ(Slots(), std::vector<uint16_t>{fresh});
    // The store still holds the expired letter: only command 113 deletes it.
    EXPECT_EQ(LetterBytes(), before);
    // Three frames within one tick ask for nothing. After the tick moves on, two frames together
    // post a single command.
    for (int32_t i = 0; i < 3; ++i)
        Frame();
    EXPECT_TRUE(Posted(CMD_LETTERS_EXPIRE).empty());
    g_World.tick += 1;
    Frame();
    Frame();
    const std::vector<GameCommand> expire = Posted(CMD_LETTERS_EXPIRE);
    ASSERT_EQ(expire.size(), 1u);
    EXPECT_EQ(expire[0].params[1], 0u);
}

TEST_F(SideMenuInfosTest, AnswerButtonsSendTheLettersAnswer) {
    // A suitor's offer, answerable until day 110.
    const uint16_t suitor = Post(BRIEFSINN_WERBER_1STBRIEF, 0, {1, 0, 2, 0, 0x10, 0x27, 110, 0});
    // The deadline in the payload is a day of the year, so the letter's year is set to match the
    // world's.
    g_MessageQueue.GetMessage(suitor)->year = 1300;
    OpenMenu();
    ASSERT_TRUE(dialog->IsShowing());
    ASSERT_EQ(dialog->GetButtonCount(), 1);
    // This is the tick at which day 110 has fully passed, the start of day 111: (474500 + 110) *
    // 256 + 256 = 121500416. From then on the offer can no longer be answered, and its text has to
    // change.
    EXPECT_EQ(menu->GetRewriteTick(), (1300u * 365 + 110) * 256 + 256);
    Click(*dialog->GetButton(0));
    // The pressed button takes effect in the dialog's update, which Frame does not run.
    dialog->Update();
    const std::vector<GameCommand> answers = Posted(CMD_MATCHMAKER_ANSWER);
    ASSERT_EQ(answers.size(), 1u);
    // The answer names the letter by its slot, held as 16 bits from byte 6.
    EXPECT_EQ(answers[0].GetU16(6), suitor);
}

} // namespace
namespace {
// A bare menu that only takes up the place, so that the letters menu has to wait for it to roll
// up.
class OtherMenu : public CMenuBase {
public:
    OtherMenu() : CMenuBase("Other") { SetSize(256, 520, 0); }
};
TEST_F(SideMenuInfosTest, OpensAfterAnotherMenuRollsUp) {
    OtherMenu other;
    hub.AddChild(&other);
    g_MenuBase.scrollMs = 400;
    CMenuBase::SetInitial(&other);
    other.Open();
    // 40 frames of 20 ms are 800 ms, twice the roll time. The whole hub is updated, since both
    // menus have to move.
    for (int i = 0; i < 40; ++i) {
        g_FrameClock.frameTime += 20;
        hub.Update();
    }
    ASSERT_EQ(other.GetMenuState(), kMenuOpen);
    menu->OpenAtUnread();
    // 1600 ms leave room for 400 ms up, 400 ms down and the frames in between that change the
    // state.
    for (int i = 0; i < 80; ++i) {
        g_FrameClock.frameTime += 20;
        hub.Update();
    }
    EXPECT_EQ(CMenuBase::GetCurrent(), menu.get());
    EXPECT_EQ(menu->GetMenuState(), kMenuOpen);
    // This menu is a local variable and ends with the test, so the hub must let go of it first.
    hub.RemoveChild(&other);
}
} // namespace

// A title too long for the room before its town name is cut and ended with dots, so that it
// never runs into the town (seven pixels a character here).
TEST(LetterListTitle, ALongTitleIsCutWithDotsToItsRoom) {
    // The width is passed in as a function, so the cutting can be tested without a font.
    const auto width = [](const char* t) { return static_cast<int32_t>(7 * std::strlen(t)); };
    struct Case {
        const char* title;
        int32_t room;
        const char* shown;
    };
    // The second title has 15 characters, 105 pixels, and just fits 105. In 104 pixels 14
    // characters fit, so 11 of the title and three dots remain, 98 pixels. The dots alone take 21
    // pixels and are returned even where only 20 are free.
    const Case cases[] = {
        {"Launching", 100, "Launching"},
        {"The first order", 105, "The first order"},
        {"The first order", 104, "The first o..."},
        {"The first order", 20, "..."},
    };
    for (const Case& c : cases) {
        const std::string shown = FitToWidth(c.title, c.room, width);
        EXPECT_EQ(shown, c.shown) << c.title << " in " << c.room;
        EXPECT_TRUE(width(shown.c_str()) <= c.room || shown == "...") << c.title;
    }
}
