// Drawing of the trade window: background, the two side pictures, headings, the goods rows
// with their amounts and unit icons, the price preview and the two load titles.
#include <algorithm>
#include <cstdio>
#include <string>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/RynFont.h"
#include "2DLib/TextureList.h"
#include "gamescreen/TradeParchment.h"
#include "world/Goods.h"

namespace {

// Paints the trade window in one pass from values the window already holds; no amount, price or
// title is worked out here. Parts go back to front: background and shadow, side pictures,
// headings, goods rows, fading price preview, load titles. The trade kind picks the pictures and
// headings, and GoodOfRow decides whether a row reads the goods arrays or the armament arrays. The
// helpers share one constant colour with the caller, so white is set again before icons that
// follow text.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kTitleShade = 0xFFEFD7C0u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr int32_t kHeadingFont = 3;

const char* const kArmamentNames[kTradeArmamentCount] = {"Cutlass",        "small catapult", "small ballista",
                                                         "large catapult", "large ballista", "bombardment",
                                                         "cannon"};

// Draws nothing for a missing texture or a piece out of range, so callers pass icons unchecked.
// The render source is put back because other drawing shares it.
void Blit(const CPackedTexture* t, int32_t piece, int32_t x, int32_t y) {
    if (!t || !t->texture || piece < 0 || piece >= static_cast<int32_t>(t->rects.size())) return;
    const TextureRect& r = t->rects[static_cast<size_t>(piece)];
    const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(t->texture));
    ryn_DrawBitmapRect(r.x, r.y, x, y, r.width, r.height);
    ryn_SetRenderSource(previous);
}

// A missing icon counts as 0 wide, so text laid out beside it moves into its place.
int32_t PieceWidth(const CPackedTexture* t, int32_t piece) {
    if (!t || piece < 0 || piece >= static_cast<int32_t>(t->rects.size())) return 0;
    return t->rects[static_cast<size_t>(piece)].width;
}

// Leaves the constant colour at the text's colour; an icon drawn next would be tinted unless the
// caller resets it.
void Text(int32_t dest, int32_t font, int32_t x, int32_t y, const std::string& text, int32_t align,
          uint32_t colour) {
    const CRynFont* f = GetFont(font);
    if (!f || text.empty()) return;
    ryn_SetConstantColor(colour);
    f->DrawText(dest, x, y, text.c_str(), align);
}

std::string Capitalised(const char* name) {
    std::string s = name ? name : "";
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

} // namespace

// The constant colour found on entry is restored on the last line, so any new early return has to
// come before it is changed.
void CTradeParchment::Draw(int32_t dest, int32_t ox, int32_t oy, int32_t) {
    if (!IsVisible() || !IsShowing()) return;
    const int32_t px = ox + m_pos.x;
    const int32_t py = oy + m_pos.y;
    const RynRect area{px, py, px + m_size.x, py + m_size.y};
    if (!ryn_IsRectInClippingRegion(&area)) return;
    const uint32_t previousColour = ryn_SetConstantColor(0xFFFFFFFFu);
    // Chart origins and m_centreX already contain the window's position and take only the caller's
    // offset; adding px or py would count m_pos twice.
    const int32_t dx = ox;
    const int32_t dy = oy;

    DrawBackground(Point3{px, py, 0});
    ryn_SetConstantColor(0xFFFFFFFFu);
    DrawShadow(px, py, px + m_size.x, py + m_size.y);
    const bool market =
        m_kind == kTradeMarketShip || m_kind == kTradeMarketKontor || m_kind == kTradeMarketConvoy;
    // With market this settles both sides: kind 4 is a market but has no kontor, so it gets the
    // market picture left and the ship picture right.
    const bool kontorRight = m_kind == kTradeShipKontor || m_kind == kTradeMarketKontor ||
                             m_kind == kTradeConvoyKontor || m_kind == kTradeShipArmament;
    Blit(market ? m_marketImage : m_shipImage, 0, px + m_leftImgPos.x, py + m_leftImgPos.y);
    Blit(kontorRight ? m_kontorImage : m_shipImage, 0, px + m_rightImgPos.x, py + m_rightImgPos.y);

    const int32_t centre = dx + m_centreX;
    // The light copy goes first, one pixel right and down, so that the black text lies on top of
    // it.
    Text(dest, kHeadingFont, centre + 1, py + m_titleY + 1, "Trading goods", kAlignCentre, kTitleShade);
    Text(dest, kHeadingFont, centre, py + m_titleY, "Trading goods", kAlignCentre, kBlack);

    // Column headings.
    const int32_t headFont = m_chart.GetHeadFont();
    const auto column = [&](int32_t c) {
        Point3 o{};
        m_chart.GetColumnOrigin(static_cast<uint32_t>(c), o);
        return Point3{o.x + dx, o.y + dy, 0};
    };
    const auto head = [&](int32_t c, const char* text) {
        const Point3 o = column(c);
        Text(dest, headFont, o.x + m_chart.GetColumnWidth(c) / 2, o.y, text, kAlignCentre, kBlack);
    };
    if (headFont != -1) {
        head(0, "Goods");
        head(1, m_kind == kTradeConvoyKontor ? "Convoy" : market ? "Town" : "Ship");
        if (market) {
            head(kTradeBuyColumn, "Buy");
            head(kTradeSellColumn, "Sell");
        } else {
            // One heading spans both arrow columns, centred between the left edge of column 2 and
            // the right edge of column 3: origins 200 and 240 with a width of 40 give (200 + 240 +
            // 40) / 2 = 240.
            const Point3 o = column(kTradeBuyColumn);
            const Point3 e = column(kTradeSellColumn);
            Text(dest, headFont, (o.x + e.x + m_chart.GetColumnWidth(kTradeSellColumn)) / 2, o.y, "Loading",
                 kAlignCentre, kBlack);
        }
        head(4, kontorRight ? "Office" : m_kind == kTradeMarketConvoy ? "Convoy" : "Ship");
        head(5, "@-price");
    }

    // Rows.
    const int32_t font = m_chart.GetFont();
    // The cap of eleven rows keeps the armament index below within its seven entries.
    const int32_t rows =
        m_kind == kTradeShipArmament ? std::min(m_rowButtonCount, kTradeArmamentRows) : m_rowButtonCount;
    char text[32];
    // The rows take the "1" button's caption colours, as the hovered row's buttons do.
    const uint32_t normal = m_quantity[0].GetTextColor(), highlight = m_quantity[0].GetHighlightColor();
    for (int32_t r = 0; r < rows; ++r) {
        Point3 o{};
        const uint32_t colour = r == m_hoverRow ? highlight : normal;
        const auto cell = [&](int32_t c) {
            m_chart.GetCellOrigin(static_cast<uint32_t>(c), static_cast<uint32_t>(r), o);
            return Point3{o.x + dx, o.y + dy, 0};
        };
        const int32_t good = GoodOfRow(r);
        int32_t left = 0, right = 0;
        std::string name;
        if (good >= 0) {
            name = Capitalised(g_goods[good].name);
            left = m_left[good];
            right = m_right[good];
        } else {
            // Rows 0 to 3 of the armament view are hand-weapon goods, so row 4 is item 0, the
            // cutlass, and row 10 is item 6, the cannon.
            const int32_t item = r - 4;
            name = kArmamentNames[item];
            left = m_leftArms[item];
            right = m_rightArms[item];
        }
        Point3 c0 = cell(0);
        Text(dest, font, c0.x, c0.y, name, kAlignLeft, colour);
        const CPackedTexture* icon =
            m_kind == kTradeShipArmament || good < 0
                ? nullptr
                : (IsBarrelGood(static_cast<uint32_t>(good)) ? m_fassIcon : m_lastIcon);
        // Zero leaves the cell blank. The figure ends 2 pixels before the icon, which sits flush
        // right: a column at 100, 60 wide, with a 12-pixel icon ends the text at 146 and starts
        // the icon at 148.
        const auto amount = [&](int32_t c, int32_t value) {
            if (value == 0) return;
            const Point3 p = cell(c);
            const int32_t iw = PieceWidth(icon, 0);
            std::snprintf(text, sizeof text, "%i", value);
            Text(dest, font, p.x + m_chart.GetColumnWidth(c) - iw - 2, p.y, text, kAlignRight, colour);
            ryn_SetConstantColor(0xFFFFFFFFu);
            Blit(icon, 0, p.x + m_chart.GetColumnWidth(c) - iw, p.y);
        };
        amount(1, left);
        amount(4, right);
        // An average price is shown only while the right side holds some of the good; armament
        // rows have none.
        if (good >= 0 && right != 0 && m_kind != kTradeShipArmament) {
            const Point3 p = cell(5);
            ryn_SetConstantColor(0xFFFFFFFFu);
            Blit(m_moneyIcon, 0, p.x, p.y);
            std::snprintf(text, sizeof text, "%i", m_average[good]);
            Text(dest, font, p.x + m_chart.GetColumnWidth(5), p.y, text, kAlignRight, colour);
        }
    }

    // Price preview, fading out.
    if (market && (m_previewColour >> 24) != 0 && !m_preview.empty()) {
        // The top byte is the opacity. Drawing the coin icon in this colour fades it together with
        // the text.
        ryn_SetConstantColor(m_previewColour);
        Blit(m_moneyIcon, m_hoverColumn == kTradeSellColumn ? 0 : 1, px + m_pricePos.x + 2,
             py + m_pricePos.y - m_lift);
        // Keeps the opacity and replaces the colour: 0x80FFFFFF becomes 0x80FF0000 when
        // unaffordable, otherwise 0x80000000.
        const uint32_t colour = m_unaffordable ? ((m_previewColour & 0xFF000000u) | 0x00FF0000u)
                                               : ((m_previewColour & 0xFF000000u));
        // The offset uses piece 0 whichever piece was drawn, so the figure does not shift between
        // buying and selling.
        Text(dest, font, px + m_pricePos.x + PieceWidth(m_moneyIcon, 0) + 4, py + m_pricePos.y - m_lift, m_preview,
             kAlignLeft, colour);
    }

    // Loads of both sides.
    Text(dest, font, centre - m_infoXOffs, py + m_infoY - m_lift, m_leftTitle, kAlignRight,
         m_noSpace == kNoSpaceLeft ? kRed : kBlack);
    // The titles grow outwards from the centre, m_infoXOffs away on either side, which leaves the
    // gap for the barrel icon. Only the side named by m_noSpace turns red.
    Text(dest, font, centre + m_infoXOffs, py + m_infoY - m_lift, m_rightTitle, kAlignLeft,
         m_noSpace == kNoSpaceRight ? kRed : kBlack);
    ryn_SetConstantColor(0xFFFFFFFFu);
    Blit(m_fassIcon, 0, centre - PieceWidth(m_fassIcon, 0) / 2, py + m_infoY - m_lift);
    ryn_SetConstantColor(previousColour);
}
