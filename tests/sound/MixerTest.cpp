// Volume and pan arithmetic and the mixing of one voice, without a device.
#include "Mixer.h"
#include "sound/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Every frame holds the same values, so expected output can be read off directly whatever the
// position. With one channel, `right` is not used.
std::unique_ptr<snd::MemorySource> Constant(int32_t rate, int32_t channels, int64_t frames, int16_t left,
                                            int16_t right) {
    snd::PcmData pcm;
    pcm.rate = rate;
    pcm.channels = channels;
    for (int64_t i = 0; i < frames; ++i) {
        pcm.samples.push_back(left);
        if (channels == 2) pcm.samples.push_back(right);
    }
    return std::make_unique<snd::MemorySource>(std::move(pcm));
}

// Mixes the voice for `frames` output frames at 22050 Hz and returns the accumulator.
std::vector<float> MixOnce(AilSample& voice, int32_t frames, int32_t master = 127) {
    // Two floats for each frame, left then right, so frame n is at 2n and 2n + 1. They start at
    // zero because the voice is mixed into what is there.
    std::vector<float> accum(static_cast<size_t>(frames) * 2, 0.0f);
    voice.Mix(accum.data(), frames, 22050, master);
    return accum;
}

} // namespace

TEST(SoundMixer, PanSendsTheSoundToTheRightSide) {
    struct Case {
        int32_t pan;
        float left, right;
    };
    // 64 is the centre, with both sides full. Below it the right side falls as pan / 64, so 32
    // gives 0.5; above it the left falls as (127 - pan) / 63, so 96 gives 31 / 63. Pans out of
    // range act as the nearest end.
    const Case cases[] = {{0, 1.0f, 0.0f},   {32, 1.0f, 0.5f},  {64, 1.0f, 1.0f},      {127, 0.0f, 1.0f},
                          {-40, 1.0f, 0.0f}, {500, 0.0f, 1.0f}, {96, 31.0f / 63, 1.0f}};
    for (const Case& c : cases) {
        float l, r;
        snd::PanGains(c.pan, l, r);
        EXPECT_FLOAT_EQ(l, c.left) << c.pan;
        EXPECT_FLOAT_EQ(r, c.right) << c.pan;
    }
}

TEST(SoundMixer, VolumeAndMasterScaleBothSides) {
    float l, r;
    snd::VoiceGains(127, 64, 127, l, r);
    EXPECT_FLOAT_EQ(l, 1.0f);
    EXPECT_FLOAT_EQ(r, 1.0f);
    // The gain of a side is volume / 127 times master / 127 times its pan gain: here 63 / 127 on
    // the left and nothing on the right.
    snd::VoiceGains(63, 0, 127, l, r);
    EXPECT_FLOAT_EQ(l, 63.0f / 127);
    EXPECT_FLOAT_EQ(r, 0.0f);
    snd::VoiceGains(127, 64, 0, l, r);
    EXPECT_FLOAT_EQ(l, 0.0f);
    snd::VoiceGains(300, 64, -5, l, r); // out of range values are clamped
    EXPECT_FLOAT_EQ(l, 0.0f);
    snd::VoiceGains(-1, 64, 127, l, r);
    EXPECT_FLOAT_EQ(r, 0.0f);
}

TEST(SoundMixer, AVoiceIsMixedWithItsVolumeAndPanAndEndsWithItsSound) {
    AilSample voice;
    voice.source = Constant(22050, 1, 300, 1000, 0);
    voice.status = kAilPlaying;
    voice.volume = 127;
    voice.pan = 0;
    std::vector<float> out = MixOnce(voice, 100);
    // The output keeps the scale of 16-bit samples and is not brought down to 1.0. Index 198 is
    // the left side of the last frame, 99.
    EXPECT_NEAR(out[0], 1000.0f, 0.5f);
    EXPECT_NEAR(out[1], 0.0f, 0.5f);
    EXPECT_NEAR(out[198], 1000.0f, 0.5f);
    EXPECT_EQ(voice.status, kAilPlaying);
    EXPECT_EQ(voice.Position(), 100);
    // The new volume ramps over the next buffer and holds after it.
    voice.volume = 0;
    out = MixOnce(voice, 100);
    // Index 100 is frame 50, halfway through the ramp, and must already be quieter than the first
    // frame.
    EXPECT_GT(out[0], out[100]);
    out = MixOnce(voice, 50);
    EXPECT_NEAR(out[0], 0.0f, 0.5f);
    // 300 frames in all: the fourth buffer runs out of sound.
    out = MixOnce(voice, 100);
    // 100 + 100 + 50 frames are used up, so only 50 are left for the 100 asked for here.
    EXPECT_EQ(voice.status, kAilDone);
}

TEST(SoundMixer, OtherRatesAreResampledToTheOutput) {
    AilSample voice;
    voice.source = Constant(44100, 2, 2000, 500, -500);
    voice.status = kAilPlaying;
    std::vector<float> out = MixOnce(voice, 400);
    EXPECT_NEAR(out[10], 500.0f, 0.5f);
    EXPECT_NEAR(out[11], -500.0f, 0.5f);
    EXPECT_EQ(voice.Position(), 800); // two source frames per output frame
    // 2000 source frames make 1000 output frames.
    MixOnce(voice, 599);
    // 400 + 599 output frames use 1998 source frames. The two that remain make one more output
    // frame, so the next call, for ten, ends the voice.
    EXPECT_EQ(voice.status, kAilPlaying);
    MixOnce(voice, 10);
    EXPECT_EQ(voice.status, kAilDone);
}

TEST(SoundMixer, LoopsRepeatTheSoundTheirNumberOfTimes) {
    AilSample voice;
    voice.source = Constant(22050, 1, 100, 100, 0);
    voice.status = kAilPlaying;
    voice.loopCount = 3;
    MixOnce(voice, 250);
    EXPECT_EQ(voice.status, kAilPlaying);
    // 250 frames are two whole passes of 100 and half of the third. The 50 still to come are fewer
    // than the 60 asked for next, so the voice ends there.
    EXPECT_EQ(voice.Position(), 50);
    MixOnce(voice, 60);
    EXPECT_EQ(voice.status, kAilDone);

    // A finished voice stands at its end and is done, so the position, the status and the loop
    // count are all set anew before it can play.
    voice.Rewind();
    voice.status = kAilPlaying;
    voice.loopCount = 0; // endless
    // 20,000 frames are 200 passes of the sound, far more than the three of before.
    for (int i = 0; i < 20; ++i)
        MixOnce(voice, 1000);
    EXPECT_EQ(voice.status, kAilPlaying);
}

// Going back to the start of an empty sound brings no frames, so an endless loop must not wait for
// the buffer to fill.
TEST(SoundMixer, AnEmptySoundEndsAtOnceEvenWhenEndless) {
    AilSample voice;
    voice.source = Constant(22050, 1, 0, 0, 0);
    voice.status = kAilPlaying;
    voice.loopCount = 0;
    MixOnce(voice, 10);
    EXPECT_EQ(voice.status, kAilDone);
}

TEST(SoundMixer, TheLowPassFilterTakesTheHighsOut) {
    // A square wave at the Nyquist rate: the filter at 400 Hz leaves little of it.
    snd::PcmData pcm;
    pcm.rate = 22050;
    pcm.channels = 1;
    for (int i = 0; i < 4000; ++i)
        pcm.samples.push_back(i % 2 ? 8000 : -8000);
    AilSample plain, filtered;
    // Both sources are built from the same samples, so the filter is the only difference between
    // the voices.
    plain.source = std::make_unique<snd::MemorySource>(pcm);
    filtered.source = std::make_unique<snd::MemorySource>(pcm);
    plain.status = filtered.status = kAilPlaying;
    filtered.filter = 1;
    filtered.cutoff = 400.0f;
    const std::vector<float> a = MixOnce(plain, 2000);
    const std::vector<float> b = MixOnce(filtered, 2000);
    float peakA = 0, peakB = 0;
    // Index 2000 is frame 1000: the first half is skipped to let the filter settle. The step of 2
    // reads the left side only.
    for (size_t i = 2000; i < a.size(); i += 2) {
        peakA = std::max(peakA, std::fabs(a[i]));
        peakB = std::max(peakB, std::fabs(b[i]));
    }
    EXPECT_GT(peakA, 7000.0f);
    EXPECT_LT(peakB, 1000.0f);
}
