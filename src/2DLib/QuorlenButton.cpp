/*
 * Loads, tracks and draws a push button whose look and behaviour come from an ini section.
 * OnMouseEvent turns mouse events into latched flags, and WasClicked, polled by the owner,
 * consumes them and times the auto-repeat from the frame clock. When a text entry is attached as
 * user data, its flag carries the checked or held state; GetVisualState combines that with the
 * drawable's own state to choose the picture and caption colour in DrawButton. Load begins with
 * Init, so captions, pictures and timers of an earlier section do not survive it.
 */
#include "2DLib/QuorlenButton.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "2DLib/DisplaySetup.h"
#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/RynFont.h"
#include "2DLib/StringTable.h"
#include "2DLib/TextEntry.h"
#include "2DLib/TextureList.h"

namespace {
constexpr const char* kDefaultIni = "./scripts/default.ini";

// Strips spaces and tabs only. Blank text returns early, because substr throws when its start is
// npos.
std::string Trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}
} // namespace

CString ReadIniText(const char* section, const char* key, const char* file) {
    const std::string value = ini2d::Unquote(ini2d::GetString(section, key, "", file));
    return ResolveTextRef(value.c_str());
}

// The outputs are written only when both numbers parse, so a caller's preset values stand on
// failure. With anyBase, %i reads 0x10 as 16 and 010 as 8; with %d, 010 is 10, and "0x10 5" fails
// because the scan stops at the x.
bool ParseIntPair(const char* text, bool anyBase, int32_t& a, int32_t& b) {
    int x = 0;
    int y = 0;
    if (std::sscanf(text ? text : "", anyBase ? "%i %i" : "%d %d", &x, &y) != 2) return false;
    a = x;
    b = y;
    return true;
}

CQuorlenButton::CQuorlenButton() : CQuorlenButton("CQuorlenButton") {}

CQuorlenButton::CQuorlenButton(const char* /*className*/) {
    CQuorlenButton::Init();
}

CQuorlenButton::~CQuorlenButton() = default;

CString CQuorlenButton::GetClassName() const {
    return CString("CQuorlenButton");
}

// Load calls this virtually, so a derived class's override runs there; the constructor names this
// version outright.
void CQuorlenButton::Init() {
    CDrawable::Init();
    for (auto& p : m_pictures)
        p.reset();
    m_motion.reset();
    m_caption.Empty();
    m_checkCaption.Empty();
    m_textColour = m_highlightColour = m_disabledColour = 0xff000000;
    m_align = kAlignCentre;
    m_font = 0;
    m_type = kButtonNormal;
    m_clicked = m_pressUnread = m_armed = false;
    m_textOffset = Point3{};
    m_nextRepeat = 0;
    m_repeatInterval = m_firstRepeatDelay = m_repeatCount = 0;
}

// When the motion fails to load, the pictures, Size, sounds and tooltips are skipped and the
// button ends up hidden, but the remaining keys are still read and the ID is still set.
bool CQuorlenButton::Load(const char* file, int32_t number) {
    file = ini2d::FileOrDefault(file);
    if (number == -1) number = 0;
    Init();
    char section[32];
    std::snprintf(section, sizeof section, "Button%d", number);

    m_motion = std::make_unique<C2DMotion>();
    bool loaded = true;
    // A Motion of -1 means no motion path and is not a failure. A missing MFile key points to
    // default.ini, not to the file being loaded; the picture files below follow the same rule.
    const int32_t motion = g_IniCache.GetInt(section, "Motion", 0, file);
    const std::string motionFile = ini2d::Unquote(ini2d::GetString(section, "MFile", kDefaultIni, file));
    if (motion != -1)
        loaded = m_motion->Load(ini2d::FileOrDefault(motionFile.c_str()), motion);
    else
        m_motion->Reset();

    if (loaded) {
        // The index in both tables is the state number used for m_pictures, so their order must
        // stay in step with the kState constants.
        static const char* const kPictureKeys[4] = {"Disable", "Neutral", "Pressed", "Hover"};
        static const char* const kFileKeys[4] = {"DFile", "NFile", "PFile", "HFile"};
        for (int32_t i = 0; i < 4; ++i) {
            const std::string value = ini2d::GetString(section, kPictureKeys[i], "0", file);
            int n = 0;
            std::string pictureFile =
                ini2d::Unquote(ini2d::GetString(section, kFileKeys[i], kDefaultIni, file));
            // A value that is not a number falls back to picture 0 of default.ini, whatever the
            // file key says. A value of -1 leaves the state without a picture, so users of
            // m_pictures must test for null.
            if (std::sscanf(value.c_str(), "%d", &n) != 1) {
                n = 0;
                pictureFile = kDefaultIni;
            }
            if (n == -1) continue;
            m_pictures[i] = std::make_unique<C2DAnimation>();
            m_pictures[i]->Load(ini2d::FileOrDefault(pictureFile.c_str()), n);
        }
    }

    // 1 by 1 stands both after a failed motion and for a Size that does not parse, since
    // ParseIntPair then leaves w and h alone.
    int32_t w = 1;
    int32_t h = 1;
    if (loaded) ParseIntPair(ini2d::GetString(section, "Size", "1 1", file).c_str(), true, w, h);
    SetSize(w, h, 1);
    int32_t px = 0;
    int32_t py = 0;
    // A missing Pos gives 0 0, but one that does not parse gives 1 1.
    if (!ParseIntPair(ini2d::GetString(section, "Pos", "0 0", file).c_str(), false, px, py)) px = py = 1;
    SetPosition(Point3{px, py, 0});

    m_repeatInterval = g_IniCache.GetInt(section, "Delay", 70, file);
    m_firstRepeatDelay = g_IniCache.GetInt(section, "StartDelay", 380, file);
    const std::string align = Trimmed(ini2d::Unquote(ini2d::GetString(section, "Align", "center", file)));
    if (strcasecmp(align.c_str(), "left") == 0)
        m_align = kAlignLeft;
    else if (strcasecmp(align.c_str(), "right") == 0)
        m_align = kAlignRight;
    else
        m_align = kAlignCentre;
    m_font = g_IniCache.GetInt(section, "FontID", 0, file);
    // Colours use all 32 bits, so they pass through the signed GetInt and are cast back unchanged.
    // A missing key gives 0x80000000, not the 0xff000000 set by Init.
    m_textColour = static_cast<uint32_t>(g_IniCache.GetInt(section, "TextCL", int32_t(0x80000000u), file));
    m_highlightColour =
        static_cast<uint32_t>(g_IniCache.GetInt(section, "TextHL", int32_t(0x80000000u), file));
    m_disabledColour =
        static_cast<uint32_t>(g_IniCache.GetInt(section, "TextDI", int32_t(0x80000000u), file));
    int32_t ox = 0;
    int32_t oy = 0;
    if (!ParseIntPair(ini2d::GetString(section, "TextOffs", "0 0", file).c_str(), true, ox, oy)) ox = oy = 0;
    m_textOffset = Point3{ox, oy, 0};

    std::string type = Trimmed(ini2d::Unquote(ini2d::GetString(section, "Type", "normal", file)));
    for (char& c : type)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    m_type = kButtonNormal;
    // The index of a word is the type value, so the order must match the kButton constants. The
    // first word found anywhere in the text wins: "normal check" is a normal button, and text with
    // none of them is normal too.
    static const char* const kTypeWords[3] = {"normal", "check", "permanent"};
    for (int32_t i = 0; i < 3; ++i) {
        if (type.find(kTypeWords[i]) != std::string::npos) {
            m_type = i;
            break;
        }
    }

    m_caption = ReadIniText(section, "Text", file);
    // Init emptied the check caption, so a check button without CheckText shows the same text in
    // both states.
    if (m_type == kButtonCheck && m_checkCaption.IsEmpty()) m_checkCaption = m_caption;
    const CString check = ReadIniText(section, "CheckText", file);
    if (!check.IsEmpty()) m_checkCaption = check;

    if (loaded) {
        LoadSounds(file, section);
        LoadTooltips(file, section);
    }
    SetID(number);
    Enable(true);
    SetVisible(loaded);
    return true;
}

// Normal and check buttons click on a release over the button, and only if the press came just
// before it: a move event in between disarms them. The entry's flag is handled separately below
// and does not depend on m_armed.
void CQuorlenButton::OnMouseEvent(POINT pt, int32_t code) {
    CDrawable::OnMouseEvent(pt, code);
    if (!IsEnabled()) return;
    if (code == kMouseLeftDown) m_armed = true;
    if (m_type == kButtonPermanent) {
        // A permanent button acts on the press. m_clicked follows the hold and falls on release,
        // while m_pressUnread waits for WasClicked. Zeroing the repeat fields stops an earlier
        // hold from affecting the timing of this one.
        if (code == kMouseLeftDown && !m_clicked) {
            m_repeatCount = 0;
            m_nextRepeat = 0;
            m_clicked = true;
            m_pressUnread = true;
        } else if (code == kMouseLeftUp) {
            m_clicked = false;
        }
    } else if (code == kMouseLeftUp && IsMouseOver() && m_armed) {
        m_clicked = true;
    }
    // This must come after the click test above, which still needs m_armed on the release.
    if ((code == kMouseLeftUp || code == kMouseMove) && m_armed) m_armed = false;

    CTextEntry* entry = Entry();
    if (!entry) return;
    switch (m_type) {
    case kButtonNormal:
        // Every event clears the flag first, so a normal button's 1 lasts only until its next
        // mouse event.
        entry->flag = 0;
        if (code == kMouseLeftUp && IsMouseOver()) entry->flag = 1;
        break;
    case kButtonCheck:
        if (code == kMouseLeftUp && IsMouseOver()) SetChecked(!IsChecked());
        break;
    case kButtonPermanent:
        if (code == kMouseLeftDown) entry->flag = 1;
        if (code == kMouseLeftUp) entry->flag = 0;
        break;
    default:
        break;
    }
}

// Starts the new state's picture animation, if there is one, before the state changes. Numbers
// outside 0 to 3 skip the picture but still reach the base class.
bool CQuorlenButton::SetState(int32_t state) {
    if (state >= 0 && state < 4 && m_pictures[state]) m_pictures[state]->Start(true, false);
    return CDrawable::SetState(state);
}

bool CQuorlenButton::Enable(bool enable) {
    if (!enable) m_clicked = m_pressUnread = m_armed = false;
    return CDrawable::Enable(enable);
}

void CQuorlenButton::GetPosition(Point3& pos) const {
    pos = m_pos;
    Point3 offset{};
    if (m_motion && m_motion->PositionNow(offset)) {
        pos.x += offset.x;
        pos.y += offset.y;
    }
}

// Disabled wins over checked, and a checked button keeps the pressed look whatever its mouse
// state, so hovering over it changes nothing.
int32_t CQuorlenButton::GetVisualState() const {
    if (!IsEnabled() || GetState() == kStateDisabled) return kStateDisabled;
    if (m_type == kButtonCheck && IsChecked()) return kStatePressed;
    return GetState();
}

bool CQuorlenButton::IsChecked() const {
    const CTextEntry* entry = Entry();
    return entry && entry->flag != 0;
}

// False comes back both without an entry and when the entry was unchecked before, so the result
// alone does not show whether the change was stored.
bool CQuorlenButton::SetChecked(bool checked) {
    CTextEntry* entry = Entry();
    if (!entry) return false;
    const bool old = entry->flag != 0;
    if (old != checked) Invalidate();
    entry->flag = checked ? 1 : 0;
    return old;
}

bool CQuorlenButton::SetCheckTextFromResource(uint32_t id) {
    CString text;
    if (!LoadTableString(id, text)) return false;
    SetCheckText(text);
    return true;
}

void CQuorlenButton::SetCheckText(const char* text) {
    m_checkCaption = text ? text : "";
}

void CQuorlenButton::SetText(const char* text) {
    m_caption = text ? text : "";
    if (m_type == kButtonCheck && m_checkCaption.IsEmpty()) m_checkCaption = m_caption;
    Invalidate();
}

bool CQuorlenButton::SetTextFromResource(uint32_t id) {
    CString text;
    if (!LoadTableString(id, text)) return false;
    SetText(text);
    return true;
}

// Normal and check buttons hand over their click and clear it. A permanent button ignores that
// value and reports from m_pressUnread and the repeat timer. With the Load defaults, a press
// polled at 1000 reports at once and sets the next report past 1380; a poll at 1381 reports again
// and moves it to 1451.
bool CQuorlenButton::WasClicked() {
    const bool was = m_clicked;
    // Ends a hold once the button is no longer in the pressed state, even if no release event
    // arrived here. m_pressUnread is left alone, so a short press is still reported.
    if (!IsEnabled() || GetState() != kStatePressed) m_clicked = false;
    if (m_type != kButtonPermanent) {
        m_clicked = false;
        return was;
    }
    if (!IsEnabled()) m_pressUnread = false;
    const uint32_t now = g_FrameClock.frameTime;
    // Every press is reported once, even when its release came in before the owner looked.
    if (m_pressUnread) {
        m_pressUnread = false;
        m_nextRepeat = now + static_cast<uint32_t>(m_firstRepeatDelay);
        m_repeatCount = 1;
        return true;
    }
    if (m_clicked && now > m_nextRepeat) {
        // The count is 1 after a reported press, so the short interval applies. It is 0 when
        // CopyTo passed on a hold whose press had already been reported; that one waits the longer
        // first delay after this report.
        m_nextRepeat =
            now + static_cast<uint32_t>(m_repeatCount == 0 ? m_firstRepeatDelay : m_repeatInterval);
        ++m_repeatCount;
        return true;
    }
    return false;
}

void CQuorlenButton::SetType(int32_t type) {
    // Callers pass 0 to 2; a negative value is no type either.
    if (type >= 0 && type < 3) m_type = type;
}

// Pictures and motion are cloned, so the two buttons animate independently. The self test is
// essential: resetting the target's pictures would otherwise destroy the source's.
void CQuorlenButton::CopyTo(CQuorlenButton& target) const {
    if (&target == this) return;
    target.CopyFrom(*this);
    target.m_clicked = m_clicked;
    target.m_pressUnread = m_pressUnread;
    target.m_highlightColour = m_highlightColour;
    target.m_disabledColour = m_disabledColour;
    target.m_align = m_align;
    target.m_type = m_type;
    target.m_font = m_font;
    for (int32_t i = 0; i < 4; ++i) {
        target.m_pictures[i].reset();
        if (m_pictures[i]) {
            target.m_pictures[i] = std::make_unique<C2DAnimation>();
            m_pictures[i]->CopyTo(*target.m_pictures[i]);
        }
    }
    target.m_motion.reset();
    if (m_motion) {
        target.m_motion = std::make_unique<C2DMotion>();
        m_motion->CopyTo(*target.m_motion);
    }
    target.m_caption = m_caption;
    target.m_checkCaption = m_checkCaption;
    target.m_textColour = m_textColour;
    target.m_textOffset = m_textOffset;
    target.m_repeatInterval = m_repeatInterval;
    target.m_firstRepeatDelay = m_firstRepeatDelay;
    target.m_nextRepeat = 0;
    target.m_repeatCount = 0;
}

// Hover and pressed share the highlight colour.
uint32_t CQuorlenButton::ColourOfState(int32_t state) const {
    if (state == kStateDisabled) return m_disabledColour;
    if (state == kStateNormal) return m_textColour;
    return m_highlightColour;
}

void CQuorlenButton::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    DrawButton(dest, x, y, z, false, false, 0, 0);
}

void CQuorlenButton::DrawButton(int32_t dest, int32_t x, int32_t y, int32_t z, bool alwaysClip,
                                bool pictureWhenDisabled, int32_t pressedShiftX, int32_t pressedShiftY) {
    if (!IsVisible()) return;
    Point3 pos;
    GetPosition(pos);
    const int32_t sx = x + pos.x;
    const int32_t sy = y + pos.y;
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    const RynRect screen{sx, sy, sx + w, sy + h};
    // The clip test is skipped only when a forced redraw is on and the caller did not ask for
    // clipping. Returning here leaves the button unvalidated.
    if ((alwaysClip || !g_DisplaySettings.forceRedraw) && !ryn_IsRectInClippingRegion(&screen)) return;

    CDrawable::Draw(dest, x, y, z);

    const int32_t visual = GetVisualState();
    C2DAnimation* picture = nullptr;
    // A state without a picture borrows the neutral one. A disabled button does so only with
    // pictureWhenDisabled; otherwise a missing disabled picture leaves just the caption.
    if (IsEnabled() || pictureWhenDisabled) {
        picture = m_pictures[visual] ? m_pictures[visual].get() : m_pictures[kStateNormal].get();
    } else {
        picture = m_pictures[kStateDisabled].get();
    }
    if (picture) picture->Draw(dest, sx, sy, z + pos.z);

    const CString& text = (m_type == kButtonCheck && IsChecked()) ? m_checkCaption : m_caption;
    const CRynFont* font = GetFont(m_font);
    if (!text.IsEmpty() && font) {
        // tx is the anchor that DrawText aligns to, not always the left edge. With a width of 100
        // and an x offset of 5, it lies 5, 55 or 105 pixels from sx for left, centre and right.
        int32_t tx = sx;
        if (m_align == kAlignLeft)
            tx += m_textOffset.x;
        else if (m_align == kAlignRight)
            tx += m_textOffset.x + w;
        else
            tx += w / 2 + m_textOffset.x;
        int32_t ty = sy + h / 2 - font->GetHeight() / 2 + m_textOffset.y;
        if (visual == kStatePressed) {
            tx += pressedShiftX;
            ty += pressedShiftY;
        }
        // The constant colour is shared drawing state, so the previous one is put back for
        // whatever draws next.
        const uint32_t previous = ryn_SetConstantColor(ColourOfState(visual));
        font->DrawText(dest, tx, ty, text, m_align);
        ryn_SetConstantColor(previous);
    }
    const RECT area{0, 0, w, h};
    ValidateRect(&area);
}
