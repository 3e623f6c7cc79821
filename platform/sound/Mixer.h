#pragma once
// Inside the sound library: the outputs, their voices and the mixing. Samples and streams are
// both voices; a stream owns the voice that plays it. One lock guards every voice and output,
// shared by the calls and the devices' mixing callbacks.
#include "Ail.h"
#include "SoundDecode.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace snd {

inline constexpr int32_t kMaxVolume = 127;
inline constexpr int32_t kCentrePan = 64;
inline constexpr int32_t kMaxSamplesPerDriver = 64;
inline constexpr int32_t kChunkFrames = 1024;
inline constexpr float kDefaultCutoff = 400.0f;

int32_t ClampVolume(int32_t v);
// Left and right gains of a pan: the centre leaves both sides at full, towards a side the
// other side fades out linearly (0: left only, 127: right only).
void PanGains(int32_t pan, float& left, float& right);
// The gains a voice is mixed with: volume/127 times the pan gains times master/127.
void VoiceGains(int32_t volume, int32_t pan, int32_t master, float& left, float& right);

} // namespace snd

struct AilSample {
    AilDriver* driver = nullptr;
    bool streamVoice = false; // owned by a stream; not released through the sample calls
    std::unique_ptr<snd::Source> source;
    uint32_t status = kAilDone;
    int32_t volume = snd::kMaxVolume;
    int32_t pan = snd::kCentrePan;
    int32_t loopCount = 1; // 0 = endless
    int32_t loopsDone = 0;
    // Frames read ahead from the source; buf[idx] is the frame being played.
    std::vector<int16_t> buf;
    int32_t bufFrames = 0;
    int32_t idx = 0;
    double frac = 0.0;
    int64_t nextRead = 0; // source frame that the next read starts at
    // Gains used at the end of the last mix, so that changes ramp over one buffer.
    float lastLeft = -1.0f, lastRight = -1.0f;
    HPROVIDER filter = 0;
    float cutoff = snd::kDefaultCutoff;
    float lowState[2] = {0.0f, 0.0f};

    // Back to the first frame of the sound.
    void Rewind();
    bool SeekFrame(int64_t frame);
    // Source frame now playing, within the current pass.
    int64_t Position() const;
    // Mixes `frames` output frames at `rate` into the accumulator (stereo); ends the voice when
    // its sound runs out.
    void Mix(float* accum, int32_t frames, int32_t rate, int32_t master);

private:
    bool Fill(int32_t need);
};

struct AilStream {
    AilSample* voice = nullptr;
    bool started = false;
};

struct AilDriver {
    SDL_AudioDeviceID device = 0;
    int32_t rate = 44100;
    int32_t channels = 2;
    int32_t bits = 16;
    int32_t master = snd::kMaxVolume;
    bool emulated = false;
    std::string description;
    std::vector<std::unique_ptr<AilSample>> samples;
    std::vector<std::unique_ptr<AilStream>> streams;
    std::vector<float> accum;

    static void SDLCALL Callback(void* user, Uint8* stream, int len);
};

namespace snd {

struct Library {
    std::mutex lock;
    bool started = false;
    std::string lastError;
    std::string redist;
    int32_t preferences[kAilPreferenceCount] = {};
    std::vector<std::unique_ptr<AilDriver>> drivers;
    bool ownsSubsystem = false; // SDL_InitSubSystem(SDL_INIT_AUDIO) succeeded
    bool directInit = false;    // SDL_AudioInit called without the subsystem
};
Library& Lib();

// With the lock held: the object when it is a live handle, else null.
AilDriver* FindDriver(HDIGDRIVER driver);
AilSample* FindSample(HSAMPLE sample);
AilStream* FindStream(HSTREAM stream);
void SetError(const std::string& text);

// The bytes from `p` to the end of the library's memory block holding it; false when `p` lies
// in no block of AIL_mem_alloc_lock or AIL_file_read.
bool BlockBound(const void* p, size_t& available);

} // namespace snd
