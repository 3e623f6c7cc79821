/*
 * Checks the bitmap fonts from ini section and glyph image to measured widths, wrapped text and
 * saved settings. Most tests load the shared g_Fonts and compare widths with each other instead of
 * with fixed numbers, so the images may change without breaking them. Tests that write their own
 * ini file load it into local fonts. The last two go to the sources, reading the pixels of each
 * glyph cell and the letters that the game's text files use.
 */
#include <gtest/gtest.h>

#include <stb_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "2DLib/DisplaySetup.h"

#include "TextureTestEnv.h"

namespace {

class RynFontTest : public TextureTestEnv {};

TEST_F(RynFontTest, TheSixDataSetFontsLoadAndMeasure) {
    LoadFonts();
    for (int32_t i = 0; i < kFontCount; ++i) {
        const CRynFont& f = g_Fonts[i];
        EXPECT_NE(f.GetHandle(), 0u) << i;
        EXPECT_EQ(f.GetID(), i);
        EXPECT_GT(f.GetHeight(), 8) << i;
        EXPECT_EQ(f.GetTextWidth(""), 0) << i;
        EXPECT_GT(f.GetTextWidth("ab"), f.GetTextWidth("a")) << i;
        // Proportional glyphs; the letters of code page 1252 are there.
        EXPECT_LT(f.GetTextWidth("i"), f.GetTextWidth("W")) << i;
        for (const char* letter : {"\xE4", "\xDF", "\xB0", "\xFB"})
            EXPECT_GT(f.GetTextWidth(letter), 0) << i << " " << int(uint8_t(letter[0]));
        // The stored name has a backslash, whereas the glyph test below opens the same image with
        // a forward slash.
        EXPECT_EQ(f.GetFontFile(), "fonts\\font" + std::to_string(i) + ".png");
    }
    EXPECT_EQ(GetFont(6), nullptr);
    EXPECT_EQ(GetFont(-1), nullptr);
    // The position in kGlyphOrder is also the cell number in the image, so a character inserted
    // before this one would shift the glyphs after it.
    EXPECT_EQ(kGlyphOrder[95], '\xB0');
}

// If the removed folders are symbolic links, remove_all deletes only the links and not the data
// they point to.
TEST_F(RynFontTest, TheFontsAndCursorsLoadFromTheDataArchiveAsAtStartUp) {
    // Nothing of the data set in the working folder: everything comes from the archive.
    for (const char* linked : {"scripts", "fonts", "gfx"})
        std::filesystem::remove_all(linked);
    g_DisplaySettings.started = 1;
    OpenArchives(KORVADINE_GAME_DIR "/q9arch%d_eng.cpr");
    ASSERT_NE(GetCurrentArchive(), 0u);
    LoadFonts();
    EXPECT_GT(g_Fonts[3].GetTextWidth("L\xFC"
                                      "beck"),
              g_Fonts[3].GetTextWidth("L"));
    EXPECT_TRUE(g_TextureList.Load("./scripts/default.ini", 15000));
    EXPECT_TRUE(g_TextureList.IsValid(15001, 0));
    ResetAll();
    CloseArchives();
    ResetDisplaySetup();
}

TEST_F(RynFontTest, TypeAndSpaceWidthFollowTheirRules) {
    // SpaceWidth is cut to a byte before its limit of 50 is applied: 300 becomes 300 - 256 = 44
    // and is accepted, while 51 stays 51 and is turned into 0. A section without the key gets 4.
    struct Case {
        const char* keys;
        bool fixed;
        uint8_t space;
    } cases[] = {
        {"Type=Proportional", false, 4},      {"Type=some fixed width", true, 4},
        {"Type=kerning but fixed", false, 4}, // the earlier name wins
        {"Type=nonsense", false, 4},          {"SpaceWidth=51", false, 0},
        {"SpaceWidth=300", false, 44},        {"SpaceWidth=7", false, 7},
    };
    for (const Case& c : cases) {
        TempDir::Write("f.ini",
                       std::string("[Font2]\nParams=10 12 1\nFont=fonts/font2.png\n") + c.keys + "\n");
        // Each case rewrites the same file, so the cached content of the case before has to be
        // dropped.
        g_IniCache.Clear();
        CRynFont f;
        ASSERT_TRUE(f.Load("./f.ini", 2)) << c.keys;
        EXPECT_EQ(f.GetSpaceWidth(), c.space) << c.keys;
        // A narrow and a wide letter measure the same only in a fixed-width font.
        EXPECT_EQ(f.GetTextWidth("i") == f.GetTextWidth("W"), c.fixed) << c.keys;
    }
}

TEST_F(RynFontTest, AMissingImageGivesAUsableFontButAFailedLoad) {
    TempDir::Write("f.ini", "[Font0]\nParams=9 11 1\nFont=\"fonts/none.png\" trailing\n"
                            "[Font1]\nParams=\nFont=fonts/font1.png\n[Font3]\nFont=fonts/font3.png\n");
    CRynFont f;
    EXPECT_FALSE(f.Load("./f.ini", 0));
    EXPECT_NE(f.GetHandle(), 0u);
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_GT(f.GetTextWidth("text"), 0);
    // The substitute texture is laid out from Params, with one cell 9 wide for each glyph, so text
    // can still be measured although the load failed.
    EXPECT_EQ(Info(f.GetTexture()).width, kGlyphCount * 9);
    EXPECT_EQ(f.GetHeight(), 11);
    CRynFont g;
    // An empty Params value fails the load. A missing key does not, as the next font shows.
    EXPECT_FALSE(g.Load("./f.ini", 1));
    // Defaults: "Params" is "12 12 1" and "Font" names the ini file itself, no image.
    CRynFont h;
    EXPECT_TRUE(h.Load("./f.ini", 3));
    EXPECT_EQ(h.GetHeight(), 12);
    CRynFont i;
    // There is no Font4 section, so the defaults apply, and the ini file they name as the image
    // cannot be read as one.
    EXPECT_FALSE(i.Load("./f.ini", 4));
    EXPECT_FALSE(i.Load("./f.ini", -1));
    // Freeing a font that never loaded is allowed and leaves it with id -1 and zero widths.
    i.Free();
    EXPECT_EQ(i.GetHandle(), 0u);
    EXPECT_EQ(i.GetID(), -1);
    EXPECT_EQ(i.GetTextWidth("abc"), 0);
}

TEST_F(RynFontTest, WordWrapMakesLinesThatFit) {
    LoadFonts();
    const CRynFont& f = g_Fonts[1];
    // The limit is the exact width of the first two words, so they share a line and the third
    // starts a new one. Every line that is written ends in a newline, the last included.
    const int32_t two = f.GetTextWidth("alpha beta");
    std::string t = "alpha beta gamma";
    ASSERT_TRUE(f.WrapText(t, two));
    EXPECT_EQ(t, "alpha beta\ngamma\n");

    // Exactly as wide as the limit: still rewritten.
    t = "alpha   beta";
    // Rewriting joins the words with single blanks, which is how the run of three blanks
    // disappears.
    ASSERT_TRUE(f.WrapText(t, f.GetTextWidth(t)));
    EXPECT_EQ(t, "alpha beta\n");

    // Narrower than the limit: unchanged.
    t = "alpha\tbeta";
    ASSERT_TRUE(f.WrapText(t, f.GetTextWidth(t) + 1));
    EXPECT_EQ(t, "alpha\tbeta");

    // A first word that cannot fit refuses; a later one stands alone.
    t = "extraordinary word";
    // On refusal the text has to stay exactly as it was.
    EXPECT_FALSE(f.WrapText(t, f.GetTextWidth("word")));
    EXPECT_EQ(t, "extraordinary word");
    t = "a extraordinary b";
    // The long word is over the limit but is not the first, so it gets a line of its own and the
    // call still succeeds.
    ASSERT_TRUE(f.WrapText(t, f.GetTextWidth("a b")));
    EXPECT_EQ(t, "a\nextraordinary\nb\n");
    t.clear();
    EXPECT_TRUE(f.WrapText(t, 10));
    EXPECT_TRUE(t.empty());
}

TEST_F(RynFontTest, SaveAndSpacing) {
    LoadFonts();
    // This is a reference to the shared font, so the setters below change g_Fonts[5] itself.
    CRynFont& f = g_Fonts[5];
    ASSERT_TRUE(f.Save("./saved.ini"));
    // Without this the copy might be loaded from cached content instead of the file just written.
    g_IniCache.Clear();
    CRynFont copy;
    ASSERT_TRUE(copy.Load("./saved.ini", 5));
    EXPECT_EQ(copy.GetTextWidth("Hanse"), f.GetTextWidth("Hanse"));
    const int32_t before = f.GetTextWidth("abcd");
    ASSERT_TRUE(f.SetSpacing(f.GetSpacing() + 2));
    // Spacing counts after every character, the last one too: 4 * 2 = 8.
    EXPECT_EQ(f.GetTextWidth("abcd"), before + 8);
    EXPECT_FALSE(f.SetSpaceWidth(51));
    EXPECT_TRUE(f.SetSpaceWidth(50));
    CRynFont empty;
    EXPECT_FALSE(empty.Save("./saved.ini"));
    // A font that was never loaded refuses both saving and new spacing.
    EXPECT_FALSE(empty.SetSpacing(3));
}

TEST_F(RynFontTest, EveryGlyphButTheSpaceIsClearlyInked) {
    // Small punctuation ('.', ':', '|') once fell between pixels or out of its cell and
    // vanished; every glyph needs at least one pixel of strong coverage in its own cell.
    LoadFonts();
    for (int32_t i = 0; i < kFontCount; ++i) {
        const std::string file = "fonts/font" + std::to_string(i) + ".png";
        int w = 0, h = 0, comp = 0;
        // Four channels are requested whatever the file holds, so alpha is always the fourth byte
        // of a pixel.
        stbi_uc* rgba = stbi_load(file.c_str(), &w, &h, &comp, 4);
        ASSERT_NE(rgba, nullptr) << file;
        const int32_t cell = g_Fonts[i].GetWidth();
        ASSERT_EQ(w, cell * kGlyphCount) << file;
        ASSERT_EQ(h, g_Fonts[i].GetHeight()) << file;
        for (int32_t k = 0; k < kGlyphCount; ++k) {
            // Glyph k owns the columns from k * cell up to, but not including, (k + 1) * cell.
            // With cells 10 wide, glyph 3 has columns 30 to 39. The highest alpha found there is
            // kept.
            int strongest = 0;
            for (int y = 0; y < h; ++y)
                for (int x = k * cell; x < (k + 1) * cell; ++x)
                    strongest = std::max(strongest, int(rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3]));
            const std::string glyph(1, kGlyphOrder[k]);
            if (kGlyphOrder[k] == ' ') {
                EXPECT_EQ(strongest, 0) << file;
            } else {
                // 192 of 255 is about three quarters coverage, so a faint smear does not pass as a
                // glyph.
                EXPECT_GE(strongest, 192) << file << " glyph " << k << " '" << glyph << "'";
                EXPECT_GT(g_Fonts[i].GetTextWidth(glyph), 0) << file << " '" << glyph << "'";
            }
        }
        stbi_image_free(rgba);
    }
}

TEST_F(RynFontTest, EveryLetterOfTheDataTextsHasAGlyphInEveryFont) {
    // Town names such as "\xC5lborg" once lost their first letter: the fonts had no glyph for it.
    LoadFonts();
    const std::filesystem::path scripts = std::filesystem::path(KORVADINE_DATA_DIR) / "scripts";
    std::set<unsigned char> used;
    for (const char* file : {"NamenStaedte_eng.txt", "NamenFamilien.txt", "NamenFrauen.txt",
                             "NamenMaenner.txt", "NamenSchiffe_eng.txt", "texts.ini", "Namen_eng.ini",
                             "missions_eng.ini", "tutorial_eng.ini", "credits_eng.ini"}) {
        std::ifstream in(scripts / file, std::ios::binary);
        ASSERT_TRUE(in) << file;
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The bytes are read as unsigned, because as negative chars the letters above 0x7F would
        // fail the comparison. Line ends and other control characters need no glyph.
        for (unsigned char c : text)
            if (c >= 0x20) used.insert(c);
    }
    // If the town list lost this letter, the loop below would no longer cover the case the test
    // was written for.
    EXPECT_TRUE(used.count(0xC5)) << "the town list still names \xC5lborg";
    const std::string order(kGlyphOrder);
    for (unsigned char c : used) {
        EXPECT_NE(order.find(static_cast<char>(c)), std::string::npos) << "character " << int(c);
        if (c == ' ') continue;
        for (int32_t i = 0; i < kFontCount; ++i)
            EXPECT_GT(g_Fonts[i].GetTextWidth(std::string(1, static_cast<char>(c)).c_str()), 0)
                << "font " << i << " character " << int(c);
    }
    // The Nordic letters are there besides.
    for (unsigned char c : {0xC5, 0xE5, 0xD8, 0xF8, 0xC6, 0xE6})
        EXPECT_NE(order.find(static_cast<char>(c)), std::string::npos) << int(c);
}

} // namespace
