/*
 * Turns chart clicks and button presses into a start command for one convoy, followed by one
 * waypoint command for each filled goal. Open lays out the widgets, builds the chart and resets
 * the choices; SetConvoy has to come before it, because the gold and the ship check read the
 * convoy. A click in OnMouseEvent records a chosen point, and Update, which polls the buttons,
 * copies that point into a goal slot, edits its goods or hands over to Send. Drawing reads the
 * same members and changes none of them. Markers, chosen point and goals are stored as screen
 * pixels, so they hold only while the parchment stays where Open placed it.
 */
#include "buildings/ExpeditionParchment.h"

#include <algorithm>
#include <cstdio>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/RynFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "buildings/ScreenDrawing.h"
#include "commands/Session.h"
#include "commands/handlers/ConvoyCommands.h"
#include "fleet/FleetManager.h"
#include "maps/ExplorationImage.h"
#include "sidemenus/BuildingSideMenu.h"
#include "townview/LightningView.h"
#include "world/ExpeditionTrade.h"
#include "world/Merchant.h"
#include "world/TradingCentre.h"
#include "world/World.h"

namespace {

constexpr const char* kButtonFile = "./scripts/buttons.ini";
constexpr const char* kLayoutFile = "./scripts/parchment.ini";
constexpr int32_t kBackground = 16100;
constexpr int32_t kBodyHeight = 300;
constexpr int32_t kGoldStep = 500;
constexpr int32_t kTickPicture = 20008;
constexpr uint32_t kParchment = 0xFFE8D8B0u;
// Rows below the chart: the questions, the gold and orders, the goals, the chosen place.
constexpr int32_t kGoldRow = 50;
// These rows count down from the chart's lower edge, while the columns count from the parchment's
// left edge.
constexpr int32_t kWeakRow = 76;
constexpr int32_t kGoalRows = 94;
constexpr int32_t kToggleRow = 22;
constexpr int32_t kGoodsColumn = 260;
constexpr int32_t kValueColumn = 165;
constexpr uint32_t kFrameWood = 0xFF6A4A28u;
constexpr uint32_t kGoalRed = 0xFFFF0000u;
// The index is m_mode, and that number, not the word, goes out with the start command.
const char* const kModes[3] = {"Explore", "Trade", "Contracts"};
// Same order as m_goalButtons: 0..3 pick the slot, 4..7 edit the goods of slot i - 4.
const char* const kGoalCaptions[8] = {"1st", "2nd", "3rd", "4th", "Goods", "Goods", "Goods", "Goods"};

const CMerchant* LocalMerchant() {
    return g_World.GetMerchant(g_Session.localMerchantIndex);
}

// Null for 255, the mark for no place, so callers test the result before using it.
const TradingCentre* Centre(uint8_t place) {
    return place < kExpeditionPlaces ? &g_World.tradingCentres[place] : nullptr;
}

// A place at a trading place (not a tribe) has goods to choose.
bool IsTradingPlace(uint8_t place) {
    const TradingCentre* c = Centre(place);
    return c && c->position < CENTRE_TRADING_PLACES;
}

// Puts the previous constant colour back, so that later drawing is not tinted by the fill.
void Rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    const uint32_t previous = ryn_SetConstantColor(colour);
    ryn_FillSolidRect(x, y, w, h);
    ryn_SetConstantColor(previous);
}

} // namespace

CExpeditionParchment::CExpeditionParchment()
    : CBuildingScreen("Parchment4", kExpeditionTextureOwner, false, false) {}

CExpeditionParchment::~CExpeditionParchment() {
    ReleaseControls();
}

// The zoomed chart shows a window that begins at chart point (186, 16), with 53 points spread over
// 100 pixels. Point (239, 69) lies 53 to the right and 53 down, which gives pixel (100, 100).
// Results outside the chart are possible; BuildChart filters them.
POINT CExpeditionParchment::PixelOfPoint(int32_t x, int32_t y, int32_t kind) {
    if (kind == 0) return POINT{x, y};
    return POINT{(x - 186) * 100 / 53, (y - 16) * 100 / 53};
}

// Reverses PixelOfPoint, but the division drops the remainder: pixel 101 gives 53 + 186 = 239,
// which maps back to pixel 100. Code that needs a place's exact position therefore takes it from
// g_CentrePositions.
POINT CExpeditionParchment::PointOfPixel(int32_t x, int32_t y, int32_t kind) {
    if (kind == 0) return POINT{x, y};
    return POINT{x * 53 / 100 + 186, y * 53 / 100 + 16};
}

// A goal row is as high as its button plus a gap of 2, and at least 20 so that rows stay apart
// when the button has no height.
int32_t CExpeditionParchment::GoalStep() const {
    return std::max(m_goalButtons[0].GetHeight() + 2, 20);
}

// m_lo is the thickness of both the left and the top border. With the default borders the width is
// 12 + 400 + 14 = 426.
int32_t CExpeditionParchment::Width() const {
    return m_lo + kExpeditionChartWidth + m_re;
}

int32_t CExpeditionParchment::Height() const {
    return kBodyHeight + m_un + m_lo + m_title + kExpeditionChartHeight;
}

// Depends on m_pos, so anything derived from it has to be computed after SetPosition.
POINT CExpeditionParchment::ChartOrigin() const {
    return POINT{m_pos.x + m_lo, m_pos.y + m_title + m_lo};
}

// Reads the section named after the number, for example Parchment4 for 4. The border sizes must be
// read before SetSize, because Width and Height are sums of them; the clamps keep bad settings
// from giving negative or huge sizes.
bool CExpeditionParchment::Load(const char* file, int32_t number) {
    CBuildingScreen::Load(file, number);
    const char* f = file ? file : kLayoutFile;
    char section[32];
    std::snprintf(section, sizeof section, "Parchment%i", number);
    m_lo = std::clamp(g_IniCache.GetInt(section, "LO_Size", 12, f), 0, 100);
    m_re = std::clamp(g_IniCache.GetInt(section, "RE_Size", 14, f), 0, 100);
    m_un = std::clamp(g_IniCache.GetInt(section, "UN_Size", 15, f), 0, 100);
    m_title = std::clamp(g_IniCache.GetInt(section, "TitelHoehe", 400, f), 0, 400);
    m_idBack = g_IniCache.GetInt(section, "IDBack", 21000, f);
    m_idFrame = g_IniCache.GetInt(section, "IDRahmen", 31002, f);
    auto button = [](CQuorlenButton& b, int32_t style, const char* caption) {
        b.Load(kButtonFile, style);
        b.SetText(caption);
        b.SetTextColors(b.GetTextColor(), b.GetHighlightColor(), 0xFF404040);
    };
    button(m_clear, 0, "X");
    button(m_go, 4, "let's go");
    button(m_plus, 1, "+");
    button(m_minus, 1, "-");
    m_plus.SetType(kButtonPermanent);
    m_minus.SetType(kButtonPermanent);
    for (int32_t i = 0; i < 8; ++i)
        button(m_goalButtons[i], 2, kGoalCaptions[i]);
    button(m_orders, 3, kModes[0]);
    for (CQuorlenButton& b : m_toggleButtons)
        button(b, 0, "");
    m_gold.Load(kLayoutFile, 1);
    // Nine digits reach at most 999999999, which still fits a signed 32-bit value.
    m_gold.SetAllowedChars("0123456789");
    m_gold.maxLength = 9;
    m_mode = 0;
    SetSize(Width(), Height(), 0);
    SetVisible(false);
    return true;
}

void CExpeditionParchment::ReleaseControls() {
    for (CQuorlenButton* b : {&m_clear, &m_go, &m_plus, &m_minus, &m_orders})
        b->Init();
    for (CQuorlenButton& b : m_goalButtons)
        b.Init();
    for (CQuorlenButton& b : m_toggleButtons)
        b.Init();
    m_gold.Init();
    m_gold.GetOwnEntry().Clear();
    // Zero stands for no texture; clearing the handle after the release keeps a second call from
    // freeing it twice.
    if (m_chart) ryn_FreeMemoryTexture(m_chart);
    m_chart = 0;
    CBuildingScreen::ReleaseControls();
}

// A convoy index outside the fleet's capacity, such as the initial 0xFFFF, counts as no gold.
int32_t CExpeditionParchment::GoldOnBoard() const {
    const CConvoy* c = m_convoy < g_FleetManager.convoyCapacity ? &g_FleetManager.convoys[m_convoy] : nullptr;
    return c ? c->expeditionStake : 0;
}

// The gold box holds the total stake, not the addition, so gold already aboard counts towards the
// limit: cash 3000 with 2000 aboard allows 5000. The sum is formed in 64 bits because two large
// 32-bit amounts could overflow before the clamp.
int32_t CExpeditionParchment::GoldMaximum() const {
    const CMerchant* m = LocalMerchant();
    const int64_t sum = int64_t{m ? m->cash : 0} + GoldOnBoard();
    return static_cast<int32_t>(std::clamp<int64_t>(sum, 0, INT32_MAX));
}

void CExpeditionParchment::OpenWidgets() {
    CScreen* screen = g_ScreenList.GetActiveScreen();
    // The FindChild test keeps a widget from being added to the screen twice when the layout runs
    // again.
    auto attach = [&](CDrawable& d, int32_t x, int32_t y, bool show) {
        if (screen && screen->FindChild(&d) < 0) screen->AddChild(&d);
        d.SetPosition(x, y, 100);
        d.SetVisible(show);
    };
    const int32_t x = m_pos.x, y = m_pos.y, w = Width(), h = Height();
    const POINT chart = ChartOrigin();
    const int32_t body = chart.y + kExpeditionChartHeight;
    attach(m_go, x + (w - m_go.GetWidth()) / 2, y + h - m_un - m_go.GetHeight() - 3, true);
    const int32_t goldY = body + kGoldRow;
    // Leaves room for the minus button, which is placed to the left of the box.
    const int32_t goldX = x + m_lo + 30 + m_minus.GetWidth();
    attach(m_gold, goldX, goldY, true);
    attach(m_minus, goldX - 2 - m_minus.GetWidth(), goldY, true);
    attach(m_plus, goldX + m_gold.GetWidth() + 2, goldY, true);
    // Centred at three quarters of the width, beneath the question about the orders in the right
    // half.
    attach(m_orders, x + w * 3 / 4 - m_orders.GetWidth() / 2, goldY, true);
    // One row a goal: its slot button, the name of its place, its goods button.
    const int32_t step = GoalStep();
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t gy = body + kGoalRows + i * step;
        attach(m_goalButtons[i], x + 2 * m_lo, gy, true);
        attach(m_goalButtons[4 + i], x + kGoodsColumn, gy, true);
    }
    // Both toggles start hidden; Update shows them while goods can be edited. DrawTexts takes the
    // height of its lower lines from the first toggle, so moving this row moves those texts too.
    const int32_t toggleY = body + kGoalRows + 4 * step + kToggleRow;
    attach(m_toggleButtons[0], x + 135, toggleY, false);
    attach(m_toggleButtons[1], x + 285, toggleY, false);
    attach(m_clear, chart.x + kExpeditionChartWidth - m_clear.GetWidth(), chart.y, true);
}

void CExpeditionParchment::CloseWidgets() {
    // The active screen may differ from the one the widgets were added to, so the main screen is
    // cleared of them as well.
    for (CScreen* screen : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen}) {
        if (!screen) continue;
        for (CDrawable* d : std::initializer_list<CDrawable*>{&m_clear, &m_go, &m_plus, &m_minus, &m_orders, &m_gold,
                                                              &m_toggleButtons[0], &m_toggleButtons[1]})
            screen->RemoveChild(d);
        for (CQuorlenButton& b : m_goalButtons)
            screen->RemoveChild(&b);
    }
    m_gold.KillFocus();
    for (CQuorlenButton* b : {&m_clear, &m_go, &m_plus, &m_minus, &m_orders})
        b->SetState(kStateNormal);
}

// Rebuilds the explored chart and works out which places get a marker. Needs the final parchment
// position, since the markers are stored in screen pixels.
void CExpeditionParchment::BuildChart() {
    if (m_chart) ryn_FreeMemoryTexture(m_chart);
    m_chart = 0;
    int16_t kind = 0;
    if (const CMerchant* m = LocalMerchant())
        m_chart = BuildExplorationMap(*m, &kind, &m_knownPlaces);
    else
        m_chart = BuildExplorationImage(g_SharedExploration, &kind, &m_knownPlaces);
    // Reduced to 0 or 1 because the value is also added to m_idBack to pick the background
    // picture.
    m_chartKind = kind != 0 ? 1 : 0;
    for (int32_t i = 0; i < kExpeditionPlaces; ++i) {
        const TradingCentre& c = g_World.tradingCentres[i];
        m_placeVisible[i] = 0;
        m_placeX[i] = -1;
        if (c.position >= CENTRE_POSITIONS) continue;
        const POINT p = PixelOfPoint(g_CentrePositions[c.position].x, g_CentrePositions[c.position].y, m_chartKind);
        // On the zoomed chart, places outside the window fall off here and stay hidden.
        const bool onChart = p.x >= 0 && p.x < kExpeditionChartWidth && p.y >= 0 && p.y < kExpeditionChartHeight;
        if (!onChart) continue;
        const POINT o = ChartOrigin();
        m_placeX[i] = static_cast<int16_t>(o.x + p.x);
        m_placeY[i] = static_cast<int16_t>(o.y + p.y);
        // A negative discovery tick means available from the start. Otherwise the tick must have
        // passed: with 500 the place is still closed at tick 500 and open at 501. The marker also
        // needs the place's bit in m_knownPlaces.
        const bool available = c.discoveryTick < 0 || static_cast<uint32_t>(c.discoveryTick) < g_World.tick;
        m_placeVisible[i] = available && ((static_cast<uint32_t>(m_knownPlaces) >> i) & 1u) ? 1 : 0;
    }
}

// Does nothing when already shown or without a local merchant. The position is settled first,
// since the widgets and BuildChart both compute from it.
void CExpeditionParchment::Open() {
    if (m_shown || !LocalMerchant()) return;
    const int32_t w = Width(), h = Height();
    SetSize(w, h, 0);
    if (const CLightningView* view = g_pLightningView) {
        SetPosition(CentreOnView(w, h));
        m_town = view->GetTownIndex();
    } else {
        // Without a town view the parchment is centred in a 500 by 500 area that starts 80 pixels
        // down. At the default size of 426 by 877 this gives x 37 and y 80 - 188 = -108, which the
        // next check lifts to 0.
        SetPosition(Point3{(500 - w) / 2, 80 + (500 - h) / 2, 100});
    }
    if (m_pos.y < 0) SetPosition(Point3{m_pos.x, 0, 100});
    CScreen* screen = g_ScreenList.GetActiveScreen();
    CParchmentBase::Open();
    if (screen && screen->FindChild(this) < 0) screen->AddChild(this);
    if (screen && screen->FindChild(&m_closeButton) < 0) screen->AddChild(&m_closeButton);
    m_closeButton.SetPosition(m_pos.x + w - m_closeButton.GetWidth() - 3, m_pos.y + h - m_closeButton.GetHeight() - 3,
                              100);
    m_closeButton.SetVisible(true);
    OpenWidgets();
    m_gold.SetLimits(0, GoldMaximum());
    m_gold.SetValue(GoldOnBoard());
    m_weakShips = 0;
    if (m_convoy < g_FleetManager.convoyCapacity) {
        const CFleetManager& fm = g_FleetManager;
        // Bounds the walk along the ship chain, so a chain that loops cannot hang the game; a
        // sound chain has no more ships than the capacity and is not cut short. The half is a
        // whole number: of a maximum of 101 it is 50, so condition 49 counts as weak and 50 does
        // not.
        uint32_t guard = 0;
        for (uint16_t s = fm.convoys[m_convoy].firstShip; s < fm.shipCapacity && guard++ <= fm.shipCapacity;
             s = fm.ships[s].next)
            if (fm.ships[s].condition < fm.ships[s].maxCondition / 2) ++m_weakShips;
    }
    BuildChart();
    m_chosenPlace = 255;
    m_chosenX = m_chosenY = -1;
    m_editedGoal = -1;
    m_editing = 0;
    for (ExpeditionGoal& g : m_goals)
        g = ExpeditionGoal{};
    m_mode = 0;
    m_orders.SetText(kModes[0]);
    m_toggle[0] = m_toggle[1] = 1;
    // Keeps the slot buttons disabled until the player clicks the chart or the clear button.
    m_fresh = 1;
    m_page = 0;
    m_shown = true;
    SetVisible(true);
    Invalidate();
}

void CExpeditionParchment::Close() {
    CBuildingScreen::Close();
    m_shown = false;
    // The chart is rebuilt by the next Open, so its texture is not kept while the parchment is
    // closed.
    if (m_chart) ryn_FreeMemoryTexture(m_chart);
    m_chart = 0;
}

// Reaches from the chart's top down to the parchment's lower edge, because a changed choice alters
// the texts below the chart too.
void CExpeditionParchment::RedrawChart() {
    const POINT o = ChartOrigin();
    g_ScreenList.InvalidateRect(RECT{m_pos.x, o.y, m_pos.x + Width(), m_pos.y + Height()});
}

// Handles the release of the left button inside the chart: the click becomes the chosen point,
// with a place if a visible marker was hit. Nothing enters a goal until a slot button is pressed.
void CExpeditionParchment::OnMouseEvent(POINT pt, int32_t code) {
    CBuildingScreen::OnMouseEvent(pt, code);
    if (!m_shown || code != kMouseLeftUp) return;
    const POINT o = ChartOrigin();
    if (pt.x < o.x || pt.x >= o.x + kExpeditionChartWidth || pt.y < o.y || pt.y >= o.y + kExpeditionChartHeight)
        return;
    m_fresh = 0;
    // Ends the editing of a stored goal; otherwise Update would write the toggles of the new
    // choice into that goal.
    m_editedGoal = -1;
    const uint8_t before = m_chosenPlace;
    const bool hadPoint = m_chosenX >= 0;
    m_chosenPlace = 255;
    for (int32_t i = 0; i < kExpeditionPlaces; ++i) {
        if (!m_placeVisible[i]) continue;
        const int32_t mx = m_placeX[i], my = m_placeY[i];
        // The hit area is 8 by 8 pixels with the far edges excluded: a marker at 100 takes 96 to
        // 103. Where areas overlap, the lower index wins. The point then snaps to the marker's
        // centre.
        if (mx - 4 <= pt.x && pt.x < mx + 4 && my - 4 <= pt.y && pt.y < my + 4) {
            m_chosenPlace = static_cast<uint8_t>(i);
            pt = POINT{mx, my};
            break;
        }
    }
    // Tribes and coast points have no goods to pick. A newly chosen trading place starts with both
    // goods ticked.
    m_editing = IsTradingPlace(m_chosenPlace) ? 1 : 0;
    if (m_editing) m_toggle[0] = m_toggle[1] = 1;
    m_chosenX = static_cast<int16_t>(pt.x);
    m_chosenY = static_cast<int16_t>(pt.y);
    if (m_chosenPlace != before || !hadPoint)
        RedrawChart();
    else
        g_ScreenList.InvalidateRect(RECT{pt.x - 5, pt.y - 5, pt.x + 5, pt.y + 5});
}

// Sends the start command first, then the goals in slot order. Must run before the parchment
// moves, because the goal pixels are measured from the current ChartOrigin.
void CExpeditionParchment::Send() {
    // Only the addition is sent: 4500 in the box with 2000 aboard sends 2500. A value below the
    // gold aboard sends 0 and takes nothing back.
    const int32_t stake = std::max(m_gold.GetValue() - GoldOnBoard(), 0);
    g_Session.SendCommand(MakeStartExpeditionCommand(stake, m_convoy, static_cast<uint16_t>(m_mode), 0));
    uint16_t sent = 0;
    const POINT o = ChartOrigin();
    for (const ExpeditionGoal& g : m_goals) {
        // Empty slots are skipped without using up a number, so goals in slots 1 and 3 go out as
        // waypoints 0 and 1.
        if (g.x < 0) continue;
        POINT p;
        const TradingCentre* c = Centre(g.place);
        if (c && c->position < CENTRE_POSITIONS) {
            p = POINT{g_CentrePositions[c->position].x, g_CentrePositions[c->position].y};
        } else {
            // Coast points have no table entry, so the screen pixel is made relative to the chart
            // and converted. On the zoomed chart pixels 0 to 15 would give x 186 to 193; the check
            // below replaces these with 10.
            const int32_t px = g.x - o.x, py = g.y - o.y;
            p = PointOfPixel(px, py, m_chartKind);
            // The far west edge of the zoomed chart is the expedition's way out, not a goal.
            if (m_chartKind != 0 && px < 16) p.x = 10;
        }
        g_Session.SendCommand(MakeExpeditionWaypointCommand(m_convoy, sent++, static_cast<uint16_t>(p.x),
                                                            static_cast<uint16_t>(p.y), g.orders));
    }
}

void CExpeditionParchment::Update() {
    CParchmentBase::Update();
    if (!m_shown) return;
    // Taken anew at each update, as the merchant's cash can change while the parchment is open; a
    // value above the new limit is lowered.
    const int32_t maximum = GoldMaximum();
    m_gold.SetLimits(0, maximum);
    if (m_gold.GetValue() > maximum) m_gold.SetValue(maximum);
    bool redraw = false;
    if (m_editing) {
        for (int32_t i = 0; i < 2; ++i) {
            m_toggleButtons[i].SetVisible(true);
            if (m_toggleButtons[i].WasClicked()) {
                m_toggle[i] ^= 1;
                redraw = true;
            }
        }
    } else {
        for (CQuorlenButton& b : m_toggleButtons)
            b.SetVisible(false);
        // Back to both goods, so a goal stored without editing, a coast point included, gets
        // orders 3.
        m_toggle[0] = m_toggle[1] = 1;
    }
    // Changes to the toggles reach the goal being edited at once. The two flags form the bits: the
    // second good alone gives 0 + 2 = 2.
    if (m_editedGoal >= 0 && m_editedGoal < 4)
        m_goals[m_editedGoal].orders = static_cast<uint8_t>(m_toggle[0] + 2 * m_toggle[1]);
    if (m_orders.WasClicked()) {
        m_mode = (m_mode + 1) % 3;
        m_orders.SetText(kModes[m_mode]);
        redraw = true;
    }
    // Drops the current choice but keeps the stored goals. It also unlocks the slot buttons, and
    // pressing one now stores x -1, which empties that slot.
    if (m_clear.WasClicked()) {
        m_chosenX = m_chosenY = -1;
        m_chosenPlace = 255;
        m_editedGoal = -1;
        m_editing = 0;
        m_fresh = 0;
        RedrawChart();
    }
    if (m_closeButton.WasClicked()) {
        Close();
        return;
    }
    if (m_go.IsEnabled() && m_go.WasClicked()) {
        // Sending comes before Close, while the goals, the gold and the position are still those
        // the player saw.
        Send();
        Close();
        return;
    }
    for (int32_t i = 0; i < 4; ++i) {
        // Moves the chosen point into the slot and then clears the choice, so pressing another
        // slot without a new choice empties that one.
        if (m_goalButtons[i].IsEnabled() && m_goalButtons[i].WasClicked()) {
            m_goals[i].x = m_chosenX;
            m_goals[i].y = m_chosenY;
            m_goals[i].place = m_chosenPlace;
            m_goals[i].orders = static_cast<uint8_t>(m_toggle[0] + 2 * m_toggle[1]);
            m_chosenX = m_chosenY = -1;
            m_editedGoal = -1;
            m_chosenPlace = 255;
            m_editing = 0;
            RedrawChart();
        }
        // Loads the goal's orders back into the toggles and shows its place below the chart. The
        // chosen point is cleared, so the place appears in the texts without a marker for a new
        // choice.
        if (m_goalButtons[4 + i].IsEnabled() && m_goalButtons[4 + i].WasClicked()) {
            m_editing = 1;
            m_toggle[0] = m_goals[i].orders & 1;
            m_toggle[1] = (m_goals[i].orders >> 1) & 1;
            m_chosenPlace = m_goals[i].place;
            m_chosenX = m_chosenY = -1;
            m_editedGoal = i;
            RedrawChart();
        }
    }
    if (m_plus.WasClicked()) {
        m_gold.SetValue(std::min(m_gold.GetValue() + kGoldStep, maximum));
        redraw = true;
    } else if (m_minus.WasClicked()) {
        // Stops at zero: 1200 becomes 700, and 300 becomes 0.
        m_gold.SetValue(m_gold.GetValue() <= kGoldStep ? 0 : m_gold.GetValue() - kGoldStep);
        redraw = true;
    }
    // One of the first two slots has to be filled; goals in the third or fourth alone do not
    // enable the button. The enabled states set here take effect on the clicks tested in the next
    // update.
    m_go.Enable(m_goals[0].x >= 0 || m_goals[1].x >= 0);
    for (int32_t i = 0; i < 4; ++i) {
        m_goalButtons[i].Enable(!m_fresh);
        m_goalButtons[4 + i].Enable(IsTradingPlace(m_goals[i].place));
    }
    m_minus.Enable(m_gold.GetValue() > 0);
    if (redraw) RedrawChart();
}

// Tries the named trading place first, then any other valid position as a tribe. What remains has
// no usable place: a point is coast, and without a point the label is empty.
const char* CExpeditionParchment::PlaceLabel(uint8_t place, bool hasPoint) const {
    const TradingCentre* c = Centre(place);
    if (c && c->position < CENTRE_TRADING_PLACES && g_CentrePositions[c->position].name)
        return g_CentrePositions[c->position].name;
    if (c && c->position < CENTRE_POSITIONS) return "indian tribe";
    return hasPoint ? "coast" : "";
}

void CExpeditionParchment::DrawFrame(int32_t dest, int32_t x, int32_t y) {
    const int32_t w = Width(), h = Height();
    TextureRect r{0, 0, 0, 0};
    // Tiles the background by the size of the picture just looked up. The minimum step of 1 keeps
    // the loops moving if that size is zero; without the picture a plain fill is used.
    if (g_TextureList.GetPiece(kBackground, 0, nullptr, &r))
        for (int32_t ty = y; ty < y + h; ty += std::max<int32_t>(r.height, 1))
            for (int32_t tx = x; tx < x + w; tx += std::max<int32_t>(r.width, 1))
                ScreenPicture(kBackground, 0, tx, ty);
    else
        Rect(x, y, w, h, kParchment);
    // This lookup also replaces r, whose height is the step for the side borders below. Pieces 0
    // to 3 are corners, 4 and 5 top and bottom, 6 and 7 left and right.
    if (g_TextureList.GetPiece(m_idFrame, 7, nullptr, &r)) {
        // Edges first: the last piece down a side may reach into the bottom border, which the
        // corners then cover.
        for (int32_t tx = x + m_lo; tx < x + m_lo + kExpeditionChartWidth; tx += std::max(PictureWidth(m_idFrame, 4), 1)) {
            ScreenPicture(m_idFrame, 4, tx, y);
            ScreenPicture(m_idFrame, 5, tx, y + h - m_un);
        }
        for (int32_t ty = y + m_lo; ty < y + h - m_un; ty += std::max(r.height, 1)) {
            ScreenPicture(m_idFrame, 6, x, ty);
            ScreenPicture(m_idFrame, 7, x + w - m_re, ty);
        }
        ScreenPicture(m_idFrame, 0, x, y);
        ScreenPicture(m_idFrame, 1, x + w - m_re, y);
        ScreenPicture(m_idFrame, 2, x, y + h - m_un);
        ScreenPicture(m_idFrame, 3, x + w - m_re, y + h - m_un);
    } else {
        Rect(x, y, w, m_lo, kFrameWood);
        Rect(x, y + h - m_un, w, m_un, kFrameWood);
        Rect(x, y, m_lo, h, kFrameWood);
        Rect(x + w - m_re, y, m_re, h, kFrameWood);
    }
    const int32_t titleY = y + m_lo;
    // A light copy one pixel down and right goes first, so the dark title stays on top of it.
    ScreenText(dest, 3, x + w / 2 + 1, titleY + 1, "start expedition", 0xFFEFD7C0u, RYN_TEXT_CENTRE);
    ScreenText(dest, 3, x + w / 2, titleY, "start expedition", kScreenInk, RYN_TEXT_CENTRE);
}

void CExpeditionParchment::DrawChart(int32_t dest) {
    const POINT o = ChartOrigin();
    if (!ryn_IsRectInClippingRegion_4i(o.x, o.y, o.x + kExpeditionChartWidth, o.y + kExpeditionChartHeight)) return;
    // The background is picture m_idBack for the whole chart and the next one for the zoomed
    // chart; the one after that holds the markers.
    if (!ScreenPicture(m_idBack + m_chartKind, 0, o.x, o.y)) Rect(o.x, o.y, kExpeditionChartWidth, kExpeditionChartHeight, 0xFF6F9AB8u);
    if (m_chart) {
        // The explored map is drawn over the background, and the previous render source is
        // restored for the drawing that follows.
        const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(m_chart));
        ryn_DrawBitmapRect(0, 0, o.x, o.y, kExpeditionChartWidth, kExpeditionChartHeight);
        ryn_SetRenderSource(previous);
    }
    // Centres the piece on the point. Without the picture a 7 by 7 square from x - 3 to x + 3
    // stands in.
    auto marker = [&](int32_t piece, int32_t x, int32_t y, uint32_t fallback) {
        TextureRect r{0, 0, 0, 0};
        if (g_TextureList.GetPiece(m_idBack + 2, piece, nullptr, &r))
            ScreenPicture(m_idBack + 2, piece, x - r.width / 2, y - r.height / 2);
        else
            Rect(x - 3, y - 3, 7, 7, fallback);
    };
    // Places come first, then the chosen point, then the goals, so a goal set on a place covers
    // its marker.
    for (int32_t i = 0; i < kExpeditionPlaces; ++i)
        if (m_placeVisible[i]) marker(0, m_placeX[i], m_placeY[i], 0xFF8B5A2Bu);
    if (m_chosenX >= 0) marker(1, m_chosenX, m_chosenY, 0xFFFFFFFFu);
    char text[8];
    for (int32_t i = 0; i < 4; ++i) {
        if (m_goals[i].x < 0) continue;
        marker(2, m_goals[i].x, m_goals[i].y, 0xFF202020u);
        std::snprintf(text, sizeof text, "%d", i + 1);
        ScreenText(dest, 0, m_goals[i].x + 5, m_goals[i].y - 12, text, kGoalRed);
    }
}

// Reads positions from the buttons, so OpenWidgets must have placed them before.
void CExpeditionParchment::DrawTexts(int32_t dest, int32_t x, int32_t y) {
    const POINT o = ChartOrigin();
    const int32_t body = o.y + kExpeditionChartHeight;
    const int32_t w = Width();
    // Width of one question column: at the default borders (426 - 24) / 2 - 8 = 193.
    const int32_t half = (w - 2 * m_lo) / 2 - 8;
    ScreenBlock("How much gold is the expedition to take with it?", x + m_lo + 4, body + 4, half);
    ScreenBlock("What orders are the expedition to have?", x + w / 2 + 4, body + 4, half);
    if (m_weakShips > 0)
        ScreenText(dest, 0, x + m_lo + 4, body + kWeakRow,
                   m_weakShips == 1 ? "One expedition ship is in a poor condition."
                                    : "Several expedition ships are in a poor condition!",
                   kGoalRed);
    for (int32_t i = 0; i < 4; ++i) {
        const CQuorlenButton& b = m_goalButtons[i];
        const ExpeditionGoal& g = m_goals[i];
        if (g.x >= 0) ScreenText(dest, 0, b.GetX() + b.GetWidth() + 8, b.GetY() + 4, PlaceLabel(g.place, true));
    }
    const int32_t rowY = m_toggleButtons[0].GetY();
    const int32_t line = std::max(FontHeight(0), 1) + 6;
    ScreenText(dest, 0, x + m_lo + 4, rowY - line, "Chosen location:");
    ScreenText(dest, 0, x + m_lo + 4, rowY + 4, "Offer of goods:");
    ScreenText(dest, 0, x + m_lo + 4, rowY + 4 + line, "Demand for goods:");
    // The place is tested before the point, because editing a stored goal sets m_chosenPlace while
    // m_chosenX stays -1.
    const TradingCentre* c = Centre(m_chosenPlace);
    if (c && c->position < CENTRE_POSITIONS) {
        ScreenText(dest, 0, x + kValueColumn, rowY - line, PlaceLabel(m_chosenPlace, true));
        // Tribes list the goods they want but no offers, matching the toggles, which choose among
        // the offers.
        if (c->position < CENTRE_TRADING_PLACES) {
            ScreenText(dest, 0, x + 135 + m_toggleButtons[0].GetWidth() + 4, rowY + 4, GoodName(c->sellGoodA));
            ScreenText(dest, 0, x + 285 + m_toggleButtons[1].GetWidth() + 4, rowY + 4, GoodName(c->sellGoodB));
        }
        ScreenText(dest, 0, x + 135, rowY + 4 + line, GoodName(c->buyGoodA));
        ScreenText(dest, 0, x + 285, rowY + 4 + line, GoodName(c->buyGoodB));
    } else if (m_chosenX >= 0) {
        // A point without a place is coast. With neither, the words appear once the player has
        // acted; a freshly opened parchment leaves the line blank.
        ScreenText(dest, 0, x + kValueColumn, rowY - line, "coast");
    } else if (!m_fresh) {
        ScreenText(dest, 0, x + kValueColumn, rowY - line, "No Goals");
    }
    // The toggles stay at 1 outside editing, so the test of m_editing is what keeps ticks from
    // appearing then.
    for (int32_t i = 0; i < 2; ++i)
        if (m_editing && m_toggle[i] && m_toggleButtons[i].IsVisible())
            ScreenPicture(kTickPicture, 0, m_toggleButtons[i].GetX() + 2, m_toggleButtons[i].GetY() + 2);
    // The hint stands under the title, where the whole width is free.
    ScreenBlock("\\c\\f1_Choose a destination on the chart and then click the destination.", x + m_lo,
                y + m_lo + std::max(FontHeight(3), 1) + 2, w - 2 * m_lo);
}

// Back to front: the frame fills the whole parchment and would cover the chart and texts if drawn
// later.
void CExpeditionParchment::DrawPage(int32_t dest, int32_t x, int32_t y) {
    DrawFrame(dest, x, y);
    DrawChart(dest);
    DrawTexts(dest, x, y);
}
