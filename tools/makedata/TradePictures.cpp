// The trade window's pictures: the barrel, load and two coin icons, and the three side
// pictures (kontor, market stall, ship). Same output every run.

#include "Canvas.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

using TradeSheet = Canvas;

constexpr uint32_t kWood = 0xFF8A5A2Cu;
constexpr uint32_t kDarkWood = 0xFF5A3818u;
constexpr uint32_t kIron = 0xFF3C3C3Cu;
constexpr uint32_t kGold = 0xFFE0B030u;
constexpr uint32_t kDarkGold = 0xFF9A7418u;
constexpr uint32_t kSack = 0xFFC8B080u;
constexpr uint32_t kWall = 0xFFB89C78u;
constexpr uint32_t kRoof = 0xFF903020u;
constexpr uint32_t kSail = 0xFFEDE4D0u;
constexpr uint32_t kCloth = 0xFF2F5FA0u;

void Icons(TradeSheet& s) {
    // Barrel: staves with two iron hoops.
    s.Fill(3, 2, 10, 12, kWood);
    s.Fill(2, 4, 12, 8, kWood);
    for (int x = 4; x < 13; x += 3)
        s.Fill(x, 2, 1, 12, kDarkWood);
    s.Fill(2, 5, 12, 1, kIron);
    s.Fill(2, 10, 12, 1, kIron);
    // Load: a tied sack.
    s.Disc(24, 10, 5, kSack);
    s.Fill(22, 2, 4, 4, kSack);
    s.Fill(21, 5, 6, 1, kDarkWood);
    // Coins: selling shows one coin, buying a small pile.
    s.Disc(40, 8, 6, kGold);
    s.Disc(40, 8, 4, kDarkGold);
    s.Disc(40, 8, 3, kGold);
    for (int i = 0; i < 3; ++i) {
        s.Disc(53 + i * 2, 12 - i * 3, 4, kDarkGold);
        s.Disc(53 + i * 2, 12 - i * 3, 3, kGold);
    }
}

void Sides(TradeSheet& s) {
    // Kontor: a gabled house.
    s.Fill(10, 12, 44, 20, kWall);
    for (int y = 0; y < 12; ++y)
        s.Fill(32 - 2 * y - 2, 11 - y + 1, 4 * y + 4, 1, kRoof);
    s.Fill(28, 20, 8, 12, kDarkWood);
    s.Fill(14, 16, 6, 6, kDarkWood);
    s.Fill(44, 16, 6, 6, kDarkWood);
    // Market: a stall with an awning and goods.
    s.Fill(64 + 6, 8, 52, 6, kCloth);
    for (int x = 0; x < 52; x += 8)
        s.Fill(64 + 6 + x, 8, 4, 6, kSail);
    s.Fill(64 + 8, 14, 2, 18, kDarkWood);
    s.Fill(64 + 54, 14, 2, 18, kDarkWood);
    s.Fill(64 + 8, 24, 48, 4, kWood);
    s.Disc(64 + 18, 21, 3, kSack);
    s.Disc(64 + 30, 21, 3, kGold);
    s.Fill(64 + 40, 18, 6, 6, kWood);
    // Ship: a cog's hull, mast and square sail.
    for (int y = 0; y < 8; ++y)
        s.Fill(128 + 6 + y, 22 + y, 52 - 2 * y, 1, kWood);
    s.Fill(128 + 31, 2, 2, 20, kDarkWood);
    s.Fill(128 + 20, 4, 24, 14, kSail);
    s.Fill(128 + 20, 10, 24, 2, kRoof);
}

} // namespace

bool MakeTradePictures(const fs::path& data) {
    TradeSheet icons(64, 16);
    Icons(icons);
    TradeSheet sides(192, 32);
    Sides(sides);
    return WritePng(data / "gfx" / "trade_icons.png", icons) &&
           WritePng(data / "gfx" / "trade_sides.png", sides);
}
