#pragma once
// The window in which important moments of a game are shown as a short film with its sound
// track, a heading and a text (and, at the end of a game, the choice to go on or to quit).
// Requests that come while another parchment is open, in a network game or while a battle is
// shown wait in a queue; with videos off most moments become a news line instead. The
// Alderman's film plays full screen through the outside player.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/ParchmentBase.h"
#include "2DLib/QuorlenButton.h"
#include "Video.h"

inline constexpr int32_t kVideoWidth = 429;
inline constexpr int32_t kVideoHeight = 432;
inline constexpr int32_t kVideoKinds = 37;
inline constexpr int32_t kVideoFilmKind = 37;
inline constexpr int32_t kVideoNoKind = -1;
inline constexpr int32_t kVideoMaxEntries = 64;
inline constexpr uint8_t kVideoDefaultVolume = 60;
// The picture area: films larger than this are refused and the closing picture shows.
inline constexpr int32_t kVideoPictureWidth = 400;
inline constexpr int32_t kVideoPictureHeight = 260;
inline constexpr int32_t kVideoPictureOffset = 17;
// The picture's size while neither a film nor a closing picture says otherwise.
inline constexpr int32_t kVideoDefaultPictureWidth = 400;
inline constexpr int32_t kVideoDefaultPictureHeight = 250;
// The video window's own textures in "./scripts/animation.ini".
inline constexpr int32_t kVideoTextureOwner = 31300;
// A request queue longer than this drops the newest requests.
inline constexpr size_t kVideoQueueLimit = 32;

// What one request asks for: the kind, the two numbers and the caller's texts.
struct VideoRequest {
    int32_t kind = kVideoNoKind;
    uint16_t first = 0;
    uint16_t second = 0;
    std::string text1;
    std::string text2;
};

// The kind's news line, heading and body, worded from the world as it stands; empty where
// the kind has none (and for kinds outside 0..37).
std::string VideoCaption(const VideoRequest& r);
std::string VideoHeading(const VideoRequest& r);
std::string VideoBody(const VideoRequest& r);
// Where the heading starts below the picture, 0 for the kinds that draw no text.
int32_t VideoHeadingGap(int32_t kind);

class CVideoParchment : public CParchmentBase {
public:
    CVideoParchment();
    ~CVideoParchment() override;

    // Section "Video" of the layout file and the sound tracks of "scripts/sound.ini".
    bool Load(const char* file, int32_t number) override;
    // Nothing of the window is saved.
    bool Save(const char*) override { return true; }
    // Other parchments never close it.
    bool CanClose() override { return false; }
    void Clip() override;
    void Close() override;
    // The film step while the window is shown: the next frame, the buttons.
    void Update() override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;

    // Shows the window over the town view, or marks the request that follows as deferred
    // when a parchment is open, a battle is shown or (without force) the game is networked.
    void Open(bool force);
    // Plays, queues or replaces by a news line.
    void PlayEventVideo(int32_t kind, uint16_t first, uint16_t second, const char* text1 = "",
                        const char* text2 = "");
    // The simulation's request: opens and plays as every requester does.
    void RequestEventVideo(int32_t kind, uint16_t first, uint16_t second, const char* text1 = "",
                           const char* text2 = "");
    // Plays the oldest waiting request once no parchment is open.
    void PlayQueued();
    // Space or Escape: the running film ends as at its last frame; the closing picture stays.
    void SkipVideo();

    size_t GetQueuedCount() const { return m_queue.size(); }
    bool HasQueued() const { return !m_queue.empty(); }
    const VideoRequest& GetQueued(size_t i) const { return m_queue[i]; }
    int32_t GetKind() const { return m_request.kind; }
    const VideoRequest& GetRequest() const { return m_request; }
    bool IsPlaying() const { return m_playing != 0; }
    bool IsDeferred() const { return m_deferred != 0; }
    bool IsShown() const;
    bool QuitChosen() const { return m_quitChosen != 0; }
    int32_t GetEntryCount() const { return static_cast<int32_t>(m_videoNames.size()); }
    const std::string& GetVideoName(int32_t i) const { return m_videoNames[static_cast<size_t>(i)]; }
    const std::string& GetSoundName(int32_t kind) const { return m_soundNames[kind]; }
    uint8_t GetVolume() const { return m_volume; }
    uint32_t GetVideoTexture() const { return m_videoTexture; }
    const MAVQ_Info& GetVideoInfo() const { return m_info; }
    CQuorlenButton& GetCloseButton() { return m_close; }
    CQuorlenButton& GetContinueButton() { return m_continue; }
    CQuorlenButton& GetQuitButton() { return m_quit; }
    // The film's picture area on the screen (the frame's size + 2, or the closing picture's).
    RECT GetPictureRect() const;

    // The longest the game waits for the outside player: the film's length and a margin.
    static uint32_t FilmWaitLimit(const char* film);

private:
    bool StartPicture();
    void StopPicture();
    void PlayFilm();
    void HandOverEndChoice(bool quit);
    void PlaceChoiceButtons();
    void RemoveControls();
    void DrawFrame(int32_t x, int32_t y) const;
    bool IsEndKind() const;

    VideoRequest m_request;
    uint8_t m_playing = 0;
    uint8_t m_deferred = 0;
    uint8_t m_quitChosen = 0;
    uint16_t m_pictureOffset = kVideoPictureOffset;
    MAVQ_Video* m_video = nullptr;
    MAVQ_Info m_info{};
    uint32_t m_videoTexture = 0;
    int32_t m_backgroundTexture = 0;
    int32_t m_frameTexture = 0;
    int32_t m_parchmentTexture = 0;
    bool m_texturesHeld = false;
    std::string m_textureFile;
    std::vector<std::string> m_videoNames;
    std::vector<int32_t> m_closingPictures;
    std::string m_soundNames[kVideoKinds];
    uint8_t m_volume = kVideoDefaultVolume;
    std::vector<VideoRequest> m_queue;
    CQuorlenButton m_close;
    CQuorlenButton m_continue;
    CQuorlenButton m_quit;
    CScreen* m_hub = nullptr;
};

extern CVideoParchment* g_pVideoParchment;
