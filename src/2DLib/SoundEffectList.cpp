/*
 * Plays short interface sounds through a small pool of voices, reading each sound into memory on
 * first use and dropping old ones when the cache is full. Play picks a finished voice, has Load
 * supply the image and then starts the voice on it. The voices play straight from the cached
 * images, so an image may be freed only when no voice is sounding it; eviction and release both
 * keep to this. Drawables reach the list through a player callback that is registered while the
 * list exists.
 */
#include "SoundEffectList.h"

#include "2DLib/DisplaySetup.h"
#include "2DLib/Drawable.h"
#include "Archiver.h"

#include <algorithm>

static_assert(kSoundEffectCount == kInterfaceSoundCount, "drawables index this table");

namespace {

// The position is the sound index. Images are cached by index, not by name, so the repeated file
// at 2 to 6 can take up to five cache places.
const char* const kSoundFiles[kSoundEffectCount] = {
    "musik\\MenueSounds\\okbottun_menu.WAV",
    "musik\\MenueSounds\\alleButtons.WAV",
    "musik\\SeekarteWaves\\hawk.wav",
    "musik\\SeekarteWaves\\hawk.wav",
    "musik\\SeekarteWaves\\hawk.wav",
    "musik\\SeekarteWaves\\hawk.wav",
    "musik\\SeekarteWaves\\hawk.wav",
    "sound/sound02.wav",
    "sound/sound03.wav",
    "sound/sound04.wav",
    "sound/sound05.wav",
    "sound/sound06.wav",
    "sound/sound07.wav",
    "sound/sound08.wav",
    "sound/sound09.wav",
    "sound/sound10.wav",
    "sound/sound11.wav",
    "sound/sound12.wav",
    "sound/sound13.wav",
    "sound/sound14.wav",
};

// Interface sounds are short; a longer member is taken for damage and not loaded.
constexpr int32_t kMaxSoundFile = 16 << 20;

// Maps a percentage to the library's 0 to 127 scale, rounding down: 50 gives 6350 / 100 = 63, and
// 150 is first cut to 100 and gives 127.
int32_t PercentToVolume(int32_t percent) {
    return std::clamp(percent, 0, 100) * 127 / 100;
}

void PlayInterfaceSound(int32_t index) {
    if (g_pSoundEffectList) g_pSoundEffectList->Play(index);
}

} // namespace

CSoundEffectList::CSoundEffectList() : CNamedObject("CSoundEffectList") {
    Reinitialise();
}

CSoundEffectList::~CSoundEffectList() {
    Release();
}

CString CSoundEffectList::GetClassName() const {
    return CString("CSoundEffectList");
}

// The driver is read only here, so one published later has no effect on an existing list until
// this runs again.
void CSoundEffectList::Reinitialise() {
    Release();
    m_driver = GetInterfaceSoundDriver();
    if (!m_driver) return;
    for (HSAMPLE& voice : m_voices) {
        // A voice that could not be allocated stays null, and every later loop skips it.
        voice = AIL_allocate_sample_handle(m_driver);
        if (voice) AIL_init_sample(voice);
    }
    // Fills the cache exactly, so the first sound loaded from index 10 up already evicts one.
    for (int32_t i = 0; i < kSoundEffectCacheSize; ++i)
        Load(i);
    for (HSAMPLE voice : m_voices)
        if (voice) AIL_set_sample_volume(voice, 127);
}

// Voices are ended before the images are freed because they play from that memory. Clearing the
// driver afterwards makes Play and the volume setters do nothing.
void CSoundEffectList::Release() {
    for (int32_t v = 0; v < kSoundEffectVoices; ++v) {
        if (m_voices[v]) {
            AIL_end_sample(m_voices[v]);
            AIL_release_sample_handle(m_voices[v]);
            m_voices[v] = nullptr;
        }
        m_voiceSound[v] = -1;
    }
    for (void*& image : m_images) {
        AIL_mem_free_lock(image);
        image = nullptr;
    }
    m_loadOrder.clear();
    m_driver = nullptr;
}

void CSoundEffectList::Play(int32_t index) {
    if (!m_driver || index < 0 || index >= kSoundEffectCount) return;
    // Only the first free voice is tried: a sounding voice is never taken over.
    int32_t chosen = -1;
    for (int32_t v = 0; v < kSoundEffectVoices && chosen < 0; ++v)
        if (m_voices[v] && AIL_sample_status(m_voices[v]) == kAilDone) chosen = v;
    // The voice is chosen before loading, so a sound that would be dropped costs no file read and
    // evicts nothing.
    if (chosen < 0 || !Load(index)) return;
    HSAMPLE voice = m_voices[chosen];
    if (AIL_set_sample_file(voice, m_images[index], 1)) {
        // Recording the index is what protects the image from eviction while this voice sounds.
        m_voiceSound[chosen] = index;
        AIL_start_sample(voice);
    } else {
        m_voiceSound[chosen] = -1;
    }
}

void CSoundEffectList::SetVolume(int32_t percent) {
    if (!m_driver) return;
    for (HSAMPLE voice : m_voices)
        if (voice) AIL_set_sample_volume(voice, PercentToVolume(percent));
}

void CSoundEffectList::SetMasterVolume(int32_t percent) {
    if (m_driver) AIL_set_digital_master_volume(m_driver, PercentToVolume(percent));
}

const char* CSoundEffectList::GetName(int32_t index) const {
    return index >= 0 && index < kSoundEffectCount ? kSoundFiles[index] : "";
}

HSAMPLE CSoundEffectList::GetVoice(int32_t voice) const {
    return voice >= 0 && voice < kSoundEffectVoices ? m_voices[voice] : nullptr;
}

bool CSoundEffectList::IsLoaded(int32_t index) const {
    return index >= 0 && index < kSoundEffectCount && m_images[index] != nullptr;
}

// The recorded index outlives the playback, so the voice's status must be checked too. One sound
// may be on several voices at once, hence the search through all of them.
bool CSoundEffectList::IsSounding(int32_t index) const {
    for (int32_t v = 0; v < kSoundEffectVoices; ++v)
        if (m_voices[v] && m_voiceSound[v] == index && AIL_sample_status(m_voices[v]) != kAilDone)
            return true;
    return false;
}

// Walks from the oldest load; playing a sound again does not move it back in the order. With ten
// images held and at most four voices sounding, at least six can be evicted.
void CSoundEffectList::EvictOne() {
    for (auto it = m_loadOrder.begin(); it != m_loadOrder.end(); ++it) {
        const int32_t index = *it;
        if (IsSounding(index)) continue; // its voice still plays from it
        AIL_mem_free_lock(m_images[index]);
        m_images[index] = nullptr;
        m_loadOrder.erase(it);
        return;
    }
}

// Tries the current archive first, then the disk. Both ways yield memory that AIL_mem_free_lock
// gives back.
bool CSoundEffectList::Load(int32_t index) {
    if (index < 0 || index >= kSoundEffectCount) return false;
    if (m_images[index]) return true;
    const char* name = kSoundFiles[index];
    void* image = nullptr;
    if (const uint32_t container = GetCurrentArchive()) {
        if (const uint32_t file = arc_CreateFile(container, name)) {
            const int32_t length = arc_FileLength(file);
            if (length > 0 && length <= kMaxSoundFile) {
                image = AIL_mem_alloc_lock(static_cast<uint32_t>(length));
                // A short read would leave a half sound: the member is taken as missing.
                if (image && arc_Read(file, image, length) != length) {
                    AIL_mem_free_lock(image);
                    image = nullptr;
                }
            }
            arc_ReleaseFile(file);
        }
    }
    // Reached with no image when there is no archive, the member is missing, its length is out of
    // range, or the read came up short.
    if (!image) image = AIL_file_read(name, nullptr);
    // A sound that could not be read takes no place among the loaded ones.
    if (!image) return false;
    // Eviction waits until the new image is in hand, so a failed read costs no cached sound.
    if (static_cast<int32_t>(m_loadOrder.size()) >= kSoundEffectCacheSize) EvictOne();
    m_images[index] = image;
    m_loadOrder.push_back(index);
    return true;
}

void SetInterfaceSoundDriver(HDIGDRIVER driver) {
    g_InterfaceSoundDriver = driver;
}

HDIGDRIVER GetInterfaceSoundDriver() {
    return g_InterfaceSoundDriver;
}

// The driver must be published before the first call, as the constructor takes it. A repeated call
// keeps the list and only registers the player again.
CSoundEffectList* CreateSoundEffectList() {
    if (!g_pSoundEffectList) g_pSoundEffectList = new CSoundEffectList();
    SetInterfaceSoundPlayer(&PlayInterfaceSound);
    return g_pSoundEffectList;
}

void DestroySoundEffectList() {
    // Unregisters the callback only if it is still this one, so a player set by other code stays
    // in place.
    if (GetInterfaceSoundPlayer() == &PlayInterfaceSound) SetInterfaceSoundPlayer(nullptr);
    delete g_pSoundEffectList;
    g_pSoundEffectList = nullptr;
}

void ResetSoundEffectList() {
    DestroySoundEffectList();
    g_InterfaceSoundDriver = nullptr;
}
