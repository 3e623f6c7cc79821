#pragma once
// The front-end screens write their titles in white at the page's top right: each must stand
// whole on the wood of the page's frame, where no frame line runs through it and the parchment
// does not wash it out.
#include <stb_image.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/LayoutCheck.h"

// What is wrong with `title` as drawn (among `texts`) over the front-end page; empty when it
// stands on the frame's wood.
inline std::string TitleOffTheWood(const std::vector<DrawnText>& texts, const std::string& title) {
    const DrawnText* drawn = nullptr;
    for (const DrawnText& t : texts)
        if (t.text == title) drawn = &t;
    if (!drawn) return "\"" + title + "\" is not drawn";
    int w = 0, h = 0, n = 0;
    const std::string path = std::string(KORVADINE_DATA_DIR) + "/gfx/frontend_bg.png";
    unsigned char* page = stbi_load(path.c_str(), &w, &h, &n, 3);
    if (!page) return "no page picture at " + path;
    constexpr uint32_t kWood = 0x3A2614;
    int32_t off = 0;
    for (int32_t y = drawn->box.top; y < drawn->box.bottom; ++y)
        for (int32_t x = drawn->box.left; x < drawn->box.right; ++x) {
            if (x < 0 || y < 0 || x >= w || y >= h) {
                ++off;
                continue;
            }
            const unsigned char* p = page + (static_cast<size_t>(y) * w + x) * 3;
            off += (uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]) != kWood;
        }
    stbi_image_free(page);
    if (off == 0) return "";
    return "\"" + title + "\" at " + LayoutRect(drawn->box) + " has " + std::to_string(off) +
           " pixels off the frame's wood";
}
