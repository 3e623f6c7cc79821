/*
 * Decides which of the eight town hall pages the local merchant may open, and plays the screen's
 * small idle scenes. Show takes the town from the lightning view, so it has to come first;
 * EvaluateRules then runs there, after opening and on each Update, asking the static predicates,
 * which read the world and the event queue and change nothing. A button therefore follows an
 * office won or a meeting falling due while the menu stays open.
 */
#include "sidemenus/SideMenu_TownHall.h"

#include "2DLib/FrameClock.h"
#include "Rand.h"
#include "app/AnimationPopup.h"
#include "buildings/TownHallParchment.h"
#include "commands/Session.h"
#include "events/EventQueries.h"
#include "events/EventQueue.h"
#include "fleet/PrinceRelations.h"
#include "townview/LightningView.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr uint32_t kCouncilTownFlags = 0xE0;
// Why the council chamber and the coffers are shut.
constexpr int32_t kTipChamberShut = 20302;
constexpr int32_t kTipCoffersMayorOnly = 20303;

} // namespace

CBuildingScreen* CSideMenu_TownHall::Screen() const {
    return g_pTownHallParchment;
}

bool CSideMenu_TownHall::NoticesEnabled(uint8_t town) {
    if (town >= g_World.townCount) return false;
    // A 255 in the first wanted good marks an empty list, so the prince's wishes alone can open
    // the notices; otherwise one league slot naming a valid town is enough.
    if (g_World.princeRelations && g_World.princeRelations[town].wantedGoods[0] != 255) return true;
    for (const LeagueSlot& s : g_World.leagueSlots)
        if (s.a < g_World.townCount) return true;
    return false;
}

bool CSideMenu_TownHall::CoffersEnabled(uint8_t town, uint16_t merchant) {
    return town < g_World.townCount && g_World.towns[town].lordMayor == merchant &&
           merchant < g_World.merchantCount;
}

bool CSideMenu_TownHall::ChamberEnabled(uint8_t town, uint16_t merchant) {
    if (town >= g_World.townCount || merchant >= g_World.merchantCount) return false;
    if (!(g_World.towns[town].flags & kCouncilTownFlags)) return false;
    const CMerchant& m = g_World.merchants[merchant];
    // The MERCHANT_TOWNS test must come before careerStage is indexed. The shift by 8 turns ticks
    // into days: due 0x512 and tick 0x5F0 both give day 5. An overdue meeting still counts here,
    // unlike the election and diet below, which must fall on this very day.
    if (town < MERCHANT_TOWNS && m.careerStage[town] >= 4) {
        // A council meeting falls due by the end of today.
        const uint16_t slot = FindCouncilMeeting(g_EventQueue, town);
        if (const ScheduledEvent* e = g_EventQueue.GetEvent(slot); e && (e->due >> 8) <= (g_World.tick >> 8))
            return true;
    }
    if (town != g_World.aldermanSeatTown) return false;
    // An Alderman election or else a diet today, in which the merchant may still vote.
    const ScheduledEvent* e = FindAldermanElection(g_EventQueue);
    // The diet is looked up only when no election falls today, so an election today takes
    // precedence.
    if (!e || (e->due >> 8) != (g_World.tick >> 8)) e = FindHanseDiet(g_EventQueue);
    if (!e || (e->due >> 8) != (g_World.tick >> 8)) return false;
    return m.GetHomeTownRank() >= 4 && !HasVotedToday(g_EventQueue, merchant);
}

bool CSideMenu_TownHall::AldermansOfficeEnabled(uint8_t town, uint16_t merchant) {
    if (town != g_World.aldermanSeatTown || merchant >= g_World.merchantCount) return false;
    return g_World.alderman == merchant || g_World.merchants[merchant].aldermanEligible != 0;
}

void CSideMenu_TownHall::EvaluateRules() {
    if (m_town >= g_World.townCount || m_buttons.size() < 8) return;
    const uint16_t local = g_Session.localMerchantIndex;
    m_buttons[0].Enable(NoticesEnabled(m_town));
    for (size_t i : {1u, 2u, 3u, 5u})
        m_buttons[i].Enable(true);
    EnableWithReason(4, ChamberEnabled(m_town, local), kTipChamberShut);
    EnableWithReason(6, CoffersEnabled(m_town, local), kTipCoffersMayorOnly);
    // Outside the alderman's seat button 7 is left alone here, because OnOpened hides it.
    if (m_town == g_World.aldermanSeatTown) m_buttons[7].Enable(AldermansOfficeEnabled(m_town, local));
}

void CSideMenu_TownHall::Show(uint32_t parameter) {
    CBuildingSideMenu::Show(parameter);
    m_town = g_pLightningView ? g_pLightningView->GetTownIndex() : 0;
    m_nextBell = g_FrameClock.Now() + 5000;
    EvaluateRules();
}

void CSideMenu_TownHall::OnOpened() {
    CBuildingSideMenu::OnOpened();
    if (m_buttons.size() >= 8 && m_town != g_World.aldermanSeatTown) m_buttons[7].SetVisible(false);
    EvaluateRules();
}

void CSideMenu_TownHall::Update() {
    EvaluateRules();
    CBuildingSideMenu::Update();
}

void CSideMenu_TownHall::IdleAnims() {
    CAnimationPopup* p = g_pAnimationPopup;
    if (!p) return;
    // Animations 0 and 1 exclude each other, as do 2 and 3: each starts only while its partner is
    // not running.
    if (!p->IsRunning(1) && IdleChance(0.99f)) p->PlayOnce(0);
    if (!p->IsRunning(0) && IdleChance(0.99f)) p->PlayOnce(1);
    if (!p->IsRunning(3) && IdleChance(0.5f)) p->PlayOnce(2);
    if (!p->IsRunning(2) && IdleChance(0.99f)) p->PlayOnce(3);
    if (p->IsRunning(2) && IdleChance(0.99f)) p->ChainAnim(2, 3);
    const uint32_t now = g_FrameClock.Now();
    // The signed difference keeps the comparison right when the clock wraps round.
    if (static_cast<int32_t>(now - m_nextBell) >= 0) {
        p->PlayOnce(4);
        // The next bell comes 10000 to 19999 clock units later; a rand of 16384 gives 15000.
        m_nextBell =
            now + 10000 + static_cast<uint32_t>(static_cast<float>(crt::rand()) / 32768.0f * 10000.0f);
    }
}
