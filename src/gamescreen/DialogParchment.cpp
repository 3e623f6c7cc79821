/*
 * Lays out, runs and draws one text parchment at a time. ShowText copies the request, chooses a
 * size in whole tiles by wrapping the text again at each candidate width, then places the controls
 * and hands them to a screen. Update polls those controls, and each way of ending goes through
 * Finish, which takes everything off the screen before it calls the caller back. The tile map
 * inherited from CDialogBG is the open flag that these methods test. Load must run after Reset,
 * since Reset drops the seal texture and the shared decorative letters.
 */
#include "gamescreen/DialogParchment.h"

#include <algorithm>

#include "2DLib/FormatPositional.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/RynFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureCollection.h"
#include "2DLib/TextureList.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/TextBlockView.h"
#include "townview/LightningView.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"

namespace {

// The merchant of an index, null when there is none: the world's own accessor does not check.
CMerchant* MerchantAt(uint32_t index) {
    return index < g_World.merchantCount && g_World.merchants ? &g_World.merchants[index] : nullptr;
}

constexpr int32_t kParchmentDepth = 100;
constexpr uint32_t kOpaque = 0xffffffffu;
constexpr uint32_t kBlack = 0xff000000u;

// Rounds up to whole units, and gives 0 for zero or negative a. 130 pixels of text in lines of 20
// give (130 + 19) / 20 = 7 lines. b must be positive.
int32_t CeilDiv(int32_t a, int32_t b) {
    return a <= 0 ? 0 : (a + b - 1) / b;
}

// The first letter of a name, 0 when there is none.
uint8_t Initial(const char* name) {
    return name ? static_cast<uint8_t>(name[0]) : 0;
}

// Picks the caption button template from a pixel width, with inclusive limits: 48 gives 2, 49
// gives 3, and everything above 96 gives 4.
int32_t TemplateForWidth(int32_t width) {
    if (width <= 16) return 0;
    if (width <= 32) return 1;
    if (width <= 48) return 2;
    if (width <= 96) return 3;
    return 4;
}

} // namespace

CDialogParchment::CDialogParchment() : CDialogParchment("CDialogParchment") {}

CDialogParchment::CDialogParchment(const char* className) : CDialogBG(className) {
    Reset();
}

// The screen was given plain pointers to this object and to controls it owns, so they must come
// off before the members are destroyed.
CDialogParchment::~CDialogParchment() {
    // Going away while open: take the controls off the screen, but ask no one anything.
    m_callback = nullptr;
    Finish(kParchmentClosed);
}

CString CDialogParchment::GetClassName() const {
    return CDialogBG::GetClassName();
}

// Screens in order of preference. ShowText keeps the answer in m_hub, because asking again at the
// end could give a different screen.
CScreen* CDialogParchment::HubScreen() const {
    if (g_pGameScreen) return g_pGameScreen;
    if (g_Parchments.services.mainScreen) return g_Parchments.services.mainScreen;
    return g_ScreenList.GetActiveScreen();
}

// Null for an index out of range. The pointer is good only until Finish, which destroys the
// caption buttons.
CQuorlenButton* CDialogParchment::GetButton(int32_t index) const {
    if (index < 0 || index >= GetButtonCount()) return nullptr;
    return m_buttons[static_cast<size_t>(index)].get();
}

void CDialogParchment::Reset() {
    // An open parchment is ended first, while m_hub, the buttons and the callback that Finish
    // needs are still set.
    if (HasTileMap()) Finish(kParchmentClosed);
    CDrawable::Init();
    CTextBlock::Clear();
    m_close.Init();
    m_buttons.clear();
    m_captions.clear();
    m_letter1 = m_letter2 = 0;
    m_townSeal = 255;
    m_closable = 1;
    m_scrollFlag = false;
    m_wax = nullptr;
    m_waxRect = TextureRect{0, 0, 0, 0};
    m_textWidth = 0;
    CScrollList::Reset();
    SetSnap(false);
    m_result = 0;
    m_sealX = m_sealY = 0;
    m_waxFont = 0;
    m_waxInnerCircle = 0;
    m_townWaxBase = 0;
    m_callback = nullptr;
    m_userData = 0;
    m_hub = nullptr;
    // The decorative letters are a global shared by the program, not a member, so resetting or
    // constructing a parchment empties them until the next Load.
    g_DecorativeLetters.Free();
}

// Returns early, with no field changed, when the Files entry yields nothing. After that the
// numbers are stored even if a resource fails, and the result tells whether letters, seal texture
// and scroll bar were all found.
bool CDialogParchment::Load(const char* file, int32_t number) {
    char section[32];
    FormatPositional(section, sizeof section, "Parchment%u", static_cast<uint32_t>(number));
    char files[512];
    if (g_IniCache.GetString(section, "Files", "./scripts/default.ini", files, sizeof files, file) == 0)
        return false;
    m_textXOffset = g_IniCache.GetInt(section, "TextXOffset", 0, file);
    m_textYOffset = g_IniCache.GetInt(section, "TextYOffset", 0, file);
    m_minXSize = g_IniCache.GetInt(section, "MinXSize", 0, file);
    m_xReserved = g_IniCache.GetInt(section, "XReserved", 0, file);
    m_yReserved = g_IniCache.GetInt(section, "YReserved", 0, file);
    m_waxFont = static_cast<uint8_t>(g_IniCache.GetInt(section, "WaxFontID", 0, file));
    m_waxInnerCircle = static_cast<uint8_t>(g_IniCache.GetInt(section, "WaxInnerCircle", 0, file));
    m_townWaxBase = g_IniCache.GetInt(section, "TownWaxBase", 0, file);
    const int32_t waxId = g_IniCache.GetInt(section, "WaxTexID", 0, file);
    const int32_t scrollbarId = g_IniCache.GetInt(section, "ScrollbarID", 0, file);
    const int32_t lettersId = g_IniCache.GetInt(section, "DecoLettersCol", 0, file);

    g_DecorativeLetters.Free();
    const std::string lettersFile = ini2d::Unquote(files);
    const bool letters = g_DecorativeLetters.Load(lettersFile.c_str(), static_cast<uint32_t>(lettersId));
    m_wax = g_TextureList.FindTexture(waxId);
    if (m_wax && !m_wax->rects.empty()) m_waxRect = m_wax->rects[0];
    const bool scrollbar = m_scrollbar.Load(file, scrollbarId);
    // The close button is a copy of the shared template, so the templates must be filled before
    // this runs. ShowText reads its width and height for the layout.
    g_DialogButtons[kCloseButtonTemplate].CopyTo(m_close);
    return letters && m_wax != nullptr && scrollbar;
}

bool CDialogParchment::ShowText(const ParchmentTextRequest& request) {
    // The old text's callback runs here, before any of the new request is stored. If the layout
    // checks below then fail, the old text is already gone.
    if (HasTileMap()) Finish(kParchmentClosed);

    const int32_t T = g_DialogStyle.tileSize;
    const CRynFont* textFont = GetFont(0);
    const int32_t h = textFont ? textFont->GetHeight() : 0;
    if (!g_pLightningView) return false;
    const int32_t vx = g_pLightningView->GetX();
    const int32_t vy = g_pLightningView->GetY();
    const int32_t vw = g_pLightningView->GetWidth();
    const int32_t vh = g_pLightningView->GetHeight();
    // Tiles and lines are divisors below; without them there is nothing to lay out.
    if (T <= 0 || h <= 0 || vw < T || vh < T) return false;

    SetVisible(true);
    m_request = request;
    m_text = request.text ? request.text : "";
    // The stored request is pointed at the parchment's own copy, so the caller's buffer need not
    // outlive the call. The caption array is dropped for the same reason, its strings being kept
    // in m_captions.
    m_request.text = m_text.c_str();
    m_captions.clear();
    for (uint16_t i = 0; i < request.buttonCount; ++i) {
        const char* c = request.captions ? request.captions[i] : nullptr;
        m_captions.emplace_back(c ? c : "");
    }
    m_request.captions = nullptr;
    m_closable = request.closable;
    m_callback = request.callback;
    m_userData = request.userData;
    m_result = 0;
    m_hub = HubScreen();
    // Added only if the hub does not hold it yet, so it is not listed twice.
    if (m_hub && m_hub->FindChild(this) < 0) m_hub->AddChild(this);

    // Seal.
    const uint8_t style = request.style == kDialogStyleBordered ? kDialogStyleBordered : kDialogStylePlain;
    const bool bordered = style == kDialogStyleBordered;
    m_letter1 = request.letter1;
    m_letter2 = request.letter2;
    // A merchant's initials replace the letters of the request. A name typed as text goes before
    // the one looked up by index, and an index without a merchant leaves the request's letters
    // standing.
    if (request.initialsMerchant != 255) {
        if (const CMerchant* m = MerchantAt(request.initialsMerchant)) {
            m_letter1 = Initial(m->firstNameText ? m->firstNameText : g_NameLists.GetFirstName(m->firstName));
            m_letter2 =
                Initial(m->familyNameText ? m->familyNameText : g_NameLists.GetFamilyName(m->familyName));
        }
    }
    m_townSeal = request.townSeal;
    // The second letter alone does not make a seal; Draw tests the first letter too.
    const bool seal = m_letter1 != 0 || m_townSeal != 255;

    // Bottom band and close-button reserve.
    int32_t B = m_yReserved;
    // The bottom band grows to hold the seal. With a wax height of 80 and an offset of 10, a
    // reserve below 90 becomes 90 in the bordered style and 100 in the plain one.
    if (seal && m_waxRect.height + m_textYOffset > B)
        B = m_waxRect.height + m_textYOffset + (bordered ? 0 : m_textYOffset);
    const int32_t closeW = m_close.GetWidth();
    // One and a half close-button widths are kept free at the right end of the row: 60 for a
    // button 40 wide.
    const int32_t R = closeW + closeW / 2;

    // Captioned buttons, each the narrowest template that holds its caption.
    m_buttons.clear();
    const CRynFont* captionFont = GetFont(1);
    int32_t buttonsWidth = 0;
    for (const std::string& caption : m_captions) {
        // Two spaces are added as padding before the template is chosen. Without a font the width
        // is 0, which gives the smallest template.
        const int32_t width =
            captionFont ? captionFont->GetTextWidth(caption.c_str()) + captionFont->GetTextWidth("  ") : 0;
        auto button = std::make_unique<CQuorlenButton>();
        g_DialogButtons[TemplateForWidth(width)].CopyTo(*button);
        button->SetText(caption.c_str());
        buttonsWidth += button->GetWidth();
        m_buttons.push_back(std::move(button));
    }
    int32_t M = R + buttonsWidth;
    if (seal) M += m_waxRect.width + m_textXOffset;
    // The narrowest width that holds the button row and seal, capped at the whole tiles that fit
    // the view.
    M = std::min(std::max(M, m_minXSize), vw / T * T);

    // Size: the text's need in whole lines plus the bands.
    const int32_t E = bordered ? 2 * T : 0;
    int32_t t = 0;
    // Wraps the text for a body width W and records its height in t. need reads t, so each change
    // of W has to be followed by a call to this. The lower limit of 1 keeps the wrapping width
    // positive.
    const auto wrap = [&](int32_t W) {
        SetText(m_text.c_str(), std::max(W - m_xReserved, 1), 0);
        t = totalHeight;
    };
    // Height needed in pixels. With t = 130, h = 20, E = 128 and B = 90 it is 140 + 128 + 90 =
    // 358.
    const auto need = [&]() { return CeilDiv(t, h) * h + E + B; };
    int32_t W = 0;
    int32_t H = 0;
    if (request.fixedWidth != 0) {
        // A fixed width is rounded up to whole tiles, and the ratio and minimum width play no
        // part. The height follows the text up to the view's whole tiles; what does not fit is
        // scrolled.
        W = CeilDiv(request.fixedWidth, T) * T;
        wrap(W);
        H = std::min(CeilDiv(need(), T) * T, vh / T * T);
    } else {
        // A ratio from a caller must be a usable divisor; the callers' usual one otherwise.
        const float q = request.ratio > 0.0f ? request.ratio : 0.4f;
        const auto heightFor = [&](int32_t width) { return static_cast<int32_t>(width * q / T) * T; };
        // Start from the largest size of the wanted ratio. With 64-pixel tiles and a ratio of 0.4,
        // an 800 by 600 view is limited by its width: W = 768 and H = 307 cut to 256.
        if (static_cast<float>(vh) / static_cast<float>(vw) > q) {
            W = vw / T * T;
            H = heightFor(W);
        } else {
            H = vh / T * T;
            W = static_cast<int32_t>(H / q / T) * T;
        }
        wrap(W);
        bool stoppedAtMinimum = false;
        // Narrow by a tile while the text still has room to spare. The loop ends at the first size
        // that is exactly full or too small, or at the minimum width. A text too long for the
        // starting size never enters the body.
        while (need() < H) {
            if (W - T < M) {
                stoppedAtMinimum = true;
                break;
            }
            W -= T;
            H = heightFor(W);
            wrap(W);
        }
        // The loop stopped one step too far, so go back a tile if that stays inside the view. In
        // the 800 by 600 example, 576 by 192 with a need of 200 goes back to 640 by 256. At the
        // minimum width the text still fits, so nothing is undone.
        if (!stoppedAtMinimum) {
            const int32_t W2 = W + T;
            const int32_t H2 = heightFor(W2);
            if (W2 < vw && H2 < vh) {
                W = W2;
                H = H2;
                wrap(W);
            }
        }
    }
    m_textWidth = W - m_xReserved;

    // Place it, x on a multiple of 4.
    int32_t x = vx + (vw - W) / 2;
    // Clears the two low bits, rounding down: 131 becomes 128.
    x &= ~3;
    const int32_t y = vy + (vh - H) / 2;
    const TextureRect* side = g_DialogStyle.background && !g_DialogStyle.background->rects.empty()
                                  ? &g_DialogStyle.background->rects[0]
                                  : nullptr;
    const int32_t s = bordered && side ? side->width : 0;
    const int32_t sideHeight = bordered && side ? side->height : 0;
    // The drawable includes the side pieces, so it starts s to the left of the body and is 2 * s
    // wider. x, W and the tile map refer to the body alone.
    CDrawable::SetPosition(Point3{x - s, y, kParchmentDepth});
    CDrawable::SetSize(Point3{W + 2 * s, H, 0});
    // From here HasTileMap is true and the parchment counts as open.
    BuildTileMap(W, H, style);
    CParchmentBase::Open();

    // Text area and scroll bar.
    const int32_t left = x + m_textXOffset;
    const int32_t right = left + W - 2 * (m_scrollbar.GetThumbSize() / 3);
    const int32_t top = y + m_textYOffset + sideHeight;
    // Only whole lines are shown. With H = 256, E = 0, B = 90 and h = 20 there are 166 / 20 = 8
    // lines, so the text area is 160 high.
    const int32_t visibleLines = std::max((H - E - B) / h, 0);
    const int32_t bottom = top + visibleLines * h;
    const int32_t lines = CeilDiv(t, h);
    m_textArea = RECT{left, top, right, bottom};
    // The scroll bar gets the full text height and a step of one line, so scrolling keeps lines
    // aligned with the top of the area.
    m_scrollbar.Setup(m_textArea, lines * h, h, m_hub);
    m_scrollbar.SetVisible(m_scrollFlag);
    CScrollList::Reset();
    SetRowCount(lines);

    // Button row.
    const int32_t closeH = m_close.GetHeight();
    // All buttons share one top edge, found by centring the close button's height in the bottom
    // band. The bordered style lifts the row by a tile.
    const int32_t rowY = y + H - B + (B - closeH) / 2 - (bordered ? T : 0);
    const int32_t sealSpace = seal ? m_waxRect.width + m_textXOffset : 0;
    // The free width is split into one gap more than there are buttons. With W = 640, seal 90, R =
    // 60 and two buttons of 100 each, the gap is 290 / 3 = 96, and the first button starts at x +
    // 186.
    const int32_t gap = (W - sealSpace - R - buttonsWidth) / (static_cast<int32_t>(m_buttons.size()) + 1);
    int32_t next = x + sealSpace;
    for (auto& button : m_buttons) {
        const int32_t bx = next + gap;
        button->CDrawable::SetPosition(Point3{bx, rowY, kParchmentDepth});
        next = bx + button->GetWidth();
        if (m_hub) m_hub->AddChild(button.get());
    }
    m_close.CDrawable::SetPosition(Point3{x - s + W - closeW - R / 4, rowY, kParchmentDepth});
    m_close.SetVisible(true);
    if (m_hub) m_hub->AddChild(&m_close);

    m_sealX = x + m_textXOffset;
    m_sealY = y + H - B + (B - m_waxRect.height) / 2 - (bordered ? T : 0) - (bordered ? 0 : m_textYOffset);
    Invalidate();
    return true;
}

// Takes the controls off a screen without destroying them. It walks m_buttons, so it must run
// before that list is cleared.
void CDialogParchment::RemoveControls(CScreen* screen) {
    if (!screen) return;
    screen->RemoveChild(&m_close);
    for (auto& button : m_buttons)
        screen->RemoveChild(button.get());
    screen->RemoveChild(&m_scrollbar.GetUpButton());
    screen->RemoveChild(&m_scrollbar.GetDownButton());
    screen->RemoveChild(&m_scrollbar.GetThumb());
    screen->RemoveChild(&m_scrollbar);
    screen->RemoveChild(this);
}

void CDialogParchment::Finish(int32_t result) {
    // Closing the background below frees the tile map, so a second call made while this one runs
    // returns here.
    if (!HasTileMap()) return;
    // Stored before the callback, which reads it through GetResult.
    m_result = result;
    SetVisible(false);
    CDialogBG::Close();
    m_scrollbar.RemoveFromScreen();
    FreeLines();
    lineCount = 0;
    RemoveControls(m_hub);
    // The active screen may have changed since the text was shown, so it is cleared as well,
    // unless it is the hub just done.
    if (m_hub != g_ScreenList.GetActiveScreen()) RemoveControls(g_ScreenList.GetActiveScreen());
    m_buttons.clear();
    m_captions.clear();
    m_scrollFlag = false;
    CScrollList::Reset();
    m_letter1 = m_letter2 = 0;
    m_hub = nullptr;
    if (m_callback) {
        // Cleared first: the callback may show the next text.
        const ParchmentCallback callback = m_callback;
        const uint32_t data = m_userData;
        m_callback = nullptr;
        m_userData = 0;
        // Nothing may touch the members after this call, because they may already belong to the
        // next text.
        callback(data);
    }
}

void CDialogParchment::Close() {
    Finish(kParchmentClosed);
}

void CDialogParchment::Update() {
    if (!HasTileMap()) return;
    if (CScrollList::Update()) {
        // Moves the lines by the distance the list has just scrolled; only the text area needs
        // redrawing.
        ScrollBy(m_lastMove);
        g_ScreenList.InvalidateRect(m_textArea);
    }
    if (m_close.WasClicked()) {
        Finish(kParchmentClosed);
        // Leave at once: Finish has emptied m_buttons, and its callback may have filled it for
        // another text. The same holds in the loop below.
        return;
    }
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i]->WasClicked()) {
            // The index is offset so that no button equals the closed result 0; the third button
            // gives 12.
            Finish(kParchmentFirstButton + static_cast<int32_t>(i));
            return;
        }
    }
}

void CDialogParchment::Draw(int32_t dest, int32_t ox, int32_t oy, int32_t /*z*/) {
    if (!IsVisible() || !HasTileMap()) return;
    const int32_t px = ox + m_pos.x;
    const int32_t py = oy + m_pos.y;
    const RynRect area{px, py, px + m_size.x, py + m_size.y};
    // Skipped when no part needs redrawing, and before any drawing state is changed.
    if (!ryn_IsRectInClippingRegion(&area)) return;

    const uint32_t previousColour = ryn_SetConstantColor(kOpaque);
    DrawBackground(Point3{px, py, 0});

    // Text, centred between its origin and the scroll bar, clipped to the visible lines.
    const int32_t originX = ox + m_textArea.left;
    const int32_t originY = oy + m_textArea.top;
    const int32_t barX = ox + m_scrollbar.GetX();
    // Half the spare width goes to the left: with an origin of 100, the bar at 700 and a text
    // width of 560, the text starts at 120.
    const int32_t left = originX + (barX - m_textWidth - originX) / 2;
    const int32_t visibleHeight = m_textArea.bottom - m_textArea.top;
    RynRect oldClip{0, 0, 0, 0};
    const bool hadClip = ryn_GetClipRect_r(&oldClip) != 0;
    RynRect clip{left, originY, left + m_textWidth, originY + visibleHeight};
    // Intersected with the clip in force, so the text cannot spill outside what the caller
    // allowed.
    if (hadClip) {
        clip.left = std::max(clip.left, oldClip.left);
        clip.top = std::max(clip.top, oldClip.top);
        clip.right = std::min(clip.right, oldClip.right);
        clip.bottom = std::min(clip.bottom, oldClip.bottom);
    }
    if (clip.right > clip.left && clip.bottom > clip.top) {
        ryn_SetClipRect_r(&clip);
        CTextBlockView::DrawLines(*this, dest, left, originY, m_textWidth, kBlack, originY + visibleHeight);
        if (hadClip) ryn_SetClipRect_r(&oldClip);
    }

    // Wax seal with the two initials.
    const int32_t sealX = ox + m_sealX;
    const int32_t sealY = oy + m_sealY;
    if (m_letter1 != 0 && m_wax && m_wax->texture) {
        ryn_SetConstantColor(kOpaque);
        const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(m_wax->texture));
        ryn_DrawBitmapRect(m_waxRect.x, m_waxRect.y, sealX, sealY, m_waxRect.width, m_waxRect.height);
        ryn_SetRenderSource(previousSource);
        if (const CRynFont* font = GetFont(m_waxFont)) {
            const char first[2] = {static_cast<char>(m_letter1), 0};
            const char second[2] = {static_cast<char>(m_letter2), 0};
            // The initials overlap a little: their joint width is cut to about six sevenths,
            // divided first, so 38 gives 5 * 6 = 30. The inner circle limits it further.
            int32_t d = (font->GetTextWidth(first) + (m_letter2 ? font->GetTextWidth(second) : 0)) / 7 * 6;
            d = std::min(d, static_cast<int32_t>(m_waxInnerCircle));
            const int32_t half = d / 2;
            const int32_t cx = sealX + m_waxRect.width / 2;
            const int32_t cy = sealY + m_waxRect.height / 2;
            const int32_t f = font->GetHeight();
            ryn_SetConstantColor(kBlack);
            // Letter 1 up and left of the centre, letter 2 down and right of it.
            font->DrawText(dest, cx - half, cy - 2 * (f / 3), first, RYN_TEXT_LEFT);
            if (m_letter2) font->DrawText(dest, cx + half, cy - f / 3, second, RYN_TEXT_RIGHT);
        }
    }
    // A town's seal over it.
    if (m_townSeal != 255 && m_townSeal < MAX_TOWNS) {
        uint32_t texture = 0;
        TextureRect piece{0, 0, 0, 0};
        // The town's letter number is added to the base to give the texture ID. The index check
        // above keeps the read inside townLetters.
        if (g_TextureList.GetPiece(m_townWaxBase + g_World.townLetters[m_townSeal], 0, &texture, &piece)) {
            ryn_SetConstantColor(kOpaque);
            const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(texture));
            // Drawn at the wax seal's place and size, so it covers the initials when both are set.
            ryn_DrawBitmapRect(piece.x, piece.y, sealX, sealY, m_waxRect.width, m_waxRect.height);
            ryn_SetRenderSource(previousSource);
        }
    }
    ryn_SetConstantColor(previousColour);
}
