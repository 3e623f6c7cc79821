// The Vorbis files of the data set (the films' sound tracks) play the same samples through
// libvorbisfile as through stb_vorbis, which decoded them before: same rate, channels and
// length, and samples within the two decoders' rounding. Damaged copies of them fail or play
// on, never bring the program down.
#include "SoundDecode.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> DataSetOggFiles() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(KORVADINE_GAME_DIR) / "musik" / "Streams", ec))
        if (entry.path().extension() == ".ogg") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The samples as stb_vorbis gave them, first two channels.
snd::PcmData Reference(const std::vector<uint8_t>& bytes) {
    int channels = 0, rate = 0;
    short* decoded = nullptr;
    const int frames =
        stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &rate, &decoded);
    snd::PcmData pcm;
    if (frames < 0 || !decoded || channels < 1) {
        std::free(decoded);
        return pcm;
    }
    pcm.rate = rate;
    pcm.channels = channels >= 2 ? 2 : 1;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < pcm.channels; ++c)
            pcm.samples.push_back(decoded[static_cast<size_t>(i) * channels + c]);
    std::free(decoded);
    return pcm;
}

} // namespace

TEST(OggDataSet, EveryVorbisFilePlaysTheSamplesItPlayedBefore) {
    const std::vector<fs::path> files = DataSetOggFiles();
    ASSERT_EQ(files.size(), 8u);
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        const std::vector<uint8_t> bytes = ReadBytes(path);
        const snd::PcmData before = Reference(bytes);
        ASSERT_GT(before.Frames(), 1000);
        snd::PcmData now;
        std::string error;
        ASSERT_TRUE(snd::DecodeOgg(bytes.data(), bytes.size(), now, &error)) << error;
        EXPECT_EQ(now.rate, before.rate);
        EXPECT_EQ(now.channels, before.channels);
        ASSERT_EQ(now.Frames(), before.Frames());
        int32_t worst = 0;
        for (size_t i = 0; i < now.samples.size(); ++i)
            worst = std::max(worst, std::abs(now.samples[i] - before.samples[i]));
        EXPECT_LE(worst, 4);

        // As a stream: the same frames, mono doubled onto both sides, and again after a rewind.
        std::unique_ptr<snd::Source> source = snd::OpenSource(bytes, &error);
        ASSERT_NE(source, nullptr) << error;
        EXPECT_EQ(source->Rate(), now.rate);
        EXPECT_EQ(source->Length(), now.Frames());
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<int16_t> streamed;
            std::vector<int16_t> stereo(2 * 700);
            while (const int32_t n = source->Read(stereo.data(), 700))
                streamed.insert(streamed.end(), stereo.begin(), stereo.begin() + 2 * n);
            ASSERT_EQ(static_cast<int64_t>(streamed.size()), 2 * now.Frames());
            for (int64_t f = 0; f < now.Frames(); f += 97)
                for (int c = 0; c < 2; ++c)
                    ASSERT_EQ(
                        streamed[static_cast<size_t>(2 * f + c)],
                        now.samples[static_cast<size_t>(f * now.channels + std::min(c, now.channels - 1))])
                        << "frame " << f << " pass " << pass;
            ASSERT_TRUE(source->Seek(0));
        }
    }
}

// Cut, with pages overwritten or bits flipped in its packets: a file either fails with a
// reason or decodes to something bounded by what the file says it holds.
TEST(OggDataSet, DamagedVorbisFilesFailOrPlayOn) {
    const std::vector<fs::path> files = DataSetOggFiles();
    ASSERT_FALSE(files.empty());
    const std::vector<uint8_t> good = ReadBytes(files.front());
    uint32_t state = 12345;
    auto next = [&state] { return state = state * 1103515245u + 12345u; };
    for (int round = 0; round < 60; ++round) {
        std::vector<uint8_t> bytes = good;
        switch (round % 3) {
        case 0: // cut
            bytes.resize(next() % bytes.size());
            break;
        case 1: // a run of bytes overwritten
        {
            const size_t at = next() % bytes.size();
            for (size_t i = at; i < std::min(bytes.size(), at + 64); ++i)
                bytes[i] = static_cast<uint8_t>(next() >> 16);
            break;
        }
        default: // bits flipped
            for (int i = 0; i < 8; ++i)
                bytes[next() % bytes.size()] ^= static_cast<uint8_t>(1u << (next() % 8));
        }
        snd::PcmData pcm;
        std::string error;
        if (snd::DecodeOgg(bytes.data(), bytes.size(), pcm, &error)) {
            EXPECT_LE(pcm.channels, 2);
            EXPECT_LT(pcm.Frames(), int64_t{1} << 24);
        } else {
            EXPECT_FALSE(error.empty());
        }
        if (std::unique_ptr<snd::Source> source = snd::OpenSource(bytes)) {
            std::vector<int16_t> stereo(2 * 512);
            int64_t total = 0;
            while (const int32_t n = source->Read(stereo.data(), 512))
                total += n;
            EXPECT_LT(total, int64_t{1} << 24);
            source->Seek(source->Length() / 2);
            source->Read(stereo.data(), 512);
        }
    }
}
