#pragma once
// What the smaller front-end screens share: a picture from the layout file, a title drawn over
// a shadow, one line telling the player what the screen holds, a "Back" button and, where the
// screen starts something, a "Start" button. Escape and "Back" leave with -2.
#include <cstdint>
#include <string>

#include "2DLib/2DAnimation.h"
#include "2DLib/ImageButton.h"
#include "2DLib/Screen.h"

class CFrontEndScreen : public CScreen {
public:
    // The layout section of the picture and the title; `withStart` adds a "Start" button.
    CFrontEndScreen(int32_t pictureSection, const char* title, bool withStart);
    ~CFrontEndScreen() override;

    bool Load(const char* file, int32_t number) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    // -2 on Escape or "Back"; "Start" runs OnStart, whose result other than -1 ends the run.
    int32_t GetModalResult() override;

    void SetNotice(const char* text) { m_notice = text ? text : ""; }
    const std::string& GetNotice() const { return m_notice; }
    const std::string& GetTitle() const { return m_title; }
    CImageButton& GetBackButton() { return m_back; }
    CImageButton& GetStartButton() { return m_start; }
    // Removes the children; the screen can be loaded again.
    void Free();

protected:
    // What "Start" does; -1 stays on the screen.
    virtual int32_t OnStart() { return -1; }

    C2DAnimation m_picture;
    CImageButton m_back;
    CImageButton m_start;
    std::string m_title;
    std::string m_notice;
    int32_t m_pictureSection;
    bool m_withStart;
};
