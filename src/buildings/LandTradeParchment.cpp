/*
 * Runs a two-page dialogue that loads goods from the local merchant's office onto carts and sends
 * them to the partner town's office. Page 0 moves whole sale units between m_available and
 * m_loaded, then derives m_equivalents and m_value from what is loaded. Page 1 turns those two
 * figures into the recommended protection and the cost, so page 0's handler must have run before
 * it. Despatch sends one command per loaded good, with any robbery losses already worked out.
 * ShowPage sets up a page, HandlePage runs its handler, and DrawPage shows the state the handlers
 * left behind.
 */
#include "buildings/LandTradeParchment.h"

#include <algorithm>
#include <cstdio>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "Rand.h"
#include "app/AnimationPopup.h"
#include "app/Application.h"
#include "buildings/ScreenDrawing.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "commands/handlers/TradeCommands.h"
#include "gamescreen/TextBlockView.h"
#include "sidemenus/SideMenu_LandTrade.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr const char* kButtonFile = "./scripts/buttons.ini";
// Runs parallel to kStepCaptions and is indexed by m_step. The last entry is the largest int32_t,
// so LoadableAmount and the unload step are then limited by stock, room or load alone.
constexpr int32_t kStepSizes[4] = {1, 5, 50, 0x7FFFFFFF};
constexpr const char* kStepCaptions[4] = {"1", "5", "50", "Max"};
// Price of one cart at protection level 0, 1 and 2.
constexpr int32_t kCartPrice[3] = {50, 200, 800};

// An index outside the world's towns or outside the name table, or an empty slot, gives an empty
// string, so the result can go straight to a %s.
const char* TownNameOf(uint32_t town) {
    if (town >= g_World.townCount || town >= NAME_TOWN_SLOTS) return "";
    const char* n = g_NameLists.townNameOf[town];
    return n ? n : "";
}

// For rows 0 to 19 the result is below kCartGoods and may index the button and amount arrays. A
// display entry beyond the cart goods falls back to the row's own number.
uint8_t GoodAtRow(int32_t k) {
    const uint8_t g = GoodsDisplayOrder[k];
    return g < kCartGoods ? g : static_cast<uint8_t>(k);
}

} // namespace

CLandTradeParchment::CLandTradeParchment() : CBuildingScreen("", 0, false, true) {}

CLandTradeParchment::~CLandTradeParchment() {
    ReleaseControls();
}

bool CLandTradeParchment::Load(const char* file, int32_t number) {
    CBuildingScreen::Load(file, number);
    m_minus.Load(kButtonFile, 1);
    m_minus.SetText("-");
    m_plus.Load(kButtonFile, 1);
    m_plus.SetText("+");
    m_action.Load(kButtonFile, 4);
    m_back.Load(kButtonFile, 4);
    m_back.SetText("Back");
    for (CQuorlenButton* b : {&m_minus, &m_plus})
        b->SetType(kButtonPermanent);
    for (int32_t g = 0; g < kCartGoods; ++g) {
        m_load[g].Load(kButtonFile, 1);
        m_load[g].SetText(">");
        m_load[g].SetType(kButtonPermanent);
        m_unload[g].Load(kButtonFile, 1);
        m_unload[g].SetText("<");
        m_unload[g].SetType(kButtonPermanent);
    }
    for (int32_t i = 0; i < 4; ++i) {
        m_steps[i].Load(kButtonFile, i == 3 ? 2 : 1);
        m_steps[i].SetType(kButtonCheck);
        // The button is handed the address of a member array's element, so the entry must stay in
        // place as long as the button uses it.
        m_steps[i].SetUserData(&m_stepEntries[i]);
        m_steps[i].SetText(kStepCaptions[i]);
        // The checked caption equals the plain one, so choosing a step does not change its text.
        m_steps[i].SetCheckText(kStepCaptions[i]);
    }
    return true;
}

void CLandTradeParchment::ReleaseControls() {
    for (CQuorlenButton* b : {&m_action, &m_back, &m_minus, &m_plus})
        b->Init();
    for (int32_t g = 0; g < kCartGoods; ++g) {
        m_load[g].Init();
        m_unload[g].Init();
    }
    for (int32_t i = 0; i < 4; ++i) {
        // The button is re-initialised before the entry whose address it was given is cleared.
        m_steps[i].Init();
        m_stepEntries[i].Clear();
    }
    CBuildingScreen::ReleaseControls();
}

// Carts are counted in full: 23 equivalents need (23 + 9) / 10 = 3 carts, which at level 1 cost 3
// * 200 = 600. A level outside 0 to 2 is clamped to the nearest price.
int32_t CLandTradeParchment::CartCost(int32_t equivalents, int32_t level) {
    return Carts(equivalents) * kCartPrice[std::clamp(level, 0, 2)];
}

// A value exactly on a limit takes the lower level. For 10 equivalents, up to 1000 gives 0, 1001
// to 4000 gives 1 and anything above gives 2. The products are formed in 64 bits, and a negative
// count is treated as zero.
int32_t CLandTradeParchment::Recommended(uint32_t value, int32_t equivalents) {
    const uint64_t e = static_cast<uint64_t>(std::max(equivalents, 0));
    if (value <= 100 * e) return 0;
    return value <= 400 * e ? 1 : 2;
}

std::array<int32_t, kCartGoods> CLandTradeParchment::Losses(uint32_t booty,
                                                            const std::array<int32_t, kCartGoods>& loaded) {
    std::array<int32_t, kCartGoods> loss{};
    // The goods by value, highest first; equal values keep the lower good first.
    std::array<uint32_t, kCartGoods> order{}, key{};
    for (uint32_t g = 0; g < kCartGoods; ++g) {
        order[g] = g;
        // Ranks by base price per unit of stock, not per barrel or load, so a good does not move
        // ahead merely because its sale unit is bigger. Rounding to whole numbers lets nearly
        // equal prices tie.
        key[g] = static_cast<uint32_t>(GetBasePrice(g) * 2000.0f + 0.5f);
    }
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return key[a] > key[b]; });
    uint64_t left = booty;
    for (uint32_t g : order) {
        if (loaded[g] <= 0) continue;
        // Value of one whole barrel or load, rounded. A good that rounds to zero is skipped, since
        // the next step divides by it.
        const uint64_t p = static_cast<uint64_t>(static_cast<float>(GetSaleUnit(g)) * GetBasePrice(g) + 0.5f);
        if (p == 0) continue;
        // Rounds up, so the last unit taken may overshoot the booty. With 1000 left and units
        // worth 300, four are taken if at least four are loaded; if only two are, 400 remains for
        // the next good.
        loss[g] =
            static_cast<int32_t>(std::min<uint64_t>((left + p - 1) / p, static_cast<uint64_t>(loaded[g])));
        const uint64_t taken = static_cast<uint64_t>(loss[g]) * p;
        // Stops before the subtraction, because left is unsigned and would wrap once the goods
        // taken are worth more than it.
        if (left <= taken) break;
        left -= taken;
    }
    return loss;
}

// The smallest of step, stock and room wins, and the result is never negative. With 95 equivalents
// loaded, the room of 5 admits five units of a 1-equivalent good but none of a 10-equivalent one,
// as 5 / 10 is 0.
int32_t CLandTradeParchment::LoadableAmount(uint32_t good, int32_t step, int32_t available, int32_t total) {
    int32_t n = std::min(step, available);
    const int32_t room = std::max(kConvoyEquivalents - total, 0);
    n = std::min(n, room / Equivalents(good));
    return std::max(n, 0);
}

// The range checks come first, so a partner of 255, meaning none, is rejected before any office is
// looked up.
bool CLandTradeParchment::BothOffices() const {
    const uint16_t local = g_Session.localMerchantIndex;
    return m_town < g_World.townCount && m_partner < g_World.townCount &&
           g_World.GetOrCreateKontor(local, m_town, false) &&
           g_World.GetOrCreateKontor(local, m_partner, false);
}

void CLandTradeParchment::Redraw() {
    g_ScreenList.InvalidateRect(RECT{m_pos.x, m_pos.y, m_pos.x + m_size.x, m_pos.y + m_size.y});
}

void CLandTradeParchment::SetClearHeight(int32_t height) {
    if (CAnimationPopup* p = g_pAnimationPopup) {
        // The clamp comes before the narrowing, as a negative height would otherwise turn into a
        // very large unsigned one.
        p->SetTextAreaTop(static_cast<uint16_t>(std::max(height, 0)));
        p->SetPictureOnly(false);
        p->Invalidate();
    }
}

void CLandTradeParchment::OpenWidgets() {
    CScreen* screen = g_ScreenList.GetActiveScreen();
    const int32_t x = m_pos.x, y = m_pos.y, w = m_size.x;
    auto add = [&](CQuorlenButton& b, int32_t bx, int32_t by) {
        // A button already on the screen is not added twice. Buttons start hidden, and the page
        // code decides which to show.
        if (screen && screen->FindChild(&b) < 0) screen->AddChild(&b);
        b.SetPosition(bx, by, 100);
        b.SetVisible(false);
    };
    add(m_action, x + (w - m_action.GetWidth()) / 2, y + 480);
    add(m_back, x + w / 2 - m_action.GetWidth() - 10, y + 480);
    add(m_minus, x + w / 2 - m_minus.GetWidth() - 20, y + 432);
    add(m_plus, x + w / 2 + 20, y + 432);
    const int32_t x0 = x + w / 2 + (w / 2 - 40) / 4;
    for (int32_t k = 0; k < kCartGoods; ++k) {
        const uint8_t g = GoodAtRow(k);
        add(m_load[g], x0, y + 68 + 19 * k);
        add(m_unload[g], x0 - m_load[0].GetWidth(), y + 68 + 19 * k);
    }
    const int32_t sw = m_steps[0].GetWidth();
    // Centres three narrow buttons and one wide one; the 3 is half of the three 2-pixel gaps
    // between them.
    const int32_t left = x + w / 2 - (3 * sw + m_steps[3].GetWidth()) / 2 - 3;
    for (int32_t i = 0; i < 4; ++i) {
        add(m_steps[i], left + i * (sw + 2), y + 480 - 24);
        m_steps[i].SetChecked(i == 0);
    }
    m_step = 0;
    // Opening starts with empty carts. The available amounts are filled in by the recount at the
    // end of HandleLoading.
    m_loaded.fill(0);
    m_available.fill(0);
    m_total = 0;
}

void CLandTradeParchment::CloseWidgets() {
    // The active screen may have changed since OpenWidgets added the buttons, so they are removed
    // from both it and the main screen.
    for (CScreen* screen : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen}) {
        if (!screen) continue;
        for (CQuorlenButton* b : {&m_action, &m_back, &m_minus, &m_plus})
            screen->RemoveChild(b);
        for (int32_t g = 0; g < kCartGoods; ++g) {
            screen->RemoveChild(&m_load[g]);
            screen->RemoveChild(&m_unload[g]);
        }
        for (CQuorlenButton& b : m_steps)
            screen->RemoveChild(&b);
    }
}

void CLandTradeParchment::Open() {
    CBuildingScreen::Open();
    uint32_t partner = 255;
    g_World.FindOverlandRouteState(m_town, partner);
    // The range is checked before narrowing, since a larger number cut to eight bits could pass
    // for a real town.
    m_partner = partner < g_World.townCount ? static_cast<uint8_t>(partner) : 255;
    m_idleDue = g_FrameClock.frameTime + 5000 + static_cast<uint32_t>(crt::rand() % 5000);
}

void CLandTradeParchment::Update() {
    CBuildingScreen::Update();
    // With the option off, the due time is left as it is, so an overdue animation starts on the
    // first update after it is turned on.
    if (!IsOpen() || !g_pAnimationPopup || g_GameSettings.options[kGameDetailsOption] == 0) return;
    const uint32_t now = g_FrameClock.frameTime;
    // The signed difference keeps the order right when the 32-bit clock wraps: now 5 and due
    // 0xFFFFFFF0 give 21, which counts as due.
    if (static_cast<int32_t>(now - m_idleDue) < 0) return;
    g_pAnimationPopup->StartAnim(0);
    g_pAnimationPopup->HoldAnim(0);
    m_idleDue = now + 8000 + static_cast<uint32_t>(crt::rand() % 5000);
}

void CLandTradeParchment::HideAll() {
    for (CQuorlenButton* b : {&m_action, &m_back, &m_minus, &m_plus})
        b->SetVisible(false);
    for (int32_t g = 0; g < kCartGoods; ++g) {
        m_load[g].SetVisible(false);
        m_unload[g].SetVisible(false);
    }
    for (CQuorlenButton& b : m_steps)
        b.SetVisible(false);
}

// Hides every page button first, so nothing of the previous page stays visible. The loaded amounts
// are kept, so going back from page 1 preserves the carts, while the protection level returns to
// low.
void CLandTradeParchment::ShowPage(int32_t page) {
    m_page = page;
    m_closeButton.SetVisible(true);
    HideAll();
    m_despatched = false;
    const int32_t x = m_pos.x, y = m_pos.y, w = m_size.x;
    if (page == 0) {
        m_level = 0;
        uint32_t partner = 255;
        g_World.FindOverlandRouteState(m_town, partner);
        m_partner = partner < g_World.townCount ? static_cast<uint8_t>(partner) : 255;
        // Without a partner there is nowhere to send to: the office text stands and nothing loads.
        m_officesOk = BothOffices();
        // 464 is the offset at which DrawPage puts the missing-office text; 288 and 448 likewise
        // match the texts of page 1 and of the despatch.
        SetClearHeight(m_officesOk ? 0 : 464);
        m_action.SetText("Continue");
        m_action.SetPosition(x + (w - m_action.GetWidth()) / 2, y + 480, 100);
        for (CQuorlenButton& b : m_steps)
            b.SetVisible(true);
    } else if (page == 1) {
        m_action.SetText("Despatch");
        m_action.SetPosition(x + w / 2 + 10, y + 480, 100);
        SetClearHeight(288);
    } else {
        SetClearHeight(m_size.y);
    }
    Redraw();
}

void CLandTradeParchment::HandlePage() {
    if (m_page == 0)
        HandleLoading();
    else if (m_page == 1)
        HandleProtection();
}

void CLandTradeParchment::HandleLoading() {
    // The second office may come into being while the page is open, so the check is repeated until
    // it succeeds.
    if (!m_officesOk && BothOffices()) {
        m_officesOk = true;
        SetClearHeight(m_load[0].GetY() - m_pos.y);
        Redraw();
    }
    m_action.SetVisible(m_officesOk);
    for (CQuorlenButton& b : m_steps)
        b.SetVisible(m_officesOk);
    for (int32_t g = 0; g < kCartGoods; ++g) {
        m_load[g].SetVisible(m_officesOk);
        m_unload[g].SetVisible(m_officesOk);
    }
    for (CQuorlenButton* b : {&m_back, &m_minus, &m_plus})
        b->SetVisible(false);
    // Makes the check buttons act as one group: a checked button other than the current step must
    // be the new choice, and the others are cleared.
    for (uint8_t i = 0; i < 4; ++i)
        if (m_steps[i].IsChecked() && i != m_step) {
            for (CQuorlenButton& b : m_steps)
                b.SetChecked(false);
            m_step = i;
            break;
        }
    // Checks the current step again, so clicking the active button cannot leave the group without
    // a choice.
    m_steps[m_step].SetChecked(true);
    const int32_t step = kStepSizes[m_step];
    const CKontor* office = m_town < g_World.townCount
                                ? g_World.GetOrCreateKontor(g_Session.localMerchantIndex, m_town, false)
                                : nullptr;
    for (int32_t g = 0; g < kCartGoods; ++g) {
        const size_t i = static_cast<size_t>(g);
        if (m_officesOk && m_load[g].WasClicked()) {
            const int32_t n = LoadableAmount(static_cast<uint32_t>(g), step, m_available[i], m_total);
            m_available[i] -= n;
            m_loaded[i] += n;
            // Counted at once, so a second good loaded in the same pass sees the reduced room.
            // Unloading leaves m_total alone until the recount below.
            m_total += n * Equivalents(static_cast<uint32_t>(g));
            Redraw();
        }
        if (m_officesOk && m_unload[g].WasClicked()) {
            const int32_t n = std::min(step, m_loaded[i]);
            m_available[i] += n;
            m_loaded[i] -= n;
            Redraw();
        }
    }
    m_equivalents = 0;
    m_value = 0;
    for (int32_t g = 0; g < kCartGoods; ++g) {
        const size_t i = static_cast<size_t>(g);
        const int32_t unit = GetSaleUnit(static_cast<uint32_t>(g));
        // Only whole sale units count: a stock of 1150 with a unit of 200 gives 5, and the
        // remaining 150 cannot be loaded. Without an office the amount is 0, which empties the
        // carts.
        const int32_t s = office ? office->goods.stock[g] / unit : 0;
        if (s != m_available[i] + m_loaded[i]) Redraw();
        // Keeps available plus loaded equal to the office's stock. If 8 are loaded and the stock
        // falls to 5, the load is cut to 5 and nothing stays available.
        if (m_loaded[i] > s) {
            m_loaded[i] = s;
            m_available[i] = 0;
        } else {
            m_available[i] = s - m_loaded[i];
        }
        m_load[g].Enable(m_available[i] != 0);
        m_unload[g].Enable(m_loaded[i] != 0);
        m_equivalents += m_loaded[i] * Equivalents(static_cast<uint32_t>(g));
        m_value += static_cast<uint32_t>(static_cast<float>(m_loaded[i]) * static_cast<float>(unit) *
                                             GetBasePrice(static_cast<uint32_t>(g)) +
                                         0.5f);
    }
    // The room left follows what is really on the carts, so a shrunken stock frees its room.
    m_total = m_equivalents;
    m_action.Enable(m_equivalents != 0);
    if (m_action.IsVisible() && m_action.WasClicked() && m_equivalents != 0) {
        ShowPage(1);
        // Run straight away so that the cost and recommended level are worked out before page 1 is
        // first drawn.
        HandleProtection();
    }
}

void CLandTradeParchment::HandleProtection() {
    if (!m_officesOk) {
        ShowPage(0);
        return;
    }
    for (int32_t g = 0; g < kCartGoods; ++g) {
        m_load[g].SetVisible(false);
        m_unload[g].SetVisible(false);
    }
    if (m_despatched) {
        for (CQuorlenButton* b : {&m_action, &m_back, &m_minus, &m_plus})
            b->SetVisible(false);
        return;
    }
    const CMerchant* m = g_World.GetMerchant(g_Session.localMerchantIndex);
    const int32_t cash = m ? m->cash : 0;
    for (CQuorlenButton* b : {&m_action, &m_back, &m_minus, &m_plus})
        b->SetVisible(true);
    m_recommended = Recommended(m_value, m_equivalents);
    m_minus.Enable(m_level != 0);
    m_plus.Enable(m_level < 2);
    // The buttons were enabled from the level before this click, so the level is tested again here
    // to stay within 0 to 2.
    if (m_minus.WasClicked() && m_level > 0) {
        --m_level;
        Redraw();
    }
    if (m_plus.WasClicked() && m_level < 2) {
        ++m_level;
        Redraw();
    }
    m_cost = CartCost(m_equivalents, m_level);
    // The button answers to this frame's cost, so a level just raised cannot overspend.
    m_action.Enable(cash >= m_cost && m_partner < g_World.townCount);
    if (m_action.WasClicked() && m_action.IsEnabled()) {
        // Needs the cost and recommendation computed above in this same pass, as the robbery is
        // reckoned from both.
        Despatch();
        m_despatched = true;
        if (g_pSideMenu_LandTrade) g_pSideMenu_LandTrade->ReleaseButtons();
        m_days = static_cast<uint8_t>(g_World.GetOverlandTravelFactor(m_town, m_partner));
        SetClearHeight(448);
        Redraw();
        return;
    }
    if (m_back.WasClicked()) {
        ShowPage(0);
        m_level = 0;
        return;
    }
    // The warning about too little cash depends on this amount, so a change has to repaint the
    // page.
    if (cash != m_cashSeen) {
        m_cashSeen = cash;
        Redraw();
    }
}

void CLandTradeParchment::Despatch(int32_t robbed) {
    bool rob = false;
    int32_t d = 0;
    if (m_level < m_recommended) {
        d = m_recommended - m_level;
        // Each missing level adds a quarter to the chance: one short is 1 in 4, two short is 2 in
        // 4. A forced robbery also needs the level to be below the recommended one.
        rob = robbed >= 0 ? robbed != 0 : (crt::rand() & 3) < d;
    }
    std::array<int32_t, kCartGoods> loss{};
    if (rob) {
        // The booty is the money saved on protection, times four, divided by the missing levels.
        // Three carts at low instead of high save 2400 - 150 = 2250, giving 4500; at a chance of
        // one half that averages out to the saving. d is at least 1 here, because rob is only set
        // when a level is missing.
        const uint32_t booty = static_cast<uint32_t>(CartCost(m_equivalents, m_recommended) - m_cost) * 4u /
                               static_cast<uint32_t>(d);
        loss = Losses(booty, m_loaded);
    }
    bool first = true, lead = false;
    for (int32_t g = 0; g < kCartGoods; ++g) {
        const size_t i = static_cast<size_t>(g);
        if (m_loaded[i] <= 0) continue;
        // At most one command carries the lead flag. In a robbery it goes to the first good with a
        // loss, which need not be the first good sent.
        const bool isLead = !lead && (rob ? loss[i] != 0 : true);
        lead = lead || isLead;
        // The whole cost travels with the first command and the others carry 0, so it is not
        // charged once per good. Full carts cost at most 10 * 800 = 8000, which fits the 16-bit
        // field.
        g_Session.SendCommand(MakeOverlandTripCommand(
            m_town, m_partner, static_cast<uint8_t>(g_Session.localMerchantIndex), isLead ? 1 : 0,
            static_cast<uint16_t>(m_loaded[i]), static_cast<uint16_t>(first ? m_cost : 0),
            static_cast<uint16_t>(loss[i]), static_cast<uint8_t>(g), static_cast<uint8_t>(m_level)));
        first = false;
    }
    // m_equivalents and m_cost are left standing, because the despatch message still works out its
    // number of carts from m_equivalents.
    m_loaded.fill(0);
    m_total = 0;
}

void CLandTradeParchment::DrawPage(int32_t /*dest*/, int32_t x, int32_t y) {
    if (m_page != 0 && m_page != 1) return;
    const int32_t w = m_size.x;
    char text[400];
    std::snprintf(text, sizeof text, "Land trade with %s", TownNameOf(m_partner));
    CTextBlockView::DrawCaption(text, *this);
    if (m_page == 0) {
        if (!m_officesOk) {
            std::snprintf(text, sizeof text,
                          "\\f1_You must have a trading office in this town and in %s to be able to send an "
                          "overland convoy there.",
                          TownNameOf(m_partner));
            ScreenBlock(text, x + 40, y + 464, w - 80);
            return;
        }
        const int32_t x0 = x + 40, q = w / 4 - 20;
        ScreenText(0, 1, x0 + q + q / 2, y + 50, "Trading Office", kScreenInk, RYN_TEXT_CENTRE);
        // Laid out to the right half: a text block of no width draws nothing.
        ScreenBlock("\\r\\f1_Carts (max. 100\\B)", x + w - 20, y + 50, w / 2 - 20);
        for (int32_t k = 0; k < kCartGoods; ++k) {
            const uint8_t g = GoodAtRow(k);
            // Takes the height from the row's button, so text and button stay aligned if the
            // layout in OpenWidgets changes.
            const int32_t ry = m_load[g].GetY();
            ScreenText(0, 1, x0, ry, GoodName(g));
            std::snprintf(text, sizeof text, "%d", m_available[g]);
            ScreenAmount(0, 1, x0 + 2 * q - 12, ry, text, UnitSymbol(g));
            std::snprintf(text, sizeof text, "%d", m_loaded[g]);
            ScreenAmount(0, 1, x0 + 4 * q - 12, ry, text, UnitSymbol(g));
        }
        return;
    }
    const int32_t carts = Carts(m_equivalents);
    if (m_despatched) {
        std::snprintf(
            text, sizeof text,
            "\\f1_The goods convoy consisting of %d carts has just set out on its journey to %s. The "
            "journey is predicted to take around %d days.",
            carts, TownNameOf(m_partner), m_days);
        ScreenBlock(text, x + 40, y + 448, w - 80);
        return;
    }
    std::snprintf(
        text, sizeof text,
        "\\f1_Transporting goods from %s to %s will require %d carts. The transport costs will amount "
        "to %d\\C.",
        TownNameOf(m_town), TownNameOf(m_partner), carts, m_cost);
    ScreenBlock(text, x + 40, y + 288, w - 80);
    const CMerchant* m = g_World.GetMerchant(g_Session.localMerchantIndex);
    if (m && m->cash < m_cost)
        ScreenBlock("\\f1_You do not currently have enough cash to fund this convoy.", x + 40, y + 324,
                    w - 80, 0xFFFF0000u);
    static const char* const kAdvice[3] = {
        "\\f1_A convoy of this value should at the very least be accorded with a low level of protection.",
        "\\f1_A convoy of this value should at the very least be accorded with a medium level of protection.",
        "\\f1_A convoy of this value should at the very least be accorded with a high level of protection."};
    ScreenBlock(kAdvice[std::clamp(m_recommended, 0, 2)], x + 40, y + 360, w - 80);
    ScreenBlock("\\f1_What level of protection should be given to your convoy?", x + 40, y + 396, w - 80);
    static const char* const kLevels[3] = {"\\c\\f1_low", "\\c\\f1_medium", "\\c\\f1_high"};
    // Drawn at the height of the minus and plus buttons, across the full width, so the level's
    // name appears between them.
    ScreenBlock(kLevels[std::clamp(m_level, 0, 2)], x, y + 432, w);
}
