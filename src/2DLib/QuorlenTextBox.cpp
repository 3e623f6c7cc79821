/*
 * Draws one text in a box with an optional background, up to four frame lines and a shadow or
 * outline. Layout is the hub: it works out the text's anchor from the size, the font height, the
 * alignment and the number of frame lines, and setters that change one of these call it.
 * DecodeDecoration unpacks the decoration word into four frame colours and counts the visible ones
 * before it runs Layout. Draw then only adds the box's position to the prepared anchor.
 */
#include "2DLib/QuorlenTextBox.h"

#include <strings.h>

#include <cstdio>
#include <string>

#include "2DLib/DisplaySetup.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/QuorlenButton.h"
#include "2DLib/RynFont.h"
#include "2DLib/StringTable.h"
#include "2DLib/TextureList.h"

namespace {
// Lets Load compare keywords without regard to surrounding blanks or quotes; an entry of blanks
// gives an empty word.
std::string TrimmedWord(const char* section, const char* key, const char* def, const char* file) {
    std::string s = ini2d::Unquote(ini2d::GetString(section, key, def, file));
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}
} // namespace

CQuorlenTextBox::CQuorlenTextBox() : CQuorlenTextBox("CQuorlenTextBox") {}

// The name is ignored; GetClassName answers a fixed one.
CQuorlenTextBox::CQuorlenTextBox(const char* /*className*/) {
    CQuorlenTextBox::Init();
}

CString CQuorlenTextBox::GetClassName() const {
    return CString("CQuorlenTextBox");
}

void CQuorlenTextBox::Init() {
    CDrawable::Init();
    m_textPos = Point3{};
    for (uint32_t& c : m_frame)
        c = 0;
    m_vLines = m_hLines = 0;
    m_font = 0;
    m_background = 0xffff0000;
    m_textColour = 0xff00ff00;
    m_highlightColour = 0xff80ff80;
    m_specialColour = 0;
    m_decoration = 0;
    m_hAlign = 3;
    m_vAlign = kVAlignCentre;
    m_textWidth = 0;
    m_special = kSpecialNone;
    Enable(false);
    // Attached last, because SetUserData runs Layout, which reads the font, the alignment and the
    // line counts set above.
    SetUserData(&m_entry);
}

bool CQuorlenTextBox::Load(const char* file, int32_t number) {
    file = ini2d::FileOrDefault(file);
    if (number == -1) number = 0;
    Init();
    char section[32];
    std::snprintf(section, sizeof section, "TextBox%d", number);

    int left = 1, top = 1, right = 1, bottom = 1;
    const std::string deco = ini2d::GetString(section, "Decoration", "1 1 1 1", file);
    // Numbers missing at the end of the string keep their starting value of 1.
    std::sscanf(deco.c_str(), "%d %d %d %d", &left, &top, &right, &bottom);
    // The file lists left, top, right, bottom, but the word holds left, right, top, bottom from
    // the lowest four bits up, with three bits used for each. "2 2 1 1" becomes 0x1212.
    m_decoration =
        static_cast<uint16_t>((left & 7) | ((right & 7) << 4) | ((top & 7) << 8) | ((bottom & 7) << 12));

    int32_t w = 1, h = 1;
    ParseIntPair(ini2d::GetString(section, "Size", "1 1", file).c_str(), false, w, h);
    SetSize(Point3{w, h, 0});
    int32_t px = 0, py = 0;
    // A missing key reads as 0 0, whereas a pair that does not parse puts the box at 1, 1.
    if (!ParseIntPair(ini2d::GetString(section, "Pos", "0 0", file).c_str(), false, px, py)) px = py = 1;
    SetPosition(Point3{px, py, 0});

    m_background =
        static_cast<uint32_t>(g_IniCache.GetInt(section, "Background", int32_t(0x80000000u), file));
    Entry()->SetText(ReadIniText(section, "Text", file));
    m_textColour = static_cast<uint32_t>(g_IniCache.GetInt(section, "TextColor", int32_t(0xffaaaaaau), file));
    m_highlightColour =
        static_cast<uint32_t>(g_IniCache.GetInt(section, "TextHLColor", int32_t(0xffffffffu), file));
    m_specialColour =
        static_cast<uint32_t>(g_IniCache.GetInt(section, "TextSpecColor", int32_t(0x80000000u), file));
    m_font = g_IniCache.GetInt(section, "Font", 0, file);

    const std::string h1 = TrimmedWord(section, "HAlign", "center", file);
    // Any word but the two tested means centred, so a misspelt entry does not make the load fail.
    // VAlign and Special fall back in the same way, to centred and to no effect.
    m_hAlign = strcasecmp(h1.c_str(), "left") == 0 ? 1 : strcasecmp(h1.c_str(), "right") == 0 ? 2 : 3;
    const std::string v1 = TrimmedWord(section, "VAlign", "vcenter", file);
    m_vAlign = strcasecmp(v1.c_str(), "top") == 0      ? kVAlignTop
               : strcasecmp(v1.c_str(), "bottom") == 0 ? kVAlignBottom
                                                       : kVAlignCentre;
    const std::string s1 = TrimmedWord(section, "Special", "none", file);
    m_special = strcasecmp(s1.c_str(), "shadow") == 0    ? kSpecialShadow
                : strcasecmp(s1.c_str(), "outline") == 0 ? kSpecialOutline
                                                         : kSpecialNone;

    LoadSounds(file, section);
    LoadTooltips(file, section);
    SetID(number);
    SetVisible(true);
    Enable(false);
    // Has to wait until the size, font and alignment have been read, because it ends in Layout.
    DecodeDecoration();
    Layout();
    return true;
}

bool CQuorlenTextBox::SetUserData(void* data) {
    const bool result = CDrawable::SetUserData(data);
    Layout();
    return result;
}

bool CQuorlenTextBox::SetSize(const Point3& size) {
    CDrawable::SetSize(size);
    Layout();
    return true;
}

// 0 for a missing font keeps Layout working; Draw leaves the text out in that case.
int32_t CQuorlenTextBox::FontHeight() const {
    const CRynFont* font = ::GetFont(m_font);
    return font ? font->GetHeight() : 0;
}

// x is an anchor that Draw passes on together with m_hAlign: the left inset, the full width or the
// middle. For a box of 100 by 20, a font 12 high and two lines each way, centred text gets 49, 4;
// left and top give 2, 2; right and bottom give 100, 6. Without an entry the anchor is 0, 0. It
// also asks for a redraw, so callers need not.
void CQuorlenTextBox::Layout() {
    m_textPos = Point3{};
    if (Entry()) {
        const int32_t w = GetWidth();
        const int32_t h = GetHeight();
        const int32_t fh = FontHeight();
        if (m_hAlign == 1)
            m_textPos.x = m_vLines;
        else if (m_hAlign == 2)
            m_textPos.x = w;
        else
            m_textPos.x = w / 2 - 1;
        m_textPos.y = (h - fh) / 2;
        if (m_vAlign == kVAlignTop)
            m_textPos.y = m_hLines;
        else if (m_vAlign == kVAlignBottom)
            m_textPos.y = h - m_hLines - fh;
        // A font higher than the box would start above it: height 10 and font 16 give -3, which
        // becomes 0.
        if (m_textPos.x < 0) m_textPos.x = 0;
        if (m_textPos.y < 0) m_textPos.y = 0;
    }
    Invalidate();
}

// Order in m_frame is left, right, top, bottom, the same as in Draw. A colour with zero alpha
// counts as no line, so m_vLines and m_hLines run from 0 to 2 and serve Layout as insets.
void CQuorlenTextBox::DecodeDecoration() {
    m_frame[0] = GetFrameColour(0xf, m_decoration);
    m_frame[1] = GetFrameColour(0xf0, m_decoration);
    m_frame[2] = GetFrameColour(0xf00, m_decoration);
    m_frame[3] = GetFrameColour(0xf000, m_decoration);
    auto visible = [](uint32_t c) { return (c >> 24) != 0 ? 1 : 0; };
    m_vLines = visible(m_frame[0]) + visible(m_frame[1]);
    m_hLines = visible(m_frame[2]) + visible(m_frame[3]);
    Layout();
}

// Null counts as empty text. The width is measured with the font set at this moment and is 0
// without one.
bool CQuorlenTextBox::SetText(const char* text) {
    CTextEntry* entry = Entry();
    if (entry) {
        const char* t = text ? text : "";
        if (entry->text.Compare(t) != 0) {
            const CRynFont* font = ::GetFont(m_font);
            m_textWidth = font ? font->GetTextWidth(t) : 0;
            entry->SetText(t);
            Invalidate();
        }
    }
    Layout();
    return true;
}

// The result is a reference, so a box without an entry needs an empty string that outlives the
// call. Otherwise it refers to the entry's own text and changes with it.
const CString& CQuorlenTextBox::GetText() const {
    static const CString kEmpty;
    const CTextEntry* entry = Entry();
    return entry ? entry->text : kEmpty;
}

void CQuorlenTextBox::SetDecoration(uint16_t word) {
    m_decoration = word;
    DecodeDecoration();
}

void CQuorlenTextBox::SetDecoration(uint16_t low, uint16_t /*high*/) {
    SetDecoration(low);
}

void CQuorlenTextBox::SetTextColor(uint32_t colour) {
    // Compared before the new colour is stored, since afterwards the two would be equal and no
    // redraw would be requested.
    if (colour != m_textColour) Invalidate();
    m_textColour = colour;
}

void CQuorlenTextBox::SetTextHLColor(uint32_t colour) {
    if (colour != m_highlightColour) Invalidate();
    m_highlightColour = colour;
}

// A different font height moves the text vertically, hence the new layout.
void CQuorlenTextBox::SetFont(int32_t font) {
    m_font = font;
    Layout();
}

// 1 is left, 2 right and 3 centred. Any other number is refused and the old alignment stays, so
// Layout and Draw only meet these three.
bool CQuorlenTextBox::SetHAlign(int32_t align) {
    if (align < 1 || align > 3) return false;
    m_hAlign = align;
    Layout();
    return true;
}

// The range test relies on kVAlignTop being the lowest of the constants and kVAlignCentre the
// highest.
bool CQuorlenTextBox::SetVAlign(int32_t align) {
    if (align < kVAlignTop || align > kVAlignCentre) return false;
    m_vAlign = align;
    Layout();
    return true;
}

bool CQuorlenTextBox::SetSpecial(int32_t special) {
    if (special < 0 || special > 2) return false;
    m_special = static_cast<uint8_t>(special);
    return true;
}

// Paints from back to front: background, frame lines, shadow or outline, text. Parts with zero
// alpha in the background and frame are skipped.
void CQuorlenTextBox::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    if (!IsVisible()) return;
    CDrawable::Draw(dest, x, y, z);
    const int32_t previousDest = ryn_SetRenderDest(dest);
    const uint32_t previousColour = ryn_GetConstantColor();
    const uint32_t previousBlend = ryn_SetBlendMode(RYN_BLEND_NORMAL);

    const int32_t left = x + m_pos.x;
    const int32_t top = y + m_pos.y;
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    if ((m_background >> 24) != 0) {
        ryn_SetConstantColor(m_background);
        ryn_SetRenderSource(0);
        ryn_FillSolidRect(left, top, w, h);
    }
    // The far lines lie at left + w and top + h: with left 10 and width 100 the right one is drawn
    // at x 110.
    const int32_t right = left + w;
    const int32_t bottom = top + h;
    if (m_frame[0] >> 24) {
        ryn_SetConstantColor(m_frame[0]);
        DrawLine2D(left, top, left, bottom);
    }
    if (m_frame[1] >> 24) {
        ryn_SetConstantColor(m_frame[1]);
        DrawLine2D(right, top, right, bottom);
    }
    if (m_frame[2] >> 24) {
        ryn_SetConstantColor(m_frame[2]);
        DrawLine2D(left, top, right, top);
    }
    if (m_frame[3] >> 24) {
        ryn_SetConstantColor(m_frame[3]);
        DrawLine2D(left, bottom, right, bottom);
    }

    const CTextEntry* entry = Entry();
    const CRynFont* font = ::GetFont(m_font);
    if (entry && font) {
        const int32_t tx = left + m_textPos.x;
        const int32_t ty = top + m_textPos.y;
        // The highlight needs an enabled box in the pressed state. Init and Load both disable the
        // box, so an owner that wants it must call Enable(true) afterwards.
        const uint32_t colour =
            (IsEnabled() && GetState() == kStatePressed) ? m_highlightColour : m_textColour;
        const char* text = entry->text;
        RynRect clip{left, top, right, bottom};
        if (m_special == kSpecialShadow) {
            // The shadow is shifted one pixel right and down, so the clip grows by one on those
            // sides; otherwise text reaching the edge would lose its shadow there.
            clip.right += 1;
            clip.bottom += 1;
            ryn_SetConstantColor(m_specialColour);
            font->DrawTextRect(dest, tx + 1, ty + 1, clip, text, m_hAlign);
        } else if (m_special == kSpecialOutline) {
            clip = RynRect{left - 1, top - 1, right + 1, bottom + 1};
            static const int32_t kAround[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {1, -1},
                                                  {1, 0},   {1, 1},  {0, 1},  {0, -1}};
            ryn_SetConstantColor(m_specialColour);
            // Eight copies, each one pixel off in a different direction, form the outline. The
            // text itself has to follow them, as it covers their middle.
            for (const auto& d : kAround)
                font->DrawTextRect(dest, tx + d[0], ty + d[1], clip, text, m_hAlign);
        }
        ryn_SetConstantColor(colour);
        font->DrawTextRect(dest, tx, ty, clip, text, m_hAlign);
    }

    ryn_SetConstantColor(previousColour);
    ryn_SetBlendMode(previousBlend);
    if (previousDest) ryn_SetRenderDest(previousDest);
}
