// Drawing of the ship side menu: the header of a ship or convoy, its picture, and the pages.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "app/Application.h"
#include "commands/Session.h"
#include "commands/handlers/ConvoyCommands.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetManager.h"
#include "gamescreen/ParchmentDrawing.h"
#include "sidemenus/ShipDisplay.h"
#include "sidemenus/SideMenu_Ship.h"
#include "world/Goods.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Shipyard.h"
#include "world/World.h"

namespace {

constexpr int32_t kMargin = 8;
// Colours are 0xAARRGGBB with the top byte as opacity. The tinted icons further down rely on that
// byte: 0x80 in kHoveredIconColour is about half, 0x64 in kFlagColour is 100 of 255, about 39
// percent.
constexpr uint32_t kInk = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kHover = 0xFF0020CCu;
constexpr uint32_t kPressed = 0xFF003C8Cu;
// Reload counters are shown in twenty steps over the deck picture's width.
constexpr int32_t kReloadSteps = 20;
// Height and gap together take 6 pixels above and below the deck picture. They must stay within
// the 16 pixels that InvalidateDeckArea adds on both sides, or parts of a shrinking bar would stay
// on the screen.
constexpr int32_t kReloadBarHeight = 4;
constexpr int32_t kReloadBarGap = 2;
constexpr uint32_t kReloadColour = 0xFFB03A2Eu;
// The shot icon under the mouse shows at half strength, a pirate's flag faintly.
constexpr uint32_t kHoveredIconColour = 0x80FFFFFFu;
constexpr uint32_t kFlagColour = 0x64FFFFFFu;
// The chosen shot kind, ordered and not yet taken up, is framed in the pressed colour.
constexpr int32_t kChosenFrame = 2;
constexpr int32_t kFont = kParchmentBodyFont;
constexpr int32_t kHeadFont = 1;

// Gate for all the picture drawing here: an index outside the table (such as the -1 of
// StatusTexture) or a texture without a positive handle gives false. Callers then draw nothing or
// count the size as 0.
bool Piece(int32_t tex, int32_t frame, uint32_t& texture, TextureRect& rect) {
    if (tex < 0 || tex >= SHIPTEX_COUNT || g_ShipMenuTextures[tex] <= 0) return false;
    return g_TextureList.GetPiece(g_ShipMenuTextures[tex], frame, &texture, &rect);
}

// Gives 0 for a missing piece, so layouts built on it shrink instead of failing. Code that divides
// by the result or steps along with it needs its own lower bound, as SailCell and DrawWeaponSlots
// have.
int32_t PieceWidth(int32_t tex, int32_t frame = 0) {
    uint32_t t = 0;
    TextureRect r{0, 0, 0, 0};
    return Piece(tex, frame, t, r) ? r.width : 0;
}

int32_t PieceHeight(int32_t tex, int32_t frame = 0) {
    uint32_t t = 0;
    TextureRect r{0, 0, 0, 0};
    return Piece(tex, frame, t, r) ? r.height : 0;
}

// Draws a piece with its top-left at (x, y) tinted by `colour`; returns its width. `from` and
// `width` draw a column range of it alone.
int32_t DrawPiece(int32_t tex, int32_t frame, int32_t x, int32_t y, uint32_t colour = 0xFFFFFFFFu,
                  int32_t width = -1, int32_t from = 0) {
    uint32_t texture = 0;
    TextureRect r{0, 0, 0, 0};
    if (!Piece(tex, frame, texture, r)) return 0;
    // The column range is cut to the piece: with a piece 100 wide, from 90 and width 20 draw 10
    // columns. A negative width stands for everything right of `from`.
    from = std::clamp(from, 0, r.width);
    const int32_t w = width >= 0 ? std::min(width, r.width - from) : r.width - from;
    // Colour and render source are state shared with the rest of the drawing. The setters hand
    // back the old values, which are put back afterwards so that a tint doesn't spill onto
    // whatever is drawn next.
    const uint32_t previousColour = ryn_SetConstantColor(colour);
    const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(texture));
    ryn_DrawBitmapRect(r.x + from, r.y, x, y, w, r.height);
    ryn_SetRenderSource(previousSource);
    ryn_SetConstantColor(previousColour);
    // The full width of the piece comes back even when just a column range was drawn. A caller
    // that advances by the result must allow for that.
    return r.width;
}

// Draws a piece scaled into the box, keeping its proportions, centred.
void DrawPieceFitted(int32_t tex, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx = 0,
                     int32_t dy = 0) {
    uint32_t texture = 0;
    TextureRect r{0, 0, 0, 0};
    if (!Piece(tex, 0, texture, r) || r.width <= 0 || r.height <= 0 || w <= 0 || h <= 0) return;
    // Tries the full box width first and falls back to the full height when that is too tall. A
    // 200x100 piece in a 300x120 box would be 150 high, so it becomes 240x120 and starts 30 pixels
    // from the left.
    int32_t dw = w, dh = r.height * w / r.width;
    if (dh > h) {
        dh = h;
        dw = r.width * h / r.height;
    }
    const uint32_t previousColour = ryn_SetConstantColor(0xFFFFFFFFu);
    const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(texture));
    // The offset is added after centring and nothing clips here, so a large dx or dy would push
    // the picture out of its box. WobbleBox works out how much room there is.
    ryn_StretchBitmapRect(r.x, r.y, r.width, r.height, x + (w - dw) / 2 + dx, y + (h - dh) / 2 + dy, dw, dh);
    ryn_SetRenderSource(previousSource);
    ryn_SetConstantColor(previousColour);
}

// Zero and negative sizes draw nothing, so the load bar can pass its computed lengths without
// testing them first.
void Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    if (w <= 0 || h <= 0) return;
    const uint32_t previous = ryn_SetConstantColor(colour);
    ryn_FillSolidRect(x, y, w, h);
    ryn_SetConstantColor(previous);
}

// The target of the drawing under way.
int32_t s_dest = 0;

// The first argument is ignored; the target is s_dest, which Draw sets before it calls a page. The
// returned width lets callers set the next item on the line with `cx +=`.
int32_t Text(int32_t, int32_t x, int32_t y, const char* text, uint32_t colour = kInk, int32_t font = kFont) {
    DrawParchmentText(s_dest, font, x, y, text, colour);
    return ParchmentTextWidth(font, text);
}

// The format must take exactly one unsigned value, since nothing else is passed. Longer results
// are cut at 31 characters.
std::string Format(const char* format, uint32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The way from an index to a ship pointer in this file. A ship that is no longer live gives
// nullptr, and the drawing methods test for it before they read a field.
const CShip* ShipAt(uint16_t index) {
    return IsLiveShip(index) ? g_FleetManager.GetShip(index) : nullptr;
}

// The name field has a fixed size and may be filled to its last byte without a terminator, so the
// length is bounded by SHIP_NAME_SIZE instead of being left to a plain C string copy.
std::string NameOf(const CShip& s) {
    return std::string(s.name, strnlen(s.name, SHIP_NAME_SIZE));
}

int32_t StatusTexture(ShipStatusIcon icon) {
    switch (icon) {
    case STATUS_ICON_ANCHOR:
        return SHIPTEX_ANCHOR;
    case STATUS_ICON_SAILING:
        return SHIPTEX_SAILING;
    case STATUS_ICON_REPAIR:
        return SHIPTEX_REPAIR;
    case STATUS_ICON_REPAIR_WAIT:
        return SHIPTEX_REPAIR_WAIT;
    case STATUS_ICON_LAID_UP:
        return SHIPTEX_LAID_UP;
    case STATUS_ICON_AUCTION:
        return SHIPTEX_AUCTION;
    case STATUS_ICON_OFFERED:
        return SHIPTEX_OFFERED;
    case STATUS_ICON_SUNK:
        return SHIPTEX_SUNK;
    case STATUS_ICON_BUILD:
        return SHIPTEX_BUILD;
    case STATUS_ICON_UPGRADE:
        return SHIPTEX_UPGRADE;
    // An icon without a picture gives -1. DrawHeader then leaves the icon out and starts the
    // status text at the left text column.
    default:
        return -1;
    }
}

int32_t MarkerTexture(ShipMarkerKind kind) {
    switch (kind) {
    case MARKER_AUTO_TRADE:
        return SHIPTEX_AUTO_TRADE;
    case MARKER_CONVOY_LEADER:
        return SHIPTEX_CONVOY_LEADER;
    case MARKER_CONVOY_MEMBER:
        return SHIPTEX_CONVOY_MEMBER;
    // Kinds without a case of their own show the pirate marker, so a new marker kind needs a case
    // here to look different.
    default:
        return SHIPTEX_PIRATE_MARKER;
    }
}

} // namespace

// Returns the sum of the marker widths plus 2 pixels after each, the last one included. DrawHeader
// adds up the same sum beforehand to see whether the markers fit, so the spacing has to be changed
// in both places.
int32_t DrawShipMarkers(int32_t x, int32_t y, uint16_t ship) {
    int32_t width = 0;
    for (const ShipMarker& m : GetShipMarkers(ship)) {
        const int32_t w = DrawPiece(MarkerTexture(m.kind), 0, x + width, y, m.colour);
        width += w + 2;
    }
    return width;
}

int32_t DrawRatingIcons(int32_t x, int32_t y, int32_t value, bool measureOnly, bool leftAligned) {
    const int32_t bigWidth = PieceWidth(SHIPTEX_RATING_BIG);
    const RatingIcons r = GetRatingIcons(value);
    // Measuring gives the width of the icons themselves, counted in big ones. Drawing gives the
    // width of the whole field of five big icons instead, or 0 when there is nothing to show.
    if (measureOnly) return r.count * bigWidth;
    if (r.count == 0) return 0;
    // Unless left aligned, the icons are centred in a field five big icons wide. With big icons of
    // 16 pixels and a count of 3 the row starts at x + (80 - 48) / 2, which is x + 16.
    const int32_t start = leftAligned ? x : x + (5 * bigWidth - r.count * bigWidth) / 2;
    const int32_t bigHeight = PieceHeight(SHIPTEX_RATING_BIG);
    const int32_t smallWidth = PieceWidth(SHIPTEX_RATING_SMALL);
    const int32_t smallY = y + (bigHeight - PieceHeight(SHIPTEX_RATING_SMALL)) / 2;
    int32_t cx = start;
    for (int32_t i = 0; i < r.big; ++i, cx += bigWidth)
        DrawPiece(SHIPTEX_RATING_BIG, 0, cx, y);
    for (int32_t i = 0; i < r.small; ++i, cx += smallWidth)
        DrawPiece(SHIPTEX_RATING_SMALL, 0, cx, smallY);
    // The half step is the left half of a small icon, cut out through DrawPiece's width argument.
    // It comes after the whole small ones, where the loop left cx.
    if (r.half) DrawPiece(SHIPTEX_RATING_SMALL, 0, cx, smallY, 0xFFFFFFFFu, smallWidth / 2);
    return 5 * bigWidth;
}

int32_t DrawShipMenuIcon(int32_t texture, int32_t x, int32_t y) {
    return DrawPiece(texture, 0, x, y);
}

int32_t ShipMenuIconWidth(int32_t texture) {
    return PieceWidth(texture);
}

int32_t DrawGoodsValueIcons(int32_t x, int32_t y, int32_t value) {
    const int32_t n = GoodsValueIconCount(value);
    const int32_t w = PieceWidth(SHIPTEX_GOODS_VALUE);
    // Neighbouring icons overlap by a third. With w = 18 the step is 12, so three icons cover 2 *
    // 12 + 18 = 42 pixels, which is also what is returned.
    for (int32_t i = 0; i < n; ++i)
        DrawPiece(SHIPTEX_GOODS_VALUE, 0, x + i * (w * 2 / 3), y);
    return n > 0 ? (n - 1) * (w * 2 / 3) + w : 0;
}

int32_t DrawWeaponSlots(int32_t x, int32_t y, const CShip& ship, int32_t topLine, int32_t bottomLine) {
    const int32_t deckWidth = PieceWidth(SHIPTEX_DECK, 5);
    DrawPiece(SHIPTEX_DECK, 5, x, y);
    // Twelve gun columns share the deck less 66 pixels, with 2 pixels between them. A deck 210
    // wide gives columns of 12, so they start at x + 13, x + 27 and so on to x + 167. The lower
    // bound of 1 keeps the step positive when the deck picture is missing.
    const int32_t column = std::max((deckWidth - 66) / 12, 1);
    for (int32_t c = 0; c < 12; ++c) {
        const int32_t cx = x + 13 + c * (column + 2);
        // The two tables translate a column on the screen into the ship's own slot number, so
        // slots needn't be stored in the order they are drawn. A negative picture number leaves
        // the place empty.
        const int32_t top = WeaponSlotPicture(ship.weaponSlots[kDeckTopSlots[c]], true);
        const int32_t bottom = WeaponSlotPicture(ship.weaponSlots[kDeckBottomSlots[c]], false);
        if (top >= 0) DrawPiece(SHIPTEX_DECK, top, cx, y + topLine);
        if (bottom >= 0) DrawPiece(SHIPTEX_DECK, bottom, cx, y + bottomLine);
    }
    return column + 2;
}

// The icons form one strip in a single piece, and a cell is an equal share of its width. If the
// piece is missing or too narrow the cell is 24, so that it stays usable as a divisor and as a
// step.
int32_t CSideMenu_Ship::SailCell() const {
    const int32_t w = PieceWidth(SHIPTEX_DECK, 1) / kSailIcons;
    return w > 0 ? w : 24;
}

RECT CSideMenu_Ship::GetIconArea() const {
    // The row of icons with the frames over the ordered and the hovered one.
    const int32_t w = std::max({PieceWidth(SHIPTEX_DECK, 1), kSailIcons * SailCell(),
                                (kSailIcons - 1) * SailCell() + PieceWidth(SHIPTEX_DECK, 3)});
    // SailCell is among the heights so that the area keeps some height even if both pieces are
    // missing. The width takes it in for the same reason, and its last term leaves room for a
    // frame wider than one cell at the last icon.
    const int32_t h = std::max({PieceHeight(SHIPTEX_DECK, 1), PieceHeight(SHIPTEX_DECK, 3), SailCell()});
    return RECT{m_sailIconsX, m_sailIconsY, m_sailIconsX + w, m_sailIconsY + h};
}

void CSideMenu_Ship::InvalidateDeckArea() {
    // With the menu closed or another page showing, the deck isn't on the screen and redrawing its
    // place would be wasted work.
    if (m_menuState == kMenuClosed || m_page != SHIPPAGE_DECK) return;
    // The deck picture where DrawDeckPage puts it, with room for the reload bars.
    const int32_t deckWidth = PieceWidth(SHIPTEX_DECK, 5);
    // The same rule as in DrawDeckPage: the laid out position if there is one, otherwise centred.
    // The two must agree, or the redrawn area would miss part of the deck.
    const int32_t x = m_deckX >= 0 ? m_deckX : m_pos.x + std::max((m_size.x - deckWidth) / 2, 0);
    g_ScreenList.InvalidateRect(
        RECT{x, m_deckY - 16, x + deckWidth, m_deckY + PieceHeight(SHIPTEX_DECK, 5) + 16});
}

// Both DrawHeader and GetShipPictureArea place the picture by this height, which keeps the
// computed area on top of the drawn picture. The tallest of the two fonts and a row decides.
int32_t CSideMenu_Ship::NameLineHeight() const {
    return std::max({ParchmentFontHeight(kHeadFont), ParchmentFontHeight(m_headFont), m_rowHeight}) + 2;
}

RECT CSideMenu_Ship::GetShipPictureArea() const {
    // The header's picture under the name line, less the frame's rim DrawShipPicture leaves.
    const int32_t left = m_pos.x + kMargin + 8, top = m_contentTop + NameLineHeight() + 4;
    // Left and right lose the margin and the 8 pixel rim, top and bottom a rim of 4. For a menu
    // 280 wide the area is 280 - 16 - 16 = 248. The same numbers stand in DrawHeader and
    // DrawShipPicture and have to change together.
    return RECT{left, top, left + m_size.x - 2 * kMargin - 16, top + m_pictureHeight - 8};
}

// Gives the largest offset for the rocking ship, from the room left over once the picture is
// fitted as DrawPieceFitted does it. An offset within plus or minus these values keeps the picture
// inside its area.
POINT CSideMenu_Ship::WobbleBox() const {
    const CShip* s = ShipAt(GetChosenShip());
    uint32_t texture = 0;
    TextureRect r{0, 0, 0, 0};
    const int32_t tex =
        s ? (IsValidMenuConvoy(s->convoy) ? SHIPTEX_SHIP_CONVOY0 : SHIPTEX_SHIP0) + (s->type & 3) : -1;
    // The area DrawShipPicture gives the ship, and the picture fitted into it.
    const RECT area = GetShipPictureArea();
    const int32_t W = area.right - area.left, H = area.bottom - area.top;
    // No ship, no picture or no room gives a limit of zero in both directions, so the ship has
    // nowhere to move.
    if (tex < 0 || !Piece(tex, 0, texture, r) || r.width <= 0 || r.height <= 0 || W <= 0 || H <= 0)
        return POINT{0, 0};
    int32_t w = W, h = r.height * W / r.width;
    if (h > H) {
        h = H;
        w = r.width * H / r.height;
    }
    // Centring leaves half of the spare room on either side; the limit is a quarter of it across
    // and about three eighths in height. With 248 - 200 = 48 spare pixels across that is 24 - 12 =
    // 12, and a direction the picture fills completely gets 0.
    return POINT{(W - w) / 2 - (W - w) / 4, (H - h) / 2 - (H - h) / 8};
}

// Paints in layers from back to front: the background, for a foreign ship also the ship and the
// flag, and the mask at the end. The order matters because later layers cover earlier ones.
void CSideMenu_Ship::DrawShipPicture(int32_t x, int32_t y, int32_t width, int32_t height) const {
    const CShip* s = ShipAt(GetChosenShip());
    if (!s) return;
    // The mask keeps the type within 0 to 3, since it is added to the first of four consecutive
    // texture numbers.
    const int32_t type = s->type & 3;
    const bool own = s->owner == g_Session.localMerchantIndex;
    if (own) {
        DrawPieceFitted(SHIPTEX_BACK0 + type, x, y, width, height);
    } else {
        const bool convoy = IsValidMenuConvoy(s->convoy);
        // A foreign ship rocks on the sea (UpdateWobble walks the offset).
        const int32_t dx = m_wobble.x, dy = m_wobble.y;
        DrawPieceFitted(SHIPTEX_BACK0 + type, x, y, width, height);
        DrawPieceFitted((convoy ? SHIPTEX_SHIP_CONVOY0 : SHIPTEX_SHIP0) + type, x + 8, y + 4, width - 16,
                        height - 8, dx, dy);
        // A pirate's flag flies faintly over the middle of the ship and rocks with it.
        if (IsPirateShip(*s))
            DrawPiece(SHIPTEX_PIRATE_FLAG, 0, x + 8 + (width - 16 - PieceWidth(SHIPTEX_PIRATE_FLAG)) / 2 + dx,
                      y + 4 + (height - 8 - PieceHeight(SHIPTEX_PIRATE_FLAG)) / 2 + dy, kFlagColour);
    }
    // Comes last so that it lies over the background and over a ship moved by the rocking.
    DrawPieceFitted(SHIPTEX_MASK, x, y, width, height);
}

// The header of the chosen ship (or the convoy): returns the y below it.
int32_t CSideMenu_Ship::DrawHeader(int32_t x, int32_t y, int32_t width) const {
    // In the group view the header follows the row under the mouse. The bounds test covers a row
    // number that lies beyond the list; the chosen ship is shown then.
    const uint16_t id =
        m_view == SHIPVIEW_GROUP && m_hoveredRow >= 0 && static_cast<size_t>(m_hoveredRow) < m_ships.size()
            ? m_ships[static_cast<size_t>(m_hoveredRow)]
            : GetChosenShip();
    const CShip* s = ShipAt(id);
    if (!s) return y;
    const bool convoy = m_view == SHIPVIEW_OWN_CONVOY || m_view == SHIPVIEW_FOREIGN_CONVOY;
    const bool own = s->owner == g_Session.localMerchantIndex;
    const bool see = own || CanSeeShip(id);
    const int32_t rh = m_rowHeight;
    int32_t cx = x + m_textX;
    // Name line: the ship's (or "Convoy" and the leader's) name, the type, the markers.
    std::string title = NameOf(*s);
    if (convoy) {
        const CConvoy* c = g_FleetManager.GetConvoy(s->convoy);
        const CShip* leader = c ? ShipAt(c->leader) : nullptr;
        // A mission convoy whose owner number lies past the merchants in the world gets the fixed
        // fleet name, in place of its leader's.
        const bool league = c && (c->kind & CONVOY_KIND_MISSION) && c->owner >= g_World.merchantCount;
        title = std::string("Convoy ") + (league ? "Hanseatic League Fleet" : leader ? NameOf(*leader) : "");
    }
    // In a battle the fire button takes the line's right end: the name gives way to it, then
    // the type and the markers.
    const int32_t right = m_fire.IsVisible() ? m_fire.GetX() - (m_pos.x - x) - 4 : x + width;
    // Drops characters from the end until the name fits. The test for an empty title ends the loop
    // even when there is no room at all.
    while (!title.empty() && cx + ParchmentTextWidth(m_headFont, title.c_str()) > right)
        title.pop_back();
    cx += Text(0, cx, y, title.c_str(), kInk, m_headFont) + 8;
    // A convoy shows no type, as its ships may differ. The range test comes before the lookup in
    // the name table, and a name that is too wide is left out whole instead of being shortened.
    const char* type = !convoy && s->type < SHIP_TYPE_COUNT ? g_ShipTypeNames[s->type] : nullptr;
    if (type && cx + ParchmentTextWidth(kHeadFont, type) <= right)
        cx += Text(0, cx, y + 2, type, 0xFF5A4632u, kHeadFont) + 6;
    // The markers are measured first because they are drawn all together or not at all.
    int32_t markers = 0;
    for (const ShipMarker& m : GetShipMarkers(id))
        markers += PieceWidth(MarkerTexture(m.kind)) + 2;
    if (cx + markers <= right) DrawShipMarkers(cx, y + 1, id);
    y += NameLineHeight();
    // The route page, and the crew page on a short menu, need the picture's room.
    if (ShowsPicture()) {
        DrawShipPicture(x + kMargin, y, width - 2 * kMargin, m_pictureHeight);
        y += m_pictureHeight + 4;
    }
    // For a ship out of sight the header ends here, before status, crew or load are read, so those
    // values don't reach the screen.
    if (!see) {
        Text(0, x + kMargin, y, "(no details known)", 0xFF404040u);
        return y + rh;
    }
    // Status line.
    const ShipStatus status = GetShipStatus(id);
    cx = x + m_textX;
    const int32_t statusTex = StatusTexture(status.icon);
    if (statusTex >= 0) cx += DrawPiece(statusTex, 0, cx, y) + 4;
    Text(0, cx, y + 1, status.text.c_str());
    y += rh + 2;
    // Ship line: speed, condition, crew and captain, weapons.
    cx = x + m_textX;
    cx += DrawPiece(SHIPTEX_SPEED, 0, cx, y) + 2;
    // Negative speeds are raised to 0 first, because the cast to unsigned would turn them into
    // huge numbers. A stored speed of 96 shows as 6.
    cx += Text(0, cx, y + 1, Format("%u", static_cast<uint32_t>(std::max(s->currentSpeed, 0) / 16)).c_str()) +
          m_symbolGap;
    // Speed and condition are those of the one ship even in a convoy view, whereas crew, strength
    // and load switch to the convoy's totals.
    const int32_t condition = GetShownShipCondition(*s);
    cx += DrawPiece(SHIPTEX_REPAIR, 0, cx, y) + 2;
    cx += Text(0, cx, y + 1, Format("%u%%", static_cast<uint32_t>(condition)).c_str(),
               condition <= 39 ? kRed : kInk) +
          m_symbolGap;
    cx += DrawPiece(SHIPTEX_CREW, 0, cx, y) + 2;
    const int32_t crew = convoy ? m_totals.crew : GetShownShipCrew(*s);
    cx += Text(0, cx, y + 1, Format("%u", static_cast<uint32_t>(crew)).c_str()) + 2;
    if (g_FleetManager.GetPerson(s->captain)) cx += DrawPiece(SHIPTEX_CAPTAIN, 0, cx, y) + 2;
    // The crew number and the captain's icon both end with a gap of 2, which is taken off again
    // here. The weapons thus follow at the same distance with or without a captain.
    cx += m_symbolGap - 2;
    cx += DrawPiece(SHIPTEX_WEAPONS, 0, cx, y) + 2;
    DrawRatingIcons(cx, y + 2, convoy ? m_totals.strength : GetShownShipStrength(*s), false, true);
    y += rh + 2;
    // Load line.
    cx = x + m_textX;
    if (own) {
        // The lower bound of 1 keeps the divisions for the bar from dividing by zero.
        const int32_t capacity = std::max(convoy ? m_totals.capacity : s->capacity, 1);
        // Equipment is rounded up to whole display units of 200: 450 becomes 600 and shows as 3.
        // The goods are what remains of the load once the exact equipment is taken off, never less
        // than 0.
        const int32_t equipment = convoy ? m_totals.equipment : (s->fixedLoad + 199) / 200 * 200;
        const int32_t load = convoy ? m_totals.load : std::max(s->load - s->fixedLoad, 0);
        cx += DrawPiece(SHIPTEX_LOAD, 0, cx, y) + 4;
        const int32_t A = std::max(PieceWidth(SHIPTEX_LOAD_BAR), 60);
        const int32_t barY = y + 3;
        DrawPiece(SHIPTEX_LOAD_BAR, 0, cx, barY);
        // Equipment fills the bar from the left and is capped at its length; the products are
        // taken in 64 bits so large loads can't overflow. With A = 120, capacity 40000 and
        // equipment 10000, M is 30.
        const int32_t M =
            std::min<int32_t>(static_cast<int32_t>(static_cast<int64_t>(equipment) * A / capacity), A);
        // Goods get at most what the equipment left. Continuing the numbers above, a load of 35000
        // would need 105 pixels but gets 120 - 30 = 90, and the capacity turns red because 45000
        // is more than 40000.
        const int32_t L =
            std::min<int32_t>(static_cast<int32_t>(static_cast<int64_t>(A) * load / capacity), A - M);
        const int32_t barH = std::max(PieceHeight(SHIPTEX_LOAD_BAR) - 4, 6);
        Fill(cx + 1, barY + 2, M, barH, m_equipmentColour);
        Fill(cx + 1 + M, barY + 2, L, barH, m_goodsColour);
        cx += A + 6;
        char text[64];
        std::snprintf(text, sizeof text, "%u", static_cast<uint32_t>(capacity / 200));
        cx += Text(0, cx, y + 1, text, capacity < equipment + load ? kRed : kInk) + 10;
        std::snprintf(text, sizeof text, "%u  %u", static_cast<uint32_t>(load / 200),
                      static_cast<uint32_t>(equipment / 200));
        Text(0, cx, y + 1, text);
    } else {
        cx += DrawPiece(SHIPTEX_STORE, 0, cx, y) + 2;
        const int32_t load = convoy ? m_totals.load : GetShownShipLoad(*s);
        cx += Text(0, cx, y + 1, Format("%u", static_cast<uint32_t>(load / 200)).c_str()) + 10;
        if (convoy) {
            cx += DrawPiece(SHIPTEX_SAILING, 0, cx, y) + 2;
            cx += Text(0, cx, y + 1, Format("%u", static_cast<uint32_t>(m_totals.ships)).c_str()) + 10;
        }
        Text(0, cx, y + 1, ForeignOwnerLine(GetChosenShip()).c_str());
    }
    // Draw ignores this value and puts the pages at m_listTop. Whoever changes the height of the
    // header must see that the layout's m_listTop still clears it.
    return y + rh + 4;
}

void CSideMenu_Ship::DrawGoodsList(int32_t x, int32_t y, int32_t width, int32_t bottom) const {
    const CShip* s = ShipAt(GetChosenShip());
    if (!s) return;
    const std::vector<GoodsRow> goods = ShownGoods();
    const int32_t rh = GoodsPitch();
    // The bar, while the hold has more rows than fit, stands at the right.
    width -= m_goodsBarWidth;
    int32_t rows = 0;
    // The first row is raised to 0 before the cast, as a negative one would become a huge index.
    // Rows are drawn only if they fit completely above `bottom`.
    for (size_t i = static_cast<size_t>(std::max(m_firstGoodsRow, 0)); i < goods.size() && y + rh <= bottom;
         ++i) {
        const int32_t g = goods[i].good;
        char text[32];
        // Negative goods numbers mark the rows for travellers and packets. They must be dealt with
        // before g_goods and avgPrice are indexed by g.
        if (g < 0) {
            const uint32_t n = static_cast<uint32_t>(goods[i].amount);
            std::snprintf(text, sizeof text, "%u", n);
            DrawParchmentText(s_dest, kFont, x + kMargin + 20 + 34, y + 1, text, kInk, RYN_TEXT_RIGHT);
            const char* word =
                g == kTravellersRow ? (n == 1 ? "Traveller" : "Travellers") : (n == 1 ? "Packet" : "Packets");
            Text(0, x + kMargin + 60, y + 1, word);
            y += rh;
            ++rows;
            continue;
        }
        const int32_t unit = ShipGoodUnit(static_cast<uint32_t>(g));
        const bool loads = g_goods[g].unitKind == UNIT_LOAD;
        DrawPiece(loads ? SHIPTEX_LOADS : SHIPTEX_BARREL, 0, x + kMargin, y);
        // Amounts are turned into whole trading units and the rest is dropped: 4500 with a unit of
        // 2000 shows 2. The lower bound of 1 guards the division against a unit of 0.
        std::snprintf(text, sizeof text, "%u", static_cast<uint32_t>(goods[i].amount / std::max(unit, 1)));
        DrawParchmentText(s_dest, kFont, x + kMargin + 20 + 34, y + 1, text, kInk, RYN_TEXT_RIGHT);
        Text(0, x + kMargin + 60, y + 1, g_goods[g].name);
        if (m_view == SHIPVIEW_OWN_SHIP && s->avgPrice[g] > 0.0f) {
            // The average price is kept for the smallest amount, so it is multiplied by the same
            // unit as the quantity. At 0.5 and a unit of 200 the row shows 100.
            std::snprintf(text, sizeof text, "%u", static_cast<uint32_t>(s->avgPrice[g] * std::max(unit, 1)));
            DrawParchmentText(s_dest, kFont, x + width - kMargin, y + 1, text, 0xFF5A4632u, RYN_TEXT_RIGHT);
        }
        y += rh;
        ++rows;
    }
    if (rows == 0) Text(0, x + kMargin, y, "The hold is empty.", 0xFF5A4632u);
    // The hint stands on the last line and needs room for two rows, so at least one empty row
    // separates it from the goods. A scroll bar means the list is full, which rules it out.
    if (m_view == SHIPVIEW_OWN_SHIP && s->state < SHIP_TO_SHIPYARD && y + 2 * rh <= bottom &&
        !m_goodsBarWidth)
        Text(0, x + kMargin, bottom - rh, "Press Goods again to trade.", 0xFF5A4632u);
}

void CSideMenu_Ship::DrawCrewPage(int32_t x, int32_t y, int32_t width) const {
    const CShip* s = ShipAt(GetChosenShip());
    if (!s) return;
    const int32_t rh = m_rowHeight;
    char text[128];
    // Frames 0 to 4 of the piece are the morale faces and frame 5 is the pay symbol, so an
    // unclamped morale could pick the wrong picture.
    const int32_t morale = std::clamp<int32_t>(s->morale, 0, 4);
    // `y` is the morale line's; the other lines stand where Relayout put them.
    const int32_t ox = x - m_pos.x, oy = y - m_crewTop;
    int32_t cx = m_moraleX + ox;
    cx += DrawPiece(SHIPTEX_MORALE_PAY, morale, cx, y) + 4;
    std::snprintf(text, sizeof text, "%u (%u - %u)", static_cast<uint32_t>(s->crew),
                  static_cast<uint32_t>(g_ShipMinCrew[s->type & 3]), static_cast<uint32_t>(s->MaxCrew()));
    Text(0, cx, y + 1, text);
    y = m_payY + oy;
    cx = m_payX + ox;
    cx += DrawPiece(SHIPTEX_MORALE_PAY, 5, cx, y) + 4;
    // The ship holds a daily bill; seven of them make the weekly figure. A negative bill counts as
    // 0.
    std::snprintf(text, sizeof text, "%u (%s)", static_cast<uint32_t>(7 * std::max(s->DailyWageBill(), 0)),
                  "Week");
    Text(0, cx, y + 1, text);
    // The sailors to dismiss stand in their box between "-" and "+", a child of the screen;
    // the hand weapons 33 pixels below the top of "dismiss sailors".
    y = m_dismissSailors.GetY() + oy + 33;
    // Centres the icon together with 30 pixels set aside for the number, whose real width isn't
    // measured.
    cx = x + (width - PieceWidth(SHIPTEX_HAND_WEAPONS) - 30) / 2;
    cx += DrawPiece(SHIPTEX_HAND_WEAPONS, 0, cx, y) + 4;
    Text(0, cx, y + 1, Format("%u", s->armedSailors).c_str());
    y += rh + 2;
    const PersonRecord* p = g_FleetManager.GetPerson(s->captain);
    if (!p) {
        Text(0, x + kMargin, y, "No captain aboard.", 0xFF5A4632u);
        return;
    }
    // The age in years is the difference in ticks divided by 93440, so 2803200 ticks make 30.
    // Working in 64 bits lets a birth later than the present come out negative, and it is then
    // shown as 0.
    const int32_t age = static_cast<int32_t>((static_cast<int64_t>(g_World.tick) - p->birthTick) / 93440);
    const char* first = g_NameLists.GetFirstName(p->firstName);
    const char* family = g_NameLists.GetFamilyName(p->familyName);
    std::snprintf(text, sizeof text, "%s %s %s", "Captain", first ? first : "", family ? family : "");
    cx = x + kMargin;
    cx += DrawPiece(SHIPTEX_CAPTAIN, 0, cx, y) + 4;
    Text(0, cx, y + 1, text);
    y += rh + 2;
    // The age goes after the skills: name and age together are wider than the menu.
    cx = x + kMargin;
    const uint8_t skills[3] = {p->skillA, p->skillB, p->skillC};
    for (int32_t i = 0; i < 3; ++i) {
        cx += DrawPiece(SHIPTEX_BONUS, i, cx, y) + 2;
        // Skills are bytes, so dividing by 50 gives levels from 0 to 5; 149 still shows as 2.
        cx += Text(0, cx, y + 1, Format("%u", static_cast<uint32_t>(skills[i] / 50)).c_str()) + 12;
    }
    std::snprintf(text, sizeof text, "(%u %s)", static_cast<uint32_t>(std::max(age, 0)), "Years");
    Text(0, cx, y + 1, text);
}

void CSideMenu_Ship::DrawDeckPage(int32_t x, int32_t y, int32_t width) const {
    const int32_t listTop = y;
    const CShip* s = ShipAt(GetChosenShip());
    if (!s) return;
    const int32_t deckWidth = PieceWidth(SHIPTEX_DECK, 5);
    // The stored position is in menu coordinates and is moved by the drawing offset. A negative
    // one means that none was laid out, and the deck is centred.
    const int32_t deckX = m_deckX >= 0 ? m_deckX - m_pos.x + x : x + std::max((width - deckWidth) / 2, 0);
    y = m_deckY - m_listTop + listTop;
    DrawWeaponSlots(deckX, y, *s, m_deckTopLine, m_deckBottomLine);
    const int32_t deckHeight = PieceHeight(SHIPTEX_DECK, 5);
    // The guns reloading on each side: a bar over the top row, one under the bottom row, that
    // shrinks to nothing when the side can fire again.
    for (int32_t side = 0; side < 2; ++side) {
        // Counters above twenty steps are held at the full width. On a deck 200 wide a counter of
        // 5 draws 5 * 200 / 20 = 50 pixels, and 0 draws no bar.
        const int32_t length = std::min(m_reload[side], kReloadSteps) * deckWidth / kReloadSteps;
        if (length <= 0) continue;
        const int32_t by = side == 0 ? y - kReloadBarGap - kReloadBarHeight : y + deckHeight + kReloadBarGap;
        Fill(deckX, by, length, kReloadBarHeight, kReloadColour);
    }
    y += deckHeight + 6 + kReloadBarGap + kReloadBarHeight;
    char text[96];
    std::snprintf(text, sizeof text, "Fighting strength %u", static_cast<uint32_t>(s->weaponStrength));
    Text(0, x + kMargin, y, text);
    y += m_rowHeight;
    // The fire button's visibility decides between the two forms of the page. Without it the armed
    // sailors are shown and the shot icons are skipped.
    if (!m_fire.IsVisible()) {
        std::snprintf(text, sizeof text, "Armed sailors %u", static_cast<uint32_t>(s->armedSailors));
        Text(0, x + kMargin, y, text);
        return;
    }
    // In a shown sea battle: the icons one by one, the one under the mouse at half strength;
    // the actor's current kind highlighted, the chosen one framed until the actor takes it up.
    const int32_t ix = m_sailIconsX - m_pos.x + x, iy = m_sailIconsY - m_listTop + listTop;
    const int32_t cell = SailCell(), rowHeight = PieceHeight(SHIPTEX_DECK, 1);
    // The strip is drawn cell by cell, with the cell's own column range, so that one icon can have
    // a different tint from its neighbours.
    for (uint8_t i = 0; i < kSailIcons; ++i)
        DrawPiece(SHIPTEX_DECK, 1, ix + i * cell, iy, i == m_hoverSail ? kHoveredIconColour : 0xFFFFFFFFu,
                  cell, i * cell);
    // A value of kSailIcons or more stands for no kind at all, here and for the chosen one below.
    if (m_shownSails < kSailIcons)
        DrawPiece(SHIPTEX_DECK, 3, ix + m_shownSails * cell + (cell - PieceWidth(SHIPTEX_DECK, 3)) / 2,
                  iy + (rowHeight - PieceHeight(SHIPTEX_DECK, 3)) / 2);
    if (m_chosenSail < kSailIcons && rowHeight > 0) {
        const int32_t cx = ix + m_chosenSail * cell;
        // Four fills make the frame. They lie inside the cell, so the frame doesn't cover the
        // neighbouring icons.
        Fill(cx, iy, cell, kChosenFrame, kPressed);
        Fill(cx, iy + rowHeight - kChosenFrame, cell, kChosenFrame, kPressed);
        Fill(cx, iy, kChosenFrame, rowHeight, kPressed);
        Fill(cx + cell - kChosenFrame, iy, kChosenFrame, rowHeight, kPressed);
    }
}

void CSideMenu_Ship::DrawShipListPage(int32_t x, int32_t y, int32_t width, int32_t bottom) const {
    const int32_t rh = ShipPitch();
    // The columns of the ship chart, counted from the menu's left edge.
    const auto column = [&](uint32_t c, int32_t fallback) {
        Point3 origin{};
        // The chart reports where a column stands on the screen. Taking off the chart's own
        // position leaves the distance within it, which is then counted from the drawn menu edge.
        // Without such a column the fallback distance is used.
        return m_shipChart.GetColumnOrigin(c, origin)
                   ? x + m_shipChartX + origin.x - m_shipChart.GetPosition().x
                   : x + fallback;
    };
    const int32_t nameX = column(0, kMargin), typeX = column(1, width / 2 + 10);
    const int32_t headFont = m_shipChart.GetHeadFont() >= 0 ? m_shipChart.GetHeadFont() : kFont;
    Text(0, nameX, y, "Ship", kInk, headFont);
    Text(0, typeX, y, "Type", kInk, headFont);
    y += m_shipChart.GetHeadHeight();
    for (size_t i = static_cast<size_t>(std::max(m_firstShipRow, 0)); i < m_ships.size() && y + rh <= bottom;
         ++i, y += rh) {
        const CShip* s = ShipAt(m_ships[i]);
        // A ship that is gone leaves its row blank, as the loop still moves on by one row. Rows
        // and indices into m_ships therefore stay in step, which the hover test below depends on.
        if (!s) continue;
        const int32_t row = static_cast<int32_t>(i);
        // Hovering wins over the chosen colour. The group view has no chosen row to mark.
        const uint32_t colour = row == m_hoveredRow                                               ? kHover
                                : static_cast<int32_t>(i) == m_chosen && m_view != SHIPVIEW_GROUP ? kPressed
                                                                                                  : kInk;
        Text(0, nameX, y, NameOf(*s).c_str(), colour);
        const int32_t tx = typeX;
        const int32_t tw = Text(0, tx, y, s->type < SHIP_TYPE_COUNT ? g_ShipTypeNames[s->type] : "", colour);
        DrawShipMarkers(tx + tw + 4, y, m_ships[i]);
    }
}

void CSideMenu_Ship::DrawRoutePage(int32_t x, int32_t y, int32_t width) const {
    (void)width;
    // `y` is the list's top; the page starts where the picture would.
    const int32_t top = y + m_routeTop - m_listTop;
    const int32_t textDy = (m_startStop.GetHeight() - ParchmentFontHeight(kFont)) / 2;
    Text(0, x + kMargin, top + textDy, "Trade route", kInk, kFont);
    const uint16_t chosen = GetChosenShip();
    Point3 animSize{};
    m_routeAnims[0].GetSize(animSize);
    // The text stands to the right of the button, past 8 pixels and the width of the route
    // animation, so the two don't overlap.
    Text(0, m_startStop.GetX() - m_pos.x + x + m_startStop.GetWidth() + 8 + animSize.x,
         top + (m_startStop.GetY() - m_routeTop) + textDy, RunsAutoRoute(chosen) ? "active" : "stopped",
         RunsAutoRoute(chosen) ? 0xFF2E7D32u : 0xFF5A4632u);
    const std::vector<uint16_t> stops = GetRouteStops();
    const CShip* s = ShipAt(chosen);
    const uint16_t here = s ? RouteStopOf(chosen) : ROUTE_STOP_NONE;
    // Bounded both by the rows that fit and by the number of stops, so a short route ends early. r
    // counts from the start of the route, and the shown number is r + 1.
    for (int32_t r = m_firstRouteRow;
         r < m_firstRouteRow + m_routeVisibleRows && r < static_cast<int32_t>(stops.size()); ++r) {
        // In the chart's font, on the middle of the row's buttons.
        const int32_t font = m_routeChart.GetColumnCount() >= 4 ? m_routeChart.GetFont() : kFont;
        const int32_t ry =
            RouteRowTop(r) - m_listTop + y + (m_routeTown[r].GetHeight() - ParchmentFontHeight(font)) / 2;
        char text[16];
        std::snprintf(text, sizeof text, "%i ", r + 1);
        // The stop that RouteStopOf gives for the chosen ship is red. If the route calls at the
        // same place more than once, all those rows turn red.
        Text(0, x + m_routeNumberX, ry, text, stops[static_cast<size_t>(r)] == here ? kRed : kInk, font);
    }
}

void CSideMenu_Ship::Draw(int32_t dest, int32_t ox, int32_t oy, int32_t z) {
    CMenuBase::Draw(dest, ox, oy, z);
    // The base class has drawn by now in every case. The pages need an open menu with at least one
    // ship in it.
    if (!IsVisible() || m_menuState != kMenuOpen || m_ships.empty()) return;
    const int32_t previousDest = ryn_SetRenderDest(dest);
    // Pieces and fills go to the render destination, while text takes its target from s_dest. Both
    // must be set before a page is drawn, or the text would land elsewhere.
    s_dest = dest;
    const int32_t x = ox + m_pos.x;
    const int32_t W = m_size.x;
    // m_contentTop and m_listTop already include the menu's position, so they get the caller's
    // offset alone. The bottom edge is worked out from m_pos and m_size and needs both.
    const int32_t top = oy + m_contentTop;
    const int32_t list = oy + m_listTop;
    const int32_t bottom = oy + m_pos.y + m_size.y - kMargin;
    switch (m_view) {
    case SHIPVIEW_GROUP:
        // The group has no ship of its own to describe, so the header appears just while a row is
        // hovered.
        if (m_hoveredRow >= 0) DrawHeader(x, top, W);
        DrawShipListPage(x, list, W, bottom);
        break;
    case SHIPVIEW_OWN_SHIP:
        DrawHeader(x, top, W);
        if (m_page == SHIPPAGE_GOODS) DrawGoodsList(x, list, W, bottom);
        // This comes to oy + m_crewTop, the morale line. DrawCrewPage subtracts m_crewTop again to
        // recover the offset for its other lines.
        if (m_page == SHIPPAGE_CREW) DrawCrewPage(x, list + m_crewTop - m_listTop, W);
        if (m_page == SHIPPAGE_DECK) DrawDeckPage(x, list, W);
        if (m_page == SHIPPAGE_ROUTE) DrawRoutePage(x, list, W);
        break;
    case SHIPVIEW_OWN_CONVOY:
    case SHIPVIEW_FOREIGN_CONVOY:
        // The convoy's list takes the place of the header and starts 24 pixels below the top of
        // the content.
        if (m_page == SHIPPAGE_LIST) {
            DrawShipListPage(x, top + 24, W, bottom);
            break;
        }
        DrawHeader(x, top, W);
        if (m_page == SHIPPAGE_GOODS) DrawGoodsList(x, list, W, bottom);
        if (m_page == SHIPPAGE_ROUTE) DrawRoutePage(x, list, W);
        if (m_page == SHIPPAGE_FOREIGN && !m_departure.empty())
            Text(dest, x + kMargin, list, m_departure.c_str());
        break;
    case SHIPVIEW_FOREIGN_SHIP:
        DrawHeader(x, top, W);
        break;
    default:
        break;
    }
    ryn_SetRenderDest(previousDest);
}
