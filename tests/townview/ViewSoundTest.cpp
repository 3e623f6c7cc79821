// Sounds placed in the town view: pan and volume by distance from the view's centre, the ten
// positional slots, event sounds that never play twice at once, the building channels with
// their lock times, and re-panning after a scroll. Dummy audio driver.
#include "app/SoundTestFixture.h"

#include "townview/LightningView.h"
#include "world/World.h"

#include <algorithm>

namespace {

class ViewSoundTest : public SoundSystemFixture {
protected:
    void SetUp() override {
        SoundSystemFixture::SetUp();
        // Two seconds at 1000 Hz each.
        std::string ini, samples;
        auto list = [&](int32_t id, int32_t count) {
            ini += "[SoundList" + std::to_string(id) + "]\nCount=" + std::to_string(count) +
                   "\nFiles=scripts/samples.ini\nIDs=";
            for (int32_t i = 0; i < count; ++i) {
                ini += std::to_string(id + i) + (i + 1 < count ? " " : "\n");
                samples += "[SAMPLE" + std::to_string(id + i) + "]\nSampleFile=sfx/s.wav\n";
            }
        };
        list(62000, 1); // fire
        list(62880, 2); // brewery
        list(60070, 1); // an event
        list(5, 1);     // a tile sound
        list(70, 2);    // the church: hour stroke, half hour
        TempDir::Write("sfx/s.wav", MakeWav(1000, 1, 2000));
        TempDir::Write("scripts/sound.ini", ini);
        TempDir::Write("scripts/samples.ini", samples);
        for (int32_t id : {62000, 62880, 60070, 5, 70})
            system->LoadSoundList("scripts/sound.ini", id);
        g_pSoundSystem = system.get();
        g_FrameClock.frameTotal = 1000;
        view.SetSize(600, 400, 0);
        view.CDrawable::SetVisible(true);
        ViewSoundSettings& s = view.SoundSettings();
        s.listBase = 62000;
        s.perType = 10;
        s.minDist = 500;
        s.panDist = 400;
        s.volDist = 800;
        s.typeLockTime = 4000;
        s.channelLockTime = 1000;
        cx = view.GetSceneOriginX() + 300;
        cy = view.GetSceneOriginY() + 200;
    }
    void TearDown() override {
        view.ClearSoundSlots();
        g_pSoundSystem = nullptr;
        SoundSystemFixture::TearDown();
    }

    CLightningView view;
    int32_t cx = 0, cy = 0;
};

TEST_F(ViewSoundTest, PanAndVolumeFollowTheDistanceFromTheCentre) {
    struct Case {
        int32_t dx, dy, panDist, volDist, pan, volume;
    } cases[] = {
        {0, 0, 400, 800, 64, 127},  {400, 0, 400, 800, 127, 96},  {900, 0, 400, 800, 127, 0},
        {-400, 0, 400, 800, 0, 96}, {-200, 0, 400, 800, 32, 120}, {0, 800, 400, 800, 64, 0},
        {0, 799, 400, 800, 64, 1},  {100, 0, 0, 800, 64, 126},    {0, 0, 400, 0, 64, 0},
    };
    for (const Case& c : cases) {
        view.SoundSettings().panDist = c.panDist;
        view.SoundSettings().volDist = c.volDist;
        int32_t pan = -1, volume = -1;
        view.GetPanVolume(cx + c.dx, cy + c.dy, pan, volume);
        EXPECT_EQ(pan, c.pan) << c.dx << "," << c.dy;
        EXPECT_EQ(volume, c.volume) << c.dx << "," << c.dy;
    }
}

TEST_F(ViewSoundTest, TenPositionalSlotsAndEventSoundsPlayingOnce) {
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_TRUE(view.PlayTileSound(cx, cy, 5)) << i;
    EXPECT_FALSE(view.PlayTileSound(cx, cy, 5));
    // Out of hearing: nothing plays, yet the call succeeds.
    EXPECT_TRUE(view.PlayTileSound(cx + 5000, cy, 5));
    // Event sounds go to their own records, and one id plays once at a time.
    EXPECT_TRUE(view.PlayTileSound(cx + 5000, cy, 60070));
    EXPECT_FALSE(view.PlayEventSound(60070));
    // A hidden view plays nothing.
    view.CDrawable::SetVisible(false);
    view.ClearSoundSlots();
    EXPECT_FALSE(view.PlayTileSound(cx, cy, 5));
}

TEST_F(ViewSoundTest, BuildingChannelsTakeTheNearestAndLockTheType) {
    // A far brewery asks first, a nearer one replaces it, a farther one is dropped.
    view.RequestBuildingSound(cx + 300, cy, 88);
    view.RequestBuildingSound(cx + 100, cy, 88);
    view.RequestBuildingSound(cx + 200, cy, 88);
    EXPECT_EQ(view.GetSoundRecord(0).x, cx + 100);
    EXPECT_FALSE(view.GetSoundRecord(1).inUse);
    // Beyond GebaeudeMinDist nothing is asked; a type without sounds neither.
    view.RequestBuildingSound(cx + 600, cy, 0);
    view.RequestBuildingSound(cx, cy, 1);
    EXPECT_FALSE(view.GetSoundRecord(1).inUse);
    view.RequestBuildingSound(cx, cy + 10, 0);
    EXPECT_TRUE(view.GetSoundRecord(1).inUse);
    view.PlayBuildingSounds();
    ASSERT_NE(view.GetSoundRecord(0).sample, nullptr);
    ASSERT_NE(view.GetSoundRecord(1).sample, nullptr);
    // The brewery's channel and type stay locked past the sample's end: at least half the
    // lock times on top of the two seconds.
    EXPECT_GE(view.GetSoundRecord(0).end, 1000u + 2000u + 500u);
    EXPECT_GE(view.GetTypeLockTime(88), 1000u + 2000u + 2000u);
    EXPECT_LT(view.GetTypeLockTime(88), 1000u + 2000u + 6000u);
    // The fire has no lock times.
    EXPECT_EQ(view.GetSoundRecord(1).end, 1000u + 2000u);
    EXPECT_EQ(view.GetTypeLockTime(0), 0u);
    // While the type is locked no new request is taken.
    view.RequestBuildingSound(cx, cy, 88);
    EXPECT_FALSE(view.GetSoundRecord(2).inUse);
}

TEST_F(ViewSoundTest, PlayingSoundsFollowTheScrollAndAreForgottenWhenDone) {
    ASSERT_TRUE(view.PlayTileSound(cx + 200, cy, 5));
    const ViewSoundRecord& r = view.GetSoundRecord(kBuildingChannels);
    ASSERT_NE(r.sample, nullptr);
    view.SetScrolledThisFrame(true);
    view.UpdateSoundSlots();
    EXPECT_TRUE(r.inUse);
    // Finished and past its end: released.
    AIL_end_sample(r.sample);
    g_FrameClock.frameTotal += 2001;
    view.UpdateSoundSlots();
    EXPECT_FALSE(r.inUse);
}

TEST_F(ViewSoundTest, TheChurchStrikesTheHoursOfATwelveHourDialOneStrokeAfterTheOther) {
    view.SoundSettings().churchList = 70;
    // Outside a town the clock passes unheard.
    view.RingChurchBells(15, 0);
    EXPECT_EQ(view.GetBellStrokesLeft(), 0);
    EXPECT_EQ(view.GetBellSample(), nullptr);
    g_World.Reset(0);
    ASSERT_TRUE(g_World.CreateTowns(1));
    view.EnterTown(0, true, false, true, false);
    ASSERT_TRUE(view.IsTownShown());

    struct Case {
        int32_t hour, strokes;
    } cases[] = {{16, 4}, {12, 12}, {13, 1}, {23, 11}, {0, 0}};
    for (const Case& c : cases) {
        view.RingChurchBells(c.hour, 0);
        int32_t rung = 0;
        // One stroke at a time: the next waits while the last still sounds.
        for (int32_t frame = 0; frame < 40 && view.GetBellSample(); ++frame) {
            ++rung;
            view.RingChurchBells(c.hour, 0);
            view.RingChurchBells(c.hour, 0);
            EXPECT_EQ(view.GetBellStrokesLeft(), std::max(c.strokes - rung, 0)) << c.hour;
            AIL_end_sample(view.GetBellSample());
            view.RingChurchBells(c.hour, 0);
        }
        EXPECT_EQ(rung, c.strokes) << c.hour;
        EXPECT_EQ(view.GetBellSample(), nullptr) << c.hour;
        // The same hour does not strike twice.
        view.RingChurchBells(c.hour, 0);
        EXPECT_EQ(view.GetBellSample(), nullptr) << c.hour;
    }

    // Half past: one sample of the second sound, once.
    const int32_t before = system->CountPlayingSamples();
    view.RingChurchBells(9, 30);
    EXPECT_EQ(system->CountPlayingSamples(), before + 1);
    EXPECT_EQ(view.GetBellSample(), nullptr);
    view.RingChurchBells(9, 30);
    view.RingChurchBells(9, 31);
    EXPECT_EQ(system->CountPlayingSamples(), before + 1);
    g_World.Reset(0);
}

} // namespace

TEST_F(ViewSoundTest, StoppingEverySampleForgetsTheViewsSlots) {
    g_pLightningView = &view;
    TempDir::Write("video.wav", MakeWav(1000, 1, 2000));
    struct Case {
        const char* what;
        void (*stop)(CSoundSystem&);
    };
    const Case cases[] = {
        {"stop all", [](CSoundSystem& s) { s.StopAllSamples(); }},
        {"enter a building", [](CSoundSystem& s) { s.SetInteriorMode(true, 0); }},
        {"video sound", [](CSoundSystem& s) { s.PlayVideoSound("video.wav", 100); }},
    };
    for (const Case& c : cases) {
        view.ClearSoundSlots();
        system->SetInteriorMode(false, 0);
        system->SetVideoVolume(100);
        view.RequestBuildingSound(cx + 100, cy, 88);
        view.PlayBuildingSounds();
        ASSERT_TRUE(view.GetSoundRecord(0).inUse) << c.what;
        ASSERT_GT(view.GetTypeLockTime(88), 0u) << c.what;
        c.stop(*system);
        EXPECT_FALSE(view.GetSoundRecord(0).inUse) << c.what;
        EXPECT_EQ(view.GetSoundRecord(0).sample, nullptr) << c.what;
        EXPECT_EQ(view.GetTypeLockTime(88), 0u) << c.what;
        system->EndVideoSound();
    }
    g_pLightningView = nullptr;
}
