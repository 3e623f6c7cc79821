/*
 * Holds the layout and drawing steps that fixed-size parchments have in common.
 * ShowCentredParchment ties the layout half together: it takes the origin from CentreOnDisplay,
 * sizes and tiles the parchment, and hands the same origin to PlaceCloseButton. The drawing half
 * works on the binding's global constant colour and render source, so the helpers that change them
 * put the former values back before returning. Font helpers accept a missing font and then draw
 * nothing or answer 0.
 */
#include "gamescreen/ParchmentDrawing.h"

#include "2DLib/GraphicsBinding.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/QuorlenButton.h"
#include "2DLib/RenderWindow.h"
#include "2DLib/RynFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "gamescreen/DialogBackground.h"
#include "gamescreen/GameScreen.h"

namespace {
constexpr int32_t kCloseInset = 20;
} // namespace

// The sources are tried in a fixed order, the running game first. Callers here still test the
// result for null before they add children to it.
CScreen* ParchmentHubScreen() {
    if (g_pGameScreen) return g_pGameScreen;
    if (g_Parchments.services.mainScreen) return g_Parchments.services.mainScreen;
    return g_ScreenList.GetActiveScreen();
}

Point3 CentreOnDisplay(int32_t width, int32_t height) {
    const int32_t x = (GetDisplayWidth() - width) / 2;
    const int32_t y = (GetDisplayHeight() - height) / 2;
    // Clearing the two lowest bits rounds x down: on a display 1024 wide a parchment of 350 gives
    // 337, which becomes 336. y is left as computed.
    return Point3{x & ~3, y, kFixedParchmentDepth};
}

void PlaceCloseButton(CQuorlenButton& button, const Point3& origin, int32_t width, int32_t height) {
    int32_t dx = -button.GetWidth() - kCloseInset;
    int32_t dy = -button.GetHeight() - kCloseInset;
    // The hub's pair replaces both defaults and is added to the bottom-right corner as it is,
    // without the button's size, so it has to contain that already.
    if (g_pClose2DOffs) {
        dx = g_pClose2DOffs[0];
        dy = g_pClose2DOffs[1];
    }
    // Naming CDrawable in the call runs the base version even if the button class overrides
    // SetPosition.
    button.CDrawable::SetPosition(
        Point3{origin.x + width + dx, origin.y + height + dy, kFixedParchmentDepth});
}

void DrawParchmentText(int32_t dest, int32_t font, int32_t x, int32_t y, const char* text, uint32_t colour,
                       int32_t align) {
    const CRynFont* f = GetFont(font);
    // Tested before the colour changes, so an early return leaves the drawing state untouched.
    if (!f || !text) return;
    const uint32_t previous = ryn_SetConstantColor(colour);
    f->DrawText(dest, x, y, text, align);
    ryn_SetConstantColor(previous);
}

void DrawParchmentTitle(int32_t dest, const char* text, int32_t centreX, int32_t y) {
    DrawParchmentText(dest, kParchmentTitleFont, centreX + 1, y + 1, text, kParchmentTitleLight,
                      RYN_TEXT_CENTRE);
    DrawParchmentText(dest, kParchmentTitleFont, centreX, y, text, kParchmentInk, RYN_TEXT_CENTRE);
}

int32_t ParchmentTextWidth(int32_t font, const char* text) {
    const CRynFont* f = GetFont(font);
    return f && text ? f->GetTextWidth(text) : 0;
}

// Drops one byte at a time from the end and measures again with the dots added. With glyphs 10
// pixels wide and a width of 60, "Hamburg" (70) ends as "Ham...". The last try is "..." alone; if
// even that is too wide, the result is empty.
std::string FitParchmentText(int32_t font, const std::string& text, int32_t width) {
    if (ParchmentTextWidth(font, text.c_str()) <= width) return text;
    std::string cut = text;
    while (!cut.empty()) {
        cut.pop_back();
        const std::string shown = cut + "...";
        if (ParchmentTextWidth(font, shown.c_str()) <= width) return shown;
    }
    return std::string();
}

int32_t ParchmentFontHeight(int32_t font) {
    const CRynFont* f = GetFont(font);
    return f ? f->GetHeight() : 0;
}

void DrawTexturePiece(int32_t textureNumber, int32_t frame, int32_t x, int32_t y) {
    uint32_t texture = 0;
    TextureRect piece{0, 0, 0, 0};
    if (!g_TextureList.GetPiece(textureNumber, frame, &texture, &piece)) return;
    // White replaces whatever colour the last text left set, so the picture does not take it over.
    const uint32_t previousColour = ryn_SetConstantColor(0xffffffffu);
    const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(texture));
    ryn_DrawBitmapRect(piece.x, piece.y, x, y, piece.width, piece.height);
    ryn_SetRenderSource(previousSource);
    ryn_SetConstantColor(previousColour);
}

Point3 ShowCentredParchment(CDialogBG& parchment, CQuorlenButton& close, CScreen* hub, int32_t width,
                            int32_t height) {
    const Point3 origin = CentreOnDisplay(width, height);
    parchment.CDrawable::SetPosition(origin);
    parchment.CDrawable::SetSize(width, height, 0);
    parchment.BuildTileMap(width, height, kDialogStylePlain);
    PlaceCloseButton(close, origin, width, height);
    close.SetVisible(true);
    // Without a hub both windows are still laid out and marked visible, but belong to no screen.
    if (hub) {
        hub->AddChild(&parchment);
        hub->AddChild(&close);
    }
    parchment.SetVisible(true);
    return origin;
}
