// The trade window's help texts: what a row button's figure is (the average price per unit of
// the chosen lot) or why its good cannot be traded, and what the headings, the average-price
// column and the price preview under the table show.
#include <cstdio>
#include <string>

#include "2DLib/ScreenList.h"
#include "commands/Session.h"
#include "gamescreen/TradeParchment.h"
#include "world/Goods.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

// AreaTip gives this column's tip over its cells as well as over its heading; the other columns
// answer over the heading only.
constexpr int32_t kAverageColumn = 5;
// The price preview's line under the table: its width and height in pixels.
constexpr int32_t kPreviewWidth = 160;
// The far edges are outside the hit box: with 160 by 20, offsets 0 to 159 across and 0 to 19 down
// count as inside.
constexpr int32_t kPreviewHeight = 20;

// A negative number, one past the table or a good without a name yields "it", so the sentences
// stay readable and no string is built from a null pointer.
std::string GoodName(int32_t good) {
    return good >= 0 && good < kGoodCount && g_goods[good].name ? g_goods[good].name : "it";
}

// The sign is tested before the cast, because -1 would otherwise turn into a huge unsigned number.
// A negative good is counted in loads.
std::string UnitWord(int32_t good, bool plural) {
    const bool barrel = good >= 0 && IsBarrelGood(static_cast<uint32_t>(good));
    return std::string(barrel ? "barrel" : "load") + (plural ? "s" : "");
}

// Steps 0 to 2 index the fixed counts, and only step 0 is singular: step 1 of a barrel good gives
// "5 barrels". A step outside that range is worded as Max, where the good plays no part.
std::string Lot(int32_t step, int32_t good, bool buying) {
    static const char* const kCounts[3] = {"1", "5", "50"};
    if (step >= 0 && step < 3) return std::string(kCounts[step]) + " " + UnitWord(good, step > 0);
    return buying ? "as much as the town holds and there is room for (Max)" : "all you have of it (Max)";
}

// Divides trading with a town, where prices apply, from moving goods between the office and a ship
// or convoy.
bool IsMarket(int32_t kind) {
    return kind == kTradeMarketShip || kind == kTradeMarketKontor || kind == kTradeMarketConvoy;
}

// The right side in words: what the player trades from.
const char* Holder(int32_t kind) {
    // The default also serves the kinds that are no market, since AreaTip asks for the wording of
    // the average column whatever the kind.
    switch (kind) {
    case kTradeMarketKontor:
        return "the office holds";
    case kTradeMarketConvoy:
        return "the convoy carries";
    default:
        return "the ship carries";
    }
}

} // namespace

void CTradeRowButton::GetTooltipText(CString& out, int32_t) const {
    // Emptied first, so a button without an owner or without a tip leaves no older text standing.
    out.Empty();
    if (!owner) return;
    const std::string tip = owner->RowButtonTip(row, column);
    if (!tip.empty()) out = tip.c_str();
}

// The checks run from the general obstacle to the particular one, and the first that applies is
// the answer. Only when none does is the price sentence built, so a new reason belongs before the
// prices at its proper rank.
std::string CTradeParchment::RowButtonTip(int32_t row, int32_t column) const {
    if (column != kTradeBuyColumn && column != kTradeSellColumn) return {};
    const bool buying = column == kTradeBuyColumn;
    const int32_t good = GoodOfRow(row);
    const std::string name = GoodName(good);
    if (!IsMarket(m_kind)) {
        // Loading between ship or convoy and office: "<" into the ship, ">" into the office.
        const char* ship = m_kind == kTradeConvoyKontor ? "convoy" : "ship";
        if (good < 0) return buying ? std::string("Move to the ") + ship : "Move to the office";
        // The amount is read on the side the goods leave: the office is on the right, the ship or
        // convoy on the left.
        const int32_t from = buying ? m_right[good] : m_left[good];
        if (from == 0)
            return buying ? "The office holds no " + name
                          : std::string("The ") + ship + " carries no " + name;
        return (buying ? std::string("Load ") : std::string("Unload ")) + Lot(m_step, good, false) + " of " +
               name + (buying ? std::string(" from the office into the ") + ship : " into the office");
    }
    if (good < 0) return {};
    const CTown* t = g_World.GetTown(static_cast<uint32_t>(m_b));
    const uint16_t me = g_Session.localMerchantIndex;
    // Stays null when the local index is not a merchant of this world; the ban test is then
    // skipped.
    const CMerchant* m = me < g_World.merchantCount ? &g_World.merchants[me] : nullptr;
    // The town's own lord mayor passes even while the market flag is clear.
    if (t && !(t->buildingFlags & TB_MARKET_OPEN) && t->lordMayor != me) return "The market is not open yet";
    // One bit per town, and the remainder keeps the shift within 32 bits: town 5 tests bit 5.
    if (t && m && ((static_cast<uint32_t>(m->tradeBanMask) >> (t->index % 32)) & 1u))
        return "This town bars you from its market";
    // Weapons carry no unit price in the row; the preview prices the lot all the same.
    const bool unpriced = good >= kTradePricedGoods;
    const std::string weapons =
        "Weapons show no price per unit here; the coin figure under the table shows what the lot ";
    char price[96];
    if (buying) {
        // Stock is tested before the weapon case, so a weapon the town lacks is reported as
        // missing instead of being given the price hint.
        if (m_left[good] == 0) return "Not in stock: the town has no " + name + " to sell";
        if (unpriced) return weapons + "costs";
        // With stock known to be present, a zero price here stands for a full hold.
        if (m_buy[good] == 0) return "No room: the hold takes no more " + name;
        std::snprintf(price, sizeof price, "%i", m_buy[good]);
        return "Buy " + Lot(m_step, good, true) + ": " + price + " per " + UnitWord(good, false) +
               " on average; the coin figure under the table shows the whole price";
    }
    if (m_right[good] == 0) {
        const std::string none = std::string(Holder(m_kind)) + " no " + name;
        return m_step == kTradeStepMax ? "Max sells all you have: " + none : "Nothing to sell: " + none;
    }
    if (unpriced) return weapons + "brings";
    if (m_sell[good] == 0) return "No demand: the town pays nothing for " + name + " now";
    std::snprintf(price, sizeof price, "%i", m_sell[good]);
    return "Sell " + Lot(m_step, good, false) + ": " + price + " per " + UnitWord(good, false) +
           " on average; the coin figure under the table shows the whole sum";
}

// Tests the preview box first, because it has its own place under the table and the chart's bounds
// would turn it away. An empty result means no tip.
std::string CTradeParchment::AreaTip(int32_t x, int32_t y) const {
    if (!IsShowing()) return {};
    const bool market = IsMarket(m_kind);
    // The lift is subtracted from the height only, so the box follows the window when it is drawn
    // higher up.
    const int32_t px = m_pos.x + m_pricePos.x, py = m_pos.y + m_pricePos.y - m_lift;
    if (market && x >= px && x < px + kPreviewWidth && y >= py && y < py + kPreviewHeight)
        return "The whole price of the trade under the pointer at the chosen lot; red: more than you have";
    const RECT chart = m_chart.GetBounds();
    if (x < chart.left || x >= chart.right || y < chart.top || y >= chart.bottom) return {};
    int32_t column = -1;
    // Columns that report no origin are passed over. The column stays -1 when the pointer is in a
    // gap, and were two columns to overlap, the later would win.
    for (int32_t c = 0; c < m_chart.GetColumnCount(); ++c) {
        Point3 o{};
        if (m_chart.GetColumnOrigin(static_cast<uint32_t>(c), o) && x >= o.x &&
            x < o.x + m_chart.GetColumnWidth(c))
            column = c;
    }
    // Without a heading font there is no heading row. The top edge needs no test here, as the
    // bounds check has already been passed.
    const bool heading = m_chart.GetHeadFont() != -1 && y < m_chart.GetPosition().y + m_chart.GetHeadHeight();
    if (column == kAverageColumn)
        return std::string("@-price: the average price paid per unit of what ") + Holder(m_kind);
    if (!heading) return {};
    if (market && column == kTradeBuyColumn)
        return "Buy: the average price per unit of the chosen lot (1, 5, 50 or Max)";
    if (market && column == kTradeSellColumn)
        return "Sell: the average price per unit of the chosen lot (1, 5, 50 or Max)";
    // Not tied to the market kinds, so these headings are explained during loading and unloading
    // too.
    if (column == 1 || column == 4) return "Amounts in barrels or loads, as the icon beside each shows";
    return {};
}

void CTradeParchment::GetTooltipText(CString& out, int32_t) const {
    out.Empty();
    // The tip depends on where the pointer is now, so it is worked out afresh at each call.
    const std::string tip = AreaTip(g_MousePos.x, g_MousePos.y);
    if (!tip.empty()) out = tip.c_str();
}
