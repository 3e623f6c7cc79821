/*
 * Edits one line of text in place: OnKey changes the entry that Entry() returns, Layout turns the
 * caret index into a pixel position and shifts the text to keep it in view, and Draw paints the
 * fading caret. m_caret is an index into the text, and -1 means that it was not placed yet.
 * SetFocus stores a copy of the entry, which Escape brings back. The numeric box has its own
 * OnKey, which corrects the text after an edit and keeps m_value in step with it.
 */
#include "2DLib/QuorlenEditBox.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/QuorlenButton.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"

namespace {
// Bytes that code page 1252 leaves undefined: no character, so never inserted.
bool IsCp1252Character(uint8_t ch) {
    return ch != 0x81 && ch != 0x8D && ch != 0x8F && ch != 0x90 && ch != 0x9D;
}

// Keeps the low byte only, so the flag bits above the scan code do not reach KeyToChar.
UINT ScanCodeOf(UINT flags) {
    return flags & 0xff;
}

// The text read as a number, held to 32 bits (an owner may have set any text).
int32_t NumberOf(const char* text) {
    // Null reads as 0 and reading stops at the first character that is not part of the number:
    // "12ab" gives 12, "99999999999" is held at 2147483647.
    const long long v = std::strtoll(text ? text : "", nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}
} // namespace

// Bit 0 is cleared by the read while bit 1 stays. An entry of 1 thus answers true once, an entry
// of 2 or 3 answers true on every call until bit 1 goes. In an else-if chain, the keys after the
// matching one are not read and keep their mark.
bool ReadKeyState(int32_t vk) {
    uint8_t& v = g_KeyTable[vk & 0xff];
    const bool counts = (v & 3) != 0;
    v = static_cast<uint8_t>(v & ~1u);
    return counts;
}

// ---- CQuorlenEditBox ---------------------------------------------------------------------

CQuorlenEditBox::CQuorlenEditBox() : CQuorlenTextBox("CQuorlenEditBox") {
    // A constructor does not reach a derived Init, so CNumericEditBox runs its own Init from its
    // own constructor.
    CQuorlenEditBox::Init();
}

CQuorlenEditBox::~CQuorlenEditBox() {
    if (HasFocus()) g_TextInputActive = false;
}

CString CQuorlenEditBox::GetClassName() const {
    return CString("CQuorlenEditBox");
}

// Shared by Init and Load. The caret height stays 0 here, because both callers take it from
// FontHeight() after the base class has been set up. maxWidth counts only while widthLimit is
// true; maxLength is tested for each typed character.
void CQuorlenEditBox::ResetEditFields() {
    m_entryBefore.Clear();
    m_entryAtFocus.Clear();
    m_caretPos = Point3{};
    m_caretSize = Point3{1, 0, 0};
    m_caretColour = 0xffaaaaaa;
    m_caretAlpha = 0xff;
    m_blinkPeriod = 1000;
    m_allowed.Empty();
    m_caret = -1;
    maxLength = 0x7fffffff;
    maxWidth = 0x7fffffff;
    widthFont = 0;
    widthLimit = false;
    m_refused = false;
}

void CQuorlenEditBox::Init() {
    ResetEditFields();
    CQuorlenTextBox::Init();
    m_caretSize.y = FontHeight();
}

bool CQuorlenEditBox::Load(const char* file, int32_t number) {
    file = ini2d::FileOrDefault(file);
    if (number == -1) number = 0;
    ResetEditFields();
    CQuorlenTextBox::Init();
    // The base values come first: FontHeight(), the caret size and widthFont below all depend on
    // them.
    CQuorlenTextBox::Load(file, number);
    char section[32];
    std::snprintf(section, sizeof section, "TextBox%d", number);
    SetCursorColor(
        static_cast<uint32_t>(g_IniCache.GetInt(section, "CursorCol", int32_t(0xffaaaaaau), file)));
    LoadSounds(file, section);
    LoadTooltips(file, section);
    m_caretSize = Point3{1, FontHeight(), 0};
    // The default pair of -1 goes through SetCursorSize, which turns it into width 1 and the font
    // height. Text that is no number pair keeps the size set just above.
    int32_t w = -1, h = -1;
    if (ParseIntPair(ini2d::GetString(section, "CursorSize", "-1 -1", file).c_str(), true, w, h))
        SetCursorSize(w, h);
    Enable(true);
    SetVisible(true);
    widthFont = m_font;
    return true;
}

// Characters already in the set are skipped and null adds nothing. An empty set lets every
// printable character through, so adding the first one narrows the input to that character alone.
void CQuorlenEditBox::AddAllowedChars(const char* chars) {
    for (const char* p = chars ? chars : ""; *p; ++p)
        if (m_allowed.Find(*p) < 0) m_allowed += *p;
}

void CQuorlenEditBox::SetCursorColor(uint32_t colour) {
    // The alpha byte is both the starting point of the fade and its upper limit in Draw.
    m_caretColour = colour;
    m_caretAlpha = static_cast<uint8_t>(colour >> 24);
}

int32_t CQuorlenEditBox::SetBlinkPeriod(int32_t ms) {
    // Draw divides by this period, so the lower bound also keeps the divisor away from 0.
    m_blinkPeriod = std::clamp(ms, 100, 2000);
    return m_blinkPeriod;
}

bool CQuorlenEditBox::SetCursorSize(int32_t width, int32_t height) {
    if (width == -1) width = 1;
    if (height == -1) height = FontHeight();
    return SetCursorSize(Point3{width, height, 0});
}

bool CQuorlenEditBox::SetCursorSize(const Point3& size) {
    m_caretSize.x = size.x < 0 ? 1 : size.x;
    m_caretSize.y = (size.y < 0 || size.y > GetHeight()) ? FontHeight() : size.y;
    Layout();
    return true;
}

bool CQuorlenEditBox::SetText(const char* text) {
    const bool result = CQuorlenTextBox::SetText(text);
    // The caret goes behind the new text even without focus. SetFocus then finds it placed and
    // leaves it there.
    m_caret = GetText().GetLength();
    Layout();
    return result;
}

// A missing font, a null text and an empty text all measure 0.
int32_t CQuorlenEditBox::TextWidth(int32_t font, const char* text) const {
    const CRynFont* f = ::GetFont(font);
    return f && text && *text ? f->GetTextWidth(text) : 0;
}

// A left press puts the caret before the character that was hit. With the text starting at 10 and
// four characters of 8 pixels each, a press at 27 passes the prefixes ending at 10, 18 and 26 but
// not 34, so the caret index is 2. Only a press beyond the text's right end puts the caret behind
// the last character.
void CQuorlenEditBox::OnMouseEvent(POINT pt, int32_t code) {
    CQuorlenTextBox::OnMouseEvent(pt, code);
    if (code != kMouseLeftDown) return;
    const CTextEntry* entry = Entry();
    if (!entry) return;
    const std::string text(entry->text.GetString());
    const int32_t length = static_cast<int32_t>(text.size());
    const int32_t whole = TextWidth(m_font, text.c_str());
    int32_t start = m_textPos.x;
    // With alignment 3, m_textPos.x is the middle of the text, so its left end lies half the width
    // before it.
    if (m_hAlign == 3) start -= whole / 2;
    const int32_t mouseX = pt.x - m_pos.x;
    if (mouseX > start + whole) {
        m_caret = length;
    } else if (mouseX < start) {
        m_caret = 0;
    } else {
        int32_t index = 0;
        for (int32_t i = 0; i < length; ++i)
            if (start + TextWidth(m_font, text.substr(0, size_t(i)).c_str()) <= mouseX) index = i;
        m_caret = index;
    }
    Layout();
}

void CQuorlenEditBox::PlaceCaretOnFirstKey(CTextEntry& entry) {
    if (m_caret >= 0) return;
    m_entryBefore = entry;
    m_caret = entry.text.GetLength();
}

void CQuorlenEditBox::OnKey(UINT character, UINT /*repeat*/, UINT flags) {
    if (!HasFocus()) return;
    CTextEntry* entry = Entry();
    if (!entry) return;
    PlaceCaretOnFirstKey(*entry);
    CString& text = entry->text;
    const int32_t length = text.GetLength();
    // The text may have become shorter since the last key. From here on m_caret lies between 0 and
    // the length, which the cases below rely on.
    m_caret = std::min(m_caret, length);
    // These are virtual-key codes, not typed letters; KeyToChar makes a character of the key only
    // in the default case.
    switch (static_cast<int32_t>(character)) {
    case VK_LEFT:
        if (m_caret > 0) --m_caret;
        break;
    case VK_RIGHT:
        if (m_caret < length) ++m_caret;
        break;
    case VK_DELETE:
        if (m_caret < length) text.Delete(m_caret, 1);
        m_refused = false;
        break;
    case VK_BACK:
        if (m_caret > 0) {
            text.Delete(m_caret - 1, 1);
            m_refused = false;
            --m_caret;
        }
        break;
    case VK_ESCAPE:
        *entry = m_entryAtFocus;
        // The code after the switch still runs. text refers into the entry just restored, so the
        // caret is clamped to the old text's length.
        KillFocus();
        break;
    default: {
        const WORD typed = KeyToChar(character, ScanCodeOf(flags));
        // The range is tested before the cast to a byte; otherwise 0x0141 would be cut to 0x41 and
        // pass as 'A'.
        const bool printable = typed >= 32 && typed <= 254 && IsCp1252Character(static_cast<uint8_t>(typed));
        const char ch = static_cast<char>(typed);
        if (printable && (m_allowed.IsEmpty() || m_allowed.Find(ch) >= 0)) {
            // The limits are tested on a copy, so a refused key leaves text and caret untouched.
            // The two limits differ at the border: with maxWidth 100 a text 100 pixels wide is
            // refused, while with maxLength 8 the eighth character is accepted.
            CString candidate = text;
            candidate.Insert(m_caret, ch);
            m_refused = (widthLimit && TextWidth(widthFont, candidate) >= maxWidth) ||
                        candidate.GetLength() > maxLength;
            if (!m_refused) {
                text = candidate;
                ++m_caret;
            }
        } else if (ReadKeyState(VK_RETURN)) {
            // Return leaves the box and keeps the text, unlike Escape. It is looked for only when
            // the key gave no character that may be inserted.
            KillFocus();
        } else if (ReadKeyState(VK_END)) {
            m_caret = text.GetLength();
        } else if (ReadKeyState(VK_HOME)) {
            m_caret = 0;
        }
        break;
    }
    }
    m_caret = std::min(m_caret, text.GetLength());
    Invalidate();
    Layout();
}

void CQuorlenEditBox::SetFocus() {
    CTextEntry* entry = Entry();
    if (m_caret < 0) {
        m_caret = entry ? entry->text.GetLength() : 0;
        m_caretAlpha = static_cast<uint8_t>(m_caretColour >> 24);
        Layout();
    }
    // The state that Escape restores. Calling SetFocus again while the box is focused moves this
    // restore point to the current text.
    if (entry) m_entryAtFocus = *entry;
    Invalidate();
    g_TextInputActive = true;
    CQuorlenTextBox::SetFocus();
}

bool CQuorlenEditBox::KillFocus() {
    g_TextInputActive = false;
    return CQuorlenTextBox::KillFocus();
}

void CQuorlenEditBox::ClearDirty() {
    if (!HasFocus()) CQuorlenTextBox::ClearDirty();
}

void CQuorlenEditBox::ValidateRect(const RECT* rect) {
    if (!HasFocus()) CQuorlenTextBox::ValidateRect(rect);
}

// Must run after each change of text, caret or size. The base class places the text afresh, then
// the text is shifted if the caret would lie outside the box.
void CQuorlenEditBox::Layout() {
    CQuorlenTextBox::Layout();
    const CTextEntry* entry = Entry();
    m_caretPos = m_textPos;
    if (!entry || m_caret < 0) return;
    const std::string text(entry->text.GetString());
    const int32_t length = static_cast<int32_t>(text.size());
    const int32_t caret = std::min(m_caret, length);
    // Widths of the characters right and left of the caret, each with m_vLines added; at either
    // end of the text only m_vLines remains.
    const int32_t next =
        m_vLines + (caret < length ? TextWidth(m_font, text.substr(size_t(caret), 1).c_str()) : 0);
    const int32_t before =
        m_vLines + (caret > 0 ? TextWidth(m_font, text.substr(size_t(caret - 1), 1).c_str()) : 0);
    const int32_t d = TextWidth(m_font, text.substr(0, size_t(caret)).c_str());
    m_caretPos.x += d;
    // Centres the caret on the text line: a caret 10 high in a font 16 high starts 3 pixels lower.
    m_caretPos.y += (FontHeight() - m_caretSize.y) / 2;
    const int32_t w = GetWidth();
    const int32_t halfCaret = m_caretSize.x / 2;
    if (m_hAlign == 1) {
        if (d + halfCaret + next > w || d + halfCaret + before < 0) {
            // Keeps room for the next character at the right edge. With w 100, d 120 and next 8
            // the text starts at -28 and the caret stands at 92.
            m_textPos.x = w - d - next;
            m_caretPos.x = w - next;
        }
    } else if (m_hAlign == 3) {
        const int32_t whole = TextWidth(m_font, text.c_str());
        m_caretPos.x -= whole / 2;
        // Text and caret move by the same amount. With w 100, a text 140 wide centred at 50, the
        // caret at its end and halfCaret 0, the caret falls at 120, so the text centre moves to 30
        // and the caret to 100.
        if (m_caretPos.x > w - halfCaret) {
            m_textPos.x -= m_caretPos.x - (w - halfCaret);
            m_caretPos.x = w - halfCaret;
        } else if (whole > w && m_caretPos.x < 0) {
            const int32_t old = m_caretPos.x;
            m_caretPos.x = 0;
            m_textPos.x += halfCaret - old;
        }
    }
}

void CQuorlenEditBox::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    if (!IsVisible()) return;
    CQuorlenTextBox::Draw(dest, x, y, z);
    if (!HasFocus() || m_caret < 0) return;
    const int32_t previousDest = ryn_SetRenderDest(dest);
    const uint32_t previousBlend = ryn_SetBlendMode(RYN_BLEND_NORMAL);
    ryn_SetTextMode(RYN_TEXT_LEFT);
    const uint32_t previousColour = ryn_GetConstantColor();

    const int32_t brightest = static_cast<int32_t>(m_caretColour >> 24);
    // The fade per frame, computed in 64 bits against overflow. A frameDelta of 50, a period of
    // 1000 and a brightest value of 255 give a step of 12.
    const int64_t step = (int64_t(g_FrameClock.frameDelta) * 1000 / m_blinkPeriod) * brightest / 1000;
    // The extra 1 keeps the fade moving when the step rounds to 0. Dropping below 0 wraps round to
    // bright: 5 - 12 - 1 is -8, which becomes 248 and is then cut to the colour's own alpha.
    int32_t alpha = static_cast<int32_t>((int64_t(m_caretAlpha) - step - 1) & 0xff);
    if (alpha > brightest) alpha = brightest;
    m_caretAlpha = static_cast<uint8_t>(alpha);
    ryn_SetConstantColor((m_caretColour & 0x00ffffffu) | (uint32_t(m_caretAlpha) << 24));
    ryn_FillSolidRect(x + m_pos.x + m_caretPos.x, y + m_pos.y + m_caretPos.y, m_caretSize.x, m_caretSize.y);

    ryn_SetConstantColor(previousColour);
    ryn_SetBlendMode(previousBlend);
    if (previousDest) ryn_SetRenderDest(previousDest);
}

// ---- CNumericEditBox ---------------------------------------------------------------------

CNumericEditBox::CNumericEditBox() {
    CNumericEditBox::Init();
}

void CNumericEditBox::Init() {
    CQuorlenEditBox::Init();
    // Both limits at 0 hold SetValue at 0 until SetLimits is called. The value -1 lies outside
    // them, so the first SetValue counts as a change.
    m_max = m_min = 0;
    m_value = -1;
    changed = false;
}

void CNumericEditBox::SetTextToNumber(CTextEntry& entry, int32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%i", value);
    entry.SetText(buffer);
    m_caret = entry.text.GetLength();
}

// With a minimum of 10, deleting the 2 of "12" leaves "1", which is replaced by "10".
void CNumericEditBox::FixAfterRemove(CTextEntry& entry) {
    if (entry.text.IsEmpty()) SetTextToNumber(entry, 0);
    if (NumberOf(entry.text) < m_min) SetTextToNumber(entry, m_min);
}

void CNumericEditBox::OnKey(UINT character, UINT /*repeat*/, UINT flags) {
    if (!HasFocus()) return;
    CTextEntry* entry = Entry();
    if (!entry) return;
    changed = true;
    PlaceCaretOnFirstKey(*entry);
    CString& text = entry->text;
    m_caret = std::min(m_caret, text.GetLength());
    const WORD typed = KeyToChar(character, ScanCodeOf(flags));

    // The keys come from the key table, not from character, so an arrow that is still held wins
    // over a digit pressed with it.
    if (ReadKeyState(VK_LEFT)) {
        if (m_caret > 0) --m_caret;
    } else if (ReadKeyState(VK_RIGHT)) {
        if (m_caret < text.GetLength()) ++m_caret;
    } else if (ReadKeyState(VK_DELETE)) {
        if (m_caret < text.GetLength()) text.Delete(m_caret, 1);
        FixAfterRemove(*entry);
    } else if (ReadKeyState(VK_BACK)) {
        if (m_caret > 0) {
            text.Delete(m_caret - 1, 1);
            --m_caret;
        }
        FixAfterRemove(*entry);
    } else if (ReadKeyState(VK_ESCAPE)) {
        *entry = m_entryAtFocus;
        // Unlike the plain edit box, Escape restores the text here but keeps the focus.
        m_caret = std::min(m_caret, text.GetLength());
    } else if (typed >= '0' && typed <= '9') {
        text.Insert(m_caret, static_cast<char>(typed));
        ++m_caret;
        // The digit goes in first and the result is corrected: with limits 5 to 200, "20" and a 5
        // make "205", which becomes "200".
        if (std::atof(text) > double(m_max))
            SetTextToNumber(*entry, m_max);
        else if (NumberOf(text) < m_min)
            SetTextToNumber(*entry, m_min);
        // Typing 7 behind a lone 0 gives "07", a value below 10 with two characters; the first is
        // dropped and "7" remains.
        if (NumberOf(text) < 10 && text.GetLength() > 1) {
            text.Delete(0, 1);
            m_caret = text.GetLength();
        }
    } else if (ReadKeyState(VK_RETURN)) {
        KillFocus();
    } else if (ReadKeyState(VK_END)) {
        m_caret = text.GetLength();
    } else if (ReadKeyState(VK_HOME)) {
        m_caret = 0;
    }
    Invalidate();
    Layout();
    m_value = NumberOf(text);
}

void CNumericEditBox::SetFocus() {
    CQuorlenEditBox::SetFocus();
}

bool CNumericEditBox::KillFocus() {
    CQuorlenEditBox::KillFocus();
    CTextEntry* entry = Entry();
    if (!entry) return true;
    CString text = entry->text;
    // Stops at the last character, so "007" becomes "7" and "000" becomes "0".
    while (text.GetLength() > 1 && text[0] == '0')
        text.Delete(0, 1);
    if (m_caret > text.GetLength()) m_caret = text.GetLength();
    entry->SetText(text);
    return true;
}

void CNumericEditBox::SetValue(int32_t value) {
    if (value > m_max)
        value = m_max;
    else if (value < m_min)
        value = m_min;
    // Compared after clamping: with a maximum of 200 already stored, SetValue(500) is no change.
    if (value != m_value) changed = true;
    m_value = value;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%i", value);
    SetText(buffer);
}
