#pragma once
// The credits: ensembles of pictures and lines fading in and out on a timeline over the
// credits picture. Until the credits file lists any ensemble the screen shows its picture
// only; a click, Escape, Space or Enter leaves it. Also the text helpers other screens share.
#include <cstdint>
#include <string>

#include "2DLib/2DAnimation.h"
#include "2DLib/Screen.h"

// Field `number` (from 1) of a "|"-separated list; empty when the list has fewer fields.
std::string GetListField(const char* list, int32_t number);
// The field's integer value (0 when it holds no number).
int32_t GetListInt(const char* list, int32_t number);
// The hexadecimal digits of the text (either case) as a number; other characters are skipped.
uint32_t ParseHexColour(const char* text);
// The text at (x + 2, y + 2) in translucent black, then at (x, y) in the current colour.
void DrawShadowedText(int32_t dest, int32_t font, int32_t x, int32_t y, const char* text);

class CCreditsScreen : public CScreen {
public:
    CCreditsScreen();
    ~CCreditsScreen() override;

    bool Load(const char* file, int32_t number) override;
    void OnMouseEvent(POINT pt, int32_t code) override;
    // -3 to leave, -1 to stay.
    int32_t GetModalResult() override;
    // Called before every run: the timeline starts again.
    void Begin();
    // Releases the credits' own data.
    void Free();

private:
    C2DAnimation m_backdrop;
    bool m_clicked = false;
    uint32_t m_lastTime = 0;
    uint32_t m_elapsed = 0;
};

extern CCreditsScreen* g_pCreditsScreen;
