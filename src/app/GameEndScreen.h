#pragma once
// The screen shown when a game ends: its picture, the end title as music and "OK". Escape,
// Space, Enter, "OK" or a click leave it with -3.
#include <cstdint>
#include <string>

#include "2DLib/2DAnimation.h"
#include "2DLib/ImageButton.h"
#include "2DLib/Screen.h"

class CGameEndScreen : public CScreen {
public:
    CGameEndScreen();
    ~CGameEndScreen() override;

    // A missing end title shows "Musik fehlt"; the screen works without music.
    bool Load(const char* file, int32_t number) override;
    void OnMouseEvent(POINT pt, int32_t code) override;
    int32_t GetModalResult() override;
    // Stores the outcome, stops music and ambience and plays the end title.
    void Begin(uint8_t won, uint8_t winner);

    const std::string& GetMusicTitle() const { return m_musicTitle; }
    CImageButton& GetOkButton() { return m_ok; }

private:
    C2DAnimation m_picture;
    CImageButton m_ok;
    std::string m_musicTitle;
    uint8_t m_won = 0;
    uint8_t m_winner = 0;
    bool m_clicked = false;
    bool m_firstFrame = true;
};

extern CGameEndScreen* g_pGameEndScreen;
