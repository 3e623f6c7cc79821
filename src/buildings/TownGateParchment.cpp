/*
 * Runs the pages of the town gate: it places the controls, reads the Prince's records and the
 * merchant's stock, and turns clicks into commands sent through g_Session. ShowPage picks a page
 * and clears the last outcome; HandlePage then reads the siege facts and passes control to that
 * page's handler. A handler notes the result of a click in m_outcome, from which the drawing code
 * chooses its text. Several members, such as m_memo, m_offerGood and the m_row arrays, change
 * their meaning with the page, so ShowPage must come before the handler and the drawing.
 */
#include "buildings/TownGateParchment.h"

#include <algorithm>
#include <cstdio>

#include "2DLib/FrameClock.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "Rand.h"
#include "app/AnimationPopup.h"
#include "buildings/ScreenDrawing.h"
#include "commands/CommandSenders.h"
#include "commands/Session.h"
#include "commands/handlers/MilitaryCommands.h"
#include "commands/handlers/OfficeCommands.h"
#include "events/AldermanTaskNeeds.h"
#include "events/EventQueue.h"
#include "fleet/PrinceRelations.h"
#include "fleet/Ship.h"
#include "sidemenus/SideMenu_TownGate.h"
#include "townview/Wolke.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/LeagueAffairs.h"
#include "world/Merchant.h"
#include "world/MerchantShips.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr const char* kButtonFile = "./scripts/buttons.ini";
// Amounts moved by one click on the sale and route pages, in the order of the captions. The
// handlers cut the step to what is there, which is what makes the last one work as "Max".
constexpr uint32_t kSteps[4] = {1, 5, 50, kGateStepMax};
constexpr const char* kStepCaptions[4] = {"1", "5", "50", "Max"};
// Top of the text area for each page, handed to the popup by ShowPage. The values go with the
// offsets in the drawing code, for example 268 for the loan and 332 for the ransom.
constexpr int32_t kClearHeight[kGatePages] = {300, 300, 252, 268, 220, 364, 364, 332};
// Pages 1 and 4 have no entry, because there the row buttons and arrows do the work of the action
// button.
constexpr const char* kActionCaption[kGatePages] = {"Give",    nullptr,          "Confirm",     "Good delivered",
                                                    nullptr,   "Order an attack", "Surrender", "Buy freedom"};
constexpr int32_t kPresentMax = 999999;
constexpr int32_t kRansomMax = 9999999;
constexpr int32_t kMoneyStep = 1000;
constexpr uint8_t kMemoThanks = 26;
// DrawPresents compares m_memo with the bare number 67, so a change here has to be made there too.
constexpr uint8_t kMemoInsulted = 67;
// A loan is repaid 42 days after delivery and up to 28 days later.
constexpr uint32_t kRepaymentDelay = 42 * TICKS_PER_DAY;
// Used as a modulus, so the added delay is always less than the full 28 days.
constexpr uint32_t kRepaymentSpread = 28 * TICKS_PER_DAY;

// Turns raw stock into whole sale units, rounding down: with a sale unit of 200, a stock of 450
// gives 2. Zero or negative stock gives 0, so the cast never sees a negative number.
uint32_t TradeUnits(int32_t stock, uint32_t good) {
    return stock > 0 ? static_cast<uint32_t>(stock / GetSaleUnit(good)) : 0;
}

uint32_t Local() {
    return g_Session.localMerchantIndex;
}

} // namespace

CTownGateParchment::CTownGateParchment() : CBuildingScreen("", 0, false, true) {}

CTownGateParchment::~CTownGateParchment() {
    ReleaseControls();
}

// file may be null: the text boxes then skip their own loading, while the buttons still come from
// kButtonFile and all other settings are made.
bool CTownGateParchment::Load(const char* file, int32_t number) {
    CBuildingScreen::Load(file, number);
    for (CQuorlenButton* b : {&m_minus, &m_plus}) {
        b->Load(kButtonFile, 1);
        b->SetType(kButtonPermanent);
    }
    m_minus.SetText("-");
    m_plus.SetText("+");
    m_action.Load(kButtonFile, 4);
    // Placeholder only; ShowPage sets the real caption on each page that uses the button.
    m_action.SetText("Fehler!");
    for (int32_t i = 0; i < 4; ++i) {
        if (file) m_rowBoxes[i].Load(file, 1);
        m_rowBoxes[i].SetFont(0);
        m_rowBoxes[i].SetBackground(0);
        m_rowButtons[i].Load(kButtonFile, 2);
        // BuildGoodsForSale replaces this with the price of the row's good.
        m_rowButtons[i].SetText("xxx");
        m_rowButtons[i].SetType(kButtonPermanent);
        m_arrows[i].Load(kButtonFile, 2);
        m_arrows[i].SetText("->");
        m_arrows[i].SetType(kButtonPermanent);
        m_steps[i].Load(kButtonFile, i == 3 ? 2 : 1);
        // Each step button is given a pointer into this object, so the entries must live as long
        // as the buttons use them.
        m_steps[i].SetUserData(&m_stepEntries[i]);
        m_steps[i].SetText(kStepCaptions[i]);
        m_steps[i].SetCheckText(kStepCaptions[i]);
        m_steps[i].SetType(kButtonCheck);
    }
    if (file) m_amount.Load(file, 4);
    // Digits only, so a typed amount cannot be negative. Seven of them are just enough for
    // kRansomMax, 9999999.
    m_amount.SetAllowedChars("0123456789");
    m_amount.maxLength = 7;
    return true;
}

// Frees this class's own controls and their entries first and leaves the base class until last.
void CTownGateParchment::ReleaseControls() {
    for (CQuorlenButton* b : {&m_action, &m_minus, &m_plus})
        b->Init();
    for (int32_t i = 0; i < 4; ++i) {
        m_rowButtons[i].Init();
        m_arrows[i].Init();
        m_steps[i].Init();
        m_stepEntries[i].Clear();
        m_rowBoxes[i].Init();
        m_rowBoxes[i].GetOwnEntry().Clear();
    }
    m_amount.Init();
    m_amount.GetOwnEntry().Clear();
    m_outcomePending = false;
    CBuildingScreen::ReleaseControls();
}

// Moves a date forward to the next 7th or 21st, changing both arguments in place. A date already
// on one of these days stays: 7 gives 7, 8 gives 21, and 22 December gives 7 January.
void CTownGateParchment::NextDeliveryDay(uint8_t& day, uint8_t& month) {
    if (day <= 7) {
        day = 7;
    } else if (day <= 21) {
        day = 21;
    } else {
        day = 7;
        month = month >= 12 ? 1 : static_cast<uint8_t>(month + 1);
    }
}

// Adds up whole sale units from the office and from ships in the town; an index out of range gives
// 0. Each store is rounded down by itself, so with a sale unit of 200, 150 in the office and 150
// on a ship count as 0, not 1.
uint32_t CTownGateParchment::Holdings(uint32_t merchant, uint32_t town, uint32_t good) {
    CWorld& w = g_World;
    if (merchant >= w.merchantCount || town >= w.townCount || good >= static_cast<uint32_t>(kGoodCount)) return 0;
    uint32_t units = 0;
    if (const CKontor* k = w.GetOrCreateKontor(merchant, town, false)) units += TradeUnits(k->goods.stock[good], good);
    // The ships the prince's buyer takes from: lying here, not sailing a route.
    ForEachShipOfMerchant(w.merchants[merchant].firstShip, [&](uint16_t, CShip& ship) {
        if (ship.currentTown == town && ship.state < 4 && !(ship.routeFlags & 1))
            units += TradeUnits(ship.cargo[good], good);
        return true;
    });
    return units;
}

// Adds the fixed delay and a random part, then cuts the result to the start of its day. The mask
// works only if TICKS_PER_DAY is a power of two. From the middle of day 100 with a draw worth 10
// days, the sum is day 152 and a half, and the result is the start of day 152.
uint32_t CTownGateParchment::RepaymentTick(uint32_t now, uint32_t draw) {
    return (now + kRepaymentDelay + draw % kRepaymentSpread) & ~(TICKS_PER_DAY - 1);
}

bool CTownGateParchment::IsMayorHere(uint32_t town) {
    return TownLordMayorMerchant(town) == static_cast<int32_t>(Local());
}

// Admits the mayor, or a citizen of this town with a career stage of at least 4 here. The test
// against MERCHANT_TOWNS must come before careerStage is indexed.
bool CTownGateParchment::HasAccess(uint32_t town) {
    if (IsMayorHere(town)) return true;
    const CMerchant* m = g_World.GetMerchant(static_cast<uint16_t>(Local()));
    return m && m->homeTown == town && town < MERCHANT_TOWNS && m->careerStage[town] >= 4;
}

// Returns null for a town out of range or when the world has no table. The pointer leads into the
// world's own data, so each method fetches it anew and checks it.
const CPrinceRelations* CTownGateParchment::Relations() const {
    return m_town < g_World.townCount && g_World.princeRelations ? &g_World.princeRelations[m_town] : nullptr;
}

void CTownGateParchment::Redraw() {
    g_ScreenList.InvalidateRect(RECT{m_pos.x, m_pos.y, m_pos.x + m_size.x, m_pos.y + m_size.y});
}

// Adds the controls to the active screen and places them, all hidden; ShowPage and the handlers
// decide later which become visible.
void CTownGateParchment::OpenWidgets() {
    CScreen* screen = g_ScreenList.GetActiveScreen();
    const int32_t x = m_pos.x, y = m_pos.y, w = m_size.x;
    auto place = [&](CDrawable& d, int32_t dx, int32_t dy) {
        // The search keeps a control from being added twice when the widgets are opened again on
        // the same screen.
        if (screen && screen->FindChild(&d) < 0) screen->AddChild(&d);
        d.SetPosition(dx, dy, 100);
        d.SetVisible(false);
    };
    const int32_t boxX = x + (w - m_amount.GetWidth()) / 2;
    place(m_amount, boxX, y + 410);
    place(m_minus, boxX - 2 - m_minus.GetWidth(), y + 410);
    // The gap of 26 leaves room for the coin or unit symbol drawn right after the box.
    place(m_plus, boxX + m_amount.GetWidth() + 26, y + 410);
    place(m_action, x + (w - m_action.GetWidth()) / 2, y + 450);
    const int32_t barrel = PictureWidth(UnitSymbol(GOOD_BEER));
    for (int32_t i = 0; i < 4; ++i) {
        // The box is moved left by the width of a barrel symbol, since a unit symbol is drawn at
        // its right edge. Rows are 20 pixels apart.
        place(m_rowBoxes[i], x + w / 2 - barrel, y + 352 + 20 * i);
        place(m_rowButtons[i], x + w / 2 + 10 + m_rowButtons[0].GetWidth(), y + 354 + 20 * i);
        place(m_arrows[i], x + w / 8 + w / 2 - m_arrows[i].GetWidth() / 2, y + 334 + 20 * i);
    }
    int32_t widths = 0;
    for (const CQuorlenButton& b : m_steps)
        widths += b.GetWidth();
    // The widths leave out the three gaps of 2 between the buttons. Together these take 6 of the
    // 56, so the row ends 50 pixels from the right edge, level with the text.
    int32_t sx = x + w - 56 - widths;
    for (CQuorlenButton& b : m_steps) {
        place(b, sx, y + 450);
        sx += b.GetWidth() + 2;
    }
    // With both limits at 0 nothing can be entered until Update or BoundAmount sets the real
    // maximum.
    m_amount.SetLimits(0, 0);
    m_amount.SetValue(0);
    m_amount.Enable(true);
}

// Clears both the active and the main screen, because the active screen need not be the one the
// controls were added to.
void CTownGateParchment::CloseWidgets() {
    for (CScreen* screen : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen}) {
        if (!screen) continue;
        for (CDrawable* d : std::initializer_list<CDrawable*>{&m_action, &m_minus, &m_plus, &m_amount})
            screen->RemoveChild(d);
        for (int32_t i = 0; i < 4; ++i)
            for (CDrawable* d : std::initializer_list<CDrawable*>{&m_rowBoxes[i], &m_rowButtons[i], &m_arrows[i],
                                                                  &m_steps[i]})
                screen->RemoveChild(d);
    }
    m_amount.KillFocus();
    m_action.SetState(kStateNormal);
}

void CTownGateParchment::Open() {
    if (IsOpen()) return;
    CBuildingScreen::Open();
    // m_step and the checked button must agree; ChooseStep takes a checked button with another
    // value for a new choice.
    m_step = 1;
    for (int32_t i = 0; i < 4; ++i)
        m_steps[i].SetChecked(i == 0);
    // The first idle movement comes 2000 to 3999 clock units after opening.
    m_idleDue = g_FrameClock.Now() + 2000 + static_cast<uint32_t>(crt::rand() % 2000);
    m_outcomePending = false;
    m_outcome = 0;
    m_siege = Relations() ? ReadSiegeFacts(*Relations()) : SiegeFacts{};
}

void CTownGateParchment::Close() {
    CBuildingScreen::Close();
    m_outcomePending = false;
}

void CTownGateParchment::HideControls() {
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_action, &m_minus, &m_plus, &m_amount})
        d->SetVisible(false);
    for (int32_t i = 0; i < 4; ++i)
        for (CDrawable* d :
             std::initializer_list<CDrawable*>{&m_rowBoxes[i], &m_rowButtons[i], &m_arrows[i], &m_steps[i]})
            d->SetVisible(false);
}

// An invalid number becomes kNoPage, which leaves an empty parchment. All controls are hidden
// first, so nothing of the previous page stays; pages other than 1 and 4 get theirs from their
// handler.
void CTownGateParchment::ShowPage(int32_t page) {
    m_page = page >= 0 && page < kGatePages ? page : kNoPage;
    m_closeButton.SetVisible(true);
    HideControls();
    m_amount.SetValue(0);
    m_outcome = 0;
    if (m_page != kNoPage) {
        if (CAnimationPopup* p = g_pAnimationPopup) {
            p->SetTextAreaTop(static_cast<uint16_t>(kClearHeight[m_page]));
            p->SetPictureOnly(false);
            p->Invalidate();
        }
        if (kActionCaption[m_page]) m_action.SetText(kActionCaption[m_page]);
    }
    if (m_page == 1) {
        // Has to run before the loop below, which relies on m_rowCount.
        BuildGoodsForSale();
        for (int32_t i = 0; i < m_rowCount; ++i) {
            m_rowBoxes[i].SetVisible(true);
            m_rowButtons[i].SetVisible(true);
        }
        for (CQuorlenButton& b : m_steps)
            b.SetVisible(true);
    } else if (m_page == 2) {
        const CPrinceRelations* r = Relations();
        // The offer is picked once, on opening the page, so good and price stay the same while the
        // player decides. 255 means no offer, and the price is then 0.
        m_offerGood = r ? r->PickOfferSlot() : 255;
        m_offerPrice = m_offerGood < kTradeGoodCount
                           ? PrinceContractPrice(m_offerGood, m_town, g_World.month, g_World.year)
                           : 0;
    } else if (m_page == 4) {
        for (int32_t i = 0; i < 4; ++i) {
            m_arrows[i].SetVisible(true);
            m_steps[i].SetVisible(true);
        }
    }
    Redraw();
}

// Packs the wanted goods into rows without gaps: slots 255, 5, 255, 9 become row 0 with good 5 and
// row 1 with good 9. The count is cleared first, so a town without relations shows no rows.
void CTownGateParchment::BuildGoodsForSale() {
    m_rowCount = 0;
    const CPrinceRelations* r = Relations();
    if (!r) return;
    for (uint8_t good : r->wantedGoods) {
        if (good >= kTradeGoodCount) continue;
        m_rowGoods[m_rowCount] = good;
        // Prices are kept in 16 bits, so a higher one is held at 65535 instead of wrapping round.
        m_rowValues[m_rowCount] =
            static_cast<uint16_t>(std::min<uint32_t>(PrinceSalePrice(good, m_town, g_World.month, g_World.year), 0xFFFF));
        m_rowStock[m_rowCount] = 0;
        char caption[16];
        std::snprintf(caption, sizeof caption, "%d", m_rowValues[m_rowCount]);
        m_rowButtons[m_rowCount].SetText(caption);
        ++m_rowCount;
    }
}

// Presents and ransom are limited by the town's treasury, and HandlePresent and HandleRansom read
// that limit back through GetMax(). A missing town or an empty or negative treasury gives 0.
void CTownGateParchment::Update() {
    if (IsOpen() && (m_page == 0 || m_page == 7)) {
        const CTown* t = g_World.GetTown(m_town);
        const int32_t limit = t && t->treasury > 0 ? t->treasury : 0;
        m_amount.SetLimits(0, limit);
        if (m_amount.GetValue() > limit) m_amount.SetValue(limit);
    }
    CBuildingScreen::Update();
    if (IsOpen()) UpdateInterior();
}

// Chooses the popup's animation: number 3 during a siege or after a surrender or ransom sent from
// here, otherwise number 0 with now and then a single run of 1 or 2.
void CTownGateParchment::UpdateInterior() {
    CAnimationPopup* p = g_pAnimationPopup;
    if (!p) return;
    // m_outcomePending keeps animation 3 running after the answer is sent, even if the siege
    // already counts as decided; Close clears it.
    if (m_siege.Undecided() || m_outcomePending) {
        for (int32_t a : {0, 1, 2})
            p->StopAnim(a);
        p->StartAnim(3, false);
        return;
    }
    const uint32_t now = g_FrameClock.Now();
    // The signed difference still works when the clock wraps: with now at 5 and the due time at
    // 0xFFFFFFF0 it is 21, so the time has come.
    if (CWolke::DetailLevel() != 0 && static_cast<int32_t>(now - m_idleDue) >= 0) {
        p->PlayOnce((crt::rand() & 1) ? 1 : 2);
        m_idleDue = now + 8000 + static_cast<uint32_t>(crt::rand() % 2000);
    }
    p->StartAnim(0, false);
    p->StopAnim(3);
}

void CTownGateParchment::HandlePage() {
    const CPrinceRelations* r = Relations();
    HandlePageWith(r ? ReadSiegeFacts(*r) : SiegeFacts{});
}

void CTownGateParchment::HandlePageWith(const SiegeFacts& siege) {
    // Stored before the dispatch, because the handlers and the drawing both read m_siege.
    m_siege = siege;
    switch (m_page) {
    case 0:
        HandlePresent();
        break;
    case 1:
        HandleSale();
        break;
    case 2:
        HandleContract();
        break;
    case 3:
        HandleLoan();
        break;
    case 4:
        HandleMaterials();
        break;
    case 5:
        HandleAttack();
        break;
    case 6:
        HandleSurrender();
        break;
    case 7:
        HandleRansom();
        break;
    default:
        break;
    }
}

// Sets the box's range and returns its value cut to it: 800 with a limit of 500 becomes 500. A
// negative limit is raised to 0 first, since std::clamp needs its lower bound not to exceed the
// upper.
int32_t CTownGateParchment::BoundAmount(int32_t limit) {
    limit = std::max(limit, 0);
    m_amount.SetLimits(0, limit);
    const int32_t v = std::clamp(m_amount.GetValue(), 0, limit);
    if (v != m_amount.GetValue()) m_amount.SetValue(v);
    return v;
}

// Makes the four check buttons act as one choice. With step 1 active and "50" clicked, both are
// checked; the first is skipped because it equals m_step, so 50 is taken and the others are
// cleared.
void CTownGateParchment::ChooseStep() {
    for (int32_t i = 0; i < 4; ++i)
        if (m_steps[i].IsChecked() && kSteps[i] != m_step) {
            m_step = kSteps[i];
            for (int32_t k = 0; k < 4; ++k)
                m_steps[k].SetChecked(k == i);
            Redraw();
            break;
        }
    // A click on the active button would leave none checked, so it is checked again here.
    for (int32_t i = 0; i < 4; ++i)
        if (kSteps[i] == m_step) m_steps[i].SetChecked(true);
}

// Lets the mayor choose a sum of up to 999999 or the treasury, whichever is less. During an
// undecided siege the controls stay visible but disabled.
void CTownGateParchment::HandlePresent() {
    const int32_t limit = std::min(m_amount.GetMax(), kPresentMax);
    const int32_t v = BoundAmount(limit);
    const bool blocked = m_siege.Undecided();
    const bool shown = m_outcome == 0 && IsMayorHere(m_town);
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_action, &m_minus, &m_plus, &m_amount})
        d->SetVisible(shown);
    m_amount.Enable(!blocked);
    m_action.Enable(v > 0 && !blocked);
    m_minus.Enable(v > 0 && !blocked);
    m_plus.Enable(v < limit && !blocked);
    if (!shown) return;
    if (m_action.IsEnabled() && m_action.WasClicked()) {
        Redraw();
        if (g_pSideMenu_TownGate) g_pSideMenu_TownGate->ReleaseButtons();
        g_Session.SendCommand(MakePrincePresentCommand(m_town, v));
        // A gift of exactly 1 counts as an insult, and any other amount earns thanks. DrawPresents
        // picks its sentence from this value.
        m_memo = v == 1 ? kMemoInsulted : kMemoThanks;
        m_outcome = GATE_RECORDED;
        // Hidden at once, so the present cannot be sent a second time before the next pass.
        for (CDrawable* d : std::initializer_list<CDrawable*>{&m_action, &m_minus, &m_plus, &m_amount})
            d->SetVisible(false);
    } else if (m_minus.IsEnabled() && m_minus.WasClicked()) {
        // Steps stop at the ends of the range: minus at 400 gives 0, not -600.
        m_amount.SetValue(std::max(v - kMoneyStep, 0));
    } else if (m_plus.IsEnabled() && m_plus.WasClicked()) {
        m_amount.SetValue(std::min(v + kMoneyStep, limit));
    }
}

void CTownGateParchment::HandleSale() {
    for (int32_t i = 0; i < m_rowCount; ++i) {
        const uint32_t stock = Holdings(Local(), m_town, m_rowGoods[i]);
        // The box is rewritten only when the stock has changed or no text has been set yet, which
        // avoids a redraw on every pass.
        if (stock != m_rowStock[i] || m_rowBoxes[i].GetText().IsEmpty()) {
            m_rowStock[i] = stock;
            char text[16];
            std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(stock));
            m_rowBoxes[i].SetText(text);
            Redraw();
        }
        m_rowButtons[i].Enable(stock != 0);
    }
    // Runs before the sale clicks are read, so a step chosen in this pass already counts.
    ChooseStep();
    for (int32_t i = 0; i < m_rowCount; ++i) {
        if (!m_rowButtons[i].IsEnabled() || !m_rowButtons[i].WasClicked()) continue;
        // A step of 50 with 30 in stock sells 30. The price sent along is the one stored when the
        // page was opened, the same as on the button.
        const uint32_t amount = std::min(m_step, m_rowStock[i]);
        g_Session.SendCommand(MakePrinceSellCommand(amount, m_rowValues[i], static_cast<uint8_t>(m_rowGoods[i]),
                                                    static_cast<uint8_t>(Local()), m_town));
    }
}

// Keeps the next delivery date current for a running agreement, or else handles the offer. Here
// m_memo holds the number of deliveries remaining, and the text is redrawn only when that or the
// date changes.
void CTownGateParchment::HandleContract() {
    const CPrinceRelations* r = Relations();
    const int32_t agreement = r ? r->FindDeliveryAgreement(static_cast<uint8_t>(Local())) : -1;
    // The mask cuts the time of day off, so the date is that of the start of today.
    const GameDate today = GetDateFromTick(g_World.tick & ~(TICKS_PER_DAY - 1));
    if (agreement >= 0) {
        const uint8_t* a = r->deliveryAgreements.data() + static_cast<size_t>(agreement) * CPrinceRelations::AGREEMENT_SIZE;
        uint8_t day = today.day, month = today.month;
        NextDeliveryDay(day, month);
        // The first delivery day still to be passed over: the one after it.
        if (a[AGREEMENT_DELIVERED] == 255) {
            // A delivered count of 255 marks a first delivery day that is to be passed over. One
            // day is added to get off it: on the 5th the next day is the 7th, then 8 leads to the
            // 21st.
            ++day;
            NextDeliveryDay(day, month);
        }
        if (a[AGREEMENT_REMAINING] != m_memo || day != m_deliveryDay || month != m_deliveryMonth) {
            Redraw();
            m_memo = a[AGREEMENT_REMAINING];
            m_deliveryDay = day;
            m_deliveryMonth = month;
        }
    }
    // An offer stands only without an agreement, before signing, and with a real good; 255 fails
    // the last test.
    const bool offer = agreement < 0 && m_outcome == 0 && m_offerGood < kTradeGoodCount;
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_action, &m_minus, &m_plus, &m_amount})
        d->SetVisible(offer);
    if (!offer) return;
    // The first delivery shown with the offer lies at least ten days ahead.
    const GameDate first = GetDateFromTick((g_World.tick & ~(TICKS_PER_DAY - 1)) + 10 * TICKS_PER_DAY);
    uint8_t firstDay = first.day, firstMonth = first.month;
    // On the 12th, ten days on is the 22nd, so the first delivery is set for the 7th of the next
    // month.
    NextDeliveryDay(firstDay, firstMonth);
    if (firstDay != m_deliveryDay || firstMonth != m_deliveryMonth) Redraw();
    m_deliveryDay = firstDay;
    m_deliveryMonth = firstMonth;

    const bool barrel = IsBarrelGood(m_offerGood);
    // Barrels and loads have different maximums, and the plus and minus buttons use steps of 50
    // and 10 to go with them.
    const int32_t limit = barrel ? PRINCE_DELIVERY_MAX_BARRELS : PRINCE_DELIVERY_MAX_LOADS;
    const int32_t stepSize = barrel ? 50 : 10;
    const int32_t v = BoundAmount(limit);
    const bool blocked = m_siege.Undecided();
    m_amount.Enable(!blocked);
    m_action.Enable(v > 0 && !blocked);
    m_minus.Enable(v > 0 && !blocked);
    m_plus.Enable(v < limit && !blocked);
    if (m_action.IsEnabled() && m_action.WasClicked()) {
        Redraw();
        uint8_t day = today.day, month = today.month;
        NextDeliveryDay(day, month);
        // Tells the command whether the nearest delivery day comes before the one promised. On the
        // 12th the nearest is the 21st but the promise is the 7th, so skip is true; on the 10th
        // both are the 21st and it is false.
        const bool skip = day != m_deliveryDay || month != m_deliveryMonth;
        g_Session.SendCommand(MakePrinceAgreementCommand(static_cast<uint16_t>(v),
                                                         static_cast<uint16_t>(std::min<uint32_t>(m_offerPrice, 0xFFFF)),
                                                         m_offerGood, static_cast<uint8_t>(Local()), m_town, skip));
        // Kept for DrawContract, which shows it until the agreement appears in the Prince's
        // records.
        m_signedAmount = static_cast<uint16_t>(v);
        m_outcome = GATE_RECORDED;
        for (CDrawable* d : std::initializer_list<CDrawable*>{&m_action, &m_minus, &m_plus, &m_amount})
            d->SetVisible(false);
    } else if (m_minus.IsEnabled() && m_minus.WasClicked()) {
        m_amount.SetValue(std::max(v - stepSize, 0));
    } else if (m_plus.IsEnabled() && m_plus.WasClicked()) {
        m_amount.SetValue(std::min(v + stepSize, limit));
    }
}

// Offers the delivery button while a loan request is open. All five goods must be in the trading
// office itself; unlike in Holdings, cargo on ships does not count.
void CTownGateParchment::HandleLoan() {
    const CPrinceRelations* r = Relations();
    const int32_t loan = r ? r->FindOpenGoodsLoan(static_cast<uint8_t>(Local())) : -1;
    const bool shown = loan >= 0 && m_outcome != GATE_RECORDED;
    m_action.SetVisible(shown);
    if (!shown) return;
    const uint8_t* l = r->GoodsLoan(static_cast<size_t>(loan));
    bool holds = false;
    if (const CKontor* k = g_World.GetOrCreateKontor(Local(), m_town, false)) {
        holds = TradeUnits(k->goods.stock[GOOD_TIMBER], GOOD_TIMBER) >= l[LOAN_TIMBER] &&
                TradeUnits(k->goods.stock[GOOD_GRAIN], GOOD_GRAIN) >= l[LOAN_GRAIN] &&
                TradeUnits(k->goods.stock[GOOD_IRON_GOODS], GOOD_IRON_GOODS) >= l[LOAN_IRON_GOODS] &&
                TradeUnits(k->goods.stock[GOOD_PITCH], GOOD_PITCH) >= l[LOAN_PITCH] &&
                TradeUnits(k->goods.stock[GOOD_BEER], GOOD_BEER) >= l[LOAN_BEER];
    }
    // Compared before Enable changes the state, since DrawLoan prints its line about missing goods
    // according to this button.
    if (holds != m_action.IsEnabled()) Redraw();
    m_action.Enable(holds);
    if (!holds || !m_action.WasClicked()) return;
    Redraw();
    // The repayment day is drawn here and travels with the command.
    const uint32_t due = RepaymentTick(g_World.tick, static_cast<uint32_t>(crt::rand()));
    g_Session.SendCommand(
        MakePrinceLoanDeliverCommand(m_town, static_cast<uint8_t>(Local()), l[LOAN_BESIEGED_TOWN], due));
    m_outcome = GATE_RECORDED;
    m_action.SetVisible(false);
}

// Reads the state of the route task, stores it in the row members for DrawMaterials and sends
// deliveries. If the task has ended or is of another kind, the menu buttons are released and the
// page is left.
void CTownGateParchment::HandleMaterials() {
    const uint16_t task = FindAldermanTaskOfMerchant(g_EventQueue, Local());
    const ScheduledEvent* e = task != EVENT_NONE ? g_EventQueue.GetEvent(task) : nullptr;
    if (!e || e->U8(TASK_KIND) != TASK_OVERLAND_ROUTE) {
        if (g_pSideMenu_TownGate) g_pSideMenu_TownGate->ReleaseButtons();
        ShowPage(kNoPage);
        return;
    }
    m_taskSlot = task;
    const AldermanTaskNeeds needs = GetAldermanTaskNeeds(g_EventQueue, task);
    bool changed = false;
    for (uint32_t i = 0; i < kRouteMaterials; ++i) {
        const uint32_t done = needs.built[i] + needs.delivered[i];
        // The comparison prevents an unsigned underflow when more has been built and delivered
        // than the total.
        const uint16_t still = static_cast<uint16_t>(needs.total[i] > done ? needs.total[i] - done : 0);
        const uint16_t given = static_cast<uint16_t>(std::min<uint32_t>(needs.delivered[i], 0xFFFF));
        const uint32_t stock = Holdings(Local(), m_town, kRouteMaterialGoods[i]);
        // Must come before the three assignments, which overwrite the values it compares with.
        changed |= still != m_rowGoods[i] || given != m_rowValues[i] || stock != m_rowStock[i];
        m_rowGoods[i] = still;
        m_rowValues[i] = given;
        m_rowStock[i] = stock;
    }
    // A task whose towns form no route has nothing to build: nothing of it is done either.
    const uint8_t percent =
        needs.total[0] ? static_cast<uint8_t>(std::min<uint32_t>(needs.built[0] * 100 / needs.total[0], 100)) : 0;
    // Only the first material measures progress: 30 built of 120 gives 25. The figure is kept in
    // m_offerGood, which on this page is no good at all.
    changed |= percent != m_offerGood;
    m_offerGood = percent;
    ChooseStep();
    for (uint32_t i = 0; i < kRouteMaterials; ++i) {
        CQuorlenButton& b = m_arrows[i];
        b.Enable(m_rowGoods[i] != 0 && m_rowStock[i] != 0);
        if (!b.IsEnabled() || !b.WasClicked()) continue;
        // The smallest of step, stock and missing amount is sent: 50, 30 and 20 give 20, so the
        // click asks for no more than the route still needs.
        const uint32_t amount = std::min({m_step, m_rowStock[i], static_cast<uint32_t>(m_rowGoods[i])});
        g_Session.SendCommand(MakeAldermanDeliveryCommand(task, static_cast<uint16_t>(amount), m_town,
                                                          static_cast<uint8_t>(Local()), kRouteMaterialGoods[i]));
        changed = true;
    }
    if (changed) Redraw();
}

// Shared by attack and surrender. It returns true once for a click by the mayor and hides the
// button; others see the button disabled, and after an answer it stays hidden.
bool CTownGateParchment::TakeSiegeAnswerClick() {
    const bool shown = m_siege.Undecided() && m_outcome == 0;
    m_action.SetVisible(shown);
    m_action.Enable(IsMayorHere(m_town));
    if (!shown || !m_action.IsEnabled() || !m_action.WasClicked()) return false;
    Redraw();
    if (g_pSideMenu_TownGate) g_pSideMenu_TownGate->ReleaseButtons();
    m_action.SetVisible(false);
    return true;
}

void CTownGateParchment::HandleAttack() {
    if (!TakeSiegeAnswerClick()) return;
    if (!m_siege.Undecided()) {
        m_outcome = GATE_RECORDED | GATE_DECIDED;
    } else if (m_siege.gateOpen) {
        // GATE_RECORDED alone makes DrawSiege say that the gate is already open. This is tested
        // before the countdown, so an open gate wins over an enemy still approaching.
        m_outcome = GATE_RECORDED;
    } else if (m_siege.approachCountdown != 0) {
        m_outcome = GATE_RECORDED | GATE_NOT_YET;
    } else {
        m_outcome = GATE_RECORDED | GATE_ACCEPTED;
        // The last argument tells the attack from the surrender, which sends the same command with
        // false there.
        g_Session.SendCommand(MakeSiegeAnswerCommand(0, m_town, false, false, true));
    }
}

void CTownGateParchment::HandleSurrender() {
    if (!TakeSiegeAnswerClick()) return;
    if (!m_siege.Undecided()) {
        m_outcome = GATE_RECORDED | GATE_DECIDED;
    } else if (m_siege.surrendered) {
        m_outcome = GATE_RECORDED;
    } else {
        m_outcome = GATE_RECORDED | GATE_ACCEPTED;
        g_Session.SendCommand(MakeSiegeAnswerCommand(0, m_town, false, false, false));
        // Holds the siege animation until the parchment is closed.
        m_outcomePending = true;
    }
}

// Compares the offer with the demand and answers in one of three ways: accepted, try again, or
// refused. siegeDecision decides whether a second try is possible, and the treasury and kRansomMax
// limit the sum.
void CTownGateParchment::HandleRansom() {
    const CPrinceRelations* r = Relations();
    const uint8_t n = r ? r->siegeDecision : 0;
    const int32_t limit = std::min(m_amount.GetMax(), kRansomMax);
    const int32_t v = BoundAmount(limit);
    // The controls come back after GATE_NOT_YET, so that the player can raise the offer.
    const bool shown = n != 0 && (m_outcome == 0 || (m_outcome & GATE_NOT_YET));
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_action, &m_minus, &m_plus, &m_amount})
        d->SetVisible(shown);
    m_action.Enable(v > 0);
    m_minus.Enable(v != 0);
    m_plus.Enable(v < limit);
    // DrawSiege chooses its sentence by this number, so a change calls for a redraw.
    if (n != m_memo) {
        m_memo = n;
        Redraw();
    }
    if (!shown) return;
    if (m_action.IsEnabled() && m_action.WasClicked()) {
        Redraw();
        if (!m_siege.Undecided()) {
            m_outcome = GATE_RECORDED | GATE_DECIDED;
            return;
        }
        if (m_siege.surrendered) {
            m_outcome = GATE_RECORDED | GATE_SURRENDERED;
            return;
        }
        const CTown* t = g_World.GetTown(m_town);
        const uint32_t demand = RansomDemand(t ? t->classes[0] : 0, m_siege.approachTime, m_town);
        const uint32_t offer = static_cast<uint32_t>(v);
        // Only this branch sends the sum; the other two send 0.
        if (offer >= demand) {
            m_outcome = GATE_RECORDED | GATE_ACCEPTED;
            g_Session.SendCommand(MakeSiegeAnswerCommand(v, m_town, false, false, false));
            m_outcomePending = true;
        } else if (2 * offer >= demand && n >= 2) {
            // With a demand of 10000, an offer of 5000 just reaches half and may be improved,
            // while 4999 is refused. If siegeDecision is 1, half is no longer enough and the offer
            // is refused as well.
            m_outcome = GATE_RECORDED | GATE_NOT_YET;
            g_Session.SendCommand(MakeSiegeAnswerCommand(0, m_town, true, false, false));
        } else {
            m_outcome = GATE_RECORDED;
            g_Session.SendCommand(MakeSiegeAnswerCommand(0, m_town, false, true, false));
        }
    } else if (m_minus.IsEnabled() && m_minus.WasClicked()) {
        m_amount.SetValue(std::max(v - kMoneyStep, 0));
    } else if (m_plus.IsEnabled() && m_plus.WasClicked()) {
        m_amount.SetValue(std::min(v + kMoneyStep, limit));
    }
}
