// The home-town screen's pictures: the sea chart reduced to 800 x 600 (a third of its size, the
// scale at which the screen places the town markers) and the marker sheet: three looks
// (trading station, Hanseatic town, trading office) in two rows (normal, hover), 18 x 18
// pixels each. Same output every run.
#include <stb_image.h>
#include <stb_image_write.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {
constexpr int kScale = 3;
constexpr int kMarker = 18;

bool ReduceChart(const std::filesystem::path& data) {
    int w = 0, h = 0, n = 0;
    const std::string source = (data / "maps" / "seekarte.png").string();
    unsigned char* chart = stbi_load(source.c_str(), &w, &h, &n, 3);
    if (!chart) {
        std::fprintf(stderr, "makedata: cannot read %s\n", source.c_str());
        return false;
    }
    const int ow = w / kScale, oh = h / kScale;
    std::vector<unsigned char> out(size_t(ow) * size_t(oh) * 3);
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < kScale; ++dy)
                    for (int dx = 0; dx < kScale; ++dx)
                        sum += chart[(size_t(y * kScale + dy) * size_t(w) + size_t(x * kScale + dx)) * 3 +
                                     size_t(c)];
                out[(size_t(y) * size_t(ow) + size_t(x)) * 3 + size_t(c)] =
                    static_cast<unsigned char>(sum / (kScale * kScale));
            }
    stbi_image_free(chart);
    const std::string target = (data / "gfx" / "hometown_map.png").string();
    return stbi_write_png(target.c_str(), ow, oh, 3, out.data(), ow * 3) != 0;
}

bool MakeMarkers(const std::filesystem::path& data) {
    // Fill colours by look: grey station, red Hanseatic town, blue office; hover is lighter.
    const uint32_t fills[3] = {0xFF8A8A8A, 0xFFC0281E, 0xFF2850B4};
    const int width = kMarker * 3, height = kMarker * 2;
    std::vector<uint32_t> px(size_t(width) * size_t(height), 0);
    for (int row = 0; row < 2; ++row)
        for (int look = 0; look < 3; ++look)
            for (int y = 0; y < kMarker; ++y)
                for (int x = 0; x < kMarker; ++x) {
                    const double dx = x + 0.5 - kMarker / 2.0, dy = y + 0.5 - kMarker / 2.0;
                    const double r = std::sqrt(dx * dx + dy * dy);
                    uint32_t colour = 0;
                    if (r <= 6.5) {
                        colour = fills[look];
                        if (row == 1) colour |= 0x00404040;
                    } else if (r <= 8.5) {
                        colour = row == 1 ? 0xFFFFE080 : 0xFF201008;
                    }
                    px[size_t(row * kMarker + y) * size_t(width) + size_t(look * kMarker + x)] = colour;
                }
    std::vector<unsigned char> rgba(px.size() * 4);
    for (size_t i = 0; i < px.size(); ++i) {
        rgba[i * 4 + 0] = static_cast<unsigned char>(px[i] >> 16);
        rgba[i * 4 + 1] = static_cast<unsigned char>(px[i] >> 8);
        rgba[i * 4 + 2] = static_cast<unsigned char>(px[i]);
        rgba[i * 4 + 3] = static_cast<unsigned char>(px[i] >> 24);
    }
    const std::string target = (data / "gfx" / "hometown_markers.png").string();
    return stbi_write_png(target.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}
} // namespace

bool MakeHometownPictures(const std::filesystem::path& data) {
    return ReduceChart(data) && MakeMarkers(data);
}
