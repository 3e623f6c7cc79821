/*
 * Runs the bank's pages for taking out, paying off and granting loans and for trading company
 * shares. ShowPage selects a page and fills its data; mouse events set the hovered and selected
 * row; HandlePage acts on that row by sending a command and moving to a result page, and DrawPage
 * paints the state left behind. The offers, the copied loans and the selected row are shared
 * between the pages, so their meaning depends on m_page. Loans and shares are copies taken from
 * the event queue, refreshed by the handlers that need them current.
 */
#include "buildings/BankParchment.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/RynFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "app/AnimationPopup.h"
#include "buildings/ScreenDrawing.h"
#include "commands/Session.h"
#include "commands/handlers/LoanCommands.h"
#include "events/EventQueries.h"
#include "events/EventQueue.h"
#include "fleet/AutoRoute.h"
#include "gamescreen/TextBlockView.h"
#include "sidemenus/BuildingSideMenu.h"
#include "sidemenus/SideMenu_Bank.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/TownConstructionSupport.h"
#include "world/World.h"

namespace {

constexpr const char* kButtonFile = "./scripts/buttons.ini";
// The limit counts the loans the player has taken. HandleTakeOut hides the confirm button at this
// number and DrawOffers replaces the offers with a refusal.
constexpr int32_t kMaxBankLoans = 3;
// Heights are given in text lines. A debt takes one line, so nine fit; a share entry takes three
// and a granted loan four, so either list shows three whole entries at a time.
constexpr int32_t kDebtRows = 9;
constexpr int32_t kShareListRows = 9;
constexpr int32_t kShareEntryRows = 3;
constexpr int32_t kGrantedListRows = 12;
constexpr int32_t kGrantedEntryRows = 4;
constexpr const char* kScrollbarFile = "./scripts/parchment.ini";
// The distance between two entries is used for drawing as well as for finding the row under the
// mouse, so both follow when it changes. An offer has lines at 0, 20 and 40, which fit into 70.
constexpr int32_t kOfferStep = 70;
constexpr int32_t kRequestStep = 50;
constexpr uint32_t kHoverInk = 0xFF0020CCu;
constexpr uint32_t kSelectedInk = 0xFF003C8Cu;
constexpr uint16_t kStripWithList = 205;
constexpr uint16_t kStripEmpty = 425;

const char* const kConfirmCaptions[5] = {"Take out", "Pay off", "Offer loan", "Buy shares", "Sell shares"};
// Indexed by page. Pages 6 to 10 repeat the caption of the page they follow from: 6 after taking
// out, 7 after paying off, 8 after buying shares, 9 and 10 while granting.
const char* const kCaptions[11] = {"Take out loan",      "Pay off loan",        "Grant loan",
                                   "Buy company shares", "Sell company shares", "Loans granted",
                                   "Take out loan",      "Pay off loan",        "Buy company shares",
                                   "Grant loan",         "Grant loan"};

// Null when the local index is no merchant or the world has no merchant table, so callers must
// test the result before reading cash or names.
CMerchant* LocalMerchant() {
    const uint16_t m = g_Session.localMerchantIndex;
    return m < g_World.merchantCount && g_World.merchants ? &g_World.merchants[m] : nullptr;
}

// An unknown town or an unset name gives an empty string, which can be printed with %s.
const char* TownName(uint32_t town) {
    const char* name = town < NAME_TOWN_SLOTS ? g_NameLists.townNameOf[town] : nullptr;
    return name ? name : "";
}

// A citizen's sex is bit 7 of his first-name index.
const char* BorrowerTitle(uint8_t title, uint8_t firstName) {
    return CareerTitleOf((firstName & 0x80) != 0, title);
}

void FormatDate(char* out, size_t size, uint32_t tick, bool leadingZero) {
    // The zero is added only for days 1 to 9 and only on request: day 7 becomes "07." in the debt
    // list and "7." in the list of granted loans.
    const GameDate d = GetDateFromTick(tick);
    std::snprintf(out, size, leadingZero && d.day <= 9 ? "0%i. %s %i" : "%i. %s %i", d.day,
                  MonthAbbreviation(d.month), d.year);
}

// The fallback of 16 also protects RowAt, which divides by this height.
int32_t LineHeight(int32_t font) {
    const int32_t h = FontHeight(font);
    return h > 0 ? h : 16;
}

// Selection wins over hovering, so the chosen row keeps its colour while the mouse is on it.
uint32_t RowInk(int32_t row, int32_t hovered, int32_t selected) {
    if (row == selected) return kSelectedInk;
    return row == hovered ? kHoverInk : kScreenInk;
}

// A spoken line: the clerk's words in quotes.
void Spoken(int32_t dest, int32_t font, int32_t x, int32_t y, const char* text, int32_t align = 1) {
    char line[256];
    std::snprintf(line, sizeof line, "\"%s\"", text);
    ScreenText(dest, font, x, y, line, kScreenInk, align);
}
// One quotation spread over two lines: the opening mark stands before the first, the closing mark
// after the second, 20 lower.
void SpokenTwo(int32_t dest, int32_t font, int32_t x, int32_t y, const char* first, const char* second) {
    char line[256];
    std::snprintf(line, sizeof line, "\"%s", first);
    ScreenText(dest, font, x, y, line);
    std::snprintf(line, sizeof line, "%s\"", second);
    ScreenText(dest, font, x, y + 20, line);
}

// An amount followed by the coin, drawn from x; answers the x after the coin.
int32_t AmountAt(int32_t dest, int32_t font, int32_t x, int32_t y, int64_t amount, uint32_t ink) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(amount));
    const CRynFont* f = GetFont(font);
    // Without the font the width counts as 0 and the coin is drawn over the number. Otherwise,
    // with x at 100, a text 40 wide and a coin 12 wide, the coin starts at 142 and the answer is
    // 158.
    const int32_t w = f ? f->GetTextWidth(text) : 0;
    ScreenText(dest, font, x, y, text, ink);
    const int32_t coin = ScreenPicture(CoinSymbol(), 0, x + w + 2, y);
    return x + w + 2 + coin + 4;
}

// Where a page's heading lines start so that they end above its list, however many lines the
// page's width breaks them into.
int32_t HeadingTop(int32_t wanted, int32_t listTop, int32_t pageWidth,
                   std::initializer_list<const char*> lines) {
    // Counts the lines after breaking, 20 each, and keeps 4 free above the list. With the list at
    // 300 and a wanted top of 250, two lines stay at 250, as 256 would do; three lines move up to
    // 236.
    int32_t count = 0;
    for (const char* line : lines)
        count += ScreenLinePieces(0, line, 0, pageWidth);
    return std::min(wanted, listTop - 4 - 20 * count);
}

} // namespace

CBankParchment::CBankParchment() : CBuildingScreen("Bankparchment", kBuildingTextureOwner, false, true) {}

// A virtual call from a destructor reaches this class's own version, which then passes on to the
// base class.
CBankParchment::~CBankParchment() {
    ReleaseControls();
}

bool CBankParchment::Load(const char* file, int32_t number) {
    CBuildingScreen::Load(file, number);
    m_confirm.Load(kButtonFile, 4);
    m_confirm.SetTextColors(m_confirm.GetTextColor(), m_confirm.GetHighlightColor(), 0xFF404040);
    m_minus.Load(kButtonFile, 1);
    m_minus.SetText("-");
    m_plus.Load(kButtonFile, 1);
    m_plus.SetText("+");
    for (CScrollList* list : {&m_debtList, &m_shareList, &m_grantedList})
        list->GetScrollbar().Load(kScrollbarFile, 1);
    return true;
}

// The buttons and lists added here are reset first, then the base class releases its own controls.
void CBankParchment::ReleaseControls() {
    for (CQuorlenButton* b : {&m_confirm, &m_minus, &m_plus})
        b->Init();
    for (CScrollList* list : {&m_debtList, &m_shareList, &m_grantedList})
        list->Reset();
    CBuildingScreen::ReleaseControls();
}

void CBankParchment::OpenWidgets() {
    CScreen* screen = g_ScreenList.GetActiveScreen();
    for (CQuorlenButton* b : {&m_confirm, &m_minus, &m_plus}) {
        // The widgets can still be children of the screen from an earlier opening, so each is
        // added only when it is not found. They stay hidden until a page asks for them.
        if (screen && screen->FindChild(b) < 0) screen->AddChild(b);
        b->SetVisible(false);
    }
    m_confirm.SetPosition(m_pos.x + m_confirmPos.x, m_pos.y + m_confirmPos.y, 100);
    const int32_t middleX = m_pos.x + m_size.x / 2, middleY = m_pos.y + m_size.y / 2;
    m_minus.SetPosition(middleX - 50 - m_minus.GetWidth(), middleY, 100);
    m_plus.SetPosition(middleX + 50, middleY, 100);
    const int32_t line = LineHeight(1), left = m_pos.x + 70, right = m_pos.x + m_size.x - 23;
    struct Area {
        CScrollList* list;
        int32_t rows, entryRows;
    };
    for (const Area& a :
         {Area{&m_debtList, kDebtRows, 1}, Area{&m_shareList, kShareListRows, kShareEntryRows},
          Area{&m_grantedList, kGrantedListRows, kGrantedEntryRows}}) {
        a.list->Reset();
        a.list->GetScrollbar().Setup(RECT{left, middleY, right, middleY + a.rows * line}, a.rows * line,
                                     a.entryRows * line, screen);
        a.list->GetScrollbar().SetVisible(false);
    }
}

void CBankParchment::CloseWidgets() {
    // Another screen may have become active since opening, so the buttons are taken off the active
    // and the main screen alike.
    for (CScreen* screen : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen})
        if (screen)
            for (CQuorlenButton* b : {&m_confirm, &m_minus, &m_plus})
                screen->RemoveChild(b);
    // Brings the button back to its normal state, so that the next opening does not begin with a
    // leftover one.
    m_confirm.SetState(kStateNormal);
    for (CScrollList* list : {&m_debtList, &m_shareList, &m_grantedList}) {
        list->GetScrollbar().RemoveFromScreen();
        list->Reset();
    }
}

void CBankParchment::Open() {
    CBuildingScreen::Open();
    TakeLoans();
    bool changed = false;
    ComputeOffers(changed);
    m_level = 2;
    m_page = kNoPage;
    // Whether the player has an office in this town is noted once at opening. HandleInterest and
    // page 9 rely on this note and do not look again while the parchment is open.
    m_resident = g_World.GetOrCreateKontor(g_Session.localMerchantIndex, m_town, false) ? 1 : 0;
}

void CBankParchment::Close() {
    // The base class closes first; then the copied lists are dropped and no page is left for the
    // handlers to act on.
    CBuildingScreen::Close();
    m_loans.clear();
    m_shares.clear();
    m_page = kNoPage;
}

void CBankParchment::Redraw() {
    g_ScreenList.InvalidateRect(RECT{m_pos.x, m_pos.y, m_pos.x + m_size.x, m_pos.y + m_size.y});
}

void CBankParchment::ReleaseMenu() {
    if (g_pSideMenu_Bank) g_pSideMenu_Bank->ReleaseButtons();
}

void CBankParchment::SetStrip(bool full) {
    if (!g_pAnimationPopup) return;
    g_pAnimationPopup->SetTextAreaTop(full ? kStripWithList : kStripEmpty);
    g_pAnimationPopup->SetPictureOnly(false);
}

// The one place that says where lists begin. It has to agree with the middle used in OpenWidgets
// for the scroll bars, or rows and bars would drift apart.
int32_t CBankParchment::ListTop() const {
    return m_pos.y + m_size.y / 2;
}

// The position is cleared before the new count is set, so a page opens at its first entry and not
// where the list was left.
void CBankParchment::FillList(CScrollList& list, int32_t entries) {
    list.GetScrollbar().SetVisible(false);
    list.GetScrollbar().SetPosition(0);
    list.Reset();
    list.SetRowCount(entries);
}

// Redraws only when the list reports a movement, and tells the caller whether it did.
bool CBankParchment::FollowList(CScrollList& list) {
    if (!list.Update()) return false;
    Redraw();
    return true;
}

void CBankParchment::ComputeOffers(bool& changed) {
    // Set to 0 first so that a town out of range leaves no offers behind. Besides a count, the
    // result can be one of the refusal codes that DrawOffers compares against, so do not treat
    // each value as a number of records.
    m_offerCount = 0;
    if (m_town >= g_World.townCount) return;
    m_offerCount = g_World.towns[m_town].ListBankOffers(g_Session.localMerchantIndex, m_offers, changed);
}

void CBankParchment::TakeLoans() {
    // Loans taken and loans granted share m_loans and m_loanCount: the last of the two Take
    // methods called decides what they hold. A page that needs the other kind must take it again.
    m_loans = CopyLoansTaken(g_EventQueue, g_Session.localMerchantIndex);
    m_loanCount = static_cast<int32_t>(m_loans.size());
}

void CBankParchment::TakeGrantedLoans() {
    m_loans = CopyLoansGranted(g_EventQueue, g_Session.localMerchantIndex);
    m_loanCount = static_cast<int32_t>(m_loans.size());
}

const char* CBankParchment::LevelName(uint32_t level) {
    static const char* const kLevels[5] = {"very low", "low", "normal", "high", "very high"};
    // Levels above 4 read as "very high" and so cannot run past the table.
    return kLevels[std::min<uint32_t>(level, 4)];
}

bool CBankParchment::IsPayableHere(uint32_t merchant, uint32_t loanTown, uint32_t here) {
    // A loan counts as payable when the bank stands in its town, when the merchant has an office
    // there, or when he has a ship there that is not on an active automatic route. The ships are
    // walked only when the first two tests fail.
    if (loanTown == here) return true;
    if (g_World.GetOrCreateKontor(merchant, loanTown, false)) return true;
    bool ship = false;
    construction::ForEachShipOfMerchantInTown(
        merchant, loanTown,
        [&](CShip& s) {
            if (!(s.routeFlags & SHIPROUTE_ACTIVE)) ship = true;
        },
        true);
    return ship;
}

void CBankParchment::ShowPage(int32_t page) {
    // Must be set before the data is filled, because TakeShares reads m_page to choose between
    // offers for sale and the player's own holdings.
    m_page = page;
    m_closeButton.SetVisible(true);
    m_confirm.SetVisible(true);
    m_confirm.Enable(false);
    if (page >= 0 && page < 5) m_confirm.SetText(kConfirmCaptions[page]);
    // Row numbers belong to the page that was shown before, so none may carry over to the new one.
    m_hovered = m_selected = -1;
    for (CScrollList* list : {&m_debtList, &m_shareList, &m_grantedList})
        list->GetScrollbar().SetVisible(false);
    m_minus.SetVisible(false);
    m_plus.SetVisible(false);
    // The flag is needed for the calls but not looked at, as the page is redrawn at the end in any
    // case.
    bool changed = false;
    switch (page) {
    case 0:
        ComputeOffers(changed);
        TakeLoans();
        break;
    case 1:
        TakeLoans();
        FillList(m_debtList, m_loanCount);
        break;
    case 2:
        // Requests start at "normal" interest, whatever level an earlier visit to page 9 had
        // reached.
        m_level = 2;
        m_offerCount = m_town < g_World.townCount && g_World.towns
                           ? g_World.towns[m_town].ListLoanRequests(g_Session.localMerchantIndex, m_level,
                                                                    m_offers, changed)
                           : 0;
        break;
    case 3:
    case 4:
        TakeShares();
        FillList(m_shareList, static_cast<int32_t>(m_shares.size()));
        break;
    case 5:
        m_confirm.SetVisible(false);
        TakeGrantedLoans();
        FillList(m_grantedList, m_loanCount);
        break;
    default:
        // Result pages have nothing to confirm. Page 9 gets the button back from HandleInterest
        // when the loan is possible.
        if (page >= 6) m_confirm.SetVisible(false);
        break;
    }
    if (g_pAnimationPopup && page >= 0) {
        g_pAnimationPopup->SetTextAreaTop(kStripWithList);
        g_pAnimationPopup->Invalidate();
    }
    Redraw();
}

// The row is only worked out from the position and may lie beyond the last entry; callers compare
// it with their count. Points outside the list area, and pages without selectable rows, give -1.
int32_t CBankParchment::RowAt(POINT pt) const {
    const int32_t barY = ListTop();
    if (pt.x < m_pos.x + 50 || pt.x >= m_pos.x + m_size.x - 23 - 20 || pt.y < barY - 20 ||
        pt.y > barY + kDebtRows * LineHeight(1) + 50)
        return -1;
    switch (m_page) {
    case 0:
        // Offers begin 20 above the list's top, the place where DrawOffers puts the first one. A
        // point 60 below the list's top gives 80 / 70, row 1.
        return (pt.y - (barY - 20)) / kOfferStep;
    // The part of the first row that is scrolled away is added before dividing, then the rows
    // above it are counted in. With lines of 16, a remainder of 5, first row 2 and a point 30
    // down: 35 / 16 = 2, plus 2 is entry 4.
    case 1:
        return pt.y < barY
                   ? -1
                   : (pt.y - barY + m_debtList.GetRemainder()) / LineHeight(1) + m_debtList.GetFirstRow();
    case 2:
        return pt.y < barY ? -1 : (pt.y - barY) / kRequestStep;
    case 3:
    case 4:
        return pt.y < barY ? -1
                           : (pt.y - barY + m_shareList.GetRemainder()) / (kShareEntryRows * LineHeight(1)) +
                                 m_shareList.GetFirstRow();
    default:
        return -1;
    }
}

void CBankParchment::OnMouseEvent(POINT pt, int32_t code) {
    CBuildingScreen::OnMouseEvent(pt, code);
    // Later pages take no row input. Page 9 depends on this: m_selected must go on naming the
    // request that was picked on page 2.
    if (m_page < 0 || m_page > 5) return;
    const int32_t row = RowAt(pt);
    if (row != m_hovered) {
        m_hovered = row;
        Redraw();
    }
    if (code == kMouseLeftDown) {
        m_selected = row;
        Redraw();
    }
}

// Pages 6, 7, 8 and 10 only report a result and need no step of their own.
void CBankParchment::HandlePage() {
    switch (m_page) {
    case 0:
        HandleTakeOut();
        break;
    case 1:
        HandlePayOff();
        break;
    case 2:
        HandleRequests();
        break;
    case 3:
    case 4:
        HandleShares();
        break;
    case 5:
        HandleGranted();
        break;
    case 9:
        HandleInterest();
        break;
    default:
        break;
    }
}

void CBankParchment::HandleTakeOut() {
    // The offers are worked out anew on each call, so the old ones are copied first and compared
    // afterwards; the page is redrawn only when something differs.
    const LoanRecord before[3] = {m_offers[0], m_offers[1], m_offers[2]};
    const int32_t countBefore = m_offerCount;
    bool changed = false;
    ComputeOffers(changed);
    if (changed || countBefore != m_offerCount || !std::equal(before, before + 3, m_offers)) Redraw();
    if (m_loanCount >= kMaxBankLoans) m_confirm.SetVisible(false);
    if (m_confirm.IsVisible() && m_confirm.WasClicked() && m_selected >= 0 && m_selected < m_offerCount) {
        const LoanRecord& r = m_offers[m_selected];
        const uint8_t citizen[3] = {r.standing, r.firstName, r.familyName};
        // The kind byte carries two values, the upper four bits and the lower four, which the
        // command takes separately: 0x21 is passed as 2 and 1.
        g_Session.SendCommand(MakeLoanCommand(
            static_cast<int32_t>(r.repayment), r.rate, citizen, r.amount, r.term, r.risk, r.lender,
            r.borrower, r.town, static_cast<uint8_t>(r.kind >> 4), static_cast<uint8_t>(r.kind & 0x0F)));
        // Counted here at once without reading the event queue again, so page 6 can say that the
        // limit is reached. After a third loan it adds the clerk's refusal of further ones.
        ++m_loanCount;
        m_page = 6;
        m_confirm.SetVisible(false);
        ReleaseMenu();
        Redraw();
        return;
    }
    m_confirm.Enable(m_selected >= 0 && m_selected < m_offerCount);
}

void CBankParchment::HandlePayOff() {
    FollowList(m_debtList);
    CMerchant* m = LocalMerchant();
    if (m_confirm.IsVisible() && m_confirm.WasClicked() && m_selected >= 0 && m_selected < m_loanCount && m) {
        const ScheduledEvent& loan = m_loans[static_cast<size_t>(m_selected)];
        // Sum and town are noted before the list is cleared, because page 7 shows them afterwards.
        // A sum of -1 tells that page that the cash was too little and nothing was paid.
        const uint32_t sum = loan.U32(LOAN_SUM);
        m_paidSum = static_cast<int32_t>(sum);
        m_paidTown = loan.U8(LOAN_TOWN);
        if (sum > static_cast<uint32_t>(m->cash)) {
            m_paidSum = -1;
        } else {
            // The loan is a reference into m_loans, so the command has to be made before the list
            // is cleared.
            g_Session.SendCommand(MakeRepayLoanCommand(g_Session.localMerchantIndex, loan.next));
            m_loans.clear();
            m_selected = -1;
        }
        m_debtList.GetScrollbar().SetVisible(false);
        m_page = 7;
        Redraw();
        m_confirm.SetVisible(false);
        ReleaseMenu();
        return;
    }
    if (m_selected >= m_loanCount) m_selected = -1;
    // A debt that cannot be settled from here loses its selection, which also leaves the confirm
    // button disabled.
    if (m_selected >= 0 && !IsPayableHere(g_Session.localMerchantIndex,
                                          m_loans[static_cast<size_t>(m_selected)].U8(LOAN_TOWN), m_town))
        m_selected = -1;
    m_confirm.Enable(m_selected >= 0);
    SetStrip(m_loanCount > 0);
}

void CBankParchment::HandleRequests() {
    if (m_town >= g_World.townCount) return;
    const int32_t countBefore = m_offerCount;
    bool changed = false;
    // Refreshes the requests at the current interest level while page 2 is shown. Once page 9 is
    // open this no longer runs, so the picked record keeps the risk drawn for it and the terms set
    // there.
    m_offerCount =
        g_World.towns[m_town].ListLoanRequests(g_Session.localMerchantIndex, m_level, m_offers, changed);
    if (changed || countBefore != m_offerCount) Redraw();
    const CMerchant* m = LocalMerchant();
    if (m_confirm.IsVisible() && m_confirm.WasClicked() && m_selected >= 0 && m_selected < m_offerCount) {
        LoanRecord& r = m_offers[m_selected];
        // The citizen's honesty is drawn once, by this machine, when the player picks him.
        r.risk = DrawLoanRisk(r, std::rand(), std::rand());
        // Having exactly the amount is enough. The flag decides whether page 9 offers the terms or
        // only the clerk's remark about the size of the loan.
        m_cashFlag = m && r.amount <= m->cash ? 1 : 0;
        if (m_cashFlag) m_confirm.SetText("Confirm");
        m_page = 9;
        Redraw();
        return;
    }
    m_confirm.Enable(m_selected >= 0 && m_selected < m_offerCount);
}

void CBankParchment::HandleInterest() {
    // Both conditions are needed before the buttons appear; page 9 words the refusal for whichever
    // fails first, residence before cash.
    const bool show = m_resident && m_cashFlag;
    for (CQuorlenButton* b : {&m_confirm, &m_minus, &m_plus})
        b->SetVisible(show);
    // Only the first three records are requests. The fourth is the place for the granted loan, so
    // it must not be reached through the selection.
    if (!show || m_selected < 0 || m_selected >= 3) return;
    LoanRecord& r = m_offers[m_selected];
    bool stepped = false;
    if (m_minus.WasClicked() && m_level > 0) {
        --m_level;
        stepped = true;
    }
    if (m_plus.WasClicked() && m_level < 4) {
        ++m_level;
        stepped = true;
    }
    if (stepped) {
        // Only the lower four bits hold the interest level; the upper ones are kept. Raising the
        // level from 2 to 3 turns 0x32 into 0x33, and the terms are then computed again from the
        // changed record.
        r.kind = static_cast<uint8_t>((r.kind & 0xF0) | m_level);
        ComputeLoanTerms(r);
        Redraw();
    }
    // The buttons stop at the ends of the range, in step with the tests above that keep the level
    // between 0 and 4.
    m_minus.Enable(m_level != 0);
    m_plus.Enable(m_level != 4);
    m_confirm.Enable(true);
    if (m_confirm.WasClicked()) {
        const CMerchant* m = LocalMerchant();
        // The cash is tested again because it can have changed while the page was open. If it no
        // longer covers the loan, the flag is cleared, the page shows the clerk's remark and the
        // next call hides the buttons.
        if (!m || r.amount > m->cash) {
            m_cashFlag = 0;
            Redraw();
            return;
        }
        // Page 10 draws this copy, so the terms shown there do not depend on the selection or on
        // the first three records.
        m_offers[3] = r;
        const uint8_t citizen[3] = {r.standing, r.firstName, r.familyName};
        g_Session.SendCommand(MakeLoanCommand(static_cast<int32_t>(r.repayment), r.rate, citizen, r.amount,
                                              r.term, r.risk, r.lender, r.borrower, r.town,
                                              static_cast<uint8_t>(r.kind >> 4), m_level));
        ReleaseMenu();
        m_page = 10;
        for (CQuorlenButton* b : {&m_confirm, &m_minus, &m_plus})
            b->SetVisible(false);
        Redraw();
    }
}

void CBankParchment::HandleGranted() {
    const int32_t before = m_loanCount;
    TakeGrantedLoans();
    // The loans are copied anew on each call, but the list is given its row count only when the
    // number has changed.
    if (before != m_loanCount) {
        m_grantedList.SetRowCount(m_loanCount);
        Redraw();
    }
    FollowList(m_grantedList);
    SetStrip(m_loanCount > 0);
}

void CBankParchment::DrawPage(int32_t dest, int32_t x, int32_t y) {
    if (m_page < 0 || m_page > 10) return;
    // Kept for the helpers, which draw to the same target without having it passed. They are
    // therefore to be called from here.
    m_dest = dest;
    CTextBlockView::DrawCaption(kCaptions[m_page], *this);
    // The text starts 50 above the list's top, which leaves room for two heading lines.
    const int32_t left = x + 50, top = y + m_size.y / 2 - 50, width = m_size.x - 100;
    const int32_t middle = x + m_size.x / 2, bottom = y + m_size.y;
    char text[512];
    switch (m_page) {
    case 0:
        DrawOffers(left, top, width);
        break;
    case 1:
        DrawDebts(left, top, bottom);
        break;
    case 2:
        DrawRequests(left, top, width);
        break;
    case 3:
    case 4:
    case 8:
        DrawShares(left, top, width);
        break;
    case 5:
        DrawGranted(left, top, width, bottom);
        break;
    case 6:
        Spoken(dest, 1, left, top, "You have received the loan.");
        if (m_loanCount >= kMaxBankLoans) {
            std::snprintf(text, sizeof text,
                          "\\f1_With that, you have taken a %i. loan. I cannot offer you anymore.",
                          kMaxBankLoans);
            ScreenBlock(text, left, top + 40, 300);
        }
        break;
    case 7:
        // The negative sum set by HandlePayOff means that the payment was refused.
        if (m_paidSum < 0) {
            Spoken(dest, 1, middle, top, "You do not enough cash to pay off the loan.", RYN_TEXT_CENTRE);
        } else {
            const CRynFont* f = GetFont(1);
            std::snprintf(text, sizeof text, "The loan of %i", m_paidSum);
            ScreenText(dest, 1, left, top, text);
            ScreenPicture(CoinSymbol(), 0, left + (f ? f->GetTextWidth(text) : 0) + 2, top);
            std::snprintf(text, sizeof text, "was paid off in %s.", TownName(m_paidTown));
            ScreenText(dest, 1, left, top + 20, text);
        }
        break;
    case 9:
        if (!m_resident)
            SpokenTwo(dest, 1, left, top, "You have to be resident in this town",
                      "in order to be able to grant a loan");
        else if (!m_cashFlag)
            SpokenTwo(dest, 1, left, top, "Perhaps you should take out a loan yourself",
                      "before offering an amount of this size.");
        else if (m_selected >= 0 && m_selected < 3)
            DrawTerms(m_offers[m_selected], left, top);
        break;
    case 10:
        DrawTerms(m_offers[3], left, top);
        break;
    default:
        break;
    }
}

void CBankParchment::DrawHeading(int32_t left, int32_t top, const char* first, const char* second) const {
    const int32_t pageLeft = m_pos.x, pageRight = m_pos.x + m_size.x;
    // Two lines that each fit the page stand as they are. When one is too wide, breaking it
    // alone would leave a stub of a line between the two: the sentence they make together is
    // broken anew to the page's width, and so keeps to two lines above the list.
    if (ScreenLinePieces(0, first, pageLeft, pageRight) == 1 &&
        ScreenLinePieces(0, second, pageLeft, pageRight) == 1) {
        ScreenLines(m_dest, 0, left, HeadingTop(top, ListTop(), m_size.x, {first, second}), pageLeft,
                    pageRight, {first, second}, 20);
        return;
    }
    // The first part's trailing spaces are dropped and one is added at the seam, so it makes no
    // difference whether the caller ended it with a space.
    std::string sentence(first);
    while (!sentence.empty() && sentence.back() == ' ')
        sentence.pop_back();
    sentence += ' ';
    sentence += second;
    ScreenLines(m_dest, 0, left, HeadingTop(top, ListTop(), m_size.x, {sentence.c_str()}), pageLeft,
                pageRight, {sentence.c_str()}, 20);
}

void CBankParchment::DrawOffers(int32_t left, int32_t top, int32_t width) {
    const int32_t dest = m_dest;
    if (m_loanCount >= kMaxBankLoans) {
        SpokenTwo(dest, 1, left, top, "You should pay off a loan first", "before asking for a new one.");
        return;
    }
    if (m_offerCount >= 1)
        ScreenLines(dest, 0, left, top, m_pos.x, m_pos.x + m_size.x, {"The following loans are available"},
                    20);
    else
        Spoken(dest, 1, left, top, "At present, I cannot offer you a loan.");
    char text[256];
    // A refusal code must not lead to reading records, and only three places belong to offers,
    // hence both bounds.
    for (int32_t i = 0; i < m_offerCount && i < 3; ++i) {
        const LoanRecord& r = m_offers[i];
        const uint32_t ink = RowInk(i, m_hovered, m_selected);
        // The first offer starts at top + 30, which is 20 above the list's top. RowAt uses the
        // same start and step, so a change here has to be made there too.
        const int32_t y = top + 30 + i * kOfferStep;
        const int32_t after = AmountAt(dest, 1, left, y, r.amount, ink);
        std::snprintf(text, sizeof text, "%s %i %s", "at", r.term, "weeks period. The");
        ScreenText(dest, 1, after, y, text, ink);
        std::snprintf(text, sizeof text, "%s %u", "repayment amounts to", r.repayment);
        const CRynFont* f = GetFont(1);
        ScreenText(dest, 1, left, y + 20, text, ink);
        ScreenPicture(CoinSymbol(), 0, left + (f ? f->GetTextWidth(text) : 0) + 2, y + 20);
        // The rate is kept in tenths of a percent: 25 is shown as 2.5%.
        std::snprintf(text, sizeof text, "(%s %1.1f%%)", "weekly interest", r.rate / 10.0);
        ScreenText(dest, 1, left, y + 40, text, ink);
    }
    // The two refusals add a reason below the general sentence drawn above. For the debts the
    // player is addressed by name, with empty words where merchant or name is missing.
    if (m_offerCount == kLoanRefusedBadPayer) {
        SpokenTwo(dest, 1, left, top + 30, "Unfortunately, I cannot offer you a loan because",
                  "of your bad payment history.");
    } else if (m_offerCount == kLoanRefusedDebts) {
        const CMerchant* m = LocalMerchant();
        std::snprintf(
            text, sizeof text,
            "\\f1_\"Believe me, %s %s\nfrom %s, I would very much like to help you. However, with your "
            "mountain of debts, it is too great a risk.\"",
            m && m->firstNameText ? m->firstNameText : "", m && m->familyNameText ? m->familyNameText : "",
            m ? TownName(m->homeTown) : "");
        ScreenBlock(text, left, top + 30, width + 100 - 140);
    }
}

void CBankParchment::DrawDebts(int32_t left, int32_t top, int32_t bottom) {
    const int32_t dest = m_dest;
    if (m_loanCount == 0) {
        ScreenText(dest, 1, m_pos.x + m_size.x / 2, bottom - 100, "Praise God for a debt free life",
                   kScreenInk, RYN_TEXT_CENTRE);
        return;
    }
    ScreenLines(dest, 0, left,
                HeadingTop(top, ListTop(), m_size.x, {"You have the following debts outstanding"}), m_pos.x,
                m_pos.x + m_size.x, {"You have the following debts outstanding"}, 20);
    const int32_t listLeft = m_pos.x + 70, barY = ListTop(), step = LineHeight(1);
    // Rows scrolled halfway out at the top or bottom are cut at the list's edge for as long as
    // this object lives, so it must stay in scope during the loop.
    const ClipTo clip(listLeft, barY, m_pos.x + m_size.x - 23, barY + kDebtRows * step);
    char text[256], date[64];
    const int32_t first = std::max(m_debtList.GetFirstRow(), 0);
    // Both sizes are tested because HandlePayOff clears m_loans without touching m_loanCount. The
    // last condition stops at the first row that starts below the visible part.
    for (int32_t row = 0; first + row < m_loanCount && first + row < static_cast<int32_t>(m_loans.size()) &&
                          row * step - m_debtList.GetRemainder() < kDebtRows * step;
         ++row) {
        const int32_t i = first + row;
        const ScheduledEvent& loan = m_loans[static_cast<size_t>(i)];
        // Colour goes by the entry's place in the whole list, as RowAt reports it, and not by its
        // place on the screen.
        const uint32_t ink = RowInk(i, m_hovered, m_selected);
        const int32_t y = barY + row * step - m_debtList.GetRemainder();
        std::snprintf(text, sizeof text, "%u", loan.U32(LOAN_SUM));
        ScreenAmount(dest, 1, listLeft + 49, y, text, CoinSymbol(), ink);
        std::snprintf(text, sizeof text, "%s %s, %s ", "in", TownName(loan.U8(LOAN_TOWN)), "to be paid by");
        const int32_t textX = listLeft + 49 + 2 + PictureWidth(CoinSymbol()) + 4;
        FormatDate(date, sizeof date, loan.due, true);
        // The date follows its words and ends inside the list, left of a shown scroll bar; a
        // long town name puts the words in the small print to leave it the room.
        int32_t right = m_pos.x + m_size.x - 23;
        const CQ9Scrollbar& bar = m_debtList.GetScrollbar();
        if (bar.IsVisible()) right = std::min(right, bar.GetX() - 4);
        const int32_t dateWidth = ScreenTextWidth(1, date);
        const int32_t font = textX + ScreenTextWidth(1, text) + dateWidth > right ? 2 : 1;
        ScreenText(dest, font, textX, y, text, ink);
        // The date prefers its column, moves right behind longer words and stops where it would
        // leave the list. With the list at 100, words ending at 370, a right edge of 450 and a
        // date 70 wide: the column is 356, the limit 380, and the date stands at 370.
        const int32_t dateX =
            std::min(std::max(listLeft + 256, textX + ScreenTextWidth(font, text)), right - dateWidth);
        ScreenText(dest, 1, dateX, y, date, ink);
    }
}

void CBankParchment::DrawRequests(int32_t left, int32_t top, int32_t) {
    const int32_t dest = m_dest;
    if (m_offerCount < 1) {
        ScreenText(dest, 1, m_pos.x + m_size.x / 2, top, "Nobody in this town wants to take a loan.",
                   kScreenInk, RYN_TEXT_CENTRE);
        return;
    }
    DrawHeading(left, top, "I can arrange for the following parties to be interested", "in a loan for you");
    char text[256];
    for (int32_t i = 0; i < m_offerCount && i < 3; ++i) {
        const LoanRecord& r = m_offers[i];
        const uint32_t ink = RowInk(i, m_hovered, m_selected);
        // Starts at the list's top, unlike the offers, and steps by the same distance RowAt uses
        // for this page.
        const int32_t y = ListTop() + i * kRequestStep;
        std::snprintf(text, sizeof text, "The %s %s %s requests", BorrowerTitle(r.standing, r.firstName),
                      g_NameLists.GetFirstName(r.firstName), g_NameLists.GetFamilyName(r.familyName));
        ScreenText(dest, 1, left, y, text, ink);
        AmountAt(dest, 1, left, y + 15, r.amount, ink);
        std::snprintf(text, sizeof text, "%s %i %s", "at a term of", r.term, "weeks");
        ScreenText(dest, 1, left + 120, y + 15, text, ink);
    }
}

void CBankParchment::DrawTerms(const LoanRecord& r, int32_t left, int32_t top) {
    const int32_t dest = m_dest;
    ScreenLines(dest, 0, left, top, m_pos.x, m_pos.x + m_size.x, {"How high should the interest be?"}, 20);
    // The level is read from the record's lower four bits and not from m_level, so page 9 and the
    // finished loan on page 10 can share this method.
    ScreenText(dest, 1, m_pos.x + m_size.x / 2, m_pos.y + m_size.y / 2 + 2, LevelName(r.kind & 0x0F),
               kScreenInk, RYN_TEXT_CENTRE);
    char text[128];
    const int32_t y = m_pos.y + m_size.y / 2 + 40;
    std::snprintf(text, sizeof text, "Amount of loan %i", r.amount);
    const CRynFont* f = GetFont(1);
    ScreenText(dest, 1, left, y, text);
    // Each piece is placed behind the measured end of the one before, since the number's width
    // varies and the coin stands in the middle of the line.
    int32_t x = left + (f ? f->GetTextWidth(text) : 0) + 2;
    x += ScreenPicture(CoinSymbol(), 0, x, y);
    std::snprintf(text, sizeof text, ", term %i weeks", r.term);
    ScreenText(dest, 1, x + 2, y, text);
    std::snprintf(text, sizeof text, "interest: %1.1f%%, repayment sum: %u", r.rate / 10.0, r.repayment);
    ScreenText(dest, 1, left, y + 20, text);
    ScreenPicture(CoinSymbol(), 0, left + (f ? f->GetTextWidth(text) : 0) + 2, y + 20);
}

void CBankParchment::DrawGranted(int32_t left, int32_t top, int32_t, int32_t bottom) {
    const int32_t dest = m_dest;
    if (m_loanCount == 0) {
        ScreenText(dest, 1, m_pos.x + m_size.x / 2, bottom - 100, "You have granted no loan.", kScreenInk,
                   RYN_TEXT_CENTRE);
        return;
    }
    ScreenBlock("\\f0_You have granted the following loans.", left, top, m_size.x - 120);
    const int32_t barY = ListTop(), step = kGrantedEntryRows * LineHeight(1);
    const ClipTo clip(m_pos.x + 50, barY, m_pos.x + m_size.x - 23, barY + kGrantedListRows * LineHeight(1));
    char text[512], date[64];
    const int32_t firstEntry = std::max(m_grantedList.GetFirstRow(), 0);
    // The first entry starts above the list's top by the part already scrolled away. Each
    // following one is a fixed four lines lower, however many lines its text really fills.
    int32_t y = barY - m_grantedList.GetRemainder();
    for (int32_t i = firstEntry; i < m_loanCount && i < static_cast<int32_t>(m_loans.size()) &&
                                 y < barY + kGrantedListRows * LineHeight(1);
         ++i, y += step) {
        const ScheduledEvent& loan = m_loans[static_cast<size_t>(i)];
        const uint8_t first = loan.U8(LOAN_CITIZEN_FIRST);
        FormatDate(date, sizeof date, loan.due, false);
        std::snprintf(text, sizeof text,
                      "\\f1_To %s %s %s %s from %s at the sum of %u\\C to be payed off by %s.\n", "the",
                      BorrowerTitle(loan.U8(LOAN_CITIZEN_CLASS), first), g_NameLists.GetFirstName(first),
                      g_NameLists.GetFamilyName(loan.U8(LOAN_CITIZEN_FAMILY)), TownName(loan.U8(LOAN_TOWN)),
                      loan.U32(LOAN_SUM), date);
        ScreenBlock(text, left, y, m_size.x - 120);
    }
}

uint32_t CBankParchment::NextDividendTick(uint32_t tick) {
    static const uint32_t kMonthStart[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // The division drops the part of the year already gone before multiplying, which gives the day
    // on which the current year began.
    uint32_t yearDays = tick / TICKS_PER_YEAR * DAYS_PER_YEAR;
    uint32_t month = 3;
    // Tries days 90, 181 and 273 of the year, then the first day of the next, and takes the first
    // that lies strictly ahead. On day 100 of a year this is day 181; exactly at the start of day
    // 90 it is also day 181, not the present moment.
    for (int32_t guard = 0; guard < 8; ++guard) {
        const uint32_t candidate = (yearDays + kMonthStart[month]) * TICKS_PER_DAY;
        if (candidate > tick) return candidate;
        month += 3;
        if (month > 9) {
            month = 0;
            yearDays += DAYS_PER_YEAR;
        }
    }
    return (yearDays + DAYS_PER_YEAR) * TICKS_PER_DAY;
}

void CBankParchment::TakeShares() {
    const uint32_t local = g_Session.localMerchantIndex;
    // Page 4 lists what the player holds and could sell; the other share pages list what he can
    // buy.
    m_shares =
        m_page == 4 ? CollectShareHolders(g_EventQueue, local) : CollectShareOffers(g_EventQueue, local);
}

void CBankParchment::HandleShares() {
    // The list is fetched anew on each call, so the old one is kept for comparison and the page is
    // redrawn only for a real difference.
    const std::vector<ShareEntry> before = m_shares;
    TakeShares();
    const int32_t count = static_cast<int32_t>(m_shares.size());
    if (before.size() != m_shares.size()) m_shareList.SetRowCount(count);
    FollowList(m_shareList);
    auto same = [](const ShareEntry& a, const ShareEntry& b) {
        return a.company == b.company && a.percentOffered == b.percentOffered && a.holder == b.holder &&
               a.buyer == b.buyer && a.price == b.price && a.percentHeld == b.percentHeld;
    };
    // The sizes are compared first, because std::equal walks the second list for as many entries
    // as the first one has.
    if (before.size() != m_shares.size() || !std::equal(before.begin(), before.end(), m_shares.begin(), same))
        Redraw();
    if (m_page == 3) SetStrip(count > 0);
    // An entry with nothing on offer only tells that there is no interest, so it cannot stay
    // selected. This also keeps a sale of 0% from being sent.
    if (m_selected >= 0 && m_selected < count &&
        m_shares[static_cast<size_t>(m_selected)].percentOffered == 0)
        m_selected = -1;
    const CMerchant* m = LocalMerchant();
    const bool chosen = m_selected >= 0 && m_selected < count;
    const ShareEntry* e = chosen ? &m_shares[static_cast<size_t>(m_selected)] : nullptr;
    if (m_page == 3) {
        // False without an entry or a merchant, so a click that passes this test can use the entry
        // without a further check. Cash equal to the price is enough.
        const bool affordable = e && m && static_cast<int64_t>(m->cash) >= static_cast<int64_t>(e->price);
        if (m_confirm.IsVisible() && m_confirm.WasClicked() && affordable) {
            g_Session.SendCommand(MakeTradeSharesCommand(e->company, e->percentOffered, e->holder,
                                                         static_cast<uint8_t>(g_Session.localMerchantIndex),
                                                         e->price));
            // A copy is needed because e points into m_shares, which is replaced on each refresh
            // and cleared on closing, while page 8 still draws the purchase.
            m_bought = *e;
            ReleaseMenu();
            m_page = 8;
            m_dividendTick = NextDividendTick(g_World.tick);
            m_confirm.SetVisible(false);
            Redraw();
            return;
        }
        m_confirm.Enable(affordable);
        return;
    }
    // A sale names the local merchant as seller and 255 in place of a buyer. No result page
    // follows: the player stays on page 4 and the refreshed list shows the change.
    if (m_confirm.IsVisible() && m_confirm.WasClicked() && e)
        g_Session.SendCommand(MakeTradeSharesCommand(e->company, e->percentOffered,
                                                     static_cast<uint8_t>(g_Session.localMerchantIndex), 255,
                                                     e->price));
    m_confirm.Enable(chosen);
}

void CBankParchment::DrawShares(int32_t left, int32_t top, int32_t) {
    const int32_t dest = m_dest;
    const uint32_t local = g_Session.localMerchantIndex;
    char text[512];
    auto owner = [](uint8_t company) -> const CMerchant* {
        return company < g_World.merchantCount && g_World.merchants ? &g_World.merchants[company] : nullptr;
    };
    auto name = [](const char* s) { return s ? s : ""; };
    if (m_page == 8) {
        const CMerchant* o = owner(m_bought.company);
        if (m_bought.company == local) {
            // The entry was copied before the purchase took effect, so the bought part is added to
            // the part held: 40 held and 10 bought make 50%. From 100 on the text says "all".
            const uint32_t own = m_bought.percentHeld + m_bought.percentOffered;
            char share[16];
            std::snprintf(share, sizeof share, "%u%%", own);
            std::snprintf(
                text, sizeof text,
                "\\f1_You have just bought back %i%% shares of your own company. You now own %s shares.",
                m_bought.percentOffered, own >= 100 ? "all" : share);
        } else {
            // The dividend day was fixed at the moment of purchase, so it does not move on while
            // the page stays open.
            const GameDate d = GetDateFromTick(m_dividendTick);
            std::snprintf(
                text, sizeof text,
                "\\f1_You have just bought %i%% shares of the company of %s %s %s. The next dividend will "
                "be paid on %i. %s %i.",
                m_bought.percentOffered, o ? o->GetCareerTitle() : "", name(o ? o->firstNameText : nullptr),
                name(o ? o->familyNameText : nullptr), d.day, MonthAbbreviation(d.month), d.year);
        }
        ScreenBlock(text, left, top, m_size.x - 140);
        return;
    }
    if (m_shares.empty()) {
        ScreenText(dest, 1, m_pos.x + m_size.x / 2, m_pos.y + m_size.y - 100,
                   "No shares are on offer at the moment.", kScreenInk, RYN_TEXT_CENTRE);
        return;
    }
    const char* const headFirst = m_page == 3 ? "Shares of the following companies are currently "
                                              : "I would be interested in the following shares";
    const char* const headSecond = m_page == 3 ? "being offered for sale" : "in your possession";
    DrawHeading(left, top, headFirst, headSecond);
    const int32_t step = kShareEntryRows * LineHeight(1), barY = ListTop();
    const int32_t bottom = barY + kShareListRows * LineHeight(1);
    const ClipTo clip(m_pos.x + 50, barY, m_pos.x + m_size.x - 23, bottom);
    int32_t y = barY - m_shareList.GetRemainder();
    // A negative first row is raised to 0 before the cast, as it would otherwise become a huge
    // unsigned index and nothing would be drawn.
    for (size_t i = static_cast<size_t>(std::max(m_shareList.GetFirstRow(), 0));
         i < m_shares.size() && y < bottom; ++i, y += step) {
        const ShareEntry& e = m_shares[i];
        const CMerchant* o = owner(e.company);
        const uint32_t ink = RowInk(static_cast<int32_t>(i), m_hovered, m_selected);
        const char* first = name(o ? o->firstNameText : nullptr);
        const char* family = name(o ? o->familyNameText : nullptr);
        const char* home = o ? TownName(o->homeTown) : "";
        if (m_page == 3) {
            // The player's own company is named as such, without a merchant's name and town. The
            // price goes on the second of the three lines an entry has.
            if (e.company == local)
                std::snprintf(text, sizeof text, "%i%% of your own company", e.percentOffered);
            else
                std::snprintf(text, sizeof text, "%i%% %s %s from %s", e.percentOffered, first, family, home);
            ScreenText(dest, 1, left, y, text, ink);
            std::snprintf(text, sizeof text, "%s %u", "for", e.price);
            ScreenText(dest, 1, left, y + LineHeight(1), text, ink);
            const CRynFont* f = GetFont(1);
            ScreenPicture(CoinSymbol(), 0, left + (f ? f->GetTextWidth(text) : 0) + 2, y + LineHeight(1));
            continue;
        }
        // Four wordings, by whether the company is the player's own and whether something can be
        // sold. The tests are in order: the second and the last case rely on the one before having
        // dealt with a share above 0.
        if (e.company == local && e.percentOffered > 0)
            std::snprintf(text, sizeof text, "\\f1_%i%% of your own company\nfor %u\\C (owns %u%%)",
                          e.percentOffered, e.price, e.percentHeld);
        else if (e.company == local)
            std::snprintf(
                text, sizeof text,
                "\\f1_Nobody is interested in buying shares of your company at the moment. (owns %u%%)",
                e.percentHeld);
        else if (e.percentOffered > 0)
            std::snprintf(text, sizeof text, "\\f1_%i%% %s %s %s %s\n%s %u\\C (owns %u%%)", e.percentOffered,
                          first, family, "from", home, "for", e.price, e.percentHeld);
        else
            std::snprintf(
                text, sizeof text,
                "\\f1_Nobody is interested in buying shares of the company of %s %s at the moment. (owns "
                "%u%%)",
                first, family, e.percentHeld);
        ScreenBlock(text, left, y, m_size.x - 140, ink);
    }
}
