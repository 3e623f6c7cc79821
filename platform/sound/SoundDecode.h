#pragma once
// Decoding of the sound files the library plays: RIFF WAV (PCM 8/16/24/32 bit, 32-bit float)
// and Ogg Vorbis, into 16-bit frames of one or two channels, and the sources voices read from.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct OggVorbis_File;

namespace snd {

// Sounds beyond these are refused rather than decoded.
inline constexpr int32_t kMinRate = 1000;
inline constexpr int32_t kMaxRate = 384000;
inline constexpr uint64_t kMaxDecodedFrames = uint64_t{1} << 28;

struct PcmData {
    int32_t rate = 0;
    int32_t channels = 0;         // 1 or 2 (more channels in the file are mixed down to two)
    std::vector<int16_t> samples; // interleaved
    int64_t Frames() const { return channels ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

enum class SoundKind { Unknown, Wav, Ogg };
// By the first bytes: "RIFF....WAVE" or "OggS".
SoundKind SniffSound(const uint8_t* data, size_t size);

// False with a reason when the image is no WAV file the library can play; `out` is then unchanged.
bool ParseWav(const uint8_t* data, size_t size, PcmData& out, std::string* error = nullptr);
// Decodes a whole Ogg Vorbis image.
bool DecodeOgg(const uint8_t* data, size_t size, PcmData& out, std::string* error = nullptr);
// Either, by the image's first bytes.
bool DecodeSound(const uint8_t* data, size_t size, PcmData& out, std::string* error = nullptr);

// Stereo frames for a voice, at the source's own rate.
class Source {
public:
    virtual ~Source() = default;
    virtual int32_t Rate() const = 0;
    // Frames in one pass.
    virtual int64_t Length() const = 0;
    // Reads up to `frames` stereo frames; 0 at the end.
    virtual int32_t Read(int16_t* stereo, int32_t frames) = 0;
    virtual bool Seek(int64_t frame) = 0;
};

// Decoded sound in memory.
class MemorySource : public Source {
public:
    explicit MemorySource(PcmData pcm) : m_pcm(std::move(pcm)) {}
    int32_t Rate() const override { return m_pcm.rate; }
    int64_t Length() const override { return m_pcm.Frames(); }
    int32_t Read(int16_t* stereo, int32_t frames) override;
    bool Seek(int64_t frame) override;

private:
    PcmData m_pcm;
    int64_t m_pos = 0;
};

// The compressed bytes a Vorbis decoder reads from, as a seekable file.
struct OggMemory {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
};

// Ogg Vorbis decoded as it plays, from the compressed file held in memory. Damaged pages and
// holes in the stream are skipped; a stream that cannot go on ends there.
class VorbisSource : public Source {
public:
    ~VorbisSource() override;
    // Null when the image is no Vorbis stream.
    static std::unique_ptr<VorbisSource> Open(std::vector<uint8_t> file, std::string* error = nullptr);
    int32_t Rate() const override { return m_rate; }
    int64_t Length() const override { return m_length; }
    int32_t Read(int16_t* stereo, int32_t frames) override;
    bool Seek(int64_t frame) override;

private:
    VorbisSource() = default;
    std::vector<uint8_t> m_file;
    OggMemory m_memory;
    std::unique_ptr<OggVorbis_File> m_vorbis;
    bool m_open = false;
    int32_t m_rate = 0;
    int64_t m_length = 0;
};

// A source for a whole sound file: WAV is decoded at once, Ogg Vorbis as it plays.
std::unique_ptr<Source> OpenSource(std::vector<uint8_t> file, std::string* error = nullptr);

} // namespace snd
