#include "app/CreditsScreen.h"

#include <cstdlib>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"

namespace {
constexpr int32_t kBackdropSection = 46;
constexpr uint32_t kShadowColour = 0x90000000u;
} // namespace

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

int32_t GetListInt(const char* list, int32_t number) {
    return static_cast<int32_t>(std::strtol(GetListField(list, number).c_str(), nullptr, 10));
}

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
    const uint32_t colour = ryn_SetConstantColor(kShadowColour);
    f->DrawText(dest, x + 2, y + 2, text, 1);
    ryn_SetConstantColor(colour);
    f->DrawText(dest, x, y, text, 1);
}

CCreditsScreen::CCreditsScreen() = default;

CCreditsScreen::~CCreditsScreen() {
    g_ScreenList.RemoveScreen(this);
}

void CCreditsScreen::Free() {
    RemoveChild(&m_backdrop);
}

bool CCreditsScreen::Load(const char* file, int32_t number) {
    Free();
    const bool ok = CScreen::Load(file, number);
    m_backdrop.Load(m_iniFile, kBackdropSection);
    m_backdrop.SetPosition(0, 0, 0);
    AddChild(&m_backdrop);
    return ok;
}

void CCreditsScreen::Begin() {
    m_lastTime = g_FrameClock.frameTime;
    m_elapsed = 0;
    m_clicked = false;
    Invalidate();
}

void CCreditsScreen::OnMouseEvent(POINT, int32_t code) {
    if (code == kMouseLeftDown || code == kMouseRightDown) m_clicked = true;
}

int32_t CCreditsScreen::GetModalResult() {
    const bool escape = ConsumeKeyPress(VK_ESCAPE);
    const bool space = ConsumeKeyPress(VK_SPACE);
    const bool enter = ConsumeKeyPress(VK_RETURN);
    if (escape || space || enter || m_clicked) {
        m_clicked = false;
        return -3;
    }
    m_elapsed += g_FrameClock.frameTime - m_lastTime;
    m_lastTime = g_FrameClock.frameTime;
    return -1;
}
