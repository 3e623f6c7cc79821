/*
 * Shows two lines of text over either a Yes and No pair or a single OK button, and reports the
 * answer through GetModalResult. Load builds the box as a Yes and No question; SetMessage then
 * sets the text and the kind for a run, and PlaceButtons rearranges the same two buttons. m_first
 * serves as both Yes and OK, so it always carries the confirming answer.
 */
#include "app/MessageBoxScreen.h"

#include "2DLib/GraphicsBinding.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"

namespace {
constexpr int32_t kLayoutWidth = 800;
constexpr int32_t kLayoutHeight = 600;
constexpr int32_t kBackgroundSection = 49;
constexpr int32_t kButtonSection = 4;
constexpr int32_t kTextFont = 4;
} // namespace

CMessageBoxScreen::CMessageBoxScreen() = default;

CMessageBoxScreen::~CMessageBoxScreen() {
    // The children are members; the screen list must not keep this screen.
    g_ScreenList.RemoveScreen(this);
}

bool CMessageBoxScreen::Load(const char* file, int32_t number) {
    const bool ok = CScreen::Load(file, number);
    m_background.Load(file, kBackgroundSection);
    // The box is laid out for 800 x 600 whatever the display mode.
    m_background.SetPosition((kLayoutWidth - m_background.GetWidth()) / 2,
                             (kLayoutHeight - m_background.GetHeight()) / 2, 0);
    m_first.Load(file, kButtonSection);
    m_first.SetSound(2, 1);
    m_first.SetTextColors(kButtonTextNormal, kButtonTextHover, kButtonTextDisabled);
    // Copied after the sound and colours are set, so that they need to be set only once for both
    // buttons.
    m_first.CopyTo(m_second);
    m_first.SetText("Yes");
    m_second.SetText("No");
    m_kind = kMessageBoxYesNo;
    PlaceButtons();
    AddChild(&m_background);
    AddChild(&m_first);
    AddChild(&m_second);
    return ok;
}

// Needs the background loaded and placed, as the positions are derived from it. A background 400
// wide has a quarter of 100, which centres Yes at 300 and No at 500.
void CMessageBoxScreen::PlaceButtons() {
    Point3 bg{};
    m_background.GetPosition(bg);
    const int32_t y = bg.y + m_background.GetHeight() - m_first.GetHeight() - 18;
    if (m_kind == kMessageBoxOk) {
        m_first.SetText("OK");
        m_first.SetPosition(kLayoutWidth / 2 - m_first.GetWidth() / 2, y, 0);
        m_second.SetVisible(false);
    } else {
        const int32_t quarter = m_background.GetWidth() / 4;
        m_first.SetText("Yes");
        m_first.SetPosition(kLayoutWidth / 2 - quarter - m_first.GetWidth() / 2, y, 0);
        m_second.SetText("No");
        m_second.SetPosition(kLayoutWidth / 2 + quarter - m_second.GetWidth() / 2, y, 0);
        m_second.SetVisible(true);
    }
    m_first.Invalidate();
    m_second.Invalidate();
}

// A null line becomes an empty one, and a kind other than kMessageBoxOk is taken as Yes and No.
void CMessageBoxScreen::SetMessage(const char* line1, const char* line2, int32_t kind) {
    m_line1 = line1 ? line1 : "";
    m_line2 = line2 ? line2 : "";
    m_kind = kind == kMessageBoxOk ? kMessageBoxOk : kMessageBoxYesNo;
    RemoveChild(&m_first);
    PlaceButtons();
    AddChild(&m_first);
    Invalidate();
}

// Returns -3 for Yes or OK, -2 for No or Escape, and -1 while there is no answer. Escape gives -2
// in an OK box too.
int32_t CMessageBoxScreen::GetModalResult() {
    if (ConsumeKeyPress(VK_ESCAPE)) return -2;
    if (m_first.WasClicked()) return -3;
    // A hidden "No" of an "OK" box never answers, even with a click left from before.
    const bool no = m_second.WasClicked();
    return (no && m_kind == kMessageBoxYesNo) ? -2 : -1;
}

void CMessageBoxScreen::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    // Comes first, so that the text lies over the background; the colour changed for the text is
    // put back at the end.
    CScreen::Draw(dest, x, y, z);
    const CRynFont* font = GetFont(kTextFont);
    if (!font || !IsVisible()) return;
    Point3 bg{};
    m_background.GetPosition(bg);
    const int32_t cx = bg.x + m_background.GetWidth() / 2;
    const uint32_t previous = ryn_SetConstantColor(0xFFFFFFFFu);
    font->DrawText(dest, cx, bg.y + 30, m_line1.c_str(), kAlignCentre);
    font->DrawText(dest, cx, bg.y + 65, m_line2.c_str(), kAlignCentre);
    ryn_SetConstantColor(previous);
}
