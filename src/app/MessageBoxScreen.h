#pragma once
// The game's own question or notice: two centred lines on a picture in the middle of an
// 800 x 600 screen, with one button "OK" or the two buttons "Yes" and "No". One instance,
// loaded by the main menu; each use sets the message and runs the screen modally: -3 for
// "OK" or "Yes", -2 for "No" or Escape.
#include <cstdint>
#include <string>

#include "2DLib/2DAnimation.h"
#include "2DLib/ImageButton.h"
#include "2DLib/Screen.h"

inline constexpr int32_t kMessageBoxOk = 1;
inline constexpr int32_t kMessageBoxYesNo = 2;

// The program's standard caption colours of buttons: normal, hover, disabled; they read on the
// dark command faces of the layouts' button 4.
inline constexpr uint32_t kButtonTextNormal = 0xFFFFFFFFu;
inline constexpr uint32_t kButtonTextHover = 0xFFF16800u;
inline constexpr uint32_t kButtonTextDisabled = 0xFF404040u;

class CMessageBoxScreen : public CScreen {
public:
    CMessageBoxScreen();
    ~CMessageBoxScreen() override;

    bool Load(const char* file, int32_t number) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    int32_t GetModalResult() override;

    // Called before every showing. A kind other than 1 is taken as 2.
    void SetMessage(const char* line1, const char* line2, int32_t kind);

    int32_t GetKind() const { return m_kind; }
    const std::string& GetLine1() const { return m_line1; }
    const std::string& GetLine2() const { return m_line2; }
    C2DAnimation& GetBackground() { return m_background; }
    CImageButton& GetFirstButton() { return m_first; }
    CImageButton& GetSecondButton() { return m_second; }

private:
    void PlaceButtons();

    int32_t m_kind = kMessageBoxYesNo;
    std::string m_line1;
    std::string m_line2;
    C2DAnimation m_background;
    CImageButton m_first;
    CImageButton m_second;
};

extern CMessageBoxScreen* g_pMessageBoxScreen;
