/*
 * Builds a small world, saves it as an image in memory or as files on disk, spoils or ages the
 * bytes, and checks what loading makes of them. A save is a pair of files, .kvd for the game and
 * .kvs for the statistics, in a folder chosen by the game kind. The tests share the global world,
 * settings, statistics history and message queue, so the fixture builds the world before a test
 * and resets most of this state after it. Tests of refused loads follow one pattern: save, change
 * the running game, note its world bytes, try to load, and compare the bytes again. That order
 * matters, because a load that went halfway would show only where the running game differs from
 * the save.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Rand.h"
#include "commands/ByteStream.h"
#include "commands/Compressor.h"
#include "commands/SaveGame.h"
#include "commands/SaveTestSupport.h"
#include "events/MessageQueue.h"
#include "support/FleetBuilders.h"
#include "support/TempDir.h"
#include "world/NameLists.h"

namespace {

// Where the world section starts: the first word, the settings record, the three clock speeds,
// the generator state and the header's tag.
constexpr size_t kWorldStart = 4 + GAME_SETTINGS_SIZE + 12 + 4 + 4;

// Googletest makes a new fixture for each test, so a test may change the speeds freely, but the
// globals outlive it and need TearDown. The members are constructed before SetUp runs and
// destroyed after TearDown.
class SaveGameTest : public ::testing::Test {
protected:
    void SetUp() override { BuildSaveWorld(); }
    void TearDown() override {
        g_World.Reset(0);
        g_StatHistory.Clear();
        g_GameSettings.Reset();
    }

    // The unpacked image, made in memory without touching a file. It takes the clock speeds from
    // the fixture's field, not from any speeds a test has loaded, so a test that wants other
    // speeds in the image sets the field first.
    std::vector<uint8_t> GameImage() {
        ByteWriter out;
        WriteGameState(out, speeds);
        return out.Data();
    }

    TempDir dir;
    // Three different values, so that two speeds swapped on the way would show. The fast speed of
    // 3 must not exceed four, or it would read back as 2.
    ClockSpeeds speeds{300, 3, 200};
};

// A save writes the game as it stands: a letter past its keep time (a month's tax bill is kept
// 1792 ticks) stays until the daily step drops it, and neither the sections nor the settings
// record change, so a game goes on alike whenever it is saved.
TEST_F(SaveGameTest, SavingChangesNothingOfTheGame) {
    g_MessageQueue.Clear();
    PlayerMessage bill;
    bill.type = BRIEFSINN_MONATSTEUERN;
    // The start of the current day, from which the letter's keep time is counted here.
    const uint32_t dated = g_World.tick - g_World.tick % TICKS_PER_DAY;
    g_MessageQueue.Post(0, bill);
    ASSERT_LT(g_World.merchants[0].letterListHead, g_MessageQueue.GetCapacity());
    // One tick past the 1792 the letter is kept, so it is expired but no daily step has run to
    // drop it.
    g_World.tick = dated + 1793;
    g_World.merchants[0].male = 1;
    g_World.merchants[0].careerStage[0] = 3;
    ASSERT_TRUE(g_MessageQueue.IsExpired(0, g_World.merchants[0].letterListHead));
    // Runs the sections' save functions in table order into one byte string; an entry without a
    // save function is skipped.
    auto sections = [] {
        ByteWriter out;
        for (const SaveSection& s : g_SaveSections)
            if (s.save) s.save(out);
        return out.Data();
    };
    auto settings = [] {
        ByteWriter out;
        g_GameSettings.Write(out);
        return out.Data();
    };
    // Both are taken after the letter has expired and before the save, so a difference afterwards
    // can come only from the save itself.
    const std::vector<uint8_t> before = sections(), settingsBefore = settings();
    ASSERT_TRUE(WriteSaveGame("Kept", speeds));
    EXPECT_EQ(sections(), before);
    EXPECT_EQ(settings(), settingsBefore);
    // A list head below the queue's capacity stands for a letter that is present, as the check
    // after posting it already relied on.
    EXPECT_LT(g_World.merchants[0].letterListHead, g_MessageQueue.GetCapacity()) << "the letter is saved";
    // The written record still carries the save date and the local merchant.
    const std::vector<uint8_t> image = GameImage();
    // The settings record follows the first word of the image, hence the offset of 4.
    GameSettings written;
    written.Decode(image.data() + 4);
    // Sex and career stage share a byte: 0x80 for the male merchant and 3 for his stage give 0x83.
    EXPECT_EQ(written.sexAndStage, 0x83);
    g_MessageQueue.Clear();
}

// A ship whose saved name index points at another name (the lists were ordered otherwise when
// it was saved) is known by its text again after loading.
TEST_F(SaveGameTest, LoadingFindsEveryShipsNameAgain) {
    const uint16_t ship = MakePortShip(0, 1);
    CShip& s = g_FleetManager.ships[ship];
    // Makes the ship the only one in merchant 0's list: he points at it, and SHIP_NONE ends the
    // chain.
    g_World.merchants[0].firstShip = ship;
    s.nextOfOwner = SHIP_NONE;
    std::snprintf(s.name, SHIP_NAME_SIZE, "Seeadler Nord");
    s.nameIndex = 7;
    // Guards the premise: if entry 7 happened to be this very name, the test would pass without
    // any search by text.
    ASSERT_STRNE(g_NameLists.GetShipName(7), "Seeadler Nord");
    const std::vector<uint8_t> image = GameImage();
    ClockSpeeds read{};
    ASSERT_TRUE(ReadGameState(image.data(), image.size(), false, read));
    const CShip& loaded = g_FleetManager.ships[ship];
    EXPECT_STREQ(loaded.name, "Seeadler Nord");
    // The index itself may be any number, so the check goes through the list: the entry it points
    // at must carry the ship's text.
    EXPECT_STREQ(g_NameLists.GetShipName(loaded.nameIndex), "Seeadler Nord");
}

// True for a folder as well as for a file; a relative path is taken from the working folder.
bool Exists(const char* path) {
    return std::filesystem::exists(path);
}

TEST_F(SaveGameTest, SaveLoadSaveIsByteIdentical) {
    // Three daily steps, so that the statistics have some history to carry through their own file.
    for (int d = 0; d < 3; ++d) {
        g_World.tick += TICKS_PER_DAY;
        g_World.UpdateDate();
        g_StatHistory.DailyUpdate();
    }
    g_GameSettings.difficulty = 2;
    ASSERT_TRUE(WriteSaveGame("First", speeds));
    std::vector<uint8_t> first = GameImage();
    // GetGameStateSize is an upper bound for the image, not its exact length, so a smaller image
    // is fine.
    EXPECT_LE(first.size(), GetGameStateSize());
    ByteWriter stats;
    g_StatHistory.Save(stats);

    // World, statistics and settings are emptied before loading, so that equal bytes afterwards
    // must come from the files.
    g_World.Reset(0);
    g_StatHistory.Clear();
    g_GameSettings.Reset();
    ClockSpeeds loaded;
    // An expected tick of 0 accepts the save whatever its tick is; this one was saved at least
    // three days into the game.
    ASSERT_TRUE(LoadSaveGame("First", 0, GAMEKIND_SINGLE, loaded));
    EXPECT_EQ(loaded.normalMsPerTick, 300u);
    EXPECT_EQ(loaded.fastMsPerTick, 3u);
    EXPECT_EQ(loaded.savedNormalMsPerTick, 200u);
    EXPECT_EQ(g_GameSettings.difficulty, 2);
    // This image is written with the fixture's speeds, not the loaded ones, so it proves nothing
    // about the clock; the three checks above do that.
    EXPECT_EQ(GameImage(), first);
    ByteWriter statsAgain;
    g_StatHistory.Save(statsAgain);
    EXPECT_EQ(statsAgain.Data(), stats.Data());
}

TEST_F(SaveGameTest, SettingsCarryTheSaveDateAndLocalMerchant) {
    g_World.merchants[0].careerStage[0] = 3;
    g_World.merchants[0].male = 1;
    std::vector<uint8_t> image = GameImage();
    GameSettings s;
    s.Decode(image.data() + 4);
    EXPECT_EQ(s.saveDay, g_World.day);
    // The world counts months from 0 and the settings record from 1.
    EXPECT_EQ(s.saveMonth, g_World.month + 1);
    EXPECT_EQ(s.saveYear, g_World.year);
    EXPECT_EQ(s.homeTown, 0);
    EXPECT_EQ(s.sexAndStage, 0x83);
    uint32_t first = 0;
    std::memcpy(&first, image.data(), 4);
    // The first word holds the version in its upper 16 bits and the mark 0xAFFE in its lower 16.
    EXPECT_EQ(first, SAVE_VERSION << 16 | 0xAFFEu);
}

// A game on one machine draws its chances from the machine's generator: the save carries its
// state.
TEST_F(SaveGameTest, TheGeneratorGoesOnFromTheSavedState) {
    crt::srand(12345);
    const std::vector<uint8_t> image = GameImage();
    // Drawn after the image was taken, so it is the first number that follows the saved state.
    // Seeding with 1 then moves the generator elsewhere, and only a restored state can give the
    // same number again.
    const int next = crt::rand();
    crt::srand(1);
    ClockSpeeds read;
    ASSERT_TRUE(ReadGameState(image.data(), image.size(), false, read));
    EXPECT_EQ(crt::rand(), next);
}

// The limit is applied on reading: 25 goes into the image as it is and comes back as 2, while the
// fixture's usual 3 is kept.
TEST_F(SaveGameTest, FastSpeedAboveFourReadsAsTwo) {
    speeds.fastMsPerTick = 25;
    std::vector<uint8_t> image = GameImage();
    ClockSpeeds read;
    ASSERT_TRUE(ReadGameState(image.data(), image.size(), false, read));
    EXPECT_EQ(read.fastMsPerTick, 2u);
}

TEST_F(SaveGameTest, HostileOrTruncatedImagesLeaveTheGameUntouched) {
    std::vector<uint8_t> good = GameImage();
    // The world's closing tag comes directly after its bytes, so the length of the world section
    // gives the tag's place.
    const size_t worldTag = kWorldStart + WorldBytes().size();
    // Returns a copy of the good image with four bytes overwritten. The offset must leave room for
    // all four within the image.
    auto with = [&](size_t offset, uint32_t value) {
        std::vector<uint8_t> v = good;
        std::memcpy(v.data() + offset, &value, 4);
        return v;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    };
    // Each entry spoils one thing in an otherwise good image. 0xAFFF misses the mark by one, the
    // header tag is the word just before the world, and the two counts lie 6 and 10 bytes into the
    // world section.
    std::vector<Case> cases = {
        {"empty", {}},
        {"wrong magic", with(0, 0x0085AFFF)},
        {"newer version", with(0, (SAVE_VERSION + 1) << 16 | 0xAFFE)},
        {"version 0", with(0, 0x0000AFFE)},
        {"header tag", with(kWorldStart - 4, 0x1234)},
        {"world tag", with(worldTag, 0xDEAD)},
        {"last tag", with(good.size() - 4, 0)},
        {"town count", with(kWorldStart + 6, 41)},
        {"huge merchant count", with(kWorldStart + 10, 0xFFFF0000u)},
    };
    // The cuts run from inside the first word (3 bytes) to a single byte missing from the last
    // tag. The fixed lengths need a good image of at least 200 bytes.
    for (size_t cut : {size_t{3}, size_t{50}, size_t{95}, size_t{200}, good.size() / 2, good.size() - 1})
        cases.push_back(
            {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut))});

    // The running game differs from the image, so a half-done load would show.
    g_GameSettings.difficulty = 1;
    g_World.merchants[0].cash = 31337;
    g_World.tick += 3;
    const std::vector<uint8_t> before = WorldBytes();
    for (const Case& c : cases) {
        // The ones are a sentinel: a refused image must not hand out its speeds, and the saved
        // normal speed is 300.
        ClockSpeeds read{1, 1, 1};
        EXPECT_FALSE(ReadGameState(c.image.data(), c.image.size(), false, read)) << c.what;
        EXPECT_EQ(read.normalMsPerTick, 1u) << c.what;
        EXPECT_EQ(WorldBytes(), before) << c.what;
        EXPECT_EQ(g_GameSettings.difficulty, 1) << c.what;
    }
}

TEST_F(SaveGameTest, DamagedFilesFailWithoutChangingTheGame) {
    ASSERT_TRUE(WriteSaveGame("Bad", speeds));
    // Changed after saving, so that a load which reached the world would put the old cash back and
    // be noticed.
    g_World.merchants[0].cash = 777;
    const std::vector<uint8_t> before = WorldBytes();
    ClockSpeeds read;

    // A statistics file that is damaged refuses the whole save.
    TempDir::Write("Save/Ein/Bad.kvs", std::string("\x10\x00\x00\x00garbage", 11));
    // The game file is still intact at this point, so the refusal comes from the statistics alone.
    EXPECT_FALSE(LoadSaveGame("Bad", 0, GAMEKIND_SINGLE, read));
    EXPECT_EQ(WorldBytes(), before);

    // A game file that is no packed stream.
    TempDir::Write("Save/Ein/Bad.kvd", std::string("\xFF\xFF\xFF\x7F", 4));
    EXPECT_FALSE(LoadSaveGame("Bad", 0, GAMEKIND_SINGLE, read));
    EXPECT_EQ(WorldBytes(), before);
}

// Unlike a damaged statistics file, a missing one does not refuse the save: the game loads, and
// the history starts empty instead of keeping the running game's.
TEST_F(SaveGameTest, MissingStatisticsStartAnEmptyHistory) {
    g_StatHistory.DailyUpdate();
    ASSERT_TRUE(WriteSaveGame("NoStats", speeds));
    std::filesystem::remove("Save/Ein/NoStats.kvs");
    ClockSpeeds read;
    ASSERT_TRUE(LoadSaveGame("NoStats", 0, GAMEKIND_SINGLE, read));
    EXPECT_TRUE(g_StatHistory.daily.empty());
    EXPECT_TRUE(g_StatHistory.nodes.empty());
}

TEST_F(SaveGameTest, ExpectedTickMismatchFailsAndKeepsTheGame) {
    ASSERT_TRUE(WriteSaveGame("Tick", speeds));
    const uint32_t savedTick = g_World.tick;
    // Moves the running game away from the saved tick, which shows that the expected tick is
    // compared with the save: the second load succeeds although the running game stands five ticks
    // later.
    g_World.tick += 5;
    g_World.merchants[1].cash = 1;
    const std::vector<uint8_t> before = WorldBytes();
    ClockSpeeds read;
    EXPECT_FALSE(LoadSaveGame("Tick", savedTick + 1, GAMEKIND_SINGLE, read));
    EXPECT_EQ(WorldBytes(), before);
    EXPECT_TRUE(LoadSaveGame("Tick", savedTick, GAMEKIND_SINGLE, read));
    EXPECT_EQ(g_World.tick, savedTick);
}

TEST_F(SaveGameTest, FoldersFollowTheGameKind) {
    struct Case {
        uint8_t kind;
        const char* file;
    };
    for (Case c : {Case{GAMEKIND_HOTSEAT, "Save/Mehr/K.kvd"}, Case{GAMEKIND_NETWORK_A, "Save/Mehr/K.kvd"},
                   Case{GAMEKIND_NETWORK_B, "Save/Mehr/K.kvd"}, Case{GAMEKIND_SINGLE, "Save/Ein/K.kvd"},
                   Case{GAMEKIND_MISSION, "MISSAV/K.kvd"}, Case{GAMEKIND_CAMPAIGN, "Save/Kam/K.kvd"}}) {
        // Several kinds share Save/Mehr, so a file left by the case before would satisfy the check
        // for this one. Both roots are removed to make each case start without saves.
        std::filesystem::remove_all("Save");
        std::filesystem::remove_all("MISSAV");
        g_GameSettings.gameKind = c.kind;
        ASSERT_TRUE(WriteSaveGame("K", speeds)) << int(c.kind);
        EXPECT_TRUE(Exists(c.file)) << c.file;
        GameSettings header;
        EXPECT_TRUE(ReadSaveGameHeader("K", header, c.kind)) << c.file;
        EXPECT_EQ(header.gameKind, c.kind);
        ClockSpeeds read;
        EXPECT_TRUE(LoadSaveGame("K", 0, c.kind, read)) << c.file;
    }
    GameSettings header;
    // A save named K still lies in Save/Kam from the last case, but GAMEKIND_NONE does not lead to
    // it.
    EXPECT_FALSE(ReadSaveGameHeader("K", header, GAMEKIND_NONE));
}

TEST_F(SaveGameTest, LongNamesAreCutAndBadNamesRefused) {
    // Fourteen letters are cut to twelve, for both files alike. IsValidSaveName does not cut: it
    // refuses thirteen letters further down.
    ASSERT_TRUE(WriteSaveGame("ABCDEFGHIJKLMN", speeds));
    EXPECT_TRUE(Exists("Save/Ein/ABCDEFGHIJKL.kvd"));
    EXPECT_TRUE(Exists("Save/Ein/ABCDEFGHIJKL.kvs"));
    // The list covers the empty name, names that would lead out of the save folder, both kinds of
    // path separator, and the control characters 0x09 and 0x7F.
    for (const char* bad : {"", "..", "../x", "a/b", "a\\b", "tab\there", "x\x7f"}) {
        EXPECT_FALSE(IsValidSaveName(bad)) << bad;
        EXPECT_FALSE(WriteSaveGame(bad, speeds)) << bad;
    }
    EXPECT_FALSE(IsValidSaveName("ABCDEFGHIJKLM"));
    EXPECT_TRUE(IsValidSaveName("AUTO"));
    EXPECT_TRUE(IsValidSaveName("NETZWERK"));
    EXPECT_FALSE(Exists("x"));
}

TEST_F(SaveGameTest, FailedSaveKeepsTheEarlierOne) {
    g_World.merchants[0].cash = 1111;
    ASSERT_TRUE(WriteSaveGame("Keep", speeds));
    g_World.merchants[0].cash = 2222;

    // A folder where the temporary game file would go: nothing can be written.
    std::filesystem::create_directories("Save/Ein/Keep.kvd.tmp");
    // The folder holds the temporary file's name, so opening that file for writing fails.
    EXPECT_FALSE(WriteSaveGame("Keep", speeds));
    std::filesystem::remove("Save/Ein/Keep.kvd.tmp");

    // Likewise for the statistics file: the game file must not be replaced either.
    std::filesystem::create_directories("Save/Ein/Keep.kvs.tmp");
    EXPECT_FALSE(WriteSaveGame("Keep", speeds));
    // This time the temporary game file could be written before the statistics failed, so the
    // failed save has to clear it away again.
    EXPECT_FALSE(Exists("Save/Ein/Keep.kvd.tmp"));
    std::filesystem::remove("Save/Ein/Keep.kvs.tmp");

    ClockSpeeds read;
    ASSERT_TRUE(LoadSaveGame("Keep", 0, GAMEKIND_SINGLE, read));
    // 1111 and not 2222: neither failed attempt replaced the earlier game file. Both temporary
    // files must therefore be complete before the first one takes its final name.
    EXPECT_EQ(g_World.merchants[0].cash, 1111);
}

TEST_F(SaveGameTest, LoadedHumanMerchantsFromTwentyOnGoToTheComputer) {
    BuildSaveWorld(2, 22);
    // Indices 19 and 21 lie on either side of the limit. Both are made human with 0, so only the
    // place in the list can explain why one comes back as 0x8001 and the other unchanged.
    g_World.merchants[21].aiKind = 0;
    g_World.merchants[19].aiKind = 0;
    ASSERT_TRUE(WriteSaveGame("Many", speeds));
    ClockSpeeds read;
    ASSERT_TRUE(LoadSaveGame("Many", 0, GAMEKIND_SINGLE, read));
    EXPECT_EQ(g_World.merchants[21].aiKind, 0x8001);
    EXPECT_EQ(g_World.merchants[19].aiKind, 0);
}

// An image of an older format: its shorter settings record and no saved-normal speed.
std::vector<uint8_t> OldImage(uint32_t version, const GameSettings& settings) {
    // The record is encoded at its full present size, and then only the leading part which the
    // given version stored is written. The image ends there, so it serves for reading a header but
    // not for loading a game.
    uint8_t raw[GAME_SETTINGS_SIZE];
    settings.Encode(raw);
    ByteWriter out;
    out.Put(version << 16 | 0xAFFEu);
    out.PutBytes(raw, GameSettings::GetStoredSize(version));
    return out.Data();
}

TEST_F(SaveGameTest, HeadersOfOlderVersions) {
    GameSettings written;
    written.startYear = 1400;
    written.goalKind = 2;
    written.goalValue = 30;
    written.SetHomeTownName("Lubeck");
    written.sexAndStage = 0x85;
    // Filled with 0xEE here and 0x11 in the receiving header, so that neither stored bytes nor
    // leftovers can pass for the zeros expected after reading.
    std::memset(written.reserved, 0xEE, sizeof written.reserved);
    struct Case {
        uint32_t version;
        const char* name;
        uint8_t sexAndStage;
    };
    for (Case c : {Case{117, "???", 0}, Case{121, "Lubeck", 0}, Case{133, "Lubeck", 0x85}}) {
        ASSERT_TRUE(WritePackedFile("Save\\Ein\\Old.kvd", OldImage(c.version, written)));
        GameSettings header;
        header.SetHomeTownName("before");
        std::memset(header.reserved, 0x11, sizeof header.reserved);
        ASSERT_TRUE(ReadSaveGameHeader("Old", header, GAMEKIND_SINGLE)) << c.version;
        EXPECT_EQ(header.startYear, 1400u);
        EXPECT_STREQ(header.homeTownName, c.name) << c.version;
        EXPECT_EQ(header.sexAndStage, c.sexAndStage) << c.version;
        // 30 was written, yet GOAL_VALUE_MAX is read for all three versions.
        EXPECT_EQ(header.goalValue, GOAL_VALUE_MAX);
        for (uint8_t b : header.reserved)
            EXPECT_EQ(b, 0);
    }
    GameSettings untouched;
    untouched.startYear = 9;
    // In little-endian order the first four bytes make 0x0085AFFE, a valid mark with version 133.
    // Only two bytes of the settings record follow, so the header is too short and must leave the
    // receiver as it was.
    ASSERT_TRUE(WritePackedFile("Save\\Ein\\Short.kvd", std::vector<uint8_t>{0xFE, 0xAF, 0x85, 0, 1, 2}));
    EXPECT_FALSE(ReadSaveGameHeader("Short", untouched, GAMEKIND_SINGLE));
    EXPECT_FALSE(ReadSaveGameHeader("Missing", untouched, GAMEKIND_SINGLE));
    EXPECT_EQ(untouched.startYear, 9u);
}

TEST_F(SaveGameTest, PackedFileHelpersRefuseOversizeAndDamagedStreams) {
    // A packed stream claiming far more than any save: refused before allocating.
    ByteWriter hostile;
    // The claimed unpacked size is about a gigabyte, while the whole file has only eight bytes.
    hostile.Put(uint32_t{0x3FFFFFFF});
    hostile.Put(uint32_t{0});
    TempDir::Write("big.bin", std::string(hostile.Data().begin(), hostile.Data().end()));
    std::vector<uint8_t> image;
    EXPECT_FALSE(ReadPackedFile("big.bin", kMaxGameStateImageSize, image, nullptr));
    // Round trip of a packed file, with the stored bytes kept.
    std::vector<uint8_t> data(5000, 0x41);
    // The folders do not exist yet and the path uses backslashes; the helper has to cope with
    // both.
    ASSERT_TRUE(WritePackedFile("sub\\dir\\x.bin", data));
    std::vector<uint8_t> raw;
    ASSERT_TRUE(ReadPackedFile("sub\\dir\\x.bin", 1 << 20, image, &raw));
    EXPECT_EQ(image, data);
    // 5000 equal bytes pack well, so a smaller raw buffer shows that it holds the stored bytes and
    // not the unpacked ones.
    EXPECT_LT(raw.size(), data.size());
    // The same sound file is refused when the caller's limit of 100 is below its 5000 unpacked
    // bytes.
    EXPECT_FALSE(ReadPackedFile("sub\\dir\\x.bin", 100, image, nullptr));
}

// Binary mode and stream buffer iterators keep each byte as it is, whitespace included. A file
// that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the file's whole content. The stream is a temporary, so it is closed at the end of the
// statement and the file can be read back at once. The folder must already exist.
void WriteBytes(const char* path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Both files of a save end in their checksum: a file that a disk or a copy damaged, or that was
// cut, is refused with the running game as it was, and the load list sees it without loading.
TEST_F(SaveGameTest, DamagedOrCutFilesOfASaveAreRefusedAndTheGameStays) {
    g_StatHistory.DailyUpdate();
    ASSERT_TRUE(WriteSaveGame("Sound", speeds));
    const std::vector<uint8_t> game = ReadBytes("Save/Ein/Sound.kvd"),
                               stats = ReadBytes("Save/Ein/Sound.kvs");
    // Otherwise the case that leaves 64 bytes would cut nothing.
    ASSERT_GT(game.size(), 64u);
    EXPECT_EQ(CheckSaveFiles("Sound", GAMEKIND_SINGLE), SaveFileState::Sound);
    struct Case {
        const char* what;
        bool statistics;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Makes a damage function that flips the given bits in one byte. A position past the end falls
    // on the last byte, so the bytes must not be empty.
    auto flip = [](size_t at, uint8_t bit) {
        return [at, bit](std::vector<uint8_t>& b) { b[std::min(at, b.size() - 1)] ^= bit; };
    };
    // Shortens only: a length beyond the present size leaves the bytes alone, where a plain resize
    // would append zeros.
    auto cutTo = [](size_t n) { return [n](std::vector<uint8_t>& b) { b.resize(std::min(n, b.size())); }; };
    // Positions near the end are counted backwards: the last packed byte lies just before the
    // trailer, the checksum is hit six bytes from the end and the mark two bytes from it.
    const Case cases[] = {
        {"a bit of the settings record", false, flip(6, 0x10)},
        {"a bit in the middle", false, flip(game.size() / 2, 0x01)},
        {"a bit of the last packed word", false, flip(game.size() - SAVE_CHECKSUM_TRAILER - 1, 0x80)},
        {"a bit of the checksum", false, flip(game.size() - 6, 0x04)},
        {"a bit of the mark", false, flip(game.size() - 2, 0x02)},
        {"only the header left", false, cutTo(64)},
        {"the trailer cut off", false, cutTo(game.size() - SAVE_CHECKSUM_TRAILER)},
        {"the last byte cut off", false, cutTo(game.size() - 1)},
        {"a bit of the statistics", true, flip(stats.size() / 2, 0x20)},
        {"the statistics' trailer cut off", true, cutTo(stats.size() - SAVE_CHECKSUM_TRAILER)},
    };
    // The running game differs from the save, so a half-done load would show.
    g_World.merchants[0].cash = 31337;
    g_GameSettings.difficulty = 3;
    ByteWriter history;
    g_StatHistory.Save(history);
    const std::vector<uint8_t> before = WorldBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = c.statistics ? stats : game;
        c.damage(bytes);
        // The damaged file is paired with the sound other half of the save, so that a refusal is
        // due to the one file under test.
        WriteBytes(c.statistics ? "Save/Ein/Bad.kvs" : "Save/Ein/Bad.kvd", bytes);
        WriteBytes(c.statistics ? "Save/Ein/Bad.kvd" : "Save/Ein/Bad.kvs", c.statistics ? game : stats);
        EXPECT_EQ(CheckSaveFiles("Bad", GAMEKIND_SINGLE), SaveFileState::Damaged);
        ClockSpeeds read{1, 1, 1};
        EXPECT_FALSE(LoadSaveGame("Bad", 0, GAMEKIND_SINGLE, read));
        EXPECT_EQ(read.normalMsPerTick, 1u);
        EXPECT_EQ(WorldBytes(), before);
        EXPECT_EQ(g_GameSettings.difficulty, 3);
        ByteWriter historyNow;
        g_StatHistory.Save(historyNow);
        EXPECT_EQ(historyNow.Data(), history.Data());
    }
    // One to four bits anywhere in either file: every such file is refused.
    std::mt19937 rng(66);
    for (int attempt = 0; attempt < 200; ++attempt) {
        // Attempts 3, 7, 11 and so on damage the statistics, 50 of the 200; the others damage the
        // game file. The fixed seed gives the same damage in each run.
        const bool statistics = attempt % 4 == 3;
        std::vector<uint8_t> bytes = statistics ? stats : game;
        const uint32_t flips = 1 + rng() % 4;
        for (uint32_t f = 0; f < flips; ++f) {
            // A bit number over the whole file: bit 19, for example, is bit 3 of byte 2.
            const size_t bit = rng() % (bytes.size() * 8);
            bytes[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        }
        if (bytes == (statistics ? stats : game)) continue; // two flips of one bit
        WriteBytes(statistics ? "Save/Ein/Bad.kvs" : "Save/Ein/Bad.kvd", bytes);
        WriteBytes(statistics ? "Save/Ein/Bad.kvd" : "Save/Ein/Bad.kvs", statistics ? game : stats);
        ClockSpeeds read;
        // Asserts rather than expects, since after a wrongly accepted load the later comparisons
        // would no longer mean anything.
        ASSERT_FALSE(LoadSaveGame("Bad", 0, GAMEKIND_SINGLE, read)) << "attempt " << attempt;
        ASSERT_EQ(WorldBytes(), before) << "attempt " << attempt;
    }
    // The sound save still loads.
    ClockSpeeds read;
    // Shows that the refusals above came from the damage and not from the save itself.
    EXPECT_TRUE(LoadSaveGame("Sound", 0, GAMEKIND_SINGLE, read));
}

// A save of a version before the checksums has none and loads as it always did; a save of this
// version without its trailer was cut.
TEST_F(SaveGameTest, SavesWithoutChecksumsLoadOnlyWhenOlderThanThem) {
    std::vector<uint8_t> image = GameImage();
    struct Case {
        uint32_t version;
        bool loads;
    };
    // Those versions end the world before the towns' plans.
    const std::vector<uint8_t> current = GameImage();
    std::vector<uint8_t> older = current;
    // Removes the last byte of the world section, which is all that the towns' plans take up in
    // this world; the world's closing tag then follows directly.
    older.erase(older.begin() + static_cast<ptrdiff_t>(kWorldStart + WorldBytes().size() - 1));
    for (const Case c : {Case{SAVE_VERSION_CHECKSUM - 1, true}, Case{SAVE_VERSION_CHECKSUM, false}}) {
        SCOPED_TRACE(c.version);
        image = c.version < SAVE_VERSION_TOWN_PLANS ? older : current;
        // Only the version in the first word changes; it decides whether a trailer is demanded.
        const uint32_t first = c.version << 16 | SAVE_IMAGE_MAGIC;
        std::memcpy(image.data(), &first, 4);
        ASSERT_TRUE(WritePackedFile("Save\\Ein\\Old.kvd", image));
        // The first round leaves a cut statistics file behind. It has to go, or the second round
        // would be refused because of it instead of the missing trailer.
        std::filesystem::remove("Save/Ein/Old.kvs");
        EXPECT_EQ(CheckSaveFiles("Old", GAMEKIND_SINGLE),
                  c.loads ? SaveFileState::Sound : SaveFileState::Damaged);
        ClockSpeeds read;
        EXPECT_EQ(LoadSaveGame("Old", 0, GAMEKIND_SINGLE, read), c.loads);
        // An older save's statistics have no checksum either; a cut one is still damaged.
        ByteWriter history;
        g_StatHistory.Save(history);
        ASSERT_TRUE(WritePackedFile("Save\\Ein\\Old.kvs", history.Data()));
        EXPECT_EQ(LoadSaveGame("Old", 0, GAMEKIND_SINGLE, read), c.loads);
        std::vector<uint8_t> cut = ReadBytes("Save/Ein/Old.kvs");
        // Half a packed stream cannot be unpacked in full, so the damage is noticed even for the
        // older version, where no checksum is there to tell.
        cut.resize(cut.size() / 2);
        WriteBytes("Save/Ein/Old.kvs", cut);
        EXPECT_EQ(CheckSaveFiles("Old", GAMEKIND_SINGLE), SaveFileState::Damaged);
        EXPECT_FALSE(LoadSaveGame("Old", 0, GAMEKIND_SINGLE, read));
    }
}

} // namespace
