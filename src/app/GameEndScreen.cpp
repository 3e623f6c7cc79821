#include "app/GameEndScreen.h"

#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "app/MessageBoxScreen.h"
#include "app/SoundSystem.h"

namespace {
constexpr int32_t kPictureSection = 48;
constexpr int32_t kOkSection = 3;
} // namespace

CGameEndScreen::CGameEndScreen() = default;

CGameEndScreen::~CGameEndScreen() {
    g_ScreenList.RemoveScreen(this);
}

bool CGameEndScreen::Load(const char* file, int32_t number) {
    RemoveChild(&m_picture);
    RemoveChild(&m_ok);
    const bool ok = CScreen::Load(file, number);
    m_picture.Load(m_iniFile, kPictureSection);
    m_picture.SetPosition(0, 0, 0);
    m_ok.Load(m_iniFile, kOkSection);
    m_ok.SetText("OK");
    m_ok.SetTextColors(0xFFFFFFFFu, kButtonTextHover, kButtonTextDisabled);
    m_ok.SetPosition(300, 540, 0);
    AddChild(&m_picture);
    AddChild(&m_ok);
    m_musicTitle = ini2d::GetString("Hauptmenu", "Titel1", "", "scripts/sound.ini");
    if (m_musicTitle.empty()) ryn_MessageBox("Musik fehlt");
    return ok;
}

void CGameEndScreen::Begin(uint8_t won, uint8_t winner) {
    m_won = won;
    m_winner = winner;
    m_clicked = false;
    m_firstFrame = true;
    if (!g_pSoundSystem) return;
    g_pSoundSystem->EndVideoSound();
    g_pSoundSystem->StopMusicAndAmbience();
    if (!m_musicTitle.empty()) g_pSoundSystem->PlayMusic(m_musicTitle.c_str(), 100, false, true, false);
}

void CGameEndScreen::OnMouseEvent(POINT, int32_t code) {
    if (code == kMouseLeftDown) m_clicked = true;
}

int32_t CGameEndScreen::GetModalResult() {
    if (m_firstFrame) {
        m_firstFrame = false;
        Invalidate();
    }
    const bool escape = ConsumeKeyPress(VK_ESCAPE);
    const bool space = ConsumeKeyPress(VK_SPACE);
    const bool enter = ConsumeKeyPress(VK_RETURN);
    if (escape || space || enter || m_ok.WasClicked() || m_clicked) {
        m_clicked = false;
        if (g_pSoundSystem) g_pSoundSystem->StopMusicAndAmbience();
        return -3;
    }
    return -1;
}
