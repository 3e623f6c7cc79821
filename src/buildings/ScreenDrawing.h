#pragma once
// Drawing habits the building screens and menus share: black text in the fonts of the font
// table, numbers right-aligned at a column's edge and followed by their amount symbol.
#include <cstdint>
#include <algorithm>
#include <initializer_list>

#include "2DLib/ClipTo.h"
#include "2DLib/GraphicsBinding.h"

inline constexpr uint32_t kScreenInk = 0xFF000000u;
inline constexpr uint32_t kScreenRed = 0xFF960000u;
inline constexpr int32_t kRowHeight = 20;
// The frame's border on either side of a page's text.
inline constexpr int32_t kTextBorder = 20;

// The symbol of a good's counting unit: barrel or load.
int32_t UnitSymbol(uint32_t good);
int32_t CoinSymbol();
// Text of one font in a colour; `align` is a text mode (left, right, centre). A `dest` of 0
// draws into the render target set now.
void ScreenText(int32_t dest, int32_t font, int32_t x, int32_t y, const char* text,
                uint32_t colour = kScreenInk, int32_t align = 1);
// Width in pixels of a line in a font of the table (0 when the font is missing).
int32_t ScreenTextWidth(int32_t font, const char* text);
// A number right-aligned at x, then its symbol (0 for none) drawn from x in white.
void ScreenAmount(int32_t dest, int32_t font, int32_t x, int32_t y, const char* text, int32_t symbol,
                  uint32_t colour = kScreenInk);
// A marked-up text laid out to a width; answers the y below it.
// A row of column headings, each right-aligned on its column's edge; a heading that would run
// into the one before it stands one line higher, so the words never join.
struct ScreenHeading {
    int32_t right;
    const char* text;
};
void ScreenHeadings(int32_t dest, int32_t x, int32_t y, std::initializer_list<ScreenHeading> headings);
int32_t ScreenBlock(const char* text, int32_t x, int32_t y, int32_t width, uint32_t colour = kScreenInk);
// Lines of a font `step` pixels apart between a screen's edges `left` and `right`, from x (or
// centred on it): a block too wide for its margin moves left, and a line wider than the page is
// broken at blanks. Answers the y below the last line.
int32_t ScreenLines(int32_t dest, int32_t font, int32_t x, int32_t y, int32_t left, int32_t right,
                    std::initializer_list<const char*> lines, int32_t step, bool centred = false);
// The number of lines ScreenLines breaks a line wider than the page between `left` and `right`
// into (1 for a line that fits).
int32_t ScreenLinePieces(int32_t font, const char* line, int32_t left, int32_t right);
// Texts and amount symbols one after another on a line from x: each symbol 2 pixels after the
// text before it, the next text 2 pixels after the symbol. Answers the x after the last piece.
struct ScreenPiece {
    const char* text;   // null for none
    int32_t symbol = 0; // texture after the text, 0 for none
};
int32_t ScreenRun(int32_t dest, int32_t font, int32_t x, int32_t y, std::initializer_list<ScreenPiece> pieces,
                  uint32_t colour = kScreenInk);
// A texture-list picture in white; answers its width (0 when missing).
int32_t ScreenPicture(int32_t number, int32_t index, int32_t x, int32_t y);
int32_t PictureWidth(int32_t number, int32_t index = 0);
// The lower-case name of a good, "" out of range.
const char* GoodName(uint32_t good);
// "Jan" to "Dec" for months 1 to 12.
const char* MonthAbbreviation(int32_t month);
