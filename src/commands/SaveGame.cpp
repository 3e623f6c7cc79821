#include "commands/SaveGame.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "2DLib/CurrentArchive.h"
#include "commands/ByteStream.h"
#include "commands/Checksum.h"
#include "commands/Compressor.h"
#include "commands/Session.h"
#include "commands/StatHistory.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "fleet/PirateNest.h"
#include "Archiver.h"
#include "Rand.h"
#include "File.h"
#include "Path.h"
#include "seabattle/BattleTable.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/PriceTable.h"
#include "world/ViewNotify.h"
#include "world/World.h"

namespace {
constexpr uint32_t kFirstAiMerchant = 20;
constexpr uint16_t kAiKindTakenOver = 0x8001;
constexpr uint32_t kFastSpeedMax = 4;
constexpr uint32_t kFastSpeedFallback = 2;
// Header: magic word, settings, three speeds, tag.
constexpr size_t kHeaderSize = 4 + GAME_SETTINGS_SIZE + 12 + 4 + 4;

size_t WorldSize() {
    return g_World.GetSaveSize();
}
void WorldSave(ByteWriter& out) {
    g_World.Save(out);
}
bool WorldLoad(ByteReader& in, uint32_t version) {
    return g_World.Load(in, version);
}
size_t FleetSize() {
    return g_FleetManager.GetSaveSize();
}
void FleetSave(ByteWriter& out) {
    g_FleetManager.Save(out);
}
// The block carries its own format version. Routes are planned again once the ships are in.
bool FleetLoad(ByteReader& in, uint32_t) {
    if (!g_FleetManager.Load(in)) return false;
    g_FleetManager.ReplanAllShipRoutes();
    return true;
}
size_t RoutesSize() {
    return g_RouteStore.GetSaveSize();
}
void RoutesSave(ByteWriter& out) {
    g_RouteStore.Save(out);
}
// The fleet comes before the routes in the file, so its ships are in when the stops arrive:
// the stops no ship's ring holds any more go back to the free list.
bool RoutesLoad(ByteReader& in, uint32_t) {
    if (!g_RouteStore.Load(in)) return false;
    g_RouteStore.FreeUnusedStops();
    return true;
}
size_t LettersSize() {
    return g_MessageQueue.GetSaveSize();
}
void LettersSave(ByteWriter& out) {
    g_MessageQueue.Save(out);
}
bool LettersLoad(ByteReader& in, uint32_t) {
    return g_MessageQueue.Load(in);
}
size_t EventsSize() {
    return g_EventQueue.GetSaveSize();
}
void EventsSave(ByteWriter& out) {
    g_EventQueue.Save(out);
}
bool EventsLoad(ByteReader& in, uint32_t) {
    return g_EventQueue.Load(in);
}
size_t BattlesSize() {
    return g_BattleTable.GetSaveSize();
}
void BattlesSave(ByteWriter& out) {
    g_BattleTable.Save(out);
}
bool BattlesLoad(ByteReader& in, uint32_t version) {
    return g_BattleTable.Load(in, version);
}
size_t NamesSize() {
    return g_NameLists.GetSaveSize();
}
void NamesSave(ByteWriter& out) {
    g_NameLists.Save(out);
}
bool NamesLoad(ByteReader& in, uint32_t) {
    return g_NameLists.Load(in);
}
} // namespace

// The order of the sections is the file format: never reorder. Owners without a save block
// yet keep their slot with no operations, written as an empty section.
const SaveSection g_SaveSections[SAVE_SECTION_COUNT] = {
    {"world", WorldSize, WorldSave, WorldLoad},
    {"fleet", FleetSize, FleetSave, FleetLoad},
    {"letters", LettersSize, LettersSave, LettersLoad},
    {"routes", RoutesSize, RoutesSave, RoutesLoad},
    {"events", EventsSize, EventsSave, EventsLoad},
    {"battle table", BattlesSize, BattlesSave, BattlesLoad},
    {"name lists", NamesSize, NamesSave, NamesLoad},
};

size_t GetGameStateSize() {
    size_t size = kHeaderSize;
    for (const SaveSection& s : g_SaveSections)
        size += (s.getSize ? s.getSize() : 0) + 4;
    return size;
}

namespace {
// The save date and the local merchant's part of the settings, taken as the game is saved.
void UpdateSettingsForSave(GameSettings& settings) {
    CWorld& w = g_World;
    settings.saveDay = w.day;
    settings.saveMonth = static_cast<uint8_t>(w.month + 1);
    settings.saveYear = w.year;
    const bool network = settings.gameKind == GAMEKIND_NETWORK_A || settings.gameKind == GAMEKIND_NETWORK_B;
    const CMerchant* m = g_Session.localMerchantIndex < w.merchantCount
                             ? w.GetMerchant(g_Session.localMerchantIndex)
                             : nullptr;
    settings.homeTown = (!network && m) ? m->homeTown : 0;
    // The name as the game's lists have it now (a renamed town under its new name); the load
    // screen shows it without reading the game.
    const char* town = m && m->homeTown < NAME_TOWN_SLOTS ? g_NameLists.townNameOf[m->homeTown] : nullptr;
    settings.SetHomeTownName(town ? town : "");
    settings.sexAndStage = 0;
    if (m) {
        uint8_t stage = m->homeTown < MERCHANT_TOWNS ? m->careerStage[m->homeTown] : 0;
        settings.sexAndStage = static_cast<uint8_t>(((m->male & 1) << 7) | (stage & 0x7F));
    }
    std::memset(settings.reserved, 0, sizeof settings.reserved);
}

// The sections' own bytes, taken before a load so that a failed load can put them back.
struct SectionBackup {
    ByteWriter bytes;
    bool Take() {
        for (const SaveSection& s : g_SaveSections)
            if (s.save) s.save(bytes);
        return true;
    }
    // Puts back the first `count` sections.
    void Restore(size_t count) {
        ByteReader in(bytes.Data().data(), bytes.Size());
        for (size_t i = 0; i < SAVE_SECTION_COUNT; ++i) {
            const SaveSection& s = g_SaveSections[i];
            if (!s.save) continue;
            if (i < count && s.load) {
                s.load(in, SAVE_VERSION);
            } else {
                break;
            }
        }
    }
};
} // namespace

void WriteGameState(ByteWriter& out, const ClockSpeeds& speeds) {
    out.Put(static_cast<uint32_t>(SAVE_VERSION << 16 | SAVE_IMAGE_MAGIC));
    // The record written is a copy: writing only reads the running game.
    GameSettings settings = g_GameSettings;
    UpdateSettingsForSave(settings);
    settings.Write(out);
    out.Put(speeds.normalMsPerTick);
    out.Put(speeds.fastMsPerTick);
    out.Put(speeds.savedNormalMsPerTick);
    out.Put(static_cast<uint32_t>(crt::rand_state()));
    out.Put(SAVE_SECTION_TAG);
    for (const SaveSection& s : g_SaveSections) {
        if (s.save) s.save(out);
        out.Put(SAVE_SECTION_TAG);
    }
}

namespace {
// The version of an image's first word, 0 when the word is no save-game word at all.
uint32_t ImageVersion(uint32_t first) {
    if ((first & 0xFFFF) != SAVE_IMAGE_MAGIC) return 0;
    uint32_t version = first >> 16;
    return version >= SAVE_VERSION_OLDEST && version <= SAVE_VERSION ? version : 0;
}

bool ReadTag(ByteReader& in) {
    return in.Read<uint32_t>() == SAVE_SECTION_TAG && in.Ok();
}
} // namespace

namespace {
// A ship's name index follows its text again: the name lists of this program may order their
// names differently from the ones the game was saved with.
void ResolveShipNamesOfChain(uint16_t first, bool missionShipNames) {
    CFleetManager& fm = g_FleetManager;
    const uint32_t count = fm.shipCapacity;
    uint32_t steps = 0;
    for (uint16_t i = first; i < count && steps < count; ++steps) {
        CShip& ship = fm.ships[i];
        // The lists work on a town-sized buffer; the ship keeps what fits its own.
        char text[NAME_TOWN_BUFFER] = {};
        std::memcpy(text, ship.name, strnlen(ship.name, SHIP_NAME_SIZE));
        g_NameLists.ResolveShipName(ship.nameIndex, text, static_cast<uint8_t>(ship.type & 3),
                                    missionShipNames);
        std::memset(ship.name, 0, SHIP_NAME_SIZE);
        std::memcpy(ship.name, text, strnlen(text, SHIP_NAME_SIZE - 1));
        i = ship.nextOfOwner;
    }
}

void ResolveShipNames(bool missionShipNames) {
    for (uint32_t m = g_World.merchantCount; m-- > 0;)
        ResolveShipNamesOfChain(g_World.merchants[m].firstShip, missionShipNames);
    for (const std::unique_ptr<CPirateNest>& nest : g_FleetManager.townAttacks)
        if (nest) ResolveShipNamesOfChain(nest->firstShip, missionShipNames);
}
} // namespace

bool ReadGameState(const uint8_t* image, size_t size, bool missionShipNames, ClockSpeeds& speeds) {
    ByteReader in(image, size);
    const uint32_t version = ImageVersion(in.Read<uint32_t>());
    if (!in.Ok() || version == 0) return false;

    uint8_t raw[GAME_SETTINGS_SIZE];
    if (!in.GetBytes(raw, GameSettings::GetStoredSize(version))) return false;
    GameSettings settings = g_GameSettings;
    settings.ReadStored(raw, version);

    ClockSpeeds newSpeeds;
    in.Get(newSpeeds.normalMsPerTick);
    in.Get(newSpeeds.fastMsPerTick);
    if (newSpeeds.fastMsPerTick > kFastSpeedMax) newSpeeds.fastMsPerTick = kFastSpeedFallback;
    newSpeeds.savedNormalMsPerTick =
        version >= SAVE_VERSION_SAVED_NORMAL ? in.Read<uint32_t>() : SAVE_OLD_SAVED_NORMAL;
    // Older saves did not keep the generator: their games go on from the state at hand.
    const bool hasGenerator = version >= SAVE_VERSION_GENERATOR;
    const uint32_t generator = hasGenerator ? in.Read<uint32_t>() : 0;
    if (!ReadTag(in)) return false;

    SectionBackup backup;
    backup.Take();
    // Loading a battle draws on the generator; a refused load leaves it as it was.
    const uint32_t generatorBefore = static_cast<uint32_t>(crt::rand_state());
    for (size_t i = 0; i < SAVE_SECTION_COUNT; ++i) {
        const SaveSection& s = g_SaveSections[i];
        const bool ok = s.load ? s.load(in, version) : true;
        if (!ok || !ReadTag(in)) {
            // A loader may have emptied its section before it failed (the battle table does):
            // the failed section goes back with the ones before it.
            backup.Restore(i + 1);
            crt::srand(generatorBefore);
            return false;
        }
    }

    ResolveShipNames(missionShipNames);
    g_GameSettings = settings;
    g_priceTable.SetLevel(settings.priceLevel);
    if (hasGenerator) crt::srand(generator);
    speeds = newSpeeds;
    return true;
}

std::string CutSaveName(const char* name) {
    if (!name) return {};
    return std::string(name, strnlen(name, SAVE_NAME_MAX));
}

std::string GetSavePath(uint8_t gameKind, const std::string& name, const char* extension) {
    const char* folder = GetSaveFolder(gameKind);
    if (!folder) return {};
    return std::string(folder) + "\\" + name + extension;
}

void CreateFoldersFor(const std::string& path) {
    for (size_t i = 0; i < path.size(); ++i)
        if (path[i] == '\\' || path[i] == '/') {
            if (i == 0) continue;
            std::string folder = path.substr(0, i);
            if (GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
                CreateDirectoryA(folder.c_str(), nullptr);
        }
}

namespace {
bool Pack(const std::vector<uint8_t>& image, std::vector<uint8_t>& packed) {
    if (image.size() > CCompressor::kMaxPackedSize) return false;
    const uint32_t n = static_cast<uint32_t>(image.size());
    packed.resize(static_cast<size_t>(n) + 4);
    CCompressor compressor;
    uint32_t written = compressor.Pack(image.data(), packed.data(), n);
    if (written == 0 && n != 0) return false;
    if (n == 0) written = compressor.Pack(image.data(), packed.data(), 0);
    packed.resize(written);
    return true;
}

std::string TempPath(const std::string& path) {
    return path + ".tmp";
}

// Writes the bytes beside the target; true when the temporary file holds all of them.
bool WriteTemp(const std::string& path, const std::vector<uint8_t>& bytes) {
    CreateFoldersFor(path);
    const std::string temp = TempPath(path);
    bool ok;
    {
        CFile file;
        if (!file.Open(temp.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return false;
        ok = file.Write(bytes.data(), static_cast<UINT>(bytes.size())) && file.Flush();
        file.Close();
    }
    if (!ok) CFile::Remove(temp.c_str());
    return ok;
}

bool CommitTemp(const std::string& path) {
    const std::string temp = TempPath(path);
    if (CFile::Rename(temp.c_str(), path.c_str())) return true;
    CFile::Remove(temp.c_str());
    return false;
}

void DropTemp(const std::string& path) {
    CFile::Remove(TempPath(path).c_str());
}

void PutWord(std::vector<uint8_t>& bytes, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        bytes.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

uint32_t WordAt(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A save's file: the packed stream, then its checksum and the mark.
void Seal(std::vector<uint8_t>& packed) {
    const uint32_t crc = Crc32(packed.data(), packed.size());
    PutWord(packed, crc);
    PutWord(packed, SAVE_CHECKSUM_MARK);
}

enum class SealState { None, Sound, Broken };

// Whether the file ends in a trailer and its bytes give the checksum; `stream` is the size of
// the packed stream before the trailer (the whole file without one).
SealState CheckSeal(const uint8_t* data, uint32_t size, uint32_t& stream) {
    stream = size;
    if (!data || size < SAVE_CHECKSUM_TRAILER || WordAt(data + size - 4) != SAVE_CHECKSUM_MARK)
        return SealState::None;
    stream = size - static_cast<uint32_t>(SAVE_CHECKSUM_TRAILER);
    return Crc32(data, stream) == WordAt(data + stream) ? SealState::Sound : SealState::Broken;
}

// A mapped file of the current archive container, or else of the disk.
class MappedFile {
public:
    explicit MappedFile(const std::string& path) {
        uint32_t current = GetCurrentArchive();
        if (current != 0) Map(current, plat::ArchiveName(path));
        if (!m_mapping) Map(0, path);
    }
    ~MappedFile() {
        if (m_mapping) arc_ReleaseMemMapped(m_container, m_mapping);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool Exists() const { return m_mapping != 0 && m_data != nullptr; }
    const uint8_t* Data() const { return static_cast<const uint8_t*>(m_data); }
    uint32_t Size() const { return m_size; }

private:
    void Map(uint32_t container, const std::string& name) {
        m_container = container;
        m_mapping = arc_CreateMemMapped(container, name.c_str(), &m_data, &m_size);
        if (!m_mapping) m_data = nullptr;
    }
    uint32_t m_container = 0;
    uint32_t m_mapping = 0;
    const void* m_data = nullptr;
    uint32_t m_size = 0;
};

enum class ReadResult { Ok, Missing, Damaged };

// Unpacks a file; `sealed` tells whether it carried a sound checksum trailer (one that does not
// check out makes the file damaged). The raw bytes are the packed stream without the trailer.
ReadResult ReadPacked(const std::string& path, size_t maxSize, std::vector<uint8_t>& image,
                      std::vector<uint8_t>* raw, bool& sealed) {
    MappedFile file(path);
    if (!file.Exists()) return ReadResult::Missing;
    uint32_t stream = 0;
    const SealState seal = CheckSeal(file.Data(), file.Size(), stream);
    if (seal == SealState::Broken) return ReadResult::Damaged;
    sealed = seal == SealState::Sound;
    const int32_t size = CCompressor::UnpackedSize(file.Data(), stream);
    if (size < 0 || static_cast<size_t>(size) > maxSize) return ReadResult::Damaged;
    // The size word is bounded above, so these allocations are of a sane size.
    std::vector<uint8_t> out(static_cast<size_t>(size));
    if (raw) raw->assign(file.Data(), file.Data() + stream);
    CCompressor compressor;
    if (compressor.Unpack(file.Data(), stream, out.data(), static_cast<uint32_t>(out.size())) != size)
        return ReadResult::Damaged;
    image = std::move(out);
    return ReadResult::Ok;
}

ReadResult ReadPacked(const std::string& path, size_t maxSize, std::vector<uint8_t>& image,
                      std::vector<uint8_t>* raw) {
    bool sealed = false;
    return ReadPacked(path, maxSize, image, raw, sealed);
}

// The save version of an unpacked game image; 0 when it is none of ours.
uint32_t GameImageVersion(const std::vector<uint8_t>& image) {
    return image.size() >= 4 ? ImageVersion(WordAt(image.data())) : 0;
}
} // namespace

bool WritePackedFile(const std::string& path, const std::vector<uint8_t>& image) {
    std::vector<uint8_t> packed;
    if (!Pack(image, packed) || !WriteTemp(path, packed)) return false;
    return CommitTemp(path);
}

bool ReadPackedFile(const std::string& path, size_t maxSize, std::vector<uint8_t>& image,
                    std::vector<uint8_t>* raw) {
    return ReadPacked(path, maxSize, image, raw) == ReadResult::Ok;
}

bool TakeSaveSnapshot(const char* name, const ClockSpeeds& speeds, SaveSnapshot& snapshot) {
    const std::string cut = CutSaveName(name);
    if (!IsValidSaveName(cut.c_str())) return false;
    snapshot.gamePath = GetSavePath(g_GameSettings.gameKind, cut, ".kvd");
    snapshot.statPath = GetSavePath(g_GameSettings.gameKind, cut, ".kvs");
    if (snapshot.gamePath.empty()) return false;
    // The game is written as it stands: a save changes nothing, so a game goes on alike however
    // often and whenever it is saved. Letters past their keep time go in the daily step.
    // Into the buffer handed in, when there is one: its pages are in use already.
    ByteWriter image;
    image.Data() = std::move(snapshot.gameState);
    image.Data().clear();
    image.Data().reserve(GetGameStateSize());
    WriteGameState(image, speeds);
    snapshot.gameState = std::move(image.Data());
    // Copied over an earlier copy, when there is one only this snapshot holds: its snapshots'
    // storage is in use already, so the copy allocates nothing and touches no fresh page.
    if (snapshot.history && snapshot.history.use_count() == 1)
        *snapshot.history = g_StatHistory;
    else
        snapshot.history = std::make_shared<CStatHistory>(g_StatHistory);
    return true;
}

bool WriteSaveSnapshot(const SaveSnapshot& snapshot) {
    const std::string& gamePath = snapshot.gamePath;
    const std::string& statPath = snapshot.statPath;
    if (gamePath.empty() || statPath.empty() || !snapshot.history) return false;
    ByteWriter stats;
    stats.Data().reserve(snapshot.history->GetSaveSize());
    snapshot.history->Save(stats);
    std::vector<uint8_t> packed;
    if (!Pack(snapshot.gameState, packed)) return false;
    Seal(packed);
    if (!WriteTemp(gamePath, packed)) return false;
    const bool packedStats = Pack(stats.Data(), packed);
    if (packedStats) Seal(packed);
    if (!packedStats || !WriteTemp(statPath, packed)) {
        DropTemp(gamePath);
        return false;
    }
    // Both files are complete: only now do they replace the old pair.
    if (!CommitTemp(gamePath)) {
        DropTemp(statPath);
        return false;
    }
    return CommitTemp(statPath);
}

bool WriteSaveGame(const char* name, const ClockSpeeds& speeds) {
    SaveSnapshot snapshot;
    return TakeSaveSnapshot(name, speeds, snapshot) && WriteSaveSnapshot(snapshot);
}

bool LoadSaveGame(const char* name, uint32_t expectedTick, uint8_t gameKind, ClockSpeeds& speeds,
                  SaveImages* keepImages) {
    const std::string cut = CutSaveName(name);
    if (!IsValidSaveName(cut.c_str())) return false;
    const std::string gamePath = GetSavePath(gameKind, cut, ".kvd");
    const std::string statPath = GetSavePath(gameKind, cut, ".kvs");
    if (gamePath.empty()) return false;

    SaveImages images;
    std::vector<uint8_t> gameImage;
    bool gameSealed = false, statsSealed = false;
    if (ReadPacked(gamePath, kMaxGameStateImageSize, gameImage, keepImages ? &images.gameState : nullptr,
                   gameSealed) != ReadResult::Ok)
        return false;
    // A save written with checksums that lacks one was cut or damaged where the trailer stood.
    const bool needsSeal = GameImageVersion(gameImage) >= SAVE_VERSION_CHECKSUM;
    if (needsSeal && !gameSealed) return false;
    // The statistics are checked before the game changes, so a damaged file changes nothing.
    std::vector<uint8_t> statImage;
    ReadResult stats = ReadPacked(statPath, kMaxStatImageSize, statImage,
                                  keepImages ? &images.statistics : nullptr, statsSealed);
    if (stats == ReadResult::Damaged || (stats == ReadResult::Ok && needsSeal && !statsSealed)) return false;
    CStatHistory history;
    if (stats == ReadResult::Ok) {
        ByteReader in(statImage.data(), statImage.size());
        if (!history.Load(in)) return false;
    }

    SectionBackup backup;
    backup.Take();
    GameSettings oldSettings = g_GameSettings;
    const uint32_t generatorBefore = static_cast<uint32_t>(crt::rand_state());
    ClockSpeeds newSpeeds = speeds;
    if (!ReadGameState(gameImage.data(), gameImage.size(), gameKind == GAMEKIND_MISSION, newSpeeds))
        return false;
    if (expectedTick != 0 && g_World.tick != expectedTick) {
        backup.Restore(SAVE_SECTION_COUNT);
        crt::srand(generatorBefore);
        g_GameSettings = oldSettings;
        g_priceTable.SetLevel(oldSettings.priceLevel);
        return false;
    }

    // Players' merchants of a saved game that nobody takes over are run by the computer.
    for (uint32_t m = kFirstAiMerchant; m < g_World.merchantCount; ++m)
        if (g_World.merchants[m].aiKind == 0) g_World.merchants[m].aiKind = kAiKindTakenOver;
    // The chart's kontor marks were the game's before; the merchant taken over marks his own.
    ViewNotify().KontorTownsCleared();
    g_StatHistory = std::move(history);
    speeds = newSpeeds;
    if (keepImages) *keepImages = std::move(images);
    return true;
}

bool ReadSaveGameHeader(const char* name, GameSettings& settings, uint8_t gameKind) {
    if (gameKind == GAMEKIND_NONE) return false;
    const std::string cut = CutSaveName(name);
    if (!IsValidSaveName(cut.c_str())) return false;
    const std::string path = GetSavePath(gameKind, cut, ".kvd");
    if (path.empty()) return false;
    // The settings record stands at the image's start: only that much is unpacked.
    MappedFile file(path);
    if (!file.Exists()) return false;
    const int32_t size = CCompressor::UnpackedSize(file.Data(), file.Size());
    if (size < 0 || static_cast<size_t>(size) > kMaxGameStateImageSize) return false;
    std::vector<uint8_t> image(std::min<size_t>(static_cast<size_t>(size), 4 + GAME_SETTINGS_SIZE));
    CCompressor compressor;
    if (compressor.UnpackPrefix(file.Data(), file.Size(), image.data(),
                                static_cast<uint32_t>(image.size())) != static_cast<int32_t>(image.size()))
        return false;
    ByteReader in(image.data(), image.size());
    const uint32_t version = ImageVersion(in.Read<uint32_t>());
    uint8_t raw[GAME_SETTINGS_SIZE];
    if (!in.Ok() || version == 0 || !in.GetBytes(raw, GameSettings::GetStoredSize(version))) return false;
    settings.ReadStored(raw, version);
    return true;
}

namespace {
// A file's seal without unpacking it.
SealState SealOf(const std::string& path, bool& exists) {
    MappedFile file(path);
    exists = file.Exists();
    uint32_t stream = 0;
    return exists ? CheckSeal(file.Data(), file.Size(), stream) : SealState::None;
}
} // namespace

SaveFileState CheckSaveFiles(const char* name, uint8_t gameKind) {
    const std::string cut = CutSaveName(name);
    if (!IsValidSaveName(cut.c_str())) return SaveFileState::Missing;
    const std::string gamePath = GetSavePath(gameKind, cut, ".kvd");
    if (gamePath.empty()) return SaveFileState::Missing;
    bool exists = false;
    const SealState game = SealOf(gamePath, exists);
    if (!exists) return SaveFileState::Missing;
    if (game == SealState::Broken) return SaveFileState::Damaged;
    std::vector<uint8_t> image;
    // Without a trailer only a save of an older version that unpacks whole is complete.
    if (game == SealState::None) {
        if (ReadPacked(gamePath, kMaxGameStateImageSize, image, nullptr) != ReadResult::Ok)
            return SaveFileState::Damaged;
        const uint32_t version = GameImageVersion(image);
        if (version == 0 || version >= SAVE_VERSION_CHECKSUM) return SaveFileState::Damaged;
    }
    // A missing statistics file loads as an empty history.
    const std::string statPath = GetSavePath(gameKind, cut, ".kvs");
    const SealState stats = SealOf(statPath, exists);
    if (!exists) return SaveFileState::Sound;
    if (stats == SealState::Broken || (game == SealState::Sound && stats != SealState::Sound))
        return SaveFileState::Damaged;
    if (stats == SealState::None && ReadPacked(statPath, kMaxStatImageSize, image, nullptr) != ReadResult::Ok)
        return SaveFileState::Damaged;
    return SaveFileState::Sound;
}
