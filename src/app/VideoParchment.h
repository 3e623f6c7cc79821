#pragma once
// The window in which important moments of a game are shown as a short video with a heading
// and a text (and, at the end of a game, the choice to go on or to quit). Requests that come
// while another parchment is open, or a battle is shown, wait in a queue.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/ParchmentBase.h"

inline constexpr int32_t kVideoWidth = 429;
inline constexpr int32_t kVideoHeight = 432;
inline constexpr int32_t kVideoKinds = 37;
inline constexpr int32_t kVideoNoKind = -1;
inline constexpr int32_t kVideoMaxEntries = 64;
inline constexpr uint8_t kVideoDefaultVolume = 60;

class CVideoParchment : public CParchmentBase {
public:
    struct Request {
        int32_t kind = kVideoNoKind;
        uint16_t first = 0;
        uint16_t second = 0;
        std::string text1;
        std::string text2;
    };

    CVideoParchment() = default;
    ~CVideoParchment() override = default;

    // Section "Video" of the layout file and the sound tracks of "scripts/sound.ini".
    bool Load(const char* file, int32_t number) override;
    // Nothing of the window is saved.
    bool Save(const char*) override { return true; }
    // Other parchments never close it.
    bool CanClose() override { return false; }
    void Clip() override {}
    void Close() override;
    // The video step while the window is shown.
    void Update() override;

    // An event video asked for by the game: it waits until no parchment is open (at most
    // kVideoMaxEntries wait; more are dropped).
    void RequestEventVideo(int32_t kind, uint16_t first, uint16_t second);
    size_t GetQueuedCount() const { return m_queue.size(); }
    bool HasQueued() const { return !m_queue.empty(); }
    // Plays the oldest waiting request once no parchment is open.
    void PlayQueued();

    int32_t GetKind() const { return m_kind; }
    bool IsPlaying() const { return m_playing != 0; }
    bool IsDeferred() const { return m_deferred != 0; }
    int32_t GetEntryCount() const { return static_cast<int32_t>(m_videoNames.size()); }
    const std::string& GetVideoName(int32_t i) const { return m_videoNames[static_cast<size_t>(i)]; }
    const std::string& GetSoundName(int32_t kind) const { return m_soundNames[kind]; }
    uint8_t GetVolume() const { return m_volume; }

private:
    int32_t m_kind = kVideoNoKind;
    uint8_t m_playing = 0;
    uint8_t m_deferred = 0;
    uint8_t m_quitChosen = 0;
    int32_t m_backgroundTexture = 0;
    int32_t m_frameTexture = 0;
    int32_t m_parchmentTexture = 0;
    std::vector<std::string> m_videoNames;
    std::vector<int32_t> m_closingPictures;
    std::string m_soundNames[kVideoKinds];
    uint8_t m_volume = kVideoDefaultVolume;
    std::vector<Request> m_queue;
};

extern CVideoParchment* g_pVideoParchment;
