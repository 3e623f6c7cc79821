// The stream side of the sound system: output, music, ambience, interior and video streams,
// fades and volumes. The samples live in SoundList.cpp.
#include "app/SoundSystem.h"

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/SoundEffectList.h"
#include "Time.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kSoundIni = "scripts/sound.ini";
constexpr float kLowPassCutoff = 400.0f;
// How often the fade worker looks at the clock.
constexpr auto kWorkerPoll = std::chrono::milliseconds(5);

int32_t Clamp127(int32_t v) {
    return std::clamp(v, 0, kSoundMaxVolume);
}

// A pair's volume setting scaled by a stream's loudness.
int32_t Scaled(int32_t volume, int32_t loudness) {
    // Loudness is a percentage: volume 100 at loudness 80 gives 80. The product is formed in 64
    // bits, and a loudness above 100 can't push the result past the maximum.
    return Clamp127(static_cast<int32_t>(static_cast<int64_t>(volume) * loudness / 100));
}

bool IsFinished(HSTREAM stream) {
    // A null stream doesn't count as finished, so callers may pass empty members.
    return stream && AIL_stream_status(stream) == static_cast<int32_t>(kAilDone);
}

// Milliseconds per volume step so that a fade to `target` takes about five seconds.
uint32_t StepLength(int32_t target) {
    // If kSoundFadeMs is 5000, a target of 100 gives 50 ms per step. Callers divide by the result,
    // so a target must not exceed kSoundFadeMs, where the quotient would drop to 0.
    return target > 0 ? kSoundFadeMs / static_cast<uint32_t>(target) : kSoundFadeMs;
}

} // namespace

void ResetSoundSystem() {
    if (!g_pSoundSystem) return;
    // Shutdown runs while the global pointer is still valid; the destructor then finds neither a
    // worker nor a driver left.
    g_pSoundSystem->Shutdown();
    delete g_pSoundSystem;
    g_pSoundSystem = nullptr;
}

CSoundSystem::CSoundSystem() = default;

CSoundSystem::~CSoundSystem() {
    // Needed even without a driver: destroying a std::thread that is still joinable ends the
    // program.
    StopFadeWorker();
    if (m_driver) ReleaseAll();
}

// Fade stamps and UpdateFades share this frame time. The fade worker runs outside the frames and
// reads timeGetTime instead.
uint32_t CSoundSystem::FadeNow() const {
    return g_FrameClock.frameTime;
}

// Takes the member by reference and clears it, so a closed handle can't be used again. For streams
// shared with the fade worker the caller must hold m_musicLock.
void CSoundSystem::CloseStream(HSTREAM& stream) {
    if (!stream) return;
    AIL_pause_stream(stream, 1);
    AIL_close_stream(stream);
    stream = nullptr;
}

// ---- Life cycle ---------------------------------------------------------------------------------

void CSoundSystem::LoadMusicSettings() {
    const int32_t count = g_IniCache.GetInt("Gebaeude", "Titel", 0, kSoundIni);
    m_buildingTitles.clear();
    // A count from the file is bounded before it sizes anything.
    const int32_t titles = std::clamp(count, 0, 1024);
    char key[32];
    char name[4096];
    // A missing title is stored as an empty name, so that position i in the table still belongs to
    // key "Titel" plus i.
    for (int32_t i = 0; i < titles; ++i) {
        std::snprintf(key, sizeof key, "Titel%i", i);
        g_IniCache.GetString("Gebaeude", key, "", name, sizeof name, kSoundIni);
        m_buildingTitles.emplace_back(name);
    }
    int32_t level = g_IniCache.GetInt("Gebaeude", "m_BMusicVolumeInBuildings", 0, kSoundIni);
    level = Clamp127(level);
    // A missing or zero level becomes 2, so music that rests inside a building is never faded to
    // nothing.
    m_inBuildingMusicLevel = static_cast<uint8_t>(level == 0 ? 2 : level);
}

void CSoundSystem::Startup() {
    AIL_set_redist_directory("./win32");
    if (!AIL_startup()) ryn_MessageBox(AIL_last_error());
    AIL_set_preference(kAilPrefUseWaveOut, 0);
    AilWaveFormat format;
    // Plain PCM, starting with the best format: 44.1 kHz, 16 bits, stereo.
    format.formatTag = 1;
    format.channels = 2;
    format.samplesPerSec = 44100;
    format.bitsPerSample = 16;
    // Every pass either succeeds, lowers the format, or raises preference 15 once: bounded.
    for (;;) {
        // Worked out anew on each pass because the rate and sample size may have been lowered. The
        // first pass gives 2 * 16 / 8 = 4 bytes per frame and 176400 bytes per second.
        format.blockAlign = static_cast<uint16_t>(format.channels * format.bitsPerSample / 8);
        format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
        HDIGDRIVER driver = nullptr;
        if (AIL_waveOutOpen(&driver, nullptr, -1, &format) != 0 || !driver) {
            // The first failure only switches the preference. After that the rate is halved:
            // 44100, 22050, 11025. The next half, 5512, fails the 11024 limit, so the same three
            // rates are tried with 8 bits before giving up.
            if (AIL_get_preference(kAilPrefUseWaveOut) == 1) {
                format.samplesPerSec /= 2;
                if (format.samplesPerSec > 11024) continue;
                if (format.bitsPerSample == 16) {
                    format.bitsPerSample = 8;
                    format.samplesPerSec = 44100;
                    continue;
                }
                // m_driver is not set on this way out, and methods such as PlaySample and
                // PlayMusic return at once when it is null.
                return; // no output: the game runs silent
            }
            AIL_set_preference(kAilPrefUseWaveOut, 1);
            continue;
        }
        char text[256] = {};
        AIL_digital_configuration(driver, nullptr, nullptr, text, sizeof text);
        const std::string description = std::string("Device: ") + text;
        if (AIL_get_preference(kAilPrefUseWaveOut) == 1 ||
            description.find("Emulated") == std::string::npos) {
            m_driver = driver;
            break;
        }
        // An emulated device on the first attempt: ask again allowing it.
        AIL_waveOutClose(driver);
        AIL_set_preference(kAilPrefUseWaveOut, 1);
    }
    // Allocated once and reused for all later samples. An entry can be null if the library has
    // none left, hence the null checks where slots are searched.
    for (HSAMPLE& sample : m_samples)
        sample = AIL_allocate_sample_handle(m_driver);
    // The interface sounds share this driver, so ReleaseAll has to detach them before it closes
    // it.
    SetInterfaceSoundDriver(m_driver);
    if (!g_pSoundEffectList) CreateSoundEffectList();
    HPROENUM next = kAilEnumStart;
    HPROVIDER provider = 0;
    const char* name = nullptr;
    // Stays 0 unless the first filter listed is the low-pass and opens; FilterSample then does
    // nothing and sounds play unfiltered.
    m_filter = 0;
    if (AIL_enumerate_filters(&next, &provider, &name) && name && std::strcmp(name, kAilLowPassName) == 0 &&
        AIL_open_filter(provider, m_driver))
        m_filter = provider;
    // The parchments' refusal sound goes through this sample player.
    g_Parchments.services.playSample = [](int32_t sample, int32_t volume, int32_t pan) {
        // The global is looked up at call time rather than captured, so a call made after
        // ResetSoundSystem finds null and does nothing.
        if (g_pSoundSystem)
            g_pSoundSystem->PlaySample(sample, false, false, volume, static_cast<int16_t>(pan), false, false);
    };
}

void CSoundSystem::Shutdown() {
    // The callback goes first, so that no parchment asks for a sample while the handles are being
    // released. The library itself is shut down last, after its handles.
    g_Parchments.services.playSample = nullptr;
    ReleaseAll();
    AIL_shutdown();
}

// Callers must not hold m_musicLock: the worker needs that lock to finish, and StopFadeWorker
// waits for it. A second call finds no driver and merely clears lists and flags again.
void CSoundSystem::ReleaseAll() {
    // The worker must be gone before the music stream it fades is closed.
    StopFadeWorker();
    std::lock_guard<std::recursive_mutex> guard(m_musicLock);
    m_sampleTable.clear();
    m_soundLists.clear();
    if (m_driver) {
        for (int32_t i = 0; i < kSoundSampleHandles; ++i) {
            if (m_samples[i]) {
                AIL_end_sample(m_samples[i]);
                AIL_release_sample_handle(m_samples[i]);
            }
            m_samples[i] = nullptr;
            m_sampleIds[i] = 0;
            m_sampleHold[i] = 0;
            m_sampleFilter[i] = 0;
        }
        // Buffers are freed only after the loop above has ended the samples that play from them.
        for (SoundCacheEntry& entry : m_cache) {
            AIL_mem_free_lock(entry.buffer);
            entry = SoundCacheEntry{};
        }
        CloseStream(m_music);
        CloseStream(m_fadingMusic);
        CloseStream(m_interior);
        CloseStream(m_ambience);
        CloseStream(m_fadingAmbience);
        CloseStream(m_video);
        // Lets the mixing threads finish with what was just closed.
        g_FrameClock.Sleep(1000);
        DestroySoundEffectList();
        SetInterfaceSoundDriver(nullptr);
        AIL_waveOutClose(m_driver);
        m_driver = nullptr;
        m_filter = 0;
    }
    m_buildingTitles.clear();
    m_ambienceFading = 0;
    m_musicFading = 0;
    m_playingCount = 0;
}

// ---- Fade worker --------------------------------------------------------------------------------

void CSoundSystem::FadeOutMusic() {
    // Fades the music to silence on a thread of its own, so it goes on even while UpdateFades
    // isn't called. Nothing happens without music or while such a fade is already running.
    std::lock_guard<std::recursive_mutex> guard(m_musicLock);
    if (!m_driver || !m_music || m_fadeWorkerRunning) return;
    // A worker that has finished has let go of the lock for good: joining it cannot block.
    if (m_fadeThread.joinable()) m_fadeThread.join();
    // Both flags are set under the lock before the thread exists, so PlayMusic and the frame fades
    // leave the stream alone from this moment on.
    m_fadeStop = false;
    m_fadeWorkerRunning = true;
    m_fadeThread = std::thread(&CSoundSystem::FadeOutMusicThread, this);
}

// Derives the volume from the time elapsed since the start, so a late wake-up causes a bigger
// step, not a longer fade. With volume 100 and 50 ms per step, 1000 ms give 20 steps and a volume
// of 80; at 100 steps the stream is closed.
void CSoundSystem::FadeOutMusicThread(CSoundSystem* system) {
    const uint32_t start = timeGetTime();
    int64_t lastSteps = -1;
    for (;;) {
        {
            // Held for one look at the stream only and released before the sleep, so that other
            // threads can use or close the music between steps.
            std::lock_guard<std::recursive_mutex> guard(system->m_musicLock);
            // Someone closed the music meanwhile, or the system is going away.
            if (system->m_fadeStop || !system->m_music) break;
            // Read again on each pass, so a volume changed during the fade alters both its pace
            // and its level.
            const int32_t volume = system->m_musicVolume;
            if (volume <= 0) {
                CloseStream(system->m_music);
                break;
            }
            const int64_t steps = (timeGetTime() - start) / StepLength(volume);
            if (steps >= volume) {
                CloseStream(system->m_music);
                break;
            }
            if (steps != lastSteps) {
                AIL_set_stream_volume(system->m_music, Clamp127(volume - static_cast<int32_t>(steps)));
                lastSteps = steps;
            }
        }
        std::this_thread::sleep_for(kWorkerPoll);
    }
    std::lock_guard<std::recursive_mutex> guard(system->m_musicLock);
    // The last thing the worker does, and under the lock: whoever reads false here may start or
    // fade music again.
    system->m_fadeWorkerRunning = false;
}

void CSoundSystem::StopFadeWorker() {
    {
        // The inner block gives the lock back before the join. The worker needs it to see
        // m_fadeStop and to clear its own flag, so joining with the lock held would never end.
        std::lock_guard<std::recursive_mutex> guard(m_musicLock);
        m_fadeStop = true;
    }
    if (m_fadeThread.joinable()) m_fadeThread.join();
    std::lock_guard<std::recursive_mutex> guard(m_musicLock);
    // Cleared again so that the stop request doesn't carry over.
    m_fadeStop = false;
    m_fadeWorkerRunning = false;
}

bool CSoundSystem::IsFadeWorkerRunning() {
    std::lock_guard<std::recursive_mutex> guard(m_musicLock);
    return m_fadeWorkerRunning;
}

// The handle is only lent: once the lock is released, the worker or another call may close the
// stream.
HSTREAM CSoundSystem::GetMusicStream() {
    std::lock_guard<std::recursive_mutex> guard(m_musicLock);
    return m_music;
}

int32_t CSoundSystem::GetMusicVolume() {
    std::lock_guard<std::recursive_mutex> guard(m_musicLock);
    return m_musicVolume;
}

// ---- Streams ------------------------------------------------------------------------------------

void CSoundSystem::BeginMusicFadeOut(bool fadeOutFully) {
    // There is room for one outgoing track, so an older one still fading is cut off here.
    CloseStream(m_fadingMusic);
    m_fadingMusic = m_music;
    m_music = nullptr;
    // The loudness moves along with the stream, because the pace of the fade-out is worked out
    // from it after m_musicLoudness has been given to the next track.
    m_fadingMusicLoudness = m_musicLoudness;
    // 1 fades to silence and closes the stream; 0 lets it rest at the in-building level, from
    // which SetInteriorMode can bring it back.
    m_oldMusicFadesOutFully = fadeOutFully ? 1 : 0;
    m_musicFading = 1;
    m_musicFadeOutTime = FadeNow();
}

// The ambience counterpart of BeginMusicFadeOut, without a resting level: the outgoing stream
// always fades to silence.
void CSoundSystem::BeginAmbienceFadeOut() {
    CloseStream(m_fadingAmbience);
    m_fadingAmbience = m_ambience;
    m_ambience = nullptr;
    m_fadingAmbienceLoudness = m_ambienceLoudness;
    m_ambienceFading = 1;
    m_ambienceFadeOutTime = FadeNow();
}

// Leaves the volume untouched. The fade rises from whatever the stream has now, so callers that
// want to begin in silence set 0 first.
void CSoundSystem::BeginMusicFadeIn() {
    m_musicFading = 1;
    m_musicFadeInTime = FadeNow();
}

void CSoundSystem::FilterSample(HSAMPLE sample, bool on) {
    if (!m_filter || !sample) return;
    if (!on) {
        // Provider 0 takes the filter off again.
        AIL_set_sample_processor(sample, kAilFilterStage, 0);
        return;
    }
    AIL_set_sample_processor(sample, kAilFilterStage, m_filter);
    HPROENUM next = kAilEnumStart;
    AilAttribute attribute;
    // The filter lists few attributes; the bound keeps a misbehaving enumeration finite.
    for (int32_t guard = 0; guard < 64 && AIL_enumerate_filter_sample_attributes(m_filter, &next, &attribute);
         ++guard) {
        // The cutoff goes to the first attribute of type float, whatever its name.
        if (attribute.type == kAilAttributeFloat && attribute.name) {
            const float cutoff = kLowPassCutoff;
            AIL_set_filter_sample_preference(sample, attribute.name, &cutoff);
            break;
        }
    }
}

void CSoundSystem::FilterStream(HSTREAM stream, bool on) {
    // The library plays a stream through a sample of its own, so the sample filter serves for
    // streams too.
    if (stream) FilterSample(AIL_stream_sample_handle(stream), on);
}

void CSoundSystem::CloseFinishedStreams() {
    std::lock_guard<std::recursive_mutex> guard(m_musicLock);
    // An ended stream keeps its handle until it is closed, and a leftover m_music would make
    // PlayMusic refuse the next track. The video stream isn't listed; CheckVideoSoundEnded deals
    // with it.
    HSTREAM* streams[] = {&m_ambience, &m_fadingAmbience, &m_music, &m_fadingMusic, &m_interior};
    for (HSTREAM* stream : streams)
        if (IsFinished(*stream)) CloseStream(*stream);
}

// Returns the track's length only when it begins with a fade-in. 0 stands for a refusal, a failed
// open and an immediate start alike.
int32_t CSoundSystem::PlayMusic(const char* file, uint8_t loudness, bool immediate, bool loop, bool force) {
    std::lock_guard<std::recursive_mutex> guard(m_musicLock);
    if (!m_driver) return 0;
    // Music that would be inaudible isn't opened at all, unless forced.
    if (!force && Scaled(m_musicVolume, loudness) == 0) return 0;
    if (m_fadeWorkerRunning || m_interiorLock) return 0;
    CloseFinishedStreams();
    if (immediate) {
        // Ends the samples but keeps their hold flags, unlike StopAllSamples.
        for (HSAMPLE sample : m_samples)
            AIL_end_sample(sample);
        if (m_music) BeginMusicFadeOut(true);
        HSTREAM stream = AIL_open_stream(m_driver, file, kSoundStreamBuffer);
        if (stream) {
            m_music = stream;
            m_musicLoudness = loudness;
            AIL_set_stream_volume(m_music, Scaled(m_musicVolume, loudness));
            AIL_start_stream(m_music);
            // A loop count of 0 means endless repetition.
            if (loop) AIL_set_stream_loop_count(m_music, 0);
            CloseStream(m_ambience);
            CloseStream(m_fadingAmbience);
            return 0;
        }
    }
    // Without `immediate` a running track is never displaced. After a failed immediate start
    // m_music is null here, so the open is tried once more, now with a fade-in.
    if (m_music) return 0;
    if (m_ambience) BeginAmbienceFadeOut();
    HSTREAM stream = AIL_open_stream(m_driver, file, kSoundStreamBuffer);
    if (!stream) return 0;
    m_music = stream;
    m_musicLoudness = loudness;
    // Silence has to be set before the start, or the track would be heard at full volume until the
    // first fade step.
    AIL_set_stream_volume(m_music, 0);
    BeginMusicFadeIn();
    AIL_start_stream(m_music);
    if (loop) AIL_set_stream_loop_count(m_music, 0);
    int32_t total = 0;
    AIL_stream_ms_position(m_music, &total, nullptr);
    return total;
}

// Music and ambience take turns: the new ambience fades in while current music fades out, unless
// the worker is already fading it. Returns the time left in the first pass; the stream then loops.
int32_t CSoundSystem::PlayAmbience(const char* file, int32_t startMs, uint8_t loudness) {
    std::lock_guard<std::recursive_mutex> guard(m_musicLock);
    if (!m_driver || m_interiorLock || m_soundVolume == 0) return 0;
    CloseFinishedStreams();
    // Without a current ambience an older one keeps fading out.
    if (m_ambience) BeginAmbienceFadeOut();
    m_ambience = AIL_open_stream(m_driver, file, kSoundStreamBuffer);
    // The music is touched only after the open has succeeded, so a missing file doesn't silence
    // it.
    if (!m_ambience) return 0;
    AIL_set_stream_ms_position(m_ambience, startMs);
    int32_t total = 0;
    AIL_stream_ms_position(m_ambience, &total, nullptr);
    // A length of 60000 and a start at 15000 leave 45000. A negative start counts as 0, and one
    // past the end leaves 0.
    const int32_t left = std::max(total - std::max(startMs, 0), 0);
    if (m_music && !m_fadeWorkerRunning) BeginMusicFadeOut(true);
    m_ambienceLoudness = loudness;
    AIL_set_stream_volume(m_ambience, 0);
    m_ambienceFading = 1;
    m_ambienceFadeInTime = FadeNow();
    AIL_start_stream(m_ambience);
    AIL_set_stream_loop_count(m_ambience, 0);
    // SetInteriorMode filters just the streams that exist when it is called, so one opened indoors
    // needs the filter here.
    if (m_interiorMode) FilterStream(m_ambience, true);
    return left;
}

void CSoundSystem::StopMusicAndAmbience() {
    // Interior and video streams play on. The fade flags may stay set, since the fade steps ignore
    // null streams and the next UpdateFades clears them.
    std::lock_guard<std::recursive_mutex> guard(m_musicLock);
    // A running worker sees the music gone and ends.
    CloseStream(m_music);
    CloseStream(m_ambience);
    CloseStream(m_fadingMusic);
    CloseStream(m_fadingAmbience);
}

void CSoundSystem::PlayInteriorStream(int16_t index, const char* file, bool tutorialOnly) {
    std::lock_guard<std::recursive_mutex> guard(m_musicLock);
    if (!m_driver) return;
    CloseFinishedStreams();
    // A building title doesn't interrupt an interior stream that is still open, whereas a named
    // file, marked by index -1, replaces it.
    if (m_interior && index != -1) return;
    if (index == -1) CloseStream(m_interior);
    if (m_soundVolume == 0) return;
    if (tutorialOnly && !m_tutorialSpeechMode) return;
    const char* name = file;
    if (index != -1) {
        // A title index beyond the table names no file.
        if (index < 0 || static_cast<size_t>(index) >= m_buildingTitles.size()) return;
        name = m_buildingTitles[static_cast<size_t>(index)].c_str();
    }
    m_interior = AIL_open_stream(m_driver, name, kSoundStreamBuffer);
    if (!m_interior) return;
    // Follows the sound volume, not the music volume, even when the stream is a building's title.
    AIL_set_stream_volume(m_interior, Clamp127(m_soundVolume));
    if (m_tutorialSpeechMode) {
        FilterStream(m_ambience, true);
        FilterStream(m_fadingAmbience, true);
    }
    // The music sinks to the in-building level; the worker keeps its own music.
    if (m_music && !m_fadeWorkerRunning) BeginMusicFadeOut(false);
    // Keeps PlayMusic and PlayAmbience out until SetInteriorMode is called for leaving. Set only
    // once the stream is open, so a refused or failed start locks nothing.
    m_interiorLock = 1;
    AIL_start_stream(m_interior);
    // Building titles repeat. Speech plays once, and UpdateFades closes it when it has ended.
    if (!m_tutorialSpeechMode) AIL_set_stream_loop_count(m_interior, 0);
}

// Closes the stream only; m_interiorLock and the lowered music stay as they are until
// SetInteriorMode is called for leaving.
void CSoundSystem::StopInteriorStream() {
    CloseStream(m_interior);
}

void CSoundSystem::SetInteriorMode(bool entering, int16_t titleIndex) {
    std::lock_guard<std::recursive_mutex> guard(m_musicLock);
    if (entering) {
        // This flag governs the filter, while m_interiorLock governs what may start. They can
        // differ: with sound volume 0 no interior stream opens, yet the mode is on.
        m_interiorMode = 1;
        FilterStream(m_ambience, true);
        FilterStream(m_fadingAmbience, true);
        StopAllSamples();
        PlayInteriorStream(titleIndex, nullptr, false);
        return;
    }
    m_interiorMode = 0;
    FilterStream(m_ambience, false);
    FilterStream(m_fadingAmbience, false);
    // Music lowered on entering still sits in m_fadingMusic. Unless a new track has taken over, it
    // becomes the current music again, with its loudness, and rises from its present volume.
    if (!m_music && m_fadingMusic && !m_fadeWorkerRunning) {
        m_music = m_fadingMusic;
        m_fadingMusic = nullptr;
        m_musicLoudness = m_fadingMusicLoudness;
    }
    BeginMusicFadeIn();
    // Tutorial speech may finish after the building has been left.
    if (!m_tutorialSpeechMode) CloseStream(m_interior);
    m_videoSoundPlaying = 0;
    m_interiorLock = 0;
}

void CSoundSystem::PlayVideoSound(const char* file, int32_t loudness) {
    std::lock_guard<std::recursive_mutex> guard(m_musicLock);
    if (!m_driver || m_videoVolume <= 0) return;
    StopAllSamples();
    // Outgoing streams are dropped, while current ones are only paused, so that EndVideoSound can
    // resume them where they stopped.
    CloseStream(m_fadingMusic);
    CloseStream(m_fadingAmbience);
    if (m_music) AIL_pause_stream(m_music, 1);
    if (m_ambience) AIL_pause_stream(m_ambience, 1);
    CloseStream(m_video);
    m_video = AIL_open_stream(m_driver, file, kSoundStreamBuffer);
    if (!m_video) return;
    AIL_set_stream_volume(m_video, Scaled(m_videoVolume, loudness));
    AIL_start_stream(m_video);
    // From here on PlaySample refuses samples that aren't forced, until EndVideoSound or leaving
    // the interior clears the flag.
    m_videoSoundPlaying = 1;
}

void CSoundSystem::EndVideoSound() {
    std::lock_guard<std::recursive_mutex> guard(m_musicLock);
    CloseStream(m_video);
    // Only a stopped stream is resumed, so music that kept running isn't set back to 0. It returns
    // with a fade-in, the ambience at once with the volume it had.
    if (m_music && AIL_stream_status(m_music) == static_cast<int32_t>(kAilStopped)) {
        AIL_set_stream_volume(m_music, 0);
        AIL_pause_stream(m_music, 0);
        BeginMusicFadeIn();
    }
    if (m_ambience && AIL_stream_status(m_ambience) == static_cast<int32_t>(kAilStopped))
        AIL_pause_stream(m_ambience, 0);
    m_videoSoundPlaying = 0;
}

// Has to be called regularly: EndVideoSound, which brings music and ambience back, isn't triggered
// by the stream itself.
void CSoundSystem::CheckVideoSoundEnded() {
    if (IsFinished(m_video)) EndVideoSound();
}

bool CSoundSystem::IsMusicPlaying() {
    std::lock_guard<std::recursive_mutex> guard(m_musicLock);
    // Without this a track that has ended would still count as playing. A paused track does count,
    // an outgoing one doesn't.
    CloseFinishedStreams();
    return m_music != nullptr;
}

// -1 means there is no output, 0 that there is no current music.
int32_t CSoundSystem::GetMusicRemainingMs() {
    std::lock_guard<std::recursive_mutex> guard(m_musicLock);
    if (!m_driver) return -1;
    if (!m_music) return 0;
    int32_t total = 0, current = 0;
    AIL_stream_ms_position(m_music, &total, &current);
    return total - current;
}

int32_t CSoundSystem::GetStreamLengthMs(const char* file) {
    if (!m_driver) return 0;
    // Opened just to read its length: the stream is never started and touches no member.
    HSTREAM stream = AIL_open_stream(m_driver, file, kSoundStreamBuffer);
    if (!stream) return 0;
    int32_t total = 0;
    AIL_stream_ms_position(stream, &total, nullptr);
    AIL_close_stream(stream);
    return total;
}

// ---- Fades --------------------------------------------------------------------------------------

namespace {

// One frame of a fade-in towards `target`; true while it is still under way.
bool FadeInStep(HSTREAM stream, int32_t target, uint32_t& stamp, uint32_t now) {
    if (!stream) return false;
    const int32_t current = AIL_stream_volume(stream);
    // A stream already louder than the target is left alone, not lowered.
    if (current >= target) return false;
    // With 50 ms per step and 120 ms since the stamp this gives 2 steps; the other 20 ms are
    // dropped when the stamp moves. Unsigned subtraction stays right when the clock wraps round.
    const uint32_t steps = (now - stamp) / StepLength(target);
    // The stamp stays put when no step is due, so short frames add up: at 50 ms per step, the
    // third frame of 20 ms brings one step.
    if (steps == 0) return true;
    const int32_t volume = current + static_cast<int32_t>(std::min<uint32_t>(steps, 255));
    if (volume >= target) {
        AIL_set_stream_volume(stream, Clamp127(target));
        return false;
    }
    AIL_set_stream_volume(stream, volume);
    stamp = now;
    return true;
}

// One frame of a fade-out; the stream is closed at 0, or rests at `restLevel` when that is
// not -1. True while it is still under way.
bool FadeOutStep(HSTREAM& stream, int32_t target, int32_t restLevel, uint32_t& stamp, uint32_t now) {
    if (!stream) return false;
    const int32_t current = AIL_stream_volume(stream);
    // True once the stream has reached its resting level: it stays open and plays on quietly, but
    // no longer counts as fading.
    if (restLevel >= 0 && current <= restLevel) return false;
    // `target` only sets the pace here: it is the stream's full volume, from which about five
    // seconds lead down to silence.
    const uint32_t steps = (now - stamp) / StepLength(target);
    if (steps == 0) return true;
    const int32_t volume = current - static_cast<int32_t>(std::min<uint32_t>(steps, 255));
    if (restLevel >= 0 && volume <= restLevel) {
        AIL_set_stream_volume(stream, restLevel);
        return false;
    }
    if (volume < 1) {
        AIL_pause_stream(stream, 1);
        AIL_close_stream(stream);
        // The reference clears the caller's member as well, so the closed handle isn't used again.
        stream = nullptr;
        return false;
    }
    AIL_set_stream_volume(stream, volume);
    stamp = now;
    return true;
}

} // namespace

void CSoundSystem::UpdateAmbienceFades(uint32_t now) {
    if (!m_ambienceFading) return;
    const bool in =
        FadeInStep(m_ambience, std::min(m_ambienceLoudness * m_soundVolume / 100, kSoundMaxVolume),
                   m_ambienceFadeInTime, now);
    const bool out = FadeOutStep(m_fadingAmbience,
                                 std::min(m_fadingAmbienceLoudness * m_soundVolume / 100, kSoundMaxVolume),
                                 -1, m_ambienceFadeOutTime, now);
    // Both steps were run before this test, so a fade-in under way doesn't hold up the fade-out.
    // The flag drops once neither has work left.
    m_ambienceFading = in || out ? 1 : 0;
}

void CSoundSystem::UpdateMusicFades(uint32_t now) {
    if (!m_musicFading) return;
    // While the worker fades the music out, the music stream is its own.
    const bool in = !m_fadeWorkerRunning &&
                    FadeInStep(m_music, std::min(m_musicLoudness * m_musicVolume / 100, kSoundMaxVolume),
                               m_musicFadeInTime, now);
    // The resting level applies only to music lowered for an interior; -1 lets the stream fade out
    // and close.
    const int32_t rest = m_oldMusicFadesOutFully ? -1 : m_inBuildingMusicLevel;
    const bool out =
        FadeOutStep(m_fadingMusic, std::min(m_fadingMusicLoudness * m_musicVolume / 100, kSoundMaxVolume),
                    rest, m_musicFadeOutTime, now);
    m_musicFading = in || out ? 1 : 0;
}

// Moves the frame-driven fades forward, so it has to run regularly. One time value serves both
// pairs, which keeps crossfading streams in step.
void CSoundSystem::UpdateFades() {
    std::lock_guard<std::recursive_mutex> guard(m_musicLock);
    if (!m_driver) return;
    const uint32_t now = FadeNow();
    UpdateAmbienceFades(now);
    UpdateMusicFades(now);
    if (m_tutorialSpeechMode && IsFinished(m_interior)) CloseStream(m_interior);
}

// ---- Volumes ------------------------------------------------------------------------------------

void CSoundSystem::SetMusicVolume(int32_t volume) {
    std::lock_guard<std::recursive_mutex> guard(m_musicLock);
    if (!m_driver || volume == m_musicVolume) return;
    // Inside a building the lowered track sits in m_fadingMusic, so it takes the change when there
    // is no current music.
    HSTREAM stream = m_music ? m_music : m_fadingMusic;
    const int32_t loudness = m_music ? m_musicLoudness : m_fadingMusicLoudness;
    if (stream) {
        const int32_t wanted = Scaled(volume, loudness);
        if (AIL_stream_volume(stream) != wanted) AIL_set_stream_volume(stream, wanted);
    }
    // Stored even when no stream is open; the next PlayMusic and the fade targets read it.
    m_musicVolume = volume;
}

void CSoundSystem::SetSoundVolume(int32_t volume) {
    std::lock_guard<std::recursive_mutex> guard(m_musicLock);
    if (!m_driver) return;
    for (int32_t i = 0; i < kSoundSampleHandles; ++i) {
        const SoundSampleEntry* entry = FindSample(m_sampleIds[i]);
        if (!m_samples[i] || !entry) continue;
        const int32_t current = AIL_sample_volume(m_samples[i]);
        int32_t wanted;
        // The volume requested for a sample isn't stored, so its share is taken from the present
        // level: at setting 100 a sample at 40 goes to 20 when the setting drops to 50. If either
        // value is 0 the ratio is lost, and loudness alone decides.
        if (current != 0 && m_soundVolume != 0)
            wanted = static_cast<int32_t>(static_cast<int64_t>(volume) * current / m_soundVolume);
        else
            wanted = static_cast<int32_t>(static_cast<int64_t>(volume) * entry->loudness / 100);
        wanted = Clamp127(wanted);
        if (wanted != current) AIL_set_sample_volume(m_samples[i], wanted);
    }
    HSTREAM stream = m_ambience ? m_ambience : m_fadingAmbience;
    const int32_t loudness = m_ambience ? m_ambienceLoudness : m_fadingAmbienceLoudness;
    if (stream) {
        const int32_t wanted = Scaled(volume, loudness);
        if (AIL_stream_volume(stream) != wanted) AIL_set_stream_volume(stream, wanted);
    }
    // Must follow the loop, which divides by the old setting.
    m_soundVolume = volume;
    // The effect list is given a percentage: with a maximum of 127, a volume of 64 becomes 50.
    if (g_pSoundEffectList) g_pSoundEffectList->SetVolume(volume * 100 / kSoundMaxVolume);
}

void CSoundSystem::SetVideoVolume(int32_t volume) {
    std::lock_guard<std::recursive_mutex> guard(m_musicLock);
    if (!m_driver) return;
    // Kept even when no video is running, because PlayVideoSound reads it at the start and opens
    // nothing for 0 or less.
    m_videoVolume = volume;
    if (m_video && AIL_stream_volume(m_video) != Clamp127(volume))
        AIL_set_stream_volume(m_video, Clamp127(volume));
}
