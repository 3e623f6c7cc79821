// The sample side of the sound system: sound lists, the sample table, the cache of loaded
// sample files and the 20 sample handles.
#include "2DLib/ArchiveFile.h"
#include "2DLib/IniCache.h"
#include "app/SoundSystem.h"
#include "townview/LightningView.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Archive files are opened read-only.
constexpr int32_t kSampleOpenMode = 0x8000;

// Takes 64 bits so that SampleVolume can hand over its product unnarrowed; only the limited result
// is cut to 32 bits.
int32_t Clamp127(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, kSoundMaxVolume));
}

// A decimal id from the start of the text, kept within 32 bits.
int32_t ParseId(const char* text) {
    errno = 0;
    // strtoll skips leading blanks and stops at the first character that is no digit, so "12 15
    // 18" gives 12. Text without a number gives 0.
    const long long v = std::strtoll(text, nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// Loudness of a sample on the output for a requested volume.
int32_t SampleVolume(int32_t loudness, int32_t soundVolume, int32_t requested) {
    // The request is applied to the volume setting first, then the loudness as a percentage, each
    // step rounding down. With a maximum of 127, a setting of 100 and a request of 64 give 50, and
    // a loudness of 80 makes that 40. A loudness above 100 amplifies until the clamp stops it.
    const int64_t scaled = static_cast<int64_t>(soundVolume) * requested / kSoundMaxVolume;
    return Clamp127(static_cast<int64_t>(loudness) * scaled / 100);
}

} // namespace

HSAMPLE CSoundSystem::GetSampleHandle(int32_t i) const {
    return i >= 0 && i < kSoundSampleHandles ? m_samples[i] : nullptr;
}

int32_t CSoundSystem::HandleIndex(HSAMPLE handle) const {
    // A slot without an allocated handle holds null, so a null argument would otherwise match it.
    if (!handle) return -1;
    for (int32_t i = 0; i < kSoundSampleHandles; ++i)
        if (m_samples[i] == handle) return i;
    return -1;
}

// The first entry with the id wins, which matters because LoadSoundList appends without looking
// for duplicates. The pointer leads into m_sampleTable: don't keep it across LoadSoundList or
// ReleaseAll.
const SoundSampleEntry* CSoundSystem::FindSample(int32_t id) const {
    for (const SoundSampleEntry& entry : m_sampleTable)
        if (entry.id == id) return &entry;
    return nullptr;
}

bool CSoundSystem::IsSamplePlayingOrHeld(int32_t id) const {
    for (int32_t i = 0; i < kSoundSampleHandles; ++i) {
        // A slot keeps its id after its sample has ended, so a matching id alone proves nothing;
        // the hold flag or the playing status has to confirm it.
        if (m_sampleIds[i] != id || !m_samples[i]) continue;
        if (m_sampleHold[i] || AIL_sample_status(m_samples[i]) == kAilPlaying) return true;
    }
    return false;
}

int32_t CSoundSystem::OutputPan(int32_t pan) const {
    // Mirrors the position: with a maximum of 127, pan 100 becomes 27. Callers clamp the pan
    // first, which keeps the mirrored value in range too.
    return m_speakersSwapped ? kSoundMaxVolume - pan : pan;
}

void CSoundSystem::LoadSoundList(const char* iniFile, int32_t listId) {
    if (!m_driver || !iniFile) return;
    char section[32];
    std::snprintf(section, sizeof section, "SoundList%i", listId);
    // A missing Count reads as -1 and is refused by the range check below, before a list record is
    // stored.
    const int32_t count = g_IniCache.GetInt(section, "Count", -1, iniFile);
    char files[4096];
    char ids[4096];
    if (!g_IniCache.GetValue(section, "Files", files, sizeof files, iniFile)) return;
    if (!g_IniCache.GetValue(section, "IDs", ids, sizeof ids, iniFile)) return;
    // A count beyond any real list is a broken file: nothing of it is taken.
    if (count < 1 || count > kSoundListMaxCount) return;
    m_soundLists.push_back({listId, count});

    std::vector<int32_t> sampleIds;
    sampleIds.reserve(static_cast<size_t>(count));
    const char* rest = ids;
    // With Count 4 and IDs "10 11 12" this yields 10, 11, 12, 12. The table then gets two entries
    // for 12, of which FindSample returns the first.
    for (int32_t i = 0; i < count; ++i) {
        sampleIds.push_back(ParseId(rest));
        // Past the next blank; with none left the rest is read again, repeating the last id.
        if (const char* blank = std::strchr(rest, ' ')) rest = blank + 1;
    }
    for (int32_t id : sampleIds) {
        char sampleSection[32];
        std::snprintf(sampleSection, sizeof sampleSection, "SAMPLE%i", id);
        char file[4096];
        // The list's "Files" value is itself the ini file that holds the SAMPLE sections; the
        // sound file's path comes from there.
        g_IniCache.GetString(sampleSection, "SampleFile", "", file, sizeof file, files);
        const int32_t loudness = g_IniCache.GetInt(sampleSection, "Loudness", 100, files);
        SoundSampleEntry entry;
        entry.id = id;
        entry.file = file;
        entry.loudness = static_cast<uint16_t>(std::clamp(loudness, 0, 65535));
        CArchiveFile archive;
        // The length is measured once here because PlaySample allocates and reads the whole file
        // by it. The entry joins the table even when the file can't be opened.
        if (file[0] && archive.Open(file, kSampleOpenMode)) {
            entry.size = std::max(archive.GetLength(), 0);
            archive.Close();
        }
        m_sampleTable.push_back(std::move(entry));
    }
}

// Gives the Count of the first record with this id, and 0 for an unknown list or when there is no
// output.
int32_t CSoundSystem::GetSoundListSize(int32_t listId) const {
    if (!m_driver) return 0;
    for (const SoundListRecord& record : m_soundLists)
        if (record.listId == listId) return record.count;
    return 0;
}

// Passes three stages: the checks that may refuse the sound, the cache that brings its file to
// entry 0, and the search for a free handle. Null means that nothing was started, whatever the
// stage.
HSAMPLE CSoundSystem::PlaySample(int32_t id, bool filtered, bool hold, int32_t volume, int16_t pan,
                                 bool deferredStart, bool force) {
    // The fade worker may close m_music at any time, and this method services that stream further
    // down, so it needs the lock.
    std::lock_guard<std::recursive_mutex> guard(m_musicLock);
    if (!m_driver) return nullptr;
    if (!force && m_videoSoundPlaying) return nullptr;
    if (!force && m_interiorLock && !m_tutorialSpeechMode) return nullptr;
    if (volume == -1) volume = kSoundMaxVolume;
    if (id == kSampleNeverTwice) {
        for (int32_t i = 0; i < kSoundSampleHandles; ++i)
            if (m_sampleIds[i] == kSampleNeverTwice && AIL_sample_status(m_samples[i]) == kAilPlaying)
                return nullptr;
    }
    // Counts playing samples only. Slots that are held but silent pass this test and are sorted
    // out by the slot search below.
    if (CountPlayingSamples() >= kSoundSampleHandles) return nullptr;

    // The sample's file: from the cache, else read into a new entry at the front.
    const SoundSampleEntry* entry = FindSample(id);
    int32_t cached = -1;
    for (int32_t i = 0; i < kSoundSampleCacheSize; ++i)
        if (m_cache[i].buffer && m_cache[i].id == id) cached = i;
    if (cached >= 0) {
        // The cache is ordered by last use. The hit is copied out before the shift overwrites it:
        // for a hit at 3, entries 0 to 2 move to 1 to 3 and the copy goes to 0.
        const SoundCacheEntry front = m_cache[cached];
        std::move_backward(m_cache, m_cache + cached, m_cache + cached + 1);
        m_cache[0] = front;
    } else {
        if (!entry || entry->size <= 0) return nullptr;
        void* buffer = AIL_mem_alloc_lock(static_cast<uint32_t>(entry->size));
        if (!buffer) return nullptr;
        CArchiveFile archive;
        int32_t read = 0;
        if (archive.Open(entry->file.c_str(), kSampleOpenMode)) {
            read = archive.Read(buffer, entry->size);
            archive.Close();
        }
        // A short read or a failed open leaves a partly filled buffer, which must not reach the
        // cache.
        if (read != entry->size) {
            AIL_mem_free_lock(buffer);
            return nullptr;
        }
        SoundCacheEntry& oldest = m_cache[kSoundSampleCacheSize - 1];
        // Samples play straight from the cached buffer, so the last entry may be freed only when
        // no slot plays or holds its id. Otherwise the new buffer is given back and the call
        // fails.
        if (oldest.buffer && IsSamplePlayingOrHeld(oldest.id)) {
            AIL_mem_free_lock(buffer);
            return nullptr;
        }
        AIL_mem_free_lock(oldest.buffer);
        std::move_backward(m_cache, m_cache + kSoundSampleCacheSize - 1, m_cache + kSoundSampleCacheSize);
        m_cache[0] = {id, buffer};
    }
    // Tested after the cache step, so a call with volume 0 loads the file ahead of time without
    // taking a handle.
    if (volume == 0) return nullptr;

    int32_t slot = -1;
    for (int32_t i = 0; i < kSoundSampleHandles && slot < 0; ++i)
        if (m_samples[i] && !m_sampleHold[i] && AIL_sample_status(m_samples[i]) != kAilPlaying) slot = i;
    if (slot < 0) return nullptr;
    HSAMPLE handle = m_samples[slot];
    // Returns the handle to the library's defaults, dropping what its last sample had set; the
    // slot's own filter flag is cleared to match.
    AIL_init_sample(handle);
    m_sampleIds[slot] = id;
    m_sampleFilter[slot] = 0;
    const int32_t size = entry ? entry->size : 0;
    const char* name = entry ? entry->file.c_str() : "";
    // A file the library cannot play is a failed start, not a silent success.
    if (!AIL_set_named_sample_file(handle, name, m_cache[0].buffer, size, 0)) return nullptr;
    const int32_t outPan = OutputPan(std::clamp<int32_t>(pan, 0, kSoundMaxVolume));
    if (AIL_sample_pan(handle) != outPan) AIL_set_sample_pan(handle, outPan);
    // A deferred sample has its file and pan but no volume yet, and the caller has to start it.
    // Until then it doesn't count as playing, so without `hold` the next PlaySample may take its
    // slot.
    if (!deferredStart) {
        const int32_t loudness = entry ? entry->loudness : 100;
        AIL_set_sample_volume(handle, SampleVolume(loudness, m_soundVolume, volume));
        AIL_start_sample(handle);
        AIL_service_stream(m_ambience, 0);
        AIL_service_stream(m_music, 0);
    }
    if (filtered) {
        // The wish for the filter is noted in any case, but the filter itself is set only in
        // interior mode.
        m_sampleFilter[slot] = 1;
        if (m_interiorMode) FilterSample(handle, true);
    }
    // A held slot stays reserved after its sample ends, until ForgetSample, StopSample,
    // StopAllSamples or ReleaseAll clears the flag.
    if (hold) m_sampleHold[slot] = 1;
    return handle;
}

// `volume` is the request before setting and loudness are applied, as in PlaySample. The value -1
// has no special meaning here, though, and ends up as 0.
void CSoundSystem::SetSampleVolume(HSAMPLE handle, int32_t volume) {
    const int32_t i = HandleIndex(handle);
    if (!m_driver || i < 0) return;
    const SoundSampleEntry* entry = FindSample(m_sampleIds[i]);
    if (!entry) return;
    const int32_t wanted = SampleVolume(entry->loudness, m_soundVolume, volume);
    if (AIL_sample_volume(handle) != wanted) AIL_set_sample_volume(handle, wanted);
}

void CSoundSystem::SetSamplePan(HSAMPLE handle, int16_t pan) {
    if (!m_driver || HandleIndex(handle) < 0) return;
    const int32_t wanted = OutputPan(std::clamp<int32_t>(pan, 0, kSoundMaxVolume));
    if (AIL_sample_pan(handle) != wanted) AIL_set_sample_pan(handle, wanted);
}

// Doesn't silence anything: it only gives up the reservation, so the slot can be reused once its
// sample has stopped playing.
void CSoundSystem::ForgetSample(HSAMPLE handle) {
    const int32_t i = HandleIndex(handle);
    if (i < 0) return;
    m_sampleHold[i] = 0;
    m_sampleFilter[i] = 0;
}

void CSoundSystem::StopSample(HSAMPLE handle) {
    const int32_t i = HandleIndex(handle);
    if (i < 0) return;
    if (m_driver && AIL_sample_status(handle) == kAilPlaying) {
        AIL_stop_sample(handle);
        AIL_end_sample(handle);
    }
    // Runs for finished samples too; a held one would otherwise keep its slot.
    ForgetSample(handle);
}

void CSoundSystem::StopAllSamples() {
    // The town view's sound slots would keep handles of samples that no longer play.
    if (g_pLightningView) g_pLightningView->ClearSoundSlots();
    if (!m_driver) return;
    for (int32_t i = 0; i < kSoundSampleHandles; ++i) {
        if (m_samples[i] && AIL_sample_status(m_samples[i]) == kAilPlaying) {
            AIL_stop_sample(m_samples[i]);
            AIL_end_sample(m_samples[i]);
        }
        // Holds end here as well, so a handle that a caller has kept may soon carry another
        // sample.
        m_sampleHold[i] = 0;
        m_sampleFilter[i] = 0;
    }
}

int32_t CSoundSystem::CountPlayingSamples() {
    if (!m_driver) return 0;
    int16_t playing = 0;
    for (HSAMPLE sample : m_samples)
        if (sample && AIL_sample_status(sample) == kAilPlaying) ++playing;
    // The count is also stored, so m_playingCount is only as fresh as the last call.
    m_playingCount = playing;
    return playing;
}

bool CSoundSystem::IsSample7100Playing() {
    if (!m_driver) return false;
    for (int32_t i = 0; i < kSoundSampleHandles; ++i)
        if (m_sampleIds[i] == kSampleAskable && AIL_sample_status(m_samples[i]) == kAilPlaying) return true;
    return false;
}
