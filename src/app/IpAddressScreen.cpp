/*
 * Builds a small modal dialog, centred on an 800x600 screen, around one edit box and turns its
 * text into a packed 32-bit address. Load lays out the picture first, as the buttons and the box
 * take their places from its size. GetModalResult polls keys and buttons, hands the text to
 * ParseIpAddress and closes with -3 only for a nonzero result; -1 keeps the dialog open.
 */
#include "app/IpAddressScreen.h"

#include "2DLib/GraphicsBinding.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "app/CreditsScreen.h"
#include "app/MessageBoxScreen.h"

namespace {
constexpr int32_t kPictureAnim = 49;
constexpr int32_t kFrameAnim = 33;
constexpr int32_t kButtonSection = 4;
constexpr int32_t kBoxSection = 0;
constexpr int32_t kTitleFont = 4;
constexpr int32_t kBoxFont = 2;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kHover = 0xFFF16800u;
} // namespace

uint32_t ParseIpAddress(const char* text) {
    if (!text) return 0;
    uint32_t result = 0;
    uint32_t part = 0;
    uint32_t value = 0;
    uint32_t digits = 0;
    for (const char* p = text;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            value = value * 10 + static_cast<uint32_t>(c - '0');
            // Checked at each digit, so value cannot overflow; the digit limit also refuses
            // "0001", whose value would pass.
            if (++digits > 3 || value > 255) return 0;
            continue;
        }
        if (c != '.' && c != '\0') return 0;
        // An empty number ("1..2", or a dot at the end) fails here, and so does a fifth number,
        // which keeps the shift below at 24 or less.
        if (digits == 0 || part > 3) return 0;
        result |= value << (8 * part);
        ++part;
        value = digits = 0;
        if (c == '\0') break;
    }
    return part == 4 ? result : 0;
}

CIpAddressScreen::~CIpAddressScreen() {
    g_ScreenList.RemoveScreen(this);
}

bool CIpAddressScreen::Load(const char* file, int32_t number) {
    RemoveChild(&m_picture);
    RemoveChild(&m_ok);
    RemoveChild(&m_cancel);
    RemoveChild(&m_box);
    const bool ok = CScreen::Load(file, number);
    m_picture.Load(m_iniFile, kPictureAnim);
    const int32_t w = m_picture.GetWidth(), h = m_picture.GetHeight();
    const int32_t top = 300 - h / 2;
    m_picture.SetPosition(400 - w / 2, top, 0);
    AddChild(&m_picture);

    m_ok.Load(m_iniFile, kButtonSection);
    m_ok.SetTextColors(kWhite, kHover, m_ok.GetDisabledColor());
    // The copy takes over the face and colours, so it comes after SetTextColors and before the
    // captions, which differ.
    m_ok.CopyTo(m_cancel);
    m_ok.SetText("OK");
    m_cancel.SetText("Cancel");
    const int32_t buttonY = top + h - 18 - m_ok.GetHeight();
    m_ok.SetPosition(400 - m_ok.GetWidth() / 2 - w / 4, buttonY, 0);
    m_cancel.SetPosition(400 + w / 4 - m_cancel.GetWidth() / 2, buttonY, 0);
    AddChild(&m_ok);
    AddChild(&m_cancel);

    m_frame.Load(m_iniFile, kFrameAnim);
    m_box.Load(m_iniFile, kBoxSection);
    m_box.SetUserData(&m_entry);
    m_box.SetTextColor(kWhite);
    m_box.SetFont(kBoxFont);
    m_box.SetContent(&m_frame);
    m_box.SetAllowedChars("0123456789.");
    m_box.maxLength = 15;
    m_box.SetPosition(400 - m_box.GetWidth() / 2, top + 70, 0);
    AddChild(&m_box);
    return ok;
}

int32_t CIpAddressScreen::GetModalResult() {
    if (ConsumeKeyPress(VK_ESCAPE)) return -2;
    if (!m_ok.WasClicked() && !ConsumeKeyPress(VK_RETURN)) return m_cancel.WasClicked() ? -2 : -1;
    m_address = ParseIpAddress(m_box.GetText().GetString());
    if (m_address != 0) return -3;
    if (g_pMessageBoxScreen) {
        g_pMessageBoxScreen->SetMessage("IP-address", "Invalid", kMessageBoxOk);
        g_pMessageBoxScreen->DoModal();
    }
    return -1;
}

void CIpAddressScreen::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    CScreen::Draw(dest, x, y, z);
    if (!IsVisible()) return;
    const CRynFont* font = GetFont(kTitleFont);
    if (!font) return;
    // The constant colour is shared drawing state, so the previous one is put back afterwards.
    const uint32_t previous = ryn_SetConstantColor(kWhite);
    font->DrawText(dest, x + m_pos.x + 400, y + m_pos.y + m_picture.GetY() + 30, m_title.c_str(),
                   RYN_TEXT_CENTRE);
    ryn_SetConstantColor(previous);
}
