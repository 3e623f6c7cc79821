/*
 * Supplies the small drawing steps the building screens are put together from: coloured text,
 * wrapped lines, amounts with symbols, heading rows and pictures. Apart from the marked-up text of
 * ScreenBlock, text ends in ScreenText and pictures in ScreenPicture, and both put back the
 * constant colour they change. Measuring and drawing use the same font table, so a missing font
 * measures 0 and draws nothing.
 */
#include "buildings/ScreenDrawing.h"

#include <algorithm>
#include <string>
#include <vector>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/RynFont.h"
#include "2DLib/TextBlock.h"
#include "2DLib/TextureList.h"
#include "gamescreen/TextBlockView.h"
#include "world/Goods.h"

namespace {

int32_t LineWidth(const CRynFont* f, const std::string& text) {
    return f ? f->GetTextWidth(text.c_str()) : 0;
}

// A line broken at blanks into pieces no wider than `width` (a single long word stays whole).
std::vector<std::string> Wrapped(const CRynFont* f, const char* line, int32_t width) {
    std::vector<std::string> out;
    std::string text = line ? line : "";
    // Each round cuts at the last blank whose left part still fits, so "one two three" with room
    // for "one two" gives "one two" and "three". A missing font measures 0 and leaves the line
    // whole.
    while (LineWidth(f, text) > width) {
        size_t cut = text.find_last_of(' ');
        while (cut != std::string::npos && cut > 0 && LineWidth(f, text.substr(0, cut)) > width)
            cut = text.find_last_of(' ', cut - 1);
        // With no blank, or only a leading one, nothing can be split off; leaving here keeps the
        // loop from running forever.
        if (cut == std::string::npos || cut == 0) break;
        out.push_back(text.substr(0, cut));
        text.erase(0, cut + 1);
    }
    // The rest is added even when empty, so a null or empty line still takes up one step in
    // ScreenLines.
    out.push_back(text);
    return out;
}

} // namespace

int32_t ScreenLines(int32_t dest, int32_t font, int32_t x, int32_t y, int32_t left, int32_t right,
                    std::initializer_list<const char*> lines, int32_t step, bool centred) {
    const CRynFont* f = GetFont(font);
    const int32_t first = left + kTextBorder, last = right - kTextBorder;
    if (!centred) {
        int32_t widest = 0;
        for (const char* line : lines)
            widest = std::max(widest, LineWidth(f, line ? line : ""));
        // With edges 0 and 400 the text may stand from 20 to 380; a block 300 wide asked for at x
        // 100 moves to 80. The left margin wins when the block is wider than the page.
        x = std::max(first, std::min(x, last - widest));
    }
    const int32_t room = centred ? last - first : last - x;
    for (const char* line : lines)
        for (const std::string& piece : Wrapped(f, line, room)) {
            ScreenText(dest, font, x, y, piece.c_str(), kScreenInk, centred ? RYN_TEXT_CENTRE : 1);
            y += step;
        }
    return y;
}

int32_t ScreenLinePieces(int32_t font, const char* line, int32_t left, int32_t right) {
    // The width equals the room ScreenLines has once a too wide line has pushed x to the left
    // margin, so both break it alike.
    return static_cast<int32_t>(Wrapped(GetFont(font), line, right - left - 2 * kTextBorder).size());
}

int32_t ScreenTextWidth(int32_t font, const char* text) {
    return LineWidth(GetFont(font), text ? text : "");
}

int32_t UnitSymbol(uint32_t good) {
    return IsBarrelGood(good) ? kBarrelSymbolTexture : kLoadSymbolTexture;
}

int32_t CoinSymbol() {
    return kCurrencySymbolTexture;
}

void ScreenText(int32_t dest, int32_t font, int32_t x, int32_t y, const char* text, uint32_t colour,
                int32_t align) {
    const CRynFont* f = GetFont(font);
    if (!f || !text) return;
    // Screens that draw into whatever target they were given pass 0: that target is the one set.
    if (dest == 0) {
        // Setting a target answers the one set before, so the current target is learnt by
        // switching to the back buffer and straight back.
        dest = ryn_SetRenderDest(RYN_BACK_BUFFER);
        ryn_SetRenderDest(dest);
    }
    const uint32_t previous = ryn_SetConstantColor(colour);
    f->DrawText(dest, x, y, text, align);
    ryn_SetConstantColor(previous);
}

int32_t ScreenPicture(int32_t number, int32_t index, int32_t x, int32_t y) {
    uint32_t texture = 0;
    TextureRect r{0, 0, 0, 0};
    if (!number || !g_TextureList.GetPiece(number, index, &texture, &r) || !texture) return 0;
    const uint32_t previousColour = ryn_SetConstantColor(0xFFFFFFFFu);
    const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(texture));
    ryn_DrawBitmapRect(r.x, r.y, x, y, r.width, r.height);
    ryn_SetRenderSource(previousSource);
    ryn_SetConstantColor(previousColour);
    return r.width;
}

int32_t PictureWidth(int32_t number, int32_t index) {
    TextureRect r{0, 0, 0, 0};
    return g_TextureList.GetPiece(number, index, nullptr, &r) ? r.width : 0;
}

void ScreenAmount(int32_t dest, int32_t font, int32_t x, int32_t y, const char* text, int32_t symbol,
                  uint32_t colour) {
    ScreenText(dest, font, x, y, text, colour, RYN_TEXT_RIGHT);
    if (symbol) ScreenPicture(symbol, 0, x + 2, y);
}

void ScreenHeadings(int32_t dest, int32_t x, int32_t y, std::initializer_list<ScreenHeading> headings) {
    const CRynFont* f = GetFont(0);
    const int32_t lineHeight = f ? f->GetHeight() : 16;
    // Far to the left of the page, so the first heading is not raised.
    int32_t lowEnd = -100000, highEnd = -100000;
    for (const ScreenHeading& h : headings) {
        const int32_t left = x + h.right - ScreenTextWidth(0, h.text);
        // A heading goes up only if it comes within 4 pixels of the lower line's end and the upper
        // line has room. After one ending at 120, a heading starting at 110 is raised.
        const bool raise = left < lowEnd + 4 && left >= highEnd + 4;
        ScreenText(dest, 0, x + h.right, raise ? y - lineHeight : y, h.text, kScreenInk, RYN_TEXT_RIGHT);
        (raise ? highEnd : lowEnd) = x + h.right;
    }
}

int32_t ScreenBlock(const char* text, int32_t x, int32_t y, int32_t width, uint32_t colour) {
    if (!text || width <= 0) return y;
    CTextBlockView view;
    return view.Draw(text, x, y, width, colour);
}

const char* GoodName(uint32_t good) {
    return good < static_cast<uint32_t>(kGoodCount) ? g_goods[good].name : "";
}

const char* MonthAbbreviation(int32_t month) {
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return month >= 1 && month <= 12 ? kMonths[month - 1] : "";
}

int32_t ScreenRun(int32_t dest, int32_t font, int32_t x, int32_t y, std::initializer_list<ScreenPiece> pieces,
                  uint32_t colour) {
    bool afterSymbol = false;
    for (const ScreenPiece& p : pieces) {
        if (p.text && *p.text) {
            if (afterSymbol) x += 2;
            ScreenText(dest, font, x, y, p.text, colour);
            x += ScreenTextWidth(font, p.text);
            afterSymbol = false;
        }
        if (p.symbol) {
            x += 2;
            x += ScreenPicture(p.symbol, 0, x, y);
            afterSymbol = true;
        }
    }
    return x;
}
