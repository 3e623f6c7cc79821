// Drawing of the auto-trade parchment: background, title, column headings, the unit icon and
// the price-limit word of each row, and the two legends. The row widgets draw themselves.
#include <string>

#include "2DLib/QuorlenButton.h"
#include "gamescreen/AutoTradeParchment.h"
#include "gamescreen/ParchmentDrawing.h"
#include "world/Goods.h"
#include "world/NameLists.h"

namespace {
constexpr int32_t kBarrelIcon = 16030;
constexpr int32_t kLoadIcon = 16031;
constexpr int32_t kTitleY = 20;
constexpr int32_t kLegendGap = 4;
constexpr uint32_t kUnitColumn = 4;
constexpr uint32_t kLimitColumn = 6;
} // namespace

void CAutoTradeParchment::Draw(int32_t dest, int32_t ox, int32_t oy, int32_t) {
    // Besides being visible, the parchment needs an open stop and a loaded tile map; without any
    // one of these nothing is painted, not even the shadow.
    if (m_stop < 0 || !HasTileMap() || !IsVisible()) return;
    const int32_t px = ox + m_pos.x;
    const int32_t py = oy + m_pos.y;
    DrawShadow(px, py, px + GetWidth(), py + GetHeight());
    DrawBackground(Point3{px, py, 0});

    std::string title = "Automatic maritime trading";
    // The range check comes before the lookup, and the null check covers a town without a name; in
    // either case the title stays without a place.
    if (m_town < NAME_TOWN_SLOTS && g_NameLists.townNameOf[m_town])
        title += std::string(" ") + "in" + " " + g_NameLists.townNameOf[m_town];
    DrawParchmentTitle(dest, title.c_str(), px + GetWidth() / 2, py + kTitleY);
    // Everything below takes its place from the chart, which is loaded together with the widgets,
    // so without them only the paper and the title appear.
    if (!HasWidgets()) return;

    // Headings over their columns.
    const auto columnX = [&](uint32_t column) {
        Point3 o{};
        m_chart.GetColumnOrigin(column, o);
        return o.x + ox;
    };
    // Middle between the left edge of the first column and the right edge of the last. With the
    // first at x 100 and the last at 160, 20 wide, it is (100 + 160 + 20) / 2 = 140.
    const auto spanCentre = [&](uint32_t first, uint32_t last) {
        return (columnX(first) + columnX(last) + m_chart.GetColumnWidth(static_cast<int32_t>(last))) / 2;
    };
    const int32_t headY = m_chart.GetPosition().y + oy;
    DrawParchmentText(dest, m_fontId, columnX(0), headY, "Goods", AUTOTRADE_TEXT_COLOUR, kAlignLeft);
    DrawParchmentText(dest, m_fontId, spanCentre(2, 5), headY, "Ammount", AUTOTRADE_TEXT_COLOUR,
                      kAlignCentre);
    DrawParchmentText(dest, m_fontId, spanCentre(7, 9), headY, "Price", AUTOTRADE_TEXT_COLOUR, kAlignCentre);

    // Per row: the unit the amount counts in, and whether the price is a floor or a ceiling.
    const int32_t rowHeight = m_chart.GetRowHeight();
    // Centres the text line in its row: a row 24 high and a font 14 high give a drop of 5.
    const int32_t textDrop = (rowHeight - ParchmentFontHeight(m_fontId)) / 2;
    for (uint32_t r = 0; r < AUTOTRADE_ROWS; ++r) {
        const AutoTradeRowState& s = m_rows[r];
        if (s.action == AUTOTRADE_NOTHING) continue;
        Point3 cell{};
        if (m_chart.GetCellOrigin(kUnitColumn, r, cell))
            DrawTexturePiece(IsBarrelGood(s.good) ? kBarrelIcon : kLoadIcon, 0, cell.x + ox, cell.y + oy + 2);
        // Transfers with the kontor carry no price, so they get a null word and their limit cell
        // stays blank.
        const char* limit = s.action == AUTOTRADE_TO_TOWN     ? "min"
                            : s.action == AUTOTRADE_FROM_TOWN ? "max"
                                                              : nullptr;
        if (limit && m_chart.GetCellOrigin(kLimitColumn, r, cell)) {
            // This word is no widget, so SetRowColors cannot recolour it. It picks its colour here
            // from m_highlightRow, and the row's invalidation gets it repainted when the highlight
            // moves.
            const uint32_t colour =
                static_cast<int32_t>(r) == m_highlightRow ? m_highlightColour : AUTOTRADE_TEXT_COLOUR;
            DrawParchmentText(dest, m_fontId, cell.x + ox, cell.y + oy + textDrop, limit, colour, kAlignLeft);
        }
    }

    // The legends and what their pictures stand for.
    static const char* const kLegendTexts[2] = {"...Town trade", "...Trading Office transfer"};
    for (int32_t i = 0; i < 2; ++i) {
        C2DAnimation& legend = m_legend[i];
        // LoadWidgets resets a legend that the layout does not name or that fails to load; such a
        // legend drops out together with its text.
        if (legend.GetFrameCount() == 0) continue;
        legend.Draw(dest, ox, oy);
        Point3 size{};
        legend.GetSize(size);
        DrawParchmentText(dest, m_fontId, legend.GetX() + ox + size.x + kLegendGap, legend.GetY() + oy,
                          kLegendTexts[i], AUTOTRADE_TEXT_COLOUR, kAlignLeft);
    }
}
