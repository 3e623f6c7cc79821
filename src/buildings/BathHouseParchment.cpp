/*
 * Runs the bath house window: one page for the bath itself, and a talk in which one of four
 * councillors can be offered money. ShowPage picks the page, HandlePage works the offer controls
 * each frame and DrawPage paints the matching text; they share m_page, m_councillor and m_answer.
 * m_page is 0 for the bath, 1 for the talk and 2 for the answer, which only HandlePage sets.
 * Visits and bribes reach the game as session commands. Page 0 merely marks a visit as pending,
 * and it is stamped once the player turns to a councillor or closes the window.
 */
#include "buildings/BathHouseParchment.h"

#include <algorithm>
#include <cstdio>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "app/AnimationPopup.h"
#include "app/SoundSystem.h"
#include "buildings/ScreenDrawing.h"
#include "commands/Session.h"
#include "commands/handlers/OfficeCommands.h"
#include "gamescreen/TextBlockView.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr const char* kButtonFile = "./scripts/buttons.ini";
// The largest number six digits can hold, matching the box's maxLength. HandlePage applies it on
// top of the cash limit, so 2500000 in cash still allows an offer of 999999 at most.
constexpr int32_t kMaxBribe = 999999;

// Null when the local index lies outside the merchant table or there is no table; callers then
// send no visit command and count the cash as 0.
CMerchant* LocalMerchant() {
    const uint16_t m = g_Session.localMerchantIndex;
    return m < g_World.merchantCount && g_World.merchants ? &g_World.merchants[m] : nullptr;
}

} // namespace

CBathHouseParchment::CBathHouseParchment() : CBuildingScreen("Badparchment", 0, false, true) {
    // Every game starts with a bath long ago in the future: the first visit reads as overdue.
    m_lastBath = static_cast<int32_t>(g_World.tick + 2560);
    m_visitTick = 0;
    // The merchant record needs the same future stamp, because Open replaces m_lastBath with the
    // record's value.
    if (LocalMerchant())
        g_Session.SendCommand(MakeBathHouseVisitCommand(g_Session.localMerchantIndex, g_World.tick + 2560));
}

CBathHouseParchment::~CBathHouseParchment() {
    // This must happen here and not be left to the base: while this destructor runs, the virtual
    // Close still reaches this class, so a window that is open also takes down its own widgets.
    ReleaseControls();
}

// Answers true whatever the base reports. Without a file the three buttons still load, but the
// bribe box gets no layout.
bool CBathHouseParchment::Load(const char* file, int32_t number) {
    CBuildingScreen::Load(file, number);
    m_confirm.Load(kButtonFile, 4);
    m_confirm.SetText("Bribe");
    m_confirm.SetTextColors(m_confirm.GetTextColor(), m_confirm.GetHighlightColor(), 0xFF404040);
    m_minus.Load(kButtonFile, 1);
    m_minus.SetText("-");
    m_plus.Load(kButtonFile, 1);
    m_plus.SetText("+");
    m_minus.SetType(kButtonPermanent);
    m_plus.SetType(kButtonPermanent);
    if (file) m_bribe.Load(file, 4);
    m_bribe.SetAllowedChars("0123456789");
    m_bribe.maxLength = 6;
    // The list is loaded only while it is empty, so a repeated Load does not load the samples
    // again.
    if (g_pSoundSystem && g_pSoundSystem->GetSoundListSize(kBathSoundList) == 0)
        g_pSoundSystem->LoadSoundList("./scripts/sound.ini", kBathSoundList);
    return true;
}

void CBathHouseParchment::ReleaseControls() {
    for (CQuorlenButton* b : {&m_confirm, &m_minus, &m_plus})
        b->Init();
    m_bribe.Init();
    m_bribe.GetOwnEntry().Clear();
    CBuildingScreen::ReleaseControls();
}

void CBathHouseParchment::OpenWidgets() {
    CScreen* screen = g_ScreenList.GetActiveScreen();
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_confirm, &m_bribe, &m_minus, &m_plus}) {
        if (screen && screen->FindChild(d) < 0) screen->AddChild(d);
        d->SetVisible(false);
    }
    m_confirm.SetPosition(m_pos.x + m_confirmPos.x, m_pos.y + m_confirmPos.y, 100);
    // The box is centred across the window, two thirds of the way down: 340 pixels below the top
    // of a 510 pixel window. The base has already set m_pos when it calls this.
    const int32_t bx = m_pos.x + (m_size.x - m_bribe.GetWidth()) / 2, by = m_pos.y + 2 * m_size.y / 3;
    m_bribe.SetPosition(bx, by, 100);
    m_minus.SetPosition(bx - 2 - m_minus.GetWidth(), by, 100);
    // The gap of 21 pixels leaves room for the coin symbol, which DrawPage paints 2 pixels to the
    // right of the box.
    m_plus.SetPosition(bx + m_bribe.GetWidth() + 21, by, 100);
}

void CBathHouseParchment::CloseWidgets() {
    // The active screen at closing need not be the one the widgets were added to, so the main
    // screen is searched as well.
    for (CScreen* screen : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen})
        if (screen)
            for (CDrawable* d : std::initializer_list<CDrawable*>{&m_confirm, &m_bribe, &m_minus, &m_plus})
                screen->RemoveChild(d);
    m_bribe.KillFocus();
    m_confirm.SetState(kStateNormal);
}

void CBathHouseParchment::Open() {
    CBuildingScreen::Open();
    const uint32_t tick = g_World.tick;
    // Councillors who refused stay offended until more than 256 ticks lie between two openings.
    // Each opening restarts the count: visits at ticks 1000, 1200 and 1400 keep the refusals, and
    // one at 1700 clears them.
    if (tick - static_cast<uint32_t>(m_visitTick) > 256u)
        for (uint8_t& t : m_talked)
            t = 0;
    const CMerchant* m = LocalMerchant();
    m_lastBath = m ? m->bathHouseValue : 0;
    m_visitTick = static_cast<int32_t>(tick);
    m_bribe.SetLimits(0, m ? std::max(m->cash, 0) : 0);
    m_bribe.SetValue(std::min(m_bribe.GetValue(), m_bribe.GetMax()));
    m_visitPending = 0;
    m_coinShown = 0;
}

// Stamps a pending visit once. It waits until the bath page is left because that page's text is
// worked out from m_lastBath on every draw; stamping at once would make it speak of the bath just
// begun.
void CBathHouseParchment::StampVisit() {
    if (!m_visitPending) return;
    m_visitPending = 0;
    if (LocalMerchant())
        g_Session.SendCommand(MakeBathHouseVisitCommand(g_Session.localMerchantIndex, g_World.tick));
    m_lastBath = static_cast<int32_t>(g_World.tick);
}

void CBathHouseParchment::Close() {
    const bool wasOpen = IsOpen();
    m_bribe.KillFocus();
    // Covers a player who leaves straight from the bath page. m_lastBath can stay as it is, since
    // Open reads it afresh from the record.
    if (wasOpen && m_visitPending) {
        m_visitPending = 0;
        if (LocalMerchant())
            g_Session.SendCommand(MakeBathHouseVisitCommand(g_Session.localMerchantIndex, g_World.tick));
    }
    CBuildingScreen::Close();
}

void CBathHouseParchment::ShowPage(int32_t page) {
    // Every positive page is a talk; its number only selects the councillor below, so page 3 means
    // councillor 2. Negative pages pass through unchanged.
    m_page = page > 0 ? 1 : page;
    m_closeButton.SetVisible(true);
    // The controls start hidden, and the next HandlePage shows them if this councillor can still
    // be bribed.
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_bribe, &m_minus, &m_plus, &m_confirm})
        d->SetVisible(false);
    m_onAnswer = 0;
    m_coinShown = 0;
    uint16_t strip = 0;
    if (page == 0) {
        if (g_pSoundSystem) g_pSoundSystem->PlaySample(kBathSoundList, false, false, -1, 64, false, false);
        m_visitPending = 1;
        strip = static_cast<uint16_t>(m_size.y / 2 - 50);
    } else if (page > 0) {
        strip = 200;
        m_councillor = static_cast<uint8_t>((page - 1) & 3);
        StampVisit();
        m_bribe.SetValue(0);
    }
    if (g_pAnimationPopup && page >= 0) {
        g_pAnimationPopup->SetTextAreaTop(strip);
        g_pAnimationPopup->SetPictureOnly(false);
        g_pAnimationPopup->Invalidate();
    }
    Redraw();
}

void CBathHouseParchment::Redraw() {
    g_ScreenList.InvalidateRect(RECT{m_pos.x, m_pos.y, m_pos.x + m_size.x, m_pos.y + m_size.y});
}

uint8_t CBathHouseParchment::BribeAnswer(uint32_t asking, int32_t offer) {
    // Negative offers are turned away before the cast, which would make them huge. Refusing low
    // offers first also keeps the product below within 32 bits, as the asking price is then no
    // larger than a positive int32_t.
    if (offer < 0 || asking > static_cast<uint32_t>(offer)) return 2;
    // For an asking price of 1000, an offer of 999 is refused, 1000 to 1499 is taken and 1500 is
    // taken gladly. Fractions are dropped, so a price of 1001 has its upper mark at 1501.
    const uint32_t glad = static_cast<uint32_t>(static_cast<double>(asking) * 1.5);
    return static_cast<uint32_t>(offer) >= glad ? 1 : 0;
}

const char* CBathHouseParchment::BathText(uint32_t tick, int32_t lastBath) {
    // The elapsed time is rounded down to steps of 256 ticks: 1535 becomes 1280 and counts as too
    // soon, while 5500 becomes 5376 and is not yet overdue. A stamp ahead of the tick wraps round
    // to a huge value and so reads as overdue.
    const uint32_t d = (tick - static_cast<uint32_t>(lastBath)) & ~0xFFu;
    if (d < 1536) return "\\f1_You are not really dry from your last bath.";
    if (d > 5376) return "\\f1_A bath at last! After more than 3 weeks.";
    return "\\f1_Such a bath always makes one feel good.";
}

void CBathHouseParchment::Update() {
    const CMerchant* m = LocalMerchant();
    const int32_t cash = m ? std::max(m->cash, 0) : 0;
    // The limit follows the cash every frame, with debt counting as 0. This comes before the
    // base's Update because that calls HandlePage, which lowers the limit further to kMaxBribe.
    m_bribe.SetLimits(0, cash);
    if (m_bribe.GetValue() > cash) m_bribe.SetValue(cash);
    CBuildingScreen::Update();
}

void CBathHouseParchment::HandlePage() {
    if (m_page != 1 || m_town >= g_World.townCount) return;
    CTown& town = g_World.towns[m_town];
    const uint16_t local = g_Session.localMerchantIndex;
    m_bribe.SetLimits(0, std::min(m_bribe.GetMax(), kMaxBribe));
    const int32_t v = std::clamp(m_bribe.GetValue(), 0, m_bribe.GetMax());
    if (v != m_bribe.GetValue()) m_bribe.SetValue(v);
    m_confirm.Enable(v > 0);
    m_minus.Enable(v != 0);
    m_plus.Enable(v < m_bribe.GetMax());
    if (m_confirm.IsVisible() && m_confirm.WasClicked()) {
        Redraw();
        const uint32_t asking = town.GetCouncillorVotePrice(local, m_councillor);
        // The answer is settled here from the current asking price, and the command only reports
        // the outcome. A refusal is also noted in m_talked, which hides the controls on later
        // talks.
        m_answer = BribeAnswer(asking, v);
        if (m_answer == 2) {
            g_Session.SendCommand(MakeRefuseBribeCommand(m_councillor, local, m_town));
            m_talked[m_councillor] = 1;
        } else {
            g_Session.SendCommand(MakeAcceptBribeCommand(m_councillor, local, v, m_town));
        }
        // Set directly because ShowPage would turn 2 back into 1 and clear the offer. The rest of
        // this call must still run: m_onAnswer makes it hide the controls, and from the next frame
        // on the page check above returns early.
        m_page = 2;
        m_onAnswer = 1;
    }
    if (m_minus.WasClicked()) m_bribe.SetValue(std::max(m_bribe.GetValue() - 1000, 0));
    // Steps stop at the limits: with 2300 in cash, a click at 2000 leads to 2300.
    if (m_plus.WasClicked()) m_bribe.SetValue(std::min(m_bribe.GetValue() + 1000, m_bribe.GetMax()));
    // A vote bought by a competitor does not hide the controls; only the player's own purchase, a
    // refusal or an answer just given does.
    const bool show = town.boughtVotes[m_councillor] != local && !m_talked[m_councillor] && !m_onAnswer;
    // The coin is painted by DrawPage and is no widget, so the window has to be redrawn whenever
    // it comes or goes.
    if (show != (m_coinShown != 0)) Redraw();
    m_coinShown = show ? 1 : 0;
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_bribe, &m_minus, &m_plus, &m_confirm})
        d->SetVisible(show);
}

void CBathHouseParchment::DrawPage(int32_t /*dest*/, int32_t x, int32_t y) {
    if (m_page < 0 || m_page > 2) return;
    const int32_t left = x + 70, top = y + m_size.y / 2 - 50, width = m_size.x - 140;
    if (m_page == 0) {
        CTextBlockView::DrawCaption("Have a bath", *this);
        ScreenBlock(BathText(g_World.tick, m_lastBath), left, top, width);
        return;
    }
    if (m_town >= g_World.townCount) return;
    const CTown& town = g_World.towns[m_town];
    char text[512];
    std::snprintf(text, sizeof text, "Conversation with %s %s",
                  g_NameLists.GetFirstName(town.councilFirstNames[m_councillor]),
                  g_NameLists.GetFamilyName(town.councilFamilyNames[m_councillor]));
    CTextBlockView::DrawCaption(text, *this);
    const CMerchant* m = LocalMerchant();
    // `second` holds the first name and `first` the family name, so the texts below print them in
    // natural order.
    const char* second = m && m->firstNameText ? m->firstNameText : "";
    const char* first = m && m->familyNameText ? m->familyNameText : "";
    if (m_page == 1) {
        const uint8_t bound = town.boughtVotes[m_councillor];
        // An index beyond the merchant count means that no merchant holds this vote.
        if (bound >= g_World.merchantCount) {
            if (m_talked[m_councillor])
                std::snprintf(text, sizeof text, "%s",
                              "\\f1_\"Are you there again?! Let me have my bath in peace, please.\"");
            else
                std::snprintf(text, sizeof text,
                              "\\f1_\"Greetings, %s %s. Is it not wonderful to have a bath again at last?\"",
                              second, first);
        } else if (bound == g_Session.localMerchantIndex) {
            std::snprintf(
                text, sizeof text,
                "\\f1_\"So we meet again, %s %s. I can very well remember how pleasant our last meeting "
                "was.\"",
                second, first);
        } else {
            std::snprintf(
                text, sizeof text,
                "\\f1_\"Ah! You're here as well, %s %s? I have only very recently spoken to one of your "
                "competitors.\"",
                second, first);
        }
        ScreenBlock(text, left, top, width);
        if (m_coinShown)
            ScreenPicture(CoinSymbol(), 0, m_bribe.GetX() + m_bribe.GetWidth() + 2, m_bribe.GetY());
        return;
    }
    // The order must match the values of BribeAnswer: taken, taken gladly, refused.
    static const char* const kAnswers[3] = {
        "\\f1_\"Aha, a bribe eh! But all right, I'll take your gold. We'll see what I can do for you at the "
        "appointed "
        "time.\"",
        "\\f1_\"Oh, that's a very enticing sum. You can be certain of my loyalty.\"",
        "\\f1_\"What am I supposed to do with this pittance? You ought to realise yourself, that a man in my "
        "position "
        "expects a little more from someone of your standing.\""};
    ScreenBlock(kAnswers[std::min<uint8_t>(m_answer, 2)], left, top, width);
}
