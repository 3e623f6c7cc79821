// The choice list's widgets, layout, input and drawing: the scrolled rows beside the
// navigation map, the close and sort buttons, and for saved routes the name field with
// "Load", "Save" and "Delete" and the confirmation asked through the embedded text parchment.
#include <algorithm>
#include <cstdio>
#include <string>

#include "2DLib/RenderWindow.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextBlock.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "gamescreen/ChoiceListParchment.h"
#include "gamescreen/ParchmentDrawing.h"
#include "gamescreen/TextEntryParchment.h"
#include "maps/NavMap.h"
#include "world/Goods.h"
#include "world/Merchant.h"
#include "world/World.h"

namespace {

// The ini files are opened by these paths relative to the working directory. Each template number
// selects one entry in them.
constexpr const char* kButtonFile = "./scripts/buttons.ini";
constexpr const char* kTextFile = "./scripts/parchment.ini";
constexpr int32_t kCloseTemplate = 5;
constexpr int32_t kSortTemplate = 4;
constexpr int32_t kRouteTemplate = 2;
constexpr int32_t kDepth = 110;
constexpr int32_t kHeadingFont = 3;
constexpr int32_t kEditFont = 1;
constexpr int32_t kEditChars = 16;
constexpr int32_t kEditPixels = 100;
constexpr int32_t kCloseRise = 47;
constexpr int32_t kRouteButtonsX = 20;
constexpr int32_t kRouteButtonGap = 2;
constexpr int32_t kSortGap = 5;
constexpr int32_t kHomeTownExtra = 20;
constexpr int32_t kIconGap = 4;

// The navigation map's rectangle, or the display while there is none.
RECT NavArea() {
    // A map without width or height counts as missing, so Layout gets a usable area before the map
    // has been sized. The display fallback is at least 1 by 1 for the same reason.
    if (g_pNavMap && g_pNavMap->GetWidth() > 0 && g_pNavMap->GetHeight() > 0) {
        const int32_t x = g_pNavMap->GetX(), y = g_pNavMap->GetY();
        return RECT{x, y, x + g_pNavMap->GetWidth(), y + g_pNavMap->GetHeight()};
    }
    return RECT{0, 0, std::max(GetDisplayWidth(), 1), std::max(GetDisplayHeight(), 1)};
}

// The qualified call runs CDrawable's own positioning and bypasses any override in the widget
// class.
void Place(CDrawable& d, int32_t x, int32_t y) {
    d.CDrawable::SetPosition(Point3{x, y, kDepth});
}

// Adds or removes the widget only when its membership has to change, so Layout can run repeatedly
// without adding a child twice. Hiding also disables, but showing does not enable, so callers must
// do that themselves. With no screen, only the visibility changes.
void ShowOn(CScreen* screen, CDrawable& d, bool shown) {
    d.SetVisible(shown);
    if (!shown) d.Enable(false);
    if (!screen) return;
    if (shown && screen->FindChild(&d) < 0) screen->AddChild(&d);
    if (!shown && screen->FindChild(&d) >= 0) screen->RemoveChild(&d);
}

} // namespace

int32_t ChoiceOfferUnitIcon(uint8_t unitKind) {
    return unitKind == UNIT_LOAD ? kLoadSymbolTexture : kBarrelSymbolTexture;
}

// The other methods test m_widgetsLoaded before they use the widgets, so the flag is set last.
// Without it the list can still be laid out and drawn, but Update handles no buttons.
void CChoiceListParchment::LoadWidgets() {
    m_closeButton.Load(kButtonFile, kCloseTemplate);
    m_sortButton.Load(kButtonFile, kSortTemplate);
    m_loadButton.Load(kButtonFile, kRouteTemplate);
    m_loadButton.SetText("Load");
    m_saveButton.Load(kButtonFile, kRouteTemplate);
    m_saveButton.SetText("Save");
    m_deleteButton.Load(kButtonFile, kRouteTemplate);
    m_deleteButton.SetText("Delete");
    m_edit.Load(kButtonFile, 0);
    m_edit.SetTextColor(0xFF000000u);
    m_edit.SetFont(kEditFont);
    // The width limit is measured in the same font the field draws with. Text is bounded both by
    // characters (16) and by pixels (100).
    m_edit.widthFont = kEditFont;
    m_edit.maxLength = kEditChars;
    m_edit.maxWidth = kEditPixels;
    m_edit.widthLimit = true;
    m_edit.SetAllowedChars(kSaveNameChars);
    m_confirm.Load(kTextFile, 0);
    m_widgetsLoaded = true;
}

void CChoiceListParchment::RemoveWidgets() {
    m_list.GetScrollbar().RemoveFromScreen();
    m_edit.KillFocus();
    // Widgets may sit on the screen they were added to or on the one active now, so both are
    // searched. If both are the same screen, the FindChild test makes the second pass harmless.
    for (CScreen* screen : {m_screen, g_ScreenList.GetActiveScreen()}) {
        if (!screen) continue;
        for (CDrawable* d : {static_cast<CDrawable*>(&m_closeButton), static_cast<CDrawable*>(&m_sortButton),
                             static_cast<CDrawable*>(&m_loadButton), static_cast<CDrawable*>(&m_saveButton),
                             static_cast<CDrawable*>(&m_deleteButton), static_cast<CDrawable*>(&m_edit)})
            if (screen->FindChild(d) >= 0) screen->RemoveChild(d);
    }
    for (CDrawable* d : {static_cast<CDrawable*>(&m_closeButton), static_cast<CDrawable*>(&m_sortButton),
                         static_cast<CDrawable*>(&m_loadButton), static_cast<CDrawable*>(&m_saveButton),
                         static_cast<CDrawable*>(&m_deleteButton), static_cast<CDrawable*>(&m_edit)})
        d->SetVisible(false);
}

int32_t CChoiceListParchment::ScrollRows() const {
    // Kind 3 scrolls over every row, spacers included, even past the twenty it shows at most.
    if (kind != CHOICE_OFFER) return GetRowCount();
    // Each group after the first filled one costs one extra row for its spacer, and empty groups
    // cost nothing. With 2 gold entries, no goods and 3 ships this gives 2 + (3 + 1) = 6.
    const size_t groups[3] = {entries.size(), offerGoods.size(), offerShips.size()};
    int32_t rows = 0;
    bool earlier = false;
    for (size_t n : groups) {
        if (n == 0) continue;
        rows += static_cast<int32_t>(n) + (earlier ? 1 : 0);
        earlier = true;
    }
    return rows;
}

// The width is that of the widest of heading, sort button and row texts. Traders with a valid home
// town get 20 pixels more. The size test on entries keeps rows beyond the entries, such as a
// "none" row, from indexing past the vector.
int32_t CChoiceListParchment::ListWidth() {
    int32_t width = ParchmentTextWidth(kHeadingFont, GetHeading());
    if (m_widgetsLoaded) width = std::max(width, m_sortButton.GetWidth() + kSortGap);
    const int32_t rows = GetRowCount();
    for (int32_t r = 0; r < rows; ++r) {
        int32_t w = ParchmentTextWidth(m_fontId, GetRowText(r).c_str());
        if (kind == CHOICE_TRADER && static_cast<size_t>(r) < entries.size() &&
            entries[static_cast<size_t>(r)] < g_World.merchantCount &&
            g_World.GetMerchant(entries[static_cast<size_t>(r)])->homeTown < g_World.townCount)
            w += kHomeTownExtra;
        width = std::max(width, w);
    }
    return width;
}

// Computes everything from the current request: size in whole tiles, position, row rectangle,
// scroll range and controls. The tile size must be positive because it divides below; otherwise
// the layout is left as it was.
void CChoiceListParchment::Layout() {
    const int32_t T = g_DialogStyle.tileSize;
    m_tile = T;
    if (T <= 0) return;
    m_rowHeight = std::max(ParchmentFontHeight(m_fontId) + 1, 1);
    m_topBand = ParchmentFontHeight(kHeadingFont) * 3 / 2 + T;
    const int32_t rows = GetRowCount();
    // The division always adds a tile, so the text never fills the column exactly. With a tile of
    // 32, a width of 100 gives 128 and a width of 128 gives 160.
    m_listWidth = (ListWidth() / T + 1) * T;
    const int32_t width = m_listWidth + 2 * T;
    // Three more tiles than the content fills leave room for the rim and the controls. With tile
    // 32, a top band of 50 and 10 rows of 15, 200 / 32 + 3 gives 9 tiles, or 288 pixels.
    int32_t height = T * ((m_topBand + m_rowHeight * rows) / T + 3);
    m_rowsShown = rows;
    const RECT nav = NavArea();
    const int32_t navHeight = nav.bottom - nav.top;
    if (height > navHeight) {
        // Too tall for the map area: the height shrinks to whole tiles and the rows that no longer
        // fit are scrolled. Continuing that example with an area of 200, 6 tiles remain and (32 *
        // 4 - 50) / 15 leaves 5 rows. At least 3 tiles and one row are kept.
        const int32_t tiles = std::max(navHeight / T, 3);
        height = tiles * T;
        m_rowsShown = std::max((T * (tiles - 2) - m_topBand) / m_rowHeight, 1);
    }
    BuildTileMap(width, height, kDialogStyleBordered);
    // Three quarters over the map's right edge, but never off the display.
    const int32_t drawableWidth = width + 2 * SidePieceWidth();
    // The upper bound is held at 0 or more because std::clamp needs its limits in order, even when
    // the parchment is wider than the display.
    const int32_t x = std::clamp(static_cast<int32_t>(nav.right - width * 3 / 4), 0,
                                 std::max(GetDisplayWidth() - drawableWidth, 0));
    const int32_t y = nav.top + (navHeight - height) / 2;
    // The parchment takes a depth one below that of its widgets, which Place puts at kDepth.
    CDrawable::SetPosition(Point3{x, y, kDepth - 1});
    CDrawable::SetSize(Point3{width + 2 * SidePieceWidth(), height, 0});

    // The rows and their scroll bar.
    const int32_t left = x + T;
    const int32_t top = y + m_topBand;
    m_rowsRect = RECT{left, top, x + width - T, top + m_rowsShown * m_rowHeight};
    CQ9Scrollbar& bar = m_list.GetScrollbar();
    // The bar's rectangle reaches half a thumb past the rows' right edge, while m_rowsRect, used
    // for hit tests, stops at the text column.
    const RECT barRect{left, top, x + width - T + bar.GetThumbSize() / 2, m_rowsRect.bottom};
    const int32_t total = ScrollRows();
    m_list.Reset();
    // The bar works in pixels with one row as its step, while the list counts rows. Both must come
    // from the same total.
    bar.Setup(barRect, total * m_rowHeight, m_rowHeight, m_screen);
    m_list.SetRowCount(total);
    bar.SetVisible(total > m_rowsShown);
    if (!m_widgetsLoaded) return;

    // The bottom row of controls.
    const int32_t buttonY = y + height - kCloseRise;
    const int32_t closeX = x + width - T - m_closeButton.GetWidth();
    Place(m_closeButton, closeX, buttonY);
    ShowOn(m_screen, m_closeButton, true);
    m_closeButton.Enable(true);
    const bool route = kind == CHOICE_ROUTE;
    // The three buttons are placed for every kind but shown only for routes. Each starts 2 pixels
    // after the one before, so their widths may differ.
    int32_t bx = x + kRouteButtonsX;
    for (CQuorlenButton* b : {&m_loadButton, &m_saveButton, &m_deleteButton}) {
        Place(*b, bx, buttonY);
        bx += b->GetWidth() + kRouteButtonGap;
        ShowOn(m_screen, *b, route);
    }
    // The name field spans from the first route button's left edge to the close button's right
    // edge, just above the button row.
    if (route) {
        m_edit.SetSize(
            Point3{closeX + m_closeButton.GetWidth() - (x + kRouteButtonsX), m_edit.GetHeight(), 0});
        Place(m_edit, x + kRouteButtonsX, buttonY - m_edit.GetHeight() - kRouteButtonGap);
        m_edit.Enable(true);
    }
    ShowOn(m_screen, m_edit, route);
    const bool sort = IsSortShown();
    Place(m_sortButton, left, buttonY);
    m_sortButton.SetText(GetSortCaption());
    ShowOn(m_screen, m_sortButton, sort);
    if (sort) m_sortButton.Enable(true);
    // Runs last because ShowOn leaves shown buttons' enabling alone. It does nothing until m_open
    // is set, so a layout made before that relies on Update to set the states.
    EnableRouteButtons();
}

// While a question is pending, the name field and the close button are locked along with the three
// actions, so the name asked about cannot change before the answer.
void CChoiceListParchment::EnableRouteButtons() {
    if (!m_widgetsLoaded || kind != CHOICE_ROUTE || !m_open) return;
    m_loadButton.Enable(IsLoadEnabled());
    m_saveButton.Enable(IsSaveEnabled());
    m_deleteButton.Enable(IsDeleteEnabled());
    m_edit.Enable(!m_confirmPending);
    m_closeButton.Enable(!m_confirmPending);
}

void CChoiceListParchment::Ask(const char* question) {
    EnableRouteButtons();
    // The request holds only a pointer to the captions, so the array is static and outlives this
    // call. "Yes" must stay first, since Update takes the first button as consent.
    static const char* const kAnswers[2] = {"Yes", "No"};
    ParchmentTextRequest request;
    request.text = question;
    request.style = kDialogStylePlain;
    request.buttonCount = 2;
    request.captions = kAnswers;
    request.closable = 1;
    m_confirm.ShowText(request);
}

int32_t CChoiceListParchment::RowAt(POINT pt) const {
    if (!m_open || pt.x < m_rowsRect.left || pt.x >= m_rowsRect.right || pt.y < m_rowsRect.top ||
        pt.y >= m_rowsRect.bottom)
        return -1;
    // The remainder is the part of the first row already scrolled out, and Draw shifts the rows up
    // by it too. With the rectangle's top at 100, rows of 15, first row 4 and remainder 5, a point
    // at 112 gives 4 + (12 + 5) / 15 = 5.
    return m_list.GetFirstRow() + (pt.y - m_rowsRect.top + m_list.GetRemainder()) / m_rowHeight;
}

// Every event moves the hover, but a redraw is requested only when the row changes.
void CChoiceListParchment::OnMouseEvent(POINT pt, int32_t code) {
    if (!m_open || m_confirmPending) return;
    const int32_t row = RowAt(pt);
    if (row != m_hoverRow) {
        m_hoverRow = row;
        Invalidate();
    }
    // A release over the rows chooses; outside them it does nothing.
    if (code != kMouseLeftUp || row < 0) return;
    ClickRow(row);
}

// Handles one concern per pass, in a fixed order: scrolling, a pending question, closing, sorting
// and then the route controls. An earlier case that returns leaves the later ones untouched until
// the next call.
void CChoiceListParchment::Update() {
    if (!m_open) return;
    if (m_list.Update()) {
        // After scrolling, another row lies under the pointer, so the old hover is dropped until
        // the next mouse event.
        m_hoverRow = -1;
        Invalidate();
        return;
    }
    if (m_confirmPending) {
        // The question ends with "Yes" (its first button), "No" or its close button.
        if (!m_confirm.IsShowing()) AnswerConfirmation(m_confirm.GetResult() == kParchmentFirstButton);
        return;
    }
    if (!m_widgetsLoaded) return;
    if (m_closeButton.WasClicked()) {
        Close();
        return;
    }
    if (IsSortShown()) {
        if (m_sortButton.WasClicked()) {
            ClickSort();
            m_sortButton.SetText(GetSortCaption());
            Invalidate();
        }
        if (m_sortButton.GetState() == kStatePressed) m_hoverRow = -1;
    }
    if (kind != CHOICE_ROUTE) return;
    // The field is polled, and SetEditText runs only when its text differs from the stored one.
    // This comes before the buttons are read, so a click is judged against the name now in the
    // field.
    const std::string typed = static_cast<const char*>(m_edit.GetText());
    if (typed != m_editText) SetEditText(typed);
    EnableRouteButtons();
    if (m_loadButton.WasClicked()) {
        ClickLoad();
    } else if (m_deleteButton.WasClicked()) {
        ClickDelete();
        EnableRouteButtons();
    } else if (m_saveButton.WasClicked()) {
        ClickSave();
        EnableRouteButtons();
    }
}

void CChoiceListParchment::Draw(int32_t dest, int32_t ox, int32_t oy, int32_t) {
    if (!m_open || !HasTileMap() || !IsVisible()) return;
    const int32_t px = ox + m_pos.x;
    const int32_t py = oy + m_pos.y;
    DrawBackground(Point3{px, py, 0});
    const int32_t T = m_tile;
    DrawParchmentText(dest, kHeadingFont, px + T + m_listWidth / 2 + 1, py + T + 1, GetHeading(), 0xFF000000u,
                      kAlignCentre);

    const int32_t rows = GetRowCount();
    // Drawing starts at the first scrolled row and stops where a line of text would cross the
    // bottom edge, so a row cut off below is left out.
    const int32_t first = std::max(m_list.GetFirstRow(), 0);
    const int32_t top = oy + m_rowsRect.top - m_list.GetRemainder();
    const int32_t left = ox + m_rowsRect.left;
    const int32_t fontHeight = ParchmentFontHeight(m_fontId);
    const uint16_t local = g_Session.localMerchantIndex;
    for (int32_t r = first; r < rows; ++r) {
        const int32_t y = top + (r - first) * m_rowHeight;
        if (y + m_rowHeight <= oy + m_rowsRect.top) continue;
        if (y + fontHeight > oy + m_rowsRect.bottom) break;
        uint32_t colour = 0xFF000000u;
        if (kind == CHOICE_TRADER && static_cast<size_t>(r) < entries.size() &&
            entries[static_cast<size_t>(r)] == local)
            colour = CHOICE_LOCAL_COLOUR;
        // Hover is tested last and therefore overrides the local trader's colour.
        if (r == m_hoverRow) colour = CHOICE_HOVER_COLOUR;
        if (kind != CHOICE_OFFER) {
            DrawParchmentText(dest, m_fontId, left, y, GetRowText(r).c_str(), colour, kAlignLeft);
            continue;
        }
        int32_t group = -1;
        // Entry numbers run on across the groups, so the gold count is subtracted to index the
        // goods: with 2 gold entries, entry 3 is offerGoods[1]. A spacer has group -1 and draws
        // nothing.
        const int32_t entry = OfferRow(r, group);
        if (group < 0) continue;
        if (group != 1) {
            DrawParchmentText(dest, m_fontId, left, y, GetRowText(r).c_str(), colour, kAlignLeft);
            continue;
        }
        // A good: its name, the amount and the unit the amount counts in.
        const ChoiceOfferGood& g = offerGoods[static_cast<size_t>(entry) - entries.size()];
        const std::string name = g.good < kGoodCount && g_goods[g.good].name ? g_goods[g.good].name : "";
        char amount[16];
        std::snprintf(amount, sizeof amount, "%i", g.amount);
        DrawParchmentText(dest, m_fontId, left, y, name.c_str(), colour, kAlignLeft);
        // The amount and the symbol follow the measured text with gaps of 4 pixels, so they do not
        // line up in columns from row to row.
        const int32_t ax = left + ParchmentTextWidth(m_fontId, name.c_str()) + kIconGap;
        DrawParchmentText(dest, m_fontId, ax, y, amount, colour, kAlignLeft);
        DrawTexturePiece(ChoiceOfferUnitIcon(g.unitKind), 0,
                         ax + ParchmentTextWidth(m_fontId, amount) + kIconGap, y);
    }
}
