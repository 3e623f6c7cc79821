/*
 * Shows and steers the local merchant's trading office in one town on seven pages, from the
 * balance to moving home. On an update HandlePage reads the live office or merchant, copies the
 * figures into members and invalidates the screen when one of them changed; DrawPage paints mainly
 * from these copies. Changes to the game go out as commands through Send, so a new value shows up
 * in the office once its command has been carried out. Load prepares the controls, OpenWidgets
 * hangs them hidden on the screen and lays out the trade rows, and ShowPage then turns on what the
 * page needs.
 */
#include "buildings/KontorParchment.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/RynFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "app/AnimationPopup.h"
#include "buildings/ScreenDrawing.h"
#include "commands/GameCommand.h"
#include "commands/Session.h"
#include "commands/handlers/OfficeCommands.h"
#include "commands/handlers/TradeCommands.h"
#include "fleet/FleetManager.h"
#include "gamescreen/TextBlockView.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr const char* kButtonFile = "./scripts/buttons.ini";
constexpr const char* kParchmentFile = "./scripts/parchment.ini";
constexpr const char* kFacesFile = "./scripts/Gesichter.ini";
// The rows' own button styles of the buildings' layout: the small step and lock button, and
// the "no trade" state as wide as the buy and sell faces.
constexpr const char* kLayoutFile = "./scripts/BuildingParchment.ini";
constexpr int32_t kRowStepStyle = 5;
constexpr int32_t kPlainStateStyle = 6;
// Top of the popup's text area for each page, in the same order as kCaptions. ShowPage replaces
// the 50 of page 4 by 440 when there is no administrator.
constexpr int32_t kStripHeights[kKontorPages] = {110, 50, 230, 270, 50, 60, 348};
constexpr const char* kCaptions[kKontorPages] = {"Total",         "Stock of goods", "Stock of weapons",
                                                 "Warehouse",     "Trading Office", "Personal",
                                                 "Trading office"};
// In the order of the rows on screen, which HandleTotal's `order` table produces. The fifth entry
// is a format string that needs the manager's stage as its argument.
constexpr const char* kBookLabels[6] = {"Rental income",  "Costs of loan",      "Land taxes",
                                        "Trading Office", "Manager (Stage %d)", "Other"};
// Top of the balance's first row below the page's top.
constexpr int32_t kBalanceTop = 130;
// Indexed by SafetyLevel, where 0 is the best and 3 the worst.
constexpr const char* kSafetyWords[4] = {"Maximum", "High", "Normal", "Low"};

// Null when the local index lies outside the merchants or there are none, so the pages check the
// result before using it.
CMerchant* LocalMerchant() {
    const uint16_t m = g_Session.localMerchantIndex;
    return m < g_World.merchantCount && g_World.merchants ? &g_World.merchants[m] : nullptr;
}

void Send(const GameCommand& c) {
    g_Session.SendCommand(c);
}

// Gives an empty string for an unknown town, so the result can go straight into a %s.
const char* TownName(uint32_t town) {
    const char* n = town < NAME_TOWN_SLOTS ? g_NameLists.townNameOf[town] : nullptr;
    return n ? n : "";
}

} // namespace

namespace kontor_rules {

// Projects a running sum onto seven days. The division comes first and drops the remainder: 100
// after 3 days gives 33 * 7 = 231. With divisor 0 the sum counts as one day's, and if nothing is
// booked yet last week's figure stands in: 0 so far and 500 last week give 500.
int32_t Prognosis(int32_t soFar, int32_t lastWeek, int32_t divisor) {
    if (divisor > 0) return soFar / divisor * 7;
    return soFar != 0 ? soFar * 7 : lastWeek;
}

// Counts whole sale units of each good and whole steps of 200 of the extra units; negative stocks
// count as nothing.
int32_t RequiredCapacity(const CKontor& k) {
    uint32_t units = static_cast<uint32_t>(std::max(k.extraStoredUnits, 0)) / 200 * 200;
    for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g) {
        const uint32_t u = static_cast<uint32_t>(GetSaleUnit(g));
        units += static_cast<uint32_t>(std::max(k.goods.stock[g], 0)) / u * u;
    }
    // A remainder below 200 is dropped, a larger one takes a further load: 2100 units give 3900 /
    // 2000 = 1, 2200 units give 4000 / 2000 = 2.
    return static_cast<int32_t>((units + 1800) / 2000);
}

// One post for a start and one more for each full 200 above a capacity of 50: 249 gives 1, 250
// gives 2, 450 gives 3. Below 50 the negative quotient is cut to 0, which still leaves one post.
int32_t MaxGuardPosts(uint16_t capacity) {
    return static_cast<uint16_t>((capacity - 50) / 200 + 1);
}

// Weighs the missing posts against the size of the store; posts + 1 keeps the divisor above zero.
// With 250 required and 4 posts possible, 2 posts give (4000 / 3 - 1000) * 200 / 200 = 333 and so
// level 1, while 1 post gives 1000 and level 3. One post short of the maximum already reaches
// level 0.
int32_t SafetyLevel(int32_t required, int32_t maxPosts, int32_t posts) {
    if (required <= 50) return 0;
    const int32_t s = (maxPosts * 1000 / (posts + 1) - 1000) * (required - 50) / 200;
    if (s <= 0) return 0;
    return s <= 340 ? 1 : s <= 670 ? 2 : 3;
}

int32_t MoveFee(int32_t companyValue) {
    const int32_t fee = static_cast<int32_t>(static_cast<double>(companyValue) * 0.1327);
    // The unsigned comparison sends a negative fee to the cap too, as it turns into a very large
    // number. A company value of 10,000,000 would cost about 1,327,000 and is held at 1,000,000.
    return static_cast<uint32_t>(fee) > 1000000u ? 1000000 : fee;
}

// Tells what keeps a merchant from the next career stage. The tables are indexed by the present
// stage: at stage 2 a reputation of 10.0 and a company value of 300,000 are needed. From stage 5
// on there is no threshold and neither flag is set.
void RankShortfall(uint8_t stage, float reputation, int32_t companyValue, bool& repShort, bool& wealthShort) {
    static const float kReputation[5] = {5.0f, 7.5f, 10.0f, 15.0f, 25.0f};
    static const int32_t kValue[5] = {100000, 200000, 300000, 500000, 900000};
    if (stage >= 5) {
        repShort = wealthShort = false;
        return;
    }
    // Compared in steps of 1/65536; reaching the threshold exactly is enough.
    repShort =
        static_cast<int64_t>(reputation * 65536.0f) < static_cast<int64_t>(kReputation[stage] * 65536.0f);
    wealthShort = companyValue < kValue[stage];
}

} // namespace kontor_rules

CKontorParchment::CKontorParchment()
    : CBuildingScreen("Kontorparchment", kBuildingTextureOwner, true, true) {}

CKontorParchment::~CKontorParchment() {
    ReleaseControls();
}

// Looks the office up afresh on each call instead of keeping a pointer, since the office can go
// while the screen is open. The result may be null: HandlePage and DrawPage test it once, and most
// page methods below rely on that.
CKontor* CKontorParchment::Kontor() const {
    return g_World.GetOrCreateKontor(g_Session.localMerchantIndex, m_town, false);
}

bool CKontorParchment::Load(const char* file, int32_t number) {
    const bool ok = CBuildingScreen::Load(file, number);
    // The flag allows one hold on the faces' list however often Load runs; a failed load is tried
    // again the next time.
    if (!m_facesHeld) m_facesHeld = g_TextureList.Load(kFacesFile, kFacesTextureOwner);
    m_confirm.Load(kButtonFile, 4);
    m_answerYes.Load(kButtonFile, 4);
    m_answerNo.Load(kButtonFile, 4);
    m_answerNo.SetText("Cancel");
    m_guardMinus.Load(kButtonFile, 0);
    m_guardPlus.Load(kButtonFile, 0);
    for (CQuorlenButton* b : {&m_confirm, &m_answerYes, &m_answerNo})
        b->SetTextColors(b->GetTextColor(), b->GetHighlightColor(), 0xFF404040);
    m_guardMinus.SetText("-");
    m_guardPlus.SetText("+");
    m_guardMinus.SetType(kButtonPermanent);
    m_guardPlus.SetType(kButtonPermanent);
    for (int32_t g = 0; g < kTradeGoodCount; ++g) {
        TradeRow& r = m_rows[static_cast<size_t>(g)];
        r.stateNone.Load(file ? file : kLayoutFile, kPlainStateStyle);
        r.stateNone.SetText("---");
        r.stateSell.Load(kParchmentFile, 7);
        r.stateBuy.Load(kParchmentFile, 9);
        for (CNumericEditBox* box : {&r.amount, &r.price}) {
            box->Load(file, 1);
            box->SetFont(0);
            box->SetCursorColor(0xFF000000);
            box->SetAllowedChars("0123456789");
            // The upper limit matches the four characters the box accepts. ShowRow and HandleTrade
            // cut prices to the same 9999.
            box->SetLimits(0, 9999);
            box->maxLength = 4;
        }
        r.amountMinus.Load(file ? file : kLayoutFile, kRowStepStyle);
        r.amountMinus.SetText("-");
        r.amountPlus.Load(file ? file : kLayoutFile, kRowStepStyle);
        r.amountPlus.SetText("+");
        r.lock.Load(file ? file : kLayoutFile, kRowStepStyle);
        r.lock.SetText("");
        r.lock.SetTooltipId(0, 20059);
        for (CQuorlenButton* b : {&r.amountMinus, &r.amountPlus})
            b->SetType(kButtonPermanent);
        // Copied last, after the amount buttons have their text and type, so that the price
        // buttons start out the same.
        r.amountMinus.CopyTo(r.priceMinus);
        r.amountPlus.CopyTo(r.pricePlus);
    }
    return ok;
}

// Also called by the destructor, so it has to stand being run twice; m_facesHeld sees to it that
// the faces' list is given back once.
void CKontorParchment::ReleaseControls() {
    for (CQuorlenButton* b : {&m_confirm, &m_answerYes, &m_answerNo, &m_guardMinus, &m_guardPlus})
        b->Init();
    for (TradeRow& r : m_rows) {
        for (CQuorlenButton* b : {&r.stateNone, &r.stateSell, &r.stateBuy, &r.amountMinus, &r.amountPlus,
                                  &r.priceMinus, &r.pricePlus, &r.lock})
            b->Init();
        r.amount.Init();
        r.price.Init();
        r.lockShown = false;
    }
    if (m_facesHeld) g_TextureList.Unload(kFacesFile, kFacesTextureOwner);
    m_facesHeld = false;
    CBuildingScreen::ReleaseControls();
}

// The one list that OpenWidgets and CloseWidgets go through. A new control has to be added here,
// or it will neither reach the screen nor leave it; rows also need it in HideRows. The close
// button is not in it.
std::vector<CDrawable*> CKontorParchment::Widgets() {
    std::vector<CDrawable*> all{&m_confirm, &m_answerYes, &m_answerNo, &m_guardMinus, &m_guardPlus};
    for (TradeRow& r : m_rows)
        for (CDrawable* d : std::initializer_list<CDrawable*>{
                 &r.stateNone, &r.stateSell, &r.stateBuy, &r.amount, &r.price, &r.amountMinus, &r.amountPlus,
                 &r.priceMinus, &r.pricePlus, &r.lock})
            all.push_back(d);
    return all;
}

// Needs loaded controls, because LayoutRows takes the column widths from them. Everything is added
// hidden, and ShowPage decides what appears.
void CKontorParchment::OpenWidgets() {
    CScreen* screen = g_ScreenList.GetActiveScreen();
    for (CDrawable* d : Widgets()) {
        if (screen && screen->FindChild(d) < 0) screen->AddChild(d);
        d->SetVisible(false);
    }
    const int32_t x = m_pos.x, y = m_pos.y;
    const int32_t cx = x + m_confirmPos.x;
    m_confirm.SetPosition(cx, y + 480, 100);
    // The two answers stand a quarter of the width to either side of the button they replace.
    m_answerYes.SetPosition(cx - m_size.x / 4, y + 480, 100);
    m_answerNo.SetPosition(cx + m_size.x / 4, y + 480, 100);
    // The step buttons are taller than a row: they stand right of the value column (and its
    // symbols), clear of the labels and figures of the rows they reach into.
    m_guardMinus.SetPosition(x + 304, y + 430, 100);
    m_guardPlus.SetPosition(x + 304 + 52, y + 430, 100);
    LayoutRows();
    // 0xFF means that no move has been ordered since the page was opened.
    m_oldHomeTown = 0xFF;
    m_moveClicked = false;
    m_confirmMode = 0;
}

void CKontorParchment::CloseWidgets() {
    // The active screen may be another one than at the opening, so the controls are taken off the
    // main screen as well.
    for (CScreen* screen : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen}) {
        if (!screen) continue;
        for (CDrawable* d : Widgets())
            screen->RemoveChild(d);
    }
    for (CDrawable* d : Widgets()) {
        // A hidden number box must not keep the focus, which HandleTrade reads as the player
        // typing.
        d->KillFocus();
        d->SetVisible(false);
    }
    for (CQuorlenButton* b : {&m_confirm, &m_answerYes, &m_answerNo, &m_guardMinus, &m_guardPlus})
        b->SetState(kStateNormal);
}

// Places the columns from the right edge leftwards, each from the one before it: price plus,
// price, price minus, lock, amount plus, amount, amount minus and the state button. It also fills
// in the amounts and locks from the office, which ShowRow does not do.
void CKontorParchment::LayoutRows() {
    const TradeRow& first = m_rows[0];
    const int32_t W = first.amountPlus.GetWidth(), E = first.amount.GetWidth(), S = first.stateBuy.GetWidth();
    // With W = 20 and E = 40, for example, the price plus button stands 45 pixels left of the
    // right edge, the price box 104 and the price minus button 127.
    const int32_t r0 = m_pos.x + m_size.x - W - 25;
    const int32_t r1 = r0 - (E + 19);
    const int32_t r2 = r1 - (W + 3);
    const int32_t r3 = r2 - (W + 3) - 31;
    const int32_t r4 = r3 - (W + 3) - 3;
    const int32_t r5 = r4 - (E + 29);
    const int32_t r6 = r5 - (W + 3);
    const int32_t r7 = r6 - (S + 3) - 3;
    const CKontor* k = Kontor();
    for (int32_t g = 0; g < kTradeGoodCount; ++g) {
        TradeRow& r = m_rows[static_cast<size_t>(g)];
        const int32_t y = m_pos.y + 70 + kRowHeight * g;
        // The three state faces share one spot; SetMode shows one of them at a time.
        for (CQuorlenButton* b : {&r.stateNone, &r.stateSell, &r.stateBuy})
            b->SetPosition(r7, y, 100);
        r.amountMinus.SetPosition(r6, y, 100);
        r.amount.SetPosition(r5, y, 100);
        r.amountPlus.SetPosition(r4, y, 100);
        r.lock.SetPosition(r3, y, 100);
        r.priceMinus.SetPosition(r2, y, 100);
        r.price.SetPosition(r1, y, 100);
        r.pricePlus.SetPosition(r0, y, 100);
        r.amount.SetLimits(0, 9999);
        r.price.SetLimits(0, 9999);
        // The office keeps the limit in stock units while the box shows sale units. PostRow
        // multiplies back by the same unit.
        if (k) r.amount.SetValue(k->stockLimit[g] / GetSaleUnit(static_cast<uint32_t>(g)));
        // Bit g of the mask belongs to good g.
        r.lockShown = k && ((k->sellMask >> g) & 1u);
    }
}

// Hiding the amount box of the first row matters beyond looks: HandleTrade and DrawTrade take its
// visibility as the sign that the trade rows are in use.
void CKontorParchment::HideRows() {
    for (TradeRow& r : m_rows)
        for (CDrawable* d : std::initializer_list<CDrawable*>{
                 &r.stateNone, &r.stateSell, &r.stateBuy, &r.amount, &r.price, &r.amountMinus, &r.amountPlus,
                 &r.priceMinus, &r.pricePlus, &r.lock})
            d->SetVisible(false);
}

// Modes are 0 for no trade, 1 for buying and 2 for selling. Without trade the price controls
// disappear, while the amount stays. This changes the row on the screen; the caller sends the
// command with PostRow.
void CKontorParchment::SetMode(int32_t good, int32_t mode) {
    TradeRow& r = m_rows[static_cast<size_t>(good)];
    r.mode = mode;
    r.stateNone.SetVisible(mode == 0);
    r.stateBuy.SetVisible(mode == 1);
    r.stateSell.SetVisible(mode == 2);
    for (CDrawable* d : std::initializer_list<CDrawable*>{&r.price, &r.priceMinus, &r.pricePlus})
        d->SetVisible(mode != 0);
    r.amount.SetTooltipId(0, mode == 1 ? 20061 : mode == 2 ? 20062 : 20060);
}

void CKontorParchment::ShowRow(int32_t good) {
    TradeRow& r = m_rows[static_cast<size_t>(good)];
    const CKontor* k = Kontor();
    const int32_t price = k ? k->tradeSetting[good] : 0;
    for (CDrawable* d : std::initializer_list<CDrawable*>{&r.amount, &r.amountMinus, &r.amountPlus, &r.lock})
        d->SetVisible(true);
    // The sign of the setting tells buying from selling, as PostRow writes purchase prices
    // negative; the box shows the bare amount. A setting of -120 appears as 120.
    r.price.SetValue(std::min(std::abs(price), 9999));
    SetMode(good, kontor_rules::ModeOfPrice(price));
    // Noting the shown values as already posted keeps HandleTrade from sending them again when the
    // player just clicks into a box.
    r.postedAmount = r.amount.GetValue();
    r.postedPrice = price;
}

// Clears away what any earlier page may have left visible, then turns on the controls of the new
// one. A page without a case below has no controls of its own apart from the close button.
void CKontorParchment::ShowPage(int32_t page) {
    m_page = page;
    m_closeButton.SetVisible(true);
    for (CQuorlenButton* b : {&m_confirm, &m_answerYes, &m_answerNo}) {
        b->SetVisible(false);
        b->Enable(true);
    }
    m_guardMinus.SetVisible(false);
    m_guardPlus.SetVisible(false);
    HideRows();
    int32_t strip = page >= 0 && page < kKontorPages ? kStripHeights[page] : 0;
    switch (page) {
    case 0:
        m_confirm.SetText("Employ administrator");
        m_confirm.SetVisible(true);
        // Drops a question left open when the player went to another page; HandleTotal puts the
        // right caption on the button at its next run.
        m_confirmMode = 0;
        break;
    case 3:
        m_guardMinus.SetVisible(true);
        m_guardPlus.SetVisible(true);
        break;
    case 4: {
        const CKontor* k = Kontor();
        // The administrator is an index into the fleet manager's persons, and a value at or beyond
        // the capacity means nobody is employed.
        const bool admin = k && k->administrator < g_FleetManager.pirateCapacity;
        if (!admin) {
            // Leaves the rows hidden and moves the text area down to where DrawTrade writes its
            // notice, 440 pixels below the top.
            strip = 440;
            break;
        }
        for (int32_t g = 0; g < kTradeGoodCount; ++g)
            ShowRow(g);
        break;
    }
    case 6:
        // The button stays hidden here. DrawMove shows it once it has found that a move is
        // possible.
        m_oldHomeTown = 0xFF;
        m_moveClicked = false;
        m_confirm.SetText("Move");
        break;
    default:
        break;
    }
    if (g_pAnimationPopup && page >= 0) {
        g_pAnimationPopup->SetTextAreaTop(static_cast<uint16_t>(strip));
        g_pAnimationPopup->SetPictureOnly(false);
        g_pAnimationPopup->Invalidate();
    }
    Redraw();
}

void CKontorParchment::Redraw() {
    g_ScreenList.InvalidateRect(RECT{m_pos.x, m_pos.y, m_pos.x + m_size.x, m_pos.y + m_size.y});
}

void CKontorParchment::HandlePage() {
    if (!Kontor()) {
        // The office went (sold, lost): nothing of it to show.
        Close();
        return;
    }
    switch (m_page) {
    case 0:
        HandleTotal();
        break;
    case 1:
        HandleStock();
        break;
    case 2:
        HandleWeapons();
        break;
    case 3:
        HandleWarehouse();
        break;
    case 4:
        HandleTrade();
        break;
    case 5:
        HandlePersonal();
        break;
    case 6:
        HandleMove();
        break;
    default:
        break;
    }
}

// Paints nothing for an unknown page or when the office is gone, so the drawing methods need not
// expect either.
void CKontorParchment::DrawPage(int32_t dest, int32_t x, int32_t y) {
    if (m_page < 0 || m_page >= kKontorPages || !Kontor()) return;
    // The move page paints its own caption over the page's one.
    if (m_page != 6) CTextBlockView::DrawCaption(kCaptions[m_page], *this);
    switch (m_page) {
    case 0:
        DrawTotal(dest, x, y);
        break;
    case 1:
        DrawStock(dest, x, y);
        break;
    case 2:
        DrawWeapons(dest, x, y);
        break;
    case 3:
        DrawWarehouse(dest, x, y);
        break;
    case 4:
        DrawTrade(dest, x, y);
        break;
    case 5:
        DrawPersonal(dest, x, y);
        break;
    case 6:
        DrawMove(dest, x, y);
        break;
    default:
        break;
    }
}

// ---- Page 0: balance and administrator ----

void CKontorParchment::HandleTotal() {
    CKontor* k = Kontor();
    const uint32_t tick = g_World.tick;
    // A day has 256 ticks. d counts the week's days by the town's own clock, which runs 8 * town +
    // 7 ticks behind, w by the general one. For town 3 at tick 1800, d is 1769 / 256 = 6 while w
    // has already returned to 0.
    const int32_t d = static_cast<int32_t>(((tick - 8u * k->town - 7u) / 256u) % 7u);
    const int32_t w = static_cast<int32_t>((tick / 256u) % 7u);
    const bool admin = k->administrator < g_FleetManager.pirateCapacity;
    // Each pair holds this week's sum so far and last week's. The loop below addresses the pairs
    // by position, so their order must not change without it.
    const int32_t pairs[6][2] = {{k->weekRentIncome, k->lastWeekRentIncome},
                                 {k->weekTradeBalance, k->lastWeekTradeBalance},
                                 {k->weekGuardCosts, k->lastWeekGuardCosts},
                                 {k->weekAdministratorCosts, k->lastWeekAdministratorCosts},
                                 {k->weekRunningCosts, k->lastWeekRunningCosts},
                                 {k->weekOther, k->lastWeekOther}};
    // Without an administrator this is the wage a new one would ask, shown in the offer: 12
    // buildings give 22.
    const int32_t wage = admin ? k->GetAssignedPersonValue() : k->buildingCount + 10;
    int32_t book[6][2];
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t soFar = pairs[i][0], last = pairs[i][1];
        int32_t p;
        // The administrator's wage is known, so the remaining days are added exactly: 60 so far,
        // wage 20 and d = 2 give 60 + 20 * 4 = 140. Running costs use w as the divisor, the others
        // the d + 1 days begun; on the first day they pass 0, and Prognosis takes its special
        // path.
        if (i == 3)
            p = soFar + (admin ? wage * (6 - d) : 0);
        else if (i == 4)
            p = kontor_rules::Prognosis(soFar, last, w);
        else
            p = kontor_rules::Prognosis(soFar, last, d > 0 ? d + 1 : 0);
        book[i][0] = p;
        book[i][1] = last;
        if (i == 1) {
            // The office's own amounts are costs.
            book[i][0] = -book[i][0];
            book[i][1] = -book[i][1];
        }
    }
    // Rows as shown: rent, loan (wages), taxes, office, manager, other.
    bool changed = false;
    // Stores the value and remembers whether it differed. It has to run for each figure, so the
    // calls must not be joined in a condition that stops at the first change.
    auto keep = [&changed](int32_t& slot, int32_t v) {
        if (slot != v) changed = true;
        slot = v;
    };
    // Maps the row on screen to the position in `pairs`: row 3, the trading office, takes pair 1.
    const int32_t order[6] = {0, 2, 4, 1, 3, 5};
    for (int32_t r = 0; r < 6; ++r)
        for (int32_t c = 0; c < 2; ++c)
            keep(m_book[r][c], book[order[r]][c]);
    // Works on the rows just stored and so has to follow them. The office row is added because its
    // sign was turned above; costs are subtracted.
    for (int32_t c = 0; c < 2; ++c)
        keep(m_totals[c], m_book[0][c] - m_book[1][c] - m_book[2][c] + m_book[3][c] - m_book[5][c]);
    int32_t workers = 0, places = 0;
    uint32_t steps = 0;
    // The office's businesses form a list linked by slot index, ended by an index outside the
    // table. Counting the steps stops the loop even if the links should form a ring.
    for (uint32_t s = k->productionHead;
         s < g_World.productionSlotCapacity && steps < g_World.productionSlotCapacity; ++steps) {
        const ProductionSlot& slot = g_World.productionSlots[s];
        workers += slot.workers;
        places += slot.places;
        s = slot.next;
    }
    keep(m_counts[0], k->buildingCount);
    keep(m_counts[1], k->houseCount);
    keep(m_counts[2], workers);
    keep(m_counts[3], places);
    keep(m_counts[4], k->tenants[0] + k->tenants[1] + k->tenants[2]);
    keep(m_counts[5], k->housePlaces[0] + k->housePlaces[1] + k->housePlaces[2]);
    // Covers the last complete week. With w = 3 it runs from 10 days ago to 4 days ago, with w = 0
    // from 7 days ago to yesterday.
    const GameDate from = GetDateFromTick(tick - 256u * static_cast<uint32_t>(w + 7));
    const GameDate to = GetDateFromTick(tick - 256u * static_cast<uint32_t>(w + 1));
    char range[64];
    std::snprintf(range, sizeof range, "%i. %s %s %i. %s", from.day, MonthAbbreviation(from.month), "to",
                  to.day, MonthAbbreviation(to.month));
    if (m_dateRange != range) changed = true;
    m_dateRange = range;
    const PersonRecord* person = admin ? g_FleetManager.GetPerson(k->administrator) : nullptr;
    // The skill is cut into stages of 43 points: 100 gives stage 2. Stage 0 also stands for no
    // administrator.
    const uint8_t stage = person ? static_cast<uint8_t>(person->skillB / 43) : 0;
    // Must compare before the members below are overwritten, or a change would go unnoticed.
    if (stage != m_stage || wage != m_wage || admin != m_hasAdministrator || m_shortage != k->goods.shortage)
        changed = true;
    m_stage = stage;
    m_wage = wage;
    m_hasAdministrator = admin;
    m_shortage = static_cast<uint16_t>(k->goods.shortage);
    if (m_confirmMode == 0) m_confirm.SetText(admin ? "Dismiss administrator" : "Employ administrator");
    // The old mode is needed below to recognise an answer. The first click sets mode 1 and swaps
    // the button for the two answers; either answer sets mode 0 and brings the button back.
    const uint8_t modeBefore = m_confirmMode;
    if (m_confirm.WasClicked()) {
        m_answerYes.SetText(admin ? "Dismiss" : "Employ");
        m_confirm.SetVisible(false);
        m_answerYes.SetVisible(true);
        m_answerNo.SetVisible(true);
        m_confirmMode = 1;
    }
    if (m_answerYes.WasClicked()) {
        const uint16_t local = g_Session.localMerchantIndex;
        if (admin) {
            // No trade setting may outlive the administrator.
            const uint32_t index = g_World.GetKontorIndex(k);
            for (int32_t g = 0; g < kTradeGoodCount; ++g) {
                m_rows[static_cast<size_t>(g)].amount.SetValue(0);
                // Amount 0 and price 0 end the trade in this good. These commands go out ahead of
                // the one that dismisses the administrator.
                Send(MakeKontorLimitsCommand(0, 0, index, static_cast<uint32_t>(g)));
            }
        }
        // The last argument is the present state: true while an administrator is employed, which
        // is when the answer button reads "Dismiss".
        Send(MakeKontorAdministratorCommand(local, m_town, admin));
        m_confirmMode = 0;
    }
    if (m_answerNo.WasClicked()) m_confirmMode = 0;
    if (m_confirmMode == 0 && modeBefore == 1) {
        m_confirm.SetVisible(true);
        m_answerYes.SetVisible(false);
        m_answerNo.SetVisible(false);
    }
    if (changed || modeBefore != m_confirmMode) Redraw();
}

// The rectangle is computed from kBalanceTop and kRowHeight like the rows in DrawTotal and has to
// move with them. Elsewhere the base class supplies the text.
void CKontorParchment::GetTooltipText(CString& out, int32_t stateIndex) const {
    // The second row of the balance, from its label to the prognosis.
    const int32_t top = GetY() + kBalanceTop + kRowHeight;
    if (m_page == 0 && g_MousePos.x >= GetX() + 50 && g_MousePos.x < GetX() + 360 && g_MousePos.y >= top &&
        g_MousePos.y < top + kRowHeight) {
        out = "Wages of this trading office's workers and guards";
        return;
    }
    CBuildingScreen::GetTooltipText(out, stateIndex);
}

void CKontorParchment::DrawTotal(int32_t dest, int32_t x, int32_t y) {
    char text[160];
    const int32_t left = x + 50;
    std::snprintf(text, sizeof text, "%s %s", "Balance", m_dateRange.c_str());
    ScreenText(dest, 0, left, y + 110, text);
    ScreenText(dest, 0, x + 350, y + 110, "Prognose", kScreenInk, RYN_TEXT_CENTRE);
    int32_t row = y + kBalanceTop;
    for (int32_t r = 0; r < 6; ++r, row += kRowHeight) {
        // Row 4 is the one whose label contains a placeholder, for the manager's stage.
        if (r == 4)
            std::snprintf(text, sizeof text, kBookLabels[r], m_stage);
        else
            std::snprintf(text, sizeof text, "%s", kBookLabels[r]);
        ScreenText(dest, 1, left, row, text);
        // Column 1 is last week and stands on the left; column 0 is the prognosis on the right.
        std::snprintf(text, sizeof text, "%i", m_book[r][1]);
        ScreenAmount(dest, 1, x + 250, row, text, CoinSymbol());
        std::snprintf(text, sizeof text, "%i", m_book[r][0]);
        ScreenAmount(dest, 1, x + 350, row, text, CoinSymbol());
    }
    // The loop has already moved on by one row, which is taken back so that the total stands 30
    // pixels below the last row.
    row += 30 - kRowHeight;
    ScreenText(dest, 0, left, row, "Total");
    std::snprintf(text, sizeof text, "%i", m_totals[1]);
    ScreenAmount(dest, 0, x + 250, row, text, CoinSymbol());
    std::snprintf(text, sizeof text, "%i", m_totals[0]);
    ScreenAmount(dest, 0, x + 350, row, text, CoinSymbol());
    row += 60;
    ScreenText(dest, 0, left, row - 20, "Buildings");
    const char* labels[4] = {"Businesses", "Workers", "Dwellings", "Tenants"};
    for (int32_t line = 0; line < 2; ++line, row += kRowHeight) {
        for (int32_t col = 0; col < 2; ++col) {
            const int32_t lx = col == 0 ? left : x + 200;
            ScreenText(dest, 1, lx, row, labels[line * 2 + col]);
            // The left column shows the plain counts 0 and 1. The right one shows a pair of
            // present and possible: counts 2 and 3 for the workers, 4 and 5 for the tenants.
            if (col == 0) {
                std::snprintf(text, sizeof text, "%i", m_counts[line]);
                ScreenText(dest, 1, x + 180, row, text, kScreenInk, RYN_TEXT_RIGHT);
            } else {
                std::snprintf(text, sizeof text, "%i (max. %i)", m_counts[2 + 2 * line],
                              m_counts[3 + 2 * line]);
                // Right-aligned on the frame's margin, clear of "Workers" and "Tenants".
                ScreenText(dest, 1, x + m_size.x - 20, row, text, kScreenInk, RYN_TEXT_RIGHT);
            }
        }
    }
    // The warning pushes the lines about the administrator down instead of overlapping them.
    if (m_shortage != 0) {
        ScreenText(dest, 1, left, row, "A few businesses did not get all the required", kScreenRed);
        row += kRowHeight;
        ScreenText(dest, 1, left, row, "raw materials last week.", kScreenRed);
        row += kRowHeight;
    }
    row += kRowHeight;
    const int32_t width = m_size.x - 100;
    // Four texts from two facts, whether there is an administrator and whether a question is open.
    // The two with an open question go with the "Employ" and "Dismiss" answers.
    if (!m_hasAdministrator && m_confirmMode == 0) {
        ScreenText(dest, 1, left, row, "No trading office administrator employed.");
    } else if (!m_hasAdministrator) {
        std::snprintf(text, sizeof text,
                      "\\f1_You have got to recruit a trading office manager to enable trading to occur "
                      "automatically. A manager costs %d\\C per day.",
                      m_wage);
        ScreenBlock(text, left, row, width);
    } else if (m_confirmMode == 1) {
        ScreenText(dest, 1, left, row, "Do you want to dismiss your trading office manager?");
        if (m_stage > 0)
            ScreenBlock(
                "\\f1_Your manager has acquired trading knowledge that will no longer be available to you if "
                "you dismiss him.",
                left, row + kRowHeight, width);
    } else {
        std::snprintf(text, sizeof text, "%s %i", "The trading office administrator receives", m_wage);
        ScreenText(dest, 1, left, row, text);
        const CRynFont* f = GetFont(1);
        // The sentence is split around the coin picture, so the text's width is measured to place
        // the coin, and the coin's returned width to place the rest.
        const int32_t after = left + (f ? f->GetTextWidth(text) : 0) + 2;
        const int32_t coin = ScreenPicture(CoinSymbol(), 0, after, row);
        ScreenText(dest, 1, after + coin + 4, row, "per day.");
    }
}

// ---- Page 1: stock of goods ----

void CKontorParchment::HandleStock() {
    const CKontor* k = Kontor();
    bool changed = false;
    float produced[kTradeGoodCount];
    k->GetWeeklyProductionUnits(produced);
    uint8_t marks[kTradeGoodCount] = {};
    uint32_t steps = 0;
    for (uint32_t s = k->productionHead;
         s < g_World.productionSlotCapacity && steps < g_World.productionSlotCapacity; ++steps) {
        const ProductionSlot& slot = g_World.productionSlots[s];
        // A business short of workers marks its product, which DrawStock then writes in red.
        if (slot.workers < slot.places) {
            const uint8_t product =
                slot.business < kBusinessTypeCount ? g_businessProduct[slot.business] : 255;
            // An unknown business yields 255, which this test filters out before it can index the
            // marks.
            if (product < kTradeGoodCount) marks[product] = 1;
            // The product table names a single good per business, so the second good of fisheries
            // and cattle farms is marked by hand.
            if (slot.business == BUSINESS_FISHERY) marks[GOOD_HEMP] = 1;
            if (slot.business == BUSINESS_CATTLE_FARM) marks[GOOD_LEATHER] = 1;
        }
        s = slot.next;
    }
    for (uint32_t g = 0; g < static_cast<uint32_t>(kTradeGoodCount); ++g) {
        const int32_t stock = k->goods.stock[g] / GetSaleUnit(g);
        // Barrel goods weigh ten times as much as the rest: a demand of 1000 becomes 35.0 for them
        // and 3.5 for the others.
        const float need = static_cast<float>(k->goods.demand[g]) * (IsBarrelGood(g) ? 0.035f : 0.0035f);
        if (stock != m_stock[g] || need != m_requirement[g] || produced[g] != m_production[g] ||
            marks[g] != m_marked[g])
            changed = true;
        m_stock[g] = stock;
        m_requirement[g] = need;
        m_production[g] = produced[g];
        m_marked[g] = marks[g];
    }
    if (changed)
        g_ScreenList.InvalidateRect(RECT{m_pos.x + 60, m_pos.y, m_pos.x + m_size.x, m_pos.y + m_size.y});
}

void CKontorParchment::DrawStock(int32_t dest, int32_t x, int32_t y) {
    ScreenText(dest, 0, x + 100, y + 50, "Goods", kScreenInk, RYN_TEXT_RIGHT);
    ScreenHeadings(dest, x, y + 50, {{180, "Stock"}, {260, "Production"}, {340, "Consumption"}});
    char text[32];
    for (uint32_t g = 0; g < static_cast<uint32_t>(kTradeGoodCount); ++g) {
        const int32_t row = y + 70 + kRowHeight * static_cast<int32_t>(g);
        // Red when the stock does not cover the consumption or when a business making the good
        // lacks workers.
        const bool red = static_cast<float>(m_stock[g]) < m_requirement[g] || m_marked[g];
        ScreenText(dest, 1, x + 100, row, GoodName(g), red ? kScreenRed : kScreenInk, RYN_TEXT_RIGHT);
        const int32_t symbol = UnitSymbol(g);
        if (m_stock[g] != 0) {
            std::snprintf(text, sizeof text, "%i", m_stock[g]);
            ScreenAmount(dest, 1, x + 160, row, text, symbol);
        }
        // A marked good is listed even with nothing produced, so that the player sees 0.0 beside
        // the red name instead of a gap.
        if (m_production[g] != 0.0f || m_marked[g]) {
            std::snprintf(text, sizeof text, "%10.1f", static_cast<double>(m_production[g]));
            ScreenAmount(dest, 1, x + 240, row, text, symbol);
        }
        if (m_requirement[g] != 0.0f) {
            std::snprintf(text, sizeof text, "%10.1f", static_cast<double>(m_requirement[g]));
            ScreenAmount(dest, 1, x + 320, row, text, symbol);
        }
    }
}

// ---- Page 2: weapons ----

void CKontorParchment::HandleWeapons() {
    const CKontor* k = Kontor();
    // Stored amounts per weapon shown, by kind. Remainders are dropped: 4500 of the third kind
    // make 4500 / 2000 = 2.
    static const int32_t kDivisors[kShipWeaponCount] = {1000, 1000, 2000, 2000, 2000, 1000};
    // Entries 0 to 3 are the goods from GOOD_SWORD on, then come the ship weapons, and entry 10 is
    // the hand weapons. DrawWeapons names the rows by the same positions.
    int32_t values[11];
    for (int32_t i = 0; i < 4; ++i)
        values[i] = k->goods.stock[GOOD_SWORD + i] / 10;
    for (int32_t i = 0; i < kShipWeaponCount; ++i)
        values[4 + i] = k->goods.shipWeapons[i] / kDivisors[i];
    values[10] = k->goods.handWeapons;
    if (!std::equal(std::begin(values), std::end(values), std::begin(m_weapons))) {
        std::copy(std::begin(values), std::end(values), std::begin(m_weapons));
        g_ScreenList.InvalidateRect(RECT{m_pos.x + 60, m_pos.y, m_pos.x + m_size.x, m_pos.y + m_size.y});
    }
}

void CKontorParchment::DrawWeapons(int32_t dest, int32_t x, int32_t y) {
    // The first four names stay empty because those rows take theirs from the list of goods.
    static const char* const kNames[11] = {"",
                                           "",
                                           "",
                                           "",
                                           "small catapult",
                                           "small ballista",
                                           "large catapult",
                                           "large ballista",
                                           "bombardment",
                                           "cannon",
                                           "Cutlass"};
    ScreenText(dest, 0, x + 100, y + 50, "Goods", kScreenInk, RYN_TEXT_RIGHT);
    ScreenText(dest, 0, x + 180, y + 50, "Stock", kScreenInk, RYN_TEXT_RIGHT);
    char text[32];
    for (int32_t i = 0; i < 11; ++i) {
        const int32_t row = y + 70 + kRowHeight * i;
        const char* name = i < 4 ? GoodName(static_cast<uint32_t>(GOOD_SWORD + i)) : kNames[i];
        ScreenText(dest, 1, x + 100, row, name, kScreenInk, RYN_TEXT_RIGHT);
        // A weapon that is out of stock keeps its name but gets no number.
        if (m_weapons[i] == 0) continue;
        std::snprintf(text, sizeof text, "%i", m_weapons[i]);
        ScreenText(dest, 1, x + 150, row, text, kScreenInk, RYN_TEXT_CENTRE);
    }
}

// ---- Page 3: warehouse and guards ----

void CKontorParchment::HandleWarehouse() {
    const CKontor* k = Kontor();
    // Required capacity, own capacity, capacity being built, rented capacity, other goods, guards,
    // possible posts and safety level, in this order. DrawWarehouse reads m_store by the same
    // positions.
    int32_t v[8];
    v[1] = k->storageCapacity;
    v[2] = k->capacityUnderConstruction;
    v[0] = kontor_rules::RequiredCapacity(*k);
    // What the own warehouse cannot hold is rented: 12 required and 10 owned make 2, while spare
    // room makes 0.
    v[3] = v[0] > v[1] ? v[0] - v[1] : 0;
    v[4] = k->extraStoredUnits / 200;
    v[5] = k->guards;
    v[6] = kontor_rules::MaxGuardPosts(k->storageCapacity);
    v[7] = kontor_rules::SafetyLevel(v[0], v[6], v[5]);
    const uint16_t local = g_Session.localMerchantIndex;
    // The command carries the new number of guards, not a step. As v[5] comes from the office, a
    // further click before the command has taken effect sends the same number again.
    if (m_guardMinus.WasClicked() && v[5] > 0)
        Send(MakeKontorOptionCommand(local, m_town, static_cast<uint8_t>(v[5] - 1)));
    if (m_guardPlus.WasClicked() && v[5] < v[6])
        Send(MakeKontorOptionCommand(local, m_town, static_cast<uint8_t>(v[5] + 1)));
    // Follows the bounds tested above, so a button goes dead at 0 or at the highest number of
    // posts.
    m_guardMinus.Enable(v[5] > 0);
    m_guardPlus.Enable(v[5] < v[6]);
    if (!std::equal(std::begin(v), std::end(v), std::begin(m_store))) {
        std::copy(std::begin(v), std::end(v), std::begin(m_store));
        Redraw();
    }
}

void CKontorParchment::DrawWarehouse(int32_t dest, int32_t x, int32_t y) {
    char text[32];
    int32_t row = y + 270;
    // Writes one row and moves `row` on, so the optional last line needs no position of its own.
    auto line = [&](const char* label, int32_t value, int32_t symbol) {
        ScreenText(dest, 1, x + 80, row, label);
        std::snprintf(text, sizeof text, "%i", value);
        ScreenText(dest, 1, x + 280, row, text, kScreenInk, RYN_TEXT_RIGHT);
        ScreenPicture(symbol, 0, x + 282, row);
        row += kRowHeight;
    };
    line("Required storage capacity", m_store[0], kLoadSymbolTexture);
    line("Own warehouse", m_store[1], kLoadSymbolTexture);
    line("additionally rented", m_store[3], kLoadSymbolTexture);
    line("other goods", m_store[4], kBarrelSymbolTexture);
    // Rented capacity costs one coin a day for each load, so the same figure serves as the price.
    line("Cost (per day)", m_store[3], CoinSymbol());
    // Shows the capacity after the extension, not the increase: 10 owned and 5 being built appear
    // as 15.
    if (m_store[2] > 0) line("Extension to", m_store[1] + m_store[2], kLoadSymbolTexture);
    ScreenText(dest, 0, x + m_size.x / 2, y + 410, "Guards", kScreenInk, RYN_TEXT_CENTRE);
    ScreenText(dest, 1, x + 80, y + 430, "Number of Guard posts");
    std::snprintf(text, sizeof text, "%i", m_store[5]);
    ScreenText(dest, 1, x + 280, y + 430, text, kScreenInk, RYN_TEXT_RIGHT);
    ScreenText(dest, 1, x + 80, y + 450, "Costs (per day)");
    // Each post costs 10 coins a day, so 3 posts show 30.
    std::snprintf(text, sizeof text, "%i", m_store[5] * 10);
    ScreenText(dest, 1, x + 280, y + 450, text, kScreenInk, RYN_TEXT_RIGHT);
    ScreenPicture(CoinSymbol(), 0, x + 282, y + 450);
    ScreenText(dest, 1, x + 80, y + 470, "Safety");
    ScreenText(dest, 1, x + 280, y + 470, kSafetyWords[std::clamp(m_store[7], 0, 3)], kScreenInk,
               RYN_TEXT_RIGHT);
}

// ---- Page 4: automatic trade ----

void CKontorParchment::PostRow(int32_t good) {
    CKontor* k = Kontor();
    if (!k) return;
    TradeRow& r = m_rows[static_cast<size_t>(good)];
    const int32_t amount = r.amount.GetValue() * GetSaleUnit(static_cast<uint32_t>(good));
    const int32_t price = r.mode == 1 ? -r.price.GetValue() : r.mode == 2 ? r.price.GetValue() : 0;
    Send(MakeKontorLimitsCommand(amount, price, g_World.GetKontorIndex(k), static_cast<uint32_t>(good)));
    // Remembering what was sent stops HandleTrade from posting the same typed value at each
    // update.
    r.postedAmount = r.amount.GetValue();
    r.postedPrice = price;
}

void CKontorParchment::HandleTrade() {
    const CKontor* k = Kontor();
    // The rows are hidden if the page was opened without an administrator. They then stay out of
    // use until ShowPage runs again, even if one has been employed meanwhile.
    if (k->administrator >= g_FleetManager.pirateCapacity || !m_rows[0].amount.IsVisible()) return;
    // First pass: the step buttons. A hit is posted and ends the pass, so one step is taken per
    // update; the row's buttons are enabled from the new value at the next one.
    for (int32_t g = 0; g < kTradeGoodCount; ++g) {
        TradeRow& r = m_rows[static_cast<size_t>(g)];
        const int32_t amount = r.amount.GetValue(), price = r.price.GetValue();
        if (r.amountPlus.WasClicked()) {
            if (amount + 1 <= r.amount.GetMax()) r.amount.SetValue(amount + 1);
            PostRow(g);
            break;
        }
        if (r.amountMinus.WasClicked()) {
            if (amount - 1 >= 0) r.amount.SetValue(amount - 1);
            PostRow(g);
            break;
        }
        r.amountMinus.Enable(amount != 0);
        r.amountPlus.Enable(amount < r.amount.GetMax());
        if (r.pricePlus.WasClicked()) {
            if (price < r.price.GetMax()) r.price.SetValue(price + 1);
            PostRow(g);
            break;
        }
        if (r.priceMinus.WasClicked()) {
            if (price > 0) r.price.SetValue(price - 1);
            PostRow(g);
            break;
        }
        r.priceMinus.Enable(price != 0);
        r.pricePlus.Enable(price < r.price.GetMax());
    }
    const CMerchant* m = LocalMerchant();
    // Second pass: typed numbers, the state buttons and the lock. It ends at the first row with a
    // focused box or a click.
    for (int32_t g = 0; g < kTradeGoodCount; ++g) {
        TradeRow& r = m_rows[static_cast<size_t>(g)];
        if (r.amount.HasFocus() || r.price.HasFocus()) {
            // Typed numbers act at once, but each value is posted only once.
            const int32_t price = r.mode == 1 ? -r.price.GetValue() : r.mode == 2 ? r.price.GetValue() : 0;
            if (r.amount.GetValue() != r.postedAmount || price != r.postedPrice) PostRow(g);
            break;
        }
        // The merchant's last price for this good and direction. It is read as an unsigned 16-bit
        // number so that a large one does not turn negative, and is then cut to the box's limit.
        const auto remembered = [&](uint32_t slot) {
            return m ? static_cast<int32_t>(static_cast<uint16_t>(m->tradePriceA[g][slot])) : 0;
        };
        // Clicks go round from no trade to buying, selling and back to no trade. Leaving the loop
        // after each change matters, because the next face appears on the same spot and must not
        // be tested in the same pass.
        if (r.stateNone.WasClicked()) {
            SetMode(g, 1);
            r.price.SetValue(std::min(remembered(REMEMBERED_BUY), 9999));
            PostRow(g);
            Redraw();
            break;
        }
        if (r.stateBuy.WasClicked()) {
            SetMode(g, 2);
            r.price.SetValue(std::min(remembered(REMEMBERED_SELL), 9999));
            PostRow(g);
            Redraw();
            break;
        }
        if (r.stateSell.WasClicked()) {
            // The amount stays in the box and is sent along; price 0 is what switches the trade
            // off.
            SetMode(g, 0);
            PostRow(g);
            Redraw();
            break;
        }
        if (r.lock.WasClicked()) {
            // The row shows the new state at once without waiting for the command, which carries
            // the state itself rather than a request to toggle.
            r.lockShown = !r.lockShown;
            Send(MakeKontorSellMaskCommand(static_cast<uint32_t>(g), g_Session.localMerchantIndex, m_town,
                                           r.lockShown));
            Redraw();
            break;
        }
    }
}

void CKontorParchment::DrawTrade(int32_t dest, int32_t x, int32_t y) {
    // Headings and symbols take their places from the controls and thus follow LayoutRows without
    // numbers of their own.
    const TradeRow& first = m_rows[0];
    if (!first.amount.IsVisible()) {
        ScreenBlock(
            "You have to employ a trading office administator in order to make automatic purchases possible.",
            x + 35, y + 440, m_size.x - 100);
        return;
    }
    ScreenText(dest, 0, x + 85, y + 50, "Goods", kScreenInk, RYN_TEXT_RIGHT);
    ScreenText(dest, 0, first.amount.GetX() + first.amount.GetWidth() / 2, y + 50, "Stock", kScreenInk,
               RYN_TEXT_CENTRE);
    ScreenText(dest, 0, first.price.GetX() + first.price.GetWidth() / 2, y + 50, "Price", kScreenInk,
               RYN_TEXT_CENTRE);
    ScreenPicture(kLockHeaderTexture, 0,
                  first.lock.GetX() + (first.lock.GetWidth() - PictureWidth(kLockHeaderTexture)) / 2, y + 46);
    for (int32_t g = 0; g < kTradeGoodCount; ++g) {
        const TradeRow& r = m_rows[static_cast<size_t>(g)];
        const int32_t row = y + 70 + kRowHeight * g;
        ScreenText(dest, 1, x + 85, row, GoodName(static_cast<uint32_t>(g)), kScreenInk, RYN_TEXT_RIGHT);
        // The price is an upper limit when buying and a lower one when selling.
        if (r.mode != 0)
            ScreenText(dest, 1, r.priceMinus.GetX() - 3, row, r.mode == 1 ? "max" : "min", kScreenInk,
                       RYN_TEXT_RIGHT);
        ScreenPicture(UnitSymbol(static_cast<uint32_t>(g)), 0, r.amountPlus.GetX() - 27, row);
        if (r.mode != 0) ScreenPicture(CoinSymbol(), 0, r.pricePlus.GetX() - 17, row);
        if (r.lockShown)
            ScreenPicture(kLockHeaderTexture, 1, r.lock.GetX() - 4 - PictureWidth(kLockHeaderTexture, 1),
                          row);
    }
}

// ---- Pages 5 and 6: personal page and moving home ----

void CKontorParchment::HandlePersonal() {
    const CMerchant* m = LocalMerchant();
    // The town indexes the merchant's tables below and has to lie inside them.
    if (!m || m_town >= MERCHANT_TOWNS) return;
    // Compared in steps of 1/65536, so smaller differences do not count. An unchanged reputation
    // is not a decrease, and DrawPersonal then reports it as increased.
    const uint8_t decreased = static_cast<int32_t>(m->reputation[m_town] * 65536.0f) <
                              static_cast<int32_t>(m->reputationYesterday[m_town] * 65536.0f);
    const uint8_t standing = m->careerStage[m_town];
    bool repShort = false, wealthShort = false;
    // Promotion is examined in the home town alone; in other towns both flags stay false.
    if (m_town == m->homeTown)
        kontor_rules::RankShortfall(m->careerStage[m_town], m->reputation[m_town], m->companyValue, repShort,
                                    wealthShort);
    // Movements beyond 20 either way cause no redraw; the texts change at 4 and 7.
    const int16_t underworld = static_cast<int16_t>(std::clamp<int32_t>(m->GetUnderworld(), -20, 20));
    if (decreased != m_repDecreased || standing != m_standingHere || repShort != m_repShort ||
        wealthShort != m_wealthShort || underworld != m_underworld)
        Redraw();
    m_underworld = underworld;
    m_repDecreased = decreased;
    m_standingHere = standing;
    m_repShort = repShort;
    m_wealthShort = wealthShort;
}

// `row` runs down the page and ScreenBlock returns the row after its wrapped text, so a long name
// moves everything below it.
void CKontorParchment::DrawPersonal(int32_t dest, int32_t x, int32_t y) {
    const CMerchant* m = LocalMerchant();
    if (!m) return;
    static const char* const kTitles[2][8] = {{"shopkeeper", "trader", "merchant", "travelling merchant",
                                               "Councillor", "Korvadine", "Lady Mayoress", "Alderman"},
                                              {"shopkeeper", "trader", "merchant", "travelling merchant",
                                               "Councillor", "Korvadine", "Lord Mayor", "Alderman"}};
    const int32_t sex = m->male ? 1 : 0;
    char text[512];
    const int32_t left = x + 40, width = m_size.x - 80;
    int32_t row = y + 60;
    ScreenText(dest, 0, left, row, "Name");
    row += kRowHeight;
    std::snprintf(text, sizeof text, "\\f1_%s %s (%s %s)", m->firstNameText ? m->firstNameText : "",
                  m->familyNameText ? m->familyNameText : "", m->GetRankAdjective(), m->GetCareerTitle());
    row = ScreenBlock(text, left, row, width) + 10;
    ScreenText(dest, 0, left, row, "Date of birth");
    row += kRowHeight;
    const GameDate birth = GetDateFromTick(static_cast<uint32_t>(m->birthTick));
    // 93440 ticks are 365 days of 256. The unsigned subtraction also holds for a birth before tick
    // 0: born at -934400, the merchant is 1027840 / 93440 = 11 at tick 93440.
    const int32_t age = static_cast<int32_t>((g_World.tick - static_cast<uint32_t>(m->birthTick)) / 93440u);
    std::snprintf(text, sizeof text, "on %i. %s %i in %s, age %i", birth.day, MonthAbbreviation(birth.month),
                  birth.year, TownName(m->birthTown), age);
    ScreenText(dest, 1, left, row, text);
    row += kRowHeight + 10;
    ScreenText(dest, 0, left, row, "Home town");
    row += kRowHeight;
    ScreenText(dest, 1, left, row, TownName(m->homeTown));
    row += kRowHeight + 10;
    std::snprintf(text, sizeof text, "Social status in this town: %s",
                  kTitles[sex][std::min<uint8_t>(m_standingHere, 7)]);
    ScreenText(dest, 0, left, row, text);
    row += kRowHeight;
    ScreenText(dest, 1, left, row,
               m_repDecreased ? "Your reputation in this town has decreased."
                              : "Your reputation in this town has increased.");
    row += kRowHeight;
    if (m_town == m->homeTown) {
        // Stays null when nothing is missing for the promotion, and the hint then takes up no
        // room.
        const char* pattern = nullptr;
        if (m_repShort && m_wealthShort)
            pattern = "\\f1_You need more wealth and to acquire a better reputation in %s, to get to the "
                      "next level.";
        else if (m_repShort)
            pattern = "\\f1_Your reputation in %s is not sufficient to be promoted.";
        else if (m_wealthShort)
            pattern = "\\f1_In order to reach the next rank you need to acquire much more wealth.";
        if (pattern) {
            // The pattern about wealth has no place for the town; snprintf ignores the surplus
            // argument.
            std::snprintf(text, sizeof text, pattern, TownName(m_town));
            row = ScreenBlock(text, left, row, width);
        }
    }
    ScreenText(dest, 1, left, row,
               m_underworld < 4   ? "The underworld is avoiding you."
               : m_underworld < 7 ? "Your name is being mentioned by the underworld."
                                  : "The underworld regards you as one of their own.");
    row += kRowHeight;
    if (m->IsMarried(g_World.townCount)) {
        static const char* const kRegard[4] = {"unknown", "known", "respected", "extremely respected"};
        static const char* const kCouncil[4] = {
            "does not have anything to do with councillors.", "in contact with only a few councillors.",
            "enjoys high respect among many councillors.", "enjoys the highest respect among councillors."};
        // Both tables have four entries, so a higher regard takes the last one.
        const uint32_t regard = std::min<uint32_t>(m->GetSpouseRegard(), 3);
        row += 10;
        std::snprintf(text, sizeof text, "%s %s", "Name", m->male ? "of wife" : "of husband");
        ScreenText(dest, 0, left, row, text);
        // The picture number is the base of the faces' list plus the spouse's face, which is why
        // Load holds that list.
        ScreenPicture(kFacesTextureOwner + m->GetSpouseFace(), 0, left + 260, row);
        row += kRowHeight;
        // A birth tick that does not lie before the present gives age 0 below instead of a wrapped
        // number.
        const uint32_t born = static_cast<uint32_t>(m->GetSpouseBirthTick());
        const int32_t spouseAge =
            g_World.tick > born ? static_cast<int32_t>((g_World.tick - born) / 93440u) : 0;
        // The spouse's name is of the other sex's list.
        std::snprintf(text, sizeof text, "%s, %s %i", g_NameLists.GetFirstName(m->GetSpouseFirstNameIndex()),
                      "Age", spouseAge);
        ScreenText(dest, 1, left, row, text);
        row += kRowHeight;
        ScreenText(dest, 0, left, row, "Date of birth");
        row += kRowHeight;
        const GameDate spouseBirth = GetDateFromTick(born);
        std::snprintf(text, sizeof text, "on %i. %s %i in %s", spouseBirth.day,
                      MonthAbbreviation(spouseBirth.month), spouseBirth.year, TownName(m->spouseTown));
        ScreenText(dest, 1, left, row, text);
        row += kRowHeight;
        ScreenText(dest, 0, left, row, "Children");
        if (m->childCount)
            std::snprintf(text, sizeof text, "%i", m->childCount);
        else
            std::snprintf(text, sizeof text, "%s", "none");
        ScreenText(dest, 1, left + 120, row, text);
        row += kRowHeight;
        std::snprintf(text, sizeof text, "%s %s %s %s", m->male ? "Your wife is" : "Your husband is",
                      kRegard[regard], "by the citizens of", TownName(m_town));
        ScreenText(dest, 1, left, row, text);
        row += kRowHeight;
        std::snprintf(text, sizeof text, "%s %s", "and", kCouncil[regard]);
        ScreenText(dest, 1, left, row, text);
    }
}

void CKontorParchment::HandleMove() {
    const CMerchant* m = LocalMerchant();
    if (!m) return;
    // The fee follows the company value while the page is open, and the command carries the amount
    // last worked out here.
    const int32_t fee = kontor_rules::MoveFee(m->companyValue);
    if (fee != m_moveFee) Redraw();
    m_moveFee = fee;
    if (m_confirm.WasClicked()) {
        if (m->cash >= m_moveFee) {
            // Kept before the command goes out, because the farewell text names the old town after
            // homeTown has changed.
            m_oldHomeTown = m->homeTown;
            Send(MakeMoveHomeTownCommand(g_Session.localMerchantIndex, m_town, m_moveFee));
        }
        // Set whether or not the money sufficed. DrawMove tells the two apart by m_oldHomeTown,
        // which is still 0xFF when nothing was sent.
        m_moveClicked = true;
        m_confirm.SetVisible(false);
        Redraw();
    }
}

void CKontorParchment::DrawMove(int32_t dest, int32_t x, int32_t y) {
    const CMerchant* m = LocalMerchant();
    if (!m) return;
    CTextBlockView::DrawCaption("Move", *this);
    char text[1024];
    const int32_t left = x + 60, top = y + 348, width = m_size.x - 120;
    // Has to come first: once the move is done the town is the home town, and the next branch
    // would replace the farewell.
    if (m_oldHomeTown != 0xFF) {
        std::snprintf(
            text, sizeof text,
            "\\f1_The cart is creaking under the burden of your belongings and the bulls are panting "
            "under the brutal whip of the coach driver. The previous business activities of your "
            "hometown %s have reduced since the hangers-on have been on the road.\nThe fresh morning "
            "air signals your departure to %s - your new hometown.",
            TownName(m_oldHomeTown), TownName(m_town));
        ScreenBlock(text, left, top, width);
    } else if (m_town == m->homeTown) {
        std::snprintf(text, sizeof text, "\\c\\f1_%s is already your hometown.", TownName(m_town));
        ScreenBlock(text, left, top, width);
        // There is nothing to confirm in the home town, so a button shown earlier is taken away.
        m_confirm.SetVisible(false);
    } else if (m_moveClicked) {
        ScreenBlock("\\f1_You do not have enough gold to pay for moving.", left, top, width);
    } else if (Kontor()) {
        std::snprintf(text, sizeof text, "\\f1_Do you want to move to %s?", TownName(m_town));
        // The returned row puts the fee directly below the question, however many lines the town's
        // name makes it take.
        const int32_t below = ScreenBlock(text, left, top, width);
        std::snprintf(text, sizeof text, "\\f1_The fees for moving amount to %d\\C.", m_moveFee);
        ScreenBlock(text, left, below, width);
        // The button appears with the question, as ShowPage leaves it hidden; HandleMove hides it
        // again on the click.
        m_confirm.SetVisible(true);
    } else {
        std::snprintf(text, sizeof text,
                      "\\f1_You have to own a trading office in %s, if it is to become your hometown.",
                      TownName(m_town));
        ScreenBlock(text, left, top, width);
    }
    (void)dest;
}
