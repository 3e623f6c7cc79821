// The guild's and the expedition's drawn pictures: every piece their texture sections name
// lies inside its picture and is not blank, the frame's pieces fit the window's borders, and
// the exploration charts put each trading place and village on a coast.
#include <gtest/gtest.h>

#include "ArtImage.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "world/ExpeditionTrade.h"

namespace {

namespace fs = std::filesystem;

const fs::path kArt = kArtDir;
const fs::path kScripts = fs::path(KORVADINE_DATA_DIR) / "scripts";

struct Image : ArtImage {
    using ArtImage::ArtImage;
    bool IsLand(int x, int y) const {
        const unsigned char* p = At(x, y);
        return p[0] > p[2] + 30;
    }
    int OpaqueIn(int x, int y, int w, int h) const {
        int n = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                n += Alpha(i, j) > 0 ? 1 : 0;
        return n;
    }
};

struct Piece {
    int x, y, w, h;
};
struct Texture {
    std::string file;
    std::vector<Piece> pieces;
};

// The TEX sections of a script file, by number.
std::map<int, Texture> Textures(const fs::path& ini) {
    std::map<int, Texture> out;
    std::ifstream in(ini);
    std::string line;
    Texture* current = nullptr;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("[TEX", 0) == 0 && line.rfind("[TEXLIST", 0) != 0) {
            current = &out[std::stoi(line.substr(4))];
            continue;
        }
        if (!line.empty() && line[0] == '[') current = nullptr;
        if (!current) continue;
        if (line.rfind("TextureFile=", 0) == 0) {
            std::string f = line.substr(12);
            for (char& c : f)
                if (c == '\\') c = '/';
            current->file = f;
        } else if (line.rfind("OffsetNSize", 0) == 0) {
            std::istringstream values(line.substr(line.find('=') + 1));
            Piece p{};
            values >> p.x >> p.y >> p.w >> p.h;
            current->pieces.push_back(p);
        }
    }
    return out;
}

TEST(GuildArtTest, EveryPieceOfTheGuildAndExpeditionPicturesIsDrawn) {
    struct Want {
        const char* ini;
        int number;
        int pieces;
    };
    // Boards, book, hook; the expedition's parchment, charts, markers and frame.
    const Want wants[] = {{"BuildingParchment.ini", 32004, 2}, {"BuildingParchment.ini", 32005, 6},
                          {"BuildingParchment.ini", 32016, 1}, {"parchment.ini", 16100, 1},
                          {"parchment.ini", 21000, 1},         {"parchment.ini", 21001, 1},
                          {"parchment.ini", 21002, 3},         {"parchment.ini", 21010, 8}};
    std::map<std::string, std::map<int, Texture>> files;
    for (const Want& w : wants) {
        auto& textures = files.try_emplace(w.ini, Textures(kScripts / w.ini)).first->second;
        ASSERT_TRUE(textures.count(w.number)) << w.number;
        const Texture& t = textures.at(w.number);
        ASSERT_EQ(static_cast<int>(t.pieces.size()), w.pieces) << w.number;
        const Image image(kArt / t.file);
        ASSERT_NE(image.data, nullptr) << t.file;
        for (size_t i = 0; i < t.pieces.size(); ++i) {
            const Piece& p = t.pieces[i];
            EXPECT_GE(p.x, 0);
            EXPECT_GE(p.y, 0);
            ASSERT_LE(p.x + p.w, image.width) << w.number << " piece " << i;
            ASSERT_LE(p.y + p.h, image.height) << w.number << " piece " << i;
            EXPECT_GT(image.OpaqueIn(p.x, p.y, p.w, p.h), p.w * p.h / 8) << w.number << " piece " << i;
        }
    }
    // The frame's corners are the borders of the expedition window (left and top 12, right
    // 14, bottom 15); the top and bottom pieces as high, the side pieces as wide.
    const Texture& frame = files.at("parchment.ini").at(21010);
    const int widths[8] = {12, 14, 12, 14, -1, -1, 12, 14};
    const int heights[8] = {12, 12, 15, 15, 12, 15, -1, -1};
    for (int i = 0; i < 8; ++i) {
        if (widths[i] > 0) {
            EXPECT_EQ(frame.pieces[i].w, widths[i]) << i;
        }
        if (heights[i] > 0) {
            EXPECT_EQ(frame.pieces[i].h, heights[i]) << i;
        }
    }
    // Both charts are the exploration map's size.
    for (int chart : {21000, 21001}) {
        const Piece& p = files.at("parchment.ini").at(chart).pieces[0];
        EXPECT_EQ(p.w, 400);
        EXPECT_EQ(p.h, 150);
    }
}

// Land and sea both lie within a few pixels of a point on a coast.
bool OnCoast(const Image& chart, double x, double y) {
    bool land = false, sea = false;
    const int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(y));
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            const int px = cx + dx, py = cy + dy;
            if (px < 3 || py < 3 || px >= chart.width - 3 || py >= chart.height - 3) continue;
            (chart.IsLand(px, py) ? land : sea) = true;
        }
    return land && sea;
}

TEST(GuildArtTest, TheChartsPutEveryTradingPlaceAndVillageOnACoast) {
    const Image whole(kArt / "gfx" / "charts" / "exploration_whole.png");
    const Image zoomed(kArt / "gfx" / "charts" / "exploration_zoomed.png");
    ASSERT_NE(whole.data, nullptr);
    ASSERT_NE(zoomed.data, nullptr);
    int inZoom = 0;
    for (int i = 0; i < CENTRE_POSITIONS; ++i) {
        const CentrePosition& c = g_CentrePositions[i];
        EXPECT_TRUE(OnCoast(whole, c.x, c.y)) << i << " at " << c.x << "," << c.y;
        // The enlarged chart shows the whole chart from (186, 16) at 100/53 times the size.
        const double zx = (c.x - 186) * 100.0 / 53, zy = (c.y - 16) * 100.0 / 53;
        if (zx < 6 || zy < 6 || zx >= 394 || zy >= 144) continue;
        ++inZoom;
        EXPECT_TRUE(OnCoast(zoomed, zx, zy)) << i << " enlarged at " << zx << "," << zy;
    }
    EXPECT_GT(inZoom, 20);
}

} // namespace
