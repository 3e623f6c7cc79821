#pragma once
// The program's one owner of sound output: music, ambience, building titles and tutorial
// speech, the sound track of event videos, and the short samples named by sound lists. Music
// and ambience each work as a pair of streams so that a new sound fades in while the old one
// fades out. Without an output device every operation does nothing and the game runs silent.
//
// Game thread only, except the music fade-out worker: it and the game thread share the music
// stream, the music volume and the worker's state, all of which are guarded by m_musicLock.
#include "Ail.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

inline constexpr int32_t kSoundSampleHandles = 20;
inline constexpr int32_t kSoundSampleCacheSize = 20;
inline constexpr int32_t kSoundStreamBuffer = 256000;
inline constexpr int32_t kSoundMaxVolume = 127;
// Sample ids the program treats specially.
inline constexpr int32_t kSampleMenuClick = 8000;
inline constexpr int32_t kSampleNeverTwice = 6000;
inline constexpr int32_t kSampleAskable = 7100;
// A list naming more samples than this is refused as a bad file.
inline constexpr int32_t kSoundListMaxCount = 4096;
// A full fade takes about this long whatever the target volume.
inline constexpr uint32_t kSoundFadeMs = 5000;

// One entry of the sample table.
struct SoundSampleEntry {
    int32_t id = 0;
    std::string file;
    int32_t size = 0; // 0 when the file is not in the data
    uint16_t loudness = 100;
};

// One loaded sound list.
struct SoundListRecord {
    int32_t listId = 0;
    int32_t count = 0;
};

// One place of the sample-data cache; id 0 and no buffer when empty.
struct SoundCacheEntry {
    int32_t id = 0;
    void* buffer = nullptr;
};

class CSoundSystem {
public:
    CSoundSystem();
    // Stops the fade worker and releases whatever is still open.
    ~CSoundSystem();
    CSoundSystem(const CSoundSystem&) = delete;
    CSoundSystem& operator=(const CSoundSystem&) = delete;

    // ---- Life cycle ----
    // Building titles and the in-building music level from "scripts/sound.ini".
    void LoadMusicSettings();
    // Opens the output (trying lesser formats), the sample handles and the low-pass filter.
    void Startup();
    // ReleaseAll, then the library shuts down.
    void Shutdown();
    void ReleaseAll();

    // ---- Streams ----
    // Returns the new music's length in ms when it was started with a fade, else 0.
    int32_t PlayMusic(const char* file, uint8_t loudness, bool immediate, bool loop, bool force);
    // Starts the worker that fades the music out over about five seconds and closes it.
    void FadeOutMusic();
    // Returns the ms left from startMs to the end of the file, 0 when nothing was started.
    int32_t PlayAmbience(const char* file, int32_t startMs, uint8_t loudness);
    void StopMusicAndAmbience();
    // Index -1: play `file` instead of a building title.
    void PlayInteriorStream(int16_t index, const char* file, bool tutorialOnly);
    void StopInteriorStream();
    void SetInteriorMode(bool entering, int16_t titleIndex);
    void PlayVideoSound(const char* file, int32_t loudness);
    void EndVideoSound();
    void CheckVideoSoundEnded();
    // Once per frame: advances the fades by the frame clock.
    void UpdateFades();
    void CloseFinishedStreams();
    bool IsMusicPlaying();
    // -1 without output, 0 without music, else length minus position.
    int32_t GetMusicRemainingMs();
    // 0 when the file cannot be opened as a stream.
    int32_t GetStreamLengthMs(const char* file);

    // ---- Volumes (0 to 127) ----
    void SetMusicVolume(int32_t volume);
    void SetSoundVolume(int32_t volume);
    void SetVideoVolume(int32_t volume);

    // ---- Samples and sound lists ----
    // Appends the samples of section "SoundList<id>" of the ini file to the sample table.
    void LoadSoundList(const char* iniFile, int32_t listId);
    int32_t GetSoundListSize(int32_t listId) const;
    // Volume -1 = 127; pan 0 (left) .. 127 (right). Returns the handle used, or null.
    HSAMPLE PlaySample(int32_t id, bool filtered, bool hold, int32_t volume, int16_t pan, bool deferredStart,
                       bool force);
    void SetSampleVolume(HSAMPLE handle, int32_t volume);
    void SetSamplePan(HSAMPLE handle, int16_t pan);
    void ForgetSample(HSAMPLE handle);
    // Stops the handle's sample when it still plays, ends it and forgets it.
    void StopSample(HSAMPLE handle);
    void StopAllSamples();
    int32_t CountPlayingSamples();
    bool IsSample7100Playing();

    // ---- Settings others make ----
    void SetSpeakersSwapped(bool swapped) { m_speakersSwapped = swapped ? 1 : 0; }
    void SetTutorialSpeechMode(bool on) { m_tutorialSpeechMode = on ? 1 : 0; }

    // ---- State, for the screens that show it and for tests ----
    HDIGDRIVER GetDriver() const { return m_driver; }
    HPROVIDER GetFilter() const { return m_filter; }
    HSTREAM GetAmbienceStream() const { return m_ambience; }
    HSTREAM GetFadingAmbienceStream() const { return m_fadingAmbience; }
    HSTREAM GetMusicStream();
    HSTREAM GetFadingMusicStream() const { return m_fadingMusic; }
    HSTREAM GetInteriorStream() const { return m_interior; }
    HSTREAM GetVideoStream() const { return m_video; }
    int32_t GetMusicVolume();
    int32_t GetSoundVolume() const { return m_soundVolume; }
    int32_t GetVideoVolume() const { return m_videoVolume; }
    uint8_t GetInBuildingMusicLevel() const { return m_inBuildingMusicLevel; }
    bool IsInteriorMode() const { return m_interiorMode != 0; }
    bool IsInteriorLocked() const { return m_interiorLock != 0; }
    bool IsAmbienceFading() const { return m_ambienceFading != 0; }
    bool IsMusicFading() const { return m_musicFading != 0; }
    bool OldMusicFadesOutFully() const { return m_oldMusicFadesOutFully != 0; }
    bool IsVideoSoundPlaying() const { return m_videoSoundPlaying != 0; }
    bool IsFadeWorkerRunning();
    const std::vector<std::string>& GetBuildingTitles() const { return m_buildingTitles; }
    HSAMPLE GetSampleHandle(int32_t i) const;
    const std::vector<SoundSampleEntry>& GetSampleTable() const { return m_sampleTable; }
    const std::vector<SoundListRecord>& GetSoundLists() const { return m_soundLists; }
    const SoundCacheEntry& GetCacheEntry(int32_t i) const { return m_cache[i]; }
    bool IsSampleHeld(int32_t i) const { return i >= 0 && i < kSoundSampleHandles && m_sampleHold[i] != 0; }
    bool IsSampleFiltered(int32_t i) const {
        return i >= 0 && i < kSoundSampleHandles && m_sampleFilter[i] != 0;
    }

private:
    // Fade helpers; the caller holds m_musicLock where the music is touched.
    void BeginMusicFadeOut(bool fadeOutFully);
    void BeginAmbienceFadeOut();
    void BeginMusicFadeIn();
    void UpdateAmbienceFades(uint32_t now);
    void UpdateMusicFades(uint32_t now);
    // Puts the low-pass filter on the stream's sample, or takes it off.
    void FilterStream(HSTREAM stream, bool on);
    void FilterSample(HSAMPLE sample, bool on);
    // Pauses and closes the stream and empties the slot.
    static void CloseStream(HSTREAM& stream);
    // Asks the worker to stop and waits for it; call without holding m_musicLock.
    void StopFadeWorker();
    static void FadeOutMusicThread(CSoundSystem* system);
    int32_t HandleIndex(HSAMPLE handle) const;
    const SoundSampleEntry* FindSample(int32_t id) const;
    bool IsSamplePlayingOrHeld(int32_t id) const;
    int32_t OutputPan(int32_t pan) const;
    uint32_t FadeNow() const;

    // Streams.
    HSTREAM m_ambience = nullptr;
    HSTREAM m_fadingAmbience = nullptr;
    HSTREAM m_music = nullptr; // shared with the fade worker
    HSTREAM m_fadingMusic = nullptr;
    HSTREAM m_interior = nullptr;
    HSTREAM m_video = nullptr;
    HDIGDRIVER m_driver = nullptr;
    HPROVIDER m_filter = 0;
    std::vector<std::string> m_buildingTitles;
    // The fade worker: running while m_fadeWorkerRunning is set; m_fadeStop asks it to end.
    std::thread m_fadeThread;
    bool m_fadeWorkerRunning = false;
    bool m_fadeStop = false;
    int32_t m_musicVolume = 80; // shared with the fade worker
    int32_t m_soundVolume = 80;
    int32_t m_videoVolume = 80;
    uint8_t m_inBuildingMusicLevel = 3;
    uint8_t m_interiorMode = 0;
    uint8_t m_ambienceFading = 0;
    uint8_t m_musicFading = 0;
    uint32_t m_ambienceFadeInTime = 0;
    uint32_t m_ambienceFadeOutTime = 0;
    uint32_t m_musicFadeInTime = 0;
    uint32_t m_musicFadeOutTime = 0;
    uint8_t m_ambienceLoudness = 100;
    uint8_t m_fadingAmbienceLoudness = 100;
    uint8_t m_musicLoudness = 100;
    uint8_t m_fadingMusicLoudness = 100;
    uint8_t m_oldMusicFadesOutFully = 1;
    uint8_t m_speakersSwapped = 0;
    uint8_t m_tutorialSpeechMode = 0;
    uint8_t m_videoSoundPlaying = 0;
    uint8_t m_interiorLock = 0;
    // Recursive: public operations lock it and may call each other.
    std::recursive_mutex m_musicLock;

    // Samples.
    HSAMPLE m_samples[kSoundSampleHandles] = {};
    std::vector<SoundSampleEntry> m_sampleTable;
    std::vector<SoundListRecord> m_soundLists;
    SoundCacheEntry m_cache[kSoundSampleCacheSize] = {};
    int32_t m_sampleIds[kSoundSampleHandles] = {};
    uint8_t m_sampleHold[kSoundSampleHandles] = {};
    uint8_t m_sampleFilter[kSoundSampleHandles] = {};
    int16_t m_playingCount = 0;
};

// The one sound system, created by the session loop after start-up; null before and after.
extern CSoundSystem* g_pSoundSystem;
// Shuts the sound system down and deletes it.
void ResetSoundSystem();
