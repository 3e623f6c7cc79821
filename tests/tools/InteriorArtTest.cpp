// The rooms' drawn people: every animation the interior window's sets name is drawn as they
// say; each room shows its people at work where it stood empty; a person's strip starts as
// the painting shows him and moves; the church at prayer shows its congregation and pastor;
// the main menu and the new-game page are paintings, the menu's plaques where its hit map
// names them.
#include <gtest/gtest.h>

#include "ArtImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kScripts = fs::path(KORVADINE_DATA_DIR) / "scripts";
const fs::path kInteriors = kArtDir / "gfx" / "interiors";

// The keys of every section of an ini file.
using Sections = std::map<std::string, std::map<std::string, std::string>>;

Sections ReadIni(const fs::path& file) {
    Sections out;
    std::ifstream in(file);
    std::string line, section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        const size_t eq = line.find('=');
        if (eq != std::string::npos) out[section][line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

int Int(const std::map<std::string, std::string>& keys, const std::string& key) {
    const auto it = keys.find(key);
    return it == keys.end() ? 0 : std::atoi(it->second.c_str());
}

struct Rect {
    int x, y, w, h;
};

std::vector<Rect> Pieces(const std::map<std::string, std::string>& tex) {
    std::vector<Rect> out;
    for (int i = 0; i < Int(tex, "Count"); ++i) {
        std::istringstream v(tex.at("OffsetNSize" + std::to_string(i)));
        Rect r{};
        v >> r.x >> r.y >> r.w >> r.h;
        out.push_back(r);
    }
    return out;
}

std::string TextureFile(const std::map<std::string, std::string>& tex) {
    std::string f = tex.at("TextureFile");
    for (char& c : f)
        if (c == '\\') c = '/';
    return f;
}

// The colour of the people's faces and hands under the rooms' light, and of nothing else in
// the rooms: walls, plaster, sandstone and wood are less red against their green.
bool IsSkin(const unsigned char* p) {
    const int r = p[0], g = p[1], b = p[2];
    return p[3] > 200 && r >= 170 && r - g >= 32 && r - g <= 70 && g - b >= 18 && g - b <= 52;
}

int SkinAround(const ArtImage& image, int cx, int cy, int radius) {
    int n = 0;
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            if (x >= 0 && y >= 0 && x < image.width && y < image.height) n += IsSkin(image.At(x, y)) ? 1 : 0;
    return n;
}

ArtImage Painting(int set) {
    char name[32];
    std::snprintf(name, sizeof name, "interior_%02d.png", set);
    return ArtImage(kInteriors / name);
}

TEST(InteriorArtTest, EveryAnimationOfTheSetsIsDrawnAsTheSetSays) {
    const Sections ini = ReadIni(kScripts / "animation.ini");
    const int sets = Int(ini.at("Animation"), "Anims");
    ASSERT_EQ(sets, 12);
    for (int set = 0; set < sets; ++set) {
        const auto& keys = ini.at("Anim" + std::to_string(set));
        for (int a = 0; a < Int(keys, "Animations"); ++a) {
            const std::string k = "Anim" + std::to_string(a);
            SCOPED_TRACE("set " + std::to_string(set) + " animation " + std::to_string(a));
            const int x = Int(keys, k + "X"), y = Int(keys, k + "Y"), w = Int(keys, k + "SizeX"),
                      h = Int(keys, k + "SizeY"), frames = Int(keys, k + "Frames");
            EXPECT_GT(Int(keys, k + "Time"), 0);
            EXPECT_GE(x, 0);
            EXPECT_GE(y, 0);
            EXPECT_LE(x + w, 425);
            EXPECT_LE(y + h, 510);
            const auto tex = ini.find("TEX" + keys.at(k));
            ASSERT_NE(tex, ini.end());
            const std::vector<Rect> pieces = Pieces(tex->second);
            ASSERT_EQ(static_cast<int>(pieces.size()), frames);
            const ArtImage strip(kArtDir / TextureFile(tex->second));
            ASSERT_NE(strip.data, nullptr) << TextureFile(tex->second);
            for (const Rect& p : pieces) {
                EXPECT_EQ(p.w, w);
                EXPECT_EQ(p.h, h);
                ASSERT_LE(p.x + p.w, strip.width);
                ASSERT_LE(p.y + p.h, strip.height);
                int drawn = 0;
                for (int j = p.y; j < p.y + p.h; ++j)
                    for (int i = p.x; i < p.x + p.w; ++i)
                        drawn += strip.Alpha(i, j) > 0 ? 1 : 0;
                EXPECT_GT(drawn, 0) << "frame at " << p.x << "," << p.y;
            }
        }
    }
}

// Where each room's people have their faces: the set, and the face's centre in the painting.
struct Face {
    int set;
    const char* who;
    int x, y;
};
const Face kFaces[] = {
    {1, "clerk", 202, 279},      {4, "lender", 212, 250},       {7, "councillor", 86, 275},
    {7, "councillor", 149, 275}, {7, "mayor", 212, 275},        {7, "councillor", 275, 275},
    {7, "councillor", 338, 275}, {6, "guild master", 212, 281}, {6, "member", 80, 286},
    {6, "member", 142, 286},     {6, "member", 282, 286},       {6, "member", 344, 286},
    {8, "attendant", 212, 350},  {2, "shipwright", 122, 164},   {2, "caulker", 330, 250},
    {2, "adze man", 112, 343},   {2, "sawyer", 318, 362},       {9, "smith", 270, 342},
    {9, "apprentice", 262, 260},
};

TEST(InteriorArtTest, EveryRoomShowsItsPeopleAtWork) {
    for (const Face& f : kFaces) {
        const ArtImage room = Painting(f.set);
        ASSERT_NE(room.data, nullptr) << f.set;
        EXPECT_GE(SkinAround(room, f.x, f.y, 4), 30)
            << "set " << f.set << ": the " << f.who << " at " << f.x << "," << f.y;
    }
    // Between the people the rooms keep their walls: no face where no one stands.
    const ArtImage bank = Painting(4);
    EXPECT_EQ(SkinAround(bank, 100, 150, 10), 0);
}

// Where a room's page writes its text over the painting through its translucent panel
// (painting coordinates, the panel's band is 26 pixels narrower than the window), clear of
// the people painted there.
struct TextArea {
    int set;
    const char* page;
    Rect area;
};
const TextArea kTextAreas[] = {
    {7, "town hall info, above the council", {0, 140, 399, 74}},
    {0, "tavern captain's lines, left of the innkeeper", {0, 225, 185, 245}},
    {0, "tavern captain's lines, right of the innkeeper", {240, 225, 159, 245}},
    {1, "trading office pages, over the window and the shelves", {0, 50, 399, 180}},
    {5, "market hall stock of goods, over the arcades and the stalls", {0, 50, 399, 300}},
    {5, "market hall stock of goods, over the barrels and the crates", {0, 420, 150, 80}},
};

// How busy a rectangle of a painting is: the mean step of the luminance (0 to 255) between
// each pixel and its right and lower neighbours. Edges, lattices, planks and banners raise it;
// a plain or gently shaded ground keeps it low.
double Busyness(const ArtImage& image, const Rect& r) {
    const auto luminance = [&image](int x, int y) {
        const unsigned char* p = image.At(x, y);
        return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
    };
    double steps = 0;
    int n = 0;
    for (int y = r.y; y + 1 < r.y + r.h && y + 1 < image.height; ++y)
        for (int x = r.x; x + 1 < r.x + r.w && x + 1 < image.width; ++x) {
            const double l = luminance(x, y);
            steps += std::fabs(l - luminance(x + 1, y)) + std::fabs(l - luminance(x, y + 1));
            n += 2;
        }
    return n == 0 ? 0 : steps / n;
}

// Under a page's text the painting is a calm ground: banners, shelves, a window or floor
// planks at full contrast show through the panel and break up its lines.
TEST(InteriorArtTest, ThePaintingIsCalmUnderEachPagesText) {
    for (const TextArea& t : kTextAreas) {
        const ArtImage room = Painting(t.set);
        ASSERT_NE(room.data, nullptr) << t.set;
        const double busy = Busyness(room, t.area);
        EXPECT_LT(busy, 1.2) << "set " << t.set << ": " << t.page;
    }
}

// The animations that show a room's person at work, cut from the painting: (set, animation).
struct Worker {
    int set, anim;
};
const Worker kWorkers[] = {{1, 0}, {1, 1}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {4, 0}, {4, 1}, {6, 1},
                           {6, 2}, {6, 3}, {6, 4}, {7, 0}, {7, 1}, {7, 2}, {7, 3}, {7, 4}, {8, 1}};

TEST(InteriorArtTest, APersonAtWorkStartsAsThePaintingShowsHimAndMoves) {
    const Sections ini = ReadIni(kScripts / "animation.ini");
    for (const Worker& wk : kWorkers) {
        SCOPED_TRACE("set " + std::to_string(wk.set) + " animation " + std::to_string(wk.anim));
        const auto& keys = ini.at("Anim" + std::to_string(wk.set));
        const std::string k = "Anim" + std::to_string(wk.anim);
        const int x = Int(keys, k + "X"), y = Int(keys, k + "Y");
        const auto& tex = ini.at("TEX" + keys.at(k));
        const std::vector<Rect> pieces = Pieces(tex);
        const ArtImage strip(kArtDir / TextureFile(tex));
        const ArtImage room = Painting(wk.set);
        ASSERT_NE(strip.data, nullptr);
        ASSERT_NE(room.data, nullptr);
        int unlike = 0, moved = 0;
        for (int j = 0; j < pieces[0].h; ++j)
            for (int i = 0; i < pieces[0].w; ++i) {
                const unsigned char* first = strip.At(pieces[0].x + i, pieces[0].y + j);
                const unsigned char* painted = room.At(x + i, y + j);
                // Edges cut at the strip's border may be smoothed a little differently.
                for (int c = 0; c < 3; ++c)
                    if (std::abs(first[c] - painted[c]) > 24) {
                        ++unlike;
                        break;
                    }
                for (size_t f = 1; f < pieces.size(); ++f) {
                    const unsigned char* later = strip.At(pieces[f].x + i, pieces[f].y + j);
                    if (std::abs(later[0] - first[0]) + std::abs(later[1] - first[1]) +
                            std::abs(later[2] - first[2]) >
                        30) {
                        ++moved;
                        break;
                    }
                }
            }
        EXPECT_EQ(unlike, 0) << "the first frame differs from the painting";
        EXPECT_GT(moved, 40) << "nothing moves";
    }
}

TEST(InteriorArtTest, TheBathersAreTheCouncillorsPresentAndSitInTheTubs) {
    // The painting's tubs are empty; the bathers' strips put a head over each.
    const ArtImage room = Painting(8);
    const ArtImage left(kInteriors / "anim_08_2.png"), right(kInteriors / "anim_08_3.png");
    ASSERT_NE(left.data, nullptr);
    ASSERT_NE(right.data, nullptr);
    EXPECT_EQ(SkinAround(room, 120, 266, 5), 0);
    EXPECT_EQ(SkinAround(room, 300, 266, 5), 0);
    // Both strips start at (x, 218) over their tub at x 120 and 300.
    EXPECT_GE(SkinAround(left, 120 - 62, 266 - 218, 5), 40);
    EXPECT_GE(SkinAround(right, 300 - 242, 266 - 218, 5), 40);
}

TEST(InteriorArtTest, ThePrayerShowsTheCongregationAndThePastorAtTheAltarWithCandlesLit) {
    const ArtImage church = Painting(3);
    const ArtImage congregation(kInteriors / "anim_03_5.png"), pastor(kInteriors / "anim_03_6.png");
    ASSERT_NE(church.data, nullptr);
    ASSERT_NE(congregation.data, nullptr);
    ASSERT_NE(pastor.data, nullptr);
    // The empty nave: nobody at the altar, the candles unlit.
    EXPECT_EQ(SkinAround(church, 212, 236, 5), 0);
    auto flame = [](const ArtImage& image, int x0, int y0, int w, int h) {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const unsigned char* p = image.At(x, y);
                n += p[3] > 128 && p[0] > 240 && p[1] > 180 && p[2] < 120 ? 1 : 0;
            }
        return n;
    };
    EXPECT_EQ(flame(church, 166, 236, 12, 20) + flame(church, 247, 236, 12, 20), 0);
    // The pastor's strip (from 150, 196): his face over the altar, and both candles burning.
    EXPECT_GE(SkinAround(pastor, 212 - 150, 236 - 196, 5), 40);
    EXPECT_GT(flame(pastor, 166 - 150, 236 - 196, 12, 20), 4);
    EXPECT_GT(flame(pastor, 247 - 150, 236 - 196, 12, 20), 4);
    // The congregation's strip (from 40, 280) kneels in both blocks of pews, both rows: every
    // kneeler's head stands above the pew before him.
    for (int row = 0; row < 2; ++row)
        for (int block = 0; block < 2; ++block) {
            int heads = 0;
            const int y = (row ? 356 : 318) - 24 - 280;
            const int x0 = (block ? 232 : 44) - 40;
            for (int x = x0; x < x0 + 150; ++x)
                heads += congregation.Alpha(x, y) > 200 ? 1 : 0;
            EXPECT_GT(heads, 40) << "row " << row << " block " << block;
        }
}

TEST(InteriorArtTest, TheMainMenuIsAHarbourWithItsPlaquesWhereTheHitMapNamesThem) {
    const ArtImage menu(kArtDir / "gfx" / "mainmenu.png");
    const ArtImage hits(kArtDir / "gfx" / "mainmenu_hits.png");
    ASSERT_NE(menu.data, nullptr);
    ASSERT_NE(hits.data, nullptr);
    ASSERT_EQ(menu.width, 800);
    ASSERT_EQ(menu.height, 600);
    // Water below the horizon on the right, sky above; a painted row has many colours where a
    // gradient has one.
    int sea = 0;
    for (int y = 320; y < 600; y += 4)
        for (int x = 440; x < 800; x += 4) {
            const unsigned char* p = menu.At(x, y);
            sea += p[2] > p[0] ? 1 : 0;
        }
    EXPECT_GT(sea, 90 * 70 / 2);
    std::map<unsigned, int> colours;
    for (int x = 300; x < 800; ++x) {
        const unsigned char* p = menu.At(x, 250);
        ++colours[(p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3)];
    }
    EXPECT_GT(colours.size(), 20u);
    // Each entry's plaque rim runs along the top of the area its hit map names.
    const Sections ini = ReadIni(kScripts / "options.ini");
    const std::vector<Rect> lit = Pieces(ini.at("TEX14"));
    ASSERT_EQ(lit.size(), 8u);
    for (int entry = 0; entry < 8; ++entry) {
        int x0 = -1, y0 = -1;
        for (int y = 0; y < 600 && y0 < 0; ++y)
            for (int x = 0; x < 800; ++x)
                if (hits.At(x, y)[0] == entry) {
                    x0 = x;
                    y0 = y;
                    break;
                }
        ASSERT_GE(y0, 0) << entry;
        int rim = 0;
        for (int x = x0 + 10; x < x0 + 170; ++x) {
            const unsigned char* p = menu.At(x, y0 + 2);
            rim += std::abs(p[0] - 0xB0) + std::abs(p[1] - 0x88) + std::abs(p[2] - 0x50) < 24 ? 1 : 0;
        }
        EXPECT_GT(rim, 150) << "entry " << entry;
        // Its highlight has the area's height.
        int h = 0;
        while (y0 + h < 600 && hits.At(x0, y0 + h)[0] == entry)
            ++h;
        EXPECT_EQ(lit[entry].h, h) << entry;
    }
}

TEST(InteriorArtTest, TheNewGamePageShowsTheHomeTownBesideItsRows) {
    const ArtImage page(kArtDir / "gfx" / "newgame.png");
    ASSERT_NE(page.data, nullptr);
    auto parchment = [&](int x, int y) {
        const unsigned char* p = page.At(x, y);
        return p[0] > 205 && p[1] > 185 && p[2] > 135;
    };
    // The left half is painted: sky, houses and water.
    int painted = 0, blue = 0;
    for (int y = 80; y < 520; y += 2)
        for (int x = 50; x < 300; x += 2) {
            painted += parchment(x, y) ? 0 : 1;
            const unsigned char* p = page.At(x, y);
            blue += p[2] > p[0] + 20 ? 1 : 0;
        }
    EXPECT_GT(painted, 220 * 125 / 2);
    EXPECT_GT(blue, 220 * 125 / 4);
    // The labels and controls on the right stand on the parchment.
    int plain = 0, all = 0;
    for (int y = 30; y < 570; y += 3)
        for (int x = 330; x < 770; x += 3) {
            ++all;
            plain += parchment(x, y) ? 1 : 0;
        }
    EXPECT_EQ(plain, all);
}

} // namespace
