/*
 * Edits the trading orders of one route stop: for each good, what is moved, how much and at what
 * price. Load reads the layout; Open checks stop and ship, works out the amount limits, turns the
 * stop's amounts and signed prices into m_rows and fits the paper to the screen. Clicks, typing
 * and drops change m_rows first, then PostRow encodes the row again and sends it as a session
 * command instead of writing to the route store. m_stop is the stop being edited and -1 while
 * closed, so stepping to another stop runs through Close and a full Open.
 */
#include "gamescreen/AutoTradeParchment.h"

#include <algorithm>
#include <cstdio>

#include "2DLib/FormatPositional.h"
#include "2DLib/IniCache.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "commands/Session.h"
#include "commands/handlers/RouteCommands.h"
#include "fleet/FleetManager.h"
#include "gamescreen/GameScreen.h"
#include "world/Goods.h"
#include "world/Merchant.h"
#include "world/World.h"

namespace {
// Without a chart the parchment keeps this size (whole tiles are cut from it).
constexpr int32_t kDefaultWidth = 416;
constexpr int32_t kDefaultHeight = 576;
// Below the bottom line: its buttons and the paper's lower rim, in full and on a short screen.
constexpr int32_t kBottomRim = 64;
constexpr int32_t kTightBottomRim = 36;
// The legends stand this far above the bottom line (16 rows high), and at least this far below the chart.
constexpr int32_t kFullLegendRise = 30;
constexpr int32_t kTightLegendRise = 20;
constexpr int32_t kLegendGap = 2;

// Open divides by this unit to fill the amount box and AmountUnits multiplies by it again, so both
// must use the same value or an untouched row would be posted with another amount.
int32_t UnitsOf(uint8_t good) {
    return RouteTradeUnit(good);
}

// "x y z" of a position key; missing values stay 0.
void ReadTriple(const char* section, const char* key, const char* file, int32_t& x, int32_t& y) {
    char text[64] = {};
    x = y = 0;
    if (g_IniCache.GetString(section, key, "", text, sizeof text, file) == 0) return;
    int z = 0, a = 0, b = 0;
    // Two numbers are enough, as z is dropped. Parsing goes through a and b so that a text with a
    // single number leaves both results at 0 instead of half set.
    if (std::sscanf(text, "%d %d %d", &a, &b, &z) >= 2) {
        x = a;
        y = b;
    }
}
} // namespace

// The action is not stored; it follows from the signs. Amount 20 with price -150 buys from the
// town, 20 with 150 sells to it, 20 with 0 takes from the kontor and -20 with 0 delivers to it.
// Amount 0 means nothing, whatever the price. AmountUnits and SignedPrice are the reverse and must
// keep the same signs.
uint8_t DecodeAutoTradeAction(int32_t amount, int32_t price) {
    if (amount == 0) return AUTOTRADE_NOTHING;
    if (price < 0) return AUTOTRADE_FROM_TOWN;
    if (price > 0) return AUTOTRADE_TO_TOWN;
    return amount > 0 ? AUTOTRADE_FROM_KONTOR : AUTOTRADE_TO_KONTOR;
}

CAutoTradeParchment::CAutoTradeParchment() : CDialogBG("CAutoTradeParchment") {}

CAutoTradeParchment::~CAutoTradeParchment() {
    // Only an open parchment goes through Close; the widgets are removed in either case.
    if (m_stop >= 0) Close();
    RemoveWidgets();
}

CString CAutoTradeParchment::GetClassName() const {
    return CString("CAutoTradeParchment");
}

bool CAutoTradeParchment::Load(const char* file, int32_t number) {
    char section[40];
    FormatPositional(section, sizeof section, "Autotradeparchment%u", static_cast<uint32_t>(number));
    char chart[260] = {};
    // The chart is the one required entry: without it Load fails before any member is changed. The
    // other entries read here fall back to 0.
    if (g_IniCache.GetString(section, "ChartFile", "", chart, sizeof chart, file) == 0) return false;
    m_chartFile = chart;
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    if (m_chartFile.size() >= 2 && m_chartFile.front() == '"' && m_chartFile.back() == '"')
        m_chartFile = m_chartFile.substr(1, m_chartFile.size() - 2);
    m_offsetX = g_IniCache.GetInt(section, "OffsetX", 0, file);
    m_offsetY = g_IniCache.GetInt(section, "OffsetY", 0, file);
    m_fontId = g_IniCache.GetInt(section, "FontID", 0, file);
    m_headlineFontId = g_IniCache.GetInt(section, "HeadlineFontID", 0, file);
    int32_t unused = 0;
    ReadTriple(section, "Close2DPos", file, unused, m_closeY);
    ReadTriple(section, "PrevCityPos", file, m_prevCityX, m_prevCityY);
    LoadWidgets(file, number);
    // FitHeight moves m_closeY and m_prevCityY up on a short screen, so the loaded values are kept
    // apart for it to start from.
    m_fullCloseY = m_closeY;
    m_fullPrevCityY = m_prevCityY;
    m_height = std::max(kDefaultHeight, m_closeY + kBottomRim);
    return true;
}

// The full layout is 644 rows high, taller than an 800 x 600 screen, whose edge would cut the
// bottom line. The rows keep their height (their step buttons fill it); what the screen lacks
// comes out of the paper below the buttons, then the gap between the chart and the legends,
// then the legends' rise above the buttons.
void CAutoTradeParchment::FitHeight(int32_t screenHeight) {
    // Starts from the full layout each time; otherwise the lifts of earlier opens would add up.
    m_closeY = m_fullCloseY;
    m_prevCityY = m_fullPrevCityY;
    m_legendRise = kFullLegendRise;
    int32_t rim = kBottomRim;
    // With the bottom line at 580 and a rim of 64 the layout needs 644 rows, so a 600 row screen
    // leaves an excess of 44. On a tall screen this is negative and nothing below gives way.
    int32_t excess = std::max(kDefaultHeight, m_closeY + rim) - screenHeight;
    // Takes as much of the remaining excess as the given room allows and returns that part.
    // Negative room or excess counts as 0, so the steps can follow each other without checks.
    const auto give = [&excess](int32_t room) {
        const int32_t part = std::clamp(excess, 0, std::max(room, 0));
        excess -= part;
        return part;
    };
    // At most 64 - 36 = 28 rows. Of an excess of 44 this leaves 16 for the next steps.
    rim -= give(kBottomRim - kTightBottomRim);
    const int32_t chartBottom = m_offsetY + m_chart.GetHeight();
    const int32_t gap = m_closeY - m_legendRise - chartBottom;
    int32_t lift = give(gap - kLegendGap);
    // The legends sink towards the buttons by the same number of rows as the bottom line rises, so
    // they stay where they are on the paper and the gap to the chart does not shrink further.
    const int32_t rise = give(kFullLegendRise - kTightLegendRise);
    m_legendRise -= rise;
    lift += rise;
    m_closeY -= lift;
    m_prevCityY -= lift;
    // If the gap gave the remaining 16 rows, the bottom line is at 564 and the paper is 564 + 36 =
    // 600 high. When all the room together is too small, the paper stays taller than the screen
    // and Open puts it at the top edge.
    m_height = std::max(std::min(kDefaultHeight, std::max(screenHeight, 0)), m_closeY + rim);
}

// Taken at each open: the hub loads the shared dialog style after this parchment, so its tile
// size is known only then. The last row step may reach past the chart's right edge.
int32_t CAutoTradeParchment::NeededWidth() const {
    int32_t reach = m_chart.GetWidth();
    Point3 at;
    const int32_t last = m_chart.GetColumnCount() - 1;
    // Row 0 stands for all rows here. Without widgets only the chart's own width counts.
    if (m_widgets && last >= 0 && m_chart.GetCellOrigin(static_cast<uint32_t>(last), 0, at))
        reach = std::max(reach, at.x - m_chart.GetPosition().x + m_widgets[0].pricePlus.GetWidth());
    const int32_t tile = std::max(g_DialogStyle.tileSize, 1);
    const int32_t inner = 2 * m_offsetX + reach + 2 * g_DialogStyle.alphaPixels;
    // Rounded up to whole tiles: with tiles of 32, an inner width of 417 gives 448.
    return std::max(kDefaultWidth, (inner + tile - 1) / tile * tile);
}

CScreen* CAutoTradeParchment::HubScreen() const {
    if (g_pGameScreen) return g_pGameScreen;
    if (g_Parchments.services.mainScreen) return g_Parchments.services.mainScreen;
    return g_ScreenList.GetActiveScreen();
}

bool CAutoTradeParchment::Open(uint16_t stop, uint16_t ship, bool convoy) {
    // The old stop is closed before the new one is checked, so a failed Open leaves the parchment
    // closed, also when it came from ClickNext or ClickPrev.
    if (m_stop >= 0) Close();
    const AutoRouteStop* record = g_RouteStore.GetStop(stop);
    CShip* s = g_FleetManager.GetShip(ship);
    if (!record || g_RouteStore.IsFree(stop) || !s || s->owner >= g_World.merchantCount) return false;
    m_stop = stop;
    m_ship = ship;
    m_convoy = convoy;
    m_merchant = s->owner;
    m_town = record->town;
    m_nextStop = record->next;
    // A stop that is its own successor has nowhere to step to.
    m_stepEnabled = record->next != stop && g_RouteStore.GetStop(record->next) != nullptr;

    // Limits of the amount boxes.
    if (convoy && s->convoy != 0xFFFF) {
        // A convoy's free space is asked for once per unit size, and a negative answer counts as
        // no room.
        m_barrelLimit = std::max(0, g_FleetManager.ConvoyFreeSpaceOfPlayer(s->convoy, kBarrelUnits));
        m_loadLimit = std::max(0, g_FleetManager.ConvoyFreeSpaceOfPlayer(s->convoy, kLoadUnits));
    } else {
        // The cap keeps the multiplication for m_loadLimit within 32 bits, as long as a barrel has
        // no more units than a load.
        m_barrelLimit = static_cast<int32_t>(
            std::min<uint32_t>(s->FreeCargoSpace(kBarrelUnits), 0x7FFFFFFF / kLoadUnits));
        m_loadLimit = m_barrelLimit * kBarrelUnits / kLoadUnits;
    }

    // Rows in the stop's order; a damaged order shows the goods it misses in the free rows.
    bool shown[AUTOTRADE_ROWS] = {};
    // Goods out of range or already shown are skipped, so each good gets exactly one row. An order
    // starting 3, 3, 0 fills the first rows with 3 and 0.
    uint32_t row = 0;
    for (uint32_t p = 0; p < ROUTE_GOODS && row < AUTOTRADE_ROWS; ++p) {
        const uint8_t g = record->order[p];
        if (g >= AUTOTRADE_ROWS || shown[g]) continue;
        shown[g] = true;
        m_rows[row++].good = g;
    }
    for (uint8_t g = 0; g < AUTOTRADE_ROWS && row < AUTOTRADE_ROWS; ++g)
        if (!shown[g]) m_rows[row++].good = g;

    for (AutoTradeRowState& r : m_rows) {
        const int32_t amount = record->amount[r.good];
        const int32_t price = record->price[r.good];
        r.action = DecodeAutoTradeAction(amount, price);
        // Widened before the sign is turned, because the lowest 32-bit value has no positive
        // counterpart.
        const int64_t magnitude = amount < 0 ? -static_cast<int64_t>(amount) : amount;
        if (magnitude >= AUTOTRADE_MAX_UNITS)
            r.amountBox = AUTOTRADE_MAX_BOX;
        else
            r.amountBox = std::min(static_cast<int32_t>(magnitude / UnitsOf(r.good)), GetAmountLimit(r.good));
        const int64_t priceMagnitude = price < 0 ? -static_cast<int64_t>(price) : price;
        r.priceBox = static_cast<int32_t>(std::min<int64_t>(priceMagnitude, AUTOTRADE_PRICE_LIMIT));
    }
    // Taken after the boxes are cut to their limits, so ClickUndo returns to what the player saw
    // on opening, row order included.
    std::copy(std::begin(m_rows), std::end(m_rows), std::begin(m_snapshot));
    m_columnAction = AUTOTRADE_NOTHING;
    m_dragRow = AUTOTRADE_NO_ROW;
    m_highlightRow = AUTOTRADE_NO_ROW;

    // Centred on the screen, x on a multiple of 4.
    m_screen = HubScreen();
    m_width = NeededWidth();
    const int32_t screenW = m_screen && m_screen->GetWidth() > 0 ? m_screen->GetWidth() : 800;
    const int32_t screenH = m_screen && m_screen->GetHeight() > 0 ? m_screen->GetHeight() : 600;
    FitHeight(screenH);
    // Clearing the two lowest bits rounds down to a multiple of 4: 475 becomes 472.
    const int32_t x = ((screenW - m_width) / 2) & ~3;
    CDrawable::SetPosition(std::max(0, x), std::max(0, (screenH - m_height) / 2), 0);
    CDrawable::SetSize(Point3{m_width, m_height, 0});
    if (g_DialogStyle.tileSize > 0) BuildTileMap(m_width, m_height, kDialogStylePlain);
    if (m_screen && m_screen->FindChild(this) < 0) m_screen->AddChild(this);
    CParchmentBase::Open();
    PlaceWidgets();
    return true;
}

void CAutoTradeParchment::Close() {
    HighlightRow(AUTOTRADE_NO_ROW);
    m_dragRow = AUTOTRADE_NO_ROW;
    if (m_screen && m_screen->FindChild(this) >= 0) m_screen->RemoveChild(this);
    RemoveWidgets();
    m_screen = nullptr;
    CDialogBG::Close();
    m_stop = -1;
}

bool CAutoTradeParchment::KillFocus() {
    if (m_dragRow != AUTOTRADE_NO_ROW) {
        // The capture is released first because Drop clears m_dragRow, which is needed to find the
        // widget.
        if (HasWidgets()) m_widgets[m_dragRow].drag.SetCaptured(false);
        Drop(DropTargetAt(MousePos()));
        SyncRows();
    }
    return CDialogBG::KillFocus();
}

const AutoTradeRowState* CAutoTradeParchment::GetRow(int32_t row) const {
    return row >= 0 && row < static_cast<int32_t>(AUTOTRADE_ROWS) ? &m_rows[row] : nullptr;
}

int32_t CAutoTradeParchment::RowOfGood(uint8_t good) const {
    for (int32_t r = 0; r < static_cast<int32_t>(AUTOTRADE_ROWS); ++r)
        if (m_rows[r].good == good) return r;
    return AUTOTRADE_NO_ROW;
}

int32_t CAutoTradeParchment::GetAmountLimit(uint8_t good) const {
    return IsBarrelGood(good) ? m_barrelLimit : m_loadLimit;
}

bool CAutoTradeParchment::HasKontor() const {
    if (m_town == ROUTE_TOWN_UNUSED) return false;
    return g_World.GetOrCreateKontor(m_merchant, m_town, false) != nullptr;
}

// Index 0 holds the buying price and 1 the selling price. The sign is dropped, as SignedPrice adds
// it again from the action; a missing merchant gives 1.
int32_t CAutoTradeParchment::RememberedPrice(uint8_t good, bool buy) const {
    const CMerchant* m = g_World.GetMerchant(m_merchant);
    const int32_t remembered = m ? m->tradePriceA[good][buy ? 0 : 1] : 0;
    // A stored price 0 would turn a town trade into a kontor move, so the least price is 1.
    return std::clamp(remembered < 0 ? -remembered : remembered, 1, AUTOTRADE_PRICE_LIMIT);
}

// The maximum is sent as AUTOTRADE_MAX_UNITS and not as the current limit, so Open can tell it
// from a typed amount. Other boxes are cut to the limit again before they become units.
int32_t CAutoTradeParchment::AmountUnits(const AutoTradeRowState& row) const {
    if (row.action == AUTOTRADE_NOTHING) return 0;
    int32_t units;
    if (row.amountBox == AUTOTRADE_MAX_BOX)
        units = AUTOTRADE_MAX_UNITS;
    else
        units = std::min(std::max(row.amountBox, 0), GetAmountLimit(row.good)) * UnitsOf(row.good);
    return row.action == AUTOTRADE_TO_KONTOR ? -units : units;
}

int32_t CAutoTradeParchment::SignedPrice(const AutoTradeRowState& row) {
    if (row.action == AUTOTRADE_TO_TOWN) return row.priceBox;
    if (row.action == AUTOTRADE_FROM_TOWN) return -row.priceBox;
    return 0;
}

void CAutoTradeParchment::Post(int32_t row, int32_t amount, int32_t price) {
    if (!IsValidRow(row)) return;
    g_Session.SendCommand(MakeRouteGoodOrderCommand(static_cast<uint16_t>(m_stop), m_merchant,
                                                    m_rows[row].good, static_cast<uint16_t>(row), price,
                                                    amount));
}

void CAutoTradeParchment::PostRow(int32_t row) {
    if (!IsValidRow(row)) return;
    Post(row, AmountUnits(m_rows[row]), SignedPrice(m_rows[row]));
}

// With a kontor the cycle is nothing, from town, to town, from kontor, to kontor, nothing. Without
// one it goes from selling straight back to nothing, and a row still set to take from a kontor
// falls back to selling.
uint8_t CAutoTradeParchment::NextAction(uint8_t from) const {
    switch (from) {
    case AUTOTRADE_NOTHING:
        return AUTOTRADE_FROM_TOWN;
    case AUTOTRADE_FROM_TOWN:
        return AUTOTRADE_TO_TOWN;
    case AUTOTRADE_TO_TOWN:
        return HasKontor() ? AUTOTRADE_FROM_KONTOR : AUTOTRADE_NOTHING;
    case AUTOTRADE_FROM_KONTOR:
        return HasKontor() ? AUTOTRADE_TO_KONTOR : AUTOTRADE_TO_TOWN;
    default:
        return AUTOTRADE_NOTHING;
    }
}

void CAutoTradeParchment::StepAction(uint8_t from, uint8_t good) {
    const int32_t row = RowOfGood(good);
    // AUTOTRADE_NOTHING has to stay the highest action value for this range check to hold.
    if (!IsValidRow(row) || from > AUTOTRADE_NOTHING) return;
    AutoTradeRowState& r = m_rows[row];
    r.action = NextAction(from);
    switch (r.action) {
    case AUTOTRADE_FROM_TOWN:
        r.priceBox = RememberedPrice(good, true);
        break;
    case AUTOTRADE_TO_TOWN:
        // Back from a kontor move (no kontor) the box's price stays, but a sale needs a price.
        if (from == AUTOTRADE_FROM_TOWN || r.priceBox <= 0) r.priceBox = RememberedPrice(good, false);
        break;
    default:
        r.priceBox = 0;
        break;
    }
    PostRow(row);
}

void CAutoTradeParchment::ClickAction(int32_t row) {
    if (IsValidRow(row)) StepAction(m_rows[row].action, m_rows[row].good);
}

void CAutoTradeParchment::ClickColumnAction() {
    if (m_stop < 0) return;
    // Every row steps from the column's action and not from its own, so rows that differed before
    // end up alike.
    for (const AutoTradeRowState& r : m_rows)
        StepAction(m_columnAction, r.good);
    m_columnAction = NextAction(m_columnAction);
}

bool CAutoTradeParchment::AreAmountWidgetsShown(int32_t row) const {
    return IsValidRow(row) && m_rows[row].action != AUTOTRADE_NOTHING;
}

bool CAutoTradeParchment::ArePriceWidgetsShown(int32_t row) const {
    return IsValidRow(row) &&
           (m_rows[row].action == AUTOTRADE_TO_TOWN || m_rows[row].action == AUTOTRADE_FROM_TOWN);
}

bool CAutoTradeParchment::IsAmountPlusEnabled(int32_t row) const {
    return AreAmountWidgetsShown(row) && m_rows[row].amountBox != AUTOTRADE_MAX_BOX &&
           m_rows[row].amountBox < GetAmountLimit(m_rows[row].good);
}

bool CAutoTradeParchment::IsAmountMinusEnabled(int32_t row) const {
    return AreAmountWidgetsShown(row) && m_rows[row].amountBox != AUTOTRADE_MAX_BOX;
}

bool CAutoTradeParchment::IsPricePlusEnabled(int32_t row) const {
    return ArePriceWidgetsShown(row) && m_rows[row].priceBox < AUTOTRADE_PRICE_LIMIT;
}

bool CAutoTradeParchment::IsPriceMinusEnabled(int32_t row) const {
    return ArePriceWidgetsShown(row) && m_rows[row].priceBox > 1;
}

void CAutoTradeParchment::ClickAmountPlus(int32_t row) {
    if (!IsValidRow(row) || m_rows[row].action == AUTOTRADE_NOTHING) return;
    AutoTradeRowState& r = m_rows[row];
    if (r.amountBox == AUTOTRADE_MAX_BOX)
        r.amountBox = 0;
    else if (r.amountBox < GetAmountLimit(r.good))
        ++r.amountBox;
    else
        return;
    PostRow(row);
}

// Stepping below 0 wraps to the maximum, and ClickAmountPlus leads from there back to 0. At the
// maximum itself minus does nothing.
void CAutoTradeParchment::ClickAmountMinus(int32_t row) {
    if (!IsValidRow(row) || m_rows[row].action == AUTOTRADE_NOTHING) return;
    AutoTradeRowState& r = m_rows[row];
    if (r.amountBox == AUTOTRADE_MAX_BOX) return;
    r.amountBox = r.amountBox <= 0 ? AUTOTRADE_MAX_BOX : r.amountBox - 1;
    PostRow(row);
}

void CAutoTradeParchment::ClickPricePlus(int32_t row) {
    if (!ArePriceWidgetsShown(row) || m_rows[row].priceBox >= AUTOTRADE_PRICE_LIMIT) return;
    ++m_rows[row].priceBox;
    PostRow(row);
}

void CAutoTradeParchment::ClickPriceMinus(int32_t row) {
    if (!ArePriceWidgetsShown(row) || m_rows[row].priceBox <= 1) return;
    --m_rows[row].priceBox;
    PostRow(row);
}

void CAutoTradeParchment::TypeAmount(int32_t row, bool empty, int32_t value) {
    if (!IsValidRow(row)) return;
    AutoTradeRowState& r = m_rows[row];
    if (empty)
        r.amountBox = 0;
    else if (value < 0)
        r.amountBox = AUTOTRADE_MAX_BOX;
    else
        r.amountBox = std::min(value, GetAmountLimit(r.good));
    PostRow(row);
}

void CAutoTradeParchment::TypePrice(int32_t row, bool empty, int32_t value) {
    if (!IsValidRow(row)) return;
    AutoTradeRowState& r = m_rows[row];
    // An empty box counts as 1, since price 0 would be read as a kontor move. For rows that do not
    // trade with the town, SignedPrice still sends 0.
    r.priceBox = empty ? 1 : std::clamp(value, 1, AUTOTRADE_PRICE_LIMIT);
    PostRow(row);
}

void CAutoTradeParchment::ClickMax() {
    // TypeAmount takes the maximum only as a negative value, so AUTOTRADE_MAX_BOX must stay
    // negative; otherwise it would be cut to the row's limit. Rows already at the maximum send no
    // command.
    for (int32_t row = 0; row < static_cast<int32_t>(AUTOTRADE_ROWS); ++row)
        if (AreAmountWidgetsShown(row) && m_rows[row].amountBox != AUTOTRADE_MAX_BOX)
            TypeAmount(row, false, AUTOTRADE_MAX_BOX);
}

void CAutoTradeParchment::ClickZero() {
    for (int32_t row = 0; row < static_cast<int32_t>(AUTOTRADE_ROWS); ++row)
        if (AreAmountWidgetsShown(row) && m_rows[row].amountBox != 0) TypeAmount(row, false, 0);
}

void CAutoTradeParchment::ClickUndo() {
    if (m_stop < 0) return;
    std::copy(std::begin(m_snapshot), std::end(m_snapshot), std::begin(m_rows));
    // In row order: each good moved to its row leaves the earlier rows as they are.
    for (int32_t row = 0; row < static_cast<int32_t>(AUTOTRADE_ROWS); ++row)
        PostRow(row);
    m_columnAction = AUTOTRADE_NOTHING;
}

bool CAutoTradeParchment::ClickNext() {
    if (m_stop < 0 || !m_stepEnabled) return false;
    return Open(m_nextStop, m_ship, m_convoy);
}

bool CAutoTradeParchment::ClickPrev() {
    if (m_stop < 0 || !m_stepEnabled) return false;
    // The predecessor in the ring; a chain that does not close keeps the parchment where it is.
    uint16_t at = static_cast<uint16_t>(m_stop);
    // In a ring 4, 7, 9 opened at 4, the walk passes 4 and 7 and stops at 9, whose successor is 4.
    // The guard ends the walk after stopCount steps if the chain loops without coming back.
    for (uint32_t guard = 0; guard < g_RouteStore.stopCount; ++guard) {
        const AutoRouteStop* s = g_RouteStore.GetStop(at);
        if (!s) return false;
        if (s->next == static_cast<uint16_t>(m_stop)) return Open(at, m_ship, m_convoy);
        at = s->next;
    }
    return false;
}

void CAutoTradeParchment::BeginDrag(int32_t row) {
    if (IsValidRow(row)) m_dragRow = row;
}

void CAutoTradeParchment::Drop(int32_t targetRow) {
    const int32_t from = m_dragRow;
    m_dragRow = AUTOTRADE_NO_ROW;
    if (!IsValidRow(from)) return;
    int32_t to = targetRow;
    // Tested before the range checks, which would take the marker for a place above or below the
    // list. A drop on no row leaves the order as it is.
    if (targetRow == AUTOTRADE_NO_ROW)
        to = from;
    else if (targetRow < 0)
        to = 0;
    else if (targetRow >= static_cast<int32_t>(AUTOTRADE_ROWS))
        to = AUTOTRADE_ROWS - 1;
    if (to == from) return;
    const AutoTradeRowState moved = m_rows[from];
    // Dragging row 5 to 2 shifts rows 2 to 4 down by one, and dragging 2 to 5 shifts 3 to 5 up.
    // The ranges overlap, so the downward shift has to copy from the end or it would overwrite
    // rows not yet moved.
    if (to < from)
        std::move_backward(m_rows + to, m_rows + from, m_rows + from + 1);
    else
        std::move(m_rows + from + 1, m_rows + to + 1, m_rows + from);
    m_rows[to] = moved;
    // Only the moved good is posted, with its new row number; the shifted rows send nothing.
    PostRow(to);
}
