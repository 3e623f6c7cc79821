// The trade window's life: loading, opening for a pair of sides, reading both sides from the
// game every frame, unit prices and the price preview. The input side (quantity steps and
// the trade commands) is in TradeParchmentInput.cpp, the drawing in TradeParchmentDraw.cpp.
#include "gamescreen/TradeParchment.h"

#include <algorithm>
#include <cstdio>

#include "2DLib/FormatPositional.h"
#include "2DLib/FrameClock.h"
#include "2DLib/IniCache.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "commands/Session.h"
#include "fleet/Convoy.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/TradeParchmentSupport.h"
#include "sidemenus/SideMenuBase.h"
#include "townview/LightningView.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/World.h"
#include "sidemenus/SideMenu_Ship.h"

using namespace trade_parchment;

namespace {

constexpr int32_t kParchmentDepth = 100;
// The hub's button template of the close buttons.
constexpr int32_t kCloseTemplate = 5;
// The top byte is the alpha. It starts at 0, so Fade has nothing to do until Preview raises the
// alpha to 0xFF for a hovered price.
constexpr uint32_t kPreviewStart = 0x00FFFFFFu;
// Ship change marks that touch what the window shows: crew, cargo, weapons.
constexpr uint16_t kShipShownMarks = 0x16;
constexpr uint32_t kConvoyChanged = 0x1;
// Convoy members are watched for two of the three bits in kShipShownMarks (0x2 and 0x4); a change
// that sets only 0x10 does not make RefreshConvoy read again.
constexpr uint16_t kMemberShownMarks = 0x6;

// Gives an index into g_DialogButtons. The bounds are inclusive: a column 48 wide takes template
// 2, one 49 wide takes 3, and anything above 96 takes 4.
int32_t TemplateForWidth(int32_t width) {
    if (width <= 16) return 0;
    if (width <= 32) return 1;
    if (width <= 48) return 2;
    if (width <= 96) return 3;
    return 4;
}

// Two numbers are enough, the third then stays 0: "120 40" gives {120, 40, 0}. A missing key or a
// text with fewer than two numbers gives the zero point, so a position left out of the ini file
// falls on the window's own origin.
Point3 ReadTriple(const char* section, const char* key, const char* file) {
    char text[64];
    Point3 p{};
    if (g_IniCache.GetString(section, key, "0 0 0", text, sizeof text, file) == 0) return p;
    int x = 0, y = 0, z = 0;
    if (std::sscanf(text, "%d %d %d", &x, &y, &z) >= 2) p = Point3{x, y, z};
    return p;
}

// A started barrel counts as a whole one: one unit more than three full barrels gives 4. The sum
// is taken in 64 bits so that adding load and fixed load, or a whole store, does not overflow on
// the way in.
int32_t RoundUpToFass(int64_t units) {
    if (units <= 0) return 0;
    return static_cast<int32_t>((units + kBarrelUnits - 1) / kBarrelUnits);
}

// Goods 0..19 by their trade unit, the hand weapons by tens (ships and kontors) or as stored.
int32_t ToTradeUnits(uint32_t good, int32_t stock, bool weaponsInTens) {
    // Divisions here round down, so a part of a trade unit is not offered: 37 hand weapons become
    // 3 when counted by tens and stay 37 when taken as stored. Zero or negative stock reads as 0.
    if (stock <= 0) return 0;
    if (good >= static_cast<uint32_t>(kTradeGoodCount)) return weaponsInTens ? stock / 10 : stock;
    return stock / GetSaleUnit(good);
}

} // namespace

CTradeParchment::CTradeParchment() : CTradeParchment("CTradeParchment") {}

// Each step button points at its own element of m_quantityEntry, which lives in the same object
// and so lasts as long as the button. Load sets the pointers again after it has copied the
// templates onto the buttons.
CTradeParchment::CTradeParchment(const char* className) : CDialogBG(className) {
    for (int32_t i = 0; i < kTradeSteps; ++i)
        m_quantity[i].SetUserData(&m_quantityEntry[i]);
    Reset();
}

// Closing comes first: the screens hold plain pointers to the window and its buttons, and these
// must be taken out before the members are destroyed. The texture list is released with the file
// name it was loaded from.
CTradeParchment::~CTradeParchment() {
    Close();
    if (m_textureList != 0) g_TextureList.Unload(m_textureFile.c_str(), m_textureList);
}

CString CTradeParchment::GetClassName() const {
    return CDialogBG::GetClassName();
}

// The answer can change while the window is open, for instance when the game screen comes or goes.
// Open therefore keeps its result in m_hub, and Close uses that instead of asking again.
CScreen* CTradeParchment::HubScreen() const {
    if (g_pGameScreen) return g_pGameScreen;
    if (g_Parchments.services.mainScreen) return g_Parchments.services.mainScreen;
    return g_ScreenList.GetActiveScreen();
}

// In these kinds the left side is the market of town m_b and the row buttons carry prices. In the
// others goods only move between two stores, and the buttons carry arrows.
bool CTradeParchment::IsMarketKind() const {
    return m_kind == kTradeMarketShip || m_kind == kTradeMarketKontor || m_kind == kTradeMarketConvoy;
}

// Takes the chart's column number, not the array index 0 or 1. The pointer is valid until the next
// Load or Reset, since both replace or free the button arrays.
CQuorlenButton* CTradeParchment::GetRowButton(int32_t column, int32_t row) const {
    if (column != kTradeBuyColumn && column != kTradeSellColumn) return nullptr;
    if (row < 0 || row >= m_rowButtonCount) return nullptr;
    return &m_rowButtons[column - kTradeBuyColumn][row];
}

int32_t CTradeParchment::GetBuyPrice(int32_t good) const {
    return good >= 0 && good < kTradePricedGoods ? m_buy[good] : 0;
}
int32_t CTradeParchment::GetSellPrice(int32_t good) const {
    return good >= 0 && good < kTradePricedGoods ? m_sell[good] : 0;
}
int32_t CTradeParchment::GetAveragePrice(int32_t good) const {
    return good >= 0 && good < kGoodCount ? m_average[good] : 0;
}
// Index 0 is the armed sailors, index 1 + w the number of ship weapons of type w. The right side
// uses the same layout, with the kontor's hand weapons at index 0.
int32_t CTradeParchment::GetLeftArmament(int32_t i) const {
    return i >= 0 && i < kTradeArmamentCount ? m_leftArms[i] : 0;
}
int32_t CTradeParchment::GetRightArmament(int32_t i) const {
    return i >= 0 && i < kTradeArmamentCount ? m_rightArms[i] : 0;
}

// Close must run first, because it needs m_hub, the button arrays and their count to take the
// controls off the screens. The texture list is left loaded; Load or the destructor releases it.
void CTradeParchment::Reset() {
    Close();
    CDrawable::Init();
    m_chart.Clear();
    m_rowButtons[0].reset();
    m_rowButtons[1].reset();
    // Must be 0 before ClearAmounts below, which writes to as many row buttons as this count says,
    // and the arrays have just been freed.
    m_rowButtonCount = 0;
    m_hoverRow = m_hoverColumn = -1;
    m_kind = m_a = m_b = -1;
    ClearAmounts();
    m_leftTitle.clear();
    m_rightTitle.clear();
    m_preview.clear();
    m_leftCapacity = m_rightCapacity = 0;
    m_lastIcon = m_fassIcon = m_moneyIcon = nullptr;
    m_shipImage = m_kontorImage = m_marketImage = nullptr;
    m_unaffordable = 0;
    m_noSpace = kNoSpaceNone;
    m_dirty = 0;
    m_previewColour = 0;
    m_nextFade = m_lastFade = 0;
    m_step = 0;
}

// Besides the numbers this puts "0" on the row buttons. For a transfer kind SetRowCaptions has to
// run afterwards to bring the arrows back, as Open does.
void CTradeParchment::ClearAmounts() {
    std::fill(std::begin(m_left), std::end(m_left), 0);
    std::fill(std::begin(m_right), std::end(m_right), 0);
    std::fill(std::begin(m_buy), std::end(m_buy), 0);
    std::fill(std::begin(m_sell), std::end(m_sell), 0);
    std::fill(std::begin(m_average), std::end(m_average), 0);
    std::fill(std::begin(m_leftArms), std::end(m_leftArms), 0);
    std::fill(std::begin(m_rightArms), std::end(m_rightArms), 0);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t r = 0; r < m_rowButtonCount; ++r)
            m_rowButtons[c][r].SetText("0");
}

// Reads the section "Tradeparchment" plus the number, so 3 means "Tradeparchment3". The result is
// true only with a chart file entry and the money, last and barrel icons found; the ship, kontor
// and market pictures may be missing without failing the load.
bool CTradeParchment::Load(const char* file, int32_t number) {
    char section[40];
    FormatPositional(section, sizeof section, "Tradeparchment%u", static_cast<uint32_t>(number));
    // The window's own pictures may come as a list of their own in the same file.
    const int32_t list = g_IniCache.GetInt(section, "TextureList", 0, file);
    if (list != 0 && list != m_textureList) {
        // The old list has to go while m_textureFile still names the file it came from. If the new
        // list fails to load, 0 is stored, so nothing is unloaded for it later and the next Load
        // tries again.
        if (m_textureList != 0) g_TextureList.Unload(m_textureFile.c_str(), m_textureList);
        m_textureList = g_TextureList.Load(file, list) ? list : 0;
        m_textureFile = file;
    }
    const int32_t fassId = g_IniCache.GetInt(section, "FassTexID", 0, file);
    const int32_t lastId = g_IniCache.GetInt(section, "LastTexID", 0, file);
    const int32_t moneyId = g_IniCache.GetInt(section, "MoneyTexID", 0, file);
    const int32_t chartId = g_IniCache.GetInt(section, "ChartID", 0, file);
    const int32_t kontorId = g_IniCache.GetInt(section, "KontorTexID", 0, file);
    const int32_t marketId = g_IniCache.GetInt(section, "MarktTexID", 0, file);
    const int32_t shipId = g_IniCache.GetInt(section, "SchiffTexID", 0, file);
    m_titleY = g_IniCache.GetInt(section, "TitleYPos", 0, file);
    m_infoY = g_IniCache.GetInt(section, "InfoYPos", 0, file);
    m_infoXOffs = g_IniCache.GetInt(section, "InfoXOffs", 0, file);
    m_quantitySpacing = g_IniCache.GetInt(section, "QuantitySpacing", 0, file);
    m_chartPos = ReadTriple(section, "Chart2DPos", file);
    m_quantityPos = ReadTriple(section, "Quantity2DPos", file);
    m_pricePos = ReadTriple(section, "Price2DPos", file);
    m_closePos = ReadTriple(section, "Close2DPos", file);
    m_leftImgPos = ReadTriple(section, "LeftImg2DPos", file);
    m_rightImgPos = ReadTriple(section, "RightImg2DPos", file);
    m_minSize = ReadTriple(section, "MinSize2D", file);

    char chartFile[260];
    const bool haveChart = g_IniCache.GetValue(section, "ChartFile", chartFile, sizeof chartFile, file);
    if (haveChart) m_chart.Load(chartFile, static_cast<uint32_t>(chartId));
    // The height from the chart file is kept because Open may squeeze the rows for a low view.
    // Each fresh opening starts again from this value, so the squeezing does not add up.
    m_loadedRowHeight = m_chart.GetRowHeight();
    m_lift = 0;

    // The row number doubles as the good's number when amounts and prices are looked up, so rows
    // beyond the goods get no button. The chart must be loaded before this line, as it gives the
    // count and the column widths.
    m_rowButtonCount = std::clamp(m_chart.GetRowCount(), 0, kGoodCount);
    for (int32_t c = 0; c < 2; ++c) {
        m_rowButtons[c] = std::make_unique<CTradeRowButton[]>(static_cast<size_t>(m_rowButtonCount));
        // Array 0 belongs to the buy column and array 1 to the sell column. This counts on the two
        // columns being neighbours in the chart, as InvalidateTradeColumns does too.
        const int32_t t = TemplateForWidth(m_chart.GetColumnWidth(kTradeBuyColumn + c));
        for (int32_t r = 0; r < m_rowButtonCount; ++r) {
            g_DialogButtons[t].CopyTo(m_rowButtons[c][r]);
            m_rowButtons[c][r].owner = this;
            m_rowButtons[c][r].row = r;
            m_rowButtons[c][r].column = kTradeBuyColumn + c;
            m_rowButtons[c][r].SetType(kButtonPermanent);
            m_rowButtons[c][r].SetText("0");
        }
    }
    // The order must match kStepUnits {1, 5, 50, 0} in ComputeUnitPrices and Preview: button,
    // caption and amount share the index held in m_step. "Max" has no fixed amount and takes the
    // whole stock of the giving side.
    static const char* const kCaptions[kTradeSteps] = {"1", "5", "50", "Max"};
    g_DialogButtons[1].CopyTo(m_quantity[0]);
    g_DialogButtons[1].CopyTo(m_quantity[1]);
    g_DialogButtons[1].CopyTo(m_quantity[2]);
    g_DialogButtons[2].CopyTo(m_quantity[3]);
    for (int32_t i = 0; i < kTradeSteps; ++i) {
        m_quantity[i].SetType(kButtonCheck);
        m_quantity[i].SetText(kCaptions[i]);
        m_quantity[i].SetCheckText(kCaptions[i]);
        m_quantity[i].SetUserData(&m_quantityEntry[i]);
        // The first step starts checked and m_step is set to 0 below; the two must agree, or the
        // prices would belong to another step than the one shown.
        m_quantity[i].SetChecked(i == 0);
    }
    g_DialogButtons[kCloseTemplate].CopyTo(m_close);
    m_step = 0;

    // Looked up after the window's own texture list has been loaded, so that its pictures can be
    // found too.
    m_moneyIcon = g_TextureList.FindTexture(moneyId);
    m_lastIcon = g_TextureList.FindTexture(lastId);
    m_fassIcon = g_TextureList.FindTexture(fassId);
    m_kontorImage = g_TextureList.FindTexture(kontorId);
    m_marketImage = g_TextureList.FindTexture(marketId);
    m_shipImage = g_TextureList.FindTexture(shipId);
    return haveChart && m_moneyIcon && m_lastIcon && m_fassIcon;
}

// Market rows get no text here, since ComputeUnitPrices writes their prices. Visibility follows
// IsShowing, so Open calls this only after it has made the window visible.
void CTradeParchment::SetRowCaptions() {
    const bool transfer = !IsMarketKind();
    for (int32_t r = 0; r < m_rowButtonCount; ++r) {
        if (transfer) {
            m_rowButtons[0][r].SetText("<");
            m_rowButtons[1][r].SetText(">");
        }
        // Kind 5 has only its eleven rows.
        const bool shown = m_kind != kTradeShipArmament || r < kTradeArmamentRows;
        for (int32_t c = 0; c < 2; ++c) {
            m_rowButtons[c][r].SetVisible(shown && IsShowing());
            if (!shown) m_rowButtons[c][r].Enable(false);
        }
    }
}

// Repaints the buy and sell columns over the full height of the table. A column the chart does not
// have is skipped, and a negative height counts as 0.
void CTradeParchment::InvalidateTradeColumns() {
    for (int32_t c = kTradeBuyColumn; c <= kTradeSellColumn; ++c) {
        Point3 o;
        if (!m_chart.GetColumnOrigin(static_cast<uint32_t>(c), o)) continue;
        g_ScreenList.InvalidateRect(
            RECT{o.x, o.y, o.x + m_chart.GetColumnWidth(c), o.y + std::max(m_chart.GetHeight(), 0)});
    }
}

// What a means depends on the kind: a ship, a convoy, or for market and kontor the merchant who
// owns the kontor; b is the town. If the window is already showing, the call swaps only the
// contents and keeps place, chosen step and screen. Otherwise it also sizes and places the window
// and hands the controls to the hub. An unknown kind changes nothing.
void CTradeParchment::Open(int32_t kind, int32_t a, int32_t b) {
    if (kind < kTradeShipKontor || kind > kTradeShipArmament) return;
    m_kind = kind;
    m_a = a;
    m_b = b;
    if (kind == kTradeShipKontor || kind == kTradeMarketShip || kind == kTradeConvoyKontor ||
        kind == kTradeMarketConvoy) {
        // Of the four kinds let in here, the two with a ship are numbered up to kTradeMarketShip
        // and the two with a convoy above it. New kinds must keep that order or this choice
        // breaks.
        const CShip* s = (kind <= kTradeMarketShip) ? TradingShip(a) : ConvoyLeader(a);
        if (!s) {
            // A side that left closes what shows it.
            if (IsShowing()) Close();
            return;
        }
    }

    ClearAmounts();
    m_leftCapacity = m_rightCapacity = 0;
    // With the old amounts cleared, this makes the next Update read both sides and compute prices
    // whatever the change marks say.
    m_dirty = 1;
    // Repaints a 248 by 96 box near the bottom centre of the view, with 20 pixels around it. For a
    // view at 0, 0 of 800 by 600 the rectangle runs from 256, 380 to 544, 516.
    if (g_pLightningView) {
        const int32_t cx = g_pLightningView->GetX() + g_pLightningView->GetWidth() / 2;
        const int32_t bottom = g_pLightningView->GetY() + g_pLightningView->GetHeight();
        g_ScreenList.InvalidateRect(
            RECT{cx - 124 - 20, bottom - 200 - 20, cx + 124 + 20, bottom - 200 + 96 + 20});
    }

    // Looked up just for the kinds where a is a ship number. For the others the same number would
    // name a merchant or a convoy, and an unrelated ship could come back.
    CShip* ship = (kind == kTradeShipKontor || kind == kTradeMarketShip || kind == kTradeShipArmament)
                      ? g_FleetManager.GetShip(static_cast<uint16_t>(a))
                      : nullptr;
    // Capacities are kept in load units, not barrels; FreeFass and MakeTitles divide them later. A
    // kontor that is not found leaves 0. A convoy's own capacity is not set here: RefreshConvoy
    // adds it up from the members on the first Update, which m_dirty forces.
    switch (kind) {
    case kTradeMarketKontor:
        if (const CKontor* k = FindKontor(static_cast<uint32_t>(a), static_cast<uint32_t>(b)))
            m_rightCapacity = k->storageCapacity * kLoadUnits;
        break;
    case kTradeMarketShip:
        if (ship) m_rightCapacity = ship->capacity;
        break;
    case kTradeShipKontor:
    case kTradeShipArmament:
        if (ship) {
            m_leftCapacity = ship->capacity;
            if (const CKontor* k = FindKontor(ship->owner, static_cast<uint32_t>(b)))
                m_rightCapacity = k->storageCapacity * kLoadUnits;
        }
        break;
    case kTradeConvoyKontor:
        if (const CConvoy* c = g_FleetManager.GetConvoy(static_cast<uint16_t>(a)))
            if (const CKontor* k = FindKontor(c->owner, static_cast<uint32_t>(b)))
                m_rightCapacity = k->storageCapacity * kLoadUnits;
        break;
    default:
        break;
    }
    // Fills the weapon counts and the titles at once instead of waiting for the next Update.
    if (kind == kTradeShipArmament) RefreshArmament();

    m_previewColour = kPreviewStart;
    InvalidateTradeColumns();

    // An open window keeps its position, its children and the chosen step. The captions must still
    // be set, as ClearAmounts has put "0" on the buttons and the new kind may show other rows.
    if (IsShowing()) {
        SetRowCaptions();
        Invalidate();
        return;
    }

    // Size: the style's drawing texture, or the window's own minimum when that is larger.
    const TextureRect& d = g_DialogStyle.drawingRect;
    const int32_t w = std::max(d.width, m_minSize.x);
    int32_t h = std::max(d.height, m_minSize.y);
    const int32_t sw = g_DialogStyle.shadowRightRect.width;
    const int32_t sh = g_DialogStyle.shadowBottomRect.height;
    int32_t vx = 0, vy = 0, vw = 800, vh = 600;
    if (g_pLightningView) {
        vx = g_pLightningView->GetX();
        vy = g_pLightningView->GetY();
        vw = g_pLightningView->GetWidth();
        vh = g_pLightningView->GetHeight();
    }
    // A view too short for the whole window (the hub at 800x600) gets lower rows: everything
    // below the table moves up with it, so the title, the steps and the close button stay on it.
    m_chart.SetRowHeight(m_loadedRowHeight);
    m_lift = 0;
    // At least 1, because the row count is a divisor below.
    const int32_t rows = std::max(m_chart.GetRowCount(), 1);
    const int32_t over = h + sh - vh;
    // The height missing in the view is shared among the rows, rounded up: 25 pixels too many over
    // 20 rows take 2 from each row, which gives a lift of 40. The minimum row height can stop this
    // earlier, so m_lift is worked out from the height really used and not from the overshoot.
    if (over > 0) {
        const int32_t rowHeight = std::max(m_loadedRowHeight - (over + rows - 1) / rows, kTradeMinRowHeight);
        m_lift = (m_loadedRowHeight - rowHeight) * rows;
        m_chart.SetRowHeight(rowHeight);
        h -= m_lift;
    }
    // A view narrower than the window (the hub at 800x600) keeps its left edge on the display;
    // the window then reaches over the side menu.
    const int32_t x = std::max((vx + (vw - w) / 2) & ~3, vx);
    // The shadow counts in the height when centring: a window of 560 with a shadow of 8 in a view
    // of 600 starts 16 below the view's top. One that is still too tall starts at the top edge.
    const int32_t y = vy + std::max((vh - h - sh) / 2, 0);
    SetVisible(true);
    CDrawable::SetPosition(Point3{x, y, kParchmentDepth});
    // The size includes the shadow on the right and at the bottom, whereas the tile map below
    // covers just the parchment itself.
    CDrawable::SetSize(Point3{w + sw, h + sh, 0});
    // Our background is the tiled parchment; the tile map also marks the window as open.
    const int32_t tile = std::max(g_DialogStyle.tileSize, 1);
    // Both sides are rounded up to whole tiles and are at least one tile long: a width of 250 with
    // tiles of 64 becomes 256.
    BuildTileMap(std::max((w + tile - 1) / tile * tile, tile), std::max((h + tile - 1) / tile * tile, tile),
                 kDialogStylePlain);
    CParchmentBase::Open();
    // The row buttons below take their places from the chart's cells, so the row height and this
    // position must be set before that loop.
    m_chart.SetPosition(x + m_chartPos.x, y + m_chartPos.y);
    // Remembered so that Close takes the controls from the very screen that got them, even if
    // another one would be chosen by then.
    m_hub = HubScreen();
    if (m_hub && m_hub->FindChild(this) < 0) m_hub->AddChild(this);
    for (int32_t r = 0; r < m_rowButtonCount; ++r)
        for (int32_t c = 0; c < 2; ++c) {
            Point3 o;
            if (!m_chart.GetCellOrigin(static_cast<uint32_t>(kTradeBuyColumn + c), static_cast<uint32_t>(r),
                                       o))
                continue;
            CQuorlenButton& button = m_rowButtons[c][r];
            button.CDrawable::SetPosition(Point3{o.x, o.y, kParchmentDepth});
            button.SetVisible(true);
            if (m_hub) m_hub->AddChild(&button);
        }
    // Has to follow the loop above, which made the placed buttons visible: this hides the rows
    // that the armament kind does not use.
    SetRowCaptions();
    // The steps stand side by side, each starting where the one before ends plus the spacing. They
    // lie below the table and so move up by m_lift.
    int32_t qx = x + m_quantityPos.x;
    for (int32_t i = 0; i < kTradeSteps; ++i) {
        m_quantity[i].CDrawable::SetPosition(Point3{qx, y + m_quantityPos.y - m_lift, kParchmentDepth});
        m_quantity[i].SetVisible(true);
        m_quantity[i].SetChecked(i == 0);
        qx += m_quantity[i].GetWidth() + m_quantitySpacing;
        if (m_hub) m_hub->AddChild(&m_quantity[i]);
    }
    m_step = 0;
    m_centreX = x + GetWidth() / 2;
    m_close.CDrawable::SetPosition(Point3{x + m_closePos.x, y + m_closePos.y - m_lift, kParchmentDepth});
    m_close.SetVisible(true);
    if (m_hub) m_hub->AddChild(&m_close);
    Invalidate();
    // The ship menu stays: its transfer page works with the trade window.
    if (CMenuBase::GetCurrent() && CMenuBase::GetCurrent() != g_pSideMenuShip) CMenuBase::Request(nullptr, 0);
}

// Takes out pointers and destroys nothing; the buttons stay members of the window. It also runs
// for a screen that may not hold these controls, so RemoveChild has to accept drawables that are
// not its children.
void CTradeParchment::RemoveControls(CScreen* screen) {
    if (!screen) return;
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t r = 0; r < m_rowButtonCount; ++r)
            screen->RemoveChild(&m_rowButtons[c][r]);
    for (CQuorlenButton& q : m_quantity)
        screen->RemoveChild(&q);
    screen->RemoveChild(&m_close);
    screen->RemoveChild(this);
}

// Does nothing on a closed window, so Reset, Open and the destructor may call it freely. Kind,
// sides and amounts keep their values; only the showing state, the screen links and the hover
// position are dropped.
void CTradeParchment::Close() {
    if (!IsShowing()) return;
    SetVisible(false);
    CDialogBG::Close();
    RemoveControls(m_hub);
    // If the active screen is not the remembered hub, the controls are taken off it as well.
    // Either screen may be null, which RemoveControls accepts.
    if (m_hub != g_ScreenList.GetActiveScreen()) RemoveControls(g_ScreenList.GetActiveScreen());
    // Open does not touch the close button's state, so it is put back to normal here for the next
    // opening.
    m_close.SetState(kStateNormal);
    m_hub = nullptr;
    m_hoverRow = m_hoverColumn = -1;
}

// ---- Reading the sides ----

bool CTradeParchment::RefreshShip(int32_t* side) {
    CShip* s = g_FleetManager.GetShip(static_cast<uint16_t>(m_a));
    if (!s) return false;
    // Without a mark that concerns the window the old amounts stand and reading is skipped.
    // m_dirty overrides this after an opening, when the amounts were just cleared.
    if (!m_dirty && (s->changeMarks & kShipShownMarks) == 0) return false;
    int32_t fresh[kTradeAmountCount] = {};
    for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g)
        fresh[g] = ToTradeUnits(g, s->cargo[g], true);
    // The slot behind the goods holds the used space in barrels, rounded up and with the fixed
    // load included. The titles and the space checks read it from there.
    fresh[kTradeUsedHold] = RoundUpToFass(static_cast<int64_t>(s->load) + s->fixedLoad);
    const bool changed = !std::equal(fresh, fresh + kTradeAmountCount, side);
    std::copy(fresh, fresh + kTradeAmountCount, side);
    // Only here are the ship's averages wanted. In the transfer kinds RefreshKontor fills the same
    // array with the kontor's averages.
    if (m_kind == kTradeMarketShip) s->GetAveragePrices(m_average);
    return changed || m_dirty;
}

// Only members owned by the local merchant count, for cargo, capacity and averages alike. The
// first pass looks for change marks, and the second adds everything up when something has changed
// or m_dirty is set.
bool CTradeParchment::RefreshConvoy(int32_t* side) {
    const CConvoy* c = g_FleetManager.GetConvoy(static_cast<uint16_t>(m_a));
    if (!c) return false;
    const uint16_t me = g_Session.localMerchantIndex;
    bool forced = m_dirty || (c->changeMarks & kConvoyChanged) != 0;
    ForEachMember(*c, [&](const CShip& s) {
        if (s.owner == me && (s.changeMarks & kMemberShownMarks) != 0) forced = true;
    });
    if (!forced) return false;

    int64_t cargo[kGoodCount] = {};
    double average[kGoodCount] = {};
    int64_t used = 0;
    int64_t capacity = 0;
    ForEachMember(*c, [&](const CShip& s) {
        if (s.owner != me) return;
        capacity += s.capacity;
        // Each ship is rounded up on its own before adding, because a barrel cannot be shared
        // between holds: two ships carrying one unit each use two barrels, not one.
        used +=
            static_cast<int64_t>(RoundUpToFass(static_cast<int64_t>(s.load) + s.fixedLoad)) * kBarrelUnits;
        int32_t prices[SHIP_GOODS];
        s.GetAveragePrices(prices);
        for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g) {
            // The average is built ship by ship from the total before and after this one. Ten
            // barrels at 100 followed by thirty at 200 give (100 * 10 + 30 * 200) / 40 = 175.
            const int64_t before = cargo[g] / kBarrelUnits;
            cargo[g] += std::max(s.cargo[g], 0);
            const int64_t after = cargo[g] / kBarrelUnits;
            // Weighted by the amounts; a good below one barrel keeps 0.
            if (after > 0 && g < static_cast<uint32_t>(kTradeGoodCount)) {
                const double fass = static_cast<double>(std::max(s.cargo[g], 0)) / kBarrelUnits;
                // Goods not traded by the barrel have prices for ten barrels. They are averaged
                // per barrel and multiplied by ten again when stored: 500 counts as 50.0 here and
                // ends as 500.
                const double unit = IsBarrelGood(g) ? prices[g] : prices[g] / 10.0;
                average[g] =
                    (average[g] * static_cast<double>(before) + fass * unit) / static_cast<double>(after);
            }
        }
    });
    int32_t fresh[kTradeAmountCount] = {};
    for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g)
        fresh[g] = ToTradeUnits(g, static_cast<int32_t>(std::min<int64_t>(cargo[g], INT32_MAX)), true);
    // The sum consists of whole barrels per ship, so this division loses nothing. The totals are
    // capped at INT32_MAX before they are narrowed.
    fresh[kTradeUsedHold] = static_cast<int32_t>(std::min<int64_t>(used / kBarrelUnits, INT32_MAX));
    const int32_t cap = static_cast<int32_t>(std::min<int64_t>(capacity, INT32_MAX));
    // The convoy is the right side against the market and the left side against the kontor, so
    // this must fit the array that RefreshSides passes in as side.
    if (m_kind == kTradeMarketConvoy) {
        m_rightCapacity = cap;
        for (uint32_t g = 0; g < static_cast<uint32_t>(kTradeGoodCount); ++g)
            m_average[g] = static_cast<int32_t>(IsBarrelGood(g) ? average[g] : average[g] * 10.0);
    } else {
        m_leftCapacity = cap;
    }
    const bool changed = !std::equal(fresh, fresh + kTradeAmountCount, side);
    std::copy(fresh, fresh + kTradeAmountCount, side);
    return changed || m_dirty;
}

// The kontor is the right side in all kinds that have one. Its owner comes from the ship or convoy
// in m_a, or is m_a itself against the market. Stock is read on each call without looking at
// change marks, and the comparison with m_right tells whether to repaint.
bool CTradeParchment::RefreshKontor() {
    uint32_t owner = static_cast<uint32_t>(m_a);
    if (m_kind == kTradeShipKontor || m_kind == kTradeShipArmament) {
        const CShip* s = g_FleetManager.GetShip(static_cast<uint16_t>(m_a));
        if (!s) return false;
        owner = s->owner;
    } else if (m_kind == kTradeConvoyKontor) {
        const CConvoy* c = g_FleetManager.GetConvoy(static_cast<uint16_t>(m_a));
        if (!c) return false;
        owner = c->owner;
    }
    const CKontor* k = FindKontor(owner, static_cast<uint32_t>(m_b));
    if (!k) return false;
    int32_t fresh[kTradeAmountCount] = {};
    // The used space starts from what the kontor stores besides its goods, then adds the raw
    // stock. Summing before rounding up gives one rounding for the whole store.
    int64_t sum = k->extraStoredUnits;
    for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g) {
        fresh[g] = ToTradeUnits(g, k->goods.stock[g], true);
        sum += std::max(k->goods.stock[g], 0);
    }
    fresh[kTradeUsedHold] = RoundUpToFass(sum);
    k->GetAveragePrices(m_average);
    bool changed = false;
    for (int32_t g = 0; g < kTradePricedGoods; ++g)
        changed |= fresh[g] != m_right[g];
    changed |= fresh[kTradeUsedHold] != m_right[kTradeUsedHold];
    std::copy(fresh, fresh + kTradeAmountCount, m_right);
    return changed || m_dirty;
}

// The market is always the left side. Its hand weapons are taken as stored, not by tens as for
// ships and kontors. The used space slot holds the town's total stock in barrels, which the title
// shows without a capacity.
bool CTradeParchment::RefreshMarket() {
    const CTown* t = g_World.GetTown(static_cast<uint32_t>(m_b));
    if (!t) return false;
    int32_t fresh[kTradeAmountCount] = {};
    int64_t sum = 0;
    for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g) {
        fresh[g] = ToTradeUnits(g, t->goods.stock[g], false);
        sum += std::max(t->goods.stock[g], 0);
    }
    fresh[kTradeUsedHold] = RoundUpToFass(sum);
    bool changed = false;
    for (int32_t g = 0; g < kTradePricedGoods; ++g)
        changed |= fresh[g] != m_left[g];
    std::copy(fresh, fresh + kTradeAmountCount, m_left);
    return changed || m_dirty;
}

bool CTradeParchment::RefreshArmament() {
    CShip* s = g_FleetManager.GetShip(static_cast<uint16_t>(m_a));
    if (!s) return false;
    const CKontor* k = FindKontor(s->owner, static_cast<uint32_t>(m_b));
    m_rightCapacity = k ? k->storageCapacity * kLoadUnits : 0;
    // m_dirty is raised so that RefreshShip reads the ship even without change marks, then put
    // back, since RefreshSides still needs the real value. Both calls would report a change under
    // the raised flag, so their results are ignored.
    const uint8_t keep = m_dirty;
    m_dirty = 1;
    RefreshShip(m_left);
    RefreshKontor();
    m_dirty = keep;
    int32_t left[kTradeArmamentCount] = {};
    int32_t right[kTradeArmamentCount] = {};
    left[0] = s->armedSailors;
    // Counts slots by weapon type: two slots holding type 0 make left[1] equal 2. Values from
    // kShipWeaponCount upwards are not a weapon type and are passed over.
    for (uint8_t slot : s->weaponSlots)
        if (slot < kShipWeaponCount) ++left[1 + slot];
    if (k) {
        right[0] = std::max(k->goods.handWeapons, 0);
        // The kontor's stock is divided by the weight of one piece and rounded down: 2500 with
        // pieces of 1000 counts as 2. The lower bound of 1 keeps the divisor from being 0.
        for (int32_t w = 0; w < kShipWeaponCount; ++w)
            right[1 + w] = std::max(k->goods.shipWeapons[w], 0) / std::max(kShipWeaponPieceWeight[w], 1);
    }
    const bool changed = !std::equal(left, left + kTradeArmamentCount, m_leftArms) ||
                         !std::equal(right, right + kTradeArmamentCount, m_rightArms);
    std::copy(left, left + kTradeArmamentCount, m_leftArms);
    std::copy(right, right + kTradeArmamentCount, m_rightArms);
    MakeTitles();
    return changed;
}

// Tells whether the amounts need repainting. The results are joined with |= and not with ||,
// because the second side must be read even when the first has already changed.
bool CTradeParchment::RefreshSides() {
    bool changed = false;
    switch (m_kind) {
    case kTradeShipKontor:
        changed |= RefreshShip(m_left);
        changed |= RefreshKontor();
        break;
    case kTradeMarketShip:
        changed |= RefreshMarket();
        changed |= RefreshShip(m_right);
        break;
    case kTradeMarketKontor:
        changed |= RefreshMarket();
        changed |= RefreshKontor();
        break;
    case kTradeConvoyKontor:
        changed |= RefreshConvoy(m_left);
        changed |= RefreshKontor();
        break;
    case kTradeMarketConvoy:
        changed |= RefreshMarket();
        changed |= RefreshConvoy(m_right);
        break;
    case kTradeShipArmament: {
        // RefreshArmament reports changes in the weapons alone, so the goods and the used space
        // are compared here as well, against copies taken before the call.
        int32_t before[2][kTradeArmamentCount];
        std::copy(m_leftArms, m_leftArms + kTradeArmamentCount, before[0]);
        std::copy(m_rightArms, m_rightArms + kTradeArmamentCount, before[1]);
        int32_t amounts[2][kTradeAmountCount];
        std::copy(m_left, m_left + kTradeAmountCount, amounts[0]);
        std::copy(m_right, m_right + kTradeAmountCount, amounts[1]);
        RefreshArmament();
        changed = m_dirty || !std::equal(m_leftArms, m_leftArms + kTradeArmamentCount, before[0]) ||
                  !std::equal(m_rightArms, m_rightArms + kTradeArmamentCount, before[1]) ||
                  !std::equal(m_left, m_left + kTradeAmountCount, amounts[0]) ||
                  !std::equal(m_right, m_right + kTradeAmountCount, amounts[1]);
        break;
    }
    default:
        break;
    }
    return changed;
}

// In barrels, with the capacity rounded down and the used space already rounded up, so the free
// space is not overstated. Room for 100 with 97 used leaves 3; an overloaded side gives 0, not a
// negative number.
int32_t CTradeParchment::FreeFass(const int32_t* side, int32_t capacity) const {
    return std::max(capacity / kBarrelUnits - side[kTradeUsedHold], 0);
}

// Shows the price of one piece as the average over the whole chosen step, rounded down: if 5
// pieces cost 512 together, the button shows 102. The result therefore depends on m_step as well
// as on the stocks. An amount of 0 gives price 0 and avoids the division.
void CTradeParchment::ComputeUnitPrices() {
    const CTown* t = g_World.GetTown(static_cast<uint32_t>(m_b));
    if (!t) return;
    static const int32_t kStepUnits[kTradeSteps] = {1, 5, 50, 0};
    // Buying into a ship or convoy is limited by its free space; the kontor has no such limit
    // here.
    const bool limited = m_kind == kTradeMarketShip || m_kind == kTradeMarketConvoy;
    const int64_t freeUnits =
        static_cast<int64_t>(m_rightCapacity) - static_cast<int64_t>(m_right[kTradeUsedHold]) * kBarrelUnits;
    for (uint32_t g = 0; g < static_cast<uint32_t>(kTradePricedGoods); ++g) {
        const int32_t unit = GetSaleUnit(g);
        int32_t n = m_step == kTradeStepMax ? m_left[g] : kStepUnits[m_step];
        // With room for 3 pieces the step of 5 is priced as 3. In an overloaded hold the free
        // space is negative, which becomes 0 pieces and price 0.
        if (limited) n = static_cast<int32_t>(std::min<int64_t>(n, std::max<int64_t>(freeUnits / unit, 0)));
        m_buy[g] = n > 0 ? GetPurchasePrice(g, *t, n * unit) / n : 0;
        const int32_t s = m_step == kTradeStepMax ? m_right[g] : kStepUnits[m_step];
        m_sell[g] = s > 0 ? g_priceTable.GetSaleRevenue(g, *t, s * unit) / s : 0;
        // The table may have fewer rows than there are priced goods. The prices are still stored
        // for the getters, just without a button.
        if (static_cast<int32_t>(g) < m_rowButtonCount) {
            char text[16];
            std::snprintf(text, sizeof text, "%u", static_cast<uint32_t>(m_buy[g]));
            m_rowButtons[0][g].SetText(text);
            std::snprintf(text, sizeof text, "%u", static_cast<uint32_t>(m_sell[g]));
            m_rowButtons[1][g].SetText(text);
        }
    }
}

// ---- The frame ----

void CTradeParchment::EnableRows() {
    // Transfers are always enabled. Market rows start disabled and need a known town and local
    // merchant, a market that is open or a local merchant who is the lord mayor, and no trade ban
    // for the town.
    bool enabled = !IsMarketKind();
    if (!enabled) {
        const CTown* t = g_World.GetTown(static_cast<uint32_t>(m_b));
        const uint16_t me = g_Session.localMerchantIndex;
        const CMerchant* m = me < g_World.merchantCount ? &g_World.merchants[me] : nullptr;
        if (t && m) {
            const bool open = (t->buildingFlags & TB_MARKET_OPEN) != 0 || t->lordMayor == me;
            // One bit per town, taken by its index: town 5 is bit 5. The modulo keeps the shift
            // below 32, beyond which the result would be undefined.
            const bool barred = ((static_cast<uint32_t>(m->tradeBanMask) >> (t->index % 32)) & 1u) != 0;
            enabled = open && !barred;
        }
    }
    for (int32_t r = 0; r < m_rowButtonCount; ++r) {
        const bool shown = m_kind != kTradeShipArmament || r < kTradeArmamentRows;
        // Enable is called just when the state differs, as this runs on each frame.
        for (int32_t c = 0; c < 2; ++c)
            if (m_rowButtons[c][r].IsEnabled() != (enabled && shown))
                m_rowButtons[c][r].Enable(enabled && shown);
    }
}

// Lets the price preview fade once the mouse has left the two trade columns. Each pass takes 15
// from the alpha, so 255 reaches 0 after 17 passes, and the test on the first line then ends the
// work.
void CTradeParchment::Fade() {
    if ((m_previewColour >> 24) == 0) return;
    if (m_hoverColumn == kTradeBuyColumn || m_hoverColumn == kTradeSellColumn) return;
    const uint32_t now = g_FrameClock.frameTime;
    if (now < m_nextFade) return;
    uint32_t alpha = m_previewColour >> 24;
    alpha = alpha > 0x0F ? alpha - 0x0F : 0;
    m_previewColour = (alpha << 24) | (m_previewColour & 0x00FFFFFFu);
    // The price lies below the table, so its repaint area moves up by m_lift as well.
    const int32_t priceY = GetY() + m_pricePos.y - m_lift;
    g_ScreenList.InvalidateRect(RECT{GetX() + m_pricePos.x, priceY, GetX() + m_pricePos.x + 120, priceY + 24});
    // A pass that comes early puts the next one at 15 ticks after the previous fade: last fade at
    // 1000 and now 1005 gives 1015. After a gap of 15 or more the next frame may fade again, and
    // missed passes are not made up.
    const uint32_t step = std::min<uint32_t>(now - m_lastFade, 15);
    m_lastFade = now;
    m_nextFade = now - step + 15;
}

void CTradeParchment::Hover() {
    int32_t column = -1, row = -1;
    m_chart.HitTest(POINT{g_MousePos.x, g_MousePos.y}, column, row);
    // Rows without a button count as no row; otherwise the index would run past m_rowButtons
    // below.
    if (row >= m_rowButtonCount) row = -1;
    // Going from row 3 to row 7 gives both buttons of row 3 their normal colours, highlights those
    // of row 7 and repaints both lines over the full table width. The colours come from the first
    // step button, so the rows follow its style.
    if (row != m_hoverRow) {
        const uint32_t normal = m_quantity[0].GetTextColor();
        const uint32_t highlight = m_quantity[0].GetHighlightColor();
        const uint32_t disabled = m_quantity[0].GetDisabledColor();
        for (int32_t c = 0; c < 2; ++c) {
            if (m_hoverRow >= 0) m_rowButtons[c][m_hoverRow].SetTextColors(normal, highlight, disabled);
            if (row >= 0) m_rowButtons[c][row].SetTextColors(highlight, highlight, disabled);
        }
        for (int32_t r : {m_hoverRow, row}) {
            Point3 o;
            if (r >= 0 && m_chart.GetCellOrigin(0, static_cast<uint32_t>(r), o))
                g_ScreenList.InvalidateRect(
                    RECT{o.x, o.y, o.x + m_chart.GetWidth(), o.y + m_chart.GetRowHeight()});
        }
    }
    m_hoverRow = row;
    m_hoverColumn = column;
}

// Text and warning marks are cleared first, so each early return leaves no preview from an earlier
// row. For the market it gives the total for the whole step, while the row buttons show the price
// of one piece.
void CTradeParchment::Preview() {
    m_preview.clear();
    m_unaffordable = 0;
    m_noSpace = kNoSpaceNone;
    const int32_t g = m_hoverRow;
    if (g < 0) return;
    static const int32_t kStepUnits[kTradeSteps] = {1, 5, 50, 0};
    if (!IsMarketKind()) {
        // Into the ship or convoy: shown red when the step does not fit.
        if ((m_kind == kTradeShipKontor || m_kind == kTradeConvoyKontor) &&
            m_hoverColumn == kTradeBuyColumn && m_step != kTradeStepMax && g < kGoodCount) {
            // The amount is cut to what the kontor has before it is turned into barrels. Goods not
            // traded by the barrel take ten each, so a step of 5 needs 50 free barrels.
            int32_t n = std::min(kStepUnits[m_step], m_right[g]);
            if (g < kTradeGoodCount && !IsBarrelGood(static_cast<uint32_t>(g))) n *= 10;
            if (n > FreeFass(m_left, m_leftCapacity)) m_noSpace = kNoSpaceLeft;
        }
        return;
    }
    const CTown* t = g_World.GetTown(static_cast<uint32_t>(m_b));
    if (!t || g >= kTradePricedGoods) return;
    const int32_t unit = GetSaleUnit(static_cast<uint32_t>(g));
    char text[16];
    if (m_hoverColumn == kTradeBuyColumn) {
        int32_t n = m_step == kTradeStepMax ? m_left[g] : kStepUnits[m_step];
        if (m_kind == kTradeMarketShip || m_kind == kTradeMarketConvoy) {
            // The number of whole pieces the free space still holds, or 0 when the hold is
            // overloaded. The subtraction is done in 64 bits, as used barrels times units may
            // exceed 32.
            const int32_t fit = std::max<int32_t>(
                static_cast<int32_t>((static_cast<int64_t>(m_rightCapacity) -
                                      static_cast<int64_t>(m_right[kTradeUsedHold]) * kBarrelUnits) /
                                     unit),
                0);
            if (m_step == 2)
                n = std::min(n, fit);
            else if (n > fit)
                m_noSpace = kNoSpaceRight;
        }
        const int32_t price = n > 0 ? GetPurchasePrice(static_cast<uint32_t>(g), *t, n * unit) : 0;
        std::snprintf(text, sizeof text, "%u", static_cast<uint32_t>(price));
        m_preview = text;
        // The money shown on the game screen comes first, so that the warning agrees with what the
        // player sees. Without that screen the merchant's own cash counts, and without a local
        // merchant 0, which marks any price above 0.
        int32_t cash = 0;
        if (g_pGameScreen)
            cash = g_pGameScreen->GetDisplayedMoney();
        else if (const CMerchant* m = GetLocalMerchant())
            cash = m->cash;
        m_unaffordable = price > cash ? 1 : 0;
        // Sets the alpha to full and keeps the colour. While the mouse stays in a trade column
        // Fade leaves it alone; afterwards it fades from here.
        m_previewColour = 0xFF000000u | (m_previewColour & 0x00FFFFFFu);
    } else if (m_hoverColumn == kTradeSellColumn) {
        const int32_t n = m_step == kTradeStepMax ? m_right[g] : kStepUnits[m_step];
        const int32_t revenue =
            n > 0 ? g_priceTable.GetSaleRevenue(static_cast<uint32_t>(g), *t, n * unit) : 0;
        std::snprintf(text, sizeof text, "%u", static_cast<uint32_t>(revenue));
        m_preview = text;
        m_previewColour = 0xFF000000u | (m_previewColour & 0x00FFFFFFu);
    }
}

// m_a is looked up both as a ship and as a convoy, but the kind decides which result is used. The
// other may be null or unrelated and must not be shown.
void CTradeParchment::MakeTitles() {
    char text[160];
    // Gives used and total space in barrels, then the name, such as "120/150 Office". The lambda
    // shares the text buffer with the code below but returns its own string, so titles already
    // made are not disturbed.
    const auto hold = [&](const int32_t* side, int32_t capacity, const char* name) {
        std::snprintf(text, sizeof text, "%u/%u %s", static_cast<uint32_t>(side[kTradeUsedHold]),
                      static_cast<uint32_t>(capacity / kBarrelUnits), name ? name : "");
        return std::string(text);
    };
    const CShip* ship = g_FleetManager.GetShip(static_cast<uint16_t>(m_a));
    const CConvoy* convoy = g_FleetManager.GetConvoy(static_cast<uint16_t>(m_a));
    const CShip* leader = convoy ? g_FleetManager.GetShip(convoy->leader) : nullptr;
    if (IsMarketKind()) {
        // The town number indexes the name table directly, so it is checked first. Outside the
        // table, or with no name stored, the title has just the stock.
        const char* town =
            m_b >= 0 && m_b < static_cast<int32_t>(NAME_TOWN_SLOTS) ? g_NameLists.townNameOf[m_b] : nullptr;
        std::snprintf(text, sizeof text, "%s %u", town ? town : "",
                      static_cast<uint32_t>(m_left[kTradeUsedHold]));
        m_leftTitle = text;
        const char* name = m_kind == kTradeMarketKontor   ? "Office"
                           : m_kind == kTradeMarketConvoy ? (leader ? leader->name : "")
                                                          : (ship ? ship->name : "");
        m_rightTitle = hold(m_right, m_rightCapacity, name);
    } else {
        const char* name =
            m_kind == kTradeConvoyKontor ? (leader ? leader->name : "") : (ship ? ship->name : "");
        m_leftTitle = hold(m_left, m_leftCapacity, name);
        m_rightTitle = hold(m_right, m_rightCapacity, "Office");
    }
}

// The order matters: the rows are enabled before the input is handled, the sides are read after it
// so that a trade shows in the same frame, and prices, preview and titles follow from the fresh
// amounts.
void CTradeParchment::Update() {
    if (!IsShowing()) return;
    EnableRows();
    HandleInput();
    // HandleInput may have closed the window, and then nothing below may run.
    if (!IsShowing()) return;
    Fade();
    const int32_t oldRow = m_hoverRow;
    const int32_t oldColumn = m_hoverColumn;
    Hover();
    // RefreshSides stands first so that it runs even when m_dirty is set.
    const bool changed = RefreshSides() || m_dirty;
    if (changed) {
        if (IsMarketKind()) ComputeUnitPrices();
        InvalidateTradeColumns();
    }
    // Moving the mouse to another cell changes the preview although no amount did, so it also
    // leads here.
    if (changed || oldRow != m_hoverRow || oldColumn != m_hoverColumn) {
        Preview();
        MakeTitles();
        Invalidate();
    }
    // Cleared last, because the refresh methods above read it; a request made by the input in this
    // frame has been served by now.
    m_dirty = 0;
}
