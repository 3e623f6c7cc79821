#pragma once
// The video library the video parchment calls: it opens one of the game's films, reports its
// frame size and writes each new frame, when its time has come, into a texture of the graphics
// library.
//
// A film file is our own small container around a Theora stream:
//   "KVF1", then little-endian u32 values: version (1), picture width, picture height, frame
//   rate numerator, frame rate denominator, frame count, packet count; then each packet as a
//   u32 length and its bytes. The first three packets are the Theora headers, every later one
//   is one frame. The sound track is a file of its own, played by the sound system.
#include <cstdint>
#include <string>
#include <vector>

// What MAVQ_GetVideoInfos fills in. The game reads the frame width at byte 4 and the height
// at byte 8; the rest is ours.
struct MAVQ_Info {
    uint32_t size;
    int32_t width;
    int32_t height;
    int32_t frameCount;
    int32_t fpsNumerator;
    int32_t fpsDenominator;
    int32_t durationMs;
};
static_assert(sizeof(MAVQ_Info) == 28);

// Where decoded frames go: the caller's graphics library locks a texture and gives its pixels
// (ARGB32 rows, `pitch` bytes apart) and unlocks it again.
struct MAVQ_TextureAccess {
    bool (*lock)(uint32_t texture, uint32_t** pixels, int32_t* width, int32_t* height,
                 int32_t* pitch) = nullptr;
    void (*unlock)(uint32_t texture) = nullptr;
};

inline constexpr int32_t MAVQ_NEW_FRAME = 0;
inline constexpr int32_t MAVQ_NO_CHANGE = 1;
inline constexpr int32_t MAVQ_ENDED = 100;
inline constexpr int32_t MAVQ_ERROR = -1;

// Films larger than this are refused whatever the caller's picture area.
inline constexpr int32_t MAVQ_MAX_SIDE = 1024;
inline constexpr int32_t MAVQ_MAX_FRAMES = 100000;

struct MAVQ_Video;

// Once per program; the instance is not used. Returns 1.
int32_t MAVQ_Init(void* instance);
// The texture writer and the millisecond clock that paces the films (null: the system's).
void MAVQ_SetTextureAccess(const MAVQ_TextureAccess& access);
void MAVQ_SetClock(uint32_t (*now)());
// Opens a film (a game path, found whatever its case); null when the file is missing, not a
// film or damaged in its headers. The two numbers are not used.
MAVQ_Video* MAVQ_InitVideo(const char* file, int32_t flags, int32_t bufferMs);
// 0 on success.
int32_t MAVQ_GetVideoInfos(MAVQ_Video* video, MAVQ_Info* info);
// Starts the clock of the film at its first frame; 0 on success.
int32_t MAVQ_StartVideo(MAVQ_Video* video, int32_t from, int32_t flags);
// MAVQ_NEW_FRAME when the next frame was due and is now in the texture, MAVQ_ENDED once the
// last frame's time is over, MAVQ_NO_CHANGE while the shown frame stays, MAVQ_ERROR on a
// broken frame or texture (the film counts as ended from then on).
int32_t MAVQ_RenderVideoFrame(MAVQ_Video* video, uint32_t texture);
void MAVQ_CloseVideo(MAVQ_Video* video);

// Without a clock or texture: decodes the next frame into `pixels` (ARGB32, the film's size,
// `pitch` bytes a row). False after the last frame or on a damaged one.
bool MAVQ_DecodeNextFrame(MAVQ_Video* video, uint32_t* pixels, int32_t pitch);

// The writer's side, used by the film tool: collects Theora packets and writes the container.
struct MAVQ_FilmFile {
    int32_t width = 0;
    int32_t height = 0;
    int32_t fpsNumerator = 15;
    int32_t fpsDenominator = 1;
    int32_t frameCount = 0;
    std::vector<std::vector<uint8_t>> packets;
};
std::vector<uint8_t> MAVQ_WriteFilm(const MAVQ_FilmFile& film);
