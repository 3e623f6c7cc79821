/*
 * Feeds arbitrary bytes to the program's readers, one function per format, and builds valid
 * starting inputs for them. Readers that open files get the bytes through a file in the current
 * working folder; the others take them from memory. Results are mostly dropped, since a target
 * only has to return normally. Several targets work on global game state, which they rebuild or
 * clear before reading, so one input does not depend on the last. The seed builders use the
 * matching writers, or files of the data folder, and FuzzTargets and FindFuzzTarget give the
 * replay and libFuzzer programs access to the table.
 */
#include "FuzzTargets.h"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include "2DLib/IniCache.h"
#include "Archiver.h"
#include "SoundDecode.h"
#include "Video.h"
#include "commands/ByteStream.h"
#include "commands/CommandBlock.h"
#include "commands/Compressor.h"
#include "commands/MapDefinition.h"
#include "commands/SaveGame.h"
#include "commands/StatHistory.h"
#include "commands/SessionTestSupport.h"
#include "commands/handlers/ShipCommands.h"
#include "commands/handlers/TradeCommands.h"
#include "fleet/AutoRoute.h"
#include "fleet/RouteFile.h"
#include "sound/OggBuilder.h"

namespace fs = std::filesystem;

namespace {

// No input may make a reader ask for more than this.
constexpr int32_t kMaxUnpacked = 16 << 20;

// The error code from creating the parent folders is ignored: if they are not there, the stream
// fails to open and the result is false.
bool WriteFile(const fs::path& path, const uint8_t* data, size_t size) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    return WriteFile(path, bytes.data(), bytes.size());
}

// A file that cannot be opened gives an empty vector, which WriteFuzzSeeds takes as a failure.
std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Unpack(const uint8_t* data, size_t size) {
    const int32_t n = CCompressor::UnpackedSize(data, static_cast<uint32_t>(size));
    // The size comes from the input itself, so it is checked before the allocation: negative sizes
    // and those above 16 MiB end here.
    if (n < 0 || n > kMaxUnpacked) return;
    // The extra byte keeps the buffer from being empty when the unpacked size is 0.
    std::vector<uint8_t> out(static_cast<size_t>(n) + 1);
    CCompressor().Unpack(data, static_cast<uint32_t>(size), out.data(), static_cast<uint32_t>(out.size()));
}

void SaveGame(const uint8_t* data, size_t size) {
    // The image is read over a freshly built world, the same one SmallGameImage saves.
    BuildSessionWorld(3);
    ClockSpeeds speeds{};
    if (ReadGameState(data, size, false, speeds)) {
        // What was accepted must also write out again.
        ByteWriter out;
        WriteGameState(out, speeds);
    }
}

void StatHistoryImage(const uint8_t* data, size_t size) {
    g_StatHistory.Clear();
    ByteReader in(data, size);
    g_StatHistory.Load(in);
    // The history is global, so what this input loaded is dropped before the next target runs.
    g_StatHistory.Clear();
}

void PeerCommands(const uint8_t* data, size_t size) {
    BuildSessionWorld(3);
    CommandBlock block;
    block.Init();
    if (!block.ReadPacket(data, size)) return;
    for (uint32_t i = 0; i < block.count; ++i) {
        // Execute works on a copy, so the block's own entry stays as it was read.
        GameCommand c = block.commands[i];
        c.Execute();
    }
    ClearOutgoing();
}

void IniFile(const uint8_t* data, size_t size) {
    if (!WriteFile("fuzz.ini", data, size)) return;
    CIniCache cache;
    cache.LoadFile("fuzz.ini");
    char buffer[64];
    cache.GetValue("Section", "Key", buffer, sizeof buffer, "fuzz.ini");
    cache.GetInt("Section", "Key", 0, "fuzz.ini");
}

void RouteFile(const uint8_t* data, size_t size) {
    if (!WriteFile(fs::path("save/AutoRoute/fuzz.rou"), data, size)) return;
    uint16_t count = 0;
    CRouteStore store;
    // The store is given the bare name; the file must lie at save/AutoRoute/fuzz.rou for it to be
    // found.
    store.LoadRouteFile("fuzz", count);
}

void MapFile(const uint8_t* data, size_t size) {
    if (!WriteFile(fs::path("maps/fuzz.gmf"), data, size)) return;
    CMapDefinition map;
    map.Load("fuzz");
}

void ArchiveFile(const uint8_t* data, size_t size) {
    if (!WriteFile("fuzz.cpr", data, size)) return;
    const uint32_t container = arc_CreateContainerEx("fuzz", 1);
    if (!container) return;
    if (arc_AppendArchive(container, "fuzz.cpr")) {
        // Names are gathered first and opened only after the listing is closed. They are kept as
        // strings, so the second pass does not lean on pointers from the listing, and 64 names at
        // most bound the work.
        std::vector<std::string> names;
        const uint32_t e = arc_GetFirstFileStart(container);
        for (const char* name = arc_GetNextFileName(container, e); name && names.size() < 64;
             name = arc_GetNextFileName(container, e))
            names.emplace_back(name);
        arc_GetFileNameEnd(container, e);
        for (const std::string& name : names) {
            const uint32_t f = arc_CreateFile(container, name.c_str());
            if (!f) continue;
            char buffer[4096];
            const int32_t length = arc_FileLength(f);
            // The length is the archive's own claim. Only members of 1 byte up to just under 16
            // MiB are read, in 4096-byte pieces until nothing more comes.
            if (length > 0 && length < (1 << 24))
                while (arc_Read(f, buffer, sizeof buffer) > 0) {
                }
            arc_ReleaseFile(f);
        }
    }
    arc_ReleaseContainer(container);
}

// A sound file of the data set, as a sample decoded whole and as a stream played, sought back
// into its middle and played on.
void SoundFile(const uint8_t* data, size_t size) {
    snd::PcmData pcm;
    snd::DecodeSound(data, size, pcm);
    std::unique_ptr<snd::Source> source = snd::OpenSource(std::vector<uint8_t>(data, data + size));
    if (!source) return;
    std::vector<int16_t> stereo(2 * 1024);
    // The first pass plays from the start to the end and seeks to the middle; the second plays on
    // from there. The buffer holds 1024 stereo frames, so 2048 samples.
    for (int pass = 0; pass < 2; ++pass) {
        while (source->Read(stereo.data(), 1024) > 0) {
        }
        source->Seek(source->Length() / 2);
    }
}

// A film opened from its file and decoded frame by frame; the first frames are enough to reach
// every path of the decoder, and a run stays fast.
void FilmFile(const uint8_t* data, size_t size) {
    if (!WriteFile("fuzz.kvf", data, size)) return;
    MAVQ_Video* video = MAVQ_InitVideo("fuzz.kvf", 0, 0);
    MAVQ_Info info{};
    if (video && MAVQ_GetVideoInfos(video, &info) == 0) {
        // The width is widened to size_t before multiplying. A 640x480 film needs 307200 pixels,
        // with rows 2560 bytes apart.
        std::vector<uint32_t> pixels(static_cast<size_t>(info.width) * info.height);
        for (int frame = 0; frame < 12 && MAVQ_DecodeNextFrame(video, pixels.data(), info.width * 4);
             ++frame) {
        }
    }
    MAVQ_CloseVideo(video);
}

// Each name is also a folder name under corpus and regressions, the key in the seed table and the
// value of FUZZ_TARGET, so a renaming has to reach them all.
const std::vector<FuzzTarget> kTargets = {
    {"unpack", Unpack},
    {"savegame", SaveGame},
    {"stathistory", StatHistoryImage},
    {"peercommands", PeerCommands},
    {"ini", IniFile},
    {"routefile", RouteFile},
    {"mapfile", MapFile},
    {"archive", ArchiveFile},
    {"sound", SoundFile},
    {"film", FilmFile},
};

// ---- seeds ----

std::vector<uint8_t> Packed(const std::vector<uint8_t>& raw) {
    // The packed form gets 4 bytes more than the raw data, then is cut to the length Pack returns.
    std::vector<uint8_t> out(raw.size() + 4);
    const uint32_t n = CCompressor().Pack(raw.data(), out.data(), static_cast<uint32_t>(raw.size()));
    out.resize(n);
    return out;
}

std::vector<uint8_t> SmallGameImage() {
    BuildSessionWorld(3);
    ByteWriter out;
    WriteGameState(out, ClockSpeeds{});
    return out.Data();
}

std::vector<uint8_t> CommandPacket() {
    BuildSessionWorld(3);
    CommandBlock block;
    block.Init();
    block.Append(MakeClockMessage(g_World.tick, g_World.tick + 256, 0));
    block.Append(MakeShipBuyCommand(2000, 3, 0, 0));
    block.Append(MakeSailShipCommand(0, 1));
    std::vector<uint8_t> packet(BLOCK_WIRE_SIZE);
    // WritePacket fills a buffer of the largest wire size and returns the length used, to which
    // the packet is shortened.
    packet.resize(block.WritePacket(packet.data()));
    return packet;
}

std::vector<uint8_t> ToBytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<uint8_t> SmallZip() {
    const fs::path path = "seed.zip";
    int err = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!zip) return {};
    static const char kText[] = "[Section]\nKey=1\n";
    // libzip does not copy this buffer and reads it only at zip_close, so the text is static. The
    // length leaves out the closing null: 16 bytes.
    zip_source_t* src = zip_source_buffer(zip, kText, sizeof kText - 1, 0);
    // A successful add hands the source over to the archive; it is freed here only when the add
    // failed.
    if (src && zip_file_add(zip, "scripts\\a.ini", src, ZIP_FL_ENC_CP437) < 0) zip_source_free(src);
    zip_close(zip);
    // The archive is written to disk by zip_close, so it can be read back only after that.
    std::vector<uint8_t> bytes = ReadFile(path);
    std::error_code ec;
    fs::remove(path, ec);
    return bytes;
}

} // namespace

const std::vector<FuzzTarget>& FuzzTargets() {
    return kTargets;
}

// The pointer goes into the constant table and stays valid for the program's run, so callers may
// keep it. An unknown name gives null.
const FuzzTarget* FindFuzzTarget(const std::string& name) {
    for (const FuzzTarget& t : kTargets)
        if (name == t.name) return &t;
    return nullptr;
}

bool WriteFuzzSeeds(const fs::path& folder) {
    const fs::path data = KORVADINE_DATA_DIR;
    const std::vector<uint8_t> soundIni = ReadFile(data / "scripts/sound.ini");
    std::vector<uint8_t> route;
    {
        ByteWriter out;
        for (uint8_t town : {0, 1}) {
            AutoRouteStop stop{};
            stop.town = town;
            stop.Save(out);
        }
        route = Packed(out.Data());
    }
    ByteWriter stats;
    // Cleared first, so that the seed holds an empty history whatever ran before.
    g_StatHistory.Clear();
    g_StatHistory.Save(stats);
    const struct {
        const char* target;
        const char* name;
        std::vector<uint8_t> bytes;
    } seeds[] = {
        {"unpack", "sound-ini", Packed(soundIni)},
        {"unpack", "raw", std::vector<uint8_t>{0xFC, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c', 'd'}},
        {"savegame", "small-world", SmallGameImage()},
        {"stathistory", "empty", stats.Data()},
        {"peercommands", "clock-buy-sail", CommandPacket()},
        {"ini", "sound", soundIni},
        {"ini", "screengame", ReadFile(data / "scripts/screengame.ini")},
        {"routefile", "two-stops", route},
        {"mapfile", "standard", ReadFile(data / "maps/Standard24.gmf")},
        {"archive", "one-member", SmallZip()},
        {"sound", "button-wav", ReadFile(data / "musik/MenueSounds/alleButtons.WAV")},
        {"sound", "silent-ogg", ToBytes(MakeSilentOgg(22050, 11))},
    };
    // All seeds are built before the first is written. An empty one, such as from an unreadable
    // data file, stops the loop, and those written earlier stay on disk.
    for (const auto& s : seeds) {
        if (s.bytes.empty()) return false;
        if (!WriteFile(folder / s.target / s.name, s.bytes)) return false;
    }
    return true;
}
