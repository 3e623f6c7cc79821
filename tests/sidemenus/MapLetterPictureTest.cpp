// A map letter read in the messages menu shows the sea chart's excerpt in its text, and the
// letter parchment is wide enough for it.
#include <gtest/gtest.h>

#include <filesystem>

#include "../gamescreen/ParchmentTestSupport.h"
#include "2DLib/FrameClock.h"
#include "commands/Session.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/MissionRun.h"
#include "events/WorldEvents.h"
#include "gamescreen/DialogParchment.h"
#include "maps/MapExcerpt.h"
#include "sidemenus/SideMenu_Infos.h"
#include "world/MerchantWorldSupport.h"
#include "world/MissionCatalogue.h"
#include "world/TownMapInfo.h"

#include "MissionAssembler.h"

namespace {

// Checks that letters carrying a chart position show the right piece of sea chart when read in the
// menu. Letters are posted directly, by an alderman's task or by a mission script. The infos menu
// is then opened at the unread letter, and its text appears in the shared dialog parchment.
// ShownExcerpt reads back the pixels of the picture found there, while ExcerptAt draws the same
// kind of letter without queue or menu as the reference. The fixture owns dialog and menu, and
// reaches the dialog through a global pointer as well.
class MapLetterPictureTest : public ParchmentTest {
protected:
    void SetUp() override {
        ParchmentTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it has to be
        // asked for here before building on a half-made fixture.
        if (HasFatalFailure()) return;
        namespace fs = std::filesystem;
        // The chart's pictures are drawn at build time beside the packed data set.
        fs::copy_file(fs::path(KORVADINE_DATA_DIR) / "scripts" / "scrollmaps.ini", "scripts/scrollmaps.ini");
        fs::create_directory_symlink(fs::path(KORVADINE_GAME_DIR).parent_path() / "art" / "maps", "maps");
        SetUpMerchantWorld(4);
        me = g_World.AddMerchant(1, 0, 0, 0);
        g_Session.localMerchantIndex = me;
        g_Session.flags = SESSION_NET_HOST;
        g_MessageQueue.Clear();
        g_World.tick = (1300 * 365 + 100) * 256;
        g_World.UpdateDate();
        dialog = std::make_unique<CDialogParchment>();
        ASSERT_TRUE(dialog->Load("./scripts/parchment.ini", 0));
        // The global borrows the dialog that the unique_ptr owns. TearDown clears it before the
        // dialog is destroyed, so it never dangles.
        g_pDialogParchment = dialog.get();
        ResetMenuBase();
        // With no scrolling time, two calls of Frame are enough for the menu to count as open.
        g_MenuBase.scrollMs = 0;
        menu = std::make_unique<CSideMenu_Infos>();
        menu->CDrawable::SetPosition(Point3{820, 60, 0});
        menu->SetSize(256, 520, 0);
        hub.AddChild(menu.get());
        ASSERT_TRUE(menu->LoadLayout("./scripts/sidemenu.ini", 0));
    }
    void TearDown() override {
        g_EventQueue.Clear();
        g_MissionCatalogue.Clear();
        menu->ReleaseControls();
        // The hub was given a raw pointer, so the menu must leave it before being destroyed.
        hub.RemoveChild(menu.get());
        menu.reset();
        ResetMenuBase();
        g_pDialogParchment = nullptr;
        dialog.reset();
        g_MessageQueue.Clear();
        TearDownMerchantWorld();
        ParchmentTest::TearDown();
    }
    void Frame() {
        g_FrameClock.frameTime += 20;
        menu->Update();
    }
    // The pictures of the shown letter's text.
    std::vector<TextPicture> Pictures() const {
        // Pictures hang on the text lines they stand in. They are gathered in line order, so the
        // count covers the whole letter.
        std::vector<TextPicture> out;
        for (const TextLine& line : dialog->lines)
            for (const TextPicture& p : line.pictures)
                out.push_back(p);
        return out;
    }

    // The shown letter's chart excerpt, pixel by pixel.
    static std::vector<uint32_t> PixelsOf(uint32_t texture) {
        std::vector<uint32_t> out;
        RynLockInfo info{};
        // A texture that can't be locked gives an empty result. The tests assert that the shown
        // pixels are not empty before comparing them, so a failed lock can't pass as a match.
        if (!ryn_LockTexture(static_cast<int32_t>(texture), &info) || !info.pixels) return out;
        for (int32_t y = 0; y < info.height; ++y)
            for (int32_t x = 0; x < info.width; ++x)
                out.push_back(info.pixels[size_t(y) * (info.pitch / 4) + x]);
        ryn_UnlockTexture(static_cast<int32_t>(texture));
        return out;
    }
    // Opens the menu at the newest unread letter, which must show one chart excerpt, and
    // returns the excerpt's pixels.
    std::vector<uint32_t> ShownExcerpt() {
        menu->ReleaseControls();
        menu->OpenAtUnread();
        Frame();
        Frame();
        EXPECT_TRUE(dialog->IsShowing());
        const std::vector<TextPicture> pictures = Pictures();
        if (pictures.size() != 1) {
            // ASSERT macros need a void function, so the failure is added by hand. The empty
            // result then stops the caller at its own assertion.
            ADD_FAILURE() << pictures.size() << " pictures";
            return {};
        }
        return PixelsOf(pictures[0].texture);
    }
    // The excerpt a letter of the type with the pieces at (x, y) shows.
    static std::vector<uint32_t> ExcerptAt(uint8_t type, uint16_t pieces, uint16_t x, uint16_t y) {
        PlayerMessage letter;
        letter.type = type;
        // The excerpt depends on three 16-bit fields: the pieces at offset 10, x at 12 and y at
        // 14.
        letter.SetU16(10, pieces);
        letter.SetU16(12, x);
        letter.SetU16(14, y);
        const uint32_t picture = DrawMapExcerpt(letter);
        std::vector<uint32_t> out = PixelsOf(picture);
        // The pixels are already copied, so the texture can go.
        ryn_FreeMemoryTexture(picture);
        return out;
    }

    uint16_t me = 0;
    std::unique_ptr<CDialogParchment> dialog;
    std::unique_ptr<CSideMenu_Infos> menu;
};

TEST_F(MapLetterPictureTest, MapLettersShowTheirChartExcerptInsideTheParchment) {
    struct Case {
        int32_t width, height;
    };
    for (const Case size : {Case{800, 600}, Case{1920, 1200}})
        for (uint8_t type : {BRIEFSINN_MISSIONSKARTE, BRIEFSINN_PIRATENNESTPOS}) {
            SCOPED_TRACE(testing::Message() << "type " << int(type) << " at " << size.width);
            // The game view becomes 544 by 540 at the smaller size and 1664 by 1140 at the larger.
            view.SetSize(size.width - 256, size.height - 60, 0);
            g_MessageQueue.Clear();
            // The list head lives in the merchant, not in the queue, so it is reset too, lest it
            // name a slot from the pass before.
            g_World.merchants[me].letterListHead = 0xFFFF;
            PlayerMessage letter;
            letter.type = type;
            letter.SetU16(10, type == BRIEFSINN_MISSIONSKARTE ? 0x1FF : 0xFFFF);
            letter.SetU16(12, 84);
            letter.SetU16(14, 330);
            g_MessageQueue.Post(me, letter);
            menu->ReleaseControls();
            menu->OpenAtUnread();
            Frame();
            Frame();
            ASSERT_EQ(menu->GetMenuState(), kMenuOpen);
            ASSERT_TRUE(dialog->IsShowing());
            const std::vector<TextPicture> pictures = Pictures();
            ASSERT_EQ(pictures.size(), 1u);
            EXPECT_EQ(pictures[0].width, kExcerptWidth);
            EXPECT_EQ(pictures[0].height, kExcerptHeight);
            EXPECT_LE(pictures[0].width, dialog->GetTextWidth());
        }
}

// The Alderman's order against a pirate hideout shows the chart around the hideout town's
// anchorage, where the player's ships must lie to fight it.
TEST_F(MapLetterPictureTest, TheHideoutOrderShowsTheChartAroundTheHideout) {
    // The table is global, so the row is kept and put back for other tests.
    const TownMapInfo kept = townMapInfoTable[3];
    townMapInfoTable[3].approachX = 1500;
    townMapInfoTable[3].approachY = 700;
    g_World.aldermanSeatTown = 1;
    uint16_t slot = EVENT_NONE;
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_ELDERMANNAUFGABE, &slot);
    ASSERT_NE(e, nullptr);
    e->SetU8(12, 3); // a pirate hideout
    e->SetU8(13, static_cast<uint8_t>(me));
    e->SetU8(17, 3);
    BeginAldermanTask(slot);
    // The row is restored before the letter is opened, so the match below also shows that the
    // position was stored in the letter when the task began.
    townMapInfoTable[3] = kept;
    // The order itself came after the position; read, it leaves the position the one unread.
    bool found = false;
    for (uint16_t l = g_World.merchants[me].letterListHead; l != LETTER_NONE;) {
        PlayerMessage* letter = g_MessageQueue.GetMessage(l);
        ASSERT_NE(letter, nullptr);
        found |= letter->type == BRIEFSINN_PIRATENNESTPOS;
        // The top bit of the month marks a letter as unread. Clearing it keeps the month itself:
        // 0x84 becomes 0x04.
        if (letter->type != BRIEFSINN_PIRATENNESTPOS) letter->month &= 0x7F;
        l = letter->next;
    }
    ASSERT_TRUE(found);
    const std::vector<uint32_t> shown = ShownExcerpt();
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown == ExcerptAt(BRIEFSINN_PIRATENNESTPOS, 0xFFFF, 1500, 700));
    // Swapped coordinates must give another picture, or the match above would not prove their
    // order.
    EXPECT_FALSE(shown == ExcerptAt(BRIEFSINN_PIRATENNESTPOS, 0xFFFF, 700, 1500));
}

// A mission's treasure chart shows the chart around the mission's treasure point, with the
// pieces it was given.
TEST_F(MapLetterPictureTest, AMissionsTreasureChartShowsItsPointWithItsPieces) {
    const MissionAssembly a = AssembleMission("registers 8\n"
                                              "        set r1, 5\n"
                                              "        set r2, " +
                                              std::to_string(me) +
                                              "\n"
                                              "        set r3, 341\n"
                                              "        set r4, 1\n"
                                              "        set r5, 1\n"
                                              "        mapletter r1, r2, r3, r4, r5\n"
                                              "        stop\n");
    ASSERT_TRUE(a.ok) << a.line << ": " << a.error;
    MissionEntry entry;
    entry.text = a.bytes;
    entry.loaded = true;
    entry.number = 7;
    entry.uses = 1;
    g_MissionCatalogue.entries.push_back(entry);
    uint16_t slot = EVENT_NONE;
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_MISSION, &slot);
    ASSERT_NE(e, nullptr);
    // The reference counts from 1: taken after the push, the size is one more than the new entry's
    // index.
    e->SetU32(MISSION_TEXT_REF, static_cast<uint32_t>(g_MissionCatalogue.entries.size()));
    e->SetU16(MISSION_NUMBER, 7);
    // One zeroed word for each of the eight registers the script declares.
    std::vector<uint32_t> words(8, 0);
    g_EventQueue.SetMissionWords(slot, words.data(), 8);
    // The event was scheduled for the current tick, so this dispatch already runs it and posts the
    // letter.
    g_EventQueue.Dispatch(g_World.tick);
    ASSERT_NE(g_World.merchants[me].letterListHead, LETTER_NONE);
    ASSERT_EQ(g_MessageQueue.GetMessage(g_World.merchants[me].letterListHead)->type, BRIEFSINN_MISSIONSKARTE);
    const std::vector<uint32_t> shown = ShownExcerpt();
    ASSERT_FALSE(shown.empty());
    // Index 5 is what the script put in r1.
    const uint16_t x = mission_detail::kMissionPositions[5][0], y = mission_detail::kMissionPositions[5][1];
    EXPECT_TRUE(shown == ExcerptAt(BRIEFSINN_MISSIONSKARTE, 0x155, x, y));
    // All nine pieces at the same point must look different, which shows that the mask reaches the
    // drawing.
    EXPECT_FALSE(shown == ExcerptAt(BRIEFSINN_MISSIONSKARTE, 0x1FF, x, y));
}

} // namespace
