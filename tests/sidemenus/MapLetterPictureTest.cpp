// A map letter read in the messages menu shows the sea chart's excerpt in its text, and the
// letter parchment is wide enough for it.
#include <gtest/gtest.h>

#include <filesystem>

#include "../gamescreen/ParchmentTestSupport.h"
#include "2DLib/FrameClock.h"
#include "commands/Session.h"
#include "events/MessageQueue.h"
#include "gamescreen/DialogParchment.h"
#include "maps/MapExcerpt.h"
#include "sidemenus/SideMenu_Infos.h"
#include "world/MerchantWorldSupport.h"

namespace {

class MapLetterPictureTest : public ParchmentTest {
protected:
    void SetUp() override {
        ParchmentTest::SetUp();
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
    void Frame() {
        g_FrameClock.frameTime += 20;
        menu->Update();
    }
    // The pictures of the shown letter's text.
    std::vector<TextPicture> Pictures() const {
        std::vector<TextPicture> out;
        for (const TextLine& line : dialog->lines)
            for (const TextPicture& p : line.pictures)
                out.push_back(p);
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
            view.SetSize(size.width - 256, size.height - 60, 0);
            g_MessageQueue.Clear();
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

} // namespace
