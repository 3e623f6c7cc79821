#pragma once
// Small pieces the fixed-size parchments share: the screen they live on, their place in the
// middle of the display, the close button in their corner and the shadowed title.
#include <cstdint>
#include <string>

#include "2DLib/Drawable.h"

class CScreen;
class CQuorlenButton;
class CDialogBG;

// The font of parchment titles.
inline constexpr int32_t kParchmentTitleFont = 3;
inline constexpr int32_t kParchmentBodyFont = 0;
inline constexpr int32_t kFixedParchmentDepth = 100;
inline constexpr uint32_t kParchmentTitleLight = 0xffefd7c0u;
inline constexpr uint32_t kParchmentInk = 0xff000000u;

// The hub while a game runs, else the screen on top of the stack.
CScreen* ParchmentHubScreen();
// Top-left corner of a width x height parchment in the middle of the display, x rounded
// down to a multiple of 4.
Point3 CentreOnDisplay(int32_t width, int32_t height);
// The shared close button's offset from the parchment's bottom-right corner; without the
// hub's offsets the button sits 20 pixels inside the corner.
void PlaceCloseButton(CQuorlenButton& button, const Point3& origin, int32_t width, int32_t height);
// Lays a width x height parchment out in the middle of the display with its close button and
// shows both on `hub` (when there is one); returns the parchment's top-left corner.
Point3 ShowCentredParchment(CDialogBG& parchment, CQuorlenButton& close, CScreen* hub, int32_t width,
                            int32_t height);
// The title centred on `centreX`, in black over a light copy one pixel lower right.
void DrawParchmentTitle(int32_t dest, const char* text, int32_t centreX, int32_t y);
// Text in one colour; the previous constant colour is restored.
void DrawParchmentText(int32_t dest, int32_t font, int32_t x, int32_t y, const char* text, uint32_t colour,
                       int32_t align = 1);
int32_t ParchmentTextWidth(int32_t font, const char* text);
// The text as it fits `width` pixels in the font: whole when it fits, else cut short with "..."
// so that it never runs into the column beside it.
std::string FitParchmentText(int32_t font, const std::string& text, int32_t width);
int32_t ParchmentFontHeight(int32_t font);
// Frame `frame` of a texture-list entry with its top-left at (x, y); nothing when missing.
void DrawTexturePiece(int32_t textureNumber, int32_t frame, int32_t x, int32_t y);
