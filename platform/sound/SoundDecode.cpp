#include "SoundDecode.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

// Debian's stb is a compiled library: take the declarations only.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace snd {

namespace {

uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;

// One sample of the file as 16 bits.
int16_t ReadSample(const uint8_t* p, uint16_t tag, uint16_t bits) {
    if (tag == kTagFloat) {
        float f;
        const uint32_t u = Le32(p);
        std::memcpy(&f, &u, sizeof f);
        if (!(f == f)) return 0; // NaN
        if (f > 1.0f) f = 1.0f;
        if (f < -1.0f) f = -1.0f;
        return static_cast<int16_t>(f * 32767.0f);
    }
    switch (bits) {
    case 8:
        return static_cast<int16_t>((static_cast<int32_t>(p[0]) - 128) * 256);
    case 16:
        return static_cast<int16_t>(Le16(p));
    case 24:
        return static_cast<int16_t>(Le16(p + 1));
    default:
        return static_cast<int16_t>(Le16(p + 2));
    }
}

} // namespace

SoundKind SniffSound(const uint8_t* data, size_t size) {
    if (!data) return SoundKind::Unknown;
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0)
        return SoundKind::Wav;
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) return SoundKind::Ogg;
    return SoundKind::Unknown;
}

bool ParseWav(const uint8_t* data, size_t size, PcmData& out, std::string* error) {
    if (SniffSound(data, size) != SoundKind::Wav) return Fail(error, "not a RIFF WAVE file");
    // The RIFF size may only shorten what is read; the chunks are checked against the real size.
    uint64_t end = size;
    const uint64_t riffEnd = uint64_t{Le32(data + 4)} + 8;
    if (riffEnd < end) end = riffEnd;
    if (end < 12) return Fail(error, "RIFF size too small");

    bool haveFormat = false;
    uint16_t tag = 0, channels = 0, blockAlign = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* body = nullptr;
    uint64_t bodySize = 0;
    uint64_t pos = 12;
    while (pos + 8 <= end) {
        const uint8_t* id = data + pos;
        const uint64_t length = Le32(data + pos + 4);
        const uint64_t start = pos + 8;
        if (length > end - start) return Fail(error, "chunk runs past the end of the file");
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (haveFormat) return Fail(error, "two format chunks");
            if (length < 16) return Fail(error, "format chunk too short");
            const uint8_t* f = data + start;
            tag = Le16(f);
            channels = Le16(f + 2);
            rate = Le32(f + 4);
            blockAlign = Le16(f + 12);
            bits = Le16(f + 14);
            if (tag == kTagExtensible) {
                if (length < 40) return Fail(error, "extensible format chunk too short");
                tag = Le16(f + 24); // the sub-format's first two bytes name the encoding
            }
            haveFormat = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (!haveFormat) return Fail(error, "data before the format chunk");
            body = data + start;
            bodySize = length;
            break;
        }
        pos = start + length + (length & 1);
    }
    if (!haveFormat) return Fail(error, "no format chunk");
    if (!body) return Fail(error, "no data chunk");
    if (tag == kTagPcm) {
        if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return Fail(error, "unsupported sample size");
    } else if (tag == kTagFloat) {
        if (bits != 32) return Fail(error, "unsupported float sample size");
    } else {
        return Fail(error, "unsupported encoding");
    }
    if (channels < 1 || channels > 8) return Fail(error, "unsupported channel count");
    if (rate < static_cast<uint32_t>(kMinRate) || rate > static_cast<uint32_t>(kMaxRate))
        return Fail(error, "unsupported sample rate");
    if (blockAlign != channels * (bits / 8)) return Fail(error, "block size does not match the format");

    const uint64_t frames = bodySize / blockAlign;
    if (frames > kMaxDecodedFrames) return Fail(error, "sound too long");
    const int32_t outChannels = channels >= 2 ? 2 : 1;
    PcmData pcm;
    pcm.rate = static_cast<int32_t>(rate);
    pcm.channels = outChannels;
    pcm.samples.resize(static_cast<size_t>(frames) * outChannels);
    const uint32_t bytes = bits / 8;
    for (uint64_t i = 0; i < frames; ++i) {
        const uint8_t* frame = body + i * blockAlign;
        for (int32_t c = 0; c < outChannels; ++c)
            pcm.samples[static_cast<size_t>(i) * outChannels + c] = ReadSample(frame + c * bytes, tag, bits);
    }
    out = std::move(pcm);
    return true;
}

bool DecodeOgg(const uint8_t* data, size_t size, PcmData& out, std::string* error) {
    if (SniffSound(data, size) != SoundKind::Ogg) return Fail(error, "not an Ogg file");
    if (size > static_cast<size_t>(INT_MAX)) return Fail(error, "file too large");
    int channels = 0, rate = 0;
    short* decoded = nullptr;
    const int frames = stb_vorbis_decode_memory(data, static_cast<int>(size), &channels, &rate, &decoded);
    if (frames < 0 || !decoded || channels < 1) {
        std::free(decoded);
        return Fail(error, "not a Vorbis stream that can be decoded");
    }
    if (rate < kMinRate || rate > kMaxRate) {
        std::free(decoded);
        return Fail(error, "unsupported sample rate");
    }
    const int32_t outChannels = channels >= 2 ? 2 : 1;
    PcmData pcm;
    pcm.rate = rate;
    pcm.channels = outChannels;
    pcm.samples.resize(static_cast<size_t>(frames) * outChannels);
    for (int i = 0; i < frames; ++i)
        for (int32_t c = 0; c < outChannels; ++c)
            pcm.samples[static_cast<size_t>(i) * outChannels + c] =
                decoded[static_cast<size_t>(i) * channels + c];
    std::free(decoded);
    out = std::move(pcm);
    return true;
}

bool DecodeSound(const uint8_t* data, size_t size, PcmData& out, std::string* error) {
    switch (SniffSound(data, size)) {
    case SoundKind::Wav:
        return ParseWav(data, size, out, error);
    case SoundKind::Ogg:
        return DecodeOgg(data, size, out, error);
    default:
        return Fail(error, "not a WAV or Ogg Vorbis file");
    }
}

int32_t MemorySource::Read(int16_t* stereo, int32_t frames) {
    const int64_t left = Length() - m_pos;
    const int32_t n = static_cast<int32_t>(left < frames ? (left > 0 ? left : 0) : frames);
    const int16_t* src = m_pcm.samples.data() + m_pos * m_pcm.channels;
    if (m_pcm.channels == 2) {
        std::memcpy(stereo, src, static_cast<size_t>(n) * 2 * sizeof(int16_t));
    } else {
        for (int32_t i = 0; i < n; ++i)
            stereo[2 * i] = stereo[2 * i + 1] = src[i];
    }
    m_pos += n;
    return n;
}

bool MemorySource::Seek(int64_t frame) {
    if (frame < 0 || frame > Length()) return false;
    m_pos = frame;
    return true;
}

VorbisSource::~VorbisSource() {
    if (m_vorbis) stb_vorbis_close(m_vorbis);
}

std::unique_ptr<VorbisSource> VorbisSource::Open(std::vector<uint8_t> file, std::string* error) {
    if (SniffSound(file.data(), file.size()) != SoundKind::Ogg) {
        Fail(error, "not an Ogg file");
        return nullptr;
    }
    if (file.size() > static_cast<size_t>(INT_MAX)) {
        Fail(error, "file too large");
        return nullptr;
    }
    std::unique_ptr<VorbisSource> source(new VorbisSource());
    source->m_file = std::move(file);
    int err = 0;
    source->m_vorbis =
        stb_vorbis_open_memory(source->m_file.data(), static_cast<int>(source->m_file.size()), &err, nullptr);
    if (!source->m_vorbis) {
        Fail(error, "not a Vorbis stream that can be decoded");
        return nullptr;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(source->m_vorbis);
    if (info.channels < 1 || static_cast<int64_t>(info.sample_rate) < kMinRate ||
        static_cast<int64_t>(info.sample_rate) > kMaxRate) {
        Fail(error, "unsupported Vorbis format");
        return nullptr;
    }
    source->m_rate = static_cast<int32_t>(info.sample_rate);
    source->m_length = stb_vorbis_stream_length_in_samples(source->m_vorbis);
    return source;
}

int32_t VorbisSource::Read(int16_t* stereo, int32_t frames) {
    if (frames <= 0) return 0;
    const int n = stb_vorbis_get_samples_short_interleaved(m_vorbis, 2, stereo, frames * 2);
    return n > 0 ? n : 0;
}

bool VorbisSource::Seek(int64_t frame) {
    if (frame < 0 || frame > m_length) return false;
    if (frame == 0) return stb_vorbis_seek_start(m_vorbis) != 0;
    return stb_vorbis_seek(m_vorbis, static_cast<unsigned int>(frame)) != 0;
}

std::unique_ptr<Source> OpenSource(std::vector<uint8_t> file, std::string* error) {
    switch (SniffSound(file.data(), file.size())) {
    case SoundKind::Wav: {
        PcmData pcm;
        if (!ParseWav(file.data(), file.size(), pcm, error)) return nullptr;
        return std::make_unique<MemorySource>(std::move(pcm));
    }
    case SoundKind::Ogg:
        return VorbisSource::Open(std::move(file), error);
    default:
        Fail(error, "not a WAV or Ogg Vorbis file");
        return nullptr;
    }
}

} // namespace snd
