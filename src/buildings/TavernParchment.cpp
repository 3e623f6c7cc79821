/*
 * Builds the tavern screen's controls, rolls and stores what the tavern offers for one visit, and
 * takes it all down again. Load reads looks and icon numbers once, OpenWidgets lays the controls
 * out hidden, and Open then fills the state that the pages work on: captain, dealer's prices,
 * rumour, competitors and surplus offer. ToResult and Leave end a talk, with a result page or with
 * no page. The static functions near the top hold the arithmetic and touch no members. One scroll
 * list serves both the competitors and the bought information, so its setup has to be redone
 * whenever the use changes.
 */
#include "buildings/TavernParchment.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "2DLib/DisplaySetup.h"
#include "2DLib/IniCache.h"
#include "2DLib/RynFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextBlock.h"
#include "Rand.h"
#include "app/AnimationPopup.h"
#include "app/SoundSystem.h"
#include "buildings/ScreenDrawing.h"
#include "app/InteriorAnimation.h"
#include "commands/Session.h"
#include "commands/handlers/ShipCommands.h"
#include "commands/handlers/TavernCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/ScheduledEvent.h"
#include "fleet/FleetManager.h"
#include "sidemenus/BuildingSideMenu.h"
#include "sidemenus/SideMenu_Tavern.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

// Indexed by page number, so the order of the rows is part of the meaning. Rows 10 to 17 are
// result pages: they repeat the picture and film of a talk page but leave the caption empty, as
// row 12 does for row 4.
const TavernPageLook g_TavernPages[kTavernPageCount] = {
    {"Hand over supplies", 31011, 103, 0, 13, 14},
    {"Accept offer", 31011, 103, 0, 13, 14},
    {"Hire sailors", 31009, 31, 0, 0, 1},
    {"Hire captain", 31008, 0, 0, 11, 12},
    {"Buy information", 31007, 50, 13, 2, 3},
    {"Accept order", 31100, 103, 0, 17, 18},
    {"", 31011, 103, 0, 13, 14},
    {"Distribute order", 31099, 103, 0, 15, 16},
    {"Hand over ship", 31010, 43, 8, 4, 5},
    {"", 31011, 103, 0, 13, 14},
    {"", 31008, 0, 0, 11, 12},
    {"", 31010, 43, 8, 4, 5},
    {"", 31007, 50, 13, 2, 3},
    {"", 31099, 103, 0, 15, 16},
    {"", 31100, 103, 0, 17, 18},
    {"", 31011, 103, 0, 13, 14},
    {"", 31011, 103, 0, 13, 14},
    {"", 31011, 103, 0, 13, 14},
};

namespace {

constexpr const char* kButtonFile = "./scripts/buttons.ini";
constexpr uint32_t kCaptionGrey = 0xFF404040u;

uint16_t Local() {
    return g_Session.localMerchantIndex;
}

// Gives null when the local index is outside the merchant table or the table is absent, so callers
// have to test the result before using it.
CMerchant* LocalMerchant() {
    const uint16_t m = Local();
    return m < g_World.merchantCount && g_World.merchants ? &g_World.merchants[m] : nullptr;
}

void Place(CDrawable& d, int32_t x, int32_t y) {
    d.SetPosition(x, y, 100);
}

} // namespace

// ---- Rules ----

int32_t CTavernParchment::SailorsOffered(uint8_t available, float fraction) {
    // Adding 10.5 before the cut to an integer rounds and sets the floor: fraction 0 gives 10, 0.5
    // gives 30 and just under 1 gives 50. Up to 50 sailors are offered as they are, so 50 stays 50
    // while 51 may become 10.
    if (available > 50) return static_cast<int32_t>(fraction * 40.0f + 10.5f);
    return available;
}

int32_t CTavernParchment::HireLimit(int32_t offered, int32_t room) {
    // A negative room counts as none and gives 0. The upper bound is the largest number that fits
    // the five digits the hire box accepts.
    return std::clamp(std::min(offered, std::max(room, 0)), 0, 99999);
}

uint16_t CTavernParchment::BurglaryPrice(int64_t companyValue) {
    return TavernBurglaryPrice(companyValue);
}

int32_t CTavernParchment::WeaponTens(uint32_t kind, bool buy, int32_t dealerAmount, int32_t holding) {
    static const int32_t kTens[3] = {1, 5, 50};
    // Buying uses the fixed step for the first three kinds whatever the dealer has; just "Max"
    // looks at his amount.
    if (buy) return kind < 3 ? kTens[kind] : std::max(dealerAmount, 0);
    if (kind == 0) return 1;
    // Selling 5 or 50 is cut to the holding: with 3 held, kind 1 gives 3. A negative holding
    // counts as 0.
    if (kind < 3) return std::min(std::max(holding, 0), kTens[kind]);
    return std::max(holding, 0);
}

uint16_t CTavernParchment::StepShip(const std::vector<uint16_t>& ships, uint16_t current, int32_t step) {
    // The empty list has to be handled first, because the wrap below reads ships[n - 1]. A step of
    // 0 is treated as forward.
    if (ships.empty()) return current;
    const auto it = std::find(ships.begin(), ships.end(), current);
    const size_t n = ships.size();
    const size_t i = static_cast<size_t>(it - ships.begin());
    // A ship that is no longer in the list enters at an end. With ships 4, 7, 9, stepping back
    // from 4 or from an unlisted 5 gives 9, and stepping forward from 9 or from 5 gives 4.
    if (step < 0) return (it == ships.end() || i == 0) ? ships[n - 1] : ships[i - 1];
    return (it == ships.end() || i + 1 >= n) ? ships[0] : ships[i + 1];
}

std::string CTavernParchment::LetterQuestion(const std::string& text) {
    // The last bar divides the text, so "A|B|C" has the question "A|B" and the reply "C". Without
    // a bar the whole text is the question and LetterReply is empty.
    const size_t bar = text.rfind('|');
    return bar == std::string::npos ? text : text.substr(0, bar);
}

std::string CTavernParchment::LetterReply(const std::string& text) {
    const size_t bar = text.rfind('|');
    return bar == std::string::npos ? std::string() : text.substr(bar + 1);
}

bool CTavernParchment::TravellerInTime(uint32_t deadline, uint32_t now) {
    // The first test keeps the unsigned subtraction from wrapping once the deadline has passed.
    // Seven days are 1792 units, 256 a day, and exactly seven are not enough: deadline 2000 fails
    // at 208 and passes at 207.
    return deadline > now && deadline - now > 1792u;
}

// ---- Frame ----

CTavernParchment::CTavernParchment()
    : CBuildingScreen("Kneipeparchment", kBuildingTextureOwner, false, true) {}

CTavernParchment::~CTavernParchment() {
    ReleaseControls();
}

// The one list by which the controls are added to the screen, hidden and removed, so a new control
// has to be entered here. The pointers lead to members; the parchment keeps ownership.
std::vector<CDrawable*> CTavernParchment::Widgets() {
    std::vector<CDrawable*> w = {&m_confirm,     &m_nextPerson,    &m_shipLeft,     &m_shipRight,
                                 &m_countDown,   &m_countUp,       &m_hireCount,    &m_hanse,
                                 &m_townButton,  &m_deliveryUp,    &m_deliveryDown, &m_deliveryCount,
                                 &m_tavernCount, &m_warehouseCount};
    for (int32_t i = 0; i < 4; ++i) {
        w.push_back(&m_buy[i]);
        w.push_back(&m_sell[i]);
        w.push_back(&m_quantity[i]);
    }
    return w;
}

bool CTavernParchment::Load(const char* file, int32_t number) {
    CBuildingScreen::Load(file, number);
    for (CQuorlenButton* b : {&m_confirm, &m_nextPerson, &m_hanse, &m_townButton}) {
        b->Load(kButtonFile, 4);
        // The first two colours are handed back unchanged; just the third becomes the grey.
        b->SetTextColors(b->GetTextColor(), b->GetHighlightColor(), kCaptionGrey);
    }
    m_confirm.SetText("Talk to burglar");
    m_nextPerson.SetText("Next person");
    m_hanse.SetText("all the Hanse");
    // A placeholder caption: Open replaces it with "before" and the town's name.
    m_townButton.SetText("all the Hanse");
    struct Small {
        CQuorlenButton* button;
        const char* caption;
        bool repeats;
    };
    for (const Small& s :
         {Small{&m_shipLeft, "<", false}, Small{&m_shipRight, ">", false}, Small{&m_countDown, "<", true},
          Small{&m_countUp, ">", true}, Small{&m_deliveryDown, "<", true}, Small{&m_deliveryUp, ">", true}}) {
        s.button->Load(kButtonFile, 1);
        s.button->SetText(s.caption);
        // The counters get the permanent type, while the ship arrows do not, since they move
        // through a list one ship at a time.
        if (s.repeats) s.button->SetType(kButtonPermanent);
    }
    for (int32_t i = 0; i < 4; ++i) {
        for (CQuorlenButton* b : {&m_buy[i], &m_sell[i]}) {
            b->Load(kButtonFile, 2);
            b->SetType(kButtonPermanent);
        }
        static const char* const kKinds[4] = {"1", "5", "50", "Max"};
        m_quantity[i].Load(kButtonFile, i < 3 ? 1 : 2);
        m_quantity[i].SetText(kKinds[i]);
        m_quantity[i].SetCheckText(kKinds[i]);
        m_quantity[i].SetType(kButtonCheck);
    }
    for (CNumericEditBox* box : {&m_hireCount, &m_deliveryCount}) {
        if (file) box->Load(file, 1);
        box->SetAllowedChars("0123456789");
        // Five digits match the 99999 ceiling in HireLimit. The limits start at 0 to 0, so no
        // number can be entered until a page sets a real range.
        box->maxLength = 5;
        box->SetLimits(0, 0);
    }
    for (CQuorlenTextBox* box : {&m_tavernCount, &m_warehouseCount}) {
        if (file) box->Load(file, 1);
        // The box shows the entry it owns itself, which is why ReleaseControls clears that entry
        // as well.
        box->SetUserData(&box->GetOwnEntry());
        box->SetFont(0);
        box->SetBackground(0);
    }
    // The defaults equal the member's initial value, and the third number read from the file is
    // dropped.
    int32_t qx = 70, qy = 465, qz = 0;
    if (file && ReadIniTriple(qx, qy, qz, "Kneipeparchment", "Quantity2DPos", file))
        m_quantityPos = Point3{qx, qy, 0};
    if (file) {
        m_goodsIcon = g_IniCache.GetInt("Kneipeparchment", "WarenID", 0, file);
        m_crewIcon = g_IniCache.GetInt("Kneipeparchment", "CrewID", 0, file);
        m_heartIcon = g_IniCache.GetInt("Kneipeparchment", "HerzID", 0, file);
        m_skillIcons = g_IniCache.GetInt("Kneipeparchment", "KapEigenID", 0, file);
        m_captainIcon = g_IniCache.GetInt("Kneipeparchment", "KapitaenID", 0, file);
    }
    // The floor of 12 keeps the row height usable as a divisor even if the font reports no height.
    m_rowHeight = std::max(FontHeight(1), 12);
    m_competitorList.GetScrollbar().Load("./scripts/parchment.ini", 1);
    if (file) {
        // A negative number is raised to 0 before the cast, which would otherwise turn it into a
        // huge unsigned one.
        m_weaponChart.Load(file, static_cast<uint32_t>(
                                     std::max(g_IniCache.GetInt("Kneipeparchment", "ChartID", 0, file), 0)));
        m_informerOverlay.Load(file, 6);
        m_captainOverlay.Load(file, 11);
    }
    return true;
}

// The list mixes buttons and text boxes, so the cast picks out the buttons here and the boxes
// follow in their own loops, where their entries are emptied too. The base class releases its
// controls last.
void CTavernParchment::ReleaseControls() {
    for (CDrawable* d : Widgets())
        if (auto* b = dynamic_cast<CQuorlenButton*>(d)) b->Init();
    for (CNumericEditBox* box : {&m_hireCount, &m_deliveryCount}) {
        box->Init();
        box->GetOwnEntry().Clear();
    }
    for (CQuorlenTextBox* box : {&m_tavernCount, &m_warehouseCount}) {
        box->Init();
        box->GetOwnEntry().Clear();
    }
    m_informerOverlay.Reset();
    m_captainOverlay.Reset();
    m_weaponChart.Clear();
    m_ships.clear();
    m_surplus.reset();
    m_competitorList.Reset();
    CBuildingScreen::ReleaseControls();
}

void CTavernParchment::OpenWidgets() {
    CScreen* screen = g_ScreenList.GetActiveScreen();
    for (CDrawable* d : Widgets()) {
        // The search keeps a control from being added twice when the screen already holds it.
        // Everything starts hidden, and a page shows what it needs.
        if (screen && screen->FindChild(d) < 0) screen->AddChild(d);
        d->SetVisible(false);
    }
    const int32_t x = m_pos.x, y = m_pos.y, w = m_size.x, h = m_size.y;
    Place(m_confirm, x + m_confirmPos.x, y + m_confirmPos.y);
    // Takes its height from the confirm button, which therefore has to be placed first. The hire
    // box below depends on the count-up button in the same way.
    Place(m_nextPerson, x + m_confirmPos.x, m_confirm.GetY() + m_confirm.GetHeight() + 20);
    PlaceSelector(y + 380);
    Place(m_countDown, x + w / 2 - m_countDown.GetWidth(), y + 290);
    Place(m_countUp, x + w / 2 + 10, y + 290);
    Place(m_hireCount, m_countUp.GetX() + m_countUp.GetWidth() + 10, y + 290);
    Place(m_tavernCount, m_countDown.GetX() - 10 - m_tavernCount.GetWidth(), y + 290);
    // Weapon rows: the name and the dealer's amount, then buy and sell, then the holding, in
    // the columns of the dealer's table.
    const int32_t rowStep = m_weaponChart.GetRowHeight() + m_weaponChart.GetRowSpacing();
    for (int32_t i = 0; i < 4; ++i) {
        // The added 1 leaves the table's first row free: with a row step of 20 the four button
        // rows lie at 370, 390, 410 and 430 below the top.
        const int32_t row = y + 350 + (i + 1) * rowStep;
        Place(m_buy[i], x + 20 + WeaponColumnEdge(2), row);
        Place(m_sell[i],
              m_buy[i].GetX() + m_weaponChart.GetColumnWidth(2) + m_weaponChart.GetColumnSpacing(2), row);
    }
    int32_t qx = x + m_quantityPos.x;
    for (CQuorlenButton& q : m_quantity) {
        Place(q, qx, y + m_quantityPos.y);
        qx += q.GetWidth() + 2;
        q.SetChecked(false);
    }
    // The checked button and m_weaponKind have to agree, because LoadWeaponOffer passes the kind
    // on to the town. Both start at "1".
    m_quantity[0].SetChecked(true);
    m_weaponKind = 0;
    // The two target buttons are centred on the quarter lines: at width 600 and a button width of
    // 100 they start at 100 and 400.
    Place(m_hanse, x + w / 4 - m_hanse.GetWidth() / 2, m_confirm.GetY());
    Place(m_townButton, x + 3 * w / 4 - m_townButton.GetWidth() / 2, m_confirm.GetY());
    const int32_t y0 = y + 3 * h / 4;
    // The box ends one unit symbol's width left of the middle, which leaves room for the symbol
    // beside the number.
    Place(m_warehouseCount, x + w / 2 - PictureWidth(UnitSymbol(GOOD_BEER)) - m_warehouseCount.GetWidth(),
          y0);
    Place(m_deliveryDown, x + w / 2 + 10, y0);
    Place(m_deliveryUp, x + w / 2 + 10 + m_deliveryDown.GetWidth(), y0);
    Place(m_deliveryCount, x + w / 2 + 20 + m_deliveryDown.GetWidth() + m_deliveryUp.GetWidth(), y0);
}

void CTavernParchment::CloseWidgets() {
    // The controls may hang on the active screen or on the main one, so they are removed from
    // both, and a null screen is skipped.
    for (CScreen* screen : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen})
        if (screen)
            for (CDrawable* d : Widgets())
                screen->RemoveChild(d);
    m_hireCount.KillFocus();
    m_deliveryCount.KillFocus();
    for (CDrawable* d : Widgets())
        if (auto* b = dynamic_cast<CQuorlenButton*>(d)) b->SetState(kStateNormal);
    m_competitorList.GetScrollbar().RemoveFromScreen();
    m_competitorList.Reset();
}

void CTavernParchment::PlaceSelector(int32_t y) {
    // Leaves 110 pixels on either side of the middle, a gap of 220 between the arrows.
    Place(m_shipLeft, m_pos.x + m_size.x / 2 - m_shipLeft.GetWidth() - 110, y);
    Place(m_shipRight, m_pos.x + m_size.x / 2 + 110, y);
}

void CTavernParchment::Open() {
    CBuildingScreen::Open();
    m_replyText.clear();
    // The capacity is one past the last valid ship index and so stands for no ship chosen.
    m_chosenShip = g_FleetManager.shipCapacity;
    m_hireCount.SetLimits(0, 0);
    m_hireCount.SetValue(0);
    m_deliveryCount.SetLimits(0, 0);
    m_deliveryCount.SetValue(0);
    // One roll from 0 up to but not including 1 is kept for the visit, so the numbers derived from
    // it stay the same while the screen is open. The henchmen come out at 10 to 20; a roll of 0.5
    // gives 15.
    m_fraction = static_cast<float>(crt::rand()) / 32768.0f;
    m_henchmen = static_cast<int32_t>(m_fraction * 10.0f + 10.5f);
    // An index outside the town table leaves this null, and the visit then has no captain, no
    // rumour and no surplus offer.
    CTown* town = m_town < g_World.townCount ? &g_World.towns[m_town] : nullptr;
    m_captain = town ? town->FindCaptainFor(Local()) : 0xFFFF;
    const char* townName = town ? g_NameLists.townNameOf[m_town] : nullptr;
    m_townCaption = std::string("before ") + (townName ? townName : "");
    m_townButton.SetText(m_townCaption.c_str());
    for (int32_t& h : m_weaponHoldingsForOffer)
        h = 0;
    // Has to come before the loop below, which writes the fetched prices on the buttons. The
    // holdings passed along were just set to 0.
    LoadWeaponOffer();
    for (int32_t i = 0; i < 4; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "%i", m_dealerBuy[i]);
        m_buy[i].SetText(text);
        std::snprintf(text, sizeof text, "%i", m_dealerSell[i]);
        m_sell[i].SetText(text);
    }
    m_informer = TavernTalk{};
    if (town) town->ComposeTavernRumour(m_informer);
    m_boughtText.clear();
    // The order matters from here: the scroll setup uses this row height together with the
    // competitor count, rows per entry and left edge that BuildCompetitors works out.
    m_rowHeight = std::max(FontHeight(1), 12);
    BuildCompetitors();
    SetUpCompetitorScroll();
    m_selectedRow = m_hoverRow = -1;
    // Picks 0, 1 or 2 with about equal chance: a roll of 0.5 gives 1.5 and is cut to 1, while 0.9
    // gives 2.7 and is capped at 2.
    m_travellerVariant =
        static_cast<uint8_t>(std::min(static_cast<float>(crt::rand()) / 32768.0f * 3.0f, 2.0f));
    m_surplus.reset();
    if (town) {
        auto offer = std::make_unique<SurplusOffer>();
        // The offer is kept only when the town finds one, so a null m_surplus means there is
        // nothing to offer.
        if (town->FindSurplusGood(*offer)) m_surplus = std::move(offer);
    }
    m_greeting = static_cast<uint8_t>(std::min(static_cast<float>(crt::rand()) / 32768.0f * 3.0f, 2.0f));
    m_page = kNoPage;
    const int32_t x = m_pos.x, y = m_pos.y, w = m_size.x;
    m_informerOverlay.SetPosition(x + w / 2 + 65, y + 55 + 10, 100);
    m_captainOverlay.SetPosition(x + w / 2 + 61, y + 55 + 62, 100);
    // The sailors' spitting is the tavern's own sample.
    if (g_pSoundSystem && g_pSoundSystem->GetSoundListSize(kTavernSoundList) == 0)
        g_pSoundSystem->LoadSoundList("./scripts/sound.ini", kTavernSoundList);
}

void CTavernParchment::Close() {
    CBuildingScreen::Close();
    m_informerOverlay.Reset();
    m_captainOverlay.Reset();
    if (g_pInteriorAnimation) g_pInteriorAnimation->FreeFrames();
    m_competitors.clear();
    m_burglaryPrices.clear();
    m_competitorTexts.clear();
    m_ships.clear();
    m_surplus.reset();
    m_replyText.clear();
}

void CTavernParchment::Redraw() {
    RedrawRect(m_pos.x, m_pos.y, m_pos.x + m_size.x, m_pos.y + m_size.y);
}

void CTavernParchment::RedrawRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    g_ScreenList.InvalidateRect(RECT{left, top, right, bottom});
}

void CTavernParchment::HideAction() {
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_confirm, &m_shipLeft, &m_shipRight, &m_hanse,
                                                          &m_townButton, &m_nextPerson})
        d->SetVisible(false);
}

// Hides the controls of the action just carried out and stores the page directly, without going
// through ShowPage.
void CTavernParchment::ToResult(int32_t page) {
    Redraw();
    m_page = page;
    HideAction();
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_countDown, &m_countUp, &m_hireCount,
                                                          &m_deliveryUp, &m_deliveryDown, &m_deliveryCount})
        d->SetVisible(false);
    for (int32_t i = 0; i < 4; ++i) {
        m_buy[i].SetVisible(false);
        m_sell[i].SetVisible(false);
        m_quantity[i].SetVisible(false);
    }
    // A result page has no list: the burglar's competitors are gone with his page.
    m_competitorList.GetScrollbar().SetVisible(false);
    if (g_pSideMenu_Tavern) g_pSideMenu_Tavern->ReleaseButtons();
}

void CTavernParchment::Leave() {
    if (g_pSideMenu_Tavern) g_pSideMenu_Tavern->ReleaseButtonsAndRestartAnim();
    if (g_pAnimationPopup) g_pAnimationPopup->OpenCentered();
    ShowPage(kNoPage);
    Redraw();
}

std::vector<uint16_t> CTavernParchment::ListShips(uint32_t mode) const {
    std::vector<uint16_t> out;
    const uint16_t local = Local();
    if (local >= g_World.merchantCount || m_town >= g_World.townCount) return out;
    // The first element is the count and the ships follow it. The unique pointer frees the array
    // on every return.
    const std::unique_ptr<uint16_t[]> list =
        g_FleetManager.ListShipsOfMerchantInTown(static_cast<uint8_t>(local), m_town, mode, 0);
    if (!list) return out;
    for (uint16_t i = 0; i < list[0]; ++i)
        out.push_back(list[1 + i]);
    return out;
}

std::vector<uint16_t> CTavernParchment::ListShipsForCargo(int32_t amount) const {
    std::vector<uint16_t> out;
    const CMerchant* m = LocalMerchant();
    CFleetManager& fm = g_FleetManager;
    if (!m) return out;
    uint32_t steps = 0;
    // Follows the owner's chain of ships. The step counter ends the walk after shipCapacity ships
    // even if the links formed a loop.
    for (uint16_t s = m->firstShip; s < fm.shipCapacity && steps++ < fm.shipCapacity;
         s = fm.ships[s].nextOfOwner) {
        CShip& ship = fm.ships[s];
        if (ship.state >= 4 || ship.currentTown != m_town) continue;
        // A convoy index outside the table means the ship sails alone, and its own room decides.
        if (ship.convoy >= fm.convoyCapacity) {
            if (ship.RecalcLoad() >= amount) out.push_back(s);
            continue;
        }
        const CConvoy& convoy = fm.convoys[ship.convoy];
        // A convoy is judged once, at its leader, so its other members never appear in the list
        // themselves.
        if (convoy.leader != s) continue;
        int64_t room = 0;
        bool whole = false;
        uint32_t walk = 0;
        // The convoy counts as whole only if the walk reaches the end of the chain. A member of
        // another owner, or links that never end, leave the flag false and the convoy out.
        for (uint16_t c = convoy.firstShip; walk++ <= fm.shipCapacity; c = fm.ships[c].next) {
            if (c >= fm.shipCapacity) {
                whole = true;
                break;
            }
            if (fm.ships[c].owner != Local()) break;
            room += fm.ships[c].RecalcLoad();
        }
        // The room of the members is added up: with 300 and 200 free, an amount of 400 fits
        // although neither ship could take it alone.
        if (whole && room >= amount) out.push_back(s);
    }
    return out;
}

void CTavernParchment::BuildCompetitors() {
    m_competitors.clear();
    m_burglaryPrices.clear();
    m_competitorTexts.clear();
    // The list is a new array with its count in front, and this function has to delete it.
    uint16_t* list = m_town < g_World.townCount ? g_World.ListKontorOwnersInTown(m_town) : nullptr;
    if (list) {
        for (uint16_t i = 0; i < list[0]; ++i)
            if (list[1 + i] < g_World.merchantCount)
                m_competitors.push_back(static_cast<uint8_t>(list[1 + i]));
        delete[] list;
    }
    auto text = [](const char* t) { return std::string(t ? t : ""); };
    // Sorting has to be finished before prices and texts are appended, because the three vectors
    // share one index. Names compare byte by byte, family name first, and equal names keep their
    // order from the list.
    std::stable_sort(m_competitors.begin(), m_competitors.end(), [&](uint8_t a, uint8_t b) {
        const CMerchant& ma = g_World.merchants[a];
        const CMerchant& mb = g_World.merchants[b];
        const int c = std::strcmp(text(ma.familyNameText).c_str(), text(mb.familyNameText).c_str());
        if (c != 0) return c < 0;
        return std::strcmp(text(ma.firstNameText).c_str(), text(mb.firstNameText).c_str()) < 0;
    });
    // A text wider than the list between the frame's border and the scroll bar is written in
    // two lines, the person and then his name: every competitor then takes two rows.
    const int32_t room = m_size.x - 13 - kCompetitorBarRoom - kTextBorder;
    m_competitorRows = 1;
    for (uint8_t c : m_competitors) {
        const CMerchant& m = g_World.merchants[c];
        m_burglaryPrices.push_back(BurglaryPrice(m.companyValue));
        const char* home = m.homeTown < g_World.townCount ? g_NameLists.townNameOf[m.homeTown] : "";
        char person[128], name[160];
        std::snprintf(person, sizeof person, "%s %s %s", "The", m.GetRankAdjective(), m.GetCareerTitle());
        std::snprintf(name, sizeof name, "%s %s from %s.", text(m.firstNameText).c_str(),
                      text(m.familyNameText).c_str(), home ? home : "");
        const std::string whole = std::string(person) + " " + name;
        if (ScreenTextWidth(1, whole.c_str()) <= room) {
            m_competitorTexts.push_back({whole});
        } else {
            m_competitorTexts.push_back({person, name});
            // One text that is too wide doubles the rows for every competitor, because the scroll
            // bar works with a single entry height.
            m_competitorRows = 2;
        }
    }
    int32_t widest = 0;
    for (const std::vector<std::string>& lines : m_competitorTexts)
        for (const std::string& line : lines)
            widest = std::max(widest, ScreenTextWidth(1, line.c_str()));
    // Needs the final row count: more than six entries call for a bar with one row each, more than
    // three with two. At width 600, a widest text of 400 and a bar, the left edge is (600 - 430) /
    // 2 = 85, unless the border is larger.
    const int32_t scroll = static_cast<int32_t>(m_competitors.size()) > CompetitorsShown() ? 30 : 0;
    // Centred, but never over the frame's border.
    m_listLeft = std::max((m_size.x - (widest + scroll)) / 2, kTextBorder);
}

void CTavernParchment::SetUpCompetitorScroll() {
    const int32_t x = m_pos.x, top = m_pos.y + m_size.y / 2 + 60, row = std::max(m_rowHeight, 1);
    const int32_t entry = row * std::max(m_competitorRows, 1);
    CQ9Scrollbar& bar = m_competitorList.GetScrollbar();
    // The content height is counted in whole entries and one step moves one entry. With a row of
    // 16 and two rows each, five competitors need 160 pixels in a window of 96, which shows three.
    bar.Setup(RECT{x + m_listLeft, top, x + m_size.x - 13, top + kCompetitorListRows * row},
              static_cast<int32_t>(m_competitors.size()) * entry, entry, g_ScreenList.GetActiveScreen());
    bar.SetVisible(false);
    bar.SetPosition(0);
    m_competitorList.Reset();
}

int32_t CTavernParchment::InformationBottom() const {
    const int32_t top = m_pos.y + m_size.y / 2 - 30, row = std::max(m_rowHeight, 1);
    // Counts whole rows down to the confirm button's lower edge, so no line is cut in half, and at
    // least one. From 270 to 500 with rows of 16, 14 rows fit and the bottom is 494. The confirm
    // button must already be placed.
    const int32_t rows = std::max((m_confirm.GetY() + m_confirm.GetHeight() - top) / row, 1);
    return top + row * rows;
}

int32_t CTavernParchment::SetUpInformationScroll() {
    const int32_t top = m_pos.y + m_size.y / 2 - 30, row = std::max(m_rowHeight, 1);
    CTextBlock block;
    // The text is wrapped at the page's width just to learn its line count, which sets the scroll
    // range.
    block.SetText(("\\f1_" + m_boughtText).c_str(), m_size.x - 140);
    const int32_t lines = std::max(block.lineCount, 0);
    const int32_t bottom = InformationBottom();
    CQ9Scrollbar& bar = m_competitorList.GetScrollbar();
    // This takes over the bar of the competitor list. It ends one row above the confirm button so
    // as not to run into it, but is at least one row high.
    bar.Setup(RECT{m_pos.x + 70, top, m_pos.x + m_size.x - 45, std::max(top + row, m_confirm.GetY() - row)},
              lines * row, row, g_ScreenList.GetActiveScreen());
    bar.SetVisible(false);
    bar.SetPosition(0);
    m_competitorList.Reset();
    m_competitorList.SetRowCount(lines);
    // The bar appears only when the text has more lines than the area has rows: with 14 rows, 15
    // lines bring it up and 14 do not.
    bar.SetVisible(lines > (bottom - top) / row);
    return bottom;
}

void CTavernParchment::LoadWeaponOffer() {
    // With no valid town the amounts and prices keep their earlier values.
    if (m_town >= g_World.townCount) return;
    g_World.towns[m_town].GetWeaponsDealerOffer(m_weaponKind, m_dealerAmounts, m_dealerSell, m_dealerBuy,
                                                m_weaponHoldingsForOffer);
}
