/*
 * Runs the church screen, where the local merchant gives goods to the poor or money for the
 * church, all pages sharing one set of widgets. Load prepares the controls, OpenWidgets attaches
 * them hidden, and ShowPage decides which are visible. Update keeps the money box within the
 * merchant's cash and drives the pastor's film, while HandlePage reads the clicks and sends a
 * confirmed gift as a session command. DrawPage only paints what the handlers left behind, chiefly
 * m_page, m_gift, m_extensionState and m_thanks.
 */
#include "buildings/ChurchParchment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "2DLib/RynFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "app/AnimationPopup.h"
#include "app/InteriorAnimation.h"
#include "buildings/ScreenDrawing.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "commands/handlers/BuildingCommands.h"
#include "fleet/AutoRoute.h"
#include "fleet/Ship.h"
#include "gamescreen/TextBlockView.h"
#include "sidemenus/SideMenu_Church.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/TownConstructionSupport.h"
#include "world/World.h"

namespace {

constexpr int32_t kPastorPicture = 31062;
constexpr int32_t kPastorAltarPicture = 31063;

constexpr const char* kButtonFile = "./scripts/buttons.ini";
// Six digits, matching the maxLength that Load gives the money box; raising one means raising the
// other.
constexpr int32_t kMoneyMax = 999999;
constexpr int32_t kMoneyStep = 500;
constexpr int32_t kDonationMax = 99999;
constexpr int32_t kLineStep = 20;
// The row order is relied on in three places: this table, the names below and the order table in
// HandleFood. Moving a row means changing all three, or a gift is sent under the wrong good.
const uint32_t kRowGoods[kChurchFoodRows] = {GOOD_GRAIN, GOOD_MEAT, GOOD_FISH, GOOD_BEER, GOOD_WINE};
const char* const kRowNames[kChurchFoodRows] = {"grain", "meat", "fish", "beer", "wine"};

// Null when the session's index lies outside the merchant array or there is no array. Open and
// Update treat that as having no cash.
CMerchant* LocalMerchant() {
    const uint16_t m = g_Session.localMerchantIndex;
    return m < g_World.merchantCount && g_World.merchants ? &g_World.merchants[m] : nullptr;
}

// Stock is kept in fine units: 200 make a barrel and 2000 a load. A stock of 1000 is thus 5
// barrels of a barrel good, but not yet one load of any other.
int32_t UnitSize(uint32_t good) {
    return IsBarrelGood(good) ? 200 : 2000;
}

void Lines(int32_t dest, int32_t x, int32_t y, int32_t left, int32_t right,
           std::initializer_list<const char*> lines, bool centred = false) {
    ScreenLines(dest, 1, x, y, left, right, lines, kLineStep, centred);
}

} // namespace

CChurchParchment::CChurchParchment()
    : CBuildingScreen("Kircheparchment", kBuildingTextureOwner, false, true) {}

CChurchParchment::~CChurchParchment() {
    ReleaseControls();
}

// The cast to unsigned keeps the index inside the table even for a negative row: -1 becomes
// 4294967295, which leaves 0 when divided by 5.
uint32_t CChurchParchment::RowGood(int32_t row) {
    return kRowGoods[static_cast<uint32_t>(row) % kChurchFoodRows];
}

bool CChurchParchment::Load(const char* file, int32_t number) {
    CBuildingScreen::Load(file, number);
    m_confirm.Load(kButtonFile, 4);
    m_confirm.SetText("Deliver donation");
    // The first two colours are handed back as they were loaded; only the third is replaced.
    m_confirm.SetTextColors(m_confirm.GetTextColor(), m_confirm.GetHighlightColor(), 0xFF404040);
    auto step = [](CQuorlenButton& b, const char* caption) {
        b.Load(kButtonFile, 1);
        b.SetText(caption);
        b.SetType(kButtonPermanent);
    };
    step(m_minus, "-");
    step(m_plus, "+");
    for (int32_t i = 0; i < kChurchFoodRows; ++i) {
        step(m_more[i], ">");
        step(m_less[i], "<");
    }
    // Without a file the box is not loaded, but its digit filter and length limit are still set.
    // The filter keeps out a minus sign, so no negative gift can be typed.
    if (file) m_money.Load(file, 4);
    m_money.SetAllowedChars("0123456789");
    m_money.maxLength = 6;
    return true;
}

// Resets each control that Load filled, the text typed into the money box included, and leaves the
// base class's own controls to the last call. The destructor runs it too, so it has to work on
// controls that are already reset.
void CChurchParchment::ReleaseControls() {
    for (CQuorlenButton* b : {&m_confirm, &m_minus, &m_plus})
        b->Init();
    for (int32_t i = 0; i < kChurchFoodRows; ++i) {
        m_more[i].Init();
        m_less[i].Init();
    }
    m_money.Init();
    m_money.GetOwnEntry().Clear();
    m_pastorSpeaks = 0;
    CBuildingScreen::ReleaseControls();
}

// Depends on the loaded height of the first step button. With the parchment at y 0, 500 high, and
// buttons 24 high, row 2 lies at 300 + 2 * 24 = 348; with buttons 16 high the step stays 20 and it
// lies at 340. The buttons and the drawn text both use this method and so stay level.
int32_t CChurchParchment::RowY(int32_t row) const {
    // Each row holds its step buttons: rows stand apart by a line, or by the buttons' height
    // where those are taller, so no pair of buttons covers the next.
    return m_pos.y + m_size.y * 3 / 5 + row * std::max(kLineStep, m_less[0].GetHeight());
}

// Widgets start out hidden, since which of them belong on the parchment depends on the page;
// ShowPage reveals them.
void CChurchParchment::OpenWidgets() {
    CScreen* screen = g_ScreenList.GetActiveScreen();
    auto attach = [&](CDrawable& d) {
        // FindChild gives a negative result for a drawable the screen does not hold, so opening
        // again does not add a widget twice.
        if (screen && screen->FindChild(&d) < 0) screen->AddChild(&d);
        d.SetVisible(false);
    };
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_confirm, &m_minus, &m_plus, &m_money})
        attach(*d);
    m_confirm.SetPosition(m_pos.x + m_confirmPos.x, m_pos.y + m_confirmPos.y, 100);
    const int32_t middle = m_pos.x + m_size.x / 2;
    for (int32_t i = 0; i < kChurchFoodRows; ++i) {
        attach(m_less[i]);
        attach(m_more[i]);
        m_less[i].SetPosition(middle + 10, RowY(i) + 2, 100);
        // The button sits directly to the right of its partner. DrawPage measures the donation
        // column from this button's right edge, so moving it moves the column as well.
        m_more[i].SetPosition(middle + 10 + m_less[i].GetWidth(), RowY(i) + 2, 100);
    }
    const int32_t bx = m_pos.x + (m_size.x - m_money.GetWidth()) / 2, by = m_pos.y + m_size.y * 2 / 3;
    m_money.SetPosition(bx, by, 100);
    m_minus.SetPosition(bx - 2 - m_minus.GetWidth(), by, 100);
    // The wider gap on this side leaves room for the coin, which DrawPage paints 2 pixels to the
    // right of the box.
    m_plus.SetPosition(bx + m_money.GetWidth() + 21, by, 100);
}

void CChurchParchment::CloseWidgets() {
    if (g_pInteriorAnimation) g_pInteriorAnimation->FreeFrames();
    // The screen active now need not be the one that was active when the widgets were attached, so
    // they are taken off the main screen as well. RemoveChild is therefore also called for widgets
    // that a screen does not hold.
    for (CScreen* screen : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen}) {
        if (!screen) continue;
        for (CDrawable* d : std::initializer_list<CDrawable*>{&m_confirm, &m_minus, &m_plus, &m_money})
            screen->RemoveChild(d);
        for (int32_t i = 0; i < kChurchFoodRows; ++i) {
            screen->RemoveChild(&m_more[i]);
            screen->RemoveChild(&m_less[i]);
        }
    }
    // Focus and button state belong to the widgets, not to the screen they were on, and would
    // otherwise carry over to the next opening.
    m_money.KillFocus();
    m_confirm.SetState(kStateNormal);
}

// Adds up kontor and ships in fine units and divides once at the end, so remainders in different
// places count together: 150 units of a barrel good in the kontor and 50 in a ship make one
// barrel. Negative stocks count as zero. The sum is held in 64 bits and capped before it is
// narrowed.
int32_t CChurchParchment::AvailableOf(uint32_t merchant, uint32_t town, uint32_t good) {
    // The good indexes the stock and cargo arrays below, so an unknown one has to be turned away
    // first.
    if (good >= static_cast<uint32_t>(kGoodCount)) return 0;
    int64_t units = 0;
    if (const CKontor* k = g_World.GetOrCreateKontor(merchant, town, false))
        units += std::max(k->goods.stock[good], 0);
    // Ships on an active route are left out, so their cargo is not offered as a gift. A merchant
    // without a kontor here can still give from his other ships.
    construction::ForEachShipOfMerchantInTown(
        merchant, town,
        [&](CShip& s) {
            if (!(s.routeFlags & SHIPROUTE_ACTIVE)) units += std::max(s.cargo[good], 0);
        },
        true);
    return static_cast<int32_t>(std::min<int64_t>(units / UnitSize(good), kDonationMax));
}

// The gift's value is divided by a number that grows with the square root of the town's size times
// the satisfaction of its poor. With satisfaction 45 and population 4000, p is 10000 and the
// divisor 100 + 8, so a gift worth 5400 scores 50. The 8 also keeps the divisor above zero when p
// is 0.
int32_t CChurchParchment::Generosity(int32_t giftValue, int32_t poorSatisfaction, int32_t population) {
    const int64_t p = static_cast<int64_t>(poorSatisfaction) * population / 18;
    // Has to come before the root, which has no real value for a negative number.
    if (p < 0) return 0;
    const int64_t divisor = static_cast<int64_t>(std::sqrt(static_cast<double>(p))) + 8;
    return static_cast<int32_t>(giftValue / divisor);
}

// The top level's threshold rises with the church's level, counted up to 2, and with the league
// level. For church level 1 and league level 2 it is 2 * 3 * 5000 + 20000 * 2 = 70000. Below that
// the limits are fixed: 5001 gives 2, 5000 and 1000 give 1, 999 gives 0.
uint8_t CChurchParchment::ThanksLevel(uint32_t amount, uint32_t churchLevel, uint32_t leagueLevel) {
    const uint32_t e = std::min<uint32_t>(churchLevel, 2);
    if (amount >= leagueLevel * (e + 2) * 5000 + 20000 * (e + 1)) return 3;
    if (amount > 5000) return 2;
    return amount >= 1000 ? 1 : 0;
}

// Starts each visit afresh: no goods chosen, stocks counted anew and both remembered sums cleared.
void CChurchParchment::Open() {
    CBuildingScreen::Open();
    for (int32_t i = 0; i < kChurchFoodRows; ++i) {
        m_donation[i] = 0;
        m_available[i] = AvailableOf(g_Session.localMerchantIndex, m_town, RowGood(i));
    }
    const CMerchant* m = LocalMerchant();
    // With no merchant, or one in debt, the upper limit is 0. HandleMoney then keeps the plus and
    // confirm buttons disabled.
    m_money.SetLimits(0, std::min(m ? std::max(m->cash, 0) : 0, kMoneyMax));
    m_money.SetValue(0);
    m_remembered[0] = m_remembered[1] = 0;
    m_pastorSpeaks = 0;
}

void CChurchParchment::Redraw() {
    g_ScreenList.InvalidateRect(RECT{m_pos.x, m_pos.y, m_pos.x + m_size.x, m_pos.y + m_size.y});
}

void CChurchParchment::ShowFoodRows(bool show) {
    for (int32_t i = 0; i < kChurchFoodRows; ++i) {
        m_more[i].SetVisible(show);
        m_less[i].SetVisible(show);
    }
}

void CChurchParchment::ShowMoney(bool show) {
    m_money.SetVisible(show);
    m_minus.SetVisible(show);
    m_plus.SetVisible(show);
}

// Sets up the widgets for pages 0 to 3. The thanks pages 4 and 5 are entered by the handlers
// writing m_page directly, so those handlers hide the widgets themselves.
void CChurchParchment::ShowPage(int32_t page) {
    m_page = page;
    m_closeButton.SetVisible(true);
    // Read once per page change. The pastor's picture and his film kinds both depend on this
    // level, so they do not switch while a page is being shown.
    if (m_town < g_World.townCount)
        m_fundLevel = g_World.towns[m_town].church.GetPoorFundLevel(g_World.leagueLevel);
    switch (page) {
    case 0:
        m_confirm.SetVisible(false);
        m_confirm.Enable(false);
        ShowFoodRows(false);
        ShowMoney(false);
        break;
    case 1:
        // Whether the button is enabled here is left to HandleFood, which decides it from the
        // value of the chosen goods.
        m_confirm.SetVisible(true);
        ShowFoodRows(true);
        ShowMoney(false);
        break;
    case 2:
    case 3:
        m_confirm.SetVisible(true);
        m_confirm.Enable(true);
        ShowFoodRows(false);
        ShowMoney(true);
        // Pages 2 and 3 remember their sums separately, in slots 0 and 1, so switching between
        // them loses nothing. The limit is applied again because cash may have fallen since: 5000
        // remembered with 3200 left shows 3200.
        m_money.SetValue(std::min(m_remembered[page - 2], m_money.GetMax()));
        break;
    default:
        break;
    }
    // The idle film is selected unless the speaking one, one kind higher, is running; a pastor in
    // mid-speech is not cut off by a page change.
    if (CInteriorAnimation* film = g_pInteriorAnimation;
        film && page > 0 && film->GetCurrentKind() != IdleKind() + 1)
        film->Select(IdleKind(), *this);
    // Page 0 (the prayer) keeps the whole picture.
    if (g_pAnimationPopup && page > 0) {
        g_pAnimationPopup->SetPictureOnly(false);
        g_pAnimationPopup->Invalidate();
    }
    Redraw();
}

// Cash can change while the screen is open, so the limit follows it and a sum that is now too high
// is pulled down before the base class's update runs.
void CChurchParchment::Update() {
    const CMerchant* m = LocalMerchant();
    const int32_t cash = m && m->cash > 0 ? m->cash : 0;
    m_money.SetLimits(0, std::min(cash, kMoneyMax));
    if (m_money.GetValue() > m_money.GetMax()) m_money.SetValue(m_money.GetMax());
    CBuildingScreen::Update();
    RunPastorFilm();
    // A fund level of n shows n beggars.
    if (IsOpen() && g_pAnimationPopup && m_town < g_World.townCount) {
        // Asks the town directly instead of using m_fundLevel, so the beggars follow the fund
        // while a page stays open. Level 3 starts animations 0 to 2 and stops 3 and 4.
        const int32_t level = g_World.towns[m_town].church.GetPoorFundLevel(g_World.leagueLevel);
        for (int32_t k = 0; k < 5; ++k) {
            if (level > k)
                g_pAnimationPopup->StartAnim(k);
            else
                g_pAnimationPopup->StopAnim(k);
        }
    }
}

// Moves between the idle and speaking films. The handlers set m_pastorSpeaks after a gift of food
// or for the extension; the speaking film then runs to its last frame, the flag is cleared and the
// idle film returns.
void CChurchParchment::RunPastorFilm() {
    CInteriorAnimation* film = g_pInteriorAnimation;
    if (!film || !CInteriorAnimation::FilmsOn() || !IsOpen() || m_page <= 0) return;
    const int32_t idle = IdleKind(), speaking = idle + 1;
    const int32_t kind = film->GetCurrentKind();
    auto step = [film](int32_t k) {
        film->LoadFrames(k);
        film->Step(k, true, false);
    };
    if (m_pastorSpeaks) {
        if (kind == speaking) {
            // He speaks once through.
            if (film->GetCurrentFrame() + 1 >= film->GetFrameCount(speaking)) {
                // Nothing else is needed here: on the next call the current kind is still the
                // speaking one, so the code at the end selects the idle film.
                m_pastorSpeaks = 0;
                return;
            }
            film->LoadFrames(speaking);
            film->Step(speaking, false, false);
        } else if (kind != idle || film->GetCurrentFrame() == 0) {
            // The idle film is left only at its frame 0, so the picture does not jump out of the
            // middle of a movement. Until then it keeps stepping; a film of any other kind is
            // replaced at once.
            film->Select(speaking, *this);
        } else {
            step(idle);
        }
        return;
    }
    if (kind != idle)
        film->Select(idle, *this);
    else
        step(idle);
}

// Only pages 1 to 3 take input; the prayer and the two thanks pages fall through without effect.
void CChurchParchment::HandlePage() {
    if (m_page == 1) {
        HandleFood();
        return;
    }
    if (m_page == 2) {
        if (!HandleMoney()) return;
        const int32_t amount = m_money.GetValue();
        Redraw();
        g_Session.SendCommand(MakeChurchGiftCommand(false, g_Session.localMerchantIndex, m_town, amount));
        // Cleared once the gift is sent, so that coming back to this page does not offer the same
        // sum again.
        m_remembered[0] = 0;
        if (g_pSideMenu_Church) {
            g_pSideMenu_Church->ReleaseButtons();
            g_pSideMenu_Church->ResetToFirstPage();
        }
        ShowPage(0);
        return;
    }
    if (m_page == 3 && m_town < g_World.townCount) {
        const CTown& town = g_World.towns[m_town];
        // Worked out anew on each pass, since the extension can move on while the page is open.
        // The text depends on the state, hence the redraw when it changes.
        const int32_t state = town.church.GetExtensionState(town, g_World.leagueLevel);
        if (state != m_extensionState) Redraw();
        m_extensionState = state;
        // States 0 to 2 still collect money. From 3 on the box and the confirm button are hidden
        // and HandleMoney is not run.
        const bool open = state <= 2;
        ShowMoney(open);
        m_confirm.SetVisible(open);
        if (!open || !HandleMoney()) return;
        const int32_t amount = m_money.GetValue();
        g_Session.SendCommand(MakeChurchGiftCommand(true, g_Session.localMerchantIndex, m_town, amount));
        m_thanks = ThanksLevel(static_cast<uint32_t>(amount), town.church.level, g_GameSettings.difficulty);
        m_remembered[1] = 0;
        // ShowPage is bypassed, so the box and button are hidden by hand below. m_thanks has to be
        // set by now, because page 5 chooses its text by it.
        m_page = 5;
        m_pastorSpeaks = 1;
        ShowMoney(false);
        m_confirm.SetVisible(false);
        if (g_pSideMenu_Church) g_pSideMenu_Church->ReleaseButtons();
        Redraw();
    }
}

// The money box's rules; true when the confirm button was clicked with an amount.
bool CChurchParchment::HandleMoney() {
    // Brings a typed sum into range before the step buttons work from it.
    const int32_t amount = std::clamp(m_money.GetValue(), 0, m_money.GetMax());
    if (amount != m_money.GetValue()) m_money.SetValue(amount);
    m_minus.Enable(amount != 0);
    m_plus.Enable(amount < m_money.GetMax());
    // Steps stop at the limits instead of being refused: 300 less a step gives 0, and 1000 plus a
    // step with 1200 in cash gives 1200.
    if (m_minus.WasClicked()) m_money.SetValue(std::max(m_money.GetValue() - kMoneyStep, 0));
    if (m_plus.WasClicked()) m_money.SetValue(std::min(m_money.GetValue() + kMoneyStep, m_money.GetMax()));
    // Read again after the steps, so the remembered sum and the confirm button go by the same
    // amount the caller then takes from the box.
    const int32_t now = m_money.GetValue();
    m_remembered[m_page == 3 ? 1 : 0] = now;
    m_confirm.Enable(now >= 1);
    return m_confirm.IsVisible() && now >= 1 && m_confirm.WasClicked();
}

// One pass over the food page: recount the stocks, apply the clicks, value the chosen goods in
// this town, and send them if confirmed. It runs only while m_page is 1.
void CChurchParchment::HandleFood() {
    bool changed = false;
    int64_t gift = 0;
    for (int32_t i = 0; i < kChurchFoodRows; ++i) {
        // Goods can be sold and ships can leave while the page is open. A donation larger than
        // what is left is cut down to it.
        const int32_t available = AvailableOf(g_Session.localMerchantIndex, m_town, RowGood(i));
        if (available != m_available[i]) changed = true;
        m_available[i] = available;
        if (m_donation[i] > available) m_donation[i] = available;
        // The amount is checked here as well as by Enable, because the button's state dates from
        // the previous pass and the stock may have shrunk since.
        if (m_more[i].WasClicked() && m_donation[i] < available) {
            ++m_donation[i];
            changed = true;
        }
        if (m_less[i].WasClicked() && m_donation[i] > 0) {
            --m_donation[i];
            changed = true;
        }
        m_more[i].Enable(m_donation[i] < available);
        m_less[i].Enable(m_donation[i] > 0);
        if (m_donation[i] > 0 && m_town < g_World.townCount)
            gift += g_priceTable.GetSaleRevenue(RowGood(i), m_town, m_donation[i] * UnitSize(RowGood(i)));
    }
    // The rows are summed in 64 bits and capped, so a very large gift cannot turn negative.
    m_gift = static_cast<int32_t>(std::min<int64_t>(gift, INT32_MAX));
    if (changed) Redraw();
    m_confirm.Enable(m_gift != 0);
    if (!m_confirm.IsVisible() || m_gift == 0 || !m_confirm.WasClicked() || m_town >= g_World.townCount)
        return;
    const CTown& town = g_World.towns[m_town];
    // From here on m_gift holds the generosity score and no longer the goods' value. The command
    // and the text of page 4 both use the score, and page 4 does not run this method again to
    // overwrite it.
    m_gift = Generosity(m_gift, town.satisfaction[2], town.population);
    // The command carries the rows in the order grain, beer, fish, meat, wine, in whole units.
    const int32_t order[kChurchFoodRows] = {0, 3, 2, 1, 4};
    // Rows of 4 grain, 2 meat, 1 fish, 6 beer and 0 wine go out as 4, 6, 1, 2, 0.
    uint16_t amounts[kChurchFoodRows];
    for (int32_t i = 0; i < kChurchFoodRows; ++i)
        amounts[i] = static_cast<uint16_t>(std::clamp(m_donation[order[i]], 0, 0xFFFF));
    // The score travels as one byte, so 300 is sent as 255; m_gift itself stays uncapped for the
    // text.
    g_Session.SendCommand(MakeDonateFoodCommand(static_cast<uint8_t>(g_Session.localMerchantIndex), m_town,
                                                static_cast<uint8_t>(std::min(m_gift, 255)), amounts));
    m_page = 4;
    m_pastorSpeaks = 1;
    m_confirm.SetVisible(false);
    ShowFoodRows(false);
    // Safe to clear only now that the amounts have been copied into the command.
    for (int32_t& d : m_donation)
        d = 0;
    if (g_pSideMenu_Church) g_pSideMenu_Church->ReleaseButtons();
    Redraw();
}

void CChurchParchment::DrawPage(int32_t dest, int32_t x, int32_t y) {
    static const char* const kCaptions[6] = {nullptr,
                                             "Feeding the poor",
                                             "Donations for redecorating the church",
                                             "Extension of the church",
                                             "Feeding the poor",
                                             "Extension of the church"};
    // Keeps the page inside kCaptions. Page 0 draws nothing, so the picture stays free of text.
    if (m_page <= 0 || m_page > 5) return;
    // The pastor, centred below the caption, with his film in his picture.
    const int32_t pastor = m_fundLevel >= 5 ? kPastorAltarPicture : kPastorPicture;
    const int32_t px = x + (m_size.x - PictureWidth(pastor)) / 2;
    if (const CInteriorAnimation* film = g_pInteriorAnimation) {
        film->DrawPortrait(pastor, px, y + 55);
        film->DrawDecoration(*this);
    } else {
        ScreenPicture(pastor, 0, px, y + 55);
    }
    CTextBlockView::DrawCaption(kCaptions[m_page], *this);
    const int32_t left = x + 70, top = y + m_size.y / 2 - 30, middle = x + m_size.x / 2;
    char text[64];
    switch (m_page) {
    case 1: {
        Lines(dest, left, top, x, x + m_size.x,
              {"The beggars in our town are hungry and thirsty.", "Donate goods so that we can organise",
               "food for the poor people."});
        // The headings take the line directly above the first row, so they move with it.
        const int32_t head = RowY(0) - kLineStep;
        ScreenText(dest, 1, left, head, "Good");
        ScreenText(dest, 1, middle - 10, head, "Warehouse", kScreenInk, RYN_TEXT_RIGHT);
        ScreenText(dest, 1, m_more[0].GetX() + m_more[0].GetWidth() + 10, head, "Donation");
        for (int32_t i = 0; i < kChurchFoodRows; ++i) {
            const int32_t ry = RowY(i);
            const int32_t symbol = UnitSymbol(RowGood(i));
            ScreenText(dest, 1, left, ry, kRowNames[i]);
            // The warehouse column shows what would remain: with 12 available and 5 chosen it
            // reads 7, and the donation column 5.
            std::snprintf(text, sizeof text, "%i", m_available[i] - m_donation[i]);
            ScreenAmount(dest, 1, middle - 4 - PictureWidth(symbol), ry, text, symbol);
            std::snprintf(text, sizeof text, "%i", m_donation[i]);
            const int32_t dx = m_more[i].GetX() + m_more[i].GetWidth() + 50;
            ScreenAmount(dest, 1, dx, ry, text, symbol);
        }
        break;
    }
    case 2:
        Lines(dest, left, top, x, x + m_size.x,
              {"Our church needs new jewellery so that it will be",
               "more beautiful. How much gold would you like to donate?"});
        ScreenPicture(CoinSymbol(), 0, m_money.GetX() + m_money.GetWidth() + 2, m_money.GetY());
        break;
    case 3:
        switch (m_extensionState) {
        case 0:
            Lines(dest, left, top, x, x + m_size.x,
                  {"We are planning to extend our church, so that it will",
                   " be even larger and more beautiful.", "We need a lot more donations, so that the",
                   "extension can start.", "How much would you like to donate for the extension?"});
            break;
        case 1:
            Lines(dest, left, top, x, x + m_size.x,
                  {"We are planning to extend our church, so that it will",
                   " be even larger and more beautiful.", "We have already received a lot of donations.",
                   "How much would you like to donate for the extension?"});
            break;
        case 2:
            Lines(dest, left, top, x, x + m_size.x,
                  {"We are planning to extend our church, so that it will",
                   " be even larger and more beautiful.", "We have already got the largest part of",
                   "the required donations together.",
                   "How much would you like to donate for the extension?"});
            break;
        case 3:
            Lines(dest, left, top, x, x + m_size.x,
                  {"We have got the required sum and", "will begin the extension shortly."});
            break;
        case 4:
            Lines(dest, left, top, x, x + m_size.x,
                  {"We are not currently planning any further extensions."});
            break;
        default:
            Lines(dest, left, top, x, x + m_size.x,
                  {"We are not planning any further extension of our church."});
            break;
        }
        // The same limit as in HandlePage, so the coin appears only along with the money box.
        if (m_extensionState <= 2)
            ScreenPicture(CoinSymbol(), 0, m_money.GetX() + m_money.GetWidth() + 2, m_money.GetY());
        break;
    case 4:
        // Goes by the score from Generosity, not by gold: up to 9 is a modest gift, 10 to 49 a
        // generous one, 50 and above an extreme one.
        if (m_gift < 10)
            Lines(dest, left, top, x, x + m_size.x,
                  {"The beggars of this town will", "be grateful to you for your donations."});
        else if (m_gift < 50)
            Lines(dest, left, top, x, x + m_size.x,
                  {"The beggars of this town will", "thank you very much for the generous donation and",
                   "be able to enjoy your donation for a long time."});
        else
            Lines(dest, left, top, x, x + m_size.x,
                  {"An extremely generous donation!", "Beggars from everywhere will come to the town",
                   "in order to profit from your donation."});
        break;
    case 5:
        switch (m_thanks) {
        case 0:
            Lines(dest, middle, top, x, x + m_size.x, {"Thank you for your donation."}, true);
            break;
        case 1:
            Lines(dest, middle, top, x, x + m_size.x, {"Many thanks for your generous donation."}, true);
            break;
        case 2:
            Lines(dest, middle, top, x, x + m_size.x,
                  {"Many thanks for your extremely generous donation.",
                   "The citizen of this town are enthusiastic."},
                  true);
            break;
        // Level 3, the highest ThanksLevel gives.
        default:
            Lines(dest, middle, top, x, x + m_size.x,
                  {"Extremely generous! We can now start immediately", "with the extension of our church."},
                  true);
            break;
        }
        break;
    default:
        break;
    }
}
