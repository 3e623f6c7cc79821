#pragma once
// A picture of the hub's frame in the data set (data/gfx/hub), as 0xAARRGGBB; empty when it
// cannot be read.
#include <stb_image.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct HubPicture {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    explicit HubPicture(const char* name) {
        int n = 0;
        const std::string path = std::string(KORVADINE_DATA_DIR) + "/gfx/hub/" + name;
        unsigned char* data = stbi_load(path.c_str(), &width, &height, &n, 4);
        if (!data) return;
        pixels.resize(size_t(width) * size_t(height));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint32_t(data[i * 4 + 3]) << 24 | uint32_t(data[i * 4]) << 16 |
                        uint32_t(data[i * 4 + 1]) << 8 | data[i * 4 + 2];
        stbi_image_free(data);
    }
    uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
