#pragma once
// Save games: the packed game state (".kvd") and the packed statistics history (".kvs") in
// the folder of the game kind. The game state is the settings record, the clock speeds and
// every persistent section in one fixed order, each closed by the same tag.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands/GameCommand.h"
#include "commands/GameSettings.h"

class ByteWriter;
class ByteReader;
class CStatHistory;

constexpr uint32_t SAVE_IMAGE_MAGIC = 0xAFFE;
constexpr uint32_t SAVE_SECTION_TAG = 0x0000AFFE;
constexpr uint32_t SAVE_VERSION_OLDEST = 1;
constexpr uint32_t SAVE_DEFAULT_MS_PER_TICK = 468; // 120 s a day
constexpr uint32_t SAVE_VERSION_SAVED_NORMAL = 95;
constexpr uint32_t SAVE_OLD_SAVED_NORMAL = 234;
// From this version on the generator state follows the clock speeds: a game on one machine
// draws its chances from it, so a loaded game goes on as the saved one would have.
constexpr uint32_t SAVE_VERSION_GENERATOR = 134;
// From this version on both files of a save (game state and statistics) end in a trailer of
// eight bytes: the CRC-32 of the file's bytes before it and the mark "KVC1". A file of such a
// save without its trailer, or whose bytes do not give the checksum, is damaged and refused;
// older saves load as before.
constexpr uint32_t SAVE_VERSION_CHECKSUM = 141;
constexpr uint32_t SAVE_CHECKSUM_MARK = 0x3143564B; // "KVC1"
constexpr size_t SAVE_CHECKSUM_TRAILER = 8;
// Unpacked images above these sizes are refused before anything is allocated.
constexpr size_t kMaxGameStateImageSize = size_t{64} << 20;
constexpr size_t kMaxStatImageSize = size_t{64} << 20;

// The session's clock speeds, saved with the game state.
struct ClockSpeeds {
    uint32_t normalMsPerTick = SAVE_DEFAULT_MS_PER_TICK;
    uint32_t fastMsPerTick = 2;
    uint32_t savedNormalMsPerTick = SAVE_DEFAULT_MS_PER_TICK;
};

// One persistent section of the game state. Every section has its operations; one without
// them would be written empty (its tag alone) and read as such.
struct SaveSection {
    const char* name;
    size_t (*getSize)();
    void (*save)(ByteWriter& out);
    // False on a truncated or inconsistent block, leaving the owner unchanged.
    bool (*load)(ByteReader& in, uint32_t version);
};
constexpr size_t SAVE_SECTION_COUNT = 7;
// The sections in the order of the file.
extern const SaveSection g_SaveSections[SAVE_SECTION_COUNT];

// Bytes of the game-state image; a bound from above, as the world counts free kontors in full.
size_t GetGameStateSize();
// Writes the image: the settings record with the save date and the local merchant's part filled
// in, and the sections. It only reads the game.
void WriteGameState(ByteWriter& out, const ClockSpeeds& speeds);
// Reads an image into the running game. On any failure (bad tag, version above ours, a
// truncated or inconsistent section) the game is left as it was and false is returned.
// The ship-name flag is 1 for missions.
bool ReadGameState(const uint8_t* image, size_t size, bool missionShipNames, ClockSpeeds& speeds);

// A save name is 1..12 characters without path separators, "..", or control characters
// (defined with the session, whose save command checks it too).
bool IsValidSaveName(const char* name);
// The name as a save command carries it: the characters up to the first NUL, at most 12.
std::string CutSaveName(const char* name);
// "Save\Ein\NAME.kvd" and the like; empty for a kind without a folder.
std::string GetSavePath(uint8_t gameKind, const std::string& name, const char* extension);

// Writes both files of the save in the folder of g_GameSettings' game kind. Each file is
// first written whole beside its target and then renamed over it, so a failed save leaves
// an earlier save of that name intact. True when both files were written. The game is not
// changed.
bool WriteSaveGame(const char* name, const ClockSpeeds& speeds);

// A save as taken at one tick, with the files it goes to: the game state's image, unpacked, and
// a copy of the statistics history, whose image is written from the copy when the save is
// packed (copying the history costs the taking tick less than writing its image). Taking it
// only reads the game; packing and writing it touches nothing of the game, so that may run on
// another thread while the game goes on.
struct SaveSnapshot {
    std::string gamePath;
    std::string statPath;
    std::vector<uint8_t> gameState;
    std::shared_ptr<CStatHistory> history;
};
// False for a name no save may have or a game kind without a save folder. The image is written
// into the snapshot's buffer as handed in (emptied first), and the history copied over the copy
// handed in, so that what an earlier save held is used again.
bool TakeSaveSnapshot(const char* name, const ClockSpeeds& speeds, SaveSnapshot& snapshot);
// Packs both images and writes the files as WriteSaveGame does; the bytes are those it writes.
bool WriteSaveSnapshot(const SaveSnapshot& snapshot);

// The files' packed streams (without their checksum trailers), for a host that offers the
// game to joining players.
struct SaveImages {
    std::vector<uint8_t> gameState;
    std::vector<uint8_t> statistics;
};
// Loads both files of the save of that kind. The game is changed only on success: a
// missing or damaged game file, a damaged statistics file or a tick other than the expected
// one (when that is not 0) leaves it as it was. A missing statistics file empties the history.
bool LoadSaveGame(const char* name, uint32_t expectedTick, uint8_t gameKind, ClockSpeeds& speeds,
                  SaveImages* keepImages = nullptr);

// Reads only the settings record of a save into `settings`; false (record untouched) when
// the file is missing or damaged.
bool ReadSaveGameHeader(const char* name, GameSettings& settings, uint8_t gameKind);

// What can be known of a save's files without loading it: a save with checksums is checked
// whole (its checksums are cheap to take); an older one is unpacked to see that it is complete.
enum class SaveFileState { Missing, Sound, Damaged };
SaveFileState CheckSaveFiles(const char* name, uint8_t gameKind);

// Packed files of the game's own stream format. Writing goes through a temporary file
// beside the target that replaces it only when complete; the folders are created.
bool WritePackedFile(const std::string& path, const std::vector<uint8_t>& image);
// Reads a file from the data archives or else from disk and unpacks it; the stored bytes
// go to `raw` when asked. False when missing, damaged or above maxSize unpacked.
bool ReadPackedFile(const std::string& path, size_t maxSize, std::vector<uint8_t>& image,
                    std::vector<uint8_t>* raw);
// Creates every folder of the path's folder part that is missing.
void CreateFoldersFor(const std::string& path);
