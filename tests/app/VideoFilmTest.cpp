// The video library on the films the data tools make, and on damaged ones.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Video.h"

namespace {

namespace fs = std::filesystem;

fs::path GameDir() {
    return KORVADINE_GAME_DIR;
}

std::vector<uint8_t> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct Rgb {
    int r, g, b;
};
Rgb Channels(uint32_t p) {
    return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)};
}

// Decodes every frame; the count and the last picture.
int DecodeAll(MAVQ_Video* video, std::vector<uint32_t>& last, int width, int height) {
    last.assign(static_cast<size_t>(width * height), 0);
    int frames = 0;
    while (MAVQ_DecodeNextFrame(video, last.data(), width * 4))
        ++frames;
    return frames;
}

TEST(VideoFilmTest, GeneratedFilmDecodesToItsClosingPicture) {
    MAVQ_Video* video = MAVQ_InitVideo((GameDir() / "videos" / "promotion.kvf").c_str(), 0, 2000);
    ASSERT_NE(video, nullptr);
    MAVQ_Info info{};
    ASSERT_EQ(MAVQ_GetVideoInfos(video, &info), 0);
    EXPECT_EQ(info.width, 400);
    EXPECT_EQ(info.height, 250);
    EXPECT_EQ(info.frameCount, 48);
    EXPECT_EQ(info.durationMs, 4000);
    // The game reads the size at bytes 4 and 8 of the record.
    const auto* raw = reinterpret_cast<const uint8_t*>(&info);
    EXPECT_EQ(*reinterpret_cast<const int32_t*>(raw + 4), 400);
    EXPECT_EQ(*reinterpret_cast<const int32_t*>(raw + 8), 250);

    std::vector<uint32_t> frame(400 * 250);
    ASSERT_TRUE(MAVQ_DecodeNextFrame(video, frame.data(), 400 * 4));
    // The first picture: a blue daylight sky at the top, grey cobbles at the bottom.
    const Rgb sky = Channels(frame[5 * 400 + 380]);
    EXPECT_GT(sky.b, sky.r + 40);
    EXPECT_GT(sky.b, 170);
    const Rgb street = Channels(frame[245 * 400 + 200]);
    EXPECT_LT(std::abs(street.r - street.b), 40);
    EXPECT_LT(street.b, sky.b);
    std::vector<uint32_t> last;
    EXPECT_EQ(1 + DecodeAll(video, last, 400, 250), 48);
    EXPECT_FALSE(MAVQ_DecodeNextFrame(video, frame.data(), 400 * 4));
    MAVQ_CloseVideo(video);

    // The last frame is the closing picture the window shows once the film has run.
    int w = 0, h = 0, n = 0;
    const fs::path closing = GameDir().parent_path() / "art" / "gfx" / "videos" / "promotion.png";
    unsigned char* png = stbi_load(closing.c_str(), &w, &h, &n, 4);
    ASSERT_NE(png, nullptr) << closing;
    ASSERT_EQ(w, 400);
    ASSERT_EQ(h, 250);
    double difference = 0;
    for (int i = 0; i < w * h; ++i) {
        const Rgb d = Channels(last[static_cast<size_t>(i)]);
        difference +=
            std::abs(d.r - png[i * 4]) + std::abs(d.g - png[i * 4 + 1]) + std::abs(d.b - png[i * 4 + 2]);
    }
    stbi_image_free(png);
    EXPECT_LT(difference / (w * h * 3), 8.0);
}

TEST(VideoFilmTest, EveryKindsFilmOpens) {
    for (const fs::directory_entry& e : fs::directory_iterator(GameDir() / "videos")) {
        MAVQ_Video* video = MAVQ_InitVideo(e.path().c_str(), 0, 0);
        ASSERT_NE(video, nullptr) << e.path();
        MAVQ_Info info{};
        EXPECT_EQ(MAVQ_GetVideoInfos(video, &info), 0);
        EXPECT_GT(info.frameCount, 0);
        MAVQ_CloseVideo(video);
    }
    EXPECT_NE(MAVQ_InitVideo((GameDir() / "sound.cp0").c_str(), 0, 0), nullptr);
}

// Byte layout of the container: magic 0..3, version 4, width 8, height 12, rates 16 and 20,
// frame count 24, packet count 28, packets from 32.
TEST(VideoFilmTest, DamagedFilesAreRefusedOrEndCleanly) {
    const std::vector<uint8_t> good = ReadAll(GameDir() / "videos" / "fire.kvf");
    ASSERT_GT(good.size(), 1000u);
    auto put = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool opens;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, false});
    cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 32), false});
    cases.push_back(
        {"cut in a frame", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), false});
    std::vector<uint8_t> b = good;
    b[0] = 'X';
    cases.push_back({"magic", b, false});
    b = good;
    put(b, 8, 5000);
    cases.push_back({"huge width", b, false});
    b = good;
    put(b, 12, 120);
    cases.push_back({"height unlike the stream's", b, false});
    b = good;
    put(b, 20, 0);
    cases.push_back({"no frame rate", b, false});
    b = good;
    put(b, 28, 0xFFFFFFFFu);
    cases.push_back({"packet count", b, false});
    b = good;
    put(b, 32, 0x7FFFFFFFu);
    cases.push_back({"packet past the end", b, false});
    b = good;
    b[40] ^= 0xFF;
    cases.push_back({"header packet damaged", b, false});
    // The stream's frame far taller than its picture (a 19 KB file that took 10 s and 780 MB).
    b = good;
    const uint8_t kIdent[] = {0x80, 't', 'h', 'e', 'o', 'r', 'a'};
    const auto ident = std::search(b.begin(), b.end(), kIdent, kIdent + 7);
    ASSERT_NE(ident, b.end());
    ident[12] = 0x1a;
    ident[13] = 0x10;
    cases.push_back({"frame far larger than the picture", b, false});
    b = good;
    for (size_t i = good.size() / 3; i < good.size() / 3 + 400; ++i)
        b[i] = static_cast<uint8_t>(i * 37);
    cases.push_back({"frames damaged", b, true});

    const fs::path file = fs::temp_directory_path() / ("videofilm_" + std::to_string(::getpid()) + ".kvf");
    for (const Case& c : cases) {
        WriteAll(file, c.bytes);
        MAVQ_Video* video = MAVQ_InitVideo(file.c_str(), 0, 0);
        EXPECT_EQ(video != nullptr, c.opens) << c.name;
        if (!video) continue;
        std::vector<uint32_t> last;
        // Damaged frames decode to something or stop the film; never more frames than it has.
        EXPECT_LE(DecodeAll(video, last, 400, 250), 48) << c.name;
        MAVQ_CloseVideo(video);
    }
    fs::remove(file);
    EXPECT_EQ(MAVQ_InitVideo("no/such/film.kvf", 0, 0), nullptr);
    EXPECT_EQ(MAVQ_InitVideo(nullptr, 0, 0), nullptr);
}

// Frames are paced by the clock: nothing before the first frame is due, the late ones are
// caught up at once, and the film ends after its last frame's time.
uint32_t g_now = 0;
uint32_t TestClock() {
    return g_now;
}
std::vector<uint32_t> g_texture(400 * 250);
bool Lock(uint32_t, uint32_t** pixels, int32_t* w, int32_t* h, int32_t* pitch) {
    *pixels = g_texture.data();
    *w = 400;
    *h = 250;
    *pitch = 1600;
    return true;
}
void Unlock(uint32_t) {}

TEST(VideoFilmTest, FramesComeWhenTheirTimeHasCome) {
    MAVQ_TextureAccess access;
    access.lock = Lock;
    access.unlock = Unlock;
    MAVQ_SetTextureAccess(access);
    MAVQ_SetClock(TestClock);
    g_now = 1000;
    MAVQ_Video* video = MAVQ_InitVideo((GameDir() / "videos" / "siege.kvf").c_str(), 0, 0);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(MAVQ_RenderVideoFrame(video, 1), MAVQ_NO_CHANGE) << "not started";
    ASSERT_EQ(MAVQ_StartVideo(video, 0, 0), 0);
    EXPECT_EQ(MAVQ_RenderVideoFrame(video, 1), MAVQ_NEW_FRAME);
    EXPECT_NE(g_texture[0], 0u);
    EXPECT_EQ(MAVQ_RenderVideoFrame(video, 1), MAVQ_NO_CHANGE);
    g_now += 90;
    EXPECT_EQ(MAVQ_RenderVideoFrame(video, 1), MAVQ_NEW_FRAME);
    g_now += 2000;
    EXPECT_EQ(MAVQ_RenderVideoFrame(video, 1), MAVQ_NEW_FRAME);
    g_now += 2000;
    EXPECT_EQ(MAVQ_RenderVideoFrame(video, 1), MAVQ_ENDED);
    MAVQ_CloseVideo(video);
    MAVQ_SetClock(nullptr);
    MAVQ_SetTextureAccess(MAVQ_TextureAccess{});
}

} // namespace
