#pragma once
// The interface sounds: the hover and press sounds of drawables. A fixed table of 20 sound
// files, at most 10 of them held in memory, played on four voices of the digital output that
// the application's sound system opened and published here.
#include "2DLib/NamedObject.h"
#include "Ail.h"

#include <cstdint>
#include <vector>

inline constexpr int32_t kSoundEffectCount = 20;
inline constexpr int32_t kSoundEffectVoices = 4;
inline constexpr int32_t kSoundEffectCacheSize = 10;

class CSoundEffectList : public CNamedObject {
public:
    // Takes the published driver (see SetInterfaceSoundDriver); without one it stays silent.
    CSoundEffectList();
    ~CSoundEffectList() override;
    CSoundEffectList(const CSoundEffectList&) = delete;
    CSoundEffectList& operator=(const CSoundEffectList&) = delete;

    CString GetClassName() const override;

    // Releases everything, then with a driver: four voices at volume 127 and sounds 0 to 9 loaded.
    void Reinitialise();
    // Ends and gives back the voices, frees every loaded sound.
    void Release();
    // Plays the sound on the first voice that is done; when every voice is busy the sound is
    // dropped, so that playing sounds are never cut off.
    void Play(int32_t index);
    // Percent 0..100 of the full volume, for every voice.
    void SetVolume(int32_t percent);
    // Percent 0..100 of the output's full volume.
    void SetMasterVolume(int32_t percent);
    int32_t GetCount() const { return kSoundEffectCount; }
    // The file of the sound, "" for an index outside the table.
    const char* GetName(int32_t index) const;

    // What is held: the voices, whether a sound is in memory, the indexes loaded, oldest first.
    HSAMPLE GetVoice(int32_t voice) const;
    bool IsLoaded(int32_t index) const;
    const std::vector<int32_t>& GetLoadOrder() const { return m_loadOrder; }

private:
    // Brings the sound into memory; false when neither the archive nor the disk has it.
    bool Load(int32_t index);
    // True while a voice that was given the sound has not finished with it.
    bool IsSounding(int32_t index) const;
    // Frees the oldest loaded sound that no voice is sounding.
    void EvictOne();

    HDIGDRIVER m_driver = nullptr;
    HSAMPLE m_voices[kSoundEffectVoices] = {};
    void* m_images[kSoundEffectCount] = {};
    std::vector<int32_t> m_loadOrder;
    // The sound each voice was last given, -1 for none.
    int32_t m_voiceSound[kSoundEffectVoices] = {-1, -1, -1, -1};
};

// The digital output of the application's sound system, published for the interface sounds;
// null while it has none open.
extern HDIGDRIVER g_InterfaceSoundDriver;
void SetInterfaceSoundDriver(HDIGDRIVER driver);
HDIGDRIVER GetInterfaceSoundDriver();

// The one interface sound list, null until the sound system creates it.
extern CSoundEffectList* g_pSoundEffectList;
// Creates the list when there is none yet and lets the drawables play through it.
CSoundEffectList* CreateSoundEffectList();
// Destroys the list; drawables then play nothing.
void DestroySoundEffectList();
// Back to the start: no list, no published driver.
void ResetSoundEffectList();
