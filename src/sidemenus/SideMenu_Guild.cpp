/*
 * Works out which guild buttons may be pressed and hands the flags to the buttons when the menu is
 * shown, when it has opened and, while it is open, whenever a deciding flag changes. The town is
 * taken from the town view in Show, and the later evaluations keep using it. Page choices go to
 * the guild's screen and idle movements to the animation popup, both of which may be absent.
 */
#include "sidemenus/SideMenu_Guild.h"

#include "app/AnimationPopup.h"
#include "buildings/GuildParchment.h"
#include "commands/Session.h"
#include "commands/handlers/LoanCommands.h"
#include "events/EventQueue.h"
#include "townview/LightningView.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
constexpr uint8_t kLastAuctionStage = 7;
}

CBuildingScreen* CSideMenu_Guild::Screen() const {
    return g_pGuildParchment;
}

// Flags 3 and 4 are the opposite of flag 0 and the others are constant, so comparing 0 and 2 is
// enough. The first run is the exception: all flags start false, which is why Show and OnOpened
// apply them without looking at the result.
bool CSideMenu_Guild::EvaluateRules() {
    const bool joinBefore = m_enabled[0], hallBefore = m_enabled[2];
    const bool member = IsGuildMember(m_town, g_Session.localMerchantIndex);
    bool hall = false;
    if (m_town < g_World.townCount && g_World.towns) {
        const ScheduledEvent* e = g_EventQueue.GetEvent(g_World.towns[m_town].auctionEvent);
        hall = e && (e->type == EREIGNIS_VERSTEIGERUNG || e->type == EREIGNIS_HAUS_VERSTEIGERUNG) &&
               e->U8(AUCTION_STATE) <= kLastAuctionStage;
    }
    m_enabled[0] = !member;
    m_enabled[1] = true;
    m_enabled[2] = hall;
    m_enabled[3] = member;
    m_enabled[4] = member;
    m_enabled[5] = true;
    m_enabled[6] = true;
    return joinBefore != m_enabled[0] || hallBefore != m_enabled[2];
}

void CSideMenu_Guild::ApplyRules() {
    for (size_t i = 0; i < m_buttons.size() && i < 7; ++i)
        m_buttons[i].Enable(m_enabled[i]);
}

void CSideMenu_Guild::Show(uint32_t parameter) {
    CBuildingSideMenu::Show(parameter);
    m_town = g_pLightningView ? g_pLightningView->GetTownIndex() : 0;
    EvaluateRules();
    ApplyRules();
}

void CSideMenu_Guild::OnOpened() {
    CBuildingSideMenu::OnOpened();
    EvaluateRules();
    ApplyRules();
}

void CSideMenu_Guild::Update() {
    if (m_menuState == kMenuOpen && EvaluateRules()) ApplyRules();
    CBuildingSideMenu::Update();
}

void CSideMenu_Guild::ShowPageOf(int32_t button) {
    // Button 6 opens page 8; for the other buttons the page number equals the button's index.
    if (CBuildingScreen* screen = Screen()) screen->ShowPage(button == 6 ? 8 : button);
}

void CSideMenu_Guild::StartOpeningAnims() {
    if (CAnimationPopup* p = g_pAnimationPopup) {
        p->StartAnim(0);
        p->StartAnim(5);
        p->StartAnim(6);
    }
}

void CSideMenu_Guild::IdleAnims() {
    CAnimationPopup* p = g_pAnimationPopup;
    if (!p) return;
    // The two pairs take turns: while one of a pair plays, the other waits for its end.
    const auto rule = [p](int32_t anim, int32_t partner) {
        if (!IdleChance(0.99f)) return;
        // The partner is still playing, so this animation is chained behind it and held until
        // then.
        if (p->IsRunning(partner)) {
            p->ChainAnim(partner, anim);
            p->HoldAnim(anim);
        } else {
            p->PlayOnce(anim);
        }
    };
    rule(1, 2);
    rule(2, 1);
    rule(3, 4);
    rule(4, 3);
}
