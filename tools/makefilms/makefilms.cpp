// Makes the event films of the game: each scene of Scenes.cpp drawn frame by frame with cairo,
// encoded with Theora into our film container (videos/<name>.kvf), its last frame as the
// closing picture (gfx/videos/<name>.png), the window's frame, background and parchment, and
// the short sound tracks in Ogg Vorbis (musik/Streams/film_<track>.ogg). The Alderman's film
// also lies in the game folder as "sound.cp0" for the outside player. Same bytes every run.
#include <fontconfig/fontconfig.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "DrawKit.h"
#include "Scenes.h"
#include "Video.h"

namespace fs = std::filesystem;

namespace {

// 48 frames at 12 a second give a film of 4 seconds. main derives each scene's time and the length
// of the sound tracks from these two, so changing either one shifts both.
constexpr int kFps = 12;
constexpr int kFrames = 48;
constexpr int kSampleRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// Makes missing parent folders first. An error there is dropped on purpose: if the folder really
// is absent, the stream fails to open and the check after the write reports it.
bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "makefilms: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Clamps before rounding, so the cast cannot wrap: 235.045 gives 235, -3 gives 0 and 300 gives
// 255.
uint8_t Clamp255(double v) {
    return static_cast<uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, v))));
}

// ---- Pictures into Theora ----------------------------------------------------------------------

class FilmEncoder {
public:
    // Sets up the encoder and collects the stream headers. Callers must test Ok() before the first
    // Add, because a constructor cannot return a failure.
    FilmEncoder(int width, int height) : m_width(width), m_height(height) {
        th_info info;
        th_info_init(&info);
        // Theora codes whole 16 x 16 blocks, so the coded frame is rounded up to a multiple of 16:
        // width 400 stays 400, height 250 becomes 256. The picture size and offset tell a decoder
        // to show only the top left 400 x 250.
        info.frame_width = static_cast<ogg_uint32_t>((width + 15) & ~15);
        info.frame_height = static_cast<ogg_uint32_t>((height + 15) & ~15);
        info.pic_width = static_cast<ogg_uint32_t>(width);
        info.pic_height = static_cast<ogg_uint32_t>(height);
        info.pic_x = 0;
        info.pic_y = 0;
        info.colorspace = TH_CS_UNSPECIFIED;
        info.pixel_fmt = TH_PF_420;
        // With no target bitrate the quality setting (0 to 63) alone steers the encoder, so the
        // size of a film follows from its content.
        info.target_bitrate = 0;
        info.quality = 44;
        info.fps_numerator = kFps;
        info.fps_denominator = 1;
        info.aspect_numerator = 1;
        info.aspect_denominator = 1;
        m_frameWidth = static_cast<int>(info.frame_width);
        m_frameHeight = static_cast<int>(info.frame_height);
        m_encoder = th_encode_alloc(&info);
        th_info_clear(&info);
        m_film.width = width;
        m_film.height = height;
        m_film.fpsNumerator = kFps;
        m_film.fpsDenominator = 1;
        // Leaving early keeps the packet list empty, which Ok() reports as failure.
        if (!m_encoder) return;
        th_comment comment;
        th_comment_init(&comment);
        ogg_packet op;
        // Theora hands out its header packets one call at a time and needs them fetched before the
        // first frame. The packet memory belongs to the encoder and is reused, hence the copy.
        while (th_encode_flushheader(m_encoder, &comment, &op) > 0)
            m_film.packets.emplace_back(op.packet, op.packet + op.bytes);
        th_comment_clear(&comment);
        // 16 is black in video-range luma and 128 is neutral chroma. Add overwrites only the
        // picture area, so the padding below row 249 keeps these values and stays black in every
        // frame.
        m_y.assign(static_cast<size_t>(m_frameWidth * m_frameHeight), 16);
        m_cb.assign(static_cast<size_t>(m_frameWidth * m_frameHeight / 4), 128);
        m_cr.assign(static_cast<size_t>(m_frameWidth * m_frameHeight / 4), 128);
    }
    ~FilmEncoder() {
        if (m_encoder) th_encode_free(m_encoder);
    }

    // A Theora stream has exactly three headers (info, comment, setup). This holds only before the
    // first Add, since frame packets go into the same list.
    bool Ok() const { return m_encoder && m_film.packets.size() == 3; }

    // Converts one picture to planar 4:2:0 and encodes it. The picture must be at least the size
    // given to the constructor, and `last` must be true for the final frame only, as it marks the
    // end of the stream.
    bool Add(const Picture& picture, bool last) {
        // Cairo may hold back drawing, so the surface must be flushed before its pixels are read
        // directly. Rows are found by the stride in bytes, which can exceed the width times four.
        cairo_surface_flush(picture.surface());
        const unsigned char* data = cairo_image_surface_get_data(picture.surface());
        const int stride = cairo_image_surface_get_stride(picture.surface());
        // Full-range RGB to the video range of BT.601, chroma averaged over 2 x 2 pixels.
        for (int y = 0; y < m_height; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
            for (int x = 0; x < m_width; ++x) {
                const uint32_t p = row[x];
                const double r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
                // Black (0, 0, 0) gives 16 and white (255, 255, 255) gives 16 + 0.859 * 255 = 235,
                // the two ends of the video range.
                m_y[static_cast<size_t>(y * m_frameWidth + x)] =
                    Clamp255(16 + 0.257 * r + 0.504 * g + 0.098 * b);
            }
        }
        // An odd width or height gets one more chroma column or row; for 400 x 250 this is 200 x
        // 125.
        for (int y = 0; y < m_height / 2 + (m_height & 1); ++y) {
            for (int x = 0; x < m_width / 2 + (m_width & 1); ++x) {
                double r = 0, g = 0, b = 0;
                int n = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const int sx = x * 2 + dx, sy = y * 2 + dy;
                        // At an odd right or bottom edge part of the 2 x 2 block lies outside the
                        // picture. Those pixels are skipped and n counts the real ones, never less
                        // than one, so the division below is sound.
                        if (sx >= m_width || sy >= m_height) continue;
                        const uint32_t p = reinterpret_cast<const uint32_t*>(data + sy * stride)[sx];
                        r += (p >> 16) & 255;
                        g += (p >> 8) & 255;
                        b += p & 255;
                        ++n;
                    }
                r /= n, g /= n, b /= n;
                const size_t at = static_cast<size_t>(y * (m_frameWidth / 2) + x);
                // Grey cancels out to 128 in both planes. Pure red (255, 0, 0) gives Cb 90 and Cr
                // 240.
                m_cb[at] = Clamp255(128 - 0.148 * r - 0.291 * g + 0.439 * b);
                m_cr[at] = Clamp255(128 + 0.439 * r - 0.368 * g - 0.071 * b);
            }
        }
        // The order Y, Cb, Cr is fixed by Theora, and each plane is described by its padded size,
        // not the visible one. Swapping the last two would exchange red and blue tints.
        th_ycbcr_buffer planes;
        planes[0] = {m_frameWidth, m_frameHeight, m_frameWidth, m_y.data()};
        planes[1] = {m_frameWidth / 2, m_frameHeight / 2, m_frameWidth / 2, m_cb.data()};
        planes[2] = {m_frameWidth / 2, m_frameHeight / 2, m_frameWidth / 2, m_cr.data()};
        if (th_encode_ycbcr_in(m_encoder, planes) != 0) return false;
        ogg_packet op;
        int got = 0;
        // Fetches all packets of this frame before the next one goes in. A positive result is a
        // packet, zero means none is left and a negative one is an error, which is why zero counts
        // as success below. frameCount leaves out the three headers that share the list.
        while ((got = th_encode_packetout(m_encoder, last ? 1 : 0, &op)) > 0) {
            m_film.packets.emplace_back(op.packet, op.packet + op.bytes);
            ++m_film.frameCount;
        }
        return got == 0;
    }

    // Call it after the frame added with `last` set; before that the film would lack its end.
    std::vector<uint8_t> Bytes() const { return MAVQ_WriteFilm(m_film); }

private:
    // m_width and m_height are the visible size, m_frameWidth and m_frameHeight the size padded to
    // 16, which is also the row length of the planes.
    int m_width, m_height, m_frameWidth = 0, m_frameHeight = 0;
    // Owned here and freed in the destructor; null when the encoder could not be made.
    th_enc_ctx* m_encoder = nullptr;
    MAVQ_FilmFile m_film;
    // The planes are kept between frames and refilled by each Add, so the padding has to be set
    // only once.
    std::vector<uint8_t> m_y, m_cb, m_cr;
};

// ---- Sound tracks into Ogg Vorbis -------------------------------------------------------------

class Noise {
public:
    explicit Noise(uint32_t seed) : m_state(seed) {}
    // A linear congruential generator: the unsigned state wraps at 2^32 by design. The low 8 bits,
    // the least random ones, are dropped, and the other 24 are scaled to -1 up to just below 1.
    // The same seed gives the same noise on each run, unlike a library's random source.
    double Next() {
        m_state = m_state * 1664525u + 1013904223u;
        return (m_state >> 8) / double(1 << 24) * 2 - 1;
    }

private:
    uint32_t m_state;
};

// A sine with weaker second and third harmonics. The sum can pass 1 but stays below 1.5, so
// callers scale it down.
double Tone(double t, double f) {
    return std::sin(2 * kPi * f * t) + 0.35 * std::sin(4 * kPi * f * t) + 0.15 * std::sin(6 * kPi * f * t);
}

// A note from `start` for `length` seconds with a short attack and a falling tail.
double Note(double t, double start, double length, double f, double decay = 3.0) {
    // Times outside the note give silence, so callers can add up all notes for every sample
    // without checking which one sounds.
    const double k = t - start;
    if (k < 0 || k > length) return 0;
    // The level rises over the first 1/40 second and falls to zero over the last 1/20, so a note
    // starts and ends without a click even if the decay has not yet silenced it.
    return Tone(k, f) * std::fmin(1.0, k * 40) * std::exp(-k * decay) * std::fmin(1.0, (length - k) * 20);
}

// Synthesises a mono track sample by sample, picking the recipe by name. An unknown name is not an
// error: it gives silence of the full length.
std::vector<float> MakeTrack(const std::string& name, double seconds) {
    const size_t n = static_cast<size_t>(seconds * kSampleRate);
    std::vector<float> s(n);
    // The seed comes from the name's length and first letter, so each track's noise is repeatable:
    // "storm" adds 5 * 131 + 115 = 770.
    Noise noise(0x5eed0000u + static_cast<uint32_t>(name.size() * 131 + name[0]));
    double low = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kSampleRate;
        double v = 0;
        const double white = noise.Next();
        // A one-pole low-pass: low moves 5 % of the way to each new noise value, leaving a soft
        // rumble. It runs for every track, since it needs the unbroken past of the noise.
        low += (white - low) * 0.05;
        if (name == "fanfare") {
            // Each row is start, length and frequency in hertz. The last two rows start together
            // and form a chord; two more notes follow at 2.4 seconds.
            const double notes[5][3] = {
                {0.0, 0.3, 392}, {0.3, 0.3, 523}, {0.6, 0.3, 659}, {0.9, 1.4, 784}, {0.9, 1.4, 523}};
            for (const auto& nt : notes)
                v += 0.22 * Note(t, nt[0], nt[1], nt[2], 1.2);
            v += 0.1 * Note(t, 2.4, 1.4, 784, 1.5) + 0.1 * Note(t, 2.4, 1.4, 988, 1.5);
        } else if (name == "bells") {
            // Eight strokes 0.45 seconds apart go twice through the four tones and ring into each
            // other. The slow sine swings the loudness between 0.2 and 1.
            const double tones[4] = {659, 523, 587, 392};
            for (int k = 0; k < 8; ++k)
                v += 0.3 * Note(t, k * 0.45, 1.6, tones[k % 4], 2.2) *
                     (0.6 + 0.4 * std::sin(2 * kPi * 2.7 * t));
        } else if (name == "drums") {
            for (int k = 0; k < 12; ++k) {
                const double at = k * 0.33, d = t - at;
                // The pitch drops during the beat, from 80 Hz at the start to 32 Hz at 0.3
                // seconds. Beats are 0.33 seconds apart, so they never overlap.
                if (d >= 0 && d < 0.3) v += 0.6 * std::sin(2 * kPi * (80 - d * 80) * d) * std::exp(-d * 14);
            }
            v += 0.05 * low;
        } else if (name == "waves") {
            v = 0.5 * low * (0.6 + 0.4 * std::sin(2 * kPi * 0.35 * t)) + 0.08 * Note(t, 0.5, 3, 440, 0.6);
        } else if (name == "launch") {
            // Five short bursts of noise, the last at 1.12 seconds, then from 1.9 seconds a low
            // rumble that swells within a tenth of a second and dies away.
            for (int k = 0; k < 5; ++k) {
                const double d = t - k * 0.28;
                if (d >= 0 && d < 0.12) v += 0.5 * white * std::exp(-d * 40);
            }
            const double d = t - 1.9;
            if (d >= 0) v += 0.9 * low * 3 * std::exp(-d * 1.8) * std::fmin(1.0, d * 10);
        } else if (name == "storm") {
            v = 0.4 * low * 2 + 0.15 * white * (0.5 + 0.5 * std::sin(t * 3)) +
                0.15 * Note(t, 0.2, 3.5, 110, 0.5);
        } else if (name == "drone") {
            v = 0.18 * Note(t, 0.0, seconds, 147, 0.3) + 0.14 * Note(t, 0.0, seconds, 175, 0.3) + 0.05 * low;
        } else if (name == "fire") {
            v = 0.5 * low * 2;
            // Next() is spread over -1 to 1, so about 0.25 % of the samples pass, some 55 crackles
            // a second. This second draw per sample also changes the noise that follows.
            if (noise.Next() > 0.995) v += 0.8 * white;
        }
        // The whole mix fades out over the last quarter second, which also ends notes that run
        // past the track, such as the last bell. The clamp then holds loud sums within the range
        // of the encoder's input.
        s[i] = static_cast<float>(std::fmax(-1.0, std::fmin(1.0, v * std::fmin(1.0, (seconds - t) * 4))));
    }
    return s;
}

// Returns a complete Ogg file in memory, or an empty vector if the encoder refuses the settings;
// main takes empty as failure.
std::vector<uint8_t> EncodeVorbis(const std::vector<float>& samples, uint32_t serial) {
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, kSampleRate, 0.2f) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // The serial is passed in rather than drawn at random, as is common for Ogg, because it is
    // written into every page and would change the bytes.
    ogg_stream_init(&os, static_cast<int>(serial));
    ogg_packet header, comments, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &code);
    ogg_page page;
    // Pages point into the stream's own memory, which the next call may reuse, so they are copied
    // at once.
    auto take = [&](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    // Flushing forces the three headers out now, because Vorbis requires the first audio packet to
    // begin on a new page.
    while (ogg_stream_flush(&os, &page))
        take(page);
    size_t at = 0;
    bool eos = false;
    while (!eos) {
        const size_t chunk = std::min<size_t>(1024, samples.size() - at);
        if (chunk == 0) {
            // Zero samples tell Vorbis that the input has ended; it then releases what it holds
            // back and marks the last packet. 99225 samples go in as 96 chunks of 1024, one of
            // 921, then this empty one.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(chunk));
            std::memcpy(buffer[0], samples.data() + at, chunk * sizeof(float));
            vorbis_analysis_wrote(&vd, static_cast<int>(chunk));
            at += chunk;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &page)) {
                    take(page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        // Once the end has been signalled no more input can come, so remaining packets are flushed
        // and the loop ends even if no page carried the end mark.
        if (chunk == 0 && !eos) {
            while (ogg_stream_flush(&os, &page))
                take(page);
            eos = true;
        }
    }
    // The order matters: the block refers to the analysis state and that to the info, so the info
    // goes last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// ---- The window's own pictures -------------------------------------------------------------------

// The frame's eight pieces side by side: corners (15 x 15) top left, top right, bottom right,
// bottom left, then the top and bottom edges (25 x 12) and the right and left edges (12 x 15).
Picture FramePieces() {
    // The strip is 134 pixels wide: corners from 0, top edge at 60, bottom at 85, right at 110 and
    // left at 122. Whoever cuts the pieces out relies on these offsets, so they must change
    // together.
    Picture p(15 * 4 + 25 * 2 + 12 * 2, 15);
    cairo_t* cr = p.cr();
    const Rgb wood = Darker(Palette::Wood, 0.15);
    // Shades a bar across its thickness: top to bottom if `across`, else left to right. Gradient
    // points are in picture coordinates, so they must include the bar's own x or y.
    auto bar = [&](double x, double y, double w, double h, bool across) {
        cairo_rectangle(cr, x, y, w, h);
        cairo_pattern_t* g = across ? cairo_pattern_create_linear(0, y, 0, y + h)
                                    : cairo_pattern_create_linear(x, 0, x + w, 0);
        const Rgb a = Lit(wood, 0.6), b = Lit(wood, -0.5);
        cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
        cairo_pattern_add_color_stop_rgb(g, 0.5, wood.r, wood.g, wood.b);
        cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        // The context keeps its own reference to the pattern, so this gives up only ours.
        cairo_pattern_destroy(g);
    };
    for (int c = 0; c < 4; ++c) {
        const double x = c * 15;
        cairo_rectangle(cr, x, 0, 15, 15);
        FillLit(cr, wood, 0.3);
        Outline(cr, wood);
        cairo_arc(cr, x + 7.5, 7.5, 3.5, 0, 2 * kPi);
        FillLit(cr, Rgb{0.95, 0.78, 0.22}, 0.4);
        Outline(cr, Rgb{0.95, 0.78, 0.22}, 0.6);
    }
    bar(60, 0, 25, 12, true);
    bar(85, 0, 25, 12, true);
    bar(110, 0, 12, 15, false);
    bar(122, 0, 12, 15, false);
    return p;
}

Picture Background() {
    Picture p(64, 64);
    cairo_t* cr = p.cr();
    const Rgb wood = Darker(Palette::Wood, 0.35);
    cairo_rectangle(cr, 0, 0, 64, 64);
    SetColour(cr, wood);
    cairo_fill(cr);
    SetColour(cr, Darker(wood, 0.3), 0.6);
    cairo_set_line_width(cr, 1);
    // Four boards of 16 pixels, each with one upright joint, staggered by 23 and wrapped at 64: x
    // = 0, 23, 46 and 5. The added 0.5 puts a line of width 1 on the middle of a pixel, where it
    // stays sharp.
    for (int i = 0; i < 4; ++i) {
        cairo_move_to(cr, 0, i * 16 + 0.5);
        cairo_line_to(cr, 64, i * 16 + 0.5);
        cairo_move_to(cr, (i * 23) % 64 + 0.5, i * 16);
        cairo_line_to(cr, (i * 23) % 64 + 0.5, i * 16 + 16);
    }
    cairo_stroke(cr);
    return p;
}

Picture ParchmentPanel() {
    Picture p(406, 160);
    cairo_t* cr = p.cr();
    cairo_rectangle(cr, 0, 0, 406, 160);
    // The outer circle reaches 260 pixels from (203, 80), while the corners are only about 218
    // away, so the darker tone is approached but not fully reached.
    cairo_pattern_t* g = cairo_pattern_create_radial(203, 60, 20, 203, 80, 260);
    const Rgb a = Palette::Parchment, b = Darker(Palette::Parchment, 0.2);
    cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    return p;
}

} // namespace

// Returns 2 for wrong arguments and 1 at the first failure, leaving the files written so far in
// place.
int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: makefilms OUT_FOLDER [SHEETS_FOLDER]\n");
        return 2;
    }
    const fs::path out = argv[1];
    ContactSheet sheet;
    std::map<std::string, bool> tracks;
    // Counts up with each new track, so the serials, and with them the bytes of the sound files,
    // depend on the order of Scenes().
    uint32_t serial = 1;
    for (const Scene& scene : Scenes()) {
        FilmEncoder encoder(kFilmWidth, kFilmHeight);
        if (!encoder.Ok()) {
            std::fprintf(stderr, "makefilms: the encoder did not start\n");
            return 1;
        }
        for (int f = 0; f < kFrames; ++f) {
            Picture frame(kFilmWidth, kFilmHeight);
            // Dividing by 47, not 48, makes the last frame land exactly on t = 1, the moment the
            // closing picture shows.
            scene.draw(frame.cr(), double(f) / (kFrames - 1), scene.variant);
            if (f == kFrames / 3) sheet.Add(std::string(scene.name) + " (middle)", frame);
            if (!encoder.Add(frame, f == kFrames - 1)) {
                std::fprintf(stderr, "makefilms: %s: a frame did not encode\n", scene.name);
                return 1;
            }
            if (f == kFrames - 1) {
                sheet.Add(scene.name, frame);
                // Saved from the drawing itself, so the closing picture has no Theora losses.
                if (!frame.WritePng(out / "gfx" / "videos" / (std::string(scene.name) + ".png"))) return 1;
            }
        }
        const std::vector<uint8_t> film = encoder.Bytes();
        if (!WriteFile(out / "videos" / (std::string(scene.name) + ".kvf"), film)) return 1;
        if (std::strcmp(scene.name, "alderman") == 0 && !WriteFile(out / "sound.cp0", film)) return 1;
        // Several scenes may share a track. Looking up a new name inserts false, so each track is
        // made once, at the first scene that uses it.
        if (!tracks[scene.track]) {
            tracks[scene.track] = true;
            const std::vector<uint8_t> ogg =
                EncodeVorbis(MakeTrack(scene.track, double(kFrames) / kFps + 0.5), serial++);
            if (ogg.empty() ||
                !WriteFile(out / "musik" / "Streams" / ("film_" + std::string(scene.track) + ".ogg"), ogg))
                return 1;
        }
    }
    const Picture frame = FramePieces(), background = Background(), panel = ParchmentPanel();
    if (!frame.WritePng(out / "gfx" / "videos" / "frame.png") ||
        !background.WritePng(out / "gfx" / "videos" / "background.png") ||
        !panel.WritePng(out / "gfx" / "videos" / "parchment.png"))
        return 1;
    if (argc == 3 && !sheet.Write(fs::path(argv[2]) / "films.png")) return 1;
    cairo_debug_reset_static_data();
    FcFini();
    return 0;
}
