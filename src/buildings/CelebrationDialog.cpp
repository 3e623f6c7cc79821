/*
 * Lets the player announce a town feast, or shows the one already scheduled in the town. Open
 * works out a proposed date and the cost, then looks for an existing feast. Update repeats that
 * lookup every frame, sends the announcement when the button is clicked and redraws only if
 * something shown has changed. BodyText turns the same members into one of four messages, so
 * m_scheduled, m_host, m_date, m_office and m_cost must be current before it is drawn.
 */
#include "buildings/CelebrationDialog.h"

#include <cstdio>

#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "buildings/ScreenDrawing.h"
#include "commands/Session.h"
#include "events/WorldEvents.h"
#include "world/LeagueAffairs.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr const char* kButtonFile = "./scripts/buttons.ini";

} // namespace

CCelebrationDialog::~CCelebrationDialog() {
    m_announce.Init();
}

// The remainder spreads towns over 5 to 15 steps of 512 ticks, so the delay lies between 2560 and
// 7680. A population of 3000 leaves 8, giving 13 steps or 6656 ticks. Negative numbers count as 0,
// as their remainder could be negative too.
uint32_t CCelebrationDialog::FeastDelay(int32_t population) {
    const int32_t p = population < 0 ? 0 : population;
    return static_cast<uint32_t>(p % 11 + 5) * 512u;
}

// The delay follows the town's population as it is now, for every town.
uint32_t CCelebrationDialog::Delay() const {
    // A town that cannot be found counts as having no people, which gives the shortest delay of
    // 2560 ticks.
    const CTown* t = g_World.GetTown(m_town);
    return FeastDelay(t ? t->population : 0);
}

void CCelebrationDialog::Open() {
    if (IsVisible()) return;
    m_town = ShownTown();
    if (!OpenFrame(kInfoDialogColumns, 9)) return;
    // The button is loaded only while it has no picture, so opening again does not reload one that
    // is still there.
    if (!m_announce.GetPicture(kStateNormal)) m_announce.Load(kButtonFile, 4);
    m_announce.SetText("Announce");
    m_announce.SetPosition(m_pos.x + m_size.x / 2 - m_announce.GetWidth() / 2, m_pos.y + m_size.y - 80, 100);
    if (CScreen* screen = g_ScreenList.GetActiveScreen(); screen && screen->FindChild(&m_announce) < 0)
        screen->AddChild(&m_announce);
    m_announce.SetVisible(true);
    m_date = g_World.tick + Delay();
    m_host = static_cast<uint8_t>(g_Session.localMerchantIndex);
    // The lookup writes through full-width copies because m_host is a single byte. The members
    // take over the result only if a feast was found; otherwise the proposal above stands.
    uint32_t host = m_host, date = m_date;
    m_scheduled = FindTownFeast(m_town, host, date);
    if (m_scheduled) {
        m_host = static_cast<uint8_t>(host);
        m_date = date;
    }
    const CTown* t = g_World.GetTown(m_town);
    m_cost = ::FeastCost(t ? t->population : 0);
}

void CCelebrationDialog::Update() {
    CInfoDialog::Update();
    if (!IsVisible()) return;
    bool redraw = false;
    const uint16_t local = g_Session.localMerchantIndex;
    // The click is handled before anything is refreshed, so the command carries the date and cost
    // from the previous frame, the ones the player was reading.
    if (m_announce.WasClicked() && m_announce.IsEnabled())
        g_Session.SendCommand(MakeTownFeastCommand(local, m_date, m_town, m_cost));
    const bool office =
        local < g_World.merchantCount && g_World.GetOrCreateKontor(local, m_town, false) != nullptr;
    if (office != m_office) redraw = true;
    m_office = office;
    uint32_t host = m_host, date = m_date;
    const bool scheduled = FindTownFeast(m_town, host, date);
    if (scheduled) {
        m_host = static_cast<uint8_t>(host);
        m_date = date;
    }
    if (scheduled != m_scheduled) redraw = true;
    m_scheduled = scheduled;
    const CMerchant* m =
        m_host < g_World.merchantCount && g_World.merchants ? &g_World.merchants[m_host] : nullptr;
    // Among other things this needs an office in the town and no feast scheduled there. The state
    // set here decides whether a click counts in the next frame.
    m_announce.Enable(m_office && !m_scheduled && m && CanAfford(m->cash, m_cost));
    // A proposed date stays put until it has passed. Proposed at tick 10000 with a delay of 6656,
    // it remains 16656 and moves to 23313 once the tick reaches 16657.
    if (!m_scheduled && m_date < g_World.tick) {
        m_date = g_World.tick + Delay();
        redraw = true;
    }
    const CTown* t = g_World.GetTown(m_town);
    // The population can change while the dialog is open, so the price is worked out again each
    // frame and a new one is redrawn.
    const int32_t cost = ::FeastCost(t ? t->population : 0);
    if (cost != m_cost) redraw = true;
    m_cost = cost;
    if (redraw) Redraw();
}

std::string CCelebrationDialog::BodyText() const {
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const GameDate d = GetDateFromTick(m_date);
    // Months count from 1: month 1 gives index 0 and month 12 gives 11. The remainder also keeps a
    // month of 0 inside the table, as December.
    const char* month = kMonths[(d.month + 11) % 12];
    char text[768];
    if (m_scheduled && m_host == g_Session.localMerchantIndex) {
        std::snprintf(
            text, sizeof text,
            "\\f1_Rejoice! It has been decided to have the planned celebration on %i. %s %i.\nMake sure "
            "that a few days before the event, you have enough food and drink of the most exquisite kind, "
            "as well as selected luxuries in your trading office.",
            d.day, month, d.year);
    } else if (m_scheduled) {
        CMerchant* m =
            m_host < g_World.merchantCount && g_World.merchants ? &g_World.merchants[m_host] : nullptr;
        if (m) {
            // The names are brought up to date before their texts are read for the message.
            m->UpdateFirstName();
            m->UpdateFamilyName();
        }
        // The home town is checked against the table size before it is used as an index; without a
        // valid one the career stage is 0.
        const uint8_t stage = m && m->homeTown < MERCHANT_TOWNS ? m->careerStage[m->homeTown] : 0;
        std::snprintf(
            text, sizeof text,
            "\\f1_%s %s %s %s %s has chosen the %i. %s %i as jubilee day in his honour.\n\nYou should "
            "announce your celebration at a later time, to have the right attention.",
            "The", m ? InfoRankAdjective(m->GetRank()) : "", m ? InfoCareerTitle(m->male ? 1 : 0, stage) : "",
            m && m->firstNameText ? m->firstNameText : "", m && m->familyNameText ? m->familyNameText : "",
            d.day, month, d.year);
    } else if (m_office) {
        std::snprintf(
            text, sizeof text,
            "\\f1_The %i. %s %i would be a good date to have such a rampage of jollity that would make "
            "Vintharo and Esmerande go pale.\nThe playing figures will cost you %i\\C.\n\nAre you willing "
            "to announce a celebration?",
            d.day, month, d.year, m_cost);
    } else {
        std::snprintf(
            text, sizeof text, "%s",
            "\\f1_In order to organise a celebration, you must have a trading office in this town!");
    }
    return text;
}

void CCelebrationDialog::DrawContent(int32_t dest) {
    DrawTitle(dest, "Announce celebration", 40);
    // The text starts 100 pixels down to clear the title and keeps a margin of 50 pixels on both
    // sides.
    ScreenBlock(BodyText().c_str(), m_pos.x + 50, m_pos.y + 100, m_size.x - 100);
}

void CCelebrationDialog::RemoveControls() {
    // The dialog may be taken down while another screen is active, so the button is removed from
    // the main screen too.
    for (CScreen* screen : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen})
        if (screen) screen->RemoveChild(&m_announce);
    m_announce.Init();
}
