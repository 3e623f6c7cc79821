#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2DLib/TextBlock.h"
#include "TextureTestEnv.h"

namespace {

class TextBlockTest : public TextureTestEnv {
protected:
    void SetUp() override {
        TextureTestEnv::SetUp();
        LoadFonts();
        ASSERT_TRUE(g_TextureList.Load("./scripts/default.ini", 16000));
    }
    static int32_t W(const char* text, int32_t font = 0) { return g_Fonts[font].GetTextWidth(text); }
    static int32_t H(int32_t font) { return g_Fonts[font].GetHeight(); }
    // The texts of a line's segments, joined with "|".
    static std::string Texts(const TextLine& line) {
        std::string out;
        for (const TextSegment& s : line.segments)
            out += (out.empty() ? "" : "|") + s.text;
        return out;
    }
    static std::vector<std::string> AllTexts(const CTextBlock& b) {
        std::vector<std::string> out;
        for (const TextLine& l : b.lines)
            out.push_back(Texts(l));
        return out;
    }
    CTextBlock block;
};

using Lines = std::vector<std::string>;

TEST_F(TextBlockTest, EmptyTextsAndNewlines) {
    block.SetText("", 100);
    ASSERT_EQ(block.lineCount, 1);
    EXPECT_EQ(block.lines[0].height, H(0));
    EXPECT_EQ(block.lines[0].width, 0);
    EXPECT_EQ(block.totalHeight, H(0));

    block.SetText("\\f3_word\n", 300);
    ASSERT_EQ(block.lineCount, 2);
    EXPECT_EQ(AllTexts(block), (Lines{"word", ""}));
    EXPECT_EQ(block.lines[1].height, H(3));
    EXPECT_EQ(block.totalHeight, 2 * H(3));

    // A newline followed by two spaces: the first is skipped, the second starts the line.
    block.SetText("a\n  b", 300);
    EXPECT_EQ(AllTexts(block), (Lines{"a", " b"}));
    block.SetText(nullptr, 300);
    EXPECT_EQ(block.lineCount, 1);
}

TEST_F(TextBlockTest, LinesBreakAtSpacesWhenTheWidthIsReached) {
    // Exactly as wide as the text: the line is full, the test is "reaches".
    block.SetText("ab cd", W("ab cd"));
    EXPECT_EQ(AllTexts(block), (Lines{"ab", "cd"}));
    block.SetText("ab cd", W("ab cd") + 1);
    EXPECT_EQ(AllTexts(block), (Lines{"ab cd"}));
    EXPECT_EQ(block.lines[0].width, W("ab cd"));
    // A word longer than the width is cut where it no longer fits, without a hyphen.
    block.SetText("abcdefgh", W("abcd"));
    ASSERT_GE(block.lineCount, 2);
    std::string joined;
    for (const std::string& t : AllTexts(block)) {
        EXPECT_LT(W(t.c_str()), W("abcd")) << t;
        joined += t;
    }
    EXPECT_EQ(joined, "abcdefgh");
}

TEST_F(TextBlockTest, SoftHyphensBreakWordsOrVanish) {
    block.SetText("abc_def", W("abc_def"));
    EXPECT_EQ(AllTexts(block), (Lines{"abc-", "def"}));
    block.SetText("abc_def", W("abc_def") + 1);
    EXPECT_EQ(AllTexts(block), (Lines{"abcdef"}));
    // Only the last soft hyphen read in a word can still break it.
    block.SetText("ab_cd_ef", W("abcd_ef"));
    EXPECT_EQ(AllTexts(block), (Lines{"abcd-", "ef"}));
    // A hard hyphen breaks after itself and stays.
    block.SetText("north-east", W("north-ea"));
    EXPECT_EQ(AllTexts(block), (Lines{"north-", "east"}));
    // "\f1_" leaves no trace, a digit after it is text.
    block.SetText("\\f1_5 goods", 300);
    ASSERT_EQ(block.lines[0].segments.size(), 1u);
    EXPECT_EQ(block.lines[0].segments[0].text, "5 goods");
    EXPECT_EQ(block.lines[0].segments[0].font, 1);
}

TEST_F(TextBlockTest, FontAndAlignmentEscapes) {
    // Two digits: both make the number, the second is shown.
    block.SetText("\\f03x", 300);
    ASSERT_EQ(block.lines[0].segments.size(), 1u);
    EXPECT_EQ(block.lines[0].segments[0].font, 3);
    EXPECT_EQ(block.lines[0].segments[0].text, "3x");
    // A word before "\c" on the same line is dropped; the rest is centred.
    block.SetText("lost\\ckept", 300);
    EXPECT_EQ(AllTexts(block), (Lines{"kept"}));
    EXPECT_EQ(block.lines[0].alignment, 3);
    block.SetText("\\r\\f2_right\n\\lleft", 300);
    EXPECT_EQ(block.lines[0].alignment, 2);
    EXPECT_EQ(block.lines[1].alignment, 1);
    EXPECT_EQ(block.lines[1].segments[0].font, 2);
    // An unknown escape and "\d" without a capital are text.
    block.SetText("a\\qb\\dx", 300);
    EXPECT_EQ(AllTexts(block), (Lines{"a\\qb\\dx"}));
    // Default font and alignment start the layout.
    block.defaultFont = 4;
    block.defaultAlignment = 3;
    block.SetText("x", 300);
    EXPECT_EQ(block.lines[0].segments[0].font, 4);
    EXPECT_EQ(block.lines[0].alignment, 3);
    block.Clear();
    EXPECT_EQ(block.defaultFont, 0);
    EXPECT_EQ(block.lineCount, 0);
}

TEST_F(TextBlockTest, InlinePicturesMoveWithTheWordBeforeThem) {
    const CPackedTexture* coin = g_TextureList.FindTexture(kCurrencySymbolTexture);
    ASSERT_NE(coin, nullptr);
    // The symbols are pieces of one picture: each takes its own piece's width, not the sheet's.
    uint32_t sheet = 0;
    TextureRect piece{0, 0, 0, 0};
    ASSERT_TRUE(g_TextureList.GetPiece(kCurrencySymbolTexture, 0, &sheet, &piece));
    const int32_t picture = piece.width;
    block.SetText("Pay 123\\C now", 1000);
    ASSERT_EQ(block.lineCount, 1);
    ASSERT_EQ(block.lines[0].pictures.size(), 1u);
    const TextPicture& p = block.lines[0].pictures[0];
    EXPECT_EQ(p.texture, coin->texture);
    EXPECT_EQ(p.kind, kPictureInline);
    EXPECT_EQ(p.x, W("Pay 123"));
    EXPECT_EQ(AllTexts(block), (Lines{"Pay 123| now"}));
    EXPECT_EQ(block.lines[0].width, W("Pay 123") + picture + W(" now"));

    // At the end of a full line the number and the picture go on together.
    const int32_t width = W("word 123") + picture;
    block.SetText("word 123\\C", width);
    ASSERT_EQ(block.lineCount, 2);
    EXPECT_EQ(AllTexts(block), (Lines{"word", "123"}));
    ASSERT_EQ(block.lines[1].pictures.size(), 1u);
    EXPECT_EQ(block.lines[1].pictures[0].x, W("123"));
    EXPECT_TRUE(block.lines[0].pictures.empty());

    // "\t" with a texture number and "\L", "\B".
    block.SetText("\\t16030_\\L\\B", 1000);
    ASSERT_EQ(block.lines[0].pictures.size(), 3u);
    EXPECT_EQ(block.lines[0].pictures[0].texture, g_TextureList.FindTexture(16030)->texture);
    EXPECT_EQ(block.lines[0].pictures[1].texture, g_TextureList.FindTexture(kLoadSymbolTexture)->texture);
    EXPECT_EQ(block.lines[0].pictures[2].x, 2 * picture);
    EXPECT_GE(block.lines[0].height, 16);
    // Each symbol draws its own piece of the shared sheet.
    for (const auto& [index, number] :
         {std::pair{0, 16030}, std::pair{1, kLoadSymbolTexture}, std::pair{2, kBarrelSymbolTexture}}) {
        ASSERT_TRUE(g_TextureList.GetPiece(number, 0, &sheet, &piece));
        const TextPicture& p = block.lines[0].pictures[static_cast<size_t>(index)];
        EXPECT_EQ(p.sourceX, piece.x) << number;
        EXPECT_EQ(p.sourceY, piece.y) << number;
        EXPECT_EQ(p.width, piece.width) << number;
        EXPECT_LT(p.width, Info(p.texture).width) << number << ": one piece, not the whole sheet";
    }
}

TEST_F(TextBlockTest, DecorativeInitialsIndentTheLinesBesideThem) {
    ASSERT_TRUE(g_DecorativeLetters.Load("./scripts/default.ini", 0));
    const RynTextureInfo letter = Info(g_DecorativeLetters.GetTexture(0, 'H' - 'A'));
    ASSERT_GT(letter.height, 0);
    const std::string text = "\\dHanseatic towns trade grain, wood, cloth and fish across the sea "
                             "from spring to autumn every year.";
    block.SetText(text.c_str(), 150);
    ASSERT_GE(block.lineCount, 4);
    ASSERT_EQ(block.lines[0].pictures.size(), 1u);
    EXPECT_EQ(block.lines[0].pictures[0].kind, kPictureInitial);
    EXPECT_EQ(block.lines[0].pictures[0].x, 0);
    EXPECT_EQ(Texts(block.lines[0]).rfind("anseatic", 0), 0u);
    const int32_t indent = letter.width + 4;
    int32_t top = 0;
    bool sawUnindented = false;
    for (const TextLine& line : block.lines) {
        ASSERT_FALSE(line.segments.empty());
        const int32_t x = line.segments[0].x;
        if (top <= letter.height) {
            EXPECT_EQ(x, indent) << top;
            EXPECT_LT(line.width, 150 - indent);
        } else if (x == 0) {
            sawUnindented = true;
        }
        top += line.height;
    }
    EXPECT_TRUE(sawUnindented);
    // Without the collection the initial is left out, the text stays.
    g_DecorativeLetters.Free();
    block.SetText("\\dHanse", 150);
    EXPECT_EQ(AllTexts(block), (Lines{"anse"}));
    EXPECT_TRUE(block.lines[0].pictures.empty());
}

TEST_F(TextBlockTest, ScrollingMovesByLineHeights) {
    block.SetText("one\ntwo\nthree", 300);
    const int32_t h = block.lines[0].height;
    ASSERT_EQ(block.lineCount, 3);
    block.ScrollBy(h);
    EXPECT_EQ(block.currentLine, 1);
    EXPECT_EQ(block.scrollOffset, 0);
    block.ScrollBy(-1);
    EXPECT_EQ(block.currentLine, 0);
    EXPECT_EQ(block.scrollOffset, h - 1);
    block.ScrollBy(3);
    EXPECT_EQ(block.currentLine, 1);
    EXPECT_EQ(block.scrollOffset, 2);
    block.ScrollBy(-2);
    EXPECT_EQ(block.currentLine, 1);
    EXPECT_EQ(block.scrollOffset, 0);
    block.ScrollBy(0);
    EXPECT_EQ(block.currentLine, 1);
    // Scrolling past either end stops there.
    block.ScrollBy(-100 * h);
    EXPECT_EQ(block.currentLine, 0);
    EXPECT_EQ(block.scrollOffset, 0);
    block.ScrollBy(100 * h);
    EXPECT_EQ(block.currentLine, 2);
    CTextBlock empty;
    empty.ScrollBy(5);
    EXPECT_EQ(empty.currentLine, 0);
}

TEST_F(TextBlockTest, HostileMarkupNeverReachesTheRenderer) {
    const uint32_t coin = g_TextureList.FindTexture(kCurrencySymbolTexture)->texture;
    const uint32_t foreign = ryn_CreateMemoryTexture(8, 8, 3);
    ASSERT_NE(foreign, 0u);
    const std::string handed = std::to_string(coin);
    const std::string notHanded = std::to_string(foreign);
    struct Case {
        std::string text;
        Lines lines;
        size_t pictures;
    } cases[] = {
        // The back and front buffers, a texture nobody handed out, absurd values.
        {"a\\h4294967295_b", {"ab"}, 0},
        {"a\\h4294967293_b", {"ab"}, 0},
        {"a\\h" + notHanded + "_b", {"ab"}, 0},
        {"a\\h99999999999999999999_b", {"a\\h99999999999999999999b"}, 0}, // "_" is a soft hyphen
        {"a\\h0_b", {"ab"}, 0},
        // A handle of the texture list is allowed.
        {"a\\h" + handed + "_b", {"a|b"}, 1},
        // Texture numbers that are not loaded, negative or huge.
        {"a\\t99999_b", {"ab"}, 0},
        {"a\\t-1_b", {"a\\t-1b"}, 0},
        {"a\\t4294967296_b", {"ab"}, 0},
        // Unclosed numbers and escapes at the very end are text.
        {"a\\t123", {"a\\t123"}, 0},
        {"a\\h", {"a\\h"}, 0},
        {"a\\", {"a\\"}, 0},
        {"a\\f", {}, 0},
        // Fonts outside the table keep the current font ("x" goes with the second escape).
        {"\\f9_x\\f77y", {"7y"}, 0},
        {"\\f99999999999999_z", {"9999999999999z"}, 0},
    };
    for (const Case& c : cases) {
        block.SetText(c.text.c_str(), 400);
        size_t pictures = 0;
        for (const TextLine& l : block.lines)
            for (const TextPicture& p : l.pictures) {
                ++pictures;
                EXPECT_TRUE(p.texture == coin) << c.text;
            }
        EXPECT_EQ(pictures, c.pictures) << c.text;
        if (!c.lines.empty()) {
            EXPECT_EQ(AllTexts(block), c.lines) << c.text;
        }
        for (const TextLine& l : block.lines)
            for (const TextSegment& s : l.segments)
                EXPECT_LT(s.font, kFontCount) << c.text;
    }
    // A screen may hand out its own textures explicitly.
    CTextBlock::AllowHandle(foreign);
    block.SetText(("\\h" + notHanded + "_").c_str(), 400);
    ASSERT_EQ(block.lines[0].pictures.size(), 1u);
    EXPECT_EQ(block.lines[0].pictures[0].texture, foreign);
    CTextBlock::RevokeHandle(foreign);
    block.SetText(("\\h" + notHanded + "_").c_str(), 400);
    EXPECT_TRUE(block.lines[0].pictures.empty());
    ryn_FreeMemoryTexture(foreign);
    // Amount symbols that are not loaded are left out.
    g_TextureList.FreeAll();
    block.SetText("5\\C", 400);
    EXPECT_EQ(AllTexts(block), (Lines{"5"}));
    // Widths below 1 and starts beyond the text lay out without harm.
    block.SetText("some words", 0);
    EXPECT_GE(block.lineCount, 1);
    block.SetText("abc", 100, 10);
    EXPECT_EQ(block.lineCount, 1);
    block.SetText("abc", 100, 1);
    EXPECT_EQ(AllTexts(block), (Lines{"bc"}));
}

} // namespace
