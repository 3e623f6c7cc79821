// The event-video window: opening, playing, queueing, news lines with videos off, skipping
// and closing, on the films the data tools make.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "../gamescreen/FleetParchmentSupport.h"
#include "app/VideoParchment.h"
#include "commands/GameCommand.h"
#include "commands/GameSettings.h"

namespace {

namespace fs = std::filesystem;

// Has no content of its own: the stubs exist only to make the class concrete, and the queue test
// uses its open state as the thing that holds a video back.
class OtherParchment : public CParchmentBase {
public:
    bool Load(const char*, int32_t) override { return true; }
    bool Save(const char*) override { return true; }
    void Clip() override {}
};

// Gives each test a loaded but closed window, a small layout written on the spot and a clock that
// moves only when the test moves it. The tests change g_GameSettings and g_World directly, before
// the request whose outcome depends on them.
class VideoParchmentTest : public FleetParchmentTest {
protected:
    void SetUp() override {
        FleetParchmentTest::SetUp();
        // A failed ASSERT in the base set-up only returns from that function, so this check is
        // needed to stop here as well.
        if (HasFatalFailure()) return;
        const fs::path game = KORVADINE_GAME_DIR;
        // The links let the layout's relative names, such as videos\council.kvf, be found from the
        // working directory. create_directory_symlink throws if the name exists already, so each
        // test needs a directory without them.
        fs::create_directory_symlink(game / "videos", "videos");
        fs::create_directory_symlink(game.parent_path() / "art" / "gfx" / "videos", "filmgfx");
        WriteFile("broken.kvf", "KVF1 this is no film");
        // The list names the same file three times because Files and IDs are read as pairs, and
        // every texture section stands in this one file. Each OffsetNSize is left, top, width,
        // height: 45 + 15 gives the next left edge 60, then 60 + 25 gives 85. Anims=13 covers
        // kinds 0 to 12, of which only 3, 5 and 12 name a film, and each Schluss entry must be an
        // ID from the list.
        WriteFile("scripts/video.ini", R"([TEXLIST31300]
Count=3
Files="./scripts/video.ini" "./scripts/video.ini" "./scripts/video.ini"
IDs=31302 31310 31311

[TEX31302]
TextureFile=filmgfx\frame.png
UseAlpha=true
Count=8
OffsetNSize0=0 0 15 15
OffsetNSize1=15 0 15 15
OffsetNSize2=30 0 15 15
OffsetNSize3=45 0 15 15
OffsetNSize4=60 0 25 12
OffsetNSize5=85 0 25 12
OffsetNSize6=110 0 12 15
OffsetNSize7=122 0 12 15

[TEX31310]
TextureFile=filmgfx\council.png
Count=1
OffsetNSize0=0 0 400 250

[TEX31311]
TextureFile=filmgfx\launch2.png
Count=1
OffsetNSize0=0 0 400 250

[Video]
Anims=13
RahmenID=31302
Name3=videos\council.kvf
Schluss3=31310
Name5=broken.kvf
Schluss5=31310
Name12=videos\launch2.kvf
Schluss12=31311
)");
        // In a single game a request may open the window at once; a network game puts it in the
        // queue instead. Option 7 is the switch for videos.
        g_GameSettings.gameKind = GAMEKIND_SINGLE;
        g_GameSettings.options[7] = 1;
        // Film progress depends on this clock, so a film neither moves nor ends until a test
        // advances the time.
        g_FrameClock.SetManualTime(100000);
        video = std::make_unique<CVideoParchment>();
        // The window reads its texture list from the layout the hub passes.
        ASSERT_TRUE(video->Load("./scripts/video.ini", 0));
        // Exactly one reference shows that Load took the list once and that no earlier window
        // still holds it.
        ASSERT_EQ(g_TextureList.GetListRefCount(kVideoTextureOwner), 1);
    }
    // The window goes first, while the hub and the clock it works with still exist. GoogleTest
    // calls this even after a failed SetUp, and resetting an empty pointer does nothing.
    void TearDown() override {
        video.reset();
        g_FrameClock.ResetAll();
        g_GameSettings = GameSettings{};
        FleetParchmentTest::TearDown();
    }

    // The time-flow and clock commands posted since the last look, as (type, mode) pairs.
    std::vector<std::pair<uint32_t, uint32_t>> ClockCommands() {
        // Only the time-flow command has a mode, taken from params[2]; MSG_CLOCK_OFF gets a 0 to
        // fill the pair.
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const GameCommand& c : Outgoing())
            if (c.type == MSG_TIME_FLOW || c.type == MSG_CLOCK_OFF)
                out.emplace_back(c.type, c.type == MSG_TIME_FLOW ? c.params[2] : 0);
        // This drops every posted command, not just the two kinds collected, so each call reports
        // only what came after the previous one.
        ClearOutgoing();
        return out;
    }

    // Held by pointer so that it can be built after the layout is written and destroyed before the
    // base class cleans up.
    std::unique_ptr<CVideoParchment> video;
};

TEST_F(VideoParchmentTest, PlaysTheFilmThenKeepsItsClosingPictureUntilClosed) {
    video->RequestEventVideo(12, 1, 7);
    ASSERT_TRUE(video->IsShown());
    EXPECT_TRUE(video->IsPlaying());
    EXPECT_EQ(hub.FindChild(video.get()) >= 0, true);
    // The close button is a child of the hub in its own right, beside the window, so both have to
    // be registered.
    EXPECT_GE(hub.FindChild(&video->GetCloseButton()), 0);
    EXPECT_FALSE(video->GetContinueButton().IsVisible());
    // The clock stops while the window shows.
    EXPECT_EQ(ClockCommands(),
              (std::vector<std::pair<uint32_t, uint32_t>>{{MSG_TIME_FLOW, 0}, {MSG_CLOCK_OFF, 0}}));
    ASSERT_NE(video->GetVideoTexture(), 0u);
    RynTextureInfo info{};
    ASSERT_TRUE(ryn_GetTextureInfo(video->GetVideoTexture(), &info));
    EXPECT_EQ(info.width, 400);
    EXPECT_EQ(info.height, 250);
    // The window lies in the middle of the town view, the close button in its corner.
    EXPECT_EQ(video->GetX(), (10 + (800 - kVideoWidth) / 2) & ~3);
    // The button's right edge lies 15 pixels inside the window's right edge.
    EXPECT_EQ(video->GetCloseButton().GetX() + video->GetCloseButton().GetWidth(),
              video->GetX() + kVideoWidth - 15);

    video->Update();
    RynLockInfo pixels{};
    ASSERT_TRUE(ryn_LockTexture(static_cast<int32_t>(video->GetVideoTexture()), &pixels));
    // This reads column 300 of row 5: with rows of 400 pixels the index is 5 * 400 + 300 = 2300.
    // Blue is the low byte and red is bits 16 to 23, which the comparison below relies on.
    const uint32_t sky = pixels.pixels[5 * pixels.width + 300];
    ryn_UnlockTexture(static_cast<int32_t>(video->GetVideoTexture()));
    EXPECT_GT(sky & 0xFF, (sky >> 16) & 0xFF) << "a blue sky over the shipyard";
    video->Draw(RYN_BACK_BUFFER);

    // One step of 6000 takes the clock past the end of the film; the window notices at the next
    // Update.
    g_FrameClock.AdvanceManualTime(6000);
    video->Update();
    EXPECT_FALSE(video->IsPlaying());
    EXPECT_EQ(video->GetVideoTexture(), 0u);
    EXPECT_TRUE(video->IsShown()) << "the closing picture stays";
    EXPECT_EQ(video->GetKind(), 12);
    video->Draw(RYN_BACK_BUFFER);
    // Other parchments cannot close it; its close button does.
    EXPECT_FALSE(CParchmentBase::CloseTopmost());
    EXPECT_TRUE(video->IsShown());
    Click(video->GetCloseButton());
    video->Update();
    EXPECT_FALSE(video->IsShown());
    EXPECT_FALSE(video->IsOpen());
    EXPECT_EQ(video->GetKind(), kVideoNoKind);
    // FindChild gives -1 for a window that is not a child, which is why the checks above accept 0
    // as found.
    EXPECT_EQ(hub.FindChild(video.get()), -1);
    // A launch hands over to the ship's naming, which releases the clock itself.
    EXPECT_TRUE(ClockCommands().empty());

    video->RequestEventVideo(3, 0, 0);
    // Opening has posted its own clock commands; they are dropped so that the check after Close
    // sees only what closing adds.
    ClearOutgoing();
    video->Close();
    EXPECT_EQ(ClockCommands(), (std::vector<std::pair<uint32_t, uint32_t>>{{MSG_TIME_FLOW, TIME_FLOW_KEEP}}));
}

// Skipping has the same result as the film running out: the texture is released while the window
// and its kind stay until it is closed.
TEST_F(VideoParchmentTest, SkippingEndsTheFilmAndKeepsTheWindow) {
    video->RequestEventVideo(3, 0, 0);
    ASSERT_TRUE(video->IsPlaying());
    video->SkipVideo();
    EXPECT_FALSE(video->IsPlaying());
    EXPECT_EQ(video->GetVideoTexture(), 0u);
    EXPECT_TRUE(video->IsShown());
    EXPECT_EQ(video->GetKind(), 3);
}

TEST_F(VideoParchmentTest, WithVideosOffMostMomentsBecomeNewsLines) {
    g_GameSettings.options[7] = 0;
    video->RequestEventVideo(3, 0, 0);
    EXPECT_FALSE(video->IsShown());
    // With no window to show, only the time-flow command is posted, without the MSG_CLOCK_OFF that
    // accompanies an opened window.
    EXPECT_EQ(ClockCommands(), (std::vector<std::pair<uint32_t, uint32_t>>{{MSG_TIME_FLOW, 0}}));
    // These kinds ask the player to continue or quit, so they need the window even with videos
    // off.
    for (int32_t kind : {15, 16, 25, 26}) {
        video->RequestEventVideo(kind, 0, 0);
        EXPECT_TRUE(video->IsShown()) << kind;
        EXPECT_TRUE(video->GetContinueButton().IsVisible()) << kind;
        EXPECT_TRUE(video->GetQuitButton().IsVisible()) << kind;
        EXPECT_GE(hub.FindChild(&video->GetQuitButton()), 0);
        // The choice buttons sit side by side on either side of the centre line.
        const int32_t centre = video->GetX() + kVideoWidth / 2;
        EXPECT_EQ(video->GetContinueButton().GetX() + video->GetContinueButton().GetWidth(), centre - 5);
        EXPECT_EQ(video->GetQuitButton().GetX(), centre + 5);
        video->Draw(RYN_BACK_BUFFER);
        Click(video->GetCloseButton());
        video->Update();
        EXPECT_FALSE(video->IsShown());
        // Closing hides the choice buttons too, and the next kind in the loop starts from a closed
        // window.
        EXPECT_FALSE(video->GetQuitButton().IsVisible());
    }
}

TEST_F(VideoParchmentTest, RequestsWhileAParchmentIsOpenPlayLaterOldestFirst) {
    OtherParchment other;
    other.Open();
    video->RequestEventVideo(3, 0, 0);
    video->RequestEventVideo(12, 1, 7);
    EXPECT_FALSE(video->IsShown());
    ASSERT_EQ(video->GetQueuedCount(), 2u);
    EXPECT_EQ(video->GetQueued(0).kind, 3);
    EXPECT_EQ(video->GetQueued(1).kind, 12);
    // The queue does not empty itself: PlayQueued has to be called, and it takes nothing while
    // another parchment is open.
    video->PlayQueued();
    EXPECT_EQ(video->GetQueuedCount(), 2u) << "nothing while a parchment is open";
    other.Close();
    video->PlayQueued();
    ASSERT_TRUE(video->IsShown());
    EXPECT_EQ(video->GetKind(), 3);
    EXPECT_TRUE(video->IsPlaying());
    // One call plays one request, so of the two waiting only kind 12 is left.
    ASSERT_EQ(video->GetQueuedCount(), 1u);
    EXPECT_TRUE(video->IsDeferred());
    // A new request lines up behind the waiting one.
    video->RequestEventVideo(19, 0, 0);
    // The queue now holds 12 and 19 while 3 is still on show, so the new request neither replaces
    // the film nor overtakes the older one.
    ASSERT_EQ(video->GetQueuedCount(), 2u);
    EXPECT_EQ(video->GetQueued(1).kind, 19);
    EXPECT_EQ(video->GetKind(), 3);
    video->Close();
    video->PlayQueued();
    EXPECT_EQ(video->GetKind(), 12);
    // The request's arguments pass through the queue unchanged: 7 was given when kind 12 was
    // requested.
    EXPECT_EQ(video->GetRequest().second, 7);
    video->Close();
    video->PlayQueued();
    EXPECT_EQ(video->GetKind(), 19);
    EXPECT_EQ(video->GetQueuedCount(), 0u);
    EXPECT_FALSE(video->IsDeferred());
}

// In a network game the request waits even though no parchment is open, and only PlayQueued brings
// up the window.
TEST_F(VideoParchmentTest, NetworkGamesWaitForTheQueue) {
    g_GameSettings.gameKind = GAMEKIND_NETWORK_A;
    video->RequestEventVideo(3, 0, 0);
    EXPECT_FALSE(video->IsShown());
    EXPECT_EQ(video->GetQueuedCount(), 1u);
    video->PlayQueued();
    EXPECT_TRUE(video->IsShown());
    EXPECT_EQ(video->GetKind(), 3);
    // A network game's clock is not the window's to stop.
    EXPECT_TRUE(ClockCommands().empty());
}

TEST_F(VideoParchmentTest, BrokenMissingAndOutOfRangeFilmsShowNoPicture) {
    // A file that is no film, a kind past the layout's entries: the window with its texts.
    for (int32_t kind : {5, 16}) {
        // Kind 5 has a layout entry that points at broken.kvf, while 16 lies beyond Anims=13. Both
        // end with texture 0, and Update and Draw must cope with that.
        video->RequestEventVideo(kind, 0, 0);
        EXPECT_TRUE(video->IsShown()) << kind;
        EXPECT_FALSE(video->IsPlaying()) << kind;
        EXPECT_EQ(video->GetVideoTexture(), 0u);
        video->Update();
        video->Draw(RYN_BACK_BUFFER);
        video->Close();
    }
    // Numbers outside the known kinds are dropped altogether, neither shown nor queued; 37 still
    // has a caption in the text test.
    for (int32_t kind : {-1, 38, 1000}) {
        video->RequestEventVideo(kind, 0, 0);
        EXPECT_FALSE(video->IsShown()) << kind;
        EXPECT_EQ(video->GetQueuedCount(), 0u);
    }
}

TEST_F(VideoParchmentTest, TextsFollowTheKindAndTheMerchant) {
    VideoRequest r;
    r.kind = 22;
    r.text1 = "\\f4_A letter";
    r.text2 = "Come to the harbour.";
    EXPECT_EQ(VideoCaption(r), "\\f4_A letter");
    // A caption that already has a font code keeps it and only gains the centring code, whereas
    // plain text such as the Lady Mayoress line gets \\f4_ as well.
    EXPECT_EQ(VideoHeading(r), "\\c\\f4_A letter");
    EXPECT_EQ(VideoBody(r), "\\c\\f1_Come to the harbour.");
    r = VideoRequest{};
    r.kind = 5;
    g_World.merchants[0].male = 1;
    EXPECT_EQ(VideoCaption(r), "You are Lord Mayor");
    // The caption is worked out from g_World at each call, so the same request gives another text
    // once the merchant changes.
    g_World.merchants[0].male = 0;
    EXPECT_EQ(VideoCaption(r), "You are Lady Mayoress");
    EXPECT_EQ(VideoHeading(r), "\\c\\f4_You are Lady Mayoress");
    r.kind = 16;
    // An index equal to merchantCount names no merchant, and that selects the text for an
    // objective nobody reached; a real index of another merchant selects the competitor's text.
    r.first = static_cast<uint16_t>(g_World.merchantCount);
    EXPECT_EQ(VideoCaption(r), "You have not achieved the game's objective");
    r.first = 1;
    EXPECT_EQ(VideoCaption(r), "A competitor has achieved the game's objective");
    r.kind = 36;
    r.second = 1;
    EXPECT_NE(VideoBody(r).find("another trader got there before you"), std::string::npos);
    r = VideoRequest{};
    r.kind = 25;
    EXPECT_TRUE(VideoCaption(r).empty());
    r.kind = 37;
    EXPECT_EQ(VideoCaption(r), "You are Alderman");
    EXPECT_EQ(VideoHeadingGap(16), 20);
    EXPECT_EQ(VideoHeadingGap(27), 0);
    EXPECT_EQ(VideoHeadingGap(40), 0);
}

} // namespace

namespace {

TEST_F(VideoParchmentTest, TheAldermansFilmWithoutAPlayerReleasesTheClock) {
    // The empty file stands in the working directory under the film's name, so it is found but
    // holds nothing to play or measure.
    WriteFile("sound.cp0", "");
    video->RequestEventVideo(kVideoFilmKind, 0, 0);
    EXPECT_FALSE(video->IsShown());
    EXPECT_EQ(video->GetKind(), kVideoNoKind);
    EXPECT_EQ(ClockCommands(), (std::vector<std::pair<uint32_t, uint32_t>>{{MSG_TIME_FLOW, 0}}));
    // The outside player is waited for as long as the film runs and a margin, no longer.
    const fs::path film = fs::path(KORVADINE_GAME_DIR) / "sound.cp0";
    // The real film gives 4000 + 30000 = 34000, while the empty file has no length to read and
    // falls back to the fixed 120000.
    EXPECT_EQ(CVideoParchment::FilmWaitLimit(film.c_str()), 4000u + 30000u);
    EXPECT_EQ(CVideoParchment::FilmWaitLimit("sound.cp0"), 120000u);
}

} // namespace
