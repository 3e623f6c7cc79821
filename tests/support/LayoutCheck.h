#pragma once
// The layout check of every screen: while a TextRecorder lives, each text the graphics library
// is asked to write is noted with the box its letters cover (alignment, lines and clip taken
// into account); LayoutFaults then names each text that runs into another, past the widget or
// panel it was written in, under another widget, or off the screen, and widgets that cover each
// other.
#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "2DLib/Drawable.h"
#include "2DLib/GraphicsBinding.h"

struct DrawnText {
    std::string text;
    RynRect box;          // what the letters cover
    bool clipped = false; // a clip rectangle cut part of it away
};

// A rectangle a text written inside it must not leave: a widget, a column, a panel.
struct LayoutBox {
    std::string name;
    RynRect rect;
};

class TextRecorder {
public:
    TextRecorder() {
        Active() = this;
        m_draw = pfn_ryn_DrawText;
        m_drawRect = pfn_ryn_DrawText_Rect;
        pfn_ryn_DrawText = &DrawText;
        pfn_ryn_DrawText_Rect = &DrawTextRect;
    }
    ~TextRecorder() {
        pfn_ryn_DrawText = m_draw;
        pfn_ryn_DrawText_Rect = m_drawRect;
        Active() = nullptr;
    }
    TextRecorder(const TextRecorder&) = delete;
    TextRecorder& operator=(const TextRecorder&) = delete;

    const std::vector<DrawnText>& Texts() const { return m_texts; }
    void Clear() { m_texts.clear(); }

private:
    static TextRecorder*& Active() {
        static TextRecorder* active = nullptr;
        return active;
    }
    static void Note(int32_t x, int32_t y, const char* text, const RynRect* clip) {
        TextRecorder* self = Active();
        if (!self || !text || !*text) return;
        const int32_t mode = ryn_SetTextMode(0);
        ryn_SetTextMode(mode);
        RynCharInfo info{};
        int32_t lineHeight = 0;
        for (const char c : std::string("AHgy"))
            if (ryn_GetCharInfo(static_cast<uint8_t>(c), &info))
                lineHeight = std::max(lineHeight, info.height);
        std::string all(text);
        size_t from = 0;
        int32_t lineY = y;
        while (from <= all.size()) {
            size_t end = all.find('\n', from);
            if (end == std::string::npos) end = all.size();
            const std::string line = all.substr(from, end - from);
            const int32_t width = ryn_StrLen(line.c_str());
            // Blanks alone cover nothing a reader sees.
            if (width > 0 && line.find_first_not_of(' ') != std::string::npos) {
                int32_t left = x;
                if (mode == RYN_TEXT_RIGHT)
                    left = x - width;
                else if (mode == RYN_TEXT_CENTRE)
                    left = x - width / 2;
                // Leading and trailing blanks are spacing, not letters.
                const size_t first = line.find_first_not_of(' '), last = line.find_last_not_of(' ');
                left += ryn_StrLen(line.substr(0, first).c_str());
                const int32_t inked = ryn_StrLen(line.substr(first, last - first + 1).c_str());
                DrawnText drawn{line.substr(first, last - first + 1),
                                {left, lineY, left + inked, lineY + lineHeight}};
                bool shown = true;
                if (clip) {
                    const RynRect cut{
                        std::max(drawn.box.left, clip->left), std::max(drawn.box.top, clip->top),
                        std::min(drawn.box.right, clip->right), std::min(drawn.box.bottom, clip->bottom)};
                    shown = cut.left < cut.right && cut.top < cut.bottom;
                    drawn.clipped = shown && (cut.left != drawn.box.left || cut.right != drawn.box.right);
                    drawn.box = cut;
                }
                if (shown) self->m_texts.push_back(drawn);
            }
            if (end == all.size()) break;
            from = end + 1;
            lineY += lineHeight;
        }
    }
    static int32_t DrawText(int32_t x, int32_t y, const char* text) {
        Note(x, y, text, nullptr);
        return Active()->m_draw ? Active()->m_draw(x, y, text) : 0;
    }
    static int32_t DrawTextRect(int32_t x, int32_t y, const RynRect* clip, const char* text) {
        if (clip) Note(x, y, text, clip);
        return Active()->m_drawRect ? Active()->m_drawRect(x, y, clip, text) : 0;
    }

    std::vector<DrawnText> m_texts;
    ryn_DrawText_t* m_draw = nullptr;
    ryn_DrawText_Rect_t* m_drawRect = nullptr;
};

inline std::string LayoutRect(const RynRect& r) {
    std::ostringstream s;
    s << r.left << ',' << r.top << '-' << r.right << ',' << r.bottom;
    return s.str();
}

inline bool LayoutOverlaps(const RynRect& a, const RynRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

inline bool LayoutContains(const RynRect& outer, const RynRect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// One line per fault, empty when the screen reads well. Letters of neighbouring lines may
// touch by `slack` pixels (a font's cell is taller than its letters). A text belongs to the
// smallest box its first letter stands in; the same text written twice at one place (a shadow,
// a redraw) counts once.
inline std::vector<std::string> LayoutFaults(const std::vector<DrawnText>& texts,
                                             const std::vector<LayoutBox>& boxes, int32_t screenWidth,
                                             int32_t screenHeight, int32_t slack = 3) {
    std::vector<std::string> faults;
    auto name = [](const DrawnText& t) {
        std::ostringstream s;
        s << '"' << t.text << "\" at " << t.box.left << ',' << t.box.top << '-' << t.box.right << ','
          << t.box.bottom;
        return s.str();
    };
    std::vector<DrawnText> unique;
    for (const DrawnText& t : texts) {
        const bool again = std::any_of(unique.begin(), unique.end(), [&](const DrawnText& u) {
            return u.text == t.text && std::abs(u.box.left - t.box.left) <= 2 &&
                   std::abs(u.box.top - t.box.top) <= 2;
        });
        if (!again) unique.push_back(t);
    }
    for (size_t i = 0; i < unique.size(); ++i) {
        const DrawnText& t = unique[i];
        if (t.box.left < 0 || t.box.top < 0 || t.box.right > screenWidth || t.box.bottom > screenHeight)
            faults.push_back(name(t) + " leaves the " + std::to_string(screenWidth) + "x" +
                             std::to_string(screenHeight) + " screen");
        if (t.clipped) faults.push_back(name(t) + " is cut off by its clip");
        const LayoutBox* home = nullptr;
        for (const LayoutBox& b : boxes) {
            const bool starts = t.box.left >= b.rect.left && t.box.left < b.rect.right &&
                                t.box.top >= b.rect.top && t.box.top < b.rect.bottom;
            if (!starts) continue;
            const auto area = [](const RynRect& r) { return int64_t{r.right - r.left} * (r.bottom - r.top); };
            if (!home || area(b.rect) < area(home->rect)) home = &b;
        }
        if (home && !LayoutContains(home->rect, t.box))
            faults.push_back(name(t) + " runs past " + home->name);
        // A widget it does not stand in must not cover any of it.
        for (const LayoutBox& b : boxes)
            if (&b != home && LayoutOverlaps(b.rect, t.box) && !LayoutContains(b.rect, t.box))
                faults.push_back(name(t) + " lies under " + b.name);
        for (size_t j = i + 1; j < unique.size(); ++j) {
            const DrawnText& u = unique[j];
            const RynRect shrunk{t.box.left + 1, t.box.top + slack, t.box.right - 1, t.box.bottom - slack};
            if (LayoutOverlaps(shrunk, u.box)) faults.push_back(name(t) + " runs into " + name(u));
        }
    }
    // Widgets side by side must not cover each other; one may hold another whole.
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const RynRect& a = boxes[i].rect;
            const RynRect& b = boxes[j].rect;
            if (LayoutOverlaps(a, b) && !LayoutContains(a, b) && !LayoutContains(b, a))
                faults.push_back(boxes[i].name + " at " + LayoutRect(a) + " and " + boxes[j].name + " at " +
                                 LayoutRect(b) + " cover each other");
        }
    return faults;
}

// Where a window or widget stands on the display.
inline RynRect LayoutRectOf(const CDrawable& d) {
    return RynRect{d.GetX(), d.GetY(), d.GetX() + d.GetWidth(), d.GetY() + d.GetHeight()};
}

// The faults of a window drawn alone on a width x height display, its texts kept inside it.
inline std::vector<std::string> WindowLayoutFaults(CDrawable& window, const char* name, int32_t width,
                                                   int32_t height) {
    TextRecorder recorder;
    window.Draw(RYN_BACK_BUFFER);
    return LayoutFaults(recorder.Texts(), {{name, LayoutRectOf(window)}}, width, height);
}

// The display sizes every window is checked at.
inline constexpr std::pair<int32_t, int32_t> kLayoutSizes[] = {{800, 600},  {1024, 768}, {1280, 720},
                                                               {1366, 768}, {1600, 900}, {1920, 1200}};

// The faults as one message for a test's failure.
inline std::string LayoutReport(const std::vector<std::string>& faults) {
    std::string all;
    for (const std::string& f : faults)
        all += "\n  " + f;
    return all;
}
