// The library on SDL's dummy driver: samples and streams advance with time and finish.
#include "Ail.h"
#include "sound/SoundTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class SoundOutput : public SoundOutputTest {};
// The folder is a member of the derived fixture, so it is created after the base fixture is
// constructed and removed before the base is destroyed.
class SoundStream : public SoundOutputTest {
protected:
    TempDir dir;
};

} // namespace

TEST(SoundLibrary, NothingOpensBeforeStartUpOrWithAFormatItCannotPlay) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Shut down first, so that the test begins with the library closed whatever ran before it in
    // the same process.
    AIL_shutdown();
    // A junk value that is not null, so the check below proves that a failed open clears the
    // handle.
    HDIGDRIVER driver = reinterpret_cast<HDIGDRIVER>(1);
    AilWaveFormat format;
    EXPECT_NE(AIL_waveOutOpen(&driver, nullptr, -1, &format), 0);
    EXPECT_EQ(driver, nullptr);
    EXPECT_NE(std::string(AIL_last_error()), "");
    ASSERT_EQ(AIL_startup(), 1);
    // The unary plus turns each lambda into a plain function pointer. Every lambda has a type of
    // its own, and the braced list needs a single one.
    for (auto change :
         {+[](AilWaveFormat& f) { f.channels = 0; }, +[](AilWaveFormat& f) { f.channels = 6; },
          +[](AilWaveFormat& f) { f.bitsPerSample = 12; }, +[](AilWaveFormat& f) { f.samplesPerSec = 0; }}) {
        // Each round starts from a fresh default format, so exactly one field is wrong at a time.
        AilWaveFormat bad;
        change(bad);
        EXPECT_NE(AIL_waveOutOpen(&driver, nullptr, -1, &bad), 0);
        EXPECT_EQ(driver, nullptr);
    }
    EXPECT_NE(AIL_waveOutOpen(nullptr, nullptr, -1, &format), 0);
    // Without an output every call is harmless.
    EXPECT_EQ(AIL_allocate_sample_handle(nullptr), nullptr);
    EXPECT_EQ(AIL_open_stream(nullptr, "x.wav", 256000), nullptr);
    EXPECT_EQ(AIL_sample_status(nullptr), kAilFree);
    EXPECT_EQ(AIL_stream_status(nullptr), static_cast<int32_t>(kAilFree));
    AIL_set_sample_volume(nullptr, 10);
    AIL_start_sample(nullptr);
    AIL_set_digital_master_volume(nullptr, 10);
    AIL_shutdown();
}

TEST(SoundLibrary, TheDummyOutputIsReportedAsEmulated) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(AIL_startup(), 1);
    // With 0 the fallback is not allowed. The dummy driver opens all the same, because the
    // environment asks for it by name.
    AIL_set_preference(kAilPrefUseWaveOut, 0);
    HDIGDRIVER driver = nullptr;
    AilWaveFormat format;
    ASSERT_EQ(AIL_waveOutOpen(&driver, nullptr, -1, &format), 0) << AIL_last_error();
    char text[128];
    int32_t rate = 0, bits = 0;
    ASSERT_EQ(AIL_digital_configuration(driver, &rate, &bits, text, sizeof text), 1);
    EXPECT_NE(std::strstr(text, "Emulated"), nullptr) << text;
    EXPECT_GT(rate, 0);
    EXPECT_EQ(bits, 16);
    char tiny[8];
    AIL_digital_configuration(driver, nullptr, nullptr, tiny, sizeof tiny);
    // The text is cut to the buffer: seven characters and the terminator fill the eight bytes.
    EXPECT_EQ(std::strlen(tiny), 7u);
    AIL_waveOutClose(driver);
    // A closed output is recognised as such, and its handle gives 0 instead of a configuration.
    EXPECT_EQ(AIL_digital_configuration(driver, &rate, &bits, text, sizeof text), 0);
    EXPECT_EQ(AIL_get_preference(kAilPrefUseWaveOut), 0);
    // Setting a preference returns the value it had before, here 0; the new 1 is seen by the next
    // read.
    EXPECT_EQ(AIL_set_preference(kAilPrefUseWaveOut, 1), 0);
    EXPECT_EQ(AIL_get_preference(kAilPrefUseWaveOut), 1);
    // An index past the last preference reads as 0.
    EXPECT_EQ(AIL_get_preference(kAilPreferenceCount + 5), 0);
    // Put back to 0, so that a later test in this process does not find the fallback allowed.
    AIL_set_preference(kAilPrefUseWaveOut, 0);
    AIL_shutdown();
}

TEST_F(SoundOutput, ASamplePlaysThenIsDone) {
    HSAMPLE s = AIL_allocate_sample_handle(driver);
    ASSERT_NE(s, nullptr);
    // A new handle is done, not free: free is the answer for a handle that is not in use.
    EXPECT_EQ(AIL_sample_status(s), kAilDone);
    AIL_init_sample(s);
    void* image = LibraryCopy(MakeWav(22050, 1, 2205)); // 100 ms
    ASSERT_EQ(AIL_set_sample_file(s, image, 1), 1);
    // Both start at -1, a value that neither check accepts, so the call must have written both.
    int32_t total = -1, current = -1;
    AIL_sample_ms_position(s, &total, &current);
    EXPECT_EQ(total, 100);
    EXPECT_EQ(current, 0);
    AIL_start_sample(s);
    // The status changes within the start call itself, before any sound needs to have been output.
    EXPECT_EQ(AIL_sample_status(s), kAilPlaying);
    // The end comes with the progress of the output, so the test polls for it instead of counting
    // on an exact 100 ms.
    EXPECT_TRUE(WaitFor([&] { return AIL_sample_status(s) == kAilDone; }));
    // Started again, it plays again from the start.
    AIL_start_sample(s);
    EXPECT_EQ(AIL_sample_status(s), kAilPlaying);
    EXPECT_TRUE(WaitFor([&] { return AIL_sample_status(s) == kAilDone; }));
    AIL_release_sample_handle(s);
    EXPECT_EQ(AIL_sample_status(s), kAilFree); // a released handle is ignored
    AIL_start_sample(s);
    AIL_mem_free_lock(image);
}

TEST_F(SoundOutput, StoppedSamplesWaitAndEndedSamplesAreDone) {
    HSAMPLE s = AIL_allocate_sample_handle(driver);
    void* image = LibraryCopy(MakeWav(22050, 2, 22050 * 5)); // 5 s
    ASSERT_EQ(AIL_set_sample_file(s, image, 1), 1);
    AIL_start_sample(s);
    // Wait until some sound has been played, so that the stop below catches the sample in the
    // middle and not at position 0.
    ASSERT_TRUE(WaitFor([&] {
        int32_t current = 0;
        AIL_sample_ms_position(s, nullptr, &current);
        return current > 0;
    }));
    AIL_stop_sample(s);
    EXPECT_EQ(AIL_sample_status(s), kAilStopped);
    int32_t before = 0, after = 0;
    AIL_sample_ms_position(s, nullptr, &before);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    AIL_sample_ms_position(s, nullptr, &after);
    // Two readings 60 ms apart must agree: a stopped sample keeps its place, and the resume goes
    // on from there.
    EXPECT_EQ(before, after);
    AIL_resume_sample(s);
    EXPECT_EQ(AIL_sample_status(s), kAilPlaying);
    // Jumping to 4990 of 5000 ms leaves 10 ms to play, which spares the test the full five
    // seconds.
    AIL_set_sample_ms_position(s, 4990);
    EXPECT_TRUE(WaitFor([&] { return AIL_sample_status(s) == kAilDone; }));
    AIL_start_sample(s);
    // Ending differs from stopping: the sample is done at once and cannot be resumed, only started
    // again.
    AIL_end_sample(s);
    EXPECT_EQ(AIL_sample_status(s), kAilDone);
    AIL_resume_sample(s); // an ended sample stays done
    EXPECT_EQ(AIL_sample_status(s), kAilDone);
    AIL_mem_free_lock(image);
}

TEST_F(SoundOutput, SampleSettingsAreClampedAndInitRestoresThem) {
    HSAMPLE s = AIL_allocate_sample_handle(driver);
    struct Case {
        int32_t given, kept;
    };
    // Volume and pan share the range 0 to 127. -5 is raised to 0 and 400 lowered to 127, while
    // values inside it, such as 63, are kept.
    for (Case c : {Case{-5, 0}, Case{0, 0}, Case{63, 63}, Case{127, 127}, Case{400, 127}}) {
        AIL_set_sample_volume(s, c.given);
        EXPECT_EQ(AIL_sample_volume(s), c.kept);
        AIL_set_sample_pan(s, c.given);
        EXPECT_EQ(AIL_sample_pan(s), c.kept);
    }
    AIL_set_sample_loop_count(s, 0);
    EXPECT_EQ(AIL_sample_loop_count(s), 0);
    // After the last case volume and pan both stand at 127. Init moves the pan to the centre, 64,
    // and the loop count from 0, endless, back to 1, a single pass; 127 is also the initial
    // volume.
    AIL_init_sample(s);
    EXPECT_EQ(AIL_sample_volume(s), 127);
    EXPECT_EQ(AIL_sample_pan(s), 64);
    EXPECT_EQ(AIL_sample_loop_count(s), 1);
    AIL_set_digital_master_volume(driver, 200);
    EXPECT_EQ(AIL_digital_master_volume(driver), 127);
    AIL_set_digital_master_volume(driver, 50);
    EXPECT_EQ(AIL_digital_master_volume(driver), 50);
}

TEST_F(SoundOutput, ImagesAreReadOnlyWithinTheirBounds) {
    HSAMPLE s = AIL_allocate_sample_handle(driver);
    const std::string wav = MakeWav(22050, 1, 100);
    // Not a block of the library: its length is unknown, so it is not read.
    EXPECT_EQ(AIL_set_sample_file(s, wav.data(), 1), 0);
    EXPECT_EQ(AIL_sample_status(s), kAilDone);
    AIL_start_sample(s); // nothing to play
    EXPECT_EQ(AIL_sample_status(s), kAilDone);
    // A block shorter than the file says: the data chunk runs past it.
    void* cut = LibraryCopy(wav.substr(0, wav.size() - 10));
    EXPECT_EQ(AIL_set_sample_file(s, cut, 1), 0);
    // With its size given, any memory is read within it.
    EXPECT_EQ(AIL_set_named_sample_file(s, "a.wav", wav.data(), static_cast<int32_t>(wav.size()), 0), 1);
    // One byte less than the file needs is enough for it to be refused.
    EXPECT_EQ(AIL_set_named_sample_file(s, "a.wav", wav.data(), static_cast<int32_t>(wav.size()) - 1, 0), 0);
    // A size larger than the library's block is held to the block.
    EXPECT_EQ(AIL_set_named_sample_file(s, "a.wav", cut, static_cast<int32_t>(wav.size()), 0), 0);
    // A size does not make up for a null image.
    EXPECT_EQ(AIL_set_named_sample_file(s, "a.wav", nullptr, 100, 0), 0);
    AIL_mem_free_lock(cut);
}

TEST_F(SoundOutput, ClosingTheOutputEndsItsSamples) {
    HSAMPLE s = AIL_allocate_sample_handle(driver);
    void* image = LibraryCopy(MakeWav(22050, 1, 22050));
    ASSERT_EQ(AIL_set_sample_file(s, image, 1), 1);
    AIL_start_sample(s);
    // The output is closed while the sample still plays. Its handle becomes free without being
    // released, and the closed output hands out no new ones.
    AIL_waveOutClose(driver);
    EXPECT_EQ(AIL_sample_status(s), kAilFree);
    EXPECT_EQ(AIL_allocate_sample_handle(driver), nullptr);
    AIL_mem_free_lock(image);
}

TEST_F(SoundOutput, HandlesRunOutAtTheLimit) {
    int32_t count = 0;
    // The handles are kept, not released, so the 65th request gets null and the count stops at 64.
    // The bound of 1000 ends the loop if no limit were in force.
    while (AIL_allocate_sample_handle(driver) && count < 1000)
        ++count;
    EXPECT_EQ(count, 64);
}

TEST_F(SoundStream, AStreamPlaysFromItsFileAndFinishes) {
    TempDir::Write("Musik/Title.WAV", MakeWav(44100, 2, 4410)); // 100 ms
    EXPECT_EQ(AIL_open_stream(driver, "musik\\missing.wav", 256000), nullptr);
    // It begins like a WAV file but holds no sound, so the open must fail on the contents and not
    // only on a missing file.
    TempDir::Write("Musik/noise.wav", "RIFF----WAVEjunk");
    EXPECT_EQ(AIL_open_stream(driver, "musik\\noise.wav", 256000), nullptr);
    HSTREAM stream = AIL_open_stream(driver, "musik\\title.wav", 256000);
    ASSERT_NE(stream, nullptr) << AIL_last_error();
    // An opened stream is stopped, unlike a new sample, which is done: it has its sound already
    // and waits for the start.
    EXPECT_EQ(AIL_stream_status(stream), static_cast<int32_t>(kAilStopped));
    int32_t total = 0, current = -1;
    AIL_stream_ms_position(stream, &total, &current);
    EXPECT_EQ(total, 100);
    EXPECT_EQ(current, 0);
    AIL_set_stream_volume(stream, 90);
    EXPECT_EQ(AIL_stream_volume(stream), 90);
    AIL_start_stream(stream);
    EXPECT_EQ(AIL_stream_status(stream), static_cast<int32_t>(kAilPlaying));
    EXPECT_TRUE(WaitFor([&] { return AIL_stream_status(stream) == static_cast<int32_t>(kAilDone); }));
    // Started again after it finished: from the start.
    AIL_start_stream(stream);
    EXPECT_EQ(AIL_stream_status(stream), static_cast<int32_t>(kAilPlaying));
    // 1 pauses and 0 continues. A paused stream reports the same status as a stopped one.
    AIL_pause_stream(stream, 1);
    EXPECT_EQ(AIL_stream_status(stream), static_cast<int32_t>(kAilStopped));
    AIL_pause_stream(stream, 0);
    EXPECT_EQ(AIL_stream_status(stream), static_cast<int32_t>(kAilPlaying));
    // Its sample cannot be released from under it.
    HSAMPLE voice = AIL_stream_sample_handle(stream);
    ASSERT_NE(voice, nullptr);
    // The stream owns this sample, so the release is ignored. Closing the stream is what frees it,
    // as the checks after the close show.
    AIL_release_sample_handle(voice);
    EXPECT_NE(AIL_sample_status(voice), kAilFree);
    AIL_close_stream(stream);
    EXPECT_EQ(AIL_stream_status(stream), static_cast<int32_t>(kAilFree));
    EXPECT_EQ(AIL_sample_status(voice), kAilFree);
    AIL_close_stream(stream); // twice: harmless
}

TEST_F(SoundStream, AStreamStartsWhereItWasSetAndLoopsWhenAsked) {
    TempDir::Write("ambience.wav", MakeWav(22050, 1, 22050 * 2)); // 2 s
    HSTREAM stream = AIL_open_stream(driver, "ambience.wav", 256000);
    ASSERT_NE(stream, nullptr);
    // The stream has not been started yet, so the start keeps this position. A stream that has
    // finished goes back to 0 instead.
    AIL_set_stream_ms_position(stream, 1500);
    int32_t current = 0;
    AIL_stream_ms_position(stream, nullptr, &current);
    EXPECT_EQ(current, 1500);
    AIL_start_stream(stream);
    // The loop count is set while the stream plays, with about 500 ms left before the end. It has
    // to take effect before the sound runs out.
    AIL_set_stream_loop_count(stream, 0);
    EXPECT_EQ(AIL_stream_loop_count(stream), 0);
    // Past the end it goes on from the start.
    EXPECT_TRUE(WaitFor([&] {
        // Playing began at 1500 ms, so a position below 1000 can only be reached by passing the
        // end at 2000 and going round.
        int32_t now = 0;
        AIL_stream_ms_position(stream, nullptr, &now);
        return now < 1000;
    }));
    EXPECT_EQ(AIL_stream_status(stream), static_cast<int32_t>(kAilPlaying));
    AIL_close_stream(stream);
}

TEST_F(SoundOutput, TheLowPassFilterIsListedAndPutOnSamples) {
    HPROENUM next = kAilEnumStart;
    HPROVIDER provider = 0;
    const char* name = nullptr;
    ASSERT_EQ(AIL_enumerate_filters(&next, &provider, &name), 1);
    EXPECT_STREQ(name, kAilLowPassName);
    // The first call moved the cursor on, so the second finds the list at its end: there is one
    // filter.
    EXPECT_EQ(AIL_enumerate_filters(&next, &provider, &name), 0);
    EXPECT_EQ(AIL_open_filter(provider, driver), 1);
    // An id that the listing did not give is refused.
    EXPECT_EQ(AIL_open_filter(provider + 7, driver), 0);
    HPROENUM attributes = kAilEnumStart;
    AilAttribute attribute;
    ASSERT_EQ(AIL_enumerate_filter_sample_attributes(provider, &attributes, &attribute), 1);
    EXPECT_STREQ(attribute.name, kAilLowPassCutoff);
    EXPECT_EQ(AIL_enumerate_filter_sample_attributes(provider, &attributes, &attribute), 0);
    HSAMPLE s = AIL_allocate_sample_handle(driver);
    // The call returns the provider that was set before: 0 the first time, and the low-pass filter
    // when 0 takes it off again below.
    EXPECT_EQ(AIL_set_sample_processor(s, kAilFilterStage, provider), 0u);
    const float cutoff = 400.0f;
    // The value is passed by address, so the variable must be a float that lives through the call.
    AIL_set_filter_sample_preference(s, attribute.name, &cutoff);
    EXPECT_EQ(AIL_set_sample_processor(s, kAilFilterStage, 0), provider);
}

// Whatever the machine has, with the fallback allowed an output opens: the real device when
// there is one, else the silent dummy driver, whose samples still finish.
TEST(SoundLibrary, WithTheFallbackAllowedAnOutputAlwaysOpens) {
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    // Copied before the variable is removed, since the pointer from getenv may not stay valid.
    // Afterwards the pointer only tells whether there was a value to restore.
    const std::string saved = previous ? previous : "";
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_EQ(AIL_startup(), 1);
    AilWaveFormat format;
    HDIGDRIVER driver = nullptr;
    AIL_set_preference(kAilPrefUseWaveOut, 0);
    // The first try allows no fallback and fails on a machine without a device. It must then leave
    // a null handle and an error text before the second try is made with the fallback on.
    if (AIL_waveOutOpen(&driver, nullptr, -1, &format) != 0) {
        EXPECT_EQ(driver, nullptr);
        EXPECT_NE(std::string(AIL_last_error()), "");
        AIL_set_preference(kAilPrefUseWaveOut, 1);
        ASSERT_EQ(AIL_waveOutOpen(&driver, nullptr, -1, &format), 0) << AIL_last_error();
        char text[128];
        AIL_digital_configuration(driver, nullptr, nullptr, text, sizeof text);
        EXPECT_NE(std::strstr(text, "Emulated"), nullptr) << text;
    }
    ASSERT_NE(driver, nullptr);
    HSAMPLE s = AIL_allocate_sample_handle(driver);
    void* image = LibraryCopy(MakeWav(22050, 1, 1000));
    ASSERT_EQ(AIL_set_sample_file(s, image, 1), 1);
    // Muted, so that a real device makes no noise during the tests. A silent sample must still run
    // to its end.
    AIL_set_sample_volume(s, 0);
    AIL_start_sample(s);
    EXPECT_TRUE(WaitFor([&] { return AIL_sample_status(s) == kAilDone; }));
    AIL_shutdown();
    AIL_mem_free_lock(image);
    // The preference and the environment belong to the whole process, so both are put back for the
    // tests that follow.
    AIL_set_preference(kAilPrefUseWaveOut, 0);
    if (previous) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
}
