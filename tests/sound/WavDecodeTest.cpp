/*
 * Feeds sound files to the decoders and checks the 16-bit samples, or the refusal, that comes
 * back. Most inputs are put together in memory: PutLe and FmtBody write the fields, Chunk and Riff
 * wrap them, and Bytes hands the finished string to the decoder as raw bytes. Results arrive in a
 * PcmData with an error text beside it, or as a Source that is read in pieces. The WAV cases are
 * tables with a name for each row, which the failure messages print. One test reads real files
 * from the data folder instead. No audio output is opened, and the tests share no state, so they
 * can run in any order.
 */
#include "SoundDecode.h"
#include "sound/OggBuilder.h"
#include "sound/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// A view, not a copy: the string must outlive the use of the pointer. A temporary string is fine
// inside a call's arguments, as it lives until the full expression ends.
const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// A file and what decoding it must give. The numbers are those of the result, not of the file's
// header: a file with six channels is listed with 2.
struct GoodCase {
    const char* name;
    std::string file;
    int32_t rate;
    int32_t channels;
    int64_t frames;
    int16_t first; // first sample after conversion to 16 bits
};

// Counts single samples, not frames: 12 samples in six channels make 2 frames. Only the low
// bytesPerSample bytes of the value are written, lowest first.
std::string Samples(int bytesPerSample, uint32_t value, int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        PutLe(s, value, bytesPerSample);
    return s;
}

} // namespace

TEST(WavDecode, PlayableFormatsConvertToSixteenBits) {
    // FmtBody writes the 16 basic bytes and the lines below add 24. The extension size of 22
    // counts what follows it: 2 for the valid bits, 4 for the mask and 16 for the sub-format.
    std::string extensible = FmtBody(0xFFFE, 1, 22050, 16);
    PutLe(extensible, 22, 2); // extension size
    PutLe(extensible, 16, 2); // valid bits
    PutLe(extensible, 4, 4);  // channel mask
    PutLe(extensible, 1, 2);  // sub-format: PCM
    // Fills up the 16-byte sub-format identifier, of which only the first two bytes carry the
    // format tag. The row is expected to decode, so acceptance must not depend on these 14 bytes.
    extensible += std::string(14, '\x01');
    std::string floats;
    // The first sample is the one compared: half of 32767 is 16383.5, and 16383 is expected.
    PutLe(floats, 0x3F000000u, 4); // 0.5
    PutLe(floats, 0xC0000000u, 4); // -2.0, clipped
    // Expected first samples by width: 8-bit samples are unsigned around 128, so 0xC0 gives (192 -
    // 128) * 256 = 16384; 24-bit samples lose their low byte, so 0x123456 gives 0x1234. In the
    // partial-frame row, five stereo samples are 10 bytes, which make two frames of 4 bytes and a
    // rest of 2. An empty data chunk is a valid file with no frames.
    const GoodCase cases[] = {
        {"16-bit stereo", MakeWav(44100, 2, 5, -1234), 44100, 2, 5, -1234},
        {"8-bit mono", Riff(Chunk("fmt ", FmtBody(1, 1, 11025, 8)) + Chunk("data", Samples(1, 0xC0, 3))),
         11025, 1, 3, 64 * 256},
        {"24-bit mono",
         Riff(Chunk("fmt ", FmtBody(1, 1, 48000, 24)) + Chunk("data", Samples(3, 0x123456, 2))), 48000, 1, 2,
         0x1234},
        {"32-bit float", Riff(Chunk("fmt ", FmtBody(3, 1, 8000, 32)) + Chunk("data", floats)), 8000, 1, 2,
         16383},
        {"extensible PCM", Riff(Chunk("fmt ", extensible) + Chunk("data", Samples(2, 7, 4))), 22050, 1, 4, 7},
        // Six channels are taken down to the first two.
        {"six channels", Riff(Chunk("fmt ", FmtBody(1, 6, 22050, 16)) + Chunk("data", Samples(2, 9, 12))),
         22050, 2, 2, 9},
        // Unknown chunks (odd length, padded) before the data are skipped; a partial last frame is dropped.
        {"odd chunk and partial frame",
         Riff(Chunk("LIST", "abc") + Chunk("fmt ", FmtBody(1, 2, 22050, 16)) +
              Chunk("data", Samples(2, 5, 5))),
         22050, 2, 2, 5},
        {"no samples", Riff(Chunk("fmt ", FmtBody(1, 1, 22050, 16)) + Chunk("data", "")), 22050, 1, 0, 0},
    };
    for (const GoodCase& c : cases) {
        snd::PcmData pcm;
        std::string error;
        ASSERT_TRUE(snd::ParseWav(Bytes(c.file), c.file.size(), pcm, &error)) << c.name << ": " << error;
        EXPECT_EQ(pcm.rate, c.rate) << c.name;
        EXPECT_EQ(pcm.channels, c.channels) << c.name;
        EXPECT_EQ(pcm.Frames(), c.frames) << c.name;
        // The row without samples leaves the vector empty, so there is no first element to look
        // at.
        if (c.frames > 0) {
            EXPECT_EQ(pcm.samples[0], c.first) << c.name;
        }
    }
}

TEST(WavDecode, DamagedAndHostileFilesAreRefusedAndChangeNothing) {
    // 244 bytes: 12 of RIFF header, 24 of format chunk, 8 of data header and 200 of samples.
    // Cutting 20 off the end leaves 180 of the 200 declared; cutting at 30 leaves 10 of the 16
    // format bytes.
    const std::string good = MakeWav(22050, 1, 100);
    const std::string fmt = Chunk("fmt ", FmtBody(1, 1, 22050, 16));
    struct BadCase {
        const char* name;
        std::string file;
    };
    // Where FmtBody's computed block size would be wrong as well, the row passes a plausible one,
    // so that only the named fault is left: zero channels would otherwise also give size 0. In the
    // wrapping row the body starts at 20, and 20 + 0xFFFFFFFE in 32 bits is 18, which looks like a
    // place inside the file. A RIFF size of 40 ends at byte 48, only 4 bytes into the data.
    const BadCase cases[] = {
        {"empty", ""},
        {"only RIFF", "RIFF"},
        {"not WAVE", "RIFF\x10\0\0\0AVI LIST\0\0\0\0"},
        {"truncated in the data", good.substr(0, good.size() - 20)},
        {"truncated in the format", good.substr(0, 30)},
        {"chunk longer than the file", Riff(fmt + Chunk("data", "abcd", 0x7FFFFFF0u))},
        {"chunk length wraps", Riff(Chunk("junk", "", 0xFFFFFFFEu) + fmt + Chunk("data", "abcd"))},
        {"RIFF size cuts the data", Riff(fmt + Chunk("data", std::string(200, 'x')), 40)},
        {"no format", Riff(Chunk("data", "abcd"))},
        {"data before format", Riff(Chunk("data", "abcd") + fmt)},
        {"no data", Riff(fmt)},
        {"format too short",
         Riff(Chunk("fmt ", FmtBody(1, 1, 22050, 16).substr(0, 12)) + Chunk("data", "ab"))},
        {"two formats", Riff(fmt + fmt + Chunk("data", "abcd"))},
        {"no channels", Riff(Chunk("fmt ", FmtBody(1, 0, 22050, 16, 2)) + Chunk("data", "abcd"))},
        {"too many channels", Riff(Chunk("fmt ", FmtBody(1, 300, 22050, 16)) + Chunk("data", "abcd"))},
        {"zero rate", Riff(Chunk("fmt ", FmtBody(1, 1, 0, 16)) + Chunk("data", "abcd"))},
        {"absurd rate", Riff(Chunk("fmt ", FmtBody(1, 1, 0xFFFFFFFFu, 16)) + Chunk("data", "abcd"))},
        {"block size zero", Riff(Chunk("fmt ", FmtBody(1, 1, 22050, 16, 0)) + Chunk("data", "abcd"))},
        {"block size lies", Riff(Chunk("fmt ", FmtBody(1, 2, 22050, 16, 1)) + Chunk("data", "abcd"))},
        {"12-bit samples", Riff(Chunk("fmt ", FmtBody(1, 1, 22050, 12, 2)) + Chunk("data", "abcd"))},
        {"ADPCM", Riff(Chunk("fmt ", FmtBody(2, 1, 22050, 4, 1)) + Chunk("data", "abcd"))},
        {"16-bit float", Riff(Chunk("fmt ", FmtBody(3, 1, 22050, 16)) + Chunk("data", "abcd"))},
        {"short extensible", Riff(Chunk("fmt ", FmtBody(0xFFFE, 1, 22050, 16)) + Chunk("data", "abcd"))},
    };
    for (const BadCase& c : cases) {
        snd::PcmData pcm;
        // Filled with recognisable values beforehand, so that a parser which stores the rate or
        // samples before it has accepted the file is caught.
        pcm.rate = 1;
        pcm.channels = 1;
        pcm.samples = {42};
        std::string error;
        EXPECT_FALSE(snd::ParseWav(Bytes(c.file), c.file.size(), pcm, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(pcm.rate, 1) << c.name;
        EXPECT_EQ(pcm.samples, std::vector<int16_t>{42}) << c.name;
    }
}

TEST(WavDecode, SoundsAreTellByTheirFirstBytes) {
    const std::string wav = MakeWav(22050, 1, 4);
    EXPECT_EQ(snd::SniffSound(Bytes(wav), wav.size()), snd::SoundKind::Wav);
    EXPECT_EQ(snd::SniffSound(Bytes(std::string("OggS")), 4), snd::SoundKind::Ogg);
    // An ID3 tag, as MP3 files begin with, is neither of the two known kinds.
    EXPECT_EQ(snd::SniffSound(Bytes(std::string("ID3\x04")), 4), snd::SoundKind::Unknown);
    EXPECT_EQ(snd::SniffSound(nullptr, 0), snd::SoundKind::Unknown);
    snd::PcmData pcm;
    // Called without an error text, which is optional here.
    EXPECT_TRUE(snd::DecodeSound(Bytes(wav), wav.size(), pcm));
    EXPECT_EQ(pcm.Frames(), 4);
}

// No Vorbis encoder is available to make a real file for the tests, so only the refusals are
// checked here: damaged Ogg data must fail cleanly, whole or as a stream.
TEST(OggDecode, DamagedOggDataIsRefused) {
    // One Ogg page holding a single packet: version 0, the flag for the start of a stream, 20 zero
    // bytes for position, serial, sequence and checksum, then one segment of 0x1e = 30 bytes.
    // Those are the 7 bytes of the Vorbis packet mark and 23 of 0xff, so the lengths agree and the
    // contents are what must be refused.
    std::string page = "OggS";
    page += std::string(1, '\0') + std::string(1, '\x02') + std::string(20, '\0') + std::string(1, '\x01') +
            std::string(1, '\x1e') + "\x01vorbis" + std::string(23, '\xff');
    // The third case stops inside the page header, which is 28 bytes long with its segment table.
    const std::string cases[] = {"OggS", page, page.substr(0, 20),
                                 std::string("OggS") + std::string(4000, '\x5a')};
    for (const std::string& bytes : cases) {
        snd::PcmData pcm;
        std::string error;
        EXPECT_FALSE(snd::DecodeOgg(Bytes(bytes), bytes.size(), pcm, &error)) << bytes.size();
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(pcm.Frames(), 0);
        EXPECT_EQ(snd::OpenSource(std::vector<uint8_t>(bytes.begin(), bytes.end())), nullptr);
    }
}

TEST(WavDecode, TheInterfaceSoundsOfTheDataSetDecode) {
    const std::filesystem::path data = KORVADINE_DATA_DIR;
    const char* files[] = {"musik/MenueSounds/okbottun_menu.WAV", "musik/MenueSounds/alleButtons.WAV",
                           "musik/SeekarteWaves/hawk.wav"};
    std::vector<std::filesystem::path> paths(std::begin(files), std::end(files));
    // The numbers have two digits, 02 to 14. With the three above that makes 16 files.
    for (int n = 2; n <= 14; ++n)
        paths.push_back("sound/sound" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".wav");
    for (const auto& relative : paths) {
        std::ifstream in(data / relative, std::ios::binary);
        ASSERT_TRUE(in) << relative;
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        snd::PcmData pcm;
        std::string error;
        ASSERT_TRUE(snd::ParseWav(Bytes(bytes), bytes.size(), pcm, &error)) << relative << ": " << error;
        EXPECT_GT(pcm.Frames(), 100) << relative;
        int32_t peak = 0;
        // Widened to 32 bits first, since -32768 has no positive counterpart in 16.
        for (int16_t s : pcm.samples)
            peak = std::max(peak, std::abs(static_cast<int32_t>(s)));
        EXPECT_GT(peak, 2000) << relative << " is (nearly) silent";
    }
}

TEST(OggDecode, ASmallVorbisFileDecodesWholeAndAsAStream) {
    const std::string ogg = MakeSilentOgg(22050, 11);
    snd::PcmData pcm;
    std::string error;
    ASSERT_TRUE(snd::DecodeOgg(Bytes(ogg), ogg.size(), pcm, &error)) << error;
    EXPECT_EQ(pcm.rate, 22050);
    EXPECT_EQ(pcm.channels, 1);
    EXPECT_EQ(pcm.Frames(), 1280);
    for (int16_t s : pcm.samples)
        ASSERT_EQ(s, 0);
    std::unique_ptr<snd::Source> source =
        snd::OpenSource(std::vector<uint8_t>(ogg.begin(), ogg.end()), &error);
    ASSERT_NE(source, nullptr) << error;
    EXPECT_EQ(source->Rate(), 22050);
    EXPECT_EQ(source->Length(), 1280);
    // Read delivers two samples per frame even for this mono file, so 300 frames need 600
    // elements; the buffer has 4000.
    std::vector<int16_t> stereo(2 * 2000);
    int64_t total = 0;
    // A read of 0 frames marks the end. Reads may return fewer than asked for, so only the sum is
    // compared.
    while (const int32_t n = source->Read(stereo.data(), 300))
        total += n;
    EXPECT_EQ(total, 1280);
    // The source stands at its end here; going back to 0 must make it deliver frames again.
    ASSERT_TRUE(source->Seek(0));
    EXPECT_GT(source->Read(stereo.data(), 300), 0);
    // Cut short in the middle of its headers, it is refused.
    EXPECT_FALSE(snd::DecodeOgg(Bytes(ogg), 60, pcm, &error));
}
