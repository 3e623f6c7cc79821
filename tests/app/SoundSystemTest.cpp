// The sound system's output, streams, fades and volumes on the dummy audio driver.
#include "app/SoundTestFixture.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

// Plays music, ambience, interior titles and video sound and checks in which slot each stream
// stands, how loud it is and whether it was closed. A replaced stream usually moves from its own
// slot to a fading slot, where it sinks until it is closed or, for music on leaving a building,
// taken back. These fades advance only when the frame clock moves and UpdateFades runs, so the
// tests step time themselves. The fade worker runs beside the test, and it and streams that end by
// themselves are waited for.
class SoundSystemStreams : public SoundSystemFixture {};

class SoundSystemSilent : public SoundSystemFixture {
protected:
    void SetUp() override {
        // The flag has to be cleared before the fixture's SetUp, since afterwards the output would
        // already be open.
        startOutput = false;
        SoundSystemFixture::SetUp();
    }
};

} // namespace

TEST_F(SoundSystemStreams, StartupOpensTheOutputAndShutdownGivesEverythingBack) {
    EXPECT_NE(system->GetFilter(), 0u);
    for (int32_t i = 0; i < kSoundSampleHandles; ++i)
        EXPECT_NE(system->GetSampleHandle(i), nullptr) << i;
    // The interface plays its sounds through the same driver, so it must be handed over at the
    // start and taken back at shutdown.
    EXPECT_EQ(GetInterfaceSoundDriver(), system->GetDriver());
    EXPECT_NE(g_pSoundEffectList, nullptr);
    // All three volumes start at 80 on a scale up to 127. The later tests reckon with this:
    // loudness 50 gives 80 x 50 / 100 = 40.
    EXPECT_EQ(system->GetMusicVolume(), 80);
    EXPECT_EQ(system->GetSoundVolume(), 80);
    EXPECT_EQ(system->GetVideoVolume(), 80);

    system->PlayMusic("musik/a.wav", 100, false, true, false);
    // The ambience pushes the music into its fading slot, so the shutdown meets one stream in use
    // and another still fading out.
    system->PlayAmbience("musik/amb.wav", 0, 100);
    system->Shutdown();
    EXPECT_EQ(system->GetDriver(), nullptr);
    EXPECT_EQ(system->GetMusicStream(), nullptr);
    EXPECT_EQ(system->GetAmbienceStream(), nullptr);
    EXPECT_EQ(system->GetFadingMusicStream(), nullptr);
    EXPECT_EQ(GetInterfaceSoundDriver(), nullptr);
    EXPECT_EQ(g_pSoundEffectList, nullptr);
    EXPECT_FALSE(system->IsMusicFading());
}

// Without a driver each call must return its "nothing" value and leave the slots empty, even for
// forced music.
TEST_F(SoundSystemSilent, WithoutOutputEveryOperationDoesNothing) {
    EXPECT_EQ(system->PlayMusic("musik/a.wav", 100, true, true, true), 0);
    EXPECT_EQ(system->PlayAmbience("musik/amb.wav", 0, 100), 0);
    system->PlayInteriorStream(-1, "musik/title.wav", false);
    system->PlayVideoSound("musik/b.wav", 100);
    system->FadeOutMusic();
    system->SetMusicVolume(10);
    system->UpdateFades();
    EXPECT_EQ(system->GetMusicStream(), nullptr);
    EXPECT_EQ(system->GetAmbienceStream(), nullptr);
    EXPECT_EQ(system->GetInteriorStream(), nullptr);
    EXPECT_EQ(system->GetVideoStream(), nullptr);
    EXPECT_FALSE(system->IsFadeWorkerRunning());
    EXPECT_FALSE(system->IsMusicPlaying());
    // Without output the remaining time is -1; with output but no music it is 0.
    EXPECT_EQ(system->GetMusicRemainingMs(), -1);
    EXPECT_EQ(system->GetStreamLengthMs("musik/a.wav"), 0);
    EXPECT_EQ(system->PlaySample(1, false, false, -1, 64, false, true), nullptr);
    EXPECT_EQ(system->CountPlayingSamples(), 0);
}

// A missing level or a level of 0 becomes 2, and one above the scale is held at 127. A negative
// title count gives an empty table.
TEST_F(SoundSystemStreams, MusicSettingsComeFromTheBuildingSection) {
    struct Case {
        const char* ini;
        uint8_t level;
        size_t titles;
    };
    const Case cases[] = {
        {"[Gebaeude]\nTitel=2\nTitel0=musik/title.wav\nTitel1=x.wav\nm_BMusicVolumeInBuildings=7\n", 7, 2},
        {"[Gebaeude]\nTitel=1\nm_BMusicVolumeInBuildings=0\n", 2, 1}, // 0 becomes 2
        {"[Other]\nTitel=1\n", 2, 0},                                 // nothing given
        {"[Gebaeude]\nTitel=-5\nm_BMusicVolumeInBuildings=9999\n", 127, 0},
    };
    for (const Case& c : cases) {
        // The same path is written in every round, so the cached text of the round before must go
        // first.
        g_IniCache.Clear();
        TempDir::Write("scripts/sound.ini", c.ini);
        system->LoadMusicSettings();
        EXPECT_EQ(system->GetInBuildingMusicLevel(), c.level) << c.ini;
        EXPECT_EQ(system->GetBuildingTitles().size(), c.titles) << c.ini;
    }
    EXPECT_EQ(system->GetBuildingTitles()[0], "");
}

TEST_F(SoundSystemStreams, CrossFadedMusicRisesToItsVolumeInAboutFiveSeconds) {
    // The arguments after the file are the loudness in percent, whether to start immediately,
    // whether to loop, and whether to force the start. A cross-faded start returns the length in
    // milliseconds.
    const int32_t length = system->PlayMusic("musik/a.wav", 50, false, true, false);
    EXPECT_EQ(length, 60000);
    HSTREAM music = system->GetMusicStream();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(AIL_stream_volume(music), 0);
    // A loop count of 0 means endless and 1 means played once.
    EXPECT_EQ(AIL_stream_loop_count(music), 0);
    EXPECT_TRUE(system->IsMusicFading());
    // Target 80 x 50 / 100 = 40: one step every 125 ms.
    int32_t last = 0;
    uint32_t reachedAfter = 0;
    // Frames of 5 ms fall on every step: the fade takes its five seconds exactly.
    for (uint32_t t = 5; t <= 7000; t += 5) {
        g_FrameClock.frameTime += 5;
        system->UpdateFades();
        const int32_t v = AIL_stream_volume(music);
        // The volume may stand still between steps but must not fall back.
        EXPECT_GE(v, last);
        last = v;
        if (v == 40 && !reachedAfter) reachedAfter = t;
    }
    EXPECT_EQ(last, 40);
    EXPECT_GE(reachedAfter, 4900u);
    EXPECT_LE(reachedAfter, 5100u);
    EXPECT_FALSE(system->IsMusicFading());

    // Other music while this plays and not "immediate": nothing changes.
    EXPECT_EQ(system->PlayMusic("musik/b.wav", 100, false, true, true), 0);
    EXPECT_EQ(system->GetMusicStream(), music);
    EXPECT_EQ(system->GetFadingMusicStream(), nullptr);
}

TEST_F(SoundSystemStreams, ImmediateMusicCutsTheAmbienceAndFadesTheOldMusicOut) {
    system->PlayAmbience("musik/amb.wav", 0, 100);
    RunFrames(8000);
    ASSERT_NE(system->GetAmbienceStream(), nullptr);
    // An immediate start returns 0 even when it succeeds, so the stream slot and not the result
    // tells whether music is playing.
    EXPECT_EQ(system->PlayMusic("musik/b.wav", 100, true, false, false), 0);
    EXPECT_EQ(system->GetAmbienceStream(), nullptr);
    // The ambience is closed at once and does not pass through its fading slot.
    EXPECT_EQ(system->GetFadingAmbienceStream(), nullptr);
    HSTREAM old = system->GetMusicStream();
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(AIL_stream_volume(old), 80); // at once, no fade
    EXPECT_EQ(AIL_stream_loop_count(old), 1);

    EXPECT_EQ(system->PlayMusic("musik/a.wav", 100, true, true, false), 0);
    // The old music keeps its stream and only changes slots, so both pieces sound together while
    // the old one sinks.
    EXPECT_EQ(system->GetFadingMusicStream(), old);
    EXPECT_TRUE(system->OldMusicFadesOutFully());
    HSTREAM fresh = system->GetMusicStream();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(AIL_stream_volume(fresh), 80);
    EXPECT_EQ(AIL_stream_loop_count(fresh), 0);

    // At 80 ms a step this is 50 of the 80 steps down, so the old stream must still be open and
    // clearly quieter.
    RunFrames(4000);
    EXPECT_EQ(system->GetFadingMusicStream(), old); // still on its way down
    EXPECT_LT(AIL_stream_volume(old), 80);
    // 20 ms frames round each 62 ms step up to 80 ms: 6.4 s in all.
    RunFrames(2500);
    EXPECT_EQ(system->GetFadingMusicStream(), nullptr);
    // The status is asked through the old handle: free means that the stream was closed and not
    // just turned down to 0.
    EXPECT_EQ(AIL_stream_status(old), static_cast<int32_t>(kAilFree));
    // The fade of the old music must leave the volume of the new one alone.
    EXPECT_EQ(AIL_stream_volume(fresh), 80);
    // An immediate file that cannot be opened still moves the old music out; the cross-fade
    // it falls back to cannot open the file either.
    EXPECT_EQ(system->PlayMusic("musik/missing.wav", 100, true, true, false), 0);
    EXPECT_EQ(system->GetMusicStream(), nullptr);
    EXPECT_EQ(system->GetFadingMusicStream(), fresh);
}

TEST_F(SoundSystemStreams, InsideABuildingTheMusicSinksToItsLevelAndComesBackOnLeaving) {
    TempDir::Write("scripts/sound.ini",
                   "[Gebaeude]\nTitel=1\nTitel0=musik/title.wav\nm_BMusicVolumeInBuildings=3\n");
    system->LoadMusicSettings();
    system->PlayMusic("musik/a.wav", 100, false, true, false);
    RunFrames(8000);
    HSTREAM music = system->GetMusicStream();

    // The second argument picks the title from the table, here the only one.
    system->SetInteriorMode(true, 0);
    ASSERT_NE(system->GetInteriorStream(), nullptr);
    EXPECT_TRUE(system->IsInteriorLocked());
    EXPECT_EQ(AIL_stream_volume(system->GetInteriorStream()), 80);
    EXPECT_EQ(AIL_stream_loop_count(system->GetInteriorStream()), 0);
    EXPECT_EQ(system->GetMusicStream(), nullptr);
    EXPECT_EQ(system->GetFadingMusicStream(), music);
    // The music shares the fading slot with music that is on its way out, and this flag tells them
    // apart: false means it sinks to the in-building level and plays on there instead of being
    // closed.
    EXPECT_FALSE(system->OldMusicFadesOutFully());
    RunFrames(8000);
    EXPECT_EQ(system->GetFadingMusicStream(), music); // still playing ...
    EXPECT_EQ(AIL_stream_volume(music), 3);           // ... at the in-building level
    EXPECT_FALSE(system->IsMusicFading());
    // No new music or ambience while inside.
    EXPECT_EQ(system->PlayMusic("musik/b.wav", 100, true, true, true), 0);
    EXPECT_EQ(system->PlayAmbience("musik/amb.wav", 0, 100), 0);
    EXPECT_EQ(system->GetMusicStream(), nullptr);

    system->SetInteriorMode(false, 0);
    EXPECT_EQ(system->GetInteriorStream(), nullptr);
    EXPECT_FALSE(system->IsInteriorLocked());
    // Leaving moves the same stream back, so the music goes on from where it is and does not start
    // anew.
    EXPECT_EQ(system->GetMusicStream(), music);
    EXPECT_EQ(system->GetFadingMusicStream(), nullptr);
    RunFrames(2500);
    const int32_t halfway = AIL_stream_volume(music);
    // A value strictly between 3 and 80 shows that the music climbs back step by step. The 6.5
    // seconds in all are enough for the 77 steps at up to 80 ms each.
    EXPECT_GT(halfway, 3);
    EXPECT_LT(halfway, 80);
    RunFrames(4000);
    EXPECT_EQ(AIL_stream_volume(music), 80);
}

// Ambience and interior titles hang on the sound volume and not on the music volume. The title
// table is loaded first, so that a missing title cannot be the reason for the silence.
TEST_F(SoundSystemStreams, ASoundVolumeOfZeroSilencesAmbienceAndInteriorStreams) {
    TempDir::Write("scripts/sound.ini", "[Gebaeude]\nTitel=1\nTitel0=musik/title.wav\n");
    system->LoadMusicSettings();
    system->SetSoundVolume(0);
    EXPECT_EQ(system->PlayAmbience("musik/amb.wav", 0, 100), 0);
    system->PlayInteriorStream(0, nullptr, false);
    system->PlayInteriorStream(-1, "musik/title.wav", false);
    EXPECT_EQ(system->GetAmbienceStream(), nullptr);
    EXPECT_EQ(system->GetInteriorStream(), nullptr);
    // The lock goes with a running interior stream, so a title that did not start must not leave
    // it set.
    EXPECT_FALSE(system->IsInteriorLocked());
}

TEST_F(SoundSystemStreams, InteriorStreamRules) {
    TempDir::Write("scripts/sound.ini", "[Gebaeude]\nTitel=1\nTitel0=musik/title.wav\n");
    system->LoadMusicSettings();
    // A title index beyond the table, a missing file, tutorial-only outside tutorial mode.
    system->PlayInteriorStream(5, nullptr, false);
    system->PlayInteriorStream(-1, "musik/missing.wav", false);
    system->PlayInteriorStream(-1, "musik/title.wav", true);
    EXPECT_EQ(system->GetInteriorStream(), nullptr);
    EXPECT_FALSE(system->IsInteriorLocked());

    system->PlayInteriorStream(0, nullptr, false);
    HSTREAM title = system->GetInteriorStream();
    ASSERT_NE(title, nullptr);
    system->PlayInteriorStream(0, nullptr, false); // the running title stays
    EXPECT_EQ(system->GetInteriorStream(), title);

    // A tutorial speech replaces it and plays once.
    system->SetTutorialSpeechMode(true);
    system->PlayInteriorStream(-1, "musik/amb.wav", true);
    ASSERT_NE(system->GetInteriorStream(), nullptr);
    // The title loops without end, but speech must be heard only once.
    EXPECT_EQ(AIL_stream_loop_count(system->GetInteriorStream()), 1);
}

TEST_F(SoundSystemStreams, AmbienceStartsAtItsOffsetAndPushesTheMusicOut) {
    system->PlayMusic("musik/a.wav", 100, false, true, false);
    RunFrames(8000);
    HSTREAM music = system->GetMusicStream();
    // The result is the time left after the offset: 30000 - 12000 = 18000 ms.
    EXPECT_EQ(system->PlayAmbience("musik/amb.wav", 12000, 50), 18000);
    HSTREAM ambience = system->GetAmbienceStream();
    ASSERT_NE(ambience, nullptr);
    // Ambience starts silent and fades in while the music fades out.
    EXPECT_EQ(AIL_stream_volume(ambience), 0);
    EXPECT_EQ(system->GetFadingMusicStream(), music);
    EXPECT_TRUE(system->OldMusicFadesOutFully());
    RunFrames(8000);
    EXPECT_EQ(system->GetFadingMusicStream(), nullptr);
    EXPECT_EQ(AIL_stream_volume(ambience), 40); // 80 x 50 / 100
    EXPECT_FALSE(system->IsAmbienceFading());

    // A second ambience fades the first out.
    EXPECT_EQ(system->PlayAmbience("musik/amb.wav", 0, 100), 30000);
    // Both ambiences play the same file, yet each has its own stream, so the old one can sink
    // while the new one rises.
    EXPECT_EQ(system->GetFadingAmbienceStream(), ambience);
    RunFrames(8000);
    EXPECT_EQ(system->GetFadingAmbienceStream(), nullptr);
    EXPECT_EQ(AIL_stream_volume(system->GetAmbienceStream()), 80);
    // A file that cannot be opened leaves the slot empty.
    EXPECT_EQ(system->PlayAmbience("musik/missing.wav", 0, 100), 0);
    EXPECT_EQ(system->GetAmbienceStream(), nullptr);
}

// Video sound takes over the output: the current music and ambience are paused, samples are
// refused, and ending the video brings the paused streams back.
TEST_F(SoundSystemStreams, VideoSoundPausesMusicAndAmbienceAndBringsThemBack) {
    system->PlayMusic("musik/a.wav", 100, false, true, false);
    RunFrames(8000);
    HSTREAM music = system->GetMusicStream();
    ASSERT_NE(music, nullptr);
    system->SetVideoVolume(100);
    system->PlayVideoSound("musik/b.wav", 60);
    ASSERT_NE(system->GetVideoStream(), nullptr);
    EXPECT_TRUE(system->IsVideoSoundPlaying());
    // The start reckons with the loudness: 100 x 60 / 100 = 60.
    EXPECT_EQ(AIL_stream_volume(system->GetVideoStream()), 60);
    EXPECT_EQ(AIL_stream_status(music), static_cast<int32_t>(kAilStopped));
    EXPECT_EQ(system->PlaySample(1, false, false, -1, 64, false, false), nullptr);
    system->SetVideoVolume(30);
    // A later change of the video volume reaches the stream unscaled: 30, not 30 x 60 / 100 = 18.
    EXPECT_EQ(AIL_stream_volume(system->GetVideoStream()), 30);

    system->EndVideoSound();
    EXPECT_EQ(system->GetVideoStream(), nullptr);
    EXPECT_FALSE(system->IsVideoSoundPlaying());
    EXPECT_EQ(AIL_stream_status(music), static_cast<int32_t>(kAilPlaying));
    // The music resumes from silence and fades up again, whereas the ambience below comes back at
    // the level it had.
    EXPECT_EQ(AIL_stream_volume(music), 0);
    EXPECT_TRUE(system->IsMusicFading());
    RunFrames(8000);
    EXPECT_EQ(AIL_stream_volume(music), 80);

    // The ambience pauses and comes back at its volume; the old music fading out is closed.
    system->PlayAmbience("musik/amb.wav", 0, 100);
    // One second is short enough that the old music is still in its fading slot and the ambience
    // is still rising when the video starts.
    RunFrames(1000);
    HSTREAM ambience = system->GetAmbienceStream();
    ASSERT_NE(system->GetFadingMusicStream(), nullptr);
    const int32_t level = AIL_stream_volume(ambience);
    system->PlayVideoSound("musik/b.wav", 100);
    // Only current streams are paused. Music already on its way out is closed, as there is nothing
    // to bring back.
    EXPECT_EQ(system->GetFadingMusicStream(), nullptr);
    EXPECT_EQ(AIL_stream_status(ambience), static_cast<int32_t>(kAilStopped));
    system->EndVideoSound();
    EXPECT_EQ(AIL_stream_status(ambience), static_cast<int32_t>(kAilPlaying));
    EXPECT_EQ(AIL_stream_volume(ambience), level);

    // Video volume 0: no video sound at all.
    system->SetVideoVolume(0);
    system->PlayVideoSound("musik/b.wav", 100);
    EXPECT_EQ(system->GetVideoStream(), nullptr);
    EXPECT_FALSE(system->IsVideoSoundPlaying());
}

// A running stream takes the new volume times its own loudness, here 50 percent: 127 gives 63 and
// 200 gives 100. A result below 0 is held at 0.
TEST_F(SoundSystemStreams, VolumeChangesFollowTheLoudnessOfTheStream) {
    system->PlayMusic("musik/a.wav", 50, false, true, false);
    RunFrames(8000);
    HSTREAM music = system->GetMusicStream();
    struct Case {
        int32_t volume;
        int32_t expected;
    };
    const Case cases[] = {{127, 63}, {0, 0}, {200, 100}, {-4, 0}, {80, 40}};
    for (const Case& c : cases) {
        system->SetMusicVolume(c.volume);
        // The setting itself is kept as given, even outside the scale; only the stream's volume is
        // limited.
        EXPECT_EQ(system->GetMusicVolume(), c.volume);
        EXPECT_EQ(AIL_stream_volume(music), c.expected) << c.volume;
    }
    // A quiet setting makes quiet music not start at all, unless forced.
    system->StopMusicAndAmbience();
    system->SetMusicVolume(1);
    // 1 x 50 / 100 is cut to 0, so the music would be silent and is not started. Forced, it opens
    // all the same and returns its length.
    EXPECT_EQ(system->PlayMusic("musik/a.wav", 50, false, true, false), 0);
    EXPECT_EQ(system->GetMusicStream(), nullptr);
    EXPECT_EQ(system->PlayMusic("musik/a.wav", 50, false, true, true), 60000);
}

TEST_F(SoundSystemStreams, TheFadeWorkerOwnsTheMusicUntilItHasClosedIt) {
    system->PlayMusic("musik/a.wav", 100, false, true, false);
    RunFrames(8000);
    HSTREAM music = system->GetMusicStream();
    // From here the fade belongs to the worker, and the music stays in its slot until the worker
    // has closed it.
    system->FadeOutMusic();
    ASSERT_TRUE(system->IsFadeWorkerRunning());
    // Even forced music waits for the worker.
    EXPECT_EQ(system->PlayMusic("musik/b.wav", 100, true, true, true), 0);
    // Both ways of starting are refused, the immediate one and the cross-fade, although each is
    // forced.
    EXPECT_EQ(system->PlayMusic("musik/b.wav", 100, false, true, true), 0);
    EXPECT_EQ(system->GetMusicStream(), music);
    // Volume changes and frames meanwhile go through the same lock.
    for (int32_t i = 0; i < 50; ++i) {
        // Neither volume is 0, since turning the music off would end the worker early.
        system->SetMusicVolume(i % 2 ? 127 : 100);
        g_FrameClock.frameTime += 20;
        system->UpdateFades();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(WaitFor([&] { return !system->IsFadeWorkerRunning(); }, 8000));
    EXPECT_EQ(system->GetMusicStream(), nullptr);
    EXPECT_EQ(AIL_stream_status(music), static_cast<int32_t>(kAilFree)); // closed
    // Once the worker is done the slot is free, and even music that is not forced starts again.
    EXPECT_GT(system->PlayMusic("musik/b.wav", 100, false, true, false), 0);
}

TEST_F(SoundSystemStreams, TheFadeWorkerEndsAtOnceWhenItsMusicIsTakenAway) {
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they fit a plain function pointer; the system is passed
        // in as an argument.
        void (*act)(CSoundSystem&);
    };
    const Case cases[] = {
        {"stop", [](CSoundSystem& s) { s.StopMusicAndAmbience(); }},
        {"volume 0", [](CSoundSystem& s) { s.SetMusicVolume(0); }},
        {"release", [](CSoundSystem& s) { s.ReleaseAll(); }},
    };
    for (const Case& c : cases) {
        // A case may leave the system without a driver or, as the second one does, with a volume
        // of 0 at which no music would start. Both are put right before the next round.
        if (!system->GetDriver()) system->Startup();
        system->SetMusicVolume(80);
        system->PlayMusic("musik/a.wav", 100, true, true, false);
        ASSERT_NE(system->GetMusicStream(), nullptr) << c.what;
        system->FadeOutMusic();
        ASSERT_TRUE(system->IsFadeWorkerRunning()) << c.what;
        const auto start = std::chrono::steady_clock::now();
        c.act(*system);
        EXPECT_TRUE(WaitFor([&] { return !system->IsFadeWorkerRunning(); }, 2000)) << c.what;
        // WaitFor begins counting only after the call has returned, so the whole span is measured
        // as well, which also catches a call that itself blocks too long.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.what;
        EXPECT_EQ(system->GetMusicStream(), nullptr) << c.what;
    }
}

TEST_F(SoundSystemStreams, FinishedStreamsAreClosedAndLengthsAreReported) {
    TempDir::Write("musik/short.wav", MakeWav(1000, 1, 100)); // 100 ms
    EXPECT_EQ(system->GetStreamLengthMs("musik/a.wav"), 60000);
    EXPECT_EQ(system->GetStreamLengthMs("musik/missing.wav"), 0);
    EXPECT_EQ(system->GetMusicRemainingMs(), 0);
    // Looping is off here, as looped music would never end by itself.
    system->PlayMusic("musik/short.wav", 100, true, false, false);
    EXPECT_GT(system->GetMusicRemainingMs(), 0);
    ASSERT_TRUE(WaitFor([&] { return !system->IsMusicPlaying(); }, 3000));
    EXPECT_EQ(system->GetMusicStream(), nullptr);

    system->SetVideoVolume(100);
    system->PlayVideoSound("musik/short.wav", 100);
    ASSERT_TRUE(system->IsVideoSoundPlaying());
    ASSERT_TRUE(WaitFor(
        [&] {
            // The end of a video sound has to be looked for, so the check runs before each
            // question whether it still plays.
            system->CheckVideoSoundEnded();
            return !system->IsVideoSoundPlaying();
        },
        3000));
    EXPECT_EQ(system->GetVideoStream(), nullptr);
}

TEST_F(SoundSystemStreams, EveryFileTheDataSetNamesCanBePlayed) {
    namespace fs = std::filesystem;
    const fs::path data = KORVADINE_DATA_DIR;
    // Copying a single file does not create its folder, so the folder is made first.
    fs::create_directories("scripts");
    fs::copy_file(data / "scripts" / "sound.ini", "scripts/sound.ini");
    // The options do not allow overwriting, so a file of the same name already standing in the
    // folder would make the copy throw and fail the test.
    fs::copy(data / "musik", "musik", fs::copy_options::recursive);
    fs::copy(data / "sound", "sound", fs::copy_options::recursive);

    system->LoadMusicSettings();
    ASSERT_FALSE(system->GetBuildingTitles().empty());
    for (const std::string& title : system->GetBuildingTitles())
        EXPECT_GT(system->GetStreamLengthMs(title.c_str()), 0) << title;
    struct Keys {
        const char* section;
        const char* countKey; // null: a fixed number of titles
        int32_t fixed;
    };
    const Keys keys[] = {{"Hauptmenu", nullptr, 2},
                         {"TownMapAtmo", nullptr, 3},
                         {"SeaMap", "Titel", 0},
                         {"SeaMapAtmo", nullptr, 2},
                         {"SeeschlachtAtmo", nullptr, 1}};
    for (const Keys& k : keys) {
        // A section either gives its own number of titles under the count key or is known to have
        // a fixed number.
        const int32_t n =
            k.countKey ? g_IniCache.GetInt(k.section, k.countKey, 0, "scripts/sound.ini") : k.fixed;
        // A count of 0 would let the loop below pass without looking at a single file.
        ASSERT_GT(n, 0) << k.section;
        for (int32_t i = 0; i < n; ++i) {
            char key[16], file[4096];
            // The buffer holds the longest key a non-negative number can give: 5 letters, 10
            // digits and the closing zero make 16.
            std::snprintf(key, sizeof key, "Titel%i", i);
            g_IniCache.GetString(k.section, key, "", file, sizeof file, "scripts/sound.ini");
            EXPECT_GT(system->GetStreamLengthMs(file), 0) << k.section << " " << key;
        }
    }
    // Each region key holds only a count, while the titles are numbered in one run through all
    // regions. Counts of 2 and 3, for example, would stand for Titel0 to Titel4, so the sum tells
    // how many files to check.
    int32_t regionTitles = 0;
    for (int32_t r = 0; r <= 5; ++r) {
        char key[16];
        std::snprintf(key, sizeof key, "Region%i", r);
        regionTitles += g_IniCache.GetInt("Region", key, 0, "scripts/sound.ini");
    }
    for (int32_t i = 0; i < regionTitles; ++i) {
        char key[16], file[4096];
        std::snprintf(key, sizeof key, "Titel%i", i);
        g_IniCache.GetString("Region", key, "", file, sizeof file, "scripts/sound.ini");
        EXPECT_GT(system->GetStreamLengthMs(file), 0) << key;
    }

    // These lists carry the number of the one sample they hold, so the same constant names the
    // list here and the sample below.
    system->LoadSoundList("./scripts/sound.ini", kSampleMenuClick);
    system->LoadSoundList("./scripts/sound.ini", kSampleNeverTwice);
    EXPECT_EQ(system->GetSoundListSize(kSampleMenuClick), 1);
    EXPECT_EQ(system->GetSoundListSize(kSampleNeverTwice), 1);
    EXPECT_NE(system->PlaySample(kSampleMenuClick, false, false, -1, 64, false, false), nullptr);
    EXPECT_NE(system->PlaySample(kSampleNeverTwice, false, false, -1, 64, false, false), nullptr);
}
