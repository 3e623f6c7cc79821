/*
 * A film is loaded whole into memory and its Theora packets are decoded into 32-bit pixels at the
 * pace of a millisecond clock. Opening checks the header and every packet length before the
 * decoder is set up from the first three packets. Starting sets the time origin, and each render
 * call then works out the due frame, locks the caller's texture and decodes up to that frame.
 * Texture access and clock are globals shared by all films, and the texture access must be set
 * before frames can be shown. A decoding or lock failure marks the film as broken for good.
 */
#include "Video.h"

#include <theora/theoradec.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>

#include "Path.h"
#include "Time.h"

namespace {

constexpr char kMagic[4] = {'K', 'V', 'F', '1'};
constexpr uint32_t kVersion = 1;
// The magic is followed by seven 32-bit fields: version, width, height, the two parts of the frame
// rate, frame count and packet count, 32 bytes in all.
constexpr size_t kHeaderBytes = 4 + 7 * 4;
// A Theora stream begins with three header packets: identification, comment and setup. Picture
// data starts at index 3.
constexpr uint32_t kHeaderPackets = 3;
// The decoder allocates its planes for the stream's frame, which may exceed the picture by
// its offsets (at most 255) and the rounding to whole blocks; a larger frame is a damaged file.
constexpr uint32_t kMaxFrameSide = MAVQ_MAX_SIDE + 256 + 16;
// A film of the game is a few hundred kilobytes; anything past this is no film of ours.
constexpr std::streamoff kMaxFileBytes = 64 * 1024 * 1024;

MAVQ_TextureAccess g_access;
uint32_t (*g_clock)() = nullptr;

uint32_t Now() {
    return g_clock ? g_clock() : static_cast<uint32_t>(timeGetTime());
}

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Writes the lowest byte first, the order that ReadU32 expects.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint8_t Clamp255(int32_t v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

} // namespace

struct MAVQ_Video {
    std::vector<uint8_t> bytes;
    // Offset and length of every packet inside `bytes`.
    std::vector<std::pair<size_t, uint32_t>> packets;
    MAVQ_Info info{};
    th_info theora{};
    th_comment comment{};
    th_dec_ctx* decoder = nullptr;
    size_t nextPacket = kHeaderPackets;
    // -1 means that no frame was decoded yet, so frame 0 is due as soon as the film starts.
    int32_t shownFrame = -1;
    uint32_t startMs = 0;
    bool started = false;
    bool broken = false;

    // Parse can fail before OpenDecoder ran; the structures are then still zeroed and hold nothing
    // to release, and the decoder is null.
    ~MAVQ_Video() {
        if (decoder) th_decode_free(decoder);
        th_comment_clear(&comment);
        th_info_clear(&theora);
    }

    bool Parse() {
        if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kMagic, 4) != 0) return false;
        const uint8_t* h = bytes.data() + 4;
        if (ReadU32(h) != kVersion) return false;
        const uint32_t width = ReadU32(h + 4), height = ReadU32(h + 8);
        const uint32_t fpsNum = ReadU32(h + 12), fpsDen = ReadU32(h + 16);
        const uint32_t frames = ReadU32(h + 20), count = ReadU32(h + 24);
        if (width == 0 || height == 0 || width > MAVQ_MAX_SIDE || height > MAVQ_MAX_SIDE) return false;
        if (fpsNum == 0 || fpsDen == 0 || fpsNum > 1000 || fpsDen > 1000) return false;
        // The frame count is limited first, so adding the headers cannot overflow. Every frame has
        // one packet: 250 frames need a count of 253.
        if (frames == 0 || frames > MAVQ_MAX_FRAMES || count != frames + kHeaderPackets) return false;
        size_t at = kHeaderBytes;
        packets.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            // The offset never passes the end of the data, so the subtraction cannot wrap, here or
            // in the length check below.
            if (bytes.size() - at < 4) return false;
            const uint32_t length = ReadU32(bytes.data() + at);
            at += 4;
            if (length > bytes.size() - at) return false;
            // A length of 0 is accepted, as Theora uses an empty packet for a frame that repeats
            // the one before.
            packets.emplace_back(at, length);
            at += length;
        }
        info.size = sizeof(MAVQ_Info);
        info.width = static_cast<int32_t>(width);
        info.height = static_cast<int32_t>(height);
        info.frameCount = static_cast<int32_t>(frames);
        info.fpsNumerator = static_cast<int32_t>(fpsNum);
        info.fpsDenominator = static_cast<int32_t>(fpsDen);
        // The product is made in 64 bits. 250 frames at 25/1 give 250 * 1000 * 1 / 25 = 10000 ms;
        // fractions are cut off.
        info.durationMs = static_cast<int32_t>(static_cast<uint64_t>(frames) * 1000u * fpsDen / fpsNum);
        return OpenDecoder();
    }

    ogg_packet Packet(size_t index) {
        ogg_packet op{};
        // The packet points into the loaded bytes without a copy, so they must not be resized or
        // moved while it is in use.
        op.packet = bytes.data() + packets[index].first;
        op.bytes = packets[index].second;
        op.b_o_s = index == 0 ? 1 : 0;
        op.packetno = static_cast<ogg_int64_t>(index);
        // -1 says that the position is unknown, as the container stores none.
        op.granulepos = -1;
        return op;
    }

    bool OpenDecoder() {
        th_info_init(&theora);
        th_comment_init(&comment);
        th_setup_info* setup = nullptr;
        bool ok = true;
        for (size_t i = 0; i < kHeaderPackets && ok; ++i) {
            ogg_packet op = Packet(i);
            // The call returns a positive value for a header, 0 for picture data and a negative
            // one for an error, so a missing header also ends the loop.
            ok = th_decode_headerin(&theora, &comment, &setup, &op) > 0;
        }
        // The picture must be what the container says, in the one layout we convert.
        ok = ok && static_cast<int32_t>(theora.pic_width) == info.width &&
             static_cast<int32_t>(theora.pic_height) == info.height && theora.pixel_fmt == TH_PF_420 &&
             theora.pic_x + theora.pic_width <= theora.frame_width &&
             theora.pic_y + theora.pic_height <= theora.frame_height && theora.frame_width <= kMaxFrameSide &&
             theora.frame_height <= kMaxFrameSide;
        if (ok) decoder = th_decode_alloc(&theora, setup);
        // The setup data is needed only while the decoder is allocated, so it is freed on both
        // paths; it may still be null here.
        th_setup_free(setup);
        return ok && decoder;
    }

    // Decodes the next frame into the buffer; a duplicate frame keeps the previous picture.
    bool DecodeInto(uint32_t* pixels, int32_t pitch) {
        if (broken || nextPacket >= packets.size()) return false;
        // The index moves on before decoding, and a failure sets broken, so no packet is tried
        // twice.
        ogg_packet op = Packet(nextPacket++);
        ogg_int64_t granule = 0;
        const int result = th_decode_packetin(decoder, &op, &granule);
        if (result != 0 && result != TH_DUPFRAME) {
            broken = true;
            return false;
        }
        // The planes belong to the decoder and hold the picture only until the next packet goes
        // in, so they are converted at once.
        th_ycbcr_buffer planes;
        if (th_decode_ycbcr_out(decoder, planes) != 0) {
            broken = true;
            return false;
        }
        // Repeated frames count as well, which keeps this number in step with the clock.
        ++shownFrame;
        const int32_t px = static_cast<int32_t>(theora.pic_x), py = static_cast<int32_t>(theora.pic_y);
        for (int32_t y = 0; y < info.height; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) +
                                                        static_cast<ptrdiff_t>(y) * pitch);
            // The planes cover the whole coded frame, so picture coordinates are shifted by the
            // picture's offset in it.
            const int32_t fy = py + y;
            const uint8_t* lumaRow = planes[0].data + static_cast<ptrdiff_t>(fy) * planes[0].stride;
            // In 4:2:0 one chroma sample serves a block of 2 by 2 pixels. Halving the shifted
            // coordinate keeps the pairing right for odd offsets too.
            const uint8_t* cbRow = planes[1].data + static_cast<ptrdiff_t>(fy / 2) * planes[1].stride;
            const uint8_t* crRow = planes[2].data + static_cast<ptrdiff_t>(fy / 2) * planes[2].stride;
            for (int32_t x = 0; x < info.width; ++x) {
                const int32_t fx = px + x;
                // The factors are scaled by 256, and the 128 added before the shift rounds. With
                // neutral chroma, luma 16 gives 0 and luma 235 gives (219 * 298 + 128) >> 8 = 255.
                const int32_t c = (lumaRow[fx] - 16) * 298;
                const int32_t d = cbRow[fx / 2] - 128;
                const int32_t e = crRow[fx / 2] - 128;
                const uint8_t r = Clamp255((c + 409 * e + 128) >> 8);
                const uint8_t g = Clamp255((c - 100 * d - 208 * e + 128) >> 8);
                const uint8_t b = Clamp255((c + 516 * d + 128) >> 8);
                row[x] = 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
            }
        }
        return true;
    }

    int32_t DueFrame() const {
        // The unsigned difference survives a wrap of the clock: a start at 0xFFFFFFF0 and a
        // reading of 0x10 give 32 ms.
        const uint64_t elapsed = static_cast<uint32_t>(Now() - startMs);
        // At 25/1, 100 ms give 100 * 25 / 1000 = 2. The cap lies above any frame count Parse
        // accepts, so a long pause still reads as ended and the cast fits.
        return static_cast<int32_t>(
            std::min<uint64_t>(elapsed * static_cast<uint64_t>(info.fpsNumerator) /
                                   (1000u * static_cast<uint64_t>(info.fpsDenominator)),
                               static_cast<uint64_t>(MAVQ_MAX_FRAMES) + 1));
    }
};

int32_t MAVQ_Init(void*) {
    return 1;
}

void MAVQ_SetTextureAccess(const MAVQ_TextureAccess& access) {
    g_access = access;
}

// Passing null brings back timeGetTime. A change while a film runs mixes two time bases, as
// startMs came from the earlier clock.
void MAVQ_SetClock(uint32_t (*now)()) {
    g_clock = now;
}

MAVQ_Video* MAVQ_InitVideo(const char* file, int32_t, int32_t) {
    if (!file || !*file) return nullptr;
    // Opening at the end makes tellg return the file size; a failed tellg gives -1 and is refused
    // with the empty file.
    std::ifstream in(plat::NativePath(file), std::ios::binary | std::ios::ate);
    if (!in) return nullptr;
    const std::streamoff size = in.tellg();
    if (size <= 0 || size > kMaxFileBytes) return nullptr;
    auto video = std::make_unique<MAVQ_Video>();
    video->bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(video->bytes.data()), size)) return nullptr;
    if (!video->Parse()) return nullptr;
    // Ownership passes to the caller, who ends it with MAVQ_CloseVideo; on the earlier returns the
    // unique_ptr frees the film.
    return video.release();
}

int32_t MAVQ_GetVideoInfos(MAVQ_Video* video, MAVQ_Info* info) {
    if (!video || !info) return -1;
    *info = video->info;
    return 0;
}

int32_t MAVQ_StartVideo(MAVQ_Video* video, int32_t, int32_t) {
    if (!video) return -1;
    // Only the time origin is set; the decoder stays at the packet it has reached.
    video->startMs = Now();
    video->started = true;
    return 0;
}

int32_t MAVQ_RenderVideoFrame(MAVQ_Video* video, uint32_t texture) {
    if (!video) return MAVQ_ERROR;
    if (video->broken) return MAVQ_ENDED;
    if (!video->started) return MAVQ_NO_CHANGE;
    const int32_t due = video->DueFrame();
    // The clock alone decides the end, even when the last frames were never decoded.
    if (due >= video->info.frameCount) return MAVQ_ENDED;
    if (due <= video->shownFrame) return MAVQ_NO_CHANGE;
    if (!g_access.lock || !g_access.unlock) return MAVQ_NO_CHANGE;
    uint32_t* pixels = nullptr;
    int32_t w = 0, h = 0, pitch = 0;
    if (!g_access.lock(texture, &pixels, &w, &h, &pitch)) {
        video->broken = true;
        return MAVQ_ERROR;
    }
    // An unusable buffer is noted rather than returned on, because the texture is locked and must
    // be unlocked first.
    bool ok = pixels && w >= video->info.width && h >= video->info.height && pitch >= w * 4;
    // Frames that came late are decoded and dropped: Theora frames build on the ones before.
    while (ok && video->shownFrame < due)
        ok = video->DecodeInto(pixels, pitch);
    g_access.unlock(texture);
    if (!ok) {
        video->broken = true;
        return MAVQ_ERROR;
    }
    return MAVQ_NEW_FRAME;
}

void MAVQ_CloseVideo(MAVQ_Video* video) {
    delete video;
}

// Steps one frame without regard to the clock or to starting, and also returns false once the
// packets are used up.
bool MAVQ_DecodeNextFrame(MAVQ_Video* video, uint32_t* pixels, int32_t pitch) {
    if (!video || !pixels || pitch < video->info.width * 4) return false;
    return video->DecodeInto(pixels, pitch);
}

std::vector<uint8_t> MAVQ_WriteFilm(const MAVQ_FilmFile& film) {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    PutU32(out, kVersion);
    PutU32(out, static_cast<uint32_t>(film.width));
    PutU32(out, static_cast<uint32_t>(film.height));
    PutU32(out, static_cast<uint32_t>(film.fpsNumerator));
    PutU32(out, static_cast<uint32_t>(film.fpsDenominator));
    PutU32(out, static_cast<uint32_t>(film.frameCount));
    // The packets must include the three headers, so Parse accepts the result only if this count
    // is frameCount + 3.
    PutU32(out, static_cast<uint32_t>(film.packets.size()));
    for (const std::vector<uint8_t>& p : film.packets) {
        PutU32(out, static_cast<uint32_t>(p.size()));
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}
