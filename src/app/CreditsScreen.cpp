/*
 * Plays timed credits: groups of text lines and pictures, called ensembles, that fade in, hold and
 * fade out over a repeating timeline. Loading parses the ini entries into ensembles with absolute
 * times and precomputed redraw rectangles. Begin must precede each showing, as it loads the
 * textures if needed and rewinds the clock and states. From then on GetModalResult advances the
 * shared elapsed time and each ensemble's alpha and invalidates what changed, and Draw paints with
 * those alphas without altering the timeline.
 */
#include "app/CreditsScreen.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"

namespace {
constexpr int32_t kBackdropSection = 46;
constexpr uint32_t kShadowColour = 0x90000000u;
constexpr int32_t kDefaultFont = 2;
constexpr int32_t kMaxFont = 5;
// Bounds of what one ensemble reads: the credits file is data, not code.
constexpr int32_t kMaxEntries = 64;
// With lines starting at field 5, this admits fields 5 to 68.
constexpr int32_t kMaxLinesPerEntry = 64;

std::string IniString(const char* file, const char* section, const char* key, const char* def) {
    // One entry's whole value, with all its lines, has to fit in this buffer.
    std::vector<char> buffer(4096);
    g_IniCache.GetString(section, key, def, buffer.data(), static_cast<uint32_t>(buffer.size()), file);
    return std::string(buffer.data());
}

// How far the left edge of a line lies before its x: half the width for alignment 3 (centred), the
// full width for 2 (right), nothing otherwise. It serves the redraw rectangles; drawing hands the
// alignment to the font instead.
int32_t LineOffset(const CreditsLine& line, int32_t width) {
    if (line.alignment == 3) return width / 2;
    if (line.alignment == 2) return width;
    return 0;
}
} // namespace

// The value is a list "font|alignment|x|y|line|line...". For "2|C|400|100|One|\CFF0000Two" there
// are five bars, so fields 5 and 6 become lines: "One" at y 110 and "Two" at y 130 in colour
// 0xFFFF0000. Fewer than four bars give no lines.
std::vector<CreditsLine> ParseCreditsText(const char* value) {
    std::vector<CreditsLine> lines;
    if (!value) return lines;
    // The text is tested first because GetListInt returns 0 for an empty field as well as for a
    // written font 0.
    const std::string fontField = GetListField(value, 1);
    int32_t font = fontField.empty() ? kDefaultFont : GetListInt(value, 1);
    // An unknown font number draws in the default font rather than reading past the table.
    if (font < 0 || font > kMaxFont) font = kDefaultFont;
    const std::string align = GetListField(value, 2);
    int32_t alignment = 1;
    if (!align.empty()) {
        const char a = align[0];
        if (a == 'C' || a == 'c' || a == 'Z' || a == 'z')
            alignment = 3;
        else if (a == 'R' || a == 'r')
            alignment = 2;
    }
    const int32_t x = GetListInt(value, 3);
    const int32_t y = GetListInt(value, 4);
    const std::string all(value);
    const size_t bars = static_cast<size_t>(std::count(all.begin(), all.end(), '|'));
    // Counting bars rather than stopping at an empty field keeps blank lines, which take up their
    // 20 pixels.
    for (int32_t field = 5; field <= static_cast<int32_t>(bars) + 1 && field < 5 + kMaxLinesPerEntry;
         ++field) {
        CreditsLine line;
        line.text = GetListField(value, field);
        line.font = font;
        line.alignment = alignment;
        line.x = x;
        line.y = y + 10 + (field - 5) * 20;
        if (line.text.size() >= 2 && line.text[0] == '\\' && (line.text[1] == 'C' || line.text[1] == 'c')) {
            // A colour code shorter than its six digits takes what there is.
            const std::string digits = line.text.substr(2, 6);
            line.colour = 0xFF000000u | (ParseHexColour(digits.c_str()) & 0xFFFFFFu);
            line.text.erase(0, std::min<size_t>(8, line.text.size()));
        }
        lines.push_back(line);
    }
    return lines;
}

// Moves one ensemble to time t and returns whether its area needs redrawing, which is so in the
// fading states but not while it waits, holds or is done. Times are compared strictly, so an
// ensemble starting at 0 still waits at t = 0.
bool AdvanceEnsemble(CreditsEnsemble& e, int32_t t) {
    bool changed = false;
    // Repeats until the state settles, so a long frame can cross several phases in one call. Going
    // from waiting to done takes four passes, and the fifth finds no change.
    for (int32_t guard = 0; guard < 5; ++guard) {
        const int32_t before = e.state;
        switch (e.state) {
        case kEnsembleWaiting:
            if (e.start < t) e.state = kEnsembleFadingIn;
            break;
        case kEnsembleFadingIn:
            if (e.fadeInEnd < t) {
                e.state = kEnsembleShown;
                e.alpha = 255;
            } else if (e.fadeIn > 0) {
                // Rises linearly to 255 at fadeInEnd. With a fade from 0 to 1000, t = 500 gives
                // -500 * 255 / 1000 + 255 = 128.
                e.alpha = std::clamp((t - e.fadeInEnd) * 255 / e.fadeIn + 255, 0, 255);
            }
            changed = true;
            break;
        case kEnsembleShown:
            if (e.fadeOutStart < t) e.state = kEnsembleFadingOut;
            break;
        case kEnsembleFadingOut:
            if (e.fadeOutEnd < t) {
                e.state = kEnsembleDone;
                e.alpha = 0;
            } else if (e.fadeOut > 0) {
                // The mirror of the fade-in, falling to 0 at fadeOutEnd: 500 before the end of a
                // 1000-long fade gives 127.
                e.alpha = std::clamp((e.fadeOutEnd - t) * 255 / e.fadeOut, 0, 255);
            }
            changed = true;
            break;
        default:
            break;
        }
        if (e.state == before) break;
    }
    return changed;
}

// Fields are numbered from 1 and separated by bars. A field past the end and an empty field both
// return an empty string, and the last field runs to the end of the text.
std::string GetListField(const char* list, int32_t number) {
    if (!list || number < 1) return std::string();
    const std::string text(list);
    size_t start = 0;
    for (int32_t field = 1; field < number; ++field) {
        const size_t bar = text.find('|', start);
        if (bar == std::string::npos) return std::string();
        start = bar + 1;
    }
    const size_t end = text.find('|', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A missing or non-numeric field yields 0, and digits followed by other text yield the leading
// number.
int32_t GetListInt(const char* list, int32_t number) {
    return static_cast<int32_t>(std::strtol(GetListField(list, number).c_str(), nullptr, 10));
}

// Characters that are not hex digits are skipped rather than ending the number, so "1G2" gives
// 0x12. Beyond eight digits the highest ones are shifted out.
uint32_t ParseHexColour(const char* text) {
    uint32_t value = 0;
    for (const char* p = text; p && *p; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9')
            value = value * 16 + uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            value = value * 16 + uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            value = value * 16 + uint32_t(c - 'A' + 10);
    }
    return value;
}

void DrawShadowedText(int32_t dest, int32_t font, int32_t x, int32_t y, const char* text) {
    const CRynFont* f = GetFont(font);
    if (!f || !text) return;
    // The shadow goes first so the text covers it. The setter returns the previous colour, which
    // is put back before the second draw so that the text itself appears in the caller's colour.
    const uint32_t colour = ryn_SetConstantColor(kShadowColour);
    f->DrawText(dest, x + 2, y + 2, text, 1);
    ryn_SetConstantColor(colour);
    f->DrawText(dest, x, y, text, 1);
}

CCreditsScreen::CCreditsScreen() = default;

CCreditsScreen::~CCreditsScreen() {
    g_ScreenList.RemoveScreen(this);
}

// Returns the screen to its unloaded state. Clearing the texture flag makes the next Begin load
// the pictures again.
void CCreditsScreen::Free() {
    RemoveChild(&m_backdrop);
    m_ensembles.clear();
    if (m_texturesLoaded) g_TextureList.Unload(kCreditsIni, kCreditsTextureOwner);
    m_texturesLoaded = false;
}

// Replaces all ensembles with those in the file. It runs both at Load and at the first Begin, so
// it must be repeatable.
void CCreditsScreen::LoadEnsembles(const char* file) {
    m_ensembles.clear();
    const int32_t count = std::clamp(g_IniCache.GetInt("GENERAL", "Count", 0, file), 0, kMaxEnsembles);
    // At least 1, so that a zero or negative setting cannot make the timeline restart at elapsed
    // time 0.
    m_totalTime = std::max(1, g_IniCache.GetInt("GENERAL", "TotalTime", 5000, file));
    for (int32_t i = 0; i < count; ++i) {
        const std::string section = "ENSEMBLE" + std::to_string(i);
        CreditsEnsemble e;
        // The four fields are start, fade-in, hold and fade-out durations, turned into absolute
        // times below: "500|1000|2000|1000" gives start 500, fadeInEnd 1500, fadeOutStart 3500 and
        // fadeOutEnd 4500. Negative durations count as 0, which keeps these times in order.
        const std::string times = IniString(file, section.c_str(), "times", "0|1000|1000|1000");
        e.start = GetListInt(times.c_str(), 1);
        e.fadeIn = std::max(0, GetListInt(times.c_str(), 2));
        e.fadeInEnd = e.start + e.fadeIn;
        e.fadeOutStart = e.fadeInEnd + std::max(0, GetListInt(times.c_str(), 3));
        e.fadeOut = std::max(0, GetListInt(times.c_str(), 4));
        e.fadeOutEnd = e.fadeOutStart + e.fadeOut;
        const int32_t texts =
            std::clamp(g_IniCache.GetInt(section.c_str(), "TextCount", 0, file), 0, kMaxEntries);
        for (int32_t n = 0; n < texts; ++n) {
            const std::string key = "Text_" + std::to_string(n);
            const std::string value = IniString(file, section.c_str(), key.c_str(), "");
            if (value.empty()) continue;
            RECT dirty{0, 0, 0, 0};
            bool first = true;
            for (const CreditsLine& line : ParseCreditsText(value.c_str())) {
                const CRynFont* font = GetFont(line.font);
                const int32_t w = font ? font->GetTextWidth(line.text) : 0;
                const int32_t h = font ? font->GetHeight() : 20;
                // The rectangle reaches one pixel left of the text and two right of it: a centred
                // line of width 100 at x 400 gives 349 to 452.
                const int32_t left = line.x - 1 - LineOffset(line, w);
                const RECT r{left, line.y, left + w + 3, line.y + h};
                // The first line sets the union; starting from the zero rectangle would stretch it
                // to the screen's top left corner.
                if (first) dirty = r;
                dirty.left = std::min(dirty.left, r.left);
                dirty.top = std::min(dirty.top, r.top);
                dirty.right = std::max(dirty.right, r.right);
                dirty.bottom = std::max(dirty.bottom, r.bottom);
                first = false;
                e.lines.push_back(line);
            }
            if (!first) e.dirty.push_back(dirty);
        }
        const int32_t pictures =
            std::clamp(g_IniCache.GetInt(section.c_str(), "TextureCount", 0, file), 0, kMaxEntries);
        for (int32_t n = 0; n < pictures; ++n) {
            const std::string key = "Texture_" + std::to_string(n);
            const std::string value = IniString(file, section.c_str(), key.c_str(), "");
            if (value.empty()) continue;
            CreditsPicture p;
            p.x = GetListInt(value.c_str(), 1);
            p.y = GetListInt(value.c_str(), 2) - 30;
            p.texture = GetListInt(value.c_str(), 3);
            TextureRect r{0, 0, 0, 0};
            uint32_t handle = 0;
            // The redraw area needs the texture's size, so a picture whose piece is not found adds
            // none. It is still kept, because DrawEnsemble asks for the piece again.
            if (g_TextureList.GetPiece(p.texture, 0, &handle, &r))
                e.dirty.push_back(RECT{p.x, p.y, p.x + r.width, p.y + r.height});
            e.pictures.push_back(p);
        }
        m_ensembles.push_back(std::move(e));
    }
}

// Returns the base class's result alone; an absent or empty credits file simply leaves no
// ensembles.
bool CCreditsScreen::Load(const char* file, int32_t number) {
    Free();
    const bool ok = CScreen::Load(file, number);
    m_backdrop.Load(m_iniFile, kBackdropSection);
    m_backdrop.SetPosition(0, 0, 0);
    LoadEnsembles(kCreditsIni);
    return ok;
}

void CCreditsScreen::Begin() {
    // The pictures wait for the first showing (start-up does not decode them); the ensembles
    // are read again so their redraw areas take the pictures' sizes.
    if (!m_texturesLoaded) {
        m_texturesLoaded = g_TextureList.Load(kCreditsIni, kCreditsTextureOwner);
        LoadEnsembles(kCreditsIni);
    }
    // Timing starts at this showing, so time spent elsewhere does not count as elapsed.
    m_lastTime = g_FrameClock.frameTime;
    for (CreditsEnsemble& e : m_ensembles) {
        e.state = kEnsembleWaiting;
        e.alpha = 0;
    }
    m_elapsed = 0;
    m_skip = 1;
    // Drops a click left from before, which would otherwise close the screen at the first step.
    m_clicked = false;
    m_fullRedraw = true;
    Invalidate();
}

void CCreditsScreen::InvalidateEnsemble(const CreditsEnsemble& e) const {
    for (const RECT& r : e.dirty)
        g_ScreenList.InvalidateRect(r);
}

void CCreditsScreen::DrawEnsemble(int32_t dest, const CreditsEnsemble& e) const {
    // Covers ensembles that are waiting or done, both of which hold alpha 0.
    if (e.alpha <= 0) return;
    const uint32_t alpha = static_cast<uint32_t>(std::clamp(e.alpha, 0, 255)) << 24;
    for (const CreditsPicture& p : e.pictures) {
        uint32_t handle = 0;
        TextureRect r{0, 0, 0, 0};
        if (!g_TextureList.GetPiece(p.texture, 0, &handle, &r) || !handle) continue;
        // White with the ensemble's alpha in the top byte, so the picture keeps its colours and
        // just fades; alpha 128 gives 0x80FFFFFF.
        const uint32_t c = ryn_SetConstantColor(alpha | 0xFFFFFFu);
        const int32_t source = ryn_SetRenderSource(static_cast<int32_t>(handle));
        ryn_DrawBitmapRect(r.x, r.y, p.x, p.y, r.width, r.height);
        ryn_SetRenderSource(source);
        ryn_SetConstantColor(c);
    }
    for (const CreditsLine& line : e.lines) {
        const CRynFont* font = GetFont(line.font);
        if (!font) continue;
        // The alpha byte stored with the line is masked off and the ensemble's fade takes its
        // place.
        const uint32_t c = ryn_SetConstantColor(alpha | (line.colour & 0xFFFFFFu));
        font->DrawText(dest, line.x, line.y, line.text.c_str(), line.alignment);
        ryn_SetConstantColor(c);
    }
}

void CCreditsScreen::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    if (IsVisible()) {
        const int32_t previous = ryn_SetRenderDest(dest);
        m_backdrop.Draw(dest, x, y, z);
        for (const CreditsEnsemble& e : m_ensembles)
            if (e.HasContent()) DrawEnsemble(dest, e);
        ryn_SetRenderDest(previous);
        m_fullRedraw = false;
    }
    CScreen::Draw(dest, x, y, z);
}

// A press is merely noted here; GetModalResult acts on it at its next call.
void CCreditsScreen::OnMouseEvent(POINT, int32_t code) {
    if (code == kMouseLeftDown || code == kMouseRightDown) m_clicked = true;
}

int32_t CCreditsScreen::GetModalResult() {
    // All three keys are consumed before the test, because a short-circuited condition could leave
    // a second press pending.
    const bool escape = ConsumeKeyPress(VK_ESCAPE);
    const bool space = ConsumeKeyPress(VK_SPACE);
    const bool enter = ConsumeKeyPress(VK_RETURN);
    if (escape || space || enter || m_clicked) {
        m_clicked = false;
        return -3;
    }
    // After Begin one call is skipped, then two between steps, so the timeline advances on every
    // third call. No time is lost, since m_lastTime changes only when a step is taken.
    if (m_skip-- >= 1) return -1;
    m_skip = 2;
    m_elapsed += static_cast<int32_t>(g_FrameClock.frameTime - m_lastTime);
    m_lastTime = g_FrameClock.frameTime;
    // Past the end the credits start over from 0, dropping the overshoot. The whole screen is
    // invalidated because ensembles still visible lose their alpha here without reporting a
    // change.
    if (m_elapsed > m_totalTime) {
        m_elapsed = 0;
        for (CreditsEnsemble& e : m_ensembles) {
            e.state = kEnsembleWaiting;
            e.alpha = 0;
        }
        g_ScreenList.InvalidateRect(RECT{0, 0, 800, 600});
    }
    for (CreditsEnsemble& e : m_ensembles)
        if (e.HasContent() && AdvanceEnsemble(e, m_elapsed)) InvalidateEnsemble(e);
    return -1;
}
