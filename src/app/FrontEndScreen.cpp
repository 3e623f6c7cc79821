/*
 * Runs a simple screen whose picture and buttons are members attached as children, with the texts
 * painted on top of them. Load prepares and attaches the children, GetModalResult turns key
 * presses and clicks into a result code, and Draw lets the base class draw first and then adds
 * title and notice.
 */
#include "app/FrontEndScreen.h"

#include "2DLib/GraphicsBinding.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "app/CreditsScreen.h"
#include "app/MessageBoxScreen.h"

namespace {
constexpr int32_t kButtonSection = 4;
constexpr int32_t kTitleFont = 5;
constexpr int32_t kNoticeFont = 2;
constexpr int32_t kButtonY = 530;
} // namespace

CFrontEndScreen::CFrontEndScreen(int32_t pictureSection, const char* title, bool withStart)
    : m_title(title ? title : ""), m_pictureSection(pictureSection), m_withStart(withStart) {}

CFrontEndScreen::~CFrontEndScreen() {
    // The children are members; the screen list must not keep this screen.
    g_ScreenList.RemoveScreen(this);
}

void CFrontEndScreen::Free() {
    RemoveChild(&m_picture);
    RemoveChild(&m_back);
    RemoveChild(&m_start);
}

bool CFrontEndScreen::Load(const char* file, int32_t number) {
    // Detaching first lets a second Load attach the same members again without listing them twice.
    Free();
    const bool ok = CScreen::Load(file, number);
    m_picture.Load(m_iniFile, m_pictureSection);
    m_picture.SetPosition(0, 0, 0);
    m_back.Load(m_iniFile, kButtonSection);
    m_back.SetTextColors(kButtonTextNormal, kButtonTextHover, kButtonTextDisabled);
    // The copy hands over the look and text colours, so it comes before the two buttons get their
    // own captions and positions.
    m_back.CopyTo(m_start);
    m_back.SetText("Back");
    m_start.SetText("Start");
    m_back.SetPosition(40, kButtonY, 0);
    // Keeps 40 pixels to the right edge: a button 120 wide starts at 640.
    m_start.SetPosition(800 - 40 - m_start.GetWidth(), kButtonY, 0);
    // Without a start the button stays a child but is hidden, and GetModalResult skips it.
    m_start.SetVisible(m_withStart);
    AddChild(&m_picture);
    AddChild(&m_back);
    AddChild(&m_start);
    return ok;
}

int32_t CFrontEndScreen::GetModalResult() {
    if (ConsumeKeyPress(VK_ESCAPE)) return -2;
    if (m_back.WasClicked()) return -2;
    if (m_withStart && m_start.WasClicked()) return OnStart();
    return -1;
}

void CFrontEndScreen::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    CScreen::Draw(dest, x, y, z);
    if (!IsVisible()) return;
    const int32_t ox = x + m_pos.x, oy = y + m_pos.y;
    // The constant colour outlives this call, so the previous one is put back at the end.
    const uint32_t previous = ryn_SetConstantColor(0xFFFFFFFFu);
    if (const CRynFont* title = GetFont(kTitleFont))
        DrawShadowedText(dest, kTitleFont, ox + 400 - title->GetTextWidth(m_title.c_str()) / 2, oy + 30,
                         m_title.c_str());
    ryn_SetConstantColor(0xFF000000u);
    if (const CRynFont* font = GetFont(kNoticeFont))
        font->DrawText(dest, ox + 400, oy + 280, m_notice.c_str(), 3);
    ryn_SetConstantColor(previous);
}
