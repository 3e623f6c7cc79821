/*
 * Sound images are recognised by their first bytes and turned into 16-bit frames, either as a
 * whole or while they play. WAV data is checked chunk by chunk and converted at once, while Ogg
 * Vorbis goes through libvorbisfile, which reads the image from memory through callbacks.
 * OpenSource wraps either result as a source that hands out stereo frames. The decoder keeps
 * pointers to the memory record and to the bytes behind it, so both must stay in place until it is
 * cleared. Failures put a reason into the optional error text, and the decoding functions replace
 * their output only on success.
 */
#include "SoundDecode.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>

namespace snd {

namespace {

// Building the value from single bytes works at any alignment and on any host byte order; the
// caller makes sure that the bytes exist.
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Returns false so that a caller can report and leave in one statement; a null error pointer drops
// the reason.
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
        // Copying the bits avoids reading an integer through a float pointer, which the language
        // does not allow.
        std::memcpy(&f, &u, sizeof f);
        // NaN would pass both limits below, and converting it to an integer is undefined.
        if (!(f == f)) return 0; // NaN
        if (f > 1.0f) f = 1.0f;
        if (f < -1.0f) f = -1.0f;
        // Scaling by 32767 keeps 1.0 within range; the cast cuts towards zero, so 0.5 becomes
        // 16383.
        return static_cast<int16_t>(f * 32767.0f);
    }
    switch (bits) {
    case 8:
        // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and
        // 255 becomes 32512.
        return static_cast<int16_t>((static_cast<int32_t>(p[0]) - 128) * 256);
    case 16:
        return static_cast<int16_t>(Le16(p));
    case 24:
        // The bytes are little-endian, so skipping the lowest one keeps the upper 16 bits; the
        // 32-bit case skips two.
        return static_cast<int16_t>(Le16(p + 1));
    default:
        return static_cast<int16_t>(Le16(p + 2));
    }
}

// libvorbisfile reads the image through these, as a seekable file.
size_t OggRead(void* ptr, size_t size, size_t count, void* source) {
    OggMemory& m = *static_cast<OggMemory*>(source);
    if (size == 0 || m.pos >= m.size) return 0;
    // Like fread, this counts whole items: a remainder shorter than one item is not delivered.
    const size_t n = std::min(count, (m.size - m.pos) / size);
    std::memcpy(ptr, m.data + m.pos, n * size);
    m.pos += n * size;
    return n;
}

int OggSeek(void* source, ogg_int64_t offset, int whence) {
    OggMemory& m = *static_cast<OggMemory*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<ogg_int64_t>(m.pos);
    else if (whence == SEEK_END)
        base = static_cast<ogg_int64_t>(m.size);
    else if (whence != SEEK_SET)
        return -1;
    // The offset is compared with the room on either side of the base, so the sum cannot overflow.
    // At position 40 of 100, SEEK_CUR accepts -40 to 60. The end itself is allowed, because
    // libvorbisfile seeks there to find the length.
    if (offset < -base || offset > static_cast<ogg_int64_t>(m.size) - base) return -1;
    m.pos = static_cast<size_t>(base + offset);
    return 0;
}

long OggTell(void* source) {
    return static_cast<long>(static_cast<OggMemory*>(source)->pos);
}

// There is no close callback, so ov_clear leaves the image to its owner.
constexpr ov_callbacks kOggCallbacks = {OggRead, OggSeek, nullptr, OggTell};

// Opens the stream and checks its first link; false (and nothing left to clear) otherwise.
bool OpenVorbis(OggVorbis_File& vf, OggMemory& memory, std::string* error) {
    // OggTell returns a long, which has 32 bits on some platforms; this limit keeps every position
    // within it.
    if (memory.size > static_cast<size_t>(INT_MAX)) return Fail(error, "file too large");
    if (ov_open_callbacks(&memory, &vf, nullptr, 0, kOggCallbacks) != 0)
        return Fail(error, "not a Vorbis stream that can be decoded");
    const vorbis_info* info = ov_info(&vf, -1);
    if (!info || info->channels < 1 || info->rate < kMinRate || info->rate > kMaxRate) {
        // The open has succeeded by now, so the decoder's own memory must be released before
        // refusing the format.
        ov_clear(&vf);
        return Fail(error, "unsupported Vorbis format");
    }
    return true;
}

int16_t ToSample(float f) {
    // Rounds to the nearest step: 0.5 gives 16384, while 1.0 gives 32768 and is clamped to 32767.
    const float v = std::floor(f * 32768.0f + 0.5f);
    if (!(v == v)) return 0; // NaN
    return static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
}

// Reads up to `frames` frames of one or two channels (mono is doubled, channels past the
// second are left out); 0 at the end of the stream or where it cannot go on. Holes left by
// damaged pages are skipped.
int32_t ReadVorbis(OggVorbis_File& vf, int16_t* out, int32_t frames, int32_t outChannels) {
    int32_t done = 0;
    int holes = 0;
    while (done < frames) {
        float** pcm = nullptr;
        int link = 0;
        // One call may deliver fewer frames than asked for, so the loop goes on until the request
        // is filled or the stream stops.
        const long n = ov_read_float(&vf, &pcm, frames - done, &link);
        // A single call skips up to 63 holes; the 64th ends it with the frames gathered so far,
        // which bounds the loop on a badly damaged stream.
        if (n == OV_HOLE && ++holes < 64) continue;
        if (n <= 0) break;
        // A chained stream may change its channel count from link to link, so the count is looked
        // up for the link just read.
        const vorbis_info* info = ov_info(&vf, link);
        const int channels = info ? info->channels : 0;
        if (channels < 1) break;
        for (long i = 0; i < n; ++i, ++done)
            for (int32_t c = 0; c < outChannels; ++c)
                out[static_cast<size_t>(done) * outChannels + c] =
                    ToSample(pcm[std::min(c, channels - 1)][i]);
    }
    return done;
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
    // The RIFF size leaves out its own 8-byte header. The sum is made in 64 bits because
    // 0xFFFFFFFF + 8 would wrap to 7 in 32.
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
        // The loop condition guarantees start <= end, so the subtraction cannot wrap, and every
        // read inside the chunk stays within the image.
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
            // The first data chunk ends the walk; whatever follows it is ignored.
            break;
        }
        // Chunks are padded to an even length, so one of 5 bytes takes 6. Unknown chunks are
        // skipped here too.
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
    // With channels and bits checked above, equality also rules out a zero blockAlign before the
    // division below. Stereo at 24 bits needs 2 * 3 = 6.
    if (blockAlign != channels * (bits / 8)) return Fail(error, "block size does not match the format");

    // An incomplete last frame is dropped: 10 bytes in blocks of 4 give 2 frames.
    const uint64_t frames = bodySize / blockAlign;
    if (frames > kMaxDecodedFrames) return Fail(error, "sound too long");
    // Only the first two channels are kept; the loop below steps by blockAlign and so passes over
    // the others.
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
    // The result is handed over only here, so no failure above can leave a half-filled output.
    out = std::move(pcm);
    return true;
}

bool DecodeOgg(const uint8_t* data, size_t size, PcmData& out, std::string* error) {
    if (SniffSound(data, size) != SoundKind::Ogg) return Fail(error, "not an Ogg file");
    OggMemory memory{data, size, 0};
    OggVorbis_File vf;
    if (!OpenVorbis(vf, memory, error)) return false;
    const vorbis_info* info = ov_info(&vf, -1);
    PcmData pcm;
    pcm.rate = static_cast<int32_t>(info->rate);
    pcm.channels = info->channels >= 2 ? 2 : 1;
    constexpr int32_t kChunk = 4096;
    std::vector<int16_t> chunk(static_cast<size_t>(kChunk) * pcm.channels);
    bool tooLong = false;
    while (const int32_t n = ReadVorbis(vf, chunk.data(), kChunk, pcm.channels)) {
        // The limit is checked before the chunk is appended, so the stored sound does not grow
        // past it.
        if (static_cast<uint64_t>(pcm.Frames()) + n > kMaxDecodedFrames) {
            tooLong = true;
            break;
        }
        pcm.samples.insert(pcm.samples.end(), chunk.begin(),
                           chunk.begin() + static_cast<ptrdiff_t>(n) * pcm.channels);
    }
    // Clearing before the checks below releases the decoder on success and on failure alike.
    ov_clear(&vf);
    if (tooLong) return Fail(error, "sound too long");
    // A stream with valid headers but no decodable frame counts as a failure too.
    if (pcm.samples.empty()) return Fail(error, "not a Vorbis stream that can be decoded");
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
    // The count is cut to what is left: with 100 frames left a request for 1024 returns 100, and
    // the next one returns 0.
    const int32_t n = static_cast<int32_t>(left < frames ? (left > 0 ? left : 0) : frames);
    const int16_t* src = m_pcm.samples.data() + m_pos * m_pcm.channels;
    if (m_pcm.channels == 2) {
        std::memcpy(stereo, src, static_cast<size_t>(n) * 2 * sizeof(int16_t));
    } else {
        // Mono samples are written to both sides, since voices read stereo.
        for (int32_t i = 0; i < n; ++i)
            stereo[2 * i] = stereo[2 * i + 1] = src[i];
    }
    m_pos += n;
    return n;
}

bool MemorySource::Seek(int64_t frame) {
    // Seeking to exactly Length() is allowed, and the next read then returns 0.
    if (frame < 0 || frame > Length()) return false;
    m_pos = frame;
    return true;
}

VorbisSource::~VorbisSource() {
    // m_open is set only after OpenVorbis succeeded; a failed open has already cleaned up and must
    // not be cleared again.
    if (m_open) ov_clear(m_vorbis.get());
}

std::unique_ptr<VorbisSource> VorbisSource::Open(std::vector<uint8_t> file, std::string* error) {
    if (SniffSound(file.data(), file.size()) != SoundKind::Ogg) {
        Fail(error, "not an Ogg file");
        return nullptr;
    }
    std::unique_ptr<VorbisSource> source(new VorbisSource());
    source->m_file = std::move(file);
    // The record points into m_file, so it is filled after the move. The decoder in turn keeps the
    // address of m_memory, which stays fixed because the object lives on the heap.
    source->m_memory = OggMemory{source->m_file.data(), source->m_file.size(), 0};
    source->m_vorbis = std::make_unique<OggVorbis_File>();
    if (!OpenVorbis(*source->m_vorbis, source->m_memory, error)) return nullptr;
    source->m_open = true;
    source->m_rate = static_cast<int32_t>(ov_info(source->m_vorbis.get(), -1)->rate);
    // A damaged last page can claim any length: the length is only a guide for the player.
    const ogg_int64_t total = ov_pcm_total(source->m_vorbis.get(), -1);
    // An error or an empty total gives length 0; the voice then does not loop, and only a seek to
    // frame 0 is accepted.
    source->m_length = total > 0 ? std::min<int64_t>(total, static_cast<int64_t>(kMaxDecodedFrames)) : 0;
    return source;
}

int32_t VorbisSource::Read(int16_t* stereo, int32_t frames) {
    if (frames <= 0) return 0;
    return ReadVorbis(*m_vorbis, stereo, frames, 2);
}

bool VorbisSource::Seek(int64_t frame) {
    if (frame < 0 || frame > m_length) return false;
    return ov_pcm_seek(m_vorbis.get(), frame) == 0;
}

std::unique_ptr<Source> OpenSource(std::vector<uint8_t> file, std::string* error) {
    switch (SniffSound(file.data(), file.size())) {
    case SoundKind::Wav: {
        PcmData pcm;
        // The samples are converted copies, so the file bytes can go when this function returns;
        // the Ogg case has to keep them.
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
