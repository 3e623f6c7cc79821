/*
 * Runs a dialog with two pages: page 0 lists the merchants who have an office in the town, page 1
 * is a letter offering one of them gold, goods or a ship for gold. Open fills the list, TrackList
 * keeps hover and selection, and the send button first leads to ToOfferPage and on the letter to
 * SendOffer. OpenChoice gives the choice list pointers to m_choiceResult and m_chosenIndex; Update
 * polls them, and EvaluateChoice turns them into m_kind and the limits of the amount box.
 * SendOffer makes a session command of that state and closes the dialog, and RemoveControls takes
 * the controls off the screen and empties the lists.
 */
#include "buildings/RivalKontorDialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/RynFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "app/Application.h"
#include "buildings/ScreenDrawing.h"
#include "sidemenus/BuildingSideMenu.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "gamescreen/DialogParchment.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/TradeOffer.h"
#include "world/World.h"

namespace {

constexpr const char* kButtonFile = "./scripts/buttons.ini";
constexpr int32_t kListTop = 100;
constexpr int32_t kRowHeight16 = 16;
constexpr int32_t kListRows = 15;

// Treats null as an empty text. The cast to unsigned char is needed because tolower is undefined
// for negative values, which bytes above 127 become where char is signed.
std::string Lower(const char* s) {
    std::string out = s ? s : "";
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Answers null for an index out of range or when there is no merchant array, so callers test the
// result before using it.
CMerchant* MerchantAt(uint32_t m) {
    return m < g_World.merchantCount && g_World.merchants ? &g_World.merchants[m] : nullptr;
}

} // namespace

CRivalKontorDialog::~CRivalKontorDialog() {
    for (CQuorlenButton* b :
         {&m_send, &m_item, &m_offeredMinus, &m_offeredPlus, &m_requestedMinus, &m_requestedPlus})
        b->Init();
}

bool CRivalKontorDialog::Load(const char* file, int32_t number) {
    // The base loads first; if it fails, none of the controls below are loaded.
    if (!CInfoDialog::Load(file, number)) return false;
    m_send.Load(kButtonFile, 4);
    m_send.SetTextColors(0xFF404040u, m_send.GetHighlightColor(), m_send.GetDisabledColor());
    m_item.Load(kButtonFile, 4);
    for (CQuorlenButton* b : {&m_offeredMinus, &m_offeredPlus, &m_requestedMinus, &m_requestedPlus}) {
        b->Load(kButtonFile, 1);
        b->SetType(kButtonPermanent);
    }
    m_offeredMinus.SetText("-");
    m_requestedMinus.SetText("-");
    m_offeredPlus.SetText("+");
    m_requestedPlus.SetText("+");
    for (CNumericEditBox* box : {&m_offered, &m_requested}) {
        box->Load(file, 2);
        box->SetAllowedChars("0123456789");
        // Seven digits are just enough for kRequestedGoldMax, 1000000.
        box->maxLength = 7;
    }
    m_markerTexture = g_IniCache.GetInt("GegnerKontorparchment", "HausID", 0, file);
    m_list.GetScrollbar().Load("./scripts/parchment.ini", 1);
    m_choice.Load("./scripts/parchment.ini",
                  g_IniCache.GetInt("SIDEMENU_STATISTIK", "ParchmentID", 0, "./scripts/sidemenu.ini"));
    return true;
}

// Below ten traders the height grows with the list: 5 traders with tiles of 32 give 5 * 16 / 32 +
// 1 = 3, plus 6 makes 9. From ten on it stays at 14 and the list scrolls. The first test also
// keeps a tile size of 0 from being divided by.
int32_t CRivalKontorDialog::ListRows(int32_t traders, int32_t tileSize) {
    if (tileSize <= 0) return 7;
    const int32_t rows = traders * 16 / tileSize + 1;
    return traders < 10 ? rows + 6 : 14;
}

// Cuts off what does not fill a unit: 390 internal units of a barrel good are 1 barrel, and 1999
// of a load good are 0 loads. Negative amounts count as 0.
int32_t CRivalKontorDialog::WholeUnits(uint8_t good, int32_t units) {
    if (units <= 0) return 0;
    return IsBarrelGood(good) ? units / 200 : units / 2000;
}

void CRivalKontorDialog::SortTraders(std::vector<RivalTrader>& traders) {
    // The names are refreshed each time a key is built, so the order follows their current texts.
    // An unknown merchant gets two empty names and sorts to the front.
    auto key = [](const RivalTrader& t) {
        CMerchant* m = MerchantAt(t.merchant);
        if (!m) return std::pair<std::string, std::string>{};
        m->UpdateFirstName();
        m->UpdateFamilyName();
        return std::pair{Lower(m->familyNameText), Lower(m->firstNameText)};
    };
    std::stable_sort(traders.begin(), traders.end(),
                     [&](const RivalTrader& a, const RivalTrader& b) { return key(a) < key(b); });
}

void CRivalKontorDialog::Open() {
    if (IsVisible()) return;
    m_town = ShownTown();
    m_traders.clear();
    if (uint16_t* list = g_World.ListKontorOwnersInTown(m_town)) {
        // The array holds the count, then all merchants, then all building counts in the same
        // order: {2, 5, 9, 3, 1} means merchant 5 with 3 buildings and merchant 9 with 1.
        const uint16_t n = list[0];
        for (uint16_t i = 0; i < n; ++i)
            m_traders.push_back(RivalTrader{list[1 + i], list[1 + n + i]});
        // The array belongs to the caller, so it is freed here once its values are copied.
        delete[] list;
    }
    SortTraders(m_traders);
    // The frame height depends on the number of traders, so the list has to be filled before the
    // frame opens.
    const int32_t n = static_cast<int32_t>(m_traders.size());
    if (!OpenFrame(kInfoDialogColumns, ListRows(n, g_DialogStyle.tileSize))) return;
    CScreen* screen = g_ScreenList.GetActiveScreen();
    CDrawable* controls[] = {&m_send,           &m_item,          &m_offeredMinus, &m_offeredPlus,
                             &m_requestedMinus, &m_requestedPlus, &m_offered,      &m_requested};
    for (CDrawable* d : controls) {
        // Open can run again while a control is still on the screen; the search keeps it from
        // being added twice. All controls start hidden, and page 0 then shows only the send
        // button.
        if (screen && screen->FindChild(d) < 0) screen->AddChild(d);
        d->SetVisible(false);
    }
    m_send.SetText("Send offer");
    m_send.SetPosition(m_pos.x + m_size.x / 2 - m_send.GetWidth() / 2, m_pos.y + m_size.y - 80, 100);
    m_send.SetVisible(true);
    // Stays disabled until TrackList accepts a selected row.
    m_send.Enable(false);
    const int32_t row = std::max(FontHeight(1), 1);
    m_list.Reset();
    m_list.GetScrollbar().Setup(
        RECT{m_pos.x + 80, m_pos.y + kListTop, m_pos.x + m_size.x - 23, m_pos.y + kListTop + kListRows * row},
        n * row, row, screen);
    m_list.SetRowCount(n);
    m_list.GetScrollbar().SetVisible(n > 10);
    m_hover = m_selected = -1;
    m_page = 0;
    m_item.SetPosition(m_pos.x + 50, m_pos.y + 190, 100);
    m_item.SetText("Offer");
    m_offeredMinus.SetPosition(m_item.GetX() + m_item.GetWidth() + 55, m_pos.y + 190, 100);
    m_offered.SetPosition(m_offeredMinus.GetX() + m_offeredMinus.GetWidth() + 5, m_pos.y + 190, 100);
    m_offeredPlus.SetPosition(m_offered.GetX() + m_offered.GetWidth() + 30, m_pos.y + 190, 100);
    m_requestedMinus.SetPosition(m_pos.x + 50, m_pos.y + 250, 100);
    m_requested.SetPosition(m_requestedMinus.GetX() + m_requestedMinus.GetWidth() + 5, m_pos.y + 250, 100);
    m_requestedPlus.SetPosition(m_requested.GetX() + m_requested.GetWidth() + 25, m_pos.y + 250, 100);
    m_requested.SetLimits(0, kRequestedGoldMax);
    m_requested.SetValue(0);
    m_offered.SetValue(0);
    // Update evaluates a choice as soon as either the result or the kind says there is one. Both
    // are reset, so that an index left from an earlier letter is not applied to this one.
    m_choiceResult = 0;
    m_kind = RIVAL_OFFER_NONE;
    m_chosenShip = 0xFFFF;
}

void CRivalKontorDialog::TrackList(POINT pt, bool press) {
    const int32_t n = static_cast<int32_t>(m_traders.size());
    const int32_t x = m_pos.x, y = m_pos.y + kListTop;
    const int32_t bottom = n <= kListRows ? y + kListRows * n : y + 270;
    const bool inside = pt.x >= x + 80 && pt.x <= x + 350 && pt.y >= y && pt.y <= bottom;
    const int32_t before = m_hover, selected = m_selected;
    if (inside) {
        // With first row 2, a point 35 pixels below the list top gives 2 + 35 / 16 = 4. The result
        // can lie past the last trader, so it is checked against n before it is used as an index.
        m_hover = m_list.GetFirstRow() + (pt.y - y) / kRowHeight16;
        if (press && m_hover < n) {
            const CMerchant* m = MerchantAt(m_traders[static_cast<size_t>(m_hover)].merchant);
            // Only human players take offers.
            m_selected = m && m->aiKind == 0 ? m_hover : -1;
            // Pressing on a computer merchant clears an earlier selection and disables the button
            // again.
            m_send.Enable(m_selected >= 0);
        }
    } else {
        m_hover = -1;
        if (press) {
            m_selected = -1;
            m_send.Enable(false);
        }
    }
    // Mouse events arrive often, so a redraw is asked for only when hover or selection has
    // changed.
    if (before != m_hover || selected != m_selected) Redraw();
}

void CRivalKontorDialog::OnMouseEvent(POINT pt, int32_t event) {
    CInfoDialog::OnMouseEvent(pt, event);
    // Tested after the base call, so an event that hides the dialog there does not reach the list
    // as well.
    if (!IsVisible() || m_page != 0) return;
    TrackList(pt, event == kMouseLeftDown);
}

int64_t CRivalKontorDialog::HeldUnits(uint8_t good) const {
    if (good >= kGoodCount) return 0;
    const uint16_t local = g_Session.localMerchantIndex;
    // Summed in 64 bits, as the office and many ships together could exceed a 32-bit number.
    int64_t units = 0;
    // Without an office in the town the pointer is null and only the ships count.
    if (const CKontor* k = g_World.GetOrCreateKontor(local, m_town, false)) units += k->goods.stock[good];
    // The cargo of his ships lying here, but not of those on an automatic route.
    const CMerchant* m = MerchantAt(local);
    // Bounds the walk through the owner's ships, so that a ring in the links cannot keep it
    // running.
    uint32_t steps = 0;
    for (uint16_t i = m ? m->firstShip : SHIP_NONE;
         i < g_FleetManager.shipCapacity && steps++ < g_FleetManager.shipCapacity;
         i = g_FleetManager.ships[i].nextOfOwner) {
        const CShip& s = g_FleetManager.ships[i];
        if (s.currentTown == m_town && s.state < SHIP_TO_SHIPYARD && !(s.routeFlags & SHIPROUTE_ACTIVE))
            units += std::max(s.cargo[good], 0);
    }
    return units;
}

int32_t CRivalKontorDialog::WholeHeld(uint8_t good) const {
    // Capped before the cast: a larger sum could turn negative there, and WholeUnits would then
    // answer 0.
    return WholeUnits(good, static_cast<int32_t>(std::min<int64_t>(HeldUnits(good), INT32_MAX)));
}

std::vector<uint16_t> CRivalKontorDialog::OfferableShips() const {
    // The returned list starts with its count, so {2, 7, 12} yields ships 7 and 12. Without a list
    // the result stays empty.
    std::vector<uint16_t> ships;
    // His ships lying here outside convoys and automatic routes.
    if (auto list = g_FleetManager.ListShipsOfMerchantInTown(
            static_cast<uint8_t>(g_Session.localMerchantIndex), m_town, 7, 0))
        ships.assign(list.get() + 1, list.get() + 1 + list[0]);
    return ships;
}

void CRivalKontorDialog::OpenChoice() {
    const CMerchant* m = MerchantAt(g_Session.localMerchantIndex);
    m_choice.kind = CHOICE_OFFER;
    m_choice.entries.clear();
    m_choice.offerGoods.clear();
    m_goods.clear();
    // Gold takes one entry at the front, and only if the player has any; otherwise the goods start
    // at index 0.
    if (m && m->cash > 0) m_choice.entries.push_back(0);
    for (int32_t i = 0; i < 20; ++i) {
        const uint8_t good = GoodsDisplayOrder[i];
        const int32_t whole = WholeHeld(good);
        // A good with less than one whole barrel or load is not offered. m_goods and offerGoods
        // are filled in step, so a position means the same good in both.
        if (whole <= 0) continue;
        m_goods.push_back(good);
        m_choice.offerGoods.push_back(
            ChoiceOfferGood{good, whole, static_cast<uint8_t>(IsBarrelGood(good) ? UNIT_BARREL : UNIT_LOAD)});
    }
    m_ships = OfferableShips();
    m_choice.offerShips = m_ships;
    // The choice list holds at most 255 entries by their byte.
    m_goldEntries = static_cast<uint8_t>(m_choice.entries.size());
    // The ends split one index into three ranges. With gold, 3 goods and 2 ships they are 1, 4 and
    // 6: index 0 is gold, 1 to 3 are goods, 4 and 5 are ships.
    m_endOfGoods = static_cast<uint8_t>(std::min<size_t>(m_goldEntries + m_goods.size(), 255));
    m_endOfShips = static_cast<uint8_t>(std::min<size_t>(m_endOfGoods + m_ships.size(), 255));
    // Marked as open before the list opens, so that Update leaves the letter's controls disabled
    // until the result changes.
    m_choiceResult = CHOICE_RESULT_OPEN;
    m_choice.result = &m_choiceResult;
    m_choice.output = &m_chosenIndex;
    m_choice.Open();
    // Freezes the letter under the open list. Update enables these controls again once the result
    // is no longer CHOICE_RESULT_OPEN.
    for (CQuorlenButton* b :
         {&m_send, &m_offeredMinus, &m_offeredPlus, &m_requestedMinus, &m_requestedPlus, &m_item})
        b->Enable(false);
    m_offered.Enable(false);
    m_requested.Enable(false);
}

void CRivalKontorDialog::ToOfferPage() {
    if (m_selected < 0 || m_selected >= static_cast<int32_t>(m_traders.size())) return;
    // Names the base version, so an override of Close is not run by this call. The trader list is
    // still needed below for the addressee.
    CDialogBG::Close();
    ResizeFrame(10);
    const int32_t x = m_pos.x, y = m_pos.y;
    GetCloseButton().SetPosition(x + m_size.x - kInfoCloseOffset, y + m_size.y - kInfoCloseOffset, 100);
    m_send.SetText("Send offer");
    m_send.SetState(kStateNormal);
    m_send.SetPosition(x + m_size.x / 2 - m_send.GetWidth() / 2, y + m_size.y - 80, 100);
    m_page = 1;
    m_list.GetScrollbar().RemoveFromScreen();
    // Taken once, so the date on the letter stands still while game time goes on. SendOffer uses
    // the same tick as the key of the offer.
    m_date = g_World.tick;
    m_addressee = m_traders[static_cast<size_t>(m_selected)].merchant;
    m_item.SetPosition(x + 50, y + 130, 100);
    m_offeredMinus.SetPosition(m_item.GetX() + m_item.GetWidth() + 55, y + 130, 100);
    m_offered.SetPosition(m_offeredMinus.GetX() + m_offeredMinus.GetWidth() + 5, y + 130, 100);
    m_offeredPlus.SetPosition(m_offered.GetX() + m_offered.GetWidth() + 30, y + 130, 100);
    m_requestedMinus.SetPosition(x + 50, y + 190, 100);
    m_requested.SetPosition(m_requestedMinus.GetX() + m_requestedMinus.GetWidth() + 5, y + 190, 100);
    m_requestedPlus.SetPosition(m_requested.GetX() + m_requested.GetWidth() + 25, y + 190, 100);
    // The controls for the offered amount stay hidden until EvaluateChoice knows that something
    // countable was chosen.
    m_item.SetVisible(true);
    m_item.Enable(true);
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_requestedMinus, &m_requestedPlus, &m_requested})
        d->SetVisible(true);
    m_requestedPlus.Enable(false);
    Redraw();
}

void CRivalKontorDialog::SendOffer() {
    // Without a choice no command is sent, but the dialog still closes.
    if (m_choiceResult > 0 && m_kind != RIVAL_OFFER_NONE) {
        TradeOffer offer;
        offer.key = m_date;
        offer.price = m_requested.GetValue();
        offer.sender = static_cast<uint8_t>(g_Session.localMerchantIndex);
        offer.receiver = static_cast<uint8_t>(m_addressee);
        offer.town = m_town;
        if (m_kind == RIVAL_OFFER_GOLD) {
            offer.kind = OFFER_MONEY;
            offer.SetMoneyAmount(static_cast<uint32_t>(m_offered.GetValue()));
        } else if (m_kind == RIVAL_OFFER_GOOD) {
            offer.kind = OFFER_GOODS;
            offer.item = static_cast<uint16_t>(std::max(ChosenGood(), 0));
            // The count has 16 bits; without the clamp 70000 would wrap to 4464, with it 65535 is
            // sent.
            offer.count = static_cast<uint16_t>(std::clamp(m_offered.GetValue(), 0, 0xFFFF));
        } else {
            offer.kind = OFFER_SHIP;
            // A ship that has left the town or joined a route since goes as nothing.
            const std::vector<uint16_t> now = OfferableShips();
            const bool there = std::find(now.begin(), now.end(), m_chosenShip) != now.end();
            offer.item = there ? m_chosenShip : 0;
            offer.count = 0;
        }
        g_Session.SendCommand(MakeTradeOfferCommand(offer));
    }
    // Noted before Close, so that the message below does not depend on what closing resets.
    const bool good = m_kind == RIVAL_OFFER_GOOD;
    Close();
    // Goods offered without an office here can only come from ships in the harbour, since
    // HeldUnits counts nothing else. Hence the warning to leave the ship there.
    const bool noOffice = g_World.GetOrCreateKontor(g_Session.localMerchantIndex, m_town, false) == nullptr;
    if (good && noOffice && g_pDialogParchment) {
        ParchmentTextRequest request;
        request.text =
            "\\f1_\n\nLeave the ship in the harbour, as long as the offer was not accepted. Otherwise "
            "you could lose the goods, because you have no trading office in this town.";
        request.ratio = 0.4f;
        g_pDialogParchment->ShowText(request);
    }
}

int32_t CRivalKontorDialog::ChosenGood() const {
    const size_t entry = static_cast<size_t>(m_chosenIndex);
    // The first test also keeps the subtraction from wrapping below zero. With one gold entry,
    // index 0 gives -1 and index 2 gives m_goods[1].
    if (entry < m_goldEntries || entry - m_goldEntries >= m_goods.size()) return -1;
    return m_goods[entry - m_goldEntries];
}

// Runs on each update while a choice stands, so it handles clicks on the amount buttons too. It
// sets sendable only where an offer is possible; the caller must pass it in as false.
void CRivalKontorDialog::EvaluateChoice(bool& sendable) {
    const int32_t index = m_chosenIndex;
    m_kind = RIVAL_OFFER_NONE;
    m_chosenShip = 0xFFFF;
    // A ship is offered whole, so the amount box and its buttons show only for gold and goods.
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_offeredMinus, &m_offered, &m_offeredPlus})
        d->SetVisible(index < m_endOfGoods);
    if (index < m_endOfGoods) {
        int32_t most = 0;
        if (index < m_goldEntries) {
            m_item.SetText("Gold");
            const CMerchant* m = MerchantAt(g_Session.localMerchantIndex);
            most = m ? std::max(m->cash, 0) : 0;
            m_kind = RIVAL_OFFER_GOLD;
        } else {
            const uint8_t good = static_cast<uint8_t>(std::max(ChosenGood(), 0));
            m_item.SetText(GoodName(good));
            most = WholeHeld(good);
            m_kind = RIVAL_OFFER_GOOD;
        }
        // The limit is worked out anew each time, since cash, stock and cargo can change while the
        // letter is open. If 12 barrels were entered and 9 are left, the box drops to 9.
        m_offered.SetLimits(0, most);
        if (m_offered.GetValue() > most) m_offered.SetValue(most);
        if (m_offeredPlus.WasClicked()) m_offered.SetValue(std::min(m_offered.GetValue() + 1, most));
        if (m_offeredMinus.WasClicked()) m_offered.SetValue(std::max(m_offered.GetValue() - 1, 0));
        m_offeredMinus.Enable(m_offered.GetValue() != 0);
        m_offeredPlus.Enable(m_offered.GetValue() < most);
        // An amount of 0 is no offer, so the send button stays disabled.
        sendable = m_offered.GetValue() > 0;
        return;
    }
    const size_t ship = static_cast<size_t>(index - m_endOfGoods);
    // An index past the ships matches neither range and leaves the kind at RIVAL_OFFER_NONE with
    // nothing to send.
    if (index < m_endOfShips && ship < m_ships.size()) {
        const CShip* s = g_FleetManager.GetShip(m_ships[ship]);
        // The name is a fixed array that may be full without a closing zero, so its length is
        // bounded by its size.
        m_item.SetText(s ? std::string(s->name, strnlen(s->name, sizeof s->name)).c_str() : "");
        m_chosenShip = m_ships[ship];
        m_kind = RIVAL_OFFER_SHIP;
        sendable = true;
    }
}

void CRivalKontorDialog::Update() {
    CInfoDialog::Update();
    if (!IsVisible()) return;
    if (m_page == 0) {
        // Scrolling moves other rows under a resting mouse, so the hover row is found again,
        // without counting as a press.
        if (m_list.Update()) {
            Redraw();
            if (CScreen* screen = g_ScreenList.GetActiveScreen()) TrackList(screen->GetMousePos(), false);
        }
        if (m_send.WasClicked() && m_selected >= 0) ToOfferPage();
        return;
    }
    // Returns at once, because the code below works on the choice being replaced.
    if (m_item.WasClicked() && m_item.IsEnabled()) {
        OpenChoice();
        return;
    }
    if (m_send.WasClicked() && m_send.IsEnabled()) {
        SendOffer();
        return;
    }
    bool sendable = false;
    if (m_choiceResult != CHOICE_RESULT_OPEN) {
        for (CQuorlenButton* b :
             {&m_offeredMinus, &m_offeredPlus, &m_requestedMinus, &m_requestedPlus, &m_item})
            b->Enable(true);
        m_offered.Enable(true);
        m_requested.Enable(true);
        if (m_choiceResult > 0 || m_kind != RIVAL_OFFER_NONE) {
            // EvaluateChoice resets the kind on each call, so it is compared before and after to
            // redraw only on a real change.
            const uint16_t before = m_kind;
            EvaluateChoice(sendable);
            if (before != m_kind) Redraw();
        }
    }
    if (m_requestedPlus.WasClicked())
        m_requested.SetValue(std::min(m_requested.GetValue() + 1, kRequestedGoldMax));
    if (m_requestedMinus.WasClicked()) m_requested.SetValue(std::max(m_requested.GetValue() - 1, 0));
    // OpenChoice disables the item button, so its state tells whether the list is open. While it
    // is, the two buttons must not be enabled here.
    if (m_item.IsEnabled()) {
        m_requestedMinus.Enable(m_requested.GetValue() != 0);
        m_requestedPlus.Enable(m_requested.GetValue() < kRequestedGoldMax);
    }
    m_send.SetVisible(true);
    // sendable starts as false on each update, so the button is enabled only while a valid offer
    // stands and no choice list is open.
    m_send.Enable(sendable && m_item.IsEnabled());
}

void CRivalKontorDialog::DrawContent(int32_t dest) {
    const int32_t x = m_pos.x, y = m_pos.y;
    char text[256];
    if (m_page == 0) {
        DrawTitle(dest, "Traders in this town", 30);
        ScreenText(dest, 0, x + 80, y + 80, "Name");
        ScreenText(dest, 0, x + 330, y + 80, "Buildings");
        const int32_t pitch = std::max(FontHeight(1), 1);
        const int32_t listBottom = y + kListTop + kListRows * pitch;
        const int32_t first = std::max(m_list.GetFirstRow(), 0);
        // A partly scrolled list begins above its top edge: with a remainder of 5 the first row
        // starts 5 pixels higher, and the clipping in cell cuts off the rest.
        int32_t row = y + kListTop - m_list.GetRemainder();
        for (int32_t i = first; i < static_cast<int32_t>(m_traders.size()) && row < listBottom;
             ++i, row += pitch) {
            const RivalTrader& t = m_traders[static_cast<size_t>(i)];
            CMerchant* m = MerchantAt(t.merchant);
            // The loop step still advances the row, so an unknown merchant leaves a gap and the
            // rows below keep the places TrackList expects.
            if (!m) continue;
            if (m->aiKind == 0) ScreenPicture(m_markerTexture, 1, x + 20, row);
            if (m->homeTown == m_town) ScreenPicture(m_markerTexture, 0, x + 40, row);
            // Selection wins over hover when both fall on the same row.
            const uint32_t colour = i == m_selected ? 0xFF003C8Cu : i == m_hover ? 0xFF0020CCu : 0xFF000000u;
            m->UpdateFirstName();
            m->UpdateFamilyName();
            const char* first = m->firstNameText ? m->firstNameText : "";
            // A home town outside the table counts as stage 0 instead of being read past its end.
            const uint8_t stage = m->homeTown < MERCHANT_TOWNS ? m->careerStage[m->homeTown] : 0;
            // The first name is cut to its initial; without one the form with the full stop is
            // skipped, so no stray dot appears.
            if (*first)
                std::snprintf(text, sizeof text, "%s %c. %s", InfoCareerTitle(m->male ? 1 : 0, stage),
                              first[0], m->familyNameText ? m->familyNameText : "");
            else
                std::snprintf(text, sizeof text, "%s %s", InfoCareerTitle(m->male ? 1 : 0, stage),
                              m->familyNameText ? m->familyNameText : "");
            // Each cell keeps to its column and to the list.
            const auto cell = [&](int32_t left, int32_t right, const char* shown) {
                // The text colour is shared by all drawing, so the previous one is put back after
                // each cell.
                const CRynFont* f = GetFont(1);
                if (!f) return;
                const uint32_t previous = ryn_SetConstantColor(colour);
                f->DrawTextRect(dest, left, row, RynRect{left, y + kListTop, right, listBottom}, shown,
                                RYN_TEXT_LEFT);
                ryn_SetConstantColor(previous);
            };
            cell(x + 80, x + 330, text);
            std::snprintf(text, sizeof text, "%i", t.buildings);
            cell(x + 330, x + 380, text);
        }
        return;
    }
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const GameDate d = GetDateFromTick(m_date);
    const char* town =
        m_town < NAME_TOWN_SLOTS && g_NameLists.townNameOf[m_town] ? g_NameLists.townNameOf[m_town] : "";
    // Months count from 1: month 1 gives 12 % 12 = 0, \"Jan\", and month 12 gives 23 % 12 = 11,
    // \"Dec\". A month of 0 would still stay inside the table.
    std::snprintf(text, sizeof text, "%s, the %i. %s %i", town, d.day, kMonths[(d.month + 11) % 12], d.year);
    ScreenText(dest, 1, x + m_size.x - 30, y + 60, text, kScreenInk, RYN_TEXT_RIGHT);
    ScreenText(dest, 1, x + 30, y + 60, "To");
    if (CMerchant* m = MerchantAt(m_addressee)) {
        std::snprintf(text, sizeof text, "%s %s", m->firstNameText ? m->firstNameText : "",
                      m->familyNameText ? m->familyNameText : "");
        ScreenText(dest, 1, x + 30, y + 80, text);
    }
    ScreenText(dest, 1, x + 30, y + 100, "I would like to offer you the following:");
    ScreenText(dest, 1, x + 30, y + 160, "For which I expect from you:");
    ScreenPicture(CoinSymbol(), 0, m_requested.GetX() + m_requested.GetWidth() + 5, m_requested.GetY());
    if (m_kind == RIVAL_OFFER_GOLD)
        ScreenPicture(CoinSymbol(), 0, m_offered.GetX() + m_offered.GetWidth() + 5, m_offered.GetY());
    else if (m_kind == RIVAL_OFFER_GOOD && ChosenGood() >= 0)
        ScreenPicture(UnitSymbol(static_cast<uint8_t>(ChosenGood())), 0,
                      m_offered.GetX() + m_offered.GetWidth(), m_offered.GetY());
}

void CRivalKontorDialog::RemoveControls() {
    if (m_choice.IsListOpen()) m_choice.Close();
    // The choice list holds pointers into this dialog, so they are cleared once the letter is
    // gone.
    m_choice.result = nullptr;
    m_choice.output = nullptr;
    m_list.GetScrollbar().RemoveFromScreen();
    CDrawable* controls[] = {&m_send,           &m_item,          &m_offeredMinus, &m_offeredPlus,
                             &m_requestedMinus, &m_requestedPlus, &m_offered,      &m_requested};
    // The active screen may no longer be the one the controls were added to, so the main screen is
    // cleared as well.
    for (CScreen* screen : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen})
        if (screen)
            for (CDrawable* d : controls)
                screen->RemoveChild(d);
    m_offered.KillFocus();
    m_requested.KillFocus();
    m_send.SetState(kStateNormal);
    m_traders.clear();
    m_goods.clear();
    m_ships.clear();
    // Lets the dialog start again with the list of traders.
    m_page = 0;
}
