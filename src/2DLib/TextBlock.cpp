/*
 * Lays out marked-up text in one pass. SetText walks a working copy of the string, keeps the
 * stretch from pending to pos as text not yet placed, and hands it to AddSegment when a newline, a
 * picture or the width ends it. AddSegment and AddPicture grow the line records and the running
 * totalHeight, which SetText reads back to tell when the lines have passed a decorative initial. A
 * picture named by a raw handle must be known to the texture list, the decorative letters or the
 * shared set of allowed handles. ScrollBy works on the finished lines, using their heights.
 */
#include "TextBlock.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/RynFont.h"
#include "2DLib/TextureCollection.h"
#include "2DLib/TextureList.h"

namespace {

// One set serves all text blocks. It is built on first use, so it does not depend on the order in
// which static objects are set up.
std::set<uint32_t>& AllowedHandles() {
    static std::set<uint32_t> handles;
    return handles;
}

int32_t FontHeight(uint8_t font) {
    const CRynFont* f = GetFont(font);
    return f ? f->GetHeight() : 0;
}

// The test on end also keeps end - start from wrapping round, as both are unsigned. The range is
// measured as it stands, so escape characters inside it count as text.
int32_t TextWidth(const std::string& work, size_t start, size_t end, uint8_t font) {
    const CRynFont* f = GetFont(font);
    if (!f || end <= start) return 0;
    return f->GetTextWidth(work.substr(start, end - start));
}

// A picture of a texture the program handed out, or false.
bool PictureOf(uint32_t texture, TextPicture& out) {
    if (!texture) return false;
    RynTextureInfo info{};
    // Nothing is written to out unless the library knows the texture and gives it a real size. The
    // source offset keeps its default of 0, so the picture is the whole texture.
    if (!ryn_GetTextureInfo(texture, &info) || info.width <= 0 || info.height <= 0) return false;
    out.width = info.width;
    out.height = info.height;
    out.texture = texture;
    return true;
}

// Handles in a text are plain numbers that anyone can write, so this is asked before PictureOf
// takes the number to the graphics library.
bool IsHandedOut(uint32_t handle) {
    if (!handle) return false;
    if (g_TextureList.HoldsHandle(handle)) return true;
    for (int32_t set = 0; set < g_DecorativeLetters.GetSetCount(); ++set)
        for (int32_t i = 0; i < g_DecorativeLetters.GetSetSize(set); ++i)
            if (g_DecorativeLetters.GetTexture(set, i) == handle) return true;
    return AllowedHandles().count(handle) != 0;
}

// The first piece of a listed texture: the symbols share one picture file, each its own part.
bool ListPicture(int32_t number, TextPicture& out) {
    uint32_t texture = 0;
    TextureRect piece{0, 0, 0, 0};
    if (!g_TextureList.GetPiece(number, 0, &texture, &piece) || !texture || piece.width <= 0 ||
        piece.height <= 0)
        return false;
    out.texture = texture;
    out.sourceX = piece.x;
    out.sourceY = piece.y;
    out.width = piece.width;
    out.height = piece.height;
    return true;
}

// The number of "\t" and "\h": up to ten digits closed by "_". Returns the index after the
// "_", or 0 when the form is not there.
size_t ParsePictureNumber(const std::string& s, size_t digits, uint64_t& value) {
    // Ten digits at most fit easily in 64 bits but can exceed 32, so the caller checks the range
    // before it narrows the value. In "\h123_" the digits start at 2, the "_" is at 5 and the
    // result is 6.
    value = 0;
    size_t i = digits;
    while (i < s.size() && i - digits < 10 && s[i] >= '0' && s[i] <= '9')
        value = value * 10 + static_cast<uint64_t>(s[i++] - '0');
    if (i == digits || i >= s.size() || s[i] != '_') return 0;
    return i + 1;
}

} // namespace

// Handles are not counted: one allowed twice is gone after a single RevokeHandle.
void CTextBlock::AllowHandle(uint32_t texture) {
    if (texture) AllowedHandles().insert(texture);
}

// Blocks laid out earlier keep the handle in their pictures; only later SetText calls are
// affected.
void CTextBlock::RevokeHandle(uint32_t texture) {
    AllowedHandles().erase(texture);
}

void CTextBlock::RevokeAllHandles() {
    AllowedHandles().clear();
}

void CTextBlock::FreeLines() {
    lines.clear();
    lineCount = 0;
}

void CTextBlock::Clear() {
    FreeLines();
    defaultFont = 0;
    defaultAlignment = 1;
    totalHeight = 0;
    currentLine = 0;
    scrollOffset = 0;
}

// Keeps lineCount equal to lines.size(). Growing the vector can move the lines, so callers take
// their TextLine reference after this call.
void CTextBlock::AppendLine() {
    lines.emplace_back();
    lineCount = static_cast<int32_t>(lines.size());
}

int32_t CTextBlock::AddSegment(const std::string& work, size_t start, size_t end, uint8_t font,
                               uint8_t alignment, int32_t indent, int32_t line) {
    // A line index past the end opens exactly one new line, whatever its value, and the caller
    // goes on with the index returned.
    if (line >= lineCount) {
        AppendLine();
        line = lineCount - 1;
    }
    TextLine& l = lines[static_cast<size_t>(line)];
    const int32_t before = l.width;
    l.alignment = alignment;
    const int32_t h = FontHeight(font);
    if (h > l.height) {
        totalHeight += h - l.height;
        l.height = h;
    }
    // An empty range adds no segment, but the line has its height and alignment by now. That is
    // how a blank line gets the height of its font.
    if (end > start) {
        TextSegment segment;
        segment.font = font;
        // The indent goes into x and not into the line's width: with 40 pixels on the line and an
        // indent of 20 the segment starts at 60.
        segment.x = before + indent;
        segment.text = work.substr(start, end - start);
        l.width += TextWidth(work, start, end, font);
        l.segments.push_back(std::move(segment));
    }
    return line;
}

void CTextBlock::AddPicture(const TextPicture& picture, int32_t line, uint8_t kind, int32_t indent) {
    if (kind == kPictureInitial || line >= lineCount) {
        AppendLine();
        line = lineCount - 1;
    }
    TextLine& l = lines[static_cast<size_t>(line)];
    TextPicture p = picture;
    p.kind = kind;
    p.x = kind == kPictureInitial ? 0 : l.width + indent;
    l.pictures.push_back(p);
    if (kind == kPictureInline) {
        l.width += p.width;
        if (p.height > l.height) {
            totalHeight += p.height - l.height;
            l.height = p.height;
        }
    }
}

void CTextBlock::SetText(const char* text, int32_t width, int32_t start) {
    // scrollOffset is not reset here, so an owner that wants the new text shown from its top sets
    // it to 0 or calls Clear first.
    FreeLines();
    totalHeight = 0;
    currentLine = 0;
    if (width < 1) width = 1;
    const size_t length = text ? std::strlen(text) : 0;
    // A start past the end is cut to the length and gives an empty text, which still produces one
    // empty line as high as its font.
    const size_t from = start > 0 ? std::min(static_cast<size_t>(start), length) : 0;
    std::string s = text ? std::string(text + from, length - from) : std::string();

    constexpr size_t kNone = static_cast<size_t>(-1);
    uint8_t font = defaultFont < kFontCount ? defaultFont : 0;
    uint8_t alignment = defaultAlignment;
    int32_t indent = 0;
    // The totalHeight above which text no longer stands beside the initial; 0 while there is none.
    int32_t initialBottom = 0;
    size_t pending = 0;       // the first character not yet placed
    size_t lastSpace = kNone; // none: the beginning
    // The latest "_" or "-" at which the word may be broken. The character still found there tells
    // the two apart.
    size_t hyphen = kNone;
    int32_t line = 0;

    // Removes a pending soft hyphen from the text; the characters after it close up.
    auto dropSoftHyphen = [&](size_t& pos) {
        // Erasing shifts what follows, so pos and lastSpace move back by one if they lie behind
        // the hyphen. A hard "-" stays in the text and remains a break point.
        if (hyphen == kNone || s[hyphen] != '_') return;
        s.erase(hyphen, 1);
        if (hyphen < pos) --pos;
        if (lastSpace != kNone && lastSpace > hyphen) --lastSpace;
        hyphen = kNone;
    };
    // A space exactly at pending does not count: breaking there would place nothing.
    auto spaceAfterPending = [&]() { return lastSpace != kNone && lastSpace > pending; };
    auto lineWidth = [&]() { return line < lineCount ? lines[static_cast<size_t>(line)].width : 0; };
    auto lineExists = [&]() { return line < lineCount; };

    size_t pos = 0;
    // The loop runs one turn past the last character. That turn sees '\0' and places what is still
    // pending.
    while (pos <= s.size()) {
        const char c = pos < s.size() ? s[pos] : '\0';

        if (c == ' ') {
            // The word ended without needing its soft hyphen. Dropping it moves pos, so lastSpace
            // must be set afterwards.
            dropSoftHyphen(pos);
            lastSpace = pos;
        } else if (c == '\n') {
            dropSoftHyphen(pos);
            line = AddSegment(s, pending, pos, font, alignment, indent, line);
            size_t next = pos + 1;
            if (next < s.size() && s[next] == ' ') ++next;
            ++line;
            pending = next;
            pos = next;
            if (initialBottom && totalHeight > initialBottom) indent = initialBottom = 0;
            continue;
        } else if (c == '\0') {
            dropSoftHyphen(pos);
            // The end counts as a space, so the last branch of the width test takes the rest: for
            // "Hello" it places characters 0 to 5.
            lastSpace = pos;
        } else if (c == '\\' && pos + 1 < s.size()) {
            const char e = s[pos + 1];
            size_t end = 0; // index after the escape; 0: an ordinary backslash
            if (e == 'l' || e == 'r' || e == 'c') {
                alignment = e == 'l' ? 1 : e == 'r' ? 2 : 3;
                end = pos + 2;
            } else if (e == 'f') {
                // The number starts at the third character; the sequence is three long.
                uint32_t n = 0;
                // All digits are read, but the sequence still ends after three characters: "\f12"
                // asks for font 12, and the 2 stays in the text. Without a digit font 0 is chosen.
                size_t i = pos + 2;
                bool digits = false;
                while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
                    // Saturates: any number past the table is refused alike.
                    n = std::min<uint32_t>(n * 10 + static_cast<uint32_t>(s[i++] - '0'), 1000);
                    digits = true;
                }
                if (!digits) n = 0;
                if (n < static_cast<uint32_t>(kFontCount)) font = static_cast<uint8_t>(n);
                end = std::min(pos + 3, s.size());
            } else if (e == 'd' && pos + 2 < s.size() && s[pos + 2] >= 'A' && s[pos + 2] <= 'Z') {
                TextPicture picture;
                if (PictureOf(g_DecorativeLetters.GetTexture(0, s[pos + 2] - 'A'), picture)) {
                    AddPicture(picture, line, kPictureInitial, indent);
                    indent = picture.width + 4;
                    // With totalHeight at 32, a letter 60 high and font 3 this gives 96. Text is
                    // indented until totalHeight exceeds that, then goes back to the left edge.
                    initialBottom = totalHeight + picture.height + (font == 3 ? 4 : 0);
                }
                end = pos + 3;
            } else if (e == 't' || e == 'h' || e == 'C' || e == 'L' || e == 'B') {
                size_t after = pos + 2;
                TextPicture picture;
                bool found = false;
                bool form = true;
                if (e == 't' || e == 'h') {
                    uint64_t value = 0;
                    after = ParsePictureNumber(s, pos + 2, value);
                    if (!after) {
                        // end stays 0 as well, so the backslash goes on to the width test as an
                        // ordinary character.
                        form = false;
                    } else if (e == 't') {
                        // The range is tested before the cast, since 4294983310 would otherwise
                        // wrap to 16014 and name another texture.
                        found = value <= 0x7FFFFFFF && ListPicture(static_cast<int32_t>(value), picture);
                    } else if (value <= 0xFFFFFFFFu && IsHandedOut(static_cast<uint32_t>(value))) {
                        found = PictureOf(static_cast<uint32_t>(value), picture);
                    }
                } else {
                    found = ListPicture(e == 'C'   ? kCurrencySymbolTexture
                                        : e == 'L' ? kLoadSymbolTexture
                                                   : kBarrelSymbolTexture,
                                        picture);
                }
                if (form) {
                    if (!found) {
                        // A picture the program did not hand out is left out of the text.
                        s.erase(pos, after - pos);
                        if (hyphen != kNone && hyphen > pos) hyphen = kNone;
                        // pos stays where it is: the text behind the escape has closed up to it
                        // and is read next.
                        continue;
                    }
                    // A copy goes in so that the shift can be seen: it is 1 if a soft hyphen was
                    // erased and 0 if not, and after has to follow it.
                    size_t escapePos = pos;
                    dropSoftHyphen(escapePos);
                    after -= pos - escapePos;
                    pos = escapePos;
                    // The word that follows the picture, to keep them together.
                    size_t w = after;
                    while (w < s.size() && s[w] != ' ' && s[w] != '\n' &&
                           !(s[w] == '\\' && w + 1 < s.size() && s[w + 1] == 't'))
                        ++w;
                    const int32_t followWidth = TextWidth(s, after, w, font);
                    const int32_t available = width - indent;
                    // With 200 pixels available, 120 on the line, 30 pending, a picture of 20 and
                    // a following word of 40, the sum of 210 moves the break to the last space.
                    // Without such a space the picture stays on this line even if it is too wide.
                    if (spaceAfterPending() &&
                        picture.width + lineWidth() + TextWidth(s, pending, pos, font) + followWidth >=
                            available) {
                        line = AddSegment(s, pending, lastSpace, font, alignment, indent, line);
                        ++line;
                        pending = lastSpace + 1;
                    }
                    // Called even when nothing is pending: it makes sure the line exists and has
                    // the font's height, and it puts the text before the picture, whose x is taken
                    // from the line's width.
                    line = AddSegment(s, pending, pos, font, alignment, indent, line);
                    AddPicture(picture, line, kPictureInline, indent);
                    pending = after;
                    pos = after;
                    if (initialBottom && totalHeight > initialBottom) indent = initialBottom = 0;
                    continue;
                }
            }
            if (end) {
                // The unplaced text before the escape is dropped with it.
                if (hyphen != kNone && hyphen < end) hyphen = kNone;
                pending = end;
                pos = end;
                if (initialBottom && totalHeight > initialBottom) indent = initialBottom = 0;
                continue;
            }
        }

        {
            // Width test: the pending text with this character, on what the line holds.
            size_t endMeasure = std::min(pos + 1, s.size());
            int32_t w = 0;
            // At the last character of a word the soft hyphen will vanish if the word fits, so it
            // is left out of the measure: "ab_cd" counts as "ab" plus "cd".
            if (hyphen != kNone && s[hyphen] == '_' && hyphen >= pending && hyphen < endMeasure &&
                pos + 1 < s.size() && (s[pos + 1] == ' ' || s[pos + 1] == '\n')) {
                w = TextWidth(s, pending, hyphen, font) + TextWidth(s, hyphen + 1, endMeasure, font);
            } else {
                w = TextWidth(s, pending, endMeasure, font);
            }
            if (lineExists()) w += lineWidth();
            // Reaching the width already breaks the line, so 100 pixels of text do not fit a width
            // of 100. The indent is taken off here because line widths do not include it.
            if (w >= width - indent || c == '\0') {
                if (lineExists() && lineWidth() > 0 && !spaceAfterPending()) {
                    // The whole word moves to the next line.
                    ++line;
                    dropSoftHyphen(pos);
                    // Skips a space at the front of the moved text, so that the new line does not
                    // begin with a blank.
                    if (lastSpace != kNone && lastSpace == pending) pending = lastSpace + 1;
                } else if (hyphen != kNone && (lastSpace == kNone || hyphen > lastSpace) &&
                           hyphen >= pending && hyphen < pos) {
                    // Breaking "long_word" at index 4 turns the "_" into "-", places "long-" and
                    // leaves "word" pending. If a "-" already stands before the "_", the "_" is
                    // left out instead of showing a second one.
                    size_t endPlace = hyphen + 1;
                    if (hyphen > 0 && s[hyphen - 1] == '-')
                        endPlace = hyphen;
                    else
                        s[hyphen] = '-';
                    line = AddSegment(s, pending, endPlace, font, alignment, indent, line);
                    pending = hyphen + 1;
                    hyphen = kNone;
                    ++line;
                } else if (!spaceAfterPending()) {
                    // There is no break point, so the word is cut before the current character,
                    // which opens the next line.
                    line = AddSegment(s, pending, pos, font, alignment, indent, line);
                    pending = pos;
                    ++line;
                } else {
                    // The space at the break belongs to neither line. pos is not moved back; the
                    // next turn measures again from the new pending.
                    line = AddSegment(s, pending, lastSpace, font, alignment, indent, line);
                    pending = lastSpace + 1;
                    ++line;
                }
            }
        }

        // This follows the width test, so a hyphen is a break point only for the characters after
        // it. It replaces an earlier soft hyphen, because the later one fills the line better.
        if (c == '_' || c == '-') {
            dropSoftHyphen(pos);
            hyphen = pos;
        }
        if (initialBottom && totalHeight > initialBottom) indent = initialBottom = 0;
        if (c == '\0') break;
        ++pos;
    }
    currentLine = 0;
}

void CTextBlock::ScrollBy(int32_t pixels) {
    if (pixels == 0 || lineCount == 0) return;
    // The position is the pair of currentLine and scrollOffset, the pixels of that line already
    // scrolled away. Both fields are public, so the line is brought into range before it is used
    // as an index.
    currentLine = std::clamp(currentLine, 0, lineCount - 1);
    auto height = [&](int32_t i) { return lines[static_cast<size_t>(i)].height; };
    if (pixels < 0) {
        if (scrollOffset >= -pixels) {
            scrollOffset += pixels;
            return;
        }
        int32_t rest = scrollOffset + pixels;
        if (currentLine == 0) {
            scrollOffset = 0;
            return;
        }
        --currentLine;
        while (-rest > height(currentLine)) {
            if (currentLine == 0) {
                scrollOffset = 0;
                return;
            }
            rest += height(currentLine);
            --currentLine;
        }
        scrollOffset = height(currentLine) + rest;
        return;
    }
    if (scrollOffset + pixels < height(currentLine)) {
        scrollOffset += pixels;
        return;
    }
    int32_t rest = scrollOffset + pixels - height(currentLine);
    if (currentLine + 1 >= lineCount) {
        scrollOffset = height(currentLine);
        return;
    }
    ++currentLine;
    while (rest > height(currentLine)) {
        if (currentLine + 1 >= lineCount) {
            rest = height(currentLine);
            break;
        }
        rest -= height(currentLine);
        ++currentLine;
    }
    scrollOffset = rest;
}
