#pragma once
// A marked-up text laid out to a pixel width: lines of text segments in one font each, with
// inline pictures and decorative initials. The block draws nothing; its owners walk the line
// records and draw them, and scroll by pixels.
//
// Markup (code page 1252 text):
//   space       break point          newline   ends the line (one following space skipped)
//   _           soft hyphen          -         hyphen, break point after it
//   \l \r \c    alignment left, right, centred from here on
//   \fN         font N (0 to 5) from here on; always three characters, so texts write "\f1_"
//   \dX         decorative initial X (A to Z) from the decorative-letter collection
//   \tN_        inline picture: texture N of the texture list
//   \hN_        inline picture: graphics-library texture handle N
//   \C \L \B    inline picture: currency, load and barrel symbol
// Escapes other than \d with a letter and the picture escapes drop the unplaced text before
// them. Texts come from data files and from other players, so every value an escape names is
// checked: an unknown font number keeps the current font, and a picture whose texture the
// program did not hand out (a texture number that is not loaded, a handle that belongs to no
// loaded texture, a missing letter or symbol) is left out of the text.
#include <cstdint>
#include <string>
#include <vector>

struct TextSegment {
    uint8_t font = 0;
    int32_t x = 0; // from the block's left edge, before alignment
    std::string text;
};

inline constexpr uint8_t kPictureInline = 0;
inline constexpr uint8_t kPictureInitial = 1;

struct TextPicture {
    int32_t x = 0; // from the block's left edge, before alignment
    int32_t width = 0;
    int32_t height = 0;
    uint32_t texture = 0; // the graphics-library texture to draw
    int32_t sourceX = 0;  // where the picture lies in it: textures can hold several
    int32_t sourceY = 0;
    uint8_t kind = kPictureInline;
};

struct TextLine {
    std::vector<TextSegment> segments;
    int32_t height = 0;
    int32_t width = 0;     // segments and inline pictures, without the indent
    uint8_t alignment = 1; // 1 left, 2 right, 3 centred
    std::vector<TextPicture> pictures;
};

// The texture numbers of the amount symbols.
inline constexpr int32_t kCurrencySymbolTexture = 16014;
inline constexpr int32_t kBarrelSymbolTexture = 16030;
inline constexpr int32_t kLoadSymbolTexture = 16031;

class CTextBlock {
public:
    CTextBlock() = default;
    virtual ~CTextBlock() = default;

    // Lays the text out from character index start to width pixels; replaces all lines.
    void SetText(const char* text, int32_t width, int32_t start = 0);
    // Frees the lines; default font 0, alignment 1, heights, current line and offset 0.
    void Clear();
    // Frees the lines only.
    void FreeLines();
    // Moves the first visible line and the scroll offset by pixels; stops at the first and
    // the last line.
    void ScrollBy(int32_t pixels);

    int32_t GetLineCount() const { return lineCount; }

    // Handles that "\h" may name besides those of the texture list and the decorative
    // letters: textures a screen loaded itself and puts into its texts.
    static void AllowHandle(uint32_t texture);
    static void RevokeHandle(uint32_t texture);
    static void RevokeAllHandles();

    uint8_t defaultFont = 0;
    uint8_t defaultAlignment = 1;
    int32_t lineCount = 0;
    int32_t totalHeight = 0;
    std::vector<TextLine> lines;
    int32_t currentLine = 0;
    int32_t scrollOffset = 0;

private:
    // Returns the index of the line the segment went to.
    int32_t AddSegment(const std::string& work, size_t start, size_t end, uint8_t font, uint8_t alignment,
                       int32_t indent, int32_t line);
    void AddPicture(const TextPicture& picture, int32_t line, uint8_t kind, int32_t indent);
    void AppendLine();
};
