/*
 * Shows one of three pages about a town's goods, one row per good: stock with prices, weekly
 * production, or weekly consumption. HandlePage lets ComputeColumns refresh m_a, m_b and m_c and
 * asks for a redraw when a number has changed. DrawPage paints from these stored columns and reads
 * the town itself only to learn whether a good has a producer. Amounts are in sale units, not in
 * the internal units of the world data, and prices are for one such unit.
 */
#include "buildings/MarketHallParchment.h"

#include <cstdio>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/ScreenList.h"
#include "buildings/ScreenDrawing.h"
#include "gamescreen/TextBlockView.h"
#include "world/Kontor.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

// The business type that produces each good; 255 marks whale oil, 0 none.
constexpr uint8_t kProducerOf[kTradeGoodCount] = {9,   10, 5, 6,  13, 8,  0,  16, 12, 4,
                                                  255, 11, 7, 10, 15, 19, 14, 20, 17, 18};
constexpr const char* kCaptions[3] = {"Stock of goods", "Weekly production", "Weekly consumption"};

// Rounds to nearest for values from zero upwards, since the cast cuts off the fraction: 2.4 gives
// 2 and 2.5 gives 3.
int32_t Rounded(double v) {
    return static_cast<int32_t>(v + 0.5);
}

} // namespace

CMarketHallParchment::CMarketHallParchment()
    : CBuildingScreen("Markthalleparchment", kBuildingTextureOwner, false, true) {
    m_closeFirst = true;
}

void CMarketHallParchment::Open() {
    // A screen that is open but hidden still goes through the base Open.
    if (IsOpen() && IsVisible()) return;
    CBuildingScreen::Open();
}

bool CMarketHallParchment::HasProducer(const CTown& town, uint32_t good) {
    if (good >= static_cast<uint32_t>(kTradeGoodCount)) return false;
    const uint8_t t = kProducerOf[good];
    if (t == 255) return town.whaling != 0;
    // The lower bound also rejects the table's 0, so good 6 never has a producer. Good 4 maps to
    // type 13 and counts as produced when slot 13 has a base value.
    return t >= 4 && t <= 20 && town.slots[t].baseValue != 0;
}

bool CMarketHallParchment::ComputeColumns(int32_t page, const CTown& town, int32_t a[kTradeGoodCount],
                                          int32_t b[kTradeGoodCount], int32_t c[kTradeGoodCount]) {
    bool changed = false;
    // The flag is only ever raised, so one differing cell in any row or column makes the whole
    // result true, while each slot takes its new value regardless.
    auto set = [&changed](int32_t& slot, int32_t value) {
        if (slot != value) changed = true;
        slot = value;
    };
    for (uint32_t g = 0; g < static_cast<uint32_t>(kTradeGoodCount); ++g) {
        const int32_t u = GetSaleUnit(g);
        const double units = static_cast<double>(u);
        switch (page) {
        // Page 0 counts complete units only, by integer division, while the other pages round the
        // stock. With a sale unit of 200, a stock of 350 shows as 1 here and as 2 there.
        case 0:
            set(a[g], town.goods.stock[g] / u);
            set(b[g], GetPurchasePrice(g, town, u));
            set(c[g], g_priceTable.GetSaleRevenue(g, town, u));
            break;
        case 1: {
            set(a[g], Rounded(town.goods.stock[g] / units));
            set(b[g], Rounded(town.goods.produced[g] / units));
            // The offices are summed first and rounded once. With a unit of 200, three offices
            // making 10 a day give 7 * 30 / 200 = 1.05, shown as 1; rounded one by one they would
            // give 0.
            int64_t traders = 0;
            uint32_t steps = 0;
            // An index at or above the capacity ends the chain. The step count ends it too if the
            // links ever form a ring.
            for (uint32_t k = town.kontorChainHead;
                 k < g_World.kontorCapacity && steps < g_World.kontorCapacity; ++steps) {
                traders += g_World.kontors[k].goods.produced[g];
                k = g_World.kontors[k].nextInTown;
            }
            set(c[g], Rounded(7.0 * static_cast<double>(traders) / units));
            break;
        }
        case 2: {
            set(a[g], Rounded(town.goods.stock[g] / units));
            set(b[g], Rounded(7.0 * town.consumedToday[g] / units));
            // With a unit of 200, a demand of 10 gives 70 / 200 = 0.35, which rounds to 0 and is
            // then raised to 1.
            const double business = 7.0 * town.goods.demand[g] / units;
            int32_t shown = Rounded(business);
            // A small but real consumption is not shown as none.
            if (shown == 0 && town.goods.demand[g] != 0) shown = 1;
            set(c[g], shown);
            break;
        }
        default:
            break;
        }
    }
    return changed;
}

void CMarketHallParchment::HandlePage() {
    if (m_page < 0 || m_page > 2 || m_town >= g_World.townCount) return;
    if (ComputeColumns(m_page, g_World.towns[m_town], m_a, m_b, m_c))
        g_ScreenList.InvalidateRect(RECT{m_pos.x + 60, m_pos.y, m_pos.x + m_size.x, m_pos.y + m_size.y});
}

void CMarketHallParchment::DrawPage(int32_t dest, int32_t x, int32_t y) {
    // Protects both indexes used below, into kCaptions with its three entries and into the towns.
    if (m_page < 0 || m_page > 2 || m_town >= g_World.townCount) return;
    const CTown& town = g_World.towns[m_town];
    CTextBlockView::DrawCaption(kCaptions[m_page], *this);
    char text[32];
    for (uint32_t g = 0; g < static_cast<uint32_t>(kTradeGoodCount); ++g)
        ScreenText(dest, 1, x + 100, y + 70 + kRowHeight * static_cast<int32_t>(g), GoodName(g), kScreenInk,
                   RYN_TEXT_RIGHT);
    // Leaves a zero blank unless forced. The row height formula is the same as for the names
    // above, so both must change together.
    auto amount = [&](int32_t column, int32_t row, int32_t value, int32_t symbol, bool force = false) {
        if (value == 0 && !force) return;
        std::snprintf(text, sizeof text, "%i", value);
        ScreenAmount(dest, 1, x + column, y + 70 + kRowHeight * row, text, symbol);
    };
    const int32_t headY = y + 50;
    ScreenText(dest, 0, x + 100, headY, "Goods", kScreenInk, RYN_TEXT_RIGHT);
    // On all three pages a value column starts 20 pixels left of its heading's position, such as
    // 160 under 180. Move the two together.
    if (m_page == 0) {
        ScreenText(dest, 0, x + 180, headY, "Stock", kScreenInk, RYN_TEXT_RIGHT);
        ScreenText(dest, 0, x + 260, headY, "buy from", kScreenInk, RYN_TEXT_RIGHT);
        ScreenText(dest, 0, x + 340, headY, "sell to", kScreenInk, RYN_TEXT_RIGHT);
        for (int32_t g = 0; g < kTradeGoodCount; ++g) {
            amount(160, g, m_a[g], UnitSymbol(static_cast<uint32_t>(g)));
            amount(240, g, m_b[g], CoinSymbol());
            amount(320, g, m_c[g], CoinSymbol());
        }
    } else if (m_page == 1) {
        ScreenText(dest, 0, x + 180, headY, "Stock", kScreenInk, RYN_TEXT_RIGHT);
        ScreenText(dest, 0, x + 260, headY, "Town", kScreenInk, RYN_TEXT_RIGHT);
        ScreenText(dest, 0, x + 340, headY, "Trader", kScreenInk, RYN_TEXT_RIGHT);
        for (int32_t g = 0; g < kTradeGoodCount; ++g) {
            const int32_t symbol = UnitSymbol(static_cast<uint32_t>(g));
            amount(160, g, m_a[g], symbol);
            amount(240, g, m_b[g], symbol, HasProducer(town, static_cast<uint32_t>(g)));
            amount(320, g, m_c[g], symbol);
        }
    } else {
        ScreenHeadings(dest, x, headY,
                       {{160, "Stock"}, {220, "Citizen"}, {290, "Businesses"}, {350, "Total"}});
        for (int32_t g = 0; g < kTradeGoodCount; ++g) {
            const int32_t symbol = UnitSymbol(static_cast<uint32_t>(g));
            amount(140, g, m_a[g], symbol);
            amount(200, g, m_b[g], symbol);
            amount(270, g, m_c[g], symbol);
            // Adds the rounded figures, so the total always matches the two numbers beside it: 1.4
            // and 1.4 show as 1, 1 and 2, not 3.
            amount(330, g, m_b[g] + m_c[g], symbol);
        }
        // Its two lines end inside the frame, just below the last row.
        ScreenBlock("\\c\\f0_Only city businesses taken into consideration.", x + 65, y + 474,
                    m_size.x - 130);
    }
}
