#pragma once
// A picture the data tools drew at build time, read back as 8-bit RGBA for the art tests.
#include <stb_image.h>

#include <cstddef>
#include <filesystem>

struct ArtImage {
    int width = 0, height = 0;
    unsigned char* data = nullptr;
    explicit ArtImage(const std::filesystem::path& path) {
        int n = 0;
        data = stbi_load(path.c_str(), &width, &height, &n, 4);
    }
    ~ArtImage() { stbi_image_free(data); }
    ArtImage(const ArtImage&) = delete;
    ArtImage& operator=(const ArtImage&) = delete;
    const unsigned char* At(int x, int y) const { return data + (size_t(y) * width + x) * 4; }
    int Alpha(int x, int y) const { return At(x, y)[3]; }
};

// Where makeart writes its pictures, beside the game's folder.
inline const std::filesystem::path kArtDir = std::filesystem::path(KORVADINE_GAME_DIR).parent_path() / "art";
